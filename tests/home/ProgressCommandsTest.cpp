#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "HomeDataFixture.h"
#include "TestSupport.h"
#include "data/rows/CharacterData.h"
#include "data/rows/Table23Data.h"
#include "data/rows/Table43Data.h"
#include "data/rows/Table52Data.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "home/DeliveryCommand.h"
#include "home/DeliveryRoutines.h"
#include "home/HomeCommands.h"
#include "home/RewardLists.h"
#include "home/WellKnownRows.h"
#include "home/HomeContext.h"
#include "home/HomeLogic.h"
#include "home/HomeModel.h"
#include "home/HomeScreenModel.h"
#include "home/HomeSettings.h"
#include "home/IndexedValueTable.h"
#include "home/PlayerState.h"

namespace ql {
namespace {

struct ContextEvents final : HomeContextListener {
    std::vector<int32_t> selected;
    std::vector<size_t> stepRewards;
    int grantUnits = 0;
    std::vector<std::vector<int32_t>> bought;
    void onLinkedSelectedValueSet(int32_t value, bool) override { selected.push_back(value); }
    void onTrackStepRewards(const std::vector<const GrantBundle*>& bundles) override {
        stepRewards.push_back(bundles.size());
    }
    void onGrantUnitApplied(const GrantUnit&) override { ++grantUnits; }
    void onItemBought(int32_t item, int32_t kind, int32_t cost) override { bought.push_back({item, kind, cost}); }
    // What the home observer hears, one line per notification.
    std::vector<std::string> observed;
    void onBalanceGranted(int32_t source, int32_t amount) override {
        observed.push_back("granted " + std::to_string(source) + " " + std::to_string(amount));
    }
    void onPurchaseValue(int32_t value) override { observed.push_back("purchase value " + std::to_string(value)); }
    void onTrackStepSignal(int32_t signal) override { observed.push_back("signal " + std::to_string(signal)); }
    void onTrackStepRewardsShown(const std::vector<const GrantBundle*>& bundles, int32_t track,
                                 int32_t signal) override {
        observed.push_back("shown " + std::to_string(bundles.size()) + " " + std::to_string(track) + " " +
                           std::to_string(signal));
    }
    void onModelValueCompared(const ConfigValue& old, const ConfigValue* now, bool changed) override {
        observed.push_back("value " + std::to_string(old.id) + " " + (now != nullptr ? std::to_string(now->value) : "none") +
                           (changed ? " changed" : " same"));
    }
    void onModelReplaced() override { observed.push_back("model"); }
    void onRewardsRefresh() override { observed.push_back("refresh"); }
    std::vector<std::vector<int32_t>> finishedSteps;
    void onStepFinished(int32_t kind, int32_t zero, int32_t value) override {
        finishedSteps.push_back({kind, zero, value});
    }
    void onLadderReplaced() override { observed.push_back("ladder"); }
    void onSelectionsReplaced() override { observed.push_back("selections"); }
    void onDurationSet(int32_t seconds) override { observed.push_back("duration " + std::to_string(seconds)); }
    void onProgressCompleted() override { observed.push_back("completed"); }
    void onPurchaseChecked(int code, int32_t item, int32_t kind) override {
        observed.push_back("checked " + std::to_string(code) + " " + std::to_string(item) + " " + std::to_string(kind));
    }
};

class ProgressCommandsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(home_fixture::loadSampleData(test::sourceDir())); }
    void SetUp() override {
        auto context = std::make_unique<HomeContext>();
        context->setSettings(std::make_unique<HomeSettings>());
        context->setModel(std::make_unique<HomeModel>());
        auto events = std::make_unique<ContextEvents>();
        events_ = events.get();
        context->setListener(std::move(events));
        logic_.init(std::move(context), &state_, 0);
    }
    HomeSettings& settings() { return *logic_.getProgress(); }
    int run(Command& command) { return command.execute(logic_, 3, 0); }

    PlayerState state_;
    HomeLogic logic_;
    HomeLogic empty_;
    ContextEvents* events_ = nullptr;
};

TEST_F(ProgressCommandsTest, EveryProgressCommandFailsWithoutAContext) {
    for (int32_t type : {205, 206, 209, 211, 212, 214, 215, 216, 217, 219, 222, 223, 224}) {
        std::unique_ptr<Command> command = CommandFactory::getInstance().create(type);
        ASSERT_NE(command, nullptr) << type;
        EXPECT_EQ(command->execute(empty_, 3, 0), type == 205 ? 0 : 1) << type;
    }
    EXPECT_EQ(ServerDeductPremiumCommand().execute(empty_, 3, 0), 1);
    EXPECT_EQ(ServerAddItemCommand().execute(empty_, 3, 0), 0) << "succeeds without a player";
}

TEST_F(ProgressCommandsTest, NameAndPremium) {
    state_.balance = 100;
    ServerSetNameCommand name;
    name.setInt(1, 30);
    EXPECT_EQ(run(name), 1) << "an empty name changes nothing";
    EXPECT_EQ(state_.balance, 100);
    name.setText(0, std::make_unique<String>("Ada"));
    EXPECT_EQ(name.execute(empty_, 3, 0), 2);
    EXPECT_EQ(run(name), 0);
    EXPECT_EQ(state_.getName(), "Ada");
    EXPECT_EQ(state_.balance, 70);

    struct Case {
        int32_t paid, wantPaid;
    };
    for (const Case c : {Case{90, 70}, Case{50, 50}}) {
        state_.balance = 100;
        state_.paidBalance = c.paid;
        state_.grantedTotal = 40;
        ServerDeductPremiumCommand deduct;
        deduct.setInt(1, 30);
        EXPECT_EQ(run(deduct), 0);
        EXPECT_EQ(state_.balance, 70);
        EXPECT_EQ(state_.paidBalance, c.wantPaid);
        EXPECT_EQ(state_.grantedTotal, 10);
    }
}

TEST_F(ProgressCommandsTest, ValuesPairsTextsAndFlags) {
    ServerProgressValuesCommand values;
    values.setInt(0, 5);
    values.setInt(1, 6);
    ServerProgressPairCommand pair;
    pair.setInt(0, 7);
    pair.setInt(1, 8);
    ServerProgressTextCommand text;
    text.setText(0, std::make_unique<String>("hello"));
    ServerProgressFlag7Command flag7;
    flag7.setBool(0, true);
    ServerProgressFlag17Command flag17;
    flag17.setBool(0, true);
    ServerProgressFixedIntCommand fixed;
    fixed.setInt(0, 77);
    for (Command* command : std::initializer_list<Command*>{&values, &pair, &text, &flag7, &flag17, &fixed}) {
        EXPECT_EQ(run(*command), 0) << command->getType();
    }
    EXPECT_EQ(settings().lateValues[5], 5);
    EXPECT_EQ(settings().lateValues[6], 6);
    EXPECT_EQ(settings().lateValues[3], 7);
    EXPECT_EQ(settings().lateValues[4], 8);
    ASSERT_NE(settings().textB, nullptr);
    EXPECT_EQ(*settings().textB, "hello");
    EXPECT_EQ(text.getText(0), nullptr) << "the settings own the text now";
    EXPECT_EQ(settings().getConfigValue(7, 0), 1);
    EXPECT_EQ(settings().getConfigValue(17, 0), 1);
    EXPECT_EQ(settings().stamp, 77);
    EXPECT_EQ(events_->selected, std::vector<int32_t>{77});

    ServerAddPairCommand add;
    add.setInt(0, 3);
    add.setInt(1, 11);
    run(add);
    add.setInt(1, 12);
    run(add); // the key is there: no second pair, valueL still set
    EXPECT_EQ(settings().pairs.size(), 1u);
    EXPECT_EQ(settings().findPair(3)->second, 0);
    EXPECT_EQ(settings().midValues[6], 12);

    ServerTrackPremiumCommand premium;
    premium.setInt(0, 9);
    run(premium);
    run(premium);
    ASSERT_EQ(settings().entries.size(), 1u);
    EXPECT_TRUE(settings().findTrack(9)->done);

    ServerTrackTimeBaseCommand timeBase;
    timeBase.setInt(ServerTrackTimeBaseCommand::kEntryNumber, 9);
    timeBase.setInt(ServerTrackTimeBaseCommand::kDuration, 3600);
    run(timeBase);
    EXPECT_EQ(settings().entries.size(), 1u) << "an existing track only changes the time base";
    EXPECT_EQ(settings().getTimeBase(), 3600);
}

TEST_F(ProgressCommandsTest, EventSlotsArriveReversedAndAreRemovedByKindAndRow) {
    const GameData* a = home_fixture::row(16, 0);
    const GameData* b = home_fixture::row(16, 1);
    ServerEventSlotsCommand slots;
    auto& list = slots.makeRecords(1);
    for (const auto& [kind, row, value] : {std::tuple{2, a, 1}, {3, b, 2}, {2, b, 3}}) {
        auto record = std::make_unique<CommandRecordOf<EventSlot>>();
        record->value->kind = kind;
        record->value->row = row;
        record->value->value = value;
        list.push_back(std::move(record));
    }
    EXPECT_EQ(run(slots), 0);
    ASSERT_EQ(settings().rowValues.size(), 3u);
    EXPECT_EQ(settings().rowValues[0].amount, 3);
    EXPECT_EQ(settings().rowValues[2].amount, 1);

    ServerRemoveEventSlotCommand remove;
    remove.setInt(0, 2);
    remove.setRow(1, b);
    run(remove);
    ASSERT_EQ(settings().rowValues.size(), 2u);
    EXPECT_EQ(settings().rowValues[0].amount, 2);

    ServerEventSlotsCommand none; // no list: nothing changes, success
    EXPECT_EQ(run(none), 0);
    EXPECT_EQ(settings().rowValues.size(), 2u);
}

TEST_F(ProgressCommandsTest, OffersRecordsNoticesValuesAndItems) {
    ServerOffersCommand offers;
    settings().bundles.push_back(std::make_unique<RewardBundle>());
    auto& list = offers.makeRecords(0);
    for (int32_t id : {4, 5}) {
        auto record = std::make_unique<CommandRecordOf<RewardBundle>>();
        record->value->id = id;
        list.push_back(std::move(record));
    }
    EXPECT_EQ(run(offers), 0);
    ASSERT_EQ(settings().bundles.size(), 2u);
    EXPECT_NE(settings().findOffer(5), nullptr);

    ServerProgressRecordCommand record;
    record.setRecord(1, std::make_unique<CounterBlock>());
    const CounterBlock* block = record.getRecord<CounterBlock>(1);
    run(record);
    EXPECT_EQ(settings().counterBlock.get(), block);

    ServerNoticeCommand notice;
    auto entry = std::make_unique<HomeEntryRecord>();
    entry->entry = createHomeEntry(48);
    ASSERT_NE(entry->entry, nullptr);
    entry->entry->number = 31;
    notice.setRecordBox(0, std::move(entry));
    run(notice);
    EXPECT_NE(logic_.getHomeContext()->findHomeEntry(31), nullptr);

    const GameData* hero = home_fixture::row(16, 0);
    ServerCharacterValuesCommand values;
    values.setInt(0, 1234);
    auto record2 = std::make_unique<CommandRecordOf<RowValue>>();
    record2->value->value = 55;
    record2->value->row = hero;
    values.makeRecords(1).push_back(std::move(record2));
    run(values);
    EXPECT_EQ(state_.getCharacterScore(hero), 55);
    EXPECT_EQ(settings().headValues[HomeSettings::kScoreTotal], 1234);

    const GameData* item = home_fixture::row(23, 0);
    ServerAddItemCommand add;
    add.setInt(0, item->getGlobalId());
    add.setInt(1, 3);
    run(add);
    EXPECT_EQ(state_.getCount(item), 3);
    add.setInt(0, -77); // no such row: nothing
    EXPECT_EQ(run(add), 0);
}

TEST_F(ProgressCommandsTest, TheTierClaimChecksTheConfirmedStep) {
    std::vector<TierRow> tiers;
    for (int32_t level = 0; level < 3; ++level) {
        TierRow tier;
        tier.kind = 10;
        tier.trackId = 4;
        tier.threshold = 100 * level;
        tier.level = level;
        tiers.push_back(tier);
    }
    logic_.setTierTable(std::make_unique<IndexedValueTable>(std::move(tiers)));
    auto track = std::make_unique<ProgressItem>();
    track->number = 4;
    settings().addTrack(std::move(track));

    struct Case {
        int32_t level;
        int want;
        bool claimed;
    };
    for (const Case c : {Case{0, 0, false}, Case{1, 3, false}, Case{5, 3, false}, Case{3, 0, true}}) {
        SCOPED_TRACE(c.level);
        ServerTierClaimCommand claim;
        claim.setInt(ServerTierClaimCommand::kTrackKind, 10);
        claim.setInt(ServerTierClaimCommand::kTrackIndex, 4);
        claim.setInt(ServerTierClaimCommand::kTrackLevel, c.level);
        EXPECT_EQ(run(claim), c.want);
        EXPECT_EQ(logic_.isTierClaimed(10, 4, 1), c.claimed);
    }
    EXPECT_EQ(events_->stepRewards.size(), 2u) << "only the runs that got past the step check";
    EXPECT_EQ(events_->finishedSteps, (std::vector<std::vector<int32_t>>{{10, 0, 1}})) << "only the confirmed step";
}

TEST_F(ProgressCommandsTest, ServerGrantsPurchasesAndModelsTellTheHomeObserver) {
    using Lines = std::vector<std::string>;
    // A balance grant that is not paid names its source; a paid one tells nothing.
    ServerPremiumCurrencyCommand grant;
    grant.setInt(ServerPremiumCurrencyCommand::kAmount, 25);
    grant.setInt(ServerPremiumCurrencyCommand::kSourceId, 4711);
    grant.setInt(ServerPremiumCurrencyCommand::kPurchaseValue, 3);
    EXPECT_EQ(run(grant), 0);
    grant.setBool(ServerPremiumCurrencyCommand::kPaid, true);
    EXPECT_EQ(run(grant), 0);
    EXPECT_EQ(events_->observed, (Lines{"granted 4711 25", "purchase value 3"}));
    EXPECT_EQ(state_.grantedTotal, 25);

    // A balance purchase tells its outcome whatever the code; only one that went through is paid for.
    events_->observed.clear();
    state_.balance = 40;
    struct Case {
        int32_t item, available, cost;
        int want;
    };
    for (const Case c : {Case{2, 1, 10, 3}, Case{1, 1, 50, 2}, Case{1, 1, 30, 0}}) {
        ServerPaymentCommand pay;
        pay.setInt(ServerPaymentCommand::kItem, c.item);
        pay.setInt(ServerPaymentCommand::kAvailable, c.available);
        pay.setInt(ServerPaymentCommand::kCost, c.cost);
        EXPECT_EQ(run(pay), c.want) << c.cost;
    }
    EXPECT_EQ(events_->observed, (Lines{"checked 3 2 0", "checked 2 1 0", "checked 0 1 0"}));
    EXPECT_EQ(state_.balance, 10);

    // A finished step fires its signal; its rewards are shown unless a unit carries reason 48.
    for (const int32_t reason : {7, 48}) {
        SCOPED_TRACE(reason);
        events_->observed.clear();
        ServerTierClaimCommand claim;
        claim.setInt(ServerTierClaimCommand::kTrackIndex, 6);
        claim.setInt(ServerTierClaimCommand::kSignalValue, 9);
        claim.setInt(ServerTierClaimCommand::kContextValue, reason);
        auto record = createRecordOf<GrantBundle>();
        GrantUnit unit;
        unit.type = 10;
        unit.reason = reason;
        static_cast<CommandRecordOf<GrantBundle>&>(*record).value->units = {unit};
        claim.makeRecords(ServerTierClaimCommand::kBundles).push_back(std::move(record));
        EXPECT_EQ(run(claim), 0);
        EXPECT_EQ(events_->observed, reason == 48 ? Lines{"signal 9"} : (Lines{"signal 9", "shown 1 6 9", "refresh"}));
        EXPECT_EQ(settings().contextValue, reason);
    }

    // Replacing the model compares each old configuration value with the new model's value of its id.
    events_->observed.clear();
    logic_.getHomeContext()->getModel()->configValues = {{1, 10}, {2, 20}, {3, 30}};
    logic_.getHomeContext()->getModel()->addProfileEntry(std::make_unique<ProfileEntry>(16));
    auto model = std::make_unique<HomeModel>();
    model->configValues = {{2, 20}, {1, 11}};
    ServerSetHomeModelCommand replace;
    replace.setRecord(0, std::move(model));
    EXPECT_EQ(run(replace), 0);
    EXPECT_EQ(events_->observed, (Lines{"value 1 11 changed", "value 2 20 same", "value 3 none changed", "model"}));
    EXPECT_EQ(logic_.getHomeContext()->getModel()->configValues.size(), 2u);
    EXPECT_NE(logic_.getHomeContext()->getModel()->findProfileEntry(16), nullptr)
        << "the player's profile entries stay with the replacement model";

    // The ladder, the selections and the entries' duration: each replacement is told.
    events_->observed.clear();
    ServerCombinedListCommand ladder;
    ladder.setRecord(0, std::make_unique<RewardLadder>());
    ServerCostEntriesCommand selections;
    selections.setRecord(1, std::make_unique<HomeSelections>());
    ServerTrackTimeBaseCommand duration;
    duration.setInt(ServerTrackTimeBaseCommand::kDuration, 600);
    for (Command* command : std::initializer_list<Command*>{&ladder, &selections, &duration}) {
        EXPECT_EQ(run(*command), 0) << command->getType();
    }
    EXPECT_EQ(events_->observed, (Lines{"ladder", "selections", "duration 600"}));
    EXPECT_NE(logic_.getHomeContext()->selections, nullptr);

    // Only the value 1 marks the progress complete.
    events_->observed.clear();
    for (const int32_t value : {2, 1}) {
        ServerProgressMarkCommand mark;
        mark.setInt(0, value);
        EXPECT_EQ(run(mark), 0);
        EXPECT_EQ(settings().completed, value == 1);
    }
    EXPECT_EQ(events_->observed, Lines{"completed"});
}

// ---- client commands on the progress ----

TEST_F(ProgressCommandsTest, SlotRowsNeedAnOwnedItem) {
    const GameData* item = home_fixture::row(23, 0);
    EditSlotRowsCommand edit;
    EXPECT_EQ(run(edit), 3);
    edit.setRow(0, item);
    EXPECT_EQ(run(edit), 1) << "not owned";
    settings().rowLists[HomeSettings::kOwnedItems].push_back(item);
    for (int32_t mode : {0, 1, 3}) {
        edit.setInt(1, mode);
        EXPECT_EQ(run(edit), 0);
    }
    EXPECT_EQ(settings().rowLists[HomeSettings::kSlotRows], std::vector<const GameData*>{item});
    EXPECT_EQ(settings().rowLists[HomeSettings::kChosenRows], std::vector<const GameData*>{item});
    edit.setInt(1, 2);
    run(edit);
    EXPECT_TRUE(settings().rowLists[HomeSettings::kCollectedRows].empty());
}

TEST_F(ProgressCommandsTest, SlotRowsGradesAndSettingsTellTheHomeObserver) {
    struct Observer final : HomeContextListener {
        std::vector<std::string> heard;
        void onSlotRowUnavailable(const GameData* row) override {
            heard.push_back(std::string("unavailable ") + (row != nullptr ? row->getName().c_str() : "none"));
        }
        void onSlotRowSet(const GameData* row, int32_t slot) override {
            heard.push_back(std::string("set ") + row->getName().c_str() + " " + std::to_string(slot));
        }
        void onSelectionSignal(int32_t slot) override { heard.push_back("signal " + std::to_string(slot)); }
        void onGradeStateRaised(const GameData* row) override {
            heard.push_back(std::string("grade ") + row->getName().c_str());
        }
        void onSettingsSignal(int32_t value) override { heard.push_back("settings " + std::to_string(value)); }
    };
    auto observer = std::make_unique<Observer>();
    Observer* heard = observer.get();
    logic_.getHomeContext()->setListener(std::move(observer));
    const GameData* item = home_fixture::row(23, 1);
    state_.setListValue(0, item, 1, 0);
    const std::string name = item->getName().c_str();
    using Lines = std::vector<std::string>;

    // A slot row: null and unavailable rows are told before the refusal; an unheld one is refused quietly.
    struct Case {
        const GameData* row;
        bool gated; // the item is server-gated (Flag3) and the model does not list it: unavailable
        int want;
        Lines lines;
    };
    const Case cases[] = {
        {nullptr, false, 1, {"unavailable none"}},
        {home_fixture::row(23, 2), false, 1, {}},
        {item, true, 1, {"unavailable " + name}},
        {item, false, 0, {"set " + name + " 2", "signal -1", "signal 2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "gated " << c.gated);
        heard->heard.clear();
        const home_fixture::ScopedBoolCell gate(item, "Flag3", c.gated);
        SetIndexedRowCommand indexed;
        indexed.setRow(0, c.row);
        indexed.setInt(1, 2);
        EXPECT_EQ(run(indexed), c.want);
        EXPECT_EQ(heard->heard, c.lines);
        EXPECT_EQ(settings().getRowAt(2), c.want == 0 ? item : nullptr);
    }

    // A grade state that ranks higher is told; one that does not is not.
    heard->heard.clear();
    for (const int32_t wanted : {3, 1}) {
        SetItemGradeCommand grade;
        grade.setRow(SetItemGradeCommand::kRow, item);
        grade.setInt(SetItemGradeCommand::kState, wanted);
        EXPECT_EQ(run(grade), 0);
    }
    EXPECT_EQ(heard->heard, Lines{"grade " + name});

    // A setting stored with the value 2 fires the settings signal, whichever setting it is.
    heard->heard.clear();
    for (const auto& [setting, value] : {std::pair{2, 2}, std::pair{3, 2}, std::pair{4, 1}}) {
        SettingCommand command;
        command.setInt(0, setting);
        command.setInt(1, value);
        EXPECT_EQ(run(command), 0);
    }
    EXPECT_EQ(heard->heard, (Lines{"settings 0", "settings 0"}));
}

TEST_F(ProgressCommandsTest, SwitchesFlagsAndSelectedValues) {
    ToggleProgressSwitchCommand toggle;
    run(toggle);
    EXPECT_TRUE(settings().midFlag);
    run(toggle);
    EXPECT_FALSE(settings().midFlag) << "twice restores it";

    SetProgressKindCommand kind;
    kind.setInt(0, 3);
    run(kind);
    EXPECT_EQ(settings().stamp, 0) << "outside 0..2 changes nothing";
    kind.setInt(0, 2);
    run(kind);
    EXPECT_EQ(settings().stamp, 2);
    ClearProgressFixedIntCommand clear;
    EXPECT_EQ(run(clear), 0);
    EXPECT_EQ(settings().stamp, 0);
    EXPECT_EQ(clear.execute(empty_, 3, 0), 1);

    struct Case {
        int32_t level, limit, want;
    };
    for (const Case c : {Case{0, -1, -1}, Case{100, -1, -1}, Case{5, -1, 3}, Case{20, -1, 2}, Case{20, 30, 3}}) {
        SCOPED_TRACE(c.level);
        settings().configValues.clear();
        if (c.limit >= 0) {
            settings().addConfigValue(16, c.limit);
        }
        SetProgressLevelFlagCommand level;
        level.setInt(0, c.level);
        run(level);
        EXPECT_EQ(settings().getConfigValue(15, -1), c.want);
    }

    const GameData* row = home_fixture::row(23, 1);
    settings().rowLists[HomeSettings::kUnlockedRows] = {row, nullptr, row};
    RemoveProgressRowCommand remove;
    remove.setRow(0, row);
    run(remove);
    EXPECT_EQ(settings().rowLists[HomeSettings::kUnlockedRows], std::vector<const GameData*>{nullptr}) << "every one";

    state_.counterM = 9;
    ResetCounterMCommand reset;
    run(reset);
    EXPECT_EQ(state_.counterM, 0);
}

TEST_F(ProgressCommandsTest, ResourcePacksArePaidInPremiumAndGrantTheCommonCurrency) {
    const GameData* currency = wellKnownRow(WellKnownRow::kA);
    ASSERT_NE(currency, nullptr);
    HomeModel& model = *logic_.getHomeContext()->getModel();
    model.intList2 = {30, 80, -5, 10};
    model.ladderSearchList = {100, 300, 50};
    struct Case {
        const char* name;
        int32_t packIndex, balance;
        int32_t balanceAfter, currencyAfter;
    };
    const Case cases[] = {
        {"the first pack", 0, 50, 20, 100},
        {"exactly affordable", 1, 80, 0, 300},
        {"too poor", 1, 79, 79, 0},
        {"a negative price", 2, 50, 50, 0},
        {"a price without an amount", 3, 10, 0, 0},
        {"past the price list", 4, 500, 500, 0},
        {"a negative index", -1, 500, 500, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state_.balance = c.balance;
        state_.setListValue(0, currency, 0, 3);
        BuyResourcePackCommand pack;
        pack.setInt(0, c.packIndex);
        EXPECT_EQ(run(pack), 0) << "a refused purchase still succeeds";
        EXPECT_EQ(state_.balance, c.balanceAfter);
        EXPECT_EQ(state_.getCount(currency), c.currencyAfter);
    }
    BuyResourcePackCommand pack;
    EXPECT_EQ(pack.check(empty_), 1);
}

TEST_F(ProgressCommandsTest, CapacityAndTrackPurchases) {
    state_.balance = 100;
    settings().midValues[4] = 3000;
    BuyCapacityCommand capacity;
    EXPECT_EQ(run(capacity), 0);
    EXPECT_EQ(state_.balance, 100 - HomeModel::defaultValue(10006));
    EXPECT_EQ(settings().midValues[4], 3000 + HomeModel::defaultValue(10007));
    state_.balance = HomeModel::defaultValue(10006) - 1;
    run(capacity);
    EXPECT_EQ(state_.balance, HomeModel::defaultValue(10006) - 1) << "too poor: nothing";

    std::vector<TierRow> tiers;
    for (int32_t level = 0; level < 2; ++level) {
        TierRow tier;
        tier.kind = 10;
        tier.trackId = 6;
        tier.threshold = 100 + 100 * level;
        tier.level = level;
        tiers.push_back(tier);
    }
    logic_.setTierTable(std::make_unique<IndexedValueTable>(std::move(tiers)));
    for (int32_t number : {5, 6}) {
        auto track = std::make_unique<ProgressItem>();
        track->number = number;
        settings().addTrack(std::move(track));
    }
    ProgressItem& track = *settings().findTrack(6);

    state_.balance = 1000;
    BuyTrackTierCommand tier;
    tier.setInt(0, 6);
    for (int32_t want : {100, 200, 200}) {
        EXPECT_EQ(run(tier), 0);
        EXPECT_EQ(track.value, want);
    }
    EXPECT_EQ(tier.check(logic_), 3) << "past the last tier";
    EXPECT_EQ(state_.balance, 1000 - 2 * logic_.getConfig(41));

    BuyPremiumTrackCommand premium;
    premium.setInt(0, 5);
    EXPECT_EQ(premium.check(logic_), 4) << "not the newest";
    premium.setInt(0, 6);
    premium.setBool(1, true);
    EXPECT_EQ(premium.check(logic_), 5) << "no tier left to move to";
    premium.setBool(1, false);
    state_.balance = logic_.getConfig(38) - 1;
    EXPECT_EQ(premium.check(logic_), 2);
    state_.balance = logic_.getConfig(38);
    state_.paidBalance = 5;
    EXPECT_EQ(run(premium), 0);
    EXPECT_TRUE(track.done);
    EXPECT_EQ(state_.balance, 0);
    EXPECT_EQ(state_.paidBalance, 0);
    EXPECT_EQ(premium.check(logic_), 3) << "already bought";

    MarkTrackCompletedCommand complete;
    complete.setInt(0, 5);
    run(complete);
    EXPECT_TRUE(settings().findTrack(5)->secondFlag);
    EXPECT_FALSE(settings().findTrack(5)->done) << "the premium flag stays";
}

// Claiming an entry gives what its type names: resources of the well-known rows, premium currency, a
// reward to show, or a change to a progress item; a second claim gives nothing.
TEST_F(ProgressCommandsTest, ClaimedEntriesGiveWhatTheirTypeNames) {
    struct Heard final : HomeContextListener {
        std::vector<std::vector<int32_t>> rewards;
        std::vector<int32_t> marked, raised;
        int refreshes = 0;
        void onRewardHandedOn(const RewardEntryList& list) override {
            for (int i = 0; i < list.count(); ++i) {
                rewards.push_back({list.at(i)->type, list.at(i)->value, list.at(i)->extra});
            }
        }
        void onRewardsRefresh() override { ++refreshes; }
        void onItemMarkedByEntry(int32_t number) override { marked.push_back(number); }
        void onItemValueRaised(int32_t number, int32_t amount) override { raised.push_back(number * 1000 + amount); }
    };
    struct Case {
        int32_t type, first, second;
        int32_t rowC, rowE, rowG, rowH, balance, paid;
        std::vector<std::vector<int32_t>> rewards;
    };
    const Case cases[] = {
        {80, 12, 0, 12, 0, 0, 0, 0, 0, {}},
        {77, 5, 6, 11, 0, 0, 0, 0, 0, {}},
        {78, 4, 9, 4, 0, 9, 0, 0, 0, {}},
        {78, 0, -3, 0, 0, 0, 0, 0, 0, {}}, // only amounts above 0 are added
        {74, 30, 0, 0, 0, 0, 0, 30, 30, {}},
        {51, 7, 0, 0, 7, 0, 0, 0, 0, {}},
        {61, 8, 0, 0, 0, 0, 8, 0, 0, {}},
        {53, 0, 0, 0, 0, 0, 0, 0, 0, {}},
        {91, 3, 44, 0, 0, 0, 0, 0, 0, {{7, 3, 44}}},
        {88, 2, 45, 0, 0, 0, 0, 0, 0, {{9, 2, 45}}},
        {89, 1, 46, 0, 0, 0, 0, 0, 0, {{16, 1, 46}}},
    };
    const GameData* rowC = wellKnownRow(WellKnownRow::kC);
    const GameData* rowE = wellKnownRow(WellKnownRow::kE);
    const GameData* rowG = wellKnownRow(WellKnownRow::kG);
    const GameData* rowH = wellKnownRow(WellKnownRow::kH);
    ASSERT_TRUE(rowC != nullptr && rowE != nullptr && rowG != nullptr && rowH != nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        PlayerState state;
        HomeLogic logic;
        auto context = std::make_unique<HomeContext>();
        context->setSettings(std::make_unique<HomeSettings>());
        auto heard = std::make_unique<Heard>();
        Heard& events = *heard;
        context->setListener(std::move(heard));
        auto entry = createHomeEntry(c.type);
        ASSERT_NE(entry, nullptr);
        entry->number = 1;
        entry->setInt(0, c.first);
        entry->setInt(1, c.second);
        context->insertEntry(std::move(entry));
        logic.init(std::move(context), &state, 0);
        ValueCommand claim;
        claim.setInt(0, 1);
        for (int pass = 0; pass < 2; ++pass) {
            EXPECT_EQ(claim.execute(logic, 3, 0), 0);
            EXPECT_EQ(state.getListValue(0, rowC), c.rowC);
            EXPECT_EQ(state.getListValue(0, rowE), c.rowE);
            EXPECT_EQ(state.getListValue(0, rowG), c.rowG);
            EXPECT_EQ(state.getListValue(0, rowH), c.rowH);
            EXPECT_EQ(state.balance, c.balance);
            EXPECT_EQ(state.paidBalance, c.paid);
            EXPECT_EQ(events.rewards, c.rewards);
            EXPECT_EQ(events.refreshes, c.rewards.empty() ? 0 : 1);
        }
    }

    // Progress items: 73 marks the item it names once, 71 raises its value.
    HomeContext& context = *logic_.getHomeContext();
    auto heard = std::make_unique<Heard>();
    Heard& events = *heard;
    context.setListener(std::move(heard));
    auto track = std::make_unique<ProgressItem>();
    track->number = 6;
    track->value = 10;
    settings().addTrack(std::move(track));
    int32_t number = 100;
    for (const auto& [type, first, second] : {std::tuple{73, 6, 0}, std::tuple{73, 6, 0}, std::tuple{71, 6, 25}}) {
        auto entry = createHomeEntry(type);
        entry->number = ++number;
        entry->setInt(0, first);
        entry->setInt(1, second);
        context.insertEntry(std::move(entry));
        ValueCommand claim;
        claim.setInt(0, number);
        EXPECT_EQ(run(claim), 0);
    }
    EXPECT_TRUE(settings().findTrack(6)->done);
    EXPECT_EQ(settings().findTrack(6)->value, 35);
    EXPECT_EQ(events.marked, (std::vector<int32_t>{6, 6}));
    EXPECT_EQ(events.raised, std::vector<int32_t>{6025});
}

// Entries that name a row or a reward type hand one reward on (with its row) to be shown; entry 90 shows the
// well-known rows E, B, A and I as rewards and adds any other row with the entry's own reason.
TEST_F(ProgressCommandsTest, ClaimedEntriesOfRowsAndRewardTypesShowOneReward) {
    struct Heard final : HomeContextListener {
        std::vector<std::vector<int32_t>> rewards;
        std::vector<const GameData*> rows, added;
        int refreshes = 0;
        void onRewardHandedOn(const RewardEntryList& list) override {
            for (int i = 0; i < list.count(); ++i) {
                rewards.push_back({list.at(i)->type, list.at(i)->value, list.at(i)->extra});
                rows.push_back(list.at(i)->row);
            }
        }
        void onRewardsRefresh() override { ++refreshes; }
        void onRowRewardAdded(const GameData* row, int32_t count) override {
            added.push_back(row);
            EXPECT_EQ(count, 5);
        }
    };
    const GameData* rowA = wellKnownRow(WellKnownRow::kA);
    const GameData* rowB = wellKnownRow(WellKnownRow::kB);
    const GameData* rowC = wellKnownRow(WellKnownRow::kC);
    const GameData* rowE = wellKnownRow(WellKnownRow::kE);
    const GameData* rowI = wellKnownRow(WellKnownRow::kI);
    ASSERT_TRUE(rowA != nullptr && rowB != nullptr && rowC != nullptr && rowE != nullptr && rowI != nullptr);
    struct Case {
        int32_t type;
        std::vector<int32_t> ints;
        std::vector<std::vector<int32_t>> rewards;
        const GameData* shownRow;
        const GameData* addedRow;
    };
    const Case cases[] = {
        {64, {12, 4, 7}, {{12, 4, 7}}, nullptr, nullptr},
        {92, {3, rowE->getGlobalId(), 9}, {{8, 3, 9}}, rowE, nullptr},
        {84, {rowC->getGlobalId(), 0}, {{5, 1, 0}}, rowC, nullptr},
        {90, {6, rowE->getGlobalId(), 2, 24}, {{1, 6, 2}}, nullptr, nullptr},
        {90, {6, rowB->getGlobalId(), 2, 24}, {{39, 6, 2}}, nullptr, nullptr},
        {90, {6, rowA->getGlobalId(), 2, 24}, {{41, 6, 2}}, nullptr, nullptr},
        {90, {6, rowI->getGlobalId(), 2, 24}, {{38, 6, 2}}, nullptr, nullptr},
        {90, {5, rowC->getGlobalId(), 2, 24}, {}, nullptr, rowC}, // another row is added, not shown
        {90, {5, 0, 2, 24}, {}, nullptr, nullptr},                 // no such row: nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.ints[1]);
        PlayerState state;
        HomeLogic logic;
        auto context = std::make_unique<HomeContext>();
        context->setSettings(std::make_unique<HomeSettings>());
        auto heard = std::make_unique<Heard>();
        Heard& events = *heard;
        context->setListener(std::move(heard));
        auto entry = createHomeEntry(c.type);
        ASSERT_NE(entry, nullptr);
        entry->number = 1;
        for (int i = 0; i < static_cast<int>(c.ints.size()); ++i) {
            entry->setInt(i, c.ints[i]);
        }
        context->insertEntry(std::move(entry));
        logic.init(std::move(context), &state, 0);
        ValueCommand claim(1, 21);
        for (int pass = 0; pass < 2; ++pass) {
            EXPECT_EQ(claim.execute(logic, 3, 0), 0);
            EXPECT_EQ(events.rewards, c.rewards);
            EXPECT_EQ(events.refreshes, c.rewards.empty() ? 0 : 1);
            EXPECT_EQ(events.rows, c.rewards.empty() ? std::vector<const GameData*>{}
                                                     : std::vector<const GameData*>{c.shownRow});
            EXPECT_EQ(events.added, c.addedRow != nullptr ? std::vector<const GameData*>{c.addedRow}
                                                          : std::vector<const GameData*>{});
            EXPECT_EQ(state.getListValue(0, rowC), c.addedRow != nullptr ? 5 : 0);
        }
    }
}

// Claimed entries that raise a character's record (49), reach a level (50), sum their sub-items (79), add an
// item (65, and 67 for an item reward) or store a selection (52): what each changes and who hears it.
TEST_F(ProgressCommandsTest, ClaimedEntriesOfRecordsLevelsItemsAndSelections) {
    struct PlayerHeard final : PlayerStateListener {
        std::vector<std::tuple<int32_t, const GameData*, int32_t>> applied;
        void onHomeEntryApplied(int32_t type, const GameData* row, int32_t value) override {
            applied.emplace_back(type, row, value);
        }
    };
    struct Heard final : HomeContextListener {
        std::vector<std::pair<const GameData*, int32_t>> raised, items, told49;
        std::vector<int32_t> steps, levelItems, marked;
        std::vector<std::pair<const GameData*, const GameData*>> selections;
        void onCharacterRecordRaised(const GameData* row, int32_t amount) override { raised.emplace_back(row, amount); }
        void onEntry49Applied(const GameData* row, int32_t amount) override { told49.emplace_back(row, amount); }
        void onItemRewardAdded(const GameData* item, int32_t amount) override { items.emplace_back(item, amount); }
        void onStepFinished(int32_t kind, int32_t, int32_t level) override { steps.push_back(kind * 100 + level); }
        void onItemAppliedByLevelEntry(int32_t item) override { levelItems.push_back(item); }
        void onProgressItemMarked(int32_t number) override { marked.push_back(number); }
        void onEntry52Applied(const GameData* owner, const GameData* choice) override {
            selections.emplace_back(owner, choice);
        }
    };
    const GameData* character = home_fixture::row(16, 0);
    const GameData* item = home_fixture::row(29, 0);
    const GameData* choice = home_fixture::row(62, 0);
    const GameData* rowC = wellKnownRow(WellKnownRow::kC);
    ASSERT_TRUE(character != nullptr && item != nullptr && choice != nullptr && rowC != nullptr);
    auto players = std::make_unique<PlayerHeard>();
    PlayerHeard& player = *players;
    state_.setListener(std::move(players));
    HomeContext& context = *logic_.getHomeContext();
    context.getModel()->configValues.push_back({10008, 50}); // the record cap
    auto heard = std::make_unique<Heard>();
    Heard& events = *heard;
    context.setListener(std::move(heard));
    auto track = std::make_unique<ProgressItem>();
    track->number = 4;
    settings().addTrack(std::move(track));
    settings().headValues[HomeSettings::kKind6Progress] = 3;
    int32_t number = 200;
    const auto claim = [&](std::unique_ptr<HomeEntry> entry) {
        entry->number = ++number;
        context.insertEntry(std::move(entry));
        ValueCommand value(number, 21);
        EXPECT_EQ(run(value), 0);
    };
    const auto make = [](int32_t type, std::vector<int64_t> ints) {
        auto entry = createHomeEntry(type);
        for (int i = 0; i < static_cast<int>(ints.size()); ++i) {
            entry->setInt(i, ints[static_cast<size_t>(i)]);
        }
        return entry;
    };

    // 49: told first, then the record rises by the amount up to the cap (30, then 20 more of 40).
    claim(make(49, {character->getGlobalId(), 30, 0}));
    claim(make(49, {character->getGlobalId(), 40, 0}));
    EXPECT_EQ(context.rowCounterFor(character).first, 50);
    EXPECT_EQ(events.told49, (std::vector<std::pair<const GameData*, int32_t>>{{character, 30}, {character, 40}}));
    EXPECT_EQ(events.raised, (std::vector<std::pair<const GameData*, int32_t>>{{character, 30}, {character, 20}}));

    // 50: a level above the track value raises it and finishes the step; a lower one does not; the item is
    // told and marked either way (once).
    claim(make(50, {5, 4, 0, 0, 0}));
    claim(make(50, {2, 4, 0, 0, 0}));
    EXPECT_EQ(settings().headValues[HomeSettings::kKind6Progress], 5);
    EXPECT_EQ(events.steps, std::vector<int32_t>{605});
    EXPECT_EQ(events.levelItems, (std::vector<int32_t>{4, 4}));
    EXPECT_EQ(events.marked, std::vector<int32_t>{4});
    EXPECT_TRUE(settings().findTrack(4)->done);

    // 79: the sub-items' amounts (b) are summed into row C; a sum of 0 or less adds nothing.
    for (const auto& amounts : {std::vector<int32_t>{7, 8}, std::vector<int32_t>{3, -5}}) {
        auto entry = createHomeEntry(79);
        for (int32_t amount : amounts) {
            IntQuad quad;
            quad.a = 1;
            quad.b = amount;
            entry->field(0)->own().quads.push_back(quad);
        }
        claim(std::move(entry));
    }
    EXPECT_EQ(state_.getListValue(0, rowC), 15);

    // 65 adds its item; 67 adds an item reward (type 26) and only tells of any other reward.
    claim([&] {
        auto entry = make(65, {2});
        entry->setRow(1, item);
        return entry;
    }());
    EXPECT_TRUE(settings().ownsItem(item));
    for (int32_t type : {26, 12}) {
        auto entry = make(67, {1});
        auto slot = std::make_unique<RewardSlot>();
        slot->setReward(std::make_unique<RewardEntry>(type, 1, const_cast<GameData*>(item), 0));
        entry->field(1)->own().slot = std::move(slot);
        claim(std::move(entry));
    }
    EXPECT_EQ(settings().rowLists[HomeSettings::kOwnedItems], std::vector<const GameData*>{item}) << "added once";
    EXPECT_EQ(events.items, (std::vector<std::pair<const GameData*, int32_t>>{{item, 2}, {item, 1}}));

    // 52: the choice joins the owner's row group.
    claim(make(52, {character->getGlobalId(), choice->getGlobalId(), 0}));
    const RowGroup* group = context.findRowGroup(character, false);
    ASSERT_NE(group, nullptr);
    EXPECT_NE(std::find(group->rows.begin(), group->rows.end(), choice), group->rows.end());
    EXPECT_EQ(events.selections, (std::vector<std::pair<const GameData*, const GameData*>>{{character, choice}}));

    using Told = std::tuple<int32_t, const GameData*, int32_t>;
    EXPECT_EQ(player.applied, (std::vector<Told>{{49, character, 30}, {49, character, 40}, {50, nullptr, 4},
                                                 {50, nullptr, 4}, {65, item, 2}, {67, item, 1}, {67, item, 1},
                                                 {52, character, choice->getGlobalId()}}));
}

TEST_F(ProgressCommandsTest, NoticesAreResolvedAndEntriesClaimedOnce) {
    HomeContext& context = *logic_.getHomeContext();
    for (int32_t type : {48, 56}) {
        auto entry = createHomeEntry(type);
        ASSERT_NE(entry, nullptr) << type;
        entry->number = type;
        context.insertEntry(std::move(entry));
    }
    auto track = std::make_unique<ProgressItem>();
    track->number = 2;
    settings().addTrack(std::move(track));

    ValueCommand claim;
    claim.setInt(0, 48);
    EXPECT_EQ(run(claim), 0);
    EXPECT_TRUE(context.findHomeEntry(48)->flag);
    EXPECT_EQ(run(claim), 0) << "a second claim changes nothing";

    ResolveNoticeCommand resolve;
    resolve.setInt(0, 56);
    EXPECT_EQ(run(resolve), 0);
    EXPECT_EQ(context.findHomeEntry(56), nullptr);
    EXPECT_TRUE(settings().findTrack(2)->done) << "an entry of type 56 marks the newest item";
    EXPECT_EQ(run(resolve), 0) << "gone: nothing";
    EXPECT_EQ(context.entries.size(), 1u);
}

TEST_F(ProgressCommandsTest, RowsAndQueuedValues) {
    const GameData* item = home_fixture::row(23, 1);
    SetIndexedRowCommand indexed;
    EXPECT_EQ(run(indexed), 1) << "no row";
    indexed.setRow(0, item);
    indexed.setInt(1, 2);
    EXPECT_EQ(run(indexed), 1) << "not held";
    state_.setListValue(0, item, 1, 0);
    EXPECT_EQ(run(indexed), 0);
    EXPECT_EQ(settings().getRowAt(2), item);

    SetProgressSecondRowCommand second;
    run(second);
    EXPECT_EQ(settings().headRowB, nullptr);
    second.setRow(0, item);
    run(second);
    EXPECT_EQ(settings().headRowB, item);

    state_.pushQueue(PlayerState::kQueueList, 7, 0);
    TakeQueuedValueCommand take;
    run(take);
    run(take); // empty: nothing
    EXPECT_EQ(state_.getQueueLength(PlayerState::kQueueList), 0);

    SetLastRowCommand last;
    EXPECT_EQ(run(last), 2);
    const auto* base = static_cast<const Table23Data*>(home_fixture::row(23, 0)); // archer's base entry
    const GameData* archer = base->getReferencedRow().get();
    last.setRow(0, archer);
    EXPECT_EQ(run(last), 1) << "not owned";
    EXPECT_EQ(settings().lastRow, nullptr);
    state_.setListValue(0, base, 1, 0);
    EXPECT_EQ(run(last), 0);
    EXPECT_EQ(settings().lastRow, archer);
}

// The table-43 pick: the lock check answers by row, configuration value 6 and the player's level; a
// refused pick leaves the selected row as it was.
TEST_F(ProgressCommandsTest, TheTable43PickFollowsTheLockCheck) {
    const GameData* open = home_fixture::row(43, 0);  // required level none
    const GameData* high = home_fixture::row(43, 2);  // required level 9
    const GameData* other = home_fixture::row(23, 1); // not a table-43 row: no level needed
    ASSERT_NE(open, nullptr);
    ASSERT_NE(high, nullptr);
    ASSERT_EQ(static_cast<const Table43Data*>(high)->getInt3(), 9);
    const int32_t lowScore = 0;
    ASSERT_LT(tierLevelFor(logic_.getTierTable(), lowScore), 9);
    const struct {
        const GameData* row;
        bool openAll;
        int code;
    } cases[] = {
        {nullptr, false, 5}, {nullptr, true, 5}, {open, false, 0}, {high, false, 3},
        {high, true, 0},     {other, false, 0},
    };
    for (const auto& c : cases) {
        HomeContext& context = *logic_.getHomeContext();
        context.setSettings(std::make_unique<HomeSettings>());
        settings().headValues[HomeSettings::kBestScoreTotal] = lowScore;
        if (c.openAll) {
            settings().addConfigValue(6, 1);
        }
        EXPECT_EQ(table43LockCode(logic_, c.row), c.code) << (c.row != nullptr ? c.row->getName().c_str() : "none");
        SetProgressSecondRowCommand pick;
        pick.setRow(0, c.row);
        EXPECT_EQ(pick.check(logic_), c.code);
        run(pick);
        EXPECT_EQ(settings().headRowB, c.code == 0 ? c.row : nullptr);
    }
    EXPECT_EQ(table43LockCode(empty_, high), 3) << "without a context the level is 0";
}

// ---- deliveries ----

struct DeliveryEvents final : HomeContextListener {
    std::vector<std::vector<int>> effects;
    int plain = 0;
    void onDelivery93() override { ++plain; }
    void onDelivery138() override { ++plain; }
    void onDelivery142() override { ++plain; }
    void onDelivery98To101(bool a, bool b, bool c) override { effects.push_back({1, a, b, c}); }
    void onDelivery149To152(bool a, bool b, bool c) override { effects.push_back({2, a, b, c}); }
    void onDelivery174(bool atLeastOne) override { effects.push_back({174, atLeastOne}); }
};

int runDelivery(HomeLogic& logic, int kind, int32_t amount, const GameData* rowA = nullptr) {
    DeliveryCommand delivery(kind);
    delivery.setAmount(amount);
    delivery.setRowA(rowA);
    return delivery.execute(logic, 3, 0);
}

TEST_F(ProgressCommandsTest, DeliveriesOfTheWellKnownRows) {
    for (WellKnownRow which : {WellKnownRow::kA, WellKnownRow::kB, WellKnownRow::kK}) {
        ASSERT_NE(wellKnownRow(which), nullptr) << "the sample data names every well-known row";
    }
    auto count = [&](WellKnownRow which) { return state_.getCount(wellKnownRow(which)); };
    struct CounterHeard final : PlayerStateListener {
        std::vector<std::vector<int32_t>> counters; // amount, before, after, reason
        void onSecondCounterAdded(int32_t amount, int32_t before, int32_t after, int reason) override {
            counters.push_back({amount, before, after, reason});
        }
    };
    auto heard = std::make_unique<CounterHeard>();
    const CounterHeard* counters = heard.get();
    state_.setListener(std::move(heard));
    settings().secondCounter = 4;
    runDelivery(logic_, 1, 0);
    EXPECT_EQ(count(WellKnownRow::kG), 100);
    EXPECT_EQ(count(WellKnownRow::kE), 1000);
    EXPECT_EQ(count(WellKnownRow::kC), 77);
    // The starter grant raises the second grant counter by 3 and tells the player's listener.
    EXPECT_EQ(settings().secondCounter, 7);
    EXPECT_EQ(counters->counters, (std::vector<std::vector<int32_t>>{{3, 4, 7, 3}}));
    runDelivery(logic_, 19, 0);
    EXPECT_EQ(count(WellKnownRow::kE), 0);
    runDelivery(logic_, 141, 0);
    EXPECT_EQ(count(WellKnownRow::kC), 177);

    struct Case {
        int kind;
        int32_t amount;
        WellKnownRow row;
        int32_t want;
    };
    const Case cases[] = {
        {164, 30, WellKnownRow::kD, 30}, {165, -50, WellKnownRow::kD, 0}, {164, 8, WellKnownRow::kD, 8},
        {166, 0, WellKnownRow::kD, 0},   {169, 25, WellKnownRow::kA, 25}, {170, 0, WellKnownRow::kA, 15},
        {173, 0, WellKnownRow::kA, 0},   {147, 9, WellKnownRow::kF, 5},   {147, -2, WellKnownRow::kF, 0},
        {163, 0, WellKnownRow::kB, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(runDelivery(logic_, c.kind, c.amount), 0);
        EXPECT_EQ(count(c.row), c.want);
    }
}

// Kind 113 grants each base entry the player lacks as a grant unit of type 1 (so that the grant's
// notifications follow) and leaves a held entry's copies alone.
TEST_F(ProgressCommandsTest, EveryBaseEntryDeliveryGrantsThroughGrantUnits) {
    struct Units final : HomeContextListener {
        std::vector<GrantUnit> applied;
        void onGrantUnitApplied(const GrantUnit& unit) override { applied.push_back(unit); }
    };
    auto units = std::make_unique<Units>();
    Units* heard = units.get();
    logic_.getHomeContext()->setListener(std::move(units));
    const auto* archerBase = DataTables::getRowAs<Table23Data>(23, 0);
    ASSERT_EQ(archerBase->getKind(), 0);
    const GameData* archer = archerBase->getReferencedRow().get();
    state_.setListValue(0, archerBase, 2, 0);
    std::vector<const GameData*> lacking;
    for (int i = 0; i < DataTables::getTable(23)->rowCount(); ++i) {
        const auto* entry = DataTables::getRowAs<Table23Data>(23, i);
        const GameData* character = entry->getReferencedRow().get();
        if (entry->getKind() == 0 && character != nullptr && character != archer &&
            findBaseTable23Row(character) == entry) {
            lacking.push_back(character);
        }
    }
    ASSERT_FALSE(lacking.empty());

    runDelivery(logic_, 113, 1);
    std::vector<const GameData*> granted;
    for (const GrantUnit& unit : heard->applied) {
        EXPECT_EQ(unit.type, 1);
        EXPECT_EQ(unit.amount, 1);
        EXPECT_EQ(unit.reason, 3);
        granted.push_back(unit.row);
    }
    EXPECT_EQ(granted, lacking);
    EXPECT_EQ(state_.getCount(archerBase), 2) << "a held entry keeps its copies";
    for (const GameData* character : lacking) {
        EXPECT_EQ(state_.getCount(findBaseTable23Row(character)), 1);
    }
}

TEST_F(ProgressCommandsTest, DeliveriesOverTheTables) {
    std::vector<TierRow> tiers;
    for (int32_t level = 0; level < 6; ++level) {
        TierRow tier;
        tier.kind = 7;
        tier.threshold = 10 * level;
        tier.level = level;
        tier.unlockKey = level == 2 ? 2 : 0; // items of kind 4 unlock at level 3
        tiers.push_back(tier);
    }
    logic_.setTierTable(std::make_unique<IndexedValueTable>(std::move(tiers)));
    ASSERT_EQ(logic_.getTierTable().maxLevel(), 6);

    runDelivery(logic_, 113, 9); // above the maximum: raised to 6
    const auto* archerBase = DataTables::getRowAs<Table23Data>(23, 0);
    const GameData* archer = archerBase->getReferencedRow().get();
    EXPECT_EQ(state_.getCount(archerBase), 1);
    EXPECT_EQ(state_.getLevel(archer), 6);
    EXPECT_EQ(state_.getCount(home_fixture::row(23, 2)), 0) << "only base entries";

    runDelivery(logic_, 127, -2, archer); // the level routine never lowers a level
    EXPECT_EQ(state_.getLevel(archer), 6);
    runDelivery(logic_, 128, -2, archer); // written as it is
    EXPECT_EQ(state_.getLevel(archer), 4);
    for (const int kind : {127, 128}) {
        runDelivery(logic_, kind, 5, archer); // past the maximum: unchanged
        EXPECT_EQ(state_.getLevel(archer), 4);
        runDelivery(logic_, kind, -4, archer); // to 0: unchanged
        EXPECT_EQ(state_.getLevel(archer), 4);
    }
    // A raise through the level routine tops the character's points up to the level's threshold.
    state_.setListValue(4, archer, 0, 3);
    runDelivery(logic_, 127, 1, archer);
    EXPECT_EQ(state_.getLevel(archer), 5);
    EXPECT_EQ(state_.getValue4(archer), 40);

    const size_t before = settings().rowLists[HomeSettings::kUnlockedRows].size();
    runDelivery(logic_, 114, 2);
    int kind4 = 0;
    for (int i = 0; i < DataTables::getTable(23)->rowCount(); ++i) {
        const auto* entry = DataTables::getRowAs<Table23Data>(23, i);
        if (entry->getKind() == 4) {
            ++kind4;
            EXPECT_EQ(state_.getCount(entry), 1) << entry->getName().c_str();
        }
    }
    EXPECT_EQ(settings().rowLists[HomeSettings::kUnlockedRows].size(), before + static_cast<size_t>(kind4));
}

TEST_F(ProgressCommandsTest, ScoreAndPointDeliveriesFallBackToTheFirstHeldCharacter) {
    // The first base entry (kind 0) the player holds names the default character.
    const Table23Data* held = nullptr;
    const GameData* other = nullptr;
    for (int i = 0; i < DataTables::getTable(23)->rowCount() && (held == nullptr || other == nullptr); ++i) {
        const auto* entry = DataTables::getRowAs<Table23Data>(23, i);
        if (entry->getKind() != 0 || entry->getReferencedRow().get() == nullptr) {
            continue;
        }
        if (other == nullptr) {
            other = entry->getReferencedRow().get(); // the first base entry, not held
        } else {
            held = entry;
        }
    }
    ASSERT_NE(held, nullptr);
    const GameData* character = held->getReferencedRow().get();
    ASSERT_NE(character, other);

    EXPECT_EQ(runDelivery(logic_, 25, 40), 0) << "nothing held: no character, nothing changes";
    EXPECT_EQ(state_.getListValue(1, other), 0);
    state_.addToList(0, held, 1, 3);
    state_.setListValue(2, character, 50, 3);

    struct Case {
        int kind;
        int32_t amount;
        const GameData* rowA;
        const GameData* changed;
        int32_t score, best, points;
    };
    const Case cases[] = {
        {25, 40, nullptr, character, 40, 50, 0},  // the best score stays above
        {26, 30, nullptr, character, 70, 70, 0},  // and follows the score past it
        {25, -100, nullptr, character, -30, 70, 0},
        {54, 15, nullptr, character, -30, 70, 15},
        {54, 5, other, other, 0, 0, 5},           // a given row is used as it is
        {26, 12, other, other, 12, 12, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        DeliveryCommand delivery(c.kind);
        delivery.setAmount(c.amount);
        delivery.setRowA(c.rowA);
        EXPECT_EQ(delivery.execute(logic_, 3, 0), 0);
        EXPECT_EQ(delivery.getRowA(), c.changed) << "the default is kept in the delivery";
        EXPECT_EQ(state_.getListValue(1, c.changed), c.score);
        EXPECT_EQ(state_.getListValue(2, c.changed), c.best);
        EXPECT_EQ(state_.getValue4(c.changed), c.points);
    }
}

// What the player's listener and the progress record hear of the deliveries.
struct PlayerHeard final : PlayerStateListener {
    std::vector<std::vector<int32_t>> scores; // GlobalId, old value, old total
    std::vector<const GameData*> announced;
    int cached = 0;
    std::vector<int32_t> tierClaims;
    std::vector<const GameData*> granted;
    void onScoreAdded(const GameData* c, int32_t value, int32_t total) override {
        scores.push_back({c != nullptr ? c->getGlobalId() : 0, value, total});
    }
    void onRowAnnounced(const GameData* row) override { announced.push_back(row); }
    void onCachedRowCountChanged(const GameData* row, int32_t count) override {
        EXPECT_EQ(row, nullptr);
        EXPECT_EQ(count, 1);
        ++cached;
    }
    void onScoreTiersClaimed(int32_t progress) override { tierClaims.push_back(progress); }
    void onItemGranted(const GameData* row, int32_t, int32_t, const GameData*, int32_t, int32_t, int32_t,
                       int) override {
        granted.push_back(row);
    }
};

struct RecordHeard {
    std::vector<ProgressChange> changes;
    std::vector<std::string> texts;
    std::vector<const GameData*> rows;
};

class DeliveryNotificationsTest : public ProgressCommandsTest {
protected:
    void SetUp() override {
        ProgressCommandsTest::SetUp();
        auto heard = std::make_unique<PlayerHeard>();
        player_ = heard.get();
        state_.setListener(std::move(heard));
        HomeProgressRecord& record = logic_.getProgressRecord();
        record.add(this, [this, &record](ProgressChange change, int32_t, int32_t) {
            record_.changes.push_back(change);
            if (change == ProgressChange::kText) {
                record_.texts.emplace_back(record.text().c_str());
            } else if (change == ProgressChange::kRowAdded) {
                record_.rows.push_back(record.row());
            }
        });
        // The score tiers (track 6, 0): 100 at level 3, 250 at level 4.
        std::vector<TierRow> tiers;
        for (const auto& [threshold, level] : {std::pair{100, 3}, std::pair{250, 4}}) {
            TierRow tier;
            tier.kind = 6;
            tier.trackId = 0;
            tier.threshold = threshold;
            tier.level = level;
            tiers.push_back(tier);
        }
        logic_.setTierTable(std::make_unique<IndexedValueTable>(std::move(tiers)));
    }
    int count(ProgressChange change) const {
        return static_cast<int>(std::count(record_.changes.begin(), record_.changes.end(), change));
    }
    static const GameData* character(const char* name) { return DataTables::findInTableView(name, 16, nullptr); }

    PlayerHeard* player_ = nullptr;
    RecordHeard record_;
};

TEST_F(DeliveryNotificationsTest, ScoreAndScoreTotalTellTheListenerAndTheRecord) {
    const GameData* archer = character("archer");
    ASSERT_NE(archer, nullptr);
    struct Case {
        int kind;
        int32_t amount;
        std::vector<int32_t> score;  // the score notice (old value, old total); empty for none
        std::vector<int32_t> claims; // the tier claims heard so far
        int changes;                 // plain changes of this delivery
        const char* text;            // the text line of this delivery, null for none
        int32_t total;               // the score total after
    };
    const Case cases[] = {
        {25, 40, {0, 0}, {}, 1, nullptr, 40},
        {129, 99, {}, {}, 0, "home: no score tier at 99", 40},          // no such threshold: nothing changes
        {129, 100, {40, 40}, {5}, 2, "home: score tiers claimed up to 100", 100},
        {129, 100, {}, {5}, 0, "home: score tiers already claimed up to 5", 100},
        {26, -30, {100, 100}, {5}, 1, nullptr, 70},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " of " << c.amount);
        player_->scores.clear();
        record_ = {};
        EXPECT_EQ(runDelivery(logic_, c.kind, c.amount, archer), 0);
        if (c.score.empty()) {
            EXPECT_TRUE(player_->scores.empty());
        } else {
            ASSERT_EQ(player_->scores.size(), 1u);
            EXPECT_EQ(player_->scores[0], (std::vector<int32_t>{archer->getGlobalId(), c.score[0], c.score[1]}));
        }
        EXPECT_EQ(player_->tierClaims, c.claims);
        EXPECT_EQ(count(ProgressChange::kChanged), c.changes);
        EXPECT_EQ(record_.texts, c.text != nullptr ? std::vector<std::string>{c.text} : std::vector<std::string>{});
        EXPECT_EQ(settings().headValues[HomeSettings::kScoreTotal], c.total);
    }
    EXPECT_EQ(settings().headValues[HomeSettings::kBestScoreTotal], 100) << "a negative score never lowers the best";
}

TEST_F(DeliveryNotificationsTest, CachedRowCountIsClampedAndTold) {
    for (const auto& [amount, stored] : {std::pair{9, 5}, std::pair{-3, 0}, std::pair{4, 4}}) {
        SCOPED_TRACE(amount);
        const int before = player_->cached;
        record_ = {};
        EXPECT_EQ(runDelivery(logic_, 147, amount), 0);
        EXPECT_EQ(state_.getCachedRowCount(), stored);
        EXPECT_EQ(player_->cached, before + 1);
        EXPECT_EQ(count(ProgressChange::kCachedRowCount), 1);
    }
}

TEST_F(DeliveryNotificationsTest, CharacterGrantsGoThroughTheGrantUnitAndAnnounceRows) {
    const GameData* archer = character("archer");
    const GameData* knight = character("knight");
    const Table23Data* knightBase = findBaseTable23Row(knight);
    ASSERT_NE(knightBase, nullptr);
    state_.setListValue(0, knightBase, 3, 0); // three copies held

    EXPECT_EQ(runDelivery(logic_, 72, 1, archer), 0);
    EXPECT_EQ(events_->grantUnits, 1);
    EXPECT_EQ(player_->granted, (std::vector<const GameData*>{archer})) << "the grant's own notification";
    EXPECT_EQ(state_.getCount(findBaseTable23Row(archer)), 1);
    EXPECT_EQ(state_.getGrade(archer), 1) << "the grant's packed grade";
    // The archer's table-52 row of a kind (category) above 0, then its table-68 pose, join the excluded-row
    // set; the table-52 row's group (0) does not matter here.
    const GameData* category = DataTables::findInTableView("category_archer", 52, nullptr);
    const GameData* pose = DataTables::findInTableView("pose_archer", 68, nullptr);
    ASSERT_NE(category, nullptr);
    EXPECT_EQ(player_->announced, (std::vector<const GameData*>{category, pose}));
    EXPECT_EQ(record_.rows, player_->announced);
    EXPECT_EQ(player_->cached, 1);
    EXPECT_EQ(count(ProgressChange::kChanged), 1);

    record_ = {};
    EXPECT_EQ(runDelivery(logic_, 72, 1, archer), 0);
    EXPECT_EQ(record_.rows.size(), 0u) << "a row already in the set is not announced again";

    EXPECT_EQ(runDelivery(logic_, 72, 0, knight), 0);
    EXPECT_EQ(events_->grantUnits, 1) << "a held character gets no grant unit";
    EXPECT_EQ(state_.getCount(knightBase), 3) << "and keeps its copies";
}

TEST_F(DeliveryNotificationsTest, TheUnlockPassGrantsAnnouncesAndSelectsTheFirstTwoChoices) {
    struct Selected final : HomeContextListener {
        int grantUnits = 0;
        std::vector<std::pair<const GameData*, int32_t>> stored;
        void onGrantUnitApplied(const GrantUnit&) override { ++grantUnits; }
        void onSelectionStored(const GameData*, const GameData* choice, int32_t slot) override {
            stored.emplace_back(choice, slot);
        }
    };
    auto sink = std::make_unique<Selected>();
    Selected* heard = sink.get();
    logic_.getHomeContext()->setListener(std::move(sink));
    const GameData* archer = character("archer");
    const GameData* knight = character("knight");
    const GameData* firstChoice = DataTables::getRow(62, 0);
    const GameData* secondChoice = DataTables::getRow(62, 1);
    const GameData* fourthChoice = DataTables::getRow(62, 3);
    // The knight's slot 0 already holds its fourth choice: only slot 1 takes the second choice.
    RowGroup* knightRecord = logic_.getHomeContext()->findRowGroup(knight, true);
    knightRecord->second = fourthChoice;

    EXPECT_EQ(runDelivery(logic_, 23, 8, archer), 0); // everything but the archer
    EXPECT_EQ(state_.getCount(findBaseTable23Row(archer)), 0);
    EXPECT_EQ(state_.getCount(findBaseTable23Row(knight)), 1);
    EXPECT_EQ(heard->grantUnits, 2) << "the knight and the mage, each through its grant unit";
    EXPECT_EQ(knightRecord->second, fourthChoice);
    EXPECT_EQ(knightRecord->third, secondChoice);
    EXPECT_EQ(heard->stored, (std::vector<std::pair<const GameData*, int32_t>>{{secondChoice, 1}}));
    EXPECT_NE(knightRecord->third, firstChoice);
    // Tables 52, 68, 28 and 76 in that order, the archer's rows left out but for table 76.
    std::vector<std::string> names;
    for (const GameData* row : player_->announced) {
        names.emplace_back(row->getName().c_str());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"category_plain", "pose_knight", "order_knight", "badge_red",
                                               "badge_grey"}));
    EXPECT_EQ(record_.rows, player_->announced);
    EXPECT_EQ(player_->cached, 2) << "after the first count of 5 and after the rows";
    EXPECT_EQ(state_.getCachedRowCount(), 5);
    EXPECT_EQ(count(ProgressChange::kChanged), 1);
}

TEST_F(DeliveryNotificationsTest, GearChoicesFillSlotZeroOnceThenSlotOne) {
    struct Stored final : HomeContextListener {
        std::vector<std::pair<const GameData*, int32_t>> selected;
        void onChoiceStoredAndSelected(const GameData*, const GameData* choice, int32_t slot) override {
            selected.emplace_back(choice, slot);
        }
    };
    auto stored = std::make_unique<Stored>();
    Stored* heard = stored.get();
    logic_.getHomeContext()->setListener(std::move(stored));
    const GameData* choices[5];
    for (int i = 0; i < 5; ++i) {
        choices[i] = DataTables::getRow(62, i);
        ASSERT_NE(choices[i], nullptr);
    }
    const GameData* archer = character("archer");
    const GameData* knight = character("knight");
    // The knight's slot 0 already holds a choice, and it owns the second choice.
    RowGroup* knightRecord = logic_.getHomeContext()->findRowGroup(knight, true);
    knightRecord->second = choices[0];
    knightRecord->rows.push_back(choices[1]);

    addGearChoices(logic_, archer);
    using Heard = std::vector<std::pair<const GameData*, int32_t>>;
    EXPECT_EQ(heard->selected, (Heard{{choices[0], 0}, {choices[1], 1}, {choices[2], 1}, {choices[3], 1},
                                      {choices[4], 1}}));
    const RowGroup* archerRecord = logic_.getHomeContext()->findRowGroup(archer, false);
    ASSERT_NE(archerRecord, nullptr);
    EXPECT_EQ(archerRecord->second, choices[0]);
    EXPECT_EQ(archerRecord->third, choices[4]);

    heard->selected.clear();
    addGearChoices(logic_, knight);
    EXPECT_EQ(heard->selected, (Heard{{choices[0], 1}, {choices[2], 1}, {choices[3], 1}, {choices[4], 1}}));
    EXPECT_EQ(knightRecord->second, choices[0]);
    EXPECT_EQ(knightRecord->rows.size(), 5u);

    heard->selected.clear();
    addGearChoices(logic_, archer);
    EXPECT_TRUE(heard->selected.empty()) << "owned choices are not selected again";
}

TEST_F(ProgressCommandsTest, NotificationOnlyDeliveriesReachTheContextListener) {
    auto events = std::make_unique<DeliveryEvents>();
    DeliveryEvents* seen = events.get();
    logic_.getHomeContext()->setListener(std::move(events));
    for (int kind : {93, 138, 142, 98, 101, 150, 174}) {
        runDelivery(logic_, kind, kind == 174 ? 0 : 1);
    }
    EXPECT_EQ(seen->plain, 3);
    EXPECT_EQ(seen->effects, (std::vector<std::vector<int>>{{1, 1, 1, 1}, {1, 0, 0, 1}, {2, 1, 0, 0}, {174, 0}}));
}

TEST_F(ProgressCommandsTest, DeliveriesTellThePlayersSideAndTheObserverLast) {
    struct Applied final : HomeContextListener {
        std::vector<int32_t> kinds;
        void onDeliveryApplied(const Command& delivery) override {
            kinds.push_back(static_cast<const DeliveryCommand&>(delivery).getDeliveryKind());
        }
    };
    struct Notices final : PlayerStateListener {
        std::vector<std::pair<int32_t, int32_t>> heard;
        void onDeliveryNotice(int32_t kind, int32_t value) override { heard.emplace_back(kind, value); }
        // The event record's notice, heard as (record value x 10 + on, value).
        void onEventRecordNotice(int32_t record, bool on, int32_t value) override {
            heard.emplace_back(record * 10 + (on ? 1 : 0), value);
        }
    };
    using Heard = std::vector<std::pair<int32_t, int32_t>>;
    struct Case {
        int kind;
        int32_t value;
        int mode;
        int32_t model70;  // the home model's value 70
        Heard notices;    // what the player's side hears
        bool applied;     // whether the observer hears of the delivery
    };
    const Case cases[] = {
        {43, 7, 3, 0, {{43, 7}}, true},
        {43, 7, 3, 1, {}, true},                    // switched off by the model
        {157, 4, 3, 0, {{157, 4}}, true},
        {108, 5, 3, 0, {{2, 5}}, true},            // told as the pair (2, value)
        {105, 6, 3, 0, {{71, 6}}, true},           // the event record's value (7), on
        {106, 6, 3, 0, {{70, 6}}, true},           // and off
        {96, 5, 3, 0, {{96, 0}}, true},
        {174, 1, 3, 0, {{176, 0}}, true},           // also what kind 176 tells
        {14, 5, 3, 0, {{14, 5}}, true},             // a change told with its value
        {92, 3, 3, 0, {{92, 3}}, true},
        {133, 3, 3, 0, {}, true},                   // the queue's own notification tells it
        {0, 1, 3, 0, {}, true},                     // no such kind: nothing changes, the observer still hears
        {180, 1, 3, 0, {}, true},
        {43, 7, 1, 0, {}, false},                   // without the execute bit nothing at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << ", mode " << c.mode << ", value 70 " << c.model70);
        auto applied = std::make_unique<Applied>();
        Applied* observer = applied.get();
        logic_.getHomeContext()->setListener(std::move(applied));
        auto notices = std::make_unique<Notices>();
        Notices* player = notices.get();
        state_.setListener(std::move(notices));
        logic_.getHomeContext()->getModel()->configValues = {{70, c.model70}};
        settings().slotBlock = std::make_unique<SettingsSlotBlock>();
        settings().slotBlock->first = 7;
        DeliveryCommand delivery(c.kind);
        delivery.setAmount(c.value);
        EXPECT_EQ(delivery.execute(logic_, c.mode, 0), 0);
        EXPECT_EQ(player->heard, c.notices);
        EXPECT_EQ(observer->kinds, c.applied ? std::vector<int32_t>{c.kind} : std::vector<int32_t>{});
    }
    // Without the event record, 105 and 106 tell nothing.
    settings().slotBlock.reset();
    auto notices = std::make_unique<Notices>();
    Notices* player = notices.get();
    state_.setListener(std::move(notices));
    for (int kind : {105, 106}) {
        DeliveryCommand delivery(kind);
        delivery.setAmount(6);
        EXPECT_EQ(delivery.execute(logic_, 3, 0), 0);
    }
    EXPECT_TRUE(player->heard.empty());
    state_.setListener(nullptr);
}

// Lookups in a long list use the row index, which follows appends and is dropped when the list shrinks.
TEST_F(ProgressCommandsTest, LongListsAreSearchedThroughTheirIndex) {
    DataTable* table = DataTables::getTable(5);
    ASSERT_GT(table->rowCount(), 20);
    for (int i = 0; i < table->rowCount(); ++i) {
        state_.setListValue(3, DataTables::getRow(5, i), i + 1, 0);
    }
    for (int i = 0; i < table->rowCount(); ++i) {
        EXPECT_EQ(state_.findInList(3, DataTables::getRow(5, i)), i);
    }
    state_.clearList(3, 0);
    EXPECT_EQ(state_.findInList(3, DataTables::getRow(5, 4)), -1);
    for (int i = table->rowCount() - 1; i >= 0; --i) {
        state_.addToList(3, DataTables::getRow(5, i), 2, 0);
    }
    EXPECT_EQ(state_.findInList(3, DataTables::getRow(5, 0)), table->rowCount() - 1);
    EXPECT_EQ(state_.getListValue(3, DataTables::getRow(5, 0)), 2);
    std::unique_ptr<PlayerState> copy = state_.clone();
    EXPECT_EQ(copy->findInList(3, DataTables::getRow(5, 0)), table->rowCount() - 1);
}

TEST_F(ProgressCommandsTest, PaymentsInRowC) {
    const GameData* rowC = wellKnownRow(WellKnownRow::kC);
    ASSERT_NE(rowC, nullptr);
    state_.setListValue(0, rowC, 60, 0);
    struct Case {
        int32_t item, available, cost;
        int want;
        int32_t countAfter;
    };
    for (const Case c : {Case{1, 1, 0, 1, 60}, Case{2, 1, 10, 3, 60}, Case{1, 1, 61, 2, 60}, Case{1, 1, 50, 0, 10}}) {
        SCOPED_TRACE(c.cost);
        ServerPaymentCommand pay;
        pay.setInt(ServerPaymentCommand::kItem, c.item);
        pay.setInt(ServerPaymentCommand::kAvailable, c.available);
        pay.setInt(ServerPaymentCommand::kKind, 3);
        pay.setInt(ServerPaymentCommand::kCost, c.cost);
        EXPECT_EQ(run(pay), c.want);
        EXPECT_EQ(state_.getCount(rowC), c.countAfter);
    }
    EXPECT_EQ(events_->bought, (std::vector<std::vector<int32_t>>{{1, 3, 50}})) << "only the purchase that went through";
}

TEST_F(ProgressCommandsTest, RewardsThatCanStillBeGranted) {
    const auto* archerBase = DataTables::getRowAs<Table23Data>(23, 0);
    GameData* archer = archerBase->getReferencedRow().get();
    RewardEntry character(3, 1, archer, 0);
    RewardEntryList none;
    EXPECT_EQ(rewardCanGrantWith(character, logic_, &none), 1);
    RewardEntryList same;
    same.add(new RewardEntry(3, 1, archer, 0));
    EXPECT_EQ(rewardCanGrantWith(character, logic_, &same), 0) << "already among the others";
    state_.setListValue(0, archerBase, 1, 0);
    EXPECT_EQ(rewardCanGrantWith(character, logic_, &none), 0) << "held";
    for (int32_t type : {2, 31, 32, 33}) {
        EXPECT_EQ(rewardCanGrantWith(RewardEntry(type, 5, nullptr, 0), logic_, nullptr), 0) << type;
    }
    EXPECT_EQ(rewardCanGrantWith(RewardEntry(77, 5, nullptr, 0), logic_, nullptr), 1);
    EXPECT_EQ(rewardCanGrantWith(RewardEntry(20, 1, nullptr, 9999), logic_, nullptr), 0) << "no table-53 row";
    EXPECT_FALSE(isSpecialTable53Reward(RewardEntry(20, 1, nullptr, 9999))) << "past the table: no row";
    HomeLogic bare;
    EXPECT_EQ(rewardCanGrantWith(character, bare, nullptr), 0);
}

// A tier table with the level points of kind 7 (the last threshold, 60, is the maximum) and param-4
// variants unlocking at level 3.
void setLevelTiers(HomeLogic& logic) {
    std::vector<TierRow> tiers;
    const int32_t thresholds[] = {0, 10, 30, 60};
    for (int32_t level = 0; level < 4; ++level) {
        TierRow tier;
        tier.kind = 7;
        tier.threshold = thresholds[level];
        tier.level = level;
        tier.unlockKey = level == 2 ? 2 : 0;
        tiers.push_back(tier);
    }
    logic.setTierTable(std::make_unique<IndexedValueTable>(std::move(tiers)));
}

// The row kinds of the granting check, each against the others granted with it. The sample data: the
// table-52 row category_archer belongs to the archer, category_plain to no character; the table-53 row
// main_archer groups both; pose_archer (table 68) and order_archer (table 28) belong to the archer.
TEST_F(ProgressCommandsTest, RowRewardsAgainstTheOthersGrantedWithThem) {
    setLevelTiers(logic_);
    const auto* archerBase = DataTables::getRowAs<Table23Data>(23, 0);
    GameData* archer = archerBase->getReferencedRow().get();
    const auto index = [](int table, const char* name) {
        const GameData* row = home_fixture::named(table, name);
        EXPECT_NE(row, nullptr) << name;
        return row != nullptr ? row->getRowIndex() : -1;
    };
    const int32_t category = index(52, "category_archer");
    const int32_t plain = index(52, "category_plain");
    const int32_t group = index(53, "main_archer");
    const int32_t pose = index(68, "pose_archer");
    const int32_t order = index(28, "order_archer");
    const RewardEntry giveArcher(3, 1, archer, 0);

    struct Case {
        const char* what;
        RewardEntry entry;
        std::vector<RewardEntry> others;
        int want;
    };
    const Case cases[] = {
        {"19 without its character", {19, 1, nullptr, category}, {}, 0},
        {"19 with its character given", {19, 1, nullptr, category}, {giveArcher}, 1},
        {"19 already given", {19, 1, nullptr, category}, {giveArcher, {19, 1, nullptr, category}}, 0},
        {"19 in a given group", {19, 1, nullptr, category}, {giveArcher, {20, 1, nullptr, group}}, 0},
        {"19 without a character", {19, 1, nullptr, plain}, {}, 1},
        {"35 without its character", {35, 1, nullptr, pose}, {}, 0},
        {"35 with its character given", {35, 1, nullptr, pose}, {giveArcher}, 1},
        {"35 already given", {35, 1, nullptr, pose}, {giveArcher, {35, 1, nullptr, pose}}, 0},
        {"20 without the character of a member", {20, 1, nullptr, group}, {}, 0},
        {"20 with it given", {20, 1, nullptr, group}, {giveArcher}, 1},
        {"20 with a member given", {20, 1, nullptr, group}, {giveArcher, {19, 1, nullptr, plain}}, 0},
        {"25 without its character", {25, 1, nullptr, order}, {}, 0},
        {"25 with its character given", {25, 1, nullptr, order}, {giveArcher}, 1},
        {"25 already given", {25, 1, nullptr, order}, {giveArcher, {25, 1, nullptr, order}}, 0},
        {"43 not excluded", {43, 1, nullptr, 0}, {}, 1},
        {"21 without a held character", {21, 1, nullptr, 0}, {}, 0},
        {"8 without the character", {8, 1, archer, 0}, {}, 0},
        {"8 with the character given", {8, 1, archer, 0}, {giveArcher}, 1},
    };
    for (const Case& c : cases) {
        RewardEntryList others;
        for (const RewardEntry& other : c.others) {
            others.add(new RewardEntry(other));
        }
        EXPECT_EQ(rewardCanGrantWith(c.entry, logic_, &others), c.want) << c.what;
    }

    // A held character: its choice rows (open in the model) and points.
    state_.setListValue(0, archerBase, 1, 0);
    logic_.getHomeContext()->getModel()->rowEntries = {RowIntPair{DataTables::getRow(52, category), 0, 0}};
    const int32_t archerClass = DataTables::getRowAs<Table52Data>(52, category)->keyword1Code;
    EXPECT_EQ(rewardCanGrantWith(RewardEntry(21, 1, nullptr, 0), logic_, nullptr), 1);
    EXPECT_EQ(rewardCanGrantWith(RewardEntry(22, 1, archer, 0), logic_, nullptr), 1);
    EXPECT_EQ(rewardCanGrantWith(RewardEntry(23, 1, archer, archerClass), logic_, nullptr), 1);
    EXPECT_EQ(rewardCanGrantWith(RewardEntry(23, 1, archer, archerClass + 1), logic_, nullptr), 0);
    EXPECT_EQ(rewardCanGrantWith(RewardEntry(27, 1, archer, archerClass), logic_, nullptr), 0) << "one row, not three";
    const int32_t limit = logic_.getTierTable().maxLevelPoints();
    ASSERT_GT(limit, 1);
    state_.setListValue(4, archer, limit - 2, 0);
    RewardEntryList points;
    points.add(new RewardEntry(8, 1, archer, 0));
    EXPECT_EQ(rewardCanGrantWith(RewardEntry(8, 1, archer, 0), logic_, &points), 1) << "limit - 1 stays below";
    points.add(new RewardEntry(8, 1, archer, 0));
    EXPECT_EQ(rewardCanGrantWith(RewardEntry(8, 1, archer, 0), logic_, &points), 0) << "the others reach the limit";
    state_.setListValue(4, archer, limit, 0);
    EXPECT_EQ(rewardCanGrantWith(RewardEntry(8, 1, archer, 0), logic_, nullptr), 0) << "already at the limit";

    // The held-row set takes rows out.
    EXPECT_EQ(rewardCanGrantWith(RewardEntry(19, 1, nullptr, category), logic_, nullptr), 1);
    EXPECT_EQ(rewardCanGrantWith(RewardEntry(20, 1, nullptr, group), logic_, nullptr), 1);
    ASSERT_TRUE(addToExcludedSet(logic_, home_fixture::named(52, "category_archer")));
    ASSERT_TRUE(addToExcludedSet(logic_, home_fixture::row(76, 0)));
    EXPECT_EQ(rewardCanGrantWith(RewardEntry(19, 1, nullptr, category), logic_, nullptr), 0);
    EXPECT_EQ(rewardCanGrantWith(RewardEntry(20, 1, nullptr, group), logic_, nullptr), 0);
    EXPECT_EQ(rewardCanGrantWith(RewardEntry(43, 1, nullptr, 0), logic_, nullptr), 0);
}

TEST_F(ProgressCommandsTest, VariantRewardsNeedTheirCharacterLevel) {
    setLevelTiers(logic_);
    const auto* charge = static_cast<const Table23Data*>(home_fixture::named(23, "knight_charge"));
    ASSERT_NE(charge, nullptr);
    ASSERT_EQ(charge->getParam(), 4);
    GameData* knight = charge->getReferencedRow().get();
    const RewardEntry entry(5, 1, nullptr, charge->getRowIndex());
    state_.setLevel(knight, 2);
    EXPECT_EQ(rewardCanGrantWith(entry, logic_, nullptr), 0) << "below the unlock level 3";
    state_.setLevel(knight, 3);
    EXPECT_EQ(rewardCanGrantWith(entry, logic_, nullptr), 1);
    RewardEntryList same;
    same.add(new RewardEntry(entry));
    EXPECT_EQ(rewardCanGrantWith(entry, logic_, &same), 0) << "already among the others";
}

TEST_F(ProgressCommandsTest, ModelThresholdsOnTheProgressAndThePlayer) {
    const HomeModel& model = *logic_.getHomeContext()->getModel();
    EXPECT_FALSE(model.isBestScoreReached(nullptr));
    settings().headValues[HomeSettings::kBestScoreTotal] = HomeModel::defaultValue(10027) - 1;
    EXPECT_FALSE(model.isBestScoreReached(&settings()));
    settings().headValues[HomeSettings::kBestScoreTotal] = HomeModel::defaultValue(10027);
    EXPECT_TRUE(model.isBestScoreReached(&settings()));

    EXPECT_FALSE(model.hasEnoughBaseItems(state_));
    for (int i = 0; i < 2; ++i) { // the two base entries of the sample data
        state_.setListValue(0, home_fixture::row(23, i), 1, 0);
    }
    EXPECT_EQ(state_.countOwnedBaseItems(), 2);
    EXPECT_EQ(model.hasEnoughBaseItems(state_), 2 >= HomeModel::defaultValue(10012));
}

} // namespace
} // namespace ql
