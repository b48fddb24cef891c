/*
 * Turns a reported gain into a flying item at once, or banks it in the counter while a screen is
 * counting. The first banked gain also reads the player's count, so startCount and total together
 * describe what was held back until the next reset.
 */
#include "app/ResourceCounter.h"

#include <algorithm>
#include <limits>

#include "home/PlayerState.h"
#include "home/WellKnownRows.h"
#include "ui/FlyingItem.h"
#include "ui/PopupManager.h"

namespace ql {

// The cap is applied before the check for a positive amount, so a gain of 5 against a known count
// of 0 becomes 0 and shows nothing.
int32_t showResourceGain(int32_t amount, bool flag, const int32_t* knownCount) {
    if (knownCount != nullptr) {
        amount = std::min(amount, *knownCount);
    }
    PopupManager* popups = PopupManager::findInstance();
    if (amount <= 0 || popups == nullptr) {
        return 0;
    }
    float width = 0.0f;
    float height = 0.0f;
    PopupManager::usableScreen(width, height);
    const QuadRect centre{width * 0.5f - 1.0f, height * 0.5f - 1.0f, width * 0.5f + 1.0f, height * 0.5f + 1.0f};
    // Kind 28 does not look for its counter by itself: both are given the home screen's counter.
    const int kind = flag ? kResourceGainKind : kResourceGainOtherKind;
    const FlyingItem* item = popups->addFlyingItemAt(centre, kind, amount, false, FlyingItem::findCounter(kResourceGainKind));
    return item != nullptr ? amount : 0;
}

int32_t trackedResourceCount(const PlayerState* player) {
    const GameData* row = trackedResourceRow();
    return player != nullptr && row != nullptr ? player->getCount(row) : 0;
}

bool ResourceCounter::add(int32_t amount, bool flag, const PlayerState* player) {
    if (!defers() || amount < 1 || !flag) {
        showResourceGain(amount, flag, nullptr);
        return false;
    }
    // -1 marks a count not read yet. Without a player or a row the helper gives 0, which is stored
    // too and ends the reading until reset.
    if (startCount == -1) {
        startCount = trackedResourceCount(player);
    }
    // Summed without overflow: a total that reached the limit stays there.
    total = static_cast<int32_t>(std::min<int64_t>(int64_t{total} + amount, std::numeric_limits<int32_t>::max()));
    return true;
}

} // namespace ql
