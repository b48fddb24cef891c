#include "battle_view/view/TileMapView.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "MeadowTileSetTest.h"
#include "battle/TileKind.h"
#include "battle/TileMap.h"
#include "battle_view/view/TileCellShapes.h"
#include "core/Log.h"
#include "core/String.h"

// Which rule gives a cell its visual when a kind's name and its category both name one, what a kind of an
// unknown category shows, the kinds drawn on layer 1 by themselves, the shrubs' own animation phase, the
// random looks of a battle and the cell index after a removal.

namespace ql::test {
namespace {

class LogLines : public IDebugLogListener {
public:
    void onLogLine(const String& text, uint32_t) override { lines.emplace_back(text.c_str()); }
    std::vector<std::string> lines;
};

class TileMapViewRulesTest : public MeadowTileSetTest {
protected:
    void SetUp() override {
        MeadowTileSetTest::SetUp();
        setDebugLogListener(&log_);
    }
    void TearDown() override {
        setDebugLogListener(nullptr);
        MeadowTileSetTest::TearDown();
    }
    int linesNaming(const char* text) const {
        int n = 0;
        for (const std::string& line : log_.lines) {
            n += line.find(text) != std::string::npos ? 1 : 0;
        }
        return n;
    }
    LogLines log_;
};

TEST_F(TileMapViewRulesTest, TheGroupCategoriesComeBeforeTheKindNamesAndTheKindNamesBeforeTheUnturnedGroup) {
    struct Case {
        char symbol;         // a sample kind, given the name below for the test
        const char* name;
        std::set<std::string> models; // what its cell may show
        const char* part;    // nullptr: any
    };
    const Case cases[] = {
        // A wall named like the path kind stays a wall (its category's rule comes first).
        {'#', "path", {"wall_a", "wall_b"}, nullptr},
        // Mud named like the joined kind shows the joined kind (the unturned group's rule comes after).
        {'m', "pillar", {"pillar"}, "base"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TileKind* kind = kinds_.bySymbol(c.symbol);
        ASSERT_NE(kind, nullptr);
        GameData* row = const_cast<GameData*>(kind->row);
        const String oldName = row->getName();
        row->setName(String(c.name));
        const std::string line = std::string(3, c.symbol) + "\n";
        TileMap map;
        ASSERT_TRUE(map.load(kinds_, line + line + line, {}, 0));
        TileMapView view;
        view.buildForEditor(&map, meadow_, false, 0);
        row->setName(oldName);
        for (int32_t r = 0; r < 3; ++r) {
            for (int32_t col = 0; col < 3; ++col) {
                const TileMapVisual* v = view.layers().cellVisual(col, r);
                ASSERT_NE(v, nullptr);
                EXPECT_EQ(c.models.count(v->model.c_str()), 1u) << v->model.c_str();
                if (c.part != nullptr) {
                    EXPECT_STREQ(v->part.c_str(), c.part);
                }
            }
        }
    }
}

TEST_F(TileMapViewRulesTest, AKindOfAnUnknownCategoryShowsNothingAndSaysSo) {
    struct Case {
        const char* layout;
        bool shown;
        const char* category; // named by a debug line (nullptr: none)
    };
    const Case cases[] = {
        {"q\n", false, "Fog"},
        {"qq\nqq\n", false, "Fog"}, // one line a cell
        {"0\n", true, nullptr},
        {"#\n", true, nullptr},
        {"N\n", true, nullptr}, // a kind known by its name
    };
    for (const Case& c : cases) {
        for (const bool editor : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.layout << (editor ? " editor" : " battle"));
            log_.lines.clear();
            TileMap map;
            ASSERT_TRUE(map.load(kinds_, c.layout, {}, 0));
            TileMapView view;
            if (editor) {
                view.buildForEditor(&map, meadow_, true, 0);
            } else {
                view.buildForBattle(&map, meadow_, false);
            }
            EXPECT_EQ(view.layers().cellVisual(0, 0) != nullptr, c.shown);
            if (c.category != nullptr) {
                for (int32_t i = 0; i < map.width() * map.height(); ++i) {
                    EXPECT_EQ(view.layers().cellVisual(i % map.width(), i / map.width()), nullptr) << i;
                }
                EXPECT_EQ(linesNaming(c.category), map.width() * map.height());
            } else {
                EXPECT_EQ(linesNaming("tile category"), 0);
            }
        }
    }
}

TEST_F(TileMapViewRulesTest, TheTwoLayerKindsStandOnLayerOneWhateverTheirRow) {
    // Kinds '6' and '7' made from the object point, whose row leaves it on layer 3.
    TileKind six = *kinds_.bySymbol('0');
    six.symbol = '6';
    TileKind seven = six;
    seven.symbol = '7';
    kinds_.add(six);
    kinds_.add(seven);
    TileMap map;
    ASSERT_TRUE(map.load(kinds_, "067\n", {}, 0));
    const int32_t layers[] = {3, 1, 1};
    for (const bool editor : {true, false}) {
        TileMapView view;
        if (editor) {
            view.buildForEditor(&map, meadow_, false, 5);
        } else {
            view.buildForBattle(&map, meadow_, false);
        }
        for (int32_t col = 0; col < 3; ++col) {
            const TileMapVisual* v = view.layers().cellVisual(col, 0);
            ASSERT_NE(v, nullptr) << col;
            EXPECT_EQ(v->layer, layers[col]) << col << (editor ? " editor" : " battle");
            EXPECT_STREQ(v->model.c_str(), "object_point");
        }
    }
}

TEST_F(TileMapViewRulesTest, ShrubsStartTheirAnimationAtARandomPointWithinItsLength) {
    const std::string line(8, 'u');
    TileMap map;
    ASSERT_TRUE(map.load(kinds_, line + "\n" + line + "\n" + line + "\n" + line + "\n", {}, 0));
    struct Case {
        int32_t duration; // of both shrub models (0: none)
        bool varies;
    };
    for (const Case c : {Case{10, true}, Case{0, false}, Case{-3, false}}) {
        SCOPED_TRACE(c.duration);
        TileMapView view;
        view.modelDuration = [&](const String& model) {
            return model == "shrub" || model == "shrub_alt" ? c.duration : 99;
        };
        view.buildForEditor(&map, meadow_, false, 0);
        std::set<float> starts;
        std::set<std::string> models;
        for (int32_t r = 0; r < 4; ++r) {
            for (int32_t col = 0; col < 8; ++col) {
                const TileMapVisual* v = view.layers().cellVisual(col, r);
                ASSERT_NE(v, nullptr);
                models.insert(v->model.c_str());
                EXPECT_GE(v->start, 0.0f);
                EXPECT_LT(v->start, c.duration > 0 ? static_cast<float>(c.duration) : 1.0f);
                EXPECT_EQ(v->time, v->start);
                starts.insert(v->start);
            }
        }
        EXPECT_EQ(models, (std::set<std::string>{"shrub", "shrub_alt"}));
        EXPECT_EQ(starts.size() > 1, c.varies);
    }
}

TEST_F(TileMapViewRulesTest, BattleLooksFollowTheSeededRandomSource) {
    // A battle draws its variants and turns from rand(), which the view seeds with the time before a
    // build: the same seed gives the same looks, another seed others.
    const auto draws = [](unsigned seed) {
        std::srand(seed);
        std::vector<int32_t> picks;
        for (int32_t i = 0; i < 32; ++i) {
            picks.push_back(tile_cells::pickVariant(4, i, 0, true));
            picks.push_back(tile_cells::pickRotation(90, i, 0, true));
        }
        return picks;
    };
    const std::vector<int32_t> first = draws(7);
    EXPECT_EQ(draws(7), first);
    EXPECT_NE(draws(8), first);
    // The editor's looks follow the cell alone.
    std::srand(7);
    const int32_t a = tile_cells::pickVariant(4, 3, 5, false);
    std::srand(8);
    EXPECT_EQ(tile_cells::pickVariant(4, 3, 5, false), a);
}

TEST(CellStoreTest, AfterARemovalTheLaterPlacedVisualOfACellKeepsItsSlotWhateverItsLayer) {
    CellStore store;
    store.resize(3, 1);
    const auto visual = [](const char* model, int32_t column, int32_t layer) {
        TileMapVisual v;
        v.model = String(model);
        v.column = column;
        v.row = 0;
        v.layer = layer;
        return v;
    };
    store.place(visual("upper", 0, 3));
    store.place(visual("lower_later", 0, 1));
    store.place(visual("other", 2, 4));
    ASSERT_STREQ(store.cellVisual(0, 0)->model.c_str(), "lower_later");
    ASSERT_TRUE(store.removeCellVisual(2, 0));
    EXPECT_EQ(store.cellVisual(2, 0), nullptr);
    ASSERT_NE(store.cellVisual(0, 0), nullptr);
    EXPECT_STREQ(store.cellVisual(0, 0)->model.c_str(), "lower_later");
    // Removing it uncovers the earlier one.
    ASSERT_TRUE(store.removeCellVisual(0, 0));
    ASSERT_NE(store.cellVisual(0, 0), nullptr);
    EXPECT_STREQ(store.cellVisual(0, 0)->model.c_str(), "upper");
    EXPECT_FALSE(store.removeCellVisual(1, 0));
    EXPECT_EQ(store.visualCount(), 1);
}

} // namespace
} // namespace ql::test
