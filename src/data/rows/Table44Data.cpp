/*
 * Ties the columns of table 44 to the members of its row and gives indexed access to groups of
 * them. createReferences runs the definitions over a row and fills the references, flags and
 * keyword code, which the getters for rows then hand out. Texts and the number take another path:
 * they are looked up in the cells on each call through sColumns, the column table that all rows
 * share. The setters write to those same cells, so a text getter sees a change at once, while a
 * flag member keeps its old value until the row is read again.
 */
#include "data/rows/Table44Data.h"

#include "data/CsvRow.h"
#include "data/DataTables.h"
#include "data/rows/ProjectileData.h"
#include "data/rows/Table17Data.h"
#include "data/rows/Table29Data.h"

namespace ql {

using namespace table44_texts;

namespace {
using Def = ColumnDef<Table44Data>;
} // namespace

// The definition kinds decide where a value lives. Def::cell columns have no member and are read
// on demand; valueColumn, keywordColumn and referenceColumn name the member that readMembers
// fills, and a reference also gives the number of the table its name is looked up in. The array
// takes its bound from the header, kColumnCount, so a surplus definition does not compile. When a
// column is added, its id, its name and its definition have to be added together.
const ColumnDef<Table44Data> Table44Data::kColumnDefs[] = {
    referenceColumn<&Table44Data::character>(kCharacter, 16),
    Def::cell(kText1, CsvColumnType::Text),
    Def::cell(kText2, CsvColumnType::Text),
    Def::cell(kText3, CsvColumnType::Text),
    Def::cell(kText4, CsvColumnType::Text),
    Def::cell(kText5, CsvColumnType::Text),
    Def::cell(kText6, CsvColumnType::Text),
    Def::cell(kText7, CsvColumnType::Text),
    Def::cell(kText8, CsvColumnType::Text),
    Def::cell(kText9, CsvColumnType::Text),
    Def::cell(kText10, CsvColumnType::Text),
    Def::cell(kText11, CsvColumnType::Text),
    Def::cell(kText12, CsvColumnType::Text),
    Def::cell(kText13, CsvColumnType::Text),
    Def::cell(kText14, CsvColumnType::Text),
    Def::cell(kText15, CsvColumnType::Text),
    Def::cell(kText16, CsvColumnType::Text),
    Def::cell(kText17, CsvColumnType::Text),
    Def::cell(kText18, CsvColumnType::Text),
    Def::cell(kText19, CsvColumnType::Text),
    Def::cell(kText20, CsvColumnType::Text),
    Def::cell(kText21, CsvColumnType::Text),
    Def::cell(kText22, CsvColumnType::Text),
    Def::cell(kText23, CsvColumnType::Text),
    Def::cell(kText24, CsvColumnType::Text),
    Def::cell(kText25, CsvColumnType::Text),
    Def::cell(kText26, CsvColumnType::Text),
    Def::cell(kText27, CsvColumnType::Text),
    Def::cell(kText28, CsvColumnType::Text),
    Def::cell(kText29, CsvColumnType::Text),
    Def::cell(kText30, CsvColumnType::Text),
    Def::cell(kText31, CsvColumnType::Text),
    Def::cell(kText32, CsvColumnType::Text),
    Def::cell(kText33, CsvColumnType::Text),
    Def::cell(kText34, CsvColumnType::Text),
    Def::cell(kText35, CsvColumnType::Text),
    Def::cell(kText36, CsvColumnType::Text),
    Def::cell(kText37, CsvColumnType::Text),
    Def::cell(kText38, CsvColumnType::Text),
    Def::cell(kText39, CsvColumnType::Text),
    Def::cell(kText40, CsvColumnType::Text),
    Def::cell(kText41, CsvColumnType::Text),
    Def::cell(kText42, CsvColumnType::Text),
    Def::cell(kText43, CsvColumnType::Text),
    Def::cell(kText44, CsvColumnType::Text),
    Def::cell(kText45, CsvColumnType::Text),
    Def::cell(kText46, CsvColumnType::Text),
    Def::cell(kText47, CsvColumnType::Text),
    Def::cell(kText48, CsvColumnType::Text),
    Def::cell(kText49, CsvColumnType::Text),
    Def::cell(kText50, CsvColumnType::Text),
    Def::cell(kText51, CsvColumnType::Text),
    Def::cell(kText52, CsvColumnType::Text),
    Def::cell(kText53, CsvColumnType::Text),
    Def::cell(kText54, CsvColumnType::Text),
    Def::cell(kText55, CsvColumnType::Text),
    valueColumn<&Table44Data::flag1>(kFlag1),
    valueColumn<&Table44Data::flag2>(kFlag2),
    valueColumn<&Table44Data::flag3>(kFlag3),
    valueColumn<&Table44Data::flag4>(kFlag4),
    Def::cell(kText56, CsvColumnType::Text),
    Def::cell(kText57, CsvColumnType::Text),
    Def::cell(kText58, CsvColumnType::Text),
    Def::cell(kText59, CsvColumnType::Text),
    Def::cell(kText60, CsvColumnType::Text),
    referenceColumn<&Table44Data::projectile1>(kProjectile1, 6),
    referenceColumn<&Table44Data::projectile2>(kProjectile2, 6),
    referenceColumn<&Table44Data::projectile3>(kProjectile3, 6),
    referenceColumn<&Table44Data::projectile4>(kProjectile4, 6),
    referenceColumn<&Table44Data::projectile5>(kProjectile5, 6),
    referenceColumn<&Table44Data::projectile6>(kProjectile6, 6),
    referenceColumn<&Table44Data::refTable17Row1>(kTable17Row1, 17),
    referenceColumn<&Table44Data::refTable07Row1>(kTable07Row1, 7),
    referenceColumn<&Table44Data::refTable07Row2>(kTable07Row2, 7),
    referenceColumn<&Table44Data::refTable07Row3>(kTable07Row3, 7),
    referenceColumn<&Table44Data::refTable07Row4>(kTable07Row4, 7),
    referenceColumn<&Table44Data::refTable07Row5>(kTable07Row5, 7),
    valueColumn<&Table44Data::flag5>(kFlag5),
    valueColumn<&Table44Data::flag6>(kFlag6),
    referenceColumn<&Table44Data::refTable07Row6>(kTable07Row6, 7),
    referenceColumn<&Table44Data::refTable07Row7>(kTable07Row7, 7),
    referenceColumn<&Table44Data::refTable07Row8>(kTable07Row8, 7),
    referenceColumn<&Table44Data::refTable07Row9>(kTable07Row9, 7),
    referenceColumn<&Table44Data::refTable07Row10>(kTable07Row10, 7),
    referenceColumn<&Table44Data::refTable07Row11>(kTable07Row11, 7),
    referenceColumn<&Table44Data::refTable07Row12>(kTable07Row12, 7),
    referenceColumn<&Table44Data::refTable07Row13>(kTable07Row13, 7),
    referenceColumn<&Table44Data::refTable07Row14>(kTable07Row14, 7),
    referenceColumn<&Table44Data::refTable07Row15>(kTable07Row15, 7),
    referenceColumn<&Table44Data::refTable18Row1>(kTable18Row1, 18),
    referenceColumn<&Table44Data::refTable18Row2>(kTable18Row2, 18),
    referenceColumn<&Table44Data::refTable04Row1>(kTable04Row1, 4).reportedEachRow(),
    referenceColumn<&Table44Data::refTable04Row2>(kTable04Row2, 4).reportedEachRow(),
    referenceColumn<&Table44Data::refTable04Row3>(kTable04Row3, 4).reportedEachRow(),
    referenceColumn<&Table44Data::refTable04Row4>(kTable04Row4, 4).reportedEachRow(),
    referenceColumn<&Table44Data::refTable04Row5>(kTable04Row5, 4).reportedEachRow(),
    referenceColumn<&Table44Data::refTable04Row6>(kTable04Row6, 4).reportedEachRow(),
    referenceColumn<&Table44Data::refTable04Row7>(kTable04Row7, 4).reportedEachRow(),
    referenceColumn<&Table44Data::refTable04Row8>(kTable04Row8, 4).reportedEachRow(),
    Def::cell(kInt1, CsvColumnType::Int),
    referenceColumn<&Table44Data::refTable07Row16>(kTable07Row16, 7).reportedEachRow(),
    referenceColumn<&Table44Data::refTable07Row17>(kTable07Row17, 7).reportedEachRow(),
    referenceColumn<&Table44Data::refTable07Row18>(kTable07Row18, 7).reportedEachRow(),
    referenceColumn<&Table44Data::refTable07Row19>(kTable07Row19, 7).reportedEachRow(),
    keywordColumn<&Table44Data::keywordCode>(kKeyword, kKeywords).keepOnMiss(),
    referenceColumn<&Table44Data::refTable07Row20>(kTable07Row20, 7).reportedEachRow(),
    referenceColumn<&Table44Data::refTable07Row21>(kTable07Row21, 7).reportedEachRow(),
    referenceColumn<&Table44Data::refTable07Row22>(kTable07Row22, 7).reportedEachRow(),
    referenceColumn<&Table44Data::refTable07Row23>(kTable07Row23, 7).reportedEachRow(),
    referenceColumn<&Table44Data::refTable07Row24>(kTable07Row24, 7).reportedEachRow(),
    referenceColumn<&Table44Data::refTable07Row25>(kTable07Row25, 7).reportedEachRow(),
    referenceColumn<&Table44Data::refTable07Row26>(kTable07Row26, 7).reportedEachRow(),
    referenceColumn<&Table44Data::refTable07Row27>(kTable07Row27, 7).reportedEachRow(),
    referenceColumn<&Table44Data::refTable17Row2>(kTable17Row2, 17).reportedEachRow(),
    referenceColumn<&Table44Data::refTable17Row3>(kTable17Row3, 17).reportedEachRow(),
    referenceColumn<&Table44Data::refTable17Row4>(kTable17Row4, 17).reportedEachRow(),
    referenceColumn<&Table44Data::refTable17Row5>(kTable17Row5, 17).reportedEachRow(),
    referenceColumn<&Table44Data::refTable17Row6>(kTable17Row6, 17).reportedEachRow(),
    referenceColumn<&Table44Data::refTable07Row28>(kTable07Row28, 7).reportedEachRow(),
    referenceColumn<&Table44Data::refTable07Row29>(kTable07Row29, 7).reportedEachRow(),
    referenceColumn<&Table44Data::refTable07Row30>(kTable07Row30, 7).reportedEachRow(),
    // The two skins a player's other characters (summons, pets) take while their owner shows this one
    // (optional columns).
    referenceColumn<&Table44Data::linkedSkin1>(kLinkedSkin1, 29).unchecked(),
    referenceColumn<&Table44Data::linkedSkin2>(kLinkedSkin2, 29).unchecked(),
};

ColumnTable<Table44Data, kColumnCount> Table44Data::sColumns(Table44Data::kColumnDefs, kColumnNames);

// The default member initialisers have already set the flags to false and the keyword code to 0
// when the body runs, so a first prepare() would have nothing left to do.
Table44Data::Table44Data(DataTable* table) : GameData(table) {
    markPreparedByConstructor(); // the members start at the values prepare() gives them
}

// Unlike prepare(), this goes through resetMembers, not the reload variant that lets the keyword
// code survive. The base class part is reset first.
void Table44Data::reset() {
    GameData::reset();
    sColumns.resetMembers(*this);
}

void Table44Data::prepare() {
    GameData::prepare();
    sColumns.resetForReload(*this); // the keyword code keeps its value until a cell gives another
}

// Until this has run, flags and references hold only their starting values, so getters such as
// getSound or turnForSuper say nothing about the file yet. beginRow opens the row before
// readMembers walks the definitions; keep the two in this order.
void Table44Data::createReferences() {
    GameData::createReferences();
    sColumns.beginRow(*this);
    sColumns.readMembers(*this);
}

// The id is a position in the column list, not in the file; sColumns translates it into the file's
// column, which is negative when the file lacks it. Without a record or a column the text is
// dropped silently, so a caller that must know has to read it back.
void Table44Data::setText(int id, const String& text) {
    CsvRow* record = getCsvRow();
    const int column = sColumns[id];
    if (record != nullptr && column >= 0) {
        record->setString(column, text);
    }
}

// Only the cell changes. After setFlag3(true) on a row whose flag3 is false, turnForMainAttack()
// still returns false until createReferences reads the row again.
void Table44Data::setFlag(int id, bool value) {
    CsvRow* record = getCsvRow();
    const int column = sColumns[id];
    if (record != nullptr && column >= 0) {
        record->setBool(column, value);
    }
}

namespace {
// The text getters return references, so the fallback for an index out of range must outlive the
// call. One static string, built on first use, serves all of them.
const String& table44EmptyText() {
    static const String empty;
    return empty;
}
} // namespace

// Counts from 1: n = 1 gives kText6, n = 30 gives kText35 and n = 35 gives kText40. The arithmetic
// needs the ids kText6 to kText40 to stay consecutive; a column inserted among them would shift
// every later animation without a compile error.
const String& Table44Data::getAnimText(int n) const {
    return n >= 1 && n <= 35 ? cellText(table44_texts::kText6 + n - 1) : table44EmptyText();
}

// The same scheme from kText41: n = 15 gives kText55. These ids must stay consecutive too.
const String& Table44Data::getClipText(int n) const {
    return n >= 1 && n <= 15 ? cellText(table44_texts::kText41 + n - 1) : table44EmptyText();
}

// The effects need a base of their own, since Flag1 to Flag4 are listed between Text55 and Text56.
// n = 5 gives kText60.
const String& Table44Data::getEffectText(int n) const {
    return n >= 1 && n <= 5 ? cellText(table44_texts::kText56 + n - 1) : table44EmptyText();
}

// Counts from 0, unlike the other indexed getters here, which count from 1.
const Table29Data* Table44Data::linkedSkin(int32_t which) const {
    return which == 0 ? linkedSkin1.get() : which == 1 ? linkedSkin2.get() : nullptr;
}

// The array holds pointers to this row's references, so none is copied, and its order defines the
// numbering. Table04Row8 is not part of it: n = 8 gives null, and that row is reached through
// getTable04Row8.
Table04Data* Table44Data::getSound(int n) const {
    const RowRef<Table04Data>* const sounds[] = {&refTable04Row1, &refTable04Row2, &refTable04Row3, &refTable04Row4,
                                                 &refTable04Row5, &refTable04Row6, &refTable04Row7};
    // The range test comes before the indexing, so n = 0 or a negative n never touches the array.
    // A null result can also mean an empty cell.
    return n >= 1 && n <= 7 ? sounds[n - 1]->get() : nullptr;
}

// Goes by the listed members and not by column ids, so the flags that stand between Table07Row5
// and Table07Row6 in the column definitions do not disturb the numbering: n = 6 is refTable07Row6.
// Rows 12 to 15 are outside this range.
Table07Data* Table44Data::getEffectOverride(int n) const {
    const RowRef<Table07Data>* const effects[] = {&refTable07Row1, &refTable07Row2, &refTable07Row3, &refTable07Row4,
                                                  &refTable07Row5, &refTable07Row6, &refTable07Row7, &refTable07Row8,
                                                  &refTable07Row9, &refTable07Row10, &refTable07Row11};
    return n >= 1 && n <= 11 ? effects[n - 1]->get() : nullptr;
}

// The trail numbers lie 15 below the member numbers: n = 1 gives refTable07Row16 and n = 4 gives
// refTable07Row19.
Table07Data* Table44Data::getTrailEffectOverride(int n) const {
    const RowRef<Table07Data>* const trails[] = {&refTable07Row16, &refTable07Row17, &refTable07Row18, &refTable07Row19};
    return n >= 1 && n <= 4 ? trails[n - 1]->get() : nullptr;
}

// The header only forward-declares ProjectileData; its full type is included in this file. Callers
// must allow for null, as the cell may be empty.
ProjectileData* Table44Data::getProjectile1() const {
    return projectile1.get();
}

ProjectileData* Table44Data::getProjectile2() const {
    return projectile2.get();
}

// Projectiles 4 to 6 have no getter and are read from the public members.
ProjectileData* Table44Data::getProjectile3() const {
    return projectile3.get();
}

// Covers the first table-17 reference only; refTable17Row2 to refTable17Row6 are reached as
// members.
Table17Data* Table44Data::getTable17Row1() const {
    return refTable17Row1.get();
}

// Keeps the table number and the row type paired in one place. The row returned is not const, so a
// caller can use its setters, which change the loaded table for everyone who reads that row.
Table44Data* findInTable44(const String& name, const GameData* requester) {
    return DataTables::findInTableAs<Table44Data>(name, 44, requester);
}

} // namespace ql
