#include <gtest/gtest.h>

#include <cmath>

#include "battle/TileCell.h"
#include "battle/TileKind.h"
#include "battle/TileMap.h"
#include "battle_view/view/VisionShadow.h"

namespace ql::test {
namespace {

// A map of width x height tiles, drawn at a tenth of a logic unit per point and shifted by (dx, dy).
struct VisionFixture {
    TileKindSet kinds;
    TileMap map;
    const TileKind* wall = nullptr;
    const TileKind* bush = nullptr;
    float dx = 0.0f;
    float dy = 0.0f;

    VisionFixture(int32_t width, int32_t height) {
        TileKind w;
        w.symbol = 'W';
        w.blocksMovement = true;
        w.blocksLines = true;
        wall = kinds.add(w);
        TileKind b;
        b.symbol = 'B';
        b.hides = true;
        bush = kinds.add(b);
        map.initBlank(kinds, width, height);
    }
    void put(const TileKind* kind, int32_t column, int32_t row) { map.getCell(column, row)->setTile(kind); }
    VisionShadow::Projection projection() const {
        return [this](float x, float y, float, float& sx, float& sy) {
            sx = x / 10.0f + dx;
            sy = y / 10.0f + dy;
        };
    }
};

TEST(VisionShadowTest, SegmentCountsFollowTheScreenAndTheWalls) {
    const struct {
        const char* what;
        float dx, dy;
        bool seeThrough, hidingTiles;
        int walls; // 0 none, 1 one wall right of the character, 2 two joined walls, 3 a bush
        size_t segments;
    } cases[] = {
        {"open map on screen", 10.0f, 10.0f, true, false, 1, 4},
        {"map off screen", 5000.0f, 0.0f, true, false, 0, 0},
        {"map cut by the left edge", -60.0f, 10.0f, true, false, 0, 4},
        {"one wall: two faces toward the centre", 10.0f, 10.0f, false, false, 1, 6},
        {"two joined walls share no face", 10.0f, 10.0f, false, false, 2, 7},
        {"a bush blocks only under the hiding test", 10.0f, 10.0f, false, false, 3, 4},
        {"the hiding test", 10.0f, 10.0f, false, true, 3, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        VisionFixture f(10, 6); // 300 x 180 points
        f.dx = c.dx;
        f.dy = c.dy;
        if (c.walls == 1 || c.walls == 2) {
            f.put(f.wall, 6, 4);
        }
        if (c.walls == 2) {
            f.put(f.wall, 7, 4);
        }
        if (c.walls == 3) {
            f.put(f.bush, 6, 4);
        }
        VisionSight sight;
        sight.x = 450; // tile (1, 1)
        sight.y = 450;
        sight.seeThrough = c.seeThrough;
        sight.hidingTiles = c.hidingTiles;
        VisionShadow shadow;
        shadow.build(sight, f.map, f.projection(), 1024.0f, 576.0f);
        EXPECT_EQ(shadow.segments().size(), c.segments);
        EXPECT_EQ(shadow.endPoints().size(), 2 * c.segments);
        EXPECT_FLOAT_EQ(shadow.centreX(), 45.0f + c.dx);
    }
}

TEST(VisionShadowTest, CentreGivesAnglesDistancesAndTheOpeningEnd) {
    const struct {
        float degreesA, degreesB;
        bool aOpens;
    } cases[] = {{170.0f, -170.0f, true}, {-170.0f, 170.0f, false}, {10.0f, 40.0f, true}, {40.0f, 10.0f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.degreesA);
        VisionShadow shadow;
        const float ra = c.degreesA * 3.14159265f / 180.0f;
        const float rb = c.degreesB * 3.14159265f / 180.0f;
        shadow.addSegment(100.0f + 10.0f * std::cos(ra), 50.0f + 10.0f * std::sin(ra), 100.0f + 10.0f * std::cos(rb),
                          50.0f + 10.0f * std::sin(rb));
        shadow.setCentre(100.0f, 50.0f);
        const VisionSegment& s = *shadow.segments()[0];
        EXPECT_NEAR(s.a->angle, ra, 1e-4f);
        EXPECT_EQ(s.a->opens, c.aOpens ? 1 : 0);
        EXPECT_EQ(s.b->opens, c.aOpens ? 0 : 1);
        EXPECT_EQ(s.a->segment, &s);
        const float mx = (s.a->x + s.b->x) * 0.5f - 100.0f;
        const float my = (s.a->y + s.b->y) * 0.5f - 50.0f;
        EXPECT_NEAR(s.distanceSquared, mx * mx + my * my, 1e-3f);
    }
}

TEST(VisionShadowTest, ClippingKeepsTheInsideAndAddsCrossings) {
    const float square[4][2] = {{-10.0f, 0.0f}, {-10.0f, 10.0f}, {10.0f, 10.0f}, {10.0f, 0.0f}};
    float out[8][2];
    int count = 4;
    clipPolygon(0, square, out, count, 1.0f, 0.0f); // keep x >= 0
    ASSERT_EQ(count, 4);
    for (int i = 0; i < count; ++i) {
        EXPECT_GE(out[i][0], 0.0f);
    }
    EXPECT_FLOAT_EQ(out[0][0], 0.0f); // the crossing of the first edge that enters
    count = 4;
    clipPolygon(1, square, out, count, -1.0f, -5.0f); // keep y <= -5: nothing
    EXPECT_EQ(count, 0);
}

} // namespace
} // namespace ql::test
