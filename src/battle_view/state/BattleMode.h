#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "app/Mode.h"
#include "battle/BattleReplay.h"
#include "battle/BattleSnapshot.h"
#include "battle/LocalBattle.h"
#include "battle_view/state/AbilityHud.h"
#include "battle_view/state/ClientBattleState.h"
#include "battle_view/state/DeviceBattleSetup.h"
#include "battle_view/state/LocalSnapshotSink.h"
#include "battle_view/state/SnapshotAssembler.h"
#include "net/Message.h"
#include "ui/MovieClip.h"

// The battle mode (mode kind 5): owns the client battle state, the battle on the device when there is
// one, the input sender with its link, and the client battle manager that drives the battle screen.
//
// Loading runs through states 0 → 1 → 4 → 5 → 6 → 7: it waits for the battle's setup (a device battle
// created, or an online start taken), then queues the files of every player's character and of the
// arena's tiles into the battle's load batch (BattleResources) and waits until they are loaded, then for
// the battle data, then creates and starts the manager. The battle's own clips and sounds are released
// from the registry when the mode goes. Once
// ready, every frame advances the state's playback, and in a device battle runs exactly one simulation
// tick when one or more are due (`Battle::runTicks(1)`): its snapshot reaches the state through the device
// snapshot sink as a 24109 message, exactly as an online snapshot does. Online, the snapshots come from the
// real-time datagram channel (or the server's connection) through `receiveSnapshot`, and every accepted one
// acknowledges the player's inputs. Main thread only.

namespace ql {

class Battle;
class BattleInputQueue;
class BattleInputSender;
class BattleLink;
class CatalogueMessage;
class ClientBattleManager;
class ResourceLoadBatch;
class ModeManager;
class TileMap;
class ObjectRowCache;
class Table23Data;

// The gadget entry of a character (a table-23 row of that character with a gadget type, not disabled; the
// first in the table), or null.
const Table23Data* findCharacterGadgetRow(const GameData* character);
// The loadout's perk carries the gadget of the row: its kind by the row's type, its uses, full value, mode
// and, with the battle's rows, the shot it names; and the row itself. A null row, or one of a type the
// battle does not know, takes the gadget away.
void giveLoadoutGadget(Loadout& loadout, const Table23Data* row, ObjectRowCache* rows = nullptr);
// Every loadout of the player carries its character's gadget (the local player of a battle on the device),
// and the player's gadget is made anew.
void giveCharacterGadgets(BattlePlayer& player, ObjectRowCache* rows = nullptr);

// Whether a battle is shown from the far end: the local team is the second one (team 1), outside the
// game modes whose arena every player sees the same way (isUnmirroredMode).
bool isMirroredView(int32_t localTeam, int32_t gameMode);

// An object the battle presentation hangs on the battle mode (owned by the mode): shut down, then deleted,
// when the mode goes.
class BattleAttachment {
public:
    virtual ~BattleAttachment() = default;
    virtual void shutdown() {}
};

class BattleMode final : public Mode {
public:
    static constexpr int32_t kReadyState = 7;
    static constexpr float kMaxFrameSeconds = 0.1f;
    static constexpr int32_t kNoticeMessageType = 22159;

    // The battle run on the device and what it gave.
    struct DeviceBattle {
        LocalBattleOptions options;
        LocalBattleResult result;
        LocalBattleSetup setup;
        int32_t tickLimit = 0;
        // The local result is decided (the end rules reported the end after a tick); the battle runs the
        // step that marks the end in it (its end statistics, its last snapshot) and is then done.
        bool outcomeDecided = false;
        bool endReported = false; // the end rules reported the end (the result counts as ended)
        bool done = false;
        Battle* battle() const { return setup.battle.get(); }
        // A replay that can be sought (viewer kind 2): the setup values the battle took, the commands it
        // applied, and the last battles a seek back replaced (the view may still hold their arena for a
        // frame; destroyed before the rows they point into).
        DeviceBattleSetup deviceSetup;
        BattleReplayLog replayLog;
        std::vector<std::unique_ptr<Battle>> retired;
    };

    explicit BattleMode(ModeManager* manager = nullptr);
    ~BattleMode() override;

    // Registers the mode class of kind 5 with the mode manager, and the transition overlay's test of a
    // waiting battle (isBattleWaiting of the current manager).
    static void registerMode();
    // The manager's current mode is a battle whose state waits (a watched battle, viewer kind 1).
    static bool isBattleWaiting(const ModeManager* modes);

    // Builds the battle on the device (the options' seed, mode and bots) and marks the setup and the
    // battle data ready; false with a reason in `localBattle->result.error` when it cannot start.
    // The setup's values then go to the battle: its flag, start value and list, level setting and test
    // flag, the local player's level and name (a named opponent in a battle of kind 2), the modifiers.
    bool createLocalBattle(const LocalBattleOptions& options, const DeviceBattleSetup& setup = DeviceBattleSetup());
    // An online battle's start: the setup of the local player and the battle data are there. arena: the
    // battle's arena and player slots built from the setup (the mode keeps it: the snapshots are read
    // against its map).
    void startOnlineBattle(int32_t gameMode, int32_t localPlayerIndex, int32_t localTeam,
                           std::unique_ptr<LocalBattleSetup> arena);
    // The real-time channel of an online battle (see BattleLink::openChannel).
    bool openRealtimeChannel(const String& host, int32_t port, const uint8_t* token, const uint8_t* cipherSettings);

    void enter() override;
    void leave() override;
    bool isReady() const override { return state == kReadyState; }
    bool canShow() const override { return battleState != nullptr && battleState->displayReady; }
    void loadStep(float dt) override;
    float getLoadProgress() const override;
    String getName() const override { return String("battle"); }
    void update(float time, float dt) override;
    bool isPlayMode() const override { return true; }
    int32_t battleGameModeKind() const override { return battleState != nullptr ? battleState->gameMode : -1; }
    // The player state the battle state was given at enter (see heldPlayerState).
    const PlayerState* battlePlayerState() const override;
    // The player state the game holds for the home (the session's), or null.
    static const PlayerState* heldPlayerState();
    int32_t activityBattleState() const override { return state; }
    bool battleOutcomeDecided() const override { return battleState != nullptr && battleState->isBattleOver(); }
    bool runsOnDevice() const override { return battleState != nullptr && battleState->isLocalBattle; }
    // The battle state's listener slot (the battle manager attaches itself there).
    LogicListenerSlot* logicListenerSlot() override;
    // The battle's update advances the popups with the battle's frame time.
    bool updatesPopups() const override { return true; }
    // Passed on to the battle manager when it exists.
    void notifyController() override;
    void onTouch1(int touchId) override;
    void onTouch2(int touchId) override;
    // A moved touch goes to the battle manager's touch handling first.
    void onTouchMovedAt(const TouchEvent& event) override;
    // Began and ended touches with their points go to the battle manager's controls too.
    void onTouchBeganAt(const TouchEvent& event) override;
    void onTouchEndedAt(const TouchEvent& event) override;
    void onTouch3(int touchId) override;
    void onTouchCancelled(int touchId) override;
    // Loading steps until ready; false when it cannot get there in maxSteps (no setup, or no data).
    bool loadUntilReady(int maxSteps = 16);

    // A received snapshot message (online): parts are joined first; true when the state took the whole
    // snapshot, which then acknowledges inputs. A refused or dropped message is deleted.
    bool receiveSnapshot(std::unique_ptr<Message24109> message);
    // Queues one of the player's inputs through the input queue (its tick is the shown tick); false while
    // no battle is ready or when the queue dropped it.
    bool addInput(BattleInputCommand input);
    // The gadget button (kind 8 with inputDirection), an emote or mute choice (kind 9), a pin with the own
    // character's facing (kind 15; nothing without an own character).
    bool queueDirectionInput();
    bool queueChoiceInput(int32_t value);
    bool sendFacingInput(int32_t value);
    // The direction of a gadget input: the own character's facing as (sin a, sin (a - 90)) x 1024; (0, 0)
    // without an own character.
    void inputDirection(int32_t& x, int32_t& y) const;

    // Makes the battle on the device (made, not yet stepped) a replay watched with viewer kind 2: the
    // battle is played through once unseen to learn its last tick (`replayEndTick`), then shown from its
    // start. False without a fresh device battle.
    bool startReplay();
    // A watched replay run on the device (viewer kind 2): its seek inputs are answered here, not applied.
    bool isSoughtReplay() const;
    // The commands the device battle took for player before the step of tick: kept for a seek back when
    // the battle is a replay.
    void recordDeviceCommands(int32_t tick, int32_t player, const std::vector<BattleInputCommand>& commands);
    // A seek input of a replay: taken up at the next frame (after the inputs went out).
    void requestDeviceSeek(int32_t targetTick) { pendingSeekTick_ = targetTick; }
    // Brings the replay's battle to the target tick: forward by stepping it, back by running it again from
    // its start; the snapshots go on from there and the view shows the sought tick. False outside a replay,
    // after the battle ended, or when it cannot be built again.
    bool seekDeviceBattle(int32_t targetTick);
    int32_t seeksAnswered = 0;
    int32_t seeksBack = 0;
    int32_t lastSeekTick = -1; // the tick the last answered seek reached

    // The leave request the exit routine is asked to send: 14109 (a battle on the device), 14108 (back to
    // the home; asked for by the result popups), or the service-27 exit 14101 with its optional byte.
    enum class LeaveRequest { kDeviceBattle, kHome, kExit };
    static constexpr int32_t kLeaveDeviceBattleType = 14109;
    static constexpr int32_t kLeaveToHomeType = 14108;
    static constexpr int32_t kExitType = 14101;
    // The message that tells the server the player left the battle (the exit's second flag the option);
    // null when the catalogue lacks it.
    static MessagePtr makeLeaveMessage(LeaveRequest request, bool option = false);
    // 14109 for a battle run on the device, else 14101.
    static MessagePtr makeLeaveMessage(bool deviceBattle = true, bool option = false) {
        return makeLeaveMessage(deviceBattle ? LeaveRequest::kDeviceBattle : LeaveRequest::kExit, option);
    }
    // Leaves the battle for the home: the pending mode becomes the home, the input link closes and the
    // leave message goes out (14109 on the device, else 14101; or the request asked for). Acts once.
    void leaveBattle();
    void leaveBattle(LeaveRequest request, bool option = false);
    // What the result popups' leave sends: 14109 for a battle on the device, else the leave to the home
    // (14108) when the mode's kind is 1 or 2, else the exit (14101).
    static LeaveRequest leaveRequestFor(bool deviceBattle, int32_t modeKind);
    // Leaves a watched battle for the home: as leaveBattle, but the one message that goes out is 14107
    // (the watcher's leave); the player's leave (14101/14109) is never sent for it. Acts once; false when
    // the battle was left already.
    bool leaveWatchedBattle();
    static constexpr int32_t kWatchedLeaveType = 14107;
    // Sends the battle's one leave message (nothing when it went already).
    void sendLeaveMessage();
    void sendLeaveMessage(LeaveRequest request, bool option = false);
    // Tells the server how a battle on the device went (14110: the outcome, the local team, the placing in
    // the modes ranked by placing, and one entry per player); once, never for the first practice battle.
    // False when nothing was sent.
    bool sendBattleReport();
    // The 14110 report of the battle on the device as it stands (null without one, or without the message
    // kind); sendBattleReport sends it.
    std::unique_ptr<CatalogueMessage, MessageDeleter> makeBattleReport() const;

    // The local player's placing when the battle on the device ends: 1 + the other players (mode 6) or
    // other teams (mode 9) still in the battle.
    int32_t survivalPlacing() const;
    int32_t teamSurvivalPlacing() const;

    void setStopped(bool stopped);
    // Keeps a copy of a server notice (22159), replacing the previous one; for codes 5 and 6 its text
    // becomes the battle's notice text.
    void keepNotice(const Message& notice);
    const Message* keptNotice() const { return keptNotice_.get(); }
    // Hands the kept notice over (the battle result popup takes it); null when none is kept.
    MessagePtr takeNotice() { return std::move(keptNotice_); }
    const String& noticeText() const { return noticeText_; }
    // The outcome is decided (see ClientBattleState::battleOutcome).
    bool isFinished() const { return battleState != nullptr && battleState->battleOutcome != -1; }
    // The outcome the server's battle result names (0 the local side won, 1 the other side, 2 neither): a
    // battle whose outcome is still undecided takes it; a decided one, or a negative value, changes nothing.
    void onResultOutcome(int32_t outcome);
    LocalSnapshotSink& snapshotSink() { return sink_; }
    const LocalSnapshotSink& snapshotSink() const { return sink_; }
    Battle* deviceBattle() const { return localBattle != nullptr ? localBattle->battle() : nullptr; }
    // The arena the snapshots are read against: the device battle's, or the online battle's set-up.
    const TileMap* arenaMap() const;
    // The rows the snapshots are read with (the projectile rows of the aimed attacks among them); null before
    // the battle's data is set up.
    ObjectRowCache* decodeRows() const { return decodeRows_.get(); }
    // The arena map the view keeps itself (an online battle's); null in a device battle, whose map is the
    // simulation's.
    TileMap* clientMap();
    BattleLink& link() { return *link_; }
    ModeManager* modeManager() const { return manager_; }

    // Told of every snapshot the state accepted (a replay recorder, a diagnostic), before playback.
    std::function<void(const Message24109&)> snapshotObserver;

    int32_t state = 0;
    std::unique_ptr<ClientBattleManager> controller;
    float speed = 1.0f;
    std::unique_ptr<ClientBattleState> battleState;
    // The player's ability slots as the battle HUD shows them, from the shown snapshot each frame.
    AbilityHud abilityHud;
    std::unique_ptr<DeviceBattle> localBattle;
    std::unique_ptr<BattleInputSender> inputSender;
    // The battle's files; resourceTotal is what the progress counts against.
    std::unique_ptr<ResourceLoadBatch> loadBatch;
    int32_t resourceTotal = 0;
    // The rows every battle plays by name that the data has, and the paths they added (preloadBattleCommon).
    int32_t commonRowsFound = 0;
    int32_t commonRowFiles = 0;
    std::unique_ptr<BattleInputQueue> inputQueue;
    bool logicStopped = false;
    bool controllerEntered = false;
    bool battleDataReady = false;
    bool leaveSent = false;
    bool reportSent = false;
    // 0 an online battle; 1 the first practice battle on the device (no report), 2 any other on the device.
    int32_t deviceBattleKind = 0;
    // Decided when the battle starts: the local team plays from the far end of the arena, so the view is
    // shown turned round (see isMirroredView).
    bool mirroredView = false;
    float timeInMode = 0.0f;
    // A guided battle asked for the platform's player sign-in (once per mode; the sign-in itself once per
    // process).
    bool gameCenterAsked = false;
    // The platform's game-player authentication was asked for by this battle (game mode kGameCenterMode).
    static constexpr int32_t kGameCenterMode = 5;
    bool authStarted = false;
    // A clip the battle shows over its screen (owned; deleted with the mode).
    std::unique_ptr<MovieClip> extraClip;
    // Set by the battle presentation; shut down and deleted with the mode.
    std::unique_ptr<BattleAttachment> attachment;

private:
    void stepDeviceBattle(float step);
    // Completes finished loads (at most 100 ms) and tells whether the battle's batch is done.
    bool finishLoads();
    void queueBattleContentFiles();
    void releaseBattleFiles();
    void useSnapshotLayout(SnapshotLayout layout);
    bool decodeSnapshot(const Message24109& message, ObjectSet& set, bool apply);
    // The state's player entries from the battle's players (setup), or their values now (refresh).
    void takeBattlePlayers(const Battle& battle, bool refresh);
    void decideLocalOutcome();
    // The result and the players' values are taken from the battle; it is done once it has run the step
    // that marks its end (or reached its tick limit).
    void finishLocalBattle();
    void applyDeviceSetup(Battle& battle, const DeviceBattleSetup& setup);
    // The arena's location, map settings and (for a layout made on the device) map data.
    void takeBattleLocation(const Battle& battle);
    void askForPlayerSignIn();
    void updatePopups(float step);

    ModeManager* manager_;
    int32_t pendingSeekTick_ = -1;
    int32_t lastInputTick_ = 0; // acknowledged ticks start at 0: the first input takes tick 1 or later
    LocalSnapshotSink sink_;
    SnapshotAssembler snapshotParts_;
    std::unique_ptr<BattleLink> link_;
    std::unique_ptr<LocalBattleSetup> arena_;
    SnapshotLayout layout_;
    std::unique_ptr<ObjectRowCache> decodeRows_;
    MessagePtr keptNotice_;
    String noticeText_;
};

} // namespace ql
