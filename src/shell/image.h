// Image codec: PNG in and out, Lanczos resampling. RGBA8, rows top to bottom.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace shell {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4 bytes
};

// Decodes any PNG (palette, gray, 16-bit, interlaced) to 8-bit RGBA.
bool decode_png(const uint8_t* data, size_t size, Image* out, std::string* error);

// Encodes an 8-bit RGBA PNG into memory or into a file.
bool encode_png(const Image& image, std::vector<uint8_t>* out, std::string* error);
bool save_png(const std::string& path, const Image& image, std::string* error);

// Separable Lanczos resampling with radius 3; weights are renormalised where the
// kernel leaves the image, so a constant image stays constant.
Image resize_lanczos3(const Image& src, int width, int height);

}  // namespace shell
