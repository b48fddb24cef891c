#include "net/LatencyProbe.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "LogCapture.h"
#include "files/ResourceReloader.h"
#include "net/LatencyMessages.h"
#include "net/MessageManager.h"

// The probes without a network: targets whose endpoint does not open still count, time out, drain and
// close, which is what these tests follow, on a clock of their own.

namespace ql {
namespace {

std::unique_ptr<ProbeTarget> unopenableTarget(int32_t id, int32_t maxProbes, int32_t waitMs, int32_t seconds,
                                              bool alternate = false) {
    auto target = std::make_unique<ProbeTarget>();
    target->id = id;
    target->maxProbes = maxProbes;
    target->replyWaitMs = waitMs;
    target->durationSeconds = seconds;
    target->host = std::make_unique<String>("not an address");
    target->port = 9;
    target->hasAlternate = alternate;
    if (alternate) {
        target->altHost = std::make_unique<String>("nor this one");
        target->altPort = 10;
    }
    return target;
}

std::unique_ptr<Message49001, MessageDeleter> targetMessage(std::unique_ptr<ProbeTarget> target) {
    auto message = makeMessage<Message49001>();
    message->target = std::move(target);
    return message;
}

MessagePtr reply(int32_t id) {
    auto message = makeMessage<Message49002>();
    message->probeId = id;
    return message;
}

struct ProbeClock {
    double nowMs = 1000.0;
    void attach(MessageManager& manager) {
        manager.setProbeClock([this] { return nowMs; });
    }
};

// A finished measurement drains for two more timeout checks, the checks 3 s of frame time apart, before
// the probe closes; the messages held back for the probes go out only once it is gone.
TEST(LatencyProbeDrainTest, TimeoutChecksComeEveryThreeSecondsAndTheProbeDrainsBeforeClosing) {
    MessageManager manager;
    ProbeClock clock;
    clock.attach(manager);
    manager.setProbingAllowed(true);
    manager.onProbeTarget(targetMessage(unopenableTarget(4, 2, 100, 60)));
    ASSERT_NE(manager.findProbe(4), nullptr);
    EXPECT_EQ(manager.findProbe(4)->probesSent(), 1);
    EXPECT_TRUE(manager.sendAfterProbes(makeMessage<Message10108>()));

    struct Step {
        double advanceMs;
        float dt;
        int32_t sent;   // -1: the probe is gone
        int32_t state;
        bool reported;
        size_t held;
    };
    const Step steps[] = {
        {200, 1.0f, 2, -1, false, 1},  // the first check: the first probe's wait is over, the second goes
        {200, 1.0f, 2, -1, false, 1},  // no check before 3 s, though the second probe's wait is over too
        {200, 1.0f, 2, -1, false, 1},
        {200, 1.5f, 2, 2, true, 1},    // the check: enough probes, the measurement ends and is reported
        {0, 2.9f, 2, 2, true, 1},
        {0, 0.2f, 2, 1, true, 1},      // draining: one step per check
        {0, 3.5f, 2, 0, true, 1},
        {0, 3.5f, -1, 0, true, 0},     // closed and removed; the held message is let go
    };
    int index = 0;
    for (const Step& step : steps) {
        clock.nowMs += step.advanceMs;
        manager.update(step.dt, 0.0);
        const LatencyProbe* probe = manager.findProbe(4);
        if (step.sent < 0) {
            EXPECT_EQ(probe, nullptr) << "step " << index;
        } else {
            ASSERT_NE(probe, nullptr) << "step " << index;
            EXPECT_EQ(probe->probesSent(), step.sent) << "step " << index;
            EXPECT_EQ(probe->state(), step.state) << "step " << index;
            EXPECT_EQ(probe->isReported(), step.reported) << "step " << index;
        }
        EXPECT_EQ(manager.heldOutgoingCount(), step.held) << "step " << index;
        ++index;
    }
}

// With an alternative endpoint the first endpoint's report is followed, a tenth of a second later, by a
// new measurement on the alternative, which drains and closes like any other.
TEST(LatencyProbeDrainTest, TheAlternativeStartsShortlyAfterTheFirstReport) {
    MessageManager manager;
    ProbeClock clock;
    clock.attach(manager);
    LatencyProbe probe(unopenableTarget(5, 1, 50, 60, true), manager);
    probe.start(clock.nowMs);
    clock.nowMs += 100;
    probe.tick(0.016f, clock.nowMs); // the first check: its one probe is lost, the first endpoint is done
    EXPECT_TRUE(probe.isReported());
    EXPECT_EQ(probe.state(), 0);
    EXPECT_FALSE(probe.isOnAlternate());
    EXPECT_FLOAT_EQ(probe.checkTimer(), LatencyProbe::kSwitchDelay);
    EXPECT_NE(probe.lastProbeId(), 0) << "no closing probe for the first endpoint";
    probe.tick(0.05f, clock.nowMs);
    EXPECT_FALSE(probe.isOnAlternate());
    probe.tick(0.06f, clock.nowMs); // the next check: closed, and started again on the alternative
    EXPECT_TRUE(probe.isOnAlternate());
    EXPECT_FALSE(probe.isFinished());
    EXPECT_FALSE(probe.isReported());
    EXPECT_EQ(probe.state(), -1);
    EXPECT_EQ(probe.probesSent(), 1);
    EXPECT_EQ(probe.addressText(), String("nor this one:10"));
    clock.nowMs += 100;
    probe.tick(3.1f, clock.nowMs);
    EXPECT_EQ(probe.state(), 2);
    EXPECT_TRUE(probe.isReported());
    EXPECT_EQ(probe.lastProbeId(), 0) << "the closing probe goes after the last endpoint";
    for (int check = 0; check < 3; ++check) {
        EXPECT_FALSE(probe.isFinished()) << check;
        probe.tick(3.1f, clock.nowMs);
    }
    EXPECT_TRUE(probe.isFinished());
}

// Replies: the last probe's id is timed and the next probe goes; another id is ignored while the
// measurement may go on and ends it once its time is up; other messages on the socket are dropped.
TEST(LatencyProbeDrainTest, RepliesOfOtherIdsWaitUntilTheTimeIsUp) {
    MessageManager manager;
    ProbeClock clock{0.0};
    clock.attach(manager);
    LatencyProbe probe(unopenableTarget(6, 10, 5000, 1), manager);
    probe.start(0.0);
    const int32_t first = probe.lastProbeId();
    ASSERT_GE(first, 1);
    ASSERT_LE(first, 1'000'000);
    probe.tick(0.0f, 40.0);
    probe.onMessage(reply(first == 1 ? 2 : first - 1));
    EXPECT_EQ(probe.probesSent(), 1);
    EXPECT_EQ(probe.state(), -1);
    probe.onMessage(makeMessage<Message39004>(-1)); // not a reply: dropped
    EXPECT_EQ(probe.state(), -1);
    probe.onMessage(reply(first));
    EXPECT_EQ(probe.probesSent(), 2);
    EXPECT_EQ(probe.latestMs(), 40);
    const int32_t second = probe.lastProbeId();
    probe.tick(0.0f, 1500.0); // past the target's second
    probe.onMessage(reply(second == 1 ? 2 : second - 1));
    EXPECT_EQ(probe.state(), 2);
    EXPECT_TRUE(probe.isReported());
    EXPECT_EQ(probe.lastProbeId(), 0);
    probe.onMessage(reply(0)); // after the measurement nothing counts
    EXPECT_EQ(probe.probesSent(), 2);
}

// The padding and the probe ids come from the C library's generator: the padding of the construction,
// then each probe's id and its fresh padding. Any padding one datagram can carry is drawn in full; a
// longer stated one (it could never be sent) is drawn only as far as a probe's datagram holds, a negative
// one not.
TEST(LatencyProbeDrainTest, PaddingAndIdsAreDrawnFromTheCLibraryGenerator) {
    MessageManager manager;
    ProbeClock clock{0.0};
    clock.attach(manager);
    const struct {
        int32_t stated, drawn;
    } cases[] = {{0, 0},
                 {3, 3},
                 {16, 16},
                 {1300, 1300},
                 {LatencyProbe::maxPaddingBytes(false), LatencyProbe::maxPaddingBytes(false)},
                 {UdpSocket::kMaxDatagramBytes, LatencyProbe::maxPaddingBytes(false)},
                 {2'000'000'000, LatencyProbe::maxPaddingBytes(false)},
                 {-7, 0}};
    for (const auto& c : cases) {
        const int32_t padding = c.stated;
        auto target = unopenableTarget(8, 5, 100, 10);
        target->paddingLength = padding;
        std::srand(1234);
        for (int32_t i = 0; i < c.drawn; ++i) {
            (void)std::rand();
        }
        const int32_t expectedFirst = std::rand() % 1'000'000 + 1;
        for (int32_t i = 0; i < c.drawn; ++i) {
            (void)std::rand();
        }
        const int32_t expectedSecond = std::rand() % 1'000'000 + 1;
        std::srand(1234);
        LatencyProbe probe(std::move(target), manager);
        probe.start(0.0);
        EXPECT_EQ(probe.lastProbeId(), expectedFirst) << padding;
        probe.tick(0.0f, 5.0);
        probe.onMessage(reply(expectedFirst));
        EXPECT_EQ(probe.lastProbeId(), expectedSecond) << padding;
    }
}

// Two targets of one id that arrive before probing may start: only the later waits, and it is the one
// that starts.
TEST(LatencyProbeDrainTest, ALaterTargetOfTheSameIdReplacesTheWaitingOne) {
    MessageManager manager;
    ProbeClock clock;
    clock.attach(manager);
    manager.onProbeTarget(targetMessage(unopenableTarget(11, 3, 100, 10)));
    manager.onProbeTarget(targetMessage(unopenableTarget(12, 3, 100, 10)));
    manager.onProbeTarget(targetMessage(unopenableTarget(11, 7, 100, 10)));
    EXPECT_EQ(manager.waitingProbeCount(), 2);
    manager.setProbingAllowed(true);
    manager.update(0.016f, 0.0);
    EXPECT_EQ(manager.waitingProbeCount(), 0);
    ASSERT_NE(manager.findProbe(11), nullptr);
    EXPECT_EQ(manager.findProbe(11)->maxProbes(), 7);
    EXPECT_NE(manager.findProbe(12), nullptr);
    manager.stopAllProbes();
}

// A server that names ever-new targets while probing may not start fills the waiting list only up to its
// bound: the target that has waited longest goes (with a log line), a repeated id still replaces in place,
// and when probing opens only the kept targets start.
TEST(LatencyProbeDrainTest, WaitingTargetsAreBoundedAndTheOldestIsDropped) {
    MessageManager manager;
    ProbeClock clock;
    clock.attach(manager);
    const int32_t bound = static_cast<int32_t>(MessageManager::kMaxWaitingProbes);
    test::LoggedLines log;
    for (int32_t id = 1; id <= bound + 5; ++id) {
        manager.onProbeTarget(targetMessage(unopenableTarget(id, 3, 100, 10)));
    }
    EXPECT_EQ(manager.waitingProbeCount(), bound);
    EXPECT_EQ(log.holding("latency probe 1 dropped"), 1u);
    EXPECT_EQ(log.holding("latency probe 5 dropped"), 1u);
    EXPECT_EQ(log.holding("latency probe 6 dropped"), 0u);
    manager.onProbeTarget(targetMessage(unopenableTarget(bound + 5, 9, 100, 10))); // replaces, drops nothing
    EXPECT_EQ(manager.waitingProbeCount(), bound);
    EXPECT_EQ(log.holding("latency probe 6 dropped"), 0u);
    manager.setProbingAllowed(true);
    manager.update(0.016f, 0.0);
    EXPECT_EQ(manager.waitingProbeCount(), 0);
    EXPECT_EQ(manager.runningProbeCount(), bound);
    EXPECT_EQ(manager.findProbe(5), nullptr);
    EXPECT_NE(manager.findProbe(6), nullptr);
    ASSERT_NE(manager.findProbe(bound + 5), nullptr);
    EXPECT_EQ(manager.findProbe(bound + 5)->maxProbes(), 9);
    manager.stopAllProbes();
}

// The home's command step runs in each update while the home takes commands, and before the waiting
// probe targets start.
TEST(LatencyProbeDrainTest, TheHomeCommandStepRunsBeforeWaitingTargetsStart) {
    MessageManager manager;
    ProbeClock clock;
    clock.attach(manager);
    MessageManager::HomeStatus home;
    manager.setHomeStatusSource([&home] { return home; });
    std::vector<int> waitingAtStep;
    manager.setHomeCommandStep([&] { waitingAtStep.push_back(manager.waitingProbeCount()); });
    manager.onProbeTarget(targetMessage(unopenableTarget(5, 1, 10, 10)));
    const struct {
        bool current, takesCommands;
        size_t steps;
        int running;
    } frames[] = {
        {false, false, 0, 0}, // no home
        {true, false, 0, 0},  // the home loads
        {true, true, 1, 1},   // it takes commands: the step first, then the target starts
        {true, true, 2, 1},
    };
    int index = 0;
    for (const auto& frame : frames) {
        home = {frame.current, frame.takesCommands, true};
        manager.update(0.016f, 0.0);
        EXPECT_EQ(waitingAtStep.size(), frame.steps) << "frame " << index;
        EXPECT_EQ(manager.runningProbeCount(), frame.running) << "frame " << index;
        ++index;
    }
    ASSERT_EQ(waitingAtStep.size(), 2u);
    EXPECT_EQ(waitingAtStep[0], 1) << "the target still waited when the commands were handed";
    EXPECT_EQ(waitingAtStep[1], 0);
    manager.setHomeCommandStep(nullptr);
    manager.setHomeStatusSource(nullptr);
    manager.stopAllProbes();
}

// Stopping every probe names each one's endpoint.
TEST(LatencyProbeDrainTest, StoppingAllProbesNamesTheirEndpoints) {
    MessageManager manager;
    manager.setProbingAllowed(true);
    manager.onProbeTarget(targetMessage(unopenableTarget(1, 5, 100, 10)));
    manager.onProbeTarget(targetMessage(unopenableTarget(2, 5, 100, 10)));
    ASSERT_EQ(manager.runningProbeCount(), 2);
    test::LoggedLines log;
    manager.stopAllProbes();
    EXPECT_EQ(manager.runningProbeCount(), 0);
    EXPECT_EQ(log.holding("latency probe 1 (not an address:9) stopped"), 1u);
    EXPECT_EQ(log.holding("latency probe 2 (not an address:9) stopped"), 1u);
}

// Probe targets start once the home takes commands and the content reloader is not held back. The
// reloader is held while targets wait, so that hold alone never keeps them waiting; a home that is not
// idle yet (its data changing or just ready) does, and so does a running probe.
TEST(LatencyProbeDrainTest, WaitingTargetsStartOnceTheHomeTakesCommandsAndIsIdle) {
    const bool madeReloader = ResourceReloader::instance() == nullptr;
    ResourceReloader* reloader = madeReloader ? ResourceReloader::create() : ResourceReloader::instance();
    reloader->setPaused(false);
    MessageManager manager;
    ProbeClock clock;
    clock.attach(manager);
    MessageManager::HomeStatus home;
    manager.setHomeStatusSource([&home] { return home; });

    struct Step {
        bool current, takesCommands, idle;
        int running, waiting;
        bool paused;
    };
    const Step steps[] = {
        {false, false, false, 0, 1, false}, // no home: nothing tells the reloader
        {true, false, false, 0, 1, true},   // the home loads: the waiting target holds the downloads
        {true, true, false, 0, 1, true},    // ready but not idle yet
        {true, true, true, 1, 0, true},     // idle: the target starts; its probe holds the downloads
    };
    manager.onProbeTarget(targetMessage(unopenableTarget(3, 1, 10, 10)));
    int index = 0;
    for (const Step& step : steps) {
        home = {step.current, step.takesCommands, step.idle};
        manager.update(0.016f, 0.0);
        EXPECT_EQ(manager.runningProbeCount(), step.running) << "step " << index;
        EXPECT_EQ(manager.waitingProbeCount(), step.waiting) << "step " << index;
        EXPECT_EQ(reloader->isPaused(), step.paused) << "step " << index;
        ++index;
    }
    // A second target while the first runs waits for it.
    manager.onProbeTarget(targetMessage(unopenableTarget(9, 1, 10, 10)));
    EXPECT_EQ(manager.waitingProbeCount(), 1);
    clock.nowMs += 50;
    for (int frame = 0; frame < 4 && manager.findProbe(3) != nullptr; ++frame) {
        manager.update(3.5f, 0.0); // the first measures its one probe, drains and closes
    }
    EXPECT_EQ(manager.findProbe(3), nullptr);
    manager.update(0.016f, 0.0);
    EXPECT_NE(manager.findProbe(9), nullptr);
    manager.stopAllProbes();
    manager.update(0.016f, 0.0);
    EXPECT_FALSE(reloader->isPaused()) << "an idle home with nothing probing lets the downloads go on";
    home.idle = false;
    manager.update(0.016f, 0.0);
    EXPECT_TRUE(reloader->isPaused()) << "a home busy with its data holds them";
    manager.setHomeStatusSource(nullptr);
    if (madeReloader) {
        ResourceReloader::destroyInstance();
    } else {
        reloader->setPaused(false);
    }
}

} // namespace
} // namespace ql
