#pragma once

#include <cstdint>

#include "core/String.h"
#include "data/GameData.h"
#include "data/RowColumns.h"
#include "data/rows/Table23DataTexts.h"

// The rows of data table 23: entries that each belong to one character (a row of table 16) and carry a
// kind, one of the 160 words of table23_texts::kKinds (kind 0 is the character's base entry). The player
// model keys counters by these rows; the battle screens compute values from their amounts; the screens
// show each entry as a localized sentence (describe, Table23Description.cpp).
//
// Members filled on every reference pass (and cleared before it, so a reload ends as a fresh load):
// the character (a miss is reported by this class), a linked entry of the same table (silent), the
// kind, Param, Keyword1's index, Int1 and the three amounts, and the Target row: a table-20 row for kind
// 30, a table-50 row for kind 81, none for other kinds. Every other column is read from its cell.
//
// Main thread only, like every row.

namespace ql {

class CharacterData;
class Table20Data;
class Table50Data;

class Table23Data : public GameData {
public:
    static constexpr int kTargetTable20Kind = 30;
    static constexpr int kTargetTable50Kind = 81;

    explicit Table23Data(DataTable* table);

    void reset() override;
    void prepare() override;
    void createReferences() override;

    // The character of the entry: get() is null when not found, or while table 16 holds plain rows (then
    // row() still gives the row).
    const RowRef<CharacterData>& getReferencedRow() const { return character; }
    int32_t getKind() const { return kind; }
    int32_t getParam() const { return param; }
    int32_t getKeyword1Index() const { return keyword1Index; }
    int32_t getInt1() const { return int1; }
    int32_t getAmount() const { return amount; }
    int32_t getAmount2() const { return amount2; }
    int32_t getAmount3() const { return amount3; }
    const RowRef<Table20Data>& getTarget20() const { return target20; }
    const RowRef<Table50Data>& getTarget50() const { return target50; }
    Table23Data* getLinkedEntry() const { return linkedEntry.get(); }

    const String& getText1() const { return sColumns.cellText(*this, table23_texts::kText1); }
    const String& getText2() const { return sColumns.cellText(*this, table23_texts::kText2); }
    const String& getText3() const { return sColumns.cellText(*this, table23_texts::kText3); }
    const String& getText4() const { return sColumns.cellText(*this, table23_texts::kText4); }
    const String& getText5() const { return sColumns.cellText(*this, table23_texts::kText5); }
    const String& getText6() const { return sColumns.cellText(*this, table23_texts::kText6); }
    int32_t getInt2() const { return sColumns.cellInt(*this, table23_texts::kInt2); }
    int32_t getInt3() const { return sColumns.cellInt(*this, table23_texts::kInt3); }
    int32_t getInt4() const { return sColumns.cellInt(*this, table23_texts::kInt4); }
    bool getFlag1() const { return sColumns.cellBool(*this, table23_texts::kFlag1); }
    bool getFlag3() const { return sColumns.cellBool(*this, table23_texts::kFlag3); }
    // Skin entries (Param 4 or 5) name the table-6 rows that replace the character's shots: the first for
    // its main attack and first ability, the second for its second ability, the third for the streak attack
    // (empty: no replacement).
    bool isSkin() const { return param == 4 || param == 5; }
    const String& getSkinProjectile1() const { return sColumns.cellText(*this, table23_texts::kSkinProjectile1); }
    const String& getSkinProjectile2() const { return sColumns.cellText(*this, table23_texts::kSkinProjectile2); }
    // The table-6 row of the streak attack of the character's main attack (empty: the ability's own).
    const String& getSkinProjectile3() const { return sColumns.cellText(*this, table23_texts::kSkinProjectile3); }
    // A skin's table-17 row in place of the standard explosion its ordinary shots leave, and its table-18
    // row in place of the kind-41 objects its shots leave where they end (empty: no replacement).
    const String& getSkinExplosion() const { return sColumns.cellText(*this, table23_texts::kSkinExplosion); }
    const String& getSkinObject() const { return sColumns.cellText(*this, table23_texts::kSkinObject); }
    // The table-16 row a skinned character becomes when an ability turns it into another character (empty:
    // the ability's own row).
    const String& getSkinCharacter() const { return sColumns.cellText(*this, table23_texts::kSkinCharacter); }
    // A card's growth per level of its first three stat values (Amount to Amount3) and its fourth base value.
    int32_t getStep1() const { return sColumns.cellInt(*this, table23_texts::kStep1); }
    int32_t getStep2() const { return sColumns.cellInt(*this, table23_texts::kStep2); }
    int32_t getStep3() const { return sColumns.cellInt(*this, table23_texts::kStep3); }
    int32_t getAmount4() const { return sColumns.cellInt(*this, table23_texts::kAmount4); }
    // A gadget entry (its GadgetType names what the gadget does; empty: no gadget): the effect row its
    // owner's traps play when it runs, its uses at the battle's start, the value at which one use is done,
    // and the clip file and export of its icon.
    bool isGadget() const { return !getGadgetType().isEmpty(); }
    const String& getGadgetType() const { return sColumns.cellText(*this, table23_texts::kGadgetType); }
    const String& getGadgetEffect() const { return sColumns.cellText(*this, table23_texts::kGadgetEffect); }
    int32_t getGadgetUses() const { return sColumns.cellInt(*this, table23_texts::kGadgetUses); }
    int32_t getGadgetFull() const { return sColumns.cellInt(*this, table23_texts::kGadgetFull); }
    const String& getIconFile() const { return sColumns.cellText(*this, table23_texts::kIconFile); }
    const String& getIconExport() const { return sColumns.cellText(*this, table23_texts::kIconExport); }
    // Where the gadget's range ring stands (1: around the owner with GadgetRadius; 2: around the owner, 4
    // range units; 3: around the owner's companion with GadgetRadius; 4 and 5: around the owner, 3 x
    // GadgetValue range units, + 1.5 for 5; any other: no ring), its radius (logic units) and its value.
    int32_t getGadgetTargeting() const { return sColumns.cellInt(*this, table23_texts::kGadgetTargeting); }
    int32_t getGadgetRadius() const { return sColumns.cellInt(*this, table23_texts::kGadgetRadius); }
    int32_t getGadgetValue() const { return sColumns.cellInt(*this, table23_texts::kGadgetValue); }
    // What the gadget does within its kind: a lookout (kind 12) reveals widely at 0 and by the reach of the
    // character's linked row at 1; an overdrive (kind 23) changes its owner's attacks: 1 sets their spread,
    // 2 replaces their shot by the table-6 row GadgetShot, 14 sets their shots and spread, 15 lunges,
    // 16 lets them pass walls while GadgetValue is above 0.
    int32_t getGadgetMode() const { return sColumns.cellInt(*this, table23_texts::kGadgetMode); }
    // How long the attacks the gadget changes take, ms (0: their own length).
    int32_t getGadgetAttackLength() const { return sColumns.cellInt(*this, table23_texts::kGadgetAttackLength); }
    const String& getGadgetShot() const { return sColumns.cellText(*this, table23_texts::kGadgetShot); }
    // The effect row (table 7) the gadget plays on its owner's characters of a kind other than 0; those of
    // kind 0 play GadgetEffect.
    const String& getGadgetEffectOther() const { return sColumns.cellText(*this, table23_texts::kGadgetEffectOther); }
    // Whether the character of this base entry is left out of those a reward of its rarity may show.
    bool isExcludedFromRewards() const { return sColumns.cellBool(*this, table23_texts::kExcluded); }
    // Whether the entry is left out of the searches for an owner's enabled entries.
    bool isDisabled() const { return sColumns.cellBool(*this, table23_texts::kDisabled); }
    // Flag2 for the value types 0 and 1; false for every other type.
    bool getFlag2ForType(int type) const;
    // computeEntryValue (0, this, type) / 20 (toward zero); 0 instead for the types up to 1 when Flag2 is set.
    int32_t getScaledValue(int type) const;

    // ---- descriptions and the values they share with battle presentation (Table23Description.cpp) ----
    using GameData::describe;
    // The entry as a localized sentence: the template of its text key (with the description suffix) with
    // the placeholders replaced by up to three values computed by kind.
    static String describe(const Table23Data& entry);
    // The value that kind-145 descriptions and the battle view show for the entry's table-20 target.
    static int32_t targetValue(const Table23Data& entry);
    // amount2 / amount3, or for an entry with a table-20 target a value of the target's rows.
    static int32_t derivedAmount2(const Table23Data& entry);
    static int32_t derivedAmount3(const Table23Data& entry);
    // Whether the table-20 target's projectile has an effect of its own (see the .cpp).
    static bool hasTargetProjectileEffect(const Table23Data& entry);
    // amount for 1, amount2 for 2, amount3 for 3, -1 otherwise.
    static int32_t getAmountByIndex(const Table23Data& entry, int i);
    // Int7 of the linked character of the target's character; 0 when a row of the chain is missing or
    // the value is below 2.
    static int32_t linkedCharacterInt7(const Table23Data& entry);

    RowRef<CharacterData> character;
    RowRef<Table23Data> linkedEntry;
    RowRef<Table20Data> target20;
    RowRef<Table50Data> target50;
    int32_t kind = 0;
    int32_t param = 0;
    int32_t keyword1Index = 0;
    int32_t int1 = 0;
    int32_t amount = 0;
    int32_t amount2 = 0;
    int32_t amount3 = 0;

    static const ColumnDef<Table23Data> kColumnDefs[table23_texts::kColumnCount];
    static ColumnTable<Table23Data, table23_texts::kColumnCount> sColumns;

private:
    void readKeyword1();
    void checkInt4() const;
};

// The value of an entry for a step count and a value type (2, 3, 4 or another), computed by the battle
// screens, which install their function at start-up. Until then the entry's own value of the type stands
// in: amount2 for 2, amount3 for 3, amount otherwise (the step count is not used).
using EntryValueFunction = int32_t (*)(int32_t stepCount, const Table23Data& entry, int32_t valueType);
void setEntryValueFunction(EntryValueFunction function); // null restores the stand-in
int32_t computeEntryValue(int32_t stepCount, const Table23Data& entry, int32_t valueType);

// DataTables::findInTable of table 23, typed (null when table 23 is not made of Table23Data rows).
Table23Data* findInTable23(const String& name, const GameData* requester);

// The first entry of table 23, in row order, whose character is `character` and whose kind is 0; null
// when none (or for a null character). Answered from an index rebuilt after every reference pass.
Table23Data* findBaseTable23Row(const GameData* character);

// The first entry of table 23, in row order, whose linked entry is `row`; null when none (or for a null row,
// or when table 23 is not made of Table23Data rows).
Table23Data* findTable23RowByLink(const GameData* row);

// The first enabled skin entry of table 23, in row order, of `character` that names a skin projectile,
// explosion or object;
// null when none.
Table23Data* findSkinTable23Row(const GameData* character);

} // namespace ql
