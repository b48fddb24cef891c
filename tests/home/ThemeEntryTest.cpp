/*
 * Checks the theme track, which is computed from the profile entries of whichever home model is
 * current. The fixture installs an empty model for each test, and the tests add entries, change
 * their fields and read the results through free functions. One entry serves both as the first
 * step and as the holder of the theme's points, variant and times.
 */
#include <gtest/gtest.h>

#include <climits>
#include <memory>

#include "home/HomeModel.h"
#include "home/ThemeEntry.h"

// The theme entry's track over the current model: steps of 10, 20 and 30 points in the model's entry
// order (an entry of another id between them), the step states, the last reached step and the sums.

namespace ql {
namespace {

// The current model is a process-wide setting, so the former one is put back after each test, even
// when the test itself set it to null.
class ThemeEntryTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = currentHomeModel();
        setCurrentHomeModel(&model_);
    }
    void TearDown() override { setCurrentHomeModel(previous_); }
    // The model owns the entry; the returned pointer is for changing it afterwards and is valid
    // only while the model keeps it.
    ProfileEntry* add(int32_t id, int32_t width) {
        auto entry = std::make_unique<ProfileEntry>(id);
        entry->width = width;
        ProfileEntry* raw = entry.get();
        model_.addProfileEntry(std::move(entry));
        return raw;
    }

    HomeModel model_;
    HomeModel* previous_ = nullptr;
};

TEST_F(ThemeEntryTest, StepsAreReachedByTheThemePointsInEntryOrder) {
    EXPECT_EQ(currentThemeStep(), nullptr) << "no theme entry";
    EXPECT_EQ(themeVariantFrame(), 6) << "no theme entry";
    ProfileEntry* first = add(20, 10);
    // Its width of 500 must not appear in the sums, which stay at 10 + 20 + 30 = 60.
    add(7, 500); // not a step
    ProfileEntry* second = add(22, 20);
    ProfileEntry* third = add(21, 30);
    EXPECT_EQ(sumThemeValues(), 60);
    EXPECT_EQ(themeValuesBefore(22), 10);
    EXPECT_EQ(themeValuesBefore(21), 30) << "entry order, not id order";
    EXPECT_EQ(themeValuesBefore(29), 60) << "a kind the model lacks: every step";
    const struct {
        int32_t points;
        ProfileEntry* reached;
        int states[3];
    } cases[] = {
        {0, nullptr, {kStepCurrent, kStepLocked, kStepLocked}},
        {9, nullptr, {kStepCurrent, kStepLocked, kStepLocked}},
        {10, first, {kStepDone, kStepCurrent, kStepLocked}},
        {15, first, {kStepDone, kStepCurrent, kStepLocked}},
        {30, second, {kStepDone, kStepDone, kStepCurrent}},
        {60, third, {kStepDone, kStepDone, kStepDone}},
        {-5, nullptr, {kStepLocked, kStepLocked, kStepLocked}},
    };
    // Each start is the sum of the steps before it. With 15 points the first step is done (15 is
    // at least 0 + 10), the second is current (15 lies between 10 and 30) and the third is locked.
    const int32_t starts[3] = {0, 10, 30};
    const int32_t sizes[3] = {10, 20, 30};
    for (const auto& c : cases) {
        // The points are read from the entry with id 20, which is also the first step.
        first->count = c.points;
        EXPECT_EQ(currentThemeStep(), c.reached) << c.points;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(trackStepState(c.points, starts[i], sizes[i]), c.states[i]) << c.points << " step " << i;
        }
    }
}

// findThemeEntry only looks, while themeEntry adds the entry when it is missing; a second call
// must return the same one and not add another.
TEST_F(ThemeEntryTest, TheThemeEntryIsMadeOnceAndItsValuesGrowByPosition) {
    EXPECT_EQ(findThemeEntry(), nullptr);
    ProfileEntry* theme = themeEntry();
    ASSERT_NE(theme, nullptr);
    EXPECT_EQ(themeEntry(), theme);
    EXPECT_EQ(model_.profileEntryCount(), 1);
    EXPECT_EQ(themeValue(*theme, ThemeValue::kClaimed), 0) << "beyond the values";
    // Writing past the end grows the list just far enough: the variant is at position 1, so two
    // values exist afterwards.
    setThemeValue(*theme, ThemeValue::kVariant, 1);
    EXPECT_EQ(theme->values.size(), 2u);
    EXPECT_EQ(themeVariantFrame(), 5);
    setThemeValue(*theme, ThemeValue::kVariant, 0);
    EXPECT_EQ(themeVariantFrame(), 4);
    // Variants 0 and 1 have frames 4 and 5; another value falls back to 6, the frame also used
    // without an entry.
    setThemeValue(*theme, ThemeValue::kVariant, 3);
    EXPECT_EQ(themeVariantFrame(), 6);
    EXPECT_FALSE(themeEntryAccepted()) << "its time has run out";
    // countA is still 0, so the entry is not running and countB is taken as its start.
    theme->countB = 5;
    EXPECT_TRUE(themeEntryAccepted()) << "still to start";
    setCurrentHomeModel(nullptr);
    EXPECT_EQ(themeEntry(), nullptr) << "no model, no entry";
}

TEST_F(ThemeEntryTest, TheCountdownNeverGoesBelowZeroAndPicksItsSuffix) {
    ProfileEntry entry(20);
    entry.countA = 100;
    entry.countB = 900;
    EXPECT_EQ(themeRemainingSeconds(&entry, 40), 60) << "running: the time left";
    // A countA that is not 0 decides alone: once it has passed, the result is 0 and not the 500
    // seconds still left to countB.
    EXPECT_EQ(themeRemainingSeconds(&entry, 400), 0) << "run out: 0, not a negative span";
    entry.countA = 0;
    EXPECT_EQ(themeRemainingSeconds(&entry, 40), 860) << "not running: the start";
    // The difference of these two extremes does not fit in 32 bits. Plain 32-bit subtraction would
    // overflow, and a wrapped result could look like time left.
    entry.countB = INT32_MIN;
    EXPECT_EQ(themeRemainingSeconds(&entry, INT32_MAX), 0);
    EXPECT_EQ(themeRemainingSeconds(nullptr, 0), 0);
    const struct {
        int32_t seconds;
        int suffix;
    } cases[] = {{0, 0}, {1799, 0}, {1800, 1}, {7199, 1}, {7200, -1}, {INT32_MAX, -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(themeCountdownSuffix(c.seconds), c.suffix) << c.seconds;
    }
}

} // namespace
} // namespace ql
