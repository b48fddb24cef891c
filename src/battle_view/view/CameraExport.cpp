/*
 * Copies the current 3-D camera into a plain block for other renderers. exportCameraState() picks
 * the source, and both exportCameraBlock() overloads go through copyBlock(), so a battle camera
 * and a map editor camera get the same scaling and signs.
 */
#include "battle_view/view/CameraExport.h"

#include "app/GameInstance.h"
#include "battle_view/mapedit/MapEditCamera.h"
#include "battle_view/mapedit/MapEditMode.h"
#include "battle_view/mapedit/MapEditScreen.h"
#include "battle_view/view/TileMapView.h"

namespace ql {

namespace {

void copyBlock(const Matrix4& projection, const Matrix4& view, const Matrix4& viewProjection,
               const Matrix4& inverseViewProjection, float fieldOfView, const Vector3& eye, const Vector3& target,
               CameraExport& out) {
    out.projection = projection;
    out.view = view;
    out.viewProjection = viewProjection;
    out.inverseViewProjection = inverseViewProjection;
    out.fieldOfView = fieldOfView;
    out.eye[0] = eye.x * cameraUnitsToWorld;
    out.eye[1] = eye.y * cameraUnitsToWorld;
    out.eye[2] = eye.z * cameraUnitsToWorld;
    // The target is negated while the eye is not: an x of 3 in both leaves as 3 and -3 times the
    // factor, so a reader must undo the sign before taking a direction between them.
    out.target[0] = target.x * -cameraUnitsToWorld;
    out.target[1] = target.y * -cameraUnitsToWorld;
    out.target[2] = target.z * -cameraUnitsToWorld;
}

} // namespace

void exportCameraBlock(const ClientBattleManager::ViewCamera& camera, CameraExport& out) {
    copyBlock(camera.projection, camera.view, camera.viewProjection, camera.inverseViewProjection,
              camera.fieldOfView, camera.eye, camera.target, out);
}

void exportCameraBlock(const TileMapView& view, CameraExport& out) {
    copyBlock(view.cameraProjection, view.cameraView, view.cameraViewProjection, view.cameraInverseViewProjection,
              view.cameraFieldOfView, view.cameraEye, view.cameraTarget, out);
}

bool exportCameraState(CameraExport& out) {
    // A battle manager wins even if a map editor mode exists as well.
    if (const ClientBattleManager* manager = getClientBattleManager()) {
        const ClientBattleManager::ViewCamera camera = manager->viewCamera;
        exportCameraBlock(camera, out);
        return true;
    }
    const MapEditMode* mode = getCurrentMapEditMode();
    // Each link is tested before the next is followed, and out is written only after all three
    // hold.
    if (mode == nullptr || mode->controller == nullptr || mode->controller->view() == nullptr) {
        return false;
    }
    exportCameraBlock(*mode->controller->view(), out);
    return true;
}

String cameraDebugText() {
    const GameInstance* game = GameInstance::current();
    // The arguments follow the order of the three %d fields in kCameraDebugFormat; change them
    // together.
    return String::format(kCameraDebugFormat, static_cast<int>(MapEditCamera::kCellWidth),
                          static_cast<int>(MapEditCamera::kWorldUnitsPerCell),
                          game != nullptr ? game->offscreenPassSize() : 0);
}

} // namespace ql
