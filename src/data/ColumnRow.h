#pragma once

#include <cstdint>

#include "core/String.h"
#include "data/GameData.h"
#include "data/RowArrayCells.h"
#include "data/RowColumns.h"

// ColumnRow<Row>: the row protocol of GameData.h for a row class that describes its columns with a
// ColumnTable (RowColumns.h), so that the class itself holds only its members, its column table and its
// accessors:
//
//   class Table36Data : public ColumnRow<Table36Data> {
//   public:
//       using ColumnRow::ColumnRow;
//       using Col = table36_texts::Column;      // the column ids, for the accessor macros
//       QL_BOOL_CELL(Flag1)                      // bool getFlag1() const: the cell on the first line
//       RowRef<CharacterData> character;
//       static const ColumnDef<Table36Data> kColumnDefs[Col::kColumnCount];
//       static ColumnTable<Table36Data, Col::kColumnCount> sColumns;
//   };
//
// reset and prepare give every member of the column table its reset value, so that a reload ends in the
// same state as a fresh load; createReferences looks the columns up when the row starts its file, then
// reads the member columns. A class with members that its column table does not fill defines, as
// private members with `friend class ColumnRow<Row>;`:
//   void resetDerived();  // called by reset and prepare after the column members were reset
//   void readDerived();   // called by createReferences after the member columns were read
//
// Also here: look-ups by name made outside the column table, and the reading of hexadecimal cells. Main
// thread only, like the rows.

namespace ql {

namespace column_row {

// The row named `name` in table `table`, asked for by `requester` (a miss is reported naming it; with a
// null requester nothing is reported); null for an empty name. `typed` tells whether the table's rows are
// of the class classId; a found row of another registered class is reported and gives null.
GameData* findRowFor(const GameData* requester, const String& name, int table, const void* classId, bool& typed);

// The cell read as a hexadecimal number (stringToInt): for convertedColumn.
int32_t hexValue(const CellReader& cell);

} // namespace column_row

// Sets ref to the row found by findRowFor (cleared for an empty name or a miss).
template <class T>
void resolveRowRef(RowRef<T>& ref, const GameData* requester, const String& name, int table) {
    bool typed = false;
    GameData* found = column_row::findRowFor(requester, name, table, rowClassId<T>(), typed);
    ref.set(found, typed);
}

// The same as a value: for accessors that look a row up on demand.
template <class T>
RowRef<T> lookUpRowRef(const GameData* requester, const String& name, int table) {
    RowRef<T> ref;
    resolveRowRef(ref, requester, name, table);
    return ref;
}

// Appends the row found by findRowFor to the list; a null too when keepNull is set.
template <class T>
void appendRowRef(RowRefList<T>& list, const GameData* requester, const String& name, int table, bool keepNull) {
    bool typed = false;
    GameData* found = column_row::findRowFor(requester, name, table, rowClassId<T>(), typed);
    if (found != nullptr || keepNull) {
        list.add(found, typed);
    }
}

// A member column read by a function of the row class (lists built by a rule of their own). The member is
// reset like any other member column (RowColumns' resetValue); `table` is the target table of the
// references the function looks up through the CellReader (0 for none).
template <auto M>
constexpr auto customColumn(int id, CsvColumnType type,
                            void (*read)(typename row_columns::MemberOf<decltype(M)>::Class&, const CellReader&),
                            int table = 0) {
    auto def = row_columns::memberDef<M>(id, type, read);
    def.info.table = static_cast<int16_t>(table);
    return def;
}

template <class Row>
class ColumnRow : public GameData {
public:
    using RowClass = Row;

    explicit ColumnRow(DataTable* table) : GameData(table) {}

    void reset() override {
        GameData::reset();
        resetAll();
    }
    void prepare() override {
        GameData::prepare();
        resetAll();
    }
    void createReferences() override {
        GameData::createReferences();
        Row& row = self();
        Row::sColumns.beginRow(row);
        Row::sColumns.readMembers(row);
        row.readDerived();
    }

protected:
    // Hooks that a row class hides with its own (see the header comment).
    void resetDerived() {}
    void readDerived() {}

    // Cells of this row through the class's column indices (defaults for a missing column).
    int32_t cellInt(int id) const { return Row::sColumns.cellInt(*this, id); }
    bool cellBool(int id) const { return Row::sColumns.cellBool(*this, id); }
    const String& cellText(int id) const { return Row::sColumns.cellText(*this, id); }
    // Element i of an array column; an index outside the row's lines is reported and reads the default.
    int32_t cellIntAt(int id, int i) const { return row_cells::intAt(*this, Row::sColumns[id], i); }
    bool cellBoolAt(int id, int i) const { return row_cells::boolAt(*this, Row::sColumns[id], i); }
    const String& cellTextAt(int id, int i) const { return row_cells::textAt(*this, Row::sColumns[id], i); }
    int cellArraySize(int id) const { return row_cells::arraySize(*this, Row::sColumns[id]); }
    // Whether the row's file has column id (after the row's columns were looked up).
    bool hasColumn(int id) const { return Row::sColumns[id] >= 0; }
    // For a keyword member that a reload leaves as the earlier file set it: gives `code` back the value
    // `before` (saved in prepare) when the cell of column id matches no word of `list`, an empty cell or a
    // missing column included.
    void keepUnmatchedKeyword(int id, const KeywordList& list, int32_t& code, int32_t before) const {
        int32_t found = 0;
        const String& text = cellText(id);
        if (text.isEmpty() || !list.find(text, found)) {
            code = before;
        }
    }

private:
    Row& self() { return static_cast<Row&>(*this); }
    void resetAll() {
        Row& row = self();
        Row::sColumns.resetMembers(row);
        row.resetDerived();
    }
};

// Accessors of single cells, named after the column: QL_INT_CELL(Int1) declares `int32_t getInt1() const`
// reading column Col::kInt1 on the row's first line (the class defines Col as its column-id enum).
#define QL_INT_CELL(Name) \
    int32_t get##Name() const { return this->cellInt(Col::k##Name); }
#define QL_BOOL_CELL(Name) \
    bool get##Name() const { return this->cellBool(Col::k##Name); }
#define QL_TEXT_CELL(Name) \
    const String& get##Name() const { return this->cellText(Col::k##Name); }

// ColumnDefs of columns that are only looked up and checked (accessors read them on demand).
template <class Row>
constexpr ColumnDef<Row> intCell(int id) {
    return ColumnDef<Row>::cell(id, CsvColumnType::Int);
}
template <class Row>
constexpr ColumnDef<Row> boolCell(int id) {
    return ColumnDef<Row>::cell(id, CsvColumnType::Bool);
}
template <class Row>
constexpr ColumnDef<Row> textCell(int id) {
    return ColumnDef<Row>::cell(id, CsvColumnType::Text);
}

// Tables whose rows keep no members list their columns with the type: X(Id, "Name", Type), Type one of
// Int, Bool, Text, or UncheckedInt, UncheckedBool, UncheckedText for a column that a file may leave out
// (looked up, never reported: a missing one reads the default). From such a list come the column ids and names (as with QL_COLUMN_ID / QL_COLUMN_TEXT),
// the ColumnDefs (in the initialiser of Row::kColumnDefs, which is in the class's scope) and one accessor per
// column (in the class).
#define QL_TYPED_COLUMN_ID(id, text, type) k##id,
#define QL_TYPED_COLUMN_TEXT(id, text, type) text,
#define QL_TYPED_COLUMN_DEF(id, text, type) QL_CELL_DEF_##type(id),
#define QL_CELL_DEF_Int(id) ColumnDef<RowClass>::cell(Col::k##id, CsvColumnType::Int)
#define QL_CELL_DEF_Bool(id) ColumnDef<RowClass>::cell(Col::k##id, CsvColumnType::Bool)
#define QL_CELL_DEF_Text(id) ColumnDef<RowClass>::cell(Col::k##id, CsvColumnType::Text)
#define QL_CELL_DEF_UncheckedInt(id) QL_CELL_DEF_Int(id).unchecked()
#define QL_CELL_DEF_UncheckedBool(id) QL_CELL_DEF_Bool(id).unchecked()
#define QL_CELL_DEF_UncheckedText(id) QL_CELL_DEF_Text(id).unchecked()
#define QL_TYPED_COLUMN_ACCESSOR(id, text, type) QL_CELL_ACCESSOR_##type(id)
#define QL_CELL_ACCESSOR_Int(Name) QL_INT_CELL(Name)
#define QL_CELL_ACCESSOR_Bool(Name) QL_BOOL_CELL(Name)
#define QL_CELL_ACCESSOR_Text(Name) QL_TEXT_CELL(Name)
#define QL_CELL_ACCESSOR_UncheckedInt(Name) QL_INT_CELL(Name)
#define QL_CELL_ACCESSOR_UncheckedBool(Name) QL_BOOL_CELL(Name)
#define QL_CELL_ACCESSOR_UncheckedText(Name) QL_TEXT_CELL(Name)

} // namespace ql
