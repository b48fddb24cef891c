// The developer options of this build: off for the whole run, their notices dropped, the purchase
// notifications still acting.
#include "app/DebugOptions.h"

#include <gtest/gtest.h>

#include "AppFixtures.h"
#include "app/AccountOffers.h"
#include "app/ClientSession.h"
#include "app/FriendList.h"
#include "app/GameInstance.h"
#include "app/LoadingState.h"
#include "app/QLIDManager.h"
#include "net/CatalogueMessage.h"
#include "port/keychain/Keychain.h"
#include "port/keychain/MemoryKeychain.h"
#include "ui/Popup.h"
#include "ui/PopupManager.h"

#include <memory>
#include <string>
#include <vector>
#include "TestPopupManager.h"

namespace ql {
namespace {

// The popup manager is made on first use and lives until the game goes: code run without a game (other
// tests) may have left one; this test starts without it.
class DebugOptionsTest : public ::testing::Test {
protected:
    void SetUp() override { PopupManager::destroyInstance(); }
    void TearDown() override { PopupManager::destroyInstance(); }
};

TEST_F(DebugOptionsTest, TheGameHasThemOffForTheWholeRunAndNoticesLeaveOnlyTheConfirmedPurchase) {
    {
        GameInstance game;
        game.start(nullptr);
        DebugOptions* options = getDebugOptions();
        ASSERT_NE(options, nullptr);
        EXPECT_FALSE(options->enabled());
        EXPECT_EQ(&options->self(), options);
        EXPECT_FALSE(options->self().enabled());
        struct Case {
            int32_t entries;
            bool confirm;
            int32_t purchases;
        };
        const Case cases[] = {{3, false, 0}, {0, true, 1}, {2, true, 2}};
        for (const Case& c : cases) {
            EXPECT_EQ(options->handleNoticeList(c.entries, c.confirm), c.entries);
            EXPECT_EQ(options->purchasesCompleted, c.purchases);
        }
        options->processNoticeQueue();
        EXPECT_FALSE(options->enabled());
        // A failed purchase floats a text (with the popup manager up) even without a server for its event.
        options->onPurchaseFailed(901204);
        EXPECT_EQ(PopupManager::findInstance(), nullptr); // not made for it
        ql::test::testPopupManager();
        options->onPurchaseFailed(901204);
        ASSERT_NE(PopupManager::findInstance(), nullptr);
        EXPECT_EQ(PopupManager::findInstance()->liveFloatingTexts(), 1);
    }
    EXPECT_EQ(getDebugOptions(), nullptr); // gone with the game
}

// The third source's friend list is there in every build, for the game's run.
TEST_F(DebugOptionsTest, TheThirdSourcesFriendListComesWithTheGameInEveryBuild) {
    const bool before = DebugOptions::developerBuild();
    for (const bool developer : {false, true}) {
        DebugOptions::setDeveloperBuild(developer);
        {
            GameInstance game;
            game.start(nullptr);
            EXPECT_NE(getThirdSourceFriends(), nullptr) << developer;
        }
        EXPECT_EQ(getThirdSourceFriends(), nullptr) << developer;
    }
    DebugOptions::setDeveloperBuild(before);
}

// A purchase popup that records how its items were marked.
class ItemsPopup final : public Popup {
public:
    using Popup::Popup;
    void setPopupItemsState(const String& id, bool on) override {
        calls.push_back(std::string(id.c_str()) + (on ? ":on" : ":off"));
    }
    std::vector<std::string> calls;
};

// A successful purchase gives the open purchase popup (kind 32) back every item, none waiting; other
// popups are left alone, and without a popup manager nothing is made for it.
TEST_F(DebugOptionsTest, ASuccessfulPurchaseResetsTheOpenPurchasePopupsItems) {
    DebugOptions& options = createDebugOptions();
    options.onPurchaseSucceeded();
    EXPECT_EQ(PopupManager::findInstance(), nullptr);
    PopupManager::createInstance();
    auto owned = std::make_unique<ItemsPopup>(DebugOptions::kPurchasePopupKind);
    ItemsPopup* purchase = owned.get();
    auto otherOwned = std::make_unique<ItemsPopup>(31);
    ItemsPopup* other = otherOwned.get();
    ASSERT_TRUE(PopupManager::findInstance()->showPopup(std::move(owned)));
    ASSERT_TRUE(PopupManager::findInstance()->showPopup(std::move(otherOwned), false, true));
    options.onPurchaseSucceeded();
    EXPECT_EQ(purchase->calls, (std::vector<std::string>{":off"}));
    EXPECT_TRUE(other->calls.empty());
    destroyDebugOptions();
}

// The developer account answer (24220) always answers the pending request; only code 0 confirms the
// stored account and forgets the slot's log-in, every other code leaves both.
TEST_F(DebugOptionsTest, TheDeveloperAccountAnswerConfirmsTheStoredAccountOnlyOnCodeZero) {
    MemoryKeychain keychain;
    setKeychain(&keychain);
    DebugOptions& options = createDebugOptions();
    for (int32_t code : {0, 1, 3, 4, 9}) {
        ClientSession session(ConnectionSettings{}, ClientVersion{});
        LoadingState& loading = session.loading();
        loading.state = LoadingState::kLoggedIn;
        loading.storeCredential(loading.slotIndex(), String("tok"), 1, 2);
        options.requestValue = 5;
        options.storedAccountText = String("dev-account");
        options.confirmedAccountText = String();
        auto message = makeCatalogueMessage(24220);
        ASSERT_NE(message, nullptr);
        message->fields().setNumber("code", code);
        session.onMessage(MessagePtr(message.release()));
        EXPECT_EQ(options.requestValue, 0) << code;
        EXPECT_EQ(options.confirmedAccountText == String("dev-account"), code == 0) << code;
        EXPECT_EQ(loading.getCredential(loading.slotIndex()).valid, code != 0) << code;
    }
    destroyDebugOptions();
    setKeychain(nullptr);
}

// The developer account offer (24221) answers the pending request once, in the offers' handler, whoever
// then takes the offer: the account service, the account-switch popup, or nobody (no second text).
TEST_F(DebugOptionsTest, TheDeveloperAccountOfferAnswersTheRequestWhoeverTakesIt) {
    MemoryKeychain keychain;
    setKeychain(&keychain);
    test::OfferTakingService service;
    setQLIDManager(&service);
    DebugOptions& options = createDebugOptions();
    const struct {
        bool serviceTakes;
        const char* text2;
        bool switchPopup;
    } cases[] = {{true, "b", false}, {false, "b", true}, {false, nullptr, false}};
    for (const auto& c : cases) {
        PopupManager::destroyInstance();
        PopupManager::createInstance();
        AccountOffers::instance().reset();
        service.enabled = true;
        service.takes = c.serviceTakes;
        ClientSession session(ConnectionSettings{}, ClientVersion{});
        session.loading().state = LoadingState::kLoggedIn;
        options.requestValue = 5;
        auto message = makeCatalogueMessage(account_offers::kRecoveredOfferType);
        ASSERT_NE(message, nullptr);
        message->fields().setId("accountId", LongId(6, 21));
        message->fields().setText("text1", String("a"));
        if (c.text2 != nullptr) {
            message->fields().setText("text2", String(c.text2));
        }
        session.onMessage(MessagePtr(message.release()));
        EXPECT_EQ(options.requestValue, 0) << c.serviceTakes;
        EXPECT_EQ(AccountOffers::instance().offersTakenByBridge(), c.serviceTakes ? 1 : 0);
        EXPECT_EQ(findAccountOfferPopup(account_offers::kSwitchDialogType) != nullptr,
                  c.switchPopup)
            << c.serviceTakes;
    }
    AccountOffers::instance().reset();
    destroyDebugOptions();
    setQLIDManager(nullptr);
    setKeychain(nullptr);
}

// The accepted log-in's platform account text goes to the options in every build; only enabled options
// without a current account-service account write the slot's credential again and save their texts.
TEST_F(DebugOptionsTest, TheLogInsPlatformAccountIsKeptAndEnabledOptionsStoreTheSlotAgain) {
    const struct {
        bool developer;
        bool serviceAccountCurrent;
        bool stored; // the slot's credential written again and the options saved
    } cases[] = {{false, false, false}, {true, false, true}, {true, true, false}};
    for (const auto& c : cases) {
        MemoryKeychain keychain;
        setKeychain(&keychain);
        DebugOptions::setDeveloperBuild(c.developer);
        DebugOptions options;
        DebugOptions::setDeveloperBuild(DebugOptions::kDeveloperSwitch);
        ASSERT_EQ(options.enabled(), c.developer);
        LoadingState loading(ConnectionSettings{}, ClientVersion{});
        loading.storeCredential(loading.slotIndex(), String("tok"), 1, 2);
        std::string entry;
        ASSERT_TRUE(keychain.remove(std::string("session.idHigh.") + LoadingState::getEnvironmentName(loading.slotIndex())));
        ASSERT_FALSE(loading.isStoredAccountCurrent());
        options.storedAccountText = String("older");
        options.takePlatformAccount(String("platform-7"), loading, c.serviceAccountCurrent);
        EXPECT_EQ(options.platformAccountText, String("platform-7")) << c.developer;
        EXPECT_EQ(loading.isStoredAccountCurrent(), c.stored) << c.developer << c.serviceAccountCurrent;
        EXPECT_EQ(keychain.read(DebugOptions::kSavedPlatformKey, entry), c.stored);
        if (c.stored) {
            EXPECT_EQ(entry, "platform-7");
            // Options made later in a developer run read the saved texts back.
            DebugOptions::setDeveloperBuild(true);
            DebugOptions& later = createDebugOptions();
            DebugOptions::setDeveloperBuild(DebugOptions::kDeveloperSwitch);
            EXPECT_EQ(later.platformAccountText, String("platform-7"));
            destroyDebugOptions();
        }
        setKeychain(nullptr);
    }
}

TEST(DebugOptionsReset, ClearsOnlyWhenEnabled) {
    for (const bool developer : {false, true}) {
        SCOPED_TRACE(developer);
        DebugOptions::setDeveloperBuild(developer);
        DebugOptions options;
        DebugOptions::setDeveloperBuild(DebugOptions::kDeveloperSwitch);
        options.requestValue = 7;
        options.storedAccountText = String("stored");
        options.confirmedAccountText = String("confirmed");
        options.reset();
        EXPECT_EQ(options.requestValue, developer ? 0 : 7);
        EXPECT_EQ(options.storedAccountText.isEmpty(), developer);
        EXPECT_EQ(options.confirmedAccountText.isEmpty(), developer);
    }
}

} // namespace
} // namespace ql
