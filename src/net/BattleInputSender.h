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
// input tick it has received, and every pending input up to it is dropped; an empty list after a snapshot
// slows the sending down to the idle interval. Where every pending input counts as acknowledged (a viewer's
// battle), an input no batch has carried yet stays until its first send.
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

    // The first probe waits this long after the sender is made (on top of the probes' spacing).
    static constexpr int64_t kFirstProbeDelayMs = 5000;
    // A creation time that lets the first probe start at once.
    static constexpr int64_t kLongAgo = INT64_MIN / 2;

    // intervals[0] is used after a batch with inputs, intervals[1] otherwise (seconds). createdMs: the time
    // (ms, the clock update is given) the sender is made; the first probe starts kFirstProbeDelayMs plus
    // kProbeTimeoutMs after it.
    BattleInputSender(IBattleInputOutlet& outlet, float pendingInterval, float idleInterval,
                      int64_t createdMs = kLongAgo);

    // Once a frame. battleTick: the running battle's tick, or -1 when no battle runs.
    void update(float frameSeconds, int64_t nowMs, int32_t battleTick);
    // Queues an input; it is sent at the next update.
    void addInput(const BattleInput& input);
    // Drops the pending inputs the predicate names (the battle's input queue replaces inputs this way);
    // returns how many left.
    size_t removePending(const std::function<bool(const BattleInput&)>& which);
    // An accepted battle snapshot: acknowledgedTick is the newest input tick the server received (allAcked:
    // every pending input that a batch has carried counts as acknowledged), probeId the newest probe it saw,
    // serverDelayMs how long the probe waited on the server (above 2,000 ms, taken unsigned, gives a latency
    // of 0).
    void onSnapshot(int32_t acknowledgedTick, int32_t probeId, int32_t serverDelayMs, int64_t nowMs, bool allAcked = false);
    // The server's answer to a probe.
    void onProbeAnswer(int32_t probeId, int64_t nowMs);
    // The probe step of an accepted snapshot (called by onSnapshot while a probe is outstanding): a newer
    // probe id answers the probe with a latency of 0; its own id answers it, the server's delay (ms)
    // taken off the measured time (above 2,000 ms, taken unsigned, the latency is 0).
    void onProbeReply(int32_t probeId, int32_t serverDelayMs, int64_t nowMs);

    void setActive(bool on) { active = on; }
    void setLocalBattle(bool local, int32_t playerIndex) {
        localDelivery = local;
        localPlayerIndex_ = playerIndex;
    }
    // While set (as it is from the start), the next measured latency is reported as 0 and the flag clears:
    // the first probe of a battle also times the link's set-up.
    void setFirstProbe(bool first) { firstProbe = first; }
    // The datagram link is reset before the next datagram send (set from the start, so the first send resets).
    void requestLinkReset() { resetChannel = true; }

    int32_t value1 = 0; // set by the battle driver before each update
    int32_t value5 = 0;
    // Display ticks that went by while the connection indicator showed (kept by the battle screen).
    int32_t pausedTicks = 0;

    int32_t getAckTick() const { return ackTick; }
    int32_t getLatestTick() const { return latestTick; }
    float getUnackedTime() const { return unackedTime; }
    float getLargestUnackedTime() const { return maxUnackedTime; }
    float getCountdown() const { return sendCountdown; }
    const std::vector<BattleInput>& pendingList() const { return pending; }
    int32_t getLastLatency() const { return lastRtt; }
    int32_t getLargestLatency() const { return maxRtt; }
    int32_t getSequence() const { return sequence; }
    size_t pendingInputs() const { return pending.size(); }
    float getLargestFrameTotal() const { return largestFrameTotal_; }

private:
    // Drops the pending inputs `which` names (given whether the input has travelled); keeps the others in
    // order and returns how many left.
    size_t erasePending(const std::function<bool(const BattleInput&, bool sent)>& which);

    struct Probe {
        int32_t id = 0;
        int64_t sentMs = 0;
        int64_t answeredMs = -1;
    };

    IBattleInputOutlet& outlet_;
    float sendIntervals[2];
    float sendCountdown = 0.0f;
    bool active = true;
    bool localDelivery = false;
    int32_t localPlayerIndex_ = 0;
    bool firstProbe = true;
    bool resetChannel = true;
    std::vector<BattleInput> pending;
    int32_t ackTick = 0;
    int32_t latestTick = 0;
    float unackedTime = 0.0f;
    float maxUnackedTime = 0.0f;
    bool probePending_ = false;
    Probe probe;
    int32_t lastRtt = 0;
    int32_t maxRtt = 0;
    int32_t sequence = 0;
    int32_t probeCount = 0;
    int64_t probeTimer; // start time of the last probe
    // The leading pending inputs that some batch has carried already (by datagram; they stay pending).
    size_t sentCount_ = 0;
    float frameTotal_ = 0.0f;
    float largestFrameTotal_ = 0.0f;
    int32_t framesSummed_ = 0;
};

} // namespace ql
