/*
 * Tests the top-up question from its layout to its callback, then the action group and the
 * callback task. The popup tests need a main stage, whose usable size decides where the clip is
 * centred, and a popup manager, through which a question is shown and later found by its kind.
 * Pressing a button runs the popup's own handling, so the tests observe closing, callback and
 * lookup as a player's press would cause them. The action tests need neither: their actions write
 * to a shared log, and its order is what is compared.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/CallbackPopup.h"
#include "ui/Button.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/PriceText.h"
#include "ui/Stage.h"
#include "ui/TextField.h"

namespace ql {
namespace {

class TopUpConfirmTest : public ::testing::Test {
protected:
    void SetUp() override {
        stage.setViewport(1224, 776);
        stage.setInsets(40, 10, 20, 30); // usable: 1164 x 736
        setMainStage(&stage);
        PopupManager::createInstance();
        popups = PopupManager::findInstance();
        ASSERT_NE(popups, nullptr);
    }
    // The manager goes first, while the stage is still set. The main stage pointer is then cleared
    // because the stage is a member of the fixture and ends with it.
    void TearDown() override {
        PopupManager::destroyInstance();
        setMainStage(nullptr);
    }
    // Reads the price the way it is displayed, from the amount clip inside the confirm button's
    // own clip. A missing button, clip or amount reads as "(hidden)", just like an invisible one,
    // so an amount of 0 that is really shown stays distinct as "0".
    static std::string amountText(CallbackPopup& popup) {
        MovieClip* face = popup.confirmButton() != nullptr ? popup.confirmButton()->getOwnerClip() : nullptr;
        MovieClip* amount = face != nullptr ? face->findMovieClip(price_tag::kMainAmount) : nullptr;
        if (amount == nullptr || !amount->isVisible()) {
            return "(hidden)";
        }
        TextField* text = amount->findTextField(price_tag::kText);
        return text != nullptr ? std::string(text->getText().c_str()) : "(no field)";
    }

    Stage stage;
    PopupManager* popups = nullptr;
};

TEST_F(TopUpConfirmTest, ThePopupShowsTheAmountAndTheTextOfItsTypeCentredOnTheUsableScreen) {
    const struct {
        int amount;
        int textType;
        const char* message; // no texts loaded: the fallbacks
    } cases[] = {
        {1250, 0, "You need more gems for this item. Top up?"},
        {7, 1, "You need more gems for this gear. Top up?"},
        {0, 2, "You need more gems. Top up?"}, // the amount 0 is still shown
        {30, 3, "You need more gems for this upgrade. Top up?"},
        {30, 4, ""}, // another type: the clip's own (empty) text stays
        {30, -1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.textType);
        std::unique_ptr<CallbackPopup> popup = CallbackPopup::create(c.amount, c.textType, nullptr);
        ASSERT_NE(popup->getClip(), nullptr);
        EXPECT_EQ(popup->getKind(), CallbackPopup::kKind);
        EXPECT_EQ(popup->getX(), 0.0f) << "the popup stays at the origin";
        EXPECT_EQ(popup->getY(), 0.0f);
        // Half of the usable 1164 x 736 is 582 and 368. The left inset of 40 and the top inset of
        // 10 are not added to the clip's position.
        EXPECT_EQ(popup->getClip()->getX(), 582.0f) << "its clip is centred on the usable screen";
        EXPECT_EQ(popup->getClip()->getY(), 368.0f);
        ASSERT_NE(popup->titleField(), nullptr);
        EXPECT_STREQ(popup->titleField()->getText().c_str(), top_up_confirm::kTitleFallback);
        ASSERT_NE(popup->messageField(), nullptr);
        EXPECT_STREQ(popup->messageField()->getText().c_str(), c.message);
        EXPECT_EQ(amountText(*popup), std::string(formatTagNumber(c.amount).c_str()));
        ASSERT_NE(popup->cancelButton(), nullptr);
        // Exactly the two buttons, by id: confirm 0, cancel 1.
        ASSERT_EQ(popup->buttonActions().size(), 2u);
        // The cancel button comes first in the list although its id is 1, so a button has to be
        // told by its id and not by its position.
        EXPECT_EQ(popup->buttonActions()[0]->button, popup->cancelButton());
        EXPECT_EQ(popup->buttonActions()[0]->id, 1);
        EXPECT_EQ(popup->buttonActions()[1]->button, popup->confirmButton());
        EXPECT_EQ(popup->buttonActions()[1]->id, 0);
    }
}

TEST_F(TopUpConfirmTest, ConfirmClosesBeforeItsCallbackCancelOnlyCloses) {
    int calls = 0;
    bool closedAtCall = false;
    CallbackPopup* next = nullptr;
    // The callback captures shown by reference and reads it only when confirm is pressed, after
    // this assignment. The null test inside covers a call that came before it.
    CallbackPopup* shown = showTopUpConfirm(100, 0, [&] {
        ++calls;
        closedAtCall = shown != nullptr && (shown->isClosing() || shown->isClosed());
        // The callback may open the next question of the same kind.
        next = showTopUpConfirm(50, 3, nullptr);
    });
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(popups->findPopupByType(CallbackPopup::kKind), shown);
    EXPECT_NE(shown->backing(), nullptr) << "shown with the backing";
    EXPECT_EQ(shown->getClip()->getX(), 582.0f) << "its clip centred by the popup itself";
    // An unknown id must leave the question open; only the ids 0 and 1 belong to buttons.
    shown->onActionButton(nullptr, 2); // no such button
    EXPECT_FALSE(shown->isClosing() || shown->isClosed());
    shown->confirmButton()->press();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(closedAtCall);
    ASSERT_NE(next, nullptr);
    // Both questions have the same kind, so the lookup can only be relied on to give the second
    // one once the update has let the first one finish closing.
    popups->update(0.5f);
    EXPECT_EQ(popups->findPopupByType(CallbackPopup::kKind), next);
    next->cancelButton()->press();
    EXPECT_TRUE(next->isClosing() || next->isClosed());
    EXPECT_EQ(calls, 1);
    // Under it the home shows its counters, only counter badge 1, and no side menu.
    EXPECT_TRUE(next->homeShowsBadges());
    EXPECT_TRUE(next->allowsHomeElement(1));
    EXPECT_FALSE(next->allowsHomeElement(2));
    EXPECT_FALSE(next->homeShowsMenu());
    EXPECT_TRUE(next->liftsHomeBar());
    EXPECT_FALSE(next->keepsHomeBarVisible());
}

TEST_F(TopUpConfirmTest, AConfirmWithoutACallbackOnlyClosesAndTheKindIsMadeByTheRegistry) {
    CallbackPopup* shown = showTopUpConfirm(5, 1, nullptr);
    ASSERT_NE(shown, nullptr);
    shown->confirmButton()->press();
    EXPECT_TRUE(shown->isClosing() || shown->isClosed());

    registerCallbackPopupKind();
    registerCallbackPopupKind(); // once
    // The registry is given the kind alone, with no amount, text type or callback. The popup it
    // makes still shows its price, as "0".
    std::unique_ptr<Popup> made = PopupKindRegistry::instance().create(CallbackPopup::kKind);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getPopupKind(), 165);
    ASSERT_NE(popupCast<CallbackPopup>(made.get()), nullptr);
    EXPECT_EQ(amountText(*popupCast<CallbackPopup>(made.get())), "0");
}

// An action that finishes after its frames and handles the values it was given.
class CountedAction final : public FrameAction {
public:
    // The log is held by reference and the destructor writes to it, so it must outlive each
    // action. The name pointer is kept as it is, which suits the string literals passed here.
    CountedAction(int frames, int value, std::vector<std::string>& log, const char* name)
        : frames_(frames), value_(value), log_(log), name_(name) {}
    ~CountedAction() override { log_.push_back(std::string("delete ") + name_); }
    // Returns true on the update that uses up the last frame: an action made with 1 finishes on
    // its first update, one made with 2 on its second.
    bool update(float) override {
        log_.push_back(std::string("update ") + name_);
        return --frames_ <= 0;
    }
    bool handles(int value) override {
        log_.push_back(std::string("ask ") + name_);
        return value == value_;
    }

private:
    int frames_;
    int value_;
    std::vector<std::string>& log_;
    const char* name_;
};

TEST(ActionGroupTest, FinishedActionsLeaveInOrderAndEveryActionIsAsked) {
    std::vector<std::string> log;
    {
        // The inner block destroys the group while the log still exists, so the deletions of the
        // remaining actions can be checked after it.
        ActionGroup group;
        group.add(std::make_unique<CountedAction>(1, 5, log, "a"));
        group.add(std::make_unique<CountedAction>(1, 6, log, "b"));
        group.add(std::make_unique<CountedAction>(2, 7, log, "c"));
        // The group is not finished because c needs a second update. Each finished action is
        // deleted before the next one is updated, so removing it must not make the group skip its
        // neighbour.
        EXPECT_FALSE(group.update(0.016f));
        EXPECT_EQ(log, (std::vector<std::string>{"update a", "delete a", "update b", "delete b", "update c"}));
        EXPECT_EQ(group.size(), 1u);
        log.clear();
        group.add(std::make_unique<CountedAction>(5, 8, log, "d"));
        EXPECT_TRUE(group.handles(7));
        EXPECT_EQ(log, (std::vector<std::string>{"ask c", "ask d"})); // asked even after a yes
        EXPECT_FALSE(group.handles(1));
        log.clear();
    }
    EXPECT_EQ(log, (std::vector<std::string>{"delete d", "delete c"})); // the last first

    ActionGroup empty;
    // A group with nothing left to do counts as finished on its first update.
    EXPECT_TRUE(empty.update(0.016f));
}

TEST(ActionGroupTest, ACallbackTaskRunsOnlyWhenArmed) {
    int runs = 0;
    // Only this task counts. The second is created unarmed, the third has no function to call and
    // the last is a null pointer, and run() must accept them all without calling anything.
    CallbackTask::run(new CallbackTask([&] { ++runs; }));
    CallbackTask::run(new CallbackTask([&] { ++runs; }, false));
    CallbackTask::run(new CallbackTask(nullptr));
    CallbackTask::run(nullptr);
    EXPECT_EQ(runs, 1);
}

} // namespace
} // namespace ql
