#pragma once

#include "core/String.h"

// The manager of the account service: the account SDK's delegate forwards its callbacks to these
// operations and asks its questions through them. This base gives the defaults; the game's concrete
// manager overrides what it needs and always provides the game account token. Main thread only.

namespace ql {

class QLIDManager {
public:
    virtual ~QLIDManager() = default;

    // Asked when the SDK is configured; no default.
    virtual String gameAccountToken() = 0;
    // Asked before opening the account window and before changing the online state.
    virtual bool isReady() { return true; }
    virtual bool isPersonalisedOffersEnabled() { return false; }
    virtual void bindStep() {}
    virtual void loadStep() {}
    virtual void onWindowOpened() {}
    virtual void onWindowDismissed() {}
    virtual void onFriends() {}
    virtual void onProfileInfoFailed() {}
    virtual void onClaimShopItemResult() {}
    virtual void onCompleteClaimShopItemResult() {}
};

} // namespace ql
