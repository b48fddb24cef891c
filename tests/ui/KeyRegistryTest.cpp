#include <gtest/gtest.h>

#include "core/Log.h"
#include "ui/KeyRegistry.h"
#include "ui/MessageDrivenWidget.h"

namespace ql::test {
namespace {

// A named widget made with a key registers it once; an empty key is not kept; the widget keeps its name,
// value and key until it goes.
TEST(KeyRegistry, ANamedWidgetMadeWithAKeyRegistersItOnce) {
    KeyRegistry& registry = KeyRegistry::instance();
    registry.clear();
    {
        NamedWidget first(String(), String(), String("page"), 7, String("intro.key"));
        NamedWidget second(String(), String(), String("page2"), 8, String("intro.key"));
        NamedWidget keyless(String(), String(), String("page3"), 9, String());
        EXPECT_EQ(first.getName(), "page");
        EXPECT_EQ(first.getValue(), 7);
        EXPECT_EQ(first.getKey(), "intro.key");
    }
    EXPECT_TRUE(registry.contains(String("intro.key")));
    EXPECT_FALSE(registry.contains(String()));
    EXPECT_EQ(registry.count(), 1);
    registry.add(String("other"));
    EXPECT_EQ(registry.count(), 2);
    registry.clear();
}

} // namespace
} // namespace ql::test
