#include "app/HomeMode.h"

#include <utility>

#include "app/ClientSession.h"
#include "app/FrameRate.h"
#include "core/Log.h"
#include "home/Command.h"
#include "home/CommandFactory.h"
#include "home/HomeContext.h"
#include "home/PlayerState.h"
#include "net/CommandMessages.h"
#include "net/MessageManager.h"

namespace ql {

HomeMode::HomeMode(ClientSession* session) : session_(session) {}

HomeMode::~HomeMode() = default;

void HomeMode::enter() {
    state_ = 0;
    tick_ = 0;
    lastSentTick_ = 0;
    tickAccumulator_ = 0.0f;
    logicStopped_ = false;
    finalBatchSent_ = false;
}

void HomeMode::leave() {
    if (MessageManager* manager = MessageManager::global()) {
        manager->setProbingAllowed(false);
    }
}

void HomeMode::loadStep(float /*dt*/) {
    switch (state_) {
    case 5:
        // The server's home data: without it the mode waits here.
        if (session_ == nullptr || !session_->hasHomeData()) {
            return;
        }
        context_ = session_->takeHomeContext();
        player_ = session_->takePlayerState();
        playerId_ = player_->playerId;
        ++state_;
        return;
    case 6:
        state_ = kReadyState;
        if (MessageManager* manager = MessageManager::global()) {
            manager->setProbingAllowed(true);
        }
        if (session_ != nullptr) {
            for (std::unique_ptr<Command>& command : session_->takeServerCommands()) {
                addCommand(std::move(command));
            }
        }
        return;
    default:
        if (state_ < kReadyState) {
            ++state_;
        }
        return;
    }
}

float HomeMode::getLoadProgress() const {
    return state_ >= kReadyState ? 1.0f : 0.5f + 0.5f * static_cast<float>(state_) / kReadyState;
}

void HomeMode::update(float /*time*/, float dt) {
    if (!isReady()) {
        return;
    }
    if (session_ != nullptr) {
        // Server commands that arrived since the last frame.
        for (std::unique_ptr<Command>& command : session_->takeServerCommands()) {
            addCommand(std::move(command));
        }
    }
    updateLogic(dt);
}

void HomeMode::updateLogicOnly(float dt) {
    if (isReady()) {
        updateLogic(dt);
    }
}

void HomeMode::updateLogic(float dt) {
    if (logicStopped_ || !(dt > 0.0f)) {
        return;
    }
    tickAccumulator_ += dt;
    int ticks = 0;
    while (tickAccumulator_ >= kTickSeconds && ticks < kMaxTicksPerUpdate) {
        tickAccumulator_ -= kTickSeconds;
        runTick();
        ++ticks;
    }
    if (ticks == kMaxTicksPerUpdate) {
        tickAccumulator_ = 0.0f; // what is longer than the catch-up limit is dropped, not carried
    }
    if (ticks > 0 && (commandAdded_ || !outbox_.empty() || tick_ - lastSentTick_ >= kBatchTickLimit)) {
        sendPendingCommands(false);
    }
    commandAdded_ = false;
}

void HomeMode::runTick() {
    ++tick_;
    // The home logic's tick goes here: it runs each due command on the player model and keeps the
    // checksum. Until then a queued command counts as run at this tick.
    for (std::unique_ptr<Command>& command : pending_) {
        command->setExecutionTick(tick_);
        outbox_.push_back(std::move(command));
    }
    pending_.clear();
}

bool HomeMode::addCommand(std::unique_ptr<Command> command) {
    if (command == nullptr) {
        reportError("HomeMode: a null command was refused", false);
        return false;
    }
    const int type = command->getType();
    if (type != kDeliveryCommandType && !CommandFactory::getInstance().isRegistered(type)) {
        reportError(String::format("HomeMode: command type %d is not accepted", type));
        command->reset();
        return false;
    }
    if (!isServerCommandType(type)) {
        command->setQueuedTick(tick_ < 1 ? 1 : tick_);
    }
    command->setPlayerId(playerId_);
    pending_.push_back(std::move(command));
    commandAdded_ = true;
    return true;
}

bool HomeMode::sendPendingCommands(bool finalBatch) {
    if (finalBatchSent_) {
        return false;
    }
    auto batch = makeMessage<Message14102>();
    batch->tick = tick_;
    batch->finalBatch = finalBatch;
    const int count = static_cast<int>(outbox_.size());
    for (std::unique_ptr<Command>& command : outbox_) {
        batch->addCommand(std::move(command));
    }
    outbox_.clear();
    lastSentTick_ = tick_;
    MessageManager* manager = MessageManager::global();
    if (manager == nullptr || !manager->sendMessage(std::move(batch))) {
        return false;
    }
    ++batchesSent_;
    commandsSent_ += count;
    finalBatchSent_ = finalBatch;
    return true;
}

} // namespace ql
