#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "shell/gfx.h"
#include "shell/gfx_gl.h"
#include "shell/gfx_soft.h"
#include "shell/gl_sub_present.h"
#include "shell/present_rows.h"
#include "shell/text.h"
#include "shell/window.h"
#include "shell/window_map_x11.h"
#include "shell/window_sdl_internal.h"
#include "text/utf8.h"

#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <SDL_syswm.h>
#if defined(__linux__)
#include <X11/Xlib.h>
#include <poll.h>
#include <cerrno>
#include <ctime>
#endif
#if defined(_WIN32)
#include <windows.h>
#endif
// X.h names a constant CursorShape; ours is the enum of window.h.
#undef CursorShape

namespace shell {
namespace {

constexpr size_t key_count = static_cast<size_t>(Key::count);
constexpr size_t button_count = static_cast<size_t>(MouseButton::count);
constexpr size_t cursor_count = 8;
// How long the window may take to show before the program gives up.
constexpr double show_timeout_seconds = 10;
// The longest SDL's event pump is left out on X11 while no event comes. Its
// own work that comes due with time tolerates a quarter second (the screen
// saver is kept off every 30 s, a signal becomes a quit); events from the
// X server are seen every frame without it.
constexpr double quiet_pump_seconds = 0.25;
// How long after an event the pump runs every frame: SDL follows some events
// with work of its own a little later (a focus change it defers by 0.2 s, an
// input method's answer to a key).
constexpr double busy_pump_seconds = 0.5;

struct ContextRequest {
    const char* name;
    int profile;
    int major;
    int minor;
};

// GLES 2.0 first; Wine and many Windows drivers offer no ES profile.
constexpr ContextRequest context_requests[] = {
    {"GLES 2.0", SDL_GL_CONTEXT_PROFILE_ES, 2, 0},
    {"GL 2.1", SDL_GL_CONTEXT_PROFILE_COMPATIBILITY, 2, 1},
};

struct WindowShell {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    // Drawn by the software renderer and shown through the window surface;
    // no SDL_GL_* call is made then.
    bool software = false;
    // The window surface the last software frame went to, and its size: a
    // new one holds none of the earlier frames.
    SDL_Surface* presented_surface = nullptr;
    int presented_w = 0, presented_h = 0;
    std::vector<SDL_Rect> present_rects;
    // The window surface whose pixels the software renderer draws into (null:
    // it draws into memory of its own), and whether SDL may have replaced it
    // since, at the same address or not (a size change does).
    SDL_Surface* lent_surface = nullptr;
    void* lent_pixels = nullptr;
    int lent_w = 0, lent_h = 0;
    bool surface_replaced = false;
    // GL on a software driver: frames are presented from a back buffer that
    // is never swapped, only where they changed; the size it was last
    // swapped at.
    SubBufferPresent sub_present;
    int kept_w = 0, kept_h = 0;
    bool quit_requested = false;

    // When SDL's event pump last ran, and when it last brought an event.
    double last_pump = 0;
    double last_pumped_event = 0;
    // Xlib's next request number and the last one it knows the server
    // processed, when it last found the connection empty (0: not since the
    // last pump).
    unsigned long quiet_request = 0;
    unsigned long quiet_read = 0;
    // set_input_watch's descriptor, and whether this frame's pump polled it
    // and found it empty.
    int input_watch = -1;
    bool input_watch_quiet = false;
    // The program asked SDL for a change of the window's size or state since
    // the framebuffer size was last taken.
    bool window_change_asked = true;
    // The window's sizes and maximized flag as SDL last told them, asked
    // once and again only after SDL may have changed them: it does so only
    // while handling events or a request of the program's.
    bool facts_known = false;
    SDL_Window* facts_of = nullptr;
    int logical_w = 0, logical_h = 0, pixel_w = 0, pixel_h = 0;
    bool maximized = false;

    uint64_t clock_start = 0;
    bool clock_started = false;
    double last_clock = 0;
#if defined(__linux__)
    // The reading behind last_clock, for a sleep measured from it.
    timespec last_clock_reading{};
#endif
    double last_frame_end = 0;
    double frame_time = 0;
    uint64_t presented_frames = 0;
    uint64_t pointer_events = 0;
    uint64_t frames_run = 0;

    // What happened since the last frame, not only the state at the frame:
    // a key or button pressed and released again in between still counts as
    // pressed and down for this frame.
    std::array<bool, key_count> key_down{};
    std::array<bool, key_count> key_pressed{};
    std::array<KeyModifiers, key_count> key_press_modifiers{};
    std::array<bool, button_count> button_down{};
    std::array<bool, button_count> button_pressed{};
    std::vector<uint32_t> chars;
    size_t next_char = 0;
    float mouse_x = 0;
    float mouse_y = 0;
    // Where the first button press since the last frame happened: the
    // frame sees the pointer there, so that a quick tap acts where it hit.
    bool press_seen = false;
    float press_x = 0;
    float press_y = 0;
    float wheel = 0;

    std::array<SDL_Cursor*, cursor_count> cursors{};
    int current_cursor = -1;

    std::vector<Image> icons;
    HitTestCallback hit_test = nullptr;

    // native_window's answer and the window it belongs to.
    NativeWindow native;
    SDL_Window* native_window = nullptr;
    // window_system's answer and the window it belongs to.
    WindowSystem window_system = WindowSystem::none;
    SDL_Window* window_system_of = nullptr;
};

WindowShell s;

std::string one_line(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    std::replace(text.begin(), text.end(), '\r', ' ');
    return text;
}

int key_index(SDL_Keycode code) {
    switch (code) {
        case SDLK_RETURN: return static_cast<int>(Key::enter);
        case SDLK_KP_ENTER: return static_cast<int>(Key::keypad_enter);
        case SDLK_ESCAPE: return static_cast<int>(Key::escape);
        case SDLK_BACKSPACE: return static_cast<int>(Key::backspace);
        case SDLK_a: return static_cast<int>(Key::a);
        case SDLK_c: return static_cast<int>(Key::c);
        case SDLK_p: return static_cast<int>(Key::p);
        case SDLK_v: return static_cast<int>(Key::v);
        case SDLK_LEFT: return static_cast<int>(Key::left);
        case SDLK_RIGHT: return static_cast<int>(Key::right);
        case SDLK_UP: return static_cast<int>(Key::up);
        case SDLK_DOWN: return static_cast<int>(Key::down);
        case SDLK_LCTRL: return static_cast<int>(Key::left_ctrl);
        case SDLK_RCTRL: return static_cast<int>(Key::right_ctrl);
        case SDLK_LGUI: return static_cast<int>(Key::left_super);
        case SDLK_RGUI: return static_cast<int>(Key::right_super);
        case SDLK_PLUS:
        case SDLK_EQUALS: return static_cast<int>(Key::plus);
        case SDLK_MINUS: return static_cast<int>(Key::minus);
        case SDLK_KP_PLUS: return static_cast<int>(Key::keypad_plus);
        case SDLK_KP_MINUS: return static_cast<int>(Key::keypad_minus);
        default: return -1;
    }
}

int button_index(uint8_t button) {
    switch (button) {
        case SDL_BUTTON_LEFT: return static_cast<int>(MouseButton::left);
        case SDL_BUTTON_MIDDLE: return static_cast<int>(MouseButton::middle);
        case SDL_BUTTON_RIGHT: return static_cast<int>(MouseButton::right);
        default: return -1;
    }
}

// Appends the code points of a UTF-8 string; malformed bytes become U+FFFD.
void append_utf8(const char* text, std::vector<uint32_t>* out) {
    const std::string_view utf8 = text;
    for (size_t pos = 0; pos < utf8.size();) out->push_back(next_code_point(utf8, &pos));
}

// Without a display SDL falls back to drivers that draw nowhere; those count
// as no display unless asked for by name through SDL_VIDEODRIVER.
bool headless_fallback() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver) return true;
    const std::string_view name = driver;
    if (name != "offscreen" && name != "dummy") return false;
    const char* requested = SDL_getenv("SDL_VIDEODRIVER");
    return !requested || std::string_view(requested).find(name) == std::string_view::npos;
}

void drawable_size(int* w, int* h) {
    if (s.software)
        SDL_GetWindowSizeInPixels(s.window, w, h);
    else
        SDL_GL_GetDrawableSize(s.window, w, h);
}

void forget_window_facts() { s.facts_known = false; }

// Asks SDL for the window's sizes and flags when they may have changed.
void know_window_facts() {
    if (s.facts_known && s.facts_of == s.window) return;
    s.facts_known = true;
    s.facts_of = s.window;
    s.logical_w = s.logical_h = s.pixel_w = s.pixel_h = 0;
    s.maximized = false;
    if (!s.window) return;
    SDL_GetWindowSize(s.window, &s.logical_w, &s.logical_h);
    drawable_size(&s.pixel_w, &s.pixel_h);
    s.maximized = (SDL_GetWindowFlags(s.window) & SDL_WINDOW_MAXIMIZED) != 0;
}

// A request that may change the window's size or state.
void ask_window_change() {
    s.window_change_asked = true;
    forget_window_facts();
}

// The software renderer draws straight into the window surface where its
// pixels are 32-bit words with blue in the low byte (RGB888, ARGB8888), rows
// packed and no lock needed: a frame is then shown without a copy. SDL's
// X11 (XShmPutImage, then XSync) and Windows (BitBlt, flushed) surfaces and
// its texture framebuffer have read the pixels when the update returns, so
// the next frame may draw into them. Asked for before anything of a frame is
// drawn, since the renderer draws when a frame is submitted; a new surface
// gets a whole frame.
void lend_window_surface(int w, int h) {
    SDL_Surface* surface = SDL_GetWindowSurface(s.window);
    const bool usable = surface && surface->pixels && surface->w == w && surface->h == h &&
                        surface->pitch == w * 4 && !SDL_MUSTLOCK(surface) &&
                        (surface->format->format == SDL_PIXELFORMAT_RGB888 ||
                         surface->format->format == SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* lent = usable ? surface : nullptr;
    const bool fresh = s.surface_replaced || lent != s.lent_surface ||
                       (lent && (lent->pixels != s.lent_pixels || w != s.lent_w || h != s.lent_h));
    s.surface_replaced = false;
    s.lent_surface = lent;
    s.lent_pixels = lent ? lent->pixels : nullptr;
    s.lent_w = w;
    s.lent_h = h;
    soft::lend_framebuffer(lent ? static_cast<uint8_t*>(lent->pixels) : nullptr, w, h,
                           soft::PixelOrder::bgra, fresh);
    if (fresh && lent) mark_screen_stale();
}

void update_framebuffer_size() {
    int w = 0, h = 0;
    drawable_size(&w, &h);
    // Mesa's software drivers learn a new window size at a swap only: the
    // last frame is swapped to the window once more, and the next frame is
    // drawn whole into the back buffer of the new size.
    if (s.sub_present.available() && (w != s.kept_w || h != s.kept_h)) {
        if (s.kept_w > 0) {
            SDL_GL_SwapWindow(s.window);
            gl_back_buffer_lost();
        }
        s.kept_w = w;
        s.kept_h = h;
    }
    set_framebuffer_size(w, h);
    if (s.software) lend_window_surface(w, h);
    set_text_display_scale(display_scale());
}

void set_icon(const std::vector<Image>& icons) {
    const Image* largest = nullptr;
    for (const Image& icon : icons)
        if (icon.width > 0 && icon.height > 0 &&
            icon.rgba.size() >= static_cast<size_t>(icon.width) * icon.height * 4 &&
            (!largest || icon.width * icon.height > largest->width * largest->height))
            largest = &icon;
    if (!largest) return;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint8_t*>(largest->rgba.data()), largest->width, largest->height, 32,
        largest->width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return;
    SDL_SetWindowIcon(s.window, surface);
    SDL_FreeSurface(surface);
}

SDL_HitTestResult answer_hit_test(SDL_Window*, const SDL_Point* point, void*) {
    if (!s.hit_test || !point) return SDL_HITTEST_NORMAL;
    switch (s.hit_test(point->x, point->y)) {
        case HitArea::normal: return SDL_HITTEST_NORMAL;
        case HitArea::draggable: return SDL_HITTEST_DRAGGABLE;
        case HitArea::resize_top_left: return SDL_HITTEST_RESIZE_TOPLEFT;
        case HitArea::resize_top: return SDL_HITTEST_RESIZE_TOP;
        case HitArea::resize_top_right: return SDL_HITTEST_RESIZE_TOPRIGHT;
        case HitArea::resize_right: return SDL_HITTEST_RESIZE_RIGHT;
        case HitArea::resize_bottom_right: return SDL_HITTEST_RESIZE_BOTTOMRIGHT;
        case HitArea::resize_bottom: return SDL_HITTEST_RESIZE_BOTTOM;
        case HitArea::resize_bottom_left: return SDL_HITTEST_RESIZE_BOTTOMLEFT;
        case HitArea::resize_left: return SDL_HITTEST_RESIZE_LEFT;
    }
    return SDL_HITTEST_NORMAL;
}

// Made hidden; show_window shows it once the renderer works.
SDL_Window* create_window(const WindowConfig& config, uint32_t flags) {
    flags |= SDL_WINDOW_HIDDEN;
    if (config.high_dpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
    if (config.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (config.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    return SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                            std::max(config.width, 1), std::max(config.height, 1), flags);
}

bool damage_check_asked() {
    const char* check = SDL_getenv("ZED_DEBUG_DAMAGE_CHECK");
    return check && std::string_view(check) == "1";
}

// Creates a window without GL, drawn by the software renderer and shown
// through SDL's window surface.
bool try_software(const WindowConfig& config, std::string* error) {
    // Without this SDL may put the surface on a GL or Direct3D texture. SDL's
    // Wayland video has no window surface of its own: there the surface can
    // only be such a texture, and with it turned off no window ever shows.
    // That texture has the window's size in points, so the window asks for
    // no high-DPI buffer there and the compositor scales it.
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool texture_only = driver && std::string_view(driver) == "wayland";
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, texture_only ? "1" : "0");
    WindowConfig window_config = config;
    if (texture_only) window_config.high_dpi = false;
    s.window = create_window(window_config, 0);
    if (!s.window) {
        *error = std::string("software: ") + SDL_GetError();
        return false;
    }
    // A window with no surface to show frames in would stay blank (on
    // Wayland, unmapped) for good: another renderer, or a clear failure.
    if (!SDL_GetWindowSurface(s.window)) {
        *error = std::string("software: no window surface: ") + SDL_GetError();
        SDL_DestroyWindow(s.window);
        s.native_window = nullptr;
        s.window_system_of = nullptr;
        s.window = nullptr;
        return false;
    }
    s.software = true;
    update_framebuffer_size();
    std::string gfx_error;
    if (gfx_init(GfxBackend::software, &gfx_error)) {
        soft::set_damage_check(damage_check_asked());
        return true;
    }
    *error = "software: " + gfx_error;
    SDL_DestroyWindow(s.window);
    s.native_window = nullptr;
    s.window_system_of = nullptr;
    s.window = nullptr;
    s.software = false;
    return false;
}

// SDL's event pump looks at the X server with four socket reads and much
// locking inside Xlib even when nothing came. Once no event has come for
// busy_pump_seconds it is left out while a cheaper look finds no event, but
// never for longer than quiet_pump_seconds: the pump also does work of its
// own that comes due with time (keeping the screen saver off, input method
// messages, turning a signal into a quit).
bool window_system_may_have_events(double now) {
#if defined(__linux__)
    Display* display = s.window ? static_cast<Display*>(native_window().x11_display) : nullptr;
    if (!display) return true;
    if (now - s.last_pumped_event >= busy_pump_seconds && now - s.last_pump < quiet_pump_seconds) {
        // With the software renderer only Xlib reads the connection. When it
        // has neither sent a request nor read a reply since it last found
        // the connection empty, it has read nothing since either: an empty
        // queue and an empty socket mean no event, one poll.
        // (The display's fields are read without its lock, as its macros do:
        // only this thread uses the connection.)
        if (s.software && s.quiet_request == NextRequest(display) &&
            s.quiet_read == LastKnownRequestProcessed(display) && QLength(display) == 0) {
            pollfd sockets[2] = {{ConnectionNumber(display), POLLIN, 0}, {s.input_watch, POLLIN, 0}};
            const nfds_t count = s.input_watch >= 0 ? 2 : 1;
            if (poll(sockets, count, 0) >= 0) {
                s.input_watch_quiet = count == 2 && sockets[1].revents == 0;
                if (sockets[0].revents == 0) return false;
            }
        }
        // This sends what the program asked of the server, as the pump would,
        // and takes in what came: also events that another reader of the
        // connection left in xcb's queue, past Xlib's (a GL driver, or the
        // wait for a reply that read events arriving after it).
        if (XEventsQueued(display, QueuedAfterFlush) == 0) {
            s.quiet_request = NextRequest(display);
            s.quiet_read = LastKnownRequestProcessed(display);
            return false;
        }
    }
    s.quiet_request = 0;
    s.last_pump = now;
#else
    (void)now;
#endif
    return true;
}

// Shows what the last frame changed, drawn into the window surface itself.
void present_lent_surface(const soft::Damage& damage, int width, int height) {
    std::vector<SDL_Rect>& rects = s.present_rects;
    rects.clear();
    for (const PixelRect& r : damage.rects) {
        const int x0 = std::max(r.x0, 0), y0 = std::max(r.y0, 0);
        const int x1 = std::min(r.x1, width), y1 = std::min(r.y1, height);
        if (x0 < x1 && y0 < y1) rects.push_back({x0, y0, x1 - x0, y1 - y0});
    }
    if (rects.empty()) return;
    // SDL refuses a surface it has let go of (the window was resized during
    // the frame): the next frame goes whole to the new one.
    if (SDL_UpdateWindowSurfaceRects(s.window, rects.data(), static_cast<int>(rects.size())) != 0)
        s.surface_replaced = true;
#if defined(_WIN32)
    // GDI may hold the BitBlt from the surface's DIB in its batch; it must
    // have read the pixels before the next frame draws into them.
    GdiFlush();
#endif
}

// Shows the last software frame: where it was drawn into memory of the
// renderer's own, copies what it changed into the window surface, converted
// to the surface's pixel format. The surface is then asked for anew every
// time: a resize replaces it, and a new surface gets the whole frame.
void present_software() {
    const soft::Target& framebuffer = soft::framebuffer();
    const soft::Damage& damage = soft::last_damage();
    if (s.lent_surface && framebuffer.pixels == s.lent_pixels) {
        present_lent_surface(damage, framebuffer.width, framebuffer.height);
        return;
    }
    // Asking for the surface may replace the one lent: it is taken back.
    if (s.lent_surface) {
        soft::lend_framebuffer(nullptr, 0, 0, soft::PixelOrder::bgra, true);
        s.lent_surface = nullptr;
        s.lent_pixels = nullptr;
    }
    SDL_Surface* surface = SDL_GetWindowSurface(s.window);
    const int width = framebuffer.width, height = framebuffer.height;
    const uint8_t* pixels = framebuffer.pixels;
    const bool whole = damage.whole || surface != s.presented_surface ||
                       (surface && (surface->w != s.presented_w || surface->h != s.presented_h));
    // Until a frame gets through, the next one is presented whole.
    s.presented_surface = nullptr;
    if (!surface || !pixels) return;
    const int w = std::min(width, surface->w), h = std::min(height, surface->h);
    if (w <= 0 || h <= 0) return;
    std::vector<SDL_Rect>& rects = s.present_rects;
    rects.clear();
    if (whole) {
        rects.push_back({0, 0, w, h});
    } else {
        for (const PixelRect& r : damage.rects) {
            const int x0 = std::max(r.x0, 0), y0 = std::max(r.y0, 0);
            const int x1 = std::min(r.x1, w), y1 = std::min(r.y1, h);
            if (x0 < x1 && y0 < y1) rects.push_back({x0, y0, x1 - x0, y1 - y0});
        }
        if (rects.empty()) {
            s.presented_surface = surface;
            return;
        }
    }
    const bool lock = SDL_MUSTLOCK(surface);
    if (lock && SDL_LockSurface(surface) != 0) return;
    const int bytes_per_pixel = surface->format->BytesPerPixel;
    const uint32_t format = surface->format->format;
    for (const SDL_Rect& r : rects) {
        const uint8_t* from = pixels + (static_cast<size_t>(r.y) * width + r.x) * 4;
        uint8_t* to = static_cast<uint8_t*>(surface->pixels) +
                      static_cast<size_t>(r.y) * surface->pitch + r.x * bytes_per_pixel;
        if (format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888)
            rgba_rows_to_bgra_words(from, width * 4, to, surface->pitch, r.w, r.h,
                                    format == SDL_PIXELFORMAT_ARGB8888);
        else
            SDL_ConvertPixels(r.w, r.h, SDL_PIXELFORMAT_RGBA32, from, width * 4, format, to,
                              surface->pitch);
    }
    if (lock) SDL_UnlockSurface(surface);
    if (whole)
        SDL_UpdateWindowSurface(s.window);
    else
        SDL_UpdateWindowSurfaceRects(s.window, rects.data(), static_cast<int>(rects.size()));
    s.presented_surface = surface;
    s.presented_w = surface->w;
    s.presented_h = surface->h;
}

#if defined(__linux__)
// Whether the X server offers direct hardware rendering to its clients: DRI3
// or DRI2 (Mesa's hardware drivers) or NV-GLX (NVIDIA's driver, which has no
// DRI). Xvfb, VNC and most remote X servers offer none, and GL there is
// Mesa's llvmpipe, which costs more than drawing the window ourselves.
// When the display cannot be asked, GL is tried as usual.
bool x11_offers_direct_rendering() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return true;
    bool direct = false;
    for (const char* name : {"DRI3", "DRI2", "NV-GLX"}) {
        int opcode = 0, first_event = 0, first_error = 0;
        if (XQueryExtension(display, name, &opcode, &first_event, &first_error)) direct = true;
    }
    XCloseDisplay(display);
    return direct;
}
#endif

// ZED_RENDERER in the environment overrides an automatic choice.
Renderer requested_renderer(Renderer configured) {
    if (configured != Renderer::automatic) return configured;
    const char* value = SDL_getenv("ZED_RENDERER");
    if (!value) return Renderer::automatic;
    const std::string_view name = value;
    if (name == "gl") return Renderer::gl;
    if (name == "software") return Renderer::software;
    return Renderer::automatic;
}

bool prefer_software() {
#if defined(__linux__)
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::string_view(driver) == "x11") return !x11_offers_direct_rendering();
#endif
    return false;
}

// Mesa's llvmpipe draws with a thread per core and wakes every one of them
// for every frame. Frames drawn only where they changed leave most of them
// nothing to do, and waking them cost more kernel time than their drawing
// (a quarter of a small window's drag). Where the X server renders nothing
// in hardware, so that GL is llvmpipe, it gets a thread for every 1.6
// million pixels of the largest display, up to 4 and the core count, unless
// the user set LP_NUM_THREADS: two keep a drag at 2080 x 1320 at 60 frames
// a second with 10 % less CPU than four. The driver reads it once, when it
// starts, and it is taken out again so that programs started from here do
// not inherit it.
bool limit_software_gl_threads() {
#if defined(__linux__)
    if (SDL_getenv("LP_NUM_THREADS") || !prefer_software()) return false;
    long largest = 0;
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDesktopDisplayMode(i, &mode) == 0)
            largest = std::max(largest, static_cast<long>(mode.w) * mode.h);
    }
    constexpr long pixels_per_thread = 1'600'000;
    const int cores = std::clamp(SDL_GetCPUCount(), 1, 4);
    const int threads =
        largest > 0 ? static_cast<int>(std::clamp((largest + pixels_per_thread - 1) / pixels_per_thread,
                                                  1L, static_cast<long>(cores)))
                    : cores;
    return setenv("LP_NUM_THREADS", std::to_string(threads).c_str(), 0) == 0;
#else
    return false;
#endif
}

void unset_software_gl_threads() {
#if defined(__linux__)
    unsetenv("LP_NUM_THREADS");
#endif
}

// Creates the window and a context of the requested kind, and initialises
// the drawing layer on it. On failure everything made is released again.
bool try_context(const WindowConfig& config, const ContextRequest& request, std::string* error) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, request.profile);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, request.major);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, request.minor);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    const bool multisample = config.sample_count > 1;
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, multisample ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, multisample ? config.sample_count : 0);

    s.window = create_window(config, SDL_WINDOW_OPENGL);
    if (!s.window) {
        *error = std::string(request.name) + ": " + SDL_GetError();
        return false;
    }
    s.context = SDL_GL_CreateContext(s.window);
    std::string gfx_error;
    if (s.context && SDL_GL_MakeCurrent(s.window, s.context) == 0) {
        update_framebuffer_size();
        if (gfx_init(GfxBackend::gl, &gfx_error)) {
            if (gl_software_driver()) s.sub_present = find_sub_buffer_present();
            gl_keep_back_buffer(s.sub_present.available());
            gl_set_damage_check(damage_check_asked());
            return true;
        }
        *error = std::string(request.name) + ": " + gfx_error;
    } else {
        *error = std::string(request.name) + ": " + SDL_GetError();
    }
    if (s.context) SDL_GL_DeleteContext(s.context);
    SDL_DestroyWindow(s.window);
    s.native_window = nullptr;
    s.window_system_of = nullptr;
    s.context = nullptr;
    s.window = nullptr;
    return false;
}

// Shows the window made hidden. On X11 SDL's own show waits for the map
// without a time limit, and a window manager that starts at the same moment
// can keep the request unanswered: the window is mapped here first, with a
// deadline, and SDL then finds it mapped.
bool show_window([[maybe_unused]] std::string* error) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(s.window, &info) && info.subsystem == SDL_SYSWM_X11 &&
        !map_x11_window(info.info.x11.display, info.info.x11.window, show_timeout_seconds)) {
        *error = "the window did not show within 10 s: the window manager left it unmapped";
        return false;
    }
#endif
    SDL_ShowWindow(s.window);
    return true;
}

}  // namespace

void prepare_video() {
    // The first click into an inactive window counts, as on Windows.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // A drag keeps reporting positions while the pointer is outside the window.
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "1");
#if defined(__linux__)
    // The desktop integration speaks X11 and Wayland: a Wayland session gets
    // native Wayland windows, anything else X11, and without either display
    // the program stops with a message rather than running on some other
    // video backend. SDL_VIDEODRIVER in the environment still overrides this.
    const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, wayland && *wayland ? "wayland,x11" : "x11",
                            SDL_HINT_DEFAULT);
#endif
}

bool open_window(const WindowConfig& config, std::string* error) {
    auto fail = [error](const std::string& message) {
        if (error) *error = one_line(message);
        return false;
    };
    if (s.window) return fail("the window is already open");
    clock();
    SDL_SetMainReady();
    prepare_video();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return fail(std::string("cannot open a display: ") + SDL_GetError());
    if (headless_fallback()) {
        const std::string driver = SDL_GetCurrentVideoDriver();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return fail("cannot open a display: no display found (only SDL's " + driver +
                    " driver is available)");
    }

    // Automatic: software where the display has no hardware rendering, else
    // GL, and software again when no GL context can be made.
    const Renderer renderer = requested_renderer(config.renderer);
    const bool software_first =
        renderer == Renderer::software || (renderer == Renderer::automatic && prefer_software());
    std::string attempts;
    if (!software_first) {
        const bool threads_limited = limit_software_gl_threads();
        for (const ContextRequest& request : context_requests) {
            std::string attempt_error;
            if (try_context(config, request, &attempt_error)) break;
            attempts += (attempts.empty() ? "" : "; ") + attempt_error;
        }
        if (threads_limited) unset_software_gl_threads();
        if (!s.window && renderer == Renderer::gl) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            return fail("no usable OpenGL context (" + attempts + ")");
        }
    }
    if (!s.window) {
        std::string attempt_error;
        if (!try_software(config, &attempt_error)) {
            attempts += (attempts.empty() ? "" : "; ") + attempt_error;
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            return fail("no usable renderer (" + attempts + ")");
        }
    }

    // Not every driver can; unpaced frames are fine.
    if (!s.software) SDL_GL_SetSwapInterval(1);
    set_icon(config.icons);
    s.icons = config.icons;
    SDL_StartTextInput();
    const SDL_SystemCursor shapes[cursor_count] = {
        SDL_SYSTEM_CURSOR_ARROW,  SDL_SYSTEM_CURSOR_HAND,   SDL_SYSTEM_CURSOR_CROSSHAIR,
        SDL_SYSTEM_CURSOR_IBEAM,  SDL_SYSTEM_CURSOR_SIZEWE, SDL_SYSTEM_CURSOR_SIZENS,
        SDL_SYSTEM_CURSOR_SIZENWSE, SDL_SYSTEM_CURSOR_SIZENESW};
    for (size_t i = 0; i < cursor_count; ++i) s.cursors[i] = SDL_CreateSystemCursor(shapes[i]);
    s.current_cursor = -1;
    s.quit_requested = false;
    ask_window_change();
    s.chars.reserve(64);
    std::string show_error;
    if (!show_window(&show_error)) {
        close_window();
        return fail(show_error);
    }
    s.last_frame_end = clock();
    update_framebuffer_size();
    return true;
}

void close_window() {
    if (!s.window) return;
    const char* stats = SDL_getenv("ZED_DEBUG_FRAME_STATS");
    if (stats && std::string_view(stats) == "1")
        std::fprintf(stderr, "frames presented: %llu, frames run: %llu\n",
                     static_cast<unsigned long long>(s.presented_frames),
                     static_cast<unsigned long long>(s.frames_run));
    const soft::DamageCheck check = s.software ? soft::damage_check() : gl_damage_check();
    if (check.frames > 0)
        std::fprintf(stderr,
                     "damage check: %llu frames compared (%llu drawn where they changed), "
                     "%llu differed; %llu left out draws under opaque ones\n",
                     static_cast<unsigned long long>(check.frames),
                     static_cast<unsigned long long>(check.limited),
                     static_cast<unsigned long long>(check.differing),
                     static_cast<unsigned long long>(check.occluded));
    gfx_shutdown();
    for (SDL_Cursor*& cursor : s.cursors) {
        if (cursor) SDL_FreeCursor(cursor);
        cursor = nullptr;
    }
    SDL_StopTextInput();
    if (s.context) SDL_GL_DeleteContext(s.context);
    SDL_DestroyWindow(s.window);
    s.native_window = nullptr;
    s.window_system_of = nullptr;
    s.context = nullptr;
    s.window = nullptr;
    forget_window_facts();
    s.software = false;
    s.presented_surface = nullptr;
    s.lent_surface = nullptr;
    s.lent_pixels = nullptr;
    s.surface_replaced = false;
    s.sub_present = SubBufferPresent{};
    s.kept_w = s.kept_h = 0;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool pump_events() {
    s.key_pressed.fill(false);
    s.key_press_modifiers.fill({});
    s.button_pressed.fill(false);
    s.press_seen = false;
    s.chars.clear();
    s.next_char = 0;
    s.wheel = 0;
    // Without the main window the overlay may still have windows of its own
    // (zedudoz pick): their events are served the same way.
    if (!s.window && SDL_WasInit(SDL_INIT_VIDEO) == 0) return !s.quit_requested;

    overlay_upkeep();
    s.input_watch_quiet = false;
    const double pump_start = clock();
    const bool pumped = window_system_may_have_events(pump_start);
    if (pumped) SDL_PumpEvents();
    bool any_event = false;
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
        any_event = true;
        if (overlay_takes_event(event)) continue;
        switch (event.type) {
            case SDL_QUIT:
                s.quit_requested = true;
                break;
            case SDL_WINDOWEVENT:
                ++s.pointer_events;  // moved, resized, entered, left...
                switch (event.window.event) {
                    case SDL_WINDOWEVENT_CLOSE: s.quit_requested = true; break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        s.surface_replaced = true;  // SDL makes a new window surface
                        mark_screen_stale();
                        break;
                    // The window system may have dropped or scaled our pixels.
                    case SDL_WINDOWEVENT_SHOWN:
                    case SDL_WINDOWEVENT_EXPOSED:
                    case SDL_WINDOWEVENT_RESIZED:
                    case SDL_WINDOWEVENT_MAXIMIZED:
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_DISPLAY_CHANGED: mark_screen_stale(); break;
                    default: break;
                }
                break;
            case SDL_KEYDOWN: {
                const int key = key_index(event.key.keysym.sym);
                if (key < 0) break;
                s.key_down[key] = true;
                if (!event.key.repeat) {
                    s.key_pressed[key] = true;
                    // Several presses in one frame count as one, held with
                    // any modifier one of them had.
                    const uint16_t mod = event.key.keysym.mod;
                    KeyModifiers& held = s.key_press_modifiers[key];
                    held.ctrl = held.ctrl || (mod & KMOD_CTRL) != 0;
                    held.super = held.super || (mod & KMOD_GUI) != 0;
                }
                break;
            }
            case SDL_KEYUP: {
                const int key = key_index(event.key.keysym.sym);
                if (key >= 0) s.key_down[key] = false;
                break;
            }
            case SDL_TEXTINPUT:
                append_utf8(event.text.text, &s.chars);
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                ++s.pointer_events;
                s.mouse_x = static_cast<float>(event.button.x);
                s.mouse_y = static_cast<float>(event.button.y);
                const int button = button_index(event.button.button);
                if (button < 0) break;
                const bool down = event.type == SDL_MOUSEBUTTONDOWN;
                s.button_down[button] = down;
                if (down) {
                    s.button_pressed[button] = true;
                    if (!s.press_seen) {
                        s.press_seen = true;
                        s.press_x = s.mouse_x;
                        s.press_y = s.mouse_y;
                    }
                }
                break;
            }
            case SDL_MOUSEMOTION:
                ++s.pointer_events;
                s.mouse_x = static_cast<float>(event.motion.x);
                s.mouse_y = static_cast<float>(event.motion.y);
                break;
            case SDL_MOUSEWHEEL: {
                float y = event.wheel.preciseY;
                if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
                s.wheel += y;
                break;
            }
            default:
                break;
        }
    }
    if (pumped && any_event) s.last_pumped_event = pump_start;
    if (pumped || any_event) forget_window_facts();
    // SDL learns of a new size or scale from events only, or from a change
    // the program asked for.
    if (s.window && (any_event || s.window_change_asked || s.surface_replaced ||
                     (s.software && !s.lent_surface))) {
        s.window_change_asked = false;
        update_framebuffer_size();
    }
    return !s.quit_requested;
}

void end_frame() {
    if (!s.window) return;
    if (finish_frame()) {
        if (s.software)
            present_software();
        else if (s.sub_present.available())
            present_sub_buffer(s.sub_present, gl_last_damage().rects, s.kept_h);
        else
            SDL_GL_SwapWindow(s.window);
        ++s.presented_frames;
    }
    ++s.frames_run;
    const double now = clock();
    s.frame_time = now - s.last_frame_end;
    s.last_frame_end = now;
}

#if defined(__linux__)
// The clock is read several times a frame: straight from the vDSO, since
// SDL's counter adds two calls into code that is cold after every sleep.
double clock() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const uint64_t ns = static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
    if (!s.clock_started) {
        s.clock_start = ns;
        s.clock_started = true;
    }
    const double seconds = static_cast<double>(ns - s.clock_start) * 1e-9;
    if (seconds >= s.last_clock) {
        s.last_clock = seconds;
        s.last_clock_reading = now;
    }
    return s.last_clock;
}

void sleep_after_clock(int64_t ns) {
    const int64_t nsec = static_cast<int64_t>(s.last_clock_reading.tv_nsec) + ns;
    const timespec until{s.last_clock_reading.tv_sec + static_cast<time_t>(nsec / 1000000000),
                         static_cast<long>(nsec % 1000000000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
}
#else
double clock() {
    const uint64_t counter = SDL_GetPerformanceCounter();
    if (!s.clock_started) {
        s.clock_start = counter;
        s.clock_started = true;
    }
    const double seconds = static_cast<double>(counter - s.clock_start) /
                           static_cast<double>(SDL_GetPerformanceFrequency());
    s.last_clock = std::max(s.last_clock, seconds);
    return s.last_clock;
}
#endif

double frame_time() { return s.frame_time; }

float window_width() {
    know_window_facts();
    return static_cast<float>(s.logical_w);
}

float window_height() {
    know_window_facts();
    return static_cast<float>(s.logical_h);
}

float display_scale() {
    know_window_facts();
    if (!s.window || s.logical_w <= 0 || s.pixel_w <= 0) return 1.0f;
    return static_cast<float>(s.pixel_w) / static_cast<float>(s.logical_w);
}

WindowSystem window_system() {
    // Asked several times a frame; the driver stays the window's.
    if (s.window && s.window_system_of == s.window) return s.window_system;
    const char* driver = s.window ? SDL_GetCurrentVideoDriver() : nullptr;
    if (!driver) return WindowSystem::none;
    const std::string_view name = driver;
    WindowSystem system = WindowSystem::other;
    if (name == "x11") system = WindowSystem::x11;
    else if (name == "wayland") system = WindowSystem::wayland;
    else if (name == "windows") system = WindowSystem::windows;
    s.window_system = system;
    s.window_system_of = s.window;
    return system;
}

void minimize_window() {
    if (s.window) SDL_MinimizeWindow(s.window);
    ask_window_change();
}

void toggle_maximized() {
    if (s.window) {
        if (window_maximized())
            SDL_RestoreWindow(s.window);
        else
            SDL_MaximizeWindow(s.window);
    }
    ask_window_change();
}

void request_close() {
    SDL_Event event{};
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
}

DisplayRates display_rates() {
    DisplayRates rates;
    const int display = s.window ? SDL_GetWindowDisplayIndex(s.window) : -1;
    if (display < 0) return rates;
    const int count = SDL_GetNumDisplayModes(display);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode{};
        if (SDL_GetDisplayMode(display, i, &mode) == 0) rates.modes.push_back(mode.refresh_rate);
    }
    SDL_DisplayMode current{};
    if (SDL_GetCurrentDisplayMode(display, &current) == 0) rates.current = current.refresh_rate;
    return rates;
}

void make_main_context_current() {
    if (s.window && s.context) SDL_GL_MakeCurrent(s.window, s.context);
}

bool window_maximized() {
    know_window_facts();
    return s.maximized;
}

void set_window_size(int width, int height) {
    if (s.window) SDL_SetWindowSize(s.window, std::max(width, 1), std::max(height, 1));
    ask_window_change();
}

const std::vector<Image>& window_icons() { return s.icons; }

void set_window_icons(std::vector<Image> icons) {
    s.icons = std::move(icons);
    if (s.window) set_icon(s.icons);
}

void set_window_bordered(bool bordered) {
    if (s.window) SDL_SetWindowBordered(s.window, bordered ? SDL_TRUE : SDL_FALSE);
    ask_window_change();
}

void set_window_hit_test(HitTestCallback callback) {
    s.hit_test = callback;
    if (s.window) SDL_SetWindowHitTest(s.window, callback ? answer_hit_test : nullptr, nullptr);
}

bool key_down(Key key) {
    const auto k = static_cast<size_t>(key);
    return key < Key::count && (s.key_down[k] || s.key_pressed[k]);
}

bool key_pressed(Key key) { return key < Key::count && s.key_pressed[static_cast<size_t>(key)]; }

KeyModifiers key_press_modifiers(Key key) {
    return key < Key::count ? s.key_press_modifiers[static_cast<size_t>(key)] : KeyModifiers{};
}

uint32_t pop_char() { return s.next_char < s.chars.size() ? s.chars[s.next_char++] : 0; }

bool mouse_down(MouseButton button) {
    const auto b = static_cast<size_t>(button);
    return button < MouseButton::count && (s.button_down[b] || s.button_pressed[b]);
}

bool mouse_pressed(MouseButton button) {
    return button < MouseButton::count && s.button_pressed[static_cast<size_t>(button)];
}

float mouse_x() { return s.press_seen ? s.press_x : s.mouse_x; }

float mouse_y() { return s.press_seen ? s.press_y : s.mouse_y; }

float mouse_wheel() { return s.wheel; }

bool mouse_in_window() { return s.window && SDL_GetMouseFocus() == s.window; }

std::optional<std::string> get_clipboard_text() {
    if (!SDL_HasClipboardText()) return std::nullopt;
    char* text = SDL_GetClipboardText();
    if (!text) return std::nullopt;
    std::string result = text;
    SDL_free(text);
    return result;
}

void set_clipboard_text(const std::string& utf8) { SDL_SetClipboardText(utf8.c_str()); }

void set_cursor(CursorShape shape) {
    const int index = static_cast<int>(shape);
    if (index < 0 || index >= static_cast<int>(cursor_count) || index == s.current_cursor) return;
    if (!s.cursors[index]) return;
    SDL_SetCursor(s.cursors[index]);
    s.current_cursor = index;
}

NativeWindow native_window() {
    NativeWindow native;
    if (!s.window) return native;
    // The handles last as long as the window; asked for every frame.
    if (s.native_window == s.window) return s.native;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(s.window, &info)) return native;
#if defined(SDL_VIDEO_DRIVER_X11)
    if (info.subsystem == SDL_SYSWM_X11) {
        native.x11_display = info.info.x11.display;
        native.x11_window = static_cast<unsigned long>(info.info.x11.window);
    }
#endif
#if defined(SDL_VIDEO_DRIVER_WINDOWS)
    if (info.subsystem == SDL_SYSWM_WINDOWS) native.win32_hwnd = info.info.win.window;
#endif
    s.native = native;
    s.native_window = s.window;
    return native;
}

void set_input_watch(int descriptor) { s.input_watch = descriptor; }

bool input_watch_may_be_readable() { return !s.input_watch_quiet; }

uint64_t presented_frames() { return s.presented_frames; }

uint64_t pointer_event_count() { return s.pointer_events; }

uint64_t frames_run() { return s.frames_run; }

}  // namespace shell
