// Appending to the analytics journal.
#include "EventJournal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <random>

#include "engine/core/Log.h"

namespace engine {

namespace {
// Stamps analytics events and appends them to a file as single lines of JSON. append puts a new
// line at the back of a queue and writes from the front, so a failed write keeps the order and is
// retried by the next append or the destructor. With an empty path the lines stay in memory
// instead. Both queues drop their oldest line beyond their limit.
constexpr size_t kMaxMemoryLines = 10000;
constexpr size_t kMaxUnwritten = 10000;

std::string newSessionId() {
    std::random_device device;
    // Two 32-bit draws fill the high and low halves; 16 hex digits and the terminator need the 17
    // bytes below.
    std::uint64_t v = (std::uint64_t(device()) << 32) ^ device();
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
    return buf;
}
}  // namespace

std::string utcTimestamp() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    // The remainder keeps the part below a second: 1500 ms since the epoch gives 500.
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    char buf[80];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, int(ms));
    return buf;
}

EventJournal::EventJournal(Log& log, std::filesystem::path file)
    : mLog(log), mFile(std::move(file)), mSession(newSessionId()) {
    // The descriptor stays -1 in memory-only mode, and append returns before it would open
    // anything.
    if (mFile.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(mFile.parent_path(), ec);
    mFd = ::open(mFile.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (mFd < 0) {
        mLog.warn("analytics journal " + mFile.string() + " cannot be opened (" +
                  std::strerror(errno) + "); events are kept in memory until it can");
        return;
    }
    // A line torn by a crash is ended here, so the next line starts on a line of its own.
    const off_t size = ::lseek(mFd, 0, SEEK_END);
    // Starts as a newline so that an empty file or a failed read adds nothing.
    char last = '\n';
    if (size > 0 && ::pread(mFd, &last, 1, size - 1) == 1 && last != '\n')
        (void)writeLine(std::string());
}

EventJournal::~EventJournal() {
    // Makes one last attempt at the waiting lines and stops at the first failure, so a broken file
    // cannot hold up shutdown.
    if (mFd >= 0) {
        while (!mUnwritten.empty() && writeLine(mUnwritten.front())) mUnwritten.pop_front();
        ::close(mFd);
    }
}

bool EventJournal::writeLine(const std::string& line) {
    const std::string text = line + "\n";
    size_t done = 0;
    while (done < text.size()) {
        // write may take part of the text: if 60 of 100 bytes go out, the next turn sends the
        // remaining 40.
        const ssize_t n = ::write(mFd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (!mWarned)
                mLog.warn("analytics journal " + mFile.string() + ": write failed (" +
                          std::strerror(errno) + "); events are kept in memory until it works");
            // Limits a run of failures to one warning; append clears it after a line gets through.
            mWarned = true;
            // Part of the line may be out: end it so the retry starts on a line of its own.
            if (done > 0) (void)::write(mFd, "\n", 1);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

std::string EventJournal::append(nlohmann::json event, double gameTime) {
    // Numbers start at 1 and rise with each event, so ids stay distinct within a session. The
    // stamps replace fields of the same name in the event, which must be a JSON object or null.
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
    if (mUnwritten.size() > kMaxUnwritten) mUnwritten.pop_front();
    // Retries an open that failed earlier, so the journal recovers without a restart once the path
    // is usable.
    if (mFd < 0) mFd = ::open(mFile.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    while (mFd >= 0 && !mUnwritten.empty() && writeLine(mUnwritten.front())) {
        // A line leaves the queue only after it was written in full.
        mUnwritten.pop_front();
        mWarned = false;
    }
    return id;
}

}  // namespace engine
