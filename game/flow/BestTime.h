// The result card's times: this finish, the best on this level, "NEW BEST!", the player's row.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/ui/Widgets.h"

namespace engine {
class TypeRegistry;
class Settings;
}  // namespace engine

namespace game {

// Beside `Success` on the result panel, and shown with it: it reads the race the controller
// just ended, keeps the best finish per level in the stored settings (integer milliseconds,
// under bestTimeKey) and writes the card's time lines. Nothing of the finishing order or the
// level numbers is its business.
class BestTime : public engine::Behaviour {
public:
    static constexpr const char* kTypeName = "BestTime";

    // Set in the scene
    engine::Ref<engine::Text> Time;  // "TIME 0:42.13"
    engine::Ref<engine::Text> Best;  // "BEST 0:40.00"
    engine::ObjectRef NewBest;       // shown when this finish beat the stored best
    // The card's rows, first place first; the player's row takes `Highlight`.
    std::vector<engine::Ref<engine::Image>> Rows;
    engine::Vec4 Highlight{0.55f, 0.85f, 1.0f, 1.0f};

    // The stored key of a level's best time.
    static std::string bestTimeKey(int level);
    // The best time of `level` in milliseconds, or 0 when there is none.
    static int storedBest(const engine::Settings& settings, int level);
    // "m:ss.cc", hundredths cut, not rounded; minutes grow past 59.
    static std::string formatTime(int milliseconds);

    // Read by tests: the latest showing's finish and whether it was a new best.
    int lastTime() const { return mLastTime; }
    bool lastWasNewBest() const { return mLastNewBest; }

    void onCreate() override;
    void onEnable() override;

    static void registerType(engine::TypeRegistry& types);

private:
    void highlightPlayerRow();

    std::vector<engine::Vec4> mRowColors;  // the rows' own colours, from the scene
    int mLastTime = 0;
    bool mLastNewBest = false;
};

}  // namespace game
