// The 8-bit results of the texture fillers' non-decreasing chains (a channel
// through the sRGB curve and the 8-bit rule, or through the dimming rule),
// looked up in a table of the inputs where the byte steps up instead of
// evaluating the chain per pixel. The tables are searched out of the chains
// themselves, so a lookup gives exactly the chain's byte. Also the 8-bit
// rule's rounding without a library call.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// steps[k] is the smallest input whose byte is at least k; minus infinity
// when every input reaches k and NaN when none does (steps[0] is unused, and
// steps[256] is NaN: no byte goes beyond 255).
template <typename T>
struct ByteSteps {
    std::array<T, 257> steps;
    uint8_t nan_byte;
};

template <typename T>
[[gnu::noinline]] uint8_t step_byte(const ByteSteps<T>& table, T x) {
    if (x != x) return table.nan_byte;
    int i = 0;
    for (int step = 128; step > 0; step >>= 1)
        if (x >= table.steps[i + step]) i += step;
    return static_cast<uint8_t>(i);
}

// The step table of byte(x), which must be non-decreasing over all non-NaN
// inputs. Bisects over the inputs' bit patterns, mapped to unsigned integers
// in the order of the values they stand for.
template <typename T, typename ByteOf>
ByteSteps<T> make_byte_steps(ByteOf byte) {
    using Bits = std::conditional_t<sizeof(T) == 8, uint64_t, uint32_t>;
    constexpr Bits sign = Bits{1} << (sizeof(T) * 8 - 1);
    const auto ordered = [](T x) {
        const Bits b = std::bit_cast<Bits>(x);
        return (b & sign) ? static_cast<Bits>(~b) : static_cast<Bits>(b | sign);
    };
    const auto value = [](Bits o) {
        return std::bit_cast<T>((o & sign) ? static_cast<Bits>(o & ~sign) : static_cast<Bits>(~o));
    };
    constexpr T infinity = std::numeric_limits<T>::infinity();
    ByteSteps<T> table{};
    table.steps[0] = -infinity;
    table.steps[256] = std::numeric_limits<T>::quiet_NaN();
    table.nan_byte = byte(std::numeric_limits<T>::quiet_NaN());
    const int lowest = byte(-infinity);
    const int highest = byte(infinity);
    for (int k = 1; k < 256; ++k) {
        if (k <= lowest) {
            table.steps[k] = -infinity;
            continue;
        }
        if (k > highest) {
            table.steps[k] = std::numeric_limits<T>::quiet_NaN();
            continue;
        }
        // byte(value(lo)) < k <= byte(value(hi)).
        Bits lo = ordered(-infinity);
        Bits hi = ordered(infinity);
        while (hi - lo > 1) {
            const Bits mid = lo + (hi - lo) / 2;
            if (byte(value(mid)) >= k)
                hi = mid;
            else
                lo = mid;
        }
        table.steps[k] = value(hi);
    }
    return table;
}

// A step table with a shortcut for inputs in [0, 1): that interval cut into
// equal buckets, the byte at each bucket's start, and whether the byte steps
// at most once inside the bucket. Where it does, one comparison with the
// next step gives the byte; elsewhere the binary search does.
inline constexpr int unit_buckets = 4096;

template <typename T>
struct UnitByteSteps {
    ByteSteps<T> table;
    // One more bucket than the interval has: x = 1 (and, in clamped chains,
    // everything above) lands there.
    std::array<uint8_t, unit_buckets + 1> low;
    std::array<bool, unit_buckets + 1> single_step;
    // steps[low + 1] of each bucket, so that both lookups of an input depend
    // on its bucket alone.
    std::array<T, unit_buckets + 1> next_step;
    // Chains that clamp their input are flat below 0 and from 1 up (the chain
    // never steps down, so equal bytes at both ends of a range hold inside
    // it). When they also step at most once per bucket, any input clamped to
    // 0..1 takes the one-comparison path without a branch.
    bool clamped = false;
};

template <typename T>
UnitByteSteps<T> make_unit_byte_steps(const ByteSteps<T>& table) {
    UnitByteSteps<T> steps{table, {}, {}, {}};
    bool every_bucket_single = true;
    for (int b = 0; b < unit_buckets; ++b) {
        const T start = static_cast<T>(b) / unit_buckets;
        const T last = std::nextafter(static_cast<T>(b + 1) / unit_buckets, T{0});
        steps.low[b] = step_byte(table, start);
        steps.single_step[b] = step_byte(table, last) <= steps.low[b] + 1;
        every_bucket_single = every_bucket_single && steps.single_step[b];
    }
    // The last bucket holds only 1, whose byte is below the next step (or the
    // next step is NaN), so the comparison adds nothing there.
    steps.low[unit_buckets] = step_byte(table, T{1});
    steps.single_step[unit_buckets] = true;
    for (int b = 0; b <= unit_buckets; ++b) steps.next_step[b] = table.steps[steps.low[b] + 1];
    constexpr T infinity = std::numeric_limits<T>::infinity();
    const bool flat_below = step_byte(table, -infinity) == step_byte(table, T{0});
    const bool flat_above = step_byte(table, infinity) == step_byte(table, T{1});
    steps.clamped = flat_below && flat_above && every_bucket_single;
    return steps;
}

// x limited to 0..1 by minsd/maxsd where there are such instructions: the
// compiler would otherwise branch on it, and pixels near a range edge make
// such branches unpredictable. For non-NaN inputs only.
inline double clamp_unit(double x) {
#if defined(__SSE2__)
    return _mm_cvtsd_f64(_mm_min_sd(_mm_max_sd(_mm_set_sd(x), _mm_setzero_pd()), _mm_set_sd(1.0)));
#else
    return std::min(std::max(0.0, x), 1.0);
#endif
}

inline float clamp_unit(float x) {
#if defined(__SSE2__)
    return _mm_cvtss_f32(_mm_min_ss(_mm_max_ss(_mm_set_ss(x), _mm_setzero_ps()), _mm_set_ss(1.0f)));
#else
    return std::min(std::max(0.0f, x), 1.0f);
#endif
}

// The byte of a table whose `clamped` holds, without a branch besides the
// (never taken, for finite inputs) NaN test.
template <typename T>
[[gnu::always_inline]] inline uint8_t clamped_step_byte(const UnitByteSteps<T>& steps, T x) {
    if (x != x) return steps.table.nan_byte;
    const T unit = clamp_unit(x);
    // unit times a power of two is exact, so the bucket is floor(unit * unit_buckets).
    const int bucket = static_cast<int>(unit * unit_buckets);
    return static_cast<uint8_t>(steps.low[bucket] + (unit >= steps.next_step[bucket] ? 1 : 0));
}

// Inlined into the fillers' pixel loops; only the binary search is a call.
template <typename T>
[[gnu::always_inline]] inline uint8_t step_byte(const UnitByteSteps<T>& steps, T x) {
    if (steps.clamped) return clamped_step_byte(steps, x);
    if (x >= T{0} && x <= T{1}) {
        const int bucket = static_cast<int>(x * unit_buckets);
        if (steps.single_step[bucket])
            return static_cast<uint8_t>(steps.low[bucket] + (x >= steps.next_step[bucket] ? 1 : 0));
    }
    return step_byte(steps.table, x);
}

// A step table for clamped double chains bucketed by the input's bit
// pattern: from `floor` up to 1, every octave cut into 128 buckets by the top
// seven mantissa bits, so the buckets are fine where the sRGB curve is steep
// and the whole table is small. Inputs up to the floor share its bucket and
// byte, inputs from 1 up the bucket of 1.
//
// Inputs of one bucket differ only in their low mantissa bits, and an entry
// holds the bucket's byte in its top byte and, below, 2^56 less the low bits
// of the input where the byte steps once more (2^45, which no input reaches,
// when it does not), less the bits the bucket's inputs share. Adding an
// input's bits to its entry thus carries into the top byte exactly when the
// input reaches the step: one load and one add give the byte.
struct OctaveByteSteps {
    static constexpr double floor = 0x1p-13;
    static constexpr int shift = 45;
    static constexpr int buckets = 13 * 128 + 1;
    static constexpr uint64_t low_bits = (uint64_t{1} << shift) - 1;
    // The bucket of `floor`, numbered from the bit pattern of 0.
    static constexpr uint64_t first_bucket = std::bit_cast<uint64_t>(floor) >> shift;
    std::array<uint64_t, buckets> entries;
    // Whether the entries give the chain's bytes: the chain is flat up to the
    // floor and from 1 up, and steps at most once per bucket.
    bool exact = false;
};

// The octave table of a non-decreasing chain's step table.
OctaveByteSteps make_octave_byte_steps(const ByteSteps<double>& table);


// to_byte(srgb_encode(linear) rounded to 32-bit): a linear-light channel's byte.
const UnitByteSteps<double>& srgb_byte_steps();
// dim_channel8 of the same encoded channel: its byte when dimmed.
const UnitByteSteps<double>& srgb_dim_byte_steps();
// The same two chains by octave tables.
const OctaveByteSteps& srgb_octave_byte_steps();
const OctaveByteSteps& srgb_dim_octave_byte_steps();
// dim_channel8 of a gamma-encoded channel.
const UnitByteSteps<float>& dim_byte_steps();

// to_byte with its rounding done without a library call; the same byte for
// every input. x * 255 minus its integer part is exact (both lie within a
// factor of two of each other, or the integer part is 0), so comparing it
// with one half rounds half away from zero like std::round.
inline uint8_t fast_to_byte(float x) {
    if (!(x > 0.0f)) return 0;
    if (x > 1.0f) x = 1.0f;
    const float scaled = x * 255.0f;
    const int whole = static_cast<int>(scaled);
    return static_cast<uint8_t>(whole + (scaled - static_cast<float>(whole) >= 0.5f ? 1 : 0));
}
