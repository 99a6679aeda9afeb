/*
 * Flattens the new color over the current one, grades the contrast between the two, and lets that
 * grade steer the rounding, so that the printed figure and the printed level agree.
 */
#include "text/contrast_text.h"

#include <cmath>

#include "color/contrast.h"
#include "color/number_text.h"

namespace {

const char* level_name(ContrastLevel level) {
    switch (level) {
    case ContrastLevel::aaa: return "AAA";
    case ContrastLevel::aa: return "AA";
    case ContrastLevel::aa_large: return "AA large";
    case ContrastLevel::fail: return "fail";
    }
    // Reached only by a value that is none of the enumerators; without a default case, a compiler
    // can warn when a new level has no name here.
    return "";
}

}  // namespace

std::string make_contrast_text(const Rgba8& new_color, const Rgba8& current) {
    const Rgb8 background{current.r, current.g, current.b};
    const double ratio = contrast_ratio(composite_over(new_color, background), background);
    const ContrastLevel level = contrast_level(ratio);
    // Rounded to the nearest hundredth, unless that would reach the next
    // level's figure (2.995 is not 3.00): then rounded down.
    const double nearest = std::round(ratio * 100.0) / 100.0;
    const double shown = contrast_level(nearest) == level ? nearest : std::floor(ratio * 100.0) / 100.0;
    return "Contrast " + format_fixed(shown, 2) + " : 1 (" + level_name(level) + ")";
}
