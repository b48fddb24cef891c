/*
 * Drives the shop shelf popup through the popup manager on a stage: purchases, the toggle for new
 * offers, the search field, the links in the info text and the registration of its kind. The
 * fixture puts the process-wide pieces in place (main stage, manager, link opener and, if the font
 * file opens, a font) and takes them away again. Popups advance when run() steps the manager,
 * which is how flying pieces reach the bag and how a closed shelf goes away. Presses and taps are
 * handed straight to the objects, without a touch dispatcher.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "port/input/KeyInput.h"
#include "text/Font.h"
#include "text/FontManager.h"
#include "text/GlyphCache.h"
#include "ui/CheckButton.h"
#include "ui/ConnectionPopup.h"
#include "ui/CostBubbles.h"
#include "ui/InputField.h"
#include "ui/LinkTextField.h"
#include "ui/MovieClip.h"
#include "ui/PartsAnimator.h"
#include "ui/PopupKinds.h"
#include "ui/PopupManager.h"
#include "ui/ShopShelfPopup.h"
#include "ui/Stage.h"

namespace ql::test {
namespace {

constexpr const char kSans[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A stage with the popup manager on it and, when DejaVu Sans is installed, a registered font.
class ShopShelfTest : public ::testing::Test {
protected:
    void SetUp() override {
        setMainStage(&stage);
        stage.setViewport(1136, 640);
        PopupManager::createInstance();
        popups = PopupManager::findInstance();
        stage.root().addChild(popups);
        // Opening the file just probes for it. Without it fonted stays false, the link test skips
        // itself and the others run without a font.
        if (FILE* f = std::fopen(kSans, "rb")) {
            std::fclose(f);
            if (GlyphCache::create(256, 256) != nullptr) {
                FontManager::create()->registerFont(Font::createFromFile(String(kSans), 14), String("ui"));
                // Set once both the glyph cache and the font manager have been made, so that
                // TearDown destroys them in just that case.
                fonted = true;
            }
        }
        // The opener captures the fixture, so TearDown has to clear it before the fixture is gone.
        // The addresses are recorded instead of being opened.
        setLinkOpener([this](const String& url) { opened.push_back(std::string(url.view())); });
    }
    void TearDown() override {
        setLinkOpener(nullptr);
        PopupManager::destroyInstance();
        stage.root().removeAllChildren();
        setMainStage(nullptr);
        if (fonted) {
            FontManager::destroy();
            GlyphCache::destroy();
        }
    }
    // The manager takes ownership; the returned pointer is good for as long as the manager keeps
    // the popup, so it must not be used once closeAll and the updates after it have run.
    ShopShelfPopup* open(int64_t coins) {
        auto popup = std::make_unique<ShopShelfPopup>(coins);
        ShopShelfPopup* raw = popup.get();
        EXPECT_TRUE(popups->showPopup(std::move(popup), true));
        return raw;
    }
    // Steps of 0.05 s: run(0.05f) makes a single update, run(1.0f) about twenty.
    void run(float seconds) {
        for (float t = 0; t < seconds; t += 0.05f) popups->update(0.05f);
    }
    Stage stage;
    PopupManager* popups = nullptr;
    bool fonted = false;
    std::vector<std::string> opened;
};

TEST_F(ShopShelfTest, BuyingPaysSendsThePiecesFlyingAndARefusalShowsWhatIsMissing) {
    ShopShelfPopup* shelf = open(200);
    EXPECT_EQ(playerWallet(), shelf);
    EXPECT_EQ(shelf->selectedOffer(), 0);
    EXPECT_EQ(shelf->priceField()->getText().view(), "120");
    // The chosen offer's picture: its three parts in the card's slots.
    ASSERT_NE(shelf->offerArt(), nullptr);
    EXPECT_EQ(shelf->offerArt()->partCount(), 3);
    MovieClip* slot = shelf->getClip()->findMovieClip("card_art")->findMovieClip(PartsAnimator::kSlotNames[1]);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->getNumChildren(), 1);
    EXPECT_EQ(shelf->walletField()->getText().view(), "200 coins");

    // Starting from 200 coins: offer 0 costs 120, leaving 80 coins and 5 items; a second one is
    // refused because 80 is less than 120; offer 2 costs 80 for 3 items, leaving 0 coins and 8
    // items; offer 1 is refused with an empty wallet. A refusal must leave both the coins and the
    // items as they were.
    struct Step {
        int tab;
        bool paid;
        int64_t coins;
        int owned;
        bool costBubble;
    } steps[] = {{0, true, 80, 5, false}, {0, false, 80, 5, true}, {2, true, 0, 8, false}, {1, false, 0, 8, true}};
    for (const Step& s : steps) {
        shelf->selectOffer(s.tab);
        EXPECT_EQ(shelf->selectedOffer(), s.tab);
        EXPECT_EQ(slot->getNumChildren(), 1) << s.tab; // the previous offer's parts went
        EXPECT_EQ(shelf->buy(), s.paid) << s.tab;
        EXPECT_EQ(shelf->coins(), s.coins) << s.tab;
        EXPECT_EQ(shelf->ownedItems(), s.owned) << s.tab;
        ASSERT_NE(shelf->bubble(), nullptr);
        // A refusal puts up the cost bubble and a payment a bubble of another type; the cast gives
        // null for that other type.
        EXPECT_EQ(dynamic_cast<ResourceCostBubble*>(shelf->bubble()) != nullptr, s.costBubble) << s.tab;
        EXPECT_EQ(shelf->bubble()->getParent(), &popups->layer(PopupManager::kLayerCount - 1)); // topmost layer
    }
    // Two purchases, newest first, in the receipts list.
    ASSERT_EQ(shelf->receiptCount(), 2);
    ScrollView* receipts = shelf->receiptsView();
    ASSERT_EQ(receipts->content().getNumChildren(), 2);
    auto* newest = static_cast<TextField*>(receipts->content().getChildAt(0));
    EXPECT_EQ(newest->getText().view(), "Card pack: 80 coins");
    EXPECT_FLOAT_EQ(receipts->content().getChildAt(1)->getY(), 16.0f);
    // An offer the wallet cannot pay shows its price in red.
    EXPECT_EQ(shelf->priceField()->getTextColour(), argbToRgba(price_text::kUnaffordable));
    // The pieces fly to the bag, which counts them as they arrive.
    EXPECT_GE(popups->flyingItemCount(), 1);
    run(0.05f);
    // Compares characters, not numbers, which works because the final count of 8 has a single
    // digit. After one update some pieces must still be on their way.
    EXPECT_LT(shelf->bagField()->getText().view().substr(0, 1), "8");
    run(6.0f);
    EXPECT_EQ(popups->flyingItemCount(), 0);
    EXPECT_EQ(shelf->bagField()->getText().view(), "8 in the bag");
    popups->closeAll();
    // The count is checked after a second of updates, which gives the closing shelf time to leave
    // the manager.
    run(1.0f);
    EXPECT_EQ(popups->getPopupCount(), 0);
    EXPECT_EQ(playerWallet(), nullptr); // the shelf was the wallet while it lived
}

TEST_F(ShopShelfTest, TheToggleFollowsTheSettingAndTheSearchShowsItsSelection) {
    ShopShelfPopup* shelf = open(50);
    ASSERT_NE(shelf->toggle(), nullptr);
    EXPECT_TRUE(shelf->notifiesNewOffers());
    // The toggle shows state 2 while the setting is on and state 1 while it is off.
    EXPECT_EQ(shelf->toggle()->getCurrentState(), 2);
    shelf->onButtonPressed(*shelf->toggle());
    EXPECT_FALSE(shelf->notifiesNewOffers());
    EXPECT_EQ(shelf->toggle()->getCurrentState(), 1);

    PanelInputField* search = shelf->search();
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->field()->getText().view(), "Search offers"); // the placeholder
    search->setActive(true);
    // The placeholder must not count as text: otherwise the inserted words would be joined to
    // "Search offers".
    search->view().insertText("golden gems");
    // Start 7, length 4: in "golden gems" the space is at index 6, so this selects "gems".
    search->view().select(7, 4);
    EXPECT_EQ(search->field()->getText().view(), "golden gems");
    EXPECT_EQ(search->field()->getSelectionStart(), 7);
    EXPECT_EQ(search->field()->getSelectionLength(), 4);
    search->setActive(false);
    EXPECT_EQ(search->field()->getSelectionLength(), 0);
}

TEST_F(ShopShelfTest, ATapOnALinkPartOpensItsCheckedAddress) {
    if (!fonted) {
        GTEST_SKIP() << "DejaVu Sans is not installed";
    }
    ShopShelfPopup* shelf = open(50);
    LinkTextField* info = shelf->infoText();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(shelf->linkParts(), 2);
    ASSERT_EQ(info->links().size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const TextLinkRange& link = info->links()[i];
        std::vector<QuadRect> rects;
        // Asks for the rectangle of one character just inside the link and taps its middle: with
        // left 10 and right 18 the tap is at x 14. The count is asserted because rects[0] is read
        // next.
        ASSERT_GT(info->rangeRects(link.start + 1, 1, rects), 0);
        EXPECT_TRUE(info->onTouchEndAt((rects[0].left + rects[0].right) / 2, (rects[0].top + rects[0].bottom) / 2));
    }
    EXPECT_EQ(opened, (std::vector<std::string>{shop_shelf::kTermsUrl, shop_shelf::kRefundUrl}));
    // Outside the links nothing opens.
    std::vector<QuadRect> rects;
    // The first character of the text lies before both links, so the same kind of tap must be
    // turned down.
    ASSERT_GT(info->rangeRects(0, 1, rects), 0);
    EXPECT_FALSE(info->onTouchEndAt((rects[0].left + rects[0].right) / 2, (rects[0].top + rects[0].bottom) / 2));
    EXPECT_EQ(opened.size(), 2u);
}

TEST_F(ShopShelfTest, TheKindIsRegisteredOnce) {
    registerStandardPopupKinds();
    // The repeated call must do no harm: the kind still opens, and still as a single shelf.
    registerStandardPopupKinds();
    EXPECT_TRUE(showPopupOfKind(kShopShelfPopupKind));
    auto* open = static_cast<ShopShelfPopup*>(popups->findPopupByType(kShopShelfPopupKind));
    ASSERT_NE(open, nullptr);
    EXPECT_FALSE(showPopupOfKind(kShopShelfPopupKind)); // one shelf at a time
    // The refused shelf took nothing of the open one's with it: its wallet and its toggle's setting.
    EXPECT_EQ(playerWallet(), open);
    // Sets the state from the setting again, so that the check does not just see what the toggle
    // already showed.
    open->toggle()->setStateFromSetting();
    EXPECT_EQ(open->toggle()->getCurrentState(), 2);
}

} // namespace
} // namespace ql::test
