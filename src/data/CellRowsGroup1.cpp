/*
 * Defines the static column data of five row classes and the by-name look-ups for tables 11 and
 * 30. For each class the column list macro is expanded into an array of specs, and a ColumnTable
 * is built from that array and the column names.
 */
#include "data/CellRowsGroup1.h"

#include "data/DataTables.h"

namespace ql {

const ColumnSpec<Table08Data> Table08Data::kColumnSpecs[] = {QL_TABLE08_COLUMNS(QL_TYPED_COLUMN_SPEC)};
// The specs are defined first because statics in one source file are initialised in order of
// definition, and this constructor takes the array; keep each pair in this order.
ColumnTable<Table08Data, Table08Data::Col::kColumnCount> Table08Data::sColumns(Table08Data::kColumnSpecs,
                                                                               table08_texts::kColumnNames);

const ColumnSpec<Table11Data> Table11Data::kColumnSpecs[] = {QL_TABLE11_COLUMNS(QL_TYPED_COLUMN_SPEC)};
ColumnTable<Table11Data, Table11Data::Col::kColumnCount> Table11Data::sColumns(Table11Data::kColumnSpecs,
                                                                               table11_texts::kColumnNames);

const ColumnSpec<Table26Data> Table26Data::kColumnSpecs[] = {QL_TABLE26_COLUMNS(QL_TYPED_COLUMN_SPEC)};
ColumnTable<Table26Data, Table26Data::Col::kColumnCount> Table26Data::sColumns(Table26Data::kColumnSpecs,
                                                                               table26_texts::kColumnNames);

const ColumnSpec<Table30Data> Table30Data::kColumnSpecs[] = {QL_TABLE30_COLUMNS(QL_TYPED_COLUMN_SPEC)};
ColumnTable<Table30Data, Table30Data::Col::kColumnCount> Table30Data::sColumns(Table30Data::kColumnSpecs,
                                                                               table30_texts::kColumnNames);

const ColumnSpec<Table40Data> Table40Data::kColumnSpecs[] = {QL_TABLE40_COLUMNS(QL_TYPED_COLUMN_SPEC)};
ColumnTable<Table40Data, Table40Data::Col::kColumnCount> Table40Data::sColumns(Table40Data::kColumnSpecs,
                                                                               table40_texts::kColumnNames);

Table11Data* findInTable11(const String& name, const GameData* requester) {
    // The row type and the table number are given separately, so they have to be changed together.
    return DataTables::findInTableAs<Table11Data>(name, 11, requester);
}

Table30Data* findInTable30(const String& name, const GameData* requester) {
    return DataTables::findInTableAs<Table30Data>(name, 30, requester);
}

} // namespace ql
