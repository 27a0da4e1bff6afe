// The engine: owns every object, runs the frame in a fixed order and holds the core services.
//
// One frame(dt):
//   1. scene loads requested earlier complete (modules' onFrameBegin)
//   2. first-active step of every enabled behaviour that has not had it
//   3. fixed steps of fixedDeltaTime, as many as the accumulated time holds (at most
//      maxStepsPerFrame): behaviours' physics step, then the physics world (onSimulate),
//      which delivers trigger and contact callbacks
//   4. queued input is delivered (onInput)
//   5. frame step of every enabled behaviour
//   6. timed routines whose wait is over resume; delayed calls that are due run
//   7. value animations advance (onAnimate)
//   8. after-frame step of every enabled behaviour
//   9. drawing (onDraw)
//  10. destroys requested this frame take effect; destroyed objects are freed; then the
//      modules' onFrameEnd
// A paused frame keeps the game where it is: its time, frame count, physics steps, routines,
// delayed calls, tweens, scene loads and steps all stand still; it only delivers input (4),
// runs the frame step of the behaviours that run while paused, draws (9) and takes destroys
// (10). Whether a frame is paused is decided as it begins, so a pause and a resume within one
// input step leave the frame as if neither had been.
// Behaviours run in creation order within a step. A behaviour's first-active step always
// comes before its first physics or frame step, also when it was created mid-frame.
// Deactivating an object (or an ancestor) runs the disable steps of its subtree and stops the
// routines running on it; delayed calls go on. Reactivating runs the enable steps again, but
// never a second first-active step.
#pragma once

#include <array>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Behaviour.h"
#include "EngineModule.h"
#include "GameObject.h"
#include "Log.h"
#include "Random.h"
#include "RoutineScheduler.h"
#include "Settings.h"
#include "Time.h"
#include "TypeRegistry.h"

namespace engine {

struct EngineOptions {
    float fixedDeltaTime = 0.02f;
    int maxStepsPerFrame = 8;
    std::uint64_t seed = 1;
    std::filesystem::path dataDir;  // empty: settings live in memory only
    LogLevel consoleLevel = LogLevel::Warning;
    std::string logFile;
    LogLevel logFileLevel = LogLevel::Info;
    std::size_t logFileMaxBytes = kLogFileMaxBytes;  // then the file rotates (see Log)
    bool captureLog = false;
    // A content tool drives the engine instead of the game loop: no frame runs, and content
    // commands that would remove objects at the end of a frame remove them at once.
    bool editing = false;
    // KEY=VALUE settings of the platform's clients given on the command line; they win over
    // the data directory's analytics.json.
    std::vector<std::pair<std::string, std::string>> serviceSettings;
};

// A loaded scene as the core sees it: a name and its root objects in order.
struct SceneRecord {
    SceneId id = 0;
    std::string name;
    std::vector<GameObject*> roots;
};

class Engine {
public:
    explicit Engine(EngineOptions options = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    void frame(float dt);

    // Pause. setPaused holds or releases the game (modules hear onPauseChanged); front ends
    // and scripts call requestPause instead, which hands the wish to the game's pause handler
    // (to show its card); a game without one is not paused by them.
    void setPaused(bool paused);
    bool paused() const { return mPaused; }
    void setPauseHandler(std::function<void(bool pause)> handler) {
        mPauseHandler = std::move(handler);
    }
    void requestPause(bool pause);

    // Services
    const Time& time() const { return mTime; }
    Log& log() { return *mLog; }
    Random& random() { return mRandom; }
    Settings& settings() { return *mSettings; }
    TypeRegistry& types() { return mTypes; }
    RoutineScheduler& routines() { return *mRoutines; }
    const EngineOptions& options() const { return mOptions; }

    // Modules, called in the order they were added
    template <class M>
    M& addModule(std::unique_ptr<M> m) {
        M& r = *m;
        mModules.push_back(std::move(m));
        mFound.clear();
        return r;
    }
    // Looked up hundreds of thousands of times a run (every ui(e), physics(e)): each type's
    // answer, a miss included, is kept until the modules change.
    template <class M>
    M* findModule() const {
        const std::type_info* type = &typeid(M);
        for (const FoundModule& f : mFound)
            if (f.type == type) return static_cast<M*>(f.module);
        M* found = nullptr;
        for (const auto& m : mModules)
            if (auto* t = dynamic_cast<M*>(m.get())) {
                found = t;
                break;
            }
        if (!mClosing) mFound.push_back({type, found});
        return found;
    }

    // Objects. createObject makes a live object at once (creation and enable steps run);
    // loaders build with createUnborn and bring the finished tree to life in one go.
    GameObject& createObject(std::string name, GameObject* parent = nullptr,
                             SceneId scene = kNoScene);
    GameObject& createUnborn(std::string name, GameObject* parent, SceneId scene);
    void bringToLife(GameObject& root);
    // Destroys at the end of this frame, or `delay` seconds from now.
    void destroy(GameObject& object, float delay = 0.0f);
    // Destroys at once: handles read empty now; memory is freed at the end of the frame (of
    // the next frame when called between frames), so a caller inside the object stays safe.
    // Children go first; destroying an object again from its own hooks does nothing.
    void destroyImmediate(GameObject& object);
    // An active object by path of names from a scene root ("Level/Door").
    GameObject* find(std::string_view path) const;
    GameObject* objectById(std::uint64_t id) const;
    size_t objectCount() const { return mObjects.size(); }

    // Scenes as seen by the core; the scene manager gives them names and loading.
    SceneId createScene(std::string name);
    void destroyScene(SceneId id);  // destroys every object of the scene at once
    const SceneRecord* scene(SceneId id) const;
    const std::vector<SceneRecord>& scenes() const { return mScenes; }
    SceneId activeScene() const { return mActiveScene; }
    void setActiveScene(SceneId id) { mActiveScene = id; }
    void moveToScene(GameObject& root, SceneId id);
    // Grows whenever an object is created, destroyed, re-parented or (de)activated itself, a
    // component is added, or a scene comes or goes: lets a module keep a list derived from the
    // hierarchy and rebuild it only when the count moved.
    std::uint64_t hierarchyVersion() const { return mHierarchyVersion; }

    // Delayed calls by operation name (see Behaviour::invoke).
    void invoke(Behaviour& target, std::string_view op, float seconds);
    int pendingInvokes() const { return static_cast<int>(mInvokes.size()); }

private:
    // Kept up to date by the objects and behaviours themselves.
    friend class GameObject;
    friend class Behaviour;
    // The physics and interface modules call game hooks the way the frame does.
    friend class ModuleHooks;
    void activeChanged(GameObject& object, bool wasActive);
    void componentAdded(GameObject& object, Component& c);
    void componentAttached(GameObject& object, Component& c) {
        for (auto& m : mModules) m->onComponentAttached(object, c);
    }
    void enabledChanged(Behaviour& b);
    std::uint64_t nextStamp() { return ++mStampCounter; }
    void hierarchyChanged() { ++mHierarchyVersion; }

    // Runs one component's step or hook; an exception it throws is logged as an error naming
    // the component and its object, and the frame goes on with the next one.
    template <class Fn>
    void guarded(Component& b, const char* step, Fn&& fn) {
        try {
            fn();
        } catch (const std::exception& e) {
            reportFailure(b, step, e.what());
        } catch (...) {
            reportFailure(b, step, "unknown exception");
        }
    }
    void reportFailure(Component& c, const char* step, const char* what);

    struct Invoke {
        Ref<Behaviour> target;
        std::string op;
        double due = 0.0;
        std::uint64_t order = 0;
    };
    struct PendingDestroy {
        ObjectRef object;
        double due = 0.0;
    };

    // The per-step lists of started behaviours, in creation order.
    enum StepList { kPhysicsSteps, kFrameSteps, kAfterFrameSteps, kStepListCount };
    void runPendingStarts();
    void runInvokes();
    void runDestroys();
    template <class Fn>
    void runStep(StepList list, unsigned unusedBit, Fn&& fn);
    void enlist(Behaviour& b);
    void delist(Behaviour& b);
    void compactStepLists();
    // The creation step once, then the enable step if the object is still active after it.
    void createAndEnable(GameObject& o, Component& c);
    void setComponentState(Component& c, bool shouldBeOn);
    void goLive(GameObject& o);
    void killObject(GameObject& o);
    void unlinkFromParent(GameObject& o);

    EngineOptions mOptions;
    Time mTime;
    std::unique_ptr<Log> mLog;
    Random mRandom;
    std::unique_ptr<Settings> mSettings;
    TypeRegistry mTypes;
    std::unique_ptr<RoutineScheduler> mRoutines;
    std::vector<std::unique_ptr<EngineModule>> mModules;
    struct FoundModule {
        const std::type_info* type;
        void* module;  // an M*, or null
    };
    mutable std::vector<FoundModule> mFound;  // findModule's answers
    bool mClosing = false;                    // modules are going: nothing is kept

    std::unordered_map<std::uint64_t, std::shared_ptr<GameObject>> mObjects;
    std::vector<std::shared_ptr<GameObject>> mGraveyard;
    // Started behaviours that override each step; nulls (destroyed, or found not to override)
    // are compacted when no step is walking its list.
    std::array<std::vector<Behaviour*>, kStepListCount> mStepLists;
    bool mStepListHoles = false;
    int mWalking = 0;
    std::uint64_t mBehaviourOrder = 0;
    std::vector<Ref<Behaviour>> mPendingStart;
    std::vector<Invoke> mInvokes;
    std::vector<PendingDestroy> mDestroys;
    std::vector<SceneRecord> mScenes;
    SceneId mActiveScene = kNoScene;
    SceneId mNextScene = 1;
    std::uint64_t mNextObjectId = 1;
    std::uint64_t mStampCounter = 0;
    std::uint64_t mHierarchyVersion = 0;
    std::uint64_t mInvokeOrder = 0;
    double mAccumulator = 0.0;
    bool mPaused = false;
    std::function<void(bool)> mPauseHandler;
    void pausedFrame();
};

}  // namespace engine
