/*
 * Runs one latency measurement as a small state machine. start() opens the socket and sends the
 * first probe; from then on tick() drives everything, through timeoutCheck() for lost probes and
 * through the socket, which delivers replies to onMessage(). Both paths either send the next probe
 * or call finish(), which reports and starts the drain or the switch to the alternative endpoint.
 * lastId and lastSendTime describe the single probe in flight, so sending a new one gives up on
 * the one before.
 */
#include "net/LatencyProbe.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "core/ByteStream.h"
#include "core/Log.h"
#include "net/EventListMessage.h"
#include "net/MessageCipher.h"

namespace ql {

namespace {
// The padding bytes and probe ids come from the C library's generator, as every other draw of the
// client's presentation code does.
void fillPadding(std::vector<uint8_t>& padding) {
    for (uint8_t& byte : padding) {
        byte = static_cast<uint8_t>(std::rand() & 0xFF);
    }
}
// The longest a probe record with this many padding bytes can be, whatever its id and average.
int32_t widestProbeRecordBytes(int32_t paddingBytes) {
    // The encoded width of a number depends on its value and sign, so the record is measured with
    // both extremes and -1, and the longest result counts.
    const std::vector<uint8_t> zeros(static_cast<size_t>(paddingBytes), 0);
    int32_t widest = 0;
    for (const int32_t value : {std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min(), -1}) {
        Message39002 probe;
        probe.probeId = value;
        probe.averageRtt = value;
        // data() of an empty vector may be null, so an empty payload gets a valid pointer with
        // length 0.
        probe.payload.assign(zeros.empty() ? "" : static_cast<const void*>(zeros.data()), paddingBytes);
        ByteStream record(128);
        writeDatagramMessage(probe, record, true);
        widest = std::max(widest, record.getLength());
    }
    return widest;
}

int32_t paddingThatFits(bool sealed) {
    const int32_t room =
        UdpSocket::kMaxDatagramBytes - UdpSocket::kTokenBytes - (sealed ? DatagramCipher::kOverhead : 0);
    // Starts with padding that fills the whole room and takes off the excess until the record
    // fits. If the other fields took 20 bytes and the room were 1000, the first pass would measure
    // 1020 and cut the padding to 980, and the second would measure 1000 and stop. Measuring again
    // matters because a length prefix can shrink along with the padding. Each pass removes at
    // least one byte, so the loop ends.
    int32_t padding = room;
    while (padding > 0) {
        const int32_t over = widestProbeRecordBytes(padding) - room;
        if (over <= 0) {
            break;
        }
        padding -= over;
    }
    return std::max(padding, 0);
}

} // namespace

// Both limits are worked out on the first call and kept, since the search encodes whole records.
int32_t LatencyProbe::maxPaddingBytes(bool sealed) {
    static const int32_t plain = paddingThatFits(false);
    static const int32_t withSeal = paddingThatFits(true);
    return sealed ? withSeal : plain;
}

bool LatencyProbe::sealedTarget() const {
    // The socket reads a whole key block; a shorter one would be read past its end.
    return target->keyBlock.present() && target->keyBlock.length >= kKeyBlockBytes;
}

// The result is at least 1, which keeps id 0 free for the closing probe.
int32_t LatencyProbe::nextProbeId() { return std::rand() % 1'000'000 + 1; }

// Takes over the target; a null request becomes a default one, so target can be used without a
// check. startTime comes from the manager's clock, and the times passed to start() and tick() have
// to come from the same clock.
LatencyProbe::LatencyProbe(std::unique_ptr<ProbeTarget> request, MessageManager& manager, LongId player)
    : startTime(manager.probeClockMs()),
      target(request != nullptr ? std::move(request) : std::make_unique<ProbeTarget>()), manager_(manager),
      playerId(player) {
    padding.resize(static_cast<size_t>(std::clamp(target->paddingLength, 0, maxPaddingBytes(sealedTarget()))));
    fillPadding(padding);
    nowMs_ = startTime;
}

String LatencyProbe::addressText() const {
    const String* host = onAlternate && target->hasAlternate ? target->altHost.get() : target->host.get();
    const int32_t port = onAlternate && target->hasAlternate ? target->altPort : target->port;
    return String::format("%s:%d", host != nullptr ? host->c_str() : "", port);
}

bool LatencyProbe::openEndpoint() {
    socket.reset();
    const bool alternate = target->hasAlternate && onAlternate;
    const String* host = alternate ? target->altHost.get() : target->host.get();
    const int32_t port = alternate ? target->altPort : target->port;
    const auto* token = reinterpret_cast<const uint8_t*>(target->token.bytes.get());
    const bool sealed = sealedTarget();
    // Cleared before any early return, so a failed opening reports port 0.
    localValue = 0;
    if (host == nullptr || token == nullptr || target->token.length < UdpSocket::kTokenBytes) {
        debugLog(String::format("latency probe %d: no endpoint or token", target->id));
        return false;
    }
    socket = std::make_unique<UdpSocket>();
    // The crypto library has to be ready before the socket can set up a seal.
    ensureSodium();
    const bool opened = socket->open(*host, port, token,
                                     sealed ? reinterpret_cast<const uint8_t*>(target->keyBlock.bytes.get()) : nullptr,
                                     target->interfaceSelector);
    if (!opened) {
        // Without a socket the probes are still built and counted, so the measurement ends by time or
        // count as usual and the server hears that nothing came back.
        socket.reset();
        debugLog(String::format("latency probe %d: the endpoint does not open", target->id));
        return false;
    }
    localValue = socket->localPort();
    return true;
}

bool LatencyProbe::start(double nowMs) {
    nowMs_ = nowMs;
    openEndpoint();
    // Sent even when the endpoint did not open: the probe is then counted but goes nowhere, and
    // the timeout checks carry the measurement to its end.
    sendProbe(nextProbeId(), nowMs);
    debugLog(String::format("latency probe %d: %d probes within %d s, %d ms wait, %d padding bytes to %s", target->id,
                            target->maxProbes, target->durationSeconds, target->replyWaitMs, target->paddingLength,
                            addressText().c_str()));
    return socket != nullptr;
}

bool LatencyProbe::canContinue(double nowMs) const {
    // Both limits are strict: with 5 s and 10 probes, it stops at 5000 ms or once 10 probes are
    // out. startTime is set once, in the constructor, so an alternative run draws on the same
    // time.
    return nowMs - startTime < static_cast<double>(target->durationSeconds) * 1000.0 &&
           sentCount < target->maxProbes;
}

void LatencyProbe::sendProbe(int32_t id, double nowMs) {
    lastId = id;
    lastSendTime = nowMs;
    // The closing probe with id 0 is left out of the count, so it does not show up as a loss in
    // the report.
    if (id != 0) {
        ++sentCount;
    }
    auto probe = makeMessage<Message39002>();
    probe->probeId = id;
    probe->averageRtt = averageMs();
    fillPadding(padding);
    probe->payload.assign(padding.empty() ? "" : static_cast<const void*>(padding.data()),
                          static_cast<int32_t>(padding.size()));
    if (socket != nullptr) {
        socket->sendMessage(std::move(probe));
    }
}

void LatencyProbe::report() {
    if (reported) {
        debugLog(String::format("latency probe %d: already reported", target->id));
        return;
    }
    // Returns without setting reported, so a later call can still report.
    if (sentCount < 1) {
        debugLog(String::format("latency probe %d: nothing sent, nothing to report", target->id));
        return;
    }
    const bool alternate = target->hasAlternate && onAlternate;
    auto message = makeMessage<Message39001>();
    message->targetId = target->id;
    message->averageRtt = averageMs();
    message->sentCount = sentCount;
    message->answeredCount = replyCount;
    // The number of probes asked for serves as the required number of answers.
    message->resultCode = latencyResultCode(sentCount, replyCount, target->maxProbes, target->gradeVariant);
    message->port = alternate ? target->altPort : target->port;
    message->usedAlternative = target->hasAlternate ? onAlternate : target->primaryFlag;
    message->socketValue = localValue;
    const String* host = alternate ? target->altHost.get() : target->host.get();
    if (host != nullptr) {
        message->host = std::make_unique<String>(*host);
    }
    manager_.sendMessage(std::move(message));
    reported = true;
    if (!target->hasAlternate || onAlternate) {
        manager_.sendMessage(makeMessage<Message39004>(-1)); // no second run follows
    }
}

void LatencyProbe::stop() {
    if (state_ < 0) {
        // Leaving the measuring state makes onMessage() and finish() ignore whatever still
        // arrives.
        state_ = kDrainSteps;
    }
    stopped = true;
    debugLog(String::format("latency probe %d stopped after %d probes", target->id, sentCount));
    report();
}

void LatencyProbe::finish(double nowMs) {
    if (state_ >= 0) {
        return;
    }
    // Set before the closing probe and the report, so a further call returns at the check above.
    state_ = kDrainSteps;
    if (!target->hasAlternate || onAlternate) {
        sendProbe(0, nowMs); // the closing probe carries the final average
        report();
        return;
    }
    report();
    // The alternative's measurement starts at the next check, shortly after.
    state_ = 0;
    tickTimer = kSwitchDelay;
}

void LatencyProbe::onMessage(MessagePtr message) {
    if (message == nullptr || state_ >= 0 || finished) {
        return;
    }
    if (message->messageType() != Message49002::kType) {
        debugLog(String::format("latency probe %d: message %d on its socket dropped", target->id,
                                message->messageType()));
        return;
    }
    const auto& reply = static_cast<const Message49002&>(*message);
    // Only the reply to the latest probe is timed; a late reply to an earlier one can do no more
    // than end the measurement below.
    if (reply.probeId == lastId) {
        // nowMs_ is the time of the current tick, so a round trip is measured in steps of whole
        // frames.
        const double elapsed = nowMs_ - lastSendTime;
        if (elapsed < 0.0 || elapsed > kMaxRoundTripMs) {
            debugLog(String::format("latency probe %d: round trip of %.0f ms discarded", target->id, elapsed));
        } else {
            // The fraction is cut off: 41.9 ms counts as 41. A discarded round trip adds to
            // neither the total nor the replies, so its probe counts as unanswered.
            rttTotal += static_cast<int32_t>(elapsed);
            latestMs_ = static_cast<int32_t>(elapsed);
            ++replyCount;
        }
        if (canContinue(nowMs_)) {
            sendProbe(nextProbeId(), nowMs_);
        } else {
            finish(nowMs_);
        }
        return;
    }
    if (!canContinue(nowMs_)) {
        finish(nowMs_);
    }
}

void LatencyProbe::timeoutCheck(double nowMs) {
    if (state_ < 0) {
        if (!stopped && nowMs - lastSendTime > target->replyWaitMs) {
            debugLog(String::format("latency probe %d: probe %d unanswered", target->id, lastId));
            if (canContinue(nowMs)) {
                sendProbe(nextProbeId(), nowMs);
            } else {
                finish(nowMs);
            }
        }
        return;
    }
    if (state_ > 0) {
        // From 2 this takes two checks to reach 0, and the third closes the socket.
        --state_;
        debugLog(String::format("latency probe %d: draining, %d checks left", target->id, state_));
        return;
    }
    // The socket is destroyed here and not in finish(), because finish() can run inside the
    // socket's own receive() by way of onMessage().
    socket.reset();
    state_ = -1;
    finished = true;
    debugLog(String::format("latency probe %d closed (%s)", target->id, addressText().c_str()));
    if (target->hasAlternate && !onAlternate) {
        // The second run starts from zero counts and an open report; onAlternate has to be set
        // before start(), which picks the endpoint by it.
        lastId = 0;
        finished = false;
        reported = false;
        lastSendTime = 0.0;
        rttTotal = 0;
        sentCount = 0;
        replyCount = 0;
        state_ = -1;
        onAlternate = true;
        start(nowMs);
    }
}

void LatencyProbe::tick(float dt, double nowMs) {
    nowMs_ = nowMs;
    if (finished) {
        return;
    }
    // The timer begins at 0, so the first tick with a positive dt already runs a check.
    tickTimer -= dt;
    if (tickTimer < 0.0f) {
        // Rearmed before the check, because finish() may shorten the timer to kSwitchDelay and a
        // later assignment would undo that.
        tickTimer = kCheckInterval;
        timeoutCheck(nowMs);
    }
    // Tested after the check, which may just have closed or replaced the socket.
    if (socket != nullptr) {
        socket->receive(this, 0.0f);
    }
}

} // namespace ql
