#pragma once

#include <unordered_set>
#include <vector>

#include "core/String.h"

// Developer reports about the loaded data: the texts a table-29 row uses and how far they are
// translated, a table-29 row as a CSV file, the texts of a set of tables by global id, a table of text
// keys by language, and checks of the file and asset names that tables and clips hold.
//
// Each report first loads the data itself (the global DataLoader's loadNow), makes the report language
// current and loads every language's texts, so it can run at any time. Nothing in the game calls them:
// developer tooling does. Report files go to exportDirectory(); names made from
// row names are cut down to one safe file name (no separators, no ".."), and every file is written
// atomically (a failed write is reported and leaves no partial file).
//
// Problems are debug lines or error reports. Main thread only.

namespace ql {

class CsvTable;
class DisplayObject;
class TableExtract;

// The folder reports are written to (empty: the working folder).
String& exportDirectory();
// exportDirectory() joined with a file name (no separator added when either side already has one).
String exportPath(const String& fileName);
// A row name as one safe file name: kRowNameFrom replaced by kRowNameTo, every byte other than ASCII
// letters, digits, '-', '_' and '.' replaced by '_', every ".." broken up; an empty name gives "_".
String reportFileNameOf(const String& rowName);

// "<command word> <row name>" (word ignoring case): reportTextUsage of the row; anything else is reported.
bool runTextUsageCommand(const String& text);
// Writes the row's extract and its texts' translations as JSON; debug lines count the translations.
bool reportTextUsage(const String& rowName);
// Writes the row as a one-row CSV file with every column of table 29.
bool exportRowAsCsv(const String& rowName);
// Writes, for the report's list of tables, a line per row with its text in the fixed language.
bool exportTextsByGlobalId(const String& argument);
// Writes a CSV table: one line per key (keys separated by kCellSeparator), one column per enabled language.
bool exportTextsTable(const String& keys);

// Text keys of an extract: values that start with the marker are appended to out; a value in a key
// column (name ending with the suffix) that is not a key, or a key in another column, is reported.
void collectTextKeys(const TableExtract& extract, std::vector<String>& out);

// Asset and file names of one table (the asset list itself is skipped): see the .cpp for the rules.
void checkTableFileReferences(const CsvTable& table);
// Every export of every loaded clip file through checkDisplayObjectAssets, then every loaded data and
// text file through checkTableFileReferences.
void checkLoadedFileReferences();
// The names of a display tree's leaves that start with the asset prefix, through noteAssetReference.
void checkDisplayObjectAssets(const DisplayObject& object, const String& label);
// Looks the name up in the asset list (without a preview suffix); notes it as used, or reports a
// missing one once.
void noteAssetReference(const String& name, const String& source);
// A debug line for every asset of the list that no one referenced (variants of a listed asset aside).
void reportUnusedAssets();

std::unordered_set<String>& usedAssets();
std::unordered_set<String>& reportedMissingAssets();

} // namespace ql
