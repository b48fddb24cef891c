/*
 * Offers every row of the quick message table to the group state, counting and naming those it
 * accepts, then tries a row of table 29 as the counter-case.
 */
#include "main/HomeTourQuickMessages.h"

#include <string>

#include "app/GroupState.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "main/HomeTourLine.h"

void runHomeTourQuickMessages(double seconds) {
    const ql::DataTable* table = ql::DataTables::getTable(ql::group_requests::kQuickMessageTable);
    if (table == nullptr) {
        printHomeTourLine(seconds, "group quick messages: no table");
        return;
    }
    // The same value goes with every row, so differing answers do not come from it.
    constexpr int32_t kItemValue = 5;
    int sent = 0;
    std::string names;
    for (int i = 0; i < table->rowCount(); ++i) {
        const ql::GameData* row = table->rowAt(i);
        if (ql::GroupState::getInstance().sendQuickMessage(row, kItemValue)) {
            ++sent;
            // The separator goes before each name but the first, giving "a, b" for two rows.
            names += (names.empty() ? "" : ", ") + std::string(row->getName().c_str());
        }
    }
    // A row of another table is no quick message.
    const bool otherSent = ql::GroupState::getInstance().sendQuickMessage(ql::DataTables::getRow(29, 0), kItemValue);
    printHomeTourLine(seconds, "group quick messages: %d of %d rows sent (%s), a row of another table %s", sent,
                      table->rowCount(), names.c_str(), otherSent ? "sent" : "not sent");
}
