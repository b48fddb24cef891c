// The replay of the actions a previous run stored: the lenient values of the offer queue, one command per
// call until the queue is empty, and the stored texts kept until they can be sent.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "ReadyHome.h"
#include "TestSupport.h"
#include "app/GameInstance.h"
#include "app/StoredActions.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/DataTables.h"
#include "data/KeychainFlags.h"
#include "home/FieldCommand.h"
#include "home/HomeLogic.h"

namespace ql {
namespace {

TEST(StoredQueueTest, HeadsAndLenientValues) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    const struct {
        const char* text;
        int32_t value;
        const char* rest;
    } cases[] = {
        {"5;7", 5, "7"},
        {"7", 7, ""},
        {"-12x;3", -12, "3"},
        {"12abc", 12, ""},
        {"abc;4", 0, "4"},
        {"", 0, ""},
        {"-", 0, ""},
        {";", 0, ""},
        {";;9", 0, ";9"},
        {"2147483647", kMax, ""},
        {"-2147483648", kMin, ""},
        {"2147483648", kMax, ""},          // saturates instead of wrapping
        {"-2147483649;1", kMin, "1"},
        {"99999999999999999999999999", kMax, ""},
        {"--5", 0, ""},
    };
    for (const auto& c : cases) {
        const StoredQueueHead head = splitStoredQueue(c.text);
        EXPECT_EQ(head.value, c.value) << c.text;
        EXPECT_EQ(head.rest, c.rest) << c.text;
    }
}

class StoredActionsReplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        game.start(nullptr);
        registerAllDataClasses();
        ASSERT_TRUE(loadDataSet(String((test::sourceDir() + "/content").c_str()), 0).ok());
        home = std::make_unique<test::ReadyHome>(nullptr);
        ASSERT_TRUE(home->mode->isReady());
        clearEntries();
    }
    void TearDown() override {
        clearEntries();
        home.reset();
        DataTables::unloadAll();
    }
    static void clearEntries() {
        deleteKeychainEntry(String(stored_actions::kTextsEntry));
        deleteKeychainEntry(String(stored_actions::kOfferQueueEntry));
    }
    // The offer ids of the offer-clearing commands queued on the home, with their first field.
    std::vector<std::pair<int32_t, int32_t>> queuedOffers() const { return test::pendingCommandInts(*home->mode, 531); }

    GameInstance game;
    std::unique_ptr<test::ReadyHome> home;
    StoredActionReplayState state;
};

TEST_F(StoredActionsReplayTest, AQueueOfTwoValuesGivesOneCommandPerCallThenNoEntry) {
    seedStoredActions("", "5;7");
    const String entry(stored_actions::kOfferQueueEntry);

    replayStoredActions(state, false, home->mode.get());
    EXPECT_EQ(queuedOffers(), (std::vector<std::pair<int32_t, int32_t>>{{0, 5}}));
    EXPECT_EQ(readKeychainEntry(entry), String("7"));
    EXPECT_FALSE(state.queueDone);

    replayStoredActions(state, false, home->mode.get());
    EXPECT_EQ(queuedOffers(), (std::vector<std::pair<int32_t, int32_t>>{{0, 5}, {0, 7}}));
    EXPECT_FALSE(keychainEntryExists(entry));
    EXPECT_TRUE(state.queueDone);

    // A queue stored later in the run waits for the next run: the queue is done for this one.
    seedStoredActions("", "9");
    replayStoredActions(state, false, home->mode.get());
    EXPECT_EQ(queuedOffers().size(), 2u);
    EXPECT_EQ(state.commandsQueued, 2);
}

TEST_F(StoredActionsReplayTest, WithoutAHomeOrEntryNothingIsQueued) {
    seedStoredActions("", "5");
    replayStoredActions(state, true, nullptr);
    EXPECT_TRUE(keychainEntryExists(String(stored_actions::kOfferQueueEntry))) << "kept until a home runs";
    EXPECT_FALSE(state.queueDone);

    clearEntries();
    replayStoredActions(state, false, home->mode.get());
    EXPECT_TRUE(queuedOffers().empty());
    EXPECT_TRUE(state.queueDone) << "no entry: nothing left to replay";
}

TEST_F(StoredActionsReplayTest, StoredTextsOverTheCapAreDroppedWhole) {
    const std::string longText(stored_actions::kMaxStoredBytes + 1, '5');
    seedStoredActions(longText, longText);
    replayStoredActions(state, true, home->mode.get());
    EXPECT_FALSE(keychainEntryExists(String(stored_actions::kTextsEntry)));
    EXPECT_FALSE(keychainEntryExists(String(stored_actions::kOfferQueueEntry)));
    EXPECT_TRUE(queuedOffers().empty());
    EXPECT_TRUE(state.textsDone);
    EXPECT_TRUE(state.queueDone);
    EXPECT_EQ(state.textReports, 0);

    // At the cap a queue is still read.
    StoredActionReplayState fresh;
    seedStoredActions("", std::string(stored_actions::kMaxStoredBytes, '7'));
    replayStoredActions(fresh, false, home->mode.get());
    EXPECT_EQ(queuedOffers(), (std::vector<std::pair<int32_t, int32_t>>{{0, std::numeric_limits<int32_t>::max()}}));
}

TEST_F(StoredActionsReplayTest, TextsWaitForTheTitleModeAndForAConnection) {
    seedStoredActions("a;b", "");
    const String entry(stored_actions::kTextsEntry);
    replayStoredActions(state, false, nullptr);
    EXPECT_TRUE(keychainEntryExists(entry));
    // In the title mode, but no connection to send on: kept for a later frame.
    replayStoredActions(state, true, nullptr);
    EXPECT_TRUE(keychainEntryExists(entry));
    EXPECT_FALSE(state.textsDone);
    EXPECT_EQ(state.textReports, 0);

    // An empty stored text is deleted without a report.
    writeKeychainEntry(entry, String(""));
    replayStoredActions(state, true, nullptr);
    EXPECT_FALSE(keychainEntryExists(entry));
    EXPECT_TRUE(state.textsDone);
    EXPECT_EQ(state.textReports, 0);
}

} // namespace
} // namespace ql
