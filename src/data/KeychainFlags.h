#pragma once

#include "core/String.h"

// Yes-or-no facts about the device that outlive a run, and the keychain entries of the game.
//
// Keychain entries live in the platform's secure store (port/keychain) under a fixed prefix followed by
// their name; values are never logged. A keychain flag is set when its entry holds exactly the set value.
// Cache markers are files or folders of their name in the caches folder (files/StandardDirectories.h).
//
// Main thread (the store itself may be used from any thread).

namespace ql {

// ---- keychain entries ----
// Stores the value; false when the store refused it.
bool writeKeychainEntry(const String& name, const String& value);
// The stored value; the empty text when there is none.
String readKeychainEntry(const String& name);
bool keychainEntryExists(const String& name);
// Removes the entry; false when there was none.
bool deleteKeychainEntry(const String& name);
// The generic-password items of the store (the same entries).
bool keychainHasItem(const String& name);
bool keychainDeleteItem(const String& name);

// Installs the program's keychain: a private file below the program's data folder (the parent of the
// documents folder). Until then the store is held in memory only. Returns the file's path.
String installProgramKeychain();

// ---- flags ----
bool writeKeychainFlag(const String& name);
bool isKeychainFlagSet(const String& name);
bool isFirstStartFlagSet();
void setFirstStartFlag();
bool isKeychainFlagBSet();
void setKeychainFlagB();
bool isKeychainFlagCSet();
void setKeychainFlagC();
// Flag B set and flag C not set (C is read only when B is set).
bool isFlagBSetWithoutFlagC();

// ---- cache markers ----
// The marker's path: the caches folder and the name joined by the separator rule of joinPath.
String cacheMarkerPath(const String& name);
bool cacheMarkerExists(const String& name);
// Makes the marker (a folder).
void createCacheMarker(const String& name);
bool cacheMarkerAExists();
bool cacheMarkerBExists();
bool cacheMarkerCExists();
bool isCacheMarkerCMissing();
// True when marker B is missing; otherwise isFlagBSetWithoutFlagC.
bool markerBMissingOrFlagBWithoutC();

// The names of the six entries (for the screens that set them).
const String& cacheMarkerAName();
const String& cacheMarkerBName();
const String& cacheMarkerCName();
const String& firstStartFlagName();
const String& keychainFlagBName();
const String& keychainFlagCName();

// ---- files ----
// Whether a file exists at the plain path (no documents search).
bool fileExistsAtPath(const char* path);
// The clip file the loading screens show: the path stored in the keychain when it ends with the clip
// suffix and exists (documents search included), else the built-in one.
String getStartupClipFile();

} // namespace ql
