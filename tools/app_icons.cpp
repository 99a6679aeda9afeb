// Writes the desktop icons of the installed program: the built-in picture
// resampled to each size the icon theme wants, as
// OUTDIR/<N>x<N>/apps/zedudoz.png.
//
// Usage: app_icons OUTDIR
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "shell/builtin_image.h"
#include "shell/image.h"

// Exits with 2 for wrong usage and 1 for a failure; the first failure stops the run, and sizes
// written before it stay on disk.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: app_icons OUTDIR\n");
        return 2;
    }
    const std::optional<shell::Image> picture = decode_builtin_image();
    if (!picture) {
        std::fprintf(stderr, "app_icons: the built-in picture does not decode\n");
        return 1;
    }
    // Each size is resampled from the decoded picture, not from the previous size, so losses do
    // not add up.
    for (int size : {16, 32, 48, 64, 128, 256, 512}) {
        const std::string name = std::to_string(size) + "x" + std::to_string(size);
        const std::filesystem::path dir = std::filesystem::path(argv[1]) / name / "apps";
        std::error_code error;
        // The error_code overload reports failure instead of throwing, and an existing directory
        // is not an error.
        std::filesystem::create_directories(dir, error);
        std::string message;
        // If the directory failed, the save is skipped and message stays empty, so the text
        // printed comes from error.
        if (error || !shell::save_png((dir / "zedudoz.png").string(), shell::resize_lanczos3(*picture, size, size),
                                      &message)) {
            std::fprintf(stderr, "app_icons: cannot write %s: %s\n", (dir / "zedudoz.png").string().c_str(),
                         error ? error.message().c_str() : message.c_str());
            return 1;
        }
    }
    return 0;
}
