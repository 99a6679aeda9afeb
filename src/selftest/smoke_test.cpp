/*
 * Steps the running window through a table of color formats and saves a PNG of each, driven by
 * repeated calls with a clock value. The step counter in AppState carries the progress: a call
 * that is due first saves the picture of the format set by the previous step, then sets the next
 * format. The window therefore has to be drawn between two steps. After the last picture the
 * result line goes to standard output.
 */
#include "selftest/smoke_test.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "app/app_state.h"
#include "shell/gfx.h"
#include "shell/image.h"

namespace {

struct StepEntry {
    ColorFormat format;
    const char* file_name;
};

constexpr std::array<StepEntry, 5> smoke_steps{{
    {ColorFormat::RGBA, "RGBA.png"},
    {ColorFormat::LAB, "LAB.png"},
    {ColorFormat::YUV, "YUV.png"},
    {ColorFormat::MUNSELL, "MUNSELL.png"},
    {ColorFormat::CMYK, "CMYK.png"},
}};

bool save_screenshot(const std::string& path, std::string* error) {
    std::vector<uint8_t> pixels;
    int width = 0;
    int height = 0;
    if (!shell::read_framebuffer(&pixels, &width, &height)) {
        *error = "cannot read back the framebuffer";
        return false;
    }
    // The read-back is bottom-up; PNG rows go top to bottom.
    shell::Image image;
    image.width = width;
    image.height = height;
    image.rgba.resize(pixels.size());
    const size_t row = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; ++y) {
        // With height 3, output row 0 is copied from input row 2. The row length assumes four
        // bytes per pixel without padding.
        std::memcpy(&image.rgba[static_cast<size_t>(y) * row],
                    &pixels[static_cast<size_t>(height - 1 - y) * row], row);
    }
    return shell::save_png(path, image, error);
}

// Writes the line; a stream that is not attached at all is not an error.
bool write_line(const std::string& line) {
#ifdef _WIN32
    // A windowed program started without a console has no standard output.
    if (_fileno(stdout) < 0) return true;
    // The line ends in a bare line feed on every platform.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    // Successful calls do not reset errno, so an old EBADF would otherwise make a real write
    // failure pass as a missing stream.
    errno = 0;
    size_t written = std::fwrite(line.data(), 1, line.size(), stdout);
    int flushed = std::fflush(stdout);
    if (written == line.size() && flushed == 0) return true;
    return errno == EBADF;
}

}  // namespace

std::string smoke_line(bool system_font) {
    return std::string("smoke test ok: ") + std::to_string(smoke_steps.size()) +
           " screenshots, system font: " + (system_font ? "true" : "false") + "\n";
}

SmokeStatus run_smoke_step(AppState& app, double t) {
    const uint64_t n = app.self_test.step;
    // Step n is due once t exceeds n + 2: the first format is set after 2 seconds, its picture is
    // saved after 3, and the fifth picture after 7. A late clock skips nothing, since a call runs
    // one step at most.
    if (t <= static_cast<double>(n) + 2.0) return SmokeStatus::running;
    if (n >= 1) {
        const std::filesystem::path path =
            std::filesystem::path(*app.self_test.dir) / smoke_steps[n - 1].file_name;
        std::string error;
        if (!save_screenshot(path.string(), &error)) {
            std::fprintf(stderr, "zedudoz: cannot save screenshot %s: %s\n", path.string().c_str(),
                         error.c_str());
            return SmokeStatus::failed;
        }
    }
    // The counter stays put here, so the caller has to stop calling once it gets finished.
    if (n >= smoke_steps.size()) {
        if (!write_line(smoke_line(app.regular_font.has_value()))) {
            std::fprintf(stderr, "zedudoz: cannot write the self-test line: %s\n",
                         std::strerror(errno));
            return SmokeStatus::failed;
        }
        return SmokeStatus::finished;
    }
    app.current.format = smoke_steps[n].format;
    app.self_test.step = n + 1;
    return SmokeStatus::running;
}
