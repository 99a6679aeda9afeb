// Equality of two runs of bytes, for the short runs an idle frame compares by
// the hundred (uniform values, keys, a quad's vertices, a line's text): inline,
// without a call into the C library's memcmp, whose code is cold after every
// frame's sleep.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace shell {

namespace same_bytes_detail {

template <typename T>
T load(const unsigned char* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

}  // namespace same_bytes_detail

inline bool same_bytes(const void* a, const void* b, size_t size) {
    constexpr size_t inline_limit = 128;
    if (size > inline_limit) return std::memcmp(a, b, size) == 0;
    const auto* pa = static_cast<const unsigned char*>(a);
    const auto* pb = static_cast<const unsigned char*>(b);
    using same_bytes_detail::load;
    if (size >= 8) {
        // Whole 8-byte words, then the last 8 bytes, which may overlap them.
        uint64_t diff = load<uint64_t>(pa + size - 8) ^ load<uint64_t>(pb + size - 8);
        for (size_t i = 0; i + 8 < size; i += 8) diff |= load<uint64_t>(pa + i) ^ load<uint64_t>(pb + i);
        return diff == 0;
    }
    if (size >= 4)
        return ((load<uint32_t>(pa) ^ load<uint32_t>(pb)) |
                (load<uint32_t>(pa + size - 4) ^ load<uint32_t>(pb + size - 4))) == 0;
    unsigned diff = 0;
    for (size_t i = 0; i < size; ++i) diff |= static_cast<unsigned>(pa[i] ^ pb[i]);
    return diff == 0;
}

}  // namespace shell
