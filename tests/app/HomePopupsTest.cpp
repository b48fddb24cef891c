// The home's popups over the cost entry list, the reward ladder, the introduction, conversions and row
// choices, the offer card and the player's summary: what each opens, shows and queues with the home.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "CurrentPopups.h"
#include "ReadyHome.h"
#include "app/CombinedChoicePopup.h"
#include "app/CombinedEntryPopup.h"
#include "app/ConversionPopup.h"
#include "app/CostTargetActions.h"
#include "app/OfferChoicePopup.h"
#include "app/GameInstance.h"
#include "app/GroupState.h"
#include "app/HomeCardActions.h"
#include "app/HomePopupActions.h"
#include "app/HomeScreenHolder.h"
#include "app/IntroPopup.h"
#include "app/PlayerTagEntryPopup.h"
#include "app/ProgressTrackViews.h"
#include "app/RowChoicePopup.h"
#include "app/ScreenPopupMaker.h"
#include "app/HomeScreenActions.h"
#include "app/HomeSharedQueries.h"
#include "app/TargetPopup.h"
#include "core/LocalizedText.h"
#include "core/Time.h"
#include "data/GameData.h"
#include "data/RewardEntry.h"
#include "home/FieldCommand.h"
#include "home/HomeCommands.h"
#include "home/PayloadRecords.h"
#include "home/PlayerInfo.h"
#include "home/ProgressRecord.h"
#include "home/RewardLists.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/TextField.h"

#include "../ui/UiTestTexts.h"

namespace ql {
namespace {

using test::ReadyHome;

// A popup that was told to close can still be playing its closing stage, so the tests accept both
// states as closed and need no update of the manager first.
bool closed(const Popup* popup) {
    return popup->isClosing() || popup->isClosed();
}

// Sets only the row and leaves the card's other fields at their defaults, which is enough for the
// ownership and buying checks, since they depend on nothing else here.
RowOfferCard cardOf(const GameData* row) {
    RowOfferCard card;
    card.row = row;
    return card;
}

// Builds one cost entry: value1 is the class, value2 the price, value5 the progress gathered and
// value6 the group. The row is only pointed at, so the caller's GameData has to stay alive while
// the entry is in use.
std::unique_ptr<SelectionChoice> entry(const GameData* row, int32_t price, int32_t progress, int32_t group,
                                       int32_t entryClass = 2) {
    auto made = std::make_unique<SelectionChoice>();
    made->row = row;
    made->value1 = entryClass;
    made->value2 = price;
    made->value5 = progress;
    made->value6 = group;
    return made;
}

// What the screens' maker makes for the row stage and progress popups here: a popup of the kind holding
// the values.
struct StandInStagePopup : Popup {
    // Keeps its own copy of the values, so a test can still read what the opener passed after the
    // opener's local record is gone.
    explicit StandInStagePopup(const RowStageValues& shown) : Popup(kRowStagePopupKind), values(shown) {}
    RowStageValues values;
};

// Same idea for the progress popup. The kind given to the base is what findPopupByType looks up,
// and the class is what open<T>() checks afterwards.
struct StandInProgressPopup : Popup {
    explicit StandInProgressPopup(const TargetProgressValues& shown) : Popup(kTargetProgressPopupKind), values(shown) {}
    TargetProgressValues values;
};

class HomePopupsTest : public ::testing::Test {
protected:
    // The game starts and the manager exists before the kinds are registered and before a test
    // shows a popup. Both makers ignore the home they are given and only wrap the values, so the
    // tests can read exactly what an opener computed.
    void SetUp() override {
        game.start(nullptr);
        PopupManager::createInstance();
        registerHomeActionPopupKinds();
        ScreenPopupMaker maker;
        maker.rowStagePopup = [](const RowStageValues& values, int, HomeMode*) -> std::unique_ptr<Popup> {
            return std::make_unique<StandInStagePopup>(values);
        };
        maker.targetProgressPopup = [](const TargetProgressValues& values, HomeMode*) -> std::unique_ptr<Popup> {
            return std::make_unique<StandInProgressPopup>(values);
        };
        // Installing a maker hands back the one it replaces. It is kept for TearDown, because the
        // installed maker outlasts the single test.
        savedMaker = installScreenPopupMaker(std::move(maker));
    }
    // Puts the earlier maker back so that later tests do not get this fixture's popups, then
    // destroys the manager.
    void TearDown() override {
        installScreenPopupMaker(std::move(savedMaker));
        PopupManager::destroyInstance();
    }
    ScreenPopupMaker savedMaker;

    // A cost list: target a (price 200, 120 gathered, group 1), others b and c (group 1) and one entry
    // without a row (group 2); a pool of 40.
    ReadyHome::ContextFill costList(bool withTarget = true) {
        // Captures this because the entries point at the fixture's rows a, b and c. The homes are
        // locals of the test bodies, so they end before those rows do. Without the target choicesA
        // stays null, which is a list that exists but has nothing selected.
        return [this, withTarget](HomeContext& context) {
            auto list = std::make_unique<HomeSelections>();
            if (withTarget) {
                list->choicesA = std::make_unique<HomeSelections::Entries>();
                list->choicesA->push_back(entry(&a, 200, 120, 1));
            }
            list->choicesB = std::make_unique<HomeSelections::Entries>();
            list->choicesB->push_back(entry(&b, 300, 0, 1));
            list->choicesB->push_back(entry(&c, 150, 0, 1));
            list->choicesB->push_back(entry(nullptr, 0, 0, 2));
            // The list's pool, which the progress popup later shows as 40.
            list->value = 40;
            context.setSelections(std::move(list));
        };
    }
    // The mode gives out its context as const. The cast lets a test change entries behind the
    // home's back, so a screen learns of the change only when the test tells it. A home without a
    // cost list must not be passed, since the pointer is dereferenced.
    HomeSelections& listOf(ReadyHome& home) { return *const_cast<HomeContext*>(home.mode->context())->selections; }
    // The commands the popups queued (not run yet).
    static std::vector<int> pendingTypes(const ReadyHome& home) {
        // Types come out in queue order, so comparing the whole vector checks the order of the
        // presses as well as the commands.
        std::vector<int> types;
        for (const auto& command : home.mode->logic().getCommandManager().getPending()) {
            types.push_back(command->getType());
        }
        return types;
    }
    // Returns a reference into the queue, valid only while the command stays there. With an empty
    // queue the test is marked as failed and a static dummy is returned, so the caller's next
    // check reads a live object instead of calling back() on an empty list. A last command that is
    // no FieldCommand makes the reference cast throw.
    static const FieldCommand& lastPending(const ReadyHome& home) {
        const auto& pending = home.mode->logic().getCommandManager().getPending();
        static const SpendCostPoolCommand none;
        if (pending.empty()) {
            ADD_FAILURE() << "no command queued";
            return none;
        }
        return dynamic_cast<const FieldCommand&>(*pending.back());
    }
    // Gives null both when no popup of the kind is open and when the open one is of another class,
    // so a non-null result proves kind and class together.
    template <typename T>
    T* open(int kind) const {
        return dynamic_cast<T*>(popups->findPopupByType(kind));
    }

    GameInstance game;
    // Found anew at each use: a home that ends deletes the manager.
    test::CurrentPopups popups;
    // The tests tell the rows apart by address only, so plain rows built from null are enough.
    GameData a{nullptr};
    GameData b{nullptr};
    GameData c{nullptr};
};

// Follows one popup through its buttons. The target a is in group 1, so the popup lists the other
// entries of that group, b and c, and leaves out both a itself and the entry of group 2.
TEST_F(HomePopupsTest, TheTargetPopupListsTheTargetGroupAndItsButtonsQueueTheListCommands) {
    ReadyHome home(nullptr, costList());
    ASSERT_TRUE(openTargetPopup(home.mode.get()));
    EXPECT_FALSE(openTargetPopup(home.mode.get())); // one is open
    TargetPopup* view = open<TargetPopup>(TargetPopup::kKind);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->group(), 1);
    ASSERT_EQ(view->items().size(), 2u);
    EXPECT_EQ(view->items()[0].row, &b);
    EXPECT_EQ(view->items()[1].row, &c);
    // Index 1 is c and becomes the current item. Index 2 is past the two items and is refused, so
    // c is still current when the select button is pressed.
    ASSERT_TRUE(view->selectIndex(1));
    EXPECT_FALSE(view->selectIndex(2));

    // Select sends the row picked in the list (c), while remove sends the row that is the target
    // now (a). The commands are only queued, so a is still the target when remove is pressed.
    ASSERT_TRUE(view->press(TargetPopup::kSelectButton));
    EXPECT_EQ(lastPending(home).getType(), SelectCostTargetCommand::kType);
    EXPECT_EQ(lastPending(home).getRow(0), &c);
    view->press(TargetPopup::kRemoveButton);
    EXPECT_EQ(lastPending(home).getType(), RemoveCostTargetCommand::kType);
    EXPECT_EQ(lastPending(home).getRow(0), &a);
    view->press(TargetPopup::kSpendButton);
    // Select, remove and spend, in the order pressed.
    EXPECT_EQ(pendingTypes(home), (std::vector<int>{561, 565, 563}));

    view->press(TargetPopup::kDetailsButton);
    StandInStagePopup* details = open<StandInStagePopup>(kRowStagePopupKind);
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(details->values.row, &a);
    EXPECT_EQ(details->values.progress, 120);
    EXPECT_EQ(details->values.price, 200);
    // 120 gathered of a price of 200 is 120 * 100 / 200 = 60 percent.
    EXPECT_EQ(details->values.percent, 60);
    details->close();

    // The progress popup takes the same row, progress and price as the details, and adds the
    // list's pool of 40.
    view->press(TargetPopup::kProgressButton);
    StandInProgressPopup* progress = open<StandInProgressPopup>(kTargetProgressPopupKind);
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->values.mode, 0);
    EXPECT_EQ(progress->values.row, &a);
    EXPECT_EQ(progress->values.progress, 120);
    EXPECT_EQ(progress->values.price, 200);
    EXPECT_EQ(progress->values.pool, 40);
}

// Covers two different ways of having nothing to show: a home with no cost list at all, and a list
// in which no target is selected. The openers have to return false in both instead of reaching for
// a missing entry.
TEST_F(HomePopupsTest, WithoutACostListOrSelectedEntryNothingOpens) {
    {
        ReadyHome home(nullptr);
        EXPECT_FALSE(openTargetPopup(home.mode.get()));
        EXPECT_FALSE(openTargetDetailsPopup(home.mode.get()));
        EXPECT_FALSE(openTargetProgressPopup(1, home.mode.get()));
        EXPECT_FALSE(showTargetGroup(&a, home.mode.get()));
        // Starts with one null element, so the empty result shows that collecting clears the
        // vector even when there is no list to read.
        std::vector<SelectionChoice*> out{nullptr};
        collectCurrentGroup(1, out, home.mode.get());
        EXPECT_TRUE(out.empty());
    }
    // Here the list exists but choicesA is null, so the details and progress popups have no target
    // to describe.
    ReadyHome home(nullptr, costList(false));
    EXPECT_FALSE(openTargetDetailsPopup(home.mode.get()));
    EXPECT_FALSE(openTargetProgressPopup(0, home.mode.get()));
    EXPECT_FALSE(showTargetGroup(&a, home.mode.get())); // a has no entry without the target
    // The false results are backed by the manager: none of the calls left a popup behind.
    EXPECT_EQ(popups->getPopupCount(), 0);
    std::vector<SelectionChoice*> out;
    // Collecting a group does not depend on a target: b and c of group 1 are found, the entry of
    // group 2 is not.
    collectCurrentGroup(1, out, home.mode.get());
    EXPECT_EQ(out.size(), 2u);
}

// The first call finds no popup and opens one, the second finds it open and rebuilds it for the
// other row. That gives two rebuilds in one and the same popup, so the pointer taken after the
// first call is still the right one.
TEST_F(HomePopupsTest, ShowingARowsGroupMakesItsEntryCurrentInTheOpenPopup) {
    ReadyHome home(nullptr, costList());
    ASSERT_TRUE(showTargetGroup(&c, home.mode.get()));
    TargetPopup* view = open<TargetPopup>(TargetPopup::kKind);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->currentItem()->row, &c);
    ASSERT_TRUE(showTargetGroup(&b, home.mode.get())); // the open popup follows
    EXPECT_EQ(popups->getPopupCount(), 1);
    EXPECT_EQ(view->currentItem()->row, &b);
    EXPECT_EQ(view->rebuilds(), 2);
}

// Another class holding the target popup's kind is not taken for it: the group is not shown in it, and the
// manager opens no second popup of the kind beside it (so nothing opens). Once it is gone the group opens.
TEST_F(HomePopupsTest, AnotherClassOfTheTargetKindIsNeitherRebuiltNorJoined) {
    ReadyHome home(nullptr, costList());
    // A plain Popup that merely carries the target popup's kind, so a lookup by kind finds it but
    // a cast to TargetPopup does not.
    auto other = std::make_unique<Popup>(TargetPopup::kKind);
    Popup* shown = other.get();
    ASSERT_TRUE(popups->showPopup(std::move(other)));
    EXPECT_FALSE(showTargetGroup(&c, home.mode.get()));
    EXPECT_FALSE(openTargetPopup(home.mode.get()));
    EXPECT_EQ(popups->getPopupCount(), 1);
    EXPECT_EQ(popups->findPopupByType(TargetPopup::kKind), shown);
    shown->close();
    // close() is followed by a long time step, so the closing runs out and the manager lets go of
    // the popup. After that the kind is free again.
    popups->update(10.0f);
    ASSERT_TRUE(showTargetGroup(&c, home.mode.get()));
    TargetPopup* view = open<TargetPopup>(TargetPopup::kKind);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->currentItem()->row, &c);
}

// Each case changes the list in one way after the view was built from it, then checks whether the
// refresh could keep the existing items or had to rebuild them.
TEST_F(HomePopupsTest, TheTargetListRefreshesInPlaceOnlyWhileItsGroupIsUnchanged) {
    // The ways the list can differ from what the view shows; the value is printed with a failing
    // check to tell the cases apart.
    enum Change { kNone, kEntryAdded, kClassChanged, kCurrentSelected, kCurrentWithoutRow };
    const struct {
        Change change;
        bool inPlace;
    } cases[] = {{kNone, true},
                 {kEntryAdded, false},
                 {kClassChanged, false},
                 {kCurrentSelected, false},
                 {kCurrentWithoutRow, true}};
    for (const auto& c : cases) {
        // Every case gets a home and list of its own, so a change made in one case does not reach
        // the next.
        ReadyHome home(nullptr, costList());
        HomeSelections& list = listOf(home);
        // This view is never given to the manager; it is built by hand on group 1 with b as the
        // current row, so the counters below reflect only the calls made here.
        TargetPopup view;
        std::vector<SelectionChoice*> group;
        list.collectGroup(1, group);
        view.rebuild(1, group, &b);
        GameData extra(nullptr);
        switch (c.change) {
        case kNone:
            break;
        case kEntryAdded:
            // Goes in after c and before the entry without a row, so group 1 now has three entries
            // where the view holds two.
            list.choicesB->insert(list.choicesB->begin() + 2, entry(&extra, 10, 0, 1));
            break;
        case kClassChanged:
            (*list.choicesB)[1]->row = nullptr; // the entry's class is now its own value
            (*list.choicesB)[1]->value1 = 5;
            break;
        case kCurrentSelected:
            // Adds b, the view's current row, to the selected entries as well. The view no longer
            // offers a free choice for it, so it has to be rebuilt.
            list.choicesA->push_back(entry(&b, 300, 0, 1));
            break;
        case kCurrentWithoutRow:
            // Moves the view to group 2, whose single entry has no row. A missing row on the
            // current item is not a change by itself, so the refresh still works in place.
            view.rebuild(2, {(*list.choicesB)[2].get()}, nullptr);
            break;
        }
        // Read after the switch, because the last case rebuilds the view itself and that rebuild
        // must not count as one made by the refresh.
        const int rebuilds = view.rebuilds();
        EXPECT_EQ(refreshTargetList(view, home.mode.get()), c.inPlace) << c.change;
        // Exactly one of the two counters moves: an added entry raises the rebuilds by one and
        // leaves the in-place count at 0, an unchanged list does the reverse.
        EXPECT_EQ(view.rebuilds(), rebuilds + (c.inPlace ? 0 : 1)) << c.change;
        EXPECT_EQ(view.inPlaceRefreshes(), c.inPlace ? 1 : 0) << c.change;
    }
}

// A milestone counts when it lies above the percent the view last stored and not above the present
// one. Going from 60 to 80 passes 75, going from 60 to 70 passes none of 25, 50 and 75.
TEST_F(HomePopupsTest, AMilestonePassedSinceTheViewLastShowedTheTargetIsAnnouncedOnce) {
    const struct {
        int32_t shownPercent; // -1: never shown
        bool sameRow;
        int32_t progress; // of 200
        bool otherPopupOnTop;
        bool announced;
        int32_t storedAfter;
    } cases[] = {
        {-1, true, 120, false, false, 60},  // the first check only shows the target
        {60, true, 160, false, true, 80},   // 75 passed: the details popup opens
        {60, true, 140, false, false, 70},  // no milestone in (60, 70]
        {60, false, 160, false, false, 80}, // another target was shown
        {60, true, 200, false, false, 100}, // complete
        {20, true, 60, false, true, 30},    // 25 passed
        {60, true, 160, true, true, 60},    // announced once the popup above has closed
    };
    for (const auto& c : cases) {
        ReadyHome home(nullptr, costList());
        // Sets the progress before the first check. The price stays 200, so 160 becomes 160 * 100
        // / 200 = 80 percent.
        listOf(home).target()->value5 = c.progress;
        TargetPopup view;
        GameData other(nullptr);
        // showRow gives the view the row and percent it is to remember. A percent of -1 skips the
        // call and leaves the view as new, while a null row makes the remembered target differ
        // from a.
        if (c.shownPercent >= 0) {
            view.showRow(c.sameRow ? &a : nullptr, c.shownPercent);
        }
        Popup* above = nullptr;
        if (c.otherPopupOnTop) {
            popups->showPopup(std::make_unique<OfferChoicePopup>(0, 0));
            above = popups->getTopPopup();
        }
        // Returns null when there is nothing to announce, otherwise the popup that stands for it:
        // the details popup just opened, or the popup on top that holds the announcement back. A
        // non-null result alone therefore does not mean the details were opened.
        Popup* announced = checkMilestone(view, home.mode.get());
        if (c.announced) {
            ASSERT_NE(announced, nullptr) << c.progress;
            EXPECT_EQ(announced->getKind(), c.otherPopupOnTop ? OfferChoicePopup::kKind : kRowStagePopupKind);
            EXPECT_TRUE(announced != above || c.otherPopupOnTop);
        } else {
            EXPECT_EQ(announced, nullptr) << c.progress;
        }
        // The stored percent moves on to the new value except when another popup is on top. There
        // it stays at 60, so 75 still lies ahead and a later check can announce it.
        EXPECT_EQ(view.storedPercent(), c.storedAfter) << c.progress;
        if (c.announced && !c.otherPopupOnTop) {
            // After an announcement the stored percent equals the present one, so the same
            // milestone is not above it any more.
            EXPECT_EQ(checkMilestone(view, home.mode.get()), nullptr) << "announced twice";
        }
        // Clears what this case opened, including the details popup, before the next case looks at
        // which popup is on top.
        popups->closeAll();
        popups->update(0.016f);
        popups->update(1.0f);
    }
}

// The check opens the target popup only when the list has no target selected and no blocking popup
// is open. It is run by hand first, and then through the home screen.
TEST_F(HomePopupsTest, TheSelectionPopupOpensWhenTheListNeedsOneAndNothingBlocksIt) {
    ReadyHome home(nullptr, costList(false));
    popups->showPopup(std::make_unique<OfferChoicePopup>(0, 0)); // kind 153 blocks it
    EXPECT_FALSE(runTargetPopupCheck(home.mode.get()));
    // The blocker has to be gone from the manager and not just closing, hence the updates between
    // closing it and running the check again.
    popups->closeAll();
    popups->update(1.0f);
    popups->update(1.0f);
    EXPECT_TRUE(runTargetPopupCheck(home.mode.get()));
    EXPECT_NE(open<TargetPopup>(TargetPopup::kKind), nullptr);
    EXPECT_FALSE(runTargetPopupCheck(home.mode.get())); // its own kind blocks it now

    // The home screen runs the check every frame.
    ReadyHome selected(nullptr, costList(true));
    // Removes the target popup left by the first half, so that finding none afterwards says
    // something about the home with a selected target.
    popups->closeAll();
    popups->update(1.0f);
    popups->update(1.0f);
    ASSERT_NE(selected.mode->controller(), nullptr);
    selected.mode->controller()->updateHomeActions();
    EXPECT_EQ(open<TargetPopup>(TargetPopup::kKind), nullptr); // a target is selected: nothing to ask
}

// A ladder whose head has two tiers: tier 0 with one reward, tier 1 (current) with two.
ReadyHome::ContextFill ladderFill(int32_t doneCount) {
    // doneCount is the index of the last tier already done: -1 means none, 1 means that tier 1 is
    // done as well.
    return [doneCount](HomeContext& context) {
        auto ladder = std::make_unique<RewardLadder>();
        ladder->head = std::make_unique<RewardLadderStep>();
        for (int t = 0; t < 2; ++t) {
            auto tier = std::make_unique<RewardLadderTier>();
            // Tier t gets t + 1 slots, and slot s a reward of 10 * (s + 1). Tier 0 holds 10, tier
            // 1 holds 10 and 20.
            for (int s = 0; s <= t; ++s) {
                auto slot = std::make_unique<RewardLadderSlot>();
                slot->reward = std::make_unique<RewardEntry>(1, 10 * (s + 1), nullptr, -1);
                tier->slots.push_back(std::move(slot));
            }
            ladder->head->tiers.push_back(std::move(tier));
        }
        // The current tier's index, which the overview returns from currentIndex(); extraD comes
        // back from doneCount().
        ladder->extraA = 1;
        ladder->extraD = doneCount;
        context.setLadder(std::move(ladder));
    };
}

// Goes from the overview to the current tier and on to the command, so the tier index set in the
// ladder has to survive two popups to reach the queue.
TEST_F(HomePopupsTest, TheLadderOverviewOpensTheCurrentTierWhoseRewardIsChosenWithTheCommand) {
    {
        // Without a ladder neither opener finds anything to show, the tier opener not even for
        // index 0.
        ReadyHome none(nullptr);
        EXPECT_FALSE(openCombinedChoicePopup(none.mode.get()));
        EXPECT_FALSE(openCombinedEntryPopup(0, none.mode.get()));
    }
    ReadyHome home(nullptr, ladderFill(-1));
    ASSERT_TRUE(openCombinedChoicePopup(home.mode.get()));
    CombinedChoicePopup* overview = open<CombinedChoicePopup>(CombinedChoicePopup::kKind);
    ASSERT_NE(overview, nullptr);
    EXPECT_EQ(overview->currentIndex(), 1);
    EXPECT_EQ(overview->doneCount(), -1);
    EXPECT_EQ(overview->tierCount(), 2);
    overview->press(CombinedChoicePopup::kOpenCurrentButton);
    CombinedEntryPopup* tier = open<CombinedEntryPopup>(CombinedEntryPopup::kKind);
    ASSERT_NE(tier, nullptr);
    EXPECT_EQ(tier->listIndex(), 1);
    ASSERT_EQ(tier->rewards().size(), 2u);
    EXPECT_EQ(tier->rewards()[1].amount, 20);
    // Reward buttons are numbered upwards from kFirstRewardButton. Tier 1 has two rewards, so
    // offset 2 hits no reward and the press is refused without closing the popup.
    EXPECT_FALSE(tier->press(CombinedEntryPopup::kFirstRewardButton + 2));
    ASSERT_TRUE(tier->press(CombinedEntryPopup::kFirstRewardButton + 1));
    EXPECT_EQ(tier->lastRefusal(), 0);
    EXPECT_TRUE(closed(tier));
    // The command carries the tier's index, the index of the reward within the tier, and a flag
    // that is set when the reward is not useful. Both indices are 1 here, the reward being the one
    // of 20.
    const FieldCommand& chosen = lastPending(home);
    EXPECT_EQ(chosen.getType(), SelectCombinedEntryCommand::kType);
    EXPECT_EQ(chosen.getInt(0), 1);
    EXPECT_EQ(chosen.getInt(1), 1);
    EXPECT_EQ(chosen.getBool(2), !tier->rewards()[1].useful);
}

// A choice of the combined list's current item: one command 550 with (the current index, the choice, 0),
// the popup closed and the progress track popup opened on tab 1; without a list nothing is queued.
TEST_F(HomePopupsTest, AChoiceOfTheCurrentItemQueuesOneCommandClosesThePopupAndOpensTheTrackOnTab1) {
    std::vector<int> tabs;
    // Takes out the fixture's maker, adds the track popup to it and puts it back, so the other two
    // makers keep working. TearDown still restores the maker from before the fixture.
    ScreenPopupMaker maker = installScreenPopupMaker({});
    maker.progressTrackPopup = [&tabs](int tab, HomeMode*) -> std::unique_ptr<Popup> {
        tabs.push_back(tab);
        return std::make_unique<Popup>(kProgressTrackPopupKind);
    };
    installScreenPopupMaker(std::move(maker));
    // chooseListItem takes no home and finds the running one through the global mode manager, so
    // this test swaps that global and has to put it back.
    ModeManager* previous = getModeManager();
    for (const bool withList : {true, false}) {
        SCOPED_TRACE(withList ? "with a list" : "without a list");
        tabs.clear();
        ClientSession session(ConnectionSettings{}, ClientVersion{});
        ModeManager modes;
        setModeManager(&modes);
        ReadyHome::deliverHomeData(session, nullptr, withList ? ladderFill(-1) : ReadyHome::ContextFill());
        HomeMode* home = ReadyHome::runHome(session, modes);
        ASSERT_NE(home, nullptr);
        // The queue is measured against its size before the choice, so commands the home queued by
        // itself while starting do not disturb the count.
        const size_t before = home->logic().getCommandManager().getPending().size();
        Popup* chooser = nullptr;
        // A plain popup of the right kind will do, because the choice only needs a popup it can
        // close.
        ASSERT_TRUE(getPopupManager()->showPopup(std::make_unique<Popup>(CombinedChoicePopup::kKind)));
        chooser = getPopupManager()->findPopupByType(CombinedChoicePopup::kKind);
        ASSERT_NE(chooser, nullptr);
        EXPECT_EQ(chooseListItem(1, *chooser), withList);
        const auto& pending = home->logic().getCommandManager().getPending();
        ASSERT_EQ(pending.size(), before + (withList ? 1 : 0));
        // Without a list the call returns false and leaves everything as it was: the popup stays
        // open, no track popup is asked for and the queue keeps its length.
        EXPECT_EQ(closed(chooser), withList);
        EXPECT_EQ(tabs, withList ? std::vector<int>{1} : std::vector<int>{});
        EXPECT_EQ(getPopupManager()->findPopupByType(kProgressTrackPopupKind) != nullptr, withList);
        if (withList) {
            const auto& chosen = dynamic_cast<const FieldCommand&>(*pending.back());
            EXPECT_EQ(chosen.getType(), SelectCombinedEntryCommand::kType);
            EXPECT_EQ(chosen.getInt(0), 1); // the current index
            EXPECT_EQ(chosen.getInt(1), 1); // the choice
            EXPECT_FALSE(chosen.getBool(2));
        }
        getPopupManager()->closeAll();
        getPopupManager()->update(0.016f);
        // Has to happen before the end of the iteration, because modes is a local and the global
        // would otherwise point at a destroyed manager.
        setModeManager(previous);
    }
}

// The slot's own amount wins when it has one: a reward of 20 in a slot with amount 7 shows 7.
// Without it the reward's value is shown, and with neither the result is 0.
TEST_F(HomePopupsTest, ALadderRewardShowsItsSlotsAmountElseItsValue) {
    // One tier of four slots: {reward value, slot amount} with -1 for none.
    const struct {
        int32_t value;
        int32_t slotAmount;
        int32_t shown;
    } cases[] = {{10, -1, 10}, {20, 7, 7}, {-1, 3, 3}, {-1, -1, 0}};
    ReadyHome home(nullptr, [&cases](HomeContext& context) {
        auto ladder = std::make_unique<RewardLadder>();
        ladder->head = std::make_unique<RewardLadderStep>();
        auto tier = std::make_unique<RewardLadderTier>();
        for (const auto& c : cases) {
            auto slot = std::make_unique<RewardLadderSlot>();
            if (c.value >= 0) {
                slot->reward = std::make_unique<RewardEntry>(1, c.value, nullptr, -1);
            }
            // The flag decides whether the amount counts. In the cases without one the amount is
            // still set to -1, which must not show up in the popup.
            slot->hasAmount = c.slotAmount >= 0;
            slot->amount = c.slotAmount;
            tier->slots.push_back(std::move(slot));
        }
        ladder->head->tiers.push_back(std::move(tier));
        context.setLadder(std::move(ladder));
    });
    ASSERT_TRUE(openCombinedEntryPopup(0, home.mode.get()));
    CombinedEntryPopup* tier = open<CombinedEntryPopup>(CombinedEntryPopup::kKind);
    ASSERT_NE(tier, nullptr);
    // A slot without a reward still gets its place in the list, so the popup's indices match those
    // of the slots.
    ASSERT_EQ(tier->rewards().size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(tier->rewards()[i].amount, cases[i].shown) << i;
    }
}

// The opener links the tier popup to the running home's model: list 10 for a reward's row refreshes the
// view that shows the row, not the one without a row.
TEST_F(HomePopupsTest, TheOpenedLadderTierFollowsTheHomesModel) {
    // A plain pointer to the fixture's row, so the fill can capture it by value without capturing
    // the fixture.
    GameData* shown = &a;
    ReadyHome home(nullptr, [shown](HomeContext& context) {
        auto ladder = std::make_unique<RewardLadder>();
        ladder->head = std::make_unique<RewardLadderStep>();
        auto tier = std::make_unique<RewardLadderTier>();
        // Slot 0 has a reward without a row and slot 1 one with row a, which gives the popup one
        // view that must ignore the event and one that must react to it.
        for (GameData* row : {static_cast<GameData*>(nullptr), shown}) {
            auto slot = std::make_unique<RewardLadderSlot>();
            slot->reward = std::make_unique<RewardEntry>(3, 1, row, -1);
            tier->slots.push_back(std::move(slot));
        }
        ladder->head->tiers.push_back(std::move(tier));
        context.setLadder(std::move(ladder));
    });
    ASSERT_TRUE(openCombinedEntryPopup(0, home.mode.get()));
    CombinedEntryPopup* tier = open<CombinedEntryPopup>(CombinedEntryPopup::kKind);
    ASSERT_NE(tier, nullptr);
    ASSERT_EQ(tier->views().size(), 2u);
    ASSERT_EQ(tier->views()[1].reward->row, shown);
    // Fires the event directly on the home's listener, as a change of the row in the model would.
    // The refresh counts then show which views were linked to that row.
    home.mode->getListener().list10.fire(shown);
    EXPECT_EQ(tier->viewRefreshes(0), 0);
    EXPECT_EQ(tier->viewRefreshes(1), 1);
}

// A finished tier can still be opened and looked at; only choosing from it is refused. doneCount 1
// covers tier 1, so the press gives refusal code 2, queues nothing and leaves the popup open.
TEST_F(HomePopupsTest, ALadderTierAlreadyDoneRefusesTheChoiceAndStaysOpen) {
    ReadyHome home(nullptr, ladderFill(1));
    ASSERT_TRUE(openCombinedEntryPopup(1, home.mode.get()));
    CombinedEntryPopup* tier = open<CombinedEntryPopup>(CombinedEntryPopup::kKind);
    ASSERT_NE(tier, nullptr);
    const size_t before = home.mode->pendingCount();
    tier->press(CombinedEntryPopup::kFirstRewardButton);
    EXPECT_EQ(tier->lastRefusal(), 2);
    EXPECT_FALSE(closed(tier));
    EXPECT_EQ(home.mode->pendingCount(), before);
    // The ladder has two tiers, so index 5 is out of range and no popup is made.
    EXPECT_FALSE(openCombinedEntryPopup(5, home.mode.get())); // no such tier
}

// Continuing closes the introduction and opens the follow-up at once, on page 2 in mode 1, so the
// player does not see its first page again.
TEST_F(HomePopupsTest, TheIntroductionContinuesOnTheFollowUpsSecondPage) {
    ASSERT_TRUE(popups->showPopup(std::make_unique<IntroPopup>()));
    IntroPopup* intro = open<IntroPopup>(IntroPopup::kKind);
    ASSERT_NE(intro, nullptr);
    intro->press(IntroPopup::kContinueButton);
    EXPECT_TRUE(closed(intro));
    OfferChoicePopup* follow = open<OfferChoicePopup>(OfferChoicePopup::kKind);
    ASSERT_NE(follow, nullptr);
    EXPECT_EQ(follow->page(), 2);
    EXPECT_EQ(follow->mode(), 1);
    // The helper checks which popup it is given. For the follow-up itself it returns false and
    // changes nothing, so it cannot close that popup and open another copy.
    EXPECT_FALSE(closeAndOpenKind153(*follow)); // only the introduction does this
    EXPECT_FALSE(closed(follow));
    follow->press(OfferChoicePopup::kDoneButton);
    EXPECT_TRUE(closed(follow));
}

// The objection code is 0 for a reward that may be converted, 1 when the logic has no home behind
// it and 2 when the reward itself does not qualify, either by its type or by an amount of 0.
TEST_F(HomePopupsTest, AConversionOpensOnlyForAConvertibleRewardTheLogicAccepts) {
    ReadyHome home(nullptr);
    const HomeLogic& logic = home.mode->logic();
    const RewardEntry points(41, 25, nullptr, -1);
    const RewardEntry coins(1, 25, nullptr, -1);
    const RewardEntry nothing(41, 0, nullptr, -1);
    EXPECT_EQ(conversionObjection(logic, points), 0);
    EXPECT_EQ(conversionObjection(logic, coins), 2);
    EXPECT_EQ(conversionObjection(logic, nothing), 2);
    // A default-built logic belongs to no home, and that objection comes before the one about the
    // reward: points would pass otherwise.
    EXPECT_EQ(conversionObjection(HomeLogic(), points), 1);

    int fallbacks = 0;
    const RewardViewRecord plain(&coins, 0);
    EXPECT_FALSE(openConversionPopup(
        plain, [&fallbacks] { ++fallbacks; }, home.mode.get()));
    // For a reward that is not converted the opener runs the caller's fallback exactly once, so
    // the caller can carry on without the popup.
    EXPECT_EQ(fallbacks, 1);
    // A record without a reward and a null fallback are both accepted; the opener just returns
    // false.
    const RewardViewRecord empty(nullptr, 0);
    EXPECT_FALSE(openConversionPopup(empty, nullptr, home.mode.get()));

    // The popup shows the reward and its conversion until acknowledged.
    ConversionPopup shown({41, 25}, {1, 50});
    shown.press(ConversionPopup::kOkButton);
    EXPECT_TRUE(closed(&shown));

    const RewardViewRecord convertible(&points, 0);
    const bool opened = openConversionPopup(
        convertible, [&fallbacks] { ++fallbacks; }, home.mode.get());
    // Whether this home converts the reward is left to the logic, so the test asks for agreement
    // with it. Either the popup is open and shows 25 points becoming 50 of type 1, or the fallback
    // has run a second time.
    EXPECT_EQ(opened, rewardIsConvertible(points, logic));
    if (ConversionPopup* popup = open<ConversionPopup>(ConversionPopup::kKind)) {
        EXPECT_EQ(popup->offered().amount, 25);
        EXPECT_EQ(popup->converted().type, 1);
        EXPECT_EQ(popup->converted().amount, 50);
        popup->press(ConversionPopup::kOkButton);
        EXPECT_TRUE(closed(popup));
    } else {
        EXPECT_EQ(fallbacks, 2);
    }
}

// The order in the queue matters: the command for the second row b goes first and the one for the
// first row a after it. An unavailable row stops both, so a half-made choice does not reach the
// queue.
TEST_F(HomePopupsTest, ARowChoiceQueuesTheSecondRowThenTheFirstUnlessTheRowIsUnavailable) {
    for (const bool unavailable : {false, true}) {
        // The fake rows have id 0: the model's value 0 is the rows' value.
        ReadyHome home([unavailable](HomeSettings&, HomeModel& model) {
            if (unavailable) {
                model.addConfigValue(0, 1);
            }
        });
        popups->showPopup(std::make_unique<RowChoicePopup>(&a, &b));
        RowChoicePopup* choice = open<RowChoicePopup>(RowChoicePopup::kKind);
        ASSERT_NE(choice, nullptr);
        // The popup was shown directly and not through an opener, so it has to be told which home
        // to queue its commands in.
        choice->setHome(home.mode.get());
        const int texts = popups->liveFloatingTexts();
        choice->press(RowChoicePopup::kConfirmButton);
        if (unavailable) {
            EXPECT_TRUE(pendingTypes(home).empty());
            EXPECT_FALSE(closed(choice));
            // The refusal is told to the player by one floating text over the popup, which stays
            // open for another try.
            EXPECT_EQ(popups->liveFloatingTexts(), texts + 1);
        } else {
            const auto& pending = home.mode->logic().getCommandManager().getPending();
            ASSERT_EQ(pending.size(), 2u);
            EXPECT_EQ(dynamic_cast<const FieldCommand&>(*pending[0]).getRow(0), &b);
            EXPECT_EQ(dynamic_cast<const FieldCommand&>(*pending[1]).getRow(0), &a);
            EXPECT_EQ(pending[1]->getType(), SelectProgressRowCommand::kType);
            EXPECT_TRUE(closed(choice));
        }
        // The next iteration looks a popup up by the same kind, so this one has to be gone from
        // the manager by then.
        popups->closeAll();
        popups->update(1.0f);
        popups->update(1.0f);
    }
}

// An offer for row a at a price, with a time limit, and the model's ladder price 120 for every value.
ReadyHome::Fill offerFill(const GameData* row, int32_t offerPrice, int32_t seconds) {
    // A negative price leaves out the offer and sets only the ladder. Otherwise one bundle is
    // added whose count is the price and whose c is the time limit in seconds.
    return [row, offerPrice, seconds](HomeSettings& settings, HomeModel& model) {
        // All values are equal, so the regular price is 120 whichever of them is picked.
        model.levelLadder = {120, 120, 120, 120, 120, 120, 120};
        if (offerPrice < 0) {
            return;
        }
        auto offer = std::make_unique<RewardBundle>();
        offer->kind = 4;
        offer->count = offerPrice;
        offer->c = seconds;
        offer->f7 = true;
        // The cast is needed only because a reward entry takes a non-const row; the tests compare
        // the row by address.
        offer->rewards.add(new RewardEntry(3, 1, const_cast<GameData*>(row), -1));
        settings.bundles.push_back(std::move(offer));
    };
}

// An offer counts only when it is above 0 and cheaper than the ladder. At 90 the card shows 90
// with 120 beside it; at 150 or 0 it shows 120 alone, with -1 for no second price and no timer
// either.
TEST_F(HomePopupsTest, AnOfferCardShowsAReducedPriceBesideTheRegularOneWithTheOffersTimer) {
    const struct {
        int32_t offerPrice; // -1: no offer
        bool hasTimer;
        int32_t price;
        int32_t regular;
        bool timer;
    } cases[] = {
        {-1, true, 120, -1, false}, {90, true, 90, 120, true}, {90, false, 90, 120, false},
        {150, true, 120, -1, false}, // an offer above the ladder price: the purchase charges the ladder price
        {0, true, 120, -1, false},
    };
    for (const auto& c : cases) {
        ReadyHome home(offerFill(&a, c.offerPrice, 3600));
        // The offer's remaining time is counted from the arrival of the home data, so the arrival
        // is set to the present moment and close to the full 3600 seconds must be left.
        const_cast<HomeContext*>(home.mode->context())->stampArrival(getTimeTicks());
        RowOfferCard card;
        card.row = &a;
        card.hasTimer = c.hasTimer;
        updateOfferPrice(card, home.mode.get());
        EXPECT_EQ(card.price, c.price) << c.offerPrice;
        EXPECT_EQ(card.price, home.mode->logic().getPriceForRow(&a)) << "the price a purchase charges";
        EXPECT_EQ(card.regularPrice, c.regular) << c.offerPrice;
        // Ten seconds of slack let a slow run pass. In the cases without a timer the same
        // expression has to be false, so the seconds must lie outside that range.
        EXPECT_EQ(card.timerSeconds >= 3590 && card.timerSeconds <= 3600, c.timer) << c.offerPrice;
        EXPECT_EQ(card.timerText.isEmpty(), !c.timer) << c.offerPrice;
        EXPECT_EQ(card.refreshes, 1);
        updateOfferPrice(card, home.mode.get());
        // The second call works out the same price and sees that nothing changed, so the refresh
        // count stays at 1.
        EXPECT_EQ(card.refreshes, 1) << "the same price is not drawn again";
    }
}

// Label 0 appears only when the value equals the card's state of 3. Every other value gives label
// 1, and -3 shows that the sign is not dropped.
TEST_F(HomePopupsTest, ACardShowsItsFirstLabelOnlyForItsOwnState) {
    RowOfferCard card;
    card.state = 3;
    for (const auto& [value, label] : {std::pair{3, 0}, std::pair{2, 1}, std::pair{-3, 1}}) {
        selectStateLabel(card, value);
        EXPECT_EQ(card.shownLabel, label) << value;
    }
    EXPECT_TRUE(isGroupCardOwned(cardOf(&a), &a));
    EXPECT_FALSE(isGroupCardOwned(cardOf(&a), &b));
    // Two null rows are equal as pointers but must not count as owned, so a card without a row
    // does not appear as bought.
    EXPECT_FALSE(isGroupCardOwned(cardOf(nullptr), nullptr));
}

TEST_F(HomePopupsTest, BuyingWithTheCachedRowNeedsAnUnlockedRowAndAnAmountBelowTheCap) {
    // A row is unlocked by having a pair list of its own in the settings. Only a gets one, which
    // leaves b locked.
    const auto unlock = [this](HomeSettings& settings, HomeModel&) {
        settings.rowPairLists = std::make_unique<std::vector<std::unique_ptr<RowPairList>>>();
        settings.rowPairLists->push_back(std::make_unique<RowPairList>());
        settings.rowPairLists->back()->row = &a;
    };
    ReadyHome home(unlock);
    // Code 0 is success, 1 a locked row, 2 a missing row or a negative amount, 3 an amount at the
    // cap. For a the cached count is 0, so 6 - 6 = 0 reaches it and is refused, while 2 - 6 = -4
    // stays below and goes through.
    const struct {
        const GameData* row;
        int32_t amount;
        int code;
    } cases[] = {
        {&a, 6, 3},      {&a, 100, 3}, // amount - 6 reaches the cached count (0 here)
        {&b, 1, 1},                    // not unlocked
        {nullptr, 1, 2}, {&a, -1, 2},  // refused
        {&a, 2, 0},
    };
    for (const auto& c : cases) {
        const size_t before = home.mode->pendingCount();
        EXPECT_EQ(buyWithCachedRow(cardOf(c.row), c.amount, home.mode.get()), c.code) << c.amount;
        // Only a success adds to the queue, and then exactly one command; each refusal leaves the
        // length alone.
        EXPECT_EQ(home.mode->pendingCount(), before + (c.code == 0 ? 1 : 0));
    }
    // The successful case is the last one in the table, so the last pending command is its
    // purchase: row a with an amount of 2.
    const FieldCommand& placed = lastPending(home);
    EXPECT_EQ(placed.getType(), PlaceTable68RowCommand::kType);
    EXPECT_EQ(placed.getRow(0), &a);
    EXPECT_EQ(placed.getInt(1), 2);
    // Without a home the answer is 1, the same code as for a locked row.
    EXPECT_EQ(buyWithCachedRow(cardOf(&a), 2, nullptr), 1); // no home running
}

// Filling depends on the summary's id: another player's id is refused, a summary without an id
// takes the running player's, and one that already has his id is filled again.
TEST_F(HomePopupsTest, ThePlayersSummaryIsFilledOnlyForThePlayerHimself) {
    ReadyHome home([](HomeSettings& settings, HomeModel&) {
        auto counters = std::make_unique<CounterBlock>();
        counters->counters[0] = 7;
        counters->counters[1] = 9;
        settings.setCounters(std::move(counters));
    });
    auto group = std::make_unique<GroupRecord>();
    group->entryValue = 12;
    group->referenceValue = 5;
    // The group record sits in a process-wide object, so it has to be taken out at the end or it
    // would change the entry counts of later tests.
    GroupState::getInstance().setRecord(std::move(group));

    PlayerSummary other;
    other.playerId = std::make_unique<LongId>(9, 9);
    EXPECT_FALSE(fillPlayerSummary(other, true, 3, home.mode.get()));
    // A refused summary is left untouched, so the caller can still fill it with the other player's
    // data.
    EXPECT_EQ(other.filled, 0);
    EXPECT_EQ(other.textSource, nullptr);

    PlayerSummary own;
    ASSERT_TRUE(fillPlayerSummary(own, true, 3, home.mode.get()));
    EXPECT_EQ(*own.playerId, home.mode->player()->playerId);
    EXPECT_EQ(own.counterA, 7);
    EXPECT_EQ(own.counterB, 9);
    // Each count is stored twice in the summary, and both copies have to agree.
    EXPECT_EQ(own.counterBCopy, 9);
    EXPECT_TRUE(own.uiFlag);
    ASSERT_NE(own.textSource, nullptr);
    EXPECT_EQ(own.textSource->name, home.mode->player()->getName());
    EXPECT_EQ(own.groupEntries, 10); // 12 - 5 + 3 home screens
    EXPECT_EQ(own.groupEntriesCopy, 10);
    EXPECT_EQ(own.filled, 1);
    EXPECT_TRUE(fillPlayerSummary(own, false, 0, home.mode.get())); // his own id again
    // The second call passes 0 home screens, so 12 - 5 + 0 = 7 replaces the 10 and is not added to
    // it.
    EXPECT_EQ(own.groupEntries, 7);
    GroupState::getInstance().setRecord(nullptr);
    EXPECT_EQ(createPlayerTextSource(nullptr), nullptr); // no home running
}

// The delta is entry minus reference. INT32_MAX - (-1) and INT32_MIN - 1 do not fit into 32 bits,
// and signed overflow is undefined in C++, so the results have to stop at the limits.
TEST(GroupStateTest, TheOwnEntryDeltaSaturates) {
    const struct {
        int32_t entry;
        int32_t reference;
        int32_t delta;
    } cases[] = {{12, 5, 7}, {5, 12, -7}, {INT32_MAX, -1, INT32_MAX}, {INT32_MIN, 1, INT32_MIN}};
    GroupState& state = GroupState::getInstance();
    // Without a record the delta is 0, so a player without a group needs no special handling. This
    // holds only if earlier tests have removed their records.
    EXPECT_EQ(state.getOwnGroupEntryDelta(), 0);
    for (const auto& c : cases) {
        auto record = std::make_unique<GroupRecord>();
        record->entryValue = c.entry;
        record->referenceValue = c.reference;
        state.setRecord(std::move(record));
        EXPECT_EQ(state.getOwnGroupEntryDelta(), c.delta) << c.entry << " " << c.reference;
    }
    state.setRecord(nullptr);
}

// The rank is values[0]. The player with 30 comes first; the three with 10 follow by the high part
// of their id and then the low part: (0,9), (1,2), (1,5). Empty places go to the end.
TEST(RankOrderTest, HigherRanksFirstThenIdsAscending) {
    const auto player = [](int32_t rank, int32_t high, int32_t low) {
        auto info = std::make_unique<PlayerInfo>();
        info->values[0] = rank;
        info->id = std::make_unique<LongId>(high, low);
        return info;
    };
    std::vector<std::unique_ptr<PlayerInfo>> players;
    players.push_back(player(10, 1, 5));
    players.push_back(player(30, 2, 0));
    players.push_back(nullptr);
    players.push_back(player(10, 1, 2));
    players.push_back(player(10, 0, 9));
    sortByRank(players);
    const std::vector<std::pair<int32_t, int32_t>> expected{{2, 0}, {0, 9}, {1, 2}, {1, 5}};
    for (size_t i = 0; i < expected.size(); ++i) {
        ASSERT_NE(players[i], nullptr);
        EXPECT_EQ(std::pair(players[i]->id->high, players[i]->id->low), expected[i]) << i;
    }
    EXPECT_EQ(players.back(), nullptr);
    // A player must not rank before himself. Standard sorting needs a comparison that is false for
    // equal elements, and without that its behaviour is undefined.
    EXPECT_FALSE(compareByRank(*players[1], *players[1]));
}

// The marks are kept on the holder and counted only after a change, so running the actions every
// frame stays cheap. Slot 0 has to agree with the logic's own count, and the three offers give
// slot 1 a single mark.
TEST_F(HomePopupsTest, TheHomeScreenCountsItsAttentionMarksWhenTheHomeChanges) {
    ReadyHome home([](HomeSettings& settings, HomeModel&) {
        for (const int32_t offerType : {4, 3, 5}) {
            auto offer = std::make_unique<RewardBundle>();
            offer->kind = offerType;
            settings.bundles.push_back(std::move(offer));
        }
    });
    HomeScreenHolder* holder = home.mode->controller();
    ASSERT_NE(holder, nullptr);
    holder->updateHomeActions();
    EXPECT_EQ(holder->attentionMarks[0], home.mode->logic().countAttentionMarks(0));
    EXPECT_EQ(holder->attentionMarks[1], 1);
    // The number of countings made so far, which shows whether the second run counted again even
    // though the marks themselves would look the same.
    const int32_t counts = holder->attentionCounts;
    holder->updateHomeActions();
    EXPECT_EQ(holder->attentionCounts, counts); // nothing changed: not counted again
}

// The registry is shared by the whole process and several tests register the kinds, so doing it
// twice must leave each name leading to its one kind and each kind able to make a popup.
TEST(HomePopupKindsTest, EveryKindIsRegisteredOnceWithItsName) {
    registerHomeActionPopupKinds();
    registerHomeActionPopupKinds();
    PopupKindRegistry& registry = PopupKindRegistry::instance();
    const std::pair<int, const char*> kinds[] = {
        {IntroPopup::kKind, "intro"},
        {CombinedChoicePopup::kKind, "combined_choice"},
        {OfferChoicePopup::kKind, "offer_choice"},
        {TargetPopup::kKind, "cost_target"},
        {CombinedEntryPopup::kKind, "combined_entry"},
        {ConversionPopup::kKind, "conversion"},
        {RowChoicePopup::kKind, "row_choice"},
        {PlayerTagEntryPopup::kKind, "player_tag_entry"},
    };
    for (const auto& [kind, name] : kinds) {
        EXPECT_EQ(registry.findKind(String(name)), kind) << name;
        std::unique_ptr<Popup> made = registry.create(kind);
        ASSERT_NE(made, nullptr) << name;
        // The popup made from the registry has to report the kind it was asked for, since lookups
        // in the manager go by that value.
        EXPECT_EQ(made->getKind(), kind);
    }
}

} // namespace
} // namespace ql

namespace ql {
namespace {

// Runs the refresh and the milestone check together through the home screen, where the tests above
// call them one at a time. The first run only stores 120 of 200 as 60 percent, so nothing is
// announced yet.
TEST_F(HomePopupsTest, AfterAModelChangeTheHomeScreenRefreshesTheOpenTargetPopupAndAnnouncesItsMilestone) {
    ReadyHome home(nullptr, costList());
    HomeScreenHolder* holder = home.mode->controller();
    ASSERT_NE(holder, nullptr);
    ASSERT_TRUE(openTargetPopup(home.mode.get()));
    TargetPopup* view = open<TargetPopup>(TargetPopup::kKind);
    ASSERT_NE(view, nullptr);
    holder->updateHomeActions();
    EXPECT_EQ(view->storedPercent(), 60);
    EXPECT_EQ(view->inPlaceRefreshes(), 1);

    listOf(home).target()->value5 = 160; // the pool was spent on the target
    holder->updateHomeActions();         // nothing told the screen yet
    EXPECT_EQ(open<Popup>(kRowStagePopupKind), nullptr);
    // Marks the model as changed. Only then does the next run look at the target again: 160 of 200
    // is 80 percent, and passing 75 on the way from 60 opens the details popup.
    holder->onModelChanged(0);
    holder->updateHomeActions();
    EXPECT_EQ(view->storedPercent(), 80);
    EXPECT_NE(open<Popup>(kRowStagePopupKind), nullptr);
}

} // namespace
} // namespace ql

#include "TestSupport.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/DataTables.h"

namespace ql {
namespace {

// With the sample data loaded, the milestones are the percents of table 9's milestone row (20, 50 and 80)
// instead of the built-in ones (25, 50 and 75).
class HomePopupsWithDataTest : public HomePopupsTest {
protected:
    // Runs once for the suite, before any SetUp, because the loader needs the data classes to be
    // registered.
    static void SetUpTestSuite() { registerAllDataClasses(); }
    // The tables are global, so they are unloaded after the suite; tests that follow would
    // otherwise see the data's milestones in place of the built-in ones.
    static void TearDownTestSuite() { DataTables::unloadAll(); }
    void SetUp() override {
        // The tables stay loaded between the tests of the suite, so only the first SetUp loads
        // them. This comes before the base SetUp, so the game starts with the data in place.
        if (DataTables::getTable(9) == nullptr) {
            ASSERT_TRUE(loadDataSet(String((test::sourceDir() + "/content").c_str()), 0).ok());
        }
        HomePopupsTest::SetUp();
    }
};

// The percents are chosen to tell the two sets of milestones apart: 15 to 21 passes 20 but not 25,
// and 60 to 76 passes 75 but not 80. The last case lands exactly on 50, which counts as passed.
TEST_F(HomePopupsWithDataTest, TheMilestonesAreTheSettingsRowsPercents) {
    const struct {
        int32_t shownPercent;
        int32_t progress; // of 200
        bool announced;
    } cases[] = {
        {15, 42, true},   // 20 passed (21%)
        {60, 152, false}, // 76%: 75 is no milestone of the data
        {60, 162, true},  // 81%: 80 passed
        {40, 100, true},  // 50 passed
    };
    for (const auto& c : cases) {
        ReadyHome home(nullptr, costList());
        listOf(home).target()->value5 = c.progress;
        TargetPopup view;
        // The view remembers the same row a as the target, since a different row would suppress
        // the announcement whatever the percents are.
        view.showRow(&a, c.shownPercent);
        EXPECT_EQ(checkMilestone(view, home.mode.get()) != nullptr, c.announced) << c.progress;
        popups->closeAll();
        popups->update(0.016f);
        popups->update(1.0f);
    }
}

} // namespace
} // namespace ql
