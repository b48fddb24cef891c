/*
 * Builds the draw lists of models and turns their parts into draw items. Parts enter a
 * ModelDrawList through add or copyFrom; the collectors pick scene nodes and call drawModel on
 * their views, and submitPart makes an item per sub-mesh with its material, colour and sort keys.
 * Items point at the mesh, the skin and the part's state instead of copying them, so these must
 * stay in place while the items are queued. The collectors leave the list unsorted for their
 * caller, whereas drawViewsDirect sorts and draws at once.
 */
#include "scene3d/SceneDrawLists.h"

#include <algorithm>
#include <cfloat>
#include <cstring>

#include "models/ModelResource.h"
#include "render/Mesh.h"
#include "scene3d/Camera.h"
#include "scene3d/ModelHolder.h"
#include "scene3d/Scene.h"
#include "scene3d/Visibility.h"

namespace ql {

void ViewDrawState::reset() {
    viewProjection = Matrix4{};
    view = Matrix4{};
    shadowMatrix = Matrix4{};
    lightMatrices = {};
    lightWords = {};
    passIndex = -1;
    shadowTexture.reset();
    colour = ColorTransform{};
}

// Replaces the three matrices only; lights, pass index, shadow texture and colour stay as they
// were.
void ViewDrawState::set(const Matrix4& viewProjectionMatrix, const Matrix4& viewMatrix, const Matrix4& shadowLookup) {
    viewProjection = viewProjectionMatrix;
    view = viewMatrix;
    shadowMatrix = shadowLookup;
}

// Packs view-projection, view and shadow matrix back to back in that order. The buffer is refilled
// on every call, so it follows the current fields, and the returned reference shows the new
// content after the next call.
const std::vector<uint8_t>& ViewDrawState::bytes() const {
    bytes_.resize(3 * sizeof viewProjection.m);
    std::memcpy(bytes_.data(), viewProjection.m, sizeof viewProjection.m);
    std::memcpy(bytes_.data() + sizeof viewProjection.m, view.m, sizeof view.m);
    std::memcpy(bytes_.data() + 2 * sizeof viewProjection.m, shadowMatrix.m, sizeof shadowMatrix.m);
    return bytes_;
}

// The stored bytes are a snapshot: after a change to the part's matrix or the camera they stay old
// until this is called again.
void PartState::writePassMatrix(const Matrix4& viewProjection) {
    const Matrix4 m = viewProjection * matrix;
    bytes_.resize(sizeof m.m);
    std::memcpy(bytes_.data(), m.m, sizeof m.m);
}

// Bit 0 says that the colour multiplies and bit 1 that it adds: multiplyAlpha 128 with addRed 10
// gives 3, and an unchanged colour gives 0.
uint8_t PartState::colourKind() const {
    const ColorTransform& c = colour;
    const bool multiplied = c.multiplyRed != 255 || c.multiplyGreen != 255 || c.multiplyBlue != 255 || c.multiplyAlpha != 255;
    const bool added = c.addRed != 0 || c.addGreen != 0 || c.addBlue != 0;
    return static_cast<uint8_t>((multiplied ? 1u : 0u) | (added ? 2u : 0u));
}

// A part moves if it or an ancestor has more than one keyframe, since a single one is a fixed
// pose. The guard ends the climb after 4096 steps should the parent links loop; a null node counts
// as still.
bool isNodeChainAnimated(const ModelPart* node) {
    for (int guard = 0; node != nullptr && guard < 4096; node = node->parent, ++guard) {
        if (node->keyframeCount() > 1) return true;
    }
    return false;
}

// Draw ranges take precedence when a mesh has them. Loops over materials and items use this count,
// so both must agree on it.
size_t subMeshCount(const Mesh& mesh) {
    return mesh.drawRanges().empty() ? mesh.parts().size() : mesh.drawRanges().size();
}

// Only draw ranges carry a material, so a mesh described by parts alone gives null for each index.
Material* ModelDrawList::groupMaterial(const Mesh& mesh, size_t i) {
    return i < mesh.drawRanges().size() ? mesh.drawRanges()[i].material : nullptr;
}

void ModelDrawList::add(std::shared_ptr<Mesh> mesh, const ModelPart* node, void* userData, int32_t kind) {
    DrawListPart part;
    if (mesh) {
        // The materials are read before the mesh pointer is moved into the part, after which the
        // argument is empty. A null mesh still adds a part, with no materials.
        for (size_t i = 0; i < subMeshCount(*mesh); ++i) part.materials.push_back(groupMaterial(*mesh, i));
    }
    part.mesh = std::move(mesh);
    part.node = node;
    part.userData = userData;
    part.animated = isNodeChainAnimated(node);
    part.kind = kind;
    // One moving part makes the whole list animated, and later still parts do not undo that.
    animated = animated || part.animated;
    parts.push_back(std::move(part));
    textureImagesDirty = true;
}

void ModelDrawList::addAttachment(void* object, const ModelPart* node, void* user) {
    attachments.push_back(DrawListAttachment{object, node, user, Matrix4{}});
}

// Appends the source's parts, attachments and texture images to what is already here, but takes
// over single fields such as owner, context and animation time, replacing the old values.
void ModelDrawList::copyFrom(const ModelDrawList& source) {
    parts.reserve(parts.size() + source.parts.size());
    for (const DrawListPart& from : source.parts) {
        DrawListPart part = from;
        // Materials are taken afresh from the mesh, so replacements made on the source's parts are
        // not carried over.
        part.materials.clear();
        if (part.mesh) {
            for (size_t i = 0; i < subMeshCount(*part.mesh); ++i) part.materials.push_back(groupMaterial(*part.mesh, i));
        }
        parts.push_back(std::move(part));
    }
    attachments.insert(attachments.end(), source.attachments.begin(), source.attachments.end());
    owner = source.owner;
    context = source.context;
    lastAnimationTime = source.lastAnimationTime;
    animated = source.animated;
    cameraAxisX = source.cameraAxisX;
    textureImagesDirty = source.textureImagesDirty;
    for (ClipTextureImage* image : source.textureImages) {
        textureImages.push_back(image);
    }
}

// Gathers the clip images used by the visible parts and keeps the result until textureImagesDirty
// is set again. A change of visibility or material therefore shows only after that flag is raised.
const std::vector<ClipTextureImage*>& ModelDrawList::getTextureImages() {
    if (!textureImagesDirty) {
        return textureImages;
    }
    textureImages.clear();
    std::vector<ClipTextureImage*> found;
    for (size_t i = 0; i < parts.size(); ++i) {
        const DrawListPart& part = parts[i];
        if (!part.visible || !part.mesh) {
            continue;
        }
        Material* const* materials = getMaterials(i);
        for (size_t m = 0; m < subMeshCount(*part.mesh); ++m) {
            const Material* material = materials != nullptr ? materials[m] : groupMaterial(*part.mesh, m);
            if (material == nullptr || material->imageSource == nullptr) {
                continue;
            }
            found.clear();
            material->imageSource->addClipImages(found);
            for (ClipTextureImage* image : found) {
                // Materials can share an image; each is listed once, in the order first met.
                if (std::find(textureImages.begin(), textureImages.end(), image) == textureImages.end()) {
                    textureImages.push_back(image);
                }
            }
        }
    }
    textureImagesDirty = false;
    return textureImages;
}

void ModelDrawList::clear() {
    parts.clear();
    attachments.clear();
    owner = nullptr;
    context = nullptr;
    lastAnimationTime = 0.0f;
    animated = false;
    cameraAxisX = 0;
    // The image list is emptied with the parts, so the two already agree and nothing needs
    // gathering.
    textureImagesDirty = false;
    textureImages.clear();
}

namespace {

constexpr int64_t kSceneDrawMirroredBit = INT64_MIN; // 2^63 as a signed key: mirrored items first

// The clip depth of a point under a column-major matrix (third row).
float sceneDrawViewDepth(const Matrix4& m, const Vector3& p) { return m.m[2] * p.x + m.m[6] * p.y + m.m[10] * p.z + m.m[14]; }

} // namespace

// Queues a part's sub-meshes. False means only that the part was culled; true can also come back
// with nothing queued, when there are no sub-meshes or each was skipped. The part's state must
// outlive the queued items.
bool submitPart(DrawList& list, const Mesh& mesh, const DrawSkin* skin, ViewDrawState& drawState, PartState& part,
                Material* const* materials, bool allowCull, uint64_t userValue, bool mirrored,
                const DrawCustomKey* customKeys) {
    const Matrix4 m = drawState.viewProjection * part.matrix;
    const Box3& bounds = mesh.bounds();
    if (allowCull && list.cullEnabled && !bounds.isEmpty()) {
        // Planes taken from the full matrix lie in the mesh's own space, so its bounds are tested
        // without being transformed.
        const auto planes = frustumPlanesFromMatrix(m);
        if (!boxInsidePlanes(bounds, planes.data(), planes.size())) return false;
    }
    // The depth keys of a posed part follow its skinned box.
    const bool skinnedBox = skin != nullptr && skin->cpuResultValid && skin->bounds.isValid();
    const std::array<float, 3> centre = skinnedBox ? std::array<float, 3>{skin->centre.x, skin->centre.y, skin->centre.z}
                                                   : std::array<float, 3>{mesh.boundsCentre()[0], mesh.boundsCentre()[1],
                                                                          mesh.boundsCentre()[2]};
    // With both overrides set, a mesh that has a merged range goes in as a single item instead of
    // one per sub-mesh.
    const bool merged = mesh.mergedRange() != nullptr && list.firstOverride() != nullptr && list.secondOverride() != nullptr;
    const size_t n = merged ? 1 : subMeshCount(mesh);
    if (n == 0) return true;
    part.writePassMatrix(drawState.viewProjection);
    // One key for the whole part, so its sub-meshes tie when sorted by depth.
    const int64_t depthKey = depthSortKey(sceneDrawViewDepth(m, {centre[0], centre[1], centre[2]}));
    // Custom keys bring their own order, so no colour bits are mixed into them.
    const uint8_t colourKind = customKeys != nullptr ? 0 : part.colourKind();
    const int64_t mirrorBit = mirrored ? kSceneDrawMirroredBit : 0;
    // Serial 5 with sub-mesh 2 gives 5 * 256 + 2 = 1282, which keeps the sub-meshes of one mesh
    // next to each other.
    const auto meshSerial = static_cast<int64_t>(mesh.drawSerial() << 8); // room for the sub-mesh index
    for (size_t i = 0; i < n; ++i) {
        Material* material = materials != nullptr ? materials[i] : ModelDrawList::groupMaterial(mesh, i);
        // A sub-mesh of no material of its own is drawn by the list's override (a shadow list's depth material).
        if (material == nullptr) material = list.firstOverride();
        // Neither the sub-mesh nor the list has a material, so there is nothing to draw it with.
        if (material == nullptr) continue;
        // A material that takes the draw's alpha draws nothing at alpha 0, and an opaque one draws a faint
        // part faded, after the list's opaque items; a list drawing through its override is left as it is.
        bool faded = false;
        if (material->takesDrawAlpha() && list.firstOverride() == nullptr && list.secondOverride() == nullptr) {
            if (part.colour.multiplyAlpha == 0) continue;
            // An opaque material at alpha 128 is faded and takes the second sort mode below; at
            // 255 it stays with the opaque items.
            faded = part.colour.multiplyAlpha < 255 && material->isOpaque();
        }
        DrawItem item;
        item.mesh = &mesh;
        item.skin = skin;
        if (customKeys != nullptr) {
            // The whole entry: its key as 8 little-endian bytes, then its 16 bytes of data.
            const auto key = static_cast<uint64_t>(customKeys[i].key);
            // Shifting instead of copying memory gives the same byte order on every machine.
            for (size_t b = 0; b < 8; ++b) item.extra[b] = static_cast<uint8_t>(key >> (8 * b));
            std::copy(customKeys[i].data.begin(), customKeys[i].data.end(), item.extra.begin() + 8);
            item.hasExtra = true;
        }
        item.partIndex = static_cast<int32_t>(i);
        item.material = material;
        item.params = &part;
        item.mirrored = mirrored;
        item.userValue = userValue;
        // fitShadowCamera finds the state through this pointer when it rewrites the pass matrices.
        item.sortRef = &part;
        item.instance.matrix = {};
        std::memcpy(item.instance.matrix.data(), part.matrix.m, sizeof part.matrix.m);
        const ColorTransform& c = part.colour;
        item.instance.colour = {c.multiplyRed, c.multiplyGreen, c.multiplyBlue, c.multiplyAlpha};
        item.instance.secondColour = {c.addRed, c.addGreen, c.addBlue};
        item.instanceFlags = colourKind;
        item.faded = faded;
        item.depthKey = depthKey; // a faint model's draws go back to front among the others (sortSecond)
        const uint32_t mode = material->isOpaque() && !faded ? list.firstSortMode() : list.secondSortMode();
        const auto sub = static_cast<int64_t>(i);
        if (mode == kSortByDepth) {
            item.sortKey = depthKey;
        } else if (mode == kSortByOrder) {
            // Mirroring, mesh and sub-mesh share one key, compared in that order.
            item.sortKey = mirrorBit + meshSerial + sub;
        } else if (mode == kSortByState) {
            const int64_t key = customKeys != nullptr ? customKeys[i].key : static_cast<int64_t>(material->drawSerial() << 8);
            // The material serial is shifted by 8, leaving the low byte for the colour kind:
            // serial 7 with kind 2 gives 1794. The mesh decides only between equal keys.
            item.sortKey = key + mirrorBit + colourKind;
            item.sortKey2 = meshSerial + sub;
        } else if (mode == kSortByTexture) {
            // Materials of no texture first; textured ones grouped by material.
            item.sortKey = material->texture() ? static_cast<int64_t>(material->drawSerial()) : 0;
            // The mirrored flag takes the low bits here, so sub-meshes of one mesh and material
            // are not told apart.
            item.sortKey2 = meshSerial + (mirrored ? 1 : 0);
        }
        list.queue(item);
    }
    return true;
}

// Null when the part has no mesh or fewer materials than sub-meshes; callers then fall back to
// groupMaterial. A non-null result can be indexed up to subMeshCount. The index itself is not
// checked.
Material* const* ModelDrawList::getMaterials(size_t i) const {
    const DrawListPart& part = parts[i];
    return part.mesh && part.materials.size() >= subMeshCount(*part.mesh) ? part.materials.data() : nullptr;
}

namespace {

// The main collection; `mark` also records on each node whether it queued something.
size_t sceneDrawCollect(Scene& scene, DrawList& list, ViewDrawState& drawState, const ColorTransform& colour, bool mark) {
    // Cleared for the whole scene first, because nodes that are not visible never reach the
    // callback that sets the mark.
    if (mark) {
        for (SceneNode* node : scene.nodes) {
            if (node != nullptr) node->drawnThisFrame = false;
        }
    }
    size_t queued = 0;
    thread_local std::vector<SceneNode*> seen; // kept between passes so that a collection allocates nothing
    // The buffer is shared by all calls on a thread, so drawing a node must not start another
    // collection that would clear it during this one.
    seen.clear();
    scene.collectVisibleNodes(drawState.viewProjection, seen, true, [&](SceneNode& node, SceneLayer&) {
        if (node.view == nullptr || !node.view->active) return;
        ColorTransform combined;
        uint32_t flags = 0;
        ColorTransform::concat(combined, node.view->colour, colour, flags);
        const bool any = node.view->drawModel(node.renderMatrix, list, drawState, &combined);
        if (mark) node.drawnThisFrame = any;
        if (any) ++queued;
    });
    return queued;
}

// Takes each node with the drawn flag without testing its visibility or a frustum here; the filter
// is handed on to choose among its parts.
size_t sceneDrawShadows(Scene& scene, DrawList& list, ViewDrawState& drawState, ModelView::PartFilter filter) {
    size_t queued = 0;
    for (SceneNode* node : scene.nodes) {
        if (node == nullptr || node->view == nullptr || (node->flags & SceneNode::kDrawn) == 0) continue;
        if (node->view->drawModel(node->renderMatrix, list, drawState, nullptr, filter, &node->partEffects)) ++queued;
    }
    return queued;
}

} // namespace

bool drawModel(ModelView& view, DrawList& list, ViewDrawState& drawState, const ColorTransform& colour) {
    return view.drawModel(view.node.renderMatrix, list, drawState, &colour);
}

bool drawModelPlain(ModelView& view, DrawList& list, ViewDrawState& drawState) {
    return view.drawModel(view.node.renderMatrix, list, drawState, nullptr);
}

bool drawViews(DrawList& list, const GroupView* views, size_t count, const ColorTransform& colour) {
    bool queued = false;
    for (size_t i = 0; i < count; ++i) {
        if (views[i].view == nullptr || views[i].drawState == nullptr) continue;
        // The draw call stands left of the or, so it runs for every view; the other way round,
        // drawing would stop after the first view that queued something.
        queued = drawModel(*views[i].view, list, *views[i].drawState, colour) || queued;
    }
    return queued;
}

DrawPassDesc depthTestedViewsPass(bool cullFaces) {
    DrawPassDesc pass;
    pass.cullFaces = cullFaces;
    pass.colourWriteMask = 255;
    pass.manageDepthStencil = true;
    pass.depthWrite = true;
    pass.depthTest = true;
    pass.depthNear = 0.0f;
    pass.depthFar = 1.0f;
    pass.depthCompare = 3; // less-or-equal
    pass.stencilEnabled = false;
    pass.face = StencilFace{0, 0, 0, 7, 0, 0}; // compare always, keep, masks 0
    return pass;
}

// Draws the views at once with an extra matrix in front of each view-projection, then puts the old
// matrices back, so the draw states come out unchanged. The draw count is written only when asked
// for.
bool drawViewsDirect(DirectViewDraw& holder, ql3dRenderEncoder& encoder, const GroupView* views, size_t count,
                     const Matrix4& matrix, uint32_t* draws) {
    holder.savedMatrices.resize(count);
    for (size_t i = 0; i < count; ++i) {
        if (views[i].drawState == nullptr) continue;
        // The saved copy is also the input of the product, so the target is not read while it is
        // being written.
        holder.savedMatrices[i] = views[i].drawState->viewProjection;
        Matrix4::multiplyInto(matrix, holder.savedMatrices[i], views[i].drawState->viewProjection);
    }
    holder.list.setPassState(depthTestedViewsPass(holder.cullFaces));
    const bool queued = drawViews(holder.list, views, count, ColorTransform{});
    const uint32_t made = holder.list.sortAndDraw(encoder);
    if (draws != nullptr) *draws = made;
    for (size_t i = 0; i < count; ++i) {
        if (views[i].drawState != nullptr) views[i].drawState->viewProjection = holder.savedMatrices[i];
    }
    return queued;
}

size_t collectVisible(Scene& scene, DrawList& list, ViewDrawState& drawState, const ColorTransform& colour) {
    return sceneDrawCollect(scene, list, drawState, colour, false);
}

size_t collectVisibleMarked(Scene& scene, DrawList& list, ViewDrawState& drawState, const ColorTransform& colour) {
    return sceneDrawCollect(scene, list, drawState, colour, true);
}

// staticOnly narrows the casters to the static parts; otherwise every kind of part is asked for.
size_t collectShadowCasters(Scene& scene, DrawList& list, ViewDrawState& drawState, bool staticOnly) {
    return sceneDrawShadows(scene, list, drawState, staticOnly ? ModelView::PartFilter::kStatic : ModelView::PartFilter::kAll);
}

size_t collectShadowCastersWithEffects(Scene& scene, DrawList& list, ViewDrawState& drawState) {
    return sceneDrawShadows(scene, list, drawState, ModelView::PartFilter::kWithEffects);
}

// Tests a part by its skin box when that is given and not empty, else by the mesh's own bounds. It
// does not look at the list's cullEnabled, so fitShadowCamera can switch that off and still test
// each part here.
bool partVisibleForCamera(const DrawList& list, const Mesh& mesh, const Box3* skinBounds, const ViewDrawState& drawState,
                          const PartState& part, Matrix4* out) {
    const Matrix4 m = drawState.viewProjection * part.matrix;
    const Box3& box = skinBounds != nullptr && !skinBounds->isEmpty() ? *skinBounds : mesh.bounds();
    if (!boxInsideSidePlanes(box, m)) return false;
    // A minimum of zero or less turns the size test off.
    if (list.minProjectedSize > 0.0f && projectedBoxSize(box, m) < list.minProjectedSize) return false;
    // Written only for a visible part; after a false result the caller's matrix is unchanged.
    if (out != nullptr) *out = m;
    return true;
}

} // namespace ql
