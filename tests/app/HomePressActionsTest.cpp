// The press actions of the home's popups: the commands each press queues for the server, the popups it
// closes and refreshes, and the rewards that fly from the pressed items.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "LogCapture.h"
#include "ReadyHome.h"
#include "TestSupport.h"
#include "app/GameInstance.h"
#include "app/HomeScreenActions.h"
#include "app/HomeScreenHolder.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "home/FieldCommand.h"
#include "home/HomeLogic.h"
#include "ui/Button.h"
#include "ui/FlyingItem.h"
#include "ui/PopupManager.h"
#include "ui/PopupParts.h"
#include "ui/TextField.h"
#include "ui/TextBubble.h"

namespace ql {
namespace {

using test::ReadyHome;

struct Queued {
    int type;
    int32_t first;  // field 0 as an int (0 for a row field)
    const GameData* row;
    int32_t second; // field 1
    bool operator==(const Queued&) const = default;
};

// The commands queued on the home after the first `from`.
std::vector<Queued> queued(const HomeMode& home, size_t from = 0) {
    std::vector<Queued> out;
    const auto& pending = home.logic().getCommandManager().getPending();
    for (size_t i = from; i < pending.size(); ++i) {
        const std::unique_ptr<Command>& command = pending[i];
        const auto* fields = dynamic_cast<const FieldCommand*>(command.get());
        if (fields == nullptr) {
            out.push_back({command->getType(), 0, nullptr, 0});
            continue;
        }
        const bool rowFirst = command->getType() == 547 || command->getType() == 562;
        out.push_back({command->getType(), rowFirst ? 0 : fields->getInt(0), rowFirst ? fields->getRow(0) : nullptr,
                       fields->getInt(1)});
    }
    return out;
}

bool floatingShows(const PopupManager& popups, const char* text) {
    for (int i = 0; i < PopupManager::kFloatingSlots; ++i) {
        const FloatingTextSlot& slot = popups.floatingSlot(i);
        if (slot.clip != nullptr && slot.clip->getText() == String(text)) {
            return true;
        }
    }
    return false;
}

class CountingPopup : public Popup {
public:
    explicit CountingPopup(int kind) : Popup(kind) {}
    void refresh() override { ++refreshes; }
    int refreshes = 0;
};

class HomePressActionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        game.start(nullptr); // the game's start leaves no data set: the sample one is loaded after it
        registerAllDataClasses();
        ASSERT_TRUE(loadDataSet(String((test::sourceDir() + "/content").c_str()), 0).ok());
        PopupManager::createInstance();
        popups = PopupManager::findInstance();
        home = std::make_unique<ReadyHome>(nullptr);
        ASSERT_TRUE(home->mode->isReady());
        player = home->mode->logic().getPlayerState();
        ASSERT_NE(player, nullptr);
        first = DataTables::getRow(16, 0);
        second = DataTables::getRow(16, 1);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        ASSERT_NE(first->getGlobalId(), second->getGlobalId());
        // The counters the items fly to stand on the stage at known points.
        FlyingItem::setCounterFinder([this](int) { return &counter; });
    }
    void TearDown() override {
        FlyingItem::setCounterFinder(nullptr);
        home.reset();
        PopupManager::destroyInstance();
        DataTables::unloadAll();
    }
    // A popup shown on the manager (owned there); the raw pointer stays valid until the manager's update.
    template <class P, class... Args> P* show(Args&&... args) {
        auto popup = std::make_unique<P>(std::forward<Args>(args)...);
        P* raw = popup.get();
        EXPECT_TRUE(popups->showPopup(std::move(popup), false, true, false));
        return raw;
    }

    GameInstance game;
    PopupManager* popups = nullptr;
    std::unique_ptr<ReadyHome> home;
    PlayerState* player = nullptr;
    const GameData* first = nullptr;
    const GameData* second = nullptr;
    Sprite counter;
};

TEST_F(HomePressActionsTest, UnlockQueuesTheItemWithPremiumRefreshesTheTopAndClosesThePopup) {
    auto* below = show<CountingPopup>(30);
    auto* top = show<CountingPopup>(31);
    ASSERT_NE(showTextPopupUntitled(String("hint"), nullptr, 0x21, 5, 0, true, true, -1.0f), nullptr);
    EXPECT_TRUE((UnlockAndCloseAction{3, home->mode.get()}.press(*top)));
    EXPECT_EQ(queued(*home->mode), (std::vector<Queued>{{557, 3, nullptr, 1}}));
    // The press told the home (the top refreshed) and refreshed the top once more; the bubble stays.
    EXPECT_EQ(top->refreshes, 2);
    EXPECT_EQ(below->refreshes, 0);
    EXPECT_NE(popups->getTransientPopup(), nullptr);
    EXPECT_TRUE(top->isClosing() || top->isClosed());
    EXPECT_FALSE(below->isClosing());
}

TEST_F(HomePressActionsTest, GradeSwitchSendsTheInverseAndFloatsTheOldStatesMessage) {
    player->setListValue(0, first, 1, 0);
    const struct {
        int32_t grade; // list 7: bit 0x10 is the flag
        bool expected;
        const char* message;
    } cases[] = {{0x11, false, "was on"}, {0x01, true, "was off"}};
    for (const auto& c : cases) {
        player->setListValue(7, first, c.grade, 0);
        const size_t before = queued(*home->mode).size();
        EXPECT_TRUE((GradeFlagSwitchAction{first, String("was on"), String("was off"), home->mode.get()}.press()));
        EXPECT_EQ(queued(*home->mode, before), (std::vector<Queued>{{547, 0, first, c.expected ? 1 : 0}})) << c.grade;
        EXPECT_TRUE(floatingShows(*popups, c.message)) << c.grade;
        EXPECT_FALSE(floatingShows(*popups, c.expected ? "was on" : "was off")) << c.grade;
        popups->update(10.0f); // the text has gone by the next press
    }
    // Without a row nothing is queued.
    const size_t before = queued(*home->mode).size();
    EXPECT_FALSE((GradeFlagSwitchAction{nullptr, String("a"), String("b"), home->mode.get()}.press()));
    EXPECT_EQ(queued(*home->mode).size(), before);
}

TEST_F(HomePressActionsTest, CheckHidesAndDisablesBothButtonsThenQueuesTheRow) {
    Button confirm;
    Button cancel;
    EXPECT_TRUE((CheckItemAction{second, &confirm, &cancel, home->mode.get()}.press()));
    for (const Button* button : {&confirm, &cancel}) {
        EXPECT_FALSE(button->isVisible());
        EXPECT_FALSE(button->isEnabled());
    }
    EXPECT_EQ(queued(*home->mode), (std::vector<Queued>{{562, 0, second, 0}}));
    // One button, no row: the button still goes, nothing is queued.
    Button only;
    EXPECT_FALSE((CheckItemAction{nullptr, &only, nullptr, home->mode.get()}.press()));
    EXPECT_FALSE(only.isVisible());
    EXPECT_EQ(queued(*home->mode).size(), 1u);
}

TEST_F(HomePressActionsTest, RewardNoticeFliesItsAmountAndLogsOnlyOnTheFirstPressOfButtonZero) {
    const struct {
        std::vector<int> presses;
        int flying;
        size_t commands;
    } cases[] = {{{0, 0}, 1, 1}, {{1}, 0, 0}, {{1, 0}, 1, 1}};
    for (const auto& c : cases) {
        popups->removeFlyingItems(-1);
        const size_t before = queued(*home->mode).size();
        auto* notice = show<RewardNoticePopup>(150, 9, home->mode.get());
        Button* take = notice->addAction(std::make_unique<Button>(), 0, nullptr);
        Button* other = notice->addAction(std::make_unique<Button>(), 1, nullptr);
        for (const int id : c.presses) {
            notice->onButtonPressed(id == 0 ? *take : *other);
        }
        EXPECT_TRUE(notice->isClosing() || notice->isClosed());
        ASSERT_EQ(popups->flyingItemCount(), c.flying);
        if (c.flying > 0) {
            EXPECT_EQ(popups->flyingItemAt(0)->getKind(), RewardNoticePopup::kFlyingKind);
            EXPECT_EQ(popups->flyingItemAt(0)->getAmount(), 150);
        }
        const std::vector<Queued> expected =
            c.commands > 0 ? std::vector<Queued>{{528, 9, nullptr, RewardNoticePopup::kLogCode}} : std::vector<Queued>{};
        EXPECT_EQ(queued(*home->mode, before), expected);
        popups->closeAll();
        popups->update(10.0f);
    }
}

TEST_F(HomePressActionsTest, RowRewardFliesFromTheRowsItemsClosesAndRefreshesTheFollowingPopups) {
    auto* ladder = show<CountingPopup>(139);
    auto* battleEnd = show<CountingPopup>(70);
    auto* rewards = show<RowRewardPopup>(home->mode.get());
    ListWidget& list = rewards->list();
    list.addRow(std::make_unique<Sprite>(), 10, String("a"), first);
    list.addRow(std::make_unique<Sprite>(), 20, String("b"), second);
    list.addRow(std::make_unique<Sprite>(), 30, String("c"));
    list.addRow(std::make_unique<Sprite>(), 40, String("d"), first);
    EXPECT_EQ(rewards->rewardRow(first->getGlobalId(), 25), 2);
    ASSERT_EQ(popups->flyingItemCount(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(popups->flyingItemAt(i)->getKind(), RowRewardPopup::kFlyingKind);
        EXPECT_EQ(popups->flyingItemAt(i)->getAmount(), 25);
    }
    EXPECT_TRUE(rewards->isClosing() || rewards->isClosed());
    EXPECT_EQ(ladder->refreshes, 1);
    EXPECT_EQ(battleEnd->refreshes, 1);

    // The list rewards: the items showing the row with their own values; the items whose row has the id
    // with the player's count of it (none while the player holds none).
    popups->removeFlyingItems(-1);
    EXPECT_EQ(addFlyingItemsForRow(list, first), 2);
    EXPECT_EQ(popups->flyingItemAt(0)->getAmount(), 10);
    EXPECT_EQ(popups->flyingItemAt(1)->getAmount(), 40);
    EXPECT_EQ(addFlyingItemsForRowId(list, second->getGlobalId(), player), 0);
    player->setListValue(0, second, 7, 0);
    EXPECT_EQ(addFlyingItemsForRowId(list, second->getGlobalId(), player), 1);
    EXPECT_EQ(popups->flyingItemAt(2)->getKind(), RewardNoticePopup::kFlyingKind);
    EXPECT_EQ(popups->flyingItemAt(2)->getAmount(), 7);
    EXPECT_EQ(addFlyingItemsForRow(list, nullptr), 0);
    EXPECT_EQ(addFlyingItemsForRowId(list, first->getGlobalId(), nullptr), 0);
}

TEST_F(HomePressActionsTest, TheValuePopupShowsTheOfferCoveringItAndCollectingFliesItsAmount) {
    // The sample's category-1 offers: offer_coins_50 (50) and offer_coins_500 (500).
    const struct {
        int32_t value;
        const char* offer;
        int32_t amount;
    } cases[] = {{10, "offer_coins_50", 50}, {50, "offer_coins_50", 50}, {51, "offer_coins_500", 500},
                 {500, "offer_coins_500", 500}, {9999, "offer_coins_500", 500}, {-5, "offer_coins_50", 50}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        popups->removeFlyingItems(-1);
        auto* popup = show<RowRewardPopup>(c.value, home->mode.get());
        ASSERT_NE(popup->offerRow(), nullptr);
        EXPECT_STREQ(popup->offerRow()->getName().c_str(), c.offer);
        ASSERT_EQ(popup->list().rowCount(), 1);
        EXPECT_EQ(popup->list().row(0).value, c.amount);
        const String shown = String::format("%d", c.value);
        EXPECT_EQ(findPopupField(*popup, "title")->getText(), String::format("%s to collect", shown.c_str()));
        EXPECT_EQ(findPopupField(*popup, "message")->getText(), String::format("Your %s are waiting.", shown.c_str()));
        ASSERT_NE(popup->collectButton(), nullptr);
        EXPECT_EQ(findButtonField(popup->collectButton(), "ok_label")->getText(), String("Collect"));
        popup->onButtonPressed(*popup->collectButton());
        ASSERT_EQ(popups->flyingItemCount(), 1);
        EXPECT_EQ(popups->flyingItemAt(0)->getKind(), RowRewardPopup::kFlyingKind);
        EXPECT_EQ(popups->flyingItemAt(0)->getAmount(), c.amount);
        EXPECT_TRUE(popup->isClosing() || popup->isClosed());
        popups->closeAll();
        popups->update(1.0f);
    }
}

TEST_F(HomePressActionsTest, WithoutACounterNothingFlies) {
    FlyingItem::setCounterFinder(nullptr);
    auto* rewards = show<RowRewardPopup>(home->mode.get());
    rewards->list().addRow(std::make_unique<Sprite>(), 10, String("a"), first);
    int started = -1;
    test::errorsDuring([&] { started = rewards->rewardRow(first->getGlobalId(), 5); });
    EXPECT_EQ(started, 0);
    EXPECT_EQ(popups->flyingItemCount(), 0);
}

// A screen with a place per side-bar order and one spot of its own for every other kind.
class TargetScreen final : public HomeScreen {
public:
    DisplayObject* flyingTargetFor(int /*kind*/) override { return &own; }
    DisplayObject* findSideEntry(int order) const override {
        return order >= 0 && order < 7 ? const_cast<Sprite*>(&sides[order]) : nullptr;
    }
    Sprite own;
    Sprite sides[7];
};

TEST_F(HomePressActionsTest, TheEnteredHomeScreenTellsWhereEachKindLands) {
    HomeScreen::setMaker([](HomeScreenHolder&) -> std::unique_ptr<HomeScreen> { return std::make_unique<TargetScreen>(); });
    home = std::make_unique<ReadyHome>(nullptr);
    HomeScreen::setMaker(nullptr);
    HomeScreenHolder* holder = home->mode->controller();
    ASSERT_NE(holder, nullptr);
    auto* screen = dynamic_cast<TargetScreen*>(holder->homeScreen.get());
    ASSERT_NE(screen, nullptr);
    struct Case {
        int kind;
        int side; // -1: the screen's own spot; -2: nowhere
    };
    const Case cases[] = {{1, 0},  {10, 0}, {2, 1},   {14, 2},  {20, 3},  {26, 5},  {27, 5},  {29, 6}, {22, 2},
                          {3, -1}, {19, -1}, {5, -1}, {0, -2},  {9, -2},  {24, -2}, {28, -2}, {30, -2}, {-1, -2}};
    for (const Case& c : cases) {
        const DisplayObject* expected = c.side >= 0 ? &screen->sides[c.side] : c.side == -1 ? &screen->own : nullptr;
        EXPECT_EQ(holder->flyingTargetFor(c.kind), expected) << c.kind;
        EXPECT_EQ(FlyingItem::findCounter(c.kind), expected) << c.kind;
    }
    // The character popup, while open, takes kind 22 itself.
    class CharacterPopup final : public Popup {
    public:
        CharacterPopup() : Popup(PopupManager::kCharacterPopupKind) {}
        DisplayObject* flyingTarget() override { return &spot; }
        Sprite spot;
    };
    auto* character = show<CharacterPopup>();
    EXPECT_EQ(holder->flyingTargetFor(22), &character->spot);
    auto* notice = show<RewardNoticePopup>(30, 4, home->mode.get());
    Button* take = notice->addAction(std::make_unique<Button>(), 0, nullptr);
    notice->onButtonPressed(*take);
    ASSERT_EQ(popups->flyingItemCount(), 1);
    EXPECT_TRUE(popups->flyingItemAt(0)->isPlaced());
    popups->closeAll();
    popups->update(1.0f);
    // Once the home is left nothing answers.
    home.reset();
    EXPECT_EQ(FlyingItem::findCounter(1), nullptr);
}

} // namespace
} // namespace ql
