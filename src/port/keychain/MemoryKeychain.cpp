/*
 * Implements the store as a mutex-guarded map that lives as long as the object, counting calls as
 * it goes. Lookups raise reads_ and changes raise writes_, whether or not the name exists.
 */
#include "port/keychain/MemoryKeychain.h"

namespace ql {

bool MemoryKeychain::read(const std::string& name, std::string& value) {
    std::lock_guard<std::mutex> hold(mutex_);
    ++reads_;
    auto found = entries_.find(name);
    if (found == entries_.end()) {
        value.clear();
        return false;
    }
    value = found->second;
    return true;
}

bool MemoryKeychain::contains(const std::string& name) {
    std::lock_guard<std::mutex> hold(mutex_);
    ++reads_;
    return entries_.count(name) != 0;
}

// Has no size limits and always reports success; an existing value is replaced.
bool MemoryKeychain::write(const std::string& name, const std::string& value) {
    std::lock_guard<std::mutex> hold(mutex_);
    ++writes_;
    entries_[name] = value;
    return true;
}

// Counts as a write even when there was nothing to erase.
bool MemoryKeychain::remove(const std::string& name) {
    std::lock_guard<std::mutex> hold(mutex_);
    ++writes_;
    return entries_.erase(name) != 0;
}

void MemoryKeychain::clear() {
    std::lock_guard<std::mutex> hold(mutex_);
    entries_.clear();
}

size_t MemoryKeychain::size() {
    std::lock_guard<std::mutex> hold(mutex_);
    return entries_.size();
}

} // namespace ql
