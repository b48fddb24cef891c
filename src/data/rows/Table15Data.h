#pragma once

#include <cstdint>

#include "core/String.h"
#include "data/GameData.h"
#include "data/RowColumns.h"
#include "data/rows/Table15DataTexts.h"

// The rows of data table 15: entries that refer to one arena map (table 47, Ref1) and one table-48 entry
// (Ref2) and may name a clip of their own. What is shown for an entry comes from a fixed fallback chain:
// the entry's own clip (both ClipFile and ClipExport filled), else its table-48 row's clip, else its
// table-47 row's clip; the empty text when the chain ends at a missing row.
//
// Main thread only, like every row.

namespace ql {

class Table18Data;
class Table47Data;
class Table48Data;

class Table15Data : public GameData {
public:
    explicit Table15Data(DataTable* table) : GameData(table) {}

    void reset() override;
    void prepare() override;
    void createReferences() override;

    String getStringCopy() const { return cellText(table15_texts::kText1); }
    bool getFlag1() const { return sColumns.cellBool(*this, table15_texts::kFlag1); }
    bool getFlag2() const { return sColumns.cellBool(*this, table15_texts::kFlag2); }
    bool getFlag3() const { return sColumns.cellBool(*this, table15_texts::kFlag3); }
    bool getFlag4() const { return sColumns.cellBool(*this, table15_texts::kFlag4); }
    const String& getText2() const { return cellText(table15_texts::kText2); }
    const String& getOwnClipFile() const { return cellText(table15_texts::kClipFile); }
    const String& getOwnClipExport() const { return cellText(table15_texts::kClipExport); }
    bool hasOwnClip() const { return !getOwnClipFile().isEmpty() && !getOwnClipExport().isEmpty(); }

    // The clip of the fallback chain (see the class comment).
    const String& getClipFile() const;
    const String& getClipExport() const;
    // The game mode id of the table-48 row (its getInt1); -1 without one.
    int32_t getReferencedTable48Int() const;
    // The Index of the table-48 row (its position in a correct file); -1 without one.
    int32_t getReferencedTable48Index() const;
    // The game mode the table-48 row offers (its Int1); -1 without one.
    int32_t getReferencedGameMode() const;

    const RowRef<Table47Data>& getRef1() const { return ref1; }
    const RowRef<Table48Data>& getRef2() const { return ref2; }

    // The area object the entry's objective shows (ObjectRow, table 18): the editor's objective tiles take
    // their model from it.
    const RowRef<Table18Data>& getLinkedObjectRow() const { return objectRow; }

    RowRef<Table47Data> ref1;
    RowRef<Table48Data> ref2;
    RowRef<Table18Data> objectRow;

    static const ColumnDef<Table15Data> kColumnDefs[table15_texts::kColumnCount];
    static ColumnTable<Table15Data, table15_texts::kColumnCount> sColumns;

private:
    const String& cellText(int column) const { return sColumns.cellText(*this, column); }
};

// DataTables::findInTable of table 15, typed (null when table 15 is not made of Table15Data rows).
Table15Data* findInTable15(const String& name, const GameData* requester);

} // namespace ql
