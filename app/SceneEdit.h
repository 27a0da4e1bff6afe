// `swell --edit SCENE --call PATH:Type.Command`: an editor command run on a scene file, the
// way the scene editor runs it, and the file written back.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/FileRead.h"

namespace swell {

struct EditRequest {
    std::string scene;  // a scene file ("....json") or a scene name under the assets' scenes
    std::string call;   // "Stage/Water:WaterTile.ResetWater"
    std::string assetsRoot;
    engine::EngineOptions engine;
    // The largest scene file the game reads; an edit that would write more is refused.
    std::uintmax_t outputLimit = engine::kContentFileLimit;
    // Test seam: runs once the new text is ready, before the check that the file is still the
    // one that was read (another program may write it in the meantime).
    std::function<void()> beforeReplace;
};

// Loads the scene, checks the command's input, runs it with removals taking effect at once and
// writes the scene back in the content layout. On any fault it prints why to `err`, returns
// non-zero and leaves the file as it was. Refused as faults too: a file with comments (the
// content layout has none, so an edit would drop them), a result the game would refuse to
// load (too large, or not loadable), and a file changed by someone else during the edit.
int editScene(const EditRequest& request, std::ostream& out, std::ostream& err);

}  // namespace swell
