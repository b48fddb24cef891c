/*
 * Checks the mapping of points between 3D space and pixels, the grouping of grid cells into
 * blocks, and the release of objects held by a begin/end context. The projection tests go forward
 * and back again, or aim at a point whose pixel is known beforehand, such as the centre of a view.
 * They also feed in singular matrices and points with w = 0, which must give a failure result or a
 * fixed fallback. The grid test works through the shared cellFactory, which has to be set before
 * createCells and is cleared at the end.
 */
#include "scene3d/PointProjection.h"

#include <gtest/gtest.h>

#include <cmath>

#include "scene3d/BeginEndContext.h"
#include "scene3d/Camera.h"
#include "scene3d/CellGrid.h"

#include <cstring>

#include "core/Log.h"

namespace ql {
namespace {

TEST(PointProjectionTest, ProjectAndUnprojectRoundTrip) {
    const Matrix4 modelView = Matrix4::lookAt({0, 0, 10}, {0, 0, 0}, {0, 1, 0});
    const Matrix4 projection = Matrix4::perspective(60, 4 / 3.0f, 1, 100);
    const ScreenRectangle rect{10, 20, 640, 480};
    float wx = -1, wy = -1, depth = -1;
    // The origin lies straight ahead of the eye, so it lands in the middle of the rectangle,
    // offset included: 10 + 640 / 2 = 330 and 20 + 480 / 2 = 260.
    EXPECT_EQ(projectPoint(modelView, projection, rect, wx, wy, depth, {0, 0, 0}), 0);
    EXPECT_FLOAT_EQ(wx, 330);
    EXPECT_FLOAT_EQ(wy, 260);
    Vector3 back;
    // The way back needs the depth that projectPoint wrote, since a pixel alone only fixes a ray.
    ASSERT_TRUE(unprojectPointWithMatrices(modelView, projection, rect, back, wx, wy, depth));
    EXPECT_NEAR(back.x, 0, 1e-3f);
    EXPECT_NEAR(back.z, 0, 1e-3f);
    const Vector3 p{2, -1, 3};
    ASSERT_EQ(projectPoint(modelView, projection, rect, wx, wy, depth, p), 0);
    // This variant takes the inverse of the combined matrix; the order must be projection times
    // modelView, as in the forward direction.
    ASSERT_TRUE(unprojectPoint((projection * modelView).inverted(), rect, back, wx, wy, depth));
    EXPECT_NEAR(back.x, 2, 1e-3f);
    EXPECT_NEAR(back.y, -1, 1e-3f);
    EXPECT_NEAR(back.z, 3, 1e-3f);
    // The eye itself (w = 0): 2 and nothing written; behind it: the mirrored position and 1.
    wx = wy = depth = 77;
    EXPECT_EQ(projectPoint(modelView, projection, rect, wx, wy, depth, {0, 0, 10}), 2);
    EXPECT_EQ(wx, 77);
    EXPECT_FALSE(projectPointValid(modelView, projection, rect, wx, wy, depth, {0, 0, 10}));
    // Ten units behind the eye w is negative, so dividing by it turns the positive x into a
    // negative one.
    EXPECT_EQ(projectPoint(modelView, projection, rect, wx, wy, depth, {1, 0, 20}), 1);
    EXPECT_LT(wx, 330); // mirrored to the left
    // A zero scale collapses the space to a point, so the combined matrix has no inverse and the
    // call must report failure.
    EXPECT_FALSE(unprojectPointWithMatrices(Matrix4::fromUniformScale(0), projection, rect, back, 1, 1, 0.5f));
}

TEST(PointProjectionTest, ScreenViewportWindowConventions) {
    ScreenViewport viewport;
    viewport.set(0, 0, 640, 480);
    EXPECT_EQ(viewport.right, 640);
    EXPECT_EQ(viewport.bottom, 480);
    // Window y grows downwards, so y = 480 is the bottom edge and becomes -1; without a depth
    // argument z comes out as -1.
    const Vector3 bottomLeft = viewport.windowToNdc(0, 480);
    EXPECT_FLOAT_EQ(bottomLeft.x, -1);
    EXPECT_FLOAT_EQ(bottomLeft.y, -1);
    EXPECT_FLOAT_EQ(bottomLeft.z, -1);
    const Vector3 topLeft = viewport.windowToNdc(0, 0);
    EXPECT_FLOAT_EQ(topLeft.y, 1);
    const Vector2 window = viewport.ndcToWindow(1, 1);
    EXPECT_FLOAT_EQ(window.x, 640);
    EXPECT_FLOAT_EQ(window.y, 0);
    // Through its own 2-D projection pixels map back to themselves.
    const Matrix4 ortho = viewport.orthographic();
    const Vector2 p = viewport.project({100, 50, 0}, ortho);
    EXPECT_FLOAT_EQ(p.x, 100);
    EXPECT_FLOAT_EQ(p.y, 50); // the projection's y grows downwards and the mapping flips it back
    const Vector3 u = viewport.unproject({100, 50, 0.5f}, ortho, Matrix4{});
    EXPECT_NEAR(u.x, 100, 1e-3f);
    EXPECT_NEAR(u.y, 50, 1e-3f);
    // With no inverse to use, the result is the zero vector; unlike unprojectPoint there is no
    // success flag to tell it from a real origin.
    const Vector3 singular = viewport.unproject({1, 2, 0.5f}, Matrix4::fromUniformScale(0), Matrix4{});
    EXPECT_EQ(singular, (Vector3{}));
    EXPECT_FLOAT_EQ(viewport.projectWith({100, 50, 0}, ortho, Matrix4{}).x, 100);
}

TEST(PointProjectionTest, BuildersAndLogicConversions) {
    const Matrix4 o = orthographicForViewport(0, 0, 640, 480);
    const Vector3 a = o.transformPoint({0, 0, 0});
    const Vector3 b = o.transformPoint({640, 480, 0});
    EXPECT_FLOAT_EQ(a.x, -1);
    EXPECT_FLOAT_EQ(a.y, 1);
    EXPECT_FLOAT_EQ(b.x, 1);
    EXPECT_FLOAT_EQ(b.y, -1);
    // Kind 0 divides by 300: 300 becomes 1 and 600 becomes 2.
    const Vector3 logic = logicToSceneMatrix(0).transformPoint({300, 600, 0});
    EXPECT_NEAR(logic.x, 1, 1e-6f);
    EXPECT_NEAR(logic.y, 2, 1e-6f);
    const Matrix4 identity;
    for (const int kind : {1, 3, -1}) {
        EXPECT_EQ(std::memcmp(logicToSceneMatrix(kind).m, identity.m, sizeof(identity.m)), 0);
    }
    // Kind 2 undoes (x, y, z) -> (34.4 x, -34.4 z, 34.4 y).
    const Vector3 scene = logicToSceneMatrix(2).transformPoint({34.4f, -68.8f, 103.2f});
    // Traced back: x = 34.4 / 34.4 = 1, y = 103.2 / 34.4 = 3 and z = -68.8 / -34.4 = 2, so y and z
    // swap places.
    EXPECT_NEAR(scene.x, 1, 1e-5f);
    EXPECT_NEAR(scene.y, 3, 1e-5f);
    EXPECT_NEAR(scene.z, 2, 1e-5f);
    CameraSetting setting;
    setting.near = setting.far = 5; // an invalid perspective: identity
    EXPECT_EQ(std::memcmp(setting.projection(1.5f).m, identity.m, sizeof(identity.m)), 0);
    setting.far = 50;
    setting.fixedProjection = Matrix4::fromTranslation(1, 2, 3);
    EXPECT_EQ(setting.projection(0).m[12], 1.0f); // aspect 0: the stored matrix
    // A nonzero aspect builds a perspective even though a fixed matrix is stored; -1 in m[11] is
    // the term that puts -z into w.
    EXPECT_EQ(setting.projection(2).m[11], -1.0f);

    float px = 0, py = 0;
    const Matrix4 view = Matrix4::lookAt({0, -10, 10}, {0, 0, 0}, {0, 0, 1});
    const Matrix4 projection = Matrix4::perspective(60, 1, 1, 100);
    EXPECT_TRUE(projectToScreen(projection, view, px, py, 200, 200, 0, 0, 0));
    EXPECT_NEAR(px, 100, 1e-3f);
    EXPECT_NEAR(py, 100, 1e-3f);
    EXPECT_FALSE(projectToScreen(projection, view, px, py, 200, 200, 0, -30, 10)); // behind: still written
    EXPECT_TRUE(std::isfinite(px));
    const Vector2 centre = projectLogicPoint(projection * view, {0, 0, 0}, 200, 200);
    EXPECT_NEAR(centre.x, 100, 1e-3f);
    EXPECT_NEAR(centre.y, 100, 1e-3f);
    // The uniform scale leaves 1 in m[15], so that has to be cleared as well before w becomes 0.
    Matrix4 flat = Matrix4::fromUniformScale(0);
    flat.m[15] = 0; // w = 0
    EXPECT_EQ(projectLogicPoint(flat, {1, 1, 1}, 10, 10), (Vector2{}));
}

TEST(PointProjectionTest, ScreenBoundsOfBoxes) {
    const Box3 boxes[] = {Box3::fromCorners({0, 0, 0}, {1, 1, 1}), Box3::fromCorners({-2, 0, 0}, {0, 3, NAN})};
    Vector2 min, max;
    screenBoundsOfBoxes(boxes, 2, Matrix4{}, min, max);
    // The bounds join both boxes: -2 and 3 come from the second, 1 from the first. Its NaN height
    // must not spread into x or y.
    EXPECT_EQ(min, (Vector2{-2, 0}));
    EXPECT_EQ(max, (Vector2{1, 3}));
}

class TestCell final : public GridCell {
public:
    // The box is handed back unchanged, even an inverted one, so the factory decides what
    // buildBlocks gets to see.
    explicit TestCell(Box3 box) : box_(box) {}
    Box3 bounds() const override { return box_; }

private:
    Box3 box_;
};

TEST(CellGridTest, BlocksKeepValidCellsInRowMajorOrder) {
    int made = 0;
    cellFactory = [&made](void*) -> std::unique_ptr<GridCell> {
        // Positions are derived from the call count alone, which relies on createCells asking for
        // cells row by row, ten to a row.
        const int i = made++;
        const int x = i % 10;
        const int y = i / 10;
        if (x >= 8 && y < 4) {
            return nullptr; // the top-right block of 2 x 4 cells is empty
        }
        const Box3 box = (x == 4 && y == 4) ? Box3::empty() // an inverted box is skipped
                                            : Box3::fromCorners({float(x), float(y), 0}, {x + 1.0f, y + 1.0f, 1});
        return std::make_unique<TestCell>(box);
    };
    CellGrid grid(10, 10);
    grid.createCells();
    // The eight null cells keep their slots, so an index still gives a position.
    ASSERT_EQ(grid.cells.size(), 100u);
    grid.buildBlocks(4, 4);
    // Sides of 10 cut by 4 give strips of 4, 4 and 2, hence 3 x 3 blocks. Dropping the third one
    // moves each later block down by one index.
    ASSERT_EQ(grid.blockBounds.size(), 8u); // 9 blocks, the empty one dropped
    EXPECT_EQ(grid.blockCells[0].size(), 16u);
    EXPECT_EQ(grid.blockCells[1].size(), 16u);
    EXPECT_EQ(grid.blockCells[2].size(), 16u);  // the second row of blocks
    EXPECT_EQ(grid.blockCells[3].size(), 15u);  // the middle block lost the inverted box
    EXPECT_EQ(grid.blockCells[4].size(), 8u);   // the 2-wide strip on the right
    EXPECT_EQ(grid.blockCells[7].size(), 4u);   // the 2 x 2 corner
    EXPECT_EQ(grid.blockBounds[7].minimum(), (Vector3{8, 8, 0}));
    EXPECT_EQ(grid.blockBounds[7].maximum(), (Vector3{10, 10, 1}));
    // The flags run parallel to the kept cells and blocks and start at 0.
    EXPECT_EQ(grid.cellFlags[3], std::vector<uint8_t>(15, 0));
    EXPECT_EQ(grid.blockFlags, std::vector<uint8_t>(8, 0));
    grid.buildBlocks(50, 50); // larger than the grid: one block
    ASSERT_EQ(grid.blockBounds.size(), 1u);
    EXPECT_EQ(grid.blockCells[0].size(), 100u - 8u - 1u);
    grid.buildBlocks(0, -3); // sides below 1 count as 1
    // Blocks of one cell: 100 less 8 null cells and 1 inverted box leaves 91, as blocks without a
    // valid cell are dropped.
    EXPECT_EQ(grid.blockBounds.size(), 91u);
    // The lambda refers to the local counter, so it must not stay installed once this test
    // returns.
    cellFactory = nullptr;
}

// Writes its id to the log when destroyed, which makes the order of destruction visible. It holds
// the log by reference, so the log must outlive it.
struct OrderedObject final : BeginEndContext::Owned {
    OrderedObject(std::vector<int>& log, int id) : log(log), id(id) {}
    ~OrderedObject() override { log.push_back(id); }
    std::vector<int>& log;
    int id;
};

TEST(BeginEndContextTest, SecondBeginReportedEndDestroysInReverse) {
    BeginEndContext context(7, 9);
    EXPECT_EQ(context.range, (std::array<float, 2>{0.5f, 1.0f}));
    EXPECT_EQ(context.first, 7);
    EXPECT_EQ(context.second, 9);
    context.begin();
    // The count is shared with other code, so only its change is compared.
    const int errors = getErrorCount();
    context.begin();
    EXPECT_EQ(getErrorCount(), errors + 1);
    EXPECT_TRUE(context.isBegun());
    std::vector<int> log;
    context.own(std::make_unique<OrderedObject>(log, 1));
    context.own(nullptr);
    context.own(std::make_unique<OrderedObject>(log, 2));
    // The log is declared after the context and would die first, so the objects have to be
    // released here, newest first.
    context.end();
    EXPECT_EQ(log, (std::vector<int>{2, 1}));
    EXPECT_TRUE(context.ownedObjects.empty());
    EXPECT_FALSE(context.isBegun());
    context.end(); // without begin: not reported
    EXPECT_EQ(getErrorCount(), errors + 1);
}

} // namespace
} // namespace ql
