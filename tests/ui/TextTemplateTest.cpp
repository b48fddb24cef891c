/*
 * Checks how a localized template becomes the text of a field. Two steps are tested alone first:
 * putting four values into the places %1 to %4, and turning a number into a text key through %d.
 * The last test runs both together, with the keys looked up in texts set for that test.
 */
#include <gtest/gtest.h>

#include "UiTestTexts.h"

#include "ui/TextField.h"
#include "ui/TextTemplate.h"

namespace ql::test {
namespace {

TEST(TextTemplateTest, TheFourPlaceholdersTakeTheirValuesOnce) {
    struct Case {
        const char* pattern;
        const char* text;
    };
    // The second value itself contains %2, so a fill that read its own result again would expand
    // it once more.
    const String values[4] = {String("Gold"), String("%2 coins"), String("12"), String("-3")};
    const Case cases[] = {
        {"%1 / %2 / %3 / %4", "Gold / %2 coins / 12 / -3"}, // a value holding a placeholder is not read again
        {"%4%3%2%1", "-312%2 coinsGold"},
        {"%1%1 and %5", "GoldGold and %5"},                 // only the four; each as often as it stands
        {"%", "%"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(replaceTemplatePlaceholders(String(c.pattern), values).c_str(), c.text) << c.pattern;
    }
}

TEST(TextTemplateTest, KeyFormatsTakeTheNumberOnlyInTheirSlots) {
    struct Case {
        const char* format;
        int32_t value;
        const char* key;
    };
    // Each %d takes the same number, so -2 gives "item.-2.-2", and a null format gives an empty
    // key.
    const Case cases[] = {
        {"item.%d.name", 7, "item.7.name"},
        {"item.%d.%d", -2, "item.-2.-2"},
        {"plain.key", 7, "plain.key"},
        {"odd.%s.%n", 1, "odd.%s.%n"}, // other conversions stay text: nothing is read as a printf format
        {nullptr, 1, ""},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(applyKeyFormat(c.format, c.value).c_str(), c.key) << (c.format != nullptr ? c.format : "(null)");
    }
}

TEST(TextTemplateTest, TheFieldShowsTheFilledLocalizedTemplate) {
    ScopedTestTexts texts;
    texts.set("reward.line", "%1 (%2): %3 of %4");
    texts.set("reward.4.name", "Crystal");
    texts.set("reward.4.kind", "<c=ff0000>rare</c>");
    struct Case {
        const char* templateKey;
        const char* secondFormat;
        const char* text;
    };
    const Case cases[] = {
        {"reward.line", "reward.%d.kind", "Crystal (<c=ff0000>rare</c>): 2 of 10"},
        {"reward.line", "reward.%d.missing", "Crystal (reward.4.missing): 2 of 10"}, // an unknown key shows itself
        {"no.such.template", "reward.%d.kind", "no.such.template"},
    };
    for (const Case& c : cases) {
        TextField field;
        // Markup starts switched off, so the check below proves that the fill turns it on.
        field.setMarkup(false);
        // The 4 goes into both key formats, whose texts fill %1 and %2, while 2 and 10 fill %3 and
        // %4.
        fillTextTemplate(field, c.templateKey, "reward.%d.name", c.secondFormat, 4, 2, 10);
        EXPECT_TRUE(field.isMarkup());
        EXPECT_STREQ(field.getText().c_str(), c.text) << c.templateKey;
    }
}

} // namespace
} // namespace ql::test
