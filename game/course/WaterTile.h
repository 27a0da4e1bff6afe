// Lays the water surface of a course as a row of tiles picked by one digit each.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"

namespace engine {
class Prefab;
class TypeRegistry;
}  // namespace engine

namespace game {

// An authoring tool: the scene stores the tiles it lays, and nothing in the running game calls
// it. Tile i of `WaterCfg` uses template number WaterCfg[i] (counted from 1), is named
// "Water_{n}_({i})" and touches the tile before it along the object's local +z.
class WaterTile : public engine::Behaviour {
public:
    static constexpr const char* kTypeName = "WaterTile";
    std::vector<std::shared_ptr<engine::Prefab>> WaterPrefabs;  // template n is element n - 1
    std::string WaterCfg;                                       // one digit per tile, along +z

    // The editor commands "reset water" and "clear water". A bad character stops ResetWater
    // there with an error in the log; the tiles laid before it stay.
    void ResetWater();
    void ClearWater();
    // ResetWater that hands its error to the caller instead ("" when every tile was laid).
    std::string resetWaterReporting();
    // Finds the first character of `WaterCfg` that ResetWater would stop at, without touching
    // anything of this object: a non-digit, a 0, a digit beyond the templates, or a template
    // without a mesh.
    // "" when the whole text is good.
    std::string checkWaterCfg();

    static void registerType(engine::TypeRegistry& types);

private:
    // The template number of character `index`, or 0 with `error` set.
    int templateAt(size_t index, std::string& error) const;
    std::string where(size_t index) const;
};

}  // namespace game
