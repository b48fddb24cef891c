/*
 * Checks the way of a battle snapshot from received message to buffer, and the choice of the
 * message that leaves a battle. Parts go into a SnapshotAssembler, which hands back a whole once
 * every part of a tick is there; BattleMode does the same joining and passes the whole to its
 * battle state, which may refuse it by its tick. The leave tests call BattleMode's static
 * functions, so they need no battle entered.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "net/CatalogueMessage.h"
#include "net/FieldTable.h"
#include "battle_view/state/BattleMode.h"
#include "battle_view/state/SnapshotAssembler.h"
#include "net/BattleMessages.h"

namespace ql::test {
namespace {

// Part numbers start at 1, so the first of two parts has index 1 and count 2. The byte length is
// given along with the pointer, so a payload needs no terminator.
std::unique_ptr<Message24109> partOf(int32_t tick, int32_t index, int32_t count, const std::string& bytes) {
    auto message = std::make_unique<Message24109>(0, tick, 0, 0, 0, false, index, count);
    message->snapshot.assign(bytes.data(), static_cast<int32_t>(bytes.size()));
    return message;
}

std::string bytesOf(const Message24109& message) {
    return std::string(message.snapshot.bytes.get(), static_cast<size_t>(message.snapshot.length));
}

struct Part {
    int32_t tick, index, count;
    const char* bytes;
};

// Parts join only when both tick and count agree; otherwise they wait side by side. A part with
// index 0, an index past its count or a count of 8 is dropped and does not count as waiting. When
// tick 6 comes out whole, the waiting part of tick 5 goes and that of tick 7 stays, which leaves
// 1.
TEST(SnapshotAssemblerTest, PartsJoinInPartOrderOnceAllAreThere) {
    const struct {
        const char* name;
        std::vector<Part> parts;
        std::vector<std::string> wholes; // what comes out, in order
        int32_t waiting;                 // parts left waiting
    } cases[] = {
        {"one of one", {{5, 1, 1, "abc"}}, {"abc"}, 0},
        {"three out of order", {{5, 3, 3, "c"}, {5, 1, 3, "a"}, {5, 2, 3, "b"}}, {"abc"}, 0},
        {"seven parts", {{9, 7, 7, "7"}, {9, 1, 7, "1"}, {9, 2, 7, "2"}, {9, 3, 7, "3"}, {9, 4, 7, "4"},
                         {9, 5, 7, "5"}, {9, 6, 7, "6"}}, {"1234567"}, 0},
        {"missing part waits", {{5, 1, 2, "a"}}, {}, 1},
        {"other tick does not fill", {{5, 1, 2, "a"}, {6, 2, 2, "b"}}, {}, 2},
        {"different count does not fill", {{5, 1, 2, "a"}, {5, 2, 3, "b"}}, {}, 2},
        {"whole drops older parts", {{5, 1, 2, "a"}, {7, 1, 2, "x"}, {6, 1, 1, "w"}}, {"w"}, 1},
        {"index 0 dropped", {{5, 0, 2, "a"}}, {}, 0},
        {"index past count dropped", {{5, 3, 2, "a"}}, {}, 0},
        {"count of eight dropped", {{5, 1, 8, "a"}}, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SnapshotAssembler assembler;
        std::vector<std::string> wholes;
        for (const Part& p : c.parts) {
            // The result is null while parts are missing, so only completed snapshots are
            // collected, under the tick of the part that completed them.
            if (auto whole = assembler.take(partOf(p.tick, p.index, p.count, p.bytes))) {
                EXPECT_FALSE(whole->isPart);
                EXPECT_EQ(whole->tick, p.tick);
                wholes.push_back(bytesOf(*whole));
            }
        }
        EXPECT_EQ(wholes, c.wholes);
        EXPECT_EQ(assembler.waitingCount(), c.waiting);
    }
}

TEST(SnapshotAssemblerTest, WaitingPartsAreBounded) {
    SnapshotAssembler assembler;
    // Each tick brings the first of two parts only, so nothing completes and the waiting parts
    // would pile up without the limit. The test fixes their number, not which of them gave way.
    for (int32_t tick = 0; tick < SnapshotAssembler::kMaxWaiting + 10; ++tick) {
        EXPECT_EQ(assembler.take(partOf(tick, 1, 2, "a")), nullptr);
    }
    EXPECT_EQ(assembler.waitingCount(), SnapshotAssembler::kMaxWaiting);
}

TEST(SnapshotAssemblerTest, BattleModeTakesJoinedSnapshots) {
    BattleMode mode;
    // False here means that no whole reached the buffer yet; the part itself is kept. The first
    // part then completes tick 3, and the bytes come out in part order as "ab", not in arrival
    // order as "ba".
    EXPECT_FALSE(mode.receiveSnapshot(partOf(3, 2, 2, "b")));
    EXPECT_TRUE(mode.receiveSnapshot(partOf(3, 1, 2, "a")));
    ASSERT_EQ(mode.battleState->bufferedCount(), 1);
    EXPECT_EQ(bytesOf(*mode.battleState->snapshots.front()), "ab");
    auto whole = std::make_unique<Message24109>(0, 2, 0, 0, 0, false);
    EXPECT_FALSE(mode.receiveSnapshot(std::move(whole))); // older than the newest
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

// Arbitrary parts, wholes, ticks and frame times in any order never break the intake's bounds.
TEST(SnapshotAssemblerTest, ArbitraryMessageStreamsKeepTheBounds) {
    for (uint32_t seed : {1u, 7u, 12345u}) {
        uint32_t state = seed;
        const auto next = [&state](uint32_t n) {
            // Unsigned arithmetic wraps, so a seed gives the same stream on every run. The shift
            // drops the lowest bits, which repeat after short periods in this kind of generator.
            state = state * 1664525u + 1013904223u;
            return (state >> 8) % n;
        };
        BattleMode mode;
        float time = 0.0f;
        for (int i = 0; i < 3000; ++i) {
            // About one tick in four is drawn from -5 to 33554426, which brings refusals and large
            // jumps; the others rise by one every three messages, with 0 to 5 added, so repeats
            // and late ticks occur too.
            const int32_t tick = static_cast<int32_t>(next(4)) == 0 ? static_cast<int32_t>(next(1u << 25)) - 5
                                                                    : i / 3 + static_cast<int32_t>(next(6));
            std::unique_ptr<Message24109> message;
            // About one message in three is a part with index and count from 0 to 9, impossible
            // pairs included.
            if (next(3) == 0) {
                message = std::make_unique<Message24109>(0, tick, 0, 0, 0, false, static_cast<int32_t>(next(10)),
                                                         static_cast<int32_t>(next(10)));
            } else {
                message = std::make_unique<Message24109>(0, tick, 0, 0, 0, false);
            }
            const std::string bytes(next(40), 'x');
            message->snapshot.assign(bytes.data(), static_cast<int32_t>(bytes.size()));
            mode.receiveSnapshot(std::move(message));
            const float dt = static_cast<float>(next(200)) / 1000.0f;
            time += dt;
            mode.update(time, dt);
            // Checked after each message, so a failure stops at the step that broke a bound. The
            // weight counts thousandths of the way to the later snapshot.
            ASSERT_LE(mode.battleState->bufferedCount(), ClientBattleState::kMaxSnapshots);
            ASSERT_GE(mode.battleState->laterWeight(), 0);
            ASSERT_LE(mode.battleState->laterWeight(), 1000);
        }
    }
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

TEST(BattleModeTest, LeavingADeviceBattleHasItsMessage) {
    MessagePtr message = BattleMode::makeLeaveMessage();
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->messageType(), 14109);
}

// The exit routine asked for the leave to the home builds 14108 (no body beyond the base).
TEST(BattleModeTest, TheLeaveRequestChoosesTheMessage) {
    for (const auto& [request, type] : {std::pair{BattleMode::LeaveRequest::kDeviceBattle, 14109},
                                        std::pair{BattleMode::LeaveRequest::kHome, 14108},
                                        std::pair{BattleMode::LeaveRequest::kExit, 14101}}) {
        MessagePtr message = BattleMode::makeLeaveMessage(request);
        ASSERT_NE(message, nullptr) << type;
        EXPECT_EQ(message->messageType(), type);
    }
}

// The result popups' leave: a battle on the device leaves with 14109 whatever its kind; otherwise kinds 1 and
// 2 leave to the home (14108) and the others exit (14101).
TEST(BattleModeTest, TheResultPopupsLeaveFollowsTheBattleAndItsKind) {
    using R = BattleMode::LeaveRequest;
    struct Case {
        bool device;
        int32_t kind;
        R request;
    } cases[] = {{true, 0, R::kDeviceBattle}, {true, 1, R::kDeviceBattle}, {false, 1, R::kHome},
                 {false, 2, R::kHome},        {false, 0, R::kExit},        {false, 3, R::kExit}};
    for (const Case& c : cases) {
        EXPECT_EQ(BattleMode::leaveRequestFor(c.device, c.kind), c.request) << c.device << " " << c.kind;
    }
}

TEST(BattleModeTest, LeavingAnOnlineBattleSendsItsLeaveWithTheOption) {
    for (const bool option : {false, true}) {
        MessagePtr message = BattleMode::makeLeaveMessage(false, option);
        ASSERT_NE(message, nullptr);
        ASSERT_EQ(message->messageType(), 14101);
        // The cast does no check at run time, so the type has to be asserted before it.
        const FieldRecord& fields = static_cast<const CatalogueMessage&>(*message).fields();
        EXPECT_EQ(fields.number("flagA"), 0);
        EXPECT_EQ(fields.number("flagB"), option ? 1 : 0);
    }
}

} // namespace
} // namespace ql::test
