// Timed input events for a run, headless or in a window: "T down X Y", "T drag X Y",
// "T up X Y" (each may end in "pointer P"; pointer 0 otherwise), "T key K down|up",
// "T type TEXT", "T click NAME"; '#' starts a comment. Key names, typed text and button names
// may carry "\xHH" escapes (for '#', '\' and blanks that would otherwise end or cut the line).
// Recorded runs add "T frame DT" (the frames from game time T on last DT seconds) and "T end"
// (the run ends once game time reaches T), so that they replay frame for frame.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {
class UiSystem;
}

namespace swell {

struct InputEvent {
    enum class Kind { Down, Drag, Up, KeyDown, KeyUp, Type, Click, Frame, End };
    double time = 0.0;  // game seconds from launch
    Kind kind = Kind::Down;
    engine::Vec2 position{0.0f};
    int pointer = 0;
    std::string text;           // key name, typed text or button name
    float frameSeconds = 0.0f;  // Frame: the frame time from `time` on
};

// The shortest frame a script may ask for: ten thousand frames to a second of game time.
inline constexpr float kMinFrameSeconds = 1e-4f;

struct ParseResult {
    std::vector<InputEvent> events;  // sorted by time, stable for equal times
    std::string error;               // "FILE:LINE: what is wrong"; empty when fine
};

ParseResult parseInputScript(std::string_view text, const std::string& fileName);
ParseResult loadInputScript(const std::string& path);

// Text as a script line carries it: "\xHH" for '#', '\', control characters and blanks
// (every blank when `allBlanks`, else only trailing ones, which a line would lose).
std::string escapeScriptText(std::string_view text, bool allBlanks);

// Hands the events that are due at `now` to the interface, in order, and says how long each
// frame lasts and when the run ends where the script says so.
class InputPlayer {
public:
    explicit InputPlayer(std::vector<InputEvent> events);
    void deliverUntil(double now, engine::UiSystem& ui);
    // The time of the frame that starts at game time `start`: the latest "frame" line due by
    // then, else `fallback`.
    float frameTime(double start, float fallback);
    // True once game time `now` has reached the script's "end".
    bool ended(double now) const;
    bool hasEnd() const { return mEnd >= 0.0; }
    bool finished() const { return mNext >= mEvents.size(); }
    const std::vector<std::string>& misses() const { return mMisses; }  // clicks that hit nothing

private:
    std::vector<InputEvent> mEvents;
    std::vector<InputEvent> mFrames;
    double mEnd = -1.0;  // no end
    size_t mNext = 0;
    size_t mNextFrame = 0;
    float mFrameTime = 0.0f;
    bool mFrameTimeSet = false;
    std::vector<std::string> mMisses;
};

}  // namespace swell
