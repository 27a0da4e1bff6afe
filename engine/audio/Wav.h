// Reading sound clips from RIFF/WAVE files: PCM, 8 or 16 bits, mono or stereo.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "engine/audio/Audio.h"

namespace engine {

// Parses a whole WAVE image; `source` names it in messages. On failure returns nullptr and
// `error` says what is wrong, starting with `source`. 8-bit samples are widened to 16 bits.
// The clip's asset name is left for the caller to set.
std::shared_ptr<SoundClip> parseWav(std::span<const std::uint8_t> bytes, const std::string& source,
                                    std::string& error);
// Reads and parses `file`.
std::shared_ptr<SoundClip> readWav(const std::filesystem::path& file, std::string& error);

}  // namespace engine
