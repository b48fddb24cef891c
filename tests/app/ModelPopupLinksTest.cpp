/*
 * Checks that popups and handlers tied to a LogicListener react to its events and let go of it in
 * either order of death. The fixture supplies a stage and a popup manager, and a test usually
 * links a popup, hands it to the manager, fires the listener's lists and reads counters on the
 * popup. Raw popup pointers stay usable only until the manager's update deletes a closed popup.
 * Other tests call the small handler factories directly with probes, and one runs a ready home
 * from target selection to queued command.
 */
#include "app/ModelPopupLinks.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ReadyHome.h"
#include "AppFixtures.h"
#include "TestSupport.h"
#include "app/CombinedEntryPopup.h"
#include "app/HomeScreenHolder.h"
#include "app/ListPopup.h"
#include "app/LogicListener.h"
#include "app/ProgressTrackViews.h"
#include "core/Time.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "home/HomeCommands.h"
#include "home/HomeContext.h"
#include "net/MessageManager.h"
#include "ui/PopupManager.h"
#include "ui/Stage.h"
#include "ui/TextField.h"
#include "TestPopupManager.h"

namespace ql::test {
namespace {

// The stage is a member, so it outlives TearDown, and the global main stage pointer is cleared
// before the stage itself is destroyed.
class ModelPopupLinksTest : public test::AppSampleDataTest {
protected:
    void SetUp() override {
        setMainStage(&stage);
        stage.setViewport(400, 300);
        popups = ql::test::testPopupManager();
    }
    void TearDown() override {
        // The manager goes while the main stage is still set, so popups left open by a test are
        // not torn down with a null stage.
        PopupManager::destroyInstance();
        setMainStage(nullptr);
    }
    Stage stage;
    PopupManager* popups = nullptr;
};

TEST_F(ModelPopupLinksTest, ALinkedListPopupFollowsTheModelListsAndClosesWhenTheSourceEnds) {
    LogicListener model;
    auto owned = std::make_unique<ListPopup>(ListPopup::kRewardListType, String());
    // Ownership moves to the manager in showPopup, so this plain pointer is kept for the later
    // checks.
    ListPopup* popup = owned.get();
    popup->linkToModel(model);
    ASSERT_TRUE(popups->showPopup(std::move(owned)));
    model.list15.fire(3);
    EXPECT_EQ(popup->lastListIndex(), 3);
    model.list5.fire();
    EXPECT_EQ(popup->lastListIndex(), -1);
    // An index of 7 is set first because list5 already left -1, and without it the reset by list6
    // could not be seen. This makes four refreshes: 3, reset, 7, reset.
    model.list15.fire(7);
    model.list6.fire();
    EXPECT_EQ(popup->lastListIndex(), -1);
    EXPECT_EQ(popup->refreshes(), 4);
    model.list7.fire();
    model.list8.fire();
    EXPECT_EQ(popup->rebuilds(), 2);
    // Only event 4 closes the popup; its neighbours 3 and 5 are tried along with 0 to show that
    // the match is exact.
    for (int32_t event : {0, 3, 5}) {
        model.list19.fire(event);
        EXPECT_FALSE(popup->isClosed() || popup->isClosing()) << event;
    }
    model.list19.fire(4);
    EXPECT_TRUE(popup->isClosed() || popup->isClosing());
    popups->update(0.5f); // the manager deletes it; its entries go with it
    EXPECT_EQ(popups->getPopupCount(), 0);
    // Empty lists prove that the popup's destruction removed its entries, so a later fire cannot
    // reach freed memory.
    EXPECT_TRUE(model.list15.empty());
    EXPECT_TRUE(model.list5.empty());
    EXPECT_TRUE(model.list19.empty());
    model.list15.fire(1); // nothing left to call
}

// The inner block ends the model while the popup lives on. The link must notice this by itself,
// since nothing here unlinks it.
TEST_F(ModelPopupLinksTest, APopupOutlivingItsModelIsDestroyedWithoutTouchingIt) {
    auto popup = std::make_unique<ListPopup>(0, String());
    {
        LogicListener model;
        popup->linkToModel(model);
        EXPECT_TRUE(popup->isLinkedToModel());
    }
    EXPECT_FALSE(popup->isLinkedToModel());
    popup.reset(); // the sanitizer build catches any use of the gone model
}

// A row view with a settable row that counts its refreshes; rowChanged comes from the interface
// and is set by the handler under test.
struct RowProbe final : IRowView {
    const GameData* row = nullptr;
    int refreshes = 0;
    const GameData* viewRow() const override { return row; }
    void refreshRow() override { ++refreshes; }
};

TEST_F(ModelPopupLinksTest, OnlyTheOwnersRowRefreshesARowView) {
    const GameData* a = DataTables::getRow(16, 0);
    const GameData* b = DataTables::getRow(16, 1);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // The last case matters most: a view without a row told of a null row has equal pointers, yet
    // must not refresh.
    const struct {
        const GameData* own;
        const void* told;
        bool refreshed;
    } cases[] = {{a, a, true}, {a, b, false}, {a, nullptr, false}, {nullptr, nullptr, false}};
    for (const auto& c : cases) {
        RowProbe probe;
        probe.row = c.own;
        rowSelectedHandler(&probe)(c.told);
        EXPECT_EQ(probe.refreshes, c.refreshed ? 1 : 0);
        EXPECT_EQ(probe.rowChanged, c.refreshed);
    }
}

TEST_F(ModelPopupLinksTest, RewardViewsOfRowsWithTheSameKeyAreFound) {
    GameData* a = DataTables::getRow(16, 0);
    GameData* b = DataTables::getRow(16, 1);
    // The entries first and again share row a but differ in their leading numbers (1 and 2) and in
    // the next ones (5 and 1), so a match can rest only on the row. The views none and missing
    // separate a reward without a row from no reward at all.
    RewardEntry first(1, 5, a, 0), second(1, 9, b, 0), again(2, 1, a, 0), empty;
    RewardViewRecord owner(&first, 0), other(&second, 0), same(&again, 1), none(&empty, 0), missing(nullptr, 0);
    const auto test = sameRowPredicate(&owner);
    EXPECT_TRUE(test(&same));
    EXPECT_FALSE(test(&other));
    EXPECT_FALSE(test(&none));
    EXPECT_FALSE(test(&missing));
    EXPECT_FALSE(test(nullptr));
    EXPECT_FALSE(sameRowPredicate(&none)(&none)); // no row: never the same
    // Views that do not match, including one without a row, are passed over, and the result is the
    // matching pointer itself; with no match it is null.
    EXPECT_EQ(findSameRowView({&other, &none, &same}, owner), &same);
    EXPECT_EQ(findSameRowView({&other, &none}, owner), nullptr);
}

TEST_F(ModelPopupLinksTest, ForwardersPassTheirArgumentsOn) {
    std::vector<std::pair<const GameData*, uint32_t>> rows;
    RowCountHandler rowHandler = [&](const GameData* row, uint32_t count) { rows.emplace_back(row, count); };
    const GameData* a = DataTables::getRow(16, 0);
    modelRowCountHandler(&rowHandler)(a, 12);
    // A null target still yields a callable handler that drops the call, so rows holds just the
    // pair with 12.
    modelRowCountHandler(nullptr)(a, 1);
    EXPECT_EQ(rows, (std::vector<std::pair<const GameData*, uint32_t>>{{a, 12}}));
    std::vector<std::tuple<uint32_t, int32_t, const void*>> lengths;
    LengthHandler lengthHandler = [&](uint32_t length, int32_t zero, const void* data) {
        lengths.emplace_back(length, zero, data);
    };
    // The model's event has two arguments and the handler three: the middle one is filled with 0,
    // giving 40, 0 and the data pointer.
    modelLengthHandler(&lengthHandler)(40, &rows);
    EXPECT_EQ(lengths, (std::vector<std::tuple<uint32_t, int32_t, const void*>>{{40, 0, &rows}}));
    // The largest unsigned value comes back unchanged, which rules out a narrowing or a clamp on
    // the way.
    EXPECT_EQ(modelLengthEcho()(0xFFFFFFFFu, nullptr), 0xFFFFFFFFu);
}

TEST_F(ModelPopupLinksTest, TheActivityStampTakesTheTimeOfTheCall) {
    MessageManager manager;
    // Ticks read before and after the call bracket the stamp, so the test needs no fixed clock.
    const int64_t before = getTimeTicks();
    stampActivityTime(&manager)();
    EXPECT_GE(manager.lastActivityTicks, before);
    EXPECT_LE(manager.lastActivityTicks, getTimeTicks());
    stampActivityTime(nullptr)(); // nothing to stamp
}

// The home with a cost target (a character) whose removal the popup asks for.
TEST_F(ModelPopupLinksTest, TheRemoveTargetPopupQueuesCommand565ForTheTargetRow) {
    ReadyHome home(ReadyHome::Fill{});
    ASSERT_TRUE(home.mode->isReady());
    // Without a selected target both entry points decline, returning null and false, instead of
    // showing an empty popup or queueing a command without a row.
    EXPECT_EQ(showCommand565Popup(*home.mode), nullptr); // no target yet
    EXPECT_FALSE(queueCommand565(*home.mode));
    const GameData* target = DataTables::getRow(16, 0);
    auto selections = std::make_unique<HomeSelections>();
    selections->choicesA = std::make_unique<HomeSelections::Entries>();
    auto choice = std::make_unique<SelectionChoice>();
    choice->row = target;
    selections->choicesA->push_back(std::move(choice));
    // The test stands in for the server data that brings the selections.
    const_cast<HomeContext*>(home.mode->context())->selections = std::move(selections);
    // The target is derived from the selections just installed; the rest of the test depends on
    // it, so a mismatch stops here.
    ASSERT_EQ(currentTargetRow(*home.mode), target);

    RemoveTargetPopup* popup = showCommand565Popup(*home.mode);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popups->findPopupByType(popup->getKind()), popup);
    ASSERT_NE(popup->messageField(), nullptr);
    EXPECT_NE(popup->messageField()->getText().view().find(target->getNameText().view()), std::string_view::npos);
    // A change of the target row's panel (the player model tells of a level bought) shows the popup anew; another row's
    // does not; the controller's own row-panel event alone does not reach it.
    ASSERT_NE(home.mode->player(), nullptr);
    PlayerStateListener& player = home.mode->player()->getListener();
    player.onLevelChanged(DataTables::getRow(16, 1), 1, 2, 0, 0, nullptr);
    EXPECT_EQ(popup->rowRefreshes(), 0);
    home.mode->getListener().refreshRowPanel(target);
    EXPECT_EQ(popup->rowRefreshes(), 0);
    player.onLevelChanged(target, 1, 2, 0, 0, nullptr);
    EXPECT_EQ(popup->rowRefreshes(), 1);
    EXPECT_TRUE(popup->rowChanged);

    // The count is taken just before the press, so commands the home already had pending do not
    // disturb the check for exactly one more.
    const size_t pending = home.mode->pendingCount();
    ASSERT_NE(popup->okButton(), nullptr);
    popup->onButtonPressed(*popup->okButton());
    EXPECT_TRUE(popup->isClosed() || popup->isClosing());
    ASSERT_EQ(home.mode->pendingCount(), pending + 1);
    const auto* queued =
        dynamic_cast<const RemoveCostTargetCommand*>(home.mode->logic().getCommandManager().getPending().back().get());
    // The cast gives null if the newest pending command is of another type, so this must hold
    // before its fields are read.
    ASSERT_NE(queued, nullptr);
    EXPECT_EQ(queued->getType(), 565);
    EXPECT_EQ(queued->getRow(0), target);
}

TEST_F(ModelPopupLinksTest, TheLadderEntryPopupRefreshesTheRewardViewOfARefreshedRowsPanel) {
    GameData* a = DataTables::getRow(16, 0);
    GameData* b = DataTables::getRow(16, 1);
    GameData* c = DataTables::getRow(16, 2);
    ASSERT_TRUE(a != nullptr && b != nullptr && c != nullptr);
    LogicListener model;
    // Rewards of rows b, none, a and a again: a refresh finds the first view of the row.
    auto owned = std::make_unique<CombinedEntryPopup>(
        0, std::vector<CombinedEntryPopup::Reward>{{1, 5, true, b}, {7, 100, true, nullptr}, {1, 2, true, a},
                                                   {1, 3, false, a}});
    CombinedEntryPopup* popup = owned.get();
    ASSERT_EQ(popup->views().size(), 4u);
    EXPECT_EQ(popup->views()[2].slot, 2);
    EXPECT_EQ(popup->views()[2].reward->row, a);
    popup->modelLink().link(model, *popup, *popup);
    popup->modelLink().linkRewardViews(*popup);
    ASSERT_TRUE(popups->showPopup(std::move(owned), true));
    // The expected counts are running totals, not reset between steps. Row a raises view 2 but not
    // view 3, which shows the same row; b then raises view 0. Row c has no view, and null does not
    // match view 1, whose reward has no row.
    const struct {
        const void* row;
        std::vector<int> refreshes;
    } cases[] = {{a, {0, 0, 1, 0}}, {b, {1, 0, 1, 0}}, {c, {1, 0, 1, 0}}, {nullptr, {1, 0, 1, 0}}};
    for (const auto& step : cases) {
        model.list10.fire(step.row);
        for (size_t i = 0; i < step.refreshes.size(); ++i) {
            EXPECT_EQ(popup->viewRefreshes(i), step.refreshes[i]) << i;
        }
    }
    model.list15.fire(1); // the list's entry 1, then all of them
    model.list7.fire();
    // View 0 had 1 from row b and gains 1 from list7. View 1 had 0 and gains 1 from list15 and 1
    // from list7, so both end at 2.
    EXPECT_EQ(popup->viewRefreshes(0), 2);
    EXPECT_EQ(popup->viewRefreshes(1), 2);
    popup->close();
    popups->update(0.5f); // the manager deletes it; its entries go with it
    EXPECT_TRUE(model.list10.empty());
}

} // namespace
} // namespace ql::test
