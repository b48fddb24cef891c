#pragma once

#include "core/String.h"

// Process-wide texts and keychain markers of the application core. Main thread (the keychain calls block
// on the store).

namespace ql {

// The text for true or for false (the texts StringBuilder::appendBool writes).
const String& pickGlobalString(bool value);

// Yes/no markers kept as keychain items: set when an item of the marker's name exists. The first three are
// the keychain flags of the data layer (first start, B, C); the fourth is the first-time marker.
enum class KeychainMarker : int { kFirstStart = 0, kFlagB = 1, kFlagC = 2, kFirstTime = 3 };

const String& keychainMarkerName(KeychainMarker marker);
bool isKeychainMarkerSet(KeychainMarker marker);
// Stores the marker's item; false when the store refused it.
bool setKeychainMarker(KeychainMarker marker);
// True exactly once while the item exists: sets the first-time marker when it is not set.
bool takeFirstTimeMarker();

// Stores value under name when the keychain holds nothing under it; true when it stored it now.
bool ensureKeychainDefault(const String& name, const String& value);

} // namespace ql
