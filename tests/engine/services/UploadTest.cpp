// Uploading the journal to a collector on the loopback address: nothing lost, nothing counted
// twice, through failed requests, a killed sender and a stopped worker.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>

#include "Collector.h"
#include "TestFiles.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/services/EventJournal.h"
#include "engine/services/HttpPost.h"
#include "engine/services/JournalState.h"
#include "engine/services/JournalUploader.h"
#include "engine/services/UploadRetry.h"

namespace {

namespace fs = std::filesystem;
using engine::JournalUploader;
using testing_services::Collector;

constexpr const char* kSecret = "s3cret-signing-key";

struct Upload : ::testing::Test {
    fs::path dir = testing_files::freshTestDir();
    engine::Log log{engine::LogLevel::Error};
    Collector collector{kSecret};
    std::set<std::string> written;  // ids of every event in the journal

    void writeEvents(int count) {
        engine::EventJournal journal(log, dir / engine::EventJournal::kFileName);
        for (int i = 0; i < count; ++i)
            written.insert(journal.append({{"kind", "design"}, {"identifier", "a:b"}}, i * 0.5));
    }
    engine::UploadSettings settings() const {
        engine::UploadSettings s;
        s.url = collector.url();
        s.secretKey = kSecret;
        s.journal = dir / engine::EventJournal::kFileName;
        s.state = dir / JournalUploader::kStateFileName;
        s.maxBatchEvents = 4;
        s.firstRetrySeconds = 0.01;
        s.idleLookSeconds = 0.01;
        s.wallClock = [this] { return clock; };
        s.random01 = [this] { return random; };
        return s;
    }
    double clock = 1'000'000.0;  // the wall time the uploader sees, moved by hand
    double random = 0.0;         // its jitter draw
    engine::JournalState state() const {
        return engine::loadJournalState(dir / JournalUploader::kStateFileName);
    }
    std::vector<std::string> quarantinedIds() const {
        std::vector<std::string> ids;
        std::ifstream in(dir / engine::kQuarantineFileName);
        for (std::string line; std::getline(in, line);) {
            const auto doc = nlohmann::json::parse(line);  // kept: the loop reads into it
            for (const auto& e : doc["events"]) ids.push_back(e["id"]);
        }
        return ids;
    }
    std::unique_ptr<JournalUploader> uploader() const {
        return std::make_unique<JournalUploader>(settings(),
                                                 std::make_unique<engine::CurlPoster>());
    }
    // Sends until there is nothing left; failures are simply tried again.
    static void drain(JournalUploader& u) {
        for (int guard = 0; guard < 200; ++guard)
            if (u.sendNextBatch() == JournalUploader::Step::Idle) return;
        FAIL() << "the upload never ran out of work";
    }
    void expectEveryEventOnce() {
        const auto got = collector.received();
        std::set<std::string> ids;
        for (const auto& [id, times] : got) ids.insert(id);
        EXPECT_EQ(ids, written);  // all arrived, and nothing that was never written
        EXPECT_EQ(collector.badSignatures(), 0);
        EXPECT_EQ(collector.everything().find(kSecret), std::string::npos);
    }
    std::uintmax_t journalSize() const {
        return fs::file_size(dir / engine::EventJournal::kFileName);
    }
};

TEST_F(Upload, EveryEventArrivesThroughFailuresAndAKillMidUpload) {
    writeEvents(18);
    collector.failEveryOther(true);
    drain(*uploader());
    EXPECT_GT(collector.failedOnPurpose(), 0);
    expectEveryEventOnce();

    // More play, then the game is killed after a batch went out and before its position was
    // saved: the collector has the batch but the game never heard back.
    writeEvents(10);
    collector.failEveryOther(false);
    const std::uint64_t before = uploader()->savedOffset();
    collector.holdNextAnswer();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        uploader()->sendNextBatch();
        ::_exit(0);
    }
    collector.waitUntilHeld();
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(uploader()->savedOffset(), before);

    // Started again, the game sends that batch once more; the collector knows it by its ids.
    auto again = uploader();
    drain(*again);
    expectEveryEventOnce();
    int repeated = 0;
    for (const auto& [id, times] : collector.received()) repeated += times > 1;
    EXPECT_EQ(repeated, 4);  // exactly the batch that was in flight
    EXPECT_EQ(again->savedOffset(), journalSize());
}

// libcurl is loaded at the first post: a machine without it plays on and keeps its events.
TEST_F(Upload, WithoutLibcurlAPostSaysWhyAndTheEventsStay) {
    writeEvents(3);
    const std::vector<std::string> missing = {"libswell-no-such-curl.so.4"};
    const std::atomic<bool> cancel{false};
    const engine::HttpResult r =
        engine::CurlPoster(missing).post(collector.url(), "{}", {}, cancel);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.error.find("libcurl could not be loaded (libswell-no-such-curl.so.4"),
              std::string::npos)
        << r.error;

    JournalUploader u(settings(), std::make_unique<engine::CurlPoster>(missing));
    EXPECT_EQ(u.sendNextBatch(), JournalUploader::Step::Failed);
    EXPECT_EQ(u.savedOffset(), 0u);
    EXPECT_TRUE(collector.received().empty());

    // A name that does not load is passed over for the next one.
    JournalUploader second(settings(),
                           std::make_unique<engine::CurlPoster>(std::vector<std::string>{
                               missing[0], "libcurl.so.4", "libcurl-gnutls.so.4"}));
    drain(second);
    expectEveryEventOnce();
}

TEST_F(Upload, TheWorkerSendsInTheBackgroundAndStopsAtOnceMidRequest) {
    writeEvents(9);
    auto u = uploader();
    u->start();
    collector.waitForIds(9);
    collector.holdNextAnswer();
    writeEvents(3);
    u->wake();
    collector.waitUntilHeld();
    u->stop();  // returns although the collector never answers
    EXPECT_LT(u->savedOffset(), journalSize());
    drain(*uploader());
    expectEveryEventOnce();
}

TEST_F(Upload, DamagedLinesAreSkippedAndTheRestArrives) {
    writeEvents(3);
    // A crash mid-write leaves half a line; the next session ends it and goes on.
    std::ofstream(dir / engine::EventJournal::kFileName, std::ios::app) << "{\"id\":\"torn";
    writeEvents(3);
    std::ofstream(dir / engine::EventJournal::kFileName, std::ios::app) << "not json\n";
    auto u = uploader();
    drain(*u);
    expectEveryEventOnce();
    bool warned = false;
    for (const auto& m : u->takeMessages())
        warned = warned || m.text.find("damaged journal line") != std::string::npos;
    EXPECT_TRUE(warned);
}

TEST_F(Upload, ANewJournalIsSentFromItsStart) {
    writeEvents(5);
    drain(*uploader());
    fs::remove(dir / engine::EventJournal::kFileName);
    written.clear();
    writeEvents(2);  // shorter than the saved position
    drain(*uploader());
    const auto got = collector.received();
    for (const auto& id : written) EXPECT_EQ(got.count(id), 1u) << id;
}

// The position file is read like every other file: a pipe with no writer or a link to an
// endless device there is refused at once, not waited on or read into memory, and the
// upload starts from the journal's beginning.
TEST_F(Upload, APositionFileThatIsAPipeOrADeviceIsRefusedNotRead) {
    writeEvents(4);
    const fs::path state = dir / JournalUploader::kStateFileName;
    for (const char* kind : {"fifo", "zero device"}) {
        SCOPED_TRACE(kind);
        fs::remove(state);
        if (std::string(kind) == "fifo")
            ASSERT_EQ(::mkfifo(state.c_str(), 0600), 0);
        else
            fs::create_symlink("/dev/zero", state);
        auto u = uploader();
        EXPECT_EQ(u->savedOffset(), 0u);
        EXPECT_EQ(u->secondsUntilNextAttempt(), 0.0);
        u->sendNextBatch();  // sends; saving the position there is refused, not hung on
        EXPECT_EQ(fs::symlink_status(state).type(),
                  std::string(kind) == "fifo" ? fs::file_type::fifo : fs::file_type::symlink);
    }
    fs::remove(state);
    drain(*uploader());
    expectEveryEventOnce();
}

// A batch the collector refuses for good is set aside, counted and never sent again, and the
// batches behind it go on arriving.
TEST_F(Upload, RefusedBatchesAreQuarantinedWhileLaterOnesArrive) {
    for (const int status : {400, 413, 301, 404}) {
        SCOPED_TRACE(status);
        fs::remove_all(dir);
        fs::create_directories(dir);
        written.clear();
        writeEvents(12);  // three batches of four
        const size_t before = collector.received().size();
        collector.answerNext(1, status);
        auto u = uploader();
        EXPECT_EQ(u->sendNextBatch(), JournalUploader::Step::Quarantined);
        drain(*u);
        const std::vector<std::string> aside = quarantinedIds();
        ASSERT_EQ(aside.size(), 4u);
        EXPECT_EQ(collector.received().size(), before + 8);
        for (const auto& id : aside) {
            EXPECT_EQ(written.count(id), 1u);
            EXPECT_EQ(collector.received().count(id), 0u) << "a refused batch was sent again";
        }
        EXPECT_EQ(state().quarantined, 4u);
        EXPECT_EQ(state().failures, 0);
        EXPECT_EQ(u->savedOffset(), journalSize());
        int warned = 0;
        for (const auto& m : u->takeMessages())
            warned += m.text.find("refused a batch") != std::string::npos;
        EXPECT_EQ(warned, 1);
    }
}

// No answer, 408, 429 and 5xx: the batch stays, and the next attempt waits out a jittered
// back-off, or the collector's Retry-After when that is longer.
TEST_F(Upload, RetriesBackOffWithJitterAndHonourRetryAfter) {
    struct Case {
        int status;
        const char* retryAfter;
        double random;
        double wait;  // seconds from the failure to the next attempt
    };
    const Case cases[] = {
        {503, "", 0.0, 0.01},
        {503, "", 0.5, 0.0075},
        {408, "", 0.999, 0.005005},
        {429, "7", 0.0, 7.0},
        {429, "0", 0.3, 0.0085},
        {502, "soon", 0.0, 0.01},
        {429, "Mon, 12 Jan 1970 14:20:10 GMT", 0.0, 2010.0},
    };
    writeEvents(4);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.status) + " " + c.retryAfter);
        fs::remove(dir / JournalUploader::kStateFileName);
        random = c.random;
        collector.answerNext(1, c.status, c.retryAfter);
        auto u = uploader();
        EXPECT_EQ(u->sendNextBatch(), JournalUploader::Step::Failed);
        EXPECT_EQ(state().failures, 1);
        EXPECT_NEAR(state().nextAttempt - clock, c.wait, 1e-6);
        EXPECT_NEAR(u->secondsUntilNextAttempt(), c.wait, 1e-6);
        EXPECT_EQ(u->savedOffset(), 0u);
        EXPECT_TRUE(quarantinedIds().empty());
    }
    // With nobody listening at all.
    engine::UploadSettings s = settings();
    s.url = "http://127.0.0.1:1/events";
    JournalUploader nobody(s, std::make_unique<engine::CurlPoster>());
    EXPECT_EQ(nobody.sendNextBatch(), JournalUploader::Step::Failed);
    EXPECT_EQ(state().failures, 2);
}

// The back-off is kept in the state: a new launch waits out what is left of it and goes on
// doubling, rather than starting again at the first wait.
TEST_F(Upload, TheBackOffSurvivesALaunch) {
    writeEvents(4);
    collector.answerNext(3, 503);
    uploader()->sendNextBatch();
    uploader()->sendNextBatch();  // a second launch, at once
    EXPECT_EQ(state().failures, 2);
    EXPECT_NEAR(uploader()->secondsUntilNextAttempt(), 0.02, 1e-9);
    clock += 0.015;
    EXPECT_NEAR(uploader()->secondsUntilNextAttempt(), 0.005, 1e-9);
    clock += 0.005;
    EXPECT_EQ(uploader()->secondsUntilNextAttempt(), 0.0);
    uploader()->sendNextBatch();
    EXPECT_EQ(state().failures, 3);
    EXPECT_NEAR(state().nextAttempt - clock, 0.04, 1e-9);
    // A deadline a clock put back would leave years away is not believed.
    clock -= 1e9;
    EXPECT_LE(uploader()->secondsUntilNextAttempt(), engine::kMaxRetryAfterSeconds);
    clock += 1e9 + 1;
    drain(*uploader());
    expectEveryEventOnce();
    EXPECT_EQ(state().failures, 0);
}

TEST_F(Upload, NoBatchGoesOutUnsigned) {
    writeEvents(3);
    engine::UploadSettings s = settings();
    s.secretKey.clear();
    JournalUploader u(s, std::make_unique<engine::CurlPoster>());
    EXPECT_EQ(u.sendNextBatch(), JournalUploader::Step::Idle);
    EXPECT_EQ(u.sendNextBatch(), JournalUploader::Step::Idle);
    EXPECT_EQ(collector.requests(), 0);
    int warned = 0;
    for (const auto& m : u.takeMessages())
        warned += m.text.find("no signing secret") != std::string::npos;
    EXPECT_EQ(warned, 1);
    EXPECT_EQ(u.savedOffset(), 0u);  // the journal keeps every event for a signed upload
}

// What the collector acknowledged leaves the journal at the next launch; past the cap the
// oldest events go, counted in the state.
TEST_F(Upload, TheJournalIsCompactedAndKeptWithinItsCap) {
    writeEvents(10);
    drain(*uploader());
    const std::uint64_t oldId = state().fileId;
    {
        engine::EventJournal reopened(log, dir / engine::EventJournal::kFileName);
        EXPECT_EQ(journalSize(), 0u);
        EXPECT_EQ(state().offset, 0u);
        EXPECT_NE(state().fileId, oldId);
        written.insert(reopened.append({{"kind", "design"}}, 0.0));
    }
    drain(*uploader());
    expectEveryEventOnce();

    // Nothing uploads; a cap of 10 events, compacted down to 7 when a run passes it.
    std::vector<std::string> ids;
    {
        engine::EventJournal journal(log, dir / engine::EventJournal::kFileName, 1 << 20, 10);
        for (int i = 0; i < 11; ++i) ids.push_back(journal.append({{"kind", "design"}}, i));
        EXPECT_EQ(journal.droppedOverCap(), 4u);
    }
    std::vector<std::string> kept;
    std::ifstream in(dir / engine::EventJournal::kFileName);
    for (std::string line; std::getline(in, line);)
        kept.push_back(nlohmann::json::parse(line)["id"]);
    EXPECT_EQ(kept, std::vector<std::string>(ids.end() - 7, ids.end()));  // the newest
    EXPECT_EQ(state().overCap, 4u);
    // The byte cap the same way, at the next launch.
    engine::EventJournal small(log, dir / engine::EventJournal::kFileName, 600, 100);
    EXPECT_LE(journalSize(), 600u);
    EXPECT_GT(small.droppedOverCap(), 0u);
    EXPECT_EQ(state().overCap, 4u + small.droppedOverCap());
}

// The game killed at any moment of its upload, over and over: every event arrives, and what
// arrives twice is the same event under the same id.
TEST_F(Upload, KilledAtRandomMomentsNothingIsLostAndRepeatsKeepTheirIds) {
    std::mt19937 pick(26);
    for (int round = 0; round < 6; ++round) {
        writeEvents(9);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // A launch: the journal is compacted, then the worker uploads until killed.
            engine::EventJournal journal(log, dir / engine::EventJournal::kFileName);
            JournalUploader u(settings(), std::make_unique<engine::CurlPoster>());
            u.start();
            for (;;) ::pause();
        }
        std::set<std::string> have;
        for (const auto& [id, times] : collector.received()) have.insert(id);
        const size_t missing = written.size() - have.size();
        collector.waitForIds(have.size() + 1 + pick() % missing);
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
    }
    drain(*uploader());
    expectEveryEventOnce();
}

TEST(UploadBackOff, JitterTakesOffAtMostHalfTheWait) {
    struct Case {
        int failures;
        double random, seconds;
    };
    for (const Case c : {Case{1, 0.0, 2.0}, Case{1, 0.5, 1.5}, Case{1, 0.999999, 1.000001},
                         Case{4, 0.25, 14.0}, Case{20, 1.0, 150.0}, Case{0, 0.7, 0.0}})
        EXPECT_NEAR(engine::backOffSeconds(c.failures, 2.0, 300.0, c.random), c.seconds, 1e-5)
            << c.failures << " " << c.random;
}

TEST(UploadAnswers, EachStatusIsTakenRefusedOrRetried) {
    using engine::Answer;
    for (const auto& [status, want] : std::vector<std::pair<long, Answer>>{{200, Answer::Taken},
                                                                           {204, Answer::Taken},
                                                                           {0, Answer::Retry},
                                                                           {408, Answer::Retry},
                                                                           {429, Answer::Retry},
                                                                           {500, Answer::Retry},
                                                                           {503, Answer::Retry},
                                                                           {301, Answer::Refused},
                                                                           {307, Answer::Refused},
                                                                           {400, Answer::Refused},
                                                                           {401, Answer::Refused},
                                                                           {413, Answer::Refused}})
        EXPECT_EQ(engine::classifyAnswer(status), want) << status;
}

TEST(UploadBackOff, DoublesFromTheFirstWaitUpToTheCap) {
    struct Case {
        int failures;
        double seconds;
    };
    for (const Case c : {Case{0, 0.0}, Case{1, 2.0}, Case{2, 4.0}, Case{5, 32.0}, Case{9, 300.0},
                         Case{1000, 300.0}})
        EXPECT_DOUBLE_EQ(JournalUploader::retryDelay(c.failures, 2.0, 300.0), c.seconds)
            << c.failures;
}

}  // namespace
