// Uploading the journal to a collector on the loopback address: nothing lost, nothing counted
// twice, through failed requests, a killed sender and a stopped worker.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "Collector.h"
#include "TestFiles.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/services/EventJournal.h"
#include "engine/services/HttpPost.h"
#include "engine/services/JournalUploader.h"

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
        return s;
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
