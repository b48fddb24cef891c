// The account service's start-up: its settings, the connection they choose, the device identifier and the
// environment record; the purchased products it claims; the friends' players the game server names.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/CodedBreadcrumbs.h"
#include "app/DebugOptions.h"
#include "app/FriendList.h"
#include "app/GameInstance.h"
#include "app/GameQLIDManager.h"
#include "app/GameSession.h"
#include "app/PendingClaim.h"
#include "app/PlatformFriendList.h"
#include "app/QuillonId.h"
#include "app/WebQLIDManager.h"
#include "data/KeychainFlags.h"
#include "home/PayloadRecords.h"
#include "home/PlayerInfo.h"
#include "json/JsonNode.h"
#include "json/JsonParser.h"
#include "port/keychain/KeychainCache.h"

namespace ql {
namespace {

std::unique_ptr<JsonObject> startupSettings(const char* text) {
    std::unique_ptr<JsonNode> node(parseJsonStrict(text, std::char_traits<char>::length(text)));
    EXPECT_NE(node, nullptr) << text;
    return std::unique_ptr<JsonObject>(node != nullptr ? node.release()->asObject() : nullptr);
}

void forgetStartupEntries() {
    for (const char* name : {QLIDManager::kDeviceIdEntry, QLIDManager::kEnvironmentEntry, QLIDManager::kAccountsEntry,
                             QLIDManager::kCurrentIdEntry}) {
        KeychainCache::instance().cachedKeychainRemove(name);
    }
    deleteKeychainEntry(String(QLIDManager::kSocialFlagEntry));
    deleteKeychainEntry(String(QLIDManager::kEnvironmentResetFlag));
}

class AccountStartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        forgetStartupEntries();
        DebugOptions::setDeveloperBuild(false);
    }
    void TearDown() override {
        forgetStartupEntries();
        setQLIDManager(nullptr);
    }
};

// The shipped settings for each environment slot: the environment's name in the settings, the staging
// tools outside the live and local slots, the switches of the region lists, and a configured connection.
TEST_F(AccountStartupTest, TheShippedSettingsConfigureTheServiceForTheSlotsEnvironment) {
    const struct {
        int slot;
        const char* environment;
        bool stagingTools;
    } cases[] = {
        {0, "development", true}, {1, "test", true}, {2, "production", false},
        {3, "staging", true},     {4, "local", false}, {7, "production", true}, // an unknown slot: the default name
    };
    for (const auto& c : cases) {
        forgetStartupEntries();
        LocalQLIDManager manager;
        manager.configure(c.slot);
        ASSERT_NE(manager.settings(), nullptr);
        EXPECT_EQ(manager.settings()->getStringRef(QLIDManager::kEnvironmentSettingKey), c.environment) << c.slot;
        EXPECT_EQ(manager.stagingTools, c.stagingTools) << c.slot;
        EXPECT_EQ(manager.settings()->getBoolOr(QLIDManager::kStagingToolsKey, !c.stagingTools), c.stagingTools) << c.slot;
        EXPECT_TRUE(manager.enabled);
        EXPECT_TRUE(manager.promptFlag); // every region may be asked
        EXPECT_TRUE(manager.settings()->getBoolOr(QLIDManager::kPromptKey, false));
        EXPECT_TRUE(QLIDManager::isSocialFlagStored());
        EXPECT_TRUE(manager.severalAccountsEnabled);
        EXPECT_TRUE(manager.liveService);
        // The identifier is made, kept in the keychain and written into the settings.
        ASSERT_TRUE(QLIDManager::isDeviceIdForm(manager.deviceId()));
        EXPECT_EQ(manager.settings()->getStringRef(QLIDManager::kDeviceIdKey), manager.deviceId());
        EXPECT_EQ(KeychainCache::instance().cachedKeychainRead(QLIDManager::kDeviceIdEntry), manager.deviceId().c_str());
        // The SDK's environment: stored values under its prefix.
        EXPECT_EQ(manager.environment, "staging");
        EXPECT_EQ(manager.keyPrefix, "STAGING.");
        // The SDK's own connection, set up with its delegate.
        ASSERT_NE(manager.connection, nullptr);
        EXPECT_EQ(dynamic_cast<WebQLIDManager*>(manager.connection.get()), nullptr);
        ASSERT_NE(manager.connection->nativeConnection(), nullptr);
        EXPECT_EQ(manager.connection->nativeConnection()->delegateManager(), manager.connection.get());
        // The string settings reach the readers by name.
        EXPECT_EQ(manager.requiredSetting("game"), "ql");
    }
    // The game's manager takes its switches from the same settings: claims allowed, the game not paused
    // while the window is open; the staging back end is named for the SDK.
    forgetStartupEntries();
    GameQLIDManager game;
    game.purchasesAllowed = false;
    game.pauseGameWhileOpen = true;
    game.configure(3);
    EXPECT_TRUE(game.purchasesAllowed);
    EXPECT_FALSE(game.pauseGameWhileOpen);
    EXPECT_TRUE(game.settings()->getBoolOr(QLIDManager::kPreloadKey, false));
    EXPECT_EQ(game.requiredSetting(QLIDManager::kBackendKey), QLIDManager::kStagingBackend);
    EXPECT_EQ(game.requiredSetting(QLIDManager::kToolsAddressKey), QLIDManager::kStagingToolsAddress);
    forgetStartupEntries();
    // A second launch reads the same identifier.
    LocalQLIDManager first;
    first.configure(2);
    LocalQLIDManager second;
    second.configure(2);
    EXPECT_EQ(second.deviceId(), first.deviceId());
}

// The connection follows the native switch; a disabled service keeps its connection but makes no
// identifier and sets no environment; a missing SDK name is reported and the configuration goes on.
TEST_F(AccountStartupTest, TheSettingsChooseTheConnectionAndADisabledServiceStopsEarly) {
    const struct {
        const char* settings;
        bool web;
        bool enabled;
        bool live;
    } cases[] = {
        {R"({"sdkConfig":"c","native":true,"enabled":true,"sdkEnvironment":"staging"})", false, true, true},
        {R"({"sdkConfig":"c","native":false,"enabled":true,"sdkEnvironment":"staging","testMode":true})", true, true, false},
        {R"({"native":true,"enabled":true,"sdkEnvironment":"staging"})", false, true, true}, // no SDK name: goes on
        {R"({"sdkConfig":"c","native":true,"enabled":false,"sdkEnvironment":"staging"})", false, false, false},
        {R"({"sdkConfig":"c","native":true,"sdkEnvironment":"staging"})", false, false, false}, // missing: off
        {R"({"sdkConfig":"c","enabled":"yes","sdkEnvironment":"staging"})", true, false, false}, // not a boolean
    };
    for (const auto& c : cases) {
        forgetStartupEntries();
        LocalQLIDManager manager;
        manager.applySettings(startupSettings(c.settings));
        ASSERT_NE(manager.connection, nullptr) << c.settings;
        EXPECT_EQ(dynamic_cast<WebQLIDManager*>(manager.connection.get()) != nullptr, c.web) << c.settings;
        EXPECT_EQ(manager.connection->getManager(), &manager);
        EXPECT_EQ(manager.enabled, c.enabled) << c.settings;
        EXPECT_EQ(manager.liveService, c.live) << c.settings;
        EXPECT_EQ(manager.environment, c.enabled ? "staging" : "") << c.settings;
        EXPECT_EQ(manager.deviceId().isEmpty(), !c.enabled) << c.settings;
        EXPECT_EQ(KeychainCache::instance().cachedKeychainHas(QLIDManager::kDeviceIdEntry), c.enabled) << c.settings;
    }
    // Null settings are an empty object: a disabled service.
    LocalQLIDManager empty;
    empty.applySettings(nullptr);
    EXPECT_FALSE(empty.enabled);
    ASSERT_NE(empty.settings(), nullptr);
}

TEST_F(AccountStartupTest, AListAllowsTheWildcardOrTheValueAmongItsStrings) {
    const struct {
        const char* settings;
        const char* value;
        bool allows;
    } cases[] = {
        {R"({"l":["JP","KR"]})", "KR", true},
        {R"({"l":["*"]})", "", true},        // the wildcard admits a missing keychain value
        {R"({"l":["JP"]})", "", false},      // an empty value matches nothing else
        {R"({"l":[]})", "JP", false},
        {R"({"l":["JPN"]})", "JP", false},   // whole strings only
        {R"({"l":["jp"]})", "JP", false},    // in their case
        {R"({"l":[1,null,{"a":"JP"}]})", "JP", false}, // members that are not strings
        {R"({"l":"JP"})", "JP", false},      // not an array
        {R"({"other":["*"]})", "JP", false}, // no list under the key
    };
    for (const auto& c : cases) {
        const std::unique_ptr<JsonObject> settings = startupSettings(c.settings);
        ASSERT_NE(settings, nullptr);
        EXPECT_EQ(QLIDManager::listAllows(*settings, "l", String(c.value)), c.allows) << c.settings << " " << c.value;
    }
}

std::vector<std::pair<std::string, std::string>> gStartupTags;

// The SDK's version names the crash reports; set before the shell installed its sink, the tag waits for
// it, and a tag set again keeps only its newest value.
TEST_F(AccountStartupTest, TheSdkVersionTagWaitsForTheCrashReportSink) {
    setCrashReportTagSink(nullptr);
    gStartupTags.clear();
    LocalQLIDManager manager;
    manager.configure(2);
    manager.configure(3);
    EXPECT_TRUE(gStartupTags.empty());
    setCrashReportTagSink([](const String& key, const String& value) { gStartupTags.emplace_back(key.c_str(), value.c_str()); });
    const std::vector<std::pair<std::string, std::string>> once = {{QLIDManager::kVersionTag, QuillonId::kVersion}};
    EXPECT_EQ(gStartupTags, once);
    manager.applySettings(startupSettings(R"({"sdkConfig":"c","native":false,"enabled":true,"sdkEnvironment":"staging"})"));
    ASSERT_EQ(gStartupTags.size(), 2u); // with the sink installed, at once
    EXPECT_EQ(gStartupTags[1].second, "web");
    setCrashReportTagSink(nullptr);
}

// The session records what the environment check resets.
class ResetRecordingSession final : public GameSession {
public:
    void resetAccountState() override { ++resets; }
    int resets = 0;
};

// A launch against another environment than the recorded one resets the game's accounts once and records
// the new one; the next launch does not reset. With the developer options the reset is also flagged.
TEST_F(AccountStartupTest, AnotherEnvironmentResetsTheGamesAccountsOnce) {
    GameInstance game;
    auto owned = std::make_unique<ResetRecordingSession>();
    ResetRecordingSession& session = *owned;
    game.setSession(std::move(owned));
    LocalQLIDManager manager;
    manager.enabled = true;
    setQLIDManager(&manager);
    const struct {
        bool serviceEnabled;
        bool developer;
        bool reset;
        const char* recorded;
    } launches[] = {
        {true, false, false, QLIDManager::kServiceEnvironment}, // a first launch
        {true, false, false, QLIDManager::kServiceEnvironment},
        {false, false, true, QLIDManager::kPlainEnvironment},   // the service is not used now
        {false, false, false, QLIDManager::kPlainEnvironment},
        {true, true, true, QLIDManager::kDeveloperEnvironment}, // developer options win
        {false, true, false, QLIDManager::kDeveloperEnvironment},
    };
    int resets = 0;
    for (const auto& launch : launches) {
        manager.enabled = launch.serviceEnabled;
        // The developer options of this launch.
        destroyDebugOptions();
        DebugOptions::setDeveloperBuild(launch.developer);
        createDebugOptions();
        EXPECT_EQ(QLIDManager::checkEnvironmentChange(game), launch.reset) << launch.recorded;
        resets += launch.reset ? 1 : 0;
        EXPECT_EQ(session.resets, resets) << launch.recorded;
        EXPECT_EQ(game.accountResets(), resets);
        EXPECT_EQ(game.isRestartRequested(), resets > 0) << launch.recorded; // the restart stays asked for
        EXPECT_EQ(KeychainCache::instance().cachedKeychainRead(QLIDManager::kEnvironmentEntry), launch.recorded);
        // With the options object present the reset is flagged.
        EXPECT_EQ(keychainEntryExists(String(QLIDManager::kEnvironmentResetFlag)), resets > 0) << launch.recorded;
    }
    destroyDebugOptions();
    deleteKeychainEntry(String(QLIDManager::kEnvironmentResetFlag));
    // Without the options object a reset is not flagged.
    manager.enabled = true;
    EXPECT_TRUE(QLIDManager::checkEnvironmentChange(game));
    EXPECT_EQ(session.resets, resets + 1);
    EXPECT_FALSE(keychainEntryExists(String(QLIDManager::kEnvironmentResetFlag)));
    DebugOptions::setDeveloperBuild(false);
}

} // namespace
} // namespace ql
