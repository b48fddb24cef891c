#include "app/ClientSession.h"
#include "app/RequestPopup.h"

#include "app/ContentManifestFetch.h"

#include "app/AccountPageEvents.h"
#include "app/AccountRequests.h"
#include "app/GroupState.h"
#include "app/GroupEntryLists.h"
#include "app/AccountOffers.h"
#include "app/PlatformFriendList.h"
#include "app/PendingRewardList.h"
#include "app/TeamDraftPopup.h"
#include "net/FieldTable.h"

#include <cstdint>
#include <utility>

#include "app/AccountInfo.h"
#include "app/AccountPromptMode.h"
#include "app/NoticeMode.h"
#include "app/TitleMode.h"
#include "app/DebugOptions.h"
#include "app/DeviceReport.h"
#include "render/ScreenMetrics.h"
#include "app/GameInstance.h"
#include "app/GroupedMessageList.h"
#include "app/QLIDManager.h"
#include "app/HomeMode.h"
#include "app/HttpEventSender.h"
#include "app/LocalBattleFlag.h"
#include "app/LoginCallbacks.h"
#include "app/HomeScreenHolder.h"
#include "app/FriendList.h"
#include "app/GameCenterFriends.h"
#include "app/KakaoBridge.h"
#include "app/LazyPanel.h"
#include "core/CompressedString.h"
#include "app/LineBridge.h"
#include "app/ListUpdateState.h"
#include "app/CodedBreadcrumbs.h"
#include "app/PurchaseManager.h"
#include "app/LoadingMode.h"
#include "app/TransitionOverlayView.h"
#include "app/ModeManager.h"
#include "home/TeamRoomState.h"
#include "app/NoticeText.h"
#include "app/PendingChangeRequest.h"
#include "app/PendingClaim.h"
#include "app/ServerFloatingTexts.h"
#include "app/StartChecks.h"
#include "app/SystemAlerts.h"
#include "core/Log.h"
#include "core/Time.h"
#include "data/DataTables.h"
#include "data/LanguageSelection.h"
#include "data/TextTable.h"
#include "data/rows/Table01Data.h"
#include "files/DownloadManager.h"
#include "data/KeychainFlags.h"
#include "files/ContentManifest.h"
#include "files/ResourceReloader.h"
#include "home/Command.h"
#include "home/HomeContext.h"
#include "home/PlayerState.h"
#include "net/BattleSetup.h"
#include "net/ClientEvent.h"
#include "net/CommandMessages.h"
#include "net/EventListMessage.h"
#include "net/HomeDataMessage.h"
#include "net/LatencyMessages.h"
#include "net/ServerConnection.h"
#include "net/SessionMessages.h"
#include "net/CatalogueMessage.h"
#include "net/EmbeddedHomeRecord.h"
#include "home/PlayerInfo.h"
#include "app/HomeUiContext.h"
#include "app/TeamRoom.h"
#include "app/PlayerRequests.h"
#include "app/ProfileListState.h"
#include "app/ScreenPopupMaker.h"
#include "app/JsonSettingsStore.h"
#include "app/ServerTextHolders.h"
#include "app/WebContentPopup.h"
#include "app/HomeScreenActions.h"
#include "home/HomeSettings.h"
#include "ui/ConnectionPopup.h"
#include "ui/PagedPopup.h"
#include "ui/ConfirmPopup.h"
#include "ui/PopupManager.h"
#include "ui/TextEntryPages.h"

namespace ql {

namespace {

constexpr int32_t kResultCodeType = 20931;
constexpr int32_t kLogicResumesType = 24105;
constexpr int32_t kMaintenanceAheadType = 20118;
constexpr int32_t kServerFaultType = 24104;
constexpr int32_t kServerNoticeType = 24115;
constexpr int32_t kServerNoticeTextType = 22159; // a notice of a code with names
constexpr int32_t kDeveloperAccountAnswerType = 24220; // the developer account request's answer code
constexpr int32_t kDeveloperNoticesType = 24222;        // developer notices (none kept in this build)
constexpr int32_t kDeveloperNoticesConfirmType = 24223; // the same, completing the pending purchase
constexpr int32_t kMessageListType = 23458;  // the message list, full or incremental
constexpr int32_t kMessageStateType = 23459; // an entry's state changed
constexpr int32_t kServerErrorTextType = 24108;  // an error code shown as a floating text
constexpr int32_t kServerResultTextType = 24177; // a result and an amount shown as a floating text
constexpr int32_t kAccountNoticeTextType = 20117; // an account notice whose code picks a floating text
constexpr int32_t kConversionValueType = 40000; // the advertising network's conversion value
constexpr int32_t kServiceBlockType = 29900; // a block of bytes relayed to the account service
constexpr int32_t kAccountValueType = 23067; // a value for the account service (0: its second handler)
constexpr int32_t kSecondAccountAnswerType = 25165; // the service's second answer: 0 with its text, else a failure
constexpr int32_t kFriendAnswerTextType = 20501;  // a friend answer's code shown at the home-screen anchor
constexpr int32_t kAccountStateAlertType = 25892; // an account state code raising its alert
constexpr int32_t kStartsBlockedType = 20161;    // the server refuses game starts from now on
constexpr int32_t kHomeValueListType = 23457;    // a value, a text and five-value records for the home screen
constexpr int32_t kBattleServiceNoticeType = 20406; // the battle service's notice to its screens
constexpr int32_t kRankingListType = 24403;      // a ranking list for the ranking panel
constexpr int kScreenRequestAlert = 26; // the screen the log-in answer asks for, with its value

String textOrEmpty(const std::unique_ptr<String>& text) { return text != nullptr ? *text : String(); }

// The alert kinds of the session's own failures.
constexpr int kAlertNoServer = 2;
constexpr int kAlertConnectionLost = 3;

constexpr int32_t kFriendListType = 20105;    // a friend list of one source
constexpr int32_t kFriendUpdateType = 20106;  // one friend changed
constexpr int32_t kFriendRequestsType = 20199; // the friend requests

// The player record of a profile holder, moved out of the message.
std::unique_ptr<PlayerInfo> takeProfile(FieldRecord& holder) {
    PlayerInfo* held = playerProfile(holder);
    return held != nullptr ? std::make_unique<PlayerInfo>(std::move(*held)) : nullptr;
}

// The server's friend list: to the holder of its source, when it exists.
void applyFriendList(FieldRecord& fields) {
    const int32_t kind = static_cast<int32_t>(fields.number("listKind"));
    std::vector<std::unique_ptr<PlayerInfo>> records;
    for (FieldRecord& holder : fields.at("players").records) {
        records.push_back(takeProfile(holder));
    }
    switch (kind) {
    case kFriendListGame:
        if (FriendList* list = getFriendList()) {
            list->replaceAll(fields.number("flagA") != 0, records);
            list->serverFlag = fields.number("flagB") != 0;
        }
        break;
    case kFriendListGameCenter:
        if (GameCenterFriends* gameCenter = getGameCenterFriends()) {
            gameCenter->replaceAll(records);
        }
        break;
    case kFriendListThirdPlatform:
        if (ThirdSourceFriends* third = getThirdSourceFriends()) {
            third->replaceAll(records);
        }
        break;
    case kFriendListKakao:
        if (KakaoBridge* kakao = getKakaoBridge()) {
            kakao->replaceAll(records);
        }
        break;
    case kFriendListLine:
        if (LineBridge* line = getLineBridge()) {
            line->replaceAll(records);
        }
        break;
    case kFriendListPlatform:
        // The players behind the account service's friends (the answer to its friend ids).
        if (QLIDManager* service = getQLIDManager(); service != nullptr && service->enabled) {
            service->onServerFriendEntries(records);
        } else if (PlatformFriendList* platform = getPlatformFriendList()) {
            platform->replaceAll(records);
        }
        break;
    default:
        debugLog(String::format("friend list of kind %d: no holder", kind).c_str());
        break;
    }
}

// The open popup of the kind refreshes itself; nothing when none is open.
void refreshPopupOfKind(PopupManager& popups, int kind) {
    if (Popup* popup = popups.findPopupByType(kind)) {
        popup->refresh();
    }
}

// The open popup of the kind is given the message (it copies what it keeps); false when none is open or
// the popup did not take it.
bool givePopupOfKind(int kind, const Message& message) {
    PopupManager* popups = getPopupManager();
    Popup* popup = popups != nullptr ? popups->findPopupByType(kind) : nullptr;
    return popup != nullptr && popup->takeServerMessage(message);
}

// A short answer whose code picks a floating text (the friend answers' at the home-screen anchor).
void showCodedAnswer(int32_t type, const FieldRecord& fields) {
    const int32_t code = static_cast<int32_t>(fields.number(codedAnswerField(type)));
    const String text = codedAnswerFloatingText(type, code);
    if (type == kAccountNoticeTextType && code == 1 && getPopupManager() != nullptr) {
        debugLog("account notice: code 1");
    }
    if (text.isEmpty()) {
        return; // a code that shows nothing
    }
    if (isCodedAnswerCentred(type)) {
        if (PopupManager* popups = getPopupManager()) {
            popups->showServerNotice(text);
        }
    } else if (type == kFriendAnswerTextType || type == FriendList::kCachedTextAnswerType) {
        float x = 0.0f;
        float y = 0.0f;
        floatingTextAnchor(x, y);
        if (PopupManager* popups = getPopupManager()) {
            popups->showFloatingTextAt(x, y, text);
        }
    } else {
        if (PopupManager* popups = getPopupManager()) {
            popups->showFloatingText(text);
        }
    }
}

template <typename T>
std::unique_ptr<T, MessageDeleter> take(MessagePtr& message) {
    return std::unique_ptr<T, MessageDeleter>(static_cast<T*>(message.release()));
}

} // namespace

ClientSession::ClientSession(const ConnectionSettings& settings, const ClientVersion& version)
    : loading_(settings, version) {}

ClientSession::~ClientSession() {
    if (MessageManager* m = manager()) {
        m->setReceiver(nullptr);
        m->setRoundTripListener(nullptr); // it holds this session
        m->setHomeStatusSource(nullptr);
        m->setHomeCommandStep(nullptr);
    }
    if (modesRegistered_) {
        PopupManager::setFloatingTextPosition(nullptr);
        // The factories hold this session: they go with it.
        ModeManager::setModeFactory(ModeKind::kLoading, nullptr);
        ModeManager::setModeFactory(ModeKind::kHome, nullptr);
        ModeManager::setModeFactory(ModeKind::kAccountPrompt, nullptr);
        ModeManager::setModeFactory(ModeKind::kTitle, nullptr);
        ModeManager::setModeFactory(ModeKind::kNotice, nullptr);
    }
    // Server commands no home took: every command is reset before it is deleted.
    for (std::unique_ptr<Command>& command : serverCommands_) {
        if (command != nullptr) {
            command->reset();
        }
    }
}

bool ClientSession::accountPromptNeeded() const {
    const QLIDManager* account = getQLIDManager();
    return account != nullptr && account->needsAccountPrompt();
}

bool ClientSession::isConnectionActive() const {
    const ServerConnection* connection = loading_.getConnection();
    return connection != nullptr && connection->isActive();
}

bool ClientSession::connect() {
    phase(Phase::kConnecting, loading_.settings().host + String::format(":%d", loading_.settings().port));
    if (!loading_.connectToDefaultServer()) {
        fail(String::format("cannot connect to %s:%d", loading_.settings().host.c_str(), loading_.settings().port));
        return false;
    }
    attachManager();
    return true;
}

bool ClientSession::connectTo(const String& host, int32_t port) {
    phase(Phase::kConnecting, host + String::format(":%d", port));
    if (!loading_.connect(host, port)) {
        fail(String::format("cannot connect to %s:%d", host.c_str(), port));
        return false;
    }
    attachManager();
    return true;
}

void ClientSession::attachManager() {
    manager()->setReceiver(this);
    // The probes start once the home can take commands, and hold the content downloads while the home is
    // busy with its data or has just become ready.
    manager()->setHomeStatusSource([this] {
        MessageManager::HomeStatus status;
        ModeManager* modes = getModeManager();
        auto* home = static_cast<HomeMode*>(modes != nullptr ? modes->currentHomeMode() : nullptr);
        if (home == nullptr) {
            return status;
        }
        status.current = true;
        status.takesCommands = home->isReady() && home->context() != nullptr;
        status.idle = home->pendingCount() == 0 && home->frameSteps().readyFrames > HomeFrameSteps::kCommandFrame;
        return status;
    });
    // The server's commands (24111) go to the home, in order, once it takes commands; each frame's
    // received message is handled after them, so a command reaches the home the frame after it arrived.
    manager()->setHomeCommandStep([this] {
        ModeManager* modes = getModeManager();
        auto* home = static_cast<HomeMode*>(modes != nullptr ? modes->currentHomeMode() : nullptr);
        for (std::unique_ptr<Command>& command : takeServerCommands()) {
            if (home != nullptr) {
                home->addCommand(std::move(command));
            } else {
                debugLog("server command dropped: no home mode");
            }
        }
    });
    // A completed keep-alive measurement is reported (10107) while the home is current and ready; its
    // controller hears of the value after the send, in the same frame.
    manager()->setRoundTripListener([this](int32_t milliseconds) {
        ModeManager* modes = getModeManager();
        Mode* home = modes != nullptr ? modes->currentHomeMode() : nullptr;
        if (home == nullptr || !home->isReady()) {
            return false;
        }
        timingToTell_ = milliseconds;
        ++roundTripsReported_;
        return true;
    });
}

void ClientSession::update(float gameTime, float dt) {
    PlayerRequestState::instance().tick(dt); // a refresh ask held past its cool-down lets the next one go
    // The content updater advances every frame, in every mode: its phases, the group folders' files and
    // the files fetched on demand.
    if (ResourceReloader* reloader = ResourceReloader::instance()) {
        reloader->update();
    }
    MessageManager* m = manager();
    if (m == nullptr) {
        return;
    }
    // Once the attempt's log-in is on its way, its answer is awaited (state 4), before it can arrive below.
    loading_.noteLoginSent();
    // The session timer advances only while the loading state keeps the session (8 or 11).
    m->setKeepAliveEnabled(LoadingState::keepsSession(loading_.state));
    // What the server sent before it closed the connection is handled first.
    m->update(dt, gameTime);
    if (redirectPending_) {
        // A refusal sent the log-in to another host: the attempt starts once the message manager's step
        // that delivered it is over.
        const String host = redirectHost_;
        redirectHost_ = String();
        redirectPending_ = false;
        connectTo(host, loading_.settings().port);
        return;
    }
    if (timingToTell_ >= 0) {
        ModeManager* modes = getModeManager();
        if (auto* home = static_cast<HomeMode*>(modes != nullptr ? modes->currentHomeMode() : nullptr);
            home != nullptr && home->controller() != nullptr) {
            home->controller()->onTimingSent(timingToTell_);
        }
        timingToTell_ = -1;
    }
    handPendingRewards(*m, PopupManager::findInstance());
    if (m->pendingNoticeCode > 0) {
        if (ModeManager* modes = getModeManager(); modes != nullptr && modes->currentHomeMode() != nullptr) {
            // Kept until there is a popup manager to show it.
            if (PopupManager* popups = getPopupManager()) {
                popups->showFloatingText(serverErrorFloatingText(m->pendingNoticeCode));
                m->pendingNoticeCode = 0;
                ++parkedNoticesShown_;
            }
        }
    }
    updateContent();
    handOverToHome();
    ServerConnection* connection = loading_.getConnection();
    if (connection == nullptr || failed_) {
        return;
    }
    const int32_t state = connection->state();
    if (state == ServerConnection::kConnected) {
        everConnected_ = true;
        return;
    }
    if (state == ServerConnection::kIdle && connection->incomingCount() == 0 &&
        loading_.state != LoadingState::kNothingStarted && loading_.state != LoadingState::kDropped && loading_.state != LoadingState::kWaitingRetry &&
        loading_.state != LoadingState::kRestarting && loading_.state != LoadingState::kReloading) {
        // (the states in which the client dropped the connection itself, or waits to connect again)
        const String reason = connection->disconnectReason();
        const String address = loading_.addressText();
        LoadingMode* loadingMode = nullptr;
        if (ModeManager* modes = getModeManager();
            modes != nullptr && modes->isModeKind(ModeKind::kLoading) && !modes->hasPendingKind()) {
            loadingMode = dynamic_cast<LoadingMode*>(modes->getCurrentMode());
        }
        if (loggedInOnce_ && loadingMode != nullptr && !hasHomeData()) {
            // A connection that had logged in dropped before the home (or a later attempt failed): the
            // loading screen shows the error and connects again by itself, every 30 to 40 s. A first
            // connection that never came up ends the session below.
            loading_.reconnect(false);
            m->setKeepAliveEnabled(false);
            everConnected_ = false;
            ++connectionRetries_;
            loadingMode->requestErrorPopup(kAlertConnectionLost, kAlertConnectionLost);
            phase(Phase::kNotice, String::format("the server %s closed the connection (%s); connecting again shortly",
                                                 address.c_str(), reason.c_str()));
            return;
        }
        if (everConnected_) {
            const String text = String::format("the server %s closed the connection (%s)", address.c_str(), reason.c_str());
            // The connection popup comes up on the stage, above every screen, with the help pages.
            const ConnectionError error(kAlertConnectionLost, 0, nullptr, 0, text);
            // Dismissing it restarts the game (to connect again); an older one of the same cause goes quietly.
            std::unique_ptr<ConnectionPopup> popup = createConnectionPopup(&error, String(), 0);
            popup->setCloseAction(true, [] {
                if (GameInstance* game = GameInstance::current()) {
                    game->requestRestart();
                }
            });
            closeOpenConnectionPopup(0);
            if (PopupManager* popups = getPopupManager()) {
                popups->showPopup(std::move(popup), true);
            }
            fail(text, kAlertConnectionLost);
        } else {
            fail(String::format("no server reachable at %s (%s)", address.c_str(), reason.c_str()), kAlertNoServer);
        }
        loading_.state = LoadingState::kStopped;
        m->setKeepAliveEnabled(false);
    }
}

bool ClientSession::storedAccountId(LongId& id) const {
    const CredentialSlot& slot = loading_.getCredential(loading_.slotIndex());
    if (!slot.valid) {
        return false;
    }
    id = LongId(slot.idHigh, slot.idLow);
    return true;
}

void ClientSession::onResume(float gameTime) {
    if (MessageManager* m = manager()) {
        m->onResume(gameTime);
    }
}

void ClientSession::prepareRestart() {
    // The new game logs in afresh: the content and the home data it brings are waited for again.
    contentUpdate_ = false;
    contentRestart_ = false;
    contentFinished_ = false;
    manifestFetch_.reset();
    homeWaiting_ = false;
    if (MessageManager* m = manager()) {
        m->stopAllProbes(); // what they measured is reported; nothing probes across the restart
    }
    if (ServerConnection* connection = loading_.getConnection()) {
        connection->clearQueues();
    }
    if (MessageManager* m = manager()) {
        m->prepareRestart();
    }
}

void ClientSession::reconnect() {
    loading_.reconnect(true);
    everConnected_ = false;
    failed_ = false;
    failureText_ = String();
}

bool ClientSession::passesLoadingGate(int loadingState, int32_t type) {
    if (loadingState == LoadingState::kLoggedIn) {
        return true;
    }
    switch (type) {
    case Message20103::kType:
    case Message20104::kType:
    case Message20108::kType:
    case Message20132::kType:
    case Message20133::kType:
        return true;
    default:
        return false;
    }
}

void ClientSession::onMessage(MessagePtr message) {
    if (message == nullptr) {
        return;
    }
    if (dispatchMessage(message) && message != nullptr) {
        message->clear();
    }
}

bool ClientSession::dispatchMessage(MessagePtr& message) {
    const int32_t type = message->messageType();
    if (!passesLoadingGate(loading_.state, type)) {
        ++gated_;
        if (type == kBattleStartType && isLocalBattleFlagSet()) {
            // The battle start the home held for the device goes with it: a later battle start from the
            // server must not be taken for a battle on the device.
            setLocalBattleFlag(false);
        }
        return true;
    }
    // The group state first (it may keep the message: then it is no longer here), then the list-update watch.
    if (GroupState::getInstance().handleMessage(message) != 0) {
        return true; // the group state's records, pages and lists
    }
    if (ListUpdateState::instance().handleMessage(*message) == 1) {
        return true; // the list-update watch's own messages
    }
    // The rows of the group's pushed lists and of the account's answers and offers.
    if (GroupEntryLists::instance().handleMessage(message) != 0 ||
        AccountOffers::instance().handleMessage(message) != 0 ||
        AccountRequests::instance().handleMessage(message) != 0) {
        return true;
    }
    if (type == FriendList::kCachedTextAnswerType &&
        static_cast<CatalogueMessage&>(*message).fields().number("code") == 1) {
        // The social state's cached text (the group's, 23302, is the group state's); the other codes are
        // coded answers below.
        if (FriendList* list = getFriendList()) {
            const FieldValue& text = static_cast<CatalogueMessage&>(*message).fields().at("text");
            list->onCachedTextAnswer(1, text.present ? &text.text : nullptr);
            list->refresh();
        }
        return true;
    }
    if (isCodedAnswerType(type) && findCatalogueShape(type) != nullptr) {
        showCodedAnswer(type, static_cast<CatalogueMessage&>(*message).fields());
        if (type == FriendList::kCachedTextAnswerType) {
            if (FriendList* list = getFriendList()) {
                // Any code but 1 clears the kept text; the readers look again, as after a kept text.
                list->clearCachedText();
                list->refresh();
            }
        }
        return true;
    }
    if (ProfileListState::handles(type)) {
        // Other players' profiles: read only while the list exists, else deleted unread.
        auto* catalogue = dynamic_cast<CatalogueMessage*>(message.get());
        if (ProfileListState* profiles = getProfileListState(); profiles != nullptr && catalogue != nullptr) {
            // The open popup of a profile answer sees it before the list.
            const int kind = type == 22100 ? server_popups::kEntryListEntry
                             : type == 22101 ? server_popups::kEntryListAdded
                             : type == 22106 ? server_popups::kEntryListUpdate
                                             : -1;
            if (kind >= 0) {
                givePopupOfKind(kind, *message);
            }
            profiles->handleMessage(type, catalogue->fields());
        }
        return true;
    }
    if (isAccountPageType(type)) {
        // The account service's page answers: a credential kept, an event for the open account popup.
        if (auto* catalogue = dynamic_cast<CatalogueMessage*>(message.get())) {
            handleAccountPageMessage(type, catalogue->fields(), loading_);
        }
        return true;
    }
    ++dispatched_;
    switch (type) {
    case Message20104::kType:
        onLoginAccepted(static_cast<Message20104&>(*message));
        return true;
    case Message20103::kType:
        onLoginRefused(static_cast<Message20103&>(*message));
        return true;
    case Message20132::kType: {
        // New credentials: kept, then the game starts over and logs in with them.
        auto& update = static_cast<Message20132&>(*message);
        if (!update.playerId.isZero() && update.passToken != nullptr && update.passToken->length() > 0) {
            loading_.storeCredential(loading_.slotIndex(), *update.passToken, update.playerId.getHigh(),
                                     update.playerId.getLow());
        }
        if (GameInstance* game = GameInstance::current()) {
            game->requestRestart();
        }
        return true;
    }
    case Message20133::kType:
        onSessionEnded(static_cast<Message20133&>(*message).reasonCode);
        return true;
    case Message29997::kType:
        // The connection could not open a received message.
        debugLog(String::format("message not opened: type %d", static_cast<Message29997&>(*message).failedType));
        return true;
    case kMaintenanceAheadType: {
        // A maintenance ahead: kept (with five seconds' margin) and told as a notice.
        auto& ahead = static_cast<CatalogueMessage&>(*message);
        const int64_t seconds = ahead.fields().number("seconds");
        const int32_t kind = static_cast<int32_t>(ahead.fields().number("kind"));
        MessageManager* m = manager();
        if (seconds < 1) {
            if (m != nullptr) {
                m->setMaintenance(0, 0);
            }
            return true;
        }
        const int32_t stored = seconds > INT32_MAX - 5 ? INT32_MAX : static_cast<int32_t>(seconds + 5);
        if (m != nullptr) {
            m->setMaintenance(stored, kind);
        }
        if (PopupManager* popups = getPopupManager()) {
            popups->showFloatingTextCentred(maintenanceAheadText(kind, stored));
        }
        if (kind == 4) {
            if (LazyPanel* panel = getLazyPanelA()) {
                panel->refreshTeamPart();
            }
        }
        phase(Phase::kNotice, String::format("maintenance in %s", formatTimeSpan(stored).c_str()));
        return true;
    }
    case kServerFaultType: {
        // The server ran into a fault with this client: the game restarts from the alert.
        auto& fault = static_cast<CatalogueMessage&>(*message);
        debugLog(String::format("server fault %lld/%lld", static_cast<long long>(fault.fields().number("first")),
                                static_cast<long long>(fault.fields().number("second")))
                     .c_str());
        if (GameInstance* game = GameInstance::current()) {
            game->showSystemAlert(1, 0, String(), String(), String());
        }
        return true;
    }
    case kServerErrorTextType: {
        const int32_t code = static_cast<int32_t>(static_cast<CatalogueMessage&>(*message).fields().number("code"));
        const String text = serverErrorFloatingText(code);
        debugLog(String::format("server error text %d: %s", code, text.c_str()).c_str());
        if (PopupManager* popups = getPopupManager()) {
            popups->showFloatingText(text);
            // The waits of a search see the error (their next state is theirs to show).
            refreshPopupOfKind(*popups, server_popups::kMatchmakingWait);
            refreshPopupOfKind(*popups, server_popups::kRoomFound);
            refreshPopupOfKind(*popups, server_popups::kEntryProgress);
            refreshPopupOfKind(*popups, server_popups::kRandomPick);
        }
        if (ModeManager* modes = getModeManager(); modes == nullptr || modes->currentHomeMode() == nullptr) {
            // No home yet: the home shows the same text again once it is ready.
            if (MessageManager* m = manager()) {
                m->pendingNoticeCode = code > 0 ? code : 0;
            }
        }
        return true;
    }
    case kAccountStateAlertType: {
        // Code 2 and code 1 raise their alerts; any other code is only logged.
        const int32_t code = static_cast<int32_t>(static_cast<CatalogueMessage&>(*message).fields().number("value"));
        GameInstance* game = GameInstance::current();
        if ((code == 1 || code == 2) && game != nullptr) {
            game->showSystemAlert(code == 2 ? 19 : 14, 0, String(), String(), String());
        } else {
            debugLog(String::format("account state answer: code %d", code).c_str());
        }
        return true;
    }
    case kServerResultTextType: {
        const auto& fields = static_cast<CatalogueMessage&>(*message).fields();
        const String text = serverResultFloatingText(static_cast<int32_t>(fields.number("result")),
                                                     static_cast<int32_t>(fields.number("amount")));
        debugLog(String::format("server result text: %s", text.c_str()).c_str());
        if (PopupManager* popups = getPopupManager()) {
            popups->showFloatingText(text);
        }
        if (fields.number("result") == 0) {
            if (HomeSettings* settings = currentLinkedContext()) {
                settings->midValues[0] = static_cast<int32_t>(fields.number("amount"));
            }
        }
        return true;
    }
    case kServerRowResultType: {
        // All of it only with a popup manager: the text, then for a granted row (result 0) popup 42, the home
        // context's row name and pair, and the tab popup made again.
        PopupManager* popups = getPopupManager();
        if (popups == nullptr) {
            return true;
        }
        const auto& fields = static_cast<CatalogueMessage&>(*message).fields();
        const GameData* row = DataTables::findRowByGlobalId(static_cast<int32_t>(fields.number("row")));
        const String name = row != nullptr ? row->getName() : String();
        const auto result = static_cast<int32_t>(fields.number("result"));
        popups->showFloatingTextCentred(serverRowResultFloatingText(result, name));
        if (result != 0) {
            return true;
        }
        givePopupOfKind(server_popups::kRowResult, *message); // the row is the player's now
        if (HomeSettings* settings = currentLinkedContext()) {
            settings->grantedRowName = name;
            settings->addPair(2, 1);
        }
        if (popups->findPopupByType(server_popups::kAccountCode) != nullptr) {
            // The tab popup shows the granted row only when it is made again: every popup closes and a new
            // one of its kind opens. One that cannot be made leaves every popup as it is.
            const PopupKindRegistry& registry = PopupKindRegistry::instance();
            std::unique_ptr<Popup> tabs =
                registry.canCreate(server_popups::kAccountCode) ? registry.create(server_popups::kAccountCode) : nullptr;
            if (tabs == nullptr) {
                debugLog("granted row: the tab popup cannot be made again; the popups stay open");
                return true;
            }
            popups->closeAll();
            popups->showPopup(std::move(tabs), false, true);
        }
        return true;
    }
    case kFriendListType:
        applyFriendList(static_cast<CatalogueMessage&>(*message).fields());
        return true;
    case kRewardListMessageType:
        // The reward list waits for its popup (a previous one is dropped).
        if (MessageManager* messages = manager()) {
            messages->pendingRewards = static_cast<CatalogueMessage&>(*message).takePayload();
        }
        // The home's subscribers of the reward list (the home screen's reward check) hear of the new one.
        if (ModeManager* modes = getModeManager()) {
            if (auto* home = static_cast<HomeMode*>(modes->currentHomeMode())) {
                home->getListener().list24.fire();
            }
        }
        return true;
    case kFriendUpdateType:
        if (FriendList* list = getFriendList()) {
            FieldRecord& fields = static_cast<CatalogueMessage&>(*message).fields();
            if (std::unique_ptr<PlayerInfo> info = takeProfile(fields.record("info"))) {
                list->updateOne(fields.number("silent") != 0, *info);
            }
        }
        return true;
    case kFriendRequestsType:
        if (FriendList* list = getFriendList()) {
            FieldValue& items = static_cast<CatalogueMessage&>(*message).fields().at("items");
            auto requests = std::make_unique<std::vector<FriendRequest>>();
            for (FieldRecord& item : items.records) {
                requests->emplace_back(static_cast<int32_t>(item.number("value")), takeProfile(item.record("profile")));
            }
            list->setRequests(std::move(requests));
        }
        return true;
    case PurchaseManager::kProductListType:
        if (PurchaseManager* purchases = getPurchaseManager()) {
            std::vector<String> texts;
            for (const FieldRecord& item : static_cast<CatalogueMessage&>(*message).fields().at("texts").records) {
                texts.push_back(item.at("text").text);
            }
            purchases->setServerTexts(texts); // kept as texts: the store is asked for table 2's products only
        }
        if (ModeManager* modes = getModeManager()) {
            if (auto* home = static_cast<HomeMode*>(modes->currentHomeMode()); home != nullptr && home->controller() != nullptr) {
                home->controller()->offerNudgeScale = 1.0f;
            }
        }
        return true;
    case PurchaseManager::kOfferPurchaseType:
        // The screen asks to buy a home offer: flag 0 proceeds.
        if (PurchaseManager* purchases = getPurchaseManager()) {
            const FieldRecord& fields = static_cast<CatalogueMessage&>(*message).fields();
            purchases->purchaseOffer(fields.number("flag") == 0, static_cast<int32_t>(fields.number("entry")));
        }
        return true;
    case PurchaseManager::kStateType:
        if (PurchaseManager* purchases = getPurchaseManager()) {
            const FieldRecord& fields = static_cast<CatalogueMessage&>(*message).fields();
            purchases->onPurchaseState(fields.at("text").text, static_cast<int32_t>(fields.number("value1")),
                                       (fields.number("value2") & 1) != 0);
        }
        return true;
    case 20151:
    case 20152:
    case 20154:
    case 20157:
    case 20173:
        // A purchase delivered: the product and its transaction (20173 leads with a value and a text that
        // say neither, and carries them in its second and third texts).
        if (PurchaseManager* purchases = getPurchaseManager()) {
            const FieldRecord& fields = static_cast<CatalogueMessage&>(*message).fields();
            const bool shifted = type == 20173;
            purchases->onPurchaseCompleted(fields.at(shifted ? "textB" : "textA").text,
                                           fields.at(shifted ? "textC" : "textB").text);
        }
        return true;
    case PendingChangeRequest::kAnswerType:
        if (PendingChangeRequest* change = getPendingChangeRequest()) {
            change->onAnswer(static_cast<int32_t>(static_cast<CatalogueMessage&>(*message).fields().number("state")));
        }
        return true;
    case GameCenterFriends::kCommitType:
        if (GameCenterFriends* gameCenter = getGameCenterFriends()) {
            gameCenter->onCommitRequested();
        }
        return true;
    case kConversionValueType:
        applyConversionValue(static_cast<int32_t>(static_cast<CatalogueMessage&>(*message).fields().number("value")));
        return true;
    case kAccountValueType:
        if (QLIDManager* service = getQLIDManager()) {
            const int64_t value = static_cast<CatalogueMessage&>(*message).fields().number("value");
            if (value != 0) {
                debugLog(String::format("account service value %lld", static_cast<long long>(value)).c_str());
                service->onAccountValue(value);
            } else {
                service->onAccountValueCleared();
            }
        }
        return true;
    case kSecondAccountAnswerType:
        if (QLIDManager* service = getQLIDManager()) {
            const FieldRecord& fields = static_cast<CatalogueMessage&>(*message).fields();
            const auto value = static_cast<int32_t>(fields.number("value"));
            if (value != 0) {
                debugLog(String::format("account service answer: failed with %d", value).c_str());
                service->onSecondAnswerFailed(value);
            } else {
                const std::vector<char>& text = fields.at("text").bytes;
                service->onSecondAnswer(text.empty() ? String() : String(text.data(), static_cast<int>(text.size())));
            }
        }
        return true;
    case kServiceBlockType: {
        // A compressed text for the account service: a message without a block is an error, and a block
        // that does not decode hands nothing on.
        const FieldValue& block = static_cast<CatalogueMessage&>(*message).fields().at("block");
        if (!block.present) {
            reportError("account service block: the message holds no block", false);
        } else if (QLIDManager* service = getQLIDManager()) {
            String text;
            if (decompressText(block.bytes.data(), static_cast<int32_t>(block.bytes.size()), text)) {
                service->onServerText(text);
            }
        }
        return true;
    }
    case team_draft::kRoomProgressType:
        // The matchmaking wait and the room-found popup, when open, take the notice's progress values.
        if (RequestPopup* wait = findMatchmakingWait()) {
            const FieldRecord& fields = static_cast<CatalogueMessage&>(*message).fields();
            MatchmakingProgress progress;
            progress.seconds = static_cast<int32_t>(fields.number("value1"));
            progress.found = static_cast<int32_t>(fields.number("value2"));
            progress.needed = static_cast<int32_t>(fields.number("value3"));
            progress.rangeLow = static_cast<int32_t>(fields.number("value4"));
            progress.rangeHigh = static_cast<int32_t>(fields.number("value5"));
            progress.countdown = fields.number("flag") != 0;
            wait->onServerUpdate(progress);
        }
        if (PopupManager* popups = getPopupManager()) {
            if (auto* found = findRoomFoundPopup()) {
                const FieldRecord& fields = static_cast<CatalogueMessage&>(*message).fields();
                found->applyProgress(static_cast<int32_t>(fields.number("value1")),
                                     static_cast<int32_t>(fields.number("value2")),
                                     static_cast<int32_t>(fields.number("value3")), fields.number("flag") != 0);
            }
            // The entry progress popup, when open, marks its first entry done.
            givePopupOfKind(server_popups::kEntryProgress, *message);
            // The random pick, when open, takes the notice as its status.
            if (Popup* pick = popups->findPopupByType(server_popups::kRandomPick)) {
                const FieldRecord& fields = static_cast<CatalogueMessage&>(*message).fields();
                const int32_t values[5] = {
                    static_cast<int32_t>(fields.number("value1")), static_cast<int32_t>(fields.number("value2")),
                    static_cast<int32_t>(fields.number("value3")), static_cast<int32_t>(fields.number("value4")),
                    static_cast<int32_t>(fields.number("value5"))};
                pick->onMatchProgress(values, fields.number("flag") != 0);
            }
        }
        return true;
    case kServerWaitAnswerType:
        // Only in the home with its player: the waiting popup shows the answer's text and stops waiting.
        if (PopupManager* popups = getPopupManager(); popups != nullptr) {
            ModeManager* modes = getModeManager();
            const auto* home = static_cast<const HomeMode*>(modes != nullptr ? modes->currentHomeMode() : nullptr);
            if (home == nullptr || home->player() == nullptr) {
                return true;
            }
            if (Popup* popup = popups->findPopupByType(kServerWaitPopupKind)) {
                const int32_t value = static_cast<int32_t>(static_cast<CatalogueMessage&>(*message).fields().number("value"));
                popup->onServerValue(value, serverWaitAnswerText(value));
            }
        }
        return true;
    case kServerPopupValueType:
        if (PopupManager* popups = getPopupManager()) {
            const FieldRecord& fields = static_cast<CatalogueMessage&>(*message).fields();
            const int64_t value = fields.number("value");
            if (value == 0) {
                return true;
            }
            if (Popup* popup = popups->findPopupByType(kServerValuePopupKind)) {
                popup->onServerValue(value, fields.at("text").text);
            } else {
                popups->showFloatingTextCentred(serverValueFloatingText(value));
            }
        }
        return true;
    case kServerEntryTextType:
        // Only a page that takes a new text hears it; the text is the page's from then on.
        if (PageStackPopup* popup = findPageStackPopup(getPopupManager())) {
            auto* page = dynamic_cast<TextEntryPage*>(popup->topPage());
            if (page != nullptr && page->entryMode() == TextEntryPage::kNewTextMode) {
                FieldRecord& fields = static_cast<CatalogueMessage&>(*message).fields();
                if (fields.number("useCode") != 0) {
                    const String key = serverEntryTextKey(static_cast<int32_t>(fields.number("code")));
                    if (!key.isEmpty()) {
                        page->showMessage(key);
                    }
                } else {
                    FieldValue& text = fields.at("text");
                    const String taken = std::move(text.text);
                    text.text = String();
                    text.present = false;
                    page->showText(taken);
                }
            }
        }
        return true;
    case kServerMessagePopupType:
        if (PopupManager* popups = getPopupManager()) {
            const FieldRecord& fields = static_cast<CatalogueMessage&>(*message).fields();
            const String text = serverMessagePopupText(static_cast<int32_t>(fields.number("kind")), fields.at("text").text);
            // The popup looks its texts up as keys: a text that is no key shows as it is.
            auto popup = std::make_unique<TitledPopup>(serverMessagePopupTitle(), String(),
                                                       localizedOrEnglish("TID_SERVER_MESSAGE_CLOSE", "OK"), nullptr);
            popup->setBodyText(text);
            popup->setAnimatesOpen(true); // centred and animated, never forced
            popups->showPopup(std::move(popup), true, false);
        }
        return true;
    case kServerTextType: {
        // The page text of the web pages first (open web popups get it at once), then the text keepers.
        const String& text = static_cast<CatalogueMessage&>(*message).fields().at("text").text;
        refreshWebPopups(text);
        applyServerText(text);
        recordServerTextSetting(text);
        return true;
    }
    case kakao::kFriendsRequestType:
        if (KakaoBridge* kakao = getKakaoBridge()) {
            kakao->requestFriends();
        }
        return true;
    case line::kBoundType:
        // The server bound the LINE account: the account becomes the bound one and its friends are asked for.
        if (LineBridge* lineBridge = getLineBridge(); lineBridge != nullptr && !lineBridge->accountId.isEmpty()) {
            lineBridge->requestFriends();
        }
        return true;
    case kakao::kBindRefusedType:
        if (KakaoBridge* kakao = getKakaoBridge()) {
            kakao->dropPendingAccount();
        }
        return true;
    case line::kBindRefusedType:
        if (LineBridge* lineBridge = getLineBridge()) {
            lineBridge->dropPendingAccount();
        }
        return true;
    case kStartsBlockedType:
        onStartsBlockedByServer();
        phase(Phase::kNotice, String(kStartsPausedText));
        return true;
    case kServerNoticeType: {
        const int32_t code = static_cast<int32_t>(static_cast<CatalogueMessage&>(*message).fields().number("code"));
        debugLog(String::format("server notice code %d", code).c_str());
        GameInstance* game = GameInstance::current();
        if (code == 50) {
            if (game != nullptr) {
                game->showSystemAlert(23, 0, String("The server asks you to wait a moment."), String(), String());
            }
        } else if (code == 49) {
            loading_.reconnect(false);
            if (MessageManager* m = manager()) {
                m->setKeepAliveEnabled(false);
            }
            if (game != nullptr) {
                game->showSystemAlert(22, 0, String("The server closed this session."), String(), String());
            }
        } else if (game != nullptr) {
            game->showSystemAlert(11, 0, String::format("The server reported code %d.", code), String(), String());
        }
        return true;
    }
    case PendingClaim::kAnswerType: {
        const FieldRecord& fields = static_cast<CatalogueMessage&>(*message).fields();
        PendingClaim::onServerAnswer(static_cast<int32_t>(fields.number("status")), fields.at("text").text);
        return true;
    }
    case kServerNoticeTextType:
        // In a battle the battle mode keeps it; in the home its text floats up.
        if (extraHandler_ && extraHandler_(message)) {
            return true;
        }
        if (ModeManager* modes = getModeManager(); message != nullptr && modes != nullptr) {
            // In the home with its screen holder it ends a team room: the room's popups close and the notice
            // tells why. The home logic held for the room runs again. Elsewhere it does nothing.
            auto* home = static_cast<HomeMode*>(modes->currentHomeMode());
            if (home == nullptr || home->controller() == nullptr) {
                return true;
            }
            if (hasTeamRoom() && getTeamRoom().hasRoom()) {
                getTeamRoom().onRoomClosed();
            }
            home->setLogicStopped(false);
            if (PopupManager* popups = getPopupManager()) {
                popups->showFloatingText(buildNoticeText(static_cast<CatalogueMessage&>(*message)));
            }
            ++noticeTextsShown_;
        }
        return true;
    case kDeveloperAccountAnswerType:
        onDeveloperAccountAnswer(static_cast<int32_t>(static_cast<CatalogueMessage&>(*message).fields().number("code")));
        return true;
    case kDeveloperNoticesType:
    case kDeveloperNoticesConfirmType:
        if (DebugOptions* options = getDebugOptions()) {
            const FieldValue& entries = static_cast<CatalogueMessage&>(*message).fields().at("entries");
            options->handleNoticeList(static_cast<int32_t>(entries.records.size()), type == kDeveloperNoticesConfirmType);
        }
        return true;
    case kMessageListType:
        getGroupedMessageList().applyUpdate(static_cast<CatalogueMessage&>(*message));
        return true;
    case kMessageStateType: {
        const FieldRecord& fields = static_cast<CatalogueMessage&>(*message).fields();
        getGroupedMessageList().applyEntryState(fields.number("first"), fields.number("second"),
                                                static_cast<int32_t>(fields.number("value")));
        return true;
    }
    case kLogicResumesType: {
        // The server lets the home logic run again and says why; a running list watch asks for a new list
        // (reason 0 is the watch's own, so it floats no text while a watch runs).
        static constexpr const char* kResumedKeys[] = {"TID_HOME_LOGIC_RESUMED_0", "TID_HOME_LOGIC_RESUMED_1",
                                                       "TID_HOME_LOGIC_RESUMED_2", "TID_HOME_LOGIC_RESUMED_3"};
        static constexpr const char* kResumedEnglish[] = {
            "You are back in your home.", "The game can go on.", "The match could not start.",
            "The server has ended the wait."};
        const auto reason = static_cast<int32_t>(static_cast<CatalogueMessage&>(*message).fields().number("reason"));
        ModeManager* modes = getModeManager();
        if (auto* home = static_cast<HomeMode*>(modes != nullptr ? modes->currentHomeMode() : nullptr)) {
            home->setLogicStopped(false);
            PopupManager* popups = PopupManager::findInstance();
            if (popups != nullptr && reason >= 0 && reason <= 3 && (reason != 0 || !ListUpdateState::instance().active)) {
                popups->showFloatingTextCentred(localizedOrEnglish(kResumedKeys[reason], kResumedEnglish[reason]));
                ++resumeTextsShown_;
            }
        }
        GroupState::getInstance().reset();
        ListUpdateState::instance().renew();
        ++resumesHandled_;
        return true;
    }
    case kResultCodeType: {
        // A server result code: the alert it calls for (at most once per run for the repeated ones).
        auto& result = static_cast<CatalogueMessage&>(*message);
        requestSystemAlertForCode(static_cast<int>(result.fields().number("kind")),
                                  static_cast<int>(result.fields().number("value")));
        return true;
    }
    case 24124: // the home room, its end, a team notice, the room's search, the room's stream, an invitation
    case 24125:
    case 24129:
    case 24130:
    case 24131:
    case 24319:
    case 24589:
        HomeUiContext::getInstance().handleMessage(*message);
        return true;
    case Message20108::kType:
        return true; // counted by the message manager
    case Message24101::kType: {
        addBreadcrumb(String("home data"), String("login"), 2);
        auto& home = static_cast<Message24101&>(*message);
        std::unique_ptr<HomeContext> context = home.takeContext();
        std::unique_ptr<PlayerState> player = home.takePlayerState();
        if (context == nullptr || player == nullptr) {
            reportError("ClientSession: home data without its context or player state", false);
            return true;
        }
        debugLog("home data received");
        ModeManager* modes = getModeManager();
        if (modes == nullptr) {
            reportError("ClientSession: home data without a mode manager to hold it", false);
            return true;
        }
        HomeContext* homeContext = context.get();
        PlayerState* playerState = player.get();
        modes->setHomeData(std::move(context), std::move(player), home.body().getHomeValue(), 1);
        modes->setNextKind(ModeKind::kHome); // a loading that completes from now on leads to the home
        // The home's entries count their time from their arrival unless they were stamped before.
        const int64_t now = getTimeTicks();
        for (const std::unique_ptr<HomeEntry>& entry : homeContext->entries) {
            if (entry != nullptr && entry->stampedTime == 0) {
                entry->stampedTime = now;
            }
        }
        // The offers' time limits count from the moment the data is taken over here, not from its decoding
        // (it may have waited in the connection's queue).
        homeContext->stampArrival(now);
        if (GameInstance* game = GameInstance::current()) {
            game->setSavedValueB(homeContext->getConfigValue(15, 0)); // kept in the keychain as well
        }
        ++homeDataReceived_;
        if (QLIDManager* service = getQLIDManager(); service != nullptr && service->enabled) {
            // The game account for the service: the server's account data, the slot's game credential
            // (none for a new account) and the player's id; the service is offered to this player unless
            // the settings say otherwise.
            const CredentialSlot& stored = loading_.getCredential(loading_.slotIndex());
            const LongId& id = playerState->playerId;
            service->onHomeData(service->accountData, stored.token, stored.idHigh, stored.idLow,
                                formatLongId(id), true);
        }
        if (MessageManager* m = manager()) {
            m->pendingRewards.reset(); // a reward list of the home before this one is not shown over it
            m->playerValue = playerState->getCachedRowCount();
        }
        // A running list watch goes on; else a watch asked for before the home starts now; else a player
        // who has not played the first battle plays it on the device now, before the home (its end leads
        // to the home with the data kept above).
        bool firstBattleStarted = false;
        if (!ListUpdateState::instance().active) {
            GameInstance* game = GameInstance::current();
            if (game != nullptr && game->pendingListUpdateMode() >= 0) {
                const int32_t watchMode = game->pendingListUpdateMode();
                game->setPendingListUpdateMode(-1);
                ListUpdateState::instance().startWatch(watchMode);
            } else if (playerState->firstBattleValue() == 0) {
                firstBattleStarted = firstBattleStarter_ && firstBattleStarter_();
                if (firstBattleStarted) {
                    ++firstBattlesStarted_;
                } else {
                    debugLog("home data: the first battle did not start, the home follows");
                }
            }
        }
        {
            const int32_t stage = playerState->progressStageValue();
            if (MessageManager* m = manager()) {
                m->homeValue = stage;
            }
            if (QLIDManager* service = getQLIDManager(); service != nullptr && service->enabled) {
                service->newPlayer = stage < 2;
            }
        }
        if (MessageManager* m = manager()) {
            m->stampHomeTimestamps(getTimeTicks());
        }
        if (firstBattleStarted) {
            addAppCodedBreadcrumb(3);
            keepFirstBattleEntry();
        }
        if (MessageManager* m = manager();
            m != nullptr && m->runningProbeCount() == 0 && m->waitingProbeCount() == 0 && m->records().empty()) {
            m->sendMessage(makeMessage<Message39004>(-1)); // nothing to measure or show: the server may send it
        }
        if (!firstBattleStarted) {
            homeWaiting_ = true; // the required content first, and no store alert up
            handOverToHome();
        }
        phase(Phase::kHomeData, playerState->name);
        return true;
    }
    case Message24111::kType: {
        std::unique_ptr<Command> command = static_cast<Message24111&>(*message).takeCommand();
        if (command != nullptr) {
            serverCommands_.push_back(std::move(command));
        }
        return true;
    }
    case Message24123::kType: {
        // The reply goes to the record waiting for its id; one nobody waits for is dropped.
        auto reply = take<Message24123>(message);
        if (MessageManager* m = manager(); m != nullptr && m->onRequestReply(reply)) {
            ++requestRepliesKept_;
        } else if (reply != nullptr) {
            reply->clear();
        }
        return false;
    }
    case kHomeValueListType:
        return keepHomeValueList(message);
    case kBattleServiceNoticeType:
        ++battleServiceNotices_;
        if (PopupManager* popups = getPopupManager()) {
            refreshPopupOfKind(*popups, server_popups::kMatchmakingWait);
            refreshPopupOfKind(*popups, server_popups::kRoomFound);
            refreshPopupOfKind(*popups, server_popups::kEntryProgress);
        }
        battleServiceNotice.notify();
        return true;
    case kRankingListType:
        // The pages of the open paged popup hear it first (from the top page down).
        if (PagedPopup* pages = findPagedPopup()) {
            pages->handleMessage(*message);
        }
        if (const ScreenPopupMaker& screens = screenPopupMaker(); screens.rankingList) {
            screens.rankingList(static_cast<CatalogueMessage&>(*message).fields());
        }
        return true;
    case Message49003::kType:
        if (MessageManager* m = manager()) {
            m->onEventList(static_cast<Message49003&>(*message));
        }
        ++eventListsReceived_;
        return true;
    case Message49001::kType:
        if (MessageManager* m = manager()) {
            m->onProbeTarget(take<Message49001>(message));
        }
        return false;
    default:
        if (ModeManager* modes = getModeManager()) {
            if (auto* home = static_cast<HomeMode*>(modes->currentHomeMode()); home != nullptr && home->onTeamRoomMessage(*message)) {
                return true; // the team room's notifications, while the home screen runs
            }
        }
        if (extraHandler_) {
            extraHandler_(message);
        }
        return true;
    }
}

void ClientSession::onDeveloperAccountAnswer(int32_t code) {
    DebugOptions* options = getDebugOptions();
    if (options != nullptr) {
        options->requestValue = 0;
    }
    if (code == 0) {
        // The account the developer options stored is now the confirmed one; the slot's log-in goes.
        if (options != nullptr) {
            options->confirmStoredAccount();
        }
        loading_.clearCredential(loading_.slotIndex());
        return;
    }
    if (code >= 1 && code <= 3) {
        static constexpr const char* kTexts[] = {"developer account: not found", "developer account: in use",
                                                 "developer account: refused"};
        debugLog(kTexts[code - 1]);
    } else if (code == 4) {
        // The account is taken by another device: its popup tells the developer; without a popup manager
        // the options hear of the failure.
        if (PopupManager* popups = PopupManager::findInstance()) {
            std::unique_ptr<Popup> popup = createSystemMessagePanel(server_popups::kDeveloperAccountDialogType);
            popup->setAnimatesOpen(isPopupAnimationAllowed());
            popups->showPopup(std::move(popup), true, false);
        } else if (options != nullptr) {
            options->notify(-1001);
        }
        return;
    } else {
        debugLog(String::format("developer account answer: code %d", code));
    }
    if (options != nullptr) {
        options->notify(-1001);
    }
}

bool ClientSession::keepHomeValueList(MessagePtr& message) {
    ModeManager* modes = getModeManager();
    auto* home = modes != nullptr ? static_cast<HomeMode*>(modes->currentHomeMode()) : nullptr;
    HomeScreenHolder* holder = home != nullptr ? home->controller() : nullptr;
    if (holder == nullptr || holder->homeScreen == nullptr) {
        return true; // no home screen to keep it: dropped
    }
    // The home screen keeps the newest list; the one it held before is cleared and freed.
    if (holder->latestValueList != nullptr) {
        holder->latestValueList->clear();
    }
    holder->latestValueList = std::move(message);
    return false;
}

bool ClientSession::hasHomeData() const {
    const ModeManager* modes = getModeManager();
    return modes != nullptr && modes->hasHomeData();
}

const PlayerState* ClientSession::heldPlayerState() const {
    const ModeManager* modes = getModeManager();
    return modes != nullptr ? modes->getPlayerState() : nullptr;
}

std::vector<std::unique_ptr<Command>> ClientSession::takeServerCommands() {
    std::vector<std::unique_ptr<Command>> out;
    out.swap(serverCommands_);
    return out;
}

void ClientSession::fail(const String& reason, int alertKind, int alertIndex, const String& alertMessage,
                         const String& alertText2) {
    if (failed_) {
        return;
    }
    failed_ = true;
    failureText_ = reason;
    if (alertKind != 0) {
        if (GameInstance* game = GameInstance::current()) {
            game->showSystemAlert(alertKind, alertIndex, alertMessage, alertText2, String());
        }
    }
    phase(Phase::kFailed, reason);
}

void ClientSession::onLoginAccepted(Message20104& accepted) {
    if (MessageManager* m = manager()) {
        m->loginFlags = 0;
    }
    addBreadcrumb(String("log-in accepted"), String("login"), 2);
    if (loading_.state != LoadingState::kWaitingLogin) {
        debugLog(String::format("log-in answer in loading state %d: ignored", loading_.state));
        return;
    }
    if (!loading_.attemptFlag) {
        // An answer to no attempt of ours: the connection goes (state 9).
        debugLog("log-in answer without an attempt: the connection is dropped");
        loading_.reconnect(false);
        return;
    }
    loading_.state = LoadingState::kLoggedIn;
    loggedInOnce_ = true;
    everConnected_ = true; // an answer came: connected, even when the frame never saw the connected state
    const CredentialSlot& slot = loading_.getCredential(loading_.slotIndex());
    if (accepted.playerId != nullptr && !accepted.playerId->isZero() && accepted.passToken != nullptr &&
        accepted.passToken->length() > 0) {
        if (!slot.valid) {
            loading_.storeCredential(loading_.slotIndex(), *accepted.passToken, accepted.playerId->getHigh(),
                                     accepted.playerId->getLow());
            newAccount_ = true; // the server made the account for this log-in
            if (MessageManager* m = manager()) {
                m->newAccount = true;
            }
        } else if (const DebugOptions* options = getDebugOptions(); options != nullptr && options->enabled()) {
            // A developer client takes whatever account the server answers with into the slot it used.
            loading_.storeCredential(loading_.slotIndex(), *accepted.passToken, accepted.playerId->getHigh(),
                                     accepted.playerId->getLow());
        }
    }
    loading_.retryCount = 0; // logged in: the reconnections before it are over
    if (MessageManager* m = manager()) {
        m->setKeepAliveEnabled(true);
        m->resetKeepAliveTimer();
    }
    if (GameInstance* game = GameInstance::current(); game != nullptr && accepted.playerId != nullptr) {
        game->setPlayerId(std::make_unique<LongId>(*accepted.playerId));
    }
    {
        const String name = textOrEmpty(accepted.text4);
        writeKeychainEntry(String(kAccountNameKey), name);
        if (name != readKeychainEntry(String(kRememberedNameKey))) {
            writeKeychainEntry(String(kRememberedNameKey), name);
            accountNameChanged_ = true;
        }
        if (GameInstance* game = GameInstance::current()) {
            game->setAccountName(name);
        }
    }
    if (AccountInfo* info = AccountInfo::get()) {
        String texts[4];
        for (int i = 0; i < 4; ++i) {
            texts[i] = accepted.identityTexts[i] != nullptr ? *accepted.identityTexts[i] : String();
        }
        info->takeAccount(accepted.playerId != nullptr ? *accepted.playerId : LongId(), texts);
    }
    if (PurchaseManager* purchases = getPurchaseManager()) {
        // The store learns the account only while the game's data (table 3) is loaded.
        const bool giveAccount = accepted.playerId != nullptr && DataTables::getTable(3) != nullptr;
        purchases->onLoginAccepted(textOrEmpty(accepted.text16),
                                   giveAccount ? String::format("%d-%d", accepted.playerId->getHigh(),
                                                                accepted.playerId->getLow())
                                               : String());
        if (giveAccount && purchases->billing() != nullptr) {
            purchases->billing()->setApplicationUsername(*accepted.playerId);
        }
    }
    if (GameCenterFriends* gameCenter = getGameCenterFriends()) {
        gameCenter->onServerId(textOrEmpty(accepted.text3));
    }
    if (PendingChangeRequest* change = getPendingChangeRequest()) {
        change->onLoginText(textOrEmpty(accepted.text8));
    }
    if (KakaoBridge* kakao = getKakaoBridge()) {
        kakao->serverFlag = !textOrEmpty(accepted.text14).isEmpty();
    }
    if (LineBridge* line = getLineBridge()) {
        line->serverText = textOrEmpty(accepted.text12);
    }
    if (GameInstance* game = GameInstance::current()) {
        game->setSessionValue(accepted.sessionValue);
        GameInstance::LoginValues values;
        for (int i = 0; i < 3; ++i) {
            values.server[i] = accepted.serverValues[i];
        }
        values.value4 = accepted.value4;
        values.value5 = accepted.value5;
        values.value6 = accepted.value6;
        values.text3 = textOrEmpty(accepted.text3);
        values.text6 = textOrEmpty(accepted.text6);
        values.text9 = textOrEmpty(accepted.text9);
        values.text13 = textOrEmpty(accepted.text13);
        game->setLoginValues(values);
        game->setServerText(textOrEmpty(accepted.text15));
    }
    if (QLIDManager* service = getQLIDManager(); service != nullptr && service->enabled) {
        service->onLoginAccount(accepted.accountConfiguration(), textOrEmpty(accepted.passToken),
                                accepted.playerId != nullptr ? *accepted.playerId : LongId(), textOrEmpty(accepted.text4),
                                accepted.flagB);
    }
    if (DebugOptions* options = getDebugOptions()) {
        // The answer's text 11: the developer options' platform account.
        QLIDManager* service = getQLIDManager();
        const bool serviceAccountCurrent = service != nullptr && service->enabled && !service->currentQlid().isEmpty();
        options->takePlatformAccount(textOrEmpty(accepted.text11), loading_, serviceAccountCurrent);
    }
    if (MessageManager* m = manager()) {
        // The answer's text 10 (its nineteenth field, which sets the account-text bit) and text 7 (its
        // fifteenth).
        m->accountText1 = textOrEmpty(accepted.text10);
        m->accountText2 = textOrEmpty(accepted.text7);
        int32_t flags = 0;
        if (const GameCenterFriends* gameCenter = getGameCenterFriends(); gameCenter != nullptr && !gameCenter->pendingId.isEmpty()) {
            flags |= MessageManager::kLoginGameCenterPending;
        }
        if (const PendingChangeRequest* change = getPendingChangeRequest(); change != nullptr && change->hasPending()) {
            flags |= MessageManager::kLoginChangePending;
        }
        if (!m->accountText1.isEmpty()) {
            flags |= MessageManager::kLoginAccountText;
        }
        // No developer notices are ever queued in this build (bit 3 stays clear).
        if (QLIDManager* service = getQLIDManager(); service != nullptr && service->hasCurrentAccount()) {
            flags |= MessageManager::kLoginServiceAccount;
        }
        m->loginFlags = flags;
    }
    if (isEventReportingOn()) {
        if (HttpEventSender* events = httpEventSender()) {
            // The event service's log-in event (its configuration request) for the account.
            events->requestEvent(false, accepted.playerId != nullptr ? *accepted.playerId : LongId(),
                                 String(kLoginEventName), String());
        }
    }
    installLoginCallbacks(accepted.playerId != nullptr ? *accepted.playerId : LongId());
    debugLog(accepted.flagC ? "log-in accepted: the server's flag C is set" : "log-in accepted");
    // The device hooks of the accepted log-in: the hardware name cached, the log-in clock armed.
    {
        const CredentialSlot& credential = loading_.getCredential(loading_.slotIndex());
        LoginAcceptedValues values;
        values.credentialText = String::format("%d-%d", credential.idHigh, credential.idLow);
        if (const GameCenterFriends* gameCenter = getGameCenterFriends()) {
            values.gameCenterText = gameCenter->currentId; // the id the server knows, taken above
        }
        values.value1 = accepted.value4;
        values.value2 = accepted.value5;
        values.value3 = accepted.value6;
        values.messageText = textOrEmpty(accepted.text6);
        values.accountText2 = textOrEmpty(accepted.text7);
        values.deviceModel = cachedDeviceModel();
        values.rowName = getCurrentLanguageName();
        if (values.rowName.isEmpty()) {
            values.rowName = String(device_report::kDefaultRowName);
        }
        if (const PendingChangeRequest* change = getPendingChangeRequest()) {
            values.changeText = change->currentFirst;
        }
        values.systemVersion = systemVersionString();
        values.fixedText = String(device_report::kLoginFixedText);
        values.lowId = credential.idLow;
        values.accountName = textOrEmpty(accepted.text4);
        values.screenSizeText = screenSizeText(getScreenWidth(), getScreenHeight());
        ql::onLoginAccepted(values);
    }
    startContentUpdate(accepted.list1.get(), accepted.list2.get());
    if (accepted.screenRequest != 0) {
        if (GameInstance* game = GameInstance::current()) {
            game->showSystemAlert(kScreenRequestAlert, accepted.screenRequest, String(), String(), String());
        }
    }
    phase(Phase::kLoggedIn, accepted.playerId != nullptr
                               ? String::format("%d-%d%s", accepted.playerId->getHigh(), accepted.playerId->getLow(),
                                                newAccount_ ? " (new account)" : "")
                               : String());
}

namespace {

// A refusal's account values replace the player's identity record whole: its player id and its four
// identity texts (an absent one is empty).
void updateIdentity(const Message20103& refused) {
    AccountInfo* info = AccountInfo::get();
    if (info == nullptr) {
        return;
    }
    const String* texts[4];
    for (int i = 0; i < 4; ++i) {
        texts[i] = refused.identityTexts[i].get();
    }
    info->replaceAccount(refused.playerId.get(), texts);
}

} // namespace

void ClientSession::onLoginRefused(Message20103& refused) {
    const int32_t reason = refused.getErrorCode();
    std::unique_ptr<String> taken = refused.takeReasonText();
    const String text = taken != nullptr ? *taken : String();
    const String why = String::format("the server refused the log-in (code %d)", reason);
    if (MessageManager* m = manager()) {
        m->loginFlags = 0;
    }
    debugLog(String::format("log-in refused: reason %d", reason));
    GameInstance* game = GameInstance::current();
    if (game != nullptr) {
        game->setSessionValue(refused.sessionValue);
    }
    LoadingMode* loadingMode = nullptr;
    if (ModeManager* modes = getModeManager(); modes != nullptr && modes->isModeKind(ModeKind::kLoading)) {
        loadingMode = dynamic_cast<LoadingMode*>(modes->getCurrentMode());
    }
    switch (reason) {
    case 10: {
        // Maintenance: the connection is dropped and the loading screen counts down to the next attempt.
        loading_.reconnect(false);
        loading_.state = LoadingState::kWaitingRetry;
        if (MessageManager* m = manager()) {
            m->setKeepAliveEnabled(false);
        }
        if (game != nullptr) {
            game->showMaintenanceNotice(refused.getValueA(), text, refused.valueC != 0);
        } else if (loadingMode != nullptr) {
            loadingMode->showNotice(LoadingMode::kNoticeMaintenance, true, 0.0f, refused.getValueA(), text);
        }
        if (loadingMode == nullptr || game == nullptr || game->hasSystemAlert()) {
            // No loading screen to wait on: the alert (or this line) ends the session.
            fail(why + String(": maintenance"));
        }
        return;
    }
    case 1:
    case 2:
        if (refused.retryFlag) {
            // The server refuses the stored account and lets the device start over without it: the slot's
            // account is forgotten and the loading mode logs in afresh (a new account).
            loading_.forgetAccount(loading_.slotIndex());
            loading_.reconnect(false);
            loading_.resetState();
            return;
        }
        break;
    case 28:
    case 29:
        // The loading screen says why; the connection is dropped and no alert ends the game.
        if (reason == 28) {
            // The status line is the message's link: its text, its kind and its target.
            if (loadingMode != nullptr) {
                showLoadingStatus(refused.linkText, refused.linkKind, refused.linkTarget);
            }
        } else {
            showLoadingNotice(text); // outside the loading mode it reports the error itself
        }
        loading_.reconnect(false);
        loading_.state = LoadingState::kWaitingRetry;
        if (MessageManager* m = manager()) {
            m->setKeepAliveEnabled(false);
        }
        if (loadingMode == nullptr) {
            if (reason == 28) {
                reportError(String::format("log-in refusal %d outside the loading mode", reason));
            }
            fail(why);
        }
        return;
    case 7: {
        // A choice for the player: the loading screen gets the server's text and its entries.
        if (loadingMode == nullptr) {
            reportError(String::format("log-in refusal %d outside the loading mode", reason));
        } else if (refused.detailText1 == nullptr) {
            reportError(String::format("log-in refusal %d without its text", reason));
            // Nothing to show the player: the error popup comes up, and its automatic retries (every 30 to
            // 40 s) or its closing lead to the next log-in, never one at once per answer.
            loadingMode->requestErrorPopup(reason, kAlertConnectionLost);
        } else {
            std::vector<String> entries;
            if (refused.entryList != nullptr) {
                for (const std::unique_ptr<String>& entry : *refused.entryList) {
                    entries.push_back(textOrEmpty(entry));
                }
            }
            if (entries.empty() && refused.detailText3 != nullptr) {
                entries.push_back(*refused.detailText3); // the one entry there is
            }
            loadingMode->showEntryList(*refused.detailText1, entries);
        }
        if (refused.reloadFlag) {
            // The session stays usable: the loading mode decides what follows the player's choice, and
            // connects again when the state asks for it.
            loading_.reconnect(false);
            loading_.state = LoadingState::kReloading;
            if (MessageManager* m = manager()) {
                m->setKeepAliveEnabled(false);
            }
            if (loadingMode == nullptr) {
                offerLoadAgain(text);
            }
        } else {
            loading_.state = LoadingState::kStopped;
            fail(why);
        }
        return;
    }
    case 9:
        // The server sends the log-in to the host its text names, on the game's port: the connection
        // goes now, the attempt follows in update (once the message manager's step delivering this is over).
        loading_.reconnect(false);
        redirectHost_ = text;
        redirectPending_ = true;
        return;
    case 13:
        updateIdentity(refused);
        if (loadingMode != nullptr) {
            loadingMode->requestEntryReset();
        }
        loading_.state = LoadingState::kStopped;
        fail(why);
        return;
    case 22:
    case 23:
        // The account service decides what follows; the session waits.
        if (QLIDManager* service = getQLIDManager()) {
            service->onAccountRecord(reason == 22 ? QLIDManager::kAccountRecordFirst
                                                  : QLIDManager::kAccountRecordSecond);
        }
        return;
    default:
        break;
    }
    loading_.state = LoadingState::kStopped;
    struct AlertFor {
        int32_t reason;
        int kind;
        int index;
    };
    static constexpr AlertFor kAlerts[] = {{8, 5, 8},     {11, 9, 11},   {12, 13, 12}, {19, 13, 19}, {20, 13, 20},
                                           {21, 13, 21},  {16, 17, 16},  {17, 7, 17},  {18, 21, 18}, {24, 24, 24},
                                           {25, 25, 25},  {27, 28, 27}};
    int kind = 7;
    int index = reason;
    for (const AlertFor& row : kAlerts) {
        if (row.reason == reason) {
            kind = row.kind;
            index = row.index;
        }
    }
    String text2;
    switch (reason) {
    case 8:
        // The refusal's second text (its fifth detail text, the one code 11 shows too) names the server.
        if (game != nullptr) {
            game->setServerText(textOrEmpty(refused.detailText5));
        }
        break;
    case 11:
        updateIdentity(refused);
        kind = refused.flagA ? 16 : 9;
        text2 = textOrEmpty(refused.detailText5);
        break;
    case 26:
        updateIdentity(refused);
        kind = 27;
        index = refused.getValueA();
        break;
    case 24:
        if (QLIDManager* service = getQLIDManager()) {
            service->clearGameAccountTexts();
        }
        break;
    case 25:
        if (QLIDManager* service = getQLIDManager()) {
            service->onAccountRecord(QLIDManager::kAccountRecordSecond);
        }
        break;
    default:
        break;
    }
    if (reason == 24 || reason == 25) {
        loading_.clearCredential(loading_.slotIndex());
    }
    if (reason == 24) {
        loading_.writeSlotMarker();
    }
    fail(why, kind, index, text, text2);
}

void ClientSession::offerLoadAgain(const String& text) {
    // Used where nothing else offers the choice or logs in again (a refusal while another mode than the
    // loading mode is current; content whose required files no server had, again). The connection popup says
    // the connection is gone; closing it starts the game over, and the new loading mode logs in afresh.
    // Without a popup manager to show it, the game starts over at once.
    auto restart = [] {
        if (GameInstance* game = GameInstance::current()) {
            game->requestRestart();
        }
    };
    PopupManager* popups = getPopupManager();
    if (popups == nullptr) {
        restart();
        return;
    }
    const ConnectionError error(kAlertConnectionLost, 0, nullptr, 0, text);
    std::unique_ptr<ConnectionPopup> popup = createConnectionPopup(&error, String(), 0);
    popup->setCloseAction(true, restart);
    closeOpenConnectionPopup(0);
    popups->showPopup(std::move(popup), true);
}

void ClientSession::restartForMissingFiles() {
    GameInstance* game = GameInstance::current();
    if (game == nullptr) {
        return;
    }
    if (game->noteRequiredFilesGivenUp() <= GameInstance::kRestartsForMissingFiles) {
        game->requestRestart();
    } else {
        offerLoadAgain(String());
    }
}

void ClientSession::startContentUpdate(const std::vector<std::unique_ptr<String>>* primary,
                                       const std::vector<std::unique_ptr<String>>* groups) {
    ResourceReloader* reloader = ResourceReloader::instance();
    if (reloader == nullptr) {
        return;
    }
    auto texts = [](const std::vector<std::unique_ptr<String>>* list) {
        std::vector<String> out;
        if (list != nullptr) {
            for (const std::unique_ptr<String>& text : *list) {
                if (text != nullptr && text->length() > 0) {
                    out.push_back(*text);
                }
            }
        }
        return out;
    };
    // Every log-in starts the content updater over on the active manifest with the servers it names: the
    // files that manifest lists and the device lacks are fetched, and no state of an earlier log-in or game
    // is left. The servers' own manifest (fetched below) is compared with the active one next; when it
    // changes files, its update takes the updater over and the game restarts on it.
    reloader->reload(texts(primary), texts(groups));
    // Nothing of an update an earlier log-in of this game started goes on: its manifest would otherwise
    // still arrive and be stored without the files it lists.
    manifestFetch_.reset();
    contentGroups_.clear();
    contentUpdate_ = false;
    contentRestart_ = false;
    contentFinished_ = false;
    if (primary == nullptr || primary->empty()) {
        return; // no content server named: the bundled content is all there is
    }
    // The content servers' manifest comes first; the loading mode compares it with the active one.
    contentGroups_ = texts(groups);
    manifestFetch_ = std::make_unique<ContentManifestFetch>(texts(primary));
    contentUpdate_ = true;
}

void ClientSession::takeContentManifest() {
    ModeManager* modes = getModeManager();
    auto* loadingMode = modes != nullptr ? dynamic_cast<LoadingMode*>(modes->getCurrentMode()) : nullptr;
    const bool started = loadingMode != nullptr &&
                         loadingMode->startContentUpdate(manifestFetch_->text(), manifestFetch_->basesFromAnswer(),
                                                         contentGroups_);
    manifestFetch_.reset();
    if (!started) {
        contentUpdate_ = false; // the bundled and downloaded content stays as it is
        phase(Phase::kNotice, String("content update: nothing to download"));
        return;
    }
    contentRestart_ = loadingMode->downloadTotal() > 0;
    if (!contentRestart_) {
        loadingMode->keepManifestWithoutFiles(); // nothing to fetch: the manifest alone is new
    }
    const ContentIndex* index = ResourceReloader::instance()->getIndex();
    phase(Phase::kNotice, String::format("content update: %d required and %d optional files",
                                         index != nullptr ? index->firstPhaseCount() : 0,
                                         index != nullptr ? index->secondPhaseCount() : 0));
}

bool ClientSession::ensureDataLoaded() {
    if (DataTables::isReady() || !dataLoader_) {
        return true;
    }
    if (!dataLoader_()) {
        fail(String("the game data does not load"), 17);
        return false;
    }
    return true;
}

bool ClientSession::isContentReady() const {
    if (!contentUpdate_) {
        return true;
    }
    if (manifestFetch_ != nullptr || contentRestart_) {
        return false; // the manifest is still on its way, or the game restarts with the new content first
    }
    const ResourceReloader* reloader = ResourceReloader::instance();
    if (reloader == nullptr) {
        return true;
    }
    const int state = reloader->getState();
    return state >= ResourceReloader::kFirstPhaseDone;
}

void ClientSession::updateContent() {
    if (!contentUpdate_ || failed_ || contentFinished_) {
        return;
    }
    ResourceReloader* reloader = ResourceReloader::instance();
    if (reloader == nullptr) {
        contentUpdate_ = false;
        contentRestart_ = false;
        manifestFetch_.reset();
        return;
    }
    if (manifestFetch_ != nullptr) {
        if (manifestFetch_->poll()) {
            takeContentManifest();
        }
        return;
    }
    const int state = reloader->getState();
    if (contentRestart_ &&
        (state == ResourceReloader::kFirstPhaseGivenUp || state == ResourceReloader::kSecondPhaseGivenUp)) {
        // No content server is left with the files: the game starts over, and its log-in lists them again.
        contentFinished_ = true;
        debugLog("content update: no content server is left, the game restarts");
        restartForMissingFiles();
        return;
    }
    // Without files of its own the update leaves the updater to the loading frames (the log-in's files).
    if (!contentRestart_) {
        return;
    }
    // While the update's files download the loading frames hold their steps: the optional files follow
    // the required ones from here.
    if (state == ResourceReloader::kFirstPhaseDone) {
        reloader->startOptionalPhase();
    }
    if (reloader->getState() != ResourceReloader::kSecondPhaseDone) {
        return;
    }
    // Every file of the update is in: the loading mode stores the new manifest and the game restarts on it.
    ModeManager* modes = getModeManager();
    auto* loadingMode = modes != nullptr && modes->isModeKind(ModeKind::kLoading)
                            ? dynamic_cast<LoadingMode*>(modes->getCurrentMode())
                            : nullptr;
    if (loadingMode != nullptr) {
        contentFinished_ = true;
        loadingMode->finishContentUpdate();
    }
}

void ClientSession::keepFirstBattleEntry() {
    if (const HomeUiContext* ui = HomeUiContext::findInstance(); ui != nullptr && ui->teamRoom != nullptr) {
        const TeamRoom& room = *ui->teamRoom;
        if (room.chosenEntryKind == kFirstBattleEntryKind) {
            writeKeychainEntry(String(kFirstBattleEntryKey), String::format("%d", room.chosenEntryId));
        } else {
            deleteKeychainEntry(String(kFirstBattleEntryKey));
        }
    }
}

void ClientSession::handOverToHome() {
    if (!homeWaiting_ || !isContentReady()) {
        return;
    }
    ModeManager* modes = getModeManager();
    // The store alert asks the player to update the game: the loading mode stays while it is up.
    if (modes != nullptr && modes->shownAlertKind() == kStoreUpdateAlertKind) {
        return;
    }
    // The loading mode hands over only once it is ready (its base loads, the log-in and the content).
    if (modes != nullptr && modes->isModeKind(ModeKind::kLoading) && modes->getCurrentMode() != nullptr &&
        !modes->getCurrentMode()->isReady()) {
        return;
    }
    homeWaiting_ = false;
    if (GameInstance* game = GameInstance::current()) {
        game->clearRequiredFilesGivenUp(); // the content the game needs is in
    }
    // Ready: the language row is taken again and the notices are fetched, forced, for the mode that follows.
    if (DataTables::getTable(1) != nullptr) {
        retakeCurrentLanguageRow();
    }
    if (DownloadManager* notices = DownloadManager::global()) {
        refreshLanguageNoticeSources(*notices); // the addresses of the language now current
        notices->setAllowed(true);
        notices->startDownloads(true);
    }
    if (modes != nullptr) {
        const ModeKind next = modes->nextKind();
        if (next != ModeKind::kLoading && ModeManager::hasModeFactory(next)) {
            modes->setPendingKind(next);
        } else if (ModeManager::hasModeFactory(ModeKind::kHome)) {
            modes->setPendingKind(ModeKind::kHome);
        }
    }
}

void ClientSession::onSessionEnded(int32_t code) {
    if (code == 4) {
        // The loading screen's entry panel is reset; the session goes on.
        if (ModeManager* modes = getModeManager(); modes != nullptr && modes->isModeKind(ModeKind::kLoading)) {
            if (auto* loadingMode = dynamic_cast<LoadingMode*>(modes->getCurrentMode())) {
                loadingMode->requestEntryReset();
            }
        }
        return;
    }
    // Every such message raises its alert, also after the session has already failed.
    const int kind = code == 10 ? 6 : code == 5 ? 15 : 7;
    if (GameInstance* game = GameInstance::current()) {
        game->showSystemAlert(kind, 0, String(), String(), String());
    }
    fail(String::format("the server ended the session (code %d)", code), 0, 0);
}

void ClientSession::phase(Phase p, const String& text) {
    if (phaseListener_) {
        phaseListener_(p, text);
    }
}

void ClientSession::registerModes() {
    modesRegistered_ = true;
    // A floating text stands higher or lower while a battle runs.
    PopupManager::setFloatingTextPosition(floatingTextAnchor);
    installLazyPanelDismissal();
    ModeManager::setModeFactory(ModeKind::kLoading,
                                [this](ModeManager&) -> std::unique_ptr<Mode> { return std::make_unique<LoadingMode>(this); });
    ModeManager::setModeFactory(ModeKind::kHome,
                                [this](ModeManager&) -> std::unique_ptr<Mode> { return std::make_unique<HomeMode>(this); });
    ModeManager::setModeFactory(ModeKind::kAccountPrompt, [this](ModeManager&) -> std::unique_ptr<Mode> {
        return std::make_unique<AccountPromptMode>(&loading_);
    });
    ModeManager::setModeFactory(ModeKind::kTitle,
                                [this](ModeManager&) -> std::unique_ptr<Mode> { return std::make_unique<TitleMode>(&loading_); });
    ModeManager::setModeFactory(ModeKind::kNotice, [this](ModeManager&) -> std::unique_ptr<Mode> {
        return std::make_unique<NoticeMode>(accountPromptNeeded() ? ModeKind::kAccountPrompt : ModeKind::kLoading);
    });
    // The overlay between modes shows the loading screen on the stage; its hints need the tables, and it
    // dims itself while the loading mode shows a popup or a maintenance countdown of its own.
    LoadingScreenOverlayView::install();
    TransitionOverlay::setDataLoadedTest([] { return DataTables::isReady(); });
    TransitionOverlay::setLoadingMessageTest([] {
        ModeManager* modes = getModeManager();
        const auto* loading = modes != nullptr && modes->isModeKind(ModeKind::kLoading)
                                  ? static_cast<const LoadingMode*>(modes->getCurrentMode())
                                  : nullptr;
        return loading != nullptr && (loading->hasMessagePopup() || loading->hasMaintenance());
    });
}

} // namespace ql
