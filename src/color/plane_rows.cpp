/*
 * Writes one row of plane_size RGBA pixels from three channel arrays. The outer functions choose
 * the SSE2 or the scalar form when the program is built, not while it runs, and the scalar forms
 * define the bytes that the others must match. The caller provides room for plane_size * 4 bytes
 * at out.
 */
#include "color/plane_rows.h"

#include <algorithm>

#include "color/byte_steps.h"
#include "color/convert.h"
#include "color/display_range.h"

void put_opaque_row(const float* red, const float* green, const float* blue, uint8_t* out) {
#if defined(__SSE2__)
    sse2::put_opaque_row(red, green, blue, out);
#else
    scalar::put_opaque_row(red, green, blue, out);
#endif
}

void put_range_row(const float* red, const float* green, const float* blue, bool dim, uint8_t* out) {
#if defined(__SSE2__)
    sse2::put_range_row(red, green, blue, dim, out);
#else
    scalar::put_range_row(red, green, blue, dim, out);
#endif
}

namespace scalar {

void put_opaque_row(const float* red, const float* green, const float* blue, uint8_t* out) {
    for (int c = 0; c < plane_size; ++c) {
        uint8_t* p = out + c * 4;
        p[0] = fast_to_byte(red[c]);
        p[1] = fast_to_byte(green[c]);
        p[2] = fast_to_byte(blue[c]);
        p[3] = 255;
    }
}

void put_range_row(const float* red, const float* green, const float* blue, bool dim, uint8_t* out) {
    for (int c = 0; c < plane_size; ++c) {
        const Rgb rgb{red[c], green[c], blue[c]};
        // Only dimming makes the range test matter. With it off, in-range and out-of-range pixels
        // both get their clamped channels, so the test is skipped.
        const Rgba8 p = dim ? range_color8(rgb.r, rgb.g, rgb.b, dim)
                            : Rgba8{fast_to_byte(std::clamp(rgb.r, 0.0f, 1.0f)), fast_to_byte(std::clamp(rgb.g, 0.0f, 1.0f)),
                                    fast_to_byte(std::clamp(rgb.b, 0.0f, 1.0f)), 255};
        out[c * 4] = p.r;
        out[c * 4 + 1] = p.g;
        out[c * 4 + 2] = p.b;
        out[c * 4 + 3] = p.a;
    }
}

}  // namespace scalar
