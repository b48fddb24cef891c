#pragma once

#include <array>
#include <cstdint>

#include <functional>

#include "battle/BattleInputMessage.h"
#include "battle_view/state/BattleAim.h"

// The virtual controls of a battle without drawing: which touch becomes which control (the movement stick
// on one half of the screen, the attack and super sticks, the gadget button and the emote toggle on the
// other), how the movement stick turns into move inputs once a frame, and how releasing the attack or the
// super stick fires. Touch points are screen pixels; targets are logic units of the arena. Inputs go out
// through `send` (the battle mode's input queue); a refused input is dropped. Main thread only.

namespace ql {

// Where the controls sit and what the screen allows this moment (the battle screen's values).
struct ControlsLayout {
    float screenWidth = 1024.0f;  // the layout's whole width W (layout units)
    float screenHeight = 576.0f;  // and height H
    // The screen's safe-area insets (pixels: left, right, top, bottom) and its content scale (pixels per
    // layout unit; 0 counts as 0.1): the safe size is the screen less the insets over the scale.
    float insets[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float contentScale = 1.0f;
    float safeWidth() const;
    float safeHeight() const;
    float controlSize = 271.6f; // a stick's size at scale 1
    float controlScale = 1.0f;
    float moveScale = 1.0f, attackScale = 1.0f, superScale = 1.0f; // each control's layout scale
    float moveStick[2] = {170.0f, 420.0f};
    float attackStick[2] = {880.0f, 420.0f};
    float superStick[2] = {760.0f, 470.0f};
    float gadgetButton[2] = {760.0f, 330.0f};
    float gadgetTouchRadius = 60.0f;
    float emoteToggle[2] = {990.0f, 40.0f};
    float emoteTouchWidth = 80.0f, emoteTouchHeight = 60.0f;
    bool layoutMirrored = false; // the movement stick on the right
    bool layoutEditing = false;  // touches pick controls to drag; nothing is fired or moved
    bool superMeterFull = false;
    uint32_t dpiClass = 160;
};

// What the frame knows of the player's side of the battle.
class TileMap;

struct ControlsFrame {
    bool controlsEnabled = true;
    bool hasOwnObject = false;
    bool ownObjectBusy = false;
    bool ownObjectLocked = false;
    bool ownReset = false;     // the own character was reset (respawned): the last target is forgotten
    bool preciseMove = false;  // every changed target is sent, not only one 225 units away
    bool steering = false;     // an object other than the own character is followed: moves steer it (kind 10)
    // A projectile of the own character is steered (it flies as kind 5): the attack side takes no new
    // touch meanwhile. A steered character still takes one: its attack is aimed from it.
    bool steeringProjectile = false;
    int32_t followedX = 0, followedY = 0; // the object the moves start from (the followed one)
    int32_t steeredX = 0, steeredY = 0;
    int32_t mapWidth = 0, mapHeight = 0;  // logic units
    const TileMap* tileMap = nullptr; // the arena the moves are tested against (null: no wall test)
    int32_t placementScheme = 0;      // the own player's placement scheme (BattlePlayerEntry::placementScheme)
    bool ownDashing = false;           // a dashing character goes where the stick points, walls or not
    // While dashing: the time the dash slot has still to run (ms). Above 500 the stick steers the dash
    // (kind 10 from the own character); above 100 a let-go stick sends no stop, as the battle would
    // ignore a move then anyway.
    int32_t dashActiveMs = 0;
    // The own character's companion (a character of the same owner that is no player character).
    bool hasCompanion = false;
    int32_t companionX = 0, companionY = 0;
    int32_t runOut = 0;        // logic units the character walks on after the stick is let go
    bool hasAutoTarget = false; // the auto-aim target (an enemy in reach)
    int32_t autoTargetX = 0, autoTargetY = 0;
    // The aim columns of the main attack and of the super (the default reaches 2000 units), the camera's
    // zoom and the mirrored side: a drag becomes a target point through aimTargetPoint and
    // computeLandingPoint.
    AimRules attackRules{.rangeUnits = 20};
    AimRules superRules{.rangeUnits = 20};
    // While steering a character: the attack of its first slot, which the attack stick then aims from it.
    AimRules steeredRules{.rangeUnits = 20};
    float viewScale = 1.0f;
    bool mirroredView = false;
    // Whether the simulation would take the attack or the super now (the slot is neither running, cooling
    // down nor short of a charge). A refused shot sends nothing (so nothing is predicted) and waits queued.
    bool attackReady = true;
    bool superReady = true;
    // The main attack is continuous: it fires every kContinuousInterval while aimed, and inside the dead
    // zone at the auto-aim target once the stick has been held kContinuousHold.
    bool attackContinuous = false;
};

class BattleControls {
public:
    // The layout-editing panel's buttons (mirror, done, reset: tags 4000 to 4002) and its option toggle (4003)
    // answer touches while the layout is edited; every other screen button waits until editing ends.
    static bool answersWhileEditing(int32_t tag) { return tag >= 4000 && tag <= 4003; }
    static constexpr int32_t kMoveInput = 2;
    static constexpr int32_t kAttackInput = 0;
    static constexpr int32_t kSuperInput = 1;
    static constexpr int32_t kSteerInput = 10;
    static constexpr float kMoveResendDelay = 0.05f;
    static constexpr int32_t kMoveLength = 600;
    static constexpr float kContinuousInterval = 0.05f;
    static constexpr float kContinuousHold = 0.3f;
    static constexpr float kQueuedAttackLife = 0.3f;

    // The aim's dead zone in pixels: larger on small, dense screens.
    static float deadZoneFor(float screenHeight, uint32_t dpiClass);
    static float moveDeadZoneFor(float screenHeight, uint32_t dpiClass);

    // controlOption: the player's setting that keeps the movement stick's centre where the finger landed.
    explicit BattleControls(uint8_t controlOption = 0, const ControlsLayout& layout = ControlsLayout());

    // The touch handlers; none consumes the touch. outcomeKnown: the battle's result is set (touches are
    // then ignored).
    void touchBegan(int32_t touchId, float x, float y, const ControlsFrame& frame, bool outcomeKnown = false);
    void touchMoved(int32_t touchId, float x, float y);
    void touchEnded(int32_t touchId, float x, float y, const ControlsFrame& frame);
    void touchCancelled(int32_t touchId, const ControlsFrame& frame);
    // Once a frame: the aim follows the attack stick and the movement stick sends its moves.
    void update(float dt, const ControlsFrame& frame);
    // A steered projectile of the own character came or went (before the frame's update): a walk still
    // pending when one appears is finished where the character stands (even though moves now steer), the
    // movement stick's centre comes under the finger, so that steering starts from rest, and nothing is
    // pending any more.
    void steeringChanged(bool steering, const ControlsFrame& frame);

    // The move target of a drag (dx, dy) from (fromX, fromY): 600 units along the drag (against it on the
    // mirrored side), kept inside the map. With followWalls and the frame's tile map (not while dashing) the
    // path is tested against the walls: a hit farther than 300 units becomes the target; a nearer one makes
    // the target slide 500 units along the wall in the drag's sense (a steep drag probes both sides for
    // the free one), and a slide that is blocked in turn stops at its hit point. True when it slid.
    bool moveTargetFromDrag(int32_t fromX, int32_t fromY, float dx, float dy, const ControlsFrame& frame,
                            int32_t& x, int32_t& y, bool followWalls = false) const;
    // Moves whose target slid along a wall.
    int32_t wallSlides = 0;
    // Kind-10 moves of the own object's companion sent along with the own moves.
    int32_t companionMovesSent = 0;

    std::function<bool(const BattleInputCommand&)> send;
    // Told of every attack or super input that was sent (the auto-aim lock follows the shots).
    std::function<void(const BattleInputCommand&)> fired;
    // When set, the shots go here instead (the battle manager's firing: its refusals, queue and guide);
    // queue: a refused shot is queued there. The continuous fire while aimed is then the manager's too
    // (it counts its shots into continuousShots).
    std::function<bool(const BattleInputCommand& input, bool queue)> fireHook;
    // Screen pixels to the arena's logic units (the map view's conversion); unset: the pixel itself.
    std::function<void(float x, float y, int32_t& mapX, int32_t& mapY)> screenToMap;
    ControlsLayout layout;
    // The screen's buttons: the tag of the shown button at a screen point (0 none), and its press.
    std::function<int32_t(float x, float y)> buttonAt;
    std::function<void(int32_t tag)> buttonPressed;
    // The sticks' graphics on the battle screen: the movement and the attack stick's frame (1 pressed, 0
    // at rest), the super stick's hint mark brought back on top, and the super disarmed when its stick is
    // let go without a shot. Unset: nothing is shown or queued.
    std::function<void(int32_t frame)> moveStickFrame;
    std::function<void(int32_t frame)> attackStickFrame;
    std::function<void()> superHintRefresh;
    std::function<void()> superDisarmed;
    // The super stick taken while the meter is full: the super is armed (the screen queues its input).
    std::function<void()> superArmed;
    // A touch of layout editing that picked no control: the screen forgets the control it was moving.
    std::function<void()> draggedControlCleared;
    // Whether the attack side takes a new touch (the guide of a guided battle may keep the attack closed);
    // unset: it does.
    std::function<bool()> attackSideOpen;
    // Whether the release of the attack side is refused (aimed: with a valid aim; super: the super stick),
    // the guide of a guided battle telling why; unset: nothing is refused.
    std::function<bool(bool aimed, bool super)> releaseRefused;
    int32_t releasesRefused = 0;
    int32_t buttonTouchId = -1;
    int32_t buttonTag = 0;
    int32_t buttonsPressed = 0;

    // The movement stick (screen pixels), the logic point under the finger, the graphic's offset.
    int32_t stickTouchId = -1;
    float stickPosition[2] = {0.0f, 0.0f};
    float stickAnchor[2] = {0.0f, 0.0f};
    float moveGraphicOffset[2] = {0.0f, 0.0f};
    int32_t stickWorldPosition[2] = {0, 0}; // the arena point under the movement finger
    // The attack side: the finger as it is, smoothed, and where it landed.
    int32_t secondTouchId = -1;
    float secondTouchPosition[2] = {0.0f, 0.0f};
    float joystickPoint[2] = {0.0f, 0.0f};
    float joystickOrigin[2] = {0.0f, 0.0f};
    float attackGraphicOffset[2] = {0.0f, 0.0f};
    // Where the HUD draws the graphic a finger holds: the finger plus the offset it took from the graphic
    // as it landed (a control dragged in layout editing keeps where it was grabbed).
    std::array<float, 2> moveGraphicPoint() const {
        return {stickPosition[0] + moveGraphicOffset[0], stickPosition[1] + moveGraphicOffset[1]};
    }
    std::array<float, 2> attackGraphicPoint() const {
        return {secondTouchPosition[0] + attackGraphicOffset[0], secondTouchPosition[1] + attackGraphicOffset[1]};
    }
    int32_t thirdTouchId = -1;
    bool moveActive = false, moveStarted = false, movePending = false, moveResend = false;
    bool aimingActive = false, aimStarted = false, aimValid = false, superActive = false;
    bool superTouch = false, gadgetTouch = false, emoteTouch = false;
    bool gadgetPressed = false, emotePressed = false;
    bool attackArmed = false;
    int32_t aimTarget[2] = {0, 0};
    int32_t lastMoveTarget[2] = {-300, -300};
    int32_t lastMoveDirection[2] = {0, 0};
    float moveVector[2] = {0.0f, 0.0f};
    float moveVectorLength = 0.0f;
    float moveResendTimer = 0.0f;
    float idleTime = 0.0f;
    float holdTime = 0.0f;
    float continuousTimer = 0.0f;
    int32_t continuousShots = 0; // shots of a continuous attack during this hold
    float deadZoneRadius = 0.0f;
    uint8_t controlOption = 0;
    // The centre trails the finger only in a battle entered from the home (the home-entered flag); a
    // battle simulated on the device keeps it where the finger landed.
    bool centreFollowsFinger = true;
    bool followCamera = true;
    // Counts of what the controls sent (for the status lines of the headless client).
    int32_t movesSent = 0, attacksSent = 0, supersSent = 0, stopsSent = 0;
    // A shot the simulation would have refused this moment: retried every frame while its timer runs.
    bool hasQueuedAttack = false;
    BattleInputCommand queuedAttack;
    float queuedTimer = 0.0f;
    int32_t attacksRefused = 0, queuedFired = 0;

private:
    bool emit(const BattleInputCommand& input);
    void takeMoveLogicPoint(float x, float y);
    bool onMoveSide(float x) const;
    // force: also while a projectile is steered.
    void finishMove(const ControlsFrame& frame, bool force = false);
    void fireRelease(const ControlsFrame& frame);
    void fireContinuous(float dt, const ControlsFrame& frame);
    // Sends an attack or super input when the simulation would take it now; false (nothing sent) else.
    bool fireAttack(const BattleInputCommand& input, const ControlsFrame& frame);
    // fireAttack, and a refused shot is queued for kQueuedAttackLife.
    bool fireOrQueueAttack(const BattleInputCommand& input, const ControlsFrame& frame);
    void retryQueuedAttack(float dt, const ControlsFrame& frame);
};

// The drag control of layout editing (the attack-side finger, which carries the buttons it picked): its touch
// plus the grab offset it took from the graphic as it landed, x and y (attackGraphicPoint's coordinates).
inline float dragPointX(const BattleControls& control) {
    return control.secondTouchPosition[0] + control.attackGraphicOffset[0];
}
inline float dragPointY(const BattleControls& control) {
    return control.secondTouchPosition[1] + control.attackGraphicOffset[1];
}

} // namespace ql
