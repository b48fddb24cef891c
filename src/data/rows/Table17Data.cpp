/*
 * Turns the cells of a table-17 row into numbers, flags, codes and links to other rows. The static
 * column table says how each column is read: reset() and prepare() use it to put members back to
 * their start values, and createReferences() uses it to fill them, template first. Member getters
 * therefore give the row's real values only after createReferences(). The layer lookup at the top
 * needs no column table, just a row to name in its report.
 */
#include "data/rows/Table17Data.h"

#include "core/Log.h"
#include "data/DataTable.h"
#include "data/rows/ProjectileData.h"
#include "data/RowColumnsTexts.h"
#include "data/rows/Table18Data.h"

namespace ql {

using namespace table17_texts;

int32_t parseEffectLayer(const String& text, const GameData& row) {
    int32_t layer = 0;
    // find() ignores case, so "sKy" gives 4.
    if (kEffectLayers.find(text, layer)) {
        return layer;
    }
    // A row without a table is still reported, with an empty file name.
    const DataTable* table = row.getTable();
    const String fileName = table != nullptr ? table->getFileName() : String();
    debugLog(String::format(row_columns_texts::kUnknownKeyword, kEffectLayers.what, text.c_str(), "",
                            row.getName().c_str(), fileName.c_str()));
    // The same number as "Ground", so a caller cannot tell a miss from that word; only the log
    // shows it.
    return 0;
}

int32_t parseEffectLayer(std::string_view text, const GameData& row) {
    int32_t layer = 0;
    if (kEffectLayers.find(text, layer)) {
        // A known word returns before a String is built.
        return layer;
    }
    // The miss is logged as the String form logs it.
    return parseEffectLayer(String::fromBytes(text.data(), static_cast<int>(text.size()), -1), row);
}

using Def = ColumnDef<Table17Data>;

// The entries follow the order of the Column enum. Plain cells are read from the row at each
// getter call, the others are stored in members. Layer has no inherited(), so a template's layer
// does not reach the rows that name it, while its type keyword does. Because of keepOnMiss(), an
// unknown type keyword leaves typeCode_ as it was.
const ColumnDef<Table17Data> Table17Data::kColumnDefs[] = {
    Def::cell(kText1, CsvColumnType::Text),
    Def::cell(kText2, CsvColumnType::Text),
    Def::cell(kText3, CsvColumnType::Text),
    Def::cell(kText4, CsvColumnType::Text),
    Def::cell(kText5, CsvColumnType::Text),
    Def::cell(kText6, CsvColumnType::Text),
    Def::cell(kText7, CsvColumnType::Text),
    Def::cell(kText8, CsvColumnType::Text),
    Def::cell(kInt1, CsvColumnType::Int),
    valueColumn<&Table17Data::int2_>(kInt2).inherited().reportedEachRow(),
    valueColumn<&Table17Data::int3_>(kInt3).inherited().reportedEachRow(),
    valueColumn<&Table17Data::int4_>(kInt4).inherited().reportedEachRow(),
    valueColumn<&Table17Data::int5_>(kInt5).inherited().reportedEachRow(),
    valueColumn<&Table17Data::flag1_>(kFlag1).inherited().reportedEachRow(),
    valueColumn<&Table17Data::int6_>(kInt6).inherited().reportedEachRow(),
    valueColumn<&Table17Data::int7_>(kInt7).inherited().reportedEachRow(),
    valueColumn<&Table17Data::int8_>(kInt8).inherited().reportedEachRow(),
    valueColumn<&Table17Data::int9_>(kInt9).inherited().reportedEachRow(),
    Def::cell(kInt10, CsvColumnType::Int),
    keywordColumn<&Table17Data::typeCode_>(kTypeKeyword, kTypes).inherited().reportedEachRow().keepOnMiss(),
    keywordColumn<&Table17Data::layer_>(kLayer, kEffectLayers).reportedEachRow(),
    valueColumn<&Table17Data::int11_>(kInt11).inherited().reportedEachRow(),
    valueColumn<&Table17Data::int12_>(kInt12).inherited().reportedEachRow(),
    valueColumn<&Table17Data::int13_>(kInt13).inherited().reportedEachRow(),
    valueColumn<&Table17Data::int14_>(kInt14).inherited().reportedEachRow(),
    Def::cell(kFlag2, CsvColumnType::Bool),
    valueColumn<&Table17Data::int15_>(kInt15).inherited().reportedEachRow(),
    valueColumn<&Table17Data::flag3_>(kFlag3).inherited().reportedEachRow(),
    templateColumn<&Table17Data::templateRow_>(kTemplate),
    valueColumn<&Table17Data::flag4_>(kFlag4).inherited().reportedEachRow(),
    valueColumn<&Table17Data::flag5_>(kFlag5).inherited().reportedEachRow(),
    valueColumn<&Table17Data::flag6_>(kFlag6).inherited().reportedEachRow(),
    valueColumn<&Table17Data::flag7_>(kFlag7).inherited().reportedEachRow(),
    valueColumn<&Table17Data::flag8_>(kFlag8).inherited().reportedEachRow(),
    valueColumn<&Table17Data::flag9_>(kFlag9).inherited().reportedEachRow(),
    valueColumn<&Table17Data::int16_>(kInt16).inherited().reportedEachRow(),
    referenceColumn<&Table17Data::refTable18Row_>(kTable18Row, 18).inherited().reportedEachRow(),
    valueColumn<&Table17Data::int17_>(kInt17).inherited().reportedEachRow(),
    referenceColumn<&Table17Data::refTable07RowA_>(kTable07RowA, 7).byNameEachRow(),
    referenceColumn<&Table17Data::refTable07RowB_>(kTable07RowB, 7).byNameEachRow(),
    referenceColumn<&Table17Data::projectile_>(kProjectile, 6).byNameEachRow(),
    referenceColumn<&Table17Data::refTable18Row2_>(kTable18Row2, 18).byNameEachRow(),
    referenceColumn<&Table17Data::refTable17Row_>(kTable17Row, 17).byNameEachRow().silentMiss(),
};

// Read after the template: the inherited numbers and flags, the table-18 row, the type, the references
// looked up by name, the layer (so that the reports come in that order).
ColumnTable<Table17Data, kColumnCount> Table17Data::sColumns(
    Table17Data::kColumnDefs, kColumnNames,
    {kInt2,  kInt3,  kInt4,  kInt8,  kInt9,  kInt11,      kInt6,       kInt7,       kInt14,      kInt12,
     kInt13, kInt15, kFlag6, kFlag5, kFlag1, kInt5,       kFlag3,      kFlag4,      kFlag7,      kFlag8,
     kFlag9, kInt16, kInt17, kTable18Row,  kTypeKeyword, kTable07RowA, kTable07RowB, kProjectile, kTable18Row2,
     kTable17Row, kLayer});

// The start values come from the member initialisers in the header, so a new member needs one
// there too.
Table17Data::Table17Data(DataTable* table) : GameData(table) {
    markPreparedByConstructor(); // the members start at the values prepare() gives them
}

// typeCode_ is bound to a column here, so it needs no line of its own, unlike the codes of
// Table18Data.
void Table17Data::reset() {
    GameData::reset();
    sColumns.resetMembers(*this);
}

void Table17Data::prepare() {
    GameData::prepare();
    sColumns.resetForReload(*this); // the type code keeps its value until a keyword gives another
}

// beginRow() has to come before readMembers(). With a template, an inherited column takes the
// template's cell even when the row fills its own: own Int2 of 5 and template Int2 of 7 give int2_
// = 7.
void Table17Data::createReferences() {
    GameData::createReferences();
    sColumns.beginRow(*this);
    sColumns.readMembers(*this);
}

// The sum is made in 64 bits so that large operands cannot overflow on the way; only the result is
// narrowed. With int3_ = 30, an objectValue of 60 gives 40 and one of 0 gives -20, so callers must
// expect negative results.
int32_t Table17Data::getInt3ForObject(int32_t objectValue) const {
    return static_cast<int32_t>(static_cast<int64_t>(int3_) + objectValue - 50);
}

// Follows one template step only: the template's own template is not looked at. Without a template
// row the answer is this row, so the reference is always usable.
const GameData& Table17Data::inheritedSource() const {
    const GameData* source = templateRow_.row();
    return source != nullptr ? *source : *this;
}

// Reads the source row's cell directly, not the stored member, and so also serves columns that
// have no member.
int32_t Table17Data::getInheritedInt(int column) const {
    return inheritedSource().getIntColumn(column);
}

bool Table17Data::getInheritedBool(int column) const {
    return inheritedSource().getBoolColumn(column);
}

const String& Table17Data::getInheritedString(int column) const {
    return inheritedSource().getStringColumn(column);
}

Table18Data* Table17Data::getTable18Row() const {
    return refTable18Row_.get();
}

// Unlike Table18Row, this column is not inherited: a row that leaves it empty does not get its
// template's link.
Table18Data* Table17Data::getTable18Row2() const {
    return refTable18Row2_.get();
}

// Defined here because ProjectileData is only forward-declared in the header.
ProjectileData* Table17Data::getProjectile() const {
    return projectile_.get();
}

} // namespace ql
