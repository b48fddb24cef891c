#include "app/LoadingState.h"

#include <gtest/gtest.h>

#include <string>

#include "app/GameInstance.h"
#include "app/QLIDManager.h"
#include "files/StandardDirectories.h"
#include "net/MessageManager.h"
#include "net/ServerConnection.h"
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
    const Case cases[] = {{3, "staging"}, {0, "dev"}, {7, "local"}, {1, "live"}};
    for (const Case& c : cases) {
        ScopedStore keychain;
        LocalQLIDManager service;
        setQLIDManager(&service);
        ConnectionSettings settings;
        ClientVersion version;
        LoadingState loading(settings, version, c.slot);
        EXPECT_FALSE(loading.connect(String("127.0.0.1"), 0)); // refused before any socket is made
        setQLIDManager(nullptr);
        EXPECT_STREQ(service.settingStrings[QLIDManager::kEnvironmentSettingKey].c_str(), c.environment) << c.slot;
        EXPECT_EQ(loading.state, LoadingState::kStopped);
    }
}

// The default server of this production build is slot 1's with the configured host, whatever slot was in
// use. A custom-server build uses slot 4 with the game instance's custom endpoint when both its texts are
// set, else the fixed developer endpoint.
TEST(LoadingStateKeychainTest, TheDefaultServerIsTheBuildsEndpoint) {
    struct Case {
        bool customBuild;
        const char* host;
        const char* port;
        int slot;
        const char* endpointHost;
        int endpointPort;
    };
    const Case cases[] = {{true, "127.0.0.1", "7", 4, "127.0.0.1", 7},
                          {true, "localhost", "", 4, LoadingState::kDevelopmentHost, LoadingState::kDevelopmentPort},
                          {true, "", "9", 4, LoadingState::kDevelopmentHost, LoadingState::kDevelopmentPort},
                          {false, "localhost", "7", 1, "127.0.0.1", 0}};
    for (const Case& c : cases) {
        ScopedStore keychain;
        GameInstance game;
        game.start(nullptr);
        game.setCustomEndpoint(String(c.host), String(c.port));
        LoadingState::setCustomServerBuild(c.customBuild);
        ConnectionSettings settings; // 127.0.0.1, port 0
        ClientVersion version;
        LoadingState loading(settings, version, 3);
        const LoadingState::Endpoint endpoint = loading.defaultEndpoint();
        LoadingState::setCustomServerBuild(false);
        EXPECT_EQ(endpoint.slot, c.slot) << c.host << ":" << c.port;
        EXPECT_STREQ(endpoint.host.c_str(), c.endpointHost) << c.host << ":" << c.port;
        EXPECT_EQ(endpoint.port, c.endpointPort) << c.host << ":" << c.port;
    }
}

// connectToDefaultServer reads the keychain again (a credential written behind the state's back is used)
// and makes its attempt in the production slot, refused here before any socket (port 0).
TEST(LoadingStateKeychainTest, TheDefaultServerAttemptReloadsTheCredentialsInTheProductionSlot) {
    ScopedStore keychain;
    LoadingState loading(ConnectionSettings{}, ClientVersion{}, 3);
    EXPECT_FALSE(loading.getCredential(1).valid);
    const std::string env = LoadingState::getEnvironmentName(1);
    keychain.store.write("session.token." + env, "later-token");
    keychain.store.write("session.idHigh." + env, "4");
    keychain.store.write("session.idLow." + env, "5");
    ServerConnection* connection = loading.getConnection();
    EXPECT_FALSE(loading.connectToDefaultServer());
    EXPECT_EQ(loading.slotIndex(), LoadingState::kProductionSlot);
    EXPECT_STREQ(loading.getCredential(1).token.c_str(), "later-token");
    EXPECT_EQ(loading.getCredential(1).idLow, 5);
    EXPECT_STREQ(loading.lastHost.c_str(), "127.0.0.1");
    EXPECT_EQ(loading.getConnection(), connection);
}

// A fresh state holds its connection layer already (idle, its manager the global one), five invalid slots
// on a fresh install and the build's slot; a credential stored comes back from the keychain into its slot
// alone.
TEST(LoadingStateKeychainTest, AFreshStateHasItsConnectionAndReadsBackWhatIsStored) {
    ScopedStore keychain;
    LoadingState loading(ConnectionSettings{}, ClientVersion{});
    EXPECT_EQ(loading.slotIndex(), LoadingState::slotForEnvironment(LoadingState::kBuildEnvironment));
    EXPECT_EQ(loading.slotIndex(), 1);
    ASSERT_NE(loading.getConnection(), nullptr);
    EXPECT_EQ(loading.getConnection()->state(), ServerConnection::kIdle);
    EXPECT_EQ(MessageManager::global(), loading.manager());
    EXPECT_EQ(loading.state, LoadingState::kNothingStarted);
    for (int slot = 0; slot < LoadingState::kSlotCount; ++slot) {
        EXPECT_FALSE(loading.getCredential(slot).valid) << slot;
    }
    loading.storeCredential(3, String("stored"), -7, 8);
    LoadingState again(ConnectionSettings{}, ClientVersion{});
    for (int slot = 0; slot < LoadingState::kSlotCount; ++slot) {
        EXPECT_EQ(again.getCredential(slot).valid, slot == 3) << slot;
    }
    EXPECT_STREQ(again.getCredential(3).token.c_str(), "stored");
    EXPECT_EQ(again.getCredential(3).idHigh, -7);
    EXPECT_EQ(again.getCredential(3).idLow, 8);
    const std::pair<int, int> table[] = {{1, 0}, {2, 3}, {3, 1}, {4, 2}, {5, 4}, {0, 4}, {6, 4}};
    for (const auto& [environment, slot] : table) {
        EXPECT_EQ(LoadingState::slotForEnvironment(environment), slot) << environment;
    }
}

// Without an older credential to move, the slot is cleared: invalid, and its keychain entries gone.
TEST(LoadingStateKeychainTest, ImportingWithoutAnOlderCredentialClearsTheSlot) {
    for (const bool legacy : {true, false}) {
        ScopedStore keychain;
        LoadingState loading(ConnectionSettings{}, ClientVersion{}, 2);
        loading.storeCredential(2, String("current"), 1, 2);
        const std::string env = LoadingState::getEnvironmentName(2);
        if (legacy) {
            keychain.store.write(std::string(LoadingState::kLegacyTokenPrefix) + env, "older");
            keychain.store.write(std::string(LoadingState::kLegacyHighPrefix) + env, "3");
            keychain.store.write(std::string(LoadingState::kLegacyLowPrefix) + env, "4");
        }
        EXPECT_EQ(loading.importLegacyCredential(2), legacy);
        const CredentialSlot& slot = loading.getCredential(2);
        EXPECT_EQ(slot.valid, legacy);
        EXPECT_STREQ(slot.token.c_str(), legacy ? "older" : "");
        EXPECT_EQ(slot.idLow, legacy ? 4 : 0);
        EXPECT_EQ(keychain.store.contains("session.token." + env), legacy);
        EXPECT_EQ(keychain.store.contains("session.idHigh." + env), legacy);
        EXPECT_EQ(loading.importLegacyCredential(2), legacy) << "the older entries stay";
        EXPECT_STREQ(loading.getCredential(2).token.c_str(), legacy ? "older" : "");
    }
}
} // namespace
} // namespace ql
