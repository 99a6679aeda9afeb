// The color area: placeholders until it lands.
#include "app/app_state.h"
#include "app/color_area.h"

void update_area_caches(AppState&) {}
void draw_color_area(AppState&) {}
void drag_color_area(AppState&) {}
