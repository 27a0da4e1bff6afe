// Small behaviours placed on course pieces: the bomb, the flip board flag and the tilt tool.
#pragma once

#include "engine/core/Behaviour.h"

namespace engine {
class TypeRegistry;
}

namespace game {

// A bomb that breaks apart when a racer runs into it and is gone two seconds later.
class BombTrigger : public engine::Behaviour {
public:
    static constexpr const char* kTypeName = "BombTrigger";
    void onTriggerEnter(const engine::Contact& c) override;
    // Releases the leaf pieces below `node`; inner nodes keep what the scene set.
    void setChildrenNoKinematic(engine::GameObject& node);
    void destroySelf();
};

// Tracks whether the object it rides may flip: not while on the water, yes after a trigger exit.
class Board : public engine::Behaviour {
public:
    static constexpr const char* kTypeName = "Board";
    bool CanFlip() const { return mCanFlip; }
    void onContactBegin(const engine::Contact& c) override;
    void onTriggerEnter(const engine::Contact& c) override;
    void onTriggerExit(const engine::Contact& c) override;

private:
    bool mCanFlip = false;
};

// A content tool: each press of R tilts the object 10 degrees about its own x axis.
class Root : public engine::Behaviour {
public:
    static constexpr const char* kTypeName = "Root";
    void onFrame() override;
    void onContactBegin(const engine::Contact& c) override;
};

void registerCoursePieces(engine::TypeRegistry& types);

}  // namespace game
