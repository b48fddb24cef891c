/*
 * Holds the static column specs and column tables of six row classes, and typed finders for tables
 * 57 and 60. Each list macro is applied to QL_TYPED_COLUMN_SPEC, so a column added to a list
 * reaches the specs without an edit here. The finders hand the name and requester on to
 * DataTables, which does the search.
 */
#include "data/CellRowsGroup2.h"

#include "data/DataTables.h"

namespace ql {

const ColumnSpec<Table57Data> Table57Data::kColumnSpecs[] = {QL_TABLE57_COLUMNS(QL_TYPED_COLUMN_SPEC)};
// The size comes from Col::kColumnCount while the specs array takes its length from the list, so
// ids, specs and names have to agree.
ColumnTable<Table57Data, Table57Data::Col::kColumnCount> Table57Data::sColumns(Table57Data::kColumnSpecs,
                                                                               table57_texts::kColumnNames);

const ColumnSpec<Table60Data> Table60Data::kColumnSpecs[] = {QL_TABLE60_COLUMNS(QL_TYPED_COLUMN_SPEC)};
ColumnTable<Table60Data, Table60Data::Col::kColumnCount> Table60Data::sColumns(Table60Data::kColumnSpecs,
                                                                               table60_texts::kColumnNames);

const ColumnSpec<Table61Data> Table61Data::kColumnSpecs[] = {QL_TABLE61_COLUMNS(QL_TYPED_COLUMN_SPEC)};
// The language fixes no order between the dynamic initialisers of different source files, so those
// elsewhere must not count on this table being built.
ColumnTable<Table61Data, Table61Data::Col::kColumnCount> Table61Data::sColumns(Table61Data::kColumnSpecs,
                                                                               table61_texts::kColumnNames);

const ColumnSpec<Table63Data> Table63Data::kColumnSpecs[] = {QL_TABLE63_COLUMNS(QL_TYPED_COLUMN_SPEC)};
ColumnTable<Table63Data, Table63Data::Col::kColumnCount> Table63Data::sColumns(Table63Data::kColumnSpecs,
                                                                               table63_texts::kColumnNames);

const ColumnSpec<Table67Data> Table67Data::kColumnSpecs[] = {QL_TABLE67_COLUMNS(QL_TYPED_COLUMN_SPEC)};
ColumnTable<Table67Data, Table67Data::Col::kColumnCount> Table67Data::sColumns(Table67Data::kColumnSpecs,
                                                                               table67_texts::kColumnNames);

const ColumnSpec<Table72Data> Table72Data::kColumnSpecs[] = {QL_TABLE72_COLUMNS(QL_TYPED_COLUMN_SPEC)};
ColumnTable<Table72Data, Table72Data::Col::kColumnCount> Table72Data::sColumns(Table72Data::kColumnSpecs,
                                                                               table72_texts::kColumnNames);

Table57Data* findInTable57(const String& name, const GameData* requester) {
    // Nothing in this call derives the number from the type, so 57 must stay the table whose rows
    // are Table57Data.
    return DataTables::findInTableAs<Table57Data>(name, 57, requester);
}

Table60Data* findInTable60(const String& name, const GameData* requester) {
    return DataTables::findInTableAs<Table60Data>(name, 60, requester);
}

} // namespace ql
