#include "core/Identity.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>

namespace ql {
namespace {

TEST(IdentityTest, EachGivesItsArgumentBack) {
    std::string text = "kept";
    std::string& same = returnSelf(text); // an lvalue stays the same object
    EXPECT_EQ(&same, &text);
    static_assert(std::is_same_v<decltype(returnSelf(std::string())), std::string&&>);
    auto owned = std::make_unique<int>(5);
    const std::unique_ptr<int> moved = returnSelf(std::move(owned)); // an rvalue is passed on, not copied
    EXPECT_EQ(*moved, 5);

    EXPECT_EQ(identityCast(-7), -7);
    static_assert(identityCast(3u) == 3u && std::is_same_v<decltype(identityCast(3u)), unsigned>);
    const int value = 1;
    EXPECT_EQ(identityPointer(&value), &value);
    EXPECT_EQ(identityPointer(static_cast<int*>(nullptr)), nullptr);
}

} // namespace
} // namespace ql
