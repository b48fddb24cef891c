#include <gtest/gtest.h>

#include "render/BatchRenderer.h"
#include "render/ScreenMetrics.h"
#include "render/device/null/NullContext.h"

namespace ql {
namespace {

struct ScaleCase {
    uint32_t width, height, left, right;
    float scale;
    int stageWidth, stageHeight;
};

TEST(UiScale, FollowsTheSafeWidthUnlessTheStageGetsTooShort) {
    const ScaleCase cases[] = {
        {2436, 1125, 92, 92, 1.953125f, 1248, 576},  // wide phone: the height rule
        {2048, 1536, 0, 0, 2.0f, 1024, 768},         // tablet: the width scale
        {1334, 750, 0, 0, 1.302734375f, 1024, 576},  // exactly 576 after rounding up: the width scale stays
        {1136, 640, 0, 0, 1.109375f, 1024, 577},     // the client's offline view
        {100, 576, 60, 60, 1.0f, 100, 576},          // insets wider than the screen
        {0, 640, 0, 0, 0.0f, 0, 0},
    };
    auto device = createNullContext();
    for (const auto& c : cases) {
        const float scale = computeUiScale(c.width, c.height, c.left, c.right);
        EXPECT_FLOAT_EQ(scale, c.scale) << c.width << "x" << c.height;
        BatchRenderer renderer(device);
        renderer.beginFrame(static_cast<int>(c.width), static_cast<int>(c.height));
        renderer.setScale(scale);
        if (c.width > 0) {
            EXPECT_EQ(renderer.stageWidth(), c.stageWidth) << c.width << "x" << c.height;
            EXPECT_EQ(renderer.stageHeight(), c.stageHeight) << c.width << "x" << c.height;
        }
    }
    EXPECT_EQ(stageUnits(640, 0.0f), 0);
}

} // namespace
} // namespace ql

namespace ql {
namespace {

TEST(ScreenShape, TallMeansHigherThanThreeToFourWhateverTheSize) {
    struct Case {
        int width, height, perMille;
        bool tall;
    } const cases[] = {
        {750, 1334, 1778, true},    // a portrait phone
        {768, 1024, 1333, false},   // 3:4 exactly
        {1334, 750, 562, false},    // the landscape phone
        {0, 1024, 0, false},        // no width yet
        {1, 3000000, 2147483647, true}, // the product leaves 32 bits
    };
    for (const Case& c : cases) {
        EXPECT_EQ(screenHeightPerMille(c.width, c.height), c.perMille) << c.width << "x" << c.height;
        EXPECT_EQ(isTallScreen(c.width, c.height), c.tall) << c.width << "x" << c.height;
    }
}

TEST(ScreenShape, TheRectAndTestsFollowTheLastSizeSet) {
    setScreenSize(750, 1334);
    const ScreenRect rect = getScreenRect();
    EXPECT_EQ(rect.x, 0);
    EXPECT_EQ(rect.y, 0);
    EXPECT_EQ(rect.width, 750);
    EXPECT_EQ(rect.height, 1334);
    EXPECT_TRUE(isTallScreen());
    EXPECT_FALSE(isNotTallScreen());
    setScreenSize(-5, 1024); // not a size: no width
    EXPECT_EQ(getScreenWidth(), 0);
    EXPECT_FALSE(isTallScreen());
    setScreenSize(0, 0);
}

} // namespace
} // namespace ql
