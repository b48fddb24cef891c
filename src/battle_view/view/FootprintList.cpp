/*
 * Keeps footprints in a vector with the oldest in front; track and add both append through push,
 * which holds the size limit. Each update ages the prints and also forgets the ids that track has
 * not reported since the update before, so a caller has to track a character between updates to
 * keep its last position.
 */
#include "battle_view/view/FootprintList.h"

#include <algorithm>
#include <cmath>

#include "battle/TileCell.h"
#include "battle/TileMap.h"

namespace ql {

void FootprintList::track(int32_t id, int32_t x, int32_t y, int32_t side) {
    auto [it, added] = last_.try_emplace(id);
    Last& last = it->second;
    last.seen = true;
    if (added) {
        last.x = x;
        last.y = y;
        return;
    }
    // Widened before subtracting, and compared as squares to avoid a root. A move of 120 by 160
    // gives 40000, exactly 200 squared, and leaves a print.
    const int64_t dx = int64_t{x} - last.x, dy = int64_t{y} - last.y;
    if (dx * dx + dy * dy < int64_t{kStepUnits} * kStepUnits) {
        return;
    }
    // The reference point moves only when a print is left, so short moves add up.
    last.x = x;
    last.y = y;
    push(x, y, side);
}

FootprintList::Footprint& FootprintList::push(int32_t x, int32_t y, int32_t side) {
    if (static_cast<int32_t>(list_.size()) >= kMaxFootprints) {
        list_.erase(list_.begin()); // the oldest
    }
    Footprint& print = list_.emplace_back();
    print.x = x;
    print.y = y;
    print.side = side;
    print.timeLeft = kLifetime;
    return print;
}

bool FootprintList::add(int32_t x, int32_t y, int32_t z, int32_t facing, int32_t kind, const std::string& clipName,
                        int32_t side) {
    if (kind == 1 && groundCheck_ && !groundCheck_(x, y)) {
        return false;
    }
    Footprint& print = push(x, y, side);
    print.z = z;
    print.facing = facing;
    print.kind = kind;
    print.clipName = clipName;
    ++stepsAdded_;
    return true;
}

bool FootprintList::groundTakesPrint(const TileMap* map, int32_t x, int32_t y) {
    const TileCell* cell = map != nullptr ? map->cellUnderPoint(x, y) : nullptr;
    return cell != nullptr && cell->tile != nullptr && !cell->hides;
}

void FootprintList::update(float dt) {
    // A negative or non-finite dt counts as 0; a NaN in timeLeft would never compare as faded.
    const float step = std::isfinite(dt) ? std::max(dt, 0.0f) : 0.0f;
    for (Footprint& footprint : list_) {
        footprint.timeLeft -= step;
    }
    list_.erase(std::remove_if(list_.begin(), list_.end(), [](const Footprint& f) { return f.timeLeft <= 0.0f; }),
                list_.end());
    for (auto it = last_.begin(); it != last_.end();) {
        if (!it->second.seen) {
            it = last_.erase(it);
        } else {
            it->second.seen = false;
            ++it;
        }
    }
}

void FootprintList::clear() {
    list_.clear();
    last_.clear();
}

} // namespace ql
