// The game's one declared handler: "Test" writes "test" to the log.
#pragma once

#include "game/core/Event.h"

namespace game {

class TestEvent : public AEvent<> {
public:
    TestEvent() = default;

protected:
    void Run() override;
};

}  // namespace game
