// The 148 named colors of CSS ("transparent" is not among them: it has an
// alpha and the reader handles it).
#pragma once

#include <optional>
#include <string_view>

#include "color/convert.h"

// The color of a lower-case name, or nothing.
std::optional<Rgb8> css_named_color(std::string_view lower_name);
