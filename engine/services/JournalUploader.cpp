// Batches of journal lines to the collector.
#include "JournalUploader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "Hmac.h"

namespace engine {

namespace {

// Reads whole lines from the journal behind a saved byte offset, posts them as one JSON batch and
// saves the new offset once the collector has answered with a 2xx status. The offset is kept in
// the state file with an id mixed from the journal's device and inode, and is read afresh for each
// batch, so a failed step has nothing to undo. The worker goes on at once after progress, waits
// longer after each failure in a row and otherwise sleeps until woken or due to look. The mutex
// guards the message queue and the wake flag; sending happens without it.
std::uint64_t fileIdOf(const struct stat& st) {
    return (std::uint64_t(st.st_dev) << 40) ^ std::uint64_t(st.st_ino);
}

// Writes `text` to `file` so that a crash leaves the old file or the new one, never a mix.
bool replaceAtomically(const std::filesystem::path& file, const std::string& text,
                       std::string& error) {
    // The temporary file lies in the same folder, because a rename is atomic only within one file
    // system.
    const std::filesystem::path tmp = file.string() + ".tmp";
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    // A short write counts as a failure too. The sync comes before the rename: otherwise a crash
    // could leave the new name on a file whose bytes never reached the disk.
    bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ok = ok && ::fsync(fd) == 0;
    if (!ok) error = std::strerror(errno);
    ::close(fd);
    if (ok && std::rename(tmp.c_str(), file.c_str()) != 0) {
        error = std::strerror(errno);
        ok = false;
    }
    if (!ok) {
        std::error_code ec;
        std::filesystem::remove(tmp, ec);
        return false;
    }
    // The rename itself is made durable by syncing the folder.
    const int dir = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace

JournalUploader::JournalUploader(UploadSettings settings, std::unique_ptr<HttpPoster> poster)
    : mSettings(std::move(settings)), mPoster(std::move(poster)) {}

JournalUploader::~JournalUploader() { stop(); }

// With 2 and 300 seconds the waits run 2, 4, 8 and so on to 256 at the eighth failure; the ninth
// would be 512 and becomes 300. The exponent stops at 30, which keeps the power finite in a long
// outage.
double JournalUploader::retryDelay(int failures, double first, double cap) {
    if (failures <= 0) return 0.0;
    return std::min(cap, first * std::pow(2.0, std::min(failures - 1, 30)));
}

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

// A missing or malformed state file gives offset 0 and id 0, which sends the reader to the start
// of the journal.
JournalUploader::Position JournalUploader::loadPosition() const {
    Position p;
    std::ifstream in(mSettings.state, std::ios::binary);
    if (!in) return p;
    std::stringstream text;
    text << in.rdbuf();
    const auto doc = nlohmann::json::parse(text.str(), nullptr, false);
    if (doc.is_object() && doc.contains("offset") && doc["offset"].is_number_unsigned() &&
        doc.contains("file") && doc["file"].is_number_unsigned()) {
        p.offset = doc["offset"].get<std::uint64_t>();
        p.fileId = doc["file"].get<std::uint64_t>();
    }
    return p;
}

std::uint64_t JournalUploader::savedOffset() const { return loadPosition().offset; }

bool JournalUploader::savePosition(const Position& p) {
    const nlohmann::json doc = {{"offset", p.offset}, {"file", p.fileId}};
    std::string error;
    if (replaceAtomically(mSettings.state, doc.dump() + "\n", error)) return true;
    say(LogLevel::Warning, "cannot save how far it got in " + mSettings.state.string() + " (" +
                               error + "); the last batch will be sent again");
    return false;
}

JournalUploader::Step JournalUploader::sendNextBatch() {
    const int fd = ::open(mSettings.journal.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Step::Idle;  // nothing written yet
    struct stat st {};
    ::fstat(fd, &st);
    Position at = loadPosition();
    const std::uint64_t fileId = fileIdOf(st);
    // Another journal than the one the position was saved for: start from its beginning
    // (the collector drops what it already has by id).
    if (at.fileId != fileId || at.offset > static_cast<std::uint64_t>(st.st_size))
        at = Position{0, fileId};

    std::string chunk(std::min<std::uint64_t>(mSettings.maxBatchBytes, st.st_size - at.offset),
                      '\0');
    const ssize_t got = chunk.empty() ? 0 : ::pread(fd, chunk.data(), chunk.size(), at.offset);
    ::close(fd);
    if (got <= 0) return Step::Idle;
    chunk.resize(static_cast<size_t>(got));

    nlohmann::json events = nlohmann::json::array();
    size_t used = 0;
    int torn = 0;
    // For the text {"id":1}, newline, xx, newline, {"id" the first line becomes an event and used
    // is 9; xx is counted as damaged and used is 12; the unfinished tail has no newline and stays
    // for a later call.
    while (events.size() < mSettings.maxBatchEvents) {
        const size_t end = chunk.find('\n', used);
        if (end == std::string::npos) break;
        auto event =
            nlohmann::json::parse(chunk.begin() + used, chunk.begin() + end, nullptr, false);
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
        say(LogLevel::Warning, "an event longer than a batch may be was skipped");
        used = chunk.size();
    }
    if (torn > 0) say(LogLevel::Warning, std::to_string(torn) + " damaged journal line(s) skipped");
    const Position next{at.offset + used, fileId};
    // A batch of blank or damaged lines needs no request, but the position must still move, or the
    // same lines would be read again and again.
    if (events.empty()) return savePosition(next) ? Step::Sent : Step::Failed;

    const std::string body = nlohmann::json({{"events", events}}).dump();
    // The empty Expect header makes libcurl leave out its own, so a larger body does not wait for
    // a 100 Continue answer.
    std::vector<std::string> headers = {"Content-Type: application/json", "Expect:"};
    if (!mSettings.secretKey.empty())
        headers.push_back("X-Signature: " + base64(hmacSha256(mSettings.secretKey, body)));
    const HttpResult result = mPoster->post(mSettings.url, body, headers, mStopping);
    if (!result.ok()) {
        const std::string why = result.status
                                    ? "the collector answered HTTP " + std::to_string(result.status)
                                    : result.error;
        // The same reason is reported once until a batch succeeds or the reason changes; a request
        // cut short by stop() is not reported.
        if (why != mLastFailure && !mStopping)
            say(LogLevel::Warning, "a batch was not taken (" + why + "); it will be retried");
        mLastFailure = why;
        return Step::Failed;
    }
    mLastFailure.clear();
    return savePosition(next) ? Step::Sent : Step::Failed;
}

void JournalUploader::start() {
    if (mWorker.joinable() || mSettings.url.empty()) return;
    mStopping = false;
    mWorker = std::thread([this] { run(); });
}

void JournalUploader::stop() {
    {
        // Set under the mutex so that the flag cannot turn between the worker's check and its
        // sleep, which would lose the notification. The join comes after unlocking, since the
        // worker takes this mutex too.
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
    int failures = 0;
    while (!mStopping) {
        const Step step = sendNextBatch();
        if (step == Step::Sent) {
            failures = 0;
            continue;
        }
        double wait = mSettings.idleLookSeconds;
        if (step == Step::Failed)
            wait = retryDelay(++failures, mSettings.firstRetrySeconds, mSettings.maxRetrySeconds);
        // A wake that arrived during sending is still set here, so an idle worker does not sleep
        // at all and new lines are not left for the next timed look.
        std::unique_lock lock(mMutex);
        const auto until = std::chrono::steady_clock::now() +
                           std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                               std::chrono::duration<double>(wait));
        // A retry waits out its back-off even when woken; an idle worker looks at once.
        mWake.wait_until(lock, until, [&] { return mStopping || (step == Step::Idle && mWoken); });
        mWoken = false;
    }
}

}  // namespace engine
