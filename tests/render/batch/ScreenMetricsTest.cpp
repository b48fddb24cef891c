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
