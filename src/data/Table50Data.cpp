/*
 * Describes the columns of a table 50 row and picks the display text for a type number.
 * getTypeText is the main path: it combines cells of an optional row with fixed fallback texts,
 * and textOf and textOr keep it free of null and empty checks. createReferences has no members to
 * fill; it just begins the row so that sColumns can read its cells.
 */
#include "data/Table50Data.h"

#include "data/DataTables.h"

namespace ql {

using namespace table50_texts;

namespace {

using Spec = ColumnSpec<Table50Data>;

// Static, so the reference that textOf returns for a null row stays valid after the call.
const String& emptyText() {
    static const String empty;
    return empty;
}

// The text of a column of the row; empty for no row.
const String& textOf(const Table50Data* row, int id) {
    return row != nullptr ? Table50Data::sColumns.cellText(*row, id) : emptyText();
}

// Returns by value because the fallback has to be built as a new String.
String textOr(const String& text, const char* fallback) {
    return text.isEmpty() ? String(fallback) : text;
}

} // namespace

const ColumnSpec<Table50Data> Table50Data::kColumnSpecs[] = {
    Spec::cell(kText1, CsvColumnType::Text),        Spec::cell(kInt1, CsvColumnType::Int),
    Spec::cell(kInt2, CsvColumnType::Int),          Spec::cell(kText2, CsvColumnType::Text),
    Spec::cell(kText3, CsvColumnType::Text),        Spec::cell(kText4, CsvColumnType::Text),
    Spec::cell(kText5, CsvColumnType::Text),        Spec::cell(kInt3, CsvColumnType::Int),
    Spec::cell(kInt4, CsvColumnType::Int),          Spec::cell(kFlag1, CsvColumnType::Bool),
    Spec::cell(kFlag2, CsvColumnType::Bool),        Spec::cell(kFlag3, CsvColumnType::Bool),
    Spec::cell(kInt5, CsvColumnType::Int),          Spec::cell(kFlag4, CsvColumnType::Bool),
    Spec::cell(kInt6, CsvColumnType::Int),          Spec::cell(kFlag5, CsvColumnType::Bool),
    Spec::cell(kTable17Name1, CsvColumnType::Text), Spec::cell(kTable17Name2, CsvColumnType::Text),
    Spec::cell(kFlag6, CsvColumnType::Bool),        Spec::cell(kFlag7, CsvColumnType::Bool),
    Spec::cell(kFlag8, CsvColumnType::Bool),        Spec::cell(kInt7, CsvColumnType::Int),
    Spec::cell(kFlag9, CsvColumnType::Bool),        Spec::cell(kFlag10, CsvColumnType::Bool),
    Spec::cell(kInt8, CsvColumnType::Int),          Spec::cell(kFlag11, CsvColumnType::Bool),
    Spec::cell(kFlag12, CsvColumnType::Bool),       Spec::cell(kInt9, CsvColumnType::Int),
    Spec::cell(kInt10, CsvColumnType::Int),         Spec::cell(kInt11, CsvColumnType::Int),
    Spec::cell(kInt12, CsvColumnType::Int),         Spec::cell(kFlag13, CsvColumnType::Bool),
    Spec::cell(kInt13, CsvColumnType::Int),         Spec::cell(kTargetName, CsvColumnType::Text),
    Spec::cell(kInt14, CsvColumnType::Int),         Spec::cell(kInt15, CsvColumnType::Int),
    Spec::cell(kInt16, CsvColumnType::Int),         Spec::cell(kInt17, CsvColumnType::Int),
    Spec::cell(kInt18, CsvColumnType::Int),         Spec::cell(kInt19, CsvColumnType::Int),
    Spec::cell(kText6, CsvColumnType::Text),        Spec::cell(kText7, CsvColumnType::Text),
    Spec::cell(kText8, CsvColumnType::Text),        Spec::cell(kText9, CsvColumnType::Text),
    Spec::cell(kText10, CsvColumnType::Text),
};

ColumnTable<Table50Data, kColumnCount> Table50Data::sColumns(Table50Data::kColumnSpecs, kColumnNames);

void Table50Data::createReferences() {
    GameData::createReferences();
    sColumns.beginRow(*this);
}

// A null row is allowed: cells then read as empty and the flag as false. For type 8 a null row
// therefore gives kTypeText8B, and for type 7 kTypeText7. Types without a case, such as 2 to 5,
// give the empty text.
String Table50Data::getTypeText(const Table50Data* row, int32_t subjectKind, int32_t type, int32_t variant) {
    switch (type) {
    case 1:
        // Type 1 reads the same cell as type 11, but for subject kind 23 alone and without a
        // fallback, so the result can be empty.
        return subjectKind == 23 ? textOf(row, kText8) : String();
    case 6:
        // The row plays no part here: variant 5 gives the A text, any other variant the B text.
        return String(variant == 5 ? kTypeText6A : kTypeText6B);
    case 7:
        return textOr(textOf(row, kText6), kTypeText7);
    case 8: {
        // The flag picks between the two fallbacks; a filled cell wins over both.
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
        // Types 14 and 16 have no fixed text to fall back on: an empty cell or a null row gives
        // the empty text.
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
