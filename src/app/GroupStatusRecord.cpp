/*
 * Keeps a state value with a second id that shows only in one state.
 */
#include "app/GroupStatusRecord.h"

#include "app/GroupState.h"
#include "data/DataTables.h"
#include "data/GameData.h"

namespace ql {

namespace {
const LongId kNoId;
} // namespace

// The stored id survives state changes: going from 2 to 16 and back shows it again.
const LongId& GroupStatusRecord::secondId() const { return state_ == kSecondIdState ? secondId_ : kNoId; }

void GroupStatusRecord::setStateFromTable25(const String& rowName) {
    const GameData* row = DataTables::findInTable(rowName, group_requests::kGroupRoleTable, nullptr);
    state_ = row != nullptr ? row->getGlobalId() : 0;
}

} // namespace ql
