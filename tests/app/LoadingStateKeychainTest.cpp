#include "app/LoadingState.h"

#include <gtest/gtest.h>

#include <string>

#include "app/GameInstance.h"
#include "app/QLIDManager.h"
#include "files/StandardDirectories.h"
#include "port/keychain/KeychainCache.h"
#include "port/keychain/MemoryKeychain.h"

namespace ql {
namespace {

struct ScopedStore {
    ScopedStore() { setKeychain(&store); }
    ~ScopedStore() { setKeychain(nullptr); }
    MemoryKeychain store;
};

// The stored ids are read back as integers and compared with the record the state loaded; a change behind
// its back, a removed entry or a slot without a credential makes the account no longer current.
TEST(LoadingStateKeychainTest, TheStoredAccountIsCurrentOnlyWhileItsIdsReadBackUnchanged) {
    struct Case {
        const char* name;
        const char* high; // null: the entry is removed after loading
        const char* low;
        bool stored;
        bool expected;
    };
    const Case cases[] = {
        {"unchanged", "12", "-34", true, true},
        {"high changed", "13", "-34", true, false},
        {"low not a number", "12", "x", true, false},
        {"low removed", "12", nullptr, true, false},
        {"nothing stored", "12", "-34", false, false},
    };
    for (const Case& c : cases) {
        ScopedStore keychain;
        ConnectionSettings settings;
        ClientVersion version;
        LoadingState loading(settings, version, 2);
        if (c.stored) {
            loading.storeCredential(2, String("token"), 12, -34);
        }
        const std::string env = LoadingState::getEnvironmentName(2);
        if (c.stored) {
            keychain.store.write("session.idHigh." + env, c.high);
            if (c.low != nullptr) {
                keychain.store.write("session.idLow." + env, c.low);
            } else {
                keychain.store.remove("session.idLow." + env);
            }
        }
        EXPECT_EQ(loading.isStoredAccountCurrent(), c.expected) << c.name;
    }
}

// The marker is written once, only for a current stored account, and goes with the credential.
TEST(LoadingStateKeychainTest, TheWorkingAccountIsMarkedOnceAndForgottenWithItsCredential) {
    ScopedStore keychain;
    ConnectionSettings settings;
    ClientVersion version;
    LoadingState loading(settings, version, 2);
    EXPECT_FALSE(loading.confirmStoredAccount()); // nothing stored
    loading.storeCredential(2, String("token"), 5, 6);
    const int writes = keychain.store.writeCount();
    EXPECT_TRUE(loading.confirmStoredAccount());
    EXPECT_TRUE(LoadingState::isStoredAccountConfirmed(2));
    EXPECT_FALSE(loading.confirmStoredAccount());
    EXPECT_EQ(keychain.store.writeCount(), writes + 1);
    EXPECT_FALSE(LoadingState::isStoredAccountConfirmed(3));
    loading.clearCredential(2);
    EXPECT_FALSE(LoadingState::isStoredAccountConfirmed(2));
    EXPECT_FALSE(loading.confirmStoredAccount());
}

TEST(LoadingStateKeychainTest, TheEnvironmentInUseIsRememberedAcrossStates) {
    ScopedStore keychain;
    ConnectionSettings settings;
    ClientVersion version;
    EXPECT_EQ(LoadingState::lastEnvironment(), -1);
    {
        LoadingState loading(settings, version, 1);
        EXPECT_EQ(loading.configPath, getStandardDirectory(StandardDirectoryKind::kSecondaryDocuments));
        EXPECT_FALSE(loading.configPath.isEmpty());
        loading.selectSlot(3);
        loading.rememberEnvironment();
    }
    EXPECT_EQ(LoadingState::lastEnvironment(), 3);
    EXPECT_EQ(readFixedItem(), LoadingState::getEnvironmentName(3));
    writeFixedItem("elsewhere");
    EXPECT_EQ(LoadingState::lastEnvironment(), -1);
}

TEST(LoadingStateKeychainTest, TheTwoFixedHostsChooseTheirOwnSlot) {
    const struct {
        const char* host;
        int inUse;
        int slot;
    } cases[] = {{LoadingState::kDevelopmentHost, 2, 0},
                 {LoadingState::kStagingHost, 1, 3},
                 {"127.0.0.1", 2, 2},
                 {"dev.game.qlgame.internal.", 4, 4}, // only the exact text
                 {"", 1, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(LoadingState::slotForHost(String(c.host), c.inUse), c.slot) << c.host;
    }
}

} // namespace
} // namespace ql

namespace ql {
namespace {

// Every connection attempt tells the account service which environment it goes to, by the slot in use,
// also when the attempt cannot start (no port).
TEST(LoadingStateKeychainTest, AConnectionAttemptNamesItsEnvironmentToTheAccountService) {
    struct Case {
        int slot;
        const char* environment;
    };
    const Case cases[] = {{3, "staging"}, {0, "dev"}, {7, "local"}};
    for (const Case& c : cases) {
        ScopedStore keychain;
        LocalQLIDManager service;
        setQLIDManager(&service);
        ConnectionSettings settings; // 127.0.0.1, port 0: refused before any socket is made
        ClientVersion version;
        LoadingState loading(settings, version, c.slot);
        loading.connectToDefaultServer();
        setQLIDManager(nullptr);
        EXPECT_STREQ(service.settingStrings[QLIDManager::kEnvironmentSettingKey].c_str(), c.environment) << c.slot;
    }
}

// A custom-server build connects to the game instance's custom endpoint in slot 4 when both its texts are
// set; any other build, or a missing text, keeps the configured server and the slot.
TEST(LoadingStateKeychainTest, ACustomServerBuildUsesTheGamesCustomEndpoint) {
    struct Case {
        bool customBuild;
        const char* host;
        const char* port;
        const char* environment;
        const char* lastHost;
    };
    const Case cases[] = {{true, "127.0.0.2", "0", "local", "127.0.0.2"},
                          {true, "127.0.0.2", "", "staging", "127.0.0.1"},
                          {false, "127.0.0.2", "0", "staging", "127.0.0.1"}};
    for (const Case& c : cases) {
        ScopedStore keychain;
        LocalQLIDManager service;
        setQLIDManager(&service);
        GameInstance game;
        game.start(nullptr);
        game.setCustomEndpoint(String(c.host), String(c.port));
        LoadingState::setCustomServerBuild(c.customBuild);
        ConnectionSettings settings;
        ClientVersion version;
        LoadingState loading(settings, version, 3);
        loading.connectToDefaultServer();
        LoadingState::setCustomServerBuild(false);
        setQLIDManager(nullptr);
        EXPECT_STREQ(service.settingStrings[QLIDManager::kEnvironmentSettingKey].c_str(), c.environment) << c.port;
        EXPECT_STREQ(loading.lastHost.c_str(), c.lastHost) << c.port;
    }
}

} // namespace
} // namespace ql
