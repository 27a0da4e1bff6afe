// Finish time against the level's best, kept in the stored settings.
#include "game/flow/BestTime.h"

#include <cmath>
#include <cstdio>

#include "engine/core/Engine.h"
#include "engine/core/TypeRegistry.h"
#include "game/core/Show.h"
#include "game/core/StoredKeys.h"
#include "game/flow/SurfingPlay.h"
#include "game/race/PlayerManager.h"
#include "game/surfer/Hero.h"

namespace game {

std::string BestTime::bestTimeKey(int level) { return stored::bestTime(level); }

// Folds a missing, zero or negative entry into 0, which onEnable takes to mean that no best exists
// yet.
int BestTime::storedBest(const engine::Settings& settings, int level) {
    const int best = settings.getInt(bestTimeKey(level), 0);
    return best > 0 ? best : 0;
}

std::string BestTime::formatTime(int milliseconds) {
    if (milliseconds < 0) milliseconds = 0;
    char out[32];
    // Integer division cuts off rather than rounds: 83456 ms gives 1 minute, 23 seconds and 45
    // hundredths, shown as "1:23.45". Minutes do not wrap into hours.
    std::snprintf(out, sizeof out, "%d:%02d.%02d", milliseconds / 60000, milliseconds / 1000 % 60,
                  milliseconds / 10 % 100);
    return out;
}

// Keeps one colour per row, with white for an empty handle, so that mRowColors and Rows share the
// same index in highlightPlayerRow.
void BestTime::onCreate() {
    for (const auto& row : Rows) mRowColors.push_back(row ? row->color : engine::Vec4(1.0f));
}

// The row is highlighted before the early return, so it happens even when there is no finished
// race to time.
void BestTime::onEnable() {
    highlightPlayerRow();
    const SurfingPlay* play = SurfingPlay::Instance.get();
    if (!play || !play->races().finished) return;
    const SurfingPlay::RaceTally& race = play->races();
    mLastTime = static_cast<int>(std::lround((race.endedAt - race.startedAt) * 1000.0));
    const int level = race.level;
    const int before = storedBest(engine().settings(), level);
    // The old best is read before the new one is stored, or the time would be compared with
    // itself. A first finish counts as a new best; equalling the old one does not.
    mLastNewBest = before == 0 || mLastTime < before;
    if (mLastNewBest) engine().settings().setInt(bestTimeKey(level), mLastTime);
    const int best = mLastNewBest ? mLastTime : before;
    if (auto* t = Time.get()) t->text = "TIME " + formatTime(mLastTime);
    if (auto* t = Best.get()) t->text = "BEST " + formatTime(best);
    setShown(NewBest, mLastNewBest);
}

void BestTime::highlightPlayerRow() {
    const PlayerManager* pm = PlayerManager::Instance.get();
    for (size_t i = 0; i < Rows.size(); ++i) {
        engine::Image* row = Rows[i].get();
        if (!row) continue;
        // `Success`, beside this, has completed the order by now: finishers, then the rest.
        const Hero* hero =
            pm && i < pm->PlayersResult.size() ? pm->PlayersResult[i].get() : nullptr;
        // Rows that are not the player's get their first colour back, which clears a highlight
        // left from an earlier enabling; rows beyond the results do too.
        row->color = hero && hero->IsPlayer ? Highlight : mRowColors[i];
    }
}

void BestTime::registerType(engine::TypeRegistry& types) {
    types.component<BestTime>(kTypeName)
        .field("Time", &BestTime::Time)
        .field("Best", &BestTime::Best)
        .field("NewBest", &BestTime::NewBest)
        .field("Rows", &BestTime::Rows)
        .field("Highlight", &BestTime::Highlight);
}

}  // namespace game
