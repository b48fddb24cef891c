#pragma once

#include "json/JsonNode.h"

// Data rows in JSON documents: a row is stored as the number of its GlobalId, 0 (or no member) for none.

namespace ql {

class GameData;

// The row whose GlobalId the member holds (getInt(key, 0), so a member of another kind is reported and
// reads as 0); null for 0, for an absent member and for an id no loaded table has.
GameData* getDataRow(const JsonObject& object, JsonKey key);

// Adds the row's GlobalId under the key; nothing without a row (addIntIfNonZero).
void addDataRowId(JsonObject& object, JsonKey key, const GameData* row);

} // namespace ql
