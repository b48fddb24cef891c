#pragma once

#include "core/String.h"

namespace ql {

class CsvSection;

// Where the text lookups find loaded CSV files. The resource registry implements it and installs itself
// with setCsvFileSource; without a source every file counts as not loaded.
class ICsvFileSource {
public:
    virtual ~ICsvFileSource() = default;
    // The root section of a file that is registered (loaded or failed); null when the file is unknown or
    // its load failed.
    virtual const CsvSection* findLoadedCsv(const String& path) = 0;
    // Whether the file is registered at all.
    virtual bool isRegistered(const String& path) = 0;
    // Loads the file now, on the calling thread, and gives its root section (null on failure).
    virtual const CsvSection* loadCsvNow(const String& path) = 0;
};

// The installed source (not owned; null removes it). Main thread.
void setCsvFileSource(ICsvFileSource* source);
ICsvFileSource* getCsvFileSource();

// The text for a key from CSV text files:
//  1. with tryTextFileFirst, the kind-1 text file's cell (lookupInTextFile) when it has one;
//  2. the cell of the row named key in the column of that name in `file` (csv_texts::kDefaultTextFile
//     when file is empty), unescaped;
//  3. when a file was named and missed: a debug line, then the same lookup in the default file's
//     kDefaultTextColumn;
//  4. otherwise the key itself, reported (reportError with reportMissing, else a debug line).
// Rows are found by their column-0 text; with duplicates the last row wins. Main thread.
String lookupCsvText(const String& key, const String& column, const String& file, bool tryTextFileFirst,
                     bool reportMissing);

// True and the unescaped cell in out when the kind-1 text file (csv_texts::kTextFile) has a row named
// key and a column named column; false and an empty out otherwise. A file not yet registered is loaded
// now (with a debug line).
bool lookupInTextFile(const String& key, const String& column, String& out);

// The text with the three escapes undone in order (escaped line feed, escaped quote, escaped carriage
// return dropped); the text itself when none occurs.
String unescapeText(const String& text);

} // namespace ql
