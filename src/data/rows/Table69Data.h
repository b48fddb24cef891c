#pragma once

#include "core/Array.h"
#include "data/ColumnRow.h"
#include "data/rows/Table69DataTexts.h"

// The rows of table 69, read by the item cards: a flag, a clip, a text, and parallel lists of codes and
// two texts, one entry per line. Every Codes value gives one code (0 for a word outside the list); Texts4
// and Texts5 lists of another length than Codes are reported.

namespace ql {

class Table69Data : public ColumnRow<Table69Data> {
public:
    using ColumnRow::ColumnRow;
    using Col = table69_texts::Column;

    QL_BOOL_CELL(Flag1)
    QL_TEXT_CELL(Text1)
    QL_TEXT_CELL(Text2)
    QL_TEXT_CELL(Text3)
    // Element i of Texts4 and Texts5 (an index outside the row's lines is reported).
    const String& getTexts4At(int i) const { return cellTextAt(Col::kTexts4, i); }
    const String& getTexts5At(int i) const { return cellTextAt(Col::kTexts5, i); }

    Array<int32_t> codes;

    static const ColumnDef<Table69Data> kColumnDefs[Col::kColumnCount];
    static ColumnTable<Table69Data, Col::kColumnCount> sColumns;

private:
    friend class ColumnRow<Table69Data>;
    void readDerived();
};

} // namespace ql
