// Reading a whole file of outside input, with its size checked before a byte is read.
//
// Only regular files are read: a directory, a device (/dev/zero never ends) or a pipe is
// refused, and so is a file larger than the caller's limit, so that a hostile or broken file
// can neither hang the game nor exhaust its memory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace engine {

enum class ReadStatus {
    Ok,          // `text` holds the whole file
    Missing,     // no such file
    NotRegular,  // a directory, device, pipe or socket
    TooLarge,    // larger than the limit; nothing was read
    Failed,      // it exists but could not be opened or read
};

struct FileText {
    ReadStatus status = ReadStatus::Failed;
    std::string text;  // the contents when `status` is Ok
    std::string why;   // without the file name: "is not a regular file", "is 12 bytes, ..."
    bool ok() const { return status == ReadStatus::Ok; }
    // "FILE: why", for messages that name the file.
    std::string message(const std::filesystem::path& file) const;
};

// Sizes that suit the files the game reads: a few kilobytes today, with plenty of room.
inline constexpr std::uintmax_t kSettingsFileLimit = 1u << 20;  // 1 MiB
inline constexpr std::uintmax_t kScriptFileLimit = 16u << 20;   // 16 MiB
inline constexpr std::uintmax_t kContentFileLimit = 64u << 20;  // 64 MiB

FileText readFileLimited(const std::filesystem::path& file, std::uintmax_t maxBytes);

}  // namespace engine
