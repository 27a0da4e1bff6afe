// Queued pointer, key and text input, and its delivery to the widget under the pointer.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/EngineModule.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/Tweens.h"
#include "engine/ui/UiTypes.h"
#include "engine/ui/Widgets.h"

namespace engine {

class Behaviour;
class Engine;
class GameObject;
class InputField;

// Input as a recorder hears it: each call below as it is made, before the frame that delivers
// it. A click is heard as one Click, not as the press it makes.
struct InputNote {
    enum Kind { Down, Move, Up, KeyDown, KeyUp, Text, Click } kind = Down;
    int pointer = 0;
    Vec2 position{0.0f};
    std::string text;  // key name (lower case), typed text or button name
};

// Routing. A pointer down goes to the topmost active element under the pointer that takes
// pointer input (an enabled Graphic with raycastTarget, an enabled PointerSurface, Button or
// InputField, or any enabled PointerHandler behaviour on it). Topmost is drawn last: later
// scenes and roots over earlier ones, children over parents, later siblings over earlier.
// The down reaches every enabled PointerHandler on that element's object, or, when it has
// none, on its nearest ancestor that has one; that pointer's drags and up go to the same
// handlers, each only while it is still active and enabled. An element in the interface is an
// object with a RectTransform or a widget, or one below an object with a RectTransform.
class UiSystem : public EngineModule {
public:
    explicit UiSystem(Engine& engine) : mEngine(engine) {}

    // Hears every pointer, key, text and click call from now on; an empty function stops it.
    void setInputListener(std::function<void(const InputNote&)> listener) {
        mListener = std::move(listener);
    }

    // Queued now, delivered in the frame's input step. Positions in reference pixels.
    void pointerDown(int pointerId, const Vec2& position);
    void pointerMove(int pointerId, const Vec2& position);
    void pointerUp(int pointerId, const Vec2& position);
    void keyDown(std::string_view key);  // lower-case key names: "a", "r", "escape", "backspace"
    void keyUp(std::string_view key);
    void typeText(std::string_view utf8);  // goes to the focused input field
    // Presses the active button object named `name` through a pointer down and up at its centre,
    // delivered in the next input step; false (and nothing queued) when there is no such button,
    // it is not interactable, or another element covers its centre.
    bool click(std::string_view name);

    // Keys that go down while an input field has focus go to the field only and are neither
    // held nor gone down here.
    bool keyHeld(std::string_view key) const;      // between its down and its up
    bool keyWentDown(std::string_view key) const;  // in this frame

    // The topmost active element under `position` that takes pointer input, or nullptr.
    GameObject* elementAt(const Vec2& position) const;
    // The input field that typed text goes to, or nullptr.
    InputField* focusedField() const;
    // Pointers down now (handy for front ends that must release them on focus loss).
    std::vector<int> pointersDown() const;

    void onInput(Engine& engine) override;
    void onComponentAttached(GameObject& o, Component& c) override;

    // The pointer id that click() presses with; real pointers use ids of 0 and up.
    static constexpr int kClickPointer = -1;

    // The screen's height in reference pixels: 1920 on a 9:16 screen, more on a taller one,
    // which shows more above and below at the same 1080 across. Set by the front end from the
    // window's shape; elements anchored to the bottom follow it.
    void setScreenHeight(float referencePixels) {
        mScreenHeight = std::max(referencePixels, kReferenceHeight);
    }
    float screenHeight() const { return mScreenHeight; }

private:
    float mScreenHeight = kReferenceHeight;
    struct Queued {
        enum Kind { Down, Move, Up, KeyDown, KeyUp, Text } kind;
        int pointer = 0;
        Vec2 position{0.0f};
        std::string text;
    };
    struct Press {
        std::vector<Ref<Behaviour>> handlers;
        Vec2 pressPosition{0.0f};
        Vec2 last{0.0f};
    };
    void enqueue(Queued q, bool heard = true);
    void deliver(const Queued& q);
    void deliverDown(int pointer, const Vec2& position);
    void deliverMove(int pointer, const Vec2& position);
    void deliverUp(int pointer, const Vec2& position);
    // The handlers a pointer down on `position` reaches; empty when nothing takes it.
    std::vector<Ref<Behaviour>> handlersAt(const Vec2& position) const;
    GameObject* findButtonObject(std::string_view name) const;
    // Interface elements of every scene in drawing order (the last one drawn is on top), kept
    // from one pointer event to the next while the hierarchy stays as it was.
    const std::vector<GameObject*>& interfaceInDrawOrder() const;

    Engine& mEngine;
    std::vector<Queued> mQueue;
    std::function<void(const InputNote&)> mListener;
    std::map<int, Press> mPresses;
    std::set<std::string, std::less<>> mHeld;
    std::set<std::string, std::less<>> mWentDown;
    // Whether an object is an element, from what its components' types are: each type is
    // looked up once rather than cast to every widget type on every walk.
    bool isElement(const GameObject& o) const;
    bool hasRect(const GameObject& o) const;
    std::uint8_t roleOf(const Component& c) const;
    mutable std::unordered_map<const std::type_info*, std::uint8_t> mRoles;
    // Objects that were given a widget component (components never leave their object), so
    // that the walk for the drawing order goes only down the paths that lead to them; those
    // made before this module came are found by one whole walk, the first time.
    mutable std::vector<ObjectRef> mWidgetObjects;
    mutable bool mWidgetsSeeded = false;
    mutable std::unordered_set<const GameObject*> mOnPath;  // they and their ancestors
    mutable std::vector<GameObject*> mDrawOrder;
    mutable std::uint64_t mDrawOrderVersion = 0;
    mutable bool mDrawOrderKept = false;
};

}  // namespace engine
