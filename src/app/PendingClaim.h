#pragma once

#include <cstdint>
#include <functional>

#include "core/String.h"

// A shop item bought through the account service, on its way into the game: the account service gives a
// claim token for the product, the game hands product and token to the server (12469), and the server's
// answer (22879) says whether the item was delivered (kind 0), must still be completed with the account
// service (kind 1) or is finished either way (kind 2). One claim is pending at a time; every mismatch is
// reported and drops it. Main thread only.

namespace ql {

class PendingClaim {
public:
    static constexpr int32_t kRequestType = 12469;
    static constexpr int32_t kAnswerType = 22879;

    String productId;
    String claimToken;

    // The process-wide claim handler: the purchase logic makes it (empty) when it starts and releases it
    // when it ends, dropping a claim in hand. Claims are taken up only while it exists.
    static void createHandler();
    static void releaseHandler();
    static bool hasHandler();

    // The pending claim, or null.
    static PendingClaim* current();
    // A claim for the product starts (a pending one is replaced).
    static PendingClaim& start(const String& productId);
    static void drop();

    // The account service answered the claim (or the token was known at once).
    static void onClaimResult(const String& productId, const String& claimToken, const String& errorText);
    // The server's answer 22879.
    static void onServerAnswer(int32_t kind, const String& text);

    // What happened, for the screens and the status line.
    static int32_t requestsSent();
    static int32_t delivered();
};

// Completes a claim with the account service when it is enabled and ready; otherwise its completion is
// told at once with an error text, so that the game sees the claim fail.
void completeClaim(const String& token);

// The account service's claim side: complete answers whether it took the token; null while the service
// is not enabled. The completion is what the service calls when a completion ends (token, error text).
void setClaimCompleter(std::function<bool(const String& token)> complete);
void setClaimCompletion(std::function<void(const String& token, const String& error)> completion);

} // namespace ql
