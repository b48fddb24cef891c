// The local start a battle on the device begins with, and the message manager's one held local start: a
// start goes to the receiver in the next update as the battle start (20559) it stands for, a room built on
// the device waits its delay, and each replaces the one held.
#include "net/LocalStartMessage.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "net/BattleSetup.h"
#include "net/CatalogueMessage.h"
#include "net/MessageManager.h"

namespace ql {
namespace {

const GameData* fakeRow(uintptr_t n) { return reinterpret_cast<const GameData*>(n * 64); }

struct KeepingReceiver final : IMessageReceiver {
    std::vector<MessagePtr> messages;
    void onMessage(MessagePtr message) override { messages.push_back(std::move(message)); }
    std::vector<int32_t> types() const {
        std::vector<int32_t> out;
        for (const MessagePtr& message : messages) {
            out.push_back(message->messageType());
        }
        return out;
    }
};

class LocalStartTest : public ::testing::Test {
protected:
    void SetUp() override { manager.setReceiver(&receiver); }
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
    KeepingReceiver receiver;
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

// The start stands for the battle start the server would send: the mode as the battle's kind (a start
// without a mode plays mode 0), the local player first, the side bit as the side value, a played battle
// from tick 0 with the start's seed, its tags as the int list, and no participants of its own.
TEST(LocalStartMessageTest, ItStandsForTheBattleStartOfItsModeSideSeedAndTags) {
    const struct {
        int32_t modeId;
        int32_t kind;
    } cases[] = {{7, 7}, {0, 0}, {-1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.modeId);
        LocalStartMessage message;
        message.seed = 0xfedcba98u;
        message.sideBit = 1;
        message.setModeId(c.modeId);
        for (int32_t tag : {39, 4, 39}) {
            message.addTag(tag);
        }
        const auto start = message.toBattleStart();
        ASSERT_NE(start, nullptr);
        EXPECT_EQ(start->messageType(), kBattleStartType);
        const FieldRecord& fields = start->fields();
        EXPECT_EQ(fields.number("a1"), c.kind);
        EXPECT_EQ(fields.number("a2"), 0);
        EXPECT_EQ(fields.number("a3"), 1);
        EXPECT_EQ(fields.number("a4"), 0);
        EXPECT_EQ(fields.number("b1"), 0) << "played, not watched";
        EXPECT_EQ(static_cast<uint32_t>(fields.number("b3")), 0xfedcba98u);
        EXPECT_EQ(fields.number("row"), 0) << "no location row, no map";
        std::vector<int64_t> values;
        for (const FieldRecord& value : fields.at("values").records) {
            values.push_back(value.number("value"));
        }
        EXPECT_EQ(values, (std::vector<int64_t>{39, 4}));
        EXPECT_TRUE(battleStartParticipants(*start).empty());
    }
}

TEST_F(LocalStartTest, TheHeldStartGoesToTheReceiverAsItsBattleStartAndALaterOneReplacesIt) {
    manager.setPendingStart(start(11));
    manager.setPendingStart(start(22));
    EXPECT_EQ(manager.localSeed(), 22u);
    EXPECT_TRUE(manager.hasPendingLocalStart());
    manager.update(0.016f, 0.0);
    ASSERT_EQ(receiver.types(), (std::vector<int32_t>{kBattleStartType}));
    EXPECT_EQ(static_cast<CatalogueMessage&>(*receiver.messages[0]).fields().number("b3"), 22);
    EXPECT_FALSE(manager.hasPendingLocalStart());
    manager.update(0.016f, 0.1);
    EXPECT_EQ(receiver.messages.size(), 1u);
}

TEST_F(LocalStartTest, ARoomStartWaitsItsDelayAndReplacesAHeldStart) {
    manager.setPendingStart(start(5));
    manager.setPendingRoomStart(room());
    EXPECT_EQ(manager.pendingStart(), nullptr) << "one held local start";
    float waited = 0.0f;
    while (receiver.messages.empty() && waited < 5.0f) {
        manager.update(0.25f, waited);
        waited += 0.25f;
    }
    ASSERT_EQ(receiver.types(), (std::vector<int32_t>{22150}));
    EXPECT_GE(waited, MessageManager::kRoomStartDelay);
    // A start held after the room replaces nothing that waits; without a receiver it is dropped.
    manager.setReceiver(nullptr);
    manager.setPendingStart(start(6));
    manager.update(0.016f, 10.0);
    EXPECT_FALSE(manager.hasPendingLocalStart());
    EXPECT_EQ(receiver.messages.size(), 1u);
}

} // namespace
} // namespace ql
