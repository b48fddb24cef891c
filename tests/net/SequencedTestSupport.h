#pragma once

// Pieces the sequenced-channel tests share: tick messages, a receiver that collects them and a sink that
// keeps every datagram a channel sends.

#include <cstdint>
#include <deque>
#include <vector>

#include "net/BattleMessages.h"
#include "net/MessageManager.h"
#include "net/SequencedChannel.h"

namespace ql::sequenced_test {

// A message whose tick tells which one arrived and whose snapshot sets its size.
inline MessagePtr tickMessage(int32_t tick, int32_t snapshotBytes = 4) {
    auto message = makeMessage<Message24109>();
    message->tick = tick;
    std::vector<char> bytes(static_cast<size_t>(snapshotBytes));
    for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>(i * 31 + tick);
    }
    message->snapshot.assign(bytes.data(), snapshotBytes);
    return message;
}

struct Collect final : IMessageReceiver {
    std::vector<MessagePtr> messages;
    void onMessage(MessagePtr message) override { messages.push_back(std::move(message)); }
    std::vector<int32_t> ticks() const {
        std::vector<int32_t> out;
        for (const MessagePtr& m : messages) {
            out.push_back(m->messageType() == Message24109::kType ? static_cast<const Message24109&>(*m).tick : -1);
        }
        return out;
    }
};

// Keeps every datagram a channel sends, and counts the fixed-size ones.
struct RecordingSink final : SequencedDatagramSink {
    std::deque<std::vector<uint8_t>> payloads;
    int fixedSize = 0;
    bool sendPayload(const uint8_t* payload, int32_t length) override {
        payloads.emplace_back(payload, payload + length);
        return true;
    }
    bool sendFixedSize() override {
        ++fixedSize;
        return true;
    }
};

} // namespace ql::sequenced_test
