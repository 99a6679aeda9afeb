// A fresh temporary directory for one test, removed with everything in it.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// Gives one test its own directory under the system's temporary path and takes it away again when
// the object goes out of scope. Copying is deleted because two owners would both remove the same
// path. The free functions read and write whole files as raw bytes, without newline translation.
struct StoreTestDir {
    std::filesystem::path path;
    StoreTestDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zed-store-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~StoreTestDir() {
        std::error_code ignored;
        // A test may have taken write permission off the directory, and then its entries could not
        // be unlinked.
        std::filesystem::permissions(path, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(path, ignored);
    }
    StoreTestDir(const StoreTestDir&) = delete;
    StoreTestDir& operator=(const StoreTestDir&) = delete;
};

inline std::string read_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void write_bytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}
