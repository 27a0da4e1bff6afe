// A platform's mouse, fingers and keys as the interface's pointers and key names: which finger
// is which pointer, where each pointer was last, lifting them all, which held keys repeat.
//
//   UiInput ui(engine);                  // or any InputSink (tests record the calls)
//   PointerTracker pointers(ui);
//   pointers.fingerDown(touchId, p);     // positions in reference pixels
//   pointers.releaseAll();               // the game was hidden: every pointer goes up
#pragma once

#include <cstdint>
#include <map>
#include <string_view>

#include "engine/core/Math.h"

namespace engine {

class Engine;

// Where tracked input goes: the interface system in the game, a recorder in tests.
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

// The engine's interface system as a sink; input for an engine without one goes nowhere.
class UiInput : public InputSink {
public:
    explicit UiInput(Engine& e) : mEngine(e) {}
    void pointerDown(int id, const Vec2& p) override;
    void pointerMove(int id, const Vec2& p) override;
    void pointerUp(int id, const Vec2& p) override;
    void keyDown(std::string_view k) override;
    void keyUp(std::string_view k) override;
    void typeText(std::string_view t) override;

private:
    Engine& mEngine;
};

class PointerTracker {
public:
    static constexpr int kMousePointer = 0;  // fingers get 1, 2, ... while they are down

    explicit PointerTracker(InputSink& sink) : mSink(sink) {}

    // The left mouse button; a move counts only while it is down.
    void mouseDown(const Vec2& p);
    void mouseMove(const Vec2& p);
    void mouseUp(const Vec2& p);
    void mouseLeft();  // the pointer left the surface: a held button goes up where it was
    // A finger by the platform's id for it. A finger that went down before anyone watched is
    // ignored until it lifts.
    void fingerDown(std::int64_t finger, const Vec2& p);
    void fingerMove(std::int64_t finger, const Vec2& p);
    void fingerUp(std::int64_t finger, const Vec2& p);
    // `repeat`: the platform's auto-repeat of a held key, passed on only for keys that repeat.
    void keyDown(std::string_view name, bool repeat);
    void keyUp(std::string_view name);
    void typeText(std::string_view utf8);
    // Lifts every pointer that is down, at its last position (focus lost, page hidden).
    void releaseAll();
    int pointersDown() const { return int(mFingers.size()) + (mMouseDown ? 1 : 0); }

private:
    int fingerPointer(std::int64_t finger, bool create);

    InputSink& mSink;
    bool mMouseDown = false;
    Vec2 mMouseLast{0.0f};
    struct Finger {
        int pointer = 0;
        Vec2 last{0.0f};
    };
    std::map<std::int64_t, Finger> mFingers;
};

}  // namespace engine
