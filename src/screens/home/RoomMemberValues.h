#pragma once

#include <cstdint>

// What the home screen reads of the held room's members when it offers an entry: the lowest member value
// of the room (a member's first value, or its second one in the modes 8, 10 and 11), and whether an entry
// asks for more than that.

namespace ql {

class TeamRoom;

inline constexpr int32_t kNoRoomMemberValue = 1000; // the start of the search: no member below it
// 0 without a room; else the smallest member value, 1000 when the room has no members (a member without
// the value counts 0).
int32_t lowestRoomMemberValue(const TeamRoom* room);
// The entry's required value is above the lowest member value.
bool entryNeedsHigherValue(int32_t requiredValue, const TeamRoom* room);

} // namespace ql
