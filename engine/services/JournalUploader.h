// Sends the analytics journal to a collector in batches, from a worker thread.
//
// How far it got is a byte position in the journal, kept in DIR/analytics-upload.json and
// replaced atomically only after the collector acknowledged a batch. A crash, a kill or a
// failed request therefore never skips an event; at worst the last batch is sent again, and
// the collector recognises its events by their ids. A failed request is retried after a
// back-off that doubles up to a cap. Lines that do not parse (torn by a crash) are skipped.
// Batches are POSTed as {"events": [...]} with an "X-Signature" header holding the base64
// HMAC-SHA-256 of the body under the secret key, so the key itself is never sent.
//
// The worker never touches the engine: its log lines wait in a queue that the main thread
// empties at a frame boundary.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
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
    std::filesystem::path journal;  // DIR/analytics.jsonl
    std::filesystem::path state;    // DIR/analytics-upload.json
    size_t maxBatchEvents = 100;
    size_t maxBatchBytes = 256 * 1024;
    double firstRetrySeconds = 2.0;
    double maxRetrySeconds = 300.0;
    double idleLookSeconds = 5.0;  // how often an idle worker looks for new lines by itself
};

class JournalUploader {
public:
    static constexpr const char* kStateFileName = "analytics-upload.json";

    JournalUploader(UploadSettings settings, std::unique_ptr<HttpPoster> poster);
    ~JournalUploader();  // stops the worker
    JournalUploader(const JournalUploader&) = delete;
    JournalUploader& operator=(const JournalUploader&) = delete;

    enum class Step { Idle, Sent, Failed };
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

    // The wait after `failures` failed attempts in a row: first, doubled each time, capped.
    static double retryDelay(int failures, double first, double cap);

    // The saved position (0 when none), for tests.
    std::uint64_t savedOffset() const;

private:
    struct Position {
        std::uint64_t offset = 0;
        std::uint64_t fileId = 0;  // device and inode of the journal it belongs to
    };
    Position loadPosition() const;
    bool savePosition(const Position& p);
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
};

}  // namespace engine
