// A hidden window (540 x 960 unless asked otherwise) with a GL context and no vsync, for the
// drawing benchmarks.
#pragma once

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/desktop/GlWindow.h"

namespace bench {

// Null (and the benchmark skipped, saying why) when this machine can make no GL context.
inline std::unique_ptr<engine::desktop::GlWindow> openHiddenWindow(benchmark::State& state,
                                                                   int width = 540,
                                                                   int height = 960) {
    engine::desktop::WindowOptions o;
    o.width = width;
    o.height = height;
    o.hidden = true;
    o.vsync = false;
    std::string error;
    auto window = engine::desktop::GlWindow::open(o, error);
    if (!window) state.SkipWithError(("no GL context: " + error).c_str());
    return window;
}

}  // namespace bench
