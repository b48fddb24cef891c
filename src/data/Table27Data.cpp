/*
 * Describes the columns of a table 27 row, where some cells are copied into members and others
 * stay in the CSV record. The member columns go through resetMembers and readMembers, driven by
 * the same specs, so a new member column needs just its spec entry here to be reset and read.
 * reset and prepare set the members back, and createReferences fills them.
 */
#include "data/Table27Data.h"

namespace ql {

using namespace table27_texts;

namespace {

using Spec = ColumnSpec<Table27Data>;

// Converts a text cell to a bool member: the has-members record that something was entered, not
// what it says.
bool isFilled(const CellReader& cell) {
    return !cell.asText().isEmpty();
}

} // namespace

// The cell entries have no member here. valueColumn and convertedColumn name the member they fill,
// and int9 goes back to -1 instead of the usual default, so a 0 in the cell can be told from a
// member not yet read.
const ColumnSpec<Table27Data> Table27Data::kColumnSpecs[] = {
    Spec::cell(kSymbol, CsvColumnType::Text),
    Spec::cell(kInt1, CsvColumnType::Int),
    valueColumn<&Table27Data::flag1>(kFlag1),
    valueColumn<&Table27Data::flag2>(kFlag2),
    valueColumn<&Table27Data::flag3>(kFlag3),
    valueColumn<&Table27Data::flag4>(kFlag4),
    Spec::cell(kFlag5, CsvColumnType::Bool),
    Spec::cell(kFlag6, CsvColumnType::Bool),
    Spec::cell(kInt2, CsvColumnType::Int),
    Spec::cell(kInt3, CsvColumnType::Int),
    Spec::cell(kFlag7, CsvColumnType::Bool),
    Spec::cell(kInt4, CsvColumnType::Int),
    Spec::cell(kKindName, CsvColumnType::Text),
    Spec::cell(kText2, CsvColumnType::Text),
    convertedColumn<&Table27Data::hasText3, &isFilled>(kText3, CsvColumnType::Text),
    Spec::cell(kText4, CsvColumnType::Text),
    convertedColumn<&Table27Data::hasText5, &isFilled>(kText5, CsvColumnType::Text),
    Spec::cell(kText6, CsvColumnType::Text),
    convertedColumn<&Table27Data::hasText7, &isFilled>(kText7, CsvColumnType::Text),
    Spec::cell(kText8, CsvColumnType::Text),
    Spec::cell(kInt5, CsvColumnType::Int),
    Spec::cell(kInt6, CsvColumnType::Int),
    Spec::cell(kFlag8, CsvColumnType::Bool),
    Spec::cell(kFlag9, CsvColumnType::Bool),
    Spec::cell(kPercent1, CsvColumnType::Int),
    Spec::cell(kPercent2, CsvColumnType::Int),
    Spec::cell(kInt7, CsvColumnType::Int),
    Spec::cell(kInt8, CsvColumnType::Int),
    Spec::cell(kPercent3, CsvColumnType::Int),
    valueColumn<&Table27Data::int9>(kInt9).resetTo(-1),
    Spec::cell(kText9, CsvColumnType::Text),
    Spec::cell(kText10, CsvColumnType::Text),
    Spec::cell(kInt10, CsvColumnType::Int),
    Spec::cell(kFlag10, CsvColumnType::Bool),
    Spec::cell(kInt11, CsvColumnType::Int),
    Spec::cell(kFlag11, CsvColumnType::Bool),
};

ColumnTable<Table27Data, kColumnCount> Table27Data::sColumns(Table27Data::kColumnSpecs, kColumnNames);

Table27Data::Table27Data(DataTable* table) : GameData(table) {}

void Table27Data::reset() {
    GameData::reset();
    sColumns.resetMembers(*this);
}

void Table27Data::prepare() {
    GameData::prepare();
    sColumns.resetMembers(*this);
}

void Table27Data::createReferences() {
    GameData::createReferences();
    // beginRow goes before readMembers, which reads the cells of the row begun.
    sColumns.beginRow(*this);
    sColumns.readMembers(*this);
}

int32_t Table27Data::getSymbol() const {
    // Just the first character counts: a cell "AB" gives the code of 'A'.
    return cellText(kSymbol).charAt(0);
}

} // namespace ql
