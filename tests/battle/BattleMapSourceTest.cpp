#include <gtest/gtest.h>

#include <string>

#include "../data/BattleRowsTestSupport.h"
#include "BattleTestSupport.h"
#include "battle/BattleMapSource.h"
#include "core/Log.h"

// The arena of a battle comes from the map source of its variant: source 4 is the layout of a fixed name,
// source 5 a map made on the device; a source that gives no map is reported and leaves the arena empty.

namespace ql::test {
namespace {

TEST(BattleMapSourceTest, EachVariantNamesItsSource) {
    const BattleMapSource sources[] = {
        BattleMapSource::kNone,        BattleMapSource::kArenaRow, BattleMapSource::kSettingsRow,
        BattleMapSource::kIndexedRow,  BattleMapSource::kBuiltIn,  BattleMapSource::kCustomMap,
        BattleMapSource::kArenaRow,    BattleMapSource::kArenaRow, BattleMapSource::kArenaRow,
    };
    for (int32_t variant = 0; variant <= 8; ++variant) {
        EXPECT_EQ(mapSourceOfVariant(variant), sources[variant]) << variant;
    }
    EXPECT_EQ(mapSourceOfVariant(9), BattleMapSource::kNone);
    EXPECT_EQ(mapSourceOfVariant(-1), BattleMapSource::kNone);
}

class BattleMapSourceRowsTest : public BattleRowsTest {};

TEST_F(BattleMapSourceRowsTest, TheBattleBuildsItsArenaFromItsVariantsSource) {
    // The battles' layout table holds the layout of the fixed name (here 4 x 3).
    const std::string header = "Name,Layout\nString,String\n";
    loadText(kBattleLayoutTable, header + kBuiltInLayoutName + ",####\n,#12#\n,####\n", "table19.csv");
    DataTables::resolveReferences();
    const std::string wide = openText(25, 9);
    struct Case {
        const char* what;
        int32_t variant;
        std::string customMap;
        int32_t mapIndex;
        bool loads;
        int32_t width;
        int32_t height;
        bool wideArena;
    };
    const Case cases[] = {
        {"no source", 0, "", 0, false, 0, 0, false},
        {"the layout of the fixed name", 4, "", 0, true, 4, 3, false},
        {"a custom map wider than 21", 5, wide, 0, true, 25, 9, true},
        {"no custom map made", 5, "", 0, false, 0, 0, false},
        {"a table-21 row outside the table", 3, "", 99, false, 0, 0, false},
        {"an arena row that is not there", 1, "", 0, false, 0, 0, false},
        {"a settings row that is not there", 2, "", 0, false, 0, 0, false},
    };
    // The custom map is read by the installed reader of map texts: here one that takes a plain grid.
    const MapTextReader previous = mapTextReader();
    setMapTextReader([](std::string_view text, int32_t, std::string& grid) {
        grid.assign(text);
        return true;
    });
    const TileKindSet kinds = testKinds();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Battle battle(c.variant, 0, 6);
        battle.customMap = c.customMap;
        resetLogCounters();
        EXPECT_EQ(battle.loadTileMap(kinds, 6, c.mapIndex, 0), c.loads);
        EXPECT_EQ(getErrorCount(), c.loads ? 0 : 1);
        EXPECT_EQ(battle.getTileMap().width(), c.width);
        EXPECT_EQ(battle.getTileMap().height(), c.height);
        EXPECT_EQ(battle.wideArena, c.wideArena);
    }
    // A text the reader refuses, and a custom map without a reader, give no map.
    for (const bool withReader : {true, false}) {
        setMapTextReader(withReader ? [](std::string_view, int32_t, std::string& grid) {
            grid = "#\n";
            return false;
        } : static_cast<MapTextReader>(nullptr));
        Battle battle(5, 0, 6);
        battle.customMap = wide;
        resetLogCounters();
        EXPECT_FALSE(battle.loadTileMap(kinds, 6, 0, 0)) << withReader;
        EXPECT_EQ(getErrorCount(), 1) << withReader;
        EXPECT_EQ(battle.getTileMap().width(), 0) << withReader;
    }
    setMapTextReader(previous);
    // Without that row source 4 gives no map.
    loadText(kBattleLayoutTable, "Name,Layout\nString,String\nother,####\n", "table19.csv");
    DataTables::resolveReferences();
    Battle battle(4, 0, 6);
    resetLogCounters();
    EXPECT_FALSE(battle.loadTileMap(testKinds(), 6, 0, 0));
    EXPECT_EQ(getErrorCount(), 1);
}

} // namespace
} // namespace ql::test
