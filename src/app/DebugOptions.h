#pragma once

#include <cstdint>

#include "core/String.h"

// The developer options: one object created by the game instance's start and deleted with it. Its
// developer features hang on `enabled`, the build's developer switch, off unless the build sets it or the
// client is started with --developer: then the game starts at the developer title screen (TitleMode);
// the other developer features (back end, notice alerts, diagnostics line, delayed actions) are inert,
// and every operation that asks takes its normal path. What the rest of the game keeps here works in every build: the request value the
// account messages reset, the account texts of the log-in, and the purchase notifications. Main thread only.

namespace ql {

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

    DebugOptions() { reset(); }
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
    // The purchase notifications, acting in every build: a client event, and on failure a floating text.
    void onPurchaseSucceeded();
    void onPurchaseFailed(int32_t code);

    int32_t requestValue = 0;
    // The stored account text becomes the confirmed one (the server accepted the developer account).
    void confirmStoredAccount() { confirmedAccountText = storedAccountText; }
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

private:
    bool enabled_ = developerBuild();
};

// The game's developer options (null before the game instance started and after it is gone).
DebugOptions* getDebugOptions();
DebugOptions& createDebugOptions();
void destroyDebugOptions();

} // namespace ql
