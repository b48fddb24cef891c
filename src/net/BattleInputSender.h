#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "net/BattleInputMessage.h"

// Sends the player's battle inputs on a fixed interval (one sender per battle, ticked once a frame) and
// measures the response time of the battle link with latency probes.
//
// Each send builds one Message10555: value1 (its snapshot tick) and value5 (its transport value) as set by
// the battle driver, the oldest pending inputs (at most 31, what one message can carry), the next sequence
// number (1, 2, ..., 8000, 0, 1, ...) and, every 2 s at most, a new probe id (1 to 1022, no probe after the
// 1022nd). A probe answered within 1 to 1999 ms gives the latency of the next batch; one unanswered for
// 2000 ms is dropped. With the datagram link open and below its send limit the batch goes as one datagram
// and the inputs stay pending (they travel again until a batch goes another way); otherwise it goes to the
// local battle or to the server, and the inputs it carried leave the pending list (any beyond the 31 wait
// for the next batch).
//
// Inputs stay pending until a snapshot acknowledges their tick (`onSnapshot`): the server names the newest
// input tick it has received, and every pending input up to it is dropped; an emptied list slows the
// sending down to the idle interval.
//
// Main thread only.

namespace ql {

// Where the batches go; the application implements it over its datagram socket, its local battle and the
// message manager.
class IBattleInputOutlet {
public:
    virtual ~IBattleInputOutlet() = default;
    virtual bool datagramLinkReady() = 0;
    virtual void sendDatagram(const uint8_t* payload, int32_t length) = 0;
    virtual void resetDatagramLink() = 0;
    // A local battle: the batch and the local player's index; online: the server.
    virtual void deliverLocal(std::unique_ptr<Message10555, MessageDeleter> batch, int32_t playerIndex) = 0;
    virtual void sendOnline(std::unique_ptr<Message10555, MessageDeleter> batch) = 0;
};

class BattleInputSender {
public:
    static constexpr int32_t kLastProbeId = 1022;
    static constexpr int64_t kProbeTimeoutMs = 2000;
    static constexpr int32_t kLastSequence = BattleInputMessage::kSequenceWrap;
    static constexpr int32_t kFrameTotalLimit = 60; // frames summed before the running total restarts

    // intervals[0] is used after a batch with inputs, intervals[1] otherwise (seconds).
    BattleInputSender(IBattleInputOutlet& outlet, float pendingInterval, float idleInterval);

    // Once a frame. battleTick: the running battle's tick, or -1 when no battle runs.
    void update(float frameSeconds, int64_t nowMs, int32_t battleTick);
    // Queues an input; it is sent at the next update.
    void addInput(const BattleInput& input);
    // Drops the pending inputs the predicate names (the battle's input queue replaces inputs this way);
    // returns how many left.
    size_t removePending(const std::function<bool(const BattleInput&)>& which);
    // An accepted battle snapshot: ackTick is the newest input tick the server received (allAcked: every
    // pending input counts as acknowledged), probeId the newest probe it saw, serverDelayMs how long the
    // probe waited on the server (above 2,000 ms, taken unsigned, gives a latency of 0).
    void onSnapshot(int32_t ackTick, int32_t probeId, int32_t serverDelayMs, int64_t nowMs, bool allAcked = false);
    // The server's answer to a probe.
    void onProbeAnswer(int32_t probeId, int64_t nowMs);

    void setActive(bool active) { active_ = active; }
    void setLocalBattle(bool local, int32_t playerIndex) {
        localBattle_ = local;
        localPlayerIndex_ = playerIndex;
    }
    void setSuppressLatency(bool suppress) { suppressLatency_ = suppress; }
    void requestLinkReset() { linkResetRequested_ = true; }

    int32_t value1 = 0; // set by the battle driver before each update
    int32_t value5 = 0;

    int32_t getAckTick() const { return ackTick_; }
    int32_t getLatestTick() const { return latestTick_; }
    float getUnackedTime() const { return unackedTime_; }
    float getLargestUnackedTime() const { return largestUnackedTime_; }
    float getCountdown() const { return countdown_; }
    const std::vector<BattleInput>& pendingList() const { return pending_; }
    int32_t getLastLatency() const { return lastLatency_; }
    int32_t getLargestLatency() const { return largestLatency_; }
    int32_t getSequence() const { return sequence_; }
    size_t pendingInputs() const { return pending_.size(); }
    float getLargestFrameTotal() const { return largestFrameTotal_; }

private:
    struct Probe {
        int32_t id = 0;
        int64_t sentMs = 0;
        int64_t answeredMs = -1;
    };

    IBattleInputOutlet& outlet_;
    float intervals_[2];
    float countdown_ = 0.0f;
    bool active_ = true;
    bool localBattle_ = false;
    int32_t localPlayerIndex_ = 0;
    bool suppressLatency_ = false;
    bool linkResetRequested_ = false;
    std::vector<BattleInput> pending_;
    int32_t ackTick_ = 0;
    int32_t latestTick_ = 0;
    float unackedTime_ = 0.0f;
    float largestUnackedTime_ = 0.0f;
    bool probePending_ = false;
    Probe probe_;
    int32_t lastLatency_ = 0;
    int32_t largestLatency_ = 0;
    int32_t sequence_ = 0;
    int32_t probeCounter_ = 0;
    int64_t lastProbeStartMs_ = INT64_MIN / 2;
    float frameTotal_ = 0.0f;
    float largestFrameTotal_ = 0.0f;
    int32_t framesSummed_ = 0;
};

} // namespace ql
