// The loading state's connection attempts against the test peer: one connection layer for every attempt,
// the states an attempt goes through, and what a reconnect keeps.
#include "app/LoadingState.h"

#include <gtest/gtest.h>

#include "AppFixtures.h"
#include "PeerServer.h"
#include "net/MessageManager.h"
#include "net/ServerConnection.h"
#include "port/keychain/KeychainCache.h"
#include "port/keychain/MemoryKeychain.h"

namespace ql {
namespace {

struct ScopedKeychain {
    ScopedKeychain() { setKeychain(&store); }
    ~ScopedKeychain() { setKeychain(nullptr); }
    MemoryKeychain store;
};

// An attempt reads state 1 while the connection and its handshake run; once the log-in is on its way it
// waits for the answer (state 4, attemptFlag set). A second attempt keeps the first one's address text,
// takes the new host as lastHost and goes through the same connection and manager.
TEST(LoadingStateConnectTest, AttemptsRunThroughOneConnectionAndWaitForTheLogInOnceItIsSent) {
    ScopedKeychain keychain;
    PeerServer peer(PeerScenario::kSession, 10);
    const int port = peer.start();
    ASSERT_GT(port, 0);
    LoadingState loading(ConnectionSettings{}, ClientVersion{});
    ServerConnection* connection = loading.getConnection();
    MessageManager* manager = loading.manager();
    ASSERT_NE(connection, nullptr);
    ASSERT_NE(manager, nullptr);

    ASSERT_TRUE(loading.connect(String("127.0.0.1"), port));
    EXPECT_EQ(loading.state, LoadingState::kConnecting);
    EXPECT_FALSE(loading.attemptFlag);
    EXPECT_FALSE(loading.noteLoginSent()) << "nothing sent yet";
    ASSERT_TRUE(test::appWaitUntil([&] { return connection->state() >= ServerConnection::kLoginSent; }));
    EXPECT_EQ(loading.state, LoadingState::kConnecting) << "the state moves only when told";
    EXPECT_TRUE(loading.noteLoginSent());
    EXPECT_EQ(loading.state, LoadingState::kWaitingLogin);
    EXPECT_TRUE(loading.attemptFlag);
    EXPECT_FALSE(loading.noteLoginSent()) << "once per attempt";

    loading.reconnect(false);
    ASSERT_TRUE(loading.connect(String("localhost"), port));
    EXPECT_FALSE(loading.attemptFlag);
    EXPECT_STREQ(loading.addressText().c_str(), String::format("127.0.0.1:%d", port).c_str());
    EXPECT_STREQ(loading.lastHost.c_str(), "localhost");
    EXPECT_EQ(loading.getConnection(), connection);
    EXPECT_EQ(loading.manager(), manager);
    ASSERT_TRUE(test::appWaitUntil([&] { return connection->isConnected(); }));
    EXPECT_TRUE(peer.waitFor([](const PeerStats& s) { return s.logins == 2; }, 3000));
}

// reconnect(false) drops the connection (state 9) and keeps the connection and its manager; reconnect(true)
// makes the connection layer anew: a new manager, global in place of the old one.
TEST(LoadingStateConnectTest, AReconnectKeepsTheConnectionLayerUnlessItRestarts) {
    ScopedKeychain keychain;
    PeerServer peer(PeerScenario::kSession, 10);
    const int port = peer.start();
    ASSERT_GT(port, 0);
    LoadingState loading(ConnectionSettings{}, ClientVersion{});
    ASSERT_TRUE(loading.connect(String("127.0.0.1"), port));
    ServerConnection* connection = loading.getConnection();
    ASSERT_TRUE(test::appWaitUntil([&] { return connection->isConnected(); }));
    loading.manager()->loginFlags = 77; // marks this manager

    loading.reconnect(false);
    EXPECT_EQ(loading.state, LoadingState::kDropped);
    EXPECT_EQ(loading.getConnection(), connection);
    EXPECT_EQ(connection->state(), ServerConnection::kIdle);
    EXPECT_EQ(loading.manager()->loginFlags, 77);

    ASSERT_TRUE(loading.connect(String("127.0.0.1"), port));
    ASSERT_TRUE(test::appWaitUntil([&] { return loading.getConnection()->isConnected(); }));
    loading.reconnect(true);
    EXPECT_EQ(loading.state, LoadingState::kDropped);
    ASSERT_NE(loading.manager(), nullptr);
    EXPECT_EQ(loading.manager()->loginFlags, 0) << "a new manager";
    EXPECT_EQ(MessageManager::global(), loading.manager());
    EXPECT_EQ(loading.getConnection()->state(), ServerConnection::kIdle);
    EXPECT_EQ(loading.getConnection()->knownNames().size(), 5u);
    EXPECT_EQ(loading.getConnection()->incomingCount(), 0);
}

} // namespace
} // namespace ql
