#pragma once

// Set-ups the app tests share: the shipped sample data set loaded once per suite, a client connected to the
// test peer on 127.0.0.1, a started game whose home a test enters, and an account service that says whether
// it takes an account offer.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "CurrentHome.h"
#include "PeerServer.h"
#include "TestSupport.h"
#include "app/ClientSession.h"
#include "app/GameInstance.h"
#include "app/GroupState.h"
#include "app/HomeMode.h"
#include "app/HomeUiContext.h"
#include "app/ModeManager.h"
#include "app/QLIDManager.h"
#include "data/CsvSection.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/DataTables.h"
#include "data/ResourceFactory.h"
#include "files/VirtualFileSystem.h"
#include "net/MessageManager.h"
#include "net/ServerConnection.h"
#include "net/SessionMessages.h"
#include "port/keychain/Keychain.h"
#include "port/keychain/MemoryKeychain.h"
#include "ui/PopupManager.h"
#include "ui/Stage.h"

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
    // For a test's SetUp: the data set loaded again when table `present` is missing (a game that went
    // before may have let it go). False when it does not load cleanly.
    static bool sampleDataLoaded(int present) {
        return DataTables::getTable(present) != nullptr || loadDataSet(String((sourceDir() + "/content").c_str()), 0).ok();
    }
};

// A suite over the shipped sample data set as the running game reads it: the file system's primary folder
// and the data set, loaded for the suite unless one is loaded already (see ScopedSampleData).
class AppSampleContentTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        VirtualFileSystem::instance()->setPrimary(sourcePath("content"));
        sampleData = std::make_unique<ScopedSampleData>();
    }
    static void TearDownTestSuite() { sampleData.reset(); }
    static inline std::unique_ptr<ScopedSampleData> sampleData;
};

// A started game with the popup manager made, whose home a test enters as a player (enterCurrentHome) in a
// mode manager of its own. A fixture mixes it in next to its ::testing::Test base: `startHomeGame` in SetUp
// (the data set loaded before), `enterHomeAs` where the home is wanted, `stopHomeGame` in TearDown: the
// game's own mode manager back, the home factory cleared, the popup manager gone. The game's start installs
// the game's own stage as the main one: a test stage given to startHomeGame replaces it (with a 1024 x 576
// viewport) before the popup manager is made on it; the test takes it away again (setMainStage(nullptr)).
class CurrentHomeGame {
protected:
    void startHomeGame(Stage* shown = nullptr) {
        game.start(nullptr);
        if (shown != nullptr) {
            setMainStage(shown);
            shown->setViewport(1024, 576);
        }
        PopupManager::createInstance();
    }
    HomeMode& enterHomeAs(const LongId& player) {
        home = &enterCurrentHome(session, modes, player);
        return *home;
    }
    void stopHomeGame() {
        modes.reset();
        setModeManager(game.modeManager());
        ModeManager::setModeFactory(ModeKind::kHome, nullptr);
        PopupManager::destroyInstance();
    }

    GameInstance game;
    ClientSession session{ConnectionSettings{}, ClientVersion{}};
    std::unique_ptr<ModeManager> modes;
    HomeMode* home = nullptr;
};

// A suite over the sample data set whose tests each run in an entered home of the player (1:100000 unless
// the fixture's constructor names another). The test's own stage (1024 x 576) is the main one until the
// game's start installs the game's own; the home's UI context and group record go at the end. A fixture
// that adds to SetUp calls ASSERT_NO_FATAL_FAILURE(SampleHomeTest::SetUp()) first; one that adds to
// TearDown calls SampleHomeTest::TearDown() last.
class SampleHomeTest : public AppSampleDataTest, protected CurrentHomeGame {
protected:
    explicit SampleHomeTest(const LongId& player = LongId(1, 100000)) : player_(player) {}
    void SetUp() override {
        ASSERT_TRUE(sampleDataLoaded(16)); // a game that went before may have let the data set go
        setMainStage(&stage);
        stage.setViewport(1024, 576);
        startHomeGame();
        enterHomeAs(player_);
    }
    void TearDown() override {
        HomeUiContext::deleteInstance();
        GroupState::deleteInstance();
        stopHomeGame();
        setMainStage(nullptr);
    }

    Stage stage;

private:
    LongId player_;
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
