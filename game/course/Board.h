// Tracks whether the object it rides may flip: not while on the water, yes after a trigger exit.
#pragma once

#include "engine/core/Behaviour.h"

namespace engine {
class TypeRegistry;
}

namespace game {

class Board : public engine::Behaviour {
public:
    static constexpr const char* kTypeName = "Board";

    bool CanFlip() const { return mCanFlip; }

    void onContactBegin(const engine::Contact& c) override;
    void onTriggerEnter(const engine::Contact& c) override;
    void onTriggerExit(const engine::Contact& c) override;

    static void registerType(engine::TypeRegistry& types);

private:
    bool mCanFlip = false;
};

}  // namespace game
