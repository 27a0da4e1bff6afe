// Appending to the analytics journal.
#include "EventJournal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <random>

#include "JournalCompaction.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
// Keeps analytics events as JSON lines in an append-only file, with a queue in memory for those
// the disk has not taken yet. append stamps an event, queues it and drains the queue from the
// front through writeLine, which keeps the lines in order. The constructor compacts and opens the
// file before the first event, append compacts again once the cap is passed, and the destructor
// makes a last attempt at the queue. A negative mFd means the file is not open. With an empty path
// the lines stay in a bounded list in memory.
constexpr size_t kMaxMemoryLines = 10000;
constexpr size_t kMaxUnwritten = 10000;

std::string newSessionId() {
    std::random_device device;
    std::uint64_t v = (std::uint64_t(device()) << 32) ^ device();
    // Sixteen hex digits and the terminator.
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
    return buf;
}
}  // namespace

std::string utcTimestamp() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    // The part within the second: 1700000000123 gives 123.
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    char buf[80];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, int(ms));
    return buf;
}

EventJournal::EventJournal(Log& log, std::filesystem::path file, std::uint64_t capBytes,
                           std::uint64_t capEvents)
    : mLog(log),
      mFile(std::move(file)),
      mSession(newSessionId()),
      mCapBytes(capBytes),
      mCapEvents(capEvents) {
    if (mFile.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(mFile.parent_path(), ec);
    compact(mCapBytes, mCapEvents);
    open();
    if (mFd < 0) {
        mLog.warn("analytics journal " + mFile.string() + " cannot be opened (" +
                  std::strerror(errno) + "); events are kept in memory until it can");
        return;
    }
    // A line torn by a crash is ended here, so the next line starts on a line of its own.
    const off_t size = ::lseek(mFd, 0, SEEK_END);
    // Preset to a newline, so an empty file or a failed read adds no line end.
    char last = '\n';
    if (size > 0 && ::pread(mFd, &last, 1, size - 1) == 1 && last != '\n')
        (void)writeLine(std::string());
}

EventJournal::~EventJournal() {
    if (mFd >= 0) {
        while (!mUnwritten.empty() && writeLine(mUnwritten.front())) mUnwritten.pop_front();
        ::close(mFd);
    }
    // Whatever is left after the first failed write is counted as lost, in the log and in the
    // state file.
    if (!mUnwritten.empty()) {
        mLog.warn("analytics journal " + mFile.string() + ": " + std::to_string(mUnwritten.size()) +
                  " event(s) could not be written before the game closed and are lost");
        countUnwritten(mUnwritten.size());
    }
}

void EventJournal::open() {
    // O_APPEND sends each write to the end, wherever the constructor's seek left the position;
    // reading is needed for its look at the last byte. On failure mFd is negative, which makes
    // append try again.
    mFd = ::open(mFile.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
}

void EventJournal::countUnwritten(std::uint64_t lost) {
    mDroppedUnwritten += lost;
    std::string error;
    (void)updateJournalState(
        mFile.parent_path() / kJournalStateFileName, [&](JournalState& s) { s.unwritten += lost; },
        error);
}

// The limits kept may be lower than the caps: append passes three quarters of them. Both running
// totals are refreshed here, but a failed stat leaves mBytes as it was.
void EventJournal::compact(std::uint64_t keepBytes, std::uint64_t keepEvents) {
    const CompactionResult r =
        compactJournal(mFile, mFile.parent_path() / kJournalStateFileName, keepBytes, keepEvents);
    if (!r.error.empty())
        mLog.warn("analytics journal " + mFile.string() + " could not be compacted (" + r.error +
                  ")");
    if (r.dropped > 0) {
        mDroppedOverCap += r.dropped;
        mLog.warn("analytics journal " + mFile.string() + ": past its cap of " +
                  std::to_string(mCapBytes) + " bytes or " + std::to_string(mCapEvents) +
                  " events, the oldest " + std::to_string(r.dropped) + " event(s) were dropped");
    }
    struct stat st {};
    if (::stat(mFile.c_str(), &st) == 0) mBytes = static_cast<std::uint64_t>(st.st_size);
    mEvents = r.events;
}

bool EventJournal::writeLine(const std::string& line) {
    const std::string text = line + "\n";
    size_t done = 0;
    while (done < text.size()) {
        // A write may take only part of the text: if 60 of 100 bytes go out, the next round starts
        // at byte 60. An interrupted call is simply repeated.
        const ssize_t n = ::write(mFd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (!mWarned)
                mLog.warn("analytics journal " + mFile.string() + ": write failed (" +
                          std::strerror(errno) + "); events are kept in memory until it works");
            // Silences further warnings until append gets a line out, so a long outage is logged
            // once.
            mWarned = true;
            // Part of the line may be out: end it so the retry starts on a line of its own.
            if (done > 0) (void)::write(mFd, "\n", 1);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// The event is a copy, so the caller's object stays unstamped. Its own values under the four
// stamped keys are overwritten.
std::string EventJournal::append(nlohmann::json event, double gameTime) {
    const std::string id = mSession + "-" + std::to_string(mNext++);
    event["id"] = id;
    event["session"] = mSession;
    event["game_time"] = gameTime;
    event["wall_time"] = utcTimestamp();
    // Invalid UTF-8 in a caller's text must not make the line unwritable.
    std::string line = event.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (mFile.empty()) {
        mMemory.push_back(std::move(line));
        if (mMemory.size() > kMaxMemoryLines) mMemory.pop_front();
        return id;
    }
    mUnwritten.push_back(std::move(line));
    // The new line is already queued, so the oldest gives way to it.
    if (mUnwritten.size() > kMaxUnwritten) {
        mUnwritten.pop_front();
        if (!mSaidQueueFull)
            mLog.warn("analytics journal " + mFile.string() + ": " + std::to_string(kMaxUnwritten) +
                      " events wait in memory for the disk; the oldest are dropped, counted");
        mSaidQueueFull = true;
        countUnwritten(1);
    }
    if (mFd < 0) open();
    // A line leaves the queue only after it was written whole; the first failure ends the loop and
    // the rest wait for the next append.
    while (mFd >= 0 && !mUnwritten.empty() && writeLine(mUnwritten.front())) {
        // The extra byte is the newline added by writeLine.
        mBytes += mUnwritten.front().size() + 1;
        ++mEvents;
        mUnwritten.pop_front();
        mWarned = false;
    }
    // Past the cap within a run: compacted to three quarters of it, so not at every event.
    if (mFd >= 0 && (mBytes > mCapBytes || mEvents > mCapEvents)) {
        ::close(mFd);
        // With a cap of 1000 events, number 1001 triggers this and 750 is the new limit, leaving
        // room for 250 before the cap is reached again.
        compact(mCapBytes * 3 / 4, mCapEvents * 3 / 4);
        // The old descriptor was closed above, so mFd must be replaced before anything writes
        // again.
        open();
    }
    return id;
}

}  // namespace engine
