// The invisible touch surface: forwards pointer events to the player's surfer, drags only after
// the pointer has travelled far enough that a resting finger's jitter stays out.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/ui/Widgets.h"

namespace engine {
class TypeRegistry;
}

namespace game {

class Hero;

class TouchPad : public engine::Behaviour, public engine::PointerHandler {
public:
    static constexpr const char* kTypeName = "TouchPad";
    engine::Ref<Hero> MainPlayer;

    void onPointerDown(const engine::PointerEvent& e) override;
    void onPointerDrag(const engine::PointerEvent& e) override;
    void onPointerUp(const engine::PointerEvent& e) override;

    // A finger is down on the pad now (whether or not the surfer counts the press).
    bool held() const { return mFingers > 0; }

    static void registerType(engine::TypeRegistry& types);

private:
    engine::Vec2 lastPosition{0.0f};
    int mFingers = 0;
};

}  // namespace game
