#pragma once

#include <cstdint>

#include "core/String.h"
#include "data/GameData.h"
#include "data/RowColumns.h"
#include "data/rows/Table50DataTexts.h"

// The rows of data table 50: sets of numbers, flags and texts named by table-23 entries of kind 81.
//
// The row keeps no members: every accessor reads its cell on the row's first line through the column
// index looked up once per loaded file (0, false or the empty text for an empty cell or a missing column).
// Int13 has no accessor: its reader takes the cell through sColumns. getTypeText turns a type code into a
// text for battle presentation.
//
// Main thread only.

namespace ql {

class Table50Data : public GameData {
public:
    explicit Table50Data(DataTable* table) : GameData(table) {}

    void createReferences() override;

    const String& getText1() const { return sColumns.cellText(*this, table50_texts::kText1); }
    const String& getText2() const { return sColumns.cellText(*this, table50_texts::kText2); }
    const String& getText3() const { return sColumns.cellText(*this, table50_texts::kText3); }
    const String& getText4() const { return sColumns.cellText(*this, table50_texts::kText4); }
    const String& getText5() const { return sColumns.cellText(*this, table50_texts::kText5); }
    const String& getText6() const { return sColumns.cellText(*this, table50_texts::kText6); }
    const String& getText7() const { return sColumns.cellText(*this, table50_texts::kText7); }
    const String& getText8() const { return sColumns.cellText(*this, table50_texts::kText8); }
    const String& getText9() const { return sColumns.cellText(*this, table50_texts::kText9); }
    const String& getText10() const { return sColumns.cellText(*this, table50_texts::kText10); }
    int32_t getInt1() const { return sColumns.cellInt(*this, table50_texts::kInt1); }
    int32_t getInt2() const { return sColumns.cellInt(*this, table50_texts::kInt2); }
    int32_t getInt3() const { return sColumns.cellInt(*this, table50_texts::kInt3); }
    int32_t getInt4() const { return sColumns.cellInt(*this, table50_texts::kInt4); }
    int32_t getInt5() const { return sColumns.cellInt(*this, table50_texts::kInt5); }
    int32_t getInt6() const { return sColumns.cellInt(*this, table50_texts::kInt6); }
    int32_t getInt7() const { return sColumns.cellInt(*this, table50_texts::kInt7); }
    int32_t getInt8() const { return sColumns.cellInt(*this, table50_texts::kInt8); }
    int32_t getInt9() const { return sColumns.cellInt(*this, table50_texts::kInt9); }
    int32_t getInt10() const { return sColumns.cellInt(*this, table50_texts::kInt10); }
    int32_t getInt11() const { return sColumns.cellInt(*this, table50_texts::kInt11); }
    int32_t getInt12() const { return sColumns.cellInt(*this, table50_texts::kInt12); }
    int32_t getInt14() const { return sColumns.cellInt(*this, table50_texts::kInt14); }
    int32_t getInt15() const { return sColumns.cellInt(*this, table50_texts::kInt15); }
    int32_t getInt16() const { return sColumns.cellInt(*this, table50_texts::kInt16); }
    int32_t getInt17() const { return sColumns.cellInt(*this, table50_texts::kInt17); }
    int32_t getInt18() const { return sColumns.cellInt(*this, table50_texts::kInt18); }
    int32_t getInt19() const { return sColumns.cellInt(*this, table50_texts::kInt19); }
    bool getFlag1() const { return sColumns.cellBool(*this, table50_texts::kFlag1); }
    bool getFlag2() const { return sColumns.cellBool(*this, table50_texts::kFlag2); }
    bool getFlag3() const { return sColumns.cellBool(*this, table50_texts::kFlag3); }
    bool getFlag4() const { return sColumns.cellBool(*this, table50_texts::kFlag4); }
    bool getFlag5() const { return sColumns.cellBool(*this, table50_texts::kFlag5); }
    bool getFlag6() const { return sColumns.cellBool(*this, table50_texts::kFlag6); }
    bool getFlag7() const { return sColumns.cellBool(*this, table50_texts::kFlag7); }
    bool getFlag8() const { return sColumns.cellBool(*this, table50_texts::kFlag8); }
    bool getFlag9() const { return sColumns.cellBool(*this, table50_texts::kFlag9); }
    bool getFlag10() const { return sColumns.cellBool(*this, table50_texts::kFlag10); }
    bool getFlag11() const { return sColumns.cellBool(*this, table50_texts::kFlag11); }
    bool getFlag12() const { return sColumns.cellBool(*this, table50_texts::kFlag12); }
    bool getFlag13() const { return sColumns.cellBool(*this, table50_texts::kFlag13); }
    const String& getTable17Name1() const { return sColumns.cellText(*this, table50_texts::kTable17Name1); }
    const String& getTable17Name2() const { return sColumns.cellText(*this, table50_texts::kTable17Name2); }
    // The name of a row of table 6, 16, 17 or 18 (which one is decided by the reader's code).
    const String& getTargetName() const { return sColumns.cellText(*this, table50_texts::kTargetName); }

    // The text for type code `type` of a row (null reads as a row of empty cells), for a subject of kind
    // subjectKind and a variant:
    //   1: Text8 when subjectKind is 23, else empty;  6: kTypeText6A for variant 5, else kTypeText6B;
    //   7: Text6, or kTypeText7 when empty;  8: Text7, or kTypeText8A / kTypeText8B by Flag10 when empty;
    //   9, 10, 12, 13, 15: their fixed texts;  11: Text8, or kTypeText11 when empty;  14: Text9;  16: Text10;
    //   any other code: empty.
    static String getTypeText(const Table50Data* row, int32_t subjectKind, int32_t type, int32_t variant);

    static const ColumnDef<Table50Data> kColumnDefs[table50_texts::kColumnCount];
    static ColumnTable<Table50Data, table50_texts::kColumnCount> sColumns;
};

// The row of table 50 with that name (a miss is reported naming the requester, when there is one); null
// when the table is missing or its rows are not Table50Data rows.
Table50Data* findInTable50(const String& name, const GameData* requester);

} // namespace ql
