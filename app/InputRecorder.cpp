// Recording of a run's input: times in the shortest form that reads back exactly.
#include "app/InputRecorder.h"

#include <cstdio>

#include "app/InputScript.h"
#include "engine/core/Engine.h"
#include "engine/core/NumberText.h"
#include "engine/scene/EngineSetup.h"
#include "game/core/StoredKeys.h"

namespace swell {

namespace {

// Game times are doubles summed from float frame times: the shortest form that reads back as
// the same double, so the replay's times match to the bit.
std::string exact(double v) { return engine::shortestText(v); }

// Nine digits read back as the same float, well clear of any rounding tie.
std::string exact(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
    return buf;
}

// The field drops control characters when it is typed into, so the script need not hold them.
std::string withoutControls(const std::string& text) {
    std::string out;
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) out.push_back(c);
    return out;
}

}  // namespace

bool InputRecorder::open(const std::filesystem::path& file, std::string& error) {
    if (!mWriter.open(file, error, 0644, ".part")) {
        error += ", so the run cannot be recorded";
        return false;
    }
    return true;
}

void InputRecorder::start(engine::Engine& e, std::uint64_t seed) {
    mOut << "# swell --record: one run's input; it replays with --input FILE (headless too)\n"
         << "# seed " << seed << "\n";
    // What the run began with in its data directory: a replay needs the same.
    for (const std::string_view key : game::stored::kRunState)
        if (e.settings().hasKey(key))
            mOut << "# stored " << key << " " << e.settings().getInt(key, 0) << "\n";
    engine::ui(e).setInputListener([this](const engine::InputNote& n) { mHeard.push_back(n); });
    writeOut();
}

void InputRecorder::beforeFrame(const engine::Engine& e, float dt) {
    if (!mError.empty() || !mWriter.isOpen()) {
        mHeard.clear();
        return;
    }
    const double start = e.time().time;
    if (dt != mFrameTime) {
        mOut << exact(start) << " frame " << exact(dt) << "\n";
        mFrameTime = dt;
    }
    const double end = start + static_cast<double>(dt);
    for (const engine::InputNote& n : mHeard) writeNote(n, end);
    mHeard.clear();
    writeOut();
}

void InputRecorder::writeNote(const engine::InputNote& n, double time) {
    using Kind = engine::InputNote::Kind;
    mOut << exact(time) << " ";
    switch (n.kind) {
        case Kind::Down:
        case Kind::Move:
        case Kind::Up:
            mOut << (n.kind == Kind::Down   ? "down "
                     : n.kind == Kind::Move ? "drag "
                                            : "up ")
                 << exact(n.position.x) << " " << exact(n.position.y);
            if (n.pointer != 0) mOut << " pointer " << n.pointer;
            break;
        case Kind::KeyDown:
        case Kind::KeyUp:
            mOut << "key " << escapeScriptText(n.text, true)
                 << (n.kind == Kind::KeyDown ? " down" : " up");
            break;
        case Kind::Text: mOut << "type " << escapeScriptText(withoutControls(n.text), false); break;
        case Kind::Click: mOut << "click " << escapeScriptText(n.text, true); break;
    }
    mOut << "\n";
}

void InputRecorder::writeOut() {
    const std::string text = std::move(mOut).str();
    mOut.str({});
    if (!text.empty() && mError.empty() && !mWriter.write(text)) {
        std::string why;
        mWriter.commit(why);  // fails, saying why, and removes the partial file
        mError = why + "; the recording is lost";
    }
}

bool InputRecorder::finish(engine::Engine& e, std::string& error) {
    if (!mWriter.isOpen() && mError.empty()) return true;
    engine::ui(e).setInputListener({});
    if (mError.empty()) {
        mOut << exact(e.time().time) << " end\n";
        writeOut();
    }
    std::string why;
    if (mError.empty() && !mWriter.commit(why)) mError = why + "; the recording is lost";
    if (mError.empty()) return true;
    mWriter.abandon();
    error = mError;
    return false;
}

}  // namespace swell
