// Parsing and replay of input scripts.
#include "app/InputScript.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/core/FileRead.h"
#include "engine/core/NumberText.h"
#include "engine/ui/UiSystem.h"

namespace swell {

namespace {

// Script times and game times meet within this.
constexpr double kTolerance = 1e-6;

// The view is only narrowed, so the result still points into the caller's text and lives no longer
// than it. Counting '\r' as a blank lets a script with CRLF line ends parse like one with plain
// line feeds.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Splits off the next blank-separated word.
std::string_view nextWord(std::string_view& s) {
    // The rest is left starting at the blank after the word, which "type" relies on to tell its
    // separator from typed spaces. From "0.5 down 10 20" this takes "0.5" and leaves " down 10
    // 20". With nothing left the word is empty, which the parser treats as a missing field.
    s = trim(s);
    size_t end = 0;
    while (end < s.size() && s[end] != ' ' && s[end] != '\t') ++end;
    std::string_view w = s.substr(0, end);
    s.remove_prefix(end);
    return w;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Decodes "\xHH"; any other backslash stays as it is. False for an escaped line break or NUL:
// an event stays on its line.
bool unescape(std::string_view in, std::string& out) {
    out.clear();
    for (size_t i = 0; i < in.size(); ++i) {
        // All four characters must be there and both digits valid, so a cut-off "\x4" at the end
        // of the text is kept as typed. "\x23" gives 2 * 16 + 3 = 35, the code of '#'.
        if (in[i] == '\\' && i + 3 < in.size() && in[i + 1] == 'x' && hexDigit(in[i + 2]) >= 0 &&
            hexDigit(in[i + 3]) >= 0) {
            const int byte = hexDigit(in[i + 2]) * 16 + hexDigit(in[i + 3]);
            if (byte == '\n' || byte == '\r' || byte == 0) return false;
            out.push_back(static_cast<char>(byte));
            // Three more characters are used up here and the loop's own step skips the fourth.
            i += 3;
        } else {
            out.push_back(in[i]);
        }
    }
    return true;
}

bool toDouble(std::string_view w, double& out) {
    if (w.empty()) return false;
    // Only NaN differs from itself, and the two bounds shut out the infinities, so true means a
    // finite number between -1e12 and 1e12.
    return engine::parseNumber(w, out) && out == out && out < 1e12 && out > -1e12;
}

}  // namespace

// One line holds at most one event. The first bad line ends the parse with an error that names it.
ParseResult parseInputScript(std::string_view text, const std::string& fileName) {
    ParseResult result;
    int lineNo = 0;
    while (!text.empty()) {
        const size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        // A last line without a line feed leaves nothing to read and ends the loop; a closing line
        // feed does not count as one more line.
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
        ++lineNo;
        // The comment is cut off before any escape is decoded, so a '#' inside a name or typed
        // text survives only as "\x23".
        if (const size_t hash = line.find('#'); hash != std::string_view::npos)
            line = line.substr(0, hash);
        line = trim(line);
        if (line.empty()) continue;
        // The events read so far are dropped, so a caller that gets an error cannot replay half a
        // script.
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
            // Without a further word the pointer stays 0 and the line is already used up, so the
            // check for leftover text below passes.
            const std::string_view extra = nextWord(line);
            if (extra == "pointer") {
                double id = 0.0;
                // The range is checked before the cast, so the number fits an int; 1.5 differs
                // from its floor and is refused.
                if (!toDouble(nextWord(line), id) || id != std::floor(id) || id < -1000.0 ||
                    id > 1000.0)
                    return fail("\"pointer\" needs a whole number");
                e.pointer = static_cast<int>(id);
            } else if (!extra.empty()) {
                return fail("unexpected text after the position");
            }
            if (!trim(line).empty()) return fail("unexpected text after the pointer");
            e.position = {static_cast<float>(x), static_cast<float>(y)};
        } else if (verb == "key") {
            // The name is a single word, so a blank inside it has to be written as "\x20", as
            // escapeScriptText does with `allBlanks`.
            const std::string_view key = nextWord(line);
            const std::string_view state = nextWord(line);
            if (key.empty() || (state != "down" && state != "up"))
                return fail("\"key\" needs a key name and down or up");
            if (!trim(line).empty()) return fail("unexpected text after the key state");
            e.kind = state == "down" ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
            if (!unescape(key, e.text)) return fail("a key name holds no line break");
        } else if (verb == "type") {
            // "type" followed by two spaces and "hi" types " hi". Trailing blanks went when the
            // whole line was trimmed, so they need escapes. No text at all is accepted and types
            // an empty string.
            e.kind = InputEvent::Kind::Type;
            // Typed text keeps its inner spaces; one separating blank is dropped.
            if (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
                line.remove_prefix(1);
            if (!unescape(line, e.text)) return fail("typed text holds no line break");
        } else if (verb == "click") {
            e.kind = InputEvent::Kind::Click;
            // The name is the rest of the line and may hold plain inner spaces. Trimming comes
            // before decoding, so an escaped blank at either end stays part of the name.
            if (!unescape(trim(line), e.text)) return fail("a button name holds no line break");
            if (e.text.empty()) return fail("\"click\" needs a button name");
        } else if (verb == "frame") {
            e.kind = InputEvent::Kind::Frame;
            double seconds = 0.0;
            // A frame time of nothing (or next to nothing, once narrowed to a float) would stop
            // game time, so that neither "end" nor a run's time limit were ever reached.
            if (!toDouble(nextWord(line), seconds) || seconds > 10.0 ||
                !(static_cast<float>(seconds) >= kMinFrameSeconds))
                return fail("\"frame\" needs a frame time from 0.0001 to 10 seconds");
            if (!trim(line).empty()) return fail("unexpected text after the frame time");
            e.frameSeconds = static_cast<float>(seconds);
        } else if (verb == "end") {
            e.kind = InputEvent::Kind::End;
            if (!trim(line).empty()) return fail("unexpected text after \"end\"");
        } else {
            return fail("unknown event \"" + std::string(verb) +
                        "\" (down, drag, up, key, type, click, frame, end)");
        }
        result.events.push_back(std::move(e));
    }
    // Lines may stand in any order in the file, but InputPlayer walks its events forward only and
    // needs them by time. Stability keeps a "down" ahead of an "up" written after it with the same
    // time.
    std::stable_sort(result.events.begin(), result.events.end(),
                     [](const InputEvent& a, const InputEvent& b) { return a.time < b.time; });
    return result;
}

// The counterpart of unescape: each backslash is escaped too, so text that happens to read "\x41"
// comes back as those four characters and not as "A".
std::string escapeScriptText(std::string_view text, bool allBlanks) {
    // Finds where the trailing blanks begin. For "a b " this ends at 3, so without `allBlanks` the
    // inner space stays and the last one becomes "\x20".
    size_t keepBlanksUntil = text.size();
    while (keepBlanksUntil > 0 &&
           (text[keepBlanksUntil - 1] == ' ' || text[keepBlanksUntil - 1] == '\t'))
        --keepBlanksUntil;
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Unsigned, so bytes of UTF-8 text do not turn negative, which would make them look like
        // control characters below. They pass through unchanged.
        const auto c = static_cast<unsigned char>(text[i]);
        const bool blank = c == ' ' || c == '\t';
        // A tab is below 0x20 and is escaped wherever it stands; the blank rule makes a difference
        // only for spaces.
        if (c == '#' || c == '\\' || c < 0x20 || c == 0x7f ||
            (blank && (allBlanks || i >= keepBlanksUntil))) {
            static const char* kHex = "0123456789abcdef";
            out += "\\x";
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    return out;
}

// A file that cannot be read is reported in the same `error` field as a bad line, so callers have
// one thing to check.
ParseResult loadInputScript(const std::string& path) {
    engine::FileText read = engine::readFileLimited(path, engine::kScriptFileLimit);
    if (!read.ok()) {
        ParseResult r;
        r.error = read.message(path);
        return r;
    }
    return parseInputScript(read.text, path);
}

// Frame times and input are split into two lists, each with its own position, because they are
// asked for at different moments of a frame. Both keep the order given, which must be by time.
InputPlayer::InputPlayer(std::vector<InputEvent> events) {
    for (InputEvent& e : events) {
        if (e.kind == InputEvent::Kind::Frame)
            mFrames.push_back(std::move(e));
        else if (e.kind == InputEvent::Kind::End)
            mEnd = mEnd < 0.0 ? e.time : std::min(mEnd, e.time);
        else
            mEvents.push_back(std::move(e));
    }
}

void InputPlayer::deliverUntil(double now, engine::UiSystem& ui) {
    // Game time is a running sum and may fall a hair short of the decimal time in the script;
    // without the tolerance such an event would slip to the next frame.
    while (mNext < mEvents.size() && mEvents[mNext].time <= now + kTolerance) {
        const InputEvent& e = mEvents[mNext++];
        switch (e.kind) {
            case InputEvent::Kind::Down: ui.pointerDown(e.pointer, e.position); break;
            case InputEvent::Kind::Drag: ui.pointerMove(e.pointer, e.position); break;
            case InputEvent::Kind::Up: ui.pointerUp(e.pointer, e.position); break;
            case InputEvent::Kind::KeyDown: ui.keyDown(e.text); break;
            case InputEvent::Kind::KeyUp: ui.keyUp(e.text); break;
            case InputEvent::Kind::Type: ui.typeText(e.text); break;
            case InputEvent::Kind::Click:
                // A click that finds no button is noted and the replay goes on.
                if (!ui.click(e.text)) mMisses.push_back(e.text);
                break;
            case InputEvent::Kind::Frame:
            case InputEvent::Kind::End: break;
        }
    }
}

float InputPlayer::frameTime(double start, float fallback) {
    // Of several lines already due the last one wins, and it holds until the next. With 0.02 from
    // time 0 and 0.01 from time 1, a frame starting at 0.98 lasts 0.02 and one starting at 1.0
    // lasts 0.01. Lines passed are not looked at again, so `start` must not go back.
    while (mNextFrame < mFrames.size() && mFrames[mNextFrame].time <= start + kTolerance) {
        mFrameTime = mFrames[mNextFrame++].frameSeconds;
        mFrameTimeSet = true;
    }
    return mFrameTimeSet ? mFrameTime : fallback;
}

// The sign is tested first, since without an end the -1 would count as reached at once.
bool InputPlayer::ended(double now) const { return mEnd >= 0.0 && now + kTolerance >= mEnd; }

}  // namespace swell
