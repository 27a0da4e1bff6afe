// Fuzz target: one asset file (template, material, mesh or configuration record) read through
// the asset store; the kind is fixed at build time (SWELL_FUZZ_ASSET_DIR / _TYPE).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "engine/core/Engine.h"
#include "engine/scene/EngineSetup.h"
#include "engine/scene/Prefab.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneLoader.h"
#include "fuzz/FuzzSupport.h"
#ifdef SWELL_FUZZ_GAME_TYPES
#include "game/GameTypes.h"
#endif

namespace fs = std::filesystem;

namespace {

// A copy of the assets folder in the scratch folder, made of links to the real files, except
// that the fuzzed kind's folder is a real folder so that the input can sit beside its peers.
fs::path makeAssetsRoot() {
    const fs::path real = SWELL_SOURCE_ASSETS;
    const fs::path root = fuzz::scratch() / "assets";
    fs::create_directories(root);
    for (const auto& entry : fs::directory_iterator(real)) {
        const fs::path name = entry.path().filename();
        if (name != SWELL_FUZZ_ASSET_DIR) {
            fs::create_directory_symlink(entry.path(), root / name);
            continue;
        }
        fs::create_directory(root / name);
        for (const auto& file : fs::recursive_directory_iterator(entry.path())) {
            const fs::path rel = fs::relative(file.path(), entry.path());
            if (file.is_directory())
                fs::create_directories(root / name / rel);
            else
                fs::create_symlink(file.path(), root / name / rel);
        }
    }
    fs::create_directories(root / SWELL_FUZZ_ASSET_DIR);
    return root;
}

const fs::path& assetsRoot() {
    static const fs::path root = makeAssetsRoot();
    return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    const fs::path file = assetsRoot() / SWELL_FUZZ_ASSET_DIR / "Fuzz.json";
    fuzz::writeFile(file, data, size);

    engine::EngineOptions options;
    options.consoleLevel = engine::LogLevel::Error;
    engine::Engine e(options);
    // Templates come alive, so they need every module; the other kinds only the asset store
    // (a physics world per input would cost more than the parsing being tested).
    constexpr bool kTemplate = std::string_view(SWELL_FUZZ_ASSET_TYPE) == "Prefab";
    if (kTemplate)
        engine::installEngine(e, assetsRoot());
    else
        e.addModule(std::make_unique<engine::Resources>(e, assetsRoot()));
#ifdef SWELL_FUZZ_GAME_TYPES
    game::registerGameTypes(e.types());
#endif
    const engine::SceneId scene = e.createScene("fuzz-scene");
    e.setActiveScene(scene);

    std::string error;
    const auto asset =
        e.findModule<engine::Resources>()->tryLoad(SWELL_FUZZ_ASSET_TYPE, "Fuzz", error);
    fuzz::note(asset ? "read" : error);
    if (!asset) {
        fuzz::check(error.find(file.string()) != std::string::npos, "an error names the file",
                    error);
        return 0;
    }
    fuzz::check(asset->assetName() == "Fuzz", "a loaded asset carries its name");

    if (const auto prefab = std::dynamic_pointer_cast<engine::Prefab>(asset)) {
        engine::SceneLoader loader(e);
        error.clear();
        engine::GameObject* root = loader.instantiate(*prefab, nullptr, scene, error);
        fuzz::check((root != nullptr) == error.empty(), "success and an error never come together",
                    error);
        fuzz::note(root ? "instantiated" : error);
        if (!root) {
            fuzz::check(error.find(file.string()) != std::string::npos, "an error names the file",
                        error);
            return 0;
        }
        for (int i = 0; i < 3; ++i) e.frame(0.02f);
    }
    return 0;
}
