// The window shell over SDL2: one window drawn with GL or with the drawing
// layer's software renderer, the clock, polled input, clipboard and cursors.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "shell/image.h"

namespace shell {

// How the drawing layer draws the window.
//  - gl: a GL context (ES 2.0 first, then desktop GL 2.1+); no fallback.
//  - software: the layer's own rasteriser into memory, shown through SDL's
//    window surface; no GL library is loaded.
//  - automatic: the environment variable ZED_RENDERER ("gl" or "software")
//    decides when set; otherwise software on an X server that offers no
//    direct hardware rendering (none of DRI3, DRI2, NV-GLX: Xvfb, VNC,
//    remote desktops), GL everywhere else, and software when no usable GL
//    context can be made (old or missing drivers, remote Windows sessions).
enum class Renderer : uint8_t { automatic, gl, software };

struct WindowConfig {
    std::string title;
    int width = 0;   // logical pixels
    int height = 0;  // logical pixels
    bool high_dpi = true;
    bool resizable = true;
    bool fullscreen = false;
    int sample_count = 1;  // GL only
    Renderer renderer = Renderer::automatic;
    std::vector<Image> icons;  // largest is used where only one is accepted
};

// Creates the window, with a GL context unless the renderer chosen (see
// Renderer) is software, and initialises the drawing layer. On failure
// returns false with a message.
bool open_window(const WindowConfig& config, std::string* error);
void close_window();

// Collects input since the previous call. Returns false once the window was
// asked to close (the program then ends). Without the main window it serves
// the overlay's windows (shell/overlay.h) and their keys, and returns false
// once the program was asked to end (SDL turns SIGINT and SIGTERM into that).
bool pump_events();

// Ends the drawing layer's frame and presents it, unless it draws exactly what
// the window already shows; starts the next frame's input collection.
void end_frame();

// Seconds since the window shell started; 64-bit, never decreasing.
double clock();
#if defined(__linux__)
// Sleeps until `ns` nanoseconds after the clock's last reading, in one
// absolute wait, so that the sleep needs no second reading.
void sleep_after_clock(int64_t ns);
#endif
// Duration of the previous frame in seconds (end_frame to end_frame).
double frame_time();

// Window size in logical pixels and physical pixels per logical pixel.
float window_width();
float window_height();
float display_scale();
bool window_maximized();
// Resizes the window to width x height logical pixels.
void set_window_size(int width, int height);

// The window system the window lives on.
enum class WindowSystem : uint8_t { none, x11, wayland, windows, other };
WindowSystem window_system();

// Window commands through SDL, for window systems where the desktop layer
// has no calls of its own (Wayland).
void minimize_window();
void toggle_maximized();
// Asks the program to end as if the window had been closed.
void request_close();

// The refresh rates (Hz, 0 where unknown) of the display modes of the
// display that shows the window, and of its current mode.
struct DisplayRates {
    std::vector<double> modes;
    std::optional<double> current;
};
DisplayRates display_rates();

// The window's icons: the configuration's list, or the list given later.
const std::vector<Image>& window_icons();
// Replaces the window's icons (largest is used where only one is accepted).
// Lets a program show its window before it has resampled its icons.
void set_window_icons(std::vector<Image> icons);
// Shows or removes the system's frame and title bar around the window.
void set_window_bordered(bool bordered);

// What a point of the window does when pressed: ordinary input, move the
// window, or resize it from an edge or a corner.
enum class HitArea : uint8_t {
    normal,
    draggable,
    resize_top_left,
    resize_top,
    resize_top_right,
    resize_right,
    resize_bottom_right,
    resize_bottom,
    resize_bottom_left,
    resize_left,
};
// Asked for every press (and by some systems on every move) with the point
// in window pixels from the top-left corner; nullptr removes it.
using HitTestCallback = HitArea (*)(int x, int y);
void set_window_hit_test(HitTestCallback callback);

enum class Key : uint8_t {
    enter,
    keypad_enter,
    escape,
    backspace,
    a,
    c,
    p,
    v,
    left,
    right,
    up,
    down,
    left_ctrl,
    right_ctrl,
    left_super,
    right_super,
    plus,  // also "=", which carries "+" on US layouts
    minus,
    keypad_plus,
    keypad_minus,
    count
};

enum class MouseButton : uint8_t { left, middle, right, count };

// Input of one frame covers everything since the last frame: a key or
// button pressed and released again in between is down and pressed in this
// frame (and up in the next); several presses count as one.
bool key_down(Key key);
// True once per physical press; key repeat is ignored.
bool key_pressed(Key key);
// The modifiers held when the key was pressed since the last frame (none
// when it was not), from the press itself: a chord counts however quickly
// its keys come and go.
struct KeyModifiers {
    bool ctrl = false;
    bool super = false;
};
KeyModifiers key_press_modifiers(Key key);
// Next typed Unicode code point of this frame, or 0 when the queue is empty.
uint32_t pop_char();

bool mouse_down(MouseButton button);
bool mouse_pressed(MouseButton button);
// Mouse position in logical pixels relative to the window's top-left corner;
// in a frame with a button press, where the first press happened.
float mouse_x();
float mouse_y();
// Vertical wheel movement of this frame, positive away from the user.
float mouse_wheel();
// Whether the mouse pointer is over the window (SDL's mouse focus).
bool mouse_in_window();
// Counts the mouse and window events pumped so far: a caller that asks the
// window system where the pointer is can skip asking again while it stays.
uint64_t pointer_event_count();

std::optional<std::string> get_clipboard_text();
void set_clipboard_text(const std::string& utf8);

// The resize shapes name the directions they point: west-east, north-south,
// northwest-southeast and northeast-southwest.
enum class CursorShape : uint8_t {
    arrow,
    pointing_hand,
    crosshair,
    text,
    resize_we,
    resize_ns,
    resize_nwse,
    resize_nesw,
};
void set_cursor(CursorShape shape);

// Native handles for the desktop layer.
struct NativeWindow {
    void* x11_display = nullptr;
    unsigned long x11_window = 0;
    void* win32_hwnd = nullptr;
};
NativeWindow native_window();
// A descriptor of the desktop layer's (its own connection to the window
// system) that the event pump polls together with the window's connection
// when it looks for events itself, so that a quiet frame needs one system
// call for both; -1 for none.
void set_input_watch(int descriptor);
// Whether the watched descriptor may have data: false only when this frame's
// pump polled it and found none.
bool input_watch_may_be_readable();

// Frames presented (swapped to the screen) and frames ended since start, for
// tests. With ZED_DEBUG_FRAME_STATS=1 in the environment close_window prints
// both to standard error.
uint64_t presented_frames();
uint64_t frames_run();

}  // namespace shell
