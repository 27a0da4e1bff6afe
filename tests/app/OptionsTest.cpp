// The swell command line: defaults, each flag's value, refused values and the data directory.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "app/Options.h"

namespace {

// Puts the program name in front of the given arguments, as the system does, so that a test lists
// just the flags. The array ends without a null pointer, so the count passed along is its one
// bound. The default and flag tests below, apart from the table of refused values, go through
// here.
ParsedOptions parse(const std::vector<const char*>& args) {
    std::vector<const char*> argv{"swell"};
    argv.insert(argv.end(), args.begin(), args.end());
    return parseOptions(static_cast<int>(argv.size()), argv.data());
}

}  // namespace

// The three optionals must stay empty rather than hold a zero, since that is how a caller tells
// "not given" from a given value such as --max-seconds 0.
TEST(Options, DefaultsWithoutArguments) {
    const ParsedOptions p = parse({});
    // A stop here would make the checks below meaningless, so it ends the test at once.
    ASSERT_FALSE(p.exitNow);
    const AppOptions& o = p.options;
    EXPECT_FALSE(o.headless);
    EXPECT_FALSE(o.autoplay);
    EXPECT_FALSE(o.maxSeconds.has_value());
    EXPECT_FALSE(o.races.has_value());
    EXPECT_FALSE(o.level.has_value());
    EXPECT_FALSE(o.seedGiven);
    EXPECT_EQ(o.logLevel, engine::LogLevel::Warning);
    EXPECT_EQ(o.width, 540);
    EXPECT_EQ(o.height, 960);
    // Both sides are worked out in the same environment, so this holds whatever the home directory
    // of the machine is. The rules themselves are checked with explicit values in the
    // DefaultDataDir table.
    EXPECT_EQ(o.dataDir, defaultDataDir());
}

TEST(Options, EveryFlagReachesItsField) {
    // The order matters in places: --autoplay takes an optional word, so the --races after it must
    // still be read as a flag. The lone "-" after --report must pass as a value although it starts
    // with a dash, and --screenshot comes twice to show that it adds up instead of replacing.
    const ParsedOptions p = parse({"--headless",
                                   "--data-dir",
                                   "/tmp/d",
                                   "--seed",
                                   "77",
                                   "--max-seconds",
                                   "2.5",
                                   "--log",
                                   "run.log",
                                   "--log-level",
                                   "info",
                                   "--autoplay",
                                   "--races",
                                   "3",
                                   "--level",
                                   "2",
                                   "--input",
                                   "in.json",
                                   "--report",
                                   "-",
                                   "--dump-scene",
                                   "level-1",
                                   "--size",
                                   "300x400",
                                   "--screenshot",
                                   "a.png@1.5",
                                   "--screenshot",
                                   "b@c.png@3",
                                   "--bench-frames",
                                   "100",
                                   "--msaa",
                                   "2"});
    ASSERT_FALSE(p.exitNow) << p.message;
    const AppOptions& o = p.options;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.dataDir, "/tmp/d");
    EXPECT_EQ(o.seed, 77u);
    EXPECT_TRUE(o.seedGiven);
    // 2.5 has an exact binary form, so plain equality with the optional is enough; an empty
    // optional would compare unequal.
    EXPECT_EQ(o.maxSeconds, 2.5);
    EXPECT_EQ(o.logFile, "run.log");
    EXPECT_EQ(o.logLevel, engine::LogLevel::Info);
    EXPECT_TRUE(o.autoplay);
    EXPECT_EQ(o.races, 3);
    EXPECT_EQ(o.level, 2);
    EXPECT_EQ(o.inputFile, "in.json");
    EXPECT_EQ(o.reportFile, "-");
    EXPECT_EQ(o.dumpScene, "level-1");
    EXPECT_EQ(o.width, 300);
    EXPECT_EQ(o.height, 400);
    // Must be an assertion that ends the test, because the lines below index both entries.
    ASSERT_EQ(o.screenshots.size(), 2u);
    EXPECT_EQ(o.screenshots[0].file, "a.png");
    EXPECT_EQ(o.screenshots[0].seconds, 1.5);
    EXPECT_EQ(o.screenshots[1].file, "b@c.png");  // the last '@' splits
    EXPECT_EQ(o.screenshots[1].seconds, 3.0);
    EXPECT_EQ(o.benchFrames, 100);
    EXPECT_EQ(o.msaa, 2);

    // Second half of the path: what was parsed must also arrive in the options handed to the
    // engine, where the log level goes under the name consoleLevel.
    const engine::EngineOptions e = engineOptions(o);
    EXPECT_EQ(e.seed, 77u);
    EXPECT_EQ(e.dataDir, "/tmp/d");
    EXPECT_EQ(e.consoleLevel, engine::LogLevel::Info);
    EXPECT_EQ(e.logFile, "run.log");
}

// The parameter is the command line after the program name. Its first entry must be the flag at
// fault, since the test looks for that text in the message.
class RefusedOption : public ::testing::TestWithParam<std::vector<const char*>> {};

TEST_P(RefusedOption, StopsWithAUsageErrorNamingTheFlag) {
    std::vector<const char*> argv{"swell"};
    for (const char* a : GetParam()) argv.push_back(a);
    const ParsedOptions p = parseOptions(static_cast<int>(argv.size()), argv.data());
    EXPECT_TRUE(p.exitNow);
    // Refusals share exit code 2, while --help stops with 0, so a calling script can tell them
    // apart.
    EXPECT_EQ(p.exitCode, 2);
    EXPECT_NE(p.message.find(GetParam()[0]), std::string::npos) << p.message;
}

// The less obvious rows: "540x960x2" starts with a valid size and fails on what follows it, and
// 1e400 is too large for a double. NaN compares false with any bound, so a check such as value < 0
// alone would let it through. For --msaa, 3 and 8 are refused while 0, 2 and 4 are accepted in
// other tests.
INSTANTIATE_TEST_SUITE_P(Table, RefusedOption,
                         ::testing::Values(std::vector<const char*>{"--log-level", "debug"},
                                           std::vector<const char*>{"--size", "540"},
                                           std::vector<const char*>{"--size", "0x960"},
                                           std::vector<const char*>{"--size", "540x960x2"},
                                           std::vector<const char*>{"--screenshot", "a.png"},
                                           std::vector<const char*>{"--screenshot", "a.png@-1"},
                                           std::vector<const char*>{"--screenshot", "a.png@soon"},
                                           std::vector<const char*>{"--races", "0"},
                                           std::vector<const char*>{"--level", "-1"},
                                           std::vector<const char*>{"--max-seconds", "-2"},
                                           std::vector<const char*>{"--max-seconds", "nan"},
                                           std::vector<const char*>{"--max-seconds", "-nan"},
                                           std::vector<const char*>{"--max-seconds", "inf"},
                                           std::vector<const char*>{"--max-seconds", "1e400"},
                                           std::vector<const char*>{"--screenshot", "a.png@nan"},
                                           std::vector<const char*>{"--screenshot", "a.png@inf"},
                                           std::vector<const char*>{"--seed", "many"},
                                           std::vector<const char*>{"--bench-frames", "0"},
                                           std::vector<const char*>{"--msaa", "3"},
                                           std::vector<const char*>{"--msaa", "8"},
                                           std::vector<const char*>{"--render-scale", "0.4"},
                                           std::vector<const char*>{"--render-scale", "1.5"},
                                           std::vector<const char*>{"--render-scale", "nan"},
                                           std::vector<const char*>{"--render-scale", "half"},
                                           std::vector<const char*>{"--no-such-flag"}));

TEST(Options, RefusedSecondsSayWhatIsExpected) {
    // Not a number, below the range and not finite: three ways to fail that must end in the same
    // wording.
    for (const char* value : {"nan", "-1", "inf"}) {
        const ParsedOptions p = parse({"--max-seconds", value});
        EXPECT_NE(p.message.find("must be a number of seconds, 0 or more"), std::string::npos)
            << p.message;
        // The old range check printed the largest double digit by digit.
        EXPECT_LT(p.message.size(), 200u) << p.message;
    }
    // Zero is the lowest value allowed and must be stored as a limit of 0.0, not taken for "no
    // limit given".
    EXPECT_EQ(parse({"--max-seconds", "0"}).options.maxSeconds, 0.0);
}

TEST(Options, TheAutoplayPilotIsTheExpertUnlessANoviceIsAskedFor) {
    struct Case {
        std::vector<const char*> args;
        bool autoplay, novice, error;
    };
    // The word after --autoplay is optional. With "--races" next it must be left alone and parsed
    // as its own flag, "novice" is consumed, and another bare word such as "expert!" is an error
    // rather than being skipped.
    const Case cases[] = {
        {{}, false, false, false},
        {{"--autoplay"}, true, false, false},
        {{"--autoplay", "--races", "2"}, true, false, false},
        {{"--autoplay", "novice"}, true, true, false},
        {{"--autoplay", "novice", "--races", "2"}, true, true, false},
        {{"--autoplay", "expert!"}, false, false, true},
    };
    for (const Case& c : cases) {
        const ParsedOptions p = parse(c.args);
        // back() on an empty vector is undefined, so the row without arguments gets a label of its
        // own.
        const std::string what = c.args.empty() ? "none" : c.args.back();
        // An early exit counts as an error when its code is not 0; the message is printed with the
        // label if the two disagree.
        EXPECT_EQ(p.exitNow && p.exitCode != 0, c.error) << what << ": " << p.message;
        if (c.error) continue;
        EXPECT_EQ(p.options.autoplay, c.autoplay) << what;
        EXPECT_EQ(p.options.novice, c.novice) << what;
    }
}

TEST(Options, HelpExplainsEveryFlagAndExitsCleanly) {
    const ParsedOptions p = parse({"--help"});
    EXPECT_TRUE(p.exitNow);
    EXPECT_EQ(p.exitCode, 0);
    // "--log " carries a trailing space because a plain "--log" would also be found inside
    // "--log-level", and the check would pass with the flag missing from the help.
    for (const char* flag :
         {"--headless", "--data-dir", "--seed", "--max-seconds", "--log ", "--log-level",
          "--autoplay", "--races", "--level", "--input", "--report", "--dump-scene", "--size",
          "--screenshot", "--bench-frames", "--msaa", "--render-scale"})
        EXPECT_NE(p.message.find(flag), std::string::npos) << flag;
}

// The steps share one settings object and build on each other, so their order matters: each call
// without the flag reads what the last call with it stored.
TEST(Options, AntialiasingGivenOnceIsKeptForTheRunsAfter) {
    engine::Log log{engine::LogLevel::Error};
    engine::Settings settings(log);
    EXPECT_EQ(msaaSamples(parse({}).options, settings), -1);  // the renderer's choice
    EXPECT_EQ(msaaSamples(parse({"--msaa", "0"}).options, settings), 0);
    // A kept 0 must come back as 0, distinct from the -1 that stands for nothing stored.
    EXPECT_EQ(msaaSamples(parse({}).options, settings), 0);
    EXPECT_EQ(msaaSamples(parse({"--msaa", "4"}).options, settings), 4);
    EXPECT_EQ(msaaSamples(parse({}).options, settings), 4);
    settings.setInt("MSAA", 16);  // edited by hand: not a choice the game offers
    EXPECT_EQ(msaaSamples(parse({}).options, settings), -1);
}

// One settings object runs through the whole test, so each check depends on what the calls before
// it stored. A fixed value of 0 means the scale is free to change, beginning at start.
TEST(Options, RenderScaleIsFixedKeptOrLeftToTheGame) {
    engine::Log log{engine::LogLevel::Error};
    engine::Settings settings(log);
    // A player's run chooses, from the full scale the first time.
    RenderScaleChoice c = renderScale(parse({}).options, settings);
    EXPECT_EQ(c.fixed, 0.0f);
    EXPECT_EQ(c.start, 1.0f);
    // Runs whose pictures and timings must repeat draw at full scale and store nothing.
    EXPECT_EQ(renderScale(parse({"--screenshot", "a.png@1"}).options, settings).fixed, 1.0f);
    EXPECT_EQ(renderScale(parse({"--bench-frames", "10"}).options, settings).fixed, 1.0f);
    EXPECT_EQ(renderScale(parse({"--input", "x.txt"}).options, settings).fixed, 1.0f);
    // -1 is the fallback given to getInt, so getting it back shows that none of the runs above
    // wrote the key.
    EXPECT_EQ(settings.getInt("RENDER_SCALE", -1), -1);
    // A given scale is fixed and kept; the next runs start their own choice from it.
    EXPECT_FLOAT_EQ(renderScale(parse({"--render-scale", "0.65"}).options, settings).fixed, 0.65f);
    // The scale is kept as a whole percentage: 0.65 is stored as 65 and read back as 0.65 below,
    // hence the float comparison with a tolerance there.
    EXPECT_EQ(settings.getInt("RENDER_SCALE", -1), 65);
    c = renderScale(parse({}).options, settings);
    EXPECT_EQ(c.fixed, 0.0f);
    EXPECT_FLOAT_EQ(c.start, 0.65f);
    // "auto" lets even a benchmark choose.
    EXPECT_EQ(
        renderScale(parse({"--bench-frames", "10", "--render-scale", "auto"}).options, settings)
            .fixed,
        0.0f);
    // 5 would mean a scale of 0.05, far below the 0.4 that the command line already refuses, so
    // the stored value is ignored and the start falls back to 1.
    settings.setInt("RENDER_SCALE", 5);  // edited by hand
    EXPECT_EQ(renderScale(parse({}).options, settings).start, 1.0f);
    // The stored keys of the game stay as they were.
    EXPECT_EQ(settings.getInt("LEVEL", -1), -1);
    EXPECT_EQ(settings.getInt("NEW", -1), -1);
}

// The two environment values are passed in as arguments, so the cases need not change the real
// environment. A null pointer stands for a variable that is not set.
struct DataDirCase {
    const char* xdg;
    const char* home;
    const char* expected;
};

class DefaultDataDir : public ::testing::TestWithParam<DataDirCase> {};

TEST_P(DefaultDataDir, FollowsTheXdgRules) {
    const DataDirCase c = GetParam();
    EXPECT_EQ(defaultDataDir(c.xdg, c.home), std::filesystem::path(c.expected));
}

// An absolute first value wins and gets "swell" appended. Null, empty and relative ones are passed
// over alike in favour of .local/share under the home directory. With neither value the result is
// a relative path, which depends on the current directory.
INSTANTIATE_TEST_SUITE_P(
    Table, DefaultDataDir,
    ::testing::Values(DataDirCase{"/data", "/home/u", "/data/swell"},
                      DataDirCase{nullptr, "/home/u", "/home/u/.local/share/swell"},
                      DataDirCase{"", "/home/u", "/home/u/.local/share/swell"},
                      DataDirCase{"relative/dir", "/home/u", "/home/u/.local/share/swell"},
                      DataDirCase{nullptr, nullptr, "swell-data"}));
