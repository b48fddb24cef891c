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

    LatencyProbe(std::unique_ptr<ProbeTarget> target, MessageManager& manager);

    // Opens the socket to the first endpoint and sends the first probe; false when it cannot open (the
    // probe then measures without sending, ends by time or count and reports no answers).
    bool start(double nowMs);
    void update(double nowMs);
    // Ends the measurement early: what was measured is reported; the probe is finished.
    void stop();
    bool isFinished() const { return finished_; }
    int32_t targetId() const { return target_->targetId; }

    int32_t sentCount() const { return sent_; }
    int32_t answeredCount() const { return answered_; }

    void onMessage(MessagePtr message) override;

private:
    bool openEndpoint();
    bool goesOn(double nowMs) const;
    void sendProbe(double nowMs, bool closing);
    void finish(double nowMs);
    void report();

    std::unique_ptr<ProbeTarget> target_;
    MessageManager& manager_;
    std::unique_ptr<UdpSocket> socket_;
    std::vector<uint8_t> payload_;
    double startMs_ = 0.0;
    double lastSentMs_ = 0.0;
    double nowMs_ = 0.0;
    double totalMs_ = 0.0;
    int32_t sent_ = 0;
    int32_t answered_ = 0;
    int32_t lastId_ = 0;
    bool alternative_ = false;   // probing the alternative endpoint
    bool switchPending_ = false; // the first endpoint is reported; the alternative starts at the next update
    bool reported_ = false;
    bool running_ = false;
    bool finished_ = false;
};

} // namespace ql
