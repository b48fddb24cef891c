/*
 * Decides which characters and table 52 choice rows the home can list, sell, count or draw at
 * random. Small helpers turn untyped GameData rows into typed ones by their table id, and the
 * HomeLogic methods combine those with the player's state, the model's row entries and the newest
 * track. Characters are rows of table 16, but ownership and the count needed to buy one hang on
 * their base entry in table 23, found with findBaseTable23Row(). The list builders append to the
 * caller's vector, except collectBuyableCharacters(), which empties it first.
 */
#include "home/CharacterChoices.h"

#include <algorithm>
#include <climits>

#include "core/BattleRandom.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/rows/CharacterData.h"
#include "data/rows/Table23Data.h"
#include "data/rows/Table29Data.h"
#include "data/rows/Table39Data.h"
#include "data/rows/Table52Data.h"
#include "home/CharacterOrder.h"
#include "home/HomeContext.h"
#include "home/HomeLogic.h"
#include "home/HomeModel.h"
#include "home/HomeSettings.h"
#include "home/IndexedValueTable.h"
#include "home/PlayerState.h"
#include "home/RewardLists.h"

namespace ql {

namespace {

// The table id is what makes the cast valid; null and rows of other tables give null, so callers
// can pass any row.
const Table52Data* choiceRowOf(const GameData* row) {
    return row != nullptr && row->getTableId() == 52 ? static_cast<const Table52Data*>(row) : nullptr;
}

bool isChoiceExcluded(const Table52Data& choice) { return choice.getFlag4(); }

// Calls f(character) for the character of every base entry with a shown character, in table order.
template <typename F>
void forEachShownBaseCharacter(F f) {
    const DataTable* table = DataTables::getTable(23);
    for (int i = 0; table != nullptr && i < table->rowCount(); ++i) {
        const auto* entry = DataTables::getRowAs<Table23Data>(23, i);
        const GameData* character = entry != nullptr ? visibleBaseCharacter(*entry) : nullptr;
        if (character != nullptr) {
            f(character);
        }
    }
}

const CharacterData* characterRowOf(const GameData* row) {
    return row != nullptr && row->getTableId() == 16 ? static_cast<const CharacterData*>(row) : nullptr;
}

// How many class 6 characters the player must own before this one can be bought. Without a base
// entry it is 0, which means no requirement.
int32_t requiredClass6Count(const GameData* character) {
    const Table23Data* base = findBaseTable23Row(character);
    return base != nullptr ? base->getAmount2() : 0;
}

// Grades count from 1 and the array from 0. A grade outside 1..3 gives 0, and no unsigned
// threshold is below that.
uint32_t gradeThresholdOf(int32_t grade) {
    return grade >= 1 && grade <= 3 ? HomeLogic::kGradeThresholds[grade - 1] : 0u;
}

} // namespace

// Returns -1 for a row that is not a choice row, so such rows fall outside every class tested in
// this code.
int32_t choiceRowClass(const GameData* row) {
    const Table52Data* choice = choiceRowOf(row);
    return choice != nullptr ? choice->keyword2Code : -1;
}

const GameData* choiceRowOwner(const GameData* row) {
    const Table52Data* choice = choiceRowOf(row);
    return choice != nullptr ? static_cast<const GameData*>(choice->character.get()) : nullptr;
}

// A character without a base entry counts as not held.
bool holdsBaseOf(const PlayerState& state, const GameData* character) {
    const Table23Data* base = findBaseTable23Row(character);
    return base != nullptr && state.hasItem(base);
}

void collectAvailableRowsOfRarity(const HomeLogic& logic, int32_t rarity, std::vector<const GameData*>& out) {
    std::vector<const GameData*> found;
    logic.charactersOfRarity(rarity, found);
    for (const GameData* character : found) {
        const Table23Data* base = findBaseTable23Row(character);
        if (base != nullptr && !base->isExcludedFromRewards()) {
            // The character is added, not its base entry, although the base entry decides.
            out.push_back(character);
        }
    }
}

bool isListedClass(int32_t value) { return value >= 2 && value <= 5; }

// Classes 0, 0, 1 pass, while 0, 1, 1 do not; other classes are ignored.
bool hasMixedChoices(const std::vector<const GameData*>& rows) {
    int zero = 0;
    int one = 0;
    for (const GameData* row : rows) {
        const int32_t c = choiceRowClass(row);
        zero += c == 0 ? 1 : 0;
        one += c == 1 ? 1 : 0;
    }
    return zero >= 2 && one >= 1;
}

void collectOwnerChoiceRows(std::vector<const GameData*>& out, const GameData* owner) {
    const DataTable* table = DataTables::getTable(52);
    // The null test on owner matters: choice rows without a character report a null owner and
    // would otherwise match it.
    for (int i = 0; owner != nullptr && table != nullptr && i < table->rowCount(); ++i) {
        const Table52Data* choice = choiceRowOf(table->rowAt(i));
        if (choice != nullptr && choiceRowOwner(choice) == owner && !isChoiceExcluded(*choice)) {
            out.push_back(choice);
        }
    }
}

// Lists what may be shown for sale, not what can be paid for now: the player's count of class 6
// characters is not compared here, only in isCharacterPurchasable().
void collectBuyableCharacters(const HomeLogic& logic, std::vector<const GameData*>& out) {
    out.clear();
    const PlayerState* state = logic.getPlayerState();
    const HomeContext* context = logic.getHomeContext();
    const DataTable* table = DataTables::getTable(16);
    if (state == nullptr || context == nullptr || table == nullptr) {
        return;
    }
    for (int i = 0; i < table->rowCount(); ++i) {
        const CharacterData* row = characterRowOf(table->rowAt(i));
        if (row != nullptr && logic.isShownCollectable(*row) && !holdsBaseOf(*state, row) && getItemClass(row) == 6 &&
            !context->isRowTooEarly(row)) {
            out.push_back(row);
        }
    }
    // Puts next-release characters first by taking 10000 off their count: needs of 20, 5 and a
    // next-release 30 get the keys 20, 5 and -9970, so the order is 30, 5, 20. The subtraction is
    // done in 64 bits and cannot overflow.
    const auto key = [context](const GameData* row) {
        return int64_t{requiredClass6Count(row)} - (context->isRowNextRelease(row) ? 10'000 : 0);
    };
    // A stable sort keeps table order among characters with equal keys.
    std::stable_sort(out.begin(), out.end(), [&](const GameData* a, const GameData* b) { return key(a) < key(b); });
}

// Accepts any row, null included. After the common conditions the path splits: a character of the
// next release depends on the newest track, any other on how many class 6 characters the player
// owns.
bool HomeLogic::isCharacterPurchasable(const GameData* row) const {
    const CharacterData* character = characterRowOf(row);
    if (character == nullptr || !character->isSelectable() || playerState_ == nullptr || context_ == nullptr) {
        return false;
    }
    // A flagged character also needs an entry in the model whose offset is 0 or less; having no
    // entry counts as not open.
    if (character->getFlag1()) {
        const RowIntPair* entry = findModelRowEntry(row);
        if (entry == nullptr || entry->offset > 0) {
            return false;
        }
    }
    if (holdsBaseOf(*playerState_, row) || getItemClass(row) != 6 || context_->isRowTooEarly(row)) {
        return false;
    }
    if (!context_->isRowNextRelease(row)) {
        // With a need of 10, owning 9 is refused and owning 10 is enough.
        return countOwnedClass6Characters() >= requiredClass6Count(row);
    }
    const HomeSettings* progress = getProgress();
    // The owned count plays no part here: the row must be reached on the newest track, and that
    // track must not be premium.
    return progress != nullptr && !progress->isNewestTrackPremium() && isRowReachedOnNewestTrack(row);
}

// Adds one price per purchasable character in table order, so equal prices appear more than once.
// The price is looked up by the row's value on the newest track.
void HomeLogic::collectPurchasablePrices(std::vector<int32_t>& out) const {
    const HomeModel* model = context_ != nullptr ? context_->getModel() : nullptr;
    const HomeSettings* progress = getProgress();
    const DataTable* table = DataTables::getTable(16);
    if (model == nullptr || progress == nullptr || table == nullptr) {
        return;
    }
    const int32_t newest = progress->getNewestTrackNumber();
    for (int i = 0; i < table->rowCount(); ++i) {
        const GameData* row = table->rowAt(i);
        if (isCharacterPurchasable(row)) {
            out.push_back(model->priceAt(rowTrackValue(row, newest)));
        }
    }
}

bool HomeLogic::isChoiceRowAvailable(const GameData* row) const {
    const Table52Data* choice = choiceRowOf(row);
    // The row is known to be a choice row by the last test, so -1 there is the row's own
    // keyword2Code.
    if (choice == nullptr || isChoiceExcluded(*choice) || choiceRowClass(row) == -1) {
        return false;
    }
    // Flag5 is the server gate: a gated row needs the model's entry with an offset of 0 or less.
    return passesServerGate(row, choice->getFlag5());
}

int32_t HomeLogic::countReleasedOrInSet(const std::vector<const GameData*>& set) const {
    int32_t n = 0;
    forEachShownBaseCharacter([&](const GameData* character) {
        const bool inSet = std::find(set.begin(), set.end(), character) != set.end();
        // A character that is both released and in the set counts once. Members of the set that
        // are not shown base characters add nothing.
        n += inSet || isRowReleased(character) ? 1 : 0;
    });
    return n;
}

// The caller owns the random state, which is passed by reference to the generator. The draw is an
// index into the released characters in table order.
const GameData* HomeLogic::pickRandomReleased(int32_t& random) const {
    std::vector<const GameData*> released;
    forEachShownBaseCharacter([&](const GameData* character) {
        if (isRowReleased(character)) {
            released.push_back(character);
        }
    });
    // Limits the size to what the generator's 32-bit bound can hold.
    const int32_t n = static_cast<int32_t>(std::min<size_t>(released.size(), INT32_MAX));
    const int32_t pick = BattleRandom::next(random, n);
    // With nobody released n is 0, so no pick can pass this test and the result is null.
    return pick >= 0 && pick < n ? released[static_cast<size_t>(pick)] : nullptr;
}

bool HomeLogic::isGradeBelow(const GameData* row, int32_t index) const {
    if (playerState_ == nullptr || row == nullptr || index < 1 || index > 3) {
        return false;
    }
    const int32_t grade = playerState_->getGrade(row);
    // A grade of 0 or less is never below anything. Thresholds are compared instead of grade
    // numbers, so grades that share a threshold do not count as below one another.
    return grade > 0 && gradeThresholdOf(grade) < gradeThresholdOf(index);
}

int32_t HomeLogic::countOwnedBelowGrade(int32_t index) const {
    if (playerState_ == nullptr) {
        return 0;
    }
    // The owned characters, or for index 3 the ones the player lacks.
    const uint32_t limit = gradeThresholdOf(index);
    // An index outside 1..3 has a limit of 0, which leaves this count at 0.
    int32_t n = 0;
    for (const GameData* row : playerState_->collectDerivedList(index == 3 ? 1 : 0)) {
        const int32_t grade = playerState_->getGrade(row);
        n += grade > 0 && gradeThresholdOf(grade) < limit ? 1 : 0;
    }
    return n;
}

// Walks the tiers in their stored order and returns the first non-zero sum of type 37 rewards; -1
// means that there is no such track or that no tier has one.
int32_t HomeLogic::firstTierType37Amount() const {
    const TierTrack* track = tierTable_->findTrack(6, 0);
    if (track == nullptr) {
        return -1;
    }
    // Tiers without a table 39 row or without rewards are passed over and do not end the search.
    for (const TierRow* tier : track->tiers) {
        const auto* row = tier != nullptr && tier->row != nullptr && tier->row->getTableId() == 39
                              ? static_cast<const Table39Data*>(tier->row)
                              : nullptr;
        if (row == nullptr || row->rewards == nullptr) {
            continue;
        }
        if (const int32_t sum = rewardListSumAmountOfType(*row->rewards, 37); sum != 0) {
            return sum;
        }
    }
    return -1;
}

int32_t HomeLogic::amountStepValue(int32_t amount) const { return tierTable_->amountStepValue(amount); }

} // namespace ql

namespace ql {

// Appends the flagged characters whose entry opened less than the model's window ago and which the
// player has not selected yet. Offsets of opened entries are 0 or negative, so seconds - offset
// grows with age.
void HomeContext::collectRecentCharacters(int64_t seconds, std::vector<const RowIntPair*>& out) const {
    const HomeSelections* list = selections.get();
    const HomeModel* model = getModel();
    if (list == nullptr || model == nullptr || model->rowEntries.empty()) {
        return;
    }
    const int64_t window = model->getValueOrDefault(10053);
    seconds = std::clamp<int64_t>(seconds, INT64_MIN / 2, INT64_MAX / 2); // seconds - offset cannot overflow
    for (const RowIntPair& entry : model->rowEntries) {
        const CharacterData* character = characterRowOf(entry.row);
        if (entry.offset > 0 || character == nullptr || !character->getFlag1()) {
            continue;
        }
        // The window's end is excluded. With a window of 100 and seconds at 0, an offset of -40 is
        // kept and -100 is dropped; with seconds at 70, -40 gives 110 and is dropped too.
        if (seconds - entry.offset >= window) {
            continue;
        }
        // The character must be known to the selections, yet neither be the selected entry nor
        // stand in row list B.
        if (list->findEntry(entry.row) != nullptr && list->findSelectedEntry(entry.row) == nullptr &&
            !list->isInRowListB(entry.row)) {
            // Points into the model's own vector, so the results are valid only until rowEntries
            // changes.
            out.push_back(&entry);
        }
    }
}

} // namespace ql
