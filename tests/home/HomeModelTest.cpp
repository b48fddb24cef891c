#include "home/HomeModel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CommandTestSupport.h"
#include "HomeDataFixture.h"
#include "TestSupport.h"
#include "data/DataTables.h"
#include "data/rows/Table15Data.h"
#include "data/rows/Table23Data.h"
#include "LogCapture.h"
#include "core/ByteStream.h"

namespace ql {
namespace {

class HomeModelTest : public ::testing::Test {
protected:
    void TearDown() override { setCurrentHomeModel(nullptr); }

    // Adds an entry and returns it.
    ProfileEntry* add(int32_t id) {
        auto entry = std::make_unique<ProfileEntry>(id);
        ProfileEntry* added = entry.get();
        model.addProfileEntry(std::move(entry));
        return added;
    }

    HomeModel model;
};

TEST_F(HomeModelTest, EntriesAreFoundByIdInTheCurrentModelOnly) {
    ProfileEntry* nine = add(9);
    ProfileEntry* firstTwenty = add(20);
    add(20); // a second entry with the same id: the first one is the answer
    model.addProfileEntry(nullptr);
    ASSERT_EQ(model.profileEntryCount(), 3);

    // Outside the home mode there is no model to search.
    EXPECT_EQ(findProfileEntryById(9), nullptr);
    EXPECT_EQ(activeProfileEntryIds(), nullptr);
    EXPECT_EQ(homeValue28(), HomeModel::defaultValue(28));

    setCurrentHomeModel(&model);
    ASSERT_NE(activeProfileEntryIds(), nullptr);
    EXPECT_EQ(*activeProfileEntryIds(), (std::vector<int32_t>{9, 20, 20})); // arrival order
    EXPECT_EQ(findProfileEntryById(9), nine);
    EXPECT_EQ(findProfileEntryById(20), firstTwenty);
    EXPECT_EQ(findProfileEntryById(-1), nullptr);
    EXPECT_EQ(findProfileEntryById(10), nullptr);
    EXPECT_EQ(model.profileEntryAt(2)->getId(), 20);
    EXPECT_EQ(model.profileEntryAt(3), nullptr);

    setCurrentHomeModel(nullptr); // the home mode has left
    EXPECT_EQ(findProfileEntryById(9), nullptr);
}

TEST_F(HomeModelTest, ThePlayersEntriesAnswerTheirCountersAndZeroWithoutThem) {
    // Without a current model (and so without entry 20) every query gives 0 or false.
    EXPECT_EQ(homeItem20FirstCounter(), 0);
    EXPECT_FALSE(homeItem20HasSecondCounter());
    EXPECT_FALSE(homeItem20Flag());
    EXPECT_EQ(homeItem16(), nullptr);

    ProfileEntry* sixteen = add(16);
    ProfileEntry* seventeen = add(17);
    ProfileEntry* twenty = add(20);
    setCurrentHomeModel(&model);
    EXPECT_EQ(homeItem16(), sixteen);
    EXPECT_EQ(homeItem17(), seventeen);
    const struct {
        int32_t countA, countB;
        uint8_t flag;
        bool hasSecond, flagged;
    } cases[] = {
        {12, 0, 0, false, false}, {12, 5, 1, true, true}, {-3, -1, 0, false, false}, {0, 1, 0x80, true, true}};
    for (const auto& c : cases) {
        twenty->countA = c.countA;
        twenty->countB = c.countB;
        twenty->flag = c.flag;
        EXPECT_EQ(homeItem20FirstCounter(), c.countA);
        EXPECT_EQ(homeItem20SecondCounter(), c.countB);
        EXPECT_EQ(homeItem20HasSecondCounter(), c.hasSecond) << c.countB;
        EXPECT_EQ(homeItem20Flag(), c.flagged) << int{c.flag};
    }
}

TEST_F(HomeModelTest, AnExpectationMatchesTheEntryOfItsIdHoldingItsValue) {
    add(16)->values = {7, 9};
    add(17); // no values
    setCurrentHomeModel(&model);
    const struct {
        HomeItemExpectation record;
        int32_t matchedId; // -1: none
    } cases[] = {
        {{16, 7, 0}, 16},
        {{16, 7, kSettledHomeItemState}, -1}, // settled: nothing, whatever the entry holds
        {{16, 9, 0}, -1},                     // only the first value counts
        {{17, 0, 0}, -1},                     // an entry without values holds none
        {{18, 7, 0}, -1},                     // no such entry
        {{16, 7, 2}, 16},
    };
    for (const auto& c : cases) {
        const ProfileEntry* matched = matchingHomeItem(c.record);
        EXPECT_EQ(matched != nullptr ? matched->getId() : -1, c.matchedId)
            << c.record.id << "/" << c.record.expectedValue << "/" << c.record.state;
    }
}

// An entry's game mode is its location row's table-48 mode value when it has a row, else its stored kind.
TEST_F(HomeModelTest, AnEntrysGameModeComesFromItsRowBeforeItsStoredKind) {
    ASSERT_TRUE(home_fixture::loadSampleData(test::sourceDir()));
    const auto* meadow = dynamic_cast<const Table15Data*>(home_fixture::named(15, "meadow_map"));
    ASSERT_NE(meadow, nullptr);
    ASSERT_NE(meadow->getReferencedTable48Int(), 9);
    ProfileEntry* entry = add(4);
    EXPECT_EQ(entry->getRow(), nullptr);
    EXPECT_EQ(entry->getKind(), -1) << "neither a row nor a stored kind";
    entry->storedKind = 9;
    EXPECT_EQ(entry->getKind(), 9);
    entry->row = meadow;
    EXPECT_EQ(entry->getRow(), meadow);
    EXPECT_EQ(entry->getKind(), meadow->getReferencedTable48Int());
}

TEST_F(HomeModelTest, ClearEmptiesTheModel) {
    model.id = 4;
    add(1);
    setCurrentHomeModel(&model);
    model.clear();
    EXPECT_EQ(model.id, -1);
    EXPECT_EQ(model.profileEntryCount(), 0);
    EXPECT_EQ(findProfileEntryById(1), nullptr);
}

// The profile entries' wire form: a count, then per entry its id, level, count, width, value list, two
// counters and the flag byte.
struct ProfileTail {
    int32_t id;
    int32_t level;
    int32_t count;
    int32_t width;
    std::vector<int32_t> values;
    int32_t countA;
    int32_t countB;
    int32_t flag;
};

test::Bytes varInts(const std::vector<int32_t>& values) {
    ByteStream stream;
    for (int32_t v : values) {
        stream.writeVarInt(v);
    }
    return test::bytesOf(stream);
}

// The entries' bytes, with the count written as given.
test::Bytes profileBytes(int32_t count, const std::vector<ProfileTail>& entries) {
    ByteStream tail;
    tail.writeVarInt(count);
    for (const ProfileTail& e : entries) {
        for (int32_t v : {e.id, e.level, e.count, e.width, static_cast<int32_t>(e.values.size())}) {
            tail.writeVarInt(v);
        }
        for (int32_t v : e.values) {
            tail.writeVarInt(v);
        }
        tail.writeVarInt(e.countA);
        tail.writeVarInt(e.countB);
        tail.writeByte(e.flag);
    }
    return test::bytesOf(tail);
}

const std::vector<ProfileTail> kProfileSample = {
    {16, 2, 0, 0, {5, 6}, 0, 0, 0},
    {20, 0, 40, 10, {}, 3, 7, 200},
    {16, 9, 0, 0, {}, 0, 0, 0}, // a second entry of an id: kept in order, not found by id
};

TEST_F(HomeModelTest, TheProfileEntriesAreReadAndAShortOrDamagedListStopsWithoutPartialEntries) {
    const test::Bytes good = profileBytes(3, kProfileSample);
    struct Case {
        std::string name;
        test::Bytes body;
        bool refused;
        int entries; // entries read whole
    };
    std::vector<Case> cases = {
        {"good", good, false, 3},
        {"no entries", profileBytes(0, {}), false, 0},
        {"no bytes", {}, true, 0},
        {"a count the bytes cannot hold", profileBytes(1'000'000, kProfileSample), true, 0},
        {"a value count the bytes cannot hold", varInts({1, 16, 2, 0, 0, 1'000'000, 3, 4}), true, 0},
        {"a negative count", varInts({-5}), false, 0},
    };
    // Every cut inside the entries: only the entries before the cut stay.
    const size_t firstEnd = profileBytes(1, {kProfileSample[0]}).size();
    const size_t secondEnd = profileBytes(2, {kProfileSample[0], kProfileSample[1]}).size();
    for (size_t cut = 1; cut < good.size(); ++cut) {
        const int whole = cut >= secondEnd ? 2 : cut >= firstEnd ? 1 : 0;
        cases.push_back({"cut at " + std::to_string(cut), test::Bytes(good.begin(), good.begin() + static_cast<long>(cut)),
                         true, whole});
    }

    for (const Case& c : cases) {
        HomeModel read;
        auto stale = std::make_unique<ProfileEntry>(99);
        read.addProfileEntry(std::move(stale));
        ByteStream stream = test::readerOf(c.body);
        test::errorsDuring([&] { read.decodeProfileEntries(stream); }); // a refused count reports an error
        EXPECT_EQ(stream.hasFailed(), c.refused) << c.name;
        ASSERT_EQ(read.profileEntryCount(), c.entries) << c.name;
        EXPECT_EQ(read.findProfileEntry(99), nullptr) << c.name << ": the entries held before are replaced";
        for (int i = 0; i < c.entries; ++i) {
            const ProfileEntry* e = read.profileEntryAt(i);
            const ProfileTail& want = kProfileSample[static_cast<size_t>(i)];
            EXPECT_EQ(e->getId(), want.id) << c.name;
            EXPECT_EQ(e->getLevel(), want.level) << c.name;
            EXPECT_EQ(e->count, want.count) << c.name;
            EXPECT_EQ(e->width, want.width) << c.name;
            EXPECT_EQ(e->values, want.values) << c.name;
            EXPECT_EQ(e->countA, want.countA) << c.name;
            EXPECT_EQ(e->countB, want.countB) << c.name;
            EXPECT_EQ(e->flag, want.flag) << c.name;
        }
        if (c.entries == 3) {
            EXPECT_EQ(read.findProfileEntry(16), read.profileEntryAt(0)) << "the first entry of an id is found";
            ByteStream again;
            read.encodeProfileEntries(again);
            EXPECT_EQ(test::bytesOf(again), c.body) << "encode writes what decode read";
        }
    }
}

// An item's place among its row's enabled items of its parameter, over the sample's items: the knight's
// three items of parameter 0 in table order, the archer's live parameter-2 card behind the disabled one.
// A disabled item, or none, is not among them: 0 and an error.
TEST(HomeModelItemIndexTest, AnItemsPlaceCountsOnlyTheEnabledItemsOfItsRowAndParameter) {
    ASSERT_TRUE(home_fixture::loadSampleData(test::sourceDir()));
    const struct {
        const char* item; // null: no item
        int32_t index;
        int errors;
    } cases[] = {
        {"knight_base", 0, 0},      {"knight_gadget", 1, 0},           {"knight_overdrive", 2, 0},
        {"knight_charge", 0, 0},    {"archer_attack_card", 0, 0},      {"archer_attack_card_old", 0, 1},
        {nullptr, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item != nullptr ? c.item : "(none)");
        const Table23Data* item = nullptr;
        if (c.item != nullptr) {
            item = dynamic_cast<const Table23Data*>(DataTables::findInTable(String(c.item), 23, nullptr));
            ASSERT_NE(item, nullptr);
        }
        int32_t index = -1;
        EXPECT_EQ(test::errorsDuring([&] { index = HomeModel::indexOfItem(item); }), c.errors);
        EXPECT_EQ(index, c.index);
    }
}

} // namespace
} // namespace ql
