// The asset cache: where each type's files live, loading on first use, and unloading.
#include "Resources.h"

#include <algorithm>

#include "AssetReaders.h"
#include "Prefab.h"
#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {

namespace {

// Turns a type and a name into a shared asset: the pair forms a cache key, a miss is checked and
// mapped to a file, and the reader for that type builds the object. Readers of materials and
// records get a callback into the same lookup, so nested assets share the cache and the list of
// keys being read. That list is what stops circular references. Unloading marks the object gone
// before dropping it, because holders may keep their pointers.
constexpr std::string_view kBuiltinPrefix = "builtin/";

// Type and name together make the key, so a texture and a sprite both named "flag/7" stay apart as
// "Texture:flag/7" and "Sprite:flag/7".
std::string keyOf(std::string_view type, std::string_view name) {
    return std::string(type) + ":" + std::string(name);
}

}  // namespace

bool isValidAssetName(std::string_view name) {
    // A leading slash matters because joining an absolute path with the filesystem slash operator
    // replaces the left side, which would drop the assets root.
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos)
        return false;
    // A control character (a NUL above all) would cut the file name short when it is opened.
    for (char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
    size_t start = 0;
    // The bound includes name.size() so that a trailing slash is caught: for "flag/" the second
    // round starts at 5, gets an empty part and refuses the name.
    while (start <= name.size()) {
        const size_t slash = name.find('/', start);
        const std::string_view part = name.substr(
            start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (part.empty() || part == "." || part == "..") return false;
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return true;
}

Resources::Resources(Engine& engine, std::filesystem::path root)
    : mEngine(engine), mRoot(std::move(root)) {}

Resources::~Resources() { unloadAll(); }

// An empty result means there is no file to read; tryLoad reports it as an unknown type, after
// setting built-in meshes aside.
std::filesystem::path Resources::fileFor(std::string_view type, std::string_view name) const {
    const std::string n(name);
    if (type == Prefab::kAssetType) return mRoot / "prefabs" / (n + ".json");
    if (type == Material::kAssetType) return mRoot / "materials" / (n + ".json");
    if (type == Mesh::kAssetType) {
        if (name.starts_with(kBuiltinPrefix)) return {};
        return mRoot / "meshes" / (n + ".json");
    }
    if (type == Texture::kAssetType) return mRoot / "textures" / (n + ".png");
    if (type == Sprite::kAssetType) return mRoot / "sprites" / (n + ".png");
    if (type == SoundClip::kAssetType) return mRoot / "sounds" / (n + ".wav");
    if (type == TextAsset::kAssetType) return mRoot / "text" / (n + ".txt");
    // Record types are found through the registry, after the fixed kinds, and share one folder
    // whatever their type.
    const TypeInfo* t = mEngine.types().find(type);
    if (t && t->makeRecord) return mRoot / "config" / (n + ".json");
    return {};
}

std::shared_ptr<Asset> Resources::loadTyped(std::string_view type, std::string_view name) {
    std::string error;
    auto a = tryLoad(type, name, error);
    if (!a) mEngine.log().error(error);
    return a;
}

std::shared_ptr<Asset> Resources::loadTypedSayingOnce(std::string_view type,
                                                      std::string_view name) {
    std::string error;
    auto a = tryLoad(type, name, error);
    // The key is inserted only on failure, since the test of the pointer comes first. Unloading
    // does not clear it, so a later failure of the same asset stays quiet here.
    if (!a && mFailureSaid.insert(keyOf(type, name)).second) mEngine.log().error(error);
    return a;
}

std::shared_ptr<Asset> Resources::tryLoad(std::string_view type, std::string_view name,
                                          std::string& error) {
    const std::string key = keyOf(type, name);
    if (auto it = mCache.find(key); it != mCache.end()) {
        if (it->second->alive()) return it->second;
        mCache.erase(it);  // marked gone by someone else: read afresh
    }
    const std::string what = std::string(type) + " \"" + std::string(name) + "\"";
    if (!isValidAssetName(name)) {
        error = what + ": not a valid asset name";
        return nullptr;
    }
    // Keys stay in mLoading while their file is read. If record A names B and B names A, the inner
    // request for A finds its key here and fails instead of recursing without end.
    if (std::find(mLoading.begin(), mLoading.end(), key) != mLoading.end()) {
        error = what + " refers back to itself";
        return nullptr;
    }
    std::filesystem::path file;
    const bool builtin = type == Mesh::kAssetType && name.starts_with(kBuiltinPrefix);
    if (!builtin) {
        file = fileFor(type, name);
        if (file.empty()) {
            error = what + ": no asset type \"" + std::string(type) + "\"";
            return nullptr;
        }
        // Passing an error code makes the check return false on a file system error instead of
        // throwing.
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec)) {
            error = what + " not found (no file " + file.string() + ")";
            return nullptr;
        }
    }
    mLoading.push_back(key);
    std::shared_ptr<Asset> a = read(type, name, file, error);
    mLoading.pop_back();
    if (!a) return nullptr;
    a->setAssetName(std::string(name));
    // Only a successful read is cached, so a failed asset is tried again from its file on the next
    // request.
    mCache[key] = a;
    return a;
}

std::shared_ptr<Asset> Resources::read(std::string_view type, std::string_view name,
                                       const std::filesystem::path& file, std::string& error) {
    const AssetSource assets = [this](std::string_view t, std::string_view n, std::string& e) {
        return tryLoad(t, n, e);
    };
    if (type == Prefab::kAssetType) return assetfiles::readPrefab(file, error);
    if (type == Material::kAssetType) return assetfiles::readMaterial(file, assets, error);
    if (type == Mesh::kAssetType) {
        // tryLoad leaves the path empty just for built-in meshes, so an empty path here selects
        // them.
        if (file.empty()) {
            return assetfiles::builtinMesh(name, error);
        }
        return assetfiles::readMesh(file, error);
    }
    if (type == Texture::kAssetType) return assetfiles::readTexture(file, error);
    if (type == Sprite::kAssetType) return assetfiles::readSprite(file, error);
    if (type == SoundClip::kAssetType) return assetfiles::readSound(file, error);
    if (type == TextAsset::kAssetType) return assetfiles::readText(file, error);
    // The lookup can be dereferenced because tryLoad gets this far with another type only if
    // fileFor found it registered with makeRecord.
    return assetfiles::readRecord(file, *mEngine.types().find(type), assets, error);
}

bool Resources::isLoaded(std::string_view type, std::string_view name) const {
    auto it = mCache.find(keyOf(type, name));
    return it != mCache.end() && it->second->alive();
}

void Resources::unload(std::string_view type, std::string_view name) {
    auto it = mCache.find(keyOf(type, name));
    if (it == mCache.end()) return;
    it->second->markGone();
    mCache.erase(it);
}

void Resources::unloadAll() {
    for (auto& [key, a] : mCache) a->markGone();
    mCache.clear();
}

}  // namespace engine
