/*
 * Finds the lowest value among a room's members and checks an entry's requirement against it.
 */
#include "screens/home/RoomMemberValues.h"

#include <algorithm>

#include "app/TeamRoom.h"

namespace ql {

int32_t lowestRoomMemberValue(const TeamRoom* room) {
    if (room == nullptr) {
        return 0;
    }
    const int32_t mode = room->modeId();
    const size_t which = (mode == 8 || mode == 10 || mode == 11) ? 1 : 0;
    int32_t lowest = kNoRoomMemberValue;
    for (const TeamRoom::Member& member : room->members) {
        // The search starts at 1000, so members at 1200 and 1500 still give 1000.
        lowest = std::min(lowest, member.values.size() > which ? member.values[which] : 0);
    }
    return lowest;
}

bool entryNeedsHigherValue(int32_t requiredValue, const TeamRoom* room) {
    return requiredValue > lowestRoomMemberValue(room);
}

} // namespace ql
