// What the upload knows about the journal, kept in DIR/analytics-upload.json: how far the
// collector acknowledged, the back-off in force, and every event dropped, by cause.
//
// The file began as {"offset": N, "file": ID}; the other fields are additions that an older
// game ignores and that read as zero when missing, so files of either age keep working.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace engine {

inline constexpr const char* kJournalStateFileName = "analytics-upload.json";
inline constexpr const char* kQuarantineFileName = "analytics-quarantine.jsonl";

// The journal's cap: past either figure the oldest events are dropped, counted, so that a
// collector that is never reached cannot fill the device.
inline constexpr std::uint64_t kJournalCapBytes = 8u << 20;  // 8 MiB
inline constexpr std::uint64_t kJournalCapEvents = 20000;

struct JournalState {
    std::uint64_t offset = 0;  // bytes of the journal acknowledged by the collector
    std::uint64_t fileId = 0;  // device and inode of the journal the offset belongs to
    int failures = 0;          // failed attempts in a row
    double nextAttempt = 0.0;  // wall-clock seconds (Unix time) before which nothing is sent
    // Events lost to the collector, counted so that none goes without a word.
    std::uint64_t quarantined = 0;  // refused by the collector; kept in the quarantine file
    std::uint64_t overCap = 0;      // dropped, oldest first, when the journal passed its cap
    std::uint64_t unwritten = 0;    // never reached the disk (memory queue full, or at exit)
    std::uint64_t dropped() const { return quarantined + overCap + unwritten; }
};

// Reads the state (every field zero when the file is missing or unreadable; a pipe or a
// device there is never opened for long).
JournalState loadJournalState(const std::filesystem::path& file);
// Reads, changes and writes the state atomically under one lock, so that the uploader's
// thread and the journal never lose each other's changes. False with `error` on failure.
bool updateJournalState(const std::filesystem::path& file,
                        const std::function<void(JournalState&)>& change, std::string& error);

}  // namespace engine
