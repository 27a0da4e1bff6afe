// The best run's ghost: its file, its recording and its ride.
#include "game/flow/GhostRide.h"

#include <cmath>
#include <cstring>

#include "engine/core/AtomicFile.h"
#include "engine/core/Engine.h"
#include "engine/core/FileRead.h"
#include "engine/core/TypeRegistry.h"
#include "game/core/Show.h"
#include "game/core/StoredKeys.h"
#include "game/flow/SurfingPlay.h"
#include "game/surfer/Hero.h"

namespace game {

namespace ghostfile {

namespace {

// Records the player's race pose by pose and replays the fastest finished run of the level as a
// ghost. onPhysicsStep compares the play controller's IsGameStart with mRacing to notice both ends
// of a race: raceStarted loads the kept run into mRiding, the steps that follow add poses to mRun
// and move the model to pose mStep, and raceEnded compares the times and writes a faster run. The
// ghostfile functions turn a run into bytes and back, and decode refuses whatever does not fit the
// format exactly.
constexpr char kMagic[8] = {'S', 'W', 'G', 'H', 'O', 'S', 'T', '1'};

void put32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFFu));
}
void putFloat(std::string& out, float f) {
    std::uint32_t v = 0;
    std::memcpy(&v, &f, sizeof v);
    put32(out, v);
}
// The caller must make sure that four bytes exist from `at`. The cast to unsigned char comes first
// because a signed char of 0x80 would widen to 0xFFFFFF80 and set the higher bytes too.
std::uint32_t get32(const std::string& in, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<std::uint32_t>(static_cast<unsigned char>(in[at + i])) << (8 * i);
    return v;
}
float getFloat(const std::string& in, std::size_t at) {
    const std::uint32_t v = get32(in, at);
    float f = 0.0f;
    std::memcpy(&f, &v, sizeof f);
    return f;
}

}  // namespace

// Two poses give 20 + 2 * 28 = 76 bytes. Floats go out by bit pattern, so decode gives back
// exactly the values recorded.
std::string encode(const GhostPath& path) {
    std::string out(kMagic, sizeof kMagic);
    put32(out, static_cast<std::uint32_t>(path.level));
    put32(out, static_cast<std::uint32_t>(path.milliseconds));
    put32(out, static_cast<std::uint32_t>(path.poses.size()));
    for (const GhostPath::Pose& p : path.poses) {
        for (int i = 0; i < 3; ++i) putFloat(out, p.position[i]);
        putFloat(out, p.rotation.w);
        putFloat(out, p.rotation.x);
        putFloat(out, p.rotation.y);
        putFloat(out, p.rotation.z);
    }
    return out;
}

std::optional<GhostPath> decode(const std::string& bytes, int level, std::string& why) {
    // The size test stands first, so the compare and the three header reads below stay inside the
    // string.
    if (bytes.size() < sizeof kMagic + 12 || std::memcmp(bytes.data(), kMagic, sizeof kMagic)) {
        why = "is not a ghost file";
        return std::nullopt;
    }
    GhostPath path;
    path.level = static_cast<int>(get32(bytes, 8));
    path.milliseconds = static_cast<int>(get32(bytes, 12));
    const std::uint32_t count = get32(bytes, 16);
    if (path.level != level) {
        why = "is of level " + std::to_string(path.level);
        return std::nullopt;
    }
    // The cap on the count must come before the size check: with at most 60000 poses the product
    // there is 1680000, which fits even a 32-bit size_t, and the reserve stays bounded.
    if (count == 0 || count > kMaxPoses || path.milliseconds <= 0) {
        why = "holds no run";
        return std::nullopt;
    }
    if (bytes.size() != kHeaderBytes + kPoseBytes * count) {
        why = "is truncated or overlong (" + std::to_string(bytes.size()) + " bytes for " +
              std::to_string(count) + " poses)";
        return std::nullopt;
    }
    path.poses.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = kHeaderBytes + kPoseBytes * i;
        float f[7];
        for (int k = 0; k < 7; ++k) {
            f[k] = getFloat(bytes, at + 4 * static_cast<std::size_t>(k));
            if (!std::isfinite(f[k])) {
                why = "holds a pose that is not a number";
                return std::nullopt;
            }
        }
        path.poses.push_back(
            {engine::Vec3(f[0], f[1], f[2]), engine::Quat(f[3], f[4], f[5], f[6])});
    }
    return path;
}

}  // namespace ghostfile

bool GhostRide::ghostOn(engine::Engine& e) { return e.settings().getInt(stored::kGhost, 1) != 0; }

std::filesystem::path GhostRide::file(int level) const {
    const std::filesystem::path& dir = engine().options().dataDir;
    if (dir.empty()) return {};
    return dir / ("ghost" + std::to_string(level) + ".bin");
}

void GhostRide::onFirstActive() {
    setShown(Model, false);
    showIcons();
}

void GhostRide::toggle() {
    const bool on = !ghostOn(engine());
    engine().settings().setInt(stored::kGhost, on ? 1 : 0);
    showIcons();
    // Switched on in mid-race, the ghost reappears at once, but only while it still has poses to
    // ride. onPhysicsStep keeps moving the hidden model, so it is already in the right place.
    setShown(Model, on && mRacing && mStep < mRiding.poses.size());
}

void GhostRide::showIcons() {
    const bool on = ghostOn(engine());
    setShown(OnIcon, on);
    setShown(OffIcon, !on);
}

// A missing file is the normal case before the first finish and gives nothing without a warning;
// the other failures leave their reason in `why`.
std::optional<GhostPath> GhostRide::load(int level) {
    const std::filesystem::path path = file(level);
    if (path.empty()) return std::nullopt;
    const engine::FileText read = engine::readFileLimited(path, ghostfile::kFileLimit);
    if (read.status == engine::ReadStatus::Missing) return std::nullopt;
    std::string why;
    std::optional<GhostPath> ghost;
    if (read.ok())
        ghost = ghostfile::decode(read.text, level, why);
    else
        why = read.why;
    // Once for each file: a bad one stays bad for every race on the level.
    if (!ghost && mWarned.insert(level).second)
        log().warn("the ghost of level " + std::to_string(level) + " is ignored: " + path.string() +
                   " " + why);
    return ghost;
}

// Clears what the last race left, since an abandoned race leaves its poses in mRun, and reads the
// file anew for this level.
void GhostRide::raceStarted(int level) {
    mRacing = true;
    mLevel = level;
    mStep = 0;
    mRun.clear();
    mRecordingTooLong = false;
    std::optional<GhostPath> kept = load(level);
    mRiding = kept ? std::move(*kept) : GhostPath();
}

void GhostRide::raceEnded() {
    mRacing = false;
    setShown(Model, false);
    const SurfingPlay* play = SurfingPlay::Instance.get();
    // A restarted or sunk race has `finished` false and its recording is dropped here, as is one
    // cut off at kMaxPoses, which would stop short of the finish.
    if (!play || !play->races().finished || mRecordingTooLong || mRun.empty()) return;
    const SurfingPlay::RaceTally& race = play->races();
    const int ms = static_cast<int>(std::lround((race.endedAt - race.startedAt) * 1000.0));
    // A tie keeps the old ghost: with 40000 ms kept, a run of 40000 is dropped and one of 39999
    // replaces it.
    if (ms <= 0 || (!mRiding.poses.empty() && mRiding.milliseconds <= ms)) return;
    GhostPath best{mLevel, ms, std::move(mRun)};
    mRun.clear();
    const std::filesystem::path path = file(mLevel);
    // Another game holds the data directory: this one writes nothing there (see Settings).
    if (path.empty() || engine().settings().lockedOut()) {
        mRiding = std::move(best);
        return;
    }
    std::string error;
    // mRiding changes only after the write succeeds, so after a failure it still holds the run it
    // had.
    if (!engine::writeFileAtomically(path, ghostfile::encode(best), error)) {
        log().warn("the ghost could not be kept: " + error);
        return;
    }
    mRiding = std::move(best);
}

void GhostRide::onPhysicsStep() {
    const SurfingPlay* play = SurfingPlay::Instance.get();
    const bool racing = play && play->IsGameStart;
    if (racing && !mRacing) raceStarted(play->races().level);
    if (!racing) {
        if (mRacing) raceEnded();
        return;
    }
    const Hero* player = play->Player.get();
    if (player) {
        if (mRun.size() < ghostfile::kMaxPoses)
            mRun.push_back({player->gameObject().position(), player->gameObject().rotation()});
        else
            mRecordingTooLong = true;
    }
    engine::GameObject* model = Model.get();
    const bool riding = mStep < mRiding.poses.size();
    if (model && riding) {
        model->setPosition(mRiding.poses[mStep].position);
        model->setRotation(mRiding.poses[mStep].rotation);
    }
    setShown(Model, riding && ghostOn(engine()));
    // Counts on without a model, a kept run or the switch, so the index stays tied to the race's
    // steps and not to what is shown.
    ++mStep;
}

void GhostRide::registerType(engine::TypeRegistry& types) {
    types.component<GhostRide>(kTypeName)
        .field("Model", &GhostRide::Model)
        .field("OnIcon", &GhostRide::OnIcon)
        .field("OffIcon", &GhostRide::OffIcon)
        .operation("toggle", &GhostRide::toggle);
}

}  // namespace game
