#include "app/GameInstance.h"

#include "core/FrameStepRegistry.h"
#include "core/GlobalFlagWord.h"
#include "app/NativeUi.h"

#include "app/SystemAlerts.h"
#include "ui/UiActions.h"
#include "app/LoginCallbacks.h"

#include "data/rows/DataTable09.h"

#include "app/AppPopupKinds.h"
#include "app/HomeModelViews.h"
#include "app/QLIDManager.h"
#include "app/GameQLIDManager.h"
#include "files/DownloadManager.h"
#include "core/GameClock.h"
#include "port/device/AppNotifications.h"

#include "assets/AssetDatabase.h"
#include "assets/BuiltInPrograms.h"
#include "app/LocalNotifications.h"
#include "app/CallbackPopup.h"
#include "data/TweakClient.h"
#include "app/WebPage.h"

#include "app/NumberEntryPopup.h"
#include "app/SpendingWarningPopup.h"
#include "app/ListPopup.h"
#include "app/PlatformFriendList.h"
#include "app/OptionFlagCommands.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/AccountInfo.h"
#include "app/CodedBreadcrumbs.h"
#include "assets/ParticleAssets.h"
#include "app/EventTracker.h"
#include "core/MtRandom.h"
#include "app/DebugOptions.h"
#include "app/PlayerStatusCache.h"
#include "app/GroupState.h"
#include "app/FriendList.h"
#include "app/ProfileListState.h"
#include "data/LanguageSelection.h"
#include "data/SelectedGameData.h"
#include "data/rows/Table01Data.h"
#include "app/GameCenterFriends.h"
#include "app/KakaoBridge.h"
#include "app/PendingChangeRequest.h"
#include "app/PendingIdState.h"
#include "app/PurchaseManager.h"
#include "app/HomeMode.h"
#include "app/ModelViewportDisplay.h"
#include "app/AccountOffers.h"
#include "app/HomeShortcuts.h"
#include "app/ScreenHooks.h"
#include "home/HomeLogic.h"
#include "home/PlayerState.h"
#include "app/LineBridge.h"
#include "port/line/NovaKit.h"
#include "app/LinkRouter.h"
#include "app/ShareLinks.h"
#include "app/JsonSettingsStore.h"
#include "app/ServerTextHolders.h"
#include "app/StartupGlobals.h"
#include "app/NoticeMode.h"
#include "app/WebContentPopup.h"
#include "app/DeviceReport.h"
#include "app/GameConfig.h"
#include "app/GroupedMessageList.h"
#include "app/ClientEventSenders.h"
#include "app/SoundManager.h"
#include "app/SoundSettings.h"
#include "port/audio/AudioEngine.h"
#include "app/SupportService.h"
#include "app/RenderTask.h"
#include "render/ThreadFrameObject.h"
#include "render/ScreenMetrics.h"
#include "render/device/PipelineCache.h"
#include "render/device/RenderEncoder.h"
#include "ui/EntryPopups.h"
#include "ui/TextEntryPages.h"
#include "ui/ListContentPopup.h"
#include "ui/ScreenClipOps.h"
#include "ui/SmallPanels.h"
#include "ui/ModePopup.h"
#include "ui/Stage.h"
#include "ui/MeshShape.h"
#include "ui/StageRenderer.h"
#include "core/Log.h"
#include "models/ModelObjectFactory.h"
#include "models/VariantModelMaterial.h"
#include "net/ClientEvent.h"
#include "net/CatalogueMessage.h"
#include "net/MessageManager.h"
#include "port/keychain/Keychain.h"
#include "core/LocalizedText.h"
#include "app/FrontScreenMode.h"
#include "app/LoadingMode.h"
#include "app/LoadingState.h"
#include "app/HomeUiContext.h"
#include "app/HomeScreenActions.h"
#include "app/HomeScreenHolder.h"
#include "app/HomeShortcuts.h"
#include "core/Task.h"
#include "core/Time.h"
#include "data/rows/DataTable09.h"
#include "data/DataTables.h"
#include "data/KeychainFlags.h"
#include "data/ResourceLoader.h"
#include "data/ResourceRegistry.h"
#include "data/LanguageSettingsTexts.h"
#include "data/StartupChecks.h"
#include "render/device/gl/ProgramBinaryCache.h"
#include "render/device/ql3dContext.h"
#include "render/device/gl/GlContext.h"
#include "files/StandardDirectories.h"
#include "render/graph/FrameGraph.h"
#include "ui/Button.h"
#include "ui/CheckButton.h"
#include "ui/ClipFile.h"
#include "ui/TextField.h"
#include "ui/ConnectionPopup.h"
#include "home/HomeModel.h"
#include "home/PlayerState.h"
#include "ui/PopupKinds.h"
#include "ui/PopupManager.h"

namespace ql {

namespace {

constexpr const char* kTweakClientName = "ql-client";
// The placeholder shown for an export that a clip file lacks: a clip file and its export.
constexpr const char* kPlaceholderClipFile = "ui/main.qc";
constexpr const char* kPlaceholderExport = "missing_clip_placeholder";
// The clip file whose kept clips a restart that reloads the data discards.
constexpr const char* kReloadedClipFile = "ui/main.qc";
// The settings row of the timelines' frame stepping every new sprite starts with.
constexpr const char* kFrameStepModeSetting = "FrameStepMode";
constexpr const char* kConsentKey = "consentGiven";
constexpr const char* kConsentValue = "1";
constexpr const char* kValueAKey = "savedValueA";
constexpr const char* kValueBKey = "savedValueB";
constexpr const char* kNotDropped = "GameInstance: resource not registered, nothing to drop: ";
constexpr int kInstanceEmptyNamesKey = 110;     // the home model's value that lets a name be empty
constexpr int kInstanceRedeemCodeType = 16002; // the code-redemption request
constexpr int kInstanceNameEntryType = 10212;  // the text-entry request
constexpr const char kInstanceListOwnerKey[] = "TID_LIST_POPUP_OWNER"; // what the list popup lists
constexpr const char kInstanceListTextKey[] = "TID_LIST_POPUP_EMPTY";
constexpr int kInstanceEntryPanelType = 18686; // the full-screen entry's text
constexpr int32_t kInstanceHelpFeatureKind = 63; // the feature the entry popups' help part needs
constexpr const char* kLinkRefused = "GameInstance::openUrl: only https links, the game's own links and its share URLs are opened";

// A request of the message catalogue that carries one text ("text"); false without a server connection.
bool instanceSendText(int type, const String& text) {
    return sendCatalogueMessage(type, [&](FieldRecord& fields) {
        fields.setText("text", text);
    });
}

std::unique_ptr<GameInstance>& instanceHolder() {
    static std::unique_ptr<GameInstance> instance;
    return instance;
}

} // namespace

namespace {
GameInstance* g_currentGame = nullptr;
} // namespace

GameInstance* GameInstance::current() { return g_currentGame; }

GameInstance::GameInstance() : session_(std::make_unique<GameSession>()) {
    setGlobalFlagBits(global_flags::kGameCreated);
    for (std::unique_ptr<Sprite>& layer : layers_) {
        layer = std::make_unique<Sprite>(1);
        layer->setInteractive(true); // touches go on to what stands in the layer
    }
    LocalNotificationList::create();
    // The cosmetic randomness (shakes, idle delays) starts from a new seed in every run; the battle
    // simulation has its own seeded generator and is not touched by this.
    const auto now = std::chrono::system_clock::now().time_since_epoch().count();
    globalRandom().seed(static_cast<int32_t>(static_cast<uint64_t>(now) ^ (static_cast<uint64_t>(now) >> 32)));
}

GameInstance::~GameInstance() {
    frameGraph_.reset();
    setLinkOpener(nullptr); // it calls this instance
    if (g_currentGame == this) {
        ModePopup::setPauseHook(nullptr);
    }
    if (PurchaseManager* purchases = getPurchaseManager()) {
        purchases->homeLookup = nullptr; // it calls this instance
    }
    if (g_currentGame == this) {
        g_currentGame = nullptr;
    }
    // The stage takes no more touches; the account service and the download manager go, then the modes.
    if (touchDispatcher_ && stage_) {
        touchDispatcher_->removeReceiver(stage_.get());
    }
    if (accountService_) {
        if (getQLIDManager() == accountService_.get()) {
            setQLIDManager(nullptr);
        }
        accountService_.reset();
    }
    if (started_) {
        DownloadManager::destroy();
    }
    if (touchDispatcher_ && modeManager_) {
        touchDispatcher_->removeReceiver(modeManager_.get());
    }
    destroyModeManager();
    HomeUiContext::deleteInstance();
    GroupState::deleteInstance(); // the screens that read it went with the modes
    // The services of the start, then the tables.
    if (started_) {
        destroyKakaoBridge();
        destroyLineBridge();
        destroyServerTexts();
        destroyJsonSettingsStore();
        destroyGameCenterFriends();
        destroyPurchaseManager();
        destroyStorePrice();
        destroyPendingIdState();
        destroyPendingChangeRequest();
        destroyFriendList();
        destroyPlatformFriendList();
        destroyThirdSourceFriends();
        shutdownTweakClient();
    }
    destroyDebugOptions();
    if (session_) {
        session_->closeNetwork(); // its thread reads the tables while it decodes
    }
    if (started_) {
        setClipExportFallback(String(), String());
        destroySoundSettings();
        DataTables::unloadAll();
        // A data file this game could not load (the start reads table 9's file before any data set is
        // there) is not kept as failed: the next game in the process reads it again.
        DataTables::dropFailedFiles();
    }
    deleteGroupedMessageList();
    if (started_) {
        destroyStartupGlobals();
        // The view a link or notification asked for goes with the game (its row went with the tables).
        pendingOpenRequest().reset();
    }
    // The layer sprites leave the stage last first, then the stage goes with its popups' layers.
    for (auto layer = layers_.rbegin(); layer != layers_.rend(); ++layer) {
        (*layer)->removeFromParent();
    }
    stageRenderer_.reset();
    PopupManager::destroyInstance(); // its layers hang on the stage
    stage_.reset();
    if (modelFactoriesMade_) {
        installVariantModelMaterials(false);
        modelFactoriesMade_ = false;
    }
    AccountInfo::destroy();
    SoundManager::instance().stopAll();
    if (audioEngineMade_) {
        // The engine the start made goes with the game (the next start makes a new one).
        destroyGameAudioEngine();
        audioEngineMade_ = false;
    }
    session_.reset();
    playerId_.reset();
    touchDispatcher_.reset();
    // The process-wide utility pipelines hold objects of the device, which goes after the game.
    releaseUtilityPipelineCaches();
    if (started_) {
        destroyEventTracker();
        markGameInstanceStarted(false);
    }
    particleLibrary_.reset();
    if (started_) {
        destroyPlatformSettings();
    }
    LocalNotificationList::destroy();
    destroyPlayerStatusCache();
    resetSupportService();
    clearLoginCallbacks();
    // The asset database goes with the game (after the stage, whose nodes hold its objects); the next
    // game starts with an empty one.
    AssetDatabase::destroyInstance();
}

GameInstance* GameInstance::getInstance() {
    std::unique_ptr<GameInstance>& holder = instanceHolder();
    if (!holder) {
        holder = std::make_unique<GameInstance>();
    }
    return holder.get();
}

void GameInstance::releaseInstance() {
    instanceHolder().reset();
}

void GameInstance::setSession(std::unique_ptr<GameSession> session) {
    session_ = session ? std::move(session) : std::make_unique<GameSession>();
}

void GameInstance::setAccountService(std::unique_ptr<QLIDManager> service) {
    if (accountService_ && getQLIDManager() == accountService_.get()) {
        setQLIDManager(service.get());
    }
    accountService_ = std::move(service);
}

ModeKind GameInstance::firstModeKind() const {
    // Developer builds start at the title screen; then the terms when a newer version must be accepted;
    // then the account prompt when the account service asks; else loading.
    const DebugOptions* options = getDebugOptions();
    if ((options != nullptr ? options->enabled() : DebugOptions::developerBuild()) &&
        ModeManager::hasModeFactory(ModeKind::kTitle)) {
        return ModeKind::kTitle;
    }
    if (noticeAcceptanceNeeded() && ModeManager::hasModeFactory(ModeKind::kNotice)) {
        return ModeKind::kNotice;
    }
    const QLIDManager* account = getQLIDManager();
    const bool prompt = account != nullptr ? account->needsAccountPrompt() : session_->accountPromptNeeded();
    return prompt && ModeManager::hasModeFactory(ModeKind::kAccountPrompt)
               ? ModeKind::kAccountPrompt
               : ModeKind::kLoading;
}

bool GameInstance::start(const ConfigBase* config) {
    // The crash reporter first, so that everything the start does is in its reports.
    startAppCrashReporter();
    started_ = true;
    g_currentGame = this;
    config_ = config;
    markGameInstanceStarted(true);
    gameTime_ = 0.0f;
    gameTimeWord_ = 0;
    // The analytics tracker (inactive while advertising tracking is off) is told that the game started.
    createEventTracker(trackingEnabled_).reportEvent(String(event_tracker::kStartEventName));
    // The data layer's two texts, the start marker and the empty-text holder.
    setDataLayerTexts();
    setClipExportFallback(String(kPlaceholderClipFile), String(kPlaceholderExport));
    createStartMarker();
    createEmptyTextHolder();
    // Loads that finish at once are pumped by the main thread's queue.
    if (MainTaskQueue* queue = mainTaskQueue()) {
        ResourceLoader::instance().setPumpQueue(queue);
    }
    setClearColor(0);
    // Device set-up: a device outside either limited class prefers the clips' alternate texture files.
    if (!isLimitedDevice() || !isLimitedDeviceGroup()) {
        setPreferAlternateTextureFiles(true);
    }
    AccountInfo::create();
    resetWebPage(); // a new in-app page with table 9's option, on every start and restart
    createDebugOptions();
    if (getDebugOptions() != nullptr && getDebugOptions()->enabled()) {
        noteDeveloperFreshStart(); // read by the developer title screen's start
    }
    // The account stored for this server names the crash reports until the log-in gives the id.
    if (LongId stored; session_->storedAccountId(stored)) {
        setAppCrashReportUser(crashReportUserText(stored));
    }
    // The selection value (nothing selected), the start flags of the data and file layers, the screens'
    // string maps and their list object.
    createSelectionValue();
    setDataStartFlags();
    setFileStartFlags();
    createScreenStringMaps();
    // The model importers make the game's own materials (a factory the program installed before stays).
    modelFactoriesMade_ = modelObjectFactory() == nullptr;
    if (modelFactoriesMade_) {
        installVariantModelMaterials(true);
    }
    createScreenListObject();
    // Live tuning: the connected client only with the developer options and the LiveTuning setting on.
    installTweakClientFor(DebugOptions::developerBuild(), readTweakSettings(), String(kTweakClientName));
    // The account bridges; the LINE bridge's configuration comes from settings (none is built in).
    createKakaoBridge();
    createLineBridge(String(), String());
    // The account service: the manager the program gave, else one configured for the environment of the
    // credential slot in use. A manager someone else registered stays the service.
    if (!accountService_ && getQLIDManager() == nullptr) {
        auto made = std::make_unique<GameQLIDManager>();
        made->configure(session_->environmentSlot());
        accountService_ = std::move(made);
    }
    if (accountService_ && getQLIDManager() == nullptr) {
        setQLIDManager(accountService_.get());
    }
    createServerTexts();
    createJsonSettingsStore();
    // The friend lists; the platform's player service is asked for the local player at once.
    createFriendList();
    createProfileListState();
    createPlatformFriendList();
    createGameCenterFriends(&platformGameCenter());
    createThirdSourceFriends(); // the third source's list works in every build
    platformGameCenter().authenticateLocalPlayer();
    // Purchase results go to the current home mode (cleared again by the destructor).
    createPurchaseManager().homeLookup = [this]() -> HomeMode* {
        return modeManager_ ? dynamic_cast<HomeMode*>(modeManager_->currentHomeMode()) : nullptr;
    };
    createStorePrice();
    createPendingIdState();
    createPendingChangeRequest();
    touchDispatcher_ = std::make_unique<TouchDispatcher>();
    // Every sprite made from here on steps its timelines the way the settings table says (0 without it).
    Sprite::setDefaultFrameStepMode(
        static_cast<uint8_t>(std::clamp(getStartupIntSetting(String(kFrameStepModeSetting), 0), 0, 2)));
    stage_ = std::make_unique<Stage>();
    setMainStage(stage_.get());
    for (const std::unique_ptr<Sprite>& layer : layers_) {
        stage_->root().addChild(layer.get());
    }
    // A popup manager made before there was a stage (popups are made on first use) shows on this one.
    if (PopupManager* popups = PopupManager::findInstance(); popups != nullptr && popups->getParent() == nullptr) {
        addToStage(*popups, stage_.get());
    }
    // From the start on the top and bottom insets are 0 and the sides are the reduced ones; a surface whose
    // size the shell already gave is laid out with them at once.
    setSafeAreaTopOverride(0);
    setSafeAreaBottomOverride(0);
    reduceSafeAreaInsets();
    if (previousWidth_ > 0 && previousHeight_ > 0) {
        applyStageLayout(previousWidth_, previousHeight_);
    }
    // Popups: the engine's kinds, asked for by kind (the back key's quit question); links leave through
    // openUrl.
    registerGamePopupKinds();
    installClipCueSounds();
    // A count-up that shows a duration writes it as a compact time span.
    setCountUpDurationText([](int32_t seconds) { return formatDaysOrHours(seconds); });
    installGameButtonFeedback();
    // Popups that report their opening (sendUiEvent) send it as a client event.
    installUiEventSender();
    // Toggles that show the player's home setting read it from the running home mode's model.
    ToggleWidget::setSettingReader([] { return std::optional<bool>(isHomeFlag17Set()); });
    // The entry popups: an empty name is allowed while the home model's value 110 is 1; a redeemed code
    // goes to the server as a code-redemption message (16002) carrying the code, a typed name as a
    // text-entry message (10212); the name entry closes once the home holds the player's new name, and its
    // account button opens the account service's window.
    setEntryPopupServices({[] {
                               const HomeModel* model = currentHomeModel();
                               return model != nullptr && model->getIntValue(kInstanceEmptyNamesKey, 0) == 1;
                           },
                           [](const String& code) { return instanceSendText(kInstanceRedeemCodeType, code); },
                           [](const String& name) { return instanceSendText(kInstanceNameEntryType, name); },
                           [] {
                               const HomeMode* home = runningHomeMode();
                               const PlayerState* player = home != nullptr ? home->logic().getPlayerState() : nullptr;
                               return player != nullptr ? player->getName() : String();
                           },
                           [] {
                               // The account button: the account window on its view, and a client event
                               // telling which popup opened it.
                               QLIDManager* account = getQLIDManager();
                               const int opensBefore = account != nullptr ? account->windowOpens() : 0;
                               if (account != nullptr) {
                                   account->openWindow(String(entry_popups::kAccountView));
                               }
                               auto event = std::make_unique<ClientEvent>(String(entry_popups::kAccountEvent));
                               event->setParam(String("source"), String("name_entry"));
                               ClientEvent::send(event);
                               return account != nullptr && account->windowOpens() > opensBefore;
                           }});
    // The system message panel: its offer mode loads the offered account (10118), its close action
    // restarts the game, the quit question's first button ends it, and its texts read the player's name, held characters and balance and the
    // home model's values.
    setSystemMessageServices({[](const SystemMessage& message) { return sendAccountSwitch(message.target); },
                              nullptr,
                              [](int mode) { debugLog(String::format("system message panel: screen of mode %d", mode)); },
                              [] {
                                  if (GameInstance* game = GameInstance::current()) {
                                      game->requestRestart();
                                  }
                              },
                              [] {
                                  const PlayerState* player = currentPlayerState();
                                  return player != nullptr ? player->getName() : String();
                              },
                              [] {
                                  const PlayerState* player = currentPlayerState();
                                  return player != nullptr
                                             ? std::array<int64_t, 3>{player->getRowACount(), player->getPremiumBalance(),
                                                                      player->getPaidBalance()}
                                             : std::array<int64_t, 3>{};
                              },
                              [](int key) -> int64_t {
                                  const HomeModel* model = currentHomeModel();
                                  return model != nullptr ? model->getIntValue(key, 0) : 0;
                              },
                              [] {
                                  if (GameInstance* game = GameInstance::current()) {
                                      game->requestQuit();
                                  }
                              },
                              [](const GameData& row) { switchLanguageToRow(row); }});
    // The text entry pages: a text typed twice goes to the server as a confirmed text-entry message
    // (10212 with its flag set), and the running home remembers that a text went out.
    setTextPageServices({[](const String& text) {
                             return sendCatalogueMessage(kInstanceNameEntryType, [&](FieldRecord& fields) {
                                 fields.setText("text", text);
                                 fields.setNumber("confirmed", 1);
                             });
                         },
                         [] {
                             ModeManager* modes = getModeManager();
                             if (auto* home = modes != nullptr ? dynamic_cast<HomeMode*>(modes->currentHomeMode()) : nullptr) {
                                 home->textSent = true;
                             }
                         }});
    // A forced overlay request opens the list popup (kind 4) first; the overlay itself needs the stage's hooks.
    setOverlayHooks({nullptr, nullptr, [] {
                         openListContentPopup(nullptr, String(kInstanceListOwnerKey), localizedTextOr(kInstanceListTextKey, ""));
                     }});
    // The small panels: the full-screen entry edits the player's name and sends what is typed as a
    // one-text message (18686); the map-name popup reads the home model's value 110. The entry popups' help
    // part shows while a support service is in use and the running home has feature 63 unlocked (no home:
    // nothing locks it); its press opens the support pages.
    setSmallPanelServices({[] {
                               const HomeMode* home = runningHomeMode();
                               const PlayerState* player = home != nullptr ? home->logic().getPlayerState() : nullptr;
                               return player != nullptr ? player->getName() : String();
                           },
                           [](int32_t id) {
                               const HomeModel* model = currentHomeModel();
                               return model != nullptr ? model->getIntValue(id, 0) : 0;
                           },
                           [](const String& text) { return instanceSendText(kInstanceEntryPanelType, text); },
                           [] {
                               const HomeMode* home = runningHomeMode();
                               return currentSupportService() != nullptr &&
                                      (home == nullptr || !home->logic().isFeatureLocked(kInstanceHelpFeatureKind));
                           },
                           [] { getSupportService().showFaqs(); }});
    // The download popup's waiting mode pauses the running game.
    ModePopup::setPauseHook([] {
        if (g_currentGame != nullptr) {
            g_currentGame->pause();
        }
    });
    // The audio engine (once per process) and with it every sound the game plays; the player's volumes.
    audioEngineMade_ = getAudioEngine() == nullptr; // one the program made before the game stays its own
    createGameAudioEngine();
    createSoundSettings();
    // The engine's own programs, by id, with the device's shader program builder (none without a device).
    registerBuiltInPrograms();
    if (!popupRequest_) {
        popupRequest_ = [](int kind) { showPopupOfKind(kind); };
    }
    setLinkOpener([this](const String& url) { openUrl(url, String()); });
    // The mode manager takes the touches before the stage (it is their first receiver).
    createModeManager();
    if (QLIDManager* account = getQLIDManager()) {
        account->reportStartup();
    }
    // The first mode is asked for with the developer byte and the byte after it set.
    developerByte_ = 1;
    developerByteB_ = 1;
    if (ModeManager::hasModeFactory(firstModeKind())) {
        modeManager_->setPendingKind(firstModeKind());
    }
    // Buttons set up with a frame take the start-up clip file's button frame until a screen sets its own;
    // the device check runs once, its results kept by the loading state.
    Button::setDefaultClip(String(language_texts::kDefaultStartupClipFile), String(front_screen::kStartupButtonExport));
    runDeviceCheck(LoadingMode::deviceCheck());
    deviceQuality_ = LoadingMode::deviceCheck().deviceResult;
    memoryQuality_ = LoadingMode::deviceCheck().memoryResult;
    setAccountBridgeStarted(true);
    // The notice downloads: a manager the program made before the start is the game's from now on.
    if (DownloadManager::global() == nullptr) {
        DownloadManager::create(NoticeSources{});
    }
    createPlatformSettings();
    // The stage takes the touches the mode manager leaves.
    touchDispatcher_->addReceiver(stage_.get());
    setDisplayLayerTexts();
    // Last: the effect-resource factory (the particle settings maker, there before any effect reads its
    // settings) and the particle-effect library, loaded for the battles to come.
    ParticleSettingsProvider::instance();
    remakeParticleLibrary();
    return true;
}

void GameInstance::remakeParticleLibrary() {
    // The old library goes first: a new one registers under the same name.
    particleLibrary_.reset();
    if (particleLibraryMaker_) {
        particleLibrary_ = particleLibraryMaker_();
        if (particleLibrary_) {
            ++particleLibraryLoads_;
        }
    }
}

void GameInstance::createModeManager() {
    if (modeManager_) {
        return;
    }
    modeManager_ = std::make_unique<ModeManager>(touchDispatcher_.get());
    setModeManager(modeManager_.get());
    if (touchDispatcher_) {
        touchDispatcher_->addReceiver(modeManager_.get());
    }
}

void GameInstance::destroyModeManager() {
    if (!modeManager_) {
        return;
    }
    if (touchDispatcher_) {
        touchDispatcher_->removeReceiver(modeManager_.get());
    }
    if (getModeManager() == modeManager_.get()) {
        setModeManager(nullptr);
    }
    modeManager_.reset();
}

void GameInstance::requestRestart() {
    restartRequested_ = true;
    if (const DebugOptions* options = getDebugOptions(); options != nullptr && options->enabled()) {
        developerByte_ = 0;
    }
}

void GameInstance::requestReload() {
    reloadRequested_ = true;
    requestRestart();
}

void GameInstance::resetAccountState() {
    if (session_ != nullptr) {
        session_->resetAccountState();
    }
    ++accountResets_;
    requestRestart();
}

void GameInstance::requestRestartAfterUpdate() {
    restartRequested_ = true;
    restartAfterUpdate_ = true;
}

void GameInstance::restartGame() {
    if (QLIDManager* service = getQLIDManager(); service != nullptr && service->enabled) {
        service->prepareForRestart();
    }
    const ModeKind first = firstModeKind();
    SoundManager::instance().stopAll(); // nothing of the old game plays on into the new one
    restartRequested_ = false;
    reloadRequested_ = false;
    if (PurchaseManager* purchases = getPurchaseManager()) {
        purchases->stopObserving(); // the next log-in's resume observes again
    }
    deleteGroupedMessageList();
    if (hasSystemAlert()) {
        dismissAllAlerts(); // the alert on the screen belongs to the old game
    }
    dismissSystemAlert();
    session_->prepareRestart();
    destroyModeManager();
    // The new connection starts from an empty group record and no team room, and forgets the players'
    // statuses (the cache itself stays while the developer options do, as they made it).
    GroupState::deleteInstance();
    HomeUiContext::deleteInstance();
    if (findPlayerStatusCache() != nullptr) {
        destroyPlayerStatusCache();
        if (getDebugOptions() != nullptr) {
            playerStatusCache();
        }
    }
    session_->reconnect();
    DataTables::unloadAll();
    DataTables::dropFailedFiles(); // a file the first game could not read (not downloaded yet) is read again
    createModeManager();
    if (ModeManager::hasModeFactory(first)) {
        modeManager_->setPendingKind(first);
    }
    modeManager_->setOverlayStartsOpaque(restartAfterUpdate_);
    // The new game's services start afresh: the sounds, the screens' list object and the notice downloads
    // (with the sources the old manager had).
    SoundManager::instance().reset();
    createScreenListObject();
    // A view a link or notification asked the old game to open is not opened by the new one: its row
    // belongs to the tables just unloaded.
    pendingOpenRequest().reset();
    {
        const DownloadManager* old = DownloadManager::global();
        const NoticeSources sources = old != nullptr ? old->sources() : NoticeSources{};
        DownloadManager::create(sources);
    }
    // The battles of the new game take their particle effects from a library loaded afresh; the
    // platform's settings object is made anew.
    remakeParticleLibrary();
    createPlatformSettings();
    session_->resetLoadingState();
    if (PurchaseManager* purchases = getPurchaseManager(); purchases != nullptr && purchases->hasPendingWork()) {
        purchases->recheckPayments();
    }
    if (StorePrice* price = getStorePrice()) {
        price->clear();
    }
    if (reloadDataOnRestart_) {
        reloadDataOnRestart_ = false;
        // The clips the main clip file keeps for reuse show the old data: its pool of them goes (the file
        // makes a new one when a screen asks again).
        if (std::shared_ptr<ResourceEntry> entry = ResourceRegistry::instance().find(kReloadedClipFile);
            entry != nullptr && entry->isLoaded()) {
            if (auto* clips = dynamic_cast<ClipFile*>(entry->payload().get())) {
                clips->discardExportPool();
            }
        }
        // First entry first, each as the resource drop does it (the scheme skipped, a clip file's texture
        // companion dropped with it). A path the registry does not hold is reported and ends the drops
        // (what follows it stays registered); the list starts empty afterwards either way.
        for (const std::string& path : resourceDropList_) {
            if (!ResourceRegistry::instance().hasFile(ResourceRegistry::withoutScheme(path))) {
                reportError((std::string(kNotDropped) + path).c_str(), false);
                break;
            }
            unloadResourcePath(path);
        }
        resourceDropList_ = std::vector<std::string>();
    }
    if (restartAfterUpdate_) {
        modeManager_->update(0.0f, 0.0f);
        restartAfterUpdate_ = false;
    }
    ++restartCount_;
}

void GameInstance::applyPause(bool paused, bool checkResume, bool handleVolume) {
    if (paused == paused_) {
        return;
    }
    paused_ = paused;
    const bool active = session_->isConnectionActive();
    // Last of every path (after the pause is kept, or after the resume's catch-up or restart): while paused
    // the game is silent, the master volume of every sound, while the player's sound volume is on (with it
    // off there is nothing to silence or to bring back). The music's volume of the moment is kept, and the
    // resume brings the master volume back to it.
    struct VolumeStep {
        GameInstance& game;
        bool paused;
        bool handleVolume;
        ~VolumeStep() {
            const SoundSettings* sound = getSoundSettings();
            if (!handleVolume || sound == nullptr || !sound->isSecondVolumeOn()) {
                return;
            }
            if (paused) {
                game.savedMusicVolume_ = SoundManager::instance().currentMusicVolume();
                if (AudioEngine* audio = getAudioEngine()) {
                    audio->setMasterVolume(0.0f);
                }
            } else if (AudioEngine* audio = getAudioEngine()) {
                audio->setMasterVolume(game.savedMusicVolume_);
            }
        }
    } volumeStep{*this, paused, handleVolume};
    if (paused) {
        // The player goes away: the reminders are scheduled afresh before the values are kept and again
        // once the pause time is taken.
        if (LocalNotificationList* reminders = LocalNotificationList::instance()) {
            reminders->scheduleAll();
        }
        // Leaving a home whose first update ran: the two kept values go to the keychain with the account.
        if (AccountInfo::get() != nullptr && modeManager_ && modeManager_->isModeKind(ModeKind::kHome)) {
            if (const auto* home = dynamic_cast<const HomeMode*>(modeManager_->getCurrentMode());
                home != nullptr && home->frameSteps().firstUpdateDone) {
                saveValueA();
                setSavedValueB(savedValueB_);
            }
        }
        pauseTime_ = getTimeTicks();
        graceFrames_ = 0;
        if (LocalNotificationList* reminders = LocalNotificationList::instance()) {
            reminders->scheduleAll();
        }
        return;
    }
    session_->onResume(gameTime_);
    resumeCount_ = 0;
    setApplicationBadgeNumber(0); // the player is back: the reminders' mark goes
    ModeManager* manager = modeManager_.get();
    if (manager != nullptr && manager->isModeKind(ModeKind::kAccountPrompt) && !manager->hasPendingKind()) {
        return;
    }
    if (active) {
        Mode* mode = manager != nullptr ? manager->getCurrentMode() : nullptr;
        if (mode != nullptr && !mode->isPlayMode()) {
            mode = nullptr;
        }
        if (mode != nullptr) {
            const double pausedMilliseconds = elapsedMilliseconds(pauseTime_, getTimeTicks());
            const bool catchUp = !checkResume || (pausedMilliseconds < kResumeLimitMilliseconds && mode->isReady());
            if (catchUp) {
                // The mode's logic catches up with the time spent paused.
                mode->updateLogicOnly(static_cast<float>(pausedMilliseconds * 0.001));
                return;
            }
        }
        restartGame();
        return;
    }
    if (session_->loadingStateValue() != 0) {
        restartGame();
    }
}

void GameInstance::pause() {
    setPaused(true);
    postAppNotification(app_notifications::kDidEnterBackground);
    if (KakaoBridge* kakao = getKakaoBridge()) {
        kakao->setPaused(true);
    }
}

void GameInstance::resume() {
    setPaused(false);
    if (KakaoBridge* kakao = getKakaoBridge()) {
        kakao->setPaused(false);
    }
    // The home's screens look at the player model again: it may have moved while the game slept.
    if (HomeMode* home = runningHomeMode()) {
        resumeAndRefresh(*home);
    }
}

void GameInstance::update(float dt, float /*dt2*/) {
    gameTime_ += dt;
    setGameClockMilliseconds(static_cast<int64_t>(static_cast<double>(gameTime_) * 1000.0));
    stageDt_ += dt; // the display tree advances by the time since it last drew
    if (paused_ && renderGrace_) {
        ++graceFrames_;
    }
    if (restartRequested_) {
        restartGame();
    }
    advanceLoginClock(dt);
    // The LINE kit's answers come back here, on the main thread.
    linecorp::nova::Kit::instance().runCompletions();
    if (TweakClient* tuning = getTweakClient()) {
        tuning->tick();
    }
    session_->update(gameTime_, dt);
    if (PurchaseManager* purchases = getPurchaseManager()) {
        if (!purchases->offerResultsDelivered) {
            // Offer results were kept for a home: the stored queue's replay delivers them.
            storedActions_.queueDone = false;
            purchases->offerResultsDelivered = true;
        }
        // A running home does these two in its own update.
        const Mode* running = modeManager_ ? modeManager_->getCurrentMode() : nullptr;
        if (running == nullptr || !running->updatesPurchases() || !running->isReady() ||
            modeManager_->hasPendingKind()) {
            purchases->update();
            purchases->resumeStoredRecords(session_->loadingStateValue() == LoadingState::kLoggedIn);
        }
        purchases->flushSavedOutcomes(session_->loadingStateValue());
        const PopupManager* popups = PopupManager::findInstance();
        purchases->noteShopOpen(popups != nullptr && popups->findPopupByType(kShopShelfPopupKind) != nullptr);
    }
    if (DebugOptions* options = getDebugOptions()) {
        options->update(dt);
    }
    // Purchased products of the account service are claimed while the home runs.
    if (QLIDManager* accounts = getQLIDManager()) {
        accounts->processPurchasesQueue();
    }
    // The actions the last run stored: its texts from the title mode, its offer queue one command per frame.
    replayStoredActions(storedActions_, modeManager_ && modeManager_->isModeKind(ModeKind::kTitle),
                        modeManager_ ? dynamic_cast<HomeMode*>(modeManager_->currentHomeMode()) : nullptr);
    if (GameCenterFriends* gameCenter = getGameCenterFriends()) {
        gameCenter->sendPending(MessageManager::global(), session_->loadingStateValue() == LoadingState::kLoggedIn,
                                PopupManager::findInstance() != nullptr);
    }
    if (modeManager_) {
        modeManager_->update(gameTime_, dt);
    }
    // The home room's state: its views, activity reports and queued team requests.
    HomeUiContext::getInstance().update(dt);
    const Mode* mode = modeManager_ ? modeManager_->getCurrentMode() : nullptr;
    if (PopupManager* popups = PopupManager::findInstance();
        popups != nullptr && (mode == nullptr || !mode->updatesPopups() || !mode->isReady())) {
        popups->update(dt);
    }
    updateSystemAlerts();
    SoundManager::instance().update(dt);
    finishPendingPoses();
}

namespace {
GameInstance::PoseFinisher gGamePoseFinisher = nullptr;
} // namespace

void GameInstance::setPoseFinisher(PoseFinisher finisher) {
    gGamePoseFinisher = finisher;
}

int GameInstance::finishPendingPoses() {
    return gGamePoseFinisher != nullptr ? gGamePoseFinisher() : 0;
}

void GameInstance::render(CommandBuffer& commandBuffer, const std::shared_ptr<ql3dFramebuffer>& framebuffer) {
    std::shared_ptr<ql3dContext> device = commandBuffer.device();
    if (!device) {
        return;
    }
    // The frame's command buffer is this thread's frame object while the frame records (the 3D scene asks
    // for it); cleared when the frame is done, whichever way render returns.
    setThreadFrameObject(commandBuffer.weak_from_this().lock());
    struct FrameObjectReset {
        ~FrameObjectReset() { setThreadFrameObject(nullptr); }
    } frameObjectReset;
    // The graph's passes (skinning) run on its workers while the frame is recorded.
    if (!frameGraph_) {
        frameGraph_ = std::make_unique<FrameGraph>(2, std::make_shared<GpuResourcePool>(device));
    }
    frameGraph_->beginFrame();
    // The viewports alive as the frame begins, taken under the registry's lock: one constructed or torn
    // down on another thread meanwhile is either wholly in the snapshot or not in it. The snapshot is let
    // go with the frame, so no pointer of it outlives a viewport.
    takeViewportSnapshot();
    struct ViewportSnapshotRelease {
        std::vector<IScene3DContent*>& viewports;
        ~ViewportSnapshotRelease() { viewports.clear(); }
    } viewportSnapshotRelease{frameViewports_};
    if (std::shared_ptr<RenderTask> task = makeRenderTask(*device)) {
        // The display tree draws inside the frame's pass.
        const auto drawStage = [&](const std::shared_ptr<ql3dRenderEncoder>& encoder) {
            if (!stage_ || !framebuffer || stage_->root().getNumChildren() == 0) {
                return;
            }
            if (!stageRenderer_) {
                stageRenderer_ = std::make_unique<StageRenderer>(device);
                // Arcs and rings feather their edges through the coverage program.
                installFeatherTexture(*device, static_cast<int>(FeatherTexture::kDefaultFeather),
                                      DrawContext::kTextMaterial);
            }
            // The frame's pass is what the 2D drawing asks for while the pass records (the provider refers
            // to the encoder held by the pass and is reset before the pass ends).
            setRenderContextProvider([&encoder] { return encoder; });
            const int width = static_cast<int>(framebuffer->width());
            const int height = static_cast<int>(framebuffer->height());
            reduceSafeAreaInsets();
            applyStageLayout(width, height);
            stageRenderer_->draw(*stage_, renderContext(), width, height, stageDt_);
            stageDt_ = 0.0f;
            resetRenderContextProvider();
        };
        // Passed by reference: the recording takes no copy of the frame's state.
        task->record(commandBuffer, framebuffer,
                     [&drawStage](const std::shared_ptr<ql3dRenderEncoder>& encoder) { drawStage(encoder); });
    }
    // The frame's bone palettes are reused once this command buffer has completed.
    frameGraph_->endFrame(commandBuffer.weak_from_this().lock());
}

void GameInstance::takeViewportSnapshot() {
    frameViewports_.clear();
    const ModelViewportServices& services = modelViewportServices();
    if (!services.snapshotViewports) {
        return;
    }
    services.snapshotViewports(frameViewports_);
    frameViewportCount_ = frameViewports_.size();
    mostFrameViewports_ = std::max(mostFrameViewports_, frameViewportCount_);
    ++viewportSnapshots_;
}

void GameInstance::setRenderContextProvider(RenderContextProvider provider) {
    renderContextProvider_ = provider ? std::move(provider) : defaultRenderContextProvider();
}

void GameInstance::resetRenderContextProvider() { renderContextProvider_ = defaultRenderContextProvider(); }

float GameInstance::getFrameInterval() const {
    const float rate = config_ != nullptr ? config_->frameRate() : 60.0f;
    return rate > 0.0f ? 1.0f / rate : 1.0f / 60.0f;
}

bool GameInstance::canRender() const {
    if (!paused_) {
        return true;
    }
    return renderGrace_ && graceFrames_ <= kGraceFrameLimit;
}

void GameInstance::refreshVisuals(float dt) {
    for (int i = 0; i < kBattleVisualRegistries; ++i) {
        battleVisualRegistry(i).stepAll(dt);
    }
}

void GameInstance::defaultSettings(SurfaceConfig& config) {
    config.depth = 24;
    config.stencil = 8;
    config.color = 8888;
    config.allowedOrientations = 12;
    config.allowedGraphicsApi = 15;
    config.msaa = false;
    // Linked OpenGL ES programs are kept in the caches folder, so that later runs skip compiling them.
    if (!currentDevice()) {
        setProgramBinaryCacheSwitches(true, true);
        setProgramBinaryCacheDirectory(getCachesDirectory().c_str());
    }
}

void GameInstance::onResize(int width, int height) {
    if (width == 0 || height == 0) {
        return;
    }
    // The reduced insets are taken once whether or not the stage exists yet; the stage is laid out anew.
    reduceSafeAreaInsets();
    if (stage_) {
        applyStageLayout(width, height);
    }
    if (previousWidth_ != -1 && previousHeight_ != -1) {
        const bool sameOrSwapped = (previousWidth_ == width || previousWidth_ == height) &&
                                   (previousHeight_ == width || previousHeight_ == height);
        if (!sameOrSwapped && started_) {
            requestRestart();
        }
    }
    previousWidth_ = width;
    previousHeight_ = height;
}

void GameInstance::applyStageLayout(int width, int height) {
    setScreenSize(width, height);
    const SafeAreaInsets insets = safeAreaInsets();
    stage_->setViewport(static_cast<float>(width), static_cast<float>(height));
    stage_->setInsets(static_cast<float>(insets.left), static_cast<float>(insets.top),
                      static_cast<float>(insets.right), static_cast<float>(insets.bottom));
    stage_->setScale(computeUiScale(static_cast<uint32_t>(width), static_cast<uint32_t>(height), insets.left,
                                    insets.right));
}

void GameInstance::reduceSafeAreaInsets() {
    if (insetsReduced_ || safeAreaRightInsetPixels() == 0) {
        return;
    }
    setSafeAreaTopOverride(0);
    setSafeAreaBottomOverride(0);
    // 70% in unsigned arithmetic, truncated; in 64 bits so that no inset overflows, and capped to the
    // override's range.
    const auto reduced = [](uint32_t inset) {
        return static_cast<int32_t>(std::min<uint64_t>(uint64_t{inset} * 70 / 100, 0x7FFFFFFF));
    };
    setSafeAreaRightOverride(reduced(safeAreaRightInsetPixels()));
    setSafeAreaLeftOverride(reduced(safeAreaLeftInsetPixels()));
    insetsReduced_ = true;
}

namespace {

// The popup kinds that the back key reaches wherever they sit in the stack.
constexpr int kBackKeyFirstPopupKind = 0;
constexpr int kBackKeySecondPopupKind = 92;

// A popup takes the back key when it has a back button or a visible close button.
bool backKeyTakenBy(const Popup& popup) {
    const Button* close = popup.closeButton();
    return popup.backButton() != nullptr || (close != nullptr && close->isVisible());
}

// The back key on a popup: its back button, else its visible close button.
void pressBackKeyOn(Popup& popup) {
    if (Button* back = popup.backButton()) {
        popup.onButtonPressed(*back);
    } else if (Button* close = popup.closeButton(); close != nullptr && close->isVisible()) {
        popup.onButtonPressed(*close);
    } else {
        debugLog("back key: the popup has neither a back nor a visible close button");
    }
}

// The popup the back key goes to: an open popup of the two first kinds, else the top popup when it
// takes the key; null when none.
Popup* backKeyPopup() {
    const PopupManager* popups = PopupManager::findInstance();
    if (popups == nullptr) {
        return nullptr;
    }
    for (const int kind : {kBackKeyFirstPopupKind, kBackKeySecondPopupKind}) {
        if (Popup* popup = popups->findPopupByType(kind)) {
            return popup;
        }
    }
    Popup* top = popups->getTopPopup();
    return top != nullptr && !top->isClosing() && !top->isFinished() && backKeyTakenBy(*top) ? top : nullptr;
}

} // namespace

bool GameInstance::onBackKey() {
    // An open popup takes the key before the modes see it (the quit question is not asked over it).
    if (Popup* popup = backKeyPopup()) {
        pressBackKeyOn(*popup);
        return true;
    }
    ModeManager* manager = modeManager_.get();
    if (manager == nullptr) {
        return true;
    }
    Mode* mode = manager->getCurrentMode();
    if (manager->isModeKind(ModeKind::kHome) && mode != nullptr && mode->isReady()) {
        if (isPlayerProgressBelowTwo()) {
            return true; // the home's first steps: no quit question yet
        }
        // The home's controller may keep the key for itself.
        if (const auto* home = dynamic_cast<HomeMode*>(mode); home != nullptr && home->controller() != nullptr &&
                                                              home->controller()->query() != 0) {
            return true;
        }
        if (!manager->hasPendingKind() && popupRequest_) {
            popupRequest_(kQuitQuestionPopupKind);
        }
    } else if (manager->isModeKind(ModeKind::kMapEdit) && mode != nullptr) {
        // The map editor's controller answers the key with its popup.
        if (ModeController* controller = mode->modeController()) {
            controller->query();
        }
    }
    return true;
}

int GameInstance::forwardToMode(int value) {
    Mode* mode = modeManager_ ? modeManager_->getCurrentMode() : nullptr;
    return mode != nullptr ? mode->extraQueryB(value) : 0;
}

bool GameInstance::isOpenableUrl(const String& url) {
    // A link from outside must not be able to open arbitrary schemes (files, other apps' commands); the
    // sharing app's URL passes only in the one form the game writes.
    return url.startsWith("https://") || url.startsWith(kOwnScheme) || isAppShareUrl(url.view());
}

bool GameInstance::openUrl(const String& url, const String& sourceApplication) {
    if (!isOpenableUrl(url)) {
        reportError(kLinkRefused, false);
        return false;
    }
    return linkHandler_ && linkHandler_(url, sourceApplication);
}

bool GameInstance::openURL(const String& url, const String& sourceApplication) {
    return routeUrl(url, sourceApplication, false);
}

void GameInstance::markConsent() {
    writeKeychainEntry(String(kConsentKey), String(kConsentValue));
}

void GameInstance::saveValueA() {
    writeKeychainEntry(String(kValueAKey), String::valueOf(savedValueA_));
}

void GameInstance::setSavedValueB(int value) {
    savedValueB_ = value;
    // Kept with the account: before the account information exists only the member holds it (the pause
    // writes it once there is one).
    if (AccountInfo::get() != nullptr) {
        writeKeychainEntry(String(kValueBKey), String::valueOf(value));
    }
}

String GameInstance::crashReportUserText(const LongId& id) {
    return formatLongId(id);
}

void GameInstance::setPlayerId(std::unique_ptr<LongId> id) {
    if (!id) {
        playerId_.reset();
        return;
    }
    if (playerId_ == nullptr || !(*playerId_ == *id)) {
        keepPlayerText(String(), 0); // another player: the kept name and count were the last one's
        developerByte_ = 0;
    }
    userIdText_ = crashReportUserText(*id);
    playerId_ = std::move(id);
    addBreadcrumb(String("player ") + userIdText_, String("game"), 2);
    setAppCrashReportUser(userIdText_);
}

std::unique_ptr<ClientEvent> GameInstance::makeAverageEvent(int form, int value,
                                                            const std::pair<int, int>* pair) const {
    if (sampleCount_ <= 0) {
        return nullptr;
    }
    auto event = std::make_unique<ClientEvent>(String("frame_time"));
    event->setInt(String("average"), static_cast<int32_t>(sampleSum_ / static_cast<float>(sampleCount_)));
    if (form == 0 || form == 1) {
        event->setParam(String("form"), String(form == 1 ? "battle" : "home"));
    }
    if (form == 1) {
        if (value > 0) {
            event->setInt(String("value"), value);
        }
        if (pair != nullptr) {
            event->setInt(String("first"), pair->first);
            event->setInt(String("second"), pair->second);
        }
    }
    return event;
}

bool GameInstance::reportAverageEvent(int form, int value, const std::pair<int, int>* pair) {
    std::unique_ptr<ClientEvent> event = makeAverageEvent(form, value, pair);
    return event != nullptr && ClientEvent::send(event);
}

bool GameInstance::reportSamples() {
    if (sampleCount_ <= 0) {
        return false;
    }
    const bool sent = reportAverageEvent(0, 0, nullptr);
    clearSamples();
    return sent;
}

bool GameInstance::showOsNotice() {
    IKeychain& keychain = getKeychain();
    std::string value;
    if (keychain.read(kOsNoticeMarkerKey, value)) {
        return false;
    }
    int shown = 0;
    if (keychain.read(kOsNoticeCountKey, value) && value.size() <= 4) {
        shown = std::atoi(value.c_str());
    }
    if (shown < 0 || shown >= kOsNoticeLimit) {
        return false;
    }
    keychain.write(kOsNoticeCountKey, std::to_string(shown + 1));
    if (PopupManager* popups = PopupManager::findInstance()) {
        popups->showFloatingText(localized(String("TID_OS_VERSION_NOTICE")));
    }
    debugLog("the device's system version is outside the supported range");
    return true;
}

bool contentVariantOptionOn() {
    const DataTable09* table = DataTable09::getRegistered();
    if (table == nullptr || table->isFlagClear(Table09Setting::HighResolutionVariant)) {
        return false;
    }
    const GameInstance* game = GameInstance::current();
    return game != nullptr && game->contentScaleX() != 0.0f && game->contentScaleY() != 0.0f;
}

void switchLanguageToRow(const GameData& row) {
    storeLanguageSetting(row.getName());
    GameInstance* game = GameInstance::current();
    if (game == nullptr) {
        return;
    }
    const GameData* selected = getSelectedGameData();
    const auto* language = dynamic_cast<const Table01Data*>(&row);
    const auto* selectedLanguage = dynamic_cast<const Table01Data*>(selected);
    const bool same = selected != nullptr && selected->getName() == row.getName() &&
                      (language == nullptr || selectedLanguage == nullptr || language->textFile == selectedLanguage->textFile);
    if (!same) {
        game->setReloadDataOnRestart(true);
    }
    game->requestRestart();
}

} // namespace ql
