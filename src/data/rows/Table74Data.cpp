/*
 * Resolves the names listed in a table-74 row into rows of tables 52, 28 and 76. The typed getters
 * share one path: nameAt picks the list element, then lookUpRowRef searches the target table with
 * this row as the requester.
 */
#include "data/rows/Table74Data.h"

#include "data/rows/Table52Data.h"
#include "data/rows/Table76Data.h"

namespace ql {

using namespace table74_texts;

using Row = Table74Data;

const ColumnDef<Row> Row::kColumnDefs[] = {
    textCell<Row>(kTable52Rows), textCell<Row>(kTable28Rows), textCell<Row>(kTable76Rows),
    textCell<Row>(kClip),        textCell<Row>(kClipExport),
};
ColumnTable<Row, kColumnCount> Row::sColumns(Row::kColumnDefs, kColumnNames);

const String& Table74Data::nameAt(int id, int i) const {
    // Static because the function returns a reference, which must outlive the call.
    static const String empty;
    // Tested before the cell read, so an index past the end ends here as an empty name.
    if (i < 0 || i >= cellArraySize(id)) {
        return empty;
    }
    return cellTextAt(id, i);
}

const String& Table74Data::getTable76RowName(int i) const {
    return nameAt(kTable76Rows, i);
}

Table52Data* Table74Data::getTable52Row(int i) const {
    return lookUpRowRef<Table52Data>(this, nameAt(kTable52Rows, i), 52).get();
}

RowRef<Table28Data> Table74Data::getTable28Row(int i) const {
    return lookUpRowRef<Table28Data>(this, nameAt(kTable28Rows, i), 28);
}

Table76Data* Table74Data::getTable76Row(int i) const {
    return lookUpRowRef<Table76Data>(this, nameAt(kTable76Rows, i), 76).get();
}

} // namespace ql
