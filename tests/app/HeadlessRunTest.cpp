// Whole headless runs: the pilot finishes level 1; a held finger goes farther than none.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "app/HeadlessRun.h"
#include "app/InputScript.h"
#include "app/RunFixture.h"

namespace {

using swell::test::freshDir;
using swell::test::settingsIn;

swell::RunResult piloted(const std::string& name, int races) {
    swell::RunSettings s = settingsIn(freshDir(name));
    s.autoplay = true;
    s.races = races;
    return swell::runHeadless(s);
}

// The expectations rest on the emptied data folder: with nothing stored the player is Guest and
// starts at level 1, and the win moves the stored level to 2.
TEST(HeadlessRun, AutopilotFinishesLevelOneAsGuest) {
    const swell::RunResult r = piloted("autoplay", 1);
    ASSERT_EQ(r.exitCode, 0);
    const auto& races = r.report["races"];
    ASSERT_EQ(races.size(), 1u);
    EXPECT_EQ(races[0]["level"], 1);
    EXPECT_EQ(races[0]["outcome"], "success");
    EXPECT_EQ(races[0]["player"]["name"], "Guest");
    EXPECT_EQ(races[0]["player"]["place"], 1);
    EXPECT_EQ(races[0]["order"][0], "Guest");
    EXPECT_EQ(r.report["stored_level"], 2);
    EXPECT_EQ(r.report["log"]["error"], 0);
}

// The player's entry in the report of a scripted run of `seconds`; null when no race began.
nlohmann::json playerAfter(const std::string& name, const std::string& script, double seconds) {
    const auto dir = freshDir(name);
    const auto file = dir / "input.txt";
    std::ofstream(file) << script;
    swell::RunSettings s = settingsIn(dir);
    s.inputFile = file.string();
    s.maxSeconds = seconds;
    const swell::RunResult r = swell::runHeadless(s);
    EXPECT_EQ(r.exitCode, 0);
    const auto& races = r.report["races"];
    if (races.empty()) return nullptr;
    // The player is looked up by its flag because the racers come in order of their standing, so
    // its index differs from run to run.
    for (const auto& racer : races[0]["racers"])
        if (racer["player"] == true) return racer;
    return nullptr;
}

// A run without a player entry counts as no distance at all, where reading z from a null json
// would throw.
double distanceAfterTenSeconds(const std::string& name, const std::string& script) {
    const nlohmann::json player = playerAfter(name, script, 10.0);
    return player.is_null() ? 0.0 : player["z"].get<double>();
}

// The press at 0.5 s puts GO! at 3.5 s, so the finger at 3.6 s comes down just after it. The
// margin of 5.0 keeps a tiny difference from passing.
TEST(HeadlessRun, HoldingTheFingerFromGoGoesFartherThanNeverTouching) {
    const double idle = distanceAfterTenSeconds("idle", "0.5 click StartButton\n");
    const double held = distanceAfterTenSeconds("held",
                                                "0.5 click StartButton\n"
                                                "# GO! shows 3 s after the press\n"
                                                "3.6 down 540 1400\n");
    EXPECT_GT(held, idle + 5.0);
}

// Fifteen drags of 24 pixels a few milliseconds apart (several in some frames, some in frames
// without a physics step) steer as far as the same drags a tenth of a second apart.
TEST(HeadlessRun, FastSwipesSteerAsFarAsSlowOnes) {
    // The gap changes only the times: the last drag ends at x = 540 + 24 * 15 = 900 either way. A
    // step of 24 pixels is above the touch pad's threshold of 20, so no single drag is held back
    // there.
    const auto swipe = [](double gap) {
        std::string script = "0.5 click StartButton\n4.6 down 540 1400\n";
        for (int i = 0; i < 15; ++i)
            script += std::to_string(4.7 + i * gap) + " drag " +
                      std::to_string(540 + 24 * (i + 1)) + " 1400\n";
        return script;
    };
    // The last drag comes at about 4.93 s in the fast script and at 4.7 + 14 * 0.1 = 6.1 s in the
    // slow one, both well before the run ends at 7.5 s.
    const nlohmann::json fast = playerAfter("swipe-fast", swipe(0.25 / 15), 7.5);
    const nlohmann::json slow = playerAfter("swipe-slow", swipe(0.1), 7.5);
    ASSERT_FALSE(fast.is_null());
    ASSERT_FALSE(slow.is_null());
    // 15 * 24 = 360 pixels times 0.025 gives x = 9.0. Tying the slow run to this number matters,
    // since two runs that are wrong by the same amount would pass the comparison below.
    EXPECT_NEAR(slow["x"].get<double>(), 15 * 24 * 0.025, 0.01);
    EXPECT_NEAR(fast["x"].get<double>(), slow["x"].get<double>(), 0.01);
}

TEST(HeadlessRun, ReportNamesTheLoadedScenesWithOneStageAfterHoldingA) {
    const auto dir = freshDir("hold-a");
    std::ofstream(dir / "input.txt") << "0.1 key a down\n0.2 key a up\n";
    swell::RunSettings s = settingsIn(dir);
    s.inputFile = (dir / "input.txt").string();
    s.maxSeconds = 1.0;
    const swell::RunResult r = swell::runHeadless(s);
    ASSERT_EQ(r.exitCode, 0);
    const auto& scenes = r.report["scenes"];
    ASSERT_TRUE(scenes.is_array());
    EXPECT_EQ(scenes[0], "main");
    std::vector<std::string> stages;
    // rfind with position 0 can match only at the start, which makes it a prefix test: "level-2"
    // is kept, "main" is not.
    for (const auto& name : scenes)
        if (name.get<std::string>().rfind("level", 0) == 0) stages.push_back(name);
    // Comparing whole vectors demands exactly one stage, and taking its name from stored_level
    // keeps the test independent of which level is stored after the key.
    EXPECT_EQ(stages, std::vector<std::string>{
                          "level-" + std::to_string(r.report["stored_level"].get<int>())});
}

// A run with frames of uneven length (as a window has them), piloted, recorded: its recording
// replays without the pilot to the same report, frame for frame.
TEST(HeadlessRun, ARecordedRunReplaysToTheSameReport) {
    const auto dir = freshDir("record");
    std::ofstream(dir / "uneven.txt") << "0 frame 0.013\n2 frame 0.031\n5.5 frame 0.0171\n"
                                         "9 frame 0.009\n";
    // The two runs get separate data folders. In a shared one the replay would start from the
    // level the first run had stored and could not match its report.
    swell::RunSettings played = settingsIn(dir / "played");
    played.inputFile = (dir / "uneven.txt").string();
    played.autoplay = true;
    played.races = 1;
    played.recordFile = (dir / "race.txt").string();
    const swell::RunResult first = swell::runHeadless(played);
    ASSERT_EQ(first.exitCode, 0);
    ASSERT_EQ(first.report["races"].size(), 1u);
    ASSERT_TRUE(std::filesystem::exists(dir / "race.txt"));
    EXPECT_FALSE(std::filesystem::exists(dir / "race.txt.part"));

    swell::RunSettings replay = settingsIn(dir / "replay");
    // No pilot, race count or time limit is set here, so the recording itself has to drive the
    // replay and end it.
    replay.inputFile = (dir / "race.txt").string();
    const swell::RunResult second = swell::runHeadless(replay);
    ASSERT_EQ(second.exitCode, 0);
    for (const char* key : {"races", "scenes", "stored_level", "frames", "game_seconds"})
        EXPECT_EQ(second.report[key], first.report[key]) << key;
}

// A disk that fills up while the report is written (a file size limit stands in for it): the
// run says so, and the report from before stays whole instead of being cut short.
TEST(HeadlessRun, AReportThatCannotBeWrittenLeavesThePreviousOneWhole) {
    const auto dir = freshDir("report-full");
    const auto report = dir / "report.json";
    const std::string previous = "{\"races\": [], \"from\": \"the run before\"}\n";
    std::ofstream(report) << previous;
    swell::RunSettings s = settingsIn(dir);
    s.maxSeconds = 0.5;
    s.reportPath = report.string();

    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    // By default SIGXFSZ kills the process when a write goes past the limit. Ignored, it lets the
    // write fail with an error that the run can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered. A process without privileges may raise that again up to the
    // hard limit, but could not undo a lowered hard limit.
    rlimit small = before;
    small.rlim_cur = 64;  // the settings fit; the report does not
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const swell::RunResult r = swell::runHeadless(s);
    // The limit and the handler belong to the whole process, so both are put back before the
    // checks, ahead of any return from the test. The limit goes first: with the default handler
    // back and the small limit still on, one long write would end the process.
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(r.exitCode, 1);
    std::ifstream in(report);
    const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, previous);
    EXPECT_FALSE(std::filesystem::exists(dir / "report.json.tmp"));
}

// The real assets through links, with a scenes folder of the main scene and `stages` only
// (name -> file text).
std::filesystem::path assetsWithStages(
    const std::string& name, const std::vector<std::pair<std::string, std::string>>& stages) {
    namespace fs = std::filesystem;
    // Everything except scenes is linked, which spares copying the assets. scenes has to be a real
    // folder: through a link, the stage files written below would land in the source assets.
    const fs::path source = SWELL_SOURCE_ASSETS;
    // A second call with the same name starts over: remove_all deletes the links of the first call
    // and does not follow them into the source assets.
    const fs::path root = freshDir(name) / "assets";
    fs::create_directories(root / "scenes");
    for (const auto& entry : fs::directory_iterator(source))
        if (entry.path().filename() != "scenes")
            fs::create_directory_symlink(entry.path(), root / entry.path().filename());
    fs::copy_file(source / "scenes" / "main.json", root / "scenes" / "main.json");
    for (const auto& [stage, text] : stages)
        std::ofstream(root / "scenes" / (stage + ".json")) << text;
    return root;
}

// A file that cannot be opened reads as an empty string, so a missing log shows up as a failed
// search and not as an exception.
std::string readText(const std::filesystem::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(HeadlessRun, AMissingOrMalformedStageEndsTheRunAtOnceWithOneErrorNamingIt) {
    const auto dir = freshDir("no-stage");
    // Missing, or there but not loadable: the course would be empty either way.
    const std::vector<std::pair<std::string, std::string>> malformed = {
        {"level-1", "{\"name\": \"level-1\", \"objects\": ["}};
    for (const bool broken : {false, true}) {
        std::ofstream(dir / "input.txt") << "0.5 click StartButton\n";
        struct Case {
            const char* what;
            bool autoplay;
            int races;
            bool input;
        };
        for (const Case& c : {Case{"--autoplay --races 2", true, 2, false},
                              Case{"--input", false, 0, true}, Case{"no flags", false, 0, false}}) {
            SCOPED_TRACE(broken ? "malformed" : "missing");
            swell::RunSettings s = settingsIn(dir / c.what);
            s.assetsRoot =
                assetsWithStages("no-stage-assets", broken ? malformed : decltype(malformed){});
            s.autoplay = c.autoplay;
            s.races = c.races;
            if (c.input) s.inputFile = (dir / "input.txt").string();
            s.engine.logFile = (dir / "log.txt").string();
            const swell::RunResult r = swell::runHeadless(s);
            EXPECT_EQ(r.exitCode, 1) << c.what;
            EXPECT_TRUE(r.report["races"].empty()) << c.what;
            EXPECT_LE(r.report["frames"].get<int>(), 3) << c.what;
            EXPECT_EQ(r.report["log"]["error"], 1) << c.what;
            const std::string log = readText(dir / "log.txt");
            const char* named = broken ? "level-1.json" : "[error] scene \"level-1\" not found";
            EXPECT_NE(log.find(named), std::string::npos) << log;
        }
    }
}

TEST(HeadlessRun, ARaceLostInItsFirstFrameStillCountsAsOneRace) {
    // A stage with a finish line and nothing to float on: the surfer is under water as the
    // race starts, so every race starts and ends in one frame.
    swell::RunSettings s = settingsIn(freshDir("sunk"));
    s.assetsRoot = assetsWithStages(
        "sunk-assets",
        {{"level-1",
          R"({"name": "level-1", "objects": [{"name": "Stage", "position": [0, -50, 0],
              "children": [{"name": "Finishline", "position": [0, 0, 300]}]}]})"}});
    s.autoplay = true;
    s.races = 3;
    s.maxSeconds = 600.0;  // a backstop: the races must end the run long before
    const swell::RunResult r = swell::runHeadless(s);
    EXPECT_EQ(r.exitCode, 0);
    const auto& races = r.report["races"];
    // Each lost race has to count towards the 3 asked for; if one did not, the run would go on
    // past it.
    ASSERT_EQ(races.size(), 3u);
    for (const auto& race : races) {
        EXPECT_EQ(race["outcome"], "continue");
        EXPECT_EQ(race["seconds"], 0.0);
    }
    // Less than 60 s of game time shows that the race count ended the run and not the limit of 600
    // s.
    EXPECT_LT(r.report["game_seconds"].get<double>(), 60.0);
}

TEST(InputScript, ReadsTheLinesARecordingAdds) {
    const auto r = swell::parseInputScript(
        "0 frame 0.0123\n0.5 down 10 20 pointer 7\n0.75 type a\\x23b\\x20\n9.5 end\n", "s.txt");
    ASSERT_TRUE(r.error.empty()) << r.error;
    ASSERT_EQ(r.events.size(), 4u);
    EXPECT_EQ(r.events[0].kind, swell::InputEvent::Kind::Frame);
    EXPECT_FLOAT_EQ(r.events[0].frameSeconds, 0.0123f);
    EXPECT_EQ(r.events[1].pointer, 7);
    // \x23 is a '#', which would start a comment if written plainly, and \x20 is a blank at the
    // end of the line. The backslashes are doubled above only for the C++ literal.
    EXPECT_EQ(r.events[2].text, "a#b ");
    EXPECT_EQ(r.events[3].kind, swell::InputEvent::Kind::End);
}

// Whatever a name, key or button is called, its escaped form reads back as it was.
TEST(InputScript, EscapedTextReadsBackAsItWas) {
    // Besides a plain word, the samples have a blank at the end, a blank at the start, a comment
    // sign, text that already looks like an escape, and a tab.
    for (const std::string text : {"banana", "Ann Lee ", " lead", "#1", "C:\\x41\\", "t\tab"}) {
        // The flag is false for typed text, which runs to the end of the line and may hold plain
        // blanks, and true below for a key name, which is one word followed by another. The
        // comment added at the end must not become part of the text, though "Ann Lee " has to keep
        // its last blank.
        const auto typed = swell::parseInputScript(
            "1 type " + swell::escapeScriptText(text, false) + "  # a comment\n", "s.txt");
        ASSERT_TRUE(typed.error.empty()) << typed.error;
        EXPECT_EQ(typed.events.at(0).text, text);
        const auto key = swell::parseInputScript(
            "1 key " + swell::escapeScriptText(text, true) + " down\n", "s.txt");
        ASSERT_TRUE(key.error.empty()) << key.error;
        EXPECT_EQ(key.events.at(0).text, text);
    }
}

// Splits at newlines and tabs and keeps empty names: "a\nb\n" gives "a", "b" and "". The caller
// counts places in this list, wrapping at its end, so dropping an entry would shift the result.
std::vector<std::string> shippedNames() {
    std::ifstream in(std::filesystem::path(SWELL_SOURCE_ASSETS) / "text" / "robot_names.txt");
    std::vector<std::string> names(1);
    for (char c; in.get(c);) {
        if (c == '\n' || c == '\t')
            names.emplace_back();
        else
            names.back().push_back(c);
    }
    return names;
}

// A player who clicks start and never touches the screen again comes in behind every robot.
TEST(HeadlessRun, AnIdlePlayerIsBeatenByAllThreeRobots) {
    const std::vector<std::string> names = shippedNames();
    for (int seed = 1; seed <= 5; ++seed) {
        const auto dir = freshDir("idle-" + std::to_string(seed));
        std::ofstream(dir / "input.txt") << "0.5 click StartButton\n";
        swell::RunSettings s = settingsIn(dir);
        s.engine.seed = seed;
        s.inputFile = (dir / "input.txt").string();
        s.maxSeconds = 150.0;
        const swell::RunResult r = swell::runHeadless(s);
        ASSERT_EQ(r.exitCode, 0);
        ASSERT_EQ(r.report["races"].size(), 1u) << seed;
        const auto& race = r.report["races"][0];
        const auto& racers = race["racers"];
        ASSERT_EQ(racers.size(), 4u) << seed;
        EXPECT_EQ(race["player"]["place"], 4) << seed;
        // The racers are listed by place, so the last of the four is the player.
        EXPECT_TRUE(racers[3]["player"].get<bool>()) << seed;
        double last = 0.0;
        int nameOf[3] = {-1, -1, -1};
        for (size_t i = 0; i < 3; ++i) {
            const auto& robot = racers[i];
            EXPECT_EQ(robot["place"], i + 1) << seed;
            EXPECT_EQ(race["order"][i], robot["name"]) << seed;
            ASSERT_TRUE(robot["finished"].get<bool>()) << seed << " " << robot["name"];
            // The ranking passes, half a second apart, take the racers that crossed since the
            // last pass farthest first: finishing order, not quite crossing order.
            const double at = robot["finish_seconds"].get<double>();
            // A robot may be listed behind one that crossed up to half a second later: after 60.4,
            // a finish at 60.1 passes because it is above 59.9.
            EXPECT_GT(at, last - 0.5) << seed;
            // Keeps the latest robot finish, which the player is compared with after the loop.
            last = std::max(last, at);
            EXPECT_GE(robot["z"].get<double>(), 300.0) << seed;
            const std::string object = robot["object"].get<std::string>();
            const auto it = std::find(names.begin(), names.end(), robot["name"].get<std::string>());
            ASSERT_NE(it, names.end()) << robot["name"];
            // The last character of the object name picks the slot: for enemy_2, '2' - '1' is 1.
            // The value stored is the position of the robot's name in the list.
            nameOf[object.back() - '1'] = static_cast<int>(it - names.begin());
        }
        // enemy_1, enemy_2 and enemy_3 wear consecutive names of the list.
        const int n = static_cast<int>(names.size());
        // The modulo covers the end of the list: if enemy_1 has the last name, n - 1, the others
        // have 0 and 1.
        EXPECT_EQ(nameOf[1], (nameOf[0] + 1) % n) << seed;
        EXPECT_EQ(nameOf[2], (nameOf[0] + 2) % n) << seed;
        // The player may have finished too, just not before the last robot. finish_seconds is read
        // only after finished is true, because it is null for a racer that has not crossed the
        // line and get<double>() would throw.
        EXPECT_FALSE(racers[3]["finished"].get<bool>() &&
                     racers[3]["finish_seconds"].get<double>() < last)
            << seed;
    }
}

// Races after the first meet robots that ride faster (their spin rate has faded, so they land
// flatter), close enough to beat the pilot now and then: the first is won, every one finished.
TEST(HeadlessRun, ThePilotRacesThreeInARowAgainstThreeRobotsAndWinsTheFirst) {
    const swell::RunResult r = piloted("autoplay-three", 3);
    ASSERT_EQ(r.exitCode, 0);
    const auto& races = r.report["races"];
    ASSERT_EQ(races.size(), 3u);
    EXPECT_EQ(races[0]["player"]["place"], 1);
    for (const auto& race : races) {
        EXPECT_EQ(race["outcome"], "success");
        ASSERT_EQ(race["racers"].size(), 4u);
        const size_t player = race["player"]["place"].get<size_t>() - 1;
        ASSERT_LT(player, 4u);
        EXPECT_TRUE(race["racers"][player]["player"].get<bool>());
        EXPECT_TRUE(race["racers"][player]["finished"].get<bool>());
        // The standings of the robots behind are those of the moment the race ended, not of
        // the grid.
        for (size_t i = player + 1; i < 4; ++i) {
            EXPECT_GT(race["racers"][i]["z"].get<double>(), 100.0);
            EXPECT_TRUE(race["racers"][i]["finish_seconds"].is_null());
            EXPECT_GT(race["racers"][i]["speed"].get<double>(), 1.0);
        }
    }
    EXPECT_EQ(r.report["log"]["error"], 0);
}

TEST(InputScript, ParsesEveryEventAndReportsTheBadLine) {
    const auto ok = swell::parseInputScript(
        "# comment\n0.5 click StartButton\n1 down 10 20\n1.5 drag 30 20  # trailing\n"
        "2 up 30 20\n2.5 key a down\n3 key a up\n0.25 type Ann Lee\n",
        "s.txt");
    ASSERT_TRUE(ok.error.empty()) << ok.error;
    ASSERT_EQ(ok.events.size(), 7u);
    EXPECT_EQ(ok.events[0].kind, swell::InputEvent::Kind::Type);  // sorted by time
    EXPECT_EQ(ok.events[0].text, "Ann Lee");
    // Sorting gives type at 0.25, click at 0.5, down at 1 and drag at 1.5, so index 3 is the drag.
    EXPECT_EQ(ok.events[3].position, engine::Vec2(30.0f, 20.0f));

    // Each text is paired with the start of its error message. Lines count from 1 and empty ones
    // count too, so the bad second line after "\n" is reported as s.txt:2:. The last entry shows
    // that an escaped line break is refused in typed text.
    const std::pair<const char*, const char*> bad[] = {
        {"x down 1 2\n", "s.txt:1:"},   {"1 down 1\n", "s.txt:1:"},
        {"\n1 fly 1 2\n", "s.txt:2:"},  {"1 key a sideways\n", "s.txt:1:"},
        {"1 click\n", "s.txt:1:"},      {"-1 up 1 2\n", "s.txt:1:"},
        {"1 down 1 2 3\n", "s.txt:1:"}, {"1 down 1 2 pointer x\n", "s.txt:1:"},
        {"1 frame -1\n", "s.txt:1:"},   {"1 frame\n", "s.txt:1:"},
        {"1 end now\n", "s.txt:1:"},    {"1 type a\\x0ab\n", "s.txt:1:"},
    };
    for (const auto& [text, where] : bad) {
        const auto r = swell::parseInputScript(text, "s.txt");
        EXPECT_EQ(r.error.rfind(where, 0), 0u) << text << " -> " << r.error;
        // A script with an error yields no events at all, so the good lines before the bad one
        // cannot be played by themselves.
        EXPECT_TRUE(r.events.empty());
    }
}

}  // namespace
