#include "home/HomeModel.h"

#include <gtest/gtest.h>

#include <memory>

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

    setCurrentHomeModel(&model);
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

TEST_F(HomeModelTest, ClearEmptiesTheModel) {
    model.id = 4;
    add(1);
    setCurrentHomeModel(&model);
    model.clear();
    EXPECT_EQ(model.id, -1);
    EXPECT_EQ(model.profileEntryCount(), 0);
    EXPECT_EQ(findProfileEntryById(1), nullptr);
}

} // namespace
} // namespace ql
