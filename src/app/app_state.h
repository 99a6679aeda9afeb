// Everything the program keeps from one frame to the next: one instance,
// built by startup and owned by the main routine.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "app/chart_fill.h"
#include "app/frame_geometry.h"
#include "color/color_format.h"
#include "color/color_state.h"
#include "color/convert.h"
#include "color/sliders.h"
#include "desktop/loupe.h"
#include "draw/draw_state.h"
#include "draw/shapes.h"
#include "shell/gfx.h"
#include "shell/window.h"
#include "store/palette.h"
#include "store/palette_sync.h"
#include "store/program_paths.h"
#include "store/state_record.h"

enum class DragKind : uint8_t { none, area, first_strip, alpha_strip, channel, scrollbar };

// What a held left button drags; `channel` carries the row index 0..3.
struct DragTarget {
    DragKind kind = DragKind::none;
    int channel = 0;
    bool operator==(const DragTarget&) const = default;
};

using CursorShape = shell::CursorShape;

// The mouse position while the pointer is out of play: outside every control.
inline constexpr float mouse_out_of_play = -1000000.0f;

inline constexpr double never = -std::numeric_limits<double>::infinity();
inline constexpr int slider_snapshot_size = 39;

// The groups of AppState whose fields belong together, so that a step that
// touches only one group can say so.

// The color area's caches: the planes' keys and the marker's color.
struct AreaCaches {
    float hsl_plane_hue = 0;
    // The HSL plane's key moved while the plane was not on screen: it is
    // refilled when its square is next drawn.
    bool hsl_plane_stale = false;
    uint8_t plane_kind = 255;
    float plane_param1 = std::numeric_limits<float>::max();
    float plane_param2 = std::numeric_limits<float>::max();
    Rgba8 marker_rgba{255, 255, 255, 255};
    ColorFormat marker_format = ColorFormat::RGBA;
};

// The palette strip's view: where it is scrolled to, in slots.
struct PaletteView {
    float scroll_pos = 0;
    float scroll_target = 0;
};

// The screen picker's state besides `interaction.picking`.
struct PickerState {
    std::optional<ColorState> saved_color;
    double last_nudge_time = 0;
    // The loupe's zoom (+ and - while picking), kept for the session only.
    desktop::LoupeZoom loupe_zoom = desktop::default_loupe_zoom;
    bool picking_at_pick_step = false;  // `interaction.picking` as the picker's step began (per frame)
};

// The tooltip asked for this frame and the one shown.
struct Tooltip {
    std::optional<std::string> text;  // per frame
    Rect rect;                        // per frame
    std::string shown;
    double since = 0;
};

struct CursorRequest {
    CursorShape request = CursorShape::arrow;  // per frame
    CursorShape shape = CursorShape::arrow;
};

// The main window's upkeep on the desktop, retried until it works.
struct WindowUpkeep {
    bool title_bar_styled = false;
    bool icons_set = false;
    bool subclassed = false;
    bool topmost_applied = true;
    double refresh_rate = 60;
};

// The textures the panels draw from, and the buffers that refill them.
struct Textures {
    shell::Texture header_icon;
    shell::Texture hue_ramp;
    shell::Texture gray_ramp;
    shell::Texture alpha_ramp;
    shell::Texture white_ramp;
    shell::Texture black_ramp;
    shell::Texture hsl_plane;
    shell::Texture gray_plane;
    shell::Texture format_plane;
    std::optional<shell::Texture> chart;
    // The chart texture's pixels while a worker fills them.
    ChartFill chart_fill;
    // Pixels of a plane being refilled, kept between frames so that a drag
    // that refills every frame does not allocate.
    std::vector<uint8_t> plane_pixels;
    std::array<shell::Texture, 4> sliders{};
    uint16_t slider_width = 144;
};

// The current color, its format and the texts and sliders made from it.
struct CurrentColor {
    ColorState color;
    ColorFormat format = ColorFormat::RGBA;
    std::array<ChannelSlider, 4> sliders{};
    std::array<Rect, 4> slider_rects{};
    std::array<int64_t, slider_snapshot_size> slider_snapshot{};
    std::string value_text;
    std::string value_field_text;
    // What value_text and value_field_text were made from: the color's
    // bytes, the format and whether the field was being edited.
    std::array<unsigned char, sizeof(ColorState)> value_text_color{};
    std::optional<ColorFormat> value_text_format;
    bool value_field_text_editing = false;
    std::string hex_label;
    uint8_t copy_kind = 0;  // 0 none, 1 values, 2 hex
    double copy_time = never;
    Rgba8 last_copied{};
};

// The options and the settings as last saved.
struct Settings {
    bool always_on_top = false;
    // Dim the plane pixels outside the displayable range.
    bool dim_outside_range = false;
    StateRecord saved;
};

// Where the two files live and how saving them goes: the failed-save
// sign shows the first problem or notice there is.
struct StateFiles {
    StateFolder folder;
    bool may_write = true;  // off for a self-test that would write into the per-user folder
    std::string problem;
    bool retry = false;  // a save of the palette worked after this file's failed: try again
    std::string notice;
};

// What the pointer is doing with the controls beyond a single frame.
struct Interaction {
    DragTarget drag;
    bool picking = false;
    bool format_menu_open = false;
};

// Typing into the value field, and the field's red outline.
struct ValueEdit {
    bool active = false;
    bool select_all = false;
    std::string text;
    double backspace_repeat_at = 0;
    double error_time = never;  // a typed or pasted text or a pick failed then
};

// Values of the frame cycle worked out once per frame and shared by its steps.
struct FrameValues {
    double start = 0;
    float ui_scale = 1;
    float view_w = design_width, view_h = design_height;
    float origin_x = 0, origin_y = 0;  // design units
    float mouse_x = 0, mouse_y = 0;    // design units
    bool left_pressed = false;
    bool interactive = false;
};

// The self-test's screenshots folder and its next step.
struct SelfTest {
    std::optional<std::string> dir;
    uint64_t step = 0;
};

struct AppState : DrawState {
    // Drawing resources (shape_material, fonts and pixel_scale come from DrawState).
    Textures textures;

    CurrentColor current;
    Settings settings;
    StateFiles state_files;

    Palette palette;
    PaletteSync palette_sync;
    PaletteView palette_view;

    Interaction interaction;
    PickerState picker;
    ValueEdit edit;
    FrameValues frame;
    Tooltip tooltip;
    CursorRequest cursor;

    AreaCaches area;

    WindowUpkeep window;
    SelfTest self_test;
};
