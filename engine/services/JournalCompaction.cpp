// Reading the journal's unacknowledged tail and writing it back as the whole journal.
#include "JournalCompaction.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "JournalState.h"
#include "engine/core/AtomicFile.h"

namespace engine {

namespace {

std::uint64_t idOf(const struct stat& st) {
    return (std::uint64_t(st.st_dev) << 40) ^ std::uint64_t(st.st_ino);
}

// Reads [from, to) of `fd` whole; false on a read error.
bool readRange(int fd, std::uint64_t from, std::uint64_t to, std::string& out) {
    out.resize(static_cast<size_t>(to - from));
    size_t got = 0;
    while (got < out.size()) {
        const ssize_t n =
            ::pread(fd, out.data() + got, out.size() - got, static_cast<off_t>(from + got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

std::uint64_t countLines(const std::string& text) {
    std::uint64_t n = 0;
    for (char c : text) n += c == '\n';
    return n;
}

}  // namespace

std::uint64_t journalFileId(const std::filesystem::path& file) {
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0 ? idOf(st) : 0;
}

CompactionResult compactJournal(const std::filesystem::path& journal,
                                const std::filesystem::path& state, std::uint64_t keepBytes,
                                std::uint64_t keepEvents) {
    CompactionResult r;
    const int fd = ::open(journal.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return r;  // no journal yet
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        r.error = "is not a regular file";
        return r;
    }
    const auto size = static_cast<std::uint64_t>(st.st_size);
    const JournalState saved = loadJournalState(state);
    std::uint64_t start = saved.fileId == idOf(st) && saved.offset <= size ? saved.offset : 0;
    r.acked = start;
    std::uint64_t droppedBytesFrom = start;
    // Past the byte cap: keep the newest `keepBytes`, from the first line that starts there.
    if (size - start > keepBytes) start = size - keepBytes;
    std::string tail;
    if (!readRange(fd, start, size, tail)) {
        ::close(fd);
        r.error = std::strerror(errno);
        return r;
    }
    size_t cut = 0;
    if (start > droppedBytesFrom) {
        // `start` may fall inside a line: that line goes too, unless it began exactly there.
        char before = '\n';
        if (::pread(fd, &before, 1, static_cast<off_t>(start - 1)) != 1) before = '\n';
        if (before != '\n') {
            const size_t nl = tail.find('\n');
            cut = nl == std::string::npos ? tail.size() : nl + 1;
        }
        std::string dropped;
        if (readRange(fd, droppedBytesFrom, start, dropped)) r.dropped = countLines(dropped);
        if (cut > 0) r.dropped += 1;
    }
    ::close(fd);
    tail.erase(0, cut);
    // Past the event cap: the oldest lines go.
    std::uint64_t lines = countLines(tail);
    if (lines > keepEvents) {
        size_t at = 0;
        for (std::uint64_t extra = lines - keepEvents; extra > 0; --extra)
            at = tail.find('\n', at) + 1;
        tail.erase(0, at);
        r.dropped += lines - keepEvents;
        lines = keepEvents;
    }
    r.bytes = tail.size();
    r.events = lines;
    if (tail.size() == size) return r;  // nothing to remove

    std::string error;
    if (!writeFileAtomically(journal, tail, error, false, 0600)) {
        r.error = error;
        r.dropped = 0;
        return r;
    }
    r.rewritten = true;
    const std::uint64_t newId = journalFileId(journal);
    const std::uint64_t dropped = r.dropped;
    if (!updateJournalState(
            state,
            [&](JournalState& s) {
                s.offset = 0;
                s.fileId = newId;
                s.overCap += dropped;
            },
            error))
        r.error = error;  // the state names the old file: the new one is sent from its start
    return r;
}

}  // namespace engine
