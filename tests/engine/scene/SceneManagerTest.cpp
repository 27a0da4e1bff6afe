// Loading beside the open scenes, unloading a frame later, and the scene that survives loads.
#include <gtest/gtest.h>

#include "SceneTestKit.h"

using namespace scenetest;

namespace {

// Keeps the order `rootObjects` gives, so one comparison checks both which roots a scene has and
// how they are ordered.
std::vector<std::string> rootNames(const World& w, SceneId id) {
    std::vector<std::string> out;
    for (GameObject* r : w.scenes->rootObjects(id)) out.push_back(r->name());
    return out;
}

// Removes every stage scene one at a time, then asks for the next stage, as a game would.
struct StageResetter : Behaviour {
    // Has to be set before the routine starts, because `note` and `resetStages` use it without a
    // check.
    SceneManager* scenes = nullptr;
    std::vector<std::string> notes;

    void note(const std::string& what) {
        // A note carries the frame and the scene count at that moment, for example "request
        // level-a @7 scenes=3", so the test can compare timing as plain text.
        notes.push_back(what + " @" + std::to_string(engine().time().frameCount) +
                        " scenes=" + std::to_string(scenes->sceneCount()));
    }
    // `next` is taken by value because the routine outlives the call that starts it: a reference
    // to the caller's temporary would dangle after the first wait.
    Routine resetStages(std::string next) {
        // The handles are gathered first, since unloading shortens the list and shifts the
        // positions `sceneAt` counts by.
        std::vector<SceneHandle> stages;
        for (int i = 0; i < scenes->sceneCount(); ++i)
            if (scenes->sceneAt(i).name.starts_with("level")) stages.push_back(scenes->sceneAt(i));
        for (const SceneHandle& s : stages) {
            // Unloading finishes at a later frame, so the roots are switched off now to stop them
            // being active in between.
            for (GameObject* r : scenes->rootObjects(s.id)) r->setActive(false);
            // The operation is polled once a frame. If it is already done the loop does not wait
            // at all.
            auto op = scenes->unloadSceneAsync(s.id);
            note("request " + s.name);
            while (!op->isDone) co_await nextFrame();
            note("done " + s.name);
        }
        // This only asks for the load, so the note after it still counts the scenes without the
        // new one.
        scenes->loadSceneAdditive(next);
        note("load " + next);
    }
};

}  // namespace

TEST(SceneManager, AdditiveLoadCompletesAtTheNextFrameBoundary) {
    World w(fixtureAssets());
    ASSERT_TRUE(w.scenes->loadScene("main"));
    w.frames(1);
    // Drops what loading "main" recorded, so the three entries checked later come from the stage
    // alone.
    w.hooks->entries.clear();

    w.scenes->loadSceneAdditive("stage");
    // The request by itself changes nothing: no scene listed, no object to find and no hook
    // called.
    EXPECT_EQ(w.scenes->sceneCount(), 1);
    EXPECT_EQ(w.engine.find("Stage/Finishline"), nullptr);
    EXPECT_TRUE(w.hooks->entries.empty());

    w.frames(1);
    // Read after the frame has run, so it is the number of the frame that completed the load.
    const std::uint64_t frame = w.engine.time().frameCount;
    ASSERT_EQ(w.scenes->sceneCount(), 2);
    EXPECT_EQ(w.scenes->sceneAt(0).name, "main");
    EXPECT_EQ(w.scenes->sceneAt(1).name, "stage");
    EXPECT_EQ(rootNames(w, w.scenes->sceneAt(1).id),
              (std::vector<std::string>{"Stage", "Scenery-stage"}));
    GameObject* finish = w.engine.find("Stage/Finishline");
    ASSERT_NE(finish, nullptr);
    EXPECT_FLOAT_EQ(finish->position().z, 100.0f);
    // Loading beside the open scenes leaves the active one as it was.
    EXPECT_EQ(w.scenes->activeScene().name, "main");
    // Created, enabled and first-active all in the frame that completed the load.
    ASSERT_EQ(w.hooks->entries.size(), 3u);
    // Pairs a position in the hook log with the hook expected there, so the order create, enable,
    // first is checked too.
    for (const auto& [e, hook] : {std::pair{0, "create"}, {1, "enable"}, {2, "first"}}) {
        EXPECT_EQ(w.hooks->entries[static_cast<size_t>(e)].hook, hook);
        EXPECT_EQ(w.hooks->entries[static_cast<size_t>(e)].frame, frame);
    }
}

TEST(SceneManager, SceneWithNoFileLogsAndLoadsNothing) {
    World w(fixtureAssets());
    ASSERT_TRUE(w.scenes->loadScene("main"));
    // Counted before the request, to show afterwards that the failed load left no object behind.
    const size_t objects = w.engine.objectCount();
    EXPECT_FALSE(w.scenes->sceneExists("level-9"));
    w.scenes->loadSceneAdditive("level-9");
    // A second frame would reveal a request that stays queued and fails again, since exactly one
    // error is allowed.
    w.frames(2);
    EXPECT_EQ(w.scenes->sceneCount(), 1);
    EXPECT_EQ(w.engine.objectCount(), objects);
    ASSERT_EQ(w.errors().size(), 1u);
    EXPECT_NE(w.errors()[0].find("scene \"level-9\" not found"), std::string::npos);
    EXPECT_NE(w.errors()[0].find((fixtureAssets() / "scenes" / "level-9.json").string()),
              std::string::npos)
        << w.errors()[0];
    // Names may not climb out of the scenes folder.
    EXPECT_FALSE(w.scenes->sceneExists("../prefabs/Crate"));
    EXPECT_FALSE(w.scenes->loadScene("../prefabs/Crate"));
}

TEST(SceneManager, StageScenesUnloadOneAfterTheOtherEachDoneAfterAFrame) {
    World w(fixtureAssets());
    ASSERT_TRUE(w.scenes->loadScene("main"));
    w.scenes->loadSceneAdditive("level-a");
    w.scenes->loadSceneAdditive("level-b");
    w.frames(1);
    ASSERT_EQ(w.scenes->sceneCount(), 3);
    // The routine's object is not part of either stage, so it outlives both unloads and can finish
    // its work.
    GameObject& holder = w.engine.createObject("Controller2");
    auto& resetter = holder.addComponent<StageResetter>();
    resetter.scenes = w.scenes;
    // An `ObjectRef` can still be asked after its object is gone and then turns false, where a
    // plain pointer would dangle.
    const ObjectRef stageA = w.scenes->rootObjects(w.scenes->sceneAt(1).id)[0]->ref();
    const ObjectRef stageB = w.scenes->rootObjects(w.scenes->sceneAt(2).id)[0]->ref();

    const auto f = w.engine.time().frameCount;
    // The routine runs up to its first wait inside this call. That is why the first stage is
    // already inactive on the next check, while the second has not been reached.
    resetter.startRoutine(resetter.resetStages("stage"));
    // Deactivated at once, gone only at a later frame boundary.
    EXPECT_FALSE(stageA->activeSelf());
    EXPECT_TRUE(stageA);
    EXPECT_TRUE(stageB->activeSelf());
    // More frames than needed: the stages go at f+1 and f+2, and the new one arrives at the frame
    // after that.
    w.frames(5);

    auto at = [&](std::uint64_t frame) { return " @" + std::to_string(frame); };
    // The end of level-a and the request for level-b share frame f+1, because the routine goes
    // straight on without another wait. The counts fall from 3 to 1 as each stage goes.
    EXPECT_EQ(resetter.notes, (std::vector<std::string>{"request level-a" + at(f) + " scenes=3",
                                                        "done level-a" + at(f + 1) + " scenes=2",
                                                        "request level-b" + at(f + 1) + " scenes=2",
                                                        "done level-b" + at(f + 2) + " scenes=1",
                                                        "load stage" + at(f + 2) + " scenes=1"}));
    EXPECT_FALSE(stageA);
    EXPECT_FALSE(stageB);
    ASSERT_EQ(w.scenes->sceneCount(), 2);
    EXPECT_EQ(w.scenes->sceneAt(1).name, "stage");
    EXPECT_NE(w.engine.find("Stage/Finishline"), nullptr);
    EXPECT_EQ(w.scenes->activeScene().name, "main");
}

TEST(SceneManager, UnloadRequestsAreSharedAndBadOnesRefused) {
    World w(fixtureAssets());
    ASSERT_TRUE(w.scenes->loadScene("main"));
    w.scenes->loadSceneAdditive("stage");
    w.frames(1);
    const SceneId stage = w.scenes->sceneAt(1).id;
    // Both requests come before the frame boundary, so they get the same operation and two callers
    // can wait for one unload.
    auto first = w.scenes->unloadSceneAsync(stage);
    auto second = w.scenes->unloadSceneAsync(stage);
    EXPECT_EQ(first, second);
    EXPECT_FALSE(first->isDone);

    // An unknown id still gives an operation, already done and marked failed, so a caller that
    // waits for `isDone` does not wait forever.
    auto unknown = w.scenes->unloadSceneAsync(999);
    EXPECT_TRUE(unknown->isDone);
    EXPECT_TRUE(unknown->failed);
    w.frames(1);
    EXPECT_TRUE(first->isDone);
    EXPECT_FALSE(first->failed);
    EXPECT_EQ(w.scenes->sceneCount(), 1);
}

TEST(SceneManager, SceneThatSurvivesLoadsIsNeverUnloaded) {
    World w(fixtureAssets());
    ASSERT_TRUE(w.scenes->loadScene("main"));
    const SceneId main = w.scenes->activeScene().id;
    GameObject& keeper = w.engine.createObject("Analytics");
    GameObject& part = w.engine.createObject("Client", &keeper);
    part.addComponent<Target>();
    // Called on the root, it moves the child along with it: both report the surviving scene below.
    w.scenes->dontDestroyOnLoad(keeper);
    const SceneId kept = w.scenes->persistentScene();
    ASSERT_GE(kept, 0);
    EXPECT_EQ(keeper.scene(), kept);
    EXPECT_EQ(part.scene(), kept);
    EXPECT_EQ(w.scenes->sceneCount(), 1);  // the surviving scene is not listed
    EXPECT_EQ(w.scenes->activeScene().id, main);
    EXPECT_EQ(rootNames(w, main), (std::vector<std::string>{"Controller"}));

    // This unloads the last listed scene, the one the kept object was created beside, and the
    // object must live on.
    auto op = w.scenes->unloadSceneAsync(main);
    w.frames(2);
    EXPECT_TRUE(op->isDone);
    EXPECT_FALSE(keeper.isDestroyed());
    EXPECT_EQ(w.scenes->sceneCount(), 0);
    // With no scene left in the list, the surviving one must not take over as the active scene.
    EXPECT_NE(w.scenes->activeScene().id, kept);

    // The surviving scene's id is known but may not be unloaded, and the answer has the same form
    // as for an unknown id: done and failed.
    auto refused = w.scenes->unloadSceneAsync(kept);
    EXPECT_TRUE(refused->isDone);
    EXPECT_TRUE(refused->failed);
    w.frames(2);
    ASSERT_TRUE(w.scenes->loadScene("stage"));
    w.frames(1);
    EXPECT_FALSE(keeper.isDestroyed());
    // The same address shows the child was kept, not built again, and that a search by path also
    // reaches the scene that is not listed.
    EXPECT_EQ(w.engine.find("Analytics/Client"), &part);
    EXPECT_EQ(w.scenes->activeScene().name, "stage");
}

TEST(SceneManager, AStageLoadedAgainIsBuiltFromMemoryUntilItsFileChanges) {
    namespace fs = std::filesystem;
    // The test rewrites a scene file, so it works on a copy and leaves the shared fixtures alone.
    const fs::path assets = scratchDir();
    fs::copy(fixtureAssets(), assets, fs::copy_options::recursive);
    const fs::path stage = assets / "scenes" / "stage.json";
    // 100 and 250 have the same number of digits, so both versions of the file have the same size
    // and differ in their time of writing.
    auto position = [](float z) {
        return "{\"objects\": [{\"name\": \"Stage\", \"children\": [{\"name\": \"Finishline\", "
               "\"position\": [0, 0, " +
               std::to_string(static_cast<int>(z)) + "]}]}]}";
    };
    writeFile(stage, position(100));
    World w(assets);
    ASSERT_TRUE(w.scenes->loadScene("main"));
    // One full visit: load, read the position, unload, and run two frames so the scene is gone
    // before the next visit. It gives -1 when the object was not found, which here means the load
    // failed.
    auto loadAndRead = [&] {
        w.scenes->loadSceneAdditive("stage");
        w.frames(1);
        GameObject* finish = w.engine.find("Stage/Finishline");
        const float z = finish ? finish->position().z : -1.0f;
        w.scenes->unloadSceneAsync(w.scenes->sceneByName("stage").id);
        w.frames(2);
        return z;
    };
    EXPECT_FLOAT_EQ(loadAndRead(), 100.0f);

    // Same size and time as the parsed file: the stage comes from memory, not from the disk.
    const auto time = fs::last_write_time(stage);
    // A run of '#' is not JSON, so a visit that did read the disk would fail and give -1.
    const std::string garbage(fs::file_size(stage), '#');
    writeFile(stage, garbage);
    fs::last_write_time(stage, time);
    EXPECT_FLOAT_EQ(loadAndRead(), 100.0f);

    // A file written again (a course tool, an editor) is read again.
    writeFile(stage, position(250));
    EXPECT_FLOAT_EQ(loadAndRead(), 250.0f);
    writeFile(stage, "{ broken");
    EXPECT_FLOAT_EQ(loadAndRead(), -1.0f);
    // Only the broken file may log an error. The unload asked for after that failed load adds
    // none.
    EXPECT_EQ(w.engine.log().count(LogLevel::Error), 1);
}

// A stage's parsed file is kept while it is the stage: another stage coming after it lets it go,
// and it is read from the disk when it comes back.
TEST(SceneManager, AStageLeftForAnotherIsReadAgainWhenItComesBack) {
    namespace fs = std::filesystem;
    const fs::path assets = scratchDir();
    fs::copy(fixtureAssets(), assets, fs::copy_options::recursive);
    const fs::path first = assets / "scenes" / "first.json";
    writeFile(first, R"({"objects": [{"name": "First"}]})");
    writeFile(assets / "scenes" / "second.json", R"({"objects": [{"name": "Second"}]})");
    World w(assets);
    ASSERT_TRUE(w.scenes->loadScene("main"));
    // Gives whether the scene was there one frame after the request. The answer is taken before
    // the unload, which would make it false.
    auto visit = [&](const char* name) {
        w.scenes->loadSceneAdditive(name);
        w.frames(1);
        const bool there = w.scenes->sceneByName(name).valid();
        w.scenes->unloadSceneAsync(w.scenes->sceneByName(name).id);
        w.frames(2);
        return there;
    };
    ASSERT_TRUE(visit("first"));
    // The same size and time as before, so only a file read afresh sees the difference.
    const auto time = fs::last_write_time(first);
    // The old size is read before `writeFile` replaces the contents, because arguments are
    // evaluated first.
    writeFile(first, std::string(fs::file_size(first), '#'));
    fs::last_write_time(first, time);
    EXPECT_TRUE(visit("first")) << "the same stage again comes from memory";
    // This is the step that matters: loading another stage makes the manager drop the parsed
    // "first".
    EXPECT_TRUE(visit("second"));
    EXPECT_FALSE(visit("first")) << "it was let go of, and its file is now unreadable";
    EXPECT_EQ(w.engine.log().count(LogLevel::Error), 1);
}
