#include "data/rows/CharacterData.h"

#include "core/Log.h"
#include "core/StringBuilder.h"
#include <algorithm>
#include <cmath>
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/rows/ProjectileData.h"
#include "data/rows/Table04Data.h"
#include "data/rows/CellRowsGroup2.h"
#include "data/rows/Table17Data.h"
#include "data/rows/Table29Data.h"
#include "data/rows/Table44Data.h"

namespace ql {

bool debugBattleSwitch = false;

using namespace character_texts;
using Def = ColumnDef<CharacterData>;

namespace {

float percentOf(const CellReader& cell) {
    return static_cast<float>(cell.asInt()) / 100.0f;
}

float factorOf(const CellReader& cell) {
    return static_cast<float>(cell.asInt()) * CharacterData::kFactorScale;
}

// Truncation toward zero, limited so that the conversion is defined (NaN gives 0).
int64_t truncateFloat(float value) {
    constexpr float kLimit = 1.0e12f;
    if (!(value == value)) {
        return 0;
    }
    if (value >= kLimit || value <= -kLimit) {
        return value > 0 ? static_cast<int64_t>(kLimit) : -static_cast<int64_t>(kLimit);
    }
    return static_cast<int64_t>(value);
}

int32_t toInt32(int64_t value) {
    return static_cast<int32_t>(value); // modulo 2^32
}

const RowRef<Table04Data>& emptyTable04Ref() {
    static const RowRef<Table04Data> empty;
    return empty;
}

const RowRef<Table07Data>& emptyTable07Ref() {
    static const RowRef<Table07Data> empty;
    return empty;
}

} // namespace

// One definition per column, in column order.
const ColumnDef<CharacterData> CharacterData::kColumnDefs[] = {
    valueColumn<&CharacterData::int1_>(kInt1).presenceOnly(),
    Def::cell(kHitpoints, CsvColumnType::Int).presenceOnly(),
    Def::cell(kInt2, CsvColumnType::Int).presenceOnly(),
    Def::cell(kInt3, CsvColumnType::Int).presenceOnly(),
    Def::cell(kInt4, CsvColumnType::Int).presenceOnly(),
    ticksColumn<&CharacterData::int5Ticks_>(kInt5Ms).presenceOnly(),
    Def::cell(kInt6, CsvColumnType::Int).presenceOnly(),
    Def::cell(kInt7, CsvColumnType::Int).presenceOnly(),
    keywordColumn<&CharacterData::keyword1Code_>(kKeyword1, kKeyword1Codes).keepOnMiss(),
    valueColumn<&CharacterData::int8_>(kInt8).presenceOnly(),
    keywordColumn<&CharacterData::typeCode_>(kTypeKeyword, kTypes).keepOnMiss(),
    valueColumn<&CharacterData::int9_>(kInt9).presenceOnly(),
    Def::cell(kText1, CsvColumnType::Text).presenceOnly(),
    Def::cell(kText2, CsvColumnType::Text).presenceOnly(),
    Def::cell(kText3, CsvColumnType::Text).presenceOnly(),
    Def::cell(kText4, CsvColumnType::Text).presenceOnly(),
    referenceColumn<&CharacterData::projectile_>(kProjectile, 6).presenceOnly(),
    referenceColumn<&CharacterData::refTable60Row_>(kTable60Row, 60).presenceOnly(),
    referenceColumn<&CharacterData::refTable07Row1_>(kTable07Row1, 7).presenceOnly(),
    referenceColumn<&CharacterData::refTable07Row2_>(kTable07Row2, 7).presenceOnly(),
    referenceColumn<&CharacterData::refTable07Row3_>(kTable07Row3, 7).presenceOnly(),
    referenceColumn<&CharacterData::refTable07Row4_>(kTable07Row4, 7).presenceOnly(),
    referenceColumn<&CharacterData::refTable17Row1_>(kTable17Row1, 17).presenceOnly(),
    referenceColumn<&CharacterData::refTable17Row2_>(kTable17Row2, 17).presenceOnly(),
    referenceColumn<&CharacterData::refTable11Row_>(kTable11Row, 11).presenceOnly(),
    valueColumn<&CharacterData::int10_>(kInt10).presenceOnly(),
    valueColumn<&CharacterData::int11_>(kInt11).presenceOnly(),
    referenceColumn<&CharacterData::refTable07Row5_>(kTable07Row5, 7).presenceOnly(),
    referenceColumn<&CharacterData::refTable07Row6_>(kTable07Row6, 7).presenceOnly(),
    referenceColumn<&CharacterData::refTable07Row7_>(kTable07Row7, 7).presenceOnly(),
    referenceColumn<&CharacterData::refTable07Row8_>(kTable07Row8, 7).presenceOnly(),
    convertedColumn<&CharacterData::percent1_, &percentOf>(kPercent1, CsvColumnType::Int),
    convertedColumn<&CharacterData::percent2_, &percentOf>(kPercent2, CsvColumnType::Int),
    valueColumn<&CharacterData::int12AsFloat_>(kInt12).ofType(CsvColumnType::Int),
    valueColumn<&CharacterData::int13AsFloat_>(kInt13).ofType(CsvColumnType::Int),
    convertedColumn<&CharacterData::percent3_, &percentOf>(kPercent3, CsvColumnType::Int),
    convertedColumn<&CharacterData::factor1_, &factorOf>(kFactor1, CsvColumnType::Int).resetToFloat(1.0f),
    convertedColumn<&CharacterData::factor2_, &factorOf>(kFactor2, CsvColumnType::Int).resetToFloat(1.0f),
    convertedColumn<&CharacterData::factor3_, &factorOf>(kFactor3, CsvColumnType::Int).resetToFloat(1.0f),
    convertedColumn<&CharacterData::factor4_, &factorOf>(kFactor4, CsvColumnType::Int).resetToFloat(1.0f),
    convertedColumn<&CharacterData::factor5_, &factorOf>(kFactor5, CsvColumnType::Int).resetToFloat(1.0f),
    convertedColumn<&CharacterData::factor6_, &factorOf>(kFactor6, CsvColumnType::Int).resetToFloat(1.0f),
    convertedColumn<&CharacterData::factor7_, &factorOf>(kFactor7, CsvColumnType::Int).resetToFloat(1.0f),
    Def::cell(kFlag3, CsvColumnType::Bool),
    Def::cell(kInt14, CsvColumnType::Int),
    Def::cell(kFactor8, CsvColumnType::Int),
    Def::cell(kInt15, CsvColumnType::Int),
    Def::cell(kInt16, CsvColumnType::Int),
    Def::cell(kInt17, CsvColumnType::Int),
    Def::cell(kInt18, CsvColumnType::Int),
    valueColumn<&CharacterData::int19_>(kInt19),
    Def::cell(kInt20, CsvColumnType::Int),
    referenceColumn<&CharacterData::refTable07Row9_>(kTable07Row9, 7),
    referenceColumn<&CharacterData::refTable07Row10_>(kTable07Row10, 7),
    valueColumn<&CharacterData::int21_>(kInt21),
    valueColumn<&CharacterData::int22_>(kInt22),
    Def::cell(kInt23, CsvColumnType::Int),
    valueColumn<&CharacterData::int24_>(kInt24),
    referenceColumn<&CharacterData::refTable07Row11_>(kTable07Row11, 7),
    referenceColumn<&CharacterData::refTable07Row12_>(kTable07Row12, 7),
    referenceColumn<&CharacterData::refTable07Row13_>(kTable07Row13, 7),
    referenceColumn<&CharacterData::refTable07Row14_>(kTable07Row14, 7),
    referenceColumn<&CharacterData::refTable07Row15_>(kTable07Row15, 7),
    Def::cell(kFlag4, CsvColumnType::Bool),
    referenceColumn<&CharacterData::refTable20Row1_>(kTable20Row1, 20),
    referenceColumn<&CharacterData::refTable20Row2_>(kTable20Row2, 20),
    Def::cell(kInt25, CsvColumnType::Int),
    Def::cell(kInt26, CsvColumnType::Int),
    Def::cell(kInt27, CsvColumnType::Int),
    Def::cell(kInt28, CsvColumnType::Int),
    Def::cell(kInt29, CsvColumnType::Int),
    Def::cell(kInt30, CsvColumnType::Int),
    Def::cell(kInt31, CsvColumnType::Int),
    Def::cell(kInt32, CsvColumnType::Int),
    Def::cell(kFlag2, CsvColumnType::Bool),
    Def::cell(kFlag1, CsvColumnType::Bool),
    Def::cell(kInt33, CsvColumnType::Int),
    referenceColumn<&CharacterData::linkedCharacter_>(kLinkedCharacter, 16),
    referenceColumn<&CharacterData::refTable29Row_>(kTable29Row, 29),
    referenceColumn<&CharacterData::refTable74Row_>(kTable74Row, 74),
    Def::cell(kText5, CsvColumnType::Text),
    Def::cell(kInt34, CsvColumnType::Int),
    Def::cell(kInt35, CsvColumnType::Int),
    referenceColumn<&CharacterData::refTable04Row1_>(kTable04Row1, 4),
    referenceColumn<&CharacterData::refTable04Row2_>(kTable04Row2, 4),
    referenceColumn<&CharacterData::refTable04Row3_>(kTable04Row3, 4),
    referenceColumn<&CharacterData::refTable04Row4_>(kTable04Row4, 4),
    referenceColumn<&CharacterData::refTable04Row5_>(kTable04Row5, 4),
    referenceColumn<&CharacterData::refTable04Row6_>(kTable04Row6, 4),
    referenceColumn<&CharacterData::refTable04Row7_>(kTable04Row7, 4),
    referenceColumn<&CharacterData::refTable04Row8_>(kTable04Row8, 4),
    Def::cell(kInt36, CsvColumnType::Int),
    Def::cell(kFlag5, CsvColumnType::Bool),
    Def::cell(kFlag6, CsvColumnType::Bool),
    Def::cell(kInt37, CsvColumnType::Int),
    Def::cell(kText6, CsvColumnType::Text),
    keywordColumn<&CharacterData::keyword2Code_>(kKeyword2, kKeyword2Codes).keepOnMiss(),
    Def::cell(kFlag7, CsvColumnType::Bool),
    Def::cell(kFlag8, CsvColumnType::Bool),
    Def::cell(kInt38, CsvColumnType::Int),
    Def::cell(kInt39, CsvColumnType::Int),
    Def::cell(kInt40, CsvColumnType::Int),
    Def::cell(kInt41, CsvColumnType::Int),
    Def::cell(kInt42, CsvColumnType::Int),
    Def::cell(kInt43, CsvColumnType::Int),
    Def::cell(kInt44, CsvColumnType::Int),
    Def::cell(kInt45, CsvColumnType::Int),
    valueColumn<&CharacterData::specialFlag_>(kSpecialFlag),
    valueColumn<&CharacterData::flag9_>(kFlag9),
    valueColumn<&CharacterData::int46_>(kInt46),
    valueColumn<&CharacterData::int47_>(kInt47).resetTo(-1),
    valueColumn<&CharacterData::int48_>(kInt48).resetTo(-1),
    valueColumn<&CharacterData::flag10_>(kFlag10),
    valueColumn<&CharacterData::flag11_>(kFlag11),
    valueColumn<&CharacterData::flag12_>(kFlag12),
    Def::cell(kInt49, CsvColumnType::Int),
    Def::cell(kInt50, CsvColumnType::Int),
    Def::cell(kInt51, CsvColumnType::Int),
    Def::cell(kKind, CsvColumnType::Int),
    Def::cell(kKindValue, CsvColumnType::Int),
    Def::cell(kInt52, CsvColumnType::Int),
    valueColumn<&CharacterData::flag13_>(kFlag13).byNameEachRow(),
    Def::cell(kRequiredColumn1, CsvColumnType::Text).unchecked(), // reported for each row (createReferences)
    // The model columns: optional, a data set without them shows its models unscaled by growth.
    Def::cell(kGrowthFlag, CsvColumnType::Bool).unchecked(),
    Def::cell(kPairFlag1, CsvColumnType::Bool).unchecked(),
    Def::cell(kPairFlag2, CsvColumnType::Bool).unchecked(),
    Def::cell(kChargeTime, CsvColumnType::Int).unchecked(),
    // The steps of a walking character: optional, a data set without them steps every 300 ms, 60 units
    // either side of the body's middle, and leaves the plain print.
    Def::cell(kFootstepMs, CsvColumnType::Int).unchecked(),
    Def::cell(kFootOffset, CsvColumnType::Int).unchecked(),
    Def::cell(kFootprintClip, CsvColumnType::Text).unchecked(),
    Def::cell(kFootstepEffect, CsvColumnType::Text).unchecked(),
    // The look of a character: optional, a data set without them tints nothing and lays a flat shadow.
    Def::cell(kTintFlag, CsvColumnType::Bool).unchecked(),
    Def::cell(kCustomTint, CsvColumnType::Bool).unchecked(),
    Def::cell(kShadowScaleX, CsvColumnType::Float).unchecked(),
    Def::cell(kShadowScaleY, CsvColumnType::Float).unchecked(),
    Def::cell(kShadowX, CsvColumnType::Float).unchecked(),
    Def::cell(kShadowY, CsvColumnType::Float).unchecked(),
    Def::cell(kShadowSkew, CsvColumnType::Float).unchecked(),
    // The effects a character shows by itself: optional, a data set without them shows the common death
    // effect and no idle effects.
    Def::cell(kDeathEffect, CsvColumnType::Text).unchecked(),
    Def::cell(kIdleEffect, CsvColumnType::Text).unchecked(),
    Def::cell(kIdleEffect2, CsvColumnType::Text).unchecked(),
    // The bars over a character: optional, a character without a bar clip file shows no bars. The file
    // holds the bar and status exports; the height lifts the bar over the body, the flag gives allies the
    // marked status clip, the size scales the status clip and the ground overlay.
    Def::cell(kBarClip, CsvColumnType::Text).unchecked(),
    Def::cell(kBarHeight, CsvColumnType::Int).unchecked(),
    Def::cell(kBarStatusFlag, CsvColumnType::Bool).unchecked(),
    Def::cell(kBarSize, CsvColumnType::Int).unchecked(),
    // The voice its own attacks play (a table-4 row): optional, a character without one stays quiet.
    referenceColumn<&CharacterData::refAttackVoice_>(kAttackVoice, 4).unchecked(),
    // What shows as the character appears in a battle (a table-7 row's name) and the sounds the player's own
    // character plays as it appears and as it falls (table-4 rows' names): optional, none without them.
    Def::cell(kAppearEffect, CsvColumnType::Text).unchecked(),
    Def::cell(kAppearSound, CsvColumnType::Text).unchecked(),
    Def::cell(kDeathSound, CsvColumnType::Text).unchecked(),
    // How the model faces a view from the far end (1: turned round with it) and the effect a body-row
    // character shows as it falls in a score battle without a goal scored: optional, 0 and none.
    Def::cell(kSideMode, CsvColumnType::Int).unchecked(),
    Def::cell(kAltDeathEffect, CsvColumnType::Text).unchecked(),
    // The side the character stands for (2: a row with a second object whose last hit point pulses red):
    // optional, 0 without it.
    Def::cell(kSideKind, CsvColumnType::Int).unchecked(),
    Def::cell(kSecondaryTarget, CsvColumnType::Bool).unchecked(),
    Def::cell(kSightFlag1, CsvColumnType::Bool).unchecked(),
    Def::cell(kSightFlag2, CsvColumnType::Bool).unchecked(),
    Def::cell(kNoGadgetEffect, CsvColumnType::Bool).unchecked(),
    // How the model walks: the run factor its locomotion playback eases toward while it moves (empty: 1),
    // and whether its walk shows at full weight whenever it moves, however fast (optional, clear without).
    Def::cell(kRunFactor, CsvColumnType::Float).unchecked(),
    Def::cell(kForcedLocomotion, CsvColumnType::Bool).unchecked(),
    // Which of the two skins its owner's skin links the character shows (0: the first, else the second;
    // optional, 0 without it).
    Def::cell(kSkinChoice, CsvColumnType::Int).unchecked(),
    // The height (units) at which the battle places a character of the row that is summoned (optional, 0:
    // on the ground), and the highlight the screens mark the character with (optional, 0: none).
    Def::cell(kPlacementHeight, CsvColumnType::Int).unchecked(),
    Def::cell(kHighlight, CsvColumnType::Int).unchecked(),
    // Whether a tower's model shows its ammunition (its loading pose paced by the main attack's uses), and
    // the boosts a player's character counts up to on its bar's upgrade counter: optional, clear and 0.
    Def::cell(kAmmoDisplay, CsvColumnType::Bool).unchecked(),
    Def::cell(kUpgradeMaximum, CsvColumnType::Int).unchecked(),
    // The flat body of a character without a model: the clip file and its exports (the own team's, the
    // enemy's, and the shadow's); optional, a character without them shows no flat body.
    Def::cell(kBodyClip, CsvColumnType::Text).unchecked(),
    Def::cell(kBodyExport, CsvColumnType::Text).unchecked(),
    Def::cell(kBodyEnemyExport, CsvColumnType::Text).unchecked(),
    Def::cell(kBodyShadowExport, CsvColumnType::Text).unchecked(),
    // The body's own colour when nothing else colours it: adds and multipliers (optional; without them the
    // body keeps no colour of its own, an empty multiplier is 255).
    Def::cell(kColourAddRed, CsvColumnType::Int).unchecked(),
    Def::cell(kColourAddGreen, CsvColumnType::Int).unchecked(),
    Def::cell(kColourAddBlue, CsvColumnType::Int).unchecked(),
    Def::cell(kColourMulRed, CsvColumnType::Int).unchecked(),
    Def::cell(kColourMulGreen, CsvColumnType::Int).unchecked(),
    Def::cell(kColourMulBlue, CsvColumnType::Int).unchecked(),
    // Whether the row shows status G's effect (optional, clear: the status shows no effect on it).
    Def::cell(kStatusGFlag, CsvColumnType::Bool).unchecked(),
    // Where its shots start and how far its body recoils from them (logic units; optional: without them
    // the muzzles stand a third of the weapon's reach to the side and the body recoils the common distance).
    Def::cell(kMuzzleOffset, CsvColumnType::Int).unchecked(),
    Def::cell(kRecoilDistance, CsvColumnType::Int).unchecked(),
    // How the path finder routes the character (optional; 0: as a walker, which low obstacles stop; any
    // other value passes over them).
    Def::cell(kMoveRule, CsvColumnType::Int).unchecked(),
};

ColumnTable<CharacterData, kColumnCount> CharacterData::sColumns(CharacterData::kColumnDefs, kColumnNames);

Table60Data* CharacterData::getBodyRow() const { return refTable60Row_.get(); }

CharacterData::CharacterData(DataTable* table) : GameData(table) {
    markPreparedByConstructor(); // the members start at the values prepare() gives them
}

void CharacterData::resetDerived(bool forReload) {
    if (forReload) {
        sColumns.resetForReload(*this); // the keyword codes keep theirs until a cell gives another
    } else {
        sColumns.resetMembers(*this);
    }
    isTypeCode15_ = false;
    largeHitpoints_ = false;
    hugeHitpoints_ = false;
}

void CharacterData::reset() {
    GameData::reset();
    resetDerived();
}

void CharacterData::prepare() {
    GameData::prepare();
    resetDerived(true);
}

void CharacterData::createReferences() {
    GameData::createReferences();
    if (row_columns::startsFile(*this)) {
        // These five are looked up once more, before the others, for their presence only: a missing one
        // is reported twice in a load.
        static constexpr ColumnInfo kPresence{.check = ColumnCheck::Presence};
        for (const int id : {kPercent1, kPercent2, kInt12, kInt13, kFactor1}) {
            row_columns::lookUpColumn(*getCsvTable(), kColumnNames[id], kPresence);
        }
    }
    sColumns.beginRow(*this);
    sColumns.readMembers(*this);
    if (percent2_ == 0.0f) {
        percent2_ = percent1_;
    }
    isTypeCode15_ = typeCode_ == 15;
    const int32_t hitpoints = cellInt(kHitpoints);
    largeHitpoints_ = hitpoints > kLargeHitpoints || debugBattleSwitch;
    hugeHitpoints_ = hitpoints > kHugeHitpoints;
    if (sColumns[kRequiredColumn1] < 0) {
        reportError(String());
    }
}

String CharacterData::getNameString() const {
    StringBuilder builder;
    builder.append(kNamePrefix);
    builder.append(getName());
    builder.append(kNameSuffix);
    return builder.toString();
}

int32_t CharacterData::getInt25OrDefault() const {
    const int32_t value = cellInt(kInt25);
    return value != 0 ? value : 100;
}

int32_t CharacterData::optionalDistance(int id) const {
    if (row_columns::isCellEmpty(*this, sColumns[id])) return -1;
    return std::clamp(cellInt(id), 0, 1000);
}

float CharacterData::getShadowShape(int n) const {
    static constexpr int kColumns[5] = {kShadowScaleX, kShadowScaleY, kShadowX, kShadowY, kShadowSkew};
    if (n < 0 || n > 4) return 0.0f;
    const float value = sColumns.cellFloat(*this, kColumns[n]);
    return std::isfinite(value) && std::fabs(value) < 1.0e6f ? value : 0.0f;
}

float CharacterData::getRunFactor() const {
    // A broken or runaway factor plays the walk as made.
    const float value = sColumns.cellFloat(*this, kRunFactor);
    return std::isfinite(value) && value > 0.0f && value <= 10.0f ? value : 1.0f;
}

float CharacterData::getFactor(int n) const {
    const float factors[] = {factor1_, factor2_, factor3_, factor4_, factor5_, factor6_, factor7_};
    return n >= 1 && n <= 7 ? factors[n - 1] : 0.0f;
}

float CharacterData::displayScaleOfKind(int kind) const {
    static constexpr int kFactorOfKind[8] = {0, 1, 2, 6, 3, 4, 5, 7};
    const float value = kind >= 1 && kind <= 7 ? getScaleFactor(kFactorOfKind[kind]) : 0.0f;
    return value > 0.0f ? value : 1.0f;
}

bool CharacterData::isKind2Or7() const {
    const int32_t kind = getKind();
    return kind == 2 || kind == 7;
}

bool CharacterData::isTypeCode7WithHugeHitpoints() const {
    return typeCode_ == 7 && getHitpoints() > kTypeCode7HugeHitpoints;
}

bool CharacterData::hasInt6OrKeyword1() const {
    return getInt6() > 0 || keyword1Code_ > 0;
}

bool CharacterData::hasProjectileFlagOrNegativeKindValue() const {
    if (const ProjectileData* projectile = projectile_.get()) {
        if (projectile->getFlag17()) {
            return true;
        }
    }
    return getKind() == 6 && getKindValue() < 0;
}

bool CharacterData::testTypeOrKind() const {
    if (typeCode_ == 6) {
        return true;
    }
    if (typeCode_ == 4 && (refTable17Row1_.isSet() || linkedCharacter_.isSet())) {
        return true;
    }
    return getKind() == 13 && getKindValue() == 2;
}

const RowRef<Table04Data>& CharacterData::getTable04Row(int n) const {
    static constexpr RowRef<Table04Data> CharacterData::*kMembers[] = {
        &CharacterData::refTable04Row1_, &CharacterData::refTable04Row2_, &CharacterData::refTable04Row3_,
        &CharacterData::refTable04Row4_, &CharacterData::refTable04Row5_, &CharacterData::refTable04Row6_,
        &CharacterData::refTable04Row7_, &CharacterData::refTable04Row8_,
    };
    return n >= 1 && n <= 8 ? this->*kMembers[n - 1] : emptyTable04Ref();
}

const RowRef<Table07Data>& CharacterData::getTable07Row(int n) const {
    static constexpr RowRef<Table07Data> CharacterData::*kMembers[] = {
        &CharacterData::refTable07Row1_,  &CharacterData::refTable07Row2_,  &CharacterData::refTable07Row3_,
        &CharacterData::refTable07Row4_,  &CharacterData::refTable07Row5_,  &CharacterData::refTable07Row6_,
        &CharacterData::refTable07Row7_,  &CharacterData::refTable07Row8_,  &CharacterData::refTable07Row9_,
        &CharacterData::refTable07Row10_, &CharacterData::refTable07Row11_, &CharacterData::refTable07Row12_,
        &CharacterData::refTable07Row13_, &CharacterData::refTable07Row14_, &CharacterData::refTable07Row15_,
    };
    return n >= 1 && n <= 15 ? this->*kMembers[n - 1] : emptyTable07Ref();
}

Table29Data* CharacterData::getDefaultAppearance() const {
    return refTable29Row_.get();
}

Table04Data* CharacterData::getOwnSound(int n) const {
    return n >= 1 && n <= 7 ? getTable04Row(n).get() : nullptr;
}

Table07Data* CharacterData::getOwnTrailEffect(int n) const {
    return n >= 1 && n <= 4 ? getTable07Row(n).get() : nullptr;
}

Table07Data* CharacterData::getEffectRef(int n) const {
    return n >= 1 && n <= 11 ? getTable07Row(n + 4).get() : nullptr;
}

namespace {
const Table44Data* characterModelDefinition(const Table29Data* appearance) {
    return appearance != nullptr ? appearance->getPartner().get() : nullptr;
}
} // namespace

int32_t CharacterData::getModelMode(const Table29Data* appearance) const {
    const Table44Data* definition = characterModelDefinition(appearance);
    return definition != nullptr && definition->getModelMode() != 0 ? definition->getModelMode() : keyword2Code_;
}

Table07Data* CharacterData::getEffectRef(int n, const Table29Data* appearance) const {
    if (n < 1 || n > 11) return nullptr;
    const Table44Data* definition = characterModelDefinition(appearance);
    if (Table07Data* own = definition != nullptr ? definition->getEffectOverride(n) : nullptr) return own;
    return getEffectRef(n);
}

Table07Data* CharacterData::getTrailEffect(int n, const Table29Data* appearance) const {
    if (n < 1 || n > 4) {
        return nullptr;
    }
    const Table44Data* definition = characterModelDefinition(appearance);
    if (definition != nullptr && definition->getModelMode() != 0) {
        return definition->getTrailEffectOverride(n);
    }
    return getOwnTrailEffect(n);
}

Table04Data* CharacterData::getAppearSound() const {
    const String& name = sColumns.cellText(*this, character_texts::kAppearSound);
    return name.isEmpty() ? nullptr : dynamic_cast<Table04Data*>(DataTables::findInTable4(name));
}

Table04Data* CharacterData::getDeathSound() const {
    const String& name = sColumns.cellText(*this, character_texts::kDeathSound);
    return name.isEmpty() ? nullptr : dynamic_cast<Table04Data*>(DataTables::findInTable4(name));
}

Table04Data* CharacterData::getAttackVoice(const Table29Data* appearance) const {
    if (appearance != nullptr && !appearance->getAttackVoiceName().isEmpty()) {
        if (auto* voice = dynamic_cast<Table04Data*>(DataTables::findInTable4(appearance->getAttackVoiceName()))) {
            return voice;
        }
    }
    return refAttackVoice_.get();
}

Table04Data* CharacterData::getSound(int n, const Table29Data* appearance) const {
    if (n < 1 || n > 7) {
        return nullptr;
    }
    const Table44Data* definition = characterModelDefinition(appearance);
    if (definition != nullptr && definition->getSound(n) != nullptr) {
        return definition->getSound(n);
    }
    return getOwnSound(n);
}

int32_t CharacterData::scaledAmount(int32_t amount, int32_t fallback, bool useFullMeasure, int32_t bonusPercent,
                                    int32_t malusPercent, int32_t floor, const ScaledAmountSubject& object) {
    // 1. The floor, raised by the bonus and lowered by the malus.
    int64_t floorValue = static_cast<int64_t>(floor) + static_cast<int64_t>(bonusPercent) * floor / 100;
    floorValue = toInt32(floorValue);
    floorValue = toInt32(floorValue - static_cast<int64_t>(malusPercent) * floorValue / 100);

    // 2. Only rows of type 0 (but on side 1 in game mode 7) and of type 7 without huge hit points scale.
    const CharacterData* row = object.row;
    bool scaled = false;
    if (row != nullptr) {
        const int32_t type = row->getTypeCode();
        scaled = (type == 0 && !(object.gameMode == 7 && object.sideValue == 1)) ||
                 (type == 7 && !row->isTypeCode7WithHugeHitpoints());
    }
    if (!scaled) {
        return toInt32(fallback > floorValue ? fallback : floorValue);
    }

    // 3. A percentage of the reference hit points (scaled by current / maximum unless the full measure).
    int64_t measure = object.referenceHitpoints;
    if (!useFullMeasure) {
        measure = object.maximumHitpoints != 0 ? toInt32(static_cast<int64_t>(object.referenceHitpoints) *
                                                         object.currentHitpoints / object.maximumHitpoints)
                                               : 0;
    }
    const float percent = static_cast<float>(measure * amount) / 100.0f + 0.5f;
    int64_t a = toInt32(truncateFloat(percent));
    a = toInt32(a + a * bonusPercent / 100);
    a = toInt32(a - a * malusPercent / 100);
    return toInt32(a > floorValue ? a : floorValue);
}

ProjectileData* CharacterData::getProjectile() const {
    return projectile_.get();
}

Table17Data* CharacterData::getTable17Row1() const {
    return refTable17Row1_.get();
}

Table17Data* CharacterData::getTable17Row2() const {
    return refTable17Row2_.get();
}

CharacterData* findSelectableCharacterRow(int n) {
    if (n < 0) {
        return nullptr;
    }
    DataTable* table = DataTables::getTable(16);
    const int rowCount = table != nullptr ? table->rowCount() : 0;
    for (int i = 0; i < rowCount; ++i) {
        CharacterData* row = DataTables::getRowAs<CharacterData>(16, i);
        if (row != nullptr && row->isSelectable()) {
            if (n == 0) {
                return row;
            }
            --n;
        }
    }
    return nullptr;
}

} // namespace ql
