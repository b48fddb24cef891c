/*
 * Keeps the selection as a bare id; since 0 means none, a row whose GlobalId is 0 would read back
 * as null.
 */
#include "data/SelectedGameData.h"

#include "data/DataTables.h"
#include "data/GameData.h"

namespace ql {

namespace {
int32_t gSelectedGlobalId = 0; // 0: none
} // namespace

GameData* getSelectedGameData() {
    return gSelectedGlobalId != 0 ? DataTables::getRowByGlobalId(gSelectedGlobalId) : nullptr;
}

void setSelectedGameData(const GameData* row) {
    gSelectedGlobalId = row != nullptr ? row->getGlobalId() : 0;
}

} // namespace ql
