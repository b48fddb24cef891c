#include "battle_view/view/BattleViewLayers.h"

#include "battle_view/hud/HudControls.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>

#include "battle/TileMap.h"
#include "battle_view/state/BattleResources.h"
#include "battle_view/view/BattleWorldEffects.h"
#include "battle_view/view/VisionMaskLayer.h"
#include "views3d/BattleSceneView.h"
#include "views3d/ProjectedDrawScope.h"
#include "views3d/WorldView.h"

namespace ql {

namespace {

constexpr std::array<float, 4> kPathColour{1.0f, 1.0f, 1.0f, 0.8f};
constexpr std::array<float, 4> kAimColour{0.25f, 0.55f, 1.0f, 0.9f};
constexpr std::array<float, 4> kSuperColour{1.0f, 0.80f, 0.10f, 0.9f};
constexpr std::array<float, 4> kTargetColour{1.0f, 0.15f, 0.15f, 1.0f};
constexpr std::array<float, 4> kGadgetColour{0.30f, 0.95f, 0.95f, 0.7f};
constexpr std::array<float, 4> kModeColour{0.95f, 0.95f, 0.30f, 0.8f};
// The carrier line: white at full alpha; highlighted, half alpha with red and green raised to full.
constexpr std::array<float, 4> kCarrierColour{1.0f, 1.0f, 1.0f, 1.0f};
constexpr std::array<float, 4> kCarrierHighlightColour{1.0f, 1.0f, 0.5f, 0.5f};
constexpr std::array<float, 4> kTetherColour{50.0f / 255.0f, 50.0f / 255.0f, 50.0f / 255.0f, 1.0f};

// An aim tint as the colour transform of the object it tints (each term held to 0..255).
ColorTransform colourTransformOf(const AimTint& tint) {
    ColorTransform c;
    const auto byte = [](int32_t v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); };
    c.multiplyRed = byte(tint.multiply[0]);
    c.multiplyGreen = byte(tint.multiply[1]);
    c.multiplyBlue = byte(tint.multiply[2]);
    c.addRed = byte(tint.add[0]);
    c.addGreen = byte(tint.add[1]);
    c.addBlue = byte(tint.add[2]);
    c.setAlpha(std::isfinite(tint.alpha) ? tint.alpha : 0.0f);
    return c;
}

} // namespace

void ArenaFloorLayer::setFloorCamera(const Matrix4& viewProjection, const QuadRect& sceneBox, bool mirrored,
                                     float mapWidth, float mapHeight) {
    floorCamera_ = true;
    viewProjection_ = viewProjection;
    sceneBox_ = sceneBox;
    mirrored_ = mirrored;
    mapWidth_ = mapWidth;
    mapHeight_ = mapHeight;
}

bool ArenaFloorLayer::pixelsThroughCamera(const Matrix4& viewProjection, const Matrix2x3& layerToPixels,
                                          const QuadRect& viewport, bool mirrored, float mapWidth, float mapHeight,
                                          Matrix4& out) {
    Matrix2x3 back;
    if (!layerToPixels.invert(back)) return false;
    // Pixels back to world-layer units, those to the floor of the render world (logic x, -logic y, 0).
    const Matrix4 toLayer = Matrix4::fromRows(back.a, back.c, 0, back.tx, //
                                              back.b, back.d, 0, back.ty, //
                                              0, 0, 1, 0,                 //
                                              0, 0, 0, 1);
    const float sx = 1.0f / BattleViewLayers::kUnitsX, sy = 1.0f / BattleViewLayers::kUnitsY;
    const Matrix4 toFloor = mirrored ? Matrix4::fromRows(-sx, 0, 0, mapWidth * sx, //
                                                         0, sy, 0, -mapHeight * sy, //
                                                         0, 0, 0, 0,                //
                                                         0, 0, 0, 1)
                                     : Matrix4::fromRows(sx, 0, 0, 0,  //
                                                         0, -sy, 0, 0, //
                                                         0, 0, 0, 0,   //
                                                         0, 0, 0, 1);
    // Clip space into the world's box: x w and y w of its pixels, w kept.
    const float hw = (viewport.right - viewport.left) * 0.5f, hh = (viewport.bottom - viewport.top) * 0.5f;
    const Matrix4 toBox = Matrix4::fromRows(hw, 0, 0, viewport.left + hw, //
                                            0, -hh, 0, viewport.top + hh,  //
                                            0, 0, 0, 0,                    //
                                            0, 0, 0, 1);
    out = toBox * viewProjection * toFloor * toLayer;
    return true;
}

bool ArenaFloorLayer::throughCamera(const Matrix2x3& layerToPixels, const Matrix2x3& parentMatrix, Matrix4& out) const {
    return floorCamera_ && pixelsThroughCamera(viewProjection_, layerToPixels, transformedBox(parentMatrix, sceneBox_),
                                               mirrored_, mapWidth_, mapHeight_, out);
}

QuadRect ArenaFloorLayer::seenOnFloor(const Matrix4& through, const QuadRect& screen) {
    // The plane map (x, y, 1) to (x w, y w, w) and its inverse up to the determinant's factor.
    const float* m = through.m;
    const float h[9] = {m[0], m[4], m[12], m[1], m[5], m[13], m[3], m[7], m[15]};
    const float det = h[0] * (h[4] * h[8] - h[5] * h[7]) - h[1] * (h[3] * h[8] - h[5] * h[6]) +
                      h[2] * (h[3] * h[7] - h[4] * h[6]);
    const QuadRect everything{-1e9f, -1e9f, 1e9f, 1e9f};
    if (!std::isfinite(det) || det == 0.0f) return everything;
    const float inv[9] = {h[4] * h[8] - h[5] * h[7], h[2] * h[7] - h[1] * h[8], h[1] * h[5] - h[2] * h[4],
                          h[5] * h[6] - h[3] * h[8], h[0] * h[8] - h[2] * h[6], h[2] * h[3] - h[0] * h[5],
                          h[3] * h[7] - h[4] * h[6], h[1] * h[6] - h[0] * h[7], h[0] * h[4] - h[1] * h[3]};
    QuadRect box{0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        const float x = (i & 1) != 0 ? screen.right : screen.left, y = (i & 2) != 0 ? screen.bottom : screen.top;
        // The third coordinate is 1 / w of the floor point: not above 0 behind the eye.
        const float qw = (inv[6] * x + inv[7] * y + inv[8]) / det;
        const float px = (inv[0] * x + inv[1] * y + inv[2]) / det / qw;
        const float py = (inv[3] * x + inv[4] * y + inv[5]) / det / qw;
        if (!(qw > 0.0f) || !std::isfinite(px) || !std::isfinite(py)) return everything;
        box = i == 0 ? QuadRect{px, py, px, py}
                     : QuadRect{std::min(box.left, px), std::min(box.top, py), std::max(box.right, px),
                                std::max(box.bottom, py)};
    }
    return box;
}

bool ArenaFloorLayer::draw(DrawContext& context, const Matrix2x3& parentMatrix, const ColorTransform& parentColour,
                           uint32_t flags, float dt) {
    Matrix4 through;
    if (context.measuring || context.renderer == nullptr || !isVisible() ||
        !throughCamera(Matrix2x3::concat(parentMatrix, getMatrix()), parentMatrix, through)) {
        return Sprite::draw(context, parentMatrix, parentColour, flags, dt);
    }
    // The content is culled against what the screen shows of the floor, not against the screen itself.
    const ProjectedDrawScope perspective(context, through, seenOnFloor(through, context.viewport));
    ++perspectiveDraws;
    return Sprite::draw(context, parentMatrix, parentColour, flags, dt);
}

std::array<float, 4> BattleViewLayers::characterColour(int32_t side, int32_t colourIndex) {
    // Own: white-green, teammates: blue, enemies: red; each variant a shade lighter.
    const float shade = 0.12f * static_cast<float>(std::clamp(colourIndex, 0, 3));
    switch (side) {
    case 0: return {0.55f + shade, 1.0f, 0.55f + shade, 1.0f};
    case 1: return {0.15f + shade, 0.45f + shade, 1.0f, 1.0f};
    default: return {1.0f, 0.15f + shade, 0.15f + shade, 1.0f};
    }
}

BattleViewLayers::BattleViewLayers(bool withModeLine, bool withGadgetRange)
    : aimPathStrips{LineStripShape(kPathWidth), LineStripShape(kPathWidth), LineStripShape(kPathWidth)} {
    worldLayer.addChild(&tileMapView);
    worldLayer.addChild(&footprintLayer);
    for (DiscShape& disc : footprintDiscs) {
        disc.setRadius(6.0f, kUnitsX / kUnitsY);
        disc.setVisible(false);
        footprintLayer.addChild(&disc);
    }
    worldLayer.addChild(&characterLayer);
    for (size_t i = 0; i < characterDiscs.size(); ++i) {
        rageRings[i].setGeometry(kCharacterRadius, kCharacterRadius + 6.0f, 1.0f, 0.0f, 0.0f);
        rageRings[i].setColour({1.0f, 0.45f, 0.0f, 1.0f});
        rageRings[i].setVisible(false);
        characterLayer.addChild(&rageRings[i]);
        characterDiscs[i].setRadius(kCharacterRadius);
        characterDiscs[i].setVisible(false);
        characterLayer.addChild(&characterDiscs[i]);
        gaugeBars[i].setColour({1.0f, 0.85f, 0.1f, 1.0f});
        gaugeBars[i].setVisible(false);
        characterLayer.addChild(&gaugeBars[i]);
    }
    worldLayer.addChild(&aimLayer);
    for (LineStripShape& strip : aimPathStrips) {
        strip.setColour(kPathColour);
        strip.setVisible(false);
        aimLayer.addChild(&strip);
    }
    moveArrow.setSize(18.0f, 6.0f);
    moveArrow.setColour({1.0f, 1.0f, 1.0f, 0.8f});
    moveArrow.setVisible(false);
    aimLayer.addChild(&moveArrow);
    if (withModeLine) {
        modeLine = std::make_unique<LineStripShape>(kPathWidth);
        modeLine->setColour(kModeColour);
        modeLine->setVisible(false);
        aimLayer.addChild(modeLine.get());
    }
    // The indicators are circles of the logic plane: the world layer's units make them ellipses
    // (aspect 0.16 / 0.12).
    const float aspect = kUnitsX / kUnitsY;
    aimSector.setCircleSegments(kIndicatorSegments);
    areaCircle.setCircleSegments(kIndicatorSegments);
    aimSector.setGeometry(0.0f, 1.0f, aspect, 0.0f, 0.6f);
    aimSector.setColour(kAimColour);
    areaCircle.setGeometry(0.8f, 1.0f, aspect, 0.0f, 0.0f);
    areaCircle.setColour(kAimColour);
    targetMarker.setRadius(14.0f);
    targetMarker.setColour(kTargetColour);
    for (MeshSprite* shape : std::initializer_list<MeshSprite*>{&aimSector, &areaCircle, &targetMarker}) {
        shape->setVisible(false);
    }
    if (withGadgetRange) {
        gadgetRangeShape = std::make_unique<ArcShape>(0.0f, 1.0f, aspect, 0.0f, 0.0f);
        gadgetRangeShape->setCircleSegments(kIndicatorSegments);
        gadgetRangeShape->setColour(kGadgetColour);
        gadgetRangeShape->setVisible(false);
    }
    worldLayer.addChild(&autoAimMarkLayer);
    for (ArcShape& mark : autoAimMarks) {
        mark.setGeometry(2.5f, 4.0f, 1.0f, 0.0f, 0.0f); // sized by its pop-up (up to 2.66 times)
        mark.setColour(kTargetColour);
        mark.setVisible(false);
        autoAimMarkLayer.addChild(&mark);
    }
    introClip.setColour({1.0f, 1.0f, 1.0f, 0.9f});
    introClip.setVisible(false);
    overlayLayer.addChild(&introClip);
    flashQuad.setColour({1.0f, 0.0f, 0.0f, 1.0f});
    flashQuad.setVisible(false);
    overlayLayer.addChild(&flashQuad);
}

BattleViewLayers::~BattleViewLayers() {
    if (sceneView != nullptr) {
        sceneView->reset(); // its frame task works on the sight below; a world held elsewhere outlives our effects
        sceneView->removeFromParent();
    }
    if (visionMask != nullptr) visionMask->removeFromParent();
}

void BattleViewLayers::attachTo(Sprite& parent) {
    parent.addChild(&worldLayer);
    if (sceneView == nullptr) {
        sceneView = std::make_unique<BattleSceneView>(1024.0f, 576.0f);
        sceneView->setCameraMatrices(Matrix4{}, Matrix4{});
        // Its particles are drawn with the images of the content the battle runs on.
        sceneView->world().particleImageFolder = battle_resources::kParticleImageFolder;
    }
    // The world's effects go to the battle's running-effect list of the moment (none without one).
    sceneView->world().effectHost = nullptr;
    worldEffects = tileMapView.effectLayer != nullptr ? std::make_unique<BattleWorldEffects>(*tileMapView.effectLayer) : nullptr;
    sceneView->world().effectHost = worldEffects.get();
    sceneView->overlayPass = [this](BattleSceneView& scene, float dt) { drawGroundIndicators(scene, *this, dt); };
    // The ground indicators lie on the floor as the tiles do: in the battle camera's perspective.
    sceneView->overlayRenderer.floorPerspective = [this](const Matrix2x3& world, const Matrix2x3& parentMatrix,
                                                         const QuadRect& screen, Matrix4& through, QuadRect& seen) {
        if (!worldLayer.throughCamera(world, parentMatrix, through)) return false;
        seen = ArenaFloorLayer::seenOnFloor(through, screen);
        return true;
    };
    parent.addChild(sceneView.get());
    if (visionMask == nullptr) {
        visionMask = std::make_unique<VisionMaskLayer>(tileMapView.screenWidth, tileMapView.screenHeight);
        visionMask->setSight(&visionShadow);
    }
    visionMask->setWorld(sceneView.get());
    parent.addChild(visionMask.get());
    parent.addChild(&overlayLayer);
}

void BattleViewLayers::releaseWorld() {
    if (sceneView != nullptr) {
        sceneView->reset();
        sceneView->removeFromParent();
    }
    if (visionMask != nullptr) visionMask->setWorld(nullptr);
    sceneView.reset();
}

std::shared_ptr<WorldView> BattleViewLayers::worldView() const {
    return sceneView != nullptr ? sceneView->worldPointer() : nullptr;
}

Matrix4 BattleViewLayers::worldProjection(const Matrix2x3& camera, float w, float h, bool mirrored, float mapWidth,
                                          float mapHeight) {
    // Screen x = tx + a kUnitsX x; screen y = ty - d kUnitsY y + d kUnitsX 0.66 z (z grows down the screen:
    // the models' up is -z). Depth: nearer the viewer lower on the screen and higher up. Mirrored, the
    // render point (x, y, z) stands for (W - x, -H - y, z): the world turned half round about the vertical.
    constexpr float kHeightOnScreen = 0.66f;
    constexpr float kDepthRange = 100000.0f;
    const float sw = std::max(w, 1.0f), sh = std::max(h, 1.0f);
    const float ax = 2.0f * camera.a * kUnitsX / sw, by = 2.0f * camera.d * kUnitsY / sh;
    const float bz = -2.0f * camera.d * kUnitsX * kHeightOnScreen / sh;
    const float tx = 2.0f * camera.tx / sw - 1.0f, ty = 1.0f - 2.0f * camera.ty / sh;
    const float dy = 1.0f / kDepthRange, dz = 0.75f / kDepthRange;
    if (mirrored) {
        return Matrix4::fromRows(-ax, 0, 0, tx + ax * mapWidth,  //
                                 0, -by, bz, ty - by * mapHeight, //
                                 0, -dy, dz, -dy * mapHeight,     //
                                 0, 0, 0, 1);
    }
    return Matrix4::fromRows(ax, 0, 0, tx, //
                             0, by, bz, ty, //
                             0, dy, dz, 0,  //
                             0, 0, 0, 1);
}

Matrix4 BattleViewLayers::battleSceneView(const Matrix4& cameraView) {
    // Heights toward -z become heights up (+z); x and y stay, so the turn keeps the triangles' winding as
    // the camera's projection sees it.
    return cameraView * Matrix4::fromScale({1.0f, 1.0f, -1.0f});
}

void BattleViewLayers::useTargetMarkerClip(std::unique_ptr<DisplayObject> clip) {
    if (clip == nullptr) {
        return;
    }
    clip->setVisible(targetMarker.isVisible());
    targetMarker.setVisible(false);
    targetMarkerClip = std::move(clip);
}

Matrix2x3 BattleViewLayers::screenTurn(float degrees, float scale, float w, float h) {
    if (!std::isfinite(degrees) || !std::isfinite(scale) || !(scale > 0.0f) || (degrees == 0.0f && scale == 1.0f)) {
        return {};
    }
    const double radians = static_cast<double>(degrees) * std::numbers::pi / 180.0;
    const float cs = scale * static_cast<float>(std::cos(radians)), sn = scale * static_cast<float>(std::sin(radians));
    // About the middle: p' = c + k R (p - c), R turning the screen's x toward its y (down).
    Matrix2x3 m;
    m.a = cs;
    m.b = sn;
    m.c = -sn;
    m.d = cs;
    const float cx = w * 0.5f, cy = h * 0.5f;
    m.tx = cx - (m.a * cx + m.c * cy);
    m.ty = cy - (m.b * cx + m.d * cy);
    return m;
}

Matrix4 BattleViewLayers::clipTurn(float degrees, float scale, float w, float h) {
    if (!std::isfinite(degrees) || !std::isfinite(scale) || !(scale > 0.0f) || (degrees == 0.0f && scale == 1.0f) ||
        !(w > 0.0f) || !(h > 0.0f)) {
        return Matrix4{};
    }
    // Clip space is the screen about its middle with x over half the width and y up over half the height:
    // the pixels' turn seen there (x w and y w kept homogeneous, depth untouched).
    const double radians = static_cast<double>(degrees) * std::numbers::pi / 180.0;
    const float cs = scale * static_cast<float>(std::cos(radians)), sn = scale * static_cast<float>(std::sin(radians));
    return Matrix4::fromRows(cs, sn * h / w, 0, 0,  //
                             -sn * w / h, cs, 0, 0, //
                             0, 0, 1, 0,            //
                             0, 0, 0, 1);
}

bool BattleViewLayers::layerCameraFor(const Matrix4& viewProjection, const Vector3& target, float w, float h,
                                      bool mirrored, float mapWidth, float mapHeight, Matrix2x3& camera) {
    // A world-layer point as the battle camera shows it on the logic plane (render point (x, -y, 0)).
    const auto screenOf = [&](float lx, float ly, float& sx, float& sy) {
        const float x = (mirrored ? mapWidth - lx : lx) / kUnitsX;
        const float y = (mirrored ? mapHeight - ly : ly) / kUnitsY;
        const Vector4 v = viewProjection.transformVector4Copy({x, -y, 0.0f, 1.0f});
        if (!(v.w > 1e-6f)) return false;
        sx = (v.x / v.w + 1.0f) * 0.5f * w;
        sy = (1.0f - v.y / v.w) * 0.5f * h;
        return std::isfinite(sx) && std::isfinite(sy);
    };
    constexpr float kStep = 10.0f; // world-layer units
    const float tx = target.x * kUnitsX, ty = -target.y * kUnitsY;
    const float lx = mirrored ? mapWidth - tx : tx, ly = mirrored ? mapHeight - ty : ty;
    float x0 = 0, y0 = 0, xa = 0, ya = 0, xd = 0, yd = 0;
    if (!(w > 0.0f) || !(h > 0.0f) || !std::isfinite(lx) || !std::isfinite(ly) || !screenOf(lx, ly, x0, y0) ||
        !screenOf(lx + kStep, ly, xa, ya) || !screenOf(lx, ly + kStep, xd, yd)) {
        return false;
    }
    Matrix2x3 m;
    m.a = (xa - x0) / kStep;
    m.b = (ya - y0) / kStep;
    m.c = (xd - x0) / kStep;
    m.d = (yd - y0) / kStep;
    m.tx = x0 - m.a * lx - m.c * ly;
    m.ty = y0 - m.b * lx - m.d * ly;
    Matrix2x3 inverse;
    if (!m.invert(inverse)) return false;
    camera = m;
    return true;
}

void BattleViewLayers::useBattleCamera(const Matrix4& view, const Matrix4& projection, const Vector3& eye,
                                       const Vector3& target) {
    battleCamera_ = true;
    battleView_ = view;
    // The layer's turn goes after the projection: the floor, the layer and the 3-D world all show it.
    battleProjection_ = clipTurn(turnDegrees_, turnScale_, screenWidth_, screenHeight_) * projection;
    const Matrix4 viewProjection = battleProjection_ * view;
    battleLayerCamera_ = layerCameraFor(viewProjection, target, screenWidth_, screenHeight_, mirrored_, mapWidth_,
                                        mapHeight_, battleLayerMatrix_);
    if (battleLayerCamera_) {
        worldLayer.setMatrix(battleLayerMatrix_);
        worldLayer.setFloorCamera(viewProjection, {0.0f, 0.0f, screenWidth_, screenHeight_}, mirrored_, mapWidth_,
                                  mapHeight_);
    } else {
        worldLayer.clearFloorCamera();
    }
    if (sceneView != nullptr) {
        sceneView->setCameraMatrices(battleSceneView(view), battleProjection_);
        sceneView->cameraEye = eye;
        sceneView->cameraTarget = target;
    }
}

void BattleViewLayers::setMap(const TileMap* map, const Table47Data* tileSetRow, bool viewOnly) {
    tileMapView.buildForBattle(map, tileSetRow, viewOnly);
    mapWidth_ = static_cast<float>(tileMapView.width()) * TileMapView::kTileWidth;
    mapHeight_ = static_cast<float>(tileMapView.height()) * TileMapView::kTileHeight;
}

void BattleViewLayers::update(const BattleViewFrame& f) {
    ++frames;
    // Logic units to world-layer units, from the map's far edges when the view is mirrored.
    const bool mirrored = f.mirrored;
    mirrored_ = mirrored;
    const auto wx = [this, mirrored](float x) {
        const float v = x * kUnitsX;
        return mirrored ? mapWidth_ - v : v;
    };
    const auto wy = [this, mirrored](float y) {
        const float v = y * kUnitsY;
        return mirrored ? mapHeight_ - v : v;
    };
    const auto place = [&wx, &wy](DisplayObject& object, int32_t x, int32_t y) {
        object.setPosition(wx(static_cast<float>(x)), wy(static_cast<float>(y)));
    };
    // A path point (logic units with its height) on the floor: lifted by half its height, as a holder is.
    const LineStripShape::ViewPoint pathPoint = [&wx, &wy](float x, float y, float z, float& vx, float& vy) {
        vx = wx(x);
        vy = wy(y) - z * 0.5f * kUnitsY;
    };
    tileMapView.refreshChangedCells(); // broken and regrown tiles
    worldLayer.setVisible(!f.hideView);
    overlayLayer.setVisible(!f.hideView);
    // The camera: the focus (or the arena's centre) at the middle of the screen, at the zoom.
    const float fx = f.focusX >= 0.0f ? f.focusX : mapWidth_ * 0.5f;
    const float fy = f.focusY >= 0.0f ? f.focusY : mapHeight_ * 0.5f;
    const float s = std::isfinite(f.viewScale) && f.viewScale > 0.0f ? f.viewScale : 1.0f;
    Matrix2x3 camera;
    camera.a = camera.d = s;
    camera.tx = f.screenWidth * 0.5f - fx * s;
    camera.ty = f.screenHeight * 0.5f - fy * s;
    // Once the battle camera is given, the layer shows the plane as it does (its last frame's camera; the
    // manager gives this frame's as its update ends).
    const bool sameScreen = f.screenWidth == screenWidth_ && f.screenHeight == screenHeight_;
    screenWidth_ = f.screenWidth;
    screenHeight_ = f.screenHeight;
    // The layer's own turn and scale about the middle of the screen (the battle camera takes it in as it
    // is given).
    turnDegrees_ = std::isfinite(f.layerAngle) ? f.layerAngle : 0.0f;
    turnScale_ = std::isfinite(f.layerScale) && f.layerScale > 0.0f ? f.layerScale : 1.0f;
    flatCamera_ = camera;
    const Matrix2x3 turned = Matrix2x3::concat(screenTurn(turnDegrees_, turnScale_, f.screenWidth, f.screenHeight), camera);
    worldLayer.setMatrix(battleLayerCamera_ && sameScreen ? battleLayerMatrix_ : turned);
    if (sceneView != nullptr) {
        sceneView->setVisible(!f.hideView);
        sceneView->setClipRect({0.0f, 0.0f, f.screenWidth, f.screenHeight});
        if (battleCamera_) {
            sceneView->setCameraMatrices(battleSceneView(battleView_), battleProjection_);
        } else {
            sceneView->setCameraMatrices(Matrix4{}, flatProjection(f.screenWidth, f.screenHeight));
        }
    }

    // The movement stick's arrow at its anchor, moved by its offset in screen pixels (the world layer is
    // scaled by the zoom) and turned along the finger.
    const bool arrowShown = !f.hideView && f.moveArrowShown;
    moveArrow.setVisible(arrowShown);
    if (arrowShown) {
        setRotationDegrees(moveArrow, f.moveArrowTurned ? f.moveArrowDegrees : 0.0f);
        moveArrow.setPosition(wx(f.moveArrowX) + f.moveArrowDX / s, wy(f.moveArrowY) + f.moveArrowDY / s);
        ++moveArrowFrames;
    }
    for (size_t i = 0; i < footprintDiscs.size(); ++i) {
        const bool used = !f.hideView && i < f.footprints.size();
        footprintDiscs[i].setVisible(used);
        if (used) {
            const BattleViewFrame::Footprint& print = f.footprints[i];
            auto colour = characterColour(print.side, 0);
            colour = {colour[0] * 0.6f, colour[1] * 0.6f, colour[2] * 0.6f, 1.0f};
            footprintDiscs[i].setColour(colour);
            footprintDiscs[i].setAlpha(std::clamp(print.left, 0.0f, 1.0f));
            place(footprintDiscs[i], print.x, print.y);
        }
    }
    discsLeftOut = 0;
    for (size_t i = 0; i < characterDiscs.size(); ++i) {
        const bool used = i < f.characters.size();
        // A character whose model stands there keeps its rage ring and gauge, not its disc.
        const bool modelled = used && std::find(modelCharacterIds.begin(), modelCharacterIds.end(), f.characters[i].id) !=
                                          modelCharacterIds.end();
        discsLeftOut += modelled ? 1 : 0;
        characterDiscs[i].setVisible(used && !modelled);
        rageRings[i].setVisible(used && f.characters[i].rageLevel > 0);
        const float gauge = used ? f.characters[i].gauge : -1.0f;
        gaugeBars[i].setVisible(gauge > 0.0f);
        if (gauge > 0.0f) {
            gaugeBars[i].setSize(kGaugeWidth * std::min(gauge, 1.0f), kGaugeHeight);
            gaugeBars[i].setPosition(wx(f.characters[i].x) - kGaugeWidth * 0.5f,
                                     wy(f.characters[i].y) - kCharacterRadius - 4.0f - kGaugeHeight);
        }
        if (used) {
            const BattleViewCharacter& c = f.characters[i];
            characterDiscs[i].setColour(characterColour(c.side, c.colourIndex));
            place(characterDiscs[i], c.x, c.y);
            if (c.rageLevel > 0) {
                rageRings[i].setGeometry(kCharacterRadius, kCharacterRadius + 3.0f * static_cast<float>(c.rageLevel), 1.0f,
                                         0.0f, 0.0f);
                place(rageRings[i], c.x, c.y);
            }
        }
    }

    // The tethers: every strip hidden, then one reused (or made) per tether of the frame.
    shownTethers = 0;
    for (const std::unique_ptr<LineStripShape>& strip : tethers) {
        strip->setVisible(false);
    }
    if (!f.hideView) {
        for (const BattleViewTether& t : f.tethers) {
            if (static_cast<size_t>(shownTethers) == tethers.size()) {
                auto strip = std::make_unique<LineStripShape>(kTetherWidth);
                strip->setColour(kTetherColour);
                characterLayer.addChild(strip.get());
                tethers.push_back(std::move(strip));
            }
            LineStripShape& strip = *tethers[static_cast<size_t>(shownTethers++)];
            strip.setVisible(true);
            strip.setPoints({wx(t.fromX), wy(t.fromY), wx(t.toX), wy(t.toY)});
        }
    }
    const bool show = f.indicatorsAllowed && f.hasOwn && !f.hideView;
    indicatorsAllowed = show;
    aimSectorAnchor = {f.ownX, f.ownY, 0.0f};
    gadgetRangeAnchor = f.gadgetRangeX >= 0 && f.gadgetRangeY >= 0 ? IndicatorAnchor{f.gadgetRangeX, f.gadgetRangeY, 0.0f}
                                                                   : IndicatorAnchor{f.ownX, f.ownY, 0.0f};
    const bool aimed = show && f.aiming && f.aimValid;
    const std::array<float, 4>& aimColour = f.super ? kSuperColour : kAimColour;
    if (aimed && f.aimStripsSet) {
        // The aim the indicators set: three strips of their own width, the sector they ask for, their tints.
        const auto tinted = [](const std::array<float, 4>& base, const AimTint& t) {
            std::array<float, 4> c{};
            for (int i = 0; i < 3; ++i) {
                c[static_cast<size_t>(i)] = std::clamp(base[static_cast<size_t>(i)] * static_cast<float>(t.multiply[i]) / 255.0f +
                                                           static_cast<float>(t.add[i]) / 255.0f,
                                                       0.0f, 1.0f);
            }
            c[3] = std::clamp(base[3] * t.alpha, 0.0f, 1.0f);
            return c;
        };
        for (size_t i = 0; i < aimPathStrips.size(); ++i) {
            const BattleViewFrame::Strip& strip = f.aimStrips[i];
            LineStripShape& shape = aimPathStrips[i];
            shape.setVisible(strip.visible && strip.points.size() >= 6);
            if (!shape.isVisible()) {
                continue;
            }
            shape.setWidth(std::clamp(strip.width, 1.0f, 5000.0f) * kUnitsX);
            shape.setLogicPoints(strip.points, pathPoint);
            shape.setColour(tinted(kPathColour, f.stripTint));
        }
        aimSector.setVisible(f.sectorShown);
        if (f.sectorShown) {
            aimSector.setGeometry(f.sector.innerRadius, std::max(f.sector.radius, f.sector.innerRadius),
                                  kUnitsX / kUnitsY, f.sector.rotation, f.sector.opening);
            aimSector.setColour(tinted(aimColour, f.sectorTint));
        }
        // The marker or the circle at the landing point, in the indicators' tint.
        targetAnchor = {f.landingX, f.landingY, 0.0f};
        areaCircle.setVisible(f.circleShown && f.circleRadius > 0.0f);
        if (areaCircle.isVisible()) {
            const float r = std::min(f.circleRadius, 5000.0f);
            areaCircle.setGeometry(0.0f, r, kUnitsX / kUnitsY, 0.0f, 0.0f);
            areaCircle.setColour(tinted(aimColour, f.markerTint));
            areaCircle.setScale(std::clamp(f.circleScale, 0.0f, 4.0f));
        }
    } else {
        // The aim path: one strip from the own character to the aim point.
        aimPathStrips[0].setWidth(kPathWidth);
        aimPathStrips[0].setColour(kPathColour);
        aimPathStrips[0].setVisible(aimed && f.aimPathShown);
        if (aimed && f.aimPath.size() >= 6) {
            aimPathStrips[0].setLogicPoints(f.aimPath, pathPoint);
        } else if (aimed) {
            aimPathStrips[0].setPoints({wx(f.ownX), wy(f.ownY), wx(f.aimX), wy(f.aimY)});
        }
        for (int32_t i = 1; i < kPathStrips; ++i) {
            aimPathStrips[static_cast<size_t>(i)].setVisible(false);
        }
        // The sector toward the aim point, reaching it.
        aimSector.setVisible(aimed);
        areaCircle.setVisible(aimed && f.areaRadius > 0);
        if (aimed) {
            const float dx = wx(f.aimX) - wx(f.ownX), dy = wy(f.aimY) - wy(f.ownY);
            const float reach = std::hypot(static_cast<float>(f.aimX - f.ownX), static_cast<float>(f.aimY - f.ownY));
            aimSector.setGeometry(0.0f, reach * kUnitsX, kUnitsX / kUnitsY, std::atan2(dy * kUnitsX / kUnitsY, dx), 0.6f);
            aimSector.setColour(aimColour);
            if (f.areaRadius > 0) {
                const float r = static_cast<float>(f.areaRadius) * kUnitsX;
                areaCircle.setGeometry(r * 0.8f, r, kUnitsX / kUnitsY, 0.0f, 0.0f);
                areaCircle.setAlpha(0.6f + 0.4f * std::clamp(f.zonePulse, 0.0f, 1.0f));
                areaCircle.setScale(1.0f);
                targetAnchor = {f.aimX, f.aimY, 0.0f};
            }
        }
    }
    // The marker: at the landing point of an aim that uses it, else on the auto-aim target while no circle
    // holds the shared anchor.
    const bool aimMarker = aimed && f.aimStripsSet && f.markerShown;
    DisplayObject& marker = shownTargetMarker();
    marker.setVisible(show && (aimMarker || (f.hasTarget && !areaCircle.isVisible())));
    marker.setScale(aimMarker ? std::clamp(f.markerScale, 0.0f, 4.0f) : 1.0f);
    // At the landing point the marker wears the aim's marker tint, as the circle does; on a target its own colour.
    marker.setColorTransform(aimMarker ? colourTransformOf(f.markerTint) : ColorTransform{});
    if (!aimMarker && f.hasTarget && !areaCircle.isVisible()) {
        targetAnchor = {f.targetX, f.targetY, 0.0f};
    }
    if (gadgetRangeShape != nullptr) {
        gadgetRangeShape->setVisible(show && f.gadgetRange > 0);
        if (f.gadgetRange > 0) {
            // A filled disc: the ring's inner radius is 0.
            gadgetRangeShape->setGeometry(0.0f, static_cast<float>(f.gadgetRange) * kUnitsX, kUnitsX / kUnitsY, 0.0f,
                                          0.0f);
            const AimTint& t = f.gadgetTint;
            std::array<float, 4> c{};
            for (size_t i = 0; i < 3; ++i) {
                c[i] = std::clamp(kGadgetColour[i] * static_cast<float>(t.multiply[i]) / 255.0f +
                                      static_cast<float>(t.add[i]) / 255.0f,
                                  0.0f, 1.0f);
            }
            c[3] = std::clamp(t.alpha, 0.0f, 1.0f);
            gadgetRangeShape->setColour(c);
        }
    }
    if (modeLine != nullptr) {
        modeLine->setVisible(show && (f.hasModePoint || f.carrierLineShown));
        if (f.carrierLineShown) {
            const auto fx = [](float v) { return v * kUnitsX; };
            const auto fy = [](float v) { return v * kUnitsY; };
            modeLine->setPoints({fx(f.carrierLine[0]), fy(f.carrierLine[1]), fx(f.carrierLine[2]), fy(f.carrierLine[3])});
            modeLine->setColour(f.carrierLineHighlighted ? kCarrierHighlightColour : kCarrierColour);
        } else if (f.hasModePoint) {
            modeLine->setColour(kModeColour);
            modeLine->setPoints({wx(f.ownX), wy(f.ownY), wx(f.modePointX), wy(f.modePointY)});
        }
    }
    // The auto-aim marks, each at the size and alpha of its pop-up.
    for (size_t i = 0; i < autoAimMarks.size(); ++i) {
        ArcShape& mark = autoAimMarks[i];
        const bool used = show && i < f.marks.size();
        mark.setVisible(used);
        if (used) {
            place(mark, f.marks[i][0], f.marks[i][1]);
            const std::array<float, 2> look = i < f.markLooks.size() ? f.markLooks[i] : std::array<float, 2>{1.0f, 1.0f};
            mark.setScale(std::isfinite(look[0]) ? std::clamp(look[0], 0.0f, 4.0f) : 0.0f);
            mark.setAlpha(std::isfinite(look[1]) ? std::clamp(look[1], 0.0f, 1.0f) : 0.0f);
        }
    }
    // The overlay: the intro's countdown ring at the top centre, the flash over the whole screen.
    introClip.setVisible(!f.hideView && f.introLeft > 0.0f);
    if (f.introLeft > 0.0f) {
        introClip.setGeometry(26.0f, 34.0f, 1.0f, 0.0f, 0.0f);
        introClip.setProgress(std::clamp(f.introLeft, 0.0f, 1.0f), -std::numbers::pi_v<float> * 0.5f);
        introClip.setPosition(f.screenWidth * 0.5f, 60.0f);
    }
    flashQuad.setVisible(!f.hideView && f.flash > 0.0f);
    if (f.flash > 0.0f) {
        flashQuad.setSize(f.screenWidth, f.screenHeight);
        flashQuad.setAlpha(std::clamp(f.flash, 0.0f, 1.0f) * 0.35f);
    }
}

void drawGroundIndicators(BattleSceneView& scene, BattleViewLayers& view, float dt) {
    (void)dt; // the floating texts of the arena's effect list advance with the visual registry's effects
    SceneOverlayRenderer& overlay = scene.overlayRenderer;
    overlay.camera = view.worldLayer.getMatrix();
    overlay.positionScale[0] = BattleViewLayers::kUnitsX;
    overlay.positionScale[1] = -BattleViewLayers::kUnitsY;
    if (!view.indicatorsAllowed || !view.worldLayer.isVisible()) {
        return;
    }
    // Seen from the far end the anchors lie on the world layer from the map's far edges; the shapes stay
    // upright (the aim sector's own turn takes the side into account).
    const bool mirrored = view.isMirrored();
    const float mapW = view.mapLogicWidth(), mapH = view.mapLogicHeight();
    const auto lay = [&overlay, mirrored, mapW, mapH](DisplayObject* shape, const IndicatorAnchor& anchor) {
        if (shape != nullptr && shape->isVisible()) {
            const float x = static_cast<float>(anchor.x), y = static_cast<float>(anchor.y);
            overlay.draw(shape, mirrored ? mapW - x : x, -(mirrored ? mapH - y : y), anchor.height, false,
                         SceneOverlayRenderer::kDecalSlot);
        }
    };
    const int32_t before = overlay.pending(0);
    lay(&view.aimSector, view.aimSectorAnchor);
    lay(&view.shownTargetMarker(), view.targetAnchor);
    lay(&view.areaCircle, view.targetAnchor);
    lay(view.gadgetRangeShape.get(), view.gadgetRangeAnchor);
    view.groundIndicatorsDrawn += overlay.pending(0) - before;
}

} // namespace ql
