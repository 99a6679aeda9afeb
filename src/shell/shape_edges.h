// The shape shader's coverage at a row's edges, eight pixels at a time: the
// row form (shape_shader.cpp) walks in from both ends of a span to the run
// of pixels that share one coverage, and shades the pixels it passes. Also
// the cells of an opaque checkerboard row, eight pixels at a time.
#pragma once

#include <cstdint>

#include "shell/raster_fast.h"

namespace shell::soft {

// One row of an upright shape quad: pixel i has u = u + du * float(i); v,
// and so q.y, is the row's. The other fields are the shape's terms as the
// shape program computes them from its uniforms.
struct EdgeRow {
    float u = 0, du = 0;
    float size_x = 0, edge_x = 0;  // u_size.x, half_size.x - u_radius
    float radius = 0, stroke = 0, blur = 1;
    float qy = 0;
};

// A row over the shape's checkerboard: u as in EdgeRow, the shape's
// u_size.x and u_checker, and the row's cell along y.
struct CheckerRow {
    float u = 0, du = 0;
    float size_x = 0, checker = 1;
    float gy = 0;
};

#if defined(ZED_RASTER_AVX2)
namespace avx2 {

// Pixels left to left + 3 and right to right + 3 of the row as lanes 0 to
// 7: each one's coverage into coverage[k], the same float operations as the
// shape program's, and the bit 1 << k set where the pixel is in the row's
// middle: q.x <= min(q.y, 0), or, in an outline, no ring there, and
// elsewhere a full fill. With right = left + 4, the eight pixels from left.
unsigned edge_coverage(const EdgeRow& row, int left, int right, float* coverage);
// The same with lanes 4 to 7 from another row of the same shape terms and
// q.y (its own u): the two spans of a quad's row.
unsigned edge_coverage(const EdgeRow& left_row, int left, const EdgeRow& right_row, int right,
                       float* coverage);

// Pixels from `first` up to `end` of a row over a checkerboard whose light
// and dark squares give the pixels `light` and `dark` whatever was there:
// pixel i's cell is floor_exact(u * size_x / checker) with u = row.u +
// row.du * float(i), and it is light where the board of that cell and the
// row's cell gy is 1, dark where it is 0.76, as the shape program works the
// board out. Stops before the first eight pixels that hold a board of
// neither value and gives where it stopped (end when it did not).
int checker_pixels(const CheckerRow& row, int first, int end, const uint8_t* light,
                   const uint8_t* dark, uint8_t* pixels);

}  // namespace avx2
#endif

}  // namespace shell::soft
