// What the robot racers look like: names, flags and materials, in the order of their objects.
// The page and the desktop describe them alike, so that a seed can be seen to give the same
// field everywhere.
#pragma once

#include <nlohmann/json.hpp>

namespace engine {
class Engine;
}

namespace swell {

// One entry per robot ("enemy_1", ...): its name, flag sprite, board and hair materials and
// body colour (the body's material is the robot's own copy, so only its colour tells).
nlohmann::json describeRobots(engine::Engine& e);

}  // namespace swell
