#pragma once

#include "app/GroupState.h"
#include "core/LongId.h"
#include "net/CatalogueMessage.h"

// Puts a group state in a group (or in none, for a zero id) the way a running client gets there: the
// group data message (24399) whose own-group record carries the group's id.

namespace ql::test {

inline void enterGroup(GroupState& state, const LongId& group) {
    auto message = makeCatalogueMessage(group_requests::kOwnGroupType);
    if (!group.isZero()) {
        message->fields().record("ownGroup").record("entry").setId("id", group);
    }
    MessagePtr taken(message.release());
    state.handleMessage(taken);
}

} // namespace ql::test
