// Loading and atomic saving of the stored integer settings.
#include "Settings.h"

#include <fcntl.h>

#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "AtomicFile.h"
#include "DataDirLock.h"
#include "FileRead.h"
#include "Log.h"
#include "LogText.h"

// The browser build without its threads option has no worker to write behind.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
#define SWELL_HAS_THREADS 0
#else
#define SWELL_HAS_THREADS 1
#endif

namespace engine {

namespace fs = std::filesystem;

namespace {

fs::path withSuffix(const fs::path& file, const char* suffix) {
    fs::path p = file;
    p += suffix;
    return p;
}

std::string quoted(const fs::path& p) { return "\"" + p.string() + "\""; }

std::string errnoText() { return std::strerror(errno); }

// "settings.json.bad-20261224T091502Z", with "-2", "-3" ... when that name is taken: a second
// bad file must never replace the first one kept. Empty (errno set) when no rename worked.
fs::path keepAside(const fs::path& file) {
    char stamp[32] = "unknown-time";
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    if (gmtime_r(&now, &utc)) std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
    const fs::path base = withSuffix(file, (std::string(".bad-") + stamp).c_str());
    for (int n = 1; n < 1000; ++n) {
        fs::path candidate = base;
        if (n > 1) candidate += "-" + std::to_string(n);
            // RENAME_NOREPLACE: the check for a free name and the rename are one step.
#ifdef RENAME_NOREPLACE
        if (::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, candidate.c_str(), RENAME_NOREPLACE) == 0)
            return candidate;
        if (errno == EEXIST) continue;
        if (errno != EINVAL && errno != ENOSYS) return {};
#endif
        // A file system without that flag: look first, then rename.
        std::error_code ec;
        if (fs::exists(fs::symlink_status(candidate, ec))) continue;
        if (::rename(file.c_str(), candidate.c_str()) == 0) return candidate;
        return {};
    }
    errno = EEXIST;
    return {};
}

// Replaces `file` with `text` atomically. False with the warning to log in `problem`;
// `crashBeforeRename` stops short of the rename.
bool replaceFile(const fs::path& file, const std::string& text, bool crashBeforeRename,
                 std::string& problem) {
    std::string error;
    if (writeFileAtomically(file, text, error, crashBeforeRename)) return true;
    if (!error.empty()) problem = "settings: " + error + "; the change is kept for this run only";
    return false;
}

}  // namespace

// One worker thread that writes the newest text it was given; problems wait for the owner.
struct Settings::Writer {
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::optional<std::string> pending;
    bool busy = false;
    bool stopping = false;
    bool crashBeforeRename = false;
    std::vector<std::string> problems;
    std::thread thread;

    explicit Writer(const fs::path& file) : thread([this, file] { run(file); }) {}
    ~Writer() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        thread.join();
    }
    void post(std::string text, bool crash) {
        {
            std::lock_guard lock(mutex);
            pending = std::move(text);
            crashBeforeRename = crash;
        }
        wake.notify_all();
    }
    void waitIdle() {
        std::unique_lock lock(mutex);
        idle.wait(lock, [&] { return !pending && !busy; });
    }
    std::vector<std::string> takeProblems() {
        std::lock_guard lock(mutex);
        return std::exchange(problems, {});
    }
    void run(const fs::path& file) {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [&] { return pending || stopping; });
            // Stopping still writes what was asked for: the newest value must reach the disk.
            if (!pending) return;
            std::string text = std::move(*pending);
            pending.reset();
            const bool crash = crashBeforeRename;
            busy = true;
            lock.unlock();
            std::string problem;
            replaceFile(file, text, crash, problem);
            lock.lock();
            busy = false;
            if (!problem.empty()) problems.push_back(std::move(problem));
            idle.notify_all();
        }
    }
};

Settings::Settings(Log& log, fs::path dir) : mLog(log) {
    if (!dir.empty()) {
        mFile = dir / "settings.json";
        mLock = std::make_unique<DataDirLock>(dir);
        if (mLock->heldElsewhere()) {
            mWritesBlocked = true;
            mLockedOut = true;
            const bool planted = mLock->why() != "another process holds it";
            mLog.warn("settings: " +
                      (planted ? quoted(dir) + " cannot be locked (" + mLock->why() + ")"
                               : "another game is using " + quoted(dir)) +
                      "; this one plays on with its settings in memory and writes nothing there");
        }
    }
    load();
}

Settings::~Settings() { flush(); }

void Settings::writeBehind() {
    // Without threads (the browser) every write stays on the caller's thread.
    if (!SWELL_HAS_THREADS) return;
    if (!mWriter && !mFile.empty()) mWriter = std::make_unique<Writer>(mFile);
}

void Settings::reportWrites() {
    if (!mWriter) return;
    for (const auto& problem : mWriter->takeProblems()) mLog.warn(problem);
}

void Settings::flush() {
    if (!mWriter) return;
    mWriter->waitIdle();
    reportWrites();
}

int Settings::getInt(std::string_view key, int defaultValue) const {
    auto it = mValues.find(key);
    return it == mValues.end() ? defaultValue : it->second;
}

bool Settings::hasKey(std::string_view key) const { return mValues.find(key) != mValues.end(); }

void Settings::setInt(std::string_view key, int value) {
    mValues[std::string(key)] = value;
    ++mChanges;
    save();
}

void Settings::deleteKey(std::string_view key) {
    auto it = mValues.find(key);
    if (it == mValues.end()) return;
    mValues.erase(it);
    ++mChanges;
    save();
}

void Settings::setAsideBadFile(const std::string& reason) {
    const fs::path bad = keepAside(mFile);
    if (bad.empty()) {
        mWritesBlocked = true;
        mLog.warn("settings: " + quoted(mFile) + " " + reason +
                  "; using defaults; it could not be kept aside (" + errnoText() +
                  "), so settings are not saved this run");
        return;
    }
    mSetAside = bad;
    mLog.warn("settings: " + quoted(mFile) + " " + reason +
              "; using defaults; the file is kept as " + quoted(bad));
}

void Settings::load() {
    mValues.clear();
    if (mFile.empty()) return;
    std::error_code ec;

    // A temporary file is only ever left by a write that died before its rename; the real
    // file is still the last complete one, so the leftover is dropped. Only the holder of the
    // folder's lock writes there, so no other process can be writing one now.
    if (!mLockedOut) {
        const std::string base = mFile.filename().string();
        for (const auto& entry : fs::directory_iterator(mFile.parent_path(), ec)) {
            const std::string name = entry.path().filename().string();
            if (name != base + ".tmp" && !isTempFileOf(name, base)) continue;
            fs::remove(entry.path(), ec);
            mLog.info("settings: removed " + quoted(entry.path()) +
                      " left by an interrupted write");
        }
    }

    FileText read = readFileLimited(mFile, kSettingsFileLimit);
    if (read.status == ReadStatus::Missing) return;  // first launch: defaults
    if (read.status == ReadStatus::Failed) {
        // Not a bad file but one this process cannot read (its permissions, a failing disk):
        // what it holds may be fine, so it stays where it is and nothing replaces it.
        mWritesBlocked = true;
        mLog.warn("settings: " + read.message(mFile) +
                  "; playing on defaults, the file is left as it is and nothing is written "
                  "this run");
        return;
    }
    if (!read.ok()) {
        setAsideBadFile(read.why);
        return;
    }
    const std::string text = std::move(read.text);
    if (text.find('\0') != std::string::npos) {
        setAsideBadFile("holds a NUL byte, which no settings file written by the game has");
        return;
    }

    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        // Not only syntax: a number too large for a double fails the parse as well.
        setAsideBadFile(std::string("is not valid JSON (") + e.what() + ")");
        return;
    }
    if (!doc.is_object()) {
        setAsideBadFile("does not hold a JSON object");
        return;
    }

    std::map<std::string, int, std::less<>> values;
    std::vector<std::string> outOfRange;
    constexpr auto kMin = static_cast<double>(std::numeric_limits<int>::min());
    constexpr auto kMax = static_cast<double>(std::numeric_limits<int>::max());
    for (const auto& [key, v] : doc.items()) {
        if (v.is_number_unsigned()) {
            const auto u = v.get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
                outOfRange.push_back(key);
            else
                values[key] = static_cast<int>(u);
        } else if (v.is_number_integer()) {
            const auto i = v.get<std::int64_t>();
            if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max())
                outOfRange.push_back(key);
            else
                values[key] = static_cast<int>(i);
        } else if (v.is_number_float() && std::isfinite(v.get<double>()) &&
                   std::floor(v.get<double>()) == v.get<double>() &&
                   (v.get<double>() < kMin || v.get<double>() > kMax)) {
            // Integers too long even for 64 bits arrive as floating point.
            outOfRange.push_back(key);
        } else {
            setAsideBadFile("has a value that is not an integer at key \"" + logText(key) + "\"");
            return;
        }
    }
    mValues = std::move(values);
    for (const auto& key : outOfRange)
        mLog.warn("settings: " + quoted(mFile) + " key \"" + logText(key) +
                  "\" is outside the 32-bit integer range; the default is used");
}

bool Settings::save() {
    if (mFile.empty() || mWritesBlocked) return !mWritesBlocked;

    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [key, v] : mValues) doc[key] = v;
    std::string text = doc.dump(2) + "\n";

    if (mWriter) {
        reportWrites();
        mWriter->post(std::move(text), mCrashBeforeRename);
        return true;
    }
    std::string problem;
    if (replaceFile(mFile, text, mCrashBeforeRename, problem)) return true;
    if (!problem.empty()) mLog.warn(problem);
    return false;
}

}  // namespace engine
