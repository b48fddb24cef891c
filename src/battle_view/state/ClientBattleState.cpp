/*
 * Holds back incoming battle snapshots and plays them a fixed lag behind the newest, so that
 * motion can be blended between two known states. addSnapshot fills a buffer ordered by tick;
 * update moves the playback clock, picks the two snapshots around it, and runs decodePair for a
 * new pair, then blend, then predictOwnCharacter, in that order. Three object sets are shared by
 * these steps: the earlier and later ones are only sources, while the current one is what is
 * shown. The remaining methods copy snapshot records into the player entries and answer questions
 * about mode, scores, outcome and the watched player.
 */
#include "battle_view/state/ClientBattleState.h"

#include "battle_view/hud/HudControls.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>

#include "battle/BattleSnapshot.h"
#include "battle/GameModes.h"
#include "battle_view/state/ClientBattleObject.h"
#include "battle/PathFinder.h"
#include "battle/TileMap.h"
#include "core/Log.h"
#include "core/String.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "data/rows/Table12Data.h"
#include "data/rows/Table15Data.h"
#include "data/rows/Table47Data.h"
#include "data/rows/Table48Data.h"
#include "home/PlayerState.h"
#include "net/BattleMessages.h"

namespace ql {

namespace {

// Linear mix of two values, with v as the later one's share in thousandths: 0 gives the earlier
// value, 1000 the later. The products are 64-bit, so large coordinates do not overflow.
int32_t blendValue(int32_t earlier, int32_t later, int32_t v) {
    // Equal ends must return early because the two divisions below truncate separately: 5 and 5 at
    // v = 500 would give 2 + 2 = 4, and an object at rest would shake.
    if (earlier == later) {
        return earlier;
    }
    const int64_t w = 1000 - v;
    return static_cast<int32_t>(static_cast<int64_t>(later) * v / 1000 + static_cast<int64_t>(earlier) * w / 1000);
}

// Clears the message before freeing it and leaves the caller's pointer null. A null message is
// accepted, so callers need no check of their own.
void discard(std::unique_ptr<Message24109>& message) {
    if (message != nullptr) {
        message->clear();
        message.reset();
    }
}

} // namespace

// All three sets exist from the start, so the decoding and blending code uses them without null
// checks.
ClientBattleState::ClientBattleState()
    : currentSet(std::make_unique<ObjectSet>()), earlierSet(std::make_unique<ObjectSet>()),
      laterSet(std::make_unique<ObjectSet>()) {}

ClientBattleState::~ClientBattleState() {
    for (auto& message : snapshots) {
        discard(message);
    }
}

void ClientBattleState::setAim(bool active, int32_t x, int32_t y) {
    // Any aim change drops a move that predictOwnCharacter has not taken up yet.
    pendingMove = false;
    ownCharacter.setAim(active, x, y);
}

void ClientBattleState::setPathMap(TileMap* map) {
    // ownCharacter holds bare pointers to the path finder and the map, so they are taken away
    // before the path finder is destroyed. A null or zero-width map leaves it without a grid.
    ownCharacter.setPathGrid(nullptr, nullptr);
    pathFinder_.reset();
    if (map != nullptr && map->width() > 0) {
        pathFinder_ = std::make_unique<PathFinder>(map);
        ownCharacter.setPathGrid(pathFinder_.get(), map);
    }
}

int32_t ClientBattleState::bufferedTick(int32_t index) const {
    if (index < 0 || index >= bufferedCount()) {
        return -1;
    }
    return snapshots[static_cast<size_t>(index)]->tick;
}

// Takes ownership of the message in every case and returns false when it was thrown away. The
// result for a later tick depends on its distance from the newest: a near one is appended, one
// kJumpTicks or more away, in either direction, restarts the buffer.
bool ClientBattleState::addSnapshot(std::unique_ptr<Message24109> message) {
    if (message == nullptr) {
        return false;
    }
    const int32_t b = message->tick;
    // A part of a snapshot is joined by the intake before it gets here; ticks outside the range would
    // overflow the clock arithmetic.
    if (message->isPart || b < 0 || b > kMaxTick) {
        discard(message);
        return false;
    }
    if (!snapshots.empty()) {
        const int32_t a = newestTick();
        if (std::abs(b - a) >= kJumpTicks) {
            // A jump means the old snapshots cannot be blended with the new one. A much lower tick
            // lands here too, and so starts a new run instead of being dropped as late.
            for (auto& old : snapshots) {
                discard(old);
            }
            snapshots.clear();
            // Set to the tick just before b so that the gap check at the end sees no missed ticks
            // across the jump.
            lastSnapshotTick = b - 1;
            // With playback stopped, starting from the new tick makes update wait until the newest
            // snapshot is kPlaybackLagMs beyond it, so a fresh reserve builds up first.
            playbackMs = b * kTickMs;
            stallTimer = kStallSeconds;
            playbackSpeed = 0.5f;
        } else {
            if (bufferedCount() > 2) {
                receiving = true;
            }
            // Late arrivals are dropped rather than sorted in, which keeps the buffer in rising
            // tick order; newestTick and the search for a following snapshot in update lean on
            // that.
            if (b < a) {
                discard(message);
                return false;
            }
            if (bufferedCount() >= kMaxSnapshots) {
                // A full buffer loses its oldest snapshot, so its size never passes kMaxSnapshots.
                discard(snapshots.front());
                snapshots.erase(snapshots.begin());
            }
        }
    }
    // Both values are read before the move below, which leaves message empty.
    snapshotValue = message->value4;
    snapshotFlag = message->flag;
    snapshots.push_back(std::move(message));
    const int32_t previous = lastSnapshotTick;
    lastSnapshotTick = b;
    if (previous < 0) {
        debugLog(String::format("battle: first snapshot, tick %d", b));
    } else if (b != previous + 1) {
        // Counts only the ticks skipped in between: 13 after 10 adds 13 - 10 - 1 = 2.
        missedTicks += b - previous - 1;
    }
    return true;
}

// Fills the three sets from one snapshot pair. The shown set is decoded from the earlier snapshot,
// and blend then shifts it towards the later one.
void ClientBattleState::decodePair(const Message24109& earlier, const Message24109& later) {
    // A snapshot that does not read (short, or not for this battle) leaves a view as it was: its objects
    // go only through a decode that leaves them out, which tells the listener of each.
    bool shownRead = false;
    if (decoder_) {
        // The later snapshot has to be decoded first, because the shots found in it are added to
        // the other two sets once those are decoded.
        const bool laterRead = decoder_(later, *laterSet, false);
        // Shots fired between the two snapshots are shown from where they were fired.
        std::vector<const ClientProjectileObject*> fired;
        for (const auto& object : laterSet->objects) {
            if (laterRead && object->kind() == ClientBattleObject::kProjectile &&
                static_cast<const ClientProjectileObject&>(*object).hasExtra) {
                fired.push_back(static_cast<const ClientProjectileObject*>(object.get()));
            }
        }
        const bool earlierRead = decoder_(earlier, *earlierSet, false);
        shownRead = decoder_(earlier, *currentSet, true);
        for (const ClientProjectileObject* shot : fired) {
            if (earlierRead) {
                // blend needs an object in all three sets. A shot present only in the later
                // snapshot would be skipped there, so it is added to the earlier and the shown set
                // as well.
                earlierSet->addFiredShot(*shot);
            }
            if (shownRead) {
                currentSet->addFiredShot(*shot);
            }
        }
    }
    // The shown decode's tick, two ids are the state's, 0 included (no character: dead, or a spectator). The
    // object the viewer's commands steer instead of its character (0: none) is the one followed.
    if (shownRead) {
        currentSet->tick = earlier.tick;
        ownObjectId = currentSet->ownObjectId;
        followedObjectId = currentSet->secondObjectId;
    }
    // Recorded even when a decode failed or no decoder is set, so update does not try the same
    // pair again on each call.
    decodedEarlierTick = earlier.tick;
    decodedLaterTick = later.tick;
}

namespace {

// The modes whose snapshots carry the battle's end tick.
bool sendsEndTick(int32_t mode) {
    static constexpr int32_t kEndTickModes[] = {0, 2, 5, 7, 8, 11, 16, 17, 19, 21, 22, 23, 25, 26, 27, 28, 29, 30};
    return std::find(std::begin(kEndTickModes), std::end(kEndTickModes), mode) != std::end(kEndTickModes);
}

// A running time or a cooldown: gone at once when the earlier one is out, the later one at once when it
// rose (a new use), else gliding down.
int32_t blendCountdown(int32_t earlier, int32_t later, int32_t v) {
    if (earlier == 0) {
        return 0;
    }
    return earlier < later ? later : blendValue(earlier, later, v);
}

// The shorter way round from the earlier angle to the later one (degrees, 0..359).
int32_t blendAngle(int32_t earlier, int32_t later, int32_t v) {
    int32_t e = ((earlier % 360) + 360) % 360;
    const int32_t l = ((later % 360) + 360) % 360;
    if (l - e > 180) {
        e += 360;
    } else if (e - l > 180) {
        e -= 360;
    }
    const int32_t blended = (l * v + e * (1000 - v)) / 1000;
    return ((blended % 360) + 360) % 360;
}

void blendCharacter(ClientCharacterObject& shown, const ClientCharacterObject& e, const ClientCharacterObject& l,
                    int32_t v, bool own) {
    if (own) {
        // Either snapshot is enough, so for the own character a special move shows from before its
        // start until after its end, by up to one snapshot gap.
        shown.specialMove = e.specialMove || l.specialMove;
    }
    // The three slot lists may differ in length, so the loop stops at the shortest.
    for (size_t s = 0; s < shown.abilitySlots.size() && s < e.abilitySlots.size() && s < l.abilitySlots.size(); ++s) {
        ClientAbilitySlot& slot = shown.abilitySlots[s];
        const ClientAbilitySlot& a = e.abilitySlots[s];
        const ClientAbilitySlot& b = l.abilitySlots[s];
        slot.valueA = blendCountdown(a.valueA, b.valueA, v);
        slot.valueB = blendCountdown(a.valueB, b.valueB, v);
        // A full charge stays full; a spent one drops at once; a filling one glides up.
        const int32_t full = ClientAbilitySlot(a.row).charge;
        slot.charge = a.charge == full ? full : (b.charge < a.charge ? b.charge : blendValue(a.charge, b.charge, v));
    }
}

} // namespace

// Writes blended values into the shown set and reads them from the earlier and later sets, which
// it leaves alone. It can therefore run many times for one decoded pair without errors adding up.
void ClientBattleState::blend() {
    const int32_t v = laterWeight_;
    for (auto& object : currentSet->objects) {
        const ClientBattleObject* e = earlierSet->find(object->id);
        const ClientBattleObject* l = laterSet->find(object->id);
        // An object missing from either side keeps the values it has. The kind comparison also
        // guards the static_casts below, since an id might stand for another kind of object in the
        // other snapshot.
        if (e == nullptr || l == nullptr || e->kind() != object->kind() || l->kind() != object->kind()) {
            continue;
        }
        object->x = blendValue(e->x, l->x, v);
        object->y = blendValue(e->y, l->y, v);
        object->z = blendValue(e->z, l->z, v);
        switch (object->kind()) {
        case ClientBattleObject::kCharacter:
            blendCharacter(static_cast<ClientCharacterObject&>(*object), static_cast<const ClientCharacterObject&>(*e),
                           static_cast<const ClientCharacterObject&>(*l), v, object->id == currentSet->ownObjectId);
            break;
        case ClientBattleObject::kAreaEffect: {
            // An area that follows the own character stays on the predicted character while it walks.
            const auto& area = static_cast<const ClientGameObjectType2&>(*object);
            // blend runs before predictOwnCharacter, so lastPlaced is still the position from
            // before this update's prediction step.
            if (area.linkValue != -1 && area.linkValue == currentSet->ownObjectId &&
                OwnCharacterObject::movementPredictionEnabled && ownCharacter.moveEndTick >= 0 &&
                displayTick <= ownCharacter.moveEndTick) {
                object->x = ownCharacter.lastPlaced.x;
                object->y = ownCharacter.lastPlaced.y;
                object->z = 0;
            }
            break;
        }
        case ClientBattleObject::kProjectile: {
            auto& shot = static_cast<ClientProjectileObject&>(*object);
            const auto& a = static_cast<const ClientProjectileObject&>(*e);
            const auto& b = static_cast<const ClientProjectileObject&>(*l);
            shot.flightProgress = blendValue(a.flightProgress, b.flightProgress, v);
            shot.displayAngle = blendAngle(a.angle, b.angle, v);
            break;
        }
        default: break;
        }
    }
    if (gameMode == 7 && earlierSet->hasModePoint && laterSet->hasModePoint) {
        currentSet->modePointX = blendValue(earlierSet->modePointX, laterSet->modePointX, v);
        currentSet->modePointY = blendValue(earlierSet->modePointY, laterSet->modePointY, v);
    }
}

// Only stores the target, and a second call replaces the first. predictOwnCharacter starts the
// move when it next gets as far as prediction.
void ClientBattleState::setPendingMove(int32_t x, int32_t y) {
    pendingMove = true;
    pendingMoveX = x;
    pendingMoveY = y;
}

// Replaces the blended position of the own character with a locally predicted one, so that it
// answers to input without waiting for the playback lag. It must follow blend, because it reads
// the blended position as the server's. The early exits are ordered: a dash wins over the end of
// the battle, which wins over a special move.
void ClientBattleState::predictOwnCharacter(float dt) {
    ClientCharacterObject* own = ownObjectId != 0 ? asCharacter(currentSet->find(ownObjectId)) : nullptr;
    if (!OwnCharacterObject::movementPredictionEnabled || own == nullptr || !own->isAlive()) {
        ownSpecialMove = false;
        return;
    }
    OwnCharacterObject& p = ownCharacter;
    p.serverX = own->x;
    p.serverY = own->y;
    p.speed = own->speed;
    p.specialMove = own->specialMove;
    p.isDashing = own->dashing;
    p.movementBlocked = own->movementBlocked;
    // A negative smoothedX marks a character that has no position yet, so it is put at the
    // server's place before any smoothing starts from it.
    if (p.smoothedX < 0.0f) {
        p.placeOwnCharacter(own->x, own->y);
    }
    // Moved by the battle itself: a dash, a special move met afresh (or still running since): the shown
    // character is where the snapshots put it.
    const auto snapToServer = [&] {
        p.placeOwnCharacter(own->x, own->y);
        p.snapPrediction(displayTick);
        p.aimOverride = false;
    };
    if (own->dashing) {
        snapToServer();
        ownSpecialMove = false;
        // A dash throws away the waiting move, while the special move branch below keeps it, so
        // that a tap made then can still start a move afterwards.
        pendingMove = false;
        return;
    }
    if (isBattleOver()) {
        p.battleOverEase();
        own->x = p.x;
        own->y = p.y;
        ownSpecialMove = own->specialMove;
        return;
    }
    // Entered when the special move first appears, and again on later calls for as long as
    // specialMoveSeen stays set. If that flag is cleared while the move still runs, ownSpecialMove
    // is already true and prediction takes over again.
    if (own->specialMove && (!ownSpecialMove || p.specialMoveSeen)) {
        p.specialMoveSeen = true;
        snapToServer();
        ownSpecialMove = true;
        return;
    }
    ownSpecialMove = own->specialMove;
    if (pendingMove) {
        pendingMove = false;
        p.startPredictedMove(pendingMoveX, pendingMoveY, true, displayTick);
    }
    p.predictionStep(displayTick, laterWeight_, dt);
    own->x = p.x;
    own->y = p.y;
}

// Takes the running time and the step since the last call, both in seconds. Playback is either
// running, with playbackMs derived from the clock, or stopped until enough snapshots are in
// reserve.
void ClientBattleState::update(float elapsed, float dt) {
    stallTimer = std::max(stallTimer - dt, 0.0f);
    elapsedSeconds = elapsed;
    // Below three snapshots only the timers move and the shown objects stay as they are.
    if (bufferedCount() < 3) {
        return;
    }
    const bool wasPlaying = playing;
    // Clamped before the cast, since converting a floating value outside the int32_t range is
    // undefined.
    const int32_t nowMs = static_cast<int32_t>(std::clamp(elapsed * 1000.0, -2.0e9, 2.0e9));
    bool bracketing = true;
    if (playing) {
        // While playing, the position is always the current time less a fixed offset rather than a
        // sum of steps, so rounding does not build up and an uneven frame rate does not shift it.
        playbackMs = static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(nowMs) - clockOffsetMs,
                                                              INT32_MIN, INT32_MAX));
    } else {
        const int32_t newest = newestTick() * kTickMs;
        // Playback starts only when the newest snapshot is at least kPlaybackLagMs beyond the
        // stopped position. It then begins exactly that lag behind the newest, and the offset is
        // chosen so that the formula above gives the same position for this moment.
        if (static_cast<int64_t>(newest) >= static_cast<int64_t>(playbackMs) + kPlaybackLagMs) {
            playbackMs = newest - kPlaybackLagMs;
            clockOffsetMs = static_cast<int32_t>(static_cast<int64_t>(nowMs) - playbackMs);
            playing = true;
            // Only the very first offset is kept; -1 means that playback has never started, which
            // also holds back tick at the end of this method.
            if (firstClockOffsetMs == -1) {
                firstClockOffsetMs = clockOffsetMs;
            }
        } else {
            bracketing = false;
        }
    }
    if (bracketing) {
        int32_t found = -1;
        int64_t best = INT64_MAX;
        for (int32_t i = 0; i < bufferedCount(); ++i) {
            // Finds the latest snapshot that is not after the playback position. For two with the
            // same tick the strict comparison keeps the first, and the second then serves as the
            // later one.
            const int64_t d = static_cast<int64_t>(playbackMs) - static_cast<int64_t>(bufferedTick(i)) * kTickMs;
            if (d >= 0 && d < best) {
                best = d;
                found = i;
            }
        }
        // Without a snapshot on both sides there is nothing to blend: either the clock has run
        // past the newest one or it lies before the oldest. Playback stops and the last shown
        // state remains.
        if (found < 0 || found + 1 >= bufferedCount()) {
            playing = false;
        } else {
            const Message24109& earlier = *snapshots[static_cast<size_t>(found)];
            const Message24109& later = *snapshots[static_cast<size_t>(found + 1)];
            if (earlier.tick != decodedEarlierTick || later.tick != decodedLaterTick) {
                decodePair(earlier, later);
            }
            earlierSnapshotMs = earlier.tick * kTickMs;
            const int64_t sinceEarlier = static_cast<int64_t>(playbackMs) - earlierSnapshotMs;
            // With a kTickMs of 50, ticks 10 and 12 and playbackMs at 570, 70 ms have passed since
            // the earlier snapshot: displayTick is 10 + 70 / 50 = 11 and the weight 70 * 1000 /
            // 100 = 700.
            displayTick = earlier.tick + static_cast<int32_t>(sinceEarlier / kTickMs);
            const int64_t span = static_cast<int64_t>(later.tick - earlier.tick) * kTickMs;
            // Two snapshots of the same tick give a span of 0; the check avoids dividing by it and
            // shows the earlier one.
            laterWeight_ = span > 0 ? static_cast<int32_t>(std::clamp<int64_t>(sinceEarlier * 1000 / span, 0, 1000)) : 0;
            blend();
            predictOwnCharacter(dt);
        }
    }
    if (!playing && wasPlaying) {
        // After running dry the position is set to the newest snapshot, so the start condition
        // above asks for a whole new lag of data before playback goes on.
        playbackMs = newestTick() * kTickMs;
    }
    jumpFromX = jumpFromY = -1;
    if (firstClockOffsetMs == -1) {
        return;
    }
    tick = playbackMs / kTickMs;
}

// ---- players, scores and the watched player ----

void ClientBattleState::resetPlayers(int32_t n) {
    players.clear();
    playerCount = 0;
    players.resize(static_cast<size_t>(std::clamp(n, 0, 64)));
}

void ClientBattleState::appendPlayer(std::unique_ptr<BattlePlayerEntry> entry) {
    if (playerCount >= static_cast<int32_t>(players.size())) {
        return; // resetPlayers made no room for it
    }
    players[static_cast<size_t>(playerCount++)] = std::move(entry);
}

const BattlePlayerEntry* ClientBattleState::player(int32_t index) const {
    return index >= 0 && index < static_cast<int32_t>(players.size()) ? players[static_cast<size_t>(index)].get()
                                                                       : nullptr;
}

BattlePlayerEntry* ClientBattleState::player(int32_t index) {
    return const_cast<BattlePlayerEntry*>(static_cast<const ClientBattleState*>(this)->player(index));
}

// Adds each record's kills to the streak of its player, so it has to run once per snapshot; a
// repeat would count the same kills again. Records are matched through the layout's slot index, as
// their order need not be that of players.
void ClientBattleState::countRankStars(const BattleSnapshot& snapshot, const SnapshotLayout& layout, int32_t tick) {
    for (size_t i = 0; i < snapshot.players.size() && i < layout.slots.size(); ++i) {
        const SnapshotPlayerRecord& record = snapshot.players[i];
        for (auto& entry : players) {
            if (entry == nullptr || entry->index != layout.slots[i].index) {
                continue;
            }
            // The kills of the tick come first: a player may fall in the tick it scores.
            if (!record.killList.empty()) {
                const int64_t streak = int64_t{entry->killStreak} + static_cast<int64_t>(record.killList.size());
                entry->killStreak = static_cast<int32_t>(std::min<int64_t>(streak, INT32_MAX));
                // The star count is taken before a death clears the streak. With a streak of 2,
                // two kills and a death in one tick, it becomes 4 (if kRankStars allows) while the
                // streak goes to 0.
                entry->starCount = std::min(entry->killStreak, BattlePlayerEntry::kRankStars);
                entry->starTick = tick;
            }
            if (!record.alive) {
                entry->killStreak = 0;
            }
        }
    }
}

// Derives per-player display values from the first character of rowKind 0 that the player owns.
// They are cleared beforehand, so a player without such a character shows none of them.
void ClientBattleState::applyPlayerSpeedBoosts(const ObjectSet& set) {
    for (auto& entry : players) {
        if (entry == nullptr) continue;
        entry->speedBoosted = false;
        entry->shieldUp = false;
        entry->modeCharge = 0;
        entry->modeChargeMax = 0;
        for (const std::unique_ptr<ClientBattleObject>& object : set.objects) {
            const ClientCharacterObject* character = asCharacter(object.get());
            if (character == nullptr || character->ownerIndex != entry->index || character->rowKind() != 0) continue;
            entry->speedBoosted = character->isSpeedBoosted();
            // The shield is up while the character runs an ability of type 14 (its slot's active time).
            const AbilityRowInfo* running = character->activeAttack();
            entry->shieldUp = character->isAlive() && running != nullptr && running->type == 14;
            if (gameMode == 0 && entry->index == localPlayerIndex) {
                // The pickups the character holds travel as its record's score; the target is the mode's.
                const Table48Data* row = getModeRow();
                entry->modeCharge = std::clamp(character->shownScore, 0, 63);
                entry->modeChargeMax = std::clamp(row != nullptr && row->getInt3() > 0 ? row->getInt3() : kLeadModeScoreTarget, 0, 63);
            }
            break;
        }
    }
}

void ClientBattleState::applySnapshotPlayers(const BattleSnapshot& snapshot, const SnapshotLayout& layout) {
    for (auto& entry : players) {
        if (entry != nullptr) {
            // Cleared for all first, so a player without a record in this snapshot ends up not
            // present. Its other fields keep their last values, apart from the kill list.
            entry->present = false;
            entry->killList.clear();
        }
    }
    for (size_t i = 0; i < snapshot.players.size() && i < layout.slots.size(); ++i) {
        const SnapshotPlayerRecord& record = snapshot.players[i];
        for (auto& entry : players) {
            if (entry == nullptr || entry->index != layout.slots[i].index) {
                continue;
            }
            entry->present = true;
            entry->alive = record.alive;
            entry->flagged = record.starFlag;
            entry->secondValue = record.deathTick;
            entry->score = record.hasScore ? record.score : 0; // a score that fell to 0 sends no value
            entry->spectateTarget = record.spectateTarget;
            entry->gadgetLevel = record.gadgetLevel;
            entry->superReady = record.superReady;
            // A use shows as the uses left falling: the special counter grows by as many.
            if (record.gadget.a < entry->gadgetUses) {
                const int64_t grown = int64_t{entry->specialCounter} + entry->gadgetUses - record.gadget.a;
                entry->specialCounter = static_cast<int32_t>(std::min<int64_t>(grown, INT32_MAX));
            }
            entry->gadgetUses = record.gadget.a;
            entry->gadgetState = record.gadget.b;
            entry->gadgetActive = record.gadget.active;
            entry->gadgetRecorded = record.hasGadget;
            entry->gadgetProgress = record.gadget.tick;
            entry->gadgetFullValue = record.gadget.value;
            entry->killList = record.killList;
            if (record.emote == 6 || record.emote == 7) {
                entry->emoteVote = record.emote == 6 ? 1 : 0; // a vote, not an emote to show
            } else {
                entry->lastEmote = record.emote;
                entry->lastEmoteTick = record.emoteTick;
                entry->emoteCooling = record.emoteCooling;
                entry->itemCooling = record.itemCooling;
            }
            if (entry->index == localPlayerIndex) {
                // Stays set once raised, over any number of snapshots, and has to be compared
                // before superCharge takes the new value.
                entry->chargeChanged = entry->chargeChanged || entry->superCharge != record.superCharge;
                entry->superCharge = record.superCharge;
                entry->chargeOverflow = record.chargeOverflow;
                entry->noRespawn = record.noRespawn;
                // A record without a hit passes level 0 and tick 0, which wipes a hit marked at
                // another tick.
                entry->markHit(record.hasHit ? record.hitLevel : 0, record.hasHit ? record.hitTick : 0);
            }
        }
    }
    switch (layout.mode) {
    case 0: leadDeadlineTick = snapshot.leadDeadlineTick; break;
    case 17:
        modePairsFirst.clear();
        modePairsSecond.clear();
        for (const auto& [first, second] : snapshot.pairValues) {
            modePairsFirst.push_back(first);
            modePairsSecond.push_back(second);
        }
        break;
    case 19: modePlayers.assign(std::begin(snapshot.modePlayers), std::end(snapshot.modePlayers)); break;
    case 20:
    case 24:
        modeTimer = snapshot.modeTimer;
        modePhaseActive = snapshot.phaseActive;
        modePhaseOutside = snapshot.phaseOutside;
        modeSelectedIndex = snapshot.selectedIndex;
        modeRoundFlag = snapshot.modeFlag;
        modeSlotValues = snapshot.slotValues;
        // Each round's result: the winning team, -1 not played; a draw comes as a value no team has.
        roundResults.clear();
        for (const int32_t r : snapshot.slotValues) {
            roundResults.push_back(r == -1 || r == 0 || r == 1 ? r : 100);
        }
        // isBattleOver reads this flag, so in these two modes it also ends the prediction of the
        // own character.
        overFlag = snapshot.modeFlag;
        break;
    default: break;
    }
    // The first value other than -1 sticks; later snapshots no longer change it.
    if (markerValue == -1) {
        markerValue = snapshot.markerValue;
    }
    if (sendsEndTick(layout.mode)) {
        endTick = snapshot.endTick;
    }
}

// An unknown loadout gives kind 0 and no row, and the row list may be shorter than the kind list.
// With no kinds listed at all, both stay as they are.
void BattlePlayerEntry::refreshLoadout() {
    if (!loadoutGadgetKinds.empty()) {
        const bool known = loadout >= 0 && static_cast<size_t>(loadout) < loadoutGadgetKinds.size();
        gadgetKind = known ? loadoutGadgetKinds[static_cast<size_t>(loadout)] : 0;
        gadgetRow = known && static_cast<size_t>(loadout) < loadoutGadgetRows.size()
                        ? loadoutGadgetRows[static_cast<size_t>(loadout)]
                        : nullptr;
    }
    // When this runs ahead of applySnapshotPlayers for the same snapshot, the zero keeps the
    // switch from looking like a use: 3 uses on the old loadout and 1 on the new would otherwise
    // add 2 to specialCounter.
    gadgetUses = gadgetState = gadgetProgress = gadgetFullValue = 0;
    gadgetActive = gadgetRecorded = false;
}

// Within one tick the strongest hit wins: level 2 followed by 1 stays 2, followed by 3 becomes 3.
// A different tick always replaces the stored hit.
void BattlePlayerEntry::markHit(int32_t level, int32_t tick) {
    if (tick == hitTick && hitLevel >= level) {
        return;
    }
    hitLevel = std::clamp(level, 0, 3);
    hitTick = tick;
}

void ClientBattleState::takeSnapshotPlayerValues(const BattleSnapshot& snapshot, const SnapshotLayout& layout) {
    for (size_t i = 0; i < snapshot.players.size() && i < layout.slots.size(); ++i) {
        const SnapshotPlayerRecord& record = snapshot.players[i];
        for (auto& entry : players) {
            if (entry == nullptr || entry->index != layout.slots[i].index) {
                continue;
            }
            if (record.loadout != entry->loadout) {
                entry->loadout = record.loadout;
                entry->refreshLoadout();
            }
            // A value the record does not carry falls back to its empty one (0, or -1 for the
            // team), so an old value does not linger after the server stops sending it.
            entry->pickedItemRow = record.hasPickedItem ? record.pickedItemRow : 0;
            entry->teamOverride = record.hasTeamOverride ? record.teamOverride : -1;
            entry->controlledObjectId = record.hasControlled ? record.controlledId : 0;
            entry->counterValue = record.counterValue;
            if (entry->index == localPlayerIndex) {
                entry->kills = record.kills;
            }
        }
    }
}

ClientCharacterObject* ClientBattleState::getLocalCharacter() const {
    return ownObjectId != -1 && currentSet != nullptr ? asCharacter(currentSet->find(ownObjectId)) : nullptr;
}

// Copies the list, so the caller may free its own. Null leaves the current modifiers alone, while
// an empty list removes them.
void ClientBattleState::setActiveModifiers(const std::vector<int32_t>* list) {
    if (list != nullptr) {
        activeModifiers = *list;
    }
}

bool ClientBattleState::hasModifier(int32_t id) const {
    return std::find(activeModifiers.begin(), activeModifiers.end(), id) != activeModifiers.end();
}

// Prefers the end tick taken from a snapshot. Until one arrives in a mode that sends it, the
// mode's own duration stands in, but only within 1..65535; a duration of 70000 gives 0.
int32_t ClientBattleState::countdownEndTick() const {
    if (endTick > 0 || !sendsEndTick(gameMode)) {
        return endTick;
    }
    const int32_t limit = getModeDurationTicks(gameMode);
    return limit >= 1 && limit <= 65535 ? limit : 0;
}

void ClientBattleState::setGameMode(int32_t mode) {
    gameMode = mode;
    // The intro length and the mode-player limit every client uses (the battle's own defaults).
    modeTuningA = mode == 12 || mode == 13 ? 108 : 182;
    modeTuningB = mode == 13 ? 1 : 6;
}

void ClientBattleState::setRandomSeed(int32_t seed) {
    randomSeed = seed;
    randomState = BattleRandom(seed);
}

// The event row and the map data exclude each other: setting one drops the other, and a null
// argument changes nothing. The row is only pointed to, whereas the map data is owned here.
void ClientBattleState::setEventRow(const GameData* row) {
    if (row != nullptr) {
        mapData.reset();
        eventRow = row;
    }
}

void ClientBattleState::setMapData(std::unique_ptr<BattleMapData> data) {
    if (data == nullptr) {
        return;
    }
    eventRow = nullptr;
    mapData = std::move(data);
}

// A location row counts first only together with an event row. Otherwise map data, if there is
// any, supplies the row ahead of locationRow, and the result may be null.
const GameData* ClientBattleState::getLocationRow() const {
    if (eventRow != nullptr && locationRow != nullptr) {
        return locationRow;
    }
    if (mapData != nullptr) {
        return mapDataRow(mapData.get());
    }
    return locationRow;
}

const GameData* ClientBattleState::getLocationSubRow() const {
    const GameData* location = getLocationRow();
    // dynamic_cast turns a null or differently typed row into null, so one check covers both
    // cases.
    const auto* map = dynamic_cast<const Table47Data*>(location);
    return map != nullptr ? map->music.get() : nullptr;
}

// The mode named by the event's own row comes before the one looked up from gameMode.
const Table48Data* ClientBattleState::getModeRow() const {
    if (const auto* entry = dynamic_cast<const Table15Data*>(eventRow); entry != nullptr && entry->ref2.isSet()) {
        return entry->ref2.get();
    }
    return findTable48ByGameMode(gameMode);
}

bool ClientBattleState::buildsViewOnly() const {
    const Table48Data* row = getModeRow();
    return row != nullptr && row->getFlag1();
}

int32_t ClientBattleState::sumOwnedCharacterValues() const {
    return playerState != nullptr ? playerState->sumCharacterValues() : 0;
}

int32_t ClientBattleState::eventRowId() const { return eventRow != nullptr ? eventRow->getGlobalId() : 0; }

// Gives how far the playback position trails the clock, in milliseconds, and also remembers the
// largest value met. With an offset of 1000, playbackMs at 4000 and the time at 5300 it is 300. It
// is 0 after an update that left playback running, and grows while playback is stopped.
int32_t ClientBattleState::playbackDelay() {
    const int64_t now = static_cast<int64_t>(static_cast<double>(elapsedSeconds) * 1000.0);
    const int64_t delay = now - (static_cast<int64_t>(clockOffsetMs) + playbackMs);
    const int32_t result = static_cast<int32_t>(std::clamp<int64_t>(delay, INT32_MIN, INT32_MAX));
    maxPlaybackDelay = std::max(maxPlaybackDelay, result);
    return result;
}

// battleOutcome is a place in the placing modes and an index into the three words in the others;
// an index above 2 gives a dash, as does a negative value.
String ClientBattleState::outcomeText() const {
    if (battleOutcome < 0) {
        return String("-");
    }
    if (isPlacingMode(gameMode)) {
        return String::format("placed %d", battleOutcome);
    }
    static const char* const kOutcomes[] = {"won", "lost", "draw"};
    return String(battleOutcome <= 2 ? kOutcomes[battleOutcome] : "-");
}

bool ClientBattleState::isPlacingMode(int32_t gameMode) {
    return gameMode == 6 || gameMode == 9 || gameMode == 14 || gameMode == 15 || gameMode == 28;
}

bool ClientBattleState::isBattleOver() const {
    if (battleOutcome != -1) {
        return true;
    }
    // In these modes the end can also show as the current set no longer running, before any
    // outcome is known.
    if ((gameMode == 5 || gameMode == 22 || gameMode == 23) && currentSet != nullptr && !currentSet->running) {
        return true;
    }
    return overFlag;
}

int32_t ClientBattleState::getTeamCounter(int32_t team, int32_t slot) const {
    if (team < 0 || team > 1 || slot < 0) {
        return 0;
    }
    const std::vector<int32_t>& counters = teamCounters[team];
    return slot < static_cast<int32_t>(counters.size()) ? counters[static_cast<size_t>(slot)] : 0;
}

void ClientBattleState::setTeamCounter(int32_t team, int32_t slot, int32_t value) {
    if (team < 0 || team > 1 || slot < 0 || slot >= kMaxTeamSlots) {
        return;
    }
    std::vector<int32_t>& counters = teamCounters[team];
    if (slot >= static_cast<int32_t>(counters.size())) {
        // Grows the list on demand and fills the gap with zeros: setting slot 3 of an empty list
        // makes four entries. The kMaxTeamSlots check above bounds that growth.
        counters.resize(static_cast<size_t>(slot) + 1, 0);
    }
    counters[static_cast<size_t>(slot)] = value;
}

// Uses the team's slot counters when slots are in play and otherwise adds up its players' scores.
// The sum is 64-bit and clamped at the end, so it cannot wrap around.
int32_t ClientBattleState::getTeamScore(int32_t team) const {
    int64_t sum = 0;
    if (slotCount > 0) {
        for (int32_t slot = 0; slot < slotCount; ++slot) {
            sum += getTeamCounter(team, slot);
        }
    } else {
        for (int32_t i = 0; i < playerCount && i < static_cast<int32_t>(players.size()); ++i) {
            const BattlePlayerEntry* entry = player(i);
            sum += entry != nullptr && entry->team == team ? entry->score : 0;
        }
    }
    return static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

bool ClientBattleState::teamHasFlaggedPlayer(int32_t team) const {
    for (int32_t i = 0; i < playerCount && i < static_cast<int32_t>(players.size()); ++i) {
        const BattlePlayerEntry* entry = player(i);
        if (entry != nullptr && entry->team == team && entry->flagged) {
            return true;
        }
    }
    return false;
}

// Steps forward to the next present player and does not wrap straight round: past the last one it
// selects -1, and the call after that starts from the front. With three present players and no
// filter the order is 0, 1, 2, -1, 0.
void ClientBattleState::selectNextWatchedPlayer(bool teammatesOnly) {
    const int32_t n = static_cast<int32_t>(players.size());
    if (n < 1) {
        return;
    }
    const int32_t c = std::clamp(watchedPlayerIndex, -1, n - 1);
    for (int32_t i = c + 1; i < n; ++i) {
        const BattlePlayerEntry* entry = player(i);
        if (entry != nullptr && entry->present &&
            (!teammatesOnly || (entry->team == localTeam && entry->index != localPlayerIndex))) {
            watchedPlayerIndex = i;
            return;
        }
    }
    watchedPlayerIndex = -1;
    // Reached from -1 with no match: the first existing entry is taken even if it is absent or
    // fails the teammate filter, or the last index if all places are null.
    if (c == -1) {
        watchedPlayerIndex = n - 1;
        for (int32_t i = 0; i < n; ++i) {
            if (player(i) != nullptr) {
                watchedPlayerIndex = i;
                break;
            }
        }
    }
}

ClientCharacterObject* ClientBattleState::watchedCharacter() const {
    const BattlePlayerEntry* entry = player(watchedPlayerIndex);
    if (entry == nullptr || currentSet == nullptr) {
        return nullptr;
    }
    for (const auto& object : currentSet->objects) {
        ClientCharacterObject* character = asCharacter(object.get());
        if (character != nullptr && character->ownerIndex == entry->index && character->rowKind() <= 0) {
            return character;
        }
    }
    return nullptr;
}

// One plus the number of players with a higher score, so equal scores share a rank: 5, 5 and 3 put
// both leaders at 1. Without a local entry the comparison is against 0.
int32_t ClientBattleState::localRankByScore() const {
    const BattlePlayerEntry* local = player(localPlayerIndex);
    const int32_t own = local != nullptr ? local->score : 0;
    int32_t rank = 1;
    for (int32_t i = 0; i < static_cast<int32_t>(players.size()); ++i) {
        const BattlePlayerEntry* entry = player(i);
        rank += i != localPlayerIndex && entry != nullptr && entry->score > own ? 1 : 0;
    }
    return rank;
}

// Breaks ties by the smaller secondValue and then by the lower index, so no two players share a
// rank. If local player 1 has score 5 and secondValue 40, player 0 with 5 and 40 and player 2 with
// 5 and 30 are both ahead, giving 3. Returns 0 without a local entry.
int32_t ClientBattleState::localRankByScoreAndTime() const {
    const BattlePlayerEntry* local = player(localPlayerIndex);
    if (local == nullptr) {
        return 0;
    }
    int32_t rank = 1;
    for (int32_t i = 0; i < static_cast<int32_t>(players.size()); ++i) {
        const BattlePlayerEntry* entry = player(i);
        if (i == localPlayerIndex || entry == nullptr) {
            continue;
        }
        const bool ahead = entry->score > local->score ||
                           (entry->score == local->score && (entry->secondValue < local->secondValue ||
                                                             (entry->secondValue == local->secondValue && i < localPlayerIndex)));
        rank += ahead ? 1 : 0;
    }
    return rank;
}

} // namespace ql
