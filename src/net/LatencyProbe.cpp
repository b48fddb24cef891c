#include "net/LatencyProbe.h"

#include <sodium.h>

#include <algorithm>

#include "core/Log.h"
#include "net/EventListMessage.h"
#include "net/MessageCipher.h"

namespace ql {

LatencyProbe::LatencyProbe(std::unique_ptr<ProbeTarget> target, MessageManager& manager)
    : target_(target != nullptr ? std::move(target) : std::make_unique<ProbeTarget>()), manager_(manager) {
    ensureSodium();
    payload_.resize(static_cast<size_t>(std::clamp(target_->payloadLength, 0, kMaxPayloadBytes)));
}

bool LatencyProbe::openEndpoint() {
    const String* host = alternative_ ? target_->altHost.get() : target_->host.get();
    const int32_t port = alternative_ ? target_->altPort : target_->port;
    const auto* token = reinterpret_cast<const uint8_t*>(target_->token.bytes.get());
    const bool sealed = target_->cipherSettings.present() && target_->cipherSettings.length >= 80;
    if (host == nullptr || token == nullptr || target_->token.length < UdpSocket::kTokenBytes) {
        debugLog(String::format("latency probe %d: no endpoint or token", target_->targetId));
        return false;
    }
    socket_ = std::make_unique<UdpSocket>();
    return socket_->open(*host, port, token,
                         sealed ? reinterpret_cast<const uint8_t*>(target_->cipherSettings.bytes.get()) : nullptr,
                         target_->interfaceKind);
}

bool LatencyProbe::start(double nowMs) {
    nowMs_ = startMs_ = nowMs;
    sent_ = answered_ = lastId_ = 0;
    totalMs_ = 0.0;
    reported_ = false;
    finished_ = false;
    if (!openEndpoint()) {
        // Without a socket the probes are still built and counted, so the measurement ends by time or
        // count as usual and the server hears that nothing came back.
        socket_.reset();
        debugLog(String::format("latency probe %d: the endpoint does not open", target_->targetId));
    }
    running_ = true;
    sendProbe(nowMs, false);
    return socket_ != nullptr;
}

bool LatencyProbe::goesOn(double nowMs) const {
    return nowMs - startMs_ < static_cast<double>(target_->budgetSeconds) * 1000.0 &&
           answered_ < target_->requiredCount; // the accepted replies, not the probes sent, end it
}

void LatencyProbe::sendProbe(double nowMs, bool closing) {
    auto probe = makeMessage<Message39002>();
    probe->probeId = closing ? 0 : static_cast<int32_t>(randombytes_uniform(1'000'000)) + 1;
    probe->averageRtt = answered_ > 0 ? static_cast<int32_t>(totalMs_ / answered_) : 0;
    if (!payload_.empty()) {
        randombytes_buf(payload_.data(), payload_.size());
        probe->payload.assign(payload_.data(), static_cast<int32_t>(payload_.size()));
    }
    if (!closing) {
        lastId_ = probe->probeId;
        lastSentMs_ = nowMs;
        ++sent_;
    }
    if (socket_ != nullptr) {
        socket_->sendMessage(std::move(probe));
    }
}

void LatencyProbe::report() {
    if (reported_ || sent_ < 1) {
        return;
    }
    reported_ = true;
    auto message = makeMessage<Message39001>();
    message->targetId = target_->targetId;
    message->averageRtt = answered_ > 0 ? static_cast<int32_t>(totalMs_ / answered_) : 0;
    message->sentCount = sent_;
    message->answeredCount = answered_;
    message->resultCode = latencyResultCode(sent_, answered_, target_->requiredCount, target_->scoreShift);
    message->port = alternative_ ? target_->altPort : target_->port;
    message->usedAlternative = target_->hasAlternative ? alternative_ : target_->flagB;
    const String* host = alternative_ ? target_->altHost.get() : target_->host.get();
    if (host != nullptr) {
        message->host = std::make_unique<String>(*host);
    }
    manager_.sendMessage(std::move(message));
    if (!target_->hasAlternative || alternative_) {
        manager_.sendMessage(makeMessage<Message39004>(-1)); // no second run follows
    }
}

void LatencyProbe::stop() {
    running_ = false;
    switchPending_ = false;
    report();
    finished_ = true;
}

void LatencyProbe::finish(double nowMs) {
    running_ = false;
    if (!target_->hasAlternative || alternative_) {
        sendProbe(nowMs, true);
        report();
        finished_ = true;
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
        debugLog(String::format("latency probe %d: message %d on its socket dropped", target_->targetId,
                                message->messageType()));
        return;
    }
    const auto& reply = static_cast<const Message49002&>(*message);
    if (reply.probeId == lastId_) {
        const double elapsed = nowMs_ - lastSentMs_;
        if (elapsed < 0.0 || elapsed > kMaxRoundTripMs) {
            debugLog(String::format("latency probe %d: round trip of %.0f ms discarded", target_->targetId, elapsed));
        } else {
            totalMs_ += elapsed;
            ++answered_;
        }
        if (goesOn(nowMs_)) {
            sendProbe(nowMs_, false);
        } else {
            finish(nowMs_);
        }
        return;
    }
    if (!goesOn(nowMs_)) {
        finish(nowMs_);
    }
}

void LatencyProbe::update(double nowMs) {
    nowMs_ = nowMs;
    if (finished_) {
        return;
    }
    if (switchPending_) {
        switchPending_ = false;
        alternative_ = true;
        start(nowMs);
        return;
    }
    if (socket_ != nullptr) {
        socket_->poll(this, 0.0f);
    }
    if (running_ && nowMs - lastSentMs_ > target_->probeTimeoutMs) {
        debugLog(String::format("latency probe %d: probe %d unanswered", target_->targetId, lastId_));
        if (goesOn(nowMs)) {
            sendProbe(nowMs, false);
        } else {
            finish(nowMs);
        }
    }
}

} // namespace ql
