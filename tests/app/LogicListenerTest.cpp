// The logic's listener: the slot of a logic object, the controllers' attach and detach, and what the home
// screen holder shows of the events it hears.
#include "app/LogicListener.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GameInstance.h"
#include "app/HomeMode.h"
#include "app/HomeScreenHolder.h"
#include "app/ModeController.h"
#include "app/SoundManager.h"
#include "core/LocalizedText.h"
#include "data/GameData.h"
#include "ui/Button.h"
#include "ui/ClipFile.h"
#include "ui/MovieClip.h"
#include "ui/ConnectionPopup.h"
#include "ui/PopupManager.h"
#include "TestPopupManager.h"

namespace ql {
namespace {

// A listener that records the events it hears.
struct RecordingListener : LogicListener {
    void showMessageText(const String& text) override { heard.push_back(std::string("text ") + text.c_str()); }
    void onIndexChanged(int32_t index) override { heard.push_back("index " + std::to_string(index)); }
    void dispose() override { heard.push_back("dispose"); }
    std::vector<std::string> heard;
};

TEST(LogicListenerTest, TheSlotNotifiesOnlyItsCurrentListenerAndFallsBackToItsOwnDefault) {
    LogicListenerSlot slot;
    RecordingListener screen;
    EXPECT_EQ(&slot.getListener(), &slot.defaultListener());
    slot.getListener().onIndexChanged(1); // the bare default swallows it
    slot.setListener(&screen);
    EXPECT_EQ(slot.outsideListener(), &screen);
    slot.getListener().onIndexChanged(2);
    slot.getListener().showMessageText(String("hi"));
    slot.setListener(nullptr);
    EXPECT_FALSE(slot.hasOutsideListener());
    EXPECT_EQ(&slot.getListener(), &slot.defaultListener());
    slot.getListener().onIndexChanged(3); // reaches nobody
    EXPECT_EQ(screen.heard, (std::vector<std::string>{"index 2", "text hi"}));
}

TEST(LogicListenerTest, RemovingAnOwnerEverywhereKeepsTheOthersInOrder) {
    LogicListener listener;
    int a = 0, b = 0;
    std::vector<std::string> calls;
    // The owner's entries stand first, in the middle and last.
    listener.list15.add(&a, [&](int32_t v) { calls.push_back("a" + std::to_string(v)); });
    listener.list15.add(&b, [&](int32_t v) { calls.push_back("b" + std::to_string(v)); });
    listener.list15.add(&a, [&](int32_t v) { calls.push_back("a" + std::to_string(v)); });
    listener.list15.add(&b, [&](int32_t v) { calls.push_back("B" + std::to_string(v)); });
    listener.list15.add(&a, [&](int32_t v) { calls.push_back("a" + std::to_string(v)); });
    listener.list1.add(&a, [&] { calls.push_back("a-none"); });
    listener.list21.add(&b, [&](int32_t v, const void*) { calls.push_back("b-i" + std::to_string(v)); });
    listener.list31.add(&a, [&](int32_t, const void*, int32_t) { calls.push_back("a-31"); });
    listener.list32.add(&a, [&](int32_t, bool) { calls.push_back("a-32"); });
    listener.removeOwnerEverywhere(&a);
    listener.list31.fire(1, nullptr, 2); // the two lists after the thirty lose the owner too
    listener.list32.fire(3, true);
    listener.list15.fire(7);
    listener.list1.fire();
    listener.list21.fire(4, nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"b7", "B7", "b-i4"}));
    listener.removeOwnerEverywhere(&calls); // owns nothing: nothing changes
    EXPECT_EQ(listener.list15.size(), 2u);
}

// A controller of a mode without a screen: what enter and leave do to the mode's logic.
struct PlainController final : ModeController {
    using ModeController::ModeController;
    void update(float, float) override {}
    void onIndexChanged(int32_t index) override { indexes.push_back(index); }
    std::vector<int32_t> indexes;
};

TEST(LogicListenerTest, EnteringAttachesTheControllerAndLeavingHandsTheEventsBackToTheDefault) {
    HomeMode home(nullptr);
    PlainController controller(&home);
    controller.enter();
    EXPECT_TRUE(controller.isEntered());
    home.getListener().onIndexChanged(5);
    controller.leave();
    home.getListener().onIndexChanged(6);
    EXPECT_EQ(controller.indexes, std::vector<int32_t>{5});
    EXPECT_EQ(&home.getListener(), &home.logicListenerSlot()->defaultListener());

    // A controller whose mode has no logic changes no listener.
    HomeMode other(nullptr);
    PlainController without(&other, true);
    without.enter();
    other.getListener().onIndexChanged(9);
    without.leave();
    EXPECT_TRUE(without.indexes.empty());
}

TEST(HomeModeTest, TheExtraClipGoesWithTheMode) {
    struct CountedClip : MovieClip {
        CountedClip(const ClipFile& file, const ClipDefinition& definition, int* deleted)
            : MovieClip(file, definition), deleted_(deleted) {}
        ~CountedClip() override { ++*deleted_; }
        int* deleted_;
    };
    ClipFile file{String("extra")};
    ClipDefinition definition(1);
    int deleted = 0;
    {
        HomeMode home(nullptr);
        EXPECT_EQ(home.extraClip, nullptr);
        home.extraClip = std::make_unique<CountedClip>(file, definition, &deleted);
        EXPECT_EQ(deleted, 0);
    }
    EXPECT_EQ(deleted, 1);
}

TEST(LogicListenerTest, TheSharedEventsPlayTheSoundRowAndShowTheTextAsAFloatingText) {
    GameInstance game;
    game.start(nullptr);
    HomeMode home(nullptr);
    test::testPopupManager(); // made as the home gets ready
    PlainController controller(&home);
    controller.enter();
    SoundManager::instance().stopAll();
    GameData row(nullptr);
    home.getListener().playSoundRow(&row);
    home.getListener().playSoundRow(nullptr); // nothing to play
    ASSERT_EQ(SoundManager::instance().playing().size(), 1u);
    EXPECT_EQ(SoundManager::instance().playing()[0].row, &row);
    EXPECT_FLOAT_EQ(SoundManager::instance().playing()[0].volume, 1.0f);
    EXPECT_FLOAT_EQ(SoundManager::instance().playing()[0].pitch, 1.0f);

    home.getListener().showMessageText(String("Saved"));
    home.getListener().showMessageText(String()); // an empty text shows nothing
    ASSERT_NE(PopupManager::findInstance(), nullptr);
    EXPECT_EQ(PopupManager::findInstance()->liveFloatingTexts(), 1);
    EXPECT_STREQ(PopupManager::findInstance()->floatingSlot(0).clip->getText().c_str(), "Saved");
    controller.leave();
    SoundManager::instance().stopAll();
}

// As a button listener the holder only names itself: a press on a button it listens to is no act of the
// player (nothing stamped) and reports nothing.
TEST(LogicListenerTest, TheHomeScreenHolderNamesItselfAndIgnoresPressesAsAButtonListener) {
    HomeMode home(nullptr);
    HomeScreenHolder holder(home);
    int acts = 0;
    holder.list1.add(&acts, [&] { ++acts; });
    Button button;
    button.setListener(&holder);
    IButtonListener& listener = holder;
    listener.onButtonPressed(button);
    EXPECT_EQ(acts, 0);
    EXPECT_STREQ(listener.listenerText().c_str(), "HomeScreenHolder");
    EXPECT_EQ(&holder.extra(), &listener.listenerText());
    // The screen's own report of a press is what stamps it.
    holder.eventReporting = false;
    holder.onScreenButton(&button);
    EXPECT_EQ(acts, 1);
    holder.list1.removeOwner(&acts);
}

TEST(LogicListenerTest, TheHomeScreenHolderShowsAmountsAndNoticesAndCountsTheChanges) {
    GameInstance game;
    game.start(nullptr);
    HomeMode home(nullptr);
    test::testPopupManager(); // made as the home gets ready
    HomeScreenHolder holder(home);
    setHomeEntered(false);
    holder.enter();
    EXPECT_TRUE(isHomeEntered());
    LogicListener& listener = home.getListener();
    EXPECT_EQ(&listener, &holder);
    struct Case {
        const char* what;
        std::function<void()> send;
        int32_t amounts;
        int32_t notices;
        int32_t changes;
    };
    const Case cases[] = {
        {"amount", [&] { listener.showAmountNotice(25); }, 1, 0, 0},
        // A granted reward shows no amount of its own (its items fly to the screen).
        {"reward animated", [&] { listener.onRewardGranted(nullptr, 10, true); }, 1, 0, 1},
        {"reward quiet", [&] { listener.onRewardGranted(nullptr, 10, false); }, 1, 0, 2},
        {"notice", [&] { listener.showNoticePopup(4, 0); }, 1, 1, 2},
        {"second notice while one is open", [&] { listener.showNoticePopup(5, 1); }, 1, 1, 2},
        {"model", [&] { listener.onModelChanged(3); }, 1, 1, 3},
        {"entry removed", [&] { listener.onEntryRemoved(nullptr); }, 1, 1, 4},
    };
    for (const Case& c : cases) {
        c.send();
        EXPECT_EQ(holder.amountsShown, c.amounts) << c.what;
        EXPECT_EQ(holder.noticesShown, c.notices) << c.what;
        EXPECT_EQ(holder.modelChanges, c.changes) << c.what;
    }
    PopupManager* popups = PopupManager::findInstance();
    ASSERT_NE(popups, nullptr);
    // The notice is the generic dialog in its notice mode: its first button leaves it open, and the
    // transient popups' close (kinds 16 and 8) leaves it too; its second button closes it.
    ConnectionPopup* notice = findSystemMessagePanel(popups, HomeScreenHolder::kNoticeMode);
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->getPopupKind(), HomeScreenHolder::kNoticePopupKind);
    EXPECT_EQ(notice->shownMessage(), localized(String("TID_NOTICE_4"))); // the first notice: the second was refused
    ASSERT_NE(notice->firstButton(), nullptr);
    notice->onButtonPressed(*notice->firstButton());
    EXPECT_EQ(findSystemMessagePanel(popups, HomeScreenHolder::kNoticeMode), notice);
    ASSERT_TRUE(popups->showPopup(std::make_unique<TextPopup>(16, String("transient"))));
    listener.closeTransientPopups(0);
    popups->update(1.0f);
    EXPECT_EQ(popups->findPopupByType(16), nullptr);
    EXPECT_EQ(findSystemMessagePanel(popups, HomeScreenHolder::kNoticeMode), notice);
    ASSERT_NE(notice->secondButton(), nullptr);
    notice->onButtonPressed(*notice->secondButton());
    EXPECT_EQ(findSystemMessagePanel(popups, HomeScreenHolder::kNoticeMode), nullptr);
    listener.onIndexChanged(2);
    EXPECT_EQ(holder.selectedIndex, 2);
    holder.leave();
    EXPECT_NE(&home.getListener(), static_cast<LogicListener*>(&holder));
    setHomeEntered(false);
}

} // namespace
} // namespace ql
