#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/Geometry.h"
#include "core/Matrix4.h"
#include "core/String.h"
#include "render/DrawList.h"
#include "ui/ColorTransform.h"

// What the scene hands the draw lists: the pass's draw state shared by every item of a pass, the per-part
// state of one drawn part (its model matrix and colour), the flat list of mesh parts a model view draws,
// and the queueing of one part's sub-meshes into a draw list with the sort key of the list's mode.
// Main thread (or one worker per list).

namespace ql {

class GpuTexture;
class JointPalette;
class ModelView;
struct Skin;
class ql3dRenderEncoder;
class ModelPart;
class Scene;
class SceneNode;

// The per-pass draw parameters every item of a pass points to: projection x view, the view, the shadow
// texture matrix (into 0 .. 1) and the shadow map's depth texture (none before a shadow target exists),
// with the frame's colour. As a parameter block its bytes are the three matrices, column by column.
class ViewDrawState : public DrawParams {
public:
    ViewDrawState() = default;
    // Identity matrices, pass -1, no shadow texture, the plain colour.
    void reset();
    // The three matrices at once.
    void set(const Matrix4& viewProjectionMatrix, const Matrix4& viewMatrix, const Matrix4& shadowLookup);
    const std::vector<uint8_t>& bytes() const override;

    Matrix4 viewProjection;
    Matrix4 view;
    Matrix4 shadowMatrix;
    // The pass's lights (identity when the pass gives none) and seven words: the four light values, then
    // the light count (0 to 4); the last two are spare. Zero at construction and reset.
    std::array<Matrix4, 4> lightMatrices{};
    std::array<int32_t, 7> lightWords{};
    int32_t lightCount() const { return lightWords[4]; }
    int32_t passIndex = -1;
    std::shared_ptr<GpuTexture> shadowTexture;
    ColorTransform colour;

private:
    mutable std::vector<uint8_t> bytes_; // written from the matrices whenever they are asked for
};

// The per-part draw parameters of one drawn part: its model matrix and colour; as a parameter block it
// carries the pass's view-projection times that matrix (written when the part is queued).
class PartState final : public DrawParams {
public:
    Matrix4 matrix;
    ColorTransform colour;
    // Where the GPU skinning path put the part's joints (none: drawn as it is).
    std::shared_ptr<JointPalette> palette;
    int32_t paletteOffset = 0;
    int32_t normalPaletteOffset = 0;
    // The joint palette a part skinned in the vertex stage blends its vertices by (not owned; null: none):
    // what a pass drawing the part through another material (the shadow casters) skins it with.
    const std::vector<Matrix4>* joints = nullptr;
    const std::vector<uint8_t>& bytes() const override { return bytes_; }
    // The parameter block for a pass: viewProjection x matrix, column-major floats.
    void writePassMatrix(const Matrix4& viewProjection);
    // Bit 0: a multiplier below 255; bit 1: an add term above 0.
    uint8_t colourKind() const;

private:
    std::vector<uint8_t> bytes_;
};

// One mesh part a model view draws.
struct DrawListPart {
    std::shared_ptr<Mesh> mesh;
    const ModelPart* node = nullptr; // the model node that drives it (may be null)
    void* userData = nullptr;
    Matrix4 matrix;
    bool visible = true;
    bool animated = false;
    int32_t kind = 0;
    std::vector<Material*> materials; // one per draw range of the mesh
    const Skin* skin = nullptr;        // the skin that deforms the part (null: drawn rigid)
    Box3 skinBounds = Box3::empty();   // the skinned vertices' box, in the part's space (empty: the mesh's)
    // A world-space turn applied over the part's placement (a part turned toward a target).
    Matrix4 worldTurn;
};

struct DrawListAttachment {
    void* object = nullptr;
    const ModelPart* node = nullptr;
    void* user = nullptr;
    Matrix4 matrix;
};

// The sub-meshes of a mesh: its draw ranges, or its vertex parts when it has no indices.
size_t subMeshCount(const Mesh& mesh);

// Whether the node or one of its ancestors has more than one keyframe.
bool isNodeChainAnimated(const ModelPart* node);

class ClipTextureImage;
class CombinedMeshCache;
class ModelResource;
class ql3dContext;

// The caller's choice per part component (kind 0 camera, 1 skinned mesh, 2 rigid mesh): 0 drawn alone,
// 1 combined with the meshes of the same vertex streams, 2 skipped.
class ModelDrawSettings {
public:
    virtual ~ModelDrawSettings() = default;
    virtual int classifyComponent(const ModelPart& part, int32_t kind) const = 0;
};

// The flat list of what a model view draws, in drawing order.
class ModelDrawList {
public:
    // Fills the empty list from the model: meshes drawn alone in part order (rigid ones, then skinned
    // ones), then one combined mesh per group of equal vertex streams (rigid ones placed by their rest
    // pose, then skinned ones when their skeletons unify; else those are drawn alone, first of the
    // skinned); one attachment per camera. A group of one is drawn alone. Without settings every component
    // is drawn alone. With `owner` set only that part and its descendants give rigid meshes. The pose is
    // then evaluated at the model's first frame. The meshes come from the cache (made on the device).
    void build(ModelResource& resource, const ModelDrawSettings* settings, const std::vector<String>* requiredBoneNames,
               CombinedMeshCache& cache, const std::shared_ptr<ql3dContext>& device);
    // Empties the list (and its owner), then builds it.
    void rebuild(ModelResource& resource, const ModelDrawSettings* settings, const std::vector<String>* requiredBoneNames,
                 CombinedMeshCache& cache, const std::shared_ptr<ql3dContext>& device);
    // Every part with a driving node (all of them, or only the animated ones) takes the node's transform
    // at `time` within the loop [loopStart, loopEnd], under the context part's own transform when the list
    // has one; the time is remembered.
    void updatePose(bool allParts, float time, float loopStart, float loopEnd);

    void addMesh(std::shared_ptr<Mesh> mesh, const ModelPart* node, void* userData) { add(std::move(mesh), node, userData, 0); }
    void addMeshKind1(std::shared_ptr<Mesh> mesh, const ModelPart* node, void* userData) { add(std::move(mesh), node, userData, 1); }
    void addAttachment(void* object, const ModelPart* node, void* user);
    // A copy whose material arrays are taken from the meshes again; owner, pose time, flags go with it.
    void copyFrom(const ModelDrawList& source);
    void clear();
    size_t partCount() const { return parts.size(); }
    // The material of the mesh's draw range i (null outside, and for vertex parts, which carry none).
    static Material* groupMaterial(const Mesh& mesh, size_t i);
    // Part i as the collections read it (i below partCount).
    bool isVisible(size_t i) const { return parts[i].visible; }
    bool isAnimated(size_t i) const { return parts[i].animated; }
    const Mesh* getMesh(size_t i) const { return parts[i].mesh.get(); }
    // The per-sub-mesh materials, or null when the array does not cover every sub-mesh (the ranges' own).
    Material* const* getMaterials(size_t i) const;
    // The skin binding of part i (null past the parts or for a rigid part).
    const Skin* getSkinBinding(size_t i) const { return i < parts.size() ? parts[i].skin : nullptr; }

    std::vector<DrawListPart> parts;
    std::vector<DrawListAttachment> attachments;
    void* owner = nullptr; // the ModelPart whose subtree gives the rigid meshes (null: every part)
    // A part (not owned) whose own transform is put over every rigid entry's pose (null: none); copied with
    // the list.
    const ModelPart* context = nullptr;
    float lastAnimationTime = 0.0f;
    bool animated = false;
    uint8_t cameraAxisX = 0;          // the low byte of the model's range tag
    bool textureImagesDirty = false;  // set by every build
    // The distinct clip images the visible parts' model materials show as textures, in first-use order
    // (a cache: getTextureImages gathers it again while it is dirty).
    std::vector<ClipTextureImage*> textureImages;
    const std::vector<ClipTextureImage*>& getTextureImages();

private:
    void add(std::shared_ptr<Mesh> mesh, const ModelPart* node, void* userData, int32_t kind);
};

// A caller's own sort key for one sub-mesh (with 16 bytes of its data).
struct DrawCustomKey {
    int64_t key = 0;
    std::array<uint8_t, 16> data{};
};

// Queues one item per sub-mesh (draw range or vertex part, or the merged range when both lists are overridden) of the
// mesh into the draw list: opaque materials into the first list, others into the second; a material whose
// passes share no bit with the list's mask is skipped. `materials` (null: the ranges' own) replaces the
// sub-meshes' materials; a sub-mesh left without one takes the list's first override (none: skipped).
// With allowCull and the list's cullEnabled, a mesh whose box lies outside the pass is rejected (false,
// nothing queued). The sort key follows the list's mode: 0 the clip depth of the box
// centre, 1 the mesh's serial and sub-mesh, 2 the material's serial (or the custom key) with the mesh as
// tie-breaker, 3 the texture's serial; mirrored items sort first in modes 1 and 2.
// `skin` (null: a rigid part) travels with the items: the depth key takes its box's centre when it has a
// finished result, and the list draws the items from its skinned vertices. Each item's `extra` holds its custom-key
// entry (zero without custom keys).
bool submitPart(DrawList& list, const Mesh& mesh, const DrawSkin* skin, ViewDrawState& drawState, PartState& part,
                Material* const* materials, bool allowCull, uint64_t userValue, bool mirrored,
                const DrawCustomKey* customKeys);

// Queues the visible parts of the view at its node's render matrix; `drawModel` first sets every queued
// part's colour, `drawModelPlain` keeps the part states' colours. True when a submission queued anything.
bool drawModel(ModelView& view, DrawList& list, ViewDrawState& drawState, const ColorTransform& colour);
bool drawModelPlain(ModelView& view, DrawList& list, ViewDrawState& drawState);

// One view of a group and the draw state its parts are queued with.
struct GroupView {
    ModelView* view = nullptr;
    ViewDrawState* drawState = nullptr;
};
// Every view of the group through drawModel with `colour`; true when any queued something.
bool drawViews(DrawList& list, const GroupView* views, size_t count, const ColorTransform& colour);

// A holder's own draw list for groups of views drawn straight into the current pass.
struct DirectViewDraw {
    explicit DirectViewDraw(std::shared_ptr<ql3dContext> device) : list(std::move(device)) {}
    DrawList list;
    bool cullFaces = true;
    std::vector<Matrix4> savedMatrices; // the views' view-projections while `matrix` is applied
};
// The pass views of models are drawn in: depth tested and written (less-or-equal), every colour channel,
// no stencil; back faces culled when asked.
DrawPassDesc depthTestedViewsPass(bool cullFaces);
// Draws the views through the holder's list with `matrix` x each view-projection, depth tested and written
// (less-or-equal), no stencil, plain colour; every view-projection is restored afterwards. True when any
// view queued something; `draws` (optional) receives the flush's draws.
bool drawViewsDirect(DirectViewDraw& holder, ql3dRenderEncoder& encoder, const GroupView* views, size_t count,
                     const Matrix4& matrix, uint32_t* draws = nullptr);

// The pass's view of a scene into a draw list: every visible node of the scene (through its culling index)
// whose view has parts queues its visible parts, its part states coloured by `colour` and placed at the
// node's render matrix times the part's matrix. Returns the nodes that queued something.
size_t collectVisible(Scene& scene, DrawList& list, ViewDrawState& drawState, const ColorTransform& colour);
// Whether a part passes a camera: its box (the skin's posed box when given, else the mesh's) inside the side
// planes of the pass's view-projection x the part state's matrix, and, with the list's minProjectedSize
// above 0, projected at least that large; `out` (optional) receives that matrix.
bool partVisibleForCamera(const DrawList& list, const Mesh& mesh, const Box3* skinBounds, const ViewDrawState& drawState,
                          const PartState& part, Matrix4* out);

// The casters a camera sees and the light camera fitted around them are the scene's own:
// Scene::collectCastersForCamera and Scene::fitShadowCamera.

// The same collection, also writing every node's drawn-this-frame byte: true when one of its submissions
// queued something, false for every other node (hidden, inactive, culled or without a view).
size_t collectVisibleMarked(Scene& scene, DrawList& list, ViewDrawState& drawState, const ColorTransform& colour);
// The shadow casters of a model viewport's scene: every drawn node with a view, all its parts, or with
// staticOnly only its visible, unanimated, unskinned parts.
size_t collectShadowCasters(Scene& scene, DrawList& list, ViewDrawState& drawState, bool staticOnly);
// The shadow casters of a world scene: the visible parts of every drawn node with a view; a node with
// part-effect records casts each part with its record, one without casts only its unanimated, unskinned
// parts with their own states.
size_t collectShadowCastersWithEffects(Scene& scene, DrawList& list, ViewDrawState& drawState);

} // namespace ql
