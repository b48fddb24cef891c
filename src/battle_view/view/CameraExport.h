#pragma once

#include "battle_view/state/ClientBattleManager.h"
#include "core/Matrix4.h"
#include "core/String.h"

// The 3-D camera of the arena as other renderers take it: the battle camera of the client battle manager,
// or, outside a battle, the camera of the map editor's view. Main thread only.

namespace ql {

class TileMapView;

struct CameraExport {
    // The four matrices of the camera block, in its order.
    Matrix4 projection, view, viewProjection, inverseViewProjection;
    // The block's vertical field of view (degrees).
    float fieldOfView = 0.0f;
    // The eye times cameraUnitsToWorld and the point looked at times -cameraUnitsToWorld.
    float eye[3] = {0.0f, 0.0f, 0.0f};
    float target[3] = {0.0f, 0.0f, 0.0f};
};

// One camera block copied into out.
void exportCameraBlock(const ClientBattleManager::ViewCamera& camera, CameraExport& out);
void exportCameraBlock(const TileMapView& view, CameraExport& out);
// The camera of the running client battle manager, else of the current map editor's view. False (out
// unchanged) when there is neither.
bool exportCameraState(CameraExport& out);

// The debug line of the camera's units: camera units a cell, world units a cell and the game's offscreen
// pass size (0 without a game).
inline constexpr const char kCameraDebugFormat[] = "camera %d units a cell = %d world units, pass %d";
String cameraDebugText();

} // namespace ql
