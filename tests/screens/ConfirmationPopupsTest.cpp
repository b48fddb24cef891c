// The player action panel (kind 81) and the record list popup (kind 69, shared with the event info popup):
// opened as their openers open them, their texts, and their buttons tapped on the stage; the panel's
// 12101 is read off the wire by the peer.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AppFixtures.h"
#include "HomePressFixture.h"
#include "PopupTestSupport.h"
#include "screens/cards/EntryBrowserPopup.h"
#include "screens/messages/ConfirmationPopups.h"
#include "screens/messages/MessagePopupParts.h"
#include "ui/Button.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/TextField.h"

namespace ql {
namespace {

namespace pap = player_action_panel;
namespace rlp = record_list_popup;

std::string textOf(Panel& panel, const char* name) {
    TextField* field = messagePopupText(panel, name);
    return field != nullptr ? std::string(field->getText().c_str()) : std::string("<none>");
}

class ConfirmationPopupsTest : public test::PopupStage<test::WithScreensKinds<HomePressFixture>>, protected test::PeerSession {
protected:
    void SetUp() override {
        PopupStage::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        openPeerSession();
        texts = test::memoryTexts({{pap::kTitleKey, "Player"}, {pap::kTextKey, "Ask <NAME> along?"},
                                   {pap::kConfirmKey, "Ask"}, {pap::kCancelKey, "Not now"},
                                   {rlp::kTitleKey, "Records"}, {rlp::kOkKey, "OK"}});
    }
    void TearDown() override {
        texts.reset();
        closePeerSession();
        PopupStage::TearDown();
    }
    std::vector<std::string> requests(size_t count) {
        peer.waitFor([count](const PeerStats& s) { return s.accountRequests.size() >= count; }, 3000);
        return peer.stats().accountRequests;
    }
    // The panel as the entry browser's panel 8016 opens it: by kind through the registry, given the player.
    PlayerActionPanel* openForPlayer(const LongId& id, const char* name) {
        ProfileSummary summary;
        summary.id = id;
        summary.name = std::make_unique<String>(name);
        EXPECT_TRUE(openRegisteredPlayerPopup(pap::kKind, summary));
        auto* panel = queryPopupInterface<PlayerActionPanel>(popups->findPopupByType(pap::kKind));
        settle();
        return panel;
    }

    std::unique_ptr<test::MemoryTexts> texts;
};

// Opened for a player: the title, the body naming the player, the labelled buttons, the three extras
// hidden; it opens at once and a tap beside it does not close it.
TEST_F(ConfirmationPopupsTest, ThePlayerActionPanelAsksAboutThePlayerItWasOpenedFor) {
    PlayerActionPanel* panel = openForPlayer(LongId(7, 40), "friend");
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->player(), nullptr);
    EXPECT_EQ(*panel->player(), LongId(7, 40));
    EXPECT_EQ(textOf(*panel, pap::kTitleField), "Player");
    EXPECT_EQ(textOf(*panel, pap::kTextField), "Ask friend along?");
    ASSERT_NE(panel->confirmButton(), nullptr);
    ASSERT_NE(panel->cancelButton(), nullptr);
    EXPECT_EQ(std::string(panel->confirmButton()->getLastLabelText().c_str()), "Ask");
    EXPECT_EQ(std::string(panel->cancelButton()->getLastLabelText().c_str()), "Not now");
    for (const char* name : pap::kHidden) {
        DisplayObject* hidden = panel->getClip()->getChildByName(name);
        ASSERT_NE(hidden, nullptr) << name;
        EXPECT_FALSE(hidden->isVisible()) << name;
    }
    EXPECT_FALSE(panel->animatesOpen());
    EXPECT_FALSE(panel->animatesClose());
    EXPECT_FALSE(panel->closesOnOutsideTap());
    test::tapStage(touches, 2.0f, 2.0f);
    frame();
    EXPECT_FALSE(test::closingOrGone(*popups, panel));
    // It is no modal popup: alone on the stack, the shade neither dims nor blocks below it.
    EXPECT_FALSE(panel->isModal());
    EXPECT_FALSE(popups->shadeDims());
}

// Confirm tapped twice sends 12101 with the player's id each time and leaves the panel open; cancel
// closes it and sends nothing more.
TEST_F(ConfirmationPopupsTest, EachConfirmSendsThePlayerAndCancelCloses) {
    PlayerActionPanel* panel = openForPlayer(LongId(5, 9), "rival");
    ASSERT_NE(panel, nullptr);
    tap(*panel->confirmButton());
    tap(*panel->confirmButton());
    EXPECT_EQ(requests(2), (std::vector<std::string>{"12101 5-9", "12101 5-9"}));
    EXPECT_FALSE(test::closingOrGone(*popups, panel));
    tap(*panel->cancelButton());
    frames(2);
    EXPECT_TRUE(test::closingOrGone(*popups, panel));
    EXPECT_EQ(peer.stats().accountRequests.size(), 2u);
}

// Kind 69 is shared with the event info popup: the registry makes neither by kind, the record list by name.
// It lists its records' texts; its ok button and its close button each close it.
TEST_F(ConfirmationPopupsTest, TheRecordListShowsItsRecordsAndItsButtonsCloseIt) {
    PopupKindRegistry& kinds = PopupKindRegistry::instance();
    EXPECT_TRUE(kinds.holdsClass<RecordListPopup>(rlp::kKind));
    EXPECT_FALSE(kinds.canCreate(rlp::kKind));
    EXPECT_NE(queryPopupInterface<RecordListPopup>(kinds.createByName(String("record_list")).get()), nullptr);

    for (const bool viaOk : {true, false}) {
        SCOPED_TRACE(viaOk ? "ok" : "close");
        auto made = std::make_unique<RecordListPopup>(
            std::vector<ListedRecord>{{String("first"), 1}, {String("second"), 2}, {String("third"), 3}});
        RecordListPopup* popup = made.get();
        ASSERT_TRUE(popups->showPopup(std::move(made), false, true, false));
        settle();
        ASSERT_EQ(popup->records().size(), 3u);
        EXPECT_EQ(popup->records()[1]->value, 2);
        EXPECT_EQ(textOf(*popup, rlp::kTitleField), "Records");
        EXPECT_EQ(textOf(*popup, rlp::kListField), "first\nsecond\nthird");
        ASSERT_NE(popup->okButton(), nullptr);
        EXPECT_EQ(std::string(popup->okButton()->getLastLabelText().c_str()), "OK");
        ASSERT_NE(popup->closeButton(), nullptr);
        tap(viaOk ? static_cast<DisplayObject&>(*popup->okButton()) : static_cast<DisplayObject&>(*popup->closeButton()));
        frames(2);
        EXPECT_TRUE(test::closingOrGone(*popups, popup));
    }
}

} // namespace
} // namespace ql
