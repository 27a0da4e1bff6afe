// The analytics journal: one JSON object a line in DIR/analytics.jsonl, appended as events
// happen, read by the uploader from where it last got to.
//
// Each line is written with one append call, so a killed process leaves at most one torn last
// line; the next open ends that line so the following ones stay whole, and readers skip what
// does not parse. A failed write keeps the line in memory and tries again with the next one.
// Every line carries a unique "id" (the play session's id and a sequence number), the play
// session, the game time and the wall time in UTC.
//
// At open the journal is compacted (JournalCompaction): what the collector acknowledged goes,
// and past the cap (kJournalCapBytes, kJournalCapEvents) the oldest events are dropped; when a
// run's appends pass the cap it is compacted again, down to three quarters of it. Every
// event dropped, here or because the disk failed and the memory queue filled, is counted in
// the upload state and said once in the log.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "JournalState.h"

namespace engine {

class Log;

class EventJournal {
public:
    static constexpr const char* kFileName = "analytics.jsonl";

    // An empty `file` keeps the lines in memory only (tests, read-only runs). `capBytes` and
    // `capEvents` are the cap (smaller in tests).
    EventJournal(Log& log, std::filesystem::path file, std::uint64_t capBytes = kJournalCapBytes,
                 std::uint64_t capEvents = kJournalCapEvents);
    ~EventJournal();
    EventJournal(const EventJournal&) = delete;
    EventJournal& operator=(const EventJournal&) = delete;

    // Stamps `event` and writes it; returns its id.
    std::string append(nlohmann::json event, double gameTime);

    const std::string& session() const { return mSession; }
    const std::filesystem::path& file() const { return mFile; }
    // Every line written, in memory-only mode (the newest ones, up to a limit).
    const std::deque<std::string>& memoryLines() const { return mMemory; }
    size_t pendingWrites() const { return mUnwritten.size(); }
    std::uint64_t linesWritten() const { return mNext - 1; }
    // Events dropped by this run: past the cap, and never written (the disk failed).
    std::uint64_t droppedOverCap() const { return mDroppedOverCap; }
    std::uint64_t droppedUnwritten() const { return mDroppedUnwritten; }

private:
    bool writeLine(const std::string& line);
    void open();
    void compact(std::uint64_t keepBytes, std::uint64_t keepEvents);
    void countUnwritten(std::uint64_t lost);

    Log& mLog;
    std::filesystem::path mFile;
    int mFd = -1;
    std::string mSession;
    std::uint64_t mNext = 1;
    std::deque<std::string> mMemory;
    std::deque<std::string> mUnwritten;
    bool mWarned = false;
    std::uint64_t mCapBytes;
    std::uint64_t mCapEvents;
    std::uint64_t mBytes = 0;  // the journal's size and lines, as far as this run knows
    std::uint64_t mEvents = 0;
    std::uint64_t mDroppedOverCap = 0;
    std::uint64_t mDroppedUnwritten = 0;
    bool mSaidQueueFull = false;
};

// The current wall time as "2026-12-24T09:10:11.123Z".
std::string utcTimestamp();

}  // namespace engine
