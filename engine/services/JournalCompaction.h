// Keeping the journal small: events the collector acknowledged are removed, and past the cap
// the oldest are dropped and counted. The journal is replaced atomically, then the state says
// "offset 0 of the new file"; a crash between the two leaves a state naming the old file, so
// the upload starts the new one from its beginning and loses nothing.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace engine {

struct CompactionResult {
    bool rewritten = false;     // the journal was replaced
    std::uint64_t acked = 0;    // bytes removed because the collector had them
    std::uint64_t dropped = 0;  // events dropped to keep within the cap
    std::uint64_t bytes = 0;    // the journal's size afterwards
    std::uint64_t events = 0;   // lines in it afterwards
    std::string error;          // why it could not be done; the journal is then as it was
};

// Compacts `journal` (with its upload state `state`) down to `keepBytes` and `keepEvents`.
// Only the holder of the data directory's lock may call this, while nothing appends.
CompactionResult compactJournal(const std::filesystem::path& journal,
                                const std::filesystem::path& state, std::uint64_t keepBytes,
                                std::uint64_t keepEvents);

// Device and inode of an open or named file, as the state keeps it.
std::uint64_t journalFileId(const std::filesystem::path& file);

}  // namespace engine
