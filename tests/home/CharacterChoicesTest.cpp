/*
 * Drives the home's character queries against the sample tables: which choice rows (table 52) are
 * on offer, how grades compare, and which characters count as released, purchasable or recent.
 * Each test starts with its own player state, settings and model, then writes model entries,
 * configuration values or state values before it asks HomeLogic or HomeContext for an answer. The
 * data tables are loaded once and shared by the whole suite, so a test that edits a table row has
 * to put the old value back before it ends.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "HomeDataFixture.h"
#include "TestSupport.h"
#include "core/BattleRandom.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/rows/Table23Data.h"
#include "data/rows/Table52Data.h"
#include "home/CharacterChoices.h"
#include "home/CharacterOrder.h"
#include "home/HomeContext.h"
#include "home/HomeLogic.h"
#include "home/HomeModel.h"
#include "home/HomeSettings.h"
#include "home/PlayerState.h"
#include "home/RewardLists.h"

namespace ql {
namespace {

class CharacterChoicesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(home_fixture::loadSampleData(test::sourceDir())); }
    void SetUp() override {
        auto context = std::make_unique<HomeContext>();
        context->setSettings(std::make_unique<HomeSettings>());
        context->setModel(std::make_unique<HomeModel>());
        // The logic takes ownership of the context but only points at state_. Tests write to
        // state_ after this call and expect the logic to see the change.
        logic_.init(std::move(context), &state_, 0);
    }
    // Ownership is recorded in list 0 under the character's base row in table 23, not under its
    // table 16 row, so a name passed here needs a base row.
    void own(const char* character) {
        state_.setListValue(0, findBaseTable23Row(home_fixture::named(16, character)), 1, 0);
    }
    HomeModel& model() { return *logic_.getHomeContext()->getModel(); }

    // Declared before logic_, so it is destroyed after the logic that points to it.
    PlayerState state_;
    HomeLogic logic_;
};

TEST_F(CharacterChoicesTest, ListedClassesAndMixedChoices) {
    // The listed classes include both 2 and 5; their outer neighbours 1 and 6 pin the edges, and
    // -1 is the value of a row without a class.
    const struct {
        int32_t value;
        bool listed;
    } classes[] = {{1, false}, {2, true}, {5, true}, {6, false}, {-1, false}};
    for (const auto& c : classes) {
        EXPECT_EQ(isListedClass(c.value), c.listed) << c.value;
    }
    // A list is mixed here once it holds two class 0 rows and one class 1 row, in whatever order.
    // The same row counts again when repeated: plain, plain, archer passes, while archer, archer,
    // plain has a single class 0 row and fails.
    const GameData* plain = home_fixture::named(52, "category_plain");   // class 0 (None)
    const GameData* archer = home_fixture::named(52, "category_archer"); // class 1 (Common)
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(archer, nullptr);
    const struct {
        std::vector<const GameData*> rows;
        bool mixed;
    } lists[] = {
        {{plain, plain, archer}, true},
        {{archer, plain, archer, plain}, true},
        {{plain, archer}, false},
        {{plain, plain}, false},
        {{archer, archer, plain}, false},
        {{plain, plain, home_fixture::named(16, "archer")}, false}, // a character is no choice row
        {{}, false},
    };
    for (const auto& l : lists) {
        EXPECT_EQ(hasMixedChoices(l.rows), l.mixed) << l.rows.size();
    }
}

// The sample's server-gated choice row needs the model's entry, with an offset of 0 or less.
TEST_F(CharacterChoicesTest, ChoiceRowAvailability) {
    const GameData* choice = home_fixture::named(52, "category_archer");
    EXPECT_FALSE(logic_.isChoiceRowAvailable(choice)) << "no model entry";
    const struct {
        int32_t offset;
        bool available;
    } cases[] = {{0, true}, {-5, true}, {1, false}};
    for (const auto& c : cases) {
        // Assigning the whole list leaves one entry per case, so an offset from the previous case
        // cannot decide the result.
        model().rowEntries = {RowIntPair{choice, c.offset, 0}};
        EXPECT_EQ(logic_.isChoiceRowAvailable(choice), c.available) << c.offset;
    }
    EXPECT_FALSE(logic_.isChoiceRowAvailable(home_fixture::named(16, "archer"))) << "not a choice row";
    EXPECT_FALSE(logic_.isChoiceRowAvailable(nullptr));
    std::vector<const GameData*> out;
    // category_plain has no character, so its owner is null as well. A null owner must still
    // collect nothing instead of matching such rows.
    collectOwnerChoiceRows(out, nullptr);
    EXPECT_TRUE(out.empty());
}

// The server gate (Flag5): a gated choice row is offered only while the model lists it with an offset of
// 0 or less, an ungated one whatever the model holds; an excluded row (Flag4) or a row without a class
// (-1) never is.
TEST_F(CharacterChoicesTest, ChoiceRowServerGate) {
    // Looked up through findInTable because the test needs a writable row; named() hands out const
    // rows.
    auto* choice = static_cast<Table52Data*>(DataTables::findInTable(String("category_archer"), 52, nullptr));
    ASSERT_NE(choice, nullptr);
    const GameData* other = home_fixture::named(52, "category_plain");
    const int32_t ownClass = choice->keyword2Code;
    // If the row had no class to begin with, the classless cases would not differ from the others.
    ASSERT_NE(ownClass, -1);
    enum class Entry { kNone, kZero, kBelow, kAbove, kOtherRow };
    const struct {
        const char* what;
        bool gated;
        Entry entry;
        bool excluded;
        bool classless;
        bool available;
    } cases[] = {
        {"ungated, no entry", false, Entry::kNone, false, false, true},
        {"ungated, offset 0", false, Entry::kZero, false, false, true},
        {"ungated, offset above 0", false, Entry::kAbove, false, false, true},
        {"gated, no entry", true, Entry::kNone, false, false, false},
        {"gated, only another row's entry", true, Entry::kOtherRow, false, false, false},
        {"gated, offset 0", true, Entry::kZero, false, false, true},
        {"gated, offset below 0", true, Entry::kBelow, false, false, true},
        {"gated, offset above 0", true, Entry::kAbove, false, false, false},
        {"ungated but excluded", false, Entry::kNone, true, false, false},
        {"gated and open but excluded", true, Entry::kZero, true, false, false},
        {"ungated without a class", false, Entry::kNone, false, true, false},
        {"gated and open without a class", true, Entry::kZero, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const home_fixture::ScopedBoolCell gate(choice, "Flag5", c.gated);
        const home_fixture::ScopedBoolCell excluded(choice, "Flag4", c.excluded);
        // Confirms that the cell written by name is the one the getter reads; otherwise the gated
        // cases would test nothing.
        ASSERT_EQ(choice->getFlag5(), c.gated);
        // Set in each pass, so a classless case does not leave its -1 behind for the next one.
        choice->keyword2Code = c.classless ? -1 : ownClass;
        switch (c.entry) {
        case Entry::kNone: model().rowEntries.clear(); break;
        case Entry::kZero: model().rowEntries = {RowIntPair{choice, 0, 0}}; break;
        case Entry::kBelow: model().rowEntries = {RowIntPair{choice, -3, 0}}; break;
        case Entry::kAbove: model().rowEntries = {RowIntPair{choice, 1, 0}}; break;
        // The offset 0 would open the gate if the entry were for the right row, so this case shows
        // that entries are matched by row and not merely by being present.
        case Entry::kOtherRow: model().rowEntries = {RowIntPair{other, 0, 0}}; break;
        }
        EXPECT_EQ(logic_.isChoiceRowAvailable(choice), c.available);
    }
    // The last case leaves -1 in the shared row, which would make it unavailable in the tests that
    // follow.
    choice->keyword2Code = ownClass;
}

// A choice row belongs to its character (Character) and its class is its category (Keyword2), the same
// for the owner's list, the offered rows, the class question and the rewards that name a class.
TEST_F(CharacterChoicesTest, AChoiceRowsOwnerIsItsCharacterAndItsClassItsCategory) {
    auto* choice = static_cast<Table52Data*>(DataTables::findInTable(String("category_archer"), 52, nullptr));
    ASSERT_NE(choice, nullptr);
    const GameData* archer = home_fixture::named(16, "archer");
    ASSERT_EQ(choice->character.get(), archer);
    EXPECT_EQ(choiceRowOwner(choice), archer);
    EXPECT_EQ(choiceRowOwner(home_fixture::named(52, "category_plain")), nullptr) << "no character";
    EXPECT_EQ(choiceRowOwner(archer), nullptr) << "not a choice row";
    std::vector<const GameData*> out;
    collectOwnerChoiceRows(out, archer);
    // Exact equality: the archer has this one choice row in the sample, and category_plain, which
    // has no owner, must not slip in.
    EXPECT_EQ(out, std::vector<const GameData*>{choice});
    out.clear();
    collectOwnerChoiceRows(out, home_fixture::named(29, "bow"));
    EXPECT_TRUE(out.empty()) << "an item owns no choice row";

    // With the character owned and the gate open, the category is the one thing that varies in the
    // cases below.
    own("archer");
    model().rowEntries = {RowIntPair{choice, 0, 0}}; // the gated choice is open
    const int32_t keyword1 = choice->keyword1Code;
    const int32_t keyword2 = choice->keyword2Code;
    const struct {
        int32_t category; // Keyword2
        // The first two categories are offsets from the Keyword1 code, so they cannot equal it.
        // The fixed 9 could, which is why the loop asserts the difference before relying on it.
        bool offered;
    } cases[] = {{keyword1 + 1, true}, {keyword1 + 2, true}, {9, false}}; // 9: never offered
    for (const auto& c : cases) {
        SCOPED_TRACE(c.category);
        ASSERT_NE(c.category, keyword1) << "the category differs from the Keyword1 code";
        choice->keyword2Code = c.category;
        EXPECT_EQ(choiceRowClass(choice), c.category);
        out.clear();
        // The collected rows, the class question and the reward must agree for each category. If
        // one of them read Keyword1 instead, it would differ from the other two here.
        logic_.collectChoiceRows(out, archer, nullptr);
        EXPECT_EQ(out.size(), c.offered ? 1u : 0u);
        EXPECT_EQ(logic_.hasChoiceOfClass(archer, c.category), c.offered);
        EXPECT_FALSE(logic_.hasChoiceOfClass(archer, keyword1)) << "Keyword1 is not the class";
        // For this reward type the row names the character and the last argument the class wanted.
        // The const_cast is needed because the entry takes a non-const row.
        const RewardEntry ofClass(23, 1, const_cast<GameData*>(archer), c.category);
        EXPECT_EQ(rewardEvaluate(ofClass, logic_, nullptr), c.offered);
    }
    // Puts the shared row back to its sample category, since the last case wrote 9 into it.
    choice->keyword2Code = keyword2;
    EXPECT_EQ(choiceRowClass(nullptr), -1);
}

// Grades 1 to 3 map to rising thresholds and anything outside maps to 0; a character is below an
// index when its threshold is smaller. Archer at grade 1 is below 2 and 3 but not below 4, whose
// threshold is 0. Mage at grade 5 has threshold 0 and so is below even index 1. Grade 0 is the
// exception: tower is not below 3.
TEST_F(CharacterChoicesTest, GradesAgainstTheThresholds) {
    own("archer");
    state_.setPackedValue(home_fixture::named(16, "archer"), 1, 0);
    state_.setPackedValue(home_fixture::named(16, "knight"), 2, 0);
    state_.setPackedValue(home_fixture::named(16, "mage"), 5, 0); // above 3: threshold 0
    const struct {
        const char* row;
        int32_t index;
        bool below;
    } cases[] = {
        {"archer", 2, true}, {"archer", 3, true}, {"archer", 1, false}, {"archer", 0, false}, {"archer", 4, false},
        {"knight", 3, true}, {"knight", 2, false}, {"mage", 1, true},   {"tower", 3, false},  // grade 0
    };
    for (const auto& c : cases) {
        EXPECT_EQ(logic_.isGradeBelow(home_fixture::named(16, c.row), c.index), c.below) << c.row << " " << c.index;
    }
    // Index 1 gives 0 although mage is below it, because mage is not owned. Index 3 turns this
    // round and counts those not owned: archer is below 3 too, but being owned it is left out,
    // which leaves knight and mage.
    EXPECT_EQ(logic_.countOwnedBelowGrade(1), 0);
    EXPECT_EQ(logic_.countOwnedBelowGrade(2), 1) << "the owned archer";
    EXPECT_EQ(logic_.countOwnedBelowGrade(3), 2) << "the missing knight and mage";
    EXPECT_EQ(logic_.countOwnedBelowGrade(7), 0) << "an index outside 1..3 has threshold 0";
}

TEST_F(CharacterChoicesTest, ReleasedCountsAndTheRandomPick) {
    const int32_t released = logic_.countReleased();
    ASSERT_GT(released, 0);
    EXPECT_EQ(logic_.countReleasedOrInSet({}), released);
    // Both characters are released already, so naming them in the set must not count them a second
    // time.
    EXPECT_EQ(logic_.countReleasedOrInSet({home_fixture::named(16, "archer"), home_fixture::named(16, "knight")}), released);

    // Rebuilds the released characters in table 23 order. The random pick is a position in that
    // order, so the expected row is right only if this walk skips the same entries as the logic.
    std::vector<const GameData*> releasedRows;
    const DataTable* table23 = DataTables::getTable(23);
    for (int i = 0; i < table23->rowCount(); ++i) {
        const auto* entry = DataTables::getRowAs<Table23Data>(23, i);
        const GameData* character = entry != nullptr ? visibleBaseCharacter(*entry) : nullptr;
        if (character != nullptr && logic_.isRowReleased(character)) {
            releasedRows.push_back(character);
        }
    }
    // Keeps the indexing below in range, since the index is drawn for a bound of released.
    ASSERT_EQ(static_cast<int32_t>(releasedRows.size()), released);
    for (int32_t seed : {1, 77, 123456}) {
        int32_t random = seed;
        int32_t expectedState = seed;
        // Draws from a separate copy of the seed, which gives the index the pick should use and
        // the state it should leave behind.
        const int32_t index = BattleRandom::next(expectedState, released);
        EXPECT_EQ(logic_.pickRandomReleased(random), releasedRows[static_cast<size_t>(index)]) << seed;
        // The caller's state must end where a single draw leaves it. An extra draw could still
        // return a plausible character but would shift later random results.
        EXPECT_EQ(random, expectedState);
    }

    EXPECT_EQ(logic_.countReleasedOrInSet({home_fixture::named(16, "tower")}), released) << "only base characters count";
}

TEST_F(CharacterChoicesTest, PurchasableCharactersNeedItemClass6) {
    // The sample's base rows carry no release track (Int3), so no character has item class 6.
    std::vector<const GameData*> buyable{home_fixture::named(16, "tower")};
    collectBuyableCharacters(logic_, buyable);
    EXPECT_TRUE(buyable.empty()) << "emptied first";
    std::vector<int32_t> prices;
    logic_.collectPurchasablePrices(prices);
    EXPECT_TRUE(prices.empty());
    EXPECT_FALSE(logic_.isCharacterPurchasable(home_fixture::named(16, "archer")));
    EXPECT_FALSE(logic_.isCharacterPurchasable(home_fixture::named(52, "category_archer")));
    EXPECT_FALSE(logic_.isCharacterPurchasable(nullptr));
    EXPECT_EQ(logic_.firstTierType37Amount(), 1) << "the sample's first tier of track (6, 0) gives 1";
}

} // namespace
} // namespace ql

namespace ql {
namespace {

// The recent characters: announced ones (first flag) the model has released within the window, offered
// among the cost list's other entries and not left out by its row list B.
TEST_F(CharacterChoicesTest, RecentCharactersWithinTheWindow) {
    const GameData* mage = home_fixture::named(16, "mage"); // the sample's character with the first flag
    const GameData* archer = home_fixture::named(16, "archer");
    HomeContext& context = *logic_.getHomeContext();
    std::vector<const RowIntPair*> out;
    // No selections have been set on the context yet, so there is nothing to offer and the call
    // must cope with that.
    context.collectRecentCharacters(0, out);
    EXPECT_TRUE(out.empty()) << "no cost list";

    // The window length. Elapsed time is the seconds passed in minus the entry's offset and must
    // be below 100: 50 + 20 = 70 is inside, 80 + 20 = 100 is already out. An offset of 5 at second
    // 0 gives -5, not released yet, and does not count either.
    model().configValues.push_back({10053, 100});
    const struct {
        const char* name;
        int32_t offset;
        int64_t seconds;
        bool selected, other, inListB;
        bool recent;
    } cases[] = {
        {"other, inside", -20, 50, false, true, false, true},    // 50 + 20 < 100
        {"other, at the window", -20, 80, false, true, false, false},
        {"announced later", 5, 0, false, true, false, false},
        {"selected", 0, 0, true, false, false, false},
        {"no cost entry", 0, 0, false, false, false, false},
        {"in list B", 0, 0, false, true, true, false},
        {"far past", 0, INT64_MAX / 2, false, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto list = std::make_unique<HomeSelections>();
        list->choicesA = std::make_unique<HomeSelections::Entries>();
        list->choicesB = std::make_unique<HomeSelections::Entries>();
        list->rowsB = std::make_unique<std::vector<const GameData*>>();
        auto entry = std::make_unique<SelectionChoice>();
        entry->row = mage;
        if (c.selected) {
            list->choicesA->push_back(std::move(entry));
        } else if (c.other) {
            list->choicesB->push_back(std::move(entry));
        }
        if (c.inListB) {
            list->rowsB->push_back(mage);
        }
        EXPECT_EQ(list->getOthers(), list->choicesB.get());
        // The context now owns the list and drops the one from the previous case, so the list must
        // be filled and checked before this line.
        context.selections = std::move(list);
        model().rowEntries = {RowIntPair{archer, c.offset, 0}, RowIntPair{mage, c.offset, 0}};
        // The old results point into rowEntries, which has just been rewritten, so they are
        // dropped without being read.
        out.clear();
        context.collectRecentCharacters(c.seconds, out);
        ASSERT_EQ(out.size(), c.recent ? 1u : 0u) << "the archer has no first flag and never counts";
        if (c.recent) {
            // The result is the model's own entry, not a copy. Index 1 is the mage; the archer
            // comes first with the same offset, so taking the first entry would fail.
            EXPECT_EQ(out[0], &model().rowEntries[1]);
        }
    }
}

} // namespace
} // namespace ql
