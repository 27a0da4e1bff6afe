// Sends the analytics journal to a collector in batches, from a worker thread.
//
// How far it got is a byte position in the journal, kept with the back-off and the drop
// counts in DIR/analytics-upload.json (JournalState) and replaced atomically only after the
// collector acknowledged a batch. A crash, a kill or a failed request therefore never skips an
// event; at worst the last batch is sent again, and the collector recognises its events by
// their ids. Lines that do not parse (torn by a crash) are skipped. Batches are POSTed as
// {"events": [...]} with an "X-Signature" header holding the base64 HMAC-SHA-256 of the body
// under the secret key, so the key itself is never sent; without a secret nothing is sent.
//
// The answer decides (UploadRetry): a batch the collector refuses (3xx, 4xx but 408 and 429)
// is set aside in DIR/analytics-quarantine.jsonl, counted, never sent again, and the queue
// goes on; no answer, 408, 429 and 5xx back off exponentially with jitter, at least as long
// as a Retry-After asks. The back-off is kept in the state, so a launch does not restart it.
//
// The worker never touches the engine: its log lines wait in a queue that the main thread
// empties at a frame boundary.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "HttpPost.h"
#include "engine/core/Log.h"

namespace engine {

struct UploadSettings {
    std::string url;
    std::string secretKey;
    std::filesystem::path journal;     // DIR/analytics.jsonl
    std::filesystem::path state;       // DIR/analytics-upload.json
    std::filesystem::path quarantine;  // DIR/analytics-quarantine.jsonl; empty: next to state
    size_t maxBatchEvents = 100;
    size_t maxBatchBytes = 256 * 1024;
    double firstRetrySeconds = 2.0;
    double maxRetrySeconds = 300.0;
    double idleLookSeconds = 5.0;  // how often an idle worker looks for new lines by itself
    // Wall-clock seconds (Unix time) and a random number in [0, 1), for the back-off's
    // deadline and its jitter; the system clock and a seeded generator when not given.
    std::function<double()> wallClock;
    std::function<double()> random01;
};

class JournalUploader {
public:
    static constexpr const char* kStateFileName = "analytics-upload.json";

    JournalUploader(UploadSettings settings, std::unique_ptr<HttpPoster> poster);
    ~JournalUploader();  // stops the worker
    JournalUploader(const JournalUploader&) = delete;
    JournalUploader& operator=(const JournalUploader&) = delete;

    enum class Step {
        Idle,         // nothing new to send (or no secret to sign with)
        Sent,         // a batch was acknowledged (or held no event)
        Quarantined,  // a batch was refused and set aside; the queue goes on
        Failed,       // no acknowledgement: the back-off in the state says when to try again
    };
    // One piece of work, blocking: the next batch after the saved position is sent and, once
    // acknowledged, the new position saved. Idle when there is nothing new. The worker runs
    // this; tests call it directly.
    Step sendNextBatch();

    void start();
    // Ends the worker, cancelling a request in flight; returns promptly.
    void stop();
    // New lines were written: an idle worker looks now rather than later.
    void wake();

    // Log lines of the worker, for the main thread to write.
    std::vector<LogLine> takeMessages();

    // The wait after `failures` failed attempts in a row before jitter: first, doubled each
    // time, capped.
    static double retryDelay(int failures, double first, double cap);

    // The saved position (0 when none), for tests.
    std::uint64_t savedOffset() const;
    // Seconds until the saved back-off allows the next attempt (0: now).
    double secondsUntilNextAttempt() const;

private:
    struct Position {
        std::uint64_t offset = 0;
        std::uint64_t fileId = 0;  // device and inode of the journal it belongs to
    };
    Position loadPosition() const;
    bool savePosition(const Position& p, std::uint64_t quarantined = 0);
    bool quarantine(const std::string& events, long status, size_t count);
    Step failed(const HttpResult& result);
    double now() const;
    void say(LogLevel level, std::string text);
    void run();

    UploadSettings mSettings;
    std::unique_ptr<HttpPoster> mPoster;
    std::atomic<bool> mStopping{false};
    std::thread mWorker;
    std::mutex mMutex;
    std::condition_variable mWake;
    bool mWoken = false;
    std::vector<LogLine> mMessages;
    std::string mLastFailure;  // said once, not at every retry
    bool mSaidNoSecret = false;
    bool mSaidQuarantine = false;
};

}  // namespace engine
