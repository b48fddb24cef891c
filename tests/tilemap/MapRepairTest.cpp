/*
 * Checks how a refused map text is mended. normalizeMapText takes the text, the result code of a
 * check and the mode, and gives back a new text, or nothing when that code or text has no repair.
 * The first tests call it directly with one code at a time; the last runs checkAndRepairMapText,
 * which joins checking and repairing and counts the repairs made.
 */
#include <gtest/gtest.h>

#include "TileMapTestSupport.h"
#include "tilemap/MapChecker.h"
#include "tilemap/TileRules.h"

namespace ql::test {
namespace {

TEST(MapRepairTest, RepairsByResultCode) {
    const TileKindSet kinds = tileMapKinds();
    struct Case {
        const char* name;
        int code;
        int mode;
        std::vector<std::string> rows;
        std::vector<std::string> expected; // empty: no repair
    };
    const Case cases[] = {
        {"refused characters become empty", kMapCharNotAllowed, 0, {"16Q", "8.2", "..."}, {"1..", "..2", "..."}},
        {"placeable data kinds stay", kMapCharNotAllowed, 0, {"b.."}, {"b.."}},
        {"mode 5 allows its own tiles", kMapCharNotAllowed, 5, {"67K"}, {"67."}},
        {"forbidden positions become empty", kMapTileForbiddenHere, 3, {"...", ".#.", "..."}, {"...", "...", "..."}},
        {"blocks leave the border", kMapTileForbiddenHere, 20, {"K..c", "....", "...."}, {"....", "....", "...."}},
        {"corner tiles outside mode 5 go", kMapBadCornerTile, 0, {"J..", "..J"}, {"...", "..."}},
        {"code 9 is not repaired", kMapBadShape, 0, {"..."}, {}},
        {"code 0 is not repaired", kMapValid, 0, {"..."}, {}},
    };
    for (const Case& c : cases) {
        const std::optional<std::string> out = normalizeMapText(mapText(c.rows), c.code, c.mode, kinds);
        if (c.expected.empty()) {
            EXPECT_FALSE(out.has_value()) << c.name;
        } else {
            // A missing result ends the test here, since reading an empty optional is undefined.
            ASSERT_TRUE(out.has_value()) << c.name;
            EXPECT_EQ(*out, mapText(c.expected)) << c.name;
        }
    }
}

TEST(MapRepairTest, ModeFiveCornersBecomeCornerTiles) {
    const TileKindSet kinds = tileMapKinds();
    std::vector<std::string> rows = emptyRows(15, 9);
    rows[4][7] = 'J';  // a corner tile in the middle goes
    rows[0][0] = '1';  // whatever stands in a corner area is replaced
    const std::optional<std::string> out = normalizeMapText(mapText(rows), kMapBadCornerTile, 5, kinds);
    ASSERT_TRUE(out.has_value());
    std::vector<std::string> expected = emptyRows(15, 9);
    for (int r = 0; r < 9; ++r) {
        for (int c = 0; c < 15; ++c) {
            // Row 4 and column 7 stay empty as a cross, and the four areas around it fill with
            // 'J': 8 rows by 14 columns, 112 cells. The 'J' placed at column 7, row 4 lies in the
            // cross and so goes.
            if ((r <= 3 || r >= 5) && (c <= 6 || c >= 8)) {
                expected[static_cast<size_t>(r)][static_cast<size_t>(c)] = 'J';
            }
        }
    }
    EXPECT_EQ(*out, mapText(expected));
}

TEST(MapRepairTest, BrokenTextsAreNotRepaired) {
    const TileKindSet kinds = tileMapKinds();
    // Among them are a number too large for 32 bits and a first line that is no number before an
    // otherwise whole grid.
    for (const char* text : {"", "0\n", "0\n3\n", "0\n3\n2\n...\n", "0\n3\n2\n...\n..\n", "0\n-3\n2\n", "0\n200\n1\n",
                             "0\n99999999999\n1\n", "x\n1\n1\n.\n"}) {
        EXPECT_FALSE(normalizeMapText(text, kMapCharNotAllowed, 0, kinds).has_value()) << text;
    }
}

TEST(MapRepairTest, CheckAndRepairKeepsTheLinesAfterTheRows) {
    const TileKindSet kinds = tileMapKinds();
    std::vector<std::string> rows = teamRows();
    rows[1][1] = '6';  // not allowed in mode 0
    rows[5][4] = '#';  // in the free centre
    const std::string text = mapText(rows) + "M,3,16\n";
    std::string repaired;
    int repairs = 0;
    EXPECT_EQ(checkAndRepairMapText(text, 9, 11, 0, true, kinds, repaired, &repairs), kMapValid);
    EXPECT_EQ(repairs, 2);
    // Equality with the untouched rows holds because a repaired cell becomes empty, which both
    // damaged cells were before.
    EXPECT_EQ(repaired, mapText(teamRows()) + "M,3,16\n");
    // A fault without repair stops at once with its code.
    rows = teamRows();
    rows[4][1] = '#';
    EXPECT_EQ(checkAndRepairMapText(mapText(rows), 9, 11, 0, true, kinds, repaired, &repairs), kMapBadShape);
    // The call counts from zero: repairs still held 2 from the run above.
    EXPECT_EQ(repairs, 0);
}

} // namespace
} // namespace ql::test
