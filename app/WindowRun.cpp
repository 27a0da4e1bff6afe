// Opens the window front end; without one this build runs headless only.
#include "app/WindowRun.h"

namespace swell {

#ifndef SWELL_HAVE_DESKTOP
bool windowAvailable() { return false; }
int runWindow(const RunSettings& run, const AppOptions&) { return runHeadless(run).exitCode; }
#else
bool windowAvailable() { return false; }
int runWindow(const RunSettings& run, const AppOptions&) { return runHeadless(run).exitCode; }
#endif

}  // namespace swell
