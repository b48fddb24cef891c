#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/Matrix4.h"
#include "core/Vector3.h"
#include "render/DrawList.h"
#include "scene3d/Camera.h"
#include "scene3d/Scene.h"
#include "scene3d/SceneDrawLists.h"
#include "scene3d/SceneTurn.h"
#include "scene3d/DepthCasterMaterial.h"
#include "scene3d/ShadowFit.h"
#include "ui/Scene3DView.h"
#include "views3d/AnimatedTexture.h"
#include "views3d/SpriteSceneEffects.h"

// The 3-D arena world's frame: one camera, five render layers (scenes) and one shadow map. Each frame
// the worker pool collects the shadow casters of all layers into the shadow list while the main thread
// goes on with its updates, and, once the shadow pass has been drawn (a model view keeps one state per
// part, which each pass overwrites), every layer's visible nodes into the layer's draw list; the main thread then
// waits for each list (every wait bounded: a task late past its budget is reported, one still queued is
// run on the main thread, one still running past the hard limit is given up for the frame and its layer is
// not collected again until it has finished) and draws it. The layers are kept apart by slices of the
// depth range instead of depth clears: the ground layer (3) nearest, then 2, then 1, then 4 and 0 at the
// back, the transparent halves of layers 1 and 3 after the others.
// Main thread, except the collection tasks, which each touch only their own layer and list.

namespace ql {

class ClipTextureImage;

class BackdropQuad;
class BatchRenderer;
class CardBatch;
class DisplayObject;
class EffectInstance;
class CombinedMeshCache;
class CommandBuffer;
class Mesh;
class ParticleTextures;
class Task;
class WorkerPool;
struct WorldModelCards;
struct WorldObjectModel;
class Material;
class ql3dContext;
class ql3dFramebuffer;
class ql3dRenderEncoder;
class SceneOverlaySprite;
class VertexListSet;

// Stores the whole pixel size n in an overlay sprite and in its element: a text field child takes it as its
// font size, any other first child is fitted into an n x n box. Nothing for a null sprite.
void setPixelSize(SceneOverlaySprite* sprite, int32_t n);

// What waiting for one worker task came to.
enum class WorldTaskWait : uint8_t {
    InTime,   // done within the budget
    Late,     // done, but after the budget (reported)
    RunHere,  // still queued at the budget: run on the waiting thread (reported)
    GivenUp,  // still running at the hard limit: its output is not used this frame (reported)
};

// The world's effect system as its models' named parts see it: effects started at a part's place and moved
// after it while they run (the battle's running-effect list, battle_view/view/BattleWorldEffects.h).
class WorldEffectHost {
public:
    static constexpr int32_t kNoEffect = -1;
    virtual ~WorldEffectHost() = default;
    // Starts the effect row of that name at (x, y, z) logic units (the effect system divides by 300); the
    // running effect's id, or kNoEffect when no effect row has the name.
    virtual int32_t spawnNamedEffect(const String& name, int32_t x, int32_t y, int32_t z) = 0;
    // Moves the running effect of that id to a position in effect units; false, nothing moved, when no
    // running effect has the id (it has ended).
    virtual bool moveEffect(int32_t id, const Vector3& position) = 0;
    // Takes the running effect of that id out of the effect system (its model has left the world); false
    // when no running effect has the id.
    virtual bool removeEffect(int32_t id) {
        (void)id;
        return false;
    }
};

// The text a world model's part name carries before the name of the effect that belongs at the part; the
// effect name starts eight characters after the marker's first occurrence.
inline constexpr const char* kWorldPartEffectMarker = "#effect:";

// Waits for the task at most budgetMs, then as above; `name` is used in the report. A null task is
// InTime.
WorldTaskWait waitForWorldTask(const std::shared_ptr<Task>& task, const char* name, int budgetMs, int limitMs);

// One list drawn in the frame, in draw order.
struct WorldPass {
    enum class List : uint8_t { Shadow, First, Second, Both };
    int scene = -1; // -1 for the shadow pass
    List list = List::Both;
    float depthNear = 0.0f;
    float depthFar = 1.0f;
    uint32_t draws = 0; // draws the device made (0 without one)
};

class WorldView {
public:
    // Layers 0 .. 4 hold the world; layer 5 holds the cards, drawn with the ground's transparent half.
    static constexpr int kSceneCount = 6;
    static constexpr int kCardScene = 5;
    // The layer the battle objects' models enter (addObjectModel), as the characters do.
    static constexpr int kObjectScene = 1;
    static constexpr int kGroundScene = 3;
    // 300 render units a tile, heights 180 a unit.
    static constexpr float kTileUnits = 300.0f;

    // The screen's pixel size; `mirrored` when the local player plays from the other side (the world turned
    // by half a turn about the vertical axis). Null pool: the process's worker pool.
    WorldView(float screenWidth, float screenHeight, bool mirrored = false, WorkerPool* pool = nullptr);
    // Waits (bounded) for the tasks still out.
    ~WorldView();
    WorldView(const WorldView&) = delete;
    WorldView& operator=(const WorldView&) = delete;

    // The map size in tiles; the per-tile table is emptied to that size.
    void setMapSize(int width, int height);
    // The model shown on a tile (the map editor's per-tile table, x + y x width): false, nothing stored, for
    // a tile off the map or a node not in the model list; null for such a tile or an empty one.
    bool setTileModel(int x, int y, SceneNode* node);
    SceneNode* tileModel(int x, int y) const;
    int mapWidth() const { return mapWidth_; }
    int mapHeight() const { return mapHeight_; }
    bool arenaMirrored() const { return mirrored_; }
    // The light direction: (-1, -1, -3) normalised, (1, 1, -3) when mirrored.
    const Vector3& direction() const { return direction_; }

    // Layer i (0 .. 5; others are clamped into that range).
    Scene& scene(int i) { return *scenes_[static_cast<size_t>(std::clamp(i, 0, kSceneCount - 1))]; }
    // Layer i's draw list (made with the first frame; null before it or outside 0 .. 5).
    DrawList* drawList(int i) const {
        return i >= 0 && i < kSceneCount ? lists_[static_cast<size_t>(i)].get() : nullptr;
    }
    // Hangs a node in layer `layer` (false, nothing done, for a layer outside 0 .. 5 or a null node); its
    // place is drawn into the shadow map again with the next frame.
    bool addNode(int layer, SceneNode* node);
    bool removeNode(int layer, SceneNode* node);
    // A model shown in the world with its transform effect (drop-in, sway, ...), played each frame until it
    // ends; hung in `layer` as addNode does. False, nothing recorded, when addNode refuses it.
    bool addModel(int layer, SceneNode* node, const SceneNode::TransformEffect& effect = {});
    // Takes the model out of the list and of its layer.
    bool removeModel(SceneNode* node);
    // The transform effect the model plays now (null for a node not in the list).
    const SceneNode::TransformEffect* modelEffect(const SceneNode* node) const;
    // Translucent models are shown through cards: each frame a model of the list whose view's alpha
    // multiplier is below 255 gets a card in the card layer (bound to its node, which is hidden; the card
    // 297 units up the screen in an even tile column, 294 in an odd one, down when mirrored) and keeps it
    // while it stays translucent, its card taking the view's colour; an opaque model loses its card and is
    // shown again. With a device the cards' pictures are drawn into the batch's atlas before the layers.
    // The model's card (null: none).
    const BackdropQuad* modelCard(const SceneNode* node) const;
    // The card batch of the world's cards (its device is the last frame's).
    CardBatch* cardBatch() const;
    // Cards the world holds now: the node cards and the object models' cards.
    size_t cardCount() const;
    // The world's one card bookkeeping: its object entries, node cards (the translucent models' among them),
    // registered material items and the shadow focus points its removals leave (handed to the shadow fit
    // with the next frame).
    WorldModelCards& modelCards() { return *cards_; }
    const WorldModelCards& modelCards() const { return *cards_; }
    // A card in the card layer stands in for the node (hidden meanwhile); a node with one only takes the
    // new value. The node's card.
    BackdropQuad& addNodeCard(SceneNode& node, float value);
    // The node's card goes and the node is shown again; false when it had none.
    bool removeNodeCard(SceneNode& node);
    // A battle object's model entering the world: its view (and second view) on nodes of the object layer,
    // carded unless its row is of kind 13, a static one placed as a shadow caster; its materials registered.
    // The object's node (null, reported, without a view).
    SceneNode* addObjectModel(const WorldObjectModel& model, bool force);
    // The object's first entry leaves the world (its card, nodes and registered materials; a static caster
    // leaves its place to be drawn into the shadow map again). False without one.
    bool removeObjectModel(const void* object);
    // The node joins the card of the object's entry (nothing when it has none).
    void addNodeToObjectCard(SceneNode& node, const void* object);
    // The world objects' frame, before the layers are collected (run by draw; main thread):
    // updateWorldObjects: an object whose visual has its display object with an alpha multiplier above 0
    // has its node's drawn bit take the entry's draw-model flag and its overlay (if any) sized by its
    // distance from the camera (overlay base size x cameraSizeFactor x 12000 / distance, kept in the entry),
    // shown, given the display object's colour and setPixelSize(ceil(size)); any other has the drawn bit
    // cleared and its overlay hidden (also at the camera itself, rather than dividing by zero). An object
    // entered without a visual is always shown. It also picks the frame's focus object: the last object
    // carrying a marker in game mode 5, else the last of the local player's team (any object outside
    // battles).
    void updateWorldObjects();
    // The objects sorted by their visual's draw order, ascending; each visual collects its models'
    // skinning; a second node takes the first node's render matrix x the quarter turn taking y to z.
    void collectWorldObjects();
    // Every object whose overlay's node is visible: the overlay takes the second display object's
    // multipliers as its colour and its base scale x the entry's size as its scale.
    void tintWorldObjectOverlays();
    // The world object the frame's markers turn toward (its node; null: none), when focusNode is not set.
    const SceneNode* focusObject() const { return focusObject_; }
    // The current battle's game-mode value (-1 outside battles), set by the battle each frame.
    int32_t gameMode = -1;
    // The last frame's world objects shown, and the frames in which the draw-order sort changed the first or
    // the last of them.
    size_t lastObjectsShown() const { return lastObjectsShown_; }
    int objectReorderFrames() const { return objectReorderFrames_; }
    // A node leaving the world: its card removed, with releaseMaterials its materials no longer registered,
    // a drawn static node's place drawn into the shadow map again, its followed effects ended. The count of
    // followed effects ended. The node is its owner's to delete.
    size_t removeNode(SceneNode& node, bool releaseMaterials);
    // One material item of a view, registered with the world.
    void registerMaterialItem(const Material* item);
    // A static model's position whose surroundings must be drawn into the shadow map again.
    void addShadowFocusPoint(const Vector3& point) { shadow_.shadowFocusPoints.push_back(point); }

    // Keeps a clip image its models show: prepared for drawing, then in the world's image set (by address,
    // each once: an image already kept is not added again).
    void addImage(ClipTextureImage* image);
    const std::set<ClipTextureImage*>& images() const { return images_; }

    // Arena population: the battle presentation and the tile-map view hang the models of the map here.
    // A model view on a new node of world scene `sceneIndex` (0 .. 4; null, nothing made, for another index or
    // a null view) at tile (x, y): 300 render units a tile, scaled 300, turned rotationZ degrees, on the
    // ground when drawn, else 30 units below it (and left out of the drawing). A drawn node with a
    // visible, unanimated, unskinned part has its place drawn into the shadow map again. withMarkers
    // collects its marker parts, withKeyParts fills the key-part slots still empty; withPartEffects
    // starts the effects its named parts carry (attachPartEffects). The view stops driving its clip images
    // (driveClips cleared) and each of them is prepared and kept by the world (addImage).
    // The node is owned by the world view and is one of its models.
    SceneNode* addModelNode(ModelView* view, int sceneIndex, bool drawn, bool withPartEffects, bool withMarkers,
                            bool withKeyParts, float x, float y, float rotationZ);
    // The effect system the models' named parts start their effects in (not owned; null: none are started).
    WorldEffectHost* effectHost = nullptr;
    // Every part of the node's view's resource whose name carries kWorldPartEffectMarker starts the effect
    // named after it at the part's world place (logic units: x, -y, z / 0.6); a name no effect row has is
    // written to the debug log. With an animated view the effect follows the part (a follower). The count
    // started.
    size_t attachPartEffects(SceneNode& node);
    // A running effect of the effect host that follows a part of a world model.
    struct Follower {
        SceneNode* node = nullptr;
        const ModelPart* part = nullptr;
        int32_t effectId = WorldEffectHost::kNoEffect;
    };
    const std::vector<Follower>& followers() const { return followers_; }
    // Moves every follower's effect to its part's world place (effect units: x / 300, y / -300,
    // z / 300 / 0.6), in order; a follower whose effect has ended is dropped and the walk goes on with the
    // next. Run at the end of every frame.
    void updateFollowers();
    // A model leaving the world takes its followed effects with it: every follower of the node has its
    // effect removed from the effect host by its id and is erased (the others keep their order). The count
    // erased.
    size_t removeFollowers(const SceneNode* node);
    // Sprites over the world whose pixel size follows their object's distance from the camera (name tags,
    // ground marks). Each frame: size = baseSize x cameraSizeFactor x 12000 / distance(object, camera
    // position); the sprite is shown with setPixelSize(sprite, ceil(size)), coloured black (multipliers
    // 0, 0, 0, 255) and scaled to baseScale x size. At distance 0 (or a non-finite size) the sprite is hidden
    // instead. The object's place is its node's world translation.
    struct ScaledSprite {
        const SceneNode* object = nullptr;
        SceneOverlaySprite* sprite = nullptr;
        float baseSize = 1.0f;
        float size = 0.0f;
        float baseScale = 1.0f; // the sprite's scale when it was added
    };
    // Not owned: the sprite stays its container's (the overlay). False, nothing added, for a null object or
    // sprite, or a sprite already listed. An object leaving the world (removeNode / removeModel) takes its
    // sprites off the list.
    bool addScaledSprite(const SceneNode* object, SceneOverlaySprite* sprite, float baseSize);
    bool removeScaledSprite(const SceneOverlaySprite* sprite);
    const std::vector<ScaledSprite>& scaledSprites() const { return scaledSprites_; }
    // The battle camera's size factor (its zoom as the overlays see it).
    float cameraSizeFactor = 1.0f;
    // Sizes, shows and tints the scaled sprites from the camera of the last frame (run by draw).
    void updateScaledSprites();

    // Sprites in the world: 2-D display objects laid into the main sprite scene (spriteScenes[0]) every
    // frame at their place (render units), on the scene's fixed basis (its billboard axes: flat on the
    // ground) or the camera-facing one, scaled by `scale`, into sprite-scene layer `layer` (0 .. 6). Not
    // owned: a sprite is its owner's, who moves it with placeSpriteInWorld and takes it out before deleting
    // it. False, nothing added, for a null object, a layer outside 0 .. 6 or an object already listed.
    struct SpriteInWorld {
        DisplayObject* object = nullptr;
        Vector3 position;
        int32_t layer = 0;
        bool fixedBasis = true;
        float scale = 1.0f;
        // The direction across a flying sprite's flight (zero: the sprite stands on its basis unturned).
        Vector3 across;
    };
    static constexpr int kSpriteLayers = 7;
    bool addSpriteInWorld(DisplayObject* object, int32_t layer, bool fixedBasis);
    // Moves a listed sprite (false when the object is not listed).
    bool placeSpriteInWorld(const DisplayObject* object, const Vector3& position, float scale);
    bool removeSpriteInWorld(const DisplayObject* object);
    // Turns a listed sprite along its flight: `across` is the direction across the flight (its velocity
    // crossed with the vertical or the camera's axis); zero turns it back onto its basis. False when the
    // object is not listed.
    bool turnSpriteInWorld(const DisplayObject* object, const Vector3& across);
    // A basis (a, b) turned in its own plane so that b lies along `across` (its part in the plane) and a
    // along the flight, b x a's handedness kept and both keeping their lengths: a sprite drawn on it shows
    // its x axis along the flight, and a flight along a shows the basis unchanged. The basis itself for an
    // `across` of no length in the plane or a degenerate basis.
    static BillboardBasis turnedBasis(const Vector3& a, const Vector3& b, const Vector3& across);
    const std::vector<SpriteInWorld>& spritesInWorld() const { return spritesInWorld_; }
    // Particle effects in the world: every frame, after the sprites, the particles of each listed effect
    // are laid into the main sprite scene's layer `layer` (0 .. 6) as camera-facing quads, their positions
    // in effect units (the scene's scale turns them into render units). Not owned: the effect is its
    // owner's, who takes it out before deleting it. False, nothing added, for a null effect, a layer outside
    // 0 .. 6 or an effect already listed (its layer is kept).
    struct ParticlesInWorld {
        const EffectInstance* effect = nullptr;
        int32_t layer = 0;
    };
    bool addParticlesInWorld(const EffectInstance* effect, int32_t layer);
    bool removeParticlesInWorld(const EffectInstance* effect);
    const std::vector<ParticlesInWorld>& particlesInWorld() const { return particlesInWorld_; }
    // Particle quads laid into the main sprite scene in the last frame.
    size_t lastParticleQuads() const { return lastParticleQuads_; }
    // Those particles are drawn with the textures of their image names (ParticleTextures, made on the
    // frame's device and kept while it stays): the file "<particleImageFolder>/<name>.png" when the folder
    // is set and holds it (a folder of the mounted content, or a real one), else the built-in shape of the
    // name. A frame without a device lays flat quads.
    std::string particleImageFolder;
    // The world's two sprite scenes, main and secondary (not owned: the content's; null: the sprites are
    // not placed), and the batch renderer that lays the sprites into them when a scene has none of its own
    // and draws the world's 2-D draw list (null: the list is gathered but not drawn).
    std::array<VertexListSet*, 2> spriteScenes{};
    BatchRenderer* spriteRenderer = nullptr;
    // The world view's 2-D draw list of the last frame: every sprite-scene list that held strips, the main
    // scene's layers in order, then the secondary's; spriteLayerStart(i) is where main layer i starts in it
    // (i = 7: its end). Drawn in three runs: the main layers 0 .. 3 before the transparent halves of
    // layers 1 and 3, then layer 4, then the rest; the scenes' lists are emptied after.
    struct SpriteListItem {
        int32_t scene = 0;
        int32_t layer = 0;
    };
    const std::vector<SpriteListItem>& spriteDrawList() const { return spriteList_; }
    size_t spriteLayerStart(int layer) const {
        return spriteLayerStarts_[static_cast<size_t>(std::clamp(layer, 0, kSpriteLayers))];
    }
    // Sprites placed and triangles the 2-D list handed to the renderer in the last frame; frames it drew.
    size_t lastSpritesPlaced() const { return lastSpritesPlaced_; }
    size_t lastSpriteTriangles() const { return lastSpriteTriangles_; }
    int spriteListFrames() const { return spriteListFrames_; }

    // The animated textures the world's materials sample, by name; each is advanced with the frame time in
    // name order by every frame, on the main thread before the layers are collected. Adding a name again
    // replaces its texture; a null texture is refused (false).
    bool addAnimatedTexture(const String& name, std::shared_ptr<AnimatedTexture> texture);
    const std::map<String, std::shared_ptr<AnimatedTexture>>& animatedTextures() const { return animatedTextures_; }
    void updateAnimatedTextures(float dt);

    // The parts of a model whose part chain (the part, then its parents) holds a part named with the marker
    // suffix, per (node, marker part) and scene: the indices of the model's draw-list parts under it.
    struct MarkerEntry {
        SceneNode* node = nullptr;
        const ModelPart* marker = nullptr;
        std::vector<int32_t> partIndices;
    };
    void collectMarkerNodes(SceneNode* node, int sceneIndex);
    // The markers of scene i (empty outside 0 .. 4).
    const std::vector<MarkerEntry>& markers(int sceneIndex) const;
    // What the marker parts turn toward: the focus object's node (its place taken each frame), else
    // focusPoint ((0, 0, 0): nothing turns). Each layer's task steps its markers toward it before it
    // collects the layer (at most pi/6 of quaternion angle a second).
    const SceneNode* focusNode = nullptr;
    Vector3 focusPoint;
    // The turn state of scene i's markers, in the order of markers(i) (empty outside 0 .. 4).
    const std::vector<TurnEntry>& markerTurns(int sceneIndex) const;
    // The names of the models' marker parts (their ending) and of the four key parts.
    String markerSuffix{"_marker"};
    std::array<String, 4> keyPartNames{String("flag_left"), String("flag_right"), String("gate_left"), String("gate_right")};
    // The part that filled key-part slot i first (null: none yet, or the model holding it has left the
    // world: a later model's part fills the slot then).
    const ModelPart* keyPart(int i) const {
        return i >= 0 && i < 4 ? keyParts_[static_cast<size_t>(i)] : nullptr;
    }
    // Static scenery merged once the map is built: every model of scene 1 whose resource has the material
    // named mergeMaterialName gives its visible parts (their meshes under their current matrices) and
    // leaves the world; the per-tile table is made again; then, when parts were gathered, one combined mesh
    // of them without that material is hung in scene 1 (its matrices already hold the places: scale 1),
    // and that material's triangles become the extra mesh with its own draw queue (both lists by state).
    // The meshes are made on `device` (none without one). The count of models merged.
    size_t mergeStaticModels(const std::shared_ptr<ql3dContext>& device);
    String mergeMaterialName{"water"};
    const std::shared_ptr<Mesh>& extraMesh() const { return extraMesh_; }
    DrawList* extraQueue() const { return extraQueue_.get(); }
    // The node of the last merge's combined mesh (null: no merge made one).
    SceneNode* mergedNode() const { return mergedNode_; }
    // The per-tile table made again from the models: each enters the tile of its position (300 units a
    // tile, positions below the ground counted from the tile's middle); a place off the map enters none.
    void rebuildTileTable();

    // One frame: the camera takes the matrices, the layers are advanced by dt and collected, and, with an
    // encoder, the shadow pass goes to its own command buffer of the device and the layers are drawn into
    // the encoder's pass (whose viewport the caller has set). Without a device the lists are collected and
    // the passes recorded only. Always 1.
    int draw(const Matrix4& view, const Matrix4& projection, float dt, const std::shared_ptr<ql3dContext>& device,
             ql3dRenderEncoder* encoder, const ColorTransform& colour = ColorTransform{});

    Camera camera;
    // Called at the start of every frame on the main thread with the frame's device (null without one),
    // before anything is collected: owners of nodes bring their device-side state up to date there. A
    // frame that still has a task of an earlier frame out (given up, still reading) skips it.
    std::function<void(const std::shared_ptr<ql3dContext>& device)> prepareFrame;
    // How long the main thread waits for a task before reporting it, and how long for a running one at most.
    int taskBudgetMs = 16;
    int taskLimitMs = 2000;
    // Every collection task of a frame is run on the main thread where the frame waits for it, none handed
    // to the pool (the frame's cost with one thread; no task is then reported late).
    bool collectOnMainThread = false;

    const std::vector<WorldPass>& lastPasses() const { return lastPasses_; }
    int framesDrawn() const { return framesDrawn_; }
    int shadowPasses() const { return shadowPasses_; }
    // Tasks reported late (waited past the budget, run here or given up), since construction.
    int lateTasks() const { return lateTasks_; }
    // Items the layers' lists held when drawn in the last frame, and the casters of the last shadow pass.
    size_t lastItems() const { return lastItems_; }
    size_t lastShadowItems() const { return lastShadowItems_; }
    const BoxShadowFit& shadowFit() const { return shadow_; }
    const std::shared_ptr<ql3dFramebuffer>& shadowTarget() const { return shadowTarget_; }
    // The material-override list the casters are drawn through into the shadow map: the opaque half with
    // material A, the blended half with material B (its fragments cut out by the part's own texture), both
    // in submission order, like runs merged. Made with the first frame; null before it.
    const DrawList* shadowCasterList() const { return shadowList_.get(); }
    // Shadow map lookup (into 0 .. 1) of the last frame.
    const Matrix4& shadowLookup() const { return shadowLookup_; }
    // Projection x view of the frame being drawn (of the last one between frames).
    const Matrix4& frameViewProjection() const { return frameViewProjection_; }

private:
    struct Layer;
    void ensureLists(const std::shared_ptr<ql3dContext>& device);
    bool worldBounds(Vector3& minimum, Vector3& maximum) const;
    void drawShadowPass(const std::shared_ptr<ql3dContext>& device);
    void flushList(int scene, bool ready, WorldPass::List list, float depthNear, float depthFar,
                   ql3dRenderEncoder* encoder, const DrawPassDesc& base);
    bool waitLayer(int scene);
    void postLayer(int scene, const Matrix4& viewProjection, const Matrix4& view, const ColorTransform& colour);
    Matrix4 frameViewProjection_;
    // The jobs the pool runs each frame, each writing only its own list and its own scene's nodes: a render
    // layer's (its turn list toward the target, its visible nodes marked and queued, the list sorted), the
    // card layer's, and the shadow casters of every layer into the shadow list.
    void worldLayerJob(size_t layer);
    void worldDecalJob();
    void worldShadowJob();
    void waitAll();
    // The task of a collection job: queued on the pool, or kept for the wait to run (collectOnMainThread).
    std::shared_ptr<Task> postWorldTask(std::function<void()> body);
    // Waits for a task of this frame as waitForWorldTask does, running it here first when it was kept.
    WorldTaskWait waitWorldTask(const std::shared_ptr<Task>& task, const char* name);

    struct ModelEntry {
        SceneNode* node = nullptr;
        int layer = 0;
        SceneNode::TransformEffect effect;
    };
    void updateCards();
    // Lays the sprites in the world into the main sprite scene (task TA's work) and gathers both scenes'
    // non-empty lists into the 2-D draw list with the main layers' starts (TC's).
    void placeSpritesInWorld(float dt, const std::shared_ptr<ql3dContext>& device);
    // The particle textures of the frame's device (made again for another device or image folder).
    const LayerParticleStyle& particleStyle(const std::shared_ptr<ql3dContext>& device);
    void gatherSpriteLayers();
    // Draws the 2-D list's items first .. end through spriteRenderer.
    size_t drawSpriteItems(size_t first, size_t end);
    // The node's markers and followers leave every list (the node is going).
    void forgetMarkers(const SceneNode* node);

    WorkerPool* pool_;
    std::vector<ModelEntry> models_;
    std::vector<SceneNode*> tiles_; // mapWidth_ x mapHeight_, null or a node of models_
    std::array<std::unique_ptr<Scene>, kSceneCount> scenes_;
    // The views of merged scenery, kept until the nodes that show them have gone.
    std::vector<std::unique_ptr<ModelView>> mergedViews_;
    // The nodes addModelNode made (they leave their scenes before the scenes go).
    std::vector<std::unique_ptr<SceneNode>> placedNodes_;
    std::set<ClipTextureImage*> images_; // not owned
    std::array<std::vector<MarkerEntry>, 5> markers_;
    std::vector<Follower> followers_;
    std::vector<ScaledSprite> scaledSprites_;
    std::map<String, std::shared_ptr<AnimatedTexture>> animatedTextures_;
    TurnLayers turns_; // one list per marker list, alike in order; each touched by its own layer's task
    float frameDt_ = 0.0f;
    std::vector<SpriteInWorld> spritesInWorld_;
    std::vector<ParticlesInWorld> particlesInWorld_;
    size_t lastParticleQuads_ = 0;
    std::shared_ptr<ParticleTextures> particleTextures_;
    std::weak_ptr<ql3dContext> particleDevice_;
    std::string particleTexturesFolder_;
    LayerParticleStyle particleStyle_;
    std::vector<SpriteListItem> spriteList_;
    std::array<size_t, kSpriteLayers + 1> spriteLayerStarts_{};
    size_t lastSpritesPlaced_ = 0;
    size_t lastSpriteTriangles_ = 0;
    int spriteListFrames_ = 0;
    const SceneNode* focusObject_ = nullptr;
    size_t lastObjectsShown_ = 0;
    int objectReorderFrames_ = 0;
    std::array<const ModelPart*, 4> keyParts_{};
    std::array<const SceneNode*, 4> keyPartNodes_{}; // the node whose model holds each slot's part
    std::unique_ptr<CombinedMeshCache> mergedMeshes_;
    std::shared_ptr<Mesh> extraMesh_;
    std::unique_ptr<DrawList> extraQueue_;
    SceneNode* mergedNode_ = nullptr;
    std::array<std::unique_ptr<DrawList>, kSceneCount> lists_;
    std::array<ViewDrawState, kSceneCount> layerStates_; // one per task: no state is shared between threads
    std::array<std::shared_ptr<Task>, kSceneCount> layerTasks_;
    // After the scenes: the cards and object nodes leave their layers before the layers go.
    std::unique_ptr<WorldModelCards> cards_;
    // Materials A and B of the shadow list (made with it, before it, so that they go after it).
    std::unique_ptr<DepthCasterMaterials> shadowMaterials_;
    std::unique_ptr<DrawList> shadowList_;
    ViewDrawState shadowState_;
    std::shared_ptr<Task> shadowTask_;
    std::shared_ptr<ql3dContext> listDevice_;
    std::shared_ptr<ql3dFramebuffer> shadowTarget_;
    bool shadowTargetRefused_ = false;
    bool shadowMade_ = false; // the first fit, from the layers' bounds, is done
    bool shadowCleared_ = false;
    BoxShadowFit shadow_;
    Matrix4 shadowLookup_;
    Vector3 direction_;
    bool mirrored_ = false;
    int mapWidth_ = 0;
    int mapHeight_ = 0;
    std::vector<WorldPass> lastPasses_;
    int framesDrawn_ = 0;
    int shadowPasses_ = 0;
    int lateTasks_ = 0;
    size_t lastItems_ = 0;
    size_t lastShadowItems_ = 0;
};

// A world view's frame as the content of a Scene3DView (the battle's BattleSceneView, views3d/
// BattleSceneView.h): drawn at the view's place in the display list into the screen's pass, inside the
// view's clip box, under the view's camera matrices.
class SceneOffscreenPass;
class VertexListSet;

class WorldViewContent : public IScene3DContent {
public:
    explicit WorldViewContent(std::shared_ptr<WorldView> world);
    ~WorldViewContent() override;
    bool drawScene(DrawContext& context, const Scene3DFrame& frame) override;
    const std::shared_ptr<WorldView>& world() const { return world_; }
    // The display list's frame time (seconds) the next frame advances the world by.
    float frameDt = 0.0f;
    std::array<std::unique_ptr<VertexListSet>, 2> effectSets;

    // The offscreen pass (passSize the game instance's setting, read when the pass is made with the first
    // frame on a device): the world is drawn into it and its picture laid over the view's box by alpha when
    // asked (showAsPicture) or when the frame's target has no depth buffer, which the world's layers need.
    // Otherwise the world draws straight into the frame's pass.
    int32_t offscreenPassSize = 256;
    bool showAsPicture = false;
    const SceneOffscreenPass* offscreenPass() const { return offscreenPass_.get(); }
    // Frames drawn through the offscreen pass; whether the last one was.
    int32_t pictureFrames = 0;
    bool lastFrameAsPicture = false;

private:
    std::shared_ptr<WorldView> world_;
    std::unique_ptr<SceneOffscreenPass> offscreenPass_;
};

} // namespace ql
