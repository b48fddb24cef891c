#pragma once

#include <cstdint>
#include <array>
#include <memory>
#include <set>
#include <vector>

#include "core/String.h"
#include "core/Geometry.h"
#include "core/Vector3.h"
#include "render/ObjectAtlas.h"
#include "scene3d/ModelHolder.h"
#include "views3d/LayerTarget.h"

// Model cards: a model that must fade, or be drawn as one flat picture, is hidden in its scene and a card
// stands in for it — a quad node in a card scene whose picture is the model rendered into a cell of the
// card batch's atlas. This file makes the cards and their materials, packs their cells into the atlas
// (through ObjectAtlas's shelf packing) and keeps the bookkeeping of the views that show models through
// cards: a model viewport's model entries and the world's object entries, node cards, registered material
// items and the shadow focus points that removed static casters leave. Main thread.

namespace ql {

class Camera;
class Mesh;
class ModelMaterial;
class Scene;
class UniformMaterialBinding;
class UniformModelMaterial;
class ql3dContext;
class ql3dRenderEncoder;
class WorldView;

// The card material's texts: a prefix (a data row's own, else the default) followed by one of three
// suffixes: the variant for models whose materials reflect (or when forced), the one for low graphics
// quality, and the plain one.
inline constexpr const char* kCardMaterialDefaultPrefix = "model_card";
inline constexpr const char* kCardSuffixVariant = "_reflective";
inline constexpr const char* kCardSuffixLowQuality = "_low";
inline constexpr const char* kCardSuffixPlain = "_plain";
// The card material's base texture before the atlas texture replaces it.
inline constexpr const char* kCardTexturePath = "textures/card_placeholder.png";
// The feature flags of every card material, and the flag of a model material that picks the variant.
inline constexpr uint32_t kCardMaterialFlags = 0x302;
inline constexpr uint32_t kCardVariantFeature = 0x20;

// The graphics quality level the cards are made for (the game's setting; 2 when never set).
void setCardGraphicsQuality(int level);
int cardGraphicsQuality();
// Whether a data row of this name is one of the five models that are marked special.
bool isSpecialCardModel(const String& rowName);

// prefix + suffix: the variant when forced (variantFlag = force); else the low-quality one below quality
// 2; else the variant when a sub-mesh material of any part of the node's view has the reflective feature
// (variantFlag set), else the plain one.
String cardMaterialSuffix(const String& prefix, const SceneNode& node, bool force, bool& variantFlag);
// The card material of a data row (its name and its own card-material text, which may be empty).
String cardMaterialName(const String& rowName, const String& rowCardMaterial, const SceneNode& node, bool force,
                        bool& variantFlag, bool& specialFlag);

class CardBatch;

// One card.
class BackdropQuad {
public:
    // A quad node in `cardScene` (null: a node of no scene) at (0, 0, 0) that casts no shadow, showing the
    // batch's quad through a new card material named `materialName` (render mode 0, the card flags, its
    // shader key made and its first texture the batch's atlas texture).
    BackdropQuad(Scene* cardScene, const String& materialName, const CardBatch& batch);
    // The card's view draws the batch's quad mesh (shared) as its only part, through a binding of the card
    // material to the card quad program on the batch's device; without a device or quad mesh the view has
    // no part. False when the program could not be built (the part is not added).
    bool attachQuad(const CardBatch& batch);
    ~BackdropQuad();
    BackdropQuad(const BackdropQuad&) = delete;
    BackdropQuad& operator=(const BackdropQuad&) = delete;

    // The card also shows this node; the first node followed is the reference model, whose first material
    // gives programWord (shifted right by 2 when its view has no skinning).
    void follow(SceneNode& shown);
    // Frees what the card owns (idempotent): its node, material and target; the pointers and values 0.
    void destroy();
    // The picture's size in pixels, here and in the target (where it pads the atlas cell).
    void setPixelSize(int32_t size);

    // Fits the card's quad to the camera: the four world corners of the screen rectangle (the owner's rect,
    // pixels, y upwards) at the depth of the first model, moved onto the vertical plane through it that
    // faces the camera; the quad's bounds and centre (the models' bounds' centre with useModelBounds, else
    // the first model's position, plus the centre offsets); the atlas mapping of quadParams (offsets of the
    // rectangle origin from the two atlas positions, 1/atlas size). rowsFromTop: the device's textures keep
    // their first row at the top (both offsets' y become H - y - atlasHeight). The card material takes the
    // block as its uniform values: the corners, the viewport size, the two offsets and the shared scale of
    // its texture transforms. False without a model.
    bool fit(const Camera& camera, int32_t atlasWidth, int32_t atlasHeight, int32_t atlasX, int32_t atlasY,
             int32_t secondX, int32_t secondY, bool useModelBounds, bool rowsFromTop);
    // The crop matrix that maps a rectangle (origin, size; pixels, y upwards) of a W x H viewport onto the
    // whole of it.
    static Matrix4 cropMatrix(float W, float H, float ox, float oy, float sx, float sy);
    // Draws the models into the current viewport (the card's atlas cell): their draw state the crop of the
    // card's screen rectangle times the camera's projection and view, queued into `list`, sorted and drawn
    // on `encoder` without an opaque pre-pass. True when anything was queued.
    bool drawModels(const Camera& camera, DrawList& list, ql3dRenderEncoder& encoder);
    // The shown views take a copy of the draw state; the target's rectangle is fitted to them in the
    // camera's viewport (corner 0, 0). False when they cover nothing on screen.
    bool prepare(const Camera& camera, const ViewDrawState& state);

    int32_t header = -1;
    int16_t headerWords[2] = {0, 0};
    std::vector<SceneNode*> shownNodes;
    std::vector<ModelView**> shownViews;
    // The card's own view (its draw list the batch's quad) and its node, owned.
    std::unique_ptr<ModelView> view;
    SceneNode* node = nullptr;
    std::unique_ptr<UniformModelMaterial> material;
    // The card material bound to the card quad program (what the view's quad part draws with).
    std::unique_ptr<UniformMaterialBinding> quadBinding;
    std::unique_ptr<LayerTarget> target;
    uint64_t programWord = 0;
    int32_t pixelSize = 0;
    // The object whose screen rectangle the card covers (null: the card's own target).
    const LayerTarget* screenRectOwner = nullptr;
    Vector2 centerOffset;
    float centerHeightOffset = 0.0f;
    // The quad's block: corners 0..3 (x, y, z each), the viewport width and height, offset A (x, y), offset
    // B (x, y) and 1/atlasWidth, 1/atlasHeight.
    static constexpr size_t kQuadParamCount = 20;
    std::array<float, kQuadParamCount> quadParams{};
    // The quad's bounds and centre as the last fit left them (the batch's one quad mesh serves every card).
    Box3 quadBounds = Box3::empty();
    Vector3 quadCentre;
    // The shown views' draw state (one copy for all of them: they are seen by one camera).
    ViewDrawState viewState;

private:
    Scene* scene_ = nullptr;
};

// The cards of one view and their atlas: entries in the order they were added, packed into shelves.
class CardBatch {
public:
    struct Entry {
        BackdropQuad* card = nullptr;
        bool variant = false;
        bool special = false;
        int32_t rect[4] = {0, 0, 0, 0}; // the picture's left, top, right, bottom in the atlas
        // The atlas positions of the picture and of its second picture (packCards), whether the second one
        // exists, and whether the atlas drawing uses the batch's material for it.
        int32_t x = 0, y = 0, x2 = 0, y2 = 0;
        bool secondPicture = false;
        bool useBatchMaterial = false;
    };
    explicit CardBatch(std::shared_ptr<GpuTexture> atlasTexture = nullptr);
    // A batch that renders its own atlas on the device: its draw queue, its atlas target (the render setting
    // kept), the card shader's material and the quad mesh whose four vertices are the rows of the identity
    // (each selects one corner of the card's block).
    CardBatch(int32_t renderSetting, std::shared_ptr<ql3dContext> device);
    ~CardBatch();
    // The batch renders its atlas on this device from now on (as the device constructor sets it up); its
    // cards stay, their materials lose the old device's atlas texture until the next renderAtlas.
    void useDevice(int32_t renderSetting, std::shared_ptr<ql3dContext> device);
    CardBatch(const CardBatch&) = delete;
    CardBatch& operator=(const CardBatch&) = delete;

    // Places the pictures of the cards whose node is visible on shelves of an atlas that wide (each its
    // target's rect plus pixelSize + 1 on every side; a new shelf starts one padding further in); the
    // height used, or 0x7FFFFFFF when a picture is wider than the atlas.
    int32_t packCards(int32_t atlasWidth);
    // Every visible card fitted to its models (BackdropQuad::prepare) and shown or hidden by the result.
    void prepareCards(const Camera& camera, const ViewDrawState& state);
    // The screen bounds of the cards: every card prepared for the camera and state (prepareCards), then the
    // union of their targets' rectangles (origin .. origin + size; pixels) from (+FLT_MAX, +FLT_MAX) ..
    // (-FLT_MAX, -FLT_MAX), and `flag` the OR of the targets' flag bytes (wasLimited).
    void computeCardBounds(const Camera& camera, const ViewDrawState& state, std::array<float, 2>& min,
                           std::array<float, 2>& max, uint8_t& flag);
    // The frame's atlas: cards prepared, packed into a width from 512 (or the atlas's, when wider) grown
    // by 3/2 until the height fits, the atlas sized to both rounded up to 32, then each shown card's models
    // drawn into its cell (and its second picture's); the cards' materials take the atlas texture. False
    // when nothing could be drawn (no device, nothing fits).
    bool renderAtlas(const Camera& camera, const ViewDrawState& state);
    // Fits every shown card's quad to the camera (BackdropQuad::fit) with its atlas positions; each card
    // material's fragment values become (0, 0, 0, the card view's alpha multiplier / 255) and the
    // transforms' scale times the card's pixel size.
    size_t fitQuads(const Camera& camera, bool useModelBounds);
    const std::shared_ptr<ql3dContext>& device() const { return device_; }

    static constexpr const char* kCardShaderName = "card_quad";

    void addCard(BackdropQuad& card, bool variant, bool special);
    // The card's first entry (null when it has none).
    Entry* findEntry(const BackdropQuad& card);
    // Removes the first entry of the card (the others keep their order); false when it has none.
    bool removeCard(const BackdropQuad& card);
    // Packs the cards whose node is visible into the atlas (each its pixel size plus its padding), writing
    // the entries' rectangles and the targets' cells; false (reported) when they fit no atlas. The cards
    // that are hidden or of size 0 are not packed.
    bool fitCards();

    const std::vector<Entry>& entries() const { return entries_; }
    const std::shared_ptr<GpuTexture>& atlasTexture() const { return atlasTexture_; }
    int32_t atlasWidth() const { return atlasWidth_; }
    int32_t atlasHeight() const { return atlasHeight_; }
    // Cards packed by the last fit.
    size_t packedCards() const { return packed_; }
    int32_t renderSetting() const { return renderSetting_; }
    DrawList* drawQueue() const { return drawQueue_.get(); }
    OffscreenTarget* atlasTarget() const { return atlasTarget_.get(); }
    ModelMaterial* material() const { return material_.get(); }
    const std::shared_ptr<Mesh>& quadMesh() const { return quadMesh_; }
    // Cards drawn into the atlas by the last renderAtlas.
    size_t drawnCards() const { return drawn_; }
    // Atlas renders that drew at least one card.
    size_t atlasFrames() const { return atlasFrames_; }

private:
    std::vector<AtlasObject> packingObjects() const;
    void takePlaces(const std::vector<AtlasObject>& objects);

    std::vector<Entry> entries_;
    std::shared_ptr<GpuTexture> atlasTexture_;
    int32_t atlasWidth_ = 0;
    int32_t atlasHeight_ = 0;
    size_t packed_ = 0;
    int32_t renderSetting_ = 0;
    std::shared_ptr<ql3dContext> device_;
    std::unique_ptr<DrawList> drawQueue_;
    std::unique_ptr<OffscreenTarget> atlasTarget_;
    std::unique_ptr<ModelMaterial> material_;
    std::shared_ptr<Mesh> quadMesh_;
    size_t drawn_ = 0;
    size_t atlasFrames_ = 0;
};

// When the node has a view: an attached node whose view is animated first leaves its scene's updatable
// list; then the view is dropped from the node (its holder keeps and destroys it).
void releaseNodeView(SceneNode& node);

// A model viewport's model entries: {view, card or none, size}.
struct ViewportModelCardEntry {
    ModelView* view = nullptr;
    std::unique_ptr<BackdropQuad> card;
    float size = 0.0f;
};

struct ViewportModelCards {
    explicit ViewportModelCards(Scene* overlay = nullptr) : overlayScene(overlay) {}
    Scene* overlayScene;
    CardBatch batch;
    std::vector<ViewportModelCardEntry> models;
};

// Enters a model view of the viewport: with `shareKey` (a view already entered) and withCard, the new view
// joins that entry's card when it has one (its entry gets no card) and is hidden; otherwise, with withCard,
// a card of its own named from the row is made in the overlay scene, added to the batch and the view hidden;
// without withCard the view stays visible. Returns the entry.
ViewportModelCardEntry& addViewportModel(ViewportModelCards& cards, ModelView& view, const String& rowName,
                                         const String& rowCardMaterial, ModelView* shareKey, bool force,
                                         bool withCard);

// The viewport's card bounds for a picture of width x height: the camera's viewport becomes that size and
// its projection the viewport's `projection`; the cards are laid out for the camera and a state of
// projection x view and the view (CardBatch::computeCardBounds). The viewport's models are posed on the
// main thread by its update, so no pose work is left to wait for.
void computeCardBounds(ModelViewport& viewport, ViewportModelCards& cards, float width, float height,
                       std::array<float, 2>& min, std::array<float, 2>& max, uint8_t& flag);

// How big a viewport's cards are drawn: the size factor (the viewport's card size x the frame's draw
// scale), divided by the model's distance from `eye` when sizeMode is 1.
struct CardSizing {
    Vector3 eye;
    float size = 1.0f;
    uint32_t sizeMode = 0;
};
// The depth of the models seen through cards, for the viewport's depth-only list: every entry with a card,
// in order, whose view's alpha multiplier is not 0 gets its size (the card's picture ceil(size) pixels;
// a model at the eye in mode 1 gets none), shows its card node, gives the card's own view its colour (the
// card fades with its model) and queues the visible parts of every node the card shows into `list` with
// `state` (no colour, no replacement materials); an entry whose view is fully transparent has its card
// hidden and queues nothing, as does an entry without a card. Returns the nodes that queued parts.
size_t queueCardDepth(ViewportModelCards& cards, DrawList& list, ViewDrawState& state, const CardSizing& sizing);

class SceneOverlaySprite;

// What the world view reads each frame of a world object's visual (the battle object's drawn side, written
// by its owner on the main thread before the frame): whether it has its display object, that display
// object's colour (its alpha multiplier 0: the object is not shown), the colour of its second display
// object (the overlay's tint), the draw-order value the objects are sorted by and the overlay's base size.
// collectSkinning takes the previous frame's skinning results of the visual's model views.
class WorldObjectVisual {
public:
    virtual ~WorldObjectVisual() = default;
    virtual void collectSkinning() {}
    bool hasDisplayObject = false;
    ColorTransform displayColour;
    ColorTransform tintColour;
    int32_t drawOrder = 0;
    float overlayBaseSize = 1.0f;
    // Of the local player's team; carrying a marker (what the markers turn toward in game mode 5).
    bool ownTeam = true;
    bool carriesMarker = false;
};

// A world object as the world view enters it.
struct WorldObjectModel {
    const void* object = nullptr;     // the battle object (the key)
    ModelView* view = nullptr;        // the object visual's model view
    ModelView* secondView = nullptr;  // a second model view, or null
    int32_t logicX = 0, logicY = 0, logicZ = 0;
    int32_t rowKind = 0;              // the object's data row kind (13: drawn without a card)
    bool rowRefersFurther = false;    // the row holds a reference to a further row
    bool hasSkinData = false;
    String rowName;
    String rowCardMaterial;
    // The object's visual (not owned; null: the object is always shown as entered) and the overlay sprite
    // over it (not owned: it stays its container's; null: none).
    WorldObjectVisual* visual = nullptr;
    SceneOverlaySprite* overlay = nullptr;
    // False: no card even for a row of another kind than 13 (the battle's characters, drawn as themselves).
    bool withCard = true;
};

// The world view's model bookkeeping.
struct WorldModelCards {
    struct ObjectEntry {
        SceneNode* node = nullptr;
        SceneNode* secondNode = nullptr;
        std::unique_ptr<BackdropQuad> card;
        const void* object = nullptr;
        float size = 0.0f;
        bool staticCaster = false;
        Vector3 logicPosition;
        WorldObjectVisual* visual = nullptr;
        SceneOverlaySprite* overlay = nullptr;
        float overlayBaseScale = 1.0f; // the overlay's scale when it entered
        // The drawn bit (shadow casting) the node takes while the object is shown.
        bool drawModel = false;
    };
    struct NodeCardEntry {
        SceneNode* node = nullptr;
        std::unique_ptr<BackdropQuad> card;
        float value = 0.0f;
        int32_t reserved = 0;
    };
    WorldModelCards(Scene* objects = nullptr, Scene* cardsScene = nullptr)
        : objectScene(objects), cardScene(cardsScene) {}
    Scene* objectScene;
    Scene* cardScene;
    bool arenaMirrored = false;
    CardBatch batch;
    std::vector<ObjectEntry> objects;
    std::vector<NodeCardEntry> nodeCards;
    std::set<const Material*> registeredItems;
    std::vector<Vector3> shadowFocusPoints;

    // A card for the node (the plain suffix rules with the default prefix); a node that has one only gets
    // the new value. The node's card.
    BackdropQuad& addNodeCard(SceneNode& node, float value);
    // The node's card of the card list (null: none).
    BackdropQuad* nodeCard(const SceneNode& node) const;
    // The node's card leaves the batch and is destroyed, the node shown again; false when it had none.
    bool removeNodeCard(SceneNode& node);
    // Enters the object's model view (and its second view) on nodes of the object scene, carded unless its
    // row is of kind 13; a static model (no skinning, no animation, kind not 19) becomes a shadow caster
    // placed at its logic position (mirrored about z for kind 6 in a mirrored arena) and a shadow focus
    // point. Its materials are registered. The node.
    SceneNode* addObjectModel(const WorldObjectModel& model, bool force);
    // The object's first entry: a static caster leaves a shadow focus point; its materials are no longer
    // registered; its card leaves the batch; its nodes release their views and are deleted. False without one.
    bool removeObjectModel(const void* object);
    // The node joins the card of the object's entry (nothing when there is none or it has no card).
    void addNodeToObjectCard(SceneNode& node, const void* object);
    // Registers one material item of a view.
    void registerMaterialItem(const Material* item) {
        if (item != nullptr) registeredItems.insert(item);
    }
    // A node leaving the world: its node card removed; with releaseMaterials its view's materials are no
    // longer registered; a drawn static node leaves its position as a shadow focus point; its followed
    // effects leave the world view's effect system (`world`). The node itself is its owner's to delete.
    // The count of followed effects removed.
    size_t removeNode(SceneNode& node, bool releaseMaterials);
    // The world view whose followed effects a leaving node takes with it (not owned; null: none).
    WorldView* world = nullptr;

private:
    std::vector<std::unique_ptr<SceneNode>> ownedNodes_;
};

} // namespace ql
