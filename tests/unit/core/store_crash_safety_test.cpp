// A child process rewrites the palette file in a loop and is killed with
// SIGKILL at random moments; after every kill the file must hold one whole
// palette, never a cut-off or mixed one, and no write the child finished may
// be lost.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <new>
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
// Generations are numbered in the slots' red and green bytes.
constexpr uint32_t generation_mask = 0xFFFF;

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

// What the writing child has done, kept in memory it shares with the test,
// so that a kill is placed by the child's progress, not by the clock alone.
struct WriterProgress {
    std::atomic<int64_t> writing{-1};  // the generation being written, -1 between writes
    std::atomic<int64_t> written{-1};  // the last generation written, -1 none yet
    std::atomic<int64_t> writes{0};    // writes finished
};
static_assert(std::atomic<int64_t>::is_always_lock_free);

[[noreturn]] void keep_writing(const fs::path& path, uint32_t first, WriterProgress& progress) {
    for (uint32_t n = first;; ++n) {
        const uint32_t g = n & generation_mask;
        progress.writing = g;
        if (save_palette(generation(g), path)) {
            progress.written = g;
            ++progress.writes;
        }
        progress.writing = -1;
    }
}

// Waits until the child has finished `count` writes; false after a minute
// without them (a writer that is stuck or died).
bool wait_for_writes(const WriterProgress& progress, int64_t count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (progress.writes < count) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        const timespec poll{0, 20'000};
        nanosleep(&poll, nullptr);
    }
    return true;
}

TEST(StoreCrashSafety, PaletteFileSurvivesSigkillAtRandomMoments) {
    StoreTestDir dir;
    const fs::path path = dir.path / "palette.txt";
    ASSERT_TRUE(save_palette(generation(0), path));

    void* shared = mmap(nullptr, sizeof(WriterProgress), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(shared, MAP_FAILED);
    WriterProgress& progress = *new (shared) WriterProgress;

    // Each kill comes after the child has finished 0 to 3 writes (0: before
    // the first, or before the child even ran), then at a random moment of
    // about the next two writes. The time a write takes is measured again as
    // the kills go on: every killed write leaves its temporary file, which
    // later writes look through.
    uint32_t next = 1;
    const auto write_ns = [&] {
        const auto before = std::chrono::steady_clock::now();
        for (int i = 0; i < 10; ++i) save_palette(generation((next - 1) & generation_mask), path);
        return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - before)
                   .count() / 10;
    };
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    std::uniform_int_distribution<int64_t> writes_before_kill(0, 3);
    std::uniform_int_distribution<long> delay_ns;
    SCOPED_TRACE("seed " + std::to_string(seed));

    int changed = 0;
    int inside_write = 0;
    long last_write_ns = 0;
    for (int i = 0; i < kill_count; ++i) {
        if (i % 100 == 0) {
            last_write_ns = write_ns();
            delay_ns = std::uniform_int_distribution<long>(0, std::max(200'000L, 2 * last_write_ns));
        }
        const uint32_t before = (next - 1) & generation_mask;
        progress.writing = -1;
        progress.written = -1;
        progress.writes = 0;
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) keep_writing(path, next, progress);
        const int64_t writes = writes_before_kill(random);
        const bool wrote = wait_for_writes(progress, writes);
        const timespec pause{0, delay_ns(random)};
        if (wrote) nanosleep(&pause, nullptr);
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "kill " << i << ": status " << status;
        ASSERT_TRUE(wrote) << "kill " << i << ": the writer finished " << progress.writes << " of "
                           << writes << " writes in a minute";

        const std::string text = read_bytes(path);
        const std::optional<uint32_t> n = generation_in(text);
        ASSERT_TRUE(n.has_value()) << "kill " << i << " left:\n" << text;
        // The last finished write, or the cut one if it got as far as the
        // rename: anything else lost a finished write.
        const int64_t written = progress.written >= 0 ? progress.written.load() : before;
        const int64_t writing = progress.writing;
        ASSERT_TRUE(*n == written || *n == writing)
            << "kill " << i << ": the file holds generation " << *n << "; the last one written was "
            << written << ", the one being written " << writing;
        if (writing >= 0) ++inside_write;
        if (*n != before) ++changed;
        next = *n + 1;
    }
    // Most kills cut a write short; otherwise they never landed where a
    // crash can spoil the file and the test proved nothing.
    EXPECT_GT(inside_write, kill_count / 2);
    RecordProperty("kills_inside_a_write", inside_write);
    RecordProperty("generations_changed", changed);
    RecordProperty("write_ns", std::to_string(last_write_ns));
    progress.~WriterProgress();
    munmap(shared, sizeof(WriterProgress));
}

}  // namespace
