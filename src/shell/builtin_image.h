// The program's built-in picture, embedded in the executable at build time.
#pragma once

#include <cstddef>
#include <optional>

#include "shell/image.h"

extern const unsigned char icon_png[];
extern const std::size_t icon_png_size;

// Decodes the built-in picture; nothing when the bytes do not decode.
std::optional<shell::Image> decode_builtin_image();
