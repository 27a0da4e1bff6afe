// Fuzz target: the parser of timed input scripts (--input FILE).
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/InputScript.h"
#include "fuzz/FuzzSupport.h"

// Hands the input to parseInputScript as one text and checks whichever outcome it gives. A refusal
// must start with the file name passed in and carry no events; a success must satisfy the
// per-event rules of the loop. A broken rule aborts the process through fuzz::check.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const swell::ParseResult r = swell::parseInputScript(text, "fuzz.txt");
    if (!r.error.empty()) {
        fuzz::check(fuzz::startsWith(r.error, "fuzz.txt:"), "an error names the file", r.error);
        fuzz::check(r.events.empty(), "a refused script gives no events");
        return 0;
    }
    double last = 0.0;
    for (const swell::InputEvent& e : r.events) {
        fuzz::check(std::isfinite(e.time) && e.time >= 0.0, "times are finite and not negative");
        // Equal times are allowed: 1.0, 1.0, 2.0 passes, while 2.0 followed by 1.0 aborts.
        fuzz::check(e.time >= last, "events are sorted by time");
        last = e.time;
        fuzz::check(std::isfinite(e.position.x) && std::isfinite(e.position.y),
                    "positions are finite");
        using Kind = swell::InputEvent::Kind;
        if (e.kind == Kind::KeyDown || e.kind == Kind::KeyUp || e.kind == Kind::Click)
            fuzz::check(!e.text.empty(), "keys and clicks have a name");
        fuzz::check(e.text.find('\n') == std::string::npos, "an event stays on its line");
    }
    return 0;
}
