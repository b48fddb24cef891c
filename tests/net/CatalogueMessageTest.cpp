/*
 * Tests the messages that are declared as tables of fields, where shared code encodes, decodes,
 * clears, copies and prints a record by walking its FieldShape. Most tests follow one path:
 * makeCatalogueMessage gives a message at its defaults, fill or a small builder sets fields,
 * encodeBody yields the bytes, and decodeBody reads them into a new message for comparison. The
 * sweeping tests walk catalogueShapes(), so a new shape is covered without a change here as long
 * as fill knows its wire kinds and codecs. The others pin exact bytes, defaults, refused bodies
 * and messages with behaviour of their own. A refused body has to leave the message at its
 * defaults.
 */
#include "net/CatalogueMessage.h"
#include "net/MessageManager.h"

#include <gtest/gtest.h>

#include "net/BattleSetup.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/ByteStream.h"
#include "core/Log.h"
#include "net/CatalogueRecords.h"
#include "net/EmbeddedHomeRecord.h"
#include "net/EmbeddedPlayerState.h"
#include "net/GroupListMessage.h"
#include "net/MessageFactory.h"

namespace ql {
namespace {

// Fills every field of a record with a value other than its default, from the same tables the messages
// are declared with: optional parts present, lists with two elements (one of each class for polymorphic
// lists), sides and seats inside their ranges.
void fill(FieldRecord& record, int salt) {
    const FieldShape& shape = *record.shape();
    for (size_t i = 0; i < shape.fields.size(); ++i) {
        const Field& field = shape.fields[i];
        // Values lie in the order of the shape's fields, so one index serves both.
        FieldValue& value = record.values()[i];
        // Neighbouring fields get different numbers, so two fields read in the wrong order show up
        // as a difference. With salt 3 the first field gets 3 * 37 + 0 + 2 = 113 and the next 114.
        // The modulus keeps n at 1,000,002 or less however deep the records nest, so n * 1000 + 7
        // still fits an int32.
        const int n = (salt * 37 + static_cast<int>(i) + 2) % 1'000'003;
        const std::string name = field.name;
        switch (field.wire) {
        case Wire::VarInt:
        case Wire::Int32:
        case Wire::VarIntIfPositive:
            // Sides and seats are range-checked by the decoder, so they are recognised by name and
            // given a value it accepts. The match is on part of the name: "eat" covers both seat
            // and Seat, and also gives 2 to other names that contain it. The kind of 22160 is set
            // to 2 so that its entries are of the extended group class.
            value.number = name.find("side") != std::string::npos   ? 1
                           : name.find("Side") != std::string::npos ? 1
                           : name.find("eat") != std::string::npos  ? 2
                           : name == "kind" && shape.name == std::string("Message22160") ? 2
                                                                                         : n * 1000 + 7;
            break;
        case Wire::Int8:
            // Negative or zero and no lower than -99 for a positive n, which fits a signed byte
            // and exercises the sign.
            value.number = -(n % 100);
            break;
        case Wire::Bool:
        case Wire::BoolIfPositive:
            // The opposite of the declared default, so a field that defaults to true is tested as
            // false.
            value.number = field.defaultValue == 0 ? 1 : 0;
            break;
        case Wire::Long:
        case Wire::VarLong:
            // Uses both 32-bit halves, so a value cut to 32 bits is noticed. For n = 2 it is 2^41
            // - 3 = 2,199,023,255,549.
            value.number = (int64_t{n} << 40) - 3;
            break;
        case Wire::Text:
        case Wire::String:
            value.text = String::format("t%d", n);
            // An absent text and an empty one are different values, so presence is set along with
            // the content.
            value.present = true;
            break;
        case Wire::Row:
            // For a row field, ref is the table it is bound to, or not positive for a plain one. A
            // bound field reads a row of another table as 0, so the value has to lie in its own
            // table: ref 15 and n 113 give 15,000,113.
            value.number = field.ref > 0 ? int64_t{field.ref} * 1'000'000 + n % 1000 : 16'000'000 + n;
            break;
        case Wire::Id:
        case Wire::CompactId:
        case Wire::OptId:
            // The halves differ in size and sign, so swapping them or dropping the sign is
            // noticed.
            value.id = LongId(n, -n * 3);
            value.present = true;
            break;
        case Wire::Bytes:
        case Wire::RawTail:
            // The zero byte in the middle would cut the block short if it were handled as a C
            // string.
            value.bytes = {'a', static_cast<char>(n), '\0', 'z'};
            value.present = true;
            break;
        case Wire::Record:
        case Wire::OptRecord:
        case Wire::Choice:
            // For a Choice the number tells which alternative the record is, and 1 goes with
            // field.shape, the one built below. For the two record kinds it accompanies the
            // present flag.
            value.number = 1;
            value.present = true;
            value.records.clear();
            value.records.emplace_back(*field.shape);
            // The nested record takes n as its salt, so two fields that share a shape still get
            // different contents.
            fill(value.records.back(), n);
            break;
        case Wire::List:
        case Wire::List32: {
            value.present = true;
            value.records.clear();
            // A list whose class follows an earlier kind field.
            const bool alt = field.alt != nullptr && record.values()[static_cast<size_t>(field.ref)].number ==
                                                         field.defaultValue;
            // For such a list field.ref is the index of the kind field, not a table, and
            // field.defaultValue is the kind that selects field.alt. The kind has to stand earlier
            // in the shape, since this loop must have filled it already. The two elements use the
            // salts n and n + 1, so a changed order is noticed.
            for (int k = 0; k < 2; ++k) {
                value.records.emplace_back(alt ? *field.alt : *field.shape);
                fill(value.records.back(), n + k);
            }
            break;
        }
        case Wire::PolyList:
            value.present = true;
            value.records.clear();
            // One element for each class the list can hold, so each class's decoder runs whatever
            // the salt is.
            for (const PolyRow& row : field.poly->rows) {
                value.records.emplace_back(*row.shape, row.type);
                fill(value.records.back(), n + row.type);
            }
            break;
        case Wire::Poly: {
            // A single entry can hold one class at a time, and the salt decides which: salt 9 with
            // 6 rows gives rows[3]. A sweep with a fixed salt therefore tries one class per field.
            const PolyRow& row = field.poly->rows[static_cast<size_t>(salt) % field.poly->rows.size()];
            value.records.clear();
            value.records.emplace_back(*row.shape, row.type);
            fill(value.records.back(), n);
            break;
        }
        case Wire::IntList:
            value.present = true;
            // A positive, a negative and a zero value, so both signs of the variable-length form
            // are used.
            value.ints = {n, -n, 0};
            break;
        case Wire::RowList:
        case Wire::RowList8:
            value.present = true;
            // The 0 in the middle stands for no row and has to keep its place in the list. The
            // last value belongs to another table than the first.
            value.ints = {16'000'000 + n, 0, 23'000'001};
            break;
        case Wire::IntList8:
            value.present = true;
            value.ints = {n, -1};
            break;
        case Wire::Embedded: {
            // Codecs are told apart by address. Each branch reaches the typed object behind the
            // field through that codec's accessor, sets it, and leaves the switch. A new codec
            // needs a branch of its own here, or the assertion before the last case fails.
            if (field.codec == &kNamedRowRefsCodec) {
                NamedRowRefs& refs = *embeddedHomeRecord<NamedRowRefs>(record, field.name, kNamedRowRefsCodec);
                refs.name = String::format("t%d", n);
                refs.value = n * 1000 + 7;
                refs.rowA = 16'000'000 + n;
                refs.rowB = -n;
                refs.index = n % 50;
                break;
            }
            if (field.codec == &kNamedIdValuesCodec) {
                NamedIdValues& entry = *namedIdValues(record);
                entry.refs = std::make_unique<NamedRowRefs>();
                entry.refs->name = String::format("t%d", n);
                entry.refs->index = n;
                entry.id = std::make_unique<LongId>(n, -n * 3);
                entry.values = {n, -n, 7};
                break;
            }
            if (field.codec == &kProfileSummaryCodec || field.codec == &kProfileDetailsCodec) {
                // The summary and the details share the same head, so both are filled through one
                // reference. What differs follows below: a list of ids for the summary, a stamp
                // and values for the details.
                ProfileSummary& head = field.codec == &kProfileSummaryCodec ? *profileSummary(record)
                                                                            : profileDetails(record)->head;
                head.id = LongId(n, 4);
                head.name = std::make_unique<String>(String::format("t%d", n));
                head.value = n;
                head.longText = std::make_unique<CompressedString>();
                // make_unique zeroes the array, so the block is three zero bytes. It is moved into
                // the text, which owns it from then on.
                head.longText->adoptBlock(std::make_unique<char[]>(3), 3);
                head.secondId = LongId(-1, n);
                head.value2 = -n;
                if (field.codec == &kProfileSummaryCodec) {
                    head.ids = std::make_unique<std::vector<LongId>>(std::vector<LongId>{LongId(1, 2), LongId(n, 0)});
                } else {
                    profileDetails(record)->stamp = (int64_t{n} << 40) - 3;
                    profileDetails(record)->values = {1, 2, n, 4, -5};
                }
                break;
            }
            if (field.codec == &kLocalizedTextCodec) {
                *localizedText(record) = LocalizedText(n % 3, String::format("t%d", n));
                break;
            }
            if (field.codec == &kCounterItemCodec) {
                CounterItem& item = *counterItem(record);
                item.slot = std::make_unique<RewardSlot>();
                item.slot->kindAmount = std::make_unique<KindAmount>(n, -n);
                // In order: type, value, row, extra index. Nothing here loads data tables, so
                // there is no row to point to.
                item.slot->reward = std::make_unique<RewardEntry>(28, n, nullptr, -1);
                item.value = n;
                item.flag = true;
                break;
            }
            if (field.codec == &kSettingsSlotBlockCodec) {
                SettingsSlotBlock& block = *settingsSlotBlock(record);
                // The first slot has a bonus and the second has none, so one block covers both the
                // present and the absent pointer. The player slots differ in their flag in the
                // same way.
                for (int k = 0; k < 2; ++k) {
                    auto reward = std::make_unique<RewardEntry>(28, n + k, nullptr, -1);
                    auto bonus = k == 0 ? std::make_unique<RewardEntry>(3, 1, nullptr, 0) : nullptr;
                    auto slot = std::make_unique<SettingsRewardSlot>(1, 2, n, 4, 5, std::move(reward),
                                                                     std::move(bonus), k == 0, true);
                    slot->g = n;
                    slot->t3 = true;
                    slot->u = 9;
                    block.rewardSlots.push_back(std::move(slot));
                    auto player = std::make_unique<SettingsPlayerSlot>();
                    player->a = 100;
                    player->player = LongId(k, n);
                    player->flag = k == 1;
                    block.playerSlots.push_back(std::move(player));
                }
                block.first = n;
                block.second = -3;
                break;
            }
            if (field.codec == &kKindValueCodec) {
                kindValue(record)->kind = n;
                kindValue(record)->value = -n;
                break;
            }
            if (field.codec == &kRewardEntryCodec) {
                *rewardEntry(record) = RewardEntry(19, n, nullptr, n % 9);
                break;
            }
            if (field.codec == &kPairedIdentityCodec) {
                PairedIdentityRecord& entry = *pairedIdentity(record);
                entry.id = std::make_unique<LongId>(n, 1);
                entry.first = n;
                entry.second = -2;
                entry.named = std::make_unique<NamedText>();
                entry.named->text = std::make_unique<String>("named");
                entry.named->refs.name = "refs";
                entry.valueRow = std::make_unique<TextValueRow>();
                entry.valueRow->value = n;
                break;
            }
            if (field.codec == &kGroupMemberStatusCodec) {
                GroupMemberStatus& status = *groupMemberStatus(record);
                status.a = n;
                status.id = LongId(3, n);
                status.idB = LongId(n, -1);
                status.flags = {true, false, true};
                for (int k = 0; k < 2; ++k) {
                    auto member = std::make_unique<MemberIdentity>();
                    member->id = std::make_unique<LongId>(-n, k);
                    member->value2 = k;
                    member->identity = std::make_unique<NamedRowRefs>();
                    member->identity->name = "member";
                    status.members.push_back(std::move(member));
                }
                status.d = 9;
                status.lastFlag = true;
                break;
            }
            if (field.codec == &kGroupSummaryCodec || field.codec == &kGroupSummaryExCodec) {
                GroupSummary& summary = *groupSummary(record);
                summary.id = LongId(n, 2);
                summary.name = std::make_unique<String>(String::format("g%d", n));
                summary.values = {1, 2, 3, 4, 5, 6, n};
                // This kind is the object's own and tells whether the cast below is valid: 1 means
                // a GroupSummaryEx. It is not the page kind of 22160, where 2 calls for the
                // extended class.
                if (summary.kind() == 1) {
                    auto& extended = static_cast<GroupSummaryEx&>(summary);
                    extended.list = {n, -n};
                    extended.more = {7, 8, 9};
                }
                break;
            }
            if (field.codec == &kPlayerProfileCodec) {
                PlayerInfo& info = *playerProfile(record);
                info.id = std::make_unique<LongId>(n, -n * 3);
                info.texts[0] = std::make_unique<String>(String::format("t%d", n));
                // Present but empty, beside one filled text and others that are left as they were
                // built. The round trip has to keep an empty string apart from a null one.
                info.texts[5] = std::make_unique<String>("");
                info.values = {n, -n, 7, 8, 9};
                info.groupId = std::make_unique<LongId>(2, n);
                info.groupName = std::make_unique<String>("group");
                info.groupValue2 = n + 1;
                info.text7 = std::make_unique<String>("seven");
                info.moreValues = {1, 2, 3, n};
                info.rowRefs = std::make_unique<NamedRowRefs>();
                info.rowRefs->name = "refs";
                info.rowRefs->rowA = n;
                break;
            }
            if (field.codec == &kBattleParticipantCodec) {
                ByteStream bytes;
                BattleSetup participant;
                participant.setupId = LongId(n, 3);
                participant.valueD = -n;
                BattleSetupPlayer item;
                item.characterRow = 16000000 + n;
                item.rowList = std::make_unique<BattleSetupPlayer::RowList>();
                item.rowList->rows = {23000001, 0};
                participant.players.push_back(item);
                participant.textRecord.name = std::make_unique<String>("player");
                participant.hasExtra = true;
                participant.extraText = std::make_unique<String>("group");
                participant.valueH = n;
                // Through the record's own codec: what it writes, the holder's slot reads.
                participant.encode(bytes);
                // Writing left the position at the end of the stream, so it goes back to the start
                // before the slot reads.
                bytes.rewindForReading();
                ASSERT_TRUE(record.values()[static_cast<size_t>(record.indexOf(field.name))].embedded.get()->decode(bytes));
                break;
            }
            // Reached by a codec that none of the branches above handles. The assertion then ends
            // this call of fill and marks the test as failed, while the caller goes on.
            ASSERT_EQ(field.codec, &kPlayerStateCodec);
            PlayerState& player = *embeddedPlayerState(record, field.name);
            player.playerId = LongId(n, 9);
            player.accountId = LongId(-n, 1);
            // The round trip needs a name no longer than PlayerState::kMaxNameLength, because the
            // decoder refuses a longer one.
            player.name = String::format("p%d", n);
            player.setFlag(true);
            player.balance = n * 3;
            player.counterO = -n;
            player.note = std::make_unique<String>("note");
            player.pushQueue(PlayerState::kQueueList, n, 0);
            player.pushQueue(PlayerState::kQueueList, -7, 0);
            break;
        }
        }
    }
}

// Resets the stream first, so a message that was encoded before, or that still holds a received
// body, yields just its own new bytes. The bytes are copied out and stay valid after the message
// is gone.
std::vector<char> encodeBody(CatalogueMessage& message) {
    message.stream().reset();
    message.encode();
    const ByteStream& body = message.stream();
    return std::vector<char>(body.getData(), body.getData() + body.getLength());
}

// The length is separate from the vector so that a caller can offer a shortened body. The message
// is returned even when decoding fails, with the outcome in ok, because callers check that a
// refused message is still at its defaults.
std::unique_ptr<CatalogueMessage, MessageDeleter> decodeBody(int32_t type, const std::vector<char>& bytes,
                                                              size_t length, bool& ok) {
    auto message = makeCatalogueMessage(type);
    message->setBody(bytes.data(), static_cast<int32_t>(length));
    ok = message->decode();
    return message;
}

// Runs f with the decoders' failure lines swallowed.
template <typename F>
void quietly(F&& f) {
    ::testing::internal::CaptureStdout();
    // Google Test allows one capture of stdout at a time, so f must not call quietly again or
    // start a capture itself.
    f();
    ::testing::internal::GetCapturedStdout();
}

// Looks at the shape's own fields and not into nested records. A PolyList does not count, because
// it can be written as absent or empty, which a single Poly entry cannot.
bool hasPolymorphicField(const FieldShape& shape) {
    for (const Field& field : shape.fields) {
        if (field.wire == Wire::Poly) {
            return true;
        }
    }
    return false;
}

// A factory built with 0 knows each catalogue type and one built with 1 knows none of them. The
// shape found by type has to be the very object in the list, hence the comparison of addresses.
TEST(CatalogueMessageTest, EveryShapeIsRegisteredOnceWithItsTypeAndService) {
    const MessageFactory factory(0);
    const MessageFactory datagram(1);
    // Without this, an empty or half-filled list would let the loop pass without testing much.
    ASSERT_GT(catalogueShapes().size(), 250u);
    for (const MessageShape* shape : catalogueShapes()) {
        MessagePtr message = factory.createMessage(shape->type);
        ASSERT_NE(message, nullptr) << shape->type;
        EXPECT_EQ(message->messageType(), shape->type);
        EXPECT_EQ(message->serviceId(), shape->service) << shape->type;
        EXPECT_EQ(datagram.createMessage(shape->type), nullptr) << shape->type;
        EXPECT_EQ(findCatalogueShape(shape->type), shape);
        EXPECT_STREQ(shape->body.name, String::format("Message%d", shape->type).c_str());
    }
    // The transport's own classes keep their ids: the registry refused no catalogue row.
    EXPECT_EQ(static_cast<size_t>(MessageFactory::registeredCount()),
              messageTypeTable().size() + catalogueMessageTable().size());
    // A type without a catalogue shape gives null rather than an empty message.
    EXPECT_EQ(makeCatalogueMessage(24109), nullptr);
    EXPECT_EQ(makeCatalogueMessage(12345), nullptr);
}

TEST(CatalogueMessageTest, EveryMessageRoundTripsAtItsDefaultsAndFilled) {
    for (const MessageShape* shape : catalogueShapes()) {
        // The first pass sends optional parts in their absent form and the second in their present
        // form, so both branches of each optional field are decoded.
        for (int filled = 0; filled < 2; ++filled) {
            auto sent = makeCatalogueMessage(shape->type);
            if (filled != 0) {
                // The salt varies by type, which spreads the choice among polymorphic classes.
                // Type 14364 is 7 * 2052, so its salt is 0 and its first field gets n = 2.
                fill(sent->fields(), shape->type % 7);
            }
            const std::vector<char> bytes = encodeBody(*sent);
            bool ok = false;
            if (filled == 0 && hasPolymorphicField(shape->body)) {
                // A single polymorphic entry has no form for none: a message without one is refused.
                quietly([&] { decodeBody(shape->type, bytes, bytes.size(), ok); });
                EXPECT_FALSE(ok) << shape->type;
                continue;
            }
            auto received = decodeBody(shape->type, bytes, bytes.size(), ok);
            // Fatal, so the sweep ends at the first filled or default message that is refused; the
            // comparisons below would say little about it.
            ASSERT_TRUE(ok) << sent->toString().c_str();
            EXPECT_TRUE(received->fields() == sent->fields())
                << sent->toString().c_str() << "\n" << received->toString().c_str();
            // The decoder took exactly what the encoder wrote.
            EXPECT_EQ(received->stream().getRemainingBytes(), 0) << shape->type;
            // Encoding what was decoded gives the same bytes.
            EXPECT_EQ(encodeBody(*received), bytes) << shape->type;
        }
    }
}

// Each cut from 0 to one byte short of the full body has to be refused, and what was read before
// the cut must not stay in the message. A type whose body is empty has no shorter form, so its
// inner loop does not run.
TEST(CatalogueMessageTest, EveryMessageIsRefusedWholeWhenTruncatedAtAnyByte) {
    quietly([] {
        for (const MessageShape* shape : catalogueShapes()) {
            auto sent = makeCatalogueMessage(shape->type);
            // One salt serves all types here, since the aim is where the body ends and not what it
            // holds.
            fill(sent->fields(), 3);
            const std::vector<char> bytes = encodeBody(*sent);
            const auto defaults = makeCatalogueMessage(shape->type);
            for (size_t cut = 0; cut < bytes.size(); ++cut) {
                bool ok = true;
                auto received = decodeBody(shape->type, bytes, cut, ok);
                EXPECT_FALSE(ok) << shape->type << " cut at " << cut;
                EXPECT_TRUE(received->fields() == defaults->fields()) << shape->type << " cut at " << cut;
            }
        }
    });
}

TEST(CatalogueMessageTest, ClearRestoresTheDefaultsAndCopyIsDeep) {
    for (const MessageShape* shape : catalogueShapes()) {
        auto message = makeCatalogueMessage(shape->type);
        const auto defaults = makeCatalogueMessage(shape->type);
        fill(message->fields(), 1);
        auto copy = makeCatalogueMessage(shape->type);
        ASSERT_TRUE(copy->copyFrom(*message));
        // The source is cleared after the copy was taken. If the two shared a nested record or an
        // embedded object, the copy would lose its content as well.
        message->clear();
        EXPECT_TRUE(message->fields() == defaults->fields()) << shape->type;
        EXPECT_EQ(message->stream().getLength(), 0);
        // A message without fields equals its defaults even after fill, so there is no difference
        // to look for.
        if (!shape->body.fields.empty()) {
            EXPECT_FALSE(copy->fields() == defaults->fields()) << shape->type;
        }
    }
    // Two messages of different types: the copy is refused and reported by the return value.
    auto a = makeCatalogueMessage(14355);
    auto b = makeCatalogueMessage(14777);
    EXPECT_FALSE(a->copyFrom(*b));
}

struct DefaultCase {
    int32_t type;
    const char* field;
    int64_t value;
};

TEST(CatalogueMessageTest, DefaultsThatAreNotZero) {
    const DefaultCase cases[] = {
        {14867, "value", 5},      {24108, "code", -1},        {28363, "flag", -1},       {28363, "entry", -1},
        {28686, "value", -1},     {22155, "closesRequest", 1}, {22151, "markedSide", -1}, {14103, "entryId", -1},
        {24403, "ownRank", -1},   {20105, "flagA", 1},         {14324, "value3", 30},     {22377, "state", -1},
        {23459, "value", -1},     {24130, "c", -1},            {14366, "value", -1},      {20151, "value", -1},
        {23456, "value19", -1},   {23456, "value22", -1},
    };
    // The value is read on a new message, changed to 77, which is none of the listed defaults, and
    // read again after clear. That shows clear goes back to the declared default and does not
    // simply write 0.
    for (const DefaultCase& c : cases) {
        auto message = makeCatalogueMessage(c.type);
        EXPECT_EQ(message->fields().number(c.field), c.value) << c.type << " " << c.field;
        message->fields().setNumber(c.field, 77);
        message->clear();
        EXPECT_EQ(message->fields().number(c.field), c.value) << c.type << " " << c.field;
    }
    // A request built without a player carries -1/-1.
    auto request = makeCatalogueMessage(14352);
    const std::vector<char> bytes = encodeBody(*request);
    EXPECT_EQ(bytes, (std::vector<char>{0x7f, 0x7f})); // two varints -1
}

// The builder is a plain function pointer, so the lambdas in the table cannot capture anything.
struct BytesCase {
    const char* what;
    int32_t type;
    void (*build)(FieldRecord&);
    std::vector<uint8_t> expected;
};

// In the expected bytes a small varint takes one byte, with 0x7f for -1, and a fixed int takes
// four bytes, highest first. Booleans written one after another share a byte, starting at its
// lowest bit. Absent and empty have different forms: for an int list -1 against 0, for a block the
// length -1 against 0.
TEST(CatalogueMessageTest, WireFormsOfAbsentOptionalAndConditionalFields) {
    const BytesCase cases[] = {
        {"absent int list is -1", 12110, [](FieldRecord&) {}, {0x00, 0x00, 0x7f}},
        {"empty int list is 0", 12110, [](FieldRecord& r) { r.at("values").present = true; }, {0x00, 0x00, 0x00}},
        {"absent block is length -1", 12103, [](FieldRecord&) {}, {0x00, 0x00, 0xff, 0xff, 0xff, 0xff}},
        {"empty block is length 0", 12103, [](FieldRecord& r) { r.at("mapData").present = true; },
         {0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
        {"empty text is length 0", 14600, [](FieldRecord& r) { r.setText("text", ""); }, {0x00, 0x00, 0x00, 0x00}},
        {"absent text list is int -1", 10160, [](FieldRecord&) {}, {0xff, 0xff, 0xff, 0xff}},
        {"own group absent: value, false, flag", 24399,
         [](FieldRecord& r) {
             // The value takes the first byte. The false for the absent group is bit 0 of the
             // second and the flag is bit 1, so together they make 0x02.
             r.setNumber("value", 3);
             r.setNumber("flag", 1);
         },
         {0x03, 0x02}},
        {"join by code", 24701,
         [](FieldRecord& r) {
             // One field holds both the choice and its record: 0 goes with a code, 1 with a player
             // id. After two varints of -1 the choice takes a byte, then come the text's length 2
             // in four bytes and its two letters.
             r.setNumber("byPlayer", 0);
             r.record("byPlayer").setText("code", "ab");
         },
         {0x7f, 0x7f, 0x00, 0x00, 0x00, 0x00, 0x02, 'a', 'b'}},
        {"join by player", 24701,
         [](FieldRecord& r) {
             // The choice is now 0x01, followed by the id as two four-byte ints, 1 and then 2.
             r.setNumber("byPlayer", 1);
             r.record("byPlayer").setId("playerId", LongId(1, 2));
         },
         {0x7f, 0x7f, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02}},
        {"no status parts: one byte of bits", 22165, [](FieldRecord& r) { r.record("status"); }, {0x01}},
        {"absent roster seats are -1", 22163,
         [](FieldRecord& r) { r.record("roster"); },
         {0x01, 0x00, 0x00, 0x00, 0x7f}},
        {"absent optional id is one bit", 16912, [](FieldRecord&) {}, {0x00}},
        {"empty player map is 0", 22153, [](FieldRecord&) {}, {0x00}},
        {"account switch without an id: eight zero bytes", 10118, [](FieldRecord&) {},
         {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xff, 0xff, 0xff, 0xff}},
        {"platform texts without a list: varint -1, no elements", 14267, [](FieldRecord&) {},
         {0x00, 0x00, 0x00, 0x00, 0x7f}},
        {"absent compressed token is length -1", 11736, [](FieldRecord&) {}, {0xff, 0xff, 0xff, 0xff}},
        {"no member record: one false bit", 22161, [](FieldRecord&) {}, {0x00}},
        {"a member record without parts: present, then four false bits", 22161,
         [](FieldRecord& r) { r.record("status"); }, {0x01}},
        {"an entry list without entries: its four ints and a count of 0", 22161,
         [](FieldRecord& r) {
             // The first byte holds two true bits: the status is present and so is its stage. Then
             // follow the varints 1 to 4 and the item count 0. The bits of the parts left out
             // cannot join the first byte any more, so they start a new one, the last 0x00.
             FieldRecord& stage = r.record("status").record("stage");
             stage.setNumber("stageId", 1);
             stage.setNumber("value2", 2);
             stage.setNumber("value3", 3);
             stage.setNumber("value4", 4);
             stage.at("items").present = true;
         },
         {0x03, 0x01, 0x02, 0x03, 0x04, 0x00, 0x00}},
        {"a create-map request: name, row value -1, no item", 12100,
         [](FieldRecord& r) { r.setText("text", "ab"); }, {0x00, 0x00, 0x00, 0x02, 'a', 'b', 0x7f, 0x00}},
        {"a map result: code, the map id's halves, state", 22104,
         [](FieldRecord& r) {
             // This id writes each half as a varint, so 2 and 3 take one byte each, where the
             // player id of 24701 takes four for each half.
             r.setNumber("status", 1);
             r.setId("player", LongId(2, 3));
             r.setNumber("value", 4);
         },
         {0x01, 0x02, 0x03, 0x04}},
    };
    for (const BytesCase& c : cases) {
        auto message = makeCatalogueMessage(c.type);
        c.build(message->fields());
        const std::vector<char> bytes = encodeBody(*message);
        // Compared as unsigned bytes, because a plain char may be signed and would then show 0xff
        // as -1.
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), c.expected) << c.what;
        bool ok = false;
        // The bytes are also read back, so absent and empty have to come out as different values
        // and not just look different on the wire.
        auto back = decodeBody(c.type, bytes, bytes.size(), ok);
        EXPECT_TRUE(ok) << c.what;
        EXPECT_TRUE(back->fields() == message->fields()) << c.what;
    }
}

TEST(CatalogueMessageTest, FeedEntryTailValueTravelsOnlyAfterAPositiveCount) {
    auto message = makeCatalogueMessage(23458);
    FieldRecord& entry = message->fields().append("entries");
    entry.setNumber("tailValue", 9);
    // Measured with the tail value already set to 9 but a count of 0, so the value is left out of
    // this body.
    const size_t withoutTail = encodeBody(*message).size();
    entry.setNumber("tailCount", 1);
    const std::vector<char> bytes = encodeBody(*message);
    // A count of 1 takes one byte just as a count of 0 does, so the additional byte is the tail
    // value itself.
    EXPECT_EQ(bytes.size(), withoutTail + 1);
    bool ok = false;
    auto back = decodeBody(23458, bytes, bytes.size(), ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(back->fields().at("entries").records.at(0).number("tailValue"), 9);
}

TEST(CatalogueMessageTest, AGroupListWrittenWithOmissionCarriesZeroForValue5) {
    MessagePtr created = MessageFactory(0).createMessage(GroupListMessage::kType);
    auto* list = dynamic_cast<GroupListMessage*>(created.get());
    ASSERT_NE(list, nullptr);
    list->fields().append("entries").setNumber("value5", 44);
    list->encode();
    const std::vector<char> full(list->stream().getData(), list->stream().getData() + list->stream().getLength());
    // This test calls encode directly and not through encodeBody, so it empties the stream itself
    // before writing the second form.
    list->stream().reset();
    list->omitValue5 = true;
    list->encode();
    const std::vector<char> omitted(list->stream().getData(),
                                    list->stream().getData() + list->stream().getLength());
    EXPECT_EQ(list->fields().at("entries").records.at(0).number("value5"), 44); // the message keeps its value
    // Both forms have to decode without knowing about the omission: the field is still written,
    // with 0 in place of 44, so the fields after it keep their positions.
    for (const auto& [bytes, value5] : {std::pair{full, 44}, std::pair{omitted, 0}}) {
        bool ok = false;
        auto back = decodeBody(GroupListMessage::kType, bytes, bytes.size(), ok);
        ASSERT_TRUE(ok);
        EXPECT_EQ(back->fields().at("entries").records.at(0).number("value5"), value5);
    }
    // The omission is a setting beside the fields, so clear has to reset it as well. A reused
    // message would otherwise go on writing 0.
    list->clear();
    EXPECT_FALSE(list->omitValue5);
}

TEST(CatalogueMessageTest, TallyPageEntriesFollowThePageKind) {
    for (int64_t kind : {1, 2}) {
        auto message = makeCatalogueMessage(22160);
        // Set before the append, because the kind decides the class of the new entry.
        message->fields().setNumber("kind", kind);
        // An appended entry is of the class the page's kind calls for, as the decoder makes it.
        const FieldRecord& entry = message->fields().append("entries");
        // Shapes are compared by address, so an equal-looking copy of the shape would not pass.
        EXPECT_EQ(entry.shape(), kind == 2 ? &records::kGroupSummaryEx : &records::kGroupSummary) << kind;
        const std::vector<char> bytes = encodeBody(*message);
        bool ok = false;
        auto back = decodeBody(22160, bytes, bytes.size(), ok);
        ASSERT_TRUE(ok) << kind;
        EXPECT_EQ(back->fields().at("entries").records.at(0).shape(),
                  kind == 2 ? &records::kGroupSummaryEx : &records::kGroupSummary);
    }
}

// A row field bound to a table keeps rows of that table and reads any other row as none (the tally items'
// rows are of table 15); a plain row field keeps every row.
TEST(CatalogueMessageTest, ARowOfAnotherTableThanTheFieldsReadsAsNoRow) {
    static constexpr Field rowFields[] = {fields::rowOfTable("row", 15), fields::row("any")};
    static constexpr FieldShape shape{"RowOfTable", rowFields};
    // A row is its table times 1,000,000 plus its index, so 15'000'003 is row 3 of table 15, the
    // bound table, and 16'000'003 is row 3 of another table.
    const struct {
        int32_t written;
        int64_t kept;
    } cases[] = {{15'000'003, 15'000'003}, {16'000'003, 0}, {0, 0}};
    for (const auto& c : cases) {
        // The same reference is written twice, once for each field. For 16'000'003 the bound field
        // gives 0 while the plain one keeps it, and decoding succeeds: a row of the wrong table
        // does not refuse the record.
        ByteStream out;
        out.writeGlobalId(c.written);
        out.writeGlobalId(c.written);
        ByteStream in(out.getData(), out.getLength());
        FieldRecord record(shape);
        ASSERT_TRUE(record.decode(in)) << c.written;
        EXPECT_EQ(record.number("row"), c.kept) << c.written;
        EXPECT_EQ(record.number("any"), c.written);
    }
}

// The body is made of unsigned bytes so that values such as 0xff can stand in a braced list
// without narrowing.
struct RefusedCase {
    const char* what;
    int32_t type;
    std::vector<uint8_t> body;
};

TEST(CatalogueMessageTest, MalformedBodiesAreDroppedWhole) {
    // A member record with side s and seat t, then the rest of 22156's body.
    auto member = [](uint8_t side, uint8_t seat) {
        std::vector<uint8_t> body = {0x01, 0x00, 0x00, 0x00, 0x00, side, seat, 0x00, 0x00,
                                     0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
        return body;
    };
    // A varint 0x3f is 63, more elements than the few bytes left can hold, so the count is
    // refused. 0x7e is -2: a list or block may have the length -1 for absent, but nothing below
    // it. Entry types 7 and 8 are ones for which the stream and panel factories create nothing.
    const RefusedCase cases[] = {
        {"member side 2", 22156, member(2, 0)},
        {"member seat 3", 22156, member(0, 3)},
        {"member side -1", 22156, member(0x7f, 0)},
        {"marked seat out of range", 22151, {0x05, 0x01, 0x03}},
        {"marked side without seat", 22151, {0x05, 0x01, 0x7f}},
        {"unknown stream entry type", 24312, {0x07}},
        {"unknown panel entry type in a list", 24411, {0x01, 0x08}},
        {"count above what remains", 22159, {0x00, 0x3f, 0x00}},
        {"negative count", 20207, {0x00, 0x00, 0x7e}},
        {"int32 count beyond the body", 20199, {0x7f, 0xff, 0xff, 0xff}},
        {"text length beyond the body", 14600, {0x00, 0x00, 0x10, 0x00, 'x'}},
        {"row reference past the range of an id", 12998, {0xbf, 0xff, 0x01, 0x01}},
        {"block of negative length", 29900, {0xff, 0xff, 0xff, 0xfe}},
        {"member record: entry count above what remains", 22161, {0x03, 0x01, 0x02, 0x03, 0x04, 0x3f}},
        {"member record: an entry's int count above what remains", 22161,
         {0x03, 0x01, 0x02, 0x03, 0x04, 0x01, 0x00, 0x00, 0x00, 0x3f}},
        {"member record cut inside its details", 22161, {0x05, 0x01}},
    };
    quietly([&] {
        for (const RefusedCase& c : cases) {
            auto message = makeCatalogueMessage(c.type);
            const auto defaults = makeCatalogueMessage(c.type);
            message->setBody(reinterpret_cast<const char*>(c.body.data()), static_cast<int32_t>(c.body.size()));
            EXPECT_FALSE(message->decode()) << c.what;
            EXPECT_TRUE(message->fields() == defaults->fields()) << c.what;
        }
    });
    // In range, the same member is taken.
    auto message = makeCatalogueMessage(22156);
    // The same bytes with side 1 and seat 2 decode, which shows that the member cases above fail
    // because of their side or seat and not because of the rest of the body.
    const std::vector<uint8_t> good = member(1, 2);
    message->setBody(reinterpret_cast<const char*>(good.data()), static_cast<int32_t>(good.size()));
    ASSERT_TRUE(message->decode());
    EXPECT_EQ(message->fields().record("member").number("seat"), 2);
}

TEST(CatalogueMessageTest, AccountOffersOwnTheirPlayerRecord) {
    const int32_t offers[] = {22687, 23494, 24202, 24204, 24205, 24221, 28689};
    for (int32_t type : offers) {
        auto sent = makeCatalogueMessage(type);
        sent->fields().setId("accountId", LongId(7, 8));
        // The record lives inside the message, and the pointer refers to that object, so the
        // changes below are part of what gets encoded.
        PlayerState* player = embeddedPlayerState(sent->fields(), "player");
        ASSERT_NE(player, nullptr) << type;
        player->name = "Offered";
        player->pushQueue(PlayerState::kQueueList, 41, 0);
        const std::vector<char> bytes = encodeBody(*sent);

        bool ok = false;
        auto received = decodeBody(type, bytes, bytes.size(), ok);
        ASSERT_TRUE(ok) << type;
        // std::as_const makes fields() return a const record, so the const form of the accessor is
        // used as well.
        const PlayerState* got = embeddedPlayerState(std::as_const(*received).fields(), "player");
        ASSERT_NE(got, nullptr);
        EXPECT_STREQ(got->name.c_str(), "Offered");
        EXPECT_EQ(got->getQueueValue(PlayerState::kQueueList, 0), 41);
        EXPECT_NE(std::strstr(received->toString().c_str(), "name=\"Offered\""), nullptr);

        // The copy owns a record of its own; clear gives back a fresh one.
        auto copy = makeCatalogueMessage(type);
        ASSERT_TRUE(copy->copyFrom(*received));
        // Clearing the source after the copy separates the two cases: a shared player record would
        // leave the copy without its name too.
        received->clear();
        EXPECT_TRUE(embeddedPlayerState(received->fields(), "player")->name.isEmpty());
        EXPECT_STREQ(embeddedPlayerState(copy->fields(), "player")->name.c_str(), "Offered");
    }
    // A field of another kind is no player record.
    EXPECT_EQ(embeddedPlayerState(makeCatalogueMessage(24202)->fields(), "text1"), nullptr);
}

// The name is one character over the limit. The encoder writes it as it is, and the decoder
// refuses it. The texts set here are valid by themselves, yet neither may remain in the refused
// message, because one bad part rejects the whole body.
TEST(CatalogueMessageTest, AnAccountOfferWithABadPlayerRecordIsRefusedWhole) {
    auto sent = makeCatalogueMessage(22687);
    sent->fields().setText("text1", "offer");
    sent->fields().setText("text3", "tail");
    embeddedPlayerState(sent->fields(), "player")->name = String(std::string(PlayerState::kMaxNameLength + 1, 'n').c_str());
    const std::vector<char> bytes = encodeBody(*sent);
    const auto defaults = makeCatalogueMessage(22687);
    bool ok = true;
    quietly([&] {
        auto received = decodeBody(22687, bytes, bytes.size(), ok);
        EXPECT_FALSE(ok);
        EXPECT_TRUE(received->fields() == defaults->fields()) << received->toString().c_str();
    });
}

// Ids print as their two halves, 4/5, and texts in quotes. A text that was not set prints as null
// without quotes, so it cannot be mistaken for an empty one. The hidden token is checked twice:
// its placeholder is there and its value is nowhere in the output.
TEST(CatalogueMessageTest, ToStringShowsValuesButHidesSecrets) {
    auto message = makeCatalogueMessage(10121);
    message->fields().setId("accountId", LongId(4, 5));
    message->fields().setText("passToken", "hunter2");
    message->fields().setText("enteredText", "ABCD");
    const String text = message->toString();
    EXPECT_NE(std::strstr(text.c_str(), "accountId=4/5"), nullptr) << text.c_str();
    EXPECT_NE(std::strstr(text.c_str(), "enteredText=\"ABCD\""), nullptr) << text.c_str();
    EXPECT_NE(std::strstr(text.c_str(), "passToken=<hidden>"), nullptr) << text.c_str();
    EXPECT_EQ(std::strstr(text.c_str(), "hunter2"), nullptr);
    EXPECT_NE(std::strstr(text.c_str(), "serviceText=null"), nullptr) << text.c_str();
}

TEST(CatalogueMessageTest, StreamAndPanelEntryFactoriesAndPanelMerge) {
    // These types create an entry that knows its own type, while the neighbouring values tested
    // further down give an empty optional.
    for (int32_t type : {2, 3, 4, 5, 6, 8, 77}) {
        const auto entry = createStreamEntry(type);
        ASSERT_TRUE(entry.has_value()) << type;
        EXPECT_EQ(entry->polyType(), type);
    }
    EXPECT_EQ(createStreamEntry(3)->record("names").shape(), &records::kNamedRowRefs);
    EXPECT_EQ(createStreamEntry(3)->number("value3"), 1);
    FieldRecord four = *createStreamEntry(4);
    // Of the values tried on an entry of type 4, 114 and 115 answer true. 113 and 116 lie just
    // outside on either side, so a shifted bound is noticed.
    for (int64_t value : {113, 114, 115, 116}) {
        four.setNumber("value3", value);
        EXPECT_EQ(streamEntryFlagQuery2(four), value == 114 || value == 115) << value;
    }
    EXPECT_TRUE(streamEntryFlagQuery1(*createStreamEntry(2)));
    EXPECT_FALSE(streamEntryFlagQuery1(four));
    for (int32_t type : {0, 1, 7, 9, 78}) {
        EXPECT_FALSE(createStreamEntry(type).has_value()) << type;
    }
    for (int32_t type : {0, 8, 10}) {
        EXPECT_FALSE(createPanelEntry(type).has_value()) << type;
    }
    EXPECT_EQ(createPanelEntry(9)->record("base").number("flag2"), 1);

    FieldRecord mine = *createPanelEntry(1);
    FieldRecord other = *createPanelEntry(2);
    other.setNumber("flag3", 1);
    other.record("other").setNumber("value6", 12);
    other.record("other").setId("otherId", LongId(3, 4));
    // Has the same flag set as the other entry, so the merge below can be refused for its type
    // alone.
    FieldRecord sameType = *createPanelEntry(1);
    sameType.setNumber("flag3", 1);
    mergePanelEntry(mine, sameType);
    EXPECT_EQ(mine.number("flag3"), 0); // only an entry of type 2 is merged
    mergePanelEntry(mine, other);
    EXPECT_EQ(mine.number("flag3"), 1);
    EXPECT_EQ(mine.record("other").number("value6"), 12);
    // An entry of type 2 without its inner record takes that record away from the target. The
    // absence is merged too, so the 12 from the merge before does not stay behind.
    FieldRecord withoutOther = *createPanelEntry(2);
    mergePanelEntry(mine, withoutOther);
    EXPECT_FALSE(mine.at("other").present);
}

} // namespace
} // namespace ql

namespace ql {
namespace {

// The builder of 14364 copies both players' ids into the message.
TEST(CatalogueMessageTest, ThePlayerPairMessageCarriesBothIds) {
    // Four different numbers, so exchanged ids or exchanged halves are noticed.
    const LongId first(3, 4);
    const LongId second(5, 6);
    auto message = makePlayerPairMessage(first, second);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->messageType(), 14364);
    EXPECT_EQ(message->fields().at("first").id, first);
    EXPECT_EQ(message->fields().at("second").id, second);
}

// The platform callback's 14267: the text and a list of one element, the second text; it round-trips; no
// message manager, nothing sent.
TEST(CatalogueMessageTest, ThePlatformTextMessageCarriesTheTextAndAOneElementList) {
    auto message = makePlatformTextMessage(String("first"), String("second"));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->messageType(), 14267);
    message->encode();
    auto received = makeCatalogueMessage(14267);
    received->setBody(message->stream().getData(), message->stream().getLength());
    ASSERT_TRUE(received->decode());
    EXPECT_EQ(std::string(received->fields().at("text").text.c_str()), "first");
    const std::vector<FieldRecord>& texts = received->fields().at("texts").records;
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(std::string(texts[0].at("text").text.c_str()), "second");
    // With a global manager left by other code the call could really send something, so it is
    // tried when there is none.
    if (MessageManager::global() == nullptr) {
        EXPECT_FALSE(sendPlatformText(String("first"), String("second")));
    }
}

TEST(CatalogueMessageTest, ATracedSendKeepsItsLinesUpToTheCapEvenWithoutAManager) {
    // The manager is global to the process, so it is remembered here and put back at the end for
    // the tests that follow.
    MessageManager* previous = MessageManager::global();
    MessageManager::setGlobal(nullptr);
    std::vector<String> trace;
    // Within this test the name hides the fill function above, and the lambda sets a single field.
    const auto fill = [](CatalogueMessage& m) { m.fields().setNumber("value1", 7); };
    EXPECT_FALSE(sendTracedCatalogueMessage(14362, fill, trace, 2));
    // Without a callback the message stays at its defaults but is still traced, which is why the
    // second line lacks value1=7.
    EXPECT_FALSE(sendTracedCatalogueMessage(14362, nullptr, trace, 2));
    EXPECT_FALSE(sendTracedCatalogueMessage(14362, fill, trace, 2)); // past the cap: not kept
    ASSERT_EQ(trace.size(), 2u);
    // Searching backwards from position 0 can match at the start alone, so this checks that the
    // line begins with the type.
    EXPECT_EQ(std::string(trace[0].c_str()).rfind("14362 ", 0), 0u);
    EXPECT_NE(std::string(trace[0].c_str()).find("value1=7"), std::string::npos);
    EXPECT_EQ(std::string(trace[1].c_str()).find("value1=7"), std::string::npos);
    // A type without a catalogue shape makes nothing and keeps nothing.
    std::vector<String> none;
    EXPECT_FALSE(sendTracedCatalogueMessage(-5, fill, none, 2));
    EXPECT_TRUE(none.empty());
    MessageManager::setGlobal(previous);
}

} // namespace
} // namespace ql
