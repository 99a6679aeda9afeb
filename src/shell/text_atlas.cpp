// The glyph atlas: RGBA pages of white texels whose alpha is the coverage,
// packed in shelves. Pages live in CPU memory and are uploaded on demand, so
// glyphs can be placed before a GL context exists.
#include <algorithm>
#include <memory>

#include "shell/text_glyphs.h"

namespace shell::text_detail {
namespace {

constexpr int page_size = 512;
constexpr int glyph_padding = 1;  // transparent texels around each glyph for linear filtering

struct AtlasPage {
    std::vector<uint8_t> rgba;
    Texture texture;
    bool created = false;
    // Rows holding glyphs placed since the last upload (empty: top >= bottom).
    int dirty_top = 0, dirty_bottom = 0;
    int shelf_y = 0;       // top of the current shelf
    int shelf_height = 0;  // tallest glyph on it, padding included
    int cursor_x = 0;
};

std::vector<std::unique_ptr<AtlasPage>> pages;

std::unique_ptr<AtlasPage> new_page() {
    auto page = std::make_unique<AtlasPage>();
    // Transparent white rather than transparent black: filtering at glyph
    // edges then blends toward white and never darkens the text's rim.
    page->rgba.resize(size_t(page_size) * page_size * 4);
    for (size_t i = 0; i < page->rgba.size(); i += 4) {
        page->rgba[i] = page->rgba[i + 1] = page->rgba[i + 2] = 255;
        page->rgba[i + 3] = 0;
    }
    return page;
}

bool fit_on_page(AtlasPage& page, int w, int h, int* x, int* y) {
    if (page.cursor_x + w > page_size) {
        page.shelf_y += page.shelf_height;
        page.shelf_height = 0;
        page.cursor_x = 0;
    }
    if (page.shelf_y + h > page_size || w > page_size) return false;
    *x = page.cursor_x;
    *y = page.shelf_y;
    page.cursor_x += w;
    page.shelf_height = std::max(page.shelf_height, h);
    return true;
}

}  // namespace

AtlasSlot place_in_atlas(const GlyphBitmap& glyph) {
    AtlasSlot slot;
    if (glyph.width <= 0 || glyph.height <= 0) return slot;
    const int w = std::min(glyph.width + 2 * glyph_padding, page_size);
    const int h = std::min(glyph.height + 2 * glyph_padding, page_size);
    int x = 0, y = 0;
    if (pages.empty() || !fit_on_page(*pages.back(), w, h, &x, &y)) {
        pages.push_back(new_page());
        if (!fit_on_page(*pages.back(), w, h, &x, &y)) return slot;
    }
    AtlasPage& page = *pages.back();
    slot.page = int(pages.size()) - 1;
    slot.x = x + glyph_padding;
    slot.y = y + glyph_padding;
    const int copy_w = std::min(glyph.width, page_size - slot.x);
    const int copy_h = std::min(glyph.height, page_size - slot.y);
    for (int row = 0; row < copy_h; ++row) {
        const uint8_t* src = glyph.coverage.data() + size_t(row) * glyph.width;
        uint8_t* dst = page.rgba.data() + (size_t(slot.y + row) * page_size + slot.x) * 4;
        for (int col = 0; col < copy_w; ++col) dst[col * 4 + 3] = src[col];
    }
    const int top = slot.y, bottom = slot.y + copy_h;
    if (page.dirty_top >= page.dirty_bottom) {
        page.dirty_top = top;
        page.dirty_bottom = bottom;
    } else {
        page.dirty_top = std::min(page.dirty_top, top);
        page.dirty_bottom = std::max(page.dirty_bottom, bottom);
    }
    return slot;
}

void upload_atlas() {
    for (auto& page : pages) {
        if (!page->created) {
            page->texture = create_texture(page_size, page_size, page->rgba.data());
            page->created = true;
        } else if (page->dirty_top < page->dirty_bottom) {
            // Only the new glyphs' rows, and without submitting the draws
            // recorded so far: none of them samples the new glyphs' texels.
            const size_t row_bytes = size_t(page_size) * 4;
            add_to_texture(page->texture, page->dirty_top, page->dirty_bottom - page->dirty_top,
                           page->rgba.data() + size_t(page->dirty_top) * row_bytes);
        }
        page->dirty_top = page->dirty_bottom = 0;
    }
}

Texture atlas_texture(int page) {
    if (page < 0 || page >= int(pages.size())) return {};
    return pages[size_t(page)]->texture;
}

}  // namespace shell::text_detail
