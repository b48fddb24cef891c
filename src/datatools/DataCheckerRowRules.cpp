// Rules that compare a row with its position, with fixed ranges, with the other rows of its table or
// with the characters: tables 58 and 64 (ordered text rows), 75, 76, 62, 63, 70, 16 and 74.

#include <cstdint>
#include <unordered_set>

#include "core/LocalizedText.h"
#include "core/Log.h"
#include "data/rows/CellRowsGroup2.h"
#include "data/rows/CharacterData.h"
#include "data/rows/Table58Data.h"
#include "data/rows/Table62Data.h"
#include "data/rows/Table64Data.h"
#include "data/rows/Table70Data.h"
#include "data/rows/Table71Data.h"
#include "data/rows/Table74Data.h"
#include "data/rows/Table75Data.h"
#include "data/rows/Table76Data.h"
#include "datatools/DataChecker.h"
#include "datatools/DataCheckerRules.h"
#include "datatools/DataCheckerRulesSupport.h"
#include "datatools/DataCheckerRulesTexts.h"
#include "datatools/DataCheckerTexts.h"

namespace ql {

using namespace rule_support;
using namespace rule_texts;

namespace {

// Rows that typedRowAt rejects are skipped but still take up a position. The three tests are
// independent, so one row can give three messages. An empty key gives two, the missing-name one
// and the untranslated one, since hasTranslation answers false for it.
template <class Row>
void checkOrderedRows(DataChecker& checker, const DataTable& table) {
    const int count = table.rowCount();
    for (int i = 0; i < count; ++i) {
        const Row* row = typedRowAt<Row>(table, i);
        if (row == nullptr) {
            continue;
        }
        const String& key = row->getTextKey();
        const String label = checker.describeRow(row);
        if (row->getName().isEmpty() || key.isEmpty()) {
            addFormatted(checker, row, kOrderedMissingNameFormat, label.c_str());
        }
        if (!hasTranslation(key)) {
            addFormatted(checker, row, kUntranslatedKeyFormat, key.c_str(), label.c_str());
        }
        // The position counts skipped rows too: the row at index 4 must carry Ordinal 5 even if
        // index 3 was passed over.
        if (row->getOrdinal() != i + 1) {
            addFormatted(checker, row, kOrdinalFormat, row->getOrdinal(), i + 1);
        }
    }
}

// A character that the player can hold (rows with Flag2 set are left out where a rule says so).
bool isPlayable(const CharacterData& character) {
    // Flag2 is not looked at here. checkCharacterRow leaves such rows before it asks, while
    // checkTable74Row counts them, so a character with Flag2 set still marks its table-74 row as
    // used.
    return character.getTypeCode() == 0 && !character.isKind2Or7();
}

} // namespace

// The id only selects the row class for the shared template. An id other than 58 or 64, or a table
// that tableOf does not find, leaves the checker untouched.
void checkOrderedTextRows(DataChecker& checker, int tableId) {
    if (tableId == 58) {
        if (const DataTable* table = tableOf<Table58Data>(58)) {
            checkOrderedRows<Table58Data>(checker, *table);
        }
    } else if (tableId == 64) {
        if (const DataTable* table = tableOf<Table64Data>(64)) {
            checkOrderedRows<Table64Data>(checker, *table);
        }
    }
}

void checkTable75Order(DataChecker& checker) {
    const DataTable* table = tableOf<Table75Data>(75);
    if (table == nullptr) {
        return;
    }
    // Starting from zeros means a first row with Int1 0 fails on a negative Int2 or Int3, while a
    // first row with any other Int1 starts a new group and passes.
    int32_t previous[3] = {0, 0, 0};
    const int count = table->rowCount();
    for (int i = 0; i < count; ++i) {
        const Table75Data* row = typedRowAt<Table75Data>(*table, i);
        if (row == nullptr) {
            continue;
        }
        // Order matters only inside a run of equal Int1. After (2, 5, 1), the row (2, 5, 0) is a
        // break because Int3 fell, but (3, 0, 0) passes because Int1 changed. Int1 itself may go
        // up or down between runs.
        if (row->int1 == previous[0] && (row->int2 < previous[1] || row->int3 < previous[2])) {
            // The message has no row because it speaks for the whole table, and the return keeps
            // later breaks from adding more.
            checker.addError(kTable75OrderText, nullptr);
            return;
        }
        previous[0] = row->int1;
        previous[1] = row->int2;
        previous[2] = row->int3;
    }
}

void checkTable75Row(DataChecker& checker, const Table75Data& row) {
    const String label = checker.describeRow(&row);
    // The limit is exclusive: a row whose Int1 equals it is already reported.
    if (row.int1 >= kTable75Int1Limit) {
        addFormatted(checker, &row, kTable75Int1Format, label.c_str());
    }
    if (row.int2 < 0 || row.int3 < 0) {
        addFormatted(checker, &row, kTable75NegativeFormat, label.c_str());
    }
}

void checkTable76Row(DataChecker& checker, const Table76Data& row) {
    const String label = checker.describeRow(&row);
    const String& key = Table76Data::sColumns.cellText(row, table76_texts::kTextKey);
    if (!key.startsWith(kTextKeyPrefix76)) {
        addFormatted(checker, &row, kTable76PrefixFormat, label.c_str(), key.c_str());
    }
    // A key counts as untranslated when its text is the key itself, whatever the case.
    const String* text = key.isEmpty() ? nullptr : localize(key);
    // An empty key never reaches localize; it arrives here as a null text and is reported like a
    // missing one.
    if (text == nullptr || text->equalsIgnoreCase(key)) {
        addFormatted(checker, &row, kTable76UntranslatedFormat, label.c_str(), key.c_str());
    }
    if (!row.linkedTable46Row.isSet()) {
        addFormatted(checker, &row, kTable76NoTable46Format, label.c_str());
    }
}

void checkTable62Row(DataChecker& checker, const Table62Data& row) {
    const char* name = row.getName().c_str();
    const int32_t ordinal = row.getOrdinal();
    // The unsigned comparison tests both ends at once: a negative ordinal such as -1 turns into
    // 4294967295 and lands above the limit. Accepted values run from 0 to the limit minus one, and
    // a value outside gets this message alone, not the index one as well.
    if (static_cast<uint32_t>(ordinal) > static_cast<uint32_t>(kTable62OrdinalLimit - 1)) {
        addFormatted(checker, &row, kTable62RangeFormat, name, ordinal, kTable62OrdinalLimit);
    } else if (ordinal != row.getRowIndex()) {
        // Unlike checkOrderedRows, the ordinal is compared with the row index as it stands, with
        // no 1 added.
        addFormatted(checker, &row, kTable62IndexFormat, name, ordinal, row.getRowIndex());
    }
    // The link is read twice: row() tells whether anything is linked and supplies the name, get()
    // gives the typed row for Flag1. If the typed pointer is null, the link counts as unflagged.
    if (const GameData* linked = row.linkedTable71Row.row()) {
        const Table71Data* typed = row.linkedTable71Row.get();
        const bool flagged = typed != nullptr && typed->getFlag1();
        const int characters = row.characters.count();
        // The flag and the character list exclude each other: a flagged table-71 row allows no
        // characters, an unflagged one needs at least one. Flagged with 2 characters is reported,
        // and so is unflagged with 0.
        if (flagged && characters != 0) {
            addFormatted(checker, &row, kTable62FlaggedFormat, name, linked->getName().c_str(), characters);
        } else if (!flagged && characters == 0) {
            addFormatted(checker, &row, kTable62EmptyFormat, name, linked->getName().c_str());
        }
    } else {
        addFormatted(checker, &row, kTable62NoTable71Format, name);
    }
}

void checkTable63Row(DataChecker& checker, const Table63Data& row) {
    const int32_t value = row.getInt1();
    const char* name = row.getName().c_str();
    if (value <= 0) {
        addFormatted(checker, &row, kTable63PositiveFormat, value, name);
    }
    // The two cached rows are recognised by address and paired by index with kTable63FixedValues,
    // so both arrays must keep the same order. A fixed row whose value is not positive can get
    // this message on top of the one above.
    const GameData* fixedRows[2] = {DataTables::getCachedRow122(), DataTables::getCachedRow123()};
    for (int i = 0; i < 2; ++i) {
        if (fixedRows[i] == &row && value != kTable63FixedValues[i]) {
            addFormatted(checker, &row, kTable63FixedFormat, value, name);
        }
    }
}

void checkTable70Row(DataChecker& checker, const Table70Data& row) {
    const int count = row.codes.count();
    if (count == 0) {
        return;
    }
    const String label = checker.describeRow(&row);
    for (int i = 0; i < count; ++i) {
        const int32_t code = row.codes.data()[i];
        // Each bad code gets its own message with its zero-based place in the list: codes 3, 0, -2
        // give two messages, for places 1 and 2.
        if (code <= 0) {
            addFormatted(checker, &row, kTable70CodeFormat, label.c_str(), code, i);
        }
    }
}

void checkCharacterRow(DataChecker& checker, const CharacterData& row) {
    if (row.getFlag2()) {
        return;
    }
    const String label = checker.describeRow(&row);
    const String& key = row.getTextKey();
    // Only the description key, made by adding the suffix, is looked up. A character with an empty
    // text key is passed over, since the suffix alone would name no character.
    if (!key.isEmpty()) {
        const String descriptionKey = key + kCharacterDescriptionSuffix;
        if (!hasTranslation(descriptionKey)) {
            // The text is built here instead of through addFormatted because the same string goes
            // to both the checker and the debug log.
            const String message = String::format(kUntranslatedKeyFormat, descriptionKey.c_str(), label.c_str());
            checker.addError(message, &row);
            debugLog(message.c_str());
        }
    }
    const bool playable = isPlayable(row);
    // Being playable and having a table-74 row must go together; either one without the other is
    // reported.
    if (row.getTable74Row().isSet()) {
        if (!playable) {
            addFormatted(checker, &row, kCharacterNotPlayableFormat, label.c_str());
        }
    } else if (playable) {
        addFormatted(checker, &row, kCharacterNoTable74Format, label.c_str());
    }
}

void checkTable74Row(DataChecker& checker, const Table74Data& row) {
    // The table-74 rows that a playable character names, gathered once per pass.
    static PassCache<std::unordered_set<const GameData*>> cache;
    // The set holds row addresses, so several characters sharing one table-74 row add it once.
    // Without a character table the set stays empty and every table-74 row is reported as unused.
    const auto& used = cache.get(checker, row, [](std::unordered_set<const GameData*>& rows) {
        const DataTable* characters = tableOf<CharacterData>(16);
        const int count = characters != nullptr ? characters->rowCount() : 0;
        for (int i = 0; i < count; ++i) {
            const CharacterData* character = typedRowAt<CharacterData>(*characters, i);
            if (character != nullptr && isPlayable(*character) && character->getTable74Row().isSet()) {
                rows.insert(character->getTable74Row().row());
            }
        }
    });
    const String label = checker.describeRow(&row);
    if (used.count(&row) == 0) {
        addFormatted(checker, &row, kTable74UnusedFormat, label.c_str());
    }
    const String& file = row.getClipFile();
    const String& exportName = row.getClipExport();
    // The clip is looked up only when both parts are filled. A file without an export, or an
    // export without a file, gets the no-clip message instead.
    if (!file.isEmpty() && !exportName.isEmpty()) {
        checker.checkClipExport(file, exportName, &row, true, String());
    } else {
        addFormatted(checker, &row, kTable74NoClipFormat, label.c_str());
    }
}

} // namespace ql
