// The race manager in the main scene: the robots, their grid, names and looks, the content
// rules of the roster, the ranking passes and the result screen's rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <set>

#include "GameWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Prefab.h"
#include "engine/scene/SceneLoader.h"
#include "game/flow/Success.h"
#include "game/race/PlayerManager.h"
#include "game/race/RobotTuning.h"

using namespace testing_world;
using engine::Vec3;

namespace {

// Racers are addressed by index throughout: -1 is the player, 0 to 2 are the robots. A robot's
// object name counts from 1, so robot(0) is "enemy_1", and a case comment's "robots 1..3" means
// indices 0 to 2.
struct Race : MainScene {
    game::PlayerManager& pm() { return *game::PlayerManager::Instance; }
    game::Hero& robot(int k) { return *pm().robots().at(k)->getComponent<game::Hero>(); }
    game::Hero& racer(int k) { return k < 0 ? player() : robot(k); }
    // Lines the racers up with no one finished yet: the player first, then the robots.
    void line(const std::vector<float>& zs) {  // the player's z, then each robot's
        pm().PlayersResult.clear();
        pm().PlayersRank.clear();
        // Starting at -1 pairs zs[0] with the player and zs[1] to zs[3] with the robots. A list of
        // fewer than four values throws at zs.at.
        for (int k = -1; k < 3; ++k) {
            game::Hero& h = racer(k);
            // The ranking pass moves racers with this flag set into PlayersResult, so a flag left
            // over from an earlier pass would take a racer off the course at once.
            h.ReachFinishLine = false;
            h.gameObject().setPosition({0.0f, 0.0f, zs.at(static_cast<size_t>(k + 1))});
            pm().PlayersRank.push_back(h.gameObject().ref());
        }
    }
    // A robot without a label widget reads as "?", which matches no expected place, so the
    // comparison fails instead of dereferencing null.
    static std::string label(game::Hero& h) { return h.Rank ? h.Rank->text : "?"; }
    // A missing crown and a hidden one both count as not crowned.
    static bool crowned(game::Hero& h) { return h.crown && h.crown->activeSelf(); }
};

// Gives the first match, or -1 for a name that is not in the list. The index identifies the draw
// only while the names are distinct.
int nameIndex(const std::vector<std::string>& names, const std::string& name) {
    const auto it = std::find(names.begin(), names.end(), name);
    return it == names.end() ? -1 : static_cast<int>(it - names.begin());
}

TEST(NameList, TabsAndLineFeedsSeparateNamesEmptyOnesIncluded) {
    // Each separator ends one name and starts another, so n separators give n + 1 names:
    // "A\tB\nC\n" has three and yields four, the last one empty. A carriage return or a space is
    // no separator and stays inside its name.
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"A\tB\nC\n", {"A", "B", "C", ""}}, {"", {""}},
        {"Ann\r\nBo", {"Ann\r", "Bo"}},     {"\t\t", {"", "", ""}},
        {"Kai Moana", {"Kai Moana"}},
    };
    for (const auto& [text, names] : cases) EXPECT_EQ(game::splitNames(text), names) << text;
}

TEST(NameList, TheShippedListHasThirtyDistinctNamesAndNoEmptyOne) {
    Race r;
    const std::vector<std::string>& names = r.pm().Names;
    EXPECT_GE(names.size(), 30u);
    // The set drops duplicates, so equal sizes prove that the names are distinct.
    std::set<std::string> distinct(names.begin(), names.end());
    EXPECT_EQ(distinct.size(), names.size());
    EXPECT_EQ(distinct.count(""), 0u);
}

TEST(Roster, TheMainSceneRacesThreeRobotsDressedAndOnTheGrid) {
    Race r;
    // Fatal on purpose: the loop below indexes three robots and would throw on a shorter roster.
    ASSERT_EQ(r.pm().robots().size(), 3u);
    for (int k = 0; k < 3; ++k) {
        engine::GameObject& o = r.robot(k).gameObject();
        EXPECT_EQ(o.name(), "enemy_" + std::to_string(k + 1));
        EXPECT_EQ(o.tag(), "enemy");
        EXPECT_FALSE(r.robot(k).IsPlayer);
        EXPECT_TRUE(o.activeSelf());
        // Their first-active step ran after their first dressing: the course runs along +z.
        EXPECT_NEAR(r.robot(k).planDir().z, 1.0f, 1e-5f);
    }
    EXPECT_EQ(r.pm().PlayerNum, 3);
    EXPECT_GE(r.pm().BoardsMaterial.size(), 4u);
}

// A stage's robot tuning, once it is active, is what every robot races with; it leaves their
// spin rate and their current push as they were.
TEST(Roster, AStagesRobotTuningIsWrittenIntoEveryRobotWhenItLoads) {
    Race r;
    std::vector<std::pair<float, float>> before;  // spin rate, current push
    for (int k = 0; k < 3; ++k) {
        // Each robot gets its own spin rate, 7, 8 and 9, so that one common value written over all
        // of them would be noticed.
        r.robot(k).RotateSpeed = 7.0f + static_cast<float>(k);
        before.emplace_back(r.robot(k).RotateSpeed, r.robot(k).force());
    }
    // The stage is created unborn so that the tuning's fields are all set before its first-active
    // step copies them to the robots.
    engine::GameObject& stage = r.e().createUnborn("Stage", nullptr, -1);
    auto& tuning = stage.addComponent<game::RobotTuning>();
    // The six values all differ, so a value written into the wrong field fails its check. They are
    // copied and not computed, which is why the checks can compare floats exactly.
    tuning.MaxForce = 30.5f;
    tuning.MinForce = 30.0f;
    tuning.AccelerationForce = 0.2f;
    tuning.AISpeedAdd = 3.0f;
    tuning.MaxForwardSpeed = 31.0f;
    tuning.Drag = 0.7f;
    r.e().bringToLife(stage);
    r.e().frame(kFrame);  // its first-active step
    for (int k = 0; k < 3; ++k) {
        const game::Hero& h = r.robot(k);
        EXPECT_EQ(h.MaxForce, 30.5f) << k;
        EXPECT_EQ(h.MinForce, 30.0f) << k;
        EXPECT_EQ(h.AccelerationForce, 0.2f) << k;
        EXPECT_EQ(h.AISpeedAdd, 3.0f) << k;
        EXPECT_EQ(h.MaxForwardSpeed, 31.0f) << k;
        EXPECT_EQ(h.Board->drag, 0.7f) << k;
        EXPECT_EQ(h.RotateSpeed, before[static_cast<size_t>(k)].first) << k;
        EXPECT_EQ(h.force(), before[static_cast<size_t>(k)].second) << k;
    }
    // The player is no robot: its own tuning stays.
    EXPECT_NE(r.player().MaxForce, 30.5f);
}

TEST(Roster, EachResetDrawsTheGridRowByRowAndConsecutiveNamesAndFlags) {
    Race r;
    const std::vector<std::string>& names = r.pm().Names;
    std::set<std::string> flags;
    // The grid, names and flags are drawn at random, so a single reset would show little; twenty
    // give sixty robot placements to check.
    for (int round = 0; round < 20; ++round) {
        r.pm().Reset();
        // Robot 0's name reveals where in the list this reset's draw began; the other two names
        // are checked relative to it.
        const int first = nameIndex(names, r.robot(0).getName());
        // Stops the test before a -1 could be used in the unsigned index arithmetic below.
        ASSERT_GE(first, 0);
        for (int k = 0; k < 3; ++k) {
            const Vec3 p = r.robot(k).gameObject().position();
            // Row k lies at 4 + 5k or 5 + 5k: robot 0 at 4 or 5, robot 1 at 9 or 10, robot 2 at 14
            // or 15. The rows cannot overlap, whatever x is drawn.
            EXPECT_TRUE(p.z == 4 + 5 * k || p.z == 5 + 5 * k) << p.z;
            EXPECT_GE(p.x, -10.0f);
            EXPECT_LE(p.x, 9.0f);
            // Equal to its own floor means a whole number, so together with the bounds x is one of
            // the twenty values from -10 to 9.
            EXPECT_EQ(p.x, std::floor(p.x));
            EXPECT_EQ(p.y, 0.0f);
            EXPECT_EQ(r.robot(k).getName(), names[(first + k) % names.size()]);
            ASSERT_TRUE(r.robot(k).Flag && r.robot(k).Flag->sprite);
            flags.insert(r.robot(k).Flag->sprite->assetName());
        }
    }
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test.
    for (const std::string& f : flags) EXPECT_EQ(f.rfind("flag/", 0), 0u) << f;
    // Sixty draws have to show more than five different flags; a draw stuck on one flag, or on one
    // per robot, would fail.
    EXPECT_GT(flags.size(), 5u);
}

TEST(Roster, NamesWrapAtTheEndOfTheList) {
    Race r;
    // The trailing line feed makes a fourth, empty name. With the start at index 3, robot 1 takes
    // (3 + 1) % 4 = 0, "A", and robot 2 takes (3 + 2) % 4 = 1, "B".
    r.pm().Names = game::splitNames("A\tB\nC\n");
    // The start is drawn anew at every reset; draw until it is the empty fourth name.
    for (int round = 0; round < 200 && r.robot(0).getName() != ""; ++round) r.pm().Reset();
    // Also catches the case where the loop used up its 200 resets without drawing the empty name.
    ASSERT_EQ(r.robot(0).getName(), "");
    EXPECT_EQ(r.robot(1).getName(), "A");
    EXPECT_EQ(r.robot(2).getName(), "B");
}

TEST(Roster, LooksAreWornInTurnWhateverTheDraws) {
    Race r;
    game::PlayerManager& pm = r.pm();
    // Only the board list is cut; the body and hair lists keep their length. The number of boards
    // therefore sets how many looks there are.
    pm.BoardsMaterial.resize(2);
    for (int round = 0; round < 3; ++round) {
        pm.Reset();
        for (int k = 0; k < 3; ++k) {
            game::Hero& h = r.robot(k);
            // With two looks and three robots the turn is 0, 1, 0: the third robot wears the first
            // look again.
            const size_t look = static_cast<size_t>(k) % 2;
            EXPECT_EQ(h.BoardRender->sharedMaterials.at(0), pm.BoardsMaterial[look]) << k;
            EXPECT_EQ(h.HairRender->sharedMaterials.at(0), pm.HairsMaterial[look]) << k;
            // The body and hair colours are copied into the robot's own slots 1 and 2.
            EXPECT_EQ(h.Render->material(1)->color, pm.HerosMaterial[look]->color) << k;
            EXPECT_EQ(h.Render->material(2)->color, pm.HairsMaterial[look]->color) << k;
            // The robot must hold a material of its own. If the slot pointed at the shared one,
            // colouring one robot would recolour every other user of that material.
            EXPECT_NE(h.Render->material(1), pm.HerosMaterial[look]) << k;
        }
    }
}

TEST(Roster, GameOverHidesTheRobotsOnTheGridAndResetBringsThemBack) {
    Race r;
    r.pm().GameStart();
    r.pm().GameOver();
    for (int k = 0; k < 3; ++k) {
        EXPECT_FALSE(r.robot(k).gameObject().activeSelf());
        // 15 is the farthest z a grid draw can give, 5 + 5 * 2, so a robot beyond it was not put
        // back on the grid.
        EXPECT_LE(r.robot(k).gameObject().position().z, 15.0f);
        EXPECT_FALSE(r.robot(k).Rank->gameObject().activeSelf());
    }
    r.pm().Reset();
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(r.robot(k).gameObject().activeSelf());
}

TEST(Roster, ATemplateTaggedAsThePlayerStillMakesRobots) {
    Race r;
    // The template is copied before its tag is edited, so other holders of the shared prefab keep
    // the original tag.
    auto asPlayer = std::make_shared<engine::Prefab>(*r.pm().PlayerPrefab);
    asPlayer->root["tag"] = "Player";
    r.pm().PlayerPrefab = asPlayer;
    r.pm().createEnemys();
    // createEnemys appends to the roster without clearing it, so the scene's three robots stay at
    // 0 to 2 and the new ones follow at 3 to 5.
    ASSERT_EQ(r.pm().robots().size(), 6u);
    for (int k = 3; k < 6; ++k) {
        EXPECT_EQ(r.robot(k).gameObject().tag(), "enemy");
        EXPECT_FALSE(r.robot(k).IsPlayer);
        // Numbering starts again at 1 on each call: index 3 is "enemy_1". Object names are
        // therefore not unique after a second call.
        EXPECT_EQ(r.robot(k).gameObject().name(), "enemy_" + std::to_string(k - 2));
    }
}

TEST(Roster, WithNoRobotsThePlayerRacesAlone) {
    FlatCourse c;
    // The water object merely hosts the component here; the manager is wired by hand, with its
    // count and player set before any call uses them.
    auto& pm = c.water->addComponent<game::PlayerManager>();
    pm.PlayerNum = 0;
    pm.Player = c.hero->gameObject().ref();
    pm.createEnemys();
    pm.GameStart();
    ASSERT_EQ(pm.PlayersRank.size(), 1u);
    EXPECT_EQ(pm.PlayersRank[0].get(), &c.hero->gameObject());
    // A ranking pass has to cope with a single racer, and one who has not finished must not reach
    // the result.
    pm.sortPlayers();
    EXPECT_TRUE(pm.PlayersResult.empty());
}

// Breaks one rule of the roster in the main scene's file and loads it.
std::string loadWithRoster(const std::function<void(nlohmann::json&)>& edit) {
    // Every call builds its own engine, so one broken roster cannot affect the next case. The
    // returned text is the load error, empty when the scene loaded.
    engine::Engine e(quietOptions());
    engine::installEngine(e, SWELL_SOURCE_ASSETS);
    game::registerGameTypes(e.types());
    nlohmann::json doc;
    std::string error;
    if (!engine::readJsonFile(std::string(SWELL_SOURCE_ASSETS) + "/scenes/main.json", doc, error))
        return error;
    // The edit changes the parsed document in memory; the scene file itself stays as it is.
    for (auto& o : doc["objects"])
        for (auto& c : o["components"])
            if (c["type"] == "PlayerManager") edit(c);
    engine::SceneLoader loader(e);
    loader.loadDocument(doc, "main.json", 0, error);
    return error;
}

TEST(Roster, ContentRulesAreCheckedWhenTheSceneLoads) {
    const std::string at = "main.json: object \"GameController\", component PlayerManager, ";
    struct Case {
        const char* what;
        std::function<void(nlohmann::json&)> edit;
        std::string error;  // empty: loads
    };
    // Messages are compared whole, and their counts come from the shipped scene: three robots and
    // five boards. Changing that roster means changing these texts. The last two loading cases
    // show that a single name written in the scene is enough for three robots, and that PlayerNum
    // 0 lifts the demand for a template and boards.
    const Case cases[] = {
        {"as shipped", [](nlohmann::json&) {}, ""},
        {"no template", [](nlohmann::json& c) { c["PlayerPrefab"] = nullptr; },
         at + "field \"PlayerPrefab\": the robots need a template (PlayerNum is 3)"},
        {"no board", [](nlohmann::json& c) { c["BoardsMaterial"] = nlohmann::json::array(); },
         at + "field \"BoardsMaterial\": every look needs a board material: give at least one "
              "(PlayerNum is 3)"},
        {"a body short", [](nlohmann::json& c) { c["HerosMaterial"].erase(0); },
         at + "field \"HerosMaterial\": 4 materials for 5 board materials: every look needs one"},
        {"a hair short", [](nlohmann::json& c) { c["HairsMaterial"] = {"hair_red"}; },
         at + "field \"HairsMaterial\": 1 materials for 5 board materials: every look needs one"},
        {"an empty hair", [](nlohmann::json& c) { c["HairsMaterial"][1] = nullptr; },
         at + "field \"HairsMaterial\": item 1 is empty"},
        {"no names", [](nlohmann::json& c) { c["NameLib"] = nullptr; },
         at + "field \"NameLib\": the robots need names: give a name list (PlayerNum is 3)"},
        {"names in the scene",
         [](nlohmann::json& c) {
             c["NameLib"] = nullptr;
             c["Names"] = {"Ann"};
         },
         ""},
        {"no robots at all",
         [](nlohmann::json& c) {
             c["PlayerNum"] = 0;
             c["PlayerPrefab"] = nullptr;
             c["BoardsMaterial"] = nlohmann::json::array();
         },
         ""},
    };
    for (const Case& k : cases) EXPECT_EQ(loadWithRoster(k.edit), k.error) << k.what;
}

// ---------------------------------------------------------------------------------------------
// Ranking passes

TEST(Ranking, PlacesFollowTheCourseAndThePlayersWidgetShowsItsOwn) {
    Race r;
    // Robot 2 at 50, the player at 40, robot 1 at 30, robot 3 at 20.
    r.line({40.0f, 30.0f, 50.0f, 20.0f});
    r.pm().sortPlayers();
    EXPECT_EQ(Race::label(r.robot(1)), "1st");
    EXPECT_TRUE(Race::crowned(r.robot(1)));
    EXPECT_EQ(Race::label(r.robot(0)), "3rd");
    EXPECT_EQ(Race::label(r.robot(2)), "4th");
    EXPECT_FALSE(Race::crowned(r.robot(0)));
    ASSERT_TRUE(r.play().RankSelf);
    // The player's widget is split in two: the text holds the bare number and its first child the
    // ordinal ending, unlike a robot's label, which holds both.
    EXPECT_EQ(r.play().RankSelf->text, "2");
    EXPECT_EQ(r.play().RankSelf->gameObject().child(0).getComponent<engine::Text>()->text, "nd");
    // A later pass moves the crown.
    r.line({60.0f, 30.0f, 50.0f, 20.0f});
    r.pm().sortPlayers();
    EXPECT_EQ(Race::label(r.robot(1)), "2nd");
    EXPECT_FALSE(Race::crowned(r.robot(1)));
    EXPECT_EQ(r.play().RankSelf->text, "1");
}

TEST(Ranking, FinishersMoveToTheResultFarthestFirstAndTheNextPlacesFollowOn) {
    struct Case {
        const char* what;
        std::vector<float> zs;            // the player, robots 1..3
        std::vector<int> finished;        // racers over the line (-1 the player)
        std::vector<int> result;          // PlayersResult after the pass
        std::vector<std::string> labels;  // robots 1..3
    };
    // In the first case robot 1 at 105 beats robot 0 at 101 although both finished within the same
    // pass, so they take 1st and 2nd. The player at 90 is then 3rd and robot 2 at 40 is 4th.
    const Case cases[] = {
        {"two in one interval", {90, 101, 105, 40}, {0, 1}, {1, 0}, {"2nd", "1st", "4th"}},
        {"the leader finishes", {90, 301, 60, 40}, {0}, {0}, {"1st", "3rd", "4th"}},
        {"none", {90, 80, 60, 40}, {}, {}, {"2nd", "3rd", "4th"}},
    };
    for (const Case& k : cases) {
        Race r;
        r.line(k.zs);
        // The flag alone decides who has finished; the z values only order the racers.
        for (int f : k.finished) r.racer(f).ReachFinishLine = true;
        r.pm().sortPlayers();
        std::vector<int> result;
        // Turns each result entry back into a racer index, so that the order can be compared with
        // the case's list.
        for (const auto& h : r.pm().PlayersResult)
            for (int j = -1; j < 3; ++j)
                if (h.get() == &r.racer(j)) result.push_back(j);
        EXPECT_EQ(result, k.result) << k.what;
        for (int j = 0; j < 3; ++j) EXPECT_EQ(Race::label(r.robot(j)), k.labels[j]) << k.what;
        // A racer is in exactly one of the two lists, so their sizes must still add up to four
        // after the pass.
        EXPECT_EQ(r.pm().PlayersRank.size() + r.pm().PlayersResult.size(), 4u) << k.what;
        // The player, still on the course, comes next after the finishers.
        EXPECT_EQ(r.play().RankSelf->text, std::to_string(k.finished.size() + 1)) << k.what;
    }
}

TEST(Ranking, ARacerWithoutANumberForItsZSortsLast) {
    Race r;
    r.line({40.0f, 30.0f, 50.0f, 20.0f});
    // Robot 1 would lead at 50. NaN compares false with every number, so a plain "greater z first"
    // would not be a valid sort order; the others must rank as if this racer were not between
    // them.
    r.robot(1).gameObject().setPosition({0.0f, 0.0f, std::numeric_limits<float>::quiet_NaN()});
    r.pm().sortPlayers();
    EXPECT_EQ(Race::label(r.robot(1)), "4th");
    EXPECT_EQ(r.play().RankSelf->text, "1");
    EXPECT_EQ(Race::label(r.robot(0)), "2nd");
    EXPECT_EQ(Race::label(r.robot(2)), "3rd");
}

TEST(Ranking, EqualZGivesDistinctConsecutivePlaces) {
    Race r;
    r.line({40.0f, 40.0f, 40.0f, 10.0f});
    r.pm().sortPlayers();
    // Which of the tied racers comes first is left open. Two racers given the same place would
    // collapse into one set entry and fail the comparison.
    std::set<std::string> labels{Race::label(r.robot(0)), Race::label(r.robot(1))};
    labels.insert(r.play().RankSelf->text == "1"   ? "1st"
                  : r.play().RankSelf->text == "2" ? "2nd"
                                                   : "3rd");
    EXPECT_EQ(labels, (std::set<std::string>{"1st", "2nd", "3rd"}));
    EXPECT_EQ(Race::label(r.robot(2)), "4th");
}

// ---------------------------------------------------------------------------------------------
// Result screen

TEST(ResultScreen, RowsNumberThePlacesAfterTheWinner) {
    struct Case {
        const char* what;
        std::vector<int> finished;       // racers in PlayersResult, in order (-1 the player)
        std::vector<int> onCourse;       // racers in PlayersRank, in order
        int rows;                        // rows of the panel in use
        std::vector<std::string> shown;  // FirstName, then each row: "N. name" or its old text
    };
    // The screen lists PlayersResult first and PlayersRank after it. With robots 1 and 2 finished
    // and the player leading the rest, R1 is the winner in FirstName and the numbered rows start
    // at 2 with R2, then Guest, then R0.
    const Case cases[] = {
        {"player first, no robot finished",
         {},
         {-1, 0, 1, 2},
         3,
         {"Guest", "2. R0", "3. R1", "4. R2"}},
        {"two robots finished first", {1, 2}, {-1, 0}, 3, {"R1", "2. R2", "3. Guest", "4. R0"}},
        {"more racers than rows", {}, {-1, 0, 1, 2}, 2, {"Guest", "2. R0", "3. R1", "old"}},
        {"fewer racers than rows", {0}, {-1}, 3, {"R0", "2. Guest", "old", "old"}},
    };
    for (const Case& k : cases) {
        Race r;
        game::PlayerManager& pm = r.pm();
        for (int j = 0; j < 3; ++j) r.robot(j).setName("R" + std::to_string(j));
        r.player().setName("Guest");
        pm.PlayersResult.clear();
        pm.PlayersRank.clear();
        for (int j : k.finished) pm.PlayersResult.push_back(r.racer(j).ref<game::Hero>());
        for (int j : k.onCourse) pm.PlayersRank.push_back(r.racer(j).gameObject().ref());
        auto* panel = r.play().Success->getComponent<game::Success>();
        ASSERT_NE(panel, nullptr);
        // Marks every row beforehand, so that a row the panel leaves alone can be told from one it
        // filled.
        for (auto& row : panel->RankNames) {
            row->text = "old";
            row->gameObject().child(0).getComponent<engine::Text>()->text = "";
        }
        // Shortened only after the marking: a row dropped from the panel still exists in the scene
        // and must keep its "old" text.
        panel->RankNames.resize(static_cast<size_t>(k.rows));
        // Activating the panel fills it, so the result lists, names and rows all have to be ready
        // by now.
        r.play().Success->setActive(true);
        std::vector<std::string> shown{panel->FirstName->text};
        // Rows are looked up by scene path and not through RankNames, which no longer holds the
        // dropped ones.
        for (auto* row : {"Canvas/Success/Rank2", "Canvas/Success/Rank3", "Canvas/Success/Rank4"}) {
            engine::GameObject* o = r.e().find(row);
            ASSERT_NE(o, nullptr);
            const std::string number = o->getComponent<engine::Text>()->text;
            const std::string name = o->child(0).getComponent<engine::Text>()->text;
            shown.push_back(number == "old" ? number : number + " " + name);
        }
        EXPECT_EQ(shown, k.shown) << k.what;
    }
}

TEST(ResultScreen, TheNextLevelIsShownUnwrapped) {
    for (int level : {1, 4, 5}) {
        Race r;
        // The level is set before the panel is shown, because the texts are read right after
        // activation with no frame run in between.
        r.play().setLevel(level);
        r.play().Success->setActive(true);
        auto* panel = r.play().Success->getComponent<game::Success>();
        EXPECT_EQ(panel->CurLevel->text, std::to_string(level));
        EXPECT_EQ(panel->NextLevel->text, std::to_string(level + 1));
    }
}

}  // namespace
