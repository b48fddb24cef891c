#include <gtest/gtest.h>

#include "ui/Button.h"
#include "ui/CodeDisplayPopup.h"
#include "ui/TextField.h"

namespace ql::test {
namespace {

TEST(CodeDisplayPopup, TheCodeInGroupsOfFour) {
    const struct {
        const char* code;
        const char* shown;
    } cases[] = {
        {"", ""},
        {"ABC", "ABC"},
        {"ABCD", "ABCD"},
        {"ABCDE", "ABCD-E"},
        {"ABCDEFGH", "ABCD-EFGH"},
        {"ABCDEFGHIJ", "ABCD-EFGH-IJ"},
        {"ABCDEFGHIJKLMN", "ABCD-EFGH-IJKLMN"}, // the rest stays one group
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9-\xC3\xA9"}, // characters, not bytes
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(CodeDisplayPopup::groupedCode(String(c.code)).c_str(), c.shown) << c.code;
    }
}

TEST(CodeDisplayPopup, ShowsTheCodeAndAnOkButtonThatCloses) {
    CodeDisplayPopup popup(String("QL7FRIEND26"), 5);
    EXPECT_EQ(popup.getPopupKind(), CodeDisplayPopup::kKind);
    EXPECT_EQ(popup.value(), 5);
    ASSERT_NE(popup.getClip(), nullptr);
    auto field = [&](const char* name) -> TextField* {
        for (MovieClip* clip : {popup.getClip(), popup.content() != nullptr ? popup.content()->getClip() : nullptr}) {
            DisplayObject* object = clip != nullptr ? clip->findDescendantByName(String(name)) : nullptr;
            if (object != nullptr && object->isTextField()) {
                return static_cast<TextField*>(object);
            }
        }
        return nullptr;
    };
    EXPECT_EQ(popup.fieldCount(), 2);
    ASSERT_NE(field("title"), nullptr);
    ASSERT_NE(field("message"), nullptr);
    EXPECT_STREQ(field("title")->getText().c_str(), "QL7F-RIEN-D26");
    EXPECT_FALSE(field("message")->getText().isEmpty());
    EXPECT_FALSE(popup.getClip()->getChildByName("cancel_btn")->isVisible());
    ASSERT_NE(popup.okButton(), nullptr);
    EXPECT_TRUE(popup.okButton()->isEnabled());
    popup.onButtonPressed(*popup.okButton());
    EXPECT_TRUE(popup.isClosed() || popup.isClosing());
}

} // namespace
} // namespace ql::test

#include "ui/PopupParts.h"

namespace ql::test {
namespace {

TEST(QuestionPopupTexts, TitleAndMessageShowInTheContent) {
    QuestionPopup question(String("Sell back?"), String("Sell the jar?"), nullptr);
    int found = 0;
    for (MovieClip* clip : {question.getClip(), question.content() != nullptr ? question.content()->getClip() : nullptr}) {
        DisplayObject* object = clip != nullptr ? clip->findDescendantByName(String("title")) : nullptr;
        if (object != nullptr && object->isTextField()) {
            EXPECT_STREQ(static_cast<TextField*>(object)->getText().c_str(), "Sell back?");
            ++found;
        }
    }
    EXPECT_EQ(found, 1);
}

} // namespace
} // namespace ql::test
