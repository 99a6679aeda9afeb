#include "color/byte_steps.h"

#include <cmath>

#include "color/convert.h"
#include "color/display_range.h"

UnitByteSteps make_unit_byte_steps(const ByteSteps<double>& table) {
    UnitByteSteps steps{table, {}, {}};
    for (int b = 0; b < unit_buckets; ++b) {
        const double start = static_cast<double>(b) / unit_buckets;
        const double last = std::nextafter(static_cast<double>(b + 1) / unit_buckets, 0.0);
        steps.low[b] = step_byte(table, start);
        steps.single_step[b] = step_byte(table, last) <= steps.low[b] + 1;
    }
    return steps;
}

const UnitByteSteps& srgb_byte_steps() {
    static const UnitByteSteps steps = make_unit_byte_steps(
        make_byte_steps<double>([](double x) { return to_byte(static_cast<float>(srgb_encode(x))); }));
    return steps;
}

const UnitByteSteps& srgb_dim_byte_steps() {
    static const UnitByteSteps steps = make_unit_byte_steps(
        make_byte_steps<double>([](double x) { return dim_channel8(static_cast<float>(srgb_encode(x))); }));
    return steps;
}

const ByteSteps<float>& dim_byte_steps() {
    static const ByteSteps<float> table = make_byte_steps<float>([](float x) { return dim_channel8(x); });
    return table;
}
