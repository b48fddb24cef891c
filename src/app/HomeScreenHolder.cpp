#include "app/HomeScreenHolder.h"

#include "app/ModeScreenRoot.h"

#include "home/DeliveryCommand.h"
#include "app/HomeShortcuts.h"
#include "data/rows/Table03Data.h"
#include "data/rows/DataTable09.h"
#include "app/EventTracker.h"
#include "app/QLIDManager.h"
#include "home/HomeScreenModel.h"
#include "ui/PagedPopup.h"
#include "ui/PopupManager.h"
#include "app/HomeEventPopups.h"
#include "app/HomeScreen.h"
#include "app/HomeSharedQueries.h"
#include "app/CodedBreadcrumbs.h"
#include "app/LevelUpPopup.h"

#include "app/HomeTextFields.h"
#include "app/ModelPopupLinks.h"
#include "ui/TextField.h"
#include "ui/UiActions.h"

#include <algorithm>
#include <iterator>

#include "app/DeviceReport.h"
#include "app/HomeUiContext.h"
#include "app/LazyPanel.h"
#include "app/RequestPopup.h"
#include "app/TeamRoom.h"
#include "app/TeamRoomBridge.h"

#include <algorithm>

#include "app/ClientEventSenders.h"
#include "app/HomeModelViews.h"

#include "app/HomeShakeView.h"
#include "app/ItemNameMap.h"
#include "app/KakaoBridge.h"
#include "app/NotificationOpening.h"
#include "core/Tween.h"
#include "data/ResourceRegistry.h"
#include "files/VirtualFileSystem.h"
#include "ui/ClipFile.h"
#include "ui/FlyingItem.h"
#include "ui/MovieClip.h"
#include "app/LineBridge.h"
#include "app/NumberEntryPopup.h"
#include "app/ListPopup.h"
#include "app/ListWaitPanel.h"
#include "app/RewardViewMaker.h"
#include "core/ActionSequence.h"
#include "data/RewardEntry.h"
#include "home/HomeModel.h"
#include "home/PlayerState.h"
#include "home/HomeSettings.h"
#include "ui/DisplayObject.h"
#include "port/device/DeviceInfo.h"

#include "app/AccountInfo.h"
#include "app/AppGlobals.h"
#include "app/GameCenterFriends.h"
#include "app/GameInstance.h"
#include "app/HomeMode.h"
#include "app/PendingLinkRequests.h"
#include "app/HomePopupHooks.h"
#include "app/SoundManager.h"
#include "app/SupportService.h"
#include "app/SystemAlerts.h"
#include "port/keychain/KeychainCache.h"
#include "data/KeychainFlags.h"
#include "app/TeamDraftPopup.h"
#include "app/ClientSession.h"
#include "app/LoadingState.h"
#include "app/ModelEntryPopups.h"
#include "core/Log.h"
#include "data/DataTables.h"
#include "data/DataTable.h"
#include "files/DownloadManager.h"
#include "core/Time.h"
#include "net/MessageManager.h"
#include "data/rows/Table41Data.h"
#include "data/rows/CharacterData.h"
#include "home/HomeContext.h"
#include "core/LocalizedText.h"
#include "ui/EntryPopups.h"
#include "ui/Popup.h"
#include "ui/PopupManager.h"
#include "ui/Stage.h"
#include "reflection/JsonSettings.h"
#include "ui/PopupManager.h"

namespace ql {

std::array<int32_t, 2>& enteredHomeValues() {
    static std::array<int32_t, 2> values{};
    return values;
}

bool& homeFirstFramePending() {
    static bool pending = false;
    return pending;
}

ButtonHighlight& buttonHighlight() {
    static ButtonHighlight highlight;
    return highlight;
}

int32_t getSocialListCount(const HomeScreenHolder* holder) {
    return holder != nullptr ? holder->socialListRebuilds : 0;
}

int32_t& enteredFirstOfferId() {
    static int32_t id = -1;
    return id;
}

std::array<String, 2>& homeBackgroundNames() {
    static std::array<String, 2> names;
    return names;
}

String& parkedHomeFloatingMessage() {
    static String text;
    return text;
}

namespace {

bool gHomeEntered = false;

std::unique_ptr<PushTokenRegistration>& registration() {
    static std::unique_ptr<PushTokenRegistration> holder;
    return holder;
}

} // namespace

bool isHomeEntered() { return gHomeEntered; }
void setHomeEntered(bool entered) { gHomeEntered = entered; }

PushTokenRegistration* pushTokenRegistration() { return registration().get(); }

PushTokenRegistration& createPushTokenRegistration() {
    if (registration() == nullptr) {
        registration() = std::make_unique<PushTokenRegistration>();
    }
    return *registration();
}

void destroyPushTokenRegistration() { registration().reset(); }

HomeScreenHolder::HomeScreenHolder(HomeMode& mode) : ModeController(&mode), home_(mode) {
    // The stored account of the session's slot is known to work when its marker item is in the keychain.
    const ClientSession* session = mode.session();
    hasStoredAccountKey = session != nullptr && !session->loading().isMarkerAbsent();
    subscribeScreenLists();
    mode.events().rewardPresentations().add(this, [this](const RewardGroupEvent& event) { onRewardGroups(event); });
}

namespace {

// The holder whose home screen flying items land on (the one entered last).
HomeScreenHolder*& landingHolder() {
    static HomeScreenHolder* holder = nullptr;
    return holder;
}

// A holder that goes stops answering for the landing points, unless a newer one took over.
void releaseLanding(const HomeScreenHolder* holder) {
    if (landingHolder() == holder) {
        landingHolder() = nullptr;
        FlyingItem::setCounterFinder(nullptr);
    }
}

} // namespace

namespace {
// The holder whose model view the paged popup's hooks reach (the last one entered).
HomeScreenHolder*& modelViewHookOwner() {
    static HomeScreenHolder* owner = nullptr;
    return owner;
}

// The holder whose home refresher, home-bar mover and screen layer the popup manager holds (the last one
// entered).
HomeScreenHolder*& popupManagerHomeOwner() {
    static HomeScreenHolder* owner = nullptr;
    return owner;
}
} // namespace

const HomeScreenHolder* popupManagerHomeHolder() { return popupManagerHomeOwner(); }

void HomeScreenHolder::releasePopupManagerHome() {
    if (popupManagerHomeOwner() != this) {
        return; // a newer holder's refresher, bar mover and screen stay
    }
    popupManagerHomeOwner() = nullptr;
    PopupManager::setHomeRefresher(nullptr);
    PopupManager::setHomeBarMover(nullptr);
    if (PopupManager* popups = PopupManager::findInstance()) {
        popups->setScreenLayer(nullptr);
    }
}

HomeScreenHolder::~HomeScreenHolder() {
    // Out of every list it subscribed to: its twenty screen lists, and 24 and 20 and the others of enter
    // when it never left.
    removeOwnerEverywhere(this);
    home_.events().rewardPresentations().removeOwner(this);
    removeModelViewHooks(); // a holder that never left takes its hooks along
    removeHomePopupHooks(*this);
    overlayClip.reset();
    backgroundClip.reset();
    tileView.reset();
    // The room chat panel outlives the home (the mode manager keeps it): it only folds away.
    if (LazyPanel* roomChat = getLazyPanelB()) {
        roomChat->collapse();
    }
    homeScreen.reset(); // the last of the views
    screenRoot.reset();
    if (themeFileLoaded && ResourceRegistry::instance().isRegistered(std::string(themeFile.view()))) {
        unloadResource(std::string(themeFile.view()));
    }
    // The popup manager hears that the home is gone.
    releasePopupManagerHome();
    releaseLanding(this);
}

const String& HomeScreenHolder::nameText() {
    static const String name("HomeScreenHolder");
    return name;
}

bool HomeScreenHolder::onScreenButton(Button* button, bool alternative) {
    list1.fire(); // the player acted
    return sendHomeButtonEvent(button, eventReporting, alternative);
}

bool HomeScreenHolder::onAccountButton() {
    QLIDManager* account = getQLIDManager();
    if (account == nullptr || !isServiceFeatureAvailable() || showNoticeIfConfig6Set(home_.logic())) {
        return false;
    }
    // The home keeps no side menu open here: only the popups go.
    if (PopupManager* popups = getPopupManager()) {
        popups->closeAll();
    }
    accountViewState = 1;
    account->openWindow(String());
    return true;
}

int32_t HomeScreenHolder::progressStage() const {
    const PlayerState* player = home_.player();
    return player != nullptr ? player->progressStageValue() : 0;
}

const GameData* HomeScreenHolder::chooseThemeRow(int32_t stage, int32_t themeValue) {
    if (DataTables::getTable(41) == nullptr) {
        return nullptr;
    }
    const GameData* chosen = findThemeRow(String(kDefaultThemeRow));
    if (stage > 1 && themeValue != 0) {
        const GameData* named = DataTables::getRowByGlobalIdOfTable(themeValue, 41);
        if (named != nullptr) {
            chosen = named;
        } else {
            debugLog(String::format("home theme %d is no row of the theme table; the default is used", themeValue).c_str());
        }
    }
    return chosen;
}

void HomeScreenHolder::storeThemeTexts(const GameData* row) {
    const auto* theme = rowCast<Table41Data>(const_cast<GameData*>(row));
    if (theme == nullptr) {
        return;
    }
    const String names[2] = {String(kThemeTextEntries[0]), String(kThemeTextEntries[1])};
    const String texts[2] = {theme->getText6(), theme->getText7()};
    for (int i = 0; i < 2; ++i) {
        if (theme->getFlag1() || texts[i].isEmpty()) {
            deleteKeychainEntry(names[i]);
        } else {
            writeKeychainEntry(names[i], texts[i]);
        }
    }
}

const GameData* HomeScreenHolder::checkThemeFile(const GameData* row, const GameData* fallback) {
    const auto* theme = rowCast<Table41Data>(const_cast<GameData*>(row));
    if (theme == nullptr || theme->getText1().isEmpty()) {
        return row;
    }
    VirtualFileSystem* files = VirtualFileSystem::instance();
    if (files != nullptr && files->exists(theme->getText1().c_str())) {
        return row;
    }
    debugLog(String::format("home theme %s: its file %s is missing; the default theme is used", row->getName().c_str(),
                            theme->getText1().c_str())
                 .c_str());
    if (row == fallback) {
        debugLog("home theme: the default theme's own file is missing");
    }
    return fallback;
}

DisplayObject& HomeScreenHolder::backgroundOf(MovieClip& clip) {
    DisplayObject* child = clip.getChildByName(kBackgroundChildName);
    return child != nullptr ? *child : clip;
}

void HomeScreenHolder::layoutBackground(DisplayObject& background, float width, float height, float marginX,
                                         float marginY) {
    background.setScale(1.0f);
    background.setPosition(0.0f, 0.0f);
    const QuadRect box = background.getBounds();
    const float boxWidth = box.right - box.left;
    const float boxHeight = box.bottom - box.top;
    float scale = 1.0f; // scaled up to cover, never down
    if (boxWidth > 0.0f) {
        scale = std::max(scale, (width + 4.0f + marginX) / boxWidth);
    }
    if (boxHeight > 0.0f) {
        scale = std::max(scale, (height + 4.0f + marginY) / boxHeight);
    }
    background.setScale(scale);
    background.setPosition(width * 0.5f - (box.left + box.right) * 0.5f * scale,
                           height * 0.5f - (box.top + box.bottom) * 0.5f * scale);
}

namespace {
// The game's home layer when it stands on the stage that is shown (null otherwise).
Sprite* shownHomeLayer() {
    GameInstance* game = GameInstance::current();
    Stage* stage = mainStage();
    if (game == nullptr || stage == nullptr || game->homeLayer().getParent() != &stage->root()) {
        return nullptr;
    }
    return &game->homeLayer();
}
} // namespace

void HomeScreenHolder::enter() {
    ModeController::enter();
    MessageManager* messages = home_.session() != nullptr ? home_.session()->manager() : nullptr;
    if (messages != nullptr) {
        messages->dropRealtimeChannel(); // no battle's real-time channel stays open at home
    }
    updateProgressRow();
    registerEventHandlers();
    // The theme and its music.
    const HomeContext* context = home_.context();
    const HomeContext* ownHome = context;
    const HomeModel* model = context != nullptr ? context->getModel() : nullptr;
    // The arena views built from now on (the battles too) read the home's values as they are now.
    cacheHomeEntryValues(model);
    if (isInRollout(kKeychainRolloutKey)) {
        ensureKeychainDefault(String(kRolloutKeychainName), String(kRolloutKeychainValue));
    }
    // The account service, once set up, takes the home's flag: the home model's value 33 is 0.
    if (QLIDManager* account = getQLIDManager(); account != nullptr && account->settings() != nullptr) {
        account->setHomeFlag(model == nullptr || model->getIntValue(kAccountHomeFlagKey, 0) == 0);
    }
    // The account bridges start with the home, for the device's language, unless the home's configuration
    // value 15 keeps the messaging features off.
    const HomeContext* ownContext = home_.context();
    if (ownContext != nullptr && ownContext->getLinkedContext() != nullptr && ownContext->getConfigValue(15, 0) == 0) {
        startAccountBridges();
    }
    const GameData* fallback = findThemeRow(String(kDefaultThemeRow));
    const int32_t themeValue =
        model != nullptr ? model->getIntValue(kThemeModelKey, fallback != nullptr ? fallback->getGlobalId() : 0) : 0;
    themeRow = chooseThemeRow(progressStage(), themeValue);
    if (progressStage() > 1 && themeValue != 0 && DataTables::getTable(41) != nullptr) {
        storeThemeTexts(DataTables::getRowByGlobalIdOfTable(themeValue, 41));
    }
    themeRow = checkThemeFile(themeRow, fallback);
    const auto* theme = rowCast<Table41Data>(const_cast<GameData*>(themeRow));
    backgroundClip.reset();
    if (theme != nullptr && !theme->getText1().isEmpty()) {
        const std::string file(theme->getText1().view());
        if (!ResourceRegistry::instance().isRegistered(file)) {
            // Loaded for the home's life; a file other screens loaded stays theirs.
            themeFile = theme->getText1();
            if (loadResourceFileNow(file)) {
                themeFileLoaded = true;
            } else if (ResourceRegistry::instance().isRegistered(file)) {
                // A failed load stays registered as failed: dropped now, so that no later screen takes it
                // for a file somebody loaded (it would never be loaded again) and the next entry retries.
                unloadResource(file);
            }
        }
        if (!theme->getText2().isEmpty()) {
            backgroundClip = createExportedClip(theme->getText1(), theme->getText2());
        }
        homeBackgroundNames() = {theme->getText1(), theme->getText2()};
    }
    // The theme's music; the default music without a theme row.
    homeMusicRow = theme != nullptr ? theme->music.row() : getDefaultMusicRow();
    SoundManager::instance().playMusic(homeMusicRow);
    setHomeEntered(true);
    firstVisit = decideFirstVisit();
    if (getLazyPanelB() == nullptr) {
        createLazyPanelB(); // a home run without the mode manager that makes it
    }
    homeScreen = HomeScreen::make(*this);
    homeScreen->setModelPopupHome(&home_); // its update shows the home's pending model entries
    homeScreenKind = homeScreen->kind();
    screenFlags = {1, 1, 0};
    if (backgroundClip != nullptr) {
        float width = 0.0f;
        float height = 0.0f;
        PopupManager::usableScreen(width, height);
        const Stage* stage = mainStage();
        // Each axis also covers twice the larger of its two safe-area insets.
        const float marginX = stage != nullptr ? 2.0f * std::max(stage->insetLeft(), stage->insetRight()) / stage->scale() : 0.0f;
        const float marginY = stage != nullptr ? 2.0f * std::max(stage->insetTop(), stage->insetBottom()) / stage->scale() : 0.0f;
        // The clip's background child when it has one (the clip keeps owning it), else the clip.
        DisplayObject& background = backgroundOf(*backgroundClip);
        if (Sprite* layer = shownHomeLayer()) {
            layer->addChild(&background);
        } else {
            homeScreen->addChild(&background); // no home layer on the shown stage: the screen holds it
        }
        layoutBackground(background, width, height, marginX, marginY);
    }
    homeScreen->layout();
    homeScreen->refreshBadgeLayer();
    homeScreen->buildPanels();
    tileView = std::make_unique<HomeShakeView>();
    frameStepper = std::make_unique<TweenManager>();
    frameStepper->installStandardEasings(); // a tween's easing type names its EasingKind
    stepperSeconds = 0.0;
    float usableWidth = 0.0f;
    float usableHeight = 0.0f;
    PopupManager::usableScreen(usableWidth, usableHeight);
    if (messages != nullptr) {
        messages->resetKeepAliveTimer(); // the manager's frame clock starts again with the home
    }
    overlayClip = createExportedClip(kOverlayFile, kOverlayExport);
    if (overlayClip != nullptr) {
        overlayClip->setPosition(usableWidth * 0.5f, usableHeight * 0.5f);
        overlayClip->setVisible(false);
        if (GameInstance* game = GameInstance::current()) {
            game->overlayLayer().addChild(overlayClip.get());
        }
    }
    // The home screen stands in the game's home layer over the background: the overlays and the popup
    // manager draw over it (without a game whose home layer is on the shown stage, it is the stage's bottom
    // child).
    // It stands in the home's screen root (no battle layers).
    screenRoot = ModeScreenRoot::create(false);
    screenRoot->addChild(homeScreen.get());
    if (Sprite* layer = shownHomeLayer()) {
        layer->addChild(screenRoot.get());
    } else if (Stage* stage = mainStage()) {
        stage->root().addChildAt(screenRoot.get(), 0);
    }
    if (PopupManager* popups = PopupManager::findInstance()) {
        popups->setScreenLayer(homeScreen.get());
        popupManagerHomeOwner() = this;
        popups->layer(4).addChild(tileView.get());
    }
    // Links parked before the home came up are carried out now, as it is entered: their popups stand
    // below the ones the rest of the entering opens.
    PendingLinkRequests::instance().processPendingRequests(true, progressStage(), &home_);
    // The screen's first room or solo state.
    homeScreen->leaveRoomUnlessInRoom();
    // The download manager knows the home is shown; the message manager's home timers start again.
    if (DownloadManager* downloads = DownloadManager::global()) {
        downloads->setHomeShownState(1);
    }
    if (messages != nullptr) {
        messages->stampHomeTimestamps(getTimeTicks());
    }
    SoundManager::instance().setSecondSide(false); // a battle's side does not follow the player home
    // The home model's values 17 and 75, kept for the screens (0 without a model).
    enteredHomeValues() = {model != nullptr ? model->getIntValue(17, 0) : 0, model != nullptr ? model->getIntValue(75, 0) : 0};
    if (firstVisit && progressStage() > 1 && hasPlayedIntMember()) {
        PendingOpenRequest& opening = pendingOpenRequest();
        if (opening.type >= 0) {
            openPendingRequest(home_); // the view the notification named
        } else if ((pendingObject = takeOpenedNotification()) == nullptr) {
            homeScreen->runFirstVisitCheck(); // not opened from a notification
        }
        opening.type = -1;
    }
    homeFirstFramePending() = false;
    buttonHighlight().turnOff();
    // A floating message parked for the home shows as it is entered, once.
    if (String& parked = parkedHomeFloatingMessage(); !parked.isEmpty()) {
        if (PopupManager* popups = PopupManager::findInstance()) {
            popups->showFloatingText(parked);
        }
        parked = String();
    }
    // The first offer of the offer list as the home was entered (its id: the list may be replaced).
    const HomeSettings* offers = ownHome != nullptr ? ownHome->getLinkedContext() : nullptr;
    enteredFirstOfferId() = offers != nullptr && !offers->bundles.empty() && offers->bundles.front() != nullptr
                                ? offers->bundles.front()->id
                                : -1;
    // A level the server reported as reached shows once as the home is entered.
    if (ownHome != nullptr) {
        openLevelUpPopup(ownHome->getLinkedContext());
    }
    PopupManager::setHomeRefresher([this](int reason) { refreshForPopups(reason); });
    PopupManager::setHomeBarMover([this](bool lift) { moveHomeBar(*this, lift); });
    popupManagerHomeOwner() = this;
    PagedPopup::setModelViewHooks([this] { fadeInModelView(); }, [this] { releaseModelView(); });
    modelViewHookOwner() = this;
    landingHolder() = this;
    FlyingItem::setCounterFinder([this](int kind) { return flyingTargetFor(kind); });
    installHomePopupHooks(*this, home_);
    refreshTimer_ = 0.0f;
    checkTimer = 0.0f;
    // The reward list changed: the reward check runs again at the next update.
    list24.removeOwner(this);
    list24.add(this, [this] {
        refreshHomeScreen(0);
        rewardCheckRequested = true;
    });
    list20.removeOwner(this);
    list20.add(this, [this] { ++list20Calls; });
    reportHomeScreen();
}

bool HomeScreenHolder::hasPlayedIntMember() const {
    const PlayerState* player = home_.player();
    return player != nullptr && player->firstBattleValue() != 0;
}

bool HomeScreenHolder::decideFirstVisit() {
    const bool pastFirstStage = home_.player() != nullptr && progressStage() > 1;
    // A player past the first stage who has not answered the link prompt yet is asked now, while no other
    // alert is up and value 15 keeps the messaging features on.
    GameInstance* game = GameInstance::current();
    const HomeContext* context = home_.context();
    if (game != nullptr && (game->systemAlert().kind == 0 || game->systemAlert().kind == 10) &&
        !keychainHasItem(std::string(kLinkPromptEntryName)) && pastFirstStage &&
        (context == nullptr || context->getConfigValue(15, 0) == 0)) {
        game->showLinkPrompt();
        ++linkPromptsShown;
        return false;
    }
    if (pushTokenRegistration() == nullptr && pastFirstStage && hasPlayedIntMember()) {
        createPushTokenRegistration();
        return false;
    }
    return true;
}

bool moveHomeBar(HomeScreenHolder& holder, bool lift) {
    HomeScreen* screen = holder.homeScreen.get();
    if (screen == nullptr) {
        return false;
    }
    return screen->liftHomeBar(lift);
}

bool HomeScreenHolder::reportHomeScreen() {
    EventTracker* tracker = getEventTracker();
    DataTable09* settings = DataTable09::getRegistered();
    const Table03Data* reports =
        settings != nullptr ? settings->findSetting(String(event_tracker::kScreenReportsSetting), false) : nullptr;
    if (tracker == nullptr || reports == nullptr || !reports->boolValue || runningHomeMode() != &home_ ||
        progressStage() <= 1 || !home_.logic().isInitialized()) {
        return false;
    }
    tracker->reportEvent(String(event_tracker::kHomeScreenName));
    ++screenReportsSent;
    return true;
}

bool HomeScreenHolder::restartMusicWhenFinished(const GameData* row) {
    SoundManager& sound = SoundManager::instance();
    const float length = sound.musicPartLength();
    if (row == nullptr || sound.currentMusic() != row || !(length > 0.0f) || sound.musicElapsedSeconds() < length) {
        return false;
    }
    sound.stopMusic();
    return sound.playMusic(row);
}

bool HomeScreenHolder::isInRollout(int32_t value, const LongId& player) {
    if (value < 1) {
        return false;
    }
    const int32_t step = 100000 / value;
    return step <= 1 || player.getLow() % step == 0;
}

bool HomeScreenHolder::isInRollout(int32_t key) const {
    const HomeContext* context = home_.context();
    const HomeModel* model = context != nullptr ? context->getModel() : nullptr;
    return model != nullptr && isInRollout(model->getIntValue(key, 0), home_.playerId());
}

bool HomeScreenHolder::runFirstVisitPrompt() {
    const bool played = hasPlayedIntMember();
    // A player who has played is asked only while the home's value 15 asks for it.
    const HomeContext* context = home_.context();
    if (played && (context == nullptr || context->getConfigValue(NumberEntryPopup::kAskAgainConfig, 0) != 1)) {
        return false;
    }
    PopupManager* popups = PopupManager::findInstance();
    if (popups == nullptr || popups->getPopupCount() > 0 || (isInRollout(kPromptRolloutKey) && progressStage() <= 1)) {
        return false;
    }
    if (!played) {
        // Not played yet: the prompt to play comes back whenever nothing else is open.
        return popups->showPopup(createTextPopup(kFirstBattlePromptKind, localized(String(kFirstBattlePromptText))), true,
                                 false, true);
    }
    const auto mode = isInRollout(kTextEntryRolloutKey) ? NumberEntryPopup::Mode::kTextEntry : NumberEntryPopup::Mode::kKeypad;
    return popups->showPopup(std::make_unique<NumberEntryPopup>(mode, &home_), true, false, true);
}

void HomeScreenHolder::leave() {
    list19.fire(4); // the home is leaving: the popups that follow the model close
    list24.removeOwner(this);
    list20.removeOwner(this);
    removeEventHandlers();
    releasePopupManagerHome();
    removeHomePopupHooks(*this);
    removeModelViewHooks();
    releaseLanding(this);
    // The slot's home mark goes back to 0; the running sounds rest; the music stops. The home screen
    // itself stays until the holder goes.
    if (const String mark = homeMarkEntryName(); !mark.isEmpty()) {
        writeKeychainEntry(mark, String("0"));
    }
    SoundManager::instance().resetPlayingValues();
    SoundManager::instance().stopMusic();
    homeMusicRow = nullptr;
    pendingObject.reset();
    backgroundClip.reset();
    tileView.reset();
    overlayClip.reset();
    ModeController::leave();
    if (PopupManager* popups = PopupManager::findInstance()) {
        popups->closeAll();
    }
}

void HomeScreenHolder::removeModelViewHooks() {
    if (modelViewHookOwner() == this) {
        PagedPopup::setModelViewHooks(nullptr, nullptr);
        modelViewHookOwner() = nullptr;
    }
}

void HomeScreenHolder::fadeInModelView() {
    if (modelViewport == nullptr || modelViewFadePending()) {
        return;
    }
    modelViewport->setVisible(false);
    auto fade = std::make_unique<ActionSequence>();
    fade->add(std::make_unique<DelayAction>(kModelFadeDelay));
    fade->add(std::make_unique<FadeInAction>(kModelFadeSeconds, modelViewport));
    modelFade_ = std::move(fade);
    modelFadeTarget_ = modelViewport;
}

void HomeScreenHolder::releaseModelView() {
    modelFade_.reset();
    modelFadeTarget_ = nullptr;
    if (modelViewport != nullptr) {
        modelViewport->setVisible(false);
        modelViewport = nullptr;
    }
}

void HomeScreenHolder::stepModelViewFade(float dt) {
    if (!modelViewFadePending()) {
        return;
    }
    // The view the fade was made for went (or another took its place): the fade goes with it.
    if (modelViewport == nullptr || modelViewport != modelFadeTarget_) {
        modelFade_.reset();
        modelFadeTarget_ = nullptr;
        return;
    }
    if (modelFade_->step(dt)) {
        modelFade_.reset();
        modelFadeTarget_ = nullptr;
    }
}

void HomeScreenHolder::update(float screenDt, float dt) {
    stepModelViewFade(dt);
    if (home_.player() == nullptr) {
        return;
    }
    if (musicRestart) {
        restartMusicWhenFinished(homeMusicRow);
    }
    runFirstVisitPrompt();
    runOfferCheck();
    showFeaturePanelOnce();
    if (isTeamRoomViewShown()) {
        // The room view announces the members who joined, one a second.
        HomeUiContext::getInstance().updateJoinNotices(dt);
    }
    if (pendingObject != nullptr) {
        const HomeContext* home = home_.context();
        const HomeModel* values = home != nullptr ? home->getModel() : nullptr;
        const bool skip = values != nullptr && values->getValueOrDefault(kSkipNotificationRewardKey) == 1;
        if (!skip && presentNotificationReward(*pendingObject)) {
            ++notificationRewardsPresented;
        }
        pendingObject.reset();
    }
    PendingLinkRequests::instance().processPendingRequests(false, progressStage(), &home_);
    if (rewardCheckRequested) {
        ++rewardChecks;
        runRewardCheck();
    }
    updateScreenVisibility(screenDt);
    if (PushTokenRegistration* push = pushTokenRegistration()) {
        // Sent for the account of the credential in use, once the log-in is through, while the home's
        // configuration value 15 keeps the messaging features on and the application is registered for
        // remote notifications.
        const LoadingState* loading = home_.session() != nullptr ? &home_.session()->loading() : nullptr;
        const HomeContext* home = home_.context();
        const bool allowed = home_.isReady() && home != nullptr && home->getLinkedContext() != nullptr &&
                             home->getConfigValue(15, 0) == 0 && loading != nullptr &&
                             loading->state == LoadingState::kLoggedIn && isRegisteredForRemoteNotifications();
        const GameInstance* game = GameInstance::current();
        LongId account = game != nullptr && game->playerId() != nullptr ? *game->playerId() : home_.playerId();
        if (loading != nullptr) {
            if (const CredentialSlot& slot = loading->getCredential(loading->slotIndex()); slot.valid) {
                account = LongId(slot.idHigh, slot.idLow);
            }
        }
        push->update(account, allowed);
    }
    // The overlay services: the in-app support pages notice a closed screen.
    if (SupportService* service = currentSupportService(); service != nullptr && !service->isLinkFallback()) {
        static_cast<InAppSupportService*>(service)->update();
    }
    // The notices' downloads move on while the home is up.
    if (DownloadManager* downloads = DownloadManager::global()) {
        downloads->update();
        ++downloadUpdates;
    }
    animationPhase += 6.0f * screenDt;
    if (tileView != nullptr) {
        tileView->updateShake(screenDt);
    }
    if (frameStepper != nullptr) {
        stepperSeconds += screenDt;
        frameStepper->update(static_cast<int64_t>(stepperSeconds * 1000.0));
    }
    if (actionSequence != nullptr && actionSequence->step(screenDt)) {
        actionSequence.reset();
    }
    const HomeContext* context = home_.context();
    if (context == nullptr || context->getConfigValue(6, 0) != 1) {
        runHomePopupCheck();
        collectHomeItemNames();
        runAutomaticPopupCheck();
        if (!rewardShown && homeScreen != nullptr && hasPlayedIntMember() && homeContextStage() >= kRewardBundleStage) {
            if (RewardBundle* bundle = firstUnclaimedBundle()) {
                showRewardBundlePopup(bundle, 1, true, &home_);
                rewardShown = true; // asked once a visit, whether or not the popup could stand
            }
        }
    }
    if (home_.isReady()) {
        // A view a link or notification asked for, then the player's queued reward once nothing is open.
        openPendingRequest(home_);
        showQueuedPopup(home_);
    }
    if (const HomeModel* model = context != nullptr ? context->getModel() : nullptr) {
        mergeItemNames(itemNameMap(), model->events, model->moreEvents);
    }
    followHeadEntry();
    if (consumePendingFlag(breadcrumbRequested)) {
        // What was open when a screen or popup closed: the crash reports' trail.
        const PopupManager* popups = PopupManager::findInstance();
        const Popup* top = popups != nullptr ? popups->getTopPopup() : nullptr;
        int code = 0;
        if (popups != nullptr && popups->findPopupByType(6) != nullptr) {
            code = 6;
        } else if (top != nullptr && top->getKind() == 1) {
            code = 7;
        } else if (top != nullptr && top->getKind() == 73) {
            code = 8;
        } else if (const int32_t opening = pendingOpenRequest().type >= 0 ? pendingOpenRequest().type
                                                                          : pendingOpenRequest().openedType;
                   opening == 3 || opening == -1) {
            code = 10; // the plain home (or the collection a notification asked for); other targets say nothing
        }
        if (code != 0) {
            addAppCodedBreadcrumb(code);
            ++breadcrumbsWritten;
        }
    }
    refreshTimer_ += dt;
    if (refreshTimer_ >= kRefreshSeconds) {
        refreshTimer_ = 0.0f;
        if (AccountInfo* info = AccountInfo::get()) {
            info->refreshSupportUnreadCount();
            ++supportRefreshes;
        }
    }
    // A home that runs with the stored account shows the stored credential works: mark it (once).
    checkTimer += dt;
    if (checkTimer > kAccountCheckSeconds) {
        checkTimer = 0.0f;
        if (!isHomeIdle() && home_.session() != nullptr && home_.session()->loading().confirmStoredAccount()) {
            debugLog("home: the stored account is confirmed");
        }
    }
    if (homeScreen != nullptr) {
        homeScreen->characterBadge = home_.logic().countOwnedHighlighted();
    }
    // The team room's popups follow the room: the arena reveal, then the draft.
    updateTeamRoomPopups();
    updateTrackButton();
    updateHomeActions();
}

void HomeScreenHolder::updateTrackButton() {
    if (trackButton == nullptr) {
        trackSettings = std::make_unique<JsonSettings>();
        trackButton = std::make_unique<ProgressTrackButton>(trackSettings.get());
        trackBadge.frameCount = 10;
    }
    const PopupManager* popups = PopupManager::findInstance();
    const Popup* top = popups != nullptr ? popups->getTopPopup() : nullptr;
    trackScreen.topPopupKind = top != nullptr ? top->getKind() : -1;
    trackScreen.flying = popups != nullptr ? popups->getFlyingAmountOfKind(2, PopupManager::kAnyFlyingCategory) : 0;
    trackButton->update(home_.logic(), trackScreen, true);
    // The badge's texts are made again only when the level changes: a steady frame allocates nothing.
    if (trackButton->state.level != trackBadgeLevel_) {
        trackBadgeLevel_ = trackButton->state.level;
        showLevelBadge(home_.logic().getTierTable(), 10, trackBadge, trackBadgeLevel_);
    }
    if (trackButton->rewardViewsBuilt != trackRewardViews_) {
        trackRewardViews_ = trackButton->rewardViewsBuilt;
        if (trackButton->shownReward != nullptr) {
            if (trackRewardOwned == nullptr) {
                trackRewardOwned = std::make_unique<TextField>();
            }
            setOwnedCountText(trackButton->shownReward, *trackRewardOwned, home_.context());
        }
    }
}

void HomeScreenHolder::collectHomeItemNames() {
    const HomeContext* context = home_.context();
    const HomeSettings* settings = context != nullptr ? context->getLinkedContext() : nullptr;
    itemNameLists_.clear(); // keeps its capacity: no allocation frame to frame
    if (settings != nullptr) {
        for (const std::vector<const GameData*>& list : settings->rowLists) {
            itemNameLists_.push_back(&list);
        }
    }
    collectItemNames(itemNameMap(), itemNameLists_, &itemNamesSignature_);
}

int32_t HomeScreenHolder::countRewardCharacters() const {
    const PlayerState* player = home_.player();
    const DataTable* characters = DataTables::getTable(16);
    if (player == nullptr || characters == nullptr) {
        return 0;
    }
    const HomeContext* context = home_.context();
    const HomeModel* model = context != nullptr ? context->getModel() : nullptr;
    int32_t count = 0;
    for (int i = 0; i < characters->rowCount(); ++i) {
        const auto* character = DataTables::getRowAs<CharacterData>(16, i);
        if (character == nullptr || !player->hasItem(character) || !home_.logic().isRowAvailable(character)) {
            continue;
        }
        if (character->getFlag1()) {
            const RowIntPair* entry = model != nullptr ? model->findEntryForRow(character) : nullptr;
            if (entry == nullptr || entry->value >= 1) {
                continue;
            }
        }
        ++count;
    }
    return count;
}

bool HomeScreenHolder::runRewardCheck() {
    const HomeContext* context = home_.context();
    const HomeRewardList* list = context != nullptr ? context->rewardList.get() : nullptr;
    DataTable09* settings = DataTable09::getRegistered();
    const Table03Data* threshold = settings != nullptr ? settings->findSetting(String(kRewardCheckSetting), false) : nullptr;
    if (homeScreen == nullptr || list == nullptr || list->entries.empty() ||
        countRewardCharacters() < (threshold != nullptr ? threshold->intValue : 0)) {
        return false; // still asked for: progress that becomes due during the visit shows at the next update
    }
    const HomeRewardListEntry& entry = list->entries.front();
    const int32_t percent = entry.percent();
    const Table03Data* animated = settings != nullptr ? settings->findSetting(String(kRewardAnimationSetting), false) : nullptr;
    if (!list->finished && !list->locked && entry.row == homeScreen->rewardRow && homeScreen->rewardPercent < percent &&
        homeScreen->rewardPercent < 100 && animated != nullptr && animated->boolValue) {
        const PopupManager* popups = PopupManager::findInstance();
        if (popups != nullptr && popups->getPopupCount() > 0) {
            return false; // the open popup shows it; the check comes back once it is gone
        }
        homeScreen->animateRewardProgress(entry.row, percent);
        return true;
    }
    homeScreen->showRewardProgress(entry.row, percent);
    rewardCheckRequested = false;
    return true;
}

int32_t HomeScreenHolder::homeContextStage() const {
    const HomeContext* context = home_.context();
    const HomeModel* model = context != nullptr ? context->getModel() : nullptr;
    if (model == nullptr) {
        return 0;
    }
    const int32_t value = model->getIntValue(kStageValueKey, 0);
    int32_t stage = 0;
    for (const int32_t threshold : model->thresholds()) {
        stage += value >= threshold ? 1 : 0;
    }
    return stage;
}

bool HomeScreenHolder::isHomeIdle() const {
    // The player's count at most 0 and the home context's own stage (not the player's progress stage) below 2;
    // false when either is missing.
    const PlayerState* player = home_.player();
    return player != nullptr && home_.context() != nullptr && player->getCount() <= 0 && homeContextStage() < 2;
}

RewardBundle* HomeScreenHolder::firstUnclaimedBundle() const {
    const HomeContext* context = home_.context();
    const HomeSettings* settings = context != nullptr ? context->getLinkedContext() : nullptr;
    if (settings == nullptr) {
        return nullptr;
    }
    for (const std::unique_ptr<RewardBundle>& bundle : settings->bundles) {
        if (bundle != nullptr && !bundle->isClaimed() && !bundle->isHidden() && bundle->state() <= 1) {
            return bundle.get();
        }
    }
    return nullptr;
}

bool HomeScreenHolder::runAutomaticPopupCheck() {
    if (rewardShown) {
        return false;
    }
    const HomeContext* context = home_.context();
    const HomeModel* model = context != nullptr ? context->getModel() : nullptr;
    PopupManager* popups = PopupManager::findInstance();
    if (model == nullptr || popups == nullptr || popups->getPopupCount() > 0) {
        return false;
    }
    for (const std::unique_ptr<HomeModelItem>& event : model->events) {
        if (event == nullptr || !event->isEnabled() || event->getOfferCount() <= 0 || event->getState() > 1) {
            continue;
        }
        const String text = String::format("%s %d", localized(String("TID_EVENT_OFFER")).c_str(), event->getEventId());
        if (!popups->showPopup(createTextPopup(kEventPopupKind, text), true)) {
            return false;
        }
        rewardShown = true;
        if (requestState == 2) {
            requestState = 0;
        }
        return true;
    }
    return false;
}

bool HomeScreenHolder::runOfferCheck() {
    const HomeContext* context = home_.context();
    PopupManager* popups = PopupManager::findInstance();
    if (!offerRequested || context == nullptr || popups == nullptr || context->getConfigValue(15, 0) != 3 ||
        popups->findPopupByType(kOfferPopupKind) != nullptr) {
        return false;
    }
    if (!popups->showPopup(createTextPopup(kOfferPopupKind, localized(String("TID_OFFER_POPUP"))), true)) {
        return false;
    }
    offerRequested = false;
    return true;
}

void HomeScreenHolder::updateScreenVisibility(float screenDt) {
    if (homeScreen == nullptr) {
        return;
    }
    // The screen's own update first: what it opens or sends flying this frame counts below.
    homeScreen->update(screenDt);
    PopupManager* popups = PopupManager::findInstance();
    const Popup* top = popups != nullptr ? popups->getTopPopup() : nullptr;
    popupHides = top != nullptr && top->isFullScreen();
    const bool early = progressStage() < 2;
    const bool flying = popups != nullptr && popups->getFlyingCount(0) > 0;
    const bool visible = (popupHides || early) ? !early : (flying || top == nullptr);
    const bool subPanel = homeScreen->hasOpenSubPanel(); // one of its sub-panels is open
    screenFlags[1] = visible ? 1 : 0;
    if (flying || subPanel || visible) {
        screenFlags[2] = flying || subPanel ? 1 : 0;
    }
    if (top != nullptr && flying && !popupHides) {
        bool keeps = false;
        for (int kind : kFlyingKeepKinds) {
            keeps = keeps || top->getKind() == kind;
        }
        if (!keeps) {
            popups->removeFlyingItems(0);
        }
    }
    if (screenFlags[2] == 0 || visible) {
        homeScreen->setAlpha(1.0f);
        homeScreen->setVisible(visible);
        return;
    }
    const float alpha = homeScreen->getAlpha() - 2.0f * screenDt;
    if (alpha <= 0.0f) {
        homeScreen->setAlpha(1.0f);
        homeScreen->setVisible(false);
        screenFlags[2] = 0;
    } else {
        homeScreen->setAlpha(alpha);
    }
}

void HomeScreenHolder::showAmountNotice(int32_t amount) {
    if (!isEntered()) {
        return; // the holder is entered only while its home mode is the current mode
    }
    if (DataTable* sounds = DataTables::getTable(4)) {
        SoundManager::instance().playSound(sounds->findByNameSilent(String(kAmountNoticeSound)), -1, -1, 1.0f, 0.0f, 1.0f);
    }
    if (PopupManager* popups = getPopupManager()) {
        popups->showFloatingText(
            localized(String(kAmountNoticeText)).replace(String(kAmountPlaceholder), String::format("%d", amount)));
        ++amountsShown;
    }
}

void HomeScreenHolder::showNoticePopup(int32_t kind, int32_t value) {
    PopupManager* popups = getPopupManager();
    if (popups == nullptr) {
        return;
    }
    popups->showFloatingText(localized(String(kNoticeText)));
    const String key = String::format("TID_NOTICE_%d", kind);
    String text = *localize(key);
    if (value != 0) {
        text = text + String::format(" (%d)", value);
    }
    if (popups->showPopup(createSystemMessagePanel(kNoticeMode, text), true, false, true)) {
        ++noticesShown;
    }
}

void HomeScreenHolder::closeTransientPopups(int32_t flags) {
    if (PopupManager* popups = PopupManager::findInstance()) {
        for (int kind : {16, 8}) {
            popups->closePopupOfKind(kind);
        }
        PopupManager::refreshPopupPages(popups->findOpenPopupType4(), 3);
        if ((flags & 1) == 0) {
            popups->showLocalizedMessage(String("TID_POPUPS_CLOSED"));
        }
    }
    refreshBadgeLayer();
    home_.transientPopupsOpen = false;
}

void HomeScreenHolder::refreshTopPopupA(const void* object) {
    PopupManager* popups = PopupManager::findInstance();
    if (Popup* top = popups != nullptr ? popups->getTopPopup() : nullptr) {
        if (top->getKind() == 30) {
            top->close();
        } else if (top->getKind() == 166) {
            top->update(0.0f);
        }
    }
    if (homeScreen != nullptr) {
        homeScreen->takeValue(object);
    }
    if (popups != nullptr) {
        PopupManager::refreshPopupPages(popups->findOpenPopupType4(), 1);
    }
}

void HomeScreenHolder::closeTopPopupAndRefresh() {
    PopupManager* popups = PopupManager::findInstance();
    if (Popup* top = popups != nullptr ? popups->getTopPopup() : nullptr) {
        top->close();
    }
    refreshBadgeLayer();
    if (popups != nullptr) {
        PopupManager::refreshPopupPages(popups->findOpenPopupType4(), 2);
    }
}

void HomeScreenHolder::runOnPopupsA(const void* /*object*/) {
    if (const PopupManager* popups = PopupManager::findInstance()) {
        popupBroadcasts += popups->callForPopupTypes([](Popup& popup) { popup.refresh(); });
    }
}

void HomeScreenHolder::refreshTopPopupB() {
    PopupManager* popups = PopupManager::findInstance();
    if (popups == nullptr) {
        return;
    }
    if (popups->findPopupByType(166) != nullptr) {
        if (Popup* top = popups->getTopPopup()) {
            top->update(0.0f);
        }
    }
    PopupManager::refreshPopupPages(popups->findOpenPopupType4(), 4);
}

void HomeScreenHolder::onModelChanged(intptr_t /*value*/) {
    ++modelChanges;
    if (IHomeEventPopup* counters = findHomeEventPopup(PopupManager::kListPopupKind)) {
        counters->updateCounterPanels();
    }
    if (PopupManager* popups = PopupManager::findInstance()) {
        for (Popup* popup : {popups->findOpenPopupType27(), popups->findOpenPopupType70()}) {
            if (popup != nullptr) {
                popup->refresh();
            }
        }
    }
    if (homeScreen != nullptr) {
        homeScreen->refreshPanels();
    }
}

void HomeScreenHolder::updateProgressRow() {
    if (progressRow == nullptr) {
        progressRow = std::make_unique<TextField>();
        progressRow->setVisible(false);
    }
    if (!setProgressRowText(*progressRow, home_text::kProgressEntryId)) {
        progressRow->setVisible(false);
    }
}

void HomeScreenHolder::onScoreAdded(const GameData* character, int32_t oldValue, int32_t oldTotal) {
    ++deliveryNotices.scores;
    deliveryNotices.scoreCharacter = character;
    deliveryNotices.scoreOldValue = oldValue;
    deliveryNotices.scoreOldTotal = oldTotal;
    refreshRowPanel(character);
}

void HomeScreenHolder::onRowAnnounced(const GameData* /*row*/) { ++deliveryNotices.rowsAnnounced; }

void HomeScreenHolder::onCachedRowCountChanged(const GameData* /*row*/, int32_t /*count*/) {
    ++deliveryNotices.cachedCounts;
}

void HomeScreenHolder::onScoreTiersClaimed(int32_t progress) {
    ++deliveryNotices.tierClaims;
    deliveryNotices.tierProgress = progress;
}

void HomeScreenHolder::onProgressText(const String& line) {
    ++deliveryNotices.texts;
    deliveryNotices.lastText = line;
}

void HomeScreenHolder::onRewardGranted(const void* /*object*/, int32_t amount, bool animate) {
    PopupManager* popups = PopupManager::findInstance();
    const HomeContext* context = home_.context();
    const bool quiet = context != nullptr && (context->getConfigValue(28, 0) & (1 << 3)) != 0;
    if (popups != nullptr && !quiet) {
        const Popup* top = popups->getTopPopup();
        auto listPopup = std::make_unique<ListPopup>(ListPopup::kRewardListType, String());
        ListPopup* shown = listPopup.get();
        if ((top == nullptr || (top->getKind() != 86 && top->getKind() != 87)) &&
            popups->showPopup(std::move(listPopup))) {
            ++listPopupsOpened;
            shown->linkToModel(*this); // follows the model until it closes
        }
    }
    // The items fly from the screen's reward target (across at its place, from the middle of the screen's
    // height); a screen without one shows none.
    DisplayObject* target = homeScreen != nullptr ? homeScreen->getChildByName(kRewardFlyTargetName) : nullptr;
    if (animate && amount > 0 && target != nullptr && popups != nullptr) {
        float width = 0.0f;
        float height = 0.0f;
        PopupManager::usableScreen(width, height);
        float x = 0.0f;
        float y = 0.0f;
        target->localToGlobal(0.0f, 0.0f, x, y);
        popups->addFlyingItemToHome(29, amount, x, height * 0.5f);
    }
    onModelChanged();
}

void HomeScreenHolder::followHeadEntry() {
    if (const HomeEntry* head = firstOtherListItem(headEntry)) {
        const bool firstSeen = isNegativeWhileHome(headEntry.entryNumber);
        headEntry.entryNumber = head->number;
        headEntryChanges += firstSeen ? 0 : 1;
    }
}

bool HomeScreenHolder::openKind46Popup() {
    PopupManager* popups = PopupManager::findInstance();
    if (popups == nullptr) {
        return false;
    }
    popups->closeAll();
    std::unique_ptr<Popup> panel = PopupKindRegistry::instance().create(ListWaitPanel::kKind);
    if (panel == nullptr || !popups->showPopup(std::move(panel))) {
        return false;
    }
    screenFlags[1] = 0;
    if (homeScreen != nullptr) {
        homeScreen->setVisible(false);
    }
    ++listWaitPanelsOpened;
    return true;
}

void HomeScreenHolder::refreshRowPanel(const GameData* row) {
    if (row == nullptr) {
        return;
    }
    ++rowRefreshes;
    if (PopupManager* popups = PopupManager::findInstance()) {
        // The detail popup over the list refreshes when it shows this row.
        if (Popup* detail = popups->findListPopupPair()) {
            const auto* shows = queryPopupInterface<IHomeEventPopup>(detail);
            if (shows != nullptr && shows->shownRow() == row) {
                detail->refresh();
            }
        }
    }
}

DisplayObject* HomeScreenHolder::flyingTargetFor(int kind) {
    if (homeScreen == nullptr || kind < 1 || kind > 29 || kind == 9 || kind == 24 || kind == 28) {
        return nullptr;
    }
    auto side = [this](int order) { return homeScreen->findSideEntry(order); };
    switch (kind) {
    case 1:
    case 10:
        return side(0);
    case 2:
        return side(1);
    case 14:
        return side(2);
    case 20:
        return side(3);
    case 26:
    case 27:
        return side(5);
    case 29:
        return side(6);
    case 22: {
        // The character popup, while open, takes its item itself.
        PopupManager* popups = PopupManager::findInstance();
        Popup* character = popups != nullptr ? popups->findOpenPopupType27() : nullptr;
        if (DisplayObject* target = character != nullptr ? character->flyingTarget() : nullptr) {
            return target;
        }
        return side(2);
    }
    default:
        return homeScreen->flyingTargetFor(kind);
    }
}

void HomeScreenHolder::onDeliveryUnit(const HomeEntry& entry) {
    if (homeScreen != nullptr) {
        homeScreen->onDeliveryUnit(HomeScreen::deliveryUnitOf(entry));
    }
}

void HomeScreenHolder::addFlyingItems(const RewardEntryList* rewards) {
    // The reward list that was granted (it lives for this call only).
    const int count = rewards != nullptr ? rewards->count() : 0;
    if (count > 0) {
        ++flyingRewards;
        if (PopupManager* popups = PopupManager::findInstance()) {
            float width = 0.0f;
            float height = 0.0f;
            PopupManager::usableScreen(width, height);
            popups->addFlyingItemToHome(2, count, width * 0.5f, height * 0.5f);
        }
    }
}

} // namespace ql

namespace ql {

namespace {
String describeTeamRoom(const TeamRoom& room) {
    return String::format("%d member(s), %d invite(s), kind %d", static_cast<int>(room.members.size()),
                          static_cast<int>(room.invites.size()), room.kind);
}
} // namespace

void HomeScreenHolder::showTeamRoom(const TeamRoom& room) {
    if (homeScreen == nullptr) {
        return;
    }
    if (homeScreen->hasRoomView()) {
        homeScreen->onRoomUpdated(room);
    } else {
        homeScreen->enterRoom(room, 0);
    }
    tellTeamRoomLog(String("home room shown: ") + describeTeamRoom(room));
}

void HomeScreenHolder::rebuildTeamRoomView(const TeamRoom& room, const std::vector<MessagePtr>* messages) {
    if (homeScreen == nullptr) {
        return;
    }
    homeScreen->enterRoom(room, messages != nullptr ? static_cast<int32_t>(messages->size()) : 0);
    tellTeamRoomLog(String("home room shown: ") + describeTeamRoom(room));
}

void HomeScreenHolder::resetTeamRoomView() {
    if (homeScreen == nullptr || !homeScreen->hasRoomView()) {
        return;
    }
    homeScreen->leaveRoom();
    tellTeamRoomLog(String("home room view reset"));
}

void HomeScreenHolder::onTeamSearch(int32_t eventValue, int32_t modeCode) {
    if (homeScreen == nullptr) {
        return;
    }
    ++teamSearches;
    static constexpr int32_t kPanelModes[] = {14, 15, 17, 30, 31, 32};
    const bool panel = std::find(std::begin(kPanelModes), std::end(kPanelModes), modeCode) != std::end(kPanelModes);
    teamSearchWaitKind = panel ? 92 : RequestPopup::kKind;
    // The matchmaking wait, or for the room's battle kinds the waiting panel (the room-found popup until
    // the room is found), replaces whatever is open.
    if (PopupManager* popups = PopupManager::findInstance()) {
        popups->closeAll();
        if (panel) {
            popups->showPopup(std::make_unique<RoomFoundPopup>(modeCode), true, false, false);
        } else {
            popups->showPopup(std::make_unique<RequestPopup>(), true, false, false);
        }
    }
    tellTeamRoomLog(String::format("home room search started: event %d, mode %d, waiting %s", eventValue, modeCode,
                                   panel ? "panel" : "for a match"));
    // A mode played on the device finds its room at once: built here, handled like the server's.
    if (isLocalTeamRoomMode(modeCode) && deliverLocalTeamRoom(getTeamRoom().getOwnId(), modeCode, nullptr)) {
        tellTeamRoomLog(String::format("local room of mode %d built", modeCode));
    }
}

void HomeScreenHolder::markSocialListDirty(bool rebuildNow) {
    socialListDirty = true;
    if (rebuildNow) {
        socialListDirty = false;
        ++socialListRebuilds;
    }
}

void HomeScreenHolder::startAccountBridges() {
    const String language(getDeviceInfo().preferredLanguage().c_str());
    const String country = countryCode();
    if (KakaoBridge* kakao = getKakaoBridge()) {
        kakao->start(language, country);
    }
    if (LineBridge* line = getLineBridge()) {
        line->start(language, country);
    }
}

} // namespace ql
