#pragma once

#include <cstdint>
#include <memory>

#include "home/HomeDataBody.h"
#include "net/Message.h"

// The server's home data (24101, service 9): the whole out-of-battle state of the player, read into a
// HomeDataBody. Its arrival starts the home: the dispatcher takes the context and the player state out
// (takeContext, takePlayerState) and hands them to the mode manager. A body that does not read whole is
// refused and the message keeps nothing of it.
//
// 24106 (service 9) has an empty body.

namespace ql {

class HomeContext;
class PlayerState;

class Message24101 final : public Message {
public:
    static constexpr int32_t kType = 24101;
    explicit Message24101(int32_t version = 0) : Message(version) {}
    int32_t serviceId() const override { return 9; }
    int32_t messageType() const override { return kType; }
    void encode() override;
    bool decode() override;
    void clear() override;

    HomeDataBody& body() { return body_; }
    const HomeDataBody& body() const { return body_; }
    std::unique_ptr<HomeContext> takeContext();
    std::unique_ptr<PlayerState> takePlayerState();

private:
    HomeDataBody body_;
};

class Message24106 final : public Message {
public:
    static constexpr int32_t kType = 24106;
    explicit Message24106(int32_t version = 0) : Message(version) {}
    int32_t serviceId() const override { return 9; }
    int32_t messageType() const override { return kType; }
};

} // namespace ql
