// Timed input events for headless runs: "T down X Y", "T drag X Y", "T up X Y",
// "T key K down|up", "T type TEXT", "T click NAME"; '#' starts a comment.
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
    enum class Kind { Down, Drag, Up, KeyDown, KeyUp, Type, Click };
    double time = 0.0;  // game seconds from launch
    Kind kind = Kind::Down;
    engine::Vec2 position{0.0f};
    std::string text;  // key name, typed text or button name
};

struct ParseResult {
    std::vector<InputEvent> events;  // sorted by time, stable for equal times
    std::string error;               // "FILE:LINE: what is wrong"; empty when fine
};

ParseResult parseInputScript(std::string_view text, const std::string& fileName);
ParseResult loadInputScript(const std::string& path);

// Hands the events that are due at `now` to the interface, in order.
class InputPlayer {
public:
    explicit InputPlayer(std::vector<InputEvent> events) : mEvents(std::move(events)) {}
    void deliverUntil(double now, engine::UiSystem& ui);
    bool finished() const { return mNext >= mEvents.size(); }
    const std::vector<std::string>& misses() const { return mMisses; }  // clicks that hit nothing

private:
    std::vector<InputEvent> mEvents;
    size_t mNext = 0;
    std::vector<std::string> mMisses;
};

}  // namespace swell
