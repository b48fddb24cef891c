// The choice rows (table 52) a reward or a screen may offer the player.

#include <vector>

#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/rows/Table23Data.h"
#include "data/rows/Table52Data.h"
#include "home/HomeLogic.h"
#include "home/HomeSettings.h"
#include "home/PlayerState.h"

namespace ql {

namespace {

// The class of choices that are never offered.
constexpr int32_t kUnofferedClass = 9;

bool holdsChoiceOwner(const PlayerState* state, const GameData* character) {
    const Table23Data* base = state != nullptr && character != nullptr ? findBaseTable23Row(character) : nullptr;
    return base != nullptr && state->hasItem(base);
}

} // namespace

void HomeLogic::collectChoiceRows(std::vector<const GameData*>& out, const GameData* owner,
                                  const RewardBundle* bundle) const {
    const DataTable* table = DataTables::getTable(52);
    const HomeSettings* progress = getProgress();
    for (int i = 0; table != nullptr && i < table->rowCount(); ++i) {
        const auto* row = DataTables::getRowAs<Table52Data>(52, i);
        if (row == nullptr || !isChoiceRowAvailable(row) || row->keyword1Code == -1 ||
            row->keyword1Code == kUnofferedClass || (progress != nullptr && progress->isExcludedRow(row))) {
            continue;
        }
        const GameData* character = row->character.get();
        if (owner != nullptr && character != owner) {
            continue;
        }
        if (holdsChoiceOwner(playerState_, character) || (bundle != nullptr && bundle->grantsRow(character))) {
            out.push_back(row);
        }
    }
}

bool HomeLogic::hasChoiceOfClass(const GameData* owner, int32_t choiceClass) const {
    std::vector<const GameData*> rows;
    collectChoiceRows(rows, owner, nullptr);
    for (const GameData* row : rows) {
        if (static_cast<const Table52Data*>(row)->keyword1Code == choiceClass) {
            return true;
        }
    }
    return false;
}

} // namespace ql
