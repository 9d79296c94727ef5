// Things a user, a crash or another program may leave where one of the
// settings folder's files belongs, and what can be seen of them without
// reading them.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace tessivane::testing {

inline constexpr std::uintmax_t kFiftyMegabytes = std::uintmax_t{50} << 20;

// 64 KiB of random bytes from a fixed seed: line breaks, NULs, '[' and '='
// at random places.
inline std::string binaryGarbage() {
    std::mt19937 random(7);
    std::string bytes(64 * 1024, '\0');
    for (char& byte : bytes) {
        byte = static_cast<char>(random() & 0xFF);
    }
    return bytes;
}

inline void writeBytesTo(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// `text` at the start of a file of 50 MB (the rest a hole of zeros): a reader
// that took it in would find the text's keys.
inline void writeFiftyMegabytes(const std::filesystem::path& path, const std::string& text) {
    writeBytesTo(path, text);
    std::filesystem::resize_file(path, kFiftyMegabytes);
}

// Changes when the file is written, replaced or re-created.
struct FileOutline {
    std::uintmax_t inode;
    std::filesystem::file_type type;
    std::filesystem::perms permissions;
    std::uintmax_t size;
    std::filesystem::file_time_type modified;
    bool operator==(const FileOutline&) const = default;
};

inline FileOutline outlineOf(const std::filesystem::path& path) {
    const auto status = std::filesystem::symlink_status(path);
    std::error_code error;
    const auto size = std::filesystem::is_regular_file(status)
                          ? std::filesystem::file_size(path, error)
                          : std::uintmax_t{0};
    struct stat node {};
    ::lstat(path.c_str(), &node);
    return {node.st_ino, status.type(), status.permissions(), size,
            std::filesystem::last_write_time(path, error)};
}

}  // namespace tessivane::testing
