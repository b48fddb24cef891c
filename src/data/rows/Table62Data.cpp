#include "data/rows/Table62Data.h"

namespace ql {

using namespace table62_texts;

using Row = Table62Data;

const ColumnDef<Row> Row::kColumnDefs[] = {
    referenceColumn<&Row::linkedTable71Row>(kTable71Row, 71),
    referenceColumn<&Row::characters>(kCharacters, 16),
    intCell<Row>(kOrdinal),
    intCell<Row>(kInt1),
    textCell<Row>(kKeyword),
    textCell<Row>(kText1),
    textCell<Row>(kText2),
    textCell<Row>(kText3),
    textCell<Row>(kText4),
};
ColumnTable<Row, kColumnCount> Row::sColumns(Row::kColumnDefs, kColumnNames);

void Table62Data::resetDerived() {
    isKeywordA = false;
    isKeywordB = false;
}

void Table62Data::readDerived() {
    int32_t code = 0;
    kKeywordList.find(cellText(kKeyword), code);
    isKeywordA = code == kKeywordA;
    isKeywordB = code == kKeywordB;
}

} // namespace ql
