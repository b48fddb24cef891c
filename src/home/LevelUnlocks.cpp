// What a character unlocks when its level reaches the unlock level of an item kind, and the premium bought
// with money.

#include <algorithm>

#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/rows/Table23Data.h"
#include "home/HomeLogic.h"
#include "home/HomeSettings.h"
#include "home/IndexedValueTable.h"
#include "home/PlayerState.h"

namespace ql {

// A missing row or player state counts as not reached. A level equal to the unlock level is
// enough.
bool HomeLogic::reachesUnlockLevel(const GameData* row, int32_t param) const {
    return row != nullptr && playerState_ != nullptr &&
           playerState_->getLevel(row) >= tierTable_->itemUnlockLevel(param);
}

// Gives the first row of table 23, in table order, that matches param, flag and row and that the
// player neither holds nor has on the unlocked list. Null means the level is too low or no such
// row is left.
const GameData* HomeLogic::findUnlockForLevel(int32_t param, const GameData* row, bool flag) const {
    if (!reachesUnlockLevel(row, param)) {
        return nullptr;
    }
    const HomeSettings* progress = getProgress();
    const DataTable* table = DataTables::getTable(23);
    for (int i = 0; table != nullptr && i < table->rowCount(); ++i) {
        const auto* item = DataTables::getRowAs<Table23Data>(23, i);
        if (item == nullptr || item->getParam() != param || item->getFlag1() != flag ||
            static_cast<const GameData*>(item->getReferencedRow().get()) != row || playerState_->hasItem(item)) {
            continue;
        }
        // Without progress the list test is skipped and the player's own items are the sole
        // filter.
        if (progress != nullptr) {
            const auto& unlocked = progress->rowLists[HomeSettings::kUnlockedRows];
            if (std::find(unlocked.begin(), unlocked.end(), item) != unlocked.end()) {
                continue;
            }
        }
        return item;
    }
    return nullptr;
}

// Takes at most one row per flag value, so the result is 0, 1 or 2. Further rows with the same
// flag wait for another call.
int32_t HomeLogic::unlockRowsForLevel(int32_t param, const GameData* row) {
    HomeSettings* progress = getProgress();
    if (progress == nullptr) {
        return 0;
    }
    int32_t added = 0;
    for (bool flag : {false, true}) {
        if (const GameData* item = findUnlockForLevel(param, row, flag); item != nullptr) {
            progress->addUnlockedRow(item);
            ++added;
        }
    }
    return added;
}

// Does nothing without a player state.
void HomeLogic::addPurchasedPremium(int32_t amount) {
    if (playerState_ != nullptr) {
        playerState_->addPremiumPurchased(amount, 4, 3);
    }
}

} // namespace ql
