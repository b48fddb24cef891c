#include "battle_view/state/ClientBattleState.h"

#include <algorithm>
#include <cstdlib>

#include "battle/PathFinder.h"
#include "battle/TileMap.h"
#include "net/BattleMessages.h"

namespace ql {

namespace {

int32_t blendValue(int32_t earlier, int32_t later, int32_t v) {
    if (earlier == later) {
        return earlier;
    }
    const int64_t w = 1000 - v;
    return static_cast<int32_t>(static_cast<int64_t>(later) * v / 1000 + static_cast<int64_t>(earlier) * w / 1000);
}

void discard(std::unique_ptr<Message24109>& message) {
    if (message != nullptr) {
        message->clear();
        message.reset();
    }
}

} // namespace

ClientBattleState::ClientBattleState()
    : currentSet(std::make_unique<ObjectSet>()), earlierSet(std::make_unique<ObjectSet>()),
      laterSet(std::make_unique<ObjectSet>()) {}

ClientBattleState::~ClientBattleState() {
    for (auto& message : snapshots) {
        discard(message);
    }
}

void ClientBattleState::setAim(bool active, int32_t x, int32_t y) {
    pendingMove = false;
    ownCharacter.setAim(active, x, y);
}

void ClientBattleState::setPathMap(TileMap* map) {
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
            for (auto& old : snapshots) {
                discard(old);
            }
            snapshots.clear();
            lastSnapshotTick = b - 1;
            playbackMs = b * kTickMs;
            stallTimer = kStallSeconds;
        } else {
            if (bufferedCount() > 2) {
                receiving = true;
            }
            if (b < a) {
                discard(message);
                return false;
            }
            if (bufferedCount() >= kMaxSnapshots) {
                discard(snapshots.front());
                snapshots.erase(snapshots.begin());
            }
        }
    }
    snapshotValue = message->value4;
    snapshotFlag = message->flag;
    snapshots.push_back(std::move(message));
    const int32_t previous = lastSnapshotTick;
    lastSnapshotTick = b;
    if (previous >= 0 && b != previous + 1) {
        missedTicks += b - previous - 1;
    }
    return true;
}

void ClientBattleState::decodePair(const Message24109& earlier, const Message24109& later) {
    if (decoder_) {
        if (!decoder_(later, *laterSet, false)) {
            laterSet->clear();
        }
        if (!decoder_(earlier, *earlierSet, false)) {
            earlierSet->clear();
        }
        if (!decoder_(earlier, *currentSet, true)) {
            currentSet->clear();
        }
    }
    currentSet->tick = earlier.tick;
    if (currentSet->ownObjectId != 0) {
        ownObjectId = currentSet->ownObjectId;
    }
    decodedEarlierTick = earlier.tick;
    decodedLaterTick = later.tick;
}

void ClientBattleState::blend() {
    const int32_t v = laterWeight_;
    for (auto& object : currentSet->objects) {
        const ClientBattleObject* e = earlierSet->find(object->id);
        const ClientBattleObject* l = laterSet->find(object->id);
        if (e == nullptr || l == nullptr) {
            continue;
        }
        object->x = blendValue(e->x, l->x, v);
        object->y = blendValue(e->y, l->y, v);
        object->z = blendValue(e->z, l->z, v);
    }
}

void ClientBattleState::setPendingMove(int32_t x, int32_t y) {
    pendingMove = true;
    pendingMoveX = x;
    pendingMoveY = y;
}

void ClientBattleState::predictOwnCharacter(float dt) {
    ClientBattleObject* own = ownObjectId != 0 ? currentSet->find(ownObjectId) : nullptr;
    if (!OwnCharacterObject::movementPredictionEnabled || own == nullptr ||
        own->kind() != ClientBattleObject::kCharacter || !own->isAlive()) {
        return;
    }
    OwnCharacterObject& p = ownCharacter;
    p.serverX = own->x;
    p.serverY = own->y;
    p.speed = own->speed;
    if (p.smoothedX < 0.0f) {
        p.placeOwnCharacter(own->x, own->y);
    }
    if (pendingMove) {
        pendingMove = false;
        p.startPredictedMove(pendingMoveX, pendingMoveY, true, displayTick);
    }
    p.predictionStep(displayTick, laterWeight_, dt);
    own->x = p.x;
    own->y = p.y;
}

void ClientBattleState::update(float elapsed, float dt) {
    stallTimer = std::max(stallTimer - dt, 0.0f);
    elapsedSeconds = elapsed;
    if (bufferedCount() < 3) {
        return;
    }
    const bool wasPlaying = playing;
    const int32_t nowMs = static_cast<int32_t>(std::clamp(elapsed * 1000.0, -2.0e9, 2.0e9));
    bool bracketing = true;
    if (playing) {
        playbackMs = static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(nowMs) - clockOffsetMs,
                                                              INT32_MIN, INT32_MAX));
    } else {
        const int32_t newest = newestTick() * kTickMs;
        if (static_cast<int64_t>(newest) >= static_cast<int64_t>(playbackMs) + kPlaybackLagMs) {
            playbackMs = newest - kPlaybackLagMs;
            clockOffsetMs = static_cast<int32_t>(static_cast<int64_t>(nowMs) - playbackMs);
            playing = true;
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
            const int64_t d = static_cast<int64_t>(playbackMs) - static_cast<int64_t>(bufferedTick(i)) * kTickMs;
            if (d >= 0 && d < best) {
                best = d;
                found = i;
            }
        }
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
            displayTick = earlier.tick + static_cast<int32_t>(sinceEarlier / kTickMs);
            const int64_t span = static_cast<int64_t>(later.tick - earlier.tick) * kTickMs;
            laterWeight_ = span > 0 ? static_cast<int32_t>(std::clamp<int64_t>(sinceEarlier * 1000 / span, 0, 1000)) : 0;
            blend();
            predictOwnCharacter(dt);
        }
    }
    if (!playing && wasPlaying) {
        playbackMs = newestTick() * kTickMs;
    }
    jumpFromX = jumpFromY = -1;
    if (firstClockOffsetMs == -1) {
        return;
    }
    tick = playbackMs / kTickMs;
}

} // namespace ql
