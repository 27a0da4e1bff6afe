// Setting up an engine with every engine type and module, and reaching the modules.
#include "engine/scene/EngineSetup.h"

#include <cstdio>
#include <cstdlib>

#include "Resources.h"
#include "SceneManager.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioTypes.h"
#include "engine/core/Engine.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/ShaderGlobals.h"
#include "engine/ui/Tweens.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiTypes.h"

namespace engine {

// Sets up an engine in two steps: it registers the physics, UI, render and audio types, then hands
// the engine one instance of each module. The accessors further down ask the engine for their
// module on each call and store nothing here. They rely on installEngine having run on that same
// engine; without it they print a message and end the process.
void installEngine(Engine& engine, const std::filesystem::path& assetsRoot) {
    TypeRegistry& types = engine.types();
    registerPhysicsTypes(types);
    registerUiTypes(types);
    registerRenderTypes(types);
    registerAudioTypes(types);

    // SceneManager gets the scenes folder, while Resources gets the assets root itself and picks a
    // subfolder per asset type.
    engine.addModule(std::make_unique<SceneManager>(engine, assetsRoot / "scenes"));
    engine.addModule(std::make_unique<Resources>(engine, assetsRoot));
    engine.addModule(std::make_unique<PhysicsWorld>(engine));
    engine.addModule(std::make_unique<UiSystem>(engine));
    engine.addModule(std::make_unique<Tweens>());
    // bind runs on what addModule returns, so the audio system is already in the engine when it is
    // bound.
    engine.addModule(std::make_unique<AudioSystem>()).bind(engine);
    engine.addModule(std::make_unique<ShaderGlobals>());
}

namespace {

// A missing module is a set-up fault, not bad content: stop with the way to fix it.
template <class M>
M& need(Engine& e, const char* name) {
    // Callers receive a reference, so there is no null for them to test and a missing module has
    // to stop here.
    if (M* m = e.findModule<M>()) return *m;
    std::fprintf(stderr,
                 "fatal: the engine has no %s module; call installEngine(engine, assetsRoot) "
                 "(engine/scene/EngineSetup.h) before using it\n",
                 name);
    std::abort();
}

}  // namespace

SceneManager& sceneManager(Engine& e) { return need<SceneManager>(e, "SceneManager"); }
Resources& resources(Engine& e) { return need<Resources>(e, "Resources"); }
PhysicsWorld& physics(Engine& e) { return need<PhysicsWorld>(e, "PhysicsWorld"); }
UiSystem& ui(Engine& e) { return need<UiSystem>(e, "UiSystem"); }
Tweens& tweens(Engine& e) { return need<Tweens>(e, "Tweens"); }
AudioSystem& audio(Engine& e) { return need<AudioSystem>(e, "AudioSystem"); }
ShaderGlobals& shaderGlobals(Engine& e) { return need<ShaderGlobals>(e, "ShaderGlobals"); }

}  // namespace engine
