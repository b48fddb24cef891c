// The views the home builds from the player model: the lists and cards, the progress bar and tier list, and the popups the home opens from a pending request or the
// player's queue.
#include "app/HomeModelViews.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "LogCapture.h"
#include "ModelPopupsFixture.h"
#include "ReadyHome.h"
#include "RecordingRewardViews.h"
#include "TestSupport.h"
#include "app/CardVisual.h"
#include "app/GameInstance.h"
#include "app/HomeScreen.h"
#include "app/HomeScreenHolder.h"
#include "app/NotificationOpening.h"
#include "app/PopupContents.h"
#include "home/HomeSettings.h"
#include "app/RewardViewMaker.h"
#include "core/LocalizedText.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "data/rows/Table23Data.h"
#include "home/HomeCommands.h"
#include "home/IndexedValueTable.h"
#include "app/ModelViewportDisplay.h"
#include "core/Vector3.h"
#include "scene3d/ModelHolder.h"
#include "ui/PopupManager.h"
#include "ui/ScreenWidgets.h"
#include "ui/TouchDispatcher.h"
#include "ui/TextField.h"

namespace ql {
namespace {

using test::InstalledTexts;
using test::KeyTexts;
using test::addItemBundle;
using test::named;
using test::playerOf;
using test::ReadyHome;
using test::payload;
using test::text;


// The shared fixture supplies what the tests below use without declaring it: the popup manager in
// `popups`, `closeAll`, and the `topKind` and `topModelView` queries on the uppermost popup.
class HomeModelViewsTest : public test::ModelPopupsFixture {};

// A choice reward (type 23) shows the model's name of it, its localized template, not its type.
TEST_F(HomeModelViewsTest, AChoiceRewardShowsTheModelsName) {
    // These texts have to be in place before the name is built. The entry's last argument, 2,
    // selects TID_CLASS_2, and that text, "Epic", replaces the <CLASS> mark in the template.
    const InstalledTexts texts(
        {{"TID_REWARD_CHOICE_OF_CLASS", String("Any <CLASS> choice")}, {"TID_CLASS_2", String("Epic")}});
    const RewardEntry choice(23, 1, nullptr, 2);
    const std::string shown = text(rewardDisplayName(&choice));
    EXPECT_EQ(shown, "Any Epic choice");
}


// Checks order, placing and the status and level a card starts with. The list's own order cannot
// pass by luck, because the characters are added in the reverse of the order expected.
TEST_F(HomeModelViewsTest, TheCharacterGridIsInRarityOrderFourToARow) {
    ReadyHome home(nullptr);
    PlayerState& player = playerOf(home);
    for (const char* character : {"mage", "knight", "archer"}) {
        // Ownership is kept in list 0 against the character's table 23 row, while the grid answers
        // with table 16 rows, so the row has to be translated before it is stored.
        player.setListValue(0, findBaseTable23Row(named(16, character)), 1, 0);
    }
    auto grid = buildCharacterGrid(home.mode->logic());
    ASSERT_EQ(grid->count(), 3);
    // archer is common, knight and mage rare (table order within a rarity).
    EXPECT_EQ(grid->rowAt(0), named(16, "archer"));
    EXPECT_EQ(grid->rowAt(1), named(16, "knight"));
    EXPECT_EQ(grid->rowAt(2), named(16, "mage"));
    // Three cards in one row are centred on x 0: the first sits one card width to the left and the
    // third one card width to the right.
    EXPECT_FLOAT_EQ(grid->at(0)->getX(), -RowCard::kWidth);
    EXPECT_FLOAT_EQ(grid->at(2)->getX(), RowCard::kWidth);
    const auto* card = static_cast<const RowCard*>(grid->at(0));
    EXPECT_EQ(card->status, 0);
    EXPECT_EQ(text(card->levelField().getText()), "Lv. 1");
}

// A grid card shows its character's visual row (the player owns none of the table's rows: the table's
// default stands in); showing it again replaces the visual without adding a second face.
TEST_F(HomeModelViewsTest, AGridCardShowsItsCharactersVisualRow) {
    ReadyHome home(nullptr);
    PlayerState& player = playerOf(home);
    player.setListValue(0, findBaseTable23Row(named(16, "archer")), 1, 0);
    auto grid = buildCharacterGrid(home.mode->logic());
    ASSERT_EQ(grid->count(), 1);
    auto* card = static_cast<RowCard*>(grid->at(0));
    const GameData* expected = cardVisualRow(named(16, "archer"), {});
    ASSERT_NE(expected, nullptr);
    EXPECT_EQ(text(expected->getName()), "category_archer");
    // Building the grid has already given the card its visual, so the showVisual call further down
    // is the second showing, and the child count taken before it includes the first face.
    EXPECT_EQ(card->visualRow(), expected);
    ASSERT_NE(card->face(), nullptr);
    const int children = card->getNumChildren();
    EXPECT_EQ(card->showVisual({}), expected);
    EXPECT_EQ(card->getNumChildren(), children);
}

TEST_F(HomeModelViewsTest, ATapOnAGridCardOpensItsCharacterForTheHomesPlayer) {
    ReadyHome home(nullptr);
    PlayerState& player = playerOf(home);
    for (const char* character : {"knight", "archer"}) {
        player.setListValue(0, findBaseTable23Row(named(16, character)), 1, 0);
    }
    std::vector<std::pair<const GameData*, const PlayerState*>> opened;
    // The opener is a global hook, not a member of the grid. The recorder keeps the player's
    // address too, so the test can tell the home's own player state from a copy.
    setCharacterCardOpener([&opened](const GameData* row, const PlayerState* by) {
        opened.emplace_back(row, by);
        return true;
    });
    auto grid = buildCharacterGrid(home.mode->logic());
    ASSERT_EQ(grid->count(), 2);
    auto* knight = static_cast<RowCard*>(grid->at(1));
    // The archer is common and sorts first although the knight was added first, which puts the
    // knight at index 1.
    ASSERT_EQ(knight->row(), named(16, "knight"));
    // The knight's card sits right of the archer's: a tap inside it opens the knight, one that ends on the
    // archer's card opens nothing.
    const struct {
        float endX;
        bool opens;
    } cases[] = {{knight->getX() + 10.0f, true}, {grid->at(0)->getX() + 10.0f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.endX);
        opened.clear();
        TouchEvent event;
        event.touchId = 1;
        event.x = knight->getX() + 10.0f;
        event.y = knight->getY() + 10.0f;
        knight->onTouchBegin(event);
        // Only x changes between begin and end. The begin lands on the knight in both cases, so
        // where the touch ends decides whether the tap counts.
        event.x = c.endX;
        EXPECT_EQ(knight->onTouchEnd(event), c.opens);
        // The number of calls is checked besides the return value: a tap that reports false must
        // not have reached the opener either.
        ASSERT_EQ(opened.size(), c.opens ? 1u : 0u);
        if (c.opens) {
            EXPECT_EQ(opened[0].first, named(16, "knight"));
            EXPECT_EQ(opened[0].second, &player);
        }
    }
    // The installed opener refers to the local vector, so it must be removed before the test
    // returns. Removing it also sets up the last check, where opening without an opener returns
    // false.
    setCharacterCardOpener(nullptr);
    opened.clear();
    EXPECT_FALSE(openCharacterCard(named(16, "knight"), &player)); // no opener installed: nothing opens
    EXPECT_TRUE(opened.empty());
}

TEST_F(HomeModelViewsTest, ListsOfOrdersTable14RowsAndUnlocks) {
    ReadyHome home(nullptr);
    auto orders = buildTable28List(home.mode->logic());
    ASSERT_EQ(orders->count(), 2);
    EXPECT_EQ(orders->rowAt(0), named(28, "order_archer"));
    EXPECT_EQ(orders->rowAt(1), named(28, "order_knight"));
    const GameData* pressed = nullptr;
    // The list turns a button press into a table row: pressing the button at index 1 must hand
    // over the row at index 1, not the button or its number.
    orders->onPress = [&pressed](const GameData* row) { pressed = row; };
    orders->onButtonPressed(*orders->buttonAt(1));
    EXPECT_EQ(pressed, named(28, "order_knight"));
    // Passing a character narrows the list to that character's orders, here from two rows to one.
    auto knightOrders = buildTable28List(home.mode->logic(), named(16, "knight"));
    ASSERT_EQ(knightOrders->count(), 1);
    EXPECT_EQ(text(knightOrders->buttonAt(0)->labelText()), "order_knight");

    auto values = buildTable14List();
    ASSERT_EQ(values->count(), 1) << "only the enabled row";
    EXPECT_EQ(values->rowAt(0), named(14, "value_1"));

    // Table 52's archer row is of kind 1 (Common); table 40 adds nothing for kind 1.
    const GameData* variant = named(52, "category_archer");
    auto unlocks = buildUnlockList(home.mode->logic(), 1, named(16, "archer"));
    ASSERT_EQ(unlocks->count(), 1);
    EXPECT_EQ(unlocks->rowAt(0), variant);
    EXPECT_EQ(static_cast<const RowCard*>(unlocks->at(0))->status, 2) << "not held: locked";
    // Holding the variant means having its own table 52 row in list 0. The list is built again
    // after the change, and its card goes from status 2 (locked) to 0 (owned).
    playerOf(home).setListValue(0, variant, 1, 0);
    EXPECT_EQ(static_cast<const RowCard*>(buildUnlockList(home.mode->logic(), 1, named(16, "archer"))->at(0))->status, 0);
    // A kind without rows for the character gives an empty list rather than a null one, so callers
    // can ask for its count directly.
    EXPECT_EQ(buildUnlockList(home.mode->logic(), 2, named(16, "archer"))->count(), 0);
}

// One card goes through all the cases in order, and the order matters: the last three are refused
// and must leave the texts that status 5 wrote. Moving them ahead of it would change what they
// should show.
TEST_F(HomeModelViewsTest, ACardShowsItsStatusAndLevels) {
    RowCard card(named(16, "archer"));
    const struct {
        int32_t status;
        bool changes;
        const char* state;
        const char* points;
    } cases[] = {{0, true, "Owned", "30 / 100"}, {2, true, "Locked", "30 / 100"}, {5, true, "Max level", ""},
                 {6, false, "Max level", ""}, {7, false, "Max level", ""}, {-1, false, "Max level", ""}};
    for (const auto& c : cases) {
        const int errors = test::errorsDuring([&] { EXPECT_EQ(fillCharacterCard(card, c.status, 4, 30, 100), c.changes); });
        // Two kinds of refusal are told apart. Status 6 changes nothing and logs nothing, while 7
        // and -1 lie outside the accepted values and log one error each.
        EXPECT_EQ(errors, c.status == 7 || c.status == -1 ? 1 : 0) << c.status;
        EXPECT_EQ(text(card.stateField().getText()), c.state) << c.status;
        EXPECT_EQ(text(card.pointsField().getText()), c.points) << c.status;
    }
    // The refused statuses were not stored either: the card still holds 5, the last one accepted.
    EXPECT_EQ(card.status, 5);
    EXPECT_EQ(text(card.levelField().getText()), "Lv. 4");
}

TEST_F(HomeModelViewsTest, ABarMovesAtItsPaceTowardTheNextTier) {
    // The bar's fill is measured between the two values 100 and 300. The 10 and 1 that both rows
    // share are what showIndexedValues is asked for at the end of the test.
    TierRow first{nullptr, 10, 1, 100, 0};
    TierRow second{nullptr, 10, 1, 300, 1};
    IndexedValueTable table({first, second});
    const struct {
        // The extreme case guards the subtraction: 2147483647 - (-2147483648) is 4294967295, which
        // does not fit in 32 bits, so the label needs a wider difference. A drop from 150 to 100
        // keeps its sign and reads "-50", and no change gives an empty label and no duration.
        int32_t from, to;
        float seconds;
        const char* label;
    } cases[] = {{120, 125, 0.7f, "+5"}, {150, 100, 1.0f, "-50"}, {200, 200, 0.0f, ""},
                 {INT32_MIN, INT32_MAX, 1.0f, "+4294967295"}};
    for (const auto& c : cases) {
        auto bar = createProgressBarForEntry(table, first, c.from, c.to);
        EXPECT_NEAR(bar->duration(), c.seconds, 1e-5f) << c.from;
        EXPECT_EQ(text(bar->labelText()), c.label);
        // Forty steps of 0.05 s make 2 s, twice the longest duration in the cases. The limit keeps
        // a bar that never finishes from hanging the test.
        for (int i = 0; i < 40 && !bar->isDone(); ++i) {
            bar->update(0.05f);
        }
        EXPECT_TRUE(bar->isDone());
        EXPECT_EQ(bar->shownValue(), c.to);
        EXPECT_EQ(text(bar->valueText()), std::to_string(c.to)) << "the bar writes the value it reached";
    }
    auto bar = createProgressBarForEntry(table, first, 100, 200);
    EXPECT_FLOAT_EQ(bar->fill(), 0.0f);
    bar->update(0.5f);
    EXPECT_GT(bar->fill(), 0.0f);
    // The two updates add up to 1.5 s, more than any duration above, so this also shows that the
    // fill stops at its target: (200 - 100) / (300 - 100) = 0.5.
    bar->update(1.0f);
    EXPECT_FLOAT_EQ(bar->fill(), 0.5f) << "200 of 100..300";
    // No row follows the second one, so there is no span to measure against. The bar is full from
    // the start, before any update.
    EXPECT_FLOAT_EQ(createProgressBarForEntry(table, second, 300, 400)->fill(), 1.0f) << "the last tier is full";

    auto panel = showIndexedValues(table, 10, 1);
    ASSERT_EQ(panel->count(), 2);
    EXPECT_EQ(text(static_cast<TextField*>(panel->at(1))->getText()), "Lv. 1: 300");
    // Asking for 9 matches neither row and gives an empty panel, not null.
    EXPECT_EQ(showIndexedValues(table, 9, 1)->count(), 0);
}

TEST_F(HomeModelViewsTest, ModelPopupsOpenForWhatTheModelHolds) {
    ReadyHome home(nullptr);
    PlayerState& player = playerOf(home);
    const GameData* archer = named(16, "archer");
    // The two values sit on either side of the limit at which the popup changes form: 499 gives
    // form 1 and 500 gives form 2. The 7 in list 1 only feeds the popup's first line.
    for (int32_t second : {499, 500}) {
        player.setListValue(1, archer, 7, 0);
        player.setListValue(2, archer, second, 0);
        ASSERT_TRUE(showCharacterValuePopup(player, archer));
        auto* popup = static_cast<ModelPopup*>(popups->getTopPopup());
        EXPECT_EQ(popup->getKind(), Popup::kDefaultKind);
        EXPECT_EQ(popup->view(), model_popup::kCharacterValues);
        EXPECT_EQ(popup->form, second >= 500 ? 2 : 1);
        EXPECT_EQ(text(popup->lineAt(0)), "7");
        closeAll();
    }
    EXPECT_FALSE(showTrackPopup(home.mode->logic(), 1, archer)) << "no entry on the track";
    EXPECT_EQ(popups->getTopPopup(), nullptr);
    // Track 1's free ladder rewards the archer at 250 points.
    RewardEntry archerReward(3, 1, const_cast<GameData*>(archer), 0);
    TierRow tier{nullptr, 10, 1, 250, 4, 0, &archerReward};
    // The mode hands out its logic as const, so the test casts that away to install a table. The
    // logic takes ownership of the table, but not of the reward its row points at.
    const_cast<HomeLogic&>(home.mode->logic()).setTierTable(std::make_unique<IndexedValueTable>(std::vector<TierRow>{tier}));
    EXPECT_FALSE(showTrackPopup(home.mode->logic(), 2, archer)) << "another track";
    ASSERT_TRUE(showTrackPopup(home.mode->logic(), 1, archer));
    EXPECT_EQ(topModelView(), model_popup::kTrackEntry);
    EXPECT_EQ(static_cast<ModelPopup*>(popups->getTopPopup())->value, 250);
    closeAll();
    const_cast<HomeLogic&>(home.mode->logic()).setTierTable(nullptr); // before the reward it points at goes
    EXPECT_FALSE(showEntryPopup(home.mode->logic(), 0, 1000)) << "nothing featured";
}

TEST_F(HomeModelViewsTest, TheCharacterPopupsModelFollowsItsPlaceAndTouchesCloseTheTransientPopup) {
    ReadyHome home(nullptr);
    const GameData* archer = named(16, "archer");
    ASSERT_TRUE(showCharacterValuePopup(playerOf(home), archer));
    auto* popup = static_cast<ModelPopup*>(popups->getTopPopup());
    ASSERT_EQ(popup->modelHolderCount(), 1) << "the archer's default look";
    ModelViewportDisplay* view = popup->modelHolderAt(0);
    Sprite* place = popup->content();
    ASSERT_NE(place, nullptr);
    EXPECT_EQ(view->getParent(), place->getParent()) << "shown beside its place";
    // The view comes directly after its place among the parent's children, so it is drawn just
    // above it and nothing else slips between the two.
    EXPECT_EQ(view->getParent()->getChildIndex(view), view->getParent()->getChildIndex(place) + 1);
    EXPECT_EQ(view->getY(), model_popup::kModelPlaceY);

    // The place moves and fades (its own animation, say): the view follows on the next frame.
    place->setPosition(12.0f, 40.0f);
    place->setAlpha(0.5f);
    // Following happens in the popup's update, not when the place is moved, so until the next
    // frame the view keeps its old position.
    EXPECT_EQ(view->getX(), 0.0f) << "not before the frame";
    popup->update(0.016f);
    EXPECT_EQ(view->getX(), 12.0f);
    EXPECT_EQ(view->getY(), 40.0f);
    // The tolerance is one step of an 8-bit channel, since 0.5 has no exact value among 256
    // levels.
    EXPECT_NEAR(view->getAlpha(), 0.5f, 1.0f / 255.0f);

    // A scene of its own is updated every frame too.
    auto scene = std::make_unique<ModelHolder>();
    int sceneFrames = 0;
    // The popup takes the scene over, so an anchor callback that counts its calls is how the test
    // sees it being updated: two frames, two calls, and none from setModel itself.
    scene->anchors.push_back({Vector3{}, [&](float, float, float) { ++sceneFrames; }});
    popup->setModel(std::move(scene));
    popup->update(0.016f);
    popup->update(0.016f);
    EXPECT_EQ(sceneFrames, 2);

    // A touch on it closes the transient popup first; the home's elements hide under it.
    popups->showTransientPopup(std::make_unique<TransientPopup>(7, 1));
    ASSERT_NE(popups->getTransientPopup(), nullptr);
    TouchEvent touch;
    // The beginning of the touch is enough to close the transient popup; no touch end is sent.
    popup->onTouchBegin(touch);
    EXPECT_EQ(popups->getTransientPopup(), nullptr);
    EXPECT_FALSE(popup->keepsHomeElementsVisible());

    // New content takes the views that followed the old one with it.
    popup->setContent(nullptr);
    EXPECT_EQ(popup->modelHolderCount(), 0);
    // A frame after the content and its views have gone must still run, with nothing left to
    // follow.
    popup->update(0.016f);

    // The back button closes it.
    Button back;
    popup->onBackButton(back);
    // Either outcome is accepted, because a popup may finish at once or first go through a closing
    // phase.
    EXPECT_TRUE(popup->isFinished() || popup->isClosing());
}

TEST_F(HomeModelViewsTest, AModelViewNeedsAClipInASprite) {
    ModelPopup popup(model_popup::kFeatured, String("t"));
    TextField loose;
    // Each of the two calls is refused for a different reason, logs one error and returns null:
    // the first has a view but a clip that is in no sprite, the second has a usable place but no
    // view.
    EXPECT_EQ(test::errorsDuring([&] {
                  EXPECT_EQ(popup.addModelHolder(
                                std::make_unique<ModelViewportDisplay>(std::make_shared<ModelViewport>()), &loose),
                            nullptr);
                  EXPECT_EQ(popup.addModelHolder(nullptr, popup.content()), nullptr);
              }),
              2);
    EXPECT_EQ(popup.modelHolderCount(), 0);
    popup.update(0.016f);
}

TEST_F(HomeModelViewsTest, TheFeaturedCharacterPopupShowsItsCard) {
    const GameData* mage = named(16, "mage"); // the sample's character with the first flag
    // The window is worked out from both numbers: the row's -20 is subtracted from the time asked
    // about and the result must stay below 100. Time 50 gives 70 and opens; time 80 gives exactly
    // 100 and is already too late.
    ReadyHome home([&](HomeSettings&, HomeModel& model) {
        model.configValues.push_back({10053, 100});
        model.rowEntries = {RowIntPair{mage, -20, 0}};
    });
    // The featured character comes from this selection, not from the row entry above, which only
    // shifts the window. It is put into the context after the home is ready, and the context then
    // owns it.
    auto selections = std::make_unique<HomeSelections>();
    selections->choicesB = std::make_unique<HomeSelections::Entries>();
    selections->choicesB->push_back(std::make_unique<SelectionChoice>());
    selections->choicesB->back()->row = mage;
    const_cast<HomeContext*>(home.mode->context())->selections = std::move(selections);

    EXPECT_FALSE(showEntryPopup(home.mode->logic(), 0, 80)) << "past the window (80 + 20 >= 100)";
    // The time is inside the window here, so only the index can be the cause: there is one choice,
    // at index 0.
    EXPECT_FALSE(showEntryPopup(home.mode->logic(), 1, 50)) << "one featured character";
    ASSERT_TRUE(showEntryPopup(home.mode->logic(), 0, 50));
    auto* popup = static_cast<ModelPopup*>(popups->getTopPopup());
    EXPECT_EQ(popup->getKind(), Popup::kDefaultKind);
    EXPECT_EQ(popup->view(), model_popup::kFeatured);
    EXPECT_EQ(popup->row, mage);
    // The content is known only as a sprite, so the checked cast is itself a test that this view
    // puts a card there.
    auto* card = dynamic_cast<RowCard*>(popup->content());
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->row(), mage);
    EXPECT_EQ(card->status, 1) << "not held: new";
    popup->onButtonPressed(*popup->okButton());
    EXPECT_TRUE(popup->isFinished());
}

TEST_F(HomeModelViewsTest, TheCharacterBadgeCountsTheOwnedHighlightedCharacters) {
    // The sample highlights the archer and not the knight: owning the knight leaves the badge at 0.
    const GameData* archer = named(23, "archer_base");
    const GameData* knight = named(23, "knight_base");
    ASSERT_NE(archer, nullptr);
    ASSERT_NE(knight, nullptr);
    ReadyHome home(nullptr);
    HomeScreenHolder* holder = home.mode->controller();
    ASSERT_NE(holder, nullptr);
    ASSERT_NE(holder->homeScreen, nullptr);
    const struct {
        const GameData* owned; // null: nothing more
        int32_t badge;
    } steps[] = {{nullptr, 0}, {knight, 0}, {archer, 1}};
    // The steps build on each other: by the last one the player owns both characters, and the
    // badge of 1 shows that only the archer counts.
    for (const auto& step : steps) {
        if (step.owned != nullptr) {
            playerOf(home).setListValue(0, step.owned, 1, 0);
        }
        // The badge is brought up to date in the holder's update, so each change of ownership
        // needs a frame before it is read.
        holder->update(0.016f, 0.016f);
        EXPECT_EQ(holder->homeScreen->characterBadge, step.badge) << (step.owned ? step.owned->getName().c_str() : "-");
    }
}

// Follows two values through the queue. Pressing the button does not remove a value directly but
// adds a command, so between the press and the next tick the old value is still at the front and
// must not be shown again.
TEST_F(HomeModelViewsTest, TheQueuedValueIsShownOnceAndTakenByItsButton) {
    ReadyHome home(nullptr);
    EXPECT_FALSE(showQueuedPopup(*home.mode)) << "an empty queue";
    playerOf(home).pushQueue(PlayerState::kQueueList, 41, 0);
    playerOf(home).pushQueue(PlayerState::kQueueList, 42, 0);
    HomeScreenHolder* holder = home.mode->controller();
    holder->update(0.016f, 0.016f);
    ASSERT_EQ(topModelView(), model_popup::kQueue) << "the home opens it";
    auto* popup = static_cast<ModelPopup*>(popups->getTopPopup());
    // The queue is first in, first out: 41 was pushed before 42.
    EXPECT_EQ(popup->value, 41);
    EXPECT_FALSE(showQueuedPopup(*home.mode)) << "one is open";
    popup->onButtonPressed(*popup->okButton());
    // With the popup gone, the refusal below can no longer come from one being open; it has to
    // come from the command still pending.
    closeAll();
    EXPECT_EQ(home.mode->pendingCount(), 1u);
    EXPECT_FALSE(showQueuedPopup(*home.mode)) << "the take is on its way";
    // Running ticks executes the take, and the queue goes from two values to one. Only then may
    // the next frame open a popup again, this time with 42.
    home.runTicks(2);
    EXPECT_EQ(playerOf(home).getQueueLength(PlayerState::kQueueList), 1);
    holder->update(0.016f, 0.016f);
    ASSERT_EQ(topModelView(), model_popup::kQueue);
    EXPECT_EQ(static_cast<ModelPopup*>(popups->getTopPopup())->value, 42);
}

TEST_F(HomeModelViewsTest, ANotificationOpensTheViewItNames) {
    test::RecordingRewardViews rewards; // the reward popups stand in for the screens' own
    constexpr int kBundleKind = test::RecordingRewardViews::kBundlePopupKind;
    constexpr int kClaimKind = test::RecordingRewardViews::kClaimPopupKind;
    const GameData* bow = named(29, "bow");
    const GameData* archer = named(16, "archer");
    const struct {
        int32_t type;
        // The row can decide the view as well as the type: type 2 opens the character values for
        // the archer but the claim popup for the bow.
        const GameData* row;
        int32_t id;
        int kind; // -1: nothing opens; -2: the track entry (with a progress track)
        int view = -1; // a model popup's view (its kind the base kind)
    } cases[] = {
        {0, nullptr, 7, kBundleKind},
        {0, nullptr, 8, -1}, // no such bundle
        {1, nullptr, 7, kBundleKind},
        {2, archer, 0, Popup::kDefaultKind, model_popup::kCharacterValues},
        {2, bow, 4, kClaimKind},
        {3, nullptr, 0, Popup::kDefaultKind, model_popup::kCollection},
        {4, nullptr, 0, Popup::kDefaultKind, model_popup::kTierList},
        {5, nullptr, 0, -1}, // no counter block
        {6, archer, 1, Popup::kDefaultKind, model_popup::kUnlockList},
        {9, archer, 1, -1}, // no progress track
        {13, archer, 1, -2}, // the track's entry once a progress track exists
        {7, archer, 0, Popup::kDefaultKind, model_popup::kOrderList},
        {42, archer, 0, Popup::kDefaultKind, model_popup::kOrderList},
    };
    for (const auto& c : cases) {
        // The -2 is a mark of this table and not a popup kind, so the expectations below replace
        // it with the base kind and the track entry's view.
        const bool withTrack = c.kind == -2;
        RewardEntry archerReward(3, 1, const_cast<GameData*>(archer), 0); // outlives the home's tier table
        ReadyHome home([&](HomeSettings& settings, HomeModel&) {
            // Each case gets a home of its own with one bundle, number 7, so the request for
            // bundle 8 finds nothing.
            addItemBundle(settings, 7, bow, true, true);
            if (withTrack) {
                auto track = std::make_unique<ProgressItem>();
                track->number = 1;
                settings.entries.push_back(std::move(track));
            }
        });
        if (withTrack) {
            TierRow tier{nullptr, 9, 1, 80, 2, 0, &archerReward};
            const_cast<HomeLogic&>(home.mode->logic())
                .setTierTable(std::make_unique<IndexedValueTable>(std::vector<TierRow>{tier}));
        }
        // The notification names the view; the home opens it on its next frame.
        ASSERT_TRUE(storeOpenRequestFromNotification(c.type, payload(c.row != nullptr ? c.row->getGlobalId() : 0, c.id)));
        // Storing the request opens nothing by itself; this frame of the holder picks it up.
        home.mode->controller()->update(0.016f, 0.016f);
        EXPECT_EQ(topKind(), withTrack ? Popup::kDefaultKind : c.kind) << c.type << " " << c.id;
        EXPECT_EQ(topModelView(), withTrack ? model_popup::kTrackEntry : c.view) << c.type << " " << c.id;
        // The request is used up even when it opened nothing, as with the unknown bundle;
        // otherwise it would be tried again on later frames.
        EXPECT_EQ(pendingOpenRequest().type, -1) << "the request is reset";
        closeAll();
    }
    // A payload too short to read is refused as a whole: the type, although valid, is not stored,
    // and the pending request stays at -1.
    EXPECT_FALSE(storeOpenRequestFromNotification(2, {1, 2, 3})) << "a short payload";
    EXPECT_EQ(pendingOpenRequest().type, -1);
}

} // namespace
} // namespace ql
