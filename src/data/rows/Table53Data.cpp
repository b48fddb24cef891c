/*
 * Binds the columns of table 53 to row members and answers two lookups: which table-52 rows a row
 * grants, and which row is the default emote of a slot. Both work from references the column
 * definitions describe, and the emote lookup walks the table anew on each call.
 */
#include "data/rows/Table53Data.h"

#include "data/DataTables.h"
#include "data/rows/Table52Data.h"

namespace ql {

using namespace table53_texts;

using Row = Table53Data;

// EmoteSlot resets to -1 because 0 already has a meaning, a character's own emote.
const ColumnDef<Row> Row::kColumnDefs[] = {
    boolCell<Row>(kFlag1),
    boolCell<Row>(kFlag2),
    referenceColumn<&Row::linkedTable52Row>(kTable52Row, 52),
    referenceColumn<&Row::groupRows>(kTable52Rows, 52).unchecked(),
    referenceColumn<&Row::character>(kCharacter, 16).unchecked(),
    valueColumn<&Row::emoteSlot>(kEmoteSlot).unchecked().resetTo(-1),
    valueColumn<&Row::emoteDefault>(kEmoteDefault).unchecked(),
    textCell<Row>(kClipFile).unchecked(),
    textCell<Row>(kExportName).unchecked(),
};
ColumnTable<Row, kColumnCount> Row::sColumns(Row::kColumnDefs, kColumnNames);

std::vector<const Table52Data*> Table53Data::group() const {
    std::vector<const Table52Data*> rows;
    for (int i = 0; i < groupRows.count(); ++i) {
        if (const Table52Data* row = groupRows.at(i); row != nullptr) {
            rows.push_back(row);
        }
    }
    // The fallback tests the length of the list, not the result: a list holding only null elements
    // gives an empty group.
    if (groupRows.count() == 0 && linkedTable52Row.get() != nullptr) {
        rows.push_back(linkedTable52Row.get());
    }
    return rows;
}

const Table53Data* defaultEmoteRow(int32_t value, const GameData* characterRow, bool defaultOnly) {
    const DataTable* table = DataTables::getTable(53);
    for (int i = 0; table != nullptr && i < table->rowCount(); ++i) {
        const auto* row = DataTables::getRowAs<Table53Data>(53, i);
        if (row == nullptr) {
            continue;
        }
        const GameData* owner = row->character.row();
        // Value 1 is matched by slot 0 of the character's row, not by slot 1; defaultOnly plays no
        // part, and a null characterRow finds nothing.
        if (value == 1) {
            if (characterRow != nullptr && owner == characterRow && row->emoteSlot == 0) {
                return row;
            }
        } else if (owner == nullptr && row->emoteSlot == value && (row->emoteDefault || !defaultOnly)) {
            // With defaultOnly false the first matching row wins, even if a later one carries the
            // default flag.
            return row;
        }
    }
    return nullptr;
}

Table53Data* findInTable53(const String& name, const GameData* requester) {
    return DataTables::findInTableAs<Table53Data>(name, 53, requester);
}

} // namespace ql
