#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "net/LatencyMessages.h"
#include "net/MessageManager.h"
#include "net/UdpSocket.h"

// Measures the round trip to a datagram endpoint that the server names in a probe target (49001): probes
// (39002) go out one at a time on a datagram socket of their own, each answer (49002) with the last probe's
// id is timed, and the result goes to the server as a latency report (39001). With an alternative endpoint
// the first one is reported, then the alternative is measured and reported the same way.
//
// Life of a probe: measuring (state -1), then draining (2, 1, 0: one step per timeout check, the checks
// 3 s apart), then closed (finished) and removed by the manager. Unanswered probes are looked for at the
// same checks, so a lost probe counts as lost at the first check after its wait has passed.
//
// Main thread only; driven by the message manager's update with the frame time and a millisecond clock.

namespace ql {

class LatencyProbe final : public IMessageReceiver {
public:
    // The padding never exceeds what one datagram carries with the token, the probe's record at its widest
    // (the longest id and average) and, for a sealed endpoint, the seal (a longer one could never be sent);
    // a negative length is no padding.
    static int32_t maxPaddingBytes(bool sealed);
    static constexpr double kMaxRoundTripMs = 10'000.0;
    static constexpr float kCheckInterval = 3.0f;    // seconds between timeout checks
    static constexpr float kSwitchDelay = 0.1f;      // from the first endpoint's report to the alternative
    static constexpr int32_t kDrainSteps = 2;        // state right after the measurement ends

    LatencyProbe(std::unique_ptr<ProbeTarget> request, MessageManager& manager, LongId playerId = LongId());

    // Opens the socket to the endpoint in use and sends the first probe; false when it cannot open (the
    // probe then measures without sending, ends by time or count and reports no answers).
    bool start(double nowMs);
    // Per frame: counts the check timer down by dt (seconds) and runs the timeout check when it runs out,
    // then reads the socket (at most UdpSocket's datagrams per call).
    void tick(float dt, double nowMs);
    // Ends the measurement early: what was measured is reported. The caller deletes the probe.
    void stop();
    bool isFinished() const { return finished; }
    int32_t targetId() const { return target->id; }
    int32_t maxProbes() const { return target->maxProbes; }
    // The endpoint in use, "host:port".
    String addressText() const;
    // -1 while measuring; 2, 1, 0 while draining.
    int32_t state() const { return state_; }
    bool isReported() const { return reported; }
    bool isOnAlternate() const { return onAlternate; }
    int32_t probesSent() const { return sentCount; }
    int32_t lastProbeId() const { return lastId; }
    float checkTimer() const { return tickTimer; }
    // The player's id when the probe was made.
    const LongId& getPlayerId() const { return playerId; }
    // The local port the probe's socket was bound to when it opened (reported with the result); 0 without one.
    int32_t socketValue() const { return localValue; }
    // The latest accepted round trip, whole ms; -1 before the first answer.
    int32_t latestMs() const { return latestMs_; }

    void onMessage(MessagePtr message) override;

private:
    static constexpr int32_t kKeyBlockBytes = 80; // what the socket's seal reads of a target's key block
    // Whether the target's probes go out sealed.
    bool sealedTarget() const;
    bool openEndpoint();
    // The measurement goes on while its time lasts and fewer than maxProbes probes went out.
    bool canContinue(double nowMs) const;
    void sendProbe(int32_t id, double nowMs);
    void timeoutCheck(double nowMs);
    void finish(double nowMs);
    void report();
    int32_t averageMs() const { return replyCount > 0 ? rttTotal / replyCount : 0; }
    static int32_t nextProbeId();

    double startTime = 0.0; // ms, the manager's clock
    std::unique_ptr<ProbeTarget> target;
    MessageManager& manager_;
    int32_t lastId = 0;
    double lastSendTime = 0.0; // ms
    int32_t rttTotal = 0;      // accepted round trips, whole ms
    int32_t sentCount = 0;     // probes with a non-zero id
    int32_t replyCount = 0;
    std::vector<uint8_t> padding;
    bool reported = false;
    int32_t localValue = 0;
    bool onAlternate = false; // probing the alternative endpoint
    std::unique_ptr<UdpSocket> socket;
    bool finished = false;
    bool stopped = false;
    int32_t state_ = -1;
    LongId playerId;
    float tickTimer = 0.0f; // seconds to the next timeout check
    double nowMs_ = 0.0;
    int32_t latestMs_ = -1;
};

} // namespace ql
