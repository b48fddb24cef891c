/*
 * Runs an animated battle model: its assembled parts, skeleton and mixer, its materials, the movie
 * clip drawn into a texture on it, and the effects tied to its animations. The state a pose needs
 * sits in a shared PoseState. Each update joins the previous pose job, reads the weights it left,
 * and posts the next job on that state. Between the post and finishPose the job owns the state, so
 * the methods that change the mixer, skeleton or parts join it first. setAnimation, setState and
 * playAnimation choose the layer, clip and effect of an id, and finishPose hands the finished pose
 * to the parts.
 */
#include "battle_view/model/AnimatedModelView.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>
#include <string_view>

#include "battle_view/model/CharacterMaterials.h"
#include "battle_view/model/CharacterModelDraw.h"
#include "battle_view/model/ModelAssembly.h"
#include "battle_view/model/PoseJob.h"
#include "battle_view/model/RowAnimationLayer.h"
#include "core/Log.h"
#include "data/ResourceRegistry.h"
#include "data/rows/CellRowsGroup1.h"
#include "data/rows/CharacterData.h"
#include "data/rows/Table07Data.h"
#include "data/rows/Table24Data.h"
#include "data/rows/Table29Data.h"
#include "data/rows/Table44Data.h"
#include "models/AnimationLayer.h"
#include "models/AnimationMixer.h"
#include "models/ModelMaterial.h"
#include "models/ModelResource.h"
#include "models/Skeleton.h"
#include "render/SnapshotTarget.h"
#include "render/graph/JointPalette.h"
#include "scene3d/ModelHolder.h"
#include "ui/ClipFile.h"
#include "ui/ClipHolder.h"
#include "ui/MovieClip.h"

namespace ql {

namespace {

// Holds each view from its constructor to its destructor, as bare pointers. It has no lock, so
// views have to be made, destroyed and walked through on one thread.
std::vector<AnimatedModelView*>& animatedViewList() {
    static std::vector<AnimatedModelView*> views;
    return views;
}

// The default bindings: id, animation column, clip column, effect column (0: none); for the last four
// rows the second animation and clip columns stand in when the first animation column is empty.
struct AnimatedViewDefault {
    int32_t id;
    int32_t anim;
    int32_t clip;
    int32_t effect;
    int32_t fallbackAnim;
    int32_t fallbackClip;
};
// For id 19 the usual columns are animation 19 and clip 1; if the text of animation column 19 is
// empty, columns 2 and 2 are used instead. The order of the rows is the order of the clip
// bindings, and among equal weights chooseClipBinding takes the earliest.
constexpr AnimatedViewDefault kAnimatedViewDefaults[] = {
    {1, 1, 1, 0, 0, 0},    {2, 2, 2, 1, 0, 0},    {3, 3, 3, 0, 0, 0},    {4, 4, 4, 2, 0, 0},
    {5, 5, 5, 0, 0, 0},    {6, 6, 6, 3, 0, 0},    {7, 7, 7, 3, 0, 0},    {8, 8, 8, 4, 0, 0},
    {9, 9, 9, 0, 0, 0},    {10, 10, 10, 0, 0, 0}, {11, 11, 11, 5, 0, 0}, {12, 12, 1, 0, 0, 0},
    {13, 13, 1, 0, 0, 0},  {14, 14, 12, 0, 0, 0}, {15, 15, 13, 0, 0, 0}, {16, 16, 1, 0, 0, 0},
    {20, 20, 14, 0, 0, 0}, {21, 21, 14, 0, 0, 0}, {17, 17, 12, 0, 14, 12}, {18, 18, 12, 0, 14, 12},
    {19, 19, 1, 0, 2, 2},  {22, 22, 15, 0, 3, 3},
};

// The parts' base matrix for a part set-up (0, 2 or 3; any other leaves them).
void applyPartSetup(AssembledModel& model, int partSetup) {
    for (AssembledPart& part : model.parts) {
        switch (partSetup) {
        case 0: part.baseMatrix = Matrix4::fromUniformScale(300.0f); break;
        // Set-ups 2 and 3 swap the second and third axes with one sign turned; 2 also scales by
        // 34.4. The matrix is replaced, not multiplied, so applying a set-up twice does no harm.
        case 2: part.baseMatrix = Matrix4::fromRows(34.4f, 0, 0, 0, 0, 0, 34.4f, 0, 0, -34.4f, 0, 0, 0, 0, 0, 1); break;
        case 3: part.baseMatrix = Matrix4::fromRows(1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1); break;
        default: break;
        }
    }
}

// The clip texture scale of a model-file view: the smallest texture (no clip rows are bound to it).
constexpr float kModelFileTextureScale = 0.0f;

} // namespace

namespace {
// Asked counts each call of setAnimation and setState, applied those that found their layer; the
// difference is the calls with an id the view does not have.
std::atomic<int64_t> gAnimatedViewStatesAsked{0};
std::atomic<int64_t> gAnimatedViewStatesApplied{0};
std::atomic<int64_t> gFollowingSkins{0};
} // namespace

// What a pose job reads and writes. The view and the running job each hold a reference, so the
// state lives until the later of the two lets go. On the view's side it may be changed only after
// finishPose.
struct AnimatedModelView::PoseState {
    AssembledModel model;
    std::unique_ptr<AnimationMixer> mixer;
    // The drawn view's vertices (built: buildSkin ran), skinned on the posed skeleton by each job.
    CharacterModelSkin skin;
    // Set by buildSkin; until then the jobs pose the skeleton and bound the parts but skin no
    // vertices.
    bool skinned = false;
};

// Defined here, where MovieClip is a complete type, because the binding owns its clip and has to
// be able to destroy it.
AnimatedModelView::ClipBinding::ClipBinding() = default;
AnimatedModelView::ClipBinding::~ClipBinding() = default;
AnimatedModelView::ClipBinding::ClipBinding(ClipBinding&&) noexcept = default;
AnimatedModelView::ClipBinding& AnimatedModelView::ClipBinding::operator=(ClipBinding&&) noexcept = default;

// The order of the steps matters: the clip holder must exist before the animations are added,
// since addAnimation loads each clip at its texture size, and before the materials are set up,
// since they bind its texture.
AnimatedModelView::AnimatedModelView(BattleEffectList* effectList, SceneNode* parentNode, const CharacterData* character,
                                     const Table29Data* appearance, int partSetup, const String& suffix,
                                     const ModelMaterial* materialTemplate, float textureScale, bool bindDefaults)
    : characterRow(character), appearanceRow(appearance), effects(effectList), materialSuffix(suffix) {
    animatedViewList().push_back(this);
    pose_ = std::make_shared<PoseState>();
    assembleModel(appearanceRow, &pose_->model, String());
    const bool large = appearanceRow != nullptr && appearanceRow->getName().startsWith(kSharpClipPrefix);
    // A row whose name begins with the sharp prefix gets the larger clip texture.
    clipTextureSize = clipTextureSide(textureScale, large);
    clipHolder_ = std::make_unique<ClipHolder>(clipTextureSize, clipTextureSize);
    applyPartSetup(pose_->model, partSetup);
    node = std::make_unique<SceneNode>();
    node->layer = 0;
    if (parentNode != nullptr) parentNode->addChild(node.get());
    pose_->mixer = std::make_unique<AnimationMixer>();
    // -1 stands for no animation; nothing is current until the defaults below or a caller picks
    // one.
    pose_->mixer->currentAnimationId = -1;
    pose_->mixer->queuedAnimationId = -1;
    pose_->mixer->queuedFadeTime = -1.0f;
    const Table44Data* definition = appearanceRow != nullptr ? appearanceRow->getPartner().get() : nullptr;
    if (bindDefaults && definition != nullptr) {
        // The three look-ups turn a column of the definition into a row. An empty text gives null,
        // which addAnimation accepts, so a column left blank merely leaves that piece out of the
        // binding.
        const auto lookUp24 = [&](int column) -> const Table24Data* {
            const String& name = definition->getAnimText(column);
            return name.isEmpty() ? nullptr : findInTable24(name, appearanceRow);
        };
        const auto lookUp30 = [&](int column) -> const Table30Data* {
            const String& name = definition->getClipText(column);
            return name.isEmpty() ? nullptr : findInTable30(name, appearanceRow);
        };
        const auto lookUp7 = [&](int column) -> const Table07Data* {
            const String& name = column > 0 ? definition->getEffectText(column) : String();
            return name.isEmpty() ? nullptr : findInTable7(name, appearanceRow);
        };
        for (const AnimatedViewDefault& d : kAnimatedViewDefaults) {
            // The animation column alone decides; the clip column switches along with it, so an
            // animation is not paired with the clip of another.
            const bool useFallback = d.fallbackAnim != 0 && definition->getAnimText(d.anim).isEmpty();
            addAnimation(d.id, lookUp24(useFallback ? d.fallbackAnim : d.anim), lookUp30(useFallback ? d.fallbackClip : d.clip),
                         lookUp7(d.effect));
        }
        // Id 1 is the idle: a view that has it is posed by it from the start, before its owner picks an
        // animation.
        if (pose_->mixer->findLayer(1) != nullptr) pose_->mixer->currentAnimationId = 1;
    }
    setUpMaterials(materialTemplate);
}

// Builds an empty view first, without rows or default animations and with the smallest clip
// texture, and then assembles the file into it. If the file yields no parts, the view remains
// usable but shows nothing. The part set-up and the materials are applied again because their
// first run came before these parts existed.
AnimatedModelView::AnimatedModelView(BattleEffectList* effectList, SceneNode* parentNode, const String& modelFile,
                                     int partSetup)
    : AnimatedModelView(effectList, parentNode, nullptr, nullptr, partSetup, String(), nullptr, kModelFileTextureScale,
                        false) {
    if (assembleModelText(modelFile, nullptr, nullptr, &pose_->model, String()) <= 0) return;
    applyPartSetup(pose_->model, partSetup);
    setUpMaterials(nullptr);
}

// Tears down in order of use: the job is joined first, then whatever points at something goes
// before the thing it points at.
AnimatedModelView::~AnimatedModelView() {
    auto& list = animatedViewList();
    const auto at = std::find(list.begin(), list.end(), this);
    if (at != list.end()) list.erase(at);
    finishPose();
    // The layers may outlive the view (a carried model's pose state is shared, and its job may drop the last
    // reference on its own thread): they no longer join it nor follow their rows.
    detachRowLayers(pose_->mixer.get());
    draw.reset(); // out of its world before the skin it draws goes
    poseFuture_.reset(); // a job still late keeps the pose state alive through its own reference
    // Effects that follow the view stop when they loop; the others play on without their anchor.
    if (effects != nullptr) effects->detachAnchor(this, 0);
    // The mesh descriptions hold bare pointers to the materials. They are cleared before the
    // materials are freed, because a job's reference can keep the model alive longer than this
    // view.
    for (size_t p = 0; p < pose_->model.parts.size(); ++p) {
        for (size_t m = 0; m < pose_->model.parts[p].meshDescs.size(); ++m) setMeshDesc(pose_->model, p, m, nullptr);
    }
    materials_.clear();
    // The holder has a bare pointer to the clip it shows, so it lets go before the bindings
    // destroy their clips.
    if (clipHolder_ != nullptr) clipHolder_->showClip(nullptr);
    clipBindings.clear();
    clipHolder_.reset();
    if (node != nullptr) node->removeFromParent();
}

void AnimatedModelView::setUpMaterials(const ModelMaterial* materialTemplate) {
    AssembledModel& model = pose_->model;
    if (materialTemplate == nullptr) {
        // The default set-up: private copies for the appearance row and the view's suffix.
        setupDefaultMaterials(model, appearanceRow, materialSuffix, kClipTextureMarker, &clipHolder_->texture(), materials_);
        return;
    }
    for (size_t p = 0; p < model.parts.size(); ++p) {
        for (size_t m = 0; m < model.parts[p].meshDescs.size(); ++m) {
            // Each mesh gets a copy of its own, so that binding this view's clip texture does not
            // alter the template. The shader keys are built after the binding, from the finished
            // material.
            const ModelMaterial* source = materialTemplate;
            auto material = std::make_unique<ModelMaterial>(source->owner);
            material->copyFrom(*source);
            bindMarkedTextures(*material, kClipTextureMarker, &clipHolder_->texture());
            material->buildShaderKeys();
            setMeshDesc(model, p, m, material.get());
            // The vector holds pointers, so the address given to the mesh description above stays
            // valid while the vector grows.
            materials_.push_back(std::move(material));
        }
    }
}

CharacterMaterialSetup AnimatedModelView::setUpAttachedMaterials(const String& suffix) {
    AssembledModel& model = pose_->model;
    const TextureSlot* clipTexture = clipHolder_ != nullptr ? &clipHolder_->texture() : nullptr;
    return setupAttachedMaterials(model, characterRow, overrideModelOf(characterRow), true, suffix, clipTexture,
                                  materials_);
}

// Puts the separator in only when neither side brings one: "ui" and "face" with '/' give
// "ui/face", while "ui/" and "face" are simply joined. An empty or null directory returns the file
// unchanged.
String AnimatedModelView::joinClipPath(const char* directory, char separator, const String& file) {
    const String dir(directory != nullptr ? directory : "");
    if (dir.isEmpty()) return file;
    const String sep = String::format("%c", separator);
    if (dir.endsWith(sep) || file.startsWith(sep)) return dir + file;
    return dir + sep + file;
}

// Refuses an empty path, one that starts with '/', one with a backslash, and one with a component
// that is exactly "..". "a/../b" fails, while "a..b/c" passes, because whole components are
// compared.
bool AnimatedModelView::clipPathStaysInside(const String& path) {
    const std::string_view file = path.view();
    if (file.empty() || file.front() == '/' || file.find('\\') != std::string_view::npos) return false;
    for (size_t start = 0; start <= file.size();) {
        // Without a further slash the component reaches to the end of the path; `start` then
        // becomes size + 1 and ends the loop.
        const size_t end = std::min(file.find('/', start), file.size());
        if (file.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

// Null comes back for a missing row, an empty file name, a refused path or an export that cannot
// be created; the binding then simply has no clip.
std::unique_ptr<MovieClip> AnimatedModelView::loadBoundClip(const Table30Data* clipRow, int width, int height,
                                                            const char* directory, char separator) {
    if (clipRow == nullptr || clipRow->getText1().isEmpty()) return nullptr;
    const String path = joinClipPath(directory, separator, clipRow->getText1());
    if (!clipPathStaysInside(path)) {
        reportError(String::format("model clip: the file \"%s\" of %s leaves the data folder; not loaded", path.c_str(),
                                   clipRow->getName().c_str()));
        return nullptr;
    }
    const std::string file(path.view());
    // The file must be in the registry before the export is created from it, so a missing one is
    // loaded within this call.
    if (!ResourceRegistry::instance().hasFile(file)) loadResourceFileNow(file);
    std::unique_ptr<MovieClip> clip = createExportedClip(path, clipRow->getText2());
    if (clip == nullptr) return nullptr;
    clip->setFlagRecursive(1);
    Matrix2x3 placement = clip->getMatrix();
    // Fits a 512-unit layout to the texture: at 256 x 256 both scales are 0.5 and the clip moves
    // down by 256. The other matrix entries stay as the clip had them.
    placement.a = static_cast<float>(width) / 512.0f;
    placement.d = static_cast<float>(height) / 512.0f;
    placement.ty = static_cast<float>(height);
    clip->setMatrix(placement);
    return clip;
}

bool AnimatedModelView::renderClipTexture(SnapshotTarget* target, float dt) {
    if (!clipTextureLive || clipHolder_ == nullptr) return false;
    return clipHolder_->render(clipTargetOption, target, dt);
}

int AnimatedModelView::clipTextureSide(float textureScale, bool large) {
    // The upper limit of 64 keeps the product within the range of an int before the cast.
    const float s = std::isfinite(textureScale) ? std::clamp(textureScale, 0.0f, 64.0f) : 0.0f;
    const int side = static_cast<int>((large ? 2048.0f : 512.0f) * s) & ~1;
    return std::clamp(side, 4, large ? 1024 : 512);
}

// Does not join the pose job, and neither does mixer(): whoever reads the pose through them has to
// call finishPose first.
const AssembledModel* AnimatedModelView::model() const {
    return &pose_->model;
}

AnimationMixer* AnimatedModelView::mixer() const {
    return pose_->mixer.get();
}

int32_t AnimatedModelView::currentAnimation() const {
    return pose_->mixer != nullptr ? pose_->mixer->currentAnimationId : -1;
}

const AnimatedModelView::ClipBinding* AnimatedModelView::clipBindingOf(int32_t id) const {
    for (const ClipBinding& binding : clipBindings) {
        if (binding.id == id) return &binding;
    }
    return nullptr;
}

// A binding is stored even when rows are null or no layer results, so that the id can still be
// found by its clip. An effect is bound only when there is a row.
void AnimatedModelView::addAnimation(int32_t id, const Table24Data* animationRow, const Table30Data* clipRow,
                                     const Table07Data* effectRow) {
    // The row's layer: its file, range, speed, fade times, loop flag and mask, set up again when the row
    // changes (after the pose job that reads the layer has been joined).
    finishPose();
    if (RowAnimationLayer* layer = addRowAnimationLayer(pose_->mixer.get(), &pose_->model, animationRow, id, String())) {
        // The callback holds the bare view, which is why the destructor detaches the row layers
        // before the view goes.
        layer->beforeReload = [this] { finishPose(); };
    }
    ClipBinding binding;
    binding.id = id;
    binding.clipRow = clipRow;
    binding.clip = loadBoundClip(clipRow, clipHolder_->textureWidth(), clipHolder_->textureHeight());
    if (animationRow != nullptr) {
        binding.clipFrame = animationRow->int3;
        // An animation whose range is a single frame holds clip frame 0. With -1 in the row, a
        // range of 10 to 10 gives 0 and one of 10 to 40 keeps -1; any other value is used as it
        // stands.
        if (binding.clipFrame == -1) binding.clipFrame = animationRow->start == animationRow->end ? 0 : -1;
    }
    clipBindings.push_back(std::move(binding));
    if (effectRow != nullptr) effectBindings.push_back({id, effectRow});
}

void AnimatedModelView::applyClipFrame(int32_t id) {
    for (const ClipBinding& binding : clipBindings) {
        if (binding.id == id) clipHolder_->setFrameIndex(binding.clipFrame);
    }
}

int32_t AnimatedModelView::clipFrameIndex() const {
    return clipHolder_->frameIndex();
}

// An id without a binding or clip empties the texture. The row is remembered even if its clip
// failed to load, so that update, which compares rows, does not switch to it again on each frame.
void AnimatedModelView::showClipOf(int32_t id, float seconds) {
    const ClipBinding* binding = clipBindingOf(id);
    MovieClip* clip = binding != nullptr ? binding->clip.get() : nullptr;
    if (clip != nullptr) clip->gotoTime(seconds);
    shownClip_ = binding != nullptr ? binding->clipRow : nullptr;
    clipHolder_->showClip(clip);
}

// An id without a layer returns false before anything changes, so the running animation, clip and
// effects carry on.
bool AnimatedModelView::setAnimation(int32_t id, int32_t nextId, bool withEffect, float fadeTime) {
    gAnimatedViewStatesAsked.fetch_add(1, std::memory_order_relaxed);
    AnimationMixer* mixer = pose_->mixer.get();
    AnimationLayer* layer = mixer != nullptr ? mixer->findLayer(id) : nullptr;
    if (layer == nullptr) return false;
    finishPose(); // nothing below may change what a running pose reads
    // Rewound before the fade, so that an animation played earlier starts from its beginning
    // again.
    layer->rewind();
    mixer->crossFadeTo(id, fadeTime);
    mixer->currentAnimationId = id;
    // Three cases for what follows: a negative nextId clears the queue; if the layer fades out by
    // itself, nextId becomes the current animation at once; otherwise it waits in the queue with
    // no fade.
    if (nextId < 0) {
        mixer->queuedAnimationId = -1;
        mixer->queuedFadeTime = 0.0f;
    } else if (layer->autoFadeOutSeconds > 0.0f) {
        mixer->currentAnimationId = nextId;
    } else {
        mixer->queuedAnimationId = nextId;
        mixer->queuedFadeTime = 0.0f;
    }
    showClipOf(id, 0.0f);
    applyClipFrame(id);
    if (effects != nullptr) {
        // The previous animation's effects end here, before the new one is spawned, even when the
        // new animation is to have none.
        for (const int32_t active : activeEffectIds) effects->remove(active);
    }
    activeEffectIds.clear();
    if (withEffect && effects != nullptr) {
        for (const EffectBinding& binding : effectBindings) {
            if (binding.id != id) continue;
            if (BattleEffect* effect = effects->spawnAnchored(binding.effectRow, this)) {
                const Vector3& s = node->scale;
                // An effect takes one scale, so the mean of the node's three axes is used: 1, 1
                // and 2.5 give 1.5.
                effect->setScale((s.x + s.y + s.z) / 3.0f);
                activeEffectIds.push_back(effect->value());
            }
            // Only the first effect bound to the id is tried, whether or not it could be spawned.
            break;
        }
    }
    gAnimatedViewStatesApplied.fetch_add(1, std::memory_order_relaxed);
    return true;
}


// Differs from setAnimation in what decides about the follow-up: here it is the loop flag of a's
// layer, and b counts only if the mixer has a layer for it.
bool AnimatedModelView::setState(int32_t a, int32_t b, float blend) {
    gAnimatedViewStatesAsked.fetch_add(1, std::memory_order_relaxed);
    AnimationMixer* mixer = pose_->mixer.get();
    AnimationLayer* layer = mixer != nullptr ? mixer->findLayer(a) : nullptr;
    if (layer == nullptr) return false;
    finishPose(); // nothing below may change what a running pose reads
    // A negative blend or one that is not a number becomes 0, a change without a fade.
    const float fade = std::isfinite(blend) && blend > 0.0f ? blend : 0.0f;
    layer->rewind();
    mixer->crossFadeTo(a, fade);
    mixer->currentAnimationId = a;
    mixer->queuedAnimationId = -1;
    mixer->queuedFadeTime = -1.0f;
    if (b >= 0 && mixer->findLayer(b) != nullptr) {
        if (layer->loop) {
            // A looping animation hands over to b with the blend as its cycle ends.
            mixer->queuedAnimationId = b;
            mixer->queuedFadeTime = fade;
        } else {
            // One that plays once is the next animation's lead-in: b is the current one at once.
            mixer->currentAnimationId = b;
        }
    }
    showClipOf(a, 0.0f);
    applyClipFrame(a);
    if (effects != nullptr) {
        for (const EffectBinding& binding : effectBindings) {
            if (binding.id != a) continue;
            if (binding.effectRow != nullptr) {
                if (BattleEffect* effect = effects->spawn(binding.effectRow, 0, 0, 0, false, true, this, 1)) {
                    activeEffectIds.push_back(effect->value());
                }
            }
            break;
        }
    }
    gAnimatedViewStatesApplied.fetch_add(1, std::memory_order_relaxed);
    return true;
}

int64_t AnimatedModelView::statesAsked() {
    return gAnimatedViewStatesAsked.load(std::memory_order_relaxed);
}

int64_t AnimatedModelView::statesApplied() {
    return gAnimatedViewStatesApplied.load(std::memory_order_relaxed);
}

// The two ids are remembered even if no member has the animation. Each member that is not null is
// asked, and the result counts those that took it.
int AnimatedModelGroup::setAnimation(int32_t a, int32_t b, bool withEffect, float fadeTime) {
    current = a;
    second = b;
    int applied = 0;
    for (AnimatedModelView* member : members) {
        if (member != nullptr && member->setAnimation(a, b, withEffect, fadeTime)) ++applied;
    }
    return applied;
}

int AnimatedModelGroup::setState(int32_t a, int32_t b, float blend) {
    current = a;
    second = b;
    int applied = 0;
    for (AnimatedModelView* member : members) {
        if (member != nullptr && member->setState(a, b, blend)) ++applied;
    }
    return applied;
}

void AnimatedModelView::playAnimation(int32_t id, float timeFactor) {
    AnimationMixer* mixer = pose_->mixer.get();
    if (mixer == nullptr) return;
    finishPose();
    mixer->currentAnimationId = id;
    AnimationLayer* layer = mixer->findLayer(id);
    const float duration = layer != nullptr ? layer->durationSeconds() : 0.0f;
    float t = std::isfinite(duration * timeFactor) ? duration * timeFactor : 0.0f;
    if (layer != nullptr) mixer->crossFadeTo(id, 0.0f);
    if (t > 0.0f) {
        mixer->update(pose_->model.skeleton.get(), t);
    } else {
        t = 0.0f;
    }
    showClipOf(id, t);
    applyClipFrame(id);
}

// Changes neither the current animation nor the shown clip; update picks the clip later, by the
// weights the layers have reached.
bool AnimatedModelView::fadeInAnimation(int32_t id) {
    AnimationMixer* mixer = pose_->mixer.get();
    AnimationLayer* layer = mixer != nullptr ? mixer->findLayer(id) : nullptr;
    if (layer == nullptr) {
        debugLog("animated model: no animation of that id to fade in");
        return false;
    }
    finishPose();
    layer->rewind();
    layer->fadeIn(-1.0f);
    return true;
}

// Kind 0 leaves the scale alone. Without a character the value is 0, which takeScale turns into 1.
void AnimatedModelView::applyScale(bool withEffects) {
    if (scaleKind == 0) return;
    takeScale(characterRow != nullptr ? characterRow->displayScaleOfKind(scaleKind) : 0.0f, withEffects);
}

void AnimatedModelView::takeScale(float value, bool withEffects) {
    const float s = value > 0.0f && std::isfinite(value) ? value : 1.0f;
    const Vector3& now = node->scale;
    // The node is written only when an axis is off by more than 0.0001, so repeated calls with the
    // same scale do not touch it. The effects below are rescaled either way.
    if (std::fabs(now.x - s) > 0.0001f || std::fabs(now.y - s) > 0.0001f || std::fabs(now.z - s) > 0.0001f) {
        node->setUniformScale(s);
    }
    if (withEffects) rescaleActiveEffects(s);
}

int AnimatedModelView::rescaleActiveEffects(float s) {
    if (effects == nullptr || !std::isfinite(s)) return 0;
    int rescaled = 0;
    for (const int32_t id : activeEffectIds) {
        // Ids are kept instead of pointers because an effect may have ended by itself; one that is
        // no longer found is skipped.
        if (BattleEffect* effect = effects->find(id)) {
            effect->setScale(s);
            ++rescaled;
        }
    }
    return rescaled;
}

// Everything that touches the skeleton or reads the mixer happens between the join at the top and
// the post at the bottom; a step added after the post would race with the job.
void AnimatedModelView::update(float dt) {
    if (!finishPose()) return;
    // A long hitch advances the animation by at most a quarter of a second: 2 seconds count as
    // 0.25. A time that is not finite counts as 0.
    const float frame = std::isfinite(dt) ? std::clamp(dt, 0.0f, 0.25f) : 0.0f;
    turnTime += frame;
    if (characterRow != nullptr && characterRow->specialFlag()) {
        spinTime += frame;
        Skeleton* skeleton = pose_->model.skeleton.get();
        if (SkeletonNode* spinner = skeleton != nullptr ? skeleton->findNode(String(model_assembly::kPoseNodeNames[6])) : nullptr) {
            // Set before the job is posted, so that the coming pose includes the turn.
            spinner->adjustMatrix = Matrix4::rotationDegrees(Vector3{0, 1, 0}, ModelView::spinnerDegrees(spinTime));
        }
    }
    if (companion != nullptr) {
        const Vector3& s = node->scale;
        companion->setScale(s.x, s.y, s.z);
    }
    // The clip follows the weights of the pose just joined, read before the next pose job changes them.
    const int chosen = chooseClipBinding();
    // Rows are compared, so a clip restarts only when another row takes over and otherwise keeps
    // playing through changes of weight.
    if (chosen >= 0 && clipBindings[static_cast<size_t>(chosen)].clipRow != shownClip_) {
        const ClipBinding& binding = clipBindings[static_cast<size_t>(chosen)];
        if (binding.clip != nullptr) binding.clip->gotoTime(0.0f);
        shownClip_ = binding.clipRow;
        clipHolder_->showClip(binding.clip.get());
        clipHolder_->setFrameIndex(binding.clipFrame);
    }
    if (secondColour != nullptr) {
        const float m = secondColourMultiplier();
        // A negative multiplier means the character has no such row, and the colour stays as it
        // is.
        if (m >= 0.0f) secondColour->setMultiplyRgb(m, m, m);
    }
    // The job captures the shared state and not the view, so it can still finish after the view is
    // gone.
    std::shared_ptr<PoseState> state = pose_;
    poseFuture_ = postPoseJob([state, frame] {
        // The layers pose the skeleton first; the part bounds and the skinned vertices are then
        // taken from that pose.
        if (state->mixer != nullptr && state->model.skeleton != nullptr) state->mixer->update(state->model.skeleton.get(), frame);
        boundPartsBySkeleton(state->model);
        if (state->skinned) state->skin.update(state->model.skeleton.get());
    });
}

// Makes the vertices that attachToWorld needs, so it has to run before that call, and again
// whenever the visible parts change.
void AnimatedModelView::buildSkin() {
    finishPose();
    PoseState& state = *pose_;
    state.skin.build(state.model);
    // Each piece draws with a copy of its material held by the piece itself: the device's binding of a
    // material may outlive the view, never the material it reads.
    const TextureSlot* clipTexture = clipHolder_ != nullptr ? &clipHolder_->texture() : nullptr;
    std::vector<size_t> perPart;
    for (size_t i = 0; i < state.skin.pieces.size(); ++i) {
        const CharacterSkinPiece& piece = state.skin.pieces[i];
        if (piece.part >= perPart.size()) perPart.resize(piece.part + 1, 0);
        // Index of the piece within its part, which setPartMaterial expects: pieces of parts 0, 0,
        // 1 get 0, 1, 0. It is counted before the material check, so that pieces without a
        // material do not shift the later ones.
        const size_t j = perPart[piece.part]++;
        if (piece.material == nullptr) continue;
        auto copy = std::make_shared<ModelMaterial>(piece.material->owner);
        copy->copyFrom(*piece.material);
        bindMarkedTextures(*copy, kClipTextureMarker, clipTexture);
        copy->buildShaderKeys();
        state.skin.setPartMaterial(piece.part, j, std::move(copy));
    }
    // Skinned once right here, so that the vertices match the present pose before the first job;
    // from the flag below on, each job does it.
    state.skin.update(state.model.skeleton.get());
    state.skinned = true;
}

const CharacterModelSkin* AnimatedModelView::skin() const {
    return pose_->skinned ? &pose_->skin : nullptr;
}

// False without a world or before buildSkin. A draw that fails to attach is kept and used by the
// next attempt.
bool AnimatedModelView::attachToWorld(const std::shared_ptr<WorldView>& world) {
    if (world == nullptr || !pose_->skinned) return false;
    if (draw == nullptr) {
        draw = std::make_unique<CharacterModelDraw>();
        // Lets the draw join the pose job before it takes the vertices. The callback may hold the
        // bare view because the view owns the draw and drops it in its destructor.
        draw->setSkinningCollector([this] { finishPose(); });
    }
    if (!draw->attach(world)) return false;
    placeDraw();
    draw->setShown(!nodeHidden);
    return true;
}

void AnimatedModelView::placeDraw() {
    if (draw == nullptr || node == nullptr) return;
    // The first part's base matrix stands for the whole model, since applyPartSetup gives all
    // parts the same one.
    const Matrix4 base = pose_->model.parts.empty() ? Matrix4::identity() : pose_->model.parts.front().baseMatrix;
    draw->placeAs(*node, base);
}

// -1 for a character without a row in the table, 0 for dark, 1 for normal. It is dark while layer
// 5 has weight, or while layer 4 has weight and has reached the row's frame: with frame 20, layer
// 4 at frame 25 gives 0 and at frame 10 gives 1.
float AnimatedModelView::secondColourMultiplier() const {
    if (characterRow == nullptr) return -1.0f;
    float frame = -1.0f;
    for (const SecondColourRow& row : kSecondColourRows) {
        if (characterRow->getNameView() == row.name) frame = row.frame;
    }
    if (frame < 0.0f) return -1.0f;
    const AnimationMixer* mixer = pose_->mixer.get();
    const AnimationLayer* five = mixer != nullptr ? mixer->findLayer(5) : nullptr;
    const AnimationLayer* four = mixer != nullptr ? mixer->findLayer(4) : nullptr;
    const bool dark = (five != nullptr && five->weight > 0.0f) ||
                      (four != nullptr && four->weight > 0.0f && four->currentFrame >= frame);
    return dark ? 0.0f : 1.0f;
}

// The binding with the heaviest layer wins: weights 0.3 and 0.7 give index 1. The comparison is
// strict, so a tie goes to the earlier binding and a weight of 0 does not count. If no layer has
// weight, the current animation's binding is taken, provided it has a clip.
int AnimatedModelView::chooseClipBinding() const {
    const AnimationMixer* m = pose_->mixer.get();
    if (m == nullptr) return -1;
    int best = -1;
    float bestWeight = 0.0f;
    for (size_t i = 0; i < clipBindings.size(); ++i) {
        const AnimationLayer* layer = m->findLayer(clipBindings[i].id);
        if (layer != nullptr && layer->weight > bestWeight) {
            best = static_cast<int>(i);
            bestWeight = layer->weight;
        }
    }
    if (best >= 0) return best;
    for (size_t i = 0; i < clipBindings.size(); ++i) {
        if (clipBindings[i].id == m->currentAnimationId) return clipBindings[i].clip != nullptr ? static_cast<int>(i) : -1;
    }
    return -1;
}

// Joins the running pose job and, on the CPU path, brings the parts up to its pose. A late job is
// reported and then still waited for, so on return the pose state belongs to the caller. Without a
// job there is nothing to do, so calling it before each change costs little.
bool AnimatedModelView::finishPose() {
    const bool pending = waitPoseJob(poseFuture_, kPoseWaitMilliseconds, [] {
        reportError("animated model: a pose job is late; waiting for it", true);
    });
    if (!pending) return true;
    // With the GPU path the draw reads the joints itself; else the parts take the pose now.
    if (!gpuSkinningEnabled()) {
        refreshPosedParts(pose_->model, currentPoseFrameStamp());
        ++poseRefreshes_;
    }
    return true;
}

int AnimatedModelView::finishAllModelViewPoses() {
    int joined = 0;
    for (AnimatedModelView* view : animatedViewList()) {
        // Read before the join, so that only views that really had a job are counted.
        const bool pending = view->poseFuture_ != nullptr;
        if (view->finishPose() && pending) ++joined;
    }
    return joined;
}

int AnimatedModelView::liveViews() {
    return static_cast<int>(animatedViewList().size());
}

// Compares addresses without following the pointer, so it may be asked about a view that has
// already been destroyed.
bool AnimatedModelView::isLive(const AnimatedModelView* view) {
    const auto& list = animatedViewList();
    return view != nullptr && std::find(list.begin(), list.end(), view) != list.end();
}

// A part is hidden if the test accepts its own name or its group's name; without a test every part
// is shown. When something changed on a skinned view, the draw is dropped and the skin rebuilt, so
// the caller has to attach the view to its world again.
bool AnimatedModelView::showPartsExcept(const std::function<bool(const String&)>& hidden) {
    finishPose();
    bool changed = false;
    for (AssembledPart& part : pose_->model.parts) {
        const bool named = hidden != nullptr && (hidden(part.name) || (part.group != nullptr && hidden(part.group->name)));
        if (part.visible == !named) continue;
        part.visible = !named;
        changed = true;
    }
    if (changed && pose_->skinned) {
        draw.reset(); // out of its world before the skin it draws is made again
        buildSkin();
    }
    return changed;
}

AssembledModel& AnimatedModelView::posedModel(PoseState& state) {
    return state.model;
}

// Gives a follower the pose of another mixer: layer states are copied by id and applied without a
// time step, so both stand at the same moment. Layers the follower lacks are skipped, and the
// result counts those copied. Without a source it is posed from its own layers.
int AnimatedModelView::poseFollowing(PoseState& follower, const AnimationMixer* source, bool fixedUpper,
                                     float twistDegrees) {
    Skeleton* skeleton = follower.model.skeleton.get();
    // The twist has to be in place before the layers are applied below; with `fixedUpper` the node
    // keeps the adjustment it had.
    if (!fixedUpper && skeleton != nullptr) {
        if (SkeletonNode* upper = skeleton->findNode(String(model_assembly::kPoseNodeNames[1]))) {
            upper->adjustMatrix = Matrix4::rotationDegrees(Vector3{0, 1, 0}, twistDegrees);
        }
    }
    int taken = 0;
    if (source != nullptr && follower.mixer != nullptr) {
        for (size_t i = 0; i < source->getLayerCount(); ++i) {
            const AnimationLayer* layer = source->getLayer(i);
            AnimationLayer* own = layer != nullptr ? follower.mixer->findLayer(layer->id) : nullptr;
            if (own == nullptr) continue;
            own->copyStateFrom(*layer);
            ++taken;
        }
    }
    if (follower.mixer != nullptr && skeleton != nullptr) follower.mixer->applyToSkeleton(skeleton);
    // Its parts skinned on the CPU on that pose: a part with skinned pieces takes their box, the others the
    // box of the posed joints.
    boundPartsBySkeleton(follower.model);
    if (follower.skinned) {
        follower.skin.update(skeleton);
        boundPartsBySkin(follower.model, follower.skin);
        gFollowingSkins.fetch_add(1, std::memory_order_relaxed);
    }
    return taken;
}

int64_t AnimatedModelView::followingSkins() {
    return gFollowingSkins.load(std::memory_order_relaxed);
}

float AnimatedModelView::nodeScale() const {
    const Vector3& s = node->scale;
    return (s.x + s.y + s.z) / 3.0f;
}

// Effects are placed in units of 300 node units: a node at x 450 gives 1.5. The node's y serves as
// the depth and its z as the height.
float AnimatedModelView::effectX() const {
    return node->position.x / 300.0f;
}

float AnimatedModelView::effectDepth() const {
    return node->position.y / 300.0f;
}

float AnimatedModelView::effectHeight() const {
    return node->position.z / 300.0f;
}

int32_t AnimatedModelView::effectDirection() const {
    // The fraction is cut off and the angle is not wrapped: a rotation of 45.5 gives 134 and one
    // of 270 gives -90.
    return static_cast<int32_t>(180.0f - node->rotationZ);
}

// Finds a named skeleton node through the first part's base matrix and the node's world matrix.
// The outputs are written only on success; without a skeleton or such a node they keep their
// values. The point is not divided by 300, unlike the three positions above.
bool AnimatedModelView::resolveEffectPoint(const String& name, float& px, float& py, float& h, float& s) const {
    Skeleton* skeleton = pose_->model.skeleton.get();
    if (skeleton == nullptr) return false;
    const Matrix4 firstPart = pose_->model.parts.empty() ? Matrix4::identity() : pose_->model.parts.front().baseMatrix;
    Vector3 point;
    float scale = 1.0f;
    if (!skeleton->nodeWorldPoint(name, firstPart, node->worldMatrix, point, scale)) return false;
    px = point.x;
    py = point.y;
    h = point.z;
    s = scale;
    return true;
}

} // namespace ql
