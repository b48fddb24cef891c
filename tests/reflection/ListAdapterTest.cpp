#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Log.h"
#include "reflection/ListAdapter.h"

namespace ql::test {
namespace {

std::vector<std::string> names(const std::vector<String>& values) {
    std::vector<std::string> out;
    for (const String& value : values) {
        out.emplace_back(value.c_str());
    }
    return out;
}

TEST(ListAdapterTest, EraseKeepsTheOrderOfTheRest) {
    std::vector<String> one = {String("a")};
    ListAdapterOf<String>(&one).erase(0);
    EXPECT_TRUE(one.empty());

    std::vector<String> three = {String("a"), String("b"), String("c")};
    ListAdapterOf<String> adapter(&three);
    adapter.erase(0);
    EXPECT_EQ(names(three), (std::vector<std::string>{"b", "c"}));
}

TEST(ListAdapterTest, SwapWithItselfChangesNothing) {
    std::vector<std::string> values = {"x", "y"};
    ListAdapterOf<std::string> adapter(&values);
    adapter.swap(1, 1);
    EXPECT_EQ(values, (std::vector<std::string>{"x", "y"}));
    adapter.swap(0, 1);
    EXPECT_EQ(values, (std::vector<std::string>{"y", "x"}));
}

TEST(ListAdapterTest, CloneOfAnEmptyVectorIsAnEmptyVector) {
    std::vector<ResourcePath> empty;
    std::shared_ptr<void> copy = ListAdapterOf<ResourcePath>(&empty).clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(static_cast<std::vector<ResourcePath>*>(copy.get())->empty());

    std::vector<ResourcePath> paths = {ResourcePath("p")};
    std::shared_ptr<void> filled = ListAdapterOf<ResourcePath>(&paths).clone();
    EXPECT_EQ((*static_cast<std::vector<ResourcePath>*>(filled.get()))[0], "p");
}

TEST(ListAdapterTest, AppendDefaultAddsAnEmptyPair) {
    std::vector<ResourceNamePair> pairs = {ResourceNamePair(String("f"), String("n"))};
    ListAdapterOf<ResourceNamePair> adapter(&pairs);
    adapter.appendDefault();
    ASSERT_EQ(adapter.size(), 2u);
    EXPECT_TRUE(pairs[1].getFile().isEmpty());
    EXPECT_TRUE(pairs[1].getName().isEmpty());
}

TEST(ListAdapterTest, TypeErasedOperationsReachTheSameVector) {
    std::vector<String> values;
    ListAdapterOf<String> adapter;
    adapter.setContainer(&values);
    EXPECT_EQ(adapter.container(), &values);
    const String first("first");
    adapter.appendAt(&first);
    adapter.resize(3);
    const String last("last");
    adapter.setAt(2, &last);
    EXPECT_EQ(names(values), (std::vector<std::string>{"first", "", "last"}));
    EXPECT_EQ(*static_cast<const String*>(adapter.at(2)), "last");
    adapter.clear();
    EXPECT_EQ(adapter.size(), 0u);
}

TEST(ListAdapterTest, OutOfRangeIndicesAreReportedAndChangeNothing) {
    std::vector<String> values = {String("a")};
    ListAdapterOf<String> adapter(&values);
    resetLogCounters();
    adapter.set(1, String("b"));
    adapter.erase(5);
    adapter.swap(0, 3);
    EXPECT_EQ(getErrorCount(), 3);
    EXPECT_EQ(names(values), (std::vector<std::string>{"a"}));
}

TEST(ListAdapterTest, ReserveFromOutsideIsBounded) {
    std::vector<String> values;
    ListAdapterOf<String>(&values).reserve(50'000'000);
    EXPECT_LE(values.capacity(), kListAdapterMaxReserve);
    ListAdapterOf<String>(&values).reserve(10);
    EXPECT_GE(values.capacity(), 10u);
}

} // namespace
} // namespace ql::test
