// Shop-item claims: the account service's answer and the server's, with every mismatch dropping the claim.
#include "app/PendingClaim.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "app/QLIDManager.h"
#include "ui/PopupManager.h"

namespace ql {
namespace {

// Clears the claim state, which is shared by the whole process, before and after a test, and
// records the completions reported in between. With no completer installed, a completion arrives
// here as a failure.
struct Completions {
    Completions() {
        PendingClaim::drop();
        setClaimCompleter(nullptr);
        // The callback captures this object, so the destructor has to uninstall it before the
        // object is gone.
        setClaimCompletion([this](const String& token, const String& error) {
            seen.push_back(std::string(token.c_str()) + (error.isEmpty() ? "" : " failed"));
        });
    }
    ~Completions() {
        PendingClaim::drop();
        setClaimCompletion(nullptr);
        setClaimCompleter(nullptr);
        PopupManager::destroyInstance(); // made on first use by the texts a failed claim shows
    }
    std::vector<std::string> seen;
};

TEST(PendingClaimTest, TheServersAnswerDropsCompletesOrReportsTheClaim) {
    struct Case {
        const char* what;
        bool pending;      // a claim for "gems" with token "t" is pending
        int32_t kind;
        const char* product;
        int errors;
        bool stillPending;
        std::vector<std::string> completions;
    };
    // Kind 0 ends the claim without a completion, kind 1 asks for the completion and keeps the
    // claim, and kind 2 asks for it and ends the claim. A wrong product drops the claim without
    // completing it, but only the kind 0 row logs errors for that, two of them. The same two are
    // logged when kind 0 arrives with nothing pending.
    const Case cases[] = {
        {"delivered", true, 0, "gems", 0, false, {}},
        {"complete with the service", true, 1, "gems", 0, true, {"t failed"}},
        {"finished", true, 2, "gems", 0, false, {"t failed"}},
        {"finished for another product", true, 2, "coins", 0, false, {}},
        {"delivered for another product", true, 0, "coins", 2, false, {}},
        {"delivered while none is pending", false, 0, "gems", 2, false, {}},
    };
    for (const Case& c : cases) {
        Completions completions;
        if (c.pending) {
            // start() gives access to the new pending claim, so the token can be set directly,
            // without going through onClaimResult().
            PendingClaim::start(String("gems")).claimToken = String("t");
        }
        EXPECT_EQ(test::errorsDuring([&] { PendingClaim::onServerAnswer(c.kind, String(c.product)); }), c.errors)
            << c.what;
        EXPECT_EQ(PendingClaim::current() != nullptr, c.stillPending) << c.what;
        EXPECT_EQ(completions.seen, c.completions) << c.what;
    }
}

TEST(PendingClaimTest, TheAccountServicesAnswerKeepsTheTokenOrDropsTheClaim) {
    Completions completions;
    PendingClaim::start(String("gems"));
    PendingClaim::onClaimResult(String("gems"), String("tok"), String()); // no server: nothing is sent
    ASSERT_NE(PendingClaim::current(), nullptr);
    EXPECT_STREQ(PendingClaim::current()->claimToken.c_str(), "tok");
    // A non-empty error drops the claim, even though the token from the earlier answer was already
    // stored in it.
    PendingClaim::onClaimResult(String("gems"), String(), String("cancelled"));
    EXPECT_EQ(PendingClaim::current(), nullptr);
    PendingClaim::start(String("gems"));
    // An answer for another product logs one error and drops the pending "gems" claim; its token
    // is not kept for either product.
    EXPECT_EQ(test::errorsDuring([] { PendingClaim::onClaimResult(String("coins"), String("tok"), String()); }), 1);
    EXPECT_EQ(PendingClaim::current(), nullptr);
    // With the account service ready, it takes the completion itself.
    std::vector<std::string> completed;
    // Returning true says that the completer took the token, so the completion callback must stay
    // silent, as the last check of this test confirms.
    setClaimCompleter([&](const String& token) {
        completed.push_back(token.c_str());
        return true;
    });
    completeClaim(String("tok2"));
    EXPECT_EQ(completed, std::vector<std::string>{"tok2"});
    EXPECT_TRUE(completions.seen.empty());
}

// A connection that records the completions it is asked for.
class ClaimRecordingConnection final : public NQLIDManager {
public:
    using NQLIDManager::NQLIDManager;
    void completeClaimShopItem(const String& claimToken) override { completed.emplace_back(claimToken.c_str()); }
    std::vector<std::string> completed;
};

// Stands in for the account service, with readiness set by the test. Its result callback counts
// each call without looking at the arguments.
class ClaimReadinessManager final : public QLIDManager {
public:
    String gameAccountToken() override { return String("token"); }
    bool isReady() override { return ready; }
    void onCompleteClaimShopItemResult(const String&, const String&) override { ++failedCompletions; }
    bool ready = true;
    int failedCompletions = 0;
};

TEST(PendingClaimTest, WithoutAnInstalledCompleterTheRunningAccountServiceCompletesTheClaim) {
    struct Case {
        const char* what;
        bool enabled;
        bool ready;
        std::vector<std::string> sent; // the completions that reach the service's connection
        int failed;                    // the times its completion callback hears of a failure
    };
    // The completion reaches the connection only when the service is both enabled and ready. If
    // either is missing, the connection sees nothing and the service's own callback is called once
    // instead.
    const Case cases[] = {
        {"enabled and ready", true, true, {"tok"}, 0},
        {"not ready", true, false, {}, 1},
        {"not enabled", false, true, {}, 1},
    };
    for (const Case& c : cases) {
        PendingClaim::drop();
        // With no completer and no completion callback installed, both the request and a failure
        // have to go through the running service.
        setClaimCompleter(nullptr);
        setClaimCompletion(nullptr);
        ClaimReadinessManager service;
        service.enabled = c.enabled;
        service.ready = c.ready;
        auto owned = std::make_unique<ClaimRecordingConnection>(&service);
        // The reference is taken before ownership moves to the service. Moving the unique_ptr does
        // not move the object, so the reference stays valid while the service holds it.
        ClaimRecordingConnection& connection = *owned;
        service.connection = std::move(owned);
        setQLIDManager(&service);
        PendingClaim::start(String("gems")).claimToken = String("tok");
        PendingClaim::onServerAnswer(1, String("gems"));
        EXPECT_EQ(connection.completed, c.sent) << c.what;
        EXPECT_EQ(service.failedCompletions, c.failed) << c.what;
        EXPECT_NE(PendingClaim::current(), nullptr) << c.what; // kind 1 keeps the claim pending
        // The service is a local of this loop pass, so the global pointer to it is cleared before
        // it is destroyed. The claim that kind 1 left pending is dropped as well, so that nothing
        // carries over to the next row.
        setQLIDManager(nullptr);
        PendingClaim::drop();
    }
}

} // namespace
} // namespace ql
