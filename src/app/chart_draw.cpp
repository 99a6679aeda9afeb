// The chromaticity chart of LAB, XYZ and XYY: axes and grid, the colors of
// the chromaticities inside the spectral locus, the locus outline with some
// wavelengths, the sRGB gamut triangle and the D65 white point.
#include <cmath>
#include <string>

#include "app/app_state.h"
#include "app/area_caches.h"
#include "app/area_draw.h"
#include "app/theme.h"
#include "color/number_text.h"
#include "color/spectral_locus.h"
#include "draw/text.h"

namespace {

// The grid reaches a little beyond the plot on both axes.
constexpr double grid_x_min = -0.07, grid_x_max = 0.78, grid_y_max = 0.88;
constexpr Rgba grid_color = {1, 1, 1, 0.055f};
constexpr Rgba axis_color = {1, 1, 1, 0.22f};
constexpr Rgba locus_color = {1, 1, 1, 0.9f};
constexpr Rgba wavelength_color = theme::rgb(196, 196, 201);
constexpr Rgba triangle_color = {0, 0, 0, 0.5f};
constexpr Rgba dark_mark = {0, 0, 0, 0.6f};
constexpr float grid_label_size = 8.5f;
constexpr float locus_width = 1.1f;
// Each value must be a multiple of 5 from 380 upwards, because it is turned into a table index
// below.
constexpr int marked_wavelengths[] = {470, 480, 490, 500, 510, 520, 540, 560, 580, 600, 620};
// In the order red, green, blue; the gamut label relies on green being at index 1.
constexpr Chromaticity srgb_primaries[] = {{0.64, 0.33}, {0.3, 0.6}, {0.15, 0.06}};

// Needs the unclamped chart_point, since the grid's limits lie outside the plot: x = -0.07 is left
// of chart_x_min, 0.0039.
void draw_grid(const AppState& app, AreaPoint corner) {
    const auto at = [&](double x, double y) { return chart_point(corner, x, y); };
    const AreaPoint top_left = at(grid_x_min, grid_y_max);
    const AreaPoint bottom_left = at(grid_x_min, 0);
    const AreaPoint bottom_right = at(grid_x_max, 0);
    // An integer counter avoids the drift of adding 0.1 repeatedly, so the last line at 0.7 is not
    // lost to rounding.
    for (int i = 0; i <= 7; ++i) {
        const double x = 0.1 * i;
        const float px = at(x, 0).x;
        vertical_hairline(app, px, top_left.y, bottom_left.y - top_left.y, grid_color);
        draw_text(app, format_fixed(x, 1), px, bottom_left.y + 8, grid_label_size, false,
                  theme::text_dim, 0.5f);
    }
    for (int i = 0; i <= 8; ++i) {
        const double y = 0.1 * i;
        const float py = at(0, y).y;
        horizontal_hairline(app, bottom_left.x, py, bottom_right.x - bottom_left.x, grid_color);
        draw_text(app, format_fixed(y, 1), bottom_left.x - 5, py, grid_label_size, false,
                  theme::text_dim, 1);
    }
    // The stronger lines frame the grid at its left end, x = -0.07, and along y = 0. The vertical
    // one is therefore not the line for x = 0, which the loop draws further right.
    vertical_hairline(app, bottom_left.x, top_left.y, bottom_left.y - top_left.y, axis_color);
    horizontal_hairline(app, bottom_left.x, bottom_left.y, bottom_right.x - bottom_left.x, axis_color);
    draw_text(app, "y", top_left.x + 6, top_left.y + 6, 9.5f, true, theme::text_dim, 0);
    draw_text(app, "x", bottom_right.x - 5, bottom_right.y - 8, 9.5f, true, theme::text_dim, 1);
}

void draw_locus(const AppState& app, AreaPoint corner) {
    for (int i = 0; i < spectral_locus_size; ++i) {
        const LocusPoint& p = spectral_locus[i];
        // The modulo joins the last point back to the first, which closes the outline with the
        // straight line between the two ends of the spectrum.
        const LocusPoint& q = spectral_locus[(i + 1) % spectral_locus_size];
        const AreaPoint a = chart_point(corner, p.x, p.y);
        const AreaPoint b = chart_point(corner, q.x, q.y);
        draw_segment(app, a.x, a.y, b.x, b.y, locus_width, locus_color);
    }
}

// Each mark points away from the white point, so ticks and numbers fall outside the outline.
void draw_wavelength_marks(const AppState& app, AreaPoint corner) {
    const AreaPoint white = chart_point(corner, chart_white.x, chart_white.y);
    for (const int nm : marked_wavelengths) {
        // The table is indexed in steps of 5 nm from 380: 470 gives 18 and 620 gives 48. A change
        // to the table's start or step must be repeated here.
        const LocusPoint& locus = spectral_locus[(nm - 380) / 5];
        const AreaPoint p = chart_point(corner, locus.x, locus.y);
        float ux = p.x - white.x, uy = p.y - white.y;
        const float length = std::hypot(ux, uy);
        // A locus point on the white point would have no direction; the zero vector avoids a
        // division by zero and leaves tick and label at the point.
        if (length > 0) {
            ux /= length;
            uy /= length;
        } else {
            ux = uy = 0;
        }
        draw_segment(app, p.x, p.y, p.x + 3.5f * ux, p.y + 3.5f * uy, 1, locus_color);
        // The number is pushed further sideways than up or down because the text is wider than it
        // is high.
        draw_text(app, std::to_string(nm), p.x + 12 * ux, p.y + 9.5f * uy, 8, false,
                  wavelength_color, 0.5f);
    }
}

void draw_srgb_gamut(const AppState& app, AreaPoint corner) {
    AreaPoint points[3];
    for (int i = 0; i < 3; ++i) points[i] = chart_point(corner, srgb_primaries[i].x, srgb_primaries[i].y);
    for (int i = 0; i < 3; ++i) {
        const AreaPoint& a = points[i];
        const AreaPoint& b = points[(i + 1) % 3];
        draw_segment(app, a.x, a.y, b.x, b.y, 1, triangle_color);
    }
    // Anchored to the green corner, the triangle's top, and moved down by 15 units.
    draw_text(app, "sRGB", points[1].x + 7, points[1].y + 15, 8, true, dark_mark, 0.5f);
    const AreaPoint white = chart_point(corner, chart_white.x, chart_white.y);
    draw_ring(app, white.x, white.y, 2.5f, 1, dark_mark);
}

}  // namespace

void draw_chart(AppState& app, AreaPoint corner) {
    // Has to come before the texture is dereferenced below.
    ensure_chart_texture(app);
    draw_grid(app, corner);
    // Drawn after the grid, so the colors cover the grid lines where the texture is opaque; the
    // outline, marks and triangle then go on top.
    image_round_rect(app, chart_plot(corner), 0, *app.textures.chart);
    draw_locus(app, corner);
    draw_wavelength_marks(app, corner);
    draw_srgb_gamut(app, corner);
}
