#pragma once

#include <cstdint>

#include "core/String.h"
#include "data/GameData.h"
#include "data/RowColumns.h"
#include "data/rows/Table27DataTexts.h"

// The rows of data table 27: the kinds of tile of the arena map.
//
// The arena map's layout grid names a tile kind by its symbol (the code point of the Symbol cell's first
// character); the map view builds a tile's graphics from its kind row and a visual set of table 47, and
// the battle reads a few numbers and flags. createReferences copies four flags and Int9 into members and
// notes which of three texts are filled; every other value is read from the cells when asked for.
// Percent accessors give the stored integer times 0.01, AsFloat accessors the integer as a float.
//
// Main thread only.

namespace ql {

class Table27Data : public GameData {
public:
    explicit Table27Data(DataTable* table);

    void reset() override;
    void prepare() override;
    void createReferences() override;

    // The code point of the Symbol cell's first character; 0 for an empty cell.
    int32_t getSymbol() const;
    int32_t getInt1() const { return cellInt(table27_texts::kInt1); }
    bool getFlag5() const { return cellBool(table27_texts::kFlag5); }
    bool getFlag6() const { return cellBool(table27_texts::kFlag6); }
    int32_t getInt2() const { return cellInt(table27_texts::kInt2); }
    int32_t getInt3() const { return cellInt(table27_texts::kInt3); }
    bool getFlag7() const { return cellBool(table27_texts::kFlag7); }
    int32_t getInt4() const { return cellInt(table27_texts::kInt4); }
    const String& getKindName() const { return cellText(table27_texts::kKindName); }
    const String& getText2() const { return cellText(table27_texts::kText2); }
    const String& getText3() const { return cellText(table27_texts::kText3); }
    const String& getText4() const { return cellText(table27_texts::kText4); }
    const String& getText5() const { return cellText(table27_texts::kText5); }
    const String& getText6() const { return cellText(table27_texts::kText6); }
    const String& getText7() const { return cellText(table27_texts::kText7); }
    const String& getText8() const { return cellText(table27_texts::kText8); }
    int32_t getInt5() const { return cellInt(table27_texts::kInt5); }
    int32_t getInt6() const { return cellInt(table27_texts::kInt6); }
    bool getFlag8() const { return cellBool(table27_texts::kFlag8); }
    bool getFlag9() const { return cellBool(table27_texts::kFlag9); }
    float getPercent1() const { return percent(table27_texts::kPercent1); }
    float getPercent2() const { return percent(table27_texts::kPercent2); }
    float getInt7AsFloat() const { return static_cast<float>(cellInt(table27_texts::kInt7)); }
    float getInt8AsFloat() const { return static_cast<float>(cellInt(table27_texts::kInt8)); }
    float getPercent3() const { return percent(table27_texts::kPercent3); }
    const String& getText9() const { return cellText(table27_texts::kText9); }
    const String& getText10() const { return cellText(table27_texts::kText10); }
    int32_t getInt10() const { return cellInt(table27_texts::kInt10); }
    bool getFlag10() const { return cellBool(table27_texts::kFlag10); }
    int32_t getInt11() const { return cellInt(table27_texts::kInt11); }
    bool getFlag11() const { return cellBool(table27_texts::kFlag11); }
    // The cell visual of a kind whose visual is its own: model, part shown alone, rotation step, layer 1.
    const String& getModelName() const { return cellText(table27_texts::kModelName); }
    const String& getPartName() const { return cellText(table27_texts::kPartName); }
    // The model file of a kind whose ModelName is the generic name (kOwnModelName): the kind's own model.
    const String& getModelFile() const { return cellText(table27_texts::kModelFile); }
    // ModelName's generic value: the kind shows its ModelFile (and its palette item that file's part).
    static constexpr const char kOwnModelName[] = "own_model";
    // The model a cell of the kind shows: its ModelName, or its ModelFile for the generic name.
    const String& ownModel() const {
        return getModelName() == String(kOwnModelName) ? getModelFile() : getModelName();
    }
    int32_t getRotationStep() const { return cellInt(table27_texts::kRotationStep); }
    bool getFlagLayer1() const { return cellBool(table27_texts::kFlagLayer1); }
    // The look of a cell of the kind depends on its neighbours: placing or removing one in the map editor
    // redraws the cells around it.
    bool getAffectsNeighbours() const { return cellBool(table27_texts::kAffectsNeighbours); }
    const String& getEffectName() const { return cellText(table27_texts::kEffectName); }
    // AmbientEffect names the effect row (behind the location's prefix, else alone) that each tile of the
    // kind plays from the battle's start, laid from the tile's corner; empty: none.
    const String& getAmbientEffectName() const { return getStringByColumnName(String("AmbientEffect")); }
    int32_t getModelCount() const { return cellInt(table27_texts::kModelCount); }
    // The battle's tile refresh: sparkle waves flash the kind's tiles; cycling tiles follow the phase.
    bool getSparkle() const { return cellBool(table27_texts::kSparkle); }
    bool getCycling() const { return cellBool(table27_texts::kCycling); }
    // A hit on a destructible cell of the kind: the cell's flash (1 plain, 2 strong; 0 none), and how long
    // (ms) the cell then takes no further unforced hit.
    int32_t getBreakReaction() const { return cellInt(table27_texts::kBreakReaction); }
    int32_t getBreakPauseMs() const { return cellInt(table27_texts::kBreakPauseMs); }

    // ---- members (written by createReferences; the bools false and int9 -1 before that) ----
    bool hasText5 = false;
    bool hasText7 = false;
    bool hasText3 = false;
    bool flag3 = false;
    bool flag4 = false;
    bool flag1 = false;
    bool flag2 = false;
    int32_t int9 = -1;

    static const ColumnDef<Table27Data> kColumnDefs[table27_texts::kColumnCount];
    static ColumnTable<Table27Data, table27_texts::kColumnCount> sColumns;

private:
    int32_t cellInt(int id) const { return sColumns.cellInt(*this, id); }
    bool cellBool(int id) const { return sColumns.cellBool(*this, id); }
    const String& cellText(int id) const { return sColumns.cellText(*this, id); }
    float percent(int id) const { return static_cast<float>(cellInt(id)) * 0.01f; }
};

} // namespace ql
