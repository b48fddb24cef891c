// Conversions through a chain of versioned converters: each step takes the value of the one before, the
// target must be reached exactly, and a step without a converter is reported and fails.
#include <gtest/gtest.h>

#include <string>

#include "LogCapture.h"
#include "reflection/ConverterChain.h"

namespace ql {
namespace {

ConverterChain<std::string> converterChainOf235() {
    ConverterChain<std::string> chain;
    // Added out of order: the chain keeps them by version.
    for (int32_t version : {5, 2, 3}) {
        chain.add(version, [version](const std::string& in, std::string& out) {
            out = in + "+" + std::to_string(version);
            return true;
        });
    }
    return chain;
}

TEST(ConverterChainTest, StepsFromTheFirstVersionAboveTheSourceToTheTarget) {
    const ConverterChain<std::string> chain = converterChainOf235();
    ASSERT_EQ(chain.entries().size(), 3u);
    EXPECT_EQ(chain.entries().front().version, 2);
    const struct {
        int32_t from, to;
        bool ok;
        const char* result;
        int errors;
    } cases[] = {
        {1, 2, true, "v+2", 0},      {1, 3, true, "v+2+3", 0}, {1, 5, true, "v+2+3+5", 0},
        {2, 5, true, "v+3+5", 0},    {4, 5, true, "v+5", 0},   {1, 4, false, "unchanged", 1},
        {5, 6, false, "unchanged", 1}, {3, 3, false, "unchanged", 1}, {5, 2, false, "unchanged", 1},
    };
    for (const auto& c : cases) {
        std::string out = "unchanged";
        bool ok = false;
        const int errors = test::errorsDuring([&] { ok = chain.apply(c.from, c.to, "v", out); });
        EXPECT_EQ(ok, c.ok) << c.from << " to " << c.to;
        EXPECT_EQ(out, c.result) << c.from << " to " << c.to;
        EXPECT_EQ(errors, c.errors) << c.from << " to " << c.to;
    }
}

TEST(ConverterChainTest, AStepWithoutAConverterIsReportedAndFails) {
    ConverterChain<std::string> chain = converterChainOf235();
    chain.add(3, nullptr);
    std::string out = "unchanged";
    bool ok = true;
    EXPECT_EQ(test::errorsDuring([&] { ok = chain.apply(1, 5, "v", out); }), 1);
    EXPECT_FALSE(ok);
    EXPECT_EQ(out, "unchanged");
    // Steps that do not pass the empty entry still run.
    EXPECT_TRUE(chain.apply(3, 5, "v", out));
    EXPECT_EQ(out, "v+5");
}

TEST(ConverterChainTest, AFailedStepEndsTheConversion) {
    ConverterChain<std::string> chain = converterChainOf235();
    int laterSteps = 0;
    chain.add(3, [](const std::string&, std::string&) { return false; });
    chain.add(5, [&laterSteps](const std::string& in, std::string& out) {
        ++laterSteps;
        out = in;
        return true;
    });
    std::string out = "unchanged";
    EXPECT_FALSE(chain.apply(1, 5, "v", out));
    EXPECT_EQ(out, "unchanged");
    EXPECT_EQ(laterSteps, 0);
}

} // namespace
} // namespace ql
