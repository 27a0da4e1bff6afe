// Fuzz target: the command line; the input is one argument per line (argv[0] is "swell").
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/Options.h"
#include "fuzz/FuzzSupport.h"

// Turns the input into an argument vector, runs parseOptions on it and checks the result. When the
// parser asks to stop, just the exit code and message are checked; otherwise the options
// themselves must lie in range.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    // NUL cannot be part of a real argument: the input stops there.
    text = text.substr(0, text.find('\0'));
    std::vector<std::string> args{"swell"};
    while (!text.empty()) {
        // An empty line is an empty argument: "a\n\nb" gives "a", "" and "b". A final newline adds
        // nothing, because the remaining text is then empty and the loop ends.
        const size_t nl = text.find('\n');
        args.emplace_back(text.substr(0, nl));
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    }
    std::vector<const char*> argv;
    // These pointers refer to the strings inside args, so args must not change while argv is in
    // use.
    for (const auto& a : args) argv.push_back(a.c_str());
    argv.push_back(nullptr);

    const ParsedOptions p = parseOptions(static_cast<int>(args.size()), argv.data());
    if (p.exitNow) {
        fuzz::check(p.exitCode == 0 || p.exitCode == 2, "help exits 0, a usage error 2",
                    std::to_string(p.exitCode));
        fuzz::check(!p.message.empty(), "stopping always says why");
        return 0;
    }
    const AppOptions& o = p.options;
    fuzz::check(o.width > 0 && o.height > 0, "a window size is positive");
    fuzz::check(!o.races || *o.races > 0, "races are positive");
    fuzz::check(!o.level || *o.level > 0, "levels are positive");
    fuzz::check(!o.benchFrames || *o.benchFrames > 0, "benchmark frames are positive");
    fuzz::check(!o.maxSeconds || (std::isfinite(*o.maxSeconds) && *o.maxSeconds >= 0.0),
                "a time limit is finite and not negative");
    for (const ScreenshotRequest& s : o.screenshots)
        fuzz::check(!s.file.empty() && std::isfinite(s.seconds) && s.seconds >= 0.0,
                    "a screenshot has a file and a time");
    return 0;
}
