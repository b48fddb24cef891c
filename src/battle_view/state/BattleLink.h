#pragma once

#include <cstdint>
#include <memory>

#include "core/String.h"
#include "net/BattleInputSender.h"
#include "net/MessageManager.h"

// The battle's input and snapshot link, for the battle mode: where the input sender's batches go (the
// real-time datagram channel when it is open, the battle on the device, or the server's connection) and
// where the channel's received snapshots come in. Main thread only.

namespace ql {

class BattleMode;
class UdpSocket;

class BattleLink final : public IBattleInputOutlet, public IMessageReceiver {
public:
    explicit BattleLink(BattleMode& mode);
    ~BattleLink() override;
    BattleLink(const BattleLink&) = delete;
    BattleLink& operator=(const BattleLink&) = delete;

    // Opens the real-time datagram channel to host:port (dotted IPv4) with the 10-byte match token and, when
    // battle traffic is sealed, the 80 bytes of cipher settings; false (nothing kept) when it cannot open.
    // While it is open, the program's message manager runs its receive in each of its updates.
    bool openChannel(const String& host, int32_t port, const uint8_t* token, const uint8_t* cipherSettings);
    void closeChannel();
    bool hasChannel() const { return channel_ != nullptr; }
    UdpSocket* channel() const { return channel_.get(); }
    // Up to ten datagrams of the channel; snapshots go to the battle mode.
    int receive(float dt);

    // IBattleInputOutlet
    bool datagramLinkReady() override;
    void sendDatagram(const uint8_t* payload, int32_t length) override;
    void resetDatagramLink() override;
    void deliverLocal(std::unique_ptr<Message10555, MessageDeleter> batch, int32_t playerIndex) override;
    void sendOnline(std::unique_ptr<Message10555, MessageDeleter> batch) override;

    // IMessageReceiver: the channel's messages.
    void onMessage(MessagePtr message) override;

    int32_t datagramsSent() const { return datagramsSent_; }
    int32_t batchesDelivered() const { return batchesDelivered_; }
    int32_t otherMessages() const { return otherMessages_; }

private:
    BattleMode& mode_;
    std::unique_ptr<UdpSocket> channel_;
    MessageManager* receivingManager_ = nullptr; // the manager that runs the channel's receive
    int32_t datagramsSent_ = 0;
    int32_t batchesDelivered_ = 0;
    int32_t otherMessages_ = 0;
};

} // namespace ql
