/*
 * Numbers are wrapped in a new JsonNumber and passed to set, which deletes the old member first,
 * so a null node only removes the name.
 */
#include "reflection/JsonSettings.h"

namespace ql {

void JsonSettings::set(const String& name, JsonNode* node) {
    values_.deleteMember(name);
    if (node != nullptr) {
        values_.add(name, node);
    }
}

void JsonSettings::setInt(const String& name, int value) {
    set(name, new JsonNumber(value));
}

void JsonSettings::setFloat(const String& name, float value) {
    set(name, new JsonNumber(value));
}

void JsonSettings::remove(const String& name) {
    values_.deleteMember(name);
}

} // namespace ql
