/*
 * Checks how Array and StringArray grow, copy, move and handle bad indices, then how splitString
 * cuts text and how IntPairList looks up a key. The helpers copy an array's counted elements into
 * standard vectors, so one comparison covers both content and order, while capacity and the slots
 * past the count are read from the array itself. Tests of refused input run the calls inside
 * errorsDuring and compare the number of errors reported.
 */
#include "core/Array.h"

#include "core/Log.h"
#include "core/String.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>
#include "LogCapture.h"

namespace ql {
namespace {

using test::errorsDuring;

std::vector<std::string> texts(const StringArray& array) {
    std::vector<std::string> out;
    for (const String& s : array) {
        out.emplace_back(s.c_str(), static_cast<size_t>(s.length()));
    }
    return out;
}

std::vector<int> ints(const Array<int>& array) {
    return std::vector<int>(array.begin(), array.end());
}

// With the default capacity of 0 the first append allocates five slots, so a short list comes back
// with capacity 5; several tests below depend on that number.
Array<int> makeInts(std::initializer_list<int> values, int capacity = 0) {
    Array<int> array(capacity);
    for (int v : values) {
        array.add(v);
    }
    return array;
}

TEST(ArrayTest, AppendingGrowsToFiveThenDoubles) {
    Array<int*> array;
    EXPECT_EQ(array.capacity(), 0);
    EXPECT_EQ(array.data(), nullptr);
    // 21 is the smallest count that passes through all four capacities 5, 10, 20 and 40.
    int values[21];
    std::vector<int> capacities;
    for (int& v : values) {
        array.add(&v);
        capacities.push_back(array.capacity());
    }
    // One entry per append: 5 for the first five, 10 for the next five, 20 for the ten after them,
    // and 40 once the 21st element no longer fits.
    std::vector<int> expected(21, 20);
    std::fill(expected.begin(), expected.begin() + 5, 5);
    std::fill(expected.begin() + 5, expected.begin() + 10, 10);
    expected[20] = 40;
    EXPECT_EQ(capacities, expected);
    for (int i = 0; i < 21; ++i) {
        EXPECT_EQ(array[i], &values[i]);
    }
}

TEST(ArrayTest, StringArrayGrowsTheSameWayAndKeepsSparesEmpty) {
    StringArray array(3);
    for (const char* t : {"one", "two", "three", "four"}) {
        array.add(String(t));
    }
    // Doubling starts from the capacity given, so the fourth append takes 3 to 6; the first step
    // of five applies only when there is no buffer yet.
    EXPECT_EQ(array.capacity(), 6);
    EXPECT_EQ(texts(array), (std::vector<std::string>{"one", "two", "three", "four"}));
    EXPECT_TRUE(array.data()[4].isEmpty());
    EXPECT_TRUE(array.data()[5].isEmpty());
}

TEST(ArrayTest, AppendingAnOwnElementWhileFullIsSafe) {
    StringArray strings;
    for (int i = 0; i < 5; ++i) {
        strings.add(String("a text long enough for the heap ") + i);
    }
    // The next append must reallocate, otherwise the test would not reach the case it is for.
    ASSERT_EQ(strings.count(), strings.capacity());
    // The argument refers into the buffer that growth replaces, so its value has to be secured
    // before the old buffer goes.
    strings.add(strings[0]);
    EXPECT_EQ(strings.count(), 6);
    EXPECT_EQ(strings[5], strings[0]);

    Array<int> numbers = makeInts({1, 2, 3, 4, 5});
    numbers.add(numbers[4]);
    // Six elements now sit in ten slots, so nothing is reallocated; here the danger is the shift,
    // which overwrites the slot the argument refers to.
    numbers.insert(0, numbers[5]);
    EXPECT_EQ(ints(numbers), (std::vector<int>{5, 1, 2, 3, 4, 5, 5}));
}

TEST(ArrayTest, InsertAtAnyValidIndex) {
    struct Case {
        int index;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {0, {9, 1, 2, 3}},
        {1, {1, 9, 2, 3}},
        {3, {1, 2, 3, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        Array<int> array = makeInts({1, 2, 3});
        // An index equal to the count is valid and appends, as the case with index 3 shows.
        EXPECT_TRUE(array.insert(c.index, 9));
        EXPECT_EQ(ints(array), c.expected);
    }
    Array<int> empty;
    EXPECT_TRUE(empty.insert(0, 4));
    EXPECT_EQ(empty.capacity(), 5);
}

TEST(ArrayTest, BadIndicesAreReportedAndChangeNothing) {
    Array<int> array = makeInts({1, 2, 3});
    EXPECT_EQ(errorsDuring([&] {
                  EXPECT_FALSE(array.insert(-1, 9));
                  EXPECT_FALSE(array.insert(4, 9));
                  // Slot 3 exists in the buffer of five but lies past the count of 3: the bounds
                  // check goes by count, not capacity.
                  EXPECT_EQ(array.removeAt(3), 0);
                  EXPECT_EQ(array.removeAt(-1), 0);
                  EXPECT_EQ(array.at(3), 0);
                  EXPECT_EQ(array[-1], 0);
                  array[100] = 7; // lands in a scratch slot, not in the array
                  // Read after the stray write of 7: a bad read must still give 0, not what an
                  // earlier bad write left behind.
                  EXPECT_EQ(array.at(5), 0);
                  EXPECT_FALSE(array.resize(-2));
              }),
              9);
    EXPECT_EQ(ints(array), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(array.capacity(), 5);

    StringArray none;
    EXPECT_EQ(errorsDuring([&] { EXPECT_TRUE(none.at(0).isEmpty()); }), 1);
}

TEST(ArrayTest, RemoveAtKeepsOrderAndEmptiesTheLastSlot) {
    StringArray array;
    for (const char* t : {"a", "b", "c"}) {
        array.add(String(t));
    }
    String removed = array.removeAt(1);
    EXPECT_EQ(removed, String("b"));
    EXPECT_EQ(texts(array), (std::vector<std::string>{"a", "c"}));
    // Removal moved "c" down to slot 1; its former slot must not keep a copy of the text.
    EXPECT_TRUE(array.data()[2].isEmpty());
    EXPECT_EQ(array.capacity(), 5);
}

TEST(ArrayTest, ReserveAndResizeAllocateExactly) {
    Array<int> array = makeInts({1, 2, 3}, 10);
    array.reserve(4);
    EXPECT_EQ(array.capacity(), 10);
    array.resize(2);
    EXPECT_EQ(array.capacity(), 10);
    EXPECT_EQ(ints(array), (std::vector<int>{1, 2}));
    array.resize(12, 7);
    // Resizing allocates just the 12 asked for, where appending would have doubled 10 to 20.
    EXPECT_EQ(array.capacity(), 12);
    EXPECT_EQ(ints(array), (std::vector<int>{1, 2, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7}));
    array.reserve(15);
    EXPECT_EQ(array.capacity(), 15);
    EXPECT_EQ(array.count(), 12);
    // A shrunk slot does not come back with its old value.
    array.resize(1);
    array.resize(2);
    // This slot held 2 before the shrink; growing without a fill value gives 0.
    EXPECT_EQ(array[1], 0);
}

TEST(ArrayTest, ReserveUnsetKeepsTheElementsAndGrowsExactly) {
    Array<int> array = makeInts({4, 5, 6});
    EXPECT_TRUE(array.reserveUnset(2)); // below the capacity: nothing changes
    EXPECT_EQ(array.capacity(), 5);
    EXPECT_TRUE(array.reserveUnset(40));
    EXPECT_EQ(array.capacity(), 40);
    EXPECT_EQ(ints(array), (std::vector<int>{4, 5, 6}));
    // The room is taken by the usual writes: appends, and resizes with their fill.
    array.add(7);
    // The count goes from 4 to 6, so only the two new slots take the fill of 9 and the appended 7
    // stays.
    array.resize(6, 9);
    EXPECT_EQ(ints(array), (std::vector<int>{4, 5, 6, 7, 9, 9}));
    EXPECT_EQ(array.capacity(), 40);

    Array<uint8_t> empty;
    EXPECT_TRUE(empty.reserveUnset(3));
    EXPECT_EQ(empty.count(), 0);
    EXPECT_EQ(empty.capacity(), 3);
    empty.add(1);
    EXPECT_EQ(empty.count(), 1);
    EXPECT_EQ(empty[0], 1);
}

TEST(ArrayTest, CopyHasExactlyTheSourceCount) {
    Array<int> source = makeInts({4, 5, 6}, 10);
    Array<int> copy(source);
    // The source's seven spare slots are not copied.
    EXPECT_EQ(copy.capacity(), 3);
    EXPECT_EQ(ints(copy), ints(source));
    // Room but no elements: the copy allocates nothing at all.
    const Array<int> emptySource(8);
    Array<int> copiedEmpty(emptySource);
    EXPECT_EQ(copiedEmpty.capacity(), 0);
    EXPECT_EQ(copiedEmpty.data(), nullptr);

    StringArray strings;
    strings.add(String("first text on the heap"));
    StringArray other;
    other = strings;
    // Writing through the assigned array must not reach the source, so each needs its own buffer.
    other[0] = String("changed");
    EXPECT_EQ(strings[0], String("first text on the heap"));
}

TEST(ArrayTest, MoveLeavesTheSourceEmpty) {
    Array<int> source = makeInts({1, 2});
    Array<int> target = std::move(source);
    EXPECT_EQ(ints(target), (std::vector<int>{1, 2}));
    EXPECT_EQ(source.count(), 0);    // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(source.capacity(), 0); // NOLINT(bugprone-use-after-move)
    // A moved-from array stays usable as the target of a new assignment.
    source = std::move(target);
    EXPECT_EQ(ints(source), (std::vector<int>{1, 2}));
}

TEST(ArrayTest, AddAllAppendsAndMayTakeItself) {
    Array<int> array = makeInts({1, 2});
    array.addAll(makeInts({3}));
    EXPECT_EQ(array.capacity(), 5); // no growth needed
    // The source grows while it is being read, so the number of elements to append has to be fixed
    // at the start.
    array.addAll(array);
    EXPECT_EQ(ints(array), (std::vector<int>{1, 2, 3, 1, 2, 3}));
    // Growth here is to the 6 needed, not to the doubled 10.
    EXPECT_EQ(array.capacity(), 6);
    array.addAll(Array<int>());
    EXPECT_EQ(array.count(), 6);
}

TEST(ArrayTest, ClearFreesTheBuffer) {
    Array<int> array = makeInts({1, 2, 3});
    array.clear();
    EXPECT_EQ(array.count(), 0);
    EXPECT_EQ(array.capacity(), 0);
    EXPECT_EQ(array.data(), nullptr);
    array.add(4);
    EXPECT_EQ(array.capacity(), 5);
}

TEST(ArrayTest, SearchesFindTheFirstMatch) {
    struct Item {
        int key;
    };
    Item a{1}, b{2}, c{2};
    Array<Item*> items;
    items.add(&a);
    items.add(&b);
    items.add(&c);
    // Both b and c have key 2; the earlier one wins.
    EXPECT_EQ(items.findIf([](Item* item) { return item->key == 2; }), &b);
    EXPECT_EQ(items.findIf([](Item* item) { return item->key == 3; }), nullptr);
    EXPECT_EQ(items.indexOf(&c), 2);
    EXPECT_EQ(items.indexOf(nullptr), -1);
}

TEST(SplitStringTest, PiecesAtEverySeparator) {
    struct Case {
        const char* text;
        const char* separator;
        std::vector<std::string> expected;
    };
    // Empty pieces are kept at the start and in the middle but dropped at the end, so "a,b,,"
    // gives two pieces and "," none. An empty text is different: it gives one empty piece.
    // Separators are matched from the left without overlap, so "a;;;b" splits at the first two
    // semicolons and leaves ";b".
    const Case cases[] = {
        {"a,b,,c", ",", {"a", "b", "", "c"}},
        {"a,b,,", ",", {"a", "b"}},
        {"a,,b,", ",", {"a", "", "b"}},
        {",a", ",", {"", "a"}},
        {",", ",", {}},
        {",,,", ",", {}},
        {"", ",", {""}},
        {"abc", ",", {"abc"}},
        {"a;;b", ";;", {"a", "b"}},
        {"a;;;b", ";;", {"a", ";b"}},
        {"x::y::::z", "::", {"x", "y", "", "z"}},
        {"\xC3\xA9|\xC3\xA8", "|", {"\xC3\xA9", "\xC3\xA8"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(texts(splitString(String(c.text), String(c.separator), false)), c.expected);
    }
}

TEST(SplitStringTest, TrimsEveryPieceWhenAsked) {
    StringArray pieces = splitString(String("  a , b\t,\n,c  "), String(","), true);
    // The piece holding only a newline trims to nothing yet keeps its place, because "c" follows
    // it.
    EXPECT_EQ(texts(pieces), (std::vector<std::string>{"a", "b", "", "c"}));
    EXPECT_EQ(texts(splitString(String(" a , b "), String(","), false)),
              (std::vector<std::string>{" a ", " b "}));
}

// An empty separator is refused first, also for an empty text: no pieces, one report.
TEST(SplitStringTest, EmptySeparatorIsReported) {
    for (const char* text : {"a,b", ""}) {
        StringArray pieces;
        EXPECT_EQ(errorsDuring([&] { pieces = splitString(String(text), String(""), false); }), 1) << text;
        EXPECT_EQ(pieces.count(), 0) << text;
    }
}

TEST(IntPairListTest, FindGivesTheFirstEntryOfTheKey) {
    IntPairList list;
    // A missing key gives 0, so a caller cannot tell it from a stored value of 0.
    EXPECT_EQ(list.find(1), 0);
    list.add(1, 10);
    list.add(2, 20);
    list.add(1, 30);
    // Adding key 1 again did not replace its first value.
    EXPECT_EQ(list.find(1), 10);
    EXPECT_EQ(list.find(2), 20);
    EXPECT_EQ(list.find(3), 0);
}

} // namespace
} // namespace ql
