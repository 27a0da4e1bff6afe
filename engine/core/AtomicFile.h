// Whole-file writes that never leave half a file: a temporary file beside the target, synced,
// then renamed over it.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// Replaces `file` with `text`: FILE.tmp is written and synced, renamed over `file`, and the
// folder synced, so a failure or a crash leaves the old file or the new one, never part of
// one. Missing folders are made. False on failure, with `error` saying which step failed, on
// which path and why ("cannot write "X.tmp" (No space left on device)"); the temporary file is
// removed then. `stopBeforeRename` (a test seam) stops after the synced temporary file, as a
// process that died there would.
bool writeFileAtomically(const std::filesystem::path& file, std::string_view text,
                         std::string& error, bool stopBeforeRename = false);

// The temporary file that writeFileAtomically uses for `file`.
std::filesystem::path atomicTempFile(const std::filesystem::path& file);

}  // namespace engine
