#pragma once

#include "core/Array.h"
#include "data/ColumnRow.h"
#include "data/rows/Table51DataTexts.h"

// The rows of table 51, read by the platform shell: numbers, flags and a list of texts with one entry per
// line of the row (CsvRow::getLineCount), empty lines included. The local notifications read its rows as
// reminders (delayMinutes … randomDelayMinutes below); Flag3 is read by nothing.

namespace ql {

class Table51Data : public ColumnRow<Table51Data> {
public:
    using ColumnRow::ColumnRow;
    using Col = table51_texts::Column;

    QL_INT_CELL(Int1)
    QL_BOOL_CELL(Flag1)
    QL_BOOL_CELL(Flag2)
    QL_BOOL_CELL(Flag3)
    QL_INT_CELL(Int2)
    QL_INT_CELL(Int3)
    QL_INT_CELL(Int4)

    Array<String> texts;

    // The reminder columns as the local notifications read them: minutes added to every reminder, a
    // reminder on every build, combinable with its close neighbours, the survivor's rank among close ones,
    // the closeness window in minutes and the per-player spread in minutes.
    int32_t delayMinutes() const { return getInt1(); }
    bool showAlways() const { return getFlag1(); }
    bool combinable() const { return getFlag2(); }
    int32_t priority() const { return getInt2(); }
    int32_t mergeWindowMinutes() const { return getInt3(); }
    int32_t randomDelayMinutes() const { return getInt4(); }
    int textCount() const { return texts.count(); }

    static const ColumnDef<Table51Data> kColumnDefs[Col::kColumnCount];
    static ColumnTable<Table51Data, Col::kColumnCount> sColumns;

private:
    friend class ColumnRow<Table51Data>;
    void resetDerived() { texts.resize(0); }
    void readDerived();
};

// The row of that name, asked for by requester (a miss is reported naming it).
Table51Data* findInTable51(const String& name, const GameData* requester);

} // namespace ql
