/*
 * Sends each data row to the check written for its table and supplies the helpers those checks
 * share. The table id picks a case, the row is cast to that table's class, and the matching check
 * gets a typed reference; an id without a case does nothing. The reward lookups turn the index
 * carried by a reward entry into a typed row. The helpers decide whether a key is translated,
 * format findings and look for exports in clip files. No state is kept here: findings go to the
 * DataChecker passed in, and clip payloads come from the ResourceRegistry.
 */
#include "datatools/DataCheckerRules.h"

#include <cstdarg>

#include "core/LocalizedText.h"
#include "data/rows/CellRowsGroup2.h"
#include "data/rows/CharacterData.h"
#include "data/ResourceRegistry.h"
#include "data/RewardEntry.h"
#include "data/rows/Table02Data.h"
#include "data/rows/Table04Data.h"
#include "data/rows/Table12Data.h"
#include "data/rows/Table15Data.h"
#include "data/rows/Table23Data.h"
#include "data/rows/Table28Data.h"
#include "data/rows/Table29Data.h"
#include "data/rows/Table39Data.h"
#include "data/rows/Table41Data.h"
#include "data/rows/Table45Data.h"
#include "data/rows/Table47Data.h"
#include "data/rows/Table48Data.h"
#include "data/rows/Table49Data.h"
#include "data/rows/Table52Data.h"
#include "data/rows/Table54Data.h"
#include "data/rows/Table56Data.h"
#include "data/rows/Table62Data.h"
#include "data/rows/Table69Data.h"
#include "data/rows/Table70Data.h"
#include "data/rows/Table73Data.h"
#include "data/rows/Table74Data.h"
#include "data/rows/Table75Data.h"
#include "data/rows/Table76Data.h"
#include "datatools/DataChecker.h"
#include "datatools/DataCheckerRulesSupport.h"
#include "ui/ClipFile.h"
#include "ui/MovieClip.h"

namespace ql {

using namespace rule_support;

namespace {

// Runs `check` on the row when it is of class Row.
template <class Row, class Check>
void runOn(GameData& row, Check check) {
    // A row of another class yields null and is skipped without a message, so the check can rely
    // on the type it receives.
    if (const Row* typed = rowAs<Row>(&row)) {
        check(*typed);
    }
}

} // namespace

// The id and the row class in a case must belong together: with the wrong class, runOn would skip
// every row and the rule would silently stop working. The lambdas may capture by reference because
// runOn calls them before it returns.
void runTableRule(DataChecker& checker, int tableId, GameData& row, GameData* previousRow) {
    switch (tableId) {
    case 2: runOn<Table02Data>(row, [&](const Table02Data& r) { checkTable02Row(checker, r); }); break;
    case 4: runOn<Table04Data>(row, [&](const Table04Data& r) { checkTable04Row(checker, r); }); break;
    case 12: runOn<Table12Data>(row, [&](const Table12Data& r) { checkTable12Row(checker, r); }); break;
    case 15: runOn<Table15Data>(row, [&](const Table15Data& r) { checkTable15Row(checker, r); }); break;
    case 16: runOn<CharacterData>(row, [&](const CharacterData& r) { checkCharacterRow(checker, r); }); break;
    case 23: runOn<Table23Data>(row, [&](const Table23Data& r) { checkTable23Row(checker, r); }); break;
    case 29: runOn<Table29Data>(row, [&](const Table29Data& r) { checkTable29Row(checker, r); }); break;
    case 39: runOn<Table39Data>(row, [&](const Table39Data& r) { checkTable39Row(checker, r); }); break;
    case 41: runOn<Table41Data>(row, [&](const Table41Data& r) { checkTable41Row(checker, r); }); break;
    case 45: runOn<Table45Data>(row, [&](const Table45Data& r) { checkTable45Row(checker, r); }); break;
    case 47: runOn<Table47Data>(row, [&](const Table47Data& r) { checkTable47Row(checker, r); }); break;
    case 48: runOn<Table48Data>(row, [&](const Table48Data& r) { checkTable48Row(checker, r); }); break;
    case 49: runOn<Table49Data>(row, [&](const Table49Data& r) { checkTable49Row(checker, r); }); break;
    case 52: runOn<Table52Data>(row, [&](const Table52Data& r) { checkTable52Row(checker, r); }); break;
    case 54: runOn<Table54Data>(row, [&](const Table54Data& r) { checkTable54Row(checker, r); }); break;
    case 56: runOn<Table56Data>(row, [&](const Table56Data& r) { checkTable56Row(checker, r); }); break;
    case 57: runOn<Table57Data>(row, [&](const Table57Data& r) { checkTable57Row(checker, r); }); break;
    case 62: runOn<Table62Data>(row, [&](const Table62Data& r) { checkTable62Row(checker, r); }); break;
    case 63: runOn<Table63Data>(row, [&](const Table63Data& r) { checkTable63Row(checker, r); }); break;
    case 69: runOn<Table69Data>(row, [&](const Table69Data& r) { checkTable69Row(checker, r); }); break;
    case 70: runOn<Table70Data>(row, [&](const Table70Data& r) { checkTable70Row(checker, r); }); break;
    case 73:
        runOn<Table73Data>(row, [&](const Table73Data& r) {
            // Table 73 is the one rule that looks at the preceding row. That row goes through the
            // same class test, so the check must cope with a null previous row.
            checkTable73Row(checker, r, rowAs<Table73Data>(previousRow));
        });
        break;
    case 74: runOn<Table74Data>(row, [&](const Table74Data& r) { checkTable74Row(checker, r); }); break;
    case 75: runOn<Table75Data>(row, [&](const Table75Data& r) { checkTable75Row(checker, r); }); break;
    case 76: runOn<Table76Data>(row, [&](const Table76Data& r) { checkTable76Row(checker, r); }); break;
    default: break;
    }
}

// Tables 39 and 75 appear here and in runTableRule, so they get a whole-table check as well as one
// per row. Tables 58 and 64 have only this one, which walks the rows itself.
void runTableLevelRule(DataChecker& checker, int tableId) {
    switch (tableId) {
    case 39: checkTable39Levels(checker); break;
    case 58:
    case 64: checkOrderedTextRows(checker, tableId); break;
    case 75: checkTable75Order(checker); break;
    default: break;
    }
}

// ---- rows of reward entries ----

namespace {

// The static_cast does no check of its own; it depends on tableOf handing out the table only when
// its rows are of class Row.
template <class Row>
Row* typedRowOfTable(int table, int32_t index) {
    DataTable* rows = tableOf<Row>(table);
    return rows != nullptr ? static_cast<Row*>(rows->rowAt(index)) : nullptr;
}

} // namespace

// The type is tested first because extra is read as a table-29 index only for these three types;
// for any other type the number must not be used as one.
Table29Data* rewardItem(const RewardEntry& entry) {
    if (entry.type != 4 && entry.type != 24 && entry.type != 26) {
        return nullptr;
    }
    return typedRowOfTable<Table29Data>(29, entry.extra);
}

// The entry's type is not tested here, unlike in the two neighbouring lookups, so the caller must
// already know that extra is a table-52 index.
Table52Data* rewardTable52Row(const RewardEntry& entry) {
    return typedRowOfTable<Table52Data>(52, entry.extra);
}

Table28Data* rewardTable28Row(const RewardEntry& entry) {
    if (entry.type != 25) {
        return nullptr;
    }
    return typedRowOfTable<Table28Data>(28, entry.extra);
}

// ---- shared helpers ----

namespace rule_support {

bool hasTranslation(const String& key) {
    if (key.isEmpty()) {
        return false;
    }
    const String* text = localize(key);
    // A text equal to its key counts as no translation: if the key ABC comes back as ABC, the
    // answer is false, as it is for a null or empty text.
    return text != nullptr && !text->isEmpty() && !(*text == key);
}

// The arguments are variadic, so the compiler does not convert them to what the format expects.
// Number and types must match the format, and a String has to be passed as c_str().
void addFormatted(DataChecker& checker, const GameData* row, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const String message = String::formatV(format, args);
    va_end(args);
    checker.addError(message, row);
}

String upperCased(const String& text) {
    String upper;
    upper.copyConvertedCase(text, 1);
    return upper;
}

// False covers several cases that the caller cannot tell apart: the file did not load, its payload
// is absent or of another kind, or the clip lacks the export.
bool clipHasExport(DataChecker& checker, const String& file, const String& exportName) {
    // Loading comes first because the lookup below only asks the registry for a payload.
    if (!checker.ensureFileLoaded(file)) {
        return false;
    }
    // The payload is looked up by the path without its scheme, so the file name is stripped before
    // the call.
    const std::string path = ResourceRegistry::withoutScheme(std::string(file.view()));
    ResourcePayload* payload = ResourceRegistry::instance().getPayloadObjectQuiet(path);
    // The kind test is what makes the cast to ClipFile below valid; a payload of another kind must
    // not get that far.
    if (payload == nullptr || payload->payloadKind() != kClipFilePayloadKind) {
        return false;
    }
    return static_cast<const ClipFile*>(payload)->hasExport(exportName);
}

} // namespace rule_support

} // namespace ql
