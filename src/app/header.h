// The window header: icon, title, version and the five window buttons.
#pragma once

struct AppState;

// The header buttons, left to right.
enum class HeaderButton { dim, on_top, minimize, maximize, close };
inline constexpr int header_button_count = 5;

void draw_header(AppState& app);
