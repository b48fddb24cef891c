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
