#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "core/String.h"

// The manager of the account service: the account SDK's delegate forwards its callbacks to these
// operations and asks its questions through them. This base gives the defaults; the game's concrete
// manager overrides what it needs and always provides the game account token. Main thread only.

namespace ql {

class TextureSlot;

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

    // Where the picture of a key goes: the holder receives a new slot (its previous slot is destroyed).
    // A null holder stops delivery for the key.
    void setImageHolder(const String& key, std::unique_ptr<TextureSlot>* holder);
    // An RGBA8 picture received for a key becomes a 64 x 64 thumbnail texture of its centred square. A byte
    // count other than width x height x 4 is reported and gives the holder a slot without texture.
    void onImageLoaded(const uint8_t* pixels, uint64_t byteCount, int width, int height, const String& key);

private:
    std::map<std::string, std::unique_ptr<TextureSlot>*> imageHolders_;
};

} // namespace ql
