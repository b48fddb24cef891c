#include "shell/LinuxShell.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GameInstance.h"
#include "app/TouchDispatcher.h"
#include "shell/NotificationState.h"
#include "shell/TouchList.h"

namespace ql {
namespace {

// Each call with the touch's id and where the dispatcher says it is.
struct Recorder : ITouchReceiver {
    std::vector<std::string> calls;
    static std::string at(const TouchEvent& e) {
        return std::to_string(e.touchId) + " at " + std::to_string(static_cast<int>(e.x)) + "," +
               std::to_string(static_cast<int>(e.y));
    }
    void onTouchBeganAt(const TouchEvent& e) override { calls.push_back("began " + at(e)); }
    void onTouchMovedAt(const TouchEvent& e) override { calls.push_back("moved " + at(e)); }
    void onTouchEndedAt(const TouchEvent& e) override { calls.push_back("ended " + at(e)); }
};

TEST(LinuxShellTest, StartsTheGameOnTheNullDeviceAndDeliversRecordedTouches) {
    LinuxShell shell;
    ASSERT_TRUE(shell.setupGame(nullptr));
    ASSERT_NE(shell.game(), nullptr);
    EXPECT_TRUE(shell.game()->isNetworkReachable());
    EXPECT_TRUE(NotificationState::instance()->isRegistered());
    ASSERT_TRUE(shell.drawFrame(1.0f / 60.0f));
    EXPECT_TRUE(shell.game()->isStarted());

    Recorder recorder;
    shell.game()->touchDispatcher()->addReceiver(&recorder);
    TouchList& touches = TouchList::instance();
    touches.clear();
    const int finger = 0, tap = 0;
    touches.recordTouch(PlatformTouch{&finger, TouchPhase::kBegan, 10, 20, 0, 0}, 1.0f);
    shell.drawFrame(1.0f / 60.0f);
    shell.drawFrame(1.0f / 60.0f); // nothing new: nothing delivered
    touches.recordTouch(PlatformTouch{&finger, TouchPhase::kMoved, 15, 25, 0, 0}, 1.0f);
    // A tap that begins and ends between two frames is still seen.
    touches.recordTouch(PlatformTouch{&tap, TouchPhase::kBegan, 30, 40, 0, 0}, 1.0f);
    touches.recordTouch(PlatformTouch{&tap, TouchPhase::kEnded, 30, 40, 0, 0}, 1.0f);
    shell.drawFrame(1.0f / 60.0f);
    touches.recordTouch(PlatformTouch{&finger, TouchPhase::kEnded, 16, 26, 0, 0}, 1.0f);
    shell.drawFrame(1.0f / 60.0f);
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"began 1 at 10,20", "moved 1 at 15,25", "began 2 at 30,40",
                                                       "ended 2 at 30,40", "moved 1 at 16,26", "ended 1 at 16,26"}));
    EXPECT_EQ(touches.getCount(), 0);
    shell.game()->touchDispatcher()->removeReceiver(&recorder);
    shell.deinitGame();
    EXPECT_EQ(shell.game(), nullptr);
    EXPECT_FALSE(shell.drawFrame(0.01f));
}

} // namespace
} // namespace ql
