/*
 * Holds the single account in a function-local static pointer, which is null until signIn and
 * again after signOut.
 */
#include "app/PlatformAccount.h"

#include <memory>

namespace ql {

namespace {

std::unique_ptr<PlatformAccount>& globalAccount() {
    static std::unique_ptr<PlatformAccount> account;
    return account;
}

String boundedIdentifier(const String& identifier) {
    return identifier.length() > PlatformAccount::kMaxIdentifierLength
               ? identifier.substring(0, PlatformAccount::kMaxIdentifierLength)
               : identifier;
}

} // namespace

PlatformAccount::PlatformAccount(const String& identifier) : identifier_(boundedIdentifier(identifier)) {}

PlatformAccount* PlatformAccount::global() { return globalAccount().get(); }

PlatformAccount& PlatformAccount::signIn(const String& identifier) {
    // The new account is built before the old one is deleted, so pointers and references to the
    // old one dangle from here on.
    globalAccount() = std::make_unique<PlatformAccount>(identifier);
    return *globalAccount();
}

void PlatformAccount::signOut() { globalAccount().reset(); }

} // namespace ql
