// Internal to the text layer: a rasterised glyph as the atlas receives it, the
// built-in face's rasteriser, and the glyph atlas.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "shell/gfx.h"

namespace shell::text_detail {

// Coverage bitmap of one glyph at one raster size, in raster pixels.
struct GlyphBitmap {
    int width = 0;
    int height = 0;
    int left = 0;     // from the pen position to the bitmap's left edge
    int top = 0;      // from the baseline up to the bitmap's top edge
    int advance = 0;  // pen movement after the glyph
    std::vector<uint8_t> coverage;  // width * height, 0..255, rows top to bottom
};

struct FaceMetrics {
    int ascender = 0;   // above the baseline, positive
    int descender = 0;  // below the baseline, negative
};

// The built-in face: our own 5 x 7 dot font (with two descender rows) for
// ASCII 32..126 and the degree sign; anything else is drawn as a box.
GlyphBitmap rasterise_builtin_glyph(uint32_t code_point, int raster_size);
FaceMetrics builtin_face_metrics(int raster_size);

// The cache of laid-out lines: line_cache_sets sets of line_cache_ways lines.
inline constexpr size_t line_cache_sets = 128;
inline constexpr size_t line_cache_ways = 8;

struct LineCacheStats {
    size_t lines = 0;  // lines held now
    uint64_t hits = 0;
    uint64_t misses = 0;
};
LineCacheStats line_cache_stats();
// Forgets every laid-out line; glyphs stay cached.
void clear_line_cache();

// Where a glyph landed in the atlas.
struct AtlasSlot {
    int page = -1;
    int x = 0;
    int y = 0;
};

// Copies the glyph into an atlas page (white, alpha = coverage) and returns
// where. Only CPU memory is touched; upload_atlas() makes the GL textures
// current.
AtlasSlot place_in_atlas(const GlyphBitmap& glyph);
void upload_atlas();
Texture atlas_texture(int page);

}  // namespace shell::text_detail
