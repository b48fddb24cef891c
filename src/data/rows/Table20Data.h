#pragma once

#include <cstdint>

#include "core/String.h"
#include "data/GameData.h"
#include "data/RowColumns.h"
#include "data/rows/Table04Data.h"
#include "data/rows/Table07Data.h"
#include "data/rows/Table20DataTexts.h"

// The rows of data table 20: what a character, a table-23 entry or another table-20 row launches or
// brings into play.
//
// A row names up to three projectiles (table 6), a character (table 16), two table-17 rows and one
// table-18 row, five effects (table 7), a sound (table 4) and four further table-20 rows, and carries a
// kind (one of 19 keywords) and some forty numbers and flags that the battle and battle presentation read.
// createReferences resolves the references (an unknown name is reported naming this row, an empty cell
// gives none), copies a few cells into members and turns Kind into `kind` (an unknown or empty Kind is
// reported and gives kind 0). hasInt15 is set for rows of kind 0 whose Int15 is positive. The other values
// are read from the cells when asked for.
//
// The computed values (projectileValue, isSpecialInt16, computeValueA, computeValueB) read only the row
// and the rows it references; their integer arithmetic is done in 64 bits and the results are held to the
// int32 range.
//
// Main thread only.

namespace ql {

class CharacterData;
class GameObject;
class ProjectileData;
class Table17Data;
class Table18Data;

class Table20Data : public GameData {
public:
    explicit Table20Data(DataTable* table);

    void reset() override;
    void prepare() override;
    void createReferences() override;

    // ---- cells ----
    bool getFlag1() const { return cellBool(table20_texts::kFlag1); }
    int32_t getInt1() const { return cellInt(table20_texts::kInt1); }
    int32_t getInt3() const { return cellInt(table20_texts::kInt3); }
    int32_t getInt4() const { return cellInt(table20_texts::kInt4); }
    int32_t getInt5() const { return cellInt(table20_texts::kInt5); }
    int32_t getInt6() const { return cellInt(table20_texts::kInt6); }
    bool getFlag2() const { return cellBool(table20_texts::kFlag2); }
    int32_t getInt7() const { return cellInt(table20_texts::kInt7); }
    int32_t getInt8() const { return cellInt(table20_texts::kInt8); }
    int32_t getInt9() const { return cellInt(table20_texts::kInt9); }
    int32_t getInt10() const { return cellInt(table20_texts::kInt10); }
    int32_t getInt11() const { return cellInt(table20_texts::kInt11); }
    int32_t getInt12() const { return cellInt(table20_texts::kInt12); }
    bool getFlag3() const { return cellBool(table20_texts::kFlag3); }
    bool getFlag4() const { return cellBool(table20_texts::kFlag4); }
    int32_t getInt13() const { return cellInt(table20_texts::kInt13); }
    int32_t getInt14() const { return cellInt(table20_texts::kInt14); }
    int32_t getInt15() const { return cellInt(table20_texts::kInt15); }
    int32_t getInt16() const { return cellInt(table20_texts::kInt16); }
    int32_t getInt17() const { return cellInt(table20_texts::kInt17); }
    int32_t getInt18() const { return cellInt(table20_texts::kInt18); }
    bool getFlag5() const { return cellBool(table20_texts::kFlag5); }
    bool getFlag6() const { return cellBool(table20_texts::kFlag6); }
    int32_t getInt20() const { return cellInt(table20_texts::kInt20); }
    bool getFlag7() const { return cellBool(table20_texts::kFlag7); }
    bool getFlag8() const { return cellBool(table20_texts::kFlag8); }
    // Flag8: a continuous attack (fires again while it is aimed).
    bool isContinuous() const { return getFlag8(); }
    bool getFlag9() const { return cellBool(table20_texts::kFlag9); }
    bool getFlag10() const { return cellBool(table20_texts::kFlag10); }
    int32_t getInt23() const { return cellInt(table20_texts::kInt23); }
    int32_t getInt26() const { return cellInt(table20_texts::kInt26); }
    bool getFlag12() const { return cellBool(table20_texts::kFlag12); }
    // The attack's stored uses charge as one bar (the ammunition bar shows their sum, not one segment each).
    bool getOneBarCharge() const { return cellBool(table20_texts::kOneBarCharge); }
    // How long an attack of this row takes (ms; the voice of an attack waits for it). Optional column.
    int32_t getAttackLength() const { return cellInt(table20_texts::kAttackLength); }
    // The attack has no auto-aim: a tap cannot fire it, it must be aimed. Optional column.
    bool mustBeAimed() const { return cellBool(table20_texts::kMustAim); }
    // Int2, or 1 when it is 0.
    int32_t getInt2OrOne() const;
    int32_t getInt15IfSet() const { return hasInt15 ? getInt15() : 0; }
    int32_t getInt19() const { return cellInt(table20_texts::kInt19); }
    bool isInt28One() const { return cellInt(table20_texts::kInt28) == 1; }
    bool isInt28Two() const { return cellInt(table20_texts::kInt28) == 2; }
    bool isInt28Three() const { return cellInt(table20_texts::kInt28) == 3; }
    // The aim's columns: the flight kind is Int16 (the one isSpecialInt16 tests); Spread, AreaRadius (range
    // units x 100), ThrowSpeed and PlacementMode (below 1: from the flight kind, 99: none) are named
    // columns; NoAimIndicator clears hasAimIndicator (no strips or sector while aimed).
    int32_t getFlightKind() const { return getInt16(); }
    int32_t getSpread() const { return getIntByColumnName(String("Spread")); }
    int32_t getAreaRadius() const { return getIntByColumnName(String("AreaRadius")); }
    int32_t getThrowSpeed() const { return getIntByColumnName(String("ThrowSpeed")); }
    int32_t getPlacementMode() const { return getIntByColumnName(String("PlacementMode")); }
    bool hasAimIndicator() const { return !getBoolByColumnName(String("NoAimIndicator")); }
    // The number of waves an attack sends (named column Waves; 0 or absent: one volley). The shot count of
    // a volley is Int1, the one the battle fires.
    int32_t getWaves() const { return getIntByColumnName(String("Waves")); }
    // AimsAlongMove: a tap aims the attack where the character moves (or faces), not at an enemy.
    bool aimsAlongMovement() const { return getBoolByColumnName(String("AimsAlongMove")); }
    // WidensAim: the aim's strip adds the firing character's AimWidth (a table-16 column) to the shot's width.
    bool widensAim() const { return getBoolByColumnName(String("WidensAim")); }
    // ZoneRow names the table-17 row of the zone the attack leaves (its Size column, in range units, sizes
    // the aim's circle); SummonRow names the table-16 character the attack places and SummonCount how many.
    // Empty names: none.
    const String& getZoneRowName() const { return getStringByColumnName(String("ZoneRow")); }
    const String& getSummonRowName() const { return getStringByColumnName(String("SummonRow")); }
    int32_t getSummonCount() const { return getIntByColumnName(String("SummonCount")); }
    // BonusRow names the table-20 row whose ValueBonus adds to this row's value (Int19) when that row is
    // of kind 1 (abilityValueWithBonus); empty: none.
    const String& getBonusRowName() const { return getStringByColumnName(String("BonusRow")); }
    int32_t getValueBonus() const { return getIntByColumnName(String("ValueBonus")); }
    const String& getText1() const { return sColumns.cellText(*this, table20_texts::kText1); }
    const String& getText2() const { return sColumns.cellText(*this, table20_texts::kText2); }

    // ---- members ----
    ProjectileData* getProjectile() const;
    CharacterData* getCharacter() const;
    Table17Data* getTable17Row1() const;
    Table17Data* getTable17Row2() const;
    Table18Data* getTable18Row() const;
    Table07Data* getEffect1() const { return refEffect1.get(); }
    Table07Data* getEffect2() const { return refEffect2.get(); }
    Table07Data* getEffect3() const { return refEffect3.get(); }
    Table07Data* getEffect4() const { return refEffect4.get(); }
    Table07Data* getEffect5() const { return refEffect5.get(); }
    Table04Data* getSound() const { return sound.get(); }
    ProjectileData* getProjectile2() const;
    ProjectileData* getProjectile3() const;
    Table20Data* getTable20Row1() const { return refTable20Row1.get(); }
    int32_t getInt21() const { return int21; }
    int32_t getInt24() const { return int24; }
    int32_t getInt25() const { return int25; }
    // int21 plus the object's modifier of kind 48 when it has one. Battle objects carry no such modifier in
    // this client, so this is int21.
    int32_t getInt21WithBonus(const GameObject* object) const;

    // ---- computed values ----
    // With a projectile: its Int2 scaled by its Int23 percent (100 when 0), integer division. Without one:
    // 300 for kinds 2 and 8 with Int16 1, 4 or 7; else 0.
    int32_t projectileValue() const;
    // The attack is thrown over the heads: its projectile is marked lobbed (Flag20) and the flight kind is
    // not 15.
    bool isLobbed() const;
    // For kind 2, whether Int16 is 2, 3, 6, 9, 11 or 16; with a projectile also true when its Flag20 is set
    // (unless Int16 is 15) or its kind code is 6.
    bool isSpecialInt16() const;
    // (a + Int4) x 100 plus a part taken from the projectile and its table-17 rows.
    int32_t computeValueA(int32_t a) const;
    // The same with another projectile launched in place of the row's own (null: none).
    int32_t computeValueA(int32_t a, const ProjectileData* launched) const;
    // The first value that applies: the table-18 row's Int1 (keyword codes 11 and 8), the first table-17
    // row's positive Int8 (type code 5), the projectile's table-17 row's Int8 (when that row names a second
    // table-18 row), 1 (Int11 11 with Int25 set), else (Int2 or 1) / Int9 (1 when Int2 < 0 or Int9 < 1)
    // times Int12 unless the projectile has Flag10.
    int32_t computeValueB() const;

    // ---- members (written by createReferences) ----
    RowRef<ProjectileData> projectile;
    RowRef<CharacterData> character;
    RowRef<Table17Data> refTable17Row1;
    RowRef<Table17Data> refTable17Row2;
    RowRef<Table18Data> refTable18Row;
    int32_t int19 = 0;
    RowRef<Table07Data> refEffect1;
    RowRef<Table07Data> refEffect2;
    RowRef<Table07Data> refEffect3;
    RowRef<Table07Data> refEffect4;
    RowRef<Table07Data> refEffect5;
    RowRef<Table04Data> sound;
    RowRef<ProjectileData> projectile2;
    RowRef<ProjectileData> projectile3;
    RowRef<Table20Data> refTable20Row1;
    RowRef<Table20Data> refTable20Row2;
    RowRef<Table20Data> refTable20Row3;
    RowRef<Table20Data> refTable20Row4;
    // The other forms of a form row (in order; a character of row kind 11 takes one of them or this row).
    RowRef<Table20Data> alternateForm1;
    RowRef<Table20Data> alternateForm2;
    RowRef<Table20Data> alternateForm3;
    String text3;
    String text4;
    int32_t int29 = -1;
    int32_t int24 = 0;
    int32_t int25 = 0;
    int32_t kind = 0;
    int32_t int21 = 0;
    bool hasInt15 = false;
    bool flag11 = false;
    int32_t int27 = -1;
    bool flag13 = false;

    static const ColumnDef<Table20Data> kColumnDefs[table20_texts::kColumnCount];
    static ColumnTable<Table20Data, table20_texts::kColumnCount> sColumns;

private:
    int32_t cellInt(int id) const { return sColumns.cellInt(*this, id); }
    bool cellBool(int id) const { return sColumns.cellBool(*this, id); }
    void clearMembers(bool forReload = false);
};

// The row of table 20 with that name (a miss is reported naming the requester, when there is one); null
// when the table is missing or its rows are not Table20Data rows.
Table20Data* findInTable20(const String& name, const GameData* requester);

// The ability row's value (Int19), plus the ValueBonus of its BonusRow when that row is of kind 1; 0 for a
// null row. A BonusRow that names no row adds nothing.
int32_t abilityValueWithBonus(const Table20Data* row);

} // namespace ql
