#include "color/planes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "color/byte_steps.h"
#include "color/convert.h"
#include "color/display_range.h"
#include "color/munsell.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

bool fits(std::span<uint8_t> out, int width, int height) {
    return out.size() >= static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
}

void put(std::span<uint8_t> out, int index, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    uint8_t* p = out.data() + static_cast<size_t>(index) * 4;
    p[0] = r;
    p[1] = g;
    p[2] = b;
    p[3] = a;
}

void put(std::span<uint8_t> out, int index, const Rgba8& c) { put(out, index, c.r, c.g, c.b, c.a); }

// Fraction of the plane at a pixel index, 0 at the first pixel.
float plane_fraction(int i) { return static_cast<float>(i) / static_cast<float>(plane_size); }

float clamp01(float x) { return std::clamp(x, 0.0f, 1.0f); }

// plane_fraction of every column (or row), computed once per plane.
using Fractions = std::array<float, plane_size>;

Fractions plane_fractions() {
    Fractions f;
    for (int i = 0; i < plane_size; ++i) f[i] = plane_fraction(i);
    return f;
}

// range_color8: a color with every channel within 0..1 is in range, so only
// the others need its range test, and only when dimming is on.
void put_range_color8(std::span<uint8_t> out, int index, const Rgb& rgb, bool dim) {
    const bool inside = std::min({rgb.r, rgb.g, rgb.b}) >= 0.0f && std::max({rgb.r, rgb.g, rgb.b}) <= 1.0f;
    if (dim && !inside) {
        put(out, index, range_color8(rgb.r, rgb.g, rgb.b));
        return;
    }
    put(out, index, fast_to_byte(clamp01(rgb.r)), fast_to_byte(clamp01(rgb.g)), fast_to_byte(clamp01(rgb.b)), 255);
}

// One row of opaque pixels from three channel arrays, each through
// fast_to_byte; four pixels at a time with SSE2, where the same float
// operations (max with 0, which also turns NaN into 0, min with 1, times
// 255, truncate, compare the remainder with one half) give the same bytes.
void put_opaque_row(const float* red, const float* green, const float* blue, uint8_t* out) {
#if defined(__SSE2__)
    static_assert(plane_size % 4 == 0);
    const __m128 zero = _mm_setzero_ps();
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 scale = _mm_set1_ps(255.0f);
    const __m128 half = _mm_set1_ps(0.5f);
    const auto bytes = [&](const float* channel) {
        const __m128 x = _mm_min_ps(_mm_max_ps(_mm_loadu_ps(channel), zero), one);
        const __m128 scaled = _mm_mul_ps(x, scale);
        const __m128i whole = _mm_cvttps_epi32(scaled);
        const __m128 rest = _mm_sub_ps(scaled, _mm_cvtepi32_ps(whole));
        // The comparison's all-ones lanes are -1: subtracting them adds one.
        return _mm_sub_epi32(whole, _mm_castps_si128(_mm_cmpge_ps(rest, half)));
    };
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    for (int c = 0; c < plane_size; c += 4) {
        const __m128i rgba = _mm_or_si128(
            _mm_or_si128(bytes(red + c), _mm_slli_epi32(bytes(green + c), 8)),
            _mm_or_si128(_mm_slli_epi32(bytes(blue + c), 16), opaque));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + c * 4), rgba);
    }
#else
    for (int c = 0; c < plane_size; ++c) {
        uint8_t* p = out + c * 4;
        p[0] = fast_to_byte(red[c]);
        p[1] = fast_to_byte(green[c]);
        p[2] = fast_to_byte(blue[c]);
        p[3] = 255;
    }
#endif
}

// put_range_color8 over a row of unclamped channels: each channel clamped to
// 0..1, and when dimming is on, the channels of a pixel outside the range
// (with its margin) through dim_channel8's float steps before the byte. With
// SSE2 four pixels at a time; for non-NaN channels only (max with 0 turns a
// NaN into 0, where the clamp would keep it).
void put_range_row(const float* red, const float* green, const float* blue, bool dim, uint8_t* out) {
#if defined(__SSE2__)
    const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f);
    const __m128 low_edge = _mm_set1_ps(-range_margin), high_edge = _mm_set1_ps(1.0f + range_margin);
    const __m128 dim_mask = _mm_castsi128_ps(_mm_set1_epi32(dim ? -1 : 0));
    const __m128 dark = _mm_set1_ps(0.08f), squeeze = _mm_set1_ps(0.22f);
    alignas(16) std::array<std::array<float, plane_size>, 3> levels;
    for (int c = 0; c < plane_size; c += 4) {
        const __m128 r = _mm_loadu_ps(red + c), g = _mm_loadu_ps(green + c), b = _mm_loadu_ps(blue + c);
        const __m128 inside = _mm_and_ps(_mm_cmpge_ps(_mm_min_ps(_mm_min_ps(r, g), b), low_edge),
                                         _mm_cmple_ps(_mm_max_ps(_mm_max_ps(r, g), b), high_edge));
        const __m128 dimmed = _mm_andnot_ps(inside, dim_mask);
        const __m128* channels[3] = {&r, &g, &b};
        for (int ch = 0; ch < 3; ++ch) {
            const __m128 unit = _mm_min_ps(_mm_max_ps(*channels[ch], zero), one);
            const __m128 squeezed = _mm_add_ps(_mm_mul_ps(_mm_sub_ps(unit, dark), squeeze), dark);
            _mm_store_ps(&levels[ch][c], _mm_or_ps(_mm_and_ps(dimmed, squeezed), _mm_andnot_ps(dimmed, unit)));
        }
    }
    put_opaque_row(levels[0].data(), levels[1].data(), levels[2].data(), out);
#else
    for (int c = 0; c < plane_size; ++c) {
        const Rgb rgb{red[c], green[c], blue[c]};
        const Rgba8 p = dim ? range_color8(rgb.r, rgb.g, rgb.b)
                            : Rgba8{fast_to_byte(clamp01(rgb.r)), fast_to_byte(clamp01(rgb.g)),
                                    fast_to_byte(clamp01(rgb.b)), 255};
        out[c * 4] = p.r;
        out[c * 4 + 1] = p.g;
        out[c * 4 + 2] = p.b;
        out[c * 4 + 3] = p.a;
    }
#endif
}

void cmyk_plane(float p1, float p2, std::span<uint8_t> out) {
    const float key = 1.0f - clamp01(p2);
    const uint8_t blue = to_byte(key * (1.0f - clamp01(p1)));
    std::array<uint8_t, plane_size> reds;
    for (int c = 0; c < plane_size; ++c) reds[c] = to_byte(key * (1.0f - plane_fraction(c)));
    for (int r = 0; r < plane_size; ++r) {
        const uint8_t green = to_byte(key * static_cast<float>(r) / static_cast<float>(plane_size));
        for (int c = 0; c < plane_size; ++c) put(out, r * plane_size + c, reds[c], green, blue, 255);
    }
}

// dim_channel8's float steps before its byte.
float dim_level(float x) { return (x - 0.08f) * 0.22f + 0.08f; }

void hwb_plane(float p1, std::span<uint8_t> out) {
    const Rgb pure = hsv_to_rgb(p1 * 360.0f, 1.0f, 1.0f);
    const bool dim = dim_out_of_range.load(std::memory_order_relaxed);
    const Fractions fractions = plane_fractions();
    std::array<float, plane_size> reds, greens, blues;
    for (int r = 0; r < plane_size; ++r) {
        const float blackness = fractions[r];
        for (int c = 0; c < plane_size; ++c) {
            const float whiteness = fractions[c];
            const Rgb rgb = hwb_to_rgb_from_pure(pure, whiteness, blackness);
            // range_pixel's rule, as the levels that fast_to_byte turns into its bytes.
            const bool dimmed = dim && !(whiteness + blackness <= 1.0f);
            reds[c] = dimmed ? dim_level(rgb.r) : rgb.r;
            greens[c] = dimmed ? dim_level(rgb.g) : rgb.g;
            blues[c] = dimmed ? dim_level(rgb.b) : rgb.b;
        }
        put_opaque_row(reds.data(), greens.data(), blues.data(), out.data() + static_cast<size_t>(r) * plane_size * 4);
    }
}

// One row of the OKLCH plane's linear channels, in plain arrays; the byte
// lookups follow in a second pass.
struct OklchRow {
    alignas(32) std::array<double, plane_size> r, g, b;
};

void oklch_row_linear(double lightness, double cos_h, double sin_h, const std::array<double, plane_size>& chromas,
                      OklchRow& row) {
    for (int c = 0; c < plane_size; ++c) {
        const LinearRgb lin = oklab_to_linear(lightness, chromas[c] * cos_h, chromas[c] * sin_h);
        row.r[c] = lin.r;
        row.g[c] = lin.g;
        row.b[c] = lin.b;
    }
}

// range_pixel of linear_to_rgb of a row's linear channels, by table.
template <bool clamped>
void oklch_row_bytes(const OklchRow& row, const UnitByteSteps<double>& plain, const UnitByteSteps<double>& dimmed,
                     bool dim, uint8_t* p) {
    // Linear channels may overshoot this little and still count as displayable.
    constexpr double margin = 0.002;
    for (int c = 0; c < plane_size; ++c, p += 4) {
        const double lr = row.r[c], lg = row.g[c], lb = row.b[c];
        // Bitwise on purpose: no branch on the data.
        const int in_range = static_cast<int>(std::min(std::min(lr, lg), lb) >= -margin) &
                             static_cast<int>(std::max(std::max(lr, lg), lb) <= 1.0 + margin);
        const UnitByteSteps<double>& bytes = *((in_range | static_cast<int>(!dim)) != 0 ? &plain : &dimmed);
        if constexpr (clamped) {
            p[0] = clamped_step_byte(bytes, lr);
            p[1] = clamped_step_byte(bytes, lg);
            p[2] = clamped_step_byte(bytes, lb);
        } else {
            p[0] = step_byte(bytes, lr);
            p[1] = step_byte(bytes, lg);
            p[2] = step_byte(bytes, lb);
        }
        p[3] = 255;
    }
}

#if defined(ZED_OCTAVE_STEPS_AVX2)
#define ZED_OKLCH_AVX2 1

// The octave tables of plain and dimmed pixels one after the other, so that
// one array holds both: an index into the dimmed half is one table further.
struct OklchByteTables {
    static constexpr int stride = OctaveByteSteps::buckets;
    alignas(64) std::array<uint64_t, 2 * stride> entries{};
    bool exact = false;
};

const OklchByteTables& oklch_byte_tables() {
    static const OklchByteTables tables = [] {
        OklchByteTables t;
        const OctaveByteSteps* halves[2] = {&srgb_octave_byte_steps(), &srgb_dim_octave_byte_steps()};
        for (int h = 0; h < 2; ++h)
            std::copy(halves[h]->entries.begin(), halves[h]->entries.end(), t.entries.begin() + h * t.stride);
        t.exact = halves[0]->exact && halves[1]->exact;
        return t;
    }();
    return tables;
}

// A row of the OKLCH plane in two passes. The first, four pixels at a time,
// is oklch_row_linear's arithmetic with the same IEEE operations in the same
// order (AVX2 without FMA, so no product is fused into a sum), the range test
// and the first half of the byte lookups; the second loads the entries and
// writes the pixels. For finite lightness, with exact tables.
#define ZED_AVX2 __attribute__((target("avx2")))

ZED_AVX2 inline __m256d k(double v) { return _mm256_set1_pd(v); }

ZED_AVX2 inline __m256i load(const void* p) { return _mm256_loadu_si256(static_cast<const __m256i*>(p)); }

// The byte shuffle that moves the top byte of each 64-bit lane to byte `to`
// of the lane and clears the others.
constexpr std::array<int8_t, 32> top_byte_shuffle(int to) {
    std::array<int8_t, 32> control{};
    for (int i = 0; i < 32; ++i) control[i] = static_cast<int8_t>(i % 8 == to ? i / 8 % 2 * 8 + 7 : -1);
    return control;
}

alignas(32) constexpr std::array<std::array<int8_t, 32>, 3> to_channel = {
    top_byte_shuffle(0), top_byte_shuffle(1), top_byte_shuffle(2)};

// A row's lookups between the passes, channel by channel.
struct OklchRowLookups {
    alignas(32) std::array<std::array<uint64_t, plane_size>, 3> bits;
    alignas(32) std::array<std::array<uint64_t, plane_size>, 3> index;
};

// Written out for each channel rather than in a loop, which the compiler
// keeps, storing the channels to memory and loading them again.
ZED_AVX2 inline void store_lookup(__m256d channel, __m256i offset, OklchRowLookups& row, int ch, int c) {
    const OctaveLookup lookup = octave_lookup_avx2(channel, offset);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(&row.bits[ch][c]), lookup.bits);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(&row.index[ch][c]), lookup.index);
}

// Pixels of a row taken this many groups of four at a time, each step of the
// arithmetic done for every group before the next: the groups' chains of
// dependent operations interleave, where the processor would otherwise
// wait on one group's chain.
inline constexpr int oklch_groups = 5;
static_assert(plane_size % (4 * oklch_groups) == 0);

// Without dimming every pixel reads the plain half, and the range test is left out.
template <bool dim>
ZED_AVX2 void oklch_row_avx2(double lightness, double cos_h, double sin_h, const std::array<double, plane_size>& chromas,
                             const OklchByteTables& tables, OklchRowLookups& row, uint8_t* out) {
    constexpr int n = oklch_groups;
    const __m256d l = k(lightness), cosine = k(cos_h), sine = k(sin_h);
    const __m256d low_edge = k(-0.002), high_edge = k(1.002);
    const __m256i dimmed_half = _mm256_set1_epi64x(OklchByteTables::stride);
    for (int c0 = 0; c0 < plane_size; c0 += 4 * n) {
        __m256d a[n], b[n], l3[n], m3[n], s3[n], red[n], green[n], blue[n];
#pragma GCC unroll 8
        for (int g = 0; g < n; ++g) {
            const __m256d chroma = _mm256_loadu_pd(chromas.data() + c0 + 4 * g);
            a[g] = _mm256_mul_pd(chroma, cosine);
            b[g] = _mm256_mul_pd(chroma, sine);
        }
#pragma GCC unroll 8
        for (int g = 0; g < n; ++g) {
            const __m256d l1 = _mm256_add_pd(_mm256_add_pd(l, _mm256_mul_pd(k(0.3963377774), a[g])),
                                             _mm256_mul_pd(k(0.2158037573), b[g]));
            const __m256d m1 = _mm256_sub_pd(_mm256_sub_pd(l, _mm256_mul_pd(k(0.1055613458), a[g])),
                                             _mm256_mul_pd(k(0.0638541728), b[g]));
            const __m256d s1 = _mm256_sub_pd(_mm256_sub_pd(l, _mm256_mul_pd(k(0.0894841775), a[g])),
                                             _mm256_mul_pd(k(1.291485548), b[g]));
            l3[g] = _mm256_mul_pd(_mm256_mul_pd(l1, l1), l1);
            m3[g] = _mm256_mul_pd(_mm256_mul_pd(m1, m1), m1);
            s3[g] = _mm256_mul_pd(_mm256_mul_pd(s1, s1), s1);
        }
#pragma GCC unroll 8
        for (int g = 0; g < n; ++g) {
            red[g] = _mm256_add_pd(
                _mm256_sub_pd(_mm256_mul_pd(k(4.0767416621), l3[g]), _mm256_mul_pd(k(3.3077115913), m3[g])),
                _mm256_mul_pd(k(0.2309699292), s3[g]));
            green[g] = _mm256_sub_pd(
                _mm256_add_pd(_mm256_mul_pd(k(-1.2684380046), l3[g]), _mm256_mul_pd(k(2.6097574011), m3[g])),
                _mm256_mul_pd(k(0.3413193965), s3[g]));
            blue[g] = _mm256_add_pd(
                _mm256_sub_pd(_mm256_mul_pd(k(-0.0041960863), l3[g]), _mm256_mul_pd(k(0.7034186147), m3[g])),
                _mm256_mul_pd(k(1.707614701), s3[g]));
        }
#pragma GCC unroll 8
        for (int g = 0; g < n; ++g) {
            __m256i offset = _mm256_setzero_si256();
            if constexpr (dim) {
                const __m256d lowest = _mm256_min_pd(_mm256_min_pd(red[g], green[g]), blue[g]);
                const __m256d highest = _mm256_max_pd(_mm256_max_pd(red[g], green[g]), blue[g]);
                const __m256d in_range = _mm256_and_pd(_mm256_cmp_pd(lowest, low_edge, _CMP_GE_OQ),
                                                       _mm256_cmp_pd(highest, high_edge, _CMP_LE_OQ));
                // Out-of-range pixels read the dimmed half.
                offset = _mm256_andnot_si256(_mm256_castpd_si256(in_range), dimmed_half);
            }
            const int c = c0 + 4 * g;
            store_lookup(red[g], offset, row, 0, c);
            store_lookup(green[g], offset, row, 1, c);
            store_lookup(blue[g], offset, row, 2, c);
        }
    }
    // Each channel's byte, the top byte of its lane, moved to its place in the
    // low doubleword; then the four low doublewords in order.
    const __m256i to_red = load(to_channel[0].data()), to_green = load(to_channel[1].data()),
                  to_blue = load(to_channel[2].data());
    const __m256i opaque = _mm256_set1_epi64x(0xFF000000);
    const __m256i pack = _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6);
    const uint64_t* entries = tables.entries.data();
    for (int c = 0; c < plane_size; c += 4, out += 16) {
        const __m256i red = octave_sums_avx2(entries, &row.index[0][c], load(&row.bits[0][c]));
        const __m256i green = octave_sums_avx2(entries, &row.index[1][c], load(&row.bits[1][c]));
        const __m256i blue = octave_sums_avx2(entries, &row.index[2][c], load(&row.bits[2][c]));
        const __m256i rgba = _mm256_or_si256(
            _mm256_or_si256(_mm256_shuffle_epi8(red, to_red), _mm256_shuffle_epi8(green, to_green)),
            _mm256_or_si256(_mm256_shuffle_epi8(blue, to_blue), opaque));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                         _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(rgba, pack)));
    }
}
#endif

// What the OKLCH plane keeps whatever the lightness: every column's chroma
// and, with the hue fixed along a row, every row's angle's cosine and sine.
struct OklchGeometry {
    std::array<double, plane_size> chromas;
    std::array<double, plane_size> cosines, sines;
};

const OklchGeometry& oklch_geometry() {
    static const OklchGeometry geometry = [] {
        OklchGeometry g;
        for (int c = 0; c < plane_size; ++c)
            g.chromas[c] = oklch_chroma_span * static_cast<float>(c) / static_cast<float>(plane_size);
        for (int r = 0; r < plane_size; ++r) {
            const double hue = (1.0f - plane_fraction(r)) * 360.0f;
            const double angle = hue * 0.017453292519943295;
            g.cosines[r] = std::cos(angle);
            g.sines[r] = std::sin(angle);
        }
        return g;
    }();
    return geometry;
}

void oklch_plane(float p1, std::span<uint8_t> out, [[maybe_unused]] bool allow_avx2) {
    const double lightness = clamp01(p1);
    const bool dim = dim_out_of_range.load(std::memory_order_relaxed);
    const UnitByteSteps<double>& plain = srgb_byte_steps();
    const UnitByteSteps<double>& dimmed = srgb_dim_byte_steps();
    const OklchGeometry& geometry = oklch_geometry();
    const std::array<double, plane_size>& chromas = geometry.chromas;
#if defined(ZED_OKLCH_AVX2)
    const bool wide = allow_avx2 && std::isfinite(lightness) && __builtin_cpu_supports("avx2") &&
                      oklch_byte_tables().exact;
    const OklchByteTables* tables = wide ? &oklch_byte_tables() : nullptr;
    OklchRowLookups lookups;
#endif
    OklchRow row;
    for (int r = 0; r < plane_size; ++r) {
        const double cos_h = geometry.cosines[r], sin_h = geometry.sines[r];
        uint8_t* p = out.data() + static_cast<size_t>(r) * plane_size * 4;
#if defined(ZED_OKLCH_AVX2)
        if (tables) {
            if (dim)
                oklch_row_avx2<true>(lightness, cos_h, sin_h, chromas, *tables, lookups, p);
            else
                oklch_row_avx2<false>(lightness, cos_h, sin_h, chromas, *tables, lookups, p);
            continue;
        }
#endif
        oklch_row_linear(lightness, cos_h, sin_h, chromas, row);
        if (plain.clamped && dimmed.clamped)
            oklch_row_bytes<true>(row, plain, dimmed, dim, p);
        else
            oklch_row_bytes<false>(row, plain, dimmed, dim, p);
    }
}

void yuv_plane(float p1, std::span<uint8_t> out) {
    const float luma = clamp01(p1);
    const bool dim = dim_out_of_range.load(std::memory_order_relaxed);
    std::array<float, plane_size> us;
    for (int c = 0; c < plane_size; ++c)
        us[c] = -yuv_u_max + (2.0f * yuv_u_max) * static_cast<float>(c) / static_cast<float>(plane_size);
    std::array<float, plane_size> reds, greens, blues;
    for (int r = 0; r < plane_size; ++r) {
        const float v = (1.0f - plane_fraction(r)) * (2.0f * yuv_v_max) - yuv_v_max;
        if (!std::isfinite(luma)) {
            for (int c = 0; c < plane_size; ++c)
                put_range_color8(out, r * plane_size + c, yuv_to_rgb(luma, us[c], v), dim);
            continue;
        }
        // yuv_to_rgb, term by term in its order.
        for (int c = 0; c < plane_size; ++c) {
            reds[c] = luma + 1.14f * v;
            greens[c] = luma - 0.394f * us[c] - 0.581f * v;
            blues[c] = luma + 2.032f * us[c];
        }
        put_range_row(reds.data(), greens.data(), blues.data(), dim, out.data() + static_cast<size_t>(r) * plane_size * 4);
    }
}

void ypbpr_plane(float p1, std::span<uint8_t> out) {
    const float luma = clamp01(p1);
    const bool dim = dim_out_of_range.load(std::memory_order_relaxed);
    const Fractions fractions = plane_fractions();
    std::array<float, plane_size> reds, greens, blues;
    for (int r = 0; r < plane_size; ++r) {
        const float pr = (1.0f - fractions[r]) - 0.5f;
        if (!std::isfinite(luma)) {
            for (int c = 0; c < plane_size; ++c)
                put_range_color8(out, r * plane_size + c, ypbpr_to_rgb(luma, fractions[c] - 0.5f, pr), dim);
            continue;
        }
        // ypbpr_to_rgb, term by term in its order.
        for (int c = 0; c < plane_size; ++c) {
            const float pb = fractions[c] - 0.5f;
            reds[c] = luma + 1.402f * pr;
            greens[c] = luma - 0.344136f * pb - 0.714136f * pr;
            blues[c] = luma + 1.772f * pb;
        }
        put_range_row(reds.data(), greens.data(), blues.data(), dim, out.data() + static_cast<size_t>(r) * plane_size * 4);
    }
}

// What a Munsell ring pixel keeps whatever the value and chroma: its
// coverage byte and the HSV hue sector of its angle. Pixels the ring does not
// cover at all (a coverage byte of 0 may still be covered a little) have no
// sector.
inline constexpr uint8_t outside_ring = 255;

struct RingPixel {
    float middle_factor = 0;
    uint8_t alpha = 0;
    uint8_t sector = outside_ring;
};

// The ring's geometry, worked out once: the angles and distances are the
// costly part of the ring, and they do not change with the held parameters.
const std::vector<RingPixel>& munsell_ring_geometry() {
    static const std::vector<RingPixel> pixels = [] {
        // The ring spans radii 78 to about 110 pixels around the centre, with a
        // one-pixel antialiased edge on both sides; hue 0 at the top, clockwise.
        constexpr float centre = 130.0f;
        constexpr float outer_radius = 109.850006f;
        constexpr float inner_radius = 78.0f;
        constexpr float degrees_per_radian = 180.0f / std::numbers::pi_v<float>;
        std::vector<RingPixel> ring(static_cast<size_t>(plane_size) * plane_size);
        for (int r = 0; r < plane_size; ++r) {
            const float dy = static_cast<float>(r) + 0.5f - centre;
            for (int c = 0; c < plane_size; ++c) {
                const float dx = static_cast<float>(c) + 0.5f - centre;
                const float d = std::hypot(dx, dy);
                const float coverage = clamp01(0.5f - (d - outer_radius)) * clamp01(d - inner_radius + 0.5f);
                if (coverage == 0.0f) continue;
                float angle = std::fmod(std::atan2(dx, -dy) * degrees_per_radian, 360.0f);
                if (angle < 0.0f) angle += 360.0f;
                // munsell_to_rgb's hue through hsv_to_rgb's sector.
                const HueSector sector = hue_sector(angle / munsell_hue_degrees * munsell_hue_degrees);
                RingPixel& p = ring[static_cast<size_t>(r) * plane_size + c];
                p.middle_factor = sector.middle_factor;
                p.alpha = static_cast<uint8_t>(coverage * 255.0f);
                p.sector = static_cast<uint8_t>(sector.sector);
            }
        }
        return ring;
    }();
    return pixels;
}

void munsell_ring(float p1, float p2, std::span<uint8_t> out) {
    // munsell_to_rgb's saturation and value, and hsv_to_rgb's chroma and
    // offset from them, are the same for every pixel.
    const MunsellSaturationValue sv = munsell_saturation_value(p1 * 10.0f, p2 * munsell_max_chroma);
    const float chroma = sv.saturation * sv.value;
    const float offset = sv.value - chroma;
    const std::vector<RingPixel>& ring = munsell_ring_geometry();
    for (size_t i = 0; i < ring.size(); ++i) {
        const RingPixel& p = ring[i];
        if (p.sector == outside_ring) {
            put(out, static_cast<int>(i), 0, 0, 0, 0);
            continue;
        }
        const Rgb rgb = sector_rgb(HueSector{p.sector, p.middle_factor}, chroma, offset);
        put(out, static_cast<int>(i), fast_to_byte(rgb.r), fast_to_byte(rgb.g), fast_to_byte(rgb.b), p.alpha);
    }
}

}  // namespace

void fill_hue_ramp(std::span<uint8_t> out) {
    if (!fits(out, 1, strip_ramp_length)) return;
    for (int j = 0; j < strip_ramp_length; ++j) {
        const Rgb8 c = hue_color8(360.0f * (1.0f - static_cast<float>(j) / 255.0f), 0.8f);
        put(out, j, c.r, c.g, c.b, 255);
    }
}

void fill_gray_ramp(std::span<uint8_t> out) {
    if (!fits(out, 1, strip_ramp_length)) return;
    for (int j = 0; j < strip_ramp_length; ++j) {
        const auto level = static_cast<uint8_t>(255 - j);
        put(out, j, level, level, level, 255);
    }
}

void fill_alpha_ramp(std::span<uint8_t> out) {
    if (!fits(out, 1, strip_ramp_length)) return;
    for (int j = 0; j < strip_ramp_length; ++j) put(out, j, 255, 255, 255, static_cast<uint8_t>(255 - j));
}

void fill_white_ramp(std::span<uint8_t> out) {
    if (!fits(out, area_ramp_length, 1)) return;
    for (int c = 0; c < area_ramp_length; ++c) {
        const float a = std::floor(255.0f * (1.0f - static_cast<float>(c) / static_cast<float>(area_ramp_length)));
        put(out, c, 255, 255, 255, static_cast<uint8_t>(a));
    }
}

void fill_black_ramp(std::span<uint8_t> out) {
    if (!fits(out, 1, area_ramp_length)) return;
    for (int r = 0; r < area_ramp_length; ++r) {
        const float a = std::floor(255.0f * static_cast<float>(r) / static_cast<float>(area_ramp_length));
        put(out, r, 0, 0, 0, static_cast<uint8_t>(a));
    }
}

void fill_hsl_plane(float hue, std::span<uint8_t> out) {
    if (!fits(out, plane_size, plane_size)) return;
    const HueSector sector = hue_sector(hue);
    const Fractions fractions = plane_fractions();
    // sector_rgb's three values of a row, and which of them each channel takes.
    std::array<float, plane_size> top, middle, bottom;
    const std::array<const float*, 3> order[6] = {
        {top.data(), middle.data(), bottom.data()}, {middle.data(), top.data(), bottom.data()},
        {bottom.data(), top.data(), middle.data()}, {bottom.data(), middle.data(), top.data()},
        {middle.data(), bottom.data(), top.data()}, {top.data(), bottom.data(), middle.data()},
    };
    const std::array<const float*, 3>& channels = order[std::clamp(sector.sector, 0, 5)];
    for (int r = 0; r < plane_size; ++r) {
        const float lightness = 1.0f - fractions[r];
        const float chroma_scale = 1.0f - std::fabs(2.0f * lightness - 1.0f);
        for (int c = 0; c < plane_size; ++c) {
            // hsl_to_rgb with the hue's sector and the row's lightness held.
            const float chroma = chroma_scale * fractions[c];
            const float offset = lightness - 0.5f * chroma;
            top[c] = chroma + offset;
            middle[c] = chroma * sector.middle_factor + offset;
            bottom[c] = offset;
        }
        put_opaque_row(channels[0], channels[1], channels[2], out.data() + static_cast<size_t>(r) * plane_size * 4);
    }
}

void fill_gray_plane(std::span<uint8_t> out) {
    if (!fits(out, plane_size, plane_size)) return;
    for (int r = 0; r < plane_size; ++r) {
        for (int c = 0; c < plane_size; ++c) {
            const uint8_t level = to_byte(plane_fraction(c));
            put(out, r * plane_size + c, level, level, level, 255);
        }
    }
}

void fill_format_plane(PlaneKind kind, float p1, float p2, std::span<uint8_t> out) {
    if (!fits(out, plane_size, plane_size)) return;
    switch (kind) {
        case PlaneKind::CMYK: cmyk_plane(p1, p2, out); break;
        case PlaneKind::HWB: hwb_plane(p1, out); break;
        case PlaneKind::OKLCH: oklch_plane(p1, out, true); break;
        case PlaneKind::YUV: yuv_plane(p1, out); break;
        case PlaneKind::YPBPR: ypbpr_plane(p1, out); break;
        case PlaneKind::MUNSELL: munsell_ring(p1, p2, out); break;
    }
}

void fill_chart_texture(std::span<uint8_t> out) {
    if (!fits(out, chart_texture_width, chart_texture_height)) return;
    // One texture pixel in x and in y.
    constexpr double step_x = 0.00142734375;
    constexpr double step_y = 0.0014268502581755594;
    constexpr double towards_white = 0.02;
    for (int r = 0; r < chart_texture_height; ++r) {
        const double y = 0.8338 - (r + 0.5) / chart_texture_height * 0.829;
        // The locus crossings of this row and of the rows one pixel above and
        // below, shared by every pixel of the row.
        const LocusRow row = locus_row(y);
        const LocusRow above = locus_row(y + step_y);
        const LocusRow below = locus_row(y - step_y);
        for (int c = 0; c < chart_texture_width; ++c) {
            const double x = 0.0039 + 0.7308 * (c + 0.5) / chart_texture_width;
            Rgb8 p = y > 0.000000001 && row.contains(x) ? chromaticity_color8(x, y) : Rgb8{0, 0, 0};
            const bool black = p.r == 0 && p.g == 0 && p.b == 0;
            if (black && (row.contains(x + step_x) || row.contains(x - step_x) || above.contains(x) ||
                          below.contains(x)))
                p = chart_color8(x + (chart_white.x - x) * towards_white, y + (chart_white.y - y) * towards_white);
            const bool empty = p.r == 0 && p.g == 0 && p.b == 0;
            put(out, r * chart_texture_width + c, p.r, p.g, p.b, empty ? 0 : 255);
        }
    }
}

void fill_oklch_plane_without_avx2(float p1, std::span<uint8_t> out) {
    if (!fits(out, plane_size, plane_size)) return;
    oklch_plane(p1, out, false);
}
