#include "net/MessageManager.h"

#include <chrono>

#include "net/MessageFactory.h"
#include "net/ServerConnection.h"
#include "net/SessionMessages.h"

namespace ql {

namespace {
MessageManager* gMessageManager = nullptr;
} // namespace

MessageManager* MessageManager::global() { return gMessageManager; }
void MessageManager::setGlobal(MessageManager* manager) { gMessageManager = manager; }

MessagePtr MessageManager::cloneMessage(const Message& message) {
    MessagePtr copy = MessageFactory(0).createMessage(message.messageType());
    if (copy != nullptr) {
        message.copyBodyTo(*copy);
    }
    return copy;
}

bool MessageManager::sendMessage(MessagePtr message) {
    if (message == nullptr || connection_ == nullptr || !connection_->isConnected()) {
        return false; // MessagePtr clears and deletes it
    }
    return connection_->enqueue(std::move(message));
}

bool MessageManager::sendKeepAlive(double gameTime) {
    if (!sendMessage(makeMessage<Message10108>())) {
        return false; // the timer keeps running: the next frame tries again
    }
    ++pingsSent_;
    lastPingTime_ = gameTime;
    keepAliveTimer_ = 0.0f;
    return true;
}

void MessageManager::onKeepAliveAnswer(double gameTime) {
    ++answersReceived_;
    lastAnswerTime_ = gameTime;
    if (answersReceived_ < pingsSent_) {
        return;
    }
    roundTrip_ = static_cast<float>(gameTime - lastPingTime_);
    const auto milliseconds = static_cast<int32_t>(roundTrip_ * 1000.0f);
    if (roundTripListener_ && roundTripListener_(milliseconds)) {
        sendMessage(makeMessage<Message10107>(milliseconds));
    }
}

void MessageManager::update(float dt, double gameTime) {
    if (keepAliveEnabled_) {
        keepAliveTimer_ += dt;
    }
    if (keepAliveTimer_ > kKeepAliveInterval) {
        sendKeepAlive(gameTime);
    }
    if (connection_ == nullptr) {
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    MessagePtr message;
    for (int handled = 0; handled < kMaxMessagesPerUpdate && connection_->popIncoming(message); ++handled) {
        if (message->messageType() == Message20108::kType) {
            onKeepAliveAnswer(gameTime);
        }
        if (receiver_ != nullptr) {
            receiver_->onMessage(std::move(message));
        }
        message.reset();
        const auto spent = std::chrono::steady_clock::now() - start;
        if (std::chrono::duration_cast<std::chrono::microseconds>(spent).count() > kUpdateBudgetMicros) {
            break;
        }
    }
}

} // namespace ql
