#pragma once

#include <cstdint>

#include "core/String.h"
#include "data/GameData.h"
#include "data/RowColumns.h"
#include "data/rows/Table18DataTexts.h"

// Rows of table 18: the battle's third kind of game object (GameObjectType3). A row's behaviour code is
// not a column: it comes from the row's name, or its template's name, compared with a fixed list of names
// (table18_texts::kTypeNames). A row may name a template row of table 18, which then supplies the whole
// value of the inherited columns (Flag1, Int1 to Int4, Flag2, Flag4).
//
// Columns and texts: Table18DataTexts.h. Protocol: GameData.h. Main thread only; read-only after load.

namespace ql {

class Table07Data;
class Table17Data;

class Table18Data : public GameData {
public:
    explicit Table18Data(DataTable* table);

    void reset() override;
    void prepare() override;
    void createReferences() override;
    bool isTable18Data() const override { return true; }

    // ---- cells ----
    const String& getText1() const { return cellText(table18_texts::kText1); }
    const String& getText2() const { return cellText(table18_texts::kText2); }
    const String& getText3() const { return cellText(table18_texts::kText3); }
    const String& getText4() const { return cellText(table18_texts::kText4); }
    const String& getText5() const { return cellText(table18_texts::kText5); }
    const String& getText6() const { return cellText(table18_texts::kText6); }
    const String& getText7() const { return cellText(table18_texts::kText7); }
    const String& getText8() const { return cellText(table18_texts::kText8); }
    int32_t getInt5() const { return sColumns.cellInt(*this, table18_texts::kInt5); }
    bool getFlag3() const { return sColumns.cellBool(*this, table18_texts::kFlag3); }
    // How the main clip starts (StartFrameMode): 1 plays once from a random frame to its end, 2 stops at a
    // random frame, anything else shows it from its first frame.
    int32_t getStartFrameMode() const { return getIntByColumnName(String("StartFrameMode")); }

    // ---- members ----
    int32_t getTypeCode() const { return typeCode_; }
    int32_t getKeywordCode() const { return keywordCode_; }
    int32_t getInt1() const { return int1_; }
    int32_t getInt2() const { return int2_; }
    int32_t getInt3() const { return int3_; }
    int32_t getInt4() const { return int4_; }
    bool getFlag1() const { return flag1_; }
    bool getFlag2() const { return flag2_; }
    bool getFlag4() const { return flag4_; }
    const String& getTemplateName() const { return templateName_; }
    Table18Data* getTemplateRow() const { return templateRow_.get(); }
    const RowRef<Table07Data>& getTable07RowA() const { return refTable07RowA_; }
    const RowRef<Table07Data>& getTable07RowB() const { return refTable07RowB_; }
    const RowRef<Table07Data>& getTable07RowC() const { return refTable07RowC_; }
    Table17Data* getTable17Row() const;

    // Whether the row's name, or its template's name, equals the text byte for byte.
    bool matchesName(const char* text) const;

    // The inherited column read through the template row when there is one (reporting a missing column).
    int32_t getInheritedInt(int column) const;
    bool getInheritedBool(int column) const;

    // The column table (its names and indices), for tools and tests.
    static const ColumnTable<Table18Data, table18_texts::kColumnCount>& columns() { return sColumns; }

private:
    const String& cellText(int id) const { return sColumns.cellText(*this, id); }
    void deriveTypeCode();

    int32_t typeCode_ = 0;
    int32_t keywordCode_ = 0;
    int32_t int1_ = 0;
    int32_t int2_ = 0;
    int32_t int3_ = 0;
    int32_t int4_ = 0;
    bool flag1_ = false;
    bool flag2_ = false;
    bool flag4_ = false;
    String templateName_;
    RowRef<Table18Data> templateRow_;
    RowRef<Table07Data> refTable07RowA_;
    RowRef<Table07Data> refTable07RowB_;
    RowRef<Table07Data> refTable07RowC_;
    RowRef<Table17Data> refTable17Row_;

    static const ColumnDef<Table18Data> kColumnDefs[table18_texts::kColumnCount];
    static ColumnTable<Table18Data, table18_texts::kColumnCount> sColumns;
};

} // namespace ql
