/*
 * Runs home commands and checks which notifications they send, in what order and with which
 * values. The fixture hangs a recorder on each of three channels: the progress record, the player
 * state and the home context. A test prepares the state, executes a command through run() and
 * compares the recorded calls, often as a complete list, so an extra, missing or reordered
 * notification fails. Several commands return 0 even when they refuse to act, so silence on the
 * channels is checked as well as the result code.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "HomeDataFixture.h"
#include "TestSupport.h"
#include "data/RewardEntry.h"
#include "data/rows/Table23Data.h"
#include "home/CommandFactory.h"
#include "home/HomeCommands.h"
#include "home/HomeContext.h"
#include "home/HomeLogic.h"
#include "home/HomeModel.h"
#include "home/HomeSettings.h"
#include "home/IndexedValueTable.h"
#include "home/PlayerState.h"
#include "home/ProgressRecord.h"
#include "home/WellKnownRows.h"

// What the home commands tell the screens: the progress record's notifications, the player's listener and
// the event sink, with the values the screens read from them.

namespace ql {
namespace {

// One notification from the progress record, together with the row the record held at that moment.
// Since a, b and row have defaults, expected values can leave them out: {kNameSet, 1} means b is 0
// and the row is null. Equality compares rows by address.
struct HeardChange {
    ProgressChange change;
    int32_t a = 0;
    int32_t b = 0;
    const GameData* row = nullptr;
    bool operator==(const HeardChange&) const = default;
};

// Lets a failed comparison print readable values: the change as its number and the row as its
// global id, with 0 for no row.
std::ostream& operator<<(std::ostream& out, const HeardChange& heard) {
    return out << "{" << static_cast<int>(heard.change) << ", " << heard.a << ", " << heard.b << ", "
               << (heard.row != nullptr ? heard.row->getGlobalId() : 0) << "}";
}

// Records each call of the player's listener in its own list, so a test can check one kind of
// event without the others. The calls are flattened to plain integers where possible, in the order
// given beside each list.
struct CommandPlayerEvents final : PlayerStateListener {
    std::vector<std::vector<int32_t>> spent;     // kind, id, detail, amount
    std::vector<std::vector<int32_t>> purchases; // price, count, amount
    std::vector<std::string> names;
    std::vector<int32_t> deducted;
    std::vector<std::tuple<int, int32_t, const GameData*>> applied;
    std::vector<std::vector<int32_t>> completions; // kind, count, track, filler type, filler extra
    // Shared by the three cost events, which fill it differently. A preview has no second row; a
    // release puts the released target first; a removal puts the new target second and holds
    // progress and pool in a and b.
    struct CostTold {
        const GameData* first;
        const GameData* second;
        int32_t a, b;
        bool operator==(const CostTold&) const = default;
    };
    std::vector<CostTold> previews, releases, removals;
    void onCostEntryPreviewed(const GameData* row, int32_t covered, int32_t rest) override {
        previews.push_back({row, nullptr, covered, rest});
    }
    void onCostTargetReleased(const GameData* released, const GameData* row, int32_t covered,
                              int32_t rest) override {
        releases.push_back({released, row, covered, rest});
    }
    void onCostTargetRemoved(const GameData* row, const GameData* target, int32_t progress, int32_t pool) override {
        removals.push_back({row, target, progress, pool});
    }
    void onResourceSpent(int kind, int32_t id, int32_t detail, int32_t amount, int32_t /*extraA*/,
                         int32_t /*extraB*/) override {
        spent.push_back({kind, id, detail, amount});
    }
    void onPremiumPurchase(int32_t price, int32_t count, int32_t amount) override {
        purchases.push_back({price, count, amount});
    }
    // Copied into a std::string, so the recorded name does not depend on the caller's String after
    // the call.
    void onNameChanged(const String& name) override { names.emplace_back(name.c_str()); }
    void onPremiumDeducted(int32_t amount) override { deducted.push_back(amount); }
    void onCommandApplied(int type, int32_t value, const GameData* row) override {
        applied.emplace_back(type, value, row);
    }
    // Of the filler only the type and the extra value are kept, the two parts that differ between
    // tracks.
    void onTrackCompletionCounted(int32_t kind, int32_t count, int32_t track, const RewardEntry& filler) override {
        completions.push_back({kind, count, track, filler.type, filler.extra});
    }
};

struct CommandContextEvents final : HomeContextListener {
    std::vector<int32_t> capacities;
    int refreshes = 0;
    void onLinkedCounterRaised(int32_t value) override { capacities.push_back(value); }
    void onRewardsRefresh() override { ++refreshes; }
};

// Wires the three recorders to one player state and one logic before each test. Tests read heard_,
// player_ and events_ afterwards, and clear them between steps when they compare complete lists.
class CommandNotificationsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(home_fixture::loadSampleData(test::sourceDir())); }
    void SetUp() override {
        auto players = std::make_unique<CommandPlayerEvents>();
        // The raw pointer is taken before the move, because the unique_ptr is null afterwards. The
        // listener then belongs to state_, so player_ stays usable for the whole test; events_
        // works the same way through the context.
        player_ = players.get();
        state_.setListener(std::move(players));
        auto context = std::make_unique<HomeContext>();
        context->setSettings(std::make_unique<HomeSettings>());
        context->setModel(std::make_unique<HomeModel>());
        auto events = std::make_unique<CommandContextEvents>();
        events_ = events.get();
        context->setListener(std::move(events));
        logic_.init(std::move(context), &state_, 0);
        HomeProgressRecord& record = logic_.getProgressRecord();
        // Capturing record by reference is fine after SetUp returns: it refers to the record
        // obtained from logic_, not to a local object.
        record.add(this, [this, &record](ProgressChange change, int32_t a, int32_t b) {
            // The row is not passed to the listener, so it has to be read from the record during
            // the call; later it may be another one.
            heard_.push_back({change, a, b, record.row()});
            // Takes a snapshot of the tracked resource while the conversion is being announced.
            // Tests compare it with the final count to prove that the announcement comes first.
            if (change == ProgressChange::kConversion) {
                trackedWhenConverted_ = state_.getCount(trackedResourceRow());
            }
        });
        archer_ = home_fixture::named(16, "archer");
        knight_ = home_fixture::named(16, "knight");
        ASSERT_NE(archer_, nullptr);
        ASSERT_NE(knight_, nullptr);
    }
    HomeSettings& progress() { return *logic_.getProgress(); }
    // Executes on the prepared logic and returns the command's result code, which is 0 on success.
    int run(Command& command) { return command.execute(logic_, 3, 0); }
    void addTrack(int32_t number, int32_t points) {
        auto track = std::make_unique<ProgressItem>();
        track->number = number;
        track->value = points;
        progress().addTrack(std::move(track));
    }

    PlayerState state_;
    HomeLogic logic_;
    // Deliberately left without init(), to see what commands do when there is no context or
    // player.
    HomeLogic empty_;
    CommandPlayerEvents* player_ = nullptr;
    CommandContextEvents* events_ = nullptr;
    std::vector<HeardChange> heard_;
    // Starts at -1 so that "no conversion was heard" differs from "heard while the count was 0".
    int32_t trackedWhenConverted_ = -1;
    const GameData* archer_ = nullptr;
    const GameData* knight_ = nullptr;
};

TEST_F(CommandNotificationsTest, ServerCommandsTellTheProgressRecordWhatTheyChanged) {
    using Make = std::function<std::unique_ptr<Command>()>;
    // Returns a function that builds the command, so each one is created only when its case runs.
    // The inner lambda copies fill, since the reference passed in may be gone by then.
    const auto make = [](int32_t type, const std::function<void(FieldCommand&)>& fill) -> Make {
        return [type, fill] {
            std::unique_ptr<Command> command = CommandFactory::getInstance().create(type);
            // The cast is unchecked, so make() may be used only with types whose commands derive
            // from FieldCommand.
            fill(static_cast<FieldCommand&>(*command));
            return command;
        };
    };
    const auto slot = [](int32_t kind, const GameData* row) {
        auto record = std::make_unique<CommandRecordOf<EventSlot>>();
        record->value->kind = kind;
        record->value->row = row;
        return record;
    };
    constexpr ProgressChange kApplied = ProgressChange::kCommandApplied;
    struct Case {
        const char* name;
        Make command;
        std::vector<HeardChange> expected;
    };
    // The usual notification carries the command type in a and one value in b: 77 for type 205,
    // but the second field, 9, for type 217. Type 211 sends a further change after it, and type
    // 222 sends only kRecordReplaced.
    const std::vector<Case> cases = {
        {"the character values", make(205, [](FieldCommand& c) { c.setInt(0, 77); }), {{kApplied, 205, 77}}},
        {"an item", make(207, [this](FieldCommand& c) { c.setInt(0, archer_->getGlobalId()); c.setInt(1, 2); }),
         {{kApplied, 207, 2, archer_}}},
        {"values O and P", make(209, [](FieldCommand& c) { c.setInt(0, 4); c.setInt(1, 5); }), {{kApplied, 209, 4}}},
        {"an empty offer list", make(211, [](FieldCommand& c) { c.makeRecords(0); }),
         {{kApplied, 211, 0}, {ProgressChange::kOffersReplaced}}},
        {"flag 7", make(213, [](FieldCommand& c) { c.setBool(0, true); }), {{kApplied, 213, 1}}},
        {"values M and N", make(214, [](FieldCommand& c) { c.setInt(0, 6); c.setInt(1, 7); }), {{kApplied, 214, 6}}},
        {"text B", make(215, [](FieldCommand& c) { c.setText(0, std::make_unique<String>("b")); }),
         {{kApplied, 215, 0}}},
        {"an event slot removed", make(216, [this](FieldCommand& c) { c.setInt(0, 3); c.setRow(1, knight_); }),
         {{kApplied, 216, 3, knight_}}},
        {"a pair", make(217, [](FieldCommand& c) { c.setInt(0, 2); c.setInt(1, 9); }), {{kApplied, 217, 9}}},
        {"a premium track", make(219, [](FieldCommand& c) { c.setInt(0, 8); }), {{kApplied, 219, 8}}},
        {"flag 17", make(221, [](FieldCommand& c) { c.setBool(0, false); }), {{kApplied, 221, 0}}},
        {"the counter record", make(222, [](FieldCommand&) {}), {{ProgressChange::kRecordReplaced}}},
        {"event slots, the last first",
         make(223,
              [&](FieldCommand& c) {
                  // The archer's slot is added first and the knight's second, while the expected
                  // list starts with the knight: the slots are announced from the back.
                  auto& list = c.makeRecords(1);
                  list.push_back(slot(1, archer_));
                  list.push_back(slot(2, knight_));
              }),
         {{kApplied, 223, 2, knight_}, {kApplied, 223, 1, archer_}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared per case, because the comparison below covers the complete list of changes.
        heard_.clear();
        std::unique_ptr<Command> command = c.command();
        EXPECT_EQ(run(*command), 0);
        EXPECT_EQ(heard_, c.expected);
        command->reset();
    }
    heard_.clear();
    ServerProgressPairCommand pair;
    EXPECT_EQ(pair.execute(empty_, 3, 0), 1);
    EXPECT_TRUE(heard_.empty()) << "a failed command tells nothing";
}

TEST_F(CommandNotificationsTest, NamingTellsWhetherItWasTheFirstAndDeductionsAreTold) {
    state_.balance = 100;
    ServerSetNameCommand name;
    name.setText(0, std::make_unique<String>("Ada"));
    name.setInt(1, 30);
    EXPECT_EQ(run(name), 0);
    name.setText(0, std::make_unique<String>("Bo"));
    // The same command object is reused, so the price has to be set to 0 or the second naming
    // would still carry 30.
    name.setInt(1, 0);
    EXPECT_EQ(run(name), 0);
    // In kNameSet the value a tells the first naming (1) from a later one (0), and each naming is
    // followed by a plain kChanged.
    EXPECT_EQ(heard_, (std::vector<HeardChange>{{ProgressChange::kNameSet, 1},
                                          {ProgressChange::kChanged},
                                          {ProgressChange::kNameSet, 0},
                                          {ProgressChange::kChanged}}));
    EXPECT_EQ(player_->names, (std::vector<std::string>{"Ada", "Bo"}));
    EXPECT_EQ(player_->spent, (std::vector<std::vector<int32_t>>{{16, -1, -1, 30}})) << "a free renaming spends nothing";

    ServerDeductPremiumCommand deduct;
    deduct.setInt(1, 25);
    EXPECT_EQ(run(deduct), 0);
    EXPECT_EQ(player_->deducted, (std::vector<int32_t>{25}));
}

TEST_F(CommandNotificationsTest, PremiumPurchasesTellWhatTheyCostAndGave) {
    const int32_t price = HomeModel::defaultValue(10006);
    const int32_t step = HomeModel::defaultValue(10007);
    progress().midValues[4] = 3000;
    // One short of the price. The command still returns 0, so only the missing notifications show
    // that nothing was bought.
    state_.balance = price - 1;
    BuyCapacityCommand capacity;
    EXPECT_EQ(run(capacity), 0);
    EXPECT_TRUE(player_->spent.empty() && heard_.empty()) << "too poor: nothing is told";
    state_.balance = price;
    EXPECT_EQ(run(capacity), 0);
    const int32_t raised = 3000 + step;
    // The detail packs two numbers: the new capacity in the upper part and the step in the lower
    // 16 bits. With a step of 500 it would be 3500 * 65536 + 500 = 229376500.
    EXPECT_EQ(player_->spent, (std::vector<std::vector<int32_t>>{{6, -1, raised * 65536 + step, price}}));
    EXPECT_EQ(player_->purchases, (std::vector<std::vector<int32_t>>{{price, 9, step}}));
    EXPECT_EQ(events_->capacities, (std::vector<int32_t>{raised}));
    EXPECT_EQ(heard_, (std::vector<HeardChange>{{ProgressChange::kCommandApplied, 509, raised}}));

    std::vector<TierRow> tiers(1);
    tiers[0].kind = 10;
    tiers[0].trackId = 6;
    tiers[0].threshold = 100;
    logic_.setTierTable(std::make_unique<IndexedValueTable>(std::move(tiers)));
    // The track starts with 0 points, below the threshold of 100, so there is still a tier left to
    // buy.
    addTrack(6, 0);
    // Removes the capacity purchase, so the next comparison sees only the tier. There the detail
    // is the track number, 6, and the amount comes from configuration 41.
    player_->spent.clear();
    state_.balance = 1000;
    BuyTrackTierCommand tier;
    tier.setInt(0, 6);
    EXPECT_EQ(run(tier), 0);
    EXPECT_EQ(player_->spent, (std::vector<std::vector<int32_t>>{{18, -1, 6, logic_.getConfig(41)}}));

    HomeModel& model = *logic_.getHomeContext()->getModel();
    model.intList2 = {30, 80};
    model.ladderSearchList = {100, 300};
    heard_.clear();
    BuyResourcePackCommand pack;
    pack.setInt(0, 1);
    EXPECT_EQ(run(pack), 0);
    // The notification carries the chosen index, 1, and not an amount from the two lists.
    EXPECT_EQ(heard_, (std::vector<HeardChange>{{ProgressChange::kCommandApplied, 521, 1}}));
}

TEST_F(CommandNotificationsTest, ConversionIsToldBeforeTheTrackedResourceArrives) {
    // Characters are owned through their base entries, so each one is looked up before it is added
    // to list 0.
    state_.addToList(0, findBaseTable23Row(archer_), 1, 0);
    state_.addToList(0, findBaseTable23Row(knight_), 1, 0);
    state_.setListValue(0, wellKnownRow(WellKnownRow::kB), 25, 0);
    ConvertResourceCommand convert;
    convert.setRow(0, wellKnownRow(WellKnownRow::kB));
    ASSERT_EQ(run(convert), 0);
    // The player began with none of this resource, so the count afterwards is exactly what the
    // conversion gave.
    const int32_t gained = state_.getCount(trackedResourceRow());
    // Without a gain above 0, the snapshot of 0 below would prove nothing about the order.
    ASSERT_GT(gained, 0);
    EXPECT_EQ(trackedWhenConverted_, 0) << "the conversion listeners hear before the resource is added";
    // Searches instead of comparing the whole list, so other changes may be announced around the
    // conversion.
    EXPECT_NE(std::find(heard_.begin(), heard_.end(), HeardChange{ProgressChange::kConversion, gained, 0}), heard_.end());
}

TEST_F(CommandNotificationsTest, FlagCommandsSucceedWithoutAContextAndTellThePlayer) {
    for (int32_t type : {544, 548, 549}) {
        SCOPED_TRACE(type);
        std::unique_ptr<Command> command = CommandFactory::getInstance().create(type);
        static_cast<FieldCommand&>(*command).setBool(0, true);
        // Cleared before both runs, so the single expected entry shows that the run without a
        // context told this player nothing.
        player_->applied.clear();
        EXPECT_EQ(command->execute(empty_, 3, 0), 0) << "without a context nothing happens";
        EXPECT_EQ(run(*command), 0);
        EXPECT_EQ(player_->applied, (std::vector<std::tuple<int, int32_t, const GameData*>>{{type, 1, nullptr}}));
    }

    SetProgressFlag25Command flag25;
    flag25.setInt(0, 4);
    // Unlike the three flag commands above, this one reports 1 when there is no context.
    EXPECT_EQ(flag25.execute(empty_, 3, 0), 1);
    heard_.clear();
    player_->applied.clear();
    EXPECT_EQ(run(flag25), 0);
    EXPECT_EQ(progress().getConfigValue(25, 0), 4);
    EXPECT_EQ(heard_, (std::vector<HeardChange>{{ProgressChange::kFlag25, 4}}));
    EXPECT_EQ(player_->applied, (std::vector<std::tuple<int, int32_t, const GameData*>>{{556, 4, nullptr}}));

    struct Case {
        int32_t level;
        bool told;
    };
    // Levels 0 and 100 are ignored without an error: the result is 0 for all three, and only level
    // 5 is announced.
    for (const Case c : {Case{0, false}, Case{100, false}, Case{5, true}}) {
        SCOPED_TRACE(c.level);
        heard_.clear();
        SetProgressLevelFlagCommand level;
        level.setInt(0, c.level);
        EXPECT_EQ(run(level), 0);
        EXPECT_EQ(heard_.size(), c.told ? 1u : 0u);
        if (c.told) {
            EXPECT_EQ(heard_[0], (HeardChange{ProgressChange::kCommandApplied, 530, c.level}));
        }
    }
}

// The table-43 pick tells the player's listener the row it stored and has the home observer refresh; a
// refused pick tells nobody.
TEST_F(CommandNotificationsTest, TheTable43PickTellsThePlayerTheRowAndRefreshesTheObserver) {
    const GameData* open = home_fixture::row(43, 0);  // no level needed
    const GameData* high = home_fixture::row(43, 2);  // level 9: refused at level 0
    ASSERT_NE(open, nullptr);
    ASSERT_NE(high, nullptr);
    const struct {
        const GameData* row;
        bool told;
    } cases[] = {{open, true}, {high, false}, {nullptr, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row != nullptr ? c.row->getName().c_str() : "no row");
        player_->applied.clear();
        events_->refreshes = 0;
        SetProgressSecondRowCommand pick;
        pick.setRow(0, c.row);
        // A refused row and a null row also return 0, so the result cannot tell them from a stored
        // pick; the two listeners can.
        EXPECT_EQ(run(pick), 0);
        using Told = std::tuple<int, int32_t, const GameData*>;
        // A stored pick is told once, with the row in the third place and 0 as the value;
        // otherwise the list must stay empty.
        const std::vector<Told> want =
            c.told ? std::vector<Told>{{SetProgressSecondRowCommand::kType, 0, c.row}} : std::vector<Told>{};
        EXPECT_EQ(player_->applied, want);
        EXPECT_EQ(events_->refreshes, c.told ? 1 : 0);
    }
}

TEST_F(CommandNotificationsTest, CountedCompletionHandsTheTrackFillerToTheListener) {
    logic_.getHomeContext()->getModel()->addConfigValue(39, 10);
    std::vector<TierRow> tiers;
    for (int32_t track : {5, 20}) {
        TierRow tier;
        tier.kind = 3;
        tier.trackId = track;
        // Each track gets 75 points against a threshold of 50, so both count as completed when the
        // commands run.
        tier.threshold = 50;
        tiers.push_back(tier);
        addTrack(track, 75);
    }
    logic_.setTierTable(std::make_unique<IndexedValueTable>(std::move(tiers)));
    for (int32_t track : {5, 20}) {
        CountTrackCompletionCommand count;
        count.setInt(0, 3);
        count.setInt(1, track);
        EXPECT_EQ(run(count), 0);
    }
    // Below track 14 the filler is a plain type-14 entry; from 14 on it names the track (type 42).
    EXPECT_EQ(player_->completions, (std::vector<std::vector<int32_t>>{{3, 1, 5, 14, 0}, {3, 1, 20, 42, 20}}));
    // This channel gets the kind, 3, and not the track, so the two changes are identical although
    // the tracks are 5 and 20.
    EXPECT_EQ(heard_, (std::vector<HeardChange>{{ProgressChange::kCommandApplied, 535, 3},
                                          {ProgressChange::kCommandApplied, 535, 3}}));
}

// Builds an entry with its price in value2 and its progress in value5. What is left to pay is the
// difference: 100 and 70 leave 30.
std::unique_ptr<SelectionChoice> costEntry(const GameData* row, int32_t price, int32_t progress) {
    auto entry = std::make_unique<SelectionChoice>();
    entry->row = row;
    entry->value2 = price;
    entry->value5 = progress;
    return entry;
}

TEST_F(CommandNotificationsTest, CostPreviewsTellWhatThePoolWouldCover) {
    auto list = std::make_unique<HomeSelections>();
    list->choicesA = std::make_unique<HomeSelections::Entries>();
    list->choicesB = std::make_unique<HomeSelections::Entries>();
    list->choicesB->push_back(costEntry(archer_, 100, 70)); // 30 remaining
    // Taken before the list moves into the context. Moving a unique_ptr does not move the object,
    // so the reference stays valid and lets the test set and read the pool.
    HomeSelections& selections = *list;
    logic_.getHomeContext()->selections = std::move(list);
    using Told = CommandPlayerEvents::CostTold;
    struct Case {
        int32_t pool;
        Told expected;
    };
    // The amount covered is the smaller of the pool and the 30 still needed, and the last number
    // is what remains in the pool, not in the price. A pool of 50 covers 30 and keeps 20; a pool
    // of 10 covers 10 and keeps 0.
    for (const Case& c : {Case{0, {archer_, nullptr, 0, 0}}, Case{50, {archer_, nullptr, 30, 20}},
                          Case{10, {archer_, nullptr, 10, 0}}}) {
        SCOPED_TRACE(c.pool);
        selections.value = c.pool;
        player_->previews.clear();
        PreviewCostEntryCommand preview;
        preview.setRow(0, archer_);
        EXPECT_EQ(run(preview), 0);
        EXPECT_EQ(player_->previews, std::vector<Told>{c.expected});
        EXPECT_EQ(selections.value, c.pool) << "a preview changes nothing";
        EXPECT_EQ(selections.choicesB->front()->value5, 70);
    }
    PreviewCostEntryCommand other;
    other.setRow(0, knight_);
    // The knight has no entry in the lists, which this command reports as 4 instead of ignoring
    // it.
    EXPECT_EQ(run(other), 4) << "not among the first group";
}

TEST_F(CommandNotificationsTest, RemovingTheTargetTellsTheNewTargetAndThePool) {
    auto list = std::make_unique<HomeSelections>();
    list->choicesA = std::make_unique<HomeSelections::Entries>();
    list->choicesA->push_back(costEntry(archer_, 100, 40));
    list->choicesA->push_back(costEntry(knight_, 100, 75));
    // Makes the archer the current target, so removing it forces the choice of a new one, here the
    // knight.
    list->rowsB = std::make_unique<std::vector<const GameData*>>(std::vector<const GameData*>{archer_});
    list->value = 10;
    logic_.getHomeContext()->selections = std::move(list);
    RemoveCostTargetCommand remove;
    remove.setRow(0, archer_);
    EXPECT_EQ(run(remove), 0);
    using Told = CommandPlayerEvents::CostTold;
    // The pool 10 + 40 = 50 pays the 25 the knight still needs.
    EXPECT_EQ(player_->removals, (std::vector<Told>{{archer_, knight_, 100, 25}}));
    // The rebuilt entries must be announced exactly once, with no values and no row; other changes
    // do not matter here.
    EXPECT_EQ(std::count(heard_.begin(), heard_.end(), HeardChange{ProgressChange::kCostEntries}), 1);
}

TEST_F(CommandNotificationsTest, APoolTurnedIntoTheTrackedResourceIsToldFirst) {
    logic_.getHomeContext()->selections = std::make_unique<HomeSelections>();
    logic_.getHomeContext()->selections->value = 37; // configuration 10054 at its default of 100 percent
    EXPECT_EQ(SpendCostPoolCommand().execute(logic_, 3, 0), 0);
    // At 100 percent the pool of 37 gives 37 units. The second value is 1 here but 0 when
    // ConvertResourceCommand announces its conversion, so listeners can tell the two apart.
    EXPECT_EQ(heard_, (std::vector<HeardChange>{{ProgressChange::kConversion, 37, 1}}));
    EXPECT_EQ(trackedWhenConverted_, 0) << "told before the resource is added";
    EXPECT_EQ(state_.getCount(trackedResourceRow()), 37);
}

} // namespace
} // namespace ql
