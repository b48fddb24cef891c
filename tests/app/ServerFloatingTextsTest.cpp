#include <gtest/gtest.h>

#include <map>
#include <string>

#include "app/ServerFloatingTexts.h"
#include "core/LocalizedText.h"

namespace ql {
namespace {

// A one-language text table in memory.
class FloatingTestTexts : public ITextTable {
public:
    std::map<std::string, String> texts;
    int getLoadedCount() const override { return 1; }
    int findLanguageIndex(const String&) const override { return 0; }
    Lookup find(std::string_view key, int) override {
        auto it = texts.find(std::string(key));
        return it == texts.end() ? Lookup{} : Lookup{&it->second, 0};
    }
    const String& getUnescapedString(void* row, int) override { return *static_cast<String*>(row); }
};

class ServerFloatingTextsTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = getTextTable();
        texts_.texts["TID_SERVER_ERROR_A"] = String("Try again later");
        texts_.texts["TID_SERVER_ERROR_B"] = String("Not now");
        texts_.texts["TID_SERVER_ERROR_5"] = String("Out of stock");
        texts_.texts["TID_SERVER_RESULT_2"] = String("You won <AMOUNT>!");
        texts_.texts["TID_SERVER_RESULT_3"] = String("Done");
        texts_.texts["TID_SERVER_AMOUNT_40"] = String("forty coins");
        setTextTable(&texts_);
        setCurrentLanguageIndex(0);
    }
    void TearDown() override { setTextTable(saved_); }

    FloatingTestTexts texts_;
    ITextTable* saved_ = nullptr;
};

TEST_F(ServerFloatingTextsTest, ErrorCodesPickTheirKeys) {
    const struct {
        int32_t code;
        const char* want;
    } cases[] = {
        {13, "Try again later"}, // a fixed key of its own
        {17, "Not now"},         // the other fixed key
        {5, "Out of stock"},     // the pattern
        {99, "Server error 99"}, // a key the texts lack: a plain line, not the key
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(serverErrorFloatingText(c.code).c_str(), c.want) << c.code;
    }
}

TEST_F(ServerFloatingTextsTest, ResultsPutTheAmountTextInThePlaceholder) {
    const struct {
        int32_t result;
        int32_t amount;
        const char* want;
    } cases[] = {
        {2, 40, "You won forty coins!"}, // both keys held
        {2, 7, "You won 7!"},            // no amount text: the number
        {3, 40, "Done"},                 // no placeholder: the result text alone
        {8, 1, "Result 8: 1"},           // no result text
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(serverResultFloatingText(c.result, c.amount).c_str(), c.want) << c.result << "/" << c.amount;
    }
}

} // namespace
} // namespace ql
