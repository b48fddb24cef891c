#pragma once

#include "data/ColumnRow.h"
#include "data/rows/Table62DataTexts.h"

// The rows of table 62: a row of table 71, the characters found among the names of Characters (unknown
// names are reported and left out), an ordinal read by the network side, a number read by the battle,
// texts, and two switches set by the Keyword cell (cleared only by a reset).

namespace ql {

class CharacterData;
class Table71Data;

class Table62Data : public ColumnRow<Table62Data> {
public:
    using ColumnRow::ColumnRow;
    using Col = table62_texts::Column;

    QL_INT_CELL(Ordinal)
    QL_INT_CELL(Int1)
    QL_TEXT_CELL(Text1)
    QL_TEXT_CELL(Text2)
    QL_TEXT_CELL(Text3)
    QL_TEXT_CELL(Text4)

    RowRef<Table71Data> linkedTable71Row;
    RowRefList<CharacterData> characters;
    bool isKeywordA = false;
    bool isKeywordB = false;

    // The switches are cleared only by reset: a reload keeps what an earlier file set.
    void prepare() override {
        const bool keywordA = isKeywordA;
        const bool keywordB = isKeywordB;
        ColumnRow::prepare();
        isKeywordA = keywordA;
        isKeywordB = keywordB;
    }

    static const ColumnDef<Table62Data> kColumnDefs[Col::kColumnCount];
    static ColumnTable<Table62Data, Col::kColumnCount> sColumns;

private:
    friend class ColumnRow<Table62Data>;
    void resetDerived();
    void readDerived();
};

} // namespace ql
