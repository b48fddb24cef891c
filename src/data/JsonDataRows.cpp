#include "data/JsonDataRows.h"

#include "data/DataTables.h"
#include "data/GameData.h"

namespace ql {

GameData* getDataRow(const JsonObject& object, JsonKey key) {
    const int id = object.getInt(key, 0);
    return id != 0 ? DataTables::getRowByGlobalId(id) : nullptr;
}

void addDataRowId(JsonObject& object, JsonKey key, const GameData* row) {
    if (row != nullptr) {
        object.addIntIfNonZero(key, row->getGlobalId());
    }
}

} // namespace ql
