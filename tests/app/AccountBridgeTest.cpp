// The Kakao and LINE bridges over their SDK stand-ins: enabling by language, the log-in paths (bind,
// friends, another account), errors and log-out; the access token never reaches the log.
#include "app/KakaoBridge.h"
#include "app/HomeEventPopups.h"
#include "core/LocalizedText.h"
#include "ui/PopupManager.h"
#include "app/JsonSettingsStore.h"
#include "app/GameInstance.h"
#include "app/LineBridge.h"
#include "app/ServerTextHolders.h"
#include "app/WebContentPopup.h"
#include "app/QLIDManager.h"
#include "core/Log.h"
#include "app/ClientSession.h"
#include "app/LoadingState.h"
#include "net/CatalogueMessage.h"

#include <gtest/gtest.h>

#include "AppFixtures.h"

#include "core/CompressedString.h"

#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/DataTables.h"
#include "data/rows/DataTable09.h"
#include "data/rows/Table03Data.h"
#include "files/VirtualFileSystem.h"
#include "port/line/NovaKit.h"

namespace ql {
namespace {

// The LINE kit's answers, as the game's frames would deliver them (answers that ask further come next).
void runLineKit() {
    for (int i = 0; i < 8 && linecorp::nova::Kit::instance().runCompletions() > 0; ++i) {
    }
}

// The account the device's owner signed in with, on the bridge's SDK.
void signInOnDevice(AccountBridge* bridge, bool line, const std::string& id, const std::vector<SocialFriendRecord>& friends) {
    if (line) {
        std::vector<linecorp::nova::Profile> profiles;
        for (const SocialFriendRecord& each : friends) {
            profiles.push_back({each.id, each.name, each.imageUrl});
        }
        linecorp::nova::Kit::instance().signIn(id, "Name", "", "token", profiles);
    } else {
        std::vector<LocalKakaoFriend> profiles;
        for (const SocialFriendRecord& each : friends) {
            profiles.push_back({each.id, each.name, each.imageUrl});
        }
        static_cast<KakaoBridge*>(bridge)->sdk()->signIn(id, "Name", "", "token", profiles);
    }
}

TEST(AccountBridgeTest, LanguageCodes) {
    const struct {
        const char* tag;
        const char* code;
    } cases[] = {
        {"ko_KR", "ko"}, {"ja-JP", "ja"},    {"zh_TW", "zh-Hant"}, {"zh-hant", "zh-Hant"},
        {"zh-CN", "zh-Hans"}, {"EN-us", "en"}, {"sv-SE", "sv"},     {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(languageCode(String(c.tag)).c_str(), c.code) << c.tag;
    }
}

TEST(AccountBridgeTest, KakaoIsInactiveOutsideKoreaUnlessForced) {
    KakaoBridge bridge;
    // Without the settings table nothing allows the bridge, not even forcing it or a Korean device.
    ASSERT_EQ(DataTables::getTable9(), nullptr);
    bridge.forceEnable = true;
    bridge.start(String("ko-KR"), String("ko"));
    EXPECT_FALSE(kakaoEnabled());
    EXPECT_FALSE(bridge.isActive());
    bridge.forceEnable = false;
    test::ScopedKakaoSetting kakaoSetting;
    bridge.start(String("en-US"), String("US"));
    EXPECT_FALSE(bridge.isActive());
    EXPECT_EQ(bridge.sdk(), nullptr);
    bridge.login(); // nothing happens
    EXPECT_EQ(bridge.errorsShown, 0);
    bridge.forceEnable = true;
    bridge.start(String("en-US"), String("US"));
    EXPECT_TRUE(bridge.isActive());
    // The settings row switched off stops even a forced bridge.
    Table03Data* row = DataTable09::getRegistered()->findSetting(String(kakao::kEnabledSetting), false);
    ASSERT_NE(row, nullptr);
    row->boolValue = false;
    bridge.start(String("ko"), String("KR"));
    EXPECT_FALSE(kakaoEnabled());
    EXPECT_FALSE(bridge.isActive());
}

// Over the sample data set: the settings table's KakaoEnabled row switches the bridge off for every device,
// forced or not; with the row on, a Korean device language or the country the home passes turns it on.
TEST(AccountBridgeTest, TheSettingsRowAndTheCountryDecideWhetherKakaoStarts) {
    registerAllDataClasses();
    VirtualFileSystem::instance()->setPrimary(test::sourcePath("content"));
    if (DataTable09::getRegistered() == nullptr) {
        ASSERT_TRUE(loadDataSet(String(test::sourcePath("content").c_str()), 0).ready);
    }
    Table03Data* row = DataTable09::getRegistered()->findSetting(String(kakao::kEnabledSetting), false);
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->boolValue); // the sample turns it on
    const struct {
        bool setting;
        const char* language;
        const char* country;
        bool force;
        bool active;
    } cases[] = {
        // The country text counts only when it is the code text itself (a country "KR" does not).
        {true, "en-US", "ko", false, true},  {true, "en-US", "KR", false, false}, {true, "en-US", "US", false, false},
        {true, "ko_KR", "", false, true},    {true, "en-US", "", true, true},     {false, "ko-KR", "KR", true, false},
    };
    for (const auto& c : cases) {
        row->boolValue = c.setting;
        KakaoBridge bridge;
        bridge.forceEnable = c.force;
        bridge.start(String(c.language), String(c.country));
        EXPECT_EQ(bridge.isActive(), c.active) << c.language << " " << c.country << " " << c.setting;
        EXPECT_EQ(kakaoEnabled(), c.active) << c.language << " " << c.country;
    }
    row->boolValue = true;
    DataTables::unloadAll();
}

// A failed invitation clears the mark of that friend's entry alone.
TEST(AccountBridgeTest, AnErrorClearsTheInvitationMarkOfItsFriendOnly) {
    KakaoBridge bridge;
    bridge.start(String("ko-KR"), String());
    for (const char* id : {"k-1", "k-2"}) {
        auto entry = std::make_unique<FriendEntry>();
        entry->kakaoId = String(id);
        entry->invitationMark = true;
        bridge.entries.push_back(std::move(entry));
    }
    bridge.onError(false, 7002, "k-1");
    EXPECT_EQ(bridge.errorsShown, 1);
    EXPECT_FALSE(bridge.entries[0]->invitationMark);
    EXPECT_TRUE(bridge.entries[1]->invitationMark);
}

// The failure's text key by (isFinal, code), and the open popup of kind 32 told the friend and isFinal.
TEST(AccountBridgeTest, AnErrorShowsTheTextOfItsCodeAndTellsTheOpenInvitePopup) {
    struct Recorder final : HomeEventPopup {
        Recorder() : HomeEventPopup(PopupManager::kTimerPopupKind) {}
        void takeInviteError(const String& id, bool isFinal) override { heard.emplace_back(id.c_str(), isFinal); }
        std::vector<std::pair<std::string, bool>> heard;
    };
    struct Case {
        bool isFinal;
        int code;
        const char* key;
    };
    const Case cases[] = {
        {true, 7001, "TID_KAKAO_ERROR_FINAL"}, {false, 7001, "TID_KAKAO_ERROR_7001"},
        {false, 7002, "TID_KAKAO_ERROR_7002"}, {false, 7101, "TID_KAKAO_ERROR_7101"},
        {false, 9, "TID_KAKAO_ERROR"},
    };
    GameInstance game;
    game.start(nullptr);
    for (const Case& c : cases) {
        PopupManager::createInstance();
        PopupManager* popups = PopupManager::findInstance();
        auto owned = std::make_unique<Recorder>();
        Recorder* invite = owned.get();
        ASSERT_TRUE(popups->showPopup(std::move(owned)));
        KakaoBridge bridge;
        bridge.onError(c.isFinal, c.code, "k-7");
        bool shown = false;
        for (int i = 0; i < PopupManager::kFloatingSlots; ++i) {
            const FloatingTextSlot& slot = popups->floatingSlot(i);
            shown = shown || (slot.clip != nullptr && slot.clip->getText() == localized(String(c.key)));
        }
        EXPECT_TRUE(shown) << c.key;
        ASSERT_EQ(invite->heard.size(), 1u) << c.key;
        EXPECT_EQ(invite->heard[0].first, "k-7");
        EXPECT_EQ(invite->heard[0].second, c.isFinal);
        PopupManager::destroyInstance();
    }
    // Without a popup of kind 32 nothing is told, and the error is still shown.
    PopupManager::createInstance();
    KakaoBridge bridge;
    bridge.onError(false, 7002, "k-7");
    EXPECT_EQ(bridge.errorsShown, 1);
    PopupManager::destroyInstance();
}

TEST(AccountBridgeTest, KakaoLogInBindsThenListsFriendsAndAsksForAnotherAccount) {
    test::ScopedKakaoSetting kakaoSetting; // the settings allow the bridge
    KakaoBridge bridge;
    bridge.start(String("ko-KR"), String());
    ASSERT_TRUE(bridge.isActive());
    // No account signed in on the device: the log-in ends without an answer to the game.
    bridge.login();
    EXPECT_EQ(bridge.errorsShown, 0);
    EXPECT_FALSE(bridge.loggedIn);

    setOwnPictureKey(String("old-picture"));
    bridge.sdk()->signIn("k-1", "Kim", "   ", "secret-token-1", {{"f1", "Lee", "https://img.invalid/1"}});
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    bridge.login(); // not bound yet: the bind message (no server here: only a debug line)
    const std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_EQ(out.find("secret-token-1"), std::string::npos);
    EXPECT_TRUE(bridge.loggedIn);
    EXPECT_STREQ(bridge.accountId.c_str(), "k-1");
    EXPECT_STREQ(ownPictureKey().c_str(), "old-picture"); // a blank key changes nothing
    EXPECT_TRUE(bridge.friendRecords.empty());

    // The server asks for the friends (24203): the account becomes the bound one.
    bridge.requestFriends();
    EXPECT_STREQ(bridge.boundId.c_str(), "k-1");
    ASSERT_EQ(bridge.friendRecords.size(), 1u);
    EXPECT_EQ(bridge.friendRecords[0].name, "Lee");
    // The bound account logs in again: friends at once.
    bridge.friendRecords.clear();
    bridge.login();
    EXPECT_EQ(bridge.friendRecords.size(), 1u);
    // Another account: the bound id is dropped (the choice popup needs a popup manager).
    bridge.sdk()->signIn("k-2", "Park", "pic-2", "secret-token-2", {});
    bridge.login();
    EXPECT_TRUE(bridge.boundId.isEmpty());
    EXPECT_STREQ(ownPictureKey().c_str(), "pic-2");

    bridge.onLogout(true);
    EXPECT_FALSE(bridge.loggedIn);
    bridge.onLogout(false);
    EXPECT_TRUE(bridge.loggedIn);
}

TEST(AccountBridgeTest, LineFollowsTheSamePathForJapan) {
    linecorp::nova::Kit::instance().reset();
    LineBridge bridge(String("config-a"), String("config-b"));
    EXPECT_STREQ(bridge.configA.c_str(), "config-a");
    bridge.start(String("en"), String("US"));
    EXPECT_FALSE(bridge.isActive());
    bridge.start(String("ja_JP"), String());
    ASSERT_TRUE(bridge.isActive());
    linecorp::nova::Kit::instance().signIn("l-1", "Sato", "", "line-token", {{"f9", "Ito", ""}});
    bridge.login();
    runLineKit();
    EXPECT_TRUE(bridge.loggedIn);
    bridge.requestFriends();
    runLineKit();
    EXPECT_EQ(bridge.friendRecords.size(), 1u);
}

// Deleting LINE's list clears `changed` and the flag byte after it (flagD) only.
TEST(AccountBridgeTest, ClearingTheLineListClearsTheFlagAfterChanged) {
    linecorp::nova::Kit::instance().reset();
    LineBridge bridge(String("a"), String("b"));
    EXPECT_FALSE(bridge.flagA || bridge.flagB || bridge.flagC || bridge.flagD);
    bridge.flagA = bridge.flagB = bridge.flagC = bridge.flagD = true;
    bridge.changed = true;
    bridge.entries.push_back(std::make_unique<FriendEntry>());
    bridge.clearList();
    EXPECT_TRUE(bridge.entries.empty());
    EXPECT_FALSE(bridge.changed);
    EXPECT_FALSE(bridge.flagD);
    EXPECT_TRUE(bridge.flagA && bridge.flagB && bridge.flagC);
}

// The server's bind answers through the dispatcher: a refusal forgets the reported account, so a later
// "bound" answer binds nothing; once the SDK reports the account again, the answer binds it and asks for
// its friends.
TEST(AccountBridgeTest, TheServersBindAnswersBindOrForgetTheReportedAccount) {
    test::ScopedKakaoSetting kakaoSetting; // the settings allow the bridge
    ClientSession session(ConnectionSettings{}, ClientVersion{});
    session.loading().state = LoadingState::kLoggedIn;
    auto send = [&](int32_t type) {
        auto message = makeCatalogueMessage(type);
        ASSERT_NE(message, nullptr) << type;
        session.onMessage(MessagePtr(message.release()));
    };
    const struct {
        bool line;
        int32_t refused;
        int32_t bound;
        const char* id;
    } cases[] = {
        {true, line::kBindRefusedType, line::kBoundType, "l-1"},
        {false, kakao::kBindRefusedType, kakao::kFriendsRequestType, "k-1"},
    };
    for (const auto& c : cases) {
        AccountBridge* bridge = nullptr;
        if (c.line) {
            linecorp::nova::Kit::instance().reset();
            LineBridge& made = createLineBridge(String("a"), String("b"));
            made.start(String("ja"), String("JP"));
            bridge = &made;
        } else {
            KakaoBridge& made = createKakaoBridge();
            made.start(String("ko"), String("KR"));
            bridge = &made;
        }
        ASSERT_TRUE(bridge->isActive()) << c.id;
        signInOnDevice(bridge, c.line, c.id, {{"f1", "Friend", ""}});
        auto logIn = [&] {
            if (c.line) {
                static_cast<LineBridge*>(bridge)->login();
            } else {
                static_cast<KakaoBridge*>(bridge)->login();
            }
            runLineKit();
        };
        logIn();
        EXPECT_STREQ(bridge->accountId.c_str(), c.id);

        send(c.refused);
        EXPECT_TRUE(bridge->accountId.isEmpty()) << c.id;
        send(c.bound);
        EXPECT_TRUE(bridge->boundId.isEmpty()) << c.id;

        logIn();
        send(c.bound);
        runLineKit();
        EXPECT_STREQ(bridge->boundId.c_str(), c.id);
        EXPECT_EQ(bridge->friendRecords.size(), 1u) << c.id;
        if (c.line) {
            destroyLineBridge();
        } else {
            destroyKakaoBridge();
        }
    }
}

// The accepted and refused binds of both bridges: nothing is confirmed while the bridge is inactive, an
// accepted bind tells the account listeners, a refusal empties the confirmed id however often it comes,
// and the LINE bridge makes its service client once and asks for at most one page of friends.
TEST(AccountBridgeTest, AcceptedBindsTellTheListenersAndRefusalsEmptyTheConfirmedId) {
    test::ScopedKakaoSetting kakaoSetting; // the settings allow the bridge
    ClientSession session(ConnectionSettings{}, ClientVersion{});
    session.loading().state = LoadingState::kLoggedIn;
    auto send = [&](int32_t type) {
        auto message = makeCatalogueMessage(type);
        ASSERT_NE(message, nullptr) << type;
        session.onMessage(MessagePtr(message.release()));
    };
    std::vector<SocialFriendRecord> manyFriends;
    for (int i = 0; i < 501; ++i) {
        manyFriends.push_back({"f" + std::to_string(i), "Friend", ""});
    }
    const struct {
        bool line;
        int32_t accepted;
        int32_t refused;
    } cases[] = {
        {true, line::kBoundType, line::kBindRefusedType},
        {false, kakao::kFriendsRequestType, kakao::kBindRefusedType},
    };
    for (const auto& c : cases) {
        AccountBridge* bridge = nullptr;
        if (c.line) {
            linecorp::nova::Kit::instance().reset();
            bridge = &createLineBridge(String("channel"), String("secret-setting"));
        } else {
            bridge = &createKakaoBridge();
        }
        std::vector<std::string> told;
        bridge->addAccountListener([&](const String& id) { told.emplace_back(id.c_str()); });
        // Not started: inactive, so the accepted bind confirms nothing.
        bridge->accountId = String("early");
        send(c.accepted);
        EXPECT_TRUE(bridge->boundId.isEmpty()) << c.line;
        EXPECT_TRUE(told.empty()) << c.line;

        if (c.line) {
            static_cast<LineBridge*>(bridge)->start(String("ja"), String("JP"));
        } else {
            static_cast<KakaoBridge*>(bridge)->start(String("ko"), String("KR"));
        }
        ASSERT_TRUE(bridge->isActive());
        signInOnDevice(bridge, c.line, "acc-1", manyFriends);
        if (c.line) {
            static_cast<LineBridge*>(bridge)->login();
        } else {
            static_cast<KakaoBridge*>(bridge)->login();
        }
        runLineKit();
        send(c.accepted);
        runLineKit();
        EXPECT_STREQ(bridge->boundId.c_str(), "acc-1");
        ASSERT_EQ(told.size(), 1u) << c.line;
        EXPECT_EQ(told[0], "acc-1");
        EXPECT_EQ(bridge->friendRecords.size(), c.line ? line::kFriendsPageSize : manyFriends.size());
        if (c.line) {
            auto* lineBridge = static_cast<LineBridge*>(bridge);
            ASSERT_TRUE(lineBridge->hasServiceClient());
            EXPECT_STREQ(lineBridge->serviceClientConfig().first.c_str(), "channel");
            // A second accepted bind keeps the client made the first time.
            lineBridge->configA = String("changed");
            send(c.accepted);
            EXPECT_STREQ(lineBridge->serviceClientConfig().first.c_str(), "channel");
        }

        send(c.refused);
        EXPECT_TRUE(bridge->boundId.isEmpty()) << c.line;
        send(c.refused);
        EXPECT_TRUE(bridge->boundId.isEmpty()) << c.line;
        if (c.line) {
            destroyLineBridge();
        } else {
            destroyKakaoBridge();
        }
    }
}

// 23774 through the dispatcher: both keepers take every text, an empty one included; without keepers the
// message is dropped. The settings store records each text and saves itself, so a store made again on the
// same file reads the last one back.
TEST(AccountBridgeTest, TheServerTextReachesBothKeepers) {
    test::TempDir folder;
    const String settingsPath(folder.file("settings.json").c_str());
    ClientSession session(ConnectionSettings{}, ClientVersion{});
    session.loading().state = LoadingState::kLoggedIn;
    auto send = [&](const char* text) {
        auto message = makeCatalogueMessage(kServerTextType);
        ASSERT_NE(message, nullptr);
        message->fields().at("text").text = String(text);
        session.onMessage(MessagePtr(message.release()));
    };
    send("nobody keeps this");
    createServerTexts();
    createJsonSettingsStore(settingsPath);
    const struct {
        const char* text;
        std::vector<std::string> lines;
    } cases[] = {
        {"one", {"one"}},
        {"first\r\nsecond\n", {"first", "second", ""}},
        {"", {}},
    };
    int32_t revision = getServerNoticeText()->revision();
    for (const auto& c : cases) {
        send(c.text);
        EXPECT_STREQ(getServerNoticeText()->text().c_str(), c.text);
        EXPECT_EQ(getServerNoticeText()->revision(), ++revision) << c.text;
        std::vector<std::string> lines;
        for (const String& line : getServerLineText()->lines()) {
            lines.emplace_back(line.c_str());
        }
        EXPECT_EQ(lines, c.lines) << c.text;
        EXPECT_STREQ(getServerLineText()->text().c_str(), c.text);
        EXPECT_STREQ(webPageText().c_str(), c.text) << "the web pages' text follows every 23774";
        EXPECT_STREQ(getJsonSettingsStore()->text(json_settings::kServerTextKey).c_str(), c.text);
    }
    EXPECT_EQ(getJsonSettingsStore()->saves(), 3);
    destroyServerTexts();
    send("kept");
    destroyJsonSettingsStore();
    JsonSettingsStore reread(settingsPath);
    EXPECT_STREQ(reread.text(json_settings::kServerTextKey).c_str(), "kept");
    EXPECT_TRUE(reread.text("other").isEmpty());
    test::writeFile(folder.file("bad.json"), "[1, 2");
    JsonSettingsStore broken(String(folder.file("bad.json").c_str()));
    EXPECT_TRUE(broken.text(json_settings::kServerTextKey).isEmpty()) << "an unreadable file gives an empty store";
}

// 29900 through the dispatcher: the account service gets the decoded text only while it is enabled and
// accepts it; a message without a block is reported as an error, and a block that does not decode is
// reported by the decoder and hands nothing on.
TEST(AccountBridgeTest, TheServiceGetsTheDecodedTextOnlyWhenItTakesIt) {
    struct BlockService final : QLIDManager {
        String gameAccountToken() override { return String(); }
        bool accepts = true;
        bool acceptsServerBlock() const override { return accepts; }
    } service;
    setQLIDManager(&service);
    ClientSession session(ConnectionSettings{}, ClientVersion{});
    session.loading().state = LoadingState::kLoggedIn;
    const CompressedString packed(String("{\"ticket\":\"abc\"}"));
    ASSERT_TRUE(packed.hasBlock());
    const std::vector<char> good(packed.getData(), packed.getData() + packed.getLength());
    const std::vector<char> truncated(good.begin(), good.end() - 3);
    const struct {
        bool enabled;
        bool accepts;
        const std::vector<char>* block; // null: the message holds none
        int blocksAfter;
        int errorsAdded;
    } cases[] = {
        {false, true, &good, 0, 0},
        {true, false, &good, 0, 0},
        {true, true, &truncated, 0, 1},
        {true, true, &good, 1, 0},
        {true, true, nullptr, 1, 1},
    };
    for (const auto& c : cases) {
        service.enabled = c.enabled;
        service.accepts = c.accepts;
        auto message = makeCatalogueMessage(29900);
        ASSERT_NE(message, nullptr);
        if (c.block != nullptr) {
            message->fields().at("block").present = true;
            message->fields().at("block").bytes = *c.block;
        }
        const int errors = getErrorCount();
        session.onMessage(MessagePtr(message.release()));
        EXPECT_EQ(service.serverBlocks, c.blocksAfter) << c.enabled << c.accepts << (c.block != nullptr);
        EXPECT_EQ(getErrorCount() - errors, c.errorsAdded) << c.enabled << c.accepts << (c.block != nullptr);
    }
    EXPECT_STREQ(service.lastServerText.c_str(), "{\"ticket\":\"abc\"}");
    setQLIDManager(nullptr);
}

} // namespace
} // namespace ql

namespace ql {
namespace {

// The game's background and foreground reach the Kakao SDK only while the bridge is active: a pause only
// when the SDK is not paused already, every resume.
TEST(AccountBridgeTest, TheGamesPauseAndResumeReachTheKakaoSdkWhileTheBridgeIsActive) {
    test::ScopedKakaoSetting kakaoSetting; // the settings allow the bridge
    GameInstance game;
    game.start(nullptr);
    KakaoBridge* bridge = getKakaoBridge();
    ASSERT_NE(bridge, nullptr);
    game.pause(); // inactive: the game pauses, no SDK to tell
    EXPECT_TRUE(game.isPaused());
    game.resume();
    bridge->forceEnable = true;
    bridge->start(String("en-US"), String("US"));
    ASSERT_TRUE(bridge->isActive());
    LocalKakaoSdk* sdk = bridge->sdk();
    ASSERT_NE(sdk, nullptr);
    const struct {
        bool pause;
        int pauses, resumes;
    } steps[] = {{true, 1, 0}, {true, 1, 0}, {false, 1, 1}, {false, 1, 2}, {true, 2, 2}};
    for (const auto& step : steps) {
        step.pause ? game.pause() : game.resume();
        EXPECT_EQ(game.isPaused(), step.pause);
        EXPECT_EQ(sdk->isPaused(), step.pause);
        EXPECT_EQ(sdk->pauseCalls(), step.pauses);
        EXPECT_EQ(sdk->resumeCalls(), step.resumes);
    }
}

} // namespace
} // namespace ql
