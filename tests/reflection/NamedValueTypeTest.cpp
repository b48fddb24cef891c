#include <gtest/gtest.h>

#include <string>

#include "core/Log.h"
#include "reflection/TypeRegistry.h"

namespace ql::test {
namespace {

class NamedValueTypeTest : public ::testing::Test {
protected:
    NamedValueTypeTest() {
        resetLogCounters();
        type = registry.registerEnum("BlendMode");
        type->addValue("Normal", 0);
        type->addValue("Add", 1);
        type->addValue("Screen", 2);
        type->addValue("Lighten", 2); // shares a value with Screen, declared later
        type->addValue("additive", 7);
    }
    TypeRegistry registry;
    NamedValueType* type = nullptr;
};

TEST_F(NamedValueTypeTest, ConvertsNamesAndValuesBothWays) {
    struct Case {
        const char* name;
        int32_t value;
    };
    const Case cases[] = {{"Normal", 0}, {"Add", 1}, {"Screen", 2}, {"Lighten", 2}, {"additive", 7}};
    for (const Case& c : cases) {
        EXPECT_TRUE(type->has(c.name)) << c.name;
        EXPECT_EQ(type->valueOf(c.name), c.value) << c.name;
        EXPECT_EQ(type->valueOf(String(c.name)), c.value) << c.name;
    }
    EXPECT_EQ(type->nameOf(0), "Normal");
    EXPECT_EQ(type->nameOf(2), "Lighten"); // the first of the value's names in name order, not the first declared
    EXPECT_EQ(type->nameOf(9), "");
    EXPECT_EQ(type->name(), "BlendMode");
}

TEST_F(NamedValueTypeTest, CaseInsensitiveLookupTakesTheFirstDeclaredName) {
    EXPECT_FALSE(type->has("screen"));
    EXPECT_TRUE(type->hasIgnoringCase("screen"));
    EXPECT_EQ(type->valueOfIgnoringCase("SCREEN"), 2);
    EXPECT_EQ(type->valueOfIgnoringCase("ADD"), 1); // "Add" comes before "additive"
    EXPECT_FALSE(type->hasIgnoringCase("multiply"));
}

TEST_F(NamedValueTypeTest, SecondValueOfANameIsIgnoredSilentlyAndTheFirstStays) {
    type->addValue("Add", 5);
    EXPECT_EQ(getErrorCount(), 0);
    EXPECT_EQ(type->valueOf("Add"), 1);
    const NamedValueTable table = type->values();
    ASSERT_EQ(table.count(), 5);
    EXPECT_EQ(table.entries()[1].index, 2);
    EXPECT_EQ(table.nextIndex(), 7); // the counter advanced on the repeated name as well
    std::string order;
    for (const NamedValueTable::Entry& entry : table.entries()) {
        order += entry.name + ",";
    }
    EXPECT_EQ(order, "Normal,Add,Screen,Lighten,additive,");
}

TEST_F(NamedValueTypeTest, UnknownNamesGiveZeroAndALogLine) {
    EXPECT_FALSE(type->has("Multiply"));
    EXPECT_EQ(type->valueOf("Multiply"), 0);
    EXPECT_EQ(getDebugLogCount(), 1);
}

TEST_F(NamedValueTypeTest, RegistryKeepsTheFirstTypeOfAName) {
    EXPECT_TRUE(registry.contains("BlendMode"));
    EXPECT_TRUE(registry.hasNamedValues("BlendMode"));
    EXPECT_FALSE(registry.contains("Blend"));
    EXPECT_EQ(registry.findNamedValues("BlendMode"), type);
    EXPECT_EQ(registry.registerNamedValues("BlendMode"), type);
    EXPECT_EQ(getErrorCount(), 0); // a duplicate registration is ignored, not reported
    EXPECT_EQ(type->valueOf("Add"), 1);
}

TEST(NamedValuesAtLoad, ATypeWhoseNameIsTakenKeepsItsEarlierValues) {
    // Registered by the reflection library before main.
    const NamedValueType* forms = getTypeRegistry().findNamedValues("StreamForm");
    ASSERT_NE(forms, nullptr);
    EXPECT_EQ(forms->valueOf("marked"), 2);

    resetLogCounters();
    NamedValueType* first = registerNamedValuesAtLoad("LoadTestKinds", {{"one", 1}, {"two", 2}});
    ASSERT_NE(first, nullptr);
    NamedValueType* again = registerNamedValuesAtLoad("LoadTestKinds", {{"three", 3}});
    EXPECT_EQ(again, first);
    EXPECT_FALSE(first->hasName("three"));
    EXPECT_EQ(first->nameOf(2), "two");
    EXPECT_EQ(getErrorCount(), 0); // a taken name is skipped without a report
}

} // namespace
} // namespace ql::test
