/*
 * Moves input batches out of the battle and snapshots in, with the channel as the only connection
 * the link itself owns. Incoming traffic starts in the message manager's update, which calls
 * receive; the channel hands what it decoded to onMessage, and snapshots go on to the battle mode.
 * closeChannel undoes both the channel and its registration with the manager, so opening and
 * destruction both go through it.
 */
#include "battle_view/state/BattleLink.h"

#include <vector>

#include "battle/Battle.h"
#include "battle_view/state/BattleMode.h"
#include "net/BattleMessages.h"
#include "net/MessageFactory.h"
#include "net/UdpSocket.h"

namespace ql {

BattleLink::BattleLink(BattleMode& mode) : mode_(mode) {}

BattleLink::~BattleLink() { closeChannel(); }

bool BattleLink::openChannel(const String& host, int32_t port, const uint8_t* token, const uint8_t* cipherSettings) {
    // The old channel goes before any check, so a failed open leaves no channel rather than the
    // previous one.
    closeChannel();
    if (token == nullptr) {
        return false;
    }
    auto channel = std::make_unique<UdpSocket>(); // its factory decodes snapshot datagrams
    if (!channel->open(host, port, token, cipherSettings)) {
        return false;
    }
    channel_ = std::move(channel);
    if (MessageManager* manager = MessageManager::global()) {
        // Both callbacks capture this, so the registration must not outlive the link;
        // closeChannel, also run by the destructor, clears it.
        manager->setRealtimeReceiveStep(this, [this](float dt, double) { receive(dt); }, [this] { closeChannel(); });
        receivingManager_ = manager;
    }
    return true;
}

void BattleLink::closeChannel() {
    // The stored pointer is only compared until it proves to be the current global manager; one
    // that has since been replaced is not touched.
    if (receivingManager_ != nullptr && receivingManager_ == MessageManager::global()) {
        receivingManager_->clearRealtimeReceiveStep(this);
    }
    receivingManager_ = nullptr;
    if (channel_ != nullptr) {
        channel_->close();
        channel_.reset();
    }
}

int BattleLink::receive(float dt) { return channel_ != nullptr ? channel_->receive(this, dt) : 0; }

bool BattleLink::datagramLinkReady() { return channel_ != nullptr && channel_->isAlive(); }

void BattleLink::sendDatagram(const uint8_t* payload, int32_t length) {
    if (channel_ != nullptr && channel_->send(payload, length)) {
        ++datagramsSent_;
    }
}

void BattleLink::resetDatagramLink() {
    if (channel_ != nullptr) {
        channel_->resetIdle();
    }
}

void BattleLink::deliverLocal(std::unique_ptr<Message10555, MessageDeleter> batch, int32_t playerIndex) {
    Battle* battle = mode_.deviceBattle();
    if (battle == nullptr || batch == nullptr || batch->commands.empty()) {
        return;
    }
    // A replay's seek (input kind 2 of a watched replay) is answered by the battle mode, not played.
    constexpr int32_t kSeekInputKind = 2;
    // Seeks are taken out and the rest keep their order: move, seek, attack in a sought replay
    // queues two commands.
    std::vector<BattleInputCommand> commands;
    for (const BattleInputCommand& command : batch->commands) {
        if (command.kind == kSeekInputKind && mode_.isSoughtReplay()) {
            mode_.requestDeviceSeek(command.x);
        } else {
            commands.push_back(command);
        }
    }
    if (commands.empty()) {
        return;
    }
    // What the battle took is kept for a replay sought back (a full queue drops the batch).
    const int32_t tick = battle->getTick();
    if (battle->queueCommands(playerIndex, commands)) {
        mode_.recordDeviceCommands(tick, playerIndex, commands);
        ++batchesDelivered_;
    }
}

void BattleLink::sendOnline(std::unique_ptr<Message10555, MessageDeleter> batch) {
    MessageManager* manager = MessageManager::global();
    if (manager != nullptr && batch != nullptr) {
        // Ownership passes to the manager; without one the batch is destroyed on return.
        manager->sendMessage(MessagePtr(batch.release()));
    }
}

void BattleLink::onMessage(MessagePtr message) {
    if (message == nullptr) {
        return;
    }
    if (message->messageType() == Message24109::kType) {
        // The type check above is what makes this cast valid.
        mode_.receiveSnapshot(std::unique_ptr<Message24109>(static_cast<Message24109*>(message.release())));
        return;
    }
    ++otherMessages_;
}

} // namespace ql
