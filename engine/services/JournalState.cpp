// The state file, read and written whole.
#include "JournalState.h"

#include <mutex>
#include <nlohmann/json.hpp>

#include "engine/core/AtomicFile.h"
#include "engine/core/FileRead.h"

namespace engine {

namespace {

// The journal and the uploader's worker both change the one file; this keeps their
// read-change-write steps apart within the process (other processes write nothing there).
std::mutex& stateMutex() {
    // Made on first use, which C++ guarantees is thread-safe, so loadJournalState and
    // updateJournalState share this one mutex from whichever thread calls first.
    static std::mutex m;
    return m;
}

// A key that is missing, negative, fractional or not a number reads as zero: 120 gives 120, but -5
// and "120" give 0.
std::uint64_t unsignedAt(const nlohmann::json& doc, const char* key) {
    const auto it = doc.find(key);
    return it != doc.end() && it->is_number_unsigned() ? it->get<std::uint64_t>() : 0;
}

JournalState read(const std::filesystem::path& file) {
    JournalState s;
    const FileText text = readFileLimited(file, kSettingsFileLimit);
    if (!text.ok()) return s;
    // With exceptions turned off, text that does not parse gives a value that is not an object, so
    // the next line returns the defaults.
    const auto doc = nlohmann::json::parse(text.text, nullptr, false);
    if (!doc.is_object()) return s;
    s.offset = unsignedAt(doc, "offset");
    s.fileId = unsignedAt(doc, "file");
    // Capped before narrowing, so 5000000000 in the file becomes 1000 and does not overflow the
    // int.
    s.failures = static_cast<int>(std::min<std::uint64_t>(unsignedAt(doc, "failures"), 1000));
    if (const auto it = doc.find("next_attempt"); it != doc.end() && it->is_number())
        s.nextAttempt = it->get<double>();
    if (const auto it = doc.find("dropped"); it != doc.end() && it->is_object()) {
        s.quarantined = unsignedAt(*it, "quarantined");
        s.overCap = unsignedAt(*it, "over_cap");
        s.unwritten = unsignedAt(*it, "unwritten");
    }
    return s;
}

}  // namespace

JournalState loadJournalState(const std::filesystem::path& file) {
    std::lock_guard lock(stateMutex());
    return read(file);
}

bool updateJournalState(const std::filesystem::path& file,
                        const std::function<void(JournalState&)>& change, std::string& error) {
    // Held from the read to the write. The mutex is not recursive, so `change` must not call
    // loadJournalState or updateJournalState.
    std::lock_guard lock(stateMutex());
    JournalState s = read(file);
    change(s);
    // The document is built from the struct alone, so a new field must be added here and in
    // read(), or the next update loses it.
    const nlohmann::json doc = {
        {"offset", s.offset},
        {"file", s.fileId},
        {"failures", s.failures},
        {"next_attempt", s.nextAttempt},
        {"dropped",
         {{"quarantined", s.quarantined}, {"over_cap", s.overCap}, {"unwritten", s.unwritten}}}};
    return writeFileAtomically(file, doc.dump() + "\n", error, false, 0600);
}

}  // namespace engine
