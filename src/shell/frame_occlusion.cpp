#include "shell/frame_occlusion.h"

#include <algorithm>
#include <cmath>

#include "shell/shape_shader.h"

namespace shell {
namespace {

int64_t area(const PixelRect& r) {
    return r.empty() ? 0 : int64_t{r.x1 - r.x0} * (r.y1 - r.y0);
}

// A quad's corners in window pixels (top-left origin, before the
// rasteriser's 1/256 snapping) with their texture coordinates at the left
// and right, top and bottom edges.
struct UprightQuad {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float u_left = 0, u_right = 0, v_top = 0, v_bottom = 0;
    bool opaque_color = true;  // every corner's alpha is 255
};

// Whether the item is two triangles that together fill an axis-aligned
// rectangle, with u changing along x only and v along y only.
bool upright_quad(const FrameList& frame, const FrameItem& item, UprightQuad* out) {
    if (item.vertex_count != 4 || item.index_count != 6) return false;
    const Command& command = frame.commands[item.command];
    const Vertex* vertices = frame.vertices.data() + item.vertex_offset;
    const float half_w = static_cast<float>(frame.target_width) * 0.5f;
    const float half_h = static_cast<float>(frame.target_height) * 0.5f;
    float px[4], py[4];
    for (int i = 0; i < 4; ++i) {
        // As the rasteriser maps a vertex, in the same float operations.
        const float ndc_x = vertices[i].x * command.camera.scale_x + command.camera.offset_x;
        const float ndc_y = vertices[i].y * command.camera.scale_y + command.camera.offset_y;
        px[i] = ndc_x * half_w + half_w;
        py[i] = static_cast<float>(frame.target_height) - (ndc_y * half_h + half_h);
        if (!std::isfinite(px[i]) || !std::isfinite(py[i])) return false;
    }
    const float left = *std::min_element(px, px + 4), right = *std::max_element(px, px + 4);
    const float top = *std::min_element(py, py + 4), bottom = *std::max_element(py, py + 4);
    if (!(left < right) || !(top < bottom)) return false;
    // Each corner once, u and v the same along each edge.
    int corner_of[4];
    bool seen[4] = {};
    float u_at[2] = {}, v_at[2] = {};
    for (int i = 0; i < 4; ++i) {
        const bool at_left = px[i] == left, at_top = py[i] == top;
        if (!at_left && px[i] != right) return false;
        if (!at_top && py[i] != bottom) return false;
        const int corner = (at_top ? 0 : 2) + (at_left ? 0 : 1);
        if (seen[corner]) return false;
        seen[corner] = true;
        corner_of[i] = corner;
        out->opaque_color = out->opaque_color && vertices[i].color.a == 255;
    }
    for (int i = 0; i < 4; ++i) {
        const int column = corner_of[i] & 1, row = corner_of[i] >> 1;
        for (int j = 0; j < i; ++j) {
            if ((corner_of[j] & 1) == column && vertices[j].u != vertices[i].u) return false;
            if ((corner_of[j] >> 1) == row && vertices[j].v != vertices[i].v) return false;
        }
        u_at[column] = vertices[i].u;
        v_at[row] = vertices[i].v;
    }
    // Two triangles of three distinct corners each, each leaving out one
    // corner, the two left out diagonally opposite: they share a diagonal
    // and fill the rectangle.
    const uint16_t* indices = frame.indices.data() + item.index_offset;
    int left_out[2];
    for (int t = 0; t < 2; ++t) {
        bool used[4] = {};
        for (int k = 0; k < 3; ++k) {
            const int local = static_cast<int>(indices[t * 3 + k]) - static_cast<int>(item.first_vertex);
            if (local < 0 || local >= 4 || used[corner_of[local]]) return false;
            used[corner_of[local]] = true;
        }
        left_out[t] = static_cast<int>(std::find(used, used + 4, false) - used);
    }
    if ((left_out[0] ^ left_out[1]) != 3) return false;
    out->x0 = left, out->x1 = right, out->y0 = top, out->y1 = bottom;
    out->u_left = u_at[0], out->u_right = u_at[1];
    out->v_top = v_at[0], out->v_bottom = v_at[1];
    return true;
}

// The pixels whose centres lie in [lo, hi] with a pixel to spare each side
// (for the snapping of vertices and the rounding of interpolation).
void inner_pixels(double lo, double hi, int* first, int* end) {
    const double a = std::ceil(lo + 0.5), b = std::floor(hi - 1.5) + 1;
    const double limit = 1 << 24;
    *first = static_cast<int>(std::clamp(a, -limit, limit));
    *end = static_cast<int>(std::clamp(b, -limit, limit));
}

// Window x (or y) where texture coordinate t lies along an edge running
// from t = from at x0 to t = to at x1.
double position_of(double t, double from, double to, double x0, double x1) {
    return x0 + (t - from) / (to - from) * (x1 - x0);
}

// The pixels of the quad where |p| <= core on both axes, p = (uv - 0.5) * size.
PixelRect core_pixels(const UprightQuad& quad, float size_x, float size_y, float core_x,
                      float core_y) {
    if (quad.u_left == quad.u_right || quad.v_top == quad.v_bottom) return {};
    const double u_lo = 0.5 - static_cast<double>(core_x) / size_x;
    const double u_hi = 0.5 + static_cast<double>(core_x) / size_x;
    const double v_lo = 0.5 - static_cast<double>(core_y) / size_y;
    const double v_hi = 0.5 + static_cast<double>(core_y) / size_y;
    const double xa = position_of(u_lo, quad.u_left, quad.u_right, quad.x0, quad.x1);
    const double xb = position_of(u_hi, quad.u_left, quad.u_right, quad.x0, quad.x1);
    const double ya = position_of(v_lo, quad.v_top, quad.v_bottom, quad.y0, quad.y1);
    const double yb = position_of(v_hi, quad.v_top, quad.v_bottom, quad.y0, quad.y1);
    PixelRect r;
    inner_pixels(std::max(std::min(xa, xb), quad.x0), std::min(std::max(xa, xb), quad.x1), &r.x0, &r.x1);
    inner_pixels(std::max(std::min(ya, yb), quad.y0), std::min(std::max(ya, yb), quad.y1), &r.y0, &r.y1);
    return r;
}

}  // namespace

int opaque_interiors(const FrameList& frame, const FrameItem& item, const CommandFill& fill,
                     PixelRect out[2]) {
    const Command& command = frame.commands[item.command];
    if (command.kind == CommandKind::clear) {
        out[0] = item.box;
        return item.box.empty() ? 0 : 1;
    }
    // The cheap tests first: most items are glyphs and outlines.
    if (fill.kind == CommandFill::unknown) return 0;
    ShapeCore core;
    if (fill.kind == CommandFill::shape) {
        if (command.uniform_count < 8) return 0;
        if (!shape_core(frame.uniforms.data() + command.uniform_offset, &core)) return 0;
    }
    const bool opaque_paint = fill.kind == CommandFill::shape && core.opaque_paint;
    if (!opaque_paint && !fill.texture_opaque) return 0;
    UprightQuad quad;
    if (!upright_quad(frame, item, &quad)) return 0;
    if (!opaque_paint && !quad.opaque_color) return 0;
    PixelRect found[2];
    int n = 0;
    if (fill.kind == CommandFill::plain) {
        inner_pixels(quad.x0, quad.x1, &found[0].x0, &found[0].x1);
        inner_pixels(quad.y0, quad.y1, &found[0].y0, &found[0].y1);
        n = 1;
    } else {
        const float* u = frame.uniforms.data() + command.uniform_offset;
        found[n++] = core_pixels(quad, u[0], u[1], core.wide_x, core.wide_y);
        found[n++] = core_pixels(quad, u[0], u[1], core.tall_x, core.tall_y);
    }
    int kept = 0;
    for (int i = 0; i < n; ++i) {
        const PixelRect r = intersection(found[i], item.box);
        if (!r.empty()) out[kept++] = r;
    }
    return kept;
}

void frame_occluders(const FrameList& frame, const std::vector<FrameItem>& items,
                     const std::vector<CommandFill>& fills, int64_t min_pixels,
                     std::vector<Occluder>* occluders) {
    occluders->clear();
    for (const FrameItem& item : items) {
        if (area(item.box) < min_pixels) continue;  // holds its interiors
        PixelRect interiors[2];
        const int n = opaque_interiors(frame, item, fills[item.command], interiors);
        for (int i = 0; i < n; ++i)
            if (area(interiors[i]) >= min_pixels) occluders->push_back({item.command, interiors[i]});
    }
}

int subtract(const PixelRect& rect, const PixelRect& hole, PixelRect out[4]) {
    const PixelRect h = intersection(rect, hole);
    if (h.empty()) {
        if (rect.empty()) return 0;
        out[0] = rect;
        return 1;
    }
    int n = 0;
    const auto add = [&](const PixelRect& r) {
        if (!r.empty()) out[n++] = r;
    };
    add({rect.x0, rect.y0, rect.x1, h.y0});  // above, full width
    add({rect.x0, h.y1, rect.x1, rect.y1});  // below
    add({rect.x0, h.y0, h.x0, h.y1});        // left, beside the hole
    add({h.x1, h.y0, rect.x1, h.y1});        // right
    return n;
}

void separate_rects(const std::vector<PixelRect>& rects, int64_t min_overlap,
                    std::vector<PixelRect>* pieces) {
    pieces->clear();
    std::vector<PixelRect> own, next;
    for (const PixelRect& rect : rects) {
        if (rect.empty()) continue;
        own.assign(1, rect);
        for (const PixelRect& placed : *pieces) {
            next.clear();
            for (const PixelRect& piece : own) {
                if (area(intersection(piece, placed)) < std::max<int64_t>(min_overlap, 1)) {
                    next.push_back(piece);
                    continue;
                }
                PixelRect cut[4];
                next.insert(next.end(), cut, cut + subtract(piece, placed, cut));
            }
            own.swap(next);
        }
        if (pieces->size() + own.size() > static_cast<size_t>(max_pieces)) own.assign(1, rect);
        pieces->insert(pieces->end(), own.begin(), own.end());
    }
}

namespace {

struct Planner {
    const std::vector<Occluder>& occluders;
    int64_t min_pixels;
    std::vector<DrawPart>* parts;
    int left;  // parts that may still be added

    // `owed`: the parts the calls after this one need, one at least each.
    void plan(const PixelRect& rect, uint32_t begin, uint32_t end, int owed) {
        const Occluder* best = nullptr;
        PixelRect hole;
        int64_t best_area = std::max<int64_t>(min_pixels, 1) - 1;
        for (const Occluder& o : occluders) {
            if (o.command <= begin || o.command >= end) continue;
            const PixelRect h = intersection(o.interior, rect);
            const int64_t a = area(h);
            if (a > best_area) best = &o, hole = h, best_area = a;
        }
        PixelRect pieces[4];
        const int n = best ? subtract(rect, hole, pieces) : 0;
        if (!best || left - owed < n + 1) {
            parts->push_back({rect, begin, end});
            --left;
            return;
        }
        for (int i = 0; i < n; ++i) plan(pieces[i], begin, best->command, owed + (n - i));
        plan(rect, best->command, end, owed);
    }
};

}  // namespace

void plan_parts(const PixelRect& rect, uint32_t command_count, const std::vector<Occluder>& occluders,
                int64_t min_pixels, std::vector<DrawPart>* parts) {
    if (rect.empty()) return;
    Planner planner{occluders, min_pixels, parts, max_parts};
    planner.plan(rect, 0, command_count, 0);
}

}  // namespace shell
