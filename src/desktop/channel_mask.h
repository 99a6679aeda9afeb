// 8-bit color channels to and from the bits of a pixel value that a visual's
// channel mask selects (for example 0xFF0000 for red in 24-bit color, or
// 0xF800 in 16-bit color).
#pragma once

#include <cstdint>

namespace desktop {

// The channel of `pixel` under `mask`, scaled to 0..255; 0 for an empty mask.
uint8_t channel_from_mask(uint64_t pixel, uint64_t mask);
// An 8-bit value scaled into the bits of `mask` (rounded to nearest).
uint64_t channel_to_mask(uint8_t value, uint64_t mask);

}  // namespace desktop
