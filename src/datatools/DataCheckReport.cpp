/*
 * Writes a checker's collected findings as one text, in a single walk over its error map. A key
 * that checkHeadingOf knows becomes a category block; any other key is treated as a GlobalId and
 * looked up in the loaded tables, which must therefore still be in place.
 */
#include "datatools/DataCheckReport.h"

#include "core/String.h"
#include "data/CsvRow.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "data/GlobalId.h"
#include "datatools/DataChecker.h"
#include "datatools/DataCheckerTexts.h"

namespace ql {

namespace {

void appendMessages(std::string& out, const std::vector<String>& messages) {
    for (const String& message : messages) {
        out += checker_texts::kReportMessagePrefix;
        out += message.view();
        out += '\n';
    }
}

} // namespace

std::string formatCheckReport(const DataChecker& checker) {
    std::string out;
    // Holds just the table of the last heading written, so a table gets a single heading only if
    // the map yields its keys one after another.
    int currentTable = -1;
    for (const auto& [key, list] : checker.getErrors()) {
        if (list.messages.empty()) {
            continue;
        }
        // Category keys are sorted out before GlobalId::getTable, since they are codes and not row
        // ids. The continue also leaves currentTable as it was.
        if (const char* heading = checkHeadingOf(key)) {
            out += String::format(checker_texts::kReportCategoryFormat, heading).view();
            appendMessages(out, list.messages);
            continue;
        }
        const int tableId = GlobalId::getTable(key);
        // Keys of 0 and below are not looked up and take the unknown-row line further down.
        const GameData* row = key > 0 ? DataTables::getRowByGlobalId(key) : nullptr;
        if (tableId != currentTable) {
            currentTable = tableId;
            const DataTable* table = DataTables::getTable(tableId);
            const String file = table != nullptr ? table->getFileName() : String();
            out += String::format(checker_texts::kReportTableFormat, tableId, file.c_str()).view();
        }
        if (row != nullptr) {
            const CsvRow* csvRow = row->getCsvRow();
            const String file = row->getTable() != nullptr ? row->getTable()->getFileName() : String();
            // A row without a CSV row behind it is still listed, with 0 as its line.
            out += String::format(checker_texts::kReportRowFormat, tableId, row->getRowIndex(), key,
                                  row->getNameText().c_str(), file.c_str(),
                                  csvRow != nullptr ? checkedFileLine(csvRow->getFirstLine()) : 0)
                       .view();
        } else {
            // The messages are kept even when the key leads to no row; the bare key then stands in
            // the row's place.
            out += String::format(checker_texts::kReportUnknownRowFormat, key).view();
        }
        appendMessages(out, list.messages);
    }
    return out;
}

} // namespace ql
