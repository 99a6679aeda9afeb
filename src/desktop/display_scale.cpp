/*
 * Turns the first desktop setting that reads as a positive number into a scale factor, trying the
 * resource text before the two environment-style values. Parsing works on views into the caller's
 * text.
 */
#include "desktop/display_scale.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

namespace desktop {

namespace {

constexpr double reference_dpi = 96;

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && (is_blank(text.back()) || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

// A positive finite number filling the whole text.
std::optional<double> positive_number(std::string_view text) {
    text = trimmed(text);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars also accepts "inf" and "nan", hence the finite check; the end check rejects
    // trailing text such as "96dpi".
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value) ||
        !(value > 0))
        return std::nullopt;
    return value;
}

std::optional<double> xft_dpi(std::string_view resources) {
    constexpr std::string_view name = "Xft.dpi";
    std::optional<double> dpi;
    while (!resources.empty()) {
        const size_t end = resources.find('\n');
        std::string_view line = trimmed(resources.substr(0, end));
        // Without a final newline the rest of the text is the last line, and the empty view ends
        // the loop.
        resources = end == std::string_view::npos ? std::string_view() : resources.substr(end + 1);
        if (line.substr(0, name.size()) != name) continue;
        line = trimmed(line.substr(name.size()));
        // The colon must follow the name, so a longer name such as "Xft.dpiX" is skipped.
        if (line.empty() || line.front() != ':') continue;
        // The last entry wins, as in the resource database.
        if (const std::optional<double> value = positive_number(line.substr(1))) dpi = value;
    }
    return dpi;
}

}  // namespace

double x11_window_scale(const char* resources, const char* gdk_scale, const char* qt_scale_factor) {
    std::optional<double> scale;
    if (resources) {
        // 192 gives 2.0; an unreadable entry leaves scale empty, so the next settings are still
        // tried.
        if (const std::optional<double> dpi = xft_dpi(resources)) scale = *dpi / reference_dpi;
    }
    if (!scale && gdk_scale) scale = positive_number(gdk_scale);
    if (!scale && qt_scale_factor) scale = positive_number(qt_scale_factor);
    // A DPI of 72 gives 0.75, which is raised to 1 without consulting the later settings.
    return std::max(scale.value_or(1.0), 1.0);
}

}  // namespace desktop
