// The first control drawn: the color area for the current format, its overlays, its
// outline and the marker of the current color.
#include "app/app_state.h"
#include "app/area_draw.h"
#include "app/area_layout.h"
#include "app/color_area.h"
#include "app/theme.h"
#include "draw/shapes.h"

namespace {

constexpr Rgba ring_backdrop = theme::rgb(21, 21, 20);
constexpr float marker_radius = 5;
constexpr float dragged_marker_radius = 6;

// The wider, translucent dark ring goes first and the white one over it, so the marker shows on
// light and dark colors alike. At rest the radii are 5.75 and 5.
void draw_marker(const AppState& app, AreaPoint at) {
    const float r = app.interaction.drag.kind == DragKind::area ? dragged_marker_radius : marker_radius;
    draw_ring(app, at.x, at.y, r + 0.75f, 2.75f, Rgba{0, 0, 0, 0.45f});
    draw_ring(app, at.x, at.y, r, 1.25f, theme::white);
}

}  // namespace

void vertical_hairline(const AppState& app, float x, float y, float h, const Rgba& color) {
    // The zero width leaves the thickness to snapped_rect, so the line does not grow with the
    // interface's scale.
    snapped_rect(app, x, y, 0, h, color);
}

void horizontal_hairline(const AppState& app, float x, float y, float w, const Rgba& color) {
    snapped_rect(app, x, y, w, 0, color);
}

// Paints from back to front: the picture for the format, its overlay, the outline, then the
// marker, which must come last to stay visible.
void draw_color_area(AppState& app) {
    const AreaPoint corner = area_corner(app.frame.origin_x, app.frame.origin_y);
    const Rect area{corner.x, corner.y, area_size, area_size};
    switch (area_kind(app.current.format)) {
        case AreaKind::hsv_square: {
            // The square is built from layers: the pure hue, then white for falling saturation,
            // then black for falling value. Black has to be last, or the white layer would lighten
            // the dark colors at the bottom.
            const Rgb8 pure = hue_color8(app.current.color.hsv_h, 1);
            fill_round_rect(app, area, area_radius, theme::rgb(pure.r, pure.g, pure.b));
            image_round_rect(app, area, area_radius, app.textures.white_ramp);
            image_round_rect(app, area, area_radius, app.textures.black_ramp);
            break;
        }
        case AreaKind::hsl_square:
            image_round_rect(app, area, area_radius, app.textures.hsl_plane);
            break;
        case AreaKind::gray_ramp:
            image_round_rect(app, area, area_radius, app.textures.gray_plane);
            break;
        case AreaKind::plane:
            // The plane formats and the Munsell ring share this texture, so it must already hold
            // the current format's picture.
            image_round_rect(app, area, area_radius, app.textures.format_plane);
            draw_plane_overlay(app, corner);
            break;
        case AreaKind::hue_ring:
            // The backdrop shows wherever the ring's texture is transparent.
            fill_round_rect(app, area, area_radius, ring_backdrop);
            image_round_rect(app, area, area_radius, app.textures.format_plane);
            draw_munsell_ring_overlay(app, corner);
            break;
        case AreaKind::chart:
            fill_round_rect(app, area, area_radius, ring_backdrop);
            draw_chart(app, corner);
            break;
    }
    hairline_round_rect(app, area, area_radius, theme::border_faint);
    draw_marker(app, area_marker(corner, app.current.format, app.current.color));
}
