/*
 * Checks the tile rules through tables of cases: which characters a mode allows, which kind a
 * character stands for, how block letters and links convert into each other, and which cells
 * refuse a character. The kinds come from tileMapKinds(), and a test adds to that set or builds
 * its own where the placeable flag matters. Kinds are compared by address, so a set has to outlive
 * the pointers taken from it. The position rules work on plain numbers and need no set.
 */
#include <gtest/gtest.h>

#include "TileMapTestSupport.h"
#include "tilemap/TileRules.h"

namespace ql::test {
namespace {

TEST(TileRulesTest, CharactersByMode) {
    const TileKindSet kinds = tileMapKinds();
    struct Case {
        int c;
        int mode;
        bool allowed;
    };
    const Case cases[] = {
        {'K', 0, true}, {'Z', 5, false}, {'c', 5, false}, {'W', 3, true},  {'2', 6, false}, {'2', 9, true},
        {'4', 6, true}, {'4', 0, false}, {'6', 5, true},  {'7', 2, false}, {'8', 2, true},  {'8', 11, true},
        {'8', 17, true}, {'8', 0, false}, {'J', 0, true}, {'g', 3, true},  {'b', 0, true},  {'Q', 0, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isTileAllowedInMode(c.c, c.mode, &kinds), c.allowed) << char(c.c) << " in mode " << c.mode;
    }
    // With the set, 'b' passes in mode 0; with a null set there is no kind to look up and the
    // answer is false.
    EXPECT_FALSE(isTileAllowedInMode('b', 0, nullptr));
}

TEST(TileRulesTest, OtherCharactersNeedAPlaceableKind) {
    // 'Q' has an unplaceable kind, 'q' an unplaceable one followed by a placeable one; the fixed characters
    // '8' and 'J' stand for their kinds without the flag.
    TileKindSet kinds = tileMapKinds();
    TileKind kind;
    kind.symbol = 'Q';
    const TileKind* hiddenQ = kinds.add(kind);
    kind.symbol = 'q';
    // The hidden 'q' goes in before the placeable one. A lookup that includes unplaceable kinds
    // stops here, and one that leaves them out has to go past it.
    const TileKind* hiddenq = kinds.add(kind);
    kind.placeable = true;
    const TileKind* shownq = kinds.add(kind);
    // Clears the placeable flag left from the last 'q'; with it set, 'J' and '8' would not show
    // that they do without it.
    kind = TileKind{};
    kind.symbol = 'J';
    TileKindSet fixed;
    fixed.add(TileKind{});
    const TileKind* corner = fixed.add(kind);
    kind.symbol = '8';
    const TileKind* eight = fixed.add(kind);
    struct Case {
        const TileKindSet* set;
        int c;
        bool includeUnplaceable;
        const TileKind* kind;
        bool allowedInMode0;
    };
    const Case cases[] = {
        {&kinds, 'Q', false, kinds.empty(), false}, {&kinds, 'Q', true, hiddenQ, false},
        {&kinds, 'q', false, shownq, true},         {&kinds, 'q', true, hiddenq, true},
        {&kinds, 'X', false, kinds.empty(), false}, {&fixed, 'J', false, corner, true},
        {&fixed, '8', false, eight, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tileKindForChar(*c.set, c.c, c.includeUnplaceable), c.kind) << char(c.c) << c.includeUnplaceable;
        EXPECT_EQ(isTileAllowedInMode(c.c, 0, c.set), c.allowedInMode0) << char(c.c);
    }
}

TEST(TileRulesTest, BlockLettersAndLinks) {
    const TileKindSet kinds = tileMapKinds();
    const TileKind* block = kinds.bySymbol('K');
    // The index in this string is the link: 'K' is 0, 'O' is 4, 'Z' is 7. The eight letters share
    // one block kind, so only the letter carries the link.
    const char letters[] = "KGHLOPUZ";
    for (int link = 0; link < 8; ++link) {
        EXPECT_EQ(linkForLetter(letters[link]), link);
        EXPECT_EQ(tileKindForChar(kinds, letters[link]), block);
        EXPECT_EQ(tileKindToChar(block, link), letters[link]);
    }
    // A link outside 0 to 7 falls back to the letter of link 0.
    EXPECT_EQ(tileKindToChar(block, -1), 'K');
    EXPECT_EQ(tileKindToChar(block, 9), 'K');
    EXPECT_EQ(linkForLetter('M'), -1);
    EXPECT_EQ(linkForLetter('g'), -1);
    EXPECT_EQ(tileKindToChar(kinds.bySymbol('g'), 4), 'g');
    EXPECT_EQ(tileKindForChar(kinds, 'Q'), kinds.empty());
    EXPECT_EQ(tileKindByCode(kinds, 'G'), kinds.empty()); // no folding by code
    EXPECT_TRUE(isLargeTileKind(block));
    EXPECT_TRUE(isLargeTileKind(kinds.bySymbol('y')));
    EXPECT_TRUE(isPairedTileKind(kinds.bySymbol('e')));
    EXPECT_FALSE(isLargeTileKind(kinds.bySymbol('g')));
}

TEST(TileRulesTest, PositionRules) {
    struct Case {
        int c, column, row, width, height, mode;
        bool forbidden;
    };
    // On a 21 x 37 map the centre is column 10, row 18. In mode 0 a '#' at 8,16, two cells off
    // both ways, is refused, and one column further out at 7,16 it is allowed. The mode 5 'J'
    // cells 6,3 and 14,33 mirror each other through the centre: 20 - 6 = 14 and 36 - 3 = 33.
    const Case cases[] = {
        {'.', 10, 18, 21, 37, 0, false},
        {tile_chars::kWallSymbol, 10, 18, 21, 37, 0, true},
        {'#', 8, 16, 21, 37, 0, true},
        {'#', 7, 16, 21, 37, 0, false},
        {'#', 9, 17, 21, 37, 3, true},
        {'#', 8, 17, 21, 37, 3, false},
        {'8', 0, 5, 21, 37, 2, true},
        {'8', 1, 5, 21, 37, 2, false},
        {'#', 13, 3, 21, 37, 11, true},
        {'8', 13, 35, 21, 37, 11, false},
        {'1', 3, 17, 21, 37, 11, true},
        {'2', 3, 19, 21, 37, 11, true},
        {'g', 3, 14, 21, 37, 11, false},
        {'g', 3, 13, 21, 37, 11, true},
        {'8', 2, 10, 21, 37, 17, true},
        {'8', 17, 10, 21, 37, 17, false},
        {'8', 18, 10, 21, 37, 17, true},
        {'K', 0, 10, 21, 37, 20, true},
        {'c', 5, 36, 21, 37, 20, true},
        {'K', 5, 35, 21, 37, 20, false},
        {'J', 6, 3, 21, 37, 5, false},
        {'J', 7, 3, 21, 37, 5, true},
        {'J', 14, 33, 21, 37, 5, false},
        {'J', 0, 0, 21, 37, 0, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isTileForbiddenAt(c.c, c.column, c.row, c.width, c.height, c.mode), c.forbidden)
            << c.c << " at " << c.column << "," << c.row << " mode " << c.mode;
    }
    EXPECT_TRUE(isGuardCellMode(8));
    EXPECT_FALSE(isGuardCellMode(17));
}

} // namespace
} // namespace ql::test
