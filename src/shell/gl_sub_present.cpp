#include "shell/gl_sub_present.h"

#if defined(__linux__)
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <algorithm>
#include <string_view>

namespace shell {
namespace {

bool has_word(std::string_view list, std::string_view word) {
    for (size_t at = list.find(word); at != std::string_view::npos; at = list.find(word, at + 1)) {
        const bool starts = at == 0 || list[at - 1] == ' ';
        const size_t end = at + word.size();
        if (starts && (end == list.size() || list[end] == ' ')) return true;
    }
    return false;
}

}  // namespace

SubBufferPresent find_sub_buffer_present() {
    // SDL loads libGL when it makes the context through GLX; with EGL it is
    // not loaded, and there is nothing to ask.
    void* library = dlopen("libGL.so.1", RTLD_LAZY | RTLD_NOLOAD);
    if (!library) return {};
    using GetProcAddress = void (*(*)(const unsigned char*))();
    const auto get_proc = reinterpret_cast<GetProcAddress>(dlsym(library, "glXGetProcAddressARB"));
    // SDL keeps the library loaded while the context lives.
    dlclose(library);
    if (!get_proc) return {};
    const auto proc = [get_proc](const char* name) {
        return get_proc(reinterpret_cast<const unsigned char*>(name));
    };
    const auto current_context = reinterpret_cast<void* (*)()>(proc("glXGetCurrentContext"));
    const auto current_display = reinterpret_cast<Display* (*)()>(proc("glXGetCurrentDisplay"));
    const auto current_drawable =
        reinterpret_cast<unsigned long (*)()>(proc("glXGetCurrentDrawable"));
    const auto query_extensions =
        reinterpret_cast<const char* (*)(Display*, int)>(proc("glXQueryExtensionsString"));
    const auto copy = reinterpret_cast<void (*)(Display*, unsigned long, int, int, int, int)>(
        proc("glXCopySubBufferMESA"));
    if (!current_context || !current_display || !current_drawable || !query_extensions || !copy ||
        !current_context())
        return {};
    Display* display = current_display();
    const unsigned long drawable = current_drawable();
    if (!display || !drawable) return {};
    const char* extensions = query_extensions(display, DefaultScreen(display));
    if (!extensions || !has_word(extensions, "GLX_MESA_copy_sub_buffer")) return {};
    SubBufferPresent present;
    present.display = display;
    present.drawable = drawable;
    present.copy = reinterpret_cast<void (*)(void*, unsigned long, int, int, int, int)>(copy);
    return present;
}

// One copy of the rectangles' bounding box: every copy is a round trip to
// the X server (it reads the pixels from shared memory before the call
// returns), which costs this process more than the pixels in between cost
// the server.
void present_sub_buffer(const SubBufferPresent& present, const std::vector<PixelRect>& rects,
                        int height) {
    PixelRect box;
    for (const PixelRect& r : rects) {
        if (r.empty()) continue;
        box = box.empty() ? r
                          : PixelRect{std::min(box.x0, r.x0), std::min(box.y0, r.y0),
                                      std::max(box.x1, r.x1), std::max(box.y1, r.y1)};
    }
    if (!box.empty())
        present.copy(present.display, present.drawable, box.x0, height - box.y1, box.x1 - box.x0,
                     box.y1 - box.y0);
}

}  // namespace shell

#else

namespace shell {

SubBufferPresent find_sub_buffer_present() { return {}; }

void present_sub_buffer(const SubBufferPresent&, const std::vector<PixelRect>&, int) {}

}  // namespace shell

#endif
