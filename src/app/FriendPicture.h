#pragma once

#include "core/LongId.h"
#include "core/String.h"

// A friend's picture as a row shows it: once visible, the picture's local file is resolved once through the
// friend list (which queues its download when the platform named an address); while visible the row asks
// the avatar cache for the file every frame and draws what the cache holds. Going invisible releases the
// drawing. A friend without a picture file may have one from the platform's friend list (kind 6), drawn
// once it has arrived. Main thread only.

namespace ql {

class FriendList;

class FriendPicture {
public:
    explicit FriendPicture(const LongId& playerId) : playerId_(playerId) {}

    // Per frame. Answers whether the row has its picture to draw (decoded by the cache).
    bool update(FriendList& list, bool visible);

    const String& path() const { return path_; }
    // The platform picture key (list kind 6) used when there is no file.
    const String& pictureKey() const { return pictureKey_; }
    bool resolved() const { return resolved_; }
    bool drawing() const { return drawing_; }

private:
    LongId playerId_;
    String path_;
    String pictureKey_;
    bool resolved_ = false;
    bool drawing_ = false;
};

} // namespace ql
