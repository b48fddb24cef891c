#pragma once

#include <cstdint>

#include "core/String.h"
#include "data/GameData.h"
#include "data/RowColumns.h"
#include "data/rows/Table48DataTexts.h"

// The rows of data table 48: entries addressed by their position (Index must equal the row's index; a
// row that breaks this is reported and stays where it is). A row carries two clips (file and export), two
// references to table 51 (Ref2, Ref3), one to table 54 (Ref1) and many texts read by the arena view, the
// screens and the table-15 rows, which fall back to a table-48 row's clip.
//
// Main thread only, like every row.

namespace ql {

class Table51Data;
class Table54Data;

class Table48Data : public GameData {
public:
    explicit Table48Data(DataTable* table) : GameData(table) {}

    void reset() override;
    void prepare() override;
    void createReferences() override;

    // The game mode id of the row (column Int1), as getGameMode.
    int32_t getInt1() const { return cellInt(table48_texts::kInt1); }
    // The Index cell (the row's position in a correct file).
    int32_t getIndex() const { return cellInt(table48_texts::kIndex); }
    const String& getString1() const { return cellText(table48_texts::kText20); }
    const String& getString2() const { return cellText(table48_texts::kText3); }
    const String& getString3() const { return cellText(table48_texts::kText2); }
    const String& getText1() const { return cellText(table48_texts::kText1); }
    // The mode's name and its two descriptions (the second for a team that sees the mode from the other
    // side), as the battle-mode panel shows them. The name is not getName: that stays the row's name.
    const String& getModeName() const { return cellText(table48_texts::kModeName); }
    const String& getDescription() const { return cellText(table48_texts::kDescription); }
    const String& getAltDescription() const { return cellText(table48_texts::kAltDescription); }
    // The key of the centre message while the overtime's banner runs (empty: the HUD's own overtime text).
    const String& getOvertimeText() const { return cellText(table48_texts::kOvertimeText); }
    // The sound (a table-4 row name; empty: none) called as the overtime starts.
    const String& getOvertimeSound() const { return cellText(table48_texts::kOvertimeSound); }
    const String& getClipFile() const { return cellText(table48_texts::kClipFile); }
    const String& getClipExport() const { return cellText(table48_texts::kClipExport); }
    const String& getClipFile2() const { return cellText(table48_texts::kClipFile2); }
    const String& getClipExport2() const { return cellText(table48_texts::kClipExport2); }
    // Whether both ClipFile and ClipExport are filled.
    bool hasClip() const { return !getClipFile().isEmpty() && !getClipExport().isEmpty(); }
    // Whether both ClipFile2 and ClipExport2 are filled.
    bool hasClip2() const { return !getClipFile2().isEmpty() && !getClipExport2().isEmpty(); }
    const String& getText4() const { return cellText(table48_texts::kText4); }
    const String& getText5() const { return cellText(table48_texts::kText5); }
    const String& getText6() const { return cellText(table48_texts::kText6); }
    const String& getText7() const { return cellText(table48_texts::kText7); }
    const String& getText8() const { return cellText(table48_texts::kText8); }
    const String& getText9() const { return cellText(table48_texts::kText9); }
    const String& getText11() const { return cellText(table48_texts::kText11); }
    const String& getText12() const { return cellText(table48_texts::kText12); }
    const String& getText13() const { return cellText(table48_texts::kText13); }
    // The music row (table 12) the mode's battles play, by name (empty: the location's music).
    const String& getBattleMusic() const { return cellText(table48_texts::kBattleMusic); }
    // The two end-music rows (table 12) of the modes whose last phase has a side about to win, by name:
    // Text14 for the own side's flag, Text15 for the other's (empty: none).
    const String& getText14() const { return cellText(table48_texts::kText14); }
    const String& getText15() const { return cellText(table48_texts::kText15); }
    const String& getText17() const { return cellText(table48_texts::kText17); }
    const String& getText18() const { return cellText(table48_texts::kText18); }
    const String& getText21() const { return cellText(table48_texts::kText21); }
    const String& getText22() const { return cellText(table48_texts::kText22); }
    const String& getText23() const { return cellText(table48_texts::kText23); }
    bool getFlag1() const { return sColumns.cellBool(*this, table48_texts::kFlag1); }
    bool getFlag2() const { return sColumns.cellBool(*this, table48_texts::kFlag2); }
    int32_t getInt2() const { return cellInt(table48_texts::kInt2); }
    // The game mode the row offers (Int1) and the count its teams play to (Int3; 0: none).
    int32_t getGameMode() const { return cellInt(table48_texts::kInt1); }
    int32_t getInt3() const { return cellInt(table48_texts::kInt3); }
    // The sounds (table-4 row names; empty: none) of the battle HUD's score announcements: a score of the
    // own team, one of the other team, and the summary's call when the own team wins or loses.
    const String& getOwnScoreSound() const { return cellText(table48_texts::kOwnScoreSound); }
    const String& getOtherScoreSound() const { return cellText(table48_texts::kOtherScoreSound); }
    const String& getVictorySound() const { return cellText(table48_texts::kVictorySound); }
    const String& getDefeatSound() const { return cellText(table48_texts::kDefeatSound); }
    // The message keys (with <NAME> and <N>) of the same four announcements (empty: the HUD's own).
    const String& getOwnScoreText() const { return cellText(table48_texts::kOwnScoreText); }
    const String& getOtherScoreText() const { return cellText(table48_texts::kOtherScoreText); }
    const String& getVictoryText() const { return cellText(table48_texts::kVictoryText); }
    const String& getDefeatText() const { return cellText(table48_texts::kDefeatText); }

    // Any loader column by its id (table48_texts::Column); the defaults for another id.
    const String& cellText(int column) const { return sColumns.cellText(*this, column); }
    int32_t cellInt(int column) const { return sColumns.cellInt(*this, column); }

    const RowRef<Table51Data>& getRef2() const { return ref2; }
    const RowRef<Table51Data>& getRef3() const { return ref3; }
    const RowRef<Table54Data>& getRef1() const { return ref1; }

    RowRef<Table51Data> ref2;
    RowRef<Table51Data> ref3;
    RowRef<Table54Data> ref1;

    static const ColumnDef<Table48Data> kColumnDefs[table48_texts::kColumnCount];
    static ColumnTable<Table48Data, table48_texts::kColumnCount> sColumns;
};

// DataTables::findInTable of table 48, typed (null when table 48 is not made of Table48Data rows).
Table48Data* findInTable48(const String& name, const GameData* requester);
// The first row of table 48 offering that game mode (Int1); null when none does.
const Table48Data* findTable48ByGameMode(int32_t gameMode);
// Row n of table 48; null outside the rows.
Table48Data* getTable48Row(int n);
// Flag1 of row n of table 48; false for a missing row.
bool isLocationFlagSet(int n);
// Text1 of row n when it is filled, else the default export name (also for a missing row).
String getTable48ExportName(int n);
// The same for the row offering that game mode (findTable48ByGameMode).
String getModeExportName(int32_t gameMode);

} // namespace ql
