#include "core/SubcellMask.h"

#include <gtest/gtest.h>

namespace ql {
namespace {

TEST(SubcellMaskTest, AClearBitIsAFreeSubcellInsideTheThreeByThree) {
    struct Case {
        uint64_t mask;
        int layer, column, row;
        bool free;
    };
    const Case cases[] = {
        {0, 0, 0, 0, true},
        {1, 0, 0, 0, false},
        {uint64_t{1} << 26, 2, 2, 2, false}, // 9 * 2 + 2 + 3 * 2
        {uint64_t{1} << 26, 2, 2, 1, true},
        {uint64_t{1} << 5, 0, 2, 1, false},
        {0, 0, 3, 0, false},  // column outside
        {0, 0, 0, 3, false},  // row outside
        {0, 0, -1, 0, false}, // negative column
        {~uint64_t{0} ^ (uint64_t{1} << 1), 7, 0, 0, false}, // layer 7 reaches bit 63
        {~uint64_t{0} ^ (uint64_t{1} << 63), 7, 0, 0, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isSubcellFree(c.mask, c.layer, c.column, c.row), c.free)
            << c.layer << "," << c.column << "," << c.row;
    }
}

} // namespace
} // namespace ql
