/*
 * Keeps a scene's pass records and turns them into layers, converts points between screen and
 * world through the camera, and places the nodes' overlay sprites on the screen. Passes are
 * appended first and take effect in finalizePasses, which hands each record to applyPass; the
 * derived scenes' constructors call it once their own members exist. updateCameraMatrices has to
 * run before updateSpriteSceneUniforms and placeOverlays, which read the matrices and the ground
 * width it stores. The rest is a queue that holds resources until it is destroyed, and two global
 * slots for scene factories.
 */
#include "scene3d/ScenePasses.h"

#include <cmath>

#include "core/Log.h"
#include "render/DrawList.h"
#include "scene3d/Camera.h"
#include "scene3d/Scene.h"

namespace ql {

namespace {

PassRecord scenePassRecord(int32_t id, int32_t kind, const std::array<std::array<int32_t, 4>, 2>* extra, float depthNear,
                           float depthFar) {
    PassRecord record;
    record.id = id;
    record.kind = kind;
    record.hasExtra = extra != nullptr;
    if (extra != nullptr) record.extra = *extra;
    record.depthNear = depthNear;
    record.depthFar = depthFar;
    return record;
}

// The slot is built on the first call, so it can be used during static initialization too; the
// reference lets the setter replace its content.
std::unique_ptr<SceneFactory>& sceneFactorySlot() {
    static std::unique_ptr<SceneFactory> slot;
    return slot;
}

std::unique_ptr<SceneFactory>& secondarySceneFactorySlot() {
    static std::unique_ptr<SceneFactory> slot;
    return slot;
}

} // namespace

// The insets are divided by the content scale and the result is cut to a whole number before it is
// subtracted: width 400 with side insets 45 and 0 at scale 2 gives 400 - 22 = 378. A scale of 0
// becomes 0.1 so that nothing is divided by zero.
void SceneScreen::usableSize(float& w, float& h) const {
    const float s = contentScale != 0.0f ? contentScale : 0.1f;
    w = width - static_cast<float>(static_cast<int>((insets[0] + insets[2]) / s));
    h = height - static_cast<float>(static_cast<int>((insets[1] + insets[3]) / s));
}

Scene::Scene(int32_t layerChildCapacity, int32_t overlayLayerCount, int32_t index, int32_t sceneKind) {
    kind = sceneKind;
    reset();
    sceneLayerIndex = index;
    const size_t count = static_cast<size_t>(std::max(overlayLayerCount, 0));
    layerValues.assign(count, 0);
    overlayLayers.assign(count, nullptr);
    // Children are held in a growing list: the capacity (16 bits) is only a hint.
    static_cast<void>(static_cast<uint16_t>(layerChildCapacity));
    for (size_t i = 0; i < count; ++i) {
        // The scene layer's slot stays null for a derived class to fill. With three layers and
        // index 1 the slots are sprite, null, sprite, and ownedLayers_ holds two, so its positions
        // do not match the slots. An index outside the range leaves no gap.
        if (static_cast<int32_t>(i) == sceneLayerIndex) continue;
        ownedLayers_.push_back(std::make_unique<Sprite>());
        overlayLayers[i] = ownedLayers_.back().get();
    }
    // The passes are only recorded here: a virtual call made in this constructor would not reach a
    // derived class's override.
    addDefaultPasses();
}

void Scene::addDefaultPasses() {
    addPass(0, true, false, 1, 0, nullptr, 0.0f, 1.0f);
    addPass(0, true, true, 1, 0, nullptr, 0.0f, 1.0f);
    addSpriteLayerPass(0, false, false, -1, nullptr, 0.0f, 1.0f);
}

Scene::~Scene() {
    // Nodes that outlive the scene forget it, so that their own end does not reach back into it.
    for (SceneNode* node : nodes) {
        if (node != nullptr) {
            node->setAttachedFlag(false);
            node->scene = nullptr;
        }
    }
    spriteScene.reset();
    // A slot may hold a sprite that this class does not own. A derived class must null that slot
    // before its sprite is deleted, or this loop would reach a dead object.
    for (Sprite* layer : overlayLayers) {
        if (layer != nullptr) layer->removeAllChildren();
    }
    ownedLayers_.clear();
    pending.clear();
    nodes.clear();
    reset();
}

// The record is stored in either case. Finalizing leaves the flag set, so later additions are
// reported too, until clearPasses lowers it.
void Scene::appendPass(const PassRecord& record) {
    if (passesFinalized) {
        reportError("scene: a pass added after the passes were finalized takes effect at the next finalize", true);
    }
    passes.push_back(record);
}

void Scene::addPass(int32_t id, bool flagA, bool flagB, int32_t valueA, int32_t valueB,
                    const std::array<std::array<int32_t, 4>, 2>* extra, float depthNear, float depthFar) {
    PassRecord record = scenePassRecord(id, 0, extra, depthNear, depthFar);
    record.flagA = flagA;
    record.flagB = flagB;
    record.valueA = valueA;
    record.valueB = valueB;
    appendPass(record);
}

// The id of such a record is a sprite layer number: finalizePasses sizes the sprite scene by the
// largest one.
void Scene::addSpriteLayerPass(int32_t id, bool flagA, bool enable, int32_t target,
                               const std::array<std::array<int32_t, 4>, 2>* extra, float depthNear, float depthFar) {
    PassRecord record = scenePassRecord(id, 1, extra, depthNear, depthFar);
    record.flagA = flagA;
    record.enable = enable;
    record.target = target;
    appendPass(record);
}

void Scene::clearPasses() {
    passes.clear();
    clearPending();
    passesFinalized = false;
}

void Scene::clearPending() {
    while (!pending.empty()) pending.pop_back();
}

// Can be run again: the sprite scene is made anew, while existing layers are kept and only unknown
// ids get one. The largest sprite layer is found in a loop of its own because the sprite scene
// must exist before the first record is applied. The default passes, all with id 0, give one
// SceneLayer and a SpriteScene of 1.
void Scene::finalizePasses() {
    clearPending();
    maxSpriteLayer = 0;
    for (const PassRecord& record : passes) {
        if (record.kind == 1) maxSpriteLayer = std::max(maxSpriteLayer, record.id);
    }
    spriteScene = std::make_unique<SpriteScene>(maxSpriteLayer + 1);
    for (const PassRecord& record : passes) {
        if (record.kind == 0) {
            bool known = false;
            for (const auto& layer : layers) known = known || layer->id == record.id;
            if (!known) {
                layers.push_back(std::make_unique<SceneLayer>());
                layers.back()->id = record.id;
            }
        }
        applyPass(record);
    }
    passesFinalized = true;
}

// Besides copying the matrices, this measures the ground distance between the left and right
// screen edges at half height: hits at (2, 3) and (14, 8) give sqrt(144 + 25) = 13. If either edge
// misses the ground the width is 0, which stops placeOverlay from scaling. Without a camera the
// earlier values stay.
void Scene::updateCameraMatrices() {
    if (camera == nullptr) {
        reportError("scene: the camera matrices were asked for without a camera", true);
        return;
    }
    viewMatrix = camera->view;
    projectionMatrix = camera->projection;
    float w = 0.0f, h = 0.0f;
    screen.usableSize(w, h);
    float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
    if (screenToGroundInto(x0, y0, 0.0f, h / 2.0f, 0.0f) && screenToGroundInto(x1, y1, w, h / 2.0f, 0.0f)) {
        visibleGroundWidth = std::sqrt((x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0));
    } else {
        visibleGroundWidth = 0.0f;
    }
}

// x and y are written only on success, so a caller's starting values survive a miss.
bool Scene::screenToGroundInto(float& x, float& y, float px, float py, float height) const {
    float gx = 0.0f, gy = 0.0f;
    if (camera == nullptr || !camera->screenToGround(gx, gy, px, py, height)) return false;
    x = gx;
    y = gy;
    return true;
}

// A miss is reported and gives (0, 0); use screenToGroundInto where that must be told from a real
// hit at the origin.
std::array<float, 2> Scene::screenToGround(float px, float py, float height) const {
    std::array<float, 2> point{0.0f, 0.0f};
    if (!screenToGroundInto(point[0], point[1], px, py, height)) {
        reportError(String::format("scene: no ground point under the pixel (%.1f, %.1f)%s", static_cast<double>(px),
                                   static_cast<double>(py), camera == nullptr ? " without a camera" : ""));
    }
    return point;
}

bool Scene::worldToScreenInto(float& x, float& y, float wx, float wy, float wz) const {
    float sx = 0.0f, sy = 0.0f;
    if (camera == nullptr || !camera->worldToScreen(sx, sy, wx, wy, wz)) return false;
    x = sx;
    y = sy;
    return true;
}

// Unlike screenToGround, a failure is silent here and gives (0, 0).
std::array<float, 2> Scene::worldToScreen(float wx, float wy, float wz) const {
    std::array<float, 2> pixel{0.0f, 0.0f};
    worldToScreenInto(pixel[0], pixel[1], wx, wy, wz);
    return pixel;
}

void Scene::updateSpriteSceneUniforms() {
    if (spriteScene == nullptr) spriteScene = std::make_unique<SpriteScene>(maxSpriteLayer + 1);
    SpriteSceneUniforms& u = spriteScene->uniforms;
    u.projection = projectionMatrix;
    u.viewProjection = projectionMatrix * viewMatrix;
    u.view = viewMatrix;
    u.billboardScale = {1.0f, 1.0f, 1.0f};
    const float* v = viewMatrix.m;
    // The matrix is stored column by column, so elements 0, 4, 8 are its first row, the camera's
    // right axis in world space, and the negated second row points down. An identity view gives
    // right (1, 0, 0) and down (0, -1, 0).
    u.billboardRight = {v[0], v[4], v[8]};
    u.billboardDown = {-v[1], -v[5], -v[9]};
    u.fadeStart = -1.0f;
    u.fadeRange = 0.0f;
    u.up = {0.0f, 1.0f, 0.0f};
    u.reserved = 0.0f;
}

void Scene::placeOverlays() {
    for (SceneNode* node : overlayNodes) {
        if (node != nullptr) placeOverlay(*node);
    }
}

void Scene::placeOverlay(SceneNode& node) {
    SceneOverlaySprite* sprite = node.overlaySprite.get();
    if (sprite == nullptr || sprite->getNumChildren() == 0) return;
    // The sprite carries the screen position, so the object starts from the origin; an offset of
    // its own would be added to it.
    if (node.overlayObject != nullptr) node.overlayObject->setPosition(0.0f, 0.0f);
    const float* m = node.worldMatrix.m;
    // Elements 12 to 14 are the node's translation. Each pivot cell adds half a unit along the
    // world axis, whatever the node's rotation: 3 cells move the point by 1.5.
    const float wy = m[13] + static_cast<float>(node.pivotCellsY) * 0.5f;
    float sx = 0.0f, sy = 0.0f;
    if (camera != nullptr) {
        // worldToScreen mirrors y itself under flipWorldY.
        camera->worldToScreen(sx, sy, m[12] + static_cast<float>(node.pivotCellsX) * 0.5f, wy, m[14]);
    }
    float uw = 0.0f, uh = 0.0f;
    screen.usableSize(uw, uh);
    float x = sx, y = sy;
    sprite->clampOffsetX = 0.0f;
    sprite->clampOffsetY = 0.0f;
    // Clamping shortens the vector from the screen centre to the point, so the sprite slides
    // toward the centre along its own line. With a usable 400 x 300, a point at (390, 188) and a
    // right bound of 20, the vector (190, 38) is scaled by 180 / 190 to (180, 36): the sprite goes
    // to (380, 186) and the clamp offset is (-10, -2).
    if (sprite->clamp) {
        const float hx = uw / 2.0f, hy = uh / 2.0f;
        float vx = sx - hx, vy = sy - hy;
        const QuadRect b = sprite->hasOwnBounds ? sprite->ownBounds : sprite->getBounds();
        auto scaleBy = [&](float k) {
            if (std::isfinite(k)) {
                vx *= k;
                vy *= k;
            }
        };
        // Each test sees the vector as the earlier ones left it. A zero component is passed over,
        // since scaling cannot move it and the division would fail.
        if (vx + b.right > hx && vx != 0.0f) scaleBy((hx - b.right) / vx);
        if (vy + b.bottom > hy && vy != 0.0f) scaleBy((hy - b.bottom) / vy);
        if (vx + b.left < -hx && vx != 0.0f) scaleBy((-hx - b.left) / vx);
        if (vy + b.top < -hy && vy != 0.0f) scaleBy((-hy - b.top) / vy);
        x = hx + vx;
        y = hy + vy;
        sprite->clampOffsetX = x - sx;
        sprite->clampOffsetY = y - sy;
    }
    sprite->setPosition(x, y);
    // The scale shrinks as more ground comes into view: a short side of 450 with a ground width of
    // 10 gives 450 / 45 / 10 = 1, and a width of 20 gives 0.5. With mode 1 or an unknown width the
    // sprite keeps the scale it has.
    if (node.overlayScaleMode != 1 && visibleGroundWidth > 0.0f) {
        const float side = static_cast<float>(std::min(static_cast<int>(uw), static_cast<int>(uh)));
        sprite->setScale(side / 45.0f / visibleGroundWidth);
    }
}

// The quick way lowers the flags and empties the lists without calling onRemovedFromScene, so
// whatever a node does there is left out.
void Scene::detachAll(bool quick) {
    if (quick) {
        for (SceneNode* node : nodes) {
            if (node != nullptr) node->setAttachedFlag(false);
        }
        clearNodeLists();
        return;
    }
    // The loop runs over a copy because a node being removed may take itself out of the list,
    // which would invalidate the iteration.
    const std::vector<SceneNode*> copy = nodes;
    for (SceneNode* node : copy) {
        if (node != nullptr) node->onRemovedFromScene();
    }
}

// Deleting an entry drops its hold on the resource. No thread may still push or count by now.
SceneReleaseQueue::~SceneReleaseQueue() {
    Entry* entry = head_.exchange(nullptr);
    while (entry != nullptr) {
        Entry* next = entry->next;
        delete entry;
        entry = next;
    }
}

// Puts the entry at the head, so pushing A and then B gives B, A. A failed exchange writes the
// current head into entry->next, which is why the loop needs no body. The release order makes the
// entry's fields visible to a reader that loads the head with acquire.
void SceneReleaseQueue::push(std::shared_ptr<void> resource) {
    auto* entry = new Entry{std::move(resource), head_.load(std::memory_order_relaxed)};
    while (!head_.compare_exchange_weak(entry->next, entry, std::memory_order_release, std::memory_order_relaxed)) {
    }
}

// Counts from the head as it was at the load; entries pushed during the walk go in front of it and
// are not seen.
size_t SceneReleaseQueue::size() const {
    size_t n = 0;
    for (const Entry* e = head_.load(std::memory_order_acquire); e != nullptr; e = e->next) ++n;
    return n;
}

SceneWithReleaseQueue::SceneWithReleaseQueue(int32_t layerChildCapacity, int32_t overlayLayerCount, int32_t index)
    : Scene(layerChildCapacity, overlayLayerCount, index, 1) {
    releaseQueue = std::make_unique<SceneReleaseQueue>();
    finalizePasses();
}

// The queue lets its resources go while the Scene part still exists; the base destructor runs
// after this.
SceneWithReleaseQueue::~SceneWithReleaseQueue() { releaseQueue.reset(); }

ViewportScene::ViewportScene(int32_t layerChildCapacity, int32_t overlayLayerCount, int32_t index)
    : Scene(layerChildCapacity, overlayLayerCount, index, 0) {
    drawParams = std::make_unique<ViewDrawState>();
    drawParams->reset();
    shadowDrawParams = std::make_unique<ViewDrawState>();
    shadowDrawParams->reset();
    sprite = std::make_unique<Sprite>();
    // With an index outside the layers the sprite still exists but stands in no slot.
    if (sceneLayerIndex >= 0 && static_cast<size_t>(sceneLayerIndex) < overlayLayers.size()) {
        overlayLayers[static_cast<size_t>(sceneLayerIndex)] = sprite.get();
    }
    finalizePasses();
}

// The slot is emptied first because the base destructor walks the overlay layers after this sprite
// is gone.
ViewportScene::~ViewportScene() {
    if (sceneLayerIndex >= 0 && static_cast<size_t>(sceneLayerIndex) < overlayLayers.size()) {
        overlayLayers[static_cast<size_t>(sceneLayerIndex)] = nullptr;
    }
    if (sprite) sprite->removeAllChildren();
    sprite.reset();
    drawParams.reset();
    shadowDrawParams.reset();
}

void ViewportScene::clearPasses() {
    Scene::clearPasses();
    appliedPasses.clear();
}

// Emptied before the base runs, as applyPass appends each record again; a second finalize would
// otherwise list them twice.
void ViewportScene::finalizePasses() {
    appliedPasses.clear();
    Scene::finalizePasses();
}

void ViewportScene::setSceneLayerVisible(bool visible) {
    if (sprite) sprite->setVisible(visible);
}

void ViewportScene::applyPass(const PassRecord& record) { appliedPasses.push_back(record); }

void ViewportScene::clearPending() {
    Scene::clearPending();
    layerDrawLists.clear();
}

std::unique_ptr<Scene> SceneFactory::createViewportScene(int32_t layerChildCapacity, int32_t layerCount, int32_t index) {
    return std::make_unique<ViewportScene>(layerChildCapacity, layerCount, index);
}

std::unique_ptr<Scene> SceneFactory::createSceneWithReleaseQueue(int32_t layerChildCapacity, int32_t layerCount,
                                                                 int32_t index) {
    return std::make_unique<SceneWithReleaseQueue>(layerChildCapacity, layerCount, index);
}

// A default factory is made when the slot is empty, so setting null brings the default back on the
// next call. Replacing the factory deletes the old one, and references taken earlier must not be
// used after that.
SceneFactory& getSceneFactory() {
    auto& slot = sceneFactorySlot();
    if (slot == nullptr) slot = std::make_unique<SceneFactory>();
    return *slot;
}

void setSceneFactory(std::unique_ptr<SceneFactory> factory) { sceneFactorySlot() = std::move(factory); }

// Unlike the main factory, this one is not made on demand: the result is null until one is set.
SceneFactory* getSecondarySceneFactory() { return secondarySceneFactorySlot().get(); }

void setSecondarySceneFactory(std::unique_ptr<SceneFactory> factory) { secondarySceneFactorySlot() = std::move(factory); }

} // namespace ql
