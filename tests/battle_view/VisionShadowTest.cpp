#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "battle/TileCell.h"
#include "battle/TileKind.h"
#include "battle/TileMap.h"
#include "battle_view/view/VisionShadow.h"
#include "render/device/UploadBufferPool.h"
#include "render/device/null/NullContext.h"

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

// A wall's face is the map's wall edge along that side: its ends reach one inset into the corner where the
// cell beside stops it, two where the cell diagonally beyond does (up to the next wall's face).
TEST(VisionShadowTest, AFacesEndsReachIntoTheCornersTheCellsAroundStop) {
    const struct {
        const char* what;
        bool above, aboveLeft; // walls at (3, 1) and (2, 1) beside the wall at (3, 2)
        float top;             // where the wall's left face starts (points)
    } cases[] = {
        {"a lone wall: the face spans its box", false, false, 63.0f},
        {"a wall above: to the tile's edge", true, false, 60.0f},
        {"a wall diagonally beyond: to that wall's box", false, true, 57.0f},
        {"both", true, true, 57.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        VisionFixture f(8, 6);
        TileKind inset;
        inset.symbol = 'I';
        inset.blocksMovement = true;
        inset.blocksLines = true;
        inset.lineInset = 30;
        const TileKind* wall = f.kinds.add(inset);
        f.put(wall, 3, 2);
        if (c.above) {
            f.put(wall, 3, 1);
        }
        if (c.aboveLeft) {
            f.put(wall, 2, 1);
        }
        VisionSight sight;
        sight.x = 450; // left of the wall, level with it
        sight.y = 760;
        VisionShadow shadow;
        shadow.build(sight, f.map, f.projection(), 1024.0f, 576.0f);
        const VisionSegment* face = nullptr;
        for (const auto& s : shadow.segments()) {
            if (s->a->x == 93.0f && s->b->x == 93.0f) {
                face = s.get();
            }
        }
        ASSERT_NE(face, nullptr);
        EXPECT_FLOAT_EQ(face->a->y, c.top);
        EXPECT_FLOAT_EQ(face->b->y, 87.0f); // nothing stops its lower end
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


// The area of the fan's triangles (mask pixels).
float fanArea(const VisionShadow& shadow) {
    float area = 0.0f;
    for (const VisionTriangle& t : shadow.triangles()) {
        area += 0.5f * std::fabs((t.v[1][0] - t.v[0][0]) * (t.v[2][1] - t.v[0][1]) -
                                 (t.v[2][0] - t.v[0][0]) * (t.v[1][1] - t.v[0][1]));
    }
    return area;
}

// A closed polygon of n walls around (cx, cy) at radius r, in counter-clockwise order, its corners half a
// step off the axes (none lies on the angle -pi/pi).
void addRing(VisionShadow& shadow, int n, float cx, float cy, float r) {
    std::vector<std::array<float, 2>> corners;
    for (int i = 0; i < n; ++i) {
        const float a = 2.0f * 3.14159265f * (static_cast<float>(i) + 0.5f) / static_cast<float>(n);
        corners.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    for (int i = 0; i < n; ++i) {
        const auto& p = corners[static_cast<size_t>(i)];
        const auto& q = corners[static_cast<size_t>((i + 1) % n)];
        shadow.addSegment(p[0], p[1], q[0], q[1]);
    }
}

TEST(VisionShadowTest, EndpointOrderAndWhichSegmentIsInFront) {
    VisionEndPoint a, b;
    a.angle = 0.5f;
    b.angle = 0.5f;
    a.opens = 1;
    EXPECT_TRUE(endpointBefore(a, b)); // equal angles: the opening end first
    EXPECT_FALSE(endpointBefore(b, a));
    EXPECT_FALSE(endpointBefore(a, a));
    b.angle = 0.4f;
    EXPECT_TRUE(endpointBefore(b, a));
    // Two walls above the viewer at (0, 0), the near one at y = 10 and the far one at y = 30; a wall sharing
    // an end with the near one does not decide by that end.
    VisionShadow shadow;
    shadow.addSegment(-20.0f, 10.0f, 20.0f, 10.0f);
    shadow.addSegment(-20.0f, 30.0f, 20.0f, 30.0f);
    shadow.addSegment(20.0f, 10.0f, 40.0f, 40.0f);
    shadow.setCentre(0.0f, 0.0f);
    const VisionSegment& nearWall = *shadow.segments()[0];
    const VisionSegment& farWall = *shadow.segments()[1];
    const VisionSegment& side = *shadow.segments()[2];
    // True when the first lies behind the second: a new segment passes those, so the nearest stays first.
    EXPECT_TRUE(segmentInFrontOf(farWall, nearWall, 0.0f, 0.0f));
    EXPECT_FALSE(segmentInFrontOf(nearWall, farWall, 0.0f, 0.0f));
    EXPECT_TRUE(segmentInFrontOf(side, nearWall, 0.0f, 0.0f));
    EXPECT_FALSE(segmentInFrontOf(nearWall, side, 0.0f, 0.0f));
}

TEST(VisionShadowTest, TheSweepFillsAClosedRoomAndEndsOnTheCircleWhereNothingIsOpen) {
    setVisionMaskSize(100, 50); // half a 200 x 100 screen
    {
        VisionShadow empty;
        empty.setScreenSize(200.0f, 100.0f);
        empty.setCentre(10.0f, 10.0f);
        empty.sweep(0.0f);
        EXPECT_TRUE(empty.triangles().empty());
    }
    // A square room of 100 x 100 pixels; its left wall spans the angle pi, its corners join walls at one angle.
    VisionShadow room;
    room.setScreenSize(200.0f, 100.0f);
    room.addSegment(50.0f, 50.0f, 150.0f, 50.0f);
    room.addSegment(150.0f, 50.0f, 150.0f, 150.0f);
    room.addSegment(150.0f, 150.0f, 50.0f, 150.0f);
    room.addSegment(50.0f, 150.0f, 50.0f, 50.0f);
    room.setCentre(100.0f, 100.0f);
    room.sweep(0.25f);
    ASSERT_EQ(room.triangles().size(), 4u); // one per wall, no gap triangle at the corners
    EXPECT_NEAR(fanArea(room), 100.0f * 100.0f * 0.5f * 0.5f, 1.0f);
    for (const VisionTriangle& t : room.triangles()) {
        EXPECT_FLOAT_EQ(t.v[2][0], 50.0f); // the viewer in mask pixels
        EXPECT_FLOAT_EQ(t.v[2][1], 50.0f);
        EXPECT_FLOAT_EQ(t.v[0][2], 0.25f);
    }
    // One wall right of the viewer: the rest of the turn ends on the 500-pixel circle's chord.
    VisionShadow open;
    open.setScreenSize(200.0f, 100.0f);
    open.addSegment(150.0f, 50.0f, 150.0f, 150.0f);
    open.setCentre(100.0f, 100.0f);
    open.sweep(0.0f);
    ASSERT_EQ(open.triangles().size(), 2u);
    int onCircle = 0;
    for (const VisionTriangle& t : open.triangles()) {
        const float dx = (t.v[0][0] - t.v[2][0]) * 2.0f;
        const float dy = (t.v[0][1] - t.v[2][1]) * 2.0f;
        onCircle += std::fabs(std::sqrt(dx * dx + dy * dy) - 500.0f) < 0.5f ? 1 : 0;
    }
    EXPECT_EQ(onCircle, 1);
}

TEST(VisionShadowTest, UploadsGoInChunksOfAtMost200Triangles) {
    setVisionMaskSize(100, 100);
    std::shared_ptr<ql3dContext> device = createNullContext();
    std::shared_ptr<UploadBufferPool> stream = createUploadBufferPool(device, 7200, 1);
    VisionShadow ring;
    ring.setScreenSize(200.0f, 200.0f);
    addRing(ring, 450, 100.0f, 100.0f, 80.0f);
    ring.setCentre(100.0f, 100.0f);
    ring.sweep(0.0f);
    // One triangle per wall: the wall across the angle -pi/pi is open from the start of the second pass.
    ASSERT_EQ(ring.triangles().size(), 450u);
    stream->pushCommandBuffer(device->mainCommandQueue()->commandBuffer());
    ring.upload(nullptr, stream.get());
    std::vector<int32_t> counts;
    for (const VisionChunk& chunk : ring.chunks()) {
        EXPECT_NE(chunk.buffer, nullptr);
        counts.push_back(chunk.vertexCount);
    }
    EXPECT_EQ(counts, (std::vector<int32_t>{600, 600, 150}));
    // Without a viewer the same triangles go up again, as one upload.
    ring.upload(nullptr, stream.get());
    EXPECT_EQ(ring.chunks().size(), 3u);
    EXPECT_EQ(ring.triangles().size(), 450u);
    EXPECT_EQ(ring.uploads(), 2);
    stream->popCommandBuffer();
    // Without a stream no chunk is kept.
    ring.upload(nullptr, nullptr);
    EXPECT_TRUE(ring.chunks().empty());
}

} // namespace
} // namespace ql::test
