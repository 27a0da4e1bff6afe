// The game in a window, when this build has the desktop front end.
#pragma once

#include "app/HeadlessRun.h"
#include "app/Options.h"

namespace swell {

bool windowAvailable();
int runWindow(const RunSettings& run, const AppOptions& options);

}  // namespace swell
