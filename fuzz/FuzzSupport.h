// Shared helpers of the fuzz targets: a scratch folder, file writing and loud invariant checks.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

namespace fuzz {

// A contract the parser broke (e.g. failure reported as success): abort, so libFuzzer keeps
// the input as a crash like any sanitizer report.
[[noreturn]] inline void broken(const char* what, const std::string& detail = {}) {
    std::fprintf(stderr, "fuzz invariant broken: %s%s%s\n", what, detail.empty() ? "" : ": ",
                 detail.c_str());
    std::abort();
}

inline void check(bool ok, const char* what, const std::string& detail = {}) {
    if (!ok) broken(what, detail);
}

// The process's scratch folder, BASE/swell-fuzz-PID. A crash skips the destructor (and fork
// mode crashes often), so each new process first removes the folders of processes now gone.
class ScratchDir {
public:
    ScratchDir() {
        // tmpfs makes the per-input writes and syncs cheap; fall back to the usual place.
        std::error_code ec;
        std::filesystem::path base = "/dev/shm";
        if (!std::filesystem::is_directory(base, ec) || ::access(base.c_str(), W_OK) != 0)
            base = std::filesystem::temp_directory_path();
        sweep(base);
        mPath = base / (std::string(kPrefix) + std::to_string(::getpid()));
        std::filesystem::remove_all(mPath, ec);
        if (!std::filesystem::create_directories(mPath, ec))
            broken("cannot create a scratch folder", mPath.string() + " " + ec.message());
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(mPath, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return mPath; }

private:
    static constexpr std::string_view kPrefix = "swell-fuzz-";

    static void sweep(const std::filesystem::path& base) {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(base, ec)) {
            const std::string name = entry.path().filename().string();
            if (!startsWithPrefix(name)) continue;
            const std::string pid = name.substr(kPrefix.size());
            if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
            // A live process of that number keeps its folder (it may be a sibling worker).
            if (std::filesystem::exists("/proc/" + pid, ec)) continue;
            std::filesystem::remove_all(entry.path(), ec);
        }
    }
    static bool startsWithPrefix(const std::string& name) {
        return name.size() > kPrefix.size() && name.compare(0, kPrefix.size(), kPrefix) == 0;
    }

    std::filesystem::path mPath;
};

// One scratch folder per process, made on first use.
inline const std::filesystem::path& scratch() {
    static ScratchDir dir;
    return dir.path();
}

inline void writeFile(const std::filesystem::path& file, const std::uint8_t* data, size_t size) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) broken("cannot write the input file", file.string());
}

// With SWELL_FUZZ_VERBOSE set, targets print what the parser said (for looking at one input).
inline void note(const std::string& what) {
    static const bool verbose = std::getenv("SWELL_FUZZ_VERBOSE") != nullptr;
    if (verbose) std::fprintf(stderr, "%s\n", what.c_str());
}

inline bool startsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

}  // namespace fuzz
