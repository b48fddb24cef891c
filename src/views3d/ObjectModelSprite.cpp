/*
 * Shows one or more 3-D models inside a single 2-D sprite: a layer centred on the sprite's origin
 * holds the entries' views, and one camera is shared by them all. Each update first decides
 * whether the sprite can be seen; only then does it set the camera and the placements and let the
 * entries play their animations. An entry poses its skeleton on the calling thread, hands the CPU
 * skinning to a worker and collects the result at its next update or on destruction. Entries and
 * placements are matched by index, so they have to grow together.
 */
#include "views3d/ObjectModelSprite.h"

#include <cmath>
#include <cstdio>

#include "core/Log.h"
#include "core/Task.h"
#include "core/Vector3.h"
#include "models/AnimationMixer.h"
#include "models/ModelResource.h"
#include "models/Skeleton.h"
#include "scene3d/ModelHolder.h"
#include "scene3d/Scene3DSkinning.h"
#include "scene3d/Scene3DModelView.h"
#include "ui/MovieClip.h"
#include "ui/Scene3DView.h"
#include "ui/Stage.h"
#include "views3d/Scene3DLayer.h"

namespace ql {

namespace {

// The cameras the model files name for a game object's sprite, and the name answered for any other index.
constexpr const char* kStoredCameraNames[3] = {"camera_default", "camera_shop", "camera_profile"};
constexpr const char* kFallbackCameraName = "camera";

} // namespace

// Modes 1, 2, 3, 5 and 6 have a column of their own; any other mode, negative ones included, takes
// the default without touching the array. A column of zero or less counts as unset: mode 2 with
// modeScale[2] = 0 and a default of 1.5 gives 1.5.
float ObjectModelRowScales::scaleFor(int32_t mode) const {
    const bool ownColumn = mode == 1 || mode == 2 || mode == 3 || mode == 5 || mode == 6;
    if (ownColumn && modeScale[static_cast<size_t>(mode)] > 0.0f) return modeScale[static_cast<size_t>(mode)];
    return defaultScale;
}

ObjectModelEntry::ObjectModelEntry() : mixer(std::make_unique<AnimationMixer>()) {}

ObjectModelEntry::~ObjectModelEntry() {
    // The task works on this entry's view: it ends before the view goes.
    finishSkinning();
}

// Ends the pending skinning, if there is one, and answers whether there was. The completion is
// looked at only after the wait, because the task fills it in while it runs; calling it here keeps
// that last step on the caller's thread. Clearing both pointers makes a second call do nothing.
bool ObjectModelEntry::finishSkinning() {
    if (skinningTask == nullptr) return false;
    skinningTask->run(); // takes the task over when no worker has started it
    skinningTask->wait();
    skinningTask.reset();
    if (skinningCompletion != nullptr && *skinningCompletion) (*skinningCompletion)();
    skinningCompletion.reset();
    ++skinningsCollected;
    return true;
}

Scene3DModelView* ObjectModelEntry::modelView() const {
    return view != nullptr ? scene3DModelOf(*view) : nullptr;
}

// Zero stands for an unknown animation or a missing mixer; setAnimation relies on it to skip its
// render.
float ObjectModelEntry::animationDuration(int32_t id) const {
    const AnimationLayer* layer = mixer != nullptr ? mixer->findLayer(id) : nullptr;
    return layer != nullptr ? layer->durationSeconds() : 0.0f;
}

void ObjectModelEntry::update(float dt) {
    if (mixer == nullptr) return;
    // The last frame's skinning is collected before the pose changes again.
    finishSkinning();
    Scene3DModelView* model = modelView();
    Skeleton* pose = model != nullptr ? model->pose() : nullptr;
    if (row != nullptr && row->specialFlag && pose != nullptr) {
        // A negative, infinite or NaN frame time adds nothing, so the spin never runs backwards
        // and one bad frame cannot spoil the sum for good.
        spinTime += std::isfinite(dt) && dt > 0.0f ? dt : 0.0f;
        if (SkeletonNode* spinner = pose->findNode(String(kSpinnerNodeName))) {
            spinner->adjustMatrix = Matrix4::rotationDegrees(Vector3{0, 1, 0}, ModelView::spinnerDegrees(spinTime));
        }
    }
    if (pose != nullptr) mixer->update(pose, dt);
    // The entry always skins on the CPU: the parts are prepared here and skinned on a worker.
    skinnedParts = model != nullptr ? prepareViewCpuSkin(*model, device.get()) : 0;
    if (skinnedParts > 0) {
        // The holder is shared by the entry and the task: the worker stores the final step in it
        // and finishSkinning calls it. The task captures the model and the device as plain
        // pointers, so the entry has to keep both until the task has been collected.
        auto completion = std::make_shared<std::function<void()>>();
        ql3dContext* target = device.get();
        skinningCompletion = completion;
        skinningTask = WorkerPool::getInstance()->post([model, target, completion] { *completion = skinViewCpuTask(*model, target); });
    }
    // The clip of the heaviest playing animation (the first of equal weights); else that of the current id.
    const ClipBinding* winner = nullptr;
    // Starting from zero with a strict comparison means that a layer of weight 0 cannot win. When
    // no binding has a positive weight, the current id decides below.
    float best = 0.0f;
    for (const ClipBinding& binding : bindings) {
        const AnimationLayer* layer = mixer->findLayer(binding.animationId);
        if (layer != nullptr && layer->weight > best) {
            best = layer->weight;
            winner = &binding;
        }
    }
    if (winner == nullptr) {
        for (const ClipBinding& binding : bindings) {
            // The first binding of the current id settles the search. If its clip is null there is
            // no winner, and the clip already showing stays.
            if (binding.animationId == mixer->currentAnimationId) {
                if (binding.clip != nullptr) winner = &binding;
                break;
            }
        }
    }
    // The clip is rewound only when it changes; a winner that stays the same from frame to frame
    // plays on undisturbed.
    if (winner != nullptr && winner->clip != currentClip) {
        currentClip = winner->clip;
        if (currentClip != nullptr) currentClip->gotoFrame(0);
        ++clipSwitches;
    }
}

// Indices 0 to 2 are answered from the table; any other is reported and gets the fallback name, so
// the caller always has a name to search for.
String getStoredCameraName(int32_t index) {
    if (index >= 0 && index < 3) return String(kStoredCameraNames[index]);
    char text[96];
    std::snprintf(text, sizeof text, "object model sprite: no stored camera name %d", static_cast<int>(index));
    reportError(text, true);
    return String(kFallbackCameraName);
}

ObjectModelSprite::ObjectModelSprite(float width, float height, bool orthographic, std::shared_ptr<ql3dContext> device)
    : orthographic(orthographic), width(width), height(height), sizeScale(height / 768.0f) {
    // The layer needs whole pixels and at least one each way: fractions are cut off (99.9 becomes
    // 99), and sizes below 1 or NaN become 1.
    const int32_t w = width >= 1.0f ? static_cast<int32_t>(width) : 1;
    const int32_t h = height >= 1.0f ? static_cast<int32_t>(height) : 1;
    // Copied before the parameter is moved into the layer, since later entries take their device
    // from this member.
    device_ = device;
    layer_ = createScene3DLayer(w, h, nullptr, std::move(device));
    // The layer's rectangle is the sprite's, centred on the sprite's origin.
    layer_->bounds = {0, 0, width, height};
    Matrix2x3 at;
    at.tx = -0.5f * width;
    at.ty = -0.5f * height;
    layer_->setMatrix(at);
    addChild(layer_.get());
}

// The views belong to the entries and the layer is a member, so both are detached here, before the
// members are destroyed.
ObjectModelSprite::~ObjectModelSprite() {
    for (const auto& entry : entries_) {
        if (entry->view != nullptr) layer_->removeChild(entry->view.get());
    }
    removeChild(layer_.get());
}

ObjectModelEntry& ObjectModelSprite::addEntry(ModelResource& model, const Scene3DDrawSettings& settings,
                                              const ObjectModelRowScales* row, const Matrix4& placement) {
    return addEntry(getScene3DViewFactory().createForModel(&model, nullptr, settings, nullptr), row, placement);
}

// An entry is added even when its view is null, which keeps entries and placements in step. The
// returned reference survives later additions, because the list holds pointers to the entries. The
// row is kept as a pointer and read at each camera update, so it must outlive the entry.
ObjectModelEntry& ObjectModelSprite::addEntry(std::unique_ptr<Scene3DView> view, const ObjectModelRowScales* row,
                                              const Matrix4& placement) {
    auto entry = std::make_unique<ObjectModelEntry>();
    entry->row = row;
    entry->view = std::move(view);
    entry->device = device_;
    if (Scene3DModelView* view = entry->modelView()) view->setCameraIndex(-1);
    if (entry->view != nullptr) layer_->addChild(entry->view.get());
    placements.push_back(placement);
    entries_.push_back(std::move(entry));
    return *entries_.back();
}

bool ObjectModelSprite::addAnimation(ObjectModelEntry& entry, int32_t id, float startFrame, float endFrame) {
    Scene3DModelView* view = entry.modelView();
    if (view == nullptr || view->pose() == nullptr || view->model() == nullptr) return false;
    return entry.mixer->addLayerOnSkeleton(view->pose(), view->model(), id, startFrame, endFrame) != nullptr;
}

// Chooses one view and projection for all entries, places them and advances them by dt. A stored
// camera wins if the last entry's model has it; otherwise the orthographic flag picks one of two
// fixed cameras. Name index 0 means that no stored camera is wanted.
void ObjectModelSprite::updateCamera(float dt) {
    Matrix4 view;
    Matrix4 base;
    const float aspect = height > 0.0f ? width / height : 1.0f;
    bool named = false;
    if (cameraName != 0 && !entries_.empty()) {
        // Only the last entry's answer counts.
        const String name = getStoredCameraName(cameraName);
        Scene3DModelView* last = entries_.back()->modelView();
        ModelResource* model = last != nullptr ? last->model() : nullptr;
        const ModelCamera* camera = model != nullptr ? model->findCamera(name) : nullptr;
        int32_t index = -1;
        if (camera != nullptr) {
            const auto& cameras = model->cameras();
            for (size_t i = 0; i < cameras.size(); ++i) {
                if (cameras[i].get() == camera) index = static_cast<int32_t>(i);
            }
        }
        if (index >= 0) {
            // The index is set just for this query and put back to -1 afterwards. If the query
            // fails, the branches below assign both matrices anew.
            last->setCameraIndex(index);
            named = last->modelCameraMatrices(aspect, entries_.back()->view->getTime(), view, projection);
            last->setCameraIndex(-1);
        }
    }
    if (!named && orthographic) {
        projection = Matrix4::orthographic(0.0f, width, 0.0f, height, -200.0f * sizeScale, 200.0f * sizeScale);
        view = Matrix4::fromTranslation(0.5f * width, 0.5f * height, 0.0f) *
               Matrix4::rotationDegrees(Vector3{1.0f, 0.0f, 0.0f}, -41.4f);
        // Only this branch scales by the sprite's height and the stage's scale. A height of 384
        // gives a sizeScale of 0.5; with a contentScale of 2 the factor is 0.5 * 2 * 5.5 * 1.25 =
        // 6.875.
        base = Matrix4::fromUniformScale(sizeScale * contentScale * 5.5f * 1.25f);
    } else if (!named) {
        projection = Matrix4::perspective(20.0f, aspect, 10.5f, 199.5f);
        view = Matrix4::lookAt(Vector3{0.0f, -105.0f, 5.0f}, Vector3{0.0f, 0.0f, 0.0f}, Vector3{0.0f, 0.0f, 1.0f});
    }
    usedNamedCamera = named;
    for (size_t i = 0; i < entries_.size(); ++i) {
        ObjectModelEntry& entry = *entries_[i];
        Matrix4 placed = base * (i < placements.size() ? placements[i] : Matrix4{});
        // Row scales apply to the two fixed cameras only; under a stored camera the model keeps
        // its placement's own size.
        if (entry.row != nullptr && !named) placed = placed * Matrix4::fromUniformScale(entry.row->scaleFor(scaleMode));
        if (entry.view != nullptr) entry.view->setCameraMatrices(view, projection);
        if (Scene3DModelView* model = entry.modelView()) {
            model->setPlacement(placed);
            model->setCameraMatrices(view, projection, -1);
        }
        entry.update(dt);
    }
    ++cameraUpdates;
}

// False for a hidden sprite or ancestor, and for a tree whose top is not the stage's root. The
// comparisons are strict, so a sprite that merely touches an edge counts as off screen.
bool ObjectModelSprite::isOnScreen() const {
    // Every object up to the root visible, the matrices composed on the way.
    Matrix2x3 m = getMatrix();
    const DisplayObject* top = this;
    if (!isVisible()) return false;
    for (const Sprite* parent = getParent(); parent != nullptr; parent = parent->getParent()) {
        if (!parent->isVisible()) return false;
        m = Matrix2x3::concat(parent->getMatrix(), m);
        top = parent;
    }
    Stage* stage = top->getStage();
    if (stage == nullptr || &stage->root() != top) return false;
    float left = 0.0f, top0 = 0.0f, right = 0.0f, bottom = 0.0f;
    m.apply(-0.5f * width, -0.5f * height, left, top0);
    m.apply(0.5f * width, 0.5f * height, right, bottom);
    // A stage scale of zero is replaced, because the sizes below are divided by it.
    const float s = stage->scale() != 0.0f ? stage->scale() : 0.1f;
    const QuadRect& screen = stage->viewport();
    const float screenW = (screen.right - screen.left) / s;
    const float screenH = (screen.bottom - screen.top) / s;
    const float insetL = stage->insetLeft(), insetR = stage->insetRight();
    const float insetT = stage->insetTop(), insetB = stage->insetBottom();
    // With a screen 1000 wide, a scale of 2 and insets of 20 left and 30 right, the cut is int(50
    // / 2) = 25, so left must be below 30 + (500 - 25) = 505 and right above -20.
    return left < insetR + (screenW - static_cast<float>(static_cast<int32_t>((insetL + insetR) / s))) &&
           top0 < insetB + (screenH - static_cast<float>(static_cast<int32_t>((insetT + insetB) / s))) &&
           right > -insetL && bottom > -insetT;
}

void ObjectModelSprite::update(float dt) {
    Stage* stage = getStage();
    // Taken before updateCamera, whose orthographic branch reads it. While the sprite is off
    // screen, no animation time passes through this method.
    contentScale = stage != nullptr ? stage->scale() : 1.0f;
    if (isOnScreen()) {
        layer_->setVisible(true);
        ++onScreenFrames;
        updateCamera(dt);
    } else {
        layer_->setVisible(false);
    }
}

// Makes the id current in every entry and picks its first bound clip, or none. The factor is a
// share of the first entry's duration, and all entries advance by that time: 2 seconds with a
// factor of 0.5 moves them on by 1 second. A factor of 0 or an unknown id changes the selection
// without rendering.
void ObjectModelSprite::setAnimation(int32_t id, float factor) {
    if (entries_.empty()) return;
    for (const auto& entry : entries_) {
        entry->mixer->currentAnimationId = id;
        entry->currentClip = nullptr;
        for (const ObjectModelEntry::ClipBinding& binding : entry->bindings) {
            if (binding.animationId == id) {
                entry->currentClip = binding.clip;
                break;
            }
        }
    }
    const float t = entries_.front()->animationDuration(id) * factor;
    if (t > 0.0f) {
        updateCamera(t);
        ++animationRenders;
    }
}

SetAnimationCommand::~SetAnimationCommand() {
    target = nullptr;
    animationId = 0;
}

// The factor of 0 switches the animation without advancing it. The answer is true on the first
// step, even without a target.
bool SetAnimationCommand::step(float /*dt*/) {
    if (target != nullptr) target->setAnimation(animationId, 0.0f);
    return true;
}

} // namespace ql
