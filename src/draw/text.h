// Every text of the window: the system fonts, sizes in design units quantised
// to whole pixels, pixel-snapped positions, centring on a line and anchors.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "color/convert.h"  // Rgba
#include "draw/draw_state.h"
#include "shell/text.h"

inline constexpr std::array<std::string_view, 3> regular_font_candidates = {
    "segoeui.ttf", "Arial.ttf", "DejaVuSans.ttf"};
inline constexpr std::array<std::string_view, 4> bold_font_candidates = {
    "seguisb.ttf", "segoeuib.ttf", "Arial Bold.ttf", "DejaVuSans-Bold.ttf"};

// The directories searched for fonts, in order: "WINDIR" joined with "Fonts"
// (only when that variable is set), then the two fixed directories.
std::vector<std::filesystem::path> font_directories();

struct FoundFont {
    shell::Font font;
    std::filesystem::path path;
};

// Tries every name in the first directory, then every name in the next one,
// and so on; a file that cannot be read or does not load is skipped.
std::optional<FoundFont> find_font_in(const std::vector<std::filesystem::path>& directories,
                                      std::span<const std::string_view> names);
std::optional<shell::Font> find_system_font(std::span<const std::string_view> names);
// The font the window uses: on Linux fontconfig's "DejaVu Sans", then its
// "sans-serif" (so any distribution's paths work), then the file names in
// the directories above; on Windows the file names only.
enum class FontWeight { regular, bold };
std::optional<shell::Font> find_system_font(std::span<const std::string_view> names, FontWeight weight);

// The whole-pixel glyph size P for a size in design units and the factor f
// that scales glyphs rasterised at P back to that size.
struct TextScale {
    uint16_t pixel_size = 4;
    float scale = 0;
};
TextScale text_scale(float size, float pixel_scale);

// Bold falls back to the regular face, and either to the built-in face.
shell::Font select_font(const DrawState& state, bool bold);

// Where draw_text puts the start of the baseline: anchored, then snapped to
// physical pixels. y is the text's centre line.
struct TextOrigin {
    float x = 0;
    float baseline_y = 0;
};
TextOrigin text_origin(const DrawState& state, std::string_view text, float x, float y, float size,
                       bool bold, float anchor);

// Advance width in design units, exactly as draw_text measures for anchoring.
float text_width(const DrawState& state, std::string_view text, float size, bool bold);

// Anchor 0 starts the text at x, 0.5 centres it on x, 1 ends it at x.
void draw_text(const DrawState& state, std::string_view text, float x, float y, float size,
               bool bold, const Rgba& color, float anchor);
