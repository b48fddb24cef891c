#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/CallbackPopup.h"
#include "ui/PopupManager.h"

namespace ql {
namespace {

TEST(CallbackPopupTest, TheFirstButtonClosesBeforeItsCallbackTheSecondOnlyCloses) {
    PopupManager::createInstance();
    PopupManager* popups = PopupManager::findInstance();
    ASSERT_NE(popups, nullptr);
    int calls = 0;
    bool nextShown = false;
    auto first = std::make_unique<CallbackPopup>(String("TID_CALLBACK_TITLE"), 1, [&] {
        ++calls;
        // The callback may open the next question of the same kind.
        nextShown = popups->showPopup(std::make_unique<CallbackPopup>(String("TID_CALLBACK_TITLE"), 9, nullptr));
    });
    CallbackPopup* shown = first.get();
    EXPECT_EQ(std::string(shown->message().c_str()), "TID_CALLBACK_MESSAGE_SPEND"); // no texts here: the key
    ASSERT_TRUE(popups->showPopup(std::move(first)));
    shown->onDialogButton(2); // no such button
    EXPECT_FALSE(shown->isClosed());
    EXPECT_EQ(calls, 0);
    shown->onDialogButton(0);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(nextShown);
    popups->update(0.5f);
    auto* next = dynamic_cast<CallbackPopup*>(popups->findPopupByType(CallbackPopup::kKind));
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(std::string(next->message().c_str()), "TID_CALLBACK_MESSAGE_CONFIRM"); // kind 9: the first message
    next->onDialogButton(1);
    EXPECT_TRUE(next->isClosed());
    next->onDialogButton(0); // an empty callback: nothing to run
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(next->liftsHomeBar());
    EXPECT_TRUE(next->allowsHomeElement(1));
    EXPECT_FALSE(next->allowsHomeElement(2));
    EXPECT_FALSE(next->keepsHomeBarVisible());
    PopupManager::destroyInstance();

    registerCallbackPopupKind();
    registerCallbackPopupKind(); // once
    std::unique_ptr<Popup> made = PopupKindRegistry::instance().create(CallbackPopup::kKind);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getPopupKind(), 165);
}

// An action that finishes after its frames and handles the values it was given.
class CountedAction final : public FrameAction {
public:
    CountedAction(int frames, int value, std::vector<std::string>& log, const char* name)
        : frames_(frames), value_(value), log_(log), name_(name) {}
    ~CountedAction() override { log_.push_back(std::string("delete ") + name_); }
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
        ActionGroup group;
        group.add(std::make_unique<CountedAction>(1, 5, log, "a"));
        group.add(std::make_unique<CountedAction>(1, 6, log, "b"));
        group.add(std::make_unique<CountedAction>(2, 7, log, "c"));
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
    EXPECT_TRUE(empty.update(0.016f));
}

TEST(ActionGroupTest, ACallbackTaskRunsOnlyWhenArmed) {
    int runs = 0;
    CallbackTask::run(new CallbackTask([&] { ++runs; }));
    CallbackTask::run(new CallbackTask([&] { ++runs; }, false));
    CallbackTask::run(new CallbackTask(nullptr));
    CallbackTask::run(nullptr);
    EXPECT_EQ(runs, 1);
}

} // namespace
} // namespace ql
