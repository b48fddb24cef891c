#pragma once

#include <cstdint>

#include "core/String.h"
#include "data/GameData.h"
#include "data/RowColumns.h"
#include "data/rows/Table45DataTexts.h"

// The rows of data table 45: one row per reward type (Id is the type code). Most columns are export names
// of clips, one column (or a normal and an alternate one) per display context of the reward display,
// which asks for them with getExportForContext; the others name the type (its localization key and its
// frame label in the framed stages) and list the amount bands (inclusive upper bounds, -1 for any
// amount, one per line) with the frame each band shows. The row keeps no members: accessors read the cells.
//
// Main thread only, like every row.

namespace ql {

class Table45Data : public GameData {
public:
    explicit Table45Data(DataTable* table) : GameData(table) {}

    void createReferences() override;

    int32_t getId() const { return cellInt(table45_texts::kId); }
    bool getFlag4() const { return cellBool(table45_texts::kFlag4); }
    bool getFlag5() const { return cellBool(table45_texts::kFlag5); }
    // The two amount limits an offer list chooses its cell layout by (Int3 and Int4), and the flag that
    // keeps the type's cells in their full size in a compact list (Flag6).
    int32_t getAmountLimitA() const { return cellInt(table45_texts::kInt3); }
    int32_t getAmountLimitB() const { return cellInt(table45_texts::kInt4); }
    bool keepsFullSize() const { return cellBool(table45_texts::kFlag6); }
    const String& getText2() const { return cellText(table45_texts::kText2); }
    const String& getText3() const { return cellText(table45_texts::kText3); }
    const String& getText4() const { return cellText(table45_texts::kText4); }
    const String& getText5() const { return cellText(table45_texts::kText5); }
    const String& getText6() const { return cellText(table45_texts::kText6); }
    const String& getText7() const { return cellText(table45_texts::kText7); }
    const String& getText8() const { return cellText(table45_texts::kText8); }
    const String& getText9() const { return cellText(table45_texts::kText9); }
    const String& getText10() const { return cellText(table45_texts::kText10); }
    const String& getText11() const { return cellText(table45_texts::kText11); }
    const String& getText12() const { return cellText(table45_texts::kText12); }
    const String& getText13() const { return cellText(table45_texts::kText13); }
    const String& getText15() const { return cellText(table45_texts::kText15); }
    const String& getText16() const { return cellText(table45_texts::kText16); }
    const String& getText17() const { return cellText(table45_texts::kText17); }
    const String& getText20() const { return cellText(table45_texts::kText20); }
    const String& getText24() const { return cellText(table45_texts::kText24); }
    const String& getText25() const { return cellText(table45_texts::kText25); }
    const String& getText26() const { return cellText(table45_texts::kText26); }
    const String& getText31() const { return cellText(table45_texts::kText31); }
    const String& getText32() const { return cellText(table45_texts::kText32); }
    const String& getText33() const { return cellText(table45_texts::kText33); }
    const String& getText34() const { return cellText(table45_texts::kText34); }
    const String& getNameKey() const { return cellText(table45_texts::kNameKey); }
    const String& getFrameLabel() const { return cellText(table45_texts::kFrameLabel); }
    // The frame of the amount's band: that of the first bound that is -1 or at least the amount; the first
    // band's when no bound qualifies or the amount is -1 (0 without the band columns).
    int32_t getCountFrame(int32_t amount) const;

    // Any loader column by its id (table45_texts::Column); the defaults for another id.
    const String& cellText(int column) const { return sColumns.cellText(*this, column); }
    bool cellBool(int column) const { return sColumns.cellBool(*this, column); }
    int32_t cellInt(int column) const { return sColumns.cellInt(*this, column); }

    // The export name of a display context (the alternate column where the context has one and
    // `alternate` is set); the shared empty text for a null row and a context without a column.
    static const String& getExportForContext(const Table45Data* row, int context, bool alternate);

    static const ColumnDef<Table45Data> kColumnDefs[table45_texts::kColumnCount];
    static ColumnTable<Table45Data, table45_texts::kColumnCount> sColumns;
};

// DataTables::findInTable of table 45, typed (null when table 45 is not made of Table45Data rows).
Table45Data* findInTable45(const String& name, const GameData* requester);

// The first row of table 45, in row order, whose Id equals the value; null when none.
Table45Data* findTable45RowById(int32_t id);

} // namespace ql
