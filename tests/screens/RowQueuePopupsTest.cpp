// Popups over the head of the home's row queue: the row popup and the selected entry's popup step on to
// the next head once the head's row went out, a queue panel opens the head's popup as it closes, and a
// popup is kept only while it shows the head.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "GamePopupsTest.h"
#include "ReadyHome.h"
#include "app/GameInstance.h"
#include "app/HomeMode.h"
#include "app/HomeScreenActions.h"
#include "screens/RowQueuePopups.h"
#include "screens/TargetProgressPopup.h"
#include "screens/RowStagePopup.h"
#include "screens/ScreenPopups.h"
#include "data/GameData.h"
#include "home/HomeContext.h"
#include "ui/PopupManager.h"
#include "ui/PopupParts.h"

namespace ql {
namespace {

using test::GamePopupsTest;
using test::ReadyHome;

// The game started with the screens' popups installed, as the client starts it.
class RowQueuePopupsTest : public GamePopupsTest {
protected:
    void SetUp() override {
        installScreenPopups();
        GamePopupsTest::SetUp();
    }
    // A home whose queue holds the rows in order (none: a home without selections).
    static std::unique_ptr<ReadyHome> homeWith(const std::vector<const GameData*>& rows, bool withQueue = true) {
        return std::make_unique<ReadyHome>(nullptr, [&](HomeContext& context) {
            if (!withQueue) {
                return;
            }
            auto selections = std::make_unique<HomeSelections>();
            selections->choicesA = std::make_unique<HomeSelections::Entries>();
            for (const GameData* row : rows) {
                auto choice = std::make_unique<SelectionChoice>();
                choice->row = row;
                selections->choicesA->push_back(std::move(choice));
            }
            context.setSelections(std::move(selections));
        });
    }
    // The row the open row popup shows (null when none is open).
    const GameData* openRowPopupRow() const {
        const auto* popup = dynamic_cast<const RowStagePopup*>(popups->findPopupByType(RowStagePopup::kKind));
        return popup != nullptr ? popup->row() : nullptr;
    }
    template <class P, class... A> P* show(A&&... args) { return showOwned(std::make_unique<P>(std::forward<A>(args)...)); }

    GameData first{nullptr};
    GameData second{nullptr};
    GameData other{nullptr};
};

TEST_F(RowQueuePopupsTest, APopupOverTheHeadClosesAndOpensTheNextHeadsPopup) {
    const struct {
        std::vector<const GameData*> queue;
        const GameData* shown;
        bool closes;
        const GameData* opened; // the row popup open afterwards
    } cases[] = {
        {{&first, &second}, &first, true, &second},
        {{&first}, &first, true, nullptr},           // no next head: only closed
        {{&first, &second}, &second, false, nullptr}, // not the head: left
        {{}, &first, false, nullptr},
        {{&first}, nullptr, false, nullptr},
    };
    for (const auto& c : cases) {
        auto home = homeWith(c.queue);
        Popup* popup = show<Popup>(77);
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(closeIfQueueHead(*popup, c.shown, home->mode.get()), c.closes);
        EXPECT_EQ(popups->findPopupByType(77) == nullptr, c.closes);
        EXPECT_EQ(openRowPopupRow(), c.opened);
        popups->closeAll();
        popups->update(10.0f);
    }
}

TEST_F(RowQueuePopupsTest, AQueuePanelOpensTheHeadsPopupUnlessTheQueueIsFinished) {
    const struct {
        std::vector<const GameData*> queue;
        bool withQueue;
        const GameData* opened;
    } cases[] = {{{&second, &first}, true, &second}, {{}, true, nullptr}, {{}, false, nullptr}};
    for (const auto& c : cases) {
        auto home = homeWith(c.queue, c.withQueue);
        Popup* panel = show<Popup>(77);
        EXPECT_EQ(closeAndAdvanceQueue(*panel, home->mode.get()), c.opened != nullptr);
        EXPECT_EQ(popups->findPopupByType(77), nullptr) << "closed in every case";
        EXPECT_EQ(openRowPopupRow(), c.opened);
        popups->closeAll();
        popups->update(10.0f);
    }
}

TEST_F(RowQueuePopupsTest, APopupIsKeptOnlyWhileItShowsTheHead) {
    auto home = homeWith({&first, &second});
    Popup* popup = show<Popup>(77);
    SelectionChoice* kept = keepIfQueueHead(*popup, &first, home->mode.get());
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->row, &first);
    EXPECT_NE(popups->findPopupByType(77), nullptr);
    EXPECT_EQ(keepIfQueueHead(*popup, &second, home->mode.get()), nullptr);
    EXPECT_EQ(popups->findPopupByType(77), nullptr);
}

TEST_F(RowQueuePopupsTest, TheRowPopupsPressOverTheHeadStepsOnButNotOverAnotherRow) {
    auto home = homeWith({&first, &second});
    RowStagePopup* head = show<RowStagePopup>(&first, home->mode.get());
    ASSERT_NE(head, nullptr);
    head->onButtonPressed(*head->mainButton());
    EXPECT_TRUE(head->isClosing() || head->isClosed());
    EXPECT_EQ(openRowPopupRow(), &second) << "the next head's popup";
    popups->closeAll();
    popups->update(10.0f);

    RowStagePopup* notHead = show<RowStagePopup>(&other, home->mode.get());
    notHead->onButtonPressed(*notHead->mainButton());
    EXPECT_EQ(openRowPopupRow(), &other) << "still open";
    EXPECT_EQ(home->mode->pendingCount(), 2u) << "both presses queued their row";
}

// The selected item's popup is the progress popup of the queue's head; an empty queue or none has no popup.
TEST_F(RowQueuePopupsTest, TheSelectedItemsPopupShowsTheQueueHead) {
    const struct {
        std::vector<const GameData*> queue;
        bool withQueue;
        const GameData* shown; // null: no popup
    } cases[] = {{{&second, &first}, true, &second}, {{&first}, true, &first}, {{}, true, nullptr}, {{}, false, nullptr}};
    for (const auto& c : cases) {
        auto home = homeWith(c.queue, c.withQueue);
        std::unique_ptr<TargetProgressPopup> popup = makeQueueHeadProgressPopup(home->mode.get());
        EXPECT_EQ(popup != nullptr, c.shown != nullptr);
        if (popup != nullptr) {
            EXPECT_EQ(popup->getPopupKind(), TargetProgressPopup::kKind);
            EXPECT_EQ(popup->row(), c.shown);
            EXPECT_EQ(popup->mode(), 0);
        }
    }
}

// The queue panel's close button is closeAndAdvanceQueue: the panel closes and the head's popup opens
// while the queue has a head; its other buttons stay the popup's own.
TEST_F(RowQueuePopupsTest, TheQueuePanelsCloseButtonOpensTheHeadsPopup) {
    registerPopupParts();
    const struct {
        std::vector<const GameData*> queue;
        const GameData* opened;
    } cases[] = {{{&second, &first}, &second}, {{}, nullptr}};
    for (const auto& c : cases) {
        auto home = homeWith(c.queue);
        RowQueuePanel* panel = show<RowQueuePanel>(popup_parts::kQuestionKind,
                                                   String(popup_parts::kQuestionExport), home->mode.get());
        ASSERT_NE(panel, nullptr);
        ASSERT_NE(panel->closeButton(), nullptr);
        panel->onButtonPressed(*panel->closeButton());
        EXPECT_TRUE(panel->isClosing() || panel->isClosed());
        EXPECT_EQ(panel->openedHead(), c.opened != nullptr);
        EXPECT_EQ(openRowPopupRow(), c.opened);
        panel->onButtonPressed(*panel->closeButton());
        EXPECT_EQ(popups->getPopupCount(), c.opened != nullptr ? 2 : 1) << "a second press opens nothing more";
        popups->closeAll();
        popups->update(10.0f);
    }
}

} // namespace
} // namespace ql
