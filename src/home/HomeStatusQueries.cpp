// The status questions the home's screens ask before they offer a row, a character or a track: each reads
// the context, its settings and model, the player state and the tier table, and changes nothing.

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "data/CsvRow.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "data/rows/CharacterData.h"
#include "data/rows/Table23Data.h"
#include "data/rows/Table28Data.h"
#include "data/rows/Table52Data.h"
#include "data/rows/Table68Data.h"
#include "home/CharacterOrder.h"
#include "home/HomeContext.h"
#include "home/HomeLogic.h"
#include "home/HomeModel.h"
#include "home/HomeSettings.h"
#include "home/IndexedValueTable.h"
#include "home/PlayerState.h"
#include "home/WellKnownRows.h"

namespace ql {

namespace {

// The text column of a row that names characters, and the separator of the names.
constexpr const char kNameListColumn[] = "CharacterNames";
constexpr char kNameSeparator = '|';

// What the show and buy questions read of a choice row of table 52, 28 or 68: its character, its group
// (-1: none), its flag and second flag, its required level and its minimum progress value.
struct ChoiceRowView {
    // Default-built, the view asks for nothing: no character, group -1, no flags, level and
    // minimum 0. viewOf fills only what the row's table carries, so the show and buy questions
    // treat a missing field as no condition.
    const GameData* character = nullptr;
    int32_t group = -1;
    bool flagged = false;
    bool secondFlag = false;
    int32_t requiredLevel = 0;
    int32_t minimum = 0;
};

// A null row and a row of a table other than 52, 28 and 68 give the default view, so callers need
// no table check of their own. Only table 28 fills the level and the minimum, so rows of the other
// two pass the score gates unless the score is negative.
ChoiceRowView viewOf(const GameData* row) {
    ChoiceRowView view;
    if (row == nullptr) {
        return view;
    }
    // The table id is what justifies each static_cast below: a case has to cast to the row class
    // of its own table.
    switch (row->getTableId()) {
    case 52: {
        const auto* choice = static_cast<const Table52Data*>(row);
        view.character = choice->character.get();
        view.group = choice->keyword2Code;
        view.flagged = choice->getFlag4();
        view.secondFlag = choice->getFlag5();
        break;
    }
    case 28: {
        const auto* choice = static_cast<const Table28Data*>(row);
        view.character = choice->getCharacter().get();
        view.group = choice->getInt1();
        view.flagged = choice->getFlag1();
        view.secondFlag = choice->getFlag2();
        view.requiredLevel = choice->getInt3();
        view.minimum = choice->getInt2();
        break;
    }
    case 68: {
        const auto* choice = static_cast<const Table68Data*>(row);
        view.character = choice->getCharacter().get();
        view.group = choice->getInt1();
        break;
    }
    default:
        break;
    }
    return view;
}

// The player holds the character (its base entry's count is above 0); a row without a character counts
// as held.
bool holdsCharacter(const PlayerState* state, const GameData* character) {
    if (character == nullptr) {
        return true;
    }
    // The count is kept on the character's base row of table 23, not on the character itself. A
    // character without a base row therefore counts as not held.
    const Table23Data* base = findBaseTable23Row(character);
    return state != nullptr && base != nullptr && state->hasItem(base);
}

} // namespace

// The model's count for (a, b, c), wrapped by the cycle length in configuration value 39. Length 0
// means no wrapping and -1 always gives 0; a count of 7 gives 2 with length 5 and 7 with length 0.
// The count is raised to at least 0 first, so the remainder is not negative.
int32_t HomeLogic::valueModuloCycle(int32_t a, int32_t b, int32_t c) const {
    const HomeModel* model = context_ != nullptr ? context_->getModel() : nullptr;
    const int32_t m = model != nullptr ? std::max(0, model->countFor(a, b, c)) : 0;
    const int32_t p = getConfig(39);
    if (p == 0) {
        return m;
    }
    return p == -1 ? 0 : m % p;
}

// Compares the level of the entry numbered b with the model's count for (a, b, 0): 0 while the
// level is below it, 2 once it is equal or above, 1 when the model, the player state or the entry
// is absent. Level 3 against a count of 5 gives 0, level 5 gives 2.
int32_t HomeLogic::entryReached(int32_t a, int32_t b) const {
    const HomeModel* model = context_ != nullptr ? context_->getModel() : nullptr;
    const ProgressItem* entry = context_ != nullptr ? context_->findEntry(b) : nullptr;
    if (model == nullptr || playerState_ == nullptr || entry == nullptr) {
        return 1;
    }
    return entry->level < model->countFor(a, b, 0) ? 0 : 2;
}

// Takes the model's count of kind 10 for the row within the newest entry and uses that count as
// the index of the tier whose level is returned. A result of 0 stands for no entries, no count or
// no such tier.
int32_t HomeLogic::levelOfRowInCurrentEntry(const GameData* row) const {
    const HomeModel* model = context_ != nullptr ? context_->getModel() : nullptr;
    if (model == nullptr || row == nullptr) {
        return 0;
    }
    const int32_t n = context_->getMaxEntryNumber();
    const int32_t c = model->countFor(10, n, row->getGlobalId());
    if (n < 0 || c <= 0) {
        return 0;
    }
    const TierRow* tier = tierTable_->getValue(10, n, c);
    return tier != nullptr ? tier->level : 0;
}

// Returns 2 when there is nothing left to reach (no profile entry a, or its level is already b or
// more), 0 when the level is below b and a newest entry exists, and 1 without a model or without
// entries.
int32_t HomeLogic::entryProgressCheck(int32_t a, int32_t b) const {
    const HomeModel* model = context_ != nullptr ? context_->getModel() : nullptr;
    if (model == nullptr) {
        return 1;
    }
    const ProfileEntry* entry = model->findProfileEntry(a);
    if (entry == nullptr || entry->getLevel() >= b) {
        return 2;
    }
    return context_->findEntry(context_->getMaxEntryNumber()) != nullptr ? 0 : 1;
}

// Returns 1 for an index outside the price ladder, 2 when the balance is below that step's price
// and 0 when it covers it; a balance equal to the price is enough. Without a player state the
// balance counts as 0.
int32_t HomeLogic::balanceBelowTier(int32_t i) const {
    const HomeModel* model = context_ != nullptr ? context_->getModel() : nullptr;
    if (model == nullptr || i < 0 || static_cast<size_t>(i) >= model->priceLadder.size()) {
        return 1;
    }
    const int32_t balance = playerState_ != nullptr ? playerState_->getBalance() : 0;
    return balance < model->priceLadder[static_cast<size_t>(i)] ? 2 : 0;
}

// Counts by a full scan, so the thresholds need not be sorted. For 10, 20 and 30, a value of 20
// gives 2, since an equal threshold counts.
int32_t HomeLogic::countAtMost(int32_t a) const {
    const HomeModel* model = context_ != nullptr ? context_->getModel() : nullptr;
    if (model == nullptr) {
        return 0;
    }
    const auto& list = model->thresholds();
    return static_cast<int32_t>(std::count_if(list.begin(), list.end(), [a](int32_t t) { return t <= a; }));
}

// Configuration value 10043 stands in when there are no thresholds. The empty test has to come
// first, because min_element would return the end iterator, which must not be dereferenced.
int32_t HomeLogic::minThreshold() const {
    const HomeModel* model = context_ != nullptr ? context_->getModel() : nullptr;
    if (model == nullptr || model->thresholds().empty()) {
        return getConfig(10043);
    }
    return *std::min_element(model->thresholds().begin(), model->thresholds().end());
}

// Points the newest track still lacks to the threshold of its last tier, on the kind 9 ladder when
// premium and the kind 10 ladder otherwise. With a last threshold of 1000, 700 points give 300 and
// 1200 points give 0. A missing track or an empty ladder also gives 0, so callers that must tell
// these cases apart check for the track themselves.
int32_t HomeLogic::tierRemaining() const {
    const HomeSettings* progress = getProgress();
    const int32_t n = progress != nullptr ? progress->getNewestTrackNumber() : -1;
    const ProgressItem* track = progress != nullptr ? progress->findTrack(n) : nullptr;
    if (track == nullptr) {
        return 0;
    }
    const TierRow* last = tierTable_->lastRow(track->isPremium() ? 9 : 10, n);
    if (last == nullptr) {
        return 0;
    }
    // The difference is taken in 64 bits and then limited to 0..INT32_MAX, so extreme thresholds
    // or points cannot overflow.
    const int64_t left = int64_t{last->threshold} - track->getPoints();
    return static_cast<int32_t>(std::clamp<int64_t>(left, 0, INT32_MAX));
}

// Returns 1 when a is not in the settings' int list or there is no newest track, 0 while that
// track still lacks points and 2 when tierRemaining gives 0. The track is looked up here first
// because tierRemaining also answers 0 without one.
int32_t HomeLogic::progressStatus(int32_t a) const {
    const HomeModel* model = context_ != nullptr ? context_->getModel() : nullptr;
    const HomeSettings* progress = getProgress();
    if (model == nullptr || playerState_ == nullptr || progress == nullptr) {
        return 1;
    }
    const bool listed = std::find(progress->intList.begin(), progress->intList.end(), a) != progress->intList.end();
    if (listed && progress->findTrack(progress->getNewestTrackNumber()) != nullptr) {
        return tierRemaining() <= 0 ? 2 : 0;
    }
    return 1;
}

// Looks for a reward slot whose value a is n. Unless all is set, slots with the second marker
// (premium only) are passed over. The number -1 means none and is refused before the search, even
// if a slot carries it.
bool HomeLogic::hasRecordNumber(bool all, int32_t n) const {
    const HomeSettings* progress = getProgress();
    if (n == -1 || progress == nullptr || progress->slotBlock == nullptr) {
        return false;
    }
    const auto& slots = progress->slotBlock->rewardSlots;
    return std::any_of(slots.begin(), slots.end(),
                       [&](const auto& slot) { return slot != nullptr && (all || !slot->t2) && slot->a == n; });
}

// Applies the same premium filter as hasRecordNumber but compares the row of the slot's reward. A
// slot without a reward has a null row, so a null argument counts the slots that name no row.
int32_t HomeLogic::countRecordRow(bool all, const GameData* row) const {
    const HomeSettings* progress = getProgress();
    if (progress == nullptr || progress->slotBlock == nullptr) {
        return 0;
    }
    const auto& slots = progress->slotBlock->rewardSlots;
    return static_cast<int32_t>(std::count_if(slots.begin(), slots.end(), [&](const auto& slot) {
        return slot != nullptr && (all || !slot->t2) && slot->getRewardRow() == row;
    }));
}

// The first condition that applies decides: 1 not a selectable, non-excluded character of table
// 16; 3 not purchasable or without a model entry; 4 the entry's offset is above 0; 2 no
// selections; 5 not among the selections; 6 the current target; 0 a choice other than the target.
int32_t HomeLogic::characterStatus(const GameData* row) const {
    const HomeModel* model = context_ != nullptr ? context_->getModel() : nullptr;
    const HomeSettings* progress = getProgress();
    if (model == nullptr || row == nullptr || row->getTableId() != 16) {
        return 1;
    }
    const auto* character = static_cast<const CharacterData*>(row);
    if (!character->isSelectable() || (progress != nullptr && progress->isExcludedRow(row))) {
        return 1;
    }
    const RowIntPair* entry = findModelRowEntry(row);
    if (!isCharacterPurchasable(row) || entry == nullptr) {
        return 3;
    }
    if (entry->offset > 0) {
        return 4;
    }
    // The context needs no test here: the model came from it, and a null model has already
    // returned.
    const HomeSelections* list = context_->selections.get();
    if (list == nullptr) {
        return 2;
    }
    const SelectionChoice* choice = list->findEntry(row);
    if (choice == nullptr) {
        return 5;
    }
    return choice == list->target() ? 6 : 0;
}

// Answers for one well-known row only; other rows get 2. For that row: 4 until the best score is
// reached, 3 when the player holds fewer than the start amount, 0 when enough are held, and 1 when
// there is no model or the start amount is too small to count.
int32_t HomeLogic::resourceRowStatus(const GameData* row) const {
    const HomeModel* model = context_ != nullptr ? context_->getModel() : nullptr;
    if (model == nullptr) {
        return 1;
    }
    const GameData* rowB = wellKnownRow(WellKnownRow::kB);
    // Null is tested on its own so that a null row does not match if the well-known row is null
    // too.
    if (row == nullptr || row != rowB) {
        return 2;
    }
    if (!model->isBestScoreReached(getProgress())) {
        return 4;
    }
    const int32_t n = offlineStartAmount(0);
    // The start amount times configuration value 10055 must come to at least 100: 4 times 25
    // passes, 4 times 24 does not. The product is formed in 64 bits so that large settings cannot
    // overflow.
    if (n > 0 && int64_t{n} * getConfig(10055) >= 100) {
        const int32_t held = playerState_ != nullptr ? playerState_->getCount(rowB) : 0;
        return held < n ? 3 : 0;
    }
    return 1;
}

int32_t HomeLogic::offerSlotStatus(const GameData* row) const {
    const HomeSelections* list = nullptr;
    const SelectionChoice* target = nullptr;
    // A non-zero code from findCostTarget is handed on unchanged. On 0 the code below uses both
    // list and target without a null test, so findCostTarget must have set them.
    if (const int32_t code = findCostTarget(list, target); code != 0) {
        return code;
    }
    if (target->getRemaining(*list) > 0) {
        return 4;
    }
    // A row fits when it is the target's own row or one of its extra rows. The null test below
    // keeps a null argument from matching a target whose row is null.
    const bool linked = std::find(target->extraRows.begin(), target->extraRows.end(), row) != target->extraRows.end();
    return row != nullptr && (row == target->row || linked) ? 0 : 5;
}

int32_t HomeLogic::offerRowStatus(const GameData* row) const {
    const HomeSettings* progress = getProgress();
    if (row == nullptr || context_ == nullptr) {
        return 0;
    }
    // One offer with stock left is enough to answer 0, whichever row was asked about.
    if (progress != nullptr && std::any_of(progress->bundles.begin(), progress->bundles.end(),
                                           [](const auto& offer) { return offer != nullptr && offer->stock() > 0; })) {
        return 0;
    }
    const HomeModelItem* item = playerState_ != nullptr ? context_->findEntryForRow(*playerState_, row) : nullptr;
    return item != nullptr && item->getOfferCount() <= 0 && item->getStock() > 0 ? 1 : 0;
}

// Returns 0 when the row can be taken at position n, 1 when its character or the row itself is not
// held, 3 for a position out of range and 4 when the row already sits at that position.
int32_t HomeLogic::rowBuyStatus(const GameData* row, int32_t n) const {
    const ChoiceRowView view = viewOf(row);
    if (!holdsCharacter(playerState_, view.character)) {
        return 1;
    }
    // Rows with a character accept positions 1 to 3, rows without one only 1 and 2.
    const int32_t highest = view.character != nullptr ? 3 : 2;
    if (n < 1 || n > highest) {
        return 3;
    }
    if (context_ != nullptr && view.character != nullptr) {
        for (int32_t slot = 0; slot < 2; ++slot) {
            // Slots count from 0 and positions from 1, so slot 0 is position 1. Position 3 has no
            // slot here and cannot give 4.
            if (context_->findSelectedForRow(view.character, slot) == row && n == slot + 1) {
                return 4;
            }
        }
    }
    // Group -1 marks a row that needs no grant; a row in a group must be among the rows granted
    // once.
    if (view.group == -1) {
        return 0;
    }
    const HomeSettings* progress = getProgress();
    return progress != nullptr && progress->isHeld(row) ? 0 : 1;
}

// The order of the tests is the rule. Configuration value 6 at 1 opens everything, types above 10
// give 1, and the caller's flag gives 9 before type 10 is let through with 0. Types 6 to 9 give 1.
// Type 5 has its own codes, 7 for a missing character and 8 for a grouped row not held; lower
// types use 4, 3 and 5.
int32_t HomeLogic::rowShowStatus(const GameData* row, bool flag, int32_t type) const {
    if (getConfig(6) == 1) {
        return 0;
    }
    if (type > 10) {
        return 1;
    }
    if (row != nullptr && flag) {
        return 9;
    }
    if (type == 10) {
        return 0;
    }
    if (type >= 6) {
        return 1;
    }
    if (row == nullptr) {
        return 0;
    }
    const ChoiceRowView view = viewOf(row);
    const HomeSettings* progress = getProgress();
    const bool held = progress != nullptr && progress->isHeld(row);
    const bool owned = holdsCharacter(playerState_, view.character);
    if (type == 5) {
        if (!owned) {
            return 7;
        }
        return view.group != -1 && !held ? 8 : 0;
    }
    if (!owned) {
        return 4;
    }
    const int32_t value = progress != nullptr ? progress->headValues[HomeSettings::kBestScoreTotal] : 0;
    // Level and best score are alternatives: meeting either one passes. With required level 5 and
    // minimum 1000, a level 5 player with score 200 passes, while a level 4 player with that score
    // gets 3. A required level below 1 leaves only the score to decide.
    if ((view.requiredLevel < 1 || view.requiredLevel > getLevelFromPoints()) && value < view.minimum) {
        return 3;
    }
    if (view.flagged && !held) {
        return 5;
    }
    // Either flag alone demands that the row has been granted, and both lead to the same code.
    return !view.secondFlag || held ? 0 : 5;
}

// Checks the best score alone. A row that rowShowStatus lets through by level can still get 3
// here.
int32_t HomeLogic::progressGate(const GameData* row) const {
    if (row == nullptr) {
        return 5;
    }
    if (getConfig(6) == 1) {
        return 0;
    }
    const HomeSettings* progress = getProgress();
    const int32_t value = progress != nullptr ? progress->headValues[HomeSettings::kBestScoreTotal] : 0;
    return value < viewOf(row).minimum ? 3 : 0;
}

// Only type 3 is gated: it needs at least one of the well-known row, or configuration value 9 set
// to 1.
bool HomeLogic::isUnlockedByResource(int32_t type) const {
    if (type != 3) {
        return true;
    }
    const GameData* rowB = wellKnownRow(WellKnownRow::kB);
    return (playerState_ != nullptr && rowB != nullptr && playerState_->getCount(rowB) > 0) || getConfig(9) == 1;
}

int32_t HomeLogic::countRowsNotReady() const {
    const HomeModel* model = context_ != nullptr ? context_->getModel() : nullptr;
    if (model == nullptr || playerState_ == nullptr) {
        return 0;
    }
    int32_t n = 0;
    for (const GameData* row : playerState_->collectDerivedList(0)) {
        n += model->getValueForRow(row) == 0 ? 1 : 0;
    }
    return n;
}

// The player's count, capped by the stock of the first offer that applies to the row: a count of 5
// with stock 3 gives 3, and stock 0 gives 0. Without such an offer the count stands.
int32_t HomeLogic::boundedCount(const GameData* row) const {
    const int32_t count = playerState_ != nullptr && row != nullptr ? playerState_->getCount(row) : 0;
    const HomeSettings* progress = getProgress();
    const RewardBundle* offer = progress != nullptr ? progress->findOfferForRow(row) : nullptr;
    return offer != nullptr ? std::min(count, offer->stock()) : count;
}

// The track needs points above 0 and must not be completed (secondFlag); entryStatusFlagged then
// has the last word, and only its 0 allows the start.
bool HomeLogic::canStartTrack(int32_t number) const {
    const HomeSettings* progress = getProgress();
    const ProgressItem* track = progress != nullptr ? progress->findTrack(number) : nullptr;
    if (track == nullptr || track->getPoints() <= 0 || track->secondFlag) {
        return false;
    }
    return entryStatusFlagged(number, false) == 0;
}

bool HomeLogic::listHasMatchingRow(const std::vector<const GameData*>& list) const {
    const HomeModel* model = context_ != nullptr ? context_->getModel() : nullptr;
    if (model == nullptr) {
        return false;
    }
    const HomeSettings* progress = getProgress();
    // Read once before the scan, so that every row is compared with the same value.
    const int32_t wanted = model->getIntValue(29, 0);
    return std::any_of(list.begin(), list.end(), [&](const GameData* row) {
        return row != nullptr && (progress == nullptr || !progress->isExcludedRow(row)) &&
               model->getValueForRow(row) == wanted;
    });
}

// Appends to out without clearing it and returns only how many rows this call added. With 4 rows
// already in out and 2 further slot rows of the same owner, it returns 3 and out holds 7.
int32_t HomeLogic::collectItemsForBase(const GameData* item, std::vector<const GameData*>& out) const {
    if (item == nullptr) {
        return 0;
    }
    const size_t before = out.size();
    out.push_back(item);
    const HomeSettings* progress = getProgress();
    if (progress != nullptr) {
        const GameData* owner = progressOwnerOf(item);
        for (const GameData* row : progress->rowLists[HomeSettings::kSlotRows]) {
            // The item was already placed first, so it is skipped here to keep it from appearing
            // twice.
            if (row != nullptr && row != item && progressOwnerOf(row) == owner) {
                out.push_back(row);
            }
        }
    }
    return static_cast<int32_t>(out.size() - before);
}

// Searches three lists in turn, and the first element that matches ends the search with its own
// answer. A different row found for the same group therefore gives false at once, and the later
// lists are not consulted.
bool HomeLogic::tierEntryMatches(const SelectionChoice& entry) const {
    const HomeSelections* list = context_ != nullptr ? context_->selections.get() : nullptr;
    if (list == nullptr) {
        return false;
    }
    const int32_t group = entry.value6;
    if (list->rowsA != nullptr) {
        for (const GameData* row : *list->rowsA) {
            if (row != nullptr && getItemClass(row) == group) {
                return row == entry.row;
            }
        }
    }
    if (list->choicesA != nullptr) {
        for (const auto& choice : *list->choicesA) {
            // A choice for the same row answers true; one that merely shares the group answers
            // false.
            if (choice != nullptr && (choice->row == entry.row || choice->value6 == group)) {
                return choice->row == entry.row;
            }
        }
    }
    if (list->choicesB != nullptr) {
        for (const auto& choice : *list->choicesB) {
            if (choice != nullptr && choice->value6 == group) {
                // In this last list the two choices are compared by value1 instead of by row.
                return choice->value1 == entry.value1;
            }
        }
    }
    return false;
}

// Splits the name column at the separator and looks each name up in table 16, keeping the order of
// the names and any repeats. Names that are not found are left out. A null row, or one without
// cells or without the column, gives an empty list.
std::vector<const GameData*> rowsFromNameList(const GameData* row) {
    std::vector<const GameData*> rows;
    const CsvRow* cells = row != nullptr ? row->getCsvRow() : nullptr;
    const int column = cells != nullptr ? cells->getColumnIndex(String(kNameListColumn)) : -1;
    if (column < 0) {
        return rows;
    }
    const std::string text = cells->getString(column).c_str();
    size_t start = 0;
    // The bound includes the text's size, so an empty text or a trailing separator gives one last
    // empty piece, which is skipped. The step to end + 1 then passes the size and ends the loop.
    while (start <= text.size()) {
        size_t end = text.find(kNameSeparator, start);
        if (end == std::string::npos) {
            end = text.size();
        }
        // Neighbouring separators leave an empty piece between them, which is not looked up.
        if (end > start) {
            const GameData* named = DataTables::findInTable(String(text.substr(start, end - start).c_str()), 16, row);
            if (named != nullptr) {
                rows.push_back(named);
            }
        }
        start = end + 1;
    }
    return rows;
}

} // namespace ql
