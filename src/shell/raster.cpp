#include "shell/raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "shell/raster_fast.h"

namespace shell {
namespace soft {
namespace {

// Bilinear filtering of RGBA8 texels, one channel at a time.
FragmentColor sample_reference(const TextureSampler& t, float u, float v) {
    const uint8_t* rgba = t.rgba;
    const int width = t.width, height = t.height;
    if (!rgba || width <= 0 || height <= 0) return {0, 0, 0, 1};
    if (width == 1 && height == 1)
        return {rgba[0] * inv_255, rgba[1] * inv_255, rgba[2] * inv_255, rgba[3] * inv_255};
    const Taps x = taps(u, width), y = taps(v, height);
    const uint8_t* row0 = rgba + static_cast<size_t>(y.first) * width * 4;
    const uint8_t* row1 = rgba + static_cast<size_t>(y.second) * width * 4;
    float out[4];
    for (int c = 0; c < 4; ++c) {
        const float t00 = row0[x.first * 4 + c], t10 = row0[x.second * 4 + c];
        const float t01 = row1[x.first * 4 + c], t11 = row1[x.second * 4 + c];
        const float top = t00 + (t10 - t00) * x.weight;
        const float bottom = t01 + (t11 - t01) * x.weight;
        out[c] = (top + (bottom - top) * y.weight) * inv_255;
    }
    return {out[0], out[1], out[2], out[3]};
}

// Vertices snap to 1/256 pixel, as GPUs do; edge tests are then exact
// integer arithmetic, so a shared edge never leaves a gap or covers twice.
constexpr int subpixel_bits = 8;
constexpr int64_t subpixel_one = int64_t{1} << subpixel_bits;
constexpr int64_t subpixel_half = subpixel_one / 2;
constexpr float coordinate_limit = 1 << 20;  // pixels; keeps edge products in 64 bits

struct Clip {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // half-open, pixels
};

// What every triangle of one draw shares.
struct DrawRows {
    Clip clip;
    FilterCache* cache = nullptr;
    RowProgram row = nullptr;  // null: pixel by pixel
    const RowTerms* terms = nullptr;
};

// attribute(x, y) = c + dx * x + dy * y, in pixel coordinates.
struct Plane {
    double c = 0, dx = 0, dy = 0;
};

struct Planes {
    Plane u, v, r, g, b, a;
};

int64_t floor_div(int64_t a, int64_t b) {  // b > 0
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

int64_t ceil_div(int64_t a, int64_t b) {  // b > 0
    return -floor_div(-a, b);
}

float clamp01(float v) {
    if (!(v > 0.0f)) return 0.0f;  // also NaN
    return v < 1.0f ? v : 1.0f;
}

uint8_t to_byte(float scaled) {  // scaled in 0..255
    return static_cast<uint8_t>(std::min(scaled + 0.5f, 255.0f));
}

// Source over destination with SRC_ALPHA, ONE_MINUS_SRC_ALPHA, rounded to
// bytes. The framebuffer is opaque like the window's GL framebuffer, which
// has no alpha channel: its alpha always reads 255. One pixel at a time, as
// the per-pixel path blends; every fast path gives the same bytes. The
// source's channels come in the pixel's order (in_order).
void blend_reference(uint8_t* p, FragmentColor s, bool alpha_blend) {
    const float r = clamp01(s.r), g = clamp01(s.g), b = clamp01(s.b), a = clamp01(s.a);
    if (!alpha_blend || a >= 1.0f) {
        p[0] = to_byte(r * 255.0f);
        p[1] = to_byte(g * 255.0f);
        p[2] = to_byte(b * 255.0f);
        p[3] = 255;
        return;
    }
    if (a <= 0.0f) return;  // leaves the destination exactly as it is
    const float keep = 1.0f - a;
    const float weight = a * 255.0f;
    p[0] = to_byte(r * weight + p[0] * keep);
    p[1] = to_byte(g * weight + p[1] * keep);
    p[2] = to_byte(b * weight + p[2] * keep);
}

#if defined(__SSE2__)
// The default material over a span; textured rows along the texture's x
// eight pixels at a time where AVX2 runs.
void default_row(const Row& row) {
#if defined(ZED_RASTER_AVX2)
    const TextureSampler* t = row.texture;
    if (t && row.dv == 0.0f && t->rgba && t->width > 0 && t->height > 0 &&
        (t->width > 1 || t->height > 1) && avx2::usable()) {
        TextureRun run;
        run.pixels = row.pixels;
        run.first = row.begin;
        run.end = row.count;
        run.u = row.u;
        run.du = row.du;
        run.ty = row.v;
        run.color = row.color;
        run.dcolor = row.dcolor;
        run.flat_color = row.flat_color;
        run.texture = t;
        run.alpha_blend = row.alpha_blend;
        run.order = row.order;
        run.cache = row.cache;
        avx2::texture_run(run);
        return;
    }
#endif
    sse2::default_row(row);
}

constexpr RowProgram default_row_program = default_row;
#else
constexpr RowProgram default_row_program = nullptr;  // the per-pixel path
#endif

struct RowForm {
    FragmentProgram program = nullptr;
    RowProgram row = nullptr;
    PairProgram pair = nullptr;
    TermsProgram terms = nullptr;
};

constexpr int max_row_forms = 8;
RowForm row_forms[max_row_forms];

const RowForm* row_form_of(FragmentProgram program) {
    for (const RowForm& form : row_forms)
        if (form.program == program) return &form;
    return nullptr;
}

Plane make_plane(const double x[3], const double y[3], double inv_det, float a0, float a1,
                 float a2) {
    const double d1 = a1 - a0, d2 = a2 - a0;
    Plane plane;
    plane.dx = (d1 * (y[2] - y[0]) - d2 * (y[1] - y[0])) * inv_det;
    plane.dy = (d2 * (x[1] - x[0]) - d1 * (x[2] - x[0])) * inv_det;
    plane.c = a0 - plane.dx * x[0] - plane.dy * y[0];
    return plane;
}

struct PixelPoint {
    int64_t x, y;  // fixed point, top-left origin
};

// std::llround for |x| <= 2^28, without the library call: below 2^23 the
// fraction x - trunc(x) is exact, above it x is a whole number.
int64_t round_half_away(float x) {
    const int64_t whole = static_cast<int64_t>(x);
    const float fraction = x - static_cast<float>(whole);
    return whole + (fraction >= 0.5f) - (fraction <= -0.5f);
}

// Design units through the camera to window coordinates as GL computes them,
// flipped to a top-left origin, then snapped.
bool to_pixels(const Vertex& v, const Camera& camera, int width, int height, PixelPoint* out) {
    const float ndc_x = v.x * camera.scale_x + camera.offset_x;
    const float ndc_y = v.y * camera.scale_y + camera.offset_y;
    const float half_w = static_cast<float>(width) * 0.5f;
    const float half_h = static_cast<float>(height) * 0.5f;
    const float px = ndc_x * half_w + half_w;
    const float py = static_cast<float>(height) - (ndc_y * half_h + half_h);
    if (!std::isfinite(px) || !std::isfinite(py)) return false;
    out->x = round_half_away(std::clamp(px, -coordinate_limit, coordinate_limit) * subpixel_one);
    out->y = round_half_away(std::clamp(py, -coordinate_limit, coordinate_limit) * subpixel_one);
    return true;
}

// Edge a -> b: e(p) = (b - a) x (p - a), positive inside for a triangle of
// positive area. A pixel centre exactly on an edge belongs to the triangle
// when the edge is a left edge or a bottom edge (horizontal, inside above),
// as GL on a window's framebuffer does (the top-left rule of GL's own
// bottom-up coordinates); the bias makes "inside" e + bias >= 0 either way.
struct Edge {
    int64_t at_origin = 0;  // e at the centre of pixel (0, 0), biased
    int64_t step_x = 0, step_y = 0;
};

Edge make_edge(PixelPoint a, PixelPoint b) {
    const int64_t dx = b.x - a.x, dy = b.y - a.y;
    const bool inclusive = (dy == 0 && dx < 0) || dy < 0;
    Edge edge;
    edge.at_origin = dx * (subpixel_half - a.y) - dy * (subpixel_half - a.x) - (inclusive ? 0 : 1);
    edge.step_x = -dy * subpixel_one;
    edge.step_y = dx * subpixel_one;
    return edge;
}

// The pixels of a row that an edge keeps, e(x) = e0 + x * step_x >= 0, as a
// bound on x that follows the edge from row to row without dividing: with
// step_x > 0 the row keeps x >= ceil(-e0 / step_x), with step_x < 0
// x <= floor(e0 / -step_x). The bound's numerator n moves by the same amount
// every row; n = q * s + m with 0 <= m < s is kept exact in integers.
struct EdgeWalk {
    enum Kind : uint8_t { low, high, flat } kind = flat;
    int64_t q = 0, m = 0, s = 1;  // the numerator at the current row
    int64_t dq = 0, dm = 0;       // its step per row, split the same way
    int64_t e = 0, de = 0;        // flat edges: e at the current row and its step
};

EdgeWalk start_walk(const Edge& edge, int64_t row) {
    EdgeWalk walk;
    const int64_t e0 = edge.at_origin + row * edge.step_y;
    if (edge.step_x == 0) {
        walk.e = e0;
        walk.de = edge.step_y;
        return walk;
    }
    walk.kind = edge.step_x > 0 ? EdgeWalk::low : EdgeWalk::high;
    walk.s = edge.step_x > 0 ? edge.step_x : -edge.step_x;
    const int64_t n = edge.step_x > 0 ? -e0 : e0;
    const int64_t dn = edge.step_x > 0 ? -edge.step_y : edge.step_y;
    walk.q = floor_div(n, walk.s);
    walk.m = n - walk.q * walk.s;
    walk.dq = floor_div(dn, walk.s);
    walk.dm = dn - walk.dq * walk.s;
    return walk;
}

// Narrows [lo, hi] to the pixels the edge keeps in the walk's row.
void narrow_span(const EdgeWalk& walk, int64_t* lo, int64_t* hi) {
    if (walk.kind == EdgeWalk::low)
        *lo = std::max(*lo, walk.q + (walk.m != 0));  // ceil(n / s)
    else if (walk.kind == EdgeWalk::high)
        *hi = std::min(*hi, walk.q);  // floor(n / s)
    else if (walk.e < 0)
        *hi = *lo - 1;
}

void next_row(EdgeWalk* walk) {
    if (walk->kind == EdgeWalk::flat) {
        walk->e += walk->de;
        return;
    }
    walk->q += walk->dq;
    walk->m += walk->dm;
    if (walk->m >= walk->s) {
        walk->m -= walk->s;
        ++walk->q;
    }
}

// A triangle ready to be drawn row by row: its pixel bounds, edges and
// interpolation planes, and what its spans share.
struct TriangleRows {
    int64_t first_x = 0, last_x = 0;
    int64_t from_y = 0, to_y = 0;  // the rows drawn, within the limit
    EdgeWalk walks[3];             // at the next row: the edges that move along it
    int walk_count = 0;
    Planes planes;
    bool flat_color = true, solid = false, needs_uv = false;
    FragmentColor flat;
    RowProgram row_program = nullptr;
    Row span;  // the fields every span shares
};

bool setup_triangle(const Target& target, const Draw& d, const DrawRows& rows, const Vertex* v0,
                    const Vertex* v1, const Vertex* v2, TriangleRows* out) {
    const Clip& clip = rows.clip;
    PixelPoint p[3];
    if (!to_pixels(*v0, d.camera, target.width, target.height, &p[0]) ||
        !to_pixels(*v1, d.camera, target.width, target.height, &p[1]) ||
        !to_pixels(*v2, d.camera, target.width, target.height, &p[2]))
        return false;
    const Vertex* vertex[3] = {v0, v1, v2};
    int64_t area = (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[1].y - p[0].y) * (p[2].x - p[0].x);
    if (area == 0) return false;
    if (area < 0) {
        std::swap(p[1], p[2]);
        std::swap(vertex[1], vertex[2]);
        area = -area;
    }

    const int64_t min_x = std::min({p[0].x, p[1].x, p[2].x});
    const int64_t max_x = std::max({p[0].x, p[1].x, p[2].x});
    const int64_t min_y = std::min({p[0].y, p[1].y, p[2].y});
    const int64_t max_y = std::max({p[0].y, p[1].y, p[2].y});
    // Pixels whose centre (i + 0.5) lies within the bounds, inside the clip.
    TriangleRows& t = *out;
    t.first_x = std::max<int64_t>(clip.x0, ceil_div(min_x - subpixel_half, subpixel_one));
    t.last_x = std::min<int64_t>(clip.x1 - 1, floor_div(max_x - subpixel_half, subpixel_one));
    const int64_t first_y = std::max<int64_t>(clip.y0, ceil_div(min_y - subpixel_half, subpixel_one));
    const int64_t last_y = std::min<int64_t>(clip.y1 - 1, floor_div(max_y - subpixel_half, subpixel_one));
    if (t.first_x > t.last_x || first_y > last_y) return false;
    // Spans start where the scissor puts them, whatever the limit, so that
    // every pixel gets the same inputs as in a draw without one.
    t.from_y = std::max<int64_t>(first_y, d.limit.y0);
    t.to_y = std::min<int64_t>(last_y, int64_t{d.limit.y1} - 1);
    if (t.from_y > t.to_y) return false;

    // An edge that is the same on every row is applied once: a vertical one
    // bounds the pixels of every row, a horizontal one the rows (it keeps
    // the rows where at_origin + row * step_y >= 0). The others are walked.
    const Edge edges[3] = {make_edge(p[0], p[1]), make_edge(p[1], p[2]), make_edge(p[2], p[0])};
    const Edge* walked[3];
    t.walk_count = 0;
    for (const Edge& edge : edges) {
        if (edge.step_x == 0) {  // step_y != 0: the triangle has an area
            if (edge.step_y > 0)
                t.from_y = std::max(t.from_y, ceil_div(-edge.at_origin, edge.step_y));
            else
                t.to_y = std::min(t.to_y, floor_div(edge.at_origin, -edge.step_y));
        } else if (edge.step_y == 0) {
            narrow_span(start_walk(edge, 0), &t.first_x, &t.last_x);
        } else {
            walked[t.walk_count++] = &edge;
        }
    }
    if (t.first_x > t.last_x || t.from_y > t.to_y) return false;
    for (int i = 0; i < t.walk_count; ++i) t.walks[i] = start_walk(*walked[i], t.from_y);

    double x[3], y[3];
    for (int i = 0; i < 3; ++i) {
        x[i] = static_cast<double>(p[i].x) / subpixel_one;
        y[i] = static_cast<double>(p[i].y) / subpixel_one;
    }
    const double inv_det = 1.0 / ((x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]));
    const auto plane = [&](auto field) {
        return make_plane(x, y, inv_det, field(*vertex[0]), field(*vertex[1]), field(*vertex[2]));
    };
    t.flat_color = vertex[0]->color == vertex[1]->color && vertex[0]->color == vertex[2]->color;
    const Color8 c0 = vertex[0]->color;
    t.flat = {c0.r * inv_255, c0.g * inv_255, c0.b * inv_255, c0.a * inv_255};
    t.solid = !d.program && d.white_texture && t.flat_color;
    t.needs_uv = d.program || !d.white_texture;
    // Only the planes some pixel reads (the others stay 0).
    Planes& planes = t.planes;
    if (t.needs_uv) {
        planes.u = plane([](const Vertex& v) { return v.u; });
        planes.v = plane([](const Vertex& v) { return v.v; });
    }
    if (!t.flat_color) {
        planes.r = plane([](const Vertex& v) { return v.color.r * inv_255; });
        planes.g = plane([](const Vertex& v) { return v.color.g * inv_255; });
        planes.b = plane([](const Vertex& v) { return v.color.b * inv_255; });
        planes.a = plane([](const Vertex& v) { return v.color.a * inv_255; });
    }
    t.row_program = rows.row;

    Row& span = t.span;
    span.du = static_cast<float>(planes.u.dx);
    span.dv = static_cast<float>(planes.v.dx);
    span.flat_color = t.flat_color;
    span.color = t.flat;
    span.dcolor = {static_cast<float>(planes.r.dx), static_cast<float>(planes.g.dx),
                   static_cast<float>(planes.b.dx), static_cast<float>(planes.a.dx)};
    span.uniforms = d.uniforms;
    span.texture = t.needs_uv ? &d.texture : nullptr;
    span.alpha_blend = d.alpha_blend;
    span.order = target.order;
    span.cache = rows.cache;
    span.terms = rows.terms;
    return true;
}

// The pixels [lo, hi] of the triangle's next row; the walks move on to the
// row after it.
void next_span(TriangleRows& t, int64_t* lo, int64_t* hi) {
    *lo = t.first_x;
    *hi = t.last_x;
    for (int i = 0; i < t.walk_count; ++i) {
        narrow_span(t.walks[i], lo, hi);
        next_row(&t.walks[i]);
    }
}

// Where a span's pixels start and what they are written from.
struct SpanPlace {
    uint8_t* out = nullptr;  // pixel lo
    int begin = 0, count = 0;  // the pixels written, from lo
};

// The span [lo, hi] of `row` inside the limit; false when none of it is.
bool place_span(const Target& target, const Draw& d, int64_t row, int64_t lo, int64_t hi,
                SpanPlace* place) {
    const int64_t write_lo = std::max<int64_t>(lo, d.limit.x0);
    const int64_t write_hi = std::min<int64_t>(hi, int64_t{d.limit.x1} - 1);
    if (write_lo > write_hi) return false;
    place->begin = static_cast<int>(write_lo - lo);
    place->count = static_cast<int>(write_hi - lo + 1);
    place->out = target.pixels + (static_cast<size_t>(row) * target.width + lo) * 4;
    return true;
}

// The triangle's span of the row as a row program gets it.
void fill_span(TriangleRows& t, int64_t row, int64_t lo, const SpanPlace& place) {
    const double cx = static_cast<double>(lo) + 0.5, cy = static_cast<double>(row) + 0.5;
    const auto start = [cx, cy](const Plane& pl) {
        return static_cast<float>(pl.c + pl.dx * cx + pl.dy * cy);
    };
    Row& span = t.span;
    span.pixels = place.out;
    span.begin = place.begin;
    span.count = place.count;
    // Only the attributes some pixel reads.
    if (t.needs_uv) {
        span.u = start(t.planes.u);
        span.v = start(t.planes.v);
    }
    if (!t.flat_color)
        span.color = {start(t.planes.r), start(t.planes.g), start(t.planes.b), start(t.planes.a)};
}

void draw_span(const Target& target, const Draw& d, TriangleRows& t, int64_t row, int64_t lo,
               const SpanPlace& place) {
    const int begin = place.begin, count = place.count;
    uint8_t* out = place.out;
    if (t.solid) {
        if (d.per_pixel)
            for (int i = begin; i < count; ++i)
                blend_reference(out + i * 4, in_order(t.flat, target.order), d.alpha_blend);
        else
            blend_run(out + begin * 4, count - begin, t.flat, d.alpha_blend, target.order);
        return;
    }
    fill_span(t, row, lo, place);
    const Row& span = t.span;
    if (t.row_program) {
        t.row_program(span);
        return;
    }
    FragmentInput input;
    input.uniforms = d.uniforms;
    input.texture = &d.texture;
    input.color = t.flat;
    out += begin * 4;
    for (int i = begin; i < count; ++i, out += 4) {
        const float k = static_cast<float>(i);
        if (t.needs_uv) {
            input.u = span.u + span.du * k;
            input.v = span.v + span.dv * k;
        }
        if (!t.flat_color)
            input.color = {span.color.r + span.dcolor.r * k, span.color.g + span.dcolor.g * k,
                           span.color.b + span.dcolor.b * k, span.color.a + span.dcolor.a * k};
        FragmentColor color;
        if (d.program) {
            color = d.program(input);
        } else if (d.white_texture) {
            color = input.color;
        } else {
            const FragmentColor c = sample_reference(d.texture, input.u, input.v);
            color = {c.r * input.color.r, c.g * input.color.g, c.b * input.color.b,
                     c.a * input.color.a};
        }
        blend_reference(out, in_order(color, target.order), d.alpha_blend);
    }
}

void raster_triangle(const Target& target, const Draw& d, const DrawRows& rows, const Vertex* v0,
                     const Vertex* v1, const Vertex* v2) {
    TriangleRows t;
    if (!setup_triangle(target, d, rows, v0, v1, v2, &t)) return;
    for (int64_t row = t.from_y; row <= t.to_y; ++row) {
        int64_t lo, hi;
        next_span(t, &lo, &hi);
        SpanPlace place;
        if (place_span(target, d, row, lo, hi, &place)) draw_span(target, d, t, row, lo, place);
    }
}

// Two triangles of a quad row by row: where a row's two spans meet, with
// nothing of either cut off by the limit, the pair goes to the pair form in
// one call (left span first); elsewhere each span is drawn on its own.
// Their pixels do not overlap, so the order they are drawn in does not
// change a byte.
void raster_quad(const Target& target, const Draw& d, const DrawRows& rows, PairProgram pair,
                 const Vertex* const (&a)[3], const Vertex* const (&b)[3]) {
    TriangleRows t[2];
    const bool live[2] = {setup_triangle(target, d, rows, a[0], a[1], a[2], &t[0]),
                          setup_triangle(target, d, rows, b[0], b[1], b[2], &t[1])};
    if (!live[0] && !live[1]) return;
    const int64_t from_y = std::min(live[0] ? t[0].from_y : INT64_MAX, live[1] ? t[1].from_y : INT64_MAX);
    const int64_t to_y = std::max(live[0] ? t[0].to_y : INT64_MIN, live[1] ? t[1].to_y : INT64_MIN);
    for (int64_t row = from_y; row <= to_y; ++row) {
        int64_t lo[2], hi[2];
        SpanPlace place[2];
        bool drawn[2];
        for (int k = 0; k < 2; ++k) {
            drawn[k] = live[k] && row >= t[k].from_y && row <= t[k].to_y;
            if (!drawn[k]) continue;
            next_span(t[k], &lo[k], &hi[k]);
            drawn[k] = place_span(target, d, row, lo[k], hi[k], &place[k]);
        }
        if (drawn[0] && drawn[1]) {
            const int left = hi[0] + 1 == lo[1] ? 0 : hi[1] + 1 == lo[0] ? 1 : -1;
            if (left >= 0) {
                const int right = 1 - left;
                // The left span reaches its last pixel, the right one starts at its first.
                if (lo[left] + place[left].count - 1 == hi[left] && place[right].begin == 0) {
                    fill_span(t[left], row, lo[left], place[left]);
                    fill_span(t[right], row, lo[right], place[right]);
                    pair(t[left].span, t[right].span);
                    continue;
                }
            }
        }
        for (int k = 0; k < 2; ++k)
            if (drawn[k]) draw_span(target, d, t[k], row, lo[k], place[k]);
    }
}

}  // namespace

Draw command_draw(const FrameList& frame, const Command& command) {
    Draw draw;
    draw.vertices = frame.vertices.data() + command.vertex_offset;
    draw.vertex_count = command.vertex_count;
    draw.indices = frame.indices.data() + command.index_offset;
    draw.index_count = command.index_count;
    draw.camera = command.camera;
    draw.scissor = command.scissor;
    draw.uniforms = frame.uniforms.data() + command.uniform_offset;
    return draw;
}

void clear_rect(const Target& target, const PixelRect& rect, Color8 color) {
    if (!target.pixels) return;
    const int x0 = std::max(rect.x0, 0), y0 = std::max(rect.y0, 0);
    const int x1 = std::min(rect.x1, target.width), y1 = std::min(rect.y1, target.height);
    if (x0 >= x1 || y0 >= y1) return;
    const bool bgra = target.order == PixelOrder::bgra;
    const uint8_t bytes[4] = {bgra ? color.b : color.r, color.g, bgra ? color.r : color.b,
                              255};  // opaque, see blend_reference
    // The first row pixel by pixel, the others copied from it.
    const size_t row_bytes = static_cast<size_t>(x1 - x0) * 4;
    uint8_t* const first = target.pixels + (static_cast<size_t>(y0) * target.width + x0) * 4;
    for (size_t i = 0; i < row_bytes; i += 4) std::memcpy(first + i, bytes, 4);
    for (int y = y0 + 1; y < y1; ++y)
        std::memcpy(target.pixels + (static_cast<size_t>(y) * target.width + x0) * 4, first, row_bytes);
}

void clear(const Target& target, Color8 color) {
    clear_rect(target, {0, 0, target.width, target.height}, color);
}

void set_row_program(FragmentProgram program, RowProgram row, PairProgram pair,
                     TermsProgram terms) {
    if (!program) return;
    for (RowForm& form : row_forms) {
        if (form.program == program) {
            form = row ? RowForm{program, row, pair, terms} : RowForm{};
            return;
        }
    }
    if (!row) return;
    for (RowForm& form : row_forms) {
        if (!form.program) {
            form = {program, row, pair, terms};
            return;
        }
    }
}

#if defined(__SSE2__)

void blend_pixel(uint8_t* pixel, FragmentColor color, bool alpha_blend, PixelOrder order) {
    sse2::blend_run(pixel, 1, color, alpha_blend, order);
}

void blend_row(uint8_t* pixels, const FragmentColor* colors, int count, bool alpha_blend,
               PixelOrder order) {
    sse2::blend_row(pixels, colors, count, alpha_blend, order);
}

void blend_run(uint8_t* pixels, int count, FragmentColor color, bool alpha_blend,
               PixelOrder order) {
#if defined(ZED_RASTER_AVX2)
    const float a = clamp01(color.a);
    if (count >= 8 && alpha_blend && a > 0.0f && a < 1.0f && avx2::usable()) {
        avx2::blend_translucent_run(pixels, count, color, order);
        return;
    }
#endif
    sse2::blend_run(pixels, count, color, alpha_blend, order);
}

void sample_row(const TextureSampler& texture, const float* u, float v, int count,
                FragmentColor* out) {
    sse2::sample_row(texture, u, v, count, out);
}

#else

void blend_pixel(uint8_t* pixel, FragmentColor color, bool alpha_blend, PixelOrder order) {
    blend_reference(pixel, in_order(color, order), alpha_blend);
}

void blend_row(uint8_t* pixels, const FragmentColor* colors, int count, bool alpha_blend,
               PixelOrder order) {
    for (int i = 0; i < count; ++i)
        blend_reference(pixels + i * 4, in_order(colors[i], order), alpha_blend);
}

void blend_run(uint8_t* pixels, int count, FragmentColor color, bool alpha_blend,
               PixelOrder order) {
    const FragmentColor ordered = in_order(color, order);
    for (int i = 0; i < count; ++i) blend_reference(pixels + i * 4, ordered, alpha_blend);
}

void sample_row(const TextureSampler& texture, const float* u, float v, int count,
                FragmentColor* out) {
    for (int i = 0; i < count; ++i) out[i] = sample_reference(texture, u[i], v);
}

#endif

void draw(const Target& target, const Draw& d) {
    if (!target.pixels || target.width <= 0 || target.height <= 0 || !d.vertices || !d.indices)
        return;
    Clip clip{0, 0, target.width, target.height};
    if (d.scissor.enabled) {
        clip.x0 = std::max(clip.x0, d.scissor.x);
        clip.y0 = std::max(clip.y0, d.scissor.y);
        clip.x1 = static_cast<int>(std::min<int64_t>(clip.x1, int64_t{d.scissor.x} + d.scissor.w));
        clip.y1 = static_cast<int>(std::min<int64_t>(clip.y1, int64_t{d.scissor.y} + d.scissor.h));
    }
    if (clip.x0 >= clip.x1 || clip.y0 >= clip.y1) return;
    FilterCache cache;
    DrawRows rows;
    rows.clip = clip;
    rows.cache = &cache;
    const RowForm* form = d.program && !d.per_pixel ? row_form_of(d.program) : nullptr;
    if (!d.per_pixel) rows.row = d.program ? (form ? form->row : nullptr) : default_row_program;
    RowTerms terms;
    if (form && form->terms && d.uniforms) {
        form->terms(d.uniforms, d.texture, &terms);
        rows.terms = &terms;
    }
    // Quads in pairs where the program has a pair form, unless the texture
    // is filtered along x: a textured run keeps filtered texel rows from one
    // span of a triangle to the next, which rows of two triangles in turn
    // would defeat.
    const PairProgram pair =
        form && (d.white_texture || d.texture.width == 1) ? form->pair : nullptr;
    const auto vertex = [&d](uint32_t i) -> const Vertex* {
        const uint16_t index = d.indices[i];
        return index < d.vertex_count ? &d.vertices[index] : nullptr;
    };
    for (uint32_t i = 0; i + 2 < d.index_count; i += 3) {
        const Vertex* const a[3] = {vertex(i), vertex(i + 1), vertex(i + 2)};
        if (!a[0] || !a[1] || !a[2]) continue;
        // A quad as gfx records it: (p0, p1, p2) and (p0, p2, p3).
        if (pair && i + 5 < d.index_count && d.indices[i + 3] == d.indices[i] &&
            d.indices[i + 4] == d.indices[i + 2] && vertex(i + 5)) {
            const Vertex* const b[3] = {a[0], a[2], vertex(i + 5)};
            raster_quad(target, d, rows, pair, a, b);
            i += 3;
            continue;
        }
        raster_triangle(target, d, rows, a[0], a[1], a[2]);
    }
}

}  // namespace soft

FragmentColor TextureSampler::sample(float u, float v) const {
#if defined(__SSE2__)
    return soft::sse2::sample(*this, u, v);
#else
    return soft::sample_reference(*this, u, v);
#endif
}

}  // namespace shell
