/*
 * Loads the tile-kind rows of table 27. A definition table ties each column to its cell type and,
 * for eight of the columns, to a member of the row. reset() and prepare() put those members back
 * to their start values, and createReferences() fills them from the row's cells. The other columns
 * have no member: their accessors read the cell through the shared sColumns at each call.
 */
#include "data/rows/Table27Data.h"

namespace ql {

using namespace table27_texts;

namespace {

using Def = ColumnDef<Table27Data>;

// Turns a text cell into a bool for hasText3, hasText5 and hasText7; an empty cell gives false.
bool isFilled(const CellReader& cell) {
    return !cell.asText().isEmpty();
}

} // namespace

// One entry per column, in the order of the Column ids. Entries made by valueColumn or
// convertedColumn write a member, while Def::cell entries only give the type. A new member needs
// its reset value here to equal its initializer in the header, as int9 has -1 in both.
const ColumnDef<Table27Data> Table27Data::kColumnDefs[] = {
    Def::cell(kSymbol, CsvColumnType::Text),
    Def::cell(kInt1, CsvColumnType::Int),
    valueColumn<&Table27Data::flag1>(kFlag1),
    valueColumn<&Table27Data::flag2>(kFlag2),
    valueColumn<&Table27Data::flag3>(kFlag3),
    valueColumn<&Table27Data::flag4>(kFlag4),
    Def::cell(kFlag5, CsvColumnType::Bool),
    Def::cell(kFlag6, CsvColumnType::Bool),
    Def::cell(kInt2, CsvColumnType::Int),
    Def::cell(kInt3, CsvColumnType::Int),
    Def::cell(kFlag7, CsvColumnType::Bool),
    Def::cell(kInt4, CsvColumnType::Int),
    Def::cell(kKindName, CsvColumnType::Text),
    Def::cell(kText2, CsvColumnType::Text),
    convertedColumn<&Table27Data::hasText3, &isFilled>(kText3, CsvColumnType::Text),
    Def::cell(kText4, CsvColumnType::Text),
    convertedColumn<&Table27Data::hasText5, &isFilled>(kText5, CsvColumnType::Text),
    Def::cell(kText6, CsvColumnType::Text),
    convertedColumn<&Table27Data::hasText7, &isFilled>(kText7, CsvColumnType::Text),
    Def::cell(kText8, CsvColumnType::Text),
    Def::cell(kInt5, CsvColumnType::Int),
    Def::cell(kInt6, CsvColumnType::Int),
    Def::cell(kFlag8, CsvColumnType::Bool),
    Def::cell(kFlag9, CsvColumnType::Bool),
    Def::cell(kPercent1, CsvColumnType::Int),
    Def::cell(kPercent2, CsvColumnType::Int),
    Def::cell(kInt7, CsvColumnType::Int),
    Def::cell(kInt8, CsvColumnType::Int),
    Def::cell(kPercent3, CsvColumnType::Int),
    valueColumn<&Table27Data::int9>(kInt9).resetTo(-1),
    Def::cell(kText9, CsvColumnType::Text),
    Def::cell(kText10, CsvColumnType::Text),
    Def::cell(kInt10, CsvColumnType::Int),
    Def::cell(kFlag10, CsvColumnType::Bool),
    Def::cell(kInt11, CsvColumnType::Int),
    Def::cell(kFlag11, CsvColumnType::Bool),
    Def::cell(kModelName, CsvColumnType::Text).unchecked(),
    Def::cell(kPartName, CsvColumnType::Text).unchecked(),
    Def::cell(kRotationStep, CsvColumnType::Int).unchecked(),
    Def::cell(kFlagLayer1, CsvColumnType::Bool).unchecked(),
    Def::cell(kEffectName, CsvColumnType::Text).unchecked(),
    Def::cell(kModelCount, CsvColumnType::Int).unchecked(),
    Def::cell(kSparkle, CsvColumnType::Bool).unchecked(),
    Def::cell(kCycling, CsvColumnType::Bool).unchecked(),
    Def::cell(kBreakReaction, CsvColumnType::Int).unchecked(),
    Def::cell(kBreakPauseMs, CsvColumnType::Int).unchecked(),
    Def::cell(kModelFile, CsvColumnType::Text).unchecked(),
    Def::cell(kAffectsNeighbours, CsvColumnType::Bool).unchecked(),
};

ColumnTable<Table27Data, kColumnCount> Table27Data::sColumns(Table27Data::kColumnDefs, kColumnNames);

// Valid only as long as the header's initializers equal the columns' reset values.
Table27Data::Table27Data(DataTable* table) : GameData(table) {
    markPreparedByConstructor(); // the members start at the values prepare() gives them
}

void Table27Data::reset() {
    GameData::reset();
    sColumns.resetMembers(*this);
}

void Table27Data::prepare() {
    GameData::prepare();
    sColumns.resetMembers(*this);
}

// beginRow() has to come before the cells are read into the members.
void Table27Data::createReferences() {
    GameData::createReferences();
    sColumns.beginRow(*this);
    sColumns.readMembers(*this);
}

// A cell starting with 'A' gives 65; characters after the first are ignored.
int32_t Table27Data::getSymbol() const {
    return cellText(kSymbol).charAt(0);
}

} // namespace ql
