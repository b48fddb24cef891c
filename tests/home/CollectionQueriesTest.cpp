/*
 * Checks the questions HomeLogic answers about characters and their table-23 entries: which are
 * released, owned, available or can be drawn at random. Each test starts from an empty PlayerState
 * and a new context, marks entries as held by writing to the player's lists, and compares the
 * counts and rows that come back. Many expected values are worked out from the sample rows or from
 * a second query, so the tests follow the data. The tables are shared by the whole suite, which is
 * why cells are changed through scoped overrides.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "HomeDataFixture.h"
#include "TestSupport.h"
#include "data/DataTables.h"
#include "data/rows/CharacterData.h"
#include "data/rows/Table23Data.h"
#include "home/CharacterOrder.h"
#include "home/HomeContext.h"
#include "home/HomeLogic.h"
#include "home/HomeModel.h"
#include "home/HomeSettings.h"
#include "home/IndexedValueTable.h"
#include "home/PlayerState.h"

namespace ql {
namespace {

// Ownership is recorded on the table-23 entry, while many queries take or return the table-16
// character it refers to. The fixture therefore keeps both rows for the archer and the knight, and
// a test must pass the right one.
class CollectionQueriesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(home_fixture::loadSampleData(test::sourceDir())); }
    void SetUp() override {
        auto context = std::make_unique<HomeContext>();
        context->setSettings(std::make_unique<HomeSettings>());
        context->setModel(std::make_unique<HomeModel>());
        // The context moves into the logic, but the player state is passed by pointer, so tests
        // can go on changing state_ directly and the logic sees it.
        logic_.init(std::move(context), &state_, 0);
        archerBase_ = DataTables::getRowAs<Table23Data>(23, 0);
        knightBase_ = DataTables::getRowAs<Table23Data>(23, 1);
        archer_ = archerBase_->getReferencedRow().get();
        knight_ = knightBase_->getReferencedRow().get();
    }
    // Declared before logic_ on purpose: members are destroyed in reverse order, so the state
    // outlives the logic that points to it.
    PlayerState state_;
    HomeLogic logic_;
    const Table23Data* archerBase_ = nullptr;
    const Table23Data* knightBase_ = nullptr;
    const GameData* archer_ = nullptr;
    const GameData* knight_ = nullptr;
};

TEST_F(CollectionQueriesTest, ReleasedVisibleAndOwnedCharacters) {
    ASSERT_TRUE(static_cast<const CharacterData*>(archer_)->isSelectable());
    EXPECT_EQ(logic_.getRowTimeState(nullptr), 0);
    EXPECT_EQ(logic_.getRowTimeState(archerBase_), 0) << "not a character";
    EXPECT_TRUE(logic_.isRowReleased(archer_)) << "no release track, no first flag";
    const std::vector<const GameData*> released = logic_.collectReleasedCharacters();
    EXPECT_NE(std::find(released.begin(), released.end(), archer_), released.end());
    // Compares whole vectors, so the visible characters must also come in the same order as the
    // released ones.
    EXPECT_EQ(logic_.collectVisibleCharacters(), released);
    EXPECT_TRUE(logic_.collectByTimeState(true, true).empty());

    EXPECT_EQ(logic_.countOwnedCollectable(), 0);
    // A value of 1 in list 0 on the base entry is what makes the character count as owned; the
    // character row itself is not written.
    state_.setListValue(0, archerBase_, 1, 0);
    EXPECT_EQ(logic_.countOwnedCollectable(), 1);
    EXPECT_EQ(logic_.countOwnedClass6Characters(), 0);
    // A character is first resolved to its base entry, whose keyword index is the result. The base
    // entry has no such entry of its own, so passing it gives -1.
    EXPECT_EQ(logic_.rowTrackValue(archer_, 0), archerBase_->getKeyword1Index());
    EXPECT_EQ(logic_.rowTrackValue(archerBase_, 0), -1) << "no base entry";
}

TEST_F(CollectionQueriesTest, TheHighlightedCharactersThePlayerOwns) {
    // The sample highlights the archer, not the knight: only an owned archer counts.
    ASSERT_TRUE(static_cast<const CharacterData*>(archer_)->isHighlighted());
    ASSERT_FALSE(static_cast<const CharacterData*>(knight_)->isHighlighted());
    EXPECT_EQ(logic_.countOwnedHighlighted(), 0);
    // The knight is owned first: a count that stays 0 shows that ownership alone is not enough,
    // before the archer raises it to 1.
    state_.setListValue(0, knightBase_, 1, 0);
    EXPECT_EQ(logic_.countOwnedHighlighted(), 0);
    state_.setListValue(0, archerBase_, 1, 0);
    EXPECT_EQ(logic_.countOwnedHighlighted(), 1);
    // This logic was not initialised, so the query has to cope with a missing player and answer 0.
    HomeLogic none;
    EXPECT_EQ(none.countOwnedHighlighted(), 0); // no player
}

TEST_F(CollectionQueriesTest, OwnedCharactersAgainstLevelsScoresAndPoints) {
    std::vector<TierRow> tiers;
    for (int32_t level = 0; level < 4; ++level) {
        TierRow tier;
        tier.kind = 7;
        tier.threshold = 100 * level;
        tier.level = level;
        // Levels 0 to 3 get the thresholds 0, 100, 200, 300 and the unlock keys 0, 2, 3, 0.
        tier.unlockKey = level == 1 ? 2 : level == 2 ? 3 : 0; // kind-4 items at 2, gear slot 0 at 3
        tiers.push_back(tier);
    }
    logic_.setTierTable(std::make_unique<IndexedValueTable>(std::move(tiers)));
    state_.setListValue(0, archerBase_, 1, 0);
    state_.setListValue(0, knightBase_, 1, 0);
    // Level 2 on the archer already satisfies the first query, while the selection query needs the
    // knight's level 3. The archer on its own still fails it afterwards, so the "any" result comes
    // from the knight.
    state_.setLevel(archer_, 2);
    EXPECT_TRUE(logic_.anyOwnedReachesLevel4());
    EXPECT_FALSE(logic_.anyOwnedHasSelectionLevel());
    state_.setLevel(knight_, 3);
    EXPECT_TRUE(logic_.anyOwnedHasSelectionLevel());
    EXPECT_FALSE(logic_.hasSelectionLevel(archer_));

    EXPECT_FALSE(logic_.hasCharacterAboveScoreCap());
    // Scores are in list 1 and keyed by the character, not by the base entry. The value is one
    // above the default limit, so the test follows that default if it changes.
    state_.setListValue(1, knight_, HomeModel::defaultValue(10008) + 1, 0);
    EXPECT_TRUE(logic_.hasCharacterAboveScoreCap());

    // Both owned characters have no points yet, hence 2. Points are in list 4, and 300 equals the
    // threshold of the last tier built above (100 * 3), so the archer drops out and 1 remains.
    EXPECT_EQ(logic_.countOwnedBelowMaxPoints(), 2);
    state_.setListValue(4, archer_, 300, 0);
    EXPECT_TRUE(logic_.hasMaxPoints(archer_));
    EXPECT_EQ(logic_.countOwnedBelowMaxPoints(), 1);
}

TEST_F(CollectionQueriesTest, CountsOverTheBaseEntries) {
    const int32_t archerClass = getItemClass(archer_);
    // The expected number is counted from the released list itself, so adding characters to the
    // sample does not break the test.
    int32_t releasedOfClass = 0;
    for (const GameData* row : logic_.collectReleasedCharacters()) {
        releasedOfClass += getItemClass(row) == archerClass ? 1 : 0;
    }
    EXPECT_EQ(logic_.countReleasedByClass(archerClass, true), releasedOfClass);
    EXPECT_EQ(logic_.countReleased(), logic_.countReleasedOrOwned()) << "everything owned is released here";
    EXPECT_GE(logic_.countReleased(), 2);

    EXPECT_EQ(logic_.countOwnedByClass(archerClass, true), 0);
    state_.setListValue(0, archerBase_, 1, 0);
    EXPECT_EQ(logic_.countOwnedByClass(archerClass, true), 1);
    // Adding 100 gives a class the owned archer does not have, so the count must fall back to 0.
    EXPECT_EQ(logic_.countOwnedByClass(archerClass + 100, true), 0);
    // With false as the second argument the class to pass is the one from getRowClassFor, not the
    // item class used with true.
    EXPECT_EQ(logic_.countOwnedByClass(logic_.getRowClassFor(archer_), false), 1);
    // The archer is now both released and owned but must be counted once, so the total is still
    // the released count.
    EXPECT_EQ(logic_.countReleasedOrOwnedByClass(archerClass, true), releasedOfClass);
}

TEST_F(CollectionQueriesTest, AvailableItemsOfACharacter) {
    // The archer's items of its first item's param, in table order.
    const Table23Data* first = nullptr;
    std::vector<const GameData*> items;
    for (int i = 0; DataTables::getRowAs<Table23Data>(23, i) != nullptr; ++i) {
        const Table23Data* entry = DataTables::getRowAs<Table23Data>(23, i);
        // Entries of kind 0 that refer to the archer are not items and are left out of the
        // expected list.
        if (entry->getReferencedRow().get() == archer_ && entry->getKind() != 0) {
            if (first == nullptr) {
                first = entry;
            }
            if (entry->getParam() == first->getParam()) {
                items.push_back(entry);
            }
        }
    }
    // Also guards the next line: the first match always has its own param and is added to the
    // list, so a non-empty list means that first is set.
    ASSERT_FALSE(items.empty()) << "the sample archer has items";
    const int32_t param = first->getParam();
    EXPECT_EQ(logic_.countAvailableItems(param, archer_), static_cast<int32_t>(items.size()));
    EXPECT_EQ(logic_.findAvailableItem(param, archer_, 0), items.front());
    // Valid indexes run from 0 to count - 1. The count itself and -1 are the nearest values
    // outside that range, and both must give null.
    EXPECT_EQ(logic_.findAvailableItem(param, archer_, static_cast<int32_t>(items.size())), nullptr);
    EXPECT_EQ(logic_.findAvailableItem(param, archer_, -1), nullptr);
    // The first one is excluded (Disabled): the next one moves up.
    const home_fixture::ScopedBoolCell disabled(items.front(), "Disabled", true);
    // With three items, for example, the count falls to 2 and index 0 now gives items[1]. If there
    // was just one item, index 0 gives null.
    EXPECT_EQ(logic_.countAvailableItems(param, archer_), static_cast<int32_t>(items.size()) - 1);
    EXPECT_EQ(logic_.findAvailableItem(param, archer_, 0), items.size() > 1 ? items[1] : nullptr);
}

// A row is available unless its own column excludes it, or it is server-gated and the model does not list
// it with an offset of 0 or less; the model's value 1 for the row (the row choice's test) plays no part.
// A table-23 entry: Disabled and the gate Flag3; a character: hidden (Flag2) and the first flag (Flag1).
TEST_F(CollectionQueriesTest, ARowIsAvailableUnlessExcludedOrGatedWithoutTheModelsEntry) {
    // Stands for "no entry in the model"; it must differ from the real offsets in the table, which
    // run from -2 to 5.
    constexpr int kNoEntry = 1'000;
    const struct {
        bool excluded, gated;
        int offset; // the model's row entry (kNoEntry: none)
        bool modelValue1;
        bool available;
    } cases[] = {
        {false, false, kNoEntry, false, true}, {false, false, kNoEntry, true, true}, {false, false, 5, false, true},
        {true, false, kNoEntry, false, false}, {true, true, 0, false, false},       {false, true, kNoEntry, false, false},
        {false, true, 0, false, true},         {false, true, -2, true, true},       {false, true, 1, false, false},
    };
    HomeModel& model = *logic_.getHomeContext()->getModel();
    const GameData* tower = DataTables::findInTable(String("tower"), 16, nullptr);
    const GameData* mage = DataTables::findInTable(String("mage"), 16, nullptr);
    ASSERT_NE(tower, nullptr);
    ASSERT_NE(mage, nullptr);
    // Each case is applied to the entry and to its character through their different columns, and
    // both must give the same answer.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.excluded << c.gated << " offset " << c.offset << " value " << c.modelValue1);
        const home_fixture::ScopedBoolCell disabled(archerBase_, "Disabled", c.excluded);
        const home_fixture::ScopedBoolCell gate(archerBase_, "Flag3", c.gated);
        const home_fixture::ScopedBoolCell hidden(archer_, "Flag2", c.excluded);
        const home_fixture::ScopedBoolCell announced(archer_, "Flag1", c.gated);
        // Entries are added per case below, so those of the previous case have to go first or they
        // would open or mark the row here.
        model.rowEntries.clear();
        model.configValues.clear();
        // The cast gives both elements the same type, which a braced list in a range-based for
        // needs.
        for (const GameData* row : {static_cast<const GameData*>(archerBase_), archer_}) {
            if (c.offset != kNoEntry) {
                model.rowEntries.push_back(RowIntPair{row, c.offset, 0});
            }
            if (c.modelValue1) {
                model.configValues.push_back({row->getGlobalId(), 1});
            }
        }
        EXPECT_EQ(logic_.isRowAvailable(archerBase_), c.available) << "the entry";
        EXPECT_EQ(logic_.isRowAvailable(archer_), c.available) << "the character";
        // The value 1 does change this query, which shows that it reached the model and that
        // availability really ignores it.
        EXPECT_EQ(logic_.isRowMarkedUnavailable(archer_), c.modelValue1);
    }
    EXPECT_FALSE(logic_.isRowAvailable(tower)) << "the sample's hidden character";
    EXPECT_FALSE(logic_.isRowAvailable(mage)) << "announced, not yet listed by the model";
    model.rowEntries = {RowIntPair{mage, 0, 0}};
    EXPECT_TRUE(logic_.isRowAvailable(mage));
    EXPECT_FALSE(logic_.isRowAvailable(nullptr));
}

TEST_F(CollectionQueriesTest, DrawingACharacterForALocalBattle) {
    // Every selectable character but the archer and the knight is excluded.
    std::vector<const GameData*> excluded;
    std::vector<const GameData*> everyone;
    for (int i = 0; DataTables::getRow(16, i) != nullptr; ++i) {
        everyone.push_back(DataTables::getRow(16, i));
        if (DataTables::getRow(16, i) != archer_ && DataTables::getRow(16, i) != knight_) {
            excluded.push_back(DataTables::getRow(16, i));
        }
    }
    // Holds the generator's state: each successful draw takes it by reference and moves it on, so
    // the fixed start makes all draws below repeatable.
    int32_t random = 12345;
    EXPECT_EQ(logic_.pickRandomCharacter(random, true, everyone, 99), nullptr);
    EXPECT_EQ(random, 12345) << "no candidates, no draw";

    std::vector<const GameData*> onlyArcher = excluded;
    onlyArcher.push_back(knight_);
    // Repeated with a moving state, so hitting the archer by luck is ruled out when the knight is
    // excluded as well.
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(logic_.pickRandomCharacter(random, false, onlyArcher, 99), archer_);
    }

    int32_t a = 7, b = 7;
    EXPECT_EQ(logic_.pickRandomCharacter(a, false, excluded, 99), logic_.pickRandomCharacter(b, false, excluded, 99));
    EXPECT_EQ(a, b) << "the same state draws the same character";

    // Weighted: each counts 6 - rarity times; uniform: once each.
    const int32_t archerWeight = 6 - HomeLogic::rarityFor(archerBase_->getKeyword1Index(), archerBase_->getInt3(), 99);
    // Rarities of 0 and 2, for example, would give weights 6 and 4, so the archer would be
    // expected in 6 / 10 = 0.6 of the weighted draws.
    const int32_t knightWeight = 6 - HomeLogic::rarityFor(knightBase_->getKeyword1Index(), knightBase_->getInt3(), 99);
    for (bool uniform : {true, false}) {
        int archers = 0;
        // At 6000 draws the standard deviation of the share is at most about 0.0065, so the
        // tolerance of 0.05 is wide, yet still notices a clearly wrong weighting.
        constexpr int kDraws = 6000;
        for (int i = 0; i < kDraws; ++i) {
            archers += logic_.pickRandomCharacter(random, uniform, excluded, 99) == archer_ ? 1 : 0;
        }
        const double expected = uniform ? 0.5 : double(archerWeight) / (archerWeight + knightWeight);
        EXPECT_NEAR(double(archers) / kDraws, expected, 0.05) << (uniform ? "uniform" : "weighted");
    }

    std::vector<const GameData*> ofClass;
    logic_.charactersOfRarity(getItemClass(archer_), ofClass);
    EXPECT_NE(std::find(ofClass.begin(), ofClass.end(), archer_), ofClass.end());
    state_.setListValue(0, archerBase_, 1, 0);
    // Emptied so that the archer found by the first call cannot be taken for a result of the
    // second.
    ofClass.clear();
    logic_.charactersOfRarity(getItemClass(archer_), ofClass);
    EXPECT_EQ(std::find(ofClass.begin(), ofClass.end(), archer_), ofClass.end()) << "held characters are left out";
}

} // namespace
} // namespace ql
