/*
 * Publishes the active store through one atomic pointer; while it is null, callers get a shared
 * in-memory store built on first use.
 */
#include "port/keychain/Keychain.h"

#include <atomic>

#include "port/keychain/MemoryKeychain.h"

namespace ql {

namespace {

std::atomic<IKeychain*> installed{nullptr};

IKeychain& defaultKeychain() {
    static MemoryKeychain keychain;
    return keychain;
}

} // namespace

IKeychain& getKeychain() {
    IKeychain* keychain = installed.load(std::memory_order_acquire);
    return keychain != nullptr ? *keychain : defaultKeychain();
}

// Release pairs with the acquire in getKeychain, so a thread that sees the pointer also sees the
// store fully built.
void setKeychain(IKeychain* keychain) {
    installed.store(keychain, std::memory_order_release);
}

} // namespace ql
