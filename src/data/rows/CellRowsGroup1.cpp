/*
 * Defines the static column data of five row classes and the name lookups for two of their tables.
 * Each class expands its column list into typed definitions, then builds its column table from
 * those and the matching names. Both come from the same list, so definition and name share an
 * index.
 */
#include "data/rows/CellRowsGroup1.h"

#include "data/DataTables.h"

namespace ql {

// The definitions stand before sColumns because statics in one source file are initialised in
// order of definition, and sColumns is constructed from this array.
const ColumnDef<Table08Data> Table08Data::kColumnDefs[] = {QL_TABLE08_COLUMNS(QL_TYPED_COLUMN_DEF)};
ColumnTable<Table08Data, Table08Data::Col::kColumnCount> Table08Data::sColumns(Table08Data::kColumnDefs,
                                                                               table08_texts::kColumnNames);

const ColumnDef<Table11Data> Table11Data::kColumnDefs[] = {QL_TABLE11_COLUMNS(QL_TYPED_COLUMN_DEF)};
ColumnTable<Table11Data, Table11Data::Col::kColumnCount> Table11Data::sColumns(Table11Data::kColumnDefs,
                                                                               table11_texts::kColumnNames);

const ColumnDef<Table26Data> Table26Data::kColumnDefs[] = {QL_TABLE26_COLUMNS(QL_TYPED_COLUMN_DEF)};
ColumnTable<Table26Data, Table26Data::Col::kColumnCount> Table26Data::sColumns(Table26Data::kColumnDefs,
                                                                               table26_texts::kColumnNames);

const ColumnDef<Table30Data> Table30Data::kColumnDefs[] = {QL_TABLE30_COLUMNS(QL_TYPED_COLUMN_DEF)};
ColumnTable<Table30Data, Table30Data::Col::kColumnCount> Table30Data::sColumns(Table30Data::kColumnDefs,
                                                                               table30_texts::kColumnNames);

const ColumnDef<Table40Data> Table40Data::kColumnDefs[] = {QL_TABLE40_COLUMNS(QL_TYPED_COLUMN_DEF)};
ColumnTable<Table40Data, Table40Data::Col::kColumnCount> Table40Data::sColumns(Table40Data::kColumnDefs,
                                                                               table40_texts::kColumnNames);

// The number 11 and the type Table11Data must stay paired, as the number picks the table and the
// type is what its row is returned as.
Table11Data* findInTable11(const String& name, const GameData* requester) {
    return DataTables::findInTableAs<Table11Data>(name, 11, requester);
}

Table30Data* findInTable30(const String& name, const GameData* requester) {
    return DataTables::findInTableAs<Table30Data>(name, 30, requester);
}

} // namespace ql
