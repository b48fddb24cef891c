// Customer support: choosing the implementation, the link fallback, the in-app screens, the account's
// support operations and the home's support button.
#include "app/SupportService.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/AccountInfo.h"
#include "app/AppGlobals.h"
#include "app/GameInstance.h"
#include "app/PlatformAccount.h"
#include "TestSupport.h"
#include "CurrentHome.h"
#include "OpenedPages.h"
#include "app/ClientSession.h"
#include "app/HomeMode.h"
#include "app/ModeManager.h"
#include "home/HomeContext.h"
#include "home/HomeModel.h"
#include "home/HomeSettings.h"
#include "home/PlayerState.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/DataTables.h"
#include "data/SelectedGameData.h"
#include "data/rows/DataTable09.h"
#include "data/rows/Table03Data.h"
#include "port/device/FixedDeviceInfo.h"
#include "ui/PopupManager.h"
#include "TestPopupManager.h"
#include "../ui/UiTestTexts.h"
#include "LogCapture.h"
#include "ui/ConnectionPopup.h"

namespace ql {
namespace {

// A started game whose opened links are recorded, with a fresh support service and account.
struct SupportGame {
    SupportGame() : selectedBefore(getSelectedGameData()) {
        setSelectedGameData(nullptr); // the row's support texts would replace the ones a test sets
        resetSupportService();
        setSupportSystemVersionForTesting(String("6.1.0"));
        game.setLinkHandler([this](const String& url, const String&) { links.push_back(url.c_str()); });
        game.start(nullptr);
        test::testPopupManager(); // the popups of the home the game runs
        info = AccountInfo::get();
        pages = std::make_unique<test::OpenedPages>();
    }
    ~SupportGame() {
        resetSupportService();
        setSupportSystemVersionForTesting(String());
        setSelectedGameData(selectedBefore);
    }
    void giveAccount(const char* apiKey) {
        const String texts[4] = {String("user-token"), String("linux"), String("in-app"), String(apiKey)};
        info->takeAccount(LongId(7, 42), texts);
    }
    InAppSupportService* inApp() const {
        SupportService* service = currentSupportService();
        return service != nullptr && !service->isLinkFallback() ? static_cast<InAppSupportService*>(service) : nullptr;
    }
    const GameData* selectedBefore;
    GameInstance game;
    AccountInfo* info = nullptr;
    std::vector<std::string> links;          // opened outside the game
    std::unique_ptr<test::OpenedPages> pages; // opened in the game's web page
};

TEST(SupportServiceTest, VersionTextsCompareNumberByNumber) {
    struct Case {
        const char* a;
        const char* b;
        int result;
    };
    const Case cases[] = {
        {"3.2", "3.2", 0}, {"3.2.0", "3.2", 0}, {"10.1", "9.3", 1}, {"3.1.9", "3.2", -1},
        {"6.1.0-13-amd64", "3.2", 1}, {"", "3.2", -1}, {"3", "3.0.1", -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(compareVersionTexts(String(c.a), String(c.b)), c.result) << c.a << " vs " << c.b;
    }
}

TEST(SupportServiceTest, TheSystemVersionTestComparesTheRunningVersionNumberByNumber) {
    struct Case {
        const char* system;
        const char* wanted;
        bool atLeast;
    };
    const Case cases[] = {
        {"6.1.0-13-amd64", "3.2", true}, {"3.2", "3.2.0", true}, {"3.1.9", "3.2", false},
        {"10.0", "9.9", true},           {"9.9", "10.0", false},
    };
    for (const Case& c : cases) {
        setSupportSystemVersionForTesting(String(c.system));
        EXPECT_EQ(systemVersionAtLeast(String(c.wanted)), c.atLeast) << c.system << " vs " << c.wanted;
    }
    // The fixed test is kept once worked out, and worked out again after the version changes.
    setSupportSystemVersionForTesting(String("3.1"));
    EXPECT_FALSE(isSystemVersionAtLeastFixed());
    setSupportSystemVersionForTesting(String("3.2.1"));
    EXPECT_TRUE(isSystemVersionAtLeastFixed());
    setSupportSystemVersionForTesting(String());
}

TEST(SupportServiceTest, TheFallbackIsChosenWhenSwitchedOffOrTooOldAndOpensItsLinks) {
    struct Case {
        bool disabled;
        const char* version;
        bool fallback;
    };
    const Case cases[] = {{false, "6.1", false}, {true, "6.1", true}, {false, "3.1.9", true}, {false, "3.2", false}};
    for (const Case& c : cases) {
        SupportGame g;
        setSupportSystemVersionForTesting(String(c.version));
        selectSupportService(SupportServiceParams{c.disabled, String("https://help.example/faq"), String()});
        ASSERT_NE(currentSupportService(), nullptr);
        EXPECT_EQ(currentSupportService()->isLinkFallback(), c.fallback) << c.disabled << " " << c.version;
        if (!c.fallback) {
            continue;
        }
        SupportService& service = getSupportService();
        service.showConversation(); // the contact link is empty: nothing opens
        service.showFaqs();
        service.showFaq(String("12"));
        service.showFaqSection(String("3"));
        EXPECT_EQ(g.links, std::vector<std::string>(3, "https://help.example/faq"));
        EXPECT_EQ(service.getUnreadCount(), 0);
        EXPECT_FALSE(service.isShowing());
    }
}

TEST(SupportServiceTest, AFallbackLinkOutsideHttpsIsRefusedByTheLinkHandler) {
    SupportGame g;
    selectSupportService(SupportServiceParams{true, String(), String("file:///etc/passwd")});
    getSupportService().showConversation();
    EXPECT_TRUE(g.links.empty());
}

TEST(SupportServiceTest, APushTokenIsRegisteredAfterInstallOrAtOnceOnceStarted) {
    const uint8_t early[] = {1, 2, 3};
    const uint8_t late[] = {9, 8};
    SupportGame g;
    g.giveAccount("key");
    g.info->setPushToken(early, 3);
    g.info->startSupport();
    ASSERT_TRUE(g.info->supportStarted);
    ASSERT_NE(g.inApp(), nullptr);
    EXPECT_EQ(g.inApp()->pushToken, std::vector<uint8_t>({1, 2, 3}));
    EXPECT_TRUE(g.inApp()->installed);
    EXPECT_EQ(g.inApp()->unreadRequests, 1); // install asks for the unread count
    g.info->setPushToken(late, 2);
    EXPECT_EQ(g.inApp()->pushToken, std::vector<uint8_t>({9, 8}));
}

// Once support runs, whatever token is set reaches it at once: no bytes (the next account's platform
// answered an error) clear support's token, so it never keeps the one of the account before. A long token
// is stored whole; the support service keeps none above its own limit, so it keeps no earlier one either.
TEST(SupportServiceTest, AnEmptyOrLongTokenAfterTheStartLeavesSupportNoEarlierToken) {
    const uint8_t first[] = {1, 2, 3};
    const std::vector<uint8_t> huge(InAppSupportService::kMaxPushTokenBytes + 1, 7);
    const struct {
        const uint8_t* bytes;
        int32_t length;
        std::vector<uint8_t> stored;
    } cases[] = {{nullptr, 0, {}}, {first, 0, {}}, {huge.data(), static_cast<int32_t>(huge.size()), huge}};
    for (const auto& c : cases) {
        SupportGame g;
        g.giveAccount("key");
        g.info->setPushToken(first, 3);
        g.info->startSupport();
        ASSERT_NE(g.inApp(), nullptr);
        ASSERT_EQ(g.inApp()->pushToken.size(), 3u);
        EXPECT_EQ(test::errorsDuring([&] { g.info->setPushToken(c.bytes, c.length); }), 0) << c.length;
        EXPECT_EQ(g.info->pushToken, c.stored) << c.length;
        EXPECT_TRUE(g.inApp()->pushToken.empty()) << c.length;
    }
}

// The conversation's first line is a localized text.
TEST(SupportServiceTest, TheInitialMessageIsInThePlayersLanguage) {
    test::ScopedTestTexts texts;
    texts.set("TID_SUPPORT_INITIAL_MESSAGE", "Erz\xc3\xa4hl uns, was passiert ist.");
    SupportGame g;
    g.giveAccount("key");
    g.info->startSupport();
    g.info->sendSupportAttributes(String());
    ASSERT_NE(g.inApp(), nullptr);
    EXPECT_STREQ(g.inApp()->initialMessage.c_str(), "Erz\xc3\xa4hl uns, was passiert ist.");
}

TEST(SupportServiceTest, WithoutAnApiKeySupportStaysOffAndEveryOperationDoesNothing) {
    SupportGame g;
    g.giveAccount("");
    g.info->startSupport();
    EXPECT_FALSE(g.info->supportStarted);
    g.info->sendSupportAttributes(String("topic"));
    g.info->openSupportConversation();
    g.info->refreshSupportUnreadCount();
    EXPECT_EQ(g.info->attributesSent, 0);
    EXPECT_EQ(g.info->getSupportUnreadCount(), 0);
    EXPECT_FALSE(g.info->isSupportShowing());
}

TEST(SupportServiceTest, TheAttributesNameThePlayerAndTheTopicAndKeepTheTokenOutOfThePage) {
    SupportGame g;
    g.giveAccount("secret-key");
    g.info->settings.rowName = String("sample");
    g.info->startSupport();
    g.info->sendSupportAttributes(String("payments"));
    InAppSupportService* service = g.inApp();
    ASSERT_NE(service, nullptr);
    EXPECT_STREQ(service->identifier.c_str(), "7-42");
    EXPECT_EQ(service->conversationMode, 0);
    EXPECT_EQ(service->commits, 1);
    ASSERT_GE(service->issueFields.size(), 2u);
    EXPECT_STREQ(service->issueFields.back().key.c_str(), "topic");
    EXPECT_STREQ(service->issueFields.back().value.c_str(), "payments");
    EXPECT_STREQ(service->issueFields[1].value.c_str(), "SAMPLE");
    g.info->openSupportConversation();
    EXPECT_TRUE(g.info->isSupportShowing());
    const std::string page = service->conversationPage().c_str();
    EXPECT_NE(page.find("Topic: payments"), std::string::npos);
    EXPECT_EQ(page.find("secret-key"), std::string::npos);
    EXPECT_EQ(page.find("user-token"), std::string::npos);
    // Closing the screen asks for the unread count again.
    const int32_t before = service->unreadRequests;
    PopupManager::findInstance()->closeAll();
    PopupManager::findInstance()->update(1.0f);
    service->update();
    EXPECT_FALSE(g.info->isSupportShowing());
    EXPECT_EQ(service->unreadRequests, before + 1);
}

TEST(SupportServiceTest, NotificationsAreHandedOnOnlyWithATextAndWhileNoScreenShows) {
    SupportGame g;
    g.giveAccount("key");
    g.info->startSupport();
    InAppSupportService* service = g.inApp();
    ASSERT_NE(service, nullptr);
    handleSupportNotification(String(), String("payload"));
    EXPECT_EQ(service->notifications, 0);
    handleSupportNotification(String("New reply"), String("payload"));
    EXPECT_EQ(service->notifications, 1);
    EXPECT_EQ(g.info->getSupportUnreadCount(), 1);
    g.info->openSupportConversation();
    handleSupportNotification(String("Another"), String("payload"));
    EXPECT_EQ(service->notifications, 1);
    EXPECT_EQ(g.info->getSupportUnreadCount(), 0); // the conversation shows them
    setConversationModeIfKnown(3);
    EXPECT_EQ(service->conversationMode, 0);
    setConversationModeIfKnown(1);
    EXPECT_EQ(service->conversationMode, 1);
}

TEST(SupportServiceTest, EachScreenOpensWithTheConfigurationAsItStandsThen) {
    SupportGame g;
    g.giveAccount("key");
    g.info->startSupport();
    InAppSupportService* service = g.inApp();
    ASSERT_NE(service, nullptr);
    service->clearMetadata();
    service->setConversationMode(0);
    service->setOption(false);
    service->showFaqs();
    EXPECT_STREQ(service->lastConfiguration().c_str(), "{\"customFields\":{},\"conversationMode\":\"conversation\"}");

    service->setOption(true);
    service->setConversationMode(3);
    service->addIssueField(String("level"), String("n"), String("12"));
    service->addIssueField(String("odd"), String("no such type"), String("a\"b"));
    service->addTag(String("vip"));
    service->addMetadata(String("topic"), String("refund"));
    service->setInitialMessage(String("Hello\nthere"));
    service->addExtraTag(String("ios"));
    service->addExtraTag(String("beta"));
    service->showConversation();
    EXPECT_STREQ(service->lastConfiguration().c_str(),
                 "{\"customFields\":{\"level\":{\"text\":\"number\",\"value\":\"12\"},"
                 "\"odd\":{\"text\":null,\"value\":\"a\\\"b\"}},"
                 "\"conversationMode\":\"faq_first\",\"fullPrivacy\":true,\"tags\":[\"vip\"],"
                 "\"customIssueFields\":{\"topic\":\"refund\"},\"userText\":\"Hello\\nthere\","
                 "\"filterTags\":{\"operator\":\"or\",\"tags\":[\"ios\",\"beta\"]}}");
    service->clearMetadata(); // every store goes
    service->setOption(false);
    EXPECT_STREQ(service->supportConfiguration().c_str(), "{\"customFields\":{},\"conversationMode\":\"faq_first\"}");

    const struct {
        int32_t mode;
        const char* text;
    } modes[] = {{0, "conversation"}, {3, "faq_first"}, {1, "faq_only"}, {2, "contact_form"}, {-7, "contact_form"}};
    for (const auto& m : modes) {
        service->setConversationMode(m.mode);
        EXPECT_STREQ(InAppSupportService::conversationModeText(service->conversationMode).c_str(), m.text) << m.mode;
    }
}

TEST(SupportServiceTest, TheScreensDelegateKeepsTheConversationFlagAndTheUnreadCount) {
    SupportGame g;
    g.giveAccount("key");
    g.info->startSupport();
    InAppSupportService* service = g.inApp();
    ASSERT_NE(service, nullptr);
    AuxoraCorvidDelegate* delegate = service->delegate();
    ASSERT_NE(delegate, nullptr); // made by install
    service->showConversation();
    EXPECT_TRUE(service->isShowing());
    const int32_t asked = service->unreadRequests;
    ql::test::testPopupManager()->findPopupByType(InAppSupportService::kSupportPopupKind)->close();
    service->update(); // the screen closed: the conversation ended and the game asks for the count again
    EXPECT_FALSE(service->showing);
    EXPECT_EQ(service->unreadRequests, asked + 1);

    const struct {
        const char* count;
        int32_t stored;
    } counts[] = {{"12", 12}, {"0", 0}, {"-3", -3}, {"x1", 0}, {"", 0}, {"9999999999", 0}, {"123456789", 123456789}};
    for (const auto& c : counts) {
        service->unreadCount = 77;
        delegate->handleAuxoraEvent(String(AuxoraCorvidDelegate::kUnreadCountReceived),
                                    {{String(AuxoraCorvidDelegate::kCountKey), String(c.count)}});
        EXPECT_EQ(service->getUnreadCount(), c.stored) << c.count;
    }
    service->unreadCount = 5;
    delegate->handleAuxoraEvent(String(AuxoraCorvidDelegate::kUnreadCountReceived), {}); // no count: 0
    EXPECT_EQ(service->getUnreadCount(), 0);
    delegate->handleAuxoraEvent(String("something_else"), {});
    delegate->handleAuxoraEvent(String(AuxoraCorvidDelegate::kConversationStarted), {});
    EXPECT_TRUE(service->showing);
    delegate->authenticationFailedForUserWithReason(1); // nothing happens
    EXPECT_TRUE(service->showing);
}

TEST(SupportServiceTest, TheSupportButtonOpensTheConversationOrTheHelpPage) {
    struct Case {
        bool helpAllowed;
        const char* linkTemplate;
        bool conversation;
        const char* link;
    };
    const Case cases[] = {
        {false, "", true, nullptr},
        {true, "https://help.example/{mode}?q={param}", false, "https://help.example/{mode}?q=support"},
        {true, "", false, nullptr}, // allowed but no link: nothing opens
    };
    for (const Case& c : cases) {
        SupportGame g;
        g.giveAccount("key");
        g.info->settings.helpPageAllowed = c.helpAllowed;
        g.info->settings.helpLinkTemplate = String(c.linkTemplate);
        const bool opened = openSupport(true);
        EXPECT_EQ(g.info->isSupportShowing(), c.conversation) << c.linkTemplate;
        EXPECT_EQ(opened, c.conversation || c.link != nullptr) << c.linkTemplate;
        EXPECT_EQ(g.pages->urls, c.link != nullptr ? std::vector<std::string>{c.link} : std::vector<std::string>{});
        EXPECT_TRUE(g.links.empty()); // the help page opens inside the game
    }
    EXPECT_STREQ(buildHelpLink(String("https://h/{mode}/{param}"), 0, String("x")).c_str(), "https://h/faq/x");
    EXPECT_STREQ(buildHelpLink(String("https://h/{mode}/{param}"), 1, String()).c_str(), "https://h/contact/{param}");
}

// The help button starts support and tells it who asks (an empty topic), then opens the help page in the
// game's web page with the settings' help parameter (the sample settings name "help").
TEST(SupportServiceTest, TheHelpButtonStartsSupportThenOpensTheHelpPageWithTheSettingsParameter) {
    registerAllDataClasses();
    ASSERT_TRUE(loadDataSet(String(test::sourcePath("content").c_str()), 0).ready);
    {
        SupportGame g;
        g.giveAccount("key");
        g.info->settings.helpLinkTemplate = String("https://help.example/{mode}?q={param}");
        ASSERT_FALSE(g.info->supportStarted);
        EXPECT_TRUE(openHelpFromHelpButton());
        EXPECT_TRUE(g.info->supportStarted);
        EXPECT_STREQ(g.info->settings.helpParameter.c_str(), "help");
        InAppSupportService* service = g.inApp();
        ASSERT_NE(service, nullptr);
        EXPECT_EQ(service->commits, 1);
        ASSERT_FALSE(service->issueFields.empty());
        EXPECT_STREQ(service->issueFields.back().key.c_str(), "topic");
        EXPECT_TRUE(service->issueFields.back().value.isEmpty());
        EXPECT_EQ(g.pages->urls, std::vector<std::string>{"https://help.example/{mode}?q=help"});
        EXPECT_TRUE(g.links.empty());
    }
    DataTables::unloadAll();
}

// With the language switch on, support speaks the device's language when the settings list it or the row has
// none, and the row's language otherwise.
TEST(SupportServiceTest, TheLanguageIsTheDevicesWhenListedOrTheRowHasNone) {
    struct Case {
        const char* device;
        const char* rowLanguage;
        const char* expected;
    };
    const Case cases[] = {{"fr", "de", "fr"}, {"ja", "de", "de"}, {"ja", "", "ja"}, {"en", "", "en"}};
    FixedDeviceInfo device;
    setDeviceInfo(&device);
    for (const Case& c : cases) {
        device.setPreferredLanguage(c.device);
        SupportGame g;
        g.giveAccount("key");
        g.info->settings.languageSwitch = true;
        g.info->settings.rowName = String("sample");
        g.info->settings.rowLanguage = String(c.rowLanguage);
        g.info->settings.languages = {String("en"), String("de"), String("fr")};
        g.info->startSupport();
        g.info->sendSupportAttributes(String());
        InAppSupportService* service = g.inApp();
        ASSERT_NE(service, nullptr);
        EXPECT_STREQ(service->language.c_str(), c.expected) << c.device << " / " << c.rowLanguage;
    }
    setDeviceInfo(nullptr);
}

// A home model value 60 above 48,300 shuts support: the system message panel in mode 110 opens instead
// (a configuration value 60 does not).
TEST(SupportServiceTest, AHomeModelValue60Above48300OpensTheMessagePopupInstead) {
    struct Case {
        int32_t modelValue;
        int32_t configValue;
        bool blocked;
    };
    for (const Case& c : {Case{48300, 0, false}, Case{48301, 0, true}, Case{0, 48301, false}}) {
        SupportGame g;
        g.giveAccount("key");
        ClientSession session{ConnectionSettings{}, ClientVersion{}};
        std::unique_ptr<ModeManager> modes;
        HomeMode& home = test::enterCurrentHome(session, modes, LongId(1, 100000));
        ASSERT_NE(home.context(), nullptr);
        if (c.modelValue != 0) {
            home.context()->getModel()->addConfigValue(60, c.modelValue);
        }
        if (c.configValue != 0) {
            home.context()->getLinkedContext()->addConfigValue(60, c.configValue);
        }
        ASSERT_EQ(currentHomeModel(), home.context()->getModel());
        EXPECT_EQ(openSupport(false), !c.blocked) << c.modelValue << " / " << c.configValue;
        PopupManager* popups = PopupManager::findInstance();
        ASSERT_NE(popups, nullptr);
        EXPECT_EQ(findSystemMessagePanel(popups, AccountInfo::kBlockedPopupType) != nullptr, c.blocked);
        modes.reset();
        setModeManager(g.game.modeManager());
        ModeManager::setModeFactory(ModeKind::kHome, nullptr);
    }
}

// In the home the player count is the player state's count value: a count of 0 or less is a new player
// (conversation mode 3 with the switch on, "returning" false), and the game instance keeps the count.
TEST(SupportServiceTest, InTheHomeThePlayerCountIsThePlayerStatesCountValue) {
    for (const int32_t count : {0, -2, 1, 7}) {
        SupportGame g;
        g.giveAccount("key");
        g.info->settings.newPlayerSwitch = true;
        ClientSession session{ConnectionSettings{}, ClientVersion{}};
        std::unique_ptr<ModeManager> modes;
        HomeMode& home = test::enterCurrentHome(session, modes, LongId(1, 100000));
        ASSERT_NE(home.player(), nullptr);
        const_cast<PlayerState*>(home.player())->counterC = count;
        g.info->startSupport();
        g.info->sendSupportAttributes(String());
        InAppSupportService* service = g.inApp();
        ASSERT_NE(service, nullptr);
        EXPECT_EQ(service->conversationMode, count > 0 ? 0 : 3) << count;
        EXPECT_EQ(service->metadata[String("count")], String::format("%d", count)) << count;
        EXPECT_EQ(g.game.playerFlag(), count);
        bool returningSeen = false;
        for (const auto& field : service->issueFields) {
            if (field.key == String("returning")) {
                returningSeen = true;
                EXPECT_EQ(field.value, pickGlobalString(count > 0)) << count;
            }
        }
        EXPECT_TRUE(returningSeen);
        modes.reset();
        setModeManager(g.game.modeManager());
        ModeManager::setModeFactory(ModeKind::kHome, nullptr);
    }
}

TEST(SupportServiceTest, OutsideTheHomeTheAttributesNameThePlayerKeptUntilThePlayerIdChanges) {
    const struct {
        bool keep;            // a player was kept before
        int32_t nextIdLow;    // the player id set afterwards (42: the same player)
        const char* name;     // the name the support service is given
        int32_t mode;         // a new player (count below 1) gets conversation mode 3
    } cases[] = {{true, 42, "Rin", 0}, {true, 43, "", 3}, {false, 42, "", 3}};
    for (const auto& c : cases) {
        SupportGame g;
        g.giveAccount("key");
        g.info->settings.newPlayerSwitch = true;
        g.game.setPlayerId(std::make_unique<LongId>(7, 42));
        if (c.keep) {
            g.game.keepPlayerText(String("Rin"), 2);
        }
        g.game.setPlayerId(std::make_unique<LongId>(7, c.nextIdLow));
        g.info->startSupport();
        g.info->sendSupportAttributes(String());
        InAppSupportService* service = g.inApp();
        ASSERT_NE(service, nullptr);
        EXPECT_STREQ(service->playerName.c_str(), c.name) << c.nextIdLow;
        EXPECT_EQ(service->conversationMode, c.mode) << c.nextIdLow;
    }
}

// A session that keeps an account for its server (a valid credential slot), or none.
struct StoredAccountSession : GameSession {
    explicit StoredAccountSession(const LongId* id) : held(id != nullptr), id(id != nullptr ? *id : LongId()) {}
    bool storedAccountId(LongId& out) const override {
        if (held) {
            out = id;
        }
        return held;
    }
    bool held;
    LongId id;
};

// Outside the home, an account without an id is named by the account the session keeps for its server;
// with an id of its own, or with nothing kept, the account's id stands.
TEST(SupportServiceTest, OutsideTheHomeTheIdentifierFallsBackToTheSessionsStoredAccount) {
    const LongId stored(3, 77);
    const struct {
        LongId account;
        const LongId* kept;
        const char* identifier;
    } cases[] = {{LongId(), &stored, "3-77"}, {LongId(7, 42), &stored, "7-42"}, {LongId(), nullptr, "0-0"}};
    for (const auto& c : cases) {
        SupportGame g;
        g.game.setSession(std::make_unique<StoredAccountSession>(c.kept));
        const String texts[4] = {String("user-token"), String("linux"), String("in-app"), String("key")};
        g.info->takeAccount(c.account, texts);
        g.info->startSupport();
        g.info->sendSupportAttributes(String());
        InAppSupportService* service = g.inApp();
        ASSERT_NE(service, nullptr);
        EXPECT_STREQ(service->identifier.c_str(), c.identifier);
    }
}

// A session whose loading state uses the given credential slot.
struct SlotSession : GameSession {
    explicit SlotSession(int slot) : slot(slot) {}
    int environmentSlot() const override { return slot; }
    int slot;
};

// The environment issue field names the credential slot the game's session uses: slots 0 to 3 by their
// names, any other as "other".
TEST(SupportServiceTest, TheEnvironmentFieldNamesTheSessionsCredentialSlot) {
    const struct {
        int slot;
        const char* text;
    } cases[] = {{0, "dev"}, {1, "live"}, {2, "test"}, {3, "stage"}, {4, "other"}, {-1, "other"}};
    for (const auto& c : cases) {
        SupportGame g;
        g.game.setSession(std::make_unique<SlotSession>(c.slot));
        g.giveAccount("key");
        g.info->startSupport();
        g.info->sendSupportAttributes(String());
        InAppSupportService* service = g.inApp();
        ASSERT_NE(service, nullptr);
        ASSERT_GE(service->issueFields.size(), 3u);
        EXPECT_STREQ(service->issueFields[2].key.c_str(), "environment");
        EXPECT_STREQ(service->issueFields[2].value.c_str(), c.text) << c.slot;
    }
}

// The attributes' version is the program's own; a build without one gives "48.300.<restarts>".
TEST(SupportServiceTest, TheVersionTextIsTheProgramsOwnOrTheClientsWithItsRestarts) {
    EXPECT_STREQ(supportVersionText(4, "2.1.0").c_str(), "2.1.0");
    EXPECT_STREQ(supportVersionText(4, "").c_str(), "48.300.4");
    EXPECT_STREQ(supportVersionText(0, "").c_str(), "48.300.0");
    SupportGame g;
    g.giveAccount("key");
    g.info->startSupport();
    g.info->sendSupportAttributes(String());
    InAppSupportService* service = g.inApp();
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(service->metadata[String("version")], supportVersionText(g.game.restartCount()));
    EXPECT_FALSE(service->metadata[String("version")].isEmpty());
}

// The platform's signed-in account names itself in the attributes while it exists; an identifier past the
// limit is cut to it.
TEST(SupportServiceTest, ThePlatformAccountNamesItselfInTheAttributesWhileItExists) {
    const std::string longIdentifier(PlatformAccount::kMaxIdentifierLength + 40, 'g');
    const struct {
        const char* identifier; // null: no platform account
        std::string shown;      // "" with no metadata entry
    } cases[] = {{nullptr, ""}, {"G:1234", "G:1234"}, {longIdentifier.c_str(), longIdentifier.substr(0, PlatformAccount::kMaxIdentifierLength)}};
    for (const auto& c : cases) {
        PlatformAccount::signOut();
        if (c.identifier != nullptr) {
            PlatformAccount::signIn(String(c.identifier));
        }
        SupportGame g;
        g.giveAccount("key");
        g.info->startSupport();
        g.info->sendSupportAttributes(String());
        InAppSupportService* service = g.inApp();
        ASSERT_NE(service, nullptr);
        const auto found = service->metadata.find(String("platform_account"));
        EXPECT_EQ(found != service->metadata.end(), c.identifier != nullptr);
        if (found != service->metadata.end()) {
            EXPECT_EQ(std::string(found->second.c_str()), c.shown);
        }
    }
    PlatformAccount::signOut();
    EXPECT_EQ(PlatformAccount::global(), nullptr);
}

TEST(SupportServiceTest, TheSettingsTableSwitchesTheNewPlayersConversation) {
    registerAllDataClasses();
    for (const bool withTables : {false, true}) {
        if (withTables) {
            ASSERT_TRUE(loadDataSet(String(test::sourcePath("content").c_str()), 0).ready);
        }
        SupportGame g;
        g.giveAccount("key");
        g.info->startSupport();
        g.info->sendSupportAttributes(String());
        InAppSupportService* service = g.inApp();
        ASSERT_NE(service, nullptr) << withTables;
        // No player yet: a new player, whose conversation mode the table's switch picks.
        EXPECT_EQ(service->conversationMode, withTables ? 3 : 0);
    }
    DataTables::unloadAll();
}

// The selected data row gives support its links, its language and its help-page ban: the sample's English
// row names the FAQ, contact and help links, the German row its own language and a shut help page, the
// French row nothing. The help page opens from the row selected when it is asked for.
TEST(SupportServiceTest, TheSelectedRowGivesSupportItsLinksLanguageAndHelpPageBan) {
    registerAllDataClasses();
    // The sample tables, loaded again when a game's end took them away.
    const auto loadTables = [] {
        if (DataTables::getTable(1) == nullptr || DataTable09::getRegistered() == nullptr) {
            return loadDataSet(String(test::sourcePath("content").c_str()), 0).ready;
        }
        return true;
    };
    struct Case {
        const char* row;
        const char* faq;
        const char* contact;
        const char* help;
        const char* language;
        bool helpShut;
    };
    const char* const help = "https://help.quillon-game.invalid/pages/{mode}?topic={param}";
    const Case cases[] = {
        {"EN", "https://help.quillon-game.invalid/pages/faq", "https://help.quillon-game.invalid/pages/contact", help,
         "", false},
        {"DE", "", "", "", "de", true},
        {"FR", "", "", "", "", false},
    };
    for (const Case& c : cases) {
        SupportGame g;
        ASSERT_NE(g.info, nullptr);
        ASSERT_TRUE(loadTables());
        // The sample's support button opens a conversation: its settings row is switched to the help page.
        auto* helpPageSetting =
            const_cast<Table03Data*>(DataTable09::getRegistered()->findSetting(String("SupportHelpPage"), false));
        ASSERT_NE(helpPageSetting, nullptr);
        setSelectedGameData(DataTables::getTable(1)->findByNameSilent(String(c.row)));
        ASSERT_NE(getSelectedGameData(), nullptr) << c.row;
        g.info->takeSupportSettings();
        const SupportSettings& s = g.info->settings;
        EXPECT_STREQ(s.rowName.c_str(), c.row);
        EXPECT_STREQ(s.faqLink.c_str(), c.faq) << c.row;
        EXPECT_STREQ(s.contactLink.c_str(), c.contact) << c.row;
        EXPECT_STREQ(s.helpLinkTemplate.c_str(), c.help) << c.row;
        EXPECT_STREQ(s.rowLanguage.c_str(), c.language) << c.row;
        EXPECT_EQ(s.rowForbidsHelpPage, c.helpShut) << c.row;
        EXPECT_EQ(s.languages, (std::vector<String>{String("en"), String("de"), String("fr")}));
        // The support button with the settings' help page allowed: the help page unless the row shuts it
        // (or has no link); a shut page leaves the conversation.
        g.giveAccount("key");
        helpPageSetting->boolValue = true;
        openSupport(true);
        helpPageSetting->boolValue = false;
        const std::vector<std::string> supportLink =
            c.row == std::string("EN") ? std::vector<std::string>{"https://help.quillon-game.invalid/pages/{mode}?topic=support"}
                                       : std::vector<std::string>{};
        EXPECT_EQ(g.pages->urls, supportLink) << c.row;
        EXPECT_TRUE(g.links.empty()) << c.row;
        EXPECT_EQ(g.info->isSupportShowing(), c.helpShut) << c.row;
    }
    {
        // A template taken without a row is replaced by the row selected when the page is asked for.
        SupportGame g;
        ASSERT_NE(g.info, nullptr);
        ASSERT_TRUE(loadTables());
        g.info->settings.helpLinkTemplate = String("https://old.example/{param}");
        setSelectedGameData(DataTables::getTable(1)->findByNameSilent(String("EN")));
        EXPECT_TRUE(openHelpPage(2, String("rules")));
        EXPECT_EQ(g.pages->urls, std::vector<std::string>{"https://help.quillon-game.invalid/pages/{mode}?topic=rules"});
        // With no row selected any more, nothing of that row's is kept: no name, language or help page.
        setSelectedGameData(nullptr);
        EXPECT_FALSE(openHelpPage(2, String("rules")));
        EXPECT_EQ(g.pages->urls.size(), 1u);
        const SupportSettings& s = g.info->settings;
        EXPECT_TRUE(s.rowName.isEmpty());
        EXPECT_TRUE(s.faqLink.isEmpty());
        EXPECT_TRUE(s.contactLink.isEmpty());
        EXPECT_TRUE(s.helpLinkTemplate.isEmpty());
        EXPECT_TRUE(s.rowLanguage.isEmpty());
        EXPECT_FALSE(s.rowForbidsHelpPage);
    }
    DataTables::unloadAll();
}

} // namespace
} // namespace ql
