// Reward groups: their bytes, copies, card questions, the grid order and the presentation list.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HomeDataFixture.h"
#include "TestSupport.h"
#include "core/ByteStream.h"
#include "data/rows/Table52Data.h"
#include "home/HomeEventLists.h"
#include "home/RewardGroup.h"

namespace ql {
namespace {

using home_fixture::named;

// Sets the fields that the tests vary most; the link row, model entry and two ints keep their
// defaults unless the caller fills them in. The sort tests use the amount as a tag for telling
// steps apart.
std::unique_ptr<RewardStep> step(int32_t kind, int32_t amount = 1, const GameData* row = nullptr,
                                 const GameData* card = nullptr) {
    auto made = std::make_unique<RewardStep>();
    made->kind = kind;
    made->amount = amount;
    made->row = row;
    made->cardRow = card;
    return made;
}

// Flattens a list to text such as "5:2 11:3 ", so that one comparison checks the whole order. Each
// pair ends in a space, the last one too.
std::string kindsOf(const RewardStepList& steps) {
    std::string out;
    for (const auto& s : steps) {
        out += std::to_string(s->kind) + ":" + std::to_string(s->amount) + " ";
    }
    return out;
}

class RewardGroupTest : public ::testing::Test {
protected:
    // The tests look rows up by name in the sample tables. A failed assertion here makes
    // googletest skip the test body, so no test runs on missing rows.
    void SetUp() override { ASSERT_TRUE(home_fixture::loadSampleData(test::sourceDir())); }
};

TEST_F(RewardGroupTest, GroupsReadBackWhatWasWrittenAndCopiesAreDeep) {
    RewardGroupList groups;
    groups.push_back(std::make_unique<RewardGroup>(RewardGroup::kCardStyle));
    // The fields of this step get values that differ from one another, so two fields swapped
    // between writing and reading would show. The second step leaves its rows null to cover that
    // side of the format.
    auto full = step(11, 7, named(16, "archer"), named(52, "category_archer"));
    full->linkRow = named(23, "knight_charge");
    full->modelEntry = named(23, "archer_base");
    full->intA = -3;
    full->intB = 48;
    groups[0]->steps.push_back(std::move(full));
    groups[0]->steps.push_back(step(2, 300));
    groups.push_back(std::make_unique<RewardGroup>(RewardGroup::kPlainStyle));

    ByteStream out;
    writeRewardGroupList(out, groups);
    // The same stream is written and then read, so its position has to go back to the start in
    // between.
    out.rewindForReading();
    RewardGroupList read;
    readRewardGroupList(out, read);
    ASSERT_FALSE(out.hasFailed());
    // The reader must use up exactly what the writer produced; bytes left over would shift
    // whatever follows in a longer message.
    EXPECT_TRUE(out.isAtEnd());
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0]->style, RewardGroup::kCardStyle);
    EXPECT_EQ(read[1]->style, RewardGroup::kPlainStyle);
    ASSERT_EQ(read[0]->steps.size(), 2u);
    const RewardStep& first = *read[0]->steps[0];
    EXPECT_EQ(first.kind, 11);
    EXPECT_EQ(first.amount, 7);
    EXPECT_EQ(first.row, named(16, "archer"));
    EXPECT_EQ(first.linkRow, named(23, "knight_charge"));
    EXPECT_EQ(first.cardRow, named(52, "category_archer"));
    EXPECT_EQ(first.modelEntry, named(23, "archer_base"));
    EXPECT_EQ(first.intA, -3);
    EXPECT_EQ(first.intB, 48);
    EXPECT_TRUE(rewardGroupsAreQuiet(read));
    EXPECT_EQ(read[0]->steps[1]->row, nullptr);

    RewardGroupList copies = copyRewardGroupList(read);
    // The copy's step is changed before the group is cleared, so a step shared with the original
    // would show up there as 99.
    copies[0]->steps[0]->amount = 99;
    copies[0]->clear();
    EXPECT_TRUE(copies[0]->steps.empty());
    EXPECT_EQ(read[0]->steps[0]->amount, 7);
    EXPECT_EQ(read[0]->steps.size(), 2u);

    // Decoding again starts from an empty group.
    ByteStream again;
    // The bytes are those of the empty plain group, decoded onto the card group, which still holds
    // two steps.
    read[1]->encode(again);
    again.rewindForReading();
    read[0]->decode(again);
    EXPECT_EQ(read[0]->style, RewardGroup::kPlainStyle);
    EXPECT_TRUE(read[0]->steps.empty());
}

TEST_F(RewardGroupTest, CountsTheBytesCannotHoldAreRefused) {
    struct Case {
        const char* name;
        // The numbers are written in order as the start of a list. The second case announces a
        // million steps with no data behind them, and the third ends after the first number of its
        // only step.
        std::vector<int32_t> varints;
    };
    const Case cases[] = {
        {"groups", {2000000000}},
        {"steps of a group", {1, 20, 1000000}},
        {"a step cut short", {1, 20, 1, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ByteStream bytes;
        for (int32_t v : c.varints) {
            bytes.writeVarInt(v);
        }
        bytes.rewindForReading();
        RewardGroupList read;
        readRewardGroupList(bytes, read);
        EXPECT_TRUE(bytes.hasFailed());
        size_t steps = 0;
        for (const auto& group : read) {
            steps += group->steps.size();
        }
        // A refused list may still hold what was read before the failure, here at most the step
        // that was cut short. Callers therefore have to look at hasFailed and not at the size.
        EXPECT_LE(steps, 1u);
    }
}

// A kind 11 step is a card step when its card row is missing or comes from table 52; a row of
// table 76 rules it out, and so does another kind.
TEST_F(RewardGroupTest, CardStepsAndCardOnlyGroups) {
    struct Case {
        int32_t kind;
        const GameData* card;
        bool isCard;
    };
    const Case cases[] = {
        {11, nullptr, true},
        {11, named(52, "category_archer"), true},
        {11, named(76, "badge_red"), false},
        {4, nullptr, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(step(c.kind, 1, nullptr, c.card)->isCardStep(), c.isCard) << c.kind;
    }
    RewardGroup group(RewardGroup::kCardStyle);
    // A group without steps counts as cards only, since no step contradicts it.
    EXPECT_TRUE(group.isCardsOnly());
    group.steps.push_back(step(11));
    group.steps.push_back(step(11, 1, nullptr, named(52, "category_plain")));
    EXPECT_TRUE(group.isCardsOnly());
    EXPECT_TRUE(group.containsKind(11));
    EXPECT_FALSE(group.containsKind(22));
    group.steps.push_back(step(11, 1, nullptr, named(76, "badge_grey")));
    EXPECT_FALSE(group.isCardsOnly());
}

TEST_F(RewardGroupTest, TheGridOrderRanksKindsThenValuesWithinAKind) {
    // Kinds: an unlisted kind (5) comes first, then the listed ones by their place; equal steps keep their
    // order.
    RewardStepList steps;
    for (int32_t kind : {22, 2, 5, 11, 2, 1}) {
        // The amount is the position at which the step was added. The two steps of kind 2 come out
        // as 2:1 and 2:4, which shows that the sort keeps the order of equals.
        steps.push_back(step(kind, static_cast<int32_t>(steps.size())));
    }
    sortRewardSteps(steps);
    EXPECT_EQ(kindsOf(steps), "5:2 11:3 1:5 2:1 2:4 22:0 ");
    // An unlisted kind comes before even the first kind in the rank table.
    EXPECT_LT(compareRewardSteps(*step(77), *step(kRewardStepKindRanks[0])), 0);

    // Kind 1: the higher sort value of the row's base entry first.
    const home_fixture::ScopedIntCell knight(named(23, "knight_base"), "Int2", 9);
    EXPECT_LT(compareRewardSteps(*step(1, 1, named(16, "knight")), *step(1, 1, named(16, "archer"))), 0);
    EXPECT_GT(compareRewardSteps(*step(6, 1, named(16, "archer")), *step(6, 1, named(16, "knight"))), 0);
    EXPECT_EQ(compareRewardSteps(*step(1, 1, named(16, "archer")), *step(1, 1, named(16, "mage"))), 0);
    // A table-23 row has no base entry of its own: it sorts as a row without one (0), not by its own Int2.
    const home_fixture::ScopedIntCell mage(named(23, "mage_base"), "Int2", 5);
    for (int32_t kind : {1, 6}) {
        RewardStepList mixed;
        mixed.push_back(step(kind, 0, named(23, "knight_base")));
        mixed.push_back(step(kind, 1, named(16, "mage")));
        mixed.push_back(step(kind, 2, named(16, "knight")));
        mixed.push_back(step(kind, 3, named(16, "archer")));
        sortRewardSteps(mixed);
        const std::string k = std::to_string(kind);
        // Knight has 9 and mage 5. Archer comes before the table-23 row although it was added
        // earlier than nothing but itself, so its own value must be above 0. Were the table-23 row
        // sorted by its own Int2 of 9, it would stand at the front.
        EXPECT_EQ(kindsOf(mixed), k + ":2 " + k + ":1 " + k + ":3 " + k + ":0 ") << "kind " << kind;
    }

    // Kind 11: the higher order value first; a card row of another table counts as -100.
    const auto small = step(11, 1, nullptr, named(52, "category_archer"));
    const auto none = step(11, 1, nullptr, named(52, "category_plain"));
    const auto other = step(11, 1, nullptr, named(76, "badge_red"));
    const int32_t smallCode = Table52Data::getKeyword3Code(small->cardRow);
    const int32_t noneCode = Table52Data::getKeyword3Code(none->cardRow);
    // The expected direction is taken from the sample's codes, whichever is higher. With equal
    // codes the next check would prove nothing, hence the hard stop.
    ASSERT_NE(smallCode, noneCode);
    EXPECT_EQ(compareRewardSteps(*small, *none) < 0, smallCode > noneCode);
    EXPECT_LT(compareRewardSteps(*none, *other), 0);

    // Kind 9: by the row the first reference links to (the charge links to the knight's base entry).
    auto linked = step(9);
    linked->linkRow = named(23, "knight_charge");
    EXPECT_LT(compareRewardSteps(*linked, *step(9)), 0);

    // Kind 4: the model entry's first int, lower first, then its character's sort value, higher first.
    auto lowFirst = step(4);
    lowFirst->modelEntry = named(23, "archer_base");
    auto highFirst = step(4);
    highFirst->modelEntry = named(23, "knight_base");
    EXPECT_LT(compareRewardSteps(*highFirst, *lowFirst), 0); // same Int3: the knight's sort value 9 leads
    const home_fixture::ScopedIntCell archerInt(named(23, "archer_base"), "Int3", -1);
    // Now the archer's first int is the lower one, and that decides before the knight's sort value
    // of 9 is considered.
    EXPECT_LT(compareRewardSteps(*lowFirst, *highFirst), 0);
}

// Callback A changes its copy to 500, yet B still hears 10 and the caller's groups keep 10. C is
// removed by A before its turn and is passed over, so publish returns 2, the number of callbacks
// it ran.
TEST_F(RewardGroupTest, EveryCallbackGetsItsOwnCopiesAndMayLeaveWhileCalled) {
    HomeEventLists events;
    RewardPresentationList& list = events.rewardPresentations();
    RewardGroupList groups;
    groups.push_back(std::make_unique<RewardGroup>(RewardGroup::kPlainStyle));
    groups[0]->steps.push_back(step(6, 10));
    int ownerA = 0;
    int ownerB = 0;
    int ownerC = 0;
    std::vector<std::string> heard;
    list.add(&ownerA, [&](const RewardGroupEvent& event) {
        heard.push_back("a" + std::to_string((*event.groups)[0]->steps[0]->amount));
        (*event.groups)[0]->steps[0]->amount = 500; // its own copy
        list.removeOwner(&ownerA);                  // leaves inside its own call
        // The captures are still needed after the callback has removed itself, so publish has to
        // keep the running callback alive until it returns.
        list.removeOwner(&ownerC);
    });
    list.add(&ownerB, [&](const RewardGroupEvent& event) {
        heard.push_back("b" + std::to_string((*event.groups)[0]->steps[0]->amount) + "/" +
                        std::to_string(event.type) + "/" + std::to_string(event.argument));
    });
    list.add(&ownerC, [&](const RewardGroupEvent&) { heard.push_back("c"); });
    EXPECT_EQ(list.publish(groups, 3, 7), 2);
    EXPECT_EQ(heard, (std::vector<std::string>{"a10", "b10/3/7"}));
    EXPECT_EQ(groups[0]->steps[0]->amount, 10);
    EXPECT_EQ(list.count(), 1);
    // Removing an owner from the event lists reaches the presentation list too, and the next
    // publish finds nobody to call.
    events.removeOwner(&ownerB);
    EXPECT_EQ(list.publish(groups, 0, 0), 0);
}

} // namespace
} // namespace ql
