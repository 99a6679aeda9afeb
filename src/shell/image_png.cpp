// PNG decoding to RGBA8 and 8-bit RGBA encoding with libpng.
//
// libpng reports errors by longjmp; everything that owns memory lives outside
// the setjmp frames below, and only plain pointers are touched between setjmp
// and the calls that may jump.
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "shell/image.h"

namespace shell {
namespace {

// Guards the allocation against headers that claim absurd sizes.
constexpr png_uint_32 max_png_side = 1u << 15;
// Caps the decoded buffer at 2^27 * 4 bytes = 512 MiB. The side limit alone would not: 32768 x
// 32768 passes it with 2^30 pixels.
constexpr size_t max_png_pixels = size_t{1} << 27;

// Input for read_from_memory. pos never exceeds size, so size - pos cannot wrap; the bytes are
// borrowed and must outlive the read.
struct ReadCursor {
    const uint8_t* data;
    size_t size;
    size_t pos;
};

// Lives in the frame that creates the png struct and must outlive it, since libpng keeps its
// address. It starts zeroed, so an empty message means that no error text was recorded.
struct ErrorSink {
    char message[256];
};

// libpng requires that this handler does not return: control goes back to the setjmp of the active
// run_ function, which then returns false. The text is copied before the jump, cut to 255
// characters.
void on_png_error(png_structp png, png_const_charp message) {
    auto* sink = static_cast<ErrorSink*>(png_get_error_ptr(png));
    std::snprintf(sink->message, sizeof sink->message, "%s", message ? message : "PNG error");
    png_longjmp(png, 1);
}

void on_png_warning(png_structp, png_const_charp) {}

// Must deliver exactly count bytes or not return, so truncated data ends in png_error.
void read_from_memory(png_structp png, png_bytep out, png_size_t count) {
    auto* cursor = static_cast<ReadCursor*>(png_get_io_ptr(png));
    if (count > cursor->size - cursor->pos) png_error(png, "unexpected end of PNG data");
    std::memcpy(out, cursor->data + cursor->pos, count);
    cursor->pos += count;
}

void write_to_vector(png_structp png, png_bytep data, png_size_t count) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + count);
}

void flush_nothing(png_structp) {}

void set_error(std::string* error, const std::string& text) {
    if (error) *error = text;
}

// Reads the header, installs the transforms that turn any PNG into 8-bit
// RGBA and returns the size. May longjmp.
void read_header(png_structp png, png_infop info, png_uint_32* width, png_uint_32* height) {
    png_read_info(png, info);
    *width = png_get_image_width(png, info);
    *height = png_get_image_height(png, info);
    const int color_type = png_get_color_type(png, info);
    const int bit_depth = png_get_bit_depth(png, info);

    if (color_type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    // Low depths are scaled, not just widened: a 2-bit gray of 2 becomes 170, and 3 becomes 255.
    if (color_type == PNG_COLOR_TYPE_GRAY && bit_depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (bit_depth == 16) png_set_scale_16(png);
    if (color_type == PNG_COLOR_TYPE_GRAY || color_type == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    // A tRNS chunk has already been turned into alpha above, so an opaque channel is appended just
    // where the file has neither.
    if (!(color_type & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    // Has to precede png_read_update_info; png_read_image then runs the passes over the same rows.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // decode_png reserves width * 4 bytes per row; with longer rows libpng would write past them.
    if (png_get_rowbytes(png, info) != size_t{*width} * 4) png_error(png, "unsupported PNG layout");
}

// A setjmp target is valid just while its function is active, so each run_ function sets its own
// before calling into libpng.
bool run_read_header(png_structp png, png_infop info, png_uint_32* width, png_uint_32* height) {
    if (setjmp(png_jmpbuf(png))) return false;
    read_header(png, info, width, height);
    return true;
}

bool run_read_rows(png_structp png, png_infop info, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_image(png, rows);
    // Reads on to the end chunk, so a file cut off after its last pixel row is still rejected.
    png_read_end(png, info);
    return true;
}

bool run_write(png_structp png, png_infop info, png_uint_32 width, png_uint_32 height,
               png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, info);
    return true;
}

}  // namespace

bool decode_png(const uint8_t* data, size_t size, Image* out, std::string* error) {
    // The size is tested first because png_sig_cmp reads eight bytes. They are not consumed: the
    // cursor starts at 0 and libpng reads the signature again.
    if (!data || size < 8 || png_sig_cmp(data, 0, 8) != 0) {
        set_error(error, "not a PNG file");
        return false;
    }
    ErrorSink sink{};
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, &sink, on_png_error, on_png_warning);
    if (!png) {
        set_error(error, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        set_error(error, "out of memory");
        return false;
    }
    png_set_user_limits(png, max_png_side, max_png_side);
    ReadCursor cursor{data, size, 0};
    png_set_read_fn(png, &cursor, read_from_memory);

    png_uint_32 width = 0, height = 0;
    bool ok = run_read_header(png, info, &width, &height);
    // Checked before any pixel memory is reserved. 32768 x 4096 is exactly 2^27 pixels and still
    // passes. The text goes into the sink so that the shared failure exit below reports it.
    if (ok && (width == 0 || height == 0 || size_t{width} * height > max_png_pixels)) {
        std::snprintf(sink.message, sizeof sink.message, "PNG too large");
        ok = false;
    }
    Image image;
    std::vector<png_bytep> rows;
    if (ok) {
        image.width = static_cast<int>(width);
        image.height = static_cast<int>(height);
        image.rgba.assign(size_t{width} * height * 4, 0);
        rows.resize(height);
        for (png_uint_32 y = 0; y < height; ++y) rows[y] = image.rgba.data() + size_t{y} * width * 4;
        ok = run_read_rows(png, info, rows.data());
    }
    // Reached on success and failure alike. The caller's image is assigned after it, so a failed
    // decode leaves that image as it was.
    png_destroy_read_struct(&png, &info, nullptr);
    if (!ok) {
        set_error(error, sink.message[0] ? sink.message : "invalid PNG");
        return false;
    }
    *out = std::move(image);
    return true;
}

bool encode_png(const Image& image, std::vector<uint8_t>* out, std::string* error) {
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != size_t(image.width) * size_t(image.height) * 4) {
        set_error(error, "image size does not match its pixels");
        return false;
    }
    ErrorSink sink{};
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, on_png_error, on_png_warning);
    if (!png) {
        set_error(error, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        set_error(error, "out of memory");
        return false;
    }
    std::vector<uint8_t> bytes;
    png_set_write_fn(png, &bytes, write_to_vector, flush_nothing);
    // png_write_image wants non-const row pointers although it does not change the pixels, hence
    // the cast.
    std::vector<png_bytep> rows(image.height);
    for (int y = 0; y < image.height; ++y)
        rows[y] = const_cast<png_bytep>(image.rgba.data() + size_t(y) * image.width * 4);
    const bool ok = run_write(png, info, png_uint_32(image.width), png_uint_32(image.height),
                              rows.data());
    png_destroy_write_struct(&png, &info);
    if (!ok) {
        set_error(error, sink.message[0] ? sink.message : "PNG encoding failed");
        return false;
    }
    *out = std::move(bytes);
    return true;
}

bool save_png(const std::string& path, const Image& image, std::string* error) {
    std::vector<uint8_t> bytes;
    // Encoding comes before the open, which truncates: an image that cannot be encoded leaves an
    // existing file untouched.
    if (!encode_png(image, &bytes, error)) return false;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) {
        set_error(error, "cannot open " + path + " for writing");
        return false;
    }
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Closing flushes the stream's buffer, so a full disk may show up here rather than in write;
    // the test has to follow it.
    file.close();
    if (!file) {
        set_error(error, "cannot write " + path);
        return false;
    }
    return true;
}

}  // namespace shell
