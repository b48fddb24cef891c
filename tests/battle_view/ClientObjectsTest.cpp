#include <gtest/gtest.h>

#include "app/CodedBreadcrumbs.h"

#include "SampleDataTest.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "TestSupport.h"
#include "battle/Battle.h"
#include "battle/BattleInputMessage.h"
#include "battle/BattleSnapshot.h"
#include "battle/CharacterObject.h"
#include "battle/LocalBattle.h"
#include "battle/ObjectRow.h"
#include "battle/TileMap.h"
#include "battle_view/state/BattleGuide.h"
#include "battle_view/state/BattleMode.h"
#include "battle_view/state/ClientBattleState.h"
#include "net/BattleMessages.h"
#include "battle_view/state/BattleScreen.h"
#include "battle_view/state/BattleVisual.h"
#include "battle_view/view/BattleViewLayers.h"
#include "battle/BattlePlayer.h"
#include "net/EmbeddedHomeRecord.h"
#include "net/BattleResultMessage.h"
#include "data/rows/Table29Data.h"
#include "data/rows/CharacterData.h"
#include "net/CatalogueMessage.h"
#include "battle_view/state/ClientBattleManager.h"
#include "net/BattleInputSender.h"
#include "core/BitStream.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "files/VirtualFileSystem.h"

// The client's battle objects as real snapshots of the battle library make them: one object per id that
// lives as long as the id is shown, a listener told of each arrival and departure, and a visual per shown
// object.

namespace ql::test {
namespace {

class ClientObjectsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        registerAllDataClasses();
        VirtualFileSystem::instance()->setPrimary(sourcePath("content"));
        const DataSetSummary summary = loadDataSet(String(sourcePath("content").c_str()), 0);
        ASSERT_TRUE(summary.ready);
    }
    static void TearDownTestSuite() { DataTables::unloadAll(); }
};

// The local player's snapshots as the battle writes them, with the own character's hit points then.
struct CapturingListener final : BattleListener {
    struct Captured {
        int32_t tick = 0;
        std::vector<uint8_t> bytes;
        int32_t ownHitPoints = -1;
    };
    Battle* battle = nullptr;
    std::vector<Captured> snapshots;
    void deliverSnapshot(int32_t tick, std::unique_ptr<BitStream> stream) override {
        Captured c;
        c.tick = tick;
        c.bytes.assign(stream->getBuffer(), stream->getBuffer() + stream->getLength());
        const CharacterObject* own = battle->getPlayerCharacter(0);
        c.ownHitPoints = own != nullptr ? own->hitPoints : -1;
        snapshots.push_back(std::move(c));
    }
};

// A local battle of the first local mode (seed 4) whose local player's snapshots `capture` records.
struct CapturedBattle {
    LocalBattleOptions options;
    LocalBattleSetup setup;
    LocalBattleResult result;
    CapturingListener capture;
    bool start() {
        options.mode = localBattleModes().front();
        options.seed = 4;
        if (!prepareLocalBattle(options, setup, result)) {
            return false;
        }
        capture.battle = setup.battle.get();
        setup.battle->isLocal = true;
        setup.battle->setListener(&capture);
        return true;
    }
};

// Checks every announcement against what the set holds.
struct CheckingListener final : ObjectSetListener {
    std::map<int32_t, ClientBattleObject*> live;
    int32_t added[4] = {0, 0, 0, 0};
    int32_t removed[4] = {0, 0, 0, 0};
    int32_t faults = 0;
    void objectAdded(ClientBattleObject& object) override {
        faults += !object.isNew || live.count(object.id) != 0 || object.x == ClientBattleObject::kNotPlaced ? 1 : 0;
        live[object.id] = &object;
        ++added[object.kind()];
    }
    void objectRemoved(ClientBattleObject& object, int32_t id) override {
        faults += live.count(id) == 0 || live[id] != &object || object.id != id ? 1 : 0;
        live.erase(id);
        ++removed[object.kind()];
    }
};

TEST_F(ClientObjectsTest, RealSnapshotsKeepObjectsByIdAndAnnounceChanges) {
    CapturedBattle run;
    ASSERT_TRUE(run.start()) << run.result.error;
    const LocalBattleOptions& options = run.options;
    Battle& battle = *run.setup.battle;
    CapturingListener& capture = run.capture;
    for (int i = 0; i < 600 && !battle.hasEnded(); ++i) {
        battle.beginInputFrame();
        battle.runTicks(1);
    }
    ASSERT_GT(capture.snapshots.size(), 500u);

    const SnapshotLayout layout = snapshotLayoutOf(battle.objects, battle.getTileMap(), battle.playerList(), 0);
    ObjectRowCache rows;
    CheckingListener listener; // outlives the set, which tells it when it goes
    ObjectSet set;
    set.setListener(&listener);
    ObjectSet::DecodeContext context;
    context.gameMode = options.mode;
    context.mapWidth = battle.getTileMap().width();
    std::map<int32_t, const ClientBattleObject*> before;
    int32_t kept = 0;
    int32_t ownChecked = 0;
    for (const auto& captured : capture.snapshots) {
        BitStream stream(captured.bytes.data(), captured.bytes.size());
        SnapshotLayout l = layout;
        BattleSnapshot snapshot;
        ASSERT_TRUE(decodeBattleSnapshot(stream, l, rows, snapshot)) << captured.tick;
        set.fill(snapshot, captured.tick, nullptr, context);

        // The set is what the listener was told, object for object; kept ids keep their object.
        ASSERT_EQ(static_cast<size_t>(set.size()), listener.live.size()) << captured.tick;
        std::map<int32_t, const ClientBattleObject*> now;
        for (const auto& object : set.objects) {
            ASSERT_EQ(listener.live[object->id], object.get());
            EXPECT_FALSE(object->isNew);
            EXPECT_EQ(object->set, &set);
            if (auto it = before.find(object->id); it != before.end()) {
                EXPECT_EQ(it->second, object.get());
                ++kept;
            }
            now[object->id] = object.get();
        }
        before = now;
        // The own character shows the hit points the simulation had when it wrote the snapshot.
        if (const ClientCharacterObject* own = asCharacter(set.find(set.ownObjectId)); own != nullptr) {
            EXPECT_EQ(own->hitPoints, captured.ownHitPoints) << captured.tick;
            EXPECT_FALSE(own->abilitySlots.empty());
            ++ownChecked;
        }
    }
    EXPECT_EQ(listener.faults, 0);
    EXPECT_GT(kept, 1000);
    EXPECT_GT(ownChecked, 100);
    // Characters came into view and shots flew and ended.
    EXPECT_GT(listener.added[ClientBattleObject::kCharacter], 0);
    EXPECT_GT(listener.added[ClientBattleObject::kProjectile], 10);
    EXPECT_GT(listener.removed[ClientBattleObject::kProjectile], 10);
    // Clearing deletes without announcing.
    const int32_t removedBefore = listener.removed[ClientBattleObject::kProjectile];
    set.clear();
    EXPECT_EQ(set.size(), 0);
    EXPECT_EQ(listener.removed[ClientBattleObject::kProjectile], removedBefore);
}

// A snapshot that does not read leaves the shown objects as they were: nothing goes without its removal
// being told, and the next snapshot that reads announces no kept object a second time.
TEST_F(ClientObjectsTest, ASnapshotThatDoesNotReadKeepsTheShownObjects) {
    CapturedBattle run;
    ASSERT_TRUE(run.start()) << run.result.error;
    const LocalBattleOptions& options = run.options;
    Battle& battle = *run.setup.battle;
    CapturingListener& capture = run.capture;
    for (int i = 0; i < 60; ++i) {
        battle.beginInputFrame();
        battle.runTicks(1);
    }
    ASSERT_GT(capture.snapshots.size(), 40u);

    const SnapshotLayout layout = snapshotLayoutOf(battle.objects, battle.getTileMap(), battle.playerList(), 0);
    ObjectRowCache rows;
    CheckingListener listener;
    ClientBattleState state;
    state.currentSet->setListener(&listener);
    std::set<int32_t> refused;
    state.setDecoder([&](const Message24109& message, ObjectSet& set, bool) {
        BitStream stream(reinterpret_cast<const uint8_t*>(message.snapshot.bytes.get()),
                         static_cast<size_t>(message.snapshot.length));
        SnapshotLayout l = layout;
        BattleSnapshot snapshot;
        if (!decodeBattleSnapshot(stream, l, rows, snapshot)) {
            refused.insert(message.tick);
            return false;
        }
        ObjectSet::DecodeContext context;
        context.gameMode = options.mode;
        context.mapWidth = battle.getTileMap().width();
        set.fill(snapshot, message.tick, nullptr, context);
        return true;
    });
    const auto messageOf = [&](size_t i, bool truncated) {
        const auto& captured = capture.snapshots[i];
        auto message = std::make_unique<Message24109>(0, captured.tick, 0, 0, 0, false);
        const size_t length = truncated ? captured.bytes.size() / 2 : captured.bytes.size();
        message->snapshot.assign(captured.bytes.data(), static_cast<int32_t>(length));
        return message;
    };
    const size_t first = 30;
    const size_t cut = first + 4; // between two that read
    for (size_t i = first; i < first + 3; ++i) {
        ASSERT_TRUE(state.addSnapshot(messageOf(i, false)));
    }
    state.update(10.0f, 0.016f);
    std::set<int32_t> shown;
    for (size_t i = first + 3; i < first + 10; ++i) {
        ASSERT_TRUE(state.addSnapshot(messageOf(i, i == cut)));
        state.update(10.0f + 0.05f * static_cast<float>(i - first - 2), 0.05f);
        shown.insert(state.decodedEarlierTick);
        // The view's tick is that of the snapshot its objects came from.
        if (state.decodedEarlierTick == capture.snapshots[cut].tick) {
            EXPECT_LT(state.currentSet->tick, capture.snapshots[cut].tick) << "the view kept the older snapshot";
        } else {
            EXPECT_EQ(state.currentSet->tick, state.decodedEarlierTick);
        }
        // What the listener was told is what the view holds, object for object.
        ASSERT_GT(state.currentSet->size(), 0) << state.decodedEarlierTick;
        ASSERT_EQ(static_cast<size_t>(state.currentSet->size()), listener.live.size()) << state.decodedEarlierTick;
        for (const auto& object : state.currentSet->objects) {
            EXPECT_EQ(listener.live[object->id], object.get());
        }
    }
    ASSERT_EQ(refused.count(capture.snapshots[cut].tick), 1u);
    EXPECT_EQ(refused.size(), 1u);
    EXPECT_EQ(shown.count(capture.snapshots[cut].tick), 1u) << "the snapshot that does not read was shown";
    EXPECT_GT(shown.size(), 3u);
    EXPECT_EQ(listener.faults, 0);
}

TEST_F(ClientObjectsTest, RowsMakeTheObjectOfTheirTable) {
    const struct {
        int32_t table;
        int32_t kind; // -1: no object, reported
    } cases[] = {{6, ClientBattleObject::kProjectile}, {16, ClientBattleObject::kCharacter},
                 {17, ClientBattleObject::kAreaEffect}, {18, ClientBattleObject::kItem}, {21, -1}};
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
        EXPECT_EQ(object->getData(), row);
        // Announced as another kind: reported, and the row's object all the same.
        const int mismatch = errorsDuring([&] { object = createClientBattleObjectOfKind(row, (c.kind + 1) % 4); });
        EXPECT_EQ(mismatch, 1);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->kind(), c.kind);
    }
    EXPECT_EQ(errorsDuring([] { EXPECT_EQ(createClientBattleObject(nullptr), nullptr); }), 1);
}

// A visual that counts its releases and deletions.
struct CountedVisual final : BattleVisual {
    explicit CountedVisual(int* released, int* deleted) : released_(released), deleted_(deleted) {}
    ~CountedVisual() override { ++*deleted_; }
    void release() override {
        ++*released_;
        BattleVisual::release();
    }
    int* released_;
    int* deleted_;
};

TEST(ClientBattleObjectTest, AnObjectOwnsItsVisualButNotThePlaceholder) {
    int released = 0, deleted = 0;
    {
        ClientCharacterObject object;
        EXPECT_EQ(object.getVisual(), BattleVisual::placeholder());
        auto* first = new CountedVisual(&released, &deleted);
        object.setVisual(first); // the placeholder is not deleted
        object.setVisual(first); // the same one: nothing
        EXPECT_EQ(released + deleted, 0);
        object.setVisual(new CountedVisual(&released, &deleted));
        EXPECT_EQ(released, 1);
        EXPECT_EQ(deleted, 1);
        object.abilitySlots.emplace_back(nullptr);
        object.release();
        EXPECT_EQ(deleted, 2);
        EXPECT_EQ(object.getVisual(), nullptr);
        EXPECT_TRUE(object.abilitySlots.empty());
        object.release(); // twice: nothing deleted twice
        EXPECT_EQ(deleted, 2);
        object.setVisual(BattleVisual::placeholder());
    }
    EXPECT_EQ(deleted, 2); // the placeholder outlives its objects
    EXPECT_FALSE(BattleVisual::placeholder()->isReleased());
}

TEST(ClientBattleObjectTest, ObjectSetsCountPerMode) {
    // The mode values the HUD reads: carried by the modes that send them, defaults in the others.
    const struct {
        int32_t mode;
        std::vector<int32_t> values;
        int32_t extra, teamCount0, teamCount1, objective0, objective1, a, b;
    } cases[] = {
        {6, {4}, 4, 0, 0, 0, 0, 100, 100},
        {9, {3}, 3, 0, 0, 0, 0, 100, 100},
        {11, {80, 55, 2, 5, 1, 3, 0, 0, 0}, 0, 2, 5, 1, 3, 80, 55},
        {2, {70, 20}, 0, 0, 0, 0, 0, 70, 20},
        {0, {}, 0, 0, 0, 0, 0, 100, 100},
        {11, {}, 0, 0, 0, 0, 0, 100, 100}, // a short list: defaults
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        BattleSnapshot snapshot;
        snapshot.modeValues = c.values;
        ObjectSet set;
        ObjectSet::DecodeContext context;
        context.gameMode = c.mode;
        set.fill(snapshot, 5, nullptr, context);
        EXPECT_EQ(set.extraCount(), c.extra);
        EXPECT_EQ(set.teamCount(0), c.teamCount0);
        EXPECT_EQ(set.teamCount(1), c.teamCount1);
        EXPECT_EQ(set.teamCount(7), c.teamCount1); // any other team reads the second value
        EXPECT_EQ(set.teamObjectiveCount(0), c.objective0);
        EXPECT_EQ(set.teamObjectiveCount(1), c.objective1);
        EXPECT_EQ(set.modeValueA, c.a);
        EXPECT_EQ(set.modeValueB, c.b);
        set.clearExtraCount();
        EXPECT_EQ(set.extraCount(), 0);
    }
}

// Game mode 28 names its focus player as the set's second player index; without a focus, in another mode
// and after a decode without one the indices are -1.
TEST(ClientBattleObjectTest, Mode28sFocusPlayerIsTheSetsSecondPlayerIndex) {
    const struct {
        int32_t mode;
        std::vector<int32_t> values;
        int32_t second;
    } cases[] = {
        {28, {1, 3, 900, 1200}, 3}, {28, {0}, -1}, {28, {1}, -1}, {27, {5}, -1}, {29, {1, 900, 1200, 50, 4}, -1},
    };
    ObjectSet set;
    for (const auto& c : cases) {
        BattleSnapshot snapshot;
        snapshot.modeValues = c.values;
        ObjectSet::DecodeContext context;
        context.gameMode = c.mode;
        set.fill(snapshot, 5, nullptr, context);
        EXPECT_EQ(set.modePlayerIndices[0], -1) << c.mode;
        EXPECT_EQ(set.modePlayerIndices[1], c.second) << c.mode << " " << c.values.size();
    }
}

TEST(ClientBattleObjectTest, ChangedTilesAreAnnouncedOnce) {
    struct TileListener final : ObjectSetListener {
        std::vector<std::vector<int32_t>> changes;
        void tileKindChanged(int32_t kindRow, int32_t column, int32_t row) override {
            changes.push_back({kindRow, column, row});
        }
    } listener;
    ObjectSet set;
    set.setListener(&listener);
    ObjectSet::DecodeContext context;
    context.mapWidth = 21;
    BattleSnapshot snapshot;
    snapshot.placedCells = {{21 * 3 + 4, 9}, {-5, 1}};
    set.fill(snapshot, 1, nullptr, context);
    snapshot.placedCells.push_back({20, 2});
    set.fill(snapshot, 2, nullptr, context);
    const std::vector<std::vector<int32_t>> expected = {{9, 4, 3}, {2, 20, 0}};
    EXPECT_EQ(listener.changes, expected);
    EXPECT_EQ(set.changedTiles, (std::vector<int32_t>{67, 20}));
}

TEST_F(ClientObjectsTest, AnUndecidedBattleTakesTheOutcomeOfTheServersResult) {
    LocalBattleOptions options;
    options.mode = localBattleModes().front();
    options.seed = 4;
    BattleMode mode;
    mode.enter();
    ASSERT_TRUE(mode.createLocalBattle(options));
    ASSERT_EQ(mode.battleState->battleOutcome, -1);
    struct Step {
        int32_t received;
        int32_t outcome;
    };
    // A negative value decides nothing; the first outcome decides; a later one changes nothing.
    for (const Step step : {Step{-3, -1}, Step{1, 1}, Step{0, 1}}) {
        mode.onResultOutcome(step.received);
        EXPECT_EQ(mode.battleState->battleOutcome, step.outcome) << step.received;
    }
    EXPECT_TRUE(mode.isFinished());
    mode.leave();
}

// The report of a battle on the device names the location it was started in and, per player, the
// character, the skin shown (the character's default appearance when the player chose none), the team and
// the name; the placing of a survival battle counts the other players still in.
TEST_F(ClientObjectsTest, TheBattleReportNamesTheLocationAndEachPlayersCharacterAndSkin) {
    LocalBattleOptions options;
    options.mode = 6;
    options.seed = 4;
    BattleMode mode;
    mode.enter();
    ASSERT_TRUE(mode.createLocalBattle(options));
    ASSERT_TRUE(mode.loadUntilReady());
    auto report = mode.makeBattleReport();
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->messageType(), 14110);
    const FieldRecord& fields = report->fields();
    const GameData* location = mode.battleState->getLocationRow();
    ASSERT_NE(location, nullptr);
    EXPECT_EQ(fields.number("battleRow"), location->getGlobalId());
    EXPECT_EQ(fields.number("modeScore"), mode.survivalPlacing());
    EXPECT_GT(fields.number("modeScore"), 1); // every other player is still in
    const std::vector<FieldRecord>& entries = fields.at("entries").records;
    const std::vector<BattlePlayer*>& players = mode.deviceBattle()->playerList();
    ASSERT_EQ(entries.size(), static_cast<size_t>(std::count_if(players.begin(), players.end(),
                                                                [](const BattlePlayer* p) { return p != nullptr; })));
    size_t n = 0;
    int32_t defaultSkins = 0;
    for (const BattlePlayer* p : players) {
        if (p == nullptr) {
            continue;
        }
        const FieldRecord& entry = entries[n++];
        const Loadout* loadout = p->currentLoadoutEntry();
        ASSERT_NE(loadout, nullptr);
        ASSERT_NE(loadout->character, nullptr);
        EXPECT_EQ(entry.number("primaryRow"), loadout->character->globalId);
        const auto* character = dynamic_cast<const CharacterData*>(loadout->character->data);
        const GameData* appearance = character != nullptr ? character->getDefaultAppearance() : nullptr;
        if (loadout->presentationRows[0] == 0 && appearance != nullptr) {
            EXPECT_EQ(entry.number("secondaryRow"), appearance->getGlobalId());
            ++defaultSkins;
        }
        EXPECT_EQ(entry.number("value"), p->team);
        EXPECT_EQ(entry.number("flag"), p->name.countCharacters() != 1 ? 1 : 0);
    }
    EXPECT_GT(defaultSkins, 0) << "the sample players choose no skin";
    mode.leave();
}

TEST_F(ClientObjectsTest, TheGuidesEndConditionsReadTheBattlesSuperFlagAndTheOwnCharactersAim) {
    // End kind 3 waits for the device battle's super-used flag, kind 4 for the own character's
    // super-aiming flag; the manager fills both for the guide every frame.
    BattleMode mode;
    ASSERT_TRUE(enterLocalDeviceBattle(mode, 4, 200, 0));
    ClientBattleManager* manager = getClientBattleManager();
    ASSERT_NE(manager, nullptr);
    float time = 0.0f;
    for (int i = 0; i < 40 && mode.battleState->getLocalCharacter() == nullptr; ++i) {
        mode.update(time += 0.05f, 0.05f);
    }
    ClientCharacterObject* own = mode.battleState->getLocalCharacter();
    ASSERT_NE(own, nullptr);
    Battle* battle = mode.deviceBattle();
    ASSERT_NE(battle, nullptr);
    struct Case {
        bool superUsed, aiming;
    } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "super used " << c.superUsed << ", aiming " << c.aiming);
        battle->commandFlag = c.superUsed;
        own->superAiming = c.aiming;
        const GuideWorld world = manager->guideWorld();
        EXPECT_EQ(world.battleFlag, c.superUsed);
        EXPECT_EQ(world.ownObjectFlag, c.aiming);
        for (int32_t kind : {3, 4}) {
            GuideStep step;
            step.endKind = kind;
            EXPECT_EQ(step.endConditionMet(own, 0.05f, &world), kind == 3 ? c.superUsed : c.aiming) << kind;
        }
    }
    battle->commandFlag = false;
    own->superAiming = false;
    mode.leave();
}

TEST_F(ClientObjectsTest, ATrainingBattleOnTheDeviceEndsThroughTheScreen) {
    LocalBattleOptions options;
    options.mode = localBattleModes().front();
    options.seed = 4;
    options.maxTicks = 200; // past the intro's 6 s
    BattleMode mode;
    mode.enter();
    ASSERT_TRUE(mode.createLocalBattle(options));
    mode.battleState->setBattleType(8);
    ASSERT_TRUE(mode.loadUntilReady());
    ClientBattleManager* manager = getClientBattleManager();
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(manager->visualRegistry, nullptr);
    ASSERT_NE(manager->battleScreen, nullptr);
    EXPECT_EQ(manager->battleGuide, nullptr);
    EXPECT_TRUE(manager->canUseExtraControl()); // a training battle on the device
    EXPECT_TRUE(manager->canUseGadgetControl()); // the local player carries its character's gadget
    float time = 0.0f;
    int32_t framesChecked = 0;
    bool exitShown = false, editShown = false, nextPlayerShown = false, exitBeforeIntro = false;
    for (int frame = 0; frame < 2000 && !mode.isFinished(); ++frame) {
        time += 0.05f;
        mode.update(time, 0.05f);
        // A training battle offers leaving and layout editing once the intro is over; nobody is watched.
        exitShown = exitShown || manager->battleScreen->exitButtonVisible;
        editShown = editShown || manager->battleScreen->editButtonVisible;
        nextPlayerShown = nextPlayerShown || manager->battleScreen->nextPlayerButtonVisible;
        exitBeforeIntro = exitBeforeIntro || (manager->battleScreen->exitButtonVisible && !manager->battleScreen->introDone);
        // Every shown object has a visual of its own.
        EXPECT_EQ(manager->visualRegistry->liveVisuals(), mode.battleState->currentSet->size());
        framesChecked += mode.battleState->currentSet->size() > 0 ? 1 : 0;
        EXPECT_EQ(manager->isModeEndStateShown(options.mode), mode.isFinished());
    }
    ASSERT_TRUE(mode.isFinished());
    EXPECT_GT(framesChecked, 50);
    EXPECT_TRUE(exitShown);
    EXPECT_TRUE(editShown);
    EXPECT_FALSE(nextPlayerShown);
    EXPECT_FALSE(exitBeforeIntro);
    EXPECT_GT(manager->visualRegistry->visualsMade(), 0);
    // The frame that decided the outcome started the end: the banner is up, the report went once.
    EXPECT_GE(manager->battleScreen->endTimer, 1.0f);
    EXPECT_TRUE(mode.reportSent);
    EXPECT_FALSE(mode.sendBattleReport());
    // The device built the battle's result and the manager holds it, as it holds a received one.
    auto* result = dynamic_cast<const BattleResultMessage*>(manager->keptMessage());
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->messageType(), BattleResultMessage::kMessageType);
    EXPECT_FALSE(result->fields().at("players").records.empty());
    // The local player is there under its name, with the character row it played.
    const BattlePlayer* own = mode.deviceBattle()->getPlayer(mode.battleState->getLocalPlayerIndex());
    ASSERT_NE(own, nullptr);
    ASSERT_NE(own->currentLoadoutEntry(), nullptr);
    bool ownFound = false;
    for (const FieldRecord& player : result->fields().at("players").records) {
        const NamedRowRefs* identity = namedRowRefs(player.at("identity").records.front());
        if (identity != nullptr && identity->name == own->name) {
            ownFound = true;
            ASSERT_FALSE(player.at("rowsA").ints.empty());
            EXPECT_EQ(player.at("rowsA").ints[0], own->currentLoadoutEntry()->character->globalId);
        }
    }
    EXPECT_TRUE(ownFound) << "mode " << options.mode;
    EXPECT_EQ(result->fields().number("value22"), -1);
    EXPECT_TRUE(manager->isModeEndStateShown(options.mode));
    EXPECT_FALSE(manager->isModeEndStateShown(options.mode + 1));
    EXPECT_FALSE(manager->aimIndicatorsAllowed());
    // After the banner the training battle leaves for the home by itself, leaving the crash reports the
    // breadcrumbs of the result taking the screen and of the device battle left.
    EXPECT_FALSE(manager->leaveSent);
    static std::vector<int> breadcrumbs;
    breadcrumbs.clear();
    setCodedBreadcrumbSink([](int code) { breadcrumbs.push_back(code); });
    for (int frame = 0; frame < 100 && !manager->battleScreen->endRuleDone(); ++frame) {
        time += 0.05f;
        mode.update(time, 0.05f);
    }
    setCodedBreadcrumbSink(nullptr);
    EXPECT_TRUE(manager->battleScreen->endRuleDone());
    EXPECT_TRUE(manager->leaveSent);
    EXPECT_TRUE(manager->hideView);
    EXPECT_TRUE(mode.leaveSent);
    EXPECT_EQ(breadcrumbs, (std::vector<int>{BattleScreen::kResultShownBreadcrumb, BattleScreen::kDeviceBattleLeftBreadcrumb}));
    mode.leave();
}

TEST_F(ClientObjectsTest, TheCameraZoomsInFollowsAndStepsBackAtTheEnd) {
    const struct {
        const char* what;
        int32_t viewerKind;
        bool freeCamera;
    } cases[] = {{"played", 0, false}, {"watched", 1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LocalBattleOptions options;
        options.mode = localBattleModes().front();
        options.seed = 4;
        options.maxTicks = 200;
        BattleMode mode;
        mode.enter();
        ASSERT_TRUE(mode.createLocalBattle(options));
        mode.battleState->viewerKind = c.viewerKind;
        ASSERT_TRUE(mode.loadUntilReady());
        ClientBattleManager* manager = getClientBattleManager();
        ASSERT_NE(manager, nullptr);
        EXPECT_FLOAT_EQ(manager->viewScale, 0.68f); // the intro's zoom-out
        EXPECT_TRUE(manager->followCamera);
        ASSERT_EQ(manager->freeCamera != nullptr, c.freeCamera);
        if (c.freeCamera) {
            const TileMap& map = *mode.arenaMap();
            EXPECT_FLOAT_EQ(manager->freeCamera->contentWidth,
                            static_cast<float>(map.widthUnits() + (map.width() > 21 ? 1500 : 0)) * 0.16f);
            EXPECT_FLOAT_EQ(manager->freeCamera->contentHeight, static_cast<float>(map.heightUnits() + 1500) * 0.12f);
            manager->freeCamera->scrollBy(-1.0e6f, 1.0e6f); // kept inside what it scrolls over
            EXPECT_EQ(manager->freeCamera->viewX, 0.0f);
            EXPECT_FLOAT_EQ(manager->freeCamera->viewY,
                            manager->freeCamera->contentHeight - manager->freeCamera->viewHeight);
        }
        float time = 0.0f;
        for (int frame = 0; frame < 60; ++frame) {
            time += 0.05f;
            mode.update(time, 0.05f);
        }
        if (c.viewerKind == 1) {
            mode.battleState->selectNextWatchedPlayer(false);
        }
        // A watched camera comes from the director's focus (until a player is picked): it takes longer.
        for (int frame = 0; frame < (c.viewerKind == 1 ? 60 : 30); ++frame) {
            time += 0.05f;
            mode.update(time, 0.05f);
        }
        EXPECT_EQ(manager->viewScaleTarget, 0.88f); // no countdown: the base zoom, eased toward
        EXPECT_NEAR(manager->viewScale, 0.88f, 0.02f);
        int32_t x = 0, y = 0;
        ASSERT_TRUE(manager->followedPosition(x, y));
        // The camera follows the character as far as the view stays over the arena.
        float keptX = static_cast<float>(x) * 0.16f;
        float keptY = static_cast<float>(y) * 0.12f - ClientBattleManager::kCameraLift;
        CameraBounds bounds;
        bounds.stageWidth = manager->controls.layout.screenWidth;
        bounds.stageHeight = manager->controls.layout.screenHeight;
        bounds.baseZoom = manager->baseZoom;
        bounds.arenaWidth = static_cast<float>(mode.arenaMap()->widthUnits()) * 0.16f;
        bounds.arenaHeight = static_cast<float>(mode.arenaMap()->heightUnits()) * 0.12f;
        BattleCamera::keepInArena(keptX, keptY, bounds);
        EXPECT_NEAR(manager->cameraFocus[0], keptX, 40.0f);
        EXPECT_NEAR(manager->cameraFocus[1], keptY, 30.0f);
        for (int frame = 0; frame < 2000 && !mode.isFinished(); ++frame) {
            time += 0.05f;
            mode.update(time, 0.05f);
        }
        ASSERT_TRUE(mode.isFinished());
        time += 0.05f;
        mode.update(time, 0.05f);
        EXPECT_FLOAT_EQ(manager->viewScaleTarget, 0.78f); // over: a step back
        mode.leave();
    }
}

TEST_F(ClientObjectsTest, ArmingTheSuperTellsTheBattleAndMarksTheOwnCharacter) {
    BattleMode mode;
    ASSERT_TRUE(enterLocalDeviceBattle(mode, 4, 300, 0));
    ClientBattleManager* manager = getClientBattleManager();
    ASSERT_NE(manager, nullptr);
    float time = 0.0f;
    const auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            time += 0.05f;
            mode.update(time, 0.05f);
        }
    };
    frames(20);
    const auto armedShown = [&] {
        const ClientCharacterObject* own = mode.battleState->getLocalCharacter();
        return own != nullptr && own->superSelectedOrTestFlag();
    };
    ASSERT_NE(mode.battleState->getLocalCharacter(), nullptr);
    EXPECT_FALSE(armedShown());
    // Nothing is armed while the meter is not full.
    manager->battleScreen->superMeterFull = false;
    EXPECT_FALSE(manager->battleScreen->setSuperArmed(true));
    EXPECT_TRUE(mode.inputSender->pendingList().empty());
    manager->battleScreen->superMeterFull = true;
    EXPECT_TRUE(manager->battleScreen->setSuperArmed(true));
    EXPECT_TRUE(manager->battleScreen->setSuperArmed(true)); // no change: nothing sent
    ASSERT_EQ(mode.inputSender->pendingList().size(), 1u);
    EXPECT_EQ(mode.inputSender->pendingList()[0].kind, 5);
    EXPECT_TRUE(manager->battleScreen->isSuperArmed());
    // The mark stays on the own character across the following snapshots.
    frames(10);
    EXPECT_TRUE(armedShown());
    manager->battleScreen->superMeterFull = true;
    EXPECT_TRUE(manager->battleScreen->setSuperArmed(false));
    EXPECT_FALSE(manager->battleScreen->isSuperArmed());
    // The battle's snapshots carry the armed flag too: the mark goes once they show the disarming.
    frames(10);
    EXPECT_FALSE(armedShown());
    EXPECT_GE(mode.localBattle->battle()->getTick(), 30);
    mode.leave();
}

// A guided battle (type 5) of the first local mode, with the player at the controls, loaded and running.
void enterGuidedBattle(BattleMode& mode) {
    LocalBattleOptions options;
    options.mode = localBattleModes().front();
    options.seed = 4;
    options.maxTicks = 400;
    options.humanPlayer = 0;
    mode.enter();
    ASSERT_TRUE(mode.createLocalBattle(options));
    mode.battleState->setBattleType(5);
    ASSERT_TRUE(mode.loadUntilReady());
    ASSERT_NE(getClientBattleManager(), nullptr);
    ASSERT_NE(getClientBattleManager()->battleGuide, nullptr);
}

TEST_F(ClientObjectsTest, AGuidedBattleHoldsTheAttackBackUntilItsStep) {
    BattleMode mode;
    ASSERT_NO_FATAL_FAILURE(enterGuidedBattle(mode));
    ClientBattleManager* manager = getClientBattleManager();
    EXPECT_FALSE(manager->canUseExtraControl());
    float time = 0.0f;
    const auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            time += 0.05f;
            mode.update(time, 0.05f);
        }
    };
    frames(30);
    BattleInputCommand attack;
    attack.kind = 0;
    BattleInputCommand super = attack;
    super.kind = 1;
    BattleInputCommand move;
    move.kind = 2;
    move.x = 1500;
    move.y = 1500;
    EXPECT_FALSE(mode.addInput(attack));
    EXPECT_FALSE(mode.addInput(super));
    EXPECT_TRUE(mode.addInput(move)); // the first step: a move
    EXPECT_EQ(manager->battleGuide->currentIndex(), 1);
    frames(20);
    EXPECT_TRUE(manager->guideAllowsAttack());
    EXPECT_FALSE(manager->guideAllowsSuper());
    EXPECT_TRUE(mode.addInput(attack));
    frames(20);
    EXPECT_TRUE(mode.addInput(super));
    EXPECT_TRUE(manager->battleGuide->isDone());
    EXPECT_FALSE(manager->idleWarningDue());
    mode.leave();
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

// Broken cells of the arena as the shown snapshots carry them: two crates in a 4 x 3 arena.
class CellStatesTest : public ::testing::Test {
protected:
    struct Events : ObjectSetListener {
        std::vector<std::pair<int32_t, int32_t>> changed;
        std::vector<std::pair<int32_t, int32_t>> restored;
        std::vector<std::vector<int32_t>> kinds; // kind number, column, row
        void tileChanged(int32_t column, int32_t row, bool, bool, bool) override { changed.emplace_back(column, row); }
        void tileSpecial(int32_t column, int32_t row) override { restored.emplace_back(column, row); }
        void tileKindChanged(int32_t kind, int32_t column, int32_t row) override { kinds.push_back({kind, column, row}); }
    };

    void SetUp() override {
        TileKind ground;
        kinds.add(ground);
        TileKind crate;
        crate.symbol = 'x';
        crate.blocksMovement = crate.blocksLines = crate.destructible = true;
        crate.regrowSeconds = 2;
        kinds.add(crate);
        ASSERT_TRUE(map.load(kinds, "....\n.xx.\n....\n", {}, 0));
        set.setListener(&events);
    }
    // The whole arena as the window; one bit per crate, column by column.
    static BattleSnapshot snapshotWith(std::vector<uint8_t> bits) {
        BattleSnapshot s;
        s.left = 0;
        s.top = 0;
        s.right = 3;
        s.bottom = 2;
        s.clamped[0] = s.clamped[1] = s.clamped[2] = s.clamped[3] = true;
        s.cellStates = std::move(bits);
        return s;
    }
    ObjectSet::DecodeContext context(bool apply, bool own) {
        ObjectSet::DecodeContext c;
        c.apply = apply;
        c.map = &map;
        c.ownMap = own ? &map : nullptr;
        c.mapWidth = 4;
        return c;
    }

    TileKindSet kinds;
    TileMap map;
    ObjectSet set;
    Events events;
};

TEST_F(CellStatesTest, ABrokenCellBreaksOnTheClientsMapAndComesBackWhenTheBitClears) {
    set.fill(snapshotWith({1, 0}), 10, nullptr, context(true, true));
    EXPECT_TRUE(map.getCell(1, 1)->empty);
    EXPECT_FALSE(map.getCell(2, 1)->empty);
    EXPECT_EQ(events.changed, (std::vector<std::pair<int32_t, int32_t>>{{1, 1}}));
    EXPECT_EQ(set.emptyCells, (std::vector<int32_t>{5}));
    BattleSnapshot again = snapshotWith({1, 0});
    again.blockRects = {{0, 0, 2, 2}};
    set.fill(again, 11, nullptr, context(false, true)); // already broken: nothing new
    EXPECT_EQ(events.changed.size(), 1u);
    // The received blocking rectangles are taken by every decode.
    ASSERT_EQ(map.blockRects().size(), 1u);
    EXPECT_EQ(map.blockRects()[0].x1, 2);
    set.fill(snapshotWith({0, 0}), 12, nullptr, context(true, true));
    EXPECT_FALSE(map.getCell(1, 1)->empty);
    EXPECT_EQ(events.restored, (std::vector<std::pair<int32_t, int32_t>>{{1, 1}}));
    EXPECT_TRUE(set.emptyCells.empty());
}

TEST_F(CellStatesTest, APlacedCellOfAnotherKindThanTheClientShowsIsEmptiedOnceAndToldItsKind) {
    // The crate at (1, 1) is of kind number 0 on the client; the battle sends kind 3 placed there.
    BattleSnapshot placed = snapshotWith({0, 0});
    placed.placedCells = {{5, 3}};
    set.fill(placed, 10, nullptr, context(false, true)); // a look-ahead decode changes and tells nothing
    EXPECT_FALSE(map.getCell(1, 1)->empty);
    EXPECT_TRUE(events.kinds.empty());
    set.fill(placed, 10, nullptr, context(true, true));
    EXPECT_TRUE(map.getCell(1, 1)->empty);
    EXPECT_GT(map.getCell(1, 1)->regrowTicks, 0); // it regrows like a broken crate
    EXPECT_EQ(events.changed, (std::vector<std::pair<int32_t, int32_t>>{{1, 1}}));
    EXPECT_EQ(events.kinds, (std::vector<std::vector<int32_t>>{{3, 1, 1}})) << "the listener places the new kind";
    // Still listed, now with kind 2: the client's cell (empty, kind 0) differs again and is told again.
    BattleSnapshot rekinded = snapshotWith({0, 0});
    rekinded.placedCells = {{5, 2}};
    set.fill(rekinded, 11, nullptr, context(true, true));
    EXPECT_EQ(events.kinds.size(), 2u);
    EXPECT_EQ(events.kinds.back(), (std::vector<int32_t>{2, 1, 1}));
    events.changed.pop_back();
    events.kinds.pop_back();
    // The same entry again: the cell shows the empty kind (0 as well) and the crate stays empty.
    BattleSnapshot emptied = snapshotWith({0, 0});
    emptied.placedCells = {{5, 0}};
    set.fill(emptied, 11, nullptr, context(true, true));
    EXPECT_EQ(events.changed.size(), 1u);
    // A matching kind changes nothing.
    BattleSnapshot same = snapshotWith({0, 0});
    same.placedCells = {{6, 0}};
    set.fill(same, 12, nullptr, context(true, true));
    EXPECT_FALSE(map.getCell(2, 1)->empty);
    EXPECT_EQ(events.changed.size(), 1u);
}

// One shown decode tells the map's changes first, then the objects that went, then the new ones (decoded
// by then).
TEST_F(CellStatesTest, TheMapsEventsComeBeforeTheObjectsEvents) {
    struct Ordered : ObjectSetListener {
        std::vector<std::string> told;
        void tileChanged(int32_t c, int32_t r, bool, bool, bool) override {
            told.push_back("cell " + std::to_string(c) + "," + std::to_string(r));
        }
        void objectRemoved(ClientBattleObject&, int32_t id) override { told.push_back("gone " + std::to_string(id)); }
        void objectAdded(ClientBattleObject& object) override {
            told.push_back("new " + std::to_string(object.id) + " at " + std::to_string(object.x));
        }
    };
    ObjectRow row;
    row.globalId = 16000001;
    row.speed = 600;
    const auto character = [&row](int32_t id, int32_t x) {
        ObjectRecord record;
        record.id = id;
        record.objectType = 0;
        record.row = &row;
        record.common.x = x;
        record.common.y = 300;
        record.character.hitPoints = 100;
        return record;
    };
    Ordered told;
    ObjectSet ordered;
    ordered.setListener(&told);
    BattleSnapshot first = snapshotWith({0, 0});
    first.objects = {character(1000001, 150), character(1000002, 450)};
    ordered.fill(first, 10, nullptr, context(true, true));
    BattleSnapshot second = snapshotWith({1, 0});
    second.objects = {character(1000002, 450), character(1000003, 750)};
    ordered.fill(second, 11, nullptr, context(true, true));
    EXPECT_EQ(told.told, (std::vector<std::string>{"new 1000001 at 150", "new 1000002 at 450", "cell 1,1", "gone 1000001",
                                                   "new 1000003 at 750"}));
    ordered.setListener(nullptr);
}

// The mode fields of the sections that carry more than the shown health: the target value and flag of
// modes 8 and 29 (after the objective's place when one is shown), and mode 11's largest counters.
TEST(ModeFieldsTest, EveryModeValueHasItsPlaceInTheSet) {
    struct Case {
        int32_t mode;
        std::vector<int32_t> values;
        int32_t targetValue;
        bool targetFlag;
        int32_t max0, max1, countdown;
    };
    const Case cases[] = {
        {8, {40, 77, 1}, 77, true, 0, 0, 0},
        {8, {40, 12, 0}, 12, false, 0, 0, 0},
        {29, {1, 900, 1200, 55, 6, 88, 1}, 88, true, 0, 0, 6},
        {29, {0, 4, 21, 0}, 21, false, 0, 0, 4},
        {11, {60, 70, 5, 6, 2, 3, 41, 17, 1}, 0, false, 41, 17, 0},
        {2, {60, 70}, 0, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ObjectSet set;
        BattleSnapshot s;
        s.modeValues = c.values;
        ObjectSet::DecodeContext context;
        context.gameMode = c.mode;
        set.fill(s, 1, nullptr, context);
        EXPECT_EQ(set.modeTargetValue, c.targetValue);
        EXPECT_EQ(set.modeTargetFlag, c.targetFlag);
        EXPECT_EQ(set.teamCounterMax(0), c.max0);
        EXPECT_EQ(set.teamCounterMax(1), c.max1);
        EXPECT_EQ(set.mode29Countdown, c.countdown);
    }
}

TEST_F(CellStatesTest, OnlyTheShownDecodeOfTheClientsOwnMapChangesCells) {
    struct Case {
        const char* what;
        bool apply;
        bool own;
        size_t events;
    };
    const Case cases[] = {
        {"a look-ahead decode", false, true, 0},
        {"the running battle's map", true, false, 1}, // told, but the battle breaks its cells itself
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(map.load(kinds, "....\n.xx.\n....\n", {}, 0)); // both crates whole again
        ObjectSet fresh;
        fresh.setListener(&events);
        events.changed.clear();
        fresh.fill(snapshotWith({1, 1}), 10, nullptr, context(c.apply, c.own));
        EXPECT_FALSE(map.getCell(1, 1)->empty) << c.what;
        EXPECT_EQ(events.changed.size(), c.events * 2) << c.what;
    }
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

TEST(OwnHeadingTest, TheOwnCharacterStartsFacingItsWayAndKeepsItsHeadingUntilARecordCarriesOne) {
    ObjectRow row;
    row.globalId = 16000001;
    row.speed = 600;
    row.hasAttack = true;
    struct Step {
        bool facingRecent;
        int32_t sentFacing;
        int32_t expected;
    };
    struct Case {
        int32_t team;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {0, {{false, 0, 270}, {true, 45, 45}, {false, 0, 45}}},
        {1, {{false, 0, 90}, {false, 0, 90}, {true, 180, 180}}},
    };
    for (const Case& c : cases) {
        ObjectSet set;
        for (const Step& step : c.steps) {
            BattleSnapshot s;
            s.characterId = 1000000;
            ObjectRecord record;
            record.id = 1000000;
            record.objectType = 0;
            record.row = &row;
            record.common.team = c.team;
            record.character.hitPoints = 100;
            record.character.facingRecent = step.facingRecent;
            record.character.facingAngle = step.sentFacing;
            s.objects.push_back(record);
            set.fill(s, 1);
            ASSERT_EQ(set.objects.size(), 1u);
            EXPECT_EQ(static_cast<ClientCharacterObject*>(set.objects[0].get())->facing, step.expected)
                << "team " << c.team << " sent " << step.sentFacing;
        }
    }
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

// What a character's record carries for the visual reaches the client object as sent, values out of
// their range are brought into it, and a released object keeps none of it.
TEST(CharacterRecordFieldsTest, TheRecordsShownValuesReachTheObjectAndGoWithItsRelease) {
    ObjectRow row;
    row.globalId = 16000001;
    row.speed = 600;
    row.hasAttack = true;
    struct Case {
        const char* name;
        int32_t attackReadiness, markX, markY, carriedSerial, score, lastHitAngle;
        size_t damageCount;
        // expected
        int32_t lock;
        bool marked;
        int32_t serial, shownScore, angle;
        size_t damageEvents;
    };
    const Case cases[] = {
        {"plain", 12, 0, 0, 0, 3, 45, 2, 12, false, 0, 3, 45, 2},
        {"marked by a teammate", 0, 900, 1200, 77, 0, 359, 0, 0, true, 77, 0, 359, 0},
        {"only one axis of the mark", -5, 0, 300, 1, 1, 0, 1, -5, true, 1, 1, 0, 1},
        {"out of range values", 500, 0, 0, -4, -9, -90, 40, 63, false, 0, 0, 270, 31},
        {"far negative lock and angle", -500, 0, 0, 0, 0, 725, 0, -63, false, 0, 0, 5, 0},
    };
    for (const Case& c : cases) {
        ObjectSet set;
        BattleSnapshot s;
        ObjectRecord record;
        record.id = 1000001;
        record.objectType = 0;
        record.row = &row;
        record.character.hitPoints = 100;
        record.character.attackReadiness = c.attackReadiness;
        record.character.hitMarkers[0] = 3;
        record.character.hitMarkers[1] = 9;
        record.character.markX = c.markX;
        record.character.markY = c.markY;
        record.character.carriedSerial = c.carriedSerial;
        record.character.score = c.score;
        record.character.lastHitAngle = c.lastHitAngle;
        record.character.pickupBlocked = true;
        record.character.dying = true;
        record.character.inCover = true;
        record.character.revealed = true;
        record.character.knockedBack = true;
        record.character.stunEndsOnDamage = true;
        for (size_t i = 0; i < c.damageCount; ++i) {
            record.character.healthNumbers.push_back(-static_cast<int32_t>(100 + i));
        }
        // A shield past its field's range, and another perk's effect whose value is not the shield's.
        record.character.perkEffects = {{4, true, 2000}, {7, false, 55}};
        s.objects.push_back(record);
        set.fill(s, 1);
        ASSERT_EQ(set.objects.size(), 1u) << c.name;
        auto* character = asCharacter(set.objects[0].get());
        ASSERT_NE(character, nullptr) << c.name;
        EXPECT_EQ(character->attackLock, c.lock) << c.name;
        EXPECT_EQ(character->marked, c.marked) << c.name;
        EXPECT_EQ(character->markX, c.markX) << c.name;
        EXPECT_EQ(character->markY, c.markY) << c.name;
        EXPECT_EQ(character->carriedSerial, c.serial) << c.name;
        EXPECT_EQ(character->shownScore, c.shownScore) << c.name;
        EXPECT_EQ(character->lastHitAngle, c.angle) << c.name;
        EXPECT_EQ(character->hitMarkers[0], 3) << c.name;
        EXPECT_EQ(character->hitMarkers[1], 9) << c.name;
        EXPECT_TRUE(character->pickupBlocked && character->dying && character->inCover && character->revealed &&
                    character->knockedBack && character->stunEndsOnDamage)
            << c.name;
        ASSERT_EQ(character->damageEvents.size(), c.damageEvents) << c.name;
        for (size_t i = 0; i < c.damageEvents; ++i) {
            EXPECT_EQ(character->damageEvents[i], -static_cast<int32_t>(100 + i)) << c.name << " event " << i;
        }
        ASSERT_EQ(character->modifiers.size(), 2u) << c.name;
        EXPECT_EQ(character->modifiers[0].value, 1023) << c.name;
        EXPECT_TRUE(character->modifiers[0].flag) << c.name;
        EXPECT_EQ(character->modifiers[1].type, 7) << c.name;
        EXPECT_EQ(character->modifiers[1].value, 0) << c.name;
        EXPECT_EQ(character->shieldValue(), 1023) << c.name;
        character->release();
        EXPECT_TRUE(character->modifiers.empty()) << c.name;
        EXPECT_EQ(character->attackLock, 0) << c.name;
        EXPECT_FALSE(character->marked || character->dying || character->inCover || character->pickupBlocked)
            << c.name;
        EXPECT_EQ(character->carriedSerial + character->shownScore + character->hitMarkers[0], 0) << c.name;
        EXPECT_TRUE(character->damageEvents.empty()) << c.name;
    }
}

// The wave of modes 10 and 18 is the mode value of the first big character (row kind 1 or 16) of the set;
// player characters and other kinds are passed over, and a set without one shows wave 0.
TEST(CharacterRecordFieldsTest, TheWaveIsTheModeValueOfTheFirstBigCharacter) {
    ObjectRow hero, big16, big1, other;
    hero.globalId = 16000001;
    big16.globalId = 16000002;
    big16.kind = 16;
    big1.globalId = 16000003;
    big1.kind = 1;
    other.globalId = 16000004;
    other.kind = 12;
    struct Member {
        const ObjectRow* row;
        int32_t modeValue;
    };
    const struct {
        const char* name;
        std::vector<Member> members;
        int32_t wave;
    } cases[] = {
        {"no big character", {{&hero, 4}, {&other, 6}}, 0},
        {"the first big one", {{&hero, 1}, {&big16, 3}, {&big1, 5}}, 3},
        {"a kind-1 one", {{&other, 2}, {&big1, 5}}, 5},
        {"past the field's range", {{&big16, 12}}, 7},
        {"an empty set", {}, 0},
    };
    for (const auto& c : cases) {
        ObjectSet set;
        BattleSnapshot s;
        int32_t id = 1000001;
        for (const Member& m : c.members) {
            ObjectRecord record;
            record.id = id++;
            record.objectType = 0;
            record.row = m.row;
            record.character.hitPoints = 100;
            record.character.growCounterMode = m.modeValue;
            s.objects.push_back(record);
        }
        set.fill(s, 1);
        EXPECT_EQ(set.waveIndex(), c.wave) << c.name;
    }
}

// A record's view hold becomes the character's camera point; without one, and after a release, it holds
// none (-1).
TEST(CharacterRecordFieldsTest, AViewHoldBecomesTheCharactersCameraPoint) {
    ObjectRow row;
    row.globalId = 16000001;
    const struct {
        bool hold;
        int32_t x, y, cameraX, cameraY;
    } cases[] = {{false, 300, 400, -1, -1}, {true, 300, 400, 300, 400}, {true, -20, 0, 0, 0}};
    for (const auto& c : cases) {
        ObjectSet set;
        BattleSnapshot s;
        ObjectRecord record;
        record.id = 1000001;
        record.objectType = 0;
        record.row = &row;
        record.character.hitPoints = 100;
        record.character.hasViewHold = c.hold;
        record.character.viewX = c.x;
        record.character.viewY = c.y;
        s.objects.push_back(record);
        set.fill(s, 1);
        auto* character = asCharacter(set.objects[0].get());
        ASSERT_NE(character, nullptr);
        EXPECT_EQ(character->cameraX, c.cameraX) << c.hold << " " << c.x;
        EXPECT_EQ(character->cameraY, c.cameraY) << c.hold << " " << c.x;
        character->release();
        EXPECT_EQ(character->cameraX, -1);
    }
}

// The special move's action time counts in 50 ms ticks of the object's age from the record it began in;
// outside a special move, and for an age that went back, it is 0. A release forgets the start.
TEST(CharacterRecordFieldsTest, TheSpecialMovesActionTimeCountsFromTheAgeItBeganAt) {
    ObjectRow row;
    row.globalId = 16000001;
    row.speed = 600;
    ClientCharacterObject character;
    ObjectRecord record;
    record.id = 1000001;
    record.row = &row;
    record.character.hitPoints = 100;
    const struct {
        bool knockedBack;
        int32_t lifeTicks, actionMs;
    } steps[] = {{false, 10, 0}, {true, 12, 0}, {true, 15, 150}, {true, 20, 400}, {false, 21, 0},
                 {true, 30, 0},  {true, 31, 50}, {true, 25, 0}};
    for (const auto& step : steps) {
        record.character.knockedBack = step.knockedBack;
        record.character.lifeTicks = step.lifeTicks;
        character.decodeCharacter(record, false, 0, nullptr);
        EXPECT_EQ(character.actionTimeMs(), step.actionMs) << "age " << step.lifeTicks;
    }
    character.release();
    EXPECT_EQ(character.specialMoveStartLife, -1);
    EXPECT_EQ(character.actionTimeMs(), 0);
}

// Frame times from a stalled, corrupt or jumping clock: the mode's and the manager's clocks stay finite,
// never run backwards and never step by more than a frame's limit, and the battle still ends.
TEST_F(ClientObjectsTest, BadFrameTimesNeitherPoisonNorJumpTheBattleClocks) {
    LocalBattleOptions options;
    options.mode = localBattleModes().front();
    options.seed = 4;
    options.maxTicks = 200; // past the intro's 6 s
    BattleMode mode;
    mode.enter();
    ASSERT_TRUE(mode.createLocalBattle(options));
    mode.battleState->setBattleType(8);
    ASSERT_TRUE(mode.loadUntilReady());
    ClientBattleManager* manager = getClientBattleManager();
    ASSERT_NE(manager, nullptr);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float times[] = {0.05f, nan, -1.0f, inf, -inf, 30.0f, 0.0f, 0.05f};
    float time = 0.0f;
    for (int frame = 0; frame < 3000 && !mode.isFinished(); ++frame) {
        const float dt = times[frame % std::size(times)];
        const float modeBefore = mode.timeInMode;
        const float managerBefore = manager->totalTime;
        time += 0.05f;
        mode.update(time, dt);
        ASSERT_TRUE(std::isfinite(mode.timeInMode)) << "dt " << dt;
        ASSERT_TRUE(std::isfinite(manager->totalTime)) << "dt " << dt;
        EXPECT_GE(mode.timeInMode, modeBefore) << "dt " << dt;
        EXPECT_LE(mode.timeInMode - modeBefore, BattleMode::kMaxFrameSeconds + 1e-6f) << "dt " << dt;
        EXPECT_GE(manager->totalTime, managerBefore) << "dt " << dt;
        EXPECT_LE(manager->totalTime - managerBefore, ClientBattleManager::kMaxFrameSeconds + 1e-6f) << "dt " << dt;
    }
    EXPECT_TRUE(mode.isFinished());
    mode.leave();
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

// Tethers from the set's links as the view draws them: the linking player's main character to the linked
// character, only among the characters ahead of the first object of another kind, in pooled strips.
TEST(TetherTest, LinkedCharactersAreTetheredToTheirLinkingPlayerInPooledStrips) {
    ObjectRow mainRow;
    mainRow.globalId = 16000001;
    mainRow.kind = 0;
    ObjectRow shotRow;
    shotRow.globalId = 6000001;
    struct Object {
        int32_t id, type, owner, x, y, z;
        bool linked;
        int32_t linkTo;
        int32_t hitPoints;
    };
    struct Case {
        const char* name;
        std::vector<Object> objects;
        std::vector<BattleViewTether> expected;
    };
    const Case cases[] = {
        {"no link", {{1, 0, 0, 300, 300, 0, false, 0, 100}, {2, 0, 1, 900, 900, 0, false, 0, 100}}, {}},
        {"one link",
         {{1, 0, 0, 300, 600, 20, false, 0, 100}, {2, 0, 1, 900, 1200, 0, true, 0, 100}},
         {{300, 600, 70, 900, 1200, 50}}},
        {"the linking player is gone or fallen",
         {{1, 0, 0, 300, 600, 0, false, 0, 0}, {2, 0, 1, 900, 1200, 0, true, 0, 100}, {3, 0, 2, 1, 1, 0, true, 5, 100}},
         {}},
        {"two links to one player",
         {{1, 0, 0, 300, 600, 0, false, 0, 100},
          {2, 0, 1, 900, 1200, 0, true, 0, 100},
          {3, 0, 2, 1500, 1800, 0, true, 0, 100}},
         {{300, 600, 50, 900, 1200, 50}, {300, 600, 50, 1500, 1800, 50}}},
        {"a link behind a shot is not looked at",
         {{1, 0, 0, 300, 600, 0, false, 0, 100}, {9, 1, 0, 0, 0, 0, false, 0, 0}, {2, 0, 1, 900, 1200, 0, true, 0, 100}},
         {}},
    };
    BattleViewLayers layers(false, false);
    size_t mostStrips = 0;
    for (const Case& c : cases) {
        ObjectSet set;
        BattleSnapshot s;
        for (const Object& o : c.objects) {
            ObjectRecord record;
            record.id = o.id;
            record.objectType = o.type;
            record.row = o.type == 0 ? &mainRow : &shotRow;
            record.common = {o.x, o.y, o.z, o.owner, 0, 10};
            record.character.hitPoints = o.hitPoints;
            record.character.steeredLink = o.linked;
            record.character.linkSourceIndex = o.linkTo;
            s.objects.push_back(record);
        }
        set.fill(s, 1);
        ASSERT_EQ(set.objects.size(), c.objects.size()) << c.name;
        BattleViewFrame frame;
        collectTethers(set, frame.tethers);
        EXPECT_EQ(frame.tethers, c.expected) << c.name;
        layers.update(frame);
        mostStrips = std::max(mostStrips, c.expected.size());
        EXPECT_EQ(layers.shownTethers, static_cast<int32_t>(c.expected.size())) << c.name;
        // Strips are made only when more tethers show at once than ever before, and unused ones hide.
        ASSERT_EQ(layers.tethers.size(), mostStrips) << c.name;
        for (size_t i = 0; i < layers.tethers.size(); ++i) {
            EXPECT_EQ(layers.tethers[i]->isVisible(), i < c.expected.size()) << c.name << " strip " << i;
        }
    }
    // A hidden view shows none.
    BattleViewFrame hidden;
    hidden.hideView = true;
    hidden.tethers.push_back({0, 0, 50, 300, 300, 50});
    layers.update(hidden);
    EXPECT_EQ(layers.shownTethers, 0);
}

TEST_F(ClientObjectsTest, TheGuideCuesTheScreenOverTheCountdownAndTellsTheBattleWhenItIsThrough) {
    BattleMode mode;
    ASSERT_NO_FATAL_FAILURE(enterGuidedBattle(mode));
    ClientBattleManager* manager = getClientBattleManager();
    ASSERT_NE(manager->battleScreen, nullptr);
    // A countdown that has just run out: the cue comes below -1.2 s and goes below -4 s.
    manager->introCountdownEnabled = true;
    manager->introLength = 0.0f;
    // The cue plays the idle warning once; held in its middle, the dismissal sends it to its exit frames.
    MovieClip* warning = manager->battleScreen->idleWarningClip.get();
    ASSERT_NE(warning, nullptr);
    const int32_t n = warning->getFrameCount();
    float time = 0.0f;
    bool cued = false, dismissedAfterCue = false;
    for (int i = 0; i < 120 && !dismissedAfterCue; ++i) {
        time += 0.05f;
        mode.update(time, 0.05f);
        const float t = manager->introTimeLeft();
        if (!cued && manager->battleScreen->idleWarningsPlayed > 0) {
            EXPECT_LT(t, -1.2f + 0.051f);
            cued = true;
            warning->gotoAndStop(1);
        } else if (cued && warning->getCurrentFrame() >= n - 19) {
            EXPECT_LT(t, -4.0f + 0.051f);
            dismissedAfterCue = true;
        }
    }
    EXPECT_TRUE(manager->battleGuide->introCueShown());
    EXPECT_TRUE(cued);
    EXPECT_TRUE(dismissedAfterCue);
    // Through every step: the battle on the device keeps the guide's end.
    EXPECT_FALSE(mode.deviceBattle()->guideFinished);
    BattleInputCommand move;
    move.kind = 2;
    move.x = 1500;
    move.y = 1500;
    BattleInputCommand attack;
    attack.kind = 0;
    BattleInputCommand super = attack;
    super.kind = 1;
    for (const BattleInputCommand& input : {move, attack, super}) {
        mode.addInput(input);
        for (int i = 0; i < 20; ++i) {
            time += 0.05f;
            mode.update(time, 0.05f);
        }
    }
    ASSERT_TRUE(manager->battleGuide->isDone());
    EXPECT_TRUE(mode.deviceBattle()->guideFinished);
    mode.leave();
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

class SurvivalEndTest : public ClientObjectsTest {};

// A survival battle on the device whose local character falls ends for the player once, three seconds or
// more after the countdown: the battle stops, the outcome is the placing then, the report goes out. In the
// team mode it waits while a team-mate is still in.
TEST_F(SurvivalEndTest, AFallenPlayerEndsTheDeviceSurvivalBattleOnceAfterTheCountdown) {
    for (const int32_t gameMode : {6, 9}) {
        LocalBattleOptions options;
        options.mode = gameMode;
        options.seed = 4;
        // The local player's character is struck until it falls.
        for (int32_t tick = 80; tick < 400; tick += 2) {
            options.debugCommands.push_back({tick, 40, 0});
        }
        BattleMode mode;
        mode.enter();
        ASSERT_TRUE(mode.createLocalBattle(options)) << gameMode;
        ASSERT_TRUE(mode.loadUntilReady()) << gameMode;
        ClientBattleManager* manager = getClientBattleManager();
        ASSERT_NE(manager, nullptr);
        ClientBattleState& state = *mode.battleState;
        ASSERT_EQ(state.gameMode, gameMode);
        manager->introCountdownEnabled = true; // without the countdown this end never comes
        float time = 0.0f;
        int32_t ends = 0;
        bool fell = false;
        for (int frame = 0; frame < 4000 && !mode.localBattle->done; ++frame) {
            time += 0.05f;
            const bool sentBefore = manager->localEndSent;
            mode.update(time, 0.05f);
            fell = fell || (state.getLocalCharacter() == nullptr && state.displayTick > 100);
            if (manager->localEndSent && !sentBefore) {
                ++ends;
                EXPECT_LE(manager->introTimeLeft(), -3.0f) << gameMode;
                EXPECT_EQ(state.getLocalCharacter(), nullptr) << gameMode;
                EXPECT_TRUE(mode.localBattle->done) << gameMode;
                EXPECT_TRUE(mode.reportSent) << gameMode;
                EXPECT_EQ(state.battleOutcome,
                          gameMode == 6 ? mode.survivalPlacing() : mode.teamSurvivalPlacing()) << gameMode;
                EXPECT_GT(state.battleOutcome, 1) << gameMode; // others were still in
                for (const auto& entry : state.players) {
                    EXPECT_FALSE(gameMode == 9 && entry != nullptr && entry->present && entry->team == state.localTeam &&
                                 entry->index != state.localPlayerIndex)
                        << "a team-mate was still in";
                }
            }
        }
        EXPECT_TRUE(fell) << gameMode;
        EXPECT_TRUE(mode.localBattle->done) << gameMode;
        EXPECT_LE(ends, 1) << gameMode;
        if (gameMode == 6) {
            EXPECT_EQ(ends, 1);
        }
        // Once ended, nothing more is carried out.
        EXPECT_FALSE(manager->endDeviceSurvivalBattle()) << gameMode;
        mode.leave();
    }
}

// A player whose character fell keeps watching: in the team survival the camera goes to the player's own
// class-9 object or to a living team-mate, in the solo survival to nobody; the arena stays dimmed while the
// battle runs on without the player.
TEST_F(SurvivalEndTest, AFallenPlayersCameraLooksAtTheirObjectOrATeamMateInTheTeamModeOnly) {
    struct Case {
        int32_t gameMode;
        bool looksAtSomeone;
    };
    for (const Case& c : {Case{6, false}, Case{9, true}}) {
        LocalBattleOptions options;
        options.mode = c.gameMode;
        options.seed = 4;
        for (int32_t tick = 80; tick < 400; tick += 2) {
            options.debugCommands.push_back({tick, 40, 0});
        }
        BattleMode mode;
        mode.enter();
        ASSERT_TRUE(mode.createLocalBattle(options)) << c.gameMode;
        ASSERT_TRUE(mode.loadUntilReady()) << c.gameMode;
        ClientBattleManager* manager = getClientBattleManager();
        ASSERT_NE(manager, nullptr);
        ClientBattleState& state = *mode.battleState;
        float time = 0.0f;
        int32_t fallenFrames = 0, dimmedFrames = 0, looked = 0;
        // How far the camera's focus stays from the character it follows (world-layer units; it is kept
        // inside the arena, so a character by the edge is off its centre): the own one after the intro, the
        // team-mate on the last frame it was followed.
        float ownGap = 0.0f, mateGap = -1.0f;
        const auto gap = [manager](const ClientBattleObject& o) {
            return std::hypot(manager->cameraFocus[0] - static_cast<float>(o.x) * 0.16f,
                              manager->cameraFocus[1] - static_cast<float>(o.y) * 0.12f);
        };
        for (int frame = 0; frame < 1200 && !mode.localBattle->done; ++frame) {
            time += 0.05f;
            mode.update(time, 0.05f);
            if (const ClientCharacterObject* own = state.getLocalCharacter(); own != nullptr) {
                if (state.displayTick > 100) {
                    ownGap = std::max(ownGap, gap(*own));
                }
                EXPECT_TRUE(manager->worldColourLit(state)) << c.gameMode;
                continue;
            }
            if (state.displayTick <= 100 || state.currentSet == nullptr) {
                continue;
            }
            ++fallenFrames;
            if (state.currentSet->running && !state.overFlag) {
                dimmedFrames += manager->worldColourLit(state) ? 0 : 1;
            }
            bool ownPlayersObject = false;
            const ClientBattleObject* target = manager->findSpectatorTarget(ownPlayersObject);
            if (target == nullptr) {
                continue;
            }
            ++looked;
            if (ownPlayersObject) {
                EXPECT_EQ(target->kind(), ClientBattleObject::kAreaEffect);
                EXPECT_EQ(target->ownerIndex, state.localPlayerIndex);
            } else {
                EXPECT_EQ(target->kind(), ClientBattleObject::kCharacter);
                EXPECT_EQ(target->team, state.localTeam);
                EXPECT_NE(target->ownerIndex, state.localPlayerIndex);
                EXPECT_TRUE(target->isAlive());
                mateGap = gap(*target);
            }
        }
        ASSERT_GT(fallenFrames, 0) << c.gameMode;
        EXPECT_GT(dimmedFrames, 0) << c.gameMode;
        EXPECT_EQ(looked > 0, c.looksAtSomeone) << c.gameMode;
        if (c.looksAtSomeone && manager->teamMateTargetFrames > 0) {
            EXPECT_GE(mateGap, 0.0f);
            EXPECT_LE(mateGap, ownGap + 48.0f) << "the team-mate is followed as the own character was";
        }
        EXPECT_EQ(manager->teamMateTargetFrames + manager->ownObjectTargetFrames > 0, c.looksAtSomeone)
            << c.gameMode;
        mode.leave();
    }
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

// The closing zone's border passes on a 12 x 12 arena with a band two tiles wide: the edge pass lays every
// other tile of the band's innermost ring, the band pass a sparse spread of the outer tiles on even rows,
// and neither reaches past the window or into the safe middle.
TEST(BorderEffectsTest, ThePassesLayTheirTilesOnTheBandAndItsInnerRingOnly) {
    constexpr int32_t kSize = 12;
    const auto inBand = [](const std::array<int32_t, 2>& t, int32_t band) {
        return t[0] < band || t[0] > kSize - 1 - band || t[1] < band || t[1] > kSize - 1 - band;
    };
    const auto onRing = [](const std::array<int32_t, 2>& t) {
        const bool side = t[0] == 1 || t[0] == kSize - 2, end = t[1] == 1 || t[1] == kSize - 2;
        return (side && t[1] >= 1 && t[1] <= kSize - 2) || (end && t[0] >= 1 && t[0] <= kSize - 2);
    };
    const ClientBattleManager::TileWindow whole{0, kSize - 1, 0, kSize - 1};
    std::vector<std::array<int32_t, 2>> tiles;
    for (const int32_t counter : {0, 1}) {
        ClientBattleManager::borderTiles(kSize, kSize, 2, 2, whole, counter, true, tiles);
        EXPECT_EQ(tiles.size(), 18u) << "half of the 36 ring tiles, counter " << counter;
        for (const auto& t : tiles) {
            EXPECT_TRUE(onRing(t)) << t[0] << "," << t[1];
            EXPECT_EQ((t[0] + t[1] + counter) % 2, 0);
        }
    }
    for (const int32_t counter : {0, 2, 4}) {
        ClientBattleManager::borderTiles(kSize, kSize, 2, 2, whole, counter, false, tiles);
        EXPECT_FALSE(tiles.empty()) << counter;
        for (const auto& t : tiles) {
            EXPECT_TRUE(inBand(t, 2) && !onRing(t)) << t[0] << "," << t[1];
            EXPECT_EQ(t[1] % 2, 0);
            EXPECT_EQ((t[0] + t[1] + counter) % 6, 0);
        }
    }
    // Only the window's tiles: its left half.
    ClientBattleManager::borderTiles(kSize, kSize, 2, 2, {0, 5, 0, kSize - 1}, 0, true, tiles);
    EXPECT_FALSE(tiles.empty());
    for (const auto& t : tiles) {
        EXPECT_LE(t[0], 5);
    }
    // No band, or a band over the whole arena (no ring inside it), or a window off the map: nothing.
    ClientBattleManager::borderTiles(kSize, kSize, 0, 0, whole, 0, false, tiles);
    EXPECT_TRUE(tiles.empty());
    ClientBattleManager::borderTiles(kSize, kSize, 7, 7, whole, 0, true, tiles);
    EXPECT_TRUE(tiles.empty());
    ClientBattleManager::borderTiles(kSize, kSize, 2, 2, {20, 30, -9, -1}, 0, true, tiles);
    EXPECT_TRUE(tiles.empty());
    // A window that the safe middle (columns and rows 2..9) holds whole sees no band; one more row or
    // column on any side reaches the ring.
    const struct {
        const char* what;
        ClientBattleManager::TileWindow window;
        bool any;
    } windows[] = {
        {"the whole safe middle", {2, 9, 2, 9}, false},
        {"a corner of it", {2, 4, 7, 9}, false},
        {"one column more at the left", {1, 9, 2, 9}, true},
        {"one column more at the right", {2, 10, 2, 9}, true},
        {"one row more at the top", {2, 9, 1, 9}, true},
        {"one row more at the bottom", {2, 9, 2, 10}, true},
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.what);
        ClientBattleManager::borderTiles(kSize, kSize, 2, 2, w.window, 0, true, tiles);
        EXPECT_EQ(!tiles.empty(), w.any);
        for (const auto& t : tiles) {
            EXPECT_TRUE(onRing(t)) << t[0] << "," << t[1];
        }
    }
}

// A survival battle on the device: no cloud rises before the zone starts closing (tick 540), and the
// passes run once it does, inside the tile window around the camera.
TEST_F(SurvivalEndTest, TheBorderCloudsStartWithTheClosingZone) {
    LocalBattleOptions options;
    options.mode = 6;
    options.seed = 0; // a battle that lasts beyond the closing of the zone
    BattleMode mode;
    mode.enter();
    ASSERT_TRUE(mode.createLocalBattle(options));
    ASSERT_TRUE(mode.loadUntilReady());
    ClientBattleManager* manager = getClientBattleManager();
    ASSERT_NE(manager, nullptr);
    ClientBattleState& state = *mode.battleState;
    float time = 0.0f;
    int32_t effectsBeforeZone = -1;
    for (int frame = 0; frame < 1200 && !mode.localBattle->done && state.displayTick < 660; ++frame) {
        time += 0.05f;
        mode.update(time, 0.05f);
        if (state.displayTick < 540) {
            effectsBeforeZone = manager->borderBandEffects + manager->borderEdgeEffects;
        }
        ClientBattleManager::TileWindow window;
        ASSERT_TRUE(manager->visibleTileWindow(window));
        EXPECT_LE(window.firstColumn, window.lastColumn);
        EXPECT_LE(window.firstRow, window.lastRow);
    }
    EXPECT_EQ(effectsBeforeZone, 0);
    EXPECT_GT(manager->borderEdgeEffects, 0);
    EXPECT_GT(manager->borderCounterB, 0);
    mode.leave();
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

// At the start each team's spawn tiles get their mark, the other team's in the enemy colour; the modes
// without two starting sides mark none.
TEST_F(SurvivalEndTest, TheTeamSpawnTilesAreMarkedAtTheStartInTheModesThatShowThem) {
    for (const int32_t gameMode : {1, 6, 9}) {
        LocalBattleOptions options;
        options.mode = gameMode;
        options.seed = 4;
        BattleMode mode;
        mode.enter();
        ASSERT_TRUE(mode.createLocalBattle(options)) << gameMode;
        ASSERT_TRUE(mode.loadUntilReady()) << gameMode;
        ClientBattleManager* manager = getClientBattleManager();
        ASSERT_NE(manager, nullptr);
        const TileMap* map = mode.arenaMap();
        ASSERT_NE(map, nullptr);
        int32_t own = 0, other = 0;
        const int32_t localTeam = mode.battleState->getLocalTeam();
        for (int32_t r = 0; r < map->layout().height(); ++r) {
            for (int32_t c = 0; c < map->layout().width(); ++c) {
                const int32_t symbol = map->layout().symbolAt(c, r);
                own += (symbol == '1' && localTeam == 0) || (symbol == '2' && localTeam == 1) ? 1 : 0;
                other += (symbol == '1' && localTeam != 0) || (symbol == '2' && localTeam != 1) ? 1 : 0;
            }
        }
        if (ClientBattleManager::modeShowsSpawnDecorations(gameMode)) {
            ASSERT_GT(own + other, 0) << "the arena of mode " << gameMode << " has spawn tiles";
            EXPECT_EQ(manager->decorationsPlaced, own + other) << gameMode;
            EXPECT_EQ(manager->enemyDecorations, other) << gameMode;
        } else {
            EXPECT_EQ(manager->decorationsPlaced, 0) << gameMode;
        }
        EXPECT_EQ(ClientBattleManager::modeShowsSpawnDecorations(gameMode), gameMode == 1) << gameMode;
        mode.leave();
    }
    // Outside the table, nothing.
    EXPECT_FALSE(ClientBattleManager::modeShowsSpawnDecorations(-1));
    EXPECT_FALSE(ClientBattleManager::modeShowsSpawnDecorations(31));
    EXPECT_FALSE(ClientBattleManager::modeShowsSpawnDecorations(28));
}

TEST_F(SurvivalEndTest, ATeamMatesKind2ObjectOfRowKind9HoldsTheTeamSurvivalEnd) {
    LocalBattleOptions options;
    options.mode = 9;
    options.seed = 4;
    for (int32_t tick = 80; tick < 400; tick += 2) {
        options.debugCommands.push_back({tick, 40, 0});
    }
    BattleMode mode;
    mode.enter();
    ASSERT_TRUE(mode.createLocalBattle(options));
    ASSERT_TRUE(mode.loadUntilReady());
    ClientBattleManager* manager = getClientBattleManager();
    ASSERT_NE(manager, nullptr);
    ClientBattleState& state = *mode.battleState;
    manager->introCountdownEnabled = true;
    // The frames run with the end held back until the own character is down and the countdown is over.
    float time = 0.0f;
    for (int frame = 0; frame < 4000 && (state.getLocalCharacter() != nullptr || manager->introTimeLeft() > -3.0f ||
                                         state.displayTick <= 100);
         ++frame) {
        manager->localEndSent = true;
        time += 0.05f;
        mode.update(time, 0.05f);
    }
    ASSERT_EQ(state.getLocalCharacter(), nullptr);
    ASSERT_NE(state.currentSet, nullptr);
    manager->localEndSent = false;
    mode.localBattle->done = false;
    for (const auto& entry : state.players) {
        if (entry != nullptr && entry->index != state.localPlayerIndex && entry->team == state.localTeam) {
            entry->present = false; // no team-mate entry is in any more
        }
    }
    if (const BattlePlayerEntry* own = state.player(state.localPlayerIndex); own != nullptr) {
        ASSERT_FALSE(own->alive);
    }
    // A team-mate's kind-2 object of row kind 9 (an area row's type code) keeps the team in.
    ObjectRow keeper;
    keeper.kind = 9;
    auto object = std::make_unique<ClientGameObjectType2>();
    object->objectRow = &keeper;
    object->team = state.localTeam;
    state.currentSet->objects.push_back(std::move(object));
    EXPECT_FALSE(manager->endDeviceSurvivalBattle());
    EXPECT_FALSE(manager->localEndSent);
    // The other team's does not.
    state.currentSet->objects.back()->team = state.localTeam == 0 ? 1 : 0;
    EXPECT_TRUE(manager->endDeviceSurvivalBattle());
    EXPECT_TRUE(manager->localEndSent);
    state.currentSet->objects.pop_back();
    mode.leave();
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

// A character record placed in a one-object snapshot of the given tick.
BattleSnapshot characterSnapshot(const ObjectRow& row, int32_t x, std::vector<AbilitySlotRecord> slots = {},
                                 int32_t score = 0) {
    BattleSnapshot s;
    ObjectRecord record;
    record.id = 1000001;
    record.objectType = 0;
    record.row = &row;
    record.common.x = x;
    record.common.y = 900;
    record.character.hitPoints = 100;
    record.character.score = score;
    record.character.slots = std::move(slots);
    s.objects.push_back(record);
    return s;
}

// The records carry no charge: the client follows it from the character's place in each snapshot tick, a
// tick up while it stands and down while it moves, between 0 and the row's charge time; a tick decoded
// again changes nothing and a gap of several ticks counts them all.
TEST(CharacterRecordFieldsTest, TheChargeFollowsTheCharactersMovesFromTickToTick) {
    ObjectRow row;
    row.globalId = 16000001;
    row.speed = 600;
    row.chargeTicks = 3;
    struct Step {
        int32_t tick, x;
        int32_t progress;
        bool side;
    };
    const Step steps[] = {{1, 1000, 1, false}, {2, 1000, 2, false}, {2, 1000, 2, false}, {3, 1000, 3, false},
                          {4, 1000, 3, false}, {5, 1300, 2, true},  {8, 1600, 0, true},  {9, 1600, 1, false}};
    ObjectSet set;
    for (const Step& step : steps) {
        set.fill(characterSnapshot(row, step.x), step.tick);
        auto* character = asCharacter(set.objects.at(0).get());
        ASSERT_NE(character, nullptr);
        EXPECT_EQ(character->chargeProgress, step.progress) << "tick " << step.tick;
        EXPECT_EQ(character->chargeSide, step.side) << "tick " << step.tick;
    }
    ObjectRow still = row;
    still.chargeTicks = 0; // a row that does not charge shows none
    ObjectSet other;
    other.fill(characterSnapshot(still, 1000), 1);
    EXPECT_EQ(asCharacter(other.objects.at(0).get())->chargeProgress, 0);
}

// A damage boost shows as the aura from the tick its boosting ability begins to run until the ability's
// status time has passed, one level per boost running; an ability of another status shows none. A start is
// the slot's active time rising, or its charge falling: an attack's use is over within its tick, so only
// the charge it spent tells of it.
TEST(CharacterRecordFieldsTest, TheAuraLastsTheBoostingAbilitysStatusTime) {
    ObjectRow row;
    row.globalId = 16000001;
    row.speed = 600;
    row.abilities[0].globalId = 20000007;
    row.abilities[0].statusKind = 2;
    row.abilities[0].statusTimeMs = 200; // four ticks
    row.abilities[1].globalId = 20000008;
    row.abilities[1].statusKind = 9;
    row.abilities[1].statusTimeMs = 5000;
    struct Step {
        int32_t tick, mainActive, mainCharge, superActive;
        int32_t aura;
    };
    // The main ability boosts for four ticks from each start; starts overlap. From tick 20 its uses show
    // only as spent charge (a refill starts nothing).
    const Step steps[] = {{1, 0, 3000, 0, 0},  {2, 5, 3000, 4, 1},  {3, 5, 3000, 4, 1},  {5, 0, 3000, 4, 1},
                          {6, 0, 3000, 0, 0},  {7, 3, 3000, 0, 1},  {12, 3, 3000, 0, 0}, {13, 6, 3000, 0, 1},
                          {14, 8, 3000, 0, 2}, {17, 5, 3000, 0, 1}, {20, 0, 2000, 0, 1}, {21, 0, 1000, 0, 2},
                          {22, 0, 1500, 0, 2}, {25, 0, 2500, 0, 0}};
    ObjectSet set;
    for (const Step& step : steps) {
        std::vector<AbilitySlotRecord> slots(2);
        slots[0].activeTime = step.mainActive;
        slots[0].charge = step.mainCharge;
        slots[1].activeTime = step.superActive;
        set.fill(characterSnapshot(row, 1000, slots), step.tick);
        EXPECT_EQ(asCharacter(set.objects.at(0).get())->auraLevel, step.aura) << "tick " << step.tick;
    }
}

// A snapshot without paths leaves each character's path as the last one with paths gave it.
TEST(CharacterRecordFieldsTest, ASnapshotWithoutPathsKeepsThePaths) {
    ObjectRow row;
    row.globalId = 16000001;
    const struct {
        bool paths;
        std::vector<IntPoint> path;
        size_t kept;
    } steps[] = {{true, {{300, 300}, {600, 300}}, 2}, {false, {}, 2}, {true, {}, 0}};
    ObjectSet set;
    int32_t tick = 1;
    for (const auto& step : steps) {
        BattleSnapshot s = characterSnapshot(row, 1000);
        s.paths = step.paths;
        s.objects[0].path = step.path;
        set.fill(s, tick++);
        EXPECT_EQ(asCharacter(set.objects.at(0).get())->pathPoints.size(), step.kept) << "tick " << tick - 1;
    }
}

// A player character's upgrades are its score in the kill-count modes (its owner's streak, which each
// upgrade raises); elsewhere, and for other kinds of character, none.
TEST(CharacterRecordFieldsTest, TheUpgradesAreThePlayerCharactersScoreInTheKillCountModes) {
    struct Case {
        int32_t mode, rowKind, score;
        int32_t upgrades;
    };
    const Case cases[] = {{6, 0, 4, 4}, {9, 0, 2, 2}, {10, 0, 1, 1}, {14, 0, 300, 127},
                          {0, 0, 4, 0}, {3, 0, 4, 0}, {6, 1, 4, 0}};
    for (const Case& c : cases) {
        ObjectRow row;
        row.globalId = 16000001;
        row.kind = c.rowKind;
        ObjectSet set;
        ObjectSet::DecodeContext context;
        context.gameMode = c.mode;
        set.fill(characterSnapshot(row, 1000, {}, c.score), 1, nullptr, context);
        EXPECT_EQ(asCharacter(set.objects.at(0).get())->upgradeCount, c.upgrades) << "mode " << c.mode;
    }
}

} // namespace
} // namespace ql::test
