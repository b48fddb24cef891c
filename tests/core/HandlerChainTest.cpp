#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/HandlerChain.h"

namespace ql::test {
namespace {

class Answering final : public ChainHandler {
public:
    Answering(int64_t answerTo, int64_t answer, std::vector<int64_t>* asked) : answerTo_(answerTo), answer_(answer), asked_(asked) {}
    int64_t dispatch(int64_t value, HandlerChain&) override {
        asked_->push_back(answer_);
        return value == answerTo_ ? answer_ : 0;
    }

private:
    int64_t answerTo_, answer_;
    std::vector<int64_t>* asked_;
};

TEST(HandlerChainTest, TheFirstNonZeroAnswerWinsAndZeroAsksNobody) {
    std::vector<int64_t> asked;
    Answering first(5, 11, &asked), second(5, 22, &asked), third(7, 33, &asked);
    HandlerChain chain;
    chain.add(&first);
    chain.add(nullptr);
    chain.add(&second);
    chain.add(&third);
    EXPECT_EQ(chain.count(), 3);
    EXPECT_EQ(chain.dispatch(0), 0);
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(chain.dispatch(5), 11);
    EXPECT_EQ(asked, (std::vector<int64_t>{11}));
    asked.clear();
    EXPECT_EQ(chain.dispatch(7), 33);
    EXPECT_EQ(asked, (std::vector<int64_t>{11, 22, 33}));
    EXPECT_EQ(chain.dispatch(9), 0);
    chain.clear();
    EXPECT_EQ(chain.dispatch(5), 0);

    HandlerChain& global = globalHandlerChain();
    global.add(&first);
    EXPECT_EQ(existingGlobalHandlerChain(), &global);
    releaseGlobalChain();
    EXPECT_EQ(existingGlobalHandlerChain(), nullptr);
    EXPECT_EQ(globalHandlerChain().count(), 0); // a new, empty one
    releaseGlobalChain();
}

TEST(HandlerChainTest, TheBuilderMakesOneRecordOfKeyOneWithNoOpExtras) {
    int calls = 0;
    std::vector<HandlerRecord> records = makeHandlerRecords([&calls] { ++calls; });
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].key, 1);
    records[0].callable();
    records[0].second();
    records[0].third();
    EXPECT_EQ(calls, 1);
    EXPECT_GT(records[0].wallNanos, 0);
    HandlerRecord moved = std::move(records[0]);
    moved.callable();
    EXPECT_EQ(calls, 2);
}

TEST(HandlerChainTest, TextFieldsBetweenSeparators) {
    const struct {
        const char* text;
        int index;
        const char* separator;
        const char* field;
    } cases[] = {
        {"a|bb|c", 0, "|", "a"},
        {"a|bb|c", 1, "|", "bb"},
        {"a|bb|c", 2, "|", "c"},
        {"a|bb|c", 3, "|", ""},
        {"a|bb|c", -1, "|", ""},
        {"|x|y", 0, "|", "|x|y"}, // the next separator stands at position 0: to the end
        {"|x|y", 1, "|", "x"},
        {"a||b", 1, "|", ""},
        {"a||b", 2, "|", "b"},
        {"one::two::three", 2, "::", "three"},
        {"a:::b", 1, "::", ":b"}, // the second search starts one character after the first hit
        {"plain", 0, "|", "plain"},
        {"", 0, "|", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(textField(c.text, c.index, c.separator), c.field) << c.text << " #" << c.index;
    }
    EXPECT_EQ(textField("x|y", 1), "y");
}

} // namespace
} // namespace ql::test
