// Readers of the asset files, one per kind; each fails with the file (and field) in `error`.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "FieldValues.h"

namespace engine {

class Prefab;
class Material;
class Mesh;
class Texture;
class Sprite;
class SoundClip;
class TextAsset;
struct TypeInfo;

namespace assetfiles {

using Path = std::filesystem::path;

std::shared_ptr<Prefab> readPrefab(const Path& file, std::string& error);
std::shared_ptr<Material> readMaterial(const Path& file, const AssetSource& assets,
                                       std::string& error);
std::shared_ptr<Mesh> readMesh(const Path& file, std::string& error);
// The whole name: "builtin/cube", "builtin/plane" ...
std::shared_ptr<Mesh> builtinMesh(std::string_view name, std::string& error);
std::shared_ptr<Texture> readTexture(const Path& file, std::string& error);
std::shared_ptr<Sprite> readSprite(const Path& file, std::string& error);
std::shared_ptr<SoundClip> readSound(const Path& file, std::string& error);
std::shared_ptr<TextAsset> readText(const Path& file, std::string& error);
// A configuration record {"type": TYPE, fields...} of the registered record type `type`.
std::shared_ptr<Asset> readRecord(const Path& file, const TypeInfo& type, const AssetSource& assets,
                                  std::string& error);

}  // namespace assetfiles
}  // namespace engine
