// The software backend of the drawing layer: submits frame lists to the
// rasteriser (raster.cpp), into a framebuffer that the window shell presents:
// the window surface's own pixels where the shell lends them, else memory of
// its own. A frame that follows a finished one is drawn only where it
// differs from it (frame_damage.h), and only that is presented.
#include "shell/gfx_soft.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

#include "shell/frame_occlusion.h"
#include "shell/gfx_backend.h"
#include "shell/raster.h"
#include "shell/shape_shader.h"

namespace shell {
namespace {

struct SoftMaterial {
    FragmentProgram program = nullptr;  // null: the default material
    bool alpha_blend = true;
};

struct SoftTexture {
    std::vector<uint8_t> pixels;  // rows top to bottom
    int width = 0, height = 0;
    bool opaque = false;  // every texel's alpha is 255
};

struct SoftState {
    std::vector<SoftMaterial> materials;
    std::vector<SoftTexture> textures;  // by slot
    // The framebuffer frames are drawn into: `lent` when the shell lent
    // memory of the frame's size, else `own` (RGBA).
    soft::Target target;
    std::vector<uint8_t> own;
    soft::Target lent;
    // The last finished frame, which the framebuffer shows, and its items.
    FrameList shown;
    std::vector<FrameItem> shown_items;
    bool shown_valid = false;
    // Part of the frame being drawn went in without a limit.
    bool drew_whole = false;
    std::vector<FrameItem> items;
    std::vector<PixelRect> command_boxes;
    std::vector<CommandFill> fills;  // by command
    std::vector<Occluder> occluders;
    std::vector<DrawPart> parts;
    std::vector<PixelRect> pieces;  // the damage without its overlaps
    soft::Damage damage;
    // The damage check: every frame drawn in full as well, and compared.
    bool check = false;
    std::vector<uint8_t> reference;
    soft::DamageCheck check_counts;
};

SoftState soft_state;

void soft_shutdown() {
    const bool check = soft_state.check;
    const soft::DamageCheck counts = soft_state.check_counts;
    soft_state = SoftState{};
    soft_state.check = check;
    soft_state.check_counts = counts;
}

bool soft_init(std::string*) {
    soft_shutdown();
    soft_state.materials.push_back(SoftMaterial{});
    soft::set_row_program(shape_fragment, soft::shape_row, soft::shape_pair, soft::shape_terms);
    return true;
}

bool soft_create_material(int slot, const char*, FragmentProgram program,
                          const std::vector<UniformDesc>&, bool alpha_blend, std::string* error) {
    if (!program) {
        *error = "fragment shader: the software renderer needs the material's C++ fragment "
                 "program";
        return false;
    }
    if (soft_state.materials.size() <= static_cast<size_t>(slot))
        soft_state.materials.resize(static_cast<size_t>(slot) + 1);
    soft_state.materials[slot] = {program, alpha_blend};
    return true;
}

// Whether every pixel's alpha is 255: eight pixels a step, ANDed in lanes
// that do not wait on each other; cheap beside making the pixels.
bool opaque_pixels(const uint8_t* rgba, size_t pixels) {
    const size_t bytes = pixels * 4;
    uint64_t a = ~0ull, b = ~0ull, c = ~0ull, d = ~0ull;
    size_t i = 0;
    for (; i + 32 <= bytes; i += 32) {
        uint64_t w0, w1, w2, w3;
        std::memcpy(&w0, rgba + i, 8);
        std::memcpy(&w1, rgba + i + 8, 8);
        std::memcpy(&w2, rgba + i + 16, 8);
        std::memcpy(&w3, rgba + i + 24, 8);
        a &= w0, b &= w1, c &= w2, d &= w3;
    }
    uint8_t all[8];
    const uint64_t lanes = a & b & c & d;
    std::memcpy(all, &lanes, 8);
    uint8_t alpha = all[3] & all[7];
    for (; i < bytes; i += 4) alpha &= rgba[i + 3];
    return alpha == 255;
}

void soft_create_texture(int slot, int width, int height, const uint8_t* rgba) {
    if (soft_state.textures.size() <= static_cast<size_t>(slot))
        soft_state.textures.resize(static_cast<size_t>(slot) + 1);
    SoftTexture& texture = soft_state.textures[slot];
    texture.pixels.assign(rgba, rgba + static_cast<size_t>(width) * height * 4);
    texture.width = width;
    texture.height = height;
    texture.opaque = opaque_pixels(rgba, static_cast<size_t>(width) * height);
}

void soft_update_texture(int slot, int, int, const uint8_t* rgba) {
    SoftTexture& texture = soft_state.textures[slot];
    std::memcpy(texture.pixels.data(), rgba, texture.pixels.size());
    texture.opaque = opaque_pixels(rgba, texture.pixels.size() / 4);
}

void soft_update_rows(int slot, int width, int y, int rows, const uint8_t* rgba) {
    const size_t row_bytes = static_cast<size_t>(width) * 4;
    SoftTexture& texture = soft_state.textures[slot];
    std::memcpy(texture.pixels.data() + static_cast<size_t>(y) * row_bytes, rgba,
                static_cast<size_t>(rows) * row_bytes);
    // Only the new rows are looked at: a texture with translucent texels
    // elsewhere stays counted as translucent, even if these replace them.
    texture.opaque = texture.opaque && opaque_pixels(rgba, static_cast<size_t>(rows) * width);
}

bool soft_take_texture(int slot, std::vector<uint8_t>& rgba) {
    SoftTexture& texture = soft_state.textures[slot];
    if (rgba.size() != texture.pixels.size()) return false;
    texture.pixels.swap(rgba);
    texture.opaque = opaque_pixels(texture.pixels.data(), texture.pixels.size() / 4);
    return true;
}

void soft_destroy_texture(int slot) { soft_state.textures[slot] = SoftTexture{}; }

size_t framebuffer_bytes(const soft::Target& target) {
    return static_cast<size_t>(target.width) * target.height * 4;
}

// The damage check's framebuffer, in the order of the one it is compared with.
soft::Target reference_target() {
    const soft::Target& target = soft_state.target;
    soft_state.reference.resize(framebuffer_bytes(target));
    return {soft_state.reference.data(), target.width, target.height, target.order};
}

// The framebuffer follows the size the shell sets: the lent memory when it
// has that size, else the backend's own. Pixels it did not hold before start
// black, and the next frame is drawn whole.
void prepare_target(int width, int height) {
    const soft::Target& lent = soft_state.lent;
    soft::Target next;
    if (lent.pixels && lent.width == width && lent.height == height) {
        next = lent;
    } else {
        const size_t bytes = static_cast<size_t>(width) * height * 4;
        if (soft_state.own.size() != bytes) soft_state.own.assign(bytes, 0);
        next = {soft_state.own.data(), width, height, soft::PixelOrder::rgba};
    }
    soft::Target& target = soft_state.target;
    if (next.pixels == target.pixels && next.width == target.width &&
        next.height == target.height && next.order == target.order)
        return;
    target = next;
    soft::clear(target, {0, 0, 0, 255});
    if (soft_state.check) soft::clear(reference_target(), {0, 0, 0, 255});
    soft_state.shown_valid = false;
}

constexpr PixelRect no_limit{0, 0, INT32_MAX, INT32_MAX};

// Commands [first, end), writing only the pixels in `limit`; `boxes` (one
// per command, or null) lets commands outside the limit be skipped.
int draw_commands(const FrameList& frame, size_t first, size_t end, const soft::Target& target,
                  const PixelRect& limit, const std::vector<PixelRect>* boxes) {
    int draw_calls = 0;
    for (size_t i = first; i < end; ++i) {
        const Command& command = frame.commands[i];
        if (boxes) {
            const PixelRect& box = (*boxes)[i];
            if (box.x1 <= limit.x0 || box.x0 >= limit.x1 || box.y1 <= limit.y0 ||
                box.y0 >= limit.y1)
                continue;
        }
        if (command.kind == CommandKind::clear) {
            soft::clear_rect(target, limit, command.clear_color);
            continue;
        }
        const SoftMaterial& material = soft_state.materials[command.material];
        const SoftTexture& texture = soft_state.textures[command.texture];
        soft::Draw draw = soft::command_draw(frame, command);
        draw.program = material.program;
        draw.texture = {texture.pixels.data(), texture.width, texture.height};
        draw.white_texture = command.texture == 0;
        draw.alpha_blend = material.alpha_blend;
        draw.limit = limit;
        soft::draw(target, draw);
        ++draw_calls;
    }
    return draw_calls;
}

// Below this many pixels an occluder saves less than the extra passes over
// the commands before it cost.
constexpr int64_t min_occluded_pixels = 4096;
// Likewise an overlap of two damage rectangles drawn twice, beside the
// passes of the pieces left when it is cut out.
constexpr int64_t min_overlap_pixels = 1024;
// A pass over the commands costs this renderer less than a GL pass costs
// GL, and the pixels a merge takes in often hold costly draws (the strips
// beside the color area): more and tighter rectangles than GL's. Tuned on
// the OKLCH lightness drag.
constexpr DamageMerge soft_merge{12, 1536};

// The draws of the frame being drawn in part that hide what is under them.
void find_occluders(const FrameList& frame) {
    soft_state.fills.assign(frame.commands.size(), CommandFill{});
    for (size_t i = 0; i < frame.commands.size(); ++i) {
        const Command& command = frame.commands[i];
        if (command.kind != CommandKind::draw) continue;
        const SoftMaterial& material = soft_state.materials[command.material];
        if (!material.alpha_blend) continue;
        CommandFill& fill = soft_state.fills[i];
        if (!material.program)
            fill.kind = CommandFill::plain;
        else if (material.program == shape_fragment)
            fill.kind = CommandFill::shape;
        fill.texture_opaque = soft_state.textures[command.texture].opaque;
    }
    frame_occluders(frame, soft_state.items, soft_state.fills, min_occluded_pixels,
                    &soft_state.occluders);
}

// Draws the frame in full into the reference framebuffer as well and
// compares: the damage check of the frame just finished.
void check_frame(const FrameList& frame) {
    const soft::Target& target = soft_state.target;
    const size_t bytes = framebuffer_bytes(target);
    if (soft_state.reference.size() != bytes) soft::clear(reference_target(), {0, 0, 0, 255});
    draw_commands(frame, 0, frame.commands.size(), reference_target(), no_limit, nullptr);
    ++soft_state.check_counts.frames;
    const uint8_t* drawn = target.pixels;
    const auto mismatch = std::mismatch(drawn, drawn + bytes, soft_state.reference.begin());
    if (mismatch.first == drawn + bytes) return;
    const size_t pixel = static_cast<size_t>(mismatch.first - drawn) / 4;
    if (soft_state.check_counts.differing++ == 0)
        std::fprintf(stderr, "damage check: frame %llu differs from a full redraw at %zu,%zu\n",
                     static_cast<unsigned long long>(soft_state.check_counts.frames),
                     pixel % static_cast<size_t>(target.width),
                     pixel / static_cast<size_t>(target.width));
    std::memcpy(soft_state.reference.data(), drawn, bytes);  // compare the next frame on its own
}

int soft_submit(const FrameList& frame, const Submission& submission) {
    prepare_target(frame.target_width, frame.target_height);
    const soft::Target& target = soft_state.target;
    int draw_calls = 0;
    const bool limited = submission.frame_end && frame.submitted == 0 && soft_state.shown_valid &&
                         !soft_state.drew_whole;
    soft::Damage& damage = soft_state.damage;
    bool occluded = false;
    if (limited) {
        frame_items(frame, &soft_state.items);
        changed_region(soft_state.shown, soft_state.shown_items, frame, soft_state.items,
                       &damage.rects, soft_merge);
        soft_state.command_boxes.assign(frame.commands.size(), PixelRect{});
        for (const FrameItem& item : soft_state.items)
            union_into(soft_state.command_boxes[item.command], item.box);
        find_occluders(frame);
        separate_rects(damage.rects, min_overlap_pixels, &soft_state.pieces);
        for (const PixelRect& rect : soft_state.pieces) {
            soft_state.parts.clear();
            plan_parts(rect, static_cast<uint32_t>(frame.commands.size()), soft_state.occluders,
                       min_occluded_pixels, &soft_state.parts);
            for (const DrawPart& part : soft_state.parts)
                draw_calls += draw_commands(frame, part.begin, part.end, target, part.rect,
                                            &soft_state.command_boxes);
            for (const DrawPart& part : soft_state.parts) occluded = occluded || part.begin > 0;
        }
    } else {
        draw_calls = draw_commands(frame, frame.submitted, frame.commands.size(), target, no_limit,
                                   nullptr);
        soft_state.drew_whole = true;
    }
    if (!submission.frame_end) return draw_calls;
    damage.whole = !limited || submission.present_all;
    if (damage.whole) damage.rects.assign(1, PixelRect{0, 0, target.width, target.height});
    if (!limited) frame_items(frame, &soft_state.items);
    soft_state.shown = frame;
    soft_state.shown_items.swap(soft_state.items);
    soft_state.shown_valid = true;
    soft_state.drew_whole = false;
    if (soft_state.check) {
        soft_state.check_counts.limited += limited;
        soft_state.check_counts.occluded += occluded;
        check_frame(frame);
    }
    return draw_calls;
}

bool soft_read_framebuffer(std::vector<uint8_t>* rgba, int width, int height) {
    // A frame that drew nothing since the framebuffer was resized still
    // reads at the framebuffer's size.
    prepare_target(width, height);
    const size_t row = static_cast<size_t>(width) * 4;
    rgba->resize(row * height);
    const uint8_t* pixels = soft_state.target.pixels;
    for (int y = 0; y < height; ++y)
        std::memcpy(rgba->data() + row * (height - 1 - y), pixels + row * y, row);
    if (soft_state.target.order == soft::PixelOrder::bgra)
        for (size_t i = 0; i < rgba->size(); i += 4) std::swap((*rgba)[i], (*rgba)[i + 2]);
    return true;
}

}  // namespace

const RenderBackend& soft_backend() {
    static const RenderBackend backend{
        soft_init,           soft_shutdown,    soft_create_material, soft_create_texture,
        soft_update_texture, soft_update_rows, soft_take_texture,    soft_destroy_texture,
        soft_submit,         soft_read_framebuffer};
    return backend;
}

namespace soft {

const Target& framebuffer() { return soft_state.target; }

void lend_framebuffer(uint8_t* pixels, int width, int height, PixelOrder order, bool fresh) {
    soft_state.lent = pixels ? Target{pixels, width, height, order} : Target{};
    // Taken for other memory at the next frame, whatever its address.
    if (fresh) soft_state.target = Target{};
}

const Damage& last_damage() { return soft_state.damage; }

void set_damage_check(bool on) {
    soft_state.check = on;
    soft_state.reference.clear();
}

DamageCheck damage_check() { return soft_state.check_counts; }

}  // namespace soft
}  // namespace shell
