/*
 * Holds the data that a latency measurement passes around. LatencyProbe owns the ProbeTarget,
 * sends a Message39002 with its average so far, matches a Message49002 to it by probeId and sums
 * up in a Message39001. The order on the wire is set by encode() and decode(), not by the order of
 * declaration here.
 */
#pragma once

#include <cstdint>
#include <memory>

#include "core/String.h"
#include "net/Message.h"
#include "net/WireHelpers.h"

// The latency probe messages (service 9): the probe target (49001, over TCP), the probe (39002) and its
// reply (49002), both datagrams, and the latency report (39001, over TCP).

namespace ql {

struct ProbeTarget {
    int32_t id = 0;
    int32_t maxProbes = 0;
    // Compared during the periodic timeout checks, so a probe can stay open longer than this.
    int32_t replyWaitMs = 0;
    int32_t durationSeconds = 0;
    int32_t valueE = 0; // carried, not used
    // A request: the probe clamps it between 0 and what fits in one datagram.
    int32_t paddingLength = 0;
    int32_t interfaceSelector = 0;
    bool gradeVariant = false;
    // Reported back as usedAlternative when the target has no alternative endpoint.
    bool primaryFlag = false;
    int32_t port = 0;
    std::unique_ptr<String> host;
    bool hasAlternate = false;
    int32_t altPort = 0;
    std::unique_ptr<String> altHost;
    // Has to be present and at least UdpSocket::kTokenBytes long, or the probe opens no socket.
    wire::ByteBlock token;
    wire::ByteBlock keyBlock; // none or empty: the probe's datagrams are not sealed

    void encode(ByteStream& stream) const;
    bool decode(ByteStream& stream);
    void clear();
};

class Message49001 final : public Message {
public:
    static constexpr int32_t kType = 49001;
    Message49001() : target(std::make_unique<ProbeTarget>()) {}
    int32_t serviceId() const override { return 9; }
    int32_t messageType() const override { return kType; }
    void encode() override;
    bool decode() override;
    void clear() override;
    // Null after clear() or once moved out; encode() then writes nothing.
    std::unique_ptr<ProbeTarget> target;
};

class Message39002 final : public Message {
public:
    static constexpr int32_t kType = 39002;
    explicit Message39002(int32_t version = 0) : Message(version) {}
    int32_t serviceId() const override { return 9; }
    int32_t messageType() const override { return kType; }
    void encode() override;
    bool decode() override;
    void clear() override;
    int32_t probeId = 0;
    int32_t averageRtt = 0;
    // LatencyProbe fills this with new random padding for each probe.
    wire::ByteBlock payload;
};

class Message49002 final : public Message {
public:
    static constexpr int32_t kType = 49002;
    explicit Message49002(int32_t version = 0) : Message(version) {}
    int32_t serviceId() const override { return 9; }
    int32_t messageType() const override { return kType; }
    void encode() override;
    bool decode() override;
    void clear() override;
    int32_t probeId = 0;
    wire::ByteBlock payload;
};

class Message39001 final : public Message {
public:
    static constexpr int32_t kType = 39001;
    explicit Message39001(int32_t version = 0) : Message(version) {}
    int32_t serviceId() const override { return 9; }
    int32_t messageType() const override { return kType; }
    void encode() override;
    bool decode() override;
    void clear() override;
    int32_t targetId = -1;
    int32_t averageRtt = -1;
    int32_t sentCount = 0;
    int32_t answeredCount = 0;
    int32_t resultCode = 0;
    int32_t port = 0;
    // The local port of the probe's socket, 0 when it did not open.
    int32_t socketValue = 0;
    bool usedAlternative = false;
    std::unique_ptr<String> host;
};

// The score of a measurement: sent probes c, accepted answers d, required answers r.
int32_t latencyResultCode(int32_t sent, int32_t answered, int32_t required, bool gradeVariant);

} // namespace ql
