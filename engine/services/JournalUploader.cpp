// Batches of journal lines to the collector.
#include "JournalUploader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>
#include <random>

#include "EventJournal.h"
#include "Hmac.h"
#include "JournalState.h"
#include "UploadRetry.h"
#include "engine/core/AtomicFile.h"
#include "engine/core/FileRead.h"

namespace engine {

namespace {

// Must stay the same formula as idOf in JournalCompaction.cpp: compaction saves that id, and
// sendNextBatch compares it with this one to decide whether the saved offset still applies.
std::uint64_t fileIdOf(const struct stat& st) {
    return (std::uint64_t(st.st_dev) << 40) ^ std::uint64_t(st.st_ino);
}

}  // namespace

JournalUploader::JournalUploader(UploadSettings settings, std::unique_ptr<HttpPoster> poster)
    : mSettings(std::move(settings)), mPoster(std::move(poster)) {
    if (mSettings.quarantine.empty())
        mSettings.quarantine = mSettings.state.parent_path() / kQuarantineFileName;
    if (!mSettings.wallClock)
        mSettings.wallClock = [] {
            return std::chrono::duration<double>(
                       std::chrono::system_clock::now().time_since_epoch())
                .count();
        };
    if (!mSettings.random01) {
        // Held by shared pointer so that the lambda, whose call operator is const, can still
        // advance the generator, and copies of it draw from one sequence.
        auto generator = std::make_shared<std::mt19937_64>(std::random_device{}());
        mSettings.random01 = [generator] {
            return std::uniform_real_distribution<double>(0.0, 1.0)(*generator);
        };
    }
}

// The worker uses this object's members, and destroying a thread that is still joinable would end
// the process.
JournalUploader::~JournalUploader() { stop(); }

double JournalUploader::retryDelay(int failures, double first, double cap) {
    return backOffSeconds(failures, first, cap, 0.0);
}

double JournalUploader::now() const { return mSettings.wallClock(); }

// Messages wait here until takeMessages collects them; past 100 waiting, new ones are dropped. It
// takes mMutex, so no caller may already hold it.
void JournalUploader::say(LogLevel level, std::string text) {
    std::lock_guard lock(mMutex);
    if (mMessages.size() < 100) mMessages.push_back({level, "analytics upload: " + text});
}

std::vector<LogLine> JournalUploader::takeMessages() {
    std::lock_guard lock(mMutex);
    std::vector<LogLine> out;
    out.swap(mMessages);
    return out;
}

JournalUploader::Position JournalUploader::loadPosition() const {
    const JournalState s = loadJournalState(mSettings.state);
    return {s.offset, s.fileId};
}

std::uint64_t JournalUploader::savedOffset() const { return loadPosition().offset; }

double JournalUploader::secondsUntilNextAttempt() const {
    // A deadline already past gives a negative wait, which becomes 0: nextAttempt 1000 at time
    // 1200 is -200, so a batch may go now. A fresh state, with nextAttempt 0, does the same.
    const double wait = loadJournalState(mSettings.state).nextAttempt - now();
    // A deadline further off than any back-off could set (a clock put back): not believed.
    return std::clamp(wait, 0.0, std::max(mSettings.maxRetrySeconds, kMaxRetryAfterSeconds));
}

// Moves the position and clears the back-off in one write. `quarantined` is added to the saved
// count, and the journal's own drop counts pass through unchanged.
bool JournalUploader::savePosition(const Position& p, std::uint64_t quarantined) {
    std::string error;
    const bool ok = updateJournalState(
        mSettings.state,
        [&](JournalState& s) {
            s.offset = p.offset;
            s.fileId = p.fileId;
            s.failures = 0;
            s.nextAttempt = 0.0;
            s.quarantined += quarantined;
        },
        error);
    if (!ok)
        say(LogLevel::Warning, "cannot save how far it got in " + mSettings.state.string() + " (" +
                                   error + "); the last batch will be sent again");
    return ok;
}

// Appends the refused batch as one line, synced, before the position moves past it.
bool JournalUploader::quarantine(const std::string& events, long status, size_t count) {
    // `events` is already a dumped JSON array, so it goes in without quotes and the line stays one
    // whole JSON object.
    const std::string line = "{\"status\":" + std::to_string(status) + ",\"set_aside\":\"" +
                             utcTimestamp() + "\",\"events\":" + events + "}\n";
    const int fd = ::open(mSettings.quarantine.c_str(),
                          O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    bool ok = fd >= 0;
    size_t done = 0;
    // A write may take only part of the line, so the loop goes on from `done`; an interrupted call
    // is repeated, and any other failure ends it.
    while (ok && done < line.size()) {
        const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += static_cast<size_t>(n);
    }
    ok = ok && ::fsync(fd) == 0;
    // Taken before close, which may change errno.
    const std::string why = std::strerror(errno);
    if (fd >= 0) ::close(fd);
    if (!ok) {
        say(LogLevel::Warning, "a refused batch cannot be set aside in " +
                                   mSettings.quarantine.string() + " (" + why +
                                   "); it stays in the journal");
        return false;
    }
    if (!mSaidQuarantine)
        say(LogLevel::Warning, "the collector refused a batch (HTTP " + std::to_string(status) +
                                   "); its " + std::to_string(count) + " event(s) are kept in " +
                                   mSettings.quarantine.string() +
                                   " and not sent again; the queue goes on");
    mSaidQuarantine = true;
    return true;
}

// Counts the failure and saves the time of the next attempt, so the back-off outlasts a restart.
// The position is not touched, so the same events are read again.
JournalUploader::Step JournalUploader::failed(const HttpResult& result) {
    const std::string why = result.status
                                ? "the collector answered HTTP " + std::to_string(result.status)
                                : result.error;
    int failures = 0;
    double wait = 0.0;
    std::string error;
    updateJournalState(
        mSettings.state,
        [&](JournalState& s) {
            // Worked out inside the update, from the count just read under the lock. The longer
            // wait wins: a back-off of 20 s and a Retry-After giving 120 s make it 120 s.
            failures = ++s.failures;
            wait = backOffSeconds(failures, mSettings.firstRetrySeconds, mSettings.maxRetrySeconds,
                                  mSettings.random01());
            wait = std::max(wait, retryAfterSeconds(result.retryAfter, now()));
            s.nextAttempt = now() + wait;
        },
        error);
    // The same reason in a row is said once; a batch taken or set aside clears mLastFailure, so a
    // later failure is said again. A post cut short by stop() is not reported.
    if (why != mLastFailure && !mStopping)
        say(LogLevel::Warning, "a batch was not taken (" + why + "); it will be retried");
    mLastFailure = why;
    return Step::Failed;
}

// Idle means there is nothing to do for now and the state is left alone. Sent means the position
// moved, even if only past damaged lines. Failed and Quarantined both follow an attempt that
// changed or tried to change the state.
JournalUploader::Step JournalUploader::sendNextBatch() {
    if (mSettings.secretKey.empty()) {
        // Unsigned, a batch could come from anyone: nothing goes, the journal keeps it all.
        if (!mSaidNoSecret) say(LogLevel::Warning, "no signing secret, so nothing is sent");
        mSaidNoSecret = true;
        return Step::Idle;
    }
    // Without O_NONBLOCK, opening a pipe found at this path could block the worker before the
    // regular-file check below turns it away.
    const int fd = ::open(mSettings.journal.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return Step::Idle;  // nothing written yet
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return Step::Idle;
    }
    Position at = loadPosition();
    const std::uint64_t fileId = fileIdOf(st);
    // Another journal than the one the position was saved for: start from its beginning
    // (the collector drops what it already has by id).
    if (at.fileId != fileId || at.offset > static_cast<std::uint64_t>(st.st_size))
        at = Position{0, fileId};

    // The offset is at most the file size here, so the subtraction cannot wrap. With a 1000-byte
    // limit, a size of 5300 and an offset of 5000, it reads 300 bytes.
    std::string chunk(std::min<std::uint64_t>(mSettings.maxBatchBytes, st.st_size - at.offset),
                      '\0');
    const ssize_t got = chunk.empty() ? 0 : ::pread(fd, chunk.data(), chunk.size(), at.offset);
    ::close(fd);
    if (got <= 0) return Step::Idle;
    chunk.resize(static_cast<size_t>(got));

    nlohmann::json events = nlohmann::json::array();
    size_t used = 0;
    int torn = 0;
    // Takes whole lines only. If the chunk holds two 40-byte lines, newlines included, and 15
    // bytes of a third, `used` ends at 80 and the third is read again next time.
    while (events.size() < mSettings.maxBatchEvents) {
        const size_t end = chunk.find('\n', used);
        if (end == std::string::npos) break;
        auto event =
            nlohmann::json::parse(chunk.begin() + used, chunk.begin() + end, nullptr, false);
        // An event needs an id because the collector tells repeats apart by it. Empty lines are
        // passed over without being counted as damaged.
        if (event.is_object() && event.contains("id"))
            events.push_back(std::move(event));
        else if (end > used)
            ++torn;
        used = end + 1;
    }
    if (used == 0) {
        // No whole line: either the last one is still being written, or one line is longer
        // than a batch may be, which no collector would take either.
        if (chunk.size() < mSettings.maxBatchBytes) return Step::Idle;
        // Skips one chunk, not the whole line. With a 1000-byte limit, a 2500-byte line loses two
        // chunks this way, and its last 500 bytes are then normally counted as a damaged line.
        say(LogLevel::Warning, "an event longer than a batch may be was skipped");
        used = chunk.size();
    }
    if (torn > 0) say(LogLevel::Warning, std::to_string(torn) + " damaged journal line(s) skipped");
    const Position next{at.offset + used, fileId};
    // Nothing worth posting, but the position must still move, or the same damaged lines would be
    // read for ever.
    if (events.empty()) return savePosition(next) ? Step::Sent : Step::Failed;

    // Dumped once, so the signature covers exactly the bytes that are posted.
    const std::string body = nlohmann::json({{"events", events}}).dump();
    // An "Expect:" header with no value makes libcurl leave that header out, so a larger body does
    // not wait for a "100 Continue" answer.
    const std::vector<std::string> headers = {
        "Content-Type: application/json",
        "Expect:", "X-Signature: " + base64(hmacSha256(mSettings.secretKey, body))};
    const HttpResult result = mPoster->post(mSettings.url, body, headers, mStopping);
    switch (classifyAnswer(result.status)) {
        case Answer::Taken:
            mLastFailure.clear();
            return savePosition(next) ? Step::Sent : Step::Failed;
        case Answer::Refused:
            // The batch is set aside before the position passes it. If that fails, the refusal is
            // handled like any failed attempt and the events stay queued in the journal.
            if (!quarantine(events.dump(), result.status, events.size())) return failed(result);
            mLastFailure.clear();
            return savePosition(next, events.size()) ? Step::Quarantined : Step::Failed;
        case Answer::Retry: break;
    }
    return failed(result);
}

void JournalUploader::start() {
    // Does nothing while a worker exists or when no collector is set. After stop() the thread is
    // no longer joinable, so it can be started again.
    if (mWorker.joinable() || mSettings.url.empty()) return;
    mStopping = false;
    mWorker = std::thread([this] { run(); });
}

void JournalUploader::stop() {
    {
        // The flag is set under the mutex so it cannot change between the worker's check and its
        // sleep, which would lose the notification. The join comes after the lock is released,
        // since the worker needs the mutex to finish.
        std::lock_guard lock(mMutex);
        mStopping = true;
    }
    mWake.notify_all();
    if (mWorker.joinable()) mWorker.join();
}

void JournalUploader::wake() {
    {
        std::lock_guard lock(mMutex);
        mWoken = true;
    }
    mWake.notify_all();
}

void JournalUploader::run() {
    // A back-off from an earlier launch is waited out first.
    Step step = Step::Failed;
    while (!mStopping) {
        double wait = secondsUntilNextAttempt();
        if (wait <= 0.0) {
            step = sendNextBatch();
            // No wait after progress, so a backlog goes out batch after batch until the journal is
            // caught up or an attempt fails.
            if (step == Step::Sent || step == Step::Quarantined) continue;
            wait = step == Step::Failed ? secondsUntilNextAttempt() : mSettings.idleLookSeconds;
        }
        std::unique_lock lock(mMutex);
        // Measured on the steady clock, so a change of the wall clock does not stretch or shorten
        // a sleep already begun.
        const auto until = std::chrono::steady_clock::now() +
                           std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                               std::chrono::duration<double>(wait));
        // A retry waits out its back-off even when woken; an idle worker looks at once.
        mWake.wait_until(lock, until, [&] { return mStopping || (step == Step::Idle && mWoken); });
        // Cleared only after the wait, so a wake() that came during sendNextBatch still makes an
        // idle worker look again at once. One that came during a back-off can be forgotten, as the
        // retry reads the journal anyway.
        mWoken = false;
    }
}

}  // namespace engine
