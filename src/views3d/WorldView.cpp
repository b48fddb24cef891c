#include "views3d/WorldView.h"

#include "render/ClipTextureImage.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

#include "core/Log.h"
#include "core/Task.h"
#include "effects/ParticleTextures.h"
#include "models/ModelResource.h"
#include "render/Mesh.h"
#include "scene3d/CombinedMesh.h"
#include "scene3d/SceneOffscreenPass.h"
#include "views3d/ModelCards.h"
#include "render/BatchRenderer.h"
#include "render/RenderContextStack.h"
#include "render/device/CommandBuffer.h"
#include "render/device/GpuResource.h"
#include "render/device/PipelineCache.h"
#include "render/device/RenderEncoder.h"
#include "render/device/ql3dContext.h"
#include "ui/DrawContext.h"
#include "ui/TextField.h"
#include "scene3d/ScenePasses.h"
#include "views3d/SpriteSceneEffects.h"
#include "views3d/VertexListSet.h"

namespace ql {

namespace {
// The order the layer tasks are posted in: the ground first, it is drawn first.
constexpr std::array<int, 5> kWorldLayerPostOrder = {3, 2, 1, 4, 0};

double worldMillisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Polls until the task is done or `ms` have passed since start; true when done.
bool worldPollTask(const Task& task, std::chrono::steady_clock::time_point start, int ms) {
    int spins = 0;
    while (!task.isDone()) {
        if (worldMillisecondsSince(start) >= ms) {
            return false;
        }
        if (++spins < 64) {
            std::this_thread::yield();
        } else {
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    }
    return true;
}
void worldReportLate(const char* name, double waitedMs, int budgetMs) {
    char line[160];
    std::snprintf(line, sizeof line, "world view: task %s late (done after %.1f ms, its budget %d ms)", name, waitedMs,
                  budgetMs);
    warningLog(line);
}
} // namespace

WorldTaskWait waitForWorldTask(const std::shared_ptr<Task>& task, const char* name, int budgetMs, int limitMs) {
    if (task == nullptr) {
        return WorldTaskWait::InTime;
    }
    const auto start = std::chrono::steady_clock::now();
    if (worldPollTask(*task, start, std::max(budgetMs, 0))) {
        return WorldTaskWait::InTime;
    }
    // Still queued: the pool is busy elsewhere, so the waiting thread does the work itself.
    task->run();
    if (task->isDone()) {
        if (task->wasRun()) {
            worldReportLate(name, worldMillisecondsSince(start), budgetMs);
        }
        return task->wasRun() ? WorldTaskWait::RunHere : WorldTaskWait::InTime;
    }
    if (worldPollTask(*task, start, std::max(limitMs, budgetMs))) {
        worldReportLate(name, worldMillisecondsSince(start), budgetMs);
        return WorldTaskWait::Late;
    }
    char line[160];
    std::snprintf(line, sizeof line, "world view: task %s still running after %d ms; its output is left out of this frame",
                  name, limitMs);
    warningLog(line);
    return WorldTaskWait::GivenUp;
}

WorldView::WorldView(float screenWidth, float screenHeight, bool mirrored, WorkerPool* pool)
    : camera(screenWidth, screenHeight), pool_(pool != nullptr ? pool : WorkerPool::getInstance()),
      mirrored_(mirrored) {
    for (auto& scene : scenes_) {
        scene = std::make_unique<Scene>();
        scene->camera = &camera;
    }
    cards_ = std::make_unique<WorldModelCards>(scenes_[kObjectScene].get(), scenes_[kCardScene].get());
    cards_->world = this;
    cards_->arenaMirrored = mirrored;
    direction_ = mirrored ? Vector3{1.0f, 1.0f, -3.0f} : Vector3{-1.0f, -1.0f, -3.0f};
    direction_.normalizeExact();
    shadow_.lightDirection = direction_;
    shadow_.shadowMapSize = {1024, 1024};
}

WorldView::~WorldView() {
    waitAll();
    // A task given up on still holds this view: its end is waited for (it was reported).
    for (const auto& task : layerTasks_) {
        if (task != nullptr) {
            task->wait();
        }
    }
    if (shadowTask_ != nullptr) {
        shadowTask_->wait();
    }
    // The cards leave the card layer, the object nodes theirs, while the layers still exist; the nodes the
    // cards show are not touched (their owners may have gone before the world).
    cards_.reset();
}

void WorldView::waitAll() {
    for (size_t i = 0; i < layerTasks_.size(); ++i) {
        if (layerTasks_[i] != nullptr &&
            waitForWorldTask(layerTasks_[i], "layer", taskBudgetMs, taskLimitMs) != WorldTaskWait::GivenUp) {
            layerTasks_[i].reset();
            if (lists_[i] != nullptr) {
                lists_[i]->clear(); // what it collected is for a frame that is not drawn
            }
        }
    }
    if (shadowTask_ != nullptr &&
        waitForWorldTask(shadowTask_, "shadow casters", taskBudgetMs, taskLimitMs) != WorldTaskWait::GivenUp) {
        shadowTask_.reset();
        if (shadowList_ != nullptr) {
            shadowList_->clear();
        }
    }
}

void WorldView::setMapSize(int width, int height) {
    // A size whose table would not fit an int index is refused as an empty map.
    const bool fits = width > 0 && height > 0 && static_cast<int64_t>(width) * height <= (1 << 24);
    mapWidth_ = fits ? width : 0;
    mapHeight_ = fits ? height : 0;
    tiles_.assign(static_cast<size_t>(mapWidth_) * static_cast<size_t>(mapHeight_), nullptr);
}

bool WorldView::setTileModel(int x, int y, SceneNode* node) {
    if (x < 0 || y < 0 || x >= mapWidth_ || y >= mapHeight_) {
        return false;
    }
    if (node != nullptr && modelEffect(node) == nullptr) {
        return false;
    }
    tiles_[static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(mapWidth_)] = node;
    return true;
}

SceneNode* WorldView::tileModel(int x, int y) const {
    if (x < 0 || y < 0 || x >= mapWidth_ || y >= mapHeight_) {
        return nullptr;
    }
    return tiles_[static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(mapWidth_)];
}

bool WorldView::addNode(int layer, SceneNode* node) {
    if (node == nullptr || layer < 0 || layer >= kSceneCount) {
        return false;
    }
    node->scene = scenes_[static_cast<size_t>(layer)].get();
    node->onAddedToScene();
    // Its surroundings go into the shadow map with the next frame (the fit takes logic points, y down).
    node->updateTransform(true);
    shadow_.shadowFocusPoints.push_back({node->transform.m[12], -node->transform.m[13], node->transform.m[14]});
    return true;
}

void WorldView::addImage(ClipTextureImage* image) {
    if (image == nullptr) {
        return;
    }
    image->prepareForDrawing();
    images_.insert(image);
}

SceneNode* WorldView::addModelNode(ModelView* view, int sceneIndex, bool drawn, bool withPartEffects, bool withMarkers,
                                   bool withKeyParts, float x, float y, float rotationZ) {
    if (view == nullptr || sceneIndex < 0 || sceneIndex >= kCardScene) {
        return nullptr;
    }
    auto owned = std::make_unique<SceneNode>();
    SceneNode* node = owned.get();
    node->setModelView(view);
    node->scene = scenes_[static_cast<size_t>(sceneIndex)].get();
    node->onAddedToScene();
    node->setRotationZ(rotationZ);
    node->setUniformScale(kTileUnits);
    node->setPosition(x * kTileUnits, y * kTileUnits, drawn ? 0.0f : -30.0f);
    node->flags = static_cast<uint8_t>(drawn ? node->flags | SceneNode::kDrawn : node->flags & ~SceneNode::kDrawn);
    node->updateTransform(true);
    placedNodes_.push_back(std::move(owned));
    models_.push_back({node, sceneIndex, {}});
    // The world keeps the view's clip images from now on; the view no longer moves them itself.
    view->driveClips = false;
    for (ClipTextureImage* image : view->drawList.getTextureImages()) {
        addImage(image);
    }
    if (drawn) {
        const ModelDrawList& parts = view->drawList;
        for (size_t i = 0; i < parts.parts.size(); ++i) {
            if (parts.isVisible(i) && !parts.isAnimated(i) && parts.getSkinBinding(i) == nullptr) {
                // Its surroundings go into the shadow map with the next frame (logic points, y down).
                shadow_.shadowFocusPoints.push_back({node->transform.m[12], -node->transform.m[13], node->transform.m[14]});
                break;
            }
        }
    }
    if (withPartEffects) {
        attachPartEffects(*node);
    }
    if (withMarkers) {
        collectMarkerNodes(node, sceneIndex);
    }
    if (withKeyParts) {
        for (const DrawListPart& part : view->drawList.parts) {
            if (part.node == nullptr) {
                continue;
            }
            for (size_t slot = 0; slot < keyParts_.size(); ++slot) {
                if (keyParts_[slot] == nullptr && part.node->name == keyPartNames[slot]) {
                    keyParts_[slot] = part.node;
                    keyPartNodes_[slot] = node;
                }
            }
        }
    }
    return node;
}

void WorldView::collectMarkerNodes(SceneNode* node, int sceneIndex) {
    if (node == nullptr || node->view == nullptr || sceneIndex < 0 || sceneIndex >= static_cast<int>(markers_.size()) ||
        markerSuffix.view().empty()) {
        return;
    }
    std::vector<MarkerEntry>& list = markers_[static_cast<size_t>(sceneIndex)];
    const std::vector<DrawListPart>& parts = node->view->drawList.parts;
    for (size_t i = 0; i < parts.size(); ++i) {
        int depth = 0;
        for (const ModelPart* p = parts[i].node; p != nullptr && depth < 4096; p = p->parent, ++depth) {
            if (!p->name.endsWith(markerSuffix)) {
                continue;
            }
            auto it = std::find_if(list.begin(), list.end(),
                                   [&](const MarkerEntry& e) { return e.node == node && e.marker == p; });
            std::vector<TurnEntry>& turns = turns_.layers[static_cast<size_t>(sceneIndex)];
            if (it == list.end()) {
                list.push_back({node, p, {}});
                it = list.end() - 1;
                TurnEntry turn;
                turn.node = node;
                turn.part = p;
                turns.push_back(std::move(turn));
            }
            it->partIndices.push_back(static_cast<int32_t>(i));
            turns[static_cast<size_t>(it - list.begin())].parts.push_back(static_cast<uint32_t>(i));
        }
    }
}

const std::vector<TurnEntry>& WorldView::markerTurns(int sceneIndex) const {
    static const std::vector<TurnEntry> kNone;
    return sceneIndex >= 0 && sceneIndex < static_cast<int>(TurnLayers::kLayerCount)
               ? turns_.layers[static_cast<size_t>(sceneIndex)]
               : kNone;
}

size_t WorldView::attachPartEffects(SceneNode& node) {
    if (effectHost == nullptr || node.view == nullptr || node.view->resource == nullptr) {
        return 0;
    }
    const ModelView& view = *node.view;
    size_t started = 0;
    for (const auto& part : view.resource->parts()) {
        if (part == nullptr || part->name.indexOf(kWorldPartEffectMarker) < 0) {
            continue;
        }
        const String name = partEffectName(part->name, kWorldPartEffectMarker);
        const Matrix4 m = partWorldMatrix(node, *part, 0.0f, 0.0f, 0.0f);
        const int32_t id = name.isEmpty() ? WorldEffectHost::kNoEffect
                                          : effectHost->spawnNamedEffect(name, static_cast<int32_t>(m.m[12]),
                                                                         static_cast<int32_t>(-m.m[13]),
                                                                         static_cast<int32_t>(m.m[14] / 0.6f));
        if (id == WorldEffectHost::kNoEffect) {
            debugLog(String("world view: no effect row \"") + name + String("\" for part ") + part->name);
            continue;
        }
        ++started;
        if (view.isAnimated()) {
            followers_.push_back({&node, part.get(), id});
        }
    }
    return started;
}

void WorldView::updateFollowers() {
    if (effectHost == nullptr) {
        return;
    }
    for (size_t i = 0; i < followers_.size();) {
        const Follower& entry = followers_[i];
        const Matrix4 m = partWorldMatrix(*entry.node, *entry.part, 0.0f, 0.0f, 0.0f);
        if (effectHost->moveEffect(entry.effectId, {m.m[12] / 300.0f, m.m[13] / -300.0f, m.m[14] / 300.0f / 0.6f})) {
            ++i;
        } else {
            followers_.erase(followers_.begin() + static_cast<std::ptrdiff_t>(i)); // its effect has ended
        }
    }
}

size_t WorldView::removeFollowers(const SceneNode* node) {
    const size_t before = followers_.size();
    std::erase_if(followers_, [&](const Follower& entry) {
        if (entry.node != node) {
            return false;
        }
        if (effectHost != nullptr) {
            effectHost->removeEffect(entry.effectId);
        }
        return true;
    });
    return before - followers_.size();
}

void setPixelSize(SceneOverlaySprite* sprite, int32_t n) {
    if (sprite == nullptr) {
        return;
    }
    sprite->pixelSize = n;
    if (sprite->getNumChildren() == 0) {
        return;
    }
    DisplayObject* element = sprite->getChildAt(0);
    if (auto* text = dynamic_cast<TextField*>(element)) {
        text->setFontSize(n);
    } else if (element != nullptr) {
        element->setMatrix(fitBoundsInto(*element, static_cast<float>(n), static_cast<float>(n)));
    }
}

bool WorldView::addScaledSprite(const SceneNode* object, SceneOverlaySprite* sprite, float baseSize) {
    if (object == nullptr || sprite == nullptr ||
        std::any_of(scaledSprites_.begin(), scaledSprites_.end(), [sprite](const ScaledSprite& e) { return e.sprite == sprite; })) {
        return false;
    }
    ScaledSprite entry;
    entry.object = object;
    entry.sprite = sprite;
    entry.baseSize = baseSize;
    entry.baseScale = sprite->getMatrix().a;
    scaledSprites_.push_back(entry);
    return true;
}

bool WorldView::removeScaledSprite(const SceneOverlaySprite* sprite) {
    const size_t before = scaledSprites_.size();
    std::erase_if(scaledSprites_, [sprite](const ScaledSprite& e) { return e.sprite == sprite; });
    return scaledSprites_.size() != before;
}

void WorldView::updateScaledSprites() {
    const Vector3 eye = camera.eye();
    for (ScaledSprite& entry : scaledSprites_) {
        const Matrix4& m = entry.object->renderMatrix;
        const float dx = m.m[12] - eye.x, dy = m.m[13] - eye.y, dz = m.m[14] - eye.z;
        const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
        const float size = distance > 0.0f ? entry.baseSize * cameraSizeFactor * 12000.0f / distance : 0.0f;
        if (!(distance > 0.0f) || !std::isfinite(size)) {
            entry.sprite->setVisible(false); // at the camera itself: hidden rather than divided by zero
            continue;
        }
        entry.size = size;
        entry.sprite->setVisible(true);
        setPixelSize(entry.sprite, static_cast<int32_t>(std::ceil(size)));
        ColorTransform black;
        black.multiplyRed = 0;
        black.multiplyGreen = 0;
        black.multiplyBlue = 0;
        black.multiplyAlpha = 255;
        entry.sprite->setColorTransform(black);
        entry.sprite->setScale(entry.baseScale * size);
    }
}

void WorldView::updateWorldObjects() {
    const Vector3 eye = camera.eye();
    const SceneNode* marked = nullptr;
    const SceneNode* teamLast = nullptr;
    lastObjectsShown_ = 0;
    for (WorldModelCards::ObjectEntry& entry : cards_->objects) {
        WorldObjectVisual* visual = entry.visual;
        const bool shown = visual == nullptr || (visual->hasDisplayObject && visual->displayColour.multiplyAlpha != 0);
        if (visual != nullptr) {
            if (gameMode == 5 && visual->carriesMarker) marked = entry.node;
            if (gameMode < 0 || visual->ownTeam) teamLast = entry.node;
        } else if (gameMode < 0) {
            teamLast = entry.node;
        }
        if (!shown) {
            entry.node->flags = static_cast<uint8_t>(entry.node->flags & ~SceneNode::kDrawn);
            if (entry.overlay != nullptr) entry.overlay->setVisible(false);
            continue;
        }
        entry.node->flags = static_cast<uint8_t>(entry.drawModel ? entry.node->flags | SceneNode::kDrawn
                                                                 : entry.node->flags & ~SceneNode::kDrawn);
        ++lastObjectsShown_;
        if (entry.overlay == nullptr) continue;
        const Matrix4& m = entry.node->renderMatrix;
        const float dx = m.m[12] - eye.x, dy = m.m[13] - eye.y, dz = m.m[14] - eye.z;
        const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
        const float baseSize = visual != nullptr ? visual->overlayBaseSize : 1.0f;
        const float size = distance > 0.0f ? baseSize * cameraSizeFactor * 12000.0f / distance : 0.0f;
        if (!(distance > 0.0f) || !std::isfinite(size)) {
            entry.overlay->setVisible(false); // at the camera itself
            continue;
        }
        entry.size = size;
        entry.overlay->setVisible(true);
        if (visual != nullptr) entry.overlay->setColorTransform(visual->displayColour);
        setPixelSize(entry.overlay, static_cast<int32_t>(std::ceil(size)));
    }
    focusObject_ = marked != nullptr ? marked : teamLast;
}

void WorldView::collectWorldObjects() {
    std::vector<WorldModelCards::ObjectEntry>& objects = cards_->objects;
    const void* firstBefore = objects.empty() ? nullptr : objects.front().object;
    const void* lastBefore = objects.empty() ? nullptr : objects.back().object;
    std::sort(objects.begin(), objects.end(), [](const WorldModelCards::ObjectEntry& a, const WorldModelCards::ObjectEntry& b) {
        const int32_t left = a.visual != nullptr ? a.visual->drawOrder : 0;
        const int32_t right = b.visual != nullptr ? b.visual->drawOrder : 0;
        return left < right;
    });
    if (!objects.empty() && (objects.front().object != firstBefore || objects.back().object != lastBefore)) {
        ++objectReorderFrames_;
    }
    // The quarter turn that takes the model's y axis to z.
    const Matrix4 turn = Matrix4::fromRows(1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1);
    for (WorldModelCards::ObjectEntry& entry : objects) {
        if (entry.visual != nullptr) entry.visual->collectSkinning();
        if (entry.secondNode != nullptr) {
            entry.secondNode->renderMatrix = entry.node->renderMatrix * turn;
        }
    }
}

void WorldView::tintWorldObjectOverlays() {
    for (WorldModelCards::ObjectEntry& entry : cards_->objects) {
        if (entry.overlay == nullptr || !entry.overlay->isVisible()) continue;
        ColorTransform tint;
        if (entry.visual != nullptr) {
            tint.multiplyRed = entry.visual->tintColour.multiplyRed;
            tint.multiplyGreen = entry.visual->tintColour.multiplyGreen;
            tint.multiplyBlue = entry.visual->tintColour.multiplyBlue;
            tint.multiplyAlpha = entry.visual->tintColour.multiplyAlpha;
        }
        entry.overlay->setColorTransform(tint);
        entry.overlay->setScale(entry.overlayBaseScale * entry.size);
    }
}

bool WorldView::addSpriteInWorld(DisplayObject* object, int32_t layer, bool fixedBasis) {
    if (object == nullptr || layer < 0 || layer >= kSpriteLayers ||
        std::any_of(spritesInWorld_.begin(), spritesInWorld_.end(), [object](const SpriteInWorld& e) { return e.object == object; })) {
        return false;
    }
    SpriteInWorld entry;
    entry.object = object;
    entry.layer = layer;
    entry.fixedBasis = fixedBasis;
    spritesInWorld_.push_back(entry);
    return true;
}

bool WorldView::placeSpriteInWorld(const DisplayObject* object, const Vector3& position, float scale) {
    for (SpriteInWorld& entry : spritesInWorld_) {
        if (entry.object != object) continue;
        entry.position = position;
        entry.scale = std::isfinite(scale) ? scale : 1.0f;
        return true;
    }
    return false;
}

bool WorldView::turnSpriteInWorld(const DisplayObject* object, const Vector3& across) {
    for (SpriteInWorld& entry : spritesInWorld_) {
        if (entry.object != object) continue;
        const bool finite = std::isfinite(across.x) && std::isfinite(across.y) && std::isfinite(across.z);
        entry.across = finite ? across : Vector3{};
        return true;
    }
    return false;
}

BillboardBasis WorldView::turnedBasis(const Vector3& a, const Vector3& b, const Vector3& across) {
    const BillboardBasis base{a, b};
    Vector3 normal = a.cross(b);
    const float lengthA = a.length();
    const float lengthB = b.length();
    if (normal.normalize() == 0.0f || lengthA == 0.0f || lengthB == 0.0f) {
        return base;
    }
    // The part of `across` in the basis plane, then the flight: across x normal (a for across along b).
    const float off = across.dot(normal);
    Vector3 side{across.x - normal.x * off, across.y - normal.y * off, across.z - normal.z * off};
    if (side.normalize() == 0.0f) {
        return base;
    }
    // With b's own direction for side the flight is a's: side x normal points along a (b x (a x b) = a |b|^2
    // for a basis of perpendicular axes), so the turned basis keeps the hand of the unturned one.
    const Vector3 flight = side.cross(normal);
    return {{flight.x * lengthA, flight.y * lengthA, flight.z * lengthA}, {side.x * lengthB, side.y * lengthB, side.z * lengthB}};
}

bool WorldView::addParticlesInWorld(const EffectInstance* effect, int32_t layer) {
    if (effect == nullptr || layer < 0 || layer >= kSpriteLayers ||
        std::any_of(particlesInWorld_.begin(), particlesInWorld_.end(),
                    [effect](const ParticlesInWorld& e) { return e.effect == effect; })) {
        return false;
    }
    particlesInWorld_.push_back({effect, layer});
    return true;
}

bool WorldView::removeParticlesInWorld(const EffectInstance* effect) {
    const size_t before = particlesInWorld_.size();
    std::erase_if(particlesInWorld_, [effect](const ParticlesInWorld& e) { return e.effect == effect; });
    return particlesInWorld_.size() != before;
}

bool WorldView::removeSpriteInWorld(const DisplayObject* object) {
    const size_t before = spritesInWorld_.size();
    std::erase_if(spritesInWorld_, [object](const SpriteInWorld& e) { return e.object == object; });
    return spritesInWorld_.size() != before;
}

const LayerParticleStyle& WorldView::particleStyle(const std::shared_ptr<ql3dContext>& device) {
    static const LayerParticleStyle flat;
    if (device == nullptr) {
        return flat;
    }
    if (particleTextures_ == nullptr || particleDevice_.lock() != device || particleTexturesFolder_ != particleImageFolder) {
        particleTextures_ = std::make_shared<ParticleTextures>(device, 32, particleImageFolder);
        particleDevice_ = device;
        particleTexturesFolder_ = particleImageFolder;
        particleStyle_.textureOf = [textures = particleTextures_](const std::string& image) { return textures->find(image); };
    }
    return particleStyle_;
}

void WorldView::placeSpritesInWorld(float dt, const std::shared_ptr<ql3dContext>& device) {
    lastSpritesPlaced_ = 0;
    lastParticleQuads_ = 0;
    VertexListSet* scene = spriteScenes[0];
    if (scene == nullptr) {
        return;
    }
    for (const SpriteInWorld& entry : spritesInWorld_) {
        const bool finite = std::isfinite(entry.position.x) && std::isfinite(entry.position.y) && std::isfinite(entry.position.z);
        if (!finite || !entry.object->isVisible()) {
            continue;
        }
        const BillboardBasis basis =
            turnedBasis(entry.fixedBasis ? scene->params.axisA : scene->params.frameAxisA,
                        entry.fixedBasis ? scene->params.axisB : scene->params.frameAxisB, entry.across);
        const Vector3& a = basis.axisA;
        const Vector3& b = basis.axisB;
        const float k = entry.scale;
        if (scene->drawSprite(entry.object, entry.position, {a.x * k, a.y * k, a.z * k}, {b.x * k, b.y * k, b.z * k},
                              static_cast<size_t>(entry.layer), dt, spriteRenderer)) {
            ++lastSpritesPlaced_;
        }
    }
    // The particle effects after the sprites, facing the camera; their positions are effect units, which
    // the scene's own scale takes to render units.
    const BillboardBasis facing{scene->params.frameAxisA, scene->params.frameAxisB};
    if (particlesInWorld_.empty()) {
        return;
    }
    const LayerParticleStyle& style = particleStyle(device);
    for (const ParticlesInWorld& entry : particlesInWorld_) {
        lastParticleQuads_ += drawParticlesInLayer(*entry.effect, *scene, static_cast<size_t>(entry.layer), facing,
                                                   Matrix4{}, style);
    }
}

void WorldView::gatherSpriteLayers() {
    spriteList_.clear();
    spriteLayerStarts_.fill(0);
    for (int set = 0; set < 2; ++set) {
        VertexListSet* scene = spriteScenes[static_cast<size_t>(set)];
        for (int layer = 0; layer < kSpriteLayers; ++layer) {
            if (set == 0) spriteLayerStarts_[static_cast<size_t>(layer)] = spriteList_.size();
            const MeshBatchSink* list = scene != nullptr ? scene->list(static_cast<size_t>(layer)) : nullptr;
            if (list != nullptr && !list->strips().empty()) spriteList_.push_back({set, layer});
        }
        if (set == 0) spriteLayerStarts_[kSpriteLayers] = spriteList_.size();
    }
}

size_t WorldView::drawSpriteItems(size_t first, size_t end) {
    size_t triangles = 0;
    end = std::min(end, spriteList_.size());
    for (size_t i = first; i < end && spriteRenderer != nullptr; ++i) {
        const SpriteListItem& item = spriteList_[i];
        if (const VertexListSet* scene = spriteScenes[static_cast<size_t>(item.scene)]) {
            triangles += scene->drawLayer(static_cast<size_t>(item.layer), *spriteRenderer);
        }
    }
    return triangles;
}

bool WorldView::addAnimatedTexture(const String& name, std::shared_ptr<AnimatedTexture> texture) {
    if (texture == nullptr) {
        return false;
    }
    animatedTextures_[name] = std::move(texture);
    return true;
}

void WorldView::updateAnimatedTextures(float dt) {
    for (auto& [name, texture] : animatedTextures_) {
        texture->advance(dt);
    }
}

void WorldView::forgetMarkers(const SceneNode* node) {
    std::erase_if(scaledSprites_, [node](const ScaledSprite& e) { return e.object == node; });
    // A key part belongs to its model: the slot empties when the model leaves (a later model may fill it).
    for (size_t slot = 0; slot < keyParts_.size(); ++slot) {
        if (keyPartNodes_[slot] == node) {
            keyParts_[slot] = nullptr;
            keyPartNodes_[slot] = nullptr;
        }
    }
    removeFollowers(node); // its effects end with it instead of standing where it left
    for (size_t s = 0; s < markers_.size(); ++s) {
        std::vector<MarkerEntry>& list = markers_[s];
        std::vector<TurnEntry>& turns = turns_.layers[s];
        for (size_t i = list.size(); i-- > 0;) {
            if (list[i].node == node) {
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
                turns.erase(turns.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
    }
}

const std::vector<WorldView::MarkerEntry>& WorldView::markers(int sceneIndex) const {
    static const std::vector<MarkerEntry> kNone;
    return sceneIndex >= 0 && sceneIndex < static_cast<int>(markers_.size()) ? markers_[static_cast<size_t>(sceneIndex)]
                                                                              : kNone;
}

size_t WorldView::mergeStaticModels(const std::shared_ptr<ql3dContext>& device) {
    waitAll(); // no task may still be reading a layer
    std::vector<const ModelMesh*> parts;
    std::vector<Matrix4> matrices;
    ModelResource* resource = nullptr;
    const ModelMaterial* material = nullptr;
    size_t merged = 0;
    for (size_t e = 0; e < models_.size();) {
        SceneNode* node = models_[e].node;
        ModelView* view = node->view;
        // The loaded resource a view shows is a live object of the registry; the view only reads it.
        auto* r = view != nullptr ? const_cast<ModelResource*>(view->resource) : nullptr;
        const ModelMaterial* m = models_[e].layer == 1 && r != nullptr ? r->findMaterial(mergeMaterialName) : nullptr;
        if (m == nullptr) {
            ++e;
            continue;
        }
        node->updateTransform(true);
        for (size_t i = 0; i < view->drawList.parts.size(); ++i) {
            const DrawListPart& part = view->drawList.parts[i];
            if (part.visible && part.userData != nullptr) {
                parts.push_back(static_cast<const ModelMesh*>(part.userData));
                matrices.push_back(view->partMatrix(node->renderMatrix, i));
            }
        }
        resource = r;
        material = m;
        ++merged;
        cards_->removeNodeCard(*node);
        models_.erase(models_.begin() + static_cast<std::ptrdiff_t>(e));
        std::replace(tiles_.begin(), tiles_.end(), node, static_cast<SceneNode*>(nullptr));
        const auto owned = std::find_if(placedNodes_.begin(), placedNodes_.end(),
                                        [node](const std::unique_ptr<SceneNode>& n) { return n.get() == node; });
        forgetMarkers(node);
        if (owned != placedNodes_.end()) {
            placedNodes_.erase(owned); // the node leaves its scene as it goes
        } else {
            removeNode(1, node); // the caller's node: out of the world, not deleted
        }
    }
    rebuildTileTable();
    if (parts.empty()) {
        return merged;
    }
    if (mergedMeshes_ == nullptr) {
        mergedMeshes_ = std::make_unique<CombinedMeshCache>();
    }
    auto view = std::make_unique<ModelView>();
    if (std::shared_ptr<Mesh> rest =
            mergedMeshes_->build(*resource, device, parts.data(), parts.size(), nullptr, material, matrices.data())) {
        view->drawList.addMesh(std::move(rest), nullptr, nullptr);
    }
    mergedNode_ = addModelNode(view.get(), 1, true, true, true, true, 0.0f, 0.0f, 0.0f);
    if (mergedNode_ != nullptr) {
        mergedNode_->setUniformScale(1.0f); // the matrices already hold the world placement
    }
    mergedViews_.push_back(std::move(view));
    extraMesh_ = mergedMeshes_->build(*resource, device, parts.data(), parts.size(), material, nullptr, matrices.data());
    extraQueue_ = std::make_unique<DrawList>(device);
    extraQueue_->setFirstSortMode(kSortByState);
    extraQueue_->setSecondSortMode(kSortByState);
    return merged;
}

void WorldView::rebuildTileTable() {
    std::fill(tiles_.begin(), tiles_.end(), nullptr);
    for (const ModelEntry& entry : models_) {
        const Vector3& p = entry.node->position;
        const float o = p.z < 0.0f ? 150.0f : 0.0f;
        const float tx = (p.x - o) / kTileUnits;
        const float ty = (p.y - o) / kTileUnits;
        if (!(std::fabs(tx) < 1e8f && std::fabs(ty) < 1e8f)) {
            continue; // far off the map (or not a number)
        }
        const int ix = static_cast<int>(tx); // toward zero
        const int iy = static_cast<int>(ty);
        if (ix < 0 || iy < 0 || ix >= mapWidth_ || iy >= mapHeight_) {
            continue;
        }
        tiles_[static_cast<size_t>(ix) + static_cast<size_t>(iy) * static_cast<size_t>(mapWidth_)] = entry.node;
    }
}

bool WorldView::removeNode(int layer, SceneNode* node) {
    if (node == nullptr || layer < 0 || layer >= kSceneCount || node->scene != scenes_[static_cast<size_t>(layer)].get()) {
        return false;
    }
    waitAll(); // no task may still be reading the layer
    forgetMarkers(node);
    node->onRemovedFromScene();
    // Out of the world, the node and its subtree forget the layer: the world may go before they do, and a
    // node that still named its layer would reach into it from its destructor.
    Scene* const scene = scenes_[static_cast<size_t>(layer)].get();
    std::vector<SceneNode*> stack{node};
    while (!stack.empty()) {
        SceneNode* current = stack.back();
        stack.pop_back();
        if (current->scene != scene) continue;
        current->scene = nullptr;
        stack.insert(stack.end(), current->children.begin(), current->children.end());
    }
    return true;
}

bool WorldView::addModel(int layer, SceneNode* node, const SceneNode::TransformEffect& effect) {
    if (!addNode(layer, node)) {
        return false;
    }
    models_.push_back({node, layer, effect});
    return true;
}

bool WorldView::removeModel(SceneNode* node) {
    const auto it = std::find_if(models_.begin(), models_.end(), [node](const ModelEntry& e) { return e.node == node; });
    if (it == models_.end()) {
        return false;
    }
    const int layer = it->layer;
    waitAll(); // no task may still be reading the card layer
    models_.erase(it);
    // Its card goes, a drawn static model's place is drawn into the shadow map again, its effects end.
    removeNode(*node, false);
    std::replace(tiles_.begin(), tiles_.end(), node, static_cast<SceneNode*>(nullptr)); // no tile keeps it
    return removeNode(layer, node);
}

const SceneNode::TransformEffect* WorldView::modelEffect(const SceneNode* node) const {
    for (const ModelEntry& entry : models_) {
        if (entry.node == node) {
            return &entry.effect;
        }
    }
    return nullptr;
}

const BackdropQuad* WorldView::modelCard(const SceneNode* node) const {
    return node != nullptr ? cards_->nodeCard(*node) : nullptr;
}

CardBatch* WorldView::cardBatch() const { return &cards_->batch; }

size_t WorldView::cardCount() const {
    return cards_->nodeCards.size() +
           static_cast<size_t>(std::count_if(cards_->objects.begin(), cards_->objects.end(),
                                             [](const WorldModelCards::ObjectEntry& e) { return e.card != nullptr; }));
}

BackdropQuad& WorldView::addNodeCard(SceneNode& node, float value) {
    waitAll(); // no task may still be reading the card layer
    return cards_->addNodeCard(node, value);
}

bool WorldView::removeNodeCard(SceneNode& node) {
    waitAll();
    return cards_->removeNodeCard(node);
}

SceneNode* WorldView::addObjectModel(const WorldObjectModel& model, bool force) {
    waitAll(); // no task may still be reading the object or card layer
    return cards_->addObjectModel(model, force);
}

bool WorldView::removeObjectModel(const void* object) {
    waitAll();
    const auto it = std::find_if(cards_->objects.begin(), cards_->objects.end(),
                                 [object](const WorldModelCards::ObjectEntry& e) { return e.object == object; });
    if (it != cards_->objects.end()) {
        for (SceneNode* node : {it->node, it->secondNode}) {
            if (node != nullptr) forgetMarkers(node); // its effects end with it
        }
        if (focusObject_ == it->node) focusObject_ = nullptr;
    }
    return cards_->removeObjectModel(object);
}

void WorldView::addNodeToObjectCard(SceneNode& node, const void* object) {
    waitAll(); // the card's shown nodes are read while its picture is made
    cards_->addNodeToObjectCard(node, object);
}

size_t WorldView::removeNode(SceneNode& node, bool releaseMaterials) {
    waitAll();
    std::erase_if(scaledSprites_, [&node](const ScaledSprite& e) { return e.object == &node; });
    return cards_->removeNode(node, releaseMaterials);
}

void WorldView::registerMaterialItem(const Material* item) { cards_->registerMaterialItem(item); }

void WorldView::updateCards() {
    for (ModelEntry& entry : models_) {
        ModelView* view = entry.node->view;
        // An opaque model (or one out of the world) is shown as itself: its card, if any, goes.
        if (view == nullptr || entry.node->scene == nullptr || view->colour.multiplyAlpha == 255) {
            cards_->removeNodeCard(*entry.node);
            continue;
        }
        const bool fresh = cards_->nodeCard(*entry.node) == nullptr;
        BackdropQuad& card = cards_->addNodeCard(*entry.node, static_cast<float>(view->colour.multiplyAlpha) / 255.0f);
        if (fresh) {
            // Just over the model: a little less in odd tile columns, so that neighbours do not fight.
            const bool even = static_cast<int64_t>(entry.node->position.x / kTileUnits) % 2 == 0;
            const float up = (even ? 0.99f : 0.98f) * kTileUnits;
            card.centerOffset = {0.0f, mirrored_ ? -up : up};
        }
        // The card fades with the model.
        card.node->setVisible(true);
        card.view->colour = view->colour;
    }
}

void WorldView::ensureLists(const std::shared_ptr<ql3dContext>& device) {
    if (shadowList_ != nullptr && listDevice_ == device) {
        return;
    }
    waitAll();
    // The cards stay; their pictures are drawn on this device from now on.
    cards_->batch.useDevice(0, device);
    listDevice_ = device;
    for (size_t i = 0; i < lists_.size(); ++i) {
        lists_[i] = std::make_unique<DrawList>(device);
        lists_[i]->setFirstSortMode(2); // opaque by material
        lists_[i]->setSecondSortMode(i == 1 ? 2 : 0);
        if (i != kCardScene) {
            lists_[i]->setFirstMergeThreshold(1); // runs of one state drawn instanced
        }
        if (i == 1) {
            lists_[i]->setSecondMergeThreshold(1);
        }
    }
    shadowList_.reset();
    shadowMaterials_ = std::make_unique<DepthCasterMaterials>(device);
    shadowList_ = std::make_unique<DrawList>(device);
    shadowMaterials_->installOn(*shadowList_);
    shadowList_->setFirstSortMode(1); // submission order
    shadowList_->setFirstMergeThreshold(1);
    shadowList_->setSecondSortMode(1);
    shadowList_->setSecondMergeThreshold(1);
    shadowTarget_.reset();
    shadowTargetRefused_ = false;
}

bool WorldView::worldBounds(Vector3& minimum, Vector3& maximum) const {
    Box3 box = Box3::empty();
    for (const auto& scene : scenes_) {
        for (const Box3& b : scene->culledBounds) {
            if (b.isValid()) {
                box.merge(b);
            }
        }
    }
    if (!box.isValid()) {
        return false;
    }
    minimum = box.minimum();
    maximum = box.maximum();
    return true;
}

void WorldView::drawShadowPass(const std::shared_ptr<ql3dContext>& device) {
    if (device == nullptr || shadowTarget_ == nullptr) {
        return;
    }
    const std::shared_ptr<CommandQueue> queue = device->mainCommandQueue();
    const std::shared_ptr<CommandBuffer> commands = queue != nullptr ? queue->commandBuffer() : nullptr;
    if (commands == nullptr) {
        return;
    }
    const int mapWidth = static_cast<int>(shadow_.shadowMapSize[0]);
    const int mapHeight = static_cast<int>(shadow_.shadowMapSize[1]);
    RenderPassDesc passDesc;
    // The whole map is cleared the first time only; later passes redraw the crop window over what is kept.
    passDesc.depthAttachment.loadAction = shadowCleared_ ? 1 : 2;
    passDesc.depthAttachment.storeAction = 1;
    passDesc.setDepthClear(1.0f);
    std::shared_ptr<ql3dRenderEncoder> encoder = commands->renderEncoder(device->createPassDescription(passDesc), shadowTarget_);
    if (encoder == nullptr) {
        return;
    }
    shadowCleared_ = true;
    const int x = shadow_.cropOffset[0];
    const int w = std::max(shadow_.cropSize[0], 1);
    const int h = std::max(shadow_.cropSize[1], 1);
    const int y = mapHeight - (shadow_.cropOffset[1] + h); // measured from the bottom
    encoder->setViewport(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h), 0.0f, 1.0f);
    if (x != 0 || y != 0 || w != mapWidth || h != mapHeight) {
        encoder->setScissorRect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h));
    }
    encoder->setDepthBias(8.0f, 2.0f, 0.0f);
    pushRenderContext(encoder);
    DrawPassDesc pass;
    pass.colourWriteMask = 0;
    lastPasses_.push_back({-1, WorldPass::List::Shadow, 0.0f, 1.0f, shadowList_->flush(*encoder, pass)});
    popRenderContext();
    encoder->endEncoding();
    commands->commit();
}

void WorldView::flushList(int scene, bool ready, WorldPass::List list, float depthNear, float depthFar,
                          ql3dRenderEncoder* encoder, const DrawPassDesc& base) {
    uint32_t draws = 0;
    if (ready) {
        DrawList& drawList = *lists_[static_cast<size_t>(scene)];
        const bool first = list != WorldPass::List::Second;
        const bool second = list != WorldPass::List::First;
        lastItems_ += (first ? drawList.items().size() : 0) + (second ? drawList.secondItems().size() : 0);
        if (encoder != nullptr) {
            DrawPassDesc pass = base;
            pass.depthNear = depthNear;
            pass.depthFar = depthFar;
            draws = !second ? drawList.flushFirstList(*encoder, pass)
                    : !first ? drawList.flushSecondList(*encoder, pass)
                             : drawList.flush(*encoder, pass);
        } else {
            // Nothing to draw with: the collected items are dropped as a flush would.
            if (first) {
                drawList.items().clear();
            }
            if (second) {
                drawList.secondItems().clear();
            }
        }
    }
    lastPasses_.push_back({scene, list, depthNear, depthFar, draws});
}

std::shared_ptr<Task> WorldView::postWorldTask(std::function<void()> body) {
    if (collectOnMainThread) {
        return std::make_shared<Task>(std::move(body));
    }
    return pool_->post(body);
}

WorldTaskWait WorldView::waitWorldTask(const std::shared_ptr<Task>& task, const char* name) {
    if (task != nullptr && collectOnMainThread) {
        task->runIfPending(); // kept off the pool: a task of an earlier frame posted there is waited for as usual
    }
    return waitForWorldTask(task, name, taskBudgetMs, taskLimitMs);
}

bool WorldView::waitLayer(int scene) {
    std::shared_ptr<Task>& task = layerTasks_[static_cast<size_t>(scene)];
    if (task == nullptr) {
        return false; // nothing in the layer this frame
    }
    const char* names[kSceneCount] = {"layer 0", "layer 1", "layer 2", "layer 3", "layer 4", "card layer"};
    const WorldTaskWait wait = waitWorldTask(task, names[scene]);
    if (wait != WorldTaskWait::InTime) {
        ++lateTasks_;
    }
    if (wait == WorldTaskWait::GivenUp) {
        return false; // kept: the layer is collected again once the task has finished
    }
    const bool ran = task->wasRun();
    task.reset();
    return ran;
}

void WorldView::postLayer(int scene, const Matrix4& viewProjection, const Matrix4& view, const ColorTransform& colour) {
    const size_t s = static_cast<size_t>(scene);
    if (layerTasks_[s] != nullptr || scenes_[s]->nodes.empty()) {
        return; // still running from an earlier frame, or nothing to collect
    }
    layerStates_[s].reset();
    layerStates_[s].set(viewProjection, view, shadowLookup_);
    layerStates_[s].colour = colour;
    if (shadowTarget_ != nullptr) {
        layerStates_[s].shadowTexture = shadowTarget_->depthStencilAttachment();
    }
    layerTasks_[s] = postWorldTask([this, s] {
        if (s == static_cast<size_t>(kCardScene)) {
            worldDecalJob();
        } else {
            worldLayerJob(s);
        }
    });
}

void WorldView::worldLayerJob(size_t layer) {
    if (layer < TurnLayers::kLayerCount && !turns_.layers[layer].empty()) {
        turnTowardTarget(turns_, nullptr, layer, frameDt_); // the target was set before the tasks went out
    }
    collectVisibleMarked(*scenes_[layer], *lists_[layer], layerStates_[layer], layerStates_[layer].colour);
    lists_[layer]->sort();
}

void WorldView::worldDecalJob() {
    const auto s = static_cast<size_t>(kCardScene);
    collectVisibleMarked(*scenes_[s], *lists_[s], layerStates_[s], layerStates_[s].colour);
    lists_[s]->sort();
}

void WorldView::worldShadowJob() {
    for (auto& scene : scenes_) {
        collectShadowCasters(*scene, *shadowList_, shadowState_, false);
    }
    shadowList_->sort();
}

int WorldView::draw(const Matrix4& view, const Matrix4& projection, float dt, const std::shared_ptr<ql3dContext>& device,
                    ql3dRenderEncoder* encoder, const ColorTransform& colour) {
    ensureLists(device);
    // Not while a task given up in an earlier frame may still read the layers' nodes.
    const bool tasksOut = shadowTask_ != nullptr ||
                          std::any_of(layerTasks_.begin(), layerTasks_.end(), [](const auto& task) { return task != nullptr; });
    if (prepareFrame && !tasksOut) {
        prepareFrame(device);
    }
    lastPasses_.clear();
    lastItems_ = 0;
    // The camera takes the battle's matrices with their inverses.
    camera.view = view;
    camera.projection = projection;
    camera.inverseView = view.inverted();
    camera.inverseProjection = projection.inverted();
    camera.updateFrustum();
    for (size_t i = 0; i < scenes_.size(); ++i) {
        if (layerTasks_[i] != nullptr || shadowTask_ != nullptr) {
            continue; // a task given up in an earlier frame still reads it
        }
        Scene& scene = *scenes_[i];
        scene.viewMatrix = view;
        scene.projectionMatrix = projection;
        scene.updateModels(dt);
        scene.updateTransforms();
    }
    // The models' transform effects, over the placed transforms.
    for (ModelEntry& entry : models_) {
        if (entry.node->scene != nullptr && layerTasks_[static_cast<size_t>(entry.layer)] == nullptr &&
            shadowTask_ == nullptr) {
            entry.node->updateTransformEffect(entry.effect, dt);
        }
    }
    // The world objects: shown or not (their drawn bit), their overlays sized, the frame's focus object.
    if (!tasksOut) {
        updateWorldObjects();
    }
    // Translucent models take cards, opaque ones give theirs back (not while a task reads the card layer).
    if (layerTasks_[kCardScene] == nullptr && shadowTask_ == nullptr) {
        updateCards();
    }
    // The overlays sized by their objects' distance, under this frame's camera.
    updateScaledSprites();
    // The places the world's removals and static casters left, for the fit.
    if (!cards_->shadowFocusPoints.empty()) {
        shadow_.shadowFocusPoints.insert(shadow_.shadowFocusPoints.end(), cards_->shadowFocusPoints.begin(),
                                         cards_->shadowFocusPoints.end());
        cards_->shadowFocusPoints.clear();
    }
    // The shadow fit: refitted (and redrawn) while focus points are pending; made from the layers' bounds
    // (the whole map as crop window) the first time.
    bool renderShadow = false;
    if (!shadowMade_) {
        shadowMade_ = true;
        Vector3 minimum{-10.0f, -10.0f, -10.0f};
        Vector3 maximum{10.0f, 10.0f, 10.0f};
        worldBounds(minimum, maximum);
        shadow_.shadowBoundsMin = minimum;
        shadow_.shadowBoundsMax = maximum;
        shadow_.shadowFocusPoints.clear();
        fitShadowToBox(shadow_);
        renderShadow = true;
    } else if (!shadow_.shadowFocusPoints.empty()) {
        fitShadowToBox(shadow_);
        renderShadow = true;
    }
    if (device != nullptr && shadowTarget_ == nullptr && !shadowTargetRefused_) {
        shadowTarget_ = device->createRenderTarget(shadow_.shadowMapSize[0], shadow_.shadowMapSize[1], 0,
                                                   PixelFormat::kDepth32Float, 2, 0, 1);
        if (shadowTarget_ == nullptr) {
            shadowTargetRefused_ = true;
            warningLog("world view: the device made no shadow map target; drawn without shadows");
        }
        renderShadow = true; // a new map holds nothing yet
        shadowCleared_ = false;
    }
    shadowLookup_ = Matrix4::fromTranslation(0.5f, 0.5f, 0.5f) * Matrix4::fromUniformScale(0.5f) * shadow_.lightViewProjection;
    // The shadow casters of every layer, collected on the pool.
    if (renderShadow && shadowTask_ == nullptr) {
        shadowState_.reset();
        const Matrix4 cropped = shadow_.cropMatrix * shadow_.lightViewProjection;
        shadowState_.set(cropped, shadow_.lightView, cropped);
        shadowTask_ = postWorldTask([this] { worldShadowJob(); });
        shadowTask_->setName("world shadow casters");
    }
    // The shadow pass, on its own command buffer.
    if (shadowTask_ != nullptr) {
        const WorldTaskWait wait = waitWorldTask(shadowTask_, "shadow casters");
        if (wait != WorldTaskWait::InTime) {
            ++lateTasks_;
        }
        if (wait != WorldTaskWait::GivenUp) {
            shadowTask_.reset();
            lastShadowItems_ = shadowList_->items().size() + shadowList_->secondItems().size();
            if (device != nullptr && shadowTarget_ != nullptr) {
                drawShadowPass(device);
            } else {
                lastPasses_.push_back({-1, WorldPass::List::Shadow, 0.0f, 1.0f, 0});
                shadowList_->clear();
            }
            ++shadowPasses_;
        }
    }
    // Each layer with nodes collects what the camera sees into its own list, on the pool. A view keeps one
    // state per part for every pass, so the layers are collected once the shadow pass has taken its own.
    const Matrix4 viewProjection = projection * view;
    frameViewProjection_ = viewProjection;
    // The world objects in draw order, their skinning collected and their second models placed, then their
    // overlays tinted; before the layer tasks and the cards read the nodes.
    if (!tasksOut) {
        collectWorldObjects();
        tintWorldObjectOverlays();
    }
    // The cards' pictures: every visible card's models drawn into the batch's atlas (its own pass), then
    // every visible card fitted over its model; both before the layer tasks go out, since a card reads the
    // parts of the model it shows, which its layer's task may turn.
    if (layerTasks_[kCardScene] == nullptr && !cards_->batch.entries().empty()) {
        if (device != nullptr) {
            ViewDrawState cardState;
            cardState.set(viewProjection, view, shadowLookup_);
            cards_->batch.renderAtlas(camera, cardState);
        }
        cards_->batch.fitQuads(camera, false);
    }
    // The materials' animated textures move on before the layer tasks key their items by texture (not while
    // a task of an earlier frame may still read them).
    if (!tasksOut && shadowTask_ == nullptr) {
        updateAnimatedTextures(dt);
    }
    // The markers' target, read by every layer task (not while one of an earlier frame may still read it).
    if (!tasksOut) {
        if (const SceneNode* focus = focusNode != nullptr ? focusNode : focusObject_; focus != nullptr) {
            const Matrix4& t = focus->renderMatrix;
            turns_.target = {t.m[12], t.m[13], t.m[14]};
        } else {
            turns_.target = focusPoint;
        }
        frameDt_ = dt;
    }
    for (int i : kWorldLayerPostOrder) {
        if (i == kCardScene) {
            continue; // the cards are collected once the ground's opaque half is drawn
        }
        postLayer(i, viewProjection, view, colour);
    }
    // The sprites in the world laid into the main sprite scene, then both scenes' lists gathered into the
    // 2-D draw list (on the main thread: a display object's draw reaches the process's texture and glyph
    // caches).
    if (!tasksOut) {
        placeSpritesInWorld(dt, device);
    }
    gatherSpriteLayers();
    // The layers in their depth slices.
    DrawPassDesc base;
    const bool ground = waitLayer(3);
    flushList(3, ground, WorldPass::List::First, 0.0f, 0.25f, encoder, base);
    postLayer(kCardScene, viewProjection, view, colour);
    const bool near = waitLayer(2);
    flushList(2, near, WorldPass::List::First, 0.25f, 0.5f, encoder, base);
    const bool middle = waitLayer(1);
    flushList(1, middle, WorldPass::List::First, 0.5f, 0.75f, encoder, base);
    const bool back = waitLayer(4);
    flushList(4, back, WorldPass::List::Both, 0.75f, 1.0f, encoder, base);
    const bool far = waitLayer(0);
    flushList(0, far, WorldPass::List::Both, 0.75f, 1.0f, encoder, base);
    // The 2-D draw list's first run, main layers 0 .. 3, at depth 0.5 under the main scene's camera.
    lastSpriteTriangles_ = 0;
    const bool drawSprites = spriteRenderer != nullptr && spriteScenes[0] != nullptr && !spriteList_.empty();
    float spriteViewport[6] = {};
    if (drawSprites) {
        if (encoder != nullptr) {
            encoder->getViewport(spriteViewport);
            encoder->setViewport(spriteViewport[0], spriteViewport[1], spriteViewport[2], spriteViewport[3], 0.5f, 0.5f);
        }
        spriteRenderer->flush();
        spriteRenderer->pushProjection(spriteScenes[0]->matrices[2]);
        lastSpriteTriangles_ += drawSpriteItems(0, spriteLayerStarts_[4]);
        spriteRenderer->flush();
        if (encoder != nullptr) {
            encoder->setViewport(spriteViewport[0], spriteViewport[1], spriteViewport[2], spriteViewport[3], 0.0f, 1.0f);
        }
    }
    // The transparent halves, drawn over the opaque content without writing depth.
    DrawPassDesc transparent = base;
    transparent.depthWrite = false;
    flushList(1, middle, WorldPass::List::Second, 0.5f, 0.75f, encoder, transparent);
    flushList(3, ground, WorldPass::List::Second, 0.0f, 0.25f, encoder, transparent);
    const bool cards = waitLayer(kCardScene);
    flushList(kCardScene, cards, WorldPass::List::Both, 0.0f, 0.25f, encoder, transparent);
    // The 2-D list's layer 4, then the rest, nearest in depth; the list is reset and the scenes emptied.
    if (drawSprites) {
        if (encoder != nullptr) {
            encoder->setViewport(spriteViewport[0], spriteViewport[1], spriteViewport[2], spriteViewport[3], 0.0f, 0.25f);
        }
        lastSpriteTriangles_ += drawSpriteItems(spriteLayerStarts_[4], spriteLayerStarts_[5]);
        lastSpriteTriangles_ += drawSpriteItems(spriteLayerStarts_[5], spriteList_.size());
        spriteRenderer->flush();
        spriteRenderer->popProjection();
        spriteRenderer->endQuadRun();
        if (encoder != nullptr) {
            encoder->setViewport(spriteViewport[0], spriteViewport[1], spriteViewport[2], spriteViewport[3], 0.0f, 1.0f);
        }
        ++spriteListFrames_;
    }
    if (!spriteList_.empty()) {
        for (VertexListSet* scene : spriteScenes) {
            if (scene != nullptr) scene->clearLayers();
        }
    }
    if (encoder != nullptr) {
        float v[6] = {};
        encoder->getViewport(v);
        encoder->setViewport(v[0], v[1], v[2], v[3], 0.0f, 1.0f);
    }
    // The effects that follow parts of the world's models, once the frame's tasks have let go of the nodes.
    if (std::none_of(layerTasks_.begin(), layerTasks_.end(), [](const auto& task) { return task != nullptr; })) {
        updateFollowers();
    }
    ++framesDrawn_;
    return 1;
}

WorldViewContent::WorldViewContent(std::shared_ptr<WorldView> world) : world_(std::move(world)) {}

WorldViewContent::~WorldViewContent() {
    // The world may outlive its content: it must not keep the content's sprite scenes.
    if (world_ != nullptr) {
        world_->spriteScenes = {};
        world_->spriteRenderer = nullptr;
    }
}

bool WorldViewContent::drawScene(DrawContext& context, const Scene3DFrame& frame) {
    if (world_ == nullptr) {
        return false;
    }
    std::shared_ptr<ql3dContext> device = context.renderer != nullptr ? context.renderer->device() : nullptr;
    if (device != nullptr && effectSets[0] == nullptr) {
        effectSets[0] = VertexListSet::createBattleSet(device);
        effectSets[1] = VertexListSet::createBattleSet(device);
    }
    if (device != nullptr && offscreenPass_ == nullptr) {
        offscreenPass_ = std::make_unique<SceneOffscreenPass>(device, std::max(offscreenPassSize, 16), true);
    }
    // The battle's sprite scenes see the world through its camera.
    for (const auto& set : effectSets) {
        if (set != nullptr) {
            set->copyCamera(frame.view, frame.projection);
        }
    }
    const std::shared_ptr<ql3dRenderEncoder> encoder = currentRenderContext();
    float saved[6] = {};
    const QuadRect& box = frame.viewport; // top-left pixels, as the encoder takes them
    if (encoder != nullptr && context.renderer != nullptr) {
        // What the 2D content drew so far lies under the world.
        context.renderer->flush();
        encoder->getViewport(saved);
        encoder->setViewport(box.left, box.top, box.right - box.left, box.bottom - box.top, 0.0f, 1.0f);
    }
    // As a picture: the world goes into the offscreen target, the box's image over all of it.
    std::shared_ptr<ql3dRenderEncoder> into = encoder;
    lastFrameAsPicture = false;
    if (encoder != nullptr && device != nullptr && offscreenPass_ != nullptr &&
        offscreenPass_->target.framebuffer() != nullptr) {
        const std::shared_ptr<ql3dFramebuffer>& frameTarget = encoder->framebuffer();
        const bool frameHasDepth = frameTarget == nullptr || depthStencilFormatOf(frameTarget->desc()) != 0;
        if (showAsPicture || !frameHasDepth) {
            OffscreenTarget& target = offscreenPass_->target;
            std::fill(std::begin(target.clearColour), std::end(target.clearColour), 0.0f);
            std::shared_ptr<ql3dRenderEncoder> picture = target.beginFullPass(*device);
            if (picture != nullptr) {
                picture->setViewport(0, 0, static_cast<float>(target.width), static_cast<float>(target.height), 0.0f,
                                     1.0f);
                into = std::move(picture);
                lastFrameAsPicture = true;
                pushRenderContext(into);
            }
        }
    }
    world_->spriteScenes = {effectSets[0].get(), effectSets[1].get()};
    world_->spriteRenderer = context.renderer;
    world_->draw(frame.view, frame.projection, frameDt, into != nullptr ? device : nullptr, into.get(), frame.colour);
    world_->spriteRenderer = nullptr;
    if (lastFrameAsPicture) {
        popRenderContext();
        offscreenPass_->target.endPass();
        const int clip[4] = {static_cast<int>(box.left), static_cast<int>(box.top), static_cast<int>(box.right),
                             static_cast<int>(box.bottom)};
        offscreenPass_->layOver(device, *encoder, clip);
        ++pictureFrames;
    }
    if (encoder != nullptr && context.renderer != nullptr) {
        encoder->setViewport(saved[0], saved[1], saved[2], saved[3], saved[4], saved[5]);
    }
    return true;
}

} // namespace ql
