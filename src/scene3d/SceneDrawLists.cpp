#include "scene3d/SceneDrawLists.h"

#include <cstring>

#include "models/ModelResource.h"
#include "render/Mesh.h"
#include "scene3d/ModelHolder.h"
#include "scene3d/Scene.h"
#include "scene3d/Visibility.h"

namespace ql {

void ViewDrawState::reset() {
    viewProjection = Matrix4{};
    view = Matrix4{};
    shadowMatrix = Matrix4{};
    passIndex = -1;
    shadowTexture.reset();
    colour = ColorTransform{};
}

void ViewDrawState::set(const Matrix4& viewProjectionMatrix, const Matrix4& viewMatrix, const Matrix4& shadowLookup) {
    viewProjection = viewProjectionMatrix;
    view = viewMatrix;
    shadowMatrix = shadowLookup;
}

const std::vector<uint8_t>& ViewDrawState::bytes() const {
    bytes_.resize(3 * sizeof viewProjection.m);
    std::memcpy(bytes_.data(), viewProjection.m, sizeof viewProjection.m);
    std::memcpy(bytes_.data() + sizeof viewProjection.m, view.m, sizeof view.m);
    std::memcpy(bytes_.data() + 2 * sizeof viewProjection.m, shadowMatrix.m, sizeof shadowMatrix.m);
    return bytes_;
}

void PartState::writePassMatrix(const Matrix4& viewProjection) {
    const Matrix4 m = viewProjection * matrix;
    bytes_.resize(sizeof m.m);
    std::memcpy(bytes_.data(), m.m, sizeof m.m);
}

uint8_t PartState::colourKind() const {
    const ColorTransform& c = colour;
    const bool multiplied = c.multiplyRed != 255 || c.multiplyGreen != 255 || c.multiplyBlue != 255 || c.multiplyAlpha != 255;
    const bool added = c.addRed != 0 || c.addGreen != 0 || c.addBlue != 0;
    return static_cast<uint8_t>((multiplied ? 1u : 0u) | (added ? 2u : 0u));
}

bool isNodeChainAnimated(const ModelPart* node) {
    for (int guard = 0; node != nullptr && guard < 4096; node = node->parent, ++guard) {
        if (node->keyframeCount() > 1) return true;
    }
    return false;
}

size_t subMeshCount(const Mesh& mesh) {
    return mesh.drawRanges().empty() ? mesh.parts().size() : mesh.drawRanges().size();
}

Material* ModelDrawList::groupMaterial(const Mesh& mesh, size_t i) {
    return i < mesh.drawRanges().size() ? mesh.drawRanges()[i].material : nullptr;
}

void ModelDrawList::add(std::shared_ptr<Mesh> mesh, const ModelPart* node, void* userData, int32_t kind) {
    DrawListPart part;
    if (mesh) {
        for (size_t i = 0; i < subMeshCount(*mesh); ++i) part.materials.push_back(groupMaterial(*mesh, i));
    }
    part.mesh = std::move(mesh);
    part.node = node;
    part.userData = userData;
    part.animated = isNodeChainAnimated(node);
    part.kind = kind;
    animated = animated || part.animated;
    parts.push_back(std::move(part));
}

void ModelDrawList::addAttachment(void* object, const ModelPart* node, void* user) {
    attachments.push_back(DrawListAttachment{object, node, user, Matrix4{}});
}

void ModelDrawList::copyFrom(const ModelDrawList& source) {
    parts.reserve(parts.size() + source.parts.size());
    for (const DrawListPart& from : source.parts) {
        DrawListPart part = from;
        part.materials.clear();
        if (part.mesh) {
            for (size_t i = 0; i < subMeshCount(*part.mesh); ++i) part.materials.push_back(groupMaterial(*part.mesh, i));
        }
        parts.push_back(std::move(part));
    }
    attachments.insert(attachments.end(), source.attachments.begin(), source.attachments.end());
    owner = source.owner;
    lastAnimationTime = source.lastAnimationTime;
    animated = source.animated;
}

void ModelDrawList::clear() {
    parts.clear();
    attachments.clear();
    owner = nullptr;
    lastAnimationTime = 0.0f;
    animated = false;
}

namespace {

constexpr int64_t kSceneDrawMirroredBit = INT64_MIN; // 2^63 as a signed key: mirrored items first

// The clip depth of a point under a column-major matrix (third row).
float sceneDrawViewDepth(const Matrix4& m, const Vector3& p) { return m.m[2] * p.x + m.m[6] * p.y + m.m[10] * p.z + m.m[14]; }

} // namespace

bool submitPart(DrawList& list, const Mesh& mesh, ViewDrawState& drawState, PartState& part, Material* const* materials,
                bool allowCull, uint64_t userValue, bool mirrored, const DrawCustomKey* customKeys) {
    const Matrix4 m = drawState.viewProjection * part.matrix;
    const Box3& bounds = mesh.bounds();
    if (allowCull && list.cullEnabled && !bounds.isEmpty()) {
        const auto planes = frustumPlanesFromMatrix(m);
        if (!boxInsidePlanes(bounds, planes.data(), planes.size())) return false;
    }
    const auto& centre = mesh.boundsCentre();
    const bool merged = mesh.mergedRange() != nullptr && list.firstOverride() != nullptr && list.secondOverride() != nullptr;
    const size_t n = merged ? 1 : subMeshCount(mesh);
    if (n == 0) return true;
    part.writePassMatrix(drawState.viewProjection);
    const uint8_t colourKind = customKeys != nullptr ? 0 : part.colourKind();
    const int64_t mirrorBit = mirrored ? kSceneDrawMirroredBit : 0;
    const auto meshSerial = static_cast<int64_t>(mesh.drawSerial() << 8); // room for the sub-mesh index
    for (size_t i = 0; i < n; ++i) {
        Material* material = materials != nullptr ? materials[i] : ModelDrawList::groupMaterial(mesh, i);
        if (material == nullptr) continue;
        DrawItem item;
        item.mesh = &mesh;
        item.partIndex = static_cast<int32_t>(i);
        item.material = material;
        item.params = &part;
        item.mirrored = mirrored;
        item.userValue = userValue;
        item.sortRef = &part;
        item.instance.matrix = {};
        std::memcpy(item.instance.matrix.data(), part.matrix.m, sizeof part.matrix.m);
        const ColorTransform& c = part.colour;
        item.instance.colour = {c.multiplyRed, c.multiplyGreen, c.multiplyBlue, c.multiplyAlpha};
        item.instance.secondColour = {c.addRed, c.addGreen, c.addBlue};
        item.instanceFlags = colourKind;
        const uint32_t mode = material->isOpaque() ? list.firstSortMode() : list.secondSortMode();
        const auto sub = static_cast<int64_t>(i);
        if (mode == kSortByDepth) {
            item.sortKey = depthSortKey(sceneDrawViewDepth(m, {centre[0], centre[1], centre[2]}));
        } else if (mode == kSortByOrder) {
            item.sortKey = mirrorBit + meshSerial + sub;
        } else if (mode == kSortByState) {
            const int64_t key = customKeys != nullptr ? customKeys[i].key : static_cast<int64_t>(material->drawSerial() << 8);
            item.sortKey = key + mirrorBit + colourKind;
            item.sortKey2 = meshSerial + sub;
        } else if (mode == kSortByTexture) {
            // Materials of no texture first; textured ones grouped by material.
            item.sortKey = material->texture() ? static_cast<int64_t>(material->drawSerial()) : 0;
            item.sortKey2 = meshSerial + (mirrored ? 1 : 0);
        }
        list.queue(item);
    }
    return true;
}

namespace {

// Queues the visible parts of the node's view; true when something was queued.
bool sceneDrawQueueView(SceneNode& node, DrawList& list, ViewDrawState& drawState, const ColorTransform* colour,
                        bool staticOnly) {
    return node.view != nullptr && node.view->drawModel(node.renderMatrix, list, drawState, colour, staticOnly);
}

} // namespace

size_t collectVisible(Scene& scene, DrawList& list, ViewDrawState& drawState, const ColorTransform& colour) {
    size_t queued = 0;
    std::vector<SceneNode*> seen;
    scene.collectVisibleNodes(drawState.viewProjection, seen, true, [&](SceneNode& node, SceneLayer&) {
        if (node.view == nullptr || !node.view->active) return;
        ColorTransform combined;
        uint32_t flags = 0;
        ColorTransform::concat(combined, node.view->colour, colour, flags);
        if (sceneDrawQueueView(node, list, drawState, &combined, false)) ++queued;
    });
    return queued;
}

size_t collectShadowCasters(Scene& scene, DrawList& list, ViewDrawState& drawState, bool staticOnly) {
    size_t queued = 0;
    for (SceneNode* node : scene.nodes) {
        if (node == nullptr || (node->flags & SceneNode::kDrawn) == 0) continue;
        if (sceneDrawQueueView(*node, list, drawState, nullptr, staticOnly)) ++queued;
    }
    return queued;
}

} // namespace ql
