// Entry point of the swell executable: the window, a headless run, or a scene dump.
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "app/HeadlessRun.h"
#include "app/Options.h"
#include "app/SceneEdit.h"
#include "app/TypeDump.h"
#include "app/WindowRun.h"
#include "engine/scene/EngineSetup.h"
#include "engine/scene/SceneDump.h"
#include "engine/scene/SceneManager.h"
#include "game/GameTypes.h"
#include "game/StartGame.h"

namespace {

// Loads the scene without running a frame and prints it to standard output; returns 1 when it
// cannot be loaded.
int dumpScene(const AppOptions& options) {
    engine::EngineOptions eo = readOnlyEngineOptions(options);
    engine::Engine e(eo);
    engine::installEngine(e, game::defaultAssetsRoot());
    game::registerGameTypes(e.types());
    engine::SceneManager& scenes = engine::sceneManager(e);
    if (!scenes.loadScene(options.dumpScene)) return 1;
    std::cout << engine::dumpScene(e, scenes.activeScene().id);
    return 0;
}

// Needs only the type registry, so no scene is loaded and the engine keeps its default options.
int dumpTypes() {
    engine::Engine e;
    engine::installEngine(e, game::defaultAssetsRoot());
    game::registerGameTypes(e.types());
    // The swell:: is needed: the plain name would find this function itself.
    std::cout << swell::dumpTypes(e.types()).dump(2) << "\n";
    return 0;
}

bool haveDisplay() {
    // A variable that is set but empty counts as no display.
    for (const char* var : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* v = std::getenv(var); v && *v) return true;
    // SDL's offscreen driver draws without a display, so it is enough for the window path.
    if (const char* v = std::getenv("SDL_VIDEODRIVER"); v && std::string(v) == "offscreen")
        return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    const ParsedOptions parsed = parseOptions(argc, argv);
    if (parsed.exitNow) {
        // Text that goes with exit code 0 is the output asked for; otherwise it is an error and
        // goes to stderr.
        std::fputs(parsed.message.c_str(), parsed.exitCode == 0 ? stdout : stderr);
        return parsed.exitCode;
    }
    const AppOptions& options = parsed.options;
    // The one-off commands come before any run, and the first one given wins: scene dump, type
    // dump, then edit.
    if (!options.dumpScene.empty()) return dumpScene(options);
    if (options.dumpTypes) return dumpTypes();
    if (!options.editScene.empty()) {
        swell::EditRequest edit;
        edit.scene = options.editScene;
        edit.call = options.editCall;
        edit.assetsRoot = game::defaultAssetsRoot().string();
        edit.engine = engineOptions(options);
        return swell::editScene(edit, std::cout, std::cerr);
    }

    // RunDirector keeps a reference to these settings, so they must outlive the run; as a local of
    // main they do.
    swell::RunSettings run;
    run.engine = engineOptions(options);
    run.assetsRoot = game::defaultAssetsRoot();
    run.level = options.level;
    run.inputFile = options.inputFile;
    run.recordFile = options.recordFile;
    run.autoplay = options.autoplay;
    run.novice = options.novice;
    run.races = options.races.value_or(0);
    run.maxSeconds = options.maxSeconds.value_or(0.0);
    run.reportPath = options.reportFile;

    if (!options.headless && swell::windowAvailable() && haveDisplay())
        return swell::runWindow(run, options);
    // Only a run that fell back gets this notice, not one that asked for --headless.
    if (!options.headless) std::cerr << "swell: no display here; running headless (see --help)\n";
    return swell::runHeadless(run).exitCode;
}
