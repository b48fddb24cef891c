#include "json/IntExpression.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "core/Log.h"
#include "core/String.h"
#include "json/ExpressionContext.h"

namespace ql {
namespace {

// Records the debug-log lines written while it is installed.
class LogCapture : public IDebugLogListener {
public:
    LogCapture() { setDebugLogListener(this); }
    ~LogCapture() override { setDebugLogListener(nullptr); }
    void onLogLine(const String& text, uint32_t argbColour) override {
        if (argbColour == kDebugLogColour) {
            lines.emplace_back(text.c_str());
        }
    }
    std::vector<std::string> lines;
};

// x = 7 and y = -3 (no arguments), sum of 1 to 3 arguments, pair(a, b) = 10a + b, and a name whose
// signature is broken.
class TestContext : public ExpressionContext {
public:
    enum { kX = 1, kY, kSum, kPair, kBroken, kStackSize };

    int lookup(const String& name, int range[2]) override {
        if (name == "x" || name == "y") {
            range[0] = 0;
            return name == "x" ? kX : kY;
        }
        if (name == "sum") {
            range[0] = 1;
            range[1] = 3;
            return kSum;
        }
        if (name == "pair") {
            range[0] = 2;
            return kPair;
        }
        if (name == "broken") {
            return kBroken; // leaves the range unset
        }
        if (name == "depth") {
            range[0] = 0;
            return kStackSize;
        }
        return -1;
    }

    int call(int functionId, Array<int>& stack, int base, int argc) override {
        ++calls;
        switch (functionId) {
        case kX:
            return 7;
        case kY:
            return -3;
        case kSum: {
            int total = 0;
            for (int i = 0; i < argc; ++i) {
                total += stack[base + i];
            }
            return total;
        }
        case kPair:
            return stack[base] * 10 + stack[base + 1];
        case kStackSize:
            return stack.count(); // the values below the call: the call sees no slack
        default:
            return 0;
        }
    }

    int calls = 0;
};

struct ValueCase {
    const char* text;
    int value;
    bool allowEmpty = false;
};

const ValueCase kValueCases[] = {
    {"2+3*4", 14},
    {"(2+3)*4", 20},
    {"-2*-3", 6},
    {"10 - 2 - 3", 5},
    {"100/10/2", 5},
    {"1 - - 1", 2},
    {"!0", 1},
    {"!!5", 1},
    {"!7", 0},
    {"1<2==1", 1},
    {"1 < = 2", 1},
    {"2<=1", 0},
    {"3>=3", 1},
    {"3>2", 1},
    {"3<3", 0},
    {"1!=2", 1},
    {"4==4", 1},
    {"2&&3", 1},
    {"1 && 0", 0},
    {"0||0", 0},
    {"0 || 5", 1},
    {"1 || 0 && 0", 1},
    {"7/-1", -7},
    {"7 % -1", 0},
    {"-7/2", -3},
    {"-7%2", -1},
    {"7%-2", 1},
    {"(-2147483647-1) / -1", INT_MIN},
    {"(-2147483647-1) % -1", 0},
    {"2147483647 + 1", INT_MIN},
    {"65536*65536", 0},
    {"5/0", 0},
    {"5 % (3-3)", 0},
    {"min(3, 4)", 3},
    {"MAX(3,4)", 4},
    {"abs(-5)", 5},
    {"abs(-2147483647-1)", INT_MIN},
    {"clamp(5, 0, 3)", 3},
    {"clamp(-1, 0, 3)", 0},
    {"clamp(2, 0, 3)", 2},
    {"clamp(5, 4, 1)", 1},
    {"clamp(3, 4, 1)", 4},
    {"Select(1, 10, 20)", 10},
    {"select(0, 10, 20)", 20},
    {"TRUE + True", 2},
    {"fAlSe", 0},
    {"007", 7},
    {"2147483647", INT_MAX},
    {"x*2+y", 11},
    {"x()", 7},
    {"sum(1)", 1},
    {"sum(1,2,3)", 6},
    {"sum(x, y)", 4},
    {"pair(4,2)", 42},
    {"pair(min(1,2), 3)", 13},
    {"sum(abs(-1), 2)", 3},
    {"max(x, 2) * 2 == 14 && y < 0", 1},
    {"", 0, true},
    {"  \t\n ", 0, true},
    {"6", 6, true},
};

struct ErrorCase {
    const char* text;
    const char* message; // part of the logged line
    int position;        // 1-based character position in the line; 0: not checked
};

const ErrorCase kErrorCases[] = {
    {"", "unexpected token", 1},
    {"1 = 2", "expected '='", 0},
    {"1&2", "expected '&'", 0},
    {"1|2", "expected '|'", 0},
    {"1 !2", "expected '='", 0},
    {"12ab", "runs into a letter", 3},
    {"3_", "runs into a letter", 2},
    {"5 6", "after the expression", 4},
    {"1 $ 2", "after the expression", 0},
    {"(1+2", "expected ')'", 5},
    {"1 +", "unexpected token", 4},
    {"1 + \xC3\xA9", "unexpected token", 6}, // the position counts characters, not bytes
    {"2147483648", "does not fit", 0},
    {"99999999999999999999", "does not fit", 0},
    {"foo", "unknown name 'foo'", 0},
    {"min(1)", "'min' takes 2 to 2 arguments, not 1", 0},
    {"min(1,2,3)", "not 3", 0},
    {"abs", "'abs' takes 1 to 1 arguments, not 0", 0},
    {"sum", "'sum' takes 1 to 3 arguments, not 0", 0},
    {"sum(1,2,3,4)", "not 4", 0},
    {"pair(1)", "'pair' takes 2 to 2 arguments, not 1", 0},
    {"x(1)", "'x' takes 0 to 0 arguments, not 1", 0},
    {"broken(1)", "invalid argument range (least -1) of 'broken'", 0},
    {"min(1 2)", "expected ','", 0},
    {"1 = 2 = 3 $", "expected '='", 0}, // only the first error is written
};

int evaluateText(const char* text, bool allowEmpty, bool optimise, TestContext& context) {
    IntExpression expression;
    EXPECT_TRUE(expression.compile(String(text), &context, allowEmpty, optimise)) << text;
    expression.setQuietDivision(1);
    return expression.evaluate(&context);
}

TEST(IntExpressionTest, ValuesOfTheTable) {
    TestContext context;
    for (const ValueCase& c : kValueCases) {
        EXPECT_EQ(evaluateText(c.text, c.allowEmpty, false, context), c.value) << c.text;
    }
}

TEST(IntExpressionTest, FoldingGivesTheSameValuesAsEvaluation) {
    TestContext context;
    for (const ValueCase& c : kValueCases) {
        EXPECT_EQ(evaluateText(c.text, c.allowEmpty, true, context), evaluateText(c.text, c.allowEmpty, false, context))
            << c.text;
    }
}

TEST(IntExpressionTest, ErrorsOfTheTableAreLoggedOnceWithTheirPosition) {
    TestContext context;
    for (const ErrorCase& c : kErrorCases) {
        IntExpression expression;
        LogCapture log;
        EXPECT_FALSE(expression.compile(String(c.text), &context, false, true)) << c.text;
        EXPECT_EQ(expression.code().count(), 0) << c.text;
        EXPECT_EQ(expression.maxStackDepth(), 0) << c.text;
        ASSERT_EQ(log.lines.size(), 1u) << c.text;
        EXPECT_NE(log.lines[0].find(c.message), std::string::npos) << c.text << " -> " << log.lines[0];
        if (c.position > 0) {
            const std::string where = "position " + std::to_string(c.position) + ":";
            EXPECT_NE(log.lines[0].find(where), std::string::npos) << c.text << " -> " << log.lines[0];
        }
    }
}

TEST(IntExpressionTest, NamesNeedAContext) {
    IntExpression expression;
    LogCapture log;
    EXPECT_FALSE(expression.compile(String("min(1, 2)"), nullptr, false, false));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("no context to resolve 'min'"), std::string::npos);

    // The default context knows no names of its own, so the built-ins resolve.
    auto context = createDefaultExpressionContext();
    EXPECT_TRUE(expression.compile(String("min(1, 2) + true"), context.get(), false, false));
    EXPECT_EQ(expression.evaluate(context.get()), 2);
    EXPECT_FALSE(expression.compile(String("foo"), context.get(), false, false));
    EXPECT_EQ(&context->self(), context.get());
}

TEST(IntExpressionTest, CodeAndStackDepth) {
    IntExpression expression;
    ASSERT_TRUE(expression.compile(String("1+2*3"), nullptr, false, false));
    EXPECT_EQ(std::vector<int>(expression.code().begin(), expression.code().end()),
              (std::vector<int>{kOpPush, 1, kOpPush, 2, kOpPush, 3, kOpMultiply, kOpAdd}));
    EXPECT_EQ(expression.maxStackDepth(), 3);

    ASSERT_TRUE(expression.compile(String("1+2*3"), nullptr, false, true));
    EXPECT_EQ(std::vector<int>(expression.code().begin(), expression.code().end()), (std::vector<int>{kOpPush, 7}));
    EXPECT_EQ(expression.maxStackDepth(), 1);

    ASSERT_TRUE(expression.compile(String("1+2+3"), nullptr, false, false));
    EXPECT_EQ(expression.maxStackDepth(), 2);
    expression.optimize();
    EXPECT_EQ(expression.maxStackDepth(), 1);

    ASSERT_TRUE(expression.compile(String("-5"), nullptr, false, false));
    EXPECT_EQ(std::vector<int>(expression.code().begin(), expression.code().end()),
              (std::vector<int>{kOpPush, 5, kOpNegate}));
    ASSERT_TRUE(expression.compile(String("!!1"), nullptr, false, false));
    EXPECT_EQ(std::vector<int>(expression.code().begin(), expression.code().end()),
              (std::vector<int>{kOpPush, 1, kOpNot, kOpNot}));
    ASSERT_TRUE(expression.compile(String("1<=2"), nullptr, false, false));
    EXPECT_EQ(expression.code()[4], kOpLessOrEqual);
}

TEST(IntExpressionTest, FoldingKeepsContextCallsAndDivisionsByZero) {
    TestContext context;
    IntExpression expression;
    ASSERT_TRUE(expression.compile(String("x + 1*2"), &context, false, true));
    EXPECT_EQ(std::vector<int>(expression.code().begin(), expression.code().end()),
              (std::vector<int>{kOpCallContext, TestContext::kX, 0, kOpPush, 2, kOpAdd}));
    EXPECT_EQ(expression.evaluate(&context), 9);

    ASSERT_TRUE(expression.compile(String("-x"), &context, false, true));
    EXPECT_EQ(expression.code().count(), 4); // call, negate: depends on the call, not folded

    ASSERT_TRUE(expression.compile(String("1/0 + min(4, 2)"), &context, false, true));
    EXPECT_EQ(std::vector<int>(expression.code().begin(), expression.code().end()),
              (std::vector<int>{kOpPush, 1, kOpPush, 0, kOpDivide, kOpPush, 2, kOpAdd}));
}

TEST(IntExpressionTest, DivisionByZeroIsReportedUnlessQuiet) {
    IntExpression expression;
    ASSERT_TRUE(expression.compile(String("7 / (2 - 2)"), nullptr, false, true));
    int before = getErrorCount();
    EXPECT_EQ(expression.evaluateDefault(), 0);
    EXPECT_EQ(getErrorCount() - before, 1);

    expression.setQuietDivision(1);
    before = getErrorCount();
    EXPECT_EQ(expression.evaluateDefault(), 0);
    EXPECT_EQ(getErrorCount() - before, 0);
}

TEST(IntExpressionTest, EvaluationWithoutCodeOrContext) {
    IntExpression expression;
    EXPECT_EQ(expression.evaluateDefault(), 0); // nothing compiled
    ASSERT_TRUE(expression.compile(String("4"), nullptr, false, false));
    const int before = getErrorCount();
    EXPECT_EQ(expression.evaluate(nullptr), 0);
    EXPECT_EQ(getErrorCount() - before, 1);
    EXPECT_EQ(expression.evaluateDefault(), 4);
}

TEST(IntExpressionTest, ContextCallsSeeTheirArgumentsAndTheStackEndsEmpty) {
    TestContext context;
    IntExpression expression;
    ASSERT_TRUE(expression.compile(String("1 + (2 + (3 + depth))"), &context, false, false));
    EXPECT_EQ(expression.evaluate(&context), 1 + 2 + 3 + 3);
    EXPECT_EQ(context.stack().count(), 0);
    EXPECT_EQ(context.calls, 1);
    EXPECT_EQ(expression.evaluate(&context), 9); // the same program runs again
}

TEST(IntExpressionTest, NestingIsCapped) {
    const int limit = IntExpression::kMaxNesting;
    auto nested = [](int levels) {
        return std::string(static_cast<size_t>(levels), '(') + "1" + std::string(static_cast<size_t>(levels), ')');
    };
    IntExpression expression;
    EXPECT_TRUE(expression.compile(String(nested(limit - 1).c_str()), nullptr, false, true));
    EXPECT_EQ(expression.evaluateDefault(), 1);

    for (const std::string& text : {nested(limit), nested(100000), std::string(100000, '-') + "1",
                                    std::string(100000, '!') + "1"}) {
        LogCapture log;
        EXPECT_FALSE(expression.compile(String(text.c_str()), nullptr, false, false));
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].find("nested too deeply"), std::string::npos);
    }
}

TEST(IntExpressionTest, CodeSizeIsCapped) {
    auto sum = [](int terms) {
        std::string text = "1";
        for (int i = 1; i < terms; ++i) {
            text += "+1";
        }
        return text;
    };
    IntExpression expression;
    ASSERT_TRUE(expression.compile(String(sum(10000).c_str()), nullptr, false, false));
    EXPECT_EQ(expression.evaluateDefault(), 10000);

    LogCapture log;
    EXPECT_FALSE(expression.compile(String(sum(30000).c_str()), nullptr, false, false));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("too long"), std::string::npos);
}

TEST(IntExpressionTest, MalformedCodeNeverLeavesTheStack) {
    struct Case {
        std::vector<int> code;
        int value;
    };
    const Case cases[] = {
        {{kOpAdd}, 0},                              // nothing to add
        {{kOpPush}, 0},                             // constant cut off
        {{kOpPush, 1, kOpCallBuiltin, kBuiltinAbs}, 0}, // argument count cut off
        {{kOpCallContext, 0, 5}, 0},                // more arguments than values
        {{kOpPush, 1, kOpCallBuiltin, kBuiltinAbs, -1}, 0},
        {{kOpPush, 4, kOpCallBuiltin, kBuiltinMin, 1}, 0}, // a built-in on the wrong count gives 0
        {{99, kOpPush, 5}, 5},                      // unknown code: reported and skipped
        {{kOpPush, 1, kOpPush, 2}, 1},              // the result is the bottom value
    };
    TestContext context;
    for (const Case& c : cases) {
        Array<int> code;
        for (int value : c.code) {
            code.add(value);
        }
        IntExpression expression;
        expression.loadCode(code);
        EXPECT_EQ(expression.evaluate(&context), c.value);
        EXPECT_EQ(context.stack().count(), 0);
        expression.optimize(); // reports what it cannot decode, never reads past the code
    }
}

} // namespace
} // namespace ql
