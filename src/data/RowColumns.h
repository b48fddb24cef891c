#pragma once

#include <initializer_list>
#include <algorithm>
#include <concepts>
#include <cstring>
#include <string_view>

#include <cstdint>
#include <type_traits>

#include "core/Array.h"
#include "core/String.h"
#include "data/CsvColumn.h"
#include "data/DataTable.h"
#include "data/GameData.h"
#include "data/RowFactory.h"

// Column tables: how a row class describes its columns in one table instead of a hand-written loader per
// column. One ColumnDef per column says what the column is (its CSV type and how it is checked), where
// its cell goes (a member, converted or not, or nowhere: a cell read on demand), and whether a template
// row supplies it. A ColumnTable holds the definitions, the column names and the column indices, which are
// static to the row class and looked up once per loaded file (the loadColumns step of GameData.h).
//
// Writing a row class with it:
//
//   // MyRowTexts.h: the stored texts in one place. The column list gives each column an id and its name;
//   // the data dictionary is read from here.
//   #define QL_MY_ROW_COLUMNS(X) X(Speed, "Speed") X(HitMs, "HitMs") X(Kind, "Kind") X(Effect, "Effect")
//   namespace my_row_texts {
//   enum Column : int { QL_MY_ROW_COLUMNS(QL_COLUMN_ID) kColumnCount };         // kSpeed, kHitMs, ...
//   inline constexpr const char* const kColumnNames[] = {QL_MY_ROW_COLUMNS(QL_COLUMN_TEXT)};
//   inline constexpr KeywordEntry kKindWords[] = {{"Fast", 1}, {"Slow", 2}};
//   inline constexpr KeywordList kKinds = keywordList(kKindWords, KeywordCase::Exact, KeywordMiss::Error, "kind");
//   }
//
//   // MyRow.h
//   class MyRow : public GameData {
//       ...
//       void prepare() override { GameData::prepare(); sColumns.resetMembers(*this); }
//       void createReferences() override {
//           GameData::createReferences();
//           sColumns.beginRow(*this);       // loadColumns when this row starts its file
//           sColumns.readMembers(*this);    // every member column, template first
//       }
//       int32_t speed = 0, hitTicks = 0, kind = 0;
//       RowRef<Table07Data> effect;        // Table07Data may stay forward-declared
//       static const ColumnDef<MyRow> kColumnDefs[my_row_texts::kColumnCount];
//       static ColumnTable<MyRow, my_row_texts::kColumnCount> sColumns;
//   };
//
//   // MyRow.cpp (the initialiser is in class scope, so private members may be named)
//   const ColumnDef<MyRow> MyRow::kColumnDefs[] = {
//       valueColumn<&MyRow::speed>(kSpeed).inherited(),
//       ticksColumn<&MyRow::hitTicks>(kHitMs),
//       keywordColumn<&MyRow::kind>(kKind, kKinds),
//       referenceColumn<&MyRow::effect>(kEffect, 7),
//   };
//   ColumnTable<MyRow, kColumnCount> MyRow::sColumns(MyRow::kColumnDefs, kColumnNames);
//
// Definitions must be listed in id order (checked and reported by loadColumns); the order is the order in which
// readMembers reads them (the template column first), but for the members of columns that hold no value in
// the file, which take their reset values before the others are read: a convert function reads its cell,
// not the row's other members. loadColumns also plans each member's read for the file (MemberRead), so that
// most cells are written without their definition's read function, with the same result. Every factory is constexpr and the tables are
// constant-initialised: no start-up code, no allocation. The kinds of columns:
//   - ColumnDef<Row>::cell(id, type): looked up and checked only; accessors read the cell on demand
//     (cellInt / cellBool / cellFloat / cellText, or GameData::getIntColumn with operator[]).
//   - valueColumn<&Row::m>(id): the cell copied into m; the CSV type follows m's type: int32_t (Int), bool
//     (Bool), float (Float; an Int column is converted), String (Text), and the arrays Array<int32_t>,
//     Array<bool>, Array<float>, Array<String> (one element per line of the record, trailing empty elements
//     dropped: the continuation lines of CsvRow).
//   - ticksColumn<&Row::m>(id): milliseconds to 50 ms battle ticks, integer division truncating toward 0.
//   - keywordColumn<&Row::m>(id, list): the text compared with a fixed word list (KeywordList) giving a
//     small code; a miss is reported as the list says and stores the column's reset value (with
//     .keepOnMiss(): leaves m as it was).
//   - convertedColumn<&Row::m, convert>(id, type): m = convert(cell) for anything else (scaled values,
//     hexadecimal numbers, ...); convert is a function `Value (*)(const CellReader&)`.
//   - referenceColumn<&Row::m>(id, table): the text names a row of table `table` (DataTables::findInTable
//     with the row as the requester: a miss is reported naming the row, an empty cell gives none). m is a
//     RowRef<T> or, for an array column, a RowRefList<T> (empty elements skipped; .keepEmpty() keeps a
//     null in their place so that positions match other columns).
//   - templateColumn<&Row::m>(id): m is a RowRef<Row> naming a row of the row's own table; it is resolved
//     before every other column. Columns marked .inherited() are then read from the template row (see
//     TemplateMode).
// Modifiers: .inherited() (read through the template), .presenceOnly() (report only a missing column, not
// its type), .unchecked() (no report at all), .bareTypeReport() (a missing or mistyped column reported with
// an empty message), .ofType(t), .resetTo(int) / .resetToFloat(f) (the value that
// prepare and reset give the member, and that a keyword miss stores), .silentMiss() (a reference miss is
// not reported), .keepEmpty() (reference lists keep positions), .keepOnMiss() (a keyword code that a miss
// and a reload leave as it was).
//
// Reload: prepare calls resetMembers (or resetForReload), which gives every member of the table its reset
// value (lists are emptied, keeping their capacity), so a reload after which a cell is empty or a keyword
// unknown ends in the same state as a fresh load; resetForReload leaves the keepOnMiss keyword codes,
// which then keep the last value a cell gave them. Members read by readMembers on a missing column get the defaults (0,
// false, 0.0, the empty text, none) without a further report: the column was reported once, by
// loadColumns.
//
// Main thread only, like the rows (the indices are written by loadColumns).

namespace ql {

class CsvTable;

// ---- column lists ----

// Helpers for the X-lists of a texts header: X(Id, "Name") gives the enumerator kId and the text "Name".
#define QL_COLUMN_ID(id, text) k##id,
#define QL_COLUMN_TEXT(id, text) text,

// Battle data gives durations in milliseconds; the battle counts 50 ms ticks.
inline constexpr int32_t kMillisecondsPerTick = 50;

namespace row_columns {
// Empties an array, keeping its capacity.
template <class T>
void truncate(Array<T>& array) {
    while (array.count() > 0) {
        array.removeAt(array.count() - 1);
    }
}
// Empties a list that keeps its room when cleared.
template <class List>
void truncate(List& list) {
    list.clear();
}
} // namespace row_columns

// ---- typed references ----

// The row as its class T, which may be incomplete here (declared elsewhere). Only called for a row known to
// be of class T. Row classes derive from GameData alone (single, non-virtual inheritance), so the GameData
// part starts the object and the address is the same (isRowCastExact checks it for a class).
template <class T>
T* rowCast(GameData* row) {
    return reinterpret_cast<T*>(row);
}
// Whether a row class keeps its GameData part at its start (true for every row class that derives from
// GameData alone); T must be complete here.
template <class T>
bool isRowCastExact(T& object) {
    return static_cast<const void*>(static_cast<GameData*>(&object)) == static_cast<const void*>(&object);
}

// The untyped part of a RowRef: the row and whether it is of the reference's class. A member read that
// only clears a reference (an empty cell) reaches it through this part, whatever T is. Both are kept in one
// word (rows are at least pointer-aligned, so the address's lowest bit holds the class mark): the wide rows
// hold dozens of references, and each is written fresh on every load.
class RowRefBase {
public:
    GameData* row() const { return reinterpret_cast<GameData*>(bits_ & ~kTypedBit); }
    bool isSet() const { return bits_ != 0; }
    void set(GameData* row, bool typed) {
        bits_ = reinterpret_cast<uintptr_t>(row) | (row != nullptr && typed ? kTypedBit : 0);
    }
    void clear() { bits_ = 0; }

protected:
    static constexpr uintptr_t kTypedBit = 1;
    static_assert(alignof(GameData) > kTypedBit, "the class mark needs the address's lowest bit");
    // The row when it is of the reference's class, else null.
    GameData* typedRow() const {
        return (bits_ & kTypedBit) != 0 ? reinterpret_cast<GameData*>(bits_ - kTypedBit) : nullptr;
    }
    bool isTyped() const { return (bits_ & kTypedBit) != 0; }

    uintptr_t bits_ = 0;
};

// A reference to a row of another (or the same) table. It holds the row as GameData and knows whether the
// referenced table's rows are of class T (checked when it is set, through the RowFactory's class ids);
// T may stay forward-declared wherever the reference is held or read, so a row class can hold references
// to classes declared elsewhere.
//
// get() is null when nothing is referenced and also while the referenced table's rows are plain GameData
// rows (their class not registered yet); row() still gives the row found by name.
template <class T>
class RowRef : public RowRefBase {
public:
    T* get() const { return rowCast<T>(typedRow()); }
    operator T*() const { return get(); }
    T* operator->() const { return get(); }
    explicit operator bool() const { return isTyped(); }
};

// A list of references from the elements of an array column. Storage holds the rows: an Array, or a
// list whose room its owner gives (useRoom), such as an effect row's child lists. A storage that keeps a
// mark of its own (mark, setMark) holds the class mark too, so the list is no larger than its storage.
template <class Storage>
concept MarkedRowStorage = requires(Storage& storage, const Storage& held) {
    storage.setMark(true);
    { held.mark() } -> std::convertible_to<bool>;
};

template <class T, class Storage = Array<GameData*>>
class RowRefList {
public:
    int count() const { return rows_.count(); }
    bool isEmpty() const { return rows_.isEmpty(); }
    // Element i typed as T; null outside the list, for a kept empty element, or for untyped rows.
    T* at(int i) const { return isTyped() ? rowCast<T>(rowAt(i)) : nullptr; }
    GameData* rowAt(int i) const { return i >= 0 && i < rows_.count() ? rows_.data()[i] : nullptr; }
    bool isTyped() const {
        if constexpr (kStorageMarks) {
            return rows_.mark();
        } else {
            return typed_;
        }
    }

    void add(GameData* row, bool typed) {
        rows_.add(row);
        if (row != nullptr) {
            setTyped(typed);
        }
    }
    // Room for n elements, made before they are added one by one.
    void reserve(int n) { rows_.reserveUnset(n); }
    // Empties the list, keeping its capacity.
    void clear() {
        row_columns::truncate(rows_);
        setTyped(false);
    }
    // Empties the list and gives it `capacity` places at `room` (a storage whose room its owner gives).
    void useRoom(GameData** room, int capacity) {
        rows_.useRoom(room, capacity);
        setTyped(false);
    }

private:
    static constexpr bool kStorageMarks = MarkedRowStorage<Storage>;
    struct NoMark {};

    void setTyped(bool typed) {
        if constexpr (kStorageMarks) {
            rows_.setMark(typed);
        } else {
            typed_ = typed;
        }
    }

    Storage rows_;
    [[no_unique_address]] std::conditional_t<kStorageMarks, NoMark, bool> typed_{};
};

// ---- keywords ----

struct KeywordEntry {
    const char* word;
    int32_t code;
};

enum class KeywordCase : uint8_t {
    Exact,      // byte for byte
    IgnoreCase, // ignoring ASCII case
};

// What a text that matches no word does (besides storing the column's reset value).
enum class KeywordMiss : uint8_t {
    Silent,
    Debug, // debugLog naming the list, the text, the row and the file
    Error, // reportError with the same message
};

// A fixed word list giving small integer codes; the first matching word wins (linear: the lists are short
// and are read once per row and load).
struct KeywordList {
    const KeywordEntry* entries = nullptr;
    int count = 0;
    KeywordCase match = KeywordCase::Exact;
    KeywordMiss onMiss = KeywordMiss::Silent;
    // Whether an empty cell is a miss too (reported as above); otherwise it silently stores the reset value.
    bool emptyIsMiss = false;
    // The list's name in messages.
    const char* what = "";

    // The code of the first word equal to text; false (code unchanged) when none is.
    bool find(const String& text, int32_t& code) const;
    bool find(const char* text, int32_t& code) const;
    // The same for a text given as bytes, compared whole as its String would be (zero bytes included).
    bool find(std::string_view text, int32_t& code) const;
};

template <int N>
constexpr KeywordList keywordList(const KeywordEntry (&entries)[N], KeywordCase match, KeywordMiss onMiss,
                                  const char* what, bool emptyIsMiss = false) {
    return KeywordList{entries, N, match, onMiss, emptyIsMiss, what};
}

// ---- column definitions ----

// What loadColumns checks of a column.
enum class ColumnCheck : uint8_t {
    None,     // looked up without a report (a missing column reads the defaults)
    Presence, // a missing column is reported
    Type,     // a missing column, or one of another type, is reported
    BareType, // the same, each through reportError with an empty message and the hook
};

// What reading a member of a missing column reports for each row, besides what loadColumns reported.
enum class MissingPerRow : uint8_t {
    None,         // nothing more: the column was reported once per load (as ColumnCheck says)
    Report,       // reported again for each row (an error report with an empty text)
    LogAndReport, // looked up by name for each row: a debug line naming column and file, then the report
};

// Where a column is read from when the row names a template row.
enum class CellSource : uint8_t {
    Own,
    Template,
};

// How a template row supplies the columns marked inherited.
enum class TemplateMode : uint8_t {
    WholeValue, // the template's cell replaces the row's own, filled or not
    EmptyCells, // the template's cell is used where the row's own cell is empty
};

enum class ColumnRole : uint8_t {
    Cell,     // looked up only
    Member,   // read into a member by readMembers
    Template, // the template reference, read first
};

// What reading an empty cell (or a missing column) gives a member, when it is known: readMembers then
// leaves the reading out for a column that holds no value at all in the loaded file (the member gets its
// reset value, which is the same).
enum class EmptyRead : uint8_t {
    Unknown, // a conversion or a function of the row class: the cell is always read
    Zero,    // 0, false, 0.0, the empty text, no row, an empty list
    Keyword, // the code the keyword list gives an empty text
};

// How readMembers may read a member without its definition's read function, straight from the column
// (set by the factories from the member's type; the rest always take the call). Only the common cells take
// this way: a number of the column's type, a text, a keyword the list holds and an empty reference;
// anything else (a converted number, arrays, a keyword miss, a filled reference) is read through the
// definition.
enum class MemberRead : uint8_t {
    Call,      // always through the definition's read function
    Int,       // int32_t member of a valueColumn
    Ticks,     // int32_t member of a ticksColumn
    Bool,      // bool member of a valueColumn
    Float,     // float member of a valueColumn (a Float column; an Int column is converted by the call)
    Text,      // String member of a valueColumn
    Keyword,   // int32_t member of a keywordColumn: a word of the list gives its code; an empty cell gives
               // the reset value when that is what the list gives it without a report
    Reference, // RowRef member of a referenceColumn: an empty cell names no row
};

// The non-template part of a definition (what the readers see).
struct ColumnInfo {
    int32_t id = 0;
    CsvColumnType type = CsvColumnType::Text;
    ColumnCheck check = ColumnCheck::Type;
    CellSource source = CellSource::Own;
    ColumnRole role = ColumnRole::Cell;
    bool silentMiss = false; // references: looked up without a requester
    bool keepEmpty = false;  // reference lists: a null for an empty or unknown element
    int16_t table = 0;       // references: the target table (0: the row's own table)
    int32_t resetInt = 0;    // ints, bools, keyword codes: the reset value
    bool keepOnMiss = false; // keywords: a text the list lacks (an empty one too) leaves the code as it was
    MissingPerRow missingPerRow = MissingPerRow::None;
    float resetFloat = 0.0f; // floats: the reset value
    const KeywordList* keywords = nullptr;
    EmptyRead emptyRead = EmptyRead::Unknown;
};

// Where the cells of a source row lie: its record, its table's columns and its first line, found once per
// row so that the cells read from it cost a column lookup each (RowCells::of).
struct RowCells {
    const GameData* source = nullptr;
    const CsvRow* record = nullptr;
    CsvColumn* const* columns = nullptr; // the record's table's columns (null for a detached row)
    int columnCount = 0;
    int line = 0;

    static RowCells of(const GameData* source);
    // The column `column` of the record's table: null for a detached row or -1 (silently); any other index
    // outside the table is reported as the table reports it.
    const CsvColumn* column(int column) const {
        if (static_cast<unsigned>(column) < static_cast<unsigned>(columnCount)) {
            return columns[column];
        }
        return column == -1 || record == nullptr ? nullptr : columnOutside(column);
    }

private:
    const CsvColumn* columnOutside(int column) const;
};

// One cell being read: the column of a source row (the row itself, or its template), for a row.
class CellReader {
public:
    CellReader(GameData& row, const GameData* source, int column, const char* columnName, const ColumnInfo& info)
        : CellReader(row, RowCells::of(source), column, columnName, info) {}
    CellReader(GameData& row, const RowCells& cells, int column, const char* columnName, const ColumnInfo& info)
        : row_(row), source_(cells.source), record_(cells.record), values_(cells.column(column)), line_(cells.line),
          column_(column), columnName_(columnName), info_(info) {}

    GameData& row() const { return row_; }
    const GameData* source() const { return source_; }
    int column() const { return column_; }
    const char* columnName() const { return columnName_; }
    const ColumnInfo& info() const { return info_; }
    // For a member of a missing column read for each row (ColumnInfo::missingPerRow): its report.
    void noteMissing() const {
        if (column_ < 0 && info_.missingPerRow != MissingPerRow::None) [[unlikely]] {
            reportMissingForRow();
        }
    }

    // The value on the source row's first line: the defaults (0, false, 0.0, the empty text) for a missing
    // column or a detached row. asFloat converts an Int column.
    bool isEmpty() const;
    int32_t asInt() const {
        if (values_ == nullptr) {
            return 0;
        }
        values_->prefetchLine(line_ + kLinesAhead);
        return values_->getInt(line_);
    }
    bool asBool() const {
        if (values_ == nullptr) {
            return false;
        }
        values_->prefetchLine(line_ + kLinesAhead);
        return values_->getBool(line_);
    }
    float asFloat() const;
    const String& asText() const;
    // Elements of the source row's array in the column (trailing empty ones dropped), and element i.
    int arraySize() const;
    int32_t intAt(int i) const;
    bool boolAt(int i) const;
    float floatAt(int i) const;
    const String& textAt(int i) const;
    // The same two texts as bytes, without making the column's Strings (valid while the table is unchanged).
    std::string_view asTextView() const {
        if (values_ == nullptr) {
            return {};
        }
        values_->prefetchLine(line_ + kLinesAhead);
        return values_->getTextView(line_);
    }
    std::string_view textViewAt(int i) const;

    // The code of a text in the column's keyword list; a miss is reported as the list says and gives the
    // definition's reset value, or `kept` (the member's value before the read) for a keepOnMiss column.
    int32_t keywordCode(const String& text, int32_t kept) const;
    // The code of the cell's own text (read as bytes: the column's Strings are not made for it).
    int32_t keywordCode(int32_t kept) const;
    // The codes of every element of the source row's array in `list` (0 for a text not in it), into out.
    void arrayKeywordCodes(const KeywordList& list, Array<int32_t>& out) const;
    // The row named `name` in the column's target table, with the row as the requester (none with
    // silentMiss). typed tells whether that table's rows are of the class classId. A found row of a table
    // whose rows are of another registered class is reported and gives null.
    GameData* findRow(const String& name, const void* classId, bool& typed) const;
    GameData* findRow(std::string_view name, const void* classId, bool& typed) const;

private:
    // How many lines ahead of a row's first line its cells are fetched: the rows of a table are read one
    // after another, and a cache line holds the values of 8 to 64 lines.
    static constexpr int kLinesAhead = 16;

    // The lines of the source row's record, counted on first use (0 for a detached row).
    int span() const;
    [[gnu::cold]] void reportMissingForRow() const;

    GameData& row_;
    const GameData* source_;
    const CsvRow* record_;
    const CsvColumn* values_; // the column on the source row's table, or null (missing column, detached row)
    int line_;                // the source row's first line
    int column_;
    const char* columnName_;
    const ColumnInfo& info_;
    mutable int span_ = -1;
};

template <class Row>
struct ColumnDef {
    using ReadFunction = void (*)(Row& row, const CellReader& cell);
    using ResetFunction = void (*)(Row& row, const ColumnInfo& info);
    using TemplateFunction = const GameData* (*)(const Row& row);
    using OffsetFunction = int32_t (*)(const Row& row);

    ColumnInfo info;
    ReadFunction read = nullptr;
    ResetFunction reset = nullptr;
    TemplateFunction templateOf = nullptr;
    // The member's place in the row, in bytes from its start (the same in every row of the class), and how
    // readMembers may read it without the call (see MemberRead).
    OffsetFunction offsetOf = nullptr;
    MemberRead direct = MemberRead::Call;

    // A column that is only looked up and checked.
    static constexpr ColumnDef cell(int id, CsvColumnType type) {
        ColumnDef def;
        def.info.id = id;
        def.info.type = type;
        return def;
    }

    constexpr ColumnDef inherited() const { return with([](ColumnInfo& i) { i.source = CellSource::Template; }); }
    constexpr ColumnDef presenceOnly() const { return with([](ColumnInfo& i) { i.check = ColumnCheck::Presence; }); }
    constexpr ColumnDef unchecked() const { return with([](ColumnInfo& i) { i.check = ColumnCheck::None; }); }
    constexpr ColumnDef bareTypeReport() const { return with([](ColumnInfo& i) { i.check = ColumnCheck::BareType; }); }
    constexpr ColumnDef silentMiss() const { return with([](ColumnInfo& i) { i.silentMiss = true; }); }
    constexpr ColumnDef keepEmpty() const { return with([](ColumnInfo& i) { i.keepEmpty = true; }); }
    // A column looked up by name for each row it is read for: no report when the file is loaded; a row
    // read from a file without it writes a debug line naming column and file, and reports.
    constexpr ColumnDef byNameEachRow() const {
        return with([](ColumnInfo& i) {
            i.check = ColumnCheck::None;
            i.missingPerRow = MissingPerRow::LogAndReport;
        });
    }
    // A missing column, reported once per load as checked, is reported again for each row read.
    constexpr ColumnDef reportedEachRow() const {
        return with([](ColumnInfo& i) { i.missingPerRow = MissingPerRow::Report; });
    }
    // Keywords: a miss leaves the code as it was, and a reload (resetForReload) does not reset it.
    constexpr ColumnDef keepOnMiss() const { return with([](ColumnInfo& i) { i.keepOnMiss = true; }); }
    constexpr ColumnDef ofType(CsvColumnType type) const {
        ColumnDef def = *this;
        def.info.type = type;
        return def;
    }
    constexpr ColumnDef resetTo(int32_t value) const {
        ColumnDef def = *this;
        def.info.resetInt = value;
        return def;
    }
    constexpr ColumnDef resetToFloat(float value) const {
        ColumnDef def = *this;
        def.info.resetFloat = value;
        return def;
    }

private:
    template <class Change>
    constexpr ColumnDef with(Change change) const {
        ColumnDef def = *this;
        change(def.info);
        return def;
    }
};

// ---- the table ----

namespace row_columns {
// Looks one column up in the table as its ColumnDef says (reports per ColumnCheck); its index or -1.
int lookUpColumn(const CsvTable& table, const char* name, const ColumnInfo& info);
// Reported once per load when a definition list is out of id order (a programming error).
void reportDefOrder(const char* firstName, int position, int id);
bool startsFile(const GameData& row);
// Whether reading an empty cell of the column gives the member its reset value, with no report (see
// EmptyRead): then a column without any value need not be read.
bool emptyReadsAsReset(const ColumnInfo& info);
// The column `column` of the table when it holds no value at all and reading it for `info` would only
// give the member its reset value; null otherwise (a missing column: see ColumnTable::loadColumns).
const CsvColumn* wholeEmptyColumn(const CsvTable& table, int column, const ColumnInfo& info);
CsvColumn* const* typedColumnsOf(const CsvTable& table, int& count);
// What a plan made from a table's columns holds while it stays the same: the table, its names stamp and
// its values stamp (CsvTable::getNamesStamp, getValuesStamp). A detached record gives no table.
struct ValuesMark {
    const CsvTable* table = nullptr;
    uint64_t names = 0;
    uint64_t values = 0;
    bool operator==(const ValuesMark&) const = default;
};
ValuesMark valuesMarkOf(const CsvTable& table);
ValuesMark valuesMarkOf(const CsvRow* record);
// The lines of a record (CsvRow::getSpan).
int recordSpan(const CsvRow* record);
bool isCellEmpty(const GameData& row, int column);
int32_t readInt(const GameData& row, int column);
bool readBool(const GameData& row, int column);
float readFloat(const GameData& row, int column);
const String& readText(const GameData& row, int column);
// A String of a cell's bytes (made from the kept bytes: the column's own Strings are not made for it).
String cellText(std::string_view bytes);
void assignCellText(String& target, std::string_view bytes);
} // namespace row_columns

template <class Row, int N>
class ColumnTable {
public:
    static_assert(N < 32768, "column ids fit the read lists");

    constexpr ColumnTable(const ColumnDef<Row> (&defs)[N], const char* const (&names)[N],
                          TemplateMode mode = TemplateMode::WholeValue)
        : defs_(defs), names_(names), mode_(mode) {
        for (int i = 0; i < N; ++i) {
            index_[i] = -1;
            if (defs[i].read == nullptr) {
                continue;
            }
            if (defs[i].info.role == ColumnRole::Template) {
                templateIds_[templateCount_++] = static_cast<int16_t>(i);
            } else {
                memberIds_[memberCount_++] = static_cast<int16_t>(i);
            }
        }
    }

    // The same, with the member columns of `readOrder` read (after the template) in that order, before
    // the other members, which follow in id order: for rows whose reports come in the order of their steps.
    constexpr ColumnTable(const ColumnDef<Row> (&defs)[N], const char* const (&names)[N],
                          std::initializer_list<int> readOrder, TemplateMode mode = TemplateMode::WholeValue)
        : ColumnTable(defs, names, mode) {
        int16_t ordered[N] = {};
        bool placed[N] = {};
        int count = 0;
        for (const int id : readOrder) {
            if (id >= 0 && id < N && defs[id].read != nullptr && defs[id].info.role != ColumnRole::Template &&
                !placed[id]) {
                ordered[count++] = static_cast<int16_t>(id);
                placed[id] = true;
            }
        }
        for (int k = 0; k < memberCount_; ++k) {
            if (!placed[memberIds_[k]]) {
                ordered[count++] = memberIds_[k];
            }
        }
        for (int k = 0; k < memberCount_; ++k) {
            memberIds_[k] = ordered[k];
        }
    }

    static constexpr int count() { return N; }
    const char* name(int id) const { return id >= 0 && id < N ? names_[id] : ""; }
    const ColumnDef<Row>& def(int id) const { return defs_[id]; }
    TemplateMode templateMode() const { return mode_; }

    // The column's index in the loaded file; -1 when it is missing (or id is no column).
    int operator[](int id) const { return id >= 0 && id < N ? index_[id] : -1; }

    // loadColumns when the row's record starts on line 0 (the first row of a newly loaded file).
    void beginRow(const Row& row) {
        if (row_columns::startsFile(row)) {
            loadColumns(*row.getCsvTable());
        }
    }

    // Looks every column up by name and checks it as its definition says.
    void loadColumns(const CsvTable& table) {
        bool orderReported = false;
        for (int i = 0; i < N; ++i) {
            if (defs_[i].info.id != i && !orderReported) {
                row_columns::reportDefOrder(names_[0], i, defs_[i].info.id);
                orderReported = true;
            }
            index_[i] = row_columns::lookUpColumn(table, names_[i], defs_[i].info);
        }
        // The member columns without a value in this file: readMembers gives their members the reset value
        // without a read, while the file's columns and these columns' values are the ones seen here.
        emptyIn_ = row_columns::typedColumnsOf(table, emptyInCount_);
        for (int k = 0; k < memberCount_; ++k) {
            const int i = memberIds_[k];
            emptyColumn_[i] = nullptr;
            resetOnly_[i] = false;
            const bool emptyIsReset = row_columns::emptyReadsAsReset(defs_[i].info);
            if (emptyIsReset) {
                if (index_[i] < 0 && defs_[i].info.missingPerRow == MissingPerRow::None) {
                    resetOnly_[i] = true; // missing: read as empty
                } else if (const CsvColumn* column = row_columns::wholeEmptyColumn(table, index_[i], defs_[i].info)) {
                    emptyColumn_[i] = column;
                    emptyVersion_[i] = column->getVersion();
                    resetOnly_[i] = true;
                }
            }
            // How the rows of this file read the member: straight from its column where the definition
            // allows it, else through the definition (a missing column that is not read as empty; for a
            // keyword, an empty cell that the list reports or finds, and a word the list lacks).
            MemberRead direct = defs_[i].offsetOf != nullptr ? defs_[i].direct : MemberRead::Call;
            if (index_[i] < 0 && !resetOnly_[i]) {
                direct = MemberRead::Call;
            }
            direct_[i] = direct;
            emptyByCall_[i] = direct == MemberRead::Keyword && !emptyIsReset;
        }
        planDirectReads(table);
    }

    // Every member of the table back to its reset value.
    void resetMembers(Row& row) const {
        for (int i = 0; i < N; ++i) {
            if (defs_[i].reset != nullptr) {
                defs_[i].reset(row, defs_[i].info);
            }
        }
    }
    // The same before the row is read again from a reloaded file, but for the keyword codes marked
    // keepOnMiss: they keep their value until a cell gives another.
    void resetForReload(Row& row) const {
        for (int i = 0; i < N; ++i) {
            if (defs_[i].reset != nullptr && !defs_[i].info.keepOnMiss) {
                defs_[i].reset(row, defs_[i].info);
            }
        }
    }

    // Reads every member column of the row: the template column first, then the others in id order (or the
    // read order given),
    // those marked inherited from the template row when there is one.
    // The row's cells and its template's are located once; the definitions without a member are skipped.
    // A member whose column holds no value in the file of its source row gets its reset value without a
    // read (what the read would give: see EmptyRead).
    void readMembers(Row& row) const {
        const RowCells own = RowCells::of(&row);
        const GameData* templateRow = nullptr;
        for (int k = 0; k < templateCount_; ++k) {
            const int i = templateIds_[k];
            const ColumnDef<Row>& s = defs_[i];
            s.read(row, CellReader(row, own, index_[i], names_[i], s.info));
            templateRow = s.templateOf(row);
        }
        if (templateRow == nullptr) {
            if (seenFile(own)) {
                if (!readPlanned<false>(row, own, nullptr)) {
                    readThroughDefinitions(row, own);
                }
                return;
            }
            for (int k = 0; k < memberCount_; ++k) {
                const int i = memberIds_[k];
                defs_[i].read(row, CellReader(row, own, index_[i], names_[i], defs_[i].info));
            }
            return;
        }
        const RowCells inherited = RowCells::of(templateRow);
        const bool ownKnown = seenFile(own);
        const bool inheritedKnown = seenFile(inherited);
        if (ownKnown && inheritedKnown && readPlanned<true>(row, own, &inherited)) {
            return;
        }
        for (int k = 0; k < memberCount_; ++k) {
            const int i = memberIds_[k];
            const ColumnDef<Row>& s = defs_[i];
            const RowCells* source = &own;
            bool known = ownKnown;
            if (s.info.source == CellSource::Template &&
                (mode_ == TemplateMode::WholeValue || row_columns::isCellEmpty(row, index_[i]))) {
                source = &inherited;
                known = inheritedKnown;
            }
            if (known && holdsNoValue(*source, i)) {
                s.reset(row, s.info);
                continue;
            }
            s.read(row, CellReader(row, *source, index_[i], names_[i], s.info));
        }
    }

    // The cell of a column on the row's first line, without a report (defaults for a missing column).
    int32_t cellInt(const GameData& row, int id) const { return row_columns::readInt(row, (*this)[id]); }
    bool cellBool(const GameData& row, int id) const { return row_columns::readBool(row, (*this)[id]); }
    float cellFloat(const GameData& row, int id) const { return row_columns::readFloat(row, (*this)[id]); }
    const String& cellText(const GameData& row, int id) const { return row_columns::readText(row, (*this)[id]); }

private:
    // readMembers for a row whose cells, and its template's (`inherited`, null for a row without one), lie
    // in the columns loadColumns looked at: one pass over the member columns in the order of their
    // definitions, each read from the row or its template as readMembers chooses. A member planned by
    // loadColumns (planDirectReads) is written straight from the values it saw, while its column is the
    // one it saw at the version it saw; any other member, or one whose column changed since, is read or
    // reset through its definition as before. What each member gets is what its definition's read or
    // reset gives it. False, before any member is read, when a column without a value changed since the
    // plan: then the caller reads the row through the definitions. (A row without a template is read by
    // its own copy, without the choice of source per member.)
    template <bool WithTemplate>
    [[gnu::noinline]] bool readPlanned(Row& row, const RowCells& own, const RowCells* inherited) const {
        if (!planOffsetsKnown_) {
            learnOffsets(row);
        }
        char* const base = reinterpret_cast<char*>(&row);
        CsvColumn* const* const columns = own.columns; // the template's too: the same file
        const bool unchanged = planMark_.table != nullptr && row_columns::valuesMarkOf(own.record) == planMark_;
        // The members whose columns hold no value first: they only take their reset values, which no
        // other member's read depends on (from the row or its template alike: the column holds none).
        for (int k = 0; k < resetCount_; ++k) {
            const DirectRead& plan = resets_[k];
            if (!unchanged && plan.column >= 0) {
                const CsvColumn* values = columns[plan.column];
                if (values != plan.values || values->getVersion() != plan.version) {
                    return false;
                }
            }
            resetPlanned(base + plan.offset, plan);
        }
        const uint32_t ownLine = static_cast<uint32_t>(own.line);
        const uint32_t inheritedLine = inherited != nullptr ? static_cast<uint32_t>(inherited->line) : 0;
        int ownSpan = -1; // the records' lines, counted for their first Float member
        int inheritedSpan = -1;
        for (int k = 0; k < readCount_; ++k) {
            DirectRead& plan = reads_[k];
            const int i = plan.id;
            const RowCells* source = &own;
            uint32_t line = ownLine;
            int* span = &ownSpan;
            if (WithTemplate && defs_[i].info.source == CellSource::Template &&
                (mode_ == TemplateMode::WholeValue || row_columns::isCellEmpty(row, index_[i]))) {
                source = inherited;
                line = inheritedLine;
                span = &inheritedSpan;
            }
            if (plan.how != MemberRead::Call) {
                if (unchanged) {
                    if (line < plan.lines && readDirect(base + plan.offset, plan, line, *source, *span)) {
                        continue;
                    }
                } else {
                    const CsvColumn* values = columns[plan.column];
                    if (values == plan.values && values->getVersion() == plan.version && line < plan.lines &&
                        readDirect(base + plan.offset, plan, line, *source, *span)) {
                        continue;
                    }
                }
            }
            readThroughDefinition(row, *source, i);
        }
        return true;
    }

    // Member column i read or reset through its definition, as readMembers reads a row of the file it
    // looked at from `source` (the row's cells or its template's).
    void readThroughDefinition(Row& row, const RowCells& source, int i) const {
        const ColumnDef<Row>& def = defs_[i];
        if (holdsNoValue(source, i)) {
            def.reset(row, def.info);
        } else {
            def.read(row, CellReader(row, source, index_[i], names_[i], def.info));
        }
    }
    void readThroughDefinitions(Row& row, const RowCells& own) const {
        for (int k = 0; k < memberCount_; ++k) {
            readThroughDefinition(row, own, memberIds_[k]);
        }
    }

    // What loadColumns planned for one member column: how the member is read (Call: through its
    // definition), from which column (-1: missing), the column object, its version and line count then, and
    // its values when they are numbers of the member's type.
    struct DirectRead {
        const CsvColumn* values = nullptr;
        const void* stored = nullptr;
        uint32_t version = 0;
        uint32_t lines = 0;
        int32_t column = -1;
        int32_t offset = 0;     // the member's place in the row (once the places are known)
        uint32_t resetBits = 0; // the reset value of a number member, as the bytes it stores
        int16_t id = 0;
        MemberRead how = MemberRead::Call;
        bool resetOnly = false;
        bool emptyByCall = false; // keywords: an empty cell is read through the definition
        // Keywords: the bytes of the last cell whose word the list found (they stay where they are while
        // the column is at the version planned) and its code.
        const char* foundWord = nullptr;
        size_t foundSize = 0;
        int32_t foundCode = 0;
    };

    // The plan of every member column for the file loadColumns looked at.
    void planDirectReads(const CsvTable& table) {
        planMark_ = row_columns::valuesMarkOf(table);
        resetCount_ = 0;
        readCount_ = 0;
        planOffsetsKnown_ = offsetsKnown_;
        int count = 0;
        CsvColumn* const* columns = row_columns::typedColumnsOf(table, count);
        for (int k = 0; k < memberCount_; ++k) {
            const int i = memberIds_[k];
            DirectRead plan;
            plan.id = static_cast<int16_t>(i);
            plan.offset = offset_[i];
            const ColumnInfo& info = defs_[i].info;
            if (direct_[i] == MemberRead::Float) {
                std::memcpy(&plan.resetBits, &info.resetFloat, sizeof(float));
            } else {
                plan.resetBits = static_cast<uint32_t>(info.resetInt);
            }
            plan.how = direct_[i];
            plan.resetOnly = resetOnly_[i];
            plan.emptyByCall = emptyByCall_[i];
            plan.column = index_[i];
            if (plan.how != MemberRead::Call && plan.column >= 0) {
                const CsvColumn* values = columns[plan.column];
                plan.values = values;
                if (values == nullptr) {
                    plan.how = MemberRead::Call;
                } else {
                    plan.version = values->getVersion();
                    plan.lines = static_cast<uint32_t>(values->getValueCount());
                    switch (plan.how) {
                    case MemberRead::Int:
                    case MemberRead::Ticks:
                        plan.stored = values->storedInts();
                        break;
                    case MemberRead::Bool:
                        plan.stored = values->storedBools();
                        break;
                    case MemberRead::Float:
                        plan.stored = values->storedFloats(); // an Int column is converted by the call
                        break;
                    default:
                        // Texts of another type's column are read through the definition.
                        if (!values->isTextType()) {
                            plan.how = MemberRead::Call;
                        }
                        break;
                    }
                }
            }
            // A planned member of a column without a value only takes its reset value; every other one,
            // planned or not, is read in the order of the definitions.
            if (plan.resetOnly && plan.how != MemberRead::Call) {
                resets_[resetCount_++] = plan;
            } else {
                reads_[readCount_++] = plan;
            }
        }
    }

    // The member at `member` given what the definition's read gives for the cell on the row's first line
    // (inside the column's values), when that needs no call; false (nothing written) when the definition
    // must read it.
    [[gnu::always_inline]] bool readDirect(char* member, DirectRead& plan, uint32_t line, const RowCells& own, int& span) const {
        const uint32_t ahead = std::min(line + kLinesAhead, plan.lines - 1);
        switch (plan.how) {
        case MemberRead::Int:
        case MemberRead::Ticks: {
            const int32_t* stored = static_cast<const int32_t*>(plan.stored);
            if (stored == nullptr) {
                return false;
            }
            __builtin_prefetch(stored + ahead);
            const int32_t value = stored[line] == kCsvEmptyInt ? 0 : stored[line];
            *reinterpret_cast<int32_t*>(member) = plan.how == MemberRead::Int ? value : value / kMillisecondsPerTick;
            return true;
        }
        case MemberRead::Bool: {
            const uint8_t* stored = static_cast<const uint8_t*>(plan.stored);
            if (stored == nullptr) {
                return false;
            }
            __builtin_prefetch(stored + ahead);
            *reinterpret_cast<bool*>(member) = stored[line] == 1;
            return true;
        }
        case MemberRead::Float: {
            const float* stored = static_cast<const float*>(plan.stored);
            if (stored == nullptr) {
                return false;
            }
            // A detached record reads 0: the definition's way.
            if (span < 0) {
                span = row_columns::recordSpan(own.record);
            }
            if (span == 0) {
                return false;
            }
            __builtin_prefetch(stored + ahead);
            *reinterpret_cast<float*>(member) = stored[line] == kCsvEmptyFloat ? 0.0f : stored[line];
            return true;
        }
        case MemberRead::Text:
        case MemberRead::Keyword:
        case MemberRead::Reference:
            break;
        case MemberRead::Call:
            return false;
        }
        // A text cell: empty or filled (readFilledText).
        if (!plan.values->isTextEmptyAt(static_cast<int>(line), static_cast<int>(ahead))) {
            return readFilledText(member, plan, line);
        }
        switch (plan.how) {
        case MemberRead::Text:
            reinterpret_cast<String*>(member)->clearToEmpty();
            return true;
        case MemberRead::Keyword:
            if (plan.emptyByCall) {
                return false;
            }
            *reinterpret_cast<int32_t*>(member) = defs_[plan.id].info.resetInt;
            return true;
        case MemberRead::Reference:
            reinterpret_cast<RowRefBase*>(member)->clear();
            return true;
        default:
            return false;
        }
    }

    // The member of a filled text cell (inside the column's values) as readDirect reads it: a text member
    // made from the cell's bytes, a keyword member given the code of the word the cell holds; false
    // (nothing written) for anything else (a keyword the list lacks, a name to look up).
    bool readFilledText(char* member, DirectRead& plan, uint32_t line) const {
        switch (plan.how) {
        case MemberRead::Text:
            row_columns::assignCellText(*reinterpret_cast<String*>(member),
                                        plan.values->getTextView(static_cast<int>(line)));
            return true;
        case MemberRead::Keyword: {
            // Neighbouring rows mostly hold the same word: the last word found is compared first (not
            // while rows of the class read on several threads at once).
            const std::string_view text = plan.values->getTextView(static_cast<int>(line));
            if (DataTable::isReadingApart()) [[unlikely]] {
                const KeywordList* list = defs_[plan.id].info.keywords;
                int32_t code = 0;
                if (list == nullptr || !list->find(text, code)) {
                    return false;
                }
                *reinterpret_cast<int32_t*>(member) = code;
                return true;
            }
            int32_t code = plan.foundCode;
            if (plan.foundWord == nullptr || text.size() != plan.foundSize ||
                std::memcmp(text.data(), plan.foundWord, text.size()) != 0) {
                const KeywordList* list = defs_[plan.id].info.keywords;
                if (list == nullptr || !list->find(text, code)) {
                    return false;
                }
                plan.foundWord = text.data();
                plan.foundSize = text.size();
                plan.foundCode = code;
            }
            *reinterpret_cast<int32_t*>(member) = code;
            return true;
        }
        default:
            return false;
        }
    }

    // A planned member of a column without a value: its reset value (what its definition's reset
    // gives it, stored from the plan).
    static void resetPlanned(char* member, const DirectRead& plan) {
        switch (plan.how) {
        case MemberRead::Int:
        case MemberRead::Ticks:
        case MemberRead::Keyword:
        case MemberRead::Float:
            std::memcpy(member, &plan.resetBits, sizeof(int32_t));
            break;
        case MemberRead::Bool:
            *reinterpret_cast<bool*>(member) = plan.resetBits != 0;
            break;
        case MemberRead::Text:
            reinterpret_cast<String*>(member)->clearToEmpty();
            break;
        case MemberRead::Reference:
            reinterpret_cast<RowRefBase*>(member)->clear();
            break;
        case MemberRead::Call:
            break;
        }
    }

    // The members' places, the same in every row of the class: taken from the first row read, and given
    // to the plan of the file being read.
    void learnOffsets(const Row& row) const {
        for (int i = 0; i < N; ++i) {
            offset_[i] = defs_[i].offsetOf != nullptr ? defs_[i].offsetOf(row) : 0;
        }
        offsetsKnown_ = true;
        for (int k = 0; k < resetCount_; ++k) {
            resets_[k].offset = offset_[resets_[k].id];
        }
        for (int k = 0; k < readCount_; ++k) {
            reads_[k].offset = offset_[reads_[k].id];
        }
        planOffsetsKnown_ = true;
    }

    // How many lines ahead of a row's first line its cells are fetched (as CellReader fetches them).
    static constexpr int kLinesAhead = 16;

    // Whether the cells lie in the columns loadColumns looked at.
    bool seenFile(const RowCells& cells) const {
        return cells.columns != nullptr && cells.columns == emptyIn_ && cells.columnCount == emptyInCount_;
    }
    // Whether member column i holds no value, as loadColumns found it and unchanged since (cells of the
    // file it looked at).
    bool holdsNoValue(const RowCells& cells, int i) const {
        if (!resetOnly_[i]) {
            return false;
        }
        const int column = index_[i];
        if (column < 0) {
            return true;
        }
        const CsvColumn* values = cells.columns[column];
        return values == emptyColumn_[i] && values->getVersion() == emptyVersion_[i];
    }

    const ColumnDef<Row>* defs_;
    const char* const* names_;
    TemplateMode mode_;
    int32_t index_[N];
    // What loadColumns found of the member columns in the last file it looked at (emptyIn_: its columns):
    // resetOnly_ for a column that holds no value (emptyColumn_, at version emptyVersion_) or is missing.
    CsvColumn* const* emptyIn_ = nullptr;
    int emptyInCount_ = 0;
    const CsvColumn* emptyColumn_[N] = {};
    uint32_t emptyVersion_[N] = {};
    bool resetOnly_[N] = {};
    // How each member is read from the columns of that file (loadColumns), and where it lies in the row.
    MemberRead direct_[N] = {};
    bool emptyByCall_[N] = {}; // keywords: an empty cell is read through the definition
    mutable DirectRead resets_[N] = {};
    mutable DirectRead reads_[N] = {};
    int resetCount_ = 0;
    int readCount_ = 0;
    // The file the plan was made from, as it was then: while it is the same, every planned column is the
    // one planned at the version planned, and readPlanned does not check them one by one.
    row_columns::ValuesMark planMark_;
    mutable bool planOffsetsKnown_ = false;
    mutable int32_t offset_[N] = {};
    mutable bool offsetsKnown_ = false;
    // The definitions readMembers reads, in id order: the template references, then the member columns.
    int16_t templateIds_[N] = {};
    int16_t memberIds_[N] = {};
    int templateCount_ = 0;
    int memberCount_ = 0;
};

// ---- factories ----

namespace row_columns {

template <class M>
struct MemberOf;
template <class C, class V>
struct MemberOf<V C::*> {
    using Class = C;
    using Value = V;
};

template <class T>
struct RefTraits {
    static constexpr bool kSingle = false;
    static constexpr bool kList = false;
};
template <class T>
struct RefTraits<RowRef<T>> {
    using Target = T;
    static constexpr bool kSingle = true;
    static constexpr bool kList = false;
};
template <class T>
struct RefTraits<RowRefList<T>> {
    using Target = T;
    static constexpr bool kSingle = false;
    static constexpr bool kList = true;
};

template <class>
inline constexpr bool kUnsupported = false;

template <class V>
constexpr CsvColumnType typeOfValue() {
    if constexpr (std::is_same_v<V, int32_t> || std::is_same_v<V, Array<int32_t>>) {
        return CsvColumnType::Int;
    } else if constexpr (std::is_same_v<V, bool> || std::is_same_v<V, Array<bool>>) {
        return CsvColumnType::Bool;
    } else if constexpr (std::is_same_v<V, float> || std::is_same_v<V, Array<float>>) {
        return CsvColumnType::Float;
    } else if constexpr (std::is_same_v<V, String> || std::is_same_v<V, Array<String>>) {
        return CsvColumnType::Text;
    } else {
        static_assert(kUnsupported<V>, "valueColumn: member type without a CSV type");
        return CsvColumnType::Text;
    }
}

template <auto M>
void readValue(typename MemberOf<decltype(M)>::Class& row, const CellReader& cell) {
    using V = typename MemberOf<decltype(M)>::Value;
    V& member = row.*M;
    cell.noteMissing();
    if constexpr (std::is_same_v<V, int32_t>) {
        member = cell.asInt();
    } else if constexpr (std::is_same_v<V, bool>) {
        member = cell.asBool();
    } else if constexpr (std::is_same_v<V, float>) {
        member = cell.asFloat();
    } else if constexpr (std::is_same_v<V, String>) {
        assignCellText(member, cell.asTextView());
    } else {
        const int n = cell.arraySize();
        truncate(member);
        if (n > 0) {
            member.reserve(n);
        }
        for (int i = 0; i < n; ++i) {
            if constexpr (std::is_same_v<V, Array<int32_t>>) {
                member.add(cell.intAt(i));
            } else if constexpr (std::is_same_v<V, Array<bool>>) {
                member.add(cell.boolAt(i));
            } else if constexpr (std::is_same_v<V, Array<float>>) {
                member.add(cell.floatAt(i));
            } else {
                member.add(cellText(cell.textViewAt(i)));
            }
        }
    }
}

template <auto M>
void resetValue(typename MemberOf<decltype(M)>::Class& row, const ColumnInfo& info) {
    using V = typename MemberOf<decltype(M)>::Value;
    V& member = row.*M;
    if constexpr (std::is_same_v<V, int32_t>) {
        member = info.resetInt;
    } else if constexpr (std::is_same_v<V, bool>) {
        member = info.resetInt != 0;
    } else if constexpr (std::is_same_v<V, float>) {
        member = info.resetFloat;
    } else if constexpr (std::is_same_v<V, String>) {
        member.clearToEmpty();
    } else if constexpr (RefTraits<V>::kSingle || RefTraits<V>::kList) {
        member.clear();
    } else {
        truncate(member);
    }
}

template <auto M>
void readTicks(typename MemberOf<decltype(M)>::Class& row, const CellReader& cell) {
    cell.noteMissing();
    row.*M = cell.asInt() / kMillisecondsPerTick;
}

template <auto M>
void readKeyword(typename MemberOf<decltype(M)>::Class& row, const CellReader& cell) {
    cell.noteMissing();
    row.*M = cell.keywordCode(row.*M);
}

template <auto M, auto Convert>
void readConverted(typename MemberOf<decltype(M)>::Class& row, const CellReader& cell) {
    cell.noteMissing();
    row.*M = Convert(cell);
}

template <auto M>
void readReference(typename MemberOf<decltype(M)>::Class& row, const CellReader& cell) {
    using V = typename MemberOf<decltype(M)>::Value;
    using T = typename RefTraits<V>::Target;
    V& member = row.*M;
    cell.noteMissing();
    bool typed = false;
    if constexpr (RefTraits<V>::kSingle) {
        // An empty cell names no row (findRow's answer, without the call: most reference cells are empty).
        const std::string_view name = cell.asTextView();
        GameData* found = name.empty() ? nullptr : cell.findRow(name, rowClassId<T>(), typed);
        member.set(found, typed);
    } else {
        member.clear();
        const int n = cell.arraySize();
        for (int i = 0; i < n; ++i) {
            GameData* found = cell.findRow(cell.textViewAt(i), rowClassId<T>(), typed);
            if (found != nullptr || cell.info().keepEmpty) {
                member.add(found, typed);
            }
        }
    }
}

template <auto M>
const GameData* templateOf(const typename MemberOf<decltype(M)>::Class& row) {
    return (row.*M).row();
}

// The place of the member M (as its part Part: the member itself, or a base of it) in a row, in bytes.
template <auto M, class Part = typename MemberOf<decltype(M)>::Value>
int32_t memberOffset(const typename MemberOf<decltype(M)>::Class& row) {
    const Part& part = row.*M;
    return static_cast<int32_t>(reinterpret_cast<const char*>(&part) - reinterpret_cast<const char*>(&row));
}

template <class V>
constexpr MemberRead directReadOfValue() {
    if constexpr (std::is_same_v<V, int32_t>) {
        return MemberRead::Int;
    } else if constexpr (std::is_same_v<V, bool>) {
        return MemberRead::Bool;
    } else if constexpr (std::is_same_v<V, float>) {
        return MemberRead::Float;
    } else if constexpr (std::is_same_v<V, String>) {
        return MemberRead::Text;
    } else {
        return MemberRead::Call; // arrays
    }
}

template <auto M>
constexpr ColumnDef<typename MemberOf<decltype(M)>::Class> memberDef(int id, CsvColumnType type,
                                                                        void (*read)(typename MemberOf<decltype(M)>::Class&,
                                                                                     const CellReader&),
                                                                        EmptyRead emptyRead = EmptyRead::Unknown) {
    ColumnDef<typename MemberOf<decltype(M)>::Class> def;
    def.info.id = id;
    def.info.type = type;
    def.info.role = ColumnRole::Member;
    def.info.emptyRead = emptyRead;
    def.read = read;
    def.reset = &resetValue<M>;
    def.offsetOf = &memberOffset<M>;
    return def;
}

} // namespace row_columns

template <auto M>
constexpr auto valueColumn(int id) {
    using V = typename row_columns::MemberOf<decltype(M)>::Value;
    auto def = row_columns::memberDef<M>(id, row_columns::typeOfValue<V>(), &row_columns::readValue<M>, EmptyRead::Zero);
    def.direct = row_columns::directReadOfValue<V>();
    return def;
}

template <auto M>
constexpr auto ticksColumn(int id) {
    static_assert(std::is_same_v<typename row_columns::MemberOf<decltype(M)>::Value, int32_t>);
    auto def = row_columns::memberDef<M>(id, CsvColumnType::Int, &row_columns::readTicks<M>, EmptyRead::Zero);
    def.direct = MemberRead::Ticks;
    return def;
}

template <auto M>
constexpr auto keywordColumn(int id, const KeywordList& list) {
    static_assert(std::is_same_v<typename row_columns::MemberOf<decltype(M)>::Value, int32_t>);
    auto def = row_columns::memberDef<M>(id, CsvColumnType::Text, &row_columns::readKeyword<M>, EmptyRead::Keyword);
    def.info.keywords = &list;
    def.direct = MemberRead::Keyword;
    return def;
}

template <auto M, auto Convert>
constexpr auto convertedColumn(int id, CsvColumnType type) {
    return row_columns::memberDef<M>(id, type, &row_columns::readConverted<M, Convert>);
}

template <auto M>
constexpr auto referenceColumn(int id, int table) {
    using V = typename row_columns::MemberOf<decltype(M)>::Value;
    static_assert(row_columns::RefTraits<V>::kSingle || row_columns::RefTraits<V>::kList,
                  "referenceColumn: the member must be a RowRef<T> or a RowRefList<T>");
    auto def = row_columns::memberDef<M>(id, CsvColumnType::Text, &row_columns::readReference<M>, EmptyRead::Zero);
    def.info.table = static_cast<int16_t>(table);
    if constexpr (row_columns::RefTraits<V>::kSingle) {
        def.direct = MemberRead::Reference;
        def.offsetOf = &row_columns::memberOffset<M, RowRefBase>;
    }
    return def;
}

template <auto M>
constexpr auto templateColumn(int id) {
    using Row = typename row_columns::MemberOf<decltype(M)>::Class;
    static_assert(std::is_same_v<typename row_columns::MemberOf<decltype(M)>::Value, RowRef<Row>>,
                  "templateColumn: the member must be a RowRef to the row's own class");
    auto def = row_columns::memberDef<M>(id, CsvColumnType::Text, &row_columns::readReference<M>);
    def.info.role = ColumnRole::Template;
    def.info.table = 0;
    def.templateOf = &row_columns::templateOf<M>;
    return def;
}

} // namespace ql
