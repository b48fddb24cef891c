#pragma once

#include "core/Array.h"
#include "data/ColumnRow.h"
#include "data/rows/Table66DataTexts.h"

// The rows of table 66: a keyword code (-1 after a reset; a text outside the list leaves it as it was), a row of table 47, the parts of
// a text split at a separator (not trimmed; empty parts kept except at the end; an empty cell gives one
// empty part), a text read by the arena view and a number read by the display objects.

namespace ql {

class Table47Data;

class Table66Data : public ColumnRow<Table66Data> {
public:
    using ColumnRow::ColumnRow;
    using Col = table66_texts::Column;

    QL_TEXT_CELL(Text1)
    QL_INT_CELL(Int1)

    int32_t keywordCode = -1;
    RowRef<Table47Data> linkedTable47Row;
    Array<String> parts;

    // A reload keeps the keyword code when its cell matches no word (or is empty).
    void prepare() override {
        keptCode_ = keywordCode;
        ColumnRow::prepare();
    }

    static const ColumnDef<Table66Data> kColumnDefs[Col::kColumnCount];
    static ColumnTable<Table66Data, Col::kColumnCount> sColumns;

private:
    friend class ColumnRow<Table66Data>;
    void readDerived() { keepUnmatchedKeyword(Col::kKeyword, table66_texts::kKeywordList, keywordCode, keptCode_); }

    int32_t keptCode_ = -1;
};

} // namespace ql
