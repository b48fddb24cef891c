/*
 * Decides on each call where the camera of a watched battle looks, as either a point or an object
 * id. A call to direct first clears the id and runs down the timer, then settles the simple cases
 * (a picked player, the intro, battle type 8) and otherwise branches on the arena's width. The
 * small-arena branch writes focus and cell, while the large-arena branch keeps directedObjectId
 * between calls and copies it to watchedObjectId. Both wait on the same timer and restart it with
 * a random extra when their choice changes, which keeps the view from hopping every frame.
 */
#include "battle_view/state/WatchDirector.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "battle_view/state/ClientBattleObject.h"
#include "battle_view/state/ClientBattleState.h"
#include "battle_view/state/ObjectSet.h"

namespace ql {

namespace {

// The first main character (row kind 0) of a player, or of anyone with index -2.
const ClientCharacterObject* directorMainCharacter(const ObjectSet& set, int32_t playerIndex) {
    for (const auto& object : set.objects) {
        const ClientCharacterObject* c = asCharacter(object.get());
        if (c == nullptr) {
            break; // the characters come first
        }
        // Life is not tested here, so a dead main character is still returned.
        if (c->rowKind() == 0 && (playerIndex == -2 || c->ownerIndex == playerIndex)) {
            return c;
        }
    }
    return nullptr;
}

// The missing share of the hit points: 30 of 120 gives 0.75, full health gives 0. Testing the
// maximum first avoids a division by zero.
float directorHealthLack(const ClientCharacterObject& c) {
    return c.maxHitPoints > 0 ? 1.0f - static_cast<float>(c.hitPoints) / static_cast<float>(c.maxHitPoints) : 0.0f;
}

} // namespace

bool WatchDirector::historyStart(const ClientBattleState& state, int32_t playerIndex, float& x, float& y) {
    // The test for an index of 0 or more keeps -2 from matching any player's character here.
    const ClientCharacterObject* c =
        state.currentSet != nullptr && playerIndex >= 0 ? directorMainCharacter(*state.currentSet, playerIndex) : nullptr;
    if (c == nullptr || c->x == ClientBattleObject::kNotPlaced) {
        return false;
    }
    // The two axes scale differently: a tile of 300 units becomes 48 across and 36 down, so x =
    // 300, y = 300 gives 48 and 36 - 84 = -48.
    x = static_cast<float>(c->x) * 0.16f;
    y = static_cast<float>(c->y) * 0.12f - kHistoryLift;
    return true;
}

// A negative number from a replaced generator would make the remainders below negative and shorten
// the waits; -7 becomes 7 here.
int WatchDirector::nextRandom() const { return std::abs(random ? random() : std::rand()); }

int32_t WatchDirector::direct(const ClientBattleState& state, const Inputs& in) {
    watchedObjectId = 0;
    // The timer runs before the viewer checks, so it also counts down while nothing is directed,
    // but it stands still during the intro. A dt that is not finite must not reach it, since a NaN
    // would stay in the timer.
    if (!in.introActive && std::isfinite(in.dt) && in.dt > 0.0f) {
        timer -= in.dt;
    }
    if ((state.viewerKind != 1 && state.viewerKind != 2) || !in.followCamera || state.currentSet == nullptr) {
        return 0;
    }
    const ObjectSet& set = *state.currentSet;
    // The intro takes precedence over a picked player. When no main character is found the id
    // stays 0, which leaves the camera's object unchanged.
    if (state.watchedPlayerIndex != -1 || in.introActive) {
        const ClientCharacterObject* c =
            directorMainCharacter(set, in.introActive ? in.playerIndex : state.watchedPlayerIndex);
        watchedObjectId = c != nullptr ? c->id : 0;
        return 0;
    }
    if (state.battleType == 8) {
        const ClientCharacterObject* c = directorMainCharacter(set, -2);
        watchedObjectId = c != nullptr ? c->id : 0;
        return 0;
    }
    if (in.columns < kLargeArenaColumns) {
        smallArenaFocus(state, in);
        return 1;
    }
    largeArenaChoice(state, in);
    return 0;
}

// Returns false while the timer runs, leaving focus as it was; direct returns 1 either way, so the
// camera holds the last point.
bool WatchDirector::smallArenaFocus(const ClientBattleState& state, const Inputs& in) {
    if (timer > 0.0f) {
        return false;
    }
    if (in.resetAverage) {
        averageTimer = 4.0f;
    }
    averageTimer -= std::isfinite(in.dt) ? std::max(in.dt, 0.0f) : 0.0f;
    const ObjectSet& set = *state.currentSet;
    const bool narrow = in.columns < 22;
    const int32_t centreColumnX = in.columns * 300 / 2;
    // Early in the battle, or while averageTimer is above 0, the focus is the mean position of the
    // placed objects, or the arena's centre when there are none. A narrow arena takes only the row
    // from the mean and keeps the centre column.
    if (state.tick <= (narrow ? 200 : 240) || averageTimer > 0.0f) {
        int64_t sx = 0, sy = 0;
        int64_t n = 0;
        for (const auto& object : set.objects) {
            if (object->x == ClientBattleObject::kNotPlaced) {
                continue;
            }
            sx += object->x;
            sy += object->y;
            ++n;
        }
        const int64_t x = n > 0 ? sx / n : centreColumnX;
        const int64_t y = n > 0 ? sy / n : in.rows * 300 / 2;
        focus[0] = static_cast<float>(narrow ? centreColumnX : x) * 0.16f;
        focus[1] = static_cast<float>(y) * 0.12f;
        // The remainder is 0 to 19, so the wait is 0.5 to 0.69 s.
        timer = static_cast<float>(nextRandom() % 20) * 0.01f + 0.5f;
        return true;
    }
    int32_t bestColumn = 0, bestRow = 0;
    // Candidate cells stay five tiles from the edges, so fewer than 11 rows or columns leave none
    // and the choice falls to cell (0, 0).
    if (in.rows >= 11 && in.columns >= 11) {
        float best = -1.0f;
        bestColumn = narrow ? in.columns / 2 : 5;
        bestRow = 5;
        // A narrow arena runs this loop once, since only rows are compared there. A wider one
        // tries every eighth column: 27 columns give 5, 13 and 21, while 22 give 5 and 13.
        for (int32_t c = 5; narrow ? c == 5 : c < in.columns - 5; c += 8) {
            for (int32_t r = 5; r <= in.rows - 6; ++r) {
                float sum = 0.0f;
                for (const auto& object : set.objects) {
                    if (object->x == ClientBattleObject::kNotPlaced) {
                        continue;
                    }
                    const int32_t dx = std::abs(object->x / 300 - c), dy = std::abs(object->y / 300 - r);
                    if (dy > 8 || (!narrow && dx > 13)) {
                        continue;
                    }
                    float weight = 0.05f;
                    if (const ClientCharacterObject* ch = asCharacter(object.get())) {
                        const int32_t kind = ch->rowKind();
                        if (kind == 0) {
                            // The 10.6 of a linked main character outweighs many ordinary ones, so
                            // the view tends to stay with it. The 0.11 only tips near ties towards
                            // the given player.
                            weight = (ch->linked ? 10.6f : 0.6f) + (ch->ownerIndex == in.playerIndex ? 0.11f : 0.0f);
                        } else if (ch->objectRow != nullptr && ch->objectRow->linkedRow) {
                            // A character whose row names a linked character counts like a main one.
                            weight = 0.6f;
                        } else if (kind == 12 || kind == 20) {
                            weight = 1.0f;
                        } else {
                            weight = 0.1f;
                        }
                    }
                    // Nearness raises the factor from 1.0 at dy 8 to 1.8 at dy 0; wide arenas add
                    // 1.2 at dx 0, falling to -0.1 at dx 13. The lowest factor is 0.9, so an
                    // object in range never lowers a sum.
                    float factor = static_cast<float>(8 - dy) * 0.1f + 1.0f;
                    if (!narrow) {
                        factor += static_cast<float>(12 - dx) * 0.1f;
                    }
                    sum += weight * factor;
                }
                // Starting from -1 lets a cell with sum 0 win, so there is a choice even without
                // objects. Equal sums keep the cell tried first.
                if (sum > best) {
                    best = sum;
                    bestRow = r;
                    if (!narrow) {
                        bestColumn = c;
                    }
                }
            }
        }
    }
    // An unchanged cell does not restart the timer, so the cells are scored again on the next call
    // until another one wins.
    if (bestColumn != cell[0] || bestRow != cell[1]) {
        timer = static_cast<float>(nextRandom() % 20) * 0.01f + 0.5f;
        ++decisions;
    }
    cell[0] = bestColumn;
    cell[1] = bestRow;
    focus[0] = static_cast<float>(narrow ? centreColumnX : bestColumn * 300 + 150) * 0.16f;
    focus[1] = static_cast<float>(bestRow * 300 + 150) * 0.12f;
    return true;
}

void WatchDirector::largeArenaChoice(const ClientBattleState& state, const Inputs& in) {
    const ObjectSet& set = *state.currentSet;
    const ClientBattleObject* followed = directedObjectId != 0 ? set.find(directedObjectId) : nullptr;
    // Losing the followed character starts a single wait of 1 s. The retry flag stops later calls
    // from restarting that wait, and is cleared when a new character is chosen.
    if ((followed == nullptr || !followed->isAlive()) && !retry) {
        timer = 1.0f;
        retry = true;
    }
    if (timer > 0.0f) {
        watchedObjectId = followed != nullptr && followed->isAlive() ? directedObjectId : 0;
        return;
    }
    const ClientCharacterObject* best = nullptr;
    float bestScore = 0.0f, followedScore = 0.0f;
    for (const auto& object : set.objects) {
        const ClientCharacterObject* c = asCharacter(object.get());
        if (c == nullptr || !c->isAlive() || c->rowKind() != 0) {
            continue;
        }
        // The inner loop also meets the character itself at distance 0 and adds twice its own
        // share, so alone at full health it scores 0.2 + 0.4 = 0.6, before the 0.11 for the given
        // player.
        float s = directorHealthLack(*c) + 0.2f + (c->ownerIndex == in.playerIndex ? 0.11f : 0.0f);
        const int32_t col = c->x / 300, row = c->y / 300;
        for (const auto& other : set.objects) {
            const int32_t dx = std::abs(other->x / 300 - col), dy = std::abs(other->y / 300 - row);
            if (dx >= 11 || dy >= 9) {
                continue;
            }
            const ClientCharacterObject* o = asCharacter(other.get());
            if (o == nullptr) {
                s += 0.1f;
            } else if (!o->isAlive()) {
                continue;
            } else if (o->rowKind() != 0) {
                s += 0.1f;
            } else {
                float b = directorHealthLack(*o) + 0.2f;
                if (o->team != c->team) {
                    b *= 2.0f;
                }
                // Closeness multiplies the share by 2, 1.5 or 1. An enemy at full health within
                // the nearest range adds 0.2 x 2 x 2 = 0.8, a team mate 0.4.
                s += dy < 4 && dx < 5 ? 2.0f * b : (dy < 7 && dx < 8 ? 1.5f * b : b);
            }
        }
        if (best == nullptr || s > bestScore) {
            best = c;
            bestScore = s;
        }
        if (c->id == directedObjectId) {
            followedScore = s;
        }
    }
    if (best == nullptr) {
        return; // nobody to follow: the camera's object stays as it was
    }
    // A rival must reach 1.4 times the followed score to take over: against 1.0, a score of 1.3
    // changes nothing and 1.4 does. This damps switching between characters with similar scores.
    const bool keep = followed != nullptr && followed->isAlive() && bestScore < 1.4f * followedScore;
    if (!keep && best->id != directedObjectId) {
        directedObjectId = best->id;
        timer = static_cast<float>(nextRandom() % 100) * 0.01f + 5.0f;
        retry = false;
        ++decisions;
    }
    watchedObjectId = directedObjectId;
}

} // namespace ql
