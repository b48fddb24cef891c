/*
 * Turns the two reward slots of a table-39 row into reward entries and finds the highest int7 for
 * a given int1. finishReferences passes the columns of each slot to parseReward, which picks the
 * table to search from the reward type. For an item, characterOfItem then follows the partner
 * reference to the character.
 */
#include "data/rows/Table39Data.h"

#include "data/DataTables.h"
#include "data/rows/Table29Data.h"
#include "data/rows/Table44Data.h"

namespace ql {

using namespace table39_texts;

using Row = Table39Data;

const ColumnDef<Row> Row::kColumnDefs[] = {
    valueColumn<&Row::int1>(kInt1),
    intCell<Row>(kInt2),
    valueColumn<&Row::int3>(kInt3),
    valueColumn<&Row::int4>(kInt4),
    intCell<Row>(kInt5),
    intCell<Row>(kInt6),
    valueColumn<&Row::int7>(kInt7),
    intCell<Row>(kInt8),
    intCell<Row>(kReward1Type),
    intCell<Row>(kReward1Value),
    intCell<Row>(kReward1Extra),
    textCell<Row>(kReward1Name),
    intCell<Row>(kReward2Type),
    intCell<Row>(kReward2Value),
    intCell<Row>(kReward2Extra),
    textCell<Row>(kReward2Name),
    intCell<Row>(kInt9),
};
ColumnTable<Row, kColumnCount> Row::sColumns(Row::kColumnDefs, kColumnNames);

namespace {

// The character of an item's table-44 partner; null when the item has no partner or the partner no
// character (or their classes are not registered).
GameData* characterOfItem(GameData* item);

} // namespace

void Table39Data::finishReferences() {
    ColumnRow::finishReferences();
    // A new list replaces the old one on each pass, so entries don't pile up and pointers to the
    // earlier list become invalid.
    rewards = std::make_unique<RewardEntryList>();
    // An empty slot leaves no gap: with slot 1 at type -1, the entry of slot 2 comes first in the
    // list, so a position is not a slot number.
    parseReward(*rewards, sColumns[kReward1Type], sColumns[kReward1Value], sColumns[kReward1Extra],
                sColumns[kReward1Name]);
    parseReward(*rewards, sColumns[kReward2Type], sColumns[kReward2Value], sColumns[kReward2Extra],
                sColumns[kReward2Name]);
}

void Table39Data::parseReward(RewardEntryList& list, int typeColumn, int valueColumn, int extraColumn,
                              int nameColumn) {
    const int32_t type = getIntColumn(typeColumn);
    switch (type) {
    case kRewardNone:
        return;
    case kRewardCharacter:
    case kRewardCharacter2:
    case kRewardCharacter3: {
        GameData* character = DataTables::findInTable(getStringColumn(nameColumn), 16, this);
        list.add(new RewardEntry(type, 1, character, 0));
        return;
    }
    case kRewardItem:
    case kRewardItem2: {
        GameData* item = DataTables::findInTable(getStringColumn(nameColumn), 29, this);
        if (item != nullptr) {
            // An item of type 4 at row index 12 gives (4, 1, its character or null, 12); the index
            // still identifies the item when there is no character.
            list.add(new RewardEntry(type, 1, characterOfItem(item), item->getRowIndex()));
        }
        return;
    }
    case kRewardTable52Row:
    case kRewardTable68Row: {
        const int table = type == kRewardTable52Row ? 52 : 68;
        if (GameData* row = DataTables::findInTable(getStringColumn(nameColumn), table, this)) {
            list.add(new RewardEntry(type, 1, nullptr, row->getRowIndex()));
        }
        return;
    }
    default:
        // No name is looked up here: type 7 with value 50 and extra 2 gives (7, 50, null, 2).
        list.add(new RewardEntry(type, getIntColumn(valueColumn), nullptr, getIntColumn(extraColumn)));
        return;
    }
}

int32_t maxTable39Int7(int32_t n) {
    const DataTable* table = DataTables::getTable(39);
    // The class id must match before the rows are cast to Table39Data below.
    if (table == nullptr || table->getRowClassId() != rowClassId<Table39Data>()) {
        return 0;
    }
    int32_t best = 0;
    const int rows = table->rowCount();
    for (int i = 0; i < rows; ++i) {
        const auto* row = static_cast<const Table39Data*>(table->rowAt(i));
        // For matching rows with int7 of 2, 5 and 3 the result is 5; a lone -4 leaves it at 0.
        if (row != nullptr && row->int1 == n && row->int7 > best) {
            best = row->int7;
        }
    }
    return best;
}

namespace {

// The item must not be null, as parseReward ensures. Its table's row class is compared first
// because the cast to Table29Data is unchecked.
GameData* characterOfItem(GameData* item) {
    const DataTable* items = item->getTable();
    if (items == nullptr || items->getRowClassId() != rowClassId<Table29Data>()) {
        return nullptr;
    }
    const Table44Data* partner = static_cast<const Table29Data*>(item)->partner.get();
    return partner != nullptr ? partner->character.row() : nullptr;
}

} // namespace

} // namespace ql
