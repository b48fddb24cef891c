/*
 * Checks that commands survive the trip from object to bytes or JSON and back, and that bad input
 * is refused in a predictable way. Small command classes are registered in a factory owned by the
 * fixture, and the tests create, decode and parse through it. A command is written as its type id
 * followed by its fields with no length in front, so decoding has to read exactly what encoding
 * wrote. Many checks pair a result with the number of errors logged while it was made. The
 * diagnostics setting is static and outlives a test, so a test that switches it has to switch it
 * back.
 */
#include <gtest/gtest.h>

#include <climits>
#include <memory>

#include "CommandTestSupport.h"
#include "core/ByteStream.h"
#include "core/ChecksumSink.h"
#include "core/String.h"
#include "home/Command.h"
#include "home/CommandFactory.h"
#include "json/JsonNode.h"
#include "json/JsonParser.h"

namespace ql {
namespace {

using test::Bytes;
using test::errorsDuring;
using test::hex;

// --- command types of these tests ---

// A client command with the base fields only.
class PlainCommand : public Command {
public:
    static constexpr int kType = 509;
    // The tests build, encode and decode commands but do not run them, so execute has nothing to
    // do here.
    int execute(HomeLogic&, int, int) override { return 0; }
    int getType() const override { return kType; }
};

// A client command with fields of its own after the base; a negative count is refused on decoding.
class CountedCommand : public Command {
public:
    static constexpr int kType = 530;
    int count = 0;
    String label;

    int execute(HomeLogic&, int, int) override { return 0; }
    int getType() const override { return kType; }
    void reset() override {
        // The base part has to be reset here too; without this call the old ticks and player id
        // would stay after a reset.
        Command::reset();
        count = 0;
        label.clearToEmpty();
    }
    void encode(ChecksumSink& stream) const override {
        // Base fields go first, and decode reads in the same order. A ByteStream can be passed as
        // the sink as well as a plain ChecksumSink, so this one override yields both the bytes and
        // the checksum.
        Command::encode(stream);
        stream.writeVarInt(count);
        stream.writeString(label);
    }
    void decode(ByteStream& stream) override {
        Command::decode(stream);
        count = stream.readVarInt();
        // A claimed length above the limit makes the stream fail, so a few bad bytes cannot ask
        // for a huge string.
        label = stream.readString(kMaxStringLength);
        // The check waits until the label is read too. Refusing earlier would leave the label's
        // bytes in the stream, and the next command would start in the middle of this one. The
        // command is marked as failed, not the stream, which stays usable.
        if (count < 0) {
            markDecodeFailed();
        }
    }
};

// A server command (types 200..499 are gated on decoding).
class ServerNoteCommand : public Command {
public:
    static constexpr int kType = 205;
    int execute(HomeLogic&, int, int) override { return 0; }
    int getType() const override { return kType; }
};

// Answers a type id other than the one it is registered under.
class MislabelledCommand : public Command {
public:
    int execute(HomeLogic&, int, int) override { return 0; }
    // The registration test claims 601 for this class. It is kept out of kTestCommands because its
    // row would be refused and SetUp would fail.
    int getType() const override { return 600; }
};

// The fixture tests that count registrations expect 3, one for each row here, so a new row means
// changing them too.
constexpr CommandRegistration kTestCommands[] = {
    {PlainCommand::kType, &createCommandOf<PlainCommand>},
    {CountedCommand::kType, &createCommandOf<CountedCommand>},
    {ServerNoteCommand::kType, &createCommandOf<ServerNoteCommand>},
};

class CommandFactoryTest : public ::testing::Test {
protected:
    // ASSERT in SetUp keeps the test body from running against a factory that lacks some of its
    // types.
    void SetUp() override { ASSERT_TRUE(factory_.registerTypes(kTestCommands)); }

    // A command of the type with the given base values.
    std::unique_ptr<Command> make(int type, int tick, int executeTick, LongId id) {
        // The type has to be registered: create returns null for other ids, and the setters below
        // are called without a check.
        std::unique_ptr<Command> command = factory_.create(type);
        command->setAddedTick(tick);
        command->setExecutionTick(executeTick);
        command->setPlayerId(id);
        return command;
    }

    // The result starts with the type id, so it is the complete input that decodeCommand expects.
    static Bytes encoded(const Command& command) {
        ByteStream stream;
        CommandFactory::writeCommand(stream, command);
        return test::bytesOf(stream);
    }

    // Each test gets a new fixture object and so a new factory; registrations made in one test do
    // not reach another.
    CommandFactory factory_;
};

// Compares the type and the base fields only. What a subclass adds, such as count and label, has
// to be compared by the caller.
void expectSameBase(const Command& actual, const Command& expected) {
    EXPECT_EQ(actual.getType(), expected.getType());
    EXPECT_EQ(actual.getAddedTick(), expected.getAddedTick());
    EXPECT_EQ(actual.getExecuteTick(), expected.getExecuteTick());
    EXPECT_EQ(actual.getPlayerId(), expected.getPlayerId());
}

// --- the base form ---

TEST_F(CommandFactoryTest, NewCommandHasUnsetTicksAndNoPlayer) {
    std::unique_ptr<Command> command = factory_.create(PlainCommand::kType);
    ASSERT_NE(command, nullptr);
    // 509 is 7 * 64 + 61. The first byte holds the low six bits, 61 (3D), plus the 80 bit that
    // says more follows, which gives BD; the next byte holds the 7. In 7F the 40 bit marks a
    // negative number, so -1 takes a single byte.
    EXPECT_EQ(hex(encoded(*command)), "BD 07 7F 7F 00 00") << "type 509, then -1, -1, 0, 0 as varints";

    std::unique_ptr<JsonObject> json = command->toJson();
    // The text is compared as a whole, which fixes the member names, their order and the split of
    // the player id into two numbers.
    EXPECT_EQ(JsonNode::toText(json.get()), String(R"({"tick":-1,"executeTick":-1,"playerIdHigh":0,"playerIdLow":0})"));
}

TEST_F(CommandFactoryTest, ResetRestoresTheInitialFields) {
    std::unique_ptr<Command> command = make(PlainCommand::kType, 4, 5, LongId(6, 7));
    command->reset();
    // A newly created command is the reference, so this test holds even if the initial values
    // change.
    expectSameBase(*command, *factory_.create(PlainCommand::kType));
}

TEST_F(CommandFactoryTest, BytesRoundTripEveryType) {
    struct Case {
        int type;
        int tick;
        int executeTick;
        LongId id;
    };
    // The values sit at edges: INT_MIN and INT_MAX are the ends of the range, and 63 is the
    // largest number that fits the six value bits of a varint's first byte, while 64 needs a
    // second byte.
    const Case cases[] = {
        {PlainCommand::kType, 1, 1, LongId(0, 1)},
        {PlainCommand::kType, 0, 200, LongId(-1, -1)},
        {CountedCommand::kType, INT_MAX, INT_MIN, LongId(INT_MIN, INT_MAX)},
        {ServerNoteCommand::kType, -1, 63, LongId(64, -64)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        std::unique_ptr<Command> original = make(c.type, c.tick, c.executeTick, c.id);
        if (c.type == CountedCommand::kType) {
            // The cast is valid because the factory made this object for CountedCommand's id.
            static_cast<CountedCommand&>(*original).count = 12345;
            static_cast<CountedCommand&>(*original).label = "twelve";
        }
        ByteStream stream;
        CommandFactory::writeCommand(stream, *original);
        ChecksumSink sink;
        CommandFactory::writeCommand(sink, *original);
        EXPECT_EQ(sink.getChecksum(), stream.getChecksum()) << "one encoder serves bytes and checksums";

        stream.rewindForReading();
        std::unique_ptr<Command> copy = factory_.decodeCommand(stream, true, true);
        ASSERT_NE(copy, nullptr);
        expectSameBase(*copy, *original);
        // Being at the end shows that decode read as many bytes as encode wrote; a leftover byte
        // would be taken for the next command's type id.
        EXPECT_TRUE(stream.isAtEnd());
        EXPECT_FALSE(stream.hasFailed());
        if (c.type == CountedCommand::kType) {
            EXPECT_EQ(static_cast<CountedCommand&>(*copy).count, 12345);
            EXPECT_EQ(static_cast<CountedCommand&>(*copy).label, String("twelve"));
        }
    }
}

TEST_F(CommandFactoryTest, CommandsFollowEachOtherInOneStream) {
    ByteStream stream;
    // CountedCommand goes first so that its extra fields lie between the two commands. If decode
    // missed one of them, the second type id would be read from the wrong place.
    CommandFactory::writeCommand(stream, *make(CountedCommand::kType, 3, 4, LongId(1, 2)));
    CommandFactory::writeCommand(stream, *make(PlainCommand::kType, 5, 6, LongId(7, 8)));
    stream.rewindForReading();
    std::unique_ptr<Command> first = factory_.decodeCommand(stream, true, true);
    std::unique_ptr<Command> second = factory_.decodeCommand(stream, true, true);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->getType(), CountedCommand::kType);
    EXPECT_EQ(second->getType(), PlainCommand::kType);
    EXPECT_EQ(second->getPlayerId(), LongId(7, 8));
    EXPECT_TRUE(stream.isAtEnd());
}

TEST_F(CommandFactoryTest, TruncatedInputFailsAtEveryCut) {
    std::unique_ptr<Command> original = make(CountedCommand::kType, 1000, 2000, LongId(123456, -654321));
    static_cast<CountedCommand&>(*original).count = 77;
    static_cast<CountedCommand&>(*original).label = "a label";
    const Bytes whole = encoded(*original);
    // Runs from an empty input to one byte short of the whole, so the cuts fall between fields as
    // well as inside them. Even a cut within the label, the last field, must not give a partly
    // filled command.
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        SCOPED_TRACE(cut);
        ByteStream stream = test::readerOf(Bytes(whole.begin(), whole.begin() + static_cast<long>(cut)));
        EXPECT_EQ(factory_.decodeCommand(stream, true, true), nullptr);
        EXPECT_TRUE(stream.hasFailed()) << "the failure stays for the caller, who drops the unit";
    }
}

TEST_F(CommandFactoryTest, MalformedBytesGiveNull) {
    // In the second row 92 08 is 530 (18 + 8 * 64), then come the base fields -1, -1, 0, 0 and a
    // count of 0. The last four bytes are the label length, 7FFFFFFF.
    const Bytes cases[] = {
        {0xFF, 0xFF, 0xFF},                                     // a type id varint cut off by the end
        {0x92, 0x08, 0x7F, 0x7F, 0x00, 0x00, 0x00, 0x7F, 0xFF, 0xFF, 0xFF}, // 530, a label length past the limit
    };
    for (const Bytes& bytes : cases) {
        SCOPED_TRACE(hex(bytes));
        ByteStream stream = test::readerOf(bytes);
        EXPECT_EQ(factory_.decodeCommand(stream, true, true), nullptr);
        EXPECT_TRUE(stream.hasFailed());
    }
}

TEST_F(CommandFactoryTest, ACommandThatRefusesWhatItReadIsDropped) {
    std::unique_ptr<Command> original = make(CountedCommand::kType, 1, 1, LongId());
    // -3 is encoded like any other number; it is CountedCommand::decode that refuses it. The
    // caller can tell this case from broken bytes by the state of the stream.
    static_cast<CountedCommand&>(*original).count = -3;
    ByteStream stream;
    CommandFactory::writeCommand(stream, *original);
    stream.rewindForReading();
    EXPECT_EQ(factory_.decodeCommand(stream, true, true), nullptr);
    EXPECT_FALSE(stream.hasFailed()) << "the bytes were sound; the class refused them";
}

TEST_F(CommandFactoryTest, GatesRefuseServerCommandsAfterReadingThemWhole) {
    ByteStream stream;
    // 205 lies in the gated range and 530 does not, so with the last argument false the first is
    // refused and the second passes.
    CommandFactory::writeCommand(stream, *make(ServerNoteCommand::kType, 1, 2, LongId(3, 4)));
    CommandFactory::writeCommand(stream, *make(CountedCommand::kType, 5, 6, LongId(7, 8)));
    stream.rewindForReading();
    EXPECT_EQ(factory_.decodeCommand(stream, true, false), nullptr);
    EXPECT_FALSE(stream.hasFailed());
    std::unique_ptr<Command> next = factory_.decodeCommand(stream, true, false);
    ASSERT_NE(next, nullptr) << "the command after a refused one is read from its own first byte";
    EXPECT_EQ(next->getAddedTick(), 5);

    // Goes back to the server command, now with its own gate open and the delivery gate closed.
    stream.resetRead();
    EXPECT_NE(factory_.decodeCommand(stream, false, true), nullptr) << "the delivery gate is for ids of 1000 and above";
}

TEST_F(CommandFactoryTest, UnknownTypeIdsInBytesGiveNull) {
    const int ids[] = {0, 210, 500, 999, 1000, -1};
    for (int id : ids) {
        SCOPED_TRACE(id);
        ByteStream stream;
        // An id and one more value are enough input: with no class to create, there are no further
        // fields to decode.
        stream.writeVarInt(id);
        stream.writeVarInt(-1);
        stream.rewindForReading();
        std::unique_ptr<Command> command;
        EXPECT_EQ(errorsDuring([&] { command = factory_.decodeCommand(stream, true, true); }), 1);
        EXPECT_EQ(command, nullptr);
    }
}

TEST_F(CommandFactoryTest, AMissingTickIsLoggedButTheCommandKept) {
    // Only the growth of the count is compared, as earlier tests may have logged too. The checks
    // below use EXPECT because a failed ASSERT would return with the stdout capture still running.
    const int debugBefore = getDebugLogCount();
    ByteStream stream;
    CommandFactory::writeCommand(stream, *make(PlainCommand::kType, -1, 5, LongId()));
    CommandFactory::writeCommand(stream, *make(ServerNoteCommand::kType, -1, 5, LongId()));
    stream.rewindForReading();
    ::testing::internal::CaptureStdout();
    EXPECT_NE(factory_.decodeCommand(stream, true, true), nullptr);
    EXPECT_EQ(getDebugLogCount(), debugBefore + 1);
    EXPECT_NE(factory_.decodeCommand(stream, true, true), nullptr);
    EXPECT_EQ(getDebugLogCount(), debugBefore + 1) << "server commands come without a tick";
    ::testing::internal::GetCapturedStdout();
}

// --- the JSON form ---

TEST_F(CommandFactoryTest, JsonEnvelopeHasTheStoredForm) {
    JsonObject envelope;
    CommandFactory::toJson(envelope, *make(PlainCommand::kType, 7, 9, LongId(-2, INT_MAX)));
    // The type stands beside the body, not inside it, since fromJson has to choose the class
    // before it can fill any fields.
    EXPECT_EQ(JsonNode::toText(&envelope),
              String(R"({"type":509,"body":{"tick":7,"executeTick":9,"playerIdHigh":-2,"playerIdLow":2147483647}})"));
}

TEST_F(CommandFactoryTest, JsonRoundTripThroughText) {
    const int types[] = {PlainCommand::kType, CountedCommand::kType, ServerNoteCommand::kType};
    for (int type : types) {
        SCOPED_TRACE(type);
        // INT_MIN and INT_MAX have to survive being written as text and parsed again.
        // CountedCommand adds nothing to the JSON form, so count and label are not part of this
        // round trip.
        std::unique_ptr<Command> original = make(type, 42, INT_MIN, LongId(INT_MAX, -7));
        JsonObject envelope;
        CommandFactory::toJson(envelope, *original);
        std::unique_ptr<JsonObject> parsed(parseJsonObject(JsonNode::toText(&envelope)));
        ASSERT_NE(parsed, nullptr);
        std::unique_ptr<Command> copy;
        EXPECT_EQ(errorsDuring([&] { copy = factory_.fromJson(*parsed); }), 0);
        ASSERT_NE(copy, nullptr);
        expectSameBase(*copy, *original);
    }
}

TEST_F(CommandFactoryTest, MissingPayloadMembersAreReportedOneByOne) {
    struct Case {
        const char* body;
        int errors;
        int tick;
        int executeTick;
        LongId id;
    };
    // Each missing or wrongly typed member costs one error and leaves its field at the initial
    // value. In the third row the tick is a string, so it stays -1 while the others are filled.
    // The halves of the player id are read separately: a low half alone gives (0, 4).
    const Case cases[] = {
        {R"({"playerIdHigh":3,"playerIdLow":4})", 2, -1, -1, LongId(3, 4)},
        {R"({"tick":1,"executeTick":2,"playerIdLow":4})", 1, 1, 2, LongId(0, 4)},
        {R"({"tick":"1","executeTick":2,"playerIdHigh":3,"playerIdLow":4})", 1, -1, 2, LongId(3, 4)},
        {R"({})", 4, -1, -1, LongId()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        std::unique_ptr<JsonObject> envelope(parseJsonObject(String(R"({"type":509,"body":)") + c.body + "}"));
        ASSERT_NE(envelope, nullptr);
        std::unique_ptr<Command> command;
        EXPECT_EQ(errorsDuring([&] { command = factory_.fromJson(*envelope); }), c.errors);
        ASSERT_NE(command, nullptr) << "a partly filled command is still returned";
        EXPECT_EQ(command->getAddedTick(), c.tick);
        EXPECT_EQ(command->getExecuteTick(), c.executeTick);
        EXPECT_EQ(command->getPlayerId(), c.id);
    }
}

TEST_F(CommandFactoryTest, BadEnvelopesGiveNull) {
    struct Case {
        const char* text;
        int errors;
    };
    // A type is neither guessed when absent nor converted from a string. The rows with 210 and
    // 1000 give their one error only while diagnostics is on.
    const Case cases[] = {
        {R"({"body":{}})", 1},                    // no type
        {R"({"type":"509","body":{}})", 1},       // a type of another kind
        {R"({"type":210,"body":{}})", 1},         // an id without a class
        {R"({"type":1000,"body":{}})", 1},        // the delivery command
        {R"({"type":4294967805,"body":{}})", 1},  // beyond 32 bits (its low half would be 509)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::unique_ptr<JsonObject> envelope(parseJsonObject(String(c.text)));
        ASSERT_NE(envelope, nullptr);
        std::unique_ptr<Command> command;
        EXPECT_EQ(errorsDuring([&] { command = factory_.fromJson(*envelope); }), c.errors);
        EXPECT_EQ(command, nullptr);
    }
}

TEST_F(CommandFactoryTest, WithoutABodyTheCommandKeepsItsInitialFields) {
    std::unique_ptr<JsonObject> envelope(parseJsonObject(String(R"({"type":530})")));
    std::unique_ptr<Command> command;
    // A missing body is accepted in silence, unlike the empty body {} in the test of missing
    // members, which gives four errors.
    EXPECT_EQ(errorsDuring([&] { command = factory_.fromJson(*envelope); }), 0);
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->getType(), CountedCommand::kType);
    EXPECT_EQ(command->getAddedTick(), -1);
    EXPECT_EQ(command->getExecuteTick(), -1);
}

// --- the registration table ---

TEST_F(CommandFactoryTest, CreatesEveryRegisteredTypeAndNothingElse) {
    EXPECT_EQ(factory_.getRegisteredCount(), 3);
    for (const CommandRegistration& row : kTestCommands) {
        std::unique_ptr<Command> command = factory_.create(row.typeId);
        ASSERT_NE(command, nullptr);
        EXPECT_EQ(command->getType(), row.typeId);
    }
    // Gaps between the registered ids, ids from 1000 up and negative ones down to INT_MIN all have
    // to end the same way, with one error and null.
    const int unknown[] = {210, 500, 999, 1000, 1001, -5, INT_MIN};
    for (int id : unknown) {
        SCOPED_TRACE(id);
        std::unique_ptr<Command> command;
        EXPECT_EQ(errorsDuring([&] { command = factory_.create(id); }), 1);
        EXPECT_EQ(command, nullptr);
    }
}

// Ids without a class are reported only under the diagnostics setting, once, whether created or decoded.
TEST_F(CommandFactoryTest, UnknownIdsAreReportedOnlyUnderDiagnostics) {
    struct Case {
        bool diagnostics;
        int created, decoded;
    };
    // The setting changes only the reporting; null comes back in both cases.
    for (const Case c : {Case{true, 1, 1}, Case{false, 0, 0}}) {
        SCOPED_TRACE(c.diagnostics);
        CommandFactory::setDiagnostics(c.diagnostics);
        for (int id : {210, 1000}) {
            std::unique_ptr<Command> command;
            EXPECT_EQ(errorsDuring([&] { command = factory_.create(id); }), c.created) << id;
            EXPECT_EQ(command, nullptr);
            ByteStream stream;
            stream.writeVarInt(id);
            stream.rewindForReading();
            EXPECT_EQ(errorsDuring([&] { command = factory_.decodeCommand(stream, true, true); }), c.decoded) << id;
            EXPECT_EQ(command, nullptr);
        }
    }
    // Left off, the setting would make tests that run later and expect an error for an unknown id
    // count 0. The loops above use EXPECT throughout, so a failed check still gets here.
    CommandFactory::setDiagnostics(true);
}

TEST_F(CommandFactoryTest, RegistrationRefusesClaimsThatWouldClash) {
    struct Case {
        const char* what;
        int typeId;
        CommandCreator create;
    };
    // In the third row the creator itself looks valid; the clash shows only in the type id its
    // command answers, 600 against the claimed 601.
    const Case cases[] = {
        {"an id already taken", PlainCommand::kType, &createCommandOf<CountedCommand>},
        {"the same class again", CountedCommand::kType, &createCommandOf<CountedCommand>},
        {"a creator answering another id", 601, &createCommandOf<MislabelledCommand>},
        {"no creator", 602, nullptr},
        {"the delivery command id", kDeliveryCommandType, &createCommandOf<PlainCommand>},
        {"a negative id", -1, &createCommandOf<PlainCommand>},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts as true so that the false checked below has to come from the call.
        bool accepted = true;
        EXPECT_EQ(errorsDuring([&] { accepted = factory_.registerType(c.typeId, c.create); }), 1);
        EXPECT_FALSE(accepted);
    }
    EXPECT_EQ(factory_.getRegisteredCount(), 3);
    // Had the later claim on 509 replaced the first, this would answer 530.
    EXPECT_EQ(factory_.create(PlainCommand::kType)->getType(), PlainCommand::kType) << "the first claim stays";
    EXPECT_FALSE(factory_.isRegistered(601));
}

TEST(CommandFactoryTableTest, ATableWithADuplicateRegistersTheRestAndSaysSo) {
    // The third row repeats the first. It is refused with one error, the row after it is still
    // registered, and 3 of the 4 rows count. The test needs a factory without the fixture, where
    // all these ids are already taken.
    const CommandRegistration table[] = {
        {PlainCommand::kType, &createCommandOf<PlainCommand>},
        {ServerNoteCommand::kType, &createCommandOf<ServerNoteCommand>},
        {PlainCommand::kType, &createCommandOf<PlainCommand>},
        {CountedCommand::kType, &createCommandOf<CountedCommand>},
    };
    CommandFactory factory;
    bool accepted = true;
    EXPECT_EQ(errorsDuring([&] { accepted = factory.registerTypes(table); }), 1);
    EXPECT_FALSE(accepted);
    EXPECT_EQ(factory.getRegisteredCount(), 3);
    EXPECT_TRUE(factory.isRegistered(CountedCommand::kType));
}

TEST(CommandFactoryTableTest, TheProcessWideFactoryIsOneObject) {
    EXPECT_EQ(&CommandFactory::getInstance(), &CommandFactory::getInstance());
}

} // namespace
} // namespace ql
