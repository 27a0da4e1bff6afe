// Analytics start-up, the remote value "LevelTest", and the catalogue of reports as the client
// receives them.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>

#include "GameWorld.h"
#include "TestFiles.h"
#include "engine/scene/SceneManager.h"
#include "engine/services/Collector.h"
#include "engine/services/PlatformServices.h"
#include "game/analytics/Analysis.h"
#include "game/analytics/GADataEveryGame.h"
#include "game/analytics/GAWrapper.h"

using namespace testing_world;

namespace {

namespace fs = std::filesystem;

// The main scene started with a data directory, as a player's device has one.
struct Game {
    // One directory per Game, made before the constructor body runs, so the settings files can be
    // written into it ahead of the engine's start. The tests write to it and read from it again
    // while the game is running.
    fs::path dir = testing_files::freshTestDir();
    // Stays null until the constructor body has put the files in place; destroying the Game ends
    // the engine with it.
    std::unique_ptr<engine::Engine> engine;

    // A null pointer means the file is not created at all, which differs from passing an empty
    // string: that would leave an empty file. `commandLine` stands for settings given at launch
    // rather than in the file.
    explicit Game(const char* remoteConfig = nullptr, const char* settingsFile = nullptr,
                  std::vector<std::pair<std::string, std::string>> commandLine = {}) {
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before startGame can read it. A named stream would still hold the text in its
        // buffer.
        if (remoteConfig) std::ofstream(dir / "remote-config.json") << remoteConfig;
        if (settingsFile) std::ofstream(dir / "analytics.json") << settingsFile;
        engine::EngineOptions o = quietOptions();
        o.dataDir = dir;
        o.serviceSettings = std::move(commandLine);
        // The field is static and outlives a Game, so without this reset a case that expects 0
        // could still see the 7 left by the case before it.
        game::GAWrapper::StageGenRule = 0;  // as at every start of the game
        engine = game::startGame(o, SWELL_SOURCE_ASSETS);
        // An exception from here fails the running test with a message, instead of letting later
        // lines follow a null engine.
        if (!engine) throw std::runtime_error("main scene failed to load");
        // The tests look at the log and the journal as soon as the constructor returns, so what
        // they expect of the start has to happen in startGame or in these two frames.
        engine->frame(kFrame);
        engine->frame(kFrame);
    }
    engine::Engine& e() { return *engine; }
    const std::vector<engine::LogLine>& lines() { return e().log().captured(); }
    // Reads the file again on each call, so a result is a snapshot: entries written later need a
    // new call. Each line must be a complete JSON value, since parse throws on anything else and
    // so fails the test.
    std::vector<nlohmann::json> journal() const {
        std::vector<nlohmann::json> out;
        std::istringstream in(testing_files::readFile(dir / "analytics.jsonl"));
        for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
        return out;
    }
    int journalCount(const std::string& field, const std::string& value) const {
        int n = 0;
        // An entry without `field` yields the default "" and so does not count, unless "" itself
        // is asked for. The comparison adds 0 or 1.
        for (const auto& l : journal()) n += l.value(field, "") == value;
        return n;
    }
    // Index of the first captured line equal to `text`, or -1.
    int lineAt(const std::string& text) {
        // Compares whole lines, so searching for "onCommandCenterUpdate" passes over
        // "----->onCommandCenterUpdate7". The order checks below depend on telling these two
        // apart.
        for (size_t i = 0; i < lines().size(); ++i)
            if (lines()[i].text == text) return static_cast<int>(i);
        return -1;
    }
};

// Starts a whole game per case with the file already present, then checks three things: the number
// that was parsed, the text shown in the log, and the order of the lines that report them.
TEST(RemoteValue, LevelTestBecomesStageGenRule) {
    struct Case {
        // The complete content of remote-config.json, not just the value.
        std::string file;
        int rule;
        std::string shown;  // what follows "----->onCommandCenterUpdate"
    };
    const Case cases[] = {
        {R"({"LevelTest": "7"})", 7, "7"},
        {R"({"LevelTest": "x"})", 0, "x"},
        {R"({"LevelTest": "-12"})", -12, "-12"},
        {R"({"LevelTest": "+12"})", 12, "+12"},
        {R"({"LevelTest": "+-5"})", 0, "+-5"},  // one sign at most
        {R"({"LevelTest": "-+5"})", 0, "-+5"},
        {R"({"LevelTest": "++5"})", 0, "++5"},
        {R"({"LevelTest": "2147483648"})", 0, "2147483648"},  // beyond 32 bits
        {R"({"Other": "5"})", 0, "0"},                        // absent: the default "0"
        // Outside text: escaped, so it cannot forge a line or drive the terminal, and cut.
        {R"({"LevelTest": "5\n[error] FORGED\u0000\u001b[2J"})", 0,
         R"(5\n[error] FORGED\x00\x1b[2J)"},
        {R"({"LevelTest": ")" + std::string(5000, '9') + "\"}", 0,
         std::string(200, '9') + "... (5000 bytes in all)"},
    };
    for (const auto& c : cases) {
        // Declared inside the loop, so each game has ended before the next one starts on its own
        // directory.
        Game g(c.file.c_str());
        EXPECT_EQ(game::GAWrapper::StageGenRule, c.rule) << c.shown;
        const int update = g.lineAt("onCommandCenterUpdate");
        // For the first case these two lines are "----->onCommandCenterUpdate7" and "StageGenRule:
        // 7". The first carries the text as received, the second the parsed number, so they differ
        // for a refused value such as "x".
        const int value = g.lineAt(std::string("----->onCommandCenterUpdate") + c.shown);
        const int rule = g.lineAt("StageGenRule: " + std::to_string(c.rule));
        // A missing line gives -1, which cannot be greater than an index of 0 or more, so the
        // chain proves that all three lines exist as well as their order.
        EXPECT_TRUE(update >= 0 && value > update && rule > value) << c.shown;
        // A value that cannot be parsed falls back to 0 without being logged as an error.
        EXPECT_EQ(g.e().log().count(engine::LogLevel::Error), 0) << c.shown;
    }
}

// Starts without the file, so the rule keeps its 0, then writes the file under the running game.
// No restart is needed: 1.1 seconds of frames are enough for the value to be picked up.
TEST(RemoteValue, NotReadyAtStartThenReadWhenTheFileArrives) {
    Game g;
    EXPECT_GT(g.lineAt("IsCommandCenterReady false"), g.lineAt("onCommandCenterUpdate"));
    EXPECT_EQ(game::GAWrapper::StageGenRule, 0);
    std::ofstream(g.dir / "remote-config.json") << R"({"LevelTest": "7"})";
    runFor(g.e(), 1.1);
    EXPECT_EQ(game::GAWrapper::StageGenRule, 7);
    EXPECT_GE(g.lineAt("----->onCommandCenterUpdate7"), 0);
    // countOf also counts lines that merely contain the text, unlike lineAt, so the line ending in
    // 7 is the third.
    EXPECT_EQ(g.e().log().countOf("onCommandCenterUpdate"), 3);  // twice plain, once with 7
}

// No scene is loaded here. Survival is judged by where the two objects live: both must belong to
// the persistent scene.
TEST(AnalyticsStartUp, LoginAndActivationAreJournalledAndTheObjectsSurviveLoads) {
    Game g;
    EXPECT_EQ(g.journalCount("name", "login"), 1);
    EXPECT_EQ(g.journalCount("kind", "app_activation"), 1);
    // This message belongs to an ordinary start. As the test also demands zero warnings, it has to
    // be logged at another level.
    EXPECT_TRUE(g.e().log().contains("second analytics client added"));
    const engine::SceneId kept = engine::sceneManager(g.e()).persistentScene();
    // Stops the test if there is no persistent scene, because the two comparisons below would then
    // be made against an invalid id.
    ASSERT_GE(kept, 0);
    EXPECT_EQ(game::Analysis::Instance->gameObject().scene(), kept);
    EXPECT_EQ(game::GAWrapper::Instance->gameObject().scene(), kept);
    EXPECT_EQ(g.e().log().count(engine::LogLevel::Warning), 0);
}

// The start has already journalled one activation. The second Init leaves two back-ends that
// report one each, hence 1 + 2 = 3.
TEST(AnalyticsStartUp, ASecondInitAddsAStartedBackendThatOnlyReportsActivation) {
    Game g;
    game::Analysis::Instance->Init();
    EXPECT_EQ(game::Analysis::Instance->backendCount(), 2u);
    // Both back-ends find the social client started: one activation each, no new start.
    EXPECT_EQ(g.journalCount("kind", "app_activation"), 3);
    // Further frames must not add activations: they belong to Init, not to the frame loop.
    runFor(g.e(), 0.1);
    EXPECT_EQ(g.journalCount("kind", "app_activation"), 3);
    EXPECT_EQ(g.e().log().countOf("social client started"), 1);
}

// Records what reaches the client, before any rule of the client applies.
class RecordingClient : public engine::GameAnalyticsClient {
public:
    // Calls in order of arrival, each flattened to one line of text so that a case can state its
    // expectation as a single string.
    std::vector<std::string> got;
    void initialize() override {}
    void addDesignEvent(const std::string& id) override { got.push_back("design " + id); }
    // Both bars are written even when a part is empty, so a report with two parts ends in a bar,
    // as in "Complete bird_get|3|". That keeps an empty third part distinct from a missing second
    // one.
    void addProgressionEvent(engine::ProgressionStatus s, const std::string& p1,
                             const std::string& p2, const std::string& p3) override {
        got.push_back(std::string(engine::toString(s)) + " " + p1 + "|" + p2 + "|" + p3);
    }
    void addResourceEvent(engine::ResourceFlow f, const std::string& currency, float amount,
                          const std::string& type, const std::string& id) override {
        // Nine significant digits tell any two floats apart, and showpoint keeps the trailing
        // zeros: 1 is written as 1.00000000 and 50 as 50.0000000. An amount that is slightly off
        // would therefore show.
        std::ostringstream s;
        s.precision(9);
        s << std::showpoint << amount;
        got.push_back(std::string(engine::toString(f)) + " " + currency + " " + s.str() + " " +
                      type + " " + id);
    }
    void addBusinessEvent(const std::string& currency, int amount, const std::string& type,
                          const std::string& id, const std::string& cart,
                          const std::string& receipt, const std::string& signature) override {
        got.push_back("business " + currency + " " + std::to_string(amount) + " " + type + " " +
                      id + " " + cart + " " + receipt + " " + signature);
    }
    // Never ready, and the getter below hands back the caller's default, so this client supplies
    // no remote values of its own.
    bool isRemoteConfigsReady() const override { return false; }
    std::string getRemoteConfigsValueAsString(const std::string&,
                                              const std::string& d) const override {
        return d;
    }
    // Drops the callback and returns a fixed handle; no update is ever announced through this
    // client.
    int onRemoteConfigsUpdated(std::function<void()>) override { return 1; }
    void unsubscribe(int) override {}
};

// Swaps the recorder in for the real client and calls the wrapper's operations one by one, so the
// table pins down what the wrapper itself sends.
TEST(ReportCatalogue, EachOperationHandsTheClientItsExactIdentifierOrParts) {
    Game g;
    // Shared, because the test goes on reading `got` after handing the client to the platform
    // services.
    auto client = std::make_shared<RecordingClient>();
    // Done after the start, so login and activation went to the earlier client and are not in
    // `got`.
    engine::platformServices(g.e())->setGameAnalytics(client);
    game::GAWrapper& ga = *game::GAWrapper::Instance;
    using Op = std::function<void(game::GAWrapper&)>;
    struct Case {
        Op op;
        std::string sent;  // empty: nothing is sent
    };
    // Texts are compared letter for letter, so "homepage" beside "homePage" and "yelllow_bird"
    // must stay as they are. Two-number calls mostly use different numbers, so swapped arguments
    // show: (3, 2) must give "repeat_3:2". The place of the level varies, as in "3|score|120" and
    // "complete_percent|0.5|3". Codes are tried on both sides of their range: CompleteLevelDead
    // knows 1 to 3, so 0 and 4 send nothing. The empty name is still handed over, since refusing
    // it is the client's task. A purchase without a signature is not sent.
    const Case cases[] = {
        {[](auto& w) { w.HomePageSetVibrate(); }, "design homepage:set:vibrate"},
        {[](auto& w) { w.HomePageSoundEvent(); }, "design homepage:set:sound"},
        {[](auto& w) { w.HomePageStartEvent(); }, "design homePage:start"},
        {[](auto& w) { w.HomePageRatingEvent(); }, "design homePage:rating"},
        {[](auto& w) { w.SelectSkinEvent(4); }, "design homePage:shop:4"},
        {[](auto& w) { w.HomePageGamePageLevelRepeatDead(3, 2); },
         "design homePage:gamePage:repeat:repeat_3:2"},
        {[](auto& w) { w.HomePageGamePageLevelObjectDead(3, 2); },
         "design homePage:gamePage:dead:dead_3:2"},
        {[](auto& w) { w.HomePageGamePageLevelDeadReviveAd(-4); },
         "design homePage:gamePage:dead:revive_ad:-4"},
        {[](auto& w) { w.HomePageGamePageLevelDeadQuitGame(3); },
         "design homePage:gamePage:dead:quit_game:3"},
        {[](auto& w) { w.HomePageGamePageLevelDeadRestart(3); },
         "design homePage:gamePage:dead:restart:3"},
        {[](auto& w) { w.HomePageGamePageLevelLevelPassedNextLevel(3); },
         "design homePage:gamePage:level_passed:next_level:3"},
        {[](auto& w) { w.HomePageGamePageLevelLevelPassedQuitGame(3); },
         "design homePage:gamePage:quit_game:next_level:3"},
        {[](auto& w) { w.HomePageGamePageLevelNewSkin(3, 2); }, "design homePage:gamePage:3:new_2"},
        {[](auto& w) { w.HomePageGamePageLevelHalfStair(3); },
         "design homePage:gamePage:3:half_stair"},
        {[](auto& w) { w.HomePageGamePageLevelDeadStair(3, 7); },
         "design homePage:gamePage:3:dead_7"},
        {[](auto& w) { w.HomePageGamePageLevelDeadAd(3); }, "design homePage:gamePage:3:dead:ad"},
        {[](auto& w) { w.HomePageGamePageLevelQuitGame(3); }, ""},
        {[](auto& w) { w.HomePageSkinPageLevelClickSkin(3, 2); },
         "design homePage:skinPage:3:click_2"},
        {[](auto& w) { w.HomePageSkinPageLevelUseSkin(3, 2); }, "design homePage:skinPage:3:use_2"},
        {[](auto& w) { w.GamePageLevelClickValue(-1, 9); }, "design gamePage:-1:click:9"},
        {[](auto& w) { w.HomePageRestoreEvent(); }, "design homePage:set:restore"},
        {[](auto& w) { w.HomePageRenameEvent("Kai"); }, "design homePage:rename:Kai"},
        {[](auto& w) { w.HomePageRenameEvent(""); }, "design homePage:rename:"},
        {[](auto& w) { w.HomePageRemoveAdsEvent(); }, "design homePage:remove_ads"},
        {[](auto& w) { w.UnlockSkinEvent(3); }, ""},
        {[](auto& w) { w.HomePageGiftVideoAd(); }, "design homePage:gift:videoAd"},
        {[](auto& w) { w.HomePageRankEvent(); }, "design homePage:rank"},

        {[](auto& w) { w.OnProgressionStart(3); }, "Start game|level|3"},
        {[](auto& w) { w.OnProgressionComplete(3); }, "Complete game|level|3"},
        {[](auto& w) { w.OnProgressionFailScore(-2); }, "Fail game|level|-2"},
        {[](auto& w) { w.CompleteLevelScore(3, 120); }, "Complete 3|score|120"},
        {[](auto& w) { w.CompleteLevelCompletePercent(3, 0.5f); },
         "Complete complete_percent|0.5|3"},
        {[](auto& w) { w.CompleteLevelSkin(3, 2); }, "Complete 3|skin|2"},
        {[](auto& w) { w.CompleteLevelBirdGet(3); }, "Complete bird_get|3|"},
        {[](auto& w) { w.CompleteLevelBlackBird(3); }, "Complete black_bird|3|"},
        {[](auto& w) { w.CompleteLevelGoldGet(3, 40); }, "Complete gold_get|40|3"},
        {[](auto& w) { w.CompleteLevelDead(3, 1); }, "Complete dead_way|drop|3"},
        {[](auto& w) { w.CompleteLevelDead(3, 2); }, "Complete dead_way|black_bird|3"},
        {[](auto& w) { w.CompleteLevelDead(3, 3); }, "Complete dead_way|sting|3"},
        {[](auto& w) { w.CompleteLevelDead(3, 0); }, ""},
        {[](auto& w) { w.CompleteLevelDead(3, 4); }, ""},
        {[](auto& w) { w.CompleteLevelClick(3, 15); }, "Complete 3|click|15"},
        {[](auto& w) { w.FailedContinuePageEvent(1); }, "Fail continuePage|videoAd|"},
        {[](auto& w) { w.FailedContinuePageEvent(2); }, "Fail continuePage|skip|"},
        {[](auto& w) { w.FailedContinuePageEvent(0); }, ""},
        {[](auto& w) { w.FailedContinuePageEvent(3); }, ""},
        {[](auto& w) { w.CompleteResultPageLevelEvent(3); }, "Complete resultPage|level|3"},
        {[](auto& w) { w.CompleteDeadCountEvent(6); }, "Complete dead|dead_times|6"},
        {[](auto& w) { w.CompleteDeadLevelEvent(3); }, "Complete dead|dead_levels|3"},
        {[](auto& w) { w.CompleteYelllowBirdEvent(2); }, "Complete yelllow_bird|2|"},
        {[](auto& w) { w.CompleteGoldEvent(30); }, "Complete gold|30|"},
        {[](auto& w) { w.CompleteDeadDropEvent(2); }, "Complete dead|drop|2"},
        {[](auto& w) { w.CompleteDeadBlackBirdEvent(2); }, "Complete dead|black_bird|2"},
        {[](auto& w) { w.CompleteDeadStingEvent(2); }, "Complete dead|sting|2"},
        {[](auto& w) { w.CompleteLevelPassedEvent(-3); }, "Complete level_passed|-3|"},
        {[](auto& w) { w.CompleteResultPageScoreEvent(880); }, "Complete resultPage|score|880"},
        {[](auto& w) { w.CompleteResultPageBestScoreEvent(990); }, "Complete resultPage|best|990"},
        {[](auto& w) { w.CompleteBuffEvent(1); }, "Complete buff|1|"},
        {[](auto& w) { w.CompleteResultLevelPercentEvent(3, 12.345678f); },
         "Complete percent|3|12.34568"},
        {[](auto& w) { w.CompleteTaskCompleteEvent(3); }, "Complete task_complete|level|3"},

        {[](auto& w) { w.TaskCompleteGetSkinEvent(8); }, "Source skin 1.00000000 task_complete 8"},
        {[](auto& w) { w.ReliveEvent(); }, "Source life 1.00000000 continue videoAd"},
        {[](auto& w) { w.WatchGiftVideoAddGoldEvent(50); },
         "Source gold 50.0000000 double_reward videoAd"},

        {[](auto& w) { w.NewBusinessEvent("USD", 99, "gems", "pack", "shop", "rcpt", "sig"); },
         "business USD 99 gems pack shop rcpt sig"},
        {[](auto& w) { w.NewBusinessEvent("USD", 99, "gems", "pack", "shop", "rcpt"); }, ""},
    };
    for (const auto& c : cases) {
        // Without this, the events of earlier cases would pile up and each comparison after the
        // first event would fail.
        client->got.clear();
        c.op(ga);
        // An empty `sent` has to become an empty list, not a list holding one empty string.
        // Comparing whole lists also catches an operation that sends its event twice.
        const std::vector<std::string> expected =
            c.sent.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.sent};
        EXPECT_EQ(client->got, expected) << c.sent;
    }
    // The resource reports write their names to the log first.
    for (const char* name :
         {"TaskCompleteGetSkinEvent", "ReliveEvent", "WatchGiftVideoAddGoldEvent"})
        EXPECT_GE(g.lineAt(name), 0) << name;

    // Reset must bring changed counters back to the state of a new object. Comparing bytes covers
    // the fields without naming them, but a field tests Reset only if it was changed first, as
    // portal and sting_platform are here.
    game::GADataEveryGame counters;
    counters.portal = 3;
    counters.sting_platform = -1;
    counters.Reset();
    const game::GADataEveryGame zero;
    EXPECT_EQ(std::memcmp(&counters, &zero, sizeof counters), 0);
}

// Up to seven significant digits, without trailing zeros: 12.345678 is rounded to 12.34568 and 50
// has no decimal point. 1e7 would need eight digits, so it switches to the exponent form.
TEST(ReportCatalogue, NumbersAreWrittenTheSameOnEveryDevice) {
    struct Case {
        float value;
        const char* text;
    };
    for (const Case c : {Case{0.5f, "0.5"}, Case{50.0f, "50"}, Case{-1.25f, "-1.25"},
                         Case{12.345678f, "12.34568"}, Case{1e7f, "1e+07"}})
        EXPECT_EQ(game::reportText(c.value), c.text);
    // The smallest 32-bit value is written as a subtraction because 2147483648 on its own does not
    // fit an int.
    EXPECT_EQ(game::reportText(std::int32_t{-2147483647 - 1}), "-2147483648");
}

// Uses the game's real client, unlike the catalogue test, so here the client's own rules decide
// what reaches the journal.
TEST(ReportCatalogue, AnIdentifierThatBreaksTheClientRulesIsDroppedWithAWarning) {
    Game g;
    // Taken after the start, whose login and activation entries are already in the file.
    const size_t before = g.journal().size();
    game::GAWrapper::Instance->HomePageRenameEvent("");
    game::GAWrapper::Instance->HomePageRenameEvent("Kai:the:fast:one");  // six parts
    game::GAWrapper::Instance->HomePageRenameEvent("Kai");
    // One warning for each dropped name. The start adds none, so the count is exact.
    EXPECT_EQ(g.e().log().count(engine::LogLevel::Warning), 2);
    EXPECT_TRUE(g.e().log().contains("design event \"homePage:rename:\" dropped"));
    EXPECT_TRUE(g.e().log().contains("design event \"homePage:rename:Kai:the:fast:one\" dropped"));
    const auto after = g.journal();
    // Stops here unless exactly one entry was added; only then is the last entry known to be the
    // accepted name.
    ASSERT_EQ(after.size(), before + 1);
    EXPECT_EQ(after.back()["identifier"], "homePage:rename:Kai");
}

TEST(AnalyticsKeys, NoSecretReachesTheLogOrTheJournal) {
    // The same key is given in the file and on the command line with different values, so the
    // configuration shows which source was used.
    Game g(R"({"LevelTest": "3"})",
           R"({"game_key": "gk-visible", "secret_key": "FILE-SECRET-1", "social_app_id": "app9"})",
           {{"secret_key", "CLI-SECRET-2"}});
    game::GAWrapper::Instance->HomePageStartEvent();
    game::GAWrapper::Instance->ReliveEvent();
    // Gives work that happens in later frames time to write its lines before the log is searched.
    runFor(g.e(), 1.5);
    // The command line's secret is refused: any local user could read it there.
    EXPECT_EQ(engine::platformServices(g.e())->config().secretKey, "FILE-SECRET-1");
    EXPECT_TRUE(g.e().log().contains("a secret is not taken from the command line"));
    // An ordinary setting does appear in the log, which shows that the file was read and that the
    // search below runs over real output.
    EXPECT_TRUE(g.e().log().contains("app id app9"));
    // Looks for the values without their last characters, so a shortened copy is found too.
    for (const auto& line : g.lines())
        for (const char* secret : {"FILE-SECRET", "CLI-SECRET"})
            EXPECT_EQ(line.text.find(secret), std::string::npos) << line.text;
    const std::string journal = testing_files::readFile(g.dir / "analytics.jsonl");
    // Confirms that the journal holds the event first; otherwise the search after it would also
    // succeed on an empty file.
    EXPECT_NE(journal.find("homePage:start"), std::string::npos);
    EXPECT_EQ(journal.find("SECRET"), std::string::npos);
}

// Runs an upload from end to end: the game signs with the key from its settings file and the
// collector checks each signature with the same key.
TEST(AnalyticsUpload, AGameWithACollectorSendsItsJournalSigned) {
    // Created outside the inner block so that it outlives the game, whose worker may still be
    // sending while it stops.
    testing_services::Collector collector("sign-with-this");
    // Built at run time because the address is known only once the collector exists.
    const std::string settings =
        R"({"secret_key": "sign-with-this", "collector_url": ")" + collector.url() + "\"}";
    {
        Game g(nullptr, settings.c_str());
        game::GAWrapper::Instance->HomePageStartEvent();
        runFor(g.e(), 0.1);       // the frames wake the worker
        // Uploading happens on a worker, not within the frame, so the test has to wait for the
        // three entries before it judges the signatures.
        collector.waitForIds(3);  // login, activation, the design event
        EXPECT_EQ(collector.badSignatures(), 0);
    }  // the game ends: its worker stops with it
    // Checked after the worker has stopped, when nothing more can arrive. The key itself must
    // never travel, only what was signed with it.
    EXPECT_EQ(collector.everything().find("sign-with-this"), std::string::npos);
}

}  // namespace
