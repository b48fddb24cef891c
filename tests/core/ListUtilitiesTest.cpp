#include "core/ListUtilities.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace ql {
namespace {

struct ListTestNode;
struct ListTestChild {
    ListTestNode* node = nullptr;
    int32_t weight = 0;
};
struct ListTestNode {
    char name = '?';
    std::vector<ListTestChild> children;
    bool visited = false;
};

// Builds the nodes named in `order`, links them by `links` ("A:BC" gives A the children B and C), sorts
// and gives the names in the new order ("!" when the sort refused).
std::string sortedNames(const std::string& order, const std::vector<std::string>& links) {
    std::map<char, ListTestNode> byName;
    for (char c : order) {
        byName[c].name = c;
    }
    for (const std::string& link : links) {
        for (size_t i = 2; i < link.size(); ++i) {
            byName[link[0]].children.push_back({link[i] == '0' ? nullptr : &byName[link[i]], 0});
            if (link[i] != '0') {
                byName[link[i]].name = link[i];
            }
        }
    }
    NodeList<ListTestNode> list;
    for (char c : order) {
        list.nodes.push_back(&byName[c]);
    }
    if (!list.sortPreOrder()) {
        EXPECT_FALSE(list.preOrdered);
        std::string kept;
        for (ListTestNode* n : list.nodes) kept += n->name;
        EXPECT_EQ(kept, order) << "a refused sort keeps the list";
        return "!";
    }
    EXPECT_TRUE(list.preOrdered);
    std::string names;
    for (ListTestNode* n : list.nodes) {
        names += n->name;
    }
    return names;
}

TEST(NodeList, SortPreOrderCases) {
    struct Case {
        const char* order;
        std::vector<std::string> links;
        const char* expected;
    };
    const Case cases[] = {
        {"CAB", {"A:BC"}, "CAB"},          // C first from the list order, then A and its remaining child
        {"BA", {"A:B"}, "BA"},             // a child before its parent stays before it
        {"AB", {"A:B"}, "AB"},
        {"DCBA", {"A:BC", "B:D"}, "DCBA"}, // every node already placed when reached
        {"ADBC", {"A:BC", "B:D"}, "ABDC"}, // descendants follow their first visit, depth first
        {"BCA", {"A:C", "B:C"}, "BCA"},    // a shared child goes with the first parent visited
        {"AB", {"A:B", "B:A"}, "AB"},      // a cycle ends at the visited node
        {"A", {"A:0"}, "A"},               // a null child is skipped
        {"", {}, ""},
        {"AB", {"A:X"}, "!"},              // a child outside the list is refused
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sortedNames(c.order, c.links), c.expected) << c.order;
    }
}

TEST(NodeList, DeepChainNeedsNoRecursion) {
    std::vector<ListTestNode> chain(200000);
    NodeList<ListTestNode> list;
    for (size_t i = chain.size(); i-- > 0;) {
        if (i + 1 < chain.size()) {
            chain[i].children.push_back({&chain[i + 1], 0});
        }
    }
    list.nodes.push_back(&chain[0]);
    for (size_t i = chain.size(); i-- > 1;) {
        list.nodes.push_back(&chain[i]);
    }
    ASSERT_TRUE(list.sortPreOrder());
    for (size_t i = 0; i < chain.size(); ++i) {
        ASSERT_EQ(list.nodes[i], &chain[i]);
    }
}

TEST(ListUtilities, AddUniqueReportsAndStillAdds) {
    int a = 0, b = 0;
    Array<int*> list;
    EXPECT_FALSE(addUnique(list, &a, false));
    EXPECT_FALSE(addUnique(list, &b, true));
    EXPECT_TRUE(addUnique(list, &a, false)); // a second copy
    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(list[0], &b);
    EXPECT_EQ(list[1], &a);
    EXPECT_EQ(list[2], &a);
    EXPECT_TRUE(addUnique(list, &b, true));
    EXPECT_EQ(list[0], &b);
    EXPECT_EQ(list.count(), 4);
}

TEST(ListUtilities, ValueForTargetOnlyForTheTargetedType) {
    int target = 0, other = 0;
    struct Case {
        int32_t type;
        const void* recordTarget;
        const void* asked;
        int32_t expected;
    };
    const Case cases[] = {
        {8, &target, &target, 42},
        {7, &target, &target, 0},
        {8, &target, &other, 0},
        {8, nullptr, nullptr, 42},
        {9, &target, &target, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TaggedTargetValue::valueForTarget(TaggedTargetValue(c.type, c.recordTarget, 42), c.asked),
                  c.expected)
            << c.type;
    }
    std::vector<std::unique_ptr<TaggedTargetValue>> owner;
    addTaggedValue(owner, 8, &other, 5);
    ASSERT_EQ(owner.size(), 1u);
    EXPECT_EQ(TaggedTargetValue::valueForTarget(*owner[0], &other), 5);
}

struct ListTestShape {
    virtual ~ListTestShape() = default;
    virtual std::unique_ptr<ListTestShape> clone() const { return std::make_unique<ListTestShape>(*this); }
    int32_t size = 0;
};
struct ListTestCircle : ListTestShape {
    std::unique_ptr<ListTestShape> clone() const override { return std::make_unique<ListTestCircle>(*this); }
    int32_t radius = 0;
};

TEST(ListUtilities, CloneKeepsClassAndFieldsDeleteClearsSlots) {
    ListTestCircle circle;
    circle.size = 3;
    circle.radius = 9;
    std::vector<std::unique_ptr<ListTestShape>> owner;
    addClone<ListTestShape>(owner, circle);
    auto* copy = dynamic_cast<ListTestCircle*>(owner.at(0).get());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, &circle);
    EXPECT_EQ(copy->size, 3);
    EXPECT_EQ(copy->radius, 9);

    Array<int32_t*> records;
    records.add(new int32_t(1));
    records.add(nullptr);
    records.add(new int32_t(2));
    deleteAllElements(records);
    EXPECT_EQ(records.count(), 3); // the caller empties the array
    EXPECT_EQ(records[0], nullptr);
    EXPECT_EQ(records[2], nullptr);
}

TEST(ListUtilities, RemoveNameFromListTakesTheFirstEqualName) {
    struct Case {
        std::vector<const char*> names;
        const char* removed;
        bool expected;
        std::vector<const char*> after;
    };
    const Case cases[] = {
        {{"a", "b", "a"}, "a", true, {"b", "a"}}, // only the first of two equal names
        {{"a", "b", "c"}, "c", true, {"a", "b"}},
        {{"a", "b"}, "B", false, {"a", "b"}},     // byte-wise: letter case counts
        {{"a", "b"}, "", false, {"a", "b"}},
        {{"", "b"}, "", true, {"b"}},             // an empty name is a name like any other
        {{}, "a", false, {}},
    };
    for (const Case& c : cases) {
        std::vector<String> names(c.names.begin(), c.names.end());
        EXPECT_EQ(removeNameFromList(names, String(c.removed)), c.expected) << c.removed;
        EXPECT_EQ(names, std::vector<String>(c.after.begin(), c.after.end())) << c.removed;
    }
}

TEST(ListUtilities, OwnedSlotHandsBackThePreviousObject) {
    OwnedSlot<ListTestShape> slot;
    EXPECT_FALSE(slot);
    auto first = std::make_unique<ListTestShape>();
    ListTestShape* firstAddress = first.get();
    EXPECT_EQ(slot.replace(std::move(first)), nullptr); // nothing was there
    EXPECT_EQ(slot.get(), firstAddress);
    std::unique_ptr<ListTestShape> previous = slot.replace(std::make_unique<ListTestCircle>());
    EXPECT_EQ(previous.get(), firstAddress); // alive, now the caller's
    EXPECT_NE(dynamic_cast<ListTestCircle*>(slot.get()), nullptr);
    EXPECT_NE(slot.replace(nullptr), nullptr);
    EXPECT_FALSE(slot);
}

} // namespace
} // namespace ql
