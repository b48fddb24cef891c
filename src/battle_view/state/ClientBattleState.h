#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "app/LogicListener.h"
#include "battle_view/state/ObjectSet.h"
#include "battle_view/state/OwnCharacterObject.h"

// The client's view of one battle: the buffer of received snapshot messages (at most five, in tick order),
// the playback clock that runs 55 ms behind the newest snapshot, the three decoded object sets (the one
// shown, and the earlier and later snapshots it is blended from) and the outcome. Online the snapshots come
// from the server; a battle run on the device hands its snapshots in through the same message type.
// Main thread only.

namespace ql {

class PathFinder;
class TileMap;

class Message24109;

class ClientBattleState {
public:
    // The battle presentation's listener (the battle manager while it is entered).
    LogicListenerSlot listenerSlot;

    static constexpr int32_t kMaxSnapshots = 5;
    static constexpr int32_t kJumpTicks = 20;        // a gap this large (either way) empties the buffer
    static constexpr float kStallSeconds = 0.5f;
    static constexpr int32_t kTickMs = 50;
    static constexpr int32_t kPlaybackLagMs = 55;
    static constexpr int32_t kMaxTick = 1 << 24;    // about 9 days of ticks: larger ticks are refused

    // Decodes a buffered snapshot into a set; `apply` is true for the set that is shown (player entries,
    // scores, outcome). False: the snapshot is unusable and the set is left empty.
    using Decoder = std::function<bool(const Message24109&, ObjectSet&, bool apply)>;

    ClientBattleState();
    ~ClientBattleState();
    ClientBattleState(const ClientBattleState&) = delete;
    ClientBattleState& operator=(const ClientBattleState&) = delete;

    // Takes the message into the buffer; false when it is refused (older than the newest, a part of a
    // snapshot, or a tick out of range): a refused message is cleared and deleted here.
    bool addSnapshot(std::unique_ptr<Message24109> message);
    // Once a frame: elapsed is the battle mode's running time, dt the frame time (seconds).
    void update(float elapsed, float dt);

    void setDecoder(Decoder decoder) { decoder_ = std::move(decoder); }
    int32_t bufferedCount() const { return static_cast<int32_t>(snapshots.size()); }
    int32_t bufferedTick(int32_t index) const;
    int32_t newestTick() const { return snapshots.empty() ? -1 : bufferedTick(bufferedCount() - 1); }
    // Blend weight of the later snapshot this frame, thousandths.
    int32_t laterWeight() const { return laterWeight_; }
    bool isBattleOver() const { return battleOutcome != -1; }
    // A move order of the player: the own character's prediction starts walking it at the next frame.
    void setPendingMove(int32_t x, int32_t y);
    // An aim order of the own character (a pending move is dropped: the character stops to aim).
    void setAim(bool active, int32_t x, int32_t y);

    std::vector<std::unique_ptr<Message24109>> snapshots;
    std::unique_ptr<ObjectSet> currentSet;
    std::unique_ptr<ObjectSet> earlierSet;
    std::unique_ptr<ObjectSet> laterSet;
    int32_t displayTick = 0;
    int32_t tick = 0;
    bool isLocalBattle = false;
    bool hasSetup = false; // the battle's setup arrived (device battle created or online start taken)
    bool playing = false;
    bool pendingMove = false;
    int32_t clockOffsetMs = 0;
    float elapsedSeconds = 0.0f;
    int32_t playbackMs = 0;
    int32_t earlierSnapshotMs = 0;
    int32_t firstClockOffsetMs = -1;
    int32_t localPlayerIndex = -1;
    int32_t localTeam = -1;
    int32_t watchedPlayerIndex = -1;
    int32_t viewState = 0; // 1 and 2: the battle is watched (a replay, a spectator), not played
    int32_t ownObjectId = -1;
    int32_t followedObjectId = 0;
    bool pendingMoveTurn = true;
    int32_t battleOutcome = -1; // -1 not decided; 0 won, 1 lost, 2 a draw
    int32_t gameMode = 0;
    int32_t decodedEarlierTick = -1;
    int32_t decodedLaterTick = -1;
    int32_t snapshotValue = 0;
    bool snapshotFlag = false;
    int32_t lastSnapshotTick = -1;
    int32_t missedTicks = 0;
    int32_t jumpFromX = -1;
    int32_t jumpFromY = -1;
    float stallTimer = 0.0f;
    bool receiving = false;
    int32_t pendingMoveX = 0;
    int32_t pendingMoveY = 0;
    OwnCharacterObject ownCharacter; // the prediction of the own character

    // The arena's map the own character's moves are planned on (searched by a path finder of the view's
    // own, never the simulation's); null: straight moves.
    void setPathMap(TileMap* map);
    bool hasPathMap() const { return pathFinder_ != nullptr; }

private:
    void decodePair(const Message24109& earlier, const Message24109& later);
    void blend();
    void predictOwnCharacter(float dt);

    Decoder decoder_;
    int32_t laterWeight_ = 0;
    std::unique_ptr<PathFinder> pathFinder_;
};

} // namespace ql
