#include "net/LatencyProbe.h"

#include <sodium.h>

#include <algorithm>

#include "core/Log.h"
#include "net/EventListMessage.h"
#include "net/MessageCipher.h"

namespace ql {

LatencyProbe::LatencyProbe(std::unique_ptr<ProbeTarget> request, MessageManager& manager, LongId player)
    : target(request != nullptr ? std::move(request) : std::make_unique<ProbeTarget>()), manager_(manager),
      playerId(player) {
    ensureSodium();
    padding.resize(static_cast<size_t>(std::clamp(target->paddingLength, 0, kMaxPayloadBytes)));
}

bool LatencyProbe::openEndpoint() {
    const String* host = onAlternate ? target->altHost.get() : target->host.get();
    const int32_t port = onAlternate ? target->altPort : target->port;
    const auto* token = reinterpret_cast<const uint8_t*>(target->token.bytes.get());
    const bool sealed = target->keyBlock.present() && target->keyBlock.length >= 80;
    if (host == nullptr || token == nullptr || target->token.length < UdpSocket::kTokenBytes) {
        debugLog(String::format("latency probe %d: no endpoint or token", target->id));
        return false;
    }
    socket = std::make_unique<UdpSocket>();
    const bool opened = socket->open(*host, port, token,
                                     sealed ? reinterpret_cast<const uint8_t*>(target->keyBlock.bytes.get()) : nullptr,
                                     target->interfaceSelector);
    localValue = opened ? socket->localPort() : 0;
    return opened;
}

bool LatencyProbe::start(double nowMs) {
    nowMs_ = startTime = nowMs;
    sentCount = replyCount = lastId = rttTotal = localValue = 0;
    latestMs_ = -1;
    debugLog(String::format("latency probe %d: %d probes within %d s, %d ms wait, %d padding bytes%s", target->id,
                            target->maxProbes, target->durationSeconds, target->replyWaitMs, target->paddingLength,
                            onAlternate ? ", alternative endpoint" : ""));
    reported = false;
    finished = false;
    if (!openEndpoint()) {
        // Without a socket the probes are still built and counted, so the measurement ends by time or
        // count as usual and the server hears that nothing came back.
        socket.reset();
        debugLog(String::format("latency probe %d: the endpoint does not open", target->id));
    }
    running_ = true;
    sendProbe(nowMs, false);
    return socket != nullptr;
}

bool LatencyProbe::canContinue(double nowMs) const {
    return nowMs - startTime < static_cast<double>(target->durationSeconds) * 1000.0 &&
           sentCount < target->maxProbes;
}

void LatencyProbe::sendProbe(double nowMs, bool closing) {
    auto probe = makeMessage<Message39002>();
    probe->probeId = closing ? 0 : static_cast<int32_t>(randombytes_uniform(1'000'000)) + 1;
    probe->averageRtt = averageMs();
    if (!padding.empty()) {
        randombytes_buf(padding.data(), padding.size());
        probe->payload.assign(padding.data(), static_cast<int32_t>(padding.size()));
    }
    if (!closing) {
        lastId = probe->probeId;
        lastSendTime = nowMs;
        ++sentCount;
    }
    if (socket != nullptr) {
        socket->sendMessage(std::move(probe));
    }
}

void LatencyProbe::report() {
    if (reported) {
        debugLog(String::format("latency probe %d: already reported", target->id));
        return;
    }
    if (sentCount < 1) {
        debugLog(String::format("latency probe %d: nothing sent, nothing to report", target->id));
        return;
    }
    reported = true;
    auto message = makeMessage<Message39001>();
    message->targetId = target->id;
    message->averageRtt = averageMs();
    message->sentCount = sentCount;
    message->answeredCount = replyCount;
    message->resultCode = latencyResultCode(sentCount, replyCount, target->maxProbes, target->gradeVariant);
    message->port = onAlternate ? target->altPort : target->port;
    message->usedAlternative = target->hasAlternate ? onAlternate : target->primaryFlag;
    message->socketValue = localValue;
    const String* host = onAlternate ? target->altHost.get() : target->host.get();
    if (host != nullptr) {
        message->host = std::make_unique<String>(*host);
    }
    manager_.sendMessage(std::move(message));
    if (!target->hasAlternate || onAlternate) {
        manager_.sendMessage(makeMessage<Message39004>(-1)); // no second run follows
    }
}

void LatencyProbe::stop() {
    running_ = false;
    stopped = true;
    debugLog(String::format("latency probe %d stopped after %d probes", target->id, sentCount));
    switchPending_ = false;
    report();
    finished = true;
}

void LatencyProbe::finish(double nowMs) {
    running_ = false;
    if (!target->hasAlternate || onAlternate) {
        sendProbe(nowMs, true);
        report();
        finished = true;
        return;
    }
    report();
    switchPending_ = true;
}

void LatencyProbe::onMessage(MessagePtr message) {
    if (!running_ || message == nullptr) {
        return;
    }
    if (message->messageType() != Message49002::kType) {
        debugLog(String::format("latency probe %d: message %d on its socket dropped", target->id,
                                message->messageType()));
        return;
    }
    const auto& reply = static_cast<const Message49002&>(*message);
    if (reply.probeId == lastId) {
        const double elapsed = nowMs_ - lastSendTime;
        if (elapsed < 0.0 || elapsed > kMaxRoundTripMs) {
            debugLog(String::format("latency probe %d: round trip of %.0f ms discarded", target->id, elapsed));
        } else {
            rttTotal += static_cast<int32_t>(elapsed);
            latestMs_ = static_cast<int32_t>(elapsed);
            ++replyCount;
        }
        if (canContinue(nowMs_)) {
            sendProbe(nowMs_, false);
        } else {
            finish(nowMs_);
        }
        return;
    }
    if (!canContinue(nowMs_)) {
        finish(nowMs_);
    }
}

void LatencyProbe::update(double nowMs) {
    nowMs_ = nowMs;
    if (finished) {
        return;
    }
    if (switchPending_) {
        switchPending_ = false;
        onAlternate = true;
        start(nowMs);
        return;
    }
    if (socket != nullptr) {
        socket->receive(this, 0.0f);
    }
    if (running_ && !stopped && nowMs - lastSendTime > target->replyWaitMs) {
        debugLog(String::format("latency probe %d: probe %d unanswered", target->id, lastId));
        if (canContinue(nowMs)) {
            sendProbe(nowMs, false);
        } else {
            finish(nowMs);
        }
    }
}

} // namespace ql
