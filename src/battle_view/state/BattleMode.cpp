#include "battle_view/state/BattleMode.h"

#include "battle_view/hud/CardStats.h"

#include "app/GameCenterFriends.h"
#include "app/LocalNotifications.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/GameCenterFriends.h"
#include "app/ModeManager.h"
#include "app/TransitionOverlay.h"
#include "app/NoticeText.h"
#include "battle/Battle.h"
#include "battle/GameModes.h"
#include "battle/ObjectRow.h"
#include "core/BattleRandom.h"
#include "core/BitStream.h"
#include "core/LocalizedText.h"
#include "models/ModelPayload.h"
#include "battle_view/state/BattleAim.h"
#include "battle_view/state/BattleInputQueue.h"
#include "battle_view/state/BattleLink.h"
#include "battle_view/state/ClientBattleManager.h"
#include "battle_view/state/GameModeSets.h"
#include "battle_view/state/LocalBattleStart.h"
#include "battle_view/state/PlayerEntryCache.h"
#include "battle_view/state/BattleResources.h"
#include "battle_view/state/BattleVisual.h"
#include "battle_view/state/ViewUtilities.h"
#include "ui/PopupManager.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/rows/CharacterData.h"
#include "data/rows/Table17Data.h"
#include "data/rows/Table23Data.h"
#include "data/rows/Table29Data.h"
#include "data/rows/Table44Data.h"
#include "data/ResourceLoadBatch.h"
#include "data/ResourceLoader.h"
#include "data/ResourceRegistry.h"
#include "core/Time.h"
#include "net/BattleInputSender.h"
#include "net/BattleMessages.h"
#include "net/CatalogueMessage.h"
#include "net/MessageFactory.h"
#include "net/MessageManager.h"
#include "app/DeviceReport.h"
#include "app/FrameRate.h"
#include "app/GameInstance.h"

namespace ql {

namespace {

constexpr float kPendingSendInterval = 0.05f;
constexpr float kIdleSendInterval = 1.0f;

int64_t nowMilliseconds() { return static_cast<int64_t>(elapsedMilliseconds(0, getTimeTicks())); }

} // namespace

BattleMode::BattleMode(ModeManager* manager)
    : manager_(manager), sink_([this]() { return battleState.get(); }),
      link_(std::make_unique<BattleLink>(*this)) {
    inputSender = std::make_unique<BattleInputSender>(*link_, kPendingSendInterval, kIdleSendInterval, nowMilliseconds());
    inputSender->setActive(false);
    inputQueue = std::make_unique<BattleInputQueue>(*inputSender);
    battleState = std::make_unique<ClientBattleState>();
    installCardStatValues(); // the screens' values of the table-23 cards
}

LogicListenerSlot* BattleMode::logicListenerSlot() {
    return battleState != nullptr ? &battleState->listenerSlot : nullptr;
}

BattleMode::~BattleMode() {
    if (LocalNotificationList* reminders = LocalNotificationList::instance()) {
        reminders->rebuild();
    }
    closeEveryPopupFromTop();
    if (controller != nullptr) {
        if (controllerEntered) {
            controller->leave();
        }
        controller->dispose();
        controller.reset();
    }
    if (localBattle != nullptr) {
        setLocalBattleFlag(false);
    }
    clearPlayerEntryCache();
    if (battleState != nullptr) {
        battleState->setPathMap(nullptr); // its finder searches the battle's map
    }
    // The battle goes before the state its sink fills.
    localBattle.reset();
    battleState.reset();
    arena_.reset();
    if (attachment != nullptr) {
        attachment->shutdown();
        attachment.reset();
    }
    releaseBattleFiles();
    PopupManager::destroyInstance(); // the popups go with the mode
    inputQueue.reset();
    inputSender.reset();
    link_.reset();
}

bool isMirroredView(int32_t localTeam, int32_t gameMode) { return localTeam == 1 && !isUnmirroredMode(gameMode); }

void BattleMode::registerMode() {
    ModeManager::setModeFactory(ModeKind::kBattle,
                                [](ModeManager& manager) { return std::make_unique<BattleMode>(&manager); });
    // The overlay's full bar counts as stuck while the battle it covers waits.
    TransitionOverlay::setBattleWaitingTest([] { return isBattleWaiting(getModeManager()); });
}

bool BattleMode::isBattleWaiting(const ModeManager* modes) {
    const auto* battle = modes != nullptr ? dynamic_cast<const BattleMode*>(modes->currentBattleMode()) : nullptr;
    return battle != nullptr && battle->battleState != nullptr && battle->battleState->viewerKind == 1;
}

bool BattleMode::createLocalBattle(const LocalBattleOptions& options, const DeviceBattleSetup& setup) {
    localBattle = std::make_unique<DeviceBattle>();
    localBattle->options = options;
    localBattle->options.localKind = 2; // the battle learns its local kind from its creator
    localBattle->options.onDevice = true;
    localBattle->tickLimit = localBattleTickLimit(options);
    if (!prepareLocalBattle(localBattle->options, localBattle->setup, localBattle->result)) {
        localBattle->setup.battle.reset();
        return false;
    }
    Battle* battle = localBattle->battle();
    localBattle->options.timeSeed = battle->getRandomSeed(); // its replay plays the same battle
    battle->localViewer = localBattle->options.localPlayer;
    // Decided once, at the start: the start delay holds unless the selection record turns it off.
    battle->startDelayActive = !(battle->variant == 8 && setup.selectionRecordType == 3);
    localBattle->result.snapshotHash = 0;
    battleState->isLocalBattle = true;
    deviceBattleKind = 2;
    localBattle->deviceSetup = setup;
    applyDeviceSetup(*battle, setup);
    battleState->setGameMode(options.mode);
    battleState->setRandomSeed(static_cast<int32_t>(battle->getRandomSeed()));
    takeBattlePlayers(*battle, false);
    battleState->setActiveModifiers(&battle->ruleIds);
    const int32_t local = battle->localViewer;
    battleState->localPlayerIndex = local;
    battleState->localTeam = battle->getPlayer(local) != nullptr ? battle->getPlayer(local)->team : 0;
    mirroredView = isMirroredView(battleState->localTeam, options.mode);
    battleState->setupTestFlag = setup.setupTestFlag;
    takeBattleLocation(*battle);
    if (local < static_cast<int32_t>(battleState->players.size()) &&
        battleState->players[static_cast<size_t>(local)] != nullptr && setup.setupExtraRow != nullptr &&
        !setup.namedOpponentSetup) {
        battleState->players[static_cast<size_t>(local)]->nameRow = setup.setupExtraRow;
    }
    // The skin the local player chose, when it dresses the character it plays first.
    if (BattlePlayerEntry* own = battleState->player(local); own != nullptr && setup.chosenSkin != nullptr &&
                                                              skinDressesCharacter(setup.chosenSkin, own->selectedCharacterRow())) {
        own->chosenSkin = setup.chosenSkin;
    }
    if (BattlePlayerEntry* own = battleState->player(local)) {
        own->placementScheme = setup.placementScheme;
    }
    battleState->battleOptions = setup.battleOptions;
    battleState->hasSetup = true;
    battleState->displayReady = true; // its arena and players are there to be drawn
    useSnapshotLayout(snapshotLayoutOf(battle->objects, battle->getTileMap(), battle->playerList(), local));
    battleState->setPathMap(&battle->getTileMap());
    inputSender->setLocalBattle(true, local);
    inputSender->setActive(true);
    inputQueue->enabled = true;
    battleDataReady = true;
    return true;
}

bool skinDressesCharacter(const GameData* skin, const GameData* character) {
    const auto* item = dynamic_cast<const Table29Data*>(skin);
    if (item == nullptr || character == nullptr) {
        return false;
    }
    const Table44Data* partner = item->getPartner().get();
    const GameData* owner = partner != nullptr ? static_cast<const GameData*>(partner->character.get()) : nullptr;
    return owner == nullptr || owner == character;
}

const Table23Data* findCharacterGadgetRow(const GameData* character) {
    DataTable* table = DataTables::getTable(23);
    if (character == nullptr || table == nullptr || table->getRowClassId() != rowClassId<Table23Data>()) {
        return nullptr;
    }
    for (int i = 0; i < table->rowCount(); ++i) {
        const auto* row = static_cast<const Table23Data*>(table->rowAt(i));
        if (row != nullptr && row->isGadget() && !row->isDisabled() &&
            static_cast<const GameData*>(row->getReferencedRow().get()) == character) {
            return row;
        }
    }
    return nullptr;
}

void giveLoadoutGadget(Loadout& loadout, const Table23Data* row, ObjectRowCache* rows) {
    PerkHolder& perk = loadout.perk;
    perk.gadgetKind = row != nullptr ? gadgetKindOfType(row->getGadgetType().view()) : 0;
    if (perk.gadgetKind == 0) {
        perk.gadgetUses = perk.gadgetFullValue = perk.gadgetMode = perk.gadgetSubtype = perk.gadgetAttackLength = 0;
        perk.gadgetRow = nullptr;
        perk.gadgetData = nullptr;
        return;
    }
    perk.gadgetUses = std::max(row->getGadgetUses(), 0);
    perk.gadgetFullValue = std::max(row->getGadgetFull(), 0);
    // One mode column says what the gadget does within its kind, read as the mode of a lookout and the
    // subtype of the kinds that change attacks.
    perk.gadgetMode = perk.gadgetSubtype = row->getGadgetMode();
    perk.gadgetAttackLength = std::max(row->getGadgetAttackLength(), 0);
    const String& shot = row->getGadgetShot();
    const GameData* named = rows != nullptr && !shot.isEmpty() ? DataTables::findInTable(shot, 6, nullptr) : nullptr;
    perk.gadgetRow = named != nullptr ? rows->fromData(named) : nullptr;
    perk.gadgetData = row;
}

void giveCharacterGadgets(BattlePlayer& player, ObjectRowCache* rows) {
    for (Loadout& loadout : player.loadouts) {
        giveLoadoutGadget(loadout, findCharacterGadgetRow(loadout.character != nullptr ? loadout.character->data : nullptr),
                          rows);
    }
    player.refreshLoadout();
}

void BattleMode::applyDeviceSetup(Battle& battle, const DeviceBattleSetup& setup) {
    battle.setupFlag = setup.setupBattleFlag;
    battle.startValue = setup.setupMapFlag;
    battle.startList = setup.setupStartList;
    battle.battleLevel = setup.setupBattleLevel;
    battle.startOption = setup.startOption;
    if (setup.setupTestFlag) {
        battle.testBattle = true;
        battle.battleLevel = 4;
    }
    // The local player: its level, and in a battle of kind 2 with a named opponent the name of the
    // localized text.
    if (BattlePlayer* local = battle.getPlayer(battle.localViewer)) {
        for (Loadout& loadout : local->loadouts) {
            const GameData* character = loadout.character != nullptr ? loadout.character->data : nullptr;
            for (const LocalBattleLoadout& built : setup.localLoadouts) {
                if (built.character == character && built.level > 0) {
                    loadout.perk.level = std::min(built.level, 99);
                    break;
                }
            }
        }
        if (setup.setupLevel > 0) {
            for (Loadout& loadout : local->loadouts) {
                loadout.perk.level = std::min(setup.setupLevel, 99);
            }
        }
        giveCharacterGadgets(*local, battle.rowCache);
        for (Loadout& loadout : local->loadouts) {
            const GameData* character = loadout.character != nullptr ? loadout.character->data : nullptr;
            for (const GameData* skin : setup.characterSkins) {
                if (skinDressesCharacter(skin, character)) {
                    loadout.presentationRows[0] = skin->getGlobalId();
                    break;
                }
            }
        }
        if (setup.chosenSkin != nullptr) {
            for (Loadout& loadout : local->loadouts) {
                if (loadout.character != nullptr && skinDressesCharacter(setup.chosenSkin, loadout.character->data)) {
                    loadout.presentationRows[0] = setup.chosenSkin->getGlobalId();
                }
            }
        }
        if (setup.namedOpponentSetup && deviceBattleKind == 2) {
            local->name = localized(String(kNamedOpponentTextKey));
        }
    }
    for (int32_t id : setup.modifierIds) {
        battle.addRule(id, false);
    }
}

void BattleMode::keepNotice(const Message& notice) {
    auto copy = makeCatalogueMessage(kNoticeMessageType);
    if (copy == nullptr || notice.messageType() != kNoticeMessageType ||
        !copy->copyFrom(static_cast<const CatalogueMessage&>(notice))) {
        return;
    }
    const int64_t code = copy->fields().number("value");
    if (code == 5 || code == 6) {
        noticeText_ = buildNoticeText(*copy);
    }
    keptNotice_.reset(copy.release());
}

void BattleMode::useSnapshotLayout(SnapshotLayout layout) {
    layout_ = std::move(layout);
    // The shown objects point into the row cache: they go with it.
    battleState->currentSet->clear();
    battleState->earlierSet->clear();
    battleState->laterSet->clear();
    abilityHud.clear();
    decodeRows_ = std::make_unique<ObjectRowCache>();
    battleState->setDecoder(
        [this](const Message24109& message, ObjectSet& set, bool apply) { return decodeSnapshot(message, set, apply); });
}

namespace {

// The stats of a battle player that the view reads (the perk values by id, with the value index each
// uses), and the items of its current loadout.
void takePlayerStats(const BattlePlayer& player, BattlePlayerEntry& entry) {
    // 2 the enemy mark's per cent, 8, 118 and 125 the ammunition's warn rules (the character bars).
    // 102 gives ground-marking attacks a fixed aim circle; 115 slows attack animations by its per cent;
    // 134 (the super's) and 140 (the main attack's) give an attack animation its length and, second, its rate.
    static constexpr std::pair<int32_t, int32_t> kStats[] = {{2, 1},    {8, 1},    {60, 3},   {66, 2},  {67, 1},
                                                            {82, 1},   {101, 1},  {118, 1},  {122, 1}, {125, 1},
                                                            {129, 1},  {131, 1},  {132, 1}, {102, 1}, {115, 1},
                                                            {134, 1},  {140, 1}};
    static constexpr std::pair<int32_t, int32_t> kSecondStats[] = {{134, 2}, {140, 2}};
    entry.stats.clear();
    for (const auto& [id, index] : kStats) {
        if (const int32_t v = player.perkValue(id, index); v >= 0) {
            entry.stats.emplace_back(id, v);
        }
    }
    entry.secondStats.clear();
    for (const auto& [id, index] : kSecondStats) {
        if (const int32_t v = player.perkValue(id, index); v >= 0) {
            entry.secondStats.emplace_back(id, v);
        }
    }
    entry.itemIds.clear();
    if (const Loadout* loadout = player.currentLoadoutEntry()) {
        for (size_t i = 0; i < loadout->itemRows.size() && i < 2; ++i) {
            entry.itemIds.push_back(loadout->itemRows[i]);
        }
    }
}

} // namespace

void BattleMode::takeBattleLocation(const Battle& battle) {
    battleState->locationRow = battle.getLocationRow();
    DataTable* settings = DataTables::getTable(22);
    battleState->mapDefinition = battle.settingsRow != nullptr ? battle.settingsRow
                                 : settings != nullptr && settings->rowCount() > 0 ? settings->rowAt(0)
                                                                                    : nullptr;
    if (!battle.customMap.empty()) {
        // A layout made on the device: the state keeps it by value, naming its location.
        auto data = std::make_unique<BattleMapData>();
        data->layout = String(battle.customMap.c_str());
        const GameData* location = battleState->locationRow;
        data->locationIndex = location != nullptr && location->getTable() != nullptr ? location->getRowIndex() : -1;
        battleState->setMapData(std::move(data));
    }
}

void BattleMode::takeBattlePlayers(const Battle& battle, bool refresh) {
    const std::vector<BattlePlayer*>& list = battle.playerList();
    if (!refresh) {
        battleState->resetPlayers(static_cast<int32_t>(list.size()));
    }
    for (size_t i = 0; i < list.size(); ++i) {
        const BattlePlayer* p = list[i];
        if (!refresh) {
            auto entry = p != nullptr ? std::make_unique<BattlePlayerEntry>() : nullptr;
            if (entry != nullptr) {
                entry->index = p->index;
                entry->team = p->team;
                entry->name = p->name;
                for (const Loadout& loadout : p->loadouts) {
                    entry->characterRows.push_back(loadout.character != nullptr ? loadout.character->data : nullptr);
                    entry->characterSkins.push_back(loadout.skinRow());
                    const int32_t badge = loadout.presentationRows[1];
                    entry->characterBadges.push_back(badge != 0 ? DataTables::getRowByGlobalId(badge) : nullptr);
                }
                entry->selectedCharacter = p->currentLoadout;
                entry->loadout = p->currentLoadout;
                for (const Loadout& loadout : p->loadouts) {
                    const bool has = loadout.perk.gadgetKind != 0;
                    entry->loadoutGadgetRows.push_back(has ? loadout.perk.gadgetData : nullptr);
                    entry->loadoutGadgetKinds.push_back(has ? loadout.perk.gadgetKind : 0);
                }
                takePlayerStats(*p, *entry);
            }
            battleState->appendPlayer(std::move(entry));
        }
        BattlePlayerEntry* entry = i < battleState->players.size() ? battleState->players[i].get() : nullptr;
        if (entry != nullptr && p != nullptr) {
            const Loadout* loadout = p->currentLoadoutEntry();
            entry->gadgetRow = loadout != nullptr && p->gadget != nullptr ? loadout->perk.gadgetData : nullptr;
            entry->gadgetKind = p->gadget != nullptr ? p->gadget->kind : 0;
            entry->score = p->score;
            entry->alive = p->alive;
            entry->present = p->alive || p->isAwaitingReturn();
            entry->secondValue = p->deathTick;
        }
    }
}

int32_t BattleMode::survivalPlacing() const {
    int32_t others = 0;
    for (const auto& entry : battleState->players) {
        others += entry != nullptr && entry->index != battleState->localPlayerIndex && entry->present ? 1 : 0;
    }
    return 1 + others;
}

int32_t BattleMode::teamSurvivalPlacing() const {
    // Teams 0 to 4 still in the battle besides the local one: a present player, or a standing object of
    // kind 2 whose row is of kind 9 (a team's base holds its team in the count without a player).
    bool teams[5] = {false, false, false, false, false};
    auto mark = [&teams](int32_t team) {
        if (team >= 0 && team < 5) {
            teams[team] = true;
        }
    };
    for (const auto& entry : battleState->players) {
        if (entry != nullptr && entry->present && entry->team != battleState->localTeam) {
            mark(entry->team);
        }
    }
    if (battleState->currentSet != nullptr) {
        for (const auto& object : battleState->currentSet->objects) {
            const auto* row = object != nullptr && object->kind() == ClientBattleObject::kAreaEffect
                                  ? dynamic_cast<const Table17Data*>(object->row)
                                  : nullptr;
            if (row != nullptr && row->getTypeCode() == 9) {
                mark(object->team);
            }
        }
    }
    return 1 + static_cast<int32_t>(std::count(std::begin(teams), std::end(teams), true));
}

bool BattleMode::decodeSnapshot(const Message24109& message, ObjectSet& set, bool apply) {
    if (!message.snapshot.present() || message.snapshot.length <= 0 || decodeRows_ == nullptr) {
        return false;
    }
    BitStream stream(reinterpret_cast<const uint8_t*>(message.snapshot.bytes.get()),
                     static_cast<size_t>(message.snapshot.length));
    SnapshotLayout layout = layout_;
    BattleSnapshot snapshot;
    if (!decodeBattleSnapshot(stream, layout, *decodeRows_, snapshot)) {
        return false;
    }
    const SnapshotPlayerRecord* own = nullptr;
    for (size_t i = 0; i < snapshot.players.size() && i < layout.slots.size(); ++i) {
        if (layout.localPlayerIndex >= 0 && layout.slots[i].index == layout.localPlayerIndex) {
            own = &snapshot.players[i];
        }
    }
    ObjectSet::DecodeContext context;
    context.gameMode = battleState->gameMode;
    context.mapWidth = layout.map != nullptr ? layout.map->width() : 0;
    context.players = &battleState->players;
    context.apply = apply;
    context.map = layout.map;
    // An online battle's arena is the client's own copy: the shown snapshots break and restore its cells.
    // A battle on the device changes its cells itself.
    if (deviceBattle() == nullptr && arena_ != nullptr && arena_->battle != nullptr &&
        layout.map == &arena_->battle->getTileMap()) {
        context.ownMap = &arena_->battle->getTileMap();
    }
    context.flipped = mirroredView;
    if (auto* registry = dynamic_cast<BattleVisualRegistry*>(set.getListener())) {
        registry->placedKindMap = context.ownMap; // the cells the snapshot places go into the client's copy
    }
    set.fill(snapshot, message.tick, own, context);
    battleState->takeSnapshotPlayerValues(snapshot, layout);
    if (apply) {
        if (TileMap* map = clientMap()) {
            // The decodes put the snapshot's blocking rectangles on the client's copy of the map (each
            // marking its avoid marks); the copy never ticks, so the marks are compacted here, once a shown
            // snapshot, as the simulation does once a tick: they live through one compaction.
            map->compactMarks();
        }
        battleState->applySnapshotPlayers(snapshot, layout);
        battleState->applyPlayerSpeedBoosts(set);
        battleState->countRankStars(snapshot, layout, message.tick);
        if (snapshot.hasRules) {
            battleState->setActiveModifiers(&snapshot.ruleIds); // the battle's rules changed since its start
        }
    }
    return true;
}

void BattleMode::startOnlineBattle(int32_t gameMode, int32_t localPlayerIndex, int32_t localTeam,
                                   std::unique_ptr<LocalBattleSetup> arena) {
    arena_ = std::move(arena);
    if (arena_ != nullptr && arena_->battle != nullptr) {
        Battle& battle = *arena_->battle;
        useSnapshotLayout(snapshotLayoutOf(battle.objects, battle.getTileMap(), battle.playerList(), localPlayerIndex));
        battleState->setPathMap(&battle.getTileMap());
        takeBattlePlayers(battle, false);
        takeBattleLocation(battle);
    }
    battleState->isLocalBattle = false;
    battleState->setGameMode(gameMode);
    battleState->localPlayerIndex = localPlayerIndex;
    battleState->localTeam = localTeam;
    mirroredView = isMirroredView(localTeam, gameMode);
    battleState->hasSetup = true;
    battleState->displayReady = true; // its arena and players are there to be drawn
    inputSender->setLocalBattle(false, localPlayerIndex);
    inputSender->requestLinkReset();
    inputSender->setActive(true);
    inputQueue->enabled = true;
    battleDataReady = true;
}

TileMap* BattleMode::clientMap() {
    if (deviceBattle() != nullptr || arena_ == nullptr || arena_->battle == nullptr) {
        return nullptr; // a device battle's map belongs to its simulation
    }
    TileMap& map = arena_->battle->getTileMap();
    return map.width() > 0 ? &map : nullptr;
}

const TileMap* BattleMode::arenaMap() const {
    if (const Battle* battle = deviceBattle()) {
        return &battle->getTileMap();
    }
    return arena_ != nullptr && arena_->battle != nullptr ? &arena_->battle->getTileMap() : nullptr;
}

bool BattleMode::openRealtimeChannel(const String& host, int32_t port, const uint8_t* token,
                                     const uint8_t* cipherSettings) {
    return link_->openChannel(host, port, token, cipherSettings);
}

bool BattleMode::receiveSnapshot(std::unique_ptr<Message24109> message) {
    std::unique_ptr<Message24109> whole = snapshotParts_.take(std::move(message));
    if (whole == nullptr) {
        return false;
    }
    // The acknowledgement rides in the header: value2 the newest input tick the server received, value3
    // the newest probe it saw, value4 the probe's wait on the server in ms.
    const int32_t ackTick = whole->value2;
    const int32_t probeId = whole->value3;
    const int32_t serverDelay = whole->value4;
    if (!battleState->addSnapshot(std::move(whole))) {
        return false;
    }
    if (snapshotObserver && !battleState->snapshots.empty()) {
        snapshotObserver(*battleState->snapshots.back());
    }
    if (!battleState->isLocalBattle) {
        // A watched battle (viewer kind 1, or 2 for a replay) has no inputs of its own for the server to name:
        // once the battle manager runs, every pending one that has been sent counts as acknowledged (one not
        // sent yet, a seek added since the last send, waits for its send).
        const bool watched = battleState->viewerKind == 1 || battleState->viewerKind == 2;
        inputSender->onSnapshot(ackTick, probeId, serverDelay, nowMilliseconds(), controller != nullptr && watched);
    }
    return true;
}

bool BattleMode::addInput(BattleInputCommand input) {
    if (!isReady() || battleState->battleOutcome != -1) {
        return false;
    }
    // Inputs are acknowledged by tick: two inputs of one tick would let the acknowledgement of the first
    // drop the second unsent, so each input takes a tick after the previous input's.
    const int32_t tick = std::clamp(std::max(battleState->displayTick, lastInputTick_ + 1), 0, 32767);
    if (tick <= lastInputTick_) {
        return false; // the input tick range is used up
    }
    input.tick = tick;
    // A guided battle opens the attack and the super step by step.
    if (controller != nullptr && ((input.kind == 0 && !controller->guideAllowsAttack()) ||
                                  (input.kind == 1 && !controller->guideAllowsSuper()))) {
        return false;
    }
    if (inputQueue->add(input) == 0) {
        return false;
    }
    lastInputTick_ = tick;
    if (input.kind == 2 && battleState->viewerKind == 0) {
        battleState->setPendingMove(input.x, input.y); // the own character walks it at once
    } else if (input.kind == 0) {
        // An attack: its aim turns the own character for a moment (a point relative to the character is
        // taken from where it stands).
        const ClientCharacterObject* own = input.flagB ? nullptr : battleState->getLocalCharacter();
        battleState->ownCharacter.setAimOverride(nullptr, own != nullptr ? own->x + input.x : input.x,
                                                 own != nullptr ? own->y + input.y : input.y);
    }
    if (controller != nullptr) {
        controller->idleTime = 0.0f;
        controller->onPlayerInput(input.kind);
    }
    return true;
}

void BattleMode::inputDirection(int32_t& x, int32_t& y) const {
    x = y = 0;
    const ClientCharacterObject* own =
        battleState->currentSet != nullptr ? asCharacter(battleState->currentSet->find(battleState->currentSet->ownObjectId)) : nullptr;
    if (own == nullptr || battleState->currentSet->ownObjectId == 0) {
        return;
    }
    // While the movement stick is held its drag is the direction, turned around on the mirrored side.
    if (controller != nullptr && controller->controls.moveActive) {
        const BattleControls& controls = controller->controls;
        const float dx = controls.stickPosition[0] - controls.stickAnchor[0];
        const float dy = controls.stickPosition[1] - controls.stickAnchor[1];
        if (std::isfinite(dx) && std::isfinite(dy)) {
            const int32_t sign = autoAimWindowSwapped(own->team, battleState->gameMode) ? -1 : 1;
            x = sign * static_cast<int32_t>(std::clamp(dx, -100000.0f, 100000.0f));
            y = sign * static_cast<int32_t>(std::clamp(dy, -100000.0f, 100000.0f));
            if (x != 0 || y != 0) {
                return;
            }
        }
    }
    x = fixedSin(own->facing);
    y = fixedSin(own->facing - 90);
}

bool BattleMode::queueDirectionInput() {
    BattleInputCommand input;
    input.kind = 8;
    inputDirection(input.x, input.y);
    if (!addInput(input)) return false;
    // The use carries its direction: the own character's model turns that way as the use shows.
    BattlePlayerEntry* own = battleState != nullptr ? battleState->player(battleState->getLocalPlayerIndex()) : nullptr;
    if (own != nullptr) own->specialDirection = input.x != 0 || input.y != 0 ? (fixedAtan2(input.x, input.y) + 90) % 360 : -1;
    return true;
}

bool BattleMode::queueChoiceInput(int32_t value) {
    BattleInputCommand input;
    input.kind = BattleInputCommand::kKindReaction;
    input.reactionId = value;
    return addInput(input);
}

bool BattleMode::sendFacingInput(int32_t value) {
    const ClientCharacterObject* own =
        battleState->currentSet != nullptr ? asCharacter(battleState->currentSet->find(battleState->currentSet->ownObjectId)) : nullptr;
    if (own == nullptr || battleState->currentSet->ownObjectId == 0) {
        return false;
    }
    BattleInputCommand input;
    input.kind = BattleInputCommand::kKindPlacement;
    input.value1 = value;
    input.value2 = ((own->facing % 360) + 360) % 360;
    return addInput(input);
}

void BattleMode::enter() {
    loadBatch = std::make_unique<ResourceLoadBatch>();
    FrameRate::instance().selectPreset(0); // the loading frame rate until the controller is made
    state = 0;
    if (battleState == nullptr) {
        battleState = std::make_unique<ClientBattleState>();
    }
    // The player's state: while the manager's current kind is a battle whose battle state still exists,
    // that state's own; any other gets the one the game holds for the home. (The manager ends a mode
    // before it enters the next, so a battle switched to from a battle finds no state left and takes the
    // held one.)
    const bool battleCurrent = manager_ != nullptr && manager_->currentKind() == ModeKind::kBattle;
    const auto* last = battleCurrent ? static_cast<const BattleMode*>(manager_->currentBattleMode()) : nullptr;
    if (last != nullptr && last != this && last->battleState != nullptr) {
        battleState->playerState = last->battleState->playerState;
    } else {
        battleState->playerState = heldPlayerState();
    }
    queueBattleResources(*loadBatch);
    resourceTotal = loadBatch->getPathCount();
    logicStopped = false;
    speed = 1.0f;
    if (GameInstance* game = GameInstance::current()) {
        game->clearSamples(); // the frame-time samples are the home's
    }
    timeInMode = 0.0f;
}

const PlayerState* BattleMode::heldPlayerState() {
    GameInstance* game = GameInstance::current();
    return game != nullptr ? game->session().heldPlayerState() : nullptr;
}

const PlayerState* BattleMode::battlePlayerState() const {
    if (battleState == nullptr || battleState->playerState == nullptr) {
        return nullptr;
    }
    // Read where it is held: home data that comes during the battle replaces the state the battle was
    // given, whose pointer would then be left dangling.
    return heldPlayerState();
}

float BattleMode::getLoadProgress() const {
    if (state >= kReadyState) {
        return 1.0f;
    }
    if (loadBatch == nullptr) {
        return 0.5f;
    }
    float s = 1.0f / 7.0f;
    if (resourceTotal > 0) {
        const int pending = loadBatch->countPending();
        s = (1.0f - static_cast<float>(pending) / static_cast<float>(resourceTotal)) / 7.0f;
    }
    return (s + static_cast<float>(state) / 7.0f) * 0.5f + 0.5f;
}

void BattleMode::queueBattleContentFiles() {
    const Battle* battle = deviceBattle();
    if (battle == nullptr && arena_ != nullptr) {
        battle = arena_->battle.get();
    }
    // The players' characters from the battle state's entries; the arena's tiles where its map is known
    // (a battle on the device, or the arena an online battle is shown on).
    if (battleState != nullptr) {
        queueBattleContent(*loadBatch, *battleState, battle != nullptr ? &battle->getTileMap() : nullptr,
                           arenaTileTheme(battleState->getLocationRow()));
    }
    if (battleState != nullptr) {
        preloadBattleMusic(*loadBatch, battleState->getLocationSubRow());
    }
    commonRowFiles = preloadBattleCommon(*loadBatch, &commonRowsFound, battleState != nullptr ? battleState->gameMode : 0);
}

bool BattleMode::finishLoads() {
    if (loadBatch == nullptr) {
        return true;
    }
    pumpLoadingTimed();
    return loadBatch->isDone();
}

void BattleMode::releaseBattleFiles() {
    if (loadBatch == nullptr) {
        return;
    }
    for (const ResourcePathRecord& record : loadBatch->getPaths()) {
        for (const char* prefix : battle_resources::kReleasedPrefixes) {
            if (record.path.rfind(prefix, 0) == 0) {
                unloadResourcePath(record.path); // dropResource
                break;
            }
        }
    }
    loadBatch.reset();
}

void BattleMode::loadStep(float) {
    switch (state) {
    case 0:
        state = 1;
        speed = 1.0f;
        break;
    case 1:
    case 2:
        // The battle's own files are queued once its setup is known.
        if (battleState != nullptr && battleState->hasSetup) {
            if (loadBatch == nullptr) {
                loadBatch = std::make_unique<ResourceLoadBatch>();
            }
            purgeModelPartCaches(); // what the models drew before: the battle's models build theirs anew
            queueBattleContentFiles();
            loadBatch->start();
            resourceTotal = ResourceRegistry::instance().pendingCount();
            state = 4;
        }
        break;
    case 4:
        if (finishLoads()) {
            state = 5;
        }
        break;
    case 5:
        if (battleState != nullptr) {
            state = 6;
        }
        break;
    case 6:
        if (battleDataReady) {
            PopupManager::createInstance(); // when there is none, on the game's popup layer
            controller = std::make_unique<ClientBattleManager>(*this);
            state = kReadyState;
            FrameRate::instance().selectPreset(2); // the battle's frame rate (120 once the data loaded)
            controller->enter();
            controllerEntered = true;
            // The battle presentation reports the advertising identifier too (once per game instance).
            if (GameInstance* game = GameInstance::current()) {
                sendAdvertisingIdOnce(*game);
            }
        }
        break;
    default:
        break;
    }
}

bool BattleMode::loadUntilReady(int maxSteps) {
    for (int i = 0; i < maxSteps && !isReady(); ++i) {
        if (state == 4 && loadBatch != nullptr) {
            loadBatch->startAndWait(); // the files on workers: wait for them here
        }
        loadStep(0.0f);
    }
    return isReady();
}

void BattleMode::notifyController() {
    if (controller != nullptr) controller->onNotify();
}
void BattleMode::onTouch1(int touchId) {
    if (controller != nullptr) controller->onTouch1(touchId);
}
void BattleMode::onTouchMovedAt(const TouchEvent& event) {
    if (controller != nullptr) {
        controller->onTouchMove(event);
    }
    onTouch2(event.touchId);
}

void BattleMode::onTouchBeganAt(const TouchEvent& event) {
    if (controller != nullptr) {
        controller->touchBegan(event);
    }
    onTouch1(event.touchId);
}

void BattleMode::onTouchEndedAt(const TouchEvent& event) {
    if (controller != nullptr) {
        controller->touchEnded(event);
    }
    onTouch3(event.touchId);
}

void BattleMode::onTouch2(int touchId) {
    if (controller != nullptr) controller->onTouch2(touchId);
}
void BattleMode::onTouch3(int touchId) {
    if (controller != nullptr) controller->onTouch3(touchId);
}
void BattleMode::onTouchCancelled(int touchId) {
    if (controller != nullptr) controller->onTouchCancelled(touchId);
}

void BattleMode::onResultOutcome(int32_t outcome) {
    if (battleState != nullptr && battleState->battleOutcome == -1 && outcome >= 0) {
        battleState->battleOutcome = outcome;
    }
}

MessagePtr BattleMode::makeLeaveMessage(LeaveRequest request, bool option) {
    if (request == LeaveRequest::kDeviceBattle || request == LeaveRequest::kHome) {
        const MessageFactory factory;
        return factory.createMessage(request == LeaveRequest::kHome ? kLeaveToHomeType : kLeaveDeviceBattleType);
    }
    auto message = makeCatalogueMessage(kExitType);
    if (message == nullptr) {
        return nullptr;
    }
    message->fields().setNumber("flagA", 0);
    message->fields().setNumber("flagB", option ? 1 : 0);
    return MessagePtr(message.release());
}

void BattleMode::sendLeaveMessage() {
    sendLeaveMessage(localBattle != nullptr ? LeaveRequest::kDeviceBattle : LeaveRequest::kExit);
}

void BattleMode::sendLeaveMessage(LeaveRequest request, bool option) {
    if (leaveSent) {
        return;
    }
    leaveSent = true;
    MessageManager* messages = MessageManager::global();
    MessagePtr message = messages != nullptr ? makeLeaveMessage(request, option) : nullptr;
    if (message != nullptr) {
        messages->sendMessage(std::move(message));
    }
}

void BattleMode::leaveBattle() {
    leaveBattle(localBattle != nullptr ? LeaveRequest::kDeviceBattle : LeaveRequest::kExit);
}

BattleMode::LeaveRequest BattleMode::leaveRequestFor(bool deviceBattle, int32_t modeKind) {
    if (deviceBattle) {
        return LeaveRequest::kDeviceBattle;
    }
    return modeKind == 1 || modeKind == 2 ? LeaveRequest::kHome : LeaveRequest::kExit;
}

void BattleMode::leaveBattle(LeaveRequest request, bool option) {
    if (leaveSent) {
        return;
    }
    // The home that follows waits for the server's new home data, which the leave message asks for.
    if (manager_ != nullptr) {
        manager_->clearHomeData();
    }
    if (manager_ != nullptr && ModeManager::hasModeFactory(ModeKind::kHome)) {
        manager_->setPendingKind(ModeKind::kHome);
    }
    link_->closeChannel();
    inputSender->setActive(false);
    inputQueue->enabled = false;
    sendLeaveMessage(request, option);
}

bool BattleMode::leaveWatchedBattle() {
    if (leaveSent) {
        return false;
    }
    leaveSent = true; // nothing else is sent for this battle, not even when the mode leaves
    if (manager_ != nullptr) {
        manager_->clearHomeData(); // the leave message asks for new home data
    }
    if (manager_ != nullptr && ModeManager::hasModeFactory(ModeKind::kHome)) {
        manager_->setPendingKind(ModeKind::kHome);
    }
    link_->closeChannel();
    inputSender->setActive(false);
    inputQueue->enabled = false;
    if (MessageManager::global() != nullptr && findCatalogueShape(kWatchedLeaveType) != nullptr) {
        sendCatalogueMessage(kWatchedLeaveType);
    }
    return true;
}

bool BattleMode::sendBattleReport() {
    if (deviceBattleKind == 1 || reportSent || deviceBattle() == nullptr) {
        return false;
    }
    auto message = makeBattleReport();
    if (message == nullptr) {
        return false;
    }
    reportSent = true;
    MessageManager* messages = MessageManager::global();
    if (messages == nullptr) {
        return false;
    }
    MessagePtr sent(message.release());
    messages->sendMessage(std::move(sent));
    return true;
}

std::unique_ptr<CatalogueMessage, MessageDeleter> BattleMode::makeBattleReport() const {
    constexpr int32_t kBattleReport = 14110;
    const Battle* battle = deviceBattle();
    if (battle == nullptr || battleState == nullptr) {
        return nullptr;
    }
    auto message = makeCatalogueMessage(kBattleReport);
    if (message == nullptr) {
        return nullptr;
    }
    FieldRecord& fields = message->fields();
    fields.setNumber("battleValue", battleState->battleOutcome);
    fields.setNumber("localTeam", battleState->localTeam);
    const int32_t mode = battleState->gameMode;
    int32_t placing = 0;
    if (mode == 6) {
        placing = survivalPlacing();
    } else if (mode == 9) {
        placing = teamSurvivalPlacing();
    } else if (mode == 14 || mode == 15) {
        placing = battleState->localRankByScore();
    } else if (mode == 28) {
        placing = battleState->localRankByScoreAndTime();
    }
    fields.setNumber("modeScore", placing);
    // The location the battle was started in.
    const GameData* location = battleState->getLocationRow();
    fields.setNumber("battleRow", location != nullptr ? location->getGlobalId() : 0);
    for (const BattlePlayer* p : battle->playerList()) {
        if (p == nullptr) {
            continue;
        }
        const Loadout* loadout = p->currentLoadout >= 0 && p->currentLoadout < static_cast<int32_t>(p->loadouts.size())
                                     ? &p->loadouts[static_cast<size_t>(p->currentLoadout)]
                                     : nullptr;
        FieldRecord& entry = fields.append("entries");
        entry.setNumber("primaryRow", loadout != nullptr && loadout->character != nullptr ? loadout->character->globalId : 0);
        // The skin the player chose, or the character's default one.
        int32_t skinRow = loadout != nullptr ? loadout->presentationRows[0] : 0;
        if (skinRow == 0 && loadout != nullptr && loadout->character != nullptr) {
            const auto* character = dynamic_cast<const CharacterData*>(loadout->character->data);
            const GameData* appearance = character != nullptr ? character->getDefaultAppearance() : nullptr;
            skinRow = appearance != nullptr ? appearance->getGlobalId() : 0;
        }
        entry.setNumber("secondaryRow", skinRow);
        entry.setNumber("value", p->team);
        entry.setNumber("flag", p->name.countCharacters() != 1 ? 1 : 0);
        entry.setText("name", p->name);
    }
    return message;
}

void BattleMode::leave() {
    purgeModelPartCaches(); // the per-part caches of the models the battle drew
    if (controller != nullptr && controllerEntered) {
        controller->leave();
        controllerEntered = false;
    }
    if (battleState != nullptr) {
        sendLeaveMessage(); // once per battle, online as on the device
    }
    sink_.ignoreSnapshots = true;
    snapshotParts_.clear();
    link_->closeChannel();
}

void BattleMode::setStopped(bool stopped) {
    if (stopped == logicStopped) {
        return;
    }
    logicStopped = stopped;
    if (controller != nullptr) {
        controller->setStopped(stopped);
    }
}

void BattleMode::update(float, float dt) {
    float step = clampedFrameSeconds(dt, kMaxFrameSeconds);
    timeInMode += step;
    if (speed != 1.0f) {
        step *= speed;
    }
    // (the real-time channel received in the message manager's update, before this one)
    battleState->update(timeInMode, step);
    if (TileMap* map = clientMap()) {
        // Open special cells of the shown arena grow back by frame time (the device battle's own map
        // regrows in its ticks); the shown set's visuals redraw each cell that came back.
        TileListener* redraw = battleState->currentSet != nullptr
                                   ? dynamic_cast<BattleVisualRegistry*>(battleState->currentSet->getListener())
                                   : nullptr;
        map->updateRegrowTimers(redraw, step);
    }
    if (!authStarted && battleState->gameMode == kGameCenterMode) {
        // A battle of this mode signs the player in to the platform's game-player service, once.
        authStarted = true;
        if (GameCenterFriends* gameCenter = getGameCenterFriends()) {
            gameCenter->authenticate();
        }
    }
    if (decodeRows_ != nullptr) {
        abilityHud.update(*battleState->currentSet, *decodeRows_);
    }
    if (logicStopped) {
        updatePopups(step);
        return;
    }
    // The device battle: the ticks due after this frame; the queued inputs are applied by the step.
    Battle* battle = deviceBattle();
    const bool running = battle != nullptr && !localBattle->done && controllerEntered;
    int32_t due = running ? battle->ticksDue(step) : 0;
    inputSender->value1 = battleState->displayTick;
    inputSender->update(step, nowMilliseconds(), running ? battle->getTick() : -1);
    if (pendingSeekTick_ >= 0) {
        // A replay's seek: the battle goes to the sought tick and the snapshots go on from there (the next
        // frame steps it).
        const int32_t target = pendingSeekTick_;
        pendingSeekTick_ = -1;
        if (running && seekDeviceBattle(target)) {
            due = 0;
        }
    }
    if (due > 0) {
        stepDeviceBattle(step);
    }
    if (controller != nullptr) {
        controller->update(step, dt);
    }
    updatePopups(step);
    if (battleState->battleType == 5 && !gameCenterAsked) {
        gameCenterAsked = true;
        askForPlayerSignIn();
    }
}

void BattleMode::updatePopups(float step) {
    if (PopupManager* popups = PopupManager::findInstance()) {
        popups->update(step); // the battle's time: clamped and scaled by the speed
    }
}

void BattleMode::askForPlayerSignIn() {
    // The guided first battle is where the platform's player sign-in is asked for, once per process.
    static bool asked = false;
    GameCenterFriends* friends = getGameCenterFriends();
    if (asked || friends == nullptr || friends->service() == nullptr) {
        return;
    }
    asked = true;
    friends->service()->authenticateLocalPlayer();
}

void BattleMode::stepDeviceBattle(float) {
    Battle& battle = *deviceBattle();
    if (isSoughtReplay()) {
        localBattle->replayLog.queueRecorded(battle); // a replay sought back plays what it recorded
    }
    battle.beginInputFrame();
    for (const LocalDebugCommand& command : localBattle->options.debugCommands) {
        if (command.tick == battle.getTick()) {
            battle.applyDebugCommand(command.code, command.player);
        }
    }
    // Exactly one tick a frame, however many are due: a slow frame slows the battle rather than jumping it.
    battle.runTicks(1);
    if (isSoughtReplay()) {
        localBattle->replayLog.stepped(battle.getTick());
    }
    if (localBattle->outcomeDecided) {
        if (battle.hasEnded() || battle.getTick() >= localBattle->tickLimit) {
            finishLocalBattle();
        }
        return;
    }
    // The end rules are asked right after the tick: an end they report decides the result in this frame.
    localBattle->endReported = battle.hasEnded() || battle.checkEnd();
    if (localBattle->endReported || battle.getTick() >= localBattle->tickLimit) {
        decideLocalOutcome();
    }
}

bool BattleMode::startReplay() {
    const Battle* battle = deviceBattle();
    if (battle == nullptr || battle->getTick() != 0 || controllerEntered) {
        return false;
    }
    // The same options and setup values give the same battle: this run is the recording the replay shows.
    LocalBattleSetup played;
    LocalBattleResult result;
    if (!prepareLocalBattle(localBattle->options, played, result) || played.battle == nullptr) {
        return false;
    }
    played.battle->isLocal = true;
    applyDeviceSetup(*played.battle, localBattle->deviceSetup);
    const int32_t last = BattleReplayLog().stepTo(*played.battle, localBattle->tickLimit, localBattle->tickLimit,
                                                  localBattle->options.debugCommands);
    battleState->viewerKind = 2;
    battleState->replayEndTick = last;
    return true;
}

bool BattleMode::isSoughtReplay() const {
    return battleState != nullptr && battleState->viewerKind == 2 && deviceBattle() != nullptr;
}

void BattleMode::recordDeviceCommands(int32_t tick, int32_t player, const std::vector<BattleInputCommand>& commands) {
    if (isSoughtReplay()) {
        localBattle->replayLog.record(tick, player, commands);
    }
}

bool BattleMode::seekDeviceBattle(int32_t targetTick) {
    if (!isSoughtReplay() || localBattle->done) {
        return false;
    }
    // Never to the battle's end: the outcome is the replay's own, shown when it plays there.
    const int32_t target = std::clamp(targetTick, 0, std::max(localBattle->tickLimit - 1, 0));
    const bool back = target < deviceBattle()->getTick();
    DeviceBattle& device = *localBattle;
    if (!seekReplayBattle(device.options, device.setup, device.replayLog, target, device.retired,
                          [this](Battle& battle) {
                              battle.isLocal = true;
                              applyDeviceSetup(battle, localBattle->deviceSetup);
                          })) {
        return false;
    }
    Battle& battle = *deviceBattle();
    if (back) {
        // The state and the view read the new battle's arena from now on.
        battleState->setPathMap(&battle.getTileMap());
        battleState->setActiveModifiers(&battle.ruleIds);
        useSnapshotLayout(snapshotLayoutOf(battle.objects, battle.getTileMap(), battle.playerList(), 0));
        if (controller != nullptr) {
            controller->arenaReplaced();
        }
        ++seeksBack;
    }
    device.replayLog.stepped(battle.getTick());
    // The ticks the seek passed over reach no snapshot: the players' streaks go on from the battle's own,
    // with no star reached yet.
    for (const BattlePlayer* p : battle.playerList()) {
        for (auto& entry : battleState->players) {
            if (p != nullptr && entry != nullptr && entry->index == p->index) {
                entry->killStreak = std::max(p->statValue(kStatKillStreak, 0), 0);
                entry->starCount = 0;
                entry->starTick = -1;
            }
        }
    }
    if (battle.hasEnded()) {
        device.endReported = true;
        decideLocalOutcome();
    }
    ++seeksAnswered;
    lastSeekTick = battle.getTick();
    return true;
}

void BattleMode::finishLocalBattle() {
    DeviceBattle& device = *localBattle;
    device.done = device.battle()->hasEnded() || device.battle()->getTick() >= device.tickLimit;
    collectLocalBattleResult(*device.battle(), device.result);
    device.result.ended = device.result.ended || device.endReported;
    device.result.snapshotHash = sink_.acceptedHash();
    takeBattlePlayers(*device.battle(), true);
}

void BattleMode::decideLocalOutcome() {
    DeviceBattle& device = *localBattle;
    device.outcomeDecided = true;
    finishLocalBattle(); // the placings below read the players as they are now
    const int32_t mode = battleState->gameMode;
    if (mode == 9) {
        battleState->battleOutcome = teamSurvivalPlacing();
    } else if (mode == 6) {
        battleState->battleOutcome = survivalPlacing();
    } else if (isFreeForAllMode(mode)) {
        battleState->battleOutcome = mode == 28 ? battleState->localRankByScoreAndTime() : battleState->localRankByScore();
    } else {
        // The team scores decide: win 0, loss 1, draw 2.
        const Battle& battle = *device.battle();
        const int32_t own = battle.teamScore(battleState->localTeam);
        const int32_t other = battle.teamScore(battleState->localTeam == 0 ? 1 : 0);
        battleState->battleOutcome = own > other ? 0 : own < other ? 1 : 2;
    }
}

} // namespace ql
