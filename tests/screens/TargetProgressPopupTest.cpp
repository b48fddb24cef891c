// The cost target's progress popup: its texts, its drawn progress, its buttons and the home's progress
// record it listens to while open, and the application's opener that reaches it through the screens' maker.
#include "screens/TargetProgressPopup.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "GamePopupsTest.h"
#include "ReadyHome.h"
#include "app/CostTargetActions.h"
#include "app/HomeMode.h"
#include "app/ScreenPopupMaker.h"
#include "data/GameData.h"
#include "home/HomeCommands.h"
#include "home/HomeContext.h"
#include "home/ProgressRecord.h"
#include "screens/ScreenPopups.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/TextField.h"

#include "../ui/UiTestTexts.h"

namespace ql::test {
namespace {

bool closed(const Popup* popup) { return popup->isClosing() || popup->isClosed(); }

// The game started with the screens' popups installed, as the client starts it.
class TargetProgressPopupTest : public GamePopupsTest {
protected:
    void SetUp() override {
        installScreenPopups();
        GamePopupsTest::SetUp();
    }
    // A cost list: target a (price 200, 120 gathered), another entry b; a pool of 40.
    ReadyHome::ContextFill costList() {
        return [this](HomeContext& context) {
            auto list = std::make_unique<HomeSelections>();
            list->choicesA = std::make_unique<HomeSelections::Entries>();
            list->choicesA->push_back(entry(&a, 200, 120));
            list->choicesB = std::make_unique<HomeSelections::Entries>();
            list->choicesB->push_back(entry(&b, 300, 0));
            list->value = 40;
            context.setSelections(std::move(list));
        };
    }
    static std::unique_ptr<SelectionChoice> entry(const GameData* row, int32_t price, int32_t progress) {
        auto made = std::make_unique<SelectionChoice>();
        made->row = row;
        made->value1 = 2;
        made->value2 = price;
        made->value5 = progress;
        made->value6 = 1;
        return made;
    }
    HomeSelections& listOf(ReadyHome& home) { return *const_cast<HomeContext*>(home.mode->context())->selections; }
    static std::vector<int> pendingTypes(const ReadyHome& home) {
        std::vector<int> types;
        for (const auto& command : home.mode->logic().getCommandManager().getPending()) {
            types.push_back(command->getType());
        }
        return types;
    }
    template <typename T>
    T* open(int kind) const {
        return dynamic_cast<T*>(popups->findPopupByType(kind));
    }

    GameData a{nullptr};
    GameData b{nullptr};
};

// The opener makes it through the maker with the selected entry's values; its spend button queues the
// pool's spending and closes it. Without the maker nothing opens.
TEST_F(TargetProgressPopupTest, TheOpenerMakesItWithTheSelectedEntrysValuesAndItsSpendButtonSpendsThePool) {
    ReadyHome home(nullptr, costList());
    ASSERT_TRUE(openTargetProgressPopup(1, home.mode.get()));
    TargetProgressPopup* progress = open<TargetProgressPopup>(TargetProgressPopup::kKind);
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->mode(), 1);
    EXPECT_EQ(progress->row(), &a);
    EXPECT_EQ(progress->progress(), 120);
    EXPECT_EQ(progress->price(), 200);
    EXPECT_EQ(progress->pool(), 40);
    progress->press(TargetProgressPopup::kSpendButton);
    EXPECT_TRUE(closed(progress));
    EXPECT_EQ(pendingTypes(home), (std::vector<int>{SpendCostPoolCommand::kType}));
    popups->update(1.0f);

    const ScreenPopupMaker saved = installScreenPopupMaker({});
    EXPECT_FALSE(openTargetProgressPopup(0, home.mode.get()));
    EXPECT_EQ(popups->findPopupByType(TargetProgressPopup::kKind), nullptr);
    installScreenPopupMaker(saved);
}

TEST_F(TargetProgressPopupTest, TheProgressPopupNamesTheRowAndItsClassDrawsItsProgressAndListensWhileOpen) {
    test::ScopedTestTexts table;
    table.set(target_progress::kTitleKey, "About <NAME>");
    table.set(target_progress::kTextKey, "<NAME> is <CLASS>.");
    table.set(target_progress::kClassSentenceKey, "<CLASS_NAME> (<CLASS_TEXT>)");
    table.set("TID_ITEM_CLASS_2", "Rare");
    table.set("TID_ITEM_CLASS_TEXT_2", "second of six");
    const TargetProgressTexts shown = targetProgressTexts(&a, 2);
    EXPECT_STREQ(shown.title.c_str(), (String("About ") + a.getNameString()).c_str());
    EXPECT_STREQ(shown.text.c_str(), (a.getNameString() + " is Rare (second of six).").c_str());

    ReadyHome home(nullptr, costList());
    HomeProgressRecord& record = home.mode->progressRecord();
    const size_t listeners = record.listenerCount();
    ASSERT_TRUE(openTargetProgressPopup(0, home.mode.get()));
    TargetProgressPopup* progress = open<TargetProgressPopup>(TargetProgressPopup::kKind);
    ASSERT_NE(progress, nullptr);
    popups->update(0.016f);
    MovieClip* clip = progress->getClip();
    ASSERT_NE(clip, nullptr);
    EXPECT_FALSE(clip->getChildByName(target_progress::kPlaceholder)->isVisible());
    MovieClip* bar = clip->findMovieClip(target_progress::kBar);
    ASSERT_NE(bar, nullptr);
    EXPECT_STREQ(bar->findTextField(target_progress::kBarText)->getText().c_str(), "120/200");
    EXPECT_FLOAT_EQ(bar->getChildByName(target_progress::kBarFill)->getScaleX(), 0.6f);
    EXPECT_TRUE(clip->findMovieClip(target_progress::kInfoPart) != nullptr &&
                !clip->findMovieClip(target_progress::kInfoPart)->getChildByName(target_progress::kInfoBadge)->isVisible());
    EXPECT_EQ(record.listenerCount(), listeners + 1);
    // A change of the home's progress closes it; the queue's head is still its row: nothing reopens.
    record.notify(ProgressChange::kChanged);
    EXPECT_EQ(progress->progressChanges(), 1);
    EXPECT_TRUE(closed(progress));
    EXPECT_FALSE(progress->reopenedForNewHead());
    popups->update(0.016f); // the closed popup is deleted: it listens no more
    EXPECT_EQ(open<TargetProgressPopup>(TargetProgressPopup::kKind), nullptr);
    EXPECT_EQ(record.listenerCount(), listeners);
    record.notify(ProgressChange::kChanged);

    // The queue's head moved on to another row: the change opens the head's popup in its place.
    ASSERT_TRUE(openTargetProgressPopup(0, home.mode.get()));
    progress = open<TargetProgressPopup>(TargetProgressPopup::kKind);
    ASSERT_NE(progress, nullptr);
    listOf(home).target()->row = &b;
    record.notify(ProgressChange::kChanged);
    EXPECT_TRUE(progress->reopenedForNewHead());
    popups->update(0.016f);
    TargetProgressPopup* next = open<TargetProgressPopup>(TargetProgressPopup::kKind);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->row(), &b);

    // Its two buttons: one sends the head's row command after closing, the other only closes.
    ASSERT_NE(next->sendButton(), nullptr);
    ASSERT_NE(next->doneButton(), nullptr);
    const size_t queued = pendingTypes(home).size();
    next->onButtonPressed(*next->sendButton());
    EXPECT_TRUE(closed(next));
    ASSERT_EQ(pendingTypes(home).size(), queued + 1);
    EXPECT_EQ(pendingTypes(home).back(), RemoveCostTargetCommand::kType);
    popups->update(0.016f);
    ASSERT_TRUE(openTargetProgressPopup(0, home.mode.get()));
    next = open<TargetProgressPopup>(TargetProgressPopup::kKind);
    ASSERT_NE(next, nullptr);
    next->onButtonPressed(*next->doneButton());
    EXPECT_TRUE(closed(next));
    EXPECT_EQ(pendingTypes(home).size(), queued + 1);
}

TEST_F(TargetProgressPopupTest, AProgressPopupOpenWhenItsHomeEndsGoesWithIt) {
    {
        ReadyHome home(nullptr, costList());
        ASSERT_TRUE(openTargetProgressPopup(0, home.mode.get()));
        ASSERT_NE(open<TargetProgressPopup>(TargetProgressPopup::kKind), nullptr);
    } // the home closes its popups and deletes the popup manager with them: the popup's unsubscription runs
      // while the home's record still stands (the sanitizer runs see any touch of a gone one)
    EXPECT_EQ(PopupManager::findInstance(), nullptr);
    EXPECT_EQ(open<TargetProgressPopup>(TargetProgressPopup::kKind), nullptr) << "a manager made afresh holds none";
}

} // namespace
} // namespace ql::test
