#pragma once

// The fixed texts of the CSV storage, its writer, the text lookups, the patches, the table extracts and
// the keyed table, kept in one place.

namespace ql::csv_texts {

// ---- Reading (CsvSection) ----

// Ends a quoted cell; the next cell starts right after it.
inline constexpr const char kQuoteTerminator[] = "\",";
// A line that starts with one of these (byte prefix, case-sensitive) ends the file's data.
inline constexpr const char kEndMarker1[] = "#END";
inline constexpr const char kEndMarker2[] = "__END__";
// Bool cells (compared ignoring ASCII case).
inline constexpr const char kTrueWord[] = "TRUE";
inline constexpr const char kFalseWord[] = "FALSE";
// Type-line keywords, two accepted forms each, in the order Text, Int, Bool, Float (ignoring ASCII case).
// A column's keyword flag is 1 when the second form was used.
inline constexpr const char* const kTypeWords[4][2] = {
    {"String", "Text"},
    {"Int", "Integer"},
    {"Boolean", "Bool"},
    {"Float", "Number"},
};

// Escapes inside text cells, undone by CsvRow::getUnescapedString, unescapeText and (the first two)
// KeyedTable::getText: {escaped form, plain text}. The third escaped form is dropped.
inline constexpr const char kEscapedLineFeed[] = "\\n";
inline constexpr const char kLineFeed[] = "\n";
inline constexpr const char kEscapedQuote[] = "\\q";
inline constexpr const char kQuote[] = "\"";
inline constexpr const char kEscapedCarriageReturn[] = "\\r";
inline constexpr const char kNothing[] = "";

// ---- Writing (CsvWriter) ----

inline constexpr const char kSeparator[] = ",";
inline constexpr const char kQuoteMark[] = "\"";
inline constexpr const char kWriterTrueWord[] = "TRUE";
inline constexpr const char kWriterFalseWord[] = "FALSE";
// One keyword per type: Text, Int, Bool, Float (Invalid columns are written as Text).
inline constexpr const char* const kWriterTypeWords[4] = {"String", "Int", "Boolean", "Float"};
// The writer's two substitutions in text cells: a line feed and the quote mark become their escapes.
inline constexpr const char kWriterLineFeed[] = "\n";
inline constexpr const char kWriterLineFeedEscape[] = "\\n";
inline constexpr const char kWriterQuoteEscape[] = "\\q";
// Each output line of CsvSection::save ends with this.
inline constexpr const char kLineEnd[] = "\n";

// ---- Parse messages ----

inline constexpr const char kUnknownType[] = "CSV: unknown column type '%s' for column '%s' in %s";
inline constexpr const char kMissingType[] = "CSV: no column type for column '%s' in %s";
inline constexpr const char kBadBool[] = "CSV: '%s' is not a bool (column '%s') in %s";
inline constexpr const char kColumnCountMismatch[] = "CSV: %d column names but %d column types in %s";
inline constexpr const char kSecondTable[] = "CSV: a second table in section '%s' of %s replaces the first";
inline constexpr const char kRowAtLineZero[] = "CSV: a row starts at line 0 after other rows in %s";
inline constexpr const char kBadColumnType[] = "CSV: column type %d has no value storage";
inline constexpr const char kTooLarge[] = "CSV: %s holds more cells than its size allows; the file is dropped";
inline constexpr const char kTooDeep[] = "CSV: sections nested deeper than %d in %s; line %d ignored";
inline constexpr const char kMoreProblems[] = "CSV: %d further problems in %s were not shown";
inline constexpr const char kBadFloat[] = "CSV: not a number: '%s'";

// ---- Access and editing messages ----

inline constexpr const char kLineOutOfRange[] = "CSV: line %d is outside the %d values of column '%s' in %s";
inline constexpr const char kColumnOutOfRange[] = "CSV: column %d is outside the %d columns of %s";
inline constexpr const char kWrongTypeWrite[] = "CSV: a %s value cannot be stored in a column of type %d";
inline constexpr const char kCopyTypeMismatch[] = "CSV: copying a value of type %d into a column of type %d";
inline constexpr const char kCopyBadType[] = "CSV: cannot copy values of column type %d";
inline constexpr const char kIntOutOfRange[] = "CSV: row '%s' column '%s' holds %d, outside [%d, %d]";
inline constexpr const char kBadRowIndex[] = "CSV: row %d is outside the %d rows of %s";
inline constexpr const char kInsertColumnBadPosition[] = "CSV: cannot insert a column at %d of %d";
inline constexpr const char kMoveColumnBadFrom[] = "CSV: cannot move column %d of %d";
inline constexpr const char kMoveColumnBadTo[] = "CSV: cannot move a column to %d of %d";
inline constexpr const char kNamesAndColumnsDiffer[] = "CSV: %d column names but %d columns in %s";
inline constexpr const char kColumnMissingOrMistyped[] = "CSV: no column '%s' of type %d in %s";
inline constexpr const char kSaveFailed[] = "CSV: could not save %s";

// ---- Text lookups (CsvTextLookup) ----

inline constexpr const char kDefaultTextFile[] = "data/texts.csv";
inline constexpr const char kTextFile[] = "data/common_texts.csv";
inline constexpr const char kDefaultTextColumn[] = "Text";
inline constexpr const char kTextFileNotLoaded[] = "Text lookup: %s was not loaded; loading it now";
inline constexpr const char kKeyNotInFile[] = "Text lookup: key '%s' is not in %s; trying the default texts";
inline constexpr const char kKeyMissing[] = "Text lookup: key '%s' has no text";

// ---- Patches (DataPatch) ----

inline constexpr const char kPatchCommandColumn[] = "PatchCommand";
inline constexpr const char kPatchSeparator[] = ":";
inline constexpr const char kPatchReplaceWord[] = "replace";
inline constexpr const char kPatchLineWord[] = "line";
inline constexpr const char kPatchAppendWord[] = "append";
inline constexpr const char kPatchMissingColumn[] = "Patch: the patch has no column '%s'";
inline constexpr const char kPatchTypeMismatch[] = "Patch: column '%s' has type %d in the target but %d in the patch";
inline constexpr const char kPatchNoCommandColumn[] = "Patch: no command column; column 0 holds the commands";
inline constexpr const char kPatchBadCommand[] = "Patch: bad command '%s' (operation %d, line %d, part 3 %d)";
inline constexpr const char kPatchKeyColumnNotText[] = "Patch: key '%s' is looked up in column '%s', which is not a text column";
inline constexpr const char kPatchBadPartCount[] = "Patch: command of %d parts: '%s'";
inline constexpr const char kPatchLinePastEnd[] = "Patch: command '%s' names line %d, beyond what a table of %d lines may grow to";
inline constexpr const char kPatchCommandNotText[] = "Patch: the command column is not a text column";

// ---- Table extracts (TableExtract) ----

inline constexpr const char kExtractTableIdKey[] = "tableId";
inline constexpr const char kExtractSchemaKey[] = "schema";
inline constexpr const char kExtractTextColumnsKey[] = "text";
inline constexpr const char kExtractIntColumnsKey[] = "int";
inline constexpr const char kExtractBoolColumnsKey[] = "bool";
inline constexpr const char kExtractRowsKey[] = "rows";
inline constexpr const char kExtractRowIdKey[] = "id";
inline constexpr const char kExtractLineKey[] = "line";
inline constexpr const char kExtractValuesKey[] = "values";
// A text cell with this value is left out of an extract (the text table's "no text here" marker).
inline constexpr const char kSkipTextMarker[] = "-";
inline constexpr const char kExtractBadColumnType[] = "Extract: column '%s' of type %d is left out";
inline constexpr const char kExtractBadValueKind[] = "Extract: column type %d cannot take a JSON value of kind %d";
inline constexpr const char kExtractRowIdCount[] = "Extract: %d row ids for the %d lines of the table";
inline constexpr const char kExtractBadSourceLine[] = "Extract: line %d is outside the %d lines of the table";

// ---- Keyed table (KeyedTable) ----

inline constexpr const char kDuplicateRowMessage[] = "Keyed table: duplicate key ";
inline constexpr const char kKeyedTableExistsMessage[] = "Keyed table: replacing the existing keyed table";
inline constexpr const char kNoKeyedTableMessage[] = "Keyed table: there is no keyed table";
inline constexpr const char kKeyedTableMissingKey[] = "Keyed table: no row for key '%s'";
inline constexpr const char kKeyedTableMissingColumn[] = "Keyed table: no column '%s'";

} // namespace ql::csv_texts
