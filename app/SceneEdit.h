// `swell --edit SCENE --call PATH:Type.Command`: an editor command run on a scene file, the
// way the scene editor runs it, and the file written back.
#pragma once

#include <iosfwd>
#include <string>

#include "engine/core/Engine.h"

namespace swell {

struct EditRequest {
    std::string scene;  // a scene file ("....json") or a scene name under the assets' scenes
    std::string call;   // "Stage/Water:WaterTile.ResetWater"
    std::string assetsRoot;
    engine::EngineOptions engine;
};

// Loads the scene, checks the command's input, runs it with removals taking effect at once and
// writes the scene back in the content layout. On any fault it prints why to `err`, returns
// non-zero and leaves the file as it was.
int editScene(const EditRequest& request, std::ostream& out, std::ostream& err);

}  // namespace swell
