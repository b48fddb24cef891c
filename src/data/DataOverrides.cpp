#include "data/DataOverrides.h"

#include <limits>
#include <memory>

#include "core/Log.h"
#include "data/DataOverridesTexts.h"
#include "data/DataRowMap.h"
#include "data/KeychainFlags.h"
#include "data/RowList.h"
#include "json/JsonParser.h"

namespace ql {

using namespace data_override_texts;

int applyDataOverrides(DataRowMap& map, const String& text) {
    if (!map.isEnabled()) {
        return 0;
    }
    std::unique_ptr<JsonObject> document(parseJsonObject(text));
    if (!document) {
        return 0;
    }
    const int64_t number = document->getInt64(kNumberKey, 0);
    if (number < std::numeric_limits<int32_t>::min() || number > std::numeric_limits<int32_t>::max()) {
        debugLog(String::format(kBadNumber, static_cast<long long>(number)));
        return 0;
    }
    const JsonArray* values = document->getArray(kValuesKey, true);
    if (values == nullptr) {
        return 0;
    }
    int set = 0;
    for (int i = 0; i < values->size(); ++i) {
        const JsonObject* element = values->getObject(i, true);
        if (element == nullptr) {
            continue;
        }
        const JsonString* name = element->getString(kNameKey, true);
        const JsonString* value = element->getString(kValueKey, true);
        if (name == nullptr || !name->hasValue() || value == nullptr || !value->hasValue()) {
            continue;
        }
        const DataRowRef* ref = map.find(*name->getValue());
        if (ref == nullptr) {
            debugLog(String::format(kUnknownName, name->getValue()->c_str()));
            continue;
        }
        if (ref->setValue(*value->getValue(), map.getBase(), static_cast<int>(number))) {
            ++set;
        }
    }
    return set;
}

int forEachArrayString(const JsonArray& array, int32_t argument, RowList& list, bool onlyNew) {
    int added = 0;
    for (int i = 0; i < array.size(); ++i) {
        const JsonString* element = array.getString(i, true);
        if (element != nullptr && element->hasValue() && list.addByName(*element->getValue(), argument, onlyNew)) {
            ++added;
        }
    }
    return added;
}

String getKeychainValueOrDefault() {
    const String name(kCurrentValueName);
    return keychainEntryExists(name) ? readKeychainEntry(name) : String(kCurrentValueDefault);
}

bool arrayHasCurrentValue(const JsonObject& holder, JsonKey key) {
    return arrayHasValueOrWildcard(holder, key, getKeychainValueOrDefault());
}

bool arrayHasCurrentValue(const JsonObject& holder) {
    return arrayHasCurrentValue(holder, kCurrentValueArrayKey);
}

bool arrayHasStoredValue(const JsonObject& holder, JsonKey key) {
    return arrayHasValueOrWildcard(holder, key, String(kStoredValue));
}

} // namespace ql
