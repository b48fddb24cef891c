/*
 * Checks small home lookups against fixed tables: which clip frame a permille picks, how seconds
 * and ticks add up to a day number, and which model value an index reaches. No game or home is
 * started here, so the closing check also shows what a lookup answers when there is no home.
 */
#include "app/HomeQueries.h"

#include <gtest/gtest.h>

#include "home/HomeModel.h"
#include "ui/ClipFile.h"
#include "ui/MovieClip.h"

namespace ql {
namespace {

// With 10 frames, 500 gives frame 4, in line with 9 * 500 / 1000 rounded down. Input below 0 or
// above 1000 lands on the first or last frame.
TEST(HomeQueries, AFrameForAPermilleStaysWithinTheClip) {
    ClipFile file{String("frames")};
    const struct {
        int frames;
        int permille;
        int frame;
    } cases[] = {{10, 1000, 9}, {10, 0, 0}, {10, -50, 0}, {10, 500, 4}, {10, 2000, 9}, {1, 700, 0}, {1, 1000, 0}};
    for (const auto& c : cases) {
        ClipDefinition definition(1);
        definition.frameCount = static_cast<uint16_t>(c.frames);
        MovieClip clip(file, definition);
        ASSERT_EQ(clip.getFrameCount(), c.frames);
        EXPECT_EQ(frameForPermille(clip, c.permille), c.frame) << c.frames << " " << c.permille;
    }
}

TEST(HomeQueries, DayNumbersAndModelValuesByIndex) {
    EXPECT_EQ(dayNumber(0, 0, 0), 0);
    EXPECT_EQ(dayNumber(86400, 0, 0), 1);
    EXPECT_EQ(dayNumber(86399, 0, 20), 1); // 20 ticks are one second
    EXPECT_EQ(dayNumber(0, -86400, 0), 1 + 34854);
    EXPECT_EQ(dayNumber(0, -1, 0), 34854);
    EXPECT_EQ(currentTimeMinutes(), static_cast<uint64_t>(currentTimeSecondsCopy()) / 60u);
    // Indices 2 and 5 (and any outside the table) are 1 without a look at the model.
    const HomeModel model;
    for (int32_t index : {0, 2, 5, 7, -1}) {
        EXPECT_EQ(getModelValueByIndex(model, index), 1) << index;
    }
    for (int32_t index : {1, 3, 4, 6}) {
        // The id table starts at index 1, so index 3 reads slot 2.
        EXPECT_EQ(getModelValueByIndex(model, index), model.getValueOrDefault(kModelValueIds[index - 1])) << index;
    }
    EXPECT_TRUE(isActivityModeB(17));
    EXPECT_FALSE(isActivityModeB(30));
    EXPECT_TRUE(isActivityModeC(31));
    EXPECT_EQ(getLinkedConfig15(), 0); // no home
}

} // namespace
} // namespace ql
