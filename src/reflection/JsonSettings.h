#pragma once

#include "core/String.h"
#include "json/JsonNode.h"

namespace ql {

// Named values kept in a JsonObject. Setting a name replaces its member, which moves to the end of the
// member order. Not thread-safe.
class JsonSettings {
public:
    JsonSettings() = default;
    JsonSettings(const JsonSettings&) = delete;
    JsonSettings& operator=(const JsonSettings&) = delete;

    // The member of the name (if any) is removed and deleted, then the node (taken over) is appended.
    void set(const String& name, JsonNode* node);
    void setInt(const String& name, int value);
    void setFloat(const String& name, float value);
    // Removes and deletes the member of the name; nothing when absent.
    void remove(const String& name);

    JsonObject& values() { return values_; }
    const JsonObject& values() const { return values_; }

private:
    JsonObject values_;
};

} // namespace ql
