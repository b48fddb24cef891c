// The reward popups the home opens and the claim they make, the bundle popup and the popup contents that
// show reward views, over the sample content.
#include "screens/rewards/RewardViews.h"

#include "app/HomeModelViews.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "LogCapture.h"
#include "ModelPopupsFixture.h"
#include "ReadyHome.h"
#include "TestSupport.h"
#include "app/CardVisual.h"
#include "app/GameInstance.h"
#include "app/HomeScreen.h"
#include "app/HomeScreenHolder.h"
#include "app/NotificationOpening.h"
#include "app/PopupContents.h"
#include "screens/rewards/ActionConfirmPopup.h"
#include "screens/rewards/OfferPrices.h"
#include "screens/rewards/RewardBundlePopup.h"
#include "screens/rewards/RewardScreens.h"
#include "home/HomeSettings.h"
#include "core/LocalizedText.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "data/rows/Table02Data.h"
#include "data/rows/Table23Data.h"
#include "home/HomeCommands.h"
#include "home/IndexedValueTable.h"
#include "app/ModelViewportDisplay.h"
#include "core/Vector3.h"
#include "scene3d/ModelHolder.h"
#include "ui/ClipFile.h"
#include "ui/PopupManager.h"
#include "ui/PriceText.h"
#include "ui/Button.h"
#include "ui/ScreenWidgets.h"
#include "ui/TouchDispatcher.h"
#include "ui/TextField.h"

namespace ql {
namespace {

using test::InstalledTexts;
using test::KeyTexts;
using test::addItemBundle;
using test::named;
using test::playerOf;
using test::ReadyHome;
using test::payload;
using test::text;


class RewardPopupsTest : public test::ModelPopupsFixture {
protected:
    static void SetUpTestSuite() {
        ModelPopupsFixture::SetUpTestSuite();
        installRewardViews();
        registerClipFileKind(); // the bundle's confirm popup loads its clip file, as in the home
    }
};

TEST_F(RewardPopupsTest, AnItemRewardIsMarkedByAnOpenBundleAndHintedWhenNotHeld) {
    const GameData* bow = named(29, "bow");
    ASSERT_NE(bow, nullptr);
    const struct {
        bool bundle, consumed;
        int32_t second;
        bool held;
        bool marked, hinted;
    } cases[] = {
        {true, false, 0, false, true, true},
        {true, false, 1, false, false, true},  // the popup's second int must be 0
        {true, true, 0, true, false, false},   // a consumed bundle is not open
        {false, false, 0, true, false, false},
    };
    for (const auto& c : cases) {
        ReadyHome home([&](HomeSettings& settings, HomeModel&) {
            if (c.bundle) {
                addItemBundle(settings, 7, bow, c.consumed);
            }
        });
        if (c.held) {
            playerOf(home).setListValue(0, bow, 1, 0);
        }
        ItemRewardPopup popup(bow, 3, c.second, true, home.mode.get());
        EXPECT_EQ(popup.getKind(), 98);
        EXPECT_EQ(popup.isMarked(), c.marked) << c.bundle << c.second << c.held;
        EXPECT_EQ(text(popup.text()), c.marked ? "Also in an open offer" : "A new item");
        EXPECT_EQ(!popup.hint().isEmpty(), c.hinted);
        if (c.hinted) {
            EXPECT_EQ(text(popup.hint()), "bow");
        }
        // The reward {kind 2, amount 1, {type 26, 1, the item}} in mode 0 and again in mode 4.
        ASSERT_NE(popup.mainView(), nullptr);
        ASSERT_NE(popup.secondView(), nullptr);
        EXPECT_EQ(popup.secondView()->mode(), 4);
        const RewardSlot& slot = *popup.mainView()->item().slot;
        EXPECT_EQ(slot.kindAmount->kind, 2);
        EXPECT_EQ(slot.kindAmount->amount, 1);
        EXPECT_EQ(slot.reward->type, 26);
        EXPECT_EQ(slot.reward->row, bow);
        EXPECT_EQ(slot.reward->extra, bow->getRowIndex()) << "the item also by its row index";
        EXPECT_EQ(popup.mainView()->amount(), 1);
    }
    ReadyHome home(nullptr);
    ItemRewardPopup single(bow, 3, 0, false, home.mode.get());
    EXPECT_EQ(single.secondView(), nullptr) << "a layout without a second area";
}

TEST_F(RewardPopupsTest, ConfirmingClaimsTheEntryOnceAndRefreshesTheHome) {
    ReadyHome home(nullptr);
    HomeScreenHolder* holder = home.mode->controller();
    ASSERT_NE(holder, nullptr);
    const int refreshes = holder->homeRefreshes;
    auto owned = std::make_unique<ItemRewardPopup>(named(29, "bow"), 12, 0, true, home.mode.get());
    ItemRewardPopup* popup = owned.get();
    ASSERT_TRUE(popups->showPopup(std::move(owned)));
    popup->onButtonPressed(*popup->confirmButton()); // the first dialog button goes straight to confirm
    popup->onConfirm();                              // a second confirm issues nothing more
    EXPECT_EQ(popup->commandsIssued(), 1);
    ASSERT_EQ(home.mode->pendingCount(), 1u);
    const Command& claim = *home.mode->logic().getCommandManager().getPending()[0];
    EXPECT_EQ(claim.getType(), ValueCommand::kType);
    EXPECT_EQ(static_cast<const ValueCommand&>(claim).getInt(0), 12);
    EXPECT_EQ(holder->homeRefreshes, refreshes + 1);
    EXPECT_TRUE(popup->isFinished());
    closeAll();

    auto other = std::make_unique<ItemRewardPopup>(named(29, "bow"), 13, 0, true, home.mode.get());
    ItemRewardPopup* cancelled = other.get();
    ASSERT_TRUE(popups->showPopup(std::move(other)));
    cancelled->onButtonPressed(*cancelled->cancelButton());
    EXPECT_TRUE(cancelled->isFinished());
    EXPECT_EQ(cancelled->commandsIssued(), 0);
    EXPECT_EQ(home.mode->pendingCount(), 1u);
}

TEST_F(RewardPopupsTest, ASlotRewardShowsACopyOfItsSlot) {
    const GameData* bow = named(29, "bow");
    ReadyHome home([&](HomeSettings& settings, HomeModel&) { addItemBundle(settings, 7, bow); });
    const struct {
        int32_t type;
        const GameData* row;
        bool marked;
        const char* text;
    } cases[] = {{26, bow, true, "Also in an open offer"}, {26, nullptr, false, "A reward"}, {6, bow, false, "A reward"}};
    for (const auto& c : cases) {
        RewardSlot slot;
        slot.setKindAmount(std::make_unique<KindAmount>(3, 40));
        slot.setReward(std::make_unique<RewardEntry>(c.type, 40, const_cast<GameData*>(c.row), 0));
        SlotRewardPopup popup(slot, 5, 0, home.mode.get());
        EXPECT_EQ(popup.isMarked(), c.marked) << c.type;
        EXPECT_EQ(text(popup.text()), c.text);
        ASSERT_NE(popup.secondView(), nullptr);
        EXPECT_EQ(popup.secondView()->mode(), 3);
        EXPECT_TRUE(popup.mainView()->item().slot->equals(slot));
        EXPECT_NE(popup.mainView()->item().slot.get(), &slot);
        EXPECT_EQ(popup.mainView()->amount(), 40) << "the slot's kind amount";
    }
}

// The bundle's slots flash white together as its popup opens: the added colour rises to the amplitude at the
// middle of the flash and is gone at its end; later frames leave them alone.
TEST_F(RewardPopupsTest, ABundlePopupsSlotsFlashTogetherAsItOpens) {
    RewardBundle bundle;
    bundle.rewards.add(new RewardEntry(6, 250, nullptr, 0));
    bundle.rewards.add(new RewardEntry(6, 20, nullptr, 0));
    BundleAction action(bundle, 1);
    RewardBundleView* view = action.rewardView();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->viewCount(), 2);
    const int peak = static_cast<int>(BundleAction::kRevealFlashAmplitude * 255.0f);
    const struct {
        float dt;
        int addRed;
    } frames[] = {{BundleAction::kRevealFlashSeconds * 0.5f, peak},
                  {BundleAction::kRevealFlashSeconds * 0.5f + 0.01f, 0},
                  {0.1f, 0}};
    for (const auto& frame : frames) {
        action.update(frame.dt);
        for (int i = 0; i < view->viewCount(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(view->viewAt(i)->getColorTransform().addRed, frame.addRed, 1);
            EXPECT_EQ(view->viewAt(i)->getColorTransform().addBlue, view->viewAt(i)->getColorTransform().addRed);
        }
    }
    EXPECT_EQ(action.revealFlash().time, 0.0f);
}

TEST_F(RewardPopupsTest, ABundlePopupShowsOneRewardViewPerEntry) {
    RewardBundle bundle;
    bundle.kind = 14;
    bundle.rewards.add(new RewardEntry(6, 250, nullptr, 0));
    bundle.rewards.add(new RewardEntry(3, 1, const_cast<GameData*>(named(16, "archer")), 0));
    BundleAction action(bundle, 1);
    RewardBundleView* view = action.rewardView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(text(view->clipName()), RewardBundleView::kKind14ClipName);
    ASSERT_EQ(view->viewCount(), 2);
    // The character (a featured type) is listed ahead of the currency that arrived first.
    EXPECT_EQ(view->viewAt(1)->item().slot->getReward()->type, 6);
    EXPECT_EQ(view->viewAt(1)->amount(), 250);
    EXPECT_EQ(view->viewAt(0)->item().slot->getReward()->row, named(16, "archer"));
    EXPECT_FLOAT_EQ(view->viewAt(0)->getX(), -view->viewAt(1)->getX()) << "centred in one row";
    bundle.kind = 4;
    EXPECT_EQ(text(createRewardItemView(bundle)->clipName()), RewardBundleView::kClipName);
}

// The bundle popup's title: a single item of a kind -1 bundle names the item, else the bundle's own title;
// the default title stands when that resolves empty.
TEST_F(RewardPopupsTest, ABundlePopupTakesItsTitleFromTheBundleOrTheDefault) {
    const InstalledTexts texts({{"TID_POPUP_DEFAULT_ITEM_TITLE", String("<NAME>'s own")},
                                {"TID_POPUP_ITEM_TITLE", String("An item")},
                                {"TID_POPUP_REWARD_TITLE", String("Rewards")}});
    GameData* bow = const_cast<GameData*>(named(29, "bow"));
    ASSERT_NE(bow, nullptr);
    ASSERT_FALSE(isOwnersDefaultItem(bow)); // the sample items have no owning character
    const struct {
        int32_t kind;
        int entries;
        GameData* item;
        int32_t titleKind;
        const char* titleText;
        const char* expected;
    } cases[] = {
        {-1, 1, bow, 2, "", "An item"},         // an item that is not its owner's default item
        {-1, 1, nullptr, 0, "Pack", "Pack"},    // no item row: the bundle's title
        {14, 1, bow, 0, "Pack", "Pack"},        // not kind -1
        {-1, 2, bow, 0, "Two", "Two"},          // more than one entry
        {-1, 2, bow, 2, "", "Rewards"},         // an empty title: the default one
    };
    for (const auto& c : cases) {
        RewardBundle bundle;
        bundle.kind = c.kind;
        for (int n = 0; n < c.entries; ++n) {
            bundle.rewards.add(new RewardEntry(4, 1, c.item, 0));
        }
        bundle.title = std::make_unique<LocalizedText>(c.titleKind, String(c.titleText));
        BundleContent content(bundle);
        EXPECT_FALSE(content.setTitle(nullptr)) << c.titleText;
        ActionConfirmPopup popup(BundleAction::kLayout, c.entries, std::make_unique<BundleAction>(bundle, 1));
        const auto& action = static_cast<const BundleAction&>(popup.action());
        ASSERT_NE(action.title(), nullptr);
        EXPECT_EQ(text(action.title()->getText()), c.expected) << c.kind << " " << c.entries << " " << c.titleText;
    }
}

// One reward shown alone: a copy of it in a slot view of layout 3, its title and the amount in its detail
// text; a bundle list puts its title (its own text, else the fallback) over the bundle's reward views.
TEST_F(RewardPopupsTest, ARewardEntryAndABundleListFillThePopupsFields) {
    const InstalledTexts texts({{"TID_POPUP_ENTRY_TITLE", String("Yours")},
                                {"TID_POPUP_ENTRY_DETAIL", String("<AMOUNT> for you, <AMOUNT>")},
                                {"TID_POPUP_REWARD_TITLE", String("Rewards")}});
    GameData* bow = const_cast<GameData*>(named(29, "bow"));
    ASSERT_NE(bow, nullptr);
    {
        RewardEntry entry(4, 250, bow, 7);
        RewardEntryContent content(entry, 3, 4, 5);
        entry.value = 9; // the content shows its own copy
        ASSERT_NE(content.view(), nullptr);
        EXPECT_EQ(content.getView(), content.view());
        const auto* view = dynamic_cast<const RewardSlotView*>(content.view());
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->mode(), RewardEntryContent::kViewLayout);
        EXPECT_EQ(view->item().value, 250);
        EXPECT_EQ(content.entry(), &entry);
        EXPECT_EQ(content.copy()->row, bow);
        EXPECT_EQ(content.confirmValue(0) + content.confirmValue(1) + content.confirmValue(2), 12);
        TextField field;
        EXPECT_TRUE(content.setTitle(&field));
        EXPECT_EQ(text(field.getText()), "Yours");
        EXPECT_TRUE(content.setTitle(nullptr));
        content.setDetailText(field);
        EXPECT_EQ(text(field.getText()), "250 for you, 250");
        applyPopupTitle(content, field);
        EXPECT_EQ(text(field.getText()), "Yours");
        // The family's further queries answer the same for the reward entry's content.
        const PopupContent& asked = content;
        const bool flags[] = {asked.flagQuery8(),  asked.flagQuery10(), asked.flagQuery21(), asked.flagQuery23(),
                              asked.flagQuery24(), asked.flagQuery25(), asked.flagQuery26(), asked.flagQuery27(),
                              asked.flagQuery30(), asked.flagQuery31(), asked.flagQuery32()};
        const bool expectedFlags[] = {true, false, true, true, true, false, false, true, false, true, false};
        EXPECT_TRUE(std::equal(std::begin(flags), std::end(flags), std::begin(expectedFlags)));
        EXPECT_EQ(asked.countQuery(), 0);
        EXPECT_EQ(asked.indexQuery(), -1);
        EXPECT_TRUE(asked.textQuery().isEmpty());
    }
    const struct {
        int32_t titleKind;
        const char* titleText;
        int entries;
        const char* expected;
    } cases[] = {{0, "Pack", 2, "Pack"}, {2, "", 1, "Rewards"}, {-1, nullptr, 3, "Rewards"}};
    for (const auto& c : cases) {
        RewardBundle bundle;
        for (int n = 0; n < c.entries; ++n) {
            bundle.rewards.add(new RewardEntry(4, n + 1, bow, 0));
        }
        if (c.titleText != nullptr) {
            bundle.title = std::make_unique<LocalizedText>(c.titleKind, String(c.titleText));
        }
        Sprite clip;
        {
            BundleListContent content(bundle);
            content.fillBody(clip);
            content.fillBody(clip); // a second fill replaces the first
            ASSERT_NE(content.titleField(), nullptr);
            EXPECT_EQ(text(content.titleField()->getText()), c.expected);
            ASSERT_EQ(content.views().size(), 1u);
            const auto* views = dynamic_cast<const RewardBundleView*>(content.views()[0].get());
            ASSERT_NE(views, nullptr);
            EXPECT_EQ(views->viewCount(), c.entries);
            EXPECT_EQ(clip.getNumChildren(), 2);
            EXPECT_EQ(content.views()[0]->getParent(), &clip);
        }
        EXPECT_EQ(clip.getNumChildren(), 0) << "the content takes its fields with it";
    }
}

// The bundle's confirm popup shows its title except for a kind-5 bundle and a main offer (presentation mode 1 or 2),
// and lays its entries out by the popup's display mode.
TEST_F(RewardPopupsTest, ABundlePopupHidesItsTitleForKindFiveAndMainOffers) {
    struct Case {
        int32_t kind, presentation;
        bool titleShown;
    };
    for (const Case& c : {Case{0, 0, true}, Case{3, 0, true}, Case{14, 3, true}, Case{5, 0, false},
                          Case{0, 1, false}, Case{4, 2, false}}) {
        RewardBundle bundle;
        bundle.kind = c.kind;
        bundle.m = c.presentation;
        bundle.rewards.add(new RewardEntry(3, 1, nullptr, -1));
        bundle.rewards.add(new RewardEntry(8, 1, nullptr, -1));
        ActionConfirmPopup popup(BundleAction::kLayout, 2, std::make_unique<BundleAction>(bundle, 1));
        const auto& action = static_cast<const BundleAction&>(popup.action());
        ASSERT_NE(action.title(), nullptr);
        EXPECT_EQ(action.title()->isVisible(), c.titleShown) << "kind " << c.kind << " presentation " << c.presentation;
        ASSERT_EQ(action.rewardView()->viewCount(), 2);
        EXPECT_EQ(action.rewardView()->getParent(), popup.getClip()) << "the views are the popup's content";
        EXPECT_EQ(action.rewardView()->viewAt(0)->mode(), 28) << "the featured first entry";
        EXPECT_EQ(action.rewardView()->viewAt(1)->mode(), c.kind == 5 ? 30 : 29);
    }
}
// The bundle's confirm button is the offer's price tag: its status when sold out or not available, nothing
// for a store product the store does not list, the free label, or the amount child of its price kind.
TEST_F(RewardPopupsTest, TheBundleConfirmButtonShowsTheOffersPriceTag) {
    const InstalledTexts texts({{offer_prices::kSoldOutKey, String("Sold out")},
                                {offer_prices::kClaimedKey, String("Claimed")},
                                {offer_prices::kUnavailableKey, String("Not now")},
                                {price_text::kFreeKey, String("Free")}});
    // A store product of the kind an offer sells (product kind 6) for the while of the test.
    auto* product = const_cast<Table02Data*>(static_cast<const Table02Data*>(named(2, "offer_gems")));
    ASSERT_NE(product, nullptr);
    const int32_t productKind = product->category;
    product->category = 6;
    namespace pt = price_tag;
    struct Case {
        const char* what;
        int32_t kind, price;
        bool soldOut, hidden;
        int32_t productIndex;
        const char* child; // "" for none
        const char* text;
    } cases[] = {
        {"a sold-out offer", 0, 50, true, false, -1, pt::kStatus, "Sold out"},
        {"a claimed free offer", 0, 0, true, false, -1, pt::kStatus, "Claimed"},
        {"a restricted offer that is not of kind 5", 0, 50, false, true, -1, pt::kStatus, "Not now"},
        {"a store offer without a product", 4, 3, false, false, -1, pt::kStatus, "Not now"},
        {"a store offer the store does not list", 4, 3, false, false, product->getRowIndex(), "", ""},
        {"a free offer", 0, 0, false, false, -1, pt::kFree, "Free"},
        {"price kind 1", 1, 150, false, false, -1, pt::kKind1Amount, "150"},
        {"price kind 3", 3, 160, false, false, -1, pt::kKind3Amount, "160"},
        {"price kind 5", 5, 12345, false, false, -1, pt::kKind5Amount, "12345"},
        {"a plain priced offer", 0, 80, false, false, -1, pt::kMainAmount, "80"},
    };
    for (const Case& c : cases) {
        RewardBundle bundle;
        bundle.kind = c.kind;
        bundle.count = c.price;
        bundle.flag = c.soldOut;
        bundle.f2 = c.hidden;
        bundle.sourceRowIndex.set(c.productIndex);
        bundle.rewards.add(new RewardEntry(1, 10, nullptr, 0));
        ActionConfirmPopup popup(BundleAction::kLayout, 1, std::make_unique<BundleAction>(bundle, 1));
        ASSERT_NE(popup.confirmButton(), nullptr) << c.what;
        MovieClip* tag = static_cast<GameButton*>(popup.confirmButton())->clip();
        ASSERT_NE(tag, nullptr) << c.what;
        std::string shownChild;
        std::string shownText;
        for (const char* name : pt::kHighlightChildren) {
            MovieClip* child = tag->findMovieClip(name);
            if (child != nullptr && child->isVisible()) {
                shownChild += shownChild.empty() ? name : std::string(" ") + name;
                shownText = text(child->findTextField(pt::kText)->getText());
            }
        }
        EXPECT_EQ(shownChild, c.child) << c.what;
        EXPECT_EQ(shownText, c.text) << c.what;
        const auto& action = static_cast<const BundleAction&>(popup.action());
        EXPECT_TRUE(action.confirmReady()) << c.what;
        EXPECT_FALSE(action.refreshesEverySecond()) << c.what;
    }
    // Without a clip the tag is not filled: a store offer's button is decorated again every second, any
    // other offer's is ready.
    for (const int32_t kind : {4, 0}) {
        RewardBundle bundle;
        bundle.kind = kind;
        bundle.count = 5;
        BundleAction action(bundle, 1);
        action.decorateConfirmButton(nullptr);
        EXPECT_EQ(action.refreshesEverySecond(), kind == 4) << kind;
    }
    product->category = productKind;
}

TEST_F(RewardPopupsTest, ABundleAlreadyShownQueuesNoFollowUp) {
    ReadyHome home(nullptr);
    RewardBundle bundle;
    bundle.d = 2;
    EXPECT_TRUE(openRewardBundlePopup(&bundle, 1, true, home.mode.get()));
    EXPECT_EQ(home.mode->pendingCount(), 0u);
    EXPECT_FALSE(openRewardBundlePopup(nullptr, 1, true, home.mode.get()));
    EXPECT_FALSE(queueSetStateCommand(3, 2, 2, 9, home.mode.get()));
    EXPECT_TRUE(queueSetStateCommand(3, 1, 2, 9, home.mode.get()));
    EXPECT_EQ(home.mode->pendingCount(), 1u);
}

} // namespace
} // namespace ql
