#include "net/BattleInputSender.h"

#include <gtest/gtest.h>

#include <vector>

#include "net/MessageFactory.h"
#include "net/UdpSocket.h"

namespace ql {
namespace {

struct Sent {
    int32_t sequence;
    int32_t latency;
    int32_t probeId;
    size_t inputs;
    int32_t battleTick;
};

class RecordingOutlet final : public IBattleInputOutlet {
public:
    bool linkReady = false;
    int resets = 0;
    std::vector<Sent> datagrams;
    std::vector<Sent> online;
    std::vector<Sent> local;

    bool datagramLinkReady() override { return linkReady; }
    void sendDatagram(const uint8_t* payload, int32_t length) override {
        MessagePtr message;
        const MessageFactory factory(0);
        ASSERT_TRUE(readDatagramMessage(message, payload, length, factory));
        datagrams.push_back(summary(static_cast<Message10555&>(*message)));
    }
    void resetDatagramLink() override { ++resets; }
    void deliverLocal(std::unique_ptr<Message10555, MessageDeleter> batch, int32_t) override {
        local.push_back(summary(*batch));
    }
    void sendOnline(std::unique_ptr<Message10555, MessageDeleter> batch) override { online.push_back(summary(*batch)); }

private:
    static Sent summary(const Message10555& m) {
        return {m.sequence, m.latency, m.probeCounter, m.commands.size(), m.modeValue};
    }
};

TEST(BattleInputSenderTest, SequenceNumbersRunToEightThousandThenWrapToZero) {
    RecordingOutlet outlet;
    BattleInputSender sender(outlet, 0.0f, 0.0f);
    for (int i = 0; i < 8002; ++i) {
        sender.update(0.016f, 0, 5);
    }
    ASSERT_EQ(outlet.online.size(), 8002u);
    EXPECT_EQ(outlet.online[0].sequence, 1);
    EXPECT_EQ(outlet.online[7999].sequence, 8000);
    EXPECT_EQ(outlet.online[8000].sequence, 0);
    EXPECT_EQ(outlet.online[8001].sequence, 1);
    EXPECT_EQ(outlet.online[0].battleTick, 5);
}

TEST(BattleInputSenderTest, DatagramsKeepTheInputsPendingOtherPathsEmptyThem) {
    RecordingOutlet outlet;
    BattleInputSender sender(outlet, 0.05f, 0.2f);
    outlet.linkReady = true;
    sender.requestLinkReset();
    sender.addInput(BattleInput{});
    sender.update(0.016f, 0, 1);
    sender.update(0.016f, 16, 1); // the interval after a batch with inputs has not run out
    sender.update(0.040f, 56, 1);
    ASSERT_EQ(outlet.datagrams.size(), 2u);
    EXPECT_EQ(outlet.datagrams[1].inputs, 1u);
    EXPECT_EQ(outlet.resets, 1);
    EXPECT_EQ(sender.pendingInputs(), 1u);

    outlet.linkReady = false;
    sender.update(0.1f, 156, 1);
    ASSERT_EQ(outlet.online.size(), 1u);
    EXPECT_EQ(outlet.online[0].inputs, 1u);
    EXPECT_EQ(sender.pendingInputs(), 0u);

    // A local battle gets the batch only while it runs.
    sender.setLocalBattle(true, 1);
    sender.update(1.0f, 1156, 7);
    sender.update(1.0f, 2156, -1);
    EXPECT_EQ(outlet.local.size(), 1u);

    sender.setActive(false);
    sender.update(1.0f, 3156, 7);
    EXPECT_EQ(outlet.local.size(), 1u);
}

TEST(BattleInputSenderTest, ABatchCarriesAtMostThirtyOneInputsAndTheRestWaitForTheNext) {
    RecordingOutlet outlet;
    BattleInputSender sender(outlet, 0.0f, 0.0f);
    for (int32_t i = 0; i < 40; ++i) {
        BattleInput input;
        input.tick = i;
        sender.addInput(input);
    }
    outlet.linkReady = true;
    sender.update(0.016f, 0, 1);
    ASSERT_EQ(outlet.datagrams.size(), 1u);
    EXPECT_EQ(outlet.datagrams[0].inputs, 31u);
    EXPECT_EQ(sender.pendingInputs(), 40u);

    outlet.linkReady = false;
    sender.update(0.016f, 16, 1);
    sender.update(0.016f, 32, 1);
    sender.update(0.016f, 48, 1);
    ASSERT_EQ(outlet.online.size(), 3u);
    EXPECT_EQ(outlet.online[0].inputs, 31u);
    EXPECT_EQ(outlet.online[1].inputs, 9u);
    EXPECT_EQ(outlet.online[2].inputs, 0u);
    EXPECT_EQ(sender.pendingInputs(), 0u);
}

struct ProbeCase {
    const char* what;
    int64_t answerAfterMs; // -1: never answered
    bool suppress;
    int32_t latency;
};

TEST(BattleInputSenderTest, ProbesMeasureTheLatencyOfTheNextBatch) {
    const ProbeCase cases[] = {
        {"answered in 50 ms", 50, false, 50},
        {"answered in 1999 ms", 1999, false, 1999},
        {"answered too late", 2000, false, 0},
        {"suppressed", 50, true, 0},
        {"never answered", -1, false, 0},
    };
    for (const ProbeCase& c : cases) {
        RecordingOutlet outlet;
        BattleInputSender sender(outlet, 0.0f, 0.0f);
        sender.setFirstProbe(c.suppress);
        sender.update(0.016f, 1000, 1);
        ASSERT_EQ(outlet.online.back().probeId, 1) << c.what;
        if (c.answerAfterMs >= 0) {
            sender.onProbeAnswer(1, 1000 + c.answerAfterMs);
        }
        sender.update(0.016f, 1000 + std::max<int64_t>(c.answerAfterMs, 0) + 1, 1);
        EXPECT_EQ(outlet.online.back().latency, c.latency) << c.what;
        // The next probe starts once 2 s have passed since the last one started.
        EXPECT_EQ(outlet.online.back().probeId, c.answerAfterMs + 1 > 2000 ? 2 : 0) << c.what;
    }
    // An unanswered probe is dropped after 2 s and the next one starts.
    RecordingOutlet outlet;
    BattleInputSender sender(outlet, 0.0f, 0.0f);
    sender.setFirstProbe(false);
    sender.update(0.016f, 0, 1);
    sender.update(0.016f, 1500, 1);
    EXPECT_EQ(outlet.online.back().probeId, 0);
    sender.update(0.016f, 2001, 1);
    EXPECT_EQ(outlet.online.back().probeId, 2);
    sender.onProbeAnswer(1, 2002); // the dropped probe's answer counts no more
    sender.onProbeAnswer(2, 2100);
    sender.update(0.016f, 2101, 1);
    EXPECT_EQ(outlet.online.back().latency, 99);
    EXPECT_EQ(sender.getLargestLatency(), 99);
}

// A fresh sender reports its first measured latency as 0 (the link's set-up is in it), the next ones as
// measured; and it resets the datagram link before its first datagram without being asked.
TEST(BattleInputSenderTest, TheFirstLatencyIsReportedAsZeroAndTheFirstDatagramResetsTheLink) {
    RecordingOutlet outlet;
    BattleInputSender sender(outlet, 0.0f, 0.0f);
    sender.update(0.016f, 0, 1);
    sender.onProbeAnswer(1, 40);
    sender.update(0.016f, 41, 1);
    EXPECT_EQ(outlet.online.back().latency, 0);
    EXPECT_EQ(sender.getLastLatency(), 0);
    sender.update(0.016f, 2042, 1);
    ASSERT_EQ(outlet.online.back().probeId, 2);
    sender.onProbeAnswer(2, 2102);
    sender.update(0.016f, 2103, 1);
    EXPECT_EQ(outlet.online.back().latency, 60);

    outlet.linkReady = true;
    sender.update(0.016f, 2200, 1);
    sender.update(0.016f, 2300, 1);
    EXPECT_EQ(outlet.datagrams.size(), 2u);
    EXPECT_EQ(outlet.resets, 1);
}

BattleInput inputAt(int32_t tick) {
    BattleInput input;
    input.tick = tick;
    input.kind = 1;
    return input;
}

TEST(BattleInputSenderTest, SnapshotsAcknowledgePendingInputsByTick) {
    RecordingOutlet outlet;
    outlet.linkReady = true; // datagram batches keep their inputs until acknowledged
    BattleInputSender sender(outlet, 0.05f, 1.0f);
    for (int32_t tick : {5, 6, 7}) {
        sender.addInput(inputAt(tick));
    }
    sender.update(0.06f, 100, 10);
    sender.update(0.06f, 160, 11);
    ASSERT_EQ(outlet.datagrams.size(), 2u);
    EXPECT_EQ(outlet.datagrams[1].inputs, 3u); // unacknowledged inputs travel again
    EXPECT_NEAR(sender.getUnackedTime(), 0.12f, 1e-5f);

    const float countdown = sender.getCountdown();
    sender.onSnapshot(6, 0, 0, 200);
    ASSERT_EQ(sender.pendingInputs(), 1u);
    EXPECT_EQ(sender.pendingList()[0].tick, 7);
    EXPECT_EQ(sender.getCountdown(), countdown);
    EXPECT_EQ(sender.getUnackedTime(), 0.0f);

    sender.onSnapshot(7, 0, 0, 210);
    EXPECT_EQ(sender.pendingInputs(), 0u);
    EXPECT_EQ(sender.getCountdown(), 1.0f);

    // An older acknowledgement lowers the mark and deletes nothing newer.
    sender.addInput(inputAt(9));
    EXPECT_LE(sender.getCountdown(), 0.05f); // a new input does not wait the idle interval
    sender.onSnapshot(3, 0, 0, 220);
    EXPECT_EQ(sender.getAckTick(), 3);
    EXPECT_EQ(sender.pendingInputs(), 1u);
    // allAcked: every pending input counts as acknowledged, once a batch has carried it.
    sender.onSnapshot(3, 0, 0, 230, true);
    EXPECT_EQ(sender.getAckTick(), 9);
    EXPECT_EQ(sender.pendingInputs(), 1u);
    sender.update(0.06f, 240, 12);
    sender.onSnapshot(3, 0, 0, 250, true);
    EXPECT_EQ(sender.pendingInputs(), 0u);
}

// Where every pending input counts as acknowledged (a watched battle), only the inputs some batch has carried
// leave: one added since the last send (a seek pressed just before the snapshot) stays and goes with the next
// batch. A datagram keeps what it carried pending; the other paths take it off the list.
TEST(BattleInputSenderTest, AnInputNoBatchHasCarriedOutlivesAnAllAcknowledgingSnapshot) {
    const struct {
        const char* what;
        bool datagram;
        int sendsBefore;           // updates between the first input and the second
        bool secondInput;          // a second input added after those sends
        size_t pendingAfter;       // after the all-acknowledging snapshot
        size_t carriedByNextBatch; // inputs of the next batch
    } cases[] = {
        {"nothing sent yet", true, 0, false, 1, 1},
        {"sent by datagram", true, 1, false, 0, 0},
        {"sent by datagram, a newer one not yet", true, 1, true, 1, 1},
        {"sent online, a newer one not yet", false, 1, true, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingOutlet outlet;
        outlet.linkReady = c.datagram;
        BattleInputSender sender(outlet, 0.05f, 1.0f);
        sender.addInput(inputAt(5));
        for (int i = 0; i < c.sendsBefore; ++i) {
            sender.update(0.06f, 100, 10);
        }
        if (c.secondInput) {
            sender.addInput(inputAt(6));
        }
        sender.onSnapshot(0, 0, 0, 150, true);
        EXPECT_EQ(sender.pendingInputs(), c.pendingAfter);
        if (c.secondInput) {
            ASSERT_EQ(sender.pendingInputs(), 1u);
            EXPECT_EQ(sender.pendingList()[0].tick, 6);
        }
        sender.update(1.1f, 200, 11);
        const std::vector<Sent>& batches = c.datagram ? outlet.datagrams : outlet.online;
        ASSERT_FALSE(batches.empty());
        EXPECT_EQ(batches.back().inputs, c.carriedByNextBatch);
        // Carried once, the input leaves with the next snapshot.
        sender.onSnapshot(0, 0, 0, 250, true);
        EXPECT_EQ(sender.pendingInputs(), 0u);
    }
}

// Any snapshot that leaves the list empty sets the idle interval, also when nothing was pending before it.
TEST(BattleInputSenderTest, ASnapshotLeavingNoPendingInputSetsTheIdleInterval) {
    RecordingOutlet outlet;
    BattleInputSender sender(outlet, 0.05f, 1.0f);
    sender.addInput(inputAt(5));
    sender.update(0.016f, 0, 1); // sent online: the list is empty, the countdown the idle interval
    sender.update(0.5f, 500, 2);
    ASSERT_EQ(sender.pendingInputs(), 0u);
    ASSERT_LT(sender.getCountdown(), 0.9f);
    sender.onSnapshot(0, 0, 0, 510);
    EXPECT_EQ(sender.getCountdown(), 1.0f);
}

TEST(BattleInputSenderTest, ProbeAnsweredThroughSnapshotsSubtractsTheServerDelay) {
    const struct {
        int32_t delay;
        int32_t expected;
    } cases[] = {{30, 70}, {3000, 0}, {-1, 0}, {0, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.delay);
        RecordingOutlet outlet;
        BattleInputSender sender(outlet, 0.05f, 0.05f);
        sender.setFirstProbe(false);
        sender.update(0.1f, 1000, 1); // starts probe 1
        ASSERT_EQ(outlet.online.back().probeId, 1);
        sender.onSnapshot(0, 0, 0, 1050);   // an older probe id: not this one's answer
        sender.onSnapshot(0, 1, c.delay, 1100);
        sender.update(0.1f, 1150, 2);
        EXPECT_EQ(outlet.online.back().latency, c.expected);
    }
}

// A sender made at a time waits 5 s before its probes' own 2 s spacing counts: no probe rides a batch until
// more than 7 s after it was made; made "long ago" (the default) the first batch carries one.
TEST(BattleInputSenderTest, TheFirstProbeWaitsFiveSecondsAfterTheSenderIsMade) {
    const struct {
        int64_t createdMs;
        int64_t firstProbeAfterMs; // the first send time (100 ms steps from createdMs) that carries a probe
    } cases[] = {{10000, 17100}, {0, 7100}, {BattleInputSender::kLongAgo, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.createdMs);
        RecordingOutlet outlet;
        BattleInputSender sender(outlet, 0.0f, 0.0f, c.createdMs);
        const int64_t start = c.createdMs == BattleInputSender::kLongAgo ? 0 : c.createdMs;
        int64_t firstProbe = -1;
        for (int64_t now = start; now <= start + 8000 && firstProbe < 0; now += 100) {
            sender.update(0.1f, now, 1);
            if (outlet.online.back().probeId != 0) {
                firstProbe = now;
            }
        }
        EXPECT_EQ(firstProbe, c.firstProbeAfterMs);
        EXPECT_EQ(outlet.online.back().probeId, 1);
    }
}

} // namespace
} // namespace ql
