#pragma once

// Set-ups the app tests share: the shipped sample data set loaded once per suite, a client connected to the
// test peer on 127.0.0.1, and an account service that says whether it takes an account offer.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "PeerServer.h"
#include "TestSupport.h"
#include "app/QLIDManager.h"
#include "data/CsvSection.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/DataTables.h"
#include "data/ResourceFactory.h"
#include "net/MessageManager.h"
#include "net/ServerConnection.h"
#include "net/SessionMessages.h"
#include "port/keychain/Keychain.h"
#include "port/keychain/MemoryKeychain.h"

namespace ql::test {

// True once `done` holds, polled every millisecond for at most `timeoutMs`.
inline bool appWaitUntil(const std::function<bool()>& done, int timeoutMs = 3000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        if (done()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

// Table 2 of a test's own store products: each row a purchasable product with its purchase value (the
// store is asked for these). DataTables::unloadAll takes it away again.
inline void loadStoreProductRows(const std::vector<std::pair<std::string, int>>& rows) {
    registerAllDataClasses();
    std::string csv = "Name,PurchaseValue,Purchasable\nString,Int,Boolean\n";
    for (const auto& [name, value] : rows) {
        csv += name + "," + std::to_string(value) + ",TRUE\n";
    }
    auto payload = std::make_shared<CsvPayload>(
        std::make_unique<CsvSection>(csv.data(), static_cast<int>(csv.size()), String("table02.csv")));
    DataTables::createTable(payload->section(), 2, payload);
    DataTables::resolveReferences();
}

// The settings table (9) with only its KakaoEnabled row, for a test that starts the Kakao bridge without the
// sample data set: made when no settings table is loaded, and all tables unloaded again at the end.
class ScopedKakaoSetting {
public:
    explicit ScopedKakaoSetting(bool on = true) {
        if (DataTables::getTable9() != nullptr) {
            return;
        }
        registerAllDataClasses();
        std::string csv = std::string("Name,BoolValue\nString,Boolean\nKakaoEnabled,") + (on ? "TRUE" : "FALSE") + "\n";
        auto payload = std::make_shared<CsvPayload>(
            std::make_unique<CsvSection>(csv.data(), static_cast<int>(csv.size()), String("table09.csv")));
        DataTables::createTable(payload->section(), 9, payload);
        DataTables::resolveReferences();
        made_ = true;
    }
    ~ScopedKakaoSetting() {
        if (made_) {
            DataTables::unloadAll();
        }
    }
    ScopedKakaoSetting(const ScopedKakaoSetting&) = delete;
    ScopedKakaoSetting& operator=(const ScopedKakaoSetting&) = delete;

private:
    bool made_ = false;
};

// The shipped sample data set for one test: loaded when no data set is loaded, and unloaded again at the end
// when this scope loaded it (a set an enclosing suite loaded stays).
class ScopedSampleData {
public:
    ScopedSampleData() {
        registerAllDataClasses();
        if (DataTables::getTable(1) != nullptr && DataTables::getTable9() != nullptr) {
            return;
        }
        ok_ = loadDataSet(String((sourceDir() + "/content").c_str()), 0).ready;
        made_ = true;
    }
    ~ScopedSampleData() {
        if (made_) {
            DataTables::unloadAll();
        }
    }
    ScopedSampleData(const ScopedSampleData&) = delete;
    ScopedSampleData& operator=(const ScopedSampleData&) = delete;
    bool ok() const { return ok_; }

private:
    bool ok_ = true;
    bool made_ = false;
};

// A test suite over the shipped sample data set, loaded once for the suite.
class AppSampleDataTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        registerAllDataClasses();
        ASSERT_TRUE(loadDataSet(String((sourceDir() + "/content").c_str()), 0).ok());
    }
    static void TearDownTestSuite() { DataTables::unloadAll(); }
};

// A client logged in to the test peer's session scenario, with the message manager the senders use and a
// memory keychain; `openPeerSession` installs both as the program's own, `closePeerSession` takes them back.
// A fixture mixes it in next to its ::testing::Test base.
class PeerSession {
protected:
    void openPeerSession() {
        settings.port = peer.start();
        auto opening = std::make_unique<Message10100>();
        opening->protocolVersion = 1;
        ASSERT_TRUE(connection.connect(settings, std::move(opening), std::make_unique<Message10101>(),
                                       LoginDetails{LongId(1, 2), String("token")}));
        ASSERT_TRUE(appWaitUntil([&] { return connection.isConnected(); }));
        MessageManager::setGlobal(&manager);
        setKeychain(&keychain);
    }
    void closePeerSession() {
        MessageManager::setGlobal(nullptr);
        setKeychain(nullptr);
    }

    PeerServer peer{PeerScenario::kSession, 10};
    ServerConnection connection;
    ConnectionSettings settings;
    MessageManager manager{&connection};
    MemoryKeychain keychain;
};

// An account service without a game account that takes the account offers while `takes` is set.
struct OfferTakingService final : QLIDManager {
    String gameAccountToken() override { return String(); }
    bool takes = false;
    bool takesAccountOffer(int32_t, const FieldRecord&) override { return takes; }
};

} // namespace ql::test
