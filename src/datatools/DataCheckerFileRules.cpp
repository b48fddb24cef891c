// Rules for tables whose rows name files, clip exports or a base row: 4 (sounds), 12 (music), 23, 41, 45,
// 47 (maps), 49, 57 and 69.

#include <string>
#include <unordered_set>
#include <vector>

#include "core/Array.h"
#include "core/LocalizedText.h"
#include "data/rows/CellRowsGroup2.h"
#include "data/rows/CharacterData.h"
#include "data/CsvRow.h"
#include "data/CsvTable.h"
#include "data/RowColumns.h"
#include "data/rows/Table04Data.h"
#include "data/rows/Table12Data.h"
#include "data/rows/Table23Data.h"
#include "data/rows/Table41Data.h"
#include "data/rows/Table45Data.h"
#include "data/rows/Table47Data.h"
#include "data/rows/Table49Data.h"
#include "data/rows/Table69Data.h"
#include "datatools/DataChecker.h"
#include "datatools/DataCheckerRules.h"
#include "datatools/DataCheckerRulesSupport.h"
#include "datatools/DataCheckerRulesTexts.h"
#include "datatools/DataCheckerTexts.h"
#include "files/VirtualFileSystem.h"

namespace ql {

using namespace rule_support;
using namespace rule_texts;

namespace {

// The optional marks of a file list: a required file's name must not hold the marker, an optional one's
// must. Gives the number of required files.
template <class FileAt, class OptionalAt>
int checkOptionalFiles(DataChecker& checker, const GameData& row, const String& label, int count, FileAt fileAt,
                       OptionalAt optionalAt, const char* marker) {
    // The callers compare the result with count: a list that has files but no required one is what
    // they report. An empty list gives 0 here without a message.
    int required = 0;
    for (int j = 0; j < count; ++j) {
        const bool optional = optionalAt(j);
        // The copy lets fileAt hand over a reference, as the table 4 rule does, or a temporary, as
        // the table 12 rule does.
        const bool marked = String(fileAt(j)).contains(marker);
        if (!optional) {
            ++required;
            if (marked) {
                addFormatted(checker, &row, kRequiredWithMarkerFormat, label.c_str());
            }
        } else if (!marked) {
            addFormatted(checker, &row, kOptionalWithoutMarkerFormat, label.c_str());
        }
    }
    return required;
}

// A row's music row must exist and be enabled.
void checkMusicOf(DataChecker& checker, const GameData& row, const RowRef<Table12Data>& music, const String& label) {
    // row() decides whether the music row exists, while get() gives it as a Table12Data for the
    // enabled test. Either finding is filed under the row that names the music, not under the
    // music row.
    if (const GameData* named = music.row()) {
        const Table12Data* typed = music.get();
        if (typed != nullptr && typed->isDisabled()) {
            addFormatted(checker, &row, kMusicDisabledFormat, label.c_str(), named->getName().c_str());
        }
    } else {
        addFormatted(checker, &row, kNoMusicFormat, label.c_str());
    }
}

// The key of a (file, export) pair in a set.
std::string clipKey(const String& file, const String& exportName) {
    // The zero character keeps different pairs apart: without it, file "ab" with export "c" and
    // file "a" with export "bc" would both become "abc". It is pushed as a single character
    // because appending it as a C string would add nothing.
    std::string key(file.view());
    key.push_back('\0');
    key.append(exportName.view());
    return key;
}

bool isOneOf(const String& name, const char* const* names, int count) {
    for (int i = 0; i < count; ++i) {
        if (name == names[i]) {
            return true;
        }
    }
    return false;
}

// An element of a file column of table 47: each item (the element split at the list separator) is a
// file of the ui folder with a clip suffix, and exists.
void checkMapFileItems(DataChecker& checker, const Table47Data& row, const String& label, const String& column,
                       const String& element) {
    StringArray items;
    if (element.contains(checker_texts::kListSeparator)) {
        items = splitString(element, String(checker_texts::kListSeparator), false);
    } else {
        items.add(element);
    }
    for (int i = 0; i < items.count(); ++i) {
        const String& item = items.data()[i];
        // Only the first two ui suffixes count here, whereas checkTextValue takes three. The item
        // is tested as written, without lower-casing it first.
        const bool clipSuffix =
            item.endsWith(checker_texts::kUiSuffixes[0]) || item.endsWith(checker_texts::kUiSuffixes[1]);
        const bool uiFile = item.startsWith(checker_texts::kUiFolder) && clipSuffix;
        // Existence is asked only of an item with the right folder and suffix, so one item brings
        // at most one message.
        if (!uiFile) {
            addFormatted(checker, &row, kNotUiFileFormat, item.c_str(), column.c_str(), label.c_str());
        } else if (!dataFileExists(item)) {
            addFormatted(checker, &row, kMissingUiFileFormat, item.c_str(), column.c_str(), label.c_str());
        }
    }
}

// A file column of table 47: its index, whether it ends with the second suffix (and so may be empty),
// whether it may be empty anyway or on rows with Flag2 set, and its companion Bool column (-1: none).
struct MapFileColumn {
    int column = -1;
    bool second = false;
    bool emptyAllowed = false;
    bool conditional = false;
    String companion;
    int companionColumn = -1;
};

// The file columns of a table-47 file.
const std::vector<MapFileColumn>& mapFileColumns(const CsvTable& table) {
    static ColumnCache<std::vector<MapFileColumn>> cache;
    // The result rests on the table's headers and column types and on nothing in a row, so the
    // rows of one table can share it.
    return cache.get(table, [&table](std::vector<MapFileColumn>& columns) {
        const int count = table.getColumnCount();
        for (int c = 0; c < count; ++c) {
            const String& name = table.getColumnName(c);
            // The suffixes are compared with the upper-cased header, but the fixed column names
            // below are compared with the header as written.
            const String upper = upperCased(name);
            MapFileColumn file;
            file.second = upper.endsWith(kFileSuffix47Second);
            if (!file.second && !upper.endsWith(kFileSuffix47First)) {
                continue;
            }
            file.column = c;
            // The two permissions stay separate because emptyAllowed holds for the whole column,
            // while conditional is settled row by row through Flag2.
            file.emptyAllowed = file.second || isOneOf(name, kEmptyAllowedColumns47, 4);
            file.conditional = name == kConditionalColumn47;
            const int characters = name.getCharacterCount();
            // The last three characters are cut off and the rest goes into the companion format; a
            // header of 10 characters gives its first 7. The length test keeps the end of the
            // substring from falling below zero.
            if (characters >= 3) {
                file.companion = String::format(kCompanionColumnFormat47, name.substring(0, characters - 3).c_str());
                const int companion = table.getColumnIndex(file.companion);
                // A companion that is absent or not of type Bool leaves companionColumn at -1,
                // which switches off the companion test in checkMapFileColumns.
                if (companion >= 0 && table.getColumnType(companion) == CsvColumnType::Bool) {
                    file.companionColumn = companion;
                }
            }
            columns.push_back(std::move(file));
        }
    });
}

void checkMapFileColumns(DataChecker& checker, const Table47Data& row, const String& label) {
    const CsvRow* record = row.getCsvRow();
    const CsvTable* table = row.getCsvTable();
    if (record == nullptr || table == nullptr) {
        return;
    }
    for (const MapFileColumn& file : mapFileColumns(*table)) {
        const String& column = table->getColumnName(file.column);
        // The length of the file column governs both loops below. When it is 0, the companion
        // column is not looked at.
        const int n = record->getArraySize(file.column);
        if (n > 0) {
            for (int j = 0; j < n; ++j) {
                const String& element = record->getStringAt(file.column, j);
                // A gap in a list that has entries is reported even in a column that may be empty,
                // since emptyAllowed matters only when n is 0. With n = 3 and the middle element
                // empty, the message carries index 1.
                if (element.isEmpty()) {
                    addFormatted(checker, &row, kEmptyFileElementFormat, column.c_str(), j, label.c_str());
                } else {
                    checkMapFileItems(checker, row, label, column, element);
                }
            }
        } else if (!file.emptyAllowed && !(file.conditional && row.getFlag2())) {
            addFormatted(checker, &row, kEmptyFileColumnFormat, column.c_str(), label.c_str());
        }
        // The Bool column that goes with the file column: filled on every line of the file list.
        for (int j = 0; file.companionColumn >= 0 && j < n; ++j) {
            // j runs over the file column's length, not the companion's own, so a list of three
            // files needs three filled companion cells.
            if (record->isEmptyAt(file.companionColumn, j)) {
                addFormatted(checker, &row, kEmptyCompanionFormat, file.companion.c_str(), j, label.c_str());
            }
        }
    }
}

} // namespace

void checkTable04Row(DataChecker& checker, const Table04Data& row) {
    const String label = checker.describeRow(&row);
    const int count = row.getFileCount();
    const int required = checkOptionalFiles(
        checker, row, label, count, [&](int j) -> const String& { return row.getFile(j); },
        [&](int j) { return row.isOptional(j); }, kOptionalMarker4);
    // A row without files is not reported here; the message is for a list in which every file is
    // optional.
    if (count > 0 && required == 0) {
        addFormatted(checker, &row, kNoRequiredFileFormat, label.c_str());
    }
    const String& path = row.getText1();
    if (!path.isEmpty()) {
        // The prefix and the forbidden sequence are tested independently, so one path can bring
        // both messages.
        if (!path.startsWith(kPathPrefix4)) {
            addFormatted(checker, &row, kPathPrefixFormat, path.c_str(), label.c_str(), kPathPrefix4);
        }
        if (path.contains(checker_texts::kForbiddenNameSequence)) {
            addFormatted(checker, &row, kPathForbiddenFormat, path.c_str(), label.c_str());
        }
    }
}

void checkTable12Row(DataChecker& checker, const Table12Data& row) {
    const String label = checker.describeRow(&row);
    const int count = row.getTrackCount();
    const int required = checkOptionalFiles(
        checker, row, label, count, [&](int j) { return row.getTrackFile(j); },
        [&](int j) { return row.isOptionalTrack(j); }, kOptionalMarker12);
    // A fallback that resolves replaces the demand for a required track: the row's own list may
    // then be wholly optional, and the fallback itself has to be usable.
    if (const Table12Data* fallback = row.fallbackMusic.get()) {
        if (fallback->isDisabled()) {
            addFormatted(checker, &row, kFallbackDisabledFormat, label.c_str());
        }
        // Only the fallback's first track is asked about.
        if (fallback->isOptionalTrack(0)) {
            addFormatted(checker, &row, kFallbackOptionalFormat, label.c_str());
        }
        // This looks one step beyond the fallback. It catches two rows that name each other, and
        // also a row that names itself, because the fallback is then the row and its own fallback
        // is the row again.
        if (fallback->fallbackMusic.row() == &row) {
            addFormatted(checker, &row, kFallbackCycleFormat, label.c_str());
        }
    } else if (count > 0 && required == 0 && !row.fallbackMusic.isSet()) {
        addFormatted(checker, &row, kNoRequiredFileFormat, label.c_str());
    }
}

void checkTable23Row(DataChecker& checker, const Table23Data& row) {
    if (const CharacterData* character = row.character.get()) {
        if (character->getFlag2()) {
            // The walk over the files has already withheld this row's untranslated keys, and they
            // would be reported at the end of the run. Withdrawing them here drops them without a
            // message.
            checker.withdrawPendingTexts(row.getCsvRow());
        }
    }
    const String label = checker.describeRow(&row);
    // The cell itself is asked, not its number, because a written 0 and an empty cell are
    // different things to this rule.
    const bool int2Empty = row_columns::isCellEmpty(row, Table23Data::sColumns[table23_texts::kInt2]);
    if (row.int1 != 0) {
        // A nonzero int1 demands kind 0 and a filled Int2 cell; a zero int1 demands an empty one.
        // For example, int1 = 5 with kind = 2 and an empty Int2 brings two messages.
        if (row.kind != 0) {
            addFormatted(checker, &row, kTable23KindFormat, label.c_str());
        }
        if (int2Empty) {
            addFormatted(checker, &row, kTable23Int2MissingFormat, label.c_str());
        }
    } else if (!int2Empty) {
        addFormatted(checker, &row, kTable23Int2UnexpectedFormat, label.c_str());
    }
}

void checkTable41Row(DataChecker& checker, const Table41Data& row) {
    // The clips of the enabled rows, gathered once per pass (from the first row on, whatever it holds).
    static PassCache<std::unordered_set<std::string>> cache;
    const auto& enabledClips = cache.get(checker, row, [](std::unordered_set<std::string>& clips) {
        // Without the table the set stays empty, so no pair counts as used by an enabled row.
        const DataTable* table = tableOf<Table41Data>(41);
        const int count = table != nullptr ? table->rowCount() : 0;
        for (int i = 0; i < count; ++i) {
            const Table41Data* other = typedRowAt<Table41Data>(*table, i);
            if (other != nullptr && !other->getFlag1()) {
                clips.insert(clipKey(other->getText1(), other->getText2()));
            }
        }
    });
    if (row.getFlag1()) {
        const String& file = row.getText1();
        const String& exportName = row.getText2();
        // An export still used by an enabled row is no finding, however many disabled rows name
        // it. The set lookup stands first and spares the file tests for such pairs.
        if (enabledClips.count(clipKey(file, exportName)) == 0 && dataFileExists(file) &&
            clipHasExport(checker, file, exportName)) {
            // The message is given no row, so the row's name has to be part of the text.
            addFormatted(checker, nullptr, kTable41DisabledExportFormat, row.getName().c_str(), exportName.c_str(),
                         file.c_str());
        }
        // Disabled rows end here, and their music reference is not checked.
        return;
    }
    const String label = checker.describeRow(&row);
    checkMusicOf(checker, row, row.music, label);
}

void checkTable45Row(DataChecker& checker, const Table45Data& row) {
    const CsvRow* record = row.getCsvRow();
    const CsvTable* table = row.getCsvTable();
    if (record != nullptr && table != nullptr) {
        const int columns = table->getColumnCount();
        // Column 0 holds the row name, which is no export, so the loop starts at 1.
        for (int c = 1; c < columns; ++c) {
            const String& column = table->getColumnName(c);
            if (table->getColumnType(c) != CsvColumnType::Text || isOneOf(column, kExcludedColumns45, 4) ||
                column.contains(checker_texts::kTextColumnName)) {
                continue;
            }
            const int n = record->getArraySize(c);
            for (int j = 0; j < n; ++j) {
                const String& element = record->getStringAt(c, j);
                if (!element.isEmpty()) {
                    // The column header goes along as context, so that a message tells which of
                    // the row's many text columns names the export.
                    checker.checkClipExport(String(checker_texts::kMainClipFile), element, &row, true, column);
                }
            }
        }
    }
    const String label = checker.describeRow(&row);
    // Starting from before = 0, each value must be at least as large as the one before it. The
    // pair 5, 3 breaks the order once. The pair -2, 0 brings three messages: -2 is negative, -2 is
    // below the starting 0, and just one of the two is zero.
    const int32_t values[2] = {row.cellInt(table45_texts::kInt3), row.cellInt(table45_texts::kInt4)};
    int32_t before = 0;
    for (int32_t value : values) {
        if (value < 0) {
            addFormatted(checker, &row, kTable45NegativeFormat, label.c_str(), value);
        }
        if (value < before) {
            addFormatted(checker, &row, kTable45OrderFormat, label.c_str(), value, before);
        }
        before = value;
    }
    // The order test lets 0, 4 through, so this separate test is needed: both values are zero or
    // neither is.
    if ((values[0] == 0) != (values[1] == 0)) {
        addFormatted(checker, &row, kTable45OneZeroFormat, label.c_str());
    }
    if (row.cellText(table45_texts::kText22).isEmpty() != row.cellText(table45_texts::kText23).isEmpty()) {
        addFormatted(checker, &row, kTable45OneTextFormat, label.c_str());
    }
}

void checkTable47Row(DataChecker& checker, const Table47Data& row) {
    if (!row.isFlag1Clear()) {
        return;
    }
    const String label = checker.describeRow(&row);
    checkMapFileColumns(checker, row, label);
    checkMusicOf(checker, row, row.music, label);
    // Each required text is paired with its own message format. The messages under the row come in
    // the order of these entries.
    const struct {
        const String& text;
        const char* format;
    } required[] = {
        {row.getText39(), kTable47Text39Format}, {row.getText40(), kTable47Text40Format},
        {row.getText41(), kTable47Text41Format}, {row.getText3(), kTable47Text3Format},
        {row.getText2(), kTable47Text2Format},
    };
    for (const auto& entry : required) {
        if (entry.text.isEmpty()) {
            addFormatted(checker, &row, entry.format, label.c_str());
        }
    }
    // An empty text was already reported by the loop above, and the clip is looked up only when
    // both halves are there: Text2 is the file, Text3 the export.
    if (!row.getText2().isEmpty() && !row.getText3().isEmpty()) {
        checker.checkClipExport(row.getText2(), row.getText3(), &row, true, String());
    }
}

void checkTable49Row(DataChecker& checker, const Table49Data& row) {
    // Leaving before the list is touched means that the withheld findings of a row with Flag1 set
    // stay in place for flushMissingTexts.
    if (row.getFlag1()) {
        return;
    }
    std::vector<PendingTextCheck>* pending = checker.getPendingTexts(row.getCsvRow());
    const String descriptionKey = row.getText6() + kDescriptionSuffix49;
    // A key that localises to something other than itself has a translation. Only then are the
    // findings of the one column withdrawn; those of other columns remain.
    if (pending != nullptr && !pending->empty() && !(*localize(descriptionKey) == descriptionKey)) {
        // Walking from the back lets entries be erased on the way: an erase moves only entries
        // already visited, and the rest keep their order. With three entries i takes 2, 1, 0, and
        // the test before the decrement ends the loop although size_t cannot go negative.
        for (size_t i = pending->size(); i-- > 0;) {
            if ((*pending)[i].column == kWithdrawColumn49) {
                pending->erase(pending->begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
    }
    if (!row.getText4().isEmpty()) {
        checker.checkClipExport(row.getText1(), row.getText4(), &row, true, String());
    } else {
        const String label = checker.describeRow(&row);
        addFormatted(checker, &row, kTable49NoExportFormat, label.c_str());
    }
}

void checkTable57Row(DataChecker& checker, const Table57Data& row) {
    // An empty Text3 is allowed and means there is no export to look for.
    if (!row.getText3().isEmpty()) {
        checker.checkClipExport(String(checker_texts::kMainClipFile), row.getText3(), &row, true, String());
    }
}

void checkTable69Row(DataChecker& checker, const Table69Data& row) {
    // Unlike the rule for table 57, this has no test for empty texts. dataFileExists is false for
    // an empty path, so an unregistered empty file name ends as a finding.
    checker.checkClipExport(row.getText1(), row.getText2(), &row, true, String());
}

} // namespace ql
