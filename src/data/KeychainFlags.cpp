#include "data/KeychainFlags.h"

#include <memory>
#include <string>

#include "data/LanguageSettingsTexts.h"
#include "files/StandardDirectories.h"
#include "files/VirtualFileSystem.h"
#include "port/keychain/FileKeychain.h"
#include "port/keychain/Keychain.h"

namespace ql {

namespace {

namespace lt = language_texts;

std::string storeName(const String& name) {
    std::string key(lt::kKeychainPrefix);
    key.append(name.c_str(), static_cast<size_t>(name.length()));
    return key;
}

// The six entry names, made once.
enum EntryName { kMarkerA, kMarkerB, kFirstStart, kFlagB, kFlagC, kMarkerC };
const String& entryName(EntryName which) {
    static const String names[6] = {String(lt::kCacheMarkerA),  String(lt::kCacheMarkerB),
                                    String(lt::kFirstStartFlag), String(lt::kKeychainFlagB),
                                    String(lt::kKeychainFlagC),  String(lt::kCacheMarkerC)};
    return names[which];
}

} // namespace

bool writeKeychainEntry(const String& name, const String& value) {
    return getKeychain().write(storeName(name), std::string(value.view()));
}

String readKeychainEntry(const String& name) {
    std::string value;
    if (!getKeychain().read(storeName(name), value)) {
        return String();
    }
    return String::fromBytes(value.data(), static_cast<int>(value.size()), -1);
}

bool keychainEntryExists(const String& name) {
    return getKeychain().contains(storeName(name));
}

bool deleteKeychainEntry(const String& name) {
    return getKeychain().remove(storeName(name));
}

bool keychainHasItem(const String& name) {
    return keychainEntryExists(name);
}

bool keychainDeleteItem(const String& name) {
    return deleteKeychainEntry(name);
}

String installProgramKeychain() {
    String documents = getDocumentsDirectory();
    const int slash = documents.lastIndexOf("/");
    const String folder = slash > 0 ? documents.substring(0, slash) : documents;
    const String path = joinPath(folder, String(lt::kKeychainFileName));
    static std::unique_ptr<FileKeychain> keychain;
    if (!keychain || keychain->path() != path.c_str()) {
        setKeychain(nullptr);
        keychain = std::make_unique<FileKeychain>(std::string(path.view()));
    }
    setKeychain(keychain.get());
    return path;
}

// ---- flags ----

bool writeKeychainFlag(const String& name) {
    return writeKeychainEntry(name, String(lt::kFlagSetValue));
}

bool isKeychainFlagSet(const String& name) {
    return readKeychainEntry(name).equals(lt::kFlagSetValue);
}

const String& cacheMarkerAName() { return entryName(kMarkerA); }
const String& cacheMarkerBName() { return entryName(kMarkerB); }
const String& firstStartFlagName() { return entryName(kFirstStart); }
const String& keychainFlagBName() { return entryName(kFlagB); }
const String& keychainFlagCName() { return entryName(kFlagC); }
const String& cacheMarkerCName() { return entryName(kMarkerC); }

bool isFirstStartFlagSet() { return isKeychainFlagSet(firstStartFlagName()); }
void setFirstStartFlag() { writeKeychainFlag(firstStartFlagName()); }
bool isKeychainFlagBSet() { return isKeychainFlagSet(keychainFlagBName()); }
void setKeychainFlagB() { writeKeychainFlag(keychainFlagBName()); }
bool isKeychainFlagCSet() { return isKeychainFlagSet(keychainFlagCName()); }
void setKeychainFlagC() { writeKeychainFlag(keychainFlagCName()); }

bool isFlagBSetWithoutFlagC() {
    return isKeychainFlagBSet() && !isKeychainFlagCSet();
}

// ---- cache markers ----

String cacheMarkerPath(const String& name) {
    return joinPath(getCachesDirectory(), name, lt::kPathSeparatorText[0]);
}

bool cacheMarkerExists(const String& name) {
    return pathIsFileOrDirectory(cacheMarkerPath(name));
}

void createCacheMarker(const String& name) {
    createDirectory(cacheMarkerPath(name));
}

bool cacheMarkerAExists() { return cacheMarkerExists(cacheMarkerAName()); }
bool cacheMarkerBExists() { return cacheMarkerExists(cacheMarkerBName()); }
bool cacheMarkerCExists() { return cacheMarkerExists(cacheMarkerCName()); }
bool isCacheMarkerCMissing() { return !cacheMarkerCExists(); }

bool markerBMissingOrFlagBWithoutC() {
    return !cacheMarkerBExists() || isFlagBSetWithoutFlagC();
}

// ---- files ----

bool fileExistsAtPath(const char* path) {
    return path != nullptr && fileExists(String(path), false);
}

String getStartupClipFile() {
    String result(lt::kDefaultStartupClipFile);
    const String key(lt::kStartupClipKey);
    if (keychainEntryExists(key)) {
        result = readKeychainEntry(key);
        if (!result.endsWith(lt::kStartupClipSuffix) || !fileExists(result, true)) {
            result = lt::kDefaultStartupClipFile;
        }
    }
    return result;
}

} // namespace ql
