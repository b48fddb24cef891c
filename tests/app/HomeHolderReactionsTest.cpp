// The home screen holder's reactions that reach popups by kind: the indexed list popup reopened and
// moved, lists that no longer match, the list pair's detail and the value popups.
#include <gtest/gtest.h>

#include "ui/ClipFile.h"
#include "ui/MovieClip.h"
#include "ui/PopupParts.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "GamePopupsTest.h"
#include "ReadyHome.h"
#include "app/GameInstance.h"
#include "app/HomeEventPopups.h"
#include "app/HomeScreenActions.h"
#include "app/HomeScreen.h"
#include "app/HomeScreenHolder.h"
#include "app/HomeUiContext.h"
#include "home/HomeModel.h"
#include "net/MessageManager.h"
#include "app/ScreenPopupMaker.h"
#include "data/GameData.h"
#include "data/RewardEntry.h"
#include "home/HomeCommands.h"
#include "core/Time.h"
#include "app/LoadingState.h"
#include "data/KeychainFlags.h"
#include "home/HomeEntry.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"

namespace ql {
namespace {

using test::GamePopupsTest;
using test::ReadyHome;

// A popup of any kind that records what the home's events hand it.
class Target final : public HomeEventPopup {
public:
    using HomeEventPopup::HomeEventPopup;
    MovieClip* changedWith = nullptr; // the holder's field a changed entry came with
    // The answer is the flag the test set, so a case decides whether the popup still fits the
    // list. The call is counted whatever the answer is.
    bool takeList(const void*) override {
        ++lists;
        return matches;
    }
    void rebuild() override { ++rebuilds; }
    void refreshFirstItem() override { ++firstItems; }
    // The pointer is kept just for comparing it with the home's own player; nothing is read
    // through it.
    void takePlayerState(const PlayerState* player) override {
        ++players;
        lastPlayer = player;
    }
    void refresh() override { ++refreshes; }
    void refreshNotice() override { ++notices; }
    void takeRemovedEntry(const HomeEntry*) override { heard.push_back("removed"); }
    void refreshForEntry(const HomeEntry*) override { heard.push_back("entry"); }
    void refreshForRow(const GameData*) override { heard.push_back("row"); }
    void takeChangedEntry(const HomeEntry*, MovieClip* background) override {
        heard.push_back("changed");
        changedWith = background;
    }
    // An event whose flag arrives false is recorded as "?", so a test that expects "moved" checks
    // the flag as well as the call.
    void takeMovedEntry(intptr_t, int32_t, bool moved, const GameData*) override { heard.push_back(moved ? "moved" : "?"); }
    void refreshLists() override { heard.push_back("lists"); }
    void updateCounterPanels() override { heard.push_back("counters"); }
    void resetToFirstTab() override { heard.push_back("first tab"); }
    // The entry, row, list, counter and tab calls in the order they came. Tests compare the whole
    // vector, so a call too many or a repeated one fails just as a missing one does.
    std::vector<std::string> heard;
    // Null until a test sets it, which is the state of a detail popup that shows no row.
    const GameData* shownRow() const override { return shown; }
    bool matches = true;
    int lists = 0;
    int rebuilds = 0;
    int firstItems = 0;
    int players = 0;
    int refreshes = 0;
    int notices = 0;
    const PlayerState* lastPlayer = nullptr;
    const GameData* shown = nullptr;
};

// The helpers move a popup into the manager and return a plain pointer to it. The tests read that
// pointer before they clear the popups, since it does not keep the popup alive.
class HomeHolderReactionsTest : public GamePopupsTest {
protected:
    Target* show(int kind) { return showOwned(std::make_unique<Target>(kind)); }
    // The scroll position is set before the popup is shown, so an event sent afterwards finds the
    // list already scrolled.
    IndexedPopup* showList(int32_t index, float scroll) {
        auto owned = std::make_unique<IndexedPopup>(index);
        owned->scrollTo(scroll);
        return showOwned(std::move(owned));
    }
    // A panel that has begun to close counts as gone, so a test can check right after the event
    // without running an update first.
    static bool gone(const Panel* panel) { return panel->isClosing() || panel->isClosed(); }
};

// The home logic's event 48 stamps the entry with the current monotonic time; a null entry is ignored.
TEST_F(HomeHolderReactionsTest, AnEntryEventStampsTheEntryWithTheMonotonicTime) {
    // The argument is the function that fills the home's settings and model, as later tests do to
    // set a stamp or a text; null leaves them as ReadyHome makes them.
    ReadyHome home(nullptr);
    ASSERT_NE(home.mode->controller(), nullptr);
    std::unique_ptr<HomeEntry> entry = createHomeEntry(HomeEntry::kFirstType);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->stampedTime, 0);
    // The exact stamp cannot be known, so it is held between two readings of the same clock, one
    // before the event and one after it.
    const int64_t before = getTimeTicks();
    home.mode->getListener().stampEntryTime(entry.get());
    EXPECT_GE(entry->stampedTime, before);
    EXPECT_LE(entry->stampedTime, getTimeTicks());
    // No expectation follows because the call has nothing to change; it just has to return.
    home.mode->getListener().stampEntryTime(nullptr);
}

// The home mark goes to the global, to the keychain entry of the server slot in use, and the home screen is
// fully refreshed; the screen's first child panel is its first child.
TEST_F(HomeHolderReactionsTest, TheHomeMarkIsKeptPerServerSlotAndRefreshesTheScreen) {
    ReadyHome home(nullptr);
    HomeScreenHolder* holder = home.mode->controller();
    ASSERT_NE(holder, nullptr);
    ASSERT_NE(holder->homeScreen, nullptr);
    // The key is put together from the prefix and the name of the slot in use, so a mark written
    // under another slot's name would not be found below.
    const String entry = String(HomeScreenHolder::kHomeMarkEntryPrefix) +
                         LoadingState::getEnvironmentName(home.session.loading().slotIndex());
    // The second value is negative to show that the sign survives the way through the keychain,
    // where the mark is stored as text, here "-1".
    for (const int32_t value : {1, -1}) {
        // Read anew in each turn, because both values go to the same screen and its count keeps
        // growing.
        const int32_t refreshes = holder->homeScreen->fullRefreshes;
        holder->setHomeMarkAndRefresh(value);
        EXPECT_EQ(getHomeMark(), value);
        EXPECT_STREQ(readKeychainEntry(entry).c_str(), std::to_string(value).c_str());
        EXPECT_EQ(holder->homeScreen->fullRefreshes, refreshes + 1);
    }
    // Takes away the mark the loop wrote, so that it does not stay behind in the keychain for
    // another test.
    deleteKeychainEntry(entry);
    EXPECT_EQ(holder->getFirstHomeScreenChild(), &holder->homeScreen->homeBar()) << "the built screen's first panel";
    // The two values land in the first two stored integers in the order of the arguments.
    holder->homeScreen->storeValuePair(4, 9);
    EXPECT_EQ(holder->homeScreen->storedInts[0], 4);
    EXPECT_EQ(holder->homeScreen->storedInts[1], 9);
}

// A delivery event with an open delivery in the home model: without a delivery list shown, the delivery's
// value becomes the home mark (kept for the server slot, the screen fully refreshed); with a list of exactly
// one entry and no current item, the delivery is asked for (14362); otherwise nothing more happens.
TEST_F(HomeHolderReactionsTest, AnOpenDeliveryBecomesTheHomeMarkOrIsAskedForWhenItIsTheOnlyListedOne) {
    ReadyHome home(nullptr);
    HomeScreenHolder* holder = home.mode->controller();
    ASSERT_NE(holder, nullptr);
    ASSERT_NE(holder->homeScreen, nullptr);
    // The context hands its model out as const. The cast lets the test set the open delivery in
    // the very object the home works with, not in a copy.
    HomeModel* model = const_cast<HomeModel*>(home.mode->context()->getModel());
    ASSERT_NE(model, nullptr);
    MessageManager manager;
    // The manager is a local made global for the length of the table. It has to be unset before
    // the test returns, or the global would point at a dead object.
    MessageManager::setGlobal(&manager);
    HomeUiContext& ui = HomeUiContext::getInstance();
    // With {true, -1, -1} the mark goes from 5 to 77 and the screen gets one more full refresh.
    // With {true, 1, -1} the mark stays 5 and one request is sent. The last three rows do neither:
    // an item is current, or the list holds two entries or none.
    const struct {
        bool open;
        int listed; // entries of the delivery list shown; -1 none shown
        int32_t current;
        bool marks;
        bool asks;
    } cases[] = {
        {false, -1, -1, false, false}, {true, -1, -1, true, false}, {true, 1, -1, false, true},
        {true, 1, 3, false, false},    {true, 2, -1, false, false}, {true, 0, -1, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.open) + " " + std::to_string(c.listed) + " " + std::to_string(c.current));
        // Puts the mark back to 5, so that a 77 left by an earlier case cannot pass for a new one.
        // It must come before the refresh count is read, because setting the mark refreshes the
        // screen itself.
        holder->setHomeMarkAndRefresh(5);
        // The third field, 77, is the value expected as the mark. The second, 31, also fills the
        // list below, so the listed entries carry the open delivery's number.
        model->openDelivery = {c.open, 31, 77};
        // A negative number means no list at all, while 0 makes a list that is shown but empty.
        // The two must stay apart: without a list the delivery becomes the mark, with an empty one
        // nothing happens.
        ui.deliveryList = c.listed < 0 ? nullptr : std::make_unique<std::vector<int32_t>>(static_cast<size_t>(c.listed), 31);
        ui.currentDeliveryItem = c.current;
        const int32_t refreshes = holder->homeScreen->fullRefreshes;
        const int32_t asked = holder->deliveryRequestsSent;
        holder->onDeliveryEvent();
        EXPECT_EQ(getHomeMark(), c.marks ? 77 : 5);
        EXPECT_EQ(holder->homeScreen->fullRefreshes, refreshes + (c.marks ? 1 : 0));
        EXPECT_EQ(holder->deliveryRequestsSent, asked + (c.asks ? 1 : 0));
    }
    // The UI context is one shared instance that outlives this home, so the list and the current
    // item are put back by hand.
    ui.deliveryList.reset();
    ui.currentDeliveryItem = -1;
    model->openDelivery = {};
    MessageManager::setGlobal(nullptr);
    deleteKeychainEntry(String(HomeScreenHolder::kHomeMarkEntryPrefix) +
                        LoadingState::getEnvironmentName(home.session.loading().slotIndex()));
}

// The home's extra clip is the mode's: it leaves what shows it and goes with the mode.
TEST_F(HomeHolderReactionsTest, TheExtraClipLeavesTheStageWithTheHomeMode) {
    // Declared outside the block so that it outlives the home. The mode owns the clip and the
    // sprite has just a plain pointer to it, so the count of 0 at the end shows that the clip took
    // itself off the stage.
    Sprite holder;
    {
        ReadyHome home(nullptr);
        home.mode->extraClip = MovieClip::createEmpty();
        holder.addChild(home.mode->extraClip.get());
        EXPECT_EQ(holder.getNumChildren(), 1);
    }
    EXPECT_EQ(holder.getNumChildren(), 0);
}

TEST_F(HomeHolderReactionsTest, ReopeningTheListPopupKeepsItsIndexAndScrollsAtLeastToTheFloor) {
    // The -1 of the first row is not compared with anything: without an open list that case leaves
    // through the continue.
    const struct {
        bool open;
        float scroll;
        float reopenedScroll;
    } cases[] = {{false, 0.0f, -1.0f}, {true, 100.0f, IndexedPopup::kMinReopenScroll}, {true, 900.0f, 900.0f}};
    for (const auto& c : cases) {
        // A new home for each case starts the holder's count of reopened lists at 0.
        ReadyHome home(nullptr);
        HomeScreenHolder* holder = home.mode->controller();
        ASSERT_NE(holder, nullptr);
        IndexedPopup* first = c.open ? showList(3, c.scroll) : nullptr;
        home.mode->getListener().reopenListPopup();
        IndexedPopup* now = findIndexedPopup();
        if (!c.open) {
            EXPECT_EQ(now, nullptr);
            EXPECT_EQ(holder->listPopupsReopened, 0);
            continue;
        }
        ASSERT_NE(now, nullptr) << c.scroll;
        // Reopening makes a new popup and closes the old one, so both pointers are compared. Index
        // 3 is carried over; a scroll of 100 is raised to the floor, while 900 lies above it and
        // is kept.
        EXPECT_NE(now, first);
        EXPECT_TRUE(gone(first));
        EXPECT_EQ(now->index(), 3);
        EXPECT_FLOAT_EQ(now->scrollPosition(), c.reopenedScroll);
        EXPECT_NE(now->backing(), nullptr) << "shown with a backing";
        // Closing all popups and then running one second of updates clears them, so the next home
        // does not find this case's list.
        popups->closeAll();
        popups->update(1.0f);
    }
    // Not forced: with a second list popup still open below, the new one is not let in.
    ReadyHome home(nullptr);
    showList(1, 0.0f);
    auto second = std::make_unique<IndexedPopup>(2);
    // This popup has to get in beside the first of its kind, or the case would not have two lists;
    // the assertion makes sure of it.
    ASSERT_TRUE(popups->showPopup(std::move(second), false, true));
    home.mode->getListener().reopenListPopup();
    // A new popup that is not let in does not count as reopened.
    EXPECT_EQ(home.mode->controller()->listPopupsReopened, 0);
    popups->closeAll();
    popups->update(1.0f);
}

TEST_F(HomeHolderReactionsTest, ANewIndexMovesTheListPopupToTheLinkedIndexAndClosesTheValuePopups) {
    // The stamp 6 is the linked index. It differs from the 4 sent with the event, so the test can
    // tell the two apart: the list popup moves to 6 while the holder keeps 4 as its selected
    // index.
    ReadyHome home([](HomeSettings& settings, HomeModel&) { settings.stamp = 6; });
    HomeScreenHolder* holder = home.mode->controller();
    ASSERT_NE(holder, nullptr);
    ASSERT_NE(holder->homeScreen, nullptr);
    // The list starts at 2, which is neither the event's index nor the linked one, so finding 6
    // later proves a move.
    showList(2, 0.0f);
    Target* valueA = show(HomeScreenHolder::kValuePopupKinds[0]);
    Target* valueB = show(HomeScreenHolder::kValuePopupKinds[1]);
    const int badges = holder->homeScreen->badgeRefreshes;
    home.mode->getListener().onIndexChanged(4);
    const IndexedPopup* list = findIndexedPopup();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->index(), 6);
    EXPECT_EQ(list->headerRefreshes(), 1);
    EXPECT_TRUE(gone(valueA));
    EXPECT_TRUE(gone(valueB));
    // Checked as more than before, not as an exact number, because how often the badges are
    // refreshed along the way is not part of the rule.
    EXPECT_GT(holder->homeScreen->badgeRefreshes, badges);
    EXPECT_EQ(holder->selectedIndex, 4);

    // Without a list popup the index is kept and nothing opens.
    popups->closeAll();
    popups->update(1.0f);
    home.mode->getListener().onIndexChanged(7);
    EXPECT_EQ(findIndexedPopup(), nullptr);
    EXPECT_EQ(holder->selectedIndex, 7);
}

TEST_F(HomeHolderReactionsTest, AnUpdatedListClosesTheKind100PopupOnlyWhenItNoLongerMatches) {
    for (bool matches : {true, false}) {
        ReadyHome home(nullptr);
        Target* bundle = show(HomeScreenHolder::kListTakingKinds[0]);
        Target* matching = show(HomeScreenHolder::kListTakingKinds[1]);
        ASSERT_TRUE(bundle && matching);
        // Just the second popup's answer varies. The first keeps its default of true and stays
        // open in both turns.
        matching->matches = matches;
        // The list itself may be null here, because Target ignores it and answers with its flag.
        home.mode->getListener().onListUpdated(nullptr);
        EXPECT_EQ(bundle->lists, 1);
        EXPECT_EQ(matching->lists, 1);
        EXPECT_EQ(gone(matching), !matches) << matches;
        EXPECT_FALSE(gone(bundle));
        popups->closeAll();
        popups->update(1.0f);
    }
}

TEST_F(HomeHolderReactionsTest, TheListPairsDetailHearsOnlyWhileTheListIsOpen) {
    for (bool listOpen : {false, true}) {
        ReadyHome home(nullptr);
        HomeScreenHolder* holder = home.mode->controller();
        ASSERT_NE(holder, nullptr);
        Target* list = listOpen ? show(PopupManager::kListPopupKind) : nullptr;
        Target* detail = show(PopupManager::kCharacterPopupKind);
        ASSERT_NE(detail, nullptr);
        EXPECT_EQ(listOpen, list != nullptr);
        home.mode->getListener().onEntryValueChanged(nullptr, 5);
        EXPECT_EQ(detail->players, listOpen ? 1 : 0);
        EXPECT_EQ(detail->lastPlayer, listOpen ? home.mode->player() : nullptr);
        // The home screen gets the value 5 in both turns; an open list matters to the detail popup
        // alone.
        EXPECT_EQ(holder->homeScreen->lastRowValue, 5);
        popups->closeAll();
        popups->update(1.0f);
    }
}

TEST_F(HomeHolderReactionsTest, ARowPanelRefreshReachesTheDetailOnlyForTheRowItShows) {
    ReadyHome home(nullptr);
    ASSERT_NE(home.mode->controller(), nullptr);
    show(PopupManager::kListPopupKind);
    Target* detail = show(PopupManager::kCharacterPopupKind);
    ASSERT_NE(detail, nullptr);
    // Neither row has any content. They are told apart by address, which is how the detail's row
    // is matched with the event's.
    GameData shownRow(nullptr);
    GameData otherRow(nullptr);
    // A detail that shows no row is not refreshed; one showing another row neither.
    int before = detail->refreshes;
    home.mode->getListener().refreshRowPanel(&shownRow);
    EXPECT_EQ(detail->refreshes - before, 0);
    detail->shown = &shownRow;
    before = detail->refreshes;
    home.mode->getListener().refreshRowPanel(&otherRow);
    EXPECT_EQ(detail->refreshes - before, 0);
    before = detail->refreshes;
    int rowListCalls = 0; // the event is the detail's only: the controller fires none of its lists
    // The counter's address doubles as the owner key under which the handler is added and later
    // removed.
    home.mode->getListener().list10.add(&rowListCalls, [&](const void*) { ++rowListCalls; });
    home.mode->getListener().refreshRowPanel(&shownRow);
    EXPECT_EQ(detail->refreshes - before, 1);
    EXPECT_EQ(rowListCalls, 0);
    // The handler holds a reference to a local that goes before the home does, so it is taken off
    // the list while the counter still exists.
    home.mode->getListener().list10.removeOwner(&rowListCalls);
}

// The granted rewards fly to the home screen, one item of kind 2 each; nothing for no list or an empty one.
TEST_F(HomeHolderReactionsTest, GrantedRewardsFlyOneItemOfKind2EachToTheHome) {
    ReadyHome home(nullptr);
    HomeScreenHolder* holder = home.mode->controller();
    ASSERT_NE(holder, nullptr);
    // Only a reward list reaches the handler: any other object is refused where it is passed.
    static_assert(!std::is_invocable_v<decltype(&LogicListener::addFlyingItems), LogicListener&, const GameData*>);
    RewardEntryList none;
    RewardEntryList three;
    for (int i = 0; i < 3; ++i) {
        three.add(new RewardEntry(1, 10 + i, nullptr, 0));
    }
    const struct {
        const char* what;
        const RewardEntryList* rewards;
        int flying;
    } cases[] = {{"no list", nullptr, 0}, {"an empty list", &none, 0}, {"three rewards", &three, 3}};
    for (const auto& c : cases) {
        // Flying items are counted as a difference, so that items already in the air do not
        // disturb the result.
        const int before = popups->getFlyingCount(2);
        // This counter counts lists and not entries: three rewards give three flying items but
        // raise it by 1, and a null or empty list leaves it alone.
        const int granted = holder->flyingRewards;
        home.mode->getListener().addFlyingItems(c.rewards);
        EXPECT_EQ(popups->getFlyingCount(2) - before, c.flying) << c.what;
        EXPECT_EQ(holder->flyingRewards - granted, c.flying > 0 ? 1 : 0) << c.what;
    }
    // The items belong to the popup manager and would still be flying after the last case.
    popups->removeFlyingItems(2);
}

TEST_F(HomeHolderReactionsTest, RowTypeEventsReachTheDetailAndTheRowTabsOnlyForTheirRows) {
    GameData otherTableRow(nullptr); // a row of no table: neither type 52 nor 68
    // A null row is taken as meant for both popups: value 0 refreshes the first item of the row
    // tabs but leaves the detail, and value 1 also rebuilds the detail. A row of another type
    // reaches neither, even with value 1.
    const struct {
        const GameData* row;
        int32_t value;
        int rebuilds;
        int firstItems;
    } cases[] = {{nullptr, 0, 0, 1}, {nullptr, 1, 1, 1}, {&otherTableRow, 1, 0, 0}};
    for (const auto& c : cases) {
        ReadyHome home(nullptr);
        Target* detail = show(PopupManager::kCharacterPopupKind);
        Target* rows = show(HomeScreenHolder::kRowTabsPopupKind);
        ASSERT_TRUE(detail && rows);
        // Both popups are open in every case, so a count of 0 means that the event passed them by
        // and not that they were missing.
        home.mode->getListener().onRowTypeEvent(c.row, c.value);
        EXPECT_EQ(detail->rebuilds, c.rebuilds) << c.value;
        EXPECT_EQ(rows->firstItems, c.firstItems) << c.value;
        popups->closeAll();
        popups->update(1.0f);
    }
}

TEST_F(HomeHolderReactionsTest, TheValuePopupReplacesTheKind126And127PopupsAndShowsTheValue) {
    ReadyHome home(nullptr);
    Target* valueA = show(HomeScreenHolder::kValuePopupKinds[0]);
    home.mode->getListener().openValuePopup(42);
    EXPECT_TRUE(gone(valueA));
    // The cast gives null both when no popup of the type is open and when the one found is not a
    // text popup, so a single assertion covers both.
    const auto* shown = dynamic_cast<const TextPopup*>(popups->findPopupByType(HomeScreenHolder::kValuePopupType));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->getText(), String("42"));
}

TEST_F(HomeHolderReactionsTest, TheServersLinkedIndexAndAnAdvancedEntryReachTheHolderThroughTheContext) {
    ReadyHome home(nullptr);
    HomeScreenHolder* holder = home.mode->controller();
    ASSERT_NE(holder, nullptr);
    const HomeContext* context = home.mode->context();
    ASSERT_TRUE(context != nullptr && context->getListener() != nullptr);
    // Sent to the context's listener instead of the mode's, so the event has to pass the bridge
    // the mode installed before it reaches the holder.
    context->getListener()->onLinkedSelectedValueSet(3, true);
    EXPECT_EQ(holder->selectedIndex, 3);
    // Of the two numbers, 12 and 2, the second is the one the home screen keeps as its row value.
    context->getListener()->onEntryAdvanced(12, 2);
    EXPECT_EQ(holder->homeScreen->lastRowValue, 2);
}

TEST_F(HomeHolderReactionsTest, TheServersTextForTheLinkedContextIsShownAsTheHomesNoticeWhenItSaysSomething) {
    for (const char* text : {"", "Maintenance at noon"}) {
        // The text is captured by value and copied into a string the settings own, so it is in
        // place before the command is announced.
        ReadyHome home([text](HomeSettings& settings, HomeModel&) { settings.textB = std::make_unique<String>(text); });
        HomeScreenHolder* holder = home.mode->controller();
        ASSERT_NE(holder, nullptr);
        Target* broadcast = show(113);
        ASSERT_NE(broadcast, nullptr);
        // Read before the command, so that just the text it brings is counted.
        const int texts = popups->liveFloatingTexts();
        // What the server's text command tells the progress record once it stored the text.
        home.mode->progressRecord().notifyCommand(ServerProgressTextCommand::kType);
        // A first character of 0 means an empty text. Then no text floats, the holder counts no
        // notice and the kind 113 popup hears nothing; otherwise each of the three goes up by one.
        const bool said = *text != 0;
        EXPECT_EQ(holder->linkedNoticesShown, said ? 1 : 0) << text;
        EXPECT_EQ(popups->liveFloatingTexts(), texts + (said ? 1 : 0)) << text;
        EXPECT_EQ(broadcast->notices, said ? 1 : 0) << text;
        popups->closeAll();
        popups->update(1.0f);
    }
}

TEST_F(HomeHolderReactionsTest, EntryEventsReachTheListTheDetailTheEntryAndTheTrackPopupsByKind) {
    const std::unique_ptr<HomeEntry> entry = createHomeEntry(54);
    GameData row(nullptr);
    using Heard = std::map<int, std::vector<std::string>>;
    const int list = PopupManager::kListPopupKind;
    const int detail = PopupManager::kCharacterPopupKind;
    const int entries = HomeScreenHolder::kEntryPopupKind;
    const int track = HomeScreenHolder::kTrackPopupKind;
    // A row names just the kinds that should hear something. The listener is a parameter because
    // each case gets its own home, made after this table.
    const struct {
        const char* what;
        std::function<void(LogicListener&)> send;
        Heard heard;
    } cases[] = {
        {"entry removed", [&](LogicListener& l) { l.onEntryRemoved(entry.get()); },
         {{list, {"removed"}}, {detail, {"entry"}}, {entries, {"removed"}}}},
        {"entry changed", [&](LogicListener& l) { l.onEntryChanged(&row, entry.get()); },
         {{list, {"lists"}}, {detail, {"entry"}}, {entries, {"changed"}}}},
        {"entry moved", [&](LogicListener& l) { l.onEntryMoved(&row, 3, 2); },
         {{list, {"lists"}}, {detail, {"row"}}, {entries, {"moved"}}}},
        {"entry panels", [&](LogicListener& l) { l.refreshEntryPanels(&row); }, {{list, {"lists"}}}},
        {"popup counters", [&](LogicListener& l) { l.refreshPopupCounters(0, nullptr); }, {{list, {"counters"}}}},
        {"track popup", [](LogicListener& l) { l.resetTrackPopup(); }, {{track, {"first tab"}}}},
        {"platform data", [](LogicListener& l) { l.requestPlatformData(nullptr); }, {{track, {"first tab"}}}},
    };
    for (const auto& c : cases) {
        ReadyHome home(nullptr);
        std::map<int, Target*> shown;
        // All four kinds are open in every case, so an event that strays to the wrong popup is
        // recorded there.
        for (int kind : {list, detail, entries, track}) {
            shown[kind] = show(kind);
            ASSERT_NE(shown[kind], nullptr);
        }
        if (home.mode->controller()->backgroundClip == nullptr) { // no theme here: a clip stands for it
            home.mode->controller()->backgroundClip = registerPopupParts()->instantiateExport(popup_parts::kQuestionExport);
        }
        c.send(home.mode->getListener());
        // This is the one event that hands over a clip, so the pointer is checked for it alone. It
        // has to be the holder's own clip and not a copy.
        if (std::string(c.what) == "entry changed") {
            ASSERT_NE(home.mode->controller()->backgroundClip, nullptr);
            EXPECT_EQ(shown[entries]->changedWith, home.mode->controller()->backgroundClip.get())
                << "the holder's first field, its background clip";
        }
        for (int kind : {list, detail, entries, track}) {
            // A kind the row does not name is expected to have an empty record. For "entry panels"
            // the list must have heard "lists" once and the other three nothing at all.
            const auto expected = c.heard.find(kind);
            EXPECT_EQ(shown[kind]->heard, expected != c.heard.end() ? expected->second : std::vector<std::string>{})
                << c.what << ", kind " << kind;
        }
        popups->closeAll();
        popups->update(1.0f);
    }
}

TEST_F(HomeHolderReactionsTest, TheOfferPopupWaitsWhileSuppressedOrWhileTheKind12PopupIsBusy) {
    // Gives the busy kind a popup that reports itself busy for as long as it is open, which is
    // what should hold the offer back.
    class Busy final : public HomeEventPopup {
    public:
        Busy() : HomeEventPopup(HomeScreenHolder::kBusyPopupKind) {}
        bool isBusy() const override { return true; }
    };
    const struct {
        bool suppressed;
        bool busy;
        bool opens;
    } cases[] = {{false, false, true}, {true, false, false}, {false, true, false}};
    // The screens' offer popup is a rewarded-rows popup; a plain popup of that kind stands in for it.
    ScreenPopupMaker maker;
    maker.offerPopup = [](std::vector<const GameData*>, int, HomeMode*) -> std::unique_ptr<Popup> {
        return std::make_unique<Popup>(kRowRewardPopupKind);
    };
    // Installing a maker returns the one that was in place. It is kept and put back after the
    // loop, because the maker is shared beyond this test.
    const ScreenPopupMaker saved = installScreenPopupMaker(std::move(maker));
    for (const auto& c : cases) {
        ReadyHome home(nullptr);
        // The flag is static and so shared by all homes. It is set just before the event and
        // cleared right after it, ahead of the checks, so a failed check cannot leave it on for
        // later tests.
        HomeScreenHolder::offerPopupSuppressed = c.suppressed;
        if (c.busy) {
            popups->showPopup(std::make_unique<Busy>());
        }
        // Opened after the busy popup, so the list is on top until an offer opens. That is why
        // looking at the top popup is enough below.
        IndexedPopup* list = showList(1, 0.0f);
        ASSERT_NE(list, nullptr);
        home.mode->getListener().openOfferPopup();
        HomeScreenHolder::offerPopupSuppressed = false;
        const Popup* top = popups->getTopPopup();
        EXPECT_EQ(top != nullptr && top->getKind() == kRowRewardPopupKind, c.opens) << c.suppressed << c.busy;
        // The list is rebuilt together with an opening offer; when the offer waits, the list stays
        // as it was.
        EXPECT_EQ(list->rebuilds(), c.opens ? 1 : 0);
        popups->closeAll();
        popups->update(1.0f);
    }
    installScreenPopupMaker(saved);
}

TEST_F(HomeHolderReactionsTest, ConfigurationValue15GoesToTheGameAndStartsTheBridgesOnlyWhenOff) {
    for (int32_t value : {0, 3}) {
        ReadyHome home([value](HomeSettings& settings, HomeModel&) { settings.addConfigValue(15, value); });
        HomeScreenHolder* holder = home.mode->controller();
        ASSERT_NE(holder, nullptr);
        // The game belongs to the fixture and keeps the value of the turn before. -1 is neither 0
        // nor 3, so the check below passes only if the event stored the value.
        game.setSavedValueB(-1);
        home.mode->getListener().onConfigValue15Changed();
        EXPECT_EQ(game.savedValueB(), value);
        // Value 0 means off and starts the bridges once; 3 is handed to the game but starts
        // nothing.
        EXPECT_EQ(holder->bridgeStarts, value == 0 ? 1 : 0) << value;
    }
}

} // namespace
} // namespace ql

namespace ql {
namespace {

// The indexed popup made from its constructor's arguments: the list index and the mode, of kind 75, found
// once shown.
TEST_F(HomeHolderReactionsTest, AnIndexedPopupIsMadeFromItsIndexAndMode) {
    // Index -1 is among the cases because the index is kept as given, neither raised to 0 nor
    // refused.
    const struct {
        int32_t index;
        int mode;
    } cases[] = {{0, 0}, {3, 0}, {7, 1}, {-1, 1}};
    for (const auto& c : cases) {
        std::unique_ptr<IndexedPopup> made = createIndexedPopup(c.index, c.mode);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->getPopupKind(), IndexedPopup::kKind) << c.index;
        EXPECT_EQ(made->index(), c.index);
        EXPECT_EQ(made->mode(), c.mode);
        // The popup is moved into the manager here, so made is null from now on and the checks on
        // it have to come first.
        IndexedPopup* shown = showOwned(std::move(made));
        EXPECT_EQ(findIndexedPopup(), shown);
        // Cleared in each turn so that the next search finds the new popup and not this one.
        popups->closeAll();
        popups->update(1.0f);
    }
    EXPECT_EQ(createIndexedPopup(5)->mode(), 0) << "mode 0 unless named";
}

// The home screen holder answers its social list's rebuild count; no holder answers 0.
TEST_F(HomeHolderReactionsTest, TheSocialListCountIsTheHoldersRebuildCount) {
    // A null holder is a valid argument, so a caller does not have to test for one first.
    EXPECT_EQ(getSocialListCount(nullptr), 0);
    ReadyHome home(nullptr);
    HomeScreenHolder* holder = home.mode->controller();
    ASSERT_NE(holder, nullptr);
    // Marking the list dirty without a rebuild leaves the count alone, so the steps false, true,
    // false, true give 0, 1, 1, 2. The count adds up over the steps because they share one holder.
    const struct {
        bool rebuildNow;
        int32_t count;
    } steps[] = {{false, 0}, {true, 1}, {false, 1}, {true, 2}};
    for (const auto& step : steps) {
        holder->markSocialListDirty(step.rebuildNow);
        EXPECT_EQ(getSocialListCount(holder), step.count) << step.rebuildNow;
    }
}

} // namespace
} // namespace ql
