// The merged player list: each player once, from the earliest source that names it, the game's own friends
// of status 4 only; the filters over it; the rows its panel shows with the local player.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/FriendList.h"
#include "app/GroupState.h"
#include "app/KakaoBridge.h"
#include "app/PlatformFriendList.h"
#include "app/PlayerEntryLists.h"
#include "home/PayloadRecords.h"
#include "home/PlayerInfo.h"

namespace ql {
namespace {

// A null name leaves rowRefs null, while an empty name makes rowRefs holding an empty string; the
// append test needs both forms of an unnamed entry.
std::unique_ptr<FriendEntry> entry(int32_t low, const char* name, int32_t status = 0, uint32_t value1 = 0,
                                   const char* platformId = "") {
    auto made = std::make_unique<FriendEntry>();
    made->playerId = LongId(1, low);
    made->status = status;
    made->value1 = value1;
    made->platformId = String(platformId);
    if (name != nullptr) {
        made->rowRefs = std::make_unique<NamedRowRefs>();
        made->rowRefs->name = String(name);
    }
    return made;
}

// Dereferences each entry and its rowRefs, so the list must hold no null and no entry without row
// references. Only the low half of the id is printed, which is enough because the ids here share
// the high half 1.
std::string describe(const PlayerEntryList& list) {
    std::string text;
    for (const FriendEntry* e : list) {
        text += (text.empty() ? "" : " ") + std::to_string(e->playerId.low) + ":" + e->rowRefs->name.c_str();
    }
    return text;
}

TEST(PlayerEntryListsTest, AppendSkipsNullOtherKindsKnownPlayersAndUnnamedEntries) {
    std::vector<std::unique_ptr<FriendEntry>> first;
    first.push_back(entry(1, "Ann", 4));
    first.push_back(nullptr);
    first.push_back(entry(2, "", 4));      // no name: not taken, a later source may give the player
    first.push_back(entry(3, nullptr, 4)); // no row references at all
    first.push_back(entry(4, "Dee", 3));
    std::vector<std::unique_ptr<FriendEntry>> second;
    second.push_back(entry(1, "Ann again", 4)); // already in: the earlier entry keeps the player
    second.push_back(entry(2, "Bo", 4));
    second.push_back(entry(5, "Eve", 3));

    // For kind 4 the first source gives only Ann: 2 and 3 have no usable name and Dee has status
    // 3. The second source then adds Bo, since 1 is already in and Eve has status 3.
    const struct {
        int32_t kind;
        const char* expected;
    } cases[] = {
        {kAnyEntryKind, "1:Ann 4:Dee 2:Bo 5:Eve"},
        {4, "1:Ann 2:Bo"},
        {3, "4:Dee 5:Eve"},
        {7, ""},
    };
    // Both calls fill the same list, so the second one sees the players taken by the first; a new
    // list for each case keeps the kinds apart.
    for (const auto& c : cases) {
        PlayerEntryList list;
        appendUniquePlayerEntries(list, first, c.kind);
        appendUniquePlayerEntries(list, second, c.kind);
        EXPECT_EQ(describe(list), c.expected) << c.kind;
    }
    EXPECT_FALSE(containsPlayerEntry({}, LongId(1, 1)));
}

// The four sources are global, so they are filled here and destroyed at the end to keep their
// entries out of other tests.
TEST(PlayerEntryListsTest, MergeTakesSourcesInOrderAndOnlyStatusFourGameFriends) {
    PlatformFriendList& platform = createPlatformFriendList();
    std::vector<std::unique_ptr<PlayerInfo>> records;
    auto record = std::make_unique<PlayerInfo>();
    record->id = std::make_unique<LongId>(1, 10);
    record->texts[PlatformFriendList::kPlatformIdText] = std::make_unique<String>("p10");
    record->rowRefs = std::make_unique<NamedRowRefs>();
    record->rowRefs->name = String("Plat");
    records.push_back(std::move(record));
    platform.replaceAll(records);

    ThirdSourceFriends& third = createThirdSourceFriends();
    third.entries.push_back(entry(10, "Third copy")); // the platform's entry keeps player 10
    third.entries.push_back(entry(11, "Third"));
    KakaoBridge& kakao = createKakaoBridge();
    kakao.entries.push_back(entry(11, "Kakao copy"));
    kakao.entries.push_back(entry(12, "Kakao"));
    FriendList& friends = createFriendList();
    friends.entries.push_back(entry(13, "Pending", 3));
    friends.entries.push_back(entry(14, "Friend", 4));
    friends.entries.push_back(entry(12, "Friend copy", 4));

    // Player 12 comes from Kakao, ahead of the friend copy, and 13 is left out for its status 3.
    // Entries 11 and 12 have status 0 and are still taken, so the status test applies to the
    // game's own friends alone.
    const PlayerEntryList merged = collectAllPlayerEntries();
    EXPECT_EQ(describe(merged), "10:Plat 11:Third 12:Kakao 14:Friend");
    // Only the platform's entry carries a platform id.
    EXPECT_EQ(describe(collectEntriesWithEmptySixthText()), "11:Third 12:Kakao 14:Friend");

    // Presence is set for 12 before 10, yet the result lists 10 first: the order is that of the
    // entry list, not of the group. A null list stands for the whole merge, whereas an empty list
    // is filtered as it is and gives nothing. With 11 and 12 given, member 10 is not added from
    // the merge.
    GroupState group;
    group.setPresence(LongId(1, 12), GroupPresence{});
    group.setPresence(LongId(1, 10), GroupPresence{});
    EXPECT_EQ(describe(collectGroupMemberEntries(nullptr, group)), "10:Plat 12:Kakao");
    const PlayerEntryList empty;
    EXPECT_TRUE(collectGroupMemberEntries(&empty, group).empty());
    const PlayerEntryList given{merged[1], merged[2]};
    EXPECT_EQ(describe(collectGroupMemberEntries(&given, group)), "12:Kakao");

    // The merged lists hold plain pointers to entries the sources own, so they must not be read
    // from here on. With no source left the merge is empty.
    destroyFriendList();
    destroyKakaoBridge();
    destroyThirdSourceFriends();
    destroyPlatformFriendList();
    EXPECT_TRUE(collectAllPlayerEntries().empty());
}

TEST(PlayerEntryListsTest, PanelRowsAddTheLocalPlayerOnlyToANonEmptyMerge) {
    const auto local = entry(99, "Me", 0, 50);
    EXPECT_TRUE(mergedListRows({}, *local).empty());

    const auto low = entry(1, "Low", 4, 10);
    const auto high = entry(2, "High", 4, 80);
    const auto tied = entry(3, "Tied", 4, 50);
    // The merge's values 10, 50, 80 plus the local 50 sort to 80, 50, 50, 10; a sort that did not
    // keep ties in order could put 99 before 3.
    EXPECT_EQ(describe(mergedListRows({low.get()}, *local)), "99:Me 1:Low");
    // Highest first; of equal values the earlier entry (the merge's before the local one) first.
    EXPECT_EQ(describe(mergedListRows({low.get(), tied.get(), high.get()}, *local)), "2:High 3:Tied 99:Me 1:Low");
}

} // namespace
} // namespace ql
