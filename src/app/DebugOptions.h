#pragma once

#include <cstdint>
#include <vector>

#include "core/String.h"

// The developer options: one object created by the game instance's start and deleted with it. Its
// developer features hang on `enabled`, the build's developer switch, off unless the build sets it or the
// client is started with --developer: then the game starts at the developer title screen (TitleMode);
// the other developer features (back end, notice alerts, diagnostics line, delayed actions) are inert,
// and every operation that asks takes its normal path. What the rest of the game keeps here works in every build: the request value the
// account messages reset, the account texts of the log-in, and the purchase notifications. Main thread only.

namespace ql {

class LoadingState;

class DebugOptions {
public:
    // The build's developer switch (the QL_DEVELOPER_BUILD build setting); setDeveloperBuild overrides it
    // for the options made afterwards (the client's --developer).
#ifdef QL_DEVELOPER_BUILD
    static constexpr bool kDeveloperSwitch = true;
#else
    static constexpr bool kDeveloperSwitch = false;
#endif
    static void setDeveloperBuild(bool enabled);
    static bool developerBuild();
    static constexpr int32_t kPurchasePopupKind = 32;

    // Also makes the player status cache when there is none (the group state feeds it every 24113).
    DebugOptions();
    virtual ~DebugOptions() = default;

    bool enabled() const { return enabled_; }
    void reset();
    // The options object itself, unchanged (calling it has no effect).
    DebugOptions& self() { return *this; }

    // The developer notices of 24222 / 24223: none is queued in this build; a confirmed list (24223)
    // completes the pending purchase. Answers how many entries were dropped.
    int32_t handleNoticeList(int32_t entryCount, bool confirm);
    void notify(int32_t /*code*/) {}
    // Per frame: nothing is ever queued in this build.
    void processNoticeQueue() {}
    // The per-frame update: the notice queue, the account request's wait, then the account request when
    // its send flag is set.
    void update(float dt);

    // The developer account request (14266): with sendAccountRequestFlag set, sendAccountRequest sends the
    // stored and the platform account texts and the value 0, clears the flag and waits
    // kAccountRequestWaitSeconds (accountRequestWait counts down to 0). False when nothing went out.
    static constexpr int32_t kAccountRequestType = 14266;
    static constexpr float kAccountRequestWaitSeconds = 15.0f;
    bool sendAccountRequest();
    bool sendAccountRequestFlag = false;
    float accountRequestWait = 0.0f;

    // The accepted log-in's platform account text (its text 11): kept as platformAccountText. With the
    // options enabled and no account-service account current, a stored account text that differs is
    // logged, the slot's credential is written again to the keychain (no notice is ever queued here) or,
    // when the loading state says the stored slot is stale, its entries are removed; then the options save
    // themselves.
    void takePlatformAccount(const String& text, LoadingState& loading, bool serviceAccountCurrent);

    // Whether a bridge-flagged account offer (23494) keeps the account-service popup (kind 99) closed:
    // only with the options enabled and keepBridgeOffersClosed set. The offer then takes the plain path.
    bool keepsBridgeOfferClosed() const { return enabled_ && keepBridgeOffersClosed; }
    bool keepBridgeOffersClosed = false;

    // The account texts kept across runs (keychain entries kSavedConfirmedKey and kSavedPlatformKey):
    // save writes them, load reads them back (missing entries read as empty).
    static constexpr const char kSavedConfirmedKey[] = "developer.confirmedAccount";
    static constexpr const char kSavedPlatformKey[] = "developer.platformAccount";
    bool save() const;
    void load();
    // The purchase notifications, acting in every build: a client event, and on failure a floating text.
    void onPurchaseSucceeded();
    void onPurchaseFailed(int32_t code);

    int32_t requestValue = 0;
    // The stored account text becomes the confirmed one (the server accepted the developer account).
    void confirmStoredAccount() {
        confirmedAccountText = storedAccountText;
        save();
    }
    // The account the options hold goes (the player logged out of the account service).
    void resetAccountState() {
        confirmedAccountText = String();
        storedAccountText = String();
    }
    String confirmedAccountText;
    String platformAccountText;
    String storedAccountText;
    int32_t purchasesCompleted = 0;
    int32_t notificationsSent = 0;
    // The developer title screen found its cache marker (C) at its last start.
    bool startMarkerSeen = false;

    // The results of developer log-ins waiting to be shown (the title screen takes them each frame and
    // shows each as a timed notice). Only kept with the options enabled; at most kMaxLogInResults, the
    // oldest dropped first.
    static constexpr size_t kMaxLogInResults = 16;
    void addLogInResult(const String& text);
    std::vector<String> takeLogInResults();
    size_t pendingLogInResults() const { return logInResults_.size(); }

private:
    bool enabled_ = developerBuild();
    std::vector<String> logInResults_;
};

// The game's developer options (null before the game instance started and after it is gone).
DebugOptions* getDebugOptions();
DebugOptions& createDebugOptions();
void destroyDebugOptions();

} // namespace ql
