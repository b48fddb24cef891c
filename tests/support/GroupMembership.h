#pragma once

#include <cstdint>
#include <functional>

#include <gtest/gtest.h>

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

// The group state's answer to a message as the connection hands it over: encoded, then decoded.
inline int deliver(GroupState& state, int32_t type, const std::function<void(FieldRecord&)>& fill) {
    auto built = makeCatalogueMessage(type);
    fill(built->fields());
    built->encode();
    auto received = makeCatalogueMessage(type);
    received->setBody(built->stream().getData(), built->stream().getLength());
    EXPECT_TRUE(received->decode()) << type;
    MessagePtr message(received.release());
    return state.handleMessage(message);
}

} // namespace ql::test
