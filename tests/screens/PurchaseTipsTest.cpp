// The shared pieces of the purchase screens: the row views an item's buttons open and their event, the
// anchored tips, the text check and the colour of an int.
#include "screens/rewards/PurchaseTips.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "MemoryTexts.h"
#include "ModelPopupsFixture.h"
#include "ReadyHome.h"
#include "app/ModeManager.h"
#include "core/LocalizedText.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "net/ClientEvent.h"
#include "screens/rewards/RowHint.h"
#include "ui/TextBubble.h"
#include "ui/PopupManager.h"
#include "ui/DisplayObject.h"
#include "ui/TransientPopup.h"

namespace ql {
namespace {

using test::named;
using test::ReadyHome;
using test::text;

// Adds nothing of its own: the popup manager these tests reach as popups comes from the shared
// fixture.
class PurchaseTipsTest : public test::ModelPopupsFixture {};

// A recording opener stands in for the home screen, so the test sees exactly what both calls hand
// over and that the opener's answer becomes their result.
TEST_F(PurchaseTipsTest, TheItemButtonsOpenTheHomeScreensRowViews) {
    const GameData* row = named(29, "bow");
    const GameData* linked = named(16, "archer");
    ASSERT_NE(row, nullptr);
    ASSERT_NE(linked, nullptr);
    // Without a home screen that opens row views nothing opens.
    const RowViewOpener before = setRowViewOpener(nullptr);
    EXPECT_FALSE(showRowView(row, linked, 14));
    struct Opened {
        int kind;
        const GameData *row, *context, *linked;
        int flag;
    };
    // The opener below writes to this list by reference, and the order of its entries is the order
    // of the calls: the detail view first, the preview second.
    std::vector<Opened> opened;
    bool answer = true;
    // Because answer is captured by reference, setting it to false further down changes what the
    // opener already installed returns, without installing another.
    setRowViewOpener([&](int kind, const GameData* r, const GameData* context, const GameData* l, int flag) {
        opened.push_back({kind, r, context, l, flag});
        return answer;
    });
    EXPECT_TRUE(showRowView(row, linked, 14));
    answer = false;
    EXPECT_FALSE(showRowViewAlt(row, linked, 15));
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].kind, purchase_tips::kDetailView);
    EXPECT_EQ(opened[1].kind, purchase_tips::kPreviewView);
    // Both calls must pass the same context row and a flag of 1. The 14 and 15 given by the
    // callers do not arrive as the flag.
    for (const Opened& o : opened) {
        EXPECT_EQ(o.row, row);
        EXPECT_EQ(o.linked, linked);
        EXPECT_EQ(o.context, getRowViewContextRow());
        EXPECT_EQ(o.flag, 1);
    }
    // The recording opener refers to locals of this test, so the earlier one goes back before they
    // leave scope.
    setRowViewOpener(before);
}

// Each row view asked for sends its event, whether the home screen opened it, refused it or opens none.
TEST_F(PurchaseTipsTest, EveryRowViewAskedForSendsItsEvent) {
    const GameData* character = named(16, "archer");
    const GameData* skin = named(29, "bow");
    ASSERT_NE(character, nullptr);
    ASSERT_NE(skin, nullptr);
    ModeManager* saved = getModeManager();
    const RowViewOpener before = setRowViewOpener(nullptr);
    {
        // Declared ahead of the mode manager so that it is destroyed after it.
        ClientSession session(ConnectionSettings{}, ClientVersion{});
        ModeManager modes;
        setModeManager(&modes);
        ReadyHome::deliverHomeData(session);
        ASSERT_NE(ReadyHome::runHome(session, modes), nullptr);
        // Without an opener the result can only be false, so opens is false in those two rows. The
        // alternate call is tried both with and without an opener.
        const struct {
            const char* name;
            bool hasOpener, opens, alt;
        } cases[] = {{"no opener", false, false, false},  {"no opener, alternate", false, false, true},
                     {"refused", true, false, false},     {"opened", true, true, false},
                     {"opened, alternate", true, true, true}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            // A copy of the flag is captured by value, so the installed opener does not depend on
            // the loop variable.
            const bool opens = c.opens;
            // An empty RowViewOpener counts as having none. The lambda is wrapped explicitly
            // because both branches of the conditional need one common type.
            setRowViewOpener(c.hasOpener ? RowViewOpener([opens](int, const GameData*, const GameData*,
                                                                 const GameData*, int) { return opens; })
                                         : RowViewOpener());
            // Made anew for each case: view 1 is asked for in three of the five, so lines gathered
            // over the whole loop could not give a count of one.
            const test::LoggedLines lines;
            const bool opened = c.alt ? showRowViewAlt(character, skin, 14) : showRowView(character, skin, 14);
            EXPECT_EQ(opened, c.opens);
            // Only the start of the event line is compared, up to the view number: 1 for the plain
            // call, 2 for the alternate. The remaining parameters are checked in the next test.
            EXPECT_EQ(lines.holding("client event row_view {\"view\":" + std::to_string(c.alt ? 2 : 1)), 1u);
        }
        popups->closeAll();
        popups->update(0.016f);
        // The global pointer must leave the local mode manager before this block destroys it.
        setModeManager(saved);
    }
    setRowViewOpener(before);
}

// A character the player does not own: the event carries its six parameters and no more; no event without
// both rows or outside a running home.
TEST_F(PurchaseTipsTest, TheRowViewEventOfACharacterNotOwnedCarriesSixParameters) {
    const GameData* character = named(16, "archer");
    const GameData* skin = named(29, "bow");
    ASSERT_NE(character, nullptr);
    ASSERT_NE(skin, nullptr);
    // Has to run before the home is started below, since the same arguments give an event once it
    // is running.
    EXPECT_EQ(makeRowViewEvent(6, character, skin, 1), nullptr) << "no home";
    ModeManager* saved = getModeManager();
    {
        ClientSession session(ConnectionSettings{}, ClientVersion{});
        ModeManager modes; // goes before the session its home reads
        setModeManager(&modes);
        ReadyHome::deliverHomeData(session);
        ASSERT_NE(ReadyHome::runHome(session, modes), nullptr);
        std::unique_ptr<ClientEvent> event = makeRowViewEvent(6, character, skin, 1);
        ASSERT_NE(event, nullptr);
        EXPECT_EQ(event->name, String(purchase_tips::kRowViewEvent));
        // The whole text is compared, so a renamed, reordered or added parameter fails here. The
        // ids are read from the rows and follow the sample tables.
        const std::string expected = "{\"view\":6,\"action\":1,\"character\":" + std::to_string(character->getGlobalId()) +
                                     ",\"character_owned\":false,\"skin\":" + std::to_string(skin->getGlobalId()) +
                                     ",\"skin_owned\":false}";
        EXPECT_EQ(text(event->paramsText()), expected);
        // The home is still running at this point, so the null results come from the missing row
        // alone.
        EXPECT_EQ(makeRowViewEvent(6, character, nullptr, 1), nullptr);
        EXPECT_EQ(makeRowViewEvent(6, nullptr, skin, 1), nullptr);
        popups->closeAll();
        popups->update(0.016f);
        setModeManager(saved);
    }
}

TEST_F(PurchaseTipsTest, ATextIsLocalizedWhenItDiffersFromItsKey) {
    // The text of TID_SAME differs from its key only in letter case and still counts as not
    // localized, so the comparison ignores case.
    const test::InstalledTexts texts({{"TID_SHOWN", String("Shown")}, {"TID_SAME", String("tid_same")}});
    const struct {
        const char* key;
        bool expected;
    } cases[] = {{"TID_SHOWN", true}, {"TID_SAME", false}, {"TID_MISSING", false}, {"", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(hasLocalizedText(String(c.key)), c.expected) << c.key;
    }
}

TEST_F(PurchaseTipsTest, AnIntGivesItsRedGreenAndBlueFractions) {
    // 0x33 is 51, and 51 / 255 = 0.2; 0xFF gives 1 and 0x00 gives 0. The fourth element is 255,
    // not a fraction.
    const std::array<float, 4> colour = rgbFromInt(0x33FF00);
    EXPECT_FLOAT_EQ(colour[0], 0.2f);
    EXPECT_FLOAT_EQ(colour[1], 1.0f);
    EXPECT_FLOAT_EQ(colour[2], 0.0f);
    EXPECT_FLOAT_EQ(colour[3], 255.0f);
    // All bits of -1 are set, so its red byte is 255 and the fraction 1. Shifting without masking
    // would leave a negative number.
    EXPECT_FLOAT_EQ(rgbFromInt(-1)[0], 1.0f) << "only the low 24 bits count";
}

TEST_F(PurchaseTipsTest, ATipShownAgainClosesAndTheBubblesCloseByTheirIds) {
    Sprite anchor(0);
    TransientPopup* tip = showAnchoredTipAt(&anchor, 1029, String("hint"), 10, 3);
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(getTipWithId(1029), tip);
    // Same id while the tip is up: the call works as a toggle, closing the tip and returning null
    // instead of a new one.
    EXPECT_EQ(showAnchoredTipAt(&anchor, 1029, String("hint"), 10, 3), nullptr);
    EXPECT_EQ(popups->transientPopup(), nullptr) << "the second call took the tip away";
    // The purchase bubbles close when they are the current text popup; another tip stays.
    for (int id : {purchase_tips::kTopUpBubbleId, purchase_tips::kPurchaseBubbleId, 1029}) {
        // Id 1029 can be shown again in the last pass because the toggle above already removed its
        // first tip; otherwise this call would return null.
        TransientPopup* shown = showAnchoredTipAt(&anchor, id, String("bubble"), 10, 3);
        ASSERT_NE(shown, nullptr);
        closeBubbles();
        EXPECT_EQ(shown->isClosing(), id != 1029) << id;
        popups->refreshTopPopup();
    }
}

// A row's hint (and a given text) shows in the hint tip at its button; a second tap takes it away. An
// empty text or a bare key shows nothing.
TEST_F(PurchaseTipsTest, ARowHintIsATipASecondTapCloses) {
    test::MemoryTexts texts;
    // The only text installed, so the sword row's hint must resolve to this key, with 2 put in
    // place of <AMOUNT>.
    texts.texts = {{"TID_HINT_LEVEL_ENTRY_A", String("Comes with <AMOUNT> more")}};
    const GameData* sword = DataTables::findInTable(String("sword"), 29, nullptr);
    ASSERT_NE(sword, nullptr);
    Sprite anchor(0);
    const struct {
        const char* name;
        // Held as a callable so that the loop can repeat the identical call as the second tap.
        std::function<TransientPopup*()> show;
        const char* shown; // null: no tip
    } cases[] = {
        {"row", [&] { return showRowHint(&anchor, sword, nullptr); }, "Comes with 2 more"},
        {"text", [&] { return showRowHintSmall(&anchor, String("A short hint")); }, "A short hint"},
        {"empty", [&] { return showRowHintSmall(&anchor, String()); }, nullptr},
        {"bare key", [&] { return showRowHintSmall(&anchor, String("TID_NOTHING")); }, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TransientPopup* tip = c.show();
        if (c.shown == nullptr) {
            EXPECT_EQ(tip, nullptr);
            EXPECT_EQ(popups->transientPopup(), nullptr);
            // Nothing was shown, so there is no tip for a second tap to close.
            continue;
        }
        auto* bubble = dynamic_cast<TextBubble*>(tip);
        ASSERT_NE(bubble, nullptr);
        EXPECT_EQ(bubble->getId(), row_hint::kTipId);
        EXPECT_EQ(text(bubble->textField()->getText()), c.shown);
        // This also clears the way for the next case: both hint functions share one tip id, and a
        // tip left open would turn the next first tap into a closing one.
        EXPECT_EQ(c.show(), nullptr);
        EXPECT_EQ(popups->transientPopup(), nullptr) << "the second tap took the tip away";
    }
}

} // namespace
} // namespace ql
