// The byte-color line reader and the two file readers on arbitrary bytes,
// both as text and through the file reader on real files: a regular file,
// a symlink to it, a FIFO and a file grown past the read limit. Besides not
// crashing or blocking, whatever they accept must write back as text that
// reads to the same value.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "color/color_format.h"
#include "store/byte_color.h"
#include "store/palette_file.h"
#include "store/state_file.h"
#include "store/text_file.h"

namespace {

namespace fs = std::filesystem;

void check_texts(std::string_view bytes) {
    if (const auto color = parse_byte_color(bytes)) {
        std::string line = std::to_string(color->r) + ", " + std::to_string(color->g) + ", " +
                           std::to_string(color->b);
        if (color->a) line += ", " + std::to_string(*color->a);
        if (parse_byte_color(line) != color) std::abort();
    }

    const Palette palette = parse_palette_text(bytes);
    const std::string written = palette_text(palette);
    if (palette_text(parse_palette_text(written)) != written) std::abort();

    if (const auto record = parse_state_text(bytes)) {
        if (record->format >= color_format_count || record->always_on_top > 1 ||
            record->dim_outside_range > 1) {
            std::abort();
        }
        if (parse_state_text(state_text(*record)) != record) std::abort();
    }
}

const fs::path& work_dir() {
    static const fs::path dir = [] {
        std::string pattern = (fs::temp_directory_path() / "zed-fuzz-store-XXXXXX").string();
        return fs::path(mkdtemp(pattern.data()));
    }();
    return dir;
}

// The first byte picks how the rest reaches the reader.
void check_file(std::string_view selector_and_bytes) {
    if (selector_and_bytes.empty()) return;
    const unsigned kind = static_cast<unsigned char>(selector_and_bytes[0]) % 4;
    std::string bytes(selector_and_bytes.substr(1));
    const fs::path dir = work_dir();
    const fs::path file = dir / "data.txt";
    const fs::path target = dir / "state.txt";
    std::error_code ignored;
    fs::remove(target, ignored);
    fs::remove(file, ignored);
    if (kind == 3 && !bytes.empty()) {
        while (bytes.size() <= text_file_read_limit) bytes += bytes;
    }
    if (kind == 2) {
        if (mkfifo(target.c_str(), 0600) != 0) std::abort();
    } else {
        std::ofstream(kind == 1 ? file : target, std::ios::binary) << bytes;
        if (kind == 1) fs::create_symlink(file, target);
    }

    const TextFileRead read = read_text_file(target);
    if (kind == 2) {
        if (read.status != ReadStatus::not_regular) std::abort();
    } else if (read.ok()) {
        // A prefix of at most the limit, cut at most three bytes short of it.
        if (read.text.size() > text_file_read_limit) std::abort();
        if (std::string_view(bytes).substr(0, read.text.size()) != read.text) std::abort();
        if (bytes.size() > read.text.size() + 3 && read.text.size() + 3 < text_file_read_limit) std::abort();
    } else if (read.status != ReadStatus::not_utf8) {
        std::abort();
    }
    if (const auto record = load_state(target)) {
        if (!read.ok() || parse_state_text(read.text) != record) std::abort();
    }
    const Palette palette = load_palette(target);
    if (palette_text(palette) != palette_text(parse_palette_text(read.ok() ? read.text : ""))) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    check_texts(bytes);
    check_file(bytes);
    return 0;
}
