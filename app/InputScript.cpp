// Parsing and replay of input scripts.
#include "app/InputScript.h"

#include <algorithm>
#include <charconv>

#include "engine/core/Compat.h"
#include "engine/core/FileRead.h"
#include "engine/ui/UiSystem.h"

namespace swell {

namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Splits off the next blank-separated word.
std::string_view nextWord(std::string_view& s) {
    s = trim(s);
    size_t end = 0;
    while (end < s.size() && s[end] != ' ' && s[end] != '\t') ++end;
    std::string_view w = s.substr(0, end);
    s.remove_prefix(end);
    return w;
}

bool toDouble(std::string_view w, double& out) {
    if (w.empty()) return false;
    return engine::parseNumber(w, out) && out == out && out < 1e12 && out > -1e12;
}

}  // namespace

ParseResult parseInputScript(std::string_view text, const std::string& fileName) {
    ParseResult result;
    int lineNo = 0;
    while (!text.empty()) {
        const size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
        ++lineNo;
        if (const size_t hash = line.find('#'); hash != std::string_view::npos)
            line = line.substr(0, hash);
        line = trim(line);
        if (line.empty()) continue;
        auto fail = [&](const std::string& what) {
            result.error = fileName + ":" + std::to_string(lineNo) + ": " + what;
            result.events.clear();
            return result;
        };
        InputEvent e;
        const std::string_view timeWord = nextWord(line);
        if (!toDouble(timeWord, e.time) || e.time < 0.0)
            return fail("expected a time in seconds, got \"" + std::string(timeWord) + "\"");
        const std::string_view verb = nextWord(line);
        if (verb == "down" || verb == "drag" || verb == "up") {
            e.kind = verb == "down"   ? InputEvent::Kind::Down
                     : verb == "drag" ? InputEvent::Kind::Drag
                                      : InputEvent::Kind::Up;
            double x = 0.0;
            double y = 0.0;
            const std::string_view xs = nextWord(line);
            const std::string_view ys = nextWord(line);
            if (!toDouble(xs, x) || !toDouble(ys, y))
                return fail("\"" + std::string(verb) + "\" needs a position X Y in pixels");
            if (!trim(line).empty()) return fail("unexpected text after the position");
            e.position = {static_cast<float>(x), static_cast<float>(y)};
        } else if (verb == "key") {
            const std::string_view key = nextWord(line);
            const std::string_view state = nextWord(line);
            if (key.empty() || (state != "down" && state != "up"))
                return fail("\"key\" needs a key name and down or up");
            if (!trim(line).empty()) return fail("unexpected text after the key state");
            e.kind = state == "down" ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
            e.text = std::string(key);
        } else if (verb == "type") {
            e.kind = InputEvent::Kind::Type;
            // Typed text keeps its inner spaces; one separating blank is dropped.
            if (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
                line.remove_prefix(1);
            e.text = std::string(line);
        } else if (verb == "click") {
            e.kind = InputEvent::Kind::Click;
            e.text = std::string(trim(line));
            if (e.text.empty()) return fail("\"click\" needs a button name");
        } else {
            return fail("unknown event \"" + std::string(verb) +
                        "\" (down, drag, up, key, type, click)");
        }
        result.events.push_back(std::move(e));
    }
    std::stable_sort(result.events.begin(), result.events.end(),
                     [](const InputEvent& a, const InputEvent& b) { return a.time < b.time; });
    return result;
}

ParseResult loadInputScript(const std::string& path) {
    engine::FileText read = engine::readFileLimited(path, engine::kScriptFileLimit);
    if (!read.ok()) {
        ParseResult r;
        r.error = read.message(path);
        return r;
    }
    return parseInputScript(read.text, path);
}

void InputPlayer::deliverUntil(double now, engine::UiSystem& ui) {
    constexpr double kTolerance = 1e-6;
    while (mNext < mEvents.size() && mEvents[mNext].time <= now + kTolerance) {
        const InputEvent& e = mEvents[mNext++];
        switch (e.kind) {
            case InputEvent::Kind::Down: ui.pointerDown(0, e.position); break;
            case InputEvent::Kind::Drag: ui.pointerMove(0, e.position); break;
            case InputEvent::Kind::Up: ui.pointerUp(0, e.position); break;
            case InputEvent::Kind::KeyDown: ui.keyDown(e.text); break;
            case InputEvent::Kind::KeyUp: ui.keyUp(e.text); break;
            case InputEvent::Kind::Type: ui.typeText(e.text); break;
            case InputEvent::Kind::Click:
                if (!ui.click(e.text)) mMisses.push_back(e.text);
                break;
        }
    }
}

}  // namespace swell
