/*
 * Checks which request a battle start sends and what it carries, by comparing returned codes with
 * the text lines that a test peer records. The home battle tests make the call first and then wait
 * in requests(), because a message reaches the peer some time after the call has returned. The
 * client flags are loaded from keychain entries, so their test writes those entries before it
 * loads or sends. The automatic request is driven by hand, with chosen frame times and a fixed
 * random source in place of a clock. The last fixture opens no peer session, which leaves the same
 * automatic request without a connection.
 */
#include "app/BattleStart.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "AppFixtures.h"
#include "TestSupport.h"
#include "core/Log.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "data/KeychainFlags.h"
#include "home/HomeModel.h"
#include "net/MessageManager.h"
#include "net/SessionMessages.h"
#include "port/keychain/MemoryKeychain.h"

namespace ql {
namespace {

// The routine's requests reach the test peer on 127.0.0.1, which records each as it decoded it.
class BattleStartTest : public test::AppSampleDataTest, protected test::PeerSession {
protected:
    void SetUp() override { openPeerSession(); }
    void TearDown() override { closePeerSession(); }
    // Returns the peer's whole list, not just the newest requests, so count is the total since the
    // session was opened. A wait that runs out is not reported here: the list comes back short and
    // the caller's comparison fails.
    std::vector<std::string> requests(size_t count) {
        peer.waitFor([count](const PeerStats& s) { return s.battleStartRequests.size() >= count; }, 3000);
        return peer.stats().battleStartRequests;
    }
};

TEST_F(BattleStartTest, TheBattleTypeChoosesTheRequest) {
    struct Case {
        int32_t type;
        bool withEntry;
        int32_t sent;
        const char* recorded; // null: nothing reaches the server
    };
    // Types 1 and 2 go out as 14103, types 4 and 7 as 14118, and types 6 and 3 return 0. The entry
    // only shows in a 14103 line: type 7 is given 12/3 but its record does not mention it, while
    // type 2 has none and is recorded as -1/-1.
    const Case cases[] = {
        {1, true, 14103, "14103 row 0 extra rows 0 entry 12/3 flags 0"},
        {2, false, 14103, "14103 row 0 extra rows 0 entry -1/-1 flags 0"},
        {4, false, 14118, "14118 kind 8 automatic 0"},
        {7, true, 14118, "14118 kind 8 automatic 0"},
        {6, true, 0, nullptr},
        {3, true, 0, nullptr},
    };
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        BattleStartCall call;
        call.battleType = c.type;
        if (c.withEntry) {
            call.entry = BattleStartEntry{12, 3};
        }
        EXPECT_EQ(startHomeBattle(call, nullptr), c.sent) << "type " << c.type;
        if (c.recorded != nullptr) {
            expected.push_back(c.recorded);
        }
    }
    EXPECT_EQ(requests(expected.size()), expected);
}

// The selection list: the first row is the chosen one, the others travel as extra rows; an empty list is
// the home's first battle row.
TEST_F(BattleStartTest, TheButtonAsksForTheSelectedEntryOrAMatch) {
    const GameData* first = DataTables::getRow(16, 0);
    const GameData* second = DataTables::getRow(16, 1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    HomeModel home;
    home.events.push_back(std::make_unique<HomeModelItem>()); // an event without a row is skipped
    home.events.push_back(std::make_unique<HomeModelItem>());
    home.events.back()->row = second;
    // The repeated row is not filtered out: {first, second, first} gives row first and "extra rows
    // 2".
    EXPECT_EQ(pressHomeBattleButton(&home, {first, second, first}, BattleStartEntry{5, 1}), 14103);
    EXPECT_EQ(pressHomeBattleButton(&home, {}, BattleStartEntry{5, 1}), 14103);
    // With neither a selection nor an entry the press becomes the 14118 request, although the home
    // still has a battle row.
    EXPECT_EQ(pressHomeBattleButton(&home, {}, std::nullopt), 14118);
    const std::string a = std::to_string(first->getGlobalId());
    const std::string b = std::to_string(second->getGlobalId());
    const std::vector<std::string> expected = {"14103 row " + a + " extra rows 2 entry 5/1 flags 0",
                                               "14103 row " + b + " extra rows 0 entry 5/1 flags 0",
                                               "14118 kind 8 automatic 0"};
    EXPECT_EQ(requests(3), expected);
}

TEST_F(BattleStartTest, TheClientFlagsWordJoinsTheStoredWordsAndTheSettingBits) {
    struct Case {
        const char* words[3];
        const char* settings[3];
        int32_t word;
    };
    // The three words are joined bit by bit, not added: 1, 4 and 1 give 5, where a sum would give
    // 6.
    const Case cases[] = {
        {{"1", "4", "1"}, {"0", "0", "0"}, 5},
        {{nullptr, nullptr, nullptr}, {"2", "1", "1"}, (1 << 21) | (1 << 11) | (1 << 10)},
        {{nullptr, nullptr, nullptr}, {"1", "2", "2"}, 0}, // only the named values set a bit
        {{"x7", "", "-2147483648"}, {nullptr, nullptr, nullptr}, INT32_MIN}, // unreadable or empty text counts as 0
    };
    EXPECT_EQ(BattleClientFlags::load().word(), 0) << "nothing stored";
    for (const Case& c : cases) {
        for (int i = 0; i < 3; ++i) {
            // A null is written as empty text, so each case overwrites the entries of the case
            // before it and inherits nothing.
            writeKeychainEntry(String(BattleClientFlags::kStoredWordEntries[i]), String(c.words[i] ? c.words[i] : ""));
            writeKeychainEntry(String(BattleClientFlags::kSettingEntries[i]), String(c.settings[i] ? c.settings[i] : ""));
        }
        EXPECT_EQ(BattleClientFlags::load().word(), c.word);
    }
    // The third stored word still holds INT32_MIN from the last case. Setting 0 now adds bit 21,
    // and the request must carry both, which shows that the entries are read when the battle
    // starts.
    writeKeychainEntry(String(BattleClientFlags::kSettingEntries[0]), String("2"));
    EXPECT_EQ(startHomeBattle(BattleStartCall{}, nullptr), 14103);
    EXPECT_EQ(requests(1).back(), "14103 row 0 extra rows 0 entry -1/-1 flags " + std::to_string(INT32_MIN | (1 << 21)));
}

// Ignores its argument, so the random part of the second delay is 300 ms each time and the whole
// delay is 2.0 s.
int32_t battleStartFixedRandom(int32_t) { return 300; }

TEST_F(BattleStartTest, TheAutomaticRequestWaitsBothDelaysAndAnEntry) {
    AutomaticBattleRequest panel(1.0f, nullptr, nullptr);
    const GameData* entryRow = nullptr;
    EXPECT_FALSE(panel.update(0.5f, entryRow, battleStartFixedRandom));
    EXPECT_FALSE(panel.secondDelayArmed());
    EXPECT_FALSE(panel.update(0.5f, entryRow, battleStartFixedRandom)); // first delay over: 1.7 s + 300 ms armed
    EXPECT_TRUE(panel.secondDelayArmed());
    EXPECT_NEAR(panel.remaining(), 2.0f, 1e-4f);
    // This leaves 0.1 s of the 2.0 s. The next frame of 0.2 s ends the delay without an entry row,
    // so nothing is sent and the full delay starts over.
    EXPECT_FALSE(panel.update(1.9f, entryRow, battleStartFixedRandom));
    EXPECT_FALSE(panel.update(0.2f, nullptr, battleStartFixedRandom)); // no current entry: armed again
    EXPECT_NEAR(panel.remaining(), 2.0f, 1e-4f);
    EXPECT_EQ(panel.sent(), 0);
    const GameData* current = DataTables::getRow(16, 0);
    ASSERT_NE(current, nullptr);
    EXPECT_FALSE(panel.update(1.9f, current, battleStartFixedRandom));
    EXPECT_TRUE(panel.update(0.2f, current, battleStartFixedRandom));
    EXPECT_FALSE(panel.update(10.0f, current, battleStartFixedRandom)); // once
    EXPECT_EQ(panel.sent(), 1);
    const std::vector<std::string> expected = {"14118 kind 8 automatic 1"};
    EXPECT_EQ(requests(1), expected);
}

// Without a server connection the claim cannot go out: it is reported once and not tried on later frames.
class BattleStartOfflineTest : public test::AppSampleDataTest {};

TEST_F(BattleStartOfflineTest, AnAutomaticRequestThatCannotBeSentIsReportedOnce) {
    AutomaticBattleRequest panel(0.1f, nullptr, nullptr);
    const GameData* current = DataTables::getRow(16, 0);
    ASSERT_NE(current, nullptr);
    EXPECT_FALSE(panel.update(0.2f, current, battleStartFixedRandom)); // armed
    // Taken after the delay is armed, so the difference counts only what the attempt to send
    // reports.
    const int errors = getErrorCount();
    EXPECT_FALSE(panel.update(2.5f, current, battleStartFixedRandom));
    EXPECT_TRUE(panel.failed());
    EXPECT_EQ(getErrorCount(), errors + 1);
    // Each frame is longer than the 2.0 s delay, so a panel that armed itself again would report
    // another error here.
    for (int frame = 0; frame < 5; ++frame) {
        EXPECT_FALSE(panel.update(2.5f, current, battleStartFixedRandom));
    }
    EXPECT_EQ(getErrorCount(), errors + 1) << "no retry on later frames";
    EXPECT_EQ(panel.sent(), 0);
}

} // namespace
} // namespace ql
