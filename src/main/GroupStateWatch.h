#pragma once

#include <cstdint>

#include "core/LongId.h"

// What the client's group state made of the server's group messages, printed as it changes: each group
// data message (24399: the group and its status value, the member list, the group mates' teams and the
// group stream's entries), each member list change, each group result (24333) with whether the group
// event popup (kind 50) is open after it (how many, and the first one's title) and the notice it showed, and the number of players the player status cache holds (24113 feeds it).
class GroupStateWatch {
public:
    // Per frame: prints what changed since the last frame.
    void poll(double seconds);

private:
    bool seen_ = false;
    int64_t groupMessageTime_ = 0;
    int32_t memberVersion_ = 0;
    int32_t results_ = 0;
    bool eventPopupOpen_ = false;
    int statuses_ = 0;
};
