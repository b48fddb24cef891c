#pragma once

#include <cstdint>

#include "core/MulDiv.h"
#include "core/String.h"
#include "data/GameData.h"
#include "data/rows/ProjectileDataTexts.h"
#include "data/ProjectileFlight.h"
#include "data/RowColumns.h"

// Rows of table 6: what characters and other objects fire. The battle makes a projectile object from a
// row and moves it along the flight computed from it (ProjectileFlight.h); battle presentation reads the
// texts, effects and flags.
//
// A row may name a template row of table 6 (column Template): the template then supplies the whole value
// of every int and flag column, the row's own cells of those columns being ignored. Inheritance is one
// level deep and reads the template's cells, so the order in which rows resolve does not matter. Texts,
// references and FlightParam (the flight's acceleration) always come from the row itself.
//
// Columns and texts: ProjectileDataTexts.h. Protocol: GameData.h. Main thread only; read-only after load.

namespace ql {

class CharacterData;
class Table07Data;
class Table17Data;
class Table18Data;

class ProjectileData : public GameData {
public:
    // Its createReferences writes nothing of other rows but atomic marks and counted references: a
    // table's rows may read their cells on several threads at once (RowLayout::readsApart).
    static constexpr bool kReadsApart = true;
    explicit ProjectileData(DataTable* table);

    void reset() override;
    void prepare() override;
    void createReferences() override;
    bool isProjectileData() const override { return true; }

    // ---- cells of the row itself ----
    const String& getText1() const { return cellText(projectile_texts::kText1); }
    const String& getText2() const { return cellText(projectile_texts::kText2); }
    const String& getText3() const { return cellText(projectile_texts::kText3); }
    const String& getText4() const { return cellText(projectile_texts::kText4); }
    const String& getText5() const { return cellText(projectile_texts::kText5); }
    const String& getText6() const { return cellText(projectile_texts::kText6); }
    const String& getText7() const { return cellText(projectile_texts::kText7); }
    const String& getText8() const { return cellText(projectile_texts::kText8); }
    const String& getText9() const { return cellText(projectile_texts::kText9); }
    const String& getText10() const { return cellText(projectile_texts::kText10); }
    const String& getText11() const { return cellText(projectile_texts::kText11); }
    int32_t getFlightParam() const { return cellInt(projectile_texts::kFlightParam); }
    // GroundMarker: an aim of this shot puts the target marker where it lands.
    bool marksGround() const { return getBoolByColumnName(String("GroundMarker")); }
    // FlatFlight: the shot flies its whole reach without losing range; MinDistance: the distance from which
    // its spread counts (the aim's area circle widens from there).
    bool fliesFlat() const { return getBoolByColumnName(String("FlatFlight")); }
    // StraightLine: the auto-aim tests its way to a target with the shot's own line (every tile that stops
    // shots), not the movement's.
    bool aimsStraightLine() const { return getBoolByColumnName(String("StraightLine")); }
    // The thrown path's gravity and whether it falls steeply (the aim draws its arc with them).
    int32_t getGravity() const { return getIntByColumnName(String("Gravity")); }
    bool fliesHeavy() const { return getBoolByColumnName(String("HeavyFlight")); }
    int32_t getMinDistance() const { return getIntByColumnName(String("MinDistance")); }
    // Bounces: the shot goes on off the walls it meets, BounceRange further; WallMode: which walls stop
    // it (0 every wall that stops shots, 1 only solid walls).
    bool bounces() const { return getBoolByColumnName(String("Bounces")); }
    int32_t getBounceRange() const { return getIntByColumnName(String("BounceRange")); }
    int32_t getWallMode() const { return getIntByColumnName(String("WallMode")); }
    // The sight of a character whose attack fires this shot: SightThrough no tile blocks it, SightByHides
    // hiding tiles block it instead of walls.
    bool seesThroughTiles() const { return getBoolByColumnName(String("SightThrough")); }
    bool sightByHidingTiles() const { return getBoolByColumnName(String("SightByHides")); }
    // The landing marker of a shot with an overlay (Text6): MarkerLead the milliseconds before the arrival
    // from which it shows (0: no marker), MarkerClip its clip file (empty: Text3), MarkerExport and
    // MarkerExportEnemy its exports for the own and the other teams, MarkerScale its size (percent, 0:
    // the clip's own).
    int32_t getMarkerLeadMs() const { return getIntByColumnName(String("MarkerLead")); }
    const String& getMarkerClip() const { return getStringByColumnName(String("MarkerClip")); }
    const String& getMarkerExport() const { return getStringByColumnName(String("MarkerExport")); }
    const String& getMarkerExportEnemy() const { return getStringByColumnName(String("MarkerExportEnemy")); }
    int32_t getMarkerScale() const { return getIntByColumnName(String("MarkerScale")); }
    // The 3D model a shot flies as (empty: none), and the one the other teams' shots fly as (empty: the same).
    const String& getModelName() const { return getStringByColumnName(String("Model")); }
    const String& getModelNameEnemy() const { return getStringByColumnName(String("ModelEnemy")); }
    // The shot's clip: ChildClips (it stands at its first frame; a two-frame clip drives its two named
    // children instead), StartFrameMode (1: from a random frame, played once; 2: stopped at a random frame)
    // and ProgressFrames (the frame follows the flight's progress).
    bool hasChildClips() const { return getBoolByColumnName(String("ChildClips")); }
    int32_t getStartFrameMode() const { return getIntByColumnName(String("StartFrameMode")); }
    bool hasProgressFrames() const { return getBoolByColumnName(String("ProgressFrames")); }
    // StartOffset: the local player's own shot starts off by as much as its predicted character is drawn
    // ahead of the snapshots' position. TrailVariantA / TrailVariantB: a flagged shot of the second variant
    // alone draws the variant's own second trail.
    bool startsOffset() const { return getBoolByColumnName(String("StartOffset")); }
    bool getTrailVariantA() const { return getBoolByColumnName(String("TrailVariantA")); }
    bool getTrailVariantB() const { return getBoolByColumnName(String("TrailVariantB")); }
    // Tinted: the shot's clip takes the row's tint, TintAddRed / Green / Blue and TintMultiplyRed / Green /
    // Blue (0 to 255).
    bool isTinted() const { return getBoolByColumnName(String("Tinted")); }
    // PitchFrames: the clip's frames show the shot's pitch (rotation mode 2), turned to its screen direction.
    bool hasPitchFrames() const { return getBoolByColumnName(String("PitchFrames")); }
    // RotationMode: how the shot's clip shows its direction: 1 direction frames (the frame of the screen
    // direction, drawn unturned), 2 pitch frames (turned to the screen direction), 3 drawn unturned with
    // no frame chosen, 0 turned to the screen direction. A row that leaves it empty (or gives another
    // value) keeps what the older columns say: direction frames with Int25 above 0, pitch frames with
    // PitchFrames (both may be set then).
    static constexpr int32_t kRotationByOlderColumns = -1;
    int32_t getRotationMode() const;
    bool showsDirectionFrames() const;
    bool showsPitchFrames() const;
    // The clip is drawn unturned (modes 1 and 3).
    bool drawnUnturned() const;
    int32_t getTintColumn(const char* name) const { return getIntByColumnName(String(name)); }
    int32_t getInt5() const { return fromTemplate().cellInt(projectile_texts::kInt5); }
    int32_t getInt15() const { return fromTemplate().cellInt(projectile_texts::kInt15); }
    int32_t getInt30() const { return fromTemplate().cellInt(projectile_texts::kInt30); }
    int32_t getInt34() const { return fromTemplate().cellInt(projectile_texts::kInt34); }
    int32_t getInt35() const { return fromTemplate().cellInt(projectile_texts::kInt35); }
    int32_t getInt36() const { return fromTemplate().cellInt(projectile_texts::kInt36); }
    int32_t getInt37() const { return fromTemplate().cellInt(projectile_texts::kInt37); }
    int32_t getInt38() const { return fromTemplate().cellInt(projectile_texts::kInt38); }
    int32_t getInt39() const { return fromTemplate().cellInt(projectile_texts::kInt39); }
    bool getFlag2() const { return sColumns.cellBool(fromTemplate(), projectile_texts::kFlag2); }
    bool getFlag15() const { return sColumns.cellBool(fromTemplate(), projectile_texts::kFlag15); }
    bool getFlag12Cell() const { return sColumns.cellBool(fromTemplate(), projectile_texts::kFlag12); }

    // ---- members (inherited ones through the template) ----
    int32_t getInt1() const { return int1_; }
    int32_t getInt2() const { return int2_; }
    int32_t getInt3() const { return int3_; }
    int32_t getInt4() const { return int4_; }
    int32_t getInt6() const { return int6_; }
    int32_t getInt7() const { return int7_; }
    int32_t getInt8() const { return int8_; }
    int32_t getInt9() const { return int9_; }
    int32_t getInt10() const { return int10_; }
    int32_t getInt11() const { return int11_; }
    int32_t getInt12() const { return int12_; }
    int32_t getInt13() const { return int13_; }
    int32_t getInt14() const { return int14_; }
    int32_t getInt16() const { return int16_; }
    int32_t getInt17() const { return int17_; }
    int32_t getInt20() const { return int20_; }
    int32_t getInt24() const { return int24_; }
    int32_t getInt25() const { return int25_; }
    int32_t getInt26() const { return int26_; }
    int32_t getInt27() const { return int27_; }
    int32_t getInt28() const { return int28_; }
    int32_t getInt29() const { return int29_; }
    int32_t getInt31() const { return int31_; }
    int32_t getInt32() const { return int32_; }
    int32_t getInt33() const { return int33_; }
    int32_t getInt40() const { return int40_; }
    int32_t getInt41() const { return int41_; }
    int32_t getInt42() const { return int42_; }
    int32_t getInt43() const { return int43_; }
    int32_t getInt44() const { return int44_; }
    int32_t getInt45() const { return int45_; }
    int32_t getInt46() const { return int46_; }
    int32_t getInt47() const { return int47_; }
    int32_t getInt48() const { return int48_; }
    int32_t getInt49() const { return int49_; }
    int32_t getInt50() const { return int50_; }
    int32_t getInt51() const { return int51_; }
    int32_t getInt52() const { return int52_; }
    int32_t getInt53() const { return int53_; }
    // int22, int23, percent1, percent2, or 100 when the member is 0.
    int32_t getInt22OrDefault() const { return int22_ != 0 ? int22_ : 100; }
    int32_t getInt23OrDefault() const { return int23_ != 0 ? int23_ : 100; }
    int32_t getPercent1OrDefault() const { return percent1_ != 0 ? percent1_ : 100; }
    int32_t getPercent2OrDefault() const { return percent2_ != 0 ? percent2_ : 100; }
    int32_t getInt18Ticks() const { return int18Ticks_; }
    int32_t getInt19Ticks() const { return int19Ticks_; }
    int32_t getInt21Ticks() const { return int21Ticks_; }
    bool getFlag1() const { return flag1_; }
    bool getFlag3() const { return flag3_; }
    bool getFlag4() const { return flag4_; }
    bool getFlag5() const { return flag5_; }
    bool getFlag6() const { return flag6_; }
    bool getFlag7() const { return flag7_; }
    bool getFlag8() const { return flag8_; }
    bool getFlag9() const { return flag9_; }
    bool getFlag10() const { return flag10_; }
    bool getFlag11() const { return flag11_; }
    bool getFlag12() const { return flag12_; }
    bool getFlag13() const { return flag13_; }
    bool getFlag14() const { return flag14_; }
    bool getFlag16() const { return flag16_; }
    bool getFlag17() const { return flag17_; }
    bool getFlag18() const { return flag18_; }
    bool getFlag19() const { return flag19_; }
    bool getFlag20() const { return flag20_; }
    bool getFlag21() const { return flag21_; }
    bool getFlag22() const { return flag22_; }
    bool getFlag23() const { return flag23_; }
    int32_t getPercent1() const { return percent1_; }
    int32_t getPercent2() const { return percent2_; }
    int32_t getRepeatCount() const { return repeatCount_; }
    int32_t getArc() const { return arc_; }
    bool getArcFlag() const { return arcFlag_; }
    int32_t getKindCode() const { return kindCode_; }
    int32_t getDelayTicks() const { return delayTicks_; }
    int32_t getKeywordCode() const { return keywordCode_; }
    bool getFlag17Copy() const { return flag17Copy_; }
    // The member itself, not a copy.
    const String& getText12() const { return text12_; }
    const String& getText13() const { return text13_; }
    // percent1 or percent2 is neither 0 nor 100.
    bool hasPercentModifier() const;
    bool isInt12Equal1() const { return int12_ == 1; }
    bool isInt12Equal2() const { return int12_ == 2; }
    bool isInt12Equal3() const { return int12_ == 3; }
    bool hasInt16() const { return int16_ != 0; }

    // ---- references ----
    ProjectileData* getTemplateRow() const { return templateRow_.get(); }
    ProjectileData* getOtherProjectile() const { return otherProjectile_.get(); }
    CharacterData* getCharacter() const;
    Table17Data* getTable17Row1() const;
    Table17Data* getTable17Row2() const;
    Table17Data* getTable17Row3() const;
    Table18Data* getTable18Row() const;
    const RowRef<Table07Data>& getTable07Row1() const { return refTable07Row1_; }
    const RowRef<Table07Data>& getTable07Row2() const { return refTable07Row2_; }
    // The name of the table-7 row a character hit by the shot shows on itself (empty: none).
    const String& getImpactEffect() const { return cellText(projectile_texts::kImpactEffect); }
    const RowRef<Table07Data>& getTable07Row3() const { return refTable07Row3_; }
    const RowRef<Table07Data>& getTable07Row4() const { return refTable07Row4_; }
    const RowRef<Table07Data>& getTable07Row5() const { return refTable07Row5_; }

    // ---- flight (ProjectileFlight.h) ----
    const ProjectileFlightValues& getFlightValues() const { return flight_; }
    int32_t flightPosition(const ProjectileFlight& flight, int32_t tick, IntPoint& out) const {
        return ql::flightPosition(flight_, flight, tick, out);
    }
    int32_t flightDuration(int32_t distance, int32_t speed) const { return ql::flightDuration(flight_, distance, speed); }
    int32_t scaleByDistance(int32_t value, int32_t distance) const {
        return ql::scaleByDistance(flight_, value, distance);
    }
    int32_t scaledArc() const { return ql::scaledArc(flight_); }
    int32_t scaledArcStep(int32_t count, int32_t from, int32_t to) const {
        return ql::scaledArcStep(flight_, count, from, to);
    }

    // A column read through the template row when there is one (reporting a missing column).
    int32_t getInheritedInt(int column) const;
    bool getInheritedBool(int column) const;

    static const ColumnTable<ProjectileData, projectile_texts::kColumnCount>& columns() { return sColumns; }

private:
    const String& cellText(int id) const { return sColumns.cellText(*this, id); }
    int32_t cellInt(int id) const { return sColumns.cellInt(*this, id); }
    // The row whose int and flag cells this row reads: its template when it names one.
    const ProjectileData& fromTemplate() const {
        const ProjectileData* base = templateRow_.get();
        return base != nullptr ? *base : *this;
    }
    void resetDerived(bool forReload = false);

    int32_t int1_ = 0;
    int32_t int2_ = 0;
    int32_t int3_ = 0;
    int32_t int4_ = 0;
    int32_t int6_ = 0;
    int32_t int7_ = 0;
    int32_t int8_ = 0;
    int32_t int9_ = 0;
    int32_t int10_ = 0;
    int32_t int11_ = 0;
    int32_t int12_ = 0;
    int32_t int13_ = 0;
    int32_t int14_ = 0;
    int32_t int16_ = 0;
    int32_t int17_ = 0;
    int32_t int20_ = 0;
    int32_t int22_ = 0;
    int32_t int23_ = 0;
    int32_t int24_ = 0;
    int32_t int25_ = 0;
    int32_t int26_ = 0;
    int32_t int27_ = 0;
    int32_t int28_ = 0;
    int32_t int29_ = 0;
    int32_t int31_ = 0;
    int32_t int32_ = 0;
    int32_t int33_ = 0;
    int32_t int40_ = 0;
    int32_t int41_ = 0;
    int32_t int42_ = 0;
    int32_t int43_ = 0;
    int32_t int44_ = 0;
    int32_t int45_ = 0;
    int32_t int46_ = 0;
    int32_t int47_ = 0;
    int32_t int48_ = 0;
    int32_t int49_ = 0;
    int32_t int50_ = 0;
    int32_t int51_ = 0;
    int32_t int52_ = 0;
    int32_t int53_ = 0;
    int32_t int18Ticks_ = 0;
    int32_t int19Ticks_ = 0;
    int32_t int21Ticks_ = 0;
    int32_t percent1_ = 0;
    int32_t percent2_ = 0;
    int32_t repeatCount_ = 0;
    int32_t arc_ = 0;
    int32_t kindCode_ = 0;
    int32_t delayTicks_ = 0;
    int32_t keywordCode_ = 0;
    bool flag1_ = false;
    bool flag3_ = false;
    bool flag4_ = false;
    bool flag5_ = false;
    bool flag6_ = false;
    bool flag7_ = false;
    bool flag8_ = false;
    bool flag9_ = false;
    bool flag10_ = false;
    bool flag11_ = false;
    bool flag12_ = false;
    bool flag13_ = false;
    bool flag14_ = false;
    bool flag16_ = false;
    bool flag17_ = false;
    bool flag18_ = false;
    bool flag19_ = false;
    bool flag20_ = false;
    bool flag21_ = false;
    bool flag22_ = false;
    bool flag23_ = false;
    bool arcFlag_ = false;
    bool flag17Copy_ = false;
    String text12_;
    String text13_;
    RowRef<ProjectileData> templateRow_;
    RowRef<ProjectileData> otherProjectile_;
    RowRef<CharacterData> character_;
    RowRef<Table07Data> refTable07Row1_;
    RowRef<Table07Data> refTable07Row2_;
    RowRef<Table07Data> refTable07Row3_;
    RowRef<Table07Data> refTable07Row4_;
    RowRef<Table07Data> refTable07Row5_;
    RowRef<Table17Data> refTable17Row1_;
    RowRef<Table17Data> refTable17Row2_;
    RowRef<Table17Data> refTable17Row3_;
    RowRef<Table18Data> refTable18Row_;
    ProjectileFlightValues flight_;

    static const ColumnDef<ProjectileData> kColumnDefs[projectile_texts::kColumnCount];
    static ColumnTable<ProjectileData, projectile_texts::kColumnCount> sColumns;
};

} // namespace ql
