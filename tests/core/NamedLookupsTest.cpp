/*
 * Checks lookups by exact, case-sensitive name in lists of pointers, and a map lookup that falls
 * back to an empty text. The two list searches differ when a name occurs twice, one taking the
 * last match and the other the first, and also in how they treat an empty name. The lists hold
 * owning pointers in one place and raw pointers in another, so the searches must work with both.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/NamedLookups.h"

namespace ql {
namespace {

// Supplies the getName that the searches compare against; id tells apart items that share a name.
struct NamedItem {
    String name;
    int id;
    const String& getName() const { return name; }
};

TEST(NamedLookups, FindItemByNameTakesTheLastOfThatExactName) {
    std::vector<std::unique_ptr<NamedItem>> list;
    for (const auto& [name, id] : std::vector<std::pair<const char*, int>>{
             {"alpha", 1}, {"beta", 2}, {"alpha", 3}, {"Beta", 4}, {"", 5}}) {
        // The item is built with braces and then moved in, because make_unique initialises with
        // parentheses, which an aggregate does not accept before C++20.
        list.push_back(std::make_unique<NamedItem>(NamedItem{String(name), id}));
    }
    const struct {
        const char* name;
        int id; // 0: none
    } cases[] = {
        {"alpha", 3}, // the later of two
        {"beta", 2},  // byte for byte: "Beta" is another name
        {"Beta", 4},
        {"alph", 0},
        {"alphaa", 0},
        {"", 0}, // no name finds nothing, not the unnamed item
    };
    for (const auto& c : cases) {
        const NamedItem* found = findItemByName(list, c.name);
        // A null result is mapped to 0, an id that no item in the list uses, so hits and misses
        // share one comparison.
        EXPECT_EQ(found != nullptr ? found->id : 0, c.id) << '"' << c.name << '"';
    }
    const std::vector<NamedItem*> none;
    EXPECT_EQ(findItemByName(none, "alpha"), nullptr);
}

TEST(NamedLookups, FindFirstItemByNameTakesTheFirstOfThatExactName) {
    std::vector<std::unique_ptr<NamedItem>> list;
    for (const auto& [name, id] : std::vector<std::pair<const char*, int>>{
             {"alpha", 1}, {"beta", 2}, {"alpha", 3}, {"", 4}, {"", 5}}) {
        list.push_back(std::make_unique<NamedItem>(NamedItem{String(name), id}));
    }
    const struct {
        const char* name;
        int id; // 0: none
    } cases[] = {
        {"alpha", 1}, // the earlier of two
        {"beta", 2},
        {"Beta", 0},  // byte for byte
        {"alph", 0},
        {"", 4},      // the first unnamed item
    };
    for (const auto& c : cases) {
        // Unlike the search for the last match, this one treats an empty name as a name like
        // others and finds item 4.
        const NamedItem* found = findFirstItemByName(list, c.name);
        EXPECT_EQ(found != nullptr ? found->id : 0, c.id) << '"' << c.name << '"';
    }
    const std::vector<NamedItem*> none;
    EXPECT_EQ(findFirstItemByName(none, "alpha"), nullptr);
}

TEST(NamedLookups, LookupOrDefaultGivesTheMappedTextOrOneSharedEmptyText) {
    const std::map<std::string, String> map{{"level", String("7")}, {"empty", String()}};
    EXPECT_EQ(lookupOrDefault(map, std::string("level")), String("7"));
    // A key that is present with an empty text and a key that is absent look the same to the
    // caller.
    EXPECT_TRUE(lookupOrDefault(map, std::string("empty")).isEmpty());
    // Holding the reference past this statement is fine although the key is a temporary, because
    // the result does not refer to the key.
    const String& missing = lookupOrDefault(map, std::string("power"));
    EXPECT_TRUE(missing.isEmpty());
    EXPECT_EQ(&missing, &lookupOrDefault(map, std::string("speed"))); // one shared text, not a temporary
}

} // namespace
} // namespace ql
