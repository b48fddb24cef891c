#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>
#include <memory>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/ForegroundNotice.h"
#include "app/GameSession.h"
#include "app/ModeManager.h"
#include "app/NativeUi.h"
#include "app/ShellListeners.h"
#include "app/StoredActions.h"
#include "app/SystemAlerts.h"
#include "app/TouchDispatcher.h"
#include "core/LongId.h"
#include "core/String.h"
#include "port/web/WebView.h"
#include "render/RenderContextStack.h"
#include "ui/DisplayObject.h"

// The one application object of the game: started by the shell on the first frame, driven once per frame,
// told of the life-cycle events. It keeps the pause state, the game time and the touch dispatcher, makes
// and destroys the mode manager, restarts the game in place (soft restart) and decides whether a frame is
// rendered. Main thread only.

namespace ql {

class ClientEvent;
class GameData;
class Stage;
class StageRenderer;
class QLIDManager;
class FrameGraph;
class IScene3DContent;

class GameInstance : public Application,
                     public IShellQueryListener,
                     public IAlertListener,
                     public IConsentListener {
public:
    // Pauses shorter than this resume the ready play mode in place; longer ones restart the game.
    static constexpr double kResumeLimitMilliseconds = 60000.0;
    // A resume without that check (the account window's) hands the whole pause to the mode's catch-up.
    static constexpr int kGraceFrameLimit = 10;

    GameInstance();
    ~GameInstance() override;

    // The graphics detail level the views draw at: 0 low, 1 medium, 2 high.
    int32_t detailLevel = 2;
    // The two quality values the start takes from the device check (DeviceCheckOwner's results: the
    // device's and its memory's; -1 before the start).
    int32_t deviceQuality() const { return deviceQuality_; }
    int32_t memoryQuality() const { return memoryQuality_; }

    // The game instance of the process (made on first use); tests make their own.
    static GameInstance* getInstance();
    // The started game instance (the last one started and not yet deleted), or null.
    static GameInstance* current();
    // Deletes the process's game instance (the shell's release of the game).
    static void releaseInstance();

    // The server session (the default one has no network). Set before start.
    void setSession(std::unique_ptr<GameSession> session);
    GameSession& session() { return *session_; }
    // The account service's manager. The program may hand one over before the start; otherwise the start
    // makes one and configures it for the environment of the session's credential slot (unless a manager
    // is registered already, which stays its owner's). The game owns the one it holds, registers it as the
    // account service while it runs and deletes it at its end. Null before the start.
    void setAccountService(std::unique_ptr<QLIDManager> service);
    QLIDManager* accountService() const { return accountService_.get(); }

    bool start(const ConfigBase* config) override;
    void requestRestart() override;
    // The game reloads under another account (the account service's log-in, log-out or account error):
    // a restart, asked for until it ran.
    void requestReload();
    bool isReloadRequested() const { return reloadRequested_; }
    // The account service's window: none opens while accountWindowsBlocked is set; while one is open and
    // the game paused for it, serviceWindowOpen is set with its counter at 0; serviceResumeTicks is when the
    // game went on after the last one.
    bool accountWindowsBlocked = false;
    bool serviceWindowOpen = false;
    int serviceWindowCounter = 0;
    int64_t serviceResumeTicks = 0;
    // The account slot the game keeps for the service: -1 once the loading state reset an account slot
    // (its account forgotten), until the next start.
    int32_t accountSlotValue = 0;
    // The game's accounts are forgotten and the game starts over (the account service moved to another
    // environment).
    void resetAccountState();
    // Advances the game time, counts grace frames while paused, restarts when asked, runs the session's and
    // the mode manager's per-frame work.
    void update(float dt, float dt2) override;
    void render(CommandBuffer& commandBuffer, const std::shared_ptr<ql3dFramebuffer>& framebuffer) override;
    // Pausing is the application resigning active: presented web views close first. Resuming is the
    // application entering the foreground: the will-enter-foreground notification goes out first.
    void onPause(bool paused) override {
        if (paused) {
            WebView::applicationWillResignActive();
        } else {
            // Back from the background: the clock counts the sleep before the resume measures the pause.
            postWillEnterForeground();
        }
        setPaused(paused);
    }
    void setPaused(bool paused) override { applyPause(paused, true, true); }
    // Leaving for and coming back from the background: the pause, then the Kakao SDK is told (when the
    // bridge exists).
    void pause() override;
    void resume() override;
    float getFrameInterval() const override;
    // Once a frame, after the modes' update and before anything draws: joins the pose jobs the 3-D models
    // queued on the worker pool (through the installed finisher; nothing without one). The jobs joined.
    virtual int finishPendingPoses();
    using PoseFinisher = int (*)();
    static void setPoseFinisher(PoseFinisher finisher);
    bool onBackKey() override;
    // Steps every visual of the two battle-visual registries (the first, then the second).
    void refreshVisuals(float dt) override;
    void defaultSettings(SurfaceConfig& config) override;
    // Lays the stage out at every size given; a new shape (not the same size, not the size rotated) of a
    // started game then requests a restart, which builds every screen for the new shape. The first call
    // only records the size for that comparison.
    void onResize(int width, int height) override;
    // Once the right edge has an inset (a notched screen): top and bottom insets become 0 and the side
    // insets are frozen at 70% of their size. Until then each call measures again.
    void reduceSafeAreaInsets();
    // The stage's viewport, safe-area insets and scale for a view of the size (pixels).
    void applyStageLayout(int width, int height);
    bool canRender() const override;
    bool wantsRender() const override { return renderEnabled_; }
    float getGameTime() const override { return gameTime_; }
    // The word kept beside the game time (cleared by the start) and the count after it (cleared by every
    // resume).
    uint32_t gameTimeWord() const { return gameTimeWord_; }
    void setGameTimeWord(uint32_t value) { gameTimeWord_ = value; }
    int32_t resumeCount() const { return resumeCount_; }
    void setResumeCount(int32_t value) { resumeCount_ = value; }

    // The current mode's extraQueryB with the value; 0 without a mode.
    int forwardToMode(int value);
    // Hands a link to the platform's link handler: only https links, the game's own scheme and the share
    // app's URL in the form the game writes (isAppShareUrl) are passed on; anything else is refused
    // (reported) and answers false. True only when the handler took the link: false without a handler or
    // when it refuses.
    bool openUrl(const String& url, const String& sourceApplication);
    // A link the system opened the game with (a launch or an opened address): the game's link chain
    // (routeUrl, not from the game); true when a handler took it.
    bool openURL(const String& url, const String& sourceApplication);
    // Whether openUrl passes the link on (https, the game's own scheme or a share app URL).
    static bool isOpenableUrl(const String& url);
    // The platform's link handler: answers whether it took the link. Without one, openUrl answers false.
    using LinkHandler = std::function<bool(const String& url, const String& source)>;
    void setLinkHandler(LinkHandler handler) { linkHandler_ = std::move(handler); }
    // A handler that answers nothing takes every link it is given (a recording handler of the tests).
    template <class F>
        requires std::is_void_v<std::invoke_result_t<F&, const String&, const String&>>
    void setLinkHandler(F handler) {
        linkHandler_ = [handler = std::move(handler)](const String& url, const String& source) mutable {
            handler(url, source);
            return true;
        };
    }
    bool hasLinkHandler() const { return static_cast<bool>(linkHandler_); }
    // The developer options' byte: cleared when another player's id arrives and, with the developer options
    // on, by a restart request; nothing else reads it with the options off.
    uint8_t developerByte() const { return developerByte_; }
    void setDeveloperByte(uint8_t value) { developerByte_ = value; }
    // The byte after the developer byte: set with it when the start asks for the first mode.
    uint8_t developerByteB() const { return developerByteB_; }
    // The endpoint of a custom-server build (host and port texts); the loading state connects to it only in
    // such a build and when both are set (LoadingState::connectToDefaultServer).
    void setCustomEndpoint(const String& host, const String& port) {
        customHost_ = host;
        customPort_ = port;
    }
    const String& customHost() const { return customHost_; }
    const String& customPort() const { return customPort_; }
    // The last link that opened the application (kept for the device report).
    void setLaunchUrl(const String& url) { launchUrl_ = url; }
    const String& launchUrl() const { return launchUrl_; }
    // Set once the advertising identifier went to the server (app/DeviceReport.h).
    bool advertisingReported() const { return advertisingReported_; }
    void setAdvertisingReported(bool reported) { advertisingReported_ = reported; }
    // The game's own link scheme.
    static constexpr const char* kOwnScheme = "qlgame://";
    // Stored yes/no and int values of the keychain.
    void markConsent();
    void markConsentAgain() { markConsent(); }
    // The shell's listeners: no to its queries, nothing for its notice; consent given or renewed is
    // recorded, a pending one changes nothing.
    bool shellQueryA() override { return false; }
    bool shellQueryB() override { return false; }
    bool shellQueryC() override { return false; }
    void shellNotice() override {}
    void onConsentGiven() override { markConsent(); }
    void onConsentPending() override {}
    void onConsentRenewed() override { markConsent(); }
    void saveValueA();
    void setSavedValueB(int value);
    void setSavedValueA(int value) { savedValueA_ = value; }
    int savedValueA() const { return savedValueA_; }
    int savedValueB() const { return savedValueB_; }
    // The list-update watch mode to start with the next home data (-1: none).
    void setPendingListUpdateMode(int32_t mode) { pendingListUpdateMode_ = mode < 0 ? -1 : mode; }
    int32_t pendingListUpdateMode() const { return pendingListUpdateMode_; }

    // Tears the running game down to its start state and requests the first mode again.
    void restartGame();
    void applyPause(bool paused, bool checkResume, bool handleVolume);
    void requestRestartAfterUpdate();
    // The shell's hard rebuild (a new game instance), apart from the soft restart.
    void requestShellRebuild() { shellRebuildRequested_ = true; }
    bool isShellRebuildRequested() const { return shellRebuildRequested_; }
    void setPlayerId(std::unique_ptr<LongId> id);
    // The account id as the crash reports and userIdText show it (high and low halves).
    static String crashReportUserText(const LongId& id);
    const LongId* playerId() const { return playerId_.get(); }
    // The account id of the player the home runs (installPlayerCopy hands it over); null before.
    void setAccountId(const LongId& id) { accountId_ = std::make_unique<LongId>(id); }
    const LongId* accountId() const { return accountId_.get(); }
    // The same id as the commands' stamp reads it: null until the login gave one.
    const LongId* getPlayerIdRef() const { return playerId_.get(); }
    const String& userIdText() const { return userIdText_; }
    // The player's name and count as the support attributes last saw them, for the times no home shows a
    // player; cleared when the player id changes.
    const String& playerText() const { return playerText_; }
    int32_t playerFlag() const { return playerFlag_; }
    void keepPlayerText(const String& text, int32_t flag) {
        playerText_ = text;
        playerFlag_ = flag;
    }
    // What the server's log-in answers leave with the game: the session value (either answer; -1 before
    // one) and the server text (a refusal's for the account's server).
    void setSessionValue(int32_t value) { sessionValue_ = value; }
    int32_t sessionValue() const { return sessionValue_; }
    void setServerText(const String& text) { serverText_ = text; }
    const String& serverText() const { return serverText_; }
    // The account name the accepted log-in gave (empty before one).
    void setAccountName(const String& name) { accountName_ = name; }
    const String& accountName() const { return accountName_; }
    // What the accepted log-in leaves with the game besides the player id (the session start step): its
    // three server values, its values 4 to 6 and its texts 3, 6, 9 and 13 (its text 15 is the server text
    // above).
    struct LoginValues {
        int32_t server[3] = {0, 0, 0};
        int32_t value4 = 0;
        String text9;
        String text13;
        // What the session start step is given besides value 4: values 5 and 6, texts 3 and 6.
        int32_t value5 = 0;
        int32_t value6 = 0;
        String text3;
        String text6;
    };
    void setLoginValues(const LoginValues& values) { loginValues_ = values; }
    const LoginValues& loginValues() const { return loginValues_; }
    float contentScaleX() const { return contentScaleX_; }
    float contentScaleY() const { return contentScaleY_; }
    void setContentScale(float x, float y) {
        contentScaleX_ = x;
        contentScaleY_ = y;
        WebView::setScreenScale(x); // web views are placed in points of the screen
    }
    void setRenderEnabled(bool enabled) { renderEnabled_ = enabled; }
    // Advertising tracking allowed: start makes the real event tracker rather than the inactive one.
    void setTrackingEnabled(bool enabled) { trackingEnabled_ = enabled; }
    // The encoder the frame's 2D drawing goes into: render installs a provider of the frame's pass for the
    // time of the pass and restores the default one (the top of the render-context stack) afterwards.
    void setRenderContextProvider(RenderContextProvider provider);
    void resetRenderContextProvider();
    const RenderContextProvider& renderContextProvider() const { return renderContextProvider_; }
    std::shared_ptr<ql3dRenderEncoder> renderContext() const { return renderContextProvider_(); }
    void setRenderGrace(bool grace) { renderGrace_ = grace; }
    void setReloadDataOnRestart(bool reload) { reloadDataOnRestart_ = reload; }
    bool reloadsDataOnRestart() const { return reloadDataOnRestart_; }
    // Resource paths dropped from the resource registry at the next restart that reloads the data.
    void addResourceToDrop(const std::string& path) { resourceDropList_.push_back(path); }
    size_t resourceDropCount() const { return resourceDropList_.size(); }
    // A battle finished and its result took the screen: the GlobalId of its event row (0 without one).
    void recordFinishedBattle(int32_t eventRowId) {
        lastFinishedBattleEvent_ = eventRowId;
        ++finishedBattles_;
    }
    int32_t lastFinishedBattleEvent() const { return lastFinishedBattleEvent_; }
    int32_t finishedBattles() const { return finishedBattles_; }
    // The particle-effect library the battles take their particle effects from. The program installs its
    // maker before the first frame; the start makes and loads it, every restart deletes it and makes it
    // again, and it goes with the game. Null without a maker (or while the maker made none).
    using ParticleLibraryMaker = std::function<std::shared_ptr<void>()>;
    void setParticleLibraryMaker(ParticleLibraryMaker maker) { particleLibraryMaker_ = std::move(maker); }
    const std::shared_ptr<void>& particleLibrary() const { return particleLibrary_; }
    int particleLibraryLoads() const { return particleLibraryLoads_; }
    // Asked for a popup by the back key (kQuitQuestionPopupKind: the quit question); the display layer installs it.
    void setPopupRequest(std::function<void(int kind)> request) { popupRequest_ = std::move(request); }

    // The platform's reachability: whether the network can be reached now.
    void onNetworkChanged(bool reachable) {
        networkReachable_ = reachable;
        ++networkChanges_;
    }
    bool isNetworkReachable() const { return networkReachable_; }
    int networkChanges() const { return networkChanges_; }

    bool isStarted() const { return started_; }
    bool isPaused() const { return paused_; }
    // The music's volume kept by the last pause (1 before any); the resume restores the master volume to it.
    float savedMusicVolume() const { return savedMusicVolume_; }
    bool isRestartRequested() const { return restartRequested_; }
    // Content updates that gave up their required files in a row (no content server had them); the count
    // lives across restarts and goes back to 0 when the game hands over to the home with its content in. The first give-up restarts the
    // game at once, a later one waits for the player, so a server without the files cannot hold the client in
    // a restart per log-in.
    static constexpr int kRestartsForMissingFiles = 1;
    int noteRequiredFilesGivenUp() { return ++requiredFilesGivenUp_; }
    void clearRequiredFilesGivenUp() { requiredFilesGivenUp_ = 0; }
    // The player asked the game to end (a dialog's quit button): the frame loop stops after the frame.
    void requestQuit() { quitRequested_ = true; }
    bool isQuitRequested() const { return quitRequested_; }
    int graceFrames() const { return graceFrames_; }
    int restartCount() const { return restartCount_; }
    int accountResets() const { return accountResets_; }
    TouchDispatcher* touchDispatcher() { return touchDispatcher_.get(); }
    // The root of the display tree (drawn over every frame's pass; the first receiver of touches).
    Stage* getStage() { return stage_.get(); }
    // The home layer (the first layer sprite): the home's background and its home screen, under the other
    // layers and the popups.
    Sprite& homeLayer() { return *layers_[0]; }
    // The overlay layer (the second): above the home, on the stage once the instance has started.
    Sprite& overlayLayer() { return *layers_[1]; }
    // The layer sprites the start puts on the stage, in order (0 to 3).
    static constexpr int kLayerCount = 4;
    Sprite& layer(int index) { return *layers_[static_cast<size_t>(index)]; }
    ModeManager* modeManager() const { return getModeManager(); }
    // The frame's render graph (made by the first rendered frame; null before). The scene lists its
    // skinned models in it; render starts it before recording and waits for it before the commit.
    FrameGraph* frameGraph() const { return frameGraph_.get(); }
    // The model viewports alive when the last rendered frame began (the registry's snapshot each frame's
    // render takes through the installed viewport services), the most one frame saw and the frames that
    // took a snapshot. The snapshot itself lives only while its frame records.
    size_t frameViewportCount() const { return frameViewportCount_; }
    size_t mostFrameViewports() const { return mostFrameViewports_; }
    int64_t viewportSnapshots() const { return viewportSnapshots_; }

    // System alerts (app/SystemAlerts.cpp): shows now (true) or defers the alert of the kind; the pressed
    // button comes back through onAlertButton (0 = first).
    bool showSystemAlert(int kind, int index, const String& message, const String& text2, const String& text3);
    void onAlertButton(int button) override;
    bool hasSystemAlert() const { return alerts_.kind != 0; }
    bool isAlertDeferred() const { return alerts_.deferred; }
    const SystemAlertState& systemAlert() const { return alerts_; }
    int alertsShown() const { return alertsShown_; }
    // The link that the update alerts open.
    void setUpdateUrl(const String& url) { alerts_.updateUrl = url; }
    // In the loading mode (with inLoading) the loading screen shows it; otherwise maintenance alert 6.
    void showMaintenanceNotice(int seconds, const String& message, bool inLoading);
    // Asks whether to open the game's page (alert 10) and reports the prompt as a client event.
    void showLinkPrompt();
    // Per frame: a deferred alert comes up once it can, then the parked request.
    void updateSystemAlerts();
    void dismissSystemAlert();
    void setAlertPresenter(AlertPresenter presenter) { alertPresenter_ = std::move(presenter); }

    // Frame-time samples (milliseconds) gathered while the home runs: a running sum and count. The
    // average event ("frame_time") carries, in this order: "average" (the whole part of sum / count),
    // "form" ("home" for form 0, "battle" for form 1, none for another form), and with form 1 "value"
    // when the value is above 0 and "first" / "second" of the pair when one is given. Nothing is made
    // (null) while the count is 0 or below. reportAverageEvent sends it (false when none was sent);
    // reportSamples is the home's report (form 0, no extras), which then starts afresh.
    void addSample(float milliseconds) {
        sampleSum_ += milliseconds;
        ++sampleCount_;
    }
    void clearSamples() {
        sampleSum_ = 0.0f;
        sampleCount_ = 0;
    }
    int sampleCount() const { return sampleCount_; }
    std::unique_ptr<ClientEvent> makeAverageEvent(int form, int value, const std::pair<int, int>* pair) const;
    bool reportAverageEvent(int form, int value, const std::pair<int, int>* pair);
    bool reportSamples();
    // The notice that the device's system version is outside what the game supports: shown as a floating
    // text at most kOsNoticeLimit times per install (a counter in the keychain), never after the player
    // dismissed it for good (a keychain marker). True when shown now.
    static constexpr int kOsNoticeLimit = 3;
    static constexpr const char* kOsNoticeCountKey = "os_notice.count";
    static constexpr const char* kOsNoticeMarkerKey = "os_notice.done";
    bool showOsNotice();
    // The on-screen keyboard's height in points (0: hidden), as the shell reports it.
    void setKeyboardHeight(float height) { keyboardHeight_ = height > 0.0f ? height : 0.0f; }
    float keyboardHeight() const { return keyboardHeight_; }
    // The side in pixels of the offscreen target a 3-D scene sprite draws its scene into (a square; read
    // when the sprite's offscreen pass is made). Values below 16 are raised to 16.
    static constexpr int kDefaultOffscreenPassSize = 256;
    void setOffscreenPassSize(int size) { offscreenPassSize_ = size < 16 ? 16 : size; }
    int offscreenPassSize() const { return offscreenPassSize_; }
    // A restart of the game or of the shell is on its way.
    bool isRestartPending() const { return restartRequested_ || restartAfterUpdate_ || shellRebuildRequested_; }
    // Another screen is on its way: an alert screen held back until one can be shown, a screen request
    // waiting for its turn (parked while another was up), or a restart going to bring up the start screen.
    // Screens about to be replaced skip their reports (the number-entry popup's "shown" report and
    // breadcrumb).
    bool hasPendingScreen() const { return alerts_.deferred || pendingSystemAlertKind() != 0 || isRestartPending(); }
    // The game instance's counters: presses of the two help buttons of the number-entry popup (0: "why",
    // 1: "help"), for the status. Other values count nothing.
    static constexpr int kPopupButtonCounters = 2;
    void incrementCounter(int which) {
        if (which >= 0 && which < kPopupButtonCounters) {
            ++popupButtonCounts_[static_cast<size_t>(which)];
        }
    }
    int counter(int which) const {
        return which >= 0 && which < kPopupButtonCounters ? popupButtonCounts_[static_cast<size_t>(which)] : 0;
    }

    // Makes the mode manager when there is none and registers it for touches.
    void createModeManager();
    // Unregisters and deletes the mode manager.
    void destroyModeManager();
    // What the replay of the stored actions did so far this run.
    const StoredActionReplayState& storedActions() const { return storedActions_; }

private:
    int32_t lastFinishedBattleEvent_ = 0;
    int32_t finishedBattles_ = 0;
    // The frame's snapshot of the model viewport registry (nothing without the services' snapshot).
    void takeViewportSnapshot();
    ModeKind firstModeKind() const;
    // Deletes the particle-effect library, then makes and loads a new one through the maker.
    void remakeParticleLibrary();

    std::unique_ptr<GameSession> session_;
    std::unique_ptr<QLIDManager> accountService_;
    std::unique_ptr<FrameGraph> frameGraph_;
    std::vector<IScene3DContent*> frameViewports_; // this frame's snapshot, emptied when the frame is done
    size_t frameViewportCount_ = 0;
    size_t mostFrameViewports_ = 0;
    int64_t viewportSnapshots_ = 0;
    bool renderEnabled_ = true;
    bool trackingEnabled_ = false;
    std::unique_ptr<TouchDispatcher> touchDispatcher_;
    std::unique_ptr<Stage> stage_;
    std::unique_ptr<StageRenderer> stageRenderer_;
    // The stage's four layer sprites, in their order on the stage (the first holds the overlays).
    std::array<std::unique_ptr<Sprite>, 4> layers_;
    RenderContextProvider renderContextProvider_ = defaultRenderContextProvider();
    float stageDt_ = 0.0f;
    std::unique_ptr<ModeManager> modeManager_;
    StoredActionReplayState storedActions_; // the replay of the actions stored by the last run
    bool started_ = false;
    bool insetsReduced_ = false;
    float gameTime_ = 0.0f;
    uint32_t gameTimeWord_ = 0;
    int32_t deviceQuality_ = -1;
    int32_t memoryQuality_ = -1;
    int32_t resumeCount_ = 0;
    bool paused_ = false;
    bool renderGrace_ = false;
    int graceFrames_ = 0;
    float contentScaleX_ = 0.0f;
    float contentScaleY_ = 0.0f;
    bool restartRequested_ = false;
    int requiredFilesGivenUp_ = 0;
    bool reloadRequested_ = false;
    bool quitRequested_ = false;
    bool restartAfterUpdate_ = false;
    bool reloadDataOnRestart_ = false;
    bool shellRebuildRequested_ = false;
    int64_t pauseTime_ = 0;
    float savedMusicVolume_ = 1.0f; // the music's volume when the game was paused
    std::unique_ptr<LongId> playerId_;
    std::unique_ptr<LongId> accountId_;
    String userIdText_;
    String playerText_;
    int32_t playerFlag_ = 0;
    uint8_t developerByte_ = 0;
    uint8_t developerByteB_ = 0;
    String customHost_;
    String customPort_;
    int32_t sessionValue_ = -1;
    String serverText_;
    String accountName_;
    LoginValues loginValues_;
    int previousWidth_ = 0;
    int previousHeight_ = -1; // -1 until the first resize: that one only records the size
    int restartCount_ = 0;
    int accountResets_ = 0;
    std::vector<std::string> resourceDropList_;
    std::function<void(int)> popupRequest_;
    LinkHandler linkHandler_;
    int savedValueA_ = 0;
    int savedValueB_ = -1;
    int32_t pendingListUpdateMode_ = -1;
    bool networkReachable_ = true;
    int networkChanges_ = 0;
    float sampleSum_ = 0.0f;
    int sampleCount_ = 0;
    float keyboardHeight_ = 0.0f;
    SystemAlertState alerts_;
    AlertPresenter alertPresenter_;
    int alertsShown_ = 0;
    String launchUrl_;
    bool advertisingReported_ = false;
    std::array<int, kPopupButtonCounters> popupButtonCounts_{};
    int offscreenPassSize_ = kDefaultOffscreenPassSize;
    ParticleLibraryMaker particleLibraryMaker_;
    std::shared_ptr<void> particleLibrary_;
    int particleLibraryLoads_ = 0;
    bool audioEngineMade_ = false; // the start made the audio engine: the game's end deletes it
    bool modelFactoriesMade_ = false; // the start installed the model importers' factories: its end removes them
};

// The content updater's variant option: table 9 exists with its HighResolutionVariant row on, and the
// current game instance has both content scales set (non-zero).
bool contentVariantOptionOn();

// The language switch the system message panel's row form confirms (a table-1 row): the row's name becomes
// the stored language choice, then the current game instance restarts; it reloads its data too unless the
// row is the selected game-data row (the same name and the same text file).
void switchLanguageToRow(const GameData& row);

} // namespace ql
