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

struct Recorder : ITouchReceiver {
    std::vector<std::string> calls;
    void onTouch1(int id) override { calls.push_back("began " + std::to_string(id)); }
    void onTouch2(int id) override { calls.push_back("moved " + std::to_string(id)); }
    void onTouch3(int id) override { calls.push_back("ended " + std::to_string(id)); }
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
    touches.recordTouch(PlatformTouch{&finger, TouchPhase::kBegan, 1, 1, 0, 0}, 1.0f);
    shell.drawFrame(1.0f / 60.0f);
    shell.drawFrame(1.0f / 60.0f); // nothing new: nothing delivered
    touches.recordTouch(PlatformTouch{&finger, TouchPhase::kMoved, 2, 2, 0, 0}, 1.0f);
    // A tap that begins and ends between two frames is still seen.
    touches.recordTouch(PlatformTouch{&tap, TouchPhase::kBegan, 3, 3, 0, 0}, 1.0f);
    touches.recordTouch(PlatformTouch{&tap, TouchPhase::kEnded, 3, 3, 0, 0}, 1.0f);
    shell.drawFrame(1.0f / 60.0f);
    touches.recordTouch(PlatformTouch{&finger, TouchPhase::kEnded, 2, 2, 0, 0}, 1.0f);
    shell.drawFrame(1.0f / 60.0f);
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"began 1", "moved 1", "began 2", "ended 2", "moved 1", "ended 1"}));
    EXPECT_EQ(touches.getCount(), 0);
    shell.game()->touchDispatcher()->removeReceiver(&recorder);
    shell.deinitGame();
    EXPECT_EQ(shell.game(), nullptr);
    EXPECT_FALSE(shell.drawFrame(0.01f));
}

} // namespace
} // namespace ql
