/*
 * Computes where the battle camera looks for one frame, in world-layer units. A focus is taken
 * from a followed object or the averaged frame history, may be replaced by a point the camera rule
 * picks, then is mirrored for the far side, kept over the arena and shifted during the intro. The
 * result is eased into cameraFocus, which carries the position from one call to the next.
 * modeFocus is the other lasting state: some rules fill it once, others refresh it whenever they
 * find a matching character.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "battle/ObjectRow.h"
#include "battle/TileMap.h"
#include "battle_view/state/BattleCamera.h"
#include "battle_view/state/BattleGuide.h"
#include "battle_view/state/BattleScreen.h"
#include "battle_view/state/ClientBattleManager.h"
#include "battle_view/state/ClientBattleObject.h"
#include "battle_view/state/ClientBattleState.h"
#include "battle_view/state/ObjectSet.h"

namespace ql {

namespace {

constexpr float kUnitsX = 0.16f; // world-layer units per logic unit across
constexpr float kUnitsY = 0.12f; // and down
// In seconds: over this last stretch of the intro the horizontal focus slides from the arena's
// centre to its target.
constexpr float kBlendTime = 1.5f;

bool placedObject(const ClientBattleObject* object) {
    // Only x carries the not-placed mark, so y must not be read as a position until this has
    // passed.
    return object != nullptr && object->x != ClientBattleObject::kNotPlaced;
}

// The first character of the set (characters come first) that the test accepts, or null.
template <typename Test> const ClientCharacterObject* firstCharacter(const ObjectSet& set, Test test) {
    for (const auto& object : set.objects) {
        if (object->kind() != ClientBattleObject::kCharacter) {
            break;
        }
        // The cast relies on the kind check above. Unplaced characters are passed over rather than
        // ending the search.
        const auto* c = static_cast<const ClientCharacterObject*>(object.get());
        if (placedObject(c) && test(*c)) {
            return c;
        }
    }
    return nullptr;
}

} // namespace

// Returns false when there is no state, no usable map or no focus, and cameraFocus then keeps its
// old value. The steps must run in this order, since each one rewrites the fx and fy left by the
// one before.
bool ClientBattleManager::updateCamera(const ClientBattleObject* localObject, const ClientBattleObject* spectated,
                                       const TileMap* tileMap, bool freeFocus, int32_t cameraRule, float dt,
                                       float introSeconds) {
    const ClientBattleState* s = state();
    if (s == nullptr || tileMap == nullptr || tileMap->width() <= 0) {
        return false;
    }
    const float arenaWidth = static_cast<float>(tileMap->widthUnits()) * kUnitsX;
    const float arenaHeight = static_cast<float>(tileMap->heightUnits()) * kUnitsY;
    // 1. The intro's time left.
    const float t = introCountdownEnabled ? introSeconds - static_cast<float>(s->playbackMs) * 0.001f : 0.0f;
    // 2. How far the focus sits above the followed object.
    float lift = kCameraLift;
    // The lift is in world-layer units and is subtracted after scaling: 258 units equal 258 / 0.12
    // = 2150 logic units down the map.
    if (s->gameMode == 12) {
        lift = battleGuide != nullptr && battleGuide->hasReachedKind3Step() ? 258.0f : 148.0f;
    }
    // 3. The followed object and the focus it gives.
    const ClientBattleObject* followed = localObject;
    // The local object wins over the spectated one. A spectated object that is not a character
    // leaves followed null and also rules out the free focus below, so only a camera rule can then
    // supply a focus.
    if (followed == nullptr && spectated != nullptr && spectated->kind() == ClientBattleObject::kCharacter) {
        followed = spectated;
    }
    const ClientBattleObject* steeredShot = followed != nullptr ? followed->findOwnersFlightKind5Object(*s) : nullptr;
    float fx = 0.0f, fy = 0.0f;
    bool found = false;
    // An id of 0 means no object is steered. A living, placed steered object comes first, then the
    // followed object's shot in flight, then the followed object itself.
    const ClientBattleObject* steered = s->followedObjectId != 0 && s->currentSet != nullptr
                                            ? s->currentSet->find(s->followedObjectId)
                                            : nullptr;
    if (placedObject(steered) && steered->isAlive()) {
        fx = static_cast<float>(steered->x) * kUnitsX;
        fy = static_cast<float>(steered->y) * kUnitsY - lift;
        found = true;
    } else if (placedObject(steeredShot)) {
        fx = static_cast<float>(steeredShot->x) * kUnitsX;
        fy = static_cast<float>(steeredShot->y) * kUnitsY - lift;
        found = true;
    } else if (followed != nullptr && followed->kind() == ClientBattleObject::kCharacter &&
               static_cast<const ClientCharacterObject*>(followed)->cameraX >= 0) {
        // The followed character holds a camera point of its own: the camera holds still.
    } else if (placedObject(followed)) {
        fx = static_cast<float>(followed->x) * kUnitsX;
        fy = static_cast<float>(followed->y) * kUnitsY - lift;
        found = true;
    } else if (localObject == nullptr && spectated == nullptr && freeFocus) {
        // The histories are averaged as they stand, with neither unit scaling nor lift, over a
        // fixed kFrameHistory entries.
        float sx = 0.0f, sy = 0.0f;
        for (int32_t i = 0; i < kFrameHistory; ++i) {
            sx += frameHistoryA[static_cast<size_t>(i)];
            sy += frameHistoryB[static_cast<size_t>(i)];
        }
        fx = sx / static_cast<float>(kFrameHistory);
        fy = sy / static_cast<float>(kFrameHistory);
        found = true;
    }
    // 4. The mode's rules.
    const bool winnerKnown = (s->gameMode == 7 || s->gameMode == 17) && s->battleOutcome != -1;
    // Unlike the followed object's focus, a mode focus takes no lift: the view centres on the
    // character itself.
    const auto toFocus = [](const ClientBattleObject& o, float out[2]) {
        out[0] = static_cast<float>(o.x) * kUnitsX;
        out[1] = static_cast<float>(o.y) * kUnitsY;
    };
    bool useModeFocus = false;
    const ObjectSet* set = s->currentSet.get();
    switch (cameraRule) {
    case 3:
    case 8:
    case 9:
        // Once the set runs or modeEndRespawned is set, this rule does nothing and the followed
        // object's focus stands.
        if (set != nullptr && !set->running && !modeEndRespawned) {
            // The rows count from the local team's end, or from the far end for a set written for the
            // other team.
            const int32_t height = tileMap->heightUnits();
            const int32_t r = cameraRule == 3 ? static_cast<int32_t>(lift) : cameraRule == 8 ? height / 4 : height / 2;
            fx = static_cast<float>(tileMap->widthUnits() / 2) * kUnitsX;
            // With rule 8 and a height of 9600, r is 2400: the local team's set gives row 2400, or
            // 288 world units, and the other team's gives row 7200, or 864.
            fy = static_cast<float>(set->team != s->localTeam ? height - r : r) * kUnitsY;
            found = true;
        }
        break;
    case 4:
    case 7:
        // A modeFocus x at or below -0.1 means no point has been chosen. Once a character is found
        // the point is latched, so the view does not follow that character's later moves.
        if (modeFocus[0] <= -0.1f && set != nullptr) {
            const ClientCharacterObject* c = firstCharacter(*set, [&](const ClientCharacterObject& o) {
                const int32_t k = o.characterClass();
                return cameraRule == 4 ? k == 0 && o.team == 1 : k == 1 || k == 16;
            });
            if (c != nullptr) {
                toFocus(*c, modeFocus);
            }
        }
        useModeFocus = true;
        break;
    case 11:
    case 12:
        if (winnerKnown) {
            // useModeFocus stays false here, so a point latched earlier cannot override the
            // arena's centre.
            fx = arenaWidth / 2.0f;
            fy = arenaHeight / 2.0f;
            found = true;
        } else {
            // The character of the set's first (rule 11) or second (rule 12) player index.
            const int32_t player = set != nullptr ? set->modePlayerIndices[cameraRule == 11 ? 0 : 1] : -1;
            // A null set gives player -1, so this test also guards the dereference of set below.
            if (modeFocus[0] <= -0.1f && player >= 0) {
                const ClientCharacterObject* c = firstCharacter(*set, [&](const ClientCharacterObject& o) {
                    return o.characterClass() == 0 && o.ownerIndex == player;
                });
                if (c != nullptr) {
                    toFocus(*c, modeFocus);
                }
            }
            useModeFocus = true;
        }
        break;
    case 2:
    case 5:
    case 6:
    case 10:
    case 13:
        if (set != nullptr) {
            int32_t leading = -1;
            if (cameraRule == 10) {
                const int32_t a = s->getTeamScore(0), b = s->getTeamScore(1);
                // Scores of 3 and 5 give team 1. A tie gives -1, which no character matches, so
                // the last modeFocus is kept.
                leading = b < a ? 0 : a < b ? 1 : -1;
            }
            const ClientCharacterObject* c = firstCharacter(*set, [&](const ClientCharacterObject& o) {
                const int32_t k = o.characterClass();
                if (cameraRule == 13) {
                    return k == 21;
                }
                if (cameraRule == 10) {
                    return k == 19 && leading != -1 && o.team == leading;
                }
                // Rules 2, 5 and 6 look for a class 6 character whose hit points have run out.
                return k == 6 && o.hitPoints < 1;
            });
            if (c != nullptr) {
                // No latch here: the point is rewritten on each call that finds a match, and the
                // last one stays when none is found.
                toFocus(*c, modeFocus);
            }
        }
        useModeFocus = true;
        break;
    default:
        if (winnerKnown) {
            fx = arenaWidth / 2.0f;
            fy = arenaHeight / 2.0f;
            found = true;
        }
        break;
    }
    // The mode's point replaces the followed focus only once it has been set; until then the
    // followed focus remains in use.
    if (useModeFocus && modeFocus[0] > -0.1f) {
        fx = modeFocus[0];
        fy = modeFocus[1];
        found = true;
    }
    if (!found) {
        return false; // nothing to look at: the world layer stays where it was
    }
    // The focus is a point of the world layer: seen from the far end, the arena's far edges.
    if (mirroredView) {
        fx = arenaWidth - fx;
        fy = arenaHeight - fy;
    }
    // 5. The view stays over the arena.
    CameraBounds bounds;
    bounds.stageWidth = controls.layout.screenWidth;
    bounds.stageHeight = controls.layout.screenHeight;
    bounds.contentScale = stageContentScale;
    bounds.insetLeft = safeInsets[0];
    bounds.insetRight = safeInsets[1];
    bounds.insetTop = safeInsets[2];
    bounds.insetBottom = safeInsets[3];
    bounds.baseZoom = baseZoom;
    bounds.sideMargin = battleScreen != nullptr ? battleScreen->sideMargin() : 0.0f;
    bounds.topBand = topHudHeight;
    bounds.cameraOffset = cameraOffset;
    bounds.arenaWidth = arenaWidth;
    bounds.arenaHeight = arenaHeight;
    // This must come before the fly-in, whose offsets are added to the bounded focus and are not
    // bounded again here.
    BattleCamera::keepInArena(fx, fy, bounds);
    // 6. The intro flies in from the arena's centre.
    if (t > 0.0f && (followed != nullptr || freeFocus)) {
        // With introSeconds at 4 and playback at 3000 ms, t is 1; the shift shrinks to nothing as
        // t reaches 0.
        ++introFlyInFrames;
        const float cx = arenaWidth / 2.0f;
        if (wideMap && followed != nullptr && s->gameMode != 11) {
            // The object's position below is not mirrored, so its offset from the centre has the
            // wrong sign in a mirrored view; side turns it back. The pull is 0.45 * t of that
            // offset: 90 percent at t = 2.
            const float side = mirroredView ? -1.0f : 1.0f;
            fx -= side * t * 1.8f * (static_cast<float>(followed->x) * kUnitsX - cx) * 0.25f;
            fy -= side * t * 1.8f * (static_cast<float>(followed->y) * kUnitsY - arenaHeight / 2.0f) * 0.25f;
        } else {
            // At t = 0.5 the result is one third centre and two thirds focus; from 1.5 upwards it
            // is the centre alone.
            fx = t < kBlendTime ? (t * cx + (kBlendTime - t) * fx) / kBlendTime : cx;
            const float line = topHudHeight + 249.59999f + BattleCamera::visibleHalfHeight(bounds);
            const float v = s->gameMode == 5 ? 170.0f : s->gameMode == 22 ? 50.0f : s->gameMode == 11 ? 250.0f : 200.0f;
            const float share = arenaHeight > 0.0f ? fy / arenaHeight : 0.0f;
            // A focus at or past the line is moved towards smaller y, others towards larger y, and
            // further the more arena lies that way. With t = 1, v = 200 and share 0.75, the first
            // case moves it by 270.
            if (fy >= line) {
                fy += t * -1.8f * v * share;
            } else {
                fy += t * 1.8f * v * (1.0f - share);
            }
        }
    }
    // 7 and 8. The ease (a camera never placed jumps).
    camera.focus[0] = cameraFocus[0];
    camera.focus[1] = cameraFocus[1];
    // The camera is loaded from cameraFocus before easing and copied back after, so a change to
    // cameraFocus between calls becomes the start of the next ease.
    camera.easeTo(fx, fy, dt, freeFocus, s->viewerKind);
    cameraFocus[0] = camera.focus[0];
    cameraFocus[1] = camera.focus[1];
    // 9. The overview shows the whole arena around its centre.
    if (zoomedOut || overviewCamera) {
        // Written after the ease, so the overview is immediate. When it ends, the next call eases
        // from the arena's centre.
        cameraFocus[0] = arenaWidth / 2.0f;
        cameraFocus[1] = arenaHeight / 2.0f;
    }
    return true;
}

} // namespace ql
