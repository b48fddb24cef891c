#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/CachedLongId.h"
#include "core/LongIdLookup.h"

namespace ql {
namespace {

struct Entry {
    int kind = 0;
    std::unique_ptr<LongId> id; // none for some entries
    Array<Entry*> children;
};

const LongId* idOf(const Entry& entry) {
    return entry.id.get();
}

const Array<Entry*>* childrenOfKind2(const Entry& entry) {
    return entry.kind == 2 ? &entry.children : nullptr;
}

class LongIdLookupTest : public ::testing::Test {
protected:
    LongIdLookupTest() {
        a.id = std::make_unique<LongId>(0, 1);
        noId.id = nullptr;
        group.kind = 2;
        group.id = std::make_unique<LongId>(0, 2);
        inGroup.id = std::make_unique<LongId>(0, 3);
        deep.id = std::make_unique<LongId>(0, 4);
        nested.kind = 2;
        nested.children.add(&deep);
        group.children.add(&inGroup);
        group.children.add(&nested);
        notAGroup.kind = 3;
        notAGroup.children.add(&hidden);
        hidden.id = std::make_unique<LongId>(0, 5);
        duplicate.id = std::make_unique<LongId>(0, 3);
        list.add(nullptr);
        list.add(&noId);
        list.add(&a);
        list.add(&notAGroup);
        list.add(&group);
        list.add(&duplicate);
    }

    Entry a, noId, group, inGroup, nested, deep, notAGroup, hidden, duplicate;
    Array<Entry*> list;
};

TEST_F(LongIdLookupTest, Searches) {
    const LongId id1(0, 1), id2(0, 2), id3(0, 3), id4(0, 4), id5(0, 5), other(1, 1);
    const struct {
        const LongId* id;
        Entry* oneLevel;
        Entry* twoLevels;
    } cases[] = {
        {&id1, &a, &a},
        {&id2, &group, &group},
        {&id3, &duplicate, &inGroup}, // the group comes first and is looked into
        {&id4, nullptr, nullptr},     // only two levels
        {&id5, nullptr, nullptr},     // inside an element that is not of kind 2
        {&other, nullptr, nullptr},
        {nullptr, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(findByLongId(list, c.id, idOf), c.oneLevel);
        EXPECT_EQ(findByLongIdTwoLevel(list, c.id, idOf, childrenOfKind2), c.twoLevels);
    }
    EXPECT_EQ(findByLongId(Array<Entry*>(), &id1, idOf), nullptr);
}

TEST(CachedLongId, PendingIdIsShownForAWhileThenDropped) {
    CachedLongId cache;
    EXPECT_EQ(cache.get(), nullptr);

    const LongId first(7, 8);
    cache.setPending(&first);
    cache.setCountdown(3.0f); // not yet below 2: the pending id waits
    EXPECT_EQ(cache.get(), nullptr);
    cache.advance(1.5f);
    const LongId* shown = cache.get();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(*shown, first);
    EXPECT_EQ(cache.getPending(), nullptr);
    EXPECT_EQ(cache.getCountdown(), CachedLongId::kShowSeconds);

    // A newer id waits until the countdown falls below 2 again.
    const LongId second(9, 10);
    cache.setPending(&second);
    cache.advance(2.5f); // 2.5
    EXPECT_EQ(*cache.get(), first);
    cache.advance(1.0f); // 1.5
    EXPECT_EQ(*cache.get(), second);

    // Nothing pending: kept while the countdown is not negative, dropped after.
    cache.advance(5.0f); // 0
    EXPECT_NE(cache.get(), nullptr);
    cache.advance(0.5f);
    EXPECT_EQ(cache.get(), nullptr);
}

TEST(LongIdContainerSearch, OwningAndPlainPointerContainersAreSearchedFromTheFirstElement) {
    struct Record {
        LongId id;
        int tag = 0;
    };
    std::vector<std::unique_ptr<Record>> owned;
    owned.push_back(nullptr); // an empty slot is skipped
    owned.push_back(std::make_unique<Record>(Record{LongId(1, 2), 1}));
    owned.push_back(std::make_unique<Record>(Record{LongId(2, 1), 2}));
    owned.push_back(std::make_unique<Record>(Record{LongId(1, 2), 3}));
    const auto idOfRecord = [](const Record& record) { return &record.id; };

    const LongId wanted(1, 2);
    Record* found = findByLongIdIn(owned.begin(), owned.end(), &wanted, idOfRecord);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->tag, 1); // the first of the two with the id
    const LongId swapped(2, 1);
    EXPECT_EQ(findByLongIdIn(owned.begin(), owned.end(), &swapped, idOfRecord)->tag, 2);
    // Only the given range is searched: from the third element the later copy is found.
    EXPECT_EQ(findByLongIdIn(owned.begin() + 2, owned.end(), &wanted, idOfRecord)->tag, 3);
    EXPECT_EQ(findByLongIdIn(owned.begin(), owned.begin() + 1, &wanted, idOfRecord), nullptr);
    EXPECT_EQ(findByLongIdIn(owned.begin(), owned.end(), static_cast<const LongId*>(nullptr), idOfRecord), nullptr);

    const std::vector<const Record*> plain{owned[2].get(), nullptr};
    EXPECT_TRUE(containsLongId(plain, &swapped, idOfRecord));
    EXPECT_FALSE(containsLongId(plain, &wanted, idOfRecord));
    EXPECT_FALSE(containsLongId(std::vector<const Record*>{}, &wanted, idOfRecord));
}

TEST(LongIdContainerSearch, SubObjectsFromTheLastAndTheFirstMatchsSecondMember) {
    struct Member {
        LongId id;
        int tag = 0;
    };
    struct Holder {
        std::unique_ptr<Member> member; // none for some holders
        LongId id;
        const int* second = nullptr;
    };
    const int set = 1;
    std::vector<std::unique_ptr<Holder>> holders;
    const auto add = [&](std::unique_ptr<Member> member, LongId id, const int* second) {
        auto holder = std::make_unique<Holder>();
        holder->member = std::move(member);
        holder->id = id;
        holder->second = second;
        holders.push_back(std::move(holder));
    };
    add(std::make_unique<Member>(Member{LongId(0, 1), 1}), LongId(0, 1), nullptr);
    holders.push_back(nullptr); // an empty slot is skipped
    add(nullptr, LongId(0, 2), &set);
    add(std::make_unique<Member>(Member{LongId(0, 1), 2}), LongId(0, 1), &set);
    add(std::make_unique<Member>(Member{LongId(0, 3), 3}), LongId(0, 4), &set);
    const auto memberOf = [](const Holder& holder) { return holder.member.get(); };
    const auto idOfMember = [](const Member& member) { return &member.id; };
    const auto idOfHolder = [](const Holder& holder) { return &holder.id; };
    const auto secondOf = [](const Holder& holder) { return holder.second; };

    const LongId id1(0, 1), id2(0, 2), id3(0, 3), id4(0, 4), other(1, 0);
    const struct {
        const LongId* id;
        int subTag;      // 0: none found
        bool hasSecond;  // of the first holder with the id
    } cases[] = {
        {&id1, 2, false}, // the later member wins from the last; the first holder of the id has no second
        {&id2, 0, true},  // a holder without a member gives no sub-object
        {&id3, 3, false}, // the member's id, not the holder's, is searched; no holder has id 3
        {&id4, 0, true},
        {&other, 0, false},
        {nullptr, 0, false},
    };
    for (const auto& c : cases) {
        const Member* found = findSubObjectByLongIdFromLast(holders, c.id, memberOf, idOfMember);
        EXPECT_EQ(found != nullptr ? found->tag : 0, c.subTag);
        EXPECT_EQ(firstWithLongIdHasMember(holders, c.id, idOfHolder, secondOf), c.hasSecond);
    }
}

TEST(LongIdContainerSearch, OwnIdTest) {
    const LongId own(3, 4);
    const LongId same(3, 4), swapped(4, 3);
    EXPECT_TRUE(ownLongIdEquals(own, &same));
    EXPECT_FALSE(ownLongIdEquals(own, &swapped));
    EXPECT_FALSE(ownLongIdEquals(own, nullptr));
}

} // namespace
} // namespace ql
