/*
 * Checks that a DeliveryCommand survives its binary form whole, and that its JSON form carries the
 * base fields and the delivery kind. Rows travel as global ids, so encoding and decoding need a
 * resolver; the fixture installs a small one with two stand-alone rows and puts the previous one
 * back afterwards. Commands are compared through their getters, with a default-made command as the
 * reference for reset.
 */
#include <gtest/gtest.h>

#include <memory>

#include "CommandTestSupport.h"
#include "core/ByteStream.h"
#include "core/ChecksumSink.h"
#include "core/DataReference.h"
#include "core/String.h"
#include "home/DeliveryCommand.h"
#include "json/JsonNode.h"
#include "json/JsonParser.h"

namespace ql {
namespace {

using test::Bytes;
using test::errorsDuring;
using test::hex;

// Two data rows, known only by address and GlobalId.
class TwoRows : public IDataReferenceResolver {
public:
    static constexpr int32_t kIds[2] = {16'000'003, 23'000'140};

    // The address of an int slot serves as the row's identity. There is no GameData behind it, so
    // such a pointer may be compared and resolved but not read through.
    const GameData* row(int index) const { return reinterpret_cast<const GameData*>(&slots_[index]); }

    const GameData* getRowByGlobalId(int32_t globalId) const override {
        for (int i = 0; i < 2; ++i) {
            if (kIds[i] == globalId) {
                return row(i);
            }
        }
        return nullptr;
    }
    const GameData* getRowByGlobalIdInTable(int32_t globalId, int32_t table) const override {
        // Dividing the id by the factor leaves its table number; an id asked for under a different
        // table gives nullptr even if the row exists.
        return globalId / kGlobalIdTableFactor == table ? getRowByGlobalId(globalId) : nullptr;
    }
    // Whatever is not row 0 gets the second id, so only rows of this resolver may be passed in.
    int32_t getGlobalIdOfRow(const GameData& row) const override { return &row == this->row(0) ? kIds[0] : kIds[1]; }

private:
    int slots_[2] = {};
};

class DeliveryCommandTest : public ::testing::Test {
protected:
    // The resolver held before (the loaded data set's, when another suite loaded it) comes back after.
    void SetUp() override {
        previous_ = getDataReferenceResolver();
        setDataReferenceResolver(&rows_);
    }
    // The resolver is global. Without this step it would keep pointing at rows_, which is
    // destroyed with the fixture.
    void TearDown() override { setDataReferenceResolver(previous_); }

    // Rows are compared by address. That works because decoding turns the ids back into pointers
    // through the same rows_.
    static void expectSame(const DeliveryCommand& actual, const DeliveryCommand& expected) {
        EXPECT_EQ(actual.getAddedTick(), expected.getAddedTick());
        EXPECT_EQ(actual.getExecuteTick(), expected.getExecuteTick());
        EXPECT_EQ(actual.getPlayerId(), expected.getPlayerId());
        EXPECT_EQ(actual.getDeliveryKind(), expected.getDeliveryKind());
        EXPECT_EQ(actual.getAmount(), expected.getAmount());
        EXPECT_EQ(actual.getText(), expected.getText());
        EXPECT_EQ(actual.getRowA(), expected.getRowA());
        EXPECT_EQ(actual.getRowB(), expected.getRowB());
    }

    TwoRows rows_;
    const IDataReferenceResolver* previous_ = nullptr;
};

TEST_F(DeliveryCommandTest, NewCommandsAndReset) {
    DeliveryCommand plain;
    EXPECT_EQ(plain.getType(), kDeliveryCommandType);
    EXPECT_EQ(plain.getDeliveryKind(), -1);
    EXPECT_EQ(plain.getAmount(), 0);
    EXPECT_EQ(plain.getRowA(), nullptr);

    DeliveryCommand filled(23);
    filled.setAmount(8);
    filled.setText("gift");
    filled.setRowA(rows_.row(0));
    filled.setRowB(rows_.row(1));
    filled.setAddedTick(3);
    filled.setPlayerId(LongId(1, 2));
    // reset goes back to the default state and not to the constructed one: the kind becomes -1,
    // not 23 again.
    filled.reset();
    expectSame(filled, plain);
}

TEST_F(DeliveryCommandTest, WithoutRowsOrTextTheReferencesAreSingleZeros) {
    DeliveryCommand command(5);
    ByteStream stream;
    command.encode(stream);
    // The two 7F bytes are the ticks, both -1, followed by two zeros for the player id. The text
    // length takes four bytes, while each empty reference takes one, which makes twelve bytes in
    // all.
    EXPECT_EQ(hex(test::bytesOf(stream)), "7F 7F 00 00 05 00 00 00 00 00 00 00")
        << "base fields, kind 5, amount 0, empty text (length 0), two empty references";
}

TEST_F(DeliveryCommandTest, BytesRoundTrip) {
    struct Case {
        int kind;
        int amount;
        const char* text;
        int rowA; // index into rows_, -1 for none
        int rowB;
    };
    // The cases mix negative and large numbers with rows present and absent. The last one sets
    // both rows in reverse order, so exchanging the two references in encode or decode would show.
    const Case cases[] = {
        {23, 8, "", -1, -1},
        {147, -5, "a delivery note", 0, -1},
        {-1, 2'000'000'000, "x", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        DeliveryCommand original(c.kind);
        original.setAddedTick(10);
        original.setExecutionTick(12);
        original.setPlayerId(LongId(-3, 99));
        original.setAmount(c.amount);
        original.setText(c.text);
        original.setRowA(c.rowA >= 0 ? rows_.row(c.rowA) : nullptr);
        original.setRowB(c.rowB >= 0 ? rows_.row(c.rowB) : nullptr);

        ByteStream stream;
        original.encode(stream);
        // The same encode runs against a sink that serves for the checksum alone. It must agree
        // with the byte stream, or the two sides of a checksum comparison would differ for equal
        // commands.
        ChecksumSink sink;
        original.encode(sink);
        EXPECT_EQ(sink.getChecksum(), stream.getChecksum());

        stream.rewindForReading();
        DeliveryCommand copy;
        copy.decode(stream);
        EXPECT_FALSE(stream.hasFailed());
        // Reading must end exactly where writing stopped; leftover bytes would be taken for the
        // start of whatever follows in a longer stream.
        EXPECT_TRUE(stream.isAtEnd());
        expectSame(copy, original);
    }
}

TEST_F(DeliveryCommandTest, TruncatedBytesFailTheStream) {
    DeliveryCommand original(72);
    original.setText("text");
    original.setRowA(rows_.row(1));
    ByteStream whole;
    original.encode(whole);
    const Bytes bytes = test::bytesOf(whole);
    // Tries every proper prefix, from no bytes up to one short of the whole. Row B is unset and
    // written last as a single zero, so even the longest prefix lacks a field and must fail.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        SCOPED_TRACE(cut);
        ByteStream stream = test::readerOf(Bytes(bytes.begin(), bytes.begin() + static_cast<long>(cut)));
        DeliveryCommand copy;
        copy.decode(stream);
        EXPECT_TRUE(stream.hasFailed());
    }
}

TEST_F(DeliveryCommandTest, JsonFormAddsTheDeliveryKind) {
    DeliveryCommand command;
    std::unique_ptr<JsonObject> json = command.toJson();
    // Amount, text and rows do not appear in the JSON form, so the round trip below compares only
    // the kind and base fields.
    EXPECT_EQ(JsonNode::toText(json.get()),
              String(R"({"tick":-1,"executeTick":-1,"playerIdHigh":0,"playerIdLow":0,"deliveryKind":-1})"));

    DeliveryCommand original(117);
    original.setAddedTick(4);
    original.setPlayerId(LongId(5, 6));
    std::unique_ptr<JsonObject> parsed(parseJsonObject(JsonNode::toText(original.toJson().get())));
    ASSERT_NE(parsed, nullptr);
    DeliveryCommand copy;
    EXPECT_EQ(errorsDuring([&] { copy.fromJson(*parsed); }), 0);
    EXPECT_EQ(copy.getDeliveryKind(), 117);
    EXPECT_EQ(copy.getAddedTick(), 4);
    EXPECT_EQ(copy.getPlayerId(), LongId(5, 6));
}

TEST_F(DeliveryCommandTest, AMissingDeliveryKindIsReportedAndLeftAsItWas) {
    std::unique_ptr<JsonObject> payload(
        parseJsonObject(String(R"({"tick":1,"executeTick":2,"playerIdHigh":3,"playerIdLow":4})")));
    DeliveryCommand command(9);
    // One error is reported for the missing key, yet the base fields are still taken over: the
    // execute tick becomes 2 while the kind keeps its 9.
    EXPECT_EQ(errorsDuring([&] { command.fromJson(*payload); }), 1);
    EXPECT_EQ(command.getDeliveryKind(), 9);
    EXPECT_EQ(command.getExecuteTick(), 2);
}

} // namespace
} // namespace ql
