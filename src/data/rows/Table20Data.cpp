/*
 * Binds the columns of a table-20 row to its members and computes the values derived from them.
 * The static sColumns, shared by all rows of the class, does the clearing and reading: prepare()
 * clears the members, then createReferences() starts the row, fills the members and derives
 * hasInt15. The computed values mix those members with cells read on demand, so they give useful
 * results after createReferences() has run. abilityValueWithBonus() instead joins two rows by a
 * name looked up at call time.
 */
#include "data/rows/Table20Data.h"

#include "core/BitUtils.h"
#include <algorithm>
#include <climits>
#include <utility>

#include "data/rows/CharacterData.h"
#include "data/DataTables.h"
#include "data/rows/ProjectileData.h"
#include "data/rows/Table17Data.h"
#include "data/rows/Table18Data.h"

namespace ql {

using namespace table20_texts;

namespace {

using Def = ColumnDef<Table20Data>;

// Whether a table-17 row names a projectile or a second table-18 row.
bool hasLaunchRow(const Table17Data* row) {
    return row != nullptr && (row->getProjectile() != nullptr || row->getTable18Row2() != nullptr);
}

} // namespace

// The entries stand in the order of the Column enum, and the array has kColumnCount elements, so a
// column added to QL_TABLE20_COLUMNS needs its entry at the matching place here. The number in a
// referenceColumn is the table the name is looked up in. The resetTo(-1) of Int27 and Int29 agrees
// with the initial values of int27 and int29 in the class; change both together.
const ColumnDef<Table20Data> Table20Data::kColumnDefs[] = {
    Def::cell(kFlag1, CsvColumnType::Bool),
    Def::cell(kInt1, CsvColumnType::Int),
    Def::cell(kInt2, CsvColumnType::Int),
    Def::cell(kInt3, CsvColumnType::Int),
    Def::cell(kInt4, CsvColumnType::Int),
    Def::cell(kInt5, CsvColumnType::Int),
    Def::cell(kInt6, CsvColumnType::Int),
    Def::cell(kFlag2, CsvColumnType::Bool),
    Def::cell(kInt7, CsvColumnType::Int),
    Def::cell(kInt8, CsvColumnType::Int),
    Def::cell(kInt9, CsvColumnType::Int),
    Def::cell(kInt10, CsvColumnType::Int),
    Def::cell(kInt11, CsvColumnType::Int),
    Def::cell(kInt12, CsvColumnType::Int),
    Def::cell(kFlag3, CsvColumnType::Bool),
    Def::cell(kFlag4, CsvColumnType::Bool),
    Def::cell(kInt13, CsvColumnType::Int),
    Def::cell(kInt14, CsvColumnType::Int),
    Def::cell(kInt15, CsvColumnType::Int),
    Def::cell(kInt16, CsvColumnType::Int),
    Def::cell(kInt17, CsvColumnType::Int),
    Def::cell(kInt18, CsvColumnType::Int),
    referenceColumn<&Table20Data::projectile>(kProjectile, 6),
    referenceColumn<&Table20Data::character>(kCharacter, 16),
    referenceColumn<&Table20Data::refTable17Row1>(kTable17Row1, 17),
    referenceColumn<&Table20Data::refTable17Row2>(kTable17Row2, 17),
    Def::cell(kFlag5, CsvColumnType::Bool),
    referenceColumn<&Table20Data::refTable18Row>(kTable18Row, 18),
    valueColumn<&Table20Data::int19>(kInt19),
    keywordColumn<&Table20Data::kind>(kKind, kKinds).keepOnMiss(),
    referenceColumn<&Table20Data::refEffect1>(kEffect1, 7),
    referenceColumn<&Table20Data::refEffect2>(kEffect2, 7),
    referenceColumn<&Table20Data::refEffect3>(kEffect3, 7),
    referenceColumn<&Table20Data::refEffect4>(kEffect4, 7),
    referenceColumn<&Table20Data::refEffect5>(kEffect5, 7),
    referenceColumn<&Table20Data::sound>(kSound, 4),
    Def::cell(kText1, CsvColumnType::Text),
    Def::cell(kText2, CsvColumnType::Text),
    Def::cell(kFlag6, CsvColumnType::Bool),
    Def::cell(kInt20, CsvColumnType::Int),
    valueColumn<&Table20Data::int21>(kInt21),
    Def::cell(kFlag7, CsvColumnType::Bool),
    Def::cell(kFlag8, CsvColumnType::Bool),
    Def::cell(kFlag9, CsvColumnType::Bool),
    Def::cell(kInt22, CsvColumnType::Int),
    referenceColumn<&Table20Data::refTable20Row1>(kTable20Row1, 20),
    referenceColumn<&Table20Data::refTable20Row2>(kTable20Row2, 20),
    referenceColumn<&Table20Data::refTable20Row3>(kTable20Row3, 20),
    referenceColumn<&Table20Data::refTable20Row4>(kTable20Row4, 20),
    Def::cell(kFlag10, CsvColumnType::Bool),
    Def::cell(kInt23, CsvColumnType::Int),
    valueColumn<&Table20Data::flag11>(kFlag11),
    referenceColumn<&Table20Data::projectile2>(kProjectile2, 6),
    referenceColumn<&Table20Data::projectile3>(kProjectile3, 6),
    valueColumn<&Table20Data::int24>(kInt24),
    valueColumn<&Table20Data::int25>(kInt25),
    Def::cell(kInt26, CsvColumnType::Int),
    valueColumn<&Table20Data::int27>(kInt27).resetTo(-1),
    Def::cell(kInt28, CsvColumnType::Int),
    Def::cell(kFlag12, CsvColumnType::Bool),
    valueColumn<&Table20Data::flag13>(kFlag13),
    valueColumn<&Table20Data::text3>(kText3),
    valueColumn<&Table20Data::text4>(kText4),
    valueColumn<&Table20Data::int29>(kInt29).resetTo(-1),
    // The ammunition bar fills as one bar over all the stored uses (optional: empty reads false).
    Def::cell(kOneBarCharge, CsvColumnType::Bool).unchecked(),
    Def::cell(kAttackLength, CsvColumnType::Int).unchecked(),
    Def::cell(kMustAim, CsvColumnType::Bool).unchecked(),
    referenceColumn<&Table20Data::alternateForm1>(kAlternateForm1, 20).unchecked(),
    referenceColumn<&Table20Data::alternateForm2>(kAlternateForm2, 20).unchecked(),
    referenceColumn<&Table20Data::alternateForm3>(kAlternateForm3, 20).unchecked(),
};

// The references, then the numbers, flags and texts, and the kind last (so that the reports come in that
// order).
ColumnTable<Table20Data, kColumnCount> Table20Data::sColumns(
    Table20Data::kColumnDefs, kColumnNames,
    {kProjectile, kCharacter, kTable17Row1, kTable17Row2, kTable18Row, kInt19, kEffect1, kEffect2, kEffect3,
     kEffect4, kEffect5, kSound, kInt21, kFlag11, kProjectile2, kProjectile3, kTable20Row1, kTable20Row2,
     kTable20Row3, kTable20Row4, kAlternateForm1, kAlternateForm2, kAlternateForm3, kInt24, kInt25, kInt27, kFlag13, kText3, kText4, kInt29, kKind});

Table20Data::Table20Data(DataTable* table) : GameData(table) {
    markPreparedByConstructor(); // the members start at the values prepare() gives them
}

// reset() takes the full clearing, prepare() the reload one; they differ in what happens to kind.
void Table20Data::clearMembers(bool forReload) {
    if (forReload) {
        sColumns.resetForReload(*this); // kind keeps its value until a keyword gives another
    } else {
        sColumns.resetMembers(*this);
    }
    // Derived from kind and Int15 and bound to no column, so sColumns does not clear it. A stale
    // true would let getInt15IfSet() return Int15 for a row that is no longer of kind 0.
    hasInt15 = false;
}

void Table20Data::reset() {
    GameData::reset();
    // The two texts are left as they are: only the constructor starts them empty, and the next read of the
    // row writes them again.
    String keptText3 = std::move(text3);
    // Both texts must be moved out before clearMembers(), which resets the members bound to
    // columns, and moved back after it.
    String keptText4 = std::move(text4);
    clearMembers();
    text3 = std::move(keptText3);
    text4 = std::move(keptText4);
}

void Table20Data::prepare() {
    GameData::prepare();
    clearMembers(true);
}

void Table20Data::createReferences() {
    GameData::createReferences();
    sColumns.beginRow(*this);
    sColumns.readMembers(*this);
    // Must follow readMembers(), which sets kind. With kind 0 and Int15 5, getInt15IfSet() gives
    // 5; with kind 3 and the same cell it gives 0.
    hasInt15 = kind == 0 && getInt15() > 0;
}

// A negative Int2 is passed through unchanged; 0 alone is replaced.
int32_t Table20Data::getInt2OrOne() const {
    const int32_t value = cellInt(kInt2);
    return value != 0 ? value : 1;
}

ProjectileData* Table20Data::getProjectile() const {
    return projectile.get();
}

CharacterData* Table20Data::getCharacter() const {
    return character.get();
}

Table17Data* Table20Data::getTable17Row1() const {
    return refTable17Row1.get();
}

Table17Data* Table20Data::getTable17Row2() const {
    return refTable17Row2.get();
}

Table18Data* Table20Data::getTable18Row() const {
    return refTable18Row.get();
}

ProjectileData* Table20Data::getProjectile2() const {
    return projectile2.get();
}

ProjectileData* Table20Data::getProjectile3() const {
    return projectile3.get();
}

// The object is not read, so null gives the same result.
int32_t Table20Data::getInt21WithBonus(const GameObject* /*object*/) const {
    return int21;
}

// A row with a projectile never reaches the fixed 300: if the projectile's Int2 is 0, the result
// is 0 whatever the kind.
int32_t Table20Data::projectileValue() const {
    const ProjectileData* launched = getProjectile();
    if (launched != nullptr) {
        const int32_t percent = launched->getInt23OrDefault();
        if (percent == 100) {
            return launched->getInt2();
        }
        // Widened before multiplying, since the product can leave the int32 range. Int2 250 at 150
        // percent gives 375; Int2 33 at 50 percent gives 16, the fraction being dropped.
        return saturateToInt32(static_cast<int64_t>(launched->getInt2()) * percent / 100);
    }
    const int32_t int16 = getInt16();
    if ((kind == 2 || kind == 8) && (int16 == 1 || int16 == 4 || int16 == 7)) {
        return 300;
    }
    return 0;
}

bool Table20Data::isLobbed() const {
    const ProjectileData* launched = getProjectile();
    return launched != nullptr && launched->getFlag20() && getInt16() != 15;
}

// Without a projectile the answer rests on kind 2 and its list of Int16 values alone; a projectile
// can add a reason for true but never takes one away.
bool Table20Data::isSpecialInt16() const {
    const int32_t int16 = getInt16();
    bool special = false;
    if (kind == 2) {
        special = int16 == 2 || int16 == 3 || int16 == 6 || int16 == 9 || int16 == 11 || int16 == 16;
    }
    const ProjectileData* launched = getProjectile();
    if (launched == nullptr) {
        return special;
    }
    // The same condition as isLobbed(), so the two must change together. Int16 15 blocks just this
    // path: a projectile of kind code 6 still gives true below.
    if (launched->getFlag20() && int16 != 15) {
        return true;
    }
    return special || launched->getKindCode() == 6;
}

int32_t Table20Data::computeValueA(int32_t a) const { return computeValueA(a, getProjectile()); }

int32_t Table20Data::computeValueA(int32_t a, const ProjectileData* launched) const {
    // The sum is kept in hundredths of the unit of a, so a 5 with Int4 2 starts at 700. Widening a
    // first keeps the addition and the multiplication out of int32 overflow.
    int64_t value = (static_cast<int64_t>(a) + getInt4()) * 100;
    if (launched == nullptr) {
        return saturateToInt32(value);
    }
    const Table17Data* first = launched->getTable17Row1();
    const ProjectileData* other = launched->getOtherProjectile();
    if (first != nullptr) {
        const Table17Data* second = launched->getTable17Row2();
        // The first row takes precedence when both rows name something to launch. Int11 is in the
        // unit of a and is scaled by 100, while the Int3 and Int2 values below are added as they
        // are.
        if (hasLaunchRow(first)) {
            value += static_cast<int64_t>(first->getInt11()) * 100;
        } else if (!hasLaunchRow(second)) {
            // Neither row launches anything, so the larger Int3 counts. Starting from 700, Int3
            // values 40 and 90 give 790. With no second row the comparison is against 0, so a
            // negative Int3 of the first row adds nothing.
            value += std::max(first->getInt3(), second != nullptr ? second->getInt3() : 0);
        } else {
            value += static_cast<int64_t>(second->getInt11()) * 100;
        }
    } else if (other != nullptr && (launched->isInt12Equal1() || launched->isInt12Equal2())) {
        // Reached only when the projectile has no first table-17 row. Its Int11 and the Int3 of
        // the other projectile's first row add up: 4 and 30 contribute 430. The other projectile
        // is not followed further.
        value += static_cast<int64_t>(launched->getInt11()) * 100;
        if (const Table17Data* otherFirst = other->getTable17Row1()) {
            value += otherFirst->getInt3();
        }
    } else {
        value += launched->getInt2();
    }
    return saturateToInt32(value);
}

// The order of the tests is the precedence: an earlier match hides all later ones, so moving a
// test changes the result for rows that satisfy several.
int32_t Table20Data::computeValueB() const {
    if (const Table18Data* row18 = getTable18Row()) {
        if (row18->getKeywordCode() == 11 || row18->getKeywordCode() == 8) {
            return row18->getInt1();
        }
    }
    if (const Table17Data* row17 = getTable17Row1()) {
        // An Int8 of 0 or less does not end the search here; the later rules still get their turn.
        if (row17->getTypeCode() == 5 && row17->getInt8() > 0) {
            return row17->getInt8();
        }
    }
    const ProjectileData* launched = getProjectile();
    if (launched != nullptr) {
        const Table17Data* launchedRow = launched->getTable17Row1();
        if (launchedRow != nullptr && launchedRow->getTable18Row2() != nullptr) {
            // Unlike the row's own table-17 Int8 above, this one is returned even when it is 0 or
            // negative.
            return launchedRow->getInt8();
        }
    }
    if (getInt11() == 11 && int25 != 0) {
        return 1;
    }
    // The raw cell is needed for the sign test; the division itself uses getInt2OrOne(), so an
    // empty or zero Int2 counts as 1.
    const int32_t int2 = cellInt(kInt2);
    const int32_t int9 = getInt9();
    // Int9 below 1 would divide by zero or flip the sign: the quotient is 1 then.
    const int64_t quotient = int2 < 0 || int9 < 1 ? 1 : getInt2OrOne() / int9;
    // The division comes before the multiplication and drops the remainder: Int2 10, Int9 3 and
    // Int12 4 give 3 x 4 = 12, or just 3 with Flag10. Int2 0 with Int9 2 gives 1 / 2 = 0.
    if (launched != nullptr && launched->getFlag10()) {
        return saturateToInt32(quotient);
    }
    return saturateToInt32(quotient * getInt12());
}

Table20Data* findInTable20(const String& name, const GameData* requester) {
    return DataTables::findInTableAs<Table20Data>(name, 20, requester);
}

// One link is followed and no more: the linked row's own BonusRow is not read, so two rows naming
// each other cause no loop. Int19 100 with a linked ValueBonus of 20 gives 120.
int32_t abilityValueWithBonus(const Table20Data* row) {
    if (row == nullptr) {
        return 0;
    }
    int64_t value = row->getInt19();
    const String& bonusName = row->getBonusRowName();
    // An empty name skips the lookup, which would otherwise report a miss naming this row.
    if (const Table20Data* linked = bonusName.isEmpty() ? nullptr : findInTable20(bonusName, row)) {
        // kind is filled by the linked row's own createReferences(). A linked row that has not
        // been through its first pass still holds 0 and adds nothing.
        if (linked->kind == 1) {
            value += linked->getValueBonus();
        }
    }
    // The sum is clamped while still 64 bits wide; casting first would wrap a large total to a
    // wrong sign.
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

} // namespace ql
