#include "net/BattleInputSender.h"

#include <algorithm>
#include <cstddef>

#include "core/ByteStream.h"
#include "net/UdpSocket.h"

namespace ql {

BattleInputSender::BattleInputSender(IBattleInputOutlet& outlet, float pendingInterval, float idleInterval)
    : outlet_(outlet), intervals_{pendingInterval, idleInterval} {}

void BattleInputSender::onProbeAnswer(int32_t probeId, int64_t nowMs) {
    if (probePending_ && probe_.id == probeId && probe_.answeredMs < 0) {
        probe_.answeredMs = nowMs;
    }
}

void BattleInputSender::addInput(const BattleInput& input) {
    pending_.push_back(input);
    latestTick_ = input.tick;
    countdown_ = 0.0f; // sent at the next update
}

size_t BattleInputSender::removePending(const std::function<bool(const BattleInput&)>& which) {
    return which ? std::erase_if(pending_, which) : 0;
}

void BattleInputSender::onSnapshot(int32_t ackTick, int32_t probeId, int32_t serverDelayMs, int64_t nowMs,
                                   bool allAcked) {
    if (probePending_ && probe_.answeredMs < 0) {
        if (probeId > probe_.id) {
            // A newer probe was seen: this one counts as answered without a latency.
            probe_.answeredMs = probe_.sentMs = nowMs;
        } else if (probeId == probe_.id) {
            probe_.answeredMs = nowMs;
            const auto delay = static_cast<uint32_t>(serverDelayMs);
            if (delay > 2000u) {
                probe_.sentMs = nowMs;
            } else if (delay >= 1u) {
                probe_.sentMs += static_cast<int64_t>(delay);
            }
        }
    }
    const int32_t acked = allAcked ? latestTick_ : ackTick;
    if (acked > ackTick_) {
        unackedTime_ = 0.0f;
    }
    ackTick_ = acked;
    const size_t before = pending_.size();
    std::erase_if(pending_, [this](const BattleInput& input) { return input.tick <= ackTick_; });
    if (pending_.empty() && before > 0) {
        countdown_ = intervals_[1];
    }
}

void BattleInputSender::update(float frameSeconds, int64_t nowMs, int32_t battleTick) {
    if (!active_) {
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
    if (!pending_.empty()) {
        unackedTime_ += frameSeconds;
        largestUnackedTime_ = std::max(largestUnackedTime_, unackedTime_);
    }
    countdown_ -= frameSeconds;
    if (countdown_ > 0.00001f) {
        return;
    }

    auto batch = makeMessage<Message10555>();
    batch->snapshotTick = value1;
    const auto carried = static_cast<std::ptrdiff_t>(std::min<size_t>(pending_.size(), Message10555::kMaxInputs));
    batch->commands.assign(pending_.begin(), pending_.begin() + carried);
    const bool hadInputs = !pending_.empty();

    if (probePending_ && probe_.answeredMs >= 0) {
        probePending_ = false;
        const int64_t response = probe_.answeredMs - probe_.sentMs;
        if (probe_.id >= 1 && probe_.id <= kLastProbeId && response >= 1 && response <= 1999) {
            lastLatency_ = suppressLatency_ ? 0 : static_cast<int32_t>(response);
            batch->latency = lastLatency_;
            largestLatency_ = std::max(largestLatency_, lastLatency_);
        }
    } else if (probePending_ && nowMs - probe_.sentMs > kProbeTimeoutMs) {
        probePending_ = false;
    }
    if (!probePending_ && nowMs - lastProbeStartMs_ > kProbeTimeoutMs && probeCounter_ < kLastProbeId) {
        ++probeCounter_;
        probe_ = Probe{probeCounter_, nowMs, -1};
        probePending_ = true;
        lastProbeStartMs_ = nowMs;
        batch->probeCounter = probe_.id;
    }

    sequence_ = BattleInputMessage::nextSequence(sequence_);
    batch->sequence = sequence_;
    if (battleTick >= 0) {
        batch->modeValue = battleTick;
        batch->transportValue = value5;
    }

    if (outlet_.datagramLinkReady()) {
        if (linkResetRequested_) {
            linkResetRequested_ = false;
            outlet_.resetDatagramLink();
        }
        ByteStream payload(128);
        writeDatagramMessage(*batch, payload, true);
        outlet_.sendDatagram(reinterpret_cast<const uint8_t*>(payload.getData()), payload.getLength());
        countdown_ += intervals_[hadInputs ? 0 : 1];
        return;
    }
    if (localBattle_) {
        if (battleTick >= 0) {
            outlet_.deliverLocal(std::move(batch), localPlayerIndex_);
        }
    } else {
        outlet_.sendOnline(std::move(batch));
    }
    pending_.erase(pending_.begin(), pending_.begin() + carried);
    countdown_ += intervals_[1];
}

} // namespace ql
