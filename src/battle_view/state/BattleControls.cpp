/*
 * Turns finger events and a per-frame picture of the battle into input commands. touchBegan gives
 * a finger one role (screen button, move stick, or the attack and super side), touchMoved only
 * records where it is, and update, run once per frame, smooths the aim, sends moves and repeats
 * continuous attacks. Lifting a finger fires the aimed shot or lets the character run out.
 * Commands leave through emit, except shots taken over by fireHook. A shot refused on release
 * waits in a single slot that update retries until its time runs out.
 */
#include "battle_view/state/BattleControls.h"

#include "battle/TileMap.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ql {

namespace {

float distance(float ax, float ay, float bx, float by) { return std::hypot(ax - bx, ay - by); }

// Takes 64-bit sums so that a position plus an offset cannot overflow before it is limited. A high
// below low gives low: on a map of width 0 the range 1 to -2 becomes just 1.
int32_t clampTo(int64_t v, int32_t low, int32_t high) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, low, std::max(low, high)));
}

// The differences are widened before squaring, since the square of a large 32-bit difference would
// overflow.
int64_t squaredDistance(int32_t ax, int32_t ay, int32_t bx, int32_t by) {
    const int64_t dx = int64_t{ax} - bx, dy = int64_t{ay} - by;
    return dx * dx + dy * dy;
}

} // namespace

// Shrinks as the screen gets taller in units of its density: height 1080 with dpiClass 320 gives
// 104.999405 / 4.375, about 24. A dpiClass of 0 counts as 1 to avoid dividing by zero.
float BattleControls::deadZoneFor(float screenHeight, uint32_t dpiClass) {
    return 104.999405f / (screenHeight / static_cast<float>(std::max<uint32_t>(dpiClass, 1)) + 1.0f);
}

// The same curve with a smaller numerator: the 1080 and 320 example gives about 4.4, so a move
// starts on a much shorter drag than an aim.
float BattleControls::moveDeadZoneFor(float screenHeight, uint32_t dpiClass) {
    return 19.090801f / (screenHeight / static_cast<float>(std::max<uint32_t>(dpiClass, 1)) + 1.0f);
}

// The aim's dead zone is worked out once here, whereas update works out the move stick's from the
// layout each time it needs it.
BattleControls::BattleControls(uint8_t option, const ControlsLayout& l) : layout(l), controlOption(option) {
    deadZoneRadius = deadZoneFor(layout.screenHeight, layout.dpiClass);
}

// False both when no send callback is set and when the callback turns the command down; callers
// count a command as sent only on true.
bool BattleControls::emit(const BattleInputCommand& input) { return send && send(input); }

void BattleControls::takeMoveLogicPoint(float x, float y) {
    if (screenToMap) {
        screenToMap(x, y, stickWorldPosition[0], stickWorldPosition[1]);
        return;
    }
    // Unconverted, the pixel itself (kept in int range).
    const auto whole = [](float v) { return std::isfinite(v) ? static_cast<int32_t>(std::clamp(v, -1.0e9f, 1.0e9f)) : 0; };
    stickWorldPosition[0] = whole(x);
    stickWorldPosition[1] = whole(y);
}

namespace {

// Insets are divided by the content scale before they come off the length: insets of 60 and 40 at
// scale 2 take off 50. A sum that is not finite is ignored.
float controlsSafeLength(float length, float insetA, float insetB, float contentScale) {
    const float scale = contentScale > 0.0f ? contentScale : 0.1f;
    const float insets = (insetA + insetB) / scale;
    return std::isfinite(insets) ? length - insets : length;
}

} // namespace

float ControlsLayout::safeWidth() const { return controlsSafeLength(screenWidth, insets[0], insets[1], contentScale); }
float ControlsLayout::safeHeight() const { return controlsSafeLength(screenHeight, insets[2], insets[3], contentScale); }

bool BattleControls::onMoveSide(float x) const {
    const bool left = x < layout.safeWidth() * 0.5f;
    return layout.layoutMirrored ? !left : left;
}

// Roles are tried in a fixed order: button, move side, then attack side. Each branch that takes
// the finger stores its id, and the later events are matched by that id alone.
void BattleControls::touchBegan(int32_t touchId, float x, float y, const ControlsFrame& frame, bool outcomeKnown) {
    if (outcomeKnown || touchId < 0) {
        return;
    }
    // A screen button under the finger takes the touch; it is pressed when the finger lifts on it.
    // While the layout is edited only the editing panel's buttons take touches.
    if (buttonAt && buttonTouchId == -1) {
        // Tag 0 means no button here, and the touch goes on to the sticks. The tag is kept because
        // touchEnded presses only if the finger lifts on the same one.
        if (const int32_t tag = buttonAt(x, y); tag != 0 && (!layout.layoutEditing || answersWhileEditing(tag))) {
            buttonTouchId = touchId;
            buttonTag = tag;
            return;
        }
    }
    const float stick = layout.controlSize * 0.5f;
    if (onMoveSide(x)) {
        if (stickTouchId != -1) {
            // A second finger takes the stick only when it lands farther from the bottom-left corner.
            if (layout.layoutEditing || distance(x, y, 0.0f, layout.screenHeight) <=
                                            distance(stickAnchor[0], stickAnchor[1], 0.0f, layout.screenHeight)) {
                return;
            }
        }
        if (layout.layoutEditing &&
            distance(x, y, layout.moveStick[0], layout.moveStick[1]) > stick * layout.moveScale) {
            if (draggedControlCleared) {
                draggedControlCleared();
            }
            return;
        }
        stickPosition[0] = stickAnchor[0] = x;
        stickPosition[1] = stickAnchor[1] = y;
        // The centre keeps the whole stick on the screen.
        const float margin = stick * layout.controlScale - 30.0f;
        // Moving the centre away from the edge means a touch there starts with a drag already.
        // With a control size of 200 and scale 1 the margin is 70, so a finger landing at x = 20
        // pulls 50 to the left at once.
        stickAnchor[0] = std::max(stickAnchor[0], margin);
        stickAnchor[1] = std::min(stickAnchor[1], layout.safeHeight() - margin);
        moveGraphicOffset[0] = layout.moveStick[0] - x;
        moveGraphicOffset[1] = layout.moveStick[1] - y;
        moveActive = true;
        moveStarted = movePending = false;
        // Overwriting the id is what drops an earlier stick finger: its later moves and its lift
        // no longer match the stick.
        stickTouchId = touchId;
        takeMoveLogicPoint(x, y);
        if (moveStickFrame) {
            moveStickFrame(1);
        }
        return;
    }
    if (secondTouchId != -1 || frame.steeringProjectile || (attackSideOpen && !attackSideOpen())) {
        return;
    }
    superTouch = gadgetTouch = emoteTouch = false;
    // The offset from the finger to the graphic it took hold of (the HUD draws the graphic there).
    const auto grab = [this, x, y](const float (&graphic)[2]) {
        attackGraphicOffset[0] = graphic[0] - x;
        attackGraphicOffset[1] = graphic[1] - y;
    };
    // Without a full meter, outside editing, a touch on the super's graphic falls through and
    // becomes an ordinary attack touch.
    if (distance(x, y, layout.superStick[0], layout.superStick[1]) <= stick * layout.superScale &&
        (layout.superMeterFull || layout.layoutEditing)) {
        superTouch = true;
        grab(layout.superStick);
        if (superArmed && !layout.layoutEditing) {
            superArmed();
        }
    }
    // All three points start at the finger, so the aim is measured from where it landed and not
    // from the graphic's centre; a plain tap keeps a zero drag.
    secondTouchPosition[0] = joystickPoint[0] = joystickOrigin[0] = x;
    secondTouchPosition[1] = joystickPoint[1] = joystickOrigin[1] = y;
    secondTouchId = touchId;
    // While editing, the gadget and emote controls are tested after the super and win over it
    // where they overlap, hence superTouch is cleared again.
    if (layout.layoutEditing) {
        if (distance(x, y, layout.gadgetButton[0], layout.gadgetButton[1]) <= layout.gadgetTouchRadius) {
            grab(layout.gadgetButton);
            gadgetTouch = gadgetPressed = true;
            superTouch = false;
            return;
        }
        if (std::fabs(x - layout.emoteToggle[0]) <= layout.emoteTouchWidth * 0.5f &&
            std::fabs(y - layout.emoteToggle[1]) <= layout.emoteTouchHeight * 0.5f) {
            grab(layout.emoteToggle);
            emoteTouch = emotePressed = true;
            superTouch = false;
            return;
        }
    }
    if (superTouch) {
        superActive = true;
        // Armed without a drag, so that a release inside the dead zone can still fire with
        // auto-aim.
        attackArmed = true;
        if (superHintRefresh) {
            superHintRefresh();
        }
        return;
    }
    if (layout.layoutEditing) {
        if (distance(x, y, layout.attackStick[0], layout.attackStick[1]) > stick * layout.attackScale) {
            if (draggedControlCleared) {
                draggedControlCleared();
            }
            return; // the touch picked no control
        }
        grab(layout.attackStick);
    }
    aimingActive = aimStarted = attackArmed = true;
    // A zero timer lets a continuous attack fire in the first update that has a valid aim; the
    // shot count decides in fireRelease whether letting go still fires.
    continuousTimer = 0.0f;
    continuousShots = 0;
    if (!layout.layoutEditing) {
        holdTime = 0.0f;
    }
    if (attackStickFrame) {
        attackStickFrame(1);
    }
}

// Only raw positions change here. The commands and the smoothed aim follow in the next update, so
// several move events in one frame cost no extra commands.
void BattleControls::touchMoved(int32_t touchId, float x, float y) {
    if (touchId == -1) {
        return;
    }
    if (touchId == stickTouchId) {
        stickPosition[0] = x;
        stickPosition[1] = y;
        takeMoveLogicPoint(x, y);
        if (controlOption == 0 && centreFollowsFinger) {
            // The centre trails the finger at the stick's radius; a difference too short to normalise is
            // taken as it is.
            const float radius = layout.controlSize * layout.moveScale * 0.5f;
            // With radius 100 and the finger 150 away along x, the scale is 50 / 150 and the
            // centre moves 50, leaving the finger exactly on the circle.
            const float dx = x - stickAnchor[0], dy = y - stickAnchor[1];
            const float d2 = dx * dx + dy * dy;
            const float d = std::sqrt(d2);
            if (d > radius) {
                const float scale = d2 > 9.99999944e-11f ? (d - radius) / d : (d - radius);
                stickAnchor[0] += dx * scale;
                stickAnchor[1] += dy * scale;
            }
        }
    } else if (touchId == secondTouchId) {
        secondTouchPosition[0] = x;
        secondTouchPosition[1] = y;
    }
}

// Gives the point to walk to, at kMoveLength from the start in the drag's direction; how long the
// drag is does not matter. True is returned only if the target was turned along a wall. A zero or
// non-finite drag gives the start point, limited to the map.
bool BattleControls::moveTargetFromDrag(int32_t fromX, int32_t fromY, float dx, float dy, const ControlsFrame& frame,
                                        int32_t& x, int32_t& y, bool followWalls) const {
    const float length = std::isfinite(dx) && std::isfinite(dy) ? std::hypot(dx, dy) : 0.0f;
    // Seen from the far end the screen shows the arena turned round: the move goes against the drag. (The
    // layout's own mirroring only swaps the sides of the sticks.)
    const float sign = frame.mirroredView ? -1.0f : 1.0f;
    const float k = length > 0.0f ? sign * static_cast<float>(kMoveLength) / length : 0.0f;
    const float sx = length > 0.0f ? dx * k : 0.0f, sy = length > 0.0f ? dy * k : 0.0f;
    // Each axis is limited by itself, to at least one unit inside the map's edge, so near the edge
    // the resulting direction can differ from the drag's.
    x = clampTo(int64_t{fromX} + std::lround(sx), 1, frame.mapWidth - 2);
    y = clampTo(int64_t{fromY} + std::lround(sy), 1, frame.mapHeight - 2);
    const TileMap* map = frame.tileMap;
    if (!followWalls || map == nullptr || frame.ownDashing || length <= 0.0f) {
        return false;
    }
    const auto hitOf = [map](int32_t ax, int32_t ay, int32_t bx, int32_t by, IntPoint& hit) {
        return map->findNearestLineHit(ax, ay, bx, by, hit, true, false, false, false);
    };
    IntPoint hit;
    const int32_t side = hitOf(fromX, fromY, x, y, hit);
    bool slid = false;
    if (side != 0) {
        const int64_t hx = int64_t{hit.x} - fromX, hy = int64_t{hit.y} - fromY;
        // A wall more than 300 units away is simply walked up to; at 300 or nearer the character
        // would soon stand still, so the target is turned along the wall.
        if (hx * hx + hy * hy > int64_t{300} * 300) {
            x = hit.x;
            y = hit.y;
        } else {
            // A wall met on its top or bottom lies across the drag's y: slide along x; on its left or
            // right side, along y. A steep drag has no clear sense along the wall: probe both sides.
            const bool alongX = side == 1 || side == 4;
            const float along = alongX ? sx : sy, across = alongX ? sy : sx;
            int32_t direction = along < 0.0f ? -1 : 1;
            // The zero test has to come first, as it guards the division. A drag with 100 along
            // the wall and 300 across has ratio 3 and is probed; 100 and 200 gives 2 and keeps its
            // own sense.
            if (along == 0.0f || std::fabs(across / along) > 2.5f) {
                const int32_t ahead = across < 0.0f ? -200 : 200;
                IntPoint probeHit;
                const auto freeSide = [&](int32_t d) {
                    // Each probe runs 100 units to one side and 200 toward the wall, so it finds
                    // out whether the wall ends on that side.
                    const int32_t px = alongX ? fromX + 100 * d : fromX + ahead;
                    const int32_t py = alongX ? fromY + ahead : fromY + 100 * d;
                    return hitOf(fromX, fromY, px, py, probeHit) == 0;
                };
                // The sense flips only when its own side is blocked and the other is free. With
                // both free or both blocked it stays, which leaves the drag's sign in charge.
                if (!freeSide(direction) && freeSide(-direction)) {
                    direction = -direction;
                }
            }
            const int32_t slideX = clampTo(int64_t{fromX} + (alongX ? 500 * direction : 0), 1, frame.mapWidth - 2);
            const int32_t slideY = clampTo(int64_t{fromY} + (alongX ? 0 : 500 * direction), 1, frame.mapHeight - 2);
            IntPoint slideHit;
            // The slide reaches up to 500 units; something in its way shortens it to the point of
            // contact.
            if (hitOf(fromX, fromY, slideX, slideY, slideHit) != 0) {
                x = slideHit.x;
                y = slideHit.y;
            } else {
                x = slideX;
                y = slideY;
            }
            slid = true;
        }
    }
    // Needed again because x and y may now be hit points from the map, which were not limited
    // above.
    x = clampTo(x, 1, frame.mapWidth - 2);
    y = clampTo(y, 1, frame.mapHeight - 2);
    return slid;
}

void BattleControls::update(float dt, const ControlsFrame& frame) {
    idleTime += dt;
    moveResendTimer -= dt;
    // Runs before the aim is updated: a queued shot carries the target stored when it was
    // released, not the current one.
    retryQueuedAttack(dt, frame);
    if (aimingActive || superActive) {
        holdTime += dt;
        // The aim follows the finger smoothed (a quarter of the way each frame).
        joystickPoint[0] = (joystickPoint[0] * 75.0f + secondTouchPosition[0] * 25.0f) / 100.0f;
        // Applied per call whatever dt is: a finger jumping from 0 to 100 gives 25, 43.75 and
        // about 57.8 over three frames.
        joystickPoint[1] = (joystickPoint[1] * 75.0f + secondTouchPosition[1] * 25.0f) / 100.0f;
        const float vx = joystickPoint[0] - joystickOrigin[0], vy = joystickPoint[1] - joystickOrigin[1];
        // A drag exactly on the dead zone's circle counts as outside.
        aimValid = frame.hasOwnObject && vx * vx + vy * vy >= deadZoneRadius * deadZoneRadius &&
                   (vx != 0.0f || vy != 0.0f);
        if (aimValid) {
            // A steered character is aimed from where it stands, with its own attack.
            const AimRules& rules = frame.steering ? frame.steeredRules : superTouch ? frame.superRules : frame.attackRules;
            const int32_t fromX = frame.steering ? frame.steeredX : frame.followedX;
            const int32_t fromY = frame.steering ? frame.steeredY : frame.followedY;
            AimStick stick;
            stick.point[0] = joystickPoint[0];
            stick.point[1] = joystickPoint[1];
            stick.origin[0] = joystickOrigin[0];
            stick.origin[1] = joystickOrigin[1];
            stick.deadZoneRadius = deadZoneRadius;
            stick.viewScale = frame.viewScale;
            stick.mirrored = frame.mirroredView;
            // The stick gives a wanted point, and computeLandingPoint turns it into the one that
            // is sent. aimTarget keeps its last value when the aim becomes invalid, so it may be
            // used only while aimValid holds.
            const IntPoint aimed = aimTargetPoint(stick, fromX, fromY, rules, 0, frame.mapWidth, frame.mapHeight);
            const IntPoint landing = computeLandingPoint(fromX, fromY, aimed.x, aimed.y,
                                                         frame.mapWidth, frame.mapHeight, rules, false, false, 0, 1,
                                                         frame.tileMap, nullptr, frame.placementScheme);
            aimTarget[0] = landing.x;
            aimTarget[1] = landing.y;
        }
        fireContinuous(dt, frame);
    }
    if (!moveActive || !frame.controlsEnabled || !frame.hasOwnObject || frame.ownObjectBusy || layout.layoutEditing ||
        frame.ownObjectLocked) {
        // The value -300 makes any next target count as new: targets are at least 1 on both axes,
        // so the squared distance is at least 2 * 301 * 301 = 181202, far above the 50625
        // threshold.
        lastMoveTarget[0] = lastMoveTarget[1] = -300;
        return;
    }
    if (frame.ownReset) {
        lastMoveTarget[0] = lastMoveTarget[1] = -300;
    }
    const float vx = stickPosition[0] - stickAnchor[0], vy = stickPosition[1] - stickAnchor[1];
    moveVector[0] = vx;
    moveVector[1] = vy;
    moveVectorLength = std::hypot(vx, vy);
    const float deadZone = moveDeadZoneFor(layout.screenHeight, layout.dpiClass);
    const bool steersDash = !frame.steering && frame.ownDashing && frame.dashActiveMs > 500;
    if (frame.steering || steersDash) {
        // Steering needs twice the drag of walking. Below that nothing is sent and the last target
        // stands.
        if (moveVectorLength <= 2.0f * deadZone) {
            return;
        }
        int32_t x = 0, y = 0;
        moveTargetFromDrag(steersDash ? frame.followedX : frame.steeredX, steersDash ? frame.followedY : frame.steeredY,
                           vx, vy, frame, x, y);
        // Whole squared distances below 50626 are those up to 225 * 225, so a new command needs a
        // target more than 225 units from the last one.
        if (squaredDistance(x, y, lastMoveTarget[0], lastMoveTarget[1]) < 50626) {
            return;
        }
        BattleInputCommand input;
        input.kind = kSteerInput;
        input.x = x;
        input.y = y;
        emit(input);
        lastMoveTarget[0] = x;
        lastMoveTarget[1] = y;
        moveResend = movePending = true;
        idleTime = 0.0f;
        moveResendTimer = kMoveResendDelay;
        return;
    }
    if (moveVectorLength > deadZone) {
        // The first move of a drag goes out at once; after it, the timer spaces the following ones
        // by at least kMoveResendDelay.
        if (moveResendTimer > 0.0f && moveStarted) {
            return;
        }
        int32_t x = 0, y = 0;
        const bool slid = moveTargetFromDrag(frame.followedX, frame.followedY, vx, vy, frame, x, y, true);
        // With preciseMove a change of one unit on one axis is still skipped, while one unit on
        // both axes gives 2 and is sent.
        if (squaredDistance(x, y, lastMoveTarget[0], lastMoveTarget[1]) <= (frame.preciseMove ? 1 : 50625)) {
            return;
        }
        wallSlides += slid ? 1 : 0;
        // Kept for finishMove, which runs the character out in this direction. It is the direction
        // after wall sliding, not the raw drag.
        lastMoveDirection[0] = x - frame.followedX;
        lastMoveDirection[1] = y - frame.followedY;
        BattleInputCommand input;
        input.kind = kMoveInput;
        input.x = x;
        input.y = y;
        if (emit(input)) {
            ++movesSent;
        }
        if (frame.hasCompanion) {
            // The companion goes the same way: its target is worked out from where it stands.
            BattleInputCommand companion;
            companion.kind = kSteerInput;
            moveTargetFromDrag(frame.companionX, frame.companionY, vx, vy, frame, companion.x, companion.y, true);
            if (emit(companion)) {
                ++companionMovesSent;
            }
        }
        lastMoveTarget[0] = x;
        lastMoveTarget[1] = y;
        moveResend = true;
        idleTime = 0.0f;
        moveStarted = movePending = true;
        moveResendTimer = kMoveResendDelay;
        return;
    }
    // The finger is back in the dead zone but still down. The stop is sent once; the next frame
    // takes the other branch and clears the last target, so that a new drag is sent even toward
    // the same place.
    if (moveStarted) {
        finishMove(frame);
        moveStarted = movePending = false;
    } else {
        lastMoveTarget[0] = lastMoveTarget[1] = -300;
    }
}

void BattleControls::steeringChanged(bool steering, const ControlsFrame& frame) {
    // Forced, because the frame may already report steering, and finishMove would then leave the
    // character's own stop out.
    if (steering && moveActive && movePending) {
        finishMove(frame, true);
    }
    // Recentring under the finger makes the drag zero, so the old walking direction does not carry
    // over into what is controlled next.
    stickAnchor[0] = stickPosition[0];
    stickAnchor[1] = stickPosition[1];
    movePending = false;
}

void BattleControls::finishMove(const ControlsFrame& frame, bool force) {
    if (!frame.hasOwnObject) {
        return;
    }
    // The companion's stop point; (-1, -1) tells the battle that it has none to walk to.
    BattleInputCommand companionStop;
    companionStop.kind = kSteerInput;
    companionStop.x = companionStop.y = -1;
    // While something else is steered, or a dash has run for over 100 ms, the character gets no
    // stop of its own; only the companion's command goes out.
    if (!force && (frame.steering || (frame.ownDashing && frame.dashActiveMs > 100))) {
        emit(companionStop);
        return;
    }
    // The character walks on a little in the last direction (whole degrees) instead of stopping dead.
    const double degrees = std::round(std::atan2(static_cast<double>(lastMoveDirection[1]),
                                                 static_cast<double>(lastMoveDirection[0])) *
                                      180.0 / std::numbers::pi);
    // Direction (300, 400) is 53.13 degrees, rounded to 53; a runOut of 100 then gives an offset
    // of (60, 80).
    const double radians = degrees * std::numbers::pi / 180.0;
    // atan2 of (0, 0) is 0 degrees, which would send a character that never moved along +x; a zero
    // length keeps it in place.
    const bool moved = lastMoveDirection[0] != 0 || lastMoveDirection[1] != 0;
    const double length = moved ? static_cast<double>(std::max(frame.runOut, 0)) : 0.0;
    BattleInputCommand input;
    input.kind = kMoveInput;
    const int64_t dx = std::llround(std::cos(radians) * length), dy = std::llround(std::sin(radians) * length);
    input.x = clampTo(int64_t{frame.followedX} + dx, 1, frame.mapWidth - 2);
    input.y = clampTo(int64_t{frame.followedY} + dy, 1, frame.mapHeight - 2);
    if (emit(input)) {
        ++stopsSent;
    }
    lastMoveTarget[0] = input.x;
    lastMoveTarget[1] = input.y;
    idleTime = 0.0f;
    if (frame.hasCompanion) {
        // The same run-out from where the companion stands.
        companionStop.x = clampTo(int64_t{frame.companionX} + dx, 1, frame.mapWidth - 2);
        companionStop.y = clampTo(int64_t{frame.companionY} + dy, 1, frame.mapHeight - 2);
    }
    emit(companionStop);
}

// Repeats an attack while the finger is held. It calls fireAttack directly, so a refused repeat is
// not queued. With a fireHook set there are no repeats from here.
void BattleControls::fireContinuous(float dt, const ControlsFrame& frame) {
    if (fireHook || !aimingActive || superTouch || !frame.attackContinuous || !frame.controlsEnabled || !frame.hasOwnObject ||
        layout.layoutEditing) {
        return;
    }
    continuousTimer -= dt;
    if (continuousTimer > 0.0f) {
        return;
    }
    BattleInputCommand input;
    input.kind = kAttackInput;
    input.flagB = true;
    if (aimValid) {
        input.x = aimTarget[0];
        input.y = aimTarget[1];
    } else if (holdTime >= kContinuousHold && frame.hasAutoTarget) {
        input.flagA = true;
        input.x = frame.autoTargetX;
        input.y = frame.autoTargetY;
    } else {
        // The timer is not restarted here, so the first frame with something to aim at fires
        // without a further wait.
        return;
    }
    if (fireAttack(input, frame)) {
        ++continuousShots;
    }
    // Restarted after a refused shot too, which spaces the attempts as well as the shots.
    continuousTimer = kContinuousInterval;
}

// Has to run before touchEnded clears aimValid and attackArmed, since they choose between an aimed
// shot, an auto-aimed one and none.
void BattleControls::fireRelease(const ControlsFrame& frame) {
    if (continuousShots > 0) {
        return; // a continuous attack stops when it is let go
    }
    bool fired = false;
    if (frame.controlsEnabled && !layout.layoutEditing && frame.hasOwnObject) {
        BattleInputCommand input;
        input.kind = superTouch ? kSuperInput : kAttackInput;
        input.flagB = true; // at a place
        // A guided battle's guide may refuse the shot (it tells why); a refused super is disarmed below.
        const bool refused = (aimValid || attackArmed) && releaseRefused && releaseRefused(aimValid, superTouch);
        if (refused) {
            ++releasesRefused;
        } else if (aimValid) {
            // The target comes from the last update and so from the smoothed aim, not from the
            // point where the finger lifted.
            input.x = aimTarget[0];
            input.y = aimTarget[1];
            fired = fireOrQueueAttack(input, frame);
        } else if (attackArmed && (frame.hasAutoTarget || !(superTouch ? frame.superRules : frame.attackRules).autoAim)) {
            // Auto-aimed; a tap on an attack that takes no auto-aim goes on too, so that it is refused and told.
            input.flagA = true;
            input.x = frame.autoTargetX;
            input.y = frame.autoTargetY;
            fired = fireOrQueueAttack(input, frame);
        }
    }
    (void)fired;
}

bool BattleControls::fireAttack(const BattleInputCommand& input, const ControlsFrame& frame) {
    const bool super = input.kind == kSuperInput;
    if (!(super ? frame.superReady : frame.attackReady)) {
        return false; // refused here: the own character is not turned or animated for a shot that never comes
    }
    // A shot that gets this far replaces a waiting one. Only the flag is cleared, because input
    // may refer to queuedAttack itself. If the send fails, a retried shot is gone, while a
    // released one is queued again by fireOrQueueAttack.
    hasQueuedAttack = false;
    if (!emit(input)) {
        return false;
    }
    idleTime = 0.0f;
    ++(super ? supersSent : attacksSent);
    if (fired) {
        fired(input);
    }
    return true;
}

bool BattleControls::fireOrQueueAttack(const BattleInputCommand& input, const ControlsFrame& frame) {
    // With a hook, readiness is not checked here, nothing is queued and fired is not called from
    // here; the hook's answer alone decides which counter goes up.
    if (fireHook) {
        if (!frame.controlsEnabled) {
            return false;
        }
        if (fireHook(input, true)) {
            idleTime = 0.0f;
            ++(input.kind == kSuperInput ? supersSent : attacksSent);
            return true;
        }
        ++attacksRefused;
        return false;
    }
    if (fireAttack(input, frame)) {
        return true;
    }
    ++attacksRefused;
    // There is one slot, so the latest refused release overwrites an earlier one and starts a full
    // waiting time. The false result also covers a shot that may still go out later.
    hasQueuedAttack = true;
    queuedAttack = input;
    queuedTimer = kQueuedAttackLife;
    return false;
}

void BattleControls::retryQueuedAttack(float dt, const ControlsFrame& frame) {
    if (!hasQueuedAttack) {
        return;
    }
    // A negative or non-finite dt counts as no time passed, so it can neither lengthen the wait
    // nor corrupt the timer.
    queuedTimer -= std::isfinite(dt) ? std::max(dt, 0.0f) : 0.0f;
    if (queuedTimer <= 0.0f || !frame.hasOwnObject || frame.ownObjectBusy) {
        hasQueuedAttack = false; // too late: the press is forgotten
        return;
    }
    if (frame.controlsEnabled && fireAttack(queuedAttack, frame)) {
        ++queuedFired;
    }
}

void BattleControls::touchEnded(int32_t touchId, float x, float y, const ControlsFrame& frame) {
    if (touchId == -1) {
        return;
    }
    if (touchId == buttonTouchId) {
        buttonTouchId = -1;
        // Sliding off the button before lifting, or onto another one, presses nothing.
        if (buttonAt && buttonAt(x, y) == buttonTag && buttonPressed) {
            ++buttonsPressed;
            buttonPressed(buttonTag);
        }
        return;
    }
    if (touchId == stickTouchId) {
        moveActive = moveStarted = false;
        // movePending is set only after a move or steer command was given, so a touch that never
        // left the dead zone sends no stop.
        if (movePending && frame.controlsEnabled) {
            finishMove(frame);
        }
        movePending = false;
        stickTouchId = -1;
        if (moveStickFrame) {
            moveStickFrame(0);
        }
        return;
    }
    if (touchId != secondTouchId && touchId != thirdTouchId) {
        return;
    }
    secondTouchPosition[0] = x;
    secondTouchPosition[1] = y;
    // Comparing the counter tells whether the release fired a super. One that was refused and
    // queued counts as not fired and is disarmed.
    const int32_t supersBefore = supersSent;
    fireRelease(frame);
    if (superTouch) {
        superActive = false;
        if (superHintRefresh) {
            superHintRefresh();
        }
        if (supersSent == supersBefore && superDisarmed) {
            superDisarmed(); // let go without a shot
        }
    } else {
        aimingActive = false;
        if (attackStickFrame) {
            attackStickFrame(0);
        }
    }
    secondTouchId = -1;
    thirdTouchId = -1;
    aimValid = false;
    attackArmed = false;
    gadgetPressed = emotePressed = false;
}

// A cancelled move finger is treated as lifted, so the character still gets its stop. The attack
// side is reset without passing through fireRelease.
void BattleControls::touchCancelled(int32_t touchId, const ControlsFrame& frame) {
    if (touchId == -1) {
        return;
    }
    if (touchId == buttonTouchId) {
        buttonTouchId = -1; // a cancelled press presses nothing
        return;
    }
    if (touchId == stickTouchId) {
        touchEnded(touchId, stickPosition[0], stickPosition[1], frame);
        return;
    }
    if (touchId == secondTouchId) {
        // Dropped without firing.
        if (superTouch) {
            if (superHintRefresh) {
                superHintRefresh();
            }
        } else if (attackStickFrame) {
            attackStickFrame(0);
        }
        secondTouchId = -1;
        aimingActive = superActive = false;
        gadgetPressed = emotePressed = false;
        aimValid = false;
        attackArmed = false;
    }
    if (touchId == thirdTouchId) {
        thirdTouchId = -1;
    }
}

} // namespace ql
