/*
 * Both directions shift by the mask's lowest set bit and scale by the remaining maximum, which
 * presumes contiguous mask bits.
 */
#include "desktop/channel_mask.h"

#include <bit>

namespace desktop {

uint8_t channel_from_mask(uint64_t pixel, uint64_t mask) {
    if (mask == 0) return 0;
    const int shift = std::countr_zero(mask);
    const uint64_t max = mask >> shift;
    const uint64_t v = (pixel & mask) >> shift;
    // Half of max rounds to nearest: 16 of 31 gives 4095 / 31 = 132.
    return static_cast<uint8_t>(max == 255 ? v : (v * 255 + max / 2) / max);
}

uint64_t channel_to_mask(uint8_t value, uint64_t mask) {
    if (mask == 0) return 0;
    const int shift = std::countr_zero(mask);
    const uint64_t max = mask >> shift;
    return ((value * max + 127) / 255) << shift & mask;
}

}  // namespace desktop
