/*
 * Keeps the positions of table-52 and table-68 rows as pairs in the progress's row lists, with the
 * two placing commands on top. A command's execute repeats its own check, then placeRow changes
 * the lists before it notifies the listener and the progress record. No index from position to row
 * is kept: a lookup scans the entries and compares owner and position. The swap in place is what
 * keeps two rows of one owner from ending up on the same position.
 */
#include "home/RowSetPlacement.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "data/rows/CharacterData.h"
#include "data/rows/Table23Data.h"
#include "data/rows/Table52Data.h"
#include "data/rows/Table68Data.h"
#include "home/HomeCommands.h"
#include "home/HomeLogic.h"
#include "home/HomeSettings.h"
#include "home/PlayerState.h"

namespace ql {

namespace row_set {

const GameData* ownerRowOf(const GameData* row) {
    if (row == nullptr) {
        return nullptr;
    }
    if (row->getTableId() == 52) {
        return static_cast<const Table52Data*>(row)->character.get();
    }
    if (row->getTableId() == 68) {
        return static_cast<const Table68Data*>(row)->getCharacter().get();
    }
    return nullptr;
}

int32_t indexColumnOf(const GameData* row) {
    if (row == nullptr) {
        return -1;
    }
    if (row->getTableId() == 52) {
        return static_cast<const Table52Data*>(row)->getInt1();
    }
    if (row->getTableId() == 68) {
        return static_cast<const Table68Data*>(row)->getInt1();
    }
    return -1;
}

// The table test is needed besides the column test: indexColumnOf also gives -1 for null and for
// rows of other tables, which would otherwise pass as free.
bool isFreeRow(const GameData* row) {
    return row != nullptr && (row->getTableId() == 52 || row->getTableId() == 68) && indexColumnOf(row) == -1;
}

int32_t positionLimit(const PlayerState* player, const GameData* row) {
    if (row == nullptr || (row->getTableId() != 52 && row->getTableId() != 68)) {
        return 0;
    }
    if (ownerRowOf(row) != nullptr || player == nullptr) {
        return kFixedPositions;
    }
    // With 3 cached rows the limit is 6 + 3 = 9, so an ownerless row may use 0 to 8 while a
    // character's row stays at 0 to 5. A negative cached count adds nothing.
    return kFixedPositions + std::max(0, player->getCachedRowCount());
}

bool isPositionAllowed(const PlayerState* player, const GameData* row, int32_t position) {
    return position >= 0 && position < positionLimit(player, row);
}

} // namespace row_set

namespace {

using row_set::kNoPosition;
using row_set::kPositionKey;

RowPairList* entryOf(const HomeSettings& progress, const GameData* row) {
    if (progress.rowPairLists == nullptr || row == nullptr) {
        return nullptr;
    }
    for (const auto& entry : *progress.rowPairLists) {
        if (entry != nullptr && entry->row == row) {
            return entry.get();
        }
    }
    return nullptr;
}

int32_t entryPosition(const RowPairList& entry) {
    if (entry.pairs == nullptr) {
        return kNoPosition;
    }
    for (const IntPair& pair : *entry.pairs) {
        if (pair.key == kPositionKey) {
            return pair.value;
        }
    }
    return kNoPosition;
}

// Taking a position off erases the pair instead of storing -1, and an entry without a pair list
// does not get one just for that.
void setEntryPosition(RowPairList& entry, int32_t position) {
    if (entry.pairs == nullptr) {
        if (position == kNoPosition) {
            return;
        }
        entry.pairs = std::make_unique<std::vector<IntPair>>();
    }
    auto& pairs = *entry.pairs;
    const auto it = std::find_if(pairs.begin(), pairs.end(), [](const IntPair& p) { return p.key == kPositionKey; });
    if (position == kNoPosition) {
        if (it != pairs.end()) {
            pairs.erase(it);
        }
    } else if (it != pairs.end()) {
        it->value = position;
    } else {
        pairs.push_back(IntPair{kPositionKey, position});
    }
}

} // namespace

int32_t RowSetPlacement::positionOf(const HomeSettings& progress, const GameData* row) {
    const RowPairList* entry = entryOf(progress, row);
    return entry != nullptr ? entryPosition(*entry) : kNoPosition;
}

const GameData* RowSetPlacement::rowAt(const HomeSettings& progress, const GameData* owner, int32_t position) {
    // kNoPosition is turned away first, since every unplaced entry would match it. A null owner is
    // a real search value, because ownerRowOf gives null for ownerless rows.
    if (progress.rowPairLists == nullptr || position == kNoPosition) {
        return nullptr;
    }
    for (const auto& entry : *progress.rowPairLists) {
        if (entry != nullptr && entry->row != nullptr && row_set::ownerRowOf(entry->row) == owner &&
            entryPosition(*entry) == position) {
            return entry->row;
        }
    }
    return nullptr;
}

void RowSetPlacement::place(const GameData* row, int32_t position) {
    if (row == nullptr) {
        return;
    }
    RowPairList* entry = entryOf(progress_, row);
    if (entry == nullptr) {
        if (progress_.rowPairLists == nullptr) {
            progress_.rowPairLists = std::make_unique<std::vector<std::unique_ptr<RowPairList>>>();
        }
        auto added = std::make_unique<RowPairList>();
        added->row = row;
        // The entry lives on the heap behind its unique_ptr, so this raw pointer stays valid after
        // the move and when the vector grows.
        entry = added.get();
        progress_.rowPairLists->push_back(std::move(added));
    }
    // The old position is read before anything is written, because the holder receives it. If A at
    // 2 moves to 4, where B of the same owner sits, B gets 2 and then A gets 4; if A had no
    // position, old is -1 and B loses its pair.
    const int32_t old = entryPosition(*entry);
    if (const GameData* holder = rowAt(progress_, row_set::ownerRowOf(row), position);
        holder != nullptr && holder != row) {
        setEntryPosition(*entryOf(progress_, holder), old);
    }
    setEntryPosition(*entry, position);
}

} // namespace ql

namespace ql {

// Serves table-52 rows as well. 0 allows the move, 3 is a position out of range, 4 means the row
// is already there, and 1 covers absent state, an owner whose base row the player lacks, and a row
// that is neither free nor accepted by isExcludedRow.
int HomeLogic::checkPlaceTable68Row(const GameData* row, int32_t position) const {
    const HomeSettings* progress = getProgress();
    if (playerState_ == nullptr || progress == nullptr || row == nullptr) {
        return 1;
    }
    if (!row_set::isPositionAllowed(playerState_, row, position)) {
        return 3;
    }
    if (const GameData* owner = row_set::ownerRowOf(row); owner != nullptr) {
        const Table23Data* base = findBaseTable23Row(owner);
        if (base == nullptr || !playerState_->hasItem(base)) {
            return 1;
        }
    }
    if (RowSetPlacement::positionOf(*progress, row) == position) {
        return 4;
    }
    if (row_set::isFreeRow(row)) {
        return 0;
    }
    return progress->isExcludedRow(row) ? 0 : 1;
}

} // namespace ql

namespace ql {

namespace {

// Places the row and tells the player's listener and the progress record (row, position).
int placeRow(HomeLogic& logic, int type, const GameData* row, int32_t position) {
    // Both callers get here only after check gave 0, which guarantees that the progress and the
    // player state dereferenced here exist.
    RowSetPlacement(*logic.getProgress()).place(row, position);
    logic.getPlayerState()->getListener().onCommandApplied(type, position, row);
    logic.getProgressRecord().notifyCommand(type, position, row);
    return 0;
}

bool isRowOfTable(const GameData* row, int table) {
    return row != nullptr && row->getTableId() == table;
}

} // namespace

int PlaceTable52RowCommand::check(const HomeLogic& logic) const {
    const GameData* row = getRow(0);
    if (!isRowOfTable(row, 52)) {
        return 1;
    }
    // Position -1 takes the row off and must be handled here, because the range test in
    // checkPlaceTable68Row rejects it. A row without a position gives 4, as there is nothing to
    // take off.
    if (getInt(1) == row_set::kNoPosition) {
        const HomeSettings* progress = logic.getProgress();
        if (logic.getPlayerState() == nullptr || progress == nullptr) {
            return 1;
        }
        return RowSetPlacement::positionOf(*progress, row) == row_set::kNoPosition ? 4 : 0;
    }
    return logic.checkPlaceTable68Row(row, getInt(1));
}

int PlaceTable52RowCommand::execute(HomeLogic& logic, int, int) {
    if (check(logic) != 0) {
        return -1;
    }
    return placeRow(logic, getType(), getRow(0), getInt(1));
}

int PlaceTable68RowCommand::check(const HomeLogic& logic) const {
    // Table 68 has no take-off case: position -1 goes on to the range test and is not accepted.
    return isRowOfTable(getRow(0), 68) ? logic.checkPlaceTable68Row(getRow(0), getInt(1)) : 1;
}

int PlaceTable68RowCommand::execute(HomeLogic& logic, int, int) {
    if (check(logic) != 0) {
        return -1;
    }
    return placeRow(logic, getType(), getRow(0), getInt(1));
}

} // namespace ql
