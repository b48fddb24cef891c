// The home screen holder's handlers in its listener's lists, as the running home reaches them: the popups
// of the broadcast kinds hear the events, popups close or refresh, the event popup and the status text
// appear, and resource gains are shown at once or summed while a count runs.
#include <gtest/gtest.h>

#include "CurrentPopups.h"
#include "home/DeliveryCommand.h"
#include "home/HomeCommands.h"
#include "home/HomeContext.h"
#include "home/HomeEntry.h"
#include "home/HomeLogic.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "CurrentHome.h"
#include "MemoryTexts.h"
#include "ReadyHome.h"
#include "TestSupport.h"
#include "app/GameInstance.h"
#include "app/HomeEventBridges.h"
#include "app/HomeMode.h"
#include "app/HomeScreenActions.h"
#include "app/HomeScreenHolder.h"
#include "app/ListPopup.h"
#include "app/LogicListener.h"
#include "app/ResourceCounter.h"
#include "app/SoundManager.h"
#include "core/Time.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/DataTables.h"
#include "files/VirtualFileSystem.h"
#include "home/PlayerState.h"
#include "home/ProgressRecord.h"
#include "home/WellKnownRows.h"
#include "net/MessageManager.h"
#include "ui/ClipFile.h"
#include "ui/PopupManager.h"

namespace ql {
namespace {

using test::ReadyHome;

// A popup of any kind that records what the home's events handed it.
class EventProbePopup : public Popup, public IPopupEventReceiver, public IPopupStateHolder {
public:
    explicit EventProbePopup(int kind, int32_t state = 0) : Popup(kind), state_(state) {}
    void onEventValue(uint8_t value) override { values.push_back(value); }
    void onEventNotice() override { ++notices; }
    void onEventPair(int32_t a, int32_t b) override { pairs.emplace_back(a, b); }
    int32_t popupState() const override { return state_; }
    IPopupEventReceiver* eventReceiver() override { return this; }
    const IPopupStateHolder* stateHolder() const override { return this; }
    void refresh() override { ++refreshes; }
    void update(float dt) override {
        ++updates;
        Popup::update(dt);
    }
    std::vector<int> values;
    std::vector<std::pair<int32_t, int32_t>> pairs;
    int notices = 0;
    int refreshes = 0;
    int updates = 0;

private:
    int32_t state_;
};

class HomeHolderEventsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        registerAllDataClasses();
        registerSoundFileKind();
        registerClipFileKind();
    }
    static void TearDownTestSuite() { DataTables::unloadAll(); }
    void SetUp() override {
        ASSERT_TRUE(test::useSampleContent());
        game.start(nullptr);
        PopupManager::createInstance();
        home = std::make_unique<ReadyHome>(ReadyHome::Fill{});
        holder = home->mode->controller();
        ASSERT_NE(holder, nullptr);
    }
    void TearDown() override {
        home.reset();
        PopupManager::destroyInstance();
    }
    EventProbePopup* open(int kind, int32_t state = 0) {
        auto popup = std::make_unique<EventProbePopup>(kind, state);
        EventProbePopup* shown = popup.get();
        return popups->showPopup(std::move(popup), false, true) ? shown : nullptr;
    }
    bool isOpen(int kind) const { return popups->findPopupByType(kind) != nullptr; }
    // The flying items of a kind and the amounts they carry.
    std::vector<int> flying(int kind) const {
        std::vector<int> amounts;
        for (int i = 0; i < popups->flyingItemCount(); ++i) {
            if (popups->flyingItemAt(i)->getKind() == kind) {
                amounts.push_back(popups->flyingItemAt(i)->pendingCount());
            }
        }
        return amounts;
    }
    PlayerState& player() { return const_cast<PlayerState&>(*home->mode->player()); } // the home's own model

    GameInstance game;
    // Found anew at each use: a home that ends deletes the manager.
    test::CurrentPopups popups;
    std::unique_ptr<ReadyHome> home;
    HomeScreenHolder* holder = nullptr;
};

TEST_F(HomeHolderEventsTest, TheBroadcastKindsHearValuesNoticesAndPairsOtherKindsDoNot) {
    EventProbePopup* reached[3] = {open(6), open(113), open(141)};
    EventProbePopup* other = open(90);
    for (EventProbePopup* popup : reached) {
        ASSERT_NE(popup, nullptr);
    }
    holder->list4.fire(true);
    holder->list9.fire();
    const int64_t soundsBefore = SoundManager::instance().playCount();
    holder->playSoundForPopups(3, -4);
    for (EventProbePopup* popup : reached) {
        EXPECT_EQ(popup->values, (std::vector<int>{1}));
        EXPECT_EQ(popup->notices, 1);
        EXPECT_EQ(popup->pairs, (std::vector<std::pair<int32_t, int32_t>>{{3, -4}}));
    }
    EXPECT_TRUE(other->values.empty());
    EXPECT_EQ(other->notices, 0);
    EXPECT_TRUE(other->pairs.empty());
    EXPECT_EQ(SoundManager::instance().playCount(), soundsBefore + 1) << "the forward plays its sound";
    EXPECT_EQ(holder->eventCounts.forwards, 3);
}

// A popup of a reached kind that takes no events (a plain popup, a list that is not the reward list) is
// passed by: the holder asks the popup what it takes, it never guesses from the kind alone.
TEST_F(HomeHolderEventsTest, PopupsOfTheReachedKindsThatTakeNoEventsArePassedBy) {
    class PlainCountingPopup : public Popup {
    public:
        explicit PlainCountingPopup(int kind) : Popup(kind) {}
        void refresh() override { ++refreshes; }
        int refreshes = 0;
    };
    ASSERT_TRUE(popups->showPopup(std::make_unique<PlainCountingPopup>(113)));
    EventProbePopup* probe = open(6);
    ASSERT_NE(probe, nullptr);
    holder->list4.fire(true);
    EXPECT_EQ(probe->values, (std::vector<int>{1}));
    EXPECT_EQ(holder->forwardToPopups(1, 2), 1) << "only the receiver is reached";

    popups->closeAll();
    ASSERT_TRUE(popups->showPopup(std::make_unique<PlainCountingPopup>(24))); // the state kind without a state
    holder->list9.fire();
    EXPECT_TRUE(isOpen(24));

    popups->closeAll();
    auto other = std::make_unique<PlainCountingPopup>(ListPopup::kKind); // the list's kind, not a list
    PlainCountingPopup* notAList = other.get();
    ASSERT_TRUE(popups->showPopup(std::move(other)));
    const std::vector<const GameData*> rows;
    const HomeScreenHolder::ItemListEvent event{&rows, 42};
    holder->list14.fire(&event);
    EXPECT_EQ(notAList->refreshes, 0);
    popups->closeAll();
    auto plainList = std::make_unique<ListPopup>(ListPopup::kRewardListType + 1, String());
    ListPopup* list = plainList.get();
    ASSERT_TRUE(popups->showPopup(std::move(plainList)));
    holder->list14.fire(&event);
    EXPECT_EQ(list->refreshes(), 0) << "another list type";
}

TEST_F(HomeHolderEventsTest, AfterAnEventKind48ClosesAndKind24ClosesOnlyInState5) {
    const struct {
        int32_t state;
        bool stays;
    } cases[] = {{5, false}, {3, true}, {0, true}};
    for (const auto& c : cases) {
        ASSERT_NE(open(48), nullptr);
        ASSERT_NE(open(24, c.state), nullptr);
        holder->list9.fire();
        EXPECT_FALSE(isOpen(48)) << c.state;
        EXPECT_EQ(isOpen(24), c.stays) << c.state;
        popups->closeAll();
    }
}

TEST_F(HomeHolderEventsTest, ATimedEventStampsTheManagerAndUpdatesTheDetailPopup) {
    MessageManager manager;
    EventProbePopup* detail = open(PopupManager::kCharacterPopupKind);
    EventProbePopup* broadcast = open(113);
    const int updatesBefore = detail->updates;
    const int64_t before = getTimeTicks();
    holder->handleTimedEvent(&manager);
    EXPECT_GE(manager.lastEventTicks, before);
    EXPECT_LE(manager.lastEventTicks, getTimeTicks());
    EXPECT_EQ(detail->updates, updatesBefore + 1);
    EXPECT_EQ(broadcast->notices, 1);
    holder->list17.fire(); // the session's manager (none in this home): the popups still hear it
    EXPECT_EQ(broadcast->notices, 2);
}

TEST_F(HomeHolderEventsTest, TheEventPopupOpensUncentredOnceAndTheRowAndRewardPopupsRefresh) {
    holder->list18.fire();
    holder->list18.fire(); // one of the kind is open: not a second
    ASSERT_TRUE(isOpen(HomeScreenHolder::kEventPopupKind));
    EXPECT_EQ(holder->eventCounts.eventPopups, 1);
    const Popup* event = popups->findPopupByType(HomeScreenHolder::kEventPopupKind);
    EXPECT_EQ(event->getX(), 0.0f) << "not centred";
    EXPECT_EQ(event->backing(), nullptr) << "no backdrop";

    EventProbePopup* rowPopups[2] = {open(25), open(75)};
    EventProbePopup* unrelated = open(26);
    // (A popup shown refreshes the one on top before it: only the event's refreshes are counted.)
    const int before[2] = {rowPopups[0]->refreshes, rowPopups[1]->refreshes};
    holder->list31.fire(1, nullptr, 2);
    EXPECT_EQ(rowPopups[0]->refreshes, before[0] + 1);
    EXPECT_EQ(rowPopups[1]->refreshes, before[1] + 1);
    EXPECT_EQ(unrelated->refreshes, 0);

    auto rewards = std::make_unique<ListPopup>(ListPopup::kRewardListType, String());
    ListPopup* rewardList = rewards.get();
    ASSERT_TRUE(popups->showPopup(std::move(rewards)));
    const std::vector<const GameData*> rows;
    const HomeScreenHolder::ItemListEvent event42{&rows, 42};
    const HomeScreenHolder::ItemListEvent noList{nullptr, 42};
    holder->list14.fire(&noList);
    holder->list14.fire(nullptr);
    EXPECT_EQ(rewardList->refreshes(), 0) << "a record without a list refreshes nothing";
    holder->list14.fire(&event42);
    EXPECT_EQ(rewardList->refreshes(), 1);
}

TEST_F(HomeHolderEventsTest, StatusEventsShowTheTextOrResumeTheWaitingTaskOnce) {
    int ran = 0;
    holder->waitingTask = [&ran] { ++ran; };
    const struct {
        int32_t type;
        int texts;
        int ran;
    } steps[] = {{2, 0, 0}, {0, 0, 0}, {1, 0, 1}, {1, 0, 1}, {4, 1, 1}};
    test::MemoryTexts texts;
    texts.texts[HomeScreenHolder::kStatusText] = String("All up to date");
    const String text("All up to date");
    for (const auto& step : steps) {
        holder->list2.fire(step.type);
        EXPECT_EQ(holder->eventCounts.statusTexts, step.texts) << step.type;
        EXPECT_EQ(ran, step.ran) << step.type;
    }
    const FloatingTextSlot* slot = popups->findFloatingTextSlot(text);
    ASSERT_NE(slot, nullptr);
    ASSERT_NE(slot->clip, nullptr) << "the status text floats";
    EXPECT_EQ(slot->clip->getText(), text);
}

TEST_F(HomeHolderEventsTest, APairGoesOnlyToAnOpenPopupGivenToTheObjectList) {
    EventProbePopup* popup = open(90);
    holder->list30.fire(popup); // not watched yet
    holder->watchPopupPairs(7, 8);
    int notAPopup = 0;
    holder->list30.fire(&notAPopup);
    holder->list30.fire(nullptr);
    holder->list30.fire(popup);
    EXPECT_EQ(popup->pairs, (std::vector<std::pair<int32_t, int32_t>>{{7, 8}}));
}

TEST_F(HomeHolderEventsTest, GainsAreShownAtOnceUnlessACountRunsThenSummedWithTheStartCountReadOnce) {
    const GameData* tracked = trackedResourceRow();
    ASSERT_NE(tracked, nullptr);
    player().addToList(0, tracked, 7 - player().getCount(tracked), 0);
    ASSERT_EQ(trackedResourceCount(home->mode->player()), 7);

    // Not counting: each gain flies at once, its kind by the flag; nothing for an amount below 1.
    holder->list32.fire(10, true);
    holder->list32.fire(4, false);
    holder->list32.fire(0, true);
    EXPECT_EQ(flying(kResourceGainKind), (std::vector<int>{10}));
    EXPECT_EQ(flying(kResourceGainOtherKind), (std::vector<int>{4}));
    EXPECT_EQ(holder->resourceCounter.total, 0);

    popups->removeFlyingItems(-1);
    holder->resourceCounter.begin();
    holder->list32.fire(10, true);
    player().addToList(0, tracked, 50, 0);
    holder->list32.fire(5, true);
    holder->list32.fire(3, false); // not a deferred kind: shown
    EXPECT_EQ(holder->resourceCounter.total, 15);
    EXPECT_EQ(holder->resourceCounter.startCount, 7) << "read at the first deferred gain only";
    EXPECT_TRUE(flying(kResourceGainKind).empty());
    EXPECT_EQ(flying(kResourceGainOtherKind), (std::vector<int>{3}));

    // Blocked: shown again.
    holder->resourceCounter.blocked = 1;
    holder->list32.fire(6, true);
    EXPECT_EQ(flying(kResourceGainKind), (std::vector<int>{6}));
    EXPECT_EQ(holder->resourceCounter.total, 15);

    holder->list25.fire();
    const ResourceCounter reset;
    EXPECT_EQ(holder->resourceCounter.counting, reset.counting);
    EXPECT_EQ(holder->resourceCounter.blocked, -1);
    EXPECT_EQ(holder->resourceCounter.total, 0);
    EXPECT_EQ(holder->resourceCounter.startCount, -1);
}

TEST_F(HomeHolderEventsTest, AGainIsClampedToAKnownCount) {
    const struct {
        int32_t amount;
        int32_t known;
        int32_t shown;
    } cases[] = {{10, 4, 4}, {3, 4, 3}, {5, 0, 0}, {-2, 9, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(showResourceGain(c.amount, true, &c.known), c.shown) << c.amount << " of " << c.known;
    }
}

// The lists of enter reach nothing once the home is left; the holder's twenty screen lists keep their
// handlers until the holder goes.
TEST_F(HomeHolderEventsTest, AfterLeavingTheHomeOnlyTheScreenListsStillReachTheirHandlers) {
    holder->leave(); // closes every popup: the probe comes after
    EventProbePopup* popup = open(113);
    ASSERT_NE(popup, nullptr);
    holder->list9.fire();
    holder->list32.fire(10, true);
    EXPECT_EQ(popup->notices, 0);
    EXPECT_TRUE(flying(kResourceGainKind).empty());
    holder->list4.fire(true);
    EXPECT_EQ(popup->values, (std::vector<int>{1}));
    holder->enter(); // the fixture's home leaves it again
}

// From construction the holder stands in twenty of its own lists; entering adds lists 24 and 20 (and the
// lists of enter), leaving takes those away again and keeps the twenty. The twenty without a handler of
// the holder's own show the home screen's panels anew.
TEST_F(HomeHolderEventsTest, TheHolderHoldsItsTwentyScreenListsFromConstructionAndTwoMoreWhileEntered) {
    HomeMode bare(nullptr);
    HomeScreenHolder made(bare);
    const std::vector<size_t> sizes = {
        made.list1.size(),  made.list2.size(),  made.list3.size(),  made.list4.size(),  made.list5.size(),
        made.list6.size(),  made.list7.size(),  made.list8.size(),  made.list9.size(),  made.list10.size(),
        made.list11.size(), made.list12.size(), made.list13.size(), made.list14.size(), made.list15.size(),
        made.list16.size(), made.list17.size(), made.list18.size(), made.list19.size(), made.list20.size(),
        made.list21.size(), made.list22.size(), made.list23.size(), made.list24.size(), made.list25.size(),
        made.list26.size(), made.list27.size(), made.list28.size(), made.list29.size(), made.list30.size(),
        made.list31.size(), made.list32.size()};
    const std::vector<int> twenty = {4, 5, 7, 6, 10, 11, 13, 12, 8, 14, 15, 16, 17, 18, 19, 21, 22, 23, 26, 27};
    for (int list = 1; list <= 32; ++list) {
        const bool held = std::find(twenty.begin(), twenty.end(), list) != twenty.end();
        EXPECT_EQ(sizes[static_cast<size_t>(list - 1)], held ? 1u : 0u) << "list " << list;
    }
    // In the running home: 24 and 20 while entered, gone after leaving; the twenty stay.
    ASSERT_EQ(holder->list24.size(), 1u);
    ASSERT_EQ(holder->list20.size(), 1u);
    ASSERT_NE(holder->homeScreen, nullptr);
    const struct {
        int list;
        std::function<void()> fire;
    } panelLists[] = {{5, [&] { holder->list5.fire(); }},
                      {10, [&] { holder->list10.fire(nullptr); }},
                      {19, [&] { holder->list19.fire(3); }},
                      {27, [&] { holder->list27.fire(1, nullptr); }}};
    for (const auto& c : panelLists) {
        const int32_t before = holder->homeScreen->panelRefreshes;
        c.fire();
        EXPECT_EQ(holder->homeScreen->panelRefreshes, before + 1) << "list " << c.list;
        EXPECT_EQ(holder->lastScreenList, c.list);
    }
    holder->leave();
    EXPECT_EQ(holder->list24.size(), 0u);
    EXPECT_EQ(holder->list20.size(), 0u);
    EXPECT_EQ(holder->list1.size(), 0u);
    for (size_t size : {holder->list4.size(), holder->list12.size(), holder->list27.size()}) {
        EXPECT_EQ(size, 1u);
    }
    holder->enter(); // the fixture's home leaves it again
}

TEST(HomeHolderEventsSender, AConversionTellsTheGainWithItsFlag) {
    HomeProgressRecord record;
    LogicListenerSlot slot;
    LogicListener listener;
    slot.setListener(&listener);
    subscribeProgressRecord(record, slot);
    std::vector<std::pair<int32_t, bool>> gains;
    listener.list32.add(&gains, [&gains](int32_t amount, bool flag) { gains.emplace_back(amount, flag); });
    record.notify(ProgressChange::kConversion, 12, 0);
    record.notify(ProgressChange::kConversion, 5, 1);
    record.notify(ProgressChange::kChanged, 9, 0);
    EXPECT_EQ(gains, (std::vector<std::pair<int32_t, bool>>{{12, true}, {5, false}}));
    record.removeOwner(&slot);
}

// A claimed home entry reaches the home screen as its delivery unit once the logic applied it; a delivery
// command (whose kinds number other things) is no unit.
TEST_F(HomeHolderEventsTest, AClaimedEntryReachesTheHomeScreenAsItsUnit) {
    auto& logic = const_cast<HomeLogic&>(home->mode->logic());
    ASSERT_NE(holder->homeScreen, nullptr);
    DeliveryCommand delivery(80);
    delivery.setAmount(3);
    EXPECT_EQ(delivery.execute(logic, DeliveryCommand::kExecuteDeliveries, 0), 0);
    EXPECT_EQ(holder->homeScreen->lastDeliveryKind, -1);
    std::unique_ptr<HomeEntry> entry = createHomeEntry(80);
    entry->number = 7;
    entry->setInt(0, 3);
    logic.getHomeContext()->insertEntry(std::move(entry));
    EXPECT_EQ(ValueCommand(7, 21).execute(logic, 3, 0), 0);
    EXPECT_EQ(holder->homeScreen->lastDeliveryKind, 80);
}

} // namespace
} // namespace ql
