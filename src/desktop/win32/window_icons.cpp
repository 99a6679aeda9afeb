// The window's small and big icons, made from the built-in picture.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "shell/builtin_image.h"
#include "desktop/desktop.h"
#include "desktop/win32/main_window.h"
#include "shell/image.h"

namespace desktop {

namespace {

struct IconKind {
    WPARAM kind;
    int size;
};
constexpr IconKind icon_kinds[] = {{ICON_SMALL, 16}, {ICON_BIG, 32}};

// A 32-bit icon with an all-zero AND mask: the alpha channel alone decides
// what is transparent. Null when Windows refuses it.
HICON make_icon(const shell::Image& picture, int size) {
    const shell::Image image = shell::resize_lanczos3(picture, size, size);
    std::vector<uint8_t> color(image.rgba.size());
    for (size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
        color[i + 0] = image.rgba[i + 2];
        color[i + 1] = image.rgba[i + 1];
        color[i + 2] = image.rgba[i + 0];
        color[i + 3] = image.rgba[i + 3];
    }
    // Mask rows are padded to 16 bits.
    const size_t mask_row_bytes = static_cast<size_t>((size + 15) / 16 * 2);
    std::vector<uint8_t> mask(mask_row_bytes * static_cast<size_t>(size), 0);
    return CreateIcon(nullptr, size, size, 1, 32, mask.data(), color.data());
}

}  // namespace

bool set_window_icons() {
    HWND hwnd = find_main_window();
    if (hwnd == nullptr) return false;
    std::optional<shell::Image> picture = decode_builtin_image();
    if (!picture) {
        std::fprintf(stderr, "zedudoz: Failed to load icon\n");
        std::exit(1);
    }
    for (const IconKind& icon_kind : icon_kinds) {
        // Never destroyed: the window keeps using the handles.
        HICON icon = make_icon(*picture, icon_kind.size);
        if (icon != nullptr) {
            SendMessageW(hwnd, WM_SETICON, icon_kind.kind, reinterpret_cast<LPARAM>(icon));
        }
    }
    return true;
}

}  // namespace desktop
