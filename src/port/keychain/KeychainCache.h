#pragma once

#include <map>
#include <string>

#include "port/keychain/Keychain.h"

// The raw layer over the active keychain (item name = the name, unchanged) and a value cache in front of
// it. Values are stored up to their first zero byte. Reads never fail to the caller: a missing item reads
// as the empty text. Unlike a delete-then-add, a write replaces the item in one step (the file store
// renames), so a failed write leaves the old value in place.
//
// The cache remembers, per name, the last value known and whether the item is known to be absent; it is
// never invalidated, so values changed behind it are not seen through it. Main thread only.

namespace ql {

std::string keychainReadString(const std::string& name);
bool keychainWriteString(const std::string& name, const std::string& value);
void keychainDeleteItem(const std::string& name);
// The item exists and holds at least one byte.
bool keychainHasItem(const std::string& name);

// An entry that holds a decimal integer: 0 when the item is missing or empty, and 0 for text that is not
// a decimal int (signs allowed, nothing else around the digits, within the int range).
int readKeychainInt(const std::string& name);

// The one item read under a name of its own rather than a caller's: the server environment the program
// last ran against (its name, e.g. "live"); empty when none was recorded.
inline constexpr const char kFixedItemName[] = "last.environment";
std::string readFixedItem();
bool writeFixedItem(const std::string& value);

struct KeychainCacheEntry {
    std::string value;
    bool absent = false;
};

class KeychainCache {
public:
    // The process's cache.
    static KeychainCache& instance();

    std::string cachedKeychainRead(const std::string& name);
    bool cachedKeychainHas(const std::string& name);
    void cachedKeychainWrite(const std::string& name, const std::string& value);
    void cachedKeychainRemove(const std::string& name);
    // Tests: forget everything cached.
    void clear() { entries_.clear(); }

private:
    std::map<std::string, KeychainCacheEntry> entries_;
};

} // namespace ql
