#pragma once

#include "core/String.h"
#include "json/JsonNode.h"

// The process-wide JSON settings store: one JSON object kept in a file of the documents folder. The text
// the server sends with 23774 is recorded under its fixed key and the store saves itself at once, so the
// last text is there again after a restart. Made by the game's start (reading the file back when there is
// one), gone with the game. Main thread only.

namespace ql {

namespace json_settings {
inline constexpr const char* kFileName = "settings.json";
inline constexpr const char* kServerTextKey = "server_text";
} // namespace json_settings

class JsonSettingsStore {
public:
    // Reads the object back from the file at the real path (a missing or unreadable file, or one that is
    // not a JSON object, gives an empty store).
    explicit JsonSettingsStore(String path);

    const String& path() const { return path_; }
    // The stored text of a key (empty when absent or not a text).
    String text(const char* key) const;
    // Stores the text under the key (replacing an earlier member) and saves.
    bool storeText(const char* key, const String& text);
    // Writes the whole object to the file (atomically); false when it could not be written.
    bool save() const;
    int saves() const { return saves_; }

private:
    String path_;
    JsonObjectRef object_;
    mutable int saves_ = 0;
};

JsonSettingsStore* getJsonSettingsStore();
// Makes the store on the file of that real path (default: the documents folder's settings file), once.
JsonSettingsStore& createJsonSettingsStore(const String& path = String());
void destroyJsonSettingsStore();

// 23774: the store records the server's text under its fixed key and saves itself (nothing without a store).
void recordServerTextSetting(const String& text);

} // namespace ql
