#include "app/FriendPicture.h"

#include "app/FriendList.h"

namespace ql {

bool FriendPicture::update(FriendList& list, bool visible) {
    if (!visible) {
        drawing_ = false;
        return false;
    }
    if (!resolved_) {
        path_ = list.picturePath(playerId_);
        resolved_ = true;
    }
    if (path_.isEmpty()) {
        return false;
    }
    list.avatars.request(path_);
    drawing_ = list.avatars.lookup(path_) != nullptr;
    return drawing_;
}

} // namespace ql
