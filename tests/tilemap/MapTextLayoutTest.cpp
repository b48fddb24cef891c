#include <gtest/gtest.h>

#include "TileMapTestSupport.h"
#include "battle/Battle.h"
#include "battle/BattleMapSource.h"
#include "battle/TileMap.h"
#include "core/Log.h"
#include "tilemap/MapTextLayout.h"

namespace ql::test {
namespace {

// Counts the errors reported while it lives.
class ErrorCount {
public:
    ErrorCount() {
        count_ = 0;
        previous_ = errorHook();
        setErrorHook([](const char*) { ++count_; });
    }
    ~ErrorCount() { setErrorHook(previous_); }
    int count() const { return count_; }

private:
    static inline int count_ = 0;
    ErrorHook previous_;
};

TEST(MapTextLayoutTest, ReadsGridsAndRefusesBrokenTexts) {
    struct Case {
        const char* name;
        std::string text;
        bool loaded;
        int width, height;
    };
    const Case cases[] = {
        {"a grid", "0\n3\n2\n1..\n..2\n", true, 3, 2},
        {"no line end at all", "0", false, -1, -1},
        {"empty first line", "\n3\n2\n...\n...\n", false, -1, -1},
        {"width 0", "0\n0\n2\n", false, -1, -1},
        {"no height", "0\n3\n", false, -1, -1},
        {"negative height", "0\n3\n-2\n", false, -1, -1},
        {"width beyond the cap", "0\n129\n1\n" + std::string(129, '.') + "\n", false, -1, -1},
        {"too many cells", "0\n128\n129\n", false, -1, -1},
        {"rows missing", "0\n3\n2\n...\n", false, 3, 2},
        {"last row without its line end", "0\n3\n2\n...\n...", false, 3, 2},
        {"a row ending in another character", "0\n3\n2\n...x...\n", true, 3, 2},
        // A row is read as its width in characters: a short row takes the line end as a cell and reports
        // the next row's first character as its end; the reading goes on.
        {"a row shorter than the width", "0\n3\n2\n..\n...\n.\n", true, 3, 2},
        {"a carriage return inside a row", "0\n3\n2\n..\r\n...\n", true, 3, 2},
    };
    for (const Case& c : cases) {
        MapTextLayout layout;
        EXPECT_EQ(layout.parse(c.text, 0), c.loaded) << c.name;
        EXPECT_EQ(layout.isLoaded(), c.loaded) << c.name;
        EXPECT_EQ(layout.width(), c.loaded ? c.width : (c.width == -1 ? -1 : layout.width())) << c.name;
    }
    // The grid handed to the battle keeps one line per row: a line end read as a cell is an empty one.
    MapTextLayout shortRows;
    ASSERT_TRUE(shortRows.parse("0\n3\n2\n1.\n...\n.\n", 0));
    EXPECT_EQ(shortRows.gridText(), "1..\n...\n");
    MapTextLayout layout;
    ASSERT_TRUE(layout.parse("0\n3\n2\n1.1\n..2\n", 0));
    EXPECT_EQ(layout.getChar(2, 1), '2');
    EXPECT_EQ(layout.countChar('1'), 2);
    EXPECT_EQ(layout.findCharPosition('1', 1), 2);
    EXPECT_EQ(layout.findCharPosition('1', 2), -1);
    // n = -1: the cell the random draw picks among those holding the code (a draw is taken modulo their
    // number); none for a code no cell holds.
    const struct {
        int32_t code;
        int32_t draw;
        int32_t expected;
    } randomCases[] = {{'1', 0, 0}, {'1', 1, 2}, {'1', 5, 2}, {'2', 7, 5}, {'8', 0, -1}};
    for (const auto& c : randomCases) {
        EXPECT_EQ(layout.findCharPosition(c.code, -1, [&](int32_t) { return c.draw; }), c.expected) << c.draw;
    }
    for (int i = 0; i < 20; ++i) {
        const int32_t drawn = layout.findCharPosition('1', -1);
        EXPECT_TRUE(drawn == 0 || drawn == 2) << drawn;
    }
    EXPECT_EQ(layout.gridText(), "1.1\n..2\n");
    ErrorCount errors;
    EXPECT_EQ(layout.getChar(3, 0), '.');
    EXPECT_EQ(errors.count(), 1);
}

TEST(MapTextLayoutTest, OptionLineAndExtras) {
    MapTextLayout layout;
    ASSERT_TRUE(layout.parse("0\n2\n1\n..\nMods,3,3,5,16,x\n", 0));
    EXPECT_EQ(layout.options(), (std::vector<int>{3, 16}));
    ASSERT_TRUE(layout.parse("0\n2\n1\n..\nMore,3\n", 0));
    EXPECT_TRUE(layout.options().empty());

    const std::string extras = "{\"extras\":[{\"x\":1,\"y\":0,\"link\":7},{\"x\":0,\"y\":0}]}";
    ASSERT_TRUE(layout.parse("0\n2\n1\ng.\n" + extras + "\nMods,16\n", 11));
    ASSERT_EQ(layout.extras().size(), 2u);
    EXPECT_EQ(layout.extraAt(1, 0)->value1, 7);
    EXPECT_EQ(layout.extraAt(0, 0)->value1, -1);
    EXPECT_EQ(layout.options(), std::vector<int>{16});
    // Other modes do not read the extras line.
    ASSERT_TRUE(layout.parse("0\n2\n1\ng.\n" + extras + "\n", 0));
    EXPECT_TRUE(layout.extras().empty());

    ErrorCount errors;
    ASSERT_TRUE(layout.parse("0\n2\n1\ng.\n{\"other\":[]}\n", 11));
    EXPECT_EQ(errors.count(), 1);
    ASSERT_TRUE(layout.parse("0\n2\n1\ng.\n{\"extras\":[{\"x\":1,\"y\":0},{\"x\":1,\"y\":0},{\"x\":-1}]}\n", 11));
    EXPECT_EQ(layout.extras().size(), 3u); // the second for a cell is kept all the same
    EXPECT_EQ(errors.count(), 3);
}

// A text that ends inside its rows names the column and the row it stopped at.
TEST(MapTextLayoutTest, ATextEndingInsideItsRowsNamesWhereItStopped) {
    static std::vector<std::string> messages;
    messages.clear();
    const ErrorHook previous = errorHook();
    setErrorHook([](const char* message) { messages.emplace_back(message); });
    const struct {
        std::string text;
        const char* expected;
    } cases[] = {
        {"0\n3\n2\n...\n", "map text ends at column 0 of row 1"},
        {"0\n3\n2\n...\n.", "map text ends at column 1 of row 1"},
        {"0\n3\n2\n...\n...", "map text ends at column 3 of row 1"},
        {"0\n3\n2\n", "map text ends at column 0 of row 0"},
    };
    for (const auto& c : cases) {
        messages.clear();
        MapTextLayout layout;
        EXPECT_FALSE(layout.parse(c.text, 0));
        EXPECT_EQ(layout.width(), 3);
        EXPECT_EQ(layout.height(), 2);
        ASSERT_EQ(messages.size(), 1u) << c.expected;
        EXPECT_EQ(messages[0], c.expected);
    }
    setErrorHook(previous);
}

// A layout row of a table: the grid shifted as the battle reads it, the extras from their own text; a row
// without lines loads nothing.
TEST(MapTextLayoutTest, ATableRowShiftsItsRowsAndReadsItsExtras) {
    MapTextLayout layout;
    ASSERT_TRUE(layout.readTableGrid("g..\n.\ng...\n", "{\"extras\":[{\"x\":0,\"y\":0,\"link\":4}]}"));
    EXPECT_TRUE(layout.isLoaded());
    EXPECT_EQ(layout.width(), 3);
    EXPECT_EQ(layout.height(), 3);
    EXPECT_EQ(layout.cellCount(), 8);
    EXPECT_EQ(layout.gridText(), "g..\n.g.\n...\n");
    ASSERT_NE(layout.extraAt(0, 0), nullptr);
    EXPECT_EQ(layout.extraAt(0, 0)->value1, 4);
    EXPECT_EQ(layout.extraAt(1, 1), nullptr);
    ErrorCount errors;
    EXPECT_EQ(layout.getChar(2, 2), '.'); // past the characters read: empty, no report
    EXPECT_EQ(errors.count(), 0);
    EXPECT_FALSE(layout.readTableGrid("", ""));
    EXPECT_FALSE(layout.isLoaded());
    EXPECT_EQ(layout.width(), -1);
    EXPECT_FALSE(layout.readTableGrid("\n..\n", ""));
}

// A battle map built from an editor's map text, with a route layer for its 'Q' cell.
TEST(MapTextLayoutTest, BattleMapWithWaypointsFromAMapText) {
    TileKindSet kinds = tileMapKinds();
    TileMap map;
    ASSERT_TRUE(loadTileMapFromMapText(map, kinds, "0\n5\n3\n1...Q\n.....\n....2\n", {"0....\n.1...\n...3.\n"}, 0));
    EXPECT_EQ(map.width(), 5);
    ASSERT_EQ(map.routeCount(), 1);
    ASSERT_EQ(map.route(0).size(), 2u); // 0, 1, then 2 is missing
    EXPECT_EQ(map.route(0)[0].x, 0);
    EXPECT_EQ(map.route(0)[1].x, 1);
    EXPECT_EQ(map.route(0)[1].y, 1);
    // Without 'Q' there are no routes; a broken text leaves the map blank.
    ASSERT_TRUE(loadTileMapFromMapText(map, kinds, "0\n2\n1\n12\n", {"01\n"}, 0));
    EXPECT_EQ(map.routeCount(), 0);
    EXPECT_FALSE(loadTileMapFromMapText(map, kinds, "0\n2\n2\n12\n", {}, 0));
    EXPECT_EQ(map.width(), 0);
    // Wider than a battle's grid: refused rather than cut to its first columns.
    EXPECT_FALSE(loadTileMapFromMapText(map, kinds, "0\n65\n1\n" + std::string(65, '.') + "\n", {}, 0));
    EXPECT_EQ(map.width(), 0);
    EXPECT_TRUE(loadTileMapFromMapText(map, kinds, "0\n64\n1\n" + std::string(64, '.') + "\n", {}, 0));
    EXPECT_EQ(map.width(), 64);
}

// A battle on a map made on the device reads it as the editor's map text: header, rows and extras.
TEST(MapTextLayoutTest, ABattleOnACustomMapReadsItsMapText) {
    const MapTextReader previous = mapTextReader();
    installMapTextReader();
    const TileKindSet kinds = tileMapKinds();
    Battle battle(5, 0, 6);
    battle.customMap = "0\n4\n2\n1..2\n....\n{\"extras\":[{\"x\":1,\"y\":0,\"link\":2}]}\n";
    EXPECT_TRUE(battle.loadTileMap(kinds, 6, 0, 0));
    EXPECT_EQ(battle.getTileMap().width(), 4);
    EXPECT_EQ(battle.getTileMap().height(), 2);
    // A text that is no complete grid gives no map.
    ErrorCount errors;
    battle.customMap = "0\n4\n3\n1..2\n";
    EXPECT_FALSE(battle.loadTileMap(kinds, 6, 0, 0));
    EXPECT_GT(errors.count(), 0);
    setMapTextReader(previous);
}

} // namespace
} // namespace ql::test
