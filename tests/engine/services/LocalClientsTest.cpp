// The local clients: identifier rules, remote configuration from a file, the social client's
// later-frame callback, the journal, the clients' settings and the batch signature.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "TestFiles.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/services/EventJournal.h"
#include "engine/services/Hmac.h"
#include "engine/services/LocalClients.h"
#include "engine/services/ServiceConfig.h"

namespace {

namespace fs = std::filesystem;

// A clock and a log for clients that live outside an engine; frames are stepped by hand.
struct Clients : ::testing::Test {
    // Members are built in the order declared: the journal is given the log and a path under dir,
    // and the context the addresses of log, journal and time, so those three have to stand before
    // it.
    fs::path dir = testing_files::freshTestDir();
    engine::Log log{engine::LogLevel::Error};
    engine::Time time;
    engine::EventJournal journal{log, dir / engine::EventJournal::kFileName};
    engine::LocalContext context{&log, &journal, &time};

    // The tests search the text of log lines, so capture is on before a client can write one.
    Clients() { log.setCapture(true); }
    // Moves the time and the frame number together but ticks no client. A test calls frame() first
    // and tick() after it, so that the client sees the new time.
    void frame(double seconds = 1.0 / 60.0) {
        time.time += seconds;
        ++time.frameCount;
    }
    // Reads the whole journal back from disk at each call. A line that is not JSON makes parse
    // throw and fails the test, so this suits only journals made of whole lines; the torn-line
    // test further down splits the text itself for that reason.
    std::vector<nlohmann::json> lines() const {
        std::vector<nlohmann::json> out;
        std::istringstream in(testing_files::readFile(dir / engine::EventJournal::kFileName));
        for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
        return out;
    }
    // The count runs from the start of the test, so expected numbers below are running totals, not
    // warnings per step.
    int warnings() const { return log.count(engine::LogLevel::Warning); }
};

TEST(EventIdRules, PartsOfLettersDigitsAndAFewSigns) {
    struct Case {
        std::string id;
        bool ok;
    };
    // The 64 and 65 character rows hold the length limit from both sides, as the five and six part
    // rows do for the number of parts.
    const Case cases[] = {
        {"homePage:start", true},
        {"a:b:c:d:e", true},
        {"a:b:c:d:e:f", false},       // six parts
        {"homePage:rename:", false},  // an empty part
        {":x", false},
        {"with space-_.()!?:ok", true},
        {std::string(64, 'x'), true},
        {std::string(65, 'x'), false},
        {"homePage:rename:Zoë", false},  // not an ASCII letter
        {"a/b", false},
        {"", false},
    };
    // checkEventId gives a result that tests true when the id is bad, hence the negation: for
    // "a/b" the left side becomes false, which equals ok.
    for (const auto& c : cases) EXPECT_EQ(!engine::checkEventId(c.id), c.ok) << c.id;
}

TEST_F(Clients, EventsGoToTheJournalAndBadOnesAreDroppedWithOneWarning) {
    engine::LocalGameAnalytics ga(context, {});
    ga.initialize();
    ga.addDesignEvent("homePage:shop:3");
    ga.addDesignEvent("homePage:rename:");  // dropped
    // The empty last part is allowed here and left out of the record: the line read back has the
    // two parts "continuePage" and "skip". In a design event an empty part between or after colons
    // makes the id bad.
    ga.addProgressionEvent(engine::ProgressionStatus::Fail, "continuePage", "skip", "");
    ga.addProgressionEvent(engine::ProgressionStatus::Complete, "percent", "1", "0.5");
    // The colon that separates parts may not stand inside one, so "level:3" costs the whole event.
    ga.addProgressionEvent(engine::ProgressionStatus::Start, "game", "level:3", "");  // dropped
    ga.addResourceEvent(engine::ResourceFlow::Source, "gold", 50.0f, "double_reward", "videoAd");
    ga.addBusinessEvent("USD", 99, "gems", "pack_1", "shop", "receipt-text", "sig-text");
    // One warning for each dropped event: "homePage:rename:" and "level:3".
    EXPECT_EQ(warnings(), 2);
    EXPECT_TRUE(log.contains("design event \"homePage:rename:\" dropped"));
    const auto got = lines();
    // Seven events were added and two dropped. This is an ASSERT because the indexing below needs
    // all five lines to be there.
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[0]["identifier"], "homePage:shop:3");
    EXPECT_EQ(got[1]["parts"], nlohmann::json::array({"continuePage", "skip"}));
    EXPECT_EQ(got[1]["status"], "Fail");
    EXPECT_EQ(got[2]["parts"], nlohmann::json::array({"percent", "1", "0.5"}));
    // The JSON library holds 50 and 50.0 to be equal, so the text is compared instead: it shows
    // that the amount was written as a floating-point number.
    EXPECT_EQ(got[3]["amount"].dump(), "50.0");
    EXPECT_EQ(got[4]["receipt"], "receipt-text");
    // A set keeps equal ids once, so its size matches the number of lines only if no two events
    // share an id.
    std::set<std::string> ids;
    for (const auto& line : got) {
        EXPECT_EQ(line["client"], "game-analytics");
        EXPECT_EQ(line["session"], journal.session());
        ids.insert(line["id"].get<std::string>());
    }
    EXPECT_EQ(ids.size(), got.size());
}

TEST_F(Clients, RemoteConfigurationIsReadOnceASecondAndChangesAreAnnounced) {
    const fs::path file = dir / engine::LocalGameAnalytics::kRemoteConfigFile;
    engine::LocalGameAnalytics ga(context, file);
    int told = 0;
    ga.onRemoteConfigsUpdated([&] { ++told; });
    ga.initialize();
    // With no file there, the client is not ready, the caller's default comes back, and no warning
    // is given: the first step below still expects a total of 0.
    EXPECT_FALSE(ga.isRemoteConfigsReady());
    EXPECT_EQ(ga.getRemoteConfigsValueAsString("LevelTest", "0"), "0");

    // The unnamed stream is closed at the end of the statement, so the text is on disk before the
    // next tick looks for it.
    std::ofstream(file) << R"({"LevelTest": "7"})";
    // The body runs before the increment part, so each round is a frame and then a tick. 59 frames
    // of 1/60 s make about 0.983 s, just short of a second; the 0.02 s that follow bring it to
    // about 1.003 s.
    for (int i = 0; i < 59; ++i, ga.tick()) frame();
    EXPECT_FALSE(ga.isRemoteConfigsReady());  // not looked at again before a second has passed
    frame(0.02);
    ga.tick();
    EXPECT_TRUE(ga.isRemoteConfigsReady());
    EXPECT_EQ(ga.getRemoteConfigsValueAsString("LevelTest", "0"), "7");
    // The first successful load counts as a change too, so the callback has run once before the
    // steps begin.
    EXPECT_EQ(told, 1);

    // told and warnings are totals since the start of the test, so a step that changes nothing
    // repeats the numbers of the one before.
    struct Step {
        const char* text;  // nullptr: remove the file
        std::string value;
        int told;
        int warnings;
    };
    // The steps build on each other. The value 8 arrives in the second and told goes to 2; the
    // number 9, the broken text and the removal leave both alone; the empty object is a valid file
    // without the key, so told goes to 3 and the default "0" returns.
    const Step steps[] = {
        {R"({"LevelTest": "7"})", "7", 1, 0},  // rewritten unchanged: no news
        {R"({"LevelTest": "8", "Other": "x"})", "8", 2, 0},
        {R"({"LevelTest": 9})", "8", 2, 1},  // not a string: last good values stay
        {"{broken", "8", 2, 2},              // one warning per corrupt version
        {nullptr, "8", 2, 2},                // gone: values stay
        {R"({})", "0", 3, 2},                // key gone: the default
    };
    for (const auto& s : steps) {
        if (s.text)
            std::ofstream(file) << s.text;
        else
            fs::remove(file);
        // A different size or time stamp tells a new version; step over a second twice.
        for (int i = 0; i < 2; ++i, ga.tick()) frame(1.0);
        EXPECT_EQ(ga.getRemoteConfigsValueAsString("LevelTest", "0"), s.value) << s.text;
        EXPECT_EQ(told, s.told) << (s.text ? s.text : "(removed)");
        EXPECT_EQ(warnings(), s.warnings) << (s.text ? s.text : "(removed)");
    }
}

TEST_F(Clients, ACorruptFileAtStartLeavesRemoteConfigurationNotReady) {
    const fs::path file = dir / engine::LocalGameAnalytics::kRemoteConfigFile;
    // Valid JSON, but an array where an object is needed. Unlike a missing file, this costs a
    // warning.
    std::ofstream(file) << "[1, 2]";
    engine::LocalGameAnalytics ga(context, file);
    ga.initialize();
    EXPECT_FALSE(ga.isRemoteConfigsReady());
    EXPECT_EQ(warnings(), 1);
}

// What is put where the file should be must never stall the frame or cost memory: a pipe, a
// folder and an oversized file are each refused once, unread, and the values stay as they were.
TEST_F(Clients, WhatIsNotASmallRegularFileIsRefusedOnceAndUnread) {
    const fs::path file = dir / engine::LocalGameAnalytics::kRemoteConfigFile;
    std::ofstream(file) << R"({"LevelTest": "4"})";
    engine::LocalGameAnalytics ga(context, file);
    ga.initialize();
    // The value "4" has to be loaded first, as each case below proves that it outlives the
    // refusal. initialize() reads the file itself, without a tick.
    ASSERT_TRUE(ga.isRemoteConfigsReady());

    struct Case {
        const char* what;
        std::function<void()> make;
        const char* why;
    };
    // An ASSERT inside a lambda leaves only that lambda, not the test.
    const Case cases[] = {
        {"a pipe without a writer", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); },
         "is not a regular file"},
        {"a folder", [&] { fs::create_directory(file); }, "is a directory"},
        {"a file one byte too large",
         [&] {
             // The text is well-formed JSON with a string value, so its size is the one thing
             // wrong with it.
             std::string big = R"({"LevelTest": ")";
             // The opening is 15 bytes, so the filling is 65536 - 15 - 1 = 65520 and the closing
             // quote and brace add 2: 65537 bytes in all, one over the limit.
             big += std::string(engine::kMaxRemoteConfigBytes - big.size() - 1, 'x') + "\"}";
             std::ofstream(file) << big;
         },
         "more than the 65536 bytes allowed"},
    };
    int expected = warnings();
    for (const auto& c : cases) {
        // remove_all also takes away the folder that an earlier case left, so each case starts
        // with nothing at the path.
        fs::remove_all(file);
        c.make();
        for (int i = 0; i < 3; ++i, ga.tick()) frame(1.0);  // looked at three times
        ++expected;
        EXPECT_EQ(warnings(), expected) << c.what;
        // Three looks at the same thing must give one line. The reasons differ from case to case,
        // so a count over the whole log is enough.
        EXPECT_EQ(log.countOf(c.why), 1) << c.what;
        EXPECT_EQ(ga.getRemoteConfigsValueAsString("LevelTest", "0"), "4") << c.what;
    }
}

// A key is quoted in the warning, so a key made of control characters cannot forge log lines.
TEST(RemoteConfigText, RefusesAllOfAnObjectWithOneValueThatIsNotAString) {
    struct Case {
        std::string text;
        std::string problem;
        size_t values;
    };
    // An empty problem means the text was accepted. In the third row "a" is good but is discarded
    // along with "b", so a caller gets all values or none. In the fourth the JSON escape decodes
    // to a real line feed, and the problem text shows it as a backslash and an n again.
    const Case cases[] = {
        {R"({"a": "1", "b": "2"})", "", 2},
        {R"({})", "", 0},
        {R"({"a": "1", "b": 2})", R"(field "b" is not a string)", 0},
        {R"({"a\nwarn: forged": 1})", R"(field "a\nwarn: forged" is not a string)", 0},
        {R"(["a"])", "is not a JSON object", 0},
        {"", "is not a JSON object", 0},
    };
    for (const auto& c : cases) {
        const auto parsed = engine::parseRemoteConfig(c.text);
        EXPECT_EQ(parsed.problem, c.problem) << c.text;
        EXPECT_EQ(parsed.values.size(), c.values) << c.text;
    }
}

TEST_F(Clients, TheSocialClientFinishesInitialisingOnALaterFrame) {
    engine::LocalSocialClient social(context, "app-42");
    int done = 0;
    social.init([&] { ++done; }, [](bool) {});
    // No frame() has passed since init(), so this tick must not finish the start.
    social.tick();  // the same frame: not yet
    EXPECT_EQ(done, 0);
    EXPECT_FALSE(social.isInitialized());
    frame();
    social.tick();
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(social.isInitialized());
    social.activateApp();
    // A second client on the same context writes to the same journal, so its event follows the
    // activation in the file.
    engine::LocalEventLog second(context);
    second.logEvent(second.loginEventName());
    const auto got = lines();
    // Just the activation and the login: initialising leaves no line in the journal.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0]["kind"], "app_activation");
    EXPECT_EQ(got[1]["name"], "login");
}

TEST_F(Clients, ACallbackThatThrowsIsLoggedAndTheFrameGoesOn) {
    engine::LocalSocialClient social(context, "");
    social.init([] { throw std::runtime_error("bad callback"); }, [](bool) {});
    frame();
    // init() takes the callback without running it; it throws inside this tick, which has to catch
    // it and log its message.
    EXPECT_NO_THROW(social.tick());
    EXPECT_TRUE(log.contains("bad callback"));
}

TEST(Journal, ATornLastLineIsEndedAndIdsDifferBetweenSessions) {
    const fs::path dir = testing_files::freshTestDir();
    engine::Log log{engine::LogLevel::Error};
    const fs::path file = dir / engine::EventJournal::kFileName;
    std::string first, second;
    {
        // The inner scope destroys the journal before the test writes to the same file through its
        // own stream.
        engine::EventJournal j(log, file);
        first = j.append({{"kind", "x"}}, 0.0);
    }
    // No line feed follows, so the next record would be glued to this fragment if the new journal
    // did not end the line first.
    std::ofstream(file, std::ios::app) << "{\"half";  // a write cut short by a kill
    {
        engine::EventJournal j(log, file);
        second = j.append({{"kind", "y"}}, 0.0);
    }
    // Both are the first event of their session, with the same time 0.0, so neither a counter nor
    // the time alone could tell them apart.
    EXPECT_NE(first, second);
    std::istringstream in(testing_files::readFile(file));
    std::vector<std::string> text;
    for (std::string line; std::getline(in, line);) text.push_back(line);
    // The first record, the fragment on a line of its own, and the second record.
    ASSERT_EQ(text.size(), 3u);
    EXPECT_EQ(text[1], "{\"half");
    EXPECT_EQ(nlohmann::json::parse(text[2])["id"], second);
}

TEST(ClientSettings, FileAndCommandLineGiveTheKeysAndTheLogNeverSeesASecret) {
    struct Case {
        const char* file;  // nullptr: no file
        std::vector<std::pair<std::string, std::string>> overrides;
        std::string gameKey, secret, url;
        int warnings;
    };
    // Each refused entry costs one warning and leaves its field empty or at the file's value:
    // OTHERSECRET does not replace TOPSECRET. In the row with game_key 5, the number and the
    // unknown "colour" make two warnings, while social_app_id is accepted silently. A file that is
    // not JSON does not stop the command line from supplying g2.
    const Case cases[] = {
        {nullptr, {}, "", "", "", 0},
        {R"({"game_key": "g1", "secret_key": "TOPSECRET", "collector_url": "http://h/"})",
         {},
         "g1",
         "TOPSECRET",
         "http://h/",
         0},
        // A secret on the command line is refused (the process list shows it to anyone).
        {R"({"game_key": "g1", "secret_key": "TOPSECRET"})",
         {{"secret_key", "OTHERSECRET"}, {"nope", "x"}},
         "g1",
         "TOPSECRET",
         "",
         2},
        // An address that is no http(s) URL is refused when the keys are read.
        {R"({"secret_key": "TOPSECRET", "collector_url": "ftp://h/"})", {}, "", "TOPSECRET", "", 1},
        {R"({"secret_key": "TOPSECRET"})",
         {{"collector_url", "http://:80/x"}},
         "",
         "TOPSECRET",
         "",
         1},
        {R"({"secret_key": "TOPSECRET"})",
         {{"collector_url", "http://h:99999/"}},
         "",
         "TOPSECRET",
         "",
         1},
        {R"({"secret_key": "TOPSECRET"})",
         {{"collector_url", "http://h/a b"}},
         "",
         "TOPSECRET",
         "",
         1},
        {R"({"secret_key": "TOPSECRET"})",
         {{"collector_url", "https://[::1]:8443/e"}},
         "",
         "TOPSECRET",
         "https://[::1]:8443/e",
         0},
        {R"({"game_key": 5, "colour": "red", "social_app_id": "a"})", {}, "", "", "", 2},
        {"not json", {{"game_key", "g2"}}, "g2", "", "", 1},
    };
    for (const auto& c : cases) {
        const fs::path dir = testing_files::freshTestDir();
        if (c.file) std::ofstream(dir / engine::ServiceConfig::kFileName) << c.file;
        engine::Log log{engine::LogLevel::Error};
        log.setCapture(true);
        const engine::ServiceConfig got = engine::loadServiceConfig(log, dir, c.overrides);
        const std::string label = c.file ? c.file : "(no file)";
        EXPECT_EQ(got.gameKey, c.gameKey) << label;
        EXPECT_EQ(got.secretKey, c.secret) << label;
        EXPECT_EQ(got.collectorUrl, c.url) << label;
        EXPECT_EQ(log.count(engine::LogLevel::Warning), c.warnings) << label;
        // The description is made from settings that hold the real secret and is logged before the
        // scan, so the scan covers it along with the warnings.
        log.info(got.describe());
        // The secrets' values, not the word: a warning may name the secret's variable.
        for (const auto& line : log.captured())
            for (const char* secret : {"TOPSECRET", "OTHERSECRET"})
                EXPECT_EQ(line.text.find(secret), std::string::npos) << line.text;
    }
}

TEST(BatchSignature, MatchesTheKnownDigests) {
    struct Case {
        std::string key, message, hexDigest;
    };
    // Test cases 2 and 6 of RFC 4231. "Jefe" is shorter than the 64-byte block and is padded with
    // zeros; the 131-byte key is longer and must be hashed down to 32 bytes first, so the two rows
    // take different paths through the key setup.
    const Case cases[] = {
        {"Jefe", "what do ya want for nothing?",
         "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(engine::hex(engine::hmacSha256(c.key, c.message)), c.hexDigest);
    // Plain digests around the block edges, where padding goes wrong first.
    EXPECT_EQ(engine::hex(engine::sha256("abc")),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // With no message bytes, the one block hashed is padding alone.
    EXPECT_EQ(engine::hex(engine::sha256("")),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    // The message is 56 bytes. The end marker and the 8-byte length bring it to 65, one more than
    // a block holds, so the padding has to run on into a second block.
    EXPECT_EQ(
        engine::hex(engine::sha256("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")),
        "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    // The encoding is of the 32 raw bytes, not of their hex text: the first three, ba 78 16,
    // become "ungW". 32 bytes leave two over after ten groups of three, hence the single "=" at
    // the end.
    EXPECT_EQ(engine::base64(engine::sha256("abc")),
              "ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0=");
}

}  // namespace
