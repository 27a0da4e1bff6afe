// Asset kinds decoded by other engine folders: built-in meshes and WAV sound clips.
#include "AssetReaders.h"
#include "engine/audio/Wav.h"
#include "engine/render/Primitives.h"

namespace engine::assetfiles {

std::shared_ptr<Mesh> builtinMesh(std::string_view name, std::string& error) {
    if (auto m = makeBuiltinMesh(name)) return m;
    error = "no built-in mesh \"" + std::string(name) +
            "\" (there are builtin/cube, plane, quad, sphere, cylinder and capsule)";
    return nullptr;
}

std::shared_ptr<SoundClip> readSound(const Path& file, std::string& error) {
    return readWav(file, error);
}

}  // namespace engine::assetfiles
