#include "data/rows/Table25Data.h"

#include "core/Log.h"

namespace ql {

using namespace table25_texts;

using Row = Table25Data;

// Unchecked here: readDerived reports a missing column on every row that reads it.
const ColumnDef<Row> Row::kColumnDefs[] = {
    valueColumn<&Row::int1>(kInt1).unchecked(),   valueColumn<&Row::flag1>(kFlag1).unchecked(),
    valueColumn<&Row::flag2>(kFlag2).unchecked(), valueColumn<&Row::flag3>(kFlag3).unchecked(),
    valueColumn<&Row::flag4>(kFlag4).unchecked(), valueColumn<&Row::flag5>(kFlag5).unchecked(),
    valueColumn<&Row::flag6>(kFlag6).unchecked(), valueColumn<&Row::int2>(kInt2).unchecked(),
};
ColumnTable<Row, kColumnCount> Row::sColumns(Row::kColumnDefs, kColumnNames);

void Table25Data::readDerived() {
    for (int id = 0; id < kColumnCount; ++id) {
        if (sColumns[id] < 0) {
            findColumn(String(kColumnNames[id])); // writes the debug line naming the column and the file
            reportError("", true);
        }
    }
}

} // namespace ql
