#include <cstdint>

#include "battle_view/state/BattleAim.h"
#include "battle_view/state/ClientBattleManager.h"

namespace ql {

void ClientBattleManager::updateAiming(float dt) {
    const ControlsFrame frame = controlsFrame();
    const bool held = controls.aimingActive || controls.superActive;
    const float vx = controls.joystickOrigin[0] - controls.joystickPoint[0];
    const float vy = controls.joystickOrigin[1] - controls.joystickPoint[1];
    const float squared = vx * vx + vy * vy;
    // A drag exactly on the dead zone's circle counts as outside; a zero drag aims nowhere.
    const float deadZone = controls.deadZoneRadius;
    const bool outside = held && frame.hasOwnObject && !controls.layout.layoutEditing && squared > 0.0f &&
                         squared >= deadZone * deadZone;
    const AimRules& rules = controls.superTouch ? frame.superRules : frame.attackRules;
    IntPoint landing{frame.followedX, frame.followedY};
    if (outside) {
        AimStick stick;
        stick.point[0] = controls.joystickPoint[0];
        stick.point[1] = controls.joystickPoint[1];
        stick.origin[0] = controls.joystickOrigin[0];
        stick.origin[1] = controls.joystickOrigin[1];
        stick.deadZoneRadius = deadZone;
        stick.viewScale = frame.viewScale;
        stick.mirrored = frame.mirroredView;
        const IntPoint aimed =
            aimTargetPoint(stick, frame.followedX, frame.followedY, rules, 0, frame.mapWidth, frame.mapHeight);
        // A straight main shot is carried out to its full reach.
        const bool pushToFullRange = rules.kind == 0 && !rules.lobbed && rules.flightKind != 6;
        landing = computeLandingPoint(frame.followedX, frame.followedY, aimed.x, aimed.y, frame.mapWidth,
                                      frame.mapHeight, rules, false, pushToFullRange, 0, 1);
    }
    const bool newSuper = controls.superActive && !aimWasSuper;
    aimIndicators.update(outside, newSuper, rules, frame.followedX, frame.followedY, landing, dt);
    aimWasSuper = controls.superActive;
}

} // namespace ql
