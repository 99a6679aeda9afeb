// The GL entry points the drawing layer uses, loaded at run time through
// SDL_GL_GetProcAddress so that the same code runs on a GLES 2.0 context and
// on desktop GL 2.1 without linking a GL library.
#pragma once

#include <string>

// Prototypes are declared only to name the function types below; nothing
// calls them directly, so no GL library is linked.
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <SDL_opengl.h>

#define ZED_GL_REQUIRED_FUNCTIONS(X) \
    X(glActiveTexture)               \
    X(glAttachShader)                \
    X(glBindAttribLocation)          \
    X(glBindBuffer)                  \
    X(glBindTexture)                 \
    X(glBlendFunc)                   \
    X(glBufferData)                  \
    X(glBufferSubData)               \
    X(glClear)                       \
    X(glClearColor)                  \
    X(glColorMask)                   \
    X(glCompileShader)               \
    X(glCreateProgram)               \
    X(glCreateShader)                \
    X(glDeleteBuffers)               \
    X(glDeleteProgram)               \
    X(glDeleteShader)                \
    X(glDeleteTextures)              \
    X(glDisable)                     \
    X(glDrawArrays)                  \
    X(glDrawElements)                \
    X(glEnable)                      \
    X(glEnableVertexAttribArray)     \
    X(glGenBuffers)                  \
    X(glGenTextures)                 \
    X(glGetError)                    \
    X(glGetProgramInfoLog)           \
    X(glGetProgramiv)                \
    X(glGetShaderInfoLog)            \
    X(glGetShaderiv)                 \
    X(glGetString)                   \
    X(glGetUniformLocation)          \
    X(glLinkProgram)                 \
    X(glPixelStorei)                 \
    X(glReadPixels)                  \
    X(glScissor)                     \
    X(glShaderSource)                \
    X(glTexImage2D)                  \
    X(glTexParameteri)               \
    X(glTexSubImage2D)               \
    X(glUniform1f)                   \
    X(glUniform1i)                   \
    X(glUniform2f)                   \
    X(glUniform4f)                   \
    X(glUniformMatrix4fv)            \
    X(glUseProgram)                  \
    X(glVertexAttribPointer)         \
    X(glViewport)

// Present on GLES 2.0 and with ARB_ES2_compatibility; absent on plain GL 2.1.
#define ZED_GL_OPTIONAL_FUNCTIONS(X) X(glGetShaderPrecisionFormat)

namespace gl {

#define ZED_GL_DECLARE(name) extern decltype(&::name) name;
ZED_GL_REQUIRED_FUNCTIONS(ZED_GL_DECLARE)
ZED_GL_OPTIONAL_FUNCTIONS(ZED_GL_DECLARE)
#undef ZED_GL_DECLARE

// Loads every entry point from the current context. Returns false and names
// the first missing required function.
bool load_functions(std::string* error);

}  // namespace gl
