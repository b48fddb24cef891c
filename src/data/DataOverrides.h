#pragma once

#include <cstdint>

#include "core/String.h"
#include "json/JsonNode.h"

// JSON consumers that reach into the data layer: data-override documents, array members filled into row
// lists, and array-membership tests against the current value kept in the keychain.
//
// Main thread only.

namespace ql {

class DataRowMap;
class RowList;

// Applies a data-override document (data_override_texts) to the registered cells of the map: nothing while
// the map's switch is off or when the text is not a JSON object; every element naming a registered cell
// stores its value text on the element base + n of that cell (DataRowRef::setValue). Elements that are not
// objects, lack a string name or value, or name no cell are skipped (logged). The number of values set.
int applyDataOverrides(DataRowMap& map, const String& text);

// Every string element of the array, in order, goes with the argument to RowList::addByName (other
// elements are logged and skipped). The number of names added.
int forEachArrayString(const JsonArray& array, int32_t argument, RowList& list, bool onlyNew = false);

// The keychain entry kCurrentValueName, or kCurrentValueDefault when there is none.
String getKeychainValueOrDefault();

// arrayHasValueOrWildcard with the current value (getKeychainValueOrDefault).
bool arrayHasCurrentValue(const JsonObject& holder, JsonKey key);
// The same under the stored key kCurrentValueArrayKey.
bool arrayHasCurrentValue(const JsonObject& holder);
// arrayHasValueOrWildcard with the stored value kStoredValue.
bool arrayHasStoredValue(const JsonObject& holder, JsonKey key);

} // namespace ql
