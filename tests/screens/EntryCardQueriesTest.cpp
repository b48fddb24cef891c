// The entry cards' questions: the kind order of the entry lists, the card categories, and the two scans
// the home screen runs over a list of cards.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "home/HomeModel.h"
#include "screens/home/EntryCardQueries.h"

namespace ql {
namespace {

// Feeds hand-built card facts to the entry card functions and compares the answers with fixed
// tables, then checks the facts read from a real model entry. The helper gives a card an id equal
// to its kind and leaves nothing pending unless told otherwise. Which kinds are locked is passed
// in as a lambda, so each test picks its own locked kind.
EntryCardFacts card(int32_t kind, int32_t count, int32_t pending = 0, int32_t step = 0) {
    EntryCardFacts facts;
    facts.present = true;
    facts.kind = kind;
    facts.id = kind;
    facts.count = count;
    facts.pending = pending;
    facts.step = step;
    return facts;
}

TEST(EntryCardQueriesTest, SortedByKindTheListsOrderHolds) {
    std::vector<EntryCardFacts> cards;
    for (int32_t kind : {6, 4, 5, 7, 33, 3, 1, 2, 10, 8, 14, 9}) {
        cards.push_back(card(kind, 1));
    }
    // The sort has to be stable: 33 and 3 compare equal, as do 14 and 9, so the expected list
    // keeps them in the order they were pushed. Swapping them in the input changes the result.
    std::stable_sort(cards.begin(), cards.end(), [](const EntryCardFacts& a, const EntryCardFacts& b) {
        return compareEntryCardsByKind(a, b) < 0;
    });
    std::vector<int32_t> kinds;
    for (const EntryCardFacts& c : cards) {
        kinds.push_back(c.kind);
    }
    // 8 and 10 first, then 2, 1, 3 and 33, 7, 5, 4, 6; 9 sorts with 14.
    EXPECT_EQ(kinds, (std::vector<int32_t>{10, 8, 2, 1, 33, 3, 7, 5, 4, 6, 14, 9}));
    EXPECT_EQ(compareEntryCardsByKind(card(3, 1), card(33, 1)), 0);
    EXPECT_EQ(entryKindSortOrder(9), entryKindSortOrder(14));
    EXPECT_EQ(entryKindSortOrder(-1), -1);
}

TEST(EntryCardQueriesTest, TheCategoryFollowsTheKindAndForTheEventKindsTheLockAndCount) {
    // With kind 15 locked, its card gives 6 even at count 0, where the unlocked kind 14 gives 3
    // and needs a count of 1 to reach 6.
    const EntryKindLocked locked15 = [](int32_t kind) { return kind == 15; };
    struct Case {
        EntryCardFacts entry;
        int32_t category;
    };
    const Case cases[] = {
        {card(7, 1), 0},  {card(18, 1), 0}, {card(20, 1), 0}, {card(29, 1), 0}, {card(12, 1), 4},
        {card(13, 1), 4}, {card(9, 1), 5},  {card(16, 1), 2}, {card(17, 1), 2}, {card(14, 0), 3},
        {card(14, 1), 6}, {card(15, 0), 6}, {card(1, 0), 1},  {card(30, 1), 1}, {EntryCardFacts{}, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(entryCardCategory(c.entry, locked15), c.category) << "kind " << c.entry.kind;
    }
}

TEST(EntryCardQueriesTest, TheScansCountPendingCardsAndStopAtTheFirstEmptyCard) {
    const EntryKindLocked locked = [](int32_t kind) { return kind == 3; };
    EXPECT_EQ(countEntryCardsNeedingAction({}, locked), 0);
    const std::vector<EntryCardFacts> cards = {
        card(1, 0, 2, 1), // pending, used up: counts
        card(2, 0, 2, 2), // past its steps
        card(3, 0, 2, 0), // locked
        card(4, 1, 2, 0), // a count left
        card(5, 0, 0, 0), // nothing pending
        card(6, -1, 1, 0),
    };
    // The two are kinds 1 and 6. Kind 1 has count 0 and step 1 below its 2 pending; kind 6 shows
    // that a count of -1 is used up just like 0.
    EXPECT_EQ(countEntryCardsNeedingAction(cards, locked), 2);

    EXPECT_FALSE(anyEntryCardExhausted({}, locked));
    // The locked kind 3 is passed over despite its count of 0; kind 4 behind it gives the true.
    const std::vector<EntryCardFacts> lockedThenEmpty = {card(3, 0), card(4, 0)};
    EXPECT_TRUE(anyEntryCardExhausted(lockedThenEmpty, locked));
    // A card that is not present ends the scan, so the used-up kind 4 after it is never reached.
    const std::vector<EntryCardFacts> blankFirst = {EntryCardFacts{}, card(4, 0)};
    EXPECT_FALSE(anyEntryCardExhausted(blankFirst, locked));
    const std::vector<EntryCardFacts> allLeft = {card(4, 2), card(3, 0)};
    EXPECT_FALSE(anyEntryCardExhausted(allLeft, locked));

    // The answer is a position in the list, not a kind: kind 4 sits at index 3.
    EXPECT_EQ(findEntryCardOfKind(cards, 4), 3);
    EXPECT_EQ(findEntryCardOfKind(cards, 40), -1);
}

TEST(EntryCardQueriesTest, AModelEntrysFactsAreItsIdCountFourthValueAndStage) {
    ProfileEntry entry(14);
    entry.count = 3;
    entry.values = {1, 2, 3, 9};
    entry.stage = 1;
    const EntryCardFacts facts = entryCardFacts(&entry);
    EXPECT_TRUE(facts.present);
    EXPECT_EQ(facts.kind, 14);
    EXPECT_EQ(facts.id, 14);
    EXPECT_EQ(facts.count, 3);
    EXPECT_TRUE(entryHasPendingSteps(facts));
    // With the fourth value (9, against stage 1) cut off, facts taken afresh have nothing pending.
    entry.values.resize(3);
    EXPECT_FALSE(entryHasPendingSteps(entryCardFacts(&entry)));
    const EntryCardFacts none = entryCardFacts(nullptr);
    EXPECT_FALSE(none.present);
    EXPECT_EQ(none.kind, -1);
    EXPECT_EQ(none.id, -1);
    EXPECT_EQ(none.count, -1);
}

} // namespace
} // namespace ql
