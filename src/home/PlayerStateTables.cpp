// The player state's questions over the variant entries of table 23 and the characters of table 16.

#include "data/CharacterData.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/Table23Data.h"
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

const Table23Data* asEntry(const GameData* row) {
    if (row == nullptr || row->getTable() == nullptr || row->getTable() != DataTables::getTable(23)) {
        return nullptr;
    }
    return DataTables::getRowAs<Table23Data>(23, row->getRowIndex());
}

// The character of a base entry that is not hidden; null otherwise.
const GameData* visibleBaseCharacter(const Table23Data& entry) {
    if (entry.getKind() != 0) {
        return nullptr;
    }
    const CharacterData* character = entry.getReferencedRow().get();
    return character != nullptr && !character->getFlag2() ? character : nullptr;
}

} // namespace

bool PlayerState::isItemOwnedState(const GameData* item) const {
    const Table23Data* entry = asEntry(item);
    if (entry != nullptr && entry->isDisabled()) {
        return false;
    }
    const int32_t state = getListValue(6, item);
    return state == 1 || state == 2;
}

void PlayerState::selectItem(const GameData* item) {
    const Table23Data* chosen = asEntry(item);
    if (chosen == nullptr) {
        return;
    }
    for (int i = 0; i < entryCount(); ++i) {
        const Table23Data* other = entryAt(i);
        if (other != nullptr && other != chosen && other->getReferencedRow().row() == chosen->getReferencedRow().row() &&
            other->getParam() == chosen->getParam() && getListValue(6, other) == 2) {
            setListValue(6, other, 1, 1);
        }
    }
    setListValue(6, item, 2, 1);
}

void PlayerState::markItemOwned(const GameData* item) {
    if (!isItemOwnedState(item)) {
        setListValue(6, item, 1, 1);
    }
}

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
