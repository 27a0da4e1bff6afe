// Asset kinds decoded by other engine folders: built-in meshes and WAV sound clips.
#include "AssetReaders.h"

#include "engine/audio/Audio.h"
#include "engine/render/Mesh.h"

#if __has_include("engine/render/Primitives.h")
#include "engine/render/Primitives.h"
#define SWELL_HAVE_PRIMITIVES 1
#endif
#if __has_include("engine/audio/Wav.h")
#include "engine/audio/Wav.h"
#define SWELL_HAVE_WAV 1
#endif

namespace engine::assetfiles {

std::shared_ptr<Mesh> builtinMesh(std::string_view name, std::string& error) {
#ifdef SWELL_HAVE_PRIMITIVES
    if (auto m = makeBuiltinMesh(name)) return m;
#endif
    error = "no built-in mesh \"" + std::string(name) +
            "\" (there are cube, plane, quad, sphere, cylinder and capsule)";
    return nullptr;
}

std::shared_ptr<SoundClip> readSound(const Path& file, std::string& error) {
#ifdef SWELL_HAVE_WAV
    (void)file;
    error = "TODO";
    return nullptr;
#else
    error = file.string() + ": no sound decoder in this build";
    return nullptr;
#endif
}

}  // namespace engine::assetfiles
