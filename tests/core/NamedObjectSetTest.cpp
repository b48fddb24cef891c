/*
 * Checks a set of object pointers that can be searched by address and by name, counting the errors
 * logged during each add. A shared or empty name costs one error but the object still goes in; a
 * null pointer is turned away with one error, and a repeated pointer without any. The objects are
 * declared before the set, so they outlive it.
 */
#include <gtest/gtest.h>

#include <string>

#include "LogCapture.h"
#include "core/NamedObjectSet.h"

namespace {

// objectName() hands out a view into name, so that view holds only while the object lives and its
// name is unchanged.
struct Named : ql::NamedObject {
    explicit Named(std::string n) : name(std::move(n)) {}
    std::string_view objectName() const override { return name; }
    std::string name;
};

} // namespace

TEST(NamedObjectSet, TwoObjectsWithOneNameAreReportedOnceAndBothKept) {
    Named first("hero"), second("hero"), other("heroine");
    ql::NamedObjectSet set;
    EXPECT_EQ(ql::test::errorsDuring([&] {
                  EXPECT_TRUE(set.add(&first));
                  EXPECT_TRUE(set.add(&other));
              }),
              0);
    EXPECT_EQ(ql::test::errorsDuring([&] { EXPECT_TRUE(set.add(&second)); }), 1);
    EXPECT_EQ(set.size(), 3u);
    EXPECT_TRUE(set.contains(&first));
    EXPECT_TRUE(set.contains(&second));
    // The first member in address order answers the shared name; a prefix is not a match.
    const ql::NamedObject* expected = std::less<const ql::NamedObject*>()(&first, &second) ? &first : &second;
    EXPECT_EQ(set.findByName("hero"), expected);
    EXPECT_EQ(set.findByName("her"), nullptr);
    EXPECT_EQ(set.findByName("heroine"), &other);
    // Adding a member again is no duplicate of itself.
    EXPECT_EQ(ql::test::errorsDuring([&] { EXPECT_FALSE(set.add(&other)); }), 0);
}

TEST(NamedObjectSet, ANullObjectIsLeftOutAndANamelessOneIsKept) {
    Named nameless("");
    ql::NamedObjectSet set;
    EXPECT_EQ(ql::test::errorsDuring([&] { EXPECT_FALSE(set.add(nullptr)); }), 1);
    EXPECT_EQ(set.size(), 0u);
    EXPECT_EQ(ql::test::errorsDuring([&] { EXPECT_TRUE(set.add(&nameless)); }), 1);
    EXPECT_EQ(set.size(), 1u);
    EXPECT_EQ(set.findByName(""), &nameless);
    EXPECT_EQ(set.findByName("x"), nullptr);
}
