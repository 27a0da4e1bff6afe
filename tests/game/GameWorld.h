// Test worlds for the game: the real main scene, or a small course built in code.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/EngineSetup.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/UiSystem.h"
#include "game/GameTypes.h"
#include "game/StartGame.h"
#include "game/flow/SurfingPlay.h"
#include "game/surfer/Hero.h"
#include "game/surfer/TouchPad.h"

namespace testing_world {

inline constexpr float kFrame = 1.0f / 60.0f;

inline engine::EngineOptions quietOptions() {
    engine::EngineOptions o;
    o.captureLog = true;
    o.consoleLevel = engine::LogLevel::Error;
    return o;
}

// Steps whole frames until `seconds` of game time have passed.
inline void runFor(engine::Engine& e, double seconds, float dt = kFrame) {
    const double end = e.time().time + seconds;
    while (e.time().time + 1e-9 < end) e.frame(dt);
}

// The shipped assets with a stage scene for every level (copies of level 1 where the course
// of a level is not written yet), so that level numbers can be played through.
inline std::filesystem::path assetsWithEveryStage() {
    namespace fs = std::filesystem;
    const fs::path source = SWELL_SOURCE_ASSETS;
    // One folder per test: ctest runs tests side by side, and whole shuffled suites beside
    // them (those name their own folder in SWELL_TEST_RUN).
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const char* run = std::getenv("SWELL_TEST_RUN");
    const fs::path root = fs::path(SWELL_BINARY_DIR) / "test-assets" / (run ? run : "") /
                          (std::string(test->test_suite_name()) + "." + test->name());
    fs::remove_all(root);
    fs::create_directories(root / "scenes");
    fs::create_directories(root.parent_path());
    for (const auto& entry : fs::directory_iterator(source))
        if (entry.path().filename() != "scenes")
            fs::create_directory_symlink(entry.path(), root / entry.path().filename());
    for (const auto& entry : fs::directory_iterator(source / "scenes"))
        fs::copy_file(entry.path(), root / "scenes" / entry.path().filename());
    for (int level = 2; level <= 5; ++level) {
        const fs::path stage = root / "scenes" / ("level-" + std::to_string(level) + ".json");
        if (!fs::exists(stage)) fs::copy_file(root / "scenes" / "level-1.json", stage);
    }
    return root;
}

// The game as a player starts it: the main scene with the stage of the stored level, which
// comes alive in the second frame.
struct MainScene {
    std::unique_ptr<engine::Engine> engine;
    explicit MainScene(std::optional<int> level = std::nullopt,
                       const std::filesystem::path& assets = SWELL_SOURCE_ASSETS)
        : MainScene(quietOptions(), level, assets) {}
    MainScene(engine::EngineOptions options, std::optional<int> level,
              const std::filesystem::path& assets = SWELL_SOURCE_ASSETS) {
        engine = game::startGame(std::move(options), assets, level);
        if (!engine) throw std::runtime_error("main scene failed to load");
        engine->frame(kFrame);
        engine->frame(kFrame);
    }
    engine::Engine& e() { return *engine; }
    game::SurfingPlay& play() { return *game::SurfingPlay::Instance; }
    game::Hero& player() { return *play().Player; }
    engine::UiSystem& ui() { return engine::ui(*engine); }
};

// A flat course of friction-free water on layer 4 with a controller and one surfer on it, and
// no stage scene: the tests set the race flag and distances themselves.
struct FlatCourse {
    std::unique_ptr<engine::Engine> engine;
    game::SurfingPlay* play = nullptr;
    game::Hero* hero = nullptr;
    engine::Rigidbody* body = nullptr;
    engine::GameObject* water = nullptr;

    // The default assets root has no scenes, which keeps the stage loader from bringing in a
    // course; tests that need the shipped clips pass the real one (its stage then loads too,
    // but far below this course's water is nothing of it in the way).
    // The water starts 100 units behind the surfer.
    explicit FlatCourse(float waterTop = 0.0f, bool isPlayer = true,
                        const std::filesystem::path& assets = std::string(SWELL_BINARY_DIR) +
                                                              "/no-assets",
                        engine::Vec3 waterSize = {40.0f, 1.0f, 600.0f}) {
        engine = std::make_unique<engine::Engine>(quietOptions());
        engine::Engine& e = *engine;
        engine::installEngine(e, assets);
        game::registerGameTypes(e.types());

        water = &e.createUnborn("Water", nullptr, -1);
        water->setTag("plan");
        water->setLayer(4);
        water->setLocalPosition({0.0f, waterTop - 0.5f, waterSize.z * 0.5f - 100.0f});
        auto& box = water->addComponent<engine::BoxCollider>();
        box.setSize(waterSize);
        box.setFriction(0.0f);
        e.bringToLife(*water);

        engine::GameObject& controller = e.createUnborn("GameController", nullptr, -1);
        play = &controller.addComponent<game::SurfingPlay>();

        engine::GameObject& surfer = e.createUnborn("Player", nullptr, -1);
        surfer.setTag(isPlayer ? "Player" : "enemy");
        surfer.setLocalPosition({0.0f, waterTop + 0.3f, 0.0f});
        body = &surfer.addComponent<engine::Rigidbody>();
        body->drag = 0.0f;
        auto& collider = surfer.addComponent<engine::BoxCollider>();
        collider.setSize({1.0f, 0.6f, 2.0f});
        collider.setFriction(0.0f);
        hero = &surfer.addComponent<game::Hero>();
        hero->Board = body->ref<engine::Rigidbody>();
        if (isPlayer) play->Player = hero->ref<game::Hero>();
        e.bringToLife(surfer);
        e.bringToLife(controller);
        // Settle onto the water before anything is measured.
        runFor(e, 0.5);
        play->TotalDistance = 10000.0f;
    }
    engine::Engine& e() { return *engine; }
    void physicsStep() { engine->frame(engine->time().fixedDeltaTime); }
};

// A bare object with a tag, for a surfer to touch.
inline engine::GameObject& tagged(engine::Engine& e, const char* name, const char* tag) {
    engine::GameObject& o = e.createObject(name);
    o.setTag(tag);
    return o;
}

// What a contact callback hears when this surfer touches `other`.
inline engine::Contact touching(engine::GameObject& other) {
    engine::Contact c;
    c.other = &other;
    c.otherBody = &other;
    return c;
}

inline engine::PointerEvent at(float x, float y) {
    engine::PointerEvent p;
    p.position = {x, y};
    return p;
}

// The names of the stage scenes loaded, in load order.
inline std::vector<std::string> stageNames(engine::Engine& e) {
    std::vector<std::string> out;
    auto& scenes = engine::sceneManager(e);
    for (int i = 0; i < scenes.sceneCount(); ++i)
        if (scenes.sceneAt(i).name.rfind("level", 0) == 0) out.push_back(scenes.sceneAt(i).name);
    return out;
}

}  // namespace testing_world
