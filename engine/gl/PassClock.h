// What each part of a frame costs: a debugging aid for finding where drawing time goes.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine::gl {

// Each mark waits for the GPU to finish what it was given and books the time since the previous
// mark (or start) to the mark's name; a name booked twice in a frame adds up. Waiting between
// parts costs the overlap a driver would otherwise find, so the parts add up to a little more
// than a frame drawn without the clock.
class PassClock {
public:
    using Clock = std::chrono::steady_clock;
    void start();
    void mark(std::string_view name);
    // Milliseconds per name, in the order the names were first met, since clear().
    const std::vector<std::pair<std::string, double>>& totals() const { return mTotals; }
    void clear() { mTotals.clear(); }

private:
    Clock::time_point mLast{};
    std::vector<std::pair<std::string, double>> mTotals;
};

}  // namespace engine::gl
