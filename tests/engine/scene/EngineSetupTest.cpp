// The engine set-up: every engine type registered, every module reachable, content loads.
#include <gtest/gtest.h>

#include "SceneTestKit.h"
#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderers.h"
#include "engine/render/ShaderGlobals.h"
#include "engine/scene/EngineSetup.h"
#include "engine/scene/Prefab.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Tweens.h"
#include "engine/ui/UiSystem.h"

using namespace engine;

// Runs installEngine on a fresh Engine and checks what it leaves behind: component types that can
// be found by name, and modules that the accessor functions return. The second test goes through
// the whole path, loading a prefab by name, instantiating it and following its renderer to mesh
// and material. The last one shows the order this needs: an accessor called on an engine that was
// never installed ends the process.
TEST(InstallEngine, RegistersEngineTypesAndReachesEveryModule) {
    EngineOptions o;
    o.captureLog = true;
    Engine e(o);
    installEngine(e, scenetest::fixtureAssets());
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
        ASSERT_NE(t, nullptr) << type;
        EXPECT_TRUE(t->isComponent) << type;
    }
    // Addresses are compared to show that each accessor hands out the very module registered in
    // the engine, not a second instance.
    EXPECT_EQ(&sceneManager(e), e.findModule<SceneManager>());
    EXPECT_EQ(&resources(e), e.findModule<Resources>());
    EXPECT_EQ(&physics(e), e.findModule<PhysicsWorld>());
    EXPECT_EQ(&ui(e), e.findModule<UiSystem>());
    EXPECT_EQ(&tweens(e), e.findModule<Tweens>());
    EXPECT_EQ(&audio(e), e.findModule<AudioSystem>());
    EXPECT_EQ(&shaderGlobals(e), e.findModule<ShaderGlobals>());
}

// Only what installEngine sets up stands between a template file and a drawable object.
TEST(InstallEngine, LoadsATemplateWithItsMeshAndMaterial) {
    EngineOptions o;
    // The final check counts the errors in this log.
    o.captureLog = true;
    Engine e(o);
    // Has to precede the load: the resources module and the component types a template names are
    // set up here.
    installEngine(e, scenetest::fixtureAssets());
    auto tile = resources(e).load<Prefab>("Tile");
    ASSERT_NE(tile, nullptr);
    GameObject* made = instantiate(e, *tile);
    // The pointer checks from here on are asserts because each following line dereferences what
    // was just found; a failure stops the test there instead of crashing it.
    ASSERT_NE(made, nullptr);
    auto* renderer = made->getComponent<MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    ASSERT_NE(renderer->mesh, nullptr);
    EXPECT_EQ(renderer->mesh->positions.size(), 3u);
    EXPECT_FLOAT_EQ(renderer->mesh->bounds().extents.x, 0.5f);
    // Checked before slot 0 is read, since indexing an empty list would be undefined.
    ASSERT_EQ(renderer->materialCount(), 1);
    ASSERT_NE(renderer->sharedMaterials[0], nullptr);
    EXPECT_EQ(renderer->sharedMaterials[0]->color, Vec4(1, 0, 0, 1));
    // Kept last so it covers loading and instantiating alike, catching a problem that was logged
    // while the object still came out usable.
    EXPECT_EQ(e.log().count(LogLevel::Error), 0);
}

// EXPECT_DEATH runs the call in a child process and matches the text against its error output, so
// this test goes on after the stop. GoogleTest runs suites whose names end in DeathTest ahead of
// the others, before those can start threads.
TEST(InstallEngineDeathTest, AMissingModuleStopsWithTheWayToFixIt) {
    Engine bare;
    EXPECT_DEATH(sceneManager(bare), "no SceneManager module; call installEngine");
}
