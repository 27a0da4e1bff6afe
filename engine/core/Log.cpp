// Routes the three log levels to spdlog sinks and keeps counts and captured lines.
#include "Log.h"

#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include "LogText.h"

namespace engine {

namespace {
spdlog::level::level_enum toSpd(LogLevel l) {
    switch (l) {
        case LogLevel::Info: return spdlog::level::info;
        case LogLevel::Warning: return spdlog::level::warn;
        case LogLevel::Error: return spdlog::level::err;
    }
    return spdlog::level::info;
}
}  // namespace

Log::Log(LogLevel consoleLevel, const std::string& file, LogLevel fileLevel,
         std::size_t fileMaxBytes) {
    auto console = std::make_shared<spdlog::sinks::stderr_color_sink_st>();
    console->set_level(toSpd(consoleLevel));
    std::vector<spdlog::sink_ptr> sinks{console};
    std::string fileError;
    if (!file.empty()) {
        // A log file that cannot be opened must not stop the game: say so and go on.
        try {
            // The game logs lines every physics step at info level: without a bound an hour
            // of play would fill a disk.
            auto f = std::make_shared<spdlog::sinks::rotating_file_sink_st>(
                file, fileMaxBytes, kLogFilesKept, /*rotate_on_open=*/true);
            f->set_level(toSpd(fileLevel));
            sinks.push_back(f);
        } catch (const spdlog::spdlog_ex& e) {
            fileError = e.what();
        }
    }
    mLogger = std::make_shared<spdlog::logger>("swell", sinks.begin(), sinks.end());
    mLogger->set_level(spdlog::level::trace);
    mLogger->set_pattern("[%l] %v");
    // Every line reaches the file as it is written, so that a crash or a kill keeps the lines
    // that led up to it and a watcher sees the game's progress as it happens. A race writes
    // about a hundred lines a second, which costs as many small writes.
    mLogger->flush_on(spdlog::level::trace);
    if (!fileError.empty()) warn("cannot open log file \"" + file + "\": " + fileError);
}

Log::~Log() {
    if (mLogger) mLogger->flush();
}

void Log::write(LogLevel level, std::string_view raw) {
    // Whatever a caller passes, one call is one line, and nothing reaches the terminal raw.
    const std::string text = escapeControls(raw);
    mCounts[static_cast<int>(level)]++;
    if (mCapture) mCaptured.push_back({level, text});
    mLogger->log(toSpd(level), "{}", text);
}

void Log::info(std::string_view t) { write(LogLevel::Info, t); }
void Log::warn(std::string_view t) { write(LogLevel::Warning, t); }
void Log::error(std::string_view t) { write(LogLevel::Error, t); }

bool Log::contains(std::string_view text) const { return countOf(text) > 0; }

int Log::countOf(std::string_view text) const {
    int n = 0;
    for (const auto& l : mCaptured)
        if (l.text.find(text) != std::string::npos) ++n;
    return n;
}

void Log::setConsoleLevel(LogLevel level) {
    if (!mLogger->sinks().empty()) mLogger->sinks().front()->set_level(toSpd(level));
}

bool parseLogLevel(std::string_view name, LogLevel& out) {
    if (name == "info")
        out = LogLevel::Info;
    else if (name == "warning" || name == "warn")
        out = LogLevel::Warning;
    else if (name == "error")
        out = LogLevel::Error;
    else
        return false;
    return true;
}

}  // namespace engine
