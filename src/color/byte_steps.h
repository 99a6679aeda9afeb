// The 8-bit results of the texture fillers' non-decreasing chains (a channel
// through the sRGB curve and the 8-bit rule, or through the dimming rule),
// looked up in a table of the inputs where the byte steps up instead of
// evaluating the chain per pixel. The tables are searched out of the chains
// themselves, so a lookup gives exactly the chain's byte. Also the 8-bit
// rule's rounding without a library call.
#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

// steps[k] is the smallest input whose byte is at least k; minus infinity
// when every input reaches k and NaN when none does (steps[0] is unused, and
// steps[256] is NaN: no byte goes beyond 255).
template <typename T>
struct ByteSteps {
    std::array<T, 257> steps;
    uint8_t nan_byte;
};

template <typename T>
uint8_t step_byte(const ByteSteps<T>& table, T x) {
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
    std::array<uint8_t, unit_buckets> low;
    std::array<bool, unit_buckets> single_step;
};

template <typename T>
UnitByteSteps<T> make_unit_byte_steps(const ByteSteps<T>& table) {
    UnitByteSteps<T> steps{table, {}, {}};
    for (int b = 0; b < unit_buckets; ++b) {
        const T start = static_cast<T>(b) / unit_buckets;
        const T last = std::nextafter(static_cast<T>(b + 1) / unit_buckets, T{0});
        steps.low[b] = step_byte(table, start);
        steps.single_step[b] = step_byte(table, last) <= steps.low[b] + 1;
    }
    return steps;
}

template <typename T>
uint8_t step_byte(const UnitByteSteps<T>& steps, T x) {
    if (x >= T{0} && x < T{1}) {
        // x times a power of two is exact, so the bucket is floor(x * unit_buckets).
        const int bucket = static_cast<int>(x * unit_buckets);
        const uint8_t low = steps.low[bucket];
        if (steps.single_step[bucket]) return static_cast<uint8_t>(low + (x >= steps.table.steps[low + 1] ? 1 : 0));
    }
    return step_byte(steps.table, x);
}

// to_byte(srgb_encode(linear) rounded to 32-bit): a linear-light channel's byte.
const UnitByteSteps<double>& srgb_byte_steps();
// dim_channel8 of the same encoded channel: its byte when dimmed.
const UnitByteSteps<double>& srgb_dim_byte_steps();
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
