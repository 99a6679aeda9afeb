// Composes the loupe bitmap from a capture around the cursor.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "desktop/loupe.h"

namespace desktop {

namespace {

struct Rgb {
    uint8_t r, g, b;
};

constexpr float panel_radius = 12.0f;
constexpr Rgb panel_fill{28, 23, 20};
constexpr uint8_t panel_fill_alpha = 247;
constexpr Rgb panel_border{220, 210, 205};
constexpr uint8_t panel_border_alpha = 230;

constexpr int32_t magnifier_origin = 8;
constexpr int32_t magnifier_size = 248;
constexpr Rgb centre_frame{255, 255, 255};
constexpr Rgb centre_marker{226, 74, 62};
// Grid lines: luminance weights (per mille) and the light/dark threshold.
constexpr int32_t grid_light_threshold = 111000;

constexpr int32_t swatch_x = 8;
constexpr int32_t swatch_y = 264;
constexpr int32_t swatch_width = 56;
constexpr int32_t swatch_height = 16;
constexpr Rgb swatch_border{60, 60, 60};

constexpr uint32_t readout_color = 0xE6DED9;
constexpr uint32_t hint_color = 0x98918C;
constexpr std::string_view hint_pick = "click: pick + copy hex";
constexpr std::string_view hint_pick_only = "click: pick";
constexpr const char* hint_keys = "arrows: nudge | esc: cancel";

void put(LoupeBitmap& bitmap, int32_t x, int32_t y, Rgb c) {
    loupe_put_pixel(bitmap, x, y, c.b, c.g, c.r);
}

// Replaces color and alpha together without a bounds test, so x and y must lie inside the bitmap.
// The alpha is straight here; premultiply_loupe applies it to the colors later.
void set_pixel(LoupeBitmap& bitmap, int32_t x, int32_t y, Rgb c, uint8_t alpha) {
    uint8_t* p = bitmap.bgra.data() + static_cast<size_t>(y) * loupe_row_bytes + x * 4;
    p[0] = c.b;
    p[1] = c.g;
    p[2] = c.r;
    p[3] = alpha;
}

void draw_panel(LoupeBitmap& bitmap) {
    const float right = static_cast<float>(loupe_width) - panel_radius;
    const float bottom = static_cast<float>(loupe_height) - panel_radius;
    for (int32_t y = 0; y < loupe_height; ++y)
        for (int32_t x = 0; x < loupe_width; ++x) {
            const float px = static_cast<float>(x) + 0.5f;
            const float py = static_cast<float>(y) + 0.5f;
            // Clamping to the rectangle inset by the radius leaves an offset only in the outer 12
            // pixels; its length less the radius is the signed distance to the rounded edge,
            // negative inside. Halfway down the panel, x = 0 has dx = -11.5, so d = -0.5 and it
            // takes the border; x = 1 gives d = -1.5 and takes the fill.
            const float dx = px - std::clamp(px, panel_radius, right);
            const float dy = py - std::clamp(py, panel_radius, bottom);
            const float d = std::hypot(dx, dy) - panel_radius;
            if (d > 0.5f)
                set_pixel(bitmap, x, y, {0, 0, 0}, 0);
            else if (d < -0.5f)
                set_pixel(bitmap, x, y, panel_fill, panel_fill_alpha);
            else
                set_pixel(bitmap, x, y, panel_border, panel_border_alpha);
        }
}

// Column and row must not be negative. Past the capture's width or height the result is black, so
// a smaller capture still fills the magnifier.
Rgb captured(const ScreenCapture& capture, int32_t column, int32_t row) {
    if (column >= capture.width || row >= capture.height) return {0, 0, 0};
    const uint8_t* p = capture.rgba.data() + (static_cast<size_t>(row) * capture.width + column) * 4;
    return {p[0], p[1], p[2]};
}

// A darker line over light pixels, a lighter one over dark pixels.
Rgb grid_line(Rgb c) {
    // The weights add up to 1000, so grey 111 is the first grey that counts as light. Light
    // channels drop to 55 percent (255 becomes 140); dark ones are mixed with 45 percent white,
    // 11475 being 45 * 255 (0 becomes 114).
    const int32_t luminance = 299 * c.r + 587 * c.g + 114 * c.b;
    auto line = [luminance](uint8_t v) {
        return static_cast<uint8_t>(luminance >= grid_light_threshold ? v * 55 / 100
                                                                       : (v * 55 + 11475) / 100);
    };
    return {line(c.r), line(c.g), line(c.b)};
}

// The magnified block of one zoom: where it starts inside the magnifier,
// the centre block's first and last magnifier pixel, and the offsets in
// that block that keep the captured color inside the red marker.
struct MagnifierLayout {
    LoupeScale scale;
    int32_t inset;
    int32_t centre_first, centre_last;
    // Indexed by the offset along one axis; a pixel is kept when both its column and row offsets
    // are. A magnification above 16 needs a longer array.
    bool kept[16];
};

MagnifierLayout magnifier_layout(LoupeZoom zoom) {
    MagnifierLayout m{loupe_scale(zoom), 0, 0, 0, {}};
    const int32_t mag = m.scale.magnification;
    // Splits the unused pixels between both sides: 4x fills 61 * 4 = 244 of 248, so the inset is
    // 2; 16x fills 240, so it is 4.
    m.inset = (magnifier_size - m.scale.capture_size * mag) / 2;
    m.centre_first = m.scale.capture_centre * mag;
    m.centre_last = m.centre_first + mag - 1;
    // 8x: a two-pixel ring and cross, four single pixels kept; 16x the same
    // doubled; 4x a one-pixel ring around a kept 2 x 2 square.
    switch (zoom) {
    case LoupeZoom::x4: m.kept[1] = m.kept[2] = true; break;
    case LoupeZoom::x8: m.kept[2] = m.kept[5] = true; break;
    case LoupeZoom::x16: m.kept[4] = m.kept[5] = m.kept[10] = m.kept[11] = true; break;
    }
    return m;
}

void draw_magnifier(LoupeBitmap& bitmap, const ScreenCapture& capture, LoupeZoom zoom) {
    const MagnifierLayout m = magnifier_layout(zoom);
    const int32_t mag = m.scale.magnification;
    const int32_t size = m.scale.capture_size * mag;
    const auto in_centre = [&m](int32_t v) { return v >= m.centre_first && v <= m.centre_last; };
    for (int32_t my = 0; my < size; ++my)
        for (int32_t mx = 0; mx < size; ++mx) {
            Rgb c = captured(capture, mx / mag, my / mag);
            // The first row and column of each block become grid lines. No kept offset is 0, so
            // kept pixels show the captured color unchanged.
            if (mx % mag == 0 || my % mag == 0) c = grid_line(c);
            // The frame lies in the neighbouring blocks, over their grid lines; requiring the
            // other axis to be in the centre leaves out its four corners.
            const bool frame_row =
                (my == m.centre_first - 1 || my == m.centre_last + 1) && in_centre(mx);
            const bool frame_column =
                (mx == m.centre_first - 1 || mx == m.centre_last + 1) && in_centre(my);
            if (frame_row || frame_column) c = centre_frame;
            if (in_centre(mx) && in_centre(my)) {
                const bool kept = m.kept[mx - m.centre_first] && m.kept[my - m.centre_first];
                if (!kept) c = centre_marker;
            }
            put(bitmap, mx + magnifier_origin + m.inset, my + magnifier_origin + m.inset, c);
        }
}

void draw_swatch(LoupeBitmap& bitmap, Rgb centre) {
    for (int32_t sy = 0; sy < swatch_height; ++sy)
        for (int32_t sx = 0; sx < swatch_width; ++sx) {
            const bool border =
                sx == 0 || sx == swatch_width - 1 || sy == 0 || sy == swatch_height - 1;
            put(bitmap, sx + swatch_x, sy + swatch_y, border ? swatch_border : centre);
        }
}

}  // namespace

// The centre index has as many pixels before it as after: 30 + 1 + 30 = 61 and 7 + 1 + 7 = 15. It
// has to equal capture_screen's w / 2 offset, or the picked pixel is not the cursor's.
LoupeScale loupe_scale(LoupeZoom zoom) {
    switch (zoom) {
    case LoupeZoom::x4: return {4, 61, 30};
    case LoupeZoom::x8: return {8, loupe_capture_size, loupe_capture_centre};
    case LoupeZoom::x16: return {16, 15, 7};
    }
    return {8, loupe_capture_size, loupe_capture_centre};
}

LoupeZoom zoom_in(LoupeZoom zoom) { return zoom == LoupeZoom::x4 ? LoupeZoom::x8 : LoupeZoom::x16; }

LoupeZoom zoom_out(LoupeZoom zoom) { return zoom == LoupeZoom::x16 ? LoupeZoom::x8 : LoupeZoom::x4; }

// The panel goes first because it overwrites every pixel; the rest draws over it. The capture must
// be taken at the same zoom, as the centre index depends on it.
LoupeBitmap compose_loupe(const ScreenCapture& capture, LoupeZoom zoom, bool copies) {
    LoupeBitmap bitmap;
    draw_panel(bitmap);
    draw_magnifier(bitmap, capture, zoom);
    const LoupeScale scale = loupe_scale(zoom);
    // Read from the capture, since the marker hides most of the centre block in the bitmap.
    const Rgb centre = captured(capture, scale.capture_centre, scale.capture_centre);
    draw_swatch(bitmap, centre);
    // Exactly '#', six digits and the terminating NUL: 226, 74, 62 gives "#E24A3E".
    char hex[8];
    std::snprintf(hex, sizeof hex, "#%02X%02X%02X", centre.r, centre.g, centre.b);
    loupe_draw_text(bitmap, hex, 72, 266, 2, readout_color);
    // Each hint centred: 6 dots a character.
    const std::string_view hint = copies ? hint_pick : hint_pick_only;
    loupe_draw_text(bitmap, hint, (loupe_width - 6 * static_cast<int32_t>(hint.size())) / 2, 286, 1,
                    hint_color);
    // This x is fixed, so a text of another length needs a new one.
    loupe_draw_text(bitmap, hint_keys, 51, 300, 1, hint_color);
    return bitmap;
}

// Rounds down: 28 at alpha 247 becomes 27, and alpha 0 clears the color. Run it once per bitmap,
// as a second run darkens translucent pixels again.
void premultiply_loupe(LoupeBitmap& bitmap) {
    for (size_t i = 0; i < bitmap.bgra.size(); i += 4) {
        const uint32_t a = bitmap.bgra[i + 3];
        for (size_t c = 0; c < 3; ++c)
            bitmap.bgra[i + c] = static_cast<uint8_t>(bitmap.bgra[i + c] * a / 255);
    }
}

}  // namespace desktop
