// The press actions of the home's popups: the commands each press queues for the server, the popups it
// closes and refreshes, and the rewards that fly from the pressed items.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "LogCapture.h"
#include "HomePressFixture.h"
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

class HomePressActionsTest : public HomePressFixture {};

TEST_F(HomePressActionsTest, UnlockQueuesTheItemWithPremiumRefreshesTheTopAndClosesThePopup) {
    auto* below = show<CountingPopup>(30);
    auto* top = show<CountingPopup>(31);
    ASSERT_NE(showTextPopupUntitled(String("hint"), nullptr, 0x21, 5, 0, true, true, -1.0f), nullptr);
    const int belowBefore = below->refreshes; // (refreshed when the top came over it)
    EXPECT_TRUE((UnlockAndCloseAction{3, home->mode.get()}.press(*top)));
    EXPECT_EQ(queued(*home->mode), (std::vector<Queued>{{557, 3, nullptr, 1}}));
    // The press told the home (the top refreshed) and refreshed the top once more; a top that closed at
    // once refreshed the home fully, taking the bubble with it.
    EXPECT_EQ(below->refreshes, belowBefore);
    EXPECT_TRUE(top->isClosing() || top->isClosed());
    EXPECT_EQ(top->refreshes, top->isClosed() ? 3 : 2);
    EXPECT_EQ(popups->getTransientPopup() == nullptr, top->isClosed());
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
