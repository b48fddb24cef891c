#pragma once

#include "data/DataTablesTexts.h"

// The fixed texts of the data checker's run, its file, cell and reference checks and its folder checks,
// kept in one place. content/README.md lists what a data set must satisfy to check clean.

namespace ql::checker_texts {

// ---- Run, error collection, dispatch ----

// The headings of the category codes -1000, -999, -998, -997, -996 and 0, in that order.
inline constexpr const char* const kCheckHeadings[6] = {
    "File names with upper-case letters",
    "Text keys",
    "Values with leading or trailing white space",
    "Files without their twin",
    "File and folder names with a forbidden sequence",
    "General findings",
};
// The default text file: the CSV file of text keys (its column 0 holds the keys).
inline constexpr const char* const kDefaultTextFilePath = data_texts::kTextFileName;
inline constexpr const char kDuplicateTextKeyFormat[] = "Text key '%s' is defined twice: on line %d and on line %d";
inline constexpr const char kDuplicateTextKeysText[] =
    "The default text file holds duplicate keys; nothing else was checked";
inline constexpr const char kCheckSummaryText[] = "Data check: the data has errors";
// The language row made current before the texts are checked.
inline constexpr const char kBaseLanguageName[] = "EN";
inline constexpr const char kBaseLanguageMissingFormat[] = "Table 1 has no language row '%s'";
// A text key without translation: value + piece 0 + location + piece 1 + column.
inline constexpr const char* const kMissingTextPieces[2] = {" has no translation (", ", column "};
inline constexpr const char kMissingTextEnd[] = ")";
// A text key that has a text in the base language but none in another enabled language: value + piece 0 +
// the language's name + piece 1 + location + piece 2 + column + the end above.
inline constexpr const char* const kMissingLanguageTextPieces[3] = {" has no text in ", " (", ", column "};
// The cached rows that must exist: table 57's first, third, fourth and fifth, table 63's two.
inline constexpr int kCheckedCachedRows[6] = {112, 114, 115, 116, 122, 123};
inline constexpr const char* const kCachedRowMissingTexts[6] = {
    "Table 57 lacks its first fixed row (cached_112)",
    "Table 57 lacks its third fixed row (cached_114)",
    "Table 57 lacks its fourth fixed row (cached_115)",
    "Table 57 lacks its fifth fixed row (cached_116)",
    "Table 63 lacks its first fixed row (cached_122)",
    "Table 63 lacks its second fixed row (cached_123)",
};
// A file of the data-file list that could not be loaded (the registry reported why).
inline constexpr const char kDataFileNotLoadedFormat[] = "Data file %s could not be loaded";
// The data folders, relative to the data root; the first is the folder of twin files.
inline constexpr const char* const kDataFolders[6] = {"ui", "data", "images", "sounds", "models", "fonts"};
// The main clip file and the export of it that must exist (getDefaultExportName starts with this one).
inline constexpr const char kMainClipFile[] = "ui/main.qc";
inline constexpr const char kDefaultExportName[] = "missing_export";

// Errors that the loader and the tables reported while the data loaded (missing references, broken
// cells); the log above the report names each one.
inline constexpr const char kLoadErrorsFormat[] = "%d errors were reported while the data loaded (see the log)";

// ---- The report (formatCheckReport) ----

inline constexpr const char kReportCategoryFormat[] = "== %s ==\n";
inline constexpr const char kReportTableFormat[] = "== Table %d (%s) ==\n";
// Table, row index, GlobalId, row name, file, first line.
inline constexpr const char kReportRowFormat[] = "  table %d row %d (id %d) '%s', %s line %d\n";
inline constexpr const char kReportUnknownRowFormat[] = "  id %d (no such row)\n";
inline constexpr const char kReportMessagePrefix[] = "    - ";

// ---- File, cell and reference checks ----

// Columns looked up by exact name in every table.
// A row is left out of the reference checks when FlagA is set and FlagB is set or missing.
inline constexpr const char kFlagAColumn[] = "Disabled";
inline constexpr const char kFlagBColumn[] = "NotReleased";
// The graphic of a row (the same columns as GameData's clip file and export).
inline constexpr const char* const kExportFileColumn = data_texts::kClipFileColumn;
inline constexpr const char* const kExportNameColumn = data_texts::kExportNameColumn;
// A file label: file name + open + section name + close.
inline constexpr const char kSectionLabelOpen[] = " [";
inline constexpr const char kSectionLabelClose[] = "]";
// A cell text that no cell may equal (a spreadsheet's broken-reference marker).
inline constexpr const char kForbiddenCellText[] = "#REF!";
// Text keys: cells whose lower-cased text starts with the prefix, and cells of the text-key column.
inline constexpr const char kTextKeyPrefix[] = "tid_";
inline constexpr const char* const kTextColumnName = data_texts::kTextKeyColumnName;
// File-name suffixes (lower case) of cells that name files. Twin files: a clip file (A) and the
// description it is built from (B) lie side by side in the first data folder.
inline constexpr const char kImageSuffix[] = ".png";
inline constexpr const char kTwinSuffixA[] = ".qc";
inline constexpr const char kTwinSuffixB[] = ".json";
// Files of the user-interface folder (the first two are the ones a table-47 file list may name).
inline constexpr const char* const kUiSuffixes[3] = {".qc", ".clip", ".ttf"};
inline constexpr int kReferenceSuffixCount = 15;
inline constexpr const char* const kReferenceSuffixes[kReferenceSuffixCount] = {
    kImageSuffix, kTwinSuffixA, kTwinSuffixB, ".clip", ".ttf", ".otf", ".ogg", ".wav",
    ".mp3",       ".csv",       ".glb",       ".gltf", ".fla", ".ktx", ".txt",
};
// Values that start with these name no file even when they end with a suffix above.
inline constexpr const char* const kNonFilePrefixes[2] = {"http://", "https://"};
// Separates the file names of a list cell.
inline constexpr const char kListSeparator[] = ";";
// Folder prefixes of image files and of the user-interface files.
inline constexpr const char kImageFolder[] = "images/";
inline constexpr const char kUiFolder[] = "ui/";
inline constexpr const char kPathSeparatorText[] = "/";
// No file or folder name may contain this.
inline constexpr const char kForbiddenNameSequence[] = " ";
// References exempt from the existence check and from the lower-case rule.
inline constexpr const char* const kExistenceExemptNames[2] = {"images/empty.png", "sounds/silence.ogg"};
inline constexpr const char* const kCaseExemptNames[8] = {
    "fonts/LICENSE.txt", "fonts/OFL.txt",  "fonts/DejaVuSans.ttf", "fonts/DejaVuSans-Bold.ttf",
    "data/README.md",    "ui/README.md",   "images/README.md",     "sounds/README.md",
};
// Message pieces and formats.
inline constexpr const char kWhitespaceFormat[] = "Leading or trailing white space in '%s' in %s";
inline constexpr const char kForbiddenTextFormat[] = "Forbidden cell text '%s' in %s";
inline constexpr const char kDuplicateHeaderFormat[] = "Column '%s' appears %d times (ignoring case) in %s";
inline constexpr const char kDuplicateRowNameFormat[] = "Row name '%s' is used by more than one row (ignoring case) in %s";
inline constexpr const char kMissingFileFormat[] = "Missing file %s%s";
inline constexpr const char kFileNotFoundText[] = "File not found: ";
inline constexpr const char kMissingImageFormat[] = "Missing image %s: no stored form of it exists%s";
inline constexpr const char kForbiddenSequenceFormat[] = "Forbidden character sequence in file name %s%s";
inline constexpr const char kUpperCaseFormat[] = "Upper-case letters in file name %s%s";
// Where a cell is: the file label and the file line (the header and the type line are lines 1 and 2).
inline constexpr const char kLocationLineFormat[] = " (%s, line %d)";
inline constexpr const char kLocationFormat[] = " (%s)";
inline constexpr const char kFolderJoinFormat[] = "%s%s";
inline constexpr const char kFileNotLoadableFormat[] = "Clip file %s named by row '%s' cannot be loaded";
inline constexpr const char kCellExportMissingFormat[] = "Row '%s' in %s: clip file %s has no export '%s'";
inline constexpr const char kMissingExportFormat[] = "Export '%s' is missing from %s (%s)";
inline constexpr const char kUnexpectedExportFormat[] = "Export '%s' must not be in %s (%s)";
inline constexpr const char kExportContextFormat[] = "%s, column %s";
inline constexpr const char kNoRowText[] = "no row";
inline constexpr const char kClipNotLoadableFormat[] = "Clip file %s cannot be loaded";

// ---- Folder checks and the path-matching self-test ----

inline constexpr const char kSeparatorAlternativeText[] = "\\";
inline constexpr const char kSeparatorCleanupText[] = "//";
inline constexpr const char kHiddenEntryPrefix[] = ".";
inline constexpr const char kUpperCaseFileFormat[] = "File name %s in %s has upper-case letters";
inline constexpr const char kForbiddenFolderFormat[] = "Folder name '%s' in %s holds a forbidden sequence";
inline constexpr const char kForbiddenFileFormat[] = "File name '%s' in %s holds a forbidden sequence";
inline constexpr const char kUnpairedFileFormat[] = "%s in %s has a %s file but no %s file";
inline constexpr const char kPathPairMismatchFormat[] = "Path rule self-test: '%s' does not match '%s'";
inline constexpr const char kPathPairMatchFormat[] = "Path rule self-test: '%s' matches '%s'";

struct PathPair {
    const char* path;
    const char* pattern;
};
// Pairs that must match.
inline constexpr int kPathMatchPairCount = 17;
inline constexpr PathPair kPathMatchPairs[kPathMatchPairCount] = {
    {"data/table01.csv", "data"},
    {"data/table01.csv", "data/"},
    {"data/table01.csv", "data://data/"},
    {"data/table01.csv", "data://data/table"},
    {"data://data/table02.csv", "data"},
    {"data://data/table02.csv", "data/"},
    {"data://data/table02.csv", "data://data/"},
    {"data://data/table02.csv", "data://data/table"},
    {"images", "images/"},
    {"images", "image"},
    {"images", "data://images/"},
    {"ui/main.qc", "ui/"},
    {"ui/main.qc", "ui/main.qc"},
    {"data://ui/main.qc", "ui/main.qc"},
    {"data://ui/main.qc", "data://ui"},
    {"data://ui/main.qc", "ui/main"},
    {"sounds/music", "sounds/music/"},
};
// Pairs that must not match (an empty pattern matches nothing).
inline constexpr int kPathNonMatchPairCount = 5;
inline constexpr PathPair kPathNonMatchPairs[kPathNonMatchPairCount] = {
    {"data/table01.csv", ""}, {"images", ""}, {"ui/main.qc", ""}, {"data://ui/main.qc", ""}, {"", ""},
};

} // namespace ql::checker_texts
