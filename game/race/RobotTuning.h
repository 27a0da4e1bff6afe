// How hard the robots race on one course. The stage carries it; when the stage loads it writes
// the robots' push, speed and drag, so that one robot template serves courses of every
// difficulty. It writes nothing else of them (their spin and their current push carry over).
#pragma once

#include "engine/core/Behaviour.h"

namespace engine {
class TypeRegistry;
}

namespace game {

class Hero;

class RobotTuning : public engine::Behaviour {
public:
    static constexpr const char* kTypeName = "RobotTuning";

    // Set in the stage; the defaults are the robot template's own.
    float MaxForce = 14.5f;
    float MinForce = 14.0f;
    float AccelerationForce = 0.05f;
    float AISpeedAdd = 5.0f;
    float MaxForwardSpeed = 33.0f;
    float Drag = 0.5f;  // of the robot's physics body

    void onFirstActive() override;
    // Writes the tuning into one robot.
    void tune(Hero& robot) const;

    static void registerType(engine::TypeRegistry& types);
};

}  // namespace game
