#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "LogCapture.h"
#include "PeerServer.h"
#include "TestSupport.h"
#include "app/GameCenterFriends.h"
#include "app/ListUpdateState.h"
#include "app/ModeManager.h"
#include "app/ReplayViewFlag.h"
#include "battle/BattlePlayer.h"
#include "core/String.h"
#include <algorithm>
#include "battle/LocalBattle.h"
#include "battle/Battle.h"
#include "battle/TileMap.h"
#include "battle_view/state/BattleMode.h"
#include "battle_view/state/BattleLink.h"
#include "battle_view/state/ClientBattleManager.h"
#include "battle_view/state/BattleScreen.h"
#include "net/BattleInputSender.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/DataTable.h"
#include "battle_view/state/LocalBattleStart.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "files/VirtualFileSystem.h"
#include "battle_view/state/BattleMessageHandler.h"
#include "net/BattleMessages.h"
#include "net/BattleSetup.h"
#include "net/CatalogueMessage.h"
#include "net/MessageManager.h"
#include "net/ServerConnection.h"
#include "net/SessionMessages.h"
#include "net/UdpSocket.h"

// A battle run on the device and played through the battle mode: every snapshot goes through the snapshot
// message path, and the battle ends as the same battle run directly does.

namespace ql::test {
namespace {

class DeviceBattleTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        registerAllDataClasses();
        VirtualFileSystem::instance()->setPrimary(sourcePath("content"));
        const DataSetSummary summary = loadDataSet(String(sourcePath("content").c_str()), 0);
        ASSERT_TRUE(summary.ready);
    }
    static void TearDownTestSuite() { DataTables::unloadAll(); }

    // The server's battle start for the first local mode, one participant per player of its arena (null when
    // the arena cannot be prepared).
    static MessagePtr firstModeStart() {
        LocalBattleOptions options;
        options.mode = localBattleModes().front();
        LocalBattleSetup arena;
        LocalBattleResult result;
        auto start = makeCatalogueMessage(kBattleStartType);
        if (!prepareLocalBattle(options, arena, result) || start == nullptr) {
            ADD_FAILURE() << result.error;
            return MessagePtr();
        }
        start->fields().setNumber("a1", options.mode);
        for (int32_t i = 0; i < arena.battle->getPlayerCount(); ++i) {
            appendBattleStartParticipant(*start).setupId = LongId(0, i + 1);
        }
        return MessagePtr(start.release());
    }
};

struct HashingListener final : BattleListener {
    uint64_t hash = 14695981039346656037ull;
    int32_t count = 0;
    void deliverSnapshot(int32_t, std::unique_ptr<BitStream> stream) override {
        stream->reset();
        for (size_t i = 0; i < stream->getLength(); ++i) {
            hash ^= stream->getBuffer()[i];
            hash *= 1099511628211ull;
        }
        EXPECT_GT(stream->getLength(), 8u); // a real snapshot of the local player's view
        ++count;
    }
};

TEST_F(DeviceBattleTest, SnapshotPathEndsLikeTheDirectRun) {
    const std::vector<int32_t> modes = localBattleModes();
    ASSERT_FALSE(modes.empty());
    const struct {
        uint32_t seed;
        int32_t maxTicks;
    } cases[] = {{4, 400}, {1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "seed " << c.seed << " ticks " << c.maxTicks);
        LocalBattleOptions options;
        options.mode = modes.front();
        options.seed = c.seed;
        options.maxTicks = c.maxTicks;
        options.localKind = 2; // the local kind the battle mode gives its device battles

        // The direct run of the battle library, and the same battle stepped by hand with the local player's
        // snapshots hashed as the battle writes them.
        const LocalBattleResult expected = runLocalBattle(options);
        ASSERT_TRUE(expected.ok) << expected.error;
        HashingListener direct;
        LocalBattleSetup setup;
        LocalBattleResult unused;
        ASSERT_TRUE(prepareLocalBattle(options, setup, unused));
        // The battle mode's local player carries its character's gadget; the hand-stepped battle too.
        ASSERT_NE(setup.battle->getPlayer(0), nullptr);
        giveCharacterGadgets(*setup.battle->getPlayer(0));
        setup.battle->isLocal = true;
        setup.battle->setListener(&direct);
        while (!setup.battle->hasEnded() && setup.battle->getTick() < localBattleTickLimit(options)) {
            setup.battle->beginInputFrame();
            setup.battle->runTicks(1);
        }
        const uint64_t directViewerHash = direct.hash;
        const int32_t directSnapshots = direct.count;
        EXPECT_EQ(setup.battle->getTick(), expected.ticks);

        BattleMode mode;
        mode.enter();
        ASSERT_TRUE(mode.createLocalBattle(options));
        ASSERT_TRUE(mode.loadUntilReady());
        ASSERT_NE(getClientBattleManager(), nullptr);
        float time = 0.0f;
        int32_t outcomeTick = -1;
        for (int frame = 0; frame < 200000 && !mode.localBattle->done; ++frame) {
            time += 0.033f;
            mode.update(time, 0.033f);
            if (outcomeTick < 0 && mode.isFinished()) {
                outcomeTick = mode.deviceBattle()->getTick();
            }
        }
        ASSERT_TRUE(mode.isFinished());
        // The end rules are asked right after each tick: an end is decided one step before the battle's
        // own step marks it (which still runs, with its end statistics and its last snapshot).
        EXPECT_EQ(outcomeTick, expected.ended ? expected.ticks - 1 : expected.ticks);
        const LocalBattleResult& got = mode.localBattle->result;
        EXPECT_EQ(got.snapshotHash, directViewerHash);
        EXPECT_EQ(got.ticks, expected.ticks);
        EXPECT_EQ(got.winnerTeam, expected.winnerTeam);
        EXPECT_EQ(mode.battleState->battleOutcome,
                  expected.winnerTeam < 0 ? 2 : expected.winnerTeam == 0 ? 0 : 1);
        // Every snapshot went in through the message path, unchanged and in order.
        EXPECT_GT(directSnapshots, 100);
        EXPECT_EQ(mode.snapshotSink().accepted(), directSnapshots);
        EXPECT_EQ(mode.snapshotSink().refused(), 0);
        EXPECT_EQ(mode.snapshotSink().acceptedHash(), directViewerHash);
        EXPECT_EQ(mode.battleState->lastSnapshotTick, expected.ticks - 1);
        EXPECT_EQ(mode.battleState->missedTicks, 0);
        EXPECT_LE(mode.battleState->bufferedCount(), ClientBattleState::kMaxSnapshots);
        EXPECT_TRUE(mode.battleState->isLocalBattle);
        // The snapshots decode: the shown set holds the battle's objects, made by their rows' kind.
        EXPECT_GT(mode.battleState->currentSet->size(), 0);
        int withRows = 0;
        for (const auto& object : mode.battleState->currentSet->objects) {
            if (object->row != nullptr) {
                ++withRows;
                EXPECT_EQ(object->kind() == ClientBattleObject::kCharacter,
                          dynamic_cast<ClientCharacterObject*>(object.get()) != nullptr);
            }
        }
        EXPECT_GT(withRows, 0);
        mode.leave();
    }
}

TEST_F(DeviceBattleTest, AScriptedBattleFillsTheFeedsAndPanelsFromItsSnapshots) {
    // The first local mode (0) announces no scores; game mode 28 announces each score, playing the HUD's
    // sounds through the sound manager.
    const struct {
        int32_t mode;
        bool announces;
    } cases[] = {{localBattleModes().front(), false}, {28, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        LocalBattleOptions options;
        options.mode = c.mode;
        options.seed = 4;
        options.localKind = 2;
        const LocalBattleResult expected = runLocalBattle(options);
        ASSERT_TRUE(expected.ok) << expected.error;
        int32_t kills = 0;
        for (const LocalPlayerResult& player : expected.players) {
            kills += player.kills;
        }
        ASSERT_GT(kills, 0);

        BattleMode mode;
        mode.enter();
        ASSERT_TRUE(mode.createLocalBattle(options));
        ASSERT_TRUE(mode.loadUntilReady());
        float time = 0.0f;
        for (int frame = 0; frame < 200000 && !mode.isFinished(); ++frame) {
            time += 0.033f;
            mode.update(time, 0.033f);
        }
        ClientBattleManager* manager = getClientBattleManager();
        ASSERT_NE(manager, nullptr);
        ASSERT_NE(manager->battleScreen, nullptr);
        const BattleHud& hud = manager->battleScreen->hud;
        const ClientBattleState& state = *mode.battleState;
        // Every kill of the battle reached a feed (counted against the battle's result in the first mode); the
        // panels show the state's team scores.
        if (c.announces) {
            EXPECT_GT(hud.killEntriesAdded, 0);
        } else {
            EXPECT_EQ(hud.killEntriesAdded, kills);
        }
        EXPECT_GT(hud.teamKillFeed.shownCount() + hud.ownDeathFeed.shownCount(), 0);
        EXPECT_EQ(hud.panels[0].value, state.getTeamScore(state.getLocalTeam()));
        EXPECT_EQ(hud.panels[1].value, state.getTeamScore(1 - state.getLocalTeam()));
        EXPECT_EQ(hud.announcementsShown > 0, c.announces);
        // The kill banners' sounds (and any announcement's) have rows: each one asked went to the manager.
        EXPECT_GT(hud.soundsPlayed.size(), 0u);
        EXPECT_EQ(manager->hudSoundsTaken, static_cast<int32_t>(hud.soundsPlayed.size())) << hud.soundLine().c_str();
        mode.leave();
    }
}

TEST_F(DeviceBattleTest, OneTickPerFrameFromTheFrameLoop) {
    LocalBattleOptions options;
    options.mode = localBattleModes().front();
    options.seed = 9;
    BattleMode::registerMode();
    ModeManager modes;
    ASSERT_TRUE(modes.setPendingKind(ModeKind::kBattle));
    modes.switchMode();
    auto* mode = static_cast<BattleMode*>(modes.currentBattleMode());
    ASSERT_NE(mode, nullptr);
    ASSERT_TRUE(mode->createLocalBattle(options));
    Battle* battle = mode->deviceBattle();
    ASSERT_NE(battle, nullptr);
    EXPECT_EQ(getClientBattleManager(), nullptr); // made once the mode has loaded

    // The frame loop: the overlay fades in, the mode loads behind it, then each frame runs the battle.
    float time = 0.0f;
    int frames = 0;
    for (; frames < 200 && !mode->isReady(); ++frames) {
        modes.update(time += 0.05f, 0.05f);
    }
    ASSERT_TRUE(mode->isReady());
    EXPECT_NE(getClientBattleManager(), nullptr);
    const int32_t ticksAtReady = battle->getTick();
    EXPECT_LE(ticksAtReady, 1);

    // Frames of a tick's length step once each; a long frame still steps once; a very short one may not.
    const struct {
        float dt;
        int32_t minTicks, maxTicks;
    } frameCases[] = {{0.05f, 1, 1}, {0.5f, 1, 1}, {0.001f, 0, 1}};
    for (const auto& c : frameCases) {
        SCOPED_TRACE(c.dt);
        const int32_t before = battle->getTick();
        modes.update(time += c.dt, c.dt);
        EXPECT_GE(battle->getTick() - before, c.minTicks);
        EXPECT_LE(battle->getTick() - before, c.maxTicks);
    }
    for (int i = 0; i < 40; ++i) {
        modes.update(time += 0.05f, 0.05f);
    }
    EXPECT_TRUE(mode->battleState->playing);
    EXPECT_EQ(mode->snapshotSink().accepted(), battle->getTick());
    // The gadget direction follows the own character's facing; the queue takes the inputs.
    int32_t dx = 0, dy = 0;
    mode->inputDirection(dx, dy);
    EXPECT_NE(std::abs(dx) + std::abs(dy), 0);
    EXPECT_TRUE(mode->queueDirectionInput());
    EXPECT_TRUE(mode->queueChoiceInput(3));
    EXPECT_TRUE(mode->sendFacingInput(7));
    // Inputs of one frame get increasing ticks, so that acknowledging one never drops the next unsent.
    const std::vector<BattleInputCommand>& pending = mode->inputSender->pendingList();
    ASSERT_EQ(pending.size(), 3u);
    EXPECT_LT(pending[0].tick, pending[1].tick);
    EXPECT_LT(pending[1].tick, pending[2].tick);
    EXPECT_EQ(mode->battleState->lastSnapshotTick, battle->getTick() - 1);

    // Leaving: the manager stops and goes, the battle no longer hands snapshots to the state.
    ASSERT_TRUE(modes.setPendingKind(ModeKind::kBattle));
    modes.switchMode();
    EXPECT_EQ(getClientBattleManager(), nullptr);
}

TEST_F(DeviceBattleTest, InputsOfTheDeviceBattleReachTheSimulation) {
    // The same battle twice, one with the player's move inputs: they travel through the input sender into
    // the battle's command queue, and the local player's snapshots differ from then on.
    LocalBattleOptions options;
    options.mode = localBattleModes().front();
    options.seed = 3;
    options.maxTicks = 300; // past the intro (182 ticks), before which nobody moves
    options.humanPlayer = 0;
    uint64_t hashes[2] = {};
    int32_t delivered[2] = {};
    for (int run = 0; run < 2; ++run) {
        BattleMode mode;
        mode.enter();
        ASSERT_TRUE(mode.createLocalBattle(options));
        ASSERT_TRUE(mode.loadUntilReady());
        float time = 0.0f;
        for (int frame = 0; frame < 400 && !mode.isFinished(); ++frame) {
            if (run == 1 && frame % 10 == 5) {
                BattleInputCommand move;
                move.kind = 2;
                move.x = 300 * (frame % 7);
                move.y = 300 * (frame % 5);
                EXPECT_TRUE(mode.addInput(move));
            }
            mode.update(time += 0.05f, 0.05f);
        }
        ASSERT_TRUE(mode.isFinished());
        EXPECT_EQ(mode.localBattle->result.ticks, 300);
        // The own character's prediction walked the moves (and only when there were moves).
        EXPECT_EQ(mode.battleState->ownCharacter.moveEndTick >= 0, run == 1);
        hashes[run] = mode.snapshotSink().acceptedHash();
        delivered[run] = mode.link().batchesDelivered();
        EXPECT_EQ(mode.inputSender->pendingInputs(), 0u);
    }
    EXPECT_EQ(delivered[0], 0);
    EXPECT_GT(delivered[1], 5);
    EXPECT_NE(hashes[0], hashes[1]);
}

TEST_F(DeviceBattleTest, TheShownArenaOfAnOnlineBattleRegrowsByFrameTimeAndADeviceBattlesDoesNot) {
    LocalBattleOptions options;
    options.mode = localBattleModes().front();
    options.seed = 3;
    auto arena = std::make_unique<LocalBattleSetup>();
    LocalBattleResult arenaResult;
    ASSERT_TRUE(prepareLocalBattle(options, *arena, arenaResult));
    TileKind open;
    open.symbol = '%';
    open.specialObstacle = true; // blocks nothing: an open special cell
    open.regrowSeconds = 1;
    const TileKind* kind = arena->kinds->add(open);
    TileCell* cell = arena->battle->getTileMap().getCell(2, 2);
    ASSERT_NE(cell, nullptr);
    cell->setBaseTile(kind);
    cell->destroy();
    ASSERT_TRUE(cell->empty);

    BattleMode mode;
    mode.enter();
    mode.startOnlineBattle(options.mode, 0, 0, std::move(arena));
    ASSERT_NE(mode.clientMap(), nullptr);
    EXPECT_EQ(mode.clientMap(), mode.arenaMap());
    float time = 0.0f;
    for (int frame = 0; frame < 19; ++frame) {
        mode.update(time += 0.05f, 0.05f);
    }
    EXPECT_TRUE(cell->empty); // 950 ms of the 1,000
    mode.update(time += 0.05f, 0.05f);
    EXPECT_FALSE(cell->empty);
    EXPECT_EQ(cell->tile, kind);
    mode.leave();

    BattleMode device;
    device.enter();
    ASSERT_TRUE(device.createLocalBattle(options));
    EXPECT_NE(device.arenaMap(), nullptr);
    EXPECT_EQ(device.clientMap(), nullptr); // the simulation's map regrows in its ticks only
}

TEST_F(DeviceBattleTest, ClientObjectsAreMadeByTheirRowsTable) {
    const struct {
        int table;
        int32_t kind; // -1: refused
    } cases[] = {{6, ClientBattleObject::kProjectile}, {16, ClientBattleObject::kCharacter},
                 {17, ClientBattleObject::kAreaEffect}, {18, ClientBattleObject::kItem}, {48, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        DataTable* table = DataTables::getTable(c.table);
        ASSERT_NE(table, nullptr);
        ASSERT_GT(table->rowCount(), 0);
        const GameData* row = table->rowAt(0);
        std::unique_ptr<ClientBattleObject> object;
        const int errors = errorsDuring([&] { object = createClientBattleObject(row); });
        if (c.kind < 0) {
            EXPECT_EQ(object, nullptr);
            EXPECT_EQ(errors, 1);
            continue;
        }
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(errors, 0);
        EXPECT_EQ(object->kind(), c.kind);
        EXPECT_EQ(object->row, row);
        object->release();
        EXPECT_EQ(object->row, nullptr);
    }
    EXPECT_EQ(errorsDuring([] { EXPECT_EQ(createClientBattleObject(nullptr), nullptr); }), 1);
}

TEST_F(DeviceBattleTest, UnknownModeDoesNotStartAndIsRegistered) {
    BattleMode mode;
    LocalBattleOptions options;
    options.mode = 5000;
    EXPECT_FALSE(mode.createLocalBattle(options));
    EXPECT_FALSE(mode.localBattle->result.error.empty());
    BattleMode::registerMode();
    EXPECT_TRUE(ModeManager::hasModeFactory(ModeKind::kBattle));
}

TEST_F(DeviceBattleTest, TheSetupValuesReachTheBattleAndTheLocalPlayer) {
    const std::vector<int32_t> modes = localBattleModes();
    ASSERT_FALSE(modes.empty());
    const GameData* extraRow = DataTables::getTable(16) != nullptr ? DataTables::getTable(16)->rowAt(0) : nullptr;
    struct Case {
        const char* name;
        DeviceBattleSetup setup;
        bool testBattle;
        int32_t level;        // the battle's level setting
        int32_t playerLevel;  // the local player's loadout level, -1: as the roster gives it
        bool namedOpponent;
        bool nameRow;
    };
    DeviceBattleSetup plain;
    DeviceBattleSetup full;
    full.setupBattleFlag = true;
    full.setupMapFlag = 3;
    full.setupBattleLevel = 2;
    full.setupStartList = {7, 8};
    full.setupLevel = 5;
    full.modifierIds = {14, 14, 2};
    full.startOption = 9;
    full.setupExtraRow = extraRow;
    DeviceBattleSetup test = full;
    test.setupTestFlag = true;
    test.namedOpponentSetup = true;
    const Case cases[] = {
        {"plain", plain, false, 0, -1, false, false},
        {"full", full, false, 2, 5, false, extraRow != nullptr},
        {"test", test, true, 4, 5, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BattleMode mode;
        mode.enter();
        LocalBattleOptions options;
        options.mode = modes.front();
        options.maxTicks = 40;
        ASSERT_TRUE(mode.createLocalBattle(options, c.setup));
        const Battle& battle = *mode.deviceBattle();
        EXPECT_EQ(battle.setupFlag, c.setup.setupBattleFlag);
        EXPECT_EQ(battle.startValue, c.setup.setupMapFlag);
        EXPECT_EQ(battle.startList, c.setup.setupStartList);
        EXPECT_EQ(battle.startOption, c.setup.startOption);
        EXPECT_EQ(battle.testBattle, c.testBattle);
        EXPECT_EQ(battle.battleLevel, c.level);
        EXPECT_EQ(mode.battleState->setupTestFlag, c.testBattle);
        // Each modifier once, as the battle and the shown state know them.
        for (int32_t id : c.setup.modifierIds) {
            EXPECT_TRUE(battle.hasRule(id)) << id;
            EXPECT_TRUE(mode.battleState->hasModifier(id)) << id;
        }
        EXPECT_EQ(std::count(battle.ruleIds.begin(), battle.ruleIds.end(), 14), c.setup.modifierIds.empty() ? 0 : 1);
        const BattlePlayer* local = battle.getPlayer(0);
        ASSERT_NE(local, nullptr);
        if (c.playerLevel > 0) {
            for (const Loadout& loadout : local->loadouts) {
                EXPECT_EQ(loadout.perk.level, c.playerLevel);
            }
        }
        EXPECT_EQ(local->name == String(kNamedOpponentTextKey), c.namedOpponent);
        ASSERT_NE(mode.battleState->player(0), nullptr);
        EXPECT_EQ(mode.battleState->player(0)->name == local->name, true);
        EXPECT_EQ(mode.battleState->player(0)->nameRow != nullptr, c.nameRow);
    }
}

// The loadouts built from the player's state give the local player's loadouts of their character their
// level; one of another character, or of level 0, leaves the roster's level; setupLevel comes after them.
TEST_F(DeviceBattleTest, TheBuiltLoadoutsGiveTheLocalCharacterItsLevel) {
    const std::vector<int32_t> modes = localBattleModes();
    ASSERT_FALSE(modes.empty());
    const GameData* knight = DataTables::findInTable(String("knight"), 16, nullptr);
    const GameData* archer = DataTables::findInTable(String("archer"), 16, nullptr);
    ASSERT_TRUE(knight && archer);
    const auto levelsWith = [&](const DeviceBattleSetup& setup) {
        BattleMode mode;
        mode.enter();
        LocalBattleOptions options;
        options.mode = modes.front();
        options.maxTicks = 40;
        options.characters = {"knight"};
        std::vector<int32_t> levels;
        EXPECT_TRUE(mode.createLocalBattle(options, setup));
        if (const BattlePlayer* local = mode.deviceBattle() != nullptr ? mode.deviceBattle()->getPlayer(0) : nullptr) {
            for (const Loadout& loadout : local->loadouts) {
                EXPECT_EQ(loadout.character != nullptr ? loadout.character->data : nullptr, knight);
                levels.push_back(loadout.perk.level);
            }
        }
        return levels;
    };
    const std::vector<int32_t> roster = levelsWith(DeviceBattleSetup{});
    ASSERT_FALSE(roster.empty());
    ASSERT_NE(roster.front(), 8);
    struct Case {
        const char* name;
        std::vector<LocalBattleLoadout> loadouts;
        int32_t setupLevel;
        int32_t expected; // -1: the roster's
    };
    const Case cases[] = {
        {"own character", {{archer, 3}, {knight, 8}}, 0, 8},
        {"another character", {{archer, 8}}, 0, -1},
        {"level 0", {{knight, 0}}, 0, -1},
        {"setupLevel after", {{knight, 8}}, 5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceBattleSetup setup;
        setup.localLoadouts = c.loadouts;
        setup.setupLevel = c.setupLevel;
        const std::vector<int32_t> levels = levelsWith(setup);
        ASSERT_EQ(levels.size(), roster.size());
        for (size_t i = 0; i < levels.size(); ++i) {
            EXPECT_EQ(levels[i], c.expected == -1 ? roster[i] : c.expected) << i;
        }
    }
}

TEST_F(DeviceBattleTest, AGuidedBattleAsksForThePlayerSignInOnce) {
    LocalGameCenter service;
    service.signIn("g-1", "Ann", {});
    createGameCenterFriends(&service);
    const std::vector<int32_t> modes = localBattleModes();
    ASSERT_FALSE(modes.empty());
    BattleMode mode;
    mode.enter();
    LocalBattleOptions options;
    options.mode = modes.front();
    options.maxTicks = 40;
    ASSERT_TRUE(mode.createLocalBattle(options));
    ASSERT_TRUE(mode.loadUntilReady());
    mode.update(0.0f, 0.03f);
    EXPECT_FALSE(mode.gameCenterAsked); // not a guided battle
    EXPECT_FALSE(service.isAuthenticated());
    mode.battleState->setBattleType(5);
    mode.update(0.0f, 0.03f);
    EXPECT_TRUE(mode.gameCenterAsked);
    EXPECT_TRUE(service.isAuthenticated());
    destroyGameCenterFriends();
}

// The real-time channel of an online battle comes with the 24112 that follows its start: an endpoint
// that came before the start (a session's or an earlier battle's) is dropped by the start, a token-less
// 24112 moves the open channel, and one without a host closes it.
TEST_F(DeviceBattleTest, ABattleStartDropsAnEarlierEndpointAndItsOwn24112OpensTheChannel) {
    BattleMode::registerMode();
    ModeManager modes;
    BattleMessageHandler handler([&modes] { return &modes; });
    const auto endpoint = [](const char* host, bool withToken) {
        const uint8_t token[UdpSocket::kTokenBytes] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
        auto message = makeDatagramEndpoint(9, host, withToken ? token : nullptr, UdpSocket::kTokenBytes, nullptr, 0);
        return MessagePtr(message.release());
    };
    // The manager's real-time flag: set by an endpoint with a token or without a host, cleared by a start.
    MessageManager messages;
    MessageManager::setGlobal(&messages);
    struct Unset {
        ~Unset() { MessageManager::setGlobal(nullptr); }
    } unset;
    MessagePtr early = endpoint("127.0.0.1", true);
    EXPECT_TRUE(handler.handle(early));
    EXPECT_TRUE(handler.holdsEndpoint()); // no battle yet
    EXPECT_TRUE(messages.realtimeActive);

    MessagePtr startMessage = firstModeStart();
    ASSERT_NE(startMessage, nullptr);
    // A running list-update watch counts its retries again from the battle's start.
    ListUpdateState& watch = ListUpdateState::instance();
    watch.active = true;
    watch.retryCount = 3;
    EXPECT_TRUE(handler.handle(startMessage));
    EXPECT_EQ(watch.retryCount, 0);
    watch.active = false;
    EXPECT_FALSE(messages.realtimeActive);
    BattleMode* mode = handler.currentBattle();
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(handler.battlesStarted(), 1);
    EXPECT_FALSE(handler.holdsEndpoint());
    EXPECT_FALSE(mode->link().hasChannel()) << "the endpoint from before the start opened a channel";

    LoggedLines log;
    MessagePtr stray = endpoint("127.0.0.1", false);
    handler.handle(stray);
    EXPECT_EQ(log.holding("no channel to move"), 1u);
    EXPECT_FALSE(messages.realtimeActive) << "a token-less endpoint leaves the flag";
    MessagePtr own = endpoint("127.0.0.1", true);
    handler.handle(own);
    EXPECT_TRUE(mode->link().hasChannel());
    MessagePtr moved = endpoint("127.0.0.2", false);
    handler.handle(moved);
    EXPECT_TRUE(mode->link().hasChannel());
    EXPECT_EQ(log.holding("no channel to move"), 1u) << "an open channel moves without a line";
    EXPECT_EQ(log.holding("closed datagram channel"), 0u);
    MessagePtr closing = endpoint(nullptr, false);
    handler.handle(closing);
    EXPECT_FALSE(mode->link().hasChannel());
    EXPECT_FALSE(handler.holdsEndpoint());
    EXPECT_TRUE(messages.realtimeActive);
}

// A battle start while a battle on the device is set up (the local-battle flag) builds that battle on the
// device from the local roster, with the start's seed and start tick: its set-up has one participant per
// roster entry. Without the flag the same start is an online battle of the message's players.
TEST_F(DeviceBattleTest, AStartWhileALocalBattleIsSetUpBuildsItOnTheDeviceFromTheRoster) {
    BattleMode::registerMode();
    const GameData* character = DataTables::getRow(16, 0);
    ASSERT_NE(character, nullptr);
    for (const bool local : {false, true}) {
        SCOPED_TRACE(local ? "local" : "online");
        ModeManager modes;
        BattleMessageHandler handler([&modes] { return &modes; });
        MessagePtr start = firstModeStart();
        ASSERT_NE(start, nullptr);
        FieldRecord& fields = static_cast<CatalogueMessage&>(*start).fields();
        fields.setNumber("a4", 7);
        fields.setNumber("b3", 99);
        const size_t messagePlayers = fields.at("participants").records.size();
        setLocalBattleFlag(local);
        localBattleState().roster = {character};
        ASSERT_TRUE(handler.handle(start));
        BattleMode* mode = handler.currentBattle();
        ASSERT_NE(mode, nullptr);
        EXPECT_EQ(mode->deviceBattle() != nullptr, local);
        EXPECT_EQ(mode->battleState->isLocalBattle, local);
        EXPECT_EQ(mode->battleState->startTick, 7);
        const auto& participants = mode->battleState->startValues.participants;
        if (local) {
            ASSERT_EQ(participants.size(), 1u);
            EXPECT_EQ(participants[0].textRecord.rowA, character->getGlobalId());
            EXPECT_EQ(mode->deviceBattle()->getRandomSeed(), 99u);
        } else {
            EXPECT_EQ(participants.size(), messagePlayers);
        }
    }
    setLocalBattleFlag(false);
    localBattleState().roster.clear();
}

// The start's view mode holds for a battle built on the device as for one of the server: watched live (1),
// a replay (2) or a replay the player asked for (the replay flag, watched live whatever the start names),
// the battle has no own or second index, records the player it views and its view value, and the list
// watch ends; a played battle (0) keeps the own index as both and the watch runs on.
TEST_F(DeviceBattleTest, TheStartsViewModeHoldsForABattleOnTheDeviceAsOnline) {
    BattleMode::registerMode();
    const GameData* character = DataTables::getRow(16, 0);
    ASSERT_NE(character, nullptr);
    const struct {
        int32_t viewMode; // b1
        bool replayFlag;
        int32_t viewerKind;
        bool watched;
    } cases[] = {{0, false, 0, false}, {1, false, 1, true}, {2, false, 2, true}, {2, true, 1, true}, {0, true, 1, true}};
    for (const bool local : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << (local ? "local" : "online") << ", view mode " << c.viewMode
                                            << (c.replayFlag ? ", replay flag" : ""));
            ModeManager modes;
            BattleMessageHandler handler([&modes] { return &modes; });
            MessagePtr start = firstModeStart();
            ASSERT_NE(start, nullptr);
            FieldRecord& fields = static_cast<CatalogueMessage&>(*start).fields();
            fields.setNumber("a2", 1);
            fields.setNumber("b1", c.viewMode);
            fields.setNumber("b2", 250);
            setLocalBattleFlag(local);
            localBattleState().roster = {character, character};
            setReplayViewFlag(c.replayFlag);
            ListUpdateState& watch = ListUpdateState::instance();
            watch.active = true;
            ASSERT_TRUE(handler.handle(start));
            setReplayViewFlag(false);
            BattleMode* mode = handler.currentBattle();
            ASSERT_NE(mode, nullptr);
            ASSERT_EQ(mode->deviceBattle() != nullptr, local);
            const ClientBattleState& state = *mode->battleState;
            EXPECT_EQ(state.viewerKind, c.viewerKind);
            EXPECT_EQ(state.setupOwnIndex, c.watched ? -1 : 1);
            EXPECT_EQ(state.setupSecondIndex, c.watched ? -1 : 1); // the watch was running at the start
            EXPECT_EQ(state.viewedPlayer, c.watched ? 1 : -1);
            EXPECT_EQ(state.viewValue, c.watched ? 250 : 0);
            EXPECT_EQ(watch.active, !c.watched);
            watch.clear();
        }
    }
    setLocalBattleFlag(false);
    localBattleState().roster.clear();
}

// A battle built on the device from a start turns its view round by the start's side value, as a battle
// of the server does, not by the team the device battle gave its own player.
TEST_F(DeviceBattleTest, ALocalStartTurnsTheViewByTheStartsSideValue) {
    BattleMode::registerMode();
    const GameData* character = DataTables::getRow(16, 0);
    ASSERT_NE(character, nullptr);
    for (const int32_t side : {0, 1}) {
        SCOPED_TRACE(side);
        ModeManager modes;
        BattleMessageHandler handler([&modes] { return &modes; });
        MessagePtr start = firstModeStart();
        ASSERT_NE(start, nullptr);
        FieldRecord& fields = static_cast<CatalogueMessage&>(*start).fields();
        fields.setNumber("a3", side);
        ASSERT_TRUE(isMirroredView(1, static_cast<int32_t>(fields.number("a1")))) << "a mode whose view can turn";
        setLocalBattleFlag(true);
        localBattleState().roster = {character};
        ASSERT_TRUE(handler.handle(start));
        BattleMode* mode = handler.currentBattle();
        ASSERT_NE(mode, nullptr);
        ASSERT_NE(mode->deviceBattle(), nullptr);
        EXPECT_EQ(mode->battleState->localTeam, 0); // the device battle's own player
        EXPECT_EQ(mode->mirroredView, side == 1);
    }
    setLocalBattleFlag(false);
    localBattleState().roster.clear();
}

// The battle's set-up keeps every value of the start as it came, whether or not a screen reads it; a
// start without the optional profile summary keeps none.
TEST_F(DeviceBattleTest, TheSetupKeepsEveryValueOfTheBattleStart) {
    BattleMode::registerMode();
    for (const bool withProfile : {false, true}) {
        SCOPED_TRACE(withProfile ? "with a profile" : "without a profile");
        ModeManager modes;
        BattleMessageHandler handler([&modes] { return &modes; });
        MessagePtr message = firstModeStart();
        ASSERT_NE(message, nullptr);
        FieldRecord& fields = static_cast<CatalogueMessage&>(*message).fields();
        const auto players = static_cast<int32_t>(battleStartParticipants(static_cast<CatalogueMessage&>(*message)).size());
        fields.setNumber("a2", players - 1);
        fields.setNumber("a3", 1);
        fields.setNumber("a4", 17);
        FieldRecord& pair = fields.append("pairs");
        pair.setNumber("first", 3);
        pair.setNumber("second", -4);
        for (const int32_t value : {11, 12, 13}) {
            fields.append("values").setNumber("value", value);
        }
        const char* ints[] = {"b1", "b2", "b3", "b4", "b5", "b6"};
        for (int i = 0; i < 6; ++i) {
            fields.setNumber(ints[i], i == 0 ? 0 : 100 + i); // view mode 0: a played battle
        }
        fields.setNumber("flag1", 1);
        fields.setNumber("flag3", 1);
        const char* trailing[] = {"c1", "c2", "c3", "c4"};
        for (int i = 0; i < 4; ++i) {
            fields.setNumber(trailing[i], 200 + i);
        }
        if (withProfile) {
            fields.record("profile");
        }
        const int64_t kind = fields.number("a1");
        std::vector<std::pair<LongId, size_t>> participants; // each one's id and its count of item entries
        for (const BattleSetup* participant : battleStartParticipants(static_cast<CatalogueMessage&>(*message))) {
            participants.emplace_back(participant->setupId, participant->players.size());
        }
        ASSERT_TRUE(handler.handle(message));
        BattleMode* mode = handler.currentBattle();
        ASSERT_NE(mode, nullptr);
        ASSERT_NE(mode->battleState, nullptr);
        const ClientBattleState::StartValues& kept = mode->battleState->startValues;
        EXPECT_EQ(kept.battleKind, kind);
        EXPECT_EQ(kept.ownIndex, players - 1);
        EXPECT_EQ(kept.side, 1);
        EXPECT_EQ(kept.playerCount, players);
        ASSERT_EQ(kept.participants.size(), participants.size());
        for (size_t i = 0; i < participants.size(); ++i) {
            EXPECT_EQ(kept.participants[i].setupId, participants[i].first) << i;
            EXPECT_EQ(kept.participants[i].players.size(), participants[i].second) << i;
        }
        EXPECT_EQ(kept.pairs, (std::vector<std::pair<int32_t, int32_t>>{{3, -4}}));
        EXPECT_EQ(kept.values, (std::vector<int32_t>{11, 12, 13}));
        EXPECT_EQ(kept.startTick, 17);
        EXPECT_EQ(kept.ints, (std::array<int64_t, 6>{0, 101, 102, 103, 104, 105}));
        EXPECT_EQ(kept.flags, (std::array<bool, 4>{true, false, true, false}));
        EXPECT_EQ(kept.mapRow, 0);
        EXPECT_EQ(kept.hasProfile, withProfile);
        EXPECT_EQ(kept.trailing, (std::array<int64_t, 4>{200, 201, 202, 203}));
    }
}

// The key block of an endpoint either is the channel's keys (80 bytes) or is absent; any other length
// leaves the channel closed rather than opening it without a cipher.
TEST_F(DeviceBattleTest, AnEndpointsKeyBlockOfAnotherLengthLeavesTheChannelClosed) {
    BattleMode::registerMode();
    ModeManager modes;
    BattleMessageHandler handler([&modes] { return &modes; });
    MessagePtr startMessage = firstModeStart();
    ASSERT_NE(startMessage, nullptr);
    ASSERT_TRUE(handler.handle(startMessage));
    BattleMode* mode = handler.currentBattle();
    ASSERT_NE(mode, nullptr);
    const struct {
        int32_t keyBytes; // -1: no key block
        bool opens;
        bool sealed;
    } cases[] = {{-1, true, false}, {80, true, true}, {79, false, false}, {81, false, false}, {1, false, false}};
    for (const auto& c : cases) {
        const uint8_t token[UdpSocket::kTokenBytes] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
        const std::vector<uint8_t> keys(static_cast<size_t>(std::max(c.keyBytes, 0)), 7);
        auto message = makeDatagramEndpoint(9, "127.0.0.1", token, UdpSocket::kTokenBytes,
                                            c.keyBytes >= 0 ? keys.data() : nullptr, c.keyBytes);
        MessagePtr endpoint(message.release());
        LoggedLines log;
        EXPECT_TRUE(handler.handle(endpoint));
        ASSERT_EQ(mode->link().hasChannel(), c.opens) << c.keyBytes;
        if (c.opens) {
            EXPECT_EQ(mode->link().channel()->sealed(), c.sealed) << c.keyBytes;
        } else {
            EXPECT_EQ(log.holding("key block of the wrong length"), 1u) << c.keyBytes;
        }
    }
}

// The battle start's network report (10177) names the server the client is connected to at that start:
// once the connection has moved to another server (a log-in sent elsewhere by a redirect), the report of the
// next start names that server's host and port, not the one the game was started with.
TEST_F(DeviceBattleTest, TheNetworkReportNamesTheServerOfTheCurrentConnection) {
    BattleMode::registerMode();
    PeerServer first(PeerScenario::kSession, 20.0);
    PeerServer second(PeerScenario::kSession, 20.0);
    const int firstPort = first.start();
    const int secondPort = second.start();
    ASSERT_GT(firstPort, 0);
    ASSERT_GT(secondPort, 0);
    ServerConnection connection;
    MessageManager messages(&connection);
    MessageManager::setGlobal(&messages);
    struct Unset {
        ~Unset() { MessageManager::setGlobal(nullptr); }
    } unset;
    const auto waitFor = [](const std::function<bool()>& done) {
        for (int i = 0; i < 3000 && !done(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    };
    const struct {
        const char* host;
        PeerServer* peer;
        int port;
    } servers[] = {{"localhost", &first, firstPort}, {"127.0.0.1", &second, secondPort}};
    for (const auto& server : servers) {
        SCOPED_TRACE(server.host);
        connection.disconnectCurrent();
        ConnectionSettings settings;
        settings.host = String(server.host);
        settings.port = server.port;
        auto opening = std::make_unique<Message10100>();
        opening->protocolVersion = 1;
        ASSERT_TRUE(connection.connect(settings, std::move(opening), std::make_unique<Message10101>(),
                                       LoginDetails{LongId(1, 2), String("report-test")}));
        ASSERT_TRUE(waitFor([&] { return connection.isConnected(); })) << connection.disconnectReason().c_str();
        ModeManager modes;
        BattleMessageHandler handler([&modes] { return &modes; });
        MessagePtr start = firstModeStart();
        ASSERT_NE(start, nullptr);
        ASSERT_TRUE(handler.handle(start));
        ASSERT_TRUE(waitFor([&] { return !server.peer->stats().networkReports.empty(); }));
        const std::string report = server.peer->stats().networkReports.front();
        EXPECT_EQ(report.substr(0, report.find(' ')), server.host) << report;
        EXPECT_EQ(report.substr(report.rfind(' ') + 1), std::to_string(server.port)) << report;
    }
    EXPECT_EQ(first.stats().networkReports.size(), 1u) << "the second start went to the server connected then";
}

} // namespace
} // namespace ql::test
