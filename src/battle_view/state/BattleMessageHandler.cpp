#include "battle_view/state/BattleMessageHandler.h"

#include <algorithm>
#include <climits>

#include "battle_view/mapedit/MapEditMode.h"

#include "app/EventTracker.h"
#include "app/GroupState.h"
#include "app/HomeMode.h"
#include "app/HomeUiContext.h"
#include "app/LocalBattleLoadouts.h"
#include "app/ListUpdateState.h"
#include "app/ProfileListState.h"
#include "app/ReplayViewFlag.h"
#include "battle/GameModes.h"
#include "app/NetworkInfo.h"
#include "battle_view/state/PlayerEntryCache.h"
#include "net/CatalogueMessage.h"
#include "net/MessageManager.h"
#include "net/ServerConnection.h"
#include "net/FieldTable.h"

#include "app/ModeManager.h"
#include "battle/Battle.h"
#include "battle/BattleSnapshot.h"
#include "battle/LocalBattle.h"
#include "battle_view/hud/BattleResultPopup.h"
#include "battle_view/state/BattleLink.h"
#include "battle_view/state/BattleMode.h"
#include "battle_view/state/ClientBattleManager.h"
#include "battle_view/state/ClientBattleState.h"
#include "battle_view/state/DeviceBattleSetup.h"
#include "battle_view/state/LocalBattleStart.h"
#include "core/Log.h"
#include "data/DataTables.h"
#include "home/PlayerState.h"
#include "net/BattleMessages.h"
#include "net/BattleSetup.h"
#include "net/UdpSocket.h"
#include "ui/PopupManager.h"

namespace ql {

namespace {
constexpr int32_t kNetworkReportType = 10177;
constexpr int kBattleStartMapTable = 47; // the arenas' map rows
constexpr int kBattleStartCharacterTable = 16;
} // namespace

BattleMessageHandler::BattleMessageHandler(std::function<ModeManager*()> modes) : modes_(std::move(modes)) {}

BattleMessageHandler::~BattleMessageHandler() = default;

BattleMode* BattleMessageHandler::currentBattle() const {
    ModeManager* modes = modes_ ? modes_() : nullptr;
    return modes != nullptr ? static_cast<BattleMode*>(modes->currentBattleMode()) : nullptr;
}

bool BattleMessageHandler::handle(MessagePtr& message) {
    switch (message->messageType()) {
    case map_edit::kRequestType: {
        // The server opens the map editor: the mode is requested, the server told, the value kept. The
        // player's map list (the profile list state) must be there; a build without the editor's mode
        // cannot open it.
        ModeManager* modes = modes_ ? modes_() : nullptr;
        if (modes == nullptr || getProfileListState() == nullptr || !ModeManager::hasModeFactory(ModeKind::kMapEdit)) {
            return true;
        }
        setPendingMapEditRequest(static_cast<int32_t>(static_cast<CatalogueMessage&>(*message).fields().number("map")));
        modes->setPendingKind(ModeKind::kMapEdit);
        ++mapEditorsOpened_;
        if (MessageManager* messages = MessageManager::global()) {
            if (auto opened = makeCatalogueMessage(map_edit::kOpenedType)) {
                messages->sendMessage(MessagePtr(opened.release()));
            }
        }
        return true;
    }
    case map_edit::kSaveAnswerType: {
        ModeManager* modes = modes_ ? modes_() : nullptr;
        if (MapEditMode* mode = getCurrentMapEditMode(modes)) {
            mode->onSaveAnswer(static_cast<int32_t>(static_cast<CatalogueMessage&>(*message).fields().number("status")));
        }
        return true;
    }
    case kBattleStartType:
        addBreadcrumb(String("battle start"), String("battle"), 2);
        if (ListUpdateState& watch = ListUpdateState::instance(); watch.active) {
            watch.retryCount = 0; // the watch's retries count again from this battle on
        }
        // A battle start drops the real-time channel: the channel of this battle comes with the 24112
        // that follows it, never from an endpoint of a battle or session before it.
        endpoint_.reset();
        if (BattleMode* previous = currentBattle()) {
            previous->link().closeChannel();
        }
        if (MessageManager* messages = MessageManager::global()) {
            messages->realtimeActive = false;
            messages->pendingRewards.reset(); // a reward list still waiting for its popup is dropped
        }
        if (startBattle(static_cast<const CatalogueMessage&>(*message))) {
            ++battlesStarted_;
        }
        return true;
    case datagram_endpoint::kType: {
        const FieldRecord& endpoint = static_cast<const CatalogueMessage&>(*message).fields();
        const FieldValue& host = endpoint.at("host");
        const FieldValue& token = endpoint.at("token");
        BattleMode* mode = currentBattle();
        MessageManager* messages = MessageManager::global();
        if (!host.present || host.text.isEmpty()) {
            endpoint_.reset();
            if (mode != nullptr) {
                mode->link().closeChannel();
            }
            if (messages != nullptr) {
                messages->realtimeActive = true;
            }
            return true;
        }
        if (token.present && static_cast<int32_t>(token.bytes.size()) != datagram_endpoint::kTokenBytes) {
            debugLog("battle endpoint with a token of the wrong length: ignored");
            return true;
        }
        if (token.present && messages != nullptr) {
            messages->realtimeActive = true;
        }
        if (!token.present) {
            // A new address for the open channel.
            if (mode == nullptr || !mode->link().hasChannel()) {
                debugLog("battle endpoint without a token and no channel to move");
            } else if (!mode->link().channel()->setAddress(host.text, static_cast<int32_t>(endpoint.number("port")))) {
                debugLog("battle endpoint moved on a closed datagram channel");
            }
            return true;
        }
        endpoint_.reset(static_cast<CatalogueMessage*>(message.release()));
        if (mode != nullptr) {
            openChannel(*mode);
        } else {
            debugLog("battle endpoint outside a battle: kept until the next battle start drops it");
        }
        return true;
    }
    case Message24109::kType: {
        BattleMode* mode = currentBattle();
        if (mode != nullptr) {
            mode->receiveSnapshot(std::unique_ptr<Message24109>(static_cast<Message24109*>(message.release())));
        }
        return true;
    }
    case BattleMode::kNoticeMessageType: {
        // The battle keeps a copy of the notice (the battle screens read it); outside a battle it is
        // the home's.
        BattleMode* mode = currentBattle();
        if (mode == nullptr) {
            return false;
        }
        mode->keepNotice(*message);
        return true;
    }
    case BattleResultPopup::kOfferUpdateType: {
        // The offer goes to the open result popup; without one it is dropped.
        PopupManager* popups = PopupManager::findInstance();
        auto* popup = popups != nullptr
                          ? dynamic_cast<BattleResultPopup*>(popups->findPopupByType(BattleResultPopup::kKind))
                          : nullptr;
        const auto* update = dynamic_cast<const CatalogueMessage*>(message.get());
        if (popup != nullptr && update != nullptr && update->fields().at("offer").present &&
            !update->fields().at("offer").records.empty()) {
            popup->takeOfferUpdate(update->fields().at("offer").records.front());
        }
        return true;
    }
    case ClientBattleManager::kResultMessageType:
        if (ClientBattleManager* manager = getClientBattleManager()) {
            // The running battle hears the outcome first; then the result replaces the one the manager held.
            if (BattleMode* mode = currentBattle()) {
                const auto* result = dynamic_cast<const CatalogueMessage*>(message.get());
                if (result != nullptr) {
                    mode->onResultOutcome(static_cast<int32_t>(result->fields().number("value2")));
                }
            }
            manager->keepResultMessage(std::move(message));
        }
        return true;
    default:
        return false;
    }
}

void BattleMessageHandler::openChannel(BattleMode& mode) {
    const FieldRecord& endpoint = endpoint_->fields();
    const FieldValue& extra = endpoint.at("extra");
    const bool sealed = extra.present && !extra.bytes.empty();
    if (sealed && static_cast<int32_t>(extra.bytes.size()) != datagram_endpoint::kCipherSettingsBytes) {
        // A key block that cannot be the channel's keys: no plaintext channel in its place.
        debugLog("battle endpoint with a key block of the wrong length: the datagram channel stays closed");
        mode.link().closeChannel();
        return;
    }
    if (!mode.openRealtimeChannel(endpoint.at("host").text, static_cast<int32_t>(endpoint.number("port")),
                                  reinterpret_cast<const uint8_t*>(endpoint.at("token").bytes.data()),
                                  sealed ? reinterpret_cast<const uint8_t*>(extra.bytes.data()) : nullptr)) {
        debugLog("the battle's datagram channel does not open");
    }
}

namespace {

int32_t clampedInt(int64_t value) { return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

// The set-up keeps every value of the start, whether or not the screens read it.
void keepStartValues(ClientBattleState::StartValues& kept, const FieldRecord& fields,
                     const std::vector<const BattleSetup*>& participants) {
    kept = ClientBattleState::StartValues{};
    kept.battleKind = clampedInt(fields.number("a1"));
    kept.ownIndex = clampedInt(fields.number("a2"));
    kept.side = clampedInt(fields.number("a3"));
    kept.playerCount = static_cast<int32_t>(participants.size());
    for (const BattleSetup* participant : participants) {
        kept.participants.push_back(*participant);
    }
    for (const FieldRecord& pair : fields.at("pairs").records) {
        kept.pairs.emplace_back(clampedInt(pair.number("first")), clampedInt(pair.number("second")));
    }
    for (const FieldRecord& value : fields.at("values").records) {
        kept.values.push_back(clampedInt(value.number("value")));
    }
    kept.startTick = clampedInt(fields.number("a4"));
    static constexpr const char* kInts[] = {"b1", "b2", "b3", "b4", "b5", "b6"};
    for (size_t i = 0; i < kept.ints.size(); ++i) {
        kept.ints[i] = fields.number(kInts[i]);
    }
    static constexpr const char* kFlags[] = {"flag1", "flag2", "flag3", "flag4"};
    for (size_t i = 0; i < kept.flags.size(); ++i) {
        kept.flags[i] = fields.number(kFlags[i]) != 0;
    }
    kept.mapRow = clampedInt(fields.number("row"));
    const FieldValue& profile = fields.at("profile");
    kept.hasProfile = profile.present && !profile.records.empty();
    if (kept.hasProfile) {
        kept.profile = profile.records.front();
    }
    static constexpr const char* kTrailing[] = {"c1", "c2", "c3", "c4"};
    for (size_t i = 0; i < kept.trailing.size(); ++i) {
        kept.trailing[i] = fields.number(kTrailing[i]);
    }
}


// The view mode of the start (b1): 1 a battle watched live, 2 a replay that can be sought (with its last
// tick, b2); either is watched, not played. A replay the player asked for is watched live. A watched battle
// has no own or second index: it records the player it views; it is no battle of the player's group or
// list watch, which both start afresh. Answers whether the battle is watched.
bool takeViewMode(ClientBattleState& state, const FieldRecord& fields, int32_t own, int32_t gameMode) {
    const bool replay = isReplayViewFlagSet();
    const auto viewMode = replay ? 1 : static_cast<int32_t>(fields.number("b1"));
    const bool watched = viewMode == 1 || viewMode == 2;
    state.setupOwnIndex = own;
    state.setupSecondIndex = own;
    if (!watched) {
        return false;
    }
    state.viewerKind = viewMode;
    state.viewValue = static_cast<int32_t>(std::clamp<int64_t>(fields.number("b2"), INT32_MIN, INT32_MAX));
    state.replayEndTick = viewMode == 2 ? std::clamp(state.viewValue, 0, 32767) : 0;
    state.setupOwnIndex = -1;
    state.setupSecondIndex = isUnmirroredMode(gameMode) && !ListUpdateState::instance().active ? own : -1;
    state.viewedPlayer = own;
    GroupState::getInstance().reset();
    ListUpdateState::instance().reset();
    return true;
}

// A start while a battle simulated on the device is set up (the local-battle flag): the battle is built on
// the device from the local roster, with the message's map, seed (b3) and the player's level for the
// roster's first character; the home, when there is one, gives the roster's loadouts first. Its set-up has
// one participant per roster entry, and no network report goes out. The home's battle on the device comes
// this way: its start built on the device (LocalStartMessage) is dispatched as this message, with the
// characters the home registered as the roster. A start that builds no battle clears the local-battle flag.
bool startLocalBattleFromMessage(ModeManager& modes, const FieldRecord& fields, int32_t gameMode) {
    LocalBattleState& local = localBattleState();
    const std::vector<const GameData*> roster = local.roster;
    if (auto* home = static_cast<HomeMode*>(modes.currentHomeMode())) {
        local.setup.characterSkins = homeSelectedSkins(modes);
        const HomeUiContext* ui = HomeUiContext::findInstance();
        local.setup.localLoadouts = buildLocalBattleLoadouts(roster, home->player(), home->context(),
                                                             ui != nullptr ? ui->ownRoomMember() : nullptr);
    }
    LocalBattleOptions options;
    options.mode = gameMode;
    options.seed = static_cast<uint32_t>(fields.number("b3")) != 0 ? static_cast<uint32_t>(fields.number("b3")) : 1;
    if (const auto mapId = static_cast<int32_t>(fields.number("row")); mapId != 0) {
        const GameData* map = DataTables::getRowByGlobalIdOfTable(mapId, kBattleStartMapTable);
        if (map == nullptr) {
            reportError("battle start: the arena is no map row", false);
            setLocalBattleFlag(false); // no battle on the device follows: the next start is the server's
            return false;
        }
        options.map = std::string(map->getName().view());
    }
    for (const GameData* character : roster) {
        if (character != nullptr && character->getTableId() == kBattleStartCharacterTable) {
            options.characters.emplace_back(character->getName().view());
        }
    }
    const PlayerState* player = modes.getPlayerState();
    local.setup.setupLevel = player != nullptr && !roster.empty() ? player->getLevel(roster.front()) : 0;
    modes.setNextKind(ModeKind::kBattle);
    modes.setPendingKind(ModeKind::kBattle);
    modes.switchMode();
    auto* mode = static_cast<BattleMode*>(modes.currentBattleMode());
    if (mode == nullptr) {
        setLocalBattleFlag(false);
        return false;
    }
    if (!mode->createLocalBattle(options, local.setup)) {
        const String why = String("battle start: the battle on the device was not built: ") +
                           (mode->localBattle != nullptr ? mode->localBattle->result.error.c_str() : "");
        reportError(why.c_str(), false);
        mode->leaveBattle();
        return false;
    }
    noteLocalBattleMode(gameMode, options.seed);
    cacheDeviceBattleEntries(*mode);
    // The view turns round by the start's side value and the battle's kind, as for a battle of the server.
    mode->mirroredView = isMirroredView(static_cast<int32_t>(fields.number("a3")), gameMode);
    bool watched = false;
    if (ClientBattleState* state = mode->battleState.get()) {
        std::vector<BattleSetup> fromRoster;
        for (const GameData* character : roster) {
            BattleSetup& participant = fromRoster.emplace_back();
            participant.textRecord.rowA = character != nullptr ? character->getGlobalId() : 0;
        }
        std::vector<const BattleSetup*> participants;
        for (const BattleSetup& participant : fromRoster) {
            participants.push_back(&participant);
        }
        keepStartValues(state->startValues, fields, participants);
        state->startTick = static_cast<int32_t>(fields.number("a4"));
        watched = takeViewMode(*state, fields, state->startValues.ownIndex, gameMode);
    }
    noteBattleStart(watched, gameMode, static_cast<int32_t>(roster.size()));
    return true;
}

} // namespace

bool BattleMessageHandler::startBattle(const CatalogueMessage& start) {
    ModeManager* modes = modes_ ? modes_() : nullptr;
    if (modes == nullptr || !ModeManager::hasModeFactory(ModeKind::kBattle)) {
        return false;
    }
    const FieldRecord& fields = start.fields();
    const std::vector<const BattleSetup*> participants = battleStartParticipants(start);
    const auto gameMode = static_cast<int32_t>(fields.number("a1"));
    if (MessageManager* messages = MessageManager::global()) {
        messages->battleKind = gameMode; // the battle's kind is its game mode
    }
    if (isLocalBattleFlagSet()) {
        return startLocalBattleFromMessage(*modes, fields, gameMode);
    }
    // The arena from the data tables, by the mode and the map row: the snapshots are read against it.
    LocalBattleOptions arenaOptions;
    arenaOptions.mode = gameMode;
    if (const auto mapId = static_cast<int32_t>(fields.number("row")); mapId != 0) {
        const GameData* map = DataTables::getRowByGlobalIdOfTable(mapId, kBattleStartMapTable);
        if (map == nullptr) {
            reportError("battle start: the arena is no map row", false);
            return false;
        }
        arenaOptions.map = std::string(map->getName().view());
    }
    arenaOptions.bots = static_cast<int32_t>(participants.size());
    auto arena = std::make_unique<LocalBattleSetup>();
    LocalBattleResult arenaResult;
    if (!prepareLocalBattle(arenaOptions, *arena, arenaResult)) {
        reportError(("battle start: " + arenaResult.error).c_str(), false);
        return false;
    }
    const auto own = static_cast<int32_t>(fields.number("a2"));
    if (own < 0 || own >= arena->battle->getPlayerCount()) {
        reportError("battle start: the own player index is outside the players", false);
        return false;
    }
    // The skins the home selected, taken before the home goes.
    const std::vector<const GameData*> homeSkins = homeSelectedSkins(*modes);
    modes->setNextKind(ModeKind::kBattle); // a loading that completes from now on leads to the battle
    modes->setPendingKind(ModeKind::kBattle);
    modes->switchMode();
    auto* mode = static_cast<BattleMode*>(modes->currentBattleMode());
    if (mode == nullptr) {
        return false;
    }
    mode->startOnlineBattle(gameMode, own, static_cast<int32_t>(fields.number("a3")), std::move(arena));
    if (mode->battleState != nullptr) {
        mode->battleState->startTick = static_cast<int32_t>(fields.number("a4"));
        keepStartValues(mode->battleState->startValues, fields, participants);
    }
    const bool watched = mode->battleState != nullptr && takeViewMode(*mode->battleState, fields, own, gameMode);
    // A battle entered from the home's room: leaving it is then up to the room (exitButtonAllowed).
    if (const HomeUiContext* context = HomeUiContext::findInstance(); mode->battleState != nullptr) {
        mode->battleState->roomFlag = !watched && context != nullptr && context->teamRoom != nullptr;
    }
    // The players' selected characters with their chosen emotes and pins (the own one fills the emote panel).
    takeSelectedCharacters(*mode->battleState, participants);
    // The own player whose start names no skin wears the home's selection for its character, in a battle
    // it plays: a watched one (live or a replay) shows what the players wore then.
    if (BattlePlayerEntry* ownEntry = watched ? nullptr : mode->battleState->player(own);
        ownEntry != nullptr && ownEntry->chosenSkin == nullptr) {
        for (const GameData* skin : homeSkins) {
            if (skinDressesCharacter(skin, ownEntry->currentCharacterRow())) {
                ownEntry->chosenSkin = skin;
                break;
            }
        }
    }
    if (!watched) {
        ListUpdateState::instance().onBattleStart(); // the join is done; a running watch goes on after the battle
    }
    // The battle's player entries, copied for the screens of this battle.
    clearPlayerEntryCache();
    for (const BattleSetup* participant : participants) {
        for (const BattleSetupPlayer& item : participant->players) {
            playerEntryCache().push_back(item);
        }
    }
    // Where the client plays from: the address of the server it is connected to now (after a redirect,
    // the server the log-in moved to) and the device's network type (not for a watcher).
    MessageManager* manager = watched ? nullptr : MessageManager::global();
    if (const ServerConnection* connection = manager != nullptr ? manager->getConnection() : nullptr) {
        if (auto report = makeCatalogueMessage(kNetworkReportType)) {
            report->fields().setText("textA", connection->host());
            resetNetworkTypeCache(); // the radio the device uses now, not the one of an earlier battle
            report->fields().setText("textB", getNetworkTypeText());
            report->fields().setNumber("value", connection->port());
            manager->sendMessage(MessagePtr(report.release()));
        }
    }
    noteBattleStart(watched, gameMode, static_cast<int32_t>(participants.size()));
    return true;
}

} // namespace ql
