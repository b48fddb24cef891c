/*
 * Reads table 50 straight from its cells and turns a type code into a text. createReferences ties
 * each row to the shared sColumns, and the header's accessors and textOf then go through that
 * column table. getTypeText picks between a cell of the row, a fixed text and an empty one, with
 * textOr supplying the fixed text where a cell is empty. A null row is allowed there, so fixed
 * texts can be had without any row.
 */
#include "data/rows/Table50Data.h"

#include "data/DataTables.h"

namespace ql {

using namespace table50_texts;

namespace {

using Def = ColumnDef<Table50Data>;

// The static gives callers a reference that stays valid after the return, which a local String
// could not; textOf needs this because it returns by reference.
const String& emptyText() {
    static const String empty;
    return empty;
}

// The text of a column of the row; empty for no row.
const String& textOf(const Table50Data* row, int id) {
    return row != nullptr ? Table50Data::sColumns.cellText(*row, id) : emptyText();
}

// Returns by value because the fallback is a String built on the spot.
String textOr(const String& text, const char* fallback) {
    return text.isEmpty() ? String(fallback) : text;
}

} // namespace

// The entries follow the order of Column. The header fixes the array size at kColumnCount, so a
// new column needs an entry here too, or this definition no longer matches its declaration.
const ColumnDef<Table50Data> Table50Data::kColumnDefs[] = {
    Def::cell(kText1, CsvColumnType::Text),        Def::cell(kInt1, CsvColumnType::Int),
    Def::cell(kInt2, CsvColumnType::Int),          Def::cell(kText2, CsvColumnType::Text),
    Def::cell(kText3, CsvColumnType::Text),        Def::cell(kText4, CsvColumnType::Text),
    Def::cell(kText5, CsvColumnType::Text),        Def::cell(kInt3, CsvColumnType::Int),
    Def::cell(kInt4, CsvColumnType::Int),          Def::cell(kFlag1, CsvColumnType::Bool),
    Def::cell(kFlag2, CsvColumnType::Bool),        Def::cell(kFlag3, CsvColumnType::Bool),
    Def::cell(kInt5, CsvColumnType::Int),          Def::cell(kFlag4, CsvColumnType::Bool),
    Def::cell(kInt6, CsvColumnType::Int),          Def::cell(kFlag5, CsvColumnType::Bool),
    Def::cell(kTable17Name1, CsvColumnType::Text), Def::cell(kTable17Name2, CsvColumnType::Text),
    Def::cell(kFlag6, CsvColumnType::Bool),        Def::cell(kFlag7, CsvColumnType::Bool),
    Def::cell(kFlag8, CsvColumnType::Bool),        Def::cell(kInt7, CsvColumnType::Int),
    Def::cell(kFlag9, CsvColumnType::Bool),        Def::cell(kFlag10, CsvColumnType::Bool),
    Def::cell(kInt8, CsvColumnType::Int),          Def::cell(kFlag11, CsvColumnType::Bool),
    Def::cell(kFlag12, CsvColumnType::Bool),       Def::cell(kInt9, CsvColumnType::Int),
    Def::cell(kInt10, CsvColumnType::Int),         Def::cell(kInt11, CsvColumnType::Int),
    Def::cell(kInt12, CsvColumnType::Int),         Def::cell(kFlag13, CsvColumnType::Bool),
    Def::cell(kInt13, CsvColumnType::Int),         Def::cell(kTargetName, CsvColumnType::Text),
    Def::cell(kInt14, CsvColumnType::Int),         Def::cell(kInt15, CsvColumnType::Int),
    Def::cell(kInt16, CsvColumnType::Int),         Def::cell(kInt17, CsvColumnType::Int),
    Def::cell(kInt18, CsvColumnType::Int),         Def::cell(kInt19, CsvColumnType::Int),
    Def::cell(kText6, CsvColumnType::Text),        Def::cell(kText7, CsvColumnType::Text),
    Def::cell(kText8, CsvColumnType::Text),        Def::cell(kText9, CsvColumnType::Text),
    Def::cell(kText10, CsvColumnType::Text),
};

ColumnTable<Table50Data, kColumnCount> Table50Data::sColumns(Table50Data::kColumnDefs, kColumnNames);

void Table50Data::createReferences() {
    GameData::createReferences();
    sColumns.beginRow(*this);
}

// subjectKind matters only for type 1 and variant only for type 6; the other codes ignore both.
// For example, type 7 with a null row finds an empty Text6 and gives kTypeText7.
String Table50Data::getTypeText(const Table50Data* row, int32_t subjectKind, int32_t type, int32_t variant) {
    switch (type) {
    case 1:
        return subjectKind == 23 ? textOf(row, kText8) : String();
    case 6:
        return String(variant == 5 ? kTypeText6A : kTypeText6B);
    case 7:
        return textOr(textOf(row, kText6), kTypeText7);
    case 8: {
        // A null row counts as not flagged, so it ends at kTypeText8B. The flag has an effect only
        // while Text7 is empty.
        const bool flagged = row != nullptr && row->getFlag10();
        return textOr(textOf(row, kText7), flagged ? kTypeText8A : kTypeText8B);
    }
    case 9:
        return String(kTypeText9);
    case 10:
        return String(kTypeText10);
    case 11:
        return textOr(textOf(row, kText8), kTypeText11);
    case 12:
        return String(kTypeText12);
    case 13:
        return String(kTypeText13);
    case 14:
        // No fallback here or for type 16: an empty cell gives an empty text, which callers cannot
        // tell from an unknown code.
        return textOf(row, kText9);
    case 15:
        return String(kTypeText15);
    case 16:
        return textOf(row, kText10);
    default:
        return String();
    }
}

Table50Data* findInTable50(const String& name, const GameData* requester) {
    return DataTables::findInTableAs<Table50Data>(name, 50, requester);
}

} // namespace ql
