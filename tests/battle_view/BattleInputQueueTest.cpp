#include <gtest/gtest.h>

#include "battle_view/state/BattleInputQueue.h"
#include "net/BattleInputSender.h"

namespace ql::test {
namespace {

class NoOutlet final : public IBattleInputOutlet {
public:
    bool datagramLinkReady() override { return false; }
    void sendDatagram(const uint8_t*, int32_t) override {}
    void resetDatagramLink() override {}
    void deliverLocal(std::unique_ptr<Message10555, MessageDeleter>, int32_t) override {}
    void sendOnline(std::unique_ptr<Message10555, MessageDeleter>) override {}
};

BattleInput inputOf(int32_t kind, int32_t x) {
    BattleInput input;
    input.kind = kind;
    input.x = x;
    return input;
}

TEST(BattleInputQueueTest, InputsReplaceTheirClassAndAFullQueueDrops) {
    NoOutlet outlet;
    BattleInputSender sender(outlet, 0.05f, 1.0f);
    BattleInputQueue queue(sender);
    EXPECT_EQ(queue.add(inputOf(2, 1)), 0); // not enabled before the battle starts
    queue.enabled = true;

    EXPECT_EQ(queue.add(inputOf(2, 1)), 1); // a move
    EXPECT_EQ(queue.add(inputOf(0, 2)), 2); // an attack
    EXPECT_EQ(queue.add(inputOf(2, 3)), 3); // a newer move replaces the first
    ASSERT_EQ(sender.pendingInputs(), 2u);
    EXPECT_EQ(sender.pendingList()[0].kind, 0);
    EXPECT_EQ(sender.pendingList()[1].x, 3);
    EXPECT_EQ(queue.add(inputOf(6, 0)), 4); // disarm replaces nothing pending of another class
    EXPECT_EQ(queue.add(inputOf(5, 0)), 5); // arm and disarm share a class
    EXPECT_EQ(sender.pendingInputs(), 3u);

    // Kinds that never replace fill the queue up to 30; then a new one is dropped, a replacing one is not.
    for (int i = 0; i < 27; ++i) {
        EXPECT_GT(queue.add(inputOf(3, i)), 0);
    }
    EXPECT_EQ(sender.pendingInputs(), 30u);
    EXPECT_EQ(queue.add(inputOf(4, 0)), 0);
    EXPECT_EQ(queue.add(inputOf(14, 0)), 0);
    EXPECT_EQ(queue.add(inputOf(2, 9)), 33); // replaces the pending move: 29 left, room for it
    EXPECT_EQ(sender.pendingInputs(), 30u);
    EXPECT_EQ(queue.sequence(), 33);

    EXPECT_EQ(BattleInputQueue::inputClassOf(-1), -1);
    EXPECT_EQ(BattleInputQueue::inputClassOf(14), -1);
    EXPECT_EQ(BattleInputQueue::inputClassOf(15), -1);
}

} // namespace
} // namespace ql::test
