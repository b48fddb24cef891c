#include "battle_view/view/TileMapView.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "MeadowTileSetTest.h"
#include "SampleDataTest.h"
#include "battle/TileCell.h"
#include "battle/TileKind.h"
#include "battle/TileMap.h"
#include "battle_view/view/TileCellShapes.h"
#include "data/rows/Table47Data.h"
#include "views3d/VertexListSet.h"

// The cell visuals that the sample arena's tile-set groups give: which model, part and turn each kind of
// tile shows, in the editor (the same look on every build) and in a battle (varied), and the placed
// objects whose visuals are their own.

namespace ql::test {
namespace {

class TileMapViewGroupsTest : public MeadowTileSetTest {
protected:
    std::string model(const TileMapView& view, int32_t column, int32_t row) const {
        const TileMapVisual* v = view.layers().cellVisual(column, row);
        return v != nullptr ? std::string(v->model.c_str()) : std::string("-");
    }
    std::string part(const TileMapView& view, int32_t column, int32_t row) const {
        const TileMapVisual* v = view.layers().cellVisual(column, row);
        return v != nullptr ? std::string(v->part.c_str()) : std::string("-");
    }
};

TEST_F(TileMapViewGroupsTest, WithoutItsGroupAKindShowsNoModelRatherThanItsCategory) {
    // No tile-set row: the group picks have no variant to take a model from.
    TileMap map;
    ASSERT_TRUE(map.load(kinds_, "#b.\n#b.\n", {}, 0));
    for (const bool editor : {true, false}) {
        SCOPED_TRACE(editor ? "editor" : "battle");
        TileMapView view;
        if (editor) {
            view.buildForEditor(&map, nullptr, false, 0);
        } else {
            view.buildForBattle(&map, nullptr, false);
        }
        for (int32_t col = 0; col < 3; ++col) {
            ASSERT_NE(view.layers().cellVisual(col, 0), nullptr) << col;
            EXPECT_EQ(model(view, col, 0), "") << col;
        }
    }
}

TEST_F(TileMapViewGroupsTest, EachKindShowsAVariantOfItsGroupWithItsPartAndTurn) {
    // Four rows of each kind, so that variants and turns can differ between cells.
    struct Case {
        const char* row; // one row of the layout, repeated four times
        std::set<std::string> models;
        std::set<std::string> parts; // of every cell
        std::set<int32_t> rotations;
        int32_t layer;
    };
    const Case cases[] = {
        {"####", {"wall_a", "wall_b"}, {"", "cracked"}, {0}, 3},
        {"bbbb", {"bush_a", "bush_b", "bush_c"}, {""}, {0, 90, 180, 270}, 3},
        {"rrrr", {"rock"}, {""}, {0, 180}, 3},
        {"tttt", {"tree_a", "tree_b"}, {""}, {0}, 3},
        {"mmmm", {"mud_a", "mud_b"}, {"wet", "dry"}, {0}, 3},
        {"xxxx", {"crate"}, {""}, {0}, 3},
        {"....", {"floor"}, {"floor_odd", "floor_even"}, {0}, 3},
        {"ssss", {"sand_floor"}, {"floor_odd", "floor_even"}, {0}, 3},
        {"gggg", {"grass_a", "grass_b"}, {""}, {0}, 1},
        {"FFFF", {"fence"}, {""}, {0}, 3},
    };
    for (const Case& c : cases) {
        for (const bool editor : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.row << (editor ? " editor" : " battle"));
            const std::string line = std::string(c.row) + "\n";
            TileMap map;
            ASSERT_TRUE(map.load(kinds_, line + line + line + line, {}, 0));
            TileMapView view;
            if (editor) {
                view.buildForEditor(&map, meadow_, false, 0);
            } else {
                view.buildForBattle(&map, meadow_, false);
            }
            for (int32_t r = 0; r < 4; ++r) {
                for (int32_t col = 0; col < 4; ++col) {
                    const TileMapVisual* v = view.layers().cellVisual(col, r);
                    ASSERT_NE(v, nullptr);
                    EXPECT_EQ(c.models.count(std::string(v->model.c_str())), 1u) << v->model.c_str();
                    EXPECT_EQ(c.parts.count(std::string(v->part.c_str())), 1u) << v->part.c_str();
                    EXPECT_EQ(c.rotations.count(v->rotation), 1u) << v->rotation;
                    EXPECT_EQ(v->layer, c.layer);
                }
            }
        }
    }
}

TEST_F(TileMapViewGroupsTest, PatternsOfTheGroupsFollowTheCells) {
    TileMap map;
    ASSERT_TRUE(map.load(kinds_, "######\n......\nmmmmmm\ngggggg\n", {}, 0));
    for (const bool editor : {true, false}) {
        SCOPED_TRACE(editor ? "editor" : "battle");
        TileMapView view;
        if (editor) {
            view.buildForEditor(&map, meadow_, false, 0);
        } else {
            view.buildForBattle(&map, meadow_, false);
        }
        for (int32_t col = 0; col < 6; ++col) {
            // Two wall variants alternate: every cell with an odd column + row shows the first.
            if (((col + 0) & 1) != 0) {
                EXPECT_EQ(model(view, col, 0), "wall_a") << col;
            }
            // The ground is a checkerboard.
            EXPECT_EQ(part(view, col, 1), ((col + 1) & 1) != 0 ? "floor_odd" : "floor_even") << col;
            // A mud variant keeps its own part.
            EXPECT_EQ(part(view, col, 2), model(view, col, 2) == "mud_a" ? "wet" : "dry") << col;
        }
        if (!editor) {
            // In a battle the grass variants come in build order.
            for (int32_t col = 0; col < 6; ++col) {
                EXPECT_EQ(model(view, col, 3), (col & 1) == 0 ? "grass_a" : "grass_b") << col;
            }
        }
    }
    // The editor gives the same cell the same look on every build.
    TileMapView first;
    TileMapView second;
    first.buildForEditor(&map, meadow_, false, 0);
    second.buildForEditor(&map, meadow_, false, 0);
    for (int32_t r = 0; r < 4; ++r) {
        for (int32_t col = 0; col < 6; ++col) {
            EXPECT_EQ(model(first, col, r), model(second, col, r));
            EXPECT_EQ(part(first, col, r), part(second, col, r));
            EXPECT_EQ(first.layers().cellVisual(col, r)->rotation, second.layers().cellVisual(col, r)->rotation);
        }
    }
}

TEST_F(TileMapViewGroupsTest, JoinedKindsShowTheirJoinsAndTheCrateRowIsRegistered) {
    TileMap map;
    ASSERT_TRUE(map.load(kinds_, "pp.\np.x\n", {}, 0));
    struct Case {
        bool flipped;
        int32_t column, row;
        std::set<std::string> joins;
    };
    const Case cases[] = {
        {false, 0, 0, {"join_side"}}, {false, 1, 0, {}}, {false, 0, 1, {"join_up"}},
        {true, 0, 0, {"join_up"}}, {true, 1, 0, {"join_side"}}, {true, 0, 1, {}},
    };
    for (const Case& c : cases) {
        battleMirrored = c.flipped;
        TileMapView view;
        view.buildForEditor(&map, meadow_, false, 0);
        const TileMapVisual* v = view.layers().cellVisual(c.column, c.row);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(std::string(v->model.c_str()), "pillar");
        EXPECT_EQ(std::string(v->part.c_str()), "base");
        std::set<std::string> joins;
        for (const String& p : v->alsoShown) {
            joins.insert(std::string(p.c_str()));
        }
        EXPECT_EQ(joins, c.joins) << c.flipped << " " << c.column << "," << c.row;
        const TileMapVisual* crate = view.layers().cellVisual(2, 1);
        ASSERT_NE(crate, nullptr);
        EXPECT_TRUE(crate->registered);
        EXPECT_FALSE(view.layers().cellVisual(2, 0)->registered);
    }
}

TEST_F(TileMapViewGroupsTest, PlacedObjectsShowTheirOwnModelByModeAndHalf) {
    TileMap map;
    ASSERT_TRUE(map.load(kinds_, "8.0\n...\n...\n8..\n", {}, 0));
    struct Case {
        bool editor;
        int32_t gameMode;
        const char* upper; // the objective in the upper half
        const char* lower;
        bool held;
        const char* linked = ""; // the model text of the location's linked object row
    };
    const Case cases[] = {
        {true, 0, "objective_red", "objective_blue", true},
        {true, 17, "objective_mode17", "objective_mode17", true},
        {true, 11, "objective_blue", "objective_blue", true},
        {false, 0, "objective_blue", "objective_blue", false},
        // A linked object names the objective on both halves, but not on modes 11 and 17 nor in battles.
        {true, 0, "objective_gate", "objective_gate", true, "gate"},
        {true, 17, "objective_mode17", "objective_mode17", true, "gate"},
        {true, 11, "objective_blue", "objective_blue", true, "gate"},
        {false, 0, "objective_blue", "objective_blue", false, "gate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.editor << " mode " << c.gameMode << " linked '" << c.linked << "'");
        TileMapView view;
        view.linkedObjectModel = String(c.linked);
        if (c.editor) {
            view.buildForEditor(&map, meadow_, false, c.gameMode);
        } else {
            view.buildForBattle(&map, meadow_, false);
        }
        EXPECT_EQ(model(view, 0, 0), c.upper);
        EXPECT_EQ(model(view, 0, 3), c.lower);
        EXPECT_EQ(view.layers().cellVisual(0, 0)->held, c.held);
        EXPECT_EQ(view.layers().cellVisual(0, 0)->layer, 1);
        // The object point turns by its own step.
        const TileMapVisual* point = view.layers().cellVisual(2, 0);
        ASSERT_NE(point, nullptr);
        EXPECT_EQ(std::string(point->model.c_str()), "object_point");
        EXPECT_EQ(point->rotation % 90, 0);
        EXPECT_EQ(point->layer, 3);
    }
}

} // namespace
} // namespace ql::test
