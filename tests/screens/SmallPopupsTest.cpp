// The item list screens' small popups from the sample clips: the notice popup (kind 43) and the
// confirmation about a listed player (the base kind), their buttons and what they send.

#include "screens/cards/SmallPopups.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "HomePressFixture.h"
#include "LogCapture.h"
#include "MemoryTexts.h"
#include "PopupTestSupport.h"
#include "net/CatalogueMessage.h"
#include "screens/ScreenPopups.h"
#include "screens/cards/ListPopup30.h"
#include "screens/cards/PageServices.h"
#include "screens/cards/Table14PickerPopup.h"
#include "ui/ListLayout.h"
#include "ui/ClipWidget.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/TextField.h"

namespace ql {
namespace {

namespace sp = small_popups;

std::string textOf(MovieClip* clip, const char* name) {
    TextField* field = clip != nullptr ? clip->findTextField(name) : nullptr;
    return field != nullptr ? std::string(field->getText().c_str()) : std::string("<none>");
}

class SmallPopupsTest : public test::WithScreensKinds<HomePressFixture>, protected test::PageSends {
protected:
    void SetUp() override {
        WithScreensKinds::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        // After the game's start, which installs its own.
        texts = test::memoryTexts({{"TID_NOTICE_POPUP_TITLE", "Notice"},
                                   {"TID_NOTICE_POPUP_OK", "OK"},
                                   {"TID_NOTICE_POPUP_BODY", "<NAME> sent <COUNT>, <NAME>"},
                                   {"TID_ENTRY_CONFIRM_TITLE", "Player"},
                                   {"TID_ENTRY_CONFIRM_TEXT", "Add <NAME>?"},
                                   {"TID_ENTRY_CONFIRM_YES", "Add"},
                                   {"TID_ENTRY_CONFIRM_NO", "Cancel"},
                                   {"TID_ENTRY_CONFIRM_LATER", "Later"},
                                   {"TID_TABLE14_PICKER_HEADER", "Picked: <NAME>"}});
        catchPageSends();
    }
    void TearDown() override {
        releasePageSends();
        texts.reset();
        HomePressFixture::TearDown();
    }
    // The popup's button registered with the id.
    static Button* buttonWithId(const Popup& popup, int id) {
        for (const auto& action : popup.buttonActions()) {
            if (!action->closeOnly && action->id == id) {
                return action->button;
            }
        }
        return nullptr;
    }
    static bool closing(const Popup& popup) { return popup.isClosing() || popup.isClosed(); }

    std::unique_ptr<test::MemoryTexts> texts;
};

// The notice popup keeps the record's code and flag, titles itself, and its body takes the count and the
// name in the places of their tokens; its button (id 0) and the back key close it.
TEST_F(SmallPopupsTest, TheNoticePopupShowsTheRecordAndItsButtonCloses) {
    NoticeRecord record;
    record.code = 'x';
    record.flag = true;
    record.count = 12;
    record.name = String("Mia");
    auto* popup = show<NoticePopup>(record);
    ASSERT_NE(popup->getClip(), nullptr);
    EXPECT_EQ(popup->getPopupKind(), 43);
    EXPECT_EQ(popup->code(), 'x');
    EXPECT_TRUE(popup->flag());
    EXPECT_EQ(textOf(popup->getClip(), "title"), "Notice");
    EXPECT_EQ(textOf(popup->getClip(), sp::kNoticeBody), "Mia sent 12, Mia");
    ASSERT_NE(popup->button(), nullptr);
    EXPECT_EQ(buttonWithId(*popup, 0), popup->button());
    EXPECT_EQ(textOf(popup->button()->getDisplayClip(), "label"), "OK");
    popup->onButtonPressed(*popup->button());
    EXPECT_TRUE(closing(*popup));

    auto* again = show<NoticePopup>(NoticeRecord{});
    again->onBackButton(*again->button());
    EXPECT_TRUE(closing(*again));
    EXPECT_TRUE(sent.empty());
}

// The confirmation hides the four extras, labels its three buttons and names the player in its text; the
// first button closes it and sends 10506 about the player, the second and the third only close it.
TEST_F(SmallPopupsTest, TheEntryConfirmationSendsAboutThePlayerOnlyFromItsFirstButton) {
    const LongId player(3, 77);
    const struct {
        int id;   // 0: the third (labelled) button
        bool sends;
    } cases[] = {{sp::kConfirmId, true}, {sp::kCancelId, false}, {0, false}};
    for (const auto& c : cases) {
        sent.clear();
        auto* popup = show<EntryConfirmPopup>(player, String("Mia"));
        MovieClip* clip = popup->getClip();
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(popup->getPopupKind(), Popup::kDefaultKind);
        for (const char* extra : popup_extras::kNames) {
            ASSERT_NE(clip->getChildByName(extra), nullptr) << extra;
            EXPECT_FALSE(clip->getChildByName(extra)->isVisible()) << extra;
        }
        EXPECT_EQ(textOf(clip, "title"), "Player");
        EXPECT_EQ(textOf(clip, sp::kEntryConfirmText), "Add Mia?");
        Button* button = nullptr;
        if (c.id != 0) {
            button = buttonWithId(*popup, c.id);
        } else {
            for (const auto& action : popup->buttonActions()) {
                button = action->closeOnly ? action->button : button;
            }
        }
        ASSERT_NE(button, nullptr) << c.id;
        popup->onButtonPressed(*button);
        EXPECT_TRUE(closing(*popup)) << c.id;
        ASSERT_EQ(sent.size(), c.sends ? 1u : 0u) << c.id;
        if (c.sends) {
            EXPECT_EQ(sent[0].type, sp::kEntryRequestType);
            EXPECT_EQ(sent[0].id, player);
        }
        popups->closePopupOfKind(Popup::kDefaultKind);
        popups->update(1.0f);
    }
}

// Both are made by their openers: the notice holds kind 43, the confirmation the base kind by its name.
TEST_F(SmallPopupsTest, BothAreHeldForTheirOpeners) {
    const PopupKindRegistry& registry = PopupKindRegistry::instance();
    EXPECT_TRUE(registry.holdsClass<NoticePopup>(NoticePopup::kKind));
    EXPECT_TRUE(registry.holdsClass<EntryConfirmPopup>(Popup::kDefaultKind));
    EXPECT_EQ(registry.findKind(String("entry_confirm")), Popup::kDefaultKind);
    EXPECT_EQ(test::errorsDuring([&] { EXPECT_EQ(registry.create(NoticePopup::kKind), nullptr); }), 1);
}

// Hiding the extras of a popup without them leaves it as it is; a named text needs its field.
TEST_F(SmallPopupsTest, HidingTheExtrasAndTheNamedTextSkipWhatIsMissing) {
    NoticePopup notice{NoticeRecord{}};
    hidePopupExtras(notice); // the notice clip has none
    EXPECT_TRUE(notice.getClip()->findTextField(sp::kNoticeBody)->isVisible());
    EXPECT_FALSE(setNamedText(notice, "missing", String("TID_ENTRY_CONFIRM_TEXT"), sp::kNameToken, String("x")));
    EXPECT_TRUE(setNamedText(notice, sp::kNoticeBody, String("TID_ENTRY_CONFIRM_TEXT"), sp::kNameToken, String("Ola")));
    EXPECT_EQ(textOf(notice.getClip(), sp::kNoticeBody), "Add Ola?");
}

// The table-14 picker opened by kind: one card per enabled row of table 14 (the sample's first row only),
// no header without a pick; a card picks its row's name and closes the popup, and the next one opens
// with the header, which clears the pick.
TEST_F(SmallPopupsTest, TheTable14PickerPicksARowAndItsHeaderClearsThePick) {
    selectedTable14Name() = String();
    std::unique_ptr<Popup> made = PopupKindRegistry::instance().create(Table14PickerPopup::kKind);
    auto* picker = queryPopupInterface<Table14PickerPopup>(made.get());
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(popups->showPopup(std::move(made), false, true, false));
    ASSERT_NE(picker->list(), nullptr);
    EXPECT_EQ(picker->header(), nullptr);
    ASSERT_EQ(picker->cards().size(), 1u);
    EXPECT_EQ(picker->rowOf(*picker->cards()[0])->getName(), String("value_1"));
    EXPECT_EQ(picker->list()->items().size(), 1u);
    picker->onButtonPressed(*picker->cards()[0]);
    EXPECT_EQ(selectedTable14Name(), String("value_1"));
    EXPECT_TRUE(closing(*picker));

    auto* again = show<Table14PickerPopup>();
    ASSERT_NE(again->header(), nullptr);
    EXPECT_EQ(textOf(again->header()->getDisplayClip(), table14_popup::kHeaderText), "Picked: value_1");
    EXPECT_EQ(again->list()->items().size(), 2u);
    again->onButtonPressed(*again->header());
    EXPECT_EQ(selectedTable14Name(), String());
    EXPECT_TRUE(closing(*again));
}

// The picker's close button closes it and leaves the pick; a button that is neither card nor header nor
// its own closes it too, picking nothing.
TEST_F(SmallPopupsTest, TheTable14PickersOtherButtonsLeaveThePick) {
    selectedTable14Name() = String("value_1");
    auto* picker = show<Table14PickerPopup>();
    ASSERT_FALSE(picker->buttonActions().empty());
    picker->onButtonPressed(*picker->buttonActions().front()->button);
    EXPECT_EQ(selectedTable14Name(), String("value_1"));
    EXPECT_TRUE(closing(*picker));

    auto* other = show<Table14PickerPopup>();
    GameButton stray;
    other->onButtonPressed(stray);
    EXPECT_EQ(selectedTable14Name(), String("value_1"));
    EXPECT_TRUE(closing(*other));
    selectedTable14Name() = String();
}

// The list popup of kind 30, made by kind: its row list over the list area, its dialog button closes it.
TEST_F(SmallPopupsTest, TheListPopupOfKind30ClosesFromItsDialogButton) {
    std::unique_ptr<Popup> made = PopupKindRegistry::instance().create(ListPopup30::kKind);
    auto* popup = queryPopupInterface<ListPopup30>(made.get());
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(popups->showPopup(std::move(made), false, true, false));
    EXPECT_NE(popup->list(), nullptr);
    ASSERT_NE(popup->dialogButton(), nullptr);
    popup->update(0.1f);
    popup->onButtonPressed(*popup->dialogButton());
    EXPECT_TRUE(closing(*popup));
}

} // namespace
} // namespace ql
