/*
 * Builds the offer popup with varying numbers of offers and checks the slots it fills, the one
 * slot that carries the marker, and what presses and touches do to it. The first test hands each
 * popup to the popup manager, because visibility is judged on shown clips; the second drives a
 * popup directly, without showing it. Both need the loaded sample rows and the popup manager that
 * the fixture makes before each test.
 */
#include "screens/OfferPopup.h"

#include <gtest/gtest.h>

#include "AppFixtures.h"
#include "app/PurchaseManager.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "ui/Button.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/TextField.h"
#include "ui/TouchDispatcher.h"

namespace ql {
namespace {

using test::AppSampleDataTest;

class OfferPopupTest : public AppSampleDataTest {
protected:
    void SetUp() override { PopupManager::createInstance(); }
    void TearDown() override { PopupManager::destroyInstance(); }
    // Offers cycling over the sample offer rows.
    static std::vector<const GameData*> offers(int count) {
        std::vector<const GameData*> rows;
        for (int i = 0; i < count; ++i) {
            // With four rows, six offers are rows 0, 1, 2, 3, 0, 1, so a row can fill two slots
            // and slots must be told apart by position.
            rows.push_back(DataTables::getRow(2, i % 4));
        }
        return rows;
    }
    static MovieClip* slot(const OfferPopup& popup, int i) {
        // Slot names count from 1, while item(), offers() and the selected index count from 0:
        // selected 5 is marked in slot_6.
        return popup.getClip()->findMovieClip("offer_items")->findMovieClip(String::format("slot_%d", i).c_str());
    }
};

TEST_F(OfferPopupTest, TheSlotsShowTheOffersAndOnlyTheSelectedOneIsMarked) {
    ASSERT_NE(DataTables::getRow(2, 3), nullptr);
    struct Case {
        int count;
        int selected;
        int shown;
    };
    // In turn: a partly filled popup, a full one, eight offers cut to six with none selected, and
    // an empty popup whose selected index 0 points at no offer.
    for (const Case& c : {Case{3, 1, 3}, Case{6, 5, 6}, Case{8, -1, 6}, Case{0, 0, 0}}) {
        // The reference below is taken before ownership moves to the manager, and is used only
        // until closeAll.
        auto owned = std::make_unique<OfferPopup>(offers(c.count), c.selected);
        OfferPopup& popup = *owned;
        // Shown as the popup manager shows it (every child of a shown sprite is shown).
        ASSERT_TRUE(PopupManager::findInstance()->showPopup(std::move(owned), true, true));
        EXPECT_EQ(popup.getPopupKind(), 141);
        EXPECT_EQ(static_cast<int>(popup.offers().size()), c.shown);
        for (int i = 1; i <= OfferPopup::kMaxOffers; ++i) {
            const bool filled = i <= c.shown;
            EXPECT_EQ(slot(popup, i)->isVisible(), filled) << c.count << " slot " << i;
            EXPECT_EQ(popup.item(i - 1) != nullptr, filled) << c.count << " slot " << i;
            if (filled) {
                EXPECT_EQ(slot(popup, i)->getChildByName("marker")->isVisible(), i - 1 == c.selected) << i;
                EXPECT_EQ(popup.item(i - 1)->getParent(), slot(popup, i));
                EXPECT_EQ(popup.item(i - 1)->getOwnerClip()->findTextField("stat_name")->getText(),
                          popup.offers()[static_cast<size_t>(i - 1)]->getNameString());
            }
        }
        // Skips -1 and the empty popup, where index 0 has no filled slot to read.
        if (c.selected >= 0 && c.selected < c.shown) {
            EXPECT_EQ(slot(popup, c.selected + 1)->findTextField("marker_text")->getText(), String("Best offer"));
        }
        PopupManager::findInstance()->closeAll();
    }
}

TEST_F(OfferPopupTest, RefreshLaysTheItemsOutAgainAndARefusedItemDoesNothing) {
    OfferPopup popup(offers(2), 0);
    ASSERT_NE(popup.refreshButton(), nullptr);
    const GameButton* before = popup.item(0);
    popup.onButtonPressed(*popup.refreshButton());
    // One press gives 2, so the layout made before the press is counted too.
    EXPECT_EQ(popup.refreshes(), 2);
    ASSERT_NE(popup.item(0), nullptr);
    // The old item is only compared by address and never read, since the refresh has replaced it.
    EXPECT_NE(popup.item(0), before);
    // No purchase service takes the row: nothing happens, the popup stays.
    ASSERT_EQ(getPurchaseManager(), nullptr);
    popup.onButtonPressed(*popup.item(1));
    EXPECT_EQ(popup.purchasesStarted(), 0);
    EXPECT_FALSE(popup.isClosing() || popup.isClosed());
    // Another id does nothing either.
    popup.onActionButton(nullptr, 7);
    EXPECT_EQ(popup.refreshes(), 2);
    // It answers as the rewarded-rows popup and consumes every touch.
    EXPECT_TRUE(popup.closesOnOutsideTap());
    EXPECT_TRUE(popup.keepsHomeBarVisible());
    EXPECT_FALSE(popup.keepsHomeElementsVisible());
    TouchEvent touch;
    touch.touchId = 1;
    // Far to the left of the stage, so the touch is consumed wherever it lands.
    touch.x = -5000.0f;
    EXPECT_TRUE(popup.onTouchBegin(touch));
}

} // namespace
} // namespace ql
