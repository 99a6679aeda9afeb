// Over the Munsell hue ring: a tick at every family boundary, the family
// names between them, and the hue, value and chroma in the middle.
#include "app/app_state.h"
#include "app/area_draw.h"
#include "app/area_labels.h"
#include "app/theme.h"
#include "color/munsell.h"
#include "draw/text.h"

namespace {

// Both tick radii lie inside the name radius, so the ticks end before the ring of names begins.
constexpr float tick_inner = area_half * 0.85700005f;
constexpr float tick_outer = area_half * 0.89500004f;
constexpr float name_radius = area_half * 0.93f;
// Ten families of 36 degrees close the circle; a different number of names would leave a gap or an
// overlap.
constexpr float family_degrees = 36;
constexpr Rgba tick_color = {1, 1, 1, 0.35f};

}  // namespace

void draw_munsell_ring_overlay(const AppState& app, AreaPoint corner) {
    const AreaPoint centre{corner.x + area_half, corner.y + area_half};
    for (int i = 0; i < static_cast<int>(munsell_family_names.size()); ++i) {
        // Family i spans from this angle to the next boundary. For i = 2 the tick is at 72 degrees
        // and the name at 90, halfway to 108.
        const float boundary = family_degrees * static_cast<float>(i);
        const AreaPoint a = ring_point(centre, boundary, tick_inner);
        const AreaPoint b = ring_point(centre, boundary, tick_outer);
        draw_segment(app, a.x, a.y, b.x, b.y, 1, tick_color);
        const AreaPoint name = ring_point(centre, boundary + family_degrees / 2, name_radius);
        draw_text(app, munsell_family_names[i], name.x, name.y, 8.5f, true, theme::text_dim, 0.5f);
    }
    const MunsellCentreTexts texts = munsell_centre_texts(app.current.color);
    // The middle texts are centred across the ring, but their heights are measured from the area's
    // top corner, so they would not follow a change of area_half.
    draw_text(app, texts.hue, centre.x, corner.y + 109, 17, true, theme::text, 0.5f);
    draw_text(app, texts.value_chroma, centre.x, corner.y + 127, 11, false, theme::text_dim, 0.5f);
}
