#pragma once

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "core/Geometry.h"
#include "core/Matrix4.h"
#include "core/String.h"
#include "core/Vector3.h"
#include "models/AnimationMixer.h"
#include "models/ModelResource.h"
#include "render/graph/FrameGraph.h"
#include "render/graph/JointPalette.h"
#include "render/graph/ModelInstance.h"
#include "scene3d/NodeMask.h"
#include "scene3d/SceneDrawLists.h"
#include "scene3d/OrbitCamera.h"
#include "scene3d/ShadowFit.h"
#include "scene3d/ScenePasses.h"

// The holder of animated 3-D content inside the 2D screens: it owns the model views of a scene, timed and
// listed effects and a scene node whose transform it recomputes every frame, either from its own
// placement or from one bone of an animated model it is attached to. Screen anchors follow projected
// scene points. Main thread only (the owner's per-frame operation runs it).

namespace ql {

// An animation's play clock: time advances by speed x dt; past the end it wraps back by the loop length
// when the animation loops (a loop length of 0 or less wraps to the start), else it stays at the end. A
// stopped clock (speed 0) keeps its time.
struct AnimationClock {
    float time = 0.0f;
    float speed = 1.0f;
    float length = 0.0f;
    float loopLength = 0.0f;
    bool loops = false;
    void advance(float dt);
};

class Scene;

// A node of the scene with its transform, the inverse the picking and lighting read, and a scalar the
// node's material reads (for example a reveal's glow); a change marks the node for rebuilding.
// Its local placement (position, scale, rotations about z, x, then -y, in degrees, and a pivot offset in
// half units) gives its world matrix under its parent; the render matrix adds the pivot offset and is what
// draws the node and parents its children. Setters that find a change (1e-4 a component; 9.999999e-9 for
// the squared distance of a position) mark the subtree dirty and recompute it at once.
class SceneNode {
public:
    static constexpr uint8_t kDirty = 0x01;
    static constexpr uint8_t kInteractive = 0x04;
    static constexpr uint8_t kVisible = 0x08;
    static constexpr uint8_t kDrawn = 0x10;
    static constexpr uint8_t kAttached = 0x20;
    static constexpr uint8_t kKeepBoneScale = 0x40;

    SceneNode() = default;
    explicit SceneNode(Scene* owner) : scene(owner) {}
    SceneNode(const SceneNode&) = delete;
    SceneNode& operator=(const SceneNode&) = delete;
    virtual ~SceneNode();

    Matrix4 transform;
    Matrix4 inverseTransform;
    float getScalar() const { return scalar_; }
    // Stores the scalar when it differs by more than 1e-4 and then marks the node invalid and its subtree
    // dirty; a smaller change does nothing.
    void setScalarAndInvalidate(float value);
    bool isValid() const { return valid_; }
    void validate() { valid_ = true; }
    // Marks the node's derived state invalid and its subtree's world matrices dirty.
    void invalidate();

    // Back to the identity placement (flag 7 kept).
    void reset();
    // Tree: a child is not owned; `keepWorld` keeps its world placement.
    void setParent(SceneNode* newParent, bool keepWorld = false);
    void addChild(SceneNode* child, bool keepWorld = false);
    void removeFromParent(bool keepWorld = false);
    void removeAllChildren();
    virtual void onAddedToScene();
    virtual void onRemovedFromScene();

    virtual void setPosition(float x, float y, float z);
    // A world point (through the inverse of the parent's world matrix), then as setPosition.
    virtual void setWorldPosition(float x, float y, float z);
    // World scale factors brought into the parent's frame, then as setScale.
    void setWorldScale(float x, float y, float z);
    // Euler angles in degrees of the quaternion (x about x, y about y, z about z), then setRotation.
    void setRotationFromQuaternion(const Quaternion& q);
    // Position, scale and rotation (degrees) in one change.
    void setTransform(const Vector3& newPosition, const Vector3& newScale, const Vector3& rotationDegrees);
    // Stores the placement a matrix decomposes into (no change rule).
    void setLocalFromMatrix(const Matrix4& m);
    float getWorldAverageScale() const;
    // The world rotation as (rotationX, rotationY, rotationZ) degrees.
    Vector3 getWorldEulerAngles() const;
    // The quaternion of those angles (half-angle sines and cosines of X, Y and Z).
    Quaternion getWorldRotation() const;
    void setInteractive(bool interactive);
    // Clearing it (the scene going away) turns a culling slot back into -2 and forgets the scene.
    void setAttachedFlag(bool attached);
    void setRenderMatrix(const Matrix4& m);
    void setScale(float x, float y, float z);
    void setUniformScale(float s);
    void setRotationX(float degrees);
    void setRotationY(float degrees);
    void setRotationZ(float degrees);
    void setRotation(const Vector3& degrees);
    // Both below 256 (else reported, the low 8 bits kept).
    void setPivotCells(int x, int y);
    void setOffsetZ(float z);
    void setScaleMultiplier(float m);
    virtual void setVisible(bool visible);
    void setDrawnRecursive(bool drawn);
    // -128..126 (else reported and unchanged); an attached node moves to the new layer's lists.
    void setLayer(int layerId);
    // Hangs the node on skeleton node `index` of its parent's pose (the parent must be given one).
    void attachToBoneIndex(int index, bool keepScale);
    bool attachToBoneByName(const String& name, bool keepScale);
    // The pose whose node matrices children attached to bones follow (not owned).
    Skeleton* pose = nullptr;
    // The model view drawn at the node (not owned: its holder keeps it); an animated one makes the node
    // one of the scene's updatable nodes.
    class ModelView* view = nullptr;
    // Advances the node's model view.
    void updateModels(float dt);
    // Merges into `box` what the node and its subtree draw: each model view's draw-list bounds under its
    // node's render matrix, the node first, then its children in order (SceneBounds.cpp).
    void treeBounds(Box3& box) const;

    // Recomputes the world and render matrices; the children follow when the node was dirty or `force`.
    void updateTransform(bool force);
    virtual void computeWorldTransform();
    Vector3 getWorldScale() const { return worldMatrix.columnLengths(); }
    bool isVisible() const { return (flags & kVisible) != 0; }
    bool isDirty() const { return (flags & kDirty) != 0; }
    bool isAttached() const { return (flags & kAttached) != 0; }

    Scene* scene = nullptr;
    SceneNode* parent = nullptr;
    std::vector<SceneNode*> children;
    Matrix4 worldMatrix;
    Matrix4 renderMatrix;
    Vector3 position;
    Vector3 scale{1.0f, 1.0f, 1.0f};
    float scaleMultiplier = 1.0f;
    float offsetZ = 0.0f;
    float rotationZ = 0.0f;
    float rotationX = 0.0f;
    float rotationY = 0.0f;
    // -1: takes no part in culling; -2: enters the scene's culling index when attached; 0 or more: its slot.
    int32_t cullIndex = -1;
    int16_t boneIndex = -1;
    uint8_t pivotCellsX = 0;
    uint8_t pivotCellsY = 0;
    int8_t layer = 0;
    uint8_t flags = kDirty | kVisible | kDrawn;
    // The box of what the node draws, in its own space (empty: nothing to cull by).
    Box3 localBounds = Box3::empty();
    // Whether the last marked collection queued something of the node.
    bool drawnThisFrame = false;
    // Per-part states that replace the view's own in the world's shadow casting while a transform effect
    // plays (empty: none), so that the shadow stays where the node stands.
    std::vector<PartState> partEffects;
    // Makes partEffects (one record per part of the model view, in its initial state) when missing, and
    // places record i at `base` x part i's matrix. Nothing without a view.
    void ensurePartEffects(const Matrix4& base);
    // Destroys the records, last first, and frees the array.
    void freePartEffects();
    // The 2D overlay its scene shows over the node (owned; made by setOverlayObject), the object inside it
    // that placing puts at the sprite's origin (owned), the scale mode (1: the sprite keeps its scale) and
    // the overlay layer sprite of the scene the sprite hangs in.
    std::unique_ptr<SceneOverlaySprite> overlaySprite;
    std::unique_ptr<DisplayObject> overlayObject;
    uint8_t overlayModeA = 1;
    uint8_t overlayScaleMode = 2;
    uint8_t overlayLayer = 0;
    // Shows the object over the node: the overlay sprite made when missing (with the node's interactive
    // and visible flags; an attached node's sprite enters its scene's overlay layer and the node the overlay
    // list); the old object is deleted and the new one takes its child index. Null removes it; a sprite left
    // empty is released and the node leaves the overlay list.
    virtual void setOverlayObject(std::unique_ptr<DisplayObject> object);
    // World scale s on all three axes: under a parent, the average column length of the world matrix scaled
    // to s, brought into the parent's frame.
    void setWorldUniformScale(float s);
    // Replaces the model view drawn at the node (not owned), which takes the node's interactive and visible
    // flags; an attached node leaves or enters the updatable list as the views animate.
    void setModelView(class ModelView* newView);
    // The run-time model held at the node (shared with its cache and other nodes; null: none). Its
    // visibility component (made when missing) follows the node's visible flag; an attached node is one of
    // the scene's updatable nodes while the model has a component that plays each frame, and updateModels
    // advances those components.
    std::shared_ptr<RuntimeModel> model;
    void setModel(std::shared_ptr<RuntimeModel> newModel);
    // Leaves the updatable list as the model entered it, and lets the model go.
    void clearModel();
    // The view's part states placed at the render matrix times each part's matrix (scaled about the part's
    // origin by the view's uniform scale).
    void refreshPartMatrices();

    // A short placement effect on the render matrix: 1 wobble, 2 rise, 3 lean (0: none).
    struct TransformEffect {
        int32_t kind = 0;
        float duration = 0.0f;
        float elapsed = 0.0f;
    };
    // Plays one step of the effect; past its duration the node is placed as usual, its part-effect records
    // are freed and the kind becomes 0. While it plays the records keep the parts at the unaffected place.
    void updateTransformEffect(TransformEffect& effect, float dt);

private:
    void enterOverlayLayer();
    void leaveOverlayLayer();
    // The pivot offset h (y negated under flipWorldY) and offsetZ.
    Vector3 pivotOffset() const;
    void afterChange();
    void detachFromParent(bool keepWorld);
    bool updatable_ = false;      // entered the scene's updatable list for its animated view
    bool modelUpdatable_ = false; // entered it (once more) for its run-time model's playing component
    static bool playsEachFrame(const RuntimeModel* held);
    float scalar_ = 0.0f;
    bool valid_ = true;
};


// A model view's own node animation: a play time over a frame range, and optionally one animation layer
// (the player) blended alone into the view's pose each frame.
struct ViewAnimation {
    bool playing = true;
    bool looping = true;
    float time = 0.0f;
    float rate = 1.0f;
    float rangeStart = 0.0f;
    float rangeEnd = 0.0f;
    AnimationLayer* player = nullptr; // not owned
    Skeleton* pose = nullptr;         // not owned
    // time += rate x dt while playing; past the end a looping view wraps by the range plus one frame once the
    // time exceeds rangeEnd + 1, a one-shot stops at rangeEnd. Then the player (updated with dt while playing,
    // else 0) poses the skeleton alone. True when the player posed it.
    bool advance(float dt);
};

// A 2D clip bound to an animation id: the dominant animation's clip is shown (`frame` 0 or more: stopped on it).
struct AnimationClipBinding {
    int32_t animationId = -1;
    int32_t clip = -1;
    int32_t frame = -1;
};

// One model of a scene as the screens see it: its clock, the animation it plays and whether it is updated.
// With an animated model (a clone of a loaded run-time model carrying a ModelAnimator), each update also
// collects the previous frame's skinning, advances and applies the mixer, turns the spinner node, hands the
// posed skinning view to the render graph's skinning pass and picks the clip of the dominant animation.
class ClipTextureImage;

class ModelView : public TouchDrawable {
public:
    // The clip images its materials show follow its play time (a world that keeps them clears it).
    bool driveClips = true;
    bool active = true;
    AnimationClock clock;
    SceneNode node;
    int updates = 0;
    // The animation playing (-1: none), the one arranged to follow it (-1: none), the cross-fade asked for
    // (seconds; negative: the animation's own) and how many animations started with their effect.
    int animation = -1;
    int nextAnimation = -1;
    float fadeTime = -1.0f;
    int effectStarts = 0;
    ModelView() = default;
    ModelView(const ModelView&) = delete;
    ModelView& operator=(const ModelView&) = delete;
    // Waits for a skinning still running on the view's parts.
    virtual ~ModelView();
    // Advances the clock; an animation that does not loop and has run to its end (a known length, above 0)
    // hands over to the one arranged to follow, which then loops.
    virtual void update(float dt);
    // Starts `id` from its beginning, once (a negative id changes nothing and answers false); `next` (negative:
    // none) follows it; `withEffect` also starts the effect bound to it. With a mixer the animation
    // cross-fades in over `fade` seconds (negative: the layers' own) and `next` is queued after it.
    bool setAnimation(int id, int next, bool withEffect, float fade);

    // Gives the view its animated model: the model is posed by a new ModelAnimator on it, and
    // `skinningGeometry` (the loaded resource of the same file) gives the skinned parts' vertices.
    void setAnimatedModel(std::shared_ptr<RuntimeModel> posed, const ModelResource* skinningGeometry);
    // The loaded resource of the view's model (not owned; null: none known), whose parts name the effects
    // they carry; setAnimatedModel sets it to the skinning geometry.
    const ModelResource* resource = nullptr;
    // Whether the view's model is posed by animation, so that what hangs on its parts has to follow them.
    bool isAnimated() const { return model_ != nullptr; }
    AnimationMixer* mixer() const { return animator_ != nullptr ? animator_->mixer.get() : nullptr; }
    const std::shared_ptr<RuntimeModel>& animatedModel() const { return model_; }
    const ModelInstance& skinningView() const { return skinning_; }
    // The graph whose skinning pass deforms the view's parts each frame (not owned; null: no skinning).
    FrameGraph* skinningGraph = nullptr;
    // Parts and vertices the last collected skinning deformed.
    size_t skinnedParts = 0;
    size_t skinnedVertices = 0;
    // Bytes of them the pass wrote into the frame's GPU vertex buffer (0: they went to CPU memory).
    size_t skinnedGpuBytes = 0;
    // With the GPU path enabled for this device (not owned), each frame's joint matrices also go to the
    // process's joint palette; a skin too large for a palette is left to the CPU pass.
    ql3dContext* paletteDevice = nullptr;
    // The joint matrices of skin `skin` in the pose of the last update: each joint's node world matrix times
    // its inverse bind matrix (the skin binding's matrices when it has one); empty for a skin the view lacks.
    std::vector<Matrix4> jointMatrices(size_t skin) const;
    size_t paletteSlots = 0;     // slots written last frame
    size_t paletteRefusals = 0;  // skins refused as too large, all frames
    // The spinner: a node of this name turns 30 degrees about y each whole second, settling with a wobble.
    String spinnerNodeName;
    float spinTime = 0.0f;
    std::vector<AnimationClipBinding> clipBindings;
    int32_t currentClip = -1;
    // What the view draws: its mesh parts, one part state each (indexed alike), and the colour its parts
    // are drawn with (under the pass's own).
    ModelDrawList drawList;
    std::vector<PartState> partStates;
    ColorTransform colour;
    // Colours of single elements (sub-meshes: draw ranges) of a part: the element's draws take the ARGB
    // colour as a multiplier over the part's own colour. Elements the part lacks are passed over.
    struct ElementColour {
        size_t part = 0;
        size_t element = 0;
        uint32_t argb = 0xFFFFFFFFu;
    };
    std::vector<ElementColour> elementColours;
    // The clip-texture sources of every mesh entry that has clip content (shown or not), each once in
    // first-occurrence order; gathered again only while `clipTexturesStale` is set (cleared by the gathering).
    const std::vector<ClipTextureImage*>& collectClipTextures();
    std::vector<ClipTextureImage*> clipTextures;
    bool clipTexturesStale = true;
    // Each source of that list is drawn into its texture again (at its next draw); how many.
    size_t renderClipTextures();
    // Copies the matrix into mesh entry `index`; false (nothing changed) outside the entries.
    bool setMeshTransform(size_t index, const Matrix4& matrix);
    // The scale its parts are drawn at, about each part's origin.
    float uniformScale = 1.0f;
    // Which display scale of its row the instance takes (0: none; 1 to 7: one of the row's scale factors),
    // set by whoever made it from the row.
    int32_t scaleKind = 0;
    // Which of the model's named parts are drawn: the mask over the resource's part tree (made on the
    // first change) feeds the draw list's part visibility. Without a resource nothing changes.
    NodeMask nodeMask;
    void setNodeVisible(const String& name, bool visible);
    void showOnlyNodes(const std::vector<String>& names);
    // Which of its parts a drawing queues.
    enum class PartFilter {
        kVisible,     // the visible parts
        kAll,         // every part, hidden ones too
        kStatic,      // visible, unanimated and unskinned parts
        kWithEffects, // visible parts through `effects` (one record per part) when given and not empty, else as kStatic
    };
    // Queues the parts the filter takes into the list, each placed at the part's turn x `placement` x the
    // view's uniform scale x the part's matrix; `colour` (optional) becomes each queued part's colour. The
    // visible drawing first renders the view's clip textures (renderClipTextures), every time it runs.
    // Parts drawn for shadows (every filter but kVisible) hand no material array: the sub-meshes' own
    // materials or the list's override draw them. True when a submission queued something.
    bool drawModel(const Matrix4& placement, DrawList& list, ViewDrawState& drawState, const ColorTransform* colour,
                   PartFilter filter = PartFilter::kVisible, std::vector<PartState>* effects = nullptr);
    // The matrix the drawing places part i at under `placement`.
    Matrix4 partMatrix(const Matrix4& placement, size_t i) const;
    // The element colours of part `part` over the items queued for it from index `first` on.
    void applyElementColours(size_t part, std::vector<DrawItem>& items, size_t first) const;
    // The screen-space hit test of a scene sprite's touch pass: the box of what the view draws (its draw
    // list's bounds, times its uniform scale) through `matrix` (the scene's view-projection x the node's
    // matrix) onto a screen of width x height (y growing downwards); true when (x, y) lies in the rectangle
    // its corners span. An empty box, a box reaching behind the camera (a corner's w not above 0) or a
    // screen of no size is never hit. The camera (may be null) is not needed by this form.
    bool hitTestScreen(const class Camera* camera, const Matrix4& matrix, float x, float y, float width,
                       float height) const;
    int32_t clipChanges = 0;
    // The spinner's angle in degrees after `seconds`.
    static float spinnerDegrees(float seconds);
    // The binding whose animation weighs most (above 0; the first of equals), else the first of the mixer's
    // current animation; -1 when none.
    int chooseClipBinding() const;

private:
    void updateAnimatedModel(float dt);
    std::shared_ptr<RuntimeModel> model_;
    ModelAnimator* animator_ = nullptr;
    void writeJointPalette();
    // The spinner node's rotation before its turn and the rotation the turn left: while the node still
    // holds what the turn left (nothing posed it since), the next turn starts from the same base.
    Quaternion spinnerBase_;
    Quaternion spinnerLeft_;
    bool spinnerHeld_ = false;
    ModelInstance skinning_;
    bool skinningPending_ = false;
    std::vector<uint64_t> paletteTokens_;
    std::vector<Matrix4> paletteJoints_;
};

// Turns every model of a viewport about z to a target angle over a duration, eased out cubically.
class ModelTurnTween {
public:
    ModelTurnTween(class ModelViewport& viewport, float targetDegrees, float duration);
    virtual ~ModelTurnTween() = default;
    // True once the duration has passed.
    virtual bool update(float dt);
    ModelViewport* viewport;
    float targetDegrees;
    float startDegrees;
    float duration;
    float elapsed = 0.0f;
};

// An animated model with bone matrices (model space), to which a holder can be attached.
struct AnimatedModel {
    AnimationClock clock;
    std::vector<Matrix4> bones;
};

// A running effect of the holder's effect lists: advanced every frame until it reports it has finished.
class HolderEffect {
public:
    virtual ~HolderEffect() = default;
    // True when the effect has finished.
    virtual bool advance(float dt) = 0;
};

// A timed effect of the owner object, on the holder's clock in whole milliseconds.
class HolderTimedEffect {
public:
    virtual ~HolderTimedEffect() = default;
    // True when the effect has completed.
    virtual bool advanceMs(int milliseconds) = 0;
};

// An image rendered from the holder, refreshed every frame.
class HolderImage {
public:
    virtual ~HolderImage() = default;
    virtual void update(float dt) = 0;
};

// A screen anchor: a scene point whose projection moves a 2D target (x / 300, -y / 300, depth / 300 / 0.6).
struct ScreenAnchor {
    Vector3 position;
    std::function<void(float x, float y, float depth)> moveTarget;
};

class ModelHolder {
public:
    virtual ~ModelHolder() = default;
    std::vector<std::unique_ptr<ModelView>> views;
    std::vector<ScreenAnchor> anchors;
    std::vector<std::unique_ptr<HolderTimedEffect>> timedEffects;
    std::array<std::vector<std::unique_ptr<HolderEffect>>, 2> effects;
    std::vector<std::unique_ptr<HolderImage>> images;
    // The projection of the anchors (the scene's view and projection); identity by default.
    Matrix4 viewProjection;
    // Attachment: the model (not owned), the bone and whether x is mirrored.
    AnimatedModel* attachment = nullptr;
    int boneIndex = 0;
    bool mirror = false;
    Matrix4 localTransform;
    Matrix4 offsetTransform;
    Matrix4 extraTransform;
    SceneNode node;

    // One frame: views, anchors, timed effects, effect lists, the node's transform and inverse, images.
    void update(float dt);
    // Every image of the holder advanced by dt (the last step of update).
    void updateOffscreenImages(float dt);
    // The transform before the offset and extra transforms (the bone, mirrored, or the local transform).
    Matrix4 baseTransform() const;
};

// The 3-D side of a viewport through which 2D screens show models: its model instances are the holder's
// views (the first is the viewport's first model), updated with the holder every frame.
// The effect system a viewport spawns the effects of its models' parts through.
class PartEffectHost {
public:
    virtual ~PartEffectHost() = default;
    // Spawns the effect row of that name at (x, y, z) in logic units (the effect system divides by 300);
    // null when no effect row has the name.
    virtual void* spawnNamedEffect(const String& name, int32_t x, int32_t y, int32_t z) = 0;
    // Moves an effect it spawned to a position in effect units.
    virtual void moveEffect(void* effect, const Vector3& position) = 0;
};

// An effect that follows a part of an animated model (plain pointers: the viewport clears its list with its
// models).
struct FollowedEffect {
    SceneNode* node = nullptr;
    const ModelPart* part = nullptr;
    void* effect = nullptr;
};

// The text a part's name carries before the name of the effect that belongs at the part; the effect name
// starts eight characters after the marker's first occurrence.
inline constexpr const char* kViewportPartEffectMarker = "@effect:";

// The effect name a part's name asks for after `marker`, empty when the marker is absent.
String partEffectName(const String& partName, const char* marker);

class ModelViewport : public ModelHolder {
public:
    ModelViewport();
    // The viewport's size in pixels: the camera's viewport.
    void setViewportSize(float width, float height);
    // One frame: the camera's gestures and timed moves, then the holder.
    void update(float dt);
    // The camera's projection x view, for the model views' draw.
    Matrix4 cameraViewProjection() const { return camera->projection * camera->view; }

    // The first model instance, or null.
    ModelView* firstModel() const {
        return views.empty() || views.front().get() == sceneView_ ? nullptr : views.front().get();
    }
    // The scene behind the models: a view among `views` (null: none) that the viewport's animations leave
    // alone.
    ModelView* sceneView() const { return sceneView_; }
    // Replaces the scene view (the old one is deleted; null: none), appended to `views`.
    void setSceneView(std::unique_ptr<ModelView> scene);
    // Every model instance starts the animation `id` followed by `frame` (negative: none), with its effect
    // and the cross-fade `blend`; a viewport without instances is left unchanged. The number of instances
    // that started it.
    int setAnimation(int id, int frame, float blend);
    // Every model instance plays `id` from its start without a follower, its clock running at `timeFactor`
    // (0 holds the animation's first pose). The number of instances that started it.
    int playAnimation(int id, float timeFactor);
    // A fixed camera: `projection` and `view` are kept as given from now on (the orbit camera's own
    // projection and gestures no longer apply); frames still clip the projection to their clip box. Flag 0
    // gives the camera back to the orbit camera.
    void setCamera(const Matrix4& projection, const Matrix4& view, int flag);
    int cameraFlag() const { return cameraFlag_; }
    const Matrix4& fixedProjection() const { return fixedProjection_; }
    // What screens call the viewport (for logs and lookups).
    String name;

    // The projection that shows the part of the whole picture (corners topLeft .. bottomRight, pixels) left
    // inside the clip rectangle (right and bottom exclusive), times the base projection: an unclipped
    // viewport keeps the base unchanged. A clip of no width or height keeps the base too.
    static Matrix4 clippedProjection(const Matrix4& base, float left, float top, float right, float bottom,
                                     int clipLeft, int clipTop, int clipRight, int clipBottom);
    // The light clip space mapped into 0 .. 1 on each axis (translation 0.5 x scale 0.5 x light matrix).
    static Matrix4 shadowTextureMatrix(const Matrix4& lightViewProjection);

    // One frame's camera and shadow state before its passes are drawn: the camera's viewport becomes the
    // clipped size and its projection the clipped base projection (with its inverse); the billboard axes
    // follow the view; with shadows on, the shadow box is computed once (the world boxes of the views
    // without skinning, else the fixed box -10 .. 10) and the light camera is refitted when a shadow pass
    // is due. True when this frame draws the shadow pass (the caller marks it done with shadowPassDrawn).
    bool prepareFrame(float left, float top, float right, float bottom, int clipLeft, int clipTop, int clipRight,
                      int clipBottom);
    // The views whose nodes cast into the shadow map this frame: every view of a drawn node; with the
    // static filter (mode 1) only visible views without an animated, skinned model.
    std::vector<const ModelView*> shadowCasters() const;
    // A card's picture size in pixels for a model `distance` from the camera: ceil(cardSize x drawScale),
    // divided by the distance first in card size mode 1; 0 (the card hidden) at a distance of 0 or less.
    static int cardPixelSize(float cardSize, float drawScale, uint32_t sizeMode, float distance);
    // The shadow map has been drawn: in mode 1 it is kept from now on.
    void shadowPassDrawn() { shadowRendered = true; }
    // Whether a frame now would draw the shadow pass.
    bool shadowPassDue() const { return shadowMode != 0 && (!shadowRendered || shadowMode == 2 || shadowMode == 3); }

    // The base projection of the frame (the camera's own projection when it was set by the camera).
    Matrix4 projection;
    // When set (not owned), the base projection is camera modelCameraIndex of a loaded model's cameras at
    // the whole picture's aspect; an index past the list (it comes from data rows) keeps the camera's own
    // projection, reported once.
    const std::vector<std::unique_ptr<ModelCamera>>* modelCameras = nullptr;
    uint32_t modelCameraIndex = 0;
    // 0 no shadows; 1 the shadow map drawn once and kept; 2 and 3 drawn every frame.
    uint32_t shadowMode = 1;
    bool shadowBoundsValid = false;
    Vector3 shadowBoundsMin;
    Vector3 shadowBoundsMax;
    bool shadowRendered = false;
    // The light view-projection of the last fit, and the texture matrix the main passes sample it with.
    Matrix4 shadowMatrix;
    Matrix4 shadowTexture;
    // The sprites' billboard axes (the view's first row x 6.25 and second row x -6.25, normalised first).
    Vector3 billboardRight;
    Vector3 billboardUp;
    // 1: a card picture shrinks with distance; any other value: fixed size.
    uint32_t cardSizeMode = 0;
    float cardSize = 1.0f;
    // The half-length of the billboard axes.
    static constexpr float kBillboardAxisLength = 6.25f;

    // The orbit camera the viewport's models are seen through (turned by touches forwarded to it).
    std::unique_ptr<OrbitCamera> camera;
    // The effect system the models' part effects are spawned through (not owned; null: none spawned).
    PartEffectHost* effectHost = nullptr;
    std::vector<FollowedEffect> followedEffects;
    // Every part of the node's view's resource whose name carries the marker spawns its named effect at
    // the part's world place (logic units: x, -y, z / 0.6); with an animated view the effect is followed.
    // The count spawned.
    size_t attachPartEffects(SceneNode& node);
    // Moves every followed effect to its part's world place (effect units: x / 300, -y / 300, z / 300 / 0.6);
    // run by update each frame.
    void updateFollowedEffects();
    // The light camera of the viewport's shadow, fitted to the camera's view every frame.
    ViewShadowFit shadow;

private:
    ModelView* sceneView_ = nullptr;
    bool reportedCameraIndex_ = false; // the out-of-range camera index was reported
    int cameraFlag_ = 0;
    Matrix4 fixedProjection_;
    Matrix4 fixedView_;
};

} // namespace ql
