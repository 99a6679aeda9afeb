// A child process rewrites the palette file in a loop and is killed with
// SIGKILL at random moments; after every kill the file must hold one whole
// palette, never a cut-off or mixed one.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <random>
#include <string>

#include "store/byte_color.h"
#include "store/palette_file.h"
#include "store/text_lines.h"
#include "store_test_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr int kill_count = 1000;

// Every slot of generation n carries n in its red and green bytes and its own
// index in blue, so a file mixing two writes or shifted lines is caught.
Palette generation(uint32_t n) {
    Palette palette;
    for (int k = 0; k < palette_slot_count; ++k) {
        palette.slots[k] = PaletteSlot{true, uint8_t(n & 255), uint8_t((n >> 8) & 255), uint8_t(k),
                                       uint8_t(255 - (n % 7))};
    }
    // Vary the length too, so a shorter write over a longer one would show.
    for (int k = 0; k < palette_slot_count; k += 2 + n % 5) palette.slots[k].filled = false;
    return palette;
}

// The generation the file holds, or nothing if it is not a complete one.
std::optional<uint32_t> generation_in(const std::string& text) {
    const auto lines = split_lines(text);
    if (lines.size() != palette_slot_count) return std::nullopt;
    for (const std::string_view line : lines) {
        const auto color = parse_byte_color(line);
        if (!color) continue;
        const uint32_t n = color->r | (uint32_t(color->g) << 8);
        if (palette_text(generation(n)) == text) return n;
        return std::nullopt;
    }
    return std::nullopt;
}

// Every slot changes, through the same locked change a window makes.
bool save_palette(const Palette& palette, const fs::path& path) {
    PaletteChanges changes;
    for (int k = 0; k < palette_slot_count; ++k) changes.slots[k] = palette.slots[k];
    return change_palette_file(path.parent_path(), changes, 0).status == PaletteWriteStatus::written;
}

[[noreturn]] void keep_writing(const fs::path& path, uint32_t first) {
    for (uint32_t n = first;; ++n) save_palette(generation(n & 0xFFFF), path);
}

TEST(StoreCrashSafety, PaletteFileSurvivesSigkillAtRandomMoments) {
    StoreTestDir dir;
    const fs::path path = dir.path / "palette.txt";
    ASSERT_TRUE(save_palette(generation(0), path));

    // Kills spread from before the first write to a few writes in; a disk
    // with slow flushes stretches the window. The time a write takes is
    // measured again as the kills go on: every killed write leaves its
    // temporary file, which later writes look through.
    uint32_t next = 1;
    const auto write_ns = [&] {
        const auto before = std::chrono::steady_clock::now();
        for (int i = 0; i < 10; ++i) save_palette(generation((next - 1) & 0xFFFF), path);
        return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - before)
                   .count() / 10;
    };
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    std::uniform_int_distribution<long> delay_ns;
    SCOPED_TRACE("seed " + std::to_string(seed));

    int changed = 0;
    long last_write_ns = 0;
    for (int i = 0; i < kill_count; ++i) {
        if (i % 100 == 0) {
            last_write_ns = write_ns();
            delay_ns = std::uniform_int_distribution<long>(0, std::max(2'000'000L, 4 * last_write_ns));
        }
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) keep_writing(path, next);
        const timespec pause{0, delay_ns(random)};
        nanosleep(&pause, nullptr);
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

        const std::string text = read_bytes(path);
        const std::optional<uint32_t> n = generation_in(text);
        ASSERT_TRUE(n.has_value()) << "kill " << i << " left:\n" << text;
        if (*n != ((next - 1) & 0xFFFF)) ++changed;
        next = *n + 1;
    }
    // Many children got writes done before the kill; otherwise the kills
    // never landed among the writes and the test proved nothing.
    EXPECT_GT(changed, kill_count / 4);
    RecordProperty("generations_changed", changed);
    RecordProperty("write_ns", std::to_string(last_write_ns));
}

}  // namespace
