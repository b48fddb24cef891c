#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

// The footprints the characters leave as the view shows them walk: one where a character has gone
// kStepUnits (logic units) since its last one, fading over kLifetime seconds, at most kMaxFootprints (the
// oldest goes first). Characters no longer tracked are forgotten at the next update. Main thread only.

namespace ql {

class FootprintList {
public:
    static constexpr int32_t kMaxFootprints = 64;
    static constexpr float kLifetime = 1.5f;
    static constexpr int32_t kStepUnits = 200;

    struct Footprint {
        int32_t x = 0, y = 0;
        int32_t side = 0;
        float timeLeft = 0.0f;
    };

    // A character (by object id) shown at (x, y) this frame; side as the view colours it.
    void track(int32_t id, int32_t x, int32_t y, int32_t side);
    // Ages the footprints by dt (seconds) and drops the faded ones.
    void update(float dt);
    void clear();
    const std::vector<Footprint>& footprints() const { return list_; }
    int32_t trackedCount() const { return static_cast<int32_t>(last_.size()); }

private:
    struct Last {
        int32_t x = 0, y = 0;
        bool seen = false;
    };
    std::vector<Footprint> list_;
    std::unordered_map<int32_t, Last> last_;
};

} // namespace ql
