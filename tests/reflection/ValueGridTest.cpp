/*
 * Checks that a grid of 64-bit cells survives the routes in and out of it: JSON, a field visitor,
 * clone and copyFrom. One rule runs through the reading tests: the cell count ends up equal to
 * width times height, either by padding and cutting or by emptying the grid. Reports are counted
 * as differences of the global error counter, which nothing here resets. GridStoreVisitor is both
 * ends of the visitor route: one visit fills its maps, and once reading is set the next visit
 * answers from them.
 */
#include "reflection/ValueGrid.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/Log.h"
#include "json/JsonNode.h"
#include "json/JsonParser.h"
#include "reflection/IntGrid.h"
#include "TraceVisitor.h"

namespace ql {
namespace {

std::unique_ptr<JsonObject> parseObject(const char* text) {
    return std::unique_ptr<JsonObject>(parseJsonObject(String(text)));
}

// Keeps what a walk writes (ints and cell arrays) and, once switched to reading, answers with it.
class GridStoreVisitor : public test::TraceVisitor {
public:
    bool reading = false;
    std::map<std::string, int32_t> ints;
    std::map<std::string, std::vector<int64_t>> arrays;

    int32_t visitInt(int32_t value, const char* name, int32_t defaultValue) override {
        // Called for the trace line only; its result is dropped, so values scripted in named have
        // no effect here.
        TraceVisitor::visitInt(value, name, defaultValue);
        if (!reading) {
            ints[name] = value;
            return value;
        }
        const auto found = ints.find(name);
        return found != ints.end() ? found->second : defaultValue;
    }
    void visitInt64Array(Array<int64_t>& values, const char* name) override { transfer(values, name); }
    void visitIntArray(Array<int32_t>& values, const char* name) override { transfer(values, name); }

private:
    template <typename T>
    void transfer(Array<T>& values, const char* name) {
        // Both cell types go through 64-bit storage. The subscript creates an empty entry for a
        // name never written, so reading such an array yields no cells.
        std::vector<int64_t>& stored = arrays[name];
        if (!reading) {
            stored.assign(values.begin(), values.end());
            return;
        }
        values.clear();
        for (int64_t value : stored) {
            values.add(static_cast<T>(value));
        }
    }
};

struct JsonCase {
    const char* json;
    bool loaded;
    int width;
    int height;
    const char* text; // toText of the result
    int errors;
};

// Margins are added around the data by repeating the nearest cell: width 2 plus left 1 gives 3
// columns, and 7 9 becomes 7 7 9. The refused sizes reach different limits: 2 - 5 is negative,
// 65536 x 65536 is 2^32 and 2000000000 twice is 4000000000, both past a 32-bit int, while 3000000
// + 1 + 3000000 fits an int and is still too many cells.
const JsonCase kJsonCases[] = {
    {R"({"width":2,"height":1,"data":[7,9],"left":1})", true, 3, 1, "7 7 9 \n", 0},
    {R"({"width":1,"height":1,"data":[5],"left":1,"right":1,"top":1,"bottom":1})", true, 3, 3,
     "5 5 5 \n5 5 5 \n5 5 5 \n", 0},
    {R"({"width":2,"height":2,"data":[1,2,3,4],"top":1})", true, 2, 3, "1 1 \n1 2 \n3 4 \n", 0},
    {R"({"width":2,"height":1,"data":[1,"x"]})", true, 2, 1, "1 0 \n", 0}, // a debug line only
    {R"({})", true, 0, 0, "", 0},
    // Counts that do not match the size: reported, padded with 0 or cut.
    {R"({"width":3,"height":2,"data":[1,2,3,4]})", true, 3, 2, "1 2 3 \n4 0 0 \n", 1},
    {R"({"width":2,"height":1,"data":[1,2,3]})", true, 2, 1, "1 2 \n", 1},
    {R"({"width":2,"height":2})", true, 2, 2, "0 0 \n0 0 \n", 1},
    {R"({"width":2,"height":2,"data":[]})", true, 2, 2, "0 0 \n0 0 \n", 1},
    // Sizes that cannot be held: reported, no cells.
    {R"({"width":2,"height":1,"data":[1,2],"left":-5})", false, 0, 0, "", 1},
    {R"({"width":-3,"height":2,"data":[1]})", false, 0, 0, "", 1},
    {R"({"width":65536,"height":65536,"data":[1]})", false, 0, 0, "", 1},
    {R"({"width":2000000000,"height":1,"left":2000000000,"data":[1]})", false, 0, 0, "", 1},
    {R"({"width":1,"height":1,"left":3000000,"right":3000000,"data":[1]})", false, 0, 0, "", 1},
    {R"({"width":1,"height":3000,"top":2147483647,"data":[1]})", false, 0, 0, "", 1},
};

TEST(ValueGridTest, ReadsTheJsonFormAndRefusesWhatItCannotHold) {
    for (const JsonCase& c : kJsonCases) {
        const auto object = parseObject(c.json);
        ASSERT_NE(object, nullptr) << c.json;
        // Starts out with cells of its own, so a load that left old cells behind would show, also
        // where the input is refused.
        ValueGrid grid(4, 4, 1);
        const int before = getErrorCount();
        EXPECT_EQ(grid.fromJson(*object), c.loaded) << c.json;
        EXPECT_EQ(getErrorCount() - before, c.errors) << c.json;
        EXPECT_EQ(grid.width(), c.width) << c.json;
        EXPECT_EQ(grid.height(), c.height) << c.json;
        EXPECT_EQ(grid.cells().count(), c.width * c.height) << c.json;
        EXPECT_EQ(grid.edgeMode(), kGridEdgeIgnore) << c.json;
        EXPECT_STREQ(grid.toText().c_str(), c.text) << c.json;
    }
}

TEST(ValueGridTest, JsonRoundTrip) {
    ValueGrid grid(3, 2, 0);
    // The extremes catch a detour through double, which would round INT64_MAX up to 2^63, past the
    // type.
    grid.set(0, 0, INT64_MIN);
    grid.set(2, 1, INT64_MAX);
    grid.set(1, 0, -5);
    grid.setEdgeMode(kGridEdgeWrap);

    JsonObject written;
    grid.toJson(written);
    const String text = JsonNode::toText(&written);
    const auto reread = parseObject(text.c_str());
    ASSERT_NE(reread, nullptr);
    ValueGrid copy;
    EXPECT_TRUE(copy.load(*reread));
    EXPECT_EQ(copy.width(), 3);
    EXPECT_EQ(copy.height(), 2);
    EXPECT_STREQ(copy.toText().c_str(), grid.toText().c_str());
    EXPECT_EQ(copy.edgeMode(), kGridEdgeIgnore); // a read grid ignores accesses outside

    // A grid without cells writes no data and reads back empty without a report.
    JsonObject empty;
    ValueGrid().toJson(empty);
    EXPECT_FALSE(empty.has("data"));
    const int before = getErrorCount();
    // copy still holds the 3 x 2 cells from above, so the count of 0 shows that they were removed.
    EXPECT_TRUE(copy.fromJson(empty));
    EXPECT_EQ(getErrorCount(), before);
    EXPECT_EQ(copy.cells().count(), 0);
}

TEST(ValueGridTest, VisitRoundTripAndRepairOfWhatAReaderRestores) {
    ValueGrid grid(2, 2, 3);
    grid.set(1, 1, 40);
    grid.setEdgeMode(kGridEdgeWrap);
    GridStoreVisitor store;
    grid.visit(store);
    EXPECT_EQ(store.ints["width"], 2);
    EXPECT_EQ(store.ints["edgeMode"], kGridEdgeWrap);
    // Cells are stored row by row: (1, 1) in a grid 2 wide lies at 1 x 2 + 1 = 3, the last place.
    EXPECT_EQ(store.arrays["cells"], (std::vector<int64_t>{3, 3, 3, 40}));

    store.reading = true;
    ValueGrid read;
    read.visit(store);
    EXPECT_EQ(read.width(), 2);
    EXPECT_EQ(read.edgeMode(), kGridEdgeWrap);
    EXPECT_STREQ(read.toText().c_str(), grid.toText().c_str());

    // A size and a cell array that disagree: the cells are padded, never indexed past.
    store.ints["width"] = 3;
    store.ints["height"] = 3;
    int before = getErrorCount();
    read.visit(store);
    EXPECT_EQ(getErrorCount() - before, 1);
    EXPECT_EQ(read.cells().count(), 9);
    // The 4 stored cells are laid out anew for 3 columns, so 40 at index 3 moves from (1, 1) to
    // (0, 1); the other 5 cells become 0.
    EXPECT_STREQ(read.toText().c_str(), "3 3 3 \n40 0 0 \n0 0 0 \n");
    // The last cell, index 8, would lie outside an array left at 4 cells.
    read.set(2, 2, 7);
    EXPECT_EQ(read.get(2, 2), 7);

    // A size that cannot be held leaves no cells.
    store.ints["width"] = 100000;
    store.ints["height"] = 100000;
    before = getErrorCount();
    read.visit(store);
    EXPECT_EQ(getErrorCount() - before, 1);
    EXPECT_EQ(read.width(), 0);
    EXPECT_EQ(read.cells().count(), 0);
}

TEST(ValueGridTest, CopiesAreIndependent) {
    ValueGrid grid(2, 1, 6);
    grid.setEdgeMode(kGridEdgeWrap);
    const std::unique_ptr<ValueGrid> clone = grid.clone();
    clone->set(0, 0, 1);
    EXPECT_EQ(grid.get(0, 0), 6);
    EXPECT_EQ(clone->edgeMode(), kGridEdgeWrap);

    ValueGrid other(5, 5, 0);
    other.copyFrom(*clone);
    EXPECT_EQ(other.width(), 2);
    EXPECT_STREQ(other.toText().c_str(), "1 6 \n");
}

TEST(ValueGridTest, OriginFallbackAndSectorName) {
    ValueGrid grid(3, 3, 0);
    grid.set(0, 0, 9);
    grid.set(2, 2, 4);
    EXPECT_EQ(grid.getOrOrigin(2, 2), 4);
    // (1, 1) holds 0, so the value of (0, 0) is returned for it.
    EXPECT_EQ(grid.getOrOrigin(1, 1), 9);

    ValueGrid sector(3, 3, 0);
    sector.fillSector(1, 0, 360, 1, 1, 1, -1);
    EXPECT_STREQ(sector.toText().c_str(), "0 0 0 \n1 1 1 \n0 1 0 \n"); // direction 0 is +y; the cell opposite it is left out
}

TEST(ValueGridTest, BlendStackIsItsOwn) {
    // The mode stack outlives this test, so the pop below has to match this push. Multiply applied
    // to these grids would give 15 instead of 3.
    IntGridBlendMode::push(kGridBlendMultiply);
    ValueGrid source(1, 1, 3);
    ValueGrid target(1, 1, 5);
    ValueGrid::blitWhole(&source, &target, 0, 0);
    EXPECT_EQ(target.get(0, 0), 3); // copied: the integer grid's mode does not apply
    IntGridBlendMode::pop();
}

} // namespace
} // namespace ql
