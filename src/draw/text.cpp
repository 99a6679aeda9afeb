/*
 * Finds and loads font files, and measures and draws text whose glyphs are rasterised at a whole
 * pixel size. Font lookup reads a candidate file into memory and hands the bytes to the shell's
 * loader; the first candidate that loads wins. Measuring and drawing both take their size from
 * text_scale and their face from select_font, so the width used for anchoring belongs to the
 * glyphs that get drawn. The DrawState supplies the fonts and the pixel scale, which has to be
 * nonzero because snapping divides by it.
 */
#include "draw/text.h"

#include <cmath>
#include <cstdlib>
#include <cstdio>

#include "draw/round_nearest.h"
#include "shell/font_lookup.h"

namespace {

// The text's centre line lies this fraction of the size above the baseline.
constexpr float baseline_below_centre = 0.36f;
constexpr float min_pixel_size = 4.0f;
constexpr float max_pixel_size = 65535.0f;

const char* const fixed_font_directories[] = {"/System/Library/Fonts/Supplemental",
                                              "/usr/share/fonts/truetype/dejavu"};

// Plain C stdio: reading a directory or a vanishing file must fail quietly,
// where stream iterators would throw.
std::optional<std::vector<uint8_t>> read_file(const std::filesystem::path& path) {
    // This overload reports a failed lookup as false instead of throwing. An empty regular file
    // still passes and yields an empty vector, not nullopt.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    std::FILE* file = std::fopen(path.string().c_str(), "rb");
    if (!file) return std::nullopt;
    std::vector<uint8_t> bytes;
    uint8_t chunk[1 << 16];
    size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    // fread returns 0 at the end of the file and on an error alike; ferror tells them apart and
    // has to be asked before fclose ends the stream.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) return std::nullopt;
    return bytes;
}

float snap(float v, float pixel_scale) { return round_nearest(v * pixel_scale) / pixel_scale; }

}  // namespace

std::vector<std::filesystem::path> font_directories() {
    std::vector<std::filesystem::path> dirs;
    if (const char* windir = std::getenv("WINDIR")) dirs.push_back(std::filesystem::path(windir) / "Fonts");
    for (const char* dir : fixed_font_directories) dirs.emplace_back(dir);
    return dirs;
}

std::optional<FoundFont> find_font_in(const std::vector<std::filesystem::path>& directories,
                                      std::span<const std::string_view> names) {
    for (const std::filesystem::path& dir : directories) {
        for (std::string_view name : names) {
            std::filesystem::path path = dir / std::filesystem::path(name);
            const std::optional<std::vector<uint8_t>> bytes = read_file(path);
            if (!bytes) continue;
            shell::Font font;
            if (!shell::load_font(bytes->data(), bytes->size(), &font, nullptr)) continue;
            return FoundFont{font, std::move(path)};
        }
    }
    return std::nullopt;
}

std::optional<shell::Font> find_system_font(std::span<const std::string_view> names) {
    if (std::optional<FoundFont> found = find_font_in(font_directories(), names)) return found->font;
    return std::nullopt;
}

std::optional<shell::Font> find_system_font(std::span<const std::string_view> names, FontWeight weight) {
    // The weight only steers this system lookup. The fallback below goes by file name alone, so
    // the caller has to pass names that suit the weight.
    for (const std::filesystem::path& path : shell::sans_font_files(weight == FontWeight::bold)) {
        const std::optional<std::vector<uint8_t>> bytes = read_file(path);
        shell::Font font;
        if (bytes && shell::load_font(bytes->data(), bytes->size(), &font, nullptr)) return font;
    }
    return find_system_font(names);
}

// Size 13 at pixel scale 1.25 is 16.25 pixels, so pixel_size is 16 and scale is 13 / 16 = 0.8125.
// Size 2 at pixel scale 1 is raised to 4 pixels and drawn at scale 0.5.
TextScale text_scale(float size, float pixel_scale) {
    float p = round_nearest(size * pixel_scale);
    if (!(p >= min_pixel_size)) p = min_pixel_size;  // NaN too
    TextScale out;
    out.scale = size / p;
    out.pixel_size = uint16_t(std::min(p, max_pixel_size));
    return out;
}

shell::Font select_font(const DrawState& state, bool bold) {
    if (bold && state.bold_font) return *state.bold_font;
    if (state.regular_font) return *state.regular_font;
    return shell::default_font();
}

float text_width(const DrawState& state, std::string_view text, float size, bool bold) {
    const TextScale ts = text_scale(size, state.pixel_scale);
    return shell::measure_text(select_font(state, bold), text, ts.pixel_size, ts.scale).width;
}

TextOrigin text_origin(const DrawState& state, std::string_view text, float x, float y, float size,
                       bool bold, float anchor) {
    // The shift comes before snapping, because a measured width need not be a whole number of
    // pixels.
    if (anchor > 0.0f) x -= anchor * text_width(state, text, size, bold);
    const float s = state.pixel_scale;
    // For y = 20 and size 10 the baseline is 23.6; at pixel scale 1.5 that is 35.4 pixels, snapped
    // to 35, or about 23.33 units.
    return {snap(x, s), snap(y + baseline_below_centre * size, s)};
}

void draw_text(const DrawState& state, std::string_view text, float x, float y, float size,
               bool bold, const Rgba& color, float anchor) {
    const TextOrigin origin = text_origin(state, text, x, y, size, bold, anchor);
    if (text.empty()) return;
    const TextScale ts = text_scale(size, state.pixel_scale);
    shell::draw_text(select_font(state, bold), text, origin.x, origin.baseline_y, ts.pixel_size,
                     ts.scale, ts.scale, shell::to_color8(color.r, color.g, color.b, color.a));
}
