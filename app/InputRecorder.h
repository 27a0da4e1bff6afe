// Writes a run's input, as the interface hears it, in the input script format, with the frame
// times and the end, so that the run replays headless frame for frame (--record FILE).
#pragma once

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/AtomicFile.h"
#include "engine/ui/UiSystem.h"

namespace engine {
class Engine;
}

namespace swell {

class InputRecorder {
public:
    // Opens FILE.part-XXXXXXXXXXXX (see FileWriter), which becomes FILE when the run ends; a
    // run that dies leaves it with everything up to its last frame. A device or a pipe is
    // written as the run goes. False with `error` when FILE is refused or cannot be opened.
    bool open(const std::filesystem::path& file, std::string& error);
    // Hears the engine's input from now on and writes how the run began (seed, stored values).
    void start(engine::Engine& e, std::uint64_t seed);
    // Before each frame: the frame time when it changed, then the input heard since the last
    // frame, stamped with this frame's end (the time at which a replay delivers it to this frame).
    void beforeFrame(const engine::Engine& e, float dt);
    // Writes the end, stops hearing and puts the file in place; false with `error` on failure
    // (the partial file is then removed).
    bool finish(engine::Engine& e, std::string& error);

private:
    void writeNote(const engine::InputNote& note, double time);

    // Each frame's lines are gathered here and written with one call.
    void writeOut();

    engine::FileWriter mWriter;
    std::ostringstream mOut;
    std::vector<engine::InputNote> mHeard;
    float mFrameTime = -1.0f;  // the last frame time written; none yet
    std::string mError;
};

}  // namespace swell
