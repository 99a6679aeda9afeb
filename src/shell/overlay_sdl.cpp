// The picker's overlay over SDL: one borderless full-screen window per
// display, each drawing its part of the still image and the loupe through an
// SDL renderer of its own.
#include "shell/overlay.h"

#include <algorithm>
#include <cmath>

#include "shell/window_sdl_internal.h"

namespace shell {
namespace {

// Plain handles without a destructor: copies share them, and the entry in g_overlay.windows counts
// as the owner until destroy() frees them. The textures belong to this window's renderer and
// cannot be used with another.
struct OverlayWindow {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* image = nullptr;
    SDL_Texture* loupe = nullptr;
    int32_t loupe_width = 0;
    int32_t loupe_height = 0;
    OverlayRect region;  // image pixels
};

// State shared by the calls and the event handler. The overlay is closed (no windows), open, or
// closing: the windows are still there but overlay_open() is already false.
struct Overlay {
    std::vector<OverlayWindow> windows;
    std::optional<OverlayPoint> pointer;
    std::optional<OverlayPoint> click;
    // Not reset by destroy_all, so a count kept by a caller stays comparable when an overlay is
    // replaced.
    uint64_t motions = 0;
    // Video was started for the overlay alone (no main window).
    bool own_video = false;
    // Buttons pressed on the overlay and not yet released. A window that
    // goes away under a held button never sees its release, and SDL would
    // then take the next press anywhere for a repeat and drop it: so a
    // close waits for the release (a little while at most).
    uint32_t buttons = 0;
    bool closing = false;
    uint64_t closing_since = 0;
    std::vector<uint8_t> straight;  // the loupe with straight alpha
};

Overlay g_overlay;

// Children go before their parents: destroying a renderer frees its textures, so their handles
// would be dead afterwards. Null members are skipped, which lets make_window use this on a
// half-built window.
void destroy(OverlayWindow& w) {
    if (w.loupe) SDL_DestroyTexture(w.loupe);
    if (w.image) SDL_DestroyTexture(w.image);
    if (w.renderer) SDL_DestroyRenderer(w.renderer);
    if (w.window) SDL_DestroyWindow(w.window);
    w = {};
}

// Null for the id of another window, which is how overlay_takes_event leaves foreign events alone.
// The pointer is valid until the window list changes.
OverlayWindow* window_of(uint32_t id) {
    for (OverlayWindow& w : g_overlay.windows)
        if (w.window && SDL_GetWindowID(w.window) == id) return &w;
    return nullptr;
}

// A point of a window (its logical pixels) as an image pixel.
OverlayPoint to_image(const OverlayWindow& w, int x, int y) {
    int width = 0, height = 0;
    SDL_GetWindowSize(w.window, &width, &height);
    // With a region 2560 pixels wide at x = 2560 in a window 1280 wide, sx is 2: x = 100 gives
    // 2760, and the last column, 1279, gives 5118, still inside the region.
    const double sx = width > 0 ? static_cast<double>(w.region.width) / width : 1.0;
    const double sy = height > 0 ? static_cast<double>(w.region.height) / height : 1.0;
    return {w.region.x + static_cast<int32_t>(std::floor(x * sx)),
            w.region.y + static_cast<int32_t>(std::floor(y * sy))};
}

// The caller must have clamped region to the image, since the pixel offset below is not checked.
// *out is set on success alone.
bool make_window(const Image& image, int display, const OverlayRect& region, OverlayWindow* out) {
    OverlayWindow w;
    w.region = region;
    SDL_Rect bounds{};
    SDL_GetDisplayBounds(display, &bounds);
    w.window = SDL_CreateWindow("Zedudoz screen pick", bounds.x, bounds.y, std::max(bounds.w, 1),
                                std::max(bounds.h, 1),
                                SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS |
                                    SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_SKIP_TASKBAR);
    if (!w.window) return false;
    w.renderer = SDL_CreateRenderer(w.window, -1, 0);
    if (!w.renderer) w.renderer = SDL_CreateRenderer(w.window, -1, SDL_RENDERER_SOFTWARE);
    if (w.renderer)
        w.image = SDL_CreateTexture(w.renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                    std::max(region.width, 1), std::max(region.height, 1));
    if (!w.image) {
        destroy(w);
        return false;
    }
    // The image is shown 1:1; where a display's scale differs from the
    // image's, whole pixels stay whole.
    SDL_SetTextureScaleMode(w.image, SDL_ScaleModeNearest);
    // Starts at the region's first pixel and passes the whole image's row length as pitch, so the
    // upload steps over the other displays' columns. The pixels are copied into the texture; the
    // image need not outlive the call.
    const size_t offset = (static_cast<size_t>(region.y) * image.width + region.x) * 4;
    SDL_UpdateTexture(w.image, nullptr, image.rgba.data() + offset, image.width * 4);
    *out = w;
    return true;
}

constexpr uint64_t release_wait_ms = 2000;

// Also the way back after a failed open, so it has to work with no windows. Video is shut down
// last, after the windows that depend on it, and just where open_overlay started it.
void destroy_all() {
    for (OverlayWindow& w : g_overlay.windows) destroy(w);
    g_overlay.windows.clear();
    g_overlay.pointer.reset();
    g_overlay.click.reset();
    g_overlay.buttons = 0;
    g_overlay.closing = false;
    make_main_context_current();
    if (g_overlay.own_video) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        g_overlay.own_video = false;
    }
}

void draw(OverlayWindow& w, OverlayPoint loupe_at) {
    int out_w = 0, out_h = 0;
    SDL_GetRendererOutputSize(w.renderer, &out_w, &out_h);
    SDL_RenderClear(w.renderer);
    SDL_RenderCopy(w.renderer, w.image, nullptr, nullptr);
    // A loupe across a border is drawn in both windows and clipped by SDL. At scale 1, a loupe at
    // x = 1900, 100 wide, lands at x = -20 on the display whose region starts at 1920, which shows
    // its right 80 columns.
    if (w.loupe && w.region.width > 0 && w.region.height > 0) {
        const double sx = static_cast<double>(out_w) / w.region.width;
        const double sy = static_cast<double>(out_h) / w.region.height;
        const SDL_Rect dst{static_cast<int>(std::lround((loupe_at.x - w.region.x) * sx)),
                           static_cast<int>(std::lround((loupe_at.y - w.region.y) * sy)),
                           static_cast<int>(std::lround(w.loupe_width * sx)),
                           static_cast<int>(std::lround(w.loupe_height * sy))};
        SDL_RenderCopy(w.renderer, w.loupe, nullptr, &dst);
    }
    SDL_RenderPresent(w.renderer);
}

}  // namespace

OverlayRect desktop_bounds() {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return {};
    const int count = SDL_GetNumVideoDisplays();
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // The first usable display seeds the box; starting from the zeros would pull the origin into a
    // layout that does not touch it. Displays at (-1280, 0), 1280 x 1024, and (0, 0), 1920 x 1080,
    // give x = -1280, width 3200, height 1080.
    bool any = false;
    for (int i = 0; i < count; ++i) {
        SDL_Rect r{};
        if (SDL_GetDisplayBounds(i, &r) != 0 || r.w <= 0 || r.h <= 0) continue;
        if (!any) {
            x0 = r.x, y0 = r.y, x1 = r.x + r.w, y1 = r.y + r.h;
            any = true;
        } else {
            x0 = std::min(x0, r.x), y0 = std::min(y0, r.y);
            x1 = std::max(x1, r.x + r.w), y1 = std::max(y1, r.y + r.h);
        }
    }
    return any ? OverlayRect{x0, y0, x1 - x0, y1 - y0} : OverlayRect{};
}

bool open_overlay(const Image& image) {
    destroy_all();
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        prepare_video();
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
        g_overlay.own_video = true;
    }
    const OverlayRect box = desktop_bounds();
    if (box.width <= 0 || box.height <= 0 || image.width <= 0 || image.height <= 0 ||
        image.rgba.size() < static_cast<size_t>(image.width) * image.height * 4) {
        destroy_all();
        return false;
    }
    // Taken from the widths and used for both axes. With a box 3200 wide from x = -1280 and an
    // image 6400 wide, the scale is 2, so the display at x = 0 gets region x = 2560.
    const double scale = static_cast<double>(image.width) / box.width;
    const int count = SDL_GetNumVideoDisplays();
    for (int i = 0; i < count; ++i) {
        SDL_Rect r{};
        if (SDL_GetDisplayBounds(i, &r) != 0 || r.w <= 0 || r.h <= 0) continue;
        OverlayRect region{static_cast<int32_t>(std::lround((r.x - box.x) * scale)),
                           static_cast<int32_t>(std::lround((r.y - box.y) * scale)),
                           static_cast<int32_t>(std::lround(r.w * scale)),
                           static_cast<int32_t>(std::lround(r.h * scale))};
        // Origin and size are rounded separately and can together overshoot the image; trimming
        // keeps make_window's reads inside it.
        region.width = std::min(region.width, image.width - region.x);
        region.height = std::min(region.height, image.height - region.y);
        if (region.width <= 0 || region.height <= 0) continue;
        OverlayWindow w;
        if (make_window(image, i, region, &w)) g_overlay.windows.push_back(w);
    }
    make_main_context_current();
    if (g_overlay.windows.empty()) {
        destroy_all();
        return false;
    }
    for (OverlayWindow& w : g_overlay.windows) SDL_RaiseWindow(w.window);
    return true;
}

// With a button held this just marks the overlay: the windows stay until the release arrives in
// overlay_takes_event or overlay_upkeep gives up after release_wait_ms. A second call returns
// early and does not restart that wait.
void close_overlay() {
    if (g_overlay.windows.empty() || g_overlay.closing) return;
    if (g_overlay.buttons == 0) {
        destroy_all();
        return;
    }
    g_overlay.closing = true;
    g_overlay.closing_since = SDL_GetTicks64();
    g_overlay.pointer.reset();
    g_overlay.click.reset();
}

bool overlay_open() { return !g_overlay.windows.empty() && !g_overlay.closing; }

// Has to be called repeatedly while closing, because a release that never arrives brings no event
// to finish the close.
void overlay_upkeep() {
    if (g_overlay.closing && SDL_GetTicks64() - g_overlay.closing_since > release_wait_ms)
        destroy_all();
}

std::vector<OverlayRect> overlay_displays() {
    std::vector<OverlayRect> regions;
    for (const OverlayWindow& w : g_overlay.windows) regions.push_back(w.region);
    return regions;
}

std::optional<OverlayPoint> overlay_pointer() { return g_overlay.pointer; }

uint64_t overlay_motion_count() { return g_overlay.motions; }

// There is one slot: a second press before this call replaces the first.
std::optional<OverlayPoint> take_overlay_click() {
    std::optional<OverlayPoint> click = g_overlay.click;
    g_overlay.click.reset();
    return click;
}

void wait_for_overlay_events(double seconds) {
    // Clamped before the conversion, so a negative or huge value neither waits for good nor
    // overflows the int.
    const int ms = static_cast<int>(std::clamp(seconds, 0.0, 10.0) * 1000.0);
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_WaitEventTimeout(nullptr, ms);  // leaves the event for pump_events
    else
        SDL_Delay(static_cast<uint32_t>(ms));
}

void present_overlay(const std::vector<uint8_t>& bgra, int32_t width, int32_t height,
                     OverlayPoint position) {
    if (!overlay_open()) return;
    const size_t bytes = static_cast<size_t>(std::max(width, 0)) * std::max(height, 0) * 4;
    const bool has_loupe = width > 0 && height > 0 && bgra.size() >= bytes;
    if (has_loupe) {
        // SDL's plain blending expects straight alpha.
        g_overlay.straight.assign(bgra.begin(), bgra.begin() + static_cast<std::ptrdiff_t>(bytes));
        // Divides the color by alpha with rounding: 64 at alpha 128 gives (64 * 255 + 64) / 128 =
        // 128. The minimum caps a color larger than its alpha, which would pass 255.
        for (size_t i = 0; i < bytes; i += 4) {
            const uint32_t a = g_overlay.straight[i + 3];
            for (size_t c = 0; c < 3; ++c)
                g_overlay.straight[i + c] =
                    a == 0 ? 0 : static_cast<uint8_t>(std::min<uint32_t>(255, (g_overlay.straight[i + c] * 255u + a / 2) / a));
        }
    }
    for (OverlayWindow& w : g_overlay.windows) {
        // Recreated when the size changes, and tried again on the next call if creation failed.
        if (has_loupe && (!w.loupe || w.loupe_width != width || w.loupe_height != height)) {
            if (w.loupe) SDL_DestroyTexture(w.loupe);
            w.loupe = SDL_CreateTexture(w.renderer, SDL_PIXELFORMAT_BGRA32,
                                        SDL_TEXTUREACCESS_STREAMING, width, height);
            w.loupe_width = width;
            w.loupe_height = height;
            if (w.loupe) {
                SDL_SetTextureBlendMode(w.loupe, SDL_BLENDMODE_BLEND);
                SDL_SetTextureScaleMode(w.loupe, SDL_ScaleModeNearest);
            }
        }
        if (has_loupe && w.loupe) SDL_UpdateTexture(w.loupe, nullptr, g_overlay.straight.data(), width * 4);
        draw(w, position);
    }
    make_main_context_current();
}

// True means that the event belonged to an overlay window and was dealt with here. While closing,
// events are still taken, but pointer and click stay unset.
bool overlay_takes_event(const SDL_Event& event) {
    if (g_overlay.windows.empty()) return false;
    switch (event.type) {
        case SDL_MOUSEMOTION:
            if (const OverlayWindow* w = window_of(event.motion.windowID)) {
                if (g_overlay.closing) return true;
                g_overlay.pointer = to_image(*w, event.motion.x, event.motion.y);
                ++g_overlay.motions;
                return true;
            }
            return false;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (const OverlayWindow* w = window_of(event.button.windowID)) {
                // One bit per button number: left is 1, so it uses the value 2.
                const uint32_t bit = 1u << (event.button.button & 31);
                if (event.type == SDL_MOUSEBUTTONDOWN) {
                    g_overlay.buttons |= bit;
                } else {
                    g_overlay.buttons &= ~bit;
                    // destroy_all empties the list that w points into, so this branch has to
                    // return at once.
                    if (g_overlay.closing && g_overlay.buttons == 0) {
                        destroy_all();
                        return true;
                    }
                }
                if (g_overlay.closing) return true;
                const OverlayPoint at = to_image(*w, event.button.x, event.button.y);
                if (event.type == SDL_MOUSEBUTTONDOWN && event.button.button == SDL_BUTTON_LEFT)
                    g_overlay.click = at;
                // A press can land where no motion was reported, so it moves the pointer too; an
                // unchanged pixel does not count as a motion.
                if (!g_overlay.pointer || g_overlay.pointer->x != at.x || g_overlay.pointer->y != at.y) {
                    g_overlay.pointer = at;
                    ++g_overlay.motions;
                }
                return true;
            }
            return false;
        case SDL_MOUSEWHEEL: return window_of(event.wheel.windowID) != nullptr;
        case SDL_WINDOWEVENT: return window_of(event.window.windowID) != nullptr;
        default: return false;
    }
}

}  // namespace shell
