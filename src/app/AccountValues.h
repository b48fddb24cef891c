#pragma once

#include "core/String.h"

// Account values kept in the keychain: the country the player is counted in and the entries that are
// removed together. Main thread.

namespace ql {

namespace account_values {
// The keychain item that holds the country when the device's locale has none.
inline constexpr const char kCountryItem[] = "account.country";
// The three entries clearAccountKeychainValues deletes.
inline constexpr const char* kAccountEntries[3] = {"account.name", "account.region", "account.linked"};
// The single items deleteKeychainItemA and deleteKeychainItemB delete.
inline constexpr const char kItemA[] = "account.pending";
inline constexpr const char kItemB[] = "account.notice";
} // namespace account_values

// The country code of the device's current locale; when that is empty, the keychain item kCountryItem,
// read once per process and then kept.
String getCountryValue();
// Tests: forget the kept keychain value.
void resetCountryValue();

// Deletes the three account entries (deleteKeychainEntry).
void clearAccountKeychainValues();
// Each deletes its one keychain item (keychainDeleteItem).
void deleteKeychainItemA();
void deleteKeychainItemB();

} // namespace ql
