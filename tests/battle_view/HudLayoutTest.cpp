#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ui/HudLayout.h"
#include "ui/DisplayObject.h"

namespace ql::test {
namespace {

// A container with shapes of the given widths (the shapes are owned here, as their creator).
struct HudRow {
    Sprite container;
    std::vector<std::unique_ptr<Shape>> shapes;
    explicit HudRow(const std::vector<float>& widths) {
        for (float width : widths) {
            auto shape = std::make_unique<Shape>();
            ShapeItem item;
            item.rect = {0.0f, 0.0f, width, 10.0f};
            shape->setItems({item});
            container.addChild(shape.get());
            shapes.push_back(std::move(shape));
        }
    }
    ~HudRow() { container.removeAllChildren(); }
};

TEST(HudLayoutTest, RowsCentreOnTheirPointAndSqueezeBelow520) {
    const struct {
        std::vector<float> widths;
        float spacing, centreX;
        std::vector<float> xs;
        float covered;
    } cases[] = {
        {{100, 100}, 10, 0, {-55, 55}, 210},
        {{100, 50, 100}, 0, 200, {125, 200, 275}, 250},
        {{}, 10, 0, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.widths.size());
        HudRow row(c.widths);
        EXPECT_FLOAT_EQ(centreChildrenInRow(row.container, c.spacing, c.centreX), c.covered);
        for (size_t i = 0; i < c.xs.size(); ++i) {
            EXPECT_FLOAT_EQ(row.shapes[i]->getX(), c.xs[i]) << i;
        }
    }
    // Nine children covering 600 at spacing 0: -10 gives exactly 520, -11 gives 512 and stops there.
    HudRow nine(std::vector<float>(9, 600.0f / 9.0f));
    EXPECT_NEAR(fitRowBelow520(nine.container, 0), 512.0f, 1e-3f);
    HudRow wide(std::vector<float>(2, 1000.0f));
    EXPECT_NEAR(fitRowBelow520(wide.container, 0), 2000.0f - 49.0f, 1e-3f); // stops at -49
}

TEST(HudLayoutTest, ColourPulsesAddWhiteWhileTheyRunDown) {
    Shape clip;
    ColourPulse pulse{&clip, 0.35f};
    pulse.update(0.1f); // 0.25 s left: sin(pi / 2) x 0.3
    EXPECT_EQ(clip.getColorTransform().addRed, static_cast<uint8_t>(0.3f * 255.0f));
    EXPECT_EQ(clip.getColorTransform().addBlue, clip.getColorTransform().addRed);
    pulse.update(1.0f);
    EXPECT_EQ(pulse.time, 0.0f);
    clip.colorTransform().setAddRgb(0.5f, 0.5f, 0.5f);
    pulse.update(0.1f); // stopped: nothing changes
    EXPECT_EQ(clip.getColorTransform().addGreen, 127);

    Shape a;
    Shape b;
    ColourPulseGroup group{{&a, &b}, 0.5f, 1.0f, 0.4f};
    group.update(0.0f);
    EXPECT_EQ(a.getColorTransform().addRed, static_cast<uint8_t>(0.4f * 255.0f)); // sin(pi / 2) x 0.4
    EXPECT_EQ(b.getColorTransform().addRed, a.getColorTransform().addRed);
    group.update(0.6f); // past its end: the colour goes back to none
    EXPECT_EQ(group.time, 0.0f);
    EXPECT_EQ(a.getColorTransform().addRed, 0);
}

} // namespace
} // namespace ql::test
