// The local start a battle on the device begins with, and the message manager's one held local start: a
// start goes to the installed handler in the next update, a room built on the device waits its delay, and
// each replaces the one held.
#include "net/LocalStartMessage.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "net/CatalogueMessage.h"
#include "net/MessageManager.h"

namespace ql {
namespace {

const GameData* fakeRow(uintptr_t n) { return reinterpret_cast<const GameData*>(n * 64); }

struct CountingReceiver final : IMessageReceiver {
    std::vector<int32_t> types;
    void onMessage(MessagePtr message) override { types.push_back(message->messageType()); }
};

class LocalStartTest : public ::testing::Test {
protected:
    void SetUp() override {
        manager.setReceiver(&receiver);
        MessageManager::setLocalStartHandler([this](std::unique_ptr<LocalStartMessage> start) {
            handed.push_back(std::move(start));
        });
    }
    void TearDown() override { MessageManager::setLocalStartHandler(nullptr); }
    static std::unique_ptr<LocalStartMessage> start(uint32_t seed) {
        auto message = std::make_unique<LocalStartMessage>();
        message->seed = seed;
        return message;
    }
    static MessagePtr room() {
        auto message = makeCatalogueMessage(22150);
        return MessagePtr(message.release());
    }

    MessageManager manager;
    CountingReceiver receiver;
    std::vector<std::unique_ptr<LocalStartMessage>> handed;
};

TEST(LocalStartMessageTest, ARowReplacesTheSettingsAndTagsAreKeptOnce) {
    LocalStartMessage message;
    message.setSettings(std::make_unique<FieldRecord>());
    message.setRow(nullptr);
    EXPECT_EQ(message.row(), nullptr);
    EXPECT_NE(message.settings(), nullptr) << "a null row changes nothing";
    message.setRow(fakeRow(1));
    EXPECT_EQ(message.row(), fakeRow(1));
    EXPECT_EQ(message.settings(), nullptr);
    for (int32_t tag : {39, 4, 39, 7, 4}) {
        message.addTag(tag);
    }
    EXPECT_EQ(message.tags(), (std::vector<int32_t>{39, 4, 7}));
}

TEST_F(LocalStartTest, TheHeldStartGoesToTheHandlerInTheNextUpdateAndALaterOneReplacesIt) {
    manager.setPendingStart(start(11));
    manager.setPendingStart(start(22));
    EXPECT_EQ(manager.localSeed(), 22u);
    EXPECT_TRUE(manager.hasPendingLocalStart());
    manager.update(0.016f, 0.0);
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0]->seed, 22u);
    EXPECT_FALSE(manager.hasPendingLocalStart());
    manager.update(0.016f, 0.1);
    EXPECT_EQ(handed.size(), 1u);
    EXPECT_TRUE(receiver.types.empty());
}

TEST_F(LocalStartTest, ARoomStartWaitsItsDelayAndReplacesAHeldStart) {
    manager.setPendingStart(start(5));
    manager.setPendingRoomStart(room());
    EXPECT_EQ(manager.pendingStart(), nullptr) << "one held local start";
    float waited = 0.0f;
    while (receiver.types.empty() && waited < 5.0f) {
        manager.update(0.25f, waited);
        waited += 0.25f;
    }
    ASSERT_EQ(receiver.types, (std::vector<int32_t>{22150}));
    EXPECT_GE(waited, MessageManager::kRoomStartDelay);
    EXPECT_TRUE(handed.empty());
    // A start held after the room replaces nothing that waits; without a handler it is dropped.
    MessageManager::setLocalStartHandler(nullptr);
    manager.setPendingStart(start(6));
    manager.update(0.016f, 10.0);
    EXPECT_FALSE(manager.hasPendingLocalStart());
}

} // namespace
} // namespace ql
