// Reading sound clips from RIFF/WAVE files: PCM, 8 or 16 bits, mono or stereo.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"

namespace engine {

// Parses a whole WAVE image; `source` names it in messages. On failure returns nullptr and
// `error` says what is wrong, starting with `source`. 8-bit samples are widened to 16 bits.
// The clip's asset name is left for the caller to set.
std::shared_ptr<SoundClip> parseWav(std::span<const std::uint8_t> bytes, const std::string& source,
                                    std::string& error);
// A clip read from a WAVE file: checked whole when read, its samples left in the file.
class FileSoundClip : public SoundClip {
public:
    std::filesystem::path file;
};
// Reads and checks `file` as parseWav does, keeping only its format and sample count: the
// samples are read by the sound device that plays it (loadSamples), so a run without one
// never holds them.
std::shared_ptr<SoundClip> readWav(const std::filesystem::path& file, std::string& error);
// The samples of `clip`: its own, or those its file holds (read now into `storage`, which the
// result then points at). nullptr with the reason when they cannot be had.
const std::vector<std::int16_t>* loadSamples(const SoundClip& clip,
                                             std::vector<std::int16_t>& storage,
                                             std::string& error);

}  // namespace engine
