// The home screen holder's own popups (automatic, offer, reward bundle), its reactions to the home logic's
// popup events and the home screen's visibility under popups.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/ModeScreenRoot.h"

#include "GamePopupsTest.h"
#include "ReadyHome.h"
#include "RecordingRewardViews.h"
#include "app/GameInstance.h"
#include "app/HomeScreenHolder.h"
#include "app/TeamDraftPopup.h"
#include "app/HomeScreen.h"
#include "app/LevelUpPopup.h"
#include "ui/ConnectionPopup.h"
#include "app/ListPopup.h"
#include "app/PendingLinkRequests.h"
#include "app/GroupState.h"
#include "app/HomeUiContext.h"
#include "app/TeamRoom.h"
#include "app/SoundManager.h"
#include "data/KeychainFlags.h"
#include "app/SystemAlerts.h"
#include "port/keychain/KeychainCache.h"
#include "port/keychain/MemoryKeychain.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/DataTables.h"
#include "TestSupport.h"
#include "data/GameData.h"
#include "ui/DisplayObject.h"
#include "ui/ClipWidget.h"
#include "ui/PopupManager.h"
#include "ui/Stage.h"
#include "home/HomeEntry.h"
#include "home/HomeContext.h"
#include "app/ModelEntryPopups.h"
#include "app/HomeScreen.h"

namespace ql {
namespace {

using test::GamePopupsTest;
using test::ReadyHome;

class Probe final : public Popup, public IPagedPopup {
public:
    using Popup::Popup;
    void* popupInterface(const PopupInterfaceTag& tag) override {
        return &tag == &IPagedPopup::kPopupInterface ? static_cast<IPagedPopup*>(this) : Popup::popupInterface(tag);
    }
    int pageCount() const override { return 2; }
    void refreshPage(int index, int reason) override { pages.push_back(index * 10 + reason); }
    void refresh() override { ++refreshes; }
    std::vector<int> pages;
    int refreshes = 0;
};

class HomeScreenHolderPopupsTest : public GamePopupsTest {
protected:
    Probe* show(int kind) { return showOwned(std::make_unique<Probe>(kind)); }
    void settle() { popups->update(0.016f); }
};

void addEvent(HomeModel& model, int32_t id, bool enabled, int32_t offers, int32_t state) {
    auto event = std::make_unique<HomeModelItem>();
    event->head[0] = id;
    event->head[4] = offers;
    event->middle[0] = state;
    event->beforeFlag[0] = enabled ? 1 : 0;
    model.events.push_back(std::move(event));
}

void addBundle(HomeSettings& settings, int32_t id, int32_t state, bool claimed = false) {
    auto bundle = std::make_unique<RewardBundle>();
    bundle->id = id;
    bundle->d = state;
    bundle->flag = claimed;
    settings.bundles.push_back(std::move(bundle));
}

TEST_F(HomeScreenHolderPopupsTest, ClosingTransientPopupsKeepsTheOthersAndTellsUnlessBitZero) {
    for (int flags : {0, 1}) {
        ReadyHome home(nullptr);
        HomeScreenHolder* holder = home.mode->controller();
        ASSERT_NE(holder, nullptr);
        Probe* paged = show(PopupManager::kPagedPopupKind);
        Probe* transientA = show(16);
        Probe* transientB = show(8);
        Probe* other = show(12);
        ASSERT_TRUE(paged && transientA && transientB && other);
        home.mode->transientPopupsOpen = true;
        const int texts = popups->liveFloatingTexts();
        const int refreshes = holder->screenRefreshes;
        const int badges = holder->homeScreen->badgeRefreshes;
        home.mode->getListener().closeTransientPopups(flags);
        EXPECT_TRUE(transientA->isClosed() || transientA->isClosing());
        EXPECT_TRUE(transientB->isClosed() || transientB->isClosing());
        EXPECT_FALSE(other->isClosed() || other->isClosing());
        EXPECT_EQ(paged->pages, (std::vector<int>{3, 13}));
        EXPECT_EQ(popups->liveFloatingTexts(), texts + (flags == 0 ? 1 : 0)) << flags;
        // Each of the two closed popups tells the home screen (a full refresh, its badge layer with it); the
        // listener refreshes the badge layer only.
        EXPECT_EQ(holder->screenRefreshes, refreshes + 2);
        EXPECT_EQ(holder->homeScreen->badgeRefreshes, badges + 3);
        EXPECT_FALSE(home.mode->transientPopupsOpen);
        popups->closeAll();
        settle();
    }
}

// A popup that opens or closes refreshes as the home's full refresh does: the top popup first, then the
// home screen, which closes its overlays.
TEST_F(HomeScreenHolderPopupsTest, AChangeOfThePopupStackClosesTheOverlaysAndRefreshesTheTopPopup) {
    ReadyHome home(nullptr);
    HomeScreenHolder* holder = home.mode->controller();
    ASSERT_NE(holder, nullptr);
    ASSERT_NE(holder->homeScreen, nullptr);
    HomeScreen& screen = *holder->homeScreen;
    Probe* below = show(12);
    ASSERT_NE(below, nullptr);
    struct Seen {
        int overlays, refreshes, topRefreshes;
    };
    auto seen = [&](const Probe* top) { return Seen{screen.overlayCloses, holder->screenRefreshes, top->refreshes}; };
    const Seen beforeShow = seen(below);
    Probe* top = show(13);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(screen.overlayCloses, beforeShow.overlays + 1);
    EXPECT_EQ(holder->screenRefreshes, beforeShow.refreshes + 1);
    EXPECT_EQ(below->refreshes, beforeShow.topRefreshes + 1) << "the popup on top before the new one";
    const Seen beforeClose = seen(top);
    top->close();
    for (int i = 0; i < 30 && !top->isClosed(); ++i) {
        top->update(0.016f);
    }
    ASSERT_TRUE(top->isClosed());
    EXPECT_EQ(screen.overlayCloses, beforeClose.overlays + 1);
    EXPECT_EQ(holder->screenRefreshes, beforeClose.refreshes + 1);
    EXPECT_EQ(top->refreshes, beforeClose.topRefreshes + 1) << "still the stack's top while it closes";
    popups->closeAll();
    settle();
}

TEST_F(HomeScreenHolderPopupsTest, GrantedRewardsOpenTheListPopupUnlessTheTopPopupOrTheConfigSaysNo) {
    const struct {
        int topKind; // 0: none
        bool quiet;  // bit 3 of configuration value 28
        bool opens;
    } cases[] = {{0, false, true}, {12, false, true}, {86, false, false}, {87, false, false}, {0, true, false}};
    for (const auto& c : cases) {
        ReadyHome home([&](HomeSettings& settings, HomeModel&) {
            if (c.quiet) {
                settings.addConfigValue(28, 1 << 3);
            }
        });
        HomeScreenHolder* holder = home.mode->controller();
        if (c.topKind != 0) {
            show(c.topKind);
        }
        const int changes = holder->modelChanges;
        home.mode->getListener().onRewardGranted(nullptr, 0, false);
        auto* list = dynamic_cast<ListPopup*>(popups->findPopupByType(ListPopup::kKind));
        EXPECT_EQ(list != nullptr, c.opens) << c.topKind << " " << c.quiet;
        if (list != nullptr) {
            EXPECT_EQ(list->listType(), ListPopup::kRewardListType);
        }
        EXPECT_EQ(holder->modelChanges, changes + 1);
        popups->closeAll();
        settle();
    }
}

TEST_F(HomeScreenHolderPopupsTest, ModelChangesRefreshTheListPairAndTheBattleEndPopups) {
    ReadyHome home(nullptr);
    Probe* detail = show(PopupManager::kCharacterPopupKind);
    Probe* battleEnd = show(PopupManager::kCharacterUpgradePopupKind);
    GameData row(nullptr);
    // (Every popup shown also refreshes the one on top before it: only the model's refreshes are counted.)
    HomeScreen& screen = *home.mode->controller()->homeScreen;
    int detailBefore = detail->refreshes;
    int battleEndBefore = battleEnd->refreshes;
    int panelsBefore = screen.panelRefreshes;
    home.mode->getListener().onModelChanged();
    EXPECT_EQ(detail->refreshes, detailBefore + 1);
    EXPECT_EQ(battleEnd->refreshes, battleEndBefore + 1);
    EXPECT_EQ(screen.panelRefreshes, panelsBefore + 1); // the panels only, no full refresh
    // The list popup's counters follow the model; the list itself is not refreshed.
    Probe* list = show(PopupManager::kListPopupKind);
    const int listBefore = list->refreshes;
    detailBefore = detail->refreshes;
    battleEndBefore = battleEnd->refreshes;
    home.mode->getListener().onModelChanged();
    EXPECT_EQ(list->refreshes, listBefore);
    EXPECT_EQ(detail->refreshes, detailBefore + 1);
    EXPECT_EQ(battleEnd->refreshes, battleEndBefore + 1);
    // A row panel's refresh reaches neither (the probe detail says no row).
    detailBefore = detail->refreshes;
    home.mode->getListener().refreshRowPanel(&row);
    EXPECT_EQ(detail->refreshes, detailBefore);
    EXPECT_EQ(battleEnd->refreshes, battleEndBefore + 1);
    home.mode->getListener().runOnPopupsA(nullptr);
    EXPECT_EQ(home.mode->controller()->popupBroadcasts, 0); // none of the broadcast kinds is open
    Probe* broadcast = show(113);
    home.mode->getListener().runOnPopupsA(nullptr);
    EXPECT_EQ(broadcast->refreshes, 1);
}

TEST_F(HomeScreenHolderPopupsTest, TheHolderOpensOneAutomaticPopupForItsLife) {
    // An open event: its popup, and then no reward-bundle popup although a bundle is open.
    {
        ReadyHome home([](HomeSettings& settings, HomeModel& model) {
            addEvent(model, 70, false, 1, 0); // not enabled
            addEvent(model, 71, true, 0, 0);  // nothing offered
            addEvent(model, 72, true, 1, 2);  // closed
            addEvent(model, 73, true, 2, 1);
            addBundle(settings, 5, 1);
        });
        HomeScreenHolder* holder = home.mode->controller();
        holder->requestState = 2;
        holder->update(0.016f, 0.016f);
        EXPECT_TRUE(holder->rewardShown);
        EXPECT_EQ(holder->requestState, 0);
        ASSERT_NE(popups->findPopupByType(HomeScreenHolder::kEventPopupKind), nullptr);
        popups->closeAll();
        settle();
        for (int i = 0; i < 3; ++i) {
            holder->update(0.016f, 0.016f);
        }
        EXPECT_EQ(popups->getPopupCount(), 0);
    }
    // No event: the first open bundle that is not claimed, shown once with its follow-up command, once the
    // home context's stage (thresholds reached by its stage value) is 10; before that, none.
    for (const int32_t stageValue : {0, 9, 10}) {
        test::RecordingRewardViews rewards;
        ReadyHome home([stageValue](HomeSettings& settings, HomeModel& model) {
            addBundle(settings, 5, 1, true);
            addBundle(settings, 6, 3);
            addBundle(settings, 7, 1);
            model.intList5 = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
            model.addConfigValue(HomeScreenHolder::kStageValueKey, stageValue);
        });
        HomeScreenHolder* holder = home.mode->controller();
        EXPECT_EQ(holder->homeContextStage(), stageValue);
        holder->update(0.016f, 0.016f);
        if (stageValue < HomeScreenHolder::kRewardBundleStage) {
            EXPECT_TRUE(rewards.bundlePopups.empty()) << stageValue;
            EXPECT_EQ(popups->findPopupByType(test::RecordingRewardViews::kBundlePopupKind), nullptr) << stageValue;
            EXPECT_FALSE(holder->rewardShown) << stageValue;
            continue;
        }
        ASSERT_EQ(rewards.bundlePopups.size(), 1u);
        EXPECT_EQ(rewards.bundlePopups[0].bundleId, 7);
        EXPECT_EQ(rewards.bundlePopups[0].displayMode, 1);
        EXPECT_TRUE(rewards.bundlePopups[0].followUp);
        EXPECT_NE(popups->findPopupByType(test::RecordingRewardViews::kBundlePopupKind), nullptr);
        popups->closeAll();
        settle();
        holder->update(0.016f, 0.016f);
        EXPECT_EQ(popups->getPopupCount(), 0);
    }
    // The bundle popup is asked for once a visit even when it cannot stand (here no screen makes it).
    ReadyHome home([](HomeSettings& settings, HomeModel& model) {
        addBundle(settings, 7, 1);
        model.intList5 = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
        model.addConfigValue(HomeScreenHolder::kStageValueKey, 10);
    });
    HomeScreenHolder* holder = home.mode->controller();
    ASSERT_NE(holder->firstUnclaimedBundle(), nullptr);
    holder->update(0.016f, 0.016f);
    EXPECT_EQ(popups->findPopupByType(test::RecordingRewardViews::kBundlePopupKind), nullptr);
    EXPECT_TRUE(holder->rewardShown);
}

// The home screen's update (step 7 of the holder's) walks the pending entries, before the holder's own
// popup checks open anything: an entry that needs no popup is acknowledged in the first frame even when an
// automatic popup opens in the same frame; a popup already open that takes no entries holds the walk back.
TEST_F(HomeScreenHolderPopupsTest, TheHomeScreensUpdateWalksThePendingEntriesBeforeTheAutomaticPopups) {
    for (const bool popupOpen : {false, true}) {
        SCOPED_TRACE(popupOpen);
        ReadyHome home(
            [](HomeSettings&, HomeModel& model) { addEvent(model, 73, true, 2, 1); },
            [](HomeContext& context) {
                std::unique_ptr<HomeEntry> entry = createHomeEntry(86);
                entry->number = 41;
                context.insertEntry(std::move(entry));
            });
        if (popupOpen) {
            show(200);
        }
        HomeScreenHolder* holder = home.mode->controller();
        ASSERT_NE(holder->homeScreen, nullptr);
        holder->update(0.016f, 0.016f);
        std::vector<int> queued;
        for (const std::unique_ptr<Command>& command : home.mode->logic().getCommandManager().getPending()) {
            queued.push_back(command->getType());
        }
        EXPECT_EQ(queued, popupOpen ? std::vector<int>{} : std::vector<int>{514});
        ASSERT_NE(holder->homeScreen->modelPopups(), nullptr);
        EXPECT_EQ(holder->homeScreen->modelPopups()->commandsSent, popupOpen ? 0 : 1);
        EXPECT_EQ(holder->homeScreen->updates, 1);
        EXPECT_EQ(popups->findPopupByType(HomeScreenHolder::kEventPopupKind) != nullptr, !popupOpen);
    }
}

TEST_F(HomeScreenHolderPopupsTest, TheOfferPopupOpensOnceWhenValue15Is3) {
    for (int32_t value : {0, 1, 3}) {
        ReadyHome home([value](HomeSettings& settings, HomeModel&) { settings.addConfigValue(15, value); });
        HomeScreenHolder* holder = home.mode->controller();
        holder->rewardShown = true; // keep the automatic popups out of this
        holder->update(0.016f, 0.016f);
        const bool opened = popups->findPopupByType(HomeScreenHolder::kOfferPopupKind) != nullptr;
        EXPECT_EQ(opened, value == 3) << value;
        popups->closeAll();
        settle();
        holder->update(0.016f, 0.016f);
        EXPECT_EQ(popups->findPopupByType(HomeScreenHolder::kOfferPopupKind), nullptr);
    }
}

// Entering the home clears the first-frame flag, turns the button highlight off and remembers the first
// offer of the linked context's offer list (by id; -1 for an empty list).
TEST_F(HomeScreenHolderPopupsTest, EnteringClearsTheFirstFrameFlagAndTheHighlightAndRemembersTheFirstOffer) {
    struct Case {
        std::vector<int32_t> offers;
        int32_t remembered;
    };
    for (const Case& c : {Case{{}, -1}, Case{{9}, 9}, Case{{4, 8, 2}, 4}}) {
        homeFirstFramePending() = true;
        buttonHighlight().on = true;
        enteredFirstOfferId() = 77;
        ReadyHome home([&c](HomeSettings& settings, HomeModel&) {
            for (const int32_t id : c.offers) {
                addBundle(settings, id, 3, true); // claimed: no popup offers them
            }
        });
        ASSERT_NE(home.mode->controller(), nullptr);
        EXPECT_FALSE(homeFirstFramePending()) << c.offers.size();
        EXPECT_FALSE(buttonHighlight().on) << c.offers.size();
        EXPECT_EQ(enteredFirstOfferId(), c.remembered) << c.offers.size();
    }
}

// The home screen is drawn: it stands on the game's stage, below the popups, and goes from it with the home.
TEST_F(HomeScreenHolderPopupsTest, TheHomeScreenStandsOnTheStageUnderThePopupsWhileTheHomeIsUp) {
    Stage* stage = game.getStage();
    ASSERT_NE(stage, nullptr);
    ASSERT_EQ(popups->getStage(), stage);
    const int childrenBefore = stage->root().getNumChildren();
    {
        ReadyHome home(nullptr);
        HomeScreenHolder* holder = home.mode->controller();
        ASSERT_NE(holder, nullptr);
        ASSERT_NE(holder->homeScreen, nullptr);
        // In the game's home layer, the stage's bottom child.
        ASSERT_NE(holder->screenRoot, nullptr);
        EXPECT_EQ(holder->homeScreen->getParent(), holder->screenRoot.get());
        EXPECT_EQ(holder->screenRoot->getParent(), &game.homeLayer());
        EXPECT_EQ(holder->screenRoot->backLayer(), nullptr); // no battle layers at home
        EXPECT_EQ(game.homeLayer().getParent(), &stage->root());
        EXPECT_EQ(stage->root().getChildIndex(&game.homeLayer()), 0);
        const DisplayObject* popupsOnRoot = popups;
        while (popupsOnRoot->getParent() != &stage->root()) {
            popupsOnRoot = popupsOnRoot->getParent();
        }
        EXPECT_LT(stage->root().getChildIndex(&game.homeLayer()), stage->root().getChildIndex(popupsOnRoot));
        holder->leave();
        // The screen goes with the holder, which the mode disposes of after the leave.
        ASSERT_NE(holder->homeScreen, nullptr);
        home.mode->leave();
        home.mode.reset();
        // Gone from the stage: the screen, and the popup manager, which the mode deletes as it ends.
        EXPECT_EQ(PopupManager::findInstance(), nullptr);
        EXPECT_EQ(stage->root().getNumChildren(), childrenBefore - 1);
        EXPECT_EQ(game.homeLayer().getNumChildren(), 0);
    }
    {
        ReadyHome home(nullptr); // a home that is destroyed without leaving
        ASSERT_NE(home.mode->controller()->homeScreen, nullptr);
        EXPECT_EQ(home.mode->controller()->homeScreen->getParent()->getParent(), &game.homeLayer());
        EXPECT_EQ(stage->root().getNumChildren(), childrenBefore);
    }
    // The home screen leaves the stage with the home, and so does the popup manager, which the home deletes.
    EXPECT_EQ(PopupManager::findInstance(), nullptr);
    EXPECT_EQ(stage->root().getNumChildren(), childrenBefore - 1);
    EXPECT_EQ(game.homeLayer().getNumChildren(), 0);
}

TEST_F(HomeScreenHolderPopupsTest, TheHomeScreenHidesUnderAPopupAndShowsWithoutOne) {
    ReadyHome home(nullptr);
    HomeScreenHolder* holder = home.mode->controller();
    holder->rewardShown = true;
    ASSERT_NE(holder->homeScreen, nullptr);
    holder->update(0.016f, 0.016f);
    EXPECT_TRUE(holder->homeScreen->isVisible());
    EXPECT_EQ(holder->screenFlags[1], 1);
    show(12);
    holder->update(0.016f, 0.016f);
    EXPECT_FALSE(holder->homeScreen->isVisible());
    EXPECT_EQ(holder->screenFlags[1], 0);
    EXPECT_FALSE(holder->popupHides);
    popups->closeAll();
    settle();
    holder->update(0.016f, 0.016f);
    EXPECT_TRUE(holder->homeScreen->isVisible());
}

// A home screen whose own update opens a popup (its second update here).
class PopupOpeningScreen final : public HomeScreen {
public:
    void update(float screenDt) override {
        HomeScreen::update(screenDt);
        if (updates == 2) {
            PopupManager::findInstance()->showPopup(std::make_unique<Popup>(12));
        }
    }
};

// The screen runs its update before the holder decides its visibility: a popup the screen opens hides it
// in that same frame, not one frame late.
TEST_F(HomeScreenHolderPopupsTest, APopupTheScreenOpensInItsUpdateHidesItInTheSameFrame) {
    HomeScreen::setMaker([](HomeScreenHolder&) -> std::unique_ptr<HomeScreen> { return std::make_unique<PopupOpeningScreen>(); });
    {
        ReadyHome home(nullptr);
        HomeScreenHolder* holder = home.mode->controller();
        holder->rewardShown = true;
        ASSERT_NE(holder->homeScreen, nullptr);
        holder->update(0.016f, 0.016f);
        EXPECT_EQ(holder->screenFlags[1], 1);
        holder->update(0.016f, 0.016f);
        ASSERT_NE(popups->findPopupByType(12), nullptr);
        EXPECT_EQ(holder->screenFlags[1], 0);
        EXPECT_FALSE(holder->homeScreen->isVisible());
        popups->closeAll();
        settle();
    }
    HomeScreen::setMaker(nullptr);
}

// The home is idle while the player's count is at most 0 and the home context's stage (thresholds its stage
// value reaches) is below 2, whatever the player's own progress stage; a home without its player is not idle.
TEST_F(HomeScreenHolderPopupsTest, TheHomeIsIdleOnlyWithNoCountAndBeforeTheSecondStage) {
    const struct {
        int32_t count;
        int32_t contextStage;
        int32_t playerStage;
        bool idle;
    } cases[] = {{0, 1, 5, true}, {-3, 0, 2, true}, {1, 1, 2, false}, {0, 2, 0, false}, {4, 3, 3, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "count " << c.count << " context stage " << c.contextStage);
        ReadyHome home(
            [&c](HomeSettings&, HomeModel& model) {
                model.intList5 = {10, 20, 30};
                model.addConfigValue(HomeScreenHolder::kStageValueKey, 10 * c.contextStage);
            },
            nullptr, c.playerStage, [&c](PlayerState& player) { player.counterC = c.count; });
        ASSERT_NE(home.mode->controller(), nullptr);
        EXPECT_EQ(home.mode->controller()->homeContextStage(), c.contextStage);
        EXPECT_EQ(home.mode->controller()->isHomeIdle(), c.idle);
    }
    HomeMode withoutPlayer(nullptr);
    HomeScreenHolder holder(withoutPlayer);
    EXPECT_FALSE(holder.isHomeIdle());
}

// The player state's progress stage decides: below 2 the home screen stays hidden, a parked screen target is
// dropped on the first frame and a parked code is answered with a text instead of a request.
TEST_F(HomeScreenHolderPopupsTest, APlayerBeforeTheSecondStageSeesNoHomeScreenAndNoLinkCarriedOut) {
    const struct {
        int32_t stage;
        bool reachable;
    } cases[] = {{0, false}, {1, false}, {2, true}, {5, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stage);
        PendingLinkRequests& links = PendingLinkRequests::instance();
        links.clearAll();
        links.handled.clear();
        ReadyHome home(nullptr, nullptr, c.stage);
        HomeScreenHolder* holder = home.mode->controller();
        ASSERT_NE(holder, nullptr);
        holder->rewardShown = true;
        EXPECT_EQ(holder->progressStage(), c.stage);
        ASSERT_TRUE(links.parkLink(String("qlgame://screen?id=77&name=Hero"), false));
        ASSERT_TRUE(links.parkLink(String("qlgame://redeem?code=SPRING"), false));
        popups->update(30.0f); // the floating texts of the case before are gone
        const int texts = popups->liveFloatingTexts();
        holder->update(0.016f, 0.016f);
        EXPECT_EQ(links.targetScreen, -1);
        EXPECT_TRUE(links.redeemCode.isEmpty());
        const bool dropped = std::find(links.handled.begin(), links.handled.end(), String("screen dropped")) != links.handled.end();
        EXPECT_EQ(dropped, !c.reachable);
        EXPECT_EQ(popups->liveFloatingTexts(), texts + (c.reachable ? 0 : 1)) << "the text that the tutorial comes first";
        EXPECT_EQ(holder->homeScreen->isVisible(), c.reachable);
        EXPECT_EQ(holder->screenFlags[1], c.reachable ? 1 : 0);
        links.clearAll();
        links.handled.clear();
    }
}

// The first-visit decision of the home's enter: a player past the first stage who never answered the link
// prompt is asked while no other alert is up and value 15 is 0 (no first visit then); otherwise a player
// past the first stage who has played gets the push-token registration once (no first visit either); the
// rest is a first visit. The answer, by either button, is kept: the next enter does not ask.
TEST_F(HomeScreenHolderPopupsTest, TheLinkPromptIsAskedOnceOfAPlayerPastTheFirstStage) {
    const struct {
        int alertBefore; // 0: none
        bool answered;
        int32_t stage;
        int32_t value15;
        int32_t played;
        bool prompt;
        bool registration;
    } cases[] = {
        {0, false, 2, 0, 1, true, false},  {10, false, 2, 0, 1, true, false}, {3, false, 2, 0, 1, false, true},
        {0, true, 2, 0, 1, false, true},   {0, false, 1, 0, 1, false, false}, {0, false, 2, 1, 1, false, true},
        {0, true, 2, 0, 0, false, false},  {0, false, 5, 0, 0, true, false},
    };
    MemoryKeychain keychain;
    setKeychain(&keychain);
    ReadyHome::linkPromptAnswered = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "alert " << c.alertBefore << " answered " << c.answered << " stage " << c.stage
                                          << " value15 " << c.value15 << " played " << c.played);
        keychainDeleteItem(std::string(kLinkPromptEntryName));
        if (c.answered) {
            keychainWriteString(kLinkPromptEntryName, "1");
        }
        destroyPushTokenRegistration();
        game.dismissSystemAlert();
        if (c.alertBefore != 0) {
            game.showSystemAlert(c.alertBefore, 0, String(), String(), String()); // up, or waiting to come up
            ASSERT_EQ(game.systemAlert().kind, c.alertBefore);
        }
        ReadyHome home([&c](HomeSettings& settings, HomeModel&) {
            if (c.value15 != 0) {
                settings.addConfigValue(15, c.value15);
            }
        }, nullptr, c.stage, [&c](PlayerState& player) { player.countersEtoJ[0] = c.played; });
        HomeScreenHolder* holder = home.mode->controller();
        ASSERT_NE(holder, nullptr);
        EXPECT_EQ(holder->linkPromptsShown, c.prompt ? 1 : 0);
        EXPECT_EQ(game.systemAlert().kind, c.prompt ? 10 : c.alertBefore);
        EXPECT_EQ(pushTokenRegistration() != nullptr, c.registration);
        EXPECT_EQ(holder->firstVisit, !c.prompt && !c.registration);
    }
    // Answered by either button: the next enter does not ask again.
    for (int button : {0, 1}) {
        keychainDeleteItem(std::string(kLinkPromptEntryName));
        game.dismissSystemAlert();
        {
            ReadyHome home(nullptr);
            ASSERT_EQ(game.systemAlert().kind, 10) << button;
            game.onAlertButton(button);
        }
        ReadyHome again(nullptr);
        EXPECT_EQ(again.mode->controller()->linkPromptsShown, 0) << button;
        EXPECT_NE(game.systemAlert().kind, 10) << button;
    }
    ReadyHome::linkPromptAnswered = true;
    destroyPushTokenRegistration();
    game.dismissSystemAlert();
    setKeychain(nullptr);
}

// A level the server reported (the linked context's value 30) shows as the home is entered, with the whole
// pending reward record and value 31; the record and value 30 are taken. A level reported while the home
// runs waits for the next enter.
TEST_F(HomeScreenHolderPopupsTest, AReachedLevelShowsAsTheHomeIsEnteredWithAllItsRewards) {
    constexpr int kRewards = 20;
    ReadyHome home([](HomeSettings& settings, HomeModel&) {
        settings.addConfigValue(30, 4);
        settings.addConfigValue(31, 5);
        settings.rewards = std::make_unique<RewardEntryList>();
        for (int i = 0; i < kRewards; ++i) {
            settings.rewards->add(new RewardEntry(1, 100 + i, nullptr, 0));
        }
    });
    HomeSettings& settings = *home.mode->context()->getLinkedContext();
    auto* shown = dynamic_cast<LevelUpPopup*>(popups->findPopupByType(LevelUpPopup::kKind));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->level(), 4);
    EXPECT_EQ(shown->nextLevel(), 5);
    ASSERT_EQ(shown->rewards().count(), kRewards);
    EXPECT_EQ(shown->rewards().at(kRewards - 1)->value, 100 + kRewards - 1);
    EXPECT_EQ(shown->rewardViews().size(), static_cast<size_t>(kRewards));
    EXPECT_EQ(settings.rewards, nullptr);
    EXPECT_EQ(settings.getConfigValue(30, 0), 0);
    popups->closeAll();
    settle();
    settings.addConfigValue(30, 6);
    HomeScreenHolder* holder = home.mode->controller();
    holder->rewardShown = true;
    for (int i = 0; i < 3; ++i) {
        holder->update(0.016f, 0.016f);
        settle();
    }
    EXPECT_EQ(popups->findPopupByType(LevelUpPopup::kKind), nullptr);
    EXPECT_EQ(settings.getConfigValue(30, 0), 6);
}

// Links parked before the home came up are carried out in the middle of entering, before the level-up
// popup opens: the link's notice stands below the level-up popup.
TEST_F(HomeScreenHolderPopupsTest, AParkedLinksPopupOpensBelowTheLevelUpPopup) {
    PendingLinkRequests& links = PendingLinkRequests::instance();
    links.clearAll();
    links.pageText = String("Welcome back");
    links.pageMode = 2; // the notice with the text
    ReadyHome home([](HomeSettings& settings, HomeModel&) {
        settings.addConfigValue(30, 4);
        settings.addConfigValue(31, 5);
    });
    int notice = -1;
    int levelUp = -1;
    for (int i = 0; i < popups->getPopupCount(); ++i) {
        const Popup* popup = popups->getPopupAt(i);
        if (popup->getPopupKind() == LevelUpPopup::kKind) {
            levelUp = i;
        } else if (findSystemMessagePanel(popups.get(), ConnectionPopup::kNoticeMode) == popup) {
            notice = i;
        }
    }
    ASSERT_GE(notice, 0);
    ASSERT_GE(levelUp, 0);
    EXPECT_LT(notice, levelUp);
    links.clearAll();
    popups->closeAll();
    settle();
}

// A child view of the level-up popup that counts its frames and tells when it goes.
struct CountingView final : ScalableWidget {
    CountingView(float& seconds, bool& gone) : seconds_(seconds), gone_(gone) {}
    ~CountingView() override { gone_ = true; }
    void update(float dt) override { seconds_ += dt; }
    float& seconds_;
    bool& gone_;
};

// Each frame of the level-up popup reaches every child view with the frame time, after its own running
// time; the views go with the popup.
TEST_F(HomeScreenHolderPopupsTest, TheLevelUpPopupUpdatesItsChildViewsAndDeletesThemWithIt) {
    float seconds[2] = {0.0f, 0.0f};
    bool gone[2] = {false, false};
    {
        LevelUpPopup popup(3, nullptr, 4);
        popup.addChildView(std::make_unique<CountingView>(seconds[0], gone[0]));
        popup.addChildView(std::make_unique<CountingView>(seconds[1], gone[1]));
        popup.addChildView(nullptr); // nothing to keep
        ASSERT_EQ(popup.childViews().size(), 2u);
        popup.update(0.25f);
        popup.update(0.5f);
        EXPECT_FLOAT_EQ(popup.runningTime(), 0.75f);
        EXPECT_FLOAT_EQ(seconds[0], 0.75f);
        EXPECT_FLOAT_EQ(seconds[1], 0.75f);
        EXPECT_FALSE(gone[0] || gone[1]);
    }
    EXPECT_TRUE(gone[0] && gone[1]);
}

// Entering clears the battle's side flag of the sounds; leaving writes 0 as the slot's home mark (in the
// keychain entry of the session's server slot) and stops the music.
TEST_F(HomeScreenHolderPopupsTest, TheHomeClearsTheBattleSideOnEnterAndZeroesTheSlotsHomeMarkOnLeave) {
    SoundManager::instance().setSecondSide(true);
    ReadyHome home(nullptr);
    HomeScreenHolder* holder = home.mode->controller();
    ASSERT_NE(holder, nullptr);
    EXPECT_FALSE(SoundManager::instance().secondSide());
    const String entry = holder->homeMarkEntryName();
    ASSERT_FALSE(entry.isEmpty());
    holder->setHomeMarkAndRefresh(1);
    EXPECT_STREQ(readKeychainEntry(entry).c_str(), "1");
    holder->leave();
    EXPECT_STREQ(readKeychainEntry(entry).c_str(), "0");
    EXPECT_EQ(SoundManager::instance().currentMusic(), nullptr);
}

// The top popup's close and the value's hand-over reach the home screen also without a popup manager; with
// one, a top popup of kind 30 closes and one of kind 166 is updated.
TEST_F(HomeScreenHolderPopupsTest, TheTopPopupHandlersReachTheHomeScreenWithOrWithoutPopups) {
    ReadyHome home(nullptr);
    HomeScreenHolder* holder = home.mode->controller();
    ASSERT_NE(holder, nullptr);
    LogicListener& listener = home.mode->getListener();
    for (const bool withPopups : {true, false}) {
        SCOPED_TRACE(withPopups);
        Probe* top = withPopups ? show(30) : nullptr;
        if (!withPopups) {
            PopupManager::destroyInstance();
        }
        const int value = 7;
        listener.refreshTopPopupA(&value);
        EXPECT_EQ(holder->homeScreen->lastObject, &value);
        if (top != nullptr) {
            EXPECT_TRUE(top->isClosed() || top->isClosing());
            settle();
        }
        const int badges = holder->homeScreen->badgeRefreshes;
        const int refreshes = holder->screenRefreshes;
        listener.closeTopPopupAndRefresh();
        EXPECT_EQ(holder->homeScreen->badgeRefreshes, badges + 1);
        EXPECT_EQ(holder->screenRefreshes, refreshes); // the badge layer only
    }
    PopupManager::createInstance(); // the home ends with a manager, as it runs
}

// A row's selection in a slot (list 12): the entry selected for the row opens in the loadout popup and, while
// a room is held, goes to the room as 14354 (row, entry, slot); without a selection text C shows centred.
TEST_F(HomeScreenHolderPopupsTest, ASelectionOpensTheSelectedEntryAndTellsTheHeldRoom) {
    GameData head(nullptr);
    GameData second(nullptr);
    GameData third(nullptr);
    const struct {
        int32_t slot;
        bool grouped; // the row heads a selection group
        bool room;
        const GameData* shown;
    } cases[] = {{0, true, false, &second}, {1, true, true, &third}, {0, false, true, nullptr}, {1, false, false, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "slot " << c.slot << " grouped " << c.grouped << " room " << c.room);
        ReadyHome home(nullptr, [&](HomeContext& context) {
            if (c.grouped) {
                auto group = std::make_unique<RowGroup>();
                group->head = &head;
                group->second = &second;
                group->third = &third;
                context.rowGroups.add(std::move(group));
            }
        });
        HomeUiContext& ui = HomeUiContext::getInstance();
        ui.teamRoom = c.room ? std::make_unique<TeamRoom>() : nullptr;
        ui.sentTypes.clear();
        popups->update(30.0f); // the floating texts of the case before are gone
        const int texts = popups->liveFloatingTexts();
        home.mode->getListener().list12.fire(&head, c.slot);
        Popup* entry = popups->findPopupByType(HomeScreenHolder::kEntryPopupKind);
        EXPECT_EQ(entry != nullptr, c.shown != nullptr);
        if (entry != nullptr) {
            // The loadout popup of the row's character with both gear selections, the chosen one in its slot.
            auto* loadout = static_cast<LoadoutPopup*>(entry->popupInterface(LoadoutPopup::kPopupInterface));
            ASSERT_NE(loadout, nullptr);
            EXPECT_EQ(loadout->character(), &head);
            EXPECT_EQ(loadout->gear(c.slot), c.shown);
            EXPECT_EQ(loadout->gear(1 - c.slot), c.slot == 0 ? &third : &second);
            EXPECT_EQ(loadout->item(), nullptr);
            EXPECT_FALSE(loadout->hintsEnabled());
        }
        EXPECT_EQ(popups->liveFloatingTexts(), texts + (c.shown == nullptr ? 1 : 0));
        const bool sent = c.shown != nullptr && c.room;
        EXPECT_EQ(ui.sentTypes, sent ? std::vector<int32_t>{HomeScreenHolder::kEntrySelectedMessage} : std::vector<int32_t>{});
        if (sent) {
            EXPECT_NE(std::string(ui.lastSentFields.c_str()).find("valueA"), std::string::npos) << ui.lastSentFields.c_str();
        }
        ui.teamRoom.reset();
        popups->closeAll();
        settle();
    }
}

// The fifth time stamp also shows the group state's group list anew; three ints handed to the group state
// become its group list's status.
TEST_F(HomeScreenHolderPopupsTest, TheGroupStateHearsTheFifthStampAndTheForwardedInts) {
    ReadyHome home(nullptr);
    HomeScreenHolder* holder = home.mode->controller();
    ASSERT_NE(holder, nullptr);
    GroupState& group = GroupState::getInstance();
    const int32_t revision = group.viewRevision();
    const int32_t panels = holder->homeScreen->panelRefreshes;
    home.mode->getListener().stampTimeE();
    EXPECT_EQ(group.viewRevision(), revision + 1);
    EXPECT_EQ(holder->homeScreen->panelRefreshes, panels + 1);
    home.mode->getListener().forwardToGroupState(3, 4, 5);
    EXPECT_EQ(group.tallyList().status(), (TallyListController::Status{3, 4, 5, true}));
    group.tallyList().reset();
}

// Screen 8 opens a character's popup for a character the player may look at: a locked one (Flag1) only
// when the home model has it.
TEST_F(HomeScreenHolderPopupsTest, ACharacterLinkOpensALockedCharacterOnlyWhenTheHomeModelHasIt) {
    registerAllDataClasses();
    ASSERT_TRUE(loadDataSet(String((test::sourceDir() + "/content").c_str()), 0).ok());
    struct Unload {
        ~Unload() { DataTables::unloadAll(); }
    } unload;
    const GameData* mage = DataTables::findInTable(String("mage"), 16, nullptr); // locked
    ASSERT_NE(mage, nullptr);
    const int32_t mageId = mage->getGlobalId();
    const struct {
        const char* name;
        int32_t mageValue; // the home model's value for the locked character (0: none)
        bool opens;
    } cases[] = {{"archer", 0, true}, {"mage", 0, false}, {"mage", 1, true}, {"mage", -1, false}, {"tower", 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.mageValue));
        ReadyHome home([&](HomeSettings&, HomeModel& model) {
            if (c.mageValue != 0) {
                model.configValues.push_back(ConfigValue{mageId, c.mageValue});
            }
        });
        PendingLinkRequests& links = PendingLinkRequests::instance();
        links.clearAll();
        popups->closeAll();
        settle();
        links.targetScreen = 8;
        links.targetName = String(c.name);
        EXPECT_EQ(links.openTargetScreen(*home.mode), c.opens);
        links.clearAll();
        links.handled.clear();
        popups->closeAll();
    }
}

// Screen 12 opens the item pool's screen (a table-56 row) with the open offers of the named item: not claimed,
// visible (state at most 1; the hidden flag does not count), its single entry that item; nothing for a name
// outside table 56, and no offers unless the pool is the current set (its Int1 equal to the home model's
// value 29, neither above nor below it) and the item one of its items (a row the item lists stands in the
// pool's table-57 rows: bow lists level_entry_a and level_entry_b, sword only level_entry_a; level_1 and
// level_2 hold level_entry_a, level_3 only level_entry_b; archer_signature lists nothing).
TEST_F(HomeScreenHolderPopupsTest, AnItemPoolLinkOpensThePoolsScreenWithTheItemsOpenOffers) {
    registerAllDataClasses();
    ASSERT_TRUE(loadDataSet(String((test::sourceDir() + "/content").c_str()), 0).ok());
    struct Unload {
        ~Unload() { DataTables::unloadAll(); }
    } unload;
    GameData* bow = const_cast<GameData*>(DataTables::findInTable(String("bow"), 29, nullptr));
    GameData* sword = const_cast<GameData*>(DataTables::findInTable(String("sword"), 29, nullptr));
    GameData* signature = const_cast<GameData*>(DataTables::findInTable(String("archer_signature"), 29, nullptr));
    ASSERT_NE(bow, nullptr);
    ASSERT_NE(sword, nullptr);
    ASSERT_NE(signature, nullptr);
    const struct {
        const char* pool;
        const char* item;
        int32_t value29;
        bool opens;
        std::vector<int32_t> offers; // ids handed to the screen
    } cases[] = {
        {"level_2", "bow", 2, true, {1, 3, 5}}, // 2 claimed, 4 another item, 6 two entries, 7 not visible
        {"level_2", "bow", 1, true, {}},         // the current set is below the pool
        {"level_2", "bow", 3, true, {}},         // the current set is above the pool: another set
        {"level_1", "bow", 1, true, {1, 3, 5}}, // another set holding the item's row
        {"level_2", "sword", 2, true, {4}},
        {"level_3", "bow", 3, true, {1, 3, 5}},      // through bow's second listed row
        {"level_3", "sword", 3, true, {}},            // the current set, but sword lists none of its rows
        {"level_2", "archer_signature", 2, true, {}}, // an item that lists no row at all
        {"level_2", "archer", 2, true, {}},   // a row of another table names no item
        {"bow", "bow", 2, false, {}},         // not a pool
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pool) + " " + c.item + " " + std::to_string(c.value29));
        ReadyHome home([&](HomeSettings& settings, HomeModel& model) {
            model.addConfigValue(PendingLinkRequests::kPoolLevelModelKey, c.value29);
            auto offer = [&settings](int32_t id, GameData* item, bool claimed, bool hidden, bool second,
                                     int32_t state = 1) {
                auto bundle = std::make_unique<RewardBundle>();
                bundle->id = id;
                bundle->flag = claimed;
                bundle->f2 = hidden;
                bundle->setState(state);
                // An item entry names its table-29 row by index.
                bundle->rewards.add(new RewardEntry(4, 1, item, item->getRowIndex()));
                if (second) {
                    bundle->rewards.add(new RewardEntry(4, 1, item, item->getRowIndex()));
                }
                settings.bundles.push_back(std::move(bundle));
            };
            offer(1, bow, false, false, false);
            offer(2, bow, true, false, false);
            offer(3, bow, false, true, false);
            offer(4, sword, false, false, false);
            offer(5, bow, false, false, false);
            offer(6, bow, false, false, true);
            offer(7, bow, false, false, false, 2);
            offer(8, signature, false, false, false);
        });
        PendingLinkRequests& links = PendingLinkRequests::instance();
        links.clearAll();
        std::vector<int32_t> handed;
        const GameData* shownPool = nullptr;
        links.itemPoolScreenOpener = [&](const GameData* pool, const std::vector<RewardBundle*>& offers, const GameData*) {
            shownPool = pool;
            for (const RewardBundle* bundle : offers) {
                handed.push_back(bundle->id);
            }
            return true;
        };
        links.targetScreen = 12;
        links.targetName = String(c.pool);
        links.targetName2 = String(c.item);
        EXPECT_EQ(links.openTargetScreen(*home.mode), c.opens);
        EXPECT_EQ(shownPool != nullptr, c.opens);
        EXPECT_EQ(handed, c.offers);
        links.itemPoolScreenOpener = nullptr;
        links.clearAll();
        links.handled.clear();
    }
}

// A feature link opens the feature only while the home's configuration value 15 is not set; the request
// is gone either way.
TEST_F(HomeScreenHolderPopupsTest, AFeatureLinkIsKeptFromTheFeatureByConfigurationValue15) {
    for (const int32_t value15 : {0, 1, 3}) {
        SCOPED_TRACE(value15);
        ReadyHome home([value15](HomeSettings& settings, HomeModel&) {
            if (value15 != 0) {
                settings.addConfigValue(15, value15);
            }
        });
        PendingLinkRequests& links = PendingLinkRequests::instance();
        links.clearAll();
        int asked = 0;
        links.featureHandler = [&asked] { return ++asked > 0; };
        ASSERT_TRUE(links.parkLink(String("qlgame://feature"), false));
        links.processPendingRequests(false, 2, home.mode.get());
        EXPECT_EQ(asked, value15 == 0 ? 1 : 0);
        EXPECT_FALSE(links.openFeature);
        links.featureHandler = nullptr;
        links.clearAll();
        links.handled.clear();
    }
}

} // namespace
} // namespace ql
