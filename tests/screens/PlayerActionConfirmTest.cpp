// The question before an action on another player, from the sample clip: what it refuses to ask, what it
// shows, and what its two buttons do when tapped on the stage (the confirm button sends the action's
// message, the cancel button only closes).

#include "screens/home/PlayerActionConfirm.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "HomePressFixture.h"
#include "MemoryTexts.h"
#include "PopupTestSupport.h"
#include "net/CatalogueMessage.h"
#include "screens/cards/PageServices.h"
#include "ui/Button.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/Stage.h"
#include "ui/TextField.h"
#include "ui/TouchDispatcher.h"

namespace ql {
namespace {

namespace pac = player_action_confirm;

constexpr int32_t kActionType = 10506;

std::string textOf(MovieClip* clip, const char* name) {
    TextField* field = clip != nullptr ? clip->findTextField(name) : nullptr;
    return field != nullptr ? std::string(field->getText().c_str()) : std::string("<none>");
}

// Two records keep building and sending apart: built grows when the popup code calls the builder,
// while sent, from PageSends, holds what really went out. A test can therefore show that a message
// was made but not yet sent.
class PlayerActionConfirmTest : public test::PopupStage<HomePressFixture>, protected test::PageSends {
protected:
    void SetUp() override {
        PopupStage::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the steps below would run on a half-made stage.
        if (HasFatalFailure()) {
            return;
        }
        // The confirm texts are matched by key, and <NAME> is filled from the record: with the
        // name Mia, "About <NAME>" reads "About Mia".
        texts = test::memoryTexts({{pac::kTitleKey, "About <NAME>"},
                                   {pac::kTextKey, "Invite <NAME> now?"},
                                   {pac::kConfirmKey, "Yes"},
                                   {pac::kCancelKey, "No"}});
        catchPageSends();
        // Captures this, so the builder must not be called after the fixture is gone. The target
        // goes into the message's playerId field, which the tapping test reads back as the id of
        // the sent message.
        builder = [this](const std::vector<int32_t>& ids, const LongId& target) {
            built.push_back({ids, target});
            auto message = makeCatalogueMessage(kActionType);
            message->fields().setId("playerId", target);
            return message;
        };
    }
    // GoogleTest also runs this when SetUp stopped early, and texts is then still null. The base
    // is torn down last, as it was set up first.
    void TearDown() override {
        releasePageSends();
        texts.reset();
        PopupStage::TearDown();
    }
    // The popup's clip's named button, and a tap on it once the popup stands at its size.
    static Button* buttonNamed(const Popup& popup, const char* name) {
        // Searches the popup's registered button actions rather than the clip's children, so a
        // button that is drawn but has no action gives nullptr.
        for (const auto& action : popup.buttonActions()) {
            if (action->button != nullptr && action->button->getName() == name) {
                return action->button;
            }
        }
        return nullptr;
    }
    void settleAndTap(Button& button) {
        // Forty steps of 0.05 advance the popups by 2.0 in all before the tap, which aims at the
        // button's centre on the stage.
        for (int i = 0; i < 40; ++i) {
            popups->update(0.05f);
        }
        test::tapStageCentre(touches, button);
        // This frame can already delete the popup along with its button, so callers must not touch
        // either before checking that the popup still stands.
        popups->update(0.05f);
    }

    struct Built {
        std::vector<int32_t> ids;
        LongId target;
    };
    std::unique_ptr<test::MemoryTexts> texts;
    ConfirmMessageBuilder builder;
    // One entry per builder call, so its size counts the calls.
    std::vector<Built> built;
};

TEST_F(PlayerActionConfirmTest, NothingIsAskedWithoutABuilderARecordOrTheRecordsPlayerIdsAndName) {
    // A record that is complete enough to be asked about. Each copy below spoils one field, so a
    // refusal can be traced to that field alone. The empty last string is no ground for refusal:
    // the tapping test opens its popup with one too.
    const ConfirmActionRecord whole{LongId(2, 7), {4, 5}, String("Mia"), String()};
    ConfirmActionRecord noTarget = whole;
    noTarget.targetId = LongId();
    ConfirmActionRecord noIds = whole;
    noIds.ids.clear();
    ConfirmActionRecord noName = whole;
    noName.name = String();
    struct Case {
        const char* what;
        bool withBuilder;
        const ConfirmActionRecord* record;
    };
    const Case cases[] = {{"no builder", false, &whole},   {"no record", true, nullptr}, {"no player", true, &noTarget},
                          {"no ids", true, &noIds},         {"no name", true, &noName}};
    for (const Case& c : cases) {
        EXPECT_EQ(showConfirmAction(c.withBuilder ? builder : ConfirmMessageBuilder(), c.record), nullptr) << c.what;
    }
    // A refusal must leave no popup and must not reach the builder, even in the four cases that
    // pass a working one.
    EXPECT_EQ(popups->getPopupCount(), 0);
    EXPECT_TRUE(built.empty());
}

// The popup names the player in both texts (fitted to their boxes), labels its buttons and hides its
// three extras; the builder is asked once, with the record's ids and player.
TEST_F(PlayerActionConfirmTest, ThePopupNamesThePlayerAndHidesItsExtras) {
    const ConfirmActionRecord record{LongId(2, 7), {4, 5}, String("Mia"), String("second")};
    Popup* popup = showConfirmAction(builder, &record);
    ASSERT_NE(popup, nullptr);
    ASSERT_NE(popup->getClip(), nullptr);
    EXPECT_EQ(popup->getPopupKind(), Popup::kDefaultKind);
    EXPECT_EQ(popups->getTopPopup(), popup);
    EXPECT_EQ(textOf(popup->getClip(), pac::kTitle), "About Mia");
    EXPECT_EQ(textOf(popup->getClip(), pac::kText), "Invite Mia now?");
    for (const char* field : {pac::kTitle, pac::kText}) {
        // The mask keeps only bits 4 to 7, so the other alignment bits are free: 0x12 would pass,
        // 0x20 would not.
        EXPECT_EQ(popup->getClip()->findTextField(field)->getAlignFlags() & 0xF0, 0x10) << field;
    }
    Button* confirm = buttonNamed(*popup, pac::kConfirmButton);
    Button* cancel = buttonNamed(*popup, pac::kCancelButton);
    ASSERT_NE(confirm, nullptr);
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(textOf(confirm->getDisplayClip(), "label"), "Yes");
    EXPECT_EQ(textOf(cancel->getDisplayClip(), "label"), "No");
    for (const char* extra : {pac::kHiddenFirst, pac::kHiddenAfter[0], pac::kHiddenAfter[1]}) {
        DisplayObject* child = popup->getClip()->getChildByName(extra);
        // The extras stay children of the clip and are only made invisible, so a missing one fails
        // here.
        ASSERT_NE(child, nullptr) << extra;
        EXPECT_FALSE(child->isVisible()) << extra;
    }
    // The message is built when the popup is shown, before any tap. The assertion also guards the
    // reads of built[0].
    ASSERT_EQ(built.size(), 1u);
    EXPECT_EQ(built[0].ids, (std::vector<int32_t>{4, 5}));
    EXPECT_EQ(built[0].target, LongId(2, 7));
    EXPECT_TRUE(sent.empty()) << "nothing goes before the confirm button";
}

TEST_F(PlayerActionConfirmTest, TappingConfirmSendsTheActionAndCancelOnlyCloses) {
    const struct {
        const char* button;
        bool sends;
    } cases[] = {{pac::kConfirmButton, true}, {pac::kCancelButton, false}};
    for (const auto& c : cases) {
        // The confirm pass leaves one message behind, which would break the cancel pass's expected
        // count of 0.
        sent.clear();
        const ConfirmActionRecord record{LongId(2, 9), {1}, String("Ben"), String()};
        Popup* popup = showConfirmAction(builder, &record);
        ASSERT_NE(popup, nullptr) << c.button;
        Button* button = buttonNamed(*popup, c.button);
        ASSERT_NE(button, nullptr) << c.button;
        settleAndTap(*button);
        // Gone from the top (and maybe deleted by the frames), or still there closing.
        const Popup* top = popups->getTopPopup();
        // The order of the tests matters: the pointer is compared first, and popup is dereferenced
        // only while it is still the top one and so alive.
        EXPECT_TRUE(top != popup || popup->isClosing() || popup->isClosed()) << c.button;
        ASSERT_EQ(sent.size(), c.sends ? 1u : 0u) << c.button;
        if (c.sends) {
            EXPECT_EQ(sent[0].type, kActionType);
            EXPECT_EQ(sent[0].id, LongId(2, 9));
        }
        // Another 2.0 of frames lets this popup finish closing before the next pass opens its own.
        for (int i = 0; i < 40; ++i) {
            popups->update(0.05f);
        }
    }
}

} // namespace
} // namespace ql
