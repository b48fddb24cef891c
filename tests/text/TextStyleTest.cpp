#include "text/TextStyle.h"

#include <gtest/gtest.h>

#include "text/CaretSearch.h"

namespace ql {
namespace {

TextStyle colourStyle(uint32_t colour) {
    TextStyle s;
    s.colour = colour;
    s.size = 12;
    return s;
}

TEST(TextStyleTable, AllocatesIdsFromTenAndNeverLowersThem) {
    TextStyleTable table(colourStyle(0xFF000000u));
    EXPECT_EQ(table.defaultId(), 10);
    EXPECT_EQ(table.nextId(), 11);
    EXPECT_EQ(table.size(), 1u);

    EXPECT_EQ(table.derive(3, 10, 0xFFFF0000u), 3);
    EXPECT_EQ(table.nextId(), 11);
    EXPECT_EQ(table.get(3).colour, 0xFFFF0000u);
    EXPECT_EQ(table.get(3).size, 12);
    EXPECT_EQ(table.derive(12, 10, 0xFF00FF00u), 12);
    EXPECT_EQ(table.nextId(), 13);

    // A taken id keeps its style.
    EXPECT_EQ(table.insertAt(colourStyle(1), 3), 3);
    EXPECT_EQ(table.get(3).colour, 0xFFFF0000u);

    // An id never stored gives the all-zero style, not the table's default.
    EXPECT_EQ(table.get(7).colour, 0u);
    EXPECT_EQ(table.get(7).size, 0);
    EXPECT_EQ(&table.get(7), &missingTextStyle());
}

TEST(TextStyleTable, FindOrAddReusesAnEqualStyle) {
    TextStyleTable table(colourStyle(0xFF000000u));
    const int a = table.findOrAdd(10, 0xFF112233u);
    EXPECT_EQ(a, 11);
    EXPECT_EQ(table.findOrAdd(10, 0xFF112233u), a);
    EXPECT_EQ(table.findOrAdd(10, 0xFF445566u), 12);
    // The default's own colour finds the default; the effect colour is not part of equality.
    EXPECT_EQ(table.findOrAdd(10, 0xFF000000u), 10);
    TextStyle withEffect = colourStyle(0xFF000000u);
    withEffect.effectColour = 0xFFFFFFFFu;
    EXPECT_TRUE(withEffect == table.get(10));
    withEffect.styleAsset.id[0] = 1;
    EXPECT_FALSE(withEffect == table.get(10));
}

TEST(CaretSearch, MatchesLeadingEdgesAndKeepsTheFurthestTrailingOne) {
    struct Case {
        int target;
        bool atLineEnd;
        bool found;
        float offset; // exact when found, else the fallback
    };
    // Caret positions of a line "abc": leading edges 0..2, trailing edges 0..2 ending at 3's place.
    const CaretOffset carets[] = {{0, 0, 1}, {0, 10, 0}, {1, 10, 1}, {1, 20, 0}, {2, 20, 1}, {2, 30, 0}};
    const Case cases[] = {
        {1, false, true, 10},  // a leading edge
        {2, true, true, 20},   // at the line end any edge counts: the first seen
        {9, false, false, 30}, // never seen: the furthest trailing edge
        {0, false, true, 0},
    };
    for (const Case& c : cases) {
        CaretSearch search{c.target, 0, 0, false, c.atLineEnd, 0};
        for (const CaretOffset& o : carets) matchCaretOffset(o, search);
        EXPECT_EQ(search.found, c.found) << c.target;
        EXPECT_FLOAT_EQ(search.found ? search.exactOffset : search.fallbackOffset, c.offset) << c.target;
    }
    // Index 0 never becomes the fallback: the search starts there.
    CaretSearch search{5, 0, -1, false, false, 0};
    matchCaretOffset(CaretOffset{0, 7, 0}, search);
    EXPECT_FLOAT_EQ(search.fallbackOffset, -1);
}

} // namespace
} // namespace ql
