#include "app/HomeMode.h"

#include "app/ElapsedSecondsCounter.h"

#include "app/ChatPanels.h"
#include "app/ModeController.h"

#include "app/CodedBreadcrumbs.h"
#include "app/QLIDManager.h"
#include "app/LocalNotifications.h"

#include "home/HomeClock.h"

#include "home/HomeModel.h"

#include <algorithm>
#include <utility>

#include "app/ClientSession.h"
#include "app/DeviceReport.h"
#include "app/FrameRate.h"
#include "app/FriendList.h"
#include "app/GameInstance.h"
#include "app/HomeEventBridges.h"
#include "app/HomeScreenHolder.h"
#include "app/LoadingState.h"
#include "app/ModeManager.h"
#include "app/PurchaseManager.h"
#include "app/TeamRoomBridge.h"
#include "app/SoundManager.h"
#include "core/Log.h"
#include "core/Time.h"
#include "data/ResourceLoadBatch.h"
#include "data/ResourceLoader.h"
#include "data/ResourceRegistry.h"
#include "data/ResourceRegistryTexts.h"
#include "ui/ClipFile.h"
#include "ui/MovieClip.h"
#include "ui/TextureResources.h"
#include "home/Command.h"
#include "home/CommandFactory.h"
#include "home/HomeContext.h"
#include "home/PlayerState.h"
#include "ui/PopupManager.h"
#include "net/CommandMessages.h"
#include "net/MessageManager.h"

namespace ql {

namespace {

// A loading step waits at most this long for the home's files.
constexpr double kLoadBudgetMilliseconds = 100.0;
// Leaving (or entering again) waits at most this long for the loads of an unfinished batch.
constexpr double kLeaveWaitMilliseconds = 2000.0;

String& seasonClipFile() {
    static String path("clips/theme_spring.qc");
    return path;
}

// Loading state 4's wait for the registry: completed loads are finished for at most 100 ms; true once no
// load of the registry is pending. Paths that are pending with no load left to finish them (nothing
// outstanding, nothing waiting to be completed) would keep the home in state 4 for good: the home goes
// on without them.
bool registryLoadsSettled() {
    pumpLoadingTimed();
    ResourceRegistry& registry = ResourceRegistry::instance();
    ResourceLoader& loader = ResourceLoader::instance();
    auto held = registry.lock();
    if (registry.pendingCount() == 0) {
        return true;
    }
    return loader.getOutstandingCount() == 0 && !loader.hasFinished();
}

} // namespace

const String& homeSeasonClipFile() { return seasonClipFile(); }

void setHomeSeasonClipFile(const String& path) { seasonClipFile() = path; }

HomeModeResetValues& homeModeResetValues() {
    static HomeModeResetValues values;
    return values;
}

HomeMode::HomeMode(ClientSession* session) : session_(session) {
    ticker_.setReady(false);
    homeModeResetValues() = HomeModeResetValues{};
}

HomeMode::~HomeMode() {
    // Loads of an unfinished batch still run on the workers: they are finished here, so that none outlives
    // the home (or, at exit, the file system it reads through) -- for a bounded time: a load that never
    // returns is left to the loader, and the batch forgets its files as it is deleted.
    finishLoadBatchWithin(kLeaveWaitMilliseconds);
    if (extraClip != nullptr) {
        extraClip->removeFromParent();
        extraClip.reset();
    }
    // The reminders are made again from the home as it is left.
    if (LocalNotificationList* reminders = LocalNotificationList::instance()) {
        reminders->rebuild();
    }
    closeEveryPopupFromTop(); // while the home they show is still whole
    if (controller_ != nullptr) {
        if (controllerEntered_) {
            controller_->leave();
        }
        controller_->dispose();
        controller_.reset();
    }
    ticker_.setSender(nullptr);
    if (context() != nullptr && currentHomeModel() == context()->getModel()) {
        setCurrentHomeModel(nullptr); // never left pointing at a model that goes now
    }
    if (currentHomeLogic() == &logic_) {
        setCurrentHomeLogic(nullptr);
    }
    destroyTeamRoom();
    logic_.destroy();
    // The player state stays with the mode manager: it no longer tells this home of its changes.
    if (player_ != nullptr) {
        player_->setListener(nullptr);
        player_ = nullptr;
    }    // The popups go with the mode; the next mode makes the manager again as it becomes ready.
    PopupManager::destroyInstance();
}

void HomeMode::createController() {
    controller_ = std::make_unique<HomeScreenHolder>(*this);
    FrameRate::instance().selectPreset(1); // the home's own frame rate once it is ready
    controller_->enter();
    controllerEntered_ = true;
    TeamRoomState& room = getTeamRoom();
    roomSender_ = std::make_unique<TeamRoomMessageSender>();
    roomListener_ = std::make_unique<TeamRoomTextListener>(room);
    room.setOwnId(playerId_);
    room.setSender(roomSender_.get());
    room.setListener(roomListener_.get());
    room.setHomeLogic(&logic_);
}

bool HomeMode::onTeamRoomMessage(const Message& message) {
    return controller_ != nullptr && handleTeamRoomMessage(getTeamRoom(), message, teamRoomNowMilliseconds()) != 0;
}

void HomeMode::notifyController() {
    if (controller_ != nullptr) {
        controller_->onNotify();
    }
}

void HomeMode::onTouch1(int touchId) {
    if (controller_ != nullptr) controller_->onTouch1(touchId);
}

void HomeMode::onTouch2(int touchId) {
    if (controller_ != nullptr) controller_->onTouch2(touchId);
}

void HomeMode::onTouch3(int touchId) {
    if (controller_ != nullptr) controller_->onTouch3(touchId);
}

void HomeMode::onTouchCancelled(int touchId) {
    if (controller_ != nullptr) controller_->onTouchCancelled(touchId);
}

void HomeMode::enter() {
    // A batch of an earlier entry that is still loading finishes first (for a bounded time).
    finishLoadBatchWithin(kLeaveWaitMilliseconds);
    loadBatch_.reset();
    loadBatch_ = std::make_unique<ResourceLoadBatch>();
    enteredLists_ = std::make_unique<ThreeListHolder>();
    FrameRate::instance().selectPreset(0); // the loading frame rate until the controller is made
    // A battle's wait for the server is over once the home is entered.
    if (PopupManager* popups = PopupManager::findInstance()) {
        popups->hideConnectionIndicator();
    }
    state_ = 0;
    startLoadBatch();
    ticker_.resetLastSentTick();
    logicStopped_ = false;
    frameSteps_.enter();
    speed = 1.0f;
    // Once per game instance: the advertising identifier, then the device report. The home is not the
    // current mode yet and has not read its context: the home data the manager holds for it decides.
    if (GameInstance* game = GameInstance::current()) {
        const ModeManager* modes = getModeManager();
        sendAdvertisingIdOnceEntering(*game, modes != nullptr ? modes->heldHomeContext() : nullptr);
    }
    ticker_.setReady(false);
}

void HomeMode::startLoadBatch() {
    registerClipFileKind();
    registerSoundFileKind();
    registerTextureResourceKinds();
    for (const char* file : kHomeFiles) {
        loadBatch_->addPath(String(file));
    }
    if (!homeSeasonClipFile().isEmpty()) {
        loadBatch_->addPath(homeSeasonClipFile());
    }
    loadBatch_->start();
    resourceTotal_ = loadBatch_->getPathCount();
    filesLoaded_ = 0;
    filesDropped_ = 0;
}

bool HomeMode::finishLoadBatchWithin(double milliseconds) {
    const int64_t started = getTimeTicks();
    while (!finishLoadBatch()) {
        if (elapsedMilliseconds(started, getTimeTicks()) >= milliseconds) {
            reportError(String::format("HomeMode: the home's files did not finish loading within %.0f ms; left to "
                                       "the loader", milliseconds).c_str(),
                        false);
            return false;
        }
    }
    return true;
}

bool HomeMode::finishLoadBatch() {
    if (loadBatch_ == nullptr) {
        return true;
    }
    // At most the budget a frame. A batch that can never finish (a file was dropped from the registry
    // while it waited) is reported by the step; the home goes on without those files.
    if (loadBatch_->completeLoads(kLoadBudgetMilliseconds) == ResourceLoadBatch::LoadProgress::kRunning) {
        return false; // the next step goes on
    }
    if (!loadBatch_->isDone()) {
        loadBatch_->markDone();
    }
    ResourceRegistry& registry = ResourceRegistry::instance();
    // A failed file stays registered as failed, and nothing would load it again: dropped, so that the
    // screen that needs it (or the next home) retries.
    filesLoaded_ = 0;
    filesDropped_ = 0;
    for (const ResourcePathRecord& record : loadBatch_->getPaths()) {
        auto held = registry.lock();
        const ResourceEntry* entry = registry.loadedEntry(ResourceRegistry::withoutScheme(record.path));
        if (entry != nullptr && !entry->hasFailed()) {
            ++filesLoaded_;
            continue;
        }
        ++filesDropped_;
        if (entry != nullptr) {
            unloadResourcePath(record.path);
        }
    }
    return true;
}

void HomeMode::leave() {
    frameSteps_.leave();
    if (context() != nullptr && currentHomeModel() == context()->getModel()) {
        setCurrentHomeModel(nullptr);
    }
    if (currentHomeLogic() == &logic_) {
        setCurrentHomeLogic(nullptr);
    }
    if (MessageManager* manager = MessageManager::global()) {
        manager->setProbingAllowed(false);
    }
}

void HomeMode::loadStep(float /*dt*/) {
    switch (state_) {
    case 0:
        state_ = kLoadingFilesState;
        speed = 1.0f;
        return;
    case 1:
    case 2:
        state_ = kLoadingFilesState;
        return;
    case kLoadingFilesState:
        // The home's own files first, then every load the registry has pending.
        if (finishLoadBatch() && registryLoadsSettled()) {
            state_ = 5;
        }
        return;
    case 5: {
        // The server's home data, held by the mode manager: without it the mode waits here. Every way back
        // home (a battle's or the editor's leave message) drops the held data and asks the server for new;
        // a home entered while the context is taken waits for it as well, rather than running without one.
        ModeManager* modes = getModeManager();
        if (modes == nullptr || !modes->hasHomeData() || !modes->hasHomeContext()) {
            return;
        }
        std::unique_ptr<HomeContext> context = modes->takeHomeContext();
        player_ = modes->borrowPlayerState();
        playerId_ = player_ != nullptr ? player_->playerId : LongId();
        if (player_ != nullptr) {
            installPlayerCopy(playerCopy_, *player_);
            player_->setListener(std::make_unique<PlayerStateBridge>(listenerSlot_));
        }
        if (context != nullptr) {
            context->setListener(std::make_unique<ContextBridge>(listenerSlot_));
        }
        logic_.init(std::move(context), player_, modes->getHomeValue());
        subscribeProgressRecord(logic_.getProgressRecord(), listenerSlot_);
        ++state_;
        return;
    }
    case 6:
        loadBatch_.reset(); // the files stay registered for the home's screens
        state_ = kReadyState;
        ticker_.setReady(true);
        if (MessageManager* manager = MessageManager::global()) {
            manager->setProbingAllowed(true);
        }
        // The home's model is the current one while the home runs (screens look its entries up).
        setCurrentHomeModel(context() != nullptr ? context()->getModel() : nullptr);
        setCurrentHomeLogic(&logic_); // the clock of recent-id lists and expiry checks
        PopupManager::createInstance(); // when there is none, on the game's popup layer
        createController();
        return;
    default: // 3 and the ready state: nothing
        return;
    }
}

float HomeMode::getLoadProgress() const {
    if (state_ >= kReadyState) {
        return 1.0f;
    }
    if (loadBatch_ == nullptr) {
        return 0.5f;
    }
    // Every load the registry has pending, counted against the home's own files.
    return loadProgressFor(state_, resourceTotal_ > 0 ? ResourceRegistry::instance().pendingCount() : 0,
                           resourceTotal_);
}

float HomeMode::loadProgressFor(int state, int pending, int total) {
    const float share =
        total > 0 ? (1.0f - static_cast<float>(pending) / static_cast<float>(total)) / 7.0f : 1.0f / 7.0f;
    return (share + static_cast<float>(state) / 7.0f) * 0.5f + 0.5f;
}

void HomeMode::update(float time, float dt) {
    if (!isReady()) {
        return;
    }
    // The stream cards' ages run on the home's frame time (only the home feeds them).
    if (ElapsedSecondsCounter* counter = getElapsedSecondsCounter()) {
        counter->advance(dt);
    }
    // The sixth ready update's one-time command goes in before the logic runs, so that it runs this frame.
    frameSteps_.readyFrameStep(*this);
    const float logicDt = std::min(dt, kMaxLogicFrameSeconds) * speed;
    const float screenDt = dt * speed;
    updateLogic(logicDt);
    if (controller_ != nullptr) {
        controller_->update(screenDt, dt);
        if (hasTeamRoom()) {
            getTeamRoom().update(teamRoomNowMilliseconds());
        }
    }
    // The chat panels there are build on first need and lay their texts out again.
    for (LazyPanel* panel : {getLazyPanelA(), getLazyPanelB()}) {
        if (auto* chat = dynamic_cast<ChatPanelBase*>(panel)) {
            chat->build();
        }
    }
    // The home's popups run on the frame's own time (not scaled by speed).
    if (PopupManager* popups = PopupManager::findInstance()) {
        popups->update(dt);
    }
    // Only the first ready update is forced to a single tick, also when the logic did not run in it.
    ticker_.clearForcedTick();
    frameSteps_.firstUpdateStep();
    if (FriendList* friends = getFriendList()) {
        friends->update(); // picture downloads and the friend rows' pictures
    }
    // The store's work while the home runs: a finished purchase goes out, a kept one is resumed once.
    if (PurchaseManager* purchases = getPurchaseManager()) {
        purchases->update();
        purchases->resumeStoredRecords(session_ != nullptr &&
                                       session_->loadingStateValue() == LoadingState::kLoggedIn);
    }
    frameSteps_.update(*this, time, dt);
    timeInMode_ += screenDt;
}

void HomeMode::refreshHomeScreen(int reason, const void* /*object*/) {
    if (controller_ == nullptr) {
        return;
    }
    // The top popup shows what the home shows: a full refresh (reason set) also drops the transient
    // bubble, and the popup manager then refreshes the home screen itself.
    if (PopupManager* popups = PopupManager::findInstance()) {
        if (reason != 0) {
            popups->refreshTopPopup();
            return;
        }
        if (Popup* top = popups->getTopPopup()) {
            top->refresh();
        }
    }
    controller_->refreshHomeScreen(reason);
}

void HomeMode::updateLogicOnly(float dt) {
    if (isReady()) {
        updateLogic(dt);
    }
}

void HomeMode::setLogicStopped(bool stopped) {
    if (stopped == logicStopped_) {
        return;
    }
    if (stopped && isReady()) {
        sendPendingCommands(false);
    }
    addAppCodedBreadcrumb(stopped ? kLogicStoppedBreadcrumb : kLogicResumedBreadcrumb);
    logicStopped_ = stopped;
    if (ModeController* battle = battleController()) {
        battle->setStopped(stopped);
    }
    // The account service shows the player online while the home logic runs.
    if (QLIDManager* service = getQLIDManager()) {
        service->setOnline(!stopped);
    }
}

void HomeMode::stopLogic() {
    if (finalBatchSent_) {
        return;
    }
    sendPendingCommands(true);
    logicStopped_ = true;
    finalBatchSent_ = true;
    if (ModeController* battle = battleController()) {
        battle->setStopped(true);
    }
}

void HomeMode::updateLogic(float dt) {
    // A frame of no time still runs the tick it must (the first ready update, a command just added).
    if (logicStopped_) {
        return;
    }
    // The home stands still while a system alert is up, in the frames and in the catch-up after a pause.
    if (const GameInstance* game = GameInstance::current(); game != nullptr && game->hasSystemAlert()) {
        return;
    }
    // The frame's share is clamped by the caller; a resume hands over the whole pause.
    ticker_.updateLogic(dt);
}

bool HomeMode::addCommand(std::unique_ptr<Command> command) {
    if (command == nullptr) {
        reportError("HomeMode: a null command was refused", false);
        return false;
    }
    if (!isReady()) {
        debugLog("HomeMode: a command was refused: the home is not running yet");
        command->reset();
        return false;
    }
    const int type = command->getType();
    // The game instance's player id once the login gave one; before that the command keeps its own.
    if (const GameInstance* game = GameInstance::current(); game != nullptr && game->getPlayerIdRef() != nullptr) {
        command->setPlayerId(*game->getPlayerIdRef());
    }
    return type == kDeliveryCommandType ? ticker_.applyDelivery(std::move(command))
                                        : ticker_.addCommand(std::move(command));
}

bool HomeMode::sendPendingCommands(bool finalBatch) {
    if (sender_.finalSent) {
        return false;
    }
    const int before = sender_.batchesSent;
    if (finalBatch) {
        ticker_.stopLogic();
    } else {
        ticker_.sendPendingCommands(false);
    }
    return sender_.batchesSent > before;
}

void HomeMode::BatchSender::sendBatch(std::unique_ptr<CommandBatch> batch) {
    if (batch == nullptr || finalSent) {
        return;
    }
    auto message = makeMessage<Message14102>();
    message->finalBatch = batch->finalBatch;
    message->tick = batch->tick;
    message->checksum = batch->checksum;
    const int count = static_cast<int>(batch->commands.size());
    message->commands = std::move(batch->commands);
    MessageManager* manager = MessageManager::global();
    if (manager == nullptr || !manager->sendMessage(std::move(message))) {
        return;
    }
    ++batchesSent;
    commandsSent += count;
    finalSent = batch->finalBatch;
}

bool isHomeConfigValue15Set() {
    ModeManager* modes = getModeManager();
    const auto* home = modes != nullptr ? static_cast<const HomeMode*>(modes->currentHomeMode()) : nullptr;
    return home != nullptr && home->context() != nullptr && home->context()->getConfigValue(15, 0) != 0;
}

void installPlayerCopy(std::unique_ptr<PlayerState>& holder, const PlayerState& player) {
    holder.reset();
    holder = player.clone();
    if (GameInstance* game = GameInstance::current()) {
        game->setAccountId(player.accountId);
    }
}

} // namespace ql
