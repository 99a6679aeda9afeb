/*
 * Defines the GL function pointers, null until load_functions fills them by name through SDL,
 * which must happen before any is called.
 */
#include "shell/gl_api.h"

#include <SDL.h>

namespace gl {

// `::name` is the global prototype, used for its type alone; plain `name` is the pointer in gl.
#define ZED_GL_DEFINE(name) decltype(&::name) name = nullptr;
ZED_GL_REQUIRED_FUNCTIONS(ZED_GL_DEFINE)
ZED_GL_OPTIONAL_FUNCTIONS(ZED_GL_DEFINE)
#undef ZED_GL_DEFINE

bool load_functions(std::string* error) {
// The return leaves load_functions itself at the first gap, so later pointers, the optional one
// included, keep their old values.
#define ZED_GL_LOAD_REQUIRED(name)                                                    \
    name = reinterpret_cast<decltype(&::name)>(SDL_GL_GetProcAddress(#name));      \
    if (!name) {                                                                    \
        if (error) *error = "the GL context lacks " #name;                          \
        return false;                                                               \
    }
    ZED_GL_REQUIRED_FUNCTIONS(ZED_GL_LOAD_REQUIRED)
#undef ZED_GL_LOAD_REQUIRED
#define ZED_GL_LOAD_OPTIONAL(name) \
    name = reinterpret_cast<decltype(&::name)>(SDL_GL_GetProcAddress(#name));
    ZED_GL_OPTIONAL_FUNCTIONS(ZED_GL_LOAD_OPTIONAL)
#undef ZED_GL_LOAD_OPTIONAL
    return true;
}

}  // namespace gl
