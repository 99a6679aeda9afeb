// The shape shader in its three forms: the GLSL text GL compiles, its C++
// twin the software renderer runs per pixel, and the row form of the twin
// that gives the same bytes a span at a time.
#include "shell/shape_shader.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <optional>
#include <type_traits>

#include "shell/raster.h"
#include "shell/raster_fast.h"
#include "shell/shape_edges.h"

namespace shell {

const char* const shape_fragment_source =
    "#version 100\n"
    "precision mediump float;\n"
    "varying mediump vec2 uv;\n"
    "varying lowp vec4 color;\n"
    "uniform sampler2D Texture;\n"
    "uniform vec2 u_size;     // quad size, physical px\n"
    "uniform float u_radius;  // corner radius, px\n"
    "uniform float u_stroke;  // > 0: outline of this width instead of a fill\n"
    "uniform float u_blur;    // edge softness, px (1 = plain antialiasing)\n"
    "uniform float u_checker; // > 0: composite over a checkerboard of this cell size\n"
    "uniform vec2 u_inset;    // texture is squeezed inward by this uv fraction\n"
    "void main() {\n"
    "    vec2 p = (uv - 0.5) * u_size;\n"
    "    vec2 half_size = u_size * 0.5 - (u_blur - 1.0) * 0.5;\n"
    "    vec2 q = abs(p) - (half_size - u_radius);\n"
    "    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - u_radius;\n"
    "    float a = clamp(0.5 - d / u_blur, 0.0, 1.0);\n"
    "    if (u_stroke > 0.0) a *= clamp(0.5 + d + u_stroke, 0.0, 1.0);\n"
    "    vec2 t = clamp((uv - u_inset) / (1.0 - 2.0 * u_inset), 0.002, 0.998);\n"
    "    vec4 c = texture2D(Texture, t) * color;\n"
    "    if (u_checker > 0.0) {\n"
    "        vec2 g = floor(uv * u_size / u_checker);\n"
    "        float k = mod(g.x + g.y, 2.0);\n"
    "        c = vec4(mix(mix(vec3(1.0), vec3(0.76), k), c.rgb, c.a), 1.0);\n"
    "    }\n"
    "    gl_FragColor = vec4(c.rgb, c.a * a);\n"
    "}";

namespace {

// The fragment shader above in C++ for the software renderer, line for line
// the same math in float. Uniforms in declaration order: u_size (2),
// u_radius, u_stroke, u_blur, u_checker, u_inset (2). The terms that are the
// same for every pixel of a draw are computed once, as the same operations.

// std::floor, signed zero included; without the library call where the
// value fits an int.
float floor_exact(float x) {
    if (!(std::fabs(x) < 2147483520.0f)) return std::floor(x);  // also infinities and NaN
    const float t = static_cast<float>(static_cast<int>(x));
    return std::copysign(t > x ? t - 1.0f : t, x);
}

struct ShapeProgram {
    float size_x, size_y, radius, stroke, blur, checker, inset_x, inset_y;
    float edge_x, edge_y;        // half_size - u_radius
    float squeeze_x, squeeze_y;  // 1.0 - 2.0 * u_inset

    explicit ShapeProgram(const float* u)
        : size_x(u[0]), size_y(u[1]), radius(u[2]), stroke(u[3]), blur(u[4]), checker(u[5]),
          inset_x(u[6]), inset_y(u[7]) {
        const float half_x = size_x * 0.5f - (blur - 1.0f) * 0.5f;
        const float half_y = size_y * 0.5f - (blur - 1.0f) * 0.5f;
        edge_x = half_x - radius;
        edge_y = half_y - radius;
        squeeze_x = 1.0f - 2.0f * inset_x;
        squeeze_y = 1.0f - 2.0f * inset_y;
    }

    // q = abs(p) - (half_size - u_radius), one axis at a time.
    float qx(float u) const { return std::fabs((u - 0.5f) * size_x) - edge_x; }
    float qy(float v) const { return std::fabs((v - 0.5f) * size_y) - edge_y; }
    float distance(float qx, float qy) const {
        const float mx = std::max(qx, 0.0f), my = std::max(qy, 0.0f);
        return std::sqrt(mx * mx + my * my) + std::min(std::max(qx, qy), 0.0f) - radius;
    }
    float fill(float d) const { return std::clamp(0.5f - d / blur, 0.0f, 1.0f); }
    float ring(float d) const { return std::clamp(0.5f + d + stroke, 0.0f, 1.0f); }
    float coverage(float d) const {
        float a = fill(d);
        if (stroke > 0.0f) a *= ring(d);
        return a;
    }
    // The color before coverage: texture times color, over the checkerboard.
    float tex_x(float u) const { return std::clamp((u - inset_x) / squeeze_x, 0.002f, 0.998f); }
    float tex_y(float v) const { return std::clamp((v - inset_y) / squeeze_y, 0.002f, 0.998f); }
    float cell_x(float u) const { return floor_exact(u * size_x / checker); }
    float cell_y(float v) const { return floor_exact(v * size_y / checker); }
    static float board(float gx, float gy) {
        const float k = (gx + gy) - 2.0f * floor_exact((gx + gy) / 2.0f);
        return 1.0f + (0.76f - 1.0f) * k;
    }
    static FragmentColor tinted(const FragmentColor& t,
                                       const FragmentColor& color) {
        return {t.r * color.r, t.g * color.g, t.b * color.b, t.a * color.a};
    }
    static FragmentColor on_board(const FragmentColor& c, float board) {
        return {board + (c.r - board) * c.a, board + (c.g - board) * c.a,
                board + (c.b - board) * c.a, 1.0f};
    }
    FragmentColor paint(float u, float v, const FragmentColor& color,
                               const TextureSampler& texture) const {
        const FragmentColor c = tinted(texture.sample(tex_x(u), tex_y(v)), color);
        return checker > 0.0f ? on_board(c, board(cell_x(u), cell_y(v))) : c;
    }
};

}  // namespace

FragmentColor shape_fragment(const FragmentInput& in) {
    const ShapeProgram shape(in.uniforms);
    const float a = shape.coverage(shape.distance(shape.qx(in.u), shape.qy(in.v)));
    // Uncovered: the result's alpha is 0 whatever the color, and a pixel
    // blended with alpha 0 keeps its value.
    if (a == 0.0f) return {0.0f, 0.0f, 0.0f, 0.0f};
    const FragmentColor c = shape.paint(in.u, in.v, in.color, *in.texture);
    return {c.r, c.g, c.b, c.a * a};
}

// With q.x <= 0 or q.y <= 0 the distance is max(q.x, q.y) - u_radius, and
// the fill is 1 where that is at most -u_blur / 2: the band along the width
// has |p.x| <= half_size.x - u_blur / 2 and |p.y| <= half_size.y -
// max(u_radius, u_blur / 2), the other band the same with x and y swapped.
bool shape_core(const float* uniforms, ShapeCore* out) {
    for (int i = 0; i < 8; ++i)
        if (!std::isfinite(uniforms[i])) return false;
    const ShapeProgram shape(uniforms);
    constexpr float largest = 65536.0f;
    if (shape.stroke > 0.0f || !(shape.blur > 0.0f) || shape.squeeze_x == 0.0f ||
        shape.squeeze_y == 0.0f || !(shape.size_x > 0.0f && shape.size_x <= largest) ||
        !(shape.size_y > 0.0f && shape.size_y <= largest) || !(std::fabs(shape.radius) <= largest) ||
        !(shape.blur <= largest))
        return false;
    constexpr float rounding_margin = 1.0f;
    const double half_blur = shape.blur * 0.5, corner = std::max<double>(shape.radius, half_blur);
    const double half_x = shape.size_x * 0.5 - (shape.blur - 1.0) * 0.5 - rounding_margin;
    const double half_y = shape.size_y * 0.5 - (shape.blur - 1.0) * 0.5 - rounding_margin;
    ShapeCore core;
    core.wide_x = static_cast<float>(half_x - half_blur);
    core.wide_y = static_cast<float>(half_y - corner);
    core.tall_x = static_cast<float>(half_x - corner);
    core.tall_y = static_cast<float>(half_y - half_blur);
    core.opaque_paint = shape.checker > 0.0f;
    const bool wide = core.wide_x > 0.0f && core.wide_y > 0.0f;
    const bool tall = core.tall_x > 0.0f && core.tall_y > 0.0f;
    if (!wide && !tall) return false;
    if (!wide) core.wide_x = core.wide_y = 0;
    if (!tall) core.tall_x = core.tall_y = 0;
    *out = core;
    return true;
}

namespace {

// shape.tex_x(row.u + row.du * float(first + k)) into tx[k] for k < count.
void tex_x_row(const ShapeProgram& shape, const soft::Row& row, int first, int count, float* tx) {
    for (int k = 0; k < count; ++k)
        tx[k] = shape.tex_x(row.u + row.du * static_cast<float>(first + k));
}

// Whether cell_x and board stay in floor_exact's integer range at pixels
// `first` and `last` of a row, and so, since both are monotonic along it,
// at every pixel between: there the cells are whole numbers and board gives
// one of two values.
bool cells_in_range(const ShapeProgram& shape, const soft::Row& row, float gy, int first, int last) {
    const auto in_range = [&](int i) {
        const float u = row.u + row.du * static_cast<float>(i);
        const float x = u * shape.size_x / shape.checker, gx = shape.cell_x(u);
        return std::fabs(x) < 2147483520.0f && std::fabs((gx + gy) / 2.0f) < 2147483520.0f;
    };
    return in_range(first) && in_range(last);
}

// Where a row's checkerboard cells end: the terms of the guess below that
// are the same for every cell of the row. The guess only says where to look
// first, so it need not be exact.
struct CellSides {
    double scale;   // checker / size_x: u at a cell side is the side's index times this
    double inv_du;  // pixels per unit of u
    bool rising;    // u grows along the row
};

CellSides cell_sides(const ShapeProgram& shape, const soft::Row& row) {
    return {static_cast<double>(shape.checker) / shape.size_x, 1.0 / row.du,
            static_cast<double>(row.du) * shape.size_x > 0};
}

// The end of the run of pixels from `i` (before `end`) in the checkerboard
// cell gx. Along a row every step of cell_x(u + du * i) is monotonic in i,
// so the cell's pixels are one run, and the first pixel past it is the one
// outside the cell whose left neighbour is inside. It is looked for where
// the cell's far side falls, then by doubling steps and halving them.
int cell_run_end(const ShapeProgram& shape, const soft::Row& row, const CellSides& sides, int i,
                 int end, float gx) {
    const auto in_cell = [&](int k) {
        return shape.cell_x(row.u + row.du * static_cast<float>(k)) == gx;
    };
    // u * size_x / checker crosses gx + 1 (u growing) or gx (u falling).
    const double side = (sides.rising ? gx + 1.0 : gx) * sides.scale;
    const double at = (side - row.u) * sides.inv_du;
    if (at > i && at < end + 1.0) {
        const int whole = static_cast<int>(at);  // at > 0: ceil is whole or whole + 1
        const int guess = std::clamp(whole + (whole < at), i + 1, end);
        for (const int next : {guess, guess - 1, guess + 1}) {
            if (next <= i || next > end) continue;
            if ((next - 1 == i || in_cell(next - 1)) && (next == end || !in_cell(next))) return next;
        }
    }
    int inside = i, step = 1;
    while (step < end - inside && in_cell(inside + step)) {
        inside += step;
        step *= 2;
    }
    int outside = std::min(inside + step, end);  // outside the cell, or the end
    while (outside - inside > 1) {
        const int middle = inside + (outside - inside) / 2;
        if (in_cell(middle))
            inside = middle;
        else
            outside = middle;
    }
    return outside;
}

// What every row of a draw shares: the shape's terms, whether its uniforms
// let rows go by runs, and the texture's color where it is the same
// wherever it is sampled (one texel, or no texels).
struct ShapeTerms {
    ShapeProgram shape;
    bool runs = false;
    bool one_texel = false;
    FragmentColor texel;

    ShapeTerms(const float* uniforms, const TextureSampler& texture) : shape(uniforms) {
        bool finite = true;
        for (int i = 0; i < 8; ++i) finite = finite && std::isfinite(uniforms[i]);
        runs = finite && shape.blur > 0.0f && shape.squeeze_x != 0.0f && shape.squeeze_y != 0.0f;
        one_texel = !texture.rgba || texture.width <= 0 || texture.height <= 0 ||
                    (texture.width == 1 && texture.height == 1);
        if (one_texel) texel = texture.sample(0.5f, 0.5f);
    }
};

// The terms of the row's draw, or, for a row without them, its own in
// `own`.
const ShapeTerms& terms_of(const soft::Row& row, std::optional<ShapeTerms>& own) {
    if (row.terms) return *std::launder(reinterpret_cast<const ShapeTerms*>(row.terms->bytes));
    return own.emplace(row.uniforms, *row.texture);
}

// The terms of shape_fragment's color that are the same all along an
// upright quad's row, and the color of its pixels one by one. A texture one
// texel wide gives the same sample all along the row: it is sampled once.
struct RowPaint {
    const ShapeProgram& shape;
    const soft::Row& row;
    float ty, gy;
    bool constant_texture;
    FragmentColor sample;

    RowPaint(const ShapeTerms& terms, const soft::Row& span)
        : shape(terms.shape), row(span), ty(shape.tex_y(span.v)),
          gy(shape.checker > 0.0f ? shape.cell_y(span.v) : 0.0f) {
        const TextureSampler& t = *span.texture;
        constant_texture = terms.one_texel || t.width == 1;
        if (terms.one_texel)
            sample = terms.texel;
        else if (constant_texture)
            sample = t.sample(shape.tex_x(span.u), ty);
    }

    // The same for another span of the row, whose v is the same: the
    // texture's sample one texel wide does not depend on u either (both
    // taps along x are its one column), so it is not taken again.
    RowPaint(const RowPaint& row_paint, const soft::Row& span)
        : shape(row_paint.shape), row(span), ty(row_paint.ty), gy(row_paint.gy),
          constant_texture(row_paint.constant_texture) {
        if (constant_texture)
            sample = row_paint.sample;
    }

    // paint(u, v, color) of pixel i, its alpha times the coverage a.
    FragmentColor at(int i, float a) const {
        const float u = row.u + row.du * static_cast<float>(i);
        FragmentColor color = row.color;
        if (!row.flat_color) {
            const float k = static_cast<float>(i);
            color = {row.color.r + row.dcolor.r * k, row.color.g + row.dcolor.g * k,
                     row.color.b + row.dcolor.b * k, row.color.a + row.dcolor.a * k};
        }
        const FragmentColor t = constant_texture ? sample : row.texture->sample(shape.tex_x(u), ty);
        FragmentColor c = shape.tinted(t, color);
        if (shape.checker > 0.0f) c = shape.on_board(c, shape.board(shape.cell_x(u), gy));
        return {c.r, c.g, c.b, c.a * a};
    }

    // Pixels [from, from + count) with coverage[k] for pixel from + k; a
    // pixel of coverage 0 is left as it is.
    void shade(int from, int count, const float* coverage) const {
        if (count <= 1) {
            if (count == 1 && coverage[0] != 0.0f)
                soft::blend_pixel(row.pixels + from * 4, at(from, coverage[0]), true, row.order);
            return;
        }
        FragmentColor colors[8];
        for (int k = 0; k < count; ++k)
            colors[k] = coverage[k] == 0.0f ? FragmentColor{0, 0, 0, 0} : at(from + k, coverage[k]);
        soft::blend_row(row.pixels + from * 4, colors, count, true, row.order);
    }
};

// `count` pixels set to the same four bytes.
void fill_pixels(uint8_t* pixels, int count, const uint8_t* bytes) {
    for (int k = 0; k < count; ++k) std::memcpy(pixels + k * 4, bytes, 4);
}

// The pixels [first, end) of an upright quad's row, which all have the
// coverage a: each gets its color with alpha times a. A texture one texel
// wide gives the same sample all along the row, and with a flat color the
// checkerboard then gives one of two colors, the same over a whole cell: such
// runs are blended as one color.
void fill_run(const ShapeProgram& shape, const soft::Row& row, const RowPaint& paint, int first,
              int end, float a) {
    const TextureSampler& texture = *row.texture;
    uint8_t* const pixels = row.pixels;
    const auto u_at = [&row](int i) { return row.u + row.du * static_cast<float>(i); };
    const bool checker = shape.checker > 0.0f;
    const float ty = paint.ty, gy = paint.gy;
    if (paint.constant_texture && row.flat_color) {
        const FragmentColor c = shape.tinted(paint.sample, row.color);
        if (!checker) {
            soft::blend_run(pixels + first * 4, end - first, {c.r, c.g, c.b, c.a * a}, true,
                            row.order);
            return;
        }
        if (cells_in_range(shape, row, gy, first, end - 1)) {
            // Both squares' colors: where they give the same pixels, the run
            // is one color. They do when equal, and when opaque if the bytes
            // are the same (an opaque color's pixel does not depend on what
            // was there).
            const FragmentColor light = shape.on_board(c, shape.board(0.0f, 0.0f));
            const FragmentColor dark = shape.on_board(c, shape.board(1.0f, 0.0f));
            const FragmentColor one{light.r, light.g, light.b, light.a * a};
            const FragmentColor other{dark.r, dark.g, dark.b, dark.a * a};
            bool same = std::memcmp(&one, &other, sizeof one) == 0;
            const bool opaque = one.a >= 1.0f && other.a >= 1.0f;
            uint8_t light_pixel[4] = {0, 0, 0, 255}, dark_pixel[4] = {0, 0, 0, 255};
            if (!same && opaque) {
                soft::blend_pixel(light_pixel, one, true, row.order);
                soft::blend_pixel(dark_pixel, other, true, row.order);
                same = std::memcmp(light_pixel, dark_pixel, 4) == 0;
            }
            if (same) {
                soft::blend_run(pixels + first * 4, end - first, one, true, row.order);
                return;
            }
            if (opaque) {
                // Each cell's pixels are its square's bytes, whatever was
                // there; board gives the light or the dark square's value.
                const float light_board = shape.board(0.0f, 0.0f);
                const float dark_board = shape.board(1.0f, 0.0f);
                int from = first;
#if defined(ZED_RASTER_AVX2)
                if (soft::avx2::usable()) {
                    const soft::CheckerRow cells{row.u, row.du, shape.size_x, shape.checker, gy};
                    from = soft::avx2::checker_pixels(cells, first, end, light_pixel, dark_pixel,
                                                      pixels);
                }
#endif
                const CellSides sides = cell_sides(shape, row);
                for (int i = from; i < end;) {
                    const float gx = shape.cell_x(u_at(i));
                    const int next = cell_run_end(shape, row, sides, i, end, gx);
                    const float b = shape.board(gx, gy);
                    if (b == light_board || b == dark_board) {
                        fill_pixels(pixels + i * 4, next - i, b == light_board ? light_pixel : dark_pixel);
                    } else {
                        const FragmentColor o = shape.on_board(c, b);
                        soft::blend_run(pixels + i * 4, next - i, {o.r, o.g, o.b, o.a * a}, true,
                                        row.order);
                    }
                    i = next;
                }
                return;
            }
        }
        const CellSides sides = cell_sides(shape, row);
        for (int i = first; i < end;) {
            const float gx = shape.cell_x(u_at(i));
            const int next = cell_run_end(shape, row, sides, i, end, gx);
            const FragmentColor b = shape.on_board(c, shape.board(gx, gy));
            soft::blend_run(pixels + i * 4, next - i, {b.r, b.g, b.b, b.a * a}, true, row.order);
            i = next;
        }
        return;
    }
#if defined(ZED_RASTER_AVX2)
    // The checkerboard's cells run eight at a time where cell_x and board
    // stay in floor_exact's integer range.
    const bool has_texels = texture.rgba && texture.width > 0 && texture.height > 0;
    if (has_texels && (!checker || cells_in_range(shape, row, gy, first, end - 1)) &&
        soft::avx2::usable()) {
        soft::TextureRun run;
        run.pixels = pixels;
        run.first = first;
        run.end = end;
        run.u = row.u;
        run.du = row.du;
        run.ty = ty;
        run.color = row.color;
        run.dcolor = row.dcolor;
        run.flat_color = row.flat_color;
        run.texture = &texture;
        run.order = row.order;
        run.shape = true;
        run.inset = shape.inset_x;
        run.squeeze = shape.squeeze_x;
        run.coverage = a;
        run.checker = checker;
        run.size_x = shape.size_x;
        run.cell = shape.checker;
        run.cell_y = gy;
        run.cache = row.cache;
        soft::avx2::texture_run(run);
        return;
    }
#endif
    constexpr int chunk = 64;
    float tx[chunk];
    FragmentColor colors[chunk];
    for (int i = first; i < end; i += chunk) {
        const int n = std::min(chunk, end - i);
        tex_x_row(shape, row, i, n, tx);
        soft::sample_row(texture, tx, ty, n, colors);
        for (int k = 0; k < n; ++k) {
            FragmentColor color = row.color;
            if (!row.flat_color) {
                const float f = static_cast<float>(i + k);
                color = {row.color.r + row.dcolor.r * f, row.color.g + row.dcolor.g * f,
                         row.color.b + row.dcolor.b * f, row.color.a + row.dcolor.a * f};
            }
            FragmentColor c = shape.tinted(colors[k], color);
            if (checker) c = shape.on_board(c, shape.board(shape.cell_x(u_at(i + k)), gy));
            colors[k] = {c.r, c.g, c.b, c.a * a};
        }
        soft::blend_row(pixels + i * 4, colors, n, true, row.order);
    }
}

#if defined(ZED_RASTER_AVX2)
// From pixel `from` rightwards up to `end`, eight pixels at a time: shades
// the pixels passed and gives the first in the row's middle, or `end`.
int walk_right(const soft::EdgeRow& edges, const RowPaint& paint, int from, int end) {
    float coverage[8];
    while (from < end) {
        const int n = std::min(8, end - from);
        const unsigned middle = soft::avx2::edge_coverage(edges, from, from + 4, coverage) &
                                ((1u << n) - 1);
        const int passed = middle ? std::countr_zero(middle) : n;
        paint.shade(from, passed, coverage);
        from += passed;
        if (middle) return from;
    }
    return end;
}

// The walks from both ends of a span to its middle, eight pixels at a time:
// the first four and the last four pixels at once (most rows cross an edge
// in a pixel or two), then on in steps of eight where the middle is further
// in. Shades the pixels passed; the middle run is [*first, *last], and
// false means there is none, every pixel shaded.
bool edges_by_lanes(const ShapeProgram& shape, const soft::Row& row, float qy, const RowPaint& paint,
                    int* first_out, int* last_out) {
    const soft::EdgeRow edges{row.u, row.du, shape.size_x, shape.edge_x, shape.radius,
                              shape.stroke, shape.blur, qy};
    const auto top_bit = [](unsigned bits) { return 31 - std::countl_zero(bits); };
    const int begin = row.begin, count = row.count;
    float ends[8], coverage[8];
    if (count - begin <= 8) {
        const unsigned middle = soft::avx2::edge_coverage(edges, begin, begin + 4, ends) &
                                ((1u << (count - begin)) - 1);
        if (!middle) {
            paint.shade(begin, count - begin, ends);
            return false;
        }
        const int first = begin + std::countr_zero(middle), last = begin + top_bit(middle);
        paint.shade(begin, first - begin, ends);
        paint.shade(last + 1, count - 1 - last, ends + (last + 1 - begin));
        *first_out = first;
        *last_out = last;
        return true;
    }
    const int right = count - 4;  // lanes 4 to 7: pixels right to count - 1
    const unsigned middle = soft::avx2::edge_coverage(edges, begin, right, ends);
    int first = begin;
    if (middle & 0xfu) {
        first += std::countr_zero(middle & 0xfu);
        paint.shade(begin, first - begin, ends);
    } else {
        paint.shade(begin, 4, ends);
        first = walk_right(edges, paint, first + 4, count);
        if (first == count) return false;
    }
    // The right-hand lanes count where they lie past `first`.
    unsigned right_middle = middle >> 4;
    if (first >= right) right_middle &= ~((2u << (first - right)) - 1);
    int last;
    if (right_middle) {
        last = right + top_bit(right_middle);
        paint.shade(last + 1, count - 1 - last, ends + 4 + (last + 1 - right));
    } else {
        const int from = std::max(first + 1, right);
        paint.shade(from, count - from, ends + 4 + (from - right));
        last = from - 1;
        while (last > first) {
            const int lo = std::max(first + 1, last - 7);
            const int n = last + 1 - lo;
            const unsigned next = soft::avx2::edge_coverage(edges, lo, lo + 4, coverage) &
                                  ((1u << n) - 1);
            const int top = next ? top_bit(next) : -1;
            paint.shade(lo + top + 1, n - top - 1, coverage + top + 1);
            last = lo + top;
            if (next) break;
        }
    }
    *first_out = first;
    *last_out = last;
    return true;
}
#endif

// Whether the row goes by runs: an upright quad's row (v the same all
// along), blended, with finite inputs and the ordinary shape terms the runs
// assume; otherwise it is shaded pixel by pixel.
bool row_runs(const ShapeTerms& terms, const soft::Row& row) {
    // Finite: x * 0 is a zero for a finite x and NaN otherwise, and a sum
    // of zeros is a zero; no branch per value.
    const bool finite = (row.u * 0.0f + row.du * 0.0f) + row.v * 0.0f == 0.0f;
    return terms.runs && row.dv == 0.0f && row.alpha_blend && finite;
}

#if defined(ZED_RASTER_AVX2)
// From pixel `last` leftwards down to `low`, likewise: the last pixel in the
// middle, or low - 1.
int walk_left(const soft::EdgeRow& edges, const RowPaint& paint, int low, int last) {
    float coverage[8];
    while (last >= low) {
        const int lo = std::max(low, last - 7);
        const int n = last + 1 - lo;
        const unsigned middle = soft::avx2::edge_coverage(edges, lo, lo + 4, coverage) &
                                ((1u << n) - 1);
        const int top = middle ? 31 - std::countl_zero(middle) : -1;
        paint.shade(lo + top + 1, n - top - 1, coverage + top + 1);
        if (middle) return lo + top;
        last = lo - 1;
    }
    return low - 1;
}
#endif

}  // namespace

// shape_fragment over a span of a row, blended. Along a row of an upright
// quad v is constant and u moves one way, so q.x falls and then rises, and
// the distance, which grows with q.x (every step of it is monotonic in float
// too), falls and then rises. Only the pixels where the row crosses the
// shape's edge are evaluated one by one; the middle of the row has one
// coverage for all its pixels, for either of two reasons:
// - the run of full coverage (or, in an outline, of none) is one piece;
// - where q.x <= min(q.y, 0) the distance does not depend on q.x at all
//   (the same float operations give the same value): along the straight
//   top and bottom edges, and across a soft shape's fading rows.
void soft::shape_row(const Row& row) {
    std::optional<ShapeTerms> own;
    const ShapeTerms& terms = terms_of(row, own);
    const ShapeProgram& shape = terms.shape;
    const int count = row.count;
    uint8_t* const pixels = row.pixels;
    const auto u_at = [&row](int i) { return row.u + row.du * static_cast<float>(i); };
    const auto color_at = [&row](int i) -> FragmentColor {
        if (row.flat_color) return row.color;
        const float k = static_cast<float>(i);
        return {row.color.r + row.dcolor.r * k, row.color.g + row.dcolor.g * k,
                row.color.b + row.dcolor.b * k, row.color.a + row.dcolor.a * k};
    };
    if (!row_runs(terms, row)) {
        FragmentInput in;
        in.uniforms = row.uniforms;
        in.texture = row.texture;
        for (int i = row.begin; i < count; ++i) {
            in.u = u_at(i);
            in.v = row.v + row.dv * static_cast<float>(i);
            in.color = color_at(i);
            soft::blend_pixel(pixels + i * 4, shape_fragment(in), row.alpha_blend, row.order);
        }
        return;
    }
    const float v = row.v;  // every pixel's, since dv is 0
    const float qy = shape.qy(v);
    const RowPaint paint(terms, row);
    // From both ends inward up to the middle, shading the pixels passed.
    int first = row.begin, last = count - 1;
#if defined(ZED_RASTER_AVX2)
    if (soft::avx2::usable()) {
        if (!edges_by_lanes(shape, row, qy, paint, &first, &last)) return;
    } else
#endif
    {
        const bool outline = shape.stroke > 0.0f;
        const float flat = std::min(qy, 0.0f);
        const auto in_middle = [&](int i) {
            const float qx = shape.qx(u_at(i));
            if (qx <= flat) return true;
            const float d = shape.distance(qx, qy);
            if (outline ? shape.ring(d) == 0.0f : shape.fill(d) == 1.0f) return true;
            const float a = shape.coverage(d);
            paint.shade(i, 1, &a);
            return false;
        };
        while (first < count && !in_middle(first)) ++first;
        if (first == count) return;
        while (last > first && !in_middle(last)) --last;
    }
    const float a = shape.coverage(shape.distance(shape.qx(u_at(first)), qy));
    if (a > 0.0f) fill_run(shape, row, paint, first, last + 1, a);
}

// The two spans of a quad's row, left then right, as shape_row draws them
// one by one. The row is walked in from its two ends only: where both walks
// reach the middle, every pixel between is in it too, with the one
// coverage, because u moves one way across the whole row (each span's u
// does, and the check below makes the step between them go the same way)
// and the middle is where q.x is at most a bound, q.x falling and then
// rising with u. The middle is then shaded with each span's own terms, or
// as one run where both spans' color is the same all along.
void soft::shape_pair(const Row& left, const Row& right) {
#if defined(ZED_RASTER_AVX2)
    std::optional<ShapeTerms> own;
    const ShapeTerms& terms = terms_of(left, own);
    const ShapeProgram& shape = terms.shape;
    const float du = left.du;
    const auto u_at = [](const Row& row, int i) { return row.u + row.du * static_cast<float>(i); };
    const float junction_left = u_at(left, left.count - 1), junction_right = u_at(right, 0);
    if (soft::avx2::usable() && left.count - left.begin >= 4 && right.count >= 4 &&
        row_runs(terms, left) && row_runs(terms, right) && right.du == du && du != 0.0f &&
        std::bit_cast<uint32_t>(left.v) == std::bit_cast<uint32_t>(right.v) &&
        (du > 0.0f ? junction_left <= junction_right : junction_left >= junction_right)) {
        const float qy = shape.qy(left.v);
        const RowPaint paint_left(terms, left), paint_right(paint_left, right);
        const soft::EdgeRow edges_left{left.u, du, shape.size_x, shape.edge_x, shape.radius,
                                       shape.stroke, shape.blur, qy};
        soft::EdgeRow edges_right = edges_left;
        edges_right.u = right.u;
        // The left span's first four pixels and the right span's last four.
        const int right_lanes = right.count - 4;
        float ends[8];
        const unsigned middle =
            soft::avx2::edge_coverage(edges_left, left.begin, edges_right, right_lanes, ends);
        int first;
        if (middle & 0xfu) {
            first = left.begin + std::countr_zero(middle & 0xfu);
            paint_left.shade(left.begin, first - left.begin, ends);
        } else {
            paint_left.shade(left.begin, 4, ends);
            first = walk_right(edges_left, paint_left, left.begin + 4, left.count);
            if (first == left.count) {  // no middle in the left span: the right one on its own
                shape_row(right);
                return;
            }
        }
        const float a = shape.coverage(shape.distance(shape.qx(u_at(left, first)), qy));
        int last;
        if (middle >> 4) {
            last = right_lanes + 31 - std::countl_zero(middle >> 4);
            paint_right.shade(last + 1, right.count - 1 - last, ends + 4 + (last + 1 - right_lanes));
        } else {
            paint_right.shade(right_lanes, 4, ends + 4);
            last = walk_left(edges_right, paint_right, 0, right_lanes - 1);
            if (last < 0) {  // no middle in the right span: the left one's, from its end
                const int left_last = walk_left(edges_left, paint_left, first + 1, left.count - 1);
                if (a > 0.0f) fill_run(shape, left, paint_left, first, left_last + 1, a);
                return;
            }
        }
        if (!(a > 0.0f)) return;
        const bool one_color = paint_left.constant_texture && left.flat_color &&
                               right.flat_color && shape.checker <= 0.0f &&
                               std::memcmp(&left.color, &right.color, sizeof left.color) == 0 &&
                               std::memcmp(&paint_left.sample, &paint_right.sample,
                                           sizeof paint_left.sample) == 0;
        if (one_color) {
            fill_run(shape, left, paint_left, first, left.count + last + 1, a);
        } else {
            fill_run(shape, left, paint_left, first, left.count, a);
            fill_run(shape, right, paint_right, 0, last + 1, a);
        }
        return;
    }
#endif
    shape_row(left);
    shape_row(right);
}

void soft::shape_terms(const float* uniforms, const TextureSampler& texture, RowTerms* out) {
    static_assert(sizeof(ShapeTerms) <= sizeof(RowTerms::bytes) &&
                  alignof(ShapeTerms) <= alignof(RowTerms) &&
                  std::is_trivially_destructible_v<ShapeTerms>);
    new (out->bytes) ShapeTerms(uniforms, texture);
}

}  // namespace shell
