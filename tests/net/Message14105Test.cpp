/*
 * Sends a Message14105 with two values and two commands through encode and decode, and checks that
 * a body cut short is refused with nothing kept. Commands are created through the CommandFactory
 * singleton, so their type has to be registered there first.
 */
#include "net/Message14105.h"

#include <gtest/gtest.h>

#include <vector>

#include "home/CommandFactory.h"
#include "net/MessageFactory.h"

namespace ql {
namespace {

class RequestCommand final : public Command {
public:
    static constexpr int32_t kType = 996;
    int execute(HomeLogic&, int, int) override { return 0; }
    int getType() const override { return kType; }
};

// The function static makes the registration run once per process, however often this is called.
void registerRequestCommand() {
    static const bool registered =
        CommandFactory::getInstance().registerType(RequestCommand::kType, &createCommandOf<RequestCommand>);
    (void)registered;
}

TEST(Message14105Test, ValuesAndCommandsRoundTripAndATruncatedBodyIsRefusedWhole) {
    registerRequestCommand();
    Message14105 sent;
    sent.valueA = 3;
    sent.valueB = -9;
    // The ticks differ so that the check on the second command also proves the order.
    for (int tick : {5, 6}) {
        auto command = CommandFactory::getInstance().create(RequestCommand::kType);
        ASSERT_NE(command, nullptr);
        command->setExecutionTick(tick);
        sent.addCommand(std::move(command));
    }
    sent.encode();
    const std::vector<char> bytes(sent.stream().getData(), sent.stream().getData() + sent.stream().getLength());

    MessagePtr created = MessageFactory(0).createMessage(Message14105::kType);
    ASSERT_NE(created, nullptr);
    auto& received = static_cast<Message14105&>(*created);
    received.setBody(bytes.data(), static_cast<int32_t>(bytes.size()));
    ASSERT_TRUE(received.decode());
    EXPECT_EQ(received.valueA, 3);
    EXPECT_EQ(received.valueB, -9);
    ASSERT_EQ(received.commands.size(), 2u);
    EXPECT_EQ(received.commands[1]->getExecuteTick(), 6);

    ::testing::internal::CaptureStdout();
    // The cut stops before the full size, so each body lacks at least its last byte. valueA must
    // stay 0 even where the cut lies beyond it.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        Message14105 partial;
        partial.setBody(bytes.data(), static_cast<int32_t>(cut));
        EXPECT_FALSE(partial.decode()) << cut;
        EXPECT_TRUE(partial.commands.empty());
        EXPECT_EQ(partial.valueA, 0);
    }
    ::testing::internal::GetCapturedStdout();

    // Without commands the count is 0.
    Message14105 empty;
    empty.encode();
    // The two values and the count fill just three bytes.
    EXPECT_EQ(empty.stream().getLength(), 3);
}

} // namespace
} // namespace ql
