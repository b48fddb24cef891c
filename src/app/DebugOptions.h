#pragma once

#include <cstdint>

#include "core/String.h"

// The developer options: one object created by the game instance's start and deleted with it. Its
// developer features (back end, notice alerts, diagnostics line, delayed actions) hang on `enabled`, the
// build's developer switch, which is off in this build: they are inert, and every operation that asks
// takes its normal path. What the rest of the game keeps here works in every build: the request value the
// account messages reset, the account texts of the log-in, and the purchase notifications. Main thread only.

namespace ql {

class DebugOptions {
public:
    static constexpr bool kDeveloperSwitch = false;
    static constexpr int32_t kPurchasePopupKind = 32;

    DebugOptions() { reset(); }
    virtual ~DebugOptions() = default;

    bool enabled() const { return enabled_; }
    void reset();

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
    String platformAccountText;
    String storedAccountText;
    int32_t purchasesCompleted = 0;
    int32_t notificationsSent = 0;

private:
    bool enabled_ = kDeveloperSwitch;
};

// The game's developer options (null before the game instance started and after it is gone).
DebugOptions* getDebugOptions();
DebugOptions& createDebugOptions();
void destroyDebugOptions();

} // namespace ql
