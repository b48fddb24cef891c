#include <gtest/gtest.h>

#include <memory>

#include "CurrentHome.h"
#include "app/ClientSession.h"
#include "app/GameInstance.h"
#include "app/LoadingState.h"
#include "app/PurchaseManager.h"
#include "app/QLIDManager.h"
#include "core/Md5.h"
#include "data/DataTables.h"
#include "net/SessionMessages.h"
#include "port/store/Billing.h"

namespace ql {
namespace {

MessagePtr accepted() {
    auto message = makeMessage<Message20104>();
    message->playerId = std::make_unique<LongId>(7, 42);
    message->passToken = std::make_unique<String>("pass-token");
    message->text4 = std::make_unique<String>("Robin");
    message->text16 = std::make_unique<String>("store");
    message->flagB = false;
    return message;
}

// The accepted log-in hands the account on: the store gets the account id only while table 3 is loaded;
// the account service (when enabled) gets the pass token, the account id, the name and flag B; the
// reconnections counted before it start again from 0.
TEST(LoginAccount, TheStoreAndTheAccountServiceGetTheAccountOfTheAcceptedLogIn) {
    struct Case {
        bool table3;
        bool serviceEnabled;
    };
    const Case cases[] = {{true, true}, {false, true}, {true, false}};
    GameInstance game;
    game.start(nullptr);
    for (const Case& c : cases) {
        if (c.table3) {
            ASSERT_TRUE(test::useSampleContent(3));
        } else {
            DataTables::unloadAll();
        }
        LocalQLIDManager service;
        service.enabled = c.serviceEnabled;
        setQLIDManager(&service);
        PurchaseManager* purchases = getPurchaseManager();
        ASSERT_NE(purchases, nullptr);
        ClientSession session{ConnectionSettings{}, ClientVersion{}};
        session.loading().state = LoadingState::kWaitingLogin;
        session.loading().attemptFlag = true;
        session.loading().retryCount = 2;
        session.onMessage(accepted());
        EXPECT_EQ(session.loading().state, LoadingState::kLoggedIn);
        EXPECT_EQ(session.loading().retryCount, 0);
        ASSERT_NE(purchases->billing(), nullptr);
        EXPECT_EQ(purchases->billing()->accountId(), c.table3 ? "7-42" : "") << c.table3;
        const int64_t number = (int64_t{7} << 32) | 42;
        EXPECT_EQ(purchases->billing()->applicationUsername(), c.table3 ? md5Hex(std::to_string(number)) : "")
            << c.table3;
        EXPECT_EQ(service.loginToken, String(c.serviceEnabled ? "pass-token" : ""));
        EXPECT_EQ(service.loginAccountId, c.serviceEnabled ? LongId(7, 42) : LongId());
        EXPECT_EQ(service.loginName, String(c.serviceEnabled ? "Robin" : ""));
        EXPECT_EQ(service.accountFlag, !c.serviceEnabled); // flag B is false in the answer
        setQLIDManager(nullptr);
        // The next case starts with a store that has not heard of an account.
        purchases->billing()->setAccountId(std::string());
        purchases->billing()->getDelegate()->setApplicationUsername(std::string());
    }
    DataTables::unloadAll();
}

// Each drop of the connection to make it again counts until a log-in is accepted.
TEST(LoginAccount, EveryReconnectionCountsUntilTheNextAcceptedLogIn) {
    ClientSession session{ConnectionSettings{}, ClientVersion{}};
    EXPECT_EQ(session.loading().retryCount, 0);
    session.loading().reconnect(false);
    session.loading().reconnect(false);
    EXPECT_EQ(session.loading().retryCount, 2);
}

} // namespace
} // namespace ql
