/*
 * The test fills a UniqueRegistry with small named objects and checks that both id and name are
 * unique within it, and that refused additions leave its contents as they were.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/Log.h"
#include "files/UniqueRegistry.h"

namespace ql {
namespace {

// Supplies id() and name(), the accessors through which the registry gets its two keys.
class Named {
public:
    Named(int32_t id, const char* name) : id_(id), name_(name) {}
    int32_t id() const { return id_; }
    const String& name() const { return name_; }

private:
    int32_t id_;
    String name_;
};

TEST(UniqueRegistryTest, ATakenIdOrNameIsRefusedAndTheFirstObjectStays) {
    UniqueRegistry<Named> registry;
    EXPECT_TRUE(registry.add(std::make_unique<Named>(7, "themes")));
    EXPECT_TRUE(registry.add(std::make_unique<Named>(3, "downloads")));
    EXPECT_FALSE(registry.add(std::make_unique<Named>(7, "cache"))) << "the id is taken";
    EXPECT_FALSE(registry.add(std::make_unique<Named>(9, "themes"))) << "the name is taken";
    EXPECT_FALSE(registry.add(nullptr));

    ASSERT_EQ(registry.count(), 2);
    ASSERT_NE(registry.find(7), nullptr);
    EXPECT_STREQ(registry.find(7)->name().c_str(), "themes");
    // The object refused for its name must not leave its free id 9 behind.
    EXPECT_EQ(registry.find(9), nullptr);
    std::vector<int32_t> ids;
    // Added as 7 then 3, so the visit order cannot be the order of adding.
    registry.forEach([&](const Named& entry) { ids.push_back(entry.id()); });
    EXPECT_EQ(ids, (std::vector<int32_t>{3, 7})) << "ordered by id";
}

} // namespace
} // namespace ql
