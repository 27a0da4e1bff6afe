// Loading and unloading of scene files beside each other, and objects that survive loads.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/EngineModule.h"
#include "engine/core/GameObject.h"

namespace engine {

class Engine;

struct AsyncOperation {
    bool isDone = false;
    bool failed = false;  // refused at once (no such scene, or the surviving scene): isDone too
};

struct SceneHandle {
    SceneId id = kNoScene;
    std::string name;
    bool valid() const { return id >= 0; }
};

class SceneManager : public EngineModule {
public:
    SceneManager(Engine& engine, std::filesystem::path scenesDir);

    // Loads a scene file at once and makes it the active scene (start-up). False on failure.
    bool loadScene(std::string_view name);
    // Requests a scene beside the open ones; it comes alive at the next frame boundary.
    // A name with no file logs an error and loads nothing.
    void loadSceneAdditive(std::string_view name);
    // Deactivation is the caller's business; the objects go and isDone turns true after at
    // least one frame.
    std::shared_ptr<AsyncOperation> unloadSceneAsync(SceneId id);

    // Loaded scenes in load order; the scene of surviving objects is not among them.
    int sceneCount() const;
    SceneHandle sceneAt(int index) const;
    std::vector<GameObject*> rootObjects(SceneId id) const;
    SceneHandle activeScene() const;
    // Moves a root object (with its children) into a scene that is never unloaded.
    void dontDestroyOnLoad(GameObject& object);
    bool sceneExists(std::string_view name) const;               // is there a file for it
    std::filesystem::path fileFor(std::string_view name) const;  // DIR/NAME.json
    // The first loaded scene of that name (load order), or an invalid handle.
    SceneHandle sceneByName(std::string_view name) const;
    // The scene of objects that survive loads; -1 until the first dontDestroyOnLoad.
    SceneId persistentScene() const { return mPersistent; }
    int pendingLoads() const { return static_cast<int>(mPendingLoads.size()); }
    // Names asked for by loadSceneAdditive that have not come alive yet, in request order.
    const std::vector<std::string>& pendingLoadNames() const { return mPendingLoads; }
    // Drops the requests of that name that have not come alive yet; how many went.
    int cancelLoad(std::string_view name);

    void onFrameBegin(Engine& engine) override;

private:
    bool loadInto(std::string_view name, bool makeActive, bool keepParsed);
    // The parsed file of a scene loaded beside others, read again only when the file changed.
    std::shared_ptr<const nlohmann::json> parsedScene(const std::string& name, std::string& error);
    bool reportMissing(std::string_view name) const;  // logs and says true when there is no file
    void keepActiveOutOfPersistent();

    struct PendingUnload {
        SceneId id;
        std::shared_ptr<AsyncOperation> op;
        std::uint64_t requestedFrame;
    };
    Engine& mEngine;
    std::filesystem::path mDir;
    std::vector<std::string> mPendingLoads;
    std::vector<PendingUnload> mPendingUnloads;
    SceneId mPersistent = kNoScene;
    struct ParsedFile {
        std::filesystem::file_time_type time;
        std::uintmax_t size = 0;
        std::shared_ptr<const nlohmann::json> doc;
    };
    std::map<std::string, ParsedFile, std::less<>> mParsed;
};

}  // namespace engine
