// The overlays of the plane formats: quarter grid with contrasting labels
// (CMYK, HWB), chroma and hue lines (OKLCH), signed axes (YUV, YPBPR).
#include <string_view>

#include "app/app_state.h"
#include "app/area_draw.h"
#include "app/area_labels.h"
#include "app/theme.h"
#include "color/color_state.h"
#include "draw/text.h"

namespace {

constexpr float label_size = 8;
constexpr float letter_size = 10;
constexpr float number_strength = 0.8f;
constexpr float letter_strength = 1.0f;
// 232 / 4 = 58 units between grid lines.
constexpr float quarter = area_size / 4;
constexpr Rgba grid_line = {0.5f, 0.5f, 0.5f, 0.3f};
constexpr Rgba faint_line = {1, 1, 1, 0.08f};
constexpr Rgba label_white = {1, 1, 1, 0.82f};
constexpr Rgba axis_grid_line = {1, 1, 1, 0.07f};
constexpr Rgba axis_line = {1, 1, 1, 0.6f};
// Where the axis letters sit: one at the bottom right, one at the top left.
constexpr float letter_right_x = 225, letter_bottom_y = 223;
constexpr float letter_left_x = 7, letter_top_y = 10;

// Shared by CMYK and HWB because both planes run from 0 to 100 percent on each axis; only the
// letters and the direction of the vertical numbers differ. The lines go first so that the labels
// lie over them.
void draw_quarter_grid(const AppState& app, AreaPoint corner) {
    const bool cmyk = app.current.format == ColorFormat::CMYK;
    const bool dimming = app.settings.dim_outside_range;
    for (int n = 1; n <= 3; ++n) {
        const float d = quarter * static_cast<float>(n);
        vertical_hairline(app, corner.x + d, corner.y, area_size, grid_line);
        horizontal_hairline(app, corner.x, corner.y + d, area_size, grid_line);
    }
    // Takes a point as fractions of the area and finds the label color for the plane beneath it,
    // so each label gets its own contrast instead of one color for all.
    const auto label_color = [&](float fx, float fy, float strength) {
        return grid_label_color(app.current.format, app.current.color, fx, fy, strength, dimming);
    };
    // The labels of the quarters 1 to 3, as written, not formatted each frame.
    constexpr std::string_view percent[] = {"25", "50", "75"};
    for (int n = 1; n <= 3; ++n) {
        const float fn = static_cast<float>(n) / 4;
        // The color is sampled at the label's own place, 224 of 232 units down, not where the grid
        // line starts.
        draw_text(app, percent[n - 1], corner.x + quarter * static_cast<float>(n), corner.y + 224,
                  label_size, false, label_color(fn, 224 / area_size, number_strength), 0.5f);
        // M falls downwards, blackness grows downwards.
        const std::string_view left = percent[cmyk ? 3 - n : n - 1];
        // The label sits 7 units above its line, and its color is sampled 8 above. For n = 1 the
        // line is a quarter of the way down: CMYK picks percent[2], \"75\", and HWB picks
        // percent[0], \"25\".
        draw_text(app, left, corner.x + 6, corner.y + quarter * static_cast<float>(n) - 7, label_size,
                  false, label_color(6 / area_size, fn - 8 / area_size, number_strength), 0);
    }
    draw_text(app, cmyk ? "C" : "W", corner.x + letter_right_x, corner.y + letter_bottom_y,
              letter_size, true, label_color(226 / area_size, 224 / area_size, letter_strength), 1);
    draw_text(app, cmyk ? "M" : "B", corner.x + letter_left_x, corner.y + letter_top_y,
              letter_size, true, label_color(6 / area_size, 8 / area_size, letter_strength), 0);
}

// Chroma runs left to right from 0 to oklch_chroma_span and hue bottom to top over 360 degrees.
// The labels have one fixed color here, so nothing is sampled from the plane.
void draw_oklch_grid(const AppState& app, AreaPoint corner) {
    // The lines' labels, as written, not formatted each frame; the degree
    // sign only where the font has it.
    constexpr std::string_view chroma_labels[] = {"0.1", "0.2", "0.3"};
    constexpr std::string_view hue_labels[] = {"60\xC2\xB0", "120\xC2\xB0", "180\xC2\xB0",
                                               "240\xC2\xB0", "300\xC2\xB0"};
    constexpr std::string_view hue_numbers[] = {"60", "120", "180", "240", "300"};
    for (int i = 1; i <= 3; ++i) {
        const float chroma = 0.1f * static_cast<float>(i);
        // Dividing by the plane's own span keeps the lines on the right chroma if that span
        // changes; the label array only covers 0.1 to 0.3.
        const float x = corner.x + area_size * chroma / oklch_chroma_span;
        vertical_hairline(app, x, corner.y, area_size, faint_line);
        draw_text(app, chroma_labels[i - 1], x, corner.y + 224, label_size, false, label_white, 0.5f);
    }
    for (int j = 1; j <= 5; ++j) {
        // Each sixth of the height is 60 degrees. For j = 1 the line is at 5/6 of the height,
        // about 193.3 units down, and is labelled 60.
        const float y = corner.y + area_size * (1 - static_cast<float>(j) / 6);
        horizontal_hairline(app, corner.x, y, area_size, faint_line);
        // Without a regular font the plain numbers are used. Both arrays must keep the same order
        // and length, since one index serves both.
        draw_text(app, app.regular_font ? hue_labels[j - 1] : hue_numbers[j - 1], corner.x + 6, y - 7,
                  label_size, false, label_white, 0);
    }
    draw_text(app, "C", corner.x + letter_right_x, corner.y + letter_bottom_y, letter_size, true,
              theme::white, 1);
    draw_text(app, "H", corner.x + letter_left_x, corner.y + letter_top_y, letter_size, true,
              theme::white, 0);
}

// The ranges are the values at the right and top edges; the left and top opposites are their
// negatives, with zero at the centre. The names are plain pointers, so their text must outlive the
// drawing call; the callers pass literals.
struct SignedAxes {
    float range_x, range_y;
    const char* name_x;
    const char* name_y;
};

// Works outwards from the centre, drawing each step on both sides, then puts the two main axes
// over the grid.
void draw_signed_axes(const AppState& app, AreaPoint corner, const SignedAxes& axes) {
    const float cx = corner.x + area_half;
    const float cy = corner.y + area_half;
    // A line every 0.05, a label every 0.2.
    const int nx = static_cast<int>(axes.range_x / 0.1f);
    // The cast drops a partial step, so no line falls outside the area: a range of 0.45 gives 4
    // lines per side.
    const int ny = static_cast<int>(axes.range_y / 0.1f);
    for (int i = 1; i <= nx; ++i) {
        for (const float s : {-1.0f, 1.0f}) {
            // Half the area covers range_x, so a value v lies v * 116 / range_x from the centre.
            // Step i stands for i * 0.1, which makes the factor 0.05 * area_size. With a range of
            // 0.5, step 2 is 46.4 units out and is labelled 0.2.
            const float x = cx + s * static_cast<float>(i) * 0.05f * area_size / axes.range_x;
            vertical_hairline(app, x, corner.y, area_size, axis_grid_line);
            vertical_hairline(app, x, cy - 2.5f, 5, axis_line);
            // Only even steps are labelled, so the numbers are 0.2 apart and do not crowd.
            if (i % 2 == 0)
                draw_text(app, signed_axis_label(s * static_cast<float>(i) * 0.1f), x, cy + 9,
                          label_size, false, label_white, 0.5f);
        }
    }
    for (int i = 1; i <= ny; ++i) {
        for (const float s : {-1.0f, 1.0f}) {
            // Subtracted because positive values go up while screen y grows downwards.
            const float y = cy - s * static_cast<float>(i) * 0.05f * area_size / axes.range_y;
            horizontal_hairline(app, corner.x, y, area_size, axis_grid_line);
            horizontal_hairline(app, cx - 2.5f, y, 5, axis_line);
            if (i % 2 == 0)
                draw_text(app, signed_axis_label(s * static_cast<float>(i) * 0.1f), cx + 6, y,
                          label_size, false, label_white, 0);
        }
    }
    vertical_hairline(app, cx, corner.y, area_size, axis_line);
    horizontal_hairline(app, corner.x, cy, area_size, axis_line);
    draw_text(app, axes.name_x, corner.x + letter_right_x, cy - 9, letter_size, true, theme::white, 1);
    draw_text(app, axes.name_y, cx - 7, corner.y + letter_top_y, letter_size, true, theme::white, 1);
}

}  // namespace

// Formats without a plane grid draw nothing here; the Munsell ring has its own overlay.
void draw_plane_overlay(const AppState& app, AreaPoint corner) {
    switch (app.current.format) {
        case ColorFormat::CMYK:
        case ColorFormat::HWB:
            draw_quarter_grid(app, corner);
            break;
        case ColorFormat::OKLCH:
            draw_oklch_grid(app, corner);
            break;
        case ColorFormat::YUV:
            draw_signed_axes(app, corner, {yuv_u_max, yuv_v_max, "U", "V"});
            break;
        case ColorFormat::YPBPR:
            draw_signed_axes(app, corner, {0.5f, 0.5f, "Pb", "Pr"});
            break;
        default:
            break;
    }
}
