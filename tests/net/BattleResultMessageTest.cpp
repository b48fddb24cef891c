/*
 * Checks how createRewardResultMessage fills a BattleResultMessage from a result, a reward type
 * and a few plain values, and that a message survives encoding and decoding. A reward's row and
 * index are looked up in the global data tables while the message is created, so a test that
 * expects them loads the tables first. The wire tests load no tables: they set fields by name,
 * encode, hand the bytes to a second message through setBody and compare the two field records.
 */
#include "net/BattleResultMessage.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "LogCapture.h"
#include "net/EmbeddedHomeRecord.h"
#include "data/CsvSection.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "data/ResourceFactory.h"
#include "data/RowFactory.h"
#include "net/BattleResultTexts.h"
#include "net/MessageFactory.h"

namespace ql {
namespace {

namespace texts = battle_result_texts;

// Plain rows named for the rewards, each behind a row that comes first so that row indices are not 0.
class BattleResultMessageTest : public ::testing::Test {
protected:
    // Tables and registrations are global to the process, so they are emptied before a test as
    // well as after it. Tables left loaded by another suite would otherwise change which rows the
    // lookups find.
    void SetUp() override {
        DataTables::unloadAll();
        RowFactory::clearRegistrations();
    }
    void TearDown() override { DataTables::unloadAll(); }

    // The text starts with a line of column names and a line of column types. The caller's rows
    // follow, and each has to end in a newline. The payload owns the section and is passed along
    // with it, because this function gives up its own reference on return.
    static void loadTable(int n, const std::string& rows) {
        const std::string text = "Name,Value\nString,Int\n" + rows;
        auto payload = std::make_shared<CsvPayload>(
            std::make_unique<CsvSection>(text.data(), static_cast<int>(text.size()), String("table.csv")));
        DataTables::createTable(payload->section(), n, payload);
    }
    // The character for type 24 becomes row 1 of table 16 and the other character row 2; the item
    // is row 2 of table 29, and the name in table 52 is row 1. RewardsByType expects these
    // positions, so reordering the rows changes its numbers.
    static void loadRewardRows() {
        loadTable(16, std::string("first,1\n") + texts::kRewardCharacterName24 + ",2\n" +
                          texts::kRewardCharacterName + ",3\n");
        loadTable(29, std::string("first,1\nsecond,2\n") + texts::kRewardItemName + ",3\n");
        loadTable(52, std::string("first,1\n") + texts::kRewardTable52Name + ",2\n");
        DataTables::resolveReferences();
    }
    static GameData* row(int table, const char* name) { return DataTables::findInTable(String(name), table, nullptr); }
};

// Zero selects {1, 3} and the other tested results select {2, 4}. With -1 and INT32_MIN among
// them, a check for result > 0 in place of result != 0 would fail here.
TEST_F(BattleResultMessageTest, ResultCodesFollowTheResult) {
    struct Case {
        int32_t result;
        int32_t codes[2];
    } cases[] = {{0, {1, 3}}, {1, {2, 4}}, {-1, {2, 4}}, {INT32_MIN, {2, 4}}};
    for (const Case& c : cases) {
        auto message = createRewardResultMessage(c.result, false, 5, 1, 9, true, 6);
        EXPECT_EQ(message->resultValue, c.result);
        EXPECT_EQ(message->resultCodes[0], c.codes[0]) << c.result;
        EXPECT_EQ(message->resultCodes[1], c.codes[1]) << c.result;
    }
}

TEST_F(BattleResultMessageTest, WithoutARewardNothingOfItIsSet) {
    for (int32_t type : {1, 3, 19, 24, 99}) {
        // Arguments in order: result, whether a reward is asked for, source value, reward type,
        // reward count, flag, extra value. The count of 9 is given, yet rewardCount stays 0.
        auto message = createRewardResultMessage(0, false, 5, type, 9, true, 6);
        EXPECT_EQ(message->reward, nullptr) << type;
        EXPECT_EQ(message->rewardFlags, 0);
        EXPECT_EQ(message->rewardCount, 0);
    }
    auto message = createRewardResultMessage(0, false, 5, 1, 9, true, 6);
    EXPECT_EQ(message->getMessageType(), 23456);
    EXPECT_EQ(message->getServiceId(), 27);
    EXPECT_EQ(message->sourceValue, 5);
    EXPECT_EQ(message->extraValue, 6);
    EXPECT_EQ(message->flagValue, 1);
    EXPECT_EQ(createRewardResultMessage(0, false, 5, 1, 9, false, 6)->flagValue, 0);
    EXPECT_EQ(message->extraBytes[0] + message->extraBytes[1] + message->extraBytes[2], 0);
    EXPECT_EQ(message->extraInt, 0);
    // The constructor's own arguments: (0, not withReward, none, 1, 0, false, sourceValue, extraValue).
    for (const bool withReward : {false, true}) {
        auto made = createRewardResultMessage(2, withReward, 5, 1, 9, true, 6);
        EXPECT_EQ(made->startValue, 0);
        EXPECT_EQ(made->withoutReward, !withReward);
        EXPECT_EQ(made->startRow, nullptr);
        EXPECT_EQ(made->stepCount, 1);
        EXPECT_EQ(made->stepValue, 0);
        EXPECT_FALSE(made->startFlag);
        EXPECT_TRUE(made->bytes.empty());
        EXPECT_EQ(made->table28Row, nullptr);
    }
}

// The first eight types give a plain value of 100. Types 3 and 24 take a character row and a value
// of 1, while 19 and 24 put a row index into extra. Neighbours such as 2, 13, 40 and 42 give no
// reward, which pins single types rather than ranges.
TEST_F(BattleResultMessageTest, RewardsByType) {
    loadRewardRows();
    GameData* character = row(16, texts::kRewardCharacterName);
    GameData* character24 = row(16, texts::kRewardCharacterName24);
    ASSERT_NE(character, nullptr);
    ASSERT_NE(character24, nullptr);
    struct Case {
        int32_t type;
        bool hasReward;
        int32_t value;
        GameData* row;
        int32_t extra;
    } cases[] = {
        {1, true, 100, nullptr, 0},   {12, true, 100, nullptr, 0}, {16, true, 100, nullptr, 0},
        {17, true, 100, nullptr, 0},  {28, true, 100, nullptr, 0}, {38, true, 100, nullptr, 0},
        {39, true, 100, nullptr, 0},  {41, true, 100, nullptr, 0}, {3, true, 1, character, 0},
        {19, true, 1, nullptr, 1},    {24, true, 1, character24, 2}, {0, false, 0, nullptr, 0},
        {2, false, 0, nullptr, 0},    {13, false, 0, nullptr, 0},  {40, false, 0, nullptr, 0},
        {42, false, 0, nullptr, 0},   {64, false, 0, nullptr, 0},  {-1, false, 0, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        auto message = createRewardResultMessage(2, true, 5, c.type, 7, false, 6);
        // Whether or not the type gives a reward, the reward fields say one was asked for.
        EXPECT_EQ(message->rewardFlags, 12);
        EXPECT_EQ(message->rewardCount, 7);
        // Fatal on a mismatch, because the checks below dereference the reward.
        ASSERT_EQ(message->reward != nullptr, c.hasReward);
        if (c.hasReward) {
            EXPECT_EQ(message->reward->type, c.type);
            EXPECT_EQ(message->reward->value, c.value);
            EXPECT_EQ(message->reward->row, c.row);
            EXPECT_EQ(message->reward->extra, c.extra);
        }
    }
}

// A type that needs a lookup still gets its reward when the lookup finds nothing. The failure
// shows in the row, which is null, and in extra, which is -1 and so cannot be taken for row index
// 0.
TEST_F(BattleResultMessageTest, MissingRowsGiveNoRowAndNoIndex) {
    // No tables, then tables without the named rows: the lookups fail silently.
    for (bool tables : {false, true}) {
        SCOPED_TRACE(tables);
        if (tables) {
            loadTable(16, "other,1\n");
            loadTable(29, "other,1\n");
            loadTable(52, "other,1\n");
            DataTables::resolveReferences();
        }
        std::unique_ptr<BattleResultMessage> character, item, clip;
        EXPECT_EQ(test::errorsDuring([&] {
                      character = createRewardResultMessage(0, true, 0, 3, 1, false, 0);
                      item = createRewardResultMessage(0, true, 0, 24, 1, false, 0);
                      clip = createRewardResultMessage(0, true, 0, 19, 1, false, 0);
                  }),
                  0);
        ASSERT_NE(character->reward, nullptr);
        EXPECT_EQ(character->reward->row, nullptr);
        ASSERT_NE(item->reward, nullptr);
        EXPECT_EQ(item->reward->row, nullptr);
        EXPECT_EQ(item->reward->extra, -1);
        ASSERT_NE(clip->reward, nullptr);
        EXPECT_EQ(clip->reward->extra, -1);
    }
}

} // namespace
} // namespace ql

namespace ql {
namespace {

TEST(BattleResultWireTest, TheFactoryCreatesTheResultClassAndItsBodyRoundTrips) {
    const MessageFactory factory(0);
    MessagePtr created = factory.createMessage(BattleResultMessage::kMessageType);
    ASSERT_NE(dynamic_cast<BattleResultMessage*>(created.get()), nullptr);
    EXPECT_EQ(created->serviceId(), 27);

    BattleResultMessage sent(0, true, nullptr, 1, 0, false, 5, 6);
    FieldRecord& body = sent.fields();
    body.setNumber("value2", 1);
    FieldRecord& player = body.append("players");
    player.setNumber("isOwnPlayer", 1);
    // A row is written as its table times 1,000,000 plus its index, so this is row 3 of table 16.
    player.at("rowsA").ints = {16'000'003};
    player.at("valuesE").ints = {7, -7};
    namedRowRefs(player.record("identity"))->name = "Ann";
    auto step = std::make_unique<SettingsRewardSlot>();
    step->reward = std::make_unique<RewardEntry>();
    step->reward->type = 28;
    step->reward->value = 500;
    settingsSlotBlock(body.record("track"))->rewardSlots.push_back(std::move(step));
    localizedText(body.record("text"))->text = "won";
    sent.encode();

    BattleResultMessage received;
    received.setBody(sent.stream().getData(), sent.stream().getLength());
    ASSERT_TRUE(received.decode());
    EXPECT_TRUE(received.fields() == sent.fields()) << received.toString().c_str();
    // Equal records alone would also pass if the list had been lost before encoding, so its values
    // are checked by themselves.
    EXPECT_EQ(received.fields().at("players").records.at(0).at("valuesE").ints, (std::vector<int32_t>{7, -7}));
}

// Of 130 values the encoder keeps 127 and logs one error, and the shortened body still decodes.
TEST(BattleResultWireTest, AParticipantListOver127IsCutAndReported) {
    BattleResultMessage sent;
    FieldRecord& player = sent.fields().append("players");
    player.at("valuesA").ints.assign(130, 1);
    const int errors = test::errorsDuring([&] { sent.encode(); });
    EXPECT_EQ(errors, 1);
    BattleResultMessage received;
    received.setBody(sent.stream().getData(), sent.stream().getLength());
    ASSERT_TRUE(received.decode());
    EXPECT_EQ(received.fields().at("players").records.at(0).at("valuesA").ints.size(), 127u);
}

} // namespace
} // namespace ql
