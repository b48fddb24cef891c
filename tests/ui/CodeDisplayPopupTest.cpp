/*
 * Builds small popups directly, without a popup manager, presses their buttons through the popups'
 * own handlers and reads back texts, closing state and what the callbacks received. A press takes
 * effect inside the call, so no frame has to run between a press and its check. Command callbacks
 * write into locals declared ahead of the popup, because they hold references to them. Closing is
 * accepted as either closing or closed, so these checks do not depend on whether the popup
 * animates out.
 */
#include <gtest/gtest.h>

#include "ui/Button.h"
#include "ui/CodeDisplayPopup.h"
#include "ui/TextField.h"

namespace ql::test {
namespace {

// Dashes go in after the fourth and the eighth character, and only if more characters follow: ABCD
// stays whole while ABCDE becomes ABCD-E. The last row has five characters of two bytes each, so a
// count in bytes would put the first dash after the second character.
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
    // Searches the popup's own clip first and then its content clip, so the test does not depend
    // on which of them holds the name. The isTextField check is what makes the static_cast valid.
    // The result is null when neither clip has such a field, hence the assertions before the texts
    // are read.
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
    // The grouped code stands in the title field. Its eleven characters give groups of 4, 4 and 3.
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
    // Both clips are searched to the end and matches are counted. A title found from neither clip
    // gives 0 and one found from both gives 2, and either fails the check for exactly one.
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

#include <utility>
#include <vector>

#include "ui/CountPopup.h"
#include "ui/PopupParts.h"

namespace ql::test {
namespace {

// Markers are filled by their number and not by their position, so %2 takes the second value even
// when it stands first in the text. Zero and negative values are printed as they are, and a text
// without markers comes back unchanged.
TEST(CountPopup, TheBodyNamesBothNumbers) {
    EXPECT_STREQ(CountPopup::bodyText(String("%1 of %2"), 12, 30).c_str(), "12 of 30");
    EXPECT_STREQ(CountPopup::bodyText(String("%2 left, %1 taken"), 0, -3).c_str(), "-3 left, 0 taken");
    EXPECT_STREQ(CountPopup::bodyText(String("no numbers"), 1, 2).c_str(), "no numbers");
}

TEST(CountPopup, ItsButtonClosesAndQueuesTheTargetUnlessTheRecordIsOnlyShown) {
    const struct {
        bool showOnly;
        int pressedId;
        bool closes;
        int queued;
    } cases[] = {
        {false, count_popup::kButtonId, true, 1},
        {true, count_popup::kButtonId, true, 0}, // shown only: closes, sends nothing
        {false, 2, false, 0},                    // another id: nothing
    };
    for (const auto& c : cases) {
        std::vector<std::pair<int, int>> commands;
        // 77 is the target that must come back in the command, and 12 and 30 fill the body text.
        CountRecord record{77, c.showOnly, 12, 30};
        CountPopup popup(record, [&](int target, int logValue) { commands.emplace_back(target, logValue); });
        EXPECT_EQ(popup.getPopupKind(), count_popup::kKind);
        EXPECT_FALSE(popup.closesOnOutsideTap());
        ASSERT_NE(popup.bodyField(), nullptr);
        EXPECT_STREQ(popup.bodyField()->getText().c_str(), "12 of 30");
        ASSERT_NE(popup.button(), nullptr);
        EXPECT_FALSE(popup.getClip()->findDescendantByName(String(count_popup::kHiddenPart))->isVisible());
        const TextField* label = findButtonField(popup.button(), "ok_label");
        ASSERT_NE(label, nullptr);
        EXPECT_STREQ(label->getText().c_str(), c.showOnly ? "OK" : "Take"); // the label follows the record
        // Calling this handler directly lets a row pass an id of its choice. The button is the
        // popup's own in each row, so in the row with id 2 the id alone makes the press do
        // nothing.
        popup.onActionButton(popup.button(), c.pressedId);
        EXPECT_EQ(popup.isClosed() || popup.isClosing(), c.closes) << c.showOnly << " " << c.pressedId;
        // Asserted, not just expected, because commands[0] is read next and must exist.
        ASSERT_EQ(static_cast<int>(commands.size()), c.queued);
        if (c.queued > 0) {
            EXPECT_EQ(commands[0], std::make_pair(77, count_popup::kCommandLogValue));
        }
    }
}

// Unlike the table above, this press passes no id. The popup has to get from the button to the
// same handling that kButtonId gets there, ending in one queued command.
TEST(CountPopup, APressOfTheButtonItselfGoesThroughItsId) {
    int queued = 0;
    CountPopup popup(CountRecord{5, false, 1, 2}, [&](int, int) { ++queued; });
    ASSERT_NE(popup.button(), nullptr);
    popup.onButtonPressed(*popup.button());
    EXPECT_EQ(queued, 1);
    popup.onButtonPressed(*popup.button()); // closing: a second press does nothing
    EXPECT_EQ(queued, 1);
}

// The popup closes in both rounds; showOnly decides only whether the command is queued.
TEST(CommandPopup, ItsCloseButtonQueuesTheTargetOnceUnlessOnlyShown) {
    for (bool showOnly : {false, true}) {
        std::vector<std::pair<int, int>> commands;
        CommandPopup popup(String("Gift"), String("A gift is waiting."), 41, showOnly,
                           [&](int target, int logValue) { commands.emplace_back(target, logValue); });
        EXPECT_FALSE(popup.closesOnOutsideTap());
        ASSERT_NE(popup.closeButton(), nullptr);
        popup.onButtonPressed(*popup.closeButton());
        EXPECT_TRUE(popup.isClosing() || popup.isClosed());
        // The second close comes through a different call from the first, so the once-only rule
        // has to hold for the popup as a whole and not just for its button.
        popup.closeViaCloseButton(); // closing already: nothing more
        ASSERT_EQ(commands.size(), showOnly ? 0u : 1u);
        if (!showOnly) {
            EXPECT_EQ(commands[0], std::make_pair(41, command_popup::kCommandLogValue));
        }
    }
}

} // namespace
} // namespace ql::test
