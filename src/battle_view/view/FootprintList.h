#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

// The footprints the characters leave as the view shows them walk: the records their visuals add step by
// step (add), or, for a caller that only knows positions, one where a character has gone kStepUnits
// (logic units) since its last one (track). They fade over kLifetime seconds, at most kMaxFootprints (the
// oldest goes first); characters no longer tracked are forgotten at the next update. Main thread only.

namespace ql {

class TileMap;

class FootprintList {
public:
    static constexpr int32_t kMaxFootprints = 64;
    static constexpr float kLifetime = 1.5f;
    static constexpr int32_t kStepUnits = 200;

    struct Footprint {
        int32_t x = 0, y = 0;
        int32_t side = 0;
        float timeLeft = 0.0f;
        // The records characters leave step by step (add): height, facing in degrees, kind, clip name.
        int32_t z = 0;
        int32_t facing = 0;
        int32_t kind = 0;
        std::string clipName;
    };

    // A footprint a character's step leaves at the logic point (x, y, z) facing `facing` degrees. A record
    // of kind 1 is taken only where the ground accepts a print (see setGroundCheck); others always. The
    // oldest record goes when the list is full. Whether the record was appended.
    bool add(int32_t x, int32_t y, int32_t z, int32_t facing, int32_t kind, const std::string& clipName,
             int32_t side = 0);
    // The question add asks for kind 1: a tile under the point that exists and has no overlay (unset:
    // every point is ground).
    using GroundCheck = std::function<bool(int32_t x, int32_t y)>;
    void setGroundCheck(GroundCheck check) { groundCheck_ = std::move(check); }
    // The ground check of an arena: the cell under the logic point lies on the map, shows a tile and has
    // no overlay (a hiding tile). Without a map no point is ground.
    static bool groundTakesPrint(const TileMap* map, int32_t x, int32_t y);
    // Records appended by add since the list was made.
    int32_t stepsAdded() const { return stepsAdded_; }

    // A character (by object id) shown at (x, y) this frame; side as the view colours it.
    void track(int32_t id, int32_t x, int32_t y, int32_t side);
    // Ages the footprints by dt (seconds) and drops the faded ones.
    void update(float dt);
    void clear();
    const std::vector<Footprint>& footprints() const { return list_; }
    int32_t trackedCount() const { return static_cast<int32_t>(last_.size()); }

private:
    // A new record at the end (the oldest goes first when the list is full).
    Footprint& push(int32_t x, int32_t y, int32_t side);
    struct Last {
        int32_t x = 0, y = 0;
        bool seen = false;
    };
    std::vector<Footprint> list_;
    std::unordered_map<int32_t, Last> last_;
    GroundCheck groundCheck_;
    int32_t stepsAdded_ = 0;
};

} // namespace ql
