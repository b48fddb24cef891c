/*
 * Moves the player's own character along a locally planned path and eases the shown point after
 * it, while holding it near the server's position. A move starts by planning waypoints from the
 * predicted point to the target, measuring them and turning the length into a start and an end
 * tick. The per-frame step then reads the point for the current tick from that path, limits its
 * distance from the server point, may blend toward it, and smooths the result into the placed
 * position. Waypoints are stored target first and start last, so code that follows the walk reads
 * them from the back.
 */
#include "battle_view/state/OwnCharacterObject.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/BattleRandom.h"
#include "core/BitUtils.h"
#include "battle/BattleGeometry.h"
#include "battle/PathFinder.h"
#include "battle/TileMap.h"

namespace ql {

bool OwnCharacterObject::movementPredictionEnabled = true;

namespace {

int32_t segmentLength(int32_t ax, int32_t ay, int32_t bx, int32_t by) {
    return static_cast<int32_t>(isqrt64(saturatedSquaredDistance(bx, by, ax, ay)));
}

} // namespace

int32_t pointLength(const IntPoint& p) { return static_cast<int32_t>(isqrt64(saturatedSquaredDistance(p.x, p.y, 0, 0))); }

// Scales p to length n, keeping its direction; a zero vector has none and stays zero, which also
// avoids dividing by zero. The divisions truncate, so the result can fall slightly short: (3, 4)
// scaled to 256 gives (153, 204).
void setPointLength(IntPoint& p, int32_t n) {
    const int32_t l = pointLength(p);
    if (l == 0) {
        return;
    }
    p.x = static_cast<int32_t>(int64_t{p.x} * n / l);
    p.y = static_cast<int32_t>(int64_t{p.y} * n / l);
}

int32_t squaredDistanceTo(const IntPoint& p, int32_t x, int32_t y) {
    return saturatedSquaredDistance(x, y, p.x, p.y);
}

// Projects p onto the line through a and b and subtracts the squared part along it. For a = (0,
// 0), b = (100, 0) and p = (30, 40), dot is 3000, the part along is 900, and 2500 - 900 leaves
// 1600, the square of 40.
int32_t squaredDistanceToSegment(const IntPoint& a, const IntPoint& b, const IntPoint& p) {
    const int64_t abx = int64_t{b.x} - a.x, aby = int64_t{b.y} - a.y;
    const int64_t apx = int64_t{p.x} - a.x, apy = int64_t{p.y} - a.y;
    const int64_t dot = apx * abx + apy * aby;
    // With no segment length, or with p behind a, the nearest point is a itself. This exit also
    // keeps ab2 from being zero in the division below.
    if ((abx == 0 && aby == 0) || dot <= 0) {
        return saturatedSquaredDistance(p.x, p.y, a.x, a.y);
    }
    const int64_t ab2 = abx * abx + aby * aby;
    if (dot >= ab2) {
        return saturatedSquaredDistance(p.x, p.y, b.x, b.y);
    }
    const int32_t ap2 = saturatedSquaredDistance(p.x, p.y, a.x, a.y);
    // A saturated distance is no longer exact, so subtracting from it would give a made-up smaller
    // value; the cap is passed on instead.
    if (ap2 == INT32_MAX) {
        return INT32_MAX;
    }
    // |ap|² - (ap·ab)² / |ab|², in doubles for the square of the dot product.
    const double along = static_cast<double>(dot) * static_cast<double>(dot) / static_cast<double>(ab2);
    const double result = static_cast<double>(ap2) - along;
    // Rounding in the doubles can push a point on the line slightly below zero.
    return result <= 0.0 ? 0 : static_cast<int32_t>(result);
}

int32_t distanceToSegment(const IntPoint& a, const IntPoint& b, const IntPoint& p) {
    return static_cast<int32_t>(isqrt64(squaredDistanceToSegment(a, b, p)));
}

// Speed multiplier for a move in a horizontal flow; only the sign of flow counts. Fully with it
// gives 1.5, fully against it 0.75, straight across 1. From (0, 0) to (300, 400) the horizontal
// share is 0.6, so flow 1 gives 1.3 and flow -1 gives 0.85.
float OwnCharacterObject::flowFactor(int32_t flow, int32_t fromX, int32_t fromY, int32_t toX, int32_t toY) {
    if (flow == 0 || (fromX == toX && fromY == toY)) {
        return 1.0f;
    }
    const int32_t length = segmentLength(fromX, fromY, toX, toY);
    if (length == 0) {
        return 1.0f;
    }
    float c = static_cast<float>(toX - fromX) / static_cast<float>(length);
    if (flow < 0) {
        c = -c;
    }
    return 1.0f + 0.5f * (c < 0.0f ? c * 0.5f : c);
}

int32_t OwnCharacterObject::computePathLength() const {
    int64_t total = 0;
    for (size_t i = 1; i < pathX.size() && i < pathY.size(); ++i) {
        total += segmentLength(pathX[i - 1], pathY[i - 1], pathX[i], pathY[i]);
    }
    return static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX));
}

void OwnCharacterObject::facingFromMotion(const IntPoint& next, const IntPoint& previousWaypoint, int32_t oldX,
                                          int32_t oldY) {
    // Toward the next point from whichever of the waypoint and the old prediction lies farther from it.
    const bool fromWaypoint =
        squaredDistanceTo(previousWaypoint, next.x, next.y) > squaredDistanceTo(IntPoint{oldX, oldY}, next.x, next.y);
    IntPoint direction;
    direction.set(next.x - (fromWaypoint ? previousWaypoint.x : oldX), next.y - (fromWaypoint ? previousWaypoint.y : oldY));
    setPointLength(direction, 256);
    // When the next point coincides with the chosen origin there is no direction, and the old
    // facing stays.
    if (direction.x != 0 || direction.y != 0) {
        facing = fixedAtan2(direction.x, direction.y);
        if (movesBackwards) {
            facing = (facing + 180) % 360;
        }
    }
}

// Replaces the current path and times the new one. A blocked character returns before anything
// changes. A path shorter than one unit returns with the old ticks in place, but its zero
// pathLength makes positionAtTick report a standing character.
void OwnCharacterObject::startPredictedMove(int32_t targetX, int32_t targetY, bool turn, int32_t stateTick,
                                            int32_t flow) {
    if (movementBlocked) {
        return;
    }
    snapped = false;
    if (specialMove) {
        specialMoveSeen = false;
    }
    turnToMotion = turn;
    // A negative predictedX means there is no prediction yet; planPath needs a real start point.
    if (predictedX < 0) {
        predictedX = x;
        predictedY = y;
    }
    planPath(targetX, targetY);
    pathLength = computePathLength();
    if (pathLength < 1) {
        return;
    }
    const int32_t start = stateTick + 1;
    moveStartTick = start;
    const int32_t moveSpeed =
        static_cast<int32_t>(flowFactor(flow, x, y, targetX, targetY) * static_cast<float>(speed)) + speedBonus;
    // The speed is the distance covered in 20 ticks: a length of 600 at speed 720 takes 16 ticks,
    // so stateTick 100 gives a move from 101 to 117. At least one tick is kept, even for a speed
    // of zero or less, because positionAtTick treats an empty span as no move.
    const int64_t ticks = moveSpeed > 0 ? int64_t{pathLength} * 20 / moveSpeed : 0;
    moveEndTick = start + static_cast<int32_t>(std::clamp<int64_t>(ticks, 1, 1 << 20));
}

void OwnCharacterObject::planPath(int32_t targetX, int32_t targetY) {
    pathX.clear();
    pathY.clear();
    const bool haveGrid = pathMap_ != nullptr && pathMap_->width() > 0;
    if (haveGrid) {
        targetX = std::clamp(targetX, 1, pathMap_->widthUnits() - 2);
        targetY = std::clamp(targetY, 1, pathMap_->heightUnits() - 2);
    }
    // Without a grid and a finder, or during a dash, the path is a straight line that ignores
    // obstacles. The early return also skips the neighbour check, which needs pathMap_.
    if (isDashing || !haveGrid || pathFinder_ == nullptr) {
        pathX = {targetX, predictedX};
        pathY = {targetY, predictedY};
        pathEnd.set(targetX, targetY);
        return;
    }
    // A path cell is 100 units wide: 1234 lies in cell 12, whose centre is 1250.
    startCell.set(predictedX / 100, predictedY / 100);
    targetCell.set(targetX / 100, targetY / 100);
    IntPoint reached;
    pathFinder_->findPath(sizeClass, startCell, targetCell, true, reached, false, false, 0, nullptr);
    const int32_t n = pathFinder_->getPathLength();
    if (reached.x >= 0) {
        pathEnd.set(reached.x * 100 + 50, reached.y * 100 + 50);
    }
    // If the finder returns nothing for two different cells, only the predicted point is stored;
    // the length is then 0 and no move is timed. Within a single cell the straight line below is
    // used.
    if (n > 0 || !(startCell.x == targetCell.x && startCell.y == targetCell.y)) {
        for (int32_t i = 0; i < n; ++i) {
            const int32_t cx = pathFinder_->getPathX(i);
            const int32_t cy = pathFinder_->getPathY(i);
            // The start cell's centre is left out because the exact predicted point is appended
            // after the loop; keeping both could make the character step back first.
            if (i == n - 1 && cx == startCell.x && cy == startCell.y) {
                break;
            }
            // The exact target replaces its cell's centre, so the walk ends where it was asked to.
            if (i == 0 && cx == targetCell.x && cy == targetCell.y) {
                pathX.push_back(targetX);
                pathY.push_back(targetY);
                pathEnd.set(targetX, targetY);
            } else {
                pathX.push_back(cx * 100 + 50);
                pathY.push_back(cy * 100 + 50);
            }
        }
        pathX.push_back(predictedX);
        pathY.push_back(predictedY);
    } else {
        pathX = {targetX, predictedX};
        pathY = {targetY, predictedY};
        pathEnd.set(targetX, targetY);
    }
    // With fewer than two points the front entry is the character's own position, not a target to
    // adjust.
    if (!specialMove && pathX.size() >= 2) {
        keepTargetOffBlockedNeighbours();
    }
}

// Pulls the target back to its cell's centre line on each side that has a blocked neighbour;
// diagonal neighbours count for both axes. With the right side blocked, a target x of 1280 in cell
// 12 becomes 1250, while 1220 stays.
void OwnCharacterObject::keepTargetOffBlockedNeighbours() {
    int32_t& tx = pathX.front();
    int32_t& ty = pathY.front();
    const int32_t sx = tx / 100;
    const int32_t sy = ty / 100;
    const int32_t centreX = sx * 100 + 50;
    const int32_t centreY = sy * 100 + 50;
    auto blocked = [&](int32_t dx, int32_t dy) {
        const int32_t nx = sx + dx;
        const int32_t ny = sy + dy;
        // Cells beyond the grid count as blocked, which also keeps the lookup within range.
        if (nx < 0 || ny < 0 || nx >= pathMap_->subWidth() || ny >= pathMap_->subHeight()) {
            return true;
        }
        return !pathMap_->isSubTileFree(sizeClass, nx, ny, false, false);
    };
    if (blocked(-1, 0) || blocked(-1, -1) || blocked(-1, 1)) tx = std::max(tx, centreX);
    if (blocked(1, 0) || blocked(1, -1) || blocked(1, 1)) tx = std::min(tx, centreX);
    if (blocked(0, -1) || blocked(-1, -1) || blocked(1, -1)) ty = std::max(ty, centreY);
    if (blocked(0, 1) || blocked(-1, 1) || blocked(1, 1)) ty = std::min(ty, centreY);
}

// Drops the prediction onto x and y. Equal start and end ticks leave no span to walk, and an end
// before the given tick makes predictionStep treat the move as over, even though the waypoints
// remain.
void OwnCharacterObject::snapPrediction(int32_t tick, bool withAim, int32_t aimXValue, int32_t aimYValue) {
    moveStartTick = moveEndTick = tick - 1;
    predictedX = x;
    predictedY = y;
    smoothedX = static_cast<float>(x);
    smoothedY = static_cast<float>(y);
    if (withAim && (aimXValue != 0 || aimYValue != 0)) {
        setAimFacing(aimXValue, aimYValue);
        if (holdsAimFacing()) {
            facing = aimFacing;
        }
    }
    snapped = true;
}

void OwnCharacterObject::setAimFacing(int32_t aimXValue, int32_t aimYValue) {
    if (aimXValue != 0 || aimYValue != 0) {
        aimFacing = fixedAtan2(aimXValue, aimYValue);
    }
}

// The hold timer restarts even for an inactive aim. The vector is kept only for an active one,
// since predictionStep applies it again each frame while the timer runs.
void OwnCharacterObject::setAim(bool active, int32_t aimXValue, int32_t aimYValue) {
    aimHoldTimer = kAimHoldSeconds;
    aimPending = active;
    if (active) {
        aimVectorX = aimXValue;
        aimVectorY = aimYValue;
        setAimFacing(aimXValue, aimYValue);
        if (holdsAimFacing()) {
            facing = aimFacing;
        }
    }
}

// Only the row's pointer is kept, so the row must outlive the override. predictionStep drops it
// when the timer runs out or an attack is in progress.
void OwnCharacterObject::setAimOverride(const void* attackRow, int32_t targetX, int32_t targetY) {
    aimOverride = true;
    aimOverrideTimer = kAimHoldSeconds;
    aimOverrideRow = attackRow;
    aimOverrideTarget[0] = targetX;
    aimOverrideTarget[1] = targetY;
}

// Returns false, with both outputs at the standing point, when there is no move to follow.
// useServer only selects that standing point: the predicted one, or x and y.
bool OwnCharacterObject::positionAtTick(int32_t tick, IntPoint& out, IntPoint& outPrevious, bool useServer) const {
    const int32_t d = moveEndTick - moveStartTick;
    const auto n = static_cast<int32_t>(std::min(pathX.size(), pathY.size()));
    const int32_t hereX = useServer ? predictedX : x;
    const int32_t hereY = useServer ? predictedY : y;
    if (d <= 0 || n < 2 || pathLength <= 0) {
        out.set(hereX, hereY);
        outPrevious = out;
        return false;
    }
    // The start tick already counts as one step, so the end is reached one tick before
    // moveEndTick. For ticks 101 to 117 and a length of 600, tick 108 has walked 8 of 16, which
    // gives 300 units.
    const int64_t walked = std::clamp<int64_t>(int64_t{tick} - moveStartTick + 1, 0, d);
    const int64_t s = int64_t{pathLength} * (walked * 1000 / d) / 1000;
    int64_t before = 0;
    for (int32_t i = n - 1; i >= 1; --i) {
        const int32_t ax = pathX[static_cast<size_t>(i)], ay = pathY[static_cast<size_t>(i)];
        const int32_t bx = pathX[static_cast<size_t>(i - 1)], by = pathY[static_cast<size_t>(i - 1)];
        const int32_t length = segmentLength(ax, ay, bx, by);
        // Repeated waypoints have zero length and are passed over, which avoids a division by
        // zero.
        if (before + length >= s && length > 0) {
            const int64_t along = s - before;
            out.set(ax + static_cast<int32_t>((int64_t{bx} - ax) * along / length),
                    ay + static_cast<int32_t>((int64_t{by} - ay) * along / length));
            outPrevious.set(ax, ay);
            return true;
        }
        before += length;
    }
    out.set(pathX[0], pathY[0]); // the whole path is walked
    outPrevious.set(pathX[1], pathY[1]);
    return true;
}

// Runs one frame; fraction is the progress within the tick in thousandths. The order matters: a
// pause returns early with smoothing only, a resume shifts the ticks before the path is read, and
// blending comes before the shown point is placed.
void OwnCharacterObject::predictionStep(int32_t tick, int32_t fraction, float dt) {
    aimOverrideTimer -= dt;
    if (aimOverrideTimer < 0.0f) {
        aimOverride = false;
        aimOverrideRow = nullptr;
    }
    aimHoldTimer -= dt;
    if (smoothedX < 0.0f) {
        predictedX = x;
        predictedY = y;
        smoothedX = static_cast<float>(x);
        smoothedY = static_cast<float>(y);
    }
    moveInProgress_ = tick <= moveEndTick;
    if (attackInProgress) {
        aimOverride = false;
        aimOverrideRow = nullptr;
        moveState = moveInProgress_ && attackKeepsFacing ? 3 : 2;
    }
    if (aimHoldTimer > 0.0f) {
        if (moveState == 1) {
            moveState = 0;
        }
        if (aimPending) {
            setAimFacing(aimVectorX, aimVectorY);
            if (holdsAimFacing()) {
                facing = aimFacing;
            }
        }
    }
    if (attackInProgress || stunTicks > 0) {
        // The move waits where it stands; it goes on later by the length of the pause.
        aimHoldTimer = -1.0f;
        // Only the first frame of a pause is recorded; overwriting the tick later would make the
        // shift on resuming too small.
        if (moveInProgress_ && !pauseRecorded) {
            pauseTick = tick;
            pauseX = x;
            pauseY = y;
            pauseRecorded = true;
        }
        if (holdsAimFacing() || stunTicks > 0 || attackInProgress) {
            smoothAndPlace();
            return;
        }
    }
    if (pauseRecorded) {
        // Shifting both ticks resumes the walk at the same progress. Paused at 110 and resumed at
        // 118, a move from 101 to 117 becomes 109 to 125, and tick 118 again counts 10 steps.
        const int32_t shift = tick - pauseTick;
        moveStartTick += shift;
        moveEndTick += shift;
        placeOwnCharacter(pauseX, pauseY);
        predictedX = pauseX;
        predictedY = pauseY;
        pauseRecorded = false;
        moveInProgress_ = tick <= moveEndTick;
    }
    bool skipBlend = false;
    if (tick > moveEndTick) {
        lagTime += dt;
        if (moveState == 1) {
            moveState = 0;
        }
        // After the move ends the predicted point first stays put; past the limit it jumps to the
        // server point, and only the smoothing softens the change.
        if (lagTime > kLagLimit) {
            predictedX = serverX;
            predictedY = serverY;
            skipBlend = true;
        }
    } else {
        lagTime = 0.0f;
        IntPoint a, ap, b, previous;
        positionAtTick(tick, a, ap, true);
        positionAtTick(tick + 1, b, previous, true);
        const int32_t v = std::clamp(fraction, 0, 1000);
        IntPoint target;
        // Interpolates between this tick's point and the next: from 1000 to 1036 with fraction 250
        // gives 1009.
        target.set(a.x == b.x ? a.x : a.x + static_cast<int32_t>((int64_t{b.x} - a.x) * v / 1000),
                   a.y == b.y ? a.y : a.y + static_cast<int32_t>((int64_t{b.y} - a.y) * v / 1000));
        IntPoint offset;
        offset.set(target.x - serverX, target.y - serverY);
        // A point too far from the server's is pulled back along the line between them, so the
        // path cannot run away from it.
        if (pointLength(offset) > kMaxOffset) {
            setPointLength(offset, kMaxOffset);
            target.set(serverX + offset.x, serverY + offset.y);
        }
        const bool still = target.x == predictedX && target.y == predictedY;
        if (still) {
            if (moveState == 1) {
                moveState = 0;
            }
        } else if (moveState < 2) {
            if (turnToMotion && !facingFixed) {
                // Must run before predictedX and predictedY are overwritten below, as it compares
                // against the old prediction.
                facingFromMotion(b, previous, predictedX, predictedY);
            }
            aimFacing = facing;
            if (moveState == 0 && !blendToServer) {
                moveState = 1;
            }
        }
        predictedX = target.x;
        predictedY = target.y;
    }
    if (!skipBlend && blendToServer) {
        // The server's share starts at 1 / kBlendFrames and grows by that much each frame until
        // the predicted point equals the server point. A frame without blending restarts the
        // count.
        blendFrames = blendActivePrevious ? std::max(0, blendFrames - 1) : kBlendFrames - 1;
        const float l = 1.0f - static_cast<float>(blendFrames) / static_cast<float>(kBlendFrames);
        predictedX = static_cast<int32_t>(static_cast<float>(predictedX) * (1.0f - l) + static_cast<float>(serverX) * l);
        predictedY = static_cast<int32_t>(static_cast<float>(predictedY) * (1.0f - l) + static_cast<float>(serverY) * l);
    }
    blendActivePrevious = blendToServer;
    smoothAndPlace();
    if (holdsAimFacing()) {
        facing = aimFacing;
    }
    // Comes last so that the override wins over the idle or moving state chosen above.
    if (aimOverride) {
        moveState = attackInProgress && moveInProgress_ && attackKeepsFacing ? 3 : 2;
    }
}

namespace {
// The prediction's share of the shown point each frame: 1 - 0.91 as single precision gives it.
constexpr float kEaseShare = 0.089999974f;
} // namespace

void OwnCharacterObject::smoothAndPlace() {
    // The shown point: 9 % of the way each frame, plus up to one unit.
    float sx = smoothedX * 0.91f + static_cast<float>(predictedX) * kEaseShare;
    float sy = smoothedY * 0.91f + static_cast<float>(predictedY) * kEaseShare;
    // The extra step closes the last units, where the easing share becomes tiny, and the clamp
    // prevents overshoot. From 1000 toward 1100, easing gives 1009 and the step 1010.
    sx += std::clamp(static_cast<float>(predictedX) - sx, -1.0f, 1.0f);
    sy += std::clamp(static_cast<float>(predictedY) - sy, -1.0f, 1.0f);
    smoothedX = sx;
    smoothedY = sy;
    placeOwnCharacter(static_cast<int32_t>(sx), static_cast<int32_t>(sy));
}

// Eases toward the last predicted point without advancing the path or timers and without the extra
// unit. A result still negative on x is not placed.
void OwnCharacterObject::battleOverEase() {
    smoothedX = smoothedX * 0.91f + static_cast<float>(predictedX) * kEaseShare;
    smoothedY = smoothedY * 0.91f + static_cast<float>(predictedY) * kEaseShare;
    if (smoothedX >= 0.0f) {
        placeOwnCharacter(static_cast<int32_t>(smoothedX), static_cast<int32_t>(smoothedY));
    }
    moveState = 0;
}

} // namespace ql
