// Text on the drawing layer: FreeType faces loaded from bytes and the
// built-in face, one glyph cache for both, measuring and drawing that share
// the same layout so a measured width is exactly the drawn width.
//
// Measuring rasterises into CPU memory only; GL textures are created when a
// glyph is first drawn, so measuring works without a GL context.
//
// Every frame measures and draws the same texts again, so laid-out lines are
// cached by font, raster size and bytes: a hit costs a hash of the bytes and
// no allocation. In front of that cache, the last frame's lookups are kept
// in their order in one block of memory: a frame that repeats them reads
// that block front to back, where the cache's sets, lines and quads lie
// scattered and have left the processor's caches since the last frame.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "shell/same_bytes.h"
#include "shell/text.h"
#include "shell/text_glyphs.h"
#include "text/utf8.h"

namespace shell {
namespace {

using text_detail::AtlasSlot;
using text_detail::FaceMetrics;
using text_detail::GlyphBitmap;
using text_detail::line_cache_sets;
using text_detail::line_cache_ways;

// Larger glyphs are rasterised at this size and scaled up: a bitmap must fit
// an atlas page, and text this large is not on screen in practice.
constexpr int max_glyph_raster = 512;

struct LoadedFace {
    std::vector<uint8_t> bytes;  // FreeType reads from this for the face's lifetime
    FT_Face face = nullptr;
    int current_size = 0;
    std::unordered_map<uint64_t, int> kerning;  // by raster size and glyph pair
};

struct CachedGlyph {
    GlyphBitmap bitmap;
    uint32_t glyph_index = 0;  // for kerning; 0 for the built-in face
    AtlasSlot slot;
    bool placed = false;
};

struct PlacedGlyph {
    CachedGlyph* glyph;  // glyphs are never evicted and map nodes never move
    int pen_x;           // raster pixels from the start of the line
};

// A glyph of a line as drawn, in raster pixels: its bitmap's place from the
// line's origin and its place in the atlas, copied once every glyph of the
// line is in the atlas (slots never move), so drawing reads only the line.
struct LineQuad {
    int left, top, width, height;
    int page, atlas_x, atlas_y;
};

// One line of text as laid out at one raster size, with the face's vertical
// metrics at that size.
struct CachedLine {
    uint64_t hash = 0;
    int font = 0;
    int raster = 0;
    std::string text;
    std::vector<PlacedGlyph> glyphs;
    bool in_atlas = false;  // quads hold every glyph with an atlas slot
    std::vector<LineQuad> quads;
    int advance = 0;
    FaceMetrics metrics;
    uint64_t last_use = 0;
};

// A line as one lookup of a frame found it: what measuring needs and, for a
// lookup that drew it, its quads. A line's layout depends only on the font,
// the raster size and the bytes, and atlas slots never move, so a copy stays
// true until a font is loaded.
struct ReplayEntry {
    int font = 0;
    int raster = 0;
    uint32_t text_at = 0, text_size = 0;   // in ReplayLog::bytes
    uint32_t quads_at = 0, quad_count = 0;  // in ReplayLog::quads
    bool has_quads = false;
    int advance = 0;
    FaceMetrics metrics;
};

// Lookups in order, their bytes and quads in pools filled in the same order.
struct ReplayLog {
    std::vector<ReplayEntry> entries;
    std::vector<char> bytes;
    std::vector<LineQuad> quads;

    void clear() {
        entries.clear();
        bytes.clear();
        quads.clear();
    }
    // Keeps the first n entries and their share of the pools.
    void keep_first(size_t n) {
        if (n >= entries.size()) return;
        bytes.resize(entries[n].text_at);
        quads.resize(entries[n].quads_at);
        entries.resize(n);
    }
    void append(int font, int raster, std::string_view text, int advance, const FaceMetrics& metrics,
                const LineQuad* line_quads, size_t quad_count, bool has_quads) {
        ReplayEntry e;
        e.font = font;
        e.raster = raster;
        e.text_at = uint32_t(bytes.size());
        e.text_size = uint32_t(text.size());
        e.quads_at = uint32_t(quads.size());
        e.quad_count = uint32_t(quad_count);
        e.has_quads = has_quads;
        e.advance = advance;
        e.metrics = metrics;
        bytes.insert(bytes.end(), text.begin(), text.end());
        quads.insert(quads.end(), line_quads, line_quads + quad_count);
        entries.push_back(e);
    }
    bool matches(const ReplayEntry& e, int font, int raster, std::string_view text, bool drawing) const {
        return e.font == font && e.raster == raster && e.text_size == text.size() &&
               (e.has_quads || !drawing) &&
               (text.empty() ||
                same_bytes(bytes.data() + e.text_at, text.data(), text.size()));
    }
};

// Bounds the log where no frame ever ends (tests, tools measuring texts).
constexpr size_t max_replay_entries = 1024;
// How far past a changed lookup the last frame's next ones are looked for:
// enough for a text that appears or goes away, such as a unit or a tooltip.
constexpr size_t replay_lookahead = 8;

struct LineReplay {
    // This frame's lookups so far; until the frame looks up anything else,
    // followed by the rest of the last frame's, which this frame repeated.
    ReplayLog log;
    size_t at = 0;  // this frame's lookups so far, while it repeats the last
    // Once the frame differs: the last frame's lookups, and where in them
    // the next lookup is looked for first.
    bool differs = false;
    ReplayLog last;
    size_t last_at = 0;
};

struct TextLayer {
    FT_Library library = nullptr;
    std::vector<std::unique_ptr<LoadedFace>> faces;
    std::unordered_map<uint64_t, CachedGlyph> glyphs;
    float display_scale = 1.0f;
    // Set-associative: a line may only live in the ways of the set its hash
    // picks, and a miss replaces the set's least recently used way, so the
    // cache never holds more than its fixed number of lines.
    std::vector<CachedLine> lines = std::vector<CachedLine>(line_cache_sets * line_cache_ways);
    // Each line's hash with the lowest bit set, 0 for an unused way: a set's
    // tags share one cache line, so a lookup reads only the line it finds.
    std::vector<uint64_t> tags = std::vector<uint64_t>(line_cache_sets * line_cache_ways, 0);
    uint64_t line_clock = 0;
    text_detail::LineCacheStats line_stats;
    LineReplay replay;
    // Counts the times laid-out lines were forgotten (a font was loaded): a
    // line's glyphs follow from its font, size and bytes within one.
    uint32_t layout_generation = 0;
};

TextLayer& layer() {
    static TextLayer instance;
    return instance;
}

LoadedFace* face_of(Font font) {
    auto& faces = layer().faces;
    if (font.id < 0 || font.id >= int(faces.size())) return nullptr;
    return faces[size_t(font.id)].get();
}

void use_size(LoadedFace& face, int raster) {
    if (face.current_size == raster) return;
    FT_Set_Pixel_Sizes(face.face, 0, FT_UInt(raster));
    face.current_size = raster;
}

uint64_t glyph_key(Font font, int raster, uint32_t code_point) {
    return (uint64_t(uint16_t(font.id + 1)) << 48) | (uint64_t(uint16_t(raster)) << 32) | code_point;
}

GlyphBitmap rasterise_face_glyph(LoadedFace& face, uint32_t glyph_index, int raster) {
    GlyphBitmap out;
    use_size(face, raster);
    // Light hinting snaps vertically only, which keeps the face's shapes and
    // whole-pixel advances; embedded bitmaps are skipped for uniform output.
    if (FT_Load_Glyph(face.face, glyph_index, FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP) != 0)
        return out;
    FT_GlyphSlot slot = face.face->glyph;
    out.advance = int(std::lround(slot->advance.x / 64.0));
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return out;
    const FT_Bitmap& bitmap = slot->bitmap;
    out.width = int(bitmap.width);
    out.height = int(bitmap.rows);
    out.left = slot->bitmap_left;
    out.top = slot->bitmap_top;
    out.coverage.resize(size_t(out.width) * out.height);
    for (int y = 0; y < out.height; ++y) {
        const uint8_t* row = bitmap.buffer + ptrdiff_t(y) * bitmap.pitch;
        uint8_t* dst = out.coverage.data() + size_t(y) * out.width;
        if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
            for (int x = 0; x < out.width; ++x) dst[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
        } else if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
            std::copy(row, row + out.width, dst);
        }
    }
    return out;
}

CachedGlyph& cached_glyph(Font font, int raster, uint32_t code_point) {
    TextLayer& text = layer();
    const uint64_t key = glyph_key(font, raster, code_point);
    auto found = text.glyphs.find(key);
    if (found != text.glyphs.end()) return found->second;
    CachedGlyph glyph;
    if (LoadedFace* face = face_of(font)) {
        glyph.glyph_index = FT_Get_Char_Index(face->face, code_point);
        glyph.bitmap = rasterise_face_glyph(*face, glyph.glyph_index, raster);
    } else {
        glyph.bitmap = text_detail::rasterise_builtin_glyph(code_point, raster);
    }
    return text.glyphs.emplace(key, std::move(glyph)).first->second;
}

int kerning_between(LoadedFace& face, int raster, uint32_t left, uint32_t right) {
    if (!FT_HAS_KERNING(face.face) || left == 0 || right == 0) return 0;
    // Glyph indices of scalable fonts fit 16 bits.
    const uint64_t key = (uint64_t(raster) << 32) | (uint64_t(left & 0xFFFF) << 16) | (right & 0xFFFF);
    auto found = face.kerning.find(key);
    if (found != face.kerning.end()) return found->second;
    use_size(face, raster);
    FT_Vector delta{0, 0};
    int value = 0;
    if (FT_Get_Kerning(face.face, left, right, FT_KERNING_DEFAULT, &delta) == 0)
        value = int(std::lround(delta.x / 64.0));
    face.kerning.emplace(key, value);
    return value;
}

struct RasterPlan {
    int raster = 0;         // the size glyphs are rasterised at
    float to_units = 0.0f;  // raster pixels to the caller's units
};

RasterPlan plan_raster(uint16_t pixel_size, float scale) {
    const float display = layer().display_scale;
    const int wanted = text_raster_size(pixel_size, display);
    const int raster = std::min(wanted, max_glyph_raster);
    return {raster, scale / display * (float(wanted) / float(raster))};
}

// Pen positions of every glyph in raster pixels; returns the advance width.
int lay_out(Font font, std::string_view utf8, int raster, std::vector<PlacedGlyph>* placed) {
    LoadedFace* face = face_of(font);
    if (!face) font = default_font();
    int pen = 0;
    uint32_t previous_index = 0;
    size_t pos = 0;
    while (pos < utf8.size()) {
        const uint32_t code_point = next_code_point(utf8, &pos);
        CachedGlyph& glyph = cached_glyph(font, raster, code_point);
        if (face) pen += kerning_between(*face, raster, previous_index, glyph.glyph_index);
        placed->push_back({&glyph, pen});
        pen += glyph.bitmap.advance;
        previous_index = glyph.glyph_index;
    }
    return pen;
}

FaceMetrics face_metrics(Font font, int raster) {
    LoadedFace* face = face_of(font);
    if (!face) return text_detail::builtin_face_metrics(raster);
    use_size(*face, raster);
    const FT_Size_Metrics& m = face->face->size->metrics;
    return {int(std::lround(m.ascender / 64.0)), int(std::lround(m.descender / 64.0))};
}

uint64_t line_hash(int font, int raster, std::string_view utf8) {
    constexpr uint64_t multiplier = 0x9E3779B97F4A7C15ull;
    auto mix = [](uint64_t hash, uint64_t word) {
        hash = (hash ^ word) * multiplier;
        return hash ^ (hash >> 29);
    };
    uint64_t hash = mix(uint64_t(uint32_t(font)) << 32 | uint32_t(raster), utf8.size());
    size_t at = 0;
    for (; at + 8 <= utf8.size(); at += 8) {
        uint64_t word;
        std::memcpy(&word, utf8.data() + at, 8);
        hash = mix(hash, word);
    }
    if (at < utf8.size()) {
        uint64_t word = 0;
        std::memcpy(&word, utf8.data() + at, utf8.size() - at);
        hash = mix(hash, word);
    }
    return mix(hash, 0);
}

// The line laid out with the font at the raster size, from the cache or
// laid out now. The reference stays valid until the next call.
CachedLine& laid_out_line(Font font, std::string_view utf8, int raster) {
    TextLayer& text = layer();
    const uint64_t hash = line_hash(font.id, raster, utf8);
    const uint64_t tag = hash | 1;
    const size_t first = (hash % line_cache_sets) * line_cache_ways;
    const uint64_t* tags = text.tags.data() + first;
    CachedLine* set = text.lines.data() + first;
    for (size_t way = 0; way < line_cache_ways; ++way) {
        if (tags[way] != tag) continue;
        CachedLine& line = set[way];
        if (line.hash == hash && line.font == font.id && line.raster == raster && line.text == utf8) {
            line.last_use = ++text.line_clock;
            ++text.line_stats.hits;
            return line;
        }
    }
    size_t victim = 0;
    for (size_t way = 0; way < line_cache_ways; ++way) {
        if (tags[way] == 0) {
            victim = way;
            break;
        }
        if (set[way].last_use < set[victim].last_use) victim = way;
    }
    ++text.line_stats.misses;
    CachedLine& line = set[victim];
    if (tags[victim] == 0) ++text.line_stats.lines;
    text.tags[first + victim] = tag;
    line.hash = hash;
    line.font = font.id;
    line.raster = raster;
    line.text.assign(utf8);
    line.glyphs.clear();
    line.in_atlas = false;
    line.quads.clear();
    line.advance = lay_out(font, utf8, raster, &line.glyphs);
    line.metrics = face_metrics(face_of(font) ? font : default_font(), raster);
    line.last_use = ++text.line_clock;
    return line;
}

// Puts the line's new glyphs into the atlas (one upload for all of them) and
// fills its quads.
void place_line(CachedLine& line) {
    for (const PlacedGlyph& p : line.glyphs) {
        if (!p.glyph->placed) {
            p.glyph->slot = text_detail::place_in_atlas(p.glyph->bitmap);
            p.glyph->placed = true;
        }
    }
    text_detail::upload_atlas();
    line.quads.clear();
    for (const PlacedGlyph& p : line.glyphs) {
        const GlyphBitmap& bitmap = p.glyph->bitmap;
        const AtlasSlot& slot = p.glyph->slot;
        if (slot.page < 0) continue;
        line.quads.push_back({p.pen_x + bitmap.left, bitmap.top, bitmap.width, bitmap.height,
                              slot.page, slot.x, slot.y});
    }
    line.in_atlas = true;
}

// A line for measuring, or for drawing (with its quads): valid until the
// next lookup.
struct LineView {
    int advance = 0;
    FaceMetrics metrics;
    const LineQuad* quads = nullptr;
    size_t quad_count = 0;
};

LineView view_of(const ReplayLog& log, const ReplayEntry& e) {
    return {e.advance, e.metrics, log.quads.data() + e.quads_at, e.quad_count};
}

// The line from this frame's replay of the last frame's lookups, else from
// the line cache (laid out and placed in the atlas as needed); either way
// the lookup joins this frame's replay.
LineView find_line(Font font, std::string_view utf8, int raster, bool drawing) {
    TextLayer& text = layer();
    LineReplay& replay = text.replay;
    if (!replay.differs) {
        if (replay.at < replay.log.entries.size()) {
            const ReplayEntry& e = replay.log.entries[replay.at];
            if (replay.log.matches(e, font.id, raster, utf8, drawing)) {
                ++replay.at;
                ++text.line_stats.hits;
                return view_of(replay.log, e);
            }
        }
        // The last frame's lookups move aside, those this frame repeated
        // stay in the log.
        replay.differs = true;
        std::swap(replay.log, replay.last);
        replay.log.clear();
        const size_t kept = std::min(replay.at, replay.last.entries.size());
        const ReplayLog& last = replay.last;
        replay.log.entries.assign(last.entries.begin(), last.entries.begin() + ptrdiff_t(kept));
        const size_t bytes = kept < last.entries.size() ? last.entries[kept].text_at : last.bytes.size();
        const size_t quads = kept < last.entries.size() ? last.entries[kept].quads_at : last.quads.size();
        replay.log.bytes.assign(last.bytes.begin(), last.bytes.begin() + ptrdiff_t(bytes));
        replay.log.quads.assign(last.quads.begin(), last.quads.begin() + ptrdiff_t(quads));
        replay.last_at = kept;
    }
    ReplayLog& log = replay.log;
    const bool logging = log.entries.size() < max_replay_entries;
    const ReplayLog& last = replay.last;
    const size_t end = std::min(last.entries.size(), replay.last_at + replay_lookahead);
    for (size_t i = replay.last_at; i < end; ++i) {
        const ReplayEntry& e = last.entries[i];
        if (!last.matches(e, font.id, raster, utf8, drawing)) continue;
        replay.last_at = i + 1;
        ++text.line_stats.hits;
        if (!logging) return view_of(last, e);
        log.append(e.font, e.raster, utf8, e.advance, e.metrics, last.quads.data() + e.quads_at,
                   e.quad_count, e.has_quads);
        return view_of(log, log.entries.back());
    }
    CachedLine& line = laid_out_line(font, utf8, raster);
    if (drawing && !line.in_atlas) place_line(line);
    LineView view{line.advance, line.metrics, line.quads.data(), line.quads.size()};
    if (!drawing) view.quad_count = 0;
    if (logging) {
        log.append(font.id, raster, utf8, line.advance, line.metrics, view.quads, view.quad_count,
                   drawing);
        view = view_of(log, log.entries.back());
    }
    return view;
}

void forget_replay() {
    LineReplay& replay = layer().replay;
    replay.log.clear();
    replay.last.clear();
    replay.at = replay.last_at = 0;
    replay.differs = false;
}

}  // namespace

void end_text_frame() {
    LineReplay& replay = layer().replay;
    if (!replay.differs) replay.log.keep_first(replay.at);
    replay.last.clear();
    replay.at = replay.last_at = 0;
    replay.differs = false;
}

bool load_font(const uint8_t* data, size_t size, Font* out, std::string* error) {
    auto fail = [&](const std::string& message) {
        if (error) *error = message;
        return false;
    };
    if (!data || size == 0) return fail("font data is empty");
    TextLayer& text = layer();
    if (!text.library && FT_Init_FreeType(&text.library) != 0) {
        text.library = nullptr;
        return fail("FreeType could not be initialised");
    }
    auto face = std::make_unique<LoadedFace>();
    face->bytes.assign(data, data + size);
    const FT_Error status =
        FT_New_Memory_Face(text.library, face->bytes.data(), FT_Long(size), 0, &face->face);
    if (status != 0) return fail("not a font file (FreeType error " + std::to_string(status) + ")");
    if (!FT_IS_SCALABLE(face->face) || face->face->num_glyphs <= 0) {
        FT_Done_Face(face->face);
        return fail("font has no scalable glyphs");
    }
    if (FT_Select_Charmap(face->face, FT_ENCODING_UNICODE) != 0 && face->face->num_charmaps > 0)
        FT_Set_Charmap(face->face, face->face->charmaps[0]);
    text.faces.push_back(std::move(face));
    out->id = int(text.faces.size()) - 1;
    // Lines laid out for this handle before it named a face used the
    // built-in face.
    text_detail::clear_line_cache();
    return true;
}

Font default_font() { return Font{-1}; }

void set_text_display_scale(float scale) { layer().display_scale = scale > 0.0f ? scale : 1.0f; }

uint16_t text_raster_size(uint16_t pixel_size, float display_scale) {
    if (!(display_scale > 0.0f)) display_scale = 1.0f;
    const float raster = std::ceil(float(pixel_size) * display_scale);
    if (!(raster >= 1.0f)) return 1;
    return raster >= 65535.0f ? uint16_t(65535) : uint16_t(raster);
}

TextDimensions measure_text(Font font, std::string_view utf8, uint16_t pixel_size, float scale) {
    if (pixel_size == 0) return {};
    const RasterPlan plan = plan_raster(pixel_size, scale);
    const LineView line = find_line(font, utf8, plan.raster, false);
    TextDimensions out;
    out.width = float(line.advance) * plan.to_units;
    out.height = float(line.metrics.ascender - line.metrics.descender) * plan.to_units;
    out.offset_y = float(line.metrics.ascender) * plan.to_units;
    return out;
}

namespace {

uint32_t float_bits(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

// What decides the regions of some of a line's glyphs as draw_text places
// them: the line (font, raster size, bytes, within a layout generation), the
// glyphs, where and how large the line is drawn, the tint and the atlas page.
struct GlyphsKey {
    static constexpr size_t fixed_words = 14;
    static constexpr size_t max_text_bytes = 256;
    uint32_t words[fixed_words + max_text_bytes / 4];
    uint32_t count = 0;
};

bool make_glyphs_key(GlyphsKey* key, int font, int raster, std::string_view utf8, float x,
                     float baseline_y, float to_units_x, float to_units_y, Color8 color,
                     Texture page, size_t first, size_t count) {
    if (utf8.size() > GlyphsKey::max_text_bytes) return false;
    uint32_t* w = key->words;
    uint32_t tint;
    std::memcpy(&tint, &color, sizeof tint);
    const uint32_t fixed[GlyphsKey::fixed_words] = {
        layer().layout_generation, uint32_t(font), uint32_t(raster), float_bits(x),
        float_bits(baseline_y), float_bits(to_units_x), float_bits(to_units_y), tint,
        uint32_t(page.id), uint32_t(page.width), uint32_t(page.height), uint32_t(first),
        uint32_t(count), uint32_t(utf8.size())};
    std::memcpy(w, fixed, sizeof fixed);
    const size_t text_words = (utf8.size() + 3) / 4;
    w[GlyphsKey::fixed_words + text_words - (text_words > 0 ? 1 : 0)] = 0;  // zero the padding
    std::memcpy(w + GlyphsKey::fixed_words, utf8.data(), utf8.size());
    key->count = uint32_t(GlyphsKey::fixed_words + text_words);
    return true;
}

}  // namespace

void draw_text(Font font, std::string_view utf8, float x, float baseline_y, uint16_t pixel_size,
               float scale_x, float scale_y, Color8 color) {
    if (pixel_size == 0 || utf8.empty()) return;
    const RasterPlan plan_x = plan_raster(pixel_size, scale_x);
    const float to_units_y = plan_raster(pixel_size, scale_y).to_units;
    const LineView line = find_line(font, utf8, plan_x.raster, true);
    // The glyphs of one atlas page as one draw, in chunks of a bounded size.
    // Where an idle frame draws the same glyphs the same way as the last
    // one, the draw repeats without its regions being made again.
    constexpr size_t chunk = keyed_regions_max;
    GlyphsKey key;
    size_t i = 0;
    while (i < line.quad_count) {
        const int page = line.quads[i].page;
        size_t end = i + 1;
        while (end < line.quad_count && end - i < chunk && line.quads[end].page == page) ++end;
        const Texture texture = text_detail::atlas_texture(page);
        const bool keyed = make_glyphs_key(&key, font.id, plan_x.raster, utf8, x, baseline_y,
                                           plan_x.to_units, to_units_y, color, texture, i, end - i);
        if (!keyed || !repeat_texture_regions(texture, key.words, key.count, end - i)) {
            TextureRegion regions[chunk];
            for (size_t k = i; k < end; ++k) {
                const LineQuad& q = line.quads[k];
                regions[k - i] = {x + float(q.left) * plan_x.to_units,
                                  baseline_y - float(q.top) * to_units_y,
                                  float(q.width) * plan_x.to_units,
                                  float(q.height) * to_units_y,
                                  float(q.atlas_x),
                                  float(q.atlas_y),
                                  float(q.width),
                                  float(q.height)};
            }
            if (keyed)
                draw_texture_regions(texture, regions, end - i, color, key.words, key.count);
            else
                draw_texture_regions(texture, regions, end - i, color);
        }
        i = end;
    }
}

size_t glyph_cache_size() { return layer().glyphs.size(); }

namespace text_detail {

LineCacheStats line_cache_stats() { return layer().line_stats; }

void clear_line_cache() {
    TextLayer& text = layer();
    std::fill(text.tags.begin(), text.tags.end(), 0);
    text.line_stats.lines = 0;
    ++text.layout_generation;
    forget_replay();
}

}  // namespace text_detail

}  // namespace shell
