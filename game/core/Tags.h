// The tags the game sets on scene objects and compares exactly, one constant each with what the
// tag means. The content tools read this table too (tools/game_tables.py), so keep one constant
// a line in the form below.
#pragma once

namespace game::tags {

// What an object carries until the scene gives it a tag.
inline constexpr const char* kUntagged = "Untagged";  // no tag

// Racers
inline constexpr const char* kPlayer = "Player";  // the player's surfer
inline constexpr const char* kEnemy = "enemy";    // a robot racer

// Course pieces the surfers react to
inline constexpr const char* kWater = "plan";        // the water plane
inline constexpr const char* kObstacle = "zhangai";  // an obstacle
inline constexpr const char* kShore = "haian";       // the shore
inline constexpr const char* kTakeOff = "toolate";   // the wave zone where a surfer takes off
inline constexpr const char* kGoodWave = "good";     // a wave zone with a sound cue
inline constexpr const char* kGold = "gold";         // a gold piece

// Set by the course scenes; no rule reads them ("wave" only writes a log line).
inline constexpr const char* kWave = "wave";        // a wave's body
inline constexpr const char* kTooSoon = "tosoon";   // the wave zone before the take-off
inline constexpr const char* kPerfect = "perfect";  // the best moment to take off
inline constexpr const char* kFlip = "Flip";        // a flip board
inline constexpr const char* kUp = "up";            // a rising slope

// Every tag above, in order: what the content checks accept.
inline constexpr const char* kAll[] = {kUntagged, kPlayer,  kEnemy,    kWater, kObstacle,
                                       kShore,    kTakeOff, kGoodWave, kGold,  kWave,
                                       kTooSoon,  kPerfect, kFlip,     kUp};

}  // namespace game::tags
