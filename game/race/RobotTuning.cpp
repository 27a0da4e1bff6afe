// A course's robot tuning written into the race manager's robots when the stage loads.
#include "game/race/RobotTuning.h"

#include "engine/core/TypeRegistry.h"
#include "engine/physics/Rigidbody.h"
#include "game/race/PlayerManager.h"
#include "game/surfer/Hero.h"

namespace game {

// Copies one course's driving values over those the robots in the race manager's roster already
// hold. It runs on first activation and reaches the roster through the manager's Instance, so the
// manager and its robots have to exist by then; otherwise nothing is written.
void RobotTuning::onFirstActive() {
    PlayerManager* pm = PlayerManager::Instance.get();
    if (!pm) return;
    for (const engine::ObjectRef& robot : pm->robots())
        if (Hero* hero = robot ? robot->getComponent<Hero>() : nullptr) tune(*hero);
}

// mForce itself is left alone, but the robot's next push clamps it to the new bounds: 14.5 with
// bounds of 10 to 12 becomes 12.
void RobotTuning::tune(Hero& robot) const {
    robot.MaxForce = MaxForce;
    robot.MinForce = MinForce;
    robot.AccelerationForce = AccelerationForce;
    robot.AISpeedAdd = AISpeedAdd;
    robot.MaxForwardSpeed = MaxForwardSpeed;
    if (engine::Rigidbody* body = robot.Board.get()) body->drag = Drag;
}

void RobotTuning::registerType(engine::TypeRegistry& types) {
    types.component<RobotTuning>(kTypeName)
        .field("MaxForce", &RobotTuning::MaxForce)
        .field("MinForce", &RobotTuning::MinForce)
        .field("AccelerationForce", &RobotTuning::AccelerationForce)
        .field("AISpeedAdd", &RobotTuning::AISpeedAdd)
        .field("MaxForwardSpeed", &RobotTuning::MaxForwardSpeed)
        .field("Drag", &RobotTuning::Drag);
}

}  // namespace game
