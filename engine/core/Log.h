// The engine's diagnostic log: three levels over spdlog, counted, and capturable by tests.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace spdlog {
class logger;
}

namespace engine {

enum class LogLevel { Info, Warning, Error };

// A log file rotates at this size: run.log is renamed run.1.log, the run.1.log before it
// becomes run.2.log, and older ones go. Every line is kept until then, and the disk use stays
// bounded at three files however long the game runs.
inline constexpr std::size_t kLogFileMaxBytes = 10u << 20;
inline constexpr std::size_t kLogFilesKept = 2;  // besides the one being written

struct LogLine {
    LogLevel level = LogLevel::Info;
    std::string text;
};

class Log {
public:
    // Console at warning and above; `file` (optional) gets everything at `fileLevel` and above.
    // The file of an earlier run is rotated away at once, so each run starts a file of its own.
    explicit Log(LogLevel consoleLevel = LogLevel::Warning, const std::string& file = {},
                 LogLevel fileLevel = LogLevel::Info, std::size_t fileMaxBytes = kLogFileMaxBytes);
    ~Log();

    void info(std::string_view text);
    void warn(std::string_view text);
    void error(std::string_view text);
    void write(LogLevel level, std::string_view text);

    // Lines of every level, kept in memory from the moment capture was turned on.
    void setCapture(bool on) { mCapture = on; }
    const std::vector<LogLine>& captured() const { return mCaptured; }
    void clearCaptured() { mCaptured.clear(); }
    bool contains(std::string_view text) const;
    int countOf(std::string_view text) const;

    int count(LogLevel level) const { return mCounts[static_cast<int>(level)]; }
    void setConsoleLevel(LogLevel level);

private:
    std::shared_ptr<spdlog::logger> mLogger;
    bool mCapture = false;
    std::vector<LogLine> mCaptured;
    int mCounts[3] = {0, 0, 0};
};

bool parseLogLevel(std::string_view name, LogLevel& out);

}  // namespace engine
