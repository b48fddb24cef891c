#pragma once

#include <cstdint>

#include "core/String.h"
#include "data/rows/CharacterDataTexts.h"
#include "data/GameData.h"
#include "data/RowColumns.h"

// Rows of table 16: every unit a battle can put on the field. The battle reads hit points, timing values,
// kind codes and flags from the row while it simulates; battle presentation and the screens read texts,
// integers and flags of the same row.
//
// At load the row turns cells into members: milliseconds into 50 ms ticks, percentages and factors into
// floats, three keyword columns into small codes, two hit-point thresholds into flags, and 33 cells into
// references to tables 4, 6, 7, 11, 16, 17, 20, 29, 60 and 74. Most other values are read from the cells
// on demand.
//
// Columns and texts: CharacterDataTexts.h. Protocol: GameData.h. Main thread only; read-only after load.

namespace ql {

class ProjectileData;
class Table04Data;
class Table07Data;
class Table11Data;
class Table17Data;
class Table20Data;
class Table29Data;
class Table60Data;
class Table74Data;
class CharacterData;

// The battle's debug switch (also makes a battle last 99,999,999 ticks): rows made while it is set count
// as having large hit points. Set by the battle's debug options before the tables resolve.
extern bool debugBattleSwitch;

// What CharacterData::scaledAmount needs of a character object of the battle.
struct ScaledAmountSubject {
    const CharacterData* row = nullptr; // the object's data row
    int32_t currentHitpoints = 0;
    int32_t maximumHitpoints = 0;
    int32_t referenceHitpoints = 0;
    int32_t gameMode = 0;  // the mode the object's battle was created with
    int32_t sideValue = 0; // the object's side value (GameObject::getSideValue)
};

namespace character_detail {
template <class T>
T* typedOf(T* row) {
    return row;
}
template <class T>
T* typedOf(const RowRef<T>& ref) {
    return ref.get();
}
template <class T>
bool isSet(T* row) {
    return row != nullptr;
}
template <class T>
bool isSet(const RowRef<T>& ref) {
    return ref.isSet();
}
} // namespace character_detail

class CharacterData : public GameData {
public:
    // Its createReferences writes nothing of other rows but atomic marks and counted references: a
    // table's rows may read their cells on several threads at once (RowLayout::readsApart).
    static constexpr bool kReadsApart = true;
    static constexpr float kFactorScale = 0.01f;
    static constexpr int32_t kLargeHitpoints = 5200;
    static constexpr int32_t kHugeHitpoints = 64999;
    static constexpr int32_t kTypeCode7HugeHitpoints = 99999;

    explicit CharacterData(DataTable* table);

    void reset() override;
    void prepare() override;
    void createReferences() override;
    // The row's name between a fixed prefix and suffix (character_texts).
    String getNameString() const override;
    bool isCharacterData() const override { return true; }

    // ---- cells read with a report when the column is missing ----
    int32_t getHitpoints() const { return getIntColumn(column(character_texts::kHitpoints)); }
    int32_t getInt2() const { return getIntColumn(column(character_texts::kInt2)); }
    int32_t getInt3() const { return getIntColumn(column(character_texts::kInt3)); }
    int32_t getInt4() const { return getIntColumn(column(character_texts::kInt4)); }
    int32_t getInt6() const { return getIntColumn(column(character_texts::kInt6)); }
    int32_t getInt7() const { return getIntColumn(column(character_texts::kInt7)); }
    int32_t getInt23() const { return getIntColumn(column(character_texts::kInt23)); }
    int32_t getInt30() const { return getIntColumn(column(character_texts::kInt30)); }
    int32_t getInt31() const { return getIntColumn(column(character_texts::kInt31)); }
    int32_t getInt32() const { return getIntColumn(column(character_texts::kInt32)); }
    const String& getText1() const { return getStringColumn(column(character_texts::kText1)); }
    const String& getText2() const { return getStringColumn(column(character_texts::kText2)); }
    const String& getText3() const { return getStringColumn(column(character_texts::kText3)); }
    const String& getText4() const { return getStringColumn(column(character_texts::kText4)); }

    // ---- cells read silently (defaults for a missing column) ----
    int32_t getInt14() const { return cellInt(character_texts::kInt14); }
    int32_t getInt15() const { return cellInt(character_texts::kInt15); }
    int32_t getInt16() const { return cellInt(character_texts::kInt16); }
    int32_t getInt20() const { return cellInt(character_texts::kInt20); }
    int32_t getInt26() const { return cellInt(character_texts::kInt26); }
    int32_t getInt27() const { return cellInt(character_texts::kInt27); }
    int32_t getInt28() const { return cellInt(character_texts::kInt28); }
    int32_t getInt29() const { return cellInt(character_texts::kInt29); }
    int32_t getInt33() const { return cellInt(character_texts::kInt33); }
    int32_t getInt34() const { return cellInt(character_texts::kInt34); }
    int32_t getInt35() const { return cellInt(character_texts::kInt35); }
    int32_t getInt36() const { return cellInt(character_texts::kInt36); }
    int32_t getInt37() const { return cellInt(character_texts::kInt37); }
    int32_t getInt38() const { return cellInt(character_texts::kInt38); }
    int32_t getInt39() const { return cellInt(character_texts::kInt39); }
    int32_t getInt40() const { return cellInt(character_texts::kInt40); }
    int32_t getInt41() const { return cellInt(character_texts::kInt41); }
    int32_t getInt42() const { return cellInt(character_texts::kInt42); }
    int32_t getInt43() const { return cellInt(character_texts::kInt43); }
    int32_t getInt44() const { return cellInt(character_texts::kInt44); }
    int32_t getInt45() const { return cellInt(character_texts::kInt45); }
    int32_t getInt49() const { return cellInt(character_texts::kInt49); }
    int32_t getInt50() const { return cellInt(character_texts::kInt50); }
    int32_t getInt51() const { return cellInt(character_texts::kInt51); }
    int32_t getInt52() const { return cellInt(character_texts::kInt52); }
    float getInt17AsFloat() const { return static_cast<float>(cellInt(character_texts::kInt17)); }
    float getInt18AsFloat() const { return static_cast<float>(cellInt(character_texts::kInt18)); }
    // Int25, or 100 when the cell is 0.
    int32_t getInt25OrDefault() const;
    // Factor8 times 0.01.
    float getFactor8() const { return static_cast<float>(cellInt(character_texts::kFactor8)) * kFactorScale; }
    const String& getText5() const { return sColumns.cellText(*this, character_texts::kText5); }
    const String& getText6() const { return sColumns.cellText(*this, character_texts::kText6); }
    bool getFlag1() const { return cellBool(character_texts::kFlag1); }
    bool getFlag2() const { return cellBool(character_texts::kFlag2); }
    bool getFlag3() const { return cellBool(character_texts::kFlag3); }
    bool getFlag4() const { return cellBool(character_texts::kFlag4); }
    bool getFlag5() const { return cellBool(character_texts::kFlag5); }
    bool getFlag6() const { return cellBool(character_texts::kFlag6); }
    bool getFlag7() const { return cellBool(character_texts::kFlag7); }
    bool getFlag8() const { return cellBool(character_texts::kFlag8); }
    int32_t getKind() const { return cellInt(character_texts::kKind); }
    int32_t getKindValue() const { return cellInt(character_texts::kKindValue); }

    // ---- members ----
    int32_t getTypeCode() const { return typeCode_; }
    bool isTypeCode0() const { return typeCode_ == 0; }
    // The player model's test of the row's type code for 0 (the same test as isTypeCode0).
    bool isIntFieldZero() const { return typeCode_ == 0; }
    bool isTypeCode7() const { return typeCode_ == 7; }
    bool isTypeCode13() const { return typeCode_ == 13; }
    bool isTypeCode15() const { return isTypeCode15_; }
    bool isTypeCode19() const { return typeCode_ == 19; }
    int32_t getKeyword1Code() const { return keyword1Code_; }
    int32_t getKeyword2Code() const { return keyword2Code_; }
    int32_t getInt1() const { return int1_; }
    int32_t getInt5Ticks() const { return int5Ticks_; }
    int32_t getInt8() const { return int8_; }
    int32_t getInt9() const { return int9_; }
    int32_t getInt10() const { return int10_; }
    int32_t getInt11() const { return int11_; }
    int32_t getInt19() const { return int19_; }
    int32_t getInt21() const { return int21_; }
    int32_t getInt22() const { return int22_; }
    int32_t getInt24() const { return int24_; }
    int32_t getInt46() const { return int46_; }
    int32_t getInt47() const { return int47_; }
    int32_t getInt48() const { return int48_; }
    float getPercent1() const { return percent1_; }
    float getPercent2() const { return percent2_; }
    float getPercent3() const { return percent3_; }
    float getInt12AsFloat() const { return int12AsFloat_; }
    float getInt13AsFloat() const { return int13AsFloat_; }
    // Factor n (1 to 7) times 0.01; 1.0 before the row is resolved, 0.0 for a number outside 1 to 7.
    float getFactor(int n) const;
    bool hasLargeHitpoints() const { return largeHitpoints_; }
    bool hasHugeHitpoints() const { return hugeHitpoints_; }
    bool specialFlag() const { return specialFlag_; }
    bool getFlag9() const { return flag9_; }
    bool getFlag10() const { return flag10_; }
    bool getFlag11() const { return flag11_; }
    bool getFlag12() const { return flag12_; }
    bool getFlag13() const { return flag13_; }

    // ---- tests ----
    bool isKind2Or7() const;
    // May be offered for selection: Flag2 clear, type code 0 and a kind other than 2 or 7.
    bool isSelectable() const { return !getFlag2() && isIntFieldZero() && !isKind2Or7(); }
    // typeCode 7 and more than 99,999 hit points.
    bool isTypeCode7WithHugeHitpoints() const;
    // Int6 > 0 or keyword1Code > 0.
    bool hasInt6OrKeyword1() const;
    // The projectile's flag17 when there is a projectile; otherwise Kind 6 with a negative KindValue.
    bool hasProjectileFlagOrNegativeKindValue() const;
    // typeCode 6; typeCode 4 with Table17Row1 or LinkedCharacter; otherwise Kind 13 with KindValue 2.
    bool testTypeOrKind() const;

    // ---- references ----
    ProjectileData* getProjectile() const;
    CharacterData* getLinkedCharacter() const { return linkedCharacter_.get(); }
    Table17Data* getTable17Row1() const;
    Table17Data* getTable17Row2() const;
    // The two area-object references under the names the visuals use; the second one is set.
    Table17Data* getObjectRef1() const { return getTable17Row1(); }
    Table17Data* getObjectRef2() const { return getTable17Row2(); }
    bool hasObjectRef2() const { return getTable17Row2() != nullptr; }
    const RowRef<Table04Data>& getTable04Row4() const { return refTable04Row4_; }
    const RowRef<Table04Data>& getTable04Row5() const { return refTable04Row5_; }
    const RowRef<Table04Data>& getTable04Row6() const { return refTable04Row6_; }
    // Table04Row n (1 to 8) and Table07Row n (1 to 15); an empty reference for any other n.
    const RowRef<Table04Data>& getTable04Row(int n) const;
    const RowRef<Table07Data>& getTable07Row(int n) const;
    const RowRef<Table11Data>& getTable11Row() const { return refTable11Row_; }
    const RowRef<Table20Data>& getTable20Row1() const { return refTable20Row1_; }
    const RowRef<Table20Data>& getTable20Row2() const { return refTable20Row2_; }
    const RowRef<Table29Data>& getTable29Row() const { return refTable29Row_; }
    const RowRef<Table60Data>& getTable60Row() const { return refTable60Row_; }
    const RowRef<Table74Data>& getTable74Row() const { return refTable74Row_; }

    // ---- what the 3-D model of the character reads ----
    // The character's own appearance (table 29).
    Table29Data* getDefaultAppearance() const;
    // The seven model scale factors (Factor1 to Factor7 as fractions); 0 for any other n.
    float getScaleFactor(int n) const { return getFactor(n); }
    float getScaleFactor1() const { return getFactor(1); }
    // The display scale a model instance of kind 1 to 7 takes (kinds 1, 2, 3, 4, 5, 6, 7 read factors 1,
    // 2, 6, 3, 4, 5, 7); a factor that is not positive counts as 1. Kind 0 and any other kind apply none: 1.
    float displayScaleOfKind(int kind) const;
    // The growth step of the model is 0.15 instead of 0.35.
    bool getGrowthFlag() const { return cellBool(character_texts::kGrowthFlag); }
    // Whether the first and the second scaled node pair follow the move blend below 1 too.
    bool getPairFlag1() const { return cellBool(character_texts::kPairFlag1); }
    bool getPairFlag2() const { return cellBool(character_texts::kPairFlag2); }
    // The locomotion playback factor a moving model eases toward (a value that is not positive counts as 1).
    float getRunFactor() const;
    // The model's walk takes full weight whenever the character moves, however fast it goes.
    bool getForcedLocomotion() const { return cellBool(character_texts::kForcedLocomotion); }
    // The linked skin the character takes from its owner's skin: 0 the first, 1 the second (any value
    // other than 0 chooses the second).
    int32_t getLinkedSkinChoice() const { return cellInt(character_texts::kSkinChoice) != 0 ? 1 : 0; }
    // PlacementHeight: where a summoned character of the row stands above the ground (units; 0 on it).
    int32_t getPlacementHeight() const { return cellInt(character_texts::kPlacementHeight); }
    // Highlight: above 0 the character is highlighted (a new or featured character): the character screen
    // shows its mark and the home counts the player's highlighted characters on its character badge.
    int32_t getHighlight() const { return cellInt(character_texts::kHighlight); }
    bool isHighlighted() const { return getHighlight() > 0; }
    // A tower row's model shows its ammunition: the loading pose restarts as the main attack spends a use.
    bool getAmmoDisplay() const { return cellBool(character_texts::kAmmoDisplay); }
    // The upgrades the bar's upgrade counter fills up to (0: it shows full from the first one).
    int32_t getUpgradeMaximum() const { return cellInt(character_texts::kUpgradeMaximum); }
    // The charge time of rows of kind 5 (the model shrinks while it charges).
    int32_t getChargeTime() const { return cellInt(character_texts::kChargeTime); }
    // The walk's steps: the time between two steps (ms), how far a foot lands beside the middle (logic
    // units), the print's clip name and the name of the table-7 row each step plays (empty: none).
    int32_t getFootstepMs() const { return cellInt(character_texts::kFootstepMs); }
    int32_t getFootOffset() const { return cellInt(character_texts::kFootOffset); }
    const String& getFootprintClip() const { return sColumns.cellText(*this, character_texts::kFootprintClip); }
    // The row's tint flag (its model keeps its own colours) and custom-tint flag (the fixed custom tint).
    bool getTintFlag() const { return cellBool(character_texts::kTintFlag); }
    bool getCustomTint() const { return cellBool(character_texts::kCustomTint); }
    // The body's own colour (ColourAdd*/ColourMul*): present when any of the six is set; an unset
    // multiplier is 255.
    bool hasCustomColour() const {
        for (int column = character_texts::kColourAddRed; column <= character_texts::kColourMulBlue; ++column)
            if (cellInt(static_cast<character_texts::Column>(column)) != 0) return true;
        return false;
    }
    int32_t getColourAdd(int channel) const { return cellInt(static_cast<character_texts::Column>(character_texts::kColourAddRed + channel)); }
    int32_t getColourMul(int channel) const {
        const int32_t v = cellInt(static_cast<character_texts::Column>(character_texts::kColourMulRed + channel));
        return v != 0 ? v : 255;
    }
    bool getStatusGFlag() const { return cellBool(character_texts::kStatusGFlag); }
    // How far to the side of the aim line its muzzles stand, and how far its body recoils from a shot
    // (logic units, 0..1000; -1: the row gives none).
    int32_t getMuzzleOffset() const { return optionalDistance(character_texts::kMuzzleOffset); }
    int32_t getRecoilDistance() const { return optionalDistance(character_texts::kRecoilDistance); }
    int32_t getMoveRule() const { return cellInt(character_texts::kMoveRule); }
    int32_t getSideKind() const { return cellInt(character_texts::kSideKind); }
    // The five shadow columns of a 2-D body, 0..4: x scale, y scale, x, y and skew (0 when empty).
    float getShadowShape(int n) const;
    const String& getFootstepEffect() const { return sColumns.cellText(*this, character_texts::kFootstepEffect); }
    // Names of table-7 rows: the effect shown where the character dies, and the two it shows the whole time
    // it stands in a battle (empty: none).
    const String& getDeathEffect() const { return sColumns.cellText(*this, character_texts::kDeathEffect); }
    const String& getIdleEffect() const { return sColumns.cellText(*this, character_texts::kIdleEffect); }
    const String& getIdleEffect2() const { return sColumns.cellText(*this, character_texts::kIdleEffect2); }
    // The effect (a table-7 row's name) a character with a body row shows instead of its death effect when
    // it falls in a score battle while the other team's score did not rise (empty: none).
    const String& getAltDeathEffect() const { return sColumns.cellText(*this, character_texts::kAltDeathEffect); }
    // The side mode: 1 turns the model round when the battle is seen from the far end (and keeps its bar
    // low over it); 0 leaves it.
    int32_t getSideMode() const { return cellInt(character_texts::kSideMode); }
    // The body row: the table-60 row that gives the character a body of its own (its height and scale);
    // null without one.
    Table60Data* getBodyRow() const;
    // The effect shown as the character appears (a table-7 row's name, empty: none), and the sounds its
    // player hears as it appears and as it falls (null: none).
    const String& getAppearEffect() const { return sColumns.cellText(*this, character_texts::kAppearEffect); }
    Table04Data* getAppearSound() const;
    Table04Data* getDeathSound() const;
    // The row's bars: the clip file of its bar and status exports (empty: the character has no bars), the
    // bar's height over the body, the flag that gives allies the marked status clip and the size that
    // scales the status clip and the ground overlay.
    const String& getBarClip() const { return sColumns.cellText(*this, character_texts::kBarClip); }
    // The flat body's clip file and the export shown for the own team or for an enemy (an empty enemy
    // export: the own team's), and the shadow's export (empty: the body's).
    const String& getBodyClip() const { return sColumns.cellText(*this, character_texts::kBodyClip); }
    const String& getBodyExport(bool ownTeam) const {
        const String& enemy = sColumns.cellText(*this, character_texts::kBodyEnemyExport);
        return ownTeam || enemy.isEmpty() ? sColumns.cellText(*this, character_texts::kBodyExport) : enemy;
    }
    const String& getBodyShadowExport(bool ownTeam) const {
        const String& shadow = sColumns.cellText(*this, character_texts::kBodyShadowExport);
        return shadow.isEmpty() ? getBodyExport(ownTeam) : shadow;
    }
    bool hasBarRow() const { return !getBarClip().isEmpty(); }
    int32_t getBarHeight() const { return cellInt(character_texts::kBarHeight); }
    bool getBarStatusFlag() const { return cellBool(character_texts::kBarStatusFlag); }
    // A secondary target: the auto-aim takes it only when it finds no ordinary one.
    bool isSecondaryTarget() const { return cellBool(character_texts::kSecondaryTarget); }
    // Either sight flag lets a character of the viewer's side reveal the overlay tiles around it.
    bool getSightFlag1() const { return cellBool(character_texts::kSightFlag1); }
    bool getSightFlag2() const { return cellBool(character_texts::kSightFlag2); }
    // Set: its owner's gadget plays no one-shot effect on it when a use is spent.
    bool getNoGadgetEffect() const { return cellBool(character_texts::kNoGadgetEffect); }
    int32_t getBarSize() const { return cellInt(character_texts::kBarSize); }
    // The model mode without an appearance (Keyword2: 0, 1 or 2).
    int32_t getDefaultModelMode() const { return keyword2Code_; }
    // Sounds A to G are Table04Row1 to 7, the trail effects 1 to 4 Table07Row1 to 4, the further effect
    // references 1 to 11 Table07Row5 to 15; null outside those ranges.
    Table04Data* getOwnSound(int n) const;
    Table07Data* getOwnTrailEffect(int n) const;
    Table07Data* getEffectRef(int n) const;
    // Effect reference n as an appearance shows it: the n-th effect reference of the appearance's model
    // definition when that names a row, else the character's own (no appearance: the own one).
    Table07Data* getEffectRef(int n, const Table29Data* appearance) const;
    // With the appearance's model definition: its model mode when not 0, else the default one.
    int32_t getModelMode(const Table29Data* appearance) const;
    // Trail effect n (1 to 4): all four from the appearance's model definition when its model mode is not
    // 0 (even a null one), otherwise the character's own.
    Table07Data* getTrailEffect(int n, const Table29Data* appearance) const;
    // Sound n (1 to 7, A to G): the model definition's override when it names one, else the character's.
    Table04Data* getSound(int n, const Table29Data* appearance) const;
    // The voice of its attacks: the appearance's AttackVoice when it names a row, else the character's own
    // (null: none).
    Table04Data* getAttackVoice(const Table29Data* appearance) const;

    // The keyword code of an item's table-44 partner when it is not 0, else keyword2Code. The item (a
    // Table29Data row, may be null) is asked for getPartner(), whose getKeywordCode() is read; compiled
    // where it is called, with those classes complete.
    template <class Item = Table29Data>
    int32_t getKeyword2CodeFor(const Item* item) const {
        if (item != nullptr) {
            if (const auto* partner = character_detail::typedOf(item->getPartner())) {
                if (partner->getKeywordCode() != 0) {
                    return partner->getKeywordCode();
                }
            }
        }
        return keyword2Code_;
    }
    // 0 when the item's table-44 partner names a Table04Row8, else Int36.
    template <class Item = Table29Data>
    int32_t getInt36For(const Item* item) const {
        if (item != nullptr) {
            if (const auto* partner = character_detail::typedOf(item->getPartner())) {
                if (character_detail::isSet(partner->getTable04Row8())) {
                    return 0;
                }
            }
        }
        return getInt36();
    }

    // An amount scaled by the object's hit points (a percentage of its reference hit points) for rows of
    // type 0 (outside game mode 7 on side 1) and of type 7 without huge hit points; otherwise the larger of
    // fallback and the adjusted floor. Integer arithmetic but for one single-precision rounding.
    static int32_t scaledAmount(int32_t amount, int32_t fallback, bool useFullMeasure, int32_t bonusPercent,
                                int32_t malusPercent, int32_t floor, const ScaledAmountSubject& object);

    static const ColumnTable<CharacterData, character_texts::kColumnCount>& columns() { return sColumns; }

private:
    static int column(int id) { return sColumns[id]; }
    int32_t cellInt(int id) const { return sColumns.cellInt(*this, id); }
    int32_t optionalDistance(int id) const;
    bool cellBool(int id) const { return sColumns.cellBool(*this, id); }
    void resetDerived(bool forReload = false);

    int32_t int1_ = 0;
    int32_t int5Ticks_ = 0;
    int32_t int8_ = 0;
    int32_t int9_ = 0;
    int32_t int10_ = 0;
    int32_t int11_ = 0;
    int32_t int19_ = 0;
    int32_t int21_ = 0;
    int32_t int22_ = 0;
    int32_t int24_ = 0;
    int32_t int46_ = 0;
    int32_t int47_ = -1;
    int32_t int48_ = -1;
    int32_t typeCode_ = 0;
    int32_t keyword1Code_ = 0;
    int32_t keyword2Code_ = 0;
    bool isTypeCode15_ = false;
    float factor1_ = 1.0f;
    float factor2_ = 1.0f;
    float factor3_ = 1.0f;
    float factor4_ = 1.0f;
    float factor5_ = 1.0f;
    float factor6_ = 1.0f;
    float factor7_ = 1.0f;
    float percent1_ = 0.0f;
    float percent2_ = 0.0f;
    float percent3_ = 0.0f;
    float int12AsFloat_ = 0.0f;
    float int13AsFloat_ = 0.0f;
    bool largeHitpoints_ = false;
    bool hugeHitpoints_ = false;
    bool specialFlag_ = false;
    bool flag9_ = false;
    bool flag10_ = false;
    bool flag11_ = false;
    bool flag12_ = false;
    bool flag13_ = false;
    RowRef<ProjectileData> projectile_;
    RowRef<CharacterData> linkedCharacter_;
    RowRef<Table17Data> refTable17Row1_;
    RowRef<Table17Data> refTable17Row2_;
    RowRef<Table29Data> refTable29Row_;
    RowRef<Table04Data> refTable04Row1_;
    RowRef<Table04Data> refTable04Row2_;
    RowRef<Table04Data> refTable04Row3_;
    RowRef<Table04Data> refTable04Row4_;
    RowRef<Table04Data> refTable04Row5_;
    RowRef<Table04Data> refTable04Row6_;
    RowRef<Table04Data> refTable04Row7_;
    RowRef<Table04Data> refTable04Row8_;
    RowRef<Table04Data> refAttackVoice_;
    RowRef<Table07Data> refTable07Row1_;
    RowRef<Table07Data> refTable07Row2_;
    RowRef<Table07Data> refTable07Row3_;
    RowRef<Table07Data> refTable07Row4_;
    RowRef<Table07Data> refTable07Row5_;
    RowRef<Table07Data> refTable07Row6_;
    RowRef<Table07Data> refTable07Row7_;
    RowRef<Table07Data> refTable07Row8_;
    RowRef<Table07Data> refTable07Row9_;
    RowRef<Table07Data> refTable07Row10_;
    RowRef<Table07Data> refTable07Row11_;
    RowRef<Table07Data> refTable07Row12_;
    RowRef<Table07Data> refTable07Row13_;
    RowRef<Table07Data> refTable07Row14_;
    RowRef<Table07Data> refTable07Row15_;
    RowRef<Table11Data> refTable11Row_;
    RowRef<Table20Data> refTable20Row1_;
    RowRef<Table20Data> refTable20Row2_;
    RowRef<Table60Data> refTable60Row_;
    RowRef<Table74Data> refTable74Row_;

    static const ColumnDef<CharacterData> kColumnDefs[character_texts::kColumnCount];
    static ColumnTable<CharacterData, character_texts::kColumnCount> sColumns;
};

// The n-th row (from 0) of table 16 among those that pass isSelectable, in row order; null when fewer
// rows pass, n is negative or the table is missing.
CharacterData* findSelectableCharacterRow(int n);

} // namespace ql
