// Fuzz target: the WAVE reader, on whole file images.
#include <cstdint>
#include <span>
#include <string>

#include "engine/audio/Wav.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    std::string error;
    const auto clip =
        engine::parseWav(std::span<const std::uint8_t>(data, size), "fuzz.wav", error);
    if (!clip) {
        fuzz::check(fuzz::startsWith(error, "fuzz.wav: "), "a refused file names its source",
                    error);
        return 0;
    }
    fuzz::check(clip->channels == 1 || clip->channels == 2, "mono or stereo",
                std::to_string(clip->channels));
    fuzz::check(clip->sampleRate > 0, "a positive sample rate", std::to_string(clip->sampleRate));
    fuzz::check(clip->samples.size() % static_cast<size_t>(clip->channels) == 0,
                "whole sample frames");
    // 16-bit samples take two bytes of the input each, 8-bit ones one: never more than it holds.
    fuzz::check(clip->samples.size() <= size, "no more samples than input bytes");
    return 0;
}
