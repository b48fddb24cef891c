#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Geometry.h"
#include "core/Matrix4.h"
#include "core/Vector3.h"

// The drawn side of a character's 3-D model. CharacterModelSkin is what the pose job skins: the assembled
// model's combined part (its skinned meshes merged) is taken from the shared combined-mesh cache, one draw
// piece per material of the merged geometry, its welded vertices indexed; every other part gives one piece
// per material group of each of its meshes, its triangle corners expanded into vertices. A piece holds its
// vertices in the batch vertex layout (position, texture coordinates, white colour), the bind positions
// with their packed joints and weights, and each joint's skeleton node with its inverse bind matrix (a
// rigid mesh follows the skeleton node of its part). CharacterModelDraw is the model in the world view: a
// scene node carrying a model view with one part, one device mesh holding every piece's vertices, one draw
// range per piece with its material and texture; each frame the vertices skinned by the last pose are
// uploaded into it at once. The skin's update runs on the pose job's thread; everything else on the main
// thread.

namespace ql {

class AssembledModel;
class CombinedMeshCache;
class DisplayObject;
class Material;
class Mesh;
class ModelMaterial;
class ModelMaterialBinding;
class ModelView;
class Skeleton;
class SceneNode;
class SkinBinding;
class WorldObjectVisual;
class WorldView;
class ql3dContext;

struct CharacterSkinPiece {
    CharacterSkinPiece();
    ~CharacterSkinPiece();
    CharacterSkinPiece(CharacterSkinPiece&&) noexcept;
    CharacterSkinPiece& operator=(CharacterSkinPiece&&) noexcept;
    // The material the piece draws with: the model file's, or the piece's own once the character's
    // materials are set up (then held by ownMaterial).
    const ModelMaterial* material = nullptr;
    std::shared_ptr<ModelMaterial> ownMaterial;
    // The piece's part in the assembled model.
    size_t part = 0;
    std::vector<Vector3> positions; // one per vertex
    // The piece's triangles over its vertices (empty: every three vertices in order make one).
    std::vector<uint32_t> indices;
    std::vector<uint32_t> jointWords; // empty for a rigid piece
    std::vector<uint16_t> weights16;
    // The mesh's bones bound to the skeleton's nodes by name (null for a rigid piece, or without a
    // skeleton): each pose fills its skinning matrices, the joints the piece is skinned with.
    std::unique_ptr<SkinBinding> binding;
    int32_t rigidNode = -1; // the skeleton node a rigid piece follows (-1: its rest place)
    Matrix4 rigidPlace;     // the mesh's own transform of a rigid piece
    // The vertices in the batch layout (24 bytes each), rewritten by every update off the GPU path.
    std::vector<uint8_t> vertices;
    Box3 bounds = Box3::empty();
    // The piece's joints in the model's joint palette: from paletteBase, paletteJoints of them (a skinned
    // piece's bones, one for a rigid piece, none for a skinned piece without a skeleton).
    uint32_t paletteBase = 0;
    uint32_t paletteJoints = 0;
    // The bind positions' box (the corners the GPU path's bounds are made from).
    Box3 bindBounds = Box3::empty();
};

class CharacterModelSkin {
public:
    static constexpr size_t kVertexBytes = 24;
    // Corners beyond this many in one model are left out (reported): a damaged file cannot make the skin
    // grow without bound.
    static constexpr size_t kMaxCorners = 1u << 20;

    // Pieces from the visible parts of the model's meshes; triangles naming vertices their mesh lacks are
    // left out. A combined part whose meshes are all skinned takes its merged geometry from sharedMeshes()
    // (a piece draws with the description its meshes share, else the file's material); when meshes of one
    // material carry different descriptions its meshes give pieces one by one.
    void build(const AssembledModel& model);
    // The combined-mesh cache every character's skin shares (main thread): models of one file merge their
    // meshes once.
    static CombinedMeshCache& sharedMeshes();
    // Combined parts built from the shared cache, over the process.
    static int64_t combinedPartsBuilt();
    // Skins every piece on the posed skeleton (any thread; only the pieces' vertices, bounds and the palette
    // change), after filling the joint palette of the pose. On the GPU path the vertices are left as they
    // are, and each piece's box is its bind box carried by each of its joints (a box that holds every blend
    // of them).
    void update(const Skeleton* skeleton);
    // The GPU path: set by the drawn side on the main thread while no pose job runs.
    mutable bool gpuPath = false;
    // The joint matrices of the last pose, every piece's from its paletteBase.
    std::vector<Matrix4> palette;
    // The palette's joints over all pieces.
    size_t paletteJoints() const;
    // A piece's vertices for the GPU path (kGpuVertexBytes each): the batch layout's bytes with the bind
    // position, then four palette indices (floats, -1: none) and four weights (floats), the weights after
    // the first of 0 cleared, as the CPU skinning reads them.
    static constexpr size_t kGpuVertexBytes = 56;
    static std::vector<uint8_t> gpuVertices(const CharacterSkinPiece& piece);

    // Material j of part i (the j-th piece of the part); null outside the pieces.
    const ModelMaterial* getPartMaterial(size_t part, size_t j) const;
    // Makes `material` that piece's own (nothing outside the pieces) and sets materialsChanged.
    void setPartMaterial(size_t part, size_t j, std::shared_ptr<ModelMaterial> material);

    std::vector<CharacterSkinPiece> pieces;
    // Set when a piece's material was replaced.
    bool materialsChanged = false;
    // Rises with every update (the drawn side uploads once per new pose).
    uint64_t version = 0;
    // Rises when the pieces' vertex colours change between poses (the glow): a mesh that keeps its bind
    // pose (the GPU path) takes its vertices again for it.
    uint64_t colourVersion = 0;
    // The pieces' triangle corners (three a triangle) and their vertices (fewer where indexed pieces share them).
    size_t corners() const;
    size_t vertices() const;
    // Over the process (any thread): skinned pieces bound to their skeletons, their bones that found a
    // node and those that did not, and the poses the bindings took.
    static int64_t bindingsMade();
    static int64_t bonesBound();
    static int64_t bonesUnbound();
    static int64_t bindingPoses();

private:
    std::vector<Matrix4> nodeMatrices_; // the posed skeleton's world matrices, in node order
};

class CharacterModelDraw {
public:
    // The world-view layer the characters stand in.
    static constexpr int kLayer = 1;
    // The sprite-scene layer of the characters' ground overlays.
    static constexpr int32_t kGroundSpriteLayer = 1;

    CharacterModelDraw();
    // Leaves the world view first (its collection tasks waited for), then frees the meshes.
    ~CharacterModelDraw();
    CharacterModelDraw(const CharacterModelDraw&) = delete;
    CharacterModelDraw& operator=(const CharacterModelDraw&) = delete;

    // Makes the device meshes on the first call with a device (materials from `materialFor`), then uploads
    // the skin's vertices whenever they are of a newer pose. True when the model has something to draw.
    using MaterialSource = Material* (*)(void* user, const CharacterSkinPiece& piece, const std::shared_ptr<ql3dContext>& device);
    bool prepare(const CharacterModelSkin& skin, const std::shared_ptr<ql3dContext>& device, MaterialSource materialFor,
                 void* user);
    // Places the node: the render world's (x, -y) at logic position (x, y), heights of 0.6 a logic unit
    // toward -z (the models' up once their parts exchange y and z), turned to the facing (degrees), at the
    // model's scale.
    void place(float logicX, float logicY, float logicZ, float facingDegrees, float scale, const Matrix4& partBase);
    // The same turned by a quaternion (a body turned along its flight), lowered by `depthOffset` along the
    // node's own depth.
    void placeTurned(float logicX, float logicY, float logicZ, const Quaternion& turn, float scale, float depthOffset,
                     const Matrix4& partBase);
    // Stands where `node` stands: its position (render units), rotation and mean scale (a carried model
    // placed by its own node).
    void placeAs(const SceneNode& node, const Matrix4& partBase);
    // The node's culling box from the bounds of the model's shown parts in the pose just joined: wide enough
    // for that pose turned any way. False (the box kept) for an invalid box.
    bool fitBounds(const Box3& posed);
    // The height of the model's pieces as they were made for the device (0 before, or without pieces).
    float resourceHeight() const { return resourceHeight_; }
    // Enters the world view as one of its world objects (WorldView::addObjectModel: a node of its object
    // layer, the character's layer, showing the model view, with worldVisual() as the object's visual),
    // again after the world changed; false without a world. The battle's characters enter without a
    // card: they are drawn as themselves, each frame's new pose uploaded into their meshes.
    bool attach(const std::shared_ptr<WorldView>& world);
    bool attached() const;
    // The world's node showing the model (null while not attached).
    SceneNode* worldNode() const { return worldNode_; }
    // Shows or hides the model (the view's node and the world's).
    void setShown(bool shown);
    // What the world view reads of the character each frame (written by the battle's update).
    WorldObjectVisual& worldVisual() { return *worldVisual_; }
    // Run when the world view collects its objects' skinning (the pose still being made is joined).
    void setSkinningCollector(std::function<void()> collector);
    // A 2-D display object lying flat on the ground at the character's place (its ground overlay), one of
    // the world's sprites in the world while attached (not owned; null: none); the model's destructor
    // takes it out of the world.
    void setGroundSprite(DisplayObject* sprite, float logicX, float logicY, float scale);
    DisplayObject* groundSprite() const { return groundSprite_; }
    bool drawable() const { return built_ && !meshes_.empty(); }
    ModelView& view() { return *view_; }
    // The device meshes (one for the whole model once prepared) and the draw ranges in them.
    size_t meshCount() const { return meshes_.size(); }
    size_t rangeCount() const;
    uint64_t uploads() const { return uploads_; }
    // Whether the model is skinned in the vertex stage (decided when its mesh is made): allowed, on a device
    // whose vertex stage holds the model's joint palette, every piece drawn through a model material.
    bool gpuSkinned() const { return gpuSkinned_; }
    // Whether models made from now on may take the GPU path (the process's switch; on by default).
    static void setGpuSkinningAllowed(bool allowed);
    static bool gpuSkinningAllowed();
    // Over the process: the models made on the GPU path, and the palettes handed to their draws.
    static int64_t gpuModelsMade();
    static int64_t palettesDrawn();
    // Over the process: the new vertex colours (the glow) written into meshes made on the GPU path.
    static int64_t colourUploads();
    // Over the process: the models made on a device (one mesh each), their draw ranges, and the pose uploads.
    static int64_t modelsMade();
    static int64_t rangesMade();
    static int64_t posesUploaded();

private:
    std::unique_ptr<ModelView> view_;
    std::weak_ptr<WorldView> world_;
    SceneNode* worldNode_ = nullptr;
    DisplayObject* groundSprite_ = nullptr;
    float resourceHeight_ = 0.0f;
    std::unique_ptr<WorldObjectVisual> worldVisual_;
    std::vector<std::shared_ptr<Mesh>> meshes_;
    bool built_ = false;
    size_t vertexBytes_ = 0; // the pieces' vertices together, as the mesh was made
    uint64_t uploadedVersion_ = 0;
    uint64_t uploads_ = 0;
    bool gpuSkinned_ = false;
    // The GPU path's own skinned bindings (one per drawn piece) and the palette their draws write.
    std::vector<std::unique_ptr<ModelMaterialBinding>> skinnedBindings_;
    std::vector<Matrix4> drawnPalette_;
    uint64_t uploadedColours_ = 0; // the skin's colour version the GPU path's mesh holds
    size_t paletteJoints_ = 0; // the skin's palette size as the mesh was made
};

} // namespace ql
