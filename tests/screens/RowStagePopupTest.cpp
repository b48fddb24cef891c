// The row stage popup: its main and stage buttons send the row (or show the marked head's bubble), its
// stage fills the usable screen, the cost details it shows and their buttons, and the application's
// openers reach it through the screens' maker.
#include "screens/RowStagePopup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "GamePopupsTest.h"
#include "ReadyHome.h"
#include "app/CostTargetActions.h"
#include "app/HomeMode.h"
#include "app/HomeScreenActions.h"
#include "app/ScreenPopupMaker.h"
#include "data/GameData.h"
#include "home/FieldCommand.h"
#include "home/HomeContext.h"
#include "screens/ScreenPopups.h"
#include "ui/Button.h"
#include "ui/PopupKinds.h"
#include "ui/PopupManager.h"
#include "ui/PopupParts.h"
#include "ui/TextField.h"
#include "ui/TransientPopup.h"

namespace ql::test {
namespace {

using Rows = std::vector<std::pair<int, const GameData*>>;

// The game started with the screens' popups installed, as the client starts it.
class RowStagePopupTest : public GamePopupsTest {
protected:
    void SetUp() override {
        installScreenPopups();
        GamePopupsTest::SetUp();
    }
    // A home whose selections list `selected` rows (the first is the queue's current entry, with the price
    // and progress given) and mark `marked`; without selections when `withSelections` is false.
    static std::unique_ptr<ReadyHome> homeWithQueue(std::vector<const GameData*> selected,
                                                    std::vector<const GameData*> marked, bool withSelections = true,
                                                    int32_t price = 0, int32_t progress = 0) {
        return std::make_unique<ReadyHome>(nullptr, [&](HomeContext& context) {
            if (!withSelections) {
                return;
            }
            auto selections = std::make_unique<HomeSelections>();
            selections->choicesA = std::make_unique<HomeSelections::Entries>();
            for (const GameData* row : selected) {
                auto choice = std::make_unique<SelectionChoice>();
                choice->row = row;
                choice->value2 = price;
                choice->value5 = progress;
                selections->choicesA->push_back(std::move(choice));
            }
            if (!marked.empty()) {
                selections->rowsB = std::make_unique<std::vector<const GameData*>>(marked);
            }
            context.setSelections(std::move(selections));
        });
    }
    static Rows pendingRows(const HomeMode& home) {
        Rows out;
        for (const std::unique_ptr<Command>& command : home.logic().getCommandManager().getPending()) {
            const auto* fields = dynamic_cast<const FieldCommand*>(command.get());
            out.emplace_back(command->getType(), fields != nullptr ? fields->getRow(0) : nullptr);
        }
        return out;
    }
    RowStagePopup* openStage() const { return dynamic_cast<RowStagePopup*>(popups->findPopupByType(RowStagePopup::kKind)); }

    GameData head{nullptr};
    GameData other{nullptr};
    GameData shown{nullptr};
};

TEST_F(RowStagePopupTest, TheMainButtonSendsTheShownRowUnlessTheQueueHeadIsMarked) {
    {
        auto home = homeWithQueue({&head, &other}, {&other});
        RowStagePopup popup(&shown, home->mode.get());
        EXPECT_EQ(handleRowPopupButton(popup), 1);
        EXPECT_EQ(pendingRows(*home->mode), (Rows{{564, &shown}}));
    }
    {
        // The head is marked: the press shows the head's bubble and sends nothing; a second press while
        // that bubble is up only refreshes.
        auto home = homeWithQueue({&head}, {&other, &head});
        RowStagePopup popup(&shown, home->mode.get());
        EXPECT_EQ(handleRowPopupButton(popup), 2);
        ASSERT_NE(popups->getTransientPopup(), nullptr);
        EXPECT_EQ(handleRowPopupButton(popup), 0);
        EXPECT_TRUE(pendingRows(*home->mode).empty());
    }
    {
        // Without a row nothing goes out.
        auto home = homeWithQueue({&head}, {});
        RowStagePopup popup(nullptr, home->mode.get());
        EXPECT_EQ(handleRowPopupButton(popup), 0);
        EXPECT_TRUE(pendingRows(*home->mode).empty());
    }
}

TEST_F(RowStagePopupTest, TheStageFillsTheScreenAndItsStageButtonIsTheMainButton) {
    auto home = homeWithQueue({&head}, {});
    auto owned = std::make_unique<RowStagePopup>(&shown, home->mode.get(), 7);
    RowStagePopup& popup = *owned;
    ASSERT_TRUE(popups->showPopup(std::move(owned), false, false, false));
    EXPECT_TRUE(popup.isFullScreen());
    // The header: back shown and closing, home hidden.
    ASSERT_NE(popup.backButton(), nullptr);
    ASSERT_NE(popup.homeButton(), nullptr);
    EXPECT_FALSE(popup.homeButton()->isVisible());
    EXPECT_TRUE(popup.backButton()->isInteractive());
    // The row's stage at the centre of the usable screen; the parts cover the usable screen.
    float width = 0.0f, height = 0.0f;
    PopupManager::usableScreen(width, height);
    ASSERT_NE(popup.stageContent(), nullptr);
    EXPECT_FLOAT_EQ(popup.stageContent()->getX(), std::floor(width * 0.5f));
    EXPECT_FLOAT_EQ(popup.stageContent()->getY(), std::floor(height * 0.5f));
    ASSERT_NE(popup.stageParts(), nullptr);
    EXPECT_FLOAT_EQ(popup.stageParts()->getScaleX() * 1024.0f, width);
    EXPECT_FLOAT_EQ(popup.stageParts()->getScaleY() * 576.0f, height);
    ASSERT_NE(popup.stageButton(), nullptr);
    EXPECT_EQ(findButtonField(popup.stageButton(), "stage_label")->getText(), String("Go"));
    // The stage button is the main button: the row goes out as 564.
    popup.onButtonPressed(*popup.stageButton());
    EXPECT_EQ(popup.presses, 1);
    EXPECT_EQ(popup.lastPressResult, 1);
    EXPECT_EQ(pendingRows(*home->mode), (Rows{{564, &shown}}));
    // Its frame runs the stage's model holder.
    ASSERT_NE(popup.stageModels.firstModel(), nullptr);
    popup.update(0.05f);
    popup.update(0.05f);
    EXPECT_EQ(popup.stageModels.firstModel()->updates, 2);
    // It follows the home's model events: it closes when the home leaves.
    EXPECT_TRUE(popup.followsModel());
    home->mode->getListener().list19.fire(4);
    EXPECT_TRUE(popup.isClosing() || popup.isClosed());

    RowStagePopup back(&shown, home->mode.get());
    back.onButtonPressed(*back.backButton());
    EXPECT_TRUE(back.isClosing() || back.isClosed());
}

// The selected cost entry's details open as the row stage popup with its values; preview queues 559 and
// leaves it open, release queues 564 and closes it.
TEST_F(RowStagePopupTest, TheTargetDetailsHoldTheEntrysValuesAndTheirButtonsQueueTheirCommands) {
    auto home = homeWithQueue({&head}, {}, true, 200, 120);
    ASSERT_TRUE(openTargetDetailsPopup(home->mode.get()));
    RowStagePopup* details = openStage();
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(details->values().row, &head);
    EXPECT_EQ(details->values().progress, 120);
    EXPECT_EQ(details->values().price, 200);
    EXPECT_EQ(details->values().percent, 60);
    details->press(RowStagePopup::kPreviewButton);
    EXPECT_FALSE(details->isClosing() || details->isClosed());
    details->press(RowStagePopup::kReleaseButton);
    EXPECT_TRUE(details->isClosing() || details->isClosed());
    EXPECT_EQ(pendingRows(*home->mode), (Rows{{559, &head}, {564, &head}}));
}

TEST_F(RowStagePopupTest, ATouchLetsATransientBubbleOfKindThreeGo) {
    const struct {
        int bubbleKind;
        bool closing;
    } cases[] = {{RowStagePopup::kDismissedBubbleKind, true}, {1, false}, {4, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bubbleKind);
        RowStagePopup details(RowStagePopup::Values{});
        TransientPopup* bubble = popups->showTransientPopup(std::make_unique<TransientPopup>(c.bubbleKind, 7));
        ASSERT_NE(bubble, nullptr);
        TouchEvent touch;
        touch.touchId = 1;
        EXPECT_TRUE(details.onTouchBegin(touch)); // the touch stays with the popup
        EXPECT_EQ(bubble->isClosing(), c.closing);
    }
    // Without a bubble the touch is taken all the same.
    popups->refreshTopPopup();
    ASSERT_EQ(popups->getTransientPopup(), nullptr);
    RowStagePopup details(RowStagePopup::Values{});
    TouchEvent touch;
    EXPECT_TRUE(details.onTouchBegin(touch));
}

// The application's openers: the row popup of a row, the cost target's details and the kind in the
// registry (over the running home's queue head: none here) all make the row stage popup; without the maker
// the application's openers open none.
TEST_F(RowStagePopupTest, TheApplicationsOpenersMakeItThroughTheMaker) {
    auto home = homeWithQueue({&head}, {}, true, 200, 120);
    HomeMode* mode = home->mode.get();
    const struct {
        const char* opener;
        std::function<bool()> open;
        const GameData* row;
        bool byTheMaker;
    } cases[] = {
        {"showRowPopup", [this] { return showRowPopup(&other, 3); }, &other, true},
        {"openTargetDetailsPopup", [mode] { return openTargetDetailsPopup(mode); }, &head, true},
        {"kind 160 by number", [] { return showPopupOfKind(RowStagePopup::kKind); }, nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opener);
        ASSERT_TRUE(c.open());
        RowStagePopup* stage = openStage();
        ASSERT_NE(stage, nullptr);
        EXPECT_EQ(stage->row(), c.row);
        popups->closeAll();
        popups->update(1.0f);
    }
    const ScreenPopupMaker saved = installScreenPopupMaker({});
    for (const auto& c : cases) {
        if (c.byTheMaker) {
            SCOPED_TRACE(c.opener);
            EXPECT_FALSE(c.open());
            EXPECT_EQ(popups->findPopupByType(RowStagePopup::kKind), nullptr);
        }
    }
    installScreenPopupMaker(saved);
}

} // namespace
} // namespace ql::test
