// The home logic's questions over the collection: the characters of table 16 as the player owns them,
// may buy them or will receive them, read from the player state, the home model and the progress.

#include <algorithm>
#include <climits>

#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/rows/CharacterData.h"
#include "data/rows/Table23Data.h"
#include "home/CharacterOrder.h"
#include "home/HomeContext.h"
#include "home/HomeLogic.h"
#include "home/HomeModel.h"
#include "home/HomeSettings.h"
#include "home/RewardLists.h"
#include "home/HomeSettings.h"
#include "home/IndexedValueTable.h"
#include "home/PlayerState.h"
#include "home/RewardLists.h"

namespace ql {

namespace {

// Callers check the result for null before using it, so a row that can't be fetched is skipped and
// doesn't end a loop.
const CharacterData* characterAt(int i) {
    return DataTables::getRowAs<CharacterData>(16, i);
}

// A missing table counts as empty, so the loops below simply don't run and their callers get 0 or
// an empty list.
int characterCount() {
    DataTable* table = DataTables::getTable(16);
    return table != nullptr ? table->rowCount() : 0;
}

} // namespace

// Matches by row address, not by content, and the first matching entry wins. The result points
// into the model's own rowEntries, so don't keep it across a change to that vector. Null means no
// context, no model, no row or no entry; callers can't tell these apart.
const RowIntPair* HomeLogic::findModelRowEntry(const GameData* row) const {
    const HomeModel* model = context_ != nullptr ? context_->getModel() : nullptr;
    if (model == nullptr || row == nullptr) {
        return nullptr;
    }
    for (const RowIntPair& entry : model->rowEntries) {
        if (entry.row == row) {
            return &entry;
        }
    }
    return nullptr;
}

// getRowTimeState: home/HomeContextQueries.cpp (over variantStatus).

int32_t HomeLogic::rowTrackValue(const GameData* row, int32_t trackNumber) const {
    return characterTrackValue(row, trackNumber);
}

// The row's value on the newest track picks the level whose price is read from the model. Without
// progress the track number passed is -1, and without a model the price is 0.
int32_t HomeLogic::getLadderPriceForRow(const GameData* row) const {
    const HomeModel* model = context_ != nullptr ? context_->getModel() : nullptr;
    const HomeSettings* progress = getProgress();
    if (model == nullptr) {
        return 0;
    }
    return model->levelValueAt(rowTrackValue(row, progress != nullptr ? progress->getNewestTrackNumber() : -1));
}

// An offer can only lower the price: with a ladder price of 500, an offer of 300 gives 300, while
// an offer of 700 leaves 500. A null row never reaches the offer lookup and gets the plain ladder
// price.
int32_t HomeLogic::getPriceForRow(const GameData* row) const {
    const int32_t ladder = getLadderPriceForRow(row);
    const HomeSettings* progress = getProgress();
    const RewardBundle* offer = progress != nullptr && row != nullptr ? progress->findOfferForRow(row) : nullptr;
    if (offer == nullptr) {
        return ladder;
    }
    return std::min(ladder, offerAmountForModel(*offer, context_ != nullptr ? context_->getModel() : nullptr));
}

// Selectable characters without flag 1 always pass. Those with it need a model entry whose offset
// has dropped below 1, so offset 0 passes, while offset 1 or no entry at all fails. Ownership
// plays no part here.
bool HomeLogic::isShownCollectable(const CharacterData& row) const {
    if (!row.isSelectable()) {
        return false;
    }
    if (!row.getFlag1()) {
        return true;
    }
    const RowIntPair* entry = findModelRowEntry(&row);
    return entry != nullptr && entry->offset < 1;
}

int32_t HomeLogic::countOwnedCollectable() const {
    int32_t n = 0;
    // The player state is tested in the loop condition, so without one the loop body never runs
    // and the count stays 0.
    for (int i = 0; playerState_ != nullptr && i < characterCount(); ++i) {
        const CharacterData* row = characterAt(i);
        if (row != nullptr && isShownCollectable(*row) && playerState_->isInDerivedList(row)) {
            ++n;
        }
    }
    return n;
}

// Does not ask isShownCollectable, so an owned highlighted character counts even when its flag 1
// would keep it out of countOwnedCollectable.
int32_t HomeLogic::countOwnedHighlighted() const {
    int32_t n = 0;
    for (int i = 0; playerState_ != nullptr && i < characterCount(); ++i) {
        const CharacterData* row = characterAt(i);
        if (row != nullptr && row->isHighlighted() && playerState_->isInDerivedList(row)) {
            ++n;
        }
    }
    return n;
}

int32_t HomeLogic::countOwnedClass6Characters() const {
    int32_t n = 0;
    for (int i = 0; playerState_ != nullptr && i < characterCount(); ++i) {
        const CharacterData* row = characterAt(i);
        // The class comes from getItemClass, the same source the by-class counts further down use
        // when raw is true.
        if (row != nullptr && isShownCollectable(*row) && playerState_->isInDerivedList(row) &&
            getItemClass(row) == 6) {
            ++n;
        }
    }
    return n;
}

// Flag 1 is not consulted and no player state is needed; the result follows table order.
std::vector<const GameData*> HomeLogic::collectReleasedCharacters() const {
    std::vector<const GameData*> out;
    for (int i = 0; i < characterCount(); ++i) {
        const CharacterData* row = characterAt(i);
        if (row != nullptr && row->isSelectable() && isRowReleased(row)) {
            out.push_back(row);
        }
    }
    return out;
}

std::vector<const GameData*> HomeLogic::collectVisibleCharacters() const {
    std::vector<const GameData*> out;
    for (int i = 0; i < characterCount(); ++i) {
        const CharacterData* row = characterAt(i);
        if (row == nullptr || !row->isSelectable()) {
            continue;
        }
        // Looser than isShownCollectable: for a flag 1 character any model entry will do, whatever
        // its offset, and so will owning it. One with offset 3 is listed here but is not counted
        // as collectable.
        if (!row->getFlag1() || findModelRowEntry(row) != nullptr ||
            (playerState_ != nullptr && playerState_->isInDerivedList(row))) {
            out.push_back(row);
        }
    }
    return out;
}

std::vector<const GameData*> HomeLogic::collectByTimeState(bool want1, bool want2) const {
    std::vector<const GameData*> out;
    for (int i = 0; i < characterCount(); ++i) {
        const CharacterData* row = characterAt(i);
        // A null row gets state 0, which neither flag can match, so no null pointer enters the
        // list. With both flags false the result is empty.
        const int32_t state = row != nullptr ? getRowTimeState(row) : 0;
        if ((want1 && state == 1) || (want2 && state == 2)) {
            out.push_back(row);
        }
    }
    return out;
}

namespace {

template <typename Test>
bool anyOwned(const PlayerState* state, Test test) {
    // Returning before the test is ever called is what lets the lambdas below use playerState_
    // without checking it themselves. An empty list also gives false, and the scan stops at the
    // first hit.
    if (state == nullptr) {
        return false;
    }
    for (const GameData* row : state->collectDerivedList(0)) {
        if (test(row)) {
            return true;
        }
    }
    return false;
}

} // namespace

bool HomeLogic::anyOwnedReachesLevel4() const {
    // The threshold is read once, ahead of the scan and of the player state check, so tierTable_
    // must be set even when there is no player state.
    const int32_t level = tierTable_->itemUnlockLevel(4);
    return anyOwned(playerState_, [&](const GameData* row) { return playerState_->getLevel(row) >= level; });
}

bool HomeLogic::anyOwnedReachesLevel5() const {
    const int32_t level = tierTable_->itemUnlockLevel(5);
    return anyOwned(playerState_, [&](const GameData* row) { return playerState_->getLevel(row) >= level; });
}

// Here tierTable_ is read only once a player state is known to exist, because && stops at the
// first false operand.
bool HomeLogic::hasSelectionLevel(const GameData* row) const {
    return playerState_ != nullptr && playerState_->getLevel(row) >= tierTable_->gearUnlockLevel(0);
}

bool HomeLogic::anyOwnedHasSelectionLevel() const {
    return anyOwned(playerState_, [&](const GameData* row) { return hasSelectionLevel(row); });
}

bool HomeLogic::hasCharacterAboveScoreCap() const {
    const int32_t cap = getConfig(10008);
    // Strictly above: a score equal to the cap does not count.
    return anyOwned(playerState_, [&](const GameData* row) { return playerState_->getCharacterScore(row) > cap; });
}

// Uses the opposite comparison to hasMaxPoints, so an owned character is either counted here or
// has max points, never both. Keep < and >= in step if either changes.
int32_t HomeLogic::countOwnedBelowMaxPoints() const {
    int32_t n = 0;
    if (playerState_ != nullptr) {
        for (const GameData* row : playerState_->collectDerivedList(0)) {
            if (playerState_->getValue4(row) < tierTable_->maxLevelPoints()) {
                ++n;
            }
        }
    }
    return n;
}

bool HomeLogic::hasMaxPoints(const GameData* row) const {
    return playerState_ != nullptr && playerState_->getValue4(row) >= tierTable_->maxLevelPoints();
}

} // namespace ql

namespace ql {

// Without a player state the answer is false; it does not treat the whole table as missing.
bool HomeLogic::hasMissingListedClassCharacter() const {
    for (int i = 0; playerState_ != nullptr && i < characterCount(); ++i) {
        const CharacterData* row = characterAt(i);
        if (row != nullptr && isShownCollectable(*row) && !playerState_->isInDerivedList(row) &&
            isRowOfListedClass(row)) {
            return true;
        }
    }
    return false;
}

namespace {

// Calls f(base entry, character) for every base entry with a shown character, in table order.
template <typename F>
void forEachBaseEntry(F f) {
    // Works per entry, not per character: if two entries lead to the same character, f runs twice
    // and the counts below include it twice. f can rely on a non-null character.
    const DataTable* table = DataTables::getTable(23);
    for (int i = 0; table != nullptr && i < table->rowCount(); ++i) {
        const auto* entry = DataTables::getRowAs<Table23Data>(23, i);
        const GameData* character = entry != nullptr ? visibleBaseCharacter(*entry) : nullptr;
        if (character != nullptr) {
            f(*entry, character);
        }
    }
}

} // namespace

// Ownership is read from the count held for the base entry itself, at least 1, whereas
// countReleasedOrOwnedByClass looks the character up in the derived list. raw selects getItemClass
// in place of getRowClassFor.
int32_t HomeLogic::countOwnedByClass(int32_t itemClass, bool raw) const {
    int32_t n = 0;
    forEachBaseEntry([&](const Table23Data& entry, const GameData* character) {
        const int32_t cls = raw ? getItemClass(character) : getRowClassFor(character);
        // The whole && chain is the condition of ?:, so each entry adds exactly 1 or 0.
        n += playerState_ != nullptr && playerState_->getCount(&entry) >= 1 && cls == itemClass ? 1 : 0;
    });
    return n;
}

int32_t HomeLogic::countReleasedByClass(int32_t itemClass, bool raw) const {
    int32_t n = 0;
    forEachBaseEntry([&](const Table23Data&, const GameData* character) {
        const int32_t cls = raw ? getItemClass(character) : getRowClassFor(character);
        n += cls == itemClass && isRowReleased(character) ? 1 : 0;
    });
    return n;
}

int32_t HomeLogic::countReleasedOrOwnedByClass(int32_t itemClass, bool raw) const {
    int32_t n = 0;
    forEachBaseEntry([&](const Table23Data&, const GameData* character) {
        const int32_t cls = raw ? getItemClass(character) : getRowClassFor(character);
        const bool owned = playerState_ != nullptr && playerState_->isInDerivedList(character);
        // Owned and released are joined with ||, so an entry that is both still adds 1. Adding the
        // separate owned and released counts would take it twice.
        n += cls == itemClass && (owned || isRowReleased(character)) ? 1 : 0;
    });
    return n;
}

int32_t HomeLogic::countReleased() const {
    int32_t n = 0;
    forEachBaseEntry([&](const Table23Data&, const GameData* character) { n += isRowReleased(character) ? 1 : 0; });
    return n;
}

int32_t HomeLogic::countReleasedOrOwned() const {
    int32_t n = 0;
    forEachBaseEntry([&](const Table23Data&, const GameData* character) {
        const bool owned = playerState_ != nullptr && playerState_->isInDerivedList(character);
        n += owned || isRowReleased(character) ? 1 : 0;
    });
    return n;
}

// n is zero-based and counts matches in table order; a negative n or a null character gives null.
const GameData* HomeLogic::findAvailableItem(int32_t param, const GameData* character, int32_t n) const {
    const DataTable* table = DataTables::getTable(23);
    if (character == nullptr || n < 0) {
        return nullptr;
    }
    for (int i = 0; table != nullptr && i < table->rowCount(); ++i) {
        const auto* entry = DataTables::getRowAs<Table23Data>(23, i);
        // The decrement must stay last in the chain, so that only full matches use up n. With
        // matches at rows 3, 7 and 9 and n = 1, row 3 compares 1 and leaves 0, then row 7 compares
        // 0 and is returned.
        if (entry != nullptr && entry->getParam() == param && entry->getReferencedRow().get() == character &&
            isRowAvailable(entry) && n-- == 0) {
            return entry;
        }
    }
    return nullptr;
}

// Asks for match 0, 1, 2 and so on until none is left, so the first failing index is the count.
// Every call scans from the top again, which makes k matches cost k + 1 scans.
int32_t HomeLogic::countAvailableItems(int32_t param, const GameData* character) const {
    int32_t n = 0;
    while (findAvailableItem(param, character, n) != nullptr) {
        ++n;
    }
    return n;
}

} // namespace ql
