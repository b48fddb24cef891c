// The characters' gear and the row entries of the home context: their byte forms, the decoders' checks on
// outside bytes, copies through the wire form and the list operations.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "HomeDataFixture.h"
#include "LogCapture.h"
#include "TestSupport.h"
#include "core/ByteStream.h"
#include "home/GearLists.h"
#include "home/HomeContext.h"

namespace ql {
namespace {

using home_fixture::row;

class GearListsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(home_fixture::loadSampleData(test::sourceDir())); }

    static std::string bytesOf(const std::function<void(ByteStream&)>& write) {
        ByteStream stream(16);
        write(stream);
        return std::string(stream.getData(), static_cast<size_t>(stream.getLength()));
    }

    static std::unique_ptr<CharacterGear> gear(int character, int items) {
        auto record = std::make_unique<CharacterGear>(row(16, character));
        for (int i = 0; i < items; ++i) {
            record->rows.push_back(row(62, i));
        }
        record->second = items > 0 ? row(62, 0) : nullptr;
        return record;
    }

    const GameData* archer() const { return row(16, 0); }
    const GameData* knight() const { return row(16, 1); }
};

TEST_F(GearListsTest, AGearRecordWithoutItemsIsItsCharacterZeroTwoAndTwoReferences) {
    ASSERT_NE(archer(), nullptr);
    const std::string reference = bytesOf([this](ByteStream& s) { s.writeDataReference(archer()); });
    const std::string none = bytesOf([](ByteStream& s) { s.writeDataReference(nullptr); });
    const std::string encoded = bytesOf([this](ByteStream& s) { CharacterGear(archer()).encode(s); });
    EXPECT_EQ(encoded, reference + '\x00' + '\x02' + none + none);
}

// The selected-entry count is always 2; another value is reported, and exactly two references are read all
// the same, so what follows stays in step.
TEST_F(GearListsTest, ASelectedCountOtherThanTwoIsReportedAndTwoReferencesAreStillRead) {
    ByteStream stream(64);
    stream.writeVarInt(2); // two records
    stream.writeDataReference(archer());
    stream.writeVarInt(0);
    stream.writeVarInt(3); // not 2
    stream.writeDataReference(row(62, 0));
    stream.writeDataReference(row(62, 1));
    gear(1, 2)->encode(stream);
    ByteStream in(stream.getData(), stream.getLength());
    CharacterGearList list;
    EXPECT_EQ(test::errorsDuring([&] { list.decode(in); }), 1);
    ASSERT_FALSE(in.hasFailed());
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.at(0)->second, row(62, 0));
    EXPECT_EQ(list.at(0)->third, row(62, 1));
    EXPECT_EQ(list.at(1)->head, knight());
    EXPECT_EQ(list.at(1)->rows.size(), 2u);
    EXPECT_TRUE(in.isAtEnd());
}

TEST_F(GearListsTest, ARecordWithoutItsRowIsReported) {
    EXPECT_EQ(test::errorsDuring([] { CharacterGear gear(nullptr); }), 1);
    EXPECT_EQ(test::errorsDuring([] { RowEntry entry(nullptr, 1, 2); }), 1);
    EXPECT_EQ(test::errorsDuring([this] { CharacterGear gear(archer()); }), 0);
}

// Appending grows the array to twice its count (5 from empty); decoding and copying reserve exactly.
TEST_F(GearListsTest, ListsGrowLikeThePointerArray) {
    CharacterGearList list;
    EXPECT_EQ(list.capacity(), 0);
    const int expected[] = {5, 5, 5, 5, 5, 10, 10, 10, 10, 10, 20};
    for (int capacity : expected) {
        list.add(gear(0, 0));
        EXPECT_EQ(list.capacity(), capacity) << "after " << list.count() << " appends";
    }
    ByteStream stream(256);
    list.encode(stream);
    ByteStream in(stream.getData(), stream.getLength());
    CharacterGearList decoded;
    decoded.decode(in);
    EXPECT_EQ(decoded.count(), 11);
    EXPECT_EQ(decoded.capacity(), 11);
    EXPECT_EQ(list.copy().capacity(), 11);
}

// A copy is made through the wire form: the same bytes, records of its own.
TEST_F(GearListsTest, CopiesAreDeepAndEncodeToTheSameBytes) {
    CharacterGearList gears;
    gears.add(gear(0, 3));
    gears.add(gear(1, 0));
    RowEntryList entries;
    entries.add(archer(), 7, -2);
    entries.add(knight(), INT32_MAX, INT32_MIN);

    CharacterGearList gearCopy = gears.copy();
    RowEntryList entryCopy = entries.copy();
    const auto encodedGears = [](const CharacterGearList& l) { return bytesOf([&l](ByteStream& s) { l.encode(s); }); };
    const auto encodedEntries = [](const RowEntryList& l) { return bytesOf([&l](ByteStream& s) { l.encode(s); }); };
    EXPECT_EQ(encodedGears(gearCopy), encodedGears(gears));
    EXPECT_EQ(encodedEntries(entryCopy), encodedEntries(entries));
    ASSERT_EQ(gearCopy.count(), 2);
    EXPECT_NE(gearCopy.at(0), gears.at(0));
    gears.at(0)->rows.clear();
    entries.at(0)->first = 0;
    EXPECT_EQ(gearCopy.at(0)->rows.size(), 3u);
    EXPECT_EQ(entryCopy.at(0)->first, 7);
    EXPECT_EQ(entryCopy.at(1)->second, INT32_MIN);
}

TEST_F(GearListsTest, FindOrAddAppendsAZeroedEntryOnlyForANewRow) {
    RowEntryList entries;
    entries.add(archer(), 4, 5);
    RowEntry& found = entries.findOrAdd(archer());
    EXPECT_EQ(&found, entries.at(0));
    EXPECT_EQ(entries.count(), 1);
    RowEntry& added = entries.findOrAdd(knight());
    ASSERT_EQ(entries.count(), 2);
    EXPECT_EQ(&added, entries.at(1));
    EXPECT_EQ(added.row, knight());
    EXPECT_EQ(added.first, 0);
    EXPECT_EQ(added.second, 0);
}

// Counts come from outside bytes: one the bytes left cannot back refuses the message without reserving
// for it, and a decode replaces what the list held.
TEST_F(GearListsTest, DecodingChecksCountsAgainstTheBytesLeftAndReplacesTheList) {
    struct Case {
        const char* name;
        int32_t count;
        int extraBytes;
        bool refused;
    };
    const Case cases[] = {
        {"a count far beyond the bytes", 1'000'000'000, 4, true},
        {"a count one beyond the bytes", 5, 4, true},
        {"an empty list", 0, 0, false},
        {"a negative count reads as empty", -1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ByteStream stream(32);
        stream.writeVarInt(c.count);
        for (int i = 0; i < c.extraBytes; ++i) {
            stream.writeByte(0);
        }
        RowEntryList entries;
        entries.add(archer(), 1, 1);
        CharacterGearList gears;
        gears.add(gear(0, 1));
        ByteStream a(stream.getData(), stream.getLength());
        ByteStream b(stream.getData(), stream.getLength());
        test::errorsDuring([&] {
            entries.decode(a);
            gears.decode(b);
        });
        EXPECT_EQ(a.hasFailed(), c.refused);
        EXPECT_EQ(b.hasFailed(), c.refused);
        // A refused stream stops the reading: whatever was read is no more than the bytes held.
        EXPECT_LE(entries.count(), c.extraBytes);
        EXPECT_LE(gears.count(), c.extraBytes);
        EXPECT_EQ(entries.find(archer()), nullptr) << "the old entries went";
        EXPECT_LE(entries.capacity(), 5);
        EXPECT_LE(gears.capacity(), 5);
    }
}

TEST_F(GearListsTest, TheContextsGearListIsReplacedAndTravelsInTheHomeData) {
    HomeContext context;
    context.rowGroups.add(gear(0, 1));
    CharacterGearList replacement;
    replacement.add(gear(1, 2));
    context.setGearList(std::move(replacement));
    ASSERT_EQ(context.getGearList().count(), 1);
    EXPECT_EQ(context.findRowGroup(archer(), false), nullptr);
    EXPECT_EQ(context.findRowGroup(knight(), false)->rows.size(), 2u);

    context.rowCounters.add(archer(), 3, 4);
    RowItemEntry& link = context.addRowItemEntry(archer(), row(62, 0), 1);
    EXPECT_EQ(link.second, row(62, 0));
    EXPECT_EQ(context.findSlotAssignment(archer(), 1), row(62, 0));

    context.setSettings(std::make_unique<HomeSettings>());
    context.setModel(std::make_unique<HomeModel>());
    ByteStream stream(256);
    context.encode(stream);
    ByteStream in(stream.getData(), stream.getLength());
    HomeContext decoded;
    decoded.decode(in);
    ASSERT_FALSE(in.hasFailed());
    ASSERT_EQ(decoded.rowGroups.count(), 1);
    EXPECT_EQ(decoded.rowGroups.at(0)->head, knight());
    EXPECT_EQ(decoded.rowGroups.at(0)->second, row(62, 0));
    ASSERT_EQ(decoded.rowCounters.count(), 1);
    EXPECT_EQ(decoded.rowCounters.at(0)->second, 4);
    EXPECT_EQ(decoded.findSlotAssignment(archer(), 1), row(62, 0));
}

} // namespace
} // namespace ql
