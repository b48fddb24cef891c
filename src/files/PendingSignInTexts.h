#pragma once

// Stored texts of the pending sign-in record (files/PendingSignIn.h).

namespace ql::pending_sign_in_texts {

// Name of the record in the account store.
inline constexpr const char kRecordName[] = "pendingSignIn";
// Member names of the record.
inline constexpr const char kEmailMember[] = "email";
inline constexpr const char kRememberMeMember[] = "rememberMe";
inline constexpr const char kAccountIdMember[] = "accountId";
// The account store's state text while no account is signed in.
inline constexpr const char kSignedOutState[] = "signedOut";
// Separator of the three parts of an account token, and the claim that holds the account id.
inline constexpr char kTokenSeparator = '.';
inline constexpr const char kAccountIdClaim[] = "sub";

// Messages (they never quote the record or the token).
inline constexpr const char kRecordUnreadable[] = "Pending sign-in: the stored record is not readable; ignored";
inline constexpr const char kRecordNotStored[] = "Pending sign-in: the record could not be stored";
inline constexpr const char kTokenTooLong[] = "Account token: longer than %d characters; no claims read";

} // namespace ql::pending_sign_in_texts
