// The text of a server notice and the text-list lookup.
#include "app/NoticeText.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "core/LocalizedText.h"

namespace ql {
namespace {

// A one-language text table of a few keys, installed for the test's lifetime.
class NoticeTextTestTexts : public ITextTable {
public:
    NoticeTextTestTexts() : saved_(getTextTable()) {
        texts[kNoticeDefaultNameKey] = String("Someone");
        texts["TID_SERVER_NOTICE_5"] = String("<NAME> left the battle (<NUMBER>)");
        setTextTable(this);
        setCurrentLanguageIndex(0);
    }
    // The table that was there before is put back, so later tests do not look up texts in a
    // destroyed object.
    ~NoticeTextTestTexts() override { setTextTable(saved_); }
    int getLoadedCount() const override { return 1; }
    int findLanguageIndex(const String&) const override { return 0; }
    Lookup find(std::string_view key, int) override {
        auto it = texts.find(std::string(key));
        // The pointer handed out is to the string inside the map. It stays valid while the table
        // lives, because a std::map does not move its elements.
        return it == texts.end() ? Lookup{} : Lookup{&it->second, 0};
    }
    // row is the pointer that find returned, so the cast holds only for rows of this table.
    const String& getUnescapedString(void* row, int) override { return *static_cast<String*>(row); }

private:
    std::map<std::string, String> texts;
    ITextTable* saved_;
};

TEST(NoticeTextTest, TheTemplateOfTheCodeTakesTheFirstNameOrTheDefault) {
    NoticeTextTestTexts texts;
    struct Case {
        int32_t code;
        std::vector<String> names;
        const char* expected;
    };
    // <NUMBER> takes the notice code itself and <NAME> the first name; Other in the first case is
    // ignored.
    const Case cases[] = {
        {5, {String("Rival"), String("Other")}, "Rival left the battle (5)"},
        {5, {}, "Someone left the battle (5)"},
        {9, {String("Rival")}, "TID_SERVER_NOTICE_9"}, // no template: the key itself
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(buildNoticeText(c.code, c.names).c_str(), c.expected) << c.code;
    }
}

TEST(NoticeTextTest, TheTextLookupStartsAtItsIndex) {
    const std::vector<String> texts = {String("a"), String("b"), String("a")};
    struct Case {
        const char* text;
        int32_t start;
        int32_t index;
    };
    // The result counts from the beginning of the list, not from start: looking for a from 1
    // passes over index 0 and gives 2. A start of 3, equal to the size, finds nothing.
    const Case cases[] = {{"a", 0, 0}, {"a", 1, 2}, {"b", 2, -1}, {"a", 3, -1}, {nullptr, 0, -1}, {"c", 0, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(indexOfText(texts, c.text, c.start), c.index) << (c.text ? c.text : "null") << " " << c.start;
    }
}

} // namespace
} // namespace ql
