#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "battle_view/view/AimIndicators.h"
#include "battle_view/view/BattleViewShapes.h"
#include "battle_view/view/TileMapView.h"
#include "battle_view/view/VisionShadow.h"
#include "core/Matrix4.h"
#include "ui/DisplayObject.h"
#include "ui/MeshShape.h"

// The display tree of a battle as the player sees it: the world layer (the arena's tiles, the aim paths,
// the aim and area indicators, the auto-aim marks, the target marker), placed at the screen's centre at the
// camera's zoom around its focus, and the overlay layer in screen pixels (the intro's countdown ring and
// the hit flash). The battle manager owns it, fills a BattleViewFrame once a frame and adds the two
// layers to the stage it is drawn on. World-layer units are logic units x 0.16 across and x 0.12 down.
// Main thread only.

namespace ql {

class BattleSceneView;
class BattleWorldEffects;
class VisionMaskLayer;
class Table47Data;
class WorldView;

class TileMap;

// A character as the view shows it: where, whose (0 the viewer's own, 1 a teammate, 2 an enemy), its
// colour variant and rage (thirds of its meter).
struct BattleViewCharacter {
    int32_t x = 0, y = 0;
    int32_t id = 0;
    int32_t side = 2;
    int32_t colourIndex = 0;
    int32_t rageLevel = 0;
    float gauge = -1.0f; // the share of its gauge that is filled (0..1); negative: no gauge
};

// What one frame shows (positions in logic units unless said).
struct BattleViewTether {
    int32_t fromX = 0, fromY = 0, fromZ = 0;
    int32_t toX = 0, toY = 0, toZ = 0;
    bool operator==(const BattleViewTether&) const = default;
};

struct BattleViewFrame {
    float screenWidth = 1024.0f; // pixels
    float screenHeight = 576.0f;
    float viewScale = 1.0f;
    float focusX = -1.0f, focusY = -1.0f; // world-layer units; negative: the arena's centre
    // The world layer's own turn (degrees) and scale about the middle of the screen, over the zoom.
    float layerAngle = 0.0f;
    float layerScale = 1.0f;
    // The view from the far end: logic points lie on the world layer from the map's far edges
    // ((W - x) x 0.16, (H - y) x 0.12); the focus is a world-layer point already.
    bool mirrored = false;
    bool hideView = false;
    bool indicatorsAllowed = true;
    bool hasOwn = false;
    int32_t ownX = 0, ownY = 0;
    // The attack or super stick aims (aimValid: beyond the dead zone, at aimX, aimY).
    // The movement stick's direction arrow: shown while the stick is held, at the anchor (logic units) moved
    // by the offset (screen pixels, up to 50 along the finger) and, off the base, turned to its direction.
    bool moveArrowShown = false;
    int32_t moveArrowX = 0, moveArrowY = 0;
    float moveArrowDX = 0.0f, moveArrowDY = 0.0f;
    bool moveArrowTurned = false;
    float moveArrowDegrees = 0.0f;
    bool aiming = false;
    bool super = false;
    bool aimValid = false;
    int32_t aimX = 0, aimY = 0;
    int32_t areaRadius = 0; // the aimed attack's area (0: no area circle)
    // The aim path (logic units, x, y and height in turn; empty: a straight strip to the aim point) and
    // whether its strip shows. A point's height lifts it on the floor as a holder at that height is lifted.
    std::vector<float> aimPath;
    bool aimPathShown = true;
    // Set by the aim indicators of a shown aim: the three strips (points as aimPath, width in logic units),
    // their tint, and the sector (shown or not, its shape and tint). Unset: the single strip above.
    struct Strip {
        std::vector<float> points;
        float width = 50.0f;
        bool visible = false;
    };
    bool aimStripsSet = false;
    std::array<Strip, 3> aimStrips{};
    AimTint stripTint, sectorTint, markerTint;
    bool sectorShown = false;
    AimSectorShape sector;
    // Where the aim lands (logic units) and what sits there: the target marker at its scale, or the area
    // circle of that radius (world-layer units) at its scale.
    int32_t landingX = 0, landingY = 0;
    bool markerShown = false, circleShown = false;
    float markerScale = 1.5f, circleScale = 1.0f, circleRadius = 0.0f;
    // The auto-aim target and the marked objects.
    bool hasTarget = false;
    int32_t targetX = 0, targetY = 0;
    std::vector<std::array<int32_t, 2>> marks;
    std::vector<std::array<float, 2>> markLooks; // each mark's scale and alpha (a mark without one: 1, 1)
    // The gadget's range (0: none shown) around its centre, and its tint (red while the gadget is busy).
    int32_t gadgetRange = 0;
    int32_t gadgetRangeX = -1, gadgetRangeY = -1; // negative: the own character
    AimTint gadgetTint;
    // The mode line (game mode 5): from the own character to the mode point.
    bool hasModePoint = false;
    int32_t modePointX = 0, modePointY = 0;
    // The carrier line (game mode 5, logic units: from x, y, to x, y); it takes the mode line's shape while
    // shown, 50 units wide, at half alpha and brighter when highlighted.
    bool carrierLineShown = false;
    bool carrierLineHighlighted = false;
    std::array<float, 4> carrierLine{};
    // The intro countdown: the share of it left (0: over), and the hit flash (0..1).
    float introLeft = 0.0f;
    float flash = 0.0f;
    // Pulses of the presentation timers (0..1): the marks and the area circle.
    float markPulse = 0.0f;
    float zonePulse = 0.0f;
    std::vector<BattleViewCharacter> characters;
    // The footprints: position, side and how much of them is left (0..1).
    struct Footprint {
        int32_t x = 0, y = 0;
        int32_t side = 0;
        float left = 0.0f;
    };
    std::vector<Footprint> footprints;
    // The tethers between linked characters: from the linking character (at its height + 50) to the
    // linked one (at 50), in logic units.
    std::vector<BattleViewTether> tethers;
};

// A point an indicator lies at: logic units and a height.
struct IndicatorAnchor {
    int32_t x = 0, y = 0;
    float height = 0.0f;
};

class BattleViewLayers;

// The world layer: what lies on the arena's floor (the tiles, footprints, discs, aim strips, marks), in
// world-layer units under its 2-D camera. Once given the battle camera (setFloorCamera), it is drawn as
// that camera sees the floor: every point its content hands on goes back through the layer's camera to
// the floor point it stands for and from there through the camera's perspective into the 3-D world's
// box, so that the tiles meet the models standing on them across the whole screen, not only around the
// point the camera looks at. The 2-D camera stays what touches, effects at screen points and the
// layer's other readers go by.
class ArenaFloorLayer : public Sprite {
public:
    // viewProjection: the battle camera's (render world: logic x, -logic y, heights); sceneBox: the 3-D
    // world's box in the layer parent's units (where its clip space lands); seen from the far end, floor
    // points count from the map's far edges (map sizes in world-layer units).
    void setFloorCamera(const Matrix4& viewProjection, const QuadRect& sceneBox, bool mirrored, float mapWidth,
                        float mapHeight);
    void clearFloorCamera() { floorCamera_ = false; }
    bool hasFloorCamera() const { return floorCamera_; }
    // The homogeneous map from the pixels the layer's content is placed at (world-layer units through
    // layerToPixels) to the frame's pixels times w ((x w, y w, 0, w) for a point (x, y, 0, 1)) that shows
    // each floor point where the battle camera puts it inside `viewport` (pixels). False when
    // layerToPixels is singular.
    static bool pixelsThroughCamera(const Matrix4& viewProjection, const Matrix2x3& layerToPixels,
                                    const QuadRect& viewport, bool mirrored, float mapWidth, float mapHeight,
                                    Matrix4& out);
    // pixelsThroughCamera with the camera given: content placed by `layerToPixels` under a parent of
    // `parentMatrix` (where the 3-D world's box lies). False without a camera.
    bool throughCamera(const Matrix2x3& layerToPixels, const Matrix2x3& parentMatrix, Matrix4& out) const;
    // The pixels (the content's, before `through`) that the screen's box shows: its corners taken back
    // through the map; the whole plane when a corner's ray misses the floor.
    static QuadRect seenOnFloor(const Matrix4& through, const QuadRect& screen);
    bool draw(DrawContext& context, const Matrix2x3& parentMatrix, const ColorTransform& parentColour, uint32_t flags,
              float dt) override;
    // Draws made through the battle camera.
    int32_t perspectiveDraws = 0;

private:
    bool floorCamera_ = false;
    Matrix4 viewProjection_;
    QuadRect sceneBox_{0, 0, 0, 0};
    bool mirrored_ = false;
    float mapWidth_ = 0.0f, mapHeight_ = 0.0f;
};

// The scene's per-frame overlay pass of the battle: while the frame allows indicators (the battle is not
// over, the own character is there, the view shown), the aim sector, the target marker, the area circle
// and the gadget's range are drawn in that order, each when it exists and is visible, lying on the floor
// at its anchor (x, -y, height) in the decal slot.
void drawGroundIndicators(BattleSceneView& scene, BattleViewLayers& view, float dt);

class BattleViewLayers {
public:
    static constexpr float kUnitsX = 0.16f;
    static constexpr float kUnitsY = 0.12f;
    static constexpr float kPathWidth = 50.0f * kUnitsX;
    static constexpr int32_t kPathStrips = 3;
    static constexpr int32_t kMaxMarks = 16;
    static constexpr int32_t kMaxCharacters = 32;
    static constexpr float kCharacterRadius = 20.0f;
    // The body colour of a character by side and colour variant.
    static std::array<float, 4> characterColour(int32_t side, int32_t colourIndex);

    // modeLine: the game mode shows the mode line (game mode 5); gadgetRange: the player's gadget has a
    // range to show.
    BattleViewLayers(bool modeLine, bool gadgetRange);
    ~BattleViewLayers();
    BattleViewLayers(const BattleViewLayers&) = delete;
    BattleViewLayers& operator=(const BattleViewLayers&) = delete;

    // The arena's tiles (again after tiles changed).
    void setMap(const TileMap* map, const Table47Data* tileSetRow = nullptr, bool viewOnly = false);
    void update(const BattleViewFrame& frame);
    // The layers in the parent (the stage's root): the world layer, the 3-D world over its tiles, the
    // overlay on top.
    void attachTo(Sprite& parent);
    // The 3-D world the characters' models stand in: its camera follows the world layer's (logic units to
    // screen pixels as the tiles are drawn), and it draws nothing but its models over the tiles.
    std::unique_ptr<BattleSceneView> sceneView;
    // The world's effect system: the battle's running effects (tileMapView.effectLayer), made by attachTo.
    std::unique_ptr<BattleWorldEffects> worldEffects;
    std::shared_ptr<WorldView> worldView() const;
    // Takes the 3-D world off the stage and lets it go (with its device objects).
    void releaseWorld();
    // The camera matrices that put the render world (logic x, -logic y, heights 0.6 a unit toward -z) where
    // the world layer shows the logic plane: x right at kUnitsX, y down at kUnitsY, heights up the screen.
    // Mirrored (the view from the far end): a render point of logic (x, y) is shown where (mapWidth - x,
    // mapHeight - y) would be, map sizes in logic units, so the world turns round with the world layer.
    static Matrix4 worldProjection(const Matrix2x3& camera, float screenWidth, float screenHeight, bool mirrored = false,
                                   float mapWidth = 0.0f, float mapHeight = 0.0f);
    // The battle camera the 3-D world is drawn with: the battle manager's view and projection (camera space
    // in logic units, x across, y up the map, z up), its eye and the point it looks at, given every frame
    // and handed to the world at once. The render world's heights run toward -z, so the world's view is the
    // camera's view after heights are turned up (battleSceneView). Until a camera is given the world
    // follows the world layer's camera (worldProjection).
    void useBattleCamera(const Matrix4& view, const Matrix4& projection, const Vector3& eye, const Vector3& target);
    bool hasBattleCamera() const { return battleCamera_; }
    // The world layer's camera that shows the logic plane as the battle camera does around the point it
    // looks at (its screen place and how a world-layer unit across and down moves on the screen there), so
    // that the tiles, discs and indicators stay under the 3-D models as the camera follows, zooms, shakes
    // and rolls. Screen sizes in the layer parent's units; mirrored, world-layer points count from the
    // map's far edges (map sizes in world-layer units). False (camera untouched) when the point lies in
    // the eye's plane or behind it.
    static bool layerCameraFor(const Matrix4& viewProjection, const Vector3& target, float screenWidth,
                               float screenHeight, bool mirrored, float mapWidth, float mapHeight, Matrix2x3& camera);
    // The render world (logic x, -logic y, heights toward -z) into the battle camera's space.
    static Matrix4 battleSceneView(const Matrix4& cameraView);
    // The world layer's turn by `degrees` with `scale` about the middle of a screen of that size: in its
    // pixels, and the same map of the clip space the cameras project into (so that the flat layer, the floor
    // drawn in perspective and the 3-D world turn together). The identity for 0 degrees at scale 1.
    static Matrix2x3 screenTurn(float degrees, float scale, float screenWidth, float screenHeight);
    static Matrix4 clipTurn(float degrees, float scale, float screenWidth, float screenHeight);
    // The projection x view the 3-D world was last shown with: the battle camera's once given, else the
    // world layer's camera, mirrored as the last frame was.
    Matrix4 shownProjection(float screenWidth, float screenHeight) const {
        if (battleCamera_) return battleProjection_ * battleSceneView(battleView_);
        return flatProjection(screenWidth, screenHeight);
    }
    bool isMirrored() const { return mirrored_; }
    // The arena's size in logic units (0 before a map).
    float mapLogicWidth() const { return mapWidth_ / kUnitsX; }
    float mapLogicHeight() const { return mapHeight_ / kUnitsY; }
    // The characters whose 3-D models are drawn this frame (set before update): no disc for them.
    std::vector<int32_t> modelCharacterIds;
    int32_t discsLeftOut = 0;

    ArenaFloorLayer worldLayer;
    TileMapView tileMapView;
    Sprite footprintLayer;
    std::array<DiscShape, 64> footprintDiscs;
    Sprite characterLayer;
    std::array<DiscShape, kMaxCharacters> characterDiscs;
    std::array<ArcShape, kMaxCharacters> rageRings;
    // A gauge over each character that has one: its filled share as a bar 40 units wide.
    static constexpr float kGaugeWidth = 40.0f;
    static constexpr float kGaugeHeight = 5.0f;
    std::array<RectShape, kMaxCharacters> gaugeBars;
    Sprite aimLayer;
    std::array<LineStripShape, kPathStrips> aimPathStrips;
    std::unique_ptr<LineStripShape> modeLine;
    // Pooled tether strips: made when more are needed at once than ever before, hidden when unused.
    static constexpr float kTetherWidth = 25.0f * kUnitsX;
    std::vector<std::unique_ptr<LineStripShape>> tethers;
    int32_t shownTethers = 0;
    // The aim sector, the area circle, the target marker and the gadget's range lie on the arena's floor:
    // children of no layer, drawn by the scene's overlay pass (drawGroundIndicators) at their anchors, the
    // target anchor shared by the marker and the circle.
    IndicatorAnchor aimSectorAnchor, targetAnchor, gadgetRangeAnchor;
    // The circles of the aim sector, the area circle and the gadget's range are this fine at any size.
    static constexpr int kIndicatorSegments = 128;
    bool indicatorsAllowed = false;
    int32_t groundIndicatorsDrawn = 0; // draws the overlay pass made over the view's life
    ArcShape aimSector;
    ArcShape areaCircle;
    std::unique_ptr<ArcShape> gadgetRangeShape;
    DiscShape targetMarker;
    // The marker's clip from the battle's UI file (kTargetMarkerExport), shown in the disc's place once
    // given; the plain disc stays for a battle without the file.
    static constexpr const char* kTargetMarkerExport = "battle_target_marker";
    void useTargetMarkerClip(std::unique_ptr<DisplayObject> clip);
    DisplayObject& shownTargetMarker() { return targetMarkerClip != nullptr ? *targetMarkerClip : targetMarker; }
    std::unique_ptr<DisplayObject> targetMarkerClip;
    // The movement stick's direction arrow (BattleViewFrame::moveArrow*), in the aim layer.
    RectShape moveArrow;
    int32_t moveArrowFrames = 0; // frames it was shown
    Sprite autoAimMarkLayer;
    std::array<ArcShape, kMaxMarks> autoAimMarks;
    Sprite overlayLayer;
    ArcShape introClip;
    RectShape flashQuad;
    int32_t frames = 0;
    // What blocks the followed character's sight this frame and the fan of what it sees: rebuilt by the
    // scene view's frame task while the world is drawn, else by the battle manager after update.
    VisionShadow visionShadow;
    // The sight fan drawn into the half-size vision mask, after the 3-D world (made by attachTo).
    std::unique_ptr<VisionMaskLayer> visionMask;

private:
    bool battleCamera_ = false;
    Matrix4 battleView_, battleProjection_;
    bool battleLayerCamera_ = false; // the world layer follows the battle camera (battleLayerMatrix_)
    Matrix2x3 battleLayerMatrix_;
    Matrix2x3 flatCamera_; // the last frame's camera of the layer before its turn
    float turnDegrees_ = 0.0f, turnScale_ = 1.0f; // the last frame's turn of the layer
    // The 3-D world's projection without the battle camera: the last frame's layer camera, mirror and turn.
    Matrix4 flatProjection(float screenWidth, float screenHeight) const {
        return clipTurn(turnDegrees_, turnScale_, screenWidth, screenHeight) *
               worldProjection(flatCamera_, screenWidth, screenHeight, mirrored_, mapWidth_ / kUnitsX,
                               mapHeight_ / kUnitsY);
    }
    float screenWidth_ = 0.0f, screenHeight_ = 0.0f; // the last frame's
    float mapWidth_ = 0.0f;  // world-layer units
    bool mirrored_ = false;  // the last frame's side
    float mapHeight_ = 0.0f;
};

} // namespace ql
