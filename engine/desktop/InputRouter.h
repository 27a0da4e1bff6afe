// SDL's mouse, touch, key and text events turned into the interface's pointer and key calls.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/gl/Letterbox.h"

union SDL_Event;

namespace engine::desktop {

// Where routed input goes: the interface system in the game, a recorder in tests.
class InputSink {
public:
    virtual ~InputSink() = default;
    virtual void pointerDown(int pointerId, const Vec2& reference) = 0;
    virtual void pointerMove(int pointerId, const Vec2& reference) = 0;
    virtual void pointerUp(int pointerId, const Vec2& reference) = 0;
    virtual void keyDown(std::string_view key) = 0;
    virtual void keyUp(std::string_view key) = 0;
    virtual void typeText(std::string_view utf8) = 0;
};

// The key's name as the interface knows it: SDL's name in lower case ("a", "escape", "return",
// "backspace", "left shift"); empty for keys without a name.
std::string keyName(std::int32_t sdlKeycode);

class InputRouter {
public:
    static constexpr int kMousePointer = 0;  // fingers get 1, 2, ... while they are down

    // The window's size in the units of its events (needed to undo the letterbox).
    void setWindowSize(int w, int h);
    // Routes one event. True when it asks the app to quit (the window closed).
    bool route(const SDL_Event& e, InputSink& sink);
    // Lifts every pointer that is down, at its last position (focus lost, window left).
    void releaseAll(InputSink& sink);
    int pointersDown() const { return int(mFingers.size()) + (mMouseDown ? 1 : 0); }

private:
    Vec2 toReference(float windowX, float windowY) const;
    int fingerPointer(std::int64_t finger, bool create);

    int mWindowW = 0, mWindowH = 0;
    gl::PixelRect mBox;
    bool mMouseDown = false;
    Vec2 mMouseLast{0.0f};
    struct Finger {
        int pointer = 0;
        Vec2 last{0.0f};
    };
    std::map<std::int64_t, Finger> mFingers;
};

}  // namespace engine::desktop
