#pragma once

#include "core/String.h"

// The platform's account of the device's player (the account the platform's sign-in gave), as one
// process-wide object: it exists while the platform has told the game of a signed-in account and names
// that account by an identifier text. Nothing makes it on a platform without such an account. Main thread
// only.

namespace ql {

class PlatformAccount {
public:
    // An identifier longer than this is cut to it.
    static constexpr int kMaxIdentifierLength = 256;

    explicit PlatformAccount(const String& identifier);
    const String& identifier() const { return identifier_; }

    // The global object (null while none exists).
    static PlatformAccount* global();
    // The platform tells of its signed-in account: the global object is made (or given the new identifier).
    static PlatformAccount& signIn(const String& identifier);
    // The account is gone: the global object is deleted.
    static void signOut();

private:
    String identifier_;
};

} // namespace ql
