// Queued pointer, key and text input, and its delivery to the widget under the pointer.
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/EngineModule.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {

class Engine;
class GameObject;
class TypeRegistry;

class UiSystem : public EngineModule {
public:
    explicit UiSystem(Engine& engine) : mEngine(engine) {}

    // Queued now, delivered in the frame's input step. Positions in reference pixels.
    void pointerDown(int pointerId, const Vec2& position);
    void pointerMove(int pointerId, const Vec2& position);
    void pointerUp(int pointerId, const Vec2& position);
    void keyDown(std::string_view key);  // lower-case key names: "a", "r", "escape", "backspace"
    void keyUp(std::string_view key);
    void typeText(std::string_view utf8);
    // Presses the active button object named `name` through a pointer down and up at its centre;
    // false when there is no such button.
    bool click(std::string_view name);

    bool keyHeld(std::string_view key) const;
    bool keyWentDown(std::string_view key) const;  // in this frame

    // The topmost active element under `position` that takes pointer input, or nullptr.
    GameObject* elementAt(const Vec2& position) const;

    void onInput(Engine& engine) override;

private:
    struct Queued {
        enum Kind { Down, Move, Up, KeyDown, KeyUp, Text, Click } kind;
        int pointer = 0;
        Vec2 position{0.0f};
        std::string text;
    };
    struct Press {
        ObjectRef target;
        Vec2 pressPosition{0.0f};
        Vec2 last{0.0f};
    };
    void deliver(const Queued& q);

    Engine& mEngine;
    std::vector<Queued> mQueue;
    std::map<int, Press> mPresses;
    std::set<std::string, std::less<>> mHeld;
    std::set<std::string, std::less<>> mWentDown;
};

// Animates an element's local scale or a widget's colour to a target (ease-out quad).
class Tweens : public EngineModule {
public:
    void scaleTo(GameObject& target, const Vec3& to, float duration);
    void colorTo(class Graphic& target, const Vec4& to, float duration);
    int activeCount() const { return static_cast<int>(mScale.size() + mColor.size()); }
    void onAnimate(Engine& engine, float dt) override;

private:
    struct ScaleTween {
        ObjectRef target;
        Vec3 from{1.0f}, to{1.0f};
        float duration = 0.0f, elapsed = 0.0f;
    };
    struct ColorTween {
        Ref<class Graphic> target;
        Vec4 from{1.0f}, to{1.0f};
        float duration = 0.0f, elapsed = 0.0f;
    };
    std::vector<ScaleTween> mScale;
    std::vector<ColorTween> mColor;
};

void registerUiTypes(TypeRegistry& types);

}  // namespace engine
