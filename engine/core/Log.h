// The engine's diagnostic log: three levels over spdlog, counted, and capturable by tests.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace spdlog {
class logger;
}

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level = LogLevel::Info;
    std::string text;
};

class Log {
public:
    // Console at warning and above; `file` (optional) gets everything at `fileLevel` and above.
    explicit Log(LogLevel consoleLevel = LogLevel::Warning, const std::string& file = {},
                 LogLevel fileLevel = LogLevel::Info);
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
