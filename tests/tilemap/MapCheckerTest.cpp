/*
 * Runs the map text checker on small maps built as rows of characters and compares its result
 * codes. Tests turn rows into text with a header through mapText, then pass that text with a
 * required size and a game mode to checkMapText, mostly by way of the check helper. The
 * table-driven test starts from a valid map and breaks it with small edits, so the expected code
 * points to one rule. Rows are indexed row first, then column.
 */
#include <gtest/gtest.h>

#include <functional>

#include "TileMapTestSupport.h"
#include "tilemap/MapChecker.h"
#include "tilemap/TileRules.h"

namespace ql::test {
namespace {

struct CheckCase {
    const char* name;
    int mode;
    // Changes the rows in place; an empty lambda leaves the starting map as it is.
    std::function<void(std::vector<std::string>&)> edit;
    int expected;
};

// With requireNonEmpty left false, a map without tiles counts as valid, so tests of size alone can
// use blank rows.
int check(const std::string& text, int w, int h, int mode, bool requireNonEmpty = false) {
    // Built on the first call and shared by the later ones; the checker only reads it.
    static const TileKindSet kinds = tileMapKinds();
    // The view borrows the characters of text, which outlives the call below.
    const std::string_view view(text);
    return checkMapText(&view, w, h, mode, requireNonEmpty, kinds);
}

TEST(MapCheckerTest, ResultCodesOfSmallMaps) {
    // The shape and pocket cases use mode 20 because mode 0 refuses walls in the centre, columns 2
    // to 6 and rows 3 to 7 of this 9 x 11 map, and would answer kMapTileForbiddenHere instead.
    const CheckCase cases[] = {
        {"valid", 0, [](auto&) {}, kMapValid},
        {"valid in mode 20", 20, [](auto&) {}, kMapValid},
        {"mode 7 cannot be checked", 7, [](auto&) {}, kMapModeNotCheckable},
        {"short row", 0, [](auto& r) { r[4] = "........"; }, kMapBadRowLength},
        {"long row", 0, [](auto& r) { r[4] = ".........."; }, kMapBadRowLength},
        {"'6' outside mode 5", 0, [](auto& r) { r[1][1] = '6'; }, kMapCharNotAllowed},
        {"unknown character", 0, [](auto& r) { r[1][1] = 'Q'; }, kMapCharNotAllowed},
        {"placeable kind of the data", 20, [](auto& r) { r[1][1] = 'b'; }, kMapValid},
        {"two team-one tiles", 0, [](auto& r) { r[0][2] = '.'; }, kMapWrongTeamCount},
        {"wall in the centre 5 x 5", 0, [](auto& r) { r[5][4] = '#'; }, kMapTileForbiddenHere},
        {"wall at the edge of the centre", 0, [](auto& r) { r[3][6] = '#'; }, kMapTileForbiddenHere},
        {"wall one cell further out", 0, [](auto& r) { r[2][4] = '#'; }, kMapValid},
        {"team tile in the centre", 0, [](auto& r) { r[0][2] = '.'; r[5][4] = '1'; }, kMapTileForbiddenHere},
        {"wall at column 1, column 0 open", 20, [](auto& r) { r[4][1] = '#'; }, kMapBadShape},
        {"walls touching at a corner", 20, [](auto& r) { r[4][3] = '#'; r[5][4] = '#'; }, kMapBadShape},
        {"wall, gap, wall in a row", 20, [](auto& r) { r[4][3] = '#'; r[4][5] = '#'; }, kMapBadShape},
        {"wall, gap, wall in a column", 20, [](auto& r) { r[3][4] = '#'; r[5][4] = '#'; }, kMapBadShape},
        {"lone inner W", 20, [](auto& r) { r[4][4] = 'W'; }, kMapBadShape},
        {"one paired tile", 20, [](auto& r) { r[4][4] = 'c'; }, kMapBadPairCount},
        {"two paired tiles", 20, [](auto& r) { r[4][2] = 'c'; r[4][6] = 'c'; }, kMapValid},
        {"three paired tiles", 20, [](auto& r) { r[3][2] = 'c'; r[4][6] = 'c'; r[7][4] = 'c'; }, kMapBadPairCount},
        {"closed pocket",
         20,
         [](auto& r) {
             // The ring encloses columns 3 and 4 of rows 4 and 5. The pocket is two cells wide and
             // high because a single-cell gap between walls would already give kMapBadShape.
             r[3] = "..####...";
             r[4] = "..#..#...";
             r[5] = "..#..#...";
             r[6] = "..####...";
         },
         kMapUnreachableCell},
        {"pocket holding a team tile",
         20,
         [](auto& r) {
             // The '1' removed here reappears inside the ring, so the number of team tiles is
             // unchanged and the pocket now has a start tile to be reached from.
             r[0][2] = '.';
             r[3] = "..####...";
             r[4] = "..#1.#...";
             r[5] = "..#..#...";
             r[6] = "..####...";
         },
         kMapValid},
        {"corner tile outside mode 5", 20, [](auto& r) { r[0][8] = 'J'; }, kMapBadCornerTile},
        {"'8' in mode 0", 0, [](auto& r) { r[2][2] = '8'; }, kMapCharNotAllowed},
        {"mode 17: one '8'", 17, [](auto& r) { r[3][4] = '8'; }, kMapValid},
        {"mode 17: no '8'", 17, [](auto&) {}, kMapBadEightTiles},
        {"mode 17: '8' near the border", 17, [](auto& r) { r[2][4] = '8'; }, kMapTileForbiddenHere},
        {"mode 17: two '8' three apart", 17, [](auto& r) { r[3][4] = '8'; r[6][4] = '8'; }, kMapEightTooClose},
        {"mode 17: '8' next to a block", 17, [](auto& r) { r[5][4] = '8'; r[3][2] = 'c'; r[3][6] = 'c'; },
         kMapEightTooClose},
        {"mode 2: one '8' a half", 2, [](auto& r) { r[2][4] = '8'; r[8][4] = '8'; }, kMapValid},
        {"mode 2: both '8' in one half", 2, [](auto& r) { r[2][4] = '8'; r[3][4] = '8'; }, kMapBadEightTiles},
        {"mode 2: '8' on the border", 2, [](auto& r) { r[2][0] = '8'; r[8][4] = '8'; }, kMapTileForbiddenHere},
    };
    for (const CheckCase& c : cases) {
        // Fresh rows for each case, so that one edit cannot affect the next.
        std::vector<std::string> rows = teamRows();
        c.edit(rows);
        EXPECT_EQ(check(mapText(rows), 9, 11, c.mode), c.expected) << c.name;
    }
}

TEST(MapCheckerTest, HeaderSizeAndEmptyMaps) {
    const std::string good = mapText(teamRows());
    EXPECT_EQ(checkMapText(nullptr, 9, 11, 0, false, tileMapKinds()), kMapNoText);
    // An empty text is still a text: it fails at the header, whereas the null pointer above gives
    // kMapNoText.
    EXPECT_EQ(check("", 9, 11, 0), kMapBadHeader);
    EXPECT_EQ(check(mapText(teamRows(), 1), 9, 11, 0), kMapBadHeader);
    EXPECT_EQ(check("x\n9\n11\n", 9, 11, 0), kMapBadHeader);
    EXPECT_EQ(check(good, 9, 12, 0), kMapWrongSize);
    EXPECT_EQ(check(good, 10, 11, 0), kMapWrongSize);
    // A header that stops before the height is reported as a wrong size, not as a bad header.
    EXPECT_EQ(check("0\n9\n", 9, 11, 0), kMapWrongSize);
    EXPECT_EQ(check("0\n9\n11\n", 9, 11, 0), kMapBadRowLength); // rows missing
    EXPECT_EQ(check(mapText(emptyRows(9, 11)), 9, 11, 0), kMapValid);
    EXPECT_EQ(check(mapText(emptyRows(9, 11)), 9, 11, 0, true), kMapEmpty);
    // A required size beyond the caps is never met, whatever the text says.
    EXPECT_EQ(check(mapText(emptyRows(129, 1)), 129, 1, 0), kMapWrongSize);
    // 128 x 129 is 16,512 cells, one row more than the largest square accepted below.
    EXPECT_EQ(check(mapText(emptyRows(128, 129)), 128, 129, 0), kMapWrongSize);
    EXPECT_EQ(check(mapText(emptyRows(128, 128)), 128, 128, 0), kMapValid); // exactly 16,384 cells
}

// A 21 x 37 map of mode 11 with the two fixed '8' cells, teams in their halves and `numbered` 'g' tiles.
std::vector<std::string> modeElevenRows(int numbered) {
    std::vector<std::string> rows = emptyRows(21, 37);
    rows[3][13] = '8';
    rows[35][13] = '8';
    rows[30].replace(2, 3, "111");
    rows[6].replace(2, 3, "222");
    // The tiles take every second column from 2, so ten of them end at column 20, the last one; a
    // larger count would write past the row.
    for (int i = 0; i < numbered; ++i) {
        rows[18][static_cast<size_t>(2 + 2 * i)] = 'g';
    }
    return rows;
}

TEST(MapCheckerTest, ModeElevenRules) {
    EXPECT_EQ(check(mapText(modeElevenRows(5)), 21, 37, 11), kMapValid);
    EXPECT_EQ(check(mapText(modeElevenRows(4)), 21, 37, 11), kMapBadNumberedCount);
    EXPECT_EQ(check(mapText(modeElevenRows(10)), 21, 37, 11), kMapValid);
    std::vector<std::string> rows = modeElevenRows(5);
    // One '2' moves into the half of the '1' tiles, keeping the count at three, so only its
    // position can fail.
    rows[6][2] = '.';
    rows[30][8] = '2';
    EXPECT_EQ(check(mapText(rows), 21, 37, 11), kMapTileForbiddenHere);
    rows = modeElevenRows(5);
    rows[18][2] = '.';
    rows[10][2] = 'g'; // outside the middle band
    EXPECT_EQ(check(mapText(rows), 21, 37, 11), kMapTileForbiddenHere);
    rows = modeElevenRows(5);
    // The '8' moves one row down and leaves its fixed cell open, which is still accepted.
    rows[3][13] = '.';
    rows[4][13] = '8';
    EXPECT_EQ(check(mapText(rows), 21, 37, 11), kMapValid); // '8' anywhere in its half
    // The '8' in row 4 stays from the step above, so the wall is the only change.
    rows[3][13] = '#';
    EXPECT_EQ(check(mapText(rows), 21, 37, 11), kMapTileForbiddenHere); // the fixed cell takes '8' only
}

} // namespace
} // namespace ql::test
