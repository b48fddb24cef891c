#pragma once

#include "data/RowColumns.h"

// The stored texts of the table-48 rows (Table48Data.h): the column names (Ref2 and Ref3 last: they are
// looked up without a check; ModeName, Description and AltDescription are the texts the battle-mode panel
// shows; OvertimeText the key of the centre message while the overtime's banner runs, OvertimeSound the sound row
// (table 4) called as the overtime starts; the four sound columns
// name the table-4 rows of the battle HUD's score announcements and the four text columns their message
// keys), the index message and the default export name.

#define QL_TABLE48_COLUMNS(X) \
    X(Index, "Index") X(Flag1, "Flag1") X(Text1, "Text1") X(Text2, "Text2") X(Text3, "Text3")                   \
    X(ClipFile, "ClipFile") X(ClipExport, "ClipExport") X(ClipFile2, "ClipFile2")                               \
    X(ClipExport2, "ClipExport2") X(Int1, "Int1") X(Text4, "Text4") X(Text5, "Text5") X(Text6, "Text6")         \
    X(Text7, "Text7") X(Text8, "Text8") X(Text9, "Text9") X(Text10, "Text10") X(Text11, "Text11")               \
    X(Text12, "Text12") X(Text13, "Text13") X(Int2, "Int2") X(Text14, "Text14") X(Text15, "Text15")             \
    X(Text16, "Text16") X(Text17, "Text17") X(Text18, "Text18") X(Text19, "Text19") X(Text20, "Text20")         \
    X(Text21, "Text21") X(Ref1, "Ref1") X(Text22, "Text22") X(Text23, "Text23") X(Text24, "Text24")             \
    X(ModeName, "ModeName") X(Description, "Description") X(AltDescription, "AltDescription")               \
    X(OvertimeText, "OvertimeText") X(Flag2, "Flag2") X(Int3, "Int3") X(BattleMusic, "BattleMusic")             \
    X(OwnScoreSound, "OwnScoreSound") X(OtherScoreSound, "OtherScoreSound") X(VictorySound, "VictorySound")     \
    X(DefeatSound, "DefeatSound") X(OwnScoreText, "OwnScoreText") X(OtherScoreText, "OtherScoreText")           \
    X(VictoryText, "VictoryText") X(DefeatText, "DefeatText") X(OvertimeSound, "OvertimeSound") X(Ref2, "Ref2") X(Ref3, "Ref3")

namespace ql::table48_texts {

enum Column : int { QL_TABLE48_COLUMNS(QL_COLUMN_ID) kColumnCount };
inline constexpr const char* const kColumnNames[] = {QL_TABLE48_COLUMNS(QL_COLUMN_TEXT)};

// A row whose Index is not its position: the row index, the Index value.
inline constexpr const char kWrongIndex[] = "Data: table-48 row %d has Index %d";

// The export shown for a table-48 row without an export name of its own (the data checker checks it too).
inline constexpr const char kDefaultExportName[] = "entry_default";

} // namespace ql::table48_texts
