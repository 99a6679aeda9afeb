/*
 * Builds the byte lookup tables on first use and keeps them in function-local statics, so the
 * first call pays for the search and the references stay valid until the program exits. Each chain
 * is searched once; the octave tables are repacked from the steps the unit tables already hold.
 */
#include "color/byte_steps.h"

#include "color/convert.h"
#include "color/display_range.h"

OctaveByteSteps make_octave_byte_steps(const ByteSteps<double>& table) {
    constexpr double infinity = std::numeric_limits<double>::infinity();
    constexpr uint64_t top_byte = uint64_t{1} << 56;
    OctaveByteSteps steps{};
    bool exact = step_byte(table, -infinity) == step_byte(table, OctaveByteSteps::floor) &&
                 step_byte(table, infinity) == step_byte(table, 1.0);
    // With low = 10 and a step at low bits s, adding an input with low bits l gives 11 * 2^56 + l
    // - s: the top byte is 11 when l >= s, else 10.
    for (int b = 0; b < OctaveByteSteps::buckets; ++b) {
        const uint64_t shared = (OctaveByteSteps::first_bucket + b) << OctaveByteSteps::shift;
        const uint64_t last = shared + OctaveByteSteps::low_bits;
        const int low = step_byte(table, std::bit_cast<double>(shared));
        const int high = step_byte(table, std::bit_cast<double>(last));
        exact = exact && high <= low + 1;
        // The step lies in (shared, last], so it has the bucket's shared bits.
        const uint64_t step = high > low ? std::bit_cast<uint64_t>(table.steps[low + 1]) & OctaveByteSteps::low_bits
                                         : OctaveByteSteps::low_bits + 1;
        // Unsigned arithmetic wraps: the entry plus any input's bits is exact.
        steps.entries[b] = static_cast<uint64_t>(low) * top_byte + top_byte - step - shared;
    }
    // Entries are filled in even when a bucket steps twice, so a caller must check this flag
    // before relying on them.
    steps.exact = exact;
    return steps;
}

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
    // The search runs over 32-bit patterns here, about half the halvings per step that the double
    // tables need.
    static const UnitByteSteps<float> steps =
        make_unit_byte_steps(make_byte_steps<float>([](float x) { return dim_channel8(x); }));
    return steps;
}

const OctaveByteSteps& srgb_octave_byte_steps() {
    static const OctaveByteSteps steps = make_octave_byte_steps(srgb_byte_steps().table);
    return steps;
}

const OctaveByteSteps& srgb_dim_octave_byte_steps() {
    static const OctaveByteSteps steps = make_octave_byte_steps(srgb_dim_byte_steps().table);
    return steps;
}
