// The race manager: robot roster, start grid, looks and names, race start and end, live ranking.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"

namespace engine {
class Material;
class Prefab;
class TextAsset;
class TypeRegistry;
}  // namespace engine

namespace game {

class Hero;

class PlayerManager : public engine::Behaviour {
public:
    static constexpr const char* kTypeName = "PlayerManager";
    static engine::Ref<PlayerManager> Instance;

    // Set in the scene
    std::shared_ptr<engine::Prefab> PlayerPrefab;
    engine::ObjectRef Player;
    int PlayerNum = 3;
    std::vector<std::shared_ptr<engine::Material>> BoardsMaterial;
    std::vector<std::shared_ptr<engine::Material>> HerosMaterial;
    std::vector<std::shared_ptr<engine::Material>> HairsMaterial;
    std::shared_ptr<engine::TextAsset> NameLib;
    std::vector<std::string> Names;

    // Racers still on the course (farthest first after a pass) and finishers in order.
    std::vector<engine::ObjectRef> PlayersRank;
    std::vector<engine::Ref<Hero>> PlayersResult;

    void loadNames();
    void createEnemys();
    void resetPos();
    void Reset();
    void GameStart();
    void GameOver();
    void sortPlayers();
    static int compareRank(const engine::GameObject& a, const engine::GameObject& b);
    // The roster's content rules, checked when a scene is loaded: a template, a board material
    // at least, a body and a hair material for every board, and at least one name.
    static bool checkConfiguration(const PlayerManager& pm, std::string& field, std::string& why);

    const std::vector<engine::ObjectRef>& robots() const { return mRobots; }

    void onCreate() override;
    void onFirstActive() override;

    static void registerType(engine::TypeRegistry& types);

private:
    engine::Routine AiRace();
    engine::Routine rank();

    std::vector<engine::ObjectRef> mRobots;
};

// Splits a name list at tabs and line feeds; empty pieces are names too.
std::vector<std::string> splitNames(const std::string& text);

}  // namespace game
