/*
 * Keeps a tree of placed nodes, the animated models shown through them and the holders that gather
 * those models into a picture, and brings them up to date frame by frame. A placement change runs
 * from a node's local fields into its world matrix, its render matrix and the per-part matrices of
 * its view, then down to the children. A frame runs from a holder into its active views, which
 * advance clocks, poses and skinning, and in a viewport on to the effects that follow model parts;
 * camera crop and shadow matrices are prepared by a separate call. Nodes name their parent,
 * children and view by plain pointers, so a node has to leave its lists before it is destroyed.
 * What a node registered with the scene is remembered on the node, so that leaving undoes what
 * entering did.
 */
#include "scene3d/ModelHolder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/Easing.h"
#include "core/Log.h"
#include "models/RuntimeModel.h"
#include "render/ClipTextureImage.h"
#include "render/DrawList.h"
#include "render/MeshSkinBinding.h"
#include "scene3d/Camera.h"
#include "scene3d/Scene.h"
#include "scene3d/SkinningView.h"

namespace ql {

// Past its length the clock either stops there or steps back by whole loops into the span from
// length - loopLength to length. With length 2, loopLength 1 and a time of 5.5, (5.5 - 2) / 1
// rounds up to 4 loops and leaves 1.5.
void AnimationClock::advance(float dt) {
    if (speed == 0.0f) {
        return; // a stopped clock keeps its moment, wherever it was set
    }
    time += speed * dt;
    if (!(time > length)) {
        return;
    }
    if (!loops) {
        time = length;
        return;
    }
    // Without a positive loop length there is nothing to divide by, and an infinite time would
    // make the subtraction below NaN. Both cases restart at zero.
    if (loopLength <= 0.0f || !std::isfinite(time)) {
        time = 0.0f;
        return;
    }
    // Back by whole loops (one subtraction per loop would spin on a long pause).
    time -= loopLength * std::ceil((time - length) / loopLength);
    // A loop longer than the clip can step back past the start: length 1, loopLength 3 and time
    // 1.5 give -1.5, which is held at 0.
    if (time < 0.0f) {
        time = 0.0f;
    }
}

// The difference is taken against the stored value, so a run of tiny steps still gets through once
// their sum passes 1e-4. The negated test also drops a NaN, which compares false and so does not
// reach the stored scalar.
void SceneNode::setScalarAndInvalidate(float value) {
    if (!(std::fabs(value - scalar_) > 1e-4f)) {
        return; // an unchanged value leaves the subtree as it is
    }
    scalar_ = value;
    invalidate(); // the node and its subtree
}

SceneNode::~SceneNode() {
    // Children and parent refer to each other: neither may keep a pointer to a destroyed node.
    if (isAttached()) {
        // This has to run before parent and children are unlinked below: it reads parent and
        // boneIndex to decide which scene list the node leaves, and walks the children to take
        // them out too.
        onRemovedFromScene();
    } else if (scene != nullptr) {
        // Listed by the scene without being attached (a card or world object): it leaves the lists.
        scene->forgetNode(this);
    }
    // The overlay object leaves its sprite before either goes.
    if (overlaySprite != nullptr) {
        if (overlayObject != nullptr) overlaySprite->removeChild(overlayObject.get());
        overlaySprite->removeFromParent();
    }
    // Children are not owned here. They live on without a parent, with the matrices they last had,
    // and lose their bone index because it pointed into this node's pose.
    for (SceneNode* child : children) {
        child->parent = nullptr;
        child->boneIndex = -1;
    }
    if (parent != nullptr) {
        auto& siblings = parent->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
}

// Marks the node and its descendants without computing anything; updateTransform does that later.
// A child that is already dirty is not entered, which is what ends the walk on a loop.
// updateTransform forces the children of a dirty node, so a clean node below a skipped one is
// still recomputed.
void SceneNode::invalidate() {
    valid_ = false;
    // Iterative over the subtree; a node met twice (a loop) is not walked again.
    std::vector<SceneNode*> stack{this};
    // The count is a second bound on the walk, besides the dirty flag.
    size_t visits = 0;
    while (!stack.empty() && visits++ < 1000000) {
        SceneNode* node = stack.back();
        stack.pop_back();
        node->flags |= kDirty;
        for (SceneNode* child : node->children) {
            if (!child->isDirty()) {
                stack.push_back(child);
            }
        }
    }
}

// Returns the placement, layer and overlay settings to their starting values and drops the model.
// Parent, children, scene and view are left as they are, and no matrix is recomputed here, so the
// node is marked dirty.
void SceneNode::reset() {
    worldMatrix = renderMatrix = Matrix4::identity();
    position = {};
    scale = {1.0f, 1.0f, 1.0f};
    scaleMultiplier = 1.0f;
    offsetZ = rotationZ = rotationX = rotationY = 0.0f;
    cullIndex = -1;
    boneIndex = -1;
    pivotCellsX = pivotCellsY = 0;
    layer = 0;
    overlayLayer = 0;
    overlayModeA = 1;
    overlayScaleMode = 2;
    flags = static_cast<uint8_t>((flags & 0x80) | kDirty | kVisible | kDrawn);
    clearModel();
}

// A model needs a per-frame update when it holds a component of the updatable kind; updateModels
// steps the components by the same kind test.
bool SceneNode::playsEachFrame(const RuntimeModel* held) {
    return held != nullptr && held->findComponent(ModelComponent::updatableKindHash()) != nullptr;
}

// The old model is unregistered before the swap and the new one judged on its own components, so
// modelUpdatable_ matches what the scene was told. Swapping a playing model for a still one leaves
// the node out of the update list. The new model also takes over the node's visibility.
void SceneNode::setModel(std::shared_ptr<RuntimeModel> newModel) {
    const bool attached = isAttached() && scene != nullptr;
    if (attached && modelUpdatable_) {
        scene->removeUpdatable(this);
        modelUpdatable_ = false;
    }
    model = std::move(newModel);
    if (model != nullptr) ensureVisibilityComponent(*model).visible = isVisible();
    if (attached && playsEachFrame(model.get())) {
        scene->addUpdatable(this);
        modelUpdatable_ = true;
    }
    updateTransform(false);
}

void SceneNode::clearModel() {
    if (modelUpdatable_ && isAttached() && scene != nullptr) scene->removeUpdatable(this);
    modelUpdatable_ = false;
    model.reset();
}

// Half the pivot cells in x and y, with y following the flipped world axis, and the full offsetZ.
// Cells of 3 by 2 give (1.5, 1.0), or (1.5, -1.0) when flipped.
Vector3 SceneNode::pivotOffset() const {
    const float hy = pivotCellsY * 0.5f;
    return {pivotCellsX * 0.5f, flipWorldY ? -hy : hy, offsetZ};
}

// Builds worldMatrix from the local fields in one of three ways: for a root, for a child on a bone
// of the parent's pose, or for a plain child. The parent's matrices must already be current, which
// is why updateTransform goes from parent to children. Scale is put onto the finished columns, so
// it stretches the node's own axes and leaves the translation alone.
void SceneNode::computeWorldTransform() {
    Matrix4 r;
    // The order Z, X, Y with a negated Y axis is a convention shared with setLocalFromMatrix and
    // getWorldEulerAngles, which read the angles back from fixed matrix elements. Changing it here
    // breaks both. Angles within 1e-4 of zero are skipped, as their matrix would be close to
    // identity.
    if (std::fabs(rotationZ) > 1e-4f) r.multiply(Matrix4::rotationDegrees({0, 0, 1}, rotationZ));
    if (std::fabs(rotationX) > 1e-4f) r.multiply(Matrix4::rotationDegrees({1, 0, 0}, rotationX));
    if (std::fabs(rotationY) > 1e-4f) r.multiply(Matrix4::rotationDegrees({0, -1, 0}, rotationY));
    const Vector3 p{position.x, flipWorldY ? -position.y : position.y, position.z};
    const Vector3 s = scale * scaleMultiplier;
    const auto scaleColumns = [&s](Matrix4& m) {
        for (int row = 0; row < 3; ++row) {
            m.m[row] *= s.x;
            m.m[4 + row] *= s.y;
            m.m[8 + row] *= s.z;
        }
    };
    const auto addTranslation = [](Matrix4& m, const Vector3& t) {
        m.m[12] += t.x;
        m.m[13] += t.y;
        m.m[14] += t.z;
    };
    if (parent == nullptr) {
        worldMatrix = r;
        scaleColumns(worldMatrix);
        addTranslation(worldMatrix, p);
    } else if (boneIndex != -1) {
        Matrix4 bone;
        // An index outside the pose, or a parent without a pose, leaves the bone matrix as it was
        // constructed, so the node hangs on the parent itself.
        if (parent->pose != nullptr && boneIndex >= 0 && static_cast<size_t>(boneIndex) < parent->pose->nodes.size()) {
            bone = parent->pose->nodes[size_t(boneIndex)].worldMatrix;
        }
        // Unless the bone's scale is to be kept, its three axes are brought to length one, so that
        // an animated bone turns and moves the node without resizing it. An axis of zero length is
        // left alone rather than divided by zero.
        if ((flags & kKeepBoneScale) == 0) {
            for (int c = 0; c < 3; ++c) {
                float* col = bone.m + 4 * c;
                const float length = std::sqrt(col[0] * col[0] + col[1] * col[1] + col[2] * col[2]);
                if (length > 0.0f) {
                    col[0] /= length;
                    col[1] /= length;
                    col[2] /= length;
                }
            }
        }
        Matrix4 local = r;
        addTranslation(local, p);
        worldMatrix = parent->renderMatrix * bone * local;
        scaleColumns(worldMatrix);
    } else {
        const Vector3 h = pivotOffset();
        // The parent's render matrix carries its own pivot and z offset, which its world matrix
        // does not. This difference is taken out again, so a child is placed relative to the
        // parent's unshifted origin.
        const Vector3 d{parent->renderMatrix.m[12] - parent->worldMatrix.m[12],
                        parent->renderMatrix.m[13] - parent->worldMatrix.m[13],
                        parent->renderMatrix.m[14] - parent->worldMatrix.m[14]};
        Matrix4 local = r;
        addTranslation(local, p + h - d);
        worldMatrix = parent->renderMatrix * local;
        scaleColumns(worldMatrix);
        // The node's own pivot went into the local translation above and comes out here.
        // updateTransform adds it back for renderMatrix, so the world matrix stays free of it.
        addTranslation(worldMatrix, -h);
    }
    flags &= static_cast<uint8_t>(~kDirty);
}

// Recomputes this node, and its children if it was dirty or the caller forces it. The render
// matrix is the world matrix moved by the pivot and offsetZ; the part matrices of the view are
// derived from it at once.
void SceneNode::updateTransform(bool force) {
    // Read before computeWorldTransform, which clears the flag; afterwards the children would not
    // be visited.
    const bool wasDirty = isDirty();
    computeWorldTransform();
    renderMatrix = worldMatrix;
    // A node on a bone takes no pivot shift in x and y, only offsetZ below, since its world matrix
    // was built without one.
    if (parent == nullptr || boneIndex == -1) {
        const Vector3 h = pivotOffset();
        renderMatrix.m[12] += h.x;
        renderMatrix.m[13] += h.y;
    }
    renderMatrix.m[14] += offsetZ;
    transform = renderMatrix;
    inverseTransform = renderMatrix;
    inverseTransform.invertAffine();
    refreshPartMatrices();
    if (wasDirty || force) {
        // A child that is its own ancestor would recurse for ever: the walk is bounded by the depth.
        static thread_local int depth = 0;
        if (depth > 4096) {
            return;
        }
        ++depth;
        for (SceneNode* child : children) {
            // Children are forced because their own dirty flag says nothing of the parent having
            // moved.
            child->updateTransform(true);
        }
        --depth;
    }
}

// The common end of the placement setters. It recomputes the subtree immediately, so the matrices
// are current when the setter returns, and several changes in a row cost one full walk for each.
// setTransform groups them into one.
void SceneNode::afterChange() {
    invalidate();
    updateTransform(true);
}

void SceneNode::setPosition(float x, float y, float z) {
    const Vector3 next{x, y, z};
    const Vector3 d = next - position;
    // The limit is on the squared distance, so moves shorter than about 0.0001 are dropped: a step
    // of 0.00005 gives 2.5e-9. The comparison is with the stored position, so slow drift adds up
    // until it passes.
    if (!(d.x * d.x + d.y * d.y + d.z * d.z > 9.999999e-9f)) {
        return;
    }
    position = next;
    afterChange();
}

// Replaces the translation of the world matrix, takes the result back through the inverse of the
// parent's world matrix and stores what remains as the local position. The stored y is negated
// when flipWorldY is set, to cancel the negation in computeWorldTransform.
void SceneNode::setWorldPosition(float x, float y, float z) {
    if (parent == nullptr) {
        setPosition(x, flipWorldY ? -y : y, z);
        return;
    }
    Matrix4 world = worldMatrix;
    world.m[12] = x;
    world.m[13] = y;
    world.m[14] = z;
    Matrix4 inverse = parent->worldMatrix;
    inverse.invertAffine();
    const Matrix4 local = inverse * world;
    setPosition(local.m[12], flipWorldY ? -local.m[13] : local.m[13], local.m[14]);
}

// Stretches the world axes to the wanted lengths, undoes the parent's matrix and takes the
// remaining column lengths as the local scale. An x axis of length 2 with 3 wanted is multiplied
// by 1.5. An axis of zero length has no direction to stretch and stays at zero.
void SceneNode::setWorldScale(float x, float y, float z) {
    if (parent == nullptr) {
        setScale(x, y, z);
        return;
    }
    Matrix4 world = worldMatrix;
    const Vector3 lengths = world.columnLengths();
    const float factors[3] = {lengths.x > 0 ? x / lengths.x : 0.0f, lengths.y > 0 ? y / lengths.y : 0.0f,
                              lengths.z > 0 ? z / lengths.z : 0.0f};
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 3; ++r) world.m[4 * c + r] *= factors[c];
    }
    Matrix4 inverse = parent->worldMatrix;
    inverse.invertAffine();
    const Vector3 local = (inverse * world).columnLengths();
    setScale(local.x, local.y, local.z);
}

void SceneNode::setRotationFromQuaternion(const Quaternion& q) {
    constexpr float kDegrees = 57.295776f;
    const float x = std::atan2(2.0f * (q.w * q.x + q.y * q.z), 1.0f - 2.0f * (q.x * q.x + q.y * q.y));
    const float sinY = 2.0f * (q.w * q.y - q.x * q.z);
    // Rounding can push the sine slightly past 1, where asin gives NaN, so the angle is set to a
    // quarter turn with the sine's sign.
    const float y = std::fabs(sinY) >= 1.0f ? std::copysign(1.5707964f, sinY) : std::asin(sinY);
    const float z = std::atan2(2.0f * (q.x * q.y + q.w * q.z), 1.0f - 2.0f * (q.y * q.y + q.z * q.z));
    setRotation({x * kDegrees, y * kDegrees, z * kDegrees});
}

// Takes position, scale and rotation together and walks the subtree once. If no part differs by
// more than the limits of the single setters, nothing is touched; otherwise the three are stored
// together, including the parts that barely changed.
void SceneNode::setTransform(const Vector3& newPosition, const Vector3& newScale, const Vector3& rotationDegrees) {
    const Vector3 d = newPosition - position;
    const auto differs = [](const Vector3& a, const Vector3& b) {
        return std::fabs(a.x - b.x) > 1e-4f || std::fabs(a.y - b.y) > 1e-4f || std::fabs(a.z - b.z) > 1e-4f;
    };
    if (!(d.x * d.x + d.y * d.y + d.z * d.z > 9.999999e-9f) && !differs(newScale, scale) &&
        !differs(rotationDegrees, {rotationX, rotationY, rotationZ})) {
        return;
    }
    position = newPosition;
    scale = newScale;
    rotationX = rotationDegrees.x;
    rotationY = rotationDegrees.y;
    rotationZ = rotationDegrees.z;
    afterChange();
}

namespace {
// The rotation of a matrix (columns divided by their lengths, a zero length taken as 1) and its lengths.
Matrix4 sceneNodeRotationOf(const Matrix4& m, Vector3& lengths) {
    // The caller gets the measured lengths, zeros included; the substitute of 1 is used just for
    // the division. The translation stays in the returned matrix, so callers may read its rotation
    // part alone.
    lengths = m.columnLengths();
    Matrix4 r = m;
    const float l[3] = {lengths.x > 0 ? lengths.x : 1.0f, lengths.y > 0 ? lengths.y : 1.0f, lengths.z > 0 ? lengths.z : 1.0f};
    for (int c = 0; c < 3; ++c) {
        for (int row = 0; row < 3; ++row) r.m[4 * c + row] /= l[c];
    }
    return r;
}
constexpr float kSceneNodeDegrees = 57.295776f;
} // namespace

// Splits a matrix into the local fields, the reverse of the root case in computeWorldTransform. It
// writes the fields without marking the node dirty or recomputing, so the matrices keep the old
// placement until updateTransform runs.
void SceneNode::setLocalFromMatrix(const Matrix4& m) {
    Vector3 lengths;
    const Matrix4 r = sceneNodeRotationOf(m, lengths);
    position = {m.m[12], flipWorldY ? -m.m[13] : m.m[13], m.m[14]};
    // computeWorldTransform multiplies the scale by scaleMultiplier, so it is divided out here: a
    // column length of 6 with a multiplier of 2 is stored as 3. A multiplier of zero is taken as 1
    // to avoid the division.
    const float multiplier = scaleMultiplier != 0.0f ? scaleMultiplier : 1.0f;
    scale = lengths * (1.0f / multiplier);
    // With turns combined as Z, X, Y, element 6 is the sine of the X angle. Close to plus or minus
    // 1 it is taken as a full 90 degrees, which also keeps rounding from sending asin out of its
    // range.
    rotationX = r.m[6] >= 0.9999f ? 90.0f : r.m[6] <= -0.9999f ? -90.0f : std::asin(r.m[6]) * kSceneNodeDegrees;
    rotationY = std::atan2(r.m[2], r.m[10]) * kSceneNodeDegrees;
    rotationZ = std::atan2(-r.m[4], r.m[5]) * kSceneNodeDegrees;
}

float SceneNode::getWorldAverageScale() const {
    const Vector3 l = worldMatrix.columnLengths();
    return (l.x + l.y + l.z) / 3.0f;
}

Vector3 SceneNode::getWorldEulerAngles() const {
    Vector3 lengths;
    const Matrix4 r = sceneNodeRotationOf(worldMatrix, lengths);
    // With X at a right angle, the Y and Z turns act about the same line and cannot be told apart.
    // The whole remaining turn is given to Z, and Y is reported as 0.
    if (std::fabs(r.m[6]) >= 0.9999f) {
        return {r.m[6] > 0 ? 90.0f : -90.0f, 0.0f, std::atan2(r.m[1], r.m[0]) * kSceneNodeDegrees};
    }
    return {std::asin(r.m[6]) * kSceneNodeDegrees, std::atan2(r.m[2], r.m[10]) * kSceneNodeDegrees,
            std::atan2(-r.m[4], r.m[5]) * kSceneNodeDegrees};
}

Quaternion SceneNode::getWorldRotation() const {
    const Vector3 angles = getWorldEulerAngles();
    const float hx = angles.x * 0.017453292f * 0.5f, hy = angles.y * 0.017453292f * 0.5f, hz = angles.z * 0.017453292f * 0.5f;
    const float sx = std::sin(hx), cx = std::cos(hx), sy = std::sin(hy), cy = std::cos(hy), sz = std::sin(hz), cz = std::cos(hz);
    Quaternion q;
    q.x = sx * cy * cz - cx * sy * sz;
    q.y = cx * sy * cz + sx * cy * sz;
    q.z = cx * cy * sz - sx * sy * cz;
    q.w = cx * cy * cz + sx * sy * sz;
    return q;
}

// The flag is kept on the node as well as on the sprite, because setOverlayObject reads it when it
// creates the sprite later.
void SceneNode::setInteractive(bool interactive) {
    flags = static_cast<uint8_t>(interactive ? (flags | kInteractive) : (flags & ~kInteractive));
    if (overlaySprite != nullptr) overlaySprite->setInteractive(interactive);
}

void SceneNode::setAttachedFlag(bool attached) {
    flags = static_cast<uint8_t>(attached ? (flags | kAttached) : (flags & ~kAttached));
    if (!attached) {
        // The value -2 records that the node was in the cull list when it left; onAddedToScene
        // looks for it and lists the node again. A node that was not culled keeps its negative
        // index.
        if (cullIndex >= 0) cullIndex = -2;
        scene = nullptr;
    }
}

// Overrides the drawn placement without touching worldMatrix or the local fields. It lasts until
// the next updateTransform, which builds the render matrix afresh from the world matrix.
void SceneNode::setRenderMatrix(const Matrix4& m) {
    renderMatrix = m;
    transform = m;
    inverseTransform = m;
    inverseTransform.invertAffine();
    refreshPartMatrices();
}

// Keeps one effect state for each part of the view's draw list. A changed part count throws the
// old states away, since their indices would no longer match; with an equal count just the
// matrices are rewritten.
void SceneNode::ensurePartEffects(const Matrix4& base) {
    if (view == nullptr) return;
    const size_t count = view->drawList.parts.size();
    if (partEffects.size() != count) {
        freePartEffects();
        partEffects.resize(count);
    }
    for (size_t i = 0; i < count; ++i) partEffects[i].matrix = view->partMatrix(base, i);
}

void SceneNode::freePartEffects() {
    while (!partEffects.empty()) partEffects.pop_back();
    partEffects.shrink_to_fit();
}

// Plays a short distortion on top of the normal placement. A kind of 0 means no effect. The end
// test is strict, so a frame that lands exactly on the duration is still drawn, and the frame
// after it restores the plain matrices and frees the part states.
void SceneNode::updateTransformEffect(TransformEffect& effect, float dt) {
    if (effect.kind == 0) {
        return;
    }
    if (effect.elapsed > effect.duration) {
        updateTransform(false);
        freePartEffects();
        effect.kind = 0;
        return;
    }
    // Rebuilding the undistorted matrix first keeps the distortion of the previous frame from
    // piling up under the new one.
    updateTransform(false);
    ensurePartEffects(renderMatrix);
    const float t = effect.duration > 0.0f ? effect.elapsed / effect.duration : 1.0f;
    constexpr float kPi = 3.14159f;
    Matrix4 e;
    switch (effect.kind) {
    // Element 8 shears x by height. The factor runs from 0 to 0.1 at half time and back to 0, so
    // the model leans over once and returns.
    case 3: e.m[8] = (1.0f - std::cos(2.0f * kPi * t)) * 0.05f; break;
    // Starts 300 units below the final place and slows as it rises: t = 0 gives -300 and t = 1
    // gives about 0.
    case 2: e.m[14] = (std::sin(0.5f * kPi * t) - 1.0f) * 300.0f; break;
    case 1:
        // A sway in x and, at twice the rate, in y, that fades out with 1 - t. At t = 0.25 the x
        // shear is 0.05 * 0.75 = 0.0375 while the y shear passes through about 0.
        e.m[8] = 0.05f * (1.0f - t) * std::sin(2.0f * kPi * t);
        e.m[9] = 0.05f * (1.0f - t) * std::sin(4.0f * kPi * t);
        break;
    default: break;
    }
    // Multiplied from the left, so the shear or shift acts along the world's axes and not the
    // model's own.
    setRenderMatrix(e * renderMatrix);
    effect.elapsed += dt;
}

void SceneNode::setScale(float x, float y, float z) {
    if (!(std::fabs(x - scale.x) > 1e-4f || std::fabs(y - scale.y) > 1e-4f || std::fabs(z - scale.z) > 1e-4f)) {
        return;
    }
    scale = {x, y, z};
    afterChange();
}

void SceneNode::setUniformScale(float s) {
    setScale(s, s, s);
}

void SceneNode::setRotationX(float degrees) {
    if (std::fabs(degrees - rotationX) > 1e-4f) {
        rotationX = degrees;
        afterChange();
    }
}

void SceneNode::setRotationY(float degrees) {
    if (std::fabs(degrees - rotationY) > 1e-4f) {
        rotationY = degrees;
        afterChange();
    }
}

void SceneNode::setRotationZ(float degrees) {
    if (std::fabs(degrees - rotationZ) > 1e-4f) {
        rotationZ = degrees;
        afterChange();
    }
}

// The three angles are compared one by one, but the subtree is recomputed once at most.
void SceneNode::setRotation(const Vector3& degrees) {
    bool changed = false;
    const auto take = [&changed](float& stored, float value) {
        if (std::fabs(value - stored) > 1e-4f) {
            stored = value;
            changed = true;
        }
    };
    take(rotationX, degrees.x);
    take(rotationY, degrees.y);
    take(rotationZ, degrees.z);
    if (changed) {
        afterChange();
    }
}

void SceneNode::setPivotCells(int x, int y) {
    if (x < 0 || x >= 256) reportError("scene node: pivot cells x must be below 256", true);
    if (y < 0 || y >= 256) reportError("scene node: pivot cells y must be below 256", true);
    const auto cx = static_cast<uint8_t>(x & 0xFF);
    const auto cy = static_cast<uint8_t>(y & 0xFF);
    if (cx != pivotCellsX || cy != pivotCellsY) {
        pivotCellsX = cx;
        pivotCellsY = cy;
        afterChange();
    }
}

void SceneNode::setOffsetZ(float z) {
    if (std::fabs(z - offsetZ) > 1e-4f) {
        offsetZ = z;
        afterChange();
    }
}

void SceneNode::setScaleMultiplier(float m) {
    if (std::fabs(m - scaleMultiplier) > 1e-4f) {
        scaleMultiplier = m;
        afterChange();
    }
}

// Visibility lives in four places, the node's flag, the view, the overlay sprite and the model's
// component, and they are set together here. A view, sprite or model that arrives later picks the
// value up from the flag. Children are not changed.
void SceneNode::setVisible(bool visible) {
    flags = static_cast<uint8_t>(visible ? (flags | kVisible) : (flags & ~kVisible));
    if (view != nullptr) {
        view->active = visible;
    }
    if (overlaySprite != nullptr) overlaySprite->setVisible(visible);
    if (model != nullptr) ensureVisibilityComponent(*model).visible = visible;
}

// Sets a flag apart from visibility on the node and its descendants; shadowCasters leaves out
// views whose node lacks it.
void SceneNode::setDrawnRecursive(bool drawn) {
    flags = static_cast<uint8_t>(drawn ? (flags | kDrawn) : (flags & ~kDrawn));
    for (SceneNode* child : children) {
        if (child != this) child->setDrawnRecursive(drawn);
    }
}

void SceneNode::setLayer(int layerId) {
    if (layerId < -128 || layerId > 126) {
        reportError("scene node: a layer lies in -128..126", true);
        return;
    }
    if (layerId == layer) {
        return;
    }
    // The scene is told while the layer field still holds the old value, and the field is changed
    // afterwards.
    if (isAttached() && scene != nullptr) {
        scene->moveNodeToLayer(this, layerId);
    }
    layer = static_cast<int8_t>(layerId);
}

// An index of -1 takes the node off its bone but keeps it as a plain child. The index is stored in
// 16 bits, hence the range check.
void SceneNode::attachToBoneIndex(int index, bool keepScale) {
    if (parent == nullptr) {
        reportError("scene node: only a child can hang on a bone", true);
        return;
    }
    if (index < -32768 || index > 32767) {
        reportError("scene node: a bone index must fit 16 bits", true);
        return;
    }
    const bool wasOnBone = boneIndex != -1;
    boneIndex = static_cast<int16_t>(index);
    flags = static_cast<uint8_t>(keepScale ? (flags | kKeepBoneScale) : (flags & ~kKeepBoneScale));
    // The scene's list of bone-attached nodes changes only when the node gets its first bone or
    // loses its last. Moving from bone 3 to bone 5 leaves the list alone.
    if (isAttached() && scene != nullptr && wasOnBone != (boneIndex != -1)) {
        if (boneIndex != -1) scene->addBoneAttached(this); else scene->removeBoneAttached(this);
    }
    afterChange();
}

bool SceneNode::attachToBoneByName(const String& name, bool keepScale) {
    if (parent == nullptr) {
        reportError("scene node: only a child can hang on a bone", true);
        return false;
    }
    int32_t index = -1;
    if (parent->pose == nullptr || parent->pose->findNode(name, &index) == nullptr) {
        // With no pose or no node of that name, the node falls back to being a plain child, even
        // if it hung on another bone before, and the caller gets false.
        attachToBoneIndex(-1, keepScale);
        return false;
    }
    attachToBoneIndex(index, keepScale);
    return true;
}

void SceneNode::detachFromParent(bool keepWorld) {
    if (parent == nullptr) {
        return;
    }
    // Done while boneIndex still says that the node is in this list; the index is reset further
    // down.
    if (isAttached() && boneIndex != -1 && scene != nullptr) {
        scene->removeBoneAttached(this);
    }
    const Matrix4 world = worldMatrix;
    auto& siblings = parent->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    parent = nullptr;
    boneIndex = -1;
    // Position and scale are taken over from the old world matrix, since without a parent they are
    // the world values. The rotation angles are not derived from it and stay as they were locally.
    if (keepWorld) {
        const Vector3 lengths = world.columnLengths();
        scale = lengths;
        position = {world.m[12], flipWorldY ? -world.m[13] : world.m[13], world.m[14]};
    }
    afterChange();
}

// Moves the node between parents and keeps the scene's lists in step: an attached node is in the
// root list without a parent, in the bone list with a bone, and in neither as a plain child. The
// new link starts without a bone, so attachToBoneIndex has to come after this call.
void SceneNode::setParent(SceneNode* newParent, bool keepWorld) {
    if (newParent == parent) {
        return;
    }
    // A node under itself would make a loop of the tree.
    for (SceneNode* up = newParent; up != nullptr; up = up->parent) {
        if (up == this) {
            reportError("scene node: a node cannot become its own descendant", true);
            return;
        }
    }
    if (newParent == nullptr) {
        if (isAttached() && scene != nullptr) {
            scene->addRoot(this);
        }
        detachFromParent(keepWorld);
        return;
    }
    // Copied before the links change, because the world matrix is the only record of where the
    // node was.
    const Matrix4 world = worldMatrix;
    if (parent != nullptr) {
        auto& siblings = parent->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
        if (isAttached() && boneIndex != -1 && scene != nullptr) scene->removeBoneAttached(this);
    } else if (isAttached() && scene != nullptr) {
        scene->removeRoot(this);
    }
    parent = newParent;
    boneIndex = -1;
    flags &= static_cast<uint8_t>(~kKeepBoneScale);
    if (std::find(newParent->children.begin(), newParent->children.end(), this) == newParent->children.end()) {
        newParent->children.push_back(this);
    }
    if (keepWorld) {
        // The local placement that reproduces the world matrix under the new parent (translation and
        // column lengths; rotations are kept).
        Matrix4 inverse = newParent->renderMatrix;
        inverse.invertAffine();
        const Matrix4 local = inverse * world;
        const Vector3 d{newParent->renderMatrix.m[12] - newParent->worldMatrix.m[12],
                        newParent->renderMatrix.m[13] - newParent->worldMatrix.m[13],
                        newParent->renderMatrix.m[14] - newParent->worldMatrix.m[14]};
        position = {local.m[12] + d.x, flipWorldY ? -(local.m[13] + d.y) : local.m[13] + d.y, local.m[14] + d.z};
    }
    if (newParent->isAttached()) {
        onAddedToScene();
    }
    afterChange();
}

void SceneNode::addChild(SceneNode* child, bool keepWorld) {
    if (child == nullptr || child == this) {
        return;
    }
    child->setParent(this, keepWorld);
    // If setParent has already brought the child into the scene, this call finds the attached flag
    // set and returns.
    if (isAttached()) {
        child->onAddedToScene();
    }
}

// Leaving the scene first clears the attached flag. setParent would otherwise put the node into
// the scene's root list, as it does for an attached node that loses its parent.
void SceneNode::removeFromParent(bool keepWorld) {
    onRemovedFromScene();
    setParent(nullptr, keepWorld);
}

void SceneNode::removeAllChildren() {
    // setParent erases from the children list while this loop runs, so the loop goes over a copy.
    const std::vector<SceneNode*> copy = children;
    for (SceneNode* child : copy) {
        child->onRemovedFromScene();
        child->setParent(nullptr, false);
    }
}

// Registers the node and its subtree with the scene, provided the scene pointer is set and the
// node is not already in. Which lists it joins depends on its state now, and the two updatable
// flags record the answer for the way out.
void SceneNode::onAddedToScene() {
    if (isAttached() || scene == nullptr) {
        return;
    }
    enterOverlayLayer();
    // A view with a mixer and a model with updatable components are registered separately, so a
    // node can enter the update list for both reasons and has to be removed as often.
    updatable_ = view != nullptr && view->mixer() != nullptr;
    if (updatable_) {
        scene->addUpdatable(this);
    }
    modelUpdatable_ = playsEachFrame(model.get());
    if (modelUpdatable_) {
        scene->addUpdatable(this);
    }
    if (parent == nullptr) {
        scene->addRoot(this);
    } else if (boneIndex != -1) {
        scene->addBoneAttached(this);
    }
    flags |= kAttached;
    if (cullIndex == -2) {
        scene->addCulled(this);
    }
    scene->addNode(this);
    for (SceneNode* child : children) {
        // A child without a scene inherits this one, as the recursive call would return at once
        // without it.
        if (child->scene == nullptr) child->scene = scene;
        child->onAddedToScene();
    }
}

void SceneNode::onRemovedFromScene() {
    if (!isAttached() || scene == nullptr) {
        return;
    }
    leaveOverlayLayer();
    // As it entered: the view may be on its way out and no longer able to say.
    if (updatable_) {
        scene->removeUpdatable(this);
        updatable_ = false;
    }
    if (modelUpdatable_) {
        scene->removeUpdatable(this);
        modelUpdatable_ = false;
    }
    // The same choice as on entry, so parent and boneIndex must not have changed in between
    // without the scene being told; setParent and attachToBoneIndex take care of that.
    if (parent == nullptr) {
        scene->removeRoot(this);
    } else if (boneIndex != -1) {
        scene->removeBoneAttached(this);
    }
    if (cullIndex >= 0) {
        scene->removeCulled(this);
    }
    flags &= static_cast<uint8_t>(~kAttached);
    scene->removeNode(this);
    // Each child goes by its own scene pointer and attached flag, so one that has already left is
    // passed over.
    for (SceneNode* child : children) {
        child->onRemovedFromScene();
    }
}

// Steps the view and the held model, then refreshes the part matrices, because the update may have
// moved parts without moving the node.
void SceneNode::updateModels(float dt) {
    if (view != nullptr) {
        view->update(dt);
    }
    if (model != nullptr) {
        // Held for the step: a component may let the node's last reference go.
        const std::shared_ptr<RuntimeModel> held = model;
        for (const auto& component : held->components) {
            if (component != nullptr && component->isKind(ModelComponent::updatableKindHash())) component->update(dt);
        }
    }
    refreshPartMatrices();
}

void ModelView::setNodeVisible(const String& name, bool visible) {
    if (resource == nullptr) return;
    // The mask is built from the resource on first use and kept, so hiding one node and later
    // another adds up. It is then written to the draw list as a whole.
    if (nodeMask.nodes().empty()) nodeMask = NodeMask::ofParts(*resource);
    setNodeVisibleByName(nodeMask, name, visible);
    applyNodeMask(drawList, nodeMask);
}

void ModelView::showOnlyNodes(const std::vector<String>& names) {
    if (resource == nullptr) return;
    if (nodeMask.nodes().empty()) nodeMask = NodeMask::ofParts(*resource);
    showOnlyNamedNodes(nodeMask, names);
    applyNodeMask(drawList, nodeMask);
}

// Read from right to left: the part's place in the model, the view's uniform scale, the placement
// in the world, and last worldTurn, which therefore turns the already placed part about the world
// origin.
Matrix4 ModelView::partMatrix(const Matrix4& placement, size_t i) const {
    const DrawListPart& part = drawList.parts[i];
    const Matrix4 placed = uniformScale != 1.0f ? placement * Matrix4::fromUniformScale(uniformScale) * part.matrix
                                                : placement * part.matrix;
    return part.worldTurn * placed;
}

// Queues the parts that pass the filter and returns whether something was queued. States are taken
// from the view itself, or from the caller's effect list when there is one to draw through; in
// that case the matrices stored there are used as they stand.
bool ModelView::drawModel(const Matrix4& placement, DrawList& list, ViewDrawState& drawState, const ColorTransform* colour,
                          PartFilter filter, std::vector<PartState>* effects) {
    if (drawList.parts.empty()) return false;
    if (partStates.size() != drawList.parts.size()) partStates.resize(drawList.parts.size());
    // The clip textures its materials show are drawn again before the model that shows them (the shadow
    // passes leave them).
    if (filter == PartFilter::kVisible) renderClipTextures();
    const bool throughEffects = filter == PartFilter::kWithEffects && effects != nullptr && !effects->empty();
    bool queued = false;
    for (size_t i = 0; i < drawList.partCount(); ++i) {
        const Mesh* mesh = drawList.getMesh(i);
        if (mesh == nullptr) continue;
        const bool visible = drawList.isVisible(i);
        // A still part is visible, not animated and not bound to a skin, so its matrix alone
        // places it.
        const bool still = visible && !drawList.isAnimated(i) && drawList.getSkinBinding(i) == nullptr;
        switch (filter) {
        case PartFilter::kVisible: if (!visible) continue; break;
        case PartFilter::kAll: break;
        case PartFilter::kStatic: if (!still) continue; break;
        case PartFilter::kWithEffects:
            // Without effect states this filter falls back to the still parts. With them, visible
            // moving parts pass too, but a part beyond the end of the effect list is skipped, as
            // it has no state to draw with.
            if (!visible || (!throughEffects && !still) || (throughEffects && i >= effects->size())) continue;
            break;
        }
        PartState& state = throughEffects ? (*effects)[i] : partStates[i];
        if (!throughEffects) state.matrix = partMatrix(placement, i);
        if (colour != nullptr) state.colour = *colour;
        // The part's own materials; a list with an override (a shadow list's depth material) draws with it.
        Material* const* materials = drawList.getMaterials(i);
        // The list sizes before the submit mark where this part's items begin, so that the element
        // colours below touch the new items and not those of earlier parts.
        const size_t firstBefore = list.items().size();
        const size_t secondBefore = list.secondItems().size();
        // submitPart stands on the left of the || on purpose: the other way round, the first
        // queued part would stop the following ones from being submitted.
        queued = submitPart(list, *mesh, nullptr, drawState, state, materials, true, 0, false, nullptr) || queued;
        applyElementColours(i, list.items(), firstBefore);
        applyElementColours(i, list.secondItems(), secondBefore);
    }
    return queued;
}

// Multiplies the colour of chosen elements into the items queued from index first on. An item
// belongs to an element when its partIndex equals the element number. Several entries for one
// element multiply together.
void ModelView::applyElementColours(size_t part, std::vector<DrawItem>& items, size_t first) const {
    for (const ElementColour& element : elementColours) {
        if (element.part != part) continue;
        const uint32_t argb = element.argb;
        // Unpacks ARGB into the order red, green, blue, alpha of the instance colour. A red of 128
        // on a channel of 200 gives 200 * 128 / 255 = 100; 255 leaves a channel unchanged.
        const std::array<uint32_t, 4> by = {argb >> 16 & 0xFFu, argb >> 8 & 0xFFu, argb & 0xFFu, argb >> 24 & 0xFFu};
        for (size_t k = first; k < items.size(); ++k) {
            DrawItem& item = items[k];
            if (item.partIndex != static_cast<int32_t>(element.element)) continue;
            for (size_t c = 0; c < 4; ++c) {
                item.instance.colour[c] = static_cast<uint8_t>(item.instance.colour[c] * by[c] / 255u);
            }
            if (by[0] != 255u || by[1] != 255u || by[2] != 255u || by[3] != 255u) item.instanceFlags |= 1u;
        }
    }
}

void SceneNode::refreshPartMatrices() {
    if (view == nullptr) return;
    // The states are only grown here, so that the loop below has a slot for each part; drawModel
    // brings them to the exact count.
    if (view->partStates.size() < view->drawList.parts.size()) view->partStates.resize(view->drawList.parts.size());
    for (size_t i = 0; i < view->drawList.parts.size(); ++i) view->partStates[i].matrix = view->partMatrix(renderMatrix, i);
}

void SceneNode::enterOverlayLayer() {
    if (scene == nullptr || overlaySprite == nullptr) return;
    // A layer number without a layer in the scene leaves the sprite unparented, but the node is
    // still entered in the overlay list, once at most.
    if (overlayLayer < scene->overlayLayers.size() && scene->overlayLayers[overlayLayer] != nullptr) {
        scene->overlayLayers[overlayLayer]->addChild(overlaySprite.get());
    }
    if (std::find(scene->overlayNodes.begin(), scene->overlayNodes.end(), this) == scene->overlayNodes.end()) {
        scene->overlayNodes.push_back(this);
    }
}

void SceneNode::leaveOverlayLayer() {
    // The sprite leaves its layer even when the scene pointer is already gone; the list can be
    // cleaned only through the scene.
    if (overlaySprite != nullptr) overlaySprite->removeFromParent();
    if (scene == nullptr) return;
    auto& list = scene->overlayNodes;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

// The node owns the object, while the sprite refers to it by pointer, so the old one is taken out
// of the sprite before the assignment destroys it. The sprite is created with the first object and
// dropped when no child is left, so passing null removes the overlay unless the sprite holds other
// children.
void SceneNode::setOverlayObject(std::unique_ptr<DisplayObject> object) {
    int index = 0;
    if (overlayObject != nullptr && overlaySprite != nullptr) {
        // The replacement takes the old object's place among the sprite's children, which keeps
        // the drawing order. An object that is not found counts as index 0.
        index = std::max(overlaySprite->getChildIndex(overlayObject.get()), 0);
        overlaySprite->removeChild(overlayObject.get());
    }
    overlayObject = std::move(object);
    if (overlayObject != nullptr) {
        overlayObject->setInteractive(true);
        if (overlaySprite == nullptr) {
            overlaySprite = std::make_unique<SceneOverlaySprite>();
            overlaySprite->setInteractive((flags & kInteractive) != 0);
            overlaySprite->setVisible(isVisible());
            // The sprite needs its node before it enters a layer, and it enters one now only if
            // the node is already attached; otherwise onAddedToScene does it.
            overlaySprite->node = this;
            if (isAttached()) enterOverlayLayer();
        }
        overlaySprite->addChildAt(overlayObject.get(), index);
    }
    if (overlaySprite != nullptr && overlaySprite->getNumChildren() == 0) {
        if (isAttached()) leaveOverlayLayer();
        overlaySprite->removeFromParent();
        overlaySprite.reset();
    }
}

// Scales the three world axes by one factor, so that their average length becomes s. World lengths
// 1, 2 and 3 average 2, so s = 4 doubles them. The local lengths left after undoing the parent are
// averaged as well, because the stored scale is the same on each axis.
void SceneNode::setWorldUniformScale(float s) {
    if (parent == nullptr) {
        setScale(s, s, s);
        return;
    }
    Matrix4 world = worldMatrix;
    const Vector3 lengths = world.columnLengths();
    const float average = (lengths.x + lengths.y + lengths.z) / 3.0f;
    const float factor = average > 0.0f ? s / average : 0.0f;
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 3; ++r) world.m[4 * c + r] *= factor;
    }
    Matrix4 inverse = parent->worldMatrix;
    inverse.invertAffine();
    const Vector3 local = (inverse * world).columnLengths();
    const float value = (local.x + local.y + local.z) / 3.0f;
    setScale(value, value, value);
}

// The view is not owned by the node. The update registration of the old view is withdrawn before
// the pointer changes, and the new one is registered only if it has a mixer.
void SceneNode::setModelView(ModelView* newView) {
    const bool attached = isAttached() && scene != nullptr;
    if (attached && updatable_) {
        scene->removeUpdatable(this);
        updatable_ = false;
    }
    view = newView;
    if (view != nullptr) {
        view->active = isVisible();
    }
    if (attached && view != nullptr && view->mixer() != nullptr) {
        scene->addUpdatable(this);
        updatable_ = true;
    }
    updateTransform(false);
}

// The start angle is read from the first model when the tween is made, and the other views turn
// from that same angle. The tween keeps the viewport's address, so the viewport must outlive it.
ModelTurnTween::ModelTurnTween(ModelViewport& turned, float target, float seconds)
    : viewport(&turned), targetDegrees(target),
      startDegrees(turned.firstModel() != nullptr ? turned.firstModel()->node.rotationZ : 0.0f), duration(seconds) {}

bool ModelTurnTween::update(float dt) {
    // Held at the duration, so the last step lands on the target however long the frame was. The
    // function then returns true to say that it has ended; a duration of zero ends on the first
    // call.
    elapsed = std::min(elapsed + dt, duration);
    const float e = duration > 0.0f ? CubicEasing().easeOut(elapsed, 0.0f, 1.0f, duration) : 1.0f;
    for (const std::unique_ptr<ModelView>& view : viewport->views) {
        if (view != nullptr) {
            view->node.setRotationZ(startDegrees + e * (targetDegrees - startDegrees));
        }
    }
    return !(elapsed < duration);
}

bool ViewAnimation::advance(float dt) {
    if (playing) {
        time += rate * dt;
        if (time > rangeEnd) {
            if (!looping) {
                time = rangeEnd;
            } else if (time > rangeEnd + 1.0f) {
                const float length = rangeEnd + 1.0f - rangeStart;
                time = length > 0.0f && std::isfinite(time)
                           ? time - length * std::ceil((time - (rangeEnd + 1.0f)) / length)
                           : rangeStart;
            }
        }
    }
    if (player == nullptr || pose == nullptr) {
        return false;
    }
    // A paused animation still updates with a step of zero, so the pose is written even while the
    // time stands still.
    player->update(playing ? dt : 0.0f);
    for (size_t i = 0; i < pose->nodes.size(); ++i) {
        pose->updateNode(pose->nodes[i], player->skeletonPose(i));
    }
    return true;
}

// Moves on by 30 degrees at each whole second and rings down around the new angle until the next.
// At 2.5 seconds the settle factor is 0.5^4 = 0.0625, so the angle is 60 plus about 0.6 degrees.
float ModelView::spinnerDegrees(float seconds) {
    const float whole = std::floor(seconds);
    const float f = seconds - whole;
    const float settle = (1.0f - f) * (1.0f - f) * (1.0f - f) * (1.0f - f);
    return whole * 30.0f + settle * std::cos(100.0f * f) * 10.0f;
}

// Takes over the posed model and gives it an animator. The model owns the animator as a component;
// animator_ is a plain pointer to it and is valid just as long as model_. Passing null clears the
// animation state and leaves resource as it was.
void ModelView::setAnimatedModel(std::shared_ptr<RuntimeModel> posed, const ModelResource* skinningGeometry) {
    model_ = std::move(posed);
    animator_ = nullptr;
    skinning_ = ModelInstance();
    if (model_ == nullptr) {
        return;
    }
    auto animator = ModelAnimator::create(*model_);
    animator_ = animator.get();
    model_->addComponent(std::move(animator));
    resource = skinningGeometry;
    if (skinningGeometry != nullptr) {
        // The node transforms are computed first, because the skinning view is built from the
        // model as it stands.
        model_->updateTransforms();
        skinning_ = buildSkinningView(*model_, *skinningGeometry);
    }
}

// Picks the binding whose animation layer has the greatest weight, so during a cross fade the clip
// changes when the new layer overtakes the old: weights 0.3 and 0.7 choose the second. Equal
// weights keep the earlier binding. If no bound layer has weight, the mixer's current animation
// decides.
int ModelView::chooseClipBinding() const {
    const AnimationMixer* m = mixer();
    if (m == nullptr) {
        return -1;
    }
    int best = -1;
    float bestWeight = 0.0f;
    for (size_t i = 0; i < clipBindings.size(); ++i) {
        const AnimationLayer* layer = m->findLayer(clipBindings[i].animationId);
        if (layer != nullptr && layer->weight > bestWeight) {
            best = static_cast<int>(i);
            bestWeight = layer->weight;
        }
    }
    if (best >= 0) {
        return best;
    }
    for (size_t i = 0; i < clipBindings.size(); ++i) {
        if (clipBindings[i].animationId == m->currentAnimationId) {
            return clipBindings[i].clip >= 0 ? static_cast<int>(i) : -1;
        }
    }
    return -1;
}

std::vector<Matrix4> ModelView::jointMatrices(size_t s) const {
    std::vector<Matrix4> joints;
    if (s >= skinning_.skins.size()) return joints;
    const Skin& skin = skinning_.skins[s];
    if (skin.binding != nullptr) {
        // The skin binding's matrices of this frame's pose.
        joints = skin.binding->skinMatrices;
    } else {
        // Without a binding, a joint matrix is the joint's world matrix times its inverse bind
        // matrix, which takes a vertex from the rest pose into the joint's space and out to the
        // current pose. A joint without an inverse bind matrix uses its world matrix alone.
        joints.resize(skin.jointNodes.size());
        for (size_t j = 0; j < skin.jointNodes.size(); ++j) {
            joints[j] = skinning_.nodeWorldMatrix(skin.jointNodes[j]);
            if (j < skin.inverseBindMatrices.size()) joints[j].multiply(skin.inverseBindMatrices[j]);
        }
    }
    return joints;
}

// Allocates room for the joints of each skin in the shared pool and uploads once after the last
// skin. The update counter goes along as the frame number, and a token per skin is kept between
// calls. paletteSlots counts just the joints written by this call. The caller makes sure that
// paletteDevice is set.
void ModelView::writeJointPalette() {
    paletteSlots = 0;
    paletteTokens_.resize(skinning_.skins.size(), ~uint64_t(0));
    SkinningPool& pool = SkinningPool::instance();
    for (size_t s = 0; s < skinning_.skins.size(); ++s) {
        paletteJoints_ = jointMatrices(s);
        PaletteAllocation where;
        const PaletteResult result = pool.allocate(paletteJoints_.data(), nullptr, paletteJoints_.size(), paletteTokens_[s],
                                                   static_cast<uint64_t>(updates), where);
        if (result == PaletteResult::kTooLarge) {
            ++paletteRefusals; // the CPU pass deforms it
        } else if (result == PaletteResult::kWritten) {
            paletteSlots += paletteJoints_.size();
        }
    }
    pool.uploadCurrent(*paletteDevice);
}

// The order matters: collect the finished skinning pass, advance the animation, add the spinner's
// turn, compute node transforms, then hand the pose to the palette and the next pass. Requires
// model_ and animator_, which update checks.
void ModelView::updateAnimatedModel(float dt) {
    // The previous frame's skinning finishes before the pose changes again.
    // While the pass still runs it reads this view's pose and the graph's model list and writes its
    // ranges: the frame leaves all three alone (the pose waits) and looks again next frame.
    bool passBusy = false;
    if (skinningPending_ && skinningGraph != nullptr) {
        passBusy = !skinningGraph->endFrame() && skinningGraph->passesRunning();
    }
    if (skinningPending_ && skinningGraph != nullptr && !passBusy) {
        skinningPending_ = false;
        const SkinnedVertexResource& done = skinningGraph->skinnedVertices();
        skinnedParts = 0;
        skinnedVertices = 0;
        skinnedGpuBytes = 0;
        for (const SkinnedPartRange& range : done.ranges) {
            // Counts the ranges that belong to this view's instance and hold data; the byte total
            // takes in those with a buffer.
            if (range.model == &skinning_ && range.bytes != 0) {
                ++skinnedParts;
                if (range.buffer != nullptr) skinnedGpuBytes += range.bytes;
                skinnedVertices += range.part < skinning_.parts.size() ? skinning_.parts[range.part].positions.size() : 0;
            }
        }
    }
    animator_->update(dt);
    if (!spinnerNodeName.isEmpty()) {
        spinTime += dt;
        if (RuntimeNode* spinner = model_->findNode(spinnerNodeName);
            spinner != nullptr && spinner->transformIndex >= 0 && static_cast<size_t>(spinner->transformIndex) < model_->transforms.size()) {
            NodeTransform& record = spinner->transform();
            const float radians = spinnerDegrees(spinTime) * 3.14159265f / 180.0f;
            const Quaternion turn{0.0f, std::sin(radians / 2.0f), 0.0f, std::cos(radians / 2.0f)};
            // The angle is the whole turn since the start, not a step: it replaces the last turn.
            const Quaternion& now = record.rotation;
            // If the rotation is exactly what was written last frame, the animation has not
            // touched the node and the old base still holds. Otherwise the animation has set a new
            // one, which becomes the base. Without this test the turn of the previous frame would
            // be taken for the base and the angle would add up.
            const bool untouched = spinnerHeld_ && now.x == spinnerLeft_.x && now.y == spinnerLeft_.y &&
                                   now.z == spinnerLeft_.z && now.w == spinnerLeft_.w;
            if (!untouched) spinnerBase_ = now;
            record.setRotation(Quaternion::multiply(spinnerBase_, turn));
            spinnerLeft_ = record.rotation;
            spinnerHeld_ = true;
        }
    }
    // Runs after the spinner has changed its local rotation, so that the turn reaches the node's
    // world matrix and the skinning in the same frame.
    model_->updateTransforms();
    const bool gpuPalette = paletteDevice != nullptr && gpuSkinningEnabled() && !skinning_.parts.empty();
    const bool cpuPass = skinningGraph != nullptr && !skinning_.parts.empty();
    // One pose a frame for both the palette and the pass.
    if ((gpuPalette || cpuPass) && !passBusy) updateSkinningView(skinning_, *model_);
    if (gpuPalette) {
        writeJointPalette();
    }
    if (cpuPass && !passBusy) {
        std::vector<const ModelInstance*>& listed = skinningGraph->models();
        // The graph now holds the address of this view's instance, which is why the destructor
        // waits for the pass and takes the entry out.
        listed.assign(1, &skinning_);
        skinningPending_ = skinningGraph->beginFrame();
    }
    const int chosen = chooseClipBinding();
    // currentClip and its change counter move only when a different clip wins; with no choice the
    // last clip stays.
    if (chosen >= 0 && clipBindings[size_t(chosen)].clip != currentClip) {
        currentClip = clipBindings[size_t(chosen)].clip;
        ++clipChanges;
    }
}

ModelView::~ModelView() {
    // The node leaves its scene while the view it names is still whole.
    if (node.isAttached()) {
        node.onRemovedFromScene();
    }
    if (node.view == this) {
        node.view = nullptr;
    }
    if (skinningPending_ && skinningGraph != nullptr) {
        // The pass may still use this model: it is kept whole until the pass is done.
        skinningGraph->finishFrame();
        std::vector<const ModelInstance*>& listed = skinningGraph->models();
        listed.erase(std::remove(listed.begin(), listed.end(), &skinning_), listed.end());
    }
}

// The clock moves first, then the model, and the queued animation is looked at last, so it starts
// at time 0 and takes its first step in the next frame. Raising the update counter before the
// model step gives the palette a new frame number.
void ModelView::update(float dt) {
    clock.advance(dt);
    ++updates;
    if (animator_ != nullptr && model_ != nullptr) {
        updateAnimatedModel(dt);
    }
    // A clock that does not loop is held at its length, so the end test is met on the frame that
    // reaches it. The queued animation then loops; it is cleared first, so the change happens
    // once.
    if (nextAnimation >= 0 && !clock.loops && clock.length > 0.0f && clock.time >= clock.length) {
        animation = nextAnimation;
        nextAnimation = -1;
        clock.time = 0.0f;
        clock.loops = true;
    }
}

// Starts an animation from the beginning, to play once; next, if not negative, follows and loops.
// A negative id is refused with no change. An id without a layer in the mixer still sets the
// view's own clock and fields and returns true, but the mixer is left alone.
bool ModelView::setAnimation(int id, int next, bool withEffect, float fade) {
    if (id < 0) {
        return false;
    }
    animation = id;
    nextAnimation = next < 0 ? -1 : next;
    // A fade time that is not finite becomes -1, the same value playAnimation passes when it asks
    // for no particular fade.
    fadeTime = std::isfinite(fade) ? fade : -1.0f;
    if (AnimationMixer* m = mixer(); m != nullptr && m->findLayer(id) != nullptr) {
        m->crossFadeTo(id, fadeTime);
        m->currentAnimationId = id;
        m->queuedAnimationId = nextAnimation;
        m->queuedFadeTime = fadeTime;
    }
    clock.time = 0.0f;
    clock.loops = false;
    if (withEffect) {
        ++effectStarts;
    }
    return true;
}

// The views list owns the scene view and sceneView_ just marks which entry it is. Replacing it
// destroys the old one, and null removes it without a successor. The mark is what keeps
// setAnimation and playAnimation away from it.
void ModelViewport::setSceneView(std::unique_ptr<ModelView> scene) {
    if (sceneView_ != nullptr) {
        const ModelView* old = sceneView_;
        views.erase(std::remove_if(views.begin(), views.end(),
                                   [old](const std::unique_ptr<ModelView>& view) { return view.get() == old; }),
                    views.end());
        sceneView_ = nullptr;
    }
    if (scene != nullptr) {
        sceneView_ = scene.get();
        views.push_back(std::move(scene));
    }
}

int ModelViewport::setAnimation(int id, int frame, float blend) {
    int started = 0;
    for (const std::unique_ptr<ModelView>& view : views) {
        // The frame argument is passed on as the animation to follow, not as a starting point: the
        // view's clock starts at 0 either way. The result counts the views that accepted the id.
        if (view != nullptr && view.get() != sceneView_ && view->setAnimation(id, frame, true, blend)) {
            ++started;
        }
    }
    return started;
}

int ModelViewport::playAnimation(int id, float timeFactor) {
    int started = 0;
    for (const std::unique_ptr<ModelView>& view : views) {
        if (view != nullptr && view.get() != sceneView_ && view->setAnimation(id, -1, false, -1.0f)) {
            // Set after the animation has started, since setAnimation does not touch the speed. A
            // factor that is not finite becomes 0, which stops the clock.
            view->clock.speed = std::isfinite(timeFactor) ? timeFactor : 0.0f;
            ++started;
        }
    }
    return started;
}

// A flag other than 0 fixes the camera to the given matrices; 0 gives it back to its own orbit
// settings. The matrices are stored because prepareFrame overwrites the camera's projection with a
// cropped one and needs the full one again next time.
void ModelViewport::setCamera(const Matrix4& projection, const Matrix4& view, int flag) {
    cameraFlag_ = flag;
    fixedProjection_ = projection;
    fixedView_ = view;
    if (flag == 0) {
        camera->update();
        return;
    }
    camera->projection = projection;
    camera->inverseProjection = projection.inverted();
    camera->view = view;
    camera->inverseView = view.inverted();
    camera->updateFrustum();
}

// Without an attachment the holder stands on its own transform; with one it takes the matrix of
// the bone, or identity when the index is outside the bone list.
Matrix4 ModelHolder::baseTransform() const {
    if (attachment == nullptr) {
        return localTransform;
    }
    Matrix4 base = boneIndex >= 0 && static_cast<size_t>(boneIndex) < attachment->bones.size()
                       ? attachment->bones[static_cast<size_t>(boneIndex)]
                       : Matrix4::identity();
    if (mirror) {
        Matrix4 flip;
        // Applied on the right, this negates the first column, so the model is mirrored in the
        // bone's own space and its position stays.
        flip.m[0] = -1.0f;
        base.multiply(flip); // the bone's x axis mirrored
    }
    return base;
}

void ModelHolder::update(float dt) {
    for (const std::unique_ptr<ModelView>& view : views) {
        if (view != nullptr && view->active) {
            view->update(dt);
        }
    }
    for (const ScreenAnchor& anchor : anchors) {
        if (!anchor.moveTarget) {
            continue;
        }
        // Uses the viewProjection already stored on the holder. The point is then brought to the
        // target's units with y pointing the other way: (150, -600, 90) becomes (0.5, 2, 0.5).
        const Vector3 p = viewProjection.transformPoint(anchor.position);
        anchor.moveTarget(p.x / 300.0f, -p.y / 300.0f, p.z / 300.0f / 0.6f);
    }
    // Timed effects count whole milliseconds and the fraction is dropped: a step of 0.0167 seconds
    // counts as 16.
    const int milliseconds = static_cast<int>(dt * 1000.0f);
    // An effect that reports its end is erased and the next one moves into its index, so i
    // advances only when the entry stays. The loop over the effect lists works in the same way.
    for (size_t i = 0; i < timedEffects.size();) {
        if (timedEffects[i] == nullptr || timedEffects[i]->advanceMs(milliseconds)) {
            timedEffects.erase(timedEffects.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    for (std::vector<std::unique_ptr<HolderEffect>>& list : effects) {
        for (size_t i = 0; i < list.size();) {
            if (list[i] == nullptr || list[i]->advance(dt)) {
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            } else {
                ++i;
            }
        }
    }
    if (attachment != nullptr) {
        attachment->clock.advance(dt);
    }
    // The base comes first and the offset and extra transforms act inside its space. The result
    // goes straight into the node's transform and inverse, not through its local fields.
    Matrix4 transform = baseTransform();
    transform.multiply(offsetTransform);
    transform.multiply(extraTransform);
    node.transform = transform;
    node.inverseTransform = transform;
    node.inverseTransform.invertAffine();
    updateOffscreenImages(dt);
}

void ModelHolder::updateOffscreenImages(float dt) {
    for (const std::unique_ptr<HolderImage>& image : images) {
        if (image != nullptr) {
            image->update(dt);
        }
    }
}

ModelViewport::ModelViewport() : camera(std::make_unique<OrbitCamera>(512.0f, 512.0f, 0.0f, 0.0f)) {
    // The part of the view between the ground and a model's height casts and receives the shadow.
    shadow.viewCamera = camera.get();
    shadow.shadowBoundsMin = {-1000.0f, -1000.0f, 0.0f};
    shadow.shadowBoundsMax = {1000.0f, 1000.0f, 300.0f};
    shadow.lightDirection = {0.3f, 0.2f, -1.0f};
    shadow.shadowFitMode = 3;
}

void ModelViewport::setViewportSize(float width, float height) {
    // Refuses a zero, negative or NaN size and keeps the last good one, since the camera's aspect
    // is taken from these numbers.
    if (!(width > 0.0f) || !(height > 0.0f)) {
        return;
    }
    camera->viewportWidth = width;
    camera->viewportHeight = height;
    camera->update();
}

void ModelViewport::update(float dt) {
    if (cameraFlag_ == 0) {
        camera->updateGestures(dt); // a fixed camera is not moved by gestures
    }
    fitShadowToView(shadow);
    ModelHolder::update(dt);
    // Runs after the holder has updated its views, so the effects go to where the parts are in
    // this frame.
    updateFollowedEffects();
}

String partEffectName(const String& partName, const char* marker) {
    const int at = partName.indexOf(marker);
    if (at < 0) return String();
    // The name starts eight characters after the beginning of the marker. The start is capped at
    // the text's length: with the marker at 5 in a text of 10 characters, min(13, 10) gives an
    // empty name, which the caller skips.
    return partName.substring(std::min(at + 8, partName.getCharacterCount()));
}

// Starts an effect for each part whose name carries the marker and returns how many the host
// accepted. Effects on an animated view are also remembered, because their part moves; on a still
// view they stay where they were spawned.
size_t ModelViewport::attachPartEffects(SceneNode& node) {
    if (effectHost == nullptr || node.view == nullptr || node.view->resource == nullptr) return 0;
    ModelView& view = *node.view;
    size_t spawned = 0;
    for (const auto& part : view.resource->parts()) {
        if (part == nullptr || part->name.indexOf(kViewportPartEffectMarker) < 0) continue;
        const String name = partEffectName(part->name, kViewportPartEffectMarker);
        if (name.isEmpty()) continue; // no effect row has an empty name
        const Matrix4 m = partWorldMatrix(node, *part, 0.0f, 0.0f, 0.0f);
        // Spawning takes whole units with y negated and height divided by 0.6. Moving an effect
        // later uses the same axes but divides by 300 as well, so the two calls must not share
        // their numbers.
        void* effect = effectHost->spawnNamedEffect(name, static_cast<int32_t>(m.m[12]), static_cast<int32_t>(-m.m[13]),
                                                    static_cast<int32_t>(m.m[14] / 0.6f));
        if (effect == nullptr) continue;
        ++spawned;
        if (view.isAnimated()) followedEffects.push_back({&node, part.get(), effect});
    }
    return spawned;
}

void ModelViewport::updateFollowedEffects() {
    if (effectHost == nullptr) return;
    // An entry whose node no longer belongs to one of the viewport's views went with its model.
    const auto live = [this](const SceneNode* node) {
        return std::any_of(views.begin(), views.end(), [node](const auto& v) { return v != nullptr && &v->node == node; });
    };
    // This has to come before the loop below. The test compares the node's address and does not
    // read through it, because the node may already be gone. Dropping an entry ends the following;
    // the effect itself is not told.
    followedEffects.erase(std::remove_if(followedEffects.begin(), followedEffects.end(),
                                         [&](const FollowedEffect& e) { return !live(e.node); }),
                          followedEffects.end());
    for (const FollowedEffect& entry : followedEffects) {
        const Matrix4 m = partWorldMatrix(*entry.node, *entry.part, 0.0f, 0.0f, 0.0f);
        effectHost->moveEffect(entry.effect, {m.m[12] / 300.0f, m.m[13] / -300.0f, m.m[14] / 300.0f / 0.6f});
    }
}

} // namespace ql

namespace ql {

// Narrows a projection to a clip rectangle inside the full picture, so that the clip fills the
// whole output. For a picture from 0 to 800 and a clip from 0 to 400 the scale is 2 and the shift
// (400 + 0) / 400 = 1, which takes the left half, -1 to 0, to -1 to 1. An empty clip returns the
// projection unchanged.
Matrix4 ModelViewport::clippedProjection(const Matrix4& base, float left, float top, float right, float bottom,
                                         int clipLeft, int clipTop, int clipRight, int clipBottom) {
    const float fullW = right - left;
    const float fullH = bottom - top;
    const float w = static_cast<float>(clipRight - clipLeft);
    const float h = static_cast<float>(clipBottom - clipTop);
    if (!(w > 0.0f) || !(h > 0.0f)) {
        return base;
    }
    Matrix4 crop;
    crop.m[0] = fullW / w;
    crop.m[5] = fullH / h;
    crop.m[12] = ((fullW - w) + 2.0f * (left - static_cast<float>(clipLeft))) / w;
    crop.m[13] = ((fullH - h) + 2.0f * (top - static_cast<float>(clipTop))) / h;
    return crop * base;
}

Matrix4 ModelViewport::shadowTextureMatrix(const Matrix4& lightViewProjection) {
    // Halving and then adding 0.5 turns light clip coordinates from -1..1 into 0..1, the range in
    // which a texture is read.
    return Matrix4::fromTranslation(0.5f, 0.5f, 0.5f) * Matrix4::fromUniformScale(0.5f) * lightViewProjection;
}

namespace {
Vector3 modelViewportUnitOrZero(float x, float y, float z) {
    const float length = std::sqrt(x * x + y * y + z * z);
    if (!(length > 0.0f)) {
        return {};
    }
    return {x / length, y / length, z / length};
}
} // namespace

// Sets up camera, billboard axes and shadow for one picture and returns whether the shadow pass
// has to be drawn now. The full projection is established first and cropped afterwards, because
// the crop depends on the whole picture's size.
bool ModelViewport::prepareFrame(float left, float top, float right, float bottom, int clipLeft, int clipTop,
                                 int clipRight, int clipBottom) {
    const float fullW = right - left;
    const float fullH = bottom - top;
    // The base projection follows the camera at the whole picture's aspect; a fixed camera keeps its own.
    if (cameraFlag_ != 0) {
        camera->viewportWidth = fullW > 0.0f ? fullW : camera->viewportWidth;
        camera->viewportHeight = fullH > 0.0f ? fullH : camera->viewportHeight;
        // The camera still holds the cropped projection of the previous call. Starting again from
        // the stored matrix keeps the crops from multiplying; the orbit camera gets the same from
        // its update.
        camera->projection = fixedProjection_;
        camera->view = fixedView_;
        camera->inverseView = fixedView_.inverted();
    } else if (fullW > 0.0f && fullH > 0.0f) {
        camera->viewportWidth = fullW;
        camera->viewportHeight = fullH;
        camera->update();
    }
    projection = camera->projection;
    if (modelCameras != nullptr) {
        if (modelCameraIndex < modelCameras->size() && (*modelCameras)[modelCameraIndex] != nullptr) {
            projection = (*modelCameras)[modelCameraIndex]->projection(fullH > 0.0f ? fullW / fullH : 1.0f);
        } else if (!reportedCameraIndex_) {
            // Reported once, as this runs for each picture; the camera's own projection stays in
            // use.
            reportedCameraIndex_ = true;
            char line[128];
            std::snprintf(line, sizeof line, "model viewport: camera %u of a model with %zu camera(s); its own kept",
                          modelCameraIndex, modelCameras->size());
            warningLog(line);
        }
    }
    const float w = static_cast<float>(clipRight - clipLeft);
    const float h = static_cast<float>(clipBottom - clipTop);
    if (w > 0.0f && h > 0.0f) {
        // From here on the camera describes the clip rectangle, so its frustum and inverse match
        // what is really drawn.
        camera->viewportWidth = w;
        camera->viewportHeight = h;
    }
    camera->projection =
        clippedProjection(projection, left, top, right, bottom, clipLeft, clipTop, clipRight, clipBottom);
    camera->inverseProjection = camera->projection.inverted();
    camera->updateFrustum();

    const Matrix4& v = camera->view;
    // The rows of the view matrix are the camera's axes in world space, so a card spanned by them
    // faces the viewer. Up is negated, and both have the same fixed length.
    billboardRight = modelViewportUnitOrZero(v.m[0], v.m[4], v.m[8]) * kBillboardAxisLength;
    billboardUp = modelViewportUnitOrZero(v.m[1], v.m[5], v.m[9]) * -kBillboardAxisLength;

    if (shadowMode == 0) {
        return false;
    }
    // The bounds are measured once and kept until the flag is cleared elsewhere, so a change to
    // what casts needs shadowBoundsValid reset to be seen.
    if (!shadowBoundsValid) {
        // The box of what casts: the views without skinning (skinned ones move out of their rest box).
        Box3 box = Box3::empty();
        for (const std::unique_ptr<ModelView>& view : views) {
            if (view == nullptr || view->animatedModel() != nullptr || !view->node.localBounds.isValid()) {
                continue;
            }
            view->node.localBounds.extendByTransformedBox(view->node.worldMatrix, box);
        }
        // An empty box has its minimum above its maximum, meaning that no view contributed; a cube
        // of 10 units each way stands in so that the shadow has something to fit.
        if (box.minX > box.maxX) {
            box = Box3::fromCorners({-10.0f, -10.0f, -10.0f}, {10.0f, 10.0f, 10.0f});
        }
        shadowBoundsMin = box.minimum();
        shadowBoundsMax = box.maximum();
        shadowBoundsValid = true;
        if (shadow.shadowFitMode != 3) {
            // The box fit covers what casts; the frustum fit keeps its height slab.
            shadow.shadowBoundsMin = shadowBoundsMin;
            shadow.shadowBoundsMax = shadowBoundsMax;
        }
    }
    const bool due = shadowPassDue();
    if (due) {
        shadow.viewCamera = camera.get();
        // The light matrix is fitted again only when the pass is due. Otherwise shadowMatrix keeps
        // the value the last shadow map was drawn with, so that lookups still match that map.
        fitShadowToView(shadow);
        shadowMatrix = shadow.lightViewProjection;
    }
    shadowTexture = shadowTextureMatrix(shadowMatrix);
    return due;
}

std::vector<const ModelView*> ModelViewport::shadowCasters() const {
    std::vector<const ModelView*> casters;
    // Mode 1 draws still, visible views alone. In other modes a drawn view casts even when it is
    // not visible, and animated ones are included. The returned pointers hold as long as the views
    // list is unchanged.
    const bool staticOnly = shadowMode == 1;
    for (const std::unique_ptr<ModelView>& view : views) {
        if (view == nullptr || (view->node.flags & SceneNode::kDrawn) == 0) {
            continue;
        }
        if (staticOnly && (!view->node.isVisible() || view->animatedModel() != nullptr)) {
            continue;
        }
        casters.push_back(view.get());
    }
    return casters;
}

// Gives the card's edge in whole pixels, rounded up. Size 64 at scale 1.5 is 96; in mode 1 at
// distance 40 that becomes 2.4 and so 3 pixels. A result that is not positive or not finite gives
// 0.
int ModelViewport::cardPixelSize(float cardSize, float drawScale, uint32_t sizeMode, float distance) {
    float size = cardSize * drawScale;
    if (sizeMode == 1) {
        // A model at the camera has no card size: it is hidden rather than divided by zero.
        if (!(distance > 0.0f)) {
            return 0;
        }
        size /= distance;
    }
    if (!std::isfinite(size) || !(size > 0.0f)) {
        return 0;
    }
    // The cap comes before the conversion, because a float too large for an int has no defined
    // result.
    return static_cast<int>(std::min(std::ceil(size), 16384.0f));
}

// Gathers the clip images behind the materials of the parts and keeps the list until
// clipTexturesStale is set again. An image shared by several materials is listed once, so it is
// drawn once per pass. The pointers are borrowed from the materials' image sources.
const std::vector<ClipTextureImage*>& ModelView::collectClipTextures() {
    if (!clipTexturesStale) {
        return clipTextures;
    }
    clipTextures.clear();
    std::vector<ClipTextureImage*> found;
    for (size_t i = 0; i < drawList.parts.size(); ++i) {
        const DrawListPart& part = drawList.parts[i];
        if (!part.mesh) {
            continue;
        }
        Material* const* materials = drawList.getMaterials(i);
        for (size_t m = 0; m < subMeshCount(*part.mesh); ++m) {
            // Material slots given by the draw list win over the mesh's own, as in drawing, so the
            // images found are those of the materials in use.
            const Material* material = materials != nullptr ? materials[m] : ModelDrawList::groupMaterial(*part.mesh, m);
            if (material == nullptr || material->imageSource == nullptr) {
                continue;
            }
            found.clear();
            material->imageSource->addClipImages(found);
            for (ClipTextureImage* image : found) {
                if (image != nullptr && std::find(clipTextures.begin(), clipTextures.end(), image) == clipTextures.end()) {
                    clipTextures.push_back(image);
                }
            }
        }
    }
    clipTexturesStale = false;
    return clipTextures;
}

size_t ModelView::renderClipTextures() {
    const std::vector<ClipTextureImage*>& sources = collectClipTextures();
    for (ClipTextureImage* image : sources) {
        image->prepareForDrawing();
    }
    return sources.size();
}

// Changes the part's place in the model. The matrices already derived from it follow when they are
// next computed, by refreshPartMatrices or by drawing. An index past the last part is refused with
// false.
bool ModelView::setMeshTransform(size_t index, const Matrix4& matrix) {
    if (index >= drawList.parts.size()) {
        return false;
    }
    drawList.parts[index].matrix = matrix;
    return true;
}

} // namespace ql
