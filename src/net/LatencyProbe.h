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
// Main thread only; driven by the message manager's update with a millisecond clock.

namespace ql {

class LatencyProbe final : public IMessageReceiver {
public:
    static constexpr int32_t kMaxPayloadBytes = 1024;
    static constexpr double kMaxRoundTripMs = 10'000.0;

    LatencyProbe(std::unique_ptr<ProbeTarget> request, MessageManager& manager, LongId playerId = LongId());

    // Opens the socket to the first endpoint and sends the first probe; false when it cannot open (the
    // probe then measures without sending, ends by time or count and reports no answers).
    bool start(double nowMs);
    void update(double nowMs);
    // Ends the measurement early: what was measured is reported; the probe is finished.
    void stop();
    bool isFinished() const { return finished; }
    int32_t targetId() const { return target->id; }
    // The player's id when the probe was made.
    const LongId& getPlayerId() const { return playerId; }
    // The local port the probe's socket was bound to when it opened (reported with the result); 0 without one.
    int32_t socketValue() const { return localValue; }
    // The latest accepted round trip, whole ms; -1 before the first answer.
    int32_t latestMs() const { return latestMs_; }

    void onMessage(MessagePtr message) override;

private:
    bool openEndpoint();
    // The measurement goes on while its time lasts and fewer than maxProbes probes went out.
    bool canContinue(double nowMs) const;
    void sendProbe(double nowMs, bool closing);
    void finish(double nowMs);
    void report();
    int32_t averageMs() const { return replyCount > 0 ? rttTotal / replyCount : 0; }

    std::unique_ptr<ProbeTarget> target;
    MessageManager& manager_;
    LongId playerId;
    std::unique_ptr<UdpSocket> socket;
    std::vector<uint8_t> padding;
    double startTime = 0.0;    // ms, the manager's clock
    double lastSendTime = 0.0; // ms
    double nowMs_ = 0.0;
    int32_t rttTotal = 0; // accepted round trips, whole ms
    int32_t sentCount = 0; // probes with a non-zero id
    int32_t replyCount = 0;
    int32_t lastId = 0;
    int32_t latestMs_ = -1;
    int32_t localValue = 0;
    bool onAlternate = false;    // probing the alternative endpoint
    bool switchPending_ = false; // the first endpoint is reported; the alternative starts at the next update
    bool reported = false;
    bool running_ = false;
    bool stopped = false;
    bool finished = false;
};

} // namespace ql
