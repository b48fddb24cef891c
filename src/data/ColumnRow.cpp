/*
 * Finds a row by name and decides from the table's registered row class whether the caller may
 * treat it as the wanted type; also converts cell text to a number.
 */
#include "data/ColumnRow.h"

#include "core/Log.h"
#include "data/DataTables.h"
#include "data/RowColumnsTexts.h"
#include "data/StringToInt.h"

namespace ql {

namespace column_row {

GameData* findRowFor(const GameData* requester, const String& name, int table, const void* classId, bool& typed) {
    // Set before the first return, so no path leaves the caller's flag undefined.
    typed = false;
    if (name.isEmpty()) {
        return nullptr;
    }
    GameData* found = DataTables::findInTable(name, table, requester);
    if (found == nullptr) {
        return nullptr;
    }
    const DataTable* owner = DataTables::getTable(table);
    const void* rowClass = owner != nullptr ? owner->getRowClassId() : nullptr;
    // The ids are compared as plain pointers, so the registered class must be exactly the one
    // asked for.
    if (rowClass == classId) {
        typed = true;
        return found;
    }
    if (rowClass == rowClassId<GameData>()) {
        return found; // plain rows: found by name, typed once their class is registered
    }
    const String asker = requester != nullptr ? requester->describe() : String();
    reportError(String::format(row_columns_texts::kWrongRowClass, name.c_str(), table, asker.c_str()));
    return nullptr;
}

int32_t hexValue(const CellReader& cell) {
    return stringToInt(cell.asText());
}

} // namespace column_row

} // namespace ql
