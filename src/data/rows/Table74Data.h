#pragma once

#include "data/ColumnRow.h"
#include "data/rows/Table74DataTexts.h"

// The rows of table 74: lists of row names of tables 52, 28 and 76, resolved one element at a time when
// asked (nothing is cached: a name the target table lacks is reported on every call), and a clip.

namespace ql {

class Table28Data;
class Table52Data;
class Table76Data;

class Table74Data : public ColumnRow<Table74Data> {
public:
    using ColumnRow::ColumnRow;
    using Col = table74_texts::Column;

    const String& getClipFile() const { return cellText(Col::kClip); }
    QL_TEXT_CELL(ClipExport)

    int getTable52RowCount() const { return cellArraySize(Col::kTable52Rows); }
    int getTable28RowCount() const { return cellArraySize(Col::kTable28Rows); }
    int getTable76RowCount() const { return cellArraySize(Col::kTable76Rows); }
    const String& getTable76RowName(int i) const;

    // Element i of the list, looked up now with this row as the requester: null without a report for i
    // outside the list or an empty element.
    Table52Data* getTable52Row(int i) const;
    RowRef<Table28Data> getTable28Row(int i) const;
    Table76Data* getTable76Row(int i) const;

    static const ColumnDef<Table74Data> kColumnDefs[Col::kColumnCount];
    static ColumnTable<Table74Data, Col::kColumnCount> sColumns;

private:
    // The name at element i of the column's list; the empty text outside the list.
    const String& nameAt(int id, int i) const;
};

} // namespace ql
