#pragma once

#include <cstdint>

#include "core/String.h"
#include "data/GameData.h"
#include "data/RowColumns.h"
#include "data/rows/Table17DataTexts.h"

// Rows of table 17: the battle's second kind of game object (GameObjectType2). A row may name a template
// row of table 17, which then supplies the whole value of the inherited columns (most ints and flags, the
// type keyword and the Table18Row name); a type keyword becomes one of 37 codes and a layer keyword a
// render layer.
//
// Columns and texts: Table17DataTexts.h. Protocol: GameData.h. Main thread only; read-only after load.

namespace ql {

class ProjectileData;
class Table07Data;
class Table18Data;

// The render layer of a layer keyword (table17_texts::kEffectLayers, ignoring case): 0, 1, 3, 4 or 5.
// Any other text, the empty one included, is written to the debug log naming the text, the row and its
// file, and gives 0. Shared by table 17's Layer column and the child layers of the effect rows (table 7).
int32_t parseEffectLayer(const String& text, const GameData& row);
int32_t parseEffectLayer(std::string_view text, const GameData& row);

class Table17Data : public GameData {
public:
    explicit Table17Data(DataTable* table);

    void reset() override;
    void prepare() override;
    void createReferences() override;
    bool isTable17Data() const override { return true; }

    // ---- cells ----
    const String& getText1() const { return cellText(table17_texts::kText1); }
    const String& getText2() const { return cellText(table17_texts::kText2); }
    const String& getText3() const { return cellText(table17_texts::kText3); }
    const String& getText4() const { return cellText(table17_texts::kText4); }
    const String& getText5() const { return cellText(table17_texts::kText5); }
    const String& getText6() const { return cellText(table17_texts::kText6); }
    const String& getText7() const { return cellText(table17_texts::kText7); }
    const String& getText8() const { return cellText(table17_texts::kText8); }
    int32_t getInt1() const { return sColumns.cellInt(*this, table17_texts::kInt1); }
    int32_t getInt10() const { return sColumns.cellInt(*this, table17_texts::kInt10); }
    // Read by the battle's snapshot encoding.
    bool getFlag2() const { return sColumns.cellBool(*this, table17_texts::kFlag2); }

    // ---- members ----
    int32_t getTypeCode() const { return typeCode_; }
    int32_t getLayer() const { return layer_; }
    int32_t getInt2() const { return int2_; }
    int32_t getInt3() const { return int3_; }
    int32_t getInt4() const { return int4_; }
    int32_t getInt5() const { return int5_; }
    int32_t getInt6() const { return int6_; }
    int32_t getInt7() const { return int7_; }
    int32_t getInt8() const { return int8_; }
    int32_t getInt9() const { return int9_; }
    int32_t getInt11() const { return int11_; }
    int32_t getInt12() const { return int12_; }
    int32_t getInt13() const { return int13_; }
    int32_t getInt14() const { return int14_; }
    int32_t getInt15() const { return int15_; }
    int32_t getInt16() const { return int16_; }
    int32_t getInt17() const { return int17_; }
    bool getFlag1() const { return flag1_; }
    bool getFlag3() const { return flag3_; }
    bool getFlag4() const { return flag4_; }
    // When set, the battle object made from the row starts its counter at 0 instead of 20.
    bool getFlag5() const { return flag5_; }
    bool getFlag6() const { return flag6_; }
    bool getFlag7() const { return flag7_; }
    bool getFlag8() const { return flag8_; }
    bool getFlag9() const { return flag9_; }
    // int3 + objectValue - 50, where objectValue is what the battle object answers to the battle's value
    // query (0 for most kinds of objects).
    int32_t getInt3ForObject(int32_t objectValue) const;

    Table17Data* getTemplateRow() const { return templateRow_.get(); }
    Table17Data* getTable17Row() const { return refTable17Row_.get(); }
    Table18Data* getTable18Row() const;
    Table18Data* getTable18Row2() const;
    ProjectileData* getProjectile() const;
    const RowRef<Table07Data>& getTable07RowA() const { return refTable07RowA_; }
    const RowRef<Table07Data>& getTable07RowB() const { return refTable07RowB_; }

    // A column read through the template row when there is one (reporting a missing column).
    int32_t getInheritedInt(int column) const;
    bool getInheritedBool(int column) const;
    const String& getInheritedString(int column) const;

    static const ColumnTable<Table17Data, table17_texts::kColumnCount>& columns() { return sColumns; }

private:
    const String& cellText(int id) const { return sColumns.cellText(*this, id); }
    const GameData& inheritedSource() const;

    int32_t typeCode_ = 0;
    int32_t layer_ = 0;
    int32_t int2_ = 0;
    int32_t int3_ = 0;
    int32_t int4_ = 0;
    int32_t int5_ = 0;
    int32_t int6_ = 0;
    int32_t int7_ = 0;
    int32_t int8_ = 0;
    int32_t int9_ = 0;
    int32_t int11_ = 0;
    int32_t int12_ = 0;
    int32_t int13_ = 0;
    int32_t int14_ = 0;
    int32_t int15_ = 0;
    int32_t int16_ = 0;
    int32_t int17_ = 0;
    bool flag1_ = false;
    bool flag3_ = false;
    bool flag4_ = false;
    bool flag5_ = false;
    bool flag6_ = false;
    bool flag7_ = false;
    bool flag8_ = false;
    bool flag9_ = false;
    RowRef<Table17Data> templateRow_;
    RowRef<Table17Data> refTable17Row_;
    RowRef<Table18Data> refTable18Row_;
    RowRef<Table18Data> refTable18Row2_;
    RowRef<Table07Data> refTable07RowA_;
    RowRef<Table07Data> refTable07RowB_;
    RowRef<ProjectileData> projectile_;

    static const ColumnDef<Table17Data> kColumnDefs[table17_texts::kColumnCount];
    static ColumnTable<Table17Data, table17_texts::kColumnCount> sColumns;
};

} // namespace ql
