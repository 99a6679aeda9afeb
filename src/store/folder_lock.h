// An exclusive lock shared by every running copy that uses one state folder:
// a lock file in it, locked with flock on Linux and LockFileEx on Windows.
// The lock goes with the holder's process, so a copy that crashed holds
// nothing.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <system_error>

inline constexpr const char* folder_lock_name = "zedudoz.lock";

class FolderLock {
public:
    FolderLock() = default;
    FolderLock(FolderLock&& other) noexcept : handle_(other.handle_) { other.handle_ = no_handle; }
    FolderLock& operator=(FolderLock&& other) noexcept;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock();
    bool held() const { return handle_ != no_handle; }

    // Takes the lock, trying again until `wait_seconds` have passed (0: one
    // try, never blocks). Nothing when another copy holds it (`*busy` set)
    // or the lock file cannot be made (`*error` set).
    static std::optional<FolderLock> take(const std::filesystem::path& folder, double wait_seconds,
                                          bool* busy, std::error_code* error);

private:
    static constexpr intptr_t no_handle = -1;
    explicit FolderLock(intptr_t handle) : handle_(handle) {}
    void release();
    intptr_t handle_ = no_handle;
};
