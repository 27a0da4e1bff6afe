// The engine set-up: every engine type registered, every module reachable, real content loads.
#include <gtest/gtest.h>

#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderers.h"
#include "engine/render/ShaderGlobals.h"
#include "engine/scene/Prefab.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Services.h"
#include "engine/ui/Tweens.h"
#include "engine/ui/UiSystem.h"

using namespace engine;

// One `installEngine` call on a fresh engine has to register the component types by name and add
// the modules the accessors return.
TEST(InstallEngine, RegistersEngineTypesAndReachesEveryModule) {
    EngineOptions o;
    o.captureLog = true;
    Engine e(o);
    installEngine(e, SWELL_SOURCE_ASSETS);
    for (const char* type : {"Rigidbody",
                             "BoxCollider",
                             "SphereCollider",
                             "CapsuleCollider",
                             "MeshCollider",
                             "MeshRenderer",
                             "SkinnedMeshRenderer",
                             "SpriteRenderer",
                             "TextLabel",
                             "ParticleEffect",
                             "Animator",
                             "Camera",
                             "DirectionalLight",
                             "AudioSource",
                             "RectTransform",
                             "Text",
                             "Image",
                             "InputField",
                             "Button",
                             "PointerSurface"}) {
        const TypeInfo* t = e.types().find(type);
        // Stops at the first missing type, because the next line reads through the pointer. The
        // streamed name tells which one it was.
        ASSERT_NE(t, nullptr) << type;
        EXPECT_TRUE(t->isComponent) << type;
    }
    // The accessors return references, so comparing addresses with `findModule` shows that both
    // ways lead to the same object.
    EXPECT_EQ(&sceneManager(e), e.findModule<SceneManager>());
    EXPECT_EQ(&resources(e), e.findModule<Resources>());
    EXPECT_EQ(&physics(e), e.findModule<PhysicsWorld>());
    EXPECT_EQ(&ui(e), e.findModule<UiSystem>());
    EXPECT_EQ(&tweens(e), e.findModule<Tweens>());
    EXPECT_EQ(&audio(e), e.findModule<AudioSystem>());
    EXPECT_EQ(&shaderGlobals(e), e.findModule<ShaderGlobals>());
}

// The shipped templates carry game behaviours, so the game's own tests load those.
// The stages hold game behaviours, so the game's tests load those; the engine alone loads the
// shipped templates they are laid with.
TEST(InstallEngine, LoadsAShippedTemplateWithItsMesh) {
    EngineOptions o;
    o.captureLog = true;
    Engine e(o);
    installEngine(e, SWELL_SOURCE_ASSETS);
    auto tile = resources(e).load<Prefab>("WaterShort");
    ASSERT_NE(tile, nullptr);
    // The copy is made from the prefab while `tile` still holds it, and the checks below look at
    // the copy, not at the template.
    GameObject* made = instantiate(e, *tile);
    ASSERT_NE(made, nullptr);
    auto* renderer = made->getComponent<MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    ASSERT_NE(renderer->mesh, nullptr);
    // A mesh that loaded without geometry, or lay flat in z, would fail here although its pointer
    // is set.
    EXPECT_GT(renderer->mesh->bounds().extents.z, 0.0f);
    // No errors at all also covers the parts of the template that the checks above do not look at.
    EXPECT_EQ(e.log().count(LogLevel::Error), 0);
}

// GoogleTest runs suites whose names end in "DeathTest" before the others, so keep the suffix.
TEST(InstallEngineDeathTest, AMissingModuleStopsWithTheWayToFixIt) {
    Engine bare;
    // The call runs in a child process, so the test itself survives. The text is a pattern matched
    // against what the child writes to standard error.
    EXPECT_DEATH(sceneManager(bare), "no SceneManager module; call installEngine");
}
