// Scene files loaded at start-up or beside the open scenes, unloaded a frame later.
#include "SceneManager.h"

#include <algorithm>

#include "Resources.h"
#include "SceneLoader.h"
#include "engine/core/Engine.h"

namespace engine {

namespace {
// Turns scene names into files under one directory and manages the scenes opened from them.
// loadScene builds a scene at once, while loadSceneAdditive and unloadSceneAsync only queue
// requests that onFrameBegin carries out, unloads before loads. Both ways of loading meet in
// loadInto, which creates the scene, fills it through a SceneLoader and destroys it again on
// failure. The scene that dontDestroyOnLoad makes for surviving objects is left out of counts and
// lookups by index or name, and onFrameBegin moves the active role away from it.
constexpr const char* kPersistentName = "DontDestroyOnLoad";
}

SceneManager::SceneManager(Engine& engine, std::filesystem::path scenesDir)
    : mEngine(engine), mDir(std::move(scenesDir)) {}

std::filesystem::path SceneManager::fileFor(std::string_view name) const {
    return mDir / (std::string(name) + ".json");
}

// The name is tested before the path is queried, so an invalid one never reaches the file system.
// With the error_code overload a failed query counts as no file instead of throwing.
bool SceneManager::sceneExists(std::string_view name) const {
    std::error_code ec;
    return isValidAssetName(name) && std::filesystem::is_regular_file(fileFor(name), ec);
}

// True means the caller must stop.
bool SceneManager::reportMissing(std::string_view name) const {
    if (sceneExists(name)) return false;
    if (!isValidAssetName(name))
        mEngine.log().error("scene \"" + std::string(name) + "\": not a valid scene name");
    else
        mEngine.log().error("scene \"" + std::string(name) + "\" not found (no file " +
                            fileFor(name).string() + ")");
    return true;
}

std::shared_ptr<const nlohmann::json> SceneManager::parsedScene(const std::string& name,
                                                                std::string& error) {
    const std::filesystem::path file = fileFor(name);
    std::error_code ec;
    const auto time = std::filesystem::last_write_time(file, ec);
    // Skipped after a failed time query, because a successful size query would clear ec and hide
    // that failure. With ec set, the cache is neither consulted nor filled.
    const auto size = ec ? 0 : std::filesystem::file_size(file, ec);
    auto it = mParsed.find(name);
    // Both time and size must match. The shared pointer keeps the document alive for its user even
    // if its entry is erased meanwhile.
    if (!ec && it != mParsed.end() && it->second.time == time && it->second.size == size)
        return it->second.doc;
    // Only the scenes open now keep their parsed files (a stage's document takes about nine
    // times its file's size): a stage left for another level is parsed again if it ever comes
    // back, instead of being held for the rest of the run.
    std::erase_if(mParsed, [&](const auto& kept) {
        return kept.first != name && !sceneByName(kept.first).valid();
    });
    it = mParsed.find(name);
    auto doc = std::make_shared<nlohmann::json>();
    if (!readJsonFile(file, *doc, error)) {
        // A file that no longer reads or parses takes its outdated entry with it.
        if (it != mParsed.end()) mParsed.erase(it);
        return nullptr;
    }
    // The stamp was taken before reading, so a file rewritten in between differs from it at the
    // next call and is parsed again.
    if (!ec) mParsed[name] = {time, size, doc};
    return doc;
}

bool SceneManager::loadInto(std::string_view name, bool makeActive, bool keepParsed) {
    if (reportMissing(name)) return false;
    // Taken before createScene, so the role can be given back both after an additive load and
    // after a failed one.
    const SceneId before = mEngine.activeScene();
    const SceneId id = mEngine.createScene(std::string(name));
    // Objects that creation steps make go to the active scene: at start-up, the new one.
    if (makeActive)
        mEngine.setActiveScene(id);
    else if (before >= 0)
        mEngine.setActiveScene(before);
    SceneLoader loader(mEngine);
    std::string error;
    // Scenes loaded beside others come and go (a stage, every race): their files are parsed
    // once. The start-up scene is read once anyway.
    bool loaded = false;
    if (keepParsed) {
        const auto doc = parsedScene(std::string(name), error);
        loaded = doc && loader.loadDocument(*doc, fileFor(name).string(), id, error);
    } else {
        loaded = loader.loadFile(fileFor(name), id, error);
    }
    if (!loaded) {
        mEngine.log().error(error);
        mEngine.destroyScene(id);
        // The earlier scene gets the role back only if it still exists; the next call then covers
        // the cases where it was the surviving scene or none.
        if (mEngine.scene(before)) mEngine.setActiveScene(before);
        keepActiveOutOfPersistent();
        return false;
    }
    mEngine.log().info("scene \"" + std::string(name) + "\" loaded");
    return true;
}

bool SceneManager::loadScene(std::string_view name) { return loadInto(name, true, false); }

void SceneManager::loadSceneAdditive(std::string_view name) {
    // Checked now so the error appears at the request; loadInto checks again, since the file may
    // vanish during the wait. Duplicates are kept: two requests for a name load it twice.
    if (reportMissing(name)) return;
    mPendingLoads.emplace_back(name);
}

int SceneManager::cancelLoad(std::string_view name) {
    // Removes every equal name, so two requests for one scene give 2. Names onFrameBegin has
    // already taken out of the list are out of reach.
    return static_cast<int>(std::erase(mPendingLoads, name));
}

std::shared_ptr<AsyncOperation> SceneManager::unloadSceneAsync(SceneId id) {
    // A repeated request shares the first one's operation, so a scene is queued for unloading
    // once.
    for (const auto& p : mPendingUnloads)
        if (p.id == id) return p.op;
    auto op = std::make_shared<AsyncOperation>();
    std::string refusal;
    // Before the first dontDestroyOnLoad, mPersistent is itself negative; the test for id >= 0
    // sends an invalid handle's id to the other message.
    if (id == mPersistent && id >= 0)
        refusal = "the \"DontDestroyOnLoad\" scene is never unloaded";
    else if (!mEngine.scene(id))
        refusal = "no loaded scene with id " + std::to_string(id) + " to unload";
    if (!refusal.empty()) {
        mEngine.log().warn(refusal);
        op->isDone = true;
        op->failed = true;
        return op;
    }
    mPendingUnloads.push_back({id, op, mEngine.time().frameCount});
    return op;
}

void SceneManager::onFrameBegin(Engine& engine) {
    // Requests made by the steps below wait for the next frame.
    const std::uint64_t frame = engine.time().frameCount;
    // Emptying the member first lets destruction steps queue further unloads without disturbing
    // the loop.
    auto unloads = std::move(mPendingUnloads);
    mPendingUnloads.clear();
    for (auto& u : unloads) {
        // A request made in frame 10 goes back into the queue while the counter still reads 10 and
        // runs when it reads 11.
        if (u.requestedFrame >= frame) {
            mPendingUnloads.push_back(std::move(u));
            continue;
        }
        if (const SceneRecord* s = engine.scene(u.id)) {
            // Copied because the record goes with the scene.
            const std::string name = s->name;
            engine.destroyScene(u.id);
            engine.log().info("scene \"" + name + "\" unloaded");
        }
        // Set even if the scene has gone in the meantime, so a waiting caller is not left hanging.
        u.op->isDone = true;
    }
    // Has to come between the two steps: an unload may have taken the active scene, and loadInto
    // remembers whichever is active now.
    keepActiveOutOfPersistent();
    auto loads = std::move(mPendingLoads);
    mPendingLoads.clear();
    for (const auto& name : loads) loadInto(name, false, true);
}

void SceneManager::keepActiveOutOfPersistent() {
    const SceneId active = mEngine.activeScene();
    // Nothing to do until a surviving scene exists, or while an ordinary scene is active.
    // Otherwise the first ordinary scene takes over, or none if only the surviving one is left.
    if (mPersistent < 0 || (active != mPersistent && active >= 0)) return;
    for (const auto& s : mEngine.scenes())
        if (s.id != mPersistent) {
            mEngine.setActiveScene(s.id);
            return;
        }
    mEngine.setActiveScene(kNoScene);
}

int SceneManager::sceneCount() const {
    int n = 0;
    for (const auto& s : mEngine.scenes())
        if (s.id != mPersistent) ++n;
    return n;
}

// The index skips the surviving scene: with ids 4, 5 and 6, of which 5 survives, index 1 gives 6.
// An index out of range gives an invalid handle.
SceneHandle SceneManager::sceneAt(int index) const {
    int i = 0;
    for (const auto& s : mEngine.scenes()) {
        if (s.id == mPersistent) continue;
        if (i++ == index) return {s.id, s.name};
    }
    return {};
}

SceneHandle SceneManager::sceneByName(std::string_view name) const {
    for (const auto& s : mEngine.scenes())
        if (s.id != mPersistent && s.name == name) return {s.id, s.name};
    return {};
}

std::vector<GameObject*> SceneManager::rootObjects(SceneId id) const {
    std::vector<GameObject*> out;
    if (const SceneRecord* s = mEngine.scene(id))
        for (GameObject* r : s->roots)
            if (!r->isDestroyed()) out.push_back(r);
    return out;
}

SceneHandle SceneManager::activeScene() const {
    const SceneRecord* s = mEngine.scene(mEngine.activeScene());
    return s ? SceneHandle{s->id, s->name} : SceneHandle{};
}

void SceneManager::dontDestroyOnLoad(GameObject& object) {
    if (object.isDestroyed()) return;
    GameObject* root = object.root();
    if (root != &object)
        mEngine.log().warn("dontDestroyOnLoad: \"" + object.name() +
                           "\" is not a root object; its root \"" + root->name() +
                           "\" survives loads with it");
    if (mPersistent < 0 || !mEngine.scene(mPersistent)) {
        // Saved around createScene so that new objects keep going to the caller's scene, not to
        // the surviving one.
        const SceneId active = mEngine.activeScene();
        mPersistent = mEngine.createScene(kPersistentName);
        mEngine.setActiveScene(active);
    }
    // Always the whole tree moves, even when a child was passed; a repeated call changes nothing.
    if (root->scene() != mPersistent) mEngine.moveToScene(*root, mPersistent);
}

}  // namespace engine
