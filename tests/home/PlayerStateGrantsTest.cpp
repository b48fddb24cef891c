#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "HomeDataFixture.h"
#include "TestSupport.h"
#include "core/Log.h"
#include "data/DataTables.h"
#include "data/rows/CharacterData.h"
#include "data/rows/Table23Data.h"
#include "home/CharacterChoices.h"
#include "home/CharacterOrder.h"
#include "home/HomeCommands.h"
#include "home/HomeContext.h"
#include "home/HomeLogic.h"
#include "home/HomeModel.h"
#include "home/HomeSettings.h"
#include "home/IndexedValueTable.h"
#include "home/PlayerState.h"
#include "home/ProgressRecord.h"
#include "home/WellKnownRows.h"

namespace ql {
namespace {

struct Heard final : PlayerStateListener {
    std::vector<int32_t> extras;
    int slots = 0;
    std::vector<std::pair<int32_t, int32_t>> poolAdded;
    std::vector<std::pair<int32_t, int32_t>> converted;
    std::vector<std::pair<int32_t, int32_t>> levels;
    std::vector<std::pair<int, size_t>> cleared; // list index, entries left
    void onListCleared(int index, const std::vector<PlayerStateEntry>& list, int, int32_t zero) override {
        EXPECT_EQ(zero, 0);
        cleared.emplace_back(index, list.size());
    }
    void onExtraSet(const PlayerExtraRecord& record) override { extras.push_back(record.value); }
    void onSlotsChanged() override { ++slots; }
    void onModelSetup(const PlayerState& state) override { setUps.push_back(&state); }
    std::vector<const PlayerState*> setUps;
    void onPoolPointsAdded(int32_t amount, int32_t pool) override { poolAdded.emplace_back(amount, pool); }
    void onCostPoolConverted(int32_t pool, int32_t amount) override { converted.emplace_back(pool, amount); }
    void onLevelChanged(const GameData*, int32_t oldLevel, int32_t newLevel, int32_t, int32_t, const GameData*) override {
        levels.emplace_back(oldLevel, newLevel);
    }
};

struct Advanced final : HomeContextListener {
    std::vector<std::pair<int32_t, int32_t>> moves;
    void onEntryAdvanced(int32_t number, int32_t distance) override { moves.emplace_back(number, distance); }
};

class PlayerStateGrantsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(home_fixture::loadSampleData(test::sourceDir())); }
    void SetUp() override {
        auto context = std::make_unique<HomeContext>();
        context->setSettings(std::make_unique<HomeSettings>());
        context->setModel(std::make_unique<HomeModel>());
        auto advanced = std::make_unique<Advanced>();
        advanced_ = advanced.get();
        context->setListener(std::move(advanced));
        auto heard = std::make_unique<Heard>();
        heard_ = heard.get();
        state_.setListener(std::move(heard));
        logic_.init(std::move(context), &state_, 0);
        // Level tiers: level n + 1 needs the threshold of tier n.
        std::vector<TierRow> tiers;
        const int32_t thresholds[] = {0, 10, 30, 60};
        for (int32_t level = 0; level < 4; ++level) {
            TierRow tier;
            tier.kind = 7;
            tier.threshold = thresholds[level];
            tier.level = level;
            tiers.push_back(tier);
        }
        // The thresholds of progress entry 3 (kind 10, track 3).
        for (int32_t level = 0; level < 3; ++level) {
            TierRow tier;
            tier.kind = 10;
            tier.trackId = 3;
            tier.threshold = 100 * (level + 1);
            tier.level = level;
            tiers.push_back(tier);
        }
        logic_.setTierTable(std::make_unique<IndexedValueTable>(std::move(tiers)));
        archerBase_ = DataTables::getRowAs<Table23Data>(23, 0);
        knightBase_ = DataTables::getRowAs<Table23Data>(23, 1);
        archer_ = archerBase_->getReferencedRow().get();
        knight_ = knightBase_->getReferencedRow().get();
    }
    void TearDown() override { logic_.destroy(); }

    PlayerState state_;
    HomeLogic logic_;
    Heard* heard_ = nullptr;
    Advanced* advanced_ = nullptr;
    const Table23Data* archerBase_ = nullptr;
    const Table23Data* knightBase_ = nullptr;
    const GameData* archer_ = nullptr;
    const GameData* knight_ = nullptr;
};

TEST_F(PlayerStateGrantsTest, GrantUnitsRaiseCharactersAndFillTheWellKnownRows) {
    GrantUnit unlock;
    unlock.type = 1;
    unlock.row = archer_;
    unlock.amount = 3;
    applyGrantUnit(logic_, unlock, false);
    EXPECT_EQ(state_.getCount(archerBase_), 1);
    EXPECT_EQ(state_.getLevel(archer_), 3);
    EXPECT_EQ(state_.getValue4(archer_), 30) << "points topped up to what level 3 needs";

    GrantUnit raise;
    raise.type = 20;
    raise.row = archer_;
    raise.amount = 2; // below the level held: nothing
    applyGrantUnit(logic_, raise, false);
    EXPECT_EQ(state_.getLevel(archer_), 3);
    raise.amount = 4;
    state_.setListValue(4, archer_, 80, 0); // more than level 4 needs: the points stay
    applyGrantUnit(logic_, raise, false);
    EXPECT_EQ(state_.getLevel(archer_), 4);
    EXPECT_EQ(state_.getValue4(archer_), 80);
    EXPECT_EQ(heard_->levels.back(), std::make_pair(3, 4));

    struct Case {
        int32_t type;
        WellKnownRow row;
    };
    const Case cases[] = {{7, WellKnownRow::kE},  {12, WellKnownRow::kC}, {13, WellKnownRow::kF},
                          {18, WellKnownRow::kK}, {23, WellKnownRow::kB}, {24, WellKnownRow::kA}};
    int resolved = 0;
    for (const Case& c : cases) {
        const GameData* row = wellKnownRow(c.row);
        if (row == nullptr) {
            continue; // the data set does not name the row
        }
        ++resolved;
        const int32_t before = state_.getCount(row);
        GrantUnit unit;
        unit.type = c.type;
        unit.amount = 5;
        applyGrantUnit(logic_, unit, false);
        EXPECT_EQ(state_.getCount(row), before + 5) << c.type;
    }
    EXPECT_GE(resolved, 3);

    // An unknown type is reported and changes nothing.
    const int errorsBefore = getErrorCount();
    const int32_t balance = state_.balance;
    GrantUnit unknown;
    unknown.type = 5;
    unknown.amount = 7;
    applyGrantUnit(logic_, unknown, false);
    EXPECT_EQ(getErrorCount() - errorsBefore, 1);
    EXPECT_EQ(state_.balance, balance);
}

TEST_F(PlayerStateGrantsTest, PoolPointsAreSpentOrConvertedAtTheConfiguredRate) {
    HomeContext& context = *logic_.getHomeContext();
    context.setSelections(std::make_unique<HomeSelections>());
    context.getModel()->configValues.push_back({10054, 150});
    std::vector<std::pair<int32_t, int32_t>> recordHeard; // the progress record's conversion (amount, 1)
    logic_.getProgressRecord().add(this, [&recordHeard](ProgressChange change, int32_t a, int32_t b) {
        if (change == ProgressChange::kConversion) {
            recordHeard.emplace_back(a, b);
        }
    });
    GrantUnit points;
    points.type = 22;
    points.amount = 1;
    applyGrantUnit(logic_, points, false);
    logic_.getProgressRecord().removeOwner(this);
    EXPECT_EQ(recordHeard, (std::vector<std::pair<int32_t, int32_t>>{{2, 1}}));
    ASSERT_EQ(heard_->poolAdded.size(), 1u);
    EXPECT_EQ(heard_->poolAdded[0], std::make_pair(1, 1));
    // No target and no other entries: converted at 150 % rounded up, the pool emptied.
    ASSERT_EQ(heard_->converted.size(), 1u);
    EXPECT_EQ(heard_->converted[0], std::make_pair(0, 2));
    EXPECT_EQ(context.selections->value, 0);

    points.amount = 0; // nothing for no points
    applyGrantUnit(logic_, points, false);
    EXPECT_EQ(heard_->poolAdded.size(), 1u);

    context.setSelections(nullptr); // no pool: nothing, no report
    const int errorsBefore = getErrorCount();
    points.amount = 4;
    applyGrantUnit(logic_, points, false);
    EXPECT_EQ(getErrorCount() - errorsBefore, 0);
}

TEST_F(PlayerStateGrantsTest, QueuedValuesAgainstTheMaximumLevelPoints) {
    const IndexedValueTable& tiers = logic_.getTierTable();
    ASSERT_EQ(tiers.maxLevelPoints(), 60);
    EXPECT_FALSE(state_.isList15Short(tiers)) << "no owned character";
    state_.setListValue(0, archerBase_, 1, 0);
    state_.setListValue(4, archer_, 20, 0); // needs 40
    EXPECT_TRUE(state_.isList15Short(tiers));
    state_.pushQueue(PlayerState::kQueueList, 25, 0);
    EXPECT_TRUE(state_.isList15Short(tiers));
    state_.pushQueue(PlayerState::kQueueList, 15, 0); // together 40: enough for the one character
    EXPECT_FALSE(state_.isList15Short(tiers));

    state_.setListValue(0, knightBase_, 1, 0);
    state_.setListValue(4, knight_, 50, 0); // needs 10
    EXPECT_TRUE(state_.isList15Short(tiers)) << "15 is below what the archer needs";
    state_.clearList(PlayerState::kQueueList, 0);
    state_.pushQueue(PlayerState::kQueueList, 40, 0);
    EXPECT_TRUE(state_.isList15Short(tiers)) << "fewer values than characters";
    state_.pushQueue(PlayerState::kQueueList, 45, 0);
    EXPECT_FALSE(state_.isList15Short(tiers));
    state_.setListValue(4, archer_, 60, 0);
    state_.setListValue(4, knight_, 60, 0);
    EXPECT_FALSE(state_.isList15Short(tiers)) << "every character at the maximum";
}

TEST_F(PlayerStateGrantsTest, OwnedItemAndClassQuestions) {
    EXPECT_FALSE(state_.anyDerivedClassAtLeast(0));
    state_.setListValue(0, archerBase_, 1, 0);
    const int32_t archerClass = getItemClass(archer_);
    EXPECT_TRUE(state_.anyDerivedClassAtLeast(archerClass));
    EXPECT_FALSE(state_.anyDerivedClassAtLeast(archerClass + 1));

    EXPECT_EQ(state_.sumTable23Values(archerBase_->getParam(), archer_), 0) << "not owned as an item";
    state_.markItemOwned(archerBase_);
    EXPECT_EQ(state_.sumTable23Values(archerBase_->getParam(), archer_), 1);
    {
        const home_fixture::ScopedBoolCell gated(archerBase_, "Flag3", true); // not yet listed by the model
        EXPECT_EQ(state_.sumTable23Values(archerBase_->getParam(), archer_), 0);
    }
    HomeModel& model = *logic_.getHomeContext()->getModel();
    model.configValues.push_back({archerBase_->getGlobalId(), 1}); // the row choice's mark: no part here
    EXPECT_EQ(state_.sumTable23Values(archerBase_->getParam(), archer_), 1);
    EXPECT_EQ(state_.sumOwnedVariantValues(archerBase_->getParam()), 1);
    PlayerState unowned;
    EXPECT_EQ(unowned.sumTable23Values(archerBase_->getParam(), archer_), 0) << "no logic";
}

TEST_F(PlayerStateGrantsTest, OfflineStates) {
    std::unique_ptr<PlayerState> state = PlayerState::createOfflineDefault();
    EXPECT_EQ(state->playerId, LongId(1111, 2222));
    EXPECT_EQ(state->accountId, LongId(3333, 4444));
    EXPECT_TRUE(state->flag);
    const std::vector<const GameData*> owned = state->collectDerivedList(0);
    ASSERT_EQ(owned.size(), 1u) << "the starter alone";
    EXPECT_EQ(state->getGrade(owned[0]), 2);

    auto heard = std::make_unique<Heard>();
    Heard* seen = heard.get();
    std::unique_ptr<PlayerState> full = PlayerState::createLocal(std::move(heard), true, true);
    EXPECT_EQ(seen->extras, std::vector<int32_t>{0});
    EXPECT_EQ(seen->setUps, std::vector<const PlayerState*>{full.get()}) << "told once, after the set-up";
    int selectable = 0;
    for (int i = 0; i < DataTables::getTable(16)->rowCount(); ++i) {
        const auto* character = DataTables::getRowAs<CharacterData>(16, i);
        const Table23Data* base = character != nullptr && character->isSelectable() ? findBaseTable23Row(character) : nullptr;
        if (base != nullptr) {
            ++selectable;
            EXPECT_TRUE(full->hasItem(base)) << character->getName().c_str();
        }
    }
    EXPECT_GT(selectable, 1);
    EXPECT_EQ(full->getLevel(archer_), 9);
    EXPECT_EQ(full->getValue4(archer_), 1410);
}

// A state's listener is told it is detached when another one takes its place, and the default one (null
// given) does nothing; the listener in place given again is kept and not told.
TEST(PlayerStateListenerTest, AReplacedListenerIsToldItIsDetachedButNotWhenGivenAgain) {
    struct Watched final : PlayerStateListener {
        explicit Watched(std::vector<int>& log, int id) : log_(log), id_(id) {}
        ~Watched() override { log_.push_back(-id_); }
        void onDetach() override { log_.push_back(id_); }
        std::vector<int>& log_;
        int id_;
    };
    std::vector<int> log;
    PlayerState state;
    EXPECT_NE(dynamic_cast<NullPlayerStateListener*>(&state.getListener()), nullptr);
    state.setListener(std::make_unique<Watched>(log, 1));
    auto* first = &state.getListener();
    state.setListener(std::unique_ptr<PlayerStateListener>(first)); // the same one again
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(&state.getListener(), first);
    state.setListener(std::make_unique<Watched>(log, 2));
    EXPECT_EQ(log, (std::vector<int>{1, -1})) << "told, then deleted";
    state.setListener(nullptr);
    EXPECT_EQ(log, (std::vector<int>{1, -1, 2, -2}));
    EXPECT_NE(dynamic_cast<NullPlayerStateListener*>(&state.getListener()), nullptr);
}

TEST_F(PlayerStateGrantsTest, ChecksOfOwnedItemsAndTheExtraValue) {
    const GameData* item = home_fixture::row(29, 0);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(logic_.checkOwnedItem(nullptr), 3);
    EXPECT_EQ(logic_.checkOwnedItem(item), 1);
    logic_.getProgress()->rowLists[HomeSettings::kOwnedItems].push_back(item);
    EXPECT_EQ(logic_.checkOwnedItem(item), 0);
    const GameData* locked = home_fixture::named(29, "sword"); // Flag1 set in the sample data
    ASSERT_NE(locked, nullptr);
    EXPECT_EQ(logic_.checkOwnedItem(locked), 1) << "not owned comes first";
    logic_.getProgress()->rowLists[HomeSettings::kOwnedItems].push_back(locked);
    EXPECT_EQ(logic_.checkOwnedItem(locked), 2);
    EditSlotRowsCommand place;
    place.setRow(0, locked);
    EXPECT_EQ(place.execute(logic_, 0, 0), 2);
    EXPECT_TRUE(logic_.getProgress()->rowLists[HomeSettings::kSlotRows].empty());

    struct Case {
        bool present;
        int32_t held;
        int32_t value;
        int code;
    };
    const Case cases[] = {{false, 0, 0, 1}, {true, 0, 1, 0}, {true, 0, 2, 2}, {true, 6, 4, 2}, {true, 6, 3, 0}};
    for (const Case& c : cases) {
        state_.extra = std::make_unique<PlayerExtraRecord>(c.held);
        EXPECT_EQ(logic_.checkExtraRecord(c.present ? &c.value : nullptr), c.code) << c.held << " " << c.value;
    }
    state_.extra.reset();
    const int32_t value = 0;
    EXPECT_EQ(logic_.checkExtraRecord(&value), 1) << "a player without an extra record";
    state_.setExtra(9);
    EXPECT_EQ(state_.getExtraValue(), 9);
    EXPECT_EQ(heard_->extras, std::vector<int32_t>{9});
}

// A character is held through its base entry of table 23; the short forms of the amount checks tell the
// progress record only when asked to; emptying a list or taking its front hands the listener the list.
TEST_F(PlayerStateGrantsTest, HeldCharactersShortAmountsAndClearedLists) {
    const GameData* archer = archerBase_->getReferencedRow().row();
    ASSERT_NE(archer, nullptr);
    EXPECT_FALSE(state_.hasItem(archer));
    state_.setListValue(0, archerBase_, 1, 0);
    EXPECT_TRUE(state_.hasItem(archer)) << "the character through its base entry";
    EXPECT_TRUE(state_.hasItem(archerBase_)) << "an entry by its own count";
    state_.setListValue(0, archer, 0, 0);
    EXPECT_TRUE(state_.hasItem(archer)) << "the character's own list-0 entry is not what counts";

    HomeProgressRecord& record = logic_.getProgressRecord();
    std::vector<std::array<int32_t, 3>> shorts;
    const GameData* shortRow = nullptr;
    record.add(this, [&](ProgressChange change, int32_t a, int32_t b) {
        if (change == ProgressChange::kRowShort) {
            shorts.push_back({a, b, record.detail()});
            shortRow = record.row();
        } else if (change == ProgressChange::kPremiumShort) {
            shorts.push_back({a, b, -1});
        }
    });
    const GameData* gold = wellKnownRow(WellKnownRow::kA);
    ASSERT_NE(gold, nullptr);
    state_.setListValue(0, gold, 50, 0);
    state_.balance = 20;
    struct Case {
        int32_t amount;
        bool report;
        bool enough;
        size_t told;
    };
    for (const Case& c : {Case{50, true, true, 0}, Case{51, false, false, 0}, Case{51, true, false, 1}}) {
        shorts.clear();
        EXPECT_EQ(state_.hasAtLeast(gold, c.amount, c.report, 7, 8), c.enough) << c.amount;
        ASSERT_EQ(shorts.size(), c.told) << c.amount;
        if (c.told > 0) {
            EXPECT_EQ(shorts[0], (std::array<int32_t, 3>{51, 7, 8}));
            EXPECT_EQ(shortRow, gold);
        }
        shorts.clear();
        EXPECT_EQ(state_.canAfford(c.amount - 30, c.report ? 4 : 0), c.enough) << c.amount;
        ASSERT_EQ(shorts.size(), c.told) << c.amount;
        if (c.told > 0) {
            EXPECT_EQ(shorts[0], (std::array<int32_t, 3>{21, 4, -1}));
        }
    }
    record.removeOwner(this);

    state_.pushQueue(PlayerState::kQueueList, 5, 0);
    state_.pushQueue(PlayerState::kQueueList, 6, 0);
    EXPECT_EQ(state_.takeFirst(PlayerState::kQueueList, 0), 5);
    state_.clearList(PlayerState::kQueueList, 2);
    EXPECT_EQ(heard_->cleared, (std::vector<std::pair<int, size_t>>{{15, 1}, {15, 0}}));
}

TEST_F(PlayerStateGrantsTest, SlotEditsTellTheListener) {
    const GameData* item = home_fixture::row(29, 0);
    logic_.getProgress()->rowLists[HomeSettings::kOwnedItems].push_back(item);
    EditSlotRowsCommand command;
    command.setRow(0, item);
    command.setInt(1, 1);
    EXPECT_EQ(command.execute(logic_, 0, 0), 0);
    EXPECT_EQ(heard_->slots, 1);
    command.setRow(0, nullptr);
    EXPECT_EQ(command.execute(logic_, 0, 0), 3);
    EXPECT_EQ(heard_->slots, 1);
}

TEST_F(PlayerStateGrantsTest, EntriesAdvanceAlongTheirThresholds) {
    HomeSettings& settings = *logic_.getProgress();
    EXPECT_FALSE(logic_.getHomeContext()->isNewestEntryFlagged());
    EXPECT_EQ(logic_.advanceEntry(3, 1), -1) << "no entry";
    auto entry = std::make_unique<ProgressItem>();
    entry->number = 3;
    entry->value = 50;
    settings.entries.push_back(std::move(entry));
    auto older = std::make_unique<ProgressItem>();
    older->number = 1;
    older->done = true;
    settings.entries.push_back(std::move(older));
    EXPECT_FALSE(logic_.getHomeContext()->isNewestEntryFlagged()) << "entry 3 is the newest";
    settings.findEntry(3)->done = true;
    EXPECT_TRUE(logic_.getHomeContext()->isNewestEntryFlagged());

    EXPECT_EQ(logic_.advanceEntry(3, 0), 50) << "0 steps still take one";
    EXPECT_EQ(settings.findEntry(3)->value, 100);
    EXPECT_EQ(logic_.advanceEntry(3, 5), 200) << "stops past the last threshold";
    EXPECT_EQ(settings.findEntry(3)->value, 300);
    EXPECT_EQ(logic_.advanceEntry(3, 1), 0);
    EXPECT_EQ(advanced_->moves, (std::vector<std::pair<int32_t, int32_t>>{{3, 50}, {3, 200}, {3, 0}}));
}

} // namespace
} // namespace ql

#include "data/rows/Table52Data.h"
#include "home/RewardLists.h"

namespace ql {
namespace {

TEST_F(PlayerStateGrantsTest, ChoiceRowsFollowOwnershipClassAndExclusion) {
    const auto* choice = static_cast<const Table52Data*>(DataTables::findInTable(String("category_archer"), 52, nullptr));
    ASSERT_NE(choice, nullptr);
    ASSERT_EQ(choice->character.get(), archer_);
    auto rows = [this](const GameData* owner, const RewardBundle* bundle) {
        std::vector<const GameData*> out;
        logic_.collectChoiceRows(out, owner, bundle);
        return out;
    };
    const std::vector<const GameData*> none;
    const std::vector<const GameData*> archerChoice{choice};
    ASSERT_TRUE(choice->getFlag5()) << "the sample's choice is server-gated";
    state_.setListValue(0, archerBase_, 1, 0);
    EXPECT_EQ(rows(nullptr, nullptr), none) << "a gated choice without the model's entry is not offered";
    HomeModel& model = *logic_.getHomeContext()->getModel();
    model.rowEntries = {RowIntPair{choice, 1, 0}};
    EXPECT_EQ(rows(nullptr, nullptr), none) << "nor with an entry whose offset is above 0";
    model.rowEntries = {RowIntPair{choice, 0, 0}};
    state_.setListValue(0, archerBase_, 0, 0);
    EXPECT_EQ(rows(nullptr, nullptr), none) << "the archer is not held";
    RewardBundle grants;
    grants.rewards.add(new RewardEntry(3, 1, const_cast<GameData*>(archer_), 0));
    EXPECT_EQ(rows(nullptr, &grants), archerChoice) << "the bundle grants the archer";
    state_.setListValue(0, archerBase_, 1, 0);
    EXPECT_EQ(rows(nullptr, nullptr), archerChoice);
    EXPECT_EQ(rows(archer_, nullptr), archerChoice);
    EXPECT_EQ(rows(knight_, nullptr), none) << "another owner";

    // A reward of a choice of the archer's class is of use only while such a choice is offered.
    const RewardEntry ofClass(23, 1, const_cast<GameData*>(archer_), choice->keyword2Code);
    EXPECT_TRUE(rewardEvaluate(ofClass, logic_, nullptr));
    auto excluded = std::make_unique<RowPairList>();
    excluded->row = choice;
    logic_.getProgress()->rowPairLists = std::make_unique<std::vector<std::unique_ptr<RowPairList>>>();
    logic_.getProgress()->rowPairLists->push_back(std::move(excluded));
    EXPECT_EQ(rows(nullptr, nullptr), none) << "excluded by the progress";
    EXPECT_FALSE(rewardEvaluate(ofClass, logic_, nullptr));
}

TEST_F(PlayerStateGrantsTest, EvaluationAgainstTheGrantedListProvidesPrerequisites) {
    ASSERT_GT(logic_.getTierTable().maxLevelPoints(), 0);
    ASSERT_FALSE(holdsBaseOf(state_, archer_));
    // Level points for the archer are of use only while the archer is held or provided alongside.
    const RewardEntry points(8, 5, const_cast<GameData*>(archer_), 0);
    const struct {
        const char* what;
        int32_t type;
        const GameData* row;
        bool useful;
    } cases[] = {
        {"the archer granted", 3, archer_, true},
        {"the archer granted the other way", 30, archer_, true},
        {"another character granted", 3, knight_, false},
        {"the archer named by a type that grants nothing", 8, archer_, false},
    };
    for (const auto& c : cases) {
        RewardEntryList granted;
        granted.add(new RewardEntry(c.type, 1, const_cast<GameData*>(c.row), 0));
        EXPECT_EQ(rewardEvaluateAgainstList(points, logic_, &granted), c.useful) << c.what;
        RewardBundle bundle;
        bundle.rewards.add(new RewardEntry(c.type, 1, const_cast<GameData*>(c.row), 0));
        EXPECT_EQ(rewardEvaluate(points, logic_, &bundle), c.useful) << c.what << ": the bundle form agrees";
    }
    EXPECT_FALSE(rewardEvaluateAgainstList(points, logic_, nullptr)) << "a null list provides nothing";
    RewardEntryList empty;
    EXPECT_FALSE(rewardEvaluateAgainstList(points, logic_, &empty));

    // A choice of the archer's class: the granted archer makes the choice row offered.
    const auto* choice = static_cast<const Table52Data*>(DataTables::findInTable(String("category_archer"), 52, nullptr));
    ASSERT_NE(choice, nullptr);
    logic_.getHomeContext()->getModel()->rowEntries = {RowIntPair{choice, 0, 0}};
    const RewardEntry ofClass(23, 1, const_cast<GameData*>(archer_), choice->keyword2Code);
    RewardEntryList archer;
    archer.add(new RewardEntry(3, 1, const_cast<GameData*>(archer_), 0));
    EXPECT_FALSE(rewardEvaluateAgainstList(ofClass, logic_, nullptr));
    EXPECT_TRUE(rewardEvaluateAgainstList(ofClass, logic_, &archer));
    std::vector<const GameData*> offered;
    logic_.collectChoiceRowsGranted(offered, archer_, &archer);
    EXPECT_EQ(offered, std::vector<const GameData*>{choice});

    // Held, the archer needs no list.
    state_.setListValue(0, archerBase_, 1, 0);
    EXPECT_TRUE(rewardEvaluateAgainstList(points, logic_, nullptr));
}

} // namespace
} // namespace ql

namespace ql {
namespace {

TEST_F(PlayerStateGrantsTest, ClaimedTiersCapsAndMatchingRewards) {
    EXPECT_EQ(logic_.firstUnclaimedLevel(10, 3), 0);
    EXPECT_EQ(logic_.firstUnclaimedLevel(10, 4), -1) << "no such track";
    auto track = std::make_unique<ProgressItem>();
    track->number = 3;
    track->secondClaimed = std::make_unique<BitSet>();
    track->secondClaimed->set(2, true); // tier 0
    track->secondClaimed->set(3, true); // tier 1
    logic_.getProgress()->entries.push_back(std::move(track));
    EXPECT_EQ(logic_.firstUnclaimedLevel(10, 3), 2);
    logic_.getProgress()->findEntry(3)->secondClaimed->set(4, true);
    EXPECT_EQ(logic_.firstUnclaimedLevel(10, 3), -1) << "every tier claimed";

    std::vector<TierRow> tiers;
    for (int32_t level = 0; level < 4; ++level) {
        TierRow tier;
        tier.kind = 7;
        tier.threshold = 10 * level;
        tier.level = level;
        tier.unlockKey = level == 2 ? 2 : 0; // param-4 items unlock here
        tiers.push_back(tier);
    }
    logic_.setTierTable(std::make_unique<IndexedValueTable>(std::move(tiers)));
    const int32_t cap = logic_.getTierTable().itemUnlockLevel(4);
    ASSERT_GT(cap, 1);
    state_.setLevel(archer_, cap - 1);
    EXPECT_FALSE(logic_.isLevelCapped(archer_));
    state_.setLevel(archer_, cap);
    EXPECT_TRUE(logic_.isLevelCapped(archer_));
    EXPECT_FALSE(logic_.isLevelCapped(nullptr));

    RewardBundle bundle;
    bundle.rewards.add(new RewardEntry(2, 1, nullptr, 7));
    bundle.rewards.add(new RewardEntry(31, 1, nullptr, 7));
    bundle.rewards.add(new RewardEntry(31, 1, nullptr, 8));
    bundle.rewards.add(new RewardEntry(3, 1, const_cast<GameData*>(archer_), 0));
    bundle.rewards.add(new RewardEntry(5, 1, nullptr, 7)); // another type never matches
    const int32_t archerValue = characterTrackValue(archer_, 0);
    EXPECT_EQ(bundle.countMatching(0, 7), archerValue == 7 ? 3 : 2);
    EXPECT_EQ(bundle.countMatching(0, archerValue), archerValue == 7 || archerValue == 8 ? 2 : 1);
    // A character entry without its row never matches; an empty list sums to 0.
    RewardEntryList rowless;
    rowless.add(new RewardEntry(30, 1, nullptr, archerValue));
    EXPECT_EQ(rewardListSumEvaluated(rowless, 0, archerValue), 0);
    EXPECT_EQ(rewardListSumEvaluated(RewardEntryList(), 0, 0), 0);

    const GameData* item = home_fixture::row(29, 1);
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(listHasItem(bundle.rewards, item));
    bundle.rewards.add(new RewardEntry(24, 1, nullptr, item->getRowIndex())); // an item, but not type 4
    EXPECT_FALSE(listHasItem(bundle.rewards, item));
    bundle.rewards.add(new RewardEntry(4, 1, nullptr, item->getRowIndex()));
    EXPECT_TRUE(listHasItem(bundle.rewards, item));
    EXPECT_FALSE(listHasItem(bundle.rewards, nullptr));
}

TEST_F(PlayerStateGrantsTest, SelectionTiers) {
    HomeSelections selections;
    std::vector<SelectionChoice*> out;
    EXPECT_EQ(selections.collectFirstTierEntries(out), 0);
    selections.appendOtherTierEntries(out);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(selections.trackRowCount(), 0);
    auto choice = [](const GameData* row, int32_t group) {
        auto entry = std::make_unique<SelectionChoice>();
        entry->row = row;
        entry->value6 = group;
        return entry;
    };
    selections.choicesB = std::make_unique<HomeSelections::Entries>();
    selections.choicesB->push_back(choice(archer_, 1));
    selections.choicesB->push_back(choice(nullptr, 1)); // an empty slot of the group
    selections.choicesB->push_back(choice(knight_, 1));
    selections.choicesB->push_back(choice(archer_, 2));
    EXPECT_EQ(selections.collectFirstTierEntries(out), 2);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1]->row, knight_);
    out.clear();
    selections.choicesA = std::make_unique<HomeSelections::Entries>();
    selections.choicesA->push_back(choice(archer_, 0));
    selections.choicesA->push_back(choice(knight_, 0));
    selections.appendOtherTierEntries(out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0]->row, knight_);
    selections.rowsB = std::make_unique<std::vector<const GameData*>>(std::vector<const GameData*>{archer_, knight_});
    EXPECT_EQ(selections.trackRowCount(), 2);
}

TEST_F(PlayerStateGrantsTest, AChoiceOfAClassIsThereOnlyAmongTheOfferedRows) {
    const auto* choice = static_cast<const Table52Data*>(DataTables::findInTable(String("category_archer"), 52, nullptr));
    ASSERT_NE(choice, nullptr);
    const int32_t own = choice->keyword2Code;
    logic_.getHomeContext()->getModel()->rowEntries = {RowIntPair{choice, 0, 0}}; // the gated choice is open
    const struct {
        bool held;
        const GameData* owner;
        int32_t choiceClass;
        bool has;
    } cases[] = {{false, nullptr, own, false}, {true, nullptr, own, true},   {true, archer_, own, true},
                 {true, knight_, own, false},  {true, nullptr, own + 1, false}, {true, archer_, 9, false}};
    for (const auto& c : cases) {
        state_.setListValue(0, archerBase_, c.held ? 1 : 0, 0);
        EXPECT_EQ(logic_.hasChoiceOfClass(c.owner, c.choiceClass), c.has)
            << c.held << " " << (c.owner != nullptr ? c.owner->getName().c_str() : "any") << " " << c.choiceClass;
    }
}

} // namespace
} // namespace ql
