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
constexpr int32_t magnification = 8;
constexpr int32_t magnifier_size = loupe_capture_size * magnification;  // 248
// The centre block spans magnifier pixels centre_first .. centre_last.
constexpr int32_t centre_first = loupe_capture_centre * magnification;
constexpr int32_t centre_last = centre_first + magnification - 1;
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
constexpr const char* hint_pick = "click: pick + copy hex";
constexpr const char* hint_keys = "arrows: nudge | esc: cancel";

void put(LoupeBitmap& bitmap, int32_t x, int32_t y, Rgb c) {
    loupe_put_pixel(bitmap, x, y, c.b, c.g, c.r);
}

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

Rgb captured(const ScreenCapture& capture, int32_t column, int32_t row) {
    if (column >= capture.width || row >= capture.height) return {0, 0, 0};
    const uint8_t* p = capture.rgba.data() + (static_cast<size_t>(row) * capture.width + column) * 4;
    return {p[0], p[1], p[2]};
}

// A darker line over light pixels, a lighter one over dark pixels.
Rgb grid_line(Rgb c) {
    const int32_t luminance = 299 * c.r + 587 * c.g + 114 * c.b;
    auto line = [luminance](uint8_t v) {
        return static_cast<uint8_t>(luminance >= grid_light_threshold ? v * 55 / 100
                                                                       : (v * 55 + 11475) / 100);
    };
    return {line(c.r), line(c.g), line(c.b)};
}

bool in_centre(int32_t v) { return v >= centre_first && v <= centre_last; }

void draw_magnifier(LoupeBitmap& bitmap, const ScreenCapture& capture) {
    for (int32_t my = 0; my < magnifier_size; ++my)
        for (int32_t mx = 0; mx < magnifier_size; ++mx) {
            Rgb c = captured(capture, mx / magnification, my / magnification);
            if (mx % magnification == 0 || my % magnification == 0) c = grid_line(c);
            const bool frame_row = (my == centre_first - 1 || my == centre_last + 1) && in_centre(mx);
            const bool frame_column = (mx == centre_first - 1 || mx == centre_last + 1) && in_centre(my);
            if (frame_row || frame_column) c = centre_frame;
            if (in_centre(mx) && in_centre(my)) {
                // Four points inside the ring and cross keep the captured color.
                const bool kept = (mx - centre_first == 2 || mx - centre_first == 5) &&
                                  (my - centre_first == 2 || my - centre_first == 5);
                if (!kept) c = centre_marker;
            }
            put(bitmap, mx + magnifier_origin, my + magnifier_origin, c);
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

LoupeBitmap compose_loupe(const ScreenCapture& capture) {
    LoupeBitmap bitmap;
    draw_panel(bitmap);
    draw_magnifier(bitmap, capture);
    const Rgb centre = captured(capture, loupe_capture_centre, loupe_capture_centre);
    draw_swatch(bitmap, centre);
    char hex[8];
    std::snprintf(hex, sizeof hex, "#%02X%02X%02X", centre.r, centre.g, centre.b);
    loupe_draw_text(bitmap, hex, 72, 266, 2, readout_color);
    loupe_draw_text(bitmap, hint_pick, 66, 286, 1, hint_color);
    loupe_draw_text(bitmap, hint_keys, 51, 300, 1, hint_color);
    return bitmap;
}

void premultiply_loupe(LoupeBitmap& bitmap) {
    for (size_t i = 0; i < bitmap.bgra.size(); i += 4) {
        const uint32_t a = bitmap.bgra[i + 3];
        for (size_t c = 0; c < 3; ++c)
            bitmap.bgra[i + c] = static_cast<uint8_t>(bitmap.bgra[i + c] * a / 255);
    }
}

}  // namespace desktop
