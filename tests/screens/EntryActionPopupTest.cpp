// The entry action popup (kind 96) over a home with its limited event: opened by kind, what it shows, the
// action button locked while no unit is left, and its press on the stage: the purchase command (540) the
// peer reads off the wire, the resource popup when gems are short, a refusal's text otherwise; each press
// closes the popup.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AppFixtures.h"
#include "ModelPopupsFixture.h"
#include "PopupTestSupport.h"
#include "app/HomeMode.h"
#include "home/HomeModel.h"
#include "home/PlayerState.h"
#include "screens/messages/EntryActionPopup.h"
#include "screens/messages/MessagePopupParts.h"
#include "screens/rewards/ConfirmAction.h"
#include "ui/Button.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/TextField.h"

namespace ql {
namespace {

namespace eap = entry_action_popup;

// The limited event: table-49 row 1, enabled, prices 30 then 60, `bought` units bought, `stock` in stock.
struct EventSetup {
    bool present = true;
    bool enabled = true;
    int32_t bought = 0;
    int32_t stock = 10;
    int32_t unit = 4;   // value 10039
    int32_t status = 3; // value 28
    int32_t balance = 100;
};

class EntryActionPopupTest : public test::PopupStage<test::WithScreensKinds<test::ModelPopupsFixture>>,
                             protected test::OwnHomeModes, protected test::PeerSession {
protected:
    void SetUp() override {
        PopupStage::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        openPeerSession();
        texts = test::memoryTexts({{eap::kTitleKey, "Buy <COUNT>"}, {eap::kCountKey, "<COUNT> left"},
                                   {eap::kInfoKey, "Info"}, {"TID_ENTRY_ACTION_REFUSED_3", "Refused: <RESULT>"},
                                   {eap::kResultKey, "too few"}});
    }
    void TearDown() override {
        texts.reset();
        leaveOwnHome();
        closePeerSession();
        PopupStage::TearDown();
    }
    HomeMode* runHome(const EventSetup& e) {
        return runOwnHome(
            [e](HomeSettings&, HomeModel& model) {
                model.configValues.push_back(ConfigValue{eap::kUnitValue, e.unit});
                model.configValues.push_back(ConfigValue{eap::kStatusValue, e.status});
                if (!e.present) {
                    return;
                }
                auto event = std::make_unique<HomeModelItem>();
                event->head = {1, 20, 0, 0, 0};
                event->beforeFlag[0] = e.enabled ? 1 : 0;
                event->boughtCount() = e.bought;
                event->stock() = e.stock;
                event->priceLadder = std::make_unique<std::vector<int32_t>>(std::vector<int32_t>{30, 60});
                model.events.push_back(std::move(event));
            },
            nullptr, 2, [e](PlayerState& player) { player.balance = e.balance; });
    }
    EntryActionPopup* openByKind() {
        std::unique_ptr<Popup> made = PopupKindRegistry::instance().create(eap::kKind);
        auto* popup = queryPopupInterface<EntryActionPopup>(made.get());
        EXPECT_NE(popup, nullptr);
        if (popup == nullptr) {
            return nullptr;
        }
        EXPECT_TRUE(popups->showPopup(std::move(made), false, true, false));
        settle();
        return popup;
    }
    std::string textOf(EntryActionPopup& popup, const char* name) {
        TextField* field = messagePopupText(popup, name);
        return field != nullptr ? std::string(field->getText().c_str()) : std::string("<none>");
    }

    std::unique_ptr<test::MemoryTexts> texts;
};

TEST_F(EntryActionPopupTest, OpenedByKindItShowsTheLimitedEvent) {
    ASSERT_NE(runHome({}), nullptr);
    EntryActionPopup* popup = openByKind();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(textOf(*popup, "title"), "Buy 4");
    EXPECT_EQ(textOf(*popup, eap::kCountField), "2 left");
    EXPECT_EQ(textOf(*popup, eap::kItemsField), "a\nb") << "table-49 row 1's texts";
    ASSERT_EQ(popup->items().size(), 2u);
    EXPECT_FALSE(messagePopupClip(*popup)->getChildByName(eap::kLevelField)->isVisible());
    MovieClip* status = messagePopupClip(*popup)->findMovieClip(eap::kStatusChild);
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->getCurrentFrame(), status->getFrameIndexByLabel(eap::kStatusOn));
    ASSERT_NE(popup->actionButton(), nullptr);
    EXPECT_EQ(std::string(popup->actionButton()->getLastLabelText().c_str()), "30");
    EXPECT_FALSE(popup->actionButton()->isLocked());
    EXPECT_EQ(std::string(popup->infoButton()->getLastLabelText().c_str()), "Info");
    tap(*popup->infoButton());
    EXPECT_FALSE(test::closingOrGone(*popups, popup)) << "the info button's id does nothing";
}

// On top of the popup stack it answers the home screen's questions: the counter badges stay, the group area
// goes, and of the side badges only order index 1 stays.
TEST_F(EntryActionPopupTest, OnTopItKeepsTheBadgesAndTheFirstSideBadgeAndHidesTheGroupArea) {
    ASSERT_NE(runHome({}), nullptr);
    EntryActionPopup* popup = openByKind();
    ASSERT_NE(popup, nullptr);
    const Popup* top = popups->getTopPopup();
    ASSERT_EQ(top, popup);
    EXPECT_TRUE(top->homeShowsBadges());
    EXPECT_FALSE(top->homeShowsGroupArea());
    const struct {
        int orderIndex;
        bool shown;
    } sideBadges[] = {{-1, false}, {0, false}, {1, true}, {2, false}, {5, false}};
    for (const auto& c : sideBadges) {
        EXPECT_EQ(top->homeShowsSideBadge(c.orderIndex), c.shown) << c.orderIndex;
        EXPECT_EQ(top->allowsHomeElement(c.orderIndex), c.shown) << c.orderIndex;
    }
}

// The action button is locked without units left (no event, a disabled one, every unit bought) and
// unlocked once there are.
TEST_F(EntryActionPopupTest, TheActionButtonIsLockedWhileNoUnitIsLeft) {
    const struct {
        const char* name;
        EventSetup setup;
        bool locked;
    } cases[] = {
        {"units left", {}, false},
        {"no event", {.present = false}, true},
        {"disabled", {.enabled = false}, true},
        {"all bought", {.bought = 2}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        leaveOwnHome();
        ASSERT_NE(runHome(c.setup), nullptr);
        EntryActionPopup* popup = openByKind();
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->actionButton()->isLocked(), c.locked);
        popup->close();
        frames(2);
    }
}

// A press: allowed, the purchase command goes to the server; gems short, the resource popup opens and this
// popup closes all the same; any other refusal shows its text with the result word replaced.
TEST_F(EntryActionPopupTest, ThePressBuysOpensTheResourcePopupOrTellsTheRefusal) {
    HomeMode* home = runHome({});
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(EntryActionPopup::check(home), 0);
    EntryActionPopup* popup = openByKind();
    ASSERT_NE(popup, nullptr);
    tap(*popup->actionButton());
    frames(2);
    EXPECT_TRUE(test::closingOrGone(*popups, popup));
    // The home stands still under the system alert the sample game start leaves up: answered, the queued
    // command runs at the home's next ticks.
    for (int i = 0; i < 3 && game.hasSystemAlert(); ++i) {
        game.onAlertButton(0);
    }
    for (int i = 0; i < 5; ++i) {
        home->updateLogicOnly(0.1f);
    }
    home->sendPendingCommands(false);
    EXPECT_EQ(home->context()->getModel()->findLimitedEvent()->getBoughtCount(), 1) << "the home ran the purchase";
    peer.waitFor([](const PeerStats& s) { return !s.commandTypes.empty(); }, 3000);
    EXPECT_EQ(peer.stats().commandTypes, (std::vector<int32_t>{540}));

    leaveOwnHome();
    home = runHome({.balance = 10});
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(EntryActionPopup::check(home), eap::kNotEnough);
    popup = openByKind();
    ASSERT_NE(popup, nullptr);
    const bool shopMade = PopupKindRegistry::instance().canCreate(ConfirmAction::kShopPopupKind);
    tap(*popup->actionButton());
    frames(2);
    EXPECT_TRUE(test::closingOrGone(*popups, popup));
    EXPECT_EQ(popups->findPopupByType(ConfirmAction::kShopPopupKind) != nullptr, shopMade);

    leaveOwnHome();
    home = runHome({.stock = 1});
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(EntryActionPopup::check(home), 3);
    popup = openByKind();
    ASSERT_NE(popup, nullptr);
    const int before = popups->liveFloatingTexts();
    tap(*popup->actionButton());
    EXPECT_EQ(popups->liveFloatingTexts(), before + 1);
    const FloatingTextSlot* shown = popups->findFloatingTextSlot(String("Refused: too few"));
    EXPECT_TRUE(shown != nullptr && shown->clip != nullptr);
    frames(2);
    EXPECT_TRUE(test::closingOrGone(*popups, popup));
}

} // namespace
} // namespace ql
