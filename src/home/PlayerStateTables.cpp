// The player state's questions over the variant entries of table 23 and the characters of table 16.

#include "data/rows/CharacterData.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/rows/Table05Data.h"
#include "data/rows/Table23Data.h"
#include "home/CharacterOrder.h"
#include "home/HomeLogic.h"
#include "home/PlayerState.h"

namespace ql {

namespace {

int entryCount() {
    const DataTable* table = DataTables::getTable(23);
    return table != nullptr ? table->rowCount() : 0;
}

Table23Data* entryAt(int i) {
    return DataTables::getRowAs<Table23Data>(23, i);
}

// Gives the typed entry only for a row that belongs to table 23, and null for anything else. The
// null test on the row's own table matters when table 23 is absent: without it, a row with no
// table would compare equal to the missing table and pass.
const Table23Data* asEntry(const GameData* row) {
    if (row == nullptr || row->getTable() == nullptr || row->getTable() != DataTables::getTable(23)) {
        return nullptr;
    }
    return DataTables::getRowAs<Table23Data>(23, row->getRowIndex());
}

// The character of a base entry that is not hidden; null otherwise.
} // namespace

// Finds the row in table 5 by address, not by name or index. A null row leaves the table null, so
// the loop never runs and the result is a default RowCap, as it is for a row from another table.
RowCap tableFiveRowCap(const GameData* row) {
    const DataTable* table = row != nullptr ? DataTables::getTable(5) : nullptr;
    for (int i = 0; table != nullptr && i < table->rowCount(); ++i) {
        if (DataTables::getRow(5, i) == row) {
            const Table05Data* resource = DataTables::getRowAs<Table05Data>(5, i);
            return resource != nullptr ? RowCap{resource->getMaximum(), resource->isSoftCap()} : RowCap{};
        }
    }
    return {};
}

// List 6 holds 1 for an owned entry and 2 for the one selected. A disabled entry counts as not
// owned whatever list 6 says; a row outside table 23 is judged by its list value alone.
bool PlayerState::isItemOwnedState(const GameData* item) const {
    const Table23Data* entry = asEntry(item);
    if (entry != nullptr && entry->isDisabled()) {
        return false;
    }
    const int32_t state = getListValue(6, item);
    return state == 1 || state == 2;
}

// Keeps at most one entry at state 2 for each pair of character and param. Ownership isn't checked
// first, so selecting an entry with state 0 also makes it owned.
void PlayerState::selectItem(const GameData* item) {
    const Table23Data* chosen = asEntry(item);
    if (chosen == nullptr) {
        return;
    }
    for (int i = 0; i < entryCount(); ++i) {
        const Table23Data* other = entryAt(i);
        // Reads list 6 directly, so a disabled entry still at 2 is put back to 1 as well.
        if (other != nullptr && other != chosen && other->getReferencedRow().row() == chosen->getReferencedRow().row() &&
            other->getParam() == chosen->getParam() && getListValue(6, other) == 2) {
            setListValue(6, other, 1, 1);
        }
    }
    setListValue(6, item, 2, 1);
}

void PlayerState::markItemOwned(const GameData* item) {
    // The guard keeps a selected entry from dropping from 2 to 1.
    if (!isItemOwnedState(item)) {
        setListValue(6, item, 1, 1);
    }
}

// The selected entry wins over the first owned one, so the scan can't stop at the first match.
// States 1, 0, 2 give the third entry; 1, 0, 1 give the first; no owned entry gives null.
const GameData* PlayerState::findTable23Row(int32_t param, const GameData* character) const {
    const GameData* first = nullptr;
    const GameData* selected = nullptr;
    for (int i = 0; i < entryCount(); ++i) {
        const Table23Data* entry = entryAt(i);
        if (entry == nullptr || entry->getReferencedRow().row() != character || entry->getParam() != param ||
            !isItemOwnedState(entry)) {
            continue;
        }
        if (first == nullptr) {
            first = entry;
        }
        if (getListValue(6, entry) == 2) {
            selected = entry;
        }
    }
    return selected != nullptr ? selected : first;
}

std::vector<const GameData*> PlayerState::collectDerivedList(int mode) const {
    std::vector<const GameData*> out;
    for (int i = 0; i < entryCount(); ++i) {
        const Table23Data* entry = entryAt(i);
        const GameData* character = entry != nullptr ? visibleBaseCharacter(*entry) : nullptr;
        if (character == nullptr) {
            continue;
        }
        // Ownership here goes by the entry's count, not its list 6 state. Mode 0 collects owned
        // characters and mode 1 those not owned; other modes give an empty list.
        const int32_t count = getCount(entry);
        if ((mode == 0 && count > 0) || (mode == 1 && count < 1)) {
            out.push_back(character);
        }
    }
    return out;
}

bool PlayerState::isInDerivedList(const GameData* character) const {
    for (const GameData* each : collectDerivedList(0)) {
        if (each == character) {
            return true;
        }
    }
    return false;
}

// Applies the same test as mode 0 of collectDerivedList, but stops at the first hit in table
// order.
const GameData* PlayerState::firstOwnedCharacter() const {
    for (int i = 0; i < entryCount(); ++i) {
        const Table23Data* entry = entryAt(i);
        const GameData* character = entry != nullptr ? visibleBaseCharacter(*entry) : nullptr;
        if (character != nullptr && getCount(entry) >= 1) {
            return character;
        }
    }
    return nullptr;
}

int PlayerState::countOwnedCharacters() const {
    return static_cast<int>(collectDerivedList(0).size());
}

} // namespace ql

#include "core/BitUtils.h"
#include "data/rows/Table05Data.h"

namespace ql {

int32_t PlayerState::sumCharacterValues() const {
    const DataTable* table = DataTables::getTable(16);
    const int count = table != nullptr ? table->rowCount() : 0;
    int64_t sum = 0;
    for (int i = 0; i < count; ++i) {
        const CharacterData* character = DataTables::getRowAs<CharacterData>(16, i);
        if (character == nullptr || character->getFlag2() || !character->isIntFieldZero() ||
            character->getKind() == 2 || character->getKind() == 7) {
            continue;
        }
        // Clamping after each addition keeps the running sum within 32 bits, so the cast at the
        // end loses nothing.
        sum = saturateToInt32(sum + getListValue(1, character));
    }
    return static_cast<int32_t>(sum);
}

int32_t PlayerState::getTier(const GameData* row) const {
    // The row's own value counts in full, plus a fifth of the sum over characters, rounded toward
    // zero. An own value of 20 with a sum of 54 gives 20 + 10 = 30, tier 0; a sum of 55 gives 31,
    // tier 1. The addition is done in 64 bits so it can't overflow.
    const int64_t b = static_cast<int64_t>(getListValue(1, row)) + sumCharacterValues() / 5;
    return b <= 30 ? 0 : b <= 80 ? 1 : b <= 300 ? 2 : b <= 500 ? 3 : 4;
}

void PlayerState::unlockVariant(const GameData* variant, int reason) {
    const Table23Data* entry = asEntry(variant);
    const GameData* character = entry != nullptr ? entry->getReferencedRow().row() : nullptr;
    if (character == nullptr) {
        return;
    }
    // Both old values must be read before the writes below, because the listener is given the
    // state before and after. The caller's reason goes only to the listener; the writes themselves
    // use 1.
    const int32_t oldList5 = getListValue(5, character);
    const int32_t oldCount = getCount(variant);
    setListValue(0, variant, 1, 1);
    setPackedValue(character, 1, 1);
    listener_->onItemGranted(character, oldList5, getListValue(5, character), variant, 1, oldCount, getCount(variant),
                             reason);
    if (owner_ != nullptr) {
        owner_->getProgressRecord().notifyRowChanged(character);
    }
}

bool PlayerState::hasItem(const GameData* row) const {
    // A character is looked up through its base entry, since unlockVariant sets the count on the
    // entry and not on the character.
    if (row != nullptr && row->getTable() == DataTables::getTable(16)) {
        row = findBaseTable23Row(row);
    }
    return row != nullptr && getCount(row) > 0;
}

bool PlayerState::hasAtLeast(const GameData* row, int32_t amount, bool report, int32_t a, int32_t b) const {
    if (getCount(row) >= amount) {
        return true;
    }
    if (report && owner_ != nullptr) {
        owner_->getProgressRecord().notifyRowShort(row, amount, a, b);
    }
    return false;
}

bool PlayerState::canAfford(int32_t amount, int32_t report) const {
    if (balance >= amount) {
        return true;
    }
    // A nonzero report both turns the notice on and is passed along with it; zero asks silently.
    if (report != 0 && owner_ != nullptr) {
        owner_->getProgressRecord().notify(ProgressChange::kPremiumShort, amount, report);
    }
    return false;
}

bool PlayerState::hasEnoughFor(const GameData* row) const {
    if (row == nullptr || row->getTable() != DataTables::getTable(5)) {
        return false;
    }
    const Table05Data* resource = DataTables::getRowAs<Table05Data>(5, row->getRowIndex());
    // A requirement of zero or less is never met; without that test, a count of 0 would satisfy a
    // requirement of 0.
    return resource != nullptr && resource->getRequired() > 0 && getCount(row) >= resource->getRequired();
}

} // namespace ql
