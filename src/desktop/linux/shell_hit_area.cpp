/*
 * Translates each hit-test region into one shell hit area: the caption becomes draggable, the
 * client area normal, and edges and corners their resize counterparts.
 */
#include "desktop/linux/shell_hit_area.h"

namespace desktop {

shell::HitArea to_shell_hit_area(HitRegion region) {
    // Without a default label, compilers that check enum switches can report an unhandled region.
    switch (region) {
        case HitRegion::client: return shell::HitArea::normal;
        case HitRegion::caption: return shell::HitArea::draggable;
        case HitRegion::left: return shell::HitArea::resize_left;
        case HitRegion::right: return shell::HitArea::resize_right;
        case HitRegion::top: return shell::HitArea::resize_top;
        case HitRegion::top_left: return shell::HitArea::resize_top_left;
        case HitRegion::top_right: return shell::HitArea::resize_top_right;
        case HitRegion::bottom: return shell::HitArea::resize_bottom;
        case HitRegion::bottom_left: return shell::HitArea::resize_bottom_left;
        case HitRegion::bottom_right: return shell::HitArea::resize_bottom_right;
    }
    // Values outside the listed regions neither drag nor resize.
    return shell::HitArea::normal;
}

}  // namespace desktop
