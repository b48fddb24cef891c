/*
 * Checks that catalogue records which hold typed structures, such as NamedRowRefs or PlayerInfo,
 * read and write the wire bytes of those structures. Accessors like namedRowRefs give a pointer to
 * the structure inside a record, so tests fill it there, encode the record with bytesOf and decode
 * the bytes into a second record with decodeInto. Whole messages go through makeCatalogueMessage,
 * setBody and decode in the same way. Other tests look at what happens around the bytes: refused
 * input, deep copies and the debug line for a decoded record.
 */
#include "net/EmbeddedHomeRecord.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/ByteStream.h"
#include "core/Log.h"
#include "net/CatalogueMessage.h"
#include "net/CatalogueRecords.h"

namespace ql {
namespace {

// The bytes are copied out because the stream ends with this function.
std::vector<uint8_t> bytesOf(const FieldRecord& record) {
    ByteStream out(16);
    record.encode(out);
    const auto* data = reinterpret_cast<const uint8_t*>(out.getData());
    return std::vector<uint8_t>(data, data + out.getLength());
}

// Passes on decode's own answer and does not check for leftover bytes; a test that cares about
// those has to compare the contents.
bool decodeInto(FieldRecord& record, const std::vector<uint8_t>& bytes) {
    ByteStream in(bytes.data(), static_cast<int32_t>(bytes.size()));
    return record.decode(in);
}

// Pins the layout byte by byte: a four-byte name length, the name, then value, rowA, rowB and
// index, one byte each for small numbers.
TEST(EmbeddedHomeRecordTest, NamedRowRefsTravelsInTheHomeRecordsOwnForm) {
    FieldRecord holder(records::kNamedRowRefs);
    ASSERT_NE(namedRowRefs(holder), nullptr);
    // The name is held by value: even an empty one goes out as a length, never as none.
    EXPECT_EQ(bytesOf(holder), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0x7f}));
    // The least a record can take is 4 bytes for the length and 4 numbers of one byte each. It
    // equals the size of the default record above.
    EXPECT_EQ(minimumWireBytes(records::kNamedRowRefs), 8);

    // A reference into holder, not a copy: what is set here is what bytesOf(holder) writes next.
    // The two rows are left alone, hence the two zeros between 5 and 2.
    NamedRowRefs& refs = *namedRowRefs(holder);
    refs.name = "Ann";
    refs.value = 5;
    refs.index = 2;
    const std::vector<uint8_t> sent = bytesOf(holder);
    EXPECT_EQ(sent, (std::vector<uint8_t>{0, 0, 0, 3, 'A', 'n', 'n', 5, 0, 0, 2}));

    FieldRecord received(records::kNamedRowRefs);
    ASSERT_TRUE(decodeInto(received, sent));
    // The comparison is by content, as the two records were built separately.
    EXPECT_TRUE(received == holder);
    EXPECT_EQ(namedRowRefs(received)->name.view(), "Ann");
    EXPECT_NE(received.toString().view().find("Ann"), std::string_view::npos) << received.toString().c_str();
}

// A length of four 0xff bytes stands for no name at all, which differs from a name of length 0.
// The text reads as empty in both cases, so nameAbsent has to remember the difference; without it
// the record would go back out with four zero bytes.
TEST(EmbeddedHomeRecordTest, NoneForANameReadsAsTheHeldNameAndGoesBackOutAsNone) {
    FieldRecord holder(records::kNamedRowRefs);
    ASSERT_TRUE(decodeInto(holder, {0xff, 0xff, 0xff, 0xff, 1, 2, 3, 4}));
    const NamedRowRefs& refs = *namedRowRefs(holder);
    EXPECT_EQ(refs.name.view(), "");
    EXPECT_EQ(refs.value, 1);
    EXPECT_EQ(refs.rowA, 2);
    EXPECT_EQ(refs.rowB, 3);
    EXPECT_EQ(refs.index, 4);
    EXPECT_TRUE(refs.nameAbsent);
    EXPECT_EQ(bytesOf(holder), (std::vector<uint8_t>{0xff, 0xff, 0xff, 0xff, 1, 2, 3, 4}));
}

// Decoding is all or nothing. The name "Bo" gives 4 + 2 + 4 = 10 bytes, and each of the ten
// shorter prefixes, the empty one included, must be refused and leave the record equal to a
// default one.
TEST(EmbeddedHomeRecordTest, ATruncatedRecordIsRefusedAndCopiesAreDeep) {
    FieldRecord holder(records::kNamedRowRefs);
    namedRowRefs(holder)->name = "Bo";
    const std::vector<uint8_t> sent = bytesOf(holder);
    const FieldRecord defaults(records::kNamedRowRefs);
    for (size_t cut = 0; cut < sent.size(); ++cut) {
        FieldRecord received(records::kNamedRowRefs);
        EXPECT_FALSE(decodeInto(received, std::vector<uint8_t>(sent.begin(), sent.begin() + cut))) << cut;
        EXPECT_TRUE(received == defaults) << cut;
    }
    // The original is changed after the copy was made; a shared structure would show "changed" in
    // both.
    FieldRecord copy = holder;
    namedRowRefs(holder)->name = "changed";
    EXPECT_EQ(namedRowRefs(copy)->name.view(), "Bo");
    // Another record has no row references to give.
    FieldRecord other(records::kLongPair);
    // The accessor answers null for a record of another shape, so a caller that is not sure of the
    // shape must check before it dereferences.
    EXPECT_EQ(namedRowRefs(other), nullptr);
}

// Copies the matching lines into strings of its own, so they can be checked after the listener has
// been taken out again.
struct LineCollector final : IDebugLogListener {
    std::vector<std::string> lines;
    // Only the lines about decoded id-and-values records (the stream reports its own failures too).
    void onLogLine(const String& text, uint32_t) override {
        if (text.view().find("NamedIdValues") != std::string_view::npos) {
            lines.emplace_back(text.view());
        }
    }
};

// The same collector listens to a whole and a cut decode, and exactly one line must remain at the
// end. Its text shows that it came from the whole one.
TEST(EmbeddedHomeRecordTest, ADecodedIdValuesRecordLeavesOneDebugLineAndARefusedOneNone) {
    FieldRecord holder(records::kNamedIdValues);
    NamedIdValues& sent = *namedIdValues(holder);
    sent.refs = std::make_unique<NamedRowRefs>();
    sent.id = std::make_unique<LongId>(4, 9);
    sent.values = {1, -2, 3};
    // Encoded before the collector is installed, so a line caused by writing could not be counted.
    const std::vector<uint8_t> bytes = bytesOf(holder);

    LineCollector collector;
    // The listener is shared by the whole process. It is put back before the first assertion,
    // because a failing ASSERT returns at once and would leave a pointer to a collector that no
    // longer exists.
    IDebugLogListener* previous = getDebugLogListener();
    setDebugLogListener(&collector);
    FieldRecord received(records::kNamedIdValues);
    const bool whole = decodeInto(received, bytes);
    FieldRecord cut(records::kNamedIdValues);
    // One byte short is enough: the record fails at its very end, after nearly everything has been
    // read, and still must not log.
    const bool partial = decodeInto(cut, std::vector<uint8_t>(bytes.begin(), bytes.end() - 1));
    setDebugLogListener(previous);

    EXPECT_TRUE(whole);
    EXPECT_FALSE(partial);
    ASSERT_EQ(collector.lines.size(), 1u);
    EXPECT_NE(collector.lines[0].find("id 4-9 values 1, -2, 3"), std::string::npos) << collector.lines[0];
}

// The body is written by PlayerInfo itself and read through the catalogue message, so both have to
// agree on the layout. A round trip through one of them alone would miss an error made the same
// way in both directions.
TEST(EmbeddedHomeRecordTest, ABodyReadsTheProfileThatPlayerInfoWrites) {
    PlayerInfo info;
    info.id = std::make_unique<LongId>(4, 9);
    info.texts[2] = std::make_unique<String>("three");
    info.values[4] = 55;
    info.groupId = std::make_unique<LongId>(1, 2);
    info.groupName = std::make_unique<String>("crew");
    info.rowRefs = std::make_unique<NamedRowRefs>();
    info.rowRefs->name = "Ann";
    info.moreValues[3] = -4;
    ByteStream body(64);
    // The message has a boolean ahead of the profile; leaving it out would shift everything after
    // it by a byte.
    body.writeBoolean(false); // silent
    info.encode(body);

    auto message = makeCatalogueMessage(20106);
    message->setBody(body.getData(), body.getLength());
    ASSERT_TRUE(message->decode());
    // Nothing may be left over. A field missing from the reading side could otherwise go unnoticed
    // at the end of the body.
    EXPECT_EQ(message->stream().getRemainingBytes(), 0);
    PlayerInfo& received = *playerProfile(message->fields().record("info"));
    ASSERT_NE(received.texts[2], nullptr);
    EXPECT_EQ(received.texts[2]->view(), "three");
    // An entry that was never set arrives as null, not as an empty text.
    EXPECT_EQ(received.texts[0], nullptr);
    EXPECT_EQ(received.values[4], 55);
    ASSERT_NE(received.groupName, nullptr);
    EXPECT_EQ(received.groupName->view(), "crew");
    ASSERT_NE(received.rowRefs, nullptr);
    EXPECT_EQ(received.rowRefs->name.view(), "Ann");
    EXPECT_EQ(received.moreValues[3], -4);

    // A copy is deep and keeps what the wire does not carry.
    received.label = "mine";
    auto copy = makeCatalogueMessage(20106);
    ASSERT_TRUE(copy->copyFrom(*message));
    // Replaced after copyFrom, so the copy still showing "crew" proves that it owns its own text.
    received.groupName = std::make_unique<String>("changed");
    const PlayerInfo& copied = *playerProfile(copy->fields().record("info"));
    EXPECT_EQ(copied.label.view(), "mine");
    EXPECT_EQ(copied.groupName->view(), "crew");
}

} // namespace
} // namespace ql

namespace ql {
namespace {

// Tests both sides of the limit: 60 bytes are taken unchanged, while 61 make the whole message
// fail instead of cutting the name.
TEST(EmbeddedHomeRecordTest, AGroupNameLongerThanSixtyBytesIsNotTaken) {
    for (int length : {60, 61}) {
        auto message = makeCatalogueMessage(22160);
        message->fields().setNumber("kind", 1);
        GroupSummary& sent = *groupSummary(message->fields().append("entries"));
        sent.name = std::make_unique<String>(String(std::string(static_cast<size_t>(length), 'x').c_str()));
        sent.values[6] = 7;
        message->encode();
        auto received = makeCatalogueMessage(22160);
        received->setBody(message->stream().getData(), message->stream().getLength());
        const bool ok = received->decode();
        if (length == 60) {
            ASSERT_TRUE(ok);
            const GroupSummary& summary = *groupSummary(received->fields().at("entries").records.at(0));
            ASSERT_NE(summary.name, nullptr);
            EXPECT_EQ(summary.name->length(), 60);
            EXPECT_EQ(summary.values[6], 7);
        } else {
            EXPECT_FALSE(ok);
        }
    }
}

} // namespace
} // namespace ql

namespace ql {
namespace {

// The records that 24589 (its invitation) and 20199 (each of its items) carry are the holders' wire forms:
// the same bytes read through the catalogue's shapes and through Message24589Data / Message20199Data give
// the same first member and the same profile.
TEST(EmbeddedHomeRecordTest, TheInvitationAndTheItemsAreTheHoldersWireForms) {
    PlayerInfo info;
    info.id = std::make_unique<LongId>(3, 8);
    info.texts[0] = std::make_unique<String>("Ann");
    info.values[1] = 6;
    struct Case {
        int32_t type;
        bool item;
    };
    for (const Case& c : {Case{24589, false}, Case{20199, true}}) {
        SCOPED_TRACE(c.type);
        ByteStream holder(64); // the holder's form: the first member, then the profile
        if (c.item) {
            // A negative number shows that the sign survives in both readings.
            holder.writeInt(-42);
        } else {
            // The id goes out as two ints, high part first, and must come back as LongId(5, 9).
            holder.writeInt(5);
            holder.writeInt(9);
        }
        info.encode(holder);
        ByteStream body(80);
        if (c.item) {
            // The count before the items is a full four-byte int, whereas the kind before the
            // invitation is a variable-length one. Mixing them up would misplace the holder bytes
            // that follow.
            body.writeInt(1); // one item
        } else {
            body.writeVarInt(1); // kind
        }
        body.writeBytesRaw(holder.getData(), holder.getLength());

        auto message = makeCatalogueMessage(c.type);
        message->setBody(body.getData(), body.getLength());
        ASSERT_TRUE(message->decode());
        FieldRecord& record = c.item ? message->fields().at("items").records.at(0) : message->fields().record("invitation");
        const PlayerInfo* viaCatalogue = playerProfile(record.record("profile"));
        ASSERT_NE(viaCatalogue, nullptr);

        // Starts at the holder's first byte, without the count or kind, since the data classes
        // know nothing of the message around them.
        ByteStream in(holder.getData(), holder.getLength());
        const PlayerInfo* viaHolder = nullptr;
        // Declared outside the branches because viaHolder points into one of them and is still
        // used after the branch ends.
        Message20199Data item;
        Message24589Data invitation;
        if (c.item) {
            item.read(in);
            EXPECT_EQ(item.value, record.number("value"));
            EXPECT_EQ(item.value, -42);
            viaHolder = item.info.get();
        } else {
            invitation.read(in);
            ASSERT_NE(invitation.id, nullptr);
            EXPECT_EQ(*invitation.id, record.at("inviterId").id);
            EXPECT_EQ(*invitation.id, LongId(5, 9));
            viaHolder = invitation.info.get();
        }
        // The stream's failure flag is what shows a short read here; without this check, default
        // values could pass for decoded ones.
        EXPECT_FALSE(in.hasFailed());
        ASSERT_NE(viaHolder, nullptr);
        ASSERT_NE(viaHolder->texts[0], nullptr);
        ASSERT_NE(viaCatalogue->texts[0], nullptr);
        EXPECT_EQ(viaHolder->texts[0]->view(), viaCatalogue->texts[0]->view());
        EXPECT_EQ(viaHolder->values[1], viaCatalogue->values[1]);
        EXPECT_EQ(*viaHolder->id, *viaCatalogue->id);
    }
}

} // namespace
} // namespace ql
