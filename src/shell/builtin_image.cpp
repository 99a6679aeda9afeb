/*
 * Decodes the embedded PNG bytes, dropping the decoder's error text on failure.
 */
#include "shell/builtin_image.h"

#include <string>

std::optional<shell::Image> decode_builtin_image() {
    shell::Image image;
    std::string error;
    if (!shell::decode_png(icon_png, icon_png_size, &image, &error)) return std::nullopt;
    return image;
}
