/*
 * Checks shapes that are built as triangle strips (arcs, ribbons and a hand-placed mesh) and the
 * plainer quad shapes, from geometry up to what the renderer receives. The arc tests compare
 * vertex counts, feather coordinates and build counts, since a setter should rebuild the strips
 * only when a value changes. The drawing tests put shapes on a stage, run a frame against a null
 * device and look at pass stamps, batches or a recording vertex sink. The feather texture and the
 * named textures live outside the shapes, so tests that touch them put them back. Shapes on a
 * stage are locals added by address and are detached before the scope ends.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "LogCapture.h"
#include "core/MappedBuffer.h"
#include "render/device/ql3dContext.h"
#include "render/StripMeshSink.h"
#include "render/device/null/NullContext.h"
#include "ui/MeshShape.h"
#include "ui/ShapeKinds.h"
#include "ui/Stage.h"

namespace ql {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Every test starts from the built-in feather (no texture, 4 units).
class MeshShapeTest : public ::testing::Test {
protected:
    // The feather is set through a free function and outlasts a single shape, so it is reset both
    // before and after each test; the expected insets below rely on its 4 units.
    void SetUp() override { setFeatherTexture({}); }
    void TearDown() override { setFeatherTexture({}); }
};

// A sweep of 0 stands for the whole circle. A closed band has 2n + 2 vertices, so 64 segments give
// 130 and the cap of 100 gives 202; an open sector adds 6 to twice its segments. For the thin
// sector, 1000 x 0.5 / 48 = 10.4 rounds up to 11, and the inner edge also gets 11, which makes 50
// vertices.
TEST_F(MeshShapeTest, VertexCountsFollowTheSegmentRules) {
    struct Case {
        const char* what;
        float inner, outer, sweep;
        std::vector<int> counts; // vertices per strip
    };
    const Case cases[] = {
        // 96 x pi / 48 gives 7 segments, wider than pi/32: 32 outer and 32 inner segments.
        {"half ring sector", 48, 96, kPi, {(32 + 32) * 2 + 6}},
        // A quarter wedge of radius 96: 4 segments of 0.39 rad, too wide: 16; 2n + 6 vertices.
        {"quarter wedge", 0, 96, kPi / 2, {38}},
        // Full rings: fewer than 64 segments become 64 (pi/32 each); more than 100 are capped.
        {"small full disc", 0, 96, 0, {130}},
        {"full ring", 40, 96, 0, {130, 130}},
        {"large full disc", 0, 1000, 0, {202}},
        // Short arcs: one segment per 48 units of arc.
        {"long thin sector", 990, 1000, 0.5f, {(11 + 11) * 2 + 6}},
        {"nothing without radius", 0, 0, kPi, {}},
    };
    for (const Case& c : cases) {
        // The arguments are inner radius, outer radius, aspect, centre angle and sweep.
        ArcShape arc(c.inner, c.outer, 1.0f, 0.0f, c.sweep);
        ASSERT_EQ(arc.getStripCount(), static_cast<int>(c.counts.size())) << c.what;
        for (size_t i = 0; i < c.counts.size(); ++i) {
            EXPECT_EQ(arc.getStrip(static_cast<int>(i)).getVertexCount(), c.counts[i]) << c.what << " strip " << i;
        }
    }
}

// A fixed fineness ignores the radius: 128 segments to the whole circle, an arc its share of them.
TEST_F(MeshShapeTest, AFixedCircleFinenessHoldsAtEverySize) {
    struct Case {
        const char* what;
        float inner, outer, sweep;
        std::vector<int> counts;
    };
    const Case cases[] = {
        {"tiny full disc", 0, 1, 0, {258}},
        {"large full disc", 0, 5000, 0, {258}},
        {"full ring", 40, 96, 0, {258, 258}},
        {"quarter wedge", 0, 96, kPi / 2, {2 * 32 + 6}},
        {"tiny quarter wedge", 0, 1, kPi / 2, {2 * 32 + 6}},
        {"half ring sector", 48, 96, kPi, {(64 + 64) * 2 + 6}},
        {"a sliver still has a segment", 0, 96, 0.001f, {2 * 1 + 6}},
    };
    for (const Case& c : cases) {
        ArcShape arc(c.inner, c.outer, 1.0f, 0.0f, c.sweep);
        // Taken after the constructor has built the arc, so that the change of fineness can be
        // seen to cost exactly one more build.
        const int builds = arc.getBuildCount();
        arc.setCircleSegments(128);
        EXPECT_EQ(arc.getBuildCount(), builds + 1) << c.what;
        ASSERT_EQ(arc.getStripCount(), static_cast<int>(c.counts.size())) << c.what;
        for (size_t i = 0; i < c.counts.size(); ++i) {
            EXPECT_EQ(arc.getStrip(static_cast<int>(i)).getVertexCount(), c.counts[i]) << c.what << " strip " << i;
        }
        arc.setCircleSegments(128); // unchanged: nothing is built
        EXPECT_EQ(arc.getBuildCount(), builds + 1) << c.what;
    }
    // Back to the length rule.
    ArcShape disc(0, 96, 1.0f, 0.0f, 0.0f);
    disc.setCircleSegments(128);
    // Zero turns the fixed fineness off, and the disc of radius 96 is back at 64 segments, 130
    // vertices.
    disc.setCircleSegments(0);
    ASSERT_EQ(disc.getStripCount(), 1);
    EXPECT_EQ(disc.getStrip(0).getVertexCount(), 130);
}

// The constructor accounts for the first build. Setters that receive the current value leave the
// strips alone, and the one real change, the sweep from 1.0 to 1.5, adds one build.
TEST_F(MeshShapeTest, SettingTheSameValuesBuildsNothing) {
    ArcShape arc(10, 20, 1.0f, 0.5f, 1.0f);
    EXPECT_EQ(arc.getBuildCount(), 1);
    arc.setGeometry(10, 20, 1.0f, 0.5f, 1.0f);
    arc.setOuterRadius(20);
    arc.setSweep(1.0f);
    arc.setCentreAngle(0.5f);
    EXPECT_EQ(arc.getBuildCount(), 1);
    arc.setSweep(1.5f);
    EXPECT_EQ(arc.getBuildCount(), 2);
    EXPECT_FLOAT_EQ(arc.getSweep(), 1.5f);
}

TEST_F(MeshShapeTest, AThinRingFeathersWithHalfItsThickness) {
    // Thickness 2 is less than twice the 4-unit feather: the feather is 1, the inset coordinate 1/4.
    ArcShape arc(18, 20, 1.0f, 0.0f, kPi);
    const ShapeStrip& strip = arc.getStrip(0);
    // Vertices alternate between the outer edge and the inset line, so the first two show the
    // feather's width (20 - 19 = 1) and its texture coordinate.
    const ShapeVertex& edge = strip.vertices[0];
    const ShapeVertex& inset = strip.vertices[1];
    EXPECT_NEAR(std::hypot(edge.x, edge.y), 20.0f, 1e-3f);
    EXPECT_NEAR(std::hypot(inset.x, inset.y), 19.0f, 1e-3f);
    EXPECT_NEAR(edge.v(), 0.0f, 1e-4f);
    EXPECT_NEAR(inset.v(), 0.25f, 1e-4f);
    // A wide ring feathers by the whole texture.
    ArcShape wide(10, 40, 1.0f, 0.0f, kPi);
    // Thickness 30 is more than twice the feather, so the inset is the full 4 units: radius 40 - 4
    // = 36, with the coordinate at 1.
    EXPECT_NEAR(wide.getStrip(0).vertices[1].v(), 1.0f, 1e-4f);
    EXPECT_NEAR(std::hypot(wide.getStrip(0).vertices[1].x, wide.getStrip(0).vertices[1].y), 36.0f, 1e-3f);
}

TEST_F(MeshShapeTest, TheSectorIsCentredOnItsAngleAndAspectHalvesY) {
    ArcShape arc(20, 40, 2.0f, kPi / 2, kPi / 2); // a quarter pointing down, squashed
    const ShapeStrip& strip = arc.getStrip(0);
    const ShapeVertex& first = strip.vertices[0];
    // The sweep is split evenly around the centre angle: pi/2 - pi/4 = pi/4. The y value is then
    // divided by the aspect, so the first vertex lies near (28.3, 14.1).
    const float start = kPi / 4;
    EXPECT_NEAR(first.x, 40 * std::cos(start), 1e-3f);
    EXPECT_NEAR(first.y, 40 * std::sin(start) / 2.0f, 1e-3f);
    // The strip closes on copies of its first two positions.
    const int n = strip.getVertexCount();
    EXPECT_FLOAT_EQ(strip.vertices[static_cast<size_t>(n - 2)].x, first.x);
    EXPECT_FLOAT_EQ(strip.vertices[static_cast<size_t>(n - 1)].y, strip.vertices[1].y);
    const QuadRect box = strip.bounds();
    EXPECT_GE(box.top, 0.0f); // every point lies below the centre
    // The lowest point is the outer radius over the aspect, 40 / 2 = 20.
    EXPECT_LE(box.bottom, 20.0f + 1e-3f);
}

TEST_F(MeshShapeTest, ProgressShowsAFractionOfTheRing) {
    ArcShape ring(10, 20, 1.0f, 0.0f, 0.0f);
    // The second argument is the angle where the ring starts, not its centre. A quarter sweeps
    // pi/2 from -pi/2, which puts the centre at -pi/2 + pi/4 = -pi/4.
    ring.setProgress(0.25f, -kPi / 2);
    EXPECT_NEAR(ring.getSweep(), kPi / 2, 1e-5f);
    EXPECT_NEAR(ring.getCentreAngle(), -kPi / 4, 1e-5f);
    ring.setProgress(0.0f, -kPi / 2);
    // No progress has to drop the strips, because a sweep of 0 would otherwise mean a whole ring.
    EXPECT_EQ(ring.getStripCount(), 0);
    ring.setProgress(0.25f, -kPi / 2); // the same sector again is rebuilt after being hidden
    EXPECT_EQ(ring.getStripCount(), 1);
    ring.setProgress(1.5f, 0.0f); // clamped to a whole ring
    // A full ring is stored as sweep 0 and has two strips, where a sector has one.
    EXPECT_EQ(ring.getSweep(), 0.0f);
    EXPECT_EQ(ring.getStripCount(), 2);
}

// The point (30, 30) is about 42.4 from the centre: inside the 80 x 80 box but past the outer
// radius of 40. The centre is inside the box too, yet in the hole.
TEST_F(MeshShapeTest, StripHitTestUsesTheTrianglesNotTheBox) {
    ArcShape ring(20, 40, 1.0f, 0.0f, 0.0f);
    struct Case {
        float x, y;
        bool hit;
    } cases[] = {
        {38, 0, true},   // on the outer band
        {0, -21, true},  // on the inner band
        {0, 0, false},   // in the hole
        {30, 30, false}, // in the box, outside the ring
        {45, 0, false},
    };
    for (const Case& c : cases) {
        bool hit = false;
        for (int i = 0; i < ring.getStripCount(); ++i) {
            // A whole ring is made of two strips, so a point counts as a hit when either of them
            // takes it.
            hit = hit || ring.getStrip(i).hitTest(c.x, c.y);
        }
        EXPECT_EQ(hit, c.hit) << c.x << "," << c.y;
    }
}

TEST_F(MeshShapeTest, AnInteractiveArcOnStageTakesTouchesOnItsBandOnly) {
    struct Arc : ArcShape {
        Arc() : ArcShape(20, 40, 1.0f, 0.0f, 0.0f) { interactive_ = true; }
        bool onTouchBegin(const TouchEvent& e) override {
            ++begins;
            // The base handler runs but its result is dropped; returning true is what claims the
            // touch for this arc.
            ArcShape::onTouchBegin(e);
            return true;
        }
        int begins = 0;
    } arc;
    arc.setPosition(64, 64);
    Stage stage;
    stage.root().addChild(&arc);
    auto device = createNullContext();
    BatchRenderer renderer(device);
    renderer.beginFrame(128, 128);
    stage.drawFrame(renderer, 128, 128, 0.0f);
    renderer.endFrame();
    // In the arc's own coordinates this touch is at (100 - 64, 0) = (36, 0), between the radii 20
    // and 40. The later one falls on the centre, so no handler runs and the count stays at 1.
    EXPECT_TRUE(stage.touchBegan(TouchEvent{1, 100, 64, 100, 64, 100, 64}));
    EXPECT_EQ(arc.begins, 1);
    stage.touchEnded(TouchEvent{1, 100, 64, 100, 64, 100, 64});
    EXPECT_FALSE(stage.touchBegan(TouchEvent{2, 64, 64, 64, 64, 64, 64})); // the hole
    EXPECT_EQ(arc.begins, 1);
    // The stage was given the address of a local, so the arc is taken off before both go out of
    // scope.
    stage.root().removeAllChildren();
}

// Each path point gives two vertices, one on either side at the given half width. Screen x is (x +
// 1) / 2 x 100 and y is flipped: the side at -0.1 lands on (1 + 0.1) / 2 x 100 = 55, the other on
// 45, and x = 0.5 becomes 75.
TEST_F(MeshShapeTest, RibbonEdgesLieAcrossThePathAndProjectToTheScreen) {
    // The identity projection maps -1..1 onto a 100 x 100 screen (y up).
    RibbonShape ribbon({{0, 0, 0}, {0.5f, 0, 0}}, 0.1f, Matrix4{}, 100, 100);
    const ShapeStrip& strip = ribbon.getStrip(0);
    ASSERT_EQ(strip.getVertexCount(), 4);
    EXPECT_NEAR(strip.vertices[0].x, 50.0f, 1e-4f);
    EXPECT_NEAR(strip.vertices[0].y, 55.0f, 1e-4f); // side (0, -1): 0.1 down in the world, lower on screen
    EXPECT_NEAR(strip.vertices[1].y, 45.0f, 1e-4f);
    EXPECT_NEAR(strip.vertices[2].x, 75.0f, 1e-4f); // the last point keeps the last segment's side
    EXPECT_NEAR(strip.vertices[3].y, 45.0f, 1e-4f);

    // One point has no segment and so no side to step to; both vertices fall on the same place.
    RibbonShape single({{0.2f, 0.2f, 0}}, 0.1f, Matrix4{}, 100, 100);
    EXPECT_EQ(single.getStrip(0).getVertexCount(), 2);
    EXPECT_FLOAT_EQ(single.getStrip(0).vertices[0].x, single.getStrip(0).vertices[1].x);
    EXPECT_FLOAT_EQ(single.getStrip(0).vertices[0].y, single.getStrip(0).vertices[1].y);

    ribbon.setPoints({{0, 0, 0}, {0.5f, 0.005f, 0}}, 0.1f); // moved by less than 0.01
    EXPECT_EQ(ribbon.getBuildCount(), 1);
    // A shift of 0.05 is over the threshold and rebuilds. The next call adds a third point, which
    // gives 3 x 2 = 6 vertices.
    ribbon.setPoints({{0, 0, 0}, {0.5f, 0.05f, 0}}, 0.1f);
    EXPECT_EQ(ribbon.getBuildCount(), 2);
    ribbon.setPoints({{0, 0, 0}, {0.5f, 0.05f, 0}, {1, 0, 0}}, 0.1f);
    EXPECT_EQ(ribbon.getStrip(0).getVertexCount(), 6);

    float x = 0, y = 0;
    Matrix4 behind;
    // The origin then gets w = -1, and the projection reports failure instead of a mirrored
    // position.
    behind.m[15] = -1.0f; // w < 0: behind the camera
    EXPECT_FALSE(RibbonShape::projectToScreen(behind, 100, 100, {0, 0, 0}, x, y));
}

TEST_F(MeshShapeTest, PackedTextureCoordinatesAndVertexLimit) {
    ShapeVertex v;
    // Both coordinates share one 32-bit word, u in the low 16 bits and v in the high 16. The
    // fraction is cut, not rounded: 0.5 x 65535 = 32767.5 becomes 32767.
    v.setUv(1.0f, 0.5f);
    EXPECT_EQ(v.uv & 0xFFFFu, 65535u);
    EXPECT_EQ(v.uv >> 16, 32767u);
    v.setUv(-1.0f, 2.0f); // clamped
    // Here u is held at 0 and v at 65535, so neither spills into the other's half.
    EXPECT_EQ(v.uv, 0xFFFF0000u);
    ShapeStrip strip;
    EXPECT_EQ(test::errorsDuring([&] { strip.setVertexCount(600); }), 1); // reported, kept
    EXPECT_EQ(strip.getVertexCount(), 600);
    // A strip of n vertices makes n - 2 triangles.
    EXPECT_EQ(strip.triangleCount(), 598);
    const std::vector<uint8_t> texels = featherTexels(4);
    // Four texels of four bytes. The last byte of a texel rises from 0 in the first to 255 in the
    // last, while the first texel's leading byte is already 255, so the fade is in the fourth
    // channel and not in the colour.
    ASSERT_EQ(texels.size(), 16u);
    EXPECT_EQ(texels[3], 0);
    EXPECT_EQ(texels[15], 255);
    EXPECT_EQ(texels[0], 255);
}

// The near half ring covers x 30 to 50 and y 10 to 50, inside the 64 x 64 view; the far one starts
// at 500. A pass stamp that is still 0 shows that a shape was not drawn.
TEST_F(MeshShapeTest, DrawingHandsTrianglesToTheRendererAndCullsOffscreenArcs) {
    auto device = createNullContext();
    BatchRenderer renderer(device);
    Stage stage;
    ArcShape near(10, 20, 1.0f, 0.0f, kPi);
    near.setPosition(30, 30);
    ArcShape far(10, 20, 1.0f, 0.0f, kPi);
    far.setPosition(500, 500);
    stage.root().addChild(&near);
    stage.root().addChild(&far);
    renderer.beginFrame(64, 64);
    stage.drawFrame(renderer, 64, 64, 0.0f);
    EXPECT_EQ(renderer.batchCount(), 1u); // the far arc added nothing
    renderer.endFrame();
    EXPECT_NE(near.getPassStamp(), 0u);
    EXPECT_EQ(far.getPassStamp(), 0u);
    // Both arcs were declared after the stage and are destroyed before it, so the stage must let
    // go of their addresses first.
    stage.root().removeAllChildren();
}

// A strip of six vertices (four triangles) that a test places itself.
class SixVertexMesh : public MeshSprite {
public:
    SixVertexMesh() {
        ShapeStrip& strip = addStrip(6);
        // Zigzag order, top then bottom, as a triangle strip needs; together the points fill a 20
        // x 10 box. The u coordinate climbs by 0.2 per vertex, so a swapped or skipped vertex
        // shows up in the recording.
        const float xy[6][2] = {{0, 0}, {0, 10}, {10, 0}, {10, 10}, {20, 0}, {20, 10}};
        for (size_t i = 0; i < 6; ++i) {
            strip.vertices[i].setPosition(xy[i][0], xy[i][1]);
            strip.vertices[i].setUv(static_cast<float>(i) / 5.0f, 0.5f);
        }
    }
    // One bad x is enough for the test, which expects the entire strip to be withheld.
    void breakVertex(size_t i) { strips_[0].vertices[i].x = std::numeric_limits<float>::quiet_NaN(); }
};

// What the renderer's vertex sink is handed: the boxes offered, the strip sizes announced, the vertices.
struct StripRecorder : StripMeshSink {
    std::vector<QuadRect> boxes;
    std::vector<int> strips;
    std::vector<std::array<float, 3>> vertices; // x, y, u
    bool beginTextureHolder(const std::shared_ptr<GpuTexture>&, uint32_t, const QuadRect& box) override {
        boxes.push_back(box);
        return true;
    }
    // Sizes are recorded in triangles, a quad being two. A six-vertex strip sent as quads would
    // therefore read 2, 2 and not the single 4 that is expected.
    void announceQuad() override { strips.push_back(2); }
    void announceStrip(int n) override { strips.push_back(n); }
    void addVertex(float x, float y, float u, float, const std::array<float, 4>&) override {
        vertices.push_back({x, y, u});
    }
};

TEST_F(MeshShapeTest, AStripAnnouncesItsTrianglesAndHandsItsVerticesInOrderToTheSink) {
    struct Case {
        const char* what;
        float x, y, scale;
        bool broken; // one vertex is not a number
        bool drawn;
    };
    const Case cases[] = {
        {"on screen", 5, 7, 1.0f, false, true},
        {"scaled by its parent", 2, 3, 2.0f, false, true},
        {"wholly outside the viewport", 100, 5, 1.0f, false, false},
        {"with a vertex that is not a number", 5, 7, 1.0f, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The renderer, sink, stage and mesh are new for each case, so stamps and recordings
        // cannot carry over from the one before.
        BatchRenderer renderer(createNullContext());
        StripRecorder sink;
        renderer.setVertexSink(&sink);
        Stage stage;
        Sprite holder;
        holder.setScale(c.scale);
        SixVertexMesh mesh;
        mesh.setPosition(c.x, c.y);
        if (c.broken) {
            mesh.breakVertex(3);
        }
        holder.addChild(&mesh);
        stage.root().addChild(&holder);
        renderer.beginFrame(64, 64);
        stage.drawFrame(renderer, 64, 64, 0.0f);
        renderer.endFrame();
        // The stamp must agree with the sink: a mesh that is culled or broken is left unstamped
        // and offers neither a box nor a vertex.
        EXPECT_EQ(mesh.getPassStamp() != 0u, c.drawn);
        if (!c.drawn) {
            EXPECT_TRUE(sink.boxes.empty());
            EXPECT_TRUE(sink.vertices.empty());
            // The holder is destroyed before the stage, so the stage is emptied on this early exit
            // as well as at the end of the loop.
            stage.root().removeAllChildren();
            continue;
        }
        ASSERT_EQ(sink.boxes.size(), 1u);
        const float s = c.scale;
        // The parent's scale applies to the mesh's position as well as its size. In the scaled
        // case, position (2, 3) at scale 2 gives the box 4, 6, 44, 26.
        EXPECT_EQ(sink.boxes[0], (QuadRect{c.x * s, c.y * s, (c.x + 20) * s, (c.y + 10) * s}));
        EXPECT_EQ(sink.strips, std::vector<int>{4});
        ASSERT_EQ(sink.vertices.size(), 6u);
        const ShapeStrip& strip = mesh.getStrip(0);
        for (size_t i = 0; i < 6; ++i) {
            EXPECT_FLOAT_EQ(sink.vertices[i][0], (c.x + strip.vertices[i].x) * s) << i;
            EXPECT_FLOAT_EQ(sink.vertices[i][1], (c.y + strip.vertices[i].y) * s) << i;
            EXPECT_FLOAT_EQ(sink.vertices[i][2], strip.vertices[i].u()) << i;
        }
        stage.root().removeAllChildren();
    }
}

std::shared_ptr<GpuTexture> smallTexture() {
    // The device is created once and kept for later calls, so it does not end with the call that
    // returned a texture.
    static auto device = createNullContext();
    TextureDesc desc;
    desc.width = desc.height = 2;
    // Two rows of 8 bytes, at 4 bytes a texel.
    MappedBuffer data = MappedBuffer::createAnonymous(16);
    return device->createTextureWithData(desc, data, 8);
}

TEST(ShapeKinds, TexturedQuadSpansMinusOneToOneAndFindsItsTextureByName) {
    std::shared_ptr<GpuTexture> texture = smallTexture();
    ASSERT_NE(texture, nullptr);
    registerNamedTexture(String("ui/glow"), texture);
    TexturedQuadShape quad;
    EXPECT_EQ(quad.getItemCount(), 1);
    const QuadRect& r = quad.items().front().rect;
    EXPECT_EQ(r.left, -1.0f);
    EXPECT_EQ(r.top, -1.0f);
    EXPECT_EQ(r.right, 1.0f);
    EXPECT_EQ(r.bottom, 1.0f);
    EXPECT_TRUE(quad.loadTexture(String("ui/glow")));
    EXPECT_EQ(quad.getTexture(), texture);
    bool found = true;
    EXPECT_EQ(test::errorsDuring([&] { found = quad.loadTexture(String("ui/missing")); }), 1);
    EXPECT_FALSE(found);
    // A failed lookup logs one error and also clears the texture that was set before, so the quad
    // does not go on showing the old one.
    EXPECT_EQ(quad.getTexture(), nullptr);
    // The name table outlasts this test, so the entry must not be left for others to find.
    registerNamedTexture(String("ui/glow"), nullptr); // removes the name
    EXPECT_EQ(findNamedTexture(String("ui/glow")), nullptr);
}

// With a reference box, the position is scaled but the item's size is not: at scale 2, position 5
// becomes 10 and the 10-unit item ends at 20. Without one, the far edge is (5 + 10) x 2 = 30.
TEST(ShapeKinds, AScaledShapeKeepsItsPixelSizeAtAnyScale) {
    struct Case {
        float scale;
        QuadRect reference;
        QuadRect want; // measured box in pixels
    } cases[] = {
        {2.0f, {0, 0, 100, 100}, {10, 10, 20, 20}}, // 10 pixels wide at twice the density
        {1.0f, {0, 0, 100, 100}, {5, 5, 15, 15}},
        {2.0f, {0, 0, 0, 0}, {10, 10, 30, 30}},     // no reference: scaled like any shape
        {4.0f, {10, 10, 50, 50}, {60, 60, 70, 70}}, // about the reference corner: (5 + 10) x 4
    };
    for (const Case& c : cases) {
        ShapeItem item;
        // The item starts at the corner of the reference box, so the fixed point of the scaling is
        // also its top left corner.
        item.rect = c.reference.left == 10 ? QuadRect{10, 10, 20, 20} : QuadRect{0, 0, 10, 10};
        ScaledShape shape({item});
        shape.setReferenceRect(c.reference);
        shape.setPosition(5, 5);
        DrawContext context;
        // In this mode draw() gathers the covered box into the context, which is read back below,
        // so no renderer is needed.
        context.measuring = true;
        Matrix2x3 screen;
        screen.a = screen.d = c.scale;
        shape.draw(context, screen, ColorTransform(), 0, 0.0f);
        ASSERT_TRUE(context.measuredAny);
        EXPECT_FLOAT_EQ(context.measured.left, c.want.left) << c.scale;
        EXPECT_FLOAT_EQ(context.measured.top, c.want.top) << c.scale;
        EXPECT_FLOAT_EQ(context.measured.right, c.want.right) << c.scale;
        EXPECT_FLOAT_EQ(context.measured.bottom, c.want.bottom) << c.scale;
    }
}

TEST(ShapeKinds, StretchingSetsTheBoxSizeInTheParent) {
    Shape shape;
    ShapeItem item;
    item.rect = {10, 10, 30, 20}; // 20 x 10
    shape.setItems({item});
    // The width goes from 20 to 60, a factor of 3; the height is set on its own and goes from 10
    // to 5.
    shape.stretchToWidth(60.0f);
    shape.setHeight(5.0f);
    const QuadRect box = shape.getBounds();
    EXPECT_FLOAT_EQ(box.right - box.left, 60.0f);
    EXPECT_FLOAT_EQ(box.bottom - box.top, 5.0f);
    Shape empty;
    empty.stretchToWidth(10.0f); // draws nothing: unchanged
    // An empty box has no width to form a factor from, so the scale stays at 1.
    EXPECT_EQ(empty.getScaleX(), 1.0f);
    shape.stretchToWidth(0.0f);
    // A width of 0 is ignored: the box keeps the 60 it had.
    EXPECT_FLOAT_EQ(shape.getBounds().right - shape.getBounds().left, 60.0f);

    // Turned a quarter: its 20 x 10 rectangle is 10 wide and 20 high in the parent, and each resizer
    // sets the parent's box, not the rectangle's own sides.
    struct Case {
        const char* what;
        float width, height; // wanted in the parent; a negative value leaves that axis to the resizer
        float wantWidth, wantHeight;
    };
    const Case cases[] = {
        {"stretchToWidth", 40, -1, 40, 20}, {"setHeight", -1, 5, 10, 5}, {"scaleToSize", 30, 60, 30, 60}};
    for (const Case& k : cases) {
        Shape turned;
        turned.setItems({item});
        // Maps (x, y) to (7 - y, 9 + x), so the rectangle's height of 10 becomes the width in the
        // parent. Stretching that to 40 needs a factor of 4 along the parent's x axis, and the
        // height of 20 must not change.
        turned.setMatrix(Matrix2x3{0, 1, -1, 0, 7, 9});
        if (k.height < 0) {
            turned.stretchToWidth(k.width);
        } else if (k.width < 0) {
            turned.setHeight(k.height);
        } else {
            turned.scaleToSize(k.width, k.height);
        }
        const QuadRect b = turned.getBounds();
        EXPECT_NEAR(b.right - b.left, k.wantWidth, 1e-4f) << k.what;
        EXPECT_NEAR(b.bottom - b.top, k.wantHeight, 1e-4f) << k.what;
        // Resizing may change the four scale and turn terms but must leave the translation alone.
        EXPECT_FLOAT_EQ(turned.getX(), 7.0f) << k.what;
        EXPECT_FLOAT_EQ(turned.getY(), 9.0f) << k.what;
    }
}

TEST(ShapeKinds, ASourceShapeKeepsItsKeyAndCountsRefreshes) {
    // The key needs more than 32 bits, so a cut to a narrower type would fail the comparison.
    SourceShape shape(0x1234567890ull, nullptr, {0, 0, 8, 8});
    EXPECT_EQ(shape.getKey(), 0x1234567890ull);
    EXPECT_TRUE(shape.isShape());
    EXPECT_EQ(shape.getUseCount(), 0);
    auto image = smallTexture();
    shape.setImage(image);
    EXPECT_EQ(shape.getImage(), image);
    // Setting an image is what raises the count; construction leaves it at 0.
    EXPECT_EQ(shape.getUseCount(), 1);
}

} // namespace
} // namespace ql
