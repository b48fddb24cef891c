#include "net/PayloadMessage.h"

#include <gtest/gtest.h>

#include <vector>

namespace ql {
namespace {

struct Trace {
    std::vector<int> cleared;
    int destroyed = 0;
};

class TestPayload final : public MessagePayload {
public:
    TestPayload(Trace& trace, int32_t kind, int32_t value) : trace_(trace), kind_(kind), value_(value) {}
    ~TestPayload() override { ++trace_.destroyed; }
    int32_t kind() const override { return kind_; }
    void encode(ByteStream& stream) const override { stream.writeInt(value_); }
    void clear() override { trace_.cleared.push_back(kind_); }

private:
    Trace& trace_;
    int32_t kind_;
    int32_t value_;
};

// The abstract message's one subclass here: its service is the subclass's.
class TestPayloadMessage final : public PayloadMessage {
public:
    int32_t serviceId() const override { return 5; }
};

// The body is the payload's kind as a varint, then its own bytes; clearing clears the payload first and
// drops it; a replaced payload is cleared and dropped at once.
TEST(PayloadMessageTest, TheBodyIsTheKindThenThePayload) {
    Trace trace;
    TestPayloadMessage message;
    EXPECT_EQ(message.messageType(), 20801);
    message.encode();
    EXPECT_EQ(message.stream().getLength(), 0) << "no payload, no body";
    message.setPayload(std::make_unique<TestPayload>(trace, 3, 0x01020304));
    message.setPayload(std::make_unique<TestPayload>(trace, 300, 0x0A0B0C0D));
    EXPECT_EQ(trace.cleared, std::vector<int>{3});
    EXPECT_EQ(trace.destroyed, 1);
    message.encode();
    ByteStream& body = message.stream();
    body.rewindForReading();
    EXPECT_EQ(body.readVarInt(), 300);
    EXPECT_EQ(body.readInt(), 0x0A0B0C0D);
    message.clear();
    EXPECT_EQ(trace.cleared, (std::vector<int>{3, 300}));
    EXPECT_EQ(trace.destroyed, 2);
    EXPECT_EQ(message.payload(), nullptr);
    message.clear(); // twice is harmless
}

} // namespace
} // namespace ql
