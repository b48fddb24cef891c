// System alerts: the kind table's texts, showing, deferring, parking and the buttons; the session's
// refusals and endings choose their alert.
#include "app/NativeUi.h"
#include "app/SystemAlerts.h"

#include <gtest/gtest.h>

#include <optional>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/AccountInfo.h"
#include "app/ClientSession.h"
#include "app/SupportService.h"
#include "app/GameInstance.h"
#include "app/LoadingState.h"
#include "LogCapture.h"
#include "PeerServer.h"
#include "data/DataTables.h"
#include "net/CatalogueMessage.h"
#include "net/MessageManager.h"
#include "net/ServerConnection.h"
#include "port/keychain/KeychainCache.h"
#include "port/keychain/MemoryKeychain.h"
#include "net/SessionMessages.h"
#include "ui/PopupManager.h"
#include "ui/TextField.h"
#include "TestPopupManager.h"
#include "MemoryTexts.h"
#include "TestSupport.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/SelectedGameData.h"
#include "data/rows/Table01Data.h"

namespace ql {
namespace {

bool contains(const String& text, const char* part) { return std::string(text.c_str()).find(part) != std::string::npos; }

// A started game instance whose alerts are recorded; the data tables count as loaded while it lives
// unless told otherwise.
// The texts are loaded but hold none of the alert keys, so every alert shows its keys (what the text
// lookup gives for a key it lacks).
struct AlertGame {
    explicit AlertGame(bool tablesReady = true) {
        resetSystemAlertRequests();
        if (tablesReady) {
            DataTables::resolveReferences();
        }
        game.setAlertPresenter([this](const AlertTexts& alert) { shown.push_back(alert); });
        game.start(nullptr);
        test::testPopupManager(); // the popups of the home the game runs
    }
    ~AlertGame() {
        // The texts go back to the table they covered before the tables unload: unloading deletes that
        // table, and a text table put back after it would be one already gone.
        texts.reset();
        DataTables::unloadAll();
        resetSystemAlertRequests();
    }
    std::optional<test::MemoryTexts> texts{std::in_place};
    GameInstance game;
    std::vector<AlertTexts> shown;
};

// Each kind's texts are keys of the loaded texts; a key they lack shows as the key itself (here all but
// the few with placeholders). The time spans and the maintenance messages keep their English fallbacks.
TEST(SystemAlerts, TheKindTableChoosesTextsByKindAndIndex) {
    test::MemoryTexts texts;
    texts.texts["TID_MAINTENANCE_MINUTES"] = String("back in about <N>.");
    texts.texts["TID_ALERT_FEATURE_MESSAGE"] = String("<N> is off.");
    texts.texts["TID_ALERT_FEATURE_SHOP"] = String("the shop");
    texts.texts["TID_ALERT_BANNED_FOR_MESSAGE"] = String("locked for <N>");
    texts.texts["TID_ALERT_BANNED_SUPPORT_MESSAGE"] = String("locked for <N>, support?");
    struct Case {
        int kind;
        int index;
        const char* title;
        const char* message;
        bool twoButtons;
    };
    const Case cases[] = {
        {3, 0, "TID_ALERT_LOST_TITLE", "TID_ALERT_LOST_MESSAGE", false},
        {6, 200, "TID_ALERT_MAINTENANCE_TITLE", "The game is under maintenance and will be back in a few minutes.", false},
        {6, 300, "TID_ALERT_MAINTENANCE_TITLE", "The game is under maintenance and will be back in a few minutes.", false},
        {6, 301, "TID_ALERT_MAINTENANCE_TITLE", "back in about 10 minutes.", false},
        {6, 2000, "TID_ALERT_MAINTENANCE_TITLE", "back in about 45 minutes.", false},
        {6, 9001, "TID_ALERT_MAINTENANCE_TITLE", "The game is under maintenance for a few hours.", false},
        {6, -1, "TID_ALERT_MAINTENANCE_TITLE", "The game is under maintenance. Please come back later.", false}, // read unsigned: beyond every bracket
        {7, 42, "TID_ALERT_ERROR_TITLE", "TID_ALERT_ERROR_MESSAGE 42", false},
        {10, 0, "TID_ALERT_LINK_TITLE", "TID_ALERT_LINK_MESSAGE", true},
        {13, 21, "TID_ALERT_BLOCKED_TITLE", "TID_ALERT_BLOCKED_MESSAGE", false},
        {13, 20, "TID_ALERT_BLOCKED_TITLE", "TID_ALERT_SUSPENDED_MESSAGE", false},
        {13, 99, "TID_ALERT_DEVICE_TITLE", "TID_ALERT_DEVICE_MESSAGE", false},
        {18, 3, "TID_ALERT_ERROR_TITLE", "the shop is off.", false},   // the name's localized text
        {18, 19, "TID_ALERT_ERROR_TITLE", "TID_ALERT_FEATURE_REPLAYS is off.", false}, // a name the texts lack
        {18, 5, "TID_ALERT_ERROR_TITLE", " is off.", false},           // no name for index 5
        {18, 20, "TID_ALERT_ERROR_TITLE", " is off.", false},          // past the table
        {26, 3700, "TID_ALERT_BANNED_TITLE", "locked for 1 h 1 min", false},
        {26, 0, "TID_ALERT_BANNED_TITLE", "TID_ALERT_BANNED_MESSAGE", false},
        {27, 90, "TID_ALERT_BANNED_TITLE", "locked for 1 min 30 s, support?", false},
        {50, 0, "", "", false}, // no texts of its own: the defaults come later
    };
    for (const Case& c : cases) {
        const AlertTexts t = buildAlertTexts(c.kind, c.index, String());
        EXPECT_STREQ(t.title.c_str(), c.title) << c.kind << "/" << c.index;
        EXPECT_STREQ(t.message.c_str(), c.message) << c.kind << "/" << c.index;
        EXPECT_EQ(t.button1.length() > 0, c.twoButtons) << c.kind;
    }
}

// An alert without texts of its own shows the default title, message and button keys' texts; a default key
// the texts lack shows as the key.
TEST(SystemAlerts, AKindWithoutTextsShowsTheDefaultKeys) {
    AlertGame g;
    g.texts->texts["TID_ALERT_DEFAULT_TITLE"] = String("Notice");
    ASSERT_TRUE(g.game.showSystemAlert(50, 0, String(), String(), String()));
    ASSERT_EQ(g.shown.size(), 1u);
    EXPECT_STREQ(g.shown[0].title.c_str(), "Notice");
    EXPECT_STREQ(g.shown[0].message.c_str(), "TID_ALERT_DEFAULT_MESSAGE");
    EXPECT_STREQ(g.shown[0].button0.c_str(), "TID_ALERT_DEFAULT_BUTTON");
    g.game.onAlertButton(0);
    EXPECT_TRUE(g.game.isRestartRequested());
}

// Kind 0 is no alert: asked for while none is current, nothing is shown or kept.
TEST(SystemAlerts, KindZeroWithoutACurrentAlertShowsNothing) {
    AlertGame g;
    EXPECT_FALSE(g.game.showSystemAlert(0, 0, String("text"), String(), String()));
    EXPECT_TRUE(g.shown.empty());
    EXPECT_FALSE(g.game.hasSystemAlert());
    EXPECT_FALSE(g.game.isAlertDeferred());
}

// Without loaded texts the units are "d", "h", "min" and "s" and the clock joins two-digit numbers with ':'.
TEST(SystemAlerts, TimeSpansFollowTheirForm) {
    const struct {
        int seconds;
        bool compact, alwaysSeconds, clock;
        const char* text;
    } cases[] = {
        {0, false, false, false, "0 s"},
        {0, true, false, false, "0 s"},
        {86399, false, false, false, "23 h 59 min 59 s"}, // still under a day
        {86400, false, false, false, "1 d"},
        {86400, true, false, false, "1 d"},
        {90061, false, false, false, "1 d 1 h 1 min 1 s"},
        {90061, true, false, false, "1 d 1 h"},         // compact: days and hours only
        {90061, true, true, false, "1 d 1 h 1 min 1 s"}, // unless the seconds are asked for
        {3700, true, false, false, "1 h 1 min"},        // compact with hours: no seconds
        {3700, false, false, false, "1 h 1 min 40 s"},
        {3600, false, false, false, "1 h"},
        {120, true, false, false, "2 min 0 s"}, // compact without hours: the seconds even when 0
        {120, false, false, false, "2 min"},
        {120, false, true, false, "2 min 0 s"},
        {45, true, false, false, "45 s"},
        {3725, false, false, true, "62:05"},   // a clock of minutes and seconds
        {3725, true, false, true, "62:05"},
        {5, false, false, true, "00:05"},
        {600, false, false, true, "10:00"},
        {90061, false, false, true, "1 d 1 h 1 min 1 s"}, // a day or more is not a clock
        {-90, false, false, false, "-1 min -30 s"},       // negative spans keep their signs per unit
        {-3725, true, false, true, "-62:-5"},
        {INT32_MIN, true, false, false, "-24855 d -3 h"},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(timeSpanText(c.seconds, c.compact, c.alwaysSeconds, c.clock).c_str(), c.text)
            << c.seconds << " " << c.compact << c.alwaysSeconds << c.clock;
        if (!c.alwaysSeconds) {
            EXPECT_STREQ(formatTimeSpan(c.seconds, c.compact, c.clock).c_str(), c.text) << c.seconds;
        } else {
            EXPECT_STREQ(formatTimeSpanWithSeconds(c.seconds, c.compact, c.clock).c_str(), c.text) << c.seconds;
        }
    }
    EXPECT_EQ(formatTimeSpan(3700), formatTimeSpan(3700, 1, 0)) << "the countdown form is the compact one";
}

TEST(SystemAlerts, TwoDigitNumbersArePaddedBelowTen) {
    const std::pair<int, const char*> cases[] = {{0, "00"}, {7, "07"}, {10, "10"}, {62, "62"}, {-5, "-5"}, {-12, "-12"}};
    for (const auto& [n, text] : cases) {
        EXPECT_STREQ(twoDigitText(n).c_str(), text) << n;
    }
}

TEST(SystemAlerts, AnAlertWaitsUntilTheGameCanShowItAndIsShownOnce) {
    AlertGame g(false);
    EXPECT_FALSE(g.game.showSystemAlert(3, 0, String("The line went dead."), String(), String()));
    EXPECT_TRUE(g.game.hasSystemAlert());
    EXPECT_TRUE(g.game.isAlertDeferred());
    g.game.updateSystemAlerts();
    EXPECT_TRUE(g.shown.empty()); // still no data tables
    DataTables::resolveReferences();
    g.game.updateSystemAlerts();
    ASSERT_EQ(g.shown.size(), 1u);
    EXPECT_STREQ(g.shown[0].message.c_str(), "The line went dead."); // the kept message replaces the table's
    EXPECT_FALSE(g.game.isAlertDeferred());
    EXPECT_FALSE(g.game.showSystemAlert(3, 0, String(), String(), String())); // already up
    EXPECT_FALSE(g.game.showSystemAlert(4, 0, String(), String(), String())); // another one is refused
    g.game.updateSystemAlerts();
    EXPECT_EQ(g.shown.size(), 1u);
    // The button restarts the game and clears the alert.
    g.game.onAlertButton(0);
    EXPECT_FALSE(g.game.hasSystemAlert());
    EXPECT_TRUE(g.game.isRestartRequested());
}

// A restart closes the alert the platform shows for the old game, together with the game's alert state.
TEST(SystemAlerts, ARestartClosesTheAlertOnTheScreen) {
    AlertGame g;
    g.game.setAlertPresenter(AlertPresenter()); // the platform's own alert
    dismissAllAlerts();
    ASSERT_TRUE(g.game.showSystemAlert(3, 0, String("The line went dead."), String(), String()));
    ASSERT_EQ(openAlerts().size(), 1u);
    g.game.requestRestart();
    g.game.update(0.016f, 0.016f);
    EXPECT_EQ(g.game.restartCount(), 1);
    EXPECT_FALSE(g.game.hasSystemAlert());
    EXPECT_TRUE(openAlerts().empty()) << "no alert of the old game stays on the screen";
}

// A request the game cannot show yet is deferred by the game instance and not parked besides: it comes up
// once, and after its button (a restart) it does not come up again.
TEST(SystemAlerts, ARequestThatIsDeferredIsShownOnceAndNotAgainAfterItsButton) {
    AlertGame g(false);
    EXPECT_FALSE(requestSystemAlert(3, 0, false));
    EXPECT_TRUE(g.game.hasSystemAlert());
    EXPECT_TRUE(g.game.isAlertDeferred());
    EXPECT_EQ(g.game.systemAlert().kind, 3);
    EXPECT_EQ(pendingSystemAlertKind(), 0) << "the game holds it; nothing is parked";
    DataTables::resolveReferences();
    g.game.updateSystemAlerts();
    ASSERT_EQ(g.shown.size(), 1u);
    g.game.onAlertButton(0);
    EXPECT_TRUE(g.game.isRestartRequested());
    for (int frame = 0; frame < 3; ++frame) {
        g.game.updateSystemAlerts();
    }
    EXPECT_EQ(g.shown.size(), 1u) << "the answered alert does not come back";
    EXPECT_FALSE(g.game.hasSystemAlert());
}

// Another request that meets the deferred alert is parked and comes up after it.
TEST(SystemAlerts, ARequestMeetingADeferredAlertIsParked) {
    AlertGame g(false);
    EXPECT_FALSE(requestSystemAlert(3, 0, false));
    EXPECT_FALSE(requestSystemAlert(4, 0, false));
    EXPECT_EQ(pendingSystemAlertKind(), 4);
    EXPECT_EQ(g.game.systemAlert().kind, 3);
}

TEST(SystemAlerts, RequestsMeetingAnAlertAreParkedPriorityFirstAndRetried) {
    AlertGame g;
    EXPECT_TRUE(requestSystemAlert(3, 0, false));
    EXPECT_FALSE(requestSystemAlert(4, 0, false));
    EXPECT_EQ(pendingSystemAlertKind(), 4);
    EXPECT_FALSE(requestSystemAlert(14, 0, true));
    EXPECT_EQ(pendingSystemAlertKind(), 14); // the later one replaces
    EXPECT_FALSE(requestSystemAlert(15, 0, false));
    EXPECT_EQ(pendingSystemAlertKind(), 14); // an ordinary one does not replace a priority one
    g.game.updateSystemAlerts();
    EXPECT_EQ(g.shown.size(), 1u); // still up
    g.game.onAlertButton(0);
    g.game.updateSystemAlerts();
    ASSERT_EQ(g.shown.size(), 2u);
    EXPECT_EQ(g.shown[1].kind, 14);
    EXPECT_EQ(pendingSystemAlertKind(), 0);
}

TEST(SystemAlerts, ButtonsRestartOnlyForTheKindsThatSaySo) {
    struct Case {
        int kind;
        int index;
        int button;
        bool restarts;
    };
    const Case cases[] = {{3, 0, 0, true},   {12, 0, 0, false}, {20, 0, 1, false}, {10, 0, 0, false},
                          {10, 0, 1, true},  {26, 60, 0, false}, {27, 0, 0, true},  {27, 60, 0, false},
                          {32, 5, 0, false}, {32, 0, 0, true},   {37, 1, 0, true},  {37, 2, 0, false},
                          {16, 0, 0, false}, {99, 0, 0, true}};
    MemoryKeychain keychain;
    setKeychain(&keychain);
    for (const Case& c : cases) {
        AlertGame g;
        ASSERT_TRUE(g.game.showSystemAlert(c.kind, c.index, String(), String(), String())) << c.kind;
        g.game.onAlertButton(c.button);
        EXPECT_EQ(g.game.isRestartRequested(), c.restarts) << c.kind << "/" << c.index << " button " << c.button;
        // The locked-account alert goes back to waiting behind customer support; the others are gone.
        EXPECT_EQ(g.game.hasSystemAlert(), c.kind == 16) << c.kind;
    }
    // Declining the link prompt is remembered.
    EXPECT_EQ(keychainReadString("link_prompt_declined"), "1");
    setKeychain(nullptr);
}

// The started game's account, given a support key so that customer support can start.
AccountInfo* giveSupportAccount() {
    AccountInfo* info = AccountInfo::get();
    if (info != nullptr) {
        const String texts[4] = {String("user-token"), String("linux"), String("in-app"), String("key")};
        info->takeAccount(LongId(7, 42), texts);
    }
    return info;
}

// The support alerts' buttons open customer support (with an account that has a support key) and the
// alert waits behind the conversation, coming back once it is closed.
TEST(SystemAlerts, SupportAlertsOpenSupportAndWaitWhileItShows) {
    struct Case {
        int kind;
        int index;
        const char* text2;
        int button;
        bool opens;        // the conversation is on screen after the button
        const char* topic; // the topic handed to support ("" = none)
        bool waits;        // the alert is deferred behind support
        bool restarts;
    };
    const Case cases[] = {
        {9, 0, "ticket", 0, true, "", true, false},
        {9, 0, "", 0, false, "", false, true}, // no support text: the plain restart
        {16, 0, "", 0, true, "account_locked", true, false},
        {27, 600, "", 0, true, "account_locked", false, false},
        {27, 0, "", 0, false, "", false, true},
        {42, 0, "", 0, true, "", false, false},
        {42, 0, "", 1, false, "", false, false},
    };
    for (const Case& c : cases) {
        resetSupportService();
        AlertGame g;
        AccountInfo* info = giveSupportAccount();
        ASSERT_NE(info, nullptr);
        if (c.kind == 42) {
            info->startSupport(); // the conversation button needs a started support
        }
        ASSERT_TRUE(g.game.showSystemAlert(c.kind, c.index, String(), String(c.text2), String())) << c.kind;
        g.game.onAlertButton(c.button);
        EXPECT_EQ(info->isSupportShowing(), c.opens) << c.kind << "/" << c.text2;
        EXPECT_EQ(g.game.isAlertDeferred(), c.waits) << c.kind;
        EXPECT_EQ(g.game.isRestartRequested(), c.restarts) << c.kind;
        auto* inApp = static_cast<InAppSupportService*>(currentSupportService());
        if (c.topic[0] != '\0' && inApp != nullptr && !inApp->isLinkFallback()) {
            ASSERT_FALSE(inApp->issueFields.empty()) << c.kind;
            EXPECT_STREQ(inApp->issueFields.back().value.c_str(), c.topic) << c.kind;
        }
        if (c.waits) {
            // Held while the conversation shows, shown again once it closes.
            const size_t shownBefore = g.shown.size();
            g.game.updateSystemAlerts();
            EXPECT_EQ(g.shown.size(), shownBefore) << c.kind;
            EXPECT_TRUE(g.game.isAlertDeferred());
            PopupManager::findInstance()->closeAll();
            PopupManager::findInstance()->update(1.0f);
            inApp->update();
            ASSERT_FALSE(info->isSupportShowing());
            g.game.updateSystemAlerts();
            EXPECT_EQ(g.shown.size(), shownBefore + 1) << c.kind;
            EXPECT_FALSE(g.game.isAlertDeferred());
            EXPECT_EQ(g.game.systemAlert().kind, c.kind);
        }
        if (PopupManager* popups = PopupManager::findInstance()) {
            popups->closeAll();
            popups->update(1.0f);
        }
    }
    resetSupportService();
}

// A support alert asked for while the conversation is on screen waits for it, then comes up.
TEST(SystemAlerts, ASupportAlertAskedForDuringTheConversationWaitsForIt) {
    resetSupportService();
    AlertGame g;
    AccountInfo* info = giveSupportAccount();
    ASSERT_NE(info, nullptr);
    info->startSupport();
    info->openSupportConversation();
    ASSERT_TRUE(info->isSupportShowing());
    EXPECT_FALSE(g.game.showSystemAlert(16, 0, String("locked until further notice"), String(), String()));
    EXPECT_TRUE(g.game.isAlertDeferred());
    EXPECT_TRUE(g.shown.empty());
    PopupManager::findInstance()->closeAll();
    PopupManager::findInstance()->update(1.0f);
    static_cast<InAppSupportService*>(currentSupportService())->update();
    g.game.updateSystemAlerts();
    ASSERT_EQ(g.shown.size(), 1u);
    EXPECT_STREQ(g.shown[0].message.c_str(), "locked until further notice");
    EXPECT_EQ(g.game.systemAlert().kind, 16);
    resetSupportService();
}

// Accepting the link prompt opens the selected language's link when it has one, else the game's own page,
// and restarts; the update link of kinds 5 and 41 plays no part in it.
TEST(SystemAlerts, TheLinkPromptOpensTheSelectedLanguagesLinkElseTheGamesPage) {
    registerAllDataClasses();
    const struct {
        const char* language; // null: none selected
        const char* link;
    } cases[] = {{"EN", "https://pages.ql.invalid/link/en/index.html"},
                 {"DE", "https://www.qlgame.com/"},
                 {nullptr, "https://www.qlgame.com/"}};
    for (const auto& c : cases) {
        AlertGame g; // unloads the content again as it goes
        ASSERT_TRUE(loadDataSet(String((test::sourceDir() + "/content").c_str()), 0).ok());
        setSelectedGameData(c.language != nullptr ? findLanguage(String(c.language)) : nullptr);
        std::vector<std::string> opened;
        g.game.setLinkHandler([&](const String& url, const String&) { opened.emplace_back(url.c_str()); });
        g.game.setUpdateUrl(String("https://update.ql.invalid/"));
        g.game.showLinkPrompt();
        ASSERT_EQ(g.shown.size(), 1u);
        EXPECT_EQ(g.shown[0].kind, 10);
        g.game.onAlertButton(1);
        EXPECT_TRUE(g.game.isRestartRequested());
        EXPECT_EQ(opened, std::vector<std::string>{c.link}) << (c.language != nullptr ? c.language : "none");
    }
    setSelectedGameData(nullptr);
}

// The link alert reports its showing with its own event, then the prompt's "shown" and the answer events;
// the events reach a real peer on 127.0.0.1.
TEST(SystemAlerts, TheLinkPromptReportsItsShowingAndTheAnswerToThePeer) {
    PeerServer peer{PeerScenario::kSession, 10};
    ConnectionSettings settings;
    settings.port = peer.start();
    ServerConnection connection;
    auto opening = std::make_unique<Message10100>();
    opening->protocolVersion = 1;
    ASSERT_TRUE(connection.connect(settings, std::move(opening), std::make_unique<Message10101>(),
                                   LoginDetails{LongId(1, 2), String("token")}));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!connection.isConnected() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(connection.isConnected());
    MemoryKeychain keychain;
    setKeychain(&keychain);
    {
        AlertGame g;
        MessageManager manager{&connection};
        MessageManager::setGlobal(&manager);
        g.game.showLinkPrompt();
        g.game.onAlertButton(0);
        // Another alert shown and answered sends none of these events.
        ASSERT_TRUE(g.game.showSystemAlert(3, 0, String(), String(), String()));
        g.game.onAlertButton(0);
        peer.waitFor([](const PeerStats& s) { return s.clientEvents.size() >= 3; }, 3000);
        MessageManager::setGlobal(nullptr);
    }
    setKeychain(nullptr);
    const std::vector<std::string> events = peer.stats().clientEvents;
    ASSERT_EQ(events.size(), 3u);
    EXPECT_NE(events[0].find("alert_shown"), std::string::npos) << events[0];
    EXPECT_NE(events[0].find("link_prompt"), std::string::npos) << events[0];
    EXPECT_NE(events[1].find("\"shown\""), std::string::npos) << events[1];
    EXPECT_NE(events[2].find("\"declined\""), std::string::npos) << events[2];
}

TEST(SystemAlerts, ServerCodesRaiseTheirAlertsAndTheRepeatedOnesOnlyOnce) {
    AlertGame g;
    EXPECT_TRUE(requestSystemAlertForCode(0, 0));
    EXPECT_FALSE(requestSystemAlertForCode(77, 0));
    EXPECT_TRUE(g.shown.empty());
    EXPECT_TRUE(requestSystemAlertForCode(20, 0));
    EXPECT_EQ(g.shown.back().kind, 32);
    g.game.onAlertButton(0);
    EXPECT_FALSE(requestSystemAlertForCode(20, 0)); // once per run
    EXPECT_FALSE(requestSystemAlertForCode(120, 0));
    EXPECT_EQ(pendingSystemAlertKind(), 0);
    EXPECT_TRUE(requestSystemAlertForCode(102, 0));
    EXPECT_EQ(g.shown.back().kind, 34);
}

TEST(SystemAlerts, AServerResultCodeMessageRaisesItsAlertOnceLoggedIn) {
    AlertGame g;
    ClientSession session(ConnectionSettings{}, ClientVersion{});
    auto code = [](int kind, int value) {
        auto message = makeCatalogueMessage(20931);
        message->fields().setNumber("kind", kind);
        message->fields().setNumber("value", value);
        return MessagePtr(message.release());
    };
    session.onMessage(code(2, 0)); // before the log-in: dropped
    EXPECT_TRUE(g.shown.empty());
    session.loading().state = LoadingState::kLoggedIn;
    session.onMessage(code(2, 0));
    ASSERT_EQ(g.shown.size(), 1u);
    EXPECT_EQ(g.shown[0].kind, 30);
    EXPECT_FALSE(session.hasFailed()); // the alert's button decides what happens
}

TEST(SystemAlerts, AnAccountStateAnswerRaisesTheAlertOfItsCode) {
    const struct {
        int32_t code;
        int alert; // 0: none, only a log line
    } cases[] = {{2, 19}, {1, 14}, {0, 0}, {3, 0}};
    for (const auto& c : cases) {
        AlertGame g;
        ClientSession session(ConnectionSettings{}, ClientVersion{});
        session.loading().state = LoadingState::kLoggedIn;
        auto message = makeCatalogueMessage(25892);
        message->fields().setNumber("value", c.code);
        session.onMessage(MessagePtr(message.release()));
        if (c.alert == 0) {
            EXPECT_TRUE(g.shown.empty()) << c.code;
        } else {
            ASSERT_EQ(g.shown.size(), 1u) << c.code;
            EXPECT_EQ(g.shown[0].kind, c.alert);
        }
    }
}

TEST(SystemAlerts, ServerFaultsAndNoticesChooseTheirAlert) {
    struct Case {
        int32_t type;
        int32_t code;
        int kind;
        const char* inMessage;
        bool dropsTheConnection;
    };
    const Case cases[] = {{24104, 0, 1, "", false},
                          {24115, 50, 23, "wait", false},
                          {24115, 49, 22, "closed", true},
                          {24115, 7, 11, "code 7", false}};
    for (const Case& c : cases) {
        AlertGame g(false); // deferred: the kind and message are kept
        ClientSession session(ConnectionSettings{}, ClientVersion{});
        session.loading().state = LoadingState::kLoggedIn;
        auto message = makeCatalogueMessage(c.type);
        if (c.type == 24115) {
            message->fields().setNumber("code", c.code);
        }
        session.onMessage(MessagePtr(message.release()));
        EXPECT_EQ(g.game.systemAlert().kind, c.kind) << c.type << " " << c.code;
        EXPECT_TRUE(contains(g.game.systemAlert().message, c.inMessage)) << g.game.systemAlert().message.c_str();
        EXPECT_EQ(session.loading().state == LoadingState::kDropped, c.dropsTheConnection) << c.code;
    }
}

TEST(SystemAlerts, LoadingNoticesOutsideTheLoadingModeAreReported) {
    AlertGame g;
    EXPECT_EQ(test::errorsDuring([] { showLoadingNotice(String("busy")); }), 1);
    EXPECT_EQ(test::errorsDuring([] { showLoadingStatus(String("queue"), 3, String()); }), 1);
    EXPECT_TRUE(g.shown.empty());
}

// A notice is a floating text of the popup manager wherever the game is.
TEST(SystemAlerts, ANoticeIsAFloatingTextOfThePopupManager) {
    AlertGame g;
    PopupManager* popups = getPopupManager();
    ASSERT_NE(popups, nullptr);
    const int before = popups->liveFloatingTexts();
    EXPECT_EQ(test::errorsDuring([] { showNotice(String("hello")); }), 0);
    EXPECT_EQ(popups->liveFloatingTexts(), before + 1);
    EXPECT_TRUE(g.shown.empty());
}

TEST(SystemAlerts, LogInRefusalsAndSessionEndsChooseTheirAlert) {
    struct Case {
        int32_t type; // 20103 or 20133
        int32_t code;
        int32_t valueA;
        int kind;
        int index;
    };
    const Case cases[] = {{20103, 8, 0, 5, 8},    {20103, 12, 0, 13, 12}, {20103, 17, 0, 7, 17},
                          {20103, 26, 600, 27, 600}, {20103, 99, 0, 7, 99}, {20133, 10, 0, 6, 0},
                          {20133, 5, 0, 15, 0},   {20133, 3, 0, 7, 0},   {20133, 4, 0, 0, 0}};
    for (const Case& c : cases) {
        AlertGame g(false); // deferred: the kind is still recorded
        ClientSession session(ConnectionSettings{}, ClientVersion{});
        session.loading().state = LoadingState::kWaitingLogin;
        if (c.type == 20103) {
            auto refused = makeMessage<Message20103>();
            refused->setErrorCode(c.code);
            refused->setValueA(c.valueA);
            refused->setReasonText(std::make_unique<String>("from the server"));
            session.onMessage(std::move(refused));
            EXPECT_EQ(session.loading().state, LoadingState::kStopped) << c.code;
        } else {
            auto ended = makeMessage<Message20133>();
            ended->reasonCode = c.code;
            session.onMessage(std::move(ended));
        }
        EXPECT_EQ(g.game.systemAlert().kind, c.kind) << c.type << " " << c.code;
        EXPECT_EQ(g.game.systemAlert().index, c.index) << c.type << " " << c.code;
        EXPECT_EQ(session.hasFailed(), c.kind != 0) << c.type << " " << c.code;
    }
}

// The session has failed after the first end, yet a later end still raises the alert of its code.
TEST(SystemAlerts, EverySessionEndRaisesItsAlertAlsoAfterTheFirst) {
    AlertGame g(false);
    ClientSession session(ConnectionSettings{}, ClientVersion{});
    session.loading().state = LoadingState::kWaitingLogin;
    const struct {
        int32_t code;
        int kind;
    } ends[] = {{10, 6}, {5, 15}, {3, 7}};
    for (const auto& end : ends) {
        auto ended = makeMessage<Message20133>();
        ended->reasonCode = end.code;
        session.onMessage(std::move(ended));
        EXPECT_TRUE(session.hasFailed()) << end.code;
        EXPECT_EQ(g.game.systemAlert().kind, end.kind) << end.code;
        g.game.dismissSystemAlert();
    }
}

// A refusal that carries the account replaces the whole identity record: a text it does not carry is
// emptied, not kept from the account before.
TEST(SystemAlerts, ARefusalsAccountValuesReplaceAllFive) {
    for (const int32_t code : {11, 13, 26}) {
        AlertGame g(false);
        AccountInfo* info = giveSupportAccount();
        ASSERT_NE(info, nullptr);
        ClientSession session(ConnectionSettings{}, ClientVersion{});
        session.loading().state = LoadingState::kWaitingLogin;
        auto refused = makeMessage<Message20103>();
        refused->setErrorCode(code);
        refused->playerId = std::make_unique<LongId>(3, 4);
        refused->identityTexts[1] = std::make_unique<String>("other-platform");
        session.onMessage(std::move(refused));
        EXPECT_EQ(info->accountId, LongId(3, 4)) << code;
        EXPECT_STREQ(info->supportPlatformId.c_str(), "other-platform") << code;
        EXPECT_TRUE(info->supportUserToken.isEmpty()) << code;
        EXPECT_TRUE(info->supportDomain.isEmpty()) << code;
        EXPECT_TRUE(info->supportApiKey.isEmpty()) << code;
    }
}

// Code 29 shows its notice wherever it comes: outside the loading mode that is a reported error, and the
// connection is dropped to wait for the loading mode either way.
TEST(SystemAlerts, TheWaitNoticeRefusalOutsideTheLoadingModeIsReported) {
    AlertGame g(false);
    ClientSession session(ConnectionSettings{}, ClientVersion{});
    session.loading().state = LoadingState::kWaitingLogin;
    auto refused = makeMessage<Message20103>();
    refused->setErrorCode(29);
    refused->setReasonText(std::make_unique<String>("please wait"));
    const int reported = test::errorsDuring([&] { session.onMessage(std::move(refused)); });
    EXPECT_EQ(reported, 1);
    EXPECT_EQ(session.loading().state, LoadingState::kWaitingRetry);
}

TEST(RemainingTimeLabel, AShownLabelTakesMarkupAndTheSpanInPlaceOfItsToken) {
    struct Case {
        bool shown;
        bool withField;
        int seconds;
        bool answered;
        const char* text; // what the field shows afterwards
    };
    const Case cases[] = {{true, true, 3900, true, "back in <b>1 h 5 min</b>"},
                          {true, true, -4, true, "back in <b>-4 s</b>"}, // a negative span keeps its sign
                          {false, true, 3900, false, "before"},
                          {true, false, 3900, false, "before"}};
    for (const Case& c : cases) {
        TextField field;
        field.setText(String("before"));
        EXPECT_EQ(remainingTimeLabel(c.withField ? &field : nullptr, c.shown, String("back in <b><TIME></b>"), "<TIME>",
                                     c.seconds),
                  c.answered);
        EXPECT_STREQ(field.getText().c_str(), c.text);
        EXPECT_EQ(field.isMarkup(), c.answered && c.withField);
    }
}

} // namespace
} // namespace ql
