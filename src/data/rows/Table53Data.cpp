#include "data/rows/Table53Data.h"

#include "data/DataTables.h"

namespace ql {

using namespace table53_texts;

using Row = Table53Data;

const ColumnDef<Row> Row::kColumnDefs[] = {
    boolCell<Row>(kFlag1),
    boolCell<Row>(kFlag2),
    referenceColumn<&Row::linkedTable52Row>(kTable52Row, 52),
};
ColumnTable<Row, kColumnCount> Row::sColumns(Row::kColumnDefs, kColumnNames);

Table53Data* findInTable53(const String& name, const GameData* requester) {
    return DataTables::findInTableAs<Table53Data>(name, 53, requester);
}

} // namespace ql
