/*
 * Builds each popup from its clip parts and drives it by calling its handlers directly, without
 * touch dispatch or drawing. Some popups live on the stack to test their own reactions; others are
 * moved into the PopupManager to test stacking, closing and refreshing. In the second case the
 * test takes a raw pointer before the move and uses it while the manager holds the popup. Texts
 * come from an in-memory table that has to be filled before a popup is constructed, since labels
 * are set at that point.
 */
#include "ui/ScreenPopups.h"

#include <gtest/gtest.h>

#include "MemoryTexts.h"

#include <map>
#include <string>
#include <vector>

#include "core/LocalizedText.h"
#include "ui/Button.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/PopupKinds.h"
#include "ui/PopupParts.h"
#include "ui/ScreenPopupParts.h"
#include "ui/TextField.h"
#include "ui/TouchDispatcher.h"
#include "ui/TransientPopup.h"

namespace ql {
namespace {

// Each test gets a new manager. The texts member is constructed before SetUp and destroyed after
// TearDown, so the popups the manager holds never outlive the table.
class ScreenPopupsTest : public ::testing::Test {
protected:
    void SetUp() override { PopupManager::createInstance(); }
    void TearDown() override { PopupManager::destroyInstance(); }
    // Looks in the popup's own clip first, then in its content clip, and the first match decides.
    // A name found in neither counts as not shown, so tests pair the hidden checks with one for a
    // part that must be visible. Only the child's own flag is read, not those of its parents.
    static bool shown(const Popup& popup, const char* name) {
        MovieClip* inner = popup.content() != nullptr ? popup.content()->getClip() : nullptr;
        for (MovieClip* clip : {popup.getClip(), inner}) {
            if (DisplayObject* child = clip != nullptr ? clip->getChildByName(name) : nullptr) {
                return child->isVisible();
            }
        }
        return false;
    }
    // A null clip, a missing child and a child that is not a text field all give the same marker
    // text, so a comparison fails with a readable message instead of crashing.
    static String fieldText(MovieClip* clip, const char* name) {
        DisplayObject* child = clip != nullptr ? clip->getChildByName(name) : nullptr;
        return child != nullptr && child->isTextField() ? static_cast<TextField*>(child)->getText() : String("(none)");
    }
    // Closing and closed are separate states, and a popup in either one no longer counts as open.
    static bool isOpen(const Popup& popup) { return !popup.isClosing() && !popup.isClosed(); }

    test::MemoryTexts texts;
};

TEST_F(ScreenPopupsTest, TheMessagePopupClosesOnlyThroughItsButton) {
    texts.texts["TID_GOT_IT"] = String("Got it");
    // Title and message are passed as finished text, but the third argument is a key, looked up in
    // the table filled just above.
    MessagePopup popup(String("Update"), String("A new version is ready."), String("TID_GOT_IT"));
    EXPECT_EQ(popup.getPopupKind(), MessagePopup::kKind);
    ASSERT_NE(popup.button(), nullptr);
    EXPECT_EQ(findPopupField(popup, "title")->getText(), String("Update"));
    EXPECT_EQ(findPopupField(popup, "message")->getText(), String("A new version is ready."));
    EXPECT_EQ(findButtonField(popup.button(), "ok_label")->getText(), String("Got it"));
    for (const char* hidden : {"cancel_btn", "info_btn", "close_btn", "back_btn"}) {
        EXPECT_FALSE(shown(popup, hidden)) << hidden;
    }
    EXPECT_TRUE(shown(popup, "ok_btn"));
    // Back acts as the action 0 and another id does nothing: both leave it open.
    popup.onBackButton(*popup.button());
    EXPECT_TRUE(isOpen(popup));
    // The handler goes by the id and not by the button it is given: even the popup's own button
    // does nothing with id 2.
    popup.onActionButton(popup.button(), 2);
    EXPECT_TRUE(isOpen(popup));
    popup.onButtonPressed(*popup.button());
    EXPECT_FALSE(isOpen(popup));
}

TEST_F(ScreenPopupsTest, TheFollowUpConfirmationRunsTheHomeActionOnlyForItsButtonAndAlwaysCloses) {
    PopupManager* popups = PopupManager::findInstance();
    int actions = 0;
    FollowUpPopup::Hooks hooks;
    hooks.homeAction = [&] { ++actions; };
    // Builds a new popup on each call, because the manager takes ownership of the one it shows.
    hooks.followUp = [] { return std::make_unique<MessagePopup>(String("next"), String("the follow-up")); };
    struct Case {
        const char* what;
        int id; // -1: the back button
        int actions;
        bool followUpShown;
    };
    // The popup closes in all three cases. Only the button's own id runs the home action and
    // brings up the follow-up.
    for (const Case& c : {Case{"its button", FollowUpPopup::kButtonId, 1, true}, Case{"back", -1, 0, false},
                          Case{"another id", 2, 0, false}}) {
        actions = 0;
        auto owned = std::make_unique<FollowUpPopup>(String("Sent"), String("The request went out."), hooks);
        // Taken before the move below empties owned.
        FollowUpPopup* popup = owned.get();
        EXPECT_EQ(popup->getPopupKind(), 90);
        ASSERT_TRUE(popups->showPopup(std::move(owned), true));
        ASSERT_NE(popup->button(), nullptr);
        if (c.id == FollowUpPopup::kButtonId) {
            popup->onButtonPressed(*popup->button()); // the press the popup's button makes
        } else if (c.id < 0) {
            popup->onBackButton(*popup->button());
        } else {
            // The id alone decides, so the button may be null here.
            popup->onActionButton(nullptr, c.id);
        }
        // The popup is still read after its handler has closed it, so closing must not delete it
        // on the spot.
        EXPECT_FALSE(isOpen(*popup)) << c.what;
        EXPECT_EQ(actions, c.actions) << c.what;
        EXPECT_EQ(popups->findPopupByType(MessagePopup::kKind) != nullptr, c.followUpShown) << c.what;
        // Clears the follow-up away; otherwise the next case would find the message popup of this
        // one.
        popups->closeAll();
    }
    // Made by its kind, it takes the hooks the client installed.
    registerStandardPopupKinds();
    // The registry creates a popup from its kind number alone, so the hooks cannot be passed in
    // and must be installed before create is called.
    FollowUpPopup::setInstalledHooks(hooks);
    actions = 0;
    std::unique_ptr<Popup> made = PopupKindRegistry::instance().create(90);
    ASSERT_NE(made, nullptr);
    ASSERT_NE(popupCast<FollowUpPopup>(made.get()), nullptr);
    made->onActionButton(nullptr, FollowUpPopup::kButtonId);
    EXPECT_EQ(actions, 1);
    // The installed hooks are static and refer to the local actions counter, so they have to go
    // before the test returns.
    FollowUpPopup::setInstalledHooks({});
}

TEST_F(ScreenPopupsTest, TheDirectNavigationPanelGoesHomeOrBackByItsHeader) {
    PopupManager* popups = PopupManager::findInstance();
    // The key has no entry in the table, which makes the title fall back to its default.
    auto owned = std::make_unique<DirectNavPopup>(String("TID_NOT_THERE"));
    DirectNavPopup* panel = owned.get();
    ASSERT_TRUE(popups->showPopup(std::move(owned), true));
    EXPECT_FALSE(panel->animatesOpen());
    EXPECT_FALSE(panel->liftsHomeBar());
    ASSERT_NE(panel->homeButton(), nullptr);
    ASSERT_NE(panel->backButton(), nullptr);
    EXPECT_EQ(findPopupField(*panel, "gallery_title")->getText(), String("Details")); // a key without a text
    // A second popup above it: the home button closes every popup, the back button only the panel.
    ASSERT_TRUE(popups->showPopup(std::make_unique<MessagePopup>(String("a"), String("b")), true));
    panel->onButtonPressed(*panel->homeButton());
    EXPECT_FALSE(isOpen(*panel));
    EXPECT_EQ(popups->findPopupByType(MessagePopup::kKind), nullptr);

    // The braces matter: with round brackets this line would declare a function. The panel is not
    // in the manager, so back can be seen to close it by itself.
    DirectNavPopup back{String()};
    back.onButtonPressed(*back.backButton());
    EXPECT_FALSE(isOpen(back));
}

// Rows are counted up to the first key without a text. Section 2 has rows 1 and 3, so it shows one
// row and row 3 stays hidden although its text exists.
TEST_F(ScreenPopupsTest, TheInformationPopupFillsItsSectionsUntilTheFirstMissingRow) {
    texts.texts["TID_INFO_SECTION_NOTE"] = String("Seasons: <VALUE>");
    texts.texts["TID_INFO_SECTION_2_TITLE"] = String("Rewards");
    texts.texts["TID_INFO_MORE"] = String("Show all");
    texts.texts["TID_INFO_ENTRY_3"] = String("Seasons");
    // Section 1: three rows; section 2: rows 1 and 3 (row 3 follows a missing one and stays hidden).
    for (const char* key : {"TID_INFO_SECTION_1_ROW_1", "TID_INFO_SECTION_1_ROW_2", "TID_INFO_SECTION_1_ROW_3",
                            "TID_INFO_SECTION_2_ROW_1", "TID_INFO_SECTION_2_ROW_3"}) {
        texts.texts[key] = String(key).replace(String("TID_INFO_SECTION_"), String("line "));
    }
    struct Case {
        const char* exportName;
        int sections;
        int nextTwice; // the section shown after two presses of next
        int previousOnce;
    };
    // The popup starts with all sections shown, so the first next goes to section 1 and the second
    // to section 2. After more has shown them all again, previous goes to the last one, which is 4
    // in the long clip and 3 in the short one.
    for (const Case& c : {Case{screen_popups::kInfoSectionsExport, 4, 2, 4}, Case{screen_popups::kInfoSectionsShortExport, 3, 2, 3}}) {
        TopBarPopup popup(12, c.exportName);
        EXPECT_EQ(popup.getPopupKind(), 111);
        // Counts the sections the clip contains, not those with texts: section 3 is included
        // though it has no rows.
        EXPECT_EQ(popup.sectionsFound(), c.sections) << c.exportName;
        EXPECT_EQ(popup.rowsShown(1), 3);
        EXPECT_EQ(popup.rowsShown(2), 1);
        EXPECT_EQ(popup.rowsShown(3), 0);
        // The 12 given to the constructor fills the placeholder in the note text, and section 2
        // shows the same note.
        EXPECT_EQ(popup.noteText(), String("Seasons: 12"));
        MovieClip* second = popup.getClip()->findMovieClip("section_2");
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(fieldText(second, "section_title"), String("Rewards"));
        EXPECT_EQ(fieldText(second, "section_note"), String("Seasons: 12"));
        EXPECT_EQ(fieldText(second, "row_1"), String("line 2_ROW_1"));
        EXPECT_FALSE(second->getChildByName("row_3")->isVisible());
        EXPECT_EQ(fieldText(popup.getClip(), "entry_3"), String("Seasons"));
        ASSERT_NE(popup.moreButton(), nullptr);
        EXPECT_EQ(findButtonField(popup.moreButton(), "more_label")->getText(), String("Show all"));
        // Next and previous show one section (cycling over the sections the clip has); more shows all.
        popup.onButtonPressed(*popup.nextButton());
        popup.onButtonPressed(*popup.nextButton());
        EXPECT_EQ(popup.currentSection(), c.nextTwice);
        EXPECT_FALSE(popup.getClip()->findMovieClip("section_1")->isVisible());
        // Leaves the single-section view, so the previous press that follows starts from the full
        // list and not from section 2.
        popup.onButtonPressed(*popup.moreButton());
        popup.onButtonPressed(*popup.previousButton());
        EXPECT_EQ(popup.currentSection(), c.previousOnce);
        popup.onButtonPressed(*popup.moreButton());
        EXPECT_TRUE(popup.getClip()->findMovieClip("section_1")->isVisible());
        EXPECT_TRUE(popup.keepsHomeBarVisible());
        EXPECT_FALSE(popup.keepsHomeElementsVisible());
        popup.onButtonPressed(*popup.okButton());
        EXPECT_FALSE(isOpen(popup));
    }
    // Made without an export name, so the default clip is used; back closes it just as ok does.
    TopBarPopup back(0);
    back.onBackButton(*back.okButton());
    EXPECT_FALSE(isOpen(back));
}

// Parts hidden in the constructor would reappear when the manager shows the popup, so each popup
// has to hide them again whenever it is made visible.
TEST_F(ScreenPopupsTest, ShowingThePopupsKeepsTheirUnusedPartsHidden) {
    // The popup manager shows what it stacks, and showing a sprite shows all of its children.
    texts.texts["TID_INFO_SECTION_1_ROW_1"] = String("one row");
    PopupManager* popups = PopupManager::findInstance();
    auto message = std::make_unique<MessagePopup>(String("t"), String("m"));
    MessagePopup* shownMessage = message.get();
    ASSERT_TRUE(popups->showPopup(std::move(message), true));
    auto info = std::make_unique<TopBarPopup>(1);
    TopBarPopup* shownInfo = info.get();
    // Pressed before the popup is shown, so the test also proves that the chosen section survives
    // being shown.
    shownInfo->onButtonPressed(*shownInfo->nextButton()); // section 1 alone
    ASSERT_TRUE(popups->showPopup(std::move(info), true, true));
    // Repeats by hand what the manager does, on a popup that is already stacked.
    shownMessage->setVisible(true);
    for (const char* hidden : {"cancel_btn", "info_btn", "close_btn", "back_btn"}) {
        EXPECT_FALSE(shown(*shownMessage, hidden)) << hidden;
    }
    EXPECT_TRUE(shown(*shownMessage, "ok_btn"));
    MovieClip* first = shownInfo->getClip()->findMovieClip("section_1");
    EXPECT_TRUE(first->isVisible());
    // Row 1 has a text and row 2 has none. Section 2 is hidden for another reason: only section 1
    // is selected.
    EXPECT_TRUE(first->getChildByName("row_1")->isVisible());
    EXPECT_FALSE(first->getChildByName("row_2")->isVisible());
    EXPECT_FALSE(shownInfo->getClip()->findMovieClip("section_2")->isVisible());
}

TEST_F(ScreenPopupsTest, ATouchOnTheInformationPopupRefreshesTheTopPopupFirst) {
    PopupManager* popups = PopupManager::findInstance();
    auto owned = std::make_unique<TopBarPopup>(1);
    TopBarPopup* popup = owned.get();
    ASSERT_TRUE(popups->showPopup(std::move(owned), true));
    // The bubble must exist before the touch, or the final null check would prove nothing.
    popups->showTransientPopup(std::make_unique<TransientPopup>(1, 1));
    ASSERT_NE(popups->getTransientPopup(), nullptr);
    TouchEvent touch;
    touch.touchId = 1;
    popup->onTouchBegin(touch);
    EXPECT_EQ(popups->getTransientPopup(), nullptr); // the top popup's refresh drops the bubble
}

} // namespace
} // namespace ql

#include "ui/CapturePopup.h"
#include "ui/UiEvents.h"

namespace ql {
namespace {

// The fixture is still reachable because an unnamed namespace reopened in the same source file is
// the same namespace.
TEST_F(ScreenPopupsTest, TheItemCapturePopupShowsItsItemAndSendsItsUiEvent) {
    std::vector<std::string> events;
    setUiEventSender([&events](const String& value) {
        events.emplace_back(value.c_str());
        return true;
    });
    struct Case {
        bool share;
        bool pressCapture; // else the close-only button
        bool pending;      // the capture waits for the next draw
    };
    // Only a capture press with a share service leaves the popup open and waiting. Without the
    // service the same button just closes it, and the close button does so even when sharing is
    // possible.
    for (const Case& c : {Case{true, true, true}, Case{false, true, false}, Case{true, false, false}}) {
        int shared = 0;
        CapturePopup::ShareService share;
        if (c.share) {
            share = [&shared](const String&, int, int, std::vector<uint8_t>) { ++shared; };
        }
        auto item = ScalableWidget::wrapClip(instantiatePopupPart("stat_label"));
        // Kept because item is moved into the popup, and the checks below compare by identity.
        ScalableWidget* itemView = item.get();
        // A popup built without an item keeps its placeholder, so this throwaway one reveals the
        // child index the real item has to take over.
        const int placeIndex = [] {
            CapturePopup probe(0, 0, nullptr, nullptr);
            return probe.getClip()->getChildIndex(probe.getClip()->getChildByName("item_place"));
        }();
        // The probe ran the same constructor, so anything it sent is dropped here. The check below
        // then expects exactly one event, from the popup under test.
        events.clear();
        CapturePopup popup(3, 4, std::move(item), share);
        EXPECT_EQ(popup.getPopupKind(), 77);
        EXPECT_EQ(popup.firstValue(), 3);
        EXPECT_EQ(popup.secondValue(), 4);
        ASSERT_EQ(popup.item(), itemView);
        EXPECT_EQ(popup.getClip()->getChildIndex(itemView), placeIndex); // in the placeholder's place
        EXPECT_EQ(popup.getClip()->getChildByName("item_place"), itemView); // the instance is the item now
        ASSERT_NE(popup.captureButton(), nullptr);
        // No texts are set in this test, so both buttons show their default labels.
        EXPECT_EQ(findButtonField(popup.captureButton(), "capture_label")->getText(), String("Share"));
        EXPECT_EQ(findButtonField(popup.closeOnlyButton(), "ok_label")->getText(), String("Close"));
        EXPECT_EQ(events, std::vector<std::string>{CapturePopup::kUiEventValue});
        popup.onButtonPressed(c.pressCapture ? *popup.captureButton() : *popup.closeOnlyButton());
        EXPECT_EQ(popup.isCapturePending(), c.pending);
        EXPECT_EQ(isOpen(popup), c.pending); // a press without a share service, or the close button, closes
        // Without a draw the asked capture gives up after two updates.
        popup.update(0.0f);
        popup.update(0.0f);
        EXPECT_FALSE(isOpen(popup));
        EXPECT_EQ(shared, 0);
    }
    // The sender refers to the local events vector, so it must be removed before the test returns.
    setUiEventSender(nullptr);
}

} // namespace
} // namespace ql
