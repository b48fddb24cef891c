#pragma once

#include <cstdint>
#include <memory>

#include "core/LongId.h"
#include "ui/PagedPopup.h"

// The page of one group on the paged popup, and its opener: the page is pushed on the open paged popup
// (or a new one opens with it) and the server is asked for the group's data (14302 with the group id,
// service 11). The page's own-group switch is 0 for the player's own group and 1 for any other; what the
// page shows of the group comes with the group screens.

namespace ql {

class GroupPage : public TabPage {
public:
    static constexpr int kPageId = 12;
    static constexpr int32_t kProfileRequestType = 14302;
    static constexpr int32_t kOwnGroup = 0;
    static constexpr int32_t kOtherGroup = 1;

    static std::unique_ptr<GroupPage> create(const LongId& groupId, int32_t ownGroupSwitch);
    GroupPage(const LongId& groupId, int32_t ownGroupSwitch);

    const LongId& groupId() const { return groupId_; }
    int32_t ownGroupSwitch() const { return ownGroupSwitch_; }

private:
    LongId groupId_;
    int32_t ownGroupSwitch_ = kOtherGroup;
};

// Null: a warning and nothing else. Otherwise the page (own-group switch 0 for the current group's id, else
// 1) goes on the open paged popup that is not closing, else on a new one, and 14302 asks for the group
// (sent in both cases). Answers the page pushed (null when no popup took it).
GroupPage* openGroupPage(const LongId* groupId);

} // namespace ql
