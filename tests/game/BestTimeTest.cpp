// Finish times, the best per level kept between launches, and the player's row on the card.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "ComfortsWorld.h"
#include "game/flow/BestTime.h"
#include "game/race/PlayerManager.h"

using namespace testing_world;

namespace {

// Tries the scene path first and falls back on the reference SurfingPlay holds when the path finds
// nothing. It throws rather than returning null, so callers can use the result directly.
game::BestTime& bestTime(engine::Engine& e) {
    engine::GameObject* o = e.find("Canvas/Success");
    if (!o) o = game::SurfingPlay::Instance->Success.get();
    if (!o || !o->getComponent<game::BestTime>()) throw std::runtime_error("no best time");
    return *o->getComponent<game::BestTime>();
}

// One launch on `dir` that races level 1 and crosses the line after `seconds` of racing.
int finishAfter(const std::filesystem::path& dir, double seconds, bool& newBest) {
    Launch l(dir, 1);
    l.startRace();
    // Holds back two frames so that the measured time lands near `seconds`; callers allow 20 ms
    // either way.
    runFor(l.e(), seconds - 2 * kFrame);
    l.crossFinishLine();
    EXPECT_TRUE(l.play().Success->activeSelf());
    game::BestTime& b = bestTime(l.e());
    newBest = b.lastWasNewBest();
    EXPECT_EQ(b.NewBest->activeSelf(), newBest);
    // Read after the finish, so it already includes this run. After a slower second run, Time
    // shows the new time while Best still shows the earlier one.
    const int best = game::BestTime::storedBest(l.e().settings(), 1);
    EXPECT_EQ(b.Time->text, "TIME " + game::BestTime::formatTime(b.lastTime()));
    EXPECT_EQ(b.Best->text, "BEST " + game::BestTime::formatTime(best));
    // Writes the settings to disk, where the next launch on the same directory finds them.
    l.e().settings().flush();
    return b.lastTime();
}

TEST(BestTime, FormatsMinutesSecondsAndHundredths) {
    // Hundredths are cut, not rounded: 42137 ms gives .13 and 999 ms stays below one second.
    // Minutes do not roll over into hours, and a negative time reads as zero.
    const std::pair<int, const char*> cases[] = {{0, "0:00.00"},        {999, "0:00.99"},
                                                 {42137, "0:42.13"},    {61005, "1:01.00"},
                                                 {3600000, "60:00.00"}, {-5, "0:00.00"}};
    for (const auto& [ms, text] : cases) EXPECT_EQ(game::BestTime::formatTime(ms), text) << ms;
}

struct TwoRuns {
    double first, second;  // seconds of racing before the finish
};

class BestOfTwo : public ::testing::TestWithParam<TwoRuns> {};

TEST_P(BestOfTwo, KeepsTheBetterRunOfTheLevel) {
    const TwoRuns runs = GetParam();
    // Shared by all three launches below; the stored best passes between them only through this
    // directory.
    const std::filesystem::path dir = testing_files::freshTestDir();
    bool firstNew = false, secondNew = false;
    const int first = finishAfter(dir, runs.first, firstNew);
    const int second = finishAfter(dir, runs.second, secondNew);
    EXPECT_NEAR(first, runs.first * 1000.0, 20.0);
    EXPECT_NEAR(second, runs.second * 1000.0, 20.0);
    EXPECT_TRUE(firstNew) << "a first finish is the best so far";
    // Only a strictly faster run counts: 3 s then 2 s is a new best, 2 s then 3 s is not.
    EXPECT_EQ(secondNew, second < first);
    // A third launch that never races, so its value must come from disk.
    Launch after(dir);
    EXPECT_EQ(game::BestTime::storedBest(after.e().settings(), 1), std::min(first, second));
    // 0 means that no time is stored.
    EXPECT_EQ(game::BestTime::storedBest(after.e().settings(), 2), 0) << "levels keep their own";
}

INSTANTIATE_TEST_SUITE_P(BestTime, BestOfTwo,
                         ::testing::Values(TwoRuns{3.0, 2.0}, TwoRuns{2.0, 3.0}));

TEST(BestTime, AFreshDirectoryStoresOnlyTheNewKeyBesideTheGamesOwn) {
    Launch l;
    l.startRace();
    l.crossFinishLine();
    l.e().settings().flush();
    const auto stored = nlohmann::json::parse(testing_files::readFile(l.dir / "settings.json"));
    // Exactly two keys, LEVEL and BEST1, the level number being part of the second; any further
    // stored key fails here.
    EXPECT_EQ(stored.size(), 2u) << stored.dump();
    EXPECT_EQ(stored.value("LEVEL", 0), 1);
    EXPECT_GT(stored.value("BEST1", 0), 0);
}

TEST(BestTime, HighlightsThePlayersRowOnly) {
    Launch l;
    l.startRace();
    game::BestTime& b = bestTime(l.e());
    // Put two robots over the line first, so that the player's row is the third.
    game::PlayerManager& pm = *game::PlayerManager::Instance;
    ASSERT_GE(pm.PlayersRank.size(), 3u);
    int moved = 0;
    // The offset grows with each robot, 5 and then 6 beyond the line, so the two do not share a
    // position.
    for (const auto& racer : pm.PlayersRank)
        if (racer && !racer->getComponent<game::Hero>()->IsPlayer && moved < 2) {
            const engine::Vec3 p = racer->position();
            racer->setPosition({p.x, p.y, l.play().TotalDistance + 5.0f + moved++});
        }
    // Lets the game register both robots as finished before the player crosses.
    runFor(l.e(), 1.0);
    l.crossFinishLine();
    ASSERT_TRUE(l.play().Success->activeSelf());
    ASSERT_GE(pm.PlayersResult.size(), 3u);
    for (size_t i = 0; i < b.Rows.size(); ++i) {
        const bool mine = pm.PlayersResult[i]->IsPlayer;
        // With two robots ahead, the player belongs at index 2, and only that row may carry the
        // highlight colour.
        EXPECT_EQ(mine, i == 2) << i;
        EXPECT_EQ(b.Rows[i]->color == b.Highlight, mine) << i;
    }
}

}  // namespace
