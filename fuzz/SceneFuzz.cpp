// Fuzz target: scene files, read from disk and built into a fresh engine, then run for a moment.
// Built twice: with the engine's types only, and (SWELL_FUZZ_GAME_TYPES) with the game's too.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/Engine.h"
#include "engine/scene/EngineSetup.h"
#include "engine/scene/SceneLoader.h"
#include "fuzz/FuzzSupport.h"
#ifdef SWELL_FUZZ_GAME_TYPES
#include "game/GameTypes.h"
#endif

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    const fs::path file = fuzz::scratch() / "fuzz-scene.json";
    fuzz::writeFile(file, data, size);

    engine::EngineOptions options;
    options.consoleLevel = engine::LogLevel::Error;
    engine::Engine e(options);
    // The real assets: templates, materials, sounds and sprites that scenes name by reference.
    engine::installEngine(e, SWELL_SOURCE_ASSETS);
#ifdef SWELL_FUZZ_GAME_TYPES
    game::registerGameTypes(e.types());
#endif
    const engine::SceneId scene = e.createScene("fuzz-scene");
    e.setActiveScene(scene);

    engine::SceneLoader loader(e);
    std::string error;
    const bool ok = loader.loadFile(file, scene, error);
    fuzz::note(ok ? "loaded" : error);
    if (!ok) {
        // Faults inside a template start with the template file and end with this one.
        fuzz::check(error.find(file.string()) != std::string::npos, "an error names the file",
                    error);
        const engine::SceneRecord* record = e.scene(scene);
        size_t left = 0;
        if (record)
            for (const engine::GameObject* r : record->roots) left += r->isDestroyed() ? 0 : 1;
        fuzz::check(left == 0, "a failed load leaves nothing behind", error);
        return 0;
    }
    fuzz::check(error.empty(), "a load that succeeds reports no error", error);
    // A loaded scene must also survive its first frames: creation, first-active and physics.
    // SWELL_FUZZ_FRAMES runs longer when looking at one input.
    const char* frames = std::getenv("SWELL_FUZZ_FRAMES");
    const int count = frames ? std::atoi(frames) : 3;
    for (int i = 0; i < count; ++i) e.frame(0.02f);
    return 0;
}
