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

// The width tests follow the current screen width: narrower than the stored narrow width, and exactly the
// stored reference width.
TEST(ScreenShape, TheWidthTestsCompareTheScreenWidthWithTheStoredWidths) {
    const struct {
        int width;
        bool narrow, reference;
    } cases[] = {
        {0, true, false}, {1135, true, false}, {1136, false, false}, {2047, false, false},
        {2048, false, true}, {2732, false, false},
    };
    for (const auto& c : cases) {
        setScreenSize(c.width, 768);
        EXPECT_EQ(isNarrowScreen(), c.narrow) << c.width;
        EXPECT_EQ(isReferenceWidthScreen(), c.reference) << c.width;
    }
    setScreenSize(0, 0);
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

TEST(ViewMetrics, TheStageSizeInsetsAndScaleGiveTheUsableArea) {
    struct Case {
        int width, height;
        SafeAreaInsets insets; // top, right, bottom, left
        int layoutWidth, layoutHeight;
        float scale, usableWidth, usableHeight;
        int screenHeight;
    } const cases[] = {
        {0, 0, {}, 1024, 576, 1.0f, 1024.0f, 576.0f, 576},                 // no screen laid out yet
        {1024, 576, {}, 1024, 576, 1.0f, 1024.0f, 576.0f, 576},
        {2436, 1125, {0, 132, 63, 132}, 1248, 576, 1.953125f, 1113.0f, 544.0f, 1125}, // notch and home bar
        {1024, 576, {0, 60, 0, 60}, 1160, 653, 0.8828125f, 1025.0f, 653.0f, 576},    // side insets: a wide stage
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " left " << c.insets.left);
        const ViewMetrics m = viewMetricsFor(c.width, c.height, c.insets);
        EXPECT_EQ(m.width, c.layoutWidth);
        EXPECT_EQ(m.height, c.layoutHeight);
        EXPECT_FLOAT_EQ(m.scale, c.scale);
        EXPECT_FLOAT_EQ(m.usableWidth(), c.usableWidth);
        EXPECT_FLOAT_EQ(m.usableHeight(), c.usableHeight);
        EXPECT_EQ(m.screenHeightPixels, c.screenHeight);
        EXPECT_FLOAT_EQ(m.insetLeft, static_cast<float>(c.insets.left));
        EXPECT_FLOAT_EQ(m.insetBottom, static_cast<float>(c.insets.bottom));
    }
    // A scale of 0 divides the insets as 0.1.
    ViewMetrics zero;
    zero.scale = 0.0f;
    zero.insetLeft = 10.0f;
    zero.insetTop = 3.0f;
    EXPECT_FLOAT_EQ(zero.usableWidth(), 1024.0f - 100.0f);
    EXPECT_FLOAT_EQ(zero.usableHeight(), 576.0f - 30.0f);
}

TEST(ViewMetrics, TheStageMetricsFollowTheScreenAndTheInsetOverrides) {
    setScreenSize(2436, 1125);
    setSafeAreaLeftOverride(132);
    setSafeAreaRightOverride(132);
    const ViewMetrics m = stageViewMetrics();
    setSafeAreaLeftOverride(-1);
    setSafeAreaRightOverride(-1);
    setScreenSize(0, 0);
    EXPECT_EQ(m.width, 1248);
    EXPECT_FLOAT_EQ(m.insetRight, 132.0f);
    EXPECT_FLOAT_EQ(m.usableWidth(), 1113.0f);
    const ViewMetrics headless = stageViewMetrics();
    EXPECT_EQ(headless.width, 1024);
    EXPECT_FLOAT_EQ(headless.insetLeft, 0.0f);
}

} // namespace
} // namespace ql
