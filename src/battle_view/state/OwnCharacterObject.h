#pragma once

#include <cstdint>
#include <vector>

#include "core/MulDiv.h"

// The prediction of the player's own character between snapshots: a move order is walked at once along its
// path at the character's speed, tick by tick, never more than 300 units from the position the snapshots
// give, and the shown position eases toward the prediction. Only the viewer's own character is predicted,
// while `movementPredictionEnabled` is on. The client battle state keeps one and steps it every frame.
// Main thread only.

namespace ql {

class PathFinder;
class TileMap;

// Integer point helpers: sqrt(x² + y²), or sqrt(2147483647) when a side exceeds 46340 or the sum
// overflows; scaling to a length (unchanged at length 0); the guarded squared distance to a point.
int32_t pointLength(const IntPoint& p);
void setPointLength(IntPoint& p, int32_t n);
int32_t squaredDistanceTo(const IntPoint& p, int32_t x, int32_t y);
// The squared distance from p to the segment a-b (to a when a = b or p lies before a, to b beyond b), with
// the same overflow guard; its integer square root.
int32_t squaredDistanceToSegment(const IntPoint& a, const IntPoint& b, const IntPoint& p);
int32_t distanceToSegment(const IntPoint& a, const IntPoint& b, const IntPoint& p);

class OwnCharacterObject {
public:
    static bool movementPredictionEnabled;
    static constexpr int32_t kMaxOffset = 300; // units between the prediction and the snapshots' position
    static constexpr float kLagLimit = 0.6f;
    static constexpr int32_t kBlendFrames = 60;
    static constexpr float kAimHoldSeconds = 0.3f;

    // The move factor of a flow (positive: along +x) over the segment: 1.5 along it, 0.75 against it.
    static float flowFactor(int32_t flow, int32_t fromX, int32_t fromY, int32_t toX, int32_t toY);

    // Plans and times a move from the predicted position to the target: it starts at stateTick + 1 and
    // takes pathLength x 20 / speed ticks (at least 1). With a path grid (setPathGrid) the path goes around
    // what blocks the character's size class, its cells being the grid's 100-unit sub-tiles; a dash, or no
    // grid, goes straight.
    void startPredictedMove(int32_t targetX, int32_t targetY, bool turn, int32_t stateTick, int32_t flow = 0);
    // Ends any move where the character stands; with an aim the facing turns to it.
    void snapPrediction(int32_t tick, bool withAim = false, int32_t aimX = 0, int32_t aimY = 0);
    // An aim order: for kAimHoldSeconds the aim vector (when active) sets the aim facing, and the facing
    // too while a ready attack holds it.
    void setAim(bool active, int32_t aimXValue, int32_t aimYValue);
    // An attack's aim overrides the facing for kAimHoldSeconds.
    void setAimOverride(const void* attackRow, int32_t targetX, int32_t targetY);
    void setAimFacing(int32_t aimXValue, int32_t aimYValue);
    // A ready attack whose keep-facing flag is clear turns the facing to the aim.
    bool holdsAimFacing() const { return hasReadyAttack && !readyAttackKeepsFacing; }
    // One frame: tick is the shown tick, fraction its sub-tick part in thousandths.
    void predictionStep(int32_t tick, int32_t fraction, float dt);
    // At the end of a battle the shown position eases to the prediction: 0.91 of itself plus the rest of
    // the prediction; the character is placed there once it has been shown (x 0 or more), and its move
    // state goes back to idle.
    void battleOverEase();
    // The walked point at the tick and the waypoint its segment starts from; false when no move runs.
    bool positionAtTick(int32_t tick, IntPoint& out, IntPoint& outPrevious, bool useServer) const;
    // The facing of a step toward `next`: from whichever of the previous waypoint and the old position lies
    // farther from it (turned round when the character moves backwards); unchanged for a zero step.
    void facingFromMotion(const IntPoint& next, const IntPoint& previousWaypoint, int32_t oldX, int32_t oldY);
    // Sum of the path's segment lengths.
    int32_t computePathLength() const;
    void placeOwnCharacter(int32_t nx, int32_t ny) { x = nx; y = ny; lastPlaced.set(nx, ny); }
    // The arena the moves are planned on (null: straight moves). The finder is the view's own.
    void setPathGrid(PathFinder* finder, const TileMap* map) {
        pathFinder_ = finder;
        pathMap_ = map;
    }
    bool moveInProgress() const { return moveInProgress_; }

    // The shown character: position, speed (units a second) and facing.
    int32_t x = 0, y = 0;
    int32_t speed = 0;
    int32_t speedBonus = 0;
    int32_t facing = 0;
    int32_t aimFacing = 0;
    int32_t moveState = 0; // 0 idle, 1 moving, 2 and 3 attacking
    bool movementBlocked = false;
    bool movesBackwards = false;
    bool facingFixed = false;
    bool blendToServer = false;
    bool isDashing = false;   // a dash goes straight to its (clamped) target
    bool specialMove = false; // in the special move the target keeps its place in its cell
    // The special move was met while no special move was shown: the prediction follows the snapshots
    // until the player orders a new move.
    bool specialMoveSeen = false;
    int32_t sizeClass = 0;    // the path grid's size class of the character
    IntPoint startCell, targetCell; // sub-tiles of the last path search

    // Attacks and stuns as the snapshots show them: an attack in progress (its keep-facing flag) and a
    // ready attack (its keep-facing flag); the stun ticks left.
    bool attackInProgress = false;
    bool attackKeepsFacing = false;
    bool hasReadyAttack = false;
    bool readyAttackKeepsFacing = false;
    int32_t stunTicks = 0;
    // Aim orders and the attack's aim override.
    bool aimPending = false;
    float aimHoldTimer = 0.0f;
    int32_t aimVectorX = 0, aimVectorY = 0;
    bool aimOverride = false;
    const void* aimOverrideRow = nullptr;
    int32_t aimOverrideTarget[2] = {0, 0};
    float aimOverrideTimer = 0.0f;
    // A move paused by an attack or a stun resumes from where it stood, later by the pause's length.
    bool pauseRecorded = false;
    int32_t pauseTick = 0;
    int32_t pauseX = 0, pauseY = 0;

    int32_t moveStartTick = -1, moveEndTick = -1;
    std::vector<int32_t> pathX, pathY; // index 0 the target, the last the start
    int32_t pathLength = 0;
    IntPoint pathEnd;
    IntPoint lastPlaced;
    int32_t predictedX = -1, predictedY = -1;
    float smoothedX = -1.0f, smoothedY = -1.0f;
    int32_t serverX = 0, serverY = 0;
    float lagTime = 0.0f;
    bool turnToMotion = true;
    bool snapped = true;
    bool blendActivePrevious = false;
    int32_t blendFrames = 0;

private:
    void planPath(int32_t targetX, int32_t targetY);
    void keepTargetOffBlockedNeighbours();
    void smoothAndPlace();

    bool moveInProgress_ = false;
    PathFinder* pathFinder_ = nullptr;
    const TileMap* pathMap_ = nullptr;
};

} // namespace ql
