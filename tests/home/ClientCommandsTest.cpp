/*
 * Runs the home commands against a real logic, player state and context filled from the sample
 * data set, and compares three things: the result code, the state that changed or stayed put, and
 * what the listeners were told. check() gives the reason of a refusal, while execute() of many
 * commands answers 0 even after one, so refusals are mostly proved by unchanged state. Each test
 * gets fresh state from the fixture, but the data tables are loaded once and shared, so a test
 * that edits a row has to put it back. A derived fixture at the end of the first block sends
 * deliveries by their kind number. Tests that subscribe to the progress record remove themselves
 * before their local variables go out of scope.
 */
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "HomeCommandTestSupport.h"
#include "HomeDataFixture.h"
#include "data/rows/Table15Data.h"
#include <algorithm>
#include "TestSupport.h"
#include "core/ByteStream.h"
#include "core/Time.h"
#include "data/DataTables.h"
#include "home/CommandFactory.h"
#include "home/DeliveryCommand.h"
#include "core/BattleRandom.h"
#include "home/HomeCommands.h"
#include "home/HomeContext.h"
#include "home/HomeLogic.h"
#include "home/HomeModel.h"
#include "home/HomeScreenModel.h"
#include "home/HomeSettings.h"
#include "home/IndexedValueTable.h"
#include "home/PlayerState.h"
#include "home/RewardLists.h"
#include "home/RowSetPlacement.h"
#include "home/WellKnownRows.h"
#include "data/rows/Table23Data.h"
#include "data/rows/Table39Data.h"
#include "data/rows/Table58Data.h"
#include "data/rows/Table29Data.h"
#include "data/rows/Table44Data.h"
#include "data/CsvRow.h"
#include "data/DataTable.h"
#include "CommandTestSupport.h"

namespace ql {
namespace {

// One payment as the player's listener heard it, cut down to the arguments the tests compare. The
// kind tells payments apart: opening an offer from the balance reports 11, a premium item unlock
// reports 26.
struct Spent {
    int kind;
    int32_t detail;
    int32_t amount;
};

// Records notifications in arrival order and reacts to none, so that a test can compare whole
// sequences. The player state owns the instance; tests reach it through the raw player_ pointer,
// which must not be used once a test has installed another listener.
struct PlayerEvents final : PlayerStateListener {
    std::vector<Spent> spent;
    std::vector<std::pair<int32_t, int32_t>> extras; // the two extras of each spending
    // Tests compare its length rather than its contents: a command that finds nothing left to
    // change must leave the length as it was.
    std::vector<int> changed;
    void onResourceSpent(int kind, int32_t, int32_t detail, int32_t amount, int32_t b, int32_t c) override {
        // Grows in step with spent, so the same index in both vectors describes the same payment.
        extras.emplace_back(b, c);
        spent.push_back({kind, detail, amount});
    }
    void onProgressChanged(int reason) override { changed.push_back(reason); }
    // Each list change as {list, reason, callerInt, callerValue}.
    std::vector<std::vector<int64_t>> listChanges;
    // Entries are 64 bits wide because the last argument can pack two 32-bit numbers, as an offer
    // payment does with the offer's id and its stock. The row and the two unnamed integers are
    // dropped.
    void onListValueChanged(int list, const GameData*, int32_t, int reason, int32_t callerInt, int32_t,
                            const GameData*, int64_t callerValue) override {
        listChanges.push_back({list, reason, callerInt, callerValue});
    }
    void onTrackCompletionRewards(int32_t number, const RewardEntryList& rewards) override {
        // Takes the count during the call and not the list itself, which belongs to the caller. A
        // count taken at this moment is what shows that the rewards were listed before the tiers
        // were marked as claimed.
        completion.emplace_back(number, rewards.count());
    }
    std::vector<std::pair<int32_t, int>> completion;
    void onLevelChanged(const GameData*, int32_t oldLevel, int32_t newLevel, int32_t price, int32_t currencyCount,
                        const GameData*) override {
        levels.push_back({oldLevel, newLevel, price, currencyCount});
    }
    void onItemUnlocked(const GameData* item) override { unlocked.push_back(item); }
    void onLimitedStockChanged(int32_t step) override { stockSteps.push_back(step); }
    void onSpecialClaimed(int32_t type) override { specials.push_back(type); }
    void onTierClaimed(int32_t kind, int32_t bit, int32_t track) override { tierClaims.push_back({kind, bit, track}); }
    std::vector<int32_t> specials;
    std::vector<std::vector<int32_t>> tierClaims;
    void onCommandApplied(int type, int32_t value, const GameData* row) override {
        applied.push_back({type, value, row});
    }
    // Rows are compared by address: a table row has one object for the whole run, so equal
    // pointers mean the same row.
    struct Applied {
        int type;
        int32_t value;
        const GameData* row;
    };
    std::vector<Applied> applied;
    std::vector<std::vector<int32_t>> levels;
    std::vector<const GameData*> unlocked;
    std::vector<int32_t> stockSteps;
};

// The context's counterpart of the player's recorder, owned by the context. Where a test needs to
// know only how often something was told, a counter is enough; where the arguments matter, they
// are stored in order.
struct ContextEvents final : HomeContextListener {
    std::vector<std::vector<int32_t>> records;
    // The amount is what a raise added, not the new total. With a cap of 550, two raises of 500
    // arrive here as 500 and then 50.
    std::vector<std::pair<const GameData*, int32_t>> recordRaises;
    void onCharacterRecordRaised(const GameData* row, int32_t amount) override { recordRaises.emplace_back(row, amount); }
    std::vector<int32_t> settings;
    int offers = 0;
    int flagsCleared = 0;
    std::vector<std::pair<int32_t, bool>> ladder;
    std::vector<int> rowChoices;
    int collections = 0;
    int selections = 0;
    int purchases = 0;
    std::vector<int32_t> features;
    void onContextRecordChanged(int32_t key, int32_t value, int32_t previous, int32_t second) override {
        records.push_back({key, value, previous, second});
    }
    void onSettingStored(int32_t value) override { settings.push_back(value); }
    void onOfferCommand(const Command&) override { ++offers; }
    void onRecordFlagCleared(const Command&) override { ++flagsCleared; }
    void onCommand550(int32_t value, bool flagCase) override { ladder.emplace_back(value, flagCase); }
    // The number tells which form of the row-choice command ran: 1 for storing a choice, 2 for
    // removing one slot, 3 for clearing the character's choices.
    void onCommand568(const Command&, int which) override { rowChoices.push_back(which); }
    void onCommand569(const Command&) override { ++collections; }
    void onCollectionRewardClaimed(const GameData* row, const RewardEntry& reward, bool flag) override {
        // Copies the reward's type, value and row out of the reference, so the record does not
        // depend on how long the caller keeps the reward.
        claimed.push_back({reward.type, reward.value, row, reward.row, flag});
    }
    struct Claimed {
        int32_t type, value;
        const GameData* row;
        const GameData* rewardRow;
        bool flag;
    };
    std::vector<Claimed> claimed;
    void onSelectionStored(const GameData*, const GameData*, int32_t) override { ++selections; }
    void onSlotAssignmentSet(const GameData* item, const GameData* choice, int32_t slot) override {
        slotSets.push_back({item, choice, slot});
    }
    void onUnlockedItemReplaced(const GameData* item) override { replaced.push_back(item); }
    struct SlotSet {
        const GameData* item;
        const GameData* choice;
        int32_t slot;
    };
    std::vector<SlotSet> slotSets;
    std::vector<const GameData*> replaced;
    void onChoiceStoredAndSelected(const GameData*, const GameData*, int32_t) override { ++purchases; }
    void onValueApplied(int32_t value) override { features.push_back(value); }
    std::vector<const GameData*> recent; // the row of every recent choice added
    void onRecentChoiceAdded(const GameData* choice) override { recent.push_back(choice); }
};

// A logic over a context with settings and a model, a level track (7, 0) with thresholds 0, 10, 30, 60 at
// levels 0..3 (gear slot 0 unlocks at level 1), and the sample data set's rows.
class ClientCommandsTest : public ::testing::Test {
protected:
    // The tables are reached through static functions and live as long as the process. Whatever a
    // test writes into a row is therefore seen by the tests after it.
    static void SetUpTestSuite() { ASSERT_TRUE(home_fixture::loadSampleData(test::sourceDir())); }
    void SetUp() override {
        auto players = std::make_unique<PlayerEvents>();
        // The raw pointer is taken before the move; setListener receives the ownership, and the
        // local unique_ptr is empty afterwards.
        player_ = players.get();
        state_.setListener(std::move(players));
        auto context = std::make_unique<HomeContext>(12345);
        context->setSettings(std::make_unique<HomeSettings>());
        context->setModel(std::make_unique<HomeModel>());
        auto events = std::make_unique<ContextEvents>();
        events_ = events.get();
        context->setListener(std::move(events));
        // Settings, model and listener are put into the context first, because the context itself
        // is moved away here and is reachable only through the logic from then on.
        logic_.init(std::move(context), &state_, 0);
        logic_.setTierTable(home_fixture::levelTierTable()); // the selection level is one of them
        archer_ = home_fixture::named(16, "archer");
        knight_ = home_fixture::named(16, "knight");
        // A fatal failure in SetUp keeps the test body from running, so the bodies can use both
        // rows without looking at them again.
        ASSERT_NE(archer_, nullptr);
        ASSERT_NE(knight_, nullptr);
    }

    // These three accessors dereference without a test, so they hold for logic_ once SetUp has
    // run, and not for empty_.
    HomeSettings& progress() { return *logic_.getProgress(); }
    HomeContext& context() { return *logic_.getHomeContext(); }
    HomeModel& model() { return *context().getModel(); }
    // Hands back what execute() answers. Whether that repeats the refusal code of check() depends
    // on the command: a level-up does, opening an offer does not.
    int run(Command& command) { return command.execute(logic_, 3, 0); }
    // Ownership is a count in list 0, filed under the character's base row of table 23 and not
    // under the character's own row. Tests that take a character away write 0 to the same entry.
    void own(const GameData* character) { state_.addToList(0, findBaseTable23Row(character), 1, 0); }
    // Sets the count instead of adding to it, so each case can start from an exact amount whatever
    // the previous one left.
    void hold(WellKnownRow which, int32_t n) { state_.setListValue(0, wellKnownRow(which), n, 0); }
    int32_t held(WellKnownRow which) const { return state_.getCount(wellKnownRow(which)); }
    // The number matters as much as the points: the newest track decides which characters count as
    // released, and several commands refuse when there is no track at all.
    void addTrack(int32_t number, int32_t points) {
        auto track = std::make_unique<ProgressItem>();
        track->number = number;
        track->value = points;
        progress().addTrack(std::move(track));
    }
    // Appends, so the position of an offer is the number of offers added before it, counted from
    // 0. The returned reference stays good while more offers are added, since the vector holds
    // pointers, but ends with bundles.clear().
    RewardBundle& addOffer(int32_t id, int32_t offerType, int32_t price) {
        auto offer = std::make_unique<RewardBundle>();
        offer->id = id;
        offer->kind = offerType;
        offer->count = price;
        progress().bundles.push_back(std::move(offer));
        return *progress().bundles.back();
    }
    HomeModelItem& addEvent(int32_t kind) {
        model().events.push_back(std::make_unique<HomeModelItem>());
        HomeModelItem& event = *model().events.back();
        // Gives the event a record key that differs from its kind: kind 7 gets key 907, so a
        // notification that mixes up the two is noticed.
        event.head[0] = 900 + kind;
        event.head[1] = kind;
        return event;
    }

    // Declared before logic_, which works on this object through its address, so it is destroyed
    // after the logic.
    PlayerState state_;
    HomeLogic logic_;
    // Never initialised, so it has neither context nor player state. Commands and screen helpers
    // are run on it to show what they answer without a home.
    HomeLogic empty_;
    PlayerEvents* player_ = nullptr;
    ContextEvents* events_ = nullptr;
    const GameData* archer_ = nullptr;
    const GameData* knight_ = nullptr;
};

TEST_F(ClientCommandsTest, EveryCommandRefusesWithoutAHome) {
    // The same list of types drives the encoding round trip further down, so a command added to
    // one belongs in the other. The refusal code differs from command to command, which is why the
    // range 0 to 2 is accepted here.
    for (int32_t type : {503, 505, 515, 519, 520, 531, 540, 543, 545, 550, 554, 557, 558, 560, 564, 566, 568, 569}) {
        std::unique_ptr<Command> command = CommandFactory::getInstance().create(type);
        ASSERT_NE(command, nullptr) << type;
        const int result = command->execute(empty_, 3, 0);
        EXPECT_TRUE(result == 0 || result == 1 || result == 2) << type << " gave " << result;
    }
}

TEST_F(ClientCommandsTest, SetEventStateRaisesTheStateAndPaysPointsAtTwo) {
    addTrack(3, 10);
    HomeModelItem& event = addEvent(7);
    // These are the points that reaching state 2 pays to the newest track; state 1 must leave the
    // track alone.
    event.offerCount() = 5;
    struct Case {
        int32_t kind, state, eventState, code;
    };
    // Kind 8 has no event. States 0, 3 and -1 lie outside 1 and 2. Asking for state 1 while the
    // event is in state 1 is not a raise. The last case, 0 to 1, is the one that goes through.
    for (const Case& c : {Case{8, 2, 0, 2}, Case{7, 0, 0, 2}, Case{7, 3, 0, 2}, Case{7, -1, 0, 2}, Case{7, 1, 1, 2},
                          Case{7, 1, 0, 0}}) {
        event.state() = c.eventState;
        SetEventStateCommand command;
        command.setInt(0, c.kind);
        command.setInt(1, c.state);
        EXPECT_EQ(command.check(logic_), c.code) << c.kind << "/" << c.state;
        // The answer is 0 for refused and accepted cases alike, so the comparison of the event's
        // state after it is what proves the refusal.
        EXPECT_EQ(run(command), 0);
        EXPECT_EQ(event.getState(), c.code == 0 ? c.state : c.eventState);
    }
    EXPECT_EQ(progress().findTrack(3)->value, 10) << "state 1 pays no points";
    SetEventStateCommand toTwo;
    toTwo.setInt(0, 7);
    toTwo.setInt(1, 2);
    EXPECT_EQ(run(toTwo), 0);
    EXPECT_EQ(event.getState(), 2);
    // 10 points from the setup and 5 from the event.
    EXPECT_EQ(progress().findTrack(3)->value, 15);
    ASSERT_EQ(events_->records.size(), 2u);
    // Key, kind, old state, new state. The first record belongs to the accepted raise to state 1
    // in the loop, so the refused cases have left no record.
    EXPECT_EQ(events_->records[1], (std::vector<int32_t>{907, 7, 1, 2}));

    progress().entries.clear();
    // Goes back to 0 so that a raise to 2 would be allowed again, which leaves the emptied track
    // list as the only reason for code 1.
    event.state() = 0;
    EXPECT_EQ(toTwo.check(logic_), 1) << "no newest track";
}

TEST_F(ClientCommandsTest, SelectProgressRowNeedsAUsableRow) {
    const GameData* row = home_fixture::named(28, "order_knight");
    ASSERT_NE(row, nullptr);
    SelectProgressRowCommand command;
    // One command object is checked again and again while the state around it changes. The codes
    // show the order of the tests inside: ownership of the row's character (4) comes before the
    // restriction of the row (5).
    command.setRow(0, row);
    EXPECT_EQ(command.check(logic_), 4) << "the knight is not owned";
    own(knight_);
    EXPECT_EQ(command.check(logic_), 5) << "a restricted row outside the excluded set";
    EXPECT_EQ(run(command), 0);
    EXPECT_EQ(progress().headRowA, nullptr);
    // The list pointer is null until something is put in, so the vector itself has to be made
    // first. An entry with the row makes the row part of the excluded set, and that is what lifts
    // refusal 5.
    progress().rowPairLists = std::make_unique<std::vector<std::unique_ptr<RowPairList>>>();
    progress().rowPairLists->push_back(std::make_unique<RowPairList>());
    progress().rowPairLists->back()->row = row;
    EXPECT_EQ(run(command), 0);
    EXPECT_EQ(progress().headRowA, row);

    SelectProgressRowCommand none;
    EXPECT_EQ(none.check(logic_), 1);
    // Gives the flag that could matter here, to show that a missing row is refused with 1
    // regardless of it.
    progress().addConfigValue(6, 1);
    EXPECT_EQ(none.check(logic_), 1) << "a null row is refused before the flag";
}

TEST_F(ClientCommandsTest, SettingCommandRaisesOfferAndNoticeStates) {
    RewardBundle& main1 = addOffer(1, 0, 0);
    main1.m = 1;
    RewardBundle& main2 = addOffer(2, 0, 0);
    main2.m = 2;
    RewardBundle& typed = addOffer(3, 3, 0);
    // The last two arguments serve setting 1 alone in this test, as an offer id and a position to
    // fall back on.
    const auto set = [&](int32_t setting, int32_t value, int32_t a = 0, int32_t b = 0) {
        SettingCommand command;
        command.setInt(0, setting);
        command.setInt(1, value);
        command.setInt(2, a);
        command.setInt(3, b);
        return run(command);
    };
    EXPECT_EQ(logic_.getStateByType(2, 0, -1), 0);
    EXPECT_EQ(set(2, 1), 0);
    EXPECT_EQ(main1.state(), 1) << "value 1 marks the first unseen main offer";
    EXPECT_EQ(main2.state(), 0);
    EXPECT_EQ(set(2, 2), 0);
    EXPECT_EQ(logic_.getStateByType(2, 0, -1), 2);
    EXPECT_EQ(set(9, 3), 0);
    // The typed offer is still at 0 after value 3, so the value is refused as a whole and not
    // lowered to the highest state allowed.
    EXPECT_EQ(typed.state(), 0) << "states never reach 3";
    EXPECT_EQ(set(9, 2), 0);
    EXPECT_EQ(logic_.getStateByType(9, 0, -1), 2);
    EXPECT_EQ(set(5, 1), 0);
    EXPECT_EQ(logic_.getStateByType(5, 0, -1), 1);
    EXPECT_EQ(set(5, -1), 0);
    EXPECT_EQ(logic_.getStateByType(5, 0, -1), 1) << "negative states are refused";
    EXPECT_EQ(set(3, 2), 0);
    // Positions count from 0, so position 2 is the third offer added, the typed one. It was raised
    // to 2 by setting 9 already and stays there.
    EXPECT_EQ(set(1, 2, 99, 2), 0) << "no offer 99: the offer at position 2";
    EXPECT_EQ(typed.state(), 2);
    EXPECT_EQ(logic_.getStateByType(1, 99, -1), 2);
    EXPECT_EQ(logic_.getStateByType(1, 99, 7), 2);
    // One entry for each of the eight calls: settings 2, 9 and 1 report 1, settings 5 and 3 report
    // 0. The refused value 3 of setting 9 is reported as well, so this notification does not tell
    // whether anything changed.
    EXPECT_EQ(events_->settings, (std::vector<int32_t>{1, 1, 1, 1, 0, 0, 0, 1}));
    EXPECT_EQ(SettingCommand().execute(empty_, 3, 0), 0);
}

TEST_F(ClientCommandsTest, OpenOfferChecksAndPaysByOfferType) {
    // Offers of type 3 are paid from this row and offers of type 0 from the balance. The two
    // amounts differ so that a payment from the wrong one shows.
    hold(WellKnownRow::kC, 80);
    state_.balance = 40;
    struct Case {
        int32_t offerType, price;
        bool claimed, flagC;
        int32_t index, code;
    };
    // Price 100 against 80 held gives 2, and so does price 50 against a balance of 40 for type 0.
    // Types 2 and 7 cannot be opened and give 1, as do the positions 1 and -1 in a list of one
    // offer.
    for (const Case& c : {Case{3, 100, false, false, 0, 2}, Case{3, 50, true, false, 0, 3}, Case{3, 50, false, true, 0, 6},
                          Case{2, 0, false, false, 0, 1}, Case{3, 50, false, false, 1, 1}, Case{3, 50, false, false, -1, 1},
                          Case{7, 50, false, false, 0, 1}, Case{0, 50, false, false, 0, 2}}) {
        // Leaves the offer of this case at position 0, which is the position the cases refer to.
        progress().bundles.clear();
        RewardBundle& offer = addOffer(5, c.offerType, c.price);
        offer.flag = c.claimed;
        offer.f6 = c.flagC;
        OpenOfferCommand command;
        command.setInt(0, c.index);
        EXPECT_EQ(command.check(logic_), c.code) << c.offerType << "/" << c.price;
        EXPECT_EQ(run(command), 0);
        EXPECT_EQ(held(WellKnownRow::kC), 80);
        EXPECT_EQ(state_.balance, 40);
        EXPECT_EQ(offer.isClaimed(), c.claimed);
    }
    progress().bundles.clear();
    RewardBundle& paid = addOffer(5, 3, 50);
    paid.h = 7; // its stock
    OpenOfferCommand open;
    // Forgets the changes made while the amounts were set up, so that the payment is the single
    // entry left to compare.
    player_->listChanges.clear();
    EXPECT_EQ(run(open), 0);
    EXPECT_TRUE(paid.isClaimed());
    EXPECT_EQ(held(WellKnownRow::kC), 30);
    // The payment names the offer as its source: (offerId 5, stock 7).
    ASSERT_EQ(player_->listChanges.size(), 1u);
    // The source is packed with the id in the upper 32 bits and the stock in the lower: 5 times
    // 4294967296 plus 7 is 21474836487. The id has to be widened before the shift, because a
    // 32-bit value cannot be shifted by 32.
    EXPECT_EQ(player_->listChanges[0], (std::vector<int64_t>{0, 15, 0, (int64_t{5} << 32) | 7}));
    EXPECT_EQ(open.check(logic_), 3) << "once";

    RewardBundle& premium = addOffer(6, 0, 15);
    // The arguments are type, value, row and extra; for reward types that carry no row pointer,
    // extra is the index of the row in its table. The cast is needed because the entry takes a
    // mutable row while the tables hand out const ones.
    premium.rewards.add(new RewardEntry(3, 1, const_cast<GameData*>(archer_), 0));
    premium.c = 600; // its time limit
    premium.h = 4;   // its stock
    // The claimed offer stays in the list, so the new one is at position 1.
    open.setInt(0, 1);
    EXPECT_EQ(run(open), 0);
    EXPECT_EQ(state_.balance, 25);
    ASSERT_EQ(player_->spent.size(), 1u);
    EXPECT_EQ(player_->spent[0].kind, 11);
    EXPECT_EQ(player_->spent[0].detail, 3) << "the type of the only entry";
    EXPECT_EQ(player_->extras[0], std::make_pair(600, 4)) << "the offer's time limit and stock follow the price";

    // Type 4 takes two steps: opening marks the offer buyable, and the payment and the claim come
    // later. The balance of 25 would cover the price of 10, so the unchanged balance is not a lack
    // of funds.
    RewardBundle& buyable = addOffer(7, 4, 10);
    open.setInt(0, 2);
    EXPECT_EQ(run(open), 0);
    EXPECT_TRUE(buyable.isBuyable());
    EXPECT_FALSE(buyable.isClaimed());
    EXPECT_EQ(state_.balance, 25) << "a buyable offer is not paid when opened";

    RewardBundle& needsRow = addOffer(8, 0, 0);
    // A reward of type 12 needs the player to name a character. No row at all gives 5, a character
    // the player does not hold gives 1, and a held one lets the offer through.
    needsRow.rewards.add(new RewardEntry(12, 1, nullptr, 0));
    open.setInt(0, 3);
    EXPECT_EQ(open.check(logic_), 5);
    open.setRow(1, archer_);
    EXPECT_EQ(open.check(logic_), 1) << "the archer is not owned";
    own(archer_);
    EXPECT_EQ(open.check(logic_), 0);
    // The three successful runs: the paid, the premium and the buyable offer. Refused runs and
    // plain checks are not told.
    EXPECT_EQ(events_->offers, 3);
}

// The open check asks the availability test, not the offer's state: an offer the home has shown (state 2,
// set by its popup's follow-up) is bought like one never shown, while an item reward the progress already
// owns refuses it with 4 (unless flagA lets it stand).
TEST_F(ClientCommandsTest, AShownOfferIsBoughtAndAnUnavailableOneRefused) {
    const DataTable* items = DataTables::getTable(29);
    ASSERT_NE(items, nullptr);
    int32_t listing = -1;
    // Stops at the first item that passes the check; a listing of -1 means that none was found.
    // The index is kept, not the row, because the reward names its item by index.
    for (int i = 0; i < items->rowCount() && listing < 0; ++i) {
        if (itemCheck(items->rowAt(i))) {
            listing = i;
        }
    }
    ASSERT_GE(listing, 0) << "the sample data has an item that lists a row";
    const struct {
        int32_t state;
        bool itemOwned, flagA;
        int code;
    } cases[] = {
        {0, false, false, 0}, {1, false, false, 0}, {2, false, false, 0}, // shown or not: bought
        {2, true, false, 4},  {0, true, false, 4},                        // the item is owned already
        {2, true, true, 0},                                               // flagA lets it stand
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.state << " " << c.itemOwned << " " << c.flagA);
        progress().bundles.clear();
        // The settings outlive the cases of the loop, so the owned items are emptied each time
        // before the case decides on them.
        progress().rowLists[HomeSettings::kOwnedItems].clear();
        if (c.itemOwned) {
            progress().rowLists[HomeSettings::kOwnedItems].push_back(items->rowAt(listing));
        }
        // A price of 0 keeps the payment out of the picture, so code 4 can come from nothing but
        // the owned item.
        RewardBundle& offer = addOffer(9, 3, 0);
        offer.d = c.state;
        offer.f4 = c.flagA;
        offer.rewards.add(new RewardEntry(4, 1, nullptr, listing));
        OpenOfferCommand open;
        EXPECT_EQ(open.check(logic_), c.code);
        EXPECT_EQ(run(open), 0);
        EXPECT_EQ(offer.isClaimed(), c.code == 0);
    }
}

// An offer's time limit counts from the arrival of the home data; the open check refuses an offer
// whose time has run out (code 7). A context built on this side has no arrival and no timer.
TEST_F(ClientCommandsTest, OfferTimersCountFromTheHomeDataArrival) {
    const TickTimebase base = tickTimebase();
    // Turns seconds into clock ticks, the inverse of nanoseconds = ticks x numer / denom. With
    // numer 125 and denom 3, one second is 1000000000 x 3 / 125 = 24000000 ticks. Multiplying
    // first keeps the fraction that an early division would drop.
    const auto ticksOf = [&base](int64_t seconds) {
        return seconds * 1000000000 * static_cast<int64_t>(base.denom) / static_cast<int64_t>(base.numer);
    };
    RewardBundle& offer = addOffer(5, 3, 0);
    OpenOfferCommand open;
    offer.c = 50;
    EXPECT_EQ(logic_.offerSecondsLeft(offer), -1) << "no arrival time";
    EXPECT_EQ(open.check(logic_), 0);

    // Pretends that the home data came 100 seconds ago, so the limits can be tried without
    // waiting.
    context().stampArrival(getTimeTicks() - ticksOf(100));
    struct Case {
        int32_t limit;
        int32_t leftLow, leftHigh;
        int code;
    };
    // Limit 50 ended 50 seconds ago and is held at 0 instead of going to -50. Limit 100 ends at
    // this very moment, which counts as run out. Limit 500 leaves about 400, with a little room
    // for the time the test itself takes. Zero and negative limits mean no timer, answered by -1.
    for (const Case& c : {Case{50, 0, 0, 7}, Case{100, 0, 0, 7}, Case{500, 395, 400, 0}, Case{0, -1, -1, 0},
                          Case{-5, -1, -1, 0}}) {
        offer.c = c.limit;
        const int32_t left = logic_.offerSecondsLeft(offer);
        EXPECT_GE(left, c.leftLow) << c.limit;
        EXPECT_LE(left, c.leftHigh) << c.limit;
        EXPECT_EQ(open.check(logic_), c.code) << c.limit;
    }
    offer.c = 50;
    // The run still answers 0, so the claim mark is what shows that the expired offer was left
    // alone.
    EXPECT_EQ(run(open), 0);
    EXPECT_FALSE(offer.isClaimed()) << "an expired offer is not opened";

    // With an arrival 1000 seconds in the future the elapsed time is held at 0, so the whole limit
    // of 50 is left and not 1050.
    context().stampArrival(getTimeTicks() + ticksOf(1000));
    EXPECT_EQ(context().secondsSinceArrival(), 0) << "an arrival ahead of the clock counts as now";
    EXPECT_EQ(logic_.offerSecondsLeft(offer), 50);
}

TEST_F(ClientCommandsTest, ClearOfferBuyableOnlyForBuyableOffers) {
    RewardBundle& offer = addOffer(4, 4, 0);
    ClearOfferBuyableCommand command;
    // This command names its offer by id and not by position; id and offer type both happen to be
    // 4 here. The last check asks for id 5, which no offer has, and gets 1.
    command.setInt(1, 4);
    struct Case {
        int32_t offerType;
        bool buyable, claimed;
        int32_t state, code;
    };
    // Each refused case breaks one condition: wrong type 2, not buyable 5, already claimed 3,
    // state 2 gives 4. The accepted case comes last on purpose, because the run after the loop
    // needs the offer just as this case leaves it.
    for (const Case& c : {Case{3, true, false, 0, 2}, Case{4, false, false, 0, 5}, Case{4, true, true, 0, 3},
                          Case{4, true, false, 2, 4}, Case{4, true, false, 1, 0}}) {
        offer.kind = c.offerType;
        offer.consumed = c.buyable;
        offer.flag = c.claimed;
        offer.d = c.state;
        EXPECT_EQ(command.check(logic_), c.code);
    }
    EXPECT_EQ(run(command), 0);
    EXPECT_FALSE(offer.isBuyable());
    EXPECT_EQ(events_->flagsCleared, 1);
    command.setInt(1, 5);
    EXPECT_EQ(command.check(logic_), 1);
}

TEST_F(ClientCommandsTest, LevelUpCases) {
    // The price for leaving level n stands at index n - 1: level 1 costs 100, level 2 costs 200.
    // The points needed come from the tier table, 10 for level 2 and 30 for level 3.
    model().levelUpPrices = {100, 200, 300};
    struct Case {
        bool owned, premium;
        int32_t currency, points, balance, code;
    };
    // Short of currency gives 3, short of points 8, short of both 9. With the premium flag, having
    // nothing to make up for gives 6; a shortfall of 50 costs 100 x 50 / 250 = 20 from the
    // balance, so a balance of 19 gives 7.
    for (const Case& c : {Case{false, false, 500, 500, 0, 2}, Case{true, false, 50, 50, 0, 3},
                          Case{true, false, 500, 5, 0, 8}, Case{true, false, 50, 5, 0, 9},
                          Case{true, true, 500, 50, 999, 6}, Case{true, true, 50, 50, 19, 7}}) {
        state_.setListValue(0, findBaseTable23Row(archer_), c.owned ? 1 : 0, 0);
        hold(WellKnownRow::kA, c.currency);
        hold(WellKnownRow::kG, c.points);
        state_.balance = c.balance;
        LevelUpCommand command;
        command.setRow(0, archer_);
        command.setBool(1, c.premium);
        // Unlike the offer commands, this one returns the refusal code from its execution.
        EXPECT_EQ(run(command), c.code) << c.currency << "/" << c.points;
        EXPECT_EQ(state_.getLevel(archer_), 1);
        EXPECT_EQ(held(WellKnownRow::kA), c.currency);
        EXPECT_EQ(state_.balance, c.balance);
    }
    EXPECT_TRUE(player_->levels.empty()) << "refused level-ups tell nothing";
    // Premium for a currency shortfall of 50 at rate 250: 20.
    LevelUpCommand premium;
    premium.setRow(0, archer_);
    premium.setBool(1, true);
    state_.balance = 20;
    EXPECT_EQ(run(premium), 0);
    EXPECT_EQ(state_.getLevel(archer_), 2);
    // The 50 left over from the last case are used up first; the balance pays only for the 50 that
    // were lacking.
    EXPECT_EQ(held(WellKnownRow::kA), 0);
    EXPECT_EQ(held(WellKnownRow::kG), 40) << "the 10 missing points";
    EXPECT_EQ(state_.getValue4(archer_), 10);
    EXPECT_EQ(state_.balance, 0);

    LevelUpCommand plain;
    plain.setRow(0, archer_);
    hold(WellKnownRow::kA, 250);
    EXPECT_EQ(run(plain), 0);
    EXPECT_EQ(state_.getLevel(archer_), 3);
    EXPECT_EQ(held(WellKnownRow::kA), 50);
    // Going from 10 to 30 points takes another 20 out of the shared points, which leaves 20 of the
    // 40 there.
    EXPECT_EQ(state_.getValue4(archer_), 30);
    // Old level, new level, the price, the currency left.
    EXPECT_EQ(player_->levels, (std::vector<std::vector<int32_t>>{{1, 2, 100, 0}, {2, 3, 200, 50}}));
    // Two prices cover the levels 1 and 2, so a character at level 3 finds nothing at index 2.
    model().levelUpPrices = {100, 200};
    EXPECT_EQ(plain.check(logic_), 1) << "no price for level 3";
    // Four prices mean that level 4 does have one; the refusal with 5 then comes from the maximum
    // level and not from the length of the list.
    model().levelUpPrices = {100, 200, 300, 400};
    state_.setLevel(archer_, 4);
    EXPECT_EQ(plain.check(logic_), 5) << "the maximum level";
}

TEST_F(ClientCommandsTest, BuyLimitedEventUnit) {
    HomeModelItem& event = addEvent(20);
    event.beforeFlag[0] = 1;
    event.stock() = 5;
    // The price depends on how many units were bought before: the first costs 30, the second 60,
    // and then the list is at its end.
    event.priceLadder = std::make_unique<std::vector<int32_t>>(std::vector<int32_t>{30, 60});
    BuyLimitedEventCommand command;
    struct Case {
        int32_t balance, stock, bought, enabled, code;
    };
    // A balance of 10 is below 30 (2), a stock of 1 is below the step of 2 (3), a switched-off
    // event gives 4, and the counts 2 and -1 point outside the two prices (5).
    for (const Case& c : {Case{10, 5, 0, 1, 2}, Case{100, 1, 0, 1, 3}, Case{100, 5, 0, 0, 4}, Case{100, 5, 2, 1, 5},
                          Case{100, 5, -1, 1, 5}}) {
        state_.balance = c.balance;
        event.stock() = c.stock;
        event.boughtCount() = c.bought;
        event.beforeFlag[0] = c.enabled;
        EXPECT_EQ(command.check(logic_), c.code);
        EXPECT_EQ(run(command), 0) << "a refused purchase still succeeds";
        EXPECT_EQ(state_.balance, c.balance);
        EXPECT_EQ(event.getStock(), c.stock);
    }
    event.beforeFlag[0] = 1;
    event.boughtCount() = 0;
    event.stock() = 5;
    state_.balance = 100;
    EXPECT_EQ(run(command), 0);
    EXPECT_EQ(state_.balance, 70);
    // The stock falls by the configured step for one purchase, here from 5 to 3 and then to 1,
    // while the bought count goes up by one.
    EXPECT_EQ(event.getStock(), 3) << "configuration value 10039 (2) per unit";
    EXPECT_EQ(event.getBoughtCount(), 1);
    EXPECT_EQ(run(command), 0);
    EXPECT_EQ(state_.balance, 10);
    EXPECT_EQ(event.getBoughtCount(), 2);
    EXPECT_EQ(player_->stockSteps, (std::vector<int32_t>{2, 2})) << "only the purchases, with the step";
}

TEST_F(ClientCommandsTest, UnlockItemCases) {
    // knight_charge (row 3 of table 23): param 4, price 2 (Int4).
    const auto* item = DataTables::getRowAs<Table23Data>(23, 3);
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(item->getParam(), 4);
    struct Case {
        int32_t index;
        bool premium;
        int32_t currency, balance, code;
    };
    // Holding 1 of the 2 needed gives 2, another row of the table gives 5, index 99 has no row
    // (1). With the premium flag, 2 held leaves nothing to make up for (6), and a shortfall of 1
    // costs 1, which an empty balance cannot pay (7).
    for (const Case& c : {Case{3, false, 1, 0, 2}, Case{2, false, 9, 0, 5}, Case{99, false, 9, 0, 1},
                          Case{3, true, 2, 0, 6}, Case{3, true, 1, 0, 7}}) {
        hold(WellKnownRow::kA, c.currency);
        state_.balance = c.balance;
        UnlockItemCommand command;
        command.setInt(0, c.index);
        command.setBool(1, c.premium);
        EXPECT_EQ(run(command), c.code) << c.index;
        EXPECT_FALSE(state_.isItemOwnedState(item));
        EXPECT_EQ(held(WellKnownRow::kA), c.currency);
    }
    // Built from the row, the command stores the row's index, since the index is what it carries
    // as its argument. The other cases set that index by hand.
    UnlockItemCommand premium(item, true);
    ASSERT_EQ(premium.getInt(0), 3) << "the row's index";
    hold(WellKnownRow::kA, 1);
    state_.balance = 5;
    EXPECT_EQ(run(premium), 0);
    EXPECT_TRUE(state_.isItemOwnedState(item));
    EXPECT_EQ(held(WellKnownRow::kA), 0);
    EXPECT_EQ(state_.balance, 4) << "ceil(100 x 1 / 250)";
    ASSERT_EQ(context().rows.size(), 1u);
    EXPECT_EQ(context().rows[0], item);
    EXPECT_EQ(player_->unlocked, (std::vector<const GameData*>{item}));
    EXPECT_EQ(events_->replaced, (std::vector<const GameData*>{item})) << "the event sink hears the replacement";
    // The same command is refused with 3 once the item is owned, so a repeated unlock cannot be
    // charged twice.
    EXPECT_EQ(premium.check(logic_), 3);
    ASSERT_FALSE(player_->spent.empty());
    EXPECT_EQ(player_->spent.back().kind, 26);
}

TEST_F(ClientCommandsTest, BuyRowRefusals) {
    const GameData* rowB = wellKnownRow(WellKnownRow::kB);
    struct Case {
        const GameData* row;
        bool owned;
        int code;
    };
    // A row of table 23 and a missing row are both no character to buy (1), a held character gives
    // 4, and the knight gives 6. No case may record a payment, which the test asks after the loop.
    for (const Case& c : {Case{home_fixture::named(23, "archer_base"), false, 1}, Case{archer_, true, 4}, Case{knight_, false, 6},
                          Case{nullptr, false, 1}}) {
        if (c.owned) {
            own(archer_);
        }
        BuyRowCommand command;
        command.setRow(0, c.row);
        command.setRow(1, rowB);
        EXPECT_EQ(run(command), c.code);
    }
    EXPECT_TRUE(player_->spent.empty());
    EXPECT_FALSE(HomeLogic::isRowOfListedClass(knight_)) << "rarity 1";
}

// The premium price of a character is its ladder price, lowered by an offer for the character.
TEST_F(ClientCommandsTest, PriceForRowTakesTheOfferWhenItIsLower) {
    // Eight equal entries, so the test does not depend on which position a character's price is
    // read from.
    model().levelLadder = std::vector<int32_t>(8, 100);
    const int32_t ladder = logic_.getLadderPriceForRow(archer_);
    ASSERT_GT(ladder, 0);
    EXPECT_EQ(logic_.getPriceForRow(archer_), ladder) << "no offer";
    // The offer is set 40 to either side of the ladder price: if the ladder asks 100, an offer of
    // 60 wins and one of 140 is passed over. An offer price of 0 counts as no price, not as a free
    // character.
    RewardBundle& offer = addOffer(7, 0, ladder - 40);
    offer.f7 = true;
    offer.rewards.add(new RewardEntry(3, 1, const_cast<GameData*>(archer_), 0));
    EXPECT_EQ(logic_.getPriceForRow(archer_), ladder - 40);
    EXPECT_EQ(logic_.getPriceForRow(knight_), logic_.getLadderPriceForRow(knight_)) << "the offer is the archer's";
    offer.count = ladder + 40;
    EXPECT_EQ(logic_.getPriceForRow(archer_), ladder) << "a dearer offer does not raise the price";
    offer.count = 0;
    EXPECT_EQ(logic_.getPriceForRow(archer_), ladder) << "an offer without a price asks nothing of its own";
}

TEST_F(ClientCommandsTest, ChooseSlotItemPaysInRowEOrTheBalance) {
    const GameData* choice = home_fixture::named(62, "cached_117"); // price 20
    ASSERT_NE(choice, nullptr);
    own(archer_);
    struct Case {
        const GameData* character;
        bool pay;
        int32_t rowE, balance, code;
    };
    // 10 held against a price of 20 gives 2. With the pay flag, 20 held leaves nothing to make up
    // for (5), and a shortfall of 20 at rate 100 costs 20, which a balance of 19 does not cover
    // (6). Without a character the answer is 1.
    for (const Case& c : {Case{archer_, false, 10, 0, 2}, Case{archer_, true, 20, 99, 5}, Case{archer_, true, 0, 19, 6},
                          Case{nullptr, false, 50, 0, 1}}) {
        hold(WellKnownRow::kE, c.rowE);
        state_.balance = c.balance;
        ChooseSlotItemCommand command;
        command.setRow(0, c.character);
        command.setRow(1, choice);
        command.setBool(3, c.pay);
        EXPECT_EQ(run(command), c.code);
        EXPECT_EQ(held(WellKnownRow::kE), c.rowE);
        EXPECT_EQ(state_.balance, c.balance);
    }
    ChooseSlotItemCommand buy;
    buy.setRow(0, archer_);
    buy.setRow(1, choice);
    buy.setInt(2, 4);
    buy.setBool(3, true);
    // 5 of the price of 20 come from the held row and the remaining 15 from the balance, so both
    // end at exactly 0.
    hold(WellKnownRow::kE, 5);
    state_.balance = 15;
    EXPECT_EQ(run(buy), 0);
    EXPECT_EQ(held(WellKnownRow::kE), 0);
    EXPECT_EQ(state_.balance, 0) << "15 of row E at rate 100";
    EXPECT_TRUE(context().selectionContains(archer_, choice));
    EXPECT_EQ(buy.check(logic_), 3);
    EXPECT_EQ(events_->purchases, 1);

    // Lowers the character below the level that allows selections. The second choice is a
    // different one, because the first is already in the selection and would be refused with 3 for
    // that reason.
    state_.setLevel(archer_, 0);
    ChooseSlotItemCommand low;
    low.setRow(0, archer_);
    low.setRow(1, home_fixture::named(62, "cached_118"));
    hold(WellKnownRow::kE, 100);
    EXPECT_EQ(run(low), 4) << "below the selection level";
}

TEST_F(ClientCommandsTest, SelectionAndRowChoices) {
    const GameData* choice = home_fixture::named(62, "cached_117");
    const GameData* other = home_fixture::named(62, "cached_118");
    SelectionCommand select;
    select.setRow(0, archer_);
    select.setRow(1, choice);
    select.setInt(2, 1);
    EXPECT_EQ(select.check(logic_), 1) << "not in the selection table";
    // Marks the choice as coming from the store, which lifts the demand that it be in the
    // selection already. The run stores the assignment, but the screens are not told of a
    // selection.
    select.setBool(3, true);
    EXPECT_EQ(select.check(logic_), 0) << "from the store";
    EXPECT_EQ(run(select), 0);
    EXPECT_EQ(context().findSlotAssignment(archer_, 1), choice);
    EXPECT_EQ(events_->selections, 0) << "the full check refused";
    EXPECT_EQ(select.check(logic_), 3);
    // A row of table 16 is not a choice at all and gives 4.
    select.setRow(1, home_fixture::named(16, "tower"));
    EXPECT_EQ(select.check(logic_), 4);

    SetRowChoiceCommand assign;
    assign.setRow(0, archer_);
    assign.setRow(1, other);
    assign.setInt(3, 1);
    EXPECT_EQ(run(assign), 2) << "the archer is not owned";
    own(archer_);
    // Slot 256 is out of range and gives 3; the character has to be held first, or the answer
    // would still be 2.
    assign.setInt(3, 256);
    EXPECT_EQ(run(assign), 3);
    assign.setInt(3, 1);
    EXPECT_EQ(run(assign), 0);
    EXPECT_EQ(context().findSlotAssignment(archer_, 1), other);
    // Slot 1 already held the store's choice, so the assignment replaced that link instead of
    // adding a second one.
    EXPECT_EQ(context().rowLinks.size(), 1u);
    EXPECT_EQ(run(assign), 4);
    SetRowChoiceCommand remove;
    remove.setRow(0, archer_);
    remove.setBool(2, true);
    // Nothing is assigned to slot 0, so removing it changes nothing and answers 4, the same code
    // as storing a choice that is already there.
    remove.setInt(3, 0);
    EXPECT_EQ(run(remove), 4);
    remove.setInt(3, 1);
    EXPECT_EQ(run(remove), 0);
    EXPECT_TRUE(context().rowLinks.empty());
    assign.setInt(3, 2);
    EXPECT_EQ(run(assign), 0);
    // With neither a choice nor the remove flag, the command drops the character's assignments
    // whatever their slot. The link in slot 2 goes although no slot is named.
    SetRowChoiceCommand clear;
    clear.setRow(0, archer_);
    EXPECT_EQ(run(clear), 0);
    EXPECT_TRUE(context().rowLinks.empty());
    EXPECT_EQ(run(clear), 4);
    // One number for each run that changed something: store, remove, store, clear. The runs
    // answered with 2, 3 or 4 are absent.
    EXPECT_EQ(events_->rowChoices, (std::vector<int>{1, 2, 1, 3}));
}

TEST_F(ClientCommandsTest, ShuffleDrawsFromTheOwnedCollectedRows) {
    // Two entries of table 23 of the archer: their owner is the archer.
    const GameData* bow = home_fixture::named(23, "archer_base");
    const GameData* sword = home_fixture::named(23, "archer_volley");
    const GameData* owner = progressOwnerOf(bow);
    ASSERT_EQ(owner, archer_);
    ASSERT_EQ(progressOwnerOf(sword), owner);
    progress().setRowAt(0, owner);
    progress().addCollectedRow(bow);
    progress().addCollectedRow(sword);
    // The sword is collected but not owned. The first run takes it off the collected rows, which
    // happens even while the shuffle itself is off.
    progress().rowLists[HomeSettings::kOwnedItems] = {bow};
    ShuffleChosenItemCommand shuffle;
    EXPECT_EQ(run(shuffle), 0) << "without the owner's state flag only the removal happens";
    EXPECT_EQ(progress().rowLists[HomeSettings::kCollectedRows], (std::vector<const GameData*>{bow}));
    // Bit 0x10 of this value in list 7 switches the shuffle on for the character.
    state_.setListValue(7, owner, 0x11, 0);
    progress().rowLists[HomeSettings::kOwnedItems] = {bow, sword};
    progress().addCollectedRow(sword);
    const int32_t before = context().getRandomState();
    EXPECT_EQ(run(shuffle), 0);
    EXPECT_NE(context().getRandomState(), before) << "the draw advances the random state";
    // Two candidates are left, and the current one is taken out before the draw, so the result is
    // fixed whatever the random state says: first the sword, then the bow again.
    EXPECT_EQ(progress().chosenRowOf(owner), sword) << "the current row is never drawn again";
    EXPECT_EQ(run(shuffle), 0);
    EXPECT_EQ(progress().chosenRowOf(owner), bow);
    progress().rowLists[HomeSettings::kOwnedItems].clear();
    EXPECT_EQ(run(shuffle), 2) << "no candidates";
}

TEST_F(ClientCommandsTest, SelectCombinedEntry) {
    // Builds a ladder of two tiers with one slot each. Only the second slot carries an amount, so
    // the test can see that choosing in the last tier hands it over.
    context().ladder = std::make_unique<RewardLadder>();
    RewardLadder& ladder = *context().ladder;
    ladder.head = std::make_unique<RewardLadderStep>();
    for (int t = 0; t < 2; ++t) {
        auto tier = std::make_unique<RewardLadderTier>();
        auto slot = std::make_unique<RewardLadderSlot>();
        slot->reward = std::make_unique<RewardEntry>(1, 5, nullptr, 0); // always of use
        slot->hasAmount = t == 1;
        slot->amount = 77;
        tier->slots.push_back(std::move(slot));
        ladder.head->tiers.push_back(std::move(tier));
    }
    ladder.extraA = 0;
    // Means that no tier has been chosen yet; after a choice it holds that tier's index.
    ladder.extraD = -1;
    struct Case {
        int32_t listIndex, index;
        bool flag;
        int32_t current, code;
    };
    // The first case is refused for its flag (4), and tier 1 is not the current one while extraA
    // is 0 (3). Slots 1 and -1 do not exist (1). Tier -1 equals the stored -1, which counts as
    // chosen already (2).
    for (const Case& c : {Case{0, 0, true, 0, 4}, Case{1, 0, false, 0, 3}, Case{0, 1, false, 0, 1},
                          Case{-1, 0, false, -1, 2}, Case{0, -1, false, 0, 1}}) {
        ladder.extraA = c.current;
        SelectCombinedEntryCommand command;
        command.setInt(0, c.listIndex);
        command.setInt(1, c.index);
        command.setBool(2, c.flag);
        EXPECT_EQ(run(command), c.code);
        EXPECT_EQ(ladder.extraD, -1);
    }
    ladder.extraA = 1;
    SelectCombinedEntryCommand last;
    last.setInt(0, 1);
    EXPECT_EQ(run(last), 0);
    EXPECT_EQ(ladder.extraD, 1);
    EXPECT_EQ(ladder.extraB, 77) << "the amount chosen at the last head index";
    EXPECT_EQ(events_->ladder, (std::vector<std::pair<int32_t, bool>>{{0, false}, {77, false}}));
    // Tier 1 is now the stored one, so asking for it again is refused as a repeat.
    EXPECT_EQ(last.check(logic_), 2);
}

TEST_F(ClientCommandsTest, FeatureEventNeedsTheKindATrackAndTheCounter) {
    FeatureEventCommand command;
    command.setInt(0, 12);
    EXPECT_EQ(command.check(logic_), 1);
    // The kind must be among the model's kinds and a track must exist, and both gaps give 1. Then
    // the counter must be above 0, and an empty one gives 2.
    model().eventKinds = {12};
    EXPECT_EQ(command.check(logic_), 1) << "no track";
    addTrack(1, 0);
    EXPECT_EQ(command.check(logic_), 2);
    progress().headValues[HomeSettings::kCounterA] = 1;
    EXPECT_EQ(run(command), 0);
    EXPECT_EQ(events_->features, (std::vector<int32_t>{12}));
}

TEST_F(ClientCommandsTest, ConvertResourceAndReleaseCostTarget) {
    const GameData* rowB = wellKnownRow(WellKnownRow::kB);
    ConvertResourceCommand convert;
    convert.setRow(0, wellKnownRow(WellKnownRow::kC));
    EXPECT_EQ(run(convert), 2);
    convert.setRow(0, rowB);
    hold(WellKnownRow::kB, 9);
    // Both characters are owned so that none could still be bought, a condition under which the
    // conversion would wait.
    own(archer_);
    own(knight_);
    EXPECT_EQ(run(convert), 3) << "10 of row B per conversion";
    hold(WellKnownRow::kB, 25);
    EXPECT_EQ(run(convert), 0);
    // A conversion takes a fixed 10 and leaves the rest: 25 becomes 15. The other row receives 10
    // x 200 / 100 = 20.
    EXPECT_EQ(held(WellKnownRow::kB), 15);
    EXPECT_EQ(held(WellKnownRow::kD), 20) << "10 at value 10055 (200 percent)";
    // The new rate would give 10 x 5 / 100, less than one whole unit, so the conversion is refused
    // instead of taking 10 for nothing.
    model().addConfigValue(10055, 5);
    EXPECT_EQ(run(convert), 1) << "10 x 5 is below 100";

    ReleaseCostTargetCommand release;
    release.setRow(0, archer_);
    EXPECT_EQ(run(release), 3) << "the archer has no first flag";
    EXPECT_EQ(ReleaseCostTargetCommand().execute(logic_, 3, 0), 1);
}

// The conversion waits while some character can be bought, not while some released one is missing: the
// sample's characters carry no release track, so none has item class 6 and none can be bought.
TEST_F(ClientCommandsTest, ConvertResourceWaitsOnlyWhileACharacterCanBeBought) {
    ConvertResourceCommand convert;
    convert.setRow(0, wellKnownRow(WellKnownRow::kB));
    hold(WellKnownRow::kB, 25);
    ASSERT_TRUE(logic_.isRowReleased(archer_));
    EXPECT_TRUE(logic_.noCharacterPurchasable());
    EXPECT_EQ(convert.check(logic_), 0) << "the released archer is missing, but it is not for sale";

    // Writes the release track into the shared row and puts the old value back when the variable
    // goes out of scope. It needs a name: an unnamed temporary would restore the cell at the end
    // of this statement.
    const home_fixture::ScopedIntCell releaseTrack(findBaseTable23Row(archer_), "Int3", 1); // item class 6
    addTrack(1, 0);
    EXPECT_TRUE(logic_.isCharacterPurchasable(archer_));
    EXPECT_TRUE(logic_.anyCharacterPurchasable());
    EXPECT_EQ(convert.check(logic_), 4) << "the archer can be bought";
    own(archer_);
    EXPECT_TRUE(logic_.noCharacterPurchasable());
    EXPECT_EQ(convert.check(logic_), 0);
}

TEST_F(ClientCommandsTest, ClaimCollectionRewardCountsClaims) {
    // The record starts with two claims earned and one taken. One claim is left, so the first run
    // succeeds and the next one gives 3; a character without a record gives 2.
    context().rowCounters.add(archer_, 2, 1);
    ClaimCollectionRewardCommand claim;
    claim.setRow(0, knight_);
    EXPECT_EQ(run(claim), 2);
    claim.setRow(0, archer_);
    EXPECT_EQ(run(claim), 0);
    EXPECT_EQ(context().rowCounters.at(0)->second, 2);
    EXPECT_EQ(run(claim), 3);
    EXPECT_EQ(events_->collections, 1);
}

TEST_F(ClientCommandsTest, ClaimCollectionRewardHandsTheRewardToTheEventSink) {
    context().rowCounters.add(archer_, 5, 0);
    ClaimCollectionRewardCommand claim;
    claim.setRow(0, archer_);
    claim.setInt(1, 30);
    ASSERT_EQ(run(claim), 0);
    // The same command is sent again with its flag set. The amount of 30 stays, but it now arrives
    // as a reward of type 1 without going through the character's points.
    claim.setBool(2, true);
    ASSERT_EQ(run(claim), 0);
    ASSERT_EQ(events_->claimed.size(), 2u);
    const auto& points = events_->claimed[0];
    EXPECT_EQ(points.type, 41) << "the plain claim gives the character's points";
    EXPECT_EQ(points.value, 30);
    EXPECT_EQ(points.rewardRow, archer_);
    EXPECT_FALSE(points.flag);
    const auto& amount = events_->claimed[1];
    EXPECT_EQ(amount.type, 1) << "the flagged claim gives the amount";
    EXPECT_EQ(amount.value, 30);
    EXPECT_EQ(amount.row, archer_);
    EXPECT_TRUE(amount.flag);
    // Both forms use up a claim of the same record.
    EXPECT_EQ(context().rowCounters.at(0)->second, 2);
}

TEST_F(ClientCommandsTest, PlaceTable68RowChecks) {
    const GameData* pose = home_fixture::named(68, "pose_archer");
    const GameData* free = home_fixture::named(68, "pose_plain");
    ASSERT_NE(pose, nullptr);
    ASSERT_NE(free, nullptr);
    PlaceTable68RowCommand wrongTable;
    wrongTable.setRow(0, home_fixture::named(52, "category_plain"));
    EXPECT_EQ(wrongTable.check(logic_), 1) << "a table-52 row";

    // A row is checked for its position and for its owner. Rows of a character have the positions
    // 0 to 5 and need the character and a place in the set; free rows gain one position for each
    // cached row, so two cached rows allow 0 to 7.
    struct Case {
        const GameData* row;
        int32_t position;
        bool ownArcher, inSet;
        int cachedRows, expected;
        const char* what;
    };
    const Case cases[] = {
        {pose, -1, true, true, 0, 3, "below the first position"},
        {pose, 6, true, true, 5, 3, "a character's rows have six positions, cached rows or not"},
        {pose, 2, false, true, 0, 1, "the archer is not held"},
        {pose, 2, true, false, 0, 1, "not in the row set"},
        {pose, 5, true, true, 0, 0, "in the set"},
        {free, 0, false, false, 0, 0, "a free row needs no place in the set"},
        {free, 6, false, false, 0, 3, "no cached rows: six positions"},
        {free, 7, false, false, 2, 0, "each cached row adds a position to the rows without a character"},
        {free, 8, false, false, 2, 3, "past the cached positions"},
    };
    for (const Case& c : cases) {
        // Holdings, cached rows and the row set are built anew for each case, because a case that
        // succeeds leaves its row in the set with a position.
        state_.setListValue(0, findBaseTable23Row(archer_), c.ownArcher ? 1 : 0, 0);
        state_.setCachedRowCount(c.cachedRows, 0);
        progress().rowPairLists.reset();
        if (c.inSet) {
            progress().rowPairLists = std::make_unique<std::vector<std::unique_ptr<RowPairList>>>();
            progress().rowPairLists->push_back(std::make_unique<RowPairList>());
            progress().rowPairLists->back()->row = c.row;
        }
        PlaceTable68RowCommand place;
        place.setRow(0, c.row);
        place.setInt(1, c.position);
        EXPECT_EQ(place.check(logic_), c.expected) << c.what;
        // A refused run answers -1 whatever the reason; the reason itself can be had only from the
        // check.
        EXPECT_EQ(run(place), c.expected == 0 ? 0 : -1) << c.what;
        EXPECT_EQ(RowSetPlacement::positionOf(progress(), c.row), c.expected == 0 ? c.position : -1) << c.what;
        if (c.expected == 0) {
            // Placing a row where it already is counts as a refusal, so a repeated command does
            // not tell the listeners of a move that did not happen.
            EXPECT_EQ(run(place), -1) << c.what << ": the row already holds the position";
            EXPECT_EQ(place.check(logic_), 4);
        }
    }
}

TEST_F(ClientCommandsTest, PlacingARowMovesTheRowThatHeldThePosition) {
    const GameData* pose = home_fixture::named(68, "pose_plain");
    const GameData* category = home_fixture::named(52, "category_plain");
    const GameData* archerPose = home_fixture::named(68, "pose_archer");
    own(archer_);
    std::vector<std::pair<int32_t, int32_t>> told;
    // The record calls back into a local vector and belongs to the logic, which outlives the test
    // body. The subscription has to be removed under the same owner before the vector is gone.
    logic_.getProgressRecord().add(this, [&told](ProgressChange change, int32_t a, int32_t b) {
        if (change == ProgressChange::kCommandApplied) {
            told.emplace_back(a, b);
        }
    });
    progress().rowPairLists = std::make_unique<std::vector<std::unique_ptr<RowPairList>>>();
    // The free pose row is left out on purpose: the test shows later that placing it is enough to
    // bring it into the set.
    for (const GameData* row : {category, archerPose}) {
        progress().rowPairLists->push_back(std::make_unique<RowPairList>());
        progress().rowPairLists->back()->row = row;
    }
    const auto place68 = [this](const GameData* row, int32_t position) {
        PlaceTable68RowCommand command;
        command.setRow(0, row);
        command.setInt(1, position);
        return run(command);
    };
    const auto place52 = [this](const GameData* row, int32_t position) {
        PlaceTable52RowCommand command;
        command.setRow(0, row);
        command.setInt(1, position);
        return run(command);
    };
    ASSERT_EQ(place52(category, 1), 0);
    ASSERT_EQ(place68(archerPose, 1), 0) << "the archer's rows have positions of their own";
    ASSERT_EQ(place68(pose, 3), 0) << "a free row joins the set";
    EXPECT_TRUE(progress().isExcludedRow(pose));
    ASSERT_EQ(place68(pose, 1), 0);
    EXPECT_EQ(RowSetPlacement::positionOf(progress(), pose), 1);
    // Two rows without a character share one range of positions although they come from different
    // tables. The pose goes from 3 to 1, the category from 1 to 3, and the archer's own position 1
    // is not touched.
    EXPECT_EQ(RowSetPlacement::positionOf(progress(), category), 3) << "the row that held 1 takes the old position";
    EXPECT_EQ(RowSetPlacement::positionOf(progress(), archerPose), 1);
    EXPECT_EQ(RowSetPlacement::rowAt(progress(), nullptr, 1), pose);
    EXPECT_EQ(RowSetPlacement::rowAt(progress(), archer_, 1), archerPose);

    EXPECT_EQ(place52(category, -1), 0) << "-1 takes a table-52 row off its position";
    EXPECT_EQ(RowSetPlacement::positionOf(progress(), category), -1);
    EXPECT_EQ(place52(category, -1), -1) << "nothing to take off";
    EXPECT_EQ(place52(category, 1), 0);
    // The category had no position of its own to hand over this time, so the pose it pushes out of
    // 1 is left without one, where the earlier swap gave the displaced row a new place.
    EXPECT_EQ(RowSetPlacement::positionOf(progress(), pose), -1) << "a row moved by one without a position has none";

    // One pair of command type and position for each placement asked for, 538 for table 52 and 555
    // for table 68. The displaced rows are not told separately, and the refused second removal is
    // missing.
    const std::vector<std::pair<int32_t, int32_t>> expected = {{538, 1}, {555, 1}, {555, 3}, {555, 1}, {538, -1},
                                                               {538, 1}};
    EXPECT_EQ(told, expected);
    ASSERT_EQ(player_->applied.size(), expected.size());
    EXPECT_EQ(player_->applied[2].row, pose);
    EXPECT_EQ(player_->applied[2].value, 3);
    logic_.getProgressRecord().removeOwner(this);
}

TEST_F(ClientCommandsTest, RewardUsefulness) {
    struct Case {
        int32_t type;
        bool ownArcher, expected;
    };
    // A character is of use while the player lacks it, and the entry of type 12 is of no use
    // without the archer. Type 2 is of no use in these cases, types 0 and 44 are.
    for (const Case& c : {Case{3, false, true}, Case{3, true, false}, Case{2, false, false}, Case{0, false, true},
                          Case{44, false, true}, Case{12, false, false}}) {
        state_.setListValue(0, findBaseTable23Row(archer_), c.ownArcher ? 1 : 0, 0);
        const RewardEntry entry(c.type, 1, const_cast<GameData*>(archer_), 0);
        EXPECT_EQ(rewardEvaluateFor(entry, logic_), c.expected) << c.type;
    }
    // A table-52 row of a character the player lacks is of use only when the same bundle grants the
    // character.
    const GameData* category = home_fixture::named(52, "category_archer");
    ASSERT_NE(category, nullptr);
    // Carries no row pointer; the row is found by its index in table 52.
    const RewardEntry clip(19, 1, nullptr, category->getRowIndex());
    state_.setListValue(0, findBaseTable23Row(archer_), 0, 0);
    EXPECT_FALSE(rewardEvaluateFor(clip, logic_));
    RewardBundle bundle;
    bundle.rewards.add(new RewardEntry(2, 1, nullptr, 0));
    bundle.rewards.add(new RewardEntry(3, 1, const_cast<GameData*>(archer_), 0));
    bundle.rewards.add(new RewardEntry(19, 1, nullptr, category->getRowIndex()));
    // Judged alone, the entry was of no use because the archer is missing. With the bundle at
    // hand, the archer two lines above counts as already given.
    EXPECT_TRUE(rewardEvaluate(clip, logic_, &bundle));
    own(archer_);
    EXPECT_TRUE(rewardEvaluateFor(clip, logic_));
    progress().rowPairLists = std::make_unique<std::vector<std::unique_ptr<RowPairList>>>();
    progress().rowPairLists->push_back(std::make_unique<RowPairList>());
    progress().rowPairLists->back()->row = category;
    EXPECT_FALSE(rewardEvaluateFor(clip, logic_)) << "an excluded row";
    state_.setListValue(0, findBaseTable23Row(archer_), 0, 0);
    // The entry at index 0 is of type 2 and is skipped, so the character at index 1 is the first
    // of use. The function returns the entry itself, hence the comparison of pointers.
    EXPECT_EQ(bundleFirstUseful(bundle, logic_), bundle.rewards.at(1));
}

TEST_F(ClientCommandsTest, PremiumPricesFromTheExchangeRow) {
    struct Case {
        int which;
        int32_t amount, premium;
    };
    // Rates of the sample exchange row: 250, 200, 100; a fourth value 10 is the conversion amount.
    for (const Case& c : {Case{0, 1, 1}, Case{0, 250, 100}, Case{0, 251, 101}, Case{1, 3, 2}, Case{2, 15, 15},
                          Case{0, 0, 0}, Case{0, -4, 0}, Case{3, 5, INT32_MAX}, Case{0, INT32_MAX, 858993459}}) {
        EXPECT_EQ(HomeLogic::premiumFor(c.which, c.amount), c.premium) << c.which << "/" << c.amount;
    }
    EXPECT_EQ(HomeLogic::conversionAmount(), 10);
}

// A claimed tier gives the first reward of its row that is of use: a character the player owns is
// passed over for the special reward after it, which applies at once.
TEST_F(ClientCommandsTest, TierClaimsTakeTheFirstUsefulReward) {
    auto* row = DataTables::getRowAs<Table39Data>(39, 0);
    ASSERT_NE(row, nullptr);
    // The row belongs to the shared table, so its rewards are set aside and moved back at the end
    // for the tests that follow.
    std::unique_ptr<RewardEntryList> kept = std::move(row->rewards);
    row->rewards = std::make_unique<RewardEntryList>();
    row->rewards->add(new RewardEntry(3, 1, const_cast<GameData*>(archer_), 0));
    row->rewards->add(new RewardEntry(29, 1, nullptr, 0));
    TierRow tier = TierRow::fromRow(*row);
    tier.kind = 6;
    tier.trackId = 0;
    tier.threshold = 10;
    tier.level = 0;
    // Starts from a copy of the current tiers, since setTierTable replaces the whole table.
    // Without the copy the level thresholds of the fixture would be lost.
    std::vector<TierRow> tiers(logic_.getTierTable().rows());
    tiers.push_back(tier);
    logic_.setTierTable(std::make_unique<IndexedValueTable>(std::move(tiers)));
    // Equal to the tier's threshold, which is enough: a tier counts as reached at its threshold
    // and not just above it.
    progress().headValues[HomeSettings::kBestScoreTotal] = 10;
    own(archer_);
    EXPECT_EQ(logic_.claimTier(6, nullptr, 0, 0), 0);
    EXPECT_EQ(progress().headValues[HomeSettings::kKind6Progress], 2) << "type 29 applies at once";
    EXPECT_EQ(logic_.checkTierClaim(6, nullptr, 0, 0), 1) << "its claim is pending";
    row->rewards = std::move(kept);
}

// Inside an offer some entries answer further questions: whether the offer's kind or the player's
// holdings still make them worth giving.
TEST_F(ClientCommandsTest, EntriesOfUseInsideTheirOffer) {
    // Judges the first entry in an otherwise plain bundle. The optional character is added after
    // it and serves only as company that can change the judgement.
    const auto useful = [this](int32_t type, int32_t bundleKind, int32_t offerType, bool withCharacter) {
        RewardBundle bundle;
        bundle.m = bundleKind;
        bundle.kind = offerType;
        bundle.rewards.add(new RewardEntry(type, 1, nullptr, 0));
        if (withCharacter) {
            bundle.rewards.add(new RewardEntry(3, 1, const_cast<GameData*>(knight_), 0));
        }
        return rewardIsUsefulIn(*bundle.rewards.at(0), logic_, bundle);
    };
    // Nothing owned: listed-class characters are missing. The sample's characters are missing too, but
    // none can be bought (none is tied to a release track, so none has item class 6) unless a case puts
    // the archer on sale: released with track 1. The sample's resource rows A and B require no amount,
    // so the player never has what they require.
    addTrack(1, 0);
    struct Case {
        int32_t type, bundleKind, offerType;
        bool withCharacter, lacksA, lacksB, archerForSale, expected;
        const char* why;
    };
    const Case cases[] = {
        {38, 1, 0, false, true, true, false, true, "a main offer without a character"},
        {38, 1, 0, true, true, true, false, false, "a main offer that also gives a character"},
        {39, 2, 0, false, false, false, false, true, "a main offer"},
        {39, 0, 0, false, true, true, true, true, "a character to buy and row B short"},
        {39, 0, 0, false, true, true, false, false, "characters missing, but none to buy"},
        {41, 1, 0, false, false, false, false, true, "a main offer"},
        {41, 0, 0, false, true, false, false, true, "row A short"},
        {41, 0, 5, false, false, false, false, true, "an offer of type 5 while a character lacks points"},
        {1, 0, 0, false, false, false, false, true, "no further condition"},
        {2, 1, 0, false, true, true, false, false, "never of use"},
    };
    for (const Case& c : cases) {
        // 0 or a very large amount, so that a resource is either clearly short or clearly not,
        // whatever the levels of the held characters ask for.
        hold(WellKnownRow::kA, c.lacksA ? 0 : 1000000);
        hold(WellKnownRow::kB, c.lacksB ? 0 : 1000000);
        // Made anew on each pass and undone at its end, so the archer is for sale only in the
        // cases that ask for it.
        const home_fixture::ScopedIntCell releaseTrack(findBaseTable23Row(archer_), "Int3", c.archerForSale ? 1 : 0);
        ASSERT_EQ(logic_.isCharacterPurchasable(archer_), c.archerForSale) << c.why;
        if (c.type == 41 && c.offerType == 5) {
            // The offer of type 5 needs a held character that still lacks points. The archer is
            // given for this case and taken away again below, because the other cases count on
            // missing characters.
            own(archer_);
        }
        EXPECT_EQ(useful(c.type, c.bundleKind, c.offerType, c.withCharacter), c.expected) << c.type << ": " << c.why;
        state_.setListValue(0, findBaseTable23Row(archer_), 0, 0);
    }
    hold(WellKnownRow::kA, 0);
    hold(WellKnownRow::kB, 0);
    own(archer_);
    own(knight_);
    EXPECT_FALSE(useful(39, 0, 0, false)) << "every character is held";
    EXPECT_FALSE(logic_.hasMissingListedClassCharacter());
    EXPECT_FALSE(useful(38, 0, 0, false)) << "no listed-class character is missing";

    // Type 35: the pose row (index 0, the archer's) is of use only while the cached row is held.
    hold(WellKnownRow::kF, 0);
    EXPECT_FALSE(useful(35, 0, 0, false));
    hold(WellKnownRow::kF, 2);
    EXPECT_TRUE(useful(35, 0, 0, false));

    // The claim of an offer asks it of every entry.
    RewardBundle& offer = addOffer(77, 4, 0);
    offer.consumed = true; // buyable
    offer.rewards.add(new RewardEntry(3, 1, const_cast<GameData*>(archer_), 0));
    EXPECT_EQ(logic_.checkOfferClaim(77), 4) << "the archer is held already";
    state_.setListValue(0, findBaseTable23Row(archer_), 0, 0);
    EXPECT_EQ(logic_.checkOfferClaim(77), 0);
    offer.d = 2;
    // State 2 ends the claim with the same code 4 that an entry of no use gives, so the code alone
    // does not tell the two apart.
    EXPECT_EQ(logic_.checkOfferClaim(77), 4) << "no longer open";
}

TEST_F(ClientCommandsTest, RewardsCoveredByAListOrAPair) {
    progress().rowPairLists = std::make_unique<std::vector<std::unique_ptr<RowPairList>>>();
    progress().rowPairLists->push_back(std::make_unique<RowPairList>());
    progress().rowPairLists->back()->row = home_fixture::named(28, "order_archer");
    // The list is passed in by hand and need not match what the player state says; here nobody is
    // owned there at all.
    const std::vector<const GameData*> owned = {knight_};
    const RewardEntry knight(3, 1, const_cast<GameData*>(knight_), 0);
    const RewardEntry archer(3, 1, const_cast<GameData*>(archer_), 0);
    const RewardEntry noRow(3, 1, nullptr, 0);
    const RewardEntry excluded(25, 1, nullptr, 0);   // order_archer
    const RewardEntry included(25, 1, nullptr, 1);   // order_knight
    const RewardEntry missing(25, 1, nullptr, 99);   // no such row
    const RewardEntry other(4, 1, nullptr, 0);
    struct Case {
        const RewardEntry* entry;
        int32_t enabled;
        bool list, pair;
    };
    // A character without a row and a table-28 index without a row both count as covered. A row
    // counts when it is in the list or in the excluded set. Types other than these two are not
    // covered, and neither is anything while the switch is 0. The pair version looks at type 25
    // alone.
    for (const Case& c : {Case{&knight, 1, true, false}, Case{&archer, 1, false, false}, Case{&noRow, 1, true, false},
                          Case{&excluded, 1, true, true}, Case{&included, 1, false, false},
                          Case{&missing, 1, true, true}, Case{&other, 1, false, false}, Case{&knight, 0, false, false},
                          Case{nullptr, 1, false, false}}) {
        // With 2 in the first place the pair is open and the excluded row is covered; the pair
        // with 1 below covers nothing.
        const IntPair pair{2, 0};
        EXPECT_EQ(rewardIsCoveredByList(c.entry, c.enabled, &progress(), owned), c.list)
            << (c.entry != nullptr ? c.entry->type : -1) << "/" << (c.entry != nullptr ? c.entry->extra : -1);
        EXPECT_EQ(rewardIsCoveredByPair(c.entry, &pair, &progress()), c.pair)
            << (c.entry != nullptr ? c.entry->type : -1) << "/" << (c.entry != nullptr ? c.entry->extra : -1);
    }
    const IntPair closed{1, 0};
    EXPECT_FALSE(rewardIsCoveredByPair(&excluded, &closed, &progress()));
    EXPECT_FALSE(rewardIsCoveredByPair(&excluded, nullptr, &progress()));
    EXPECT_FALSE(rewardIsCoveredByList(&excluded, 1, nullptr, owned)) << "no row set: nothing excluded";
}

// What completing a track gives: a character-points tier converts by track, a claimed tier gives
// nothing, and the list is told before the tiers are marked.
TEST_F(ClientCommandsTest, TrackRewardsOnCompletion) {
    auto* row = DataTables::getRowAs<Table39Data>(39, 0);
    ASSERT_NE(row, nullptr);
    std::unique_ptr<RewardEntryList> kept = std::move(row->rewards);
    row->rewards = std::make_unique<RewardEntryList>();
    row->rewards->add(new RewardEntry(12, 5, nullptr, 0));
    std::vector<TierRow> tiers(logic_.getTierTable().rows());
    // Each track gets the same tier on both ladders, kind 10 and kind 9. The second one counts
    // only for a track marked as premium, so one list of tiers serves both cases.
    for (int32_t track : {13, 14}) {
        TierRow tier = TierRow::fromRow(*row);
        tier.kind = 10;
        tier.trackId = track;
        tier.threshold = 10;
        tier.level = 0;
        tiers.push_back(tier);
        TierRow premium = tier;
        premium.kind = 9;
        tiers.push_back(premium);
    }
    logic_.setTierTable(std::make_unique<IndexedValueTable>(std::move(tiers)));
    addTrack(13, 10);
    addTrack(14, 10);
    progress().findTrack(14)->done = true; // premium: both ladders count
    struct Case {
        int32_t track;
        int expectedCount;
        RewardEntry expected;
    };
    // The stored reward is five character points (type 12). On track 13 it turns into type 1 with
    // twice the value, 10; on track 14 it becomes type 41 with the value kept at 5, once for each
    // of the two ladders.
    for (const Case& c : {Case{13, 1, RewardEntry(1, 10, nullptr, 0)}, Case{14, 2, RewardEntry(41, 5, nullptr, 0)}}) {
        RewardEntryList out;
        logic_.collectDefaultTrackRewards(c.track, out);
        // The list also holds one further entry for each claimable tier beyond the table's own.
        // They are counted apart, so the test checks the converted rewards without fixing their
        // number.
        const int fillers = logic_.countClaimableTiers(10, c.track, 1);
        ASSERT_EQ(out.count(), c.expectedCount + fillers) << c.track;
        for (int i = 0; i < c.expectedCount; ++i) {
            EXPECT_EQ(out.at(i)->type, c.expected.type) << c.track;
            EXPECT_EQ(out.at(i)->value, c.expected.value) << c.track;
        }
    }
    progress().findTrack(13)->complete(logic_);
    ASSERT_EQ(player_->completion.size(), 1u);
    EXPECT_EQ(player_->completion[0].first, 13);
    // If the tiers were marked first, the converted reward would be missing from the count the
    // listener got.
    EXPECT_GE(player_->completion[0].second, 1) << "listed before the tier was marked";
    RewardEntryList after;
    logic_.collectDefaultTrackRewards(13, after);
    EXPECT_EQ(after.count(), logic_.countClaimableTiers(10, 13, 1)) << "the reached tier is claimed now";
    RewardEntryList none;
    logic_.collectDefaultTrackRewards(99, none);
    EXPECT_EQ(none.count(), 0) << "no such track";
    row->rewards = std::move(kept);
}

// An item is its owner's default item when it is the owner's first item; the progress owns it without
// buying it, it is never offered as new and it is a candidate of the chosen-item shuffle.
TEST_F(ClientCommandsTest, TheOwnersDefaultItem) {
    auto* bow = const_cast<Table29Data*>(static_cast<const Table29Data*>(home_fixture::named(29, "bow")));
    auto* sword = const_cast<Table29Data*>(static_cast<const Table29Data*>(home_fixture::named(29, "sword")));
    ASSERT_NE(bow, nullptr);
    ASSERT_NE(sword, nullptr);
    ASSERT_NE(bow->getPartner().get(), nullptr);
    ASSERT_NE(sword->getPartner().get(), nullptr);
    EXPECT_EQ(defaultItemOf(archer_), nullptr) << "the sample items name no character";
    EXPECT_FALSE(progress().ownsItem(bow));
    // Names the archer as owner of both items. These records are shared by the whole suite, which
    // is why the test clears them at the end.
    bow->getPartner().get()->character.set(const_cast<GameData*>(archer_), true);
    sword->getPartner().get()->character.set(const_cast<GameData*>(archer_), true);
    EXPECT_EQ(defaultItemOf(archer_), bow);
    EXPECT_TRUE(isOwnersDefaultItem(bow));
    EXPECT_FALSE(isOwnersDefaultItem(sword));
    EXPECT_FALSE(isOwnersDefaultItem(archer_)) << "not an item";
    EXPECT_TRUE(progress().ownsItem(bow));
    EXPECT_FALSE(progress().ownsItem(sword));
    own(archer_);
    EXPECT_FALSE(logic_.isNewItemAvailable(bow)) << "the default item is never new";

    // Makes the archer the current character. No item was ever collected or bought, so the shuffle
    // can find the bow only through the rule for default items.
    progress().setRowAt(0, archer_);
    state_.setListValue(7, archer_, 0x10, 0); // the shuffle is switched on for the archer
    ShuffleChosenItemCommand shuffle;
    EXPECT_EQ(run(shuffle), 0);
    EXPECT_EQ(progress().chosenRowOf(archer_), bow) << "the only candidate";
    bow->getPartner().get()->character.clear();
    sword->getPartner().get()->character.clear();
}

// A type-20 reward grants the whole group of its table-53 row (main_archer: category_archer of the archer
// and category_plain of no character): every member must still be on offer.
TEST_F(ClientCommandsTest, GroupRewardsAskForEveryMemberOfTheirGroup) {
    const GameData* group = home_fixture::named(53, "main_archer");
    const GameData* plain = home_fixture::named(52, "category_plain");
    ASSERT_NE(group, nullptr);
    ASSERT_NE(plain, nullptr);
    const RewardEntry entry(20, 1, nullptr, group->getRowIndex());
    EXPECT_TRUE(rewardRefersTo(entry, plain)) << "a member other than the row's own table-52 row";
    EXPECT_TRUE(rewardRefersTo(entry, home_fixture::named(52, "category_archer")));
    EXPECT_FALSE(rewardEvaluateFor(entry, logic_)) << "the archer is not owned";
    own(archer_);
    EXPECT_TRUE(rewardEvaluateFor(entry, logic_));
    // The group's other member is enough: a single excluded row makes the whole group of no use,
    // so that no part of it is given twice.
    progress().rowPairLists = std::make_unique<std::vector<std::unique_ptr<RowPairList>>>();
    progress().rowPairLists->push_back(std::make_unique<RowPairList>());
    progress().rowPairLists->back()->row = plain;
    EXPECT_FALSE(rewardEvaluateFor(entry, logic_)) << "one member excluded";
}

// An item reward is of use only while the item passes its item check (its first listed row is there).
TEST_F(ClientCommandsTest, ItemRewardsNeedTheirItemCheck) {
    auto* sword = const_cast<Table29Data*>(static_cast<const Table29Data*>(home_fixture::named(29, "sword")));
    ASSERT_NE(sword, nullptr);
    auto* bow = const_cast<Table29Data*>(static_cast<const Table29Data*>(home_fixture::named(29, "bow")));
    ASSERT_EQ(sword->listedRows.count(), 1);
    // The bow comes first in the table. Without an owner on it, the sword would be the archer's
    // first item, count as owned already and be of no use for a reason this test is not about.
    bow->getPartner().get()->character.set(const_cast<GameData*>(archer_), true); // the default item
    sword->getPartner().get()->character.set(const_cast<GameData*>(archer_), true);
    own(archer_);
    const RewardEntry entry(4, 1, nullptr, sword->getRowIndex());
    EXPECT_TRUE(rewardEvaluateFor(entry, logic_));
    // The row and its typed mark are read before the list is cleared, since both are needed to
    // rebuild the shared list exactly as it was.
    GameData* listed = sword->listedRows.rowAt(0);
    const bool typed = sword->listedRows.isTyped();
    sword->listedRows.clear();
    EXPECT_FALSE(rewardEvaluateFor(entry, logic_));
    sword->listedRows.add(listed, typed);
    bow->getPartner().get()->character.clear();
    sword->getPartner().get()->character.clear();
}

// The home's events reach one receiver, the context's listener, whoever stores the assignment.
TEST_F(ClientCommandsTest, SlotAssignmentsReachTheEventSink) {
    EXPECT_EQ(context().getEventSink(), context().getListener());
    const GameData* choice = home_fixture::named(68, "pose_archer");
    context().setSlotAssignment(archer_, choice, 3);
    context().setSlotAssignment(archer_, nullptr, 3);
    ASSERT_EQ(events_->slotSets.size(), 2u);
    EXPECT_EQ(events_->slotSets[0].item, archer_);
    EXPECT_EQ(events_->slotSets[0].choice, choice);
    EXPECT_EQ(events_->slotSets[0].slot, 3);
    EXPECT_EQ(events_->slotSets[1].choice, nullptr);
    EXPECT_EQ(context().rowLinks.size(), 1u) << "the second replaced the first";
    EXPECT_EQ(events_->selections, 0) << "a stored assignment is not a screen's selection";
    // The context owned the recorder, so events_ must not be read after this line. A sink that
    // ignores what it hears takes its place, which is why storing an assignment still works.
    context().setListener(nullptr);
    context().setSlotAssignment(archer_, choice, 4); // the default sink drops it
    EXPECT_NE(context().getEventSink(), nullptr);
}

// The tier progress text: the numbers of the next tier, the wording with a bonus second reward, and the
// last-tier form (with the level caps on track kind 1).
TEST_F(ClientCommandsTest, TierTextsFromTheTierTable) {
    struct Case {
        int32_t points;
        TierText::Wording wording;
        std::vector<int32_t> values;
    };
    // Track (7, 0): thresholds 0, 10, 30, 60; no rewards.
    for (const Case& c : {Case{15, TierText::kNext, {0, 0, 30, 4, 15}}, Case{10, TierText::kNext, {0, 0, 30, 4, 20}},
                          Case{-5, TierText::kNext, {0, 0, 0, 2, 5}}, Case{60, TierText::kLast, {60}},
                          Case{INT32_MAX, TierText::kLast, {60}}}) {
        const TierText text = tierTextFor(logic_, 7, c.points);
        EXPECT_EQ(text.wording, c.wording) << c.points;
        EXPECT_EQ(text.values, c.values) << c.points;
        EXPECT_FALSE(text.withLevelCaps);
    }
    auto* row = DataTables::getRowAs<Table39Data>(39, 0);
    ASSERT_NE(row, nullptr);
    std::unique_ptr<RewardEntryList> kept = std::move(row->rewards);
    row->rewards = std::make_unique<RewardEntryList>();
    row->rewards->add(new RewardEntry(1, 100, nullptr, 0));
    row->rewards->add(new RewardEntry(17, 7, nullptr, 0));
    TierRow tier = TierRow::fromRow(*row);
    tier.kind = 1;
    tier.trackId = 0;
    tier.threshold = 40;
    tier.level = 0;
    std::vector<TierRow> tiers(logic_.getTierTable().rows());
    tiers.push_back(tier);
    logic_.setTierTable(std::make_unique<IndexedValueTable>(std::move(tiers)));
    TierText bonus = tierTextFor(logic_, 1, 5);
    EXPECT_EQ(bonus.wording, TierText::kNextWithBonus);
    // The bonus value 7 stands before the main reward's 100, although it is the second entry of
    // the row. Then come the threshold 40, the level 0 plus 2, and 40 - 5 = 35 points to go.
    EXPECT_EQ(bonus.values, (std::vector<int32_t>{7, 100, 40, 2, 35}));
    TierText last = tierTextFor(logic_, 1, 40);
    EXPECT_EQ(last.wording, TierText::kLast);
    EXPECT_TRUE(last.withLevelCaps);
    EXPECT_EQ(last.levelCapA, logic_.getConfig(10008));
    EXPECT_EQ(last.levelCapB, logic_.getConfig(10009));
    EXPECT_TRUE(tierTextFor(logic_, 2, 5).values.empty()) << "no such track";
    row->rewards = std::move(kept);

    // Counts the tiers of the level track that are reached: 35 points pass 0, 10 and 30 and give
    // level 3. A level is thus one more than the index of its highest reached tier.
    EXPECT_EQ(tierLevelFor(logic_.getTierTable(), 0), 1);
    EXPECT_EQ(tierLevelFor(logic_.getTierTable(), 35), 3);
    EXPECT_EQ(tierLevelFor(logic_.getTierTable(), -1), 0) << "below the first tier";
}

// The home screen's location filter keeps, in table order, the table-15 rows with the ninth-column flag and
// without the sixth-column one.
TEST_F(ClientCommandsTest, TheHomeLocationFilter) {
    const GameData* first = home_fixture::row(15, 0);
    const GameData* second = home_fixture::row(15, 1);
    ASSERT_TRUE(first != nullptr && second != nullptr && first != second);
    // Collects the rows anew on each call, so it sees the flags as they are at that moment.
    const auto collected = [](const GameData* row) {
        const std::vector<const Table15Data*> rows = collectHomeLocationRows();
        return std::find(rows.begin(), rows.end(), row) != rows.end();
    };
    {
        // Each of the four cells goes back to its old value at the end of the block. The check
        // after the block therefore starts from the sample's own flags.
        home_fixture::ScopedCell<bool> sixthA(first, "Flag2", false);
        home_fixture::ScopedCell<bool> ninthA(first, "Flag3", true);
        home_fixture::ScopedCell<bool> sixthB(second, "Flag2", true);
        home_fixture::ScopedCell<bool> ninthB(second, "Flag3", true);
        EXPECT_TRUE(collected(first));
        EXPECT_FALSE(collected(second)) << "both flags set";
        const std::vector<const Table15Data*> rows = collectHomeLocationRows();
        EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end(), [](const Table15Data* a, const Table15Data* b) {
            return a->getRowIndex() < b->getRowIndex();
        }));
    }
    home_fixture::ScopedCell<bool> ninth(first, "Flag3", false);
    EXPECT_FALSE(collected(first)) << "without the ninth-column flag";
}

// A record's row name sets that table-5 row's count; an unknown name or no player changes nothing.
TEST_F(ClientCommandsTest, SettingARowCountByName) {
    const GameData* gold = home_fixture::named(5, "gold");
    ASSERT_NE(gold, nullptr);
    state_.setListValue(0, gold, 10, 0);
    setRowCount(&state_, String("gold"), 250, 7);
    EXPECT_EQ(state_.getCount(gold), 250);
    // The lookup goes through table 5 alone, so the archer's name finds nothing there and his
    // count stays 0. The three calls that must do nothing are followed by one check of both
    // counts.
    setRowCount(&state_, String("archer"), 5, 7); // a name of another table
    setRowCount(&state_, String("no_such_row"), 5, 7);
    setRowCount(nullptr, String("gold"), 5, 7);
    EXPECT_EQ(state_.getCount(gold), 250);
    EXPECT_EQ(state_.getCount(archer_), 0);
}

TEST_F(ClientCommandsTest, ScreenChoicesOverTheModel) {
    const ReleaseText released = releaseTextFor(logic_, archer_);
    EXPECT_FALSE(released.isShown()) << "a character without a release track has no text";
    EXPECT_FALSE(releaseTextFor(logic_, nullptr).isShown());
    EXPECT_FALSE(releaseTextFor(empty_, archer_).isShown());
    EXPECT_FALSE(context().isRowTooEarly(archer_));
    EXPECT_FALSE(context().isRowNextRelease(archer_));

    EXPECT_FALSE(showNoticeIfConfig6Set(logic_));
    progress().addConfigValue(6, 1);
    EXPECT_TRUE(showNoticeIfConfig6Set(logic_));
    EXPECT_FALSE(showNoticeIfConfig6Set(empty_));

    HomeSelections list;
    EXPECT_FALSE(checkTargetPopupState(-1, nullptr));
    EXPECT_FALSE(checkTargetPopupState(-1, &list)) << "nothing to choose from";
    // A single entry in this list is enough to choose from. The kinds 0, 152 and 161 refuse even
    // then, and they are also among the kinds that block the selection below.
    list.choicesB = std::make_unique<HomeSelections::Entries>();
    list.choicesB->push_back(std::make_unique<SelectionChoice>());
    list.choicesB->back()->row = archer_;
    for (int32_t kind : {-1, 1, 91}) {
        EXPECT_TRUE(checkTargetPopupState(kind, &list)) << kind;
    }
    for (int32_t kind : {0, 152, 161}) {
        EXPECT_FALSE(checkTargetPopupState(kind, &list)) << kind;
    }
    for (int32_t kind : {0, 12, 17, 143, 152, 153, 154, 160, 161}) {
        EXPECT_TRUE(isTargetSelectionBlockedBy(kind)) << kind;
    }
    EXPECT_FALSE(isTargetSelectionBlockedBy(91));
}

// A character released with a later progress track: its release track while too early, the next-release
// wording (premium, reached, the tier that rewards it) one track before, nothing once released.
TEST_F(ClientCommandsTest, ReleaseTextsFollowTheNewestTrack) {
    CsvRow* base = findBaseTable23Row(knight_)->getCsvRow();
    ASSERT_NE(base, nullptr);
    // Puts the knight on track 2. The table is shared, so the last line of the test writes 0 back.
    base->setIntByName("Int3", 2);
    const RewardEntry knight(3, 1, const_cast<GameData*>(knight_), 0);
    // The added tier points at the local reward, so the reward must stay alive as long as the
    // table is asked for it. It makes tier 2 of track 1, at 5 points, the place where the knight
    // is won.
    std::vector<TierRow> tiers(logic_.getTierTable().rows());
    TierRow tier;
    tier.kind = 10;
    tier.trackId = 1;
    tier.threshold = 5;
    tier.level = 2;
    tier.reward = &knight;
    tiers.push_back(tier);
    logic_.setTierTable(std::make_unique<IndexedValueTable>(std::move(tiers)));

    ReleaseText text = releaseTextFor(logic_, knight_);
    EXPECT_EQ(text.kind, ReleaseText::kReleaseTrack) << "no track yet: too early";
    EXPECT_EQ(text.releaseTrack, 2);
    // The knight belongs to track 2 and the newest is now 1, so he is one step away. From here the
    // text speaks of the tier that gives him and no longer of the track number.
    addTrack(1, 0);
    text = releaseTextFor(logic_, knight_);
    EXPECT_EQ(text.kind, ReleaseText::kNextRelease);
    EXPECT_FALSE(text.premium);
    EXPECT_FALSE(text.reached);
    EXPECT_EQ(text.tierIndex, 2);
    // Value and premium mark are raised together, and the text has to show both: 5 points reach
    // the threshold of 5 exactly.
    progress().findTrack(1)->value = 5;
    progress().findTrack(1)->done = true;
    text = releaseTextFor(logic_, knight_);
    EXPECT_TRUE(text.premium);
    EXPECT_TRUE(text.reached);
    addTrack(2, 0);
    EXPECT_FALSE(releaseTextFor(logic_, knight_).isShown()) << "released";
    EXPECT_FALSE(context().isRowTooEarly(knight_));
    EXPECT_FALSE(context().isRowNextRelease(knight_));
    base->setIntByName("Int3", 0);
}

// A character released on track 2: its release state and cycle as the tracks come.
TEST_F(ClientCommandsTest, ReleaseStateAndCycleFollowTheNewestTrack) {
    CsvRow* base = findBaseTable23Row(knight_)->getCsvRow();
    ASSERT_NE(base, nullptr);
    base->setIntByName("Int3", 2);
    const RewardEntry knight(3, 1, const_cast<GameData*>(knight_), 0);
    std::vector<TierRow> tiers(logic_.getTierTable().rows());
    TierRow tier;
    tier.kind = 10;
    tier.trackId = 1;
    tier.threshold = 5;
    tier.level = 2;
    tier.reward = &knight;
    tiers.push_back(tier);
    logic_.setTierTable(std::make_unique<IndexedValueTable>(std::move(tiers)));

    // The expected answers for one moment in the sequence. A lower bound of 5 together with the
    // fixed upper bound of 5 pins the rarity exactly; a bound of 0 leaves it open once the
    // character is released.
    struct Step {
        const char* name;
        int state;
        bool withinCycle, cycleEnd;
        int32_t rarityAtLeast;
    };
    auto check = [&](const Step& s) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(logic_.checkReleaseState(knight_), s.state);
        EXPECT_EQ(logic_.isWithinCycle(knight_), s.withinCycle);
        EXPECT_EQ(logic_.isCycleEnd(knight_), s.cycleEnd);
        EXPECT_GE(logic_.rowRarity(knight_), s.rarityAtLeast);
        EXPECT_LE(logic_.rowRarity(knight_), 5);
    };
    check({"no track yet", 6, true, false, 5});
    addTrack(1, 0);
    check({"the next release, not reached", 1, false, false, 5});
    progress().findTrack(1)->value = 5;
    check({"reached on a free track", 2, false, false, 5});
    progress().findTrack(1)->done = true;
    check({"reached on a premium track", 3, false, false, 5});
    // Takes the points back while the track stays premium, which completes the four combinations:
    // 1 and 0 for not reached, 2 and 3 for reached, each on a free and a premium track.
    progress().findTrack(1)->value = 0;
    check({"premium, not reached", 0, false, false, 5});
    addTrack(2, 0);
    // After the release the state depends on how many characters of item class 6 the player holds
    // against the amount in the knight's own row. The expected value is worked out from the data
    // rather than written down, so other sample values do not upset it.
    const int released = logic_.countOwnedClass6Characters() < findBaseTable23Row(knight_)->getAmount2() ? 5 : 4;
    check({"released", released, false, false, 0});
    // Track 4 is two after the newest one, 2. That is too early again, and unlike the first step
    // it is also the end of the cycle.
    base->setIntByName("Int3", 4);
    check({"the one after next: the cycle's end", 6, true, true, 5});
    base->setIntByName("Int3", 0);
}

TEST_F(ClientCommandsTest, TheContextKnowsItsLogicAndTheModelValue37) {
    EXPECT_EQ(context().getLogic(), &logic_);
    HomeContext loose;
    EXPECT_EQ(loose.getLogic(), nullptr);

    // A missing model and a missing entry both read as 0, which makes this question true by
    // default. The question about value 17 further down is false in the same two situations.
    EXPECT_TRUE(isModelValue37Zero()) << "no current model";
    setCurrentHomeModel(&model());
    EXPECT_TRUE(isModelValue37Zero()) << "no entry: 0";
    model().configValues.push_back({37, 4});
    EXPECT_FALSE(isModelValue37Zero());
    // The current model is a global pointer and this model ends with the test, so the pointer must
    // be reset before the fixture goes.
    setCurrentHomeModel(nullptr);
}

TEST_F(ClientCommandsTest, TheHomeSettingOfTogglesIsTheModelValue17BeingOne) {
    EXPECT_FALSE(isHomeFlag17Set()) << "no current model";
    setCurrentHomeModel(&model());
    EXPECT_FALSE(isHomeFlag17Set()) << "no entry: 0";
    struct Case {
        int32_t value;
        bool set;
    };
    // Only exactly 1 counts as set; 2 and -1 show that the value is not read as a plain yes for
    // anything other than 0.
    for (const Case& c : {Case{0, false}, Case{1, true}, Case{2, false}, Case{-1, false}}) {
        model().configValues.clear();
        model().configValues.push_back({17, c.value});
        EXPECT_EQ(isHomeFlag17Set(), c.set) << c.value;
    }
    model().configValues.clear();
    setCurrentHomeModel(nullptr);
}

TEST_F(ClientCommandsTest, RewardGridLayout) {
    // Mode 1: cells of 40 x 30 grow to 50 x 40; six columns from x = 300 - 25 x 5 = 175.
    const std::vector<RewardGridCell> wide = layoutRewardGrid(1, 8, 40, 30, 600);
    ASSERT_EQ(wide.size(), 8u);
    EXPECT_FLOAT_EQ(wide[0].x, 175);
    // The centre of the first row: half the grown height of 40 and the offset of 15. The second
    // row, starting at index 6, lies 40 lower.
    EXPECT_FLOAT_EQ(wide[0].y, 20 + 15);
    EXPECT_FLOAT_EQ(wide[5].x, 175 + 250);
    EXPECT_FLOAT_EQ(wide[6].x, 175);
    EXPECT_FLOAT_EQ(wide[6].y, 20 + 40 + 15);
    // The touch rectangle starts at its left edge while x is the centre of the cell: 175 - 25 =
    // 150. It covers the grown size of 50 x 40, so neighbouring rectangles meet without a gap.
    EXPECT_FLOAT_EQ(wide[6].touchLeft, 150);
    EXPECT_FLOAT_EQ(wide[6].touchWidth, 50);
    EXPECT_FLOAT_EQ(wide[6].touchHeight, 40);
    // Mode 0 puts the cells in a single column at x 0 and keeps their height of 30. The third one
    // sits at 2 x 30 plus half a cell and the offset of 15, which is 90.
    const std::vector<RewardGridCell> column = layoutRewardGrid(0, 3, 40, 30, 600);
    ASSERT_EQ(column.size(), 3u);
    EXPECT_FLOAT_EQ(column[2].x, 0);
    EXPECT_FLOAT_EQ(column[2].y, 15 + 60 + 15);
    EXPECT_FLOAT_EQ(column[2].touchWidth, 0) << "no touch rectangles in one column";
    // Zero, a negative count and 10001 cells all give an empty layout, so a count that makes no
    // sense does not reserve memory.
    EXPECT_TRUE(layoutRewardGrid(1, 0, 40, 30, 600).empty());
    EXPECT_TRUE(layoutRewardGrid(1, -3, 40, 30, 600).empty());
    EXPECT_TRUE(layoutRewardGrid(1, 10001, 40, 30, 600).empty());
}

TEST_F(ClientCommandsTest, MissionsAreCountedAndMarkedSeen) {
    MarkMissionsSeenCommand seen;
    EXPECT_EQ(run(seen), 0) << "no missions";
    EXPECT_EQ(progress().countMissionsWithValue(3), 0);
    progress().slotBlock = std::make_unique<SettingsSlotBlock>();
    for (int i = 0; i < 3; ++i) {
        auto mission = std::make_unique<SettingsRewardSlot>();
        mission->a = 3;
        // The third mission counts only for a premium track. That is why the same question gives 2
        // first and 3 once the track is marked.
        mission->t2 = i == 2; // premium only
        progress().slotBlock->rewardSlots.push_back(std::move(mission));
    }
    EXPECT_EQ(progress().countMissionsWithValue(3), 2);
    addTrack(1, 0);
    progress().findTrack(1)->done = true; // premium
    EXPECT_EQ(progress().countMissionsWithValue(3), 3);
    EXPECT_EQ(progress().countMissionsWithValue(4), 0);
    EXPECT_EQ(run(seen), 0);
    for (const auto& mission : progress().slotBlock->rewardSlots) {
        EXPECT_TRUE(mission->t1);
    }
    // The first run marked the missions and told the player's side. A second run finds them marked
    // and must stay quiet, so that it does not cause needless screen updates.
    const size_t told = player_->changed.size();
    EXPECT_EQ(run(seen), 0);
    EXPECT_EQ(player_->changed.size(), told) << "nothing new to tell";
}

TEST_F(ClientCommandsTest, NoNewItemsWithoutAnOwnerCharacter) {
    own(archer_);
    EXPECT_FALSE(logic_.isNewItemAvailable(home_fixture::named(29, "bow"))) << "the sample items name no character";
    EXPECT_FALSE(logic_.isNewItemAvailable(archer_)) << "not an item";
    EXPECT_FALSE(logic_.anyNewItemAvailable());
    // Finds no item to give, and answers 0 all the same, with a home and without one.
    UnlockOpenItemsCommand unlock;
    EXPECT_EQ(run(unlock), 0);
    EXPECT_TRUE(progress().rowLists[HomeSettings::kOwnedItems].empty());
    EXPECT_EQ(unlock.execute(empty_, 3, 0), 0);
}

// ---- deliveries ----

class DeliveryRoutinesTest : public ClientCommandsTest {
protected:
    // Builds a new command for each call. Without a row the delivery chooses its own targets, such
    // as the first character that fits or each of them; with a row it is held to that character.
    int deliver(int kind, int32_t amount, const GameData* row = nullptr) {
        DeliveryCommand delivery(kind);
        delivery.setAmount(amount);
        delivery.setRowA(row);
        return delivery.execute(logic_, DeliveryCommand::kExecuteDeliveries, 0);
    }
    // Adds to the current tiers, so several calls build up one ladder on the score track. The tier
    // keeps the pointer it is given, so the caller's reward has to live as long as the table is
    // used.
    void addScoreTier(int32_t threshold, int32_t level, RewardEntry* reward) {
        std::vector<TierRow> tiers(logic_.getTierTable().rows());
        TierRow tier;
        tier.kind = 6;
        tier.threshold = threshold;
        tier.level = level;
        tier.reward = reward;
        tiers.push_back(tier);
        logic_.setTierTable(std::make_unique<IndexedValueTable>(std::move(tiers)));
    }
    bool excluded(int table, const char* name) { return progress().isExcludedRow(home_fixture::named(table, name)); }
};

TEST_F(DeliveryRoutinesTest, ValuesCountsAndOffers) {
    addTrack(2, 40);
    HomeModelItem& event = addEvent(20);
    RewardBundle& claimed = addOffer(1, 0, 0);
    claimed.flag = true;
    RewardBundle& open = addOffer(2, 0, 0);
    struct Case {
        int kind;
        int32_t amount;
    };
    // These kinds touch separate pieces of state, so one loop sends them and the checks follow
    // together. Kind 83 lifts the newest track from 40 to 45, and kind 87 passes over the claimed
    // offer and flags the open one.
    for (const Case& c : {Case{61, 0}, Case{63, 0}, Case{83, 5}, Case{84, 0}, Case{95, 0}, Case{87, 0}}) {
        EXPECT_EQ(deliver(c.kind, c.amount), 0) << c.kind;
    }
    EXPECT_EQ(progress().lateValues[7], 0);
    EXPECT_EQ(progress().lateValues[8], 99999);
    // Kept out of the loop because it writes the same value that the loop must leave at 0.
    EXPECT_EQ(deliver(62, 0), 0);
    EXPECT_EQ(progress().lateValues[7], 100);
    EXPECT_EQ(progress().findTrack(2)->value, 45);
    EXPECT_EQ(event.getStock(), 1);
    EXPECT_EQ(event.getBoughtCount(), 1);
    EXPECT_FALSE(claimed.hasFlagC());
    EXPECT_TRUE(open.hasFlagC());
    // Adding 5 to the largest value must stay at the largest value; a wrapped sum would leave the
    // track with negative points.
    progress().findTrack(2)->value = INT32_MAX;
    EXPECT_EQ(deliver(83, 5), 0);
    EXPECT_EQ(progress().findTrack(2)->value, INT32_MAX) << "saturates";
    EXPECT_EQ(deliver(83, 5), 0);

    HomeLogic bare;
    DeliveryCommand nothing(83);
    EXPECT_EQ(nothing.execute(bare, DeliveryCommand::kExecuteDeliveries, 0), 0) << "nothing without a home";
}

// Kind 87 flags the first open offer and tells the player's side the offer with the character its points
// reward goes to: only characters the player holds whose points are below the maximum level's points.
TEST_F(DeliveryRoutinesTest, FlaggedOfferTellsThePickedPointsCharacter) {
    struct Flagged final : PlayerStateListener {
        std::vector<std::pair<const RewardBundle*, const GameData*>> heard;
        int notices = 0;
        void onOfferFlagged(const RewardBundle& offer, const GameData* picked) override { heard.emplace_back(&offer, picked); }
        void onDeliveryNotice(int32_t, int32_t) override { ++notices; }
    };
    // Taken from the tier table and not written as a number, so the test keeps to the limit even
    // if the thresholds change.
    const int32_t limit = logic_.getTierTable().maxLevelPoints();
    ASSERT_GT(limit, 0);
    state_.setListValue(0, findBaseTable23Row(archer_), 1, 0);
    state_.setListValue(4, archer_, limit, 0); // held, at the limit
    state_.setListValue(0, findBaseTable23Row(knight_), 1, 0);
    state_.setListValue(4, knight_, limit - 1, 0); // held, below
    RewardBundle& claimed = addOffer(1, 0, 0);
    claimed.flag = true;
    RewardBundle& points = addOffer(2, 0, 0);
    points.rewards.add(new RewardEntry(12, 5, nullptr, 0));
    RewardBundle& plain = addOffer(3, 0, 0);
    auto listener = std::make_unique<Flagged>();
    // Installing this listener replaces the fixture's recorder, so player_ is of no use in this
    // test. The pointer is taken before the ownership moves on.
    Flagged* flagged = listener.get();
    state_.setListener(std::move(listener));

    EXPECT_EQ(deliver(87, 0), 0);
    EXPECT_TRUE(points.hasFlagC());
    EXPECT_FALSE(plain.hasFlagC());
    ASSERT_EQ(flagged->heard.size(), 1u);
    EXPECT_EQ(flagged->heard[0].first, &points);
    EXPECT_EQ(flagged->heard[0].second, knight_) << "the one character below the maximum level's points";

    EXPECT_EQ(deliver(87, 0), 0); // the next open offer has no points reward
    EXPECT_TRUE(plain.hasFlagC());
    ASSERT_EQ(flagged->heard.size(), 2u);
    EXPECT_EQ(flagged->heard[1].first, &plain);
    EXPECT_EQ(flagged->heard[1].second, nullptr);

    // With both characters at the limit nobody can use the points. The offer is flagged and told
    // as before, only without a character.
    state_.setListValue(4, knight_, limit, 0);
    // Takes the mark off the points offer, so the next delivery finds it open again. The delivery
    // after that meets no open offer and must tell nothing.
    points.f6 = false;
    EXPECT_EQ(deliver(87, 0), 0);
    ASSERT_EQ(flagged->heard.size(), 3u);
    EXPECT_EQ(flagged->heard[2].second, nullptr) << "every held character at the limit";
    EXPECT_EQ(deliver(87, 0), 0); // nothing left to flag: nothing told
    EXPECT_EQ(flagged->heard.size(), 3u);
    EXPECT_EQ(flagged->notices, 0) << "the offer's own notification, not a plain one";
    state_.setListener(nullptr);
}

TEST_F(DeliveryRoutinesTest, CharacterGrantGivesTheLevelAndTheRows) {
    EXPECT_EQ(deliver(72, 1, knight_), 0);
    EXPECT_EQ(state_.getCount(findBaseTable23Row(knight_)), 1);
    EXPECT_EQ(state_.getLevel(knight_), 4) << "the maximum level";
    EXPECT_EQ(state_.getValue4(knight_), 60) << "the points of the maximum level";
    EXPECT_TRUE(excluded(68, "pose_knight"));
    EXPECT_FALSE(excluded(68, "pose_archer"));
    // Three copies are put in to show that a grant of 0 to a held character does not set the count
    // back to one.
    state_.setListValue(0, findBaseTable23Row(knight_), 3, 0);
    EXPECT_EQ(deliver(72, 0, knight_), 0);
    EXPECT_EQ(state_.getCount(findBaseTable23Row(knight_)), 3) << "a held character keeps its copies";
    // Without a row the delivery looks for a missing character. The knight is held, so the archer
    // is taken, and with amount 0 he starts at level 1 and without his rows.
    EXPECT_EQ(deliver(72, 0), 0) << "the first character the player lacks";
    EXPECT_EQ(state_.getCount(findBaseTable23Row(archer_)), 1);
    EXPECT_EQ(state_.getLevel(archer_), 1);
    EXPECT_FALSE(excluded(52, "category_archer")) << "not all in";
    // The same kind with amount 1 adds what the plain grant left out, although the character is
    // held by now.
    EXPECT_EQ(deliver(72, 1, archer_), 0);
    EXPECT_TRUE(excluded(52, "category_archer")) << "the archer's row of a kind above 0 (its group is 0)";
    EXPECT_FALSE(excluded(52, "category_plain")) << "a row of no character";
}

TEST_F(DeliveryRoutinesTest, UnlockPassesByOption) {
    // The amount is a set of options here, not a quantity: 8 leaves out the named character, and
    // 4, used further down, gives the characters without levels, items and extras.
    EXPECT_EQ(deliver(23, 8, archer_), 0) << "everything but the archer";
    EXPECT_EQ(state_.getCount(findBaseTable23Row(archer_)), 0);
    EXPECT_EQ(state_.getCount(findBaseTable23Row(knight_)), 1);
    EXPECT_EQ(state_.getLevel(knight_), 4);
    EXPECT_EQ(held(WellKnownRow::kF), 5);
    EXPECT_TRUE(excluded(28, "order_knight"));
    EXPECT_FALSE(excluded(28, "order_archer"));
    EXPECT_TRUE(excluded(76, "badge_red")) << "table 76 is not left out for the character";
    const RowGroup* knight = context().findRowGroup(knight_, false);
    ASSERT_NE(knight, nullptr);
    EXPECT_EQ(knight->rows.size(), 5u) << "every choice of table 62 applies to the knight";
    EXPECT_EQ(knight->second, home_fixture::named(62, "cached_117"));
    EXPECT_EQ(knight->third, home_fixture::named(62, "cached_118"));
    // Kind 118 empties the group and its two chosen rows but keeps the group itself, so looking it
    // up still gives an object. Kind 117 raises the levels and fills the groups again.
    EXPECT_EQ(deliver(118, 0), 0);
    EXPECT_TRUE(context().findRowGroup(knight_, false)->rows.empty());
    EXPECT_EQ(context().findRowGroup(knight_, false)->second, nullptr);

    EXPECT_EQ(deliver(23, 4), 0) << "no level, no items, no extras";
    EXPECT_EQ(state_.getCount(findBaseTable23Row(archer_)), 1);
    EXPECT_EQ(state_.getLevel(archer_), 1);
    EXPECT_EQ(deliver(117, 0), 0);
    EXPECT_EQ(state_.getLevel(archer_), 4);
    EXPECT_EQ(context().findRowGroup(archer_, false)->rows.size(), 5u);
}

TEST_F(DeliveryRoutinesTest, GroupRowsJoinTheExcludedSetForHeldCharacters) {
    // The amount names a group: 1 is the archer's pose and 2 the knight's. Nothing happens while
    // the character is not held, which is why the first delivery has no effect.
    EXPECT_EQ(deliver(146, 1), 0);
    EXPECT_FALSE(excluded(68, "pose_archer")) << "the archer is not held";
    own(archer_);
    own(knight_);
    EXPECT_EQ(deliver(146, 1, knight_), 0);
    EXPECT_FALSE(excluded(68, "pose_archer")) << "only the knight's rows";
    EXPECT_EQ(deliver(146, 1), 0);
    EXPECT_TRUE(excluded(68, "pose_archer"));
    EXPECT_FALSE(excluded(68, "pose_knight")) << "group 2";
    // Kind 124 does the same for table 52 and takes in the row without a character as well, where
    // no holding is needed.
    EXPECT_EQ(deliver(124, 0), 0);
    EXPECT_TRUE(excluded(52, "category_archer"));
    EXPECT_TRUE(excluded(52, "category_plain")) << "a row without a character";
    // The set is a plain vector and would accept a row twice, so its size is what shows that the
    // second delivery added nothing.
    const size_t before = progress().rowPairLists->size();
    EXPECT_EQ(deliver(124, 0), 0);
    EXPECT_EQ(progress().rowPairLists->size(), before) << "each row once";
}

TEST_F(DeliveryRoutinesTest, ScoresAndTheScoreTotal) {
    own(archer_);
    RewardEntry special(29, 1, nullptr, 0);
    addScoreTier(100, 0, nullptr);
    addScoreTier(300, 1, &special);
    // A score has to match a tier's threshold exactly: 150 lies between 100 and 300 and is
    // refused, not rounded down to 100.
    EXPECT_EQ(deliver(129, 150), 0);
    EXPECT_EQ(state_.getCharacterScore(archer_), 0) << "no tier at 150";
    EXPECT_EQ(deliver(129, 100), 0);
    EXPECT_EQ(state_.getCharacterScore(archer_), 100);
    EXPECT_EQ(progress().headValues[HomeSettings::kScoreTotal], 100);
    EXPECT_EQ(progress().headValues[HomeSettings::kBestScoreTotal], 100);
    EXPECT_EQ(progress().headValues[HomeSettings::kKind6Progress], 2);
    EXPECT_EQ(deliver(25, -30), 0);
    // The total follows the change of -30 to 70 while the character's score and the best total
    // stay at 100.
    EXPECT_EQ(progress().headValues[HomeSettings::kScoreTotal], 70);
    EXPECT_EQ(progress().headValues[HomeSettings::kBestScoreTotal], 100) << "the best never falls";
    EXPECT_EQ(state_.getListValue(2, archer_), 100);
    std::vector<std::vector<int32_t>> kept; // kind, tier index, reward type
    logic_.getProgressRecord().add(this, [&](ProgressChange change, int32_t a, int32_t b) {
        if (change == ProgressChange::kTierKept) {
            const RewardEntry* reward = logic_.getProgressRecord().reward();
            kept.push_back({a, b, reward != nullptr ? reward->type : -1});
        }
    });
    // Amount 1 only tells the special reward of the next tier; amount 2 also claims the tier. The
    // claim does not ask for its threshold, since the best total is 100 and the tier stands at
    // 300.
    EXPECT_EQ(deliver(125, 1), 0);
    EXPECT_EQ(progress().headValues[HomeSettings::kKind6Progress], 2) << "only 2 claims the tier";
    EXPECT_EQ(player_->specials, std::vector<int32_t>{29}) << "the special reward is told either way";
    EXPECT_TRUE(player_->tierClaims.empty());
    EXPECT_EQ(deliver(125, 2), 0);
    EXPECT_EQ(progress().headValues[HomeSettings::kKind6Progress], 3) << "the type-29 tier at level 1";
    EXPECT_EQ(player_->specials, (std::vector<int32_t>{29, 29}));
    // The player's side hears the tier as its level plus 2, here 1 + 2 = 3, the same number the
    // stored progress shows. The progress record below names the level itself, 1.
    EXPECT_EQ(player_->tierClaims, (std::vector<std::vector<int32_t>>{{6, 3, 0}}));
    EXPECT_EQ(kept, (std::vector<std::vector<int32_t>>{{6, 1, 29}})) << "the finished step: kind, tier, its reward";
    logic_.getProgressRecord().removeOwner(this);
    EXPECT_EQ(deliver(172, 0), 0);
    EXPECT_EQ(state_.getCharacterScore(archer_), 0);
    EXPECT_EQ(state_.getListValue(2, archer_), 0);
    EXPECT_EQ(progress().headValues[HomeSettings::kBestScoreTotal], 0);
    // The reset leaves a mark in the settings under key 1, besides taking the scores and the best
    // total back to 0.
    EXPECT_EQ(progress().getConfigValue(1, 0), 1);
}

TEST_F(DeliveryRoutinesTest, QueueDrawsAndFullGrant) {
    const int32_t seed = context().getRandomState();
    EXPECT_EQ(deliver(132, 0), 0);
    ASSERT_EQ(state_.getQueueLength(PlayerState::kQueueList), 1);
    const int32_t drawn = state_.getQueueValue(PlayerState::kQueueList, 0);
    EXPECT_GE(drawn, 50);
    EXPECT_LE(drawn, 99);
    // Works on a copy of the earlier state and repeats the draw by hand: 50 plus a number below
    // 50. Equal states afterwards show that the delivery drew exactly once.
    int32_t again = seed;
    EXPECT_EQ(50 + BattleRandom::next(again, 50), drawn) << "the home's random state decides";
    EXPECT_EQ(context().getRandomState(), again);

    state_.balance = 5;
    own(archer_);
    // One delivery that runs many grants. The balance rises from 5 to 1005 and the added 1000 also
    // count as paid; the knight, who was missing, is there afterwards, and the archer stands at
    // the highest level.
    EXPECT_EQ(deliver(154, 0), 0);
    EXPECT_EQ(state_.balance, 1005);
    EXPECT_EQ(state_.paidBalance, 1000);
    EXPECT_EQ(held(WellKnownRow::kG), 200) << "two starter grants";
    EXPECT_EQ(progress().headValues[HomeSettings::kCounterA], 300);
    EXPECT_EQ(state_.getLevel(archer_), 4);
    EXPECT_EQ(state_.getCount(findBaseTable23Row(knight_)), 1) << "the character grants";
    EXPECT_EQ(state_.getCharacterScore(archer_), 160);
}

TEST_F(DeliveryRoutinesTest, CharacterRecords) {
    own(archer_);
    own(knight_);
    // Without a row this goes to the first held character only, the archer; the knight has no
    // record until a delivery names him.
    EXPECT_EQ(deliver(177, 500), 0);
    ASSERT_EQ(context().rowCounters.size(), 1u);
    EXPECT_EQ(context().rowCounters.at(0)->row, archer_);
    EXPECT_EQ(context().rowCounters.at(0)->first, 500);
    EXPECT_EQ(deliver(177, 500), 0);
    EXPECT_EQ(context().rowCounters.at(0)->first, 550) << "capped at value 10008";
    EXPECT_EQ(deliver(179, 0, knight_), 0);
    ASSERT_EQ(context().rowCounters.size(), 2u);
    EXPECT_EQ(context().rowCounters.at(1)->first, 550);
    EXPECT_EQ(deliver(178, 0), 0);
    EXPECT_TRUE(context().rowCounters.empty());
    // Amount 1 without a row raises each held character to the cap. The records had been cleared
    // just before, so both rise by the full 550.
    EXPECT_EQ(deliver(179, 1), 0);
    EXPECT_EQ(context().rowCounters.size(), 2u);
    using Raises = std::vector<std::pair<const GameData*, int32_t>>;
    EXPECT_EQ(events_->recordRaises, (Raises{{archer_, 500}, {archer_, 50}, {knight_, 550}, {archer_, 550}, {knight_, 550}}))
        << "each raise by what it added";
    EXPECT_EQ(deliver(179, 1), 0);
    EXPECT_EQ(events_->recordRaises.size(), 5u) << "records at the cap do not rise";
}

// A delivery pushed by the server (24111's body) is read and applied at once by the ticker, never queued.
TEST_F(DeliveryRoutinesTest, PushedDeliveriesApplyThroughTheTicker) {
    DeliveryCommand grant(141);
    ByteStream stream;
    CommandFactory::writeCommand(stream, grant);
    stream.rewindForReading();
    std::unique_ptr<Command> pushed = readPushedCommand(stream);
    ASSERT_NE(pushed, nullptr);
    EXPECT_EQ(pushed->getType(), kDeliveryCommandType);
    HomeTicker ticker(logic_, nullptr);
    EXPECT_TRUE(ticker.applyDelivery(std::move(pushed)));
    EXPECT_EQ(held(WellKnownRow::kC), 100);
    EXPECT_TRUE(logic_.getCommandManager().getPending().empty());

    ByteStream server;
    std::unique_ptr<Command> note = CommandFactory::getInstance().create(ServerProgressFixedIntCommand::kType);
    CommandFactory::writeCommand(server, *note);
    server.rewindForReading();
    std::unique_ptr<Command> command = readPushedCommand(server);
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->getType(), ServerProgressFixedIntCommand::kType);

    ByteStream client;
    CommandFactory::writeCommand(client, EmptyCommand());
    client.rewindForReading();
    std::unique_ptr<Command> injected = readPushedCommand(client);
    ASSERT_NE(injected, nullptr) << "the server may inject a client command too";
    EXPECT_EQ(injected->getType(), EmptyCommand::kType);

    const std::string bytes(stream.getData(), static_cast<size_t>(stream.getLength()));
    // Cuts the body at each length from 0 to one byte short of the whole. Every such piece must be
    // refused, so a half-received delivery is not carried out in part.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        ByteStream shortened(bytes.data(), static_cast<int>(cut));
        EXPECT_EQ(readPushedCommand(shortened), nullptr) << cut;
    }
}

// ---- events ----

TEST_F(ClientCommandsTest, EventAvailabilityByKind) {
    model().eventKinds = {3, 7, 9, 10, 12, 20};
    progress().headValues[HomeSettings::kBestScoreTotal] = 5000;
    struct Case {
        int32_t kind, offerCount, state;
        bool expected;
    };
    // An event needs its kind in the model's list, an offer count above 0 and a state below 2.
    // Kind 4 is not in the list. Kinds 9 and 20 are listed and still refused, kind 9 because its
    // feature is locked until the conditions tested below are met.
    for (const Case& c : {Case{3, 1, 0, true}, Case{3, 0, 0, false}, Case{3, 1, 2, false}, Case{4, 1, 0, false},
                          Case{7, 1, 1, true}, Case{9, 1, 0, false}, Case{10, 1, 0, true}, Case{12, 1, 0, true},
                          Case{20, 1, 0, false}}) {
        HomeModelItem event;
        event.head[1] = c.kind;
        event.offerCount() = c.offerCount;
        event.state() = c.state;
        EXPECT_EQ(logic_.isEventAvailable(event), c.expected) << c.kind;
    }
    HomeModelItem nine;
    nine.head[1] = 9;
    nine.offerCount() = 1;
    model().configValues.push_back({35, 0});
    EXPECT_TRUE(logic_.isFeatureLocked(9)) << "no item of param 4 owned";
    const GameData* charge = DataTables::getRow(23, 3); // knight_charge, param 4
    // Marks the item as owned in list 6. Owning it is not enough: the model must also give a value
    // under the item's global id, which is added after the two checks.
    state_.setListValue(6, charge, 1, 0);
    EXPECT_TRUE(logic_.isFeatureLocked(9)) << "an owned item of param 4 the model gives no value";
    EXPECT_FALSE(logic_.isEventAvailable(nine));
    model().configValues.push_back({charge->getGlobalId(), 2});
    EXPECT_FALSE(logic_.isFeatureLocked(9));
    EXPECT_TRUE(logic_.isEventAvailable(nine));
    HomeModelItem ten;
    ten.head[1] = 10;
    ten.offerCount() = 1;
    // Value 22 set to 0 switches kind 10 off, although the case above found it available without
    // such an entry. An absent entry is therefore not the same as 0 here.
    model().configValues.push_back({22, 0});
    EXPECT_FALSE(logic_.isEventAvailable(ten));
    progress().headValues[HomeSettings::kBestScoreTotal] = 0;
    EXPECT_TRUE(logic_.isFeatureLocked(10)) << "below value 10043";
    // Setting 6 opens the feature in spite of a best score of 0.
    progress().addConfigValue(6, 1);
    EXPECT_FALSE(logic_.isFeatureLocked(10));
}

// The best score a feature kind needs: three kinds from the model's values, the others from the unlock
// tier (track (6, 0), reward type 13) whose sub-value is the kind; kind 33 is looked up as 7.
TEST_F(ClientCommandsTest, FeatureLimitsByKind) {
    model().configValues.push_back({10036, 111});
    model().configValues.push_back({10049, 333});
    RewardEntry unlocks7(13, 7, nullptr, 0);
    RewardEntry unlocks9(13, 9, nullptr, 0);
    // Starts from an empty list, unlike the other tests, so that these two unlock tiers are the
    // only ones to be found.
    std::vector<TierRow> tiers;
    for (const auto& [reward, threshold] : {std::pair{&unlocks7, 700}, std::pair{&unlocks9, 900}}) {
        TierRow tier;
        tier.kind = 6;
        tier.threshold = threshold;
        tier.level = threshold / 100;
        tier.reward = reward;
        tiers.push_back(tier);
    }
    logic_.setTierTable(std::make_unique<IndexedValueTable>(std::move(tiers)));
    struct Case {
        int32_t kind, limit;
    };
    // Kinds 12 and 17 come from the model's values. Kind 33 shares the tier of kind 7 and gets
    // 700. Kind 8 has neither a value nor a tier and needs no score.
    for (const Case c : {Case{12, 111}, Case{17, 333}, Case{7, 700}, Case{33, 700}, Case{9, 900}, Case{8, 0}}) {
        EXPECT_EQ(logic_.getLimitForType(c.kind), c.limit) << c.kind;
    }
}

TEST_F(ClientCommandsTest, LimitedEventRemainingAndTheLocalEventList) {
    HomeModelItem& event = addEvent(20);
    // What remains is the number of prices left: 3 - 0, then 3 - 1. A price of 0 ends the sale
    // early, so after two purchases the answer is 0 and not 1.
    event.priceLadder = std::make_unique<std::vector<int32_t>>(std::vector<int32_t>{10, 20, 0});
    EXPECT_EQ(model().getLimitedEventRemaining(event), 0) << "disabled";
    event.beforeFlag[0] = 1;
    EXPECT_EQ(model().getLimitedEventRemaining(event), 3);
    event.boughtCount() = 1;
    EXPECT_EQ(model().getLimitedEventRemaining(event), 2);
    event.boughtCount() = 2;
    EXPECT_EQ(model().getLimitedEventRemaining(event), 0) << "the next price is 0";

    // Building the local list replaces the model's events. The reference event refers to an object
    // of the old list and must not be used from here on.
    context().buildLocalEventsSeeded(3, 4);
    ASSERT_FALSE(model().events.empty());
    int fourteen = 0;
    for (const auto& built : model().events) {
        EXPECT_NE(built->getKind(), 20) << "the old list is gone";
        if (built->getKind() == 14) {
            ++fourteen;
            EXPECT_EQ(built->getOfferCount(), 0);
        } else if (built->getKind() != 15) {
            EXPECT_EQ(built->getOfferCount(), 10);
            EXPECT_EQ(built->getState(), 2);
        }
    }
    EXPECT_EQ(fourteen, 1);
    const size_t first = model().events.size();
    context().buildLocalEventsSeeded(3, 4);
    EXPECT_EQ(model().events.size(), first) << "the same seeds build the same list";
    // The variant is static and would reach the following tests, so it is set back to 0 at the
    // end.
    HomeContext::setLocalEventVariant(1);
    context().buildLocalEvents();
    EXPECT_EQ(model().events.size(), first - 2) << "an odd variant moves kinds 16 and 17 to the second list";
    HomeContext::setLocalEventVariant(0);
}

// The local list's feature events carry their six values, and the events of kinds 14 and 15 their reward
// blocks; the whole list travels through the model's wire form unchanged.
TEST_F(ClientCommandsTest, LocalEventSubRecordsAndTheirWireForm) {
    context().buildLocalEventsSeeded(3, 4);
    std::map<int32_t, const HomeModelItem*> byKind;
    for (const auto& built : model().events) {
        // emplace keeps the first event of a kind and ignores later ones. The pointers lead into
        // the model's list and hold until that list is built again.
        byKind.emplace(built->getKind(), built.get());
    }
    struct SixCase {
        int32_t kind;
        std::array<int32_t, 6> values;
        int32_t beside;
    };
    for (const SixCase& c : {SixCase{16, {3, 1, 2, 4, 2, 3}, 1}, SixCase{17, {7, 3, 0, 9, 5, 0}, 2}}) {
        // Asked before the indexed access, because operator[] on a missing kind would insert a
        // null pointer that the next line follows.
        ASSERT_TRUE(byKind.count(c.kind)) << c.kind;
        const HomeModelItem& event = *byKind[c.kind];
        ASSERT_NE(event.sixInts, nullptr) << c.kind;
        EXPECT_EQ(event.sixInts->values, c.values) << c.kind;
        EXPECT_EQ(event.sixIntsValue, c.beside) << c.kind;
        EXPECT_EQ(event.rewardBlock, nullptr) << c.kind;
    }
    ASSERT_TRUE(byKind.count(14) && byKind.count(15));
    const ItemRewardBlock* block14 = byKind[14]->rewardBlock.get();
    const ItemRewardBlock* block15 = byKind[15]->rewardBlock.get();
    ASSERT_NE(block14, nullptr);
    ASSERT_NE(block15, nullptr);
    for (const ItemRewardBlock* block : {block14, block15}) {
        EXPECT_EQ(block->first, 2);
        EXPECT_EQ(block->second, 0);
        EXPECT_EQ(block->third, 10000);
    }
    EXPECT_TRUE(block15->slots.empty());
    EXPECT_TRUE(block15->kindValues.empty());
    ASSERT_EQ(block14->slots.size(), 3u);
    // Kind and amount that each of the three slots must carry, in slot order. Behind each of them
    // stands the same reward.
    const std::array<std::pair<int32_t, int32_t>, 3> pairs = {{{1, 25}, {2, 12}, {4, 10}}};
    for (size_t i = 0; i < pairs.size(); ++i) {
        const RewardSlot& slot = *block14->slots[i];
        ASSERT_NE(slot.kindAmount, nullptr);
        EXPECT_EQ(slot.kindAmount->kind, pairs[i].first);
        EXPECT_EQ(slot.kindAmount->amount, pairs[i].second);
        ASSERT_NE(slot.reward, nullptr);
        EXPECT_EQ(slot.reward->type, 25) << "a score reward by its table-28 row index";
        EXPECT_EQ(slot.reward->value, 1);
        EXPECT_EQ(slot.reward->extra, 0);
    }
    const DataTable* ranks = DataTables::getTable(58);
    ASSERT_NE(ranks, nullptr);
    ASSERT_GT(ranks->rowCount(), 0);
    // One value for each row of table 58, in table order, worth 1000 times its place: 1000 for the
    // first row, 2000 for the second.
    ASSERT_EQ(block14->kindValues.size(), static_cast<size_t>(ranks->rowCount()));
    for (int i = 0; i < ranks->rowCount(); ++i) {
        EXPECT_EQ(block14->kindValues[static_cast<size_t>(i)].kind,
                  DataTables::getRowAs<Table58Data>(58, i)->getOrdinal());
        EXPECT_EQ(block14->kindValues[static_cast<size_t>(i)].value, 1000 * (i + 1));
    }

    // Writes the model, reads it into a new one and writes that again. Equal bytes stand for equal
    // content without comparing field by field, and no bytes left over means that the reader took
    // exactly what the writer wrote.
    ByteStream out;
    model().encode(out);
    const test::Bytes bytes = test::bytesOf(out);
    ByteStream in = test::readerOf(bytes);
    HomeModel copy;
    copy.decode(in);
    ASSERT_FALSE(in.hasFailed());
    EXPECT_EQ(in.getRemainingBytes(), 0);
    ByteStream again;
    copy.encode(again);
    EXPECT_EQ(test::bytesOf(again), bytes);
    ASSERT_EQ(copy.events.size(), model().events.size());
}

// Each new command's byte form reads back to the same bytes, and a cut-off form is refused.
TEST_F(ClientCommandsTest, EncodingRoundTrip) {
    for (int32_t type : {503, 505, 515, 519, 520, 531, 540, 543, 545, 550, 554, 557, 558, 560, 564, 566, 568, 569}) {
        // The second argument varies the contents from type to type, so that the commands do not
        // all carry the same values.
        std::unique_ptr<Command> command = command_fixture::filled(type, type % 7);
        const std::string bytes = command_fixture::bytesOf(*command);
        ByteStream in(bytes.data(), static_cast<int>(bytes.size()));
        std::unique_ptr<Command> copy = CommandFactory::getInstance().decodeCommand(in, false, false);
        ASSERT_NE(copy, nullptr) << type;
        EXPECT_EQ(copy->getType(), type);
        EXPECT_EQ(command_fixture::bytesOf(*copy), bytes) << type;
        // Forms of up to two bytes are left out of the cut. For the others the last byte is taken
        // away, and either sign of failure will do: no command at all, or a stream that reports a
        // failed read.
        if (bytes.size() > 2) {
            ByteStream cut(bytes.data(), static_cast<int>(bytes.size()) - 1);
            std::unique_ptr<Command> refused = CommandFactory::getInstance().decodeCommand(cut, false, false);
            EXPECT_TRUE(refused == nullptr || cut.hasFailed()) << type;
        }
    }
}

} // namespace
} // namespace ql

#include "data/rows/CharacterData.h"
#include "home/ProgressRecord.h"

namespace ql {
namespace {

// What the purchase, level and claim commands tell the logic's progress record, in order.
TEST_F(ClientCommandsTest, CommandsTellTheProgressRecordWhatTheyChanged) {
    std::vector<std::array<int32_t, 3>> heard;
    std::vector<int32_t> keptRewardTypes;
    std::vector<void*> claimTargets;
    HomeProgressRecord& record = logic_.getProgressRecord();
    // Stores each notice as its number and two arguments. The kept reward and the claim target can
    // be asked from the record while it is telling of the change, so they are read inside the
    // callback; the target is null again afterwards.
    record.add(this, [&](ProgressChange change, int32_t a, int32_t b) {
        heard.push_back({static_cast<int32_t>(change), a, b});
        if (change == ProgressChange::kTierKept) {
            keptRewardTypes.push_back(record.reward() != nullptr ? record.reward()->type : -1);
        }
        if (change == ProgressChange::kClaimCounter) {
            claimTargets.push_back(record.target());
        }
    });
    // Fills in 0 for arguments that are not given, as the record does for changes that carry fewer
    // than two.
    const auto of = [](ProgressChange change, int32_t a = 0, int32_t b = 0) {
        return std::array<int32_t, 3>{static_cast<int32_t>(change), a, b};
    };

    // An item unlock records (character, item) before and after the item is selected.
    const auto* item = DataTables::getRowAs<Table23Data>(23, 3);
    ASSERT_NE(item, nullptr);
    const int32_t character = item->getReferencedRow().get()->getGlobalId();
    UnlockItemCommand unlock;
    unlock.setInt(0, 3);
    hold(WellKnownRow::kA, 5);
    ASSERT_EQ(run(unlock), 0);
    EXPECT_EQ(heard, (std::vector<std::array<int32_t, 3>>{of(ProgressChange::kRowRecorded, character, item->getGlobalId()),
                                                         of(ProgressChange::kRowRecorded, character, item->getGlobalId())}));

    // A level-up records the character; the first owned character at the param-5 unlock level is reported
    // (level 2 here), the selection level (3) not yet.
    std::vector<TierRow> tiers;
    for (int32_t level = 0; level < 4; ++level) {
        TierRow tier;
        tier.kind = 7;
        tier.threshold = level * 10;
        tier.level = level;
        // A tier's level is one below the character level it stands for. Key 1 at tier 1 therefore
        // unlocks something at level 2, and key 3 at tier 2 sets the selection level to 3.
        tier.unlockKey = level == 1 ? 1 : level == 2 ? 3 : 0;
        tiers.push_back(tier);
    }
    logic_.setTierTable(std::make_unique<IndexedValueTable>(std::move(tiers)));
    model().levelUpPrices = {100, 200, 300};
    own(archer_);
    hold(WellKnownRow::kA, 1000);
    hold(WellKnownRow::kG, 50);
    heard.clear();
    LevelUpCommand levelUp;
    levelUp.setRow(0, archer_);
    ASSERT_EQ(run(levelUp), 0);
    EXPECT_EQ(heard, (std::vector<std::array<int32_t, 3>>{of(ProgressChange::kRowRecorded, archer_->getGlobalId()),
                                                         of(ProgressChange::kLevelReached, 5)}));
    heard.clear();
    ASSERT_EQ(run(levelUp), 0);
    EXPECT_EQ(heard, (std::vector<std::array<int32_t, 3>>{of(ProgressChange::kRowRecorded, archer_->getGlobalId()),
                                                         of(ProgressChange::kLevelReached, 0)}))
        << "level 3: the selection level; the param-5 level was reached before";

    // Tier claims: rewards applied at once are kept with their tier, the cached row's count grows by a
    // type-37 tier's amount up to 5; counters 38 and 39 hear their amount with the command's target;
    // anything else a plain change.
    struct Case {
        int32_t type, amount, cachedBefore, cachedAfter, tier;
        std::array<int32_t, 3> change;
    };
    // A claimed tier of another type stays claimed: the last two cases claim tiers 1 and 2.
    for (const Case& c : {Case{37, 2, 1, 3, 1, of(ProgressChange::kTierKept, 6, 1)},
                          Case{37, 2, 4, 5, 1, of(ProgressChange::kTierKept, 6, 1)},
                          Case{18, 2, 4, 4, 1, of(ProgressChange::kTierKept, 6, 1)},
                          Case{38, 7, 0, 0, 1, of(ProgressChange::kClaimCounter, 38, 7)},
                          Case{2, 7, 0, 0, 2, of(ProgressChange::kChanged)}}) {
        // All three tiers of this pass point at this one reward, so the table is built anew for
        // each case.
        RewardEntry reward(c.type, c.amount, nullptr, 0);
        std::vector<TierRow> claimTiers(3);
        for (int32_t level = 0; level < 3; ++level) {
            claimTiers[static_cast<size_t>(level)].kind = 6;
            claimTiers[static_cast<size_t>(level)].threshold = level == 0 ? 0 : 10;
            claimTiers[static_cast<size_t>(level)].level = level;
            claimTiers[static_cast<size_t>(level)].reward = &reward;
        }
        logic_.setTierTable(std::make_unique<IndexedValueTable>(std::move(claimTiers)));
        // The key of a pending claim is the tier plus 1024 times the kind: tier 1 of kind 6 is
        // 6145. The cases before have left the key and the progress behind, and either would have
        // the claim refused.
        context().removePendingClaimKey(c.tier + 6 * 1024);
        progress().headValues[HomeSettings::kBestScoreTotal] = 10;
        progress().headValues[HomeSettings::kKind6Progress] = 0;
        state_.setCachedRowCount(c.cachedBefore, 0);
        heard.clear();
        keptRewardTypes.clear();
        claimTargets.clear();
        // Only the address counts. It passes through the command to the record and must come back
        // unchanged.
        int target = 0;
        ClaimTrackTierCommand claim;
        claim.setInt(ClaimTrackTierCommand::kKind, 6);
        claim.setInt(ClaimTrackTierCommand::kTrack, 0);
        claim.setInt(ClaimTrackTierCommand::kTier, c.tier);
        claim.setTarget(&target);
        ASSERT_EQ(claim.execute(logic_, 0, 0), 0) << c.type;
        EXPECT_EQ(heard, (std::vector<std::array<int32_t, 3>>{c.change})) << c.type;
        EXPECT_EQ(claimTargets, c.change[0] == static_cast<int32_t>(ProgressChange::kClaimCounter)
                                    ? std::vector<void*>{&target}
                                    : std::vector<void*>{})
            << c.type;
        EXPECT_EQ(record.target(), nullptr) << c.type;
        EXPECT_EQ(state_.getCachedRowCount(), c.cachedAfter) << c.type;
        if (c.change[0] == static_cast<int32_t>(ProgressChange::kTierKept)) {
            EXPECT_EQ(keptRewardTypes, std::vector<int32_t>{c.type});
        }
    }
    record.removeOwner(this);
}

// Setting a level keeps the level it raised from for the screens; a level at or below the current one
// changes nothing, a level above the maximum is lowered to it.
TEST_F(ClientCommandsTest, SettingACharacterLevel) {
    own(archer_);
    // The order matters, as each step starts from the last. From 1 to 3 keeps 1 as the level
    // before; 2 and 3 are not a raise and leave everything alone; 9 is lowered to 4 and keeps 3.
    const struct {
        int32_t level, expected, before;
    } cases[] = {{3, 3, 1}, {2, 3, 1}, {3, 3, 1}, {9, 4, 3}};
    for (const auto& c : cases) {
        logic_.setCharacterLevel(archer_, c.level, 3);
        EXPECT_EQ(state_.getLevel(archer_), c.expected) << c.level;
        EXPECT_EQ(HomeLogic::levelBeforeLastSet(), c.before) << c.level;
    }
    EXPECT_EQ(state_.getValue4(archer_), 60) << "the maximum level's points";
}

// Selecting an item keeps one recent choice per base row and kind: a sibling chosen before leaves the list,
// an item of another kind stays, and choosing the same item again moves it to the end.
TEST_F(ClientCommandsTest, SelectingAnItemKeepsOneRecentChoicePerBaseRowAndKind) {
    const GameData* oldCard = home_fixture::named(23, "archer_attack_card_old");
    const GameData* card = home_fixture::named(23, "archer_attack_card");
    const GameData* super = home_fixture::named(23, "archer_super_card");
    ASSERT_NE(oldCard, nullptr);
    ASSERT_NE(card, nullptr);
    ASSERT_NE(super, nullptr);
    {
        // The sample's old card is excluded (Disabled): it is not available, so its selection (check 3)
        // changes nothing, not even the recent choices.
        state_.markItemOwned(oldCard);
        SelectItemCommand command;
        command.setRow(0, oldCard);
        EXPECT_EQ(command.check(logic_), 3);
        EXPECT_EQ(run(command), 0);
        EXPECT_TRUE(context().getRecentChoices().empty());
        EXPECT_TRUE(events_->recent.empty());
    }
    // Put back in the game, it is the sibling of the current card.
    const home_fixture::ScopedBoolCell inUse(oldCard, "Disabled", false);
    for (const GameData* item : {oldCard, card, super}) {
        state_.markItemOwned(item);
    }
    auto select = [&](const GameData* item) {
        SelectItemCommand command;
        command.setRow(0, item);
        return run(command);
    };
    // Copies the rows out of the recent choices in list order, the oldest first, so a step can be
    // compared as a whole.
    auto rows = [&] {
        std::vector<const GameData*> out;
        for (const RecentChoice& choice : context().getRecentChoices()) {
            out.push_back(choice.row);
        }
        return out;
    };
    struct Step {
        const GameData* item;
        std::vector<const GameData*> recent;
    };
    const Step steps[] = {
        {oldCard, {oldCard}},
        {card, {card}},              // its sibling leaves
        {super, {card, super}},      // another kind stays
        {card, {super, card}},       // chosen again (check answers 2): moved to the end
    };
    for (const Step& step : steps) {
        EXPECT_EQ(select(step.item), 0);
        EXPECT_EQ(rows(), step.recent) << step.item->getName().c_str();
    }
    // In list 6 the value 2 marks the chosen item and 1 an item that is merely owned. Choosing the
    // card took the mark from its old sibling without taking the item away.
    EXPECT_EQ(state_.getListValue(6, card), 2);
    EXPECT_EQ(state_.getListValue(6, oldCard), 1);
    // The event is told for each addition, so the card appears twice although the list itself
    // keeps it once.
    EXPECT_EQ(events_->recent, (std::vector<const GameData*>{oldCard, card, super, card}));

    // An item the player does not hold is still remembered, without becoming the choice.
    const GameData* volley = home_fixture::named(23, "archer_volley");
    ASSERT_NE(volley, nullptr);
    EXPECT_EQ(select(volley), 0);
    EXPECT_EQ(rows().back(), volley);
    EXPECT_EQ(state_.getListValue(6, volley), 0);

    // A row outside table 23 (check answers 3) changes nothing.
    EXPECT_EQ(select(archer_), 0);
    EXPECT_EQ(rows().back(), volley);
    // Four steps and the item that is not held make five; the row of another table added nothing.
    EXPECT_EQ(events_->recent.size(), 5u);
}

// The same row with another int is a different recent choice; the same pair replaces the older one.
TEST_F(ClientCommandsTest, ARecentChoiceIsItsRowAndItsInt) {
    const GameData* card = home_fixture::named(23, "archer_attack_card");
    ASSERT_NE(card, nullptr);
    context().addRecentChoice({card, 1});
    context().addRecentChoice({card, 2});
    context().addRecentChoice({archer_, 1});
    // Removes the first entry, which has the same row and the same int, and appends the new one.
    // The entry of the same row with the int 2 stays and moves to the front.
    context().addRecentChoice({card, 1});
    EXPECT_EQ(context().getRecentChoices(),
              (std::vector<RecentChoice>{{card, 2}, {archer_, 1}, {card, 1}}));
    EXPECT_EQ(events_->recent.size(), 4u);
}

} // namespace
} // namespace ql
