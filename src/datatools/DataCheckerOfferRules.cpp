// The rules of the purchase offers (table 2) and of the items (table 29).

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/Array.h"
#include "core/LocalizedText.h"
#include "core/Log.h"
#include "data/rows/CharacterData.h"
#include "data/CsvRow.h"
#include "data/CsvTable.h"
#include "data/RowRefs.h"
#include "data/rows/Table02Data.h"
#include "data/rows/Table29Data.h"
#include "data/rows/Table44Data.h"
#include "datatools/DataChecker.h"
#include "datatools/DataCheckerRules.h"
#include "datatools/DataCheckerRulesSupport.h"
#include "datatools/DataCheckerRulesTexts.h"
#include "datatools/DataCheckerTexts.h"

namespace ql {

using namespace rule_support;
using namespace rule_texts;

namespace {

// Tests purchase offers and items one row at a time and adds a message to the DataChecker for each
// broken rule. Both row functions build a label for the row and then run a series of tests, so one
// row can give several messages. The item function hands the partner's columns, the keywords and
// the model files to helpers. Model files are read through a function kept in this static slot,
// which starts as null; setModelSummaryReader has to fill it before items are checked, or the
// model tests are replaced by a log line.
ModelSummaryReader& modelReader() {
    static ModelSummaryReader reader = nullptr;
    return reader;
}

const char* flagWord(bool set) {
    return set ? kFlagSetWord : kFlagClearWord;
}

// The parts in use of a model file and whether a used entry's name starts with each prefix.
struct ModelUse {
    int partsInUse = 0;
    // Two places, so callers may pass at most two prefixes; place p answers for prefixes[p].
    bool hasPrefix[2] = {false, false};
};

// An empty path or a failed read returns the zeroed result, which the caller then reports as a
// file with no parts and no matching entries.
ModelUse readModelUse(ModelSummaryReader reader, const String& path, const char* const* prefixes, int prefixCount) {
    ModelUse use;
    std::vector<ModelEntrySummary> entries;
    if (path.isEmpty() || !reader(path, entries)) {
        return use;
    }
    for (const ModelEntrySummary& entry : entries) {
        // An entry without parts counts for nothing, not even its name. With part counts 3, 0 and
        // 2 the sum is 5, and a prefix found just on the middle entry stays unmatched.
        if (entry.partsInUse <= 0) {
            continue;
        }
        use.partsInUse += entry.partsInUse;
        for (int p = 0; p < prefixCount; ++p) {
            if (entry.name.startsWith(prefixes[p])) {
                use.hasPrefix[p] = true;
            }
        }
    }
    return use;
}

// The part count and the prefixes are tested separately, so a file that can't be read gives one
// message for the parts and one more per prefix: three in all for two prefixes.
void checkModelFile(DataChecker& checker, const Table29Data& row, const String& label, ModelSummaryReader reader,
                    const String& path, const char* const* prefixes, int prefixCount) {
    const ModelUse use = readModelUse(reader, path, prefixes, prefixCount);
    if (use.partsInUse <= 0) {
        addFormatted(checker, &row, kTable29NoModelPartsFormat, label.c_str(), path.c_str());
    }
    for (int p = 0; p < prefixCount; ++p) {
        if (!use.hasPrefix[p]) {
            addFormatted(checker, &row, kTable29NoModelEntryFormat, label.c_str(), path.c_str(), prefixes[p]);
        }
    }
}

// The columns of a table-44 file that name rows of table 24.
const std::vector<int>& animationColumns(const CsvTable& table) {
    // The static cache is keyed by the table, and the lambda fills in the list of column indexes.
    // Headers are upper-cased before the suffix test, so their case in the file makes no
    // difference.
    static ColumnCache<std::vector<int>> cache;
    return cache.get(table, [&table](std::vector<int>& columns) {
        const int count = table.getColumnCount();
        for (int c = 0; c < count; ++c) {
            if (upperCased(table.getColumnName(c)).endsWith(kTableRefSuffix29)) {
                columns.push_back(c);
            }
        }
    });
}

// The partner's columns that name rows of table 24 must name existing rows.
void checkPartnerAnimations(DataChecker& checker, const GameData& partner) {
    // A partner without a CSV record or table has no columns to look through, so it is passed over
    // without a message.
    const CsvRow* record = partner.getCsvRow();
    const CsvTable* table = partner.getCsvTable();
    if (record == nullptr || table == nullptr) {
        return;
    }
    DataTable* table24 = DataTables::getTable(24);
    for (int c : animationColumns(*table)) {
        // A column may hold an array for one row, so each of its elements is looked up by itself.
        const int n = record->getArraySize(c);
        for (int j = 0; j < n; ++j) {
            const String& name = record->getStringAt(c, j);
            // Blank elements are allowed. If table 24 itself is absent, each name that isn't blank
            // counts as unknown.
            if (!name.isEmpty() && (table24 == nullptr || table24->findByNameSilent(name) == nullptr)) {
                const String partnerLabel = checker.describeRow(&partner);
                addFormatted(checker, &partner, kTable29UnknownTable24Format, partnerLabel.c_str(), name.c_str());
            }
        }
    }
}

// Tests the keywords from two sides: the keyword bits of the row must yield a description, and
// each word of the raw text must be a known keyword. The two results don't depend on each other.
void checkItemKeywords(DataChecker& checker, const Table29Data& row, const String& label, const String& keywords) {
    String description;
    int described = 0;
    for (int bit = 0; bit < kKeywordCount29 && described < kKeywordCount29; ++bit) {
        if (!row.hasKeyword(bit)) {
            continue;
        }
        // The joining text goes in front of the second and later descriptions, so the result has
        // none at either end.
        if (described > 0) {
            description += kKeywordDescriptionJoin29;
        }
        description += localized(String(kKeywordDescriptionKeys29[bit]));
        ++described;
    }
    // With no keyword bit set nothing was appended, so an item that has a text key but no keyword
    // ends up here.
    if (description.isEmpty()) {
        addFormatted(checker, &row, kTable29NoKeywordTextFormat, label.c_str());
    }
    const StringArray items = splitString(keywords, String(table29_texts::kKeywordSeparator), false);
    for (int i = 0; i < items.count(); ++i) {
        const String& item = items.data()[i];
        const String trimmed = item.trim();
        // Trimming can only shorten the text, so a different length means there was space around
        // the word. The lookup below still uses the trimmed word, so a padded and unknown keyword
        // gives two messages.
        if (trimmed.length() != item.length()) {
            addFormatted(checker, &row, kTable29KeywordSpaceFormat, label.c_str(), item.c_str(), trimmed.c_str());
        }
        // Receives the code of the keyword found; only the success of the lookup counts here.
        int32_t code = 0;
        if (!table29_texts::kItemKeywordTexts.find(trimmed, code)) {
            addFormatted(checker, &row, kTable29UnknownKeywordFormat, label.c_str(), trimmed.c_str());
        }
    }
}

} // namespace

// Replaces the reader for the item checks that follow. Passing null takes it out again, and the
// model tests are then skipped.
void setModelSummaryReader(ModelSummaryReader reader) {
    modelReader() = reader;
}

// ---- table 2 (purchase offers) ----

void checkTable02Row(DataChecker& checker, const Table02Data& row) {
    const String label = checker.describeRow(&row);
    // Points into label, which therefore has to stay alive and unchanged to the end of the
    // function.
    const char* l = label.c_str();
    if (row.purchaseValue < 1) {
        addFormatted(checker, &row, kTable02PurchaseValueFormat, l, row.purchaseValue);
    }
    const int32_t category = row.category;
    const int32_t optional = row.optionalInt;
    // With flag5 set the optional value must be 0 whatever the category. With it clear the
    // category decides: one category requires 0, one requires a value other than 0, category 0
    // sets no rule, and the others require the computed amount.
    if (!row.flag5) {
        if (category == kOptionalZeroCategory2) {
            if (optional != 0) {
                addFormatted(checker, &row, kTable02Category6Format, l);
            }
        } else if (category == kOptionalSetCategory2) {
            if (optional == 0) {
                addFormatted(checker, &row, kTable02Category7Format, l);
            }
        } else if (category != 0) {
            // Computed in double precision; round() takes halves away from zero.
            const double expected = std::round(static_cast<double>(row.int4) / kInt4Divisor2 + row.amount);
            // Compared as doubles, so the expected value isn't squeezed into 32 bits first. A sum
            // of 2.5 expects 3, and -2.5 expects -3.
            if (static_cast<double>(optional) != expected) {
                addFormatted(checker, &row, kTable02OptionalIntFormat, l, optional, static_cast<long long>(expected));
            }
        }
    } else if (optional != 0) {
        addFormatted(checker, &row, kTable02Flag5Format, l);
    }

    const String note = row.text3.trim();
    // The special note text rules out both flags. With other notes just flag4 matters, and it
    // needs a note that isn't blank after trimming.
    if (note == kNoteText2) {
        if (row.flag4 || row.flag1Inverted) {
            addFormatted(checker, &row, kTable02NoteFlagsFormat, l, note.c_str());
        }
    } else if (row.flag4 && note.isEmpty()) {
        addFormatted(checker, &row, kTable02EmptyNoteFormat, l, kFlag4SetWord, note.c_str());
    }

    // The tests from here on read columns by name from the CSV record, so a row without one is
    // finished.
    const CsvRow* record = row.getCsvRow();
    if (record == nullptr) {
        return;
    }
    const char* nameA = checker_texts::kFlagAColumn;
    const char* nameB = checker_texts::kFlagBColumn;
    const bool a = record->getBoolByName(nameA);
    const bool b = record->getBoolByName(nameB);
    const int32_t category2 = record->getIntByName(kCategory2Column2);
    // With flag A set, categories 1 and 6 are refused; with it clear, the category must be 1, 4, 6
    // or 7. As 0 is not in that list, a row without flag A needs a first category.
    if (a ? isOneOf(category, {1, 6}) : !isOneOf(category, {1, 4, 6, 7})) {
        addFormatted(checker, &row, kTable02FlagCategoryFormat, l, nameA, flagWord(a), category);
    }
    // The same pattern for flag B and the second category: 1 and 6 are refused when it is set and
    // are the only values accepted when it is clear.
    if (b ? isOneOf(category2, {1, 6}) : !isOneOf(category2, {1, 6})) {
        addFormatted(checker, &row, kTable02FlagCategory2Format, l, nameB, flagWord(b), category2);
    }
    // Exactly one of the two categories must be non-zero. The pairs 0 and 0 or 4 and 1 are
    // reported; 4 and 0 passes.
    if ((category == 0) == (category2 == 0)) {
        addFormatted(checker, &row, kTable02BothCategoriesFormat, l, category, category2);
    }
    // A first category needs flag B, and below a second category needs flag A. So category 4 with
    // second category 0 and flag B set passes, whether flag A is set or not.
    if (!b && category != 0) {
        addFormatted(checker, &row, kTable02FlagCategoryFormat, l, nameB, kFlagClearWord, category);
    }
    if (!a && category2 != 0) {
        addFormatted(checker, &row, kTable02FlagCategory2Format, l, nameA, kFlagClearWord, category2);
    }
    // Flags that may not be set together: A excludes C and D, while B excludes E, F and G. A new
    // exclusion needs just one more entry here.
    const struct {
        bool first;
        const char* firstName;
        const char* secondName;
    } pairs[] = {
        {a, nameA, kFlagCColumn2}, {a, nameA, kFlagDColumn2}, {b, nameB, kFlagEColumn2},
        {b, nameB, kFlagFColumn2}, {b, nameB, kFlagGColumn2},
    };
    for (const auto& pair : pairs) {
        if (pair.first && record->getBoolByName(pair.secondName)) {
            addFormatted(checker, &row, kTable02FlagPairFormat, l, pair.firstName, kFlagSetWord, pair.secondName,
                         kFlagSetWord);
        }
    }
}

// ---- table 29 (items) ----

void checkTable29Row(DataChecker& checker, const Table29Data& row) {
    using Col = table29_texts::Column;
    const auto& columns = Table29Data::sColumns;
    // A row with this flag is exempt from all the item rules, so the test comes before any message
    // can be added.
    if (columns.cellBool(row, Col::kFlag2)) {
        return;
    }
    const String label = checker.describeRow(&row);
    const char* l = label.c_str();
    const char* name = row.getName().c_str();

    // 1. The partner's table-24 rows.
    if (const GameData* partner = row.partner.row()) {
        checkPartnerAnimations(checker, *partner);
    } else {
        addFormatted(checker, &row, kTable29NoPartnerFormat, l);
    }

    // 2. Keywords.
    const String& textKey = row.getTextKey();
    const String& keywords = columns.cellText(row, Col::kKeywords);
    // Items without a text key skip the keyword tests, so a missing description is not held
    // against them.
    if (!textKey.isEmpty()) {
        checkItemKeywords(checker, row, label, keywords);
    }

    // 3. A character's own item.
    const int32_t int6 = columns.cellInt(row, Col::kInt6);
    const bool ownItemName = row.getName().endsWith(kItemNameSuffix29);
    // An item whose name ends in the own-item suffix must leave int6, the text key, the first
    // string and the keywords empty; each one that is filled gives its own message.
    if (ownItemName) {
        if (int6 != 0) {
            addFormatted(checker, &row, kTable29OwnItemInt6Format, name, int6);
        }
        if (!textKey.isEmpty()) {
            addFormatted(checker, &row, kTable29OwnItemTextKeyFormat, name);
        }
        if (!row.getString1().isEmpty()) {
            addFormatted(checker, &row, kTable29OwnItemText6Format, name);
        }
        if (!keywords.isEmpty()) {
            addFormatted(checker, &row, kTable29OwnItemKeywordsFormat, name, keywords.c_str());
        }
    }

    // 4. The character of the partner.
    const Table44Data* partner = row.partner.get();
    // Stays null when the partner or its character is missing; playable then stays false, which
    // turns off the model tests and the claim to stats below.
    const CharacterData* character = partner != nullptr ? partner->character.get() : nullptr;
    bool playable = false;
    if (character != nullptr && character->getTypeCode() == 0) {
        // Compares row addresses, so the character must refer to this very row. The name and the
        // reference must agree: either one without the other is reported.
        const bool isOwnItem = character->getTable29Row().row() == &row;
        if (isOwnItem && !ownItemName) {
            addFormatted(checker, &row, kTable29NotNamedOwnFormat, name, character->getName().c_str());
        } else if (ownItemName && !isOwnItem) {
            addFormatted(checker, &row, kTable29NotOwnFormat, name);
        }
        playable = true;
    }

    // 5. Stats.
    bool stats = playable && !character->isKind2Or7() && !ownItemName && isOneOf(int6, {0, 3, 4, 7, 8});
    // An item of the listed kind with an empty list loses its claim to stats, so any stat it has
    // is reported too.
    if (int6 == kListedItemKind29 && row.listedRows.isEmpty()) {
        addFormatted(checker, &row, kTable29NoListFormat, l);
        stats = false;
    }
    const int32_t int1 = columns.cellInt(row, Col::kInt1);
    const int32_t int2 = columns.cellInt(row, Col::kInt2);
    const int32_t int3 = columns.cellInt(row, Col::kInt3);
    const int32_t int4 = columns.cellInt(row, Col::kInt4);
    // Any of int1, int2 and int3 needs an item that may have stats. int4 is tested apart: it is
    // enough to satisfy an item that must have a stat, and it is reported on one that may not.
    if (int1 != 0 || int3 != 0 || int2 != 0) {
        if (!stats) {
            addFormatted(checker, &row, kTable29StatsFormat, l);
        }
    } else if (stats && int4 == 0) {
        addFormatted(checker, &row, kTable29NoStatFormat, l);
    } else if (!stats && int4 != 0) {
        addFormatted(checker, &row, kTable29StatsFormat, l);
    }
    // Each comparison adds 0 or 1, so this counts the stats in use. int1 = 5 with int4 = 2 gives
    // 2, which is reported, as one is the limit.
    const int set = (int1 != 0) + (int3 != 0) + (int2 != 0) + (int4 != 0);
    if (set > 1) {
        addFormatted(checker, &row, kTable29ManyStatsFormat, l, set);
    }

    // 6. The partner's model files.
    if (playable && partner != nullptr) {
        if (ModelSummaryReader reader = modelReader()) {
            const char* const firstPrefixes[2] = {kModelPrefixA, kModelPrefixB};
            const char* const secondPrefixes[1] = {kModelPrefixC};
            // The first file needs entries for both prefixes A and B, the second just one for
            // prefix C.
            checkModelFile(checker, row, label, reader, partner->getText4(), firstPrefixes, 2);
            checkModelFile(checker, row, label, reader, partner->getText5(), secondPrefixes, 1);
        } else {
            // Said once per pass over the table.
            static PassCache<bool> notice;
            // The flag belongs to the current pass, so a missing reader is logged once and not
            // again for each playable item.
            bool& said = notice.get(checker, row, [](bool& flag) { flag = false; });
            if (!said) {
                debugLog(kNoModelReaderText);
                said = true;
            }
        }
    }

    // 7. The export of the main clip file.
    const String& exportName = columns.cellText(row, Col::kText8);
    // An item without an export name has nothing to look up in the main clip file.
    if (!exportName.isEmpty()) {
        checker.checkClipExport(String(checker_texts::kMainClipFile), exportName, &row, true, String());
    }
}

} // namespace ql
