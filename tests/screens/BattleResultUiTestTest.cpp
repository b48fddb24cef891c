#include "screens/panels/BattleResultUiTest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BuiltScreenTest.h"
#include "TestPopupManager.h"
#include "app/ListUpdateState.h"
#include "app/TestLog.h"
#include "app/TestRunner.h"
#include "battle_view/hud/BattleResultPopup.h"
#include "core/Task.h"
#include "net/BattleResultMessage.h"
#include "net/FieldTable.h"
#include "screens/panels/CompositePanel.h"
#include "ui/PopupManager.h"
#include "ui/Stage.h"
#include "ui/TouchDispatcher.h"

namespace ql::test {
namespace {

// The battle of the sample data on its built screen, with the staged result popup installed, a stage the
// popups stand on and a touch dispatcher that hands the synthetic touches to it.
class BattleResultUiTestTest : public BuiltScreenTest, public testing::WithParamInterface<int32_t> {
protected:
    void SetUp() override {
        BuiltScreenTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        setMainTaskQueue();
        setMainStage(&stage);
        stage.setViewport(1136, 640);
        dispatcher.addReceiver(&stage);
        PopupManager::destroyInstance(); // the battle's, made before the stage: a new one stands on it
        testPopupManager();
        installBattleResultPanel();
        ListUpdateState::instance().reset();
        mode.deviceBattleKind = 0; // as an online battle: the rewards follow the reveal
    }
    void TearDown() override {
        deleteTestRunner();
        clearMainTaskQueue();
        resetAutomationState();
        setBattleResultPopupMaker(nullptr);
        PopupManager::destroyInstance();
        setMainStage(nullptr);
        BuiltScreenTest::TearDown();
    }

    // The battle's end on a new screen with the result kept: the end rule shows the result popup as the
    // battle does. The popup, or null when the rule showed none.
    CompositePanel* endBattleWith(MessagePtr result) {
        BattleScreen& s = build();
        state->battleOutcome = 0;
        s.onBattleEnded();
        manager->keepResultMessage(std::move(result));
        for (int i = 0; i < 200 && !s.endRuleDone(); ++i) {
            s.update(0.05f);
        }
        return dynamic_cast<CompositePanel*>(s.resultPopup);
    }

    // Runs the UI test with frames of 16 ms, paced in real time (the main queue's calls, the runner's step,
    // the popups) until
    // it has ended, the battle ending on the fifth frame (while the test waits for the popup); its log's
    // records as "level key: value" lines.
    std::vector<std::string> runTest(const std::function<void()>& endBattle) {
        std::vector<std::string> lines;
        TestRunnerHooks hooks;
        hooks.logWritten = [&lines](const TestLog& log) {
            for (const TestLog::RecordView& r : log.records()) {
                lines.push_back(std::string(log.levelName(r.kind).c_str()) + " " + r.key.c_str() + ": " + r.value.c_str());
            }
        };
        createTestRunner(std::make_unique<BattleResultUiTest>(&stage, &dispatcher, nullptr), hooks);
        const auto begin = std::chrono::steady_clock::now();
        for (int frame = 0; getTestRunner() != nullptr && std::chrono::steady_clock::now() - begin < std::chrono::seconds(60);
             ++frame) {
            if (frame == 5) {
                endBattle();
            }
            mainTaskQueue()->processTasks();
            if (TestRunner* runner = getTestRunner()) {
                runner->frameStep(16);
            }
            if (PopupManager* popups = PopupManager::findInstance()) {
                popups->update(0.016f);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(16)); // the test's waits are in real time
        }
        EXPECT_EQ(getTestRunner(), nullptr) << "the test ended in time";
        return lines;
    }

    Stage stage;
    TouchDispatcher dispatcher;
};

bool hasLine(const std::vector<std::string>& lines, const std::string& line) {
    for (const std::string& l : lines) {
        if (l == line) {
            return true;
        }
    }
    return false;
}

// A result of each battle kind built here and shown by the battle's end: the tap beside the buttons speeds
// the reveal to its end, the first continue tap starts the rewards, the second leaves the battle; no check
// of the test fails.
TEST_P(BattleResultUiTestTest, TheResultIsTappedThroughFromTheRevealToTheLeave) {
    {
        const int32_t kind = GetParam();
        auto message = std::make_unique<BattleResultMessage>();
        FieldRecord& f = message->fields();
        f.setNumber("value1", kind);
        f.setNumber("value2", kind == 2 || kind == 5 ? 1 : 0);
        f.append("players").setNumber("isOwnPlayer", 1);
        f.append("players").setNumber("isOpponent", 1);
        CompositePanel* panel = nullptr;
        const std::vector<std::string> lines = runTest([&] {
            panel = endBattleWith(MessagePtr(message.release()));
            ASSERT_NE(panel, nullptr);
            EXPECT_EQ(panel->stage(), CompositePanel::kRevealStage);
        });
        ASSERT_NE(panel, nullptr);
        std::string all;
        for (const std::string& l : lines) {
            all += l + "\n";
        }
        SCOPED_TRACE(all);
        for (const std::string& l : lines) {
            EXPECT_NE(l.rfind("failed", 0), 0u) << l;
        }
        EXPECT_TRUE(hasLine(lines, "passed check: the battle result popup is up"));
        EXPECT_TRUE(hasLine(lines, "passed touch: the tap beside the buttons sped the kind-" + std::to_string(kind) +
                                       " result's stage 1 up"));
        EXPECT_TRUE(hasLine(lines, "passed result: the continue tap in stage 1: started stage 3"));
        EXPECT_TRUE(hasLine(lines, "passed result: the continue tap in stage 3: the battle left"));
        EXPECT_TRUE(hasLine(lines, "passed result: the popup's last continue tap left the battle"));
        EXPECT_TRUE(manager->leaveSent);
        EXPECT_EQ(panel->leaveFlag(), -1) << "continue leaves with no flag";
    }
}

INSTANTIATE_TEST_SUITE_P(EveryBattleKind, BattleResultUiTestTest, testing::Range(0, 8));

} // namespace
} // namespace ql::test
