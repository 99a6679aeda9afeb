/*
 * Holds a lock between processes by locking a file inside a folder. take calls try_lock, which
 * makes one attempt without blocking and reports either busy or an error; only busy is tried
 * again, after a pause, until the deadline. The FolderLock it returns owns the handle, which
 * release passes to unlock on destruction or move assignment.
 */
#include "store/folder_lock.h"

#include <chrono>
#include <thread>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace {

constexpr auto retry_pause = std::chrono::milliseconds(20);

#ifdef _WIN32

// The lock file handle, or no_handle with *busy or *error set.
intptr_t try_lock(const std::filesystem::path& path, bool* busy, std::error_code* error) {
    // Sharing is wide open so that other copies can open the file too and are refused by
    // LockFileEx, which reads as busy. A sharing violation here would come back as an error and
    // end the retries.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        *error = std::error_code(static_cast<int>(GetLastError()), std::system_category());
        return -1;
    }
    // The zeroed offset and the length of 1 lock the first byte, and unlock must name the same
    // range.
    OVERLAPPED at{};
    if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
        return reinterpret_cast<intptr_t>(file);
    }
    // Read before CloseHandle, which may change the last error.
    const DWORD code = GetLastError();
    CloseHandle(file);
    if (code == ERROR_LOCK_VIOLATION || code == ERROR_IO_PENDING) {
        *busy = true;
    } else {
        *error = std::error_code(static_cast<int>(code), std::system_category());
    }
    return -1;
}

void unlock(intptr_t handle) {
    HANDLE file = reinterpret_cast<HANDLE>(handle);
    OVERLAPPED at{};
    UnlockFileEx(file, 0, 1, 0, &at);
    CloseHandle(file);
}

#else

intptr_t try_lock(const std::filesystem::path& path, bool* busy, std::error_code* error) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        *error = std::error_code(errno, std::generic_category());
        return -1;
    }
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (errno == EWOULDBLOCK) {
            *busy = true;
        } else {
            *error = std::error_code(errno, std::generic_category());
        }
        ::close(fd);
        return -1;
    }
    return fd;
}

// A flock belongs to the open file, so closing its last descriptor drops the lock without a
// separate unlock call.
void unlock(intptr_t handle) { ::close(static_cast<int>(handle)); }

#endif

}  // namespace

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
    if (this != &other) {
        release();
        handle_ = other.handle_;
        other.handle_ = no_handle;
    }
    return *this;
}

FolderLock::~FolderLock() { release(); }

void FolderLock::release() {
    if (handle_ != no_handle) unlock(handle_);
    handle_ = no_handle;
}

std::optional<FolderLock> FolderLock::take(const std::filesystem::path& folder, double wait_seconds,
                                           bool* busy, std::error_code* error) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(wait_seconds);
    const std::filesystem::path path = folder / folder_lock_name;
    for (;;) {
        *busy = false;
        *error = {};
        const intptr_t handle = try_lock(path, busy, error);
        if (handle != no_handle) return FolderLock(handle);
        // Gives up when the next try would fall after the deadline. With a wait of 0.05 seconds
        // the tries come at about 0, 20 and 40 ms, and the third is the last because 60 is past
        // 50.
        if (!*busy || std::chrono::steady_clock::now() + retry_pause > deadline) return std::nullopt;
        std::this_thread::sleep_for(retry_pause);
    }
}
