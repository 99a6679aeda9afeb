// The settings the state file holds, compared field by field to decide
// whether the file must be written again.
#pragma once

#include <cstdint>

struct StateRecord {
    uint8_t always_on_top = 0;
    uint8_t dim_outside_range = 0;
    uint8_t format = 0;
    uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const StateRecord&) const = default;
};
