// Screen pixels and the cursor in physical pixels: the thread switches to
// per-monitor DPI awareness for each call so that no monitor is scaled.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <utility>

#include "desktop/picker.h"
#include "desktop/win32/dpi_context.h"

namespace desktop {

ScreenPoint cursor_position() {
    const DPI_AWARENESS_CONTEXT previous = enter_per_monitor_dpi();
    POINT cursor{};
    GetCursorPos(&cursor);
    leave_per_monitor_dpi(previous);
    return {cursor.x, cursor.y};
}

void move_cursor(ScreenPoint point) {
    const DPI_AWARENESS_CONTEXT previous = enter_per_monitor_dpi();
    SetCursorPos(point.x, point.y);
    leave_per_monitor_dpi(previous);
}

// Without CAPTUREBLT, so layered windows (the loupe among them) are not in
// the picture. A failed call leaves its pixels black.
ScreenCapture capture_screen(int32_t x, int32_t y, int32_t w, int32_t h) {
    const DPI_AWARENESS_CONTEXT previous = enter_per_monitor_dpi();
    ScreenCapture capture = black_capture(w, h);
    if (capture.width > 0 && capture.height > 0) {
        HDC screen = GetDC(nullptr);
        HDC memory_dc = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, w, h);
        HGDIOBJ old = SelectObject(memory_dc, bitmap);
        BitBlt(memory_dc, 0, 0, w, h, screen, x - w / 2, y - h / 2, SRCCOPY);
        SelectObject(memory_dc, old);

        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = -h;  // top-down
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        GetDIBits(memory_dc, bitmap, 0, static_cast<UINT>(h), capture.rgba.data(), &info,
                  DIB_RGB_COLORS);

        DeleteObject(bitmap);
        DeleteDC(memory_dc);
        ReleaseDC(nullptr, screen);
        // B, G, R, X to R, G, B, 255.
        for (size_t i = 0; i + 3 < capture.rgba.size(); i += 4) {
            std::swap(capture.rgba[i], capture.rgba[i + 2]);
            capture.rgba[i + 3] = 255;
        }
    }
    leave_per_monitor_dpi(previous);
    return capture;
}

}  // namespace desktop
