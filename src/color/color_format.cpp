/*
 * Holds the format count to the last enumerator at compile time.
 */
#include "color/color_format.h"

static_assert(static_cast<int>(ColorFormat::MUNSELL) + 1 == color_format_count);
