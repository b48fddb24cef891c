#pragma once

#include <cstdint>
#include <memory>

#include "core/Array.h"
#include "core/String.h"

namespace ql {

class CsvTable;
class JsonNode;
class JsonObject;

// Patch tables change a data table before rows are made from it. A patch table has the target's columns
// (same names and types; further columns are ignored) and a Text command column (csv_texts::
// kPatchCommandColumn). Each patch line is one instruction; its command cell splits at kPatchSeparator
// into one to three parts: a word (ignoring case), then a key or line number, then an optional
// non-negative number that is checked but not used:
//   kPatchReplaceWord:key   the first line whose column-0 text equals the key
//   kPatchLineWord:n        line n, which must exist (a line past the target's end is refused)
//   kPatchAppendWord        a new line at the end of the target
// Every target column then takes the patch value of that line, empty values included; a new line whose
// column-0 value is non-empty starts a new row.
//
// A patch that lacks a target column, or has one with another type, is reported and changes nothing;
// a bad instruction is reported and skipped. Returns false when the patch was refused as a whole.
bool applyPatch(CsvTable& target, const CsvTable& patch);

// First line whose column-0 text equals key; -1 for an empty key or no match. A column 0 that is not
// Text is reported (empty message) and gives -1.
int findLineOfKey(const String& key, const CsvTable& table);

// Where a line of an extract came from.
struct ExtractRowId {
    int32_t first = 0;
    int32_t line = -1;
};

// Chosen lines of a loaded data table copied into a free CsvTable, and its JSON form:
//   { kExtractTableIdKey: id,
//     kExtractSchemaKey: { kExtractTextColumnsKey: [names], kExtractIntColumnsKey: [...], kExtractBoolColumnsKey: [...] },
//     kExtractRowsKey: [ { kExtractRowIdKey: { kExtractTableIdKey: first, kExtractLineKey: line },
//                          kExtractValuesKey: { column: value, ... } }, ... ] }
// Only Text, Int and Bool columns take part; empty cells and texts equal to kSkipTextMarker are left out.
class TableExtract {
public:
    TableExtract() = default;
    ~TableExtract();
    TableExtract(const TableExtract&) = delete;
    TableExtract& operator=(const TableExtract&) = delete;

    // One extract row per given source line (usually a record's first line): the values on that line,
    // with the row id {0, line}. A line outside the source is reported and skipped.
    void build(int32_t tableId, const CsvTable& source, const Array<int>& sourceLines);
    // A new JSON object (owned by the caller).
    JsonObject* toJson() const;
    // Replaces the extract with the document's; false when the document is not an object.
    bool fromJson(const JsonNode& document);
    // Destroys the table and the row ids.
    void clear();
    // clear, and the table id becomes -1.
    void reset();

    CsvTable* getTable() const { return table_.get(); }
    const Array<ExtractRowId>& getRowIds() const { return rowIds_; }
    int32_t getTableId() const { return tableId_; }

private:
    std::unique_ptr<CsvTable> table_;
    Array<ExtractRowId> rowIds_;
    int32_t tableId_ = -1;
};

} // namespace ql
