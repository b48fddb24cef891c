#include "reflection/IntGrid.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/Log.h"
#include "reflection/ValueGrid.h"
#include "TraceVisitor.h"

namespace ql {
namespace {

TEST(IntGridTest, DescribesItsFields) {
    IntGrid grid(2, 1, 0);
    grid.set(1, 0, -8);
    grid.setEdgeMode(kGridEdgeIgnore);
    test::TraceVisitor trace;
    grid.describe(trace);
    EXPECT_EQ(trace.trace, (std::vector<std::string>{"int width=2 def 0", "int height=1 def 0",
                                                     "int edgeMode=1 def 0", "ints cells"}));

    // A reader that restores a size without cells to match: the cells are padded, never indexed past.
    trace.named.insert_or_assign("width", std::string("4"));
    trace.named.insert_or_assign("height", std::string("4"));
    const int before = getErrorCount();
    grid.describe(trace);
    EXPECT_EQ(getErrorCount() - before, 1);
    EXPECT_EQ(grid.cells().count(), 16);
    EXPECT_EQ(grid.get(3, 3), 0);
    EXPECT_EQ(grid.get(1, 0), -8);
}

TEST(IntGridTest, ResizeDiscardsTheOldCells) {
    IntGrid grid(4, 4, 9);
    grid.resize(3, 2, 5);
    EXPECT_STREQ(grid.toText().c_str(), "5 5 5 \n5 5 5 \n");
    grid.fill(-1);
    EXPECT_STREQ(grid.toText().c_str(), "-1 -1 -1 \n-1 -1 -1 \n");
}

TEST(IntGridTest, BlendStackIsItsOwn) {
    GridBlendMode::push(kGridBlendMultiply);
    IntGrid source(1, 1, 3);
    IntGrid target(1, 1, 5);
    IntGrid::blitWhole(&source, &target, 0, 0);
    EXPECT_EQ(target.get(0, 0), 3); // copied: the value grid's mode does not apply
    GridBlendMode::pop();
    EXPECT_EQ(GridBlendMode::depth(), 0);
    GridBlendMode::pop(); // popping an empty stack does nothing
    EXPECT_EQ(GridBlendMode::top(), 0);
}

} // namespace
} // namespace ql
