/*
 * Gives six row classes their static column data and finds rows of tables 57 and 60 by name. Each
 * class expands its column list macro into definitions here, and the same list yields the ids,
 * names and accessors. A column's place in the list is thus its id, so reordering the list moves
 * all of them together.
 */
#include "data/rows/CellRowsGroup2.h"

#include "data/DataTables.h"

namespace ql {

const ColumnDef<Table57Data> Table57Data::kColumnDefs[] = {QL_TABLE57_COLUMNS(QL_TYPED_COLUMN_DEF)};
// Pairs definitions with names by position; the definitions stand above it so that they are
// initialized first.
ColumnTable<Table57Data, Table57Data::Col::kColumnCount> Table57Data::sColumns(Table57Data::kColumnDefs,
                                                                               table57_texts::kColumnNames);

const ColumnDef<Table60Data> Table60Data::kColumnDefs[] = {QL_TABLE60_COLUMNS(QL_TYPED_COLUMN_DEF)};
ColumnTable<Table60Data, Table60Data::Col::kColumnCount> Table60Data::sColumns(Table60Data::kColumnDefs,
                                                                               table60_texts::kColumnNames);

// Int1 and Int2 take ids 0 and 1, so kColumnCount is 2 and both arrays hold two entries.
const ColumnDef<Table61Data> Table61Data::kColumnDefs[] = {QL_TABLE61_COLUMNS(QL_TYPED_COLUMN_DEF)};
ColumnTable<Table61Data, Table61Data::Col::kColumnCount> Table61Data::sColumns(Table61Data::kColumnDefs,
                                                                               table61_texts::kColumnNames);

const ColumnDef<Table63Data> Table63Data::kColumnDefs[] = {QL_TABLE63_COLUMNS(QL_TYPED_COLUMN_DEF)};
ColumnTable<Table63Data, Table63Data::Col::kColumnCount> Table63Data::sColumns(Table63Data::kColumnDefs,
                                                                               table63_texts::kColumnNames);

const ColumnDef<Table67Data> Table67Data::kColumnDefs[] = {QL_TABLE67_COLUMNS(QL_TYPED_COLUMN_DEF)};
ColumnTable<Table67Data, Table67Data::Col::kColumnCount> Table67Data::sColumns(Table67Data::kColumnDefs,
                                                                               table67_texts::kColumnNames);

const ColumnDef<Table72Data> Table72Data::kColumnDefs[] = {QL_TABLE72_COLUMNS(QL_TYPED_COLUMN_DEF)};
ColumnTable<Table72Data, Table72Data::Col::kColumnCount> Table72Data::sColumns(Table72Data::kColumnDefs,
                                                                               table72_texts::kColumnNames);

Table57Data* findInTable57(const String& name, const GameData* requester) {
    // The row type and the table number are passed separately and must name the same table.
    return DataTables::findInTableAs<Table57Data>(name, 57, requester);
}

Table60Data* findInTable60(const String& name, const GameData* requester) {
    // CharacterData's body row reference uses this same table number, 60.
    return DataTables::findInTableAs<Table60Data>(name, 60, requester);
}

} // namespace ql
