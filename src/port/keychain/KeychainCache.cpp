/*
 * Reads and writes text items through whichever store getKeychain returns at the time of each
 * call, and puts a per-name cache in front. The free functions go to the store every time; the
 * KeychainCache methods look in entries_ first and call the free functions when the cached entry
 * cannot settle the request. The cache has no lock of its own.
 */
#include "port/keychain/KeychainCache.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace ql {

namespace {

// The bytes "ab", zero, "cd" are stored as "ab"; a value without a zero byte passes unchanged.
std::string upToZero(const std::string& value) {
    const size_t zero = value.find('\0');
    return zero == std::string::npos ? value : value.substr(0, zero);
}

} // namespace

std::string keychainReadString(const std::string& name) {
    std::string value;
    if (!getKeychain().read(name, value)) {
        return std::string();
    }
    return value;
}

bool keychainWriteString(const std::string& name, const std::string& value) {
    return getKeychain().write(name, upToZero(value));
}

void keychainDeleteItem(const std::string& name) { getKeychain().remove(name); }

// Reads the value instead of asking contains, because an item stored with an empty value counts as
// missing here.
bool keychainHasItem(const std::string& name) {
    std::string value;
    return getKeychain().read(name, value) && !value.empty();
}

int readKeychainInt(const std::string& name) {
    if (!keychainHasItem(name)) {
        return 0;
    }
    const std::string text = keychainReadString(name);
    // Eleven characters are enough for the longest int, "-2147483648"; longer text is refused
    // before conversion, even if it is only padded with zeros.
    if (text.empty() || text.size() > 11) {
        return 0;
    }
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    // strtoll skips leading white space, so the first characters are checked by hand: " 5" gives
    // 0, while "+5" gives 5.
    const bool digitFirst = text[0] >= '0' && text[0] <= '9';
    const bool signedDigit = (text[0] == '-' || text[0] == '+') && text.size() > 1 && text[1] >= '0' && text[1] <= '9';
    // The end test refuses trailing bytes such as "12x", and also a zero byte inside the text,
    // where strtoll stops early.
    if ((!digitFirst && !signedDigit) || end != text.c_str() + text.size() || value < INT_MIN || value > INT_MAX) {
        return 0;
    }
    return static_cast<int>(value);
}

std::string readFixedItem() { return keychainReadString(kFixedItemName); }

bool writeFixedItem(const std::string& value) { return keychainWriteString(kFixedItemName, value); }

KeychainCache& KeychainCache::instance() {
    static KeychainCache cache;
    return cache;
}

std::string KeychainCache::cachedKeychainRead(const std::string& name) {
    const auto it = entries_.find(name);
    if (it != entries_.end()) {
        return it->second.value;
    }
    KeychainCacheEntry& entry = entries_[name];
    entry.value = keychainReadString(name);
    entry.absent = false;
    return entry.value;
}

bool KeychainCache::cachedKeychainHas(const std::string& name) {
    const auto it = entries_.find(name);
    if (it != entries_.end()) {
        return !it->second.absent;
    }
    KeychainCacheEntry& entry = entries_[name];
    if (keychainHasItem(name)) {
        entry.value = keychainReadString(name);
        entry.absent = false;
    } else {
        entry.value.clear();
        entry.absent = true;
    }
    return !entry.absent;
}

void KeychainCache::cachedKeychainWrite(const std::string& name, const std::string& value) {
    // Cut before comparing, so the cache holds the same text that is sent to the store.
    const std::string stored = upToZero(value);
    const auto it = entries_.find(name);
    // The absent test matters for empty text: a removed entry also has an empty value, and writing
    // "" after a removal must still reach the store.
    if (it != entries_.end() && !it->second.absent && it->second.value == stored) {
        return;
    }
    KeychainCacheEntry& entry = entries_[name];
    entry.value = stored;
    entry.absent = false;
    keychainWriteString(name, stored);
}

void KeychainCache::cachedKeychainRemove(const std::string& name) {
    const auto it = entries_.find(name);
    if (it != entries_.end() && it->second.absent) {
        return;
    }
    keychainDeleteItem(name);
    KeychainCacheEntry& entry = entries_[name];
    entry.value.clear();
    entry.absent = true;
}

} // namespace ql
