// The fillers hold per-plane and per-row values outside their pixel loops;
// these tests compare them with the plain per-pixel formulas on a few rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "color/byte_steps.h"
#include "color/octave_steps_avx2.h"
#include "color/display_range.h"
#include "color/munsell.h"
#include "color/plane_rows.h"
#include "color/planes.h"
#include "color/spectral_locus.h"

namespace {

// Reads one pixel from a row-major RGBA buffer without a bounds check, so r and c must lie inside
// it. Width 1 turns the same lookup into a walk down a vertical strip, as the ramp tests use it.
Rgba8 at(const std::vector<uint8_t>& px, int width, int r, int c) {
    const size_t i = (static_cast<size_t>(r) * width + c) * 4;
    return {px[i], px[i + 1], px[i + 2], px[i + 3]};
}

bool same(const Rgba8& a, const Rgba8& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

// The divisor is 260, not 259, so the last column or row stands for 259/260 and never reaches 1.
// That is why full-scale channels end at 254 there: 255 * 259 / 260 is about 254.02.
float frac(int i) { return static_cast<float>(i) / 260.0f; }

// The per-pixel definitions of the planes, straight from the formulas.
Rgba8 reference_plane_pixel(PlaneKind kind, float p1, float p2, bool dim, int r, int c) {
    switch (kind) {
        // p1 is yellow and p2 is black, both clamped. Cyan grows to the right and lowers red;
        // magenta is full in the top row and falls downwards, so green rises with r.
        case PlaneKind::CMYK: {
            const float k = 1.0f - std::clamp(p2, 0.0f, 1.0f);
            const float y = 1.0f - std::clamp(p1, 0.0f, 1.0f);
            return {to_byte(k * (1.0f - frac(c))), to_byte(k * r / 260.0f), to_byte(k * y), 255};
        }
        // Whiteness grows to the right and blackness downwards. Past w + b = 1 the two no longer
        // leave room for a hue, and that is what counts as out of range here.
        case PlaneKind::HWB: {
            const float w = frac(c), b = frac(r);
            const Rgb rgb = hwb_to_rgb(p1 * 360.0f, w, b);
            return range_pixel(rgb.r, rgb.g, rgb.b, w + b <= 1.0f, dim);
        }
        // Chroma grows to the right up to nearly 0.37, and hue runs from 360 in the top row down
        // towards 0. Both are worked out in float before widening to double; doing the arithmetic
        // in double would give slightly different inputs and could move a byte.
        case PlaneKind::OKLCH: {
            const double l = std::clamp(p1, 0.0f, 1.0f);
            const double chroma = 0.37f * c / 260.0f;
            const double hue = (1.0f - frac(r)) * 360.0f;
            const LinearRgb lin = oklch_to_linear(l, chroma, hue);
            // Range is judged on the linear channels, with a margin of 0.002 on both sides so that
            // rounding noise at the gamut's edge does not dim a pixel.
            const bool in_range = std::min({lin.r, lin.g, lin.b}) >= -0.002 && std::max({lin.r, lin.g, lin.b}) <= 1.002;
            const Rgb rgb = oklch_to_rgb(l, chroma, hue);
            return range_pixel(rgb.r, rgb.g, rgb.b, in_range, dim);
        }
        // U runs from -0.436 in the left column towards +0.436. V is +0.615 in the top row, since
        // 1.23 - 0.615 = 0.615, and falls towards -0.615. The unclamped channels go to
        // range_color8, which has to see how far they leave 0..1.
        case PlaneKind::YUV: {
            const float y = std::clamp(p1, 0.0f, 1.0f);
            const float u = -0.436f + 0.872f * c / 260.0f;
            const float v = (1.0f - frac(r)) * 1.23f - 0.615f;
            return range_color8(y + 1.14f * v, y - 0.394f * u - 0.581f * v, y + 2.032f * u, dim);
        }
        case PlaneKind::YPBPR: {
            const float y = std::clamp(p1, 0.0f, 1.0f);
            const float pb = frac(c) - 0.5f;
            const float pr = (1.0f - frac(r)) - 0.5f;
            return range_color8(y + 1.402f * pr, y - 0.344136f * pb - 0.714136f * pr, y + 1.772f * pb, dim);
        }
        // A hue ring around the plane's center, measured from pixel centers. Coverage is the
        // product of two one-pixel ramps: the outer one falls from 1 at distance 109.35 to 0 at
        // 110.35, and the inner one rises from 0 at 77.5 to 1 at 78.5. Where the product is 0 the
        // pixel is transparent black.
        case PlaneKind::MUNSELL: {
            const float dx = c + 0.5f - 130.0f, dy = r + 0.5f - 130.0f;
            const float d = std::hypot(dx, dy);
            const float a = std::clamp(0.5f - (d - 109.850006f), 0.0f, 1.0f) * std::clamp(d - 78.0f + 0.5f, 0.0f, 1.0f);
            if (a == 0.0f) return {0, 0, 0, 0};
            // Passing dx first and -dy second puts angle 0 at the top and turns clockwise.
            // Straight right is 90 degrees, which divided by 3.6 is hue 25.
            float theta = std::fmod(std::atan2(dx, -dy) * 180.0f / std::numbers::pi_v<float>, 360.0f);
            if (theta < 0.0f) theta += 360.0f;
            const Rgb8 rgb = to_rgb8(munsell_to_rgb(theta / 3.6f, p1 * 10.0f, p2 * 30.0f));
            // Alpha is truncated rather than rounded, so a coverage of 0.5 gives 127.
            return {rgb.r, rgb.g, rgb.b, static_cast<uint8_t>(a * 255.0f)};
        }
    }
    return {};
}

// The even-odd rule edge by edge, as the chart defines it.
bool reference_locus_contains(double x, double y) {
    bool inside = false;
    // j trails i by one and starts at the last point, which adds the edge closing the outline from
    // the last point back to the first.
    for (int i = 0, j = spectral_locus_size - 1; i < spectral_locus_size; j = i++) {
        const LocusPoint& a = spectral_locus[i];
        const LocusPoint& b = spectral_locus[j];
        // The strict comparison on both ends makes an edge own just one of its end heights, so a
        // ray through a vertex is not counted twice. It also passes over level edges, which keeps
        // b.y - a.y from being zero in the division.
        if ((a.y > y) != (b.y > y) && x < (y - a.y) * (b.x - a.x) / (b.y - a.y) + a.x) inside = !inside;
    }
    return inside;
}

Rgb8 reference_chart_color(double x, double y) {
    // Black doubles as the mark for no color, and reference_chart_pixel relies on that. The small
    // bound on y turns away the base line, where chromaticity coordinates cannot be scaled back to
    // a color.
    if (y <= 0.000000001 || !reference_locus_contains(x, y)) return {0, 0, 0};
    return chromaticity_color8(x, y);
}

Rgba8 reference_chart_pixel(int r, int c) {
    // Maps pixel centers to chromaticity, with y decreasing down the texture. One row is 0.829 /
    // 581, about 0.001427, and one column is 0.7308 / 512 = 0.00142734375; the offsets in the
    // neighbor tests below are exactly these steps.
    const double y = 0.8338 - (r + 0.5) / 581 * 0.829;
    const double x = 0.0039 + 0.7308 * (c + 0.5) / 512;
    Rgb8 p = reference_chart_color(x, y);
    // The edge rule: a pixel without a color that has a left, right, upper or lower neighbor
    // inside the locus takes the color found 2% of the way towards the white point (0.3127,
    // 0.329). The move brings the sample inside the outline, which keeps the edge from showing
    // gaps.
    if (p.r == 0 && p.g == 0 && p.b == 0 &&
        (reference_locus_contains(x + 0.00142734375, y) || reference_locus_contains(x - 0.00142734375, y) ||
         reference_locus_contains(x, y + 0.0014268502581755594) ||
         reference_locus_contains(x, y - 0.0014268502581755594)))
        p = reference_chart_color(x + (0.3127 - x) * 0.02, y + (0.329 - y) * 0.02);
    // A pixel that is still black after the edge rule becomes fully transparent; the others are
    // opaque.
    const bool empty = p.r == 0 && p.g == 0 && p.b == 0;
    return {p.r, p.g, p.b, static_cast<uint8_t>(empty ? 0 : 255)};
}

TEST(ColorPlanes, FormatPlanesMatchThePerPixelFormulas) {
    struct Case {
        PlaneKind kind;
        float p1, p2;
    };
    // The second CMYK case leaves 0..1 on purpose: 1.4 clamps to full yellow and -0.2 to no black,
    // so the filler must clamp as the reference does.
    const Case cases[] = {
        {PlaneKind::CMYK, 0.3f, 0.1f},   {PlaneKind::CMYK, 1.4f, -0.2f}, {PlaneKind::HWB, 0.57f, 0.0f},
        {PlaneKind::HWB, 0.0f, 0.0f},    {PlaneKind::OKLCH, 0.62f, 0.0f}, {PlaneKind::OKLCH, 0.1f, 0.0f},
        {PlaneKind::YUV, 0.5f, 0.0f},    {PlaneKind::YUV, 0.93f, 0.0f},  {PlaneKind::YPBPR, 0.35f, 0.0f},
        {PlaneKind::MUNSELL, 0.95f, 1.0f}, {PlaneKind::MUNSELL, 0.4f, 0.2f},
    };
    // The first and last rows, the two rows on either side of the center line, and a few between.
    // In the Munsell plane row 0 misses the ring completely, while rows 129 and 130 cross both its
    // sides and the hole.
    const int rows[] = {0, 1, 37, 129, 130, 200, 259};
    std::vector<uint8_t> px(260 * 260 * 4);
    for (bool dim : {false, true}) {
        for (const Case& k : cases) {
            fill_format_plane(k.kind, k.p1, k.p2, dim, px);
            for (int r : rows)
                for (int c = 0; c < 260; ++c)
                    ASSERT_TRUE(same(at(px, 260, r, c), reference_plane_pixel(k.kind, k.p1, k.p2, dim, r, c)))
                        << "kind " << int(k.kind) << " dim " << dim << " at " << r << "," << c;
        }
    }
}

// Every pixel of a few planes, dimming off and on: the lookup tables and the
// hoisted values must give the per-pixel bytes everywhere, not just on rows.
TEST(ColorPlanes, WholePlanesMatchThePerPixelFormulas) {
    struct Case {
        PlaneKind kind;
        float p1, p2;
    };
    // Lightness 1.3 has to give the same plane as 1, and 0 and 0.05 cover the dark end, where the
    // linear channels are smallest.
    const Case cases[] = {
        {PlaneKind::OKLCH, 0.62f, 0.0f}, {PlaneKind::OKLCH, 0.0f, 0.0f},  {PlaneKind::OKLCH, 0.97f, 0.0f},
        {PlaneKind::OKLCH, 1.3f, 0.0f},  {PlaneKind::OKLCH, 0.05f, 0.0f}, {PlaneKind::HWB, 0.83f, 0.0f},
        {PlaneKind::YUV, 0.2f, 0.0f},    {PlaneKind::YPBPR, 0.8f, 0.0f},  {PlaneKind::CMYK, 0.45f, 0.6f},
        {PlaneKind::MUNSELL, 0.55f, 0.4f}, {PlaneKind::MUNSELL, 1.0f, 0.0f}, {PlaneKind::HWB, 0.1f, 0.0f},
    };
    std::vector<uint8_t> px(260 * 260 * 4);
    for (bool dim : {false, true}) {
        for (const Case& k : cases) {
            fill_format_plane(k.kind, k.p1, k.p2, dim, px);
            for (int r = 0; r < 260; ++r)
                for (int c = 0; c < 260; ++c)
                    ASSERT_TRUE(same(at(px, 260, r, c), reference_plane_pixel(k.kind, k.p1, k.p2, dim, r, c)))
                        << "kind " << int(k.kind) << " p1 " << k.p1 << " dim " << dim << " at " << r << "," << c;
        }
    }
}

// Where the processor has AVX2 the OKLCH plane takes another path; the one
// for processors without it must give the same bytes as well.
TEST(ColorPlanes, OklchPlaneWithoutAvx2MatchesThePerPixelFormulas) {
    std::vector<uint8_t> px(260 * 260 * 4);
    for (bool dim : {false, true}) {
        for (float l : {0.0f, 0.05f, 0.62f, 0.97f, 1.3f}) {
            fill_oklch_plane_without_avx2(l, dim, px);
            for (int r = 0; r < 260; ++r)
                for (int c = 0; c < 260; ++c)
                    ASSERT_TRUE(same(at(px, 260, r, c), reference_plane_pixel(PlaneKind::OKLCH, l, 0.0f, dim, r, c)))
                        << "l " << l << " dim " << dim << " at " << r << "," << c;
        }
    }
}

// Both OKLCH paths over many lightnesses, dimming off and on: the AVX2 path's
// octave tables against the other path's tables, which the test above holds
// to the per-pixel formulas.
TEST(ColorPlanes, OklchPlanePathsAgreeAcrossLightness) {
    std::vector<uint8_t> wide(260 * 260 * 4), narrow(260 * 260 * 4);
    for (bool dim : {false, true}) {
        for (int i = 0; i <= 40; ++i) {
            // Steps of 0.025 from 0 to 1, both ends included, so i = 40 gives exactly 1.
            const float l = static_cast<float>(i) / 40.0f;
            fill_format_plane(PlaneKind::OKLCH, l, 0.0f, dim, wide);
            fill_oklch_plane_without_avx2(l, dim, narrow);
            for (int r = 0; r < 260; ++r)
                for (int c = 0; c < 260; ++c)
                    ASSERT_TRUE(same(at(wide, 260, r, c), at(narrow, 260, r, c)))
                        << "l " << l << " dim " << dim << " at " << r << "," << c;
        }
    }
}

// A step table stands for its chain only if the chain never steps down:
// check the chains over a sweep that crosses the linear segment's junction
// and leaves 0..1 on both sides, then the table against the chain on that
// sweep and a few representable values either side of every step.
TEST(ByteSteps, TablesGiveTheChainsBytes) {
    // These chains start from a linear channel in double, encode it as sRGB, narrow it to float
    // and then make the byte. The narrowing belongs to the chain: a table built without it could
    // place a step at a slightly different input. Without captures, the lambdas convert to the
    // plain function pointers that Chain holds.
    const auto srgb_plain = [](double x) { return to_byte(static_cast<float>(srgb_encode(x))); };
    const auto srgb_dim = [](double x) { return dim_channel8(static_cast<float>(srgb_encode(x))); };
    struct Chain {
        const char* name;
        uint8_t (*byte)(double);
        const UnitByteSteps<double>& steps;
    };
    const Chain chains[] = {{"plain", srgb_plain, srgb_byte_steps()}, {"dimmed", srgb_dim, srgb_dim_byte_steps()}};
    // NaN is left out because the sort below needs a consistent order; it gets its own check at
    // the end.
    std::vector<double> inputs = {-1e300, -2.0, -0.0, 0.0, 0.0031308, 1.0, 1.002, 7.0, 1e300, DBL_MIN, DBL_TRUE_MIN,
                                  std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity()};
    // 8001 inputs within 4e-9 of the junction at 0.0031308, far closer together than the general
    // sweep on the next line, so that a tiny downward jump between the two segments would show.
    for (int i = -4000; i <= 4000; ++i) inputs.push_back(0.0031308 + i * 1e-12);
    for (double x = -0.05; x < 1.05; x += 0.0000013) inputs.push_back(x);
    // Sorting lets the loop compare neighbors, which shows that the chain never falls across the
    // whole list of inputs.
    std::sort(inputs.begin(), inputs.end());
    for (const Chain& chain : chains) {
        for (size_t i = 1; i < inputs.size(); ++i)
            ASSERT_LE(chain.byte(inputs[i - 1]), chain.byte(inputs[i]))
                << chain.name << " steps down between " << inputs[i - 1] << " and " << inputs[i];
        for (double x : inputs) ASSERT_EQ(step_byte(chain.steps, x), chain.byte(x)) << chain.name << " at " << x;
        // Both ends of every bucket of the [0, 1) shortcut.
        for (int b = 0; b <= unit_buckets; ++b) {
            // Dividing by unit_buckets gives edges from 0 to 1 inclusive. The value just below and
            // just above each edge shows that both buckets meeting there answer correctly.
            const double edge = static_cast<double>(b) / unit_buckets;
            for (double x : {std::nextafter(edge, -1.0), edge, std::nextafter(edge, 2.0)})
                ASSERT_EQ(step_byte(chain.steps, x), chain.byte(x)) << chain.name << " at " << x;
        }
        for (int k = 1; k < 256; ++k) {
            // steps[k] is the input at which the chain's byte becomes k. Entries that are not
            // finite name no such input and are skipped; a dimmed chain, for one, cannot reach the
            // high bytes.
            const double step = chain.steps.table.steps[k];
            if (!std::isfinite(step)) continue;
            double below = step, above = step;
            // Walks 64 representable doubles away from the step in both directions, where an error
            // of a single unit in the last place would give the wrong byte.
            for (int n = 0; n < 64; ++n) {
                below = std::nextafter(below, -1.0);
                above = std::nextafter(above, 2.0);
                ASSERT_EQ(step_byte(chain.steps, below), chain.byte(below)) << chain.name << " below step " << k;
                ASSERT_EQ(step_byte(chain.steps, above), chain.byte(above)) << chain.name << " above step " << k;
            }
            ASSERT_EQ(chain.byte(step), k) << chain.name;  // continuous chains skip no byte
            ASSERT_EQ(step_byte(chain.steps, step), k) << chain.name;
        }
        const double nan = std::numeric_limits<double>::quiet_NaN();
        EXPECT_EQ(step_byte(chain.steps, nan), chain.byte(nan)) << chain.name;
    }
}

// Chains for the octave tables: both sRGB chains and chains that step at a
// bucket's edges (its first input, just after it, its last input), inside
// the floor's bucket, and in many buckets off any bucket edge.
struct OctaveChain {
    const char* name;
    uint8_t (*byte)(double);
    // The program's own table of the chain, where it has one.
    const OctaveByteSteps& (*own_table)() = nullptr;
};

// The sRGB chain must stay first: the octave test takes octave_chains[0] as the reference for the
// lanes that read the sRGB table.
const OctaveChain octave_chains[] = {
    {"sRGB", [](double x) { return to_byte(static_cast<float>(srgb_encode(x))); }, srgb_octave_byte_steps},
    {"dimmed sRGB", [](double x) { return dim_channel8(static_cast<float>(srgb_encode(x))); },
     srgb_dim_octave_byte_steps},
    {"at a bucket's first input", [](double x) { return static_cast<uint8_t>(x >= 0.5 ? 200 : 3); }},
    {"just after a bucket's first input",
     [](double x) { return static_cast<uint8_t>(x >= std::nextafter(0.25, 1.0) ? 1 : 0); }},
    {"at a bucket's last input", [](double x) { return static_cast<uint8_t>(x >= std::nextafter(0.5, 0.0) ? 255 : 254); }},
    {"in the floor's bucket",
     [](double x) { return static_cast<uint8_t>(x >= OctaveByteSteps::floor * 1.003 ? 9 : 8); }},
    {"in many buckets", [](double x) { return static_cast<uint8_t>(std::clamp(std::floor(x * 200.0), 0.0, 200.0)); }},
};

#if defined(ZED_OCTAVE_STEPS_AVX2)
// Four lanes of one input through both halves of the AVX2 lookup, each lane
// with its own offset; the bytes of the lanes.
[[gnu::target("avx2")]] std::array<uint8_t, 4> octave_lookup_bytes(const uint64_t* entries, double x,
                                                                   const std::array<int64_t, 4>& offsets) {
    // The offsets are loaded unaligned because std::array<int64_t, 4> does not promise 32-byte
    // alignment. The arrays below are aligned explicitly, as _mm256_store_si256 requires it.
    const OctaveLookup lookup = octave_lookup_avx2(
        _mm256_set1_pd(x), _mm256_loadu_si256(reinterpret_cast<const __m256i*>(offsets.data())));
    alignas(32) uint64_t index[4], sums[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(index), lookup.index);
    _mm256_store_si256(reinterpret_cast<__m256i*>(sums), octave_sums_avx2(entries, index, lookup.bits));
    std::array<uint8_t, 4> bytes;
    // The byte sits in the top eight bits of each 64-bit sum.
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(sums[i] >> 56);
    return bytes;
}
#endif

// Each chain's octave table after the sRGB table in one array, read through
// lanes that mix the two: at both sides of every bucket edge, around every
// step, and beyond 0..1.
TEST(ByteSteps, OctaveTablesGiveTheChainsBytes) {
#if defined(ZED_OCTAVE_STEPS_AVX2)
    // This has to come before the first lookup: octave_lookup_bytes is compiled for AVX2, and
    // running it on a processor without it would stop the program with an illegal instruction. The
    // skip also returns from the test.
    if (!__builtin_cpu_supports("avx2")) GTEST_SKIP() << "no AVX2";
    const OctaveByteSteps& srgb = srgb_octave_byte_steps();
    const OctaveChain& srgb_chain = octave_chains[0];
    ASSERT_TRUE(srgb.exact);
    for (const OctaveChain& chain : octave_chains) {
        // Built even for chains that have their own octave table, because its step positions are
        // needed below to choose inputs.
        const ByteSteps<double> table = make_byte_steps<double>(chain.byte);
        const OctaveByteSteps steps = chain.own_table ? chain.own_table() : make_octave_byte_steps(table);
        ASSERT_TRUE(steps.exact) << chain.name;
        // The sRGB entries come first and the chain's follow directly, so an offset of one table
        // length moves a lane from the first table to the second.
        std::vector<uint64_t> entries(srgb.entries.begin(), srgb.entries.end());
        entries.insert(entries.end(), steps.entries.begin(), steps.entries.end());
        std::vector<double> inputs = {-std::numeric_limits<double>::infinity(), -1e300, -1.0, -DBL_TRUE_MIN, -0.0, 0.0,
                                      DBL_TRUE_MIN, DBL_MIN, 1e-9, 1.0, 1.002, 7.0, 1e300,
                                      std::numeric_limits<double>::infinity()};
        const uint64_t floor_bits = std::bit_cast<uint64_t>(OctaveByteSteps::floor);
        for (uint64_t b = 0; b < OctaveByteSteps::buckets; ++b) {
            // Positive doubles sort in the same order as their bit patterns, so the buckets are
            // equal runs of 2^shift patterns counted up from the floor. Adding b << shift to the
            // floor's bits gives the first input of bucket b.
            const double first = std::bit_cast<double>(floor_bits + (b << OctaveByteSteps::shift));
            // The value just below a bucket's first input is the last one of the bucket before;
            // for b = 0 it lies under the floor.
            inputs.insert(inputs.end(), {std::nextafter(first, -1.0), first, std::nextafter(first, 2.0)});
        }
        for (int k = 1; k < 256; ++k) {
            double below = table.steps[k], above = table.steps[k];
            if (!std::isfinite(below)) continue;
            inputs.push_back(below);
            // The braced list is evaluated left to right, and both assignments carry over to the
            // next pass, so three passes reach the third neighbor on either side.
            for (int n = 0; n < 3; ++n) inputs.insert(inputs.end(), {below = std::nextafter(below, -1.0), above = std::nextafter(above, 2.0)});
        }
        // Lanes 0 and 3 read the sRGB table and lanes 1 and 2 the chain's own. The mixed order
        // would expose a lookup that applied one lane's offset to the others.
        const std::array<int64_t, 4> offsets = {0, OctaveByteSteps::buckets, OctaveByteSteps::buckets, 0};
        for (double x : inputs) {
            const std::array<uint8_t, 4> bytes = octave_lookup_bytes(entries.data(), x, offsets);
            const uint8_t own = chain.byte(x), plain = srgb_chain.byte(x);
            ASSERT_EQ(bytes[0], plain) << chain.name << " at " << x;
            ASSERT_EQ(bytes[1], own) << chain.name << " at " << x;
            ASSERT_EQ(bytes[2], own) << chain.name << " at " << x;
            ASSERT_EQ(bytes[3], plain) << chain.name << " at " << x;
        }
    }
#else
    GTEST_SKIP() << "no AVX2 lookup on this target";
#endif
}

// Chains an octave table cannot stand for, which must not claim to be exact.
TEST(ByteSteps, OctaveTablesRefuseChainsTheyCannotHold) {
    // Each chain breaks one condition of the format: a bucket can hold a single step, and no step
    // may lie under the floor or above 1. In the first chain 0.7502 and 0.7503 share a bucket, so
    // one of the two steps would be lost.
    const OctaveChain chains[] = {
        {"two steps in one bucket", [](double x) { return static_cast<uint8_t>(x >= 0.7503 ? 2 : x >= 0.7502 ? 1 : 0); }},
        {"a step below the floor", [](double x) { return static_cast<uint8_t>(x >= 1e-5 ? 1 : 0); }},
        {"a step below zero", [](double x) { return static_cast<uint8_t>(x >= -0.5 ? 1 : 0); }},
        {"a step above 1", [](double x) { return static_cast<uint8_t>(x > 1.0 ? 1 : 0); }},
    };
    for (const OctaveChain& chain : chains)
        EXPECT_FALSE(make_octave_byte_steps(make_byte_steps<double>(chain.byte)).exact) << chain.name;
}

// The rounding shortcut against to_byte: around every half step, where
// rounding decides, and across and beyond 0..1.
TEST(ByteSteps, FastToByteMatchesToByte) {
    std::vector<float> inputs = {-FLT_MAX, -1.0f, -0.0f, 0.0f, FLT_TRUE_MIN, FLT_MIN, 1.0f, 1.5f, FLT_MAX,
                                 std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                                 std::numeric_limits<float>::quiet_NaN()};
    for (int k = 0; k < 256; ++k) {
        // Rounding turns from k to k + 1 at (k + 0.5) / 255, but float arithmetic can move the
        // turn by some units in the last place. 4096 neighbors on either side leave ample room for
        // that. With k = 255 the point lies just above 1, where both functions must stay at the
        // top byte.
        float below = (k + 0.5f) / 255.0f, above = below;
        for (int n = 0; n < 4096; ++n) {
            inputs.push_back(below = std::nextafter(below, -1.0f));
            inputs.push_back(above = std::nextafter(above, 2.0f));
        }
    }
    for (float x = -0.1f; x < 1.1f; x += 0.0000007f) inputs.push_back(x);
    for (float x : inputs) ASSERT_EQ(fast_to_byte(x), to_byte(x)) << x;
}

// The dimming rule's table for gamma-encoded channels, the same way as the
// sRGB chains' tables.
TEST(ByteSteps, DimTableGivesTheDimmedBytes) {
    const UnitByteSteps<float>& steps = dim_byte_steps();
    // Both infinities are listed but NaN is not, as the list is sorted below; NaN is compared
    // separately at the end.
    std::vector<float> inputs = {-FLT_MAX, -0.0f, 0.0f, FLT_TRUE_MIN, 1.0f, FLT_MAX,
                                 std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
    for (float x = -0.2f; x < 1.2f; x += 0.0000011f) inputs.push_back(x);
    for (int b = 0; b <= unit_buckets; ++b) {
        const float edge = static_cast<float>(b) / unit_buckets;
        inputs.insert(inputs.end(), {std::nextafter(edge, -1.0f), edge, std::nextafter(edge, 2.0f)});
    }
    std::sort(inputs.begin(), inputs.end());
    // The table can stand for the dimming rule only if the byte never falls as the input grows, so
    // this is checked before the table is.
    for (size_t i = 1; i < inputs.size(); ++i)
        ASSERT_LE(dim_channel8(inputs[i - 1]), dim_channel8(inputs[i])) << inputs[i - 1] << " to " << inputs[i];
    for (float x : inputs) ASSERT_EQ(step_byte(steps, x), dim_channel8(x)) << x;
    for (int k = 1; k < 256; ++k) {
        const float step = steps.table.steps[k];
        if (!std::isfinite(step)) continue;
        ASSERT_EQ(step_byte(steps, step), dim_channel8(step)) << k;
        const float below = std::nextafter(step, -FLT_MAX);
        ASSERT_EQ(step_byte(steps, below), dim_channel8(below)) << k;
        // A step must be the smallest input that gives its byte, so the float just below it has to
        // give a smaller one. Unlike the sRGB test, this does not ask for byte k itself, only that
        // the byte rises here.
        ASSERT_LT(dim_channel8(below), dim_channel8(step)) << k;
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(step_byte(steps, nan), dim_channel8(nan));
}

TEST(ColorPlanes, DimmingChangesOnlyOutOfRangePixels) {
    std::vector<uint8_t> plain(260 * 260 * 4), dimmed(260 * 260 * 4);
    for (PlaneKind kind : {PlaneKind::HWB, PlaneKind::OKLCH, PlaneKind::YUV, PlaneKind::YPBPR, PlaneKind::CMYK,
                           PlaneKind::MUNSELL}) {
        fill_format_plane(kind, 0.6f, 0.8f, false, plain);
        fill_format_plane(kind, 0.6f, 0.8f, true, dimmed);
        int changed = 0;
        for (size_t i = 0; i < plain.size(); i += 4) {
            // Skipping equal pixels keeps the 16..72 bounds below to pixels that dimming really
            // changed. Undimmed pixels, such as the black around the Munsell ring, may lie outside
            // those bounds.
            if (plain[i] == dimmed[i] && plain[i + 1] == dimmed[i + 1] && plain[i + 2] == dimmed[i + 2]) continue;
            ++changed;
            EXPECT_LE(std::max({dimmed[i], dimmed[i + 1], dimmed[i + 2]}), 72);
            EXPECT_GE(std::min({dimmed[i], dimmed[i + 1], dimmed[i + 2]}), 16);
        }
        // These two planes have no out-of-range colors to mark, so the dim flag must leave their
        // color bytes as they are.
        const bool never_dimmed = kind == PlaneKind::CMYK || kind == PlaneKind::MUNSELL;
        if (never_dimmed)
            EXPECT_EQ(changed, 0) << int(kind);
        else
            EXPECT_GT(changed, 0) << int(kind);
    }
    // In the HWB plane exactly the pixels below the w + b = 1 diagonal are dimmed.
    EXPECT_TRUE(same(at(dimmed, 260, 0, 0), at(plain, 260, 0, 0)));
    EXPECT_TRUE(same(at(dimmed, 260, 259, 259), at(plain, 260, 259, 259)));
}

TEST(ColorPlanes, PlaneLandmarks) {
    std::vector<uint8_t> px(260 * 260 * 4);
    fill_format_plane(PlaneKind::CMYK, 0.0f, 0.0f, false, px);
    EXPECT_TRUE(same(at(px, 260, 0, 0), {255, 0, 255, 255}));   // C = 0, M = 1
    EXPECT_TRUE(same(at(px, 260, 259, 0), {255, 254, 255, 255}));

    fill_format_plane(PlaneKind::MUNSELL, 0.5f, 0.4f, false, px);
    EXPECT_EQ(at(px, 260, 130, 130).a, 0);  // the hole
    EXPECT_EQ(at(px, 260, 0, 0).a, 0);      // the corners
    // Row 35, column 129 has dx = -0.5 and dy = -94.5, so it lies about 94.5 from the center, well
    // inside the ring. Its angle is just under 360 degrees.
    const Rgba8 top = at(px, 260, 130 - 95, 129);  // hue just below 100: red-purple
    EXPECT_EQ(top.a, 255);
    EXPECT_GT(top.r, top.g);
    const Rgba8 right = at(px, 260, 129, 130 + 95);  // 90 degrees: hue 25, yellow-red
    EXPECT_GT(right.r, right.b);
    EXPECT_GT(right.g, right.b);
}

TEST(ColorPlanes, HslAndGrayPlanes) {
    std::vector<uint8_t> px(260 * 260 * 4);
    // The hues include a negative one, which has to wrap, one exactly on a 60-degree sector
    // boundary, and two just short of a boundary.
    for (float hue : {0.0f, 205.0f, 359.9f, -30.0f, 60.0f, 299.99f}) {
        fill_hsl_plane(hue, px);
        for (int r = 0; r < 260; ++r) {
            for (int c = 0; c < 260; ++c) {
                // Saturation grows to the right, and lightness falls from 1 in the top row.
                const Rgb8 expected = to_rgb8(hsl_to_rgb(hue, frac(c), 1.0f - frac(r)));
                ASSERT_TRUE(same(at(px, 260, r, c), {expected.r, expected.g, expected.b, 255}))
                    << hue << " at " << r << "," << c;
            }
        }
    }
    // The buffer still holds the plane of the last hue. In the top row lightness is 1, which is
    // white at any hue or saturation.
    EXPECT_TRUE(same(at(px, 260, 0, 100), {255, 255, 255, 255}));

    fill_gray_plane(px);
    EXPECT_TRUE(same(at(px, 260, 17, 0), {0, 0, 0, 255}));
    // Column 130 is 130 / 260 = 0.5, or 127.5 as a byte, which rounds up to 128. The three checks
    // use different rows because gray depends on the column alone.
    EXPECT_TRUE(same(at(px, 260, 200, 130), {128, 128, 128, 255}));
    EXPECT_TRUE(same(at(px, 260, 5, 259), {254, 254, 254, 255}));
}

TEST(ColorPlanes, Ramps) {
    std::vector<uint8_t> strip(256 * 4), area(260 * 4);
    fill_hue_ramp(strip);
    EXPECT_TRUE(same(at(strip, 1, 0, 0), {255, 51, 51, 255}));     // hue 360 is red
    EXPECT_TRUE(same(at(strip, 1, 255, 0), {255, 51, 51, 255}));   // and so is 0
    // The ramp divides by 255, so both ends are reached exactly: row 85 is 360 * (1 - 85 / 255) =
    // 240 degrees. The 51 in the weaker channels is 0.2 * 255.
    EXPECT_TRUE(same(at(strip, 1, 85, 0), {51, 51, 255, 255}));    // 240 degrees
    fill_gray_ramp(strip);
    EXPECT_TRUE(same(at(strip, 1, 0, 0), {255, 255, 255, 255}));
    EXPECT_TRUE(same(at(strip, 1, 255, 0), {0, 0, 0, 255}));
    fill_alpha_ramp(strip);
    EXPECT_TRUE(same(at(strip, 1, 5, 0), {255, 255, 255, 250}));
    fill_white_ramp(area);
    EXPECT_EQ(at(area, 260, 0, 0).a, 255);
    // Half coverage is 127.5, which truncates to 127 here, while the gray plane above rounds the
    // same amount to 128.
    EXPECT_EQ(at(area, 260, 0, 130).a, 127);
    EXPECT_EQ(at(area, 260, 0, 259).a, 0);
    fill_black_ramp(area);
    // The white ramp runs along a row and the black one down a column, so the same 260 pixels are
    // now read with width 1.
    EXPECT_TRUE(same(at(area, 1, 0, 0), {0, 0, 0, 0}));
    EXPECT_EQ(at(area, 1, 259, 0).a, 254);

    // A short buffer is left alone.
    std::vector<uint8_t> small(100, 7);
    fill_hsl_plane(0.0f, small);
    fill_chart_texture(small);
    fill_hue_ramp(small);
    EXPECT_EQ(std::count(small.begin(), small.end(), 7), 100);
}

TEST(ColorPlanes, LocusRowsAgreeWithTheEdgeTest) {
    for (double y = -0.01; y < 0.86; y += 0.0037)
        for (double x = -0.01; x < 0.76; x += 0.0041)
            ASSERT_EQ(locus_contains(x, y), reference_locus_contains(x, y)) << x << "," << y;
    // On a vertex's own height.
    for (const LocusPoint& p : spectral_locus) {
        ASSERT_EQ(locus_contains(p.x - 0.001, p.y), reference_locus_contains(p.x - 0.001, p.y));
        ASSERT_EQ(locus_contains(p.x + 0.001, p.y), reference_locus_contains(p.x + 0.001, p.y));
    }
}

TEST(ColorPlanes, ChartTexture) {
    std::vector<uint8_t> px(512 * 581 * 4);
    fill_chart_texture(px);
    for (int r : {0, 1, 2, 3, 40, 100, 290, 440, 570, 578, 579, 580})
        for (int c = 0; c < 512; ++c)
            ASSERT_TRUE(same(at(px, 512, r, c), reference_chart_pixel(r, c))) << r << "," << c;
    // Every column near the left edge, where the locus runs steeply.
    for (int r = 0; r < 581; r += 3)
        for (int c = 0; c < 40; ++c)
            ASSERT_TRUE(same(at(px, 512, r, c), reference_chart_pixel(r, c))) << r << "," << c;

    // The white point's pixel is (nearly) white; the corners are transparent.
    const int white_c = static_cast<int>((0.3127 - 0.0039) / 0.7308 * 512);
    const int white_r = static_cast<int>((0.8338 - 0.329) / 0.829 * 581);
    const Rgba8 white = at(px, 512, white_r, white_c);
    EXPECT_GE(std::min({white.r, white.g, white.b}), 250);
    EXPECT_EQ(at(px, 512, 0, 511).a, 0);
    EXPECT_EQ(at(px, 512, 580, 511).a, 0);

    // The edge rule fills pixels just outside the locus.
    int filled_outside = 0;
    for (int r = 0; r < 581; ++r) {
        const double y = 0.8338 - (r + 0.5) / 581 * 0.829;
        for (int c = 0; c < 512; ++c) {
            const double x = 0.0039 + 0.7308 * (c + 0.5) / 512;
            if (!reference_locus_contains(x, y) && at(px, 512, r, c).a == 255) ++filled_outside;
        }
    }
    // Counts opaque pixels whose centers lie outside the outline. They can come only from the edge
    // rule, so the count shows that it took effect.
    EXPECT_GT(filled_outside, 100);
}

}  // namespace

#if defined(__SSE2__)
// The SSE2 rows against the scalar ones on channels at the edges that matter:
// the range margin, byte boundaries and halves, and values far outside 0..1.
TEST(PlaneRows, Sse2RowsGiveTheScalarBytes) {
    const float edges[] = {-1e9f, -1.0f, -0.0031f, -0.003f, -0.0029f, -0.0f, 0.0f, 0.5f / 255.0f,
                           std::nextafter(0.5f / 255.0f, 0.0f), 0.25f, 0.5f, 127.5f / 255.0f, 0.998f,
                           1.0f, 1.0029f, 1.003f, 1.0031f, 2.0f, 1e9f};
    constexpr int n = sizeof(edges) / sizeof(edges[0]);
    std::array<float, plane_size> red, green, blue;
    for (int c = 0; c < plane_size; ++c) {
        // Gives the three channels different patterns, so that a row mixes in-range and
        // out-of-range channels within one pixel. Red moves on at every pixel, green after every n
        // = 19 pixels, and blue in strides of 7, which still visits all 19 edges because 7 and 19
        // share no factor.
        red[c] = edges[c % n];
        green[c] = edges[(c / n) % n];
        blue[c] = edges[(c * 7 + 3) % n];
    }
    std::vector<uint8_t> wide(plane_size * 4), narrow(plane_size * 4);
    sse2::put_opaque_row(red.data(), green.data(), blue.data(), wide.data());
    scalar::put_opaque_row(red.data(), green.data(), blue.data(), narrow.data());
    // Comparing the whole buffers also covers alpha and the last pixels of the row.
    EXPECT_EQ(wide, narrow);
    for (bool dim : {false, true}) {
        sse2::put_range_row(red.data(), green.data(), blue.data(), dim, wide.data());
        scalar::put_range_row(red.data(), green.data(), blue.data(), dim, narrow.data());
        EXPECT_EQ(wide, narrow) << "dim " << dim;
    }
}
#endif
