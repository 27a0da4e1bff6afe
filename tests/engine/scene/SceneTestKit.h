// Component and record types with fields of every kind, and a small engine world for scene tests.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/render/Material.h"
#include "engine/scene/Prefab.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneManager.h"

namespace scenetest {

using namespace engine;

// Records the lifecycle hooks of test behaviours; found through the engine, so no globals.
struct HookLog : EngineModule {
    // One hook call, stamped with the frame in which it ran. The detail stays empty unless the
    // hook passes one, as Everything does on creation.
    struct Entry {
        std::string object;
        std::string hook;
        std::uint64_t frame = 0;
        std::string detail;
    };
    std::vector<Entry> entries;
    // Counts calls over all objects together. To tell objects apart, or to check order, read
    // entries directly.
    int count(const std::string& hook) const {
        int n = 0;
        for (const auto& e : entries) n += e.hook == hook;
        return n;
    }
};

// An engine without a HookLog module makes this do nothing, so the test components also work
// outside World. Name and frame are copied at the moment of the call, which keeps the entry
// readable after the object is gone.
inline void record(Component& c, const std::string& hook, const std::string& detail = {}) {
    if (auto* log = c.engine().findModule<HookLog>())
        log->entries.push_back({c.gameObject().name(), hook, c.engine().time().frameCount, detail});
}

// A small component whose hooks each leave one entry in the log. Its value gives an Everything
// that refers to it something to read during creation.
struct Target : Behaviour {
    static constexpr const char* kTypeName = "Target";
    int value = 0;
    void onCreate() override { record(*this, "create"); }
    void onEnable() override { record(*this, "enable"); }
    void onFirstActive() override { record(*this, "first"); }
    void onDestroy() override { record(*this, "destroy"); }
};

// Holds plain values, object and component references, asset pointers and lists of these.
// registerTestTypes binds each member under its own name, so a member added here needs a matching
// field call there before it can be found by name.
struct Everything : Behaviour {
    static constexpr const char* kTypeName = "Everything";
    bool flag = false;
    int count = 0;
    float speed = 0.0f;
    std::string label;
    Vec2 v2{0.0f};
    Vec3 v3{0.0f};
    Vec4 v4{0.0f};
    ObjectRef other;
    Ref<Target> target;
    std::shared_ptr<Prefab> prefab;
    std::shared_ptr<TextAsset> text;
    std::shared_ptr<Material> material;
    std::vector<int> counts;
    std::vector<std::string> names;
    std::vector<ObjectRef> objects;
    std::vector<Ref<Target>> targets;
    std::vector<std::shared_ptr<Material>> materials;

    // What a creation step sees: references must already be in place.
    void onCreate() override {
        // With other set to an object named "A" and a target whose value is 7, the detail reads
        // "other=A target=7". A reference that is not set yet shows as "none", which makes a wrong
        // creation order visible in the log.
        record(*this, "create",
               std::string("other=") + (other ? other->name() : "none") +
                   " target=" + (target ? std::to_string(target->value) : "none"));
    }
    void onDestroy() override { record(*this, "destroy"); }
};

// Registered as a record and not as a component, so it is never attached to an object. Lives
// starts at 3, which tells an untouched value from a zero.
struct TestConfig : Asset {
    static constexpr const char* kAssetType = "TestConfig";
    int Lives = 3;
    std::shared_ptr<Prefab> Effect;
    std::shared_ptr<TextAsset> Names;
};

// The World constructor calls this before any scene or template is loaded, so content that names
// these types can be resolved.
inline void registerTestTypes(TypeRegistry& types) {
    types.component<Target>("Target").field("value", &Target::value);
    types.component<Everything>("Everything")
        .field("flag", &Everything::flag)
        .field("count", &Everything::count)
        .field("speed", &Everything::speed)
        .field("label", &Everything::label)
        .field("v2", &Everything::v2)
        .field("v3", &Everything::v3)
        .field("v4", &Everything::v4)
        .field("other", &Everything::other)
        .field("target", &Everything::target)
        .field("prefab", &Everything::prefab)
        .field("text", &Everything::text)
        .field("material", &Everything::material)
        .field("counts", &Everything::counts)
        .field("names", &Everything::names)
        .field("objects", &Everything::objects)
        .field("targets", &Everything::targets)
        .field("materials", &Everything::materials);
    types.record<TestConfig>("TestConfig")
        .field("Lives", &TestConfig::Lives)
        .field("Effect", &TestConfig::Effect)
        .field("Names", &TestConfig::Names);
}

// Built from the path of this header as the compiler received it, so the fixtures must stay beside
// it and the source tree must be present when the tests run.
inline std::filesystem::path fixtureAssets() {
    return std::filesystem::path(__FILE__).parent_path() / "fixtures" / "assets";
}

// A fresh folder per test under the build tree.
inline std::filesystem::path scratchDir() {
    // Null outside a running test, so this may be called only from within a test, not from a
    // static initializer.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Names of parameterized tests contain slashes, which would create nested folders. "A/B.C/0"
    // becomes the single folder name "A_B.C_0".
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name)
        if (c == '/') c = '_';
    auto dir = std::filesystem::path(SWELL_BINARY_DIR) / "scene-test-scratch" / name;
    // Clears what an earlier run left behind. A second call within the same test also wipes the
    // files written after the first.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// Replaces the whole file. Binary mode keeps the size on disk equal to text.size() on every
// platform, and the temporary stream closes at the end of its statement, so the content is written
// out before the function returns.
inline void writeFile(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// An engine with the scene manager, the asset store and the hook log, over an assets folder.
struct World {
    // The engine is built from options() before the body runs, which works because options is
    // static and needs no finished World. The scene manager gets the scenes subfolder, while the
    // asset store gets the assets root.
    explicit World(const std::filesystem::path& assets) : engine(options()) {
        registerTestTypes(engine.types());
        hooks = &engine.addModule(std::make_unique<HookLog>());
        scenes = &engine.addModule(std::make_unique<SceneManager>(engine, assets / "scenes"));
        resources = &engine.addModule(std::make_unique<Resources>(engine, assets));
    }
    static EngineOptions options() {
        EngineOptions o;
        // errors() reads the captured lines, so it depends on this being set.
        o.captureLog = true;
        o.consoleLevel = LogLevel::Error;
        return o;
    }
    // Each step is a fixed 0.02 seconds, so frames(5) advances the engine by 0.1 seconds however
    // long the test really takes.
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.frame(0.02f);
    }
    // Returns copies in log order, warnings and lower levels left out. The cast is there only to
    // reach log() from a const World.
    std::vector<std::string> errors() const {
        std::vector<std::string> out;
        for (const auto& l : const_cast<Engine&>(engine).log().captured())
            if (l.level == LogLevel::Error) out.push_back(l.text);
        return out;
    }

    // Owns the modules that the three pointers below refer to, so those pointers are good only as
    // long as this World lives.
    Engine engine;
    HookLog* hooks = nullptr;
    SceneManager* scenes = nullptr;
    Resources* resources = nullptr;
};

}  // namespace scenetest
