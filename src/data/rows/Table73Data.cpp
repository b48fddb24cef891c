/*
 * Builds the derived state of a table-73 row from its cells and answers lookups in that table. The
 * raw cells stay in sColumns, while values, kinds and number are copies that reset and prepare
 * clear and createReferences fills again. Until createReferences has run, a row therefore shows no
 * slots and the number 0, also in its formatted texts.
 */
#include "data/rows/Table73Data.h"

#include <string_view>

#include "core/DecimalInt.h"
#include "core/LocalizedText.h"
#include "core/Log.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/DataTablesTexts.h"

namespace ql {

using namespace table73_texts;

// The registry ranks table-73 rows by the same column.
static_assert(std::string_view(kColumnNames[kThreshold]) == std::string_view(data_texts::kTable73RankColumn));

namespace {

using Def = ColumnDef<Table73Data>;

} // namespace

const ColumnDef<Table73Data> Table73Data::kColumnDefs[] = {
    Def::cell(kInt1, CsvColumnType::Int),   Def::cell(kThreshold, CsvColumnType::Int),
    Def::cell(kValue1, CsvColumnType::Int), Def::cell(kValue2, CsvColumnType::Int),
    Def::cell(kValue3, CsvColumnType::Int), Def::cell(kValue4, CsvColumnType::Int),
    Def::cell(kValue5, CsvColumnType::Int), Def::cell(kValue6, CsvColumnType::Int),
    Def::cell(kValue7, CsvColumnType::Int), Def::cell(kKind1, CsvColumnType::Text),
    Def::cell(kKind2, CsvColumnType::Text), Def::cell(kKind3, CsvColumnType::Text),
    Def::cell(kKind4, CsvColumnType::Text), Def::cell(kKind5, CsvColumnType::Text),
    Def::cell(kKind6, CsvColumnType::Text), Def::cell(kKind7, CsvColumnType::Text),
    Def::cell(kInt2, CsvColumnType::Int),   Def::cell(kInt3, CsvColumnType::Int),
    Def::cell(kText1, CsvColumnType::Text), Def::cell(kText2, CsvColumnType::Text),
    Def::cell(kNumberText, CsvColumnType::Text),
};
ColumnTable<Table73Data, kColumnCount> Table73Data::sColumns(Table73Data::kColumnDefs, kColumnNames);

int32_t slotKindIndex(const String& text) {
    if (text.isEmpty()) {
        return -1;
    }
    int32_t code = -1;
    // The list is declared with KeywordMiss::Silent, so the report for an unknown word is made
    // here, where the offending text can be named.
    if (kSlotKinds.find(text, code)) {
        return code;
    }
    reportError(String::format(kUnknownSlotKind, text.c_str()));
    return -1;
}

String formatWithNumber(int32_t number, const String& text) {
    // The text goes in as an argument and not as the pattern, so a percent sign inside it is
    // printed as it stands.
    return String::format(kNumberPattern, number, text.c_str());
}

void Table73Data::clearSlots() {
    values.resize(0);
    kinds.resize(0);
    number = 0;
}

void Table73Data::reset() {
    GameData::reset();
    clearSlots();
}

void Table73Data::prepare() {
    GameData::prepare();
    clearSlots();
}

void Table73Data::createReferences() {
    GameData::createReferences();
    sColumns.beginRow(*this);
    // A repeated pass must start from nothing: an empty NumberText skips the parse below, and
    // without this the number of the previous pass would survive.
    clearSlots();
    for (int k = 0; k < kSlotCount; ++k) {
        // Relies on Value1 to Value7 and Kind1 to Kind7 each being consecutive in the Column enum:
        // k = 2 reads kValue3 and kKind3. A column inserted inside either run would fill the slots
        // from the wrong cells.
        setSlot(k, kValue1 + k, kKind1 + k);
    }
    const String& text = sColumns.cellText(*this, kNumberText);
    if (!text.isEmpty() && !parseDecimalInt32(text, number)) {
        reportError(String::format(kBadNumberText, text.c_str(), getName().c_str()));
        number = 0;
    }
}

void Table73Data::setSlot(int k, int valueColumn, int kindColumn) {
    // The growth loop below does nothing for a negative k, so without this return the writes would
    // index before the start of the arrays.
    if (k < 0) {
        reportArrayError("setSlot", k, values.count());
        return;
    }
    // Both arrays grow in step, which keeps their counts equal. With no slots yet, k = 2 appends
    // three pairs and only the last one is then filled.
    while (k >= values.count()) {
        values.add(0);
        kinds.add(-1);
    }
    values[k] = sColumns.cellInt(*this, valueColumn);
    kinds[k] = slotKindIndex(sColumns.cellText(*this, kindColumn));
}

String Table73Data::formatText1() const {
    return formatWithNumber(number, *localize(getText1()));
}

String Table73Data::formatText2() const {
    const String text1 = *localize(getText1());
    // The number is added after the replacement, so it appears once: number 5, Text1 "Gems" and
    // Text2 "of <TEXT1>" give "5 of Gems".
    const String text = localize(getText2())->replace(String(kText1Token), text1);
    return formatWithNumber(number, text);
}

Table73Data* findInTable73(const String& name, const GameData* requester) {
    return DataTables::findInTableAs<Table73Data>(name, 73, requester);
}

Table73Data* findRowAtOrBelowInTable73(int32_t value) {
    const DataTable* table = DataTables::getTable(73);
    if (table == nullptr || table->getRowClassId() != rowClassId<Table73Data>()) {
        return nullptr;
    }
    // Goes from the last row down and stops at the first match: thresholds 0, 10, 20 and value 15
    // give the row with 10. The result is the closest threshold only while the rows are in
    // ascending order.
    for (int i = table->rowCount() - 1; i >= 0; --i) {
        auto* row = static_cast<Table73Data*>(table->rowAt(i));
        if (row != nullptr && row->getThreshold() <= value) {
            return row;
        }
    }
    return nullptr;
}

} // namespace ql
