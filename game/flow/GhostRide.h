// The ghost of the best run: a translucent surfer riding the player's best finished race on
// this level, one recorded pose per physics step.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace engine {
class TypeRegistry;
}

namespace game {

// A recorded run: the player's pose at each physics step from the race's start, and its time.
struct GhostPath {
    struct Pose {
        engine::Vec3 position;
        engine::Quat rotation;
        bool operator==(const Pose&) const = default;
    };
    int level = 0;
    int milliseconds = 0;
    std::vector<Pose> poses;
};

// Kept in the data directory as ghost<LEVEL>.bin: "SWGHOST1", the level, the time in
// milliseconds and the pose count (32-bit each), then each pose as seven 32-bit floats
// (position x y z, rotation w x y z), all little-endian as the game's platforms store them.
namespace ghostfile {
std::string encode(const GhostPath& path);
// The path, or nothing with `why` ("is truncated", "is of level 3", ...).
std::optional<GhostPath> decode(const std::string& bytes, int level, std::string& why);
constexpr std::size_t kHeaderBytes = 20;
constexpr std::size_t kPoseBytes = 28;
// Twenty minutes of physics steps at 50 a second; a longer race keeps no ghost.
constexpr std::size_t kMaxPoses = 60000;
constexpr std::uintmax_t kFileLimit = kHeaderBytes + kPoseBytes * kMaxPoses;
}  // namespace ghostfile

// Watches the race from the physics step: records the player's pose while a race runs, and
// moves the ghost model along the best run's poses, step for step. After a finished race
// faster than the kept one (or with none kept) the new run is written, atomically. The ghost
// is no racer: it has no body and no label, is in no ranking, and touches nothing of the race.
// The stored "GHOST" (stored::kGhost) is 0 when the player switched it off on the pause card.
class GhostRide : public engine::Behaviour {
public:
    static constexpr const char* kTypeName = "GhostRide";

    // Set in the scene
    engine::ObjectRef Model;    // the translucent surfer, shown while the ghost rides
    engine::ObjectRef OnIcon;   // the pause card's switch: shown while the ghost is on
    engine::ObjectRef OffIcon;  // and while it is off

    // The pause card's switch
    void toggle();
    static bool ghostOn(engine::Engine& e);

    // What the ghost rides this race (empty when there is none).
    const GhostPath& riding() const { return mRiding; }
    std::filesystem::path file(int level) const;

    void onFirstActive() override;
    void onPhysicsStep() override;

    static void registerType(engine::TypeRegistry& types);

private:
    void raceStarted(int level);
    void raceEnded();
    std::optional<GhostPath> load(int level);
    void showIcons();

    bool mRacing = false;
    int mLevel = 0;
    std::size_t mStep = 0;
    bool mRecordingTooLong = false;
    GhostPath mRiding;                  // the kept run of this level
    std::vector<GhostPath::Pose> mRun;  // this race's poses so far
    std::set<int> mWarned;              // levels whose file was already reported
};

}  // namespace game
