// The loading screen's message popup and maintenance countdown: display objects on the stage, one message
// popup gathering the messages that follow, retries only while no message forbids them.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "../files/ContentTestSupport.h"
#include "LanguageTestSupport.h"
#include "app/GameInstance.h"
#include "ui/ClipFile.h"
#include "data/ResourceRegistry.h"
#include "app/InformationPanel.h"
#include "app/LoadingMode.h"
#include "app/MaintenancePopup.h"
#include "app/SystemAlerts.h"
#include "core/Time.h"
#include "SteppedTickClock.h"
#include "TestSupport.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/DataTables.h"
#include "data/rows/DataTable09.h"
#include "data/rows/Table03Data.h"
#include "files/DownloadManager.h"
#include "files/VirtualFileSystem.h"
#include "app/ModeManager.h"
#include "ui/ConnectionPopup.h"
#include "ui/PopupManager.h"
#include "ui/Stage.h"

namespace ql {
namespace {

bool popupOnStage(const DisplayObject* object, Stage& stage) {
    return object != nullptr && object->getParent() == &stage.root();
}

// Whether the stage's root holds the object, by address only (the object may be gone).
bool stageHolds(Stage& stage, const void* object) {
    for (int i = 0; i < stage.root().getNumChildren(); ++i) {
        if (stage.root().getChildAt(i) == object) {
            return true;
        }
    }
    return false;
}

// Frames of 50 ms making up `seconds` of frame time.
// With a clock, each frame also moves it on by its 50 ms.
void runLoadingFrames(LoadingMode& mode, float seconds, test::SteppedTickClock* clock = nullptr) {
    const int frames = static_cast<int>(seconds * 20.0f + 0.5f);
    for (int i = 0; i < frames; ++i) {
        if (clock != nullptr) {
            clock->advance(0.05);
        }
        mode.loadStep(0.05f);
    }
}

TEST(LoadingModePopups, LaterMessagesJoinTheOnePopupAndAPlainMessageStopsTheRetries) {
    GameInstance game;
    game.start(nullptr);
    Stage& stage = *game.getStage();
    {
        LoadingMode mode(nullptr);
        mode.requestErrorPopup(7, 3);
        EXPECT_TRUE(mode.messagePending());
        EXPECT_EQ(mode.messageCode(), 7);
        EXPECT_FALSE(mode.retryBlocked());
        EXPECT_EQ(mode.messagePopup(), nullptr) << "shown at the next frame, not when asked for";
        mode.loadStep(0.05f);
        ConnectionPopup* popup = mode.messagePopup();
        ASSERT_NE(popup, nullptr);
        EXPECT_TRUE(popupOnStage(popup, stage));
        EXPECT_FALSE(mode.messagePending());
        ASSERT_EQ(mode.messageRecords().size(), 1u);
        EXPECT_EQ(mode.messageRecords()[0].code, 7);
        EXPECT_EQ(mode.messageRecords()[0].kind, 3);

        // The first retry comes 30 s after the popup showed (the frames after the one that made it; their
        // float times add up a hair short of 30 s, hence one frame more), the next one 30 to 40 s later.
        runLoadingFrames(mode, 29.0f);
        EXPECT_NEAR(mode.retryTimer(), 1.0f, 0.06f);
        runLoadingFrames(mode, 1.05f);
        EXPECT_GE(mode.retryTimer(), 29.9f);
        EXPECT_LT(mode.retryTimer(), 40.0f);

        mode.requestMessagePopup(String("The server is busy"));
        EXPECT_TRUE(mode.retryBlocked());
        mode.loadStep(0.05f);
        EXPECT_EQ(mode.messagePopup(), popup) << "a second message goes to the popup already up";
        ASSERT_EQ(mode.messageRecords().size(), 2u);
        EXPECT_EQ(mode.messageRecords()[1].kind, 2);
        EXPECT_TRUE(mode.messageRecords()[1].retryBlocked);
        EXPECT_STREQ(mode.messageRecords()[1].text.c_str(), "The server is busy");
        const float timer = mode.retryTimer();
        runLoadingFrames(mode, 45.0f);
        EXPECT_FLOAT_EQ(mode.retryTimer(), timer) << "no automatic retry under a plain message";

        mode.leave();
        EXPECT_EQ(mode.messagePopup(), nullptr);
        EXPECT_FALSE(stageHolds(stage, popup)) << "the popup left the stage with the mode (and is gone)";
    }
}

// The notices go on downloading behind the message popup: each frame with the popup up steps the download
// manager, so its downloads finish there; without the popup the loading screen's frames leave it alone.
TEST(LoadingModePopups, TheNoticesDownloadBehindTheMessagePopup) {
    test::ContentFixture fixture;
    ASSERT_TRUE(fixture.server.isRunning()) << fixture.server.error();
    fixture.server.serveFile("/n/notices.json", R"({"notices": {"default": {"version": 1, "level": 1}}})");
    GameInstance game;
    game.start(nullptr);
    NoticeSources sources;
    sources.baseUrls[0] = String(fixture.server.url("/n/").c_str());
    sources.temporaryDirectory = fixture.caches;
    for (const bool popupUp : {false, true}) {
        SCOPED_TRACE(popupUp ? "popup up" : "no popup");
        DownloadManager* downloads = DownloadManager::create(sources);
        LoadingMode mode(nullptr);
        if (popupUp) {
            mode.requestErrorPopup(7, 3);
        }
        downloads->startDownloads(false);
        ASSERT_TRUE(downloads->isStarted());
        for (int frame = 0; frame < 400 && downloads->isStarted(); ++frame) {
            mode.loadStep(0.05f);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_EQ(downloads->isStarted(), !popupUp);
        mode.leave();
    }
    DownloadManager::destroy();
}

// Each later message is shown on the popup already up (its message changes), and the popup's current
// message decides whether the connection is retried by itself. Every record is the popup's error: the
// error title, and the record's own text as the message (none for an error record).
TEST(LoadingModePopups, ALaterMessageShowsOnThePopupAlreadyUp) {
    GameInstance game;
    game.start(nullptr);
    LoadingMode mode(nullptr);
    mode.requestErrorPopup(7, 3);
    mode.loadStep(0.05f);
    ConnectionPopup* popup = mode.messagePopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_STREQ(popup->errorText().c_str(), "");
    EXPECT_STREQ(popup->baseTitle().c_str(), connection_popup::kBaseTitles[1][1]);
    const struct {
        bool plain;
        int code;
        const char* shown;
        bool retries;
    } steps[] = {{false, 9, "", true}, {true, 0, "The server is busy", false}, {false, 11, "", true}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.code);
        if (step.plain) {
            mode.requestMessagePopup(String(step.shown));
        } else {
            mode.requestErrorPopup(step.code, 3);
        }
        mode.loadStep(0.05f);
        ASSERT_EQ(mode.messagePopup(), popup) << "no second popup";
        EXPECT_FALSE(mode.messagePending());
        EXPECT_STREQ(popup->errorText().c_str(), step.shown);
        EXPECT_STREQ(popup->baseTitle().c_str(), connection_popup::kBaseTitles[1][1]);
        const float before = mode.retryTimer();
        runLoadingFrames(mode, 1.0f);
        EXPECT_EQ(mode.retryTimer() < before, step.retries);
    }
}

// The popups exist from the loading steps on: before, the accessor gives null (asking makes none); the
// loading mode makes the manager as it enters, and entering again keeps it.
TEST(LoadingModePopups, TheLoadingStepsMakeThePopupManager) {
    GameInstance game;
    game.start(nullptr);
    PopupManager::destroyInstance();
    EXPECT_EQ(getPopupManager(), nullptr);
    EXPECT_EQ(getPopupManager(), nullptr);
    LoadingMode mode(nullptr);
    mode.enter();
    PopupManager* made = getPopupManager();
    ASSERT_NE(made, nullptr);
    mode.leave();
    mode.enter();
    EXPECT_EQ(getPopupManager(), made);
}

// An asked-for information panel is made at the next frame over the whole usable screen; from then on the
// frames only update it: a message asked for meanwhile waits.
TEST(LoadingModePopups, TheInformationPanelCoversTheScreenAndHoldsEverythingElse) {
    GameInstance game;
    game.start(nullptr);
    Stage& stage = *game.getStage();
    LoadingMode mode(nullptr);
    mode.requestInformationPanel();
    EXPECT_EQ(mode.panel(), nullptr) << "made at the next frame";
    mode.requestErrorPopup(7, 3);
    mode.loadStep(0.05f);
    InformationPanel* panel = mode.panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(mode.panelRequested());
    EXPECT_TRUE(popupOnStage(panel, stage));
    float width = 0.0f;
    float height = 0.0f;
    PopupManager::usableScreen(width, height);
    EXPECT_EQ(panel->width(), width);
    EXPECT_EQ(panel->height(), height);
    EXPECT_EQ(panel->shownSeconds(), 0.0f) << "the frame that makes it does not update it";
    runLoadingFrames(mode, 1.0f);
    EXPECT_NEAR(panel->shownSeconds(), 1.0f, 1e-4f);
    EXPECT_EQ(mode.messagePopup(), nullptr) << "nothing else of the screen runs under the panel";
    EXPECT_TRUE(mode.messagePending());
    mode.leave();
    EXPECT_EQ(mode.panel(), nullptr);
    EXPECT_FALSE(stageHolds(stage, panel));
}

// The panel and both popups take their parts from the loading screen's clip file: the frame that makes one
// of them loads the file first when it is not loaded.
TEST(LoadingModePopups, ThePanelAndThePopupsLoadTheLoadingScreensClipFileAsTheyAreMade) {
    struct Case {
        const char* label;
        std::function<void(LoadingMode&)> request;
        std::function<bool(const LoadingMode&)> made;
    };
    const Case cases[] = {
        {"information panel", [](LoadingMode& m) { m.requestInformationPanel(); },
         [](const LoadingMode& m) { return m.panel() != nullptr; }},
        {"error popup", [](LoadingMode& m) { m.requestErrorPopup(7, 3); },
         [](const LoadingMode& m) { return m.messagePopup() != nullptr; }},
        {"message popup", [](LoadingMode& m) { m.requestMessagePopup(String("Hello")); },
         [](const LoadingMode& m) { return m.messagePopup() != nullptr; }},
        {"maintenance countdown", [](LoadingMode& m) { m.requestMaintenance(String("Maintenance"), 30, String()); },
         [](const LoadingMode& m) { return m.maintenancePopup() != nullptr; }},
    };
    VirtualFileSystem::instance()->setPrimary(test::sourcePath("content"));
    registerClipFileKind();
    GameInstance game;
    game.start(nullptr);
    ResourceRegistry& registry = ResourceRegistry::instance();
    const std::string file(LoadingMode::kPopupClipFile);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        unloadResource(file);
        ASSERT_FALSE(registry.hasFile(file));
        LoadingMode mode(nullptr);
        c.request(mode);
        EXPECT_FALSE(registry.hasFile(file)) << "nothing is loaded before the frame";
        mode.loadStep(0.05f);
        ASSERT_TRUE(c.made(mode));
        EXPECT_TRUE(registry.hasFile(file));
        EXPECT_NE(registry.getPayload(file), nullptr) << "and loaded";
    }
}

// A parked address is opened by the message popup's frame only with its flag at 1, and then forgotten;
// with another flag it stays parked.
TEST(LoadingModePopups, TheMessagePopupsFrameOpensAParkedAddressWhoseFlagIs1) {
    GameInstance game;
    std::vector<std::string> opened;
    game.setLinkHandler([&](const String& url, const String&) { opened.push_back(url.c_str()); });
    game.start(nullptr);
    LoadingMode mode(nullptr);
    setLoadingPendingAddress(String("https://www.qlgame.example/status"), 2);
    mode.loadStep(0.05f);
    EXPECT_TRUE(hasLoadingPendingAddress()) << "no popup: nothing opens";
    mode.requestErrorPopup(7, 3);
    mode.loadStep(0.05f);
    mode.loadStep(0.05f);
    EXPECT_TRUE(opened.empty()) << "flag 2 does not open";
    EXPECT_TRUE(hasLoadingPendingAddress());
    setLoadingPendingAddress(String("https://www.qlgame.example/status"), 1);
    mode.loadStep(0.05f);
    EXPECT_EQ(opened, (std::vector<std::string>{"https://www.qlgame.example/status"}));
    EXPECT_FALSE(hasLoadingPendingAddress());
    mode.loadStep(0.05f);
    EXPECT_EQ(opened.size(), 1u);
}

// A text message alone: the popup is plain, its error is the message record (the error title, and the
// download manager told of an error), and its message is the record's text.
TEST(LoadingModePopups, APlainMessageAloneShowsItsTextWithoutRetrying) {
    GameInstance game;
    game.start(nullptr);
    DownloadManager* downloads = DownloadManager::create(NoticeSources{});
    ASSERT_FALSE(downloads->hasError());
    LoadingMode mode(nullptr);
    mode.requestMessagePopup(String("Please update the game"));
    mode.loadStep(0.05f);
    ASSERT_NE(mode.messagePopup(), nullptr);
    EXPECT_TRUE(mode.messagePopup()->isPlain());
    EXPECT_STREQ(mode.messagePopup()->errorText().c_str(), "Please update the game");
    EXPECT_STREQ(mode.messagePopup()->baseTitle().c_str(), connection_popup::kBaseTitles[1][1]);
    EXPECT_TRUE(downloads->hasError());
    runLoadingFrames(mode, 60.0f);
    EXPECT_FLOAT_EQ(mode.retryTimer(), LoadingMode::kFirstRetrySeconds);
    mode.leave();
    DownloadManager::destroy();
}

TEST(LoadingModePopups, AClosedPopupMakesWayForANewOneAtTheNextMessage) {
    GameInstance game;
    game.start(nullptr);
    LoadingMode mode(nullptr);
    mode.requestErrorPopup(4, 3);
    mode.loadStep(0.05f);
    ConnectionPopup* first = mode.messagePopup();
    ASSERT_NE(first, nullptr);
    runLoadingFrames(mode, 25.0f);
    ASSERT_LT(mode.retryTimer(), 6.0f);
    first->close();
    runLoadingFrames(mode, 3.0f); // the close runs out
    mode.requestErrorPopup(5, 3);
    mode.loadStep(0.05f);
    ASSERT_NE(mode.messagePopup(), nullptr);
    EXPECT_FLOAT_EQ(mode.retryTimer(), LoadingMode::kFirstRetrySeconds)
        << "the new popup waits the first 30 s again before it retries";
    EXPECT_FALSE(mode.messagePopup()->isFinished());
    EXPECT_EQ(mode.messageRecords().size(), 2u);
    EXPECT_EQ(mode.messagePopup()->getParent(), &game.getStage()->root());
}

TEST(LoadingModePopups, TheMaintenanceCountdownShowsItsTextsAndStaysAtNoTimeLeftWhenItEnds) {
    test::SteppedTickClock clock;
    GameInstance game;
    game.start(nullptr);
    Stage& stage = *game.getStage();
    LoadingMode mode(nullptr);
    mode.requestMaintenance(String("Maintenance"), 3, String("We are back soon"));
    EXPECT_TRUE(mode.maintenancePending());
    runLoadingFrames(mode, 0.05f, &clock);
    MaintenancePopup* popup = mode.maintenancePopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popupOnStage(popup, stage));
    EXPECT_FALSE(mode.maintenancePending());
    EXPECT_STREQ(popup->titleLine().c_str(), "Maintenance");
    EXPECT_STREQ(popup->textLine().c_str(), "We are back soon");
    EXPECT_EQ(popup->remaining(), 2) << "whole seconds left, truncated";
    EXPECT_EQ(popup->timeLine(), formatTimeSpan(2));

    // A newer notice updates the record of the popup already up.
    runLoadingFrames(mode, 0.5f, &clock);
    const int64_t before = getTimeTicks();
    mode.requestMaintenance(String("Longer maintenance"), 10, String());
    EXPECT_GE(mode.maintenanceStart(), before) << "the countdown starts when it is asked for";
    EXPECT_LE(mode.maintenanceStart(), getTimeTicks());
    runLoadingFrames(mode, 0.05f, &clock);
    EXPECT_EQ(mode.maintenancePopup(), popup);
    ASSERT_NE(popup->record(), nullptr);
    EXPECT_STREQ(popup->titleLine().c_str(), "Longer maintenance");
    EXPECT_EQ(popup->remaining(), 9);
    EXPECT_EQ(popup->timeLine(), formatTimeSpan(9));
    runLoadingFrames(mode, 1.9f, &clock);
    EXPECT_EQ(popup->remaining(), 8);
    EXPECT_EQ(popup->timeLine(), formatTimeSpan(8));
    EXPECT_EQ(popup->remaining(), mode.maintenanceRemaining());

    runLoadingFrames(mode, 9.5f, &clock);
    EXPECT_EQ(mode.maintenancePopup(), popup) << "the countdown ran out and stays up";
    EXPECT_TRUE(popupOnStage(popup, stage));
    EXPECT_EQ(mode.maintenanceRemaining(), 0);
    EXPECT_EQ(popup->remaining(), 0);
    EXPECT_EQ(popup->timeLine(), formatTimeSpan(0));
}

// The countdown runs on the monotonic clock: time that passes without frames (the game paused, one long
// frame) counts as much as frame time, and the popup shows what is left by that clock.
TEST(LoadingModePopups, TheMaintenanceCountdownCountsTheTimeBetweenFrames) {
    test::SteppedTickClock clock;
    GameInstance game;
    game.start(nullptr);
    LoadingMode mode(nullptr);
    mode.requestMaintenance(String("Maintenance"), 60, String());
    mode.loadStep(0.05f);
    MaintenancePopup* popup = mode.maintenancePopup();
    ASSERT_NE(popup, nullptr);
    clock.advance(45.0); // 45 s without a frame
    mode.loadStep(0.05f);
    EXPECT_EQ(mode.maintenanceRemaining(), 14);
    EXPECT_EQ(popup->remaining(), 14);
    EXPECT_EQ(popup->timeLine(), formatTimeSpan(14));
    clock.advance(15.0);
    mode.loadStep(0.05f);
    EXPECT_EQ(mode.maintenanceRemaining(), 0) << "the countdown ran out with the clock, not the frames";
    EXPECT_EQ(popup->remaining(), 0);
}

// Over the sample data set: a maintenance refusal met in the loading mode is the loading screen's own
// countdown only while table 9's MaintenanceInLoading row is on and the download manager exists; else alert 6.
TEST(LoadingModePopups, AMaintenanceRefusalInLoadingIsTheScreensOwnOnlyWithTheSettingAndTheDownloadManager) {
    registerAllDataClasses();
    VirtualFileSystem::instance()->setPrimary(test::sourcePath("content"));
    if (DataTable09::getRegistered() == nullptr) {
        ASSERT_TRUE(loadDataSet(String(test::sourcePath("content").c_str()), 0).ready);
    }
    Table03Data* row = DataTable09::getRegistered()->findSetting(String(kMaintenanceInLoadingSetting), false);
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->boolValue); // on in the sample
    ModeManager::setModeFactory(ModeKind::kLoading, [](ModeManager&) { return std::make_unique<LoadingMode>(nullptr); });
    const struct {
        bool setting;
        bool downloads;
        bool inLoading;
        bool screensOwn;
    } cases[] = {{true, true, true, true},
                 {false, true, true, false},
                 {true, false, true, false},
                 {true, true, false, false}};
    for (const auto& c : cases) {
        GameInstance game;
        game.setAlertPresenter([](const AlertTexts&) {});
        game.start(nullptr);
        // The start made the download manager; the cases without one take it away again.
        ASSERT_NE(DownloadManager::global(), nullptr);
        if (!c.downloads) {
            DownloadManager::destroy();
        }
        game.update(0.0f, 0.0f); // the loading mode comes up
        auto* loading = dynamic_cast<LoadingMode*>(game.modeManager()->getCurrentMode());
        ASSERT_NE(loading, nullptr);
        for (int frame = 0; frame < 500 && loading->screenState() != LoadingMode::kScreenShown; ++frame) {
            game.update(0.016f, 0.016f); // its base loads, a little each frame
        }
        ASSERT_EQ(loading->screenState(), LoadingMode::kScreenShown);
        // The loading mode makes the tables again when they are gone: the setting of the tables it left.
        row = DataTable09::getRegistered()->findSetting(String(kMaintenanceInLoadingSetting), false);
        ASSERT_NE(row, nullptr);
        row->boolValue = c.setting;
        game.showMaintenanceNotice(30, String("Maintenance"), c.inLoading);
        EXPECT_EQ(loading->maintenancePending(), c.screensOwn) << c.setting << c.downloads << c.inLoading;
        EXPECT_EQ(game.systemAlert().kind, c.screensOwn ? 0 : 6) << c.setting << c.downloads << c.inLoading;
        game.dismissSystemAlert();
        DownloadManager::destroy();
    }
    ModeManager::setModeFactory(ModeKind::kLoading, nullptr);
    // The last game's end may have taken its tables with it: the setting is looked up again.
    if (DataTable09* settings = DataTable09::getRegistered()) {
        if (Table03Data* last = settings->findSetting(String(kMaintenanceInLoadingSetting), false)) {
            last->boolValue = true;
        }
    }
    DataTables::unloadAll();
    VirtualFileSystem::instance()->reset();
}

using LoadingModeRetrySettingTest = test::LanguageTest;

TEST_F(LoadingModeRetrySettingTest, SettingsWithTheRetrySwitchOffLeaveTheErrorPopupWaitingForThePlayer) {
    ASSERT_TRUE(loadTables()); // the fixture's table 9 has LoadingRetries FALSE
    GameInstance game;
    game.start(nullptr);
    LoadingMode mode(nullptr);
    mode.requestErrorPopup(7, 3);
    mode.loadStep(0.05f);
    ASSERT_NE(mode.messagePopup(), nullptr);
    EXPECT_FALSE(mode.retryBlocked()) << "the message itself allows retries";
    runLoadingFrames(mode, 45.0f);
    EXPECT_FLOAT_EQ(mode.retryTimer(), LoadingMode::kFirstRetrySeconds);
}

TEST(MaintenancePopupTest, WithoutATitleItShowsTheMaintenanceMessageAndNeverCountsBelowZero) {
    MaintenancePopup popup;
    EXPECT_EQ(popup.remaining(), 0);
    EXPECT_TRUE(popup.timeLine().isEmpty());
    popup.setRecord(std::make_unique<MaintenanceRecord>(String(), 2, String("text")));
    EXPECT_EQ(popup.titleLine(), maintenanceMessage(2));
    popup.update(-5.0f); // a clock that went back changes nothing
    EXPECT_EQ(popup.remaining(), 2);
    popup.update(1.5f);
    EXPECT_EQ(popup.remaining(), 0);
    popup.update(10.0f);
    EXPECT_EQ(popup.remaining(), 0);
    EXPECT_EQ(popup.timeLine(), formatTimeSpan(0));
    popup.setRecord(std::make_unique<MaintenanceRecord>(String("t"), -30, String()));
    EXPECT_EQ(popup.remaining(), 0) << "a negative time from the server counts as none";
    popup.setRecord(std::make_unique<MaintenanceRecord>(String("t"), 5, String()));
    popup.setTimeLeft(4.5);
    EXPECT_EQ(popup.remaining(), 4);
    popup.setTimeLeft(1e9);
    EXPECT_EQ(popup.remaining(), 6) << "never more than a second past the record's time";
    popup.setTimeLeft(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(popup.remaining(), 0);
}

} // namespace
} // namespace ql
