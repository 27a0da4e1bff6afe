// The main scene on a data directory of its own, launched again on the same one, and the steps
// of a race a test plays by hand.
#pragma once

#include "../TestFiles.h"
#include "GameWorld.h"

namespace testing_world {

// One launch of the game on `dir` (a fresh folder unless given), stepped to its start screen.
struct Launch : MainScene {
    std::filesystem::path dir;
    explicit Launch(std::filesystem::path dataDir = testing_files::freshTestDir(),
                    std::optional<int> level = std::nullopt)
        : MainScene(optionsFor(dataDir), level), dir(std::move(dataDir)) {}
    static engine::EngineOptions optionsFor(const std::filesystem::path& dataDir) {
        engine::EngineOptions o = quietOptions();
        o.dataDir = dataDir;
        return o;
    }
    void frame() { engine->frame(kFrame); }
    int warnings() { return static_cast<int>(e().log().count(engine::LogLevel::Warning)); }

    // Presses start and steps until the race flag rises.
    void startRace() {
        if (!ui().click("StartButton")) throw std::runtime_error("no start button to press");
        for (int i = 0; i < 600 && !play().IsGameStart; ++i) frame();
        if (!play().IsGameStart) throw std::runtime_error("the race did not start");
    }
    // Puts the player's surfer past the finish line; the race ends in the next frame.
    void crossFinishLine() {
        engine::GameObject& o = player().gameObject();
        const engine::Vec3 p = o.position();
        o.setPosition({p.x, p.y, play().TotalDistance + 1.0f});
        frame();
    }
};

}  // namespace testing_world
