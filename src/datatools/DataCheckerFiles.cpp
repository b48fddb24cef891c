// The data checker's walk over the loaded data files: section names, headers, row names, every text
// cell (white space, the forbidden text, untranslated keys, file references) and clip exports.

#include <string>
#include <unordered_map>

#include "core/LocalizedText.h"
#include "data/CsvRow.h"
#include "data/CsvSection.h"
#include "data/CsvTable.h"
#include "data/GameData.h"
#include "data/ResourceLoadBatch.h"
#include "data/ResourceLoader.h"
#include "data/ResourceRegistry.h"
#include "data/TextTable.h"
#include "datatools/DataChecker.h"
#include "datatools/DataCheckerTexts.h"
#include "files/AlternativeExtensions.h"
#include "ui/ClipFile.h"
#include "ui/MovieClip.h"

namespace ql {

namespace {

// The text without its last n characters.
String withoutLast(const String& text, int n) {
    // Lengths are in characters, as substring expects. A text of 10 characters with n = 4 keeps
    // the first 6; a text no longer than n becomes empty.
    const int count = text.getCharacterCount();
    return count > n ? text.substring(0, count - n) : String();
}

bool endsWithAny(const String& text, const char* const* suffixes, int count) {
    for (int i = 0; i < count; ++i) {
        if (text.endsWith(suffixes[i])) {
            return true;
        }
    }
    return false;
}

bool equalsAny(const String& text, const char* const* names, int count) {
    for (int i = 0; i < count; ++i) {
        if (text.equals(names[i])) {
            return true;
        }
    }
    return false;
}

} // namespace

String lowerCaseText(const String& text) {
    String lower;
    lower.copyConvertedCase(text, 0);
    return lower;
}

int checkedFileLine(int tableLine) {
    // The header and the type line come first; the first data line is line 3 of the file.
    return tableLine + 3;
}

void DataChecker::checkSection(const CsvSection& section) {
    // A section name belongs to no row and no line, hence -1 and null. A missing translation found
    // here is therefore reported at once instead of being withheld.
    checkTextValue(section.getName(), String(), section.getFileName(), false, -1, nullptr);
    for (int i = 0; i < section.getChildCount(); ++i) {
        if (const CsvSection* child = section.getChild(i)) {
            checkSection(*child);
        }
    }
    if (const CsvTable* table = section.getTable()) {
        // The label is the bare file name for an unnamed section; otherwise the section name
        // follows between the two marks, so that tables of one file can be told apart in messages.
        String label = section.getFileName();
        if (!section.getName().isEmpty()) {
            label = label + checker_texts::kSectionLabelOpen + section.getName() + checker_texts::kSectionLabelClose;
        }
        checkCsvTable(*table, label);
    }
}

void DataChecker::checkCsvTable(const CsvTable& table, const String& label) {
    // Headers: each name whose case-blind twins are neither absent nor every column.
    const int columns = table.getColumnCount();
    std::unordered_map<String, int> headerCounts;
    headerCounts.reserve(static_cast<size_t>(columns));
    for (int i = 0; i < columns; ++i) {
        ++headerCounts[lowerCaseText(table.getColumnName(i))];
    }
    for (int i = 0; i < columns; ++i) {
        const String& header = table.getColumnName(i);
        checkTextValue(header, String(), label, false, -1, nullptr);
        const int n = headerCounts[lowerCaseText(header)];
        // With four columns of which two are "Name" and "name", n is 2 and both spellings are
        // reported. If all columns share one name, n equals columns and nothing is said.
        if (n != 1 && n != columns) {
            addError(String::format(checker_texts::kDuplicateHeaderFormat, header.c_str(), n, label.c_str()), nullptr);
        }
    }

    const int flagA = table.getColumnIndex(checker_texts::kFlagAColumn);
    const int flagB = table.getColumnIndex(checker_texts::kFlagBColumn);
    const int exportFile = table.getColumnIndex(checker_texts::kExportFileColumn);
    const int exportName = table.getColumnIndex(checker_texts::kExportNameColumn);

    // Row names: a row whose name (ignoring case) comes again later is a duplicate. The last row of each
    // name is found once, so the test is linear.
    const int rows = table.getRowCount();
    // Row names are compared only when column 0 is text; otherwise both containers below stay
    // empty.
    const bool textNames = columns > 0 && table.getColumnType(0) == CsvColumnType::Text;
    std::vector<String> lowerNames;
    std::unordered_map<String, int> lastRowOfName;
    if (textNames) {
        lowerNames.reserve(static_cast<size_t>(rows));
        lastRowOfName.reserve(static_cast<size_t>(rows));
        for (int r = 0; r < rows; ++r) {
            lowerNames.push_back(lowerCaseText(table.getRow(r)->getName()));
            // Later rows overwrite earlier ones, so the map ends with the last row of each name.
            // If rows 0, 2 and 5 share a name it holds 5, and the loop below reports rows 0 and 2
            // but not 5.
            lastRowOfName[lowerNames.back()] = r;
        }
    }

    for (int r = 0; r < rows; ++r) {
        const CsvRow* row = table.getRow(r);
        const int firstLine = row->getFirstLine();
        // A row is skipped when flag A is set and flag B is set too or has no column. Without a
        // flag A column no row is skipped.
        const bool skip = flagA >= 0 && table.getBool(flagA, firstLine) && (flagB < 0 || table.getBool(flagB, firstLine));
        for (int j = 0; j < columns; ++j) {
            if (table.getColumnType(j) != CsvColumnType::Text) {
                continue;
            }
            // Reaching column 0 here means it is text, so lowerNames has an entry for every row
            // and the index is valid.
            if (j == 0 && lastRowOfName[lowerNames[static_cast<size_t>(r)]] > r) {
                addError(String::format(checker_texts::kDuplicateRowNameFormat, row->getName().c_str(), label.c_str()),
                         nullptr);
            }
            const String header = table.getColumnName(j);
            // The array is walked from its last line to its first, which also fixes the order in
            // which new messages are added.
            for (int k = table.getArraySize(row, j) - 1; k >= 0; --k) {
                checkTextValue(table.getString(j, firstLine + k), header, label, skip, firstLine + k, row);
            }
        }
        if (skip || exportFile < 0 || exportName < 0) {
            continue;
        }
        const String& file = table.getString(exportFile, firstLine);
        const String& name = table.getString(exportName, firstLine);
        if (file.isEmpty() || name.isEmpty()) {
            continue;
        }
        // A file name without a path separator is taken to lie in the image folder.
        const String path = file.contains(checker_texts::kPathSeparatorText) ? file : checker_texts::kImageFolder + file;
        if (!ensureFileLoaded(path)) {
            addError(String::format(checker_texts::kFileNotLoadableFormat, path.c_str(), row->getName().c_str()), nullptr);
            continue;
        }
        // A null clip is passed over without a message: ensureFileLoaded being true does not
        // promise that a clip file came out of the load.
        ClipFile* clip = findClipFile(path, name.c_str());
        if (clip != nullptr && !clip->hasExport(name)) {
            addError(String::format(checker_texts::kCellExportMissingFormat, row->getName().c_str(), label.c_str(),
                                    path.c_str(), name.c_str()),
                     nullptr);
        }
    }
}

void DataChecker::checkTextValue(const String& value, const String& header, const String& location, bool skip,
                                 int32_t line, const CsvRow* row) {
    // Trimming can only shorten the text, so comparing the lengths is enough to see white space at
    // either end.
    if (value.trim().getCharacterCount() != value.getCharacterCount()) {
        addError(String::format(checker_texts::kWhitespaceFormat, value.c_str(), location.c_str()), nullptr,
                 check_category::kWhiteSpace);
    }
    if (value.equals(checker_texts::kForbiddenCellText)) {
        addError(String::format(checker_texts::kForbiddenTextFormat, value.c_str(), location.c_str()), nullptr);
    }
    // Skipped rows still get the white space and forbidden text tests above; only translation and
    // file references are left out.
    if (skip) {
        return;
    }
    // The lower-cased copy serves to recognise prefixes and suffixes. Lookups and messages use
    // value itself, since the letter case of a path is one of the things checked.
    const String s = lowerCaseText(value);

    // Text keys: the localisation of a key without translation is the key itself.
    if (s.startsWith(checker_texts::kTextKeyPrefix) || header.equalsIgnoreCase(checker_texts::kTextColumnName)) {
        if (*localize(value) == value) {
            deferMissingText(row, PendingTextCheck{value, header, location, line, String()});
        }
    }

    // File references.
    if (!endsWithAny(s, checker_texts::kReferenceSuffixes, checker_texts::kReferenceSuffixCount) ||
        s.startsWith(checker_texts::kNonFilePrefixes[0]) || s.startsWith(checker_texts::kNonFilePrefixes[1])) {
        return;
    }
    const int dot = s.lastIndexOf(".");
    // The list mark is the suffix after the last dot plus the separator. If the separator were a
    // comma, "x.ab,y.ab" would give ".ab," and be split in two. A separator that nowhere follows
    // this suffix does not make the text a list.
    const String listMark = (dot >= 0 ? s.substring(dot) : String()) + checker_texts::kListSeparator;
    if (s.contains(listMark)) {
        const String separator(checker_texts::kListSeparator);
        int start = 0;
        const int count = value.getCharacterCount();
        // The limit is inclusive so that a trailing separator yields one last, empty part, which
        // ends without a finding. With no further separator, end becomes count and the next start
        // lies beyond it, which ends the loop. Parts hold no separator, so the recursion goes one
        // level deep.
        while (start <= count) {
            int end = value.indexOf(separator, start);
            if (end < 0) {
                end = count;
            }
            checkTextValue(value.substring(start, end), header, location, false, line, row);
            start = end + separator.getCharacterCount();
        }
        return;
    }

    const String where =
        String::format(checker_texts::kLocationLineFormat, location.c_str(), line >= 0 ? checkedFileLine(line) : line);
    String folder;
    if (s.endsWith(checker_texts::kImageSuffix)) {
        // The image is looked for as written and, unless the path already holds the image folder,
        // inside that folder. checkFileReference still runs on the same value below.
        if (!existsWithAlternativeExtension(value) &&
            (value.contains(checker_texts::kImageFolder) || !existsWithAlternativeExtension(checker_texts::kImageFolder + value))) {
            addError(String::format(checker_texts::kMissingImageFormat, value.c_str(), where.c_str()), nullptr);
        }
        folder = checker_texts::kImageFolder;
    } else if (s.endsWith(checker_texts::kTwinSuffixA)) {
        const int suffixLength = String(checker_texts::kTwinSuffixA).getCharacterCount();
        // A file with suffix A needs its twin: the suffix is exchanged for B and that path is
        // checked as a reference of its own, before the written path is checked below.
        checkFileReference(withoutLast(value, suffixLength) + checker_texts::kTwinSuffixB, where,
                           String(checker_texts::kUiFolder));
        folder = checker_texts::kUiFolder;
    } else if (endsWithAny(s, checker_texts::kUiSuffixes, 3)) {
        folder = checker_texts::kUiFolder;
    }
    checkFileReference(value, where, folder);
}

void DataChecker::checkFileReference(const String& path, const String& location, const String& folder) {
    // The folder is tried only when the path does not hold it already, so it is not put in front
    // twice.
    const bool present =
        dataFileExists(path) ||
        (!folder.isEmpty() && !path.contains(folder) &&
         dataFileExists(String::format(checker_texts::kFolderJoinFormat, folder.c_str(), path.c_str())));
    // Existence, forbidden sequence and letter case are independent, so one path can bring three
    // messages. The two exemption lists are separate: a name excused from one test is not thereby
    // excused from the other.
    if (!present && !isExemptFromExistence(path)) {
        addError(String::format(checker_texts::kMissingFileFormat, path.c_str(), location.c_str()), nullptr);
    }
    if (path.contains(checker_texts::kForbiddenNameSequence)) {
        addError(String::format(checker_texts::kForbiddenSequenceFormat, path.c_str(), location.c_str()), nullptr);
    }
    if (!(lowerCaseText(path) == path) && !isExemptFromLowerCase(path)) {
        addError(String::format(checker_texts::kUpperCaseFormat, path.c_str(), location.c_str()), nullptr);
    }
}

bool DataChecker::checkClipExport(const String& file, const String& exportName, const GameData* row, bool mustExist,
                                  const String& context) {
    // For a file that does not exist two messages arise: ensureFileLoaded files one under no row,
    // and this one goes under the row.
    if (!ensureFileLoaded(file)) {
        addError(String::format(checker_texts::kClipNotLoadableFormat, file.c_str()), row);
        return false;
    }
    const ClipFile* clip = findClipFile(file, exportName.c_str());
    if (clip == nullptr) {
        return false; // loaded, but no clip file: the loader has reported why
    }
    // One comparison serves both demands: an export that is absent while mustExist is false also
    // counts as success.
    if (clip->hasExport(exportName) == mustExist) {
        return true;
    }
    String where;
    if (row == nullptr) {
        where = checker_texts::kNoRowText;
    } else if (context.isEmpty()) {
        where = describeRow(row);
    } else {
        where = String::format(checker_texts::kExportContextFormat, describeRow(row).c_str(), context.c_str());
    }
    addError(String::format(mustExist ? checker_texts::kMissingExportFormat : checker_texts::kUnexpectedExportFormat,
                            exportName.c_str(), file.c_str(), where.c_str()),
             row);
    return false;
}

bool DataChecker::ensureFileLoaded(const String& path) {
    // Registration alone is enough; whether the file holds a usable clip is left to the callers,
    // which look it up with findClipFile.
    if (ResourceRegistry::instance().hasFile(std::string(path.view()))) {
        return true;
    }
    if (!dataFileExists(path)) {
        addError(checker_texts::kFileNotFoundText + path, nullptr);
        return false;
    }
    ResourceLoadBatch batch;
    batch.addPath(path, -1, -1, -1, -1, 0);
    batch.start();
    // The loader is pumped before returning, because the callers look the clip up straight away.
    ResourceLoader::instance().pumpAll();
    return true;
}

bool DataChecker::isExemptFromExistence(const String& path) {
    // The whole path must equal an exempt name; the same name behind a folder is not exempt.
    return equalsAny(path, checker_texts::kExistenceExemptNames, 2);
}

bool DataChecker::isExemptFromLowerCase(const String& path) {
    return equalsAny(path, checker_texts::kCaseExemptNames, 8);
}

} // namespace ql
