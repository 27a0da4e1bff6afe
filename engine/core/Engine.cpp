// The frame loop, object lifetime, activation, delayed calls and scene records.
#include "Engine.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
constexpr double kStepTolerance = 1e-9;
}

Engine::Engine(EngineOptions options) : mOptions(std::move(options)) {
    mLog = std::make_unique<Log>(mOptions.consoleLevel, mOptions.logFile, mOptions.logFileLevel,
                                 mOptions.logFileMaxBytes);
    mLog->setCapture(mOptions.captureLog);
    mRandom.seed(mOptions.seed);
    mSettings = std::make_unique<Settings>(*mLog, mOptions.dataDir);
    // A stored value changes on the frame that ends a race; its write must not hold it up.
    mSettings->writeBehind();
    mTime.fixedDeltaTime = mOptions.fixedDeltaTime;
    mTime.maxStepsPerFrame = mOptions.maxStepsPerFrame;
    mRoutines = std::make_unique<RoutineScheduler>(mTime.time, mTime.frameCount, *mLog);
}

Engine::~Engine() {
    // Routines first: their frames may hold handles into objects. The scheduler itself stays,
    // so that destroy hooks may still stop or start routines.
    mRoutines->clear();
    mInvokes.clear();
    // Hooks may create or destroy objects while the engine goes down: walk a copy.
    std::vector<std::shared_ptr<GameObject>> objects;
    objects.reserve(mObjects.size());
    for (auto& [id, o] : mObjects) objects.push_back(o);
    for (auto& o : objects) o->mDestroyed = true;
    for (auto& o : objects) {
        auto comps = o->mComponents;
        for (auto& c : comps) {
            if (c->mDestroyed) continue;
            c->mDestroyed = true;
            if (c->mAttached) guarded(*c, "destroy step", [&] { c->onDestroy(); });
        }
    }
    mRoutines->clear();
    mInvokes.clear();
    mClosing = true;
    mFound.clear();
    mModules.clear();
    objects.clear();
    mObjects.clear();
    mGraveyard.clear();
    mRoutines.reset();
}

// ---------------------------------------------------------------- the frame

void Engine::setPaused(bool paused) {
    if (paused == mPaused) return;
    mPaused = paused;
    for (auto& m : mModules) m->onPauseChanged(*this, paused);
}

void Engine::requestPause(bool pause) {
    // Without a handler there is no card to come back to, nor a way out of a pause.
    if (mPauseHandler) mPauseHandler(pause);
}

void Engine::pausedFrame() {
    // No game frame either: a run paused for a while counts the frames its replay counts.
    mTime.deltaTime = 0.0f;
    for (auto& m : mModules) m->onInput(*this);
    std::vector<Behaviour*>& items = mStepLists[kFrameSteps];
    ++mWalking;
    for (size_t i = 0; i < items.size(); ++i) {
        Behaviour* b = items[i];
        if (!b || b->isDestroyed() || !b->isActiveAndEnabled() || !b->runsWhilePaused()) continue;
        guarded(*b, "step", [&] { b->onFrame(); });
    }
    --mWalking;
    for (auto& m : mModules) m->onDraw(*this);
    runDestroys();
    for (auto& m : mModules) m->onFrameEnd(*this);
    mSettings->reportWrites();
}

void Engine::frame(float dt) {
    if (mPaused) {
        pausedFrame();
        return;
    }
    if (!(dt >= 0.0f) || !std::isfinite(dt)) dt = 0.0f;
    mTime.deltaTime = dt;
    mTime.time += static_cast<double>(dt);
    mTime.frameCount++;

    for (auto& m : mModules) m->onFrameBegin(*this);
    runPendingStarts();

    mAccumulator += static_cast<double>(dt);
    const double step = static_cast<double>(mTime.fixedDeltaTime);
    int steps = 0;
    while (mAccumulator + kStepTolerance >= step) {
        if (steps >= mTime.maxStepsPerFrame) {
            mAccumulator = 0.0;  // drop what a slow frame cannot catch up
            break;
        }
        mAccumulator -= step;
        ++steps;
        mTime.fixedTime += step;
        mTime.fixedStepCount++;
        runPendingStarts();
        runStep(kPhysicsSteps, Behaviour::kPhysicsStepBit, [](Behaviour& b) { b.onPhysicsStep(); });
        for (auto& m : mModules) m->onSimulate(*this, mTime.fixedDeltaTime);
    }
    if (mAccumulator < 0.0) mAccumulator = 0.0;

    for (auto& m : mModules) m->onInput(*this);
    runPendingStarts();
    runStep(kFrameSteps, Behaviour::kFrameStepBit, [](Behaviour& b) { b.onFrame(); });

    mRoutines->resumeDue();
    runInvokes();

    for (auto& m : mModules) m->onAnimate(*this, dt);
    runPendingStarts();
    runStep(kAfterFrameSteps, Behaviour::kAfterFrameStepBit,
            [](Behaviour& b) { b.onAfterFrame(); });

    for (auto& m : mModules) m->onDraw(*this);

    runDestroys();
    for (auto& m : mModules) m->onFrameEnd(*this);
    mSettings->reportWrites();
}

template <class Fn>
void Engine::runStep(StepList list, unsigned unusedBit, Fn&& fn) {
    // Only starts add to the lists, and no behaviour starts during a step: the walk sees a
    // list that only ever loses entries (to nulls).
    std::vector<Behaviour*>& items = mStepLists[list];
    ++mWalking;
    for (size_t i = 0; i < items.size(); ++i) {
        Behaviour* b = items[i];
        if (!b || b->isDestroyed() || !b->isActiveAndEnabled()) continue;
        guarded(*b, "step", [&] { fn(*b); });
        // The step may have destroyed b, which nulls its entry; else a base version that ran
        // means there is nothing to call here next time.
        if (items[i] == b && (b->mUnusedSteps & unusedBit)) {
            items[i] = nullptr;
            mStepListHoles = true;
        }
    }
    --mWalking;
}

void Engine::compactStepLists() {
    if (!mStepListHoles || mWalking > 0) return;
    for (auto& items : mStepLists) std::erase(items, nullptr);
    mStepListHoles = false;
}

void Engine::enlist(Behaviour& b) {
    compactStepLists();
    for (auto& items : mStepLists) {
        // Starts come mostly in creation order; a late start goes in at its place.
        if (items.empty() || items.back()->mOrder < b.mOrder) {
            items.push_back(&b);
            continue;
        }
        auto at = std::lower_bound(
            items.begin(), items.end(), &b,
            [](const Behaviour* x, const Behaviour* y) { return x->mOrder < y->mOrder; });
        items.insert(at, &b);
    }
}

void Engine::delist(Behaviour& b) {
    for (auto& items : mStepLists) {
        auto it = std::find(items.begin(), items.end(), &b);
        if (it != items.end()) {
            *it = nullptr;
            mStepListHoles = true;
        }
    }
}

void Engine::runPendingStarts() {
    if (mPendingStart.empty()) return;
    // Starting may create objects that queue more starts; the index walk picks them up.
    for (size_t i = 0; i < mPendingStart.size(); ++i) {
        Behaviour* b = mPendingStart[i].get();
        if (!b || b->mStarted || !b->isActiveAndEnabled()) continue;
        b->mStarted = true;
        b->mStartQueued = false;
        enlist(*b);
        guarded(*b, "first-active step", [&] { b->onFirstActive(); });
    }
    // Those no longer active and enabled are queued again when they become so.
    std::erase_if(mPendingStart, [](const Ref<Behaviour>& r) {
        Behaviour* b = r.get();
        if (!b || b->mStarted) return true;
        if (!b->isActiveAndEnabled()) {
            b->mStartQueued = false;
            return true;
        }
        return false;
    });
}

void Engine::reportFailure(Component& c, const char* step, const char* what) {
    std::string text = std::string("exception in the ") + step + " of ";
    text += c.typeName().empty() ? std::string("a component") : c.typeName();
    text += " on \"" + c.gameObject().name() + "\": " + what;
    mLog->error(text);
}

// ---------------------------------------------------------------- delayed calls

void Engine::invoke(Behaviour& target, std::string_view op, float seconds) {
    const TypeInfo* t = mTypes.typeOf(target);
    if (!t || t->operations.find(op) == t->operations.end()) {
        mLog->error("delayed call of unknown operation \"" + std::string(op) + "\" on \"" +
                    target.gameObject().name() + "\"");
        return;
    }
    mInvokes.push_back({target.ref<Behaviour>(), std::string(op),
                        mTime.time + static_cast<double>(std::max(0.0f, seconds)), mInvokeOrder++});
}

void Engine::runInvokes() {
    if (mInvokes.empty()) return;
    // Calls scheduled by a running call wait at least until the next frame.
    std::vector<Invoke> due;
    std::vector<Invoke> later;
    for (auto& inv : mInvokes) {
        if (!inv.target) continue;  // destroyed: dropped
        if (mTime.time + RoutineScheduler::kTimeTolerance >= inv.due)
            due.push_back(std::move(inv));
        else
            later.push_back(std::move(inv));
    }
    mInvokes = std::move(later);
    std::stable_sort(due.begin(), due.end(), [](const Invoke& a, const Invoke& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    for (auto& inv : due) {
        Behaviour* b = inv.target.get();
        if (!b) continue;
        const TypeInfo* t = mTypes.typeOf(*b);
        if (!t) continue;
        auto it = t->operations.find(inv.op);
        if (it == t->operations.end()) continue;
        // A failing call is reported like a failing routine and does not stop the frame.
        try {
            it->second(*b);
        } catch (const std::exception& e) {
            mLog->error("delayed call \"" + inv.op + "\" stopped by an exception: " + e.what());
        } catch (...) {
            mLog->error("delayed call \"" + inv.op + "\" stopped by an unknown exception");
        }
    }
}

// ---------------------------------------------------------------- objects

GameObject& Engine::createUnborn(std::string name, GameObject* parent, SceneId scene) {
    hierarchyChanged();
    if (parent && (parent->mDestroyed || parent->mDying)) {
        // A child of a dying object would outlive its parent's memory; make it a root instead.
        mLog->warn("\"" + name + "\" created under destroyed \"" + parent->mName +
                   "\": placed at the scene root");
        scene = parent->mScene;
        parent = nullptr;
    }
    if (parent) scene = parent->mScene;
    if (scene < 0 || !this->scene(scene)) {
        if (mActiveScene < 0 || !this->scene(mActiveScene)) mActiveScene = createScene("scene");
        scene = mActiveScene;
    }
    const std::uint64_t id = mNextObjectId++;
    auto obj = std::make_shared<GameObject>(*this, id, std::move(name), scene);
    GameObject& o = *obj;
    mObjects.emplace(id, std::move(obj));
    if (parent) {
        o.mParent = parent;
        parent->mChildren.push_back(&o);
        o.refreshActiveInTree();
    } else {
        for (auto& s : mScenes)
            if (s.id == scene) s.roots.push_back(&o);
    }
    return o;
}

GameObject& Engine::createObject(std::string name, GameObject* parent, SceneId scene) {
    GameObject& o = createUnborn(std::move(name), parent, scene);
    bringToLife(o);
    return o;
}

void Engine::goLive(GameObject& o) {
    o.mLive = true;
    for (auto* c : o.mChildren) goLive(*c);
}

void Engine::bringToLife(GameObject& root) {
    if (root.mLive) return;
    goLive(root);
    // Creation and enable steps, object by object in tree order, only for active objects;
    // an inactive object gets its creation step when it first becomes active.
    std::vector<GameObject*> order;
    auto collect = [&](auto&& self, GameObject& o) -> void {
        order.push_back(&o);
        for (auto* c : o.mChildren) self(self, *c);
    };
    collect(collect, root);
    for (GameObject* o : order) {
        if (o->mDestroyed) continue;
        auto comps = o->mComponents;
        for (auto& c : comps) componentAdded(*o, *c);
    }
}

void Engine::componentAdded(GameObject& o, Component& c) {
    if (auto* b = dynamic_cast<Behaviour*>(&c); b && b->mOrder == 0) b->mOrder = ++mBehaviourOrder;
    if (!o.activeInHierarchy() || c.mDestroyed) return;
    createAndEnable(o, c);
}

void Engine::createAndEnable(GameObject& o, Component& c) {
    if (!c.mAttached) {
        c.mAttached = true;
        guarded(c, "creation step", [&] { c.onCreate(); });
    }
    if (!c.mDestroyed && o.activeInHierarchy()) setComponentState(c, c.isEnabledSelf());
}

void Engine::setComponentState(Component& c, bool on) {
    if (c.mEnabledState == on) return;
    c.mEnabledState = on;
    if (on) {
        guarded(c, "enable step", [&] { c.onEnable(); });
        if (auto* b = dynamic_cast<Behaviour*>(&c); b && !b->mStarted && !b->mStartQueued) {
            b->mStartQueued = true;
            mPendingStart.push_back(b->ref<Behaviour>());
        }
    } else {
        guarded(c, "disable step", [&] { c.onDisable(); });
    }
}

void Engine::activeChanged(GameObject& object, bool wasActive) {
    const bool now = object.activeInHierarchy();
    if (now == wasActive) return;
    // Walk the subtree; children that are inactive themselves do not change. The object that
    // changed is always walked (its own flag is what changed). A hook that flips the state
    // back runs its own walk; this one then leaves the rest alone.
    auto walk = [&](auto&& self, GameObject& o, bool isRoot) -> void {
        if ((!isRoot && !o.mActiveSelf) || o.mDestroyed || o.mDying) return;
        if (!now) mRoutines->stopOnObject(o.mId);
        auto comps = o.mComponents;
        for (auto& c : comps) {
            if (c->mDestroyed) continue;
            if (o.activeInHierarchy() != now) return;
            if (now) {
                createAndEnable(o, *c);
            } else {
                setComponentState(*c, false);
            }
        }
        // Routines that the disable hooks started would otherwise run on an inactive object.
        if (!now && !o.activeInHierarchy()) mRoutines->stopOnObject(o.mId);
        auto kids = o.mChildren;
        for (auto* k : kids) self(self, *k, false);
    };
    walk(walk, object, true);
}

void Engine::enabledChanged(Behaviour& b) {
    if (b.isDestroyed() || !b.gameObject().activeInHierarchy()) return;
    if (!b.mAttached) return;
    setComponentState(b, b.mEnabled);
}

void Engine::destroy(GameObject& object, float delay) {
    if (object.mDestroyed) return;
    mDestroys.push_back({object.ref(), mTime.time + static_cast<double>(std::max(0.0f, delay))});
}

void Engine::unlinkFromParent(GameObject& o) {
    hierarchyChanged();
    if (o.mParent) {
        if (o.mWatchersBelow > 0) o.mParent->countWatchers(-o.mWatchersBelow);
        auto& sib = o.mParent->mChildren;
        sib.erase(std::remove(sib.begin(), sib.end(), &o), sib.end());
        o.mParent = nullptr;
        o.refreshActiveInTree();
    } else {
        moveToScene(o, kDetached);
    }
}

void Engine::killObject(GameObject& o) {
    // Hooks below may destroy this object again (or its parent): it dies once.
    if (o.mDestroyed || o.mDying) return;
    o.mDying = true;
    // Children first, so that a parent is still whole while its children leave.
    auto kids = o.mChildren;
    for (auto* k : kids) killObject(*k);
    const bool wasActive = o.activeInHierarchy();
    mRoutines->stopOnObject(o.mId);
    // Copies: hooks may add components.
    auto comps = o.mComponents;
    for (auto& c : comps) {
        if (c->mDestroyed) continue;
        if (wasActive && c->mEnabledState) {
            c->mEnabledState = false;
            guarded(*c, "disable step", [&] { c->onDisable(); });
        }
    }
    o.mDestroyed = true;
    hierarchyChanged();
    // Routines started by the disable hooks go too.
    mRoutines->stopOnObject(o.mId);
    comps = o.mComponents;
    for (auto& c : comps) {
        if (c->mDestroyed) continue;
        c->mDestroyed = true;
        if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && b->mStarted) delist(*b);
        if (c->mAttached) guarded(*c, "destroy step", [&] { c->onDestroy(); });
    }
    // Children attached by the hooks above die with their parent.
    for (bool again = true; again;) {
        again = false;
        kids = o.mChildren;
        for (auto* k : kids)
            if (!k->mDestroyed && !k->mDying) {
                killObject(*k);
                again = true;
            }
    }
}

void Engine::destroyImmediate(GameObject& object) {
    if (object.mDestroyed || object.mDying) return;
    killObject(object);
    unlinkFromParent(object);
    // Keep the memory until the end of the frame, also between frames: the caller, or a hook
    // further up the stack, may still be inside one of these objects.
    auto collect = [&](auto&& self, GameObject& o) -> void {
        for (auto* k : o.mChildren) self(self, *k);
        auto it = mObjects.find(o.mId);
        if (it != mObjects.end()) {
            mGraveyard.push_back(it->second);
            mObjects.erase(it);
        }
    };
    collect(collect, object);
}

void Engine::runDestroys() {
    // Destroy hooks may ask for more destroys; those that are due go in this frame too. The
    // pass limit stops hooks that keep asking for ever.
    constexpr int kMaxPasses = 16;
    bool destroyedAny = true;
    for (int pass = 0; pass < kMaxPasses && destroyedAny; ++pass) {
        destroyedAny = false;
        std::vector<PendingDestroy> later;
        auto pending = std::move(mDestroys);
        mDestroys.clear();
        for (auto& d : pending) {
            GameObject* o = d.object.get();
            if (!o) continue;
            if (mTime.time + RoutineScheduler::kTimeTolerance >= d.due) {
                destroyImmediate(*o);
                destroyedAny = true;
            } else {
                later.push_back(std::move(d));
            }
        }
        for (auto& d : mDestroys) later.push_back(std::move(d));  // requested by the hooks
        mDestroys = std::move(later);
    }
    compactStepLists();
    mGraveyard.clear();
}

GameObject* Engine::objectById(std::uint64_t id) const {
    auto it = mObjects.find(id);
    return it == mObjects.end() ? nullptr : it->second.get();
}

GameObject* Engine::find(std::string_view path) const {
    const size_t slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    const std::string_view rest =
        slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    for (const auto& s : mScenes)
        for (GameObject* r : s.roots) {
            if (r->mDestroyed || r->mName != first || !r->mActiveSelf) continue;
            GameObject* o = rest.empty() ? r : r->find(rest);
            if (o && o->activeInHierarchy()) return o;
        }
    return nullptr;
}

// ---------------------------------------------------------------- scenes

SceneId Engine::createScene(std::string name) {
    hierarchyChanged();
    SceneRecord s;
    s.id = mNextScene++;
    s.name = std::move(name);
    mScenes.push_back(std::move(s));
    if (mActiveScene < 0) mActiveScene = mScenes.back().id;
    return mScenes.back().id;
}

void Engine::destroyScene(SceneId id) {
    hierarchyChanged();
    auto it = std::find_if(mScenes.begin(), mScenes.end(), [&](auto& s) { return s.id == id; });
    if (it == mScenes.end()) return;
    auto roots = it->roots;
    for (auto* r : roots) destroyImmediate(*r);
    it = std::find_if(mScenes.begin(), mScenes.end(), [&](auto& s) { return s.id == id; });
    if (it != mScenes.end()) mScenes.erase(it);
    if (mActiveScene == id) mActiveScene = mScenes.empty() ? -1 : mScenes.front().id;
}

const SceneRecord* Engine::scene(SceneId id) const {
    for (const auto& s : mScenes)
        if (s.id == id) return &s;
    return nullptr;
}

void Engine::moveToScene(GameObject& root, SceneId id) {
    hierarchyChanged();
    for (auto& s : mScenes) std::erase(s.roots, &root);
    if (root.mParent) return;
    for (auto& s : mScenes)
        if (s.id == id) {
            s.roots.push_back(&root);
            auto setScene = [&](auto&& self, GameObject& o) -> void {
                o.mScene = id;
                for (auto* c : o.mChildren) self(self, *c);
            };
            setScene(setScene, root);
        }
}

}  // namespace engine
