#include "color/byte_steps.h"

#include "color/convert.h"
#include "color/display_range.h"

const UnitByteSteps<double>& srgb_byte_steps() {
    static const UnitByteSteps<double> steps = make_unit_byte_steps(
        make_byte_steps<double>([](double x) { return to_byte(static_cast<float>(srgb_encode(x))); }));
    return steps;
}

const UnitByteSteps<double>& srgb_dim_byte_steps() {
    static const UnitByteSteps<double> steps = make_unit_byte_steps(
        make_byte_steps<double>([](double x) { return dim_channel8(static_cast<float>(srgb_encode(x))); }));
    return steps;
}

const UnitByteSteps<float>& dim_byte_steps() {
    static const UnitByteSteps<float> steps =
        make_unit_byte_steps(make_byte_steps<float>([](float x) { return dim_channel8(x); }));
    return steps;
}
