/*
 * Queues the player's inputs and, when the countdown runs out, sends the oldest of them in a batch
 * that also carries the latency probe's state. The pending list keeps the order of arrival, and
 * its first sentCount_ entries have already travelled by datagram; every removal has to keep that
 * count right. Snapshots remove acknowledged inputs and answer the probe, but the latency itself
 * is worked out in the next update that sends.
 */
#include "net/BattleInputSender.h"

#include <algorithm>
#include <cstddef>

#include "core/ByteStream.h"
#include "net/UdpSocket.h"

namespace ql {

// kLongAgo is half the smallest 64-bit value, so subtracting it from an ordinary clock time in
// update does not overflow.
BattleInputSender::BattleInputSender(IBattleInputOutlet& outlet, float pendingInterval, float idleInterval,
                                     int64_t createdMs)
    : outlet_(outlet), sendIntervals{pendingInterval, idleInterval},
      probeTimer(createdMs == kLongAgo ? kLongAgo : createdMs + kFirstProbeDelayMs) {}

void BattleInputSender::onProbeAnswer(int32_t probeId, int64_t nowMs) {
    if (probePending_ && probe.id == probeId && probe.answeredMs < 0) {
        probe.answeredMs = nowMs;
    }
}

void BattleInputSender::onProbeReply(int32_t probeId, int32_t serverDelayMs, int64_t nowMs) {
    if (!probePending_ || probe.answeredMs >= 0) {
        return;
    }
    // Equal times make a response of 0, which is outside the 1 to 1999 that update accepts, so the
    // probe ends and the last latency stays.
    if (probeId > probe.id) {
        // A newer probe was seen: this one counts as answered without a latency.
        probe.answeredMs = probe.sentMs = nowMs;
        return;
    }
    if (probeId != probe.id) {
        return;
    }
    probe.answeredMs = nowMs;
    // As unsigned, a negative delay becomes a huge one and takes the first branch. A normal delay
    // moves the send time forward: sent at 1000, answered at 1080 with a delay of 30 gives 1080 -
    // 1030 = 50 ms.
    const auto delay = static_cast<uint32_t>(serverDelayMs);
    if (delay > 2000u) {
        probe.sentMs = nowMs;
    } else if (delay >= 1u) {
        probe.sentMs += static_cast<int64_t>(delay);
    }
}

void BattleInputSender::addInput(const BattleInput& input) {
    pending.push_back(input);
    latestTick = input.tick;
    sendCountdown = 0.0f; // sent at the next update
}

// Compacts the list in place. Whether an input has travelled is judged by its old index, and as
// the order is kept the travelled ones stay in front. With 5 pending and 3 sent, removing indexes
// 0 and 3 leaves 3 pending and 2 sent.
size_t BattleInputSender::erasePending(const std::function<bool(const BattleInput&, bool sent)>& which) {
    size_t kept = 0;
    size_t sentKept = 0;
    for (size_t i = 0; i < pending.size(); ++i) {
        const bool sent = i < sentCount_;
        if (which(pending[i], sent)) {
            continue;
        }
        if (kept != i) {
            pending[kept] = pending[i];
        }
        ++kept;
        sentKept += sent ? 1 : 0;
    }
    const size_t removed = pending.size() - kept;
    pending.resize(kept);
    sentCount_ = sentKept;
    return removed;
}

size_t BattleInputSender::removePending(const std::function<bool(const BattleInput&)>& which) {
    if (!which) {
        return 0;
    }
    return erasePending([&which](const BattleInput& input, bool) { return which(input); });
}

void BattleInputSender::onSnapshot(int32_t acknowledgedTick, int32_t probeId, int32_t serverDelayMs, int64_t nowMs,
                                   bool allAcked) {
    if (probePending_) {
        onProbeReply(probeId, serverDelayMs, nowMs);
    }
    // With allAcked the newest queued tick stands in for the server's. Only a tick above the
    // previous one restarts the unacknowledged time.
    const int32_t acked = allAcked ? latestTick : acknowledgedTick;
    if (acked > ackTick) {
        unackedTime = 0.0f;
    }
    ackTick = acked;
    // Counted as acknowledged, an input that has not travelled yet would be lost unsent (a spectator's seek
    // added just before the snapshot came in): it waits for its first send.
    erasePending([this, allAcked](const BattleInput& input, bool sent) {
        return input.tick <= ackTick && (sent || !allAcked);
    });
    if (pending.empty()) {
        sendCountdown = sendIntervals[1];
    }
}

void BattleInputSender::update(float frameSeconds, int64_t nowMs, int32_t battleTick) {
    if (!active) {
        return;
    }
    if (framesSummed_ < kFrameTotalLimit) {
        frameTotal_ += frameSeconds;
        largestFrameTotal_ = std::max(largestFrameTotal_, frameTotal_);
        ++framesSummed_;
    } else {
        frameTotal_ = 0.0f;
        framesSummed_ = 0;
    }
    if (!pending.empty()) {
        unackedTime += frameSeconds;
        maxUnackedTime = std::max(maxUnackedTime, unackedTime);
    }
    // The interval is added to what is left of the countdown, not set, so the average rate holds
    // when frames do not line up with it: 0.1 s left and a 0.15 s frame give -0.05, and a 0.5 s
    // interval then makes 0.45.
    sendCountdown -= frameSeconds;
    if (sendCountdown > 0.00001f) {
        return;
    }

    auto batch = makeMessage<Message10555>();
    batch->snapshotTick = value1;
    const auto carried = static_cast<std::ptrdiff_t>(std::min<size_t>(pending.size(), Message10555::kMaxInputs));
    batch->commands.assign(pending.begin(), pending.begin() + carried);
    const bool hadInputs = !pending.empty();

    // The old probe is closed before a new one is considered, so both can happen in one update. A
    // response outside the range ends the probe without a latency and leaves firstProbe set for
    // the next one.
    if (probePending_ && probe.answeredMs >= 0) {
        probePending_ = false;
        const int64_t response = probe.answeredMs - probe.sentMs;
        if (probe.id >= 1 && probe.id <= kLastProbeId && response >= 1 && response <= 1999) {
            lastRtt = firstProbe ? 0 : static_cast<int32_t>(response);
            firstProbe = false;
            batch->latency = lastRtt;
            maxRtt = std::max(maxRtt, lastRtt);
        }
    } else if (probePending_ && nowMs - probe.sentMs > kProbeTimeoutMs) {
        probePending_ = false;
    }
    // The comparison is strict: with a creation time of 0 the timer starts at 5000, so the first
    // probe goes out with the first batch after 7000 ms.
    if (!probePending_ && nowMs - probeTimer > kProbeTimeoutMs && probeCount < kLastProbeId) {
        ++probeCount;
        probe = Probe{probeCount, nowMs, -1};
        probePending_ = true;
        probeTimer = nowMs;
        batch->probeCounter = probe.id;
    }

    sequence = BattleInputMessage::nextSequence(sequence);
    batch->sequence = sequence;
    if (battleTick >= 0) {
        batch->modeValue = battleTick;
        batch->transportValue = value5;
    }

    if (outlet_.datagramLinkReady()) {
        if (resetChannel) {
            resetChannel = false;
            outlet_.resetDatagramLink();
        }
        ByteStream payload(128);
        writeDatagramMessage(*batch, payload, true);
        outlet_.sendDatagram(reinterpret_cast<const uint8_t*>(payload.getData()), payload.getLength());
        // A batch is taken from the front of the list, so the travelled inputs are a prefix and
        // one count describes them.
        sentCount_ = std::max(sentCount_, static_cast<size_t>(carried));
        sendCountdown += sendIntervals[hadInputs ? 0 : 1];
        return;
    }
    if (localDelivery) {
        if (battleTick >= 0) {
            outlet_.deliverLocal(std::move(batch), localPlayerIndex_);
        }
    } else {
        outlet_.sendOnline(std::move(batch));
    }
    // These inputs are not sent again, so they leave at once and the sent count shrinks with them:
    // with 40 pending and 5 sent, 31 leave, 9 stay and the count becomes 0.
    pending.erase(pending.begin(), pending.begin() + carried);
    sentCount_ -= std::min(sentCount_, static_cast<size_t>(carried));
    sendCountdown += sendIntervals[1];
}

} // namespace ql
