// Player entries and the small lists of the messages that carry them: the profile record with and
// without its optional blocks, the two forms of a roster entry, the bounded arrays, and the attached
// records whose form is unknown here.

#include <gtest/gtest.h>

#include <string>

#include "LogCapture.h"
#include "core/ByteStream.h"
#include "home/PlayerInfo.h"

namespace ql {
namespace {

ByteStream readerOf(const ByteStream& written) {
    return ByteStream(written.getData(), written.getLength());
}

TEST(PlayerInfoTest, ProfileRecordsRoundTripWithAndWithoutTheirBlocks) {
    for (bool blocks : {false, true}) {
        PlayerInfo info;
        info.id = std::make_unique<LongId>(3, 4);
        info.texts[1] = std::make_unique<String>("name");
        info.values = {1, 2, 3, 4, 5};
        info.moreValues = {6, 7, 8, 9};
        if (blocks) {
            info.groupId = std::make_unique<LongId>(5, 6);
            info.groupValue1 = 11;
            info.groupName = std::make_unique<String>("group");
            info.rowRefs = std::make_unique<NamedRowRefs>();
            info.rowRefs->name = String("refs");
        }
        ByteStream out(64);
        info.encode(out);
        ByteStream in = readerOf(out);
        PlayerInfo back;
        back.read(in);
        ASSERT_FALSE(in.hasFailed()) << blocks;
        EXPECT_TRUE(in.isAtEnd()) << blocks;
        EXPECT_EQ(*back.id, LongId(3, 4));
        EXPECT_EQ(back.texts[0], nullptr);
        EXPECT_EQ(*back.texts[1], String("name"));
        EXPECT_EQ(back.moreValues[3], 9);
        EXPECT_EQ(back.groupId != nullptr, blocks);
        EXPECT_EQ(back.groupValue1, blocks ? 11 : -1);
        EXPECT_EQ(back.groupName != nullptr, blocks);
        EXPECT_EQ(back.rowRefs != nullptr, blocks);
    }
}

TEST(PlayerInfoTest, RosterEntriesWithoutACharacterCarryTheirOtherForm) {
    CharacterEntry entry; // no character: number1, number2, number3, parts, number5
    entry.number1 = 1;
    entry.number2 = 2;
    entry.number3 = 3;
    entry.number4 = 4; // not carried in this form
    entry.number5 = 5;
    entry.parts.push_back(std::make_unique<CharacterEntryPart>());
    entry.parts.back()->value = 9;
    ByteStream out(16);
    entry.encode(out);
    EXPECT_EQ(std::string(out.getData(), static_cast<size_t>(out.getLength())),
              std::string("\x00\x01\x02\x03\x01\x09\x00\x05", 8));
    const std::unique_ptr<CharacterEntry> copy = entry.clone();
    EXPECT_EQ(copy->number1, 1);
    EXPECT_EQ(copy->number4, 0);
    EXPECT_EQ(copy->number5, 5);
    EXPECT_EQ(copy->parts[0]->value, 9);
}

// The roster: a negative count leaves its list absent, a zero count an empty one; rows that name nothing
// are skipped; the ids are varint pairs, high first.
TEST(PlayerInfoTest, TheRosterReadsItsListsInWireOrder) {
    ByteStream out(32);
    out.writeVarInt(-1); // rows1 absent
    out.writeVarInt(2);  // rows2: two rows that name nothing
    out.writeVarInt(0);
    out.writeVarInt(0);
    out.writeVarInt(0);  // selected: none
    out.writeVarInt(1);  // entries1: one entry without a character
    for (int32_t v : {0, 1, 2, 3, 0, 5}) out.writeVarInt(v);
    out.writeVarInt(-1); // entries2 absent
    out.writeVarInt(1);  // ids
    out.writeVarInt(3);
    out.writeVarInt(4);
    out.writeVarInt(7);  // value
    ByteStream in = readerOf(out);
    CharacterRoster roster;
    roster.read(in);
    EXPECT_FALSE(roster.rows1);
    ASSERT_TRUE(roster.rows2);
    EXPECT_TRUE(roster.rows2->empty());
    EXPECT_EQ(roster.selected, nullptr);
    ASSERT_TRUE(roster.entries1);
    ASSERT_EQ(roster.entries1->size(), 1u);
    EXPECT_EQ((*roster.entries1)[0]->number1, 1);
    EXPECT_EQ((*roster.entries1)[0]->number5, 5);
    EXPECT_FALSE(roster.entries2);
    ASSERT_TRUE(roster.ids);
    ASSERT_EQ(roster.ids->size(), 1u);
    EXPECT_EQ((*roster.ids)[0].getHigh(), 3);
    EXPECT_EQ((*roster.ids)[0].getLow(), 4);
    EXPECT_EQ(roster.value, 7);
    EXPECT_TRUE(in.isAtEnd());
    EXPECT_FALSE(in.hasFailed());
}

TEST(PlayerInfoTest, BoundedArrays) {
    struct Case {
        int32_t maximum;
        bool ids;
        bool reported;
        int expected; // elements, -1 for none
    };
    const Case cases[] = {
        {2, true, true, -1}, {0, true, false, 3}, {3, true, false, 3},
        {2, false, true, 0}, {0, false, false, 3},
    };
    for (const Case& c : cases) {
        ByteStream out(16);
        out.writeVarInt(3);
        for (int i = 0; i < 3; ++i) {
            out.writeVarInt(i);
            if (c.ids) {
                out.writeVarInt(-i);
            }
        }
        out.writeVarInt(77); // what follows
        ByteStream in = readerOf(out);
        int elements = -2;
        const int errors = test::errorsDuring([&] {
            if (c.ids) {
                auto ids = readBoundedIdArray(in, c.maximum);
                elements = ids != nullptr ? static_cast<int>(ids->size()) : -1;
            } else {
                auto values = readBoundedIntArray(in, c.maximum);
                elements = values != nullptr ? static_cast<int>(values->size()) : -1;
            }
        });
        EXPECT_EQ(errors, c.reported ? 1 : 0) << c.maximum << c.ids;
        EXPECT_EQ(elements, c.expected) << c.maximum << c.ids;
        EXPECT_EQ(in.readVarInt(), 77) << "the stream stays in step";
    }
    ByteStream absent(4);
    absent.writeVarInt(-1);
    ByteStream in = readerOf(absent);
    EXPECT_EQ(readBoundedIdArray(in, 0), nullptr);
}

TEST(PlayerInfoTest, AnAttachedRecordOfUnknownFormRefusesTheMessage) {
    ByteStream out(16);
    out.writeVarInt(5);
    out.writeBoolean(true);
    out.writeVarInt(6);
    ByteStream in = readerOf(out);
    CharacterEntryPart part;
    EXPECT_EQ(test::errorsDuring([&] { part.read(in); }), 1);
    EXPECT_TRUE(in.hasFailed());
}

} // namespace
} // namespace ql
