/*
 * Checks battle messages and records at the byte level: a body is encoded or written by hand,
 * decoded into a new object and compared, and bad input is tried by cutting it, changing a count
 * or declaring a wrong length. Many of the cases turn on BattleSetup, the participant record
 * inside the battle start, whose fields follow each other without names or tags, so one field read
 * with the wrong size shifts those after it. Where a record fails to decode, the tests also look
 * for half-read values left behind. The global data reference resolver is the one thing shared
 * between tests; the test that replaces it puts it back.
 */
#include "net/BattleMessages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/ByteStream.h"
#include "core/DataReference.h"
#include "net/BattleSetup.h"
#include "net/CatalogueMessage.h"
#include "net/FieldTable.h"
#include "net/LatencyMessages.h"
#include "net/SessionMessages.h"

namespace ql {
namespace {

// A message with the default range gives the base length, so a longer body means the range was
// written. rangeB must lie in 1 to 1024; at 0 and 1025 the body is no longer than the base
// although rangeA is set, so rangeA alone does not make the range go out.
TEST(BattleMessagesTest, SnapshotRangeIsWrittenOnlyInsideItsBounds) {
    struct Case {
        int32_t rangeB;
        bool written;
    };
    const Case cases[] = {{0, false}, {1, true}, {1024, true}, {1025, false}};
    Message24109 without;
    without.encode();
    const int32_t base = without.stream().getLength();
    for (const Case& c : cases) {
        Message24109 message;
        message.rangeB = c.rangeB;
        message.rangeA = 2;
        message.encode();
        EXPECT_EQ(message.stream().getLength() > base, c.written) << c.rangeB;
    }
}

TEST(BattleMessagesTest, SnapshotPartsNeedOneToSevenAndIndexWithinCount) {
    struct Case {
        int32_t index;
        int32_t count;
        bool valid;
    };
    // A part is accepted when 1 <= index <= count <= 7. 1 of 8 is refused for its count though its
    // index fits, 4 of 3 for its index. The check is seen on the reading side: the bad parts are
    // encoded first like the good ones.
    const Case cases[] = {{1, 1, true}, {3, 3, true}, {7, 7, true}, {0, 3, false}, {4, 3, false}, {1, 8, false}};
    for (const Case& c : cases) {
        Message24109 part(16, 5, 0, 0, 0, false, c.index, c.count);
        part.encode();
        Message24109 read;
        read.setBody(part.stream().getData(), part.stream().getLength());
        EXPECT_EQ(read.decode(), c.valid) << c.index << "/" << c.count;
    }
}

TEST(BattleMessagesTest, SplitterCutsBodiesIntoOrderedPieces) {
    struct Case {
        int32_t blockLength; // the body is this block behind its 4-byte length
        int32_t pieces;
    };
    // Pieces hold up to 10 bytes and the body is 4 bytes longer than the block: 16 makes 20 bytes
    // and 2 pieces, 17 makes 21 and 3, 1266 makes 1270 and 127. 1267 would need 128 pieces, more
    // than the splitter gives, so the result is empty instead of a cut-off list. -1 is no block:
    // just the 4 length bytes, one piece.
    const Case cases[] = {{-1, 1}, {16, 2}, {17, 3}, {1266, 127}, {1267, 0}};
    for (const Case& c : cases) {
        auto wrapped = makeMessage<Message20000Base>();
        const std::string bytes(static_cast<size_t>(std::max(c.blockLength, 0)), 'x');
        if (c.blockLength >= 0) {
            wrapped->block.assign(bytes.data(), c.blockLength);
        }
        const int32_t bodyLength = 4 + std::max(c.blockLength, 0);
        std::vector<MessagePtr> pieces = splitMessage(MessageSplitter{10, 3}, std::move(wrapped));
        ASSERT_EQ(static_cast<int32_t>(pieces.size()), c.pieces) << c.blockLength;
        int32_t total = 0;
        for (size_t i = 0; i < pieces.size(); ++i) {
            auto& piece = static_cast<Message20101Fragment&>(*pieces[i]);
            EXPECT_EQ(piece.chunkIndex, static_cast<int32_t>(i + 1));
            EXPECT_EQ(piece.chunkCount, c.pieces);
            EXPECT_EQ(piece.chunkGroup, 3);
            EXPECT_EQ(piece.wrappedType, Message20000Base::kType);
            total += piece.data.length;
            piece.encode(); // each piece round-trips
            Message20101Fragment read;
            read.setBody(piece.stream().getData(), piece.stream().getLength());
            EXPECT_TRUE(read.decode());
            EXPECT_EQ(read.data.length, piece.data.length);
        }
        if (c.pieces > 0) {
            EXPECT_EQ(total, bodyLength);
        }
    }
}

TEST(BattleMessagesTest, FragmentDecodeRefusesBadIndicesAndLengths) {
    struct Case {
        int32_t index;
        int32_t count;
        int32_t declared;
        bool valid;
    };
    // In each case the body carries three data bytes. A declared length of 4 would read past them
    // and -1 is no length, so both are refused; index 0 and index 2 of 1 lie outside 1 to count.
    const Case cases[] = {{1, 1, 3, true}, {0, 1, 3, false}, {2, 1, 3, false}, {1, 1, 4, false}, {1, 1, -1, false}};
    for (const Case& c : cases) {
        ByteStream body(32);
        body.writeByte(0);
        body.writeVarInt(24109);
        body.writeByte(c.index);
        body.writeByte(c.count);
        body.writeVarInt(c.declared);
        body.writeBytesRaw("abc", 3);
        Message20101Fragment fragment;
        fragment.setBody(body.getData(), body.getLength());
        EXPECT_EQ(fragment.decode(), c.valid) << c.index << " " << c.declared;
    }
}

TEST(LatencyMessagesTest, ResultCodes) {
    struct Case {
        int32_t sent, answered;
        bool shift;
        int32_t code;
    };
    // The third argument is held at 3. With three answers the code falls as more were sent: 10 for
    // 3 sent, 8 for 4, 6 for 5, and shift adds 3 to each of these, giving 13, 11 and 9. With three
    // sent and none answered the code is 5, higher than the 2 and 4 for one or two answers, so the
    // codes do not simply rise with the answers.
    const Case cases[] = {{3, 3, false, 10}, {3, 3, true, 13}, {4, 3, false, 8}, {5, 3, false, 6},
                          {3, 1, false, 2},  {3, 2, false, 4}, {3, 0, false, 5}, {2, 1, false, 1},
                          {2, 0, false, 0},  {4, 3, true, 11}, {5, 3, true, 9}};
    for (const Case& c : cases) {
        EXPECT_EQ(latencyResultCode(c.sent, c.answered, 3, c.shift), c.code) << c.sent << "/" << c.answered;
    }
}

TEST(LatencyMessagesTest, TargetAndReportWireForms) {
    Message49001 target;
    target.target->id = 5;
    target.target->host = std::make_unique<String>("127.0.0.1");
    target.target->token.assign("0123456789", 10);
    target.encode();
    const int32_t withoutAlternative = target.stream().getLength();
    Message49001 read;
    read.setBody(target.stream().getData(), withoutAlternative);
    ASSERT_TRUE(read.decode());
    EXPECT_EQ(read.target->id, 5);
    EXPECT_FALSE(read.target->keyBlock.present());
    // The alternative endpoint adds its port and address at the end.
    Message49001 alternative;
    alternative.target->hasAlternate = true;
    alternative.target->altPort = 9;
    alternative.target->host = std::make_unique<String>("127.0.0.1");
    alternative.target->token.assign("0123456789", 10);
    alternative.encode();
    // Port 9 takes one varint byte, and the alternative address, not set here, takes the 4 length
    // bytes of a null string.
    EXPECT_EQ(alternative.stream().getLength(), withoutAlternative + 1 + 4);

    Message39001 report; // defaults: -1, -1, zeros, false, null address
    report.encode();
    // Each of the two -1 values is one varint byte, 0x7F: the sign bit 0x40 with all six value
    // bits set. The four 0xFF bytes at the end are the int32 length -1 that stands for a null
    // string.
    const uint8_t expected[] = {0x7F, 0x7F, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    ASSERT_EQ(report.stream().getLength(), static_cast<int32_t>(sizeof expected));
    EXPECT_EQ(std::memcmp(report.stream().getData(), expected, sizeof expected), 0);
}

// The battle start: its values, its players (each with its items, name, group and rows), pairs and ints;
// what is written reads back, and every cut of it, or a count out of range, fails whole.
TEST(BattleMessagesTest, BattleStartRoundTripAndTruncation) {
    auto start = makeCatalogueMessage(kBattleStartType);
    ASSERT_NE(start, nullptr);
    FieldRecord& fields = start->fields();
    fields.setNumber("a1", 1);
    fields.setNumber("a2", 2);
    fields.setNumber("a3", 1);
    fields.setNumber("a4", 99);
    fields.setNumber("row", 47000002);
    fields.setNumber("flag4", 1);
    FieldRecord& pair = fields.append("pairs");
    pair.setNumber("first", 7);
    pair.setNumber("second", -8);
    fields.append("values").setNumber("value", 300000);
    // This participant gets no players, so the reader must also get past an empty list to reach
    // the next participant. Its short, known layout is also what fixes the offset of the player
    // count that is overwritten at the end.
    BattleSetup& first = appendBattleStartParticipant(*start);
    first.setupId = LongId(0, 5);
    BattleSetup& setup = appendBattleStartParticipant(*start);
    setup.setupId = LongId(3, 4);
    setup.valueA = 1;
    setup.valueB = 2;
    setup.valueC = 1;
    setup.valueD = 99;
    for (int i = 0; i < 3; ++i) {
        BattleSetupPlayer player;
        player.characterRow = 16000000 + i;
        // Only the middle player has the optional parts, so a presence flag or a part read wrongly
        // would disturb the player after it, whose valueI is checked as 42.
        if (i == 1) {
            player.rowSet = std::make_unique<BattleSetupPlayer::RowSet>();
            player.rowSet->value = 5;
            player.rowSet->rows[2] = 23000007;
            player.rowList = std::make_unique<BattleSetupPlayer::RowList>();
            player.rowList->rows = {23000001, 0, 23000002};
            player.rowList->value = 9;
            player.rowTable = std::make_unique<std::vector<int32_t>>(std::vector<int32_t>{28000001});
        }
        player.valueI = 40 + i;
        // push_back copies the player, and its optional parts are held by unique_ptr, so the copy
        // has to duplicate them or the rows checked below would be gone.
        setup.players.push_back(player);
    }
    setup.textRecord.name = std::make_unique<String>("meadow");
    setup.hasExtra = true;
    setup.extraPair[1] = 6;
    setup.extraText = std::make_unique<String>("extra");
    setup.extraRow = 8000003;
    setup.valueE = -2;
    setup.rowD = 76000001;
    setup.valueH = 12;
    start->encode();
    const int32_t length = start->stream().getLength();
    std::string bytes(start->stream().getData(), static_cast<size_t>(length));
    // Decodes the first n bytes as a message of their own. The stream is given the length n, so
    // the data ends at the cut; the buffer has at least one byte so that a cut at 0 works too. The
    // message is returned with the result because the participants are read through pointers later
    // and it has to outlive them.
    auto decodeBytes = [](const std::string& from, int32_t n) {
        auto message = makeCatalogueMessage(kBattleStartType);
        message->stream().setBuffer(std::make_unique<char[]>(static_cast<size_t>(std::max(n, 1))), n);
        std::memcpy(message->stream().getData(), from.data(), static_cast<size_t>(n));
        const bool ok = message->decode();
        return std::make_pair(ok, std::move(message));
    };

    auto [ok, read] = decodeBytes(bytes, length);
    ASSERT_TRUE(ok);
    EXPECT_EQ(read->fields().number("a4"), 99);
    EXPECT_EQ(read->fields().number("row"), 47000002);
    EXPECT_EQ(read->fields().number("flag4"), 1);
    ASSERT_EQ(read->fields().at("pairs").records.size(), 1u);
    EXPECT_EQ(read->fields().at("pairs").records[0].number("second"), -8);
    ASSERT_EQ(read->fields().at("values").records.size(), 1u);
    EXPECT_EQ(read->fields().at("values").records[0].number("value"), 300000);
    const std::vector<const BattleSetup*> participants = battleStartParticipants(*read);
    ASSERT_EQ(participants.size(), 2u);
    EXPECT_EQ(participants[0]->setupId, LongId(0, 5));
    EXPECT_TRUE(participants[0]->players.empty());
    const BattleSetup& got = *participants[1];
    EXPECT_EQ(got.setupId, LongId(3, 4));
    EXPECT_EQ(got.valueD, 99);
    ASSERT_EQ(got.players.size(), 3u);
    ASSERT_NE(got.players[1].rowList, nullptr);
    // The 0 in the middle must survive: a reference to none keeps its place in the list, so the
    // rows after it do not move up.
    EXPECT_EQ(got.players[1].rowList->rows, (std::vector<int32_t>{23000001, 0, 23000002}));
    EXPECT_EQ(got.players[1].rowSet->rows[2], 23000007);
    EXPECT_EQ(got.players[1].rowTable->front(), 28000001);
    EXPECT_EQ(got.players[0].rowSet, nullptr);
    EXPECT_EQ(got.players[2].valueI, 42);
    ASSERT_NE(got.textRecord.name, nullptr);
    EXPECT_STREQ(got.textRecord.name->c_str(), "meadow");
    EXPECT_STREQ(got.extraText->c_str(), "extra");
    EXPECT_EQ(got.extraRow, 8000003);
    EXPECT_EQ(got.valueE, -2);
    EXPECT_EQ(got.rowD, 76000001);
    EXPECT_EQ(got.valueH, 12);

    for (int32_t cut = 0; cut < length; ++cut) {
        EXPECT_FALSE(decodeBytes(bytes, cut).first) << cut;
    }
    // Counts the bytes cannot hold: a participant count, an item count.
    std::string tooMany = bytes;
    // The count is sent high byte first, so this turns 2 into 0x7F000002, more than two thousand
    // million participants.
    tooMany[12] = 0x7F; // the participant count's high byte, after three ints
    EXPECT_FALSE(decodeBytes(tooMany, length).first);
    std::string tooManyItems = bytes;
    // This is offset 31: the participants start at 16, then come the two id ints (8 bytes), three
    // one-byte varints (3) and an int (4). The first participant has no players, so this byte was
    // 0 and now promises 100. A value before it that needed a longer varint would move the offset.
    tooManyItems[16 + 4 + 4 + 3 + 4] = static_cast<char>(100); // the first player's item count
    EXPECT_FALSE(decodeBytes(tooManyItems, length).first);
}

// The record's bytes laid out field by field: one player whose row table (its chosen emotes and pins) is
// followed straight by the player's two row references and value, then the rest of the record. The
// decoder reads each field from its place, the encoder writes the same bytes, and every cut fails whole.
// Answers every id of the table it is asked with one row per table, and records the tables asked.
class TableRows final : public IDataReferenceResolver {
public:
    mutable std::vector<int32_t> asked;
    // Each table has its own slot, and the slot's address stands for the table's row. It is only
    // an identity to compare: there is no GameData behind it, so nothing may read through the
    // pointer.
    const GameData* rowOfTable(int32_t table) const { return reinterpret_cast<const GameData*>(&slots_[table]); }
    // Finds nothing, so a reference resolved without naming its table fails the comparison with
    // rowOfTable.
    const GameData* getRowByGlobalId(int32_t) const override { return nullptr; }
    // The table is recorded before the checks, so a refused lookup is seen too. An id belongs to
    // the table its division by the factor gives: 8 * factor + 5 is a row of table 8, and asked
    // for in table 28 it gives null. The range check keeps rowOfTable inside the 100 slots.
    const GameData* getRowByGlobalIdInTable(int32_t globalId, int32_t table) const override {
        asked.push_back(table);
        return table >= 0 && table < 100 && globalId / kGlobalIdTableFactor == table ? rowOfTable(table) : nullptr;
    }
    int32_t getGlobalIdOfRow(const GameData&) const override { return 0; }

private:
    int slots_[100] = {};
};

// The record's row references are each taken as a row of their own table: one of another table, or none,
// gives no row.
TEST(BattleMessagesTest, TheRecordsRowReferencesResolveInTheirOwnTables) {
    TableRows rows;
    const IDataReferenceResolver* previous = getDataReferenceResolver();
    // The resolver is global and rows lives only in this test, so the previous one must be put
    // back before the end. The checks up to there are EXPECTs, which go on after a failure; an
    // ASSERT would return early and leave a dangling pointer.
    setDataReferenceResolver(&rows);
    BattleSetup setup;
    // Each case pairs a field of the one setup with the method that resolves it. A case leaves its
    // field at 0, so a method that read its neighbour's field would get none; this is what tells
    // rowA from rowB, which share table 28.
    const struct {
        const char* field;
        int32_t* reference;
        const GameData* (BattleSetup::*resolve)() const;
        int32_t table;
    } cases[] = {
        {"extraRow", &setup.extraRow, &BattleSetup::extraRowData, 8},
        {"rowA", &setup.rowA, &BattleSetup::rowAData, 28},
        {"rowB", &setup.rowB, &BattleSetup::rowBData, 28},
        {"rowC", &setup.rowC, &BattleSetup::rowCData, 52},
        {"rowD", &setup.rowD, &BattleSetup::rowDData, 76},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        rows.asked.clear();
        *c.reference = c.table * kGlobalIdTableFactor + 5;
        EXPECT_EQ((setup.*c.resolve)(), rows.rowOfTable(c.table));
        EXPECT_EQ(rows.asked, std::vector<int32_t>{c.table});
        *c.reference = 16 * kGlobalIdTableFactor + 5; // a row of another table
        EXPECT_EQ((setup.*c.resolve)(), nullptr);
        *c.reference = 0;
        rows.asked.clear();
        EXPECT_EQ((setup.*c.resolve)(), nullptr);
        EXPECT_TRUE(rows.asked.empty()) << "none is not looked up";
    }
    setDataReferenceResolver(previous);
}

TEST(BattleMessagesTest, ARecordReadsAndWritesItsFieldsInTheirWireOrder) {
    ByteStream wire;
    // A reference travels as two varints, table then row: 16 and 1 read back as 16000001. None is
    // a single varint 0 with no row after it, as written for rowB below.
    auto reference = [&wire](int32_t table, int32_t row) {
        wire.writeVarInt(table);
        wire.writeVarInt(row);
    };
    wire.writeInt(0);
    wire.writeInt(9); // the id
    wire.writeVarInt(1);
    wire.writeVarInt(2);
    wire.writeVarInt(0);
    wire.writeInt(77);
    wire.writeByte(1); // one player
    reference(16, 1);
    wire.writeBoolean(false); // no row set
    wire.writeBoolean(false); // no row list
    wire.writeBoolean(true);  // the row table: two rows
    wire.writeVarInt(2);
    reference(53, 11);
    reference(53, 16);
    reference(29, 4); // the skin
    reference(12, 3);
    wire.writeVarInt(41);
    wire.writeStringReference(nullptr);
    for (int k = 0; k < 4; ++k) {
        wire.writeVarInt(0);
    }
    wire.writeBoolean(true);  // muted
    wire.writeBoolean(false); // no extra
    wire.writeByte(3);
    wire.writeVarInt(4);
    wire.writeVarInt(5);
    reference(28, 1);
    wire.writeVarInt(0);
    reference(52, 2);
    reference(76, 3);
    wire.writeVarInt(6);
    const std::string bytes(wire.getData(), static_cast<size_t>(wire.getLength()));

    BattleSetup got;
    ByteStream in(bytes.data(), static_cast<int32_t>(bytes.size()));
    ASSERT_TRUE(got.decode(in));
    // The reader must stop exactly at the end. A field left unread could let decode succeed and
    // still spoil what follows, as in a battle start, where one record comes after another.
    EXPECT_EQ(in.getPosition(), static_cast<int32_t>(bytes.size()));
    ASSERT_EQ(got.players.size(), 1u);
    const BattleSetupPlayer& player = got.players[0];
    EXPECT_EQ(player.characterRow, 16000001);
    ASSERT_NE(player.rowTable, nullptr);
    EXPECT_EQ(*player.rowTable, (std::vector<int32_t>{53000011, 53000016}));
    EXPECT_EQ(player.skinRow, 29000004);
    EXPECT_EQ(player.rowF, 12000003);
    EXPECT_EQ(player.valueI, 41);
    EXPECT_TRUE(got.flagA);
    EXPECT_EQ(got.valueE, 3);
    EXPECT_EQ(got.rowA, 28000001);
    EXPECT_EQ(got.rowB, 0);
    EXPECT_EQ(got.rowC, 52000002);
    EXPECT_EQ(got.rowD, 76000003);
    EXPECT_EQ(got.valueH, 6);

    ByteStream out;
    got.encode(out);
    EXPECT_EQ(std::string(out.getData(), static_cast<size_t>(out.getLength())), bytes);
    const BattleSetupPlayer copy = player;
    EXPECT_EQ(*copy.rowTable, *player.rowTable);
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        BattleSetup partial;
        ByteStream part(bytes.data(), static_cast<int32_t>(cut));
        EXPECT_FALSE(partial.decode(part)) << cut;
        // The player is read well before the end, so a late cut fails with it already decoded and
        // must still leave the list empty.
        EXPECT_TRUE(partial.players.empty()) << cut;
    }
}

// Data references go out as the reader takes them back: a negative id keeps its sign, and an id without a
// table is written as none, so the fields after it stay in step.
TEST(BattleMessagesTest, ASetupWritesItsReferencesAsTheyReadBack) {
    // The table is the id divided by the factor, so 5 and -5 have table 0. If 5 went out as the
    // pair 0 and 5, the reader would take the 0 as none and the 5 as the next field. Written as
    // none alone, the row number is lost but valueH still reads 6.
    const struct {
        int32_t row;
        int32_t readBack;
    } cases[] = {{16000001, 16000001}, {-16000001, -16000001}, {0, 0}, {5, 0}, {-5, 0}};
    for (const auto& c : cases) {
        BattleSetup setup;
        setup.rowA = c.row;
        setup.valueH = 6;
        ByteStream out;
        setup.encode(out);
        BattleSetup got;
        ByteStream in(out.getData(), out.getLength());
        ASSERT_TRUE(got.decode(in)) << c.row;
        EXPECT_EQ(in.getPosition(), out.getLength()) << c.row;
        EXPECT_EQ(got.rowA, c.readBack) << c.row;
        EXPECT_EQ(got.valueH, 6) << c.row;
    }
}

// Counts are the record's own: many players and long row lists read back whole; a negative row count
// reads no rows; a count that the bytes left cannot hold fails the record without reserving for it.
TEST(BattleMessagesTest, ARecordTakesAnyCountItsBytesHold) {
    const struct {
        const char* what;
        int players;
        int rows;
    } cases[] = {
        {"one hundred players", 100, 0},
        {"a row list and table of seventy rows", 1, 70},
        {"no player", 0, 0},
    };
    for (const auto& c : cases) {
        BattleSetup setup;
        for (int i = 0; i < c.players; ++i) {
            // The reference holds only until the next emplace_back, which may move the players.
            BattleSetupPlayer& player = setup.players.emplace_back();
            player.characterRow = 16000001 + i;
            if (c.rows > 0) {
                player.rowList = std::make_unique<BattleSetupPlayer::RowList>();
                player.rowList->rows.assign(static_cast<size_t>(c.rows), 23000001);
                player.rowTable = std::make_unique<std::vector<int32_t>>(static_cast<size_t>(c.rows), 53000011);
            }
        }
        ByteStream out;
        setup.encode(out);
        BattleSetup got;
        ByteStream in(out.getData(), out.getLength());
        ASSERT_TRUE(got.decode(in)) << c.what;
        ASSERT_EQ(got.players.size(), static_cast<size_t>(c.players)) << c.what;
        if (c.rows > 0) {
            EXPECT_EQ(got.players[0].rowList->rows.size(), static_cast<size_t>(c.rows)) << c.what;
            EXPECT_EQ(got.players[0].rowTable->size(), static_cast<size_t>(c.rows)) << c.what;
        }
    }
    // One player with a row table whose count is written by hand.
    auto withRowCount = [](int32_t count) {
        ByteStream wire;
        wire.writeInt(0);
        wire.writeInt(1);
        for (int k = 0; k < 3; ++k) {
            wire.writeVarInt(0);
        }
        wire.writeInt(0);
        wire.writeByte(1);
        wire.writeVarInt(0); // no character
        wire.writeBoolean(false);
        wire.writeBoolean(false);
        wire.writeBoolean(true);
        // No rows follow the count. For -3 this is right, as no row is read; for a large count the
        // reader has only the rest of the record, well under fifty bytes, to take rows from.
        wire.writeVarInt(count);
        wire.writeVarInt(0); // the player's two references and value
        wire.writeVarInt(0);
        wire.writeVarInt(0);
        wire.writeStringReference(nullptr);
        for (int k = 0; k < 4; ++k) {
            wire.writeVarInt(0);
        }
        wire.writeBoolean(false);
        wire.writeBoolean(false);
        wire.writeByte(0);
        for (int k = 0; k < 7; ++k) {
            wire.writeVarInt(0); // two values, four references, a value
        }
        return std::string(wire.getData(), static_cast<size_t>(wire.getLength()));
    };
    {
        const std::string bytes = withRowCount(-3);
        BattleSetup got;
        ByteStream in(bytes.data(), static_cast<int32_t>(bytes.size()));
        ASSERT_TRUE(got.decode(in));
        ASSERT_EQ(got.players.size(), 1u);
        // An empty table is not the same as none: the presence flag was true, so the pointer is
        // set.
        ASSERT_NE(got.players[0].rowTable, nullptr);
        EXPECT_TRUE(got.players[0].rowTable->empty());
    }
    {
        // Two thousand million int32_t rows would take 8 GB if space were reserved from the count
        // alone, so the count has to be weighed against the bytes left first.
        const std::string bytes = withRowCount(2000000000);
        BattleSetup got;
        ByteStream in(bytes.data(), static_cast<int32_t>(bytes.size()));
        EXPECT_FALSE(got.decode(in));
        EXPECT_TRUE(got.players.empty());
    }
}

// A name of more than 900,000 bytes is refused with the whole record: read as no name, its bytes
// would be taken for the fields after it. A name of exactly the limit reads.
TEST(BattleMessagesTest, ANameOverTheTextLimitRefusesTheRecord) {
    BattleSetup setup;
    setup.players.emplace_back().characterRow = 16000001;
    const std::string limit(900000, 'x');
    setup.textRecord.name = std::make_unique<String>(limit.c_str());
    ByteStream out;
    setup.encode(out);
    const std::string atLimit(out.getData(), static_cast<size_t>(out.getLength()));
    {
        BattleSetup got;
        ByteStream in(atLimit.data(), static_cast<int32_t>(atLimit.size()));
        ASSERT_TRUE(got.decode(in));
        ASSERT_EQ(got.players.size(), 1u);
        ASSERT_NE(got.textRecord.name, nullptr);
        EXPECT_EQ(got.textRecord.name->length(), 900000);
    }
    // The explicit length 4 is needed because the text starts with a zero byte, where a plain C
    // string would end.
    const std::string prefix("\x00\x0D\xBB\xA0", 4); // 900,000, high byte first
    const size_t at = atLimit.find(prefix + "xxxx");
    ASSERT_NE(at, std::string::npos);
    std::string overLimit = atLimit;
    overLimit.replace(at, 4, std::string("\x00\x0D\xBB\xA1", 4));
    // The added byte keeps the record whole: the length 900,001 now has 900,001 bytes behind it,
    // so the refusal comes from the limit and not from missing data.
    overLimit.insert(at + 4, "x");
    BattleSetup got;
    got.players.emplace_back().characterRow = 7; // what a failed decode must not leave half-read
    ByteStream in(overLimit.data(), static_cast<int32_t>(overLimit.size()));
    EXPECT_FALSE(got.decode(in));
    EXPECT_TRUE(got.players.empty());
    EXPECT_EQ(got.textRecord.name, nullptr);
}

// A name whose length is negative (other than -1) has no bytes: it reads as no name and the fields
// after it are read as they were sent.
TEST(BattleMessagesTest, ANegativeNameLengthReadsAsNoNameAndTheRecordGoesOn) {
    BattleSetup setup;
    setup.players.emplace_back().characterRow = 16000001;
    setup.textRecord.name = std::make_unique<String>("qzqzq");
    setup.textRecord.value = 77;
    setup.textRecord.index = 3;
    setup.flagA = true;
    setup.valueH = 4321;
    ByteStream out;
    setup.encode(out);
    const std::string sent(out.getData(), static_cast<size_t>(out.getLength()));
    // Length and text together mark the name's place. Both are replaced by a bare length, nine
    // bytes by four, so a reader that skipped any bytes for the name would miss the fields after
    // it.
    const std::string named = std::string("\x00\x00\x00\x05", 4) + "qzqzq";
    const size_t at = sent.find(named);
    ASSERT_NE(at, std::string::npos);
    for (const char* length : {"\xFF\xFF\xFF\xFE", "\x80\x00\x00\x00", "\xFF\xFF\xFF\xFF"}) {
        std::string bytes = sent;
        bytes.replace(at, named.size(), std::string(length, 4));
        BattleSetup got;
        ByteStream in(bytes.data(), static_cast<int32_t>(bytes.size()));
        ASSERT_TRUE(got.decode(in));
        EXPECT_EQ(got.textRecord.name, nullptr);
        ASSERT_EQ(got.players.size(), 1u);
        EXPECT_EQ(got.players[0].characterRow, 16000001);
        EXPECT_EQ(got.textRecord.value, 77);
        EXPECT_EQ(got.textRecord.index, 3);
        EXPECT_TRUE(got.flagA);
        EXPECT_EQ(got.valueH, 4321);
    }
}

TEST(BattleMessagesTest, ASetupWithoutValuesHoldsMinusOneInItsThreeIdsAndKeepsItOnTheWire) {
    const BattleSetup fresh;
    ByteStream out;
    fresh.encode(out);
    const std::string bytes(out.getData(), static_cast<size_t>(out.getLength()));
    const struct {
        const char* what;
        int32_t length;
        bool decoded;
    } cases[] = {
        {"the whole record", static_cast<int32_t>(bytes.size()), true},
        {"cut after the id (the record resets)", 8, false},
    };
    for (const auto& c : cases) {
        BattleSetup got;
        // Set to other values first, so the -1 found afterwards must come from decode: read from
        // the wire in the first case, put there by the reset in the second, where the data ends
        // after the two id ints.
        got.valueA = 5;
        got.valueD = 6;
        ByteStream in(bytes.data(), c.length);
        EXPECT_EQ(got.decode(in), c.decoded) << c.what;
        EXPECT_EQ(got.valueA, -1) << c.what;
        EXPECT_EQ(got.valueB, -1) << c.what;
        EXPECT_EQ(got.valueC, 0) << c.what;
        EXPECT_EQ(got.valueD, -1) << c.what;
    }
}

// reset gives the defaults and leaves the players; clear takes the players as well.
TEST(BattleMessagesTest, ResettingASetupKeepsItsPlayersAndClearingTakesThem) {
    BattleSetup setup;
    setup.players.resize(2);
    // Each field gets something other than its default, so one that reset forgets would show. The
    // defaults are not all zero: limitValue is 4000, enabledFlag true and the linked ids -1.
    setup.valueA = 4;
    setup.limitValue = 7;
    setup.enabledFlag = false;
    setup.linkedIds[1] = 9;
    setup.extraText = std::make_unique<String>("x");
    setup.valuePairs.emplace_back(1, 2);
    setup.reset();
    EXPECT_EQ(setup.players.size(), 2u);
    EXPECT_EQ(setup.valueA, -1);
    EXPECT_EQ(setup.limitValue, 4000);
    EXPECT_TRUE(setup.enabledFlag);
    EXPECT_EQ(setup.linkedIds[1], -1);
    EXPECT_EQ(setup.extraText, nullptr);
    EXPECT_TRUE(setup.valuePairs.empty());
    setup.clear();
    EXPECT_TRUE(setup.players.empty());
}

// The two wire forms of a {kind, data row} pair: the reference alone (kind 0), or a varint kind first.
TEST(BattleMessagesTest, AKindAndRowPairReadsItsTwoWireForms) {
    // A row reference takes two varints, 12 and 5 giving 12000005, or a lone 0 for none. decodeRow
    // reads no kind from the wire and sets it to 0.
    const struct {
        const char* what;
        bool withKind;
        std::vector<int32_t> varints;
        bool decoded;
        int32_t kind;
        int32_t row;
    } cases[] = {
        {"row only", false, {12, 5}, true, 0, 12000005},
        {"row only, none", false, {0}, true, 0, 0},
        {"kind and row", true, {3, 12, 5}, true, 3, 12000005},
        {"kind and no row", true, {7, 0}, true, 7, 0},
        {"kind, then the data ends", true, {3}, false, 0, 0},
        {"nothing at all", false, {}, false, 0, 0},
    };
    for (const auto& c : cases) {
        ByteStream out;
        for (const int32_t v : c.varints) {
            out.writeVarInt(v);
        }
        ByteStream in(out.getData(), out.getLength());
        KindRowRef pair;
        // No case expects 99, so a member that decode leaves alone shows. This matters for the
        // failures: with 3 as the only varint the kind can be read, but the pair must still end as
        // 0 and 0.
        pair.kind = 99;
        pair.row = 99;
        EXPECT_EQ(c.withKind ? pair.decodeKindAndRow(in) : pair.decodeRow(in), c.decoded) << c.what;
        EXPECT_EQ(pair.kind, c.kind) << c.what;
        EXPECT_EQ(pair.row, c.row) << c.what;
    }
}

// Each item names the skin its player chose for the character (0: none); it comes back from the wire
// and with a copy of the item.
TEST(BattleMessagesTest, AnItemCarriesTheSkinItsPlayerChose) {
    const int32_t skins[] = {29000009, 0, 29000004};
    BattleSetup setup;
    for (int32_t skin : skins) {
        BattleSetupPlayer& player = setup.players.emplace_back();
        player.characterRow = 16000001;
        player.skinRow = skin;
    }
    ByteStream out;
    setup.encode(out);
    const std::string bytes(out.getData(), static_cast<size_t>(out.getLength()));
    BattleSetup got;
    ByteStream in(bytes.data(), static_cast<int32_t>(bytes.size()));
    ASSERT_TRUE(got.decode(in));
    ASSERT_EQ(got.players.size(), std::size(skins));
    for (size_t i = 0; i < std::size(skins); ++i) {
        EXPECT_EQ(got.players[i].skinRow, skins[i]) << i;
    }
    const BattleSetupPlayer copy = got.players[2];
    EXPECT_EQ(copy.skinRow, skins[2]);
}

} // namespace
} // namespace ql

namespace ql {
namespace {

// The datagram endpoint as the catalogue carries it: port, host, token and cipher settings in that order
// (the blocks as int32 length and bytes, -1 for none), the blocks never printed, and a clear that leaves
// nothing behind.
TEST(BattleMessagesTest, TheDatagramEndpointTravelsAsACatalogueMessage) {
    const char token[datagram_endpoint::kTokenBytes] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    const std::vector<char> cipher(datagram_endpoint::kCipherSettingsBytes, 'c');
    // The plain and the empty settings have the same size, 30 bytes after the port, as a missing
    // block and an empty one both take just the 4 length bytes. The length's value tells them
    // apart, -1 or 0, so the reader must report extra as present for the empty one.
    struct Case {
        const char* what;
        const char* host;
        bool withToken;
        int32_t cipherBytes; // -1: none
        int32_t bodyAfterPort;  // host, token and settings: int32 lengths and their bytes
    } cases[] = {
        {"sealed", "10.0.0.2", true, 80, 4 + 8 + 4 + 10 + 4 + 80},
        {"plain", "10.0.0.2", true, -1, 4 + 8 + 4 + 10 + 4},
        {"empty settings", "10.0.0.2", true, 0, 4 + 8 + 4 + 10 + 4},
        {"no host, no token", nullptr, false, -1, 4 + 4 + 4},
    };
    auto portOnly = makeCatalogueMessage(datagram_endpoint::kType);
    portOnly->fields().setNumber("port", 9339);
    portOnly->encode();
    const int32_t withNothing = portOnly->stream().getLength(); // the port and three lengths of -1
    for (const Case& c : cases) {
        // The token is left out by passing null while its length stays the same; the settings are
        // left out by null and -1 together.
        auto sent = makeDatagramEndpoint(9339, c.host, c.withToken ? token : nullptr, datagram_endpoint::kTokenBytes,
                                         c.cipherBytes >= 0 ? cipher.data() : nullptr, c.cipherBytes);
        ASSERT_EQ(sent->messageType(), datagram_endpoint::kType);
        EXPECT_EQ(sent->serviceId(), 27);
        sent->encode();
        // withNothing includes three lengths of -1, 12 bytes, which are taken off so that only the
        // port remains; bodyAfterPort then adds the real blocks, 110 bytes for the sealed case.
        EXPECT_EQ(sent->stream().getLength(), withNothing - 12 + c.bodyAfterPort) << c.what;
        auto received = makeCatalogueMessage(datagram_endpoint::kType);
        received->setBody(sent->stream().getData(), sent->stream().getLength());
        ASSERT_TRUE(received->decode()) << c.what;
        const FieldRecord& fields = received->fields();
        EXPECT_EQ(fields.number("port"), 9339);
        EXPECT_EQ(fields.at("host").present, c.host != nullptr) << c.what;
        EXPECT_EQ(fields.at("token").bytes, c.withToken ? std::vector<char>(token, token + 10) : std::vector<char>())
            << c.what;
        EXPECT_EQ(fields.at("extra").present, c.cipherBytes >= 0) << c.what;
        EXPECT_EQ(fields.at("extra").bytes.size(), static_cast<size_t>(std::max(c.cipherBytes, 0))) << c.what;
        const std::string text = received->toString().c_str();
        EXPECT_EQ(text.find("ccc"), std::string::npos) << "the blocks are secret";
        // The message holds decoded data at this point, so the checks below show that no host,
        // token or settings of an earlier endpoint stay in a message that is used again.
        received->clear();
        EXPECT_EQ(received->fields().number("port"), 0);
        EXPECT_FALSE(received->fields().at("host").present);
        EXPECT_FALSE(received->fields().at("token").present);
        EXPECT_TRUE(received->fields().at("extra").bytes.empty()) << c.what;
    }
}

} // namespace
} // namespace ql
