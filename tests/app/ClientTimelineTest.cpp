// The client's way from start-up to the home against the local game server on 127.0.0.1: every step is a
// predicate with a frame cap, so a fault ends the test in bounded time.
#include "app/DebugOptions.h"
#include "app/DeviceReport.h"
#include "render/ScreenMetrics.h"
#include "app/ClientSession.h"
#include "app/GameQLIDManager.h"
#include "app/KakaoBridge.h"
#include "app/LineBridge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "LogCapture.h"
#include "TestSupport.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/DataTables.h"
#include "data/rows/DataTable09.h"
#include "data/rows/Table03Data.h"
#include "files/DownloadManager.h"
#include "files/ResourceReloader.h"
#include "files/VirtualFileSystem.h"
#include "PeerServer.h"
#include "SwitchedOffAccounts.h"
#include "app/FrameDriver.h"
#include "app/GameConfig.h"
#include "app/AccountInfo.h"
#include "app/CodedBreadcrumbs.h"
#include "ui/Popup.h"
#include "ui/Button.h"
#include "app/HomeShortcuts.h"
#include "app/GameCenterFriends.h"
#include "app/GameInstance.h"
#include "app/PurchaseManager.h"
#include "app/RequestPopup.h"
#include "app/TeamDraftPopup.h"
#include "app/HomeScreenHolder.h"
#include "app/HomeSharedQueries.h"
#include "app/SupportService.h"
#include "app/HomeMode.h"
#include "app/HttpEventSender.h"
#include "app/LoginCallbacks.h"
#include "app/StartChecks.h"
#include "port/http/HttpTransport.h"
#include "app/ListUpdateState.h"
#include "app/LoadingMode.h"
#include "SteppedTickClock.h"
#include "app/MaintenancePopup.h"
#include "core/Time.h"
#include "app/SystemAlerts.h"
#include "app/ModeController.h"
#include "app/ModeManager.h"
#include "app/PendingClaim.h"
#include "app/QLIDManager.h"
#include "app/PendingRewardList.h"
#include "app/ServerFloatingTexts.h"
#include "net/FieldTable.h"
#include "net/MessageManager.h"
#include "net/ServerConnection.h"
#include "ui/PopupKinds.h"
#include "ui/PopupManager.h"
#include "core/CompressedString.h"
#include "core/Task.h"
#include "home/Command.h"
#include "home/CommandFactory.h"
#include "home/HomeContext.h"
#include "home/PlayerState.h"
#include "net/CatalogueMessage.h"
#include "net/CommandMessages.h"
#include "net/EventListMessage.h"
#include "net/HomeDataMessage.h"
#include "net/SessionMessages.h"
#include "port/keychain/KeychainCache.h"
#include "data/KeychainFlags.h"
#include "ui/ConnectionPopup.h"
#include "ui/PopupManager.h"
#include "ui/Stage.h"
#include "port/keychain/MemoryKeychain.h"
#include "render/device/null/NullContext.h"
#include "TestPopupManager.h"

namespace ql {
namespace {

constexpr int32_t kClientCommandType = 977;
constexpr int32_t kServerCommandType = 277;

// A command that changes nothing: enough to travel in a batch.
template <int32_t Type>
class MarkerCommand final : public Command {
public:
    int execute(HomeLogic&, int, int) override { return 0; }
    int getType() const override { return Type; }
    static std::unique_ptr<Command> create() { return std::make_unique<MarkerCommand>(); }
};

void registerMarkerCommands() {
    CommandFactory& factory = CommandFactory::getInstance();
    if (!factory.isRegistered(kClientCommandType)) {
        factory.registerType(kClientCommandType, &MarkerCommand<kClientCommandType>::create);
    }
    if (!factory.isRegistered(kServerCommandType)) {
        factory.registerType(kServerCommandType, &MarkerCommand<kServerCommandType>::create);
    }
}

// A port on 127.0.0.1 that nothing listens on.
int closedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

// The game on the null device with a client session to a port; frames of 50 ms game time each.
struct Timeline {
    explicit Timeline(int port) {
        ConnectionSettings settings;
        settings.port = port;
        settings.handshakeTimeoutMs = 3000;
        auto owned = std::make_unique<ClientSession>(settings, ClientVersion{});
        session = owned.get();
        session->setPhaseListener([this](ClientSession::Phase p, const String&) { phases.push_back(p); });
        session->registerModes();
        game.setSession(std::move(owned));
        test::giveSwitchedOffAccountService(game);
        driver = std::make_unique<FrameDriver>(createNullContext(), &game, &config, 320, 240);
    }
    ~Timeline() {
        driver.reset();
        clearMainTaskQueue();
    }
    // Frames until done answers true; false when the cap is reached first.
    template <typename Done>
    bool runUntil(Done done, int frameCap) {
        for (int i = 0; i < frameCap; ++i) {
            if (clock != nullptr) {
                clock->advance(0.05); // the frame's 50 ms on the monotonic clock too
            }
            driver->drawFrame(0.05f);
            ++frames;
            if (done()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    HomeMode* home() const {
        ModeManager* modes = game.modeManager();
        auto* mode = modes != nullptr ? static_cast<HomeMode*>(modes->currentHomeMode()) : nullptr;
        return mode != nullptr && mode->isReady() ? mode : nullptr;
    }
    bool inHome() const { return home() != nullptr; }
    // Frames until what the server sent so far is handled (one received message a frame): the connection's
    // queue stays empty for a few frames in a row.
    bool runUntilHandled(int frameCap) {
        int emptyFrames = 0;
        return runUntil(
            [&] {
                ServerConnection* connection = session->loading().getConnection();
                emptyFrames = connection != nullptr && connection->incomingCount() == 0 ? emptyFrames + 1 : 0;
                return emptyFrames >= 5;
            },
            frameCap);
    }

    GameConfig config;
    GameInstance game;
    ClientSession* session = nullptr;
    std::unique_ptr<FrameDriver> driver;
    std::vector<ClientSession::Phase> phases;
    int frames = 0;
    test::SteppedTickClock* clock = nullptr; // moved on with each frame when set
};

// The link prompt's keychain item, as its answer leaves it.
void answerLinkPrompt() { keychainWriteString(kLinkPromptEntryName, "1"); }

class ClientTimelineTest : public ::testing::Test {
protected:
    // Each test logs in from an empty store of its own: the accounts an earlier log-in was given (kept in
    // the active keychain for the next start) must not turn a new account into a returning one.
    // The player has answered the link prompt already: the home does not stop for it.
    void SetUp() override {
        registerMarkerCommands();
        setKeychain(&keychain_);
        answerLinkPrompt();
    }
    void TearDown() override { setKeychain(nullptr); }

private:
    MemoryKeychain keychain_;
};

TEST_F(ClientTimelineTest, StartsConnectsLogsInAndEntersTheHomeInOrder) {
    PeerServer peer(PeerScenario::kHome, 20.0);
    const int port = peer.start();
    ASSERT_GT(port, 0);
    Timeline t(port);
    ASSERT_TRUE(t.runUntil([&] { return t.game.modeManager() != nullptr && t.game.modeManager()->isModeKind(ModeKind::kLoading); }, 5));
    ASSERT_TRUE(t.runUntil([&] { return t.inHome(); }, 400)) << t.session->failureText().c_str();
    const std::vector<ClientSession::Phase> expected = {ClientSession::Phase::kConnecting,
                                                        ClientSession::Phase::kLoggedIn,
                                                        ClientSession::Phase::kHomeData};
    EXPECT_EQ(t.phases, expected);
    EXPECT_EQ(t.session->loading().state, LoadingState::kLoggedIn);
    EXPECT_EQ(t.session->homeDataReceived(), 1);
    // The home mode took the context; the player state stays with the mode manager, borrowed by the home.
    ASSERT_NE(t.game.modeManager(), nullptr);
    EXPECT_FALSE(t.game.modeManager()->hasHomeContext());
    EXPECT_EQ(t.game.modeManager()->getPlayerState(), t.home()->player());
    ASSERT_NE(t.home()->player(), nullptr);
    EXPECT_STREQ(t.home()->player()->name.c_str(), "Sample Player");
    EXPECT_EQ(t.home()->playerId(), LongId(1111, 2222));
    EXPECT_NE(t.home()->context(), nullptr);
    // The home entry keeps its own copy of the player and hands the account id to the game.
    ASSERT_NE(t.home()->playerCopy(), nullptr);
    EXPECT_NE(t.home()->playerCopy(), t.home()->player());
    EXPECT_STREQ(t.home()->playerCopy()->name.c_str(), "Sample Player");
    ASSERT_NE(t.game.accountId(), nullptr);
    EXPECT_EQ(*t.game.accountId(), t.home()->player()->accountId);
    const PeerStats stats = peer.stats();
    EXPECT_EQ(stats.logins, 1);
    EXPECT_EQ(stats.homeDataSent, 1);
    EXPECT_FALSE(t.session->hasFailed());
    // A new account: the id and token the server gave are kept for the next log-in.
    EXPECT_EQ(stats.accountsCreated, 1);
    EXPECT_TRUE(t.session->isNewAccount());
    const CredentialSlot& slot = t.session->loading().getCredential(t.session->loading().slotIndex());
    EXPECT_TRUE(slot.valid);
    EXPECT_EQ(LongId(slot.idHigh, slot.idLow), LongId(7, 4241));
    EXPECT_STREQ(slot.token.c_str(), "peer-token-1");
    ASSERT_NE(t.game.playerId(), nullptr);
    EXPECT_EQ(*t.game.playerId(), LongId(7, 4241));
    // What the log-in answer and the home data left with the message manager.
    const MessageManager* m = t.session->manager();
    EXPECT_STREQ(m->accountText1.c_str(), "peer-social");
    EXPECT_STREQ(m->accountText2.c_str(), "peer-account");
    // And with the game: the server values, the fourth value, texts 9 and 13, and text 15 as the server text.
    const GameInstance::LoginValues& values = t.game.loginValues();
    EXPECT_EQ((std::vector<int32_t>{values.server[0], values.server[1], values.server[2], values.value4}),
              (std::vector<int32_t>{11, 12, 13, 14}));
    EXPECT_STREQ(values.text9.c_str(), "peer-text-9");
    EXPECT_STREQ(values.text13.c_str(), "peer-text-13");
    // What the session start step is given besides: values 5 and 6, texts 3 and 6.
    EXPECT_EQ((std::vector<int32_t>{values.value5, values.value6}), (std::vector<int32_t>{15, 16}));
    EXPECT_STREQ(values.text3.c_str(), "peer-text-3");
    EXPECT_STREQ(values.text6.c_str(), "peer-text-6");
    EXPECT_STREQ(t.game.serverText().c_str(), "peer-server");
    ASSERT_NE(getPurchaseManager(), nullptr);
    EXPECT_STREQ(getPurchaseManager()->storeText.c_str(), "peer-store"); // text 16
    EXPECT_EQ(m->loginFlags & MessageManager::kLoginAccountText, MessageManager::kLoginAccountText);
    EXPECT_EQ(m->loginFlags & MessageManager::kLoginServiceAccount, 0);
    EXPECT_TRUE(m->newAccount);
    EXPECT_GT(m->homeTimestamps.front(), 0);
    EXPECT_EQ(m->homeTimestamps.front(), m->homeTimestamps.back());
    EXPECT_EQ(m->playerValue, t.home()->player()->getCachedRowCount());
    EXPECT_EQ(t.game.savedValueB(), t.home()->context()->getConfigValue(15, 0)); // -1 until the home data
    EXPECT_STREQ(t.session->loading().lastHost.c_str(), "127.0.0.1");
    // The home's own per-frame duties: counted ready frames, the first update, the idle refresh and the
    // frame-time samples, which go to the server as one event.
    ASSERT_TRUE(t.runUntil([&] { return t.home()->frameSteps().readyFrames > HomeFrameSteps::kCommandFrame; }, 20));
    EXPECT_TRUE(t.home()->frameSteps().firstUpdateDone);
    EXPECT_EQ(t.home()->frameSteps().idleCalls, 0); // not before 10 s of game time
    ASSERT_TRUE(t.runUntil([&] { return t.home()->frameSteps().idleCalls == 1; }, 250));
    EXPECT_GE(t.game.sampleCount(), HomeFrameSteps::kCommandFrame);
    EXPECT_TRUE(t.game.reportSamples());
    EXPECT_EQ(t.game.sampleCount(), 0);
}

// In the ready home the back key asks the quit question (once the player is past the first steps),
// but a popup in front takes the key instead.
TEST_F(ClientTimelineTest, TheBackKeyInTheHomeClosesThePopupInFrontBeforeAskingToQuit) {
    PeerServer peer(PeerScenario::kHome, 20.0);
    const int port = peer.start();
    ASSERT_GT(port, 0);
    Timeline t(port);
    std::vector<int> asked;
    t.game.setPopupRequest([&](int kind) { asked.push_back(kind); });
    ASSERT_TRUE(t.runUntil([&] { return t.inHome(); }, 400)) << t.session->failureText().c_str();
    ASSERT_FALSE(isPlayerProgressBelowTwo()); // the peer's player is past the home's first steps
    PopupManager* popups = ql::test::testPopupManager();
    auto popup = std::make_unique<Popup>(40);
    popup->addCloseButton(std::make_unique<Button>());
    Popup* shown = popup.get();
    ASSERT_TRUE(popups->showPopup(std::move(popup)));
    EXPECT_TRUE(t.game.onBackKey());
    EXPECT_TRUE(shown->isClosed() || shown->isClosing());
    EXPECT_TRUE(asked.empty());
    t.runUntil([] { return false; }, 10);
    EXPECT_TRUE(t.game.onBackKey());
    EXPECT_EQ(asked, std::vector<int>{kQuitQuestionPopupKind}); // no popup in front: the quit question
}

// The error text floats up over the waits, which see it (they refresh) and stay for their own answers.
TEST_F(ClientTimelineTest, AServerErrorCodeShowsItsTextOverTheWaitsWhichStayOpen) {
    PeerServer peer(PeerScenario::kHome, 20.0);
    const int port = peer.start();
    ASSERT_GT(port, 0);
    Timeline t(port);
    ASSERT_TRUE(t.runUntil([&] { return t.inHome(); }, 400)) << t.session->failureText().c_str();
    PopupManager* popups = ql::test::testPopupManager();
    auto wait = std::make_unique<RequestPopup>();
    RequestPopup* shownWait = wait.get();
    ASSERT_TRUE(popups->showPopup(std::move(wait)));
    ASSERT_TRUE(popups->showPopup(std::make_unique<RoomFoundPopup>(14)));
    EXPECT_FALSE(shownWait->cancelUsable()); // no progress notice came yet
    auto code = makeCatalogueMessage(24108);
    code->fields().setNumber("code", 17);
    peer.sendToClient(MessagePtr(code.release()));
    const String text = serverErrorFloatingText(17);
    ASSERT_TRUE(t.runUntil([&] { return popups->findFloatingTextSlot(text) != nullptr; }, 100));
    EXPECT_NE(popups->findPopupByType(RequestPopup::kKind), nullptr);
    EXPECT_NE(popups->findPopupByType(team_draft::kRoomFoundPopupKind), nullptr);
}

TEST_F(ClientTimelineTest, TheHomeWaitsWhileTheStoreUpdateAlertIsUp) {
    PeerServer peer(PeerScenario::kHome, 20.0);
    const int port = peer.start();
    ASSERT_GT(port, 0);
    Timeline t(port);
    ASSERT_TRUE(t.runUntil([&] { return t.game.modeManager() != nullptr && t.game.modeManager()->isModeKind(ModeKind::kLoading); }, 5));
    t.game.modeManager()->setShownAlertKind(ClientSession::kStoreUpdateAlertKind);
    ASSERT_TRUE(t.runUntil([&] { return t.session->homeDataReceived() == 1; }, 400)) << t.session->failureText().c_str();
    t.runUntil([] { return false; }, 30);
    EXPECT_TRUE(t.game.modeManager()->isModeKind(ModeKind::kLoading)) << "the loading mode stays while the alert is up";
    t.game.modeManager()->setShownAlertKind(-1); // the player closed it
    ASSERT_TRUE(t.runUntil([&] { return t.inHome(); }, 400)) << t.session->failureText().c_str();
}

TEST_F(ClientTimelineTest, AServerErrorCodeBeforeTheHomeWaitsAndIsShownOnceTheHomeIsCurrent) {
    PeerServer peer(PeerScenario::kHome, 20.0);
    const int port = peer.start();
    ASSERT_GT(port, 0);
    Timeline t(port);
    // A store-update alert holds the loading mode, so the code surely arrives before the home is ready
    // however slowly this machine runs.
    ASSERT_TRUE(t.runUntil([&] { return t.game.modeManager() != nullptr && t.game.modeManager()->isModeKind(ModeKind::kLoading); }, 5));
    t.game.modeManager()->setShownAlertKind(ClientSession::kStoreUpdateAlertKind);
    ASSERT_TRUE(t.runUntil([&] { return t.session->homeDataReceived() == 1; }, 400)) << t.session->failureText().c_str();
    ASSERT_FALSE(t.inHome()); // the home mode is still loading
    auto code = makeCatalogueMessage(24108);
    code->fields().setNumber("code", 42);
    peer.sendToClient(MessagePtr(code.release()));
    ASSERT_TRUE(t.runUntil([&] { return t.session->manager()->pendingNoticeCode == 42 || t.inHome(); }, 100));
    ASSERT_EQ(t.session->manager()->pendingNoticeCode, 42);
    t.runUntil([] { return false; }, 10);
    EXPECT_FALSE(t.inHome());
    EXPECT_EQ(t.session->parkedNoticesShown(), 0);
    t.game.modeManager()->setShownAlertKind(-1); // the player closed the alert
    ASSERT_TRUE(t.runUntil([&] { return t.session->parkedNoticesShown() == 1; }, 400));
    EXPECT_NE(t.game.modeManager()->currentHomeMode(), nullptr);
    EXPECT_EQ(t.session->manager()->pendingNoticeCode, 0);
}

TEST_F(ClientTimelineTest, ALongFrameGivesTheHomeLogicAtMostATenthOfASecond) {
    PeerServer peer(PeerScenario::kHome, 20.0);
    const int port = peer.start();
    ASSERT_GT(port, 0);
    Timeline t(port);
    ASSERT_TRUE(t.runUntil([&] { return t.inHome(); }, 400));
    HomeMode* home = t.home();
    t.runUntil([] { return false; }, 4); // past the first frame's single tick
    struct Case {
        float dt;
        float speed;
        int maxTicks; // 50 ms ticks the frame may run
    };
    const Case cases[] = {{2.0f, 1.0f, 2}, {0.05f, 1.0f, 1}, {2.0f, 2.0f, 4}};
    for (const Case& c : cases) {
        home->speed = c.speed;
        const int before = home->tick();
        const float screenBefore = home->timeInMode();
        home->update(0.0f, c.dt);
        // The screen time is the whole frame, scaled, however little of it the logic ran.
        EXPECT_NEAR(home->timeInMode() - screenBefore, c.dt * c.speed, 1e-4f) << c.dt << " x " << c.speed;
        EXPECT_LE(home->tick() - before, c.maxTicks) << c.dt << " x " << c.speed;
        EXPECT_GE(home->tick() - before, c.maxTicks - 1) << c.dt << " x " << c.speed;
    }
    home->speed = 1.0f;
    // The catch-up after a pause of 2 s runs the whole pause: 40 ticks.
    const int paused = home->tick();
    home->updateLogicOnly(2.0f);
    EXPECT_GE(home->tick() - paused, 39);
    EXPECT_LE(home->tick() - paused, 40);
    // While a system alert is up the home stands still, in a frame and in a catch-up.
    t.game.showSystemAlert(7, 1, String("alert"), String(), String());
    ASSERT_TRUE(t.game.hasSystemAlert());
    const int alerted = home->tick();
    home->update(0.0f, 0.1f);
    home->updateLogicOnly(2.0f);
    EXPECT_EQ(home->tick(), alerted);
    t.game.dismissSystemAlert();
    home->update(0.0f, 0.1f);
    EXPECT_GT(home->tick(), alerted);
}

TEST_F(ClientTimelineTest, KeepAlivesAreAnsweredOnceLoggedIn) {
    PeerServer peer(PeerScenario::kHome, 20.0);
    const int port = peer.start();
    ASSERT_GT(port, 0);
    Timeline t(port);
    ASSERT_TRUE(t.runUntil([&] { return t.inHome(); }, 400));
    // The keep-alive runs every 5 s of game time: 100 frames of 50 ms.
    ASSERT_TRUE(t.runUntil([&] { return t.session->manager()->answersReceived() >= 2; }, 400));
    EXPECT_GE(peer.stats().keepAlivesAnswered, 2);
    EXPECT_GE(t.session->manager()->pingsSent(), 2);
    // Game times of the last keep-alive and of its answer.
    const MessageManager* m = t.session->manager();
    EXPECT_GE(m->lastPingTime(), 5.0);
    EXPECT_GE(m->lastAnswerTime(), m->lastPingTime());
    // Each measured round trip from the ready home reaches the server as a 10107 report.
    ASSERT_TRUE(t.runUntil([&] { return peer.stats().roundTripReports.size() >= 2; }, 100));
    EXPECT_GE(t.session->roundTripsReported(), static_cast<int>(peer.stats().roundTripReports.size()));
    for (int32_t milliseconds : peer.stats().roundTripReports) {
        EXPECT_GE(milliseconds, 0);
        EXPECT_LT(milliseconds, 5000);
    }
}

TEST_F(ClientTimelineTest, ACommandTravelsInABatchAndAnIdleHomeSendsEmptyBatchesEvery200Ticks) {
    PeerServer peer(PeerScenario::kHome, 30.0);
    const int port = peer.start();
    ASSERT_GT(port, 0);
    Timeline t(port);
    ASSERT_TRUE(t.runUntil([&] { return t.inHome(); }, 400));
    const int startTick = t.home()->tick();
    ASSERT_LT(startTick, 200);
    // Idle: the first batch goes out at tick 200, empty, the next at 400.
    ASSERT_TRUE(t.runUntil([&] { return peer.stats().batches >= 2; }, 700));
    std::vector<int32_t> ticks = peer.stats().batchTicks;
    ASSERT_GE(ticks.size(), 2u);
    EXPECT_EQ(ticks[0], 200);
    EXPECT_EQ(ticks[1], 400);
    EXPECT_EQ(peer.stats().commands, 0);
    // One command: it goes out in the batch after the next tick, with the tick it was queued at.
    ASSERT_TRUE(t.home()->addCommand(MarkerCommand<kClientCommandType>::create()));
    const int queuedAt = t.home()->tick();
    ASSERT_TRUE(t.runUntil([&] { return peer.stats().commands >= 1; }, 100));
    ticks = peer.stats().batchTicks;
    EXPECT_EQ(peer.stats().batches, 3);
    EXPECT_EQ(ticks.back(), queuedAt + 1);
    EXPECT_EQ(t.home()->commandsSent(), 1);
}

TEST_F(ClientTimelineTest, AStoppedHomeLogicSendsItsCommandsAndWaitsForTheServerToResumeIt) {
    PeerServer peer(PeerScenario::kHome, 20.0);
    const int port = peer.start();
    ASSERT_GT(port, 0);
    Timeline t(port);
    ASSERT_TRUE(t.runUntil([&] { return t.inHome(); }, 400));
    // The messages that follow the home data (among them a notice that lets a held logic run) are handled.
    ASSERT_TRUE(t.runUntilHandled(200));
    HomeMode* home = t.home();
    ASSERT_TRUE(home->addCommand(MarkerCommand<kClientCommandType>::create()));
    t.runUntil([] { return false; }, 2); // the command runs at its tick
    // Stopping and resuming leave their coded breadcrumbs.
    static std::vector<int> codes;
    codes.clear();
    setCodedBreadcrumbSink([](int code) { codes.push_back(code); });
    // A battle's controller hears the stopped flag both ways.
    struct BattleControllerProbe final : ModeController {
        BattleControllerProbe() : ModeController(nullptr, true) {}
        void update(float, float) override {}
    } battleProbe;
    setBattleController(&battleProbe);
    home->setLogicStopped(true);
    EXPECT_EQ(codes, std::vector<int>{HomeMode::kLogicStoppedBreadcrumb});
    EXPECT_TRUE(battleProbe.isStopped());
    ASSERT_TRUE(t.runUntil([&] { return peer.stats().commands >= 1; }, 100)); // sent on stopping
    const int stoppedAt = home->tick();
    t.runUntil([] { return false; }, 10);
    EXPECT_EQ(home->tick(), stoppedAt);
    auto resume = makeCatalogueMessage(24105);
    peer.sendToClient(MessagePtr(resume.release()));
    ASSERT_TRUE(t.runUntil([&] { return !home->isLogicStopped(); }, 100));
    EXPECT_EQ(std::count(codes.begin(), codes.end(), HomeMode::kLogicResumedBreadcrumb), 1);
    EXPECT_FALSE(battleProbe.isStopped());
    setBattleController(nullptr);
    setCodedBreadcrumbSink(nullptr);
    ASSERT_TRUE(t.runUntil([&] { return home->tick() > stoppedAt; }, 20));
    ASSERT_TRUE(t.runUntil([&] { return t.session->resumeTextsShown() == 1; }, 20)); // reason 0, no watch
    // The reason picks the floating text; reason 0 floats none while a list watch runs.
    struct Case {
        int32_t reason;
        bool watching;
        int texts; // floated texts so far
    };
    const Case cases[] = {{0, true, 1}, {3, true, 2}, {2, false, 3}, {7, false, 3}};
    int sent = 1;
    for (const Case& c : cases) {
        ListUpdateState::instance().reset();
        ListUpdateState::instance().active = c.watching;
        auto coded = makeCatalogueMessage(24105);
        coded->fields().setNumber("reason", c.reason);
        peer.sendToClient(MessagePtr(coded.release()));
        ++sent;
        ASSERT_TRUE(t.runUntil([&] { return t.session->resumesHandled() == sent; }, 100));
        EXPECT_EQ(t.session->resumeTextsShown(), c.texts) << "reason " << c.reason;
    }
    ListUpdateState::instance().reset();

    // A server notice with names (22159) lets the held home logic run again too, and floats its text.
    home->setLogicStopped(true);
    const int noticesBefore = t.session->noticeTextsShown();
    auto notice = makeCatalogueMessage(22159);
    notice->fields().setNumber("value", 1);
    peer.sendToClient(MessagePtr(notice.release()));
    ASSERT_TRUE(t.runUntil([&] { return t.session->noticeTextsShown() == noticesBefore + 1; }, 100));
    EXPECT_FALSE(home->isLogicStopped());
}

TEST_F(ClientTimelineTest, AMaintenanceAheadIsKeptWithItsMarginAndToldAsANotice) {
    PeerServer peer(PeerScenario::kHome, 20.0);
    const int port = peer.start();
    ASSERT_GT(port, 0);
    std::vector<std::string> notices;
    Timeline t(port);
    t.session->setPhaseListener([&](ClientSession::Phase p, const String& text) {
        if (p == ClientSession::Phase::kNotice) {
            notices.emplace_back(text.c_str());
        }
    });
    ASSERT_TRUE(t.runUntil([&] { return t.inHome(); }, 400));
    auto ahead = [](int64_t seconds, int kind) {
        auto message = makeCatalogueMessage(20118);
        message->fields().setNumber("seconds", seconds);
        message->fields().setNumber("kind", kind);
        return MessagePtr(message.release());
    };
    peer.sendToClient(ahead(595, 4));
    ASSERT_TRUE(t.runUntil([&] { return !notices.empty(); }, 100));
    EXPECT_EQ(notices[0], "maintenance in 10 min 0 s");
    EXPECT_EQ(t.session->manager()->maintenanceSeconds(), 600);
    EXPECT_EQ(t.session->manager()->maintenanceKind(), 4);
    peer.sendToClient(ahead(0, 4)); // called off
    ASSERT_TRUE(t.runUntil([&] { return t.session->manager()->maintenanceSeconds() == 0; }, 100));
    EXPECT_EQ(notices.size(), 1u);
}

TEST_F(ClientTimelineTest, AddCommandRefusesEverythingUntilTheHomeIsReady) {
    // Without home data the mode never becomes ready: every command is refused (and deleted). How ready
    // homes stamp what they queue is the home ticker's, tested with it.
    HomeMode mode(nullptr);
    mode.enter();
    std::vector<std::pair<const char*, std::unique_ptr<Command>>> cases;
    cases.emplace_back("null", nullptr);
    cases.emplace_back("unknown type", std::make_unique<MarkerCommand<976>>());
    cases.emplace_back("client command", MarkerCommand<kClientCommandType>::create());
    cases.emplace_back("server command", MarkerCommand<kServerCommandType>::create());
    for (auto& entry : cases) {
        bool added = true;
        test::errorsDuring([&] { added = mode.addCommand(std::move(entry.second)); });
        EXPECT_FALSE(added) << entry.first;
    }
    EXPECT_FALSE(mode.isReady());
    EXPECT_EQ(mode.pendingCount(), 0u);
    // A refused command of an accepted type is reset before it is deleted.
    struct Counted final : Command {
        int* resets;
        int* deletions;
        Counted(int* r, int* d) : resets(r), deletions(d) {}
        ~Counted() override { ++*deletions; }
        int execute(HomeLogic&, int, int) override { return 0; }
        int getType() const override { return kClientCommandType; }
        void reset() override { ++*resets; }
    };
    int resets = 0;
    int deletions = 0;
    EXPECT_FALSE(mode.addCommand(std::make_unique<Counted>(&resets, &deletions)));
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(deletions, 1);
}

// The session timer runs only while the loading state keeps the session: 8 (logged in) or 11.
TEST_F(ClientTimelineTest, TheSessionTimerRunsInLoadingStatesEightAndEleven) {
    PeerServer peer(PeerScenario::kHome, 20.0);
    const int port = peer.start();
    ASSERT_GT(port, 0);
    Timeline t(port);
    ASSERT_TRUE(t.runUntil([&] { return t.inHome(); }, 400));
    for (const auto& [state, runs] : {std::pair{LoadingState::kSessionKept, true}, std::pair{LoadingState::kLoggedIn, true},
                                      std::pair{LoadingState::kStopped, false}}) {
        t.session->loading().state = state;
        const float before = t.session->manager()->keepAliveTimer();
        t.session->update(0.0f, 0.05f);
        const float after = t.session->manager()->keepAliveTimer();
        if (runs) {
            EXPECT_TRUE(after > before || after == 0.0f) << state; // advanced, or a keep-alive just went out
        } else {
            EXPECT_EQ(after, before) << state;
        }
    }
    t.session->loading().state = LoadingState::kLoggedIn;
}

// Entering the home drops a real-time channel left open (through its owner, which closes its socket) and
// starts the manager's keep-alive clock again.
TEST_F(ClientTimelineTest, EnteringTheHomeDropsTheRealtimeChannelAndRestartsTheKeepAliveClock) {
    PeerServer peer(PeerScenario::kHome, 20.0);
    const int port = peer.start();
    ASSERT_GT(port, 0);
    Timeline t(port);
    ASSERT_TRUE(t.runUntil([&] { return t.inHome(); }, 400));
    MessageManager* manager = t.session->manager();
    HomeScreenHolder* holder = t.home()->controller();
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(holder, nullptr);
    holder->leave();
    int drops = 0;
    int receives = 0;
    const int owner = 0;
    manager->setRealtimeReceiveStep(&owner, [&](float, double) { ++receives; }, [&] {
        ++drops;
        manager->clearRealtimeReceiveStep(&owner); // as the channel's owner does when it closes
    });
    manager->realtimeActive = true;
    manager->update(1.0f, 0.0); // the clock runs while logged in
    ASSERT_EQ(receives, 1);
    ASSERT_GT(manager->keepAliveTimer(), 0.0f);
    holder->enter();
    EXPECT_EQ(drops, 1);
    EXPECT_FALSE(manager->hasRealtimeReceiveStep());
    EXPECT_FALSE(manager->realtimeActive);
    EXPECT_EQ(manager->keepAliveTimer(), 0.0f);
    manager->update(0.0f, 0.0);
    EXPECT_EQ(receives, 1) << "the dropped channel receives no more";
    // Dropping with no channel open only clears the flag.
    manager->realtimeActive = true;
    manager->dropRealtimeChannel();
    EXPECT_EQ(drops, 1);
    EXPECT_FALSE(manager->realtimeActive);
}

TEST_F(ClientTimelineTest, BeforeTheLogInOnlyLogInKeepAliveAndDisconnectMessagesPass) {
    struct Case {
        int state;
        int32_t type;
        bool passes;
    };
    const Case cases[] = {
        {0, 20104, true},  {0, 20103, true},  {0, 20108, true}, {0, 20132, true}, {0, 20133, true},
        {0, 24101, false}, {4, 24101, false}, {4, 24111, false}, {5, 24101, false}, {5, 20104, true},
        {8, 24101, true},  {8, 24111, true},  {8, 49001, true},  {9, 14102, false}, {4, 49003, false}, {8, 49003, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ClientSession::passesLoadingGate(c.state, c.type), c.passes) << c.state << " " << c.type;
    }
    // Dispatched for real: a home data message before the log-in is dropped without effect.
    ModeManager modes; // holds the home data
    ModeManager* before = getModeManager();
    setModeManager(&modes);
    ClientSession session(ConnectionSettings{}, ClientVersion{});
    auto home = [] {
        auto message = makeMessage<Message24101>();
        message->body().setContext(std::make_unique<HomeContext>());
        message->body().setPlayerState(std::make_unique<PlayerState>());
        return message;
    };
    session.onMessage(home());
    EXPECT_FALSE(session.hasHomeData());
    EXPECT_EQ(session.messagesGated(), 1);
    session.loading().state = LoadingState::kLoggedIn;
    session.onMessage(home());
    EXPECT_TRUE(session.hasHomeData());
    setModeManager(before);
}

TEST_F(ClientTimelineTest, AServerThatDropsTheConnectionEndsTheSessionWithAClearError) {
    PeerServer peer(PeerScenario::kHome, 20.0);
    const int port = peer.start();
    ASSERT_GT(port, 0);
    Timeline t(port);
    ASSERT_TRUE(t.runUntil([&] { return t.inHome(); }, 400));
    peer.dropClient();
    ASSERT_TRUE(t.runUntil([&] { return t.session->hasFailed(); }, 200));
    EXPECT_NE(std::string(t.session->failureText().c_str()).find("closed the connection"), std::string::npos)
        << t.session->failureText().c_str();
    EXPECT_FALSE(t.session->isConnectionActive());
    // The connection popup is up on the stage.
    PopupManager* popups = PopupManager::findInstance();
    ASSERT_NE(popups, nullptr);
    EXPECT_NE(findConnectionPopup(popups), nullptr);
    EXPECT_TRUE(isOnStage(*popups));
}

// A logged-in connection that drops before the home: no failure; the loading screen shows its error popup
// and connects again once its retry countdown (30 s of frame time) has run, and the game reaches the home.
TEST_F(ClientTimelineTest, ADropBeforeTheHomeIsAnsweredByConnectingAgain) {
    PeerServer peer(PeerScenario::kLoginDrop, 30.0);
    peer.setDropDelay(0.05);
    const int port = peer.start();
    ASSERT_GT(port, 0);
    Timeline t(port);
    ASSERT_TRUE(t.runUntil([&] { return t.session->connectionRetries() == 1; }, 400)) << t.session->failureText().c_str();
    EXPECT_FALSE(t.session->hasFailed());
    EXPECT_EQ(t.session->loading().state, LoadingState::kDropped);
    ModeManager* modes = t.game.modeManager();
    ASSERT_TRUE(modes->isModeKind(ModeKind::kLoading));
    auto* loading = static_cast<LoadingMode*>(modes->getCurrentMode());
    // The popup comes with the next loading step, behind the overlay faded in again (0.6 s of frames).
    ASSERT_TRUE(t.runUntil([&] { return loading->hasMessagePopup(); }, 20));
    // The error popup stands on the stage over the loading screen.
    ASSERT_NE(loading->messagePopup(), nullptr);
    EXPECT_EQ(loading->messagePopup()->getParent(), &t.game.getStage()->root());
    // It shows the error record: the error's title (the record has no text of its own).
    EXPECT_STREQ(loading->messagePopup()->baseTitle().c_str(),
                 connection_popup::kBaseTitles[1][loading->messagePopup()->isPlain() ? 1 : 0]);
    // Nothing happens before the countdown ends (29 s of frames), then the second log-in and the home.
    ASSERT_FALSE(t.runUntil([&] { return peer.stats().logins >= 2; }, 580));
    ASSERT_TRUE(t.runUntil([&] { return t.inHome(); }, 400)) << t.session->failureText().c_str();
    EXPECT_EQ(peer.stats().logins, 2);
    EXPECT_EQ(t.session->connectionRetries(), 1);
    EXPECT_FALSE(t.session->hasFailed());
}

TEST_F(ClientTimelineTest, TheServersEventListsAddToTheManagersRecordsSortedById) {
    PeerServer peer(PeerScenario::kHome, 20.0);
    const int port = peer.start();
    ASSERT_GT(port, 0);
    Timeline t(port);
    ASSERT_TRUE(t.runUntil([&] { return t.inHome() && t.session->eventListsReceived() == 1; }, 400));
    const auto& records = t.session->manager()->records();
    ASSERT_EQ(records.size(), static_cast<size_t>(kPeerEventCount));
    EXPECT_EQ(records[0]->primary, 10);
    EXPECT_EQ(records[1]->primary, 20);
    EXPECT_EQ(records[2]->primary, 30);
    ASSERT_NE(records[2]->textA, nullptr);
    EXPECT_STREQ(records[2]->textA->c_str(), "Weekend league");
    EXPECT_EQ(records[1]->textA, nullptr);
    // At the home data the client held no list yet: it told the server so.
    ASSERT_TRUE(t.runUntil([&] { return !peer.stats().eventStatusReports.empty(); }, 100));
    EXPECT_EQ(peer.stats().eventStatusReports, std::vector<int32_t>{-1});
    // A second list's records join the first's, sorted in among them.
    auto next = makeMessage<Message49003>();
    for (const int32_t id : {99, 15}) {
        auto entry = std::make_unique<EventEntry>();
        entry->id = id;
        next->entries.push_back(std::move(entry));
    }
    peer.sendToClient(std::move(next));
    ASSERT_TRUE(t.runUntil([&] { return t.session->eventListsReceived() == 2; }, 200));
    const auto& all = t.session->manager()->records();
    ASSERT_EQ(all.size(), static_cast<size_t>(kPeerEventCount) + 2);
    EXPECT_EQ(all[0]->primary, 10);
    EXPECT_EQ(all[1]->primary, 15);
    EXPECT_EQ(all[2]->primary, 20);
    EXPECT_EQ(all.back()->primary, 99);
}

// The sample data set's settings (table 9, whose MaintenanceInLoading row is on) and the download
// manager: with both, a maintenance refusal met while loading is the loading screen's own countdown.
struct LoadingScreenMaintenance {
    LoadingScreenMaintenance() {
        registerAllDataClasses();
        VirtualFileSystem::instance()->setPrimary(test::sourcePath("content"));
        if (DataTable09::getRegistered() == nullptr) {
            loaded = loadDataSet(String(test::sourcePath("content").c_str()), 0).ready;
        }
        DownloadManager::create(NoticeSources{});
    }
    ~LoadingScreenMaintenance() {
        DownloadManager::destroy();
        if (loaded) {
            DataTables::unloadAll();
        }
        VirtualFileSystem::instance()->reset();
    }
    bool loaded = false;
};

TEST_F(ClientTimelineTest, MaintenanceCountsDownOnTheLoadingScreenThenTheClientLogsInAgain) {
    LoadingScreenMaintenance settings;
    PeerServer peer(PeerScenario::kMaintenance, 20.0);
    peer.setMaintenanceSeconds(2);
    const int port = peer.start();
    ASSERT_GT(port, 0);
    test::SteppedTickClock clock;
    Timeline t(port);
    t.clock = &clock;
    ASSERT_TRUE(t.runUntil([&] { return t.session->loading().state == LoadingState::kWaitingRetry; }, 400));
    auto* loading = dynamic_cast<LoadingMode*>(t.game.modeManager()->getCurrentMode());
    ASSERT_NE(loading, nullptr);
    ASSERT_TRUE(t.runUntil([&] { return loading->hasMaintenance(); }, 20)); // behind the full overlay
    EXPECT_EQ(loading->maintenanceRemaining(), 1); // whole seconds, truncated
    // The countdown stands on the stage with the time left.
    const MaintenancePopup* countdown = loading->maintenancePopup();
    ASSERT_NE(countdown, nullptr);
    EXPECT_EQ(countdown->getParent(), &t.game.getStage()->root());
    EXPECT_EQ(countdown->timeLine(), formatTimeSpan(1));
    EXPECT_FALSE(countdown->titleLine().isEmpty());
    EXPECT_FALSE(t.session->hasFailed());
    EXPECT_FALSE(t.game.hasSystemAlert()); // the loading screen shows it, not an alert
    // 50 ms frames on the clock: the countdown ends within about 20 frames, then the client connects again.
    ASSERT_TRUE(t.runUntil([&] { return t.inHome(); }, 400)) << t.session->failureText().c_str();
    const PeerStats stats = peer.stats();
    EXPECT_EQ(stats.maintenanceRefusals, 1);
    EXPECT_EQ(stats.logins, 2);
    EXPECT_EQ(std::count(t.phases.begin(), t.phases.end(), ClientSession::Phase::kNotice), 1);
    EXPECT_EQ(std::count(t.phases.begin(), t.phases.end(), ClientSession::Phase::kConnecting), 2);
}

// A maintenance notice with no time left (or less than none) has run out when it is shown: the client
// connects again at once, and the countdown stays up, at no time left, until the home comes.
TEST_F(ClientTimelineTest, AMaintenanceWithoutTimeLeftConnectsAgainAtOnceUnderItsCountdown) {
    for (const int seconds : {0, -5}) {
        SCOPED_TRACE(seconds);
        LoadingScreenMaintenance settings;
        PeerServer peer(PeerScenario::kMaintenance, 20.0);
        peer.setMaintenanceSeconds(seconds);
        const int port = peer.start();
        ASSERT_GT(port, 0);
        test::SteppedTickClock clock;
        Timeline t(port);
        t.clock = &clock;
        ASSERT_TRUE(t.runUntil([&] { return t.session->loading().state == LoadingState::kWaitingRetry; }, 400));
        auto* loading = dynamic_cast<LoadingMode*>(t.game.modeManager()->getCurrentMode());
        ASSERT_NE(loading, nullptr);
        // The frame that shows the countdown finds it over and starts anew: sooner than a second (20 of
        // these frames) after the refusal.
        ASSERT_TRUE(t.runUntil([&] { return t.session->loading().state != LoadingState::kWaitingRetry; }, 19));
        ASSERT_TRUE(t.runUntil([&] { return peer.stats().logins == 2; }, 400));
        ASSERT_NE(loading->maintenancePopup(), nullptr);
        EXPECT_EQ(loading->maintenancePopup()->remaining(), 0);
        ASSERT_TRUE(t.runUntil([&] { return t.inHome(); }, 400));
        EXPECT_EQ(peer.stats().maintenanceRefusals, 1);
    }
}

TEST_F(ClientTimelineTest, ABusyServersNoticeShowsOnTheLoadingScreenWithoutAnAlert) {
    PeerServer peer(PeerScenario::kMaintenance, 20.0);
    peer.setFirstRefusalReason(29);
    const int port = peer.start();
    ASSERT_GT(port, 0);
    Timeline t(port);
    ASSERT_TRUE(t.runUntil([&] { return t.session->loading().state == LoadingState::kWaitingRetry; }, 400));
    // The popup comes with the next loading step, behind the full overlay.
    ASSERT_TRUE(t.runUntil([&] { return !t.phases.empty() && t.phases.back() == ClientSession::Phase::kNotice; }, 20));
    auto* loading = dynamic_cast<LoadingMode*>(t.game.modeManager()->getCurrentMode());
    ASSERT_NE(loading, nullptr);
    EXPECT_TRUE(loading->hasMessagePopup());
    ASSERT_NE(loading->messagePopup(), nullptr);
    EXPECT_FALSE(loading->messageRecords().empty());
    // A message popup does not retry by itself, and nothing ends the game.
    t.runUntil([] { return false; }, 20);
    EXPECT_FALSE(t.session->hasFailed());
    EXPECT_FALSE(t.game.hasSystemAlert());
    EXPECT_EQ(peer.stats().logins, 1);
    EXPECT_EQ(t.session->loading().state, LoadingState::kWaitingRetry);
}

TEST_F(ClientTimelineTest, NewCredentialsFromTheServerAreKeptAndTheGameStartsOverWithThem) {
    PeerServer peer(PeerScenario::kHome, 20.0);
    const int port = peer.start();
    ASSERT_GT(port, 0);
    Timeline t(port);
    ASSERT_TRUE(t.runUntil([&] { return t.inHome(); }, 400));
    auto update = makeMessage<Message20132>();
    update->playerId = LongId(9, 99);
    update->passToken = std::make_unique<String>("moved-token");
    peer.sendToClient(std::move(update));
    ASSERT_TRUE(t.runUntil([&] { return t.game.restartCount() == 1; }, 100));
    ASSERT_TRUE(t.runUntil([&] { return t.inHome(); }, 400)) << t.session->failureText().c_str();
    const PeerStats stats = peer.stats();
    EXPECT_EQ(stats.logins, 2);
    EXPECT_EQ(stats.accountId, LongId(9, 99)); // the second log-in used the new credentials
    EXPECT_EQ(stats.passToken, "moved-token");
    EXPECT_FALSE(t.session->hasFailed());
}

TEST_F(ClientTimelineTest, AStoredCredentialIsWhatTheLogInSends) {
    MemoryKeychain keychain;
    setKeychain(&keychain);
    answerLinkPrompt();
    {
        ClientSession writer(ConnectionSettings{}, ClientVersion{});
        writer.loading().storeCredential(writer.loading().slotIndex(), String("secret-token"), 5, 6);
    }
    PeerServer peer(PeerScenario::kHome, 20.0);
    const int port = peer.start();
    ASSERT_GT(port, 0);
    {
        Timeline t(port);
        EXPECT_TRUE(t.session->loading().getCredential(t.session->loading().slotIndex()).valid);
        ASSERT_TRUE(t.runUntil([&] { return t.session->loading().state == LoadingState::kLoggedIn; }, 400));
    }
    const PeerStats stats = peer.stats();
    EXPECT_EQ(stats.accountId, LongId(5, 6));
    EXPECT_EQ(stats.passToken, "secret-token");
    setKeychain(nullptr);
}

TEST_F(ClientTimelineTest, ARefusalWithTheRetryFlagForgetsTheStoredAccountAndStartsOver) {
    // Codes 1 and 2 with the retry flag forget the account of the slot (its credential and its name
    // entries) and log in again at once, without an account: the server makes a new one.
    for (const int32_t code : {1, 2}) {
        MemoryKeychain keychain;
        setKeychain(&keychain);
        answerLinkPrompt();
        {
            ClientSession writer(ConnectionSettings{}, ClientVersion{});
            writer.loading().storeCredential(writer.loading().slotIndex(), String("kept-token"), 5, 6);
        }
        keychainWriteString(LoadingState::kAccountNameKeys[1], "Kept Name");
        PeerServer peer(PeerScenario::kHome, 20.0);
        ASSERT_TRUE(peer.setFirstRefusal(code == 1 ? "retry-1" : "retry-2"));
        const int port = peer.start();
        ASSERT_GT(port, 0);
        {
            Timeline t(port);
            ASSERT_TRUE(t.runUntil([&] { return t.inHome(); }, 400)) << code << " " << t.session->failureText().c_str();
            EXPECT_FALSE(t.game.hasSystemAlert()) << code;
            EXPECT_TRUE(t.session->isNewAccount()) << code;
            t.session->loading().loadCredentials();
            const CredentialSlot& slot = t.session->loading().getCredential(t.session->loading().slotIndex());
            EXPECT_TRUE(slot.valid) << code; // the new account's
            EXPECT_NE(LongId(slot.idHigh, slot.idLow), LongId(5, 6)) << code;
            EXPECT_STRNE(slot.token.c_str(), "kept-token") << code;
        }
        const PeerStats stats = peer.stats();
        EXPECT_EQ(stats.refusalsSent, 1) << code;
        EXPECT_EQ(stats.logins, 2) << code;
        EXPECT_EQ(stats.accountsCreated, 1) << code; // the second log-in came without an account
        EXPECT_FALSE(keychainHasItem(std::string(LoadingState::kAccountNameKeys[1]))) << code; // nor its name
        setKeychain(nullptr);
    }
}

// A refusal with code 9 sends the log-in to the host its text names, on the game's port: the connection
// goes and an attempt to that host follows (with the account the device holds), where the home can be
// reached. A text that is no address ends in a failed attempt, not in the loading screen's status line.
TEST_F(ClientTimelineTest, ARedirectingRefusalLogsInAgainOnTheNamedHost) {
    MemoryKeychain keychain;
    setKeychain(&keychain);
    answerLinkPrompt();
    {
        ClientSession writer(ConnectionSettings{}, ClientVersion{});
        writer.loading().storeCredential(writer.loading().slotIndex(), String("kept-token"), 5, 6);
    }
    PeerServer peer(PeerScenario::kHome, 20.0);
    ASSERT_TRUE(peer.setFirstRefusal("redirect"));
    const int port = peer.start();
    ASSERT_GT(port, 0);
    Timeline t(port);
    ASSERT_TRUE(t.runUntil([&] { return t.inHome(); }, 400)) << t.session->failureText().c_str();
    const PeerStats stats = peer.stats();
    EXPECT_EQ(stats.refusalsSent, 1);
    EXPECT_EQ(stats.logins, 2);
    EXPECT_EQ(stats.accountId, LongId(5, 6));
    EXPECT_EQ(stats.passToken, "kept-token");
    EXPECT_STREQ(t.session->loading().lastHost.c_str(), kPeerRedirectHost);
    EXPECT_EQ(t.session->loading().attempts(), 2);
    EXPECT_EQ(std::count(t.phases.begin(), t.phases.end(), ClientSession::Phase::kConnecting), 2);
    EXPECT_FALSE(t.session->hasFailed());
    EXPECT_FALSE(t.game.hasSystemAlert());
    setKeychain(nullptr);
}

// A log-in answer is taken only in state 4 for an attempt under way: without the attempt the connection is
// dropped (state 9) and nothing of the answer is kept; in state 8 a second answer changes nothing.
TEST_F(ClientTimelineTest, ALogInAnswerWithoutAnAttemptDropsTheConnection) {
    std::atomic<bool> release{false};
    PeerServer peer(PeerScenario::kHome, 20.0);
    peer.setLoginAnswer([&release](Message20104&) {
        // The answer waits (at most 3 s) until the client has given up its attempt.
        for (int i = 0; i < 300 && !release.load(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    const int port = peer.start();
    ASSERT_GT(port, 0);
    {
        Timeline t(port);
        ASSERT_TRUE(t.runUntil([&] { return t.session->loading().state == LoadingState::kWaitingLogin; }, 100));
        t.session->loading().attemptFlag = false;
        release = true;
        ASSERT_TRUE(t.runUntil([&] { return t.session->loading().state != LoadingState::kWaitingLogin; }, 200));
        EXPECT_EQ(t.session->loading().state, LoadingState::kDropped);
        EXPECT_FALSE(t.session->isConnectionActive());
        EXPECT_EQ(t.game.playerId(), nullptr) << "nothing of the answer is taken";
        EXPECT_FALSE(t.session->loading().getCredential(t.session->loading().slotIndex()).valid);
        EXPECT_FALSE(t.session->hasFailed());
        // The peer goes first: it still writes its home data from the game's tables, which the game unloads.
        peer.stop();
    }
    release = true;
    PeerServer second(PeerScenario::kHome, 20.0);
    const int secondPort = second.start();
    ASSERT_GT(secondPort, 0);
    Timeline t(secondPort);
    ASSERT_TRUE(t.runUntil([&] { return t.inHome(); }, 400)) << t.session->failureText().c_str();
    auto again = makeMessage<Message20104>();
    again->playerId = std::make_unique<LongId>(3, 33);
    second.sendToClient(std::move(again));
    t.runUntil([] { return false; }, 20);
    EXPECT_EQ(t.session->loading().state, LoadingState::kLoggedIn);
    ASSERT_NE(t.game.playerId(), nullptr);
    EXPECT_NE(*t.game.playerId(), LongId(3, 33));
    EXPECT_TRUE(t.inHome());
}

// A log-in accepted with an account of the server's choosing: the slot the device logged in with keeps
// its credential, unless the client is a developer's, whose slot takes the answer's id and token. Either way
// the account is no new one.
TEST_F(ClientTimelineTest, AnAnsweredAccountRewritesAHeldCredentialOnlyForADeveloper) {
    for (const bool developer : {false, true}) {
        SCOPED_TRACE(developer ? "developer" : "player");
        MemoryKeychain keychain;
        setKeychain(&keychain);
        answerLinkPrompt();
        {
            ClientSession writer(ConnectionSettings{}, ClientVersion{});
            writer.loading().storeCredential(writer.loading().slotIndex(), String("kept-token"), 5, 6);
        }
        std::atomic<bool> release{false};
        PeerServer peer(PeerScenario::kHome, 20.0);
        peer.setLoginAnswer([&release](Message20104& answer) {
            for (int i = 0; i < 300 && !release.load(); ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            answer.playerId = std::make_unique<LongId>(7, 8);
            answer.passToken = std::make_unique<String>("answered-token");
        });
        const int port = peer.start();
        ASSERT_GT(port, 0);
        {
            Timeline t(port);
            ASSERT_TRUE(t.runUntil([&] { return t.session->loading().state == LoadingState::kWaitingLogin; }, 100));
            // The options the game made at its start, made again as the developer client's.
            destroyDebugOptions();
            DebugOptions::setDeveloperBuild(developer);
            createDebugOptions();
            DebugOptions::setDeveloperBuild(DebugOptions::kDeveloperSwitch);
            release = true;
            ASSERT_TRUE(t.runUntil([&] { return t.session->loading().state == LoadingState::kLoggedIn; }, 200))
                << t.session->failureText().c_str();
            t.session->loading().loadCredentials();
            const CredentialSlot& slot = t.session->loading().getCredential(t.session->loading().slotIndex());
            ASSERT_TRUE(slot.valid);
            EXPECT_EQ(LongId(slot.idHigh, slot.idLow), developer ? LongId(7, 8) : LongId(5, 6));
            EXPECT_STREQ(slot.token.c_str(), developer ? "answered-token" : "kept-token");
            EXPECT_FALSE(t.session->isNewAccount());
            peer.stop();
        }
        setKeychain(nullptr);
    }
}

// What the client does with each family of log-in refusals (the peer refuses the first log-in as the
// named refusal says). Every refusal leaves its session value with the game.
TEST_F(ClientTimelineTest, EachFamilyOfLogInRefusalsHasItsOwnReaction) {
    struct Case {
        const char* refusal;
        int alertKind; // 0: none
        int alertIndex;
        const char* alertText2;
        bool ends;        // the session is over (a failure line)
        int loadingState;
        std::function<void(Timeline&)> check;
    };
    auto loadingMode = [](Timeline& t) { return dynamic_cast<LoadingMode*>(t.game.modeManager()->getCurrentMode()); };
    auto entries = [&](Timeline& t) {
        std::vector<std::string> out;
        if (LoadingMode* mode = loadingMode(t)) {
            for (const String& entry : mode->entryList()) {
                out.emplace_back(entry.c_str());
            }
        }
        return out;
    };
    auto checkIdentity = [](Timeline&) {
        AccountInfo* info = AccountInfo::get();
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->accountId, kPeerRefusalPlayerId);
        EXPECT_STREQ(info->supportPlatformId.c_str(), kPeerRefusalPlatformText);
    };
    LocalQLIDManager accountService;
    setQLIDManager(&accountService);
    using Entries = std::vector<std::string>;
    const Case cases[] = {
        {"refused-2", 7, 2, "", true, LoadingState::kStopped,
         [](Timeline& t) { EXPECT_TRUE(t.session->loading().getCredential(t.session->loading().slotIndex()).valid); }},
        {"choice", 0, 0, "", false, LoadingState::kReloading,
         [&](Timeline& t) {
             ASSERT_NE(loadingMode(t), nullptr);
             EXPECT_STREQ(loadingMode(t)->entryListText().c_str(), kPeerChoiceText);
             EXPECT_EQ(entries(t), (Entries{"north", "south"}));
             // The loading screen's popup shows the choice: the text over its entries.
             ASSERT_FALSE(loadingMode(t)->messageRecords().empty());
             EXPECT_STREQ(loadingMode(t)->messageRecords().back().text.c_str(),
                          (std::string(kPeerChoiceText) + "\n- north\n- south").c_str());
         }},
        {"choice-one-entry", 0, 0, "", true, LoadingState::kStopped,
         [&](Timeline& t) { EXPECT_EQ(entries(t), Entries{"west"}); }},
        {"server-text", 5, 8, "", true, LoadingState::kStopped,
         [](Timeline& t) { EXPECT_STREQ(t.game.serverText().c_str(), kPeerServerText); }},
        {"redirect-nowhere", 0, 0, "", true, LoadingState::kStopped,
         [&](Timeline& t) { EXPECT_STREQ(t.session->loading().lastHost.c_str(), kPeerRefusalReason); }},
        {"maintenance-alert", 6, 60, "", true, LoadingState::kWaitingRetry,
         [&](Timeline& t) {
             ASSERT_NE(loadingMode(t), nullptr);
             EXPECT_FALSE(loadingMode(t)->hasMaintenance());
         }},
        {"ban", 16, 11, kPeerBanText, true, LoadingState::kStopped, checkIdentity},
        {"ban-flag-clear", 9, 11, kPeerBanText, true, LoadingState::kStopped, nullptr},
        {"identity-reset", 0, 0, "", true, LoadingState::kStopped,
         [&](Timeline& t) {
             checkIdentity(t);
             ASSERT_NE(loadingMode(t), nullptr);
             EXPECT_TRUE(loadingMode(t)->entryResetRequested());
         }},
        {"account-record-22", 0, 0, "", false, LoadingState::kWaitingLogin,
         [&](Timeline&) { EXPECT_EQ(accountService.lastAccountRecord, QLIDManager::kAccountRecordFirst); }},
        {"account-record-23", 0, 0, "", false, LoadingState::kWaitingLogin,
         [&](Timeline&) { EXPECT_EQ(accountService.lastAccountRecord, QLIDManager::kAccountRecordSecond); }},
        {"identity-screen", 27, 4, "", true, LoadingState::kStopped, checkIdentity},
        {"unknown", 7, 99, "", true, LoadingState::kStopped, nullptr},
        {"screen-12", 13, 12, "", true, LoadingState::kStopped, nullptr},
        {"screen-16", 17, 16, "", true, LoadingState::kStopped, nullptr},
        {"screen-18", 21, 18, "", true, LoadingState::kStopped, nullptr},
        {"screen-27", 28, 27, "", true, LoadingState::kStopped, nullptr},
        {"account-removed-24", 24, 24, "", true, LoadingState::kStopped,
         [&](Timeline& t) {
             EXPECT_FALSE(t.session->loading().getCredential(t.session->loading().slotIndex()).valid);
             EXPECT_TRUE(accountService.accountData.isEmpty()) << "the account service forgets the account's texts";
         }},
        {"account-removed-25", 25, 25, "", true, LoadingState::kStopped,
         [&](Timeline& t) {
             EXPECT_FALSE(t.session->loading().getCredential(t.session->loading().slotIndex()).valid);
             EXPECT_EQ(accountService.lastAccountRecord, QLIDManager::kAccountRecordSecond);
             EXPECT_STREQ(accountService.accountData.c_str(), "stored");
         }},
        {"link-status", 0, 0, "", false, LoadingState::kWaitingRetry,
         [&](Timeline& t) {
             ASSERT_NE(loadingMode(t), nullptr);
             EXPECT_STREQ(loadingMode(t)->statusText().c_str(), kPeerStatusLinkText);
             EXPECT_EQ(loadingMode(t)->statusValue(), kPeerStatusLinkKind);
             EXPECT_STREQ(loadingMode(t)->statusText2().c_str(), kPeerStatusLinkTarget);
         }},
        {"notice", 0, 0, "", false, LoadingState::kWaitingRetry,
         [&](Timeline& t) {
             ASSERT_NE(loadingMode(t), nullptr);
             EXPECT_TRUE(loadingMode(t)->hasMessagePopup());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refusal);
        MemoryKeychain keychain;
        setKeychain(&keychain);
        answerLinkPrompt();
        {
            ClientSession writer(ConnectionSettings{}, ClientVersion{});
            writer.loading().storeCredential(writer.loading().slotIndex(), String("kept-token"), 5, 6);
        }
        accountService.lastAccountRecord = 0;
        accountService.accountData = String("stored");
        PeerServer peer(PeerScenario::kHome, 20.0);
        ASSERT_TRUE(peer.setFirstRefusal(c.refusal));
        const int port = peer.start();
        ASSERT_GT(port, 0);
        Timeline t(port);
        ASSERT_TRUE(t.runUntil([&] { return peer.stats().refusalsSent == 1; }, 400));
        // The refusal arrives and what follows it in the next frames (the loading steps behind the full overlay).
        t.runUntil([] { return false; }, 25);
        EXPECT_EQ(t.game.sessionValue(), kPeerRefusalSessionValue);
        EXPECT_EQ(t.session->hasFailed(), c.ends) << t.session->failureText().c_str();
        EXPECT_EQ(t.game.systemAlert().kind, c.alertKind);
        if (c.alertKind != 0) {
            EXPECT_EQ(t.game.systemAlert().index, c.alertIndex);
            EXPECT_STREQ(t.game.systemAlert().text2.c_str(), c.alertText2);
        }
        EXPECT_EQ(t.session->loading().state, c.loadingState);
        if (c.check) {
            c.check(t);
        }
        EXPECT_EQ(peer.stats().logins, 1);
        setKeychain(nullptr);
    }
    setQLIDManager(nullptr);
}

// A refusal that offers the player a choice and a new load leaves the session usable: the choice waits for
// the player, and once it is closed (or when there was none to show) the loading mode logs in again and the
// home follows. A refusal that stops the log-in does not log in again when its choice is closed.
TEST_F(ClientTimelineTest, AChoiceRefusalWithReloadLogsInAgainOnceTheChoiceIsClosed) {
    struct Case {
        const char* refusal;
        bool choiceShown;
        bool reachesHome;
    };
    // (A choice without its text brings the error popup up instead: closing it logs in again too.)
    const Case cases[] = {{"choice", true, true}, {"choice-without-text", true, true}, {"choice-one-entry", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refusal);
        MemoryKeychain keychain;
        setKeychain(&keychain);
        answerLinkPrompt();
        PeerServer peer(PeerScenario::kHome, 20.0);
        ASSERT_TRUE(peer.setFirstRefusal(c.refusal));
        const int port = peer.start();
        ASSERT_GT(port, 0);
        Timeline t(port);
        ASSERT_TRUE(t.runUntil([&] { return peer.stats().refusalsSent == 1; }, 400));
        t.runUntil([] { return false; }, 25);
        auto* loading = dynamic_cast<LoadingMode*>(t.game.modeManager()->getCurrentMode());
        ConnectionPopup* choice = loading != nullptr ? loading->messagePopup() : nullptr;
        ASSERT_EQ(choice != nullptr, c.choiceShown);
        if (choice != nullptr) {
            EXPECT_EQ(peer.stats().logins, 1) << "the choice waits for the player";
            choice->close();
        }
        EXPECT_EQ(t.runUntil([&] { return t.inHome(); }, c.reachesHome ? 400 : 60), c.reachesHome)
            << t.session->failureText().c_str();
        EXPECT_EQ(peer.stats().logins, c.reachesHome ? 2 : 1);
        if (c.reachesHome) {
            EXPECT_EQ(t.session->loading().state, LoadingState::kLoggedIn);
            EXPECT_FALSE(t.session->hasFailed());
        }
        setKeychain(nullptr);
    }
}

// A server that answers every log-in with a choice it does not show (no text) and a new load does not make
// the client log in again at each answer: the error popup comes up and its automatic retries, every 30 to
// 40 s, bring the next log-ins.
TEST_F(ClientTimelineTest, RefusalsOfAChoiceWithoutTextLogInAgainOnlyAtThePopupsRetries) {
    MemoryKeychain keychain;
    setKeychain(&keychain);
    answerLinkPrompt();
    PeerServer peer(PeerScenario::kHome, 20.0);
    ASSERT_TRUE(peer.setFirstRefusal("choice-without-text"));
    peer.setRefusalCount(1000);
    const int port = peer.start();
    ASSERT_GT(port, 0);
    Timeline t(port);
    ASSERT_TRUE(t.runUntil([&] { return peer.stats().refusalsSent == 1; }, 400));
    // 10 s of frames: the popup waits.
    t.runUntil([] { return false; }, 200);
    EXPECT_EQ(peer.stats().logins, 1);
    auto* loading = dynamic_cast<LoadingMode*>(t.game.modeManager()->getCurrentMode());
    ASSERT_NE(loading, nullptr);
    ASSERT_NE(loading->messagePopup(), nullptr);
    // 40 s more: the first retry, 30 s after the popup came up, and no second one before 30 s after it.
    t.runUntil([] { return false; }, 800);
    EXPECT_EQ(peer.stats().logins, 2);
    EXPECT_EQ(t.session->loading().state, LoadingState::kReloading);
    EXPECT_FALSE(t.session->hasFailed());
    setKeychain(nullptr);
}

// The same choice with a new load, refused while the home is current: nothing there offers the choice or
// logs in again, so the session drops the connection and waits in state 12 without failing; the connection
// popup comes up, and closing it starts the game over, whose loading mode logs in and reaches the home.
TEST_F(ClientTimelineTest, AChoiceRefusalWithReloadInTheHomeWaitsForThePopupAndLoadsAgain) {
    MemoryKeychain keychain;
    setKeychain(&keychain);
    answerLinkPrompt();
    PeerServer peer(PeerScenario::kHome, 20.0);
    const int port = peer.start();
    ASSERT_GT(port, 0);
    Timeline t(port);
    ASSERT_TRUE(t.runUntil([&] { return t.inHome(); }, 400)) << t.session->failureText().c_str();
    auto refused = makeMessage<Message20103>();
    ASSERT_TRUE(shapePeerRefusal("choice", *refused));
    ASSERT_TRUE(refused->reloadFlag);
    peer.sendToClient(std::move(refused));
    ASSERT_TRUE(t.runUntil([&] { return t.session->loading().state == LoadingState::kReloading; }, 200));
    // 5 s of frames: the home stays, the session waits for the player.
    t.runUntil([] { return false; }, 100);
    EXPECT_FALSE(t.session->hasFailed()) << t.session->failureText().c_str();
    EXPECT_EQ(t.session->loading().state, LoadingState::kReloading);
    EXPECT_FALSE(t.session->isConnectionActive());
    EXPECT_EQ(peer.stats().logins, 1);
    EXPECT_EQ(t.game.restartCount(), 0);
    ConnectionPopup* popup = findConnectionPopup(PopupManager::findInstance());
    ASSERT_NE(popup, nullptr);
    popup->close();
    ASSERT_TRUE(t.runUntil([&] { return t.game.restartCount() == 1; }, 100));
    ASSERT_TRUE(t.runUntil([&] { return t.inHome(); }, 400)) << t.session->failureText().c_str();
    EXPECT_EQ(peer.stats().logins, 2);
    EXPECT_EQ(t.session->loading().state, LoadingState::kLoggedIn);
    EXPECT_FALSE(t.session->hasFailed());
    setKeychain(nullptr);
}

// A restart unloads the data tables and the loading mode makes them again. The connection's thread reads
// them as it decodes what the server sends (the home data's rows), so the new log-in starts only once they
// are there, and the second home comes up from the server's data.
TEST_F(ClientTimelineTest, ARestartConnectsAgainOnlyOnceTheTablesAreMadeAgain) {
    PeerServer peer(PeerScenario::kHome, 20.0);
    const int port = peer.start();
    ASSERT_GT(port, 0);
    Timeline t(port);
    // What the loading mode has done of its base loads (the tables among them) when each log-in starts.
    std::vector<int> loadsAtConnect;
    t.session->setPhaseListener([&](ClientSession::Phase p, const String&) {
        if (p == ClientSession::Phase::kConnecting) {
            auto* loading = dynamic_cast<LoadingMode*>(t.game.modeManager()->getCurrentMode());
            loadsAtConnect.push_back(loading != nullptr ? loading->screenState() : -1);
        }
    });
    ASSERT_TRUE(t.runUntil([&] { return t.inHome(); }, 400)) << t.session->failureText().c_str();
    t.game.requestRestart();
    ASSERT_TRUE(t.runUntil([&] { return t.game.restartCount() == 1; }, 100));
    ASSERT_TRUE(t.runUntil([&] { return t.inHome(); }, 400)) << t.session->failureText().c_str();
    EXPECT_EQ(peer.stats().logins, 2);
    EXPECT_EQ(loadsAtConnect, (std::vector<int>{LoadingMode::kScreenShown, LoadingMode::kScreenShown}));
}

// A log-in without a content update still takes the content updater through its steps before the home:
// the log-in's answer starts it over (whatever an earlier game left it in), with nothing to fetch it is
// past its required files at once, the loading frames finish it, and only then is the loading ready.
TEST_F(ClientTimelineTest, TheLoadingModeTakesAnIdleContentUpdaterToItsEndBeforeTheHome) {
    ResourceReloader::create();
    PeerServer peer(PeerScenario::kHome, 20.0);
    const int port = peer.start();
    ASSERT_GT(port, 0);
    // The second game finds the updater where the first left it (the process keeps it): finished.
    for (const int before : {ResourceReloader::kReloaded, ResourceReloader::kSecondPhaseDone}) {
        SCOPED_TRACE(before);
        ASSERT_EQ(ResourceReloader::instance()->getState(), before);
        Timeline t(port);
        std::vector<int> statesAtLogIn;
        t.session->setPhaseListener([&](ClientSession::Phase p, const String&) {
            if (p == ClientSession::Phase::kLoggedIn) {
                statesAtLogIn.push_back(ResourceReloader::instance()->getState());
            }
        });
        std::vector<int> statesWhileLoggedIn; // the updater's state in each logged-in frame of the loading
        ASSERT_TRUE(t.runUntil(
            [&] {
                ModeManager* modes = t.game.modeManager();
                if (modes != nullptr && modes->isModeKind(ModeKind::kLoading) &&
                    t.session->loading().state == LoadingState::kLoggedIn) {
                    statesWhileLoggedIn.push_back(ResourceReloader::instance()->getState());
                }
                return t.inHome();
            },
            400))
            << t.session->failureText().c_str();
        EXPECT_EQ(statesAtLogIn, std::vector<int>{ResourceReloader::kFirstPhaseDone});
        EXPECT_EQ(ResourceReloader::instance()->getState(), ResourceReloader::kSecondPhaseDone);
        ASSERT_FALSE(statesWhileLoggedIn.empty());
        EXPECT_EQ(statesWhileLoggedIn.back(), ResourceReloader::kSecondPhaseDone) << "finished before the home";
        EXPECT_FALSE(t.session->hasFailed());
    }
    ResourceReloader::destroyInstance();
}

// The content updater is finished only in the loading frames with nothing up: a message shown as the
// log-in comes in holds it (and so the home) until the player closes it.
TEST_F(ClientTimelineTest, AMessageUpAtTheLogInHoldsTheContentUpdaterAndTheHomeUntilItIsClosed) {
    ResourceReloader::create();
    PeerServer peer(PeerScenario::kHome, 20.0);
    const int port = peer.start();
    ASSERT_GT(port, 0);
    {
        Timeline t(port);
        t.session->setPhaseListener([&](ClientSession::Phase p, const String&) {
            if (p == ClientSession::Phase::kLoggedIn) {
                if (auto* loading = dynamic_cast<LoadingMode*>(t.game.modeManager()->getCurrentMode())) {
                    loading->requestMessagePopup(String("Welcome back"));
                }
            }
        });
        ASSERT_TRUE(t.runUntil([&] { return t.session->loading().state == LoadingState::kLoggedIn; }, 400));
        t.runUntil([] { return false; }, 60);
        auto* loading = dynamic_cast<LoadingMode*>(t.game.modeManager()->getCurrentMode());
        ASSERT_NE(loading, nullptr);
        ASSERT_NE(loading->messagePopup(), nullptr);
        EXPECT_FALSE(t.inHome());
        EXPECT_EQ(ResourceReloader::instance()->getState(), ResourceReloader::kFirstPhaseDone);
        loading->messagePopup()->close();
        ASSERT_TRUE(t.runUntil([&] { return t.inHome(); }, 400)) << t.session->failureText().c_str();
        EXPECT_EQ(ResourceReloader::instance()->getState(), ResourceReloader::kSecondPhaseDone);
    }
    ResourceReloader::destroyInstance();
}

// What the accepted log-in hands on beyond the account: the Game Center id (its third text), the session
// value, the account service's data and flag B (only while the service is on), the LINE and Kakao bridges'
// texts, the change request's text and the screen it asks for.
TEST_F(ClientTimelineTest, TheAcceptedLogInHandsItsTextsValuesAndScreenRequestOn) {
    for (const bool serviceOn : {true, false}) {
        SCOPED_TRACE(serviceOn ? "account service on" : "account service off");
        LocalQLIDManager accountService;
        accountService.enabled = serviceOn;
        setQLIDManager(&accountService);
        PeerServer peer(PeerScenario::kHome, 20.0);
        peer.setLoginAnswer([serviceOn](Message20104& accepted) {
            accepted.text3 = std::make_unique<String>("G:peer-player");
            accepted.text12 = std::make_unique<String>("line-text");
            accepted.text14 = std::make_unique<String>(serviceOn ? "kakao-text" : "");
            accepted.text8 = std::make_unique<String>("held-change"); // no change of this client is pending
            accepted.sessionValue = 31;
            const String data("{\"account\":\"peer\"}");
            accepted.accountData = std::make_unique<CompressedString>(data);
            accepted.screenRequest = 3;
            accepted.flagB = false;
            accepted.value4 = 41;
            accepted.value5 = 42;
            accepted.value6 = 43;
            accepted.text6 = std::make_unique<String>("text-6");
            accepted.text7 = std::make_unique<String>("text-7");
            accepted.text4 = std::make_unique<String>("peer-name");
        });
        const int port = peer.start();
        ASSERT_GT(port, 0);
        Timeline t(port);
        ASSERT_TRUE(t.runUntil([&] { return t.session->loading().state == LoadingState::kLoggedIn; }, 400));
        EXPECT_EQ(t.game.sessionValue(), 31);
        GameCenterFriends* gameCenter = getGameCenterFriends();
        ASSERT_NE(gameCenter, nullptr);
        EXPECT_STREQ(gameCenter->currentId.c_str(), "G:peer-player");
        EXPECT_STREQ(accountService.accountData.c_str(), serviceOn ? "{\"account\":\"peer\"}" : "");
        // Flag B (sent inverted) reaches the service only while it is on; its own default is true.
        EXPECT_EQ(accountService.accountFlag, !serviceOn);
        // Text 12 goes to the LINE bridge; a non-empty text 14 sets the Kakao bridge's flag, an empty one
        // clears it.
        ASSERT_NE(getLineBridge(), nullptr);
        EXPECT_STREQ(getLineBridge()->serverText.c_str(), "line-text");
        ASSERT_NE(getKakaoBridge(), nullptr);
        EXPECT_EQ(getKakaoBridge()->serverFlag, serviceOn);
        EXPECT_EQ(t.game.systemAlert().kind, 26);
        EXPECT_EQ(t.game.systemAlert().index, 3);
        // The device hooks get the log-in's values in their order: the first int is the server value,
        // the credential's low id the sampling number.
        const LoginAcceptedValues& hooks = lastLoginValues();
        const CredentialSlot& slot = t.session->loading().getCredential(t.session->loading().slotIndex());
        ASSERT_TRUE(slot.valid);
        EXPECT_EQ(hooks.credentialText, String::format("%d-%d", slot.idHigh, slot.idLow));
        EXPECT_TRUE(hooks.emptyText.isEmpty());
        EXPECT_STREQ(hooks.gameCenterText.c_str(), "G:peer-player");
        EXPECT_EQ(hooks.value1, 41);
        EXPECT_EQ(hooks.value2, 42);
        EXPECT_EQ(hooks.value3, 43);
        EXPECT_EQ(deviceReportState().serverValue, 41);
        EXPECT_STREQ(hooks.messageText.c_str(), "text-6");
        EXPECT_STREQ(hooks.accountText2.c_str(), "text-7");
        EXPECT_EQ(hooks.deviceModel, cachedDeviceModel());
        EXPECT_FALSE(hooks.rowName.isEmpty());
        EXPECT_STREQ(hooks.changeText.c_str(), "held-change"); // the change request took the server's text
        EXPECT_EQ(hooks.systemVersion, systemVersionString());
        EXPECT_STREQ(hooks.fixedText.c_str(), device_report::kLoginFixedText);
        EXPECT_EQ(hooks.lowId, slot.idLow);
        EXPECT_STREQ(hooks.accountName.c_str(), "peer-name");
        EXPECT_EQ(hooks.screenSizeText, String::format("%dx%d", getScreenWidth(), getScreenHeight()));
        setQLIDManager(nullptr);
        // The peer encodes its home data from the process's data tables: it stops before the game
        // unloads them.
        peer.stop();
    }
}

// The accepted log-in's account name is written to the keychain; a name other than the remembered one is
// remembered in its place and raises the name-changed flag; the game instance keeps the name.
TEST_F(ClientTimelineTest, TheAcceptedLogInsAccountNameIsKeptAndAChangeIsFlagged) {
    struct Case {
        const char* remembered;
        const char* name;
        bool changed;
    };
    for (const Case& c : {Case{"", "alice", true}, Case{"alice", "alice", false}, Case{"alice", "bob", true},
                          Case{"alice", "", true}}) {
        SCOPED_TRACE(std::string(c.remembered) + " -> " + c.name);
        writeKeychainEntry(String(ClientSession::kRememberedNameKey), String(c.remembered));
        PeerServer peer(PeerScenario::kHome, 20.0);
        const std::string name = c.name;
        peer.setLoginAnswer([name](Message20104& accepted) {
            accepted.text4 = std::make_unique<String>(name.c_str());
        });
        const int port = peer.start();
        ASSERT_GT(port, 0);
        Timeline t(port);
        ASSERT_TRUE(t.runUntil([&] { return t.session->loading().state == LoadingState::kLoggedIn; }, 400));
        EXPECT_STREQ(readKeychainEntry(String(ClientSession::kAccountNameKey)).c_str(), c.name);
        EXPECT_STREQ(readKeychainEntry(String(ClientSession::kRememberedNameKey)).c_str(), c.name);
        EXPECT_EQ(t.session->accountNameChanged(), c.changed);
        EXPECT_STREQ(t.game.accountName().c_str(), c.name);
    }
}

// Forgetting the account forgets the names the accepted log-in wrote: a new account with the old name is
// a changed name again.
TEST_F(ClientTimelineTest, ForgettingTheAccountForgetsTheNamesTheLogInWrote) {
    writeKeychainEntry(String(ClientSession::kAccountNameKey), String("alice"));
    writeKeychainEntry(String(ClientSession::kRememberedNameKey), String("alice"));
    ClientSession session(ConnectionSettings{}, ClientVersion{});
    session.loading().forgetAccount(session.loading().slotIndex());
    EXPECT_FALSE(keychainHasItem(std::string(ClientSession::kAccountNameKey)));
    EXPECT_FALSE(keychainHasItem(std::string(ClientSession::kRememberedNameKey)));
}

// Records the address of every request and answers each with an empty 200.
class RecordingEventTransport final : public IHttpTransport {
public:
    explicit RecordingEventTransport(std::shared_ptr<std::vector<std::string>> urls) : urls_(std::move(urls)) {}
    bool startRequest(HttpRequest request, std::shared_ptr<IHttpResponseSink> sink) override {
        urls_->push_back(request.url);
        sink->onResponseStart(200, 0);
        HttpTransferResult result;
        result.httpStatus = 200;
        sink->onTransferEnd(result);
        return true;
    }
    bool isBusy() const override { return false; }
    HttpTransferProgress progress() const override { return {}; }
    void cancel() override {}

private:
    std::shared_ptr<std::vector<std::string>> urls_;
};

// The accepted log-in asks the event service for its log-in event while the settings' event-reporting
// switch is on (not otherwise), and leaves the native side the account's text form and a data callback
// whose blocks reach the server as 17339 (a block over the limit is refused).
TEST_F(ClientTimelineTest, TheAcceptedLogInSendsItsEventAndHandsTheNativeSideADataCallback) {
    registerAllDataClasses();
    VirtualFileSystem::instance()->setPrimary(test::sourcePath("content"));
    const auto reportingRow = [] {
        DataTable09* settings = DataTable09::getRegistered();
        return settings != nullptr ? settings->findSetting(String(kEventReportingSetting), false) : nullptr;
    };
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on ? "switch on" : "switch off");
        if (DataTable09::getRegistered() == nullptr) {
            ASSERT_TRUE(loadDataSet(String(test::sourcePath("content").c_str()), 0).ready);
        }
        ASSERT_NE(reportingRow(), nullptr);
        reportingRow()->boolValue = on;
        clearLoginCallbacks();
        auto urls = std::make_shared<std::vector<std::string>>();
        HttpEventSender& events = createHttpEventSender(std::make_unique<RecordingEventTransport>(urls),
                                                        std::make_unique<RecordingEventTransport>(urls));
        events.setServiceAddresses(String("https://events.invalid/a"), String("https://events.invalid/b"));
        PeerServer peer(PeerScenario::kHome, 20.0);
        const int port = peer.start();
        ASSERT_GT(port, 0);
        {
            Timeline t(port);
            EXPECT_EQ(nativeDataCallback(), nullptr);
            ASSERT_TRUE(t.runUntil([&] { return t.session->loading().state == LoadingState::kLoggedIn; }, 400));
            ASSERT_NE(t.game.playerId(), nullptr);
            const LongId account = *t.game.playerId();
            if (on) {
                ASSERT_EQ(urls->size(), 1u);
                const std::string expected =
                    "https://events.invalid/a?request=login&player=" + std::to_string(account.toInt64()) + "&time=";
                EXPECT_EQ(urls->front().rfind(expected, 0), 0u) << urls->front();
            } else {
                EXPECT_TRUE(urls->empty()) << urls->front();
            }
            EXPECT_STREQ(loggedInAccountText().c_str(), formatLongId(account).c_str());
            ASSERT_NE(nativeLogCallback(), nullptr);
            nativeLogCallback()(nullptr, "b", 3); // formats and keeps nothing
            const NativeDataCallback data = nativeDataCallback();
            ASSERT_NE(data, nullptr);
            const uint8_t block[] = {0, 1, 0xFF, 7};
            EXPECT_TRUE(data(block, sizeof block));
            const std::vector<uint8_t> tooLong(kMaxNativeDataBytes + 1, 5);
            EXPECT_FALSE(data(tooLong.data(), tooLong.size()));
            EXPECT_FALSE(data(nullptr, 3));
            ASSERT_TRUE(t.runUntil([&] { return !peer.stats().nativeDataBlocks.empty(); }, 200));
            t.runUntil([] { return false; }, 5);
            EXPECT_EQ(peer.stats().nativeDataBlocks, std::vector<std::string>{std::string("\0\1\xFF\7", 4)});
        }
        destroyHttpEventSender();
    }
    if (Table03Data* row = reportingRow()) {
        row->boolValue = true;
    }
    DataTables::unloadAll();
    VirtualFileSystem::instance()->reset();
}

// A received message that does not open is reported to the server once, as such (10099); the client's
// own note of it (29997) only writes a debug line.
TEST_F(ClientTimelineTest, AMessageThatDoesNotOpenIsReportedOnce) {
    PeerServer peer(PeerScenario::kFlippedTag, 20.0);
    const int port = peer.start();
    ASSERT_GT(port, 0);
    Timeline t(port);
    // The store's own events (its payments are disabled here) go beside it and are left out.
    const auto others = [&] {
        std::vector<std::string> events;
        for (const std::string& event : peer.stats().clientEvents) {
            if (event.rfind("purchase ", 0) != 0) {
                events.push_back(event);
            }
        }
        return events;
    };
    ASSERT_TRUE(t.runUntil([&] { return !peer.stats().openFailureReports.empty(); }, 400));
    t.runUntil([] { return false; }, 20); // time for an event to follow, were one sent
    EXPECT_EQ(peer.stats().openFailureReports, std::vector<int32_t>{Message20108::kType});
    EXPECT_TRUE(others().empty());
    EXPECT_FALSE(t.session->hasFailed()); // the session goes on
}

TEST_F(ClientTimelineTest, NoServerListeningIsOneClearError) {
    Timeline t(closedPort());
    ASSERT_TRUE(t.runUntil([&] { return t.session->hasFailed(); }, 200));
    EXPECT_NE(std::string(t.session->failureText().c_str()).find("no server reachable"), std::string::npos)
        << t.session->failureText().c_str();
    EXPECT_EQ(t.phases.back(), ClientSession::Phase::kFailed);
    EXPECT_FALSE(t.inHome());
}

TEST_F(ClientTimelineTest, TheHomeScreenHolderTakesTheHomeAndSupportUsesTheAccountOfTheLogIn) {
    PeerServer peer(PeerScenario::kHome, 20.0);
    const int port = peer.start();
    ASSERT_GT(port, 0);
    resetSupportService();
    setSupportSystemVersionForTesting(String("6.1"));
    setHomeEntered(false); // an earlier home in this process may have set it
    Timeline t(port);
    ASSERT_TRUE(t.runUntil([&] { return t.inHome() && t.home()->controller() != nullptr; }, 400));
    HomeScreenHolder* holder = t.home()->controller();
    EXPECT_TRUE(holder->isEntered());
    // A room notice floats up as a text once the home runs with its holder (the one the peer sent with the
    // home data came before the home mode, where it does nothing).
    const int noticesBefore = t.session->noticeTextsShown();
    peer.sendToClient(MessagePtr(makeCatalogueMessage(22159).release()));
    EXPECT_TRUE(t.runUntil([&] { return t.session->noticeTextsShown() == noticesBefore + 1; }, 100));
    EXPECT_EQ(&t.home()->getListener(), static_cast<LogicListener*>(holder));
    EXPECT_TRUE(isHomeEntered());

    // The log-in gave the account its support texts: the button opens the in-app conversation.
    AccountInfo* info = AccountInfo::get();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->accountId, LongId(7, 4241));
    const int batchesBefore = peer.stats().commands;
    EXPECT_TRUE(openSupport(false));
    EXPECT_TRUE(info->supportStarted);
    EXPECT_TRUE(info->isSupportShowing());
    SupportService* service = currentSupportService();
    ASSERT_NE(service, nullptr);
    ASSERT_FALSE(service->isLinkFallback());
    EXPECT_STREQ(static_cast<InAppSupportService*>(service)->playerName.c_str(), "Sample Player");
    // The empty command that tells the server travels in the next batch.
    ASSERT_TRUE(t.runUntil([&] { return peer.stats().commands > batchesBefore; }, 400));

    // Every 10 s of home time the unread count is asked again.
    const int32_t refreshes = holder->supportRefreshes;
    ASSERT_TRUE(t.runUntil([&] { return holder->supportRefreshes > refreshes; }, 250));
    resetSupportService();
    setSupportSystemVersionForTesting(String());
}

TEST_F(ClientTimelineTest, ThePushTokenIsSentOncePerAccount) {
    PeerServer peer(PeerScenario::kHome, 20.0);
    const int port = peer.start();
    ASSERT_GT(port, 0);
    Timeline t(port);
    setRegisteredForRemoteNotifications(true);
    PushTokenRegistration& push = createPushTokenRegistration();
    // What the platform answered, in its push-token object.
    PlatformPushToken& platform = createPlatformPushToken();
    platform = PlatformPushToken{0, {0xAB, 0xCD, 0x01}};
    ASSERT_TRUE(t.runUntil([&] { return t.inHome() && push.isDone(); }, 400));
    ASSERT_TRUE(peer.waitFor([](const PeerStats& s) { return !s.pushTokens.empty(); }, 3000));
    t.runUntil([] { return false; }, 20);
    EXPECT_EQ(peer.stats().pushTokens, std::vector<std::string>{std::string("\xAB\xCD\x01")});
    EXPECT_EQ(push.sent(), 1);
    EXPECT_EQ(AccountInfo::get()->pushToken, (std::vector<uint8_t>{0xAB, 0xCD, 0x01}));
    // The same account again: nothing more is sent; another account sends its own.
    push.reset();
    EXPECT_FALSE(push.update(*t.game.playerId(), true));
    push.reset();
    EXPECT_TRUE(push.update(LongId(8, 1), true));
    ASSERT_TRUE(peer.waitFor([](const PeerStats& s) { return s.pushTokens.size() == 2; }, 3000));
    // The platform answered an error for the next account: 10113 goes without bytes and the stored
    // token is cleared.
    platform.status = 3;
    push.reset();
    EXPECT_TRUE(push.update(LongId(8, 3), true));
    ASSERT_TRUE(peer.waitFor([](const PeerStats& s) { return s.pushTokens.size() == 3; }, 3000));
    EXPECT_EQ(peer.stats().pushTokens.back(), std::string());
    EXPECT_TRUE(AccountInfo::get()->pushToken.empty());
    // No status yet (-1), or no push-token object at all: nothing happens.
    platform.status = -1;
    push.reset();
    EXPECT_FALSE(push.update(LongId(8, 2), true));
    EXPECT_FALSE(push.isDone());
    destroyPlatformPushToken();
    EXPECT_FALSE(push.update(LongId(8, 2), true));
    EXPECT_FALSE(push.isDone());
    destroyPushTokenRegistration();
    setRegisteredForRemoteNotifications(false);
}

// Without a message manager the send cannot go out, yet the account is kept and the token reaches
// AccountInfo, as after a send.
TEST_F(ClientTimelineTest, ThePushTokenReachesTheAccountEvenWhenTheSendCannotGoOut) {
    ASSERT_EQ(MessageManager::global(), nullptr);
    AccountInfo* info = AccountInfo::create();
    createPlatformPushToken() = PlatformPushToken{0, {5, 6}};
    PushTokenRegistration push;
    EXPECT_FALSE(push.update(LongId(9, 1), true));
    EXPECT_TRUE(push.isDone());
    EXPECT_EQ(info->pushToken, (std::vector<uint8_t>{5, 6}));
    push.reset();
    EXPECT_FALSE(push.update(LongId(9, 1), true)); // kept: the same account is not tried again
    EXPECT_EQ(push.sent(), 0);
    destroyPlatformPushToken();
    AccountInfo::destroy();
}

TEST_F(ClientTimelineTest, AShopItemClaimGoesToTheServerAndItsDeliveryDropsTheClaim) {
    PeerServer peer(PeerScenario::kHome, 20.0);
    const int port = peer.start();
    ASSERT_GT(port, 0);
    Timeline t(port);
    ASSERT_TRUE(t.runUntil([&] { return t.inHome(); }, 400));
    const int32_t delivered = PendingClaim::delivered();
    PendingClaim::start(String("gems_80"));
    PendingClaim::onClaimResult(String("gems_80"), String("claim-token"), String());
    ASSERT_NE(PendingClaim::current(), nullptr); // pending until the server answers
    EXPECT_STREQ(PendingClaim::current()->claimToken.c_str(), "claim-token");
    ASSERT_TRUE(t.runUntil([&] { return PendingClaim::delivered() > delivered; }, 200));
    EXPECT_EQ(PendingClaim::current(), nullptr);
    EXPECT_EQ(peer.stats().claims, std::vector<std::string>{"gems_80"});
}

TEST_F(ClientTimelineTest, AListWatchRetriesAnUnjoinableEntryThenJoinsTheNextAndStopsTheHomeLogic) {
    PeerServer peer(PeerScenario::kHome, 20.0);
    const int port = peer.start();
    ASSERT_GT(port, 0);
    Timeline t(port);
    ASSERT_TRUE(t.runUntil([&] { return t.inHome(); }, 400));
    ListUpdateState& watch = ListUpdateState::instance();
    watch.reset();
    watch.startWatch(2);
    ASSERT_TRUE(t.runUntil([&] { return watch.joining; }, 200));
    EXPECT_EQ(watch.joinedId, LongId(5, 12));
    EXPECT_TRUE(t.home()->isLogicStopped());
    ASSERT_TRUE(peer.waitFor([](const PeerStats& s) { return !s.joins.empty(); }, 3000));
    EXPECT_EQ(peer.stats().watchRequests, (std::vector<int32_t>{11, 12}));
    // The list is asked for whole, twice: at the start and after the unjoinable entry.
    EXPECT_EQ(peer.stats().listRequests, (std::vector<std::string>{"position -1 refresh 1", "position -1 refresh 1"}));
    EXPECT_EQ(peer.stats().joins, std::vector<std::string>{"player 12"});
    watch.reset();
}

} // namespace
} // namespace ql

namespace ql {
namespace {

// The home scenario pushes a delivery (premium bought) after the home data; the home mode applies it
// once, at once, and never sends it back.
TEST_F(ClientTimelineTest, APushedDeliveryReachesThePlayer) {
    PeerServer peer(PeerScenario::kHome, 20.0);
    const int port = peer.start();
    ASSERT_GT(port, 0);
    Timeline t(port);
    ASSERT_TRUE(t.runUntil([&] { return t.inHome(); }, 400)) << t.session->failureText().c_str();
    ASSERT_TRUE(t.runUntil([&] { return t.home()->player()->balance == 1500 + kPeerDeliveryAmount; }, 100))
        << t.home()->player()->balance;
    EXPECT_EQ(peer.stats().deliveriesSent, 1);
    for (int i = 0; i < 10; ++i) {
        t.runUntil([] { return false; }, 1);
    }
    EXPECT_EQ(t.home()->player()->balance, 1500 + kPeerDeliveryAmount) << "applied once";
}

TEST_F(ClientTimelineTest, NewHomeDataDropsARewardListStillWaitingForItsPopup) {
    PeerServer peer(PeerScenario::kHome, 20.0);
    const int port = peer.start();
    ASSERT_GT(port, 0);
    Timeline t(port);
    ASSERT_TRUE(t.runUntil([&] { return t.inHome(); }, 400));
    auto message = makeCatalogueMessage(kRewardListMessageType);
    message->fields().record("record").append("listA");
    peer.sendToClient(MessagePtr(message.release()));
    MessageManager* messages = t.session->manager();
    ASSERT_NE(messages, nullptr);
    ASSERT_TRUE(t.runUntil([&] { return messages->pendingRewards != nullptr; }, 200));
    const int64_t homes = t.session->homeDataReceived();
    peer.sendToClient(makePeerHomeData());
    ASSERT_TRUE(t.runUntil([&] { return t.session->homeDataReceived() > homes; }, 200));
    EXPECT_EQ(messages->pendingRewards, nullptr);
}

// The battle result popup as the hand-over sees it (the battle view's popup is above this library).
class ResultPopupProbe final : public Popup, public RewardListTaker {
public:
    ResultPopupProbe() : Popup(kBattleResultPopupKind) {}
    void takeRewardList(std::unique_ptr<FieldRecord> taken) override { list = std::move(taken); }
    std::unique_ptr<FieldRecord> list;
};

TEST_F(ClientTimelineTest, TheServersRewardListWaitsForItsPopupAndTheNewestWins) {
    PeerServer peer(PeerScenario::kHome, 20.0);
    const int port = peer.start();
    ASSERT_GT(port, 0);
    Timeline t(port);
    ASSERT_TRUE(t.runUntil([&] { return t.inHome(); }, 400));
    auto rewards = [](int ids) {
        auto message = makeCatalogueMessage(kRewardListMessageType);
        FieldRecord& list = message->fields().record("record");
        for (int i = 0; i < ids; ++i) {
            list.append("listA");
        }
        list.at("listA").present = true;
        return MessagePtr(message.release());
    };
    peer.sendToClient(rewards(2));
    MessageManager* messages = t.session->manager();
    ASSERT_NE(messages, nullptr);
    ASSERT_TRUE(t.runUntil([&] { return messages->pendingRewards != nullptr; }, 200));
    peer.sendToClient(rewards(3)); // replaces the waiting list
    ASSERT_TRUE(t.runUntil([&] {
        if (messages->pendingRewards == nullptr) {
            return false;
        }
        const FieldValue& record = messages->pendingRewards->at("record");
        return !record.records.empty() && record.records.front().at("listA").records.size() == 3;
    }, 200));
    // A popup of the kind that takes no list (another class) leaves it waiting; the battle result popup takes it.
    PopupManager* popups = ql::test::testPopupManager();
    ASSERT_TRUE(popups->showPopup(std::make_unique<Popup>(kBattleResultPopupKind)));
    t.runUntil([] { return false; }, 5);
    EXPECT_NE(messages->pendingRewards, nullptr);
    popups->closePopupOfKind(kBattleResultPopupKind);
    popups->update(1.0f);
    auto result = std::make_unique<ResultPopupProbe>();
    ResultPopupProbe* shown = result.get();
    ASSERT_TRUE(popups->showPopup(std::move(result), false, true));
    ASSERT_TRUE(t.runUntil([&] { return messages->pendingRewards == nullptr; }, 50));
    EXPECT_EQ(rewardListCount(shown->list.get()), 3);
}

TEST_F(ClientTimelineTest, TheServersRewardListRunsTheHomesRewardCheckAgain) {
    PeerServer peer(PeerScenario::kHome, 20.0);
    const int port = peer.start();
    ASSERT_GT(port, 0);
    Timeline t(port);
    ASSERT_TRUE(t.runUntil([&] { return t.inHome() && t.home()->controller() != nullptr; }, 400));
    HomeScreenHolder* holder = t.home()->controller();
    // The peer's home has no reward list: the check stays asked for; taken back here, it stays off.
    holder->rewardCheckRequested = false;
    const int32_t checks = holder->rewardChecks;
    t.runUntil([] { return false; }, 5);
    EXPECT_EQ(holder->rewardChecks, checks);
    auto message = makeCatalogueMessage(kRewardListMessageType);
    message->fields().record("record").append("listA");
    peer.sendToClient(MessagePtr(message.release()));
    ASSERT_TRUE(t.runUntil([&] { return holder->rewardChecks > checks; }, 200));
    EXPECT_TRUE(holder->rewardCheckRequested);
}

TEST_F(ClientTimelineTest, TheHomeScreenKeepsTheNewestValueListOfTheServer) {
    PeerServer peer(PeerScenario::kHome, 20.0);
    const int port = peer.start();
    ASSERT_GT(port, 0);
    Timeline t(port);
    ASSERT_TRUE(t.runUntil([&] { return t.inHome() && t.home()->controller() != nullptr &&
                                        t.home()->controller()->homeScreen != nullptr; }, 400));
    auto valueList = [](int32_t value, int records) {
        auto message = makeCatalogueMessage(23457);
        message->fields().setNumber("value", value);
        for (int i = 0; i < records; ++i) {
            message->fields().append("records");
        }
        return MessagePtr(message.release());
    };
    HomeScreenHolder* holder = t.home()->controller();
    auto heldValue = [&] {
        auto* held = static_cast<CatalogueMessage*>(holder->latestValueList.get());
        return held != nullptr ? static_cast<int32_t>(held->fields().number("value")) : -1;
    };
    peer.sendToClient(valueList(5, 1));
    ASSERT_TRUE(t.runUntil([&] { return heldValue() == 5; }, 200));
    peer.sendToClient(valueList(9, 2)); // replaces the one held
    ASSERT_TRUE(t.runUntil([&] { return heldValue() == 9; }, 200));
    EXPECT_EQ(static_cast<CatalogueMessage*>(holder->latestValueList.get())->fields().at("records").records.size(), 2u);
}

// The account notices of the server: the texts of 20117 show in the middle of the screen and nothing goes
// back to the server for them; 23067 hands a non-zero value to the account service, a zero one clears it;
// 25165 is the service's second answer.
TEST_F(ClientTimelineTest, AccountNoticesShowTheirTextAndReachTheAccountService) {
    PeerServer peer(PeerScenario::kHome, 20.0);
    const int port = peer.start();
    ASSERT_GT(port, 0);
    LocalQLIDManager accountService;
    setQLIDManager(&accountService);
    {
        Timeline t(port);
        ASSERT_TRUE(t.runUntil([&] { return t.inHome(); }, 400)) << t.session->failureText().c_str();
        auto message = [](int32_t type, const char* field, int32_t value) {
            auto made = makeCatalogueMessage(type);
            made->fields().setNumber(field, value);
            return MessagePtr(made.release());
        };
        const auto noticeEvents = [&] {
            int count = 0;
            for (const std::string& event : peer.stats().clientEvents) {
                count += event == "account_notice {\"kind\":1}" ? 1 : 0;
            }
            return count;
        };
        float width = 0.0f;
        float height = 0.0f;
        PopupManager::usableScreen(width, height);
        // The height of the floating text of the notice's kind, or -1 while none shows.
        const auto shownAt = [&](int32_t kind) {
            const String text = codedAnswerFloatingText(20117, kind);
            const PopupManager* popups = ql::test::testPopupManager();
            for (int i = 0; popups != nullptr && i < PopupManager::kFloatingSlots; ++i) {
                const FloatingTextSlot& slot = popups->floatingSlot(i);
                if (slot.clip != nullptr && slot.clip->getText() == text) {
                    return slot.clip->getY();
                }
            }
            return -1.0f;
        };
        peer.sendToClient(message(23067, "value", 41));
        ASSERT_TRUE(t.runUntil([&] { return accountService.lastAccountValue == 41; }, 200));
        peer.sendToClient(message(23067, "value", 0));
        ASSERT_TRUE(t.runUntil([&] { return accountService.accountValueClears == 1; }, 200));
        EXPECT_EQ(accountService.lastAccountValue, 0);
        // 25165: a non-zero value is the service's second failure, zero hands it the answer's text.
        peer.sendToClient(message(25165, "value", 7));
        ASSERT_TRUE(t.runUntil([&] { return accountService.secondAnswerFailures == 1; }, 200));
        EXPECT_EQ(accountService.lastSecondAnswerFailure, 7);
        auto answer = makeCatalogueMessage(25165);
        answer->fields().setNumber("value", 0);
        const std::string answerText = "answer-25165";
        answer->fields().at("text").bytes.assign(answerText.begin(), answerText.end());
        answer->fields().at("text").present = true;
        peer.sendToClient(MessagePtr(answer.release()));
        ASSERT_TRUE(t.runUntil([&] { return accountService.secondAnswers == 1; }, 200));
        EXPECT_EQ(accountService.lastSecondAnswer, String("answer-25165"));
        EXPECT_EQ(accountService.secondAnswerFailures, 1);
        peer.sendToClient(message(20117, "kind", 1));
        ASSERT_TRUE(t.runUntil([&] { return shownAt(1) >= 0.0f; }, 200));
        EXPECT_NEAR(shownAt(1), std::floor(height * 0.5f) - FloatingText::kRise * 0.5f,
                    FloatingText::kRise * 0.5f + 0.5f); // rising from the middle
        peer.sendToClient(message(20117, "kind", 2)); // a text of its own
        ASSERT_TRUE(t.runUntil([&] { return shownAt(2) >= 0.0f; }, 200));
        EXPECT_NEAR(shownAt(2), std::floor(height * 0.5f) - FloatingText::kRise * 0.5f,
                    FloatingText::kRise * 0.5f + 0.5f); // rising from the middle
        EXPECT_EQ(noticeEvents(), 0) << "the notices are not reported back";
    }
    setQLIDManager(nullptr);
}

} // namespace
} // namespace ql

namespace ql {
namespace {

// Going to the background from a home whose first update ran keeps the two kept values in the keychain;
// coming back tells the message manager the game time of the resume.
TEST_F(ClientTimelineTest, PausingARunningHomeKeepsTheTwoValuesAndTheResumeReachesTheMessages) {
    PeerServer peer(PeerScenario::kHome, 20.0);
    const int port = peer.start();
    ASSERT_GT(port, 0);
    Timeline t(port);
    ASSERT_TRUE(t.runUntil([&] { return t.inHome(); }, 400));
    ASSERT_TRUE(t.runUntil([&] { return t.home()->frameSteps().firstUpdateDone; }, 50));
    const int32_t valueB = t.game.savedValueB();
    deleteKeychainEntry(String("savedValueA"));
    deleteKeychainEntry(String("savedValueB"));
    t.game.setSavedValueA(12);
    t.game.pause();
    EXPECT_TRUE(t.game.isPaused());
    EXPECT_STREQ(readKeychainEntry(String("savedValueA")).c_str(), "12");
    EXPECT_STREQ(readKeychainEntry(String("savedValueB")).c_str(), std::to_string(valueB).c_str());
    ASSERT_NE(MessageManager::global(), nullptr);
    EXPECT_EQ(MessageManager::global()->resumeGameTime(), 0.0f);
    t.game.resume();
    EXPECT_FALSE(t.game.isPaused());
    EXPECT_EQ(MessageManager::global()->resumeGameTime(), t.game.getGameTime());
}

} // namespace
} // namespace ql
