#include "app/FrameDriver.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <string>
#include <vector>

#include "AppTestModes.h"
#include "LogCapture.h"
#include "app/FrameRate.h"
#include "app/GameConfig.h"
#include "render/ScreenMetrics.h"
#include "core/FrameStepRegistry.h"
#include "app/PurchaseManager.h"
#include "app/GameInstance.h"
#include "app/GroupState.h"
#include "app/HomeUiContext.h"
#include "app/TeamRoom.h"
#include "app/PlayerStatusCache.h"
#include "net/CatalogueMessage.h"
#include "GroupMembership.h"
#include "app/ModelViewportDisplay.h"
#include "app/AccountInfo.h"
#include "app/QLIDManager.h"
#include "app/GameQLIDManager.h"
#include "files/DownloadManager.h"
#include "app/HomeModelViews.h"
#include "models/ModelMaterial.h"
#include "models/ModelObjectFactory.h"
#include "models/VariantModelMaterial.h"
#include "app/CodedBreadcrumbs.h"
#include "app/EventTracker.h"
#include "app/SoundSettings.h"
#include "app/StartupGlobals.h"
#include "data/KeychainFlags.h"
#include "port/keychain/MemoryKeychain.h"
#include "app/SleepAwareClock.h"
#include "core/Time.h"
#include "app/SoundManager.h"
#include "app/RenderTask.h"
#include "core/Log.h"
#include "json/JsonNode.h"
#include "core/MtRandom.h"
#include "core/Task.h"
#include "port/audio/AudioEngine.h"
#include "render/device/null/NullContext.h"
#include "ui/PopupManager.h"
#include "ui/Stage.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/MovieClip.h"
#include "data/ResourceRegistry.h"
#include "data/ResourceRegistryTexts.h"
#include "files/VirtualFileSystem.h"
#include "TestSupport.h"
#include "TestPopupManager.h"

namespace ql {
namespace {

using test::ModeLog;
using test::ScopedTestModes;

std::shared_ptr<NullContext> makeNull() {
    return std::static_pointer_cast<NullContext>(createNullContext());
}

// A frame loop over a game instance on the null device; the main queue is unregistered afterwards.
struct Loop {
    explicit Loop(ModeLog& log) : modes(log), device(makeNull()) {
        driver = std::make_unique<FrameDriver>(device, &game, &config, 320, 240);
    }
    ~Loop() {
        driver.reset();
        clearMainTaskQueue();
    }
    ScopedTestModes modes;
    std::shared_ptr<NullContext> device;
    GameConfig config;
    GameInstance game;
    std::unique_ptr<FrameDriver> driver;
};

TEST(GameLoopTest, AFixedStepRunsEveryFrameOnTheNullDevice) {
    ModeLog log;
    Loop loop(log);
    const int frames = 120;
    EXPECT_EQ(loop.driver->runFixedStep(frames, 1.0f / 60.0f), frames);
    EXPECT_TRUE(loop.game.isStarted());
    EXPECT_NEAR(loop.game.getGameTime(), 2.0f, 1e-3f);
    EXPECT_EQ(loop.device->frameCounter(), static_cast<uint64_t>(frames));
    EXPECT_EQ(loop.device->record().commits.load(), static_cast<uint64_t>(frames));
    EXPECT_EQ(loop.device->record().presents.load(), static_cast<uint64_t>(frames));
    EXPECT_EQ(loop.device->record().renderPasses.load(), static_cast<uint64_t>(frames));
    EXPECT_EQ(loop.driver->framesRendered(), static_cast<uint64_t>(frames));
    // The first mode (loading) was requested at start and entered in the first frame.
    ASSERT_NE(loop.game.modeManager(), nullptr);
    EXPECT_TRUE(loop.game.modeManager()->isModeKind(ModeKind::kLoading));
    EXPECT_EQ(log.updates, frames);
    // The frame's command buffer is current while the game updates, and only then.
    EXPECT_EQ(log.updatesInsideAFrame, frames);
    EXPECT_EQ(currentCommandBuffer(), nullptr);
    // Every frame slot came back: the null device completes at commit.
    EXPECT_EQ(loop.device->commandBufferSlots().inUseCount(), 0);
    // One render pass description for every frame, made again only when the clear colour changes.
    auto task = loop.game.makeRenderTask(*loop.device);
    EXPECT_EQ(loop.game.makeRenderTask(*loop.device), task);
    loop.game.setClearColor(0xFF102030u);
    EXPECT_EQ(loop.game.clearColor(), 0x102030FFu);
    EXPECT_NE(loop.game.makeRenderTask(*loop.device), task);
}

// Stands for a model viewport's drawn content in the registry the frame snapshots.
class ListedViewport : public IScene3DContent {
public:
    bool drawScene(DrawContext&, const Scene3DFrame&) override { return false; }
};

TEST(GameLoopTest, EachRenderedFrameSnapshotsTheViewportsAliveAsItBegins) {
    ModeLog log;
    Loop loop(log);
    ListedViewport a, b, c;
    std::vector<IScene3DContent*> registry;
    int asked = 0;
    ModelViewportServices services;
    services.snapshotViewports = [&](std::vector<IScene3DContent*>& out) {
        ++asked;
        out.insert(out.end(), registry.begin(), registry.end());
    };
    setModelViewportServices(std::move(services));
    struct Uninstall {
        ~Uninstall() { setModelViewportServices({}); }
    } uninstall;

    // Frames with none, then three, then one alive.
    EXPECT_EQ(loop.driver->runFixedStep(2, 1.0f / 60.0f), 2);
    EXPECT_EQ(loop.game.frameViewportCount(), 0u);
    registry = {&a, &b, &c};
    EXPECT_EQ(loop.driver->runFixedStep(1, 1.0f / 60.0f), 1);
    EXPECT_EQ(loop.game.frameViewportCount(), 3u);
    registry = {&b};
    EXPECT_EQ(loop.driver->runFixedStep(3, 1.0f / 60.0f), 3);
    EXPECT_EQ(loop.game.frameViewportCount(), 1u);
    EXPECT_EQ(loop.game.mostFrameViewports(), 3u);
    // One snapshot per rendered frame.
    EXPECT_EQ(asked, 6);
    EXPECT_EQ(loop.game.viewportSnapshots(), 6);
    const uint64_t rendered = loop.driver->framesRendered();
    EXPECT_EQ(static_cast<uint64_t>(asked), rendered);
}

TEST(GameLoopTest, AFrameWithoutViewportServicesTakesNoSnapshot) {
    ModeLog log;
    Loop loop(log);
    setModelViewportServices({});
    EXPECT_EQ(loop.driver->runFixedStep(3, 1.0f / 60.0f), 3);
    EXPECT_EQ(loop.game.viewportSnapshots(), 0);
    EXPECT_EQ(loop.game.frameViewportCount(), 0u);
}

TEST(GameLoopTest, NothingOfTheDeviceOutlivesItsShutdownAfterTheFrameLoop) {
    ModeLog log;
    std::shared_ptr<NullContext> device;
    {
        Loop loop(log);
        device = loop.device;
        ASSERT_EQ(loop.driver->runFixedStep(30, 1.0f / 60.0f), 30); // the stage draws: its renderer and textures
    } // the shutdown order: the frame driver, then the game
    const int warningsBefore = getWarningCount();
    device->shutdown();
    for (int kind = 0; kind < kGpuResourceKindCount; ++kind) {
        EXPECT_TRUE(device->resourceRegistry().live(static_cast<GpuResourceKind>(kind)).empty())
            << "GPU objects of kind " << kind << " still alive at the device's shutdown";
    }
    EXPECT_EQ(getWarningCount(), warningsBefore);
}

TEST(GameLoopTest, ModeSwitchesRunThroughTheOverlayInTheLoop) {
    ModeLog log;
    Loop loop(log);
    loop.driver->runFixedStep(2, 1.0f / 60.0f);
    ModeManager* manager = loop.game.modeManager();
    ASSERT_TRUE(manager->setPendingKind(ModeKind::kHome));
    loop.driver->runFixedStep(1, 1.0f / 60.0f);
    EXPECT_TRUE(manager->isModeKind(ModeKind::kHome));
    EXPECT_FALSE(manager->getCurrentMode()->isReady());
    loop.driver->runFixedStep(60, 1.0f / 60.0f); // the fade-in (0.6 s) and three loading steps
    EXPECT_TRUE(manager->getCurrentMode()->isReady());
    loop.driver->runFixedStep(60, 1.0f / 60.0f);
    EXPECT_EQ(manager->getOverlay(), nullptr);
    ASSERT_TRUE(manager->setPendingKind(ModeKind::kBattle));
    loop.driver->runFixedStep(60, 1.0f / 60.0f);
    EXPECT_TRUE(manager->isModeKind(ModeKind::kBattle));
    EXPECT_TRUE(manager->getCurrentMode()->isReady());
    const std::vector<std::string> expected = {"loading.enter", "loading.leave", "home.enter",   "home.load",
                                               "home.load",     "home.load",     "home.leave",   "battle.enter",
                                               "battle.load",   "battle.load"};
    EXPECT_EQ(log.calls, expected);
}

TEST(GameLoopTest, WorkerTasksRunOnTheMainThreadAtTheStartOfTheNextFrameInOrder) {
    ModeLog log;
    Loop loop(log);
    loop.driver->runFixedStep(1, 1.0f / 60.0f);
    MainTaskQueue* queue = mainTaskQueue();
    ASSERT_NE(queue, nullptr);
    std::vector<int> order;
    std::vector<std::thread::id> threads;
    std::vector<std::shared_ptr<Task>> posters;
    WorkerPool pool(2, "posters");
    auto poster = pool.post([&] {
        for (int i = 0; i < 20; ++i) {
            queue->post([&, i] {
                order.push_back(i);
                threads.push_back(std::this_thread::get_id());
            });
        }
    });
    ASSERT_TRUE(poster->wait());
    EXPECT_TRUE(order.empty());
    loop.driver->runFixedStep(1, 1.0f / 60.0f);
    ASSERT_EQ(order.size(), 20u);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(order[i], i);
        EXPECT_EQ(threads[i], std::this_thread::get_id());
    }
}

TEST(GameLoopTest, RunOnQueueAndWaitFromTheMainThreadRunsInline) {
    ModeLog log;
    Loop loop(log);
    loop.driver->runFixedStep(1, 1.0f / 60.0f);
    MainTaskQueue* queue = mainTaskQueue();
    ASSERT_NE(queue, nullptr);
    EXPECT_EQ(runOnQueueAndWait(queue, [&] { return loop.game.getGameTime() > 0.0f ? 42 : 0; }), 42);
    EXPECT_EQ(queue->pendingCount(), 0);
    // From another thread the call waits for the next frame's pass over the queue.
    std::thread other([&] { EXPECT_EQ(runOnQueueAndWait(queue, [] { return 7; }), 7); });
    while (queue->pendingCount() == 0) {
        std::this_thread::yield();
    }
    loop.driver->runFixedStep(1, 1.0f / 60.0f);
    other.join();
}

TEST(GameLoopTest, PausingStopsRenderingAfterTheGraceFrames) {
    ModeLog log;
    Loop loop(log);
    loop.driver->runFixedStep(1, 1.0f / 60.0f);
    loop.game.setRenderGrace(true);
    loop.game.setPaused(true);
    const uint64_t before = loop.driver->framesRendered();
    loop.driver->runFixedStep(20, 1.0f / 60.0f);
    EXPECT_EQ(loop.driver->framesRendered() - before, 10u); // rendered while graceFrames is at most 10
    loop.game.setPaused(false);
    loop.driver->runFixedStep(1, 1.0f / 60.0f);
    EXPECT_EQ(loop.driver->framesRendered() - before, 11u);
    loop.driver->pauseUpdates(true);
    EXPECT_FALSE(loop.driver->drawFrame(0.016f));
    loop.driver->pauseUpdates(false);
    loop.driver->deinit();
    EXPECT_FALSE(loop.driver->drawFrame(0.016f));
}

class LoopFakeSession : public GameSession {
public:
    bool isConnectionActive() const override { return active; }
    int loadingStateValue() const override { return state; }
    void reconnect() override { ++reconnects; }
    bool active = false;
    int state = 0;
    int reconnects = 0;
};

TEST(GameInstanceTest, ResumingDecidesBetweenCatchingUpAndRestarting) {
    ModeLog log;
    Loop loop(log);
    auto session = std::make_unique<LoopFakeSession>();
    LoopFakeSession* fake = session.get();
    loop.game.setSession(std::move(session));
    loop.driver->runFixedStep(1, 1.0f / 60.0f);
    loop.game.modeManager()->setPendingKind(ModeKind::kHome);
    loop.driver->runFixedStep(60, 1.0f / 60.0f);
    ASSERT_TRUE(loop.game.modeManager()->getCurrentMode()->isReady());
    const struct {
        bool active;
        int state;
        int restarts;
        bool caughtUp;
    } cases[] = {
        {true, 0, 0, true},   // connected, ready play mode, short pause: the logic catches up
        {false, 0, 0, false}, // not connected, nothing to restore: nothing happens
        {false, 3, 1, false}, // not connected while loading: restart
    };
    for (const auto& c : cases) {
        fake->active = c.active;
        fake->state = c.state;
        const int restartsBefore = loop.game.restartCount();
        const size_t callsBefore = log.calls.size();
        loop.game.setPaused(true);
        loop.game.setPaused(true); // a second pause changes nothing
        loop.game.setPaused(false);
        EXPECT_EQ(loop.game.restartCount() - restartsBefore, c.restarts);
        const bool caughtUp = log.calls.size() > callsBefore && log.calls.back().rfind("home.logic", 0) == 0;
        EXPECT_EQ(caughtUp, c.caughtUp);
    }
    EXPECT_EQ(fake->reconnects, 1);
}

TEST(GameInstanceTest, RestartAfterUpdateRunsOneExtraModeUpdateWithAnOpaqueOverlay) {
    ModeLog log;
    Loop loop(log);
    loop.driver->runFixedStep(3, 1.0f / 60.0f);
    ModeManager* before = loop.game.modeManager();
    loop.game.requestRestartAfterUpdate();
    const int updates = log.updates;
    loop.driver->runFixedStep(1, 1.0f / 60.0f);
    EXPECT_EQ(loop.game.restartCount(), 1);
    EXPECT_NE(loop.game.modeManager(), nullptr);
    EXPECT_TRUE(loop.game.modeManager()->overlayStartsOpaque());
    EXPECT_TRUE(loop.game.modeManager()->isModeKind(ModeKind::kLoading));
    // The extra update switched to the loading mode (dt 0); the frame's own update followed.
    EXPECT_EQ(log.updates - updates, 2);
    EXPECT_FALSE(loop.game.isRestartRequested());
    (void)before;
}

// A restart empties the store price and, while a purchase waits, asks the store again whether payments are
// possible; without waiting work it does not ask.
TEST(GameInstanceTest, ARestartClearsTheStorePriceAndRechecksPaymentsOnlyWhileWorkWaits) {
    ModeLog log;
    Loop loop(log);
    loop.driver->runFixedStep(1, 1.0f / 60.0f);
    ASSERT_NE(getStorePrice(), nullptr);
    PurchaseManager* purchases = getPurchaseManager();
    ASSERT_NE(purchases, nullptr);
    for (const bool waiting : {false, true}) {
        getStorePrice()->value = String("1.99");
        purchases->sendPending = waiting;
        const int32_t checks = purchases->paymentChecks;
        purchases->paymentsPossible = true;
        loop.game.requestRestart();
        loop.driver->runFixedStep(1, 1.0f / 60.0f);
        EXPECT_TRUE(getStorePrice()->value.isEmpty()) << waiting;
        EXPECT_EQ(purchases->paymentChecks, checks + (waiting ? 1 : 0)) << waiting;
        EXPECT_EQ(purchases->paymentsPossible, !waiting) << "no store here: the new answer is no";
    }
    purchases->sendPending = false;
}

// A restart of the connection starts the group record afresh and forgets the players' statuses (the cache
// the developer options made stays, empty); the game's end lets both go.
TEST(GameInstanceTest, ARestartStartsTheGroupRecordAndTheStatusCacheAfresh) {
    {
        ModeLog log;
        Loop loop(log);
        loop.driver->runFixedStep(1, 1.0f / 60.0f);
        ASSERT_NE(findPlayerStatusCache(), nullptr) << "made with the developer options";
        test::enterGroup(GroupState::getInstance(), LongId(8, 1));
        auto profile = makeCatalogueMessage(group_requests::kPlayerProfileType);
        profile->fields().record("details").setId("id", LongId(3, 9));
        MessagePtr message(profile.release());
        GroupState::getInstance().handleMessage(message);
        ASSERT_TRUE(GroupState::getInstance().isInGroup());
        ASSERT_NE(findPlayerStatusCache()->find(LongId(3, 9)), nullptr) << "a status reaches the cache";
        HomeUiContext::getInstance().teamRoom = std::make_unique<TeamRoom>();

        loop.game.requestRestart();
        loop.driver->runFixedStep(1, 1.0f / 60.0f);
        ASSERT_EQ(loop.game.restartCount(), 1);
        EXPECT_EQ(HomeUiContext::getInstance().teamRoom, nullptr) << "the old connection's team room is gone";
        EXPECT_FALSE(GroupState::getInstance().isInGroup());
        EXPECT_EQ(GroupState::getInstance().ownGroup(), nullptr);
        ASSERT_NE(findPlayerStatusCache(), nullptr);
        EXPECT_EQ(findPlayerStatusCache()->size(), 0u);
    }
    EXPECT_EQ(GroupState::findInstance(), nullptr);
    EXPECT_EQ(findPlayerStatusCache(), nullptr);
}

// The restart lets an enabled account service drop what it was handed for the running game first; a
// service that is off is left alone.
TEST(GameInstanceTest, ARestartPreparesAnEnabledAccountServiceFirst) {
    class RestartAccountService final : public QLIDManager {
    public:
        String gameAccountToken() override { return String(); }
    };
    for (const bool enabled : {true, false}) {
        SCOPED_TRACE(enabled ? "enabled" : "off");
        ModeLog log;
        Loop loop(log);
        RestartAccountService service;
        service.enabled = enabled;
        service.accountData = String("{\"account\":1}");
        service.setHomeFlag(true);
        setQLIDManager(&service);
        loop.driver->runFixedStep(1, 1.0f / 60.0f);
        loop.game.requestRestart();
        loop.driver->runFixedStep(1, 1.0f / 60.0f);
        EXPECT_EQ(service.restartPreparations, enabled ? 1 : 0);
        EXPECT_EQ(service.accountData.isEmpty(), enabled);
        EXPECT_EQ(service.homeFlag, !enabled);
        setQLIDManager(nullptr);
    }
}

TEST(GameInstanceTest, TheStartMakesItsSmallGlobalsARestartRenewsTheScreenListAndTheEndDeletesThem) {
    {
        ModeLog log;
        Loop loop(log);
        loop.driver->runFixedStep(1, 1.0f / 60.0f);
        ASSERT_NE(getDataLayerTexts(), nullptr);
        EXPECT_EQ(getDataLayerTexts()->client, String(startup_globals::kDataClientText));
        EXPECT_EQ(getDataLayerTexts()->environment, String(startup_globals::kDataEnvironmentText));
        ASSERT_NE(getStartMarker(), nullptr);
        EXPECT_EQ(getStartMarker()->value, 1);
        EXPECT_EQ(loop.game.developerByte(), 1) << "set with the first mode's request";
        EXPECT_EQ(loop.game.developerByteB(), 1);
        ASSERT_NE(getEmptyTextHolder(), nullptr);
        EXPECT_TRUE(getEmptyTextHolder()->isEmpty());
        ASSERT_NE(getSelectionValue(), nullptr);
        EXPECT_EQ(*getSelectionValue(), -1);
        ASSERT_NE(getStartFlags(), nullptr);
        EXPECT_TRUE(getStartFlags()->dataTablesEnabled && getStartFlags()->dataRowsEnabled);
        EXPECT_TRUE(getStartFlags()->fileCachesEnabled && getStartFlags()->fileMountsEnabled);
        ASSERT_NE(getScreenStringMaps(), nullptr);
        EXPECT_TRUE(getScreenStringMaps()->first.empty() && getScreenStringMaps()->second.empty());
        EXPECT_TRUE(isAccountBridgeStarted());
        ASSERT_NE(getDisplayLayerTexts(), nullptr);
        EXPECT_EQ(getDisplayLayerTexts()->font, String(startup_globals::kDisplayFontText));
        // The four layer sprites stand on the stage first, in their order.
        ASSERT_NE(loop.game.getStage(), nullptr);
        ASSERT_GE(loop.game.getStage()->root().getNumChildren(), GameInstance::kLayerCount);
        for (int i = 0; i < GameInstance::kLayerCount; ++i) {
            EXPECT_EQ(loop.game.getStage()->root().getChildAt(i), &loop.game.layer(i)) << i;
        }
        EXPECT_EQ(&loop.game.homeLayer(), &loop.game.layer(0));
        EXPECT_EQ(&loop.game.overlayLayer(), &loop.game.layer(1));
        ASSERT_NE(getScreenListObject(), nullptr);
        getScreenListObject()->entries.push_back(String("old game"));
        const int generation = getScreenListObject()->generation;
        ASSERT_NE(getPlatformSettings(), nullptr);
        const int settingsGeneration = getPlatformSettings()->generation;
        loop.game.requestRestart();
        loop.driver->runFixedStep(1, 1.0f / 60.0f);
        ASSERT_NE(getScreenListObject(), nullptr);
        EXPECT_EQ(getScreenListObject()->generation, generation + 1);
        EXPECT_TRUE(getScreenListObject()->entries.empty());
        ASSERT_NE(getPlatformSettings(), nullptr);
        EXPECT_EQ(getPlatformSettings()->generation, settingsGeneration + 1) << "the restart makes a new one";
        EXPECT_EQ(*getSelectionValue(), -1) << "the restart keeps the start's other globals";
    }
    EXPECT_EQ(getPlatformSettings(), nullptr);
    EXPECT_EQ(getDataLayerTexts(), nullptr);
    EXPECT_EQ(getStartMarker(), nullptr);
    EXPECT_EQ(getEmptyTextHolder(), nullptr);
    EXPECT_EQ(getSelectionValue(), nullptr);
    EXPECT_EQ(getStartFlags(), nullptr);
    EXPECT_EQ(getScreenStringMaps(), nullptr);
    EXPECT_EQ(getScreenListObject(), nullptr);
    EXPECT_EQ(getDisplayLayerTexts(), nullptr);
    EXPECT_FALSE(isAccountBridgeStarted());
}

// The start reports itself to the account service once, when the mode manager exists and before the
// first mode is asked for; a restart does not report again.
TEST(GameInstanceTest, TheStartReportsToTheAccountServiceBeforeTheFirstModeIsChosen) {
    MemoryKeychain keychain;
    setKeychain(&keychain);
    struct Seen {
        int reports = 0;
        bool managerThere = false;
        bool kindPending = true;
    } seen;
    class ReportingService final : public GameQLIDManager {
    public:
        explicit ReportingService(Seen& seen) : seen_(seen) {}
        void reportStartup() override {
            ++seen_.reports;
            ModeManager* modes = getModeManager();
            seen_.managerThere = modes != nullptr;
            seen_.kindPending = modes != nullptr && modes->hasPendingKind();
        }

    private:
        Seen& seen_;
    };
    {
        ModeLog log;
        Loop loop(log);
        auto service = std::make_unique<ReportingService>(seen);
        service->applySwitchedOffSettings();
        loop.game.setAccountService(std::move(service));
        loop.driver->runFixedStep(1, 1.0f / 60.0f);
        EXPECT_EQ(seen.reports, 1);
        EXPECT_TRUE(seen.managerThere);
        EXPECT_FALSE(seen.kindPending) << "reported before the first mode is asked for";
        EXPECT_TRUE(loop.game.modeManager()->isModeKind(ModeKind::kLoading));
        loop.game.requestRestart();
        loop.driver->runFixedStep(1, 1.0f / 60.0f);
        ASSERT_EQ(loop.game.restartCount(), 1);
        EXPECT_EQ(seen.reports, 1);
    }
    setKeychain(nullptr);
}

// From the start on the mode manager is the touches' first receiver and the stage the next: a touch that
// the stage takes (something on it under the touch) has reached the current mode first.
TEST(GameInstanceTest, TheModeManagerIsOfferedEachTouchBeforeTheStage) {
    std::vector<std::string> touches;
    class TouchedMode final : public test::RecordingMode {
    public:
        TouchedMode(ModeLog& log, std::vector<std::string>& touches) : test::RecordingMode(log, "loading", 0), touches_(touches) {}
        void onTouchBeganAt(const TouchEvent&) override { touches_.push_back("mode began"); }
        void onTouchEndedAt(const TouchEvent&) override { touches_.push_back("mode ended"); }

    private:
        std::vector<std::string>& touches_;
    };
    // A sprite over the whole screen that takes every touch.
    class TakingSprite final : public Sprite {
    public:
        explicit TakingSprite(std::vector<std::string>& touches) : touches_(touches) { interactive_ = true; }
        bool onTouchBegin(const TouchEvent& event) override {
            Sprite::onTouchBegin(event);
            touches_.push_back("stage began");
            return true;
        }
        bool onTouchEnd(const TouchEvent& event) override {
            Sprite::onTouchEnd(event);
            touches_.push_back("stage ended");
            return true;
        }

    private:
        std::vector<std::string>& touches_;
    };
    ModeLog log;
    Loop loop(log);
    ModeManager::setModeFactory(ModeKind::kLoading, [&log, &touches](ModeManager&) {
        return std::make_unique<TouchedMode>(log, touches);
    });
    loop.driver->runFixedStep(1, 1.0f / 60.0f);
    ASSERT_TRUE(loop.game.modeManager()->isModeKind(ModeKind::kLoading));
    TakingSprite taker(touches);
    Shape area;
    ShapeItem item;
    item.rect = {0.0f, 0.0f, 2000.0f, 2000.0f};
    area.setItems({item});
    taker.addChild(&area);
    loop.game.getStage()->root().addChild(&taker);
    loop.driver->runFixedStep(1, 1.0f / 60.0f); // drawn once, as what the player touches is
    touches.clear();
    ASSERT_NE(loop.game.touchDispatcher(), nullptr);
    loop.game.touchDispatcher()->touchBegan(1, 50.0f, 40.0f);
    loop.game.touchDispatcher()->touchEnded(1, 50.0f, 40.0f);
    EXPECT_EQ(touches, (std::vector<std::string>{"mode began", "stage began", "mode ended", "stage ended"}));
    taker.removeFromParent();
}

// What stands in one of the game's layer sprites (the home screen in the home layer) is reached by a tap:
// the touch goes through the layer to it.
TEST(GameInstanceTest, ATapReachesWhatStandsInEachLayerSprite) {
    class TakingSprite final : public Sprite {
    public:
        TakingSprite() : Sprite(1) {
            interactive_ = true;
            ShapeItem item;
            item.rect = {0.0f, 0.0f, 2000.0f, 2000.0f};
            area_.setItems({item});
            addChild(&area_);
        }
        bool onTouchBegin(const TouchEvent& event) override {
            Sprite::onTouchBegin(event);
            ++began;
            return true;
        }
        int began = 0;

    private:
        Shape area_;
    };
    ModeLog log;
    Loop loop(log);
    loop.driver->runFixedStep(1, 1.0f / 60.0f);
    ASSERT_NE(loop.game.touchDispatcher(), nullptr);
    for (int layer = 0; layer < GameInstance::kLayerCount; ++layer) {
        TakingSprite taker;
        loop.game.layer(layer).addChild(&taker);
        loop.driver->runFixedStep(1, 1.0f / 60.0f); // drawn once, as what the player touches is
        loop.game.touchDispatcher()->touchBegan(1, 50.0f, 40.0f);
        loop.game.touchDispatcher()->touchEnded(1, 50.0f, 40.0f);
        EXPECT_EQ(taker.began, 1) << "layer " << layer;
        taker.removeFromParent();
    }
}

// The account service's manager: the start makes one configured for the session's environment (whose
// prompt comes first), or takes the one the program gave; either is the game's and goes with it. A
// manager registered by someone else stays the service and stays theirs.
TEST(GameInstanceTest, TheStartMakesOrTakesTheAccountServiceAndTheEndDeletesTheGamesOwn) {
    MemoryKeychain keychain;
    setKeychain(&keychain);
    class WatchedService final : public GameQLIDManager {
    public:
        explicit WatchedService(bool& gone) : gone_(gone) {}
        ~WatchedService() override { gone_ = true; }

    private:
        bool& gone_;
    };
    class OtherService final : public QLIDManager {
    public:
        String gameAccountToken() override { return String(); }
    };
    enum class Given { kNothing, kSwitchedOff, kRegistered };
    const struct {
        Given given;
        ModeKind first;
    } cases[] = {{Given::kNothing, ModeKind::kAccountPrompt},
                 {Given::kSwitchedOff, ModeKind::kLoading},
                 {Given::kRegistered, ModeKind::kLoading}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.given));
        bool givenGone = false;
        OtherService other;
        QLIDManager* expected = nullptr;
        {
            ModeLog log;
            ScopedTestModes modes(log);
            ModeManager::setModeFactory(ModeKind::kAccountPrompt, [&log](ModeManager&) {
                return std::make_unique<test::RecordingMode>(log, "prompt", 0);
            });
            GameInstance game;
            if (c.given == Given::kSwitchedOff) {
                auto service = std::make_unique<WatchedService>(givenGone);
                service->applySwitchedOffSettings();
                expected = service.get();
                game.setAccountService(std::move(service));
            } else if (c.given == Given::kRegistered) {
                setQLIDManager(&other);
                expected = &other;
            }
            ASSERT_TRUE(game.start(nullptr));
            QLIDManager* service = getQLIDManager();
            ASSERT_NE(service, nullptr);
            if (c.given == Given::kNothing) {
                expected = service;
                EXPECT_NE(dynamic_cast<GameQLIDManager*>(service), nullptr);
                EXPECT_TRUE(service->enabled) << "the shipped settings use the service";
                ASSERT_NE(service->settings(), nullptr);
                EXPECT_EQ(service->settings()->getStringOr(QLIDManager::kEnvironmentSettingKey, String()),
                          String(QLIDManager::environmentNameOf(2)));
            }
            EXPECT_EQ(service, expected);
            EXPECT_EQ(game.accountService(), c.given == Given::kRegistered ? nullptr : expected);
            game.update(0.0f, 0.0f);
            EXPECT_TRUE(game.modeManager()->isModeKind(c.first)) << static_cast<int>(game.modeManager()->currentKind());
            ModeManager::setModeFactory(ModeKind::kAccountPrompt, nullptr);
        }
        EXPECT_EQ(getQLIDManager(), c.given == Given::kRegistered ? &other : nullptr);
        EXPECT_EQ(givenGone, c.given == Given::kSwitchedOff);
        setQLIDManager(nullptr);
    }
    setKeychain(nullptr);
}

// The notice downloads: the start makes the download manager (or takes one made before it), every restart
// makes a fresh one with the same sources, and the game's end deletes it.
TEST(GameInstanceTest, TheStartMakesTheDownloadManagerARestartRenewsItAndTheEndDeletesIt) {
    for (const bool madeBefore : {false, true}) {
        SCOPED_TRACE(madeBefore ? "made before the start" : "made by the start");
        NoticeSources sources;
        sources.baseUrls[0] = String("https://notices.ql.invalid/");
        DownloadManager* before = madeBefore ? DownloadManager::create(sources) : nullptr;
        {
            ModeLog log;
            Loop loop(log);
            loop.driver->runFixedStep(1, 1.0f / 60.0f);
            DownloadManager* downloads = DownloadManager::global();
            ASSERT_NE(downloads, nullptr);
            if (madeBefore) {
                EXPECT_EQ(downloads, before) << "the one made before is taken over";
            }
            downloads->setSources(sources);
            downloads->setHomeShownState(1);
            loop.game.requestRestart();
            loop.driver->runFixedStep(1, 1.0f / 60.0f);
            ASSERT_EQ(loop.game.restartCount(), 1);
            downloads = DownloadManager::global();
            ASSERT_NE(downloads, nullptr);
            EXPECT_EQ(downloads->homeShownState(), 0) << "a new manager";
            EXPECT_EQ(downloads->sources().baseUrls[0], sources.baseUrls[0]);
        }
        EXPECT_EQ(DownloadManager::global(), nullptr);
    }
}

// The view a link or a notification asked for before the game started is the new game's to open; a
// restart and the game's end forget one (its row belongs to the unloaded tables).
TEST(GameInstanceTest, AViewAskedForIsKeptByTheStartAndForgottenByARestartAndTheEnd) {
    const auto ask = [] {
        pendingOpenRequest().type = 2;
        pendingOpenRequest().id = 7;
    };
    ask();
    {
        ModeLog log;
        Loop loop(log);
        loop.driver->runFixedStep(1, 1.0f / 60.0f);
        EXPECT_EQ(pendingOpenRequest().type, 2) << "the start keeps the request";
        EXPECT_EQ(pendingOpenRequest().id, 7);
        loop.game.requestRestart();
        loop.driver->runFixedStep(1, 1.0f / 60.0f);
        ASSERT_EQ(loop.game.restartCount(), 1);
        EXPECT_EQ(pendingOpenRequest().type, -1) << "the restart forgets it";
        EXPECT_EQ(pendingOpenRequest().id, -1);
        ask();
    }
    EXPECT_EQ(pendingOpenRequest().type, -1) << "the end forgets it";
    pendingOpenRequest().reset();
}

// The model importers make the game's materials from the start on, and the plain ones again once the game
// is gone; factories the program installed before the start stay as they were.
TEST(GameInstanceTest, TheStartInstallsTheGamesModelFactoriesAndTheEndRemovesThem) {
    for (const bool installedBefore : {false, true}) {
        SCOPED_TRACE(installedBefore ? "installed before the start" : "installed by the start");
        installVariantModelMaterials(installedBefore);
        ModelObjectFactory* before = modelObjectFactory();
        {
            ModeLog log;
            Loop loop(log);
            loop.driver->runFixedStep(1, 1.0f / 60.0f);
            ASSERT_NE(modelObjectFactory(), nullptr);
            if (installedBefore) {
                EXPECT_EQ(modelObjectFactory(), before);
            }
            const std::unique_ptr<ModelMaterial> material = makeModelMaterial(nullptr);
            EXPECT_NE(dynamic_cast<VariantModelMaterial*>(material.get()), nullptr);
        }
        EXPECT_EQ(modelObjectFactory(), before);
        installVariantModelMaterials(false);
    }
}

// The word beside the game time is cleared by the start, the count after it by every resume.
TEST(GameInstanceTest, TheStartClearsTheGameTimeWordAndAResumeClearsTheCountAfterIt) {
    ModeLog log;
    Loop loop(log);
    loop.game.setGameTimeWord(7);
    loop.game.setResumeCount(3);
    loop.driver->runFixedStep(1, 1.0f / 60.0f);
    EXPECT_EQ(loop.game.gameTimeWord(), 0u);
    EXPECT_EQ(loop.game.resumeCount(), 3) << "the start leaves the count";
    loop.game.setGameTimeWord(5);
    loop.game.applyPause(true, false, false);
    EXPECT_EQ(loop.game.resumeCount(), 3) << "pausing leaves it";
    loop.game.applyPause(false, false, false);
    EXPECT_EQ(loop.game.resumeCount(), 0);
    EXPECT_EQ(loop.game.gameTimeWord(), 5u) << "the resume leaves the word";
}

TEST(GameInstanceTest, TheShellsListenersAnswerNoAndRecordTheConsentGivenOrRenewed) {
    MemoryKeychain keychain;
    setKeychain(&keychain);
    GameInstance game;
    IShellQueryListener& queries = game;
    EXPECT_FALSE(queries.shellQueryA());
    EXPECT_FALSE(queries.shellQueryB());
    EXPECT_FALSE(queries.shellQueryC());
    queries.shellNotice();
    IConsentListener& consent = game;
    const struct {
        void (IConsentListener::*report)();
        bool recorded;
    } cases[] = {{&IConsentListener::onConsentPending, false},
                 {&IConsentListener::onConsentGiven, true},
                 {&IConsentListener::onConsentRenewed, true}};
    for (const auto& c : cases) {
        deleteKeychainEntry(String("consentGiven"));
        (consent.*c.report)();
        EXPECT_EQ(readKeychainEntry(String("consentGiven")), String(c.recorded ? "1" : ""));
    }
    EXPECT_EQ(keychain.size(), 1u) << "nothing else is written";
    setKeychain(nullptr);
}

// The drop list is worked through only by a restart that reloads the data: a path the registry does not
// hold is reported and ends the drops there, and the list starts empty afterwards.
TEST(GameInstanceTest, ARestartThatReloadsDataStopsAtAPathItCannotDropAndEmptiesTheList) {
    ModeLog log;
    Loop loop(log);
    loop.driver->runFixedStep(1, 1.0f / 60.0f);
    loop.game.addResourceToDrop("sc/never_registered.sc");
    loop.game.addResourceToDrop("sc/also_missing.sc");
    loop.game.requestRestart(); // no data reload: the list stays
    EXPECT_EQ(test::errorsDuring([&] { loop.driver->runFixedStep(1, 1.0f / 60.0f); }), 0);
    EXPECT_EQ(loop.game.resourceDropCount(), 2u);
    loop.game.setReloadDataOnRestart(true);
    loop.game.requestRestart();
    EXPECT_EQ(test::errorsDuring([&] { loop.driver->runFixedStep(1, 1.0f / 60.0f); }), 1)
        << "the first path that cannot be dropped ends the loop";
    EXPECT_EQ(loop.game.resourceDropCount(), 0u);
    EXPECT_EQ(loop.game.restartCount(), 2);
}

// A restart that reloads the data discards the clips the main clip file keeps for reuse (they show the
// old data); a restart that does not reload keeps them.
TEST(GameInstanceTest, ARestartThatReloadsDataDiscardsTheMainClipFilesKeptClips) {
    VirtualFileSystem::instance()->setPrimary(test::sourcePath("content"));
    registerClipFileKind();
    const std::string path = "ui/main.qc";
    ResourceRegistry::instance().remove(path);
    ASSERT_TRUE(loadNowAndWait(path));
    ClipFile* file = findClipFile(path.c_str());
    ASSERT_NE(file, nullptr);
    ASSERT_GT(file->getExportCount(), 0);
    const char* exportName = file->getExportName(0);
    {
        ModeLog log;
        Loop loop(log);
        loop.driver->runFixedStep(1, 1.0f / 60.0f);
        for (const bool reload : {false, true}) {
            SCOPED_TRACE(reload ? "reloading" : "not reloading");
            file->releaseExport(exportName, file->instantiateExport(exportName));
            ASSERT_NE(file->exportPool(), nullptr);
            loop.game.setReloadDataOnRestart(reload);
            loop.game.requestRestart();
            loop.driver->runFixedStep(1, 1.0f / 60.0f);
            ASSERT_EQ(findClipFile(path.c_str()), file) << "the file itself stays registered";
            EXPECT_EQ(file->exportPool() == nullptr, reload);
        }
        bool created = false;
        std::unique_ptr<MovieClip> clip = file->acquireExport(exportName, created);
        EXPECT_NE(clip, nullptr);
        EXPECT_TRUE(created) << "nothing kept from before the reload";
    }
    ResourceRegistry::instance().remove(path);
    VirtualFileSystem::instance()->reset();
}

// The drops of a restart that reloads the data are resource drops: a path given with the resource scheme
// is dropped without it, and a clip file's texture companion goes with the clip file.
TEST(GameInstanceTest, ARestartsDropsSkipTheSchemeAndTakeAClipFilesCompanionAlong) {
    test::TempDir dir;
    VirtualFileSystem::instance()->setPrimary(dir.path());
    registerClipFileKind();
    ClipFileWriter writer;
    writer.addShape(1, {{0, 0, 16, 8, 255, 0, 0, 128}});
    writer.addTimeline(2, {{1, "shape"}});
    writer.addExport("panel", 2);
    const std::vector<std::string> files = {"dropped.qc", "dropped_tex.qc", "kept.qc", "kept_tex.qc"};
    for (const std::string& name : files) {
        ASSERT_TRUE(writer.writeToFile(String(dir.file(name).c_str())));
        ResourceRegistry::instance().remove(name);
        ASSERT_TRUE(loadNowAndWait(name)) << name;
    }
    {
        ModeLog log;
        Loop loop(log);
        loop.driver->runFixedStep(1, 1.0f / 60.0f);
        loop.game.addResourceToDrop(std::string(resource_texts::kResourceScheme) + "dropped.qc");
        loop.game.setReloadDataOnRestart(true);
        loop.game.requestRestart();
        EXPECT_EQ(test::errorsDuring([&] { loop.driver->runFixedStep(1, 1.0f / 60.0f); }), 0);
        EXPECT_EQ(loop.game.resourceDropCount(), 0u);
    }
    EXPECT_FALSE(ResourceRegistry::instance().hasFile("dropped.qc"));
    EXPECT_FALSE(ResourceRegistry::instance().hasFile("dropped_tex.qc")) << "the companion goes with it";
    EXPECT_TRUE(ResourceRegistry::instance().hasFile("kept.qc"));
    EXPECT_TRUE(ResourceRegistry::instance().hasFile("kept_tex.qc"));
    for (const std::string& name : files) {
        ResourceRegistry::instance().remove(name);
    }
    VirtualFileSystem::instance()->reset();
}

TEST(GameInstanceTest, EverySizeLaysTheStageOut) {
    GameInstance game;
    GameConfig config;
    game.onResize(640, 480);
    game.start(&config);
    ASSERT_NE(game.getStage(), nullptr);
    const struct {
        int width, height;
    } cases[] = {{0, 480}, {640, 480}, {480, 640}, {800, 600}};
    for (const auto& c : cases) {
        game.onResize(c.width, c.height);
        if (c.width != 0) {
            // A rotated surface takes the rotated viewport too.
            EXPECT_EQ(game.getStage()->viewport().right, static_cast<float>(c.width));
            EXPECT_EQ(game.getStage()->viewport().bottom, static_cast<float>(c.height));
        } else {
            EXPECT_EQ(game.getStage()->viewport().right, 640.0f) << "a zero side is ignored";
        }
    }
    EXPECT_FLOAT_EQ(game.getFrameInterval(), 1.0f / 60.0f);
    SurfaceConfig surface;
    game.defaultSettings(surface);
    EXPECT_EQ(surface.depth, 24);
    EXPECT_EQ(surface.stencil, 8);
    EXPECT_EQ(surface.allowedGraphicsApi, 15);
}

// A started game asks for a restart when the surface takes a new shape: not the same size, not the size
// rotated, and after a square size not a size with one side of the square's length.
TEST(GameInstanceTest, ANewShapeOfAStartedGameRequestsARestart) {
    const struct {
        int fromWidth, fromHeight, toWidth, toHeight;
        bool started, restart;
    } cases[] = {{640, 480, 640, 480, true, false}, {640, 480, 480, 640, true, false},
                 {640, 480, 800, 600, true, true},  {640, 480, 640, 600, true, true},
                 {600, 600, 600, 800, true, false}, {600, 600, 800, 600, true, false},
                 {600, 600, 800, 800, true, true},  {640, 480, 0, 600, true, false},
                 {640, 480, 800, 600, false, false}};
    for (const auto& c : cases) {
        GameInstance game;
        GameConfig config;
        game.onResize(c.fromWidth, c.fromHeight);
        if (c.started) {
            game.start(&config);
        }
        game.onResize(c.toWidth, c.toHeight);
        EXPECT_EQ(game.isRestartRequested(), c.restart)
            << c.fromWidth << "x" << c.fromHeight << " -> " << c.toWidth << "x" << c.toHeight << " started "
            << c.started;
    }
}

TEST(GameInstanceTest, APopupManagerMadeBeforeTheStageShowsOnItAndGoesWithTheGame) {
    PopupManager::destroyInstance();
    PopupManager* early = ql::test::testPopupManager(); // first use before any game: no stage to hang on
    ASSERT_NE(early, nullptr);
    ASSERT_EQ(mainStage(), nullptr);
    EXPECT_FALSE(isOnStage(*early));
    {
        GameInstance game;
        game.start(nullptr);
        ASSERT_NE(mainStage(), nullptr);
        EXPECT_EQ(PopupManager::findInstance(), early);
        EXPECT_TRUE(isOnStage(*early));
    }
    EXPECT_EQ(PopupManager::findInstance(), nullptr);
}

TEST(GameInstanceTest, OnlyHttpsAndOwnLinksAreHandedOn) {
    GameInstance game;
    std::vector<std::string> opened;
    game.setLinkHandler([&](const String& url, const String&) { opened.push_back(url.c_str()); });
    const struct {
        const char* url;
        bool opened;
    } cases[] = {{"https://example.org/news", true}, {"qlgame://clan/42", true}, {"http://example.org", false},
                 {"file:///etc/passwd", false},      {"javascript:alert(1)", false}, {"", false},
                 {" https://x", false}};
    for (const auto& c : cases) {
        bool result = false;
        const int errors = test::errorsDuring([&] { result = game.openUrl(String(c.url), String("app")); });
        EXPECT_EQ(result, c.opened) << c.url;
        EXPECT_EQ(errors, c.opened ? 0 : 1) << c.url;
    }
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/news", "qlgame://clan/42"}));
}

// A link answers true only when a handler took it: none installed, or one that refuses, answers false.
TEST(GameInstanceTest, ALinkNoHandlerTakesAnswersFalse) {
    GameInstance game;
    EXPECT_FALSE(game.hasLinkHandler());
    EXPECT_FALSE(game.openUrl(String("https://example.org/news"), String()));
    std::vector<std::pair<std::string, std::string>> asked;
    bool answer = false;
    game.setLinkHandler([&](const String& url, const String& source) {
        asked.emplace_back(url.c_str(), source.c_str());
        return answer;
    });
    for (const bool taken : {false, true}) {
        answer = taken;
        EXPECT_EQ(game.openUrl(String("qlgame://clan/42"), String("mail")), taken);
    }
    EXPECT_EQ(asked, (std::vector<std::pair<std::string, std::string>>{{"qlgame://clan/42", "mail"},
                                                                       {"qlgame://clan/42", "mail"}}));
}

TEST(FrameRateTest, PresetsChangeTheRateOnlyWhenSelected) {
    FrameRate& rate = FrameRate::instance();
    rate.reset();
    rate.setPreset(2, 120.0);
    EXPECT_EQ(rate.current(), 60.0);
    rate.selectPreset(2);
    EXPECT_EQ(rate.current(), 120.0);
    EXPECT_FLOAT_EQ(rate.interval(), 1.0f / 120.0f);
    rate.selectPreset(1);
    EXPECT_EQ(rate.current(), 60.0);
    EXPECT_EQ(test::errorsDuring([&] {
                  rate.selectPreset(3);
                  rate.setPreset(-1, 30.0);
                  rate.setPreset(0, 0.0);
              }),
              3);
    EXPECT_EQ(rate.current(), 60.0);
    rate.reset();
}

} // namespace
} // namespace ql

namespace ql {
namespace {

TEST(GameLoopTest, TheGameMixesItsFramesTimeAndIsSilentWhilePaused) {
    NullAudioSink sink;
    destroyGameAudioEngine();
    setGameAudioOutput(&sink, nullptr);
    {
        ModeLog log;
        Loop loop(log);
        loop.driver->runFixedStep(30, 1.0f / 60.0f);
        ASSERT_NE(getAudioEngine(), nullptr) << "the game made the engine at start";
        EXPECT_EQ(sink.framesWritten(), 24000u) << "half a second of game time mixed";
        EXPECT_EQ(getAudioEngine()->masterVolume(), 1.0f);
        loop.game.setPaused(true);
        EXPECT_EQ(getAudioEngine()->masterVolume(), 0.0f);
        loop.game.setPaused(false);
        // Back to what the music played at when the game went away (no track plays here).
        EXPECT_EQ(getAudioEngine()->masterVolume(), loop.game.savedMusicVolume());
    }
    destroyGameAudioEngine();
    setGameAudioOutput(nullptr, nullptr);
}

TEST(GameLoopTest, BuildingTheGameReseedsTheSharedGeneratorAndKeepsItsRegenerationCount) {
    MtRandom& random = globalRandom();
    random.next(); // a draw regenerates the state and moves the index off 0
    ASSERT_NE(random.index, 0);
    const int32_t regenerations = random.regenerationCount;
    {
        GameInstance game;
        // Reseeded: the next draw regenerates from the new words, which follow the seeding rule.
        EXPECT_EQ(random.index, 0);
        EXPECT_EQ(random.regenerationCount, regenerations);
        MtRandom expected;
        expected.seed(random.state[0]);
        for (int i = 0; i < MtRandom::kStateWords; ++i) {
            ASSERT_EQ(random.state[i], expected.state[i]) << i;
        }
    }
}

int64_t gLoopClockHost = 0;
int64_t gLoopClockBootMicros = 0;
int64_t loopClockHost() { return gLoopClockHost; }
int64_t loopClockBoot() { return gLoopClockBootMicros; }

// The loop's game, connected, runs a ready home; the sleep-aware clock then reads the test's two clocks.
void enterReadyHomeOnTestClocks(Loop& loop) {
    auto session = std::make_unique<LoopFakeSession>();
    session->active = true;
    loop.game.setSession(std::move(session));
    loop.driver->runFixedStep(1, 1.0f / 60.0f);
    loop.game.modeManager()->setPendingKind(ModeKind::kHome);
    loop.driver->runFixedStep(60, 1.0f / 60.0f);
    ASSERT_TRUE(loop.game.modeManager()->getCurrentMode()->isReady());
    gLoopClockHost = 1000000000;
    gLoopClockBootMicros = 2000000;
    setTickClockSources(&loopClockHost, &loopClockBoot);
    SleepAwareClock::start();
}

TEST(GameInstanceTest, ReturningToTheForegroundCountsTheSleepBeforeTheResumeMeasuresThePause) {
    ModeLog log;
    Loop loop(log);
    enterReadyHomeOnTestClocks(loop);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    const struct {
        int64_t awakeSeconds;  // the host clock runs
        int64_t sleptSeconds;  // only the boot clock runs
        int restarts;
    } cases[] = {
        {5, 0, 0},   // a short pause: the home catches up
        {5, 600, 1}, // ten minutes asleep: longer than the resume limit, the game restarts
    };
    for (const auto& c : cases) {
        const int restartsBefore = loop.game.restartCount();
        loop.game.onPause(true);
        gLoopClockHost += c.awakeSeconds * 1000000000;
        gLoopClockBootMicros += (c.awakeSeconds + c.sleptSeconds) * 1000000;
        loop.game.onPause(false);
        EXPECT_EQ(loop.game.restartCount() - restartsBefore, c.restarts) << c.sleptSeconds;
    }
    setTickClockSources(nullptr, nullptr);
    SleepAwareClock::start();
}

// The account window's resume skips the time check: the home's logic catches up the whole pause, a
// minute or two hours alike, and the game does not restart.
TEST(GameInstanceTest, TheAccountWindowsResumeCatchesUpTheWholePause) {
    ModeLog log;
    Loop loop(log);
    enterReadyHomeOnTestClocks(loop);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    const struct {
        int64_t seconds;
        const char* caughtUp; // the catch-up the home logged
    } cases[] = {
        {5, "home.logic 5"},
        {90, "home.logic 90"},
        {300, "home.logic 300"},
        {3600, "home.logic 3600"},
        {7200, "home.logic 7200"},
    };
    for (const auto& c : cases) {
        const int restartsBefore = loop.game.restartCount();
        const size_t callsBefore = log.calls.size();
        loop.game.applyPause(true, false, false);
        gLoopClockHost += c.seconds * 1000000000;
        gLoopClockBootMicros += c.seconds * 1000000;
        loop.game.applyPause(false, false, false);
        EXPECT_EQ(loop.game.restartCount(), restartsBefore) << c.seconds;
        ASSERT_GT(log.calls.size(), callsBefore) << c.seconds;
        EXPECT_EQ(log.calls.back(), c.caughtUp);
    }
    setTickClockSources(nullptr, nullptr);
    SleepAwareClock::start();
}

} // namespace
} // namespace ql

namespace ql {
namespace {

// The kept int B reaches the keychain only once the account information exists (made by start), and a
// pause outside the home keeps neither value there.
TEST(GameInstanceTest, TheKeptValuesReachTheKeychainOnlyWithTheAccount) {
    MemoryKeychain keychain;
    setKeychain(&keychain);
    {
        ModeLog log;
        Loop loop(log);
        AccountInfo::destroy();
        loop.game.setSavedValueB(5);
        EXPECT_EQ(loop.game.savedValueB(), 5);
        EXPECT_FALSE(keychainEntryExists(String("savedValueB")));
        loop.driver->runFixedStep(1, 1.0f / 60.0f); // started: the loading mode, with the account information
        ASSERT_NE(AccountInfo::get(), nullptr);
        loop.game.setSavedValueB(6);
        EXPECT_STREQ(readKeychainEntry(String("savedValueB")).c_str(), "6");
        loop.game.setSavedValueA(3);
        loop.game.setPaused(true);
        EXPECT_FALSE(keychainEntryExists(String("savedValueA")));
    }
    setKeychain(nullptr);
}

} // namespace
} // namespace ql

namespace ql {
namespace {

std::string gCrashReportUser;

// The application base installs the value map and steps the 3D debug overlay's registry in refreshVisuals;
// as it goes the registry is emptied and the map deleted.
TEST(GameInstanceTest, TheApplicationBaseStepsTheDebugOverlayAndClearsItAsItGoes) {
    struct Counting final : IFrameStep {
        void frameStep(float dt) override { total += dt; }
        float total = 0.0f;
    } overlay;
    {
        GameInstance game;
        ASSERT_NE(globalValueMap(), nullptr);
        EXPECT_FLOAT_EQ(globalValueMap()->maxLoadFactor(), 1.0f);
        EXPECT_TRUE(debugOverlayRegistry().add(&overlay));
        EXPECT_FALSE(debugOverlayRegistry().add(&overlay)) << "once per object";
        game.Application::refreshVisuals(0.25f);
        game.Application::refreshVisuals(0.5f);
        EXPECT_FLOAT_EQ(overlay.total, 0.75f);
    }
    EXPECT_EQ(debugOverlayRegistry().size(), 0u);
    EXPECT_EQ(globalValueMap(), nullptr);
}

// The game instance steps the two registries of battle visuals instead, in order; the debug overlay's
// registry is the base's alone.
TEST(GameInstanceTest, TheGameStepsBothBattleVisualRegistries) {
    std::vector<std::string> steps;
    struct Named final : IFrameStep {
        Named(std::vector<std::string>& log, std::string name) : log(log), name(std::move(name)) {}
        void frameStep(float dt) override { log.push_back(name + " " + std::to_string(static_cast<int>(dt * 100))); }
        std::vector<std::string>& log;
        std::string name;
    } first(steps, "first"), second(steps, "second"), overlay(steps, "overlay");
    GameInstance game;
    ASSERT_TRUE(battleVisualRegistry(1).add(&second));
    ASSERT_TRUE(battleVisualRegistry(0).add(&first));
    ASSERT_TRUE(debugOverlayRegistry().add(&overlay));
    game.refreshVisuals(0.25f);
    battleVisualRegistry(0).remove(&first);
    game.refreshVisuals(0.5f);
    battleVisualRegistry(1).remove(&second);
    game.refreshVisuals(0.75f);
    debugOverlayRegistry().remove(&overlay);
    EXPECT_EQ(steps, (std::vector<std::string>{"first 25", "second 25", "second 50"}));
}

// The configuration base starts from its reset state, and a copy starts from it too.
TEST(GameConfigTest, TheBaseStartsResetAndACopyTakesNoneOfItsValues) {
    setScreenSize(2048, 1536);
    GameConfig config;
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(config.baseInt(i), 0);
        EXPECT_TRUE(config.baseText(i).isEmpty());
    }
    EXPECT_TRUE(config.baseTexts().empty());
    config.setBaseInt(2, 7);
    config.setBaseText(1, String("name"));
    config.addBaseText(String("a"));
    config.setBaseInt(4, 9); // outside: ignored
    EXPECT_EQ(config.baseInt(2), 7);
    EXPECT_EQ(config.baseInt(4), 0);
    EXPECT_STREQ(config.baseText(1).c_str(), "name");
    EXPECT_TRUE(config.baseText(-1).isEmpty());
    EXPECT_EQ(config.baseTexts().size(), 1u);
    const GameConfig copy(config);
    EXPECT_EQ(copy.baseInt(2), 0);
    EXPECT_TRUE(copy.baseText(1).isEmpty());
    EXPECT_TRUE(copy.baseTexts().empty());
    EXPECT_FLOAT_EQ(copy.scaledHeightA(), 40.0f); // its own values are copied
    setScreenSize(0, 0);
}

// The configuration's values: fixed ones, the two scaled heights from the screen's height at the time
// they are asked, and the delegate's forwarded value (0 without a delegate).
TEST(GameConfigTest, TheValuesTableWithTheScreenHeightAndTheDelegate) {
    GameConfig config;
    EXPECT_FLOAT_EQ(config.configA(), 0.8f);
    EXPECT_FLOAT_EQ(config.configB(), 21.0f);
    EXPECT_FLOAT_EQ(config.configC(), 0.3f);
    EXPECT_FLOAT_EQ(config.configD(), 1.0f);
    EXPECT_FLOAT_EQ(config.configE(), 1.3f);
    EXPECT_FLOAT_EQ(config.frameRate(), 60.0f);
    EXPECT_EQ(config.configG(), 0);
    const struct {
        int height;
        float scaled;
    } heights[] = {{0, 0.0f}, {768, 20.0f}, {640, 640.0f / 768.0f * 20.0f}, {1536, 40.0f}};
    for (const auto& h : heights) {
        setScreenSize(1024, h.height);
        EXPECT_FLOAT_EQ(config.scaledHeightA(), h.scaled) << h.height;
        EXPECT_FLOAT_EQ(config.scaledHeightB(), h.scaled) << h.height;
    }
    setScreenSize(0, 0);
    struct Forwarding final : ConfigBase {
        float configA() const override { return 2.0f; }
        float configB() const override { return 3.0f; }
        float forwardedValue() const override { return 7.5f; }
    } forwarding;
    GameConfig plain;
    EXPECT_FLOAT_EQ(config.forwardedValue(), 0.0f) << "no delegate";
    config.setDelegate(&plain);
    EXPECT_FLOAT_EQ(config.forwardedValue(), 0.0f) << "a delegate without one of its own";
    plain.setDelegate(&forwarding);
    EXPECT_FLOAT_EQ(config.forwardedValue(), 7.5f) << "the delegate's own forwarded value, not its configA";
    config.setDelegate(&forwarding);
    EXPECT_FLOAT_EQ(config.forwardedValue(), 7.5f);
}

// A chain of delegates that loops answers 0 where it comes back, instead of asking round the loop until
// the stack runs out; a chain that leaves the loop's members still reaches its end's value.
TEST(GameConfigTest, ADelegateLoopAnswersZeroAndEndsTheChain) {
    // A configuration of another kind that asks the next one in the chain.
    struct Relay final : ConfigBase {
        float configA() const override { return 0.0f; }
        float configB() const override { return 0.0f; }
        float forwardedValue() const override { return next != nullptr ? next->forwardedValue() : 0.0f; }
        const ConfigBase* next = nullptr;
    };
    struct Valued final : ConfigBase {
        float configA() const override { return 0.0f; }
        float configB() const override { return 0.0f; }
        float forwardedValue() const override { return 4.0f; }
    } valued;
    GameConfig a;
    GameConfig b;
    Relay relay;
    const struct {
        const char* name;
        const ConfigBase* aTo;
        const ConfigBase* bTo;
        const ConfigBase* relayTo;
        float expected;
    } cases[] = {
        {"a -> a", &a, nullptr, nullptr, 0.0f},
        {"a -> b -> a", &b, &a, nullptr, 0.0f},
        {"a -> relay -> b -> relay (a loop below a)", &relay, &relay, &b, 0.0f},
        {"a -> relay -> a (through another kind)", &relay, nullptr, &a, 0.0f},
        {"a -> b -> relay -> valued", &b, &relay, &valued, 4.0f},
    };
    for (const auto& c : cases) {
        a.setDelegate(c.aTo);
        b.setDelegate(c.bTo);
        relay.next = c.relayTo;
        EXPECT_FLOAT_EQ(a.forwardedValue(), c.expected) << c.name;
        // Asked again, the chain answers the same: nothing of the first walk is left behind.
        EXPECT_FLOAT_EQ(a.forwardedValue(), c.expected) << c.name;
    }
    a.setDelegate(&valued);
    EXPECT_FLOAT_EQ(a.forwardedValue(), 4.0f) << "after the loops, a plain delegate";
}

// The id the game logs in as names the crash reports through the shell's sink, as the same text the
// game keeps for them.
TEST(GameInstanceTest, ThePlayerIdNamesTheCrashReportsUser) {
    setCrashReportUserSink([](const String& user) { gCrashReportUser = user.c_str(); });
    GameInstance game;
    game.setPlayerId(std::make_unique<LongId>(7, 4241));
    EXPECT_EQ(gCrashReportUser, game.userIdText().c_str());
    EXPECT_FALSE(gCrashReportUser.empty());
    game.setDeveloperByte(5);
    game.setPlayerId(std::make_unique<LongId>(8, 1));
    EXPECT_EQ(gCrashReportUser, game.userIdText().c_str());
    EXPECT_EQ(game.developerByte(), 0) << "another player's id clears the developer byte";
    game.setDeveloperByte(5);
    game.setPlayerId(std::make_unique<LongId>(8, 1));
    EXPECT_EQ(game.developerByte(), 5) << "the same id keeps it";
    game.requestRestart();
    EXPECT_EQ(game.developerByte(), 5) << "a restart clears it only with the developer options on";
    setCrashReportUserSink(nullptr);
}

// Before the log-in, the account stored for the server in use names the crash reports from the start.
TEST(GameInstanceTest, TheStoredAccountNamesTheCrashReportsFromTheStart) {
    struct StoredAccountSession final : GameSession {
        bool storedAccountId(LongId& id) const override {
            id = LongId(7, 4241);
            return true;
        }
    };
    setCrashReportUserSink([](const String& user) { gCrashReportUser = user.c_str(); });
    for (const bool stored : {false, true}) {
        gCrashReportUser.clear();
        GameInstance game;
        if (stored) {
            game.setSession(std::make_unique<StoredAccountSession>());
        }
        game.start(nullptr);
        EXPECT_EQ(gCrashReportUser, stored ? GameInstance::crashReportUserText(LongId(7, 4241)).c_str() : "")
            << stored;
    }
    setCrashReportUserSink(nullptr);
}

} // namespace
} // namespace ql

namespace ql {
namespace {

// The start makes the event tracker (the real one only with advertising tracking on) and reports the
// start to it; a restart keeps it, the game's end deletes it.
TEST(GameInstanceTest, TheStartTellsTheEventTrackerWhichARestartKeeps) {
    for (const bool tracking : {false, true}) {
        destroyEventTracker();
        {
            ModeLog log;
            Loop loop(log);
            loop.game.setTrackingEnabled(tracking);
            loop.driver->runFixedStep(1, 1.0f / 60.0f);
            EventTracker* tracker = getEventTracker();
            ASSERT_NE(tracker, nullptr);
            EXPECT_EQ(tracker->isActive(), tracking);
            EXPECT_EQ(tracker->eventsReported(), tracking ? 1 : 0);
            EXPECT_STREQ(tracker->lastEvent().c_str(), tracking ? event_tracker::kStartEventName : "");
            loop.game.requestRestart();
            loop.driver->runFixedStep(1, 1.0f / 60.0f);
            EXPECT_EQ(loop.game.restartCount(), 1);
            EXPECT_EQ(getEventTracker(), tracker);
        }
        EXPECT_EQ(getEventTracker(), nullptr) << tracking;
    }
}

} // namespace
} // namespace ql

namespace ql {
namespace {

// The start's sound settings: each volume from its entry (100 without one or for one out of range) and,
// for each, whether its entry exists at all.
TEST(GameLoopTest, TheSoundSettingsReadBothVolumesAndWhetherTheirEntriesExist) {
    struct Case {
        const char* music; // null: no entry
        const char* sound;
        int32_t musicVolume;
        int32_t soundVolume;
    };
    const Case cases[] = {{nullptr, nullptr, 100, 100}, {"30", nullptr, 30, 100}, {nullptr, "0", 100, 0},
                          {"x", "101", 100, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.music ? c.music : "-") + "/" + (c.sound ? c.sound : "-"));
        MemoryKeychain keychain;
        setKeychain(&keychain);
        if (c.music != nullptr) {
            writeKeychainEntry(String(SoundSettings::kMusicVolumeKey), String(c.music));
        }
        if (c.sound != nullptr) {
            writeKeychainEntry(String(SoundSettings::kSoundVolumeKey), String(c.sound));
        }
        const SoundSettings& settings = createSoundSettings();
        EXPECT_EQ(settings.musicVolume, c.musicVolume);
        EXPECT_EQ(settings.soundVolume, c.soundVolume);
        EXPECT_EQ(settings.musicVolumeStored, c.music != nullptr);
        EXPECT_EQ(settings.soundVolumeStored, c.sound != nullptr);
        destroySoundSettings();
        setKeychain(nullptr);
    }
}

// The pause silences the game only while the player's stored sound volume is on (an entry that is not a
// volume reads as the full one), and only when the pause handles the volume; the resume brings the master
// volume back to what the music played at when the game was paused, not to the full volume.
TEST(GameLoopTest, ThePauseSilencesTheGameAndTheResumeRestoresTheMusicVolume) {
    struct Case {
        const char* stored; // null: no entry
        bool handleVolume;
        bool silenced;
    };
    const Case cases[] = {{nullptr, true, true}, {"0", true, false},  {"40", true, true},
                          {"abc", true, true},   {"400", true, true}, {nullptr, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "none");
        MemoryKeychain keychain;
        setKeychain(&keychain);
        if (c.stored != nullptr) {
            writeKeychainEntry(String(SoundSettings::kSoundVolumeKey), String(c.stored));
        }
        {
            ModeLog log;
            Loop loop(log);
            loop.driver->runFixedStep(1, 1.0f / 60.0f);
            ASSERT_NE(getAudioEngine(), nullptr);
            ASSERT_NE(getSoundSettings(), nullptr);
            // The music is ducked to half when the player leaves (and no track plays: its level is 0).
            SoundManager::instance().startVolumeFade(0.5f, 0.5f, 0.0f);
            SoundManager::instance().update(0.0f);
            const float musicAtPause = SoundManager::instance().currentMusicVolume();
            ASSERT_LT(musicAtPause, 1.0f);
            loop.game.applyPause(true, true, c.handleVolume);
            EXPECT_EQ(getAudioEngine()->masterVolume(), c.silenced ? 0.0f : 1.0f);
            EXPECT_EQ(loop.game.savedMusicVolume(), c.silenced ? musicAtPause : 1.0f);
            loop.game.applyPause(false, true, c.handleVolume);
            EXPECT_EQ(getAudioEngine()->masterVolume(), c.silenced ? musicAtPause : 1.0f);
        }
        EXPECT_EQ(getSoundSettings(), nullptr);
        setKeychain(nullptr);
    }
}

} // namespace
} // namespace ql

namespace ql {
namespace {

// What the game's particle-effect library went through: made (and loaded) and deleted, in order.
std::vector<std::string> gParticleLibraryLife;

// The start makes the library through the program's maker; a restart deletes it before making the next;
// the game's end deletes the last one.
TEST(GameInstanceTest, TheStartAndEveryRestartLoadAParticleLibraryThatGoesWithTheGame) {
    gParticleLibraryLife.clear();
    {
        ModeLog log;
        Loop loop(log);
        int made = 0;
        loop.game.setParticleLibraryMaker([&made]() -> std::shared_ptr<void> {
            const int number = ++made;
            gParticleLibraryLife.push_back("made " + std::to_string(number));
            return std::shared_ptr<void>(new int(number), [](void* library) {
                gParticleLibraryLife.push_back("deleted " + std::to_string(*static_cast<int*>(library)));
                delete static_cast<int*>(library);
            });
        });
        EXPECT_EQ(loop.game.particleLibrary(), nullptr); // nothing before the first frame's start
        loop.driver->runFixedStep(2, 1.0f / 60.0f);
        ASSERT_NE(loop.game.particleLibrary(), nullptr);
        EXPECT_EQ(gParticleLibraryLife, (std::vector<std::string>{"made 1"}));
        loop.game.requestRestart();
        loop.driver->runFixedStep(1, 1.0f / 60.0f);
        EXPECT_EQ(loop.game.restartCount(), 1);
        EXPECT_EQ(loop.game.particleLibraryLoads(), 2);
        EXPECT_EQ(gParticleLibraryLife, (std::vector<std::string>{"made 1", "deleted 1", "made 2"}));
    }
    EXPECT_EQ(gParticleLibraryLife, (std::vector<std::string>{"made 1", "deleted 1", "made 2", "deleted 2"}));
}

// The crash reporter is started by the game's start, before anything else of it, and only once: a restart
// does not start it again.
TEST(GameInstanceTest, TheStartBeginsWithTheCrashReporterOnce) {
    static int starts = 0;
    static bool startedBeforeTheGame = false;
    starts = 0;
    setCrashReporterStarter([] {
        ++starts;
        startedBeforeTheGame = GameInstance::current() == nullptr || !GameInstance::current()->isStarted();
        return true;
    });
    {
        ModeLog log;
        Loop loop(log);
        EXPECT_EQ(starts, 0);
        loop.driver->runFixedStep(1, 1.0f / 60.0f);
        EXPECT_EQ(starts, 1);
        EXPECT_TRUE(startedBeforeTheGame);
        loop.game.requestRestart();
        loop.driver->runFixedStep(1, 1.0f / 60.0f);
        EXPECT_EQ(loop.game.restartCount(), 1);
        EXPECT_EQ(starts, 1);
    }
    setCrashReporterStarter(nullptr);
}

} // namespace
} // namespace ql

namespace ql {
namespace {

// The audio engine the start made goes with the game; one the program made before the game stays.
TEST(GameInstanceTest, TheAudioEngineTheStartMadeGoesWithTheGame) {
    for (const bool madeBefore : {false, true}) {
        destroyGameAudioEngine();
        AudioEngine* before = madeBefore ? createGameAudioEngine() : nullptr;
        {
            ModeLog log;
            Loop loop(log);
            loop.driver->runFixedStep(1, 1.0f / 60.0f);
            ASSERT_NE(getAudioEngine(), nullptr);
            EXPECT_EQ(getAudioEngine() == before, madeBefore);
        }
        EXPECT_EQ(getAudioEngine(), before) << madeBefore;
    }
    destroyGameAudioEngine();
}

} // namespace
} // namespace ql
