// The choice rows (table 52) a reward or a screen may offer the player.

#include <vector>

#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/rows/Table52Data.h"
#include "home/CharacterChoices.h"
#include "home/HomeLogic.h"
#include "home/HomeSettings.h"
#include "home/PlayerState.h"
#include "home/RewardLists.h"

namespace ql {

namespace {

// The class of choices that are never offered.
constexpr int32_t kUnofferedClass = 9;

} // namespace

void HomeLogic::collectChoiceRows(std::vector<const GameData*>& out, const GameData* owner,
                                  const RewardBundle* bundle) const {
    // Without a bundle no grants are passed on, so only characters whose base entry the player
    // holds can contribute rows.
    collectChoiceRowsGranted(out, owner, bundle != nullptr ? &bundle->rewards : nullptr);
}

void HomeLogic::collectChoiceRowsGranted(std::vector<const GameData*>& out, const GameData* owner,
                                         const RewardEntryList* granted) const {
    const DataTable* table = DataTables::getTable(52);
    // Progress may be null; the exclusion test is then skipped and the other tests still apply.
    const HomeSettings* progress = getProgress();
    for (int i = 0; table != nullptr && i < table->rowCount(); ++i) {
        const auto* row = DataTables::getRowAs<Table52Data>(52, i);
        // The availability test also refuses a row without a class.
        if (row == nullptr || !isChoiceRowAvailable(row) || choiceRowClass(row) == kUnofferedClass ||
            (progress != nullptr && progress->isExcludedRow(row))) {
            continue;
        }
        const GameData* character = choiceRowOwner(row);
        // A null owner means no filter: rows of all characters are considered.
        if (owner != nullptr && character != owner) {
            continue;
        }
        // A character counts when its base entry is held or when the granted rewards bring it, so
        // a reward can offer choices for a character it delivers itself. Without a player state
        // only the grants can qualify a row.
        if ((playerState_ != nullptr && character != nullptr && holdsBaseOf(*playerState_, character)) ||
            rewardListGrantsRow(granted, character)) {
            out.push_back(row);
        }
    }
}

bool HomeLogic::hasChoiceOfClass(const GameData* owner, int32_t choiceClass) const {
    std::vector<const GameData*> rows;
    // Uses the same filters as the offered list, so the answer is always false for class 9, which
    // is left out there. No bundle is given, so characters still to be granted do not count.
    collectChoiceRows(rows, owner, nullptr);
    for (const GameData* row : rows) {
        if (choiceRowClass(row) == choiceClass) {
            return true;
        }
    }
    return false;
}

} // namespace ql
