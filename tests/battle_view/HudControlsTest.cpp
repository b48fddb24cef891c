/*
 * Checks the arithmetic behind the movement stick and its arrow, the drawing of the arrow through
 * the battle view, and lookups that answer with an index, a row or nothing. The stick, rotation
 * and view tests build their input by hand. The preset object and location row tests read the
 * sample data tables and so run on a fixture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <tuple>
#include <vector>

#include "SampleDataTest.h"
#include "battle_view/hud/HudControls.h"
#include "battle_view/state/ClientBattleObject.h"
#include "battle_view/state/ClientBattleState.h"
#include "battle_view/state/ObjectSet.h"
#include "battle_view/view/BattleViewLayers.h"
#include "ui/DisplayObject.h"

namespace ql::test {
namespace {

// The finger's offset from the base at (100, 100) is cut to 130 times the scale for the knob. In
// the third row the finger is 400 above the base and the reach is 2 x 130 = 260, so the knob
// stands at 100 - 260 = -160. The arrow's offset stops at 50 at either scale; 30 px out it is 50 x
// 30 / 65 = 23.0769. Angles grow from +x towards +y, so a finger at larger y gives 90.
TEST(HudControlsTest, TheStickKnobStaysWithinReachAndTheArrowPointsAlongTheFinger) {
    const struct {
        float scale, fingerX, fingerY;
        float knobX, knobY, arrowX, arrowY;
        bool turned;
        float degrees;
    } cases[] = {
        {1.0f, 300.0f, 100.0f, 230.0f, 100.0f, 50.0f, 0.0f, true, 0.0f},      // 200 px out: cut to 130
        {1.0f, 100.0f, 130.0f, 100.0f, 130.0f, 0.0f, 23.0769f, true, 90.0f},   // 30 px: the arrow at 0.46
        {2.0f, 100.0f, -300.0f, 100.0f, -160.0f, 0.0f, -50.0f, true, -90.0f},  // a larger scale reaches 260
        {1.0f, 100.0f, 100.0f, 100.0f, 100.0f, 0.0f, 0.0f, false, 0.0f},       // on the base: no turn
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fingerX << "," << c.fingerY);
        const StickKnobPlacement placed = placeStickKnob(c.scale, 100.0f, 100.0f, c.fingerX, c.fingerY);
        EXPECT_NEAR(placed.knobX, c.knobX, 1e-3f);
        EXPECT_NEAR(placed.knobY, c.knobY, 1e-3f);
        EXPECT_NEAR(placed.arrowX, c.arrowX, 1e-3f);
        EXPECT_NEAR(placed.arrowY, c.arrowY, 1e-3f);
        // On the base there is no direction to point in, so the placement says not turned and
        // gives 0 degrees.
        EXPECT_EQ(placed.arrowTurned, c.turned);
        EXPECT_NEAR(placed.arrowDegrees, c.degrees, 1e-3f);
    }
}

TEST(HudControlsTest, RotationKeepsThePositionAndObjectsAreFoundById) {
    Shape arrow;
    arrow.setX(40.0f);
    // A quarter turn makes a = cos 90 = 0, b = sin 90 = 1 and c = -sin 90 = -1. Only these parts
    // of the matrix are rewritten, and x stays at 40.
    setRotationDegrees(arrow, 90.0f);
    EXPECT_NEAR(arrow.getMatrix().a, 0.0f, 1e-6f);
    EXPECT_NEAR(arrow.getMatrix().b, 1.0f, 1e-6f);
    EXPECT_NEAR(arrow.getMatrix().c, -1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(arrow.getX(), 40.0f);

    ObjectSet set;
    // Id 9 is listed twice to show that the search returns the first match, index 1; an id that is
    // not listed gives -1.
    for (int32_t id : {5, 9, 9}) {
        auto object = std::make_unique<ClientCharacterObject>();
        object->id = id;
        set.objects.push_back(std::move(object));
    }
    EXPECT_EQ(indexOfObject(set, 9), 1);
    EXPECT_EQ(indexOfObject(set, 4), -1);
    EXPECT_EQ(mapDataRow(nullptr), nullptr);
    BattleMapData unknown;
    // No table answers to 999, so the lookup gives null just as it does for a null map.
    unknown.locationTable = 999;
    EXPECT_EQ(mapDataRow(&unknown), nullptr);
}

TEST(HudControlsTest, TheViewDrawsTheMovementArrowAtItsAnchorMovedByItsOffset) {
    // The offset is in screen pixels: through a world layer zoomed by 2 it is half as many world units.
    struct Case {
        bool shown, hideView, turned;
        float dx, dy, degrees;
        bool visible;
    } cases[] = {{true, false, true, 30.0f, -40.0f, -53.13f, true},
                 {true, false, false, 0.0f, 0.0f, 0.0f, true},
                 {true, true, true, 30.0f, 0.0f, 0.0f, false},
                 {false, false, false, 0.0f, 0.0f, 0.0f, false}};
    for (const Case& c : cases) {
        // A new view for each case, so that moveArrowFrames counts from zero and must be 1 or 0
        // after a single update.
        BattleViewLayers view(false, false);
        BattleViewFrame frame;
        frame.screenWidth = 1024.0f;
        frame.screenHeight = 576.0f;
        frame.viewScale = 2.0f;
        frame.hideView = c.hideView;
        frame.moveArrowShown = c.shown;
        frame.moveArrowX = 1500;
        frame.moveArrowY = 900;
        frame.moveArrowDX = c.dx;
        frame.moveArrowDY = c.dy;
        frame.moveArrowTurned = c.turned;
        frame.moveArrowDegrees = c.degrees;
        view.update(frame);
        SCOPED_TRACE(testing::Message() << "shown " << c.shown << " hidden view " << c.hideView);
        EXPECT_EQ(view.moveArrow.isVisible(), c.visible);
        EXPECT_EQ(view.moveArrowFrames, c.visible ? 1 : 0);
        if (!c.visible) {
            continue;
        }
        // In the first case the offset (30, -40) becomes (15, -20) at zoom 2 and is added to the
        // anchor after its conversion to view units.
        EXPECT_NEAR(view.moveArrow.getX(), 1500.0f * BattleViewLayers::kUnitsX + c.dx / 2.0f, 1e-3f);
        EXPECT_NEAR(view.moveArrow.getY(), 900.0f * BattleViewLayers::kUnitsY + c.dy / 2.0f, 1e-3f);
        // The first case turns by -53.13 degrees, so a is about 0.6 and b about -0.8, the
        // direction of its offset (30, -40). An arrow that is not turned has to show angle 0.
        const float radians = (c.turned ? c.degrees : 0.0f) * 3.14159265f / 180.0f;
        EXPECT_NEAR(view.moveArrow.getMatrix().a, std::cos(radians), 1e-4f);
        EXPECT_NEAR(view.moveArrow.getMatrix().b, std::sin(radians), 1e-4f);
    }
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

// Adds nothing to its base; it gives the tests below their own suite name on top of the sample
// data.
class PresetModeObjectsTest : public SampleDataTest {};

TEST_F(PresetModeObjectsTest, EachModeGetsItsOwnObjectsAndARefreshKeepsOneOfEach) {
    // A map of 21 x 33 tiles: its centre is (3150, 4950).
    const struct {
        int32_t mode;
        // The name, x and y of each object, in the order in which the set must list them. The
        // centre follows from 300 units a tile: 21 x 300 / 2 = 3150 and 33 x 300 / 2 = 4950.
        std::vector<std::tuple<const char*, int32_t, int32_t>> objects;
    } cases[] = {
        {0, {{"Mine", 3150, 4950}}},
        {3, {{"Throne", 3150, 4950}}},
        {15, {{"Throne", 3150, 4950}}},
        {11, {{"Gate", 4050, 1050}, {"Gate", 4050, 10650}}},
        {1, {}},
        {-4, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        ObjectSet preview;
        EXPECT_EQ(addPresetModeObjects(preview, c.mode, 21, 33), static_cast<int32_t>(c.objects.size()));
        // The second call must replace the objects of the first; if it appended, mode 11 would
        // list four gates instead of two.
        addPresetModeObjects(preview, c.mode, 21, 33); // refreshed: made anew in their places
        ASSERT_EQ(preview.size(), static_cast<int32_t>(c.objects.size()));
        for (size_t i = 0; i < c.objects.size(); ++i) {
            const ClientBattleObject& object = *preview.objects[i];
            ASSERT_NE(object.row, nullptr);
            EXPECT_EQ(object.row->getName(), String(std::get<0>(c.objects[i])));
            EXPECT_EQ(object.kind(), ClientBattleObject::kItem);
            EXPECT_EQ(object.x, std::get<1>(c.objects[i]));
            EXPECT_EQ(object.y, std::get<2>(c.objects[i]));
            EXPECT_LT(object.id, 0) << "apart from the battle's ids";
        }
    }
    // An object the preview already lists by another id stays beside the preset ones.
    ObjectSet preview;
    auto own = std::make_unique<ClientCharacterObject>();
    own->id = 7;
    preview.objects.push_back(std::move(own));
    addPresetModeObjects(preview, 11, 21, 33);
    // The object with id 7 and the two gates of mode 11. It keeps index 0, so adding preset
    // objects does not disturb what was listed before.
    EXPECT_EQ(preview.size(), 3);
    EXPECT_EQ(indexOfObject(preview, 7), 0);
}

TEST_F(PresetModeObjectsTest, AMapGivenByValueNamesItsLocationRowByTableAndIndex) {
    DataTable* locations = DataTables::getTable(47);
    ASSERT_NE(locations, nullptr);
    // The case with index 0 needs at least one row in the table.
    ASSERT_GT(locations->rowCount(), 0);
    const struct {
        int32_t table, index;
        bool found;
    } cases[] = {{47, 0, true}, {47, -1, false}, {47, 1 << 20, false}, {999, 0, false}};
    // Indices below zero or past the last row must give null and not read outside the table.
    for (const auto& c : cases) {
        auto data = std::make_unique<BattleMapData>();
        data->locationTable = c.table;
        data->locationIndex = c.index;
        // Looked up before the data moves into the state below, after which this pointer is empty.
        EXPECT_EQ(mapDataRow(data.get()) != nullptr, c.found) << c.table << " " << c.index;
        ClientBattleState state;
        state.setMapData(std::move(data));
        EXPECT_EQ(state.getLocationRow() != nullptr, c.found) << "the state's location row is the one it names";
        if (c.found) { EXPECT_EQ(state.getLocationRow(), locations->rowAt(c.index)); }
    }
}

} // namespace
} // namespace ql::test
