/*
 * Sends home commands, command lists and batches through byte streams and compares bytes instead
 * of fields. The usual path is filled to build a command from a seed, bytesOf to write it, the
 * factory's decodeCommand to read it back, and bytesOf again to compare. Where the layout itself
 * is the point, a second ByteStream is written by hand as the expected answer. Input that must be
 * refused is decoded inside test::errorsDuring, and the result lives outside the lambda so that it
 * can be checked afterwards. The tests share the loaded sample rows and one factory, both prepared
 * once for the suite.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "HomeCommandTestSupport.h"
#include "HomeDataFixture.h"
#include "LogCapture.h"
#include "TestSupport.h"
#include "core/ByteStream.h"
#include "home/CommandBatch.h"
#include "home/CommandFactory.h"
#include "home/HomeCommands.h"
#include "home/RowSetRecord.h"
#include "json/JsonNode.h"

namespace ql {
namespace {

using command_fixture::bytesOf;
using command_fixture::factory;
using command_fixture::filled;

class HomeCommandsTest : public ::testing::Test {
protected:
    // Runs once, ahead of the first test of the suite. The rows are loaded before factory() is
    // first called, and a failed load returns from here without reaching that call.
    static void SetUpTestSuite() {
        ASSERT_TRUE(home_fixture::loadSampleData(test::sourceDir()));
        factory();
    }
};

// Walks the registration table and holds it against three other sources: the shared test factory,
// isServerCommandType and the real class of the object made. A new class has to agree in all of
// them.
TEST_F(HomeCommandsTest, EveryClassIsRegisteredUnderItsOwnId) {
    std::set<int32_t> ids;
    for (const CommandRegistration& row : homeCommandTable()) {
        // insert reports false in second when the id is in the set already, so two rows with the
        // same id fail here.
        EXPECT_TRUE(ids.insert(row.typeId).second) << row.typeId;
        EXPECT_TRUE(factory().isRegistered(row.typeId)) << row.typeId;
        const bool server = isServerCommandType(row.typeId);
        // The object made lives until the end of this full expression, and the cast result is only
        // compared with null, so nothing points at it afterwards.
        EXPECT_EQ(dynamic_cast<ServerCommand*>(factory().create(row.typeId).get()) != nullptr, server) << row.typeId;
    }
    // A lower bound, so adding classes needs no edit here, while losing a large part of the table
    // still fails.
    EXPECT_GE(ids.size(), 80u);
    // 210 serves as the id without a class. The list test further down relies on this too, so
    // giving 210 a class means choosing another id there.
    EXPECT_FALSE(factory().isRegistered(210));
    EXPECT_EQ(CommandFactory::getInstance().getRegisteredCount(), static_cast<int>(ids.size()))
        << "the process-wide factory holds every class from its first use";
}

// The server's ints that stand for "none" start at -1, in a new command and after a reset alike.
TEST_F(HomeCommandsTest, NoneValuedFieldsStartAtMinusOne) {
    // Each case pairs a command type with the index of one int field, which lets the loop reach
    // the field through FieldCommand without knowing the concrete class.
    const struct {
        int32_t type;
        int field;
    } cases[] = {{ServerPremiumCurrencyCommand::kType, ServerPremiumCurrencyCommand::kSourceId},
                 {ServerTierClaimCommand::kType, ServerTierClaimCommand::kValueA}};
    for (const auto& c : cases) {
        std::unique_ptr<Command> made = factory().create(c.type);
        auto* command = dynamic_cast<FieldCommand*>(made.get());
        ASSERT_NE(command, nullptr) << c.type;
        EXPECT_EQ(command->getInt(c.field), -1) << c.type;
        // The 12 gives reset something to undo. Without it the second check would pass even if
        // reset left the field alone.
        command->setInt(c.field, 12);
        command->reset();
        EXPECT_EQ(command->getInt(c.field), -1) << c.type;
    }
}

// Every class, from its own table: bytes written, read back and written again are the same, and a copy
// and the JSON form (for the classes without records) give the same bytes too.
TEST_F(HomeCommandsTest, EveryClassRoundTripsThroughBytesCopyAndJson) {
    for (const CommandRegistration& row : homeCommandTable()) {
        SCOPED_TRACE(row.typeId);
        for (int seed : {0, 5}) {
            std::unique_ptr<Command> original = filled(row.typeId, seed);
            const std::string bytes = bytesOf(*original);
            ByteStream stream(bytes.data(), static_cast<int32_t>(bytes.size()));
            std::unique_ptr<Command> decoded = factory().decodeCommand(stream, true, true);
            ASSERT_NE(decoded, nullptr);
            // The reader must end exactly on the last byte. Equal bytes after writing again would
            // not show a tail left unread, and such a tail would be taken for the next command in
            // a list.
            EXPECT_EQ(stream.getPosition(), stream.getLength());
            EXPECT_EQ(bytesOf(*decoded), bytes);

            // The copy is compared by its bytes too, so a field that the copy misses shows up as
            // long as it holds something other than its default.
            std::unique_ptr<Command> copy = factory().copyCommand(*original);
            ASSERT_NE(copy, nullptr);
            EXPECT_EQ(bytesOf(*copy), bytes);

            // One field with a record is enough to leave the class out of the JSON check. The flag
            // is worked out from the field table, so a class that gains a record drops out without
            // an edit here.
            bool hasRecords = false;
            for (const CommandField& field : static_cast<FieldCommand&>(*original).getFields()) {
                hasRecords = hasRecords || field.record != nullptr;
            }
            if (!hasRecords) {
                JsonObject envelope(2);
                CommandFactory::toJson(envelope, *original);
                std::unique_ptr<Command> fromJson = factory().fromJson(envelope);
                ASSERT_NE(fromJson, nullptr);
                EXPECT_EQ(bytesOf(*fromJson), bytes);
            }

            // The decoded command is reset, not a new one, because its fields have just been
            // filled from the stream. A field that reset forgets keeps its value and makes the
            // bytes differ from those of the fresh command.
            decoded->reset();
            std::unique_ptr<Command> fresh = factory().create(row.typeId);
            EXPECT_EQ(bytesOf(*decoded), bytesOf(*fresh)) << "reset gives the state of a new command";
        }
    }
}

TEST_F(HomeCommandsTest, EveryClassRefusesEveryTruncation) {
    for (const CommandRegistration& row : homeCommandTable()) {
        SCOPED_TRACE(row.typeId);
        const std::string bytes = bytesOf(*filled(row.typeId, 3));
        // Cuts run from 0 to one byte short of the full length, since the full length would
        // decode. For 6 bytes that means prefixes of 0 to 5 bytes. A field added at the end of a
        // class is covered at once, because its bytes lengthen the loop.
        for (size_t cut = 0; cut < bytes.size(); ++cut) {
            ByteStream stream(bytes.data(), static_cast<int32_t>(cut));
            std::unique_ptr<Command> command;
            test::errorsDuring([&] { command = factory().decodeCommand(stream, true, true); });
            // Both signs of refusal are needed: the null result tells the caller, and the failed
            // stream keeps later reads from going on in the middle of a command.
            EXPECT_EQ(command, nullptr) << "cut at " << cut;
            EXPECT_TRUE(stream.hasFailed());
        }
    }
}

// The layout of three server commands, written out field by field: 208 puts the server value and the base
// first, 224 and 212 after their own field.
TEST_F(HomeCommandsTest, BaseFieldsSitWhereTheTableSays) {
    // Writes the five base values in their fixed order. Only the server value is set by the test,
    // so the other four are what a new command holds.
    const auto base = [](ByteStream& out) {
        out.writeVarInt(100); // server value
        out.writeVarInt(-1);  // added tick
        out.writeVarInt(-1);  // execute tick
        out.writeVarInt(0);
        out.writeVarInt(0);
    };
    struct Case {
        int32_t type;
        std::function<void(ByteStream&)> layout;
    };
    // The same value 5 is placed in three ways: after the base as a fixed int, before the base as
    // a fixed int, and before the base as a var int. A swapped order or a changed int kind in one
    // field table therefore gives different bytes.
    const Case cases[] = {
        {ServerDeductPremiumCommand::kType, [&](ByteStream& out) { base(out); out.writeInt(5); }},
        {ServerProgressFixedIntCommand::kType, [&](ByteStream& out) { out.writeInt(5); base(out); }},
        {ServerProgressMarkCommand::kType, [&](ByteStream& out) { out.writeVarInt(5); base(out); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        std::unique_ptr<Command> command = factory().create(c.type);
        static_cast<ServerCommand&>(*command).setServerValue(100);
        // The field index is 1 for the class whose base comes first and 0 for the other two, so
        // that the 5 lands in the field its layout writes.
        static_cast<FieldCommand&>(*command).setInt(c.type == ServerDeductPremiumCommand::kType ? 1 : 0, 5);
        ByteStream expected;
        // The type id leads the bytes, ahead of base and fields alike, so it stays outside the
        // three layouts.
        expected.writeVarInt(c.type);
        c.layout(expected);
        EXPECT_EQ(bytesOf(*command), std::string(expected.getData(), static_cast<size_t>(expected.getLength())));
    }
}

// A new command has no box for this field, yet a value goes out for it and reads back as a present
// box holding 0. Absence is therefore lost in a round trip: absent and 0 cannot be told apart
// after decoding.
TEST_F(HomeCommandsTest, AnAbsentExtraValueIsStillWritten) {
    SetPlayerExtraCommand command;
    ASSERT_FALSE(command.hasBox(SetPlayerExtraCommand::kExtra));
    const std::string bytes = bytesOf(command);
    ByteStream stream(bytes.data(), static_cast<int32_t>(bytes.size()));
    std::unique_ptr<Command> decoded = factory().decodeCommand(stream, true, true);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(stream.getPosition(), stream.getLength()) << "the reader stays in step with the writer";
    auto& extra = static_cast<SetPlayerExtraCommand&>(*decoded);
    EXPECT_TRUE(extra.hasBox(SetPlayerExtraCommand::kExtra));
    EXPECT_EQ(extra.getInt(SetPlayerExtraCommand::kExtra), 0);
}

TEST_F(HomeCommandsTest, RowsOfAnotherTableReadAsNone) {
    ServerTierClaimCommand command;
    command.setRow(9, home_fixture::row(23, 1)); // the source row is a row of table 2
    // setRow took the row although its table is the wrong one. The table is held against the field
    // only on reading, which is why the mismatch has to travel through bytes to show.
    ASSERT_NE(command.getRow(9), nullptr);
    const std::string bytes = bytesOf(command);
    ByteStream stream(bytes.data(), static_cast<int32_t>(bytes.size()));
    std::unique_ptr<Command> decoded;
    test::errorsDuring([&] { decoded = factory().decodeCommand(stream, true, true); });
    // A row of the wrong table costs only that field: the command itself is still accepted, with
    // null in field 9.
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(static_cast<FieldCommand&>(*decoded).getRow(9), nullptr);
}

// Builds a name of 61 characters and accepts either of two outcomes, an empty text or a refused
// command. What must not happen is that the long name comes through. Writing does not stop it, so
// the check belongs to the reading side.
TEST_F(HomeCommandsTest, AnOverlongNameReadsAsEmpty) {
    ServerSetNameCommand command;
    command.setText(0, std::make_unique<String>(std::string(61, 'n').c_str()));
    const std::string bytes = bytesOf(command);
    ByteStream stream(bytes.data(), static_cast<int32_t>(bytes.size()));
    std::unique_ptr<Command> decoded;
    test::errorsDuring([&] { decoded = factory().decodeCommand(stream, true, true); });
    if (decoded != nullptr) {
        EXPECT_TRUE(static_cast<FieldCommand&>(*decoded).getText(0)->isEmpty());
    } else {
        EXPECT_TRUE(stream.hasFailed()) << "refused outright is the other sound answer";
    }
}

// The stream is put together by hand: the command's type, a true flag, then an entry type that
// does not exist. Unlike a row of the wrong table, this refuses the whole command.
TEST_F(HomeCommandsTest, AnUnknownNoticeTypeRefusesTheCommand) {
    ByteStream stream;
    stream.writeVarInt(ServerNoticeCommand::kType);
    stream.writeBoolean(true);
    stream.writeVarInt(9999); // no entry type
    // Goes back to the start of what was just written, so the same stream can be decoded without
    // copying its bytes into another one.
    stream.rewindForReading();
    std::unique_ptr<Command> command;
    test::errorsDuring([&] { command = factory().decodeCommand(stream, true, true); });
    EXPECT_EQ(command, nullptr);
    EXPECT_TRUE(stream.hasFailed());
}

// ---- lists and batches ----

TEST_F(HomeCommandsTest, AnEmptyListIsOneVarIntAndLeavesTheChecksumAlone) {
    ByteStream stream;
    // The 77 gives the checksum something to take in first. On an untouched stream, a list that
    // set the checksum back to its start would go unnoticed.
    stream.writeVarInt(77);
    const uint32_t before = stream.getChecksum();
    CommandList list;
    list.encode(stream);
    EXPECT_EQ(stream.getChecksum(), before);
    ByteStream expected;
    expected.writeVarInt(77);
    expected.writeVarInt(0);
    EXPECT_EQ(std::string(stream.getData(), static_cast<size_t>(stream.getLength())),
              std::string(expected.getData(), static_cast<size_t>(expected.getLength())));
}

TEST_F(HomeCommandsTest, ListsRoundTripAndKeepRefusedCommandsAsNullEntries) {
    CommandList list;
    list.commands.push_back(filled(SettingCommand::kType, 1));
    list.commands.push_back(filled(ServerPaymentCommand::kType, 2));
    list.commands.push_back(filled(SetLastRowCommand::kType, 3));
    ByteStream stream;
    // With commands in the list the checksum must come out unchanged as well, so encode has to
    // undo or avoid whatever the single commands would add to it.
    const uint32_t before = stream.getChecksum();
    list.encode(stream);
    EXPECT_EQ(stream.getChecksum(), before);
    stream.rewindForReading();
    CommandList read;
    read.decode(stream, factory());
    ASSERT_FALSE(stream.hasFailed());
    // The size is asserted before the loop, because the loop indexes the read list by the three
    // positions of the written one.
    ASSERT_EQ(read.commands.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        ASSERT_NE(read.commands[i], nullptr);
        EXPECT_EQ(bytesOf(*read.commands[i]), bytesOf(*list.commands[i]));
    }
}

// The count promises three commands, but the second has type 210. Without a class its length is
// unknown, so the third cannot be found even though its bytes are sound. The list ends with two
// entries: the first command and a null in the place of the second.
TEST_F(HomeCommandsTest, AListStopsAtATypeWithoutAClass) {
    ByteStream stream;
    stream.writeVarInt(3);
    CommandFactory::writeCommand(stream, *filled(EmptyCommand::kType, 0));
    stream.writeVarInt(210); // no class: its fields cannot be placed
    stream.writeVarInt(1);
    CommandFactory::writeCommand(stream, *filled(EmptyCommand::kType, 0));
    stream.rewindForReading();
    CommandList list;
    test::errorsDuring([&] { list.decode(stream, factory()); });
    EXPECT_TRUE(stream.hasFailed());
    ASSERT_EQ(list.commands.size(), 2u);
    EXPECT_NE(list.commands[0], nullptr);
    EXPECT_EQ(list.commands[1], nullptr);
}

// Only finalBatch and tick are set, so the rest of the bytes shows what a new batch writes. A
// missing byte block is marked by a raw -1 and not by a length of 0, which keeps it apart from an
// empty block.
TEST_F(HomeCommandsTest, AnEmptyBatchCarriesItsHeadAndNoBytes) {
    CommandBatch batch;
    batch.finalBatch = true;
    batch.tick = 300;
    ByteStream stream;
    batch.encode(stream);
    ByteStream expected;
    expected.writeBoolean(true);
    expected.writeVarInt(300);
    expected.writeVarInt(0);  // checksum
    expected.writeVarInt(0);  // no commands
    expected.writeIntRaw(-1); // no byte block
    EXPECT_EQ(std::string(stream.getData(), static_cast<size_t>(stream.getLength())),
              std::string(expected.getData(), static_cast<size_t>(expected.getLength())));
}

TEST_F(HomeCommandsTest, BatchesRoundTripInOrderAndGatesSkipWhatTheyRefuse) {
    CommandBatch batch;
    batch.tick = 41;
    batch.checksum = 0;
    batch.commands.push_back(filled(SetItemGradeCommand::kType, 1));
    batch.commands.push_back(filled(ServerPremiumCurrencyCommand::kType, 2));
    batch.commands.push_back(filled(SetLastRowCommand::kType, 3));
    batch.sendExtraBytes = true;
    batch.extraBytes = {'a', 'b'};
    ByteStream stream;
    batch.encode(stream);
    // The bytes are copied out once, so that both passes below read the same batch from its start
    // with a reader of their own.
    const std::string bytes(stream.getData(), static_cast<size_t>(stream.getLength()));

    struct Case {
        bool allowServer;
        std::vector<int32_t> types;
    };
    // With server commands allowed, all three types arrive in order. Without them 202 falls out
    // and the other two keep their order.
    const Case cases[] = {{true, {522, 202, 570}}, {false, {522, 570}}};
    for (const Case& c : cases) {
        ByteStream reader(bytes.data(), static_cast<int32_t>(bytes.size()));
        CommandBatch read;
        // A command turned away by the gate is skipped and does not fail the batch.
        ASSERT_TRUE(read.decode(reader, factory(), false, c.allowServer));
        EXPECT_EQ(read.tick, 41);
        EXPECT_EQ(read.extraBytes, batch.extraBytes);
        std::vector<int32_t> types;
        for (const auto& command : read.commands) {
            types.push_back(command->getType());
        }
        EXPECT_EQ(types, c.types);
        // The skipped command's bytes must still be consumed. If they were not, 570 and the extra
        // bytes behind them would be read from the wrong place.
        EXPECT_EQ(reader.getPosition(), reader.getLength());
    }
}

TEST_F(HomeCommandsTest, ATruncatedBatchIsRefusedAndLeftEmpty) {
    CommandBatch batch;
    batch.tick = 9;
    for (int i = 0; i < 4; ++i) {
        // Takes rows 0, 13, 26 and 39 of the command table to get four different classes, so the
        // table needs at least 40 rows.
        batch.commands.push_back(filled(homeCommandTable()[static_cast<size_t>(i * 13)].typeId, i));
    }
    ByteStream stream;
    batch.encode(stream);
    for (int32_t cut = 0; cut < stream.getLength(); ++cut) {
        ByteStream reader(stream.getData(), cut);
        CommandBatch read;
        // Starts as true, so the check below fails unless decode really ran and returned false.
        bool accepted = true;
        test::errorsDuring([&] { accepted = read.decode(reader, factory(), true, true); });
        EXPECT_FALSE(accepted) << cut;
        // Commands decoded before the cut must not stay behind, or a caller could run half a
        // batch.
        EXPECT_TRUE(read.commands.empty());
    }
}

TEST_F(HomeCommandsTest, ABatchCountBeyondTheBytesIsRefused) {
    ByteStream stream;
    stream.writeBoolean(false);
    stream.writeVarInt(1);
    stream.writeVarInt(0);
    // The count claims a hundred million commands and nothing follows it. Each command takes at
    // least a byte for its type, so a count above the bytes left cannot be true.
    stream.writeVarInt(100'000'000);
    stream.rewindForReading();
    CommandBatch read;
    bool accepted = true;
    test::errorsDuring([&] { accepted = read.decode(stream, factory()); });
    EXPECT_FALSE(accepted);
}

} // namespace
} // namespace ql

namespace ql {
namespace {

// The expected bytes are written in the same pass that fills the record, so each flag is followed
// at once by its part. The order is the main row, the three optional parts, the first row, another
// row and the value.
TEST_F(HomeCommandsTest, RowSetRecordsWriteTheirOptionalPartsBehindFlags) {
    const GameData* a = home_fixture::row(23, 1);
    const GameData* b = home_fixture::row(16, 2);
    struct Case {
        bool group, list, extra;
    };
    const Case cases[] = {{false, false, false}, {true, false, true}, {true, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.group << c.list << c.extra);
        RowSetRecord record;
        record.mainRow = a;
        record.firstRow = b;
        record.value = 300;
        ByteStream expected;
        expected.writeDataReference(a);
        expected.writeBoolean(c.group);
        if (c.group) {
            record.rowGroup = std::make_unique<RowQuad>();
            record.rowGroup->value = 5;
            record.rowGroup->rows[2] = b;
            expected.writeVarInt(5);
            // Four references go out although only index 2 was set: empty places are written as
            // null references, with no count in front. The casts give the braced list a single
            // element type, which a bare nullptr would spoil.
            for (const GameData* row : {static_cast<const GameData*>(nullptr), static_cast<const GameData*>(nullptr), b,
                                        static_cast<const GameData*>(nullptr)}) {
                expected.writeDataReference(row);
            }
        }
        expected.writeBoolean(c.list);
        if (c.list) {
            record.rowList = std::make_unique<CountedRowList>();
            record.rowList->rows = {a, b};
            record.rowList->value = -1;
            // This list does carry a count, and its own value follows the rows instead of leading
            // them as in the group above.
            expected.writeVarInt(2);
            expected.writeDataReference(a);
            expected.writeDataReference(b);
            expected.writeVarInt(-1);
        }
        expected.writeBoolean(c.extra);
        if (c.extra) {
            record.extraRows = std::make_unique<std::vector<const GameData*>>(std::vector<const GameData*>{b});
            expected.writeVarInt(1);
            expected.writeDataReference(b);
        }
        expected.writeDataReference(b);
        // The test leaves this row unset. It has no flag, so it is written as a null reference and
        // not left out.
        expected.writeDataReference(nullptr);
        expected.writeVarInt(300);
        ByteStream stream;
        record.encode(stream);
        EXPECT_EQ(std::string(stream.getData(), static_cast<size_t>(stream.getLength())),
                  std::string(expected.getData(), static_cast<size_t>(expected.getLength())));
    }
    ByteStream values;
    const int32_t ints[] = {1, -2, 300};
    // The count of 2 decides and not the length of the array, so 300 must not appear in the bytes.
    writeIntValues(values, ints, 2);
    ByteStream expected;
    expected.writeVarInt(1);
    expected.writeVarInt(-2);
    EXPECT_EQ(std::string(values.getData(), static_cast<size_t>(values.getLength())),
              std::string(expected.getData(), static_cast<size_t>(expected.getLength())));
}

} // namespace
} // namespace ql
