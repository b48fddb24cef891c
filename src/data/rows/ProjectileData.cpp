/*
 * Fills a projectile row's typed members from its table cells through one shared column table, and
 * answers the questions that take more than a plain member read. A row is first put at its start
 * values by prepare; createReferences then reads the columns in a fixed order and copies some of
 * the results into the flight values that the flight functions work on. Most later reads use those
 * members, but the rotation mode and the inherited-column reads go back to the cells each time.
 */
#include "data/rows/ProjectileData.h"

#include "data/CsvRow.h"
#include "data/rows/CharacterData.h"
#include "data/rows/Table17Data.h"
#include "data/rows/Table18Data.h"

namespace ql {

using namespace projectile_texts;
using Def = ColumnDef<ProjectileData>;

// One definition per column, in column order; .inherited() marks what a template row supplies.
const ColumnDef<ProjectileData> ProjectileData::kColumnDefs[] = {
    valueColumn<&ProjectileData::int1_>(kInt1).inherited(),
    Def::cell(kText1, CsvColumnType::Text),
    Def::cell(kText2, CsvColumnType::Text),
    Def::cell(kText3, CsvColumnType::Text),
    Def::cell(kText4, CsvColumnType::Text),
    Def::cell(kText5, CsvColumnType::Text),
    referenceColumn<&ProjectileData::refTable07Row1_>(kTable07Row1, 7),
    referenceColumn<&ProjectileData::refTable07Row2_>(kTable07Row2, 7),
    referenceColumn<&ProjectileData::refTable07Row3_>(kTable07Row3, 7),
    referenceColumn<&ProjectileData::refTable07Row4_>(kTable07Row4, 7),
    valueColumn<&ProjectileData::int2_>(kInt2).inherited(),
    valueColumn<&ProjectileData::int3_>(kInt3).inherited(),
    Def::cell(kFlightParam, CsvColumnType::Int),
    Def::cell(kText6, CsvColumnType::Text),
    Def::cell(kText7, CsvColumnType::Text),
    Def::cell(kText8, CsvColumnType::Text),
    referenceColumn<&ProjectileData::refTable17Row1_>(kTable17Row1, 17),
    referenceColumn<&ProjectileData::refTable17Row2_>(kTable17Row2, 17),
    valueColumn<&ProjectileData::int4_>(kInt4).inherited(),
    referenceColumn<&ProjectileData::refTable17Row3_>(kTable17Row3, 17),
    referenceColumn<&ProjectileData::character_>(kCharacter, 16),
    referenceColumn<&ProjectileData::refTable18Row_>(kTable18Row, 18),
    referenceColumn<&ProjectileData::refTable07Row5_>(kTable07Row5, 7),
    valueColumn<&ProjectileData::flag1_>(kFlag1).inherited(),
    Def::cell(kInt5, CsvColumnType::Int),
    Def::cell(kFlag2, CsvColumnType::Bool),
    valueColumn<&ProjectileData::flag3_>(kFlag3).inherited(),
    keywordColumn<&ProjectileData::keywordCode_>(kKeyword, kKeywords).keepOnMiss(),
    valueColumn<&ProjectileData::flag4_>(kFlag4).inherited(),
    valueColumn<&ProjectileData::flag5_>(kFlag5).inherited(),
    valueColumn<&ProjectileData::flag6_>(kFlag6).inherited(),
    valueColumn<&ProjectileData::int6_>(kInt6).inherited(),
    valueColumn<&ProjectileData::int7_>(kInt7).inherited(),
    valueColumn<&ProjectileData::int8_>(kInt8).inherited(),
    valueColumn<&ProjectileData::int9_>(kInt9).inherited(),
    valueColumn<&ProjectileData::int10_>(kInt10).inherited(),
    referenceColumn<&ProjectileData::otherProjectile_>(kOtherProjectile, 6),
    templateColumn<&ProjectileData::templateRow_>(kTemplate),
    valueColumn<&ProjectileData::int11_>(kInt11).inherited(),
    valueColumn<&ProjectileData::int12_>(kInt12).inherited(),
    valueColumn<&ProjectileData::percent1_>(kPercent1).inherited(),
    valueColumn<&ProjectileData::percent2_>(kPercent2).inherited(),
    valueColumn<&ProjectileData::int13_>(kInt13).inherited(),
    valueColumn<&ProjectileData::int14_>(kInt14).inherited(),
    valueColumn<&ProjectileData::flag7_>(kFlag7).inherited(),
    Def::cell(kInt15, CsvColumnType::Int),
    valueColumn<&ProjectileData::int16_>(kInt16).inherited(),
    valueColumn<&ProjectileData::int17_>(kInt17).inherited(),
    ticksColumn<&ProjectileData::int18Ticks_>(kInt18Ms).inherited(),
    ticksColumn<&ProjectileData::int19Ticks_>(kInt19Ms).inherited(),
    valueColumn<&ProjectileData::int20_>(kInt20).inherited(),
    ticksColumn<&ProjectileData::int21Ticks_>(kInt21Ms).inherited(),
    valueColumn<&ProjectileData::int22_>(kInt22).inherited(),
    valueColumn<&ProjectileData::int23_>(kInt23).inherited(),
    Def::cell(kText9, CsvColumnType::Text),
    Def::cell(kText10, CsvColumnType::Text),
    Def::cell(kText11, CsvColumnType::Text),
    valueColumn<&ProjectileData::int24_>(kInt24).inherited(),
    valueColumn<&ProjectileData::int25_>(kInt25).inherited(),
    valueColumn<&ProjectileData::flag8_>(kFlag8).inherited(),
    valueColumn<&ProjectileData::int26_>(kInt26).inherited(),
    valueColumn<&ProjectileData::flag9_>(kFlag9).inherited(),
    valueColumn<&ProjectileData::int27_>(kInt27).inherited(),
    valueColumn<&ProjectileData::int28_>(kInt28).inherited(),
    valueColumn<&ProjectileData::flag10_>(kFlag10).inherited(),
    valueColumn<&ProjectileData::repeatCount_>(kRepeatCount).inherited(),
    valueColumn<&ProjectileData::int29_>(kInt29).inherited(),
    Def::cell(kInt30, CsvColumnType::Int),
    valueColumn<&ProjectileData::flag11_>(kFlag11).inherited(),
    valueColumn<&ProjectileData::flag12_>(kFlag12).inherited(),
    valueColumn<&ProjectileData::int31_>(kInt31).inherited(),
    valueColumn<&ProjectileData::int32_>(kInt32).inherited(),
    valueColumn<&ProjectileData::flag13_>(kFlag13).inherited(),
    valueColumn<&ProjectileData::flag14_>(kFlag14).inherited(),
    valueColumn<&ProjectileData::int33_>(kInt33).inherited(),
    Def::cell(kFlag15, CsvColumnType::Bool),
    Def::cell(kInt34, CsvColumnType::Int),
    Def::cell(kInt35, CsvColumnType::Int),
    Def::cell(kInt36, CsvColumnType::Int),
    Def::cell(kInt37, CsvColumnType::Int),
    Def::cell(kInt38, CsvColumnType::Int),
    Def::cell(kInt39, CsvColumnType::Int),
    valueColumn<&ProjectileData::flag16_>(kFlag16).inherited(),
    valueColumn<&ProjectileData::int40_>(kInt40).inherited(),
    valueColumn<&ProjectileData::flag17_>(kFlag17).inherited(),
    valueColumn<&ProjectileData::flag18_>(kFlag18).inherited(),
    valueColumn<&ProjectileData::flag19_>(kFlag19).inherited(),
    valueColumn<&ProjectileData::int41_>(kInt41).inherited(),
    valueColumn<&ProjectileData::int42_>(kInt42).inherited(),
    valueColumn<&ProjectileData::int43_>(kInt43).inherited(),
    valueColumn<&ProjectileData::arc_>(kArc).inherited(),
    valueColumn<&ProjectileData::flag20_>(kFlag20).inherited(),
    valueColumn<&ProjectileData::arcFlag_>(kArcFlag).inherited(),
    valueColumn<&ProjectileData::kindCode_>(kKindCode).inherited(),
    valueColumn<&ProjectileData::delayTicks_>(kDelayTicks).inherited(),
    valueColumn<&ProjectileData::flag21_>(kFlag21).inherited(),
    valueColumn<&ProjectileData::int44_>(kInt44).inherited(),
    valueColumn<&ProjectileData::int45_>(kInt45).inherited(),
    valueColumn<&ProjectileData::int46_>(kInt46).inherited(),
    valueColumn<&ProjectileData::int47_>(kInt47).inherited(),
    valueColumn<&ProjectileData::flag22_>(kFlag22).inherited(),
    valueColumn<&ProjectileData::int48_>(kInt48).inherited(),
    valueColumn<&ProjectileData::int49_>(kInt49).inherited(),
    valueColumn<&ProjectileData::int50_>(kInt50).inherited(),
    valueColumn<&ProjectileData::int51_>(kInt51).inherited(),
    valueColumn<&ProjectileData::int52_>(kInt52).inherited(),
    valueColumn<&ProjectileData::int53_>(kInt53).inherited(),
    valueColumn<&ProjectileData::text12_>(kText12),
    valueColumn<&ProjectileData::text13_>(kText13),
    valueColumn<&ProjectileData::flag23_>(kFlag23).inherited(),
    // The effect a character shows where the shot hits it (a table-7 row's name): optional.
    Def::cell(kImpactEffect, CsvColumnType::Text).unchecked(),
};

// Read after the template in the order of the steps whose reports they give: the inherited values, the
// row's own values, the references (with the inherited Int4 among them), the texts and the last flag,
// the keyword, Flag16.
ColumnTable<ProjectileData, kColumnCount> ProjectileData::sColumns(
    ProjectileData::kColumnDefs, kColumnNames,
    {kInt1,        kInt24,       kInt25,        kInt2,         kInt3,     kRepeatCount, kInt31,  kInt32,
     kInt6,        kInt7,        kInt8,         kInt9,         kInt10,    kInt11,       kPercent1, kPercent2,
     kInt13,       kInt14,       kFlag7,        kInt16,        kInt17,    kInt18Ms,     kInt19Ms, kInt20,
     kInt21Ms,     kInt22,       kInt23,        kInt26,        kInt27,    kInt28,       kFlag10,  kInt29,
     kInt40,       kInt33,       kArcFlag,      kFlag1,        kFlag3,    kFlag4,       kFlag5,   kFlag6,
     kInt12,       kFlag8,       kFlag9,        kFlag13,       kFlag17,   kFlag14,      kFlag18,  kFlag19,
     kInt41,       kFlag20,      kInt44,        kInt45,        kInt46,    kInt47,       kFlag22,  kKindCode,
     kDelayTicks,  kFlag21,      kInt48,        kInt49,        kInt50,    kInt51,       kInt52,   kInt53,
     kInt42,       kInt43,       kArc,          kFlag11,       kFlag12,   kTable07Row1, kTable07Row2,
     kTable07Row3, kTable07Row4, kTable07Row5,  kOtherProjectile, kTable17Row1, kTable17Row2, kInt4,
     kTable17Row3, kCharacter,   kTable18Row,   kText12,       kText13,   kFlag23,      kKeyword, kFlag16});

// Only flight_ needs an assignment here, as the value members have in-class initialisers of zero
// or false and the texts and references construct themselves.
ProjectileData::ProjectileData(DataTable* table) : GameData(table) {
    // The members start at the values prepare() gives them; the flight values are copied as resetDerived
    // copies them, so that a new row is as a prepared one byte for byte.
    flight_ = ProjectileFlightValues();
    // Declares the row prepared although prepare() has not run. This holds only while the in-class
    // initialisers agree with what resetDerived sets, so a member given a different start value
    // must change in both places.
    markPreparedByConstructor();
}

// Clearing step shared by reset and prepare. The flag picks how the column table treats its
// members; the two lines after the branch apply to both cases.
void ProjectileData::resetDerived(bool forReload) {
    if (forReload) {
        sColumns.resetForReload(*this); // the keyword code keeps its value until a cell gives another
    } else {
        sColumns.resetMembers(*this);
    }
    // Neither of these has a column definition, so sColumns does not clear them. Without these
    // lines a reloaded row would keep the previous flight values until createReferences copied new
    // ones.
    flag17Copy_ = false;
    flight_ = ProjectileFlightValues();
}

// Takes the default forReload = false, so the exception that lets the keyword code outlive a
// reload does not apply here.
void ProjectileData::reset() {
    GameData::reset();
    resetDerived();
}

// Passes true because the keyword column is marked keepOnMiss: a row prepared again, whose new
// cell gives no known keyword, still has its earlier code to keep.
void ProjectileData::prepare() {
    GameData::prepare();
    resetDerived(true);
}

// Turns the row's cells into members. The copies at the end must follow readMembers, since before
// it the members still hold the start values that resetDerived gave them.
void ProjectileData::createReferences() {
    GameData::createReferences();
    // kTemplate is absent from the read order given to sColumns: the template is settled ahead of
    // that list, because the inherited columns take their values through it.
    sColumns.beginRow(*this);
    sColumns.readMembers(*this);
    // Taken after the read, so it holds the template's Flag17 when the row has a template.
    flag17Copy_ = flag17_;
    // The flight functions receive flight_ and not the row, so a member they depend on must be
    // copied here as well. This first value is the row's own cell while the others may be
    // inherited: with a template of Int1 600 and FlightParam 0, a row with Int1 400 and
    // FlightParam -20 flies with speed 600 and flightParam -20.
    flight_.flightParam = getFlightParam();
    flight_.arc = arc_;
    flight_.arcFlag = arcFlag_;
    flight_.speed = int1_;
    flight_.kindCode = kindCode_;
    flight_.delayTicks = delayTicks_;
    flight_.int3 = int3_;
    flight_.int40 = int40_;
    flight_.flag20 = flag20_;
}

// Returns 0 to 3 for a mode the row states itself, otherwise kRotationByOlderColumns. The column
// is looked up by name on each call and the result is not stored.
int32_t ProjectileData::getRotationMode() const {
    // A file without the column, or a row with an empty cell, leaves the choice to the older columns.
    const CsvRow* cells = getCsvRow();
    // The null test must stay first, as the other two use the pointer. An empty cell has to be
    // told apart from a written 0, because 0 is a mode of its own and would switch off the older
    // columns.
    if (cells == nullptr || cells->getColumnIndex(String("RotationMode")) < 0 || cells->isEmptyAt("RotationMode", 0)) {
        return kRotationByOlderColumns;
    }
    const int32_t mode = getIntByColumnName(String("RotationMode"));
    // The fallback value is -1, outside the valid range, so it cannot be mistaken for a mode: 2
    // stays 2, while 4 or -5 gives -1.
    return mode >= 0 && mode <= 3 ? mode : kRotationByOlderColumns;
}

// A stated mode overrides Int25 completely: with Int25 at 8, mode 3 gives false and an empty
// RotationMode gives true. Int25 may come from the template, but RotationMode is read from this
// row alone.
bool ProjectileData::showsDirectionFrames() const {
    const int32_t mode = getRotationMode();
    return mode == kRotationByOlderColumns ? getInt25() > 0 : mode == 1;
}

// PitchFrames counts only in the fallback, so a row with PitchFrames set and mode 1 gives false.
// With a stated mode, this and showsDirectionFrames are not both true.
bool ProjectileData::showsPitchFrames() const {
    const int32_t mode = getRotationMode();
    return mode == kRotationByOlderColumns ? hasPitchFrames() : mode == 2;
}

// Differs from showsDirectionFrames in mode 3 alone, where the clip stays unturned although no
// direction frame is chosen. The fallback test is the same in both and must be kept in step.
bool ProjectileData::drawnUnturned() const {
    const int32_t mode = getRotationMode();
    return mode == kRotationByOlderColumns ? getInt25() > 0 : mode == 1 || mode == 3;
}

// 0 is treated like 100, matching the getters that return 100 for a zero member. So 0 and 100 give
// false, 100 and 150 give true, and a negative value also counts as a modifier.
bool ProjectileData::hasPercentModifier() const {
    return (percent1_ != 0 && percent1_ != 100) || (percent2_ != 0 && percent2_ != 100);
}

// Uses row() and not get(), so a template kept as a plain GameData row still serves. The choice is
// made for the whole row: once there is a template, its cell is read even when empty. The
// template's own template is not followed. Before createReferences has resolved the template, this
// reads the row's own cell.
int32_t ProjectileData::getInheritedInt(int column) const {
    const GameData* source = templateRow_.row();
    return (source != nullptr ? source : this)->getIntColumn(column);
}

// Picks its source row as getInheritedInt does; a change to the rule belongs in both.
bool ProjectileData::getInheritedBool(int column) const {
    const GameData* source = templateRow_.row();
    return (source != nullptr ? source : this)->getBoolColumn(column);
}

// Defined here because the header only forward-declares CharacterData. The result is null when the
// cell names no row, when the name is not found, or when the row found is a plain GameData one, so
// callers must test it.
CharacterData* ProjectileData::getCharacter() const {
    return character_.get();
}

// Null in the same cases as getCharacter, and so are the table-17 and table-18 getters below.
Table17Data* ProjectileData::getTable17Row1() const {
    return refTable17Row1_.get();
}

Table17Data* ProjectileData::getTable17Row2() const {
    return refTable17Row2_.get();
}

// Read right after Int4 but not inherited like it: in a row with a template, getInt4 gives the
// template's value while this still gives the row named by the row's own cell.
Table17Data* ProjectileData::getTable17Row3() const {
    return refTable17Row3_.get();
}

// A template's table-18 row is not passed on; a row that leaves the cell empty has none.
Table18Data* ProjectileData::getTable18Row() const {
    return refTable18Row_.get();
}

} // namespace ql
