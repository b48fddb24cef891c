/*
 * Defines how the rows of table 45 are read: the column definitions, the choice of a clip export
 * for a display context, the frame for an amount, and the two row lookups. The rows hold no values
 * of their own, so each accessor goes through the shared sColumns to the cell it needs. An export
 * request passes through a fixed array indexed by context, which yields a column id, and then
 * through cellText. Requests that lead to no column end in one shared empty text, so the returned
 * reference is valid either way.
 */
#include "data/rows/Table45Data.h"

#include "data/DataTable.h"
#include "data/DataTables.h"

namespace ql {

using namespace table45_texts;

namespace {

using Def = ColumnDef<Table45Data>;

// The export column of each display context: normal and alternate (-1: none, or the same column).
struct ContextColumns {
    int normal;
    int alternate;
};
// Marks a context without an export; it keeps its place in the array so that later contexts stay
// at their own index.
constexpr ContextColumns kNoColumn{-1, -1};
// Fills both fields with the same id, so the alternate flag makes no difference for such a
// context.
constexpr ContextColumns one(int column) {
    return ContextColumns{column, column};
}
// The position in this array is the context number. Context 10 has Text11 and the alternate
// Text15, while contexts 30 and 31 both show Text3.
constexpr ContextColumns kContextColumns[] = {
    kNoColumn,                 // 0
    kNoColumn,                 // 1
    one(kText6),               // 2
    {kText4, kText5},          // 3
    kNoColumn,                 // 4
    one(kText31),              // 5
    one(kText32),              // 6
    one(kText33),              // 7
    one(kText34),              // 8
    one(kText30),              // 9
    {kText11, kText15},        // 10
    kNoColumn,                 // 11
    kNoColumn,                 // 12
    kNoColumn,                 // 13
    kNoColumn,                 // 14
    kNoColumn,                 // 15
    {kText12, kText16},        // 16
    {kText13, kText17},        // 17
    one(kText9),               // 18
    one(kText10),              // 19
    one(kText7),               // 20
    one(kText8),               // 21
    one(kText20),              // 22
    one(kText21),              // 23
    one(kText24),              // 24
    one(kText25),              // 25
    one(kText26),              // 26
    one(kText29),              // 27
    one(kExport28),            // 28
    {kText14, kText18},        // 29
    one(kText3),               // 30
    one(kText3),               // 31
    one(kExport32),            // 32
    one(kExport33),            // 33
    one(kText22),              // 34
    one(kText23),              // 35
};
// Taken from the array itself, so the range check in getExportForContext follows its real size.
constexpr int kContextCount = static_cast<int>(sizeof(kContextColumns) / sizeof(kContextColumns[0]));
// Stops the build when an entry is added or dropped, since that would move the contexts behind it
// to a wrong column. Two swapped entries would still pass.
static_assert(kContextCount == 36);

// The getters return references, so the empty result has to be an object that outlives the call;
// this one is built on first use.
const String& emptyText() {
    static const String empty;
    return empty;
}

} // namespace

// The entries stand in the order of QL_TABLE45_COLUMNS, from kId at 0 to kExport33 at 51. A new
// column needs an entry here and one in that macro, at the same position.
const ColumnDef<Table45Data> Table45Data::kColumnDefs[] = {
    Def::cell(kId, CsvColumnType::Int),
    Def::cell(kFlag1, CsvColumnType::Bool),
    Def::cell(kFlag2, CsvColumnType::Bool),
    Def::cell(kFlag3, CsvColumnType::Bool),
    Def::cell(kFlag4, CsvColumnType::Bool),
    Def::cell(kFlag5, CsvColumnType::Bool),
    Def::cell(kText1, CsvColumnType::Text),
    Def::cell(kText2, CsvColumnType::Text),
    Def::cell(kText3, CsvColumnType::Text),
    Def::cell(kText4, CsvColumnType::Text),
    Def::cell(kText5, CsvColumnType::Text),
    Def::cell(kInt1, CsvColumnType::Int),
    Def::cell(kInt2, CsvColumnType::Int),
    Def::cell(kText6, CsvColumnType::Text),
    Def::cell(kText7, CsvColumnType::Text),
    Def::cell(kText8, CsvColumnType::Text),
    Def::cell(kText9, CsvColumnType::Text),
    Def::cell(kText10, CsvColumnType::Text),
    Def::cell(kText11, CsvColumnType::Text),
    Def::cell(kText12, CsvColumnType::Text),
    Def::cell(kText13, CsvColumnType::Text),
    Def::cell(kText14, CsvColumnType::Text),
    Def::cell(kText15, CsvColumnType::Text),
    Def::cell(kText16, CsvColumnType::Text),
    Def::cell(kText17, CsvColumnType::Text),
    Def::cell(kText18, CsvColumnType::Text),
    Def::cell(kText19, CsvColumnType::Text),
    Def::cell(kText20, CsvColumnType::Text),
    Def::cell(kText21, CsvColumnType::Text),
    Def::cell(kText22, CsvColumnType::Text),
    Def::cell(kText23, CsvColumnType::Text),
    Def::cell(kText24, CsvColumnType::Text),
    Def::cell(kText25, CsvColumnType::Text),
    Def::cell(kText26, CsvColumnType::Text),
    Def::cell(kText27, CsvColumnType::Text),
    Def::cell(kText28, CsvColumnType::Text),
    Def::cell(kText29, CsvColumnType::Text),
    Def::cell(kText30, CsvColumnType::Text),
    Def::cell(kText31, CsvColumnType::Text),
    Def::cell(kText32, CsvColumnType::Text),
    Def::cell(kText33, CsvColumnType::Text),
    Def::cell(kText34, CsvColumnType::Text),
    Def::cell(kFlag6, CsvColumnType::Bool),
    Def::cell(kInt3, CsvColumnType::Int),
    Def::cell(kInt4, CsvColumnType::Int),
    Def::cell(kNameKey, CsvColumnType::Text),
    Def::cell(kFrameLabel, CsvColumnType::Text),
    Def::cell(kAmountThresholds, CsvColumnType::Int),
    Def::cell(kAmountFrames, CsvColumnType::Int),
    // The exports of the panel layouts (the header and the two row forms) came later: files without them
    // have none.
    Def::cell(kExport28, CsvColumnType::Text).unchecked(),
    Def::cell(kExport32, CsvColumnType::Text).unchecked(),
    Def::cell(kExport33, CsvColumnType::Text).unchecked(),
};
// Defined below kColumnDefs on purpose of order: objects of one source file are initialized from
// top to bottom, so the definitions exist before this table uses them.
ColumnTable<Table45Data, kColumnCount> Table45Data::sColumns(Table45Data::kColumnDefs, kColumnNames);

// Unlike Table47Data, no readMembers step follows beginRow, because this row has no members to
// fill.
void Table45Data::createReferences() {
    GameData::createReferences();
    sColumns.beginRow(*this);
}

// Static, so that a caller can pass a null row without testing it first. Context 3 gives Text4, or
// Text5 with alternate set; context 0 or 36 gives the empty text.
const String& Table45Data::getExportForContext(const Table45Data* row, int context, bool alternate) {
    if (row == nullptr || context < 0 || context >= kContextCount) {
        return emptyText();
    }
    const ContextColumns& columns = kContextColumns[context];
    const int column = alternate ? columns.alternate : columns.normal;
    return column >= 0 ? row->cellText(column) : emptyText();
}

// The first matching line wins, so the bounds must be listed in ascending order with -1 last. With
// bounds 10, 100, -1 and frames 1, 2, 3, an amount of 50 fails 10, meets 100 and gives frame 2;
// 500 reaches the -1 line and gives 3.
int32_t Table45Data::getCountFrame(int32_t amount) const {
    const int thresholds = sColumns[kAmountThresholds];
    const int frames = sColumns[kAmountFrames];
    if (thresholds < 0 || frames < 0) {
        return 0;
    }
    const int count = getLineSpan();
    int band = 0; // the first band when none qualifies, or for an amount of -1
    if (amount != -1) {
        for (int i = 0; i < count; ++i) {
            // The -1 needs its own test: as a plain bound it would be below any amount from 0 up
            // and would not match.
            const int32_t limit = getIntAtColumn(thresholds, i);
            if (limit == -1 || limit >= amount) {
                band = i;
                break;
            }
        }
    }
    return getIntAtColumn(frames, band);
}

Table45Data* findInTable45(const String& name, const GameData* requester) {
    return DataTables::findInTableAs<Table45Data>(name, 45, requester);
}

Table45Data* findTable45RowById(int32_t id) {
    const DataTable* table = DataTables::getTable(45);
    // The class id is compared before the static_cast below, which is valid only if the rows
    // really are Table45Data.
    if (table == nullptr || table->getRowClassId() != rowClassId<Table45Data>()) {
        return nullptr;
    }
    // One row per reward type: a few dozen rows.
    const int count = table->rowCount();
    for (int i = 0; i < count; ++i) {
        auto* row = static_cast<Table45Data*>(table->rowAt(i));
        // Empty slots are skipped, and with a duplicate Id the earlier row is returned.
        if (row != nullptr && row->getId() == id) {
            return row;
        }
    }
    return nullptr;
}

} // namespace ql
