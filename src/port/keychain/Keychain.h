#pragma once

#include <string>

namespace ql {

// The platform's secure store of small named secrets (tokens, flags, stored choices). Knows nothing of
// the game: names and values are plain bytes. Values are never logged by any implementation.
// Implementations are safe to use from several threads at once.
class IKeychain {
public:
    virtual ~IKeychain() = default;

    // The value stored under name into value; false (value emptied) when there is none.
    virtual bool read(const std::string& name, std::string& value) = 0;
    virtual bool contains(const std::string& name) = 0;
    // Stores (or replaces) the value; false when it could not be stored (the store is then unchanged).
    virtual bool write(const std::string& name, const std::string& value) = 0;
    // Removes the entry; false when there was none or it could not be removed.
    virtual bool remove(const std::string& name) = 0;
};

// The active store. Until one is installed this is a process-wide MemoryKeychain: nothing persists
// across runs until the program installs its FileKeychain (whose path it chooses).
IKeychain& getKeychain();

// Installs a store (not owned; it must outlive its use). Null restores the default one.
void setKeychain(IKeychain* keychain);

} // namespace ql
