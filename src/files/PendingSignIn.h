#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/String.h"

// The pending sign-in record: when the account service starts a sign-in that must be finished later, the
// game keeps the e-mail address, the remember-me choice and the id of the account signed in at that
// moment as a small JSON text in the account store. Reading it back gives it only while the same account
// (or, for a record made while signed out, no account) is signed in.
//
// The record holds no secret; the account token is only read to find the account id, and neither the
// token nor the record's text is ever logged. Main thread.

namespace ql {

// What the record needs of the account service's holder (the platform shell implements it over its
// secure store).
class IAccountStore {
public:
    virtual ~IAccountStore();
    // The text stored under name; empty when there is none.
    virtual String readText(const String& name) = 0;
    // Stores (or replaces) the text under name in one step; false when it could not be stored.
    virtual bool writeText(const String& name, const String& text) = 0;
    // The sign-in state (pending_sign_in_texts::kSignedOutState while no account is signed in).
    virtual String stateText() = 0;
    // The current account token: three parts joined by '.', the middle one Base64 of a JSON object.
    virtual String currentToken() = 0;
};

struct PendingSignIn {
    String email;
    bool rememberMe = false;
    String accountId; // empty when no account was signed in
};

// Stores the record for the account signed in now. False (reported) when the store refused it.
bool writePendingSignIn(IAccountStore& store, const String& email, bool rememberMe);
// The stored record when it belongs to the account signed in now; none when there is no record, it was
// made for another account, or it is not a readable record (a debug-log line).
std::optional<PendingSignIn> readPendingSignIn(IAccountStore& store);

// Id of the account signed in now: empty while signed out, else the account-id claim of the current token.
String currentAccountId(IAccountStore& store);

// The string claim under key in the token's payload (the text between its first and last separator,
// Base64-decoded, read as a JSON object); empty when the token is empty or not of that form, the payload
// does not decode to an object, or the claim is missing or not a string. Tokens are capped in length.
String getTokenClaim(const String& token, const char* key);
String getTokenClaim(IAccountStore& store); // the account-id claim of the current token

// Decodes the leading Base64 characters of text (standard or URL-safe alphabet; '=' or any other
// character ends the text). A trailing group of two, three or four characters gives one, two or three
// bytes; a single left-over character gives none.
std::string decodeBase64Text(std::string_view text);

} // namespace ql
