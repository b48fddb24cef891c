#include "app/FriendPicture.h"

#include "app/FriendList.h"
#include "app/PlatformFriendList.h"

namespace ql {

bool FriendPicture::update(FriendList& list, bool visible) {
    if (!visible) {
        drawing_ = false;
        return false;
    }
    if (!resolved_) {
        path_ = list.picturePath(playerId_);
        if (path_.isEmpty()) {
            // No file: the platform's friends may know a picture for the player.
            if (const PlatformFriendList* platform = getPlatformFriendList()) {
                pictureKey_ = platform->pictureKeyOf(playerId_);
            }
        }
        resolved_ = true;
    }
    if (path_.isEmpty()) {
        const PlatformFriendList* platform = getPlatformFriendList();
        drawing_ = platform != nullptr && platform->pictureFor(pictureKey_) != nullptr;
        return drawing_;
    }
    list.avatars.request(path_);
    drawing_ = list.avatars.lookup(path_) != nullptr;
    return drawing_;
}

} // namespace ql
