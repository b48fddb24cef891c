/*
 * Builds confirm and titled popups directly and checks their look, their answers and the order in
 * which they close and act. A confirm popup's type selects a clip frame and with it the button
 * labels, while the alignment of the description is set beside that. Either of its buttons closes
 * it and reports yes or no once. A titled popup has one button, and the back button takes the same
 * route.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ui/Button.h"
#include "ui/ConfirmPopup.h"
#include "ui/PopupParts.h"
#include "ui/TextField.h"

namespace ql::test {
namespace {

// A missing field reads as "(none)", so a comparison fails with a readable value instead of
// dereferencing null. An empty field reads as an empty string, which keeps the two cases apart.
std::string confirmTestField(const Popup& popup, const char* name) {
    const TextField* field = findPopupField(popup, name);
    return field != nullptr ? std::string(field->getText().c_str()) : std::string("(none)");
}

std::string confirmTestLabel(const Button* button, const char* name) {
    const TextField* field = findButtonField(button, name);
    return field != nullptr ? std::string(field->getText().c_str()) : std::string("(none)");
}

TEST(ConfirmPopup, EachTypeHasItsFrameLabelsAndDescriptionAlignment) {
    const struct {
        int type;
        const char* frame;
        const char* ok;
        const char* cancel;
        int align;
    } cases[] = {
        {1, "type_1", "Yes", "No", 2},         {2, "type_2", "Buy", "Cancel", 2},
        {4, "type_4", "Retry", "Quit", 2},     {5, "type_5", "Accept", "Decline", 0}, // a paragraph: left
        {6, "type_6", "OK", "Back", 2},
    };
    for (const auto& c : cases) {
        ConfirmPopup popup(c.type);
        ASSERT_NE(popup.getClip(), nullptr);
        EXPECT_EQ(popup.getPopupKind(), confirm_popup::kKind);
        EXPECT_EQ(popup.type(), c.type);
        EXPECT_STREQ(popup.getClip()->getFrameLabel(popup.getClip()->getCurrentFrame()).c_str(), c.frame);
        EXPECT_EQ(confirmTestLabel(popup.okButton(), "ok_label"), c.ok) << c.type;
        EXPECT_EQ(confirmTestLabel(popup.cancelButton(), "cancel_label"), c.cancel) << c.type;
        ASSERT_NE(popup.description(), nullptr);
        EXPECT_FALSE(popup.description()->getText().isEmpty());
        // The mask keeps the low four bits, which hold the horizontal alignment: 0 is left and 2
        // is centred. Flags in higher bits do not disturb the comparison.
        EXPECT_EQ(popup.description()->getAlignFlags() & 0x0F, c.align) << c.type;
    }
}

// Starts from type 5 because it is the left-aligned one. Only from there can the change of
// alignment from 0 to 2 be seen, while type, frame, labels and text stay as they were.
TEST(ConfirmPopup, AnUnknownTypeLeavesTheClipButStillCentresTheDescription) {
    ConfirmPopup popup(5);
    const int frame = popup.getClip()->getCurrentFrame();
    // Copied into a std::string, so the later setType calls cannot alter the text it is compared
    // with.
    const std::string description = popup.description()->getText().c_str();
    ASSERT_EQ(popup.description()->getAlignFlags() & 0x0F, 0);
    for (int type : {7, 0, -1}) {
        popup.setType(type);
        EXPECT_EQ(popup.type(), 5);
        EXPECT_EQ(popup.getClip()->getCurrentFrame(), frame);
        EXPECT_EQ(confirmTestLabel(popup.okButton(), "ok_label"), "Accept");
        EXPECT_EQ(popup.description()->getText().c_str(), description);
        EXPECT_EQ(popup.description()->getAlignFlags() & 0x0F, 2) << type;
    }
}

// OK answers true and cancel answers false. The answers are collected in a vector, so a second
// call from the repeated press would show in its size.
TEST(ConfirmPopup, EachButtonClosesAndAnswersOnce) {
    for (bool pressOk : {true, false}) {
        std::vector<bool> answers;
        ConfirmPopup popup(1, [&](bool yes) { answers.push_back(yes); });
        Button* button = pressOk ? popup.okButton() : popup.cancelButton();
        ASSERT_NE(button, nullptr);
        popup.onButtonPressed(*button);
        EXPECT_TRUE(popup.isClosing() || popup.isClosed());
        popup.onButtonPressed(*button); // closing: no second answer
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0], pressOk);
    }
}

TEST(TitledPopup, ShowsItsTextsAndMarkAndItsButtonClosesThenActs) {
    int actions = 0;
    bool closedFirst = false;
    // The action needs the popup's address, which is set only after construction. Until then this
    // is null, and the action checks for that.
    TitledPopup* seen = nullptr;
    TitledPopup popup(String("Daily reward"), String("Come back tomorrow."), String("Thanks"), [&] {
        ++actions;
        // Recorded inside the action, because the same check made after the press would not show
        // whether closing came first.
        closedFirst = seen != nullptr && (seen->isClosing() || seen->isClosed());
    });
    seen = &popup;
    ASSERT_NE(popup.getClip(), nullptr);
    EXPECT_EQ(popup.getPopupKind(), titled_popup::kKind);
    EXPECT_EQ(confirmTestField(popup, "title"), "Daily reward");
    EXPECT_EQ(confirmTestField(popup, "message"), "Come back tomorrow.");
    EXPECT_EQ(confirmTestLabel(popup.button(), "ok_label"), "Thanks");
    EXPECT_STREQ(popup.button()->caption().c_str(), "Thanks");
    auto* mark = static_cast<MovieClip*>(popup.getClip()->getChildByName(titled_popup::kMarkName));
    ASSERT_NE(mark, nullptr);
    EXPECT_STREQ(mark->getFrameLabel(mark->getCurrentFrame()).c_str(), titled_popup::kMarkLabel);
    ASSERT_NE(popup.button(), nullptr);
    popup.onButtonPressed(*popup.button());
    EXPECT_EQ(actions, 1);
    EXPECT_TRUE(closedFirst);
    // The body text can still be changed after the popup has begun to close.
    EXPECT_TRUE(popup.setBodyText(String("Later.")));
    EXPECT_EQ(confirmTestField(popup, "message"), "Later.");
}

TEST(TitledPopup, TheBackButtonActsAsItsButtonAndAnOutsideTapLeavesItOpen) {
    int actions = 0;
    TitledPopup popup(String("Daily reward"), String("Come back tomorrow."), String("Thanks"), [&] { ++actions; });
    ASSERT_NE(popup.button(), nullptr);
    EXPECT_FALSE(popup.closesOnOutsideTap());
    // This button is no part of the popup. It only fills the parameter, so the handler must act
    // without recognising which button it was given.
    Button back;
    popup.onBackButton(back);
    EXPECT_EQ(actions, 1);
    EXPECT_TRUE(popup.isClosing() || popup.isClosed());
}

} // namespace
} // namespace ql::test
