/*
 * Keeps one JSON object in memory and writes the whole of it to its file after each stored text.
 * The constructor loads the file, and a single instance lives in a static holder that the create
 * function fills and the destroy function empties. Without a path the store still answers from
 * memory, but each save reports false.
 */
#include "app/JsonSettingsStore.h"

#include <memory>

#include "core/Log.h"
#include "files/FileOperations.h"
#include "files/StandardDirectories.h"
#include "files/VirtualFileSystem.h"

namespace ql {

namespace {

std::unique_ptr<JsonSettingsStore>& settingsStoreHolder() {
    static std::unique_ptr<JsonSettingsStore> holder;
    return holder;
}

constexpr int kSaveInitialCapacity = 256;

} // namespace

JsonSettingsStore::JsonSettingsStore(String path) : path_(std::move(path)) {
    if (!path_.isEmpty() && fileExists(path_.c_str())) {
        object_ = JsonObjectRef::load(path_);
    }
    // Replaces a load that gave no object, because text() dereferences object_ without a check.
    if (!object_) {
        object_ = JsonObjectRef();
    }
}

String JsonSettingsStore::text(const char* key) const {
    const JsonString* member = object_->getString(JsonKey(key));
    return member != nullptr ? member->text() : String();
}

// The member stays changed in memory even when the save fails, so the next successful save writes
// it too.
bool JsonSettingsStore::storeText(const char* key, const String& text) {
    object_.setString(JsonKey(key), text);
    return save();
}

bool JsonSettingsStore::save() const {
    if (path_.isEmpty()) {
        return false;
    }
    std::unique_ptr<String> text(JsonNode::toJsonString(object_.get(), kSaveInitialCapacity));
    if (!writeFileAtomically(path_.c_str(), text->c_str(), static_cast<size_t>(text->length()))) {
        debugLog(String("settings store: could not save ") + path_);
        return false;
    }
    ++saves_;
    return true;
}

JsonSettingsStore* getJsonSettingsStore() { return settingsStoreHolder().get(); }

JsonSettingsStore& createJsonSettingsStore(const String& path) {
    // Once a store exists the path argument is ignored; another file needs a destroy first.
    if (settingsStoreHolder() == nullptr) {
        String real = path;
        if (real.isEmpty()) {
            const String folder = getDocumentsDirectory();
            // Without a documents folder the path stays empty.
            real = folder.isEmpty() ? String() : folder + "/" + json_settings::kFileName;
        }
        settingsStoreHolder() = std::make_unique<JsonSettingsStore>(real);
    }
    return *settingsStoreHolder();
}

void destroyJsonSettingsStore() { settingsStoreHolder().reset(); }

void recordServerTextSetting(const String& text) {
    if (JsonSettingsStore* store = getJsonSettingsStore()) {
        store->storeText(json_settings::kServerTextKey, text);
    }
}

} // namespace ql
