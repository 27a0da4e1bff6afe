// Assets by type and name from the assets folder, cached until unloaded.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/EngineModule.h"

namespace engine {

class Engine;

// Where each asset type lives (relative to the assets root) and which files it reads:
//   Prefab      prefabs/NAME.json          Mesh      meshes/NAME.json (or "builtin/cube"...)
//   Material    materials/NAME.json        Texture   textures/NAME.png
//   Sprite      sprites/NAME.png           SoundClip sounds/NAME.wav
//   TextAsset   text/NAME.txt              records   config/NAME.json ({"type": ..., fields})
class Resources : public EngineModule {
public:
    Resources(Engine& engine, std::filesystem::path root);
    // Every asset still held elsewhere reads gone once its engine ends.
    ~Resources() override;
    Resources(const Resources&) = delete;
    Resources& operator=(const Resources&) = delete;

    // The asset of type T named `name`, loaded on first use; nullptr (and one error in the
    // log) when there is none or its file is bad.
    template <class T>
    std::shared_ptr<T> load(std::string_view name) {
        return std::dynamic_pointer_cast<T>(loadTyped(T::kAssetType, name));
    }
    std::shared_ptr<Asset> loadTyped(std::string_view type, std::string_view name);
    // The same, but a failure is logged only the first time for that asset: for an asset
    // asked for again and again (the game's configuration, at every sound), one line says it.
    std::shared_ptr<Asset> loadTypedSayingOnce(std::string_view type, std::string_view name);
    // The same without logging: on failure `error` holds the one message (loaders put it in
    // their own, which names the referring file and field).
    std::shared_ptr<Asset> tryLoad(std::string_view type, std::string_view name,
                                   std::string& error);
    // Loaded and not unloaded since.
    bool isLoaded(std::string_view type, std::string_view name) const;
    // The file an asset is read from; empty for built-in meshes and unknown types.
    std::filesystem::path fileFor(std::string_view type, std::string_view name) const;
    // Marks the asset gone (holders see alive() == false); the next load reads it afresh.
    void unload(std::string_view type, std::string_view name);
    void unloadAll();

    const std::filesystem::path& root() const { return mRoot; }

private:
    std::shared_ptr<Asset> read(std::string_view type, std::string_view name,
                                const std::filesystem::path& file, std::string& error);

    Engine& mEngine;
    std::filesystem::path mRoot;
    std::map<std::string, std::shared_ptr<Asset>, std::less<>> mCache;  // "Type:name"
    std::set<std::string, std::less<>> mFailureSaid;  // keys whose failure was logged once
    std::vector<std::string> mLoading;  // keys being read now: refuses assets that need themselves
};

// Asset and scene names are paths below their folder ("flag/7"); none may climb out of it.
bool isValidAssetName(std::string_view name);

// A plain text file (the robots' name list).
class TextAsset : public Asset {
public:
    static constexpr const char* kAssetType = "TextAsset";
    std::string text;
};

}  // namespace engine
