/*
 * Finds the player's country, with the device's locale first and a keychain item as the fallback,
 * and deletes account items from the keychain.
 */
#include "app/AccountValues.h"

#include <optional>

#include "app/DeviceReport.h"
#include "data/KeychainFlags.h"
#include "port/keychain/KeychainCache.h"

namespace ql {

namespace {
std::optional<String> g_keptCountry;
} // namespace

String getCountryValue() {
    String code = countryCode();
    if (!code.isEmpty()) {
        return code;
    }
    // The optional tells "not read yet" from "read and empty", so an empty result is kept too and
    // the keychain is not asked again until resetCountryValue.
    if (!g_keptCountry.has_value()) {
        g_keptCountry = String(keychainReadString(account_values::kCountryItem).c_str());
    }
    return *g_keptCountry;
}

void resetCountryValue() { g_keptCountry.reset(); }

void clearAccountKeychainValues() {
    for (const char* name : account_values::kAccountEntries) {
        deleteKeychainEntry(String(name));
    }
}

void deleteKeychainItemA() { keychainDeleteItem(String(account_values::kItemA)); }

void deleteKeychainItemB() { keychainDeleteItem(String(account_values::kItemB)); }

} // namespace ql
