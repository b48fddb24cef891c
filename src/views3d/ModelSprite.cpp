/*
 * Keeps model sprites in a process-wide list and wraps each sprite's drawing in the work its model
 * needs. A draw renders the clip textures, runs pending work, passes the view its rate and then
 * draws the children inside an optional clip rectangle. The time factor and the animation switch
 * are shared by all sprites and read at each draw, so a change shows from the next draw on.
 */
#include "views3d/ModelSprite.h"

#include <algorithm>
#include <cmath>

#include "render/BatchRenderer.h"
#include "ui/Scene3DView.h"

namespace ql {

namespace {

// Main thread only (drawing and the sprites' lifetimes).
std::vector<ModelSprite*>& liveList() {
    static std::vector<ModelSprite*> list;
    return list;
}

float gTimeFactor = 1.0f;
bool gModelAnimation = true;

} // namespace

ModelSprite::ModelSprite() : Sprite(2) { liveList().push_back(this); }

std::unique_ptr<ModelSprite> ModelSprite::create(int32_t id, const ModelSpriteOwner* owner, GameData* data,
                                                 uint32_t flags, float speedA, float speedB,
                                                 std::shared_ptr<ql3dContext> device, int textureWidth,
                                                 int textureHeight) {
    std::unique_ptr<ModelSprite> sprite(new ModelSprite());
    sprite->id = id;
    sprite->speedA = speedA;
    sprite->speedB = speedB;
    auto kept = std::make_unique<ModelSpriteData>();
    kept->owner = owner;
    kept->row = data != nullptr ? data : (owner != nullptr ? owner->linkedData() : nullptr);
    kept->flags = flags;
    sprite->dataOwner = std::move(kept);
    if (device != nullptr) {
        // Sizes are forced into 1 to 4096: 0 becomes 1 and 5000 becomes 4096.
        sprite->clipTextures_ = std::make_unique<ModelClipTextureSet>(
            std::move(device), std::clamp(textureWidth, 1, 4096), std::clamp(textureHeight, 1, 4096));
    }
    return sprite;
}

ModelSprite::~ModelSprite() {
    // Leaving the list comes first: a callable run by the clip textures below may call
    // resolveAllModelSprites, which must not find a sprite that is half destroyed.
    auto& list = liveList();
    const auto it = std::find(list.begin(), list.end(), this);
    if (it != list.end()) list.erase(it);
    // Each clip texture resolves what is still pending before it is freed.
    clipTextures_.reset();
    clipTextureData.clear();
    dataOwner.reset();
    // The child is unhooked by plain pointer, so this has to happen while the view still exists.
    if (view != nullptr) removeChild(view.get());
    view.reset();
}

void ModelSprite::setView(std::unique_ptr<Scene3DView> next) {
    if (view != nullptr) removeChild(view.get());
    view = std::move(next);
    if (view != nullptr) addChild(view.get());
}

ModelClipTexture* ModelSprite::addClipTexture(ModelClipTexture::Content content) {
    if (clipTextures_ == nullptr) return nullptr;
    // Added only once a texture set is known to exist, which keeps this list as long as the
    // texture list.
    clipTextureData.push_back(0);
    return &clipTextures_->addClipTexture(std::move(content));
}

int ModelSprite::renderClipTextures(const BatchRenderer& screen, float dt) {
    return clipTextures_ != nullptr ? clipTextures_->renderClipTextures(screen, dt) : 0;
}

void ModelSprite::resolvePending() {
    if (clipTextures_ != nullptr) clipTextures_->resolvePending();
}

float ModelSprite::drivenRate() const {
    if (!gModelAnimation) return 0.0f;
    // With scale 1.5, the fast rate and a time factor of 0.5 this gives 1.5 x 2.0 x 0.5 = 1.5.
    return scale * (useSlowRate == 0 ? kFastRate : kSlowRate) * gTimeFactor;
}

bool ModelSprite::draw(DrawContext& context, const Matrix2x3& parentMatrix, const ColorTransform& parentColour,
                       uint32_t flags, float dt) {
    ++draws;
    // A measuring draw counts as having no renderer: it renders no clip textures and sets no clip,
    // but still resolves pending work and sets the rate.
    BatchRenderer* renderer = context.measuring ? nullptr : context.renderer;
    if (renderer != nullptr && dt > 0.0f) renderClipTextures(*renderer, dt);
    resolvePending();
    if (view != nullptr) view->setRate(drivenRate());
    const bool clipping = clipEnabled != 0 && renderer != nullptr;
    QuadRect savedClip{0, 0, 0, 0};
    bool savedEnabled = false;
    if (clipping) {
        savedClip = renderer->clip();
        savedEnabled = renderer->clipEnabled();
        const auto& origin = renderer->viewportPixels();
        const float ox = static_cast<float>(origin[0]);
        const float oy = static_cast<float>(origin[1]);
        // With the origin at (100, 50), a clipRect of 0, 0, 200, 80 becomes 100, 50, 300, 130.
        renderer->setClipRect(true, {clipRect.left + ox, clipRect.top + oy, clipRect.right + ox, clipRect.bottom + oy});
    }
    const bool drew = Sprite::draw(context, parentMatrix, parentColour, flags, dt);
    if (clipping) renderer->setClipRect(savedEnabled, savedClip);
    return drew;
}

// Negative, infinite and NaN factors become 1; 0 is kept and brings every driven rate to 0.
void ModelSprite::setTimeFactor(float factor) { gTimeFactor = std::isfinite(factor) && factor >= 0.0f ? factor : 1.0f; }
float ModelSprite::timeFactor() { return gTimeFactor; }
void ModelSprite::setModelAnimationEnabled(bool enabled) { gModelAnimation = enabled; }
bool ModelSprite::modelAnimationEnabled() { return gModelAnimation; }
const std::vector<ModelSprite*>& ModelSprite::liveSprites() { return liveList(); }

void ModelSprite::resolveAllModelSprites() {
    // A copy: a callable may make or free sprites.
    const std::vector<ModelSprite*> sprites = liveList();
    for (ModelSprite* sprite : sprites) {
        // Looked up afresh on each turn, because an earlier callable may have freed this sprite;
        // the pointer is only compared until it is found. Sprites made during the loop are not in
        // the copy and wait for the next call.
        const auto& list = liveList();
        if (std::find(list.begin(), list.end(), sprite) != list.end()) sprite->resolvePending();
    }
}

} // namespace ql
