/*
 * Draws 2D content into textures that a model's faces can sample. Each clip texture renders into
 * its own target; the set then places the result in the slot with the same index, and a shared
 * slot shows the selected one. Separately, a clip texture can carry work prepared on another
 * thread, which runs when it is resolved, replaced or when the texture is destroyed.
 */
#include "render/ModelSprite.h"

#include <algorithm>
#include <exception>
#include <string>

#include "core/Log.h"
#include "render/BatchRenderer.h"
#include "render/SnapshotTarget.h"
#include "render/device/RenderTypes.h"
#include "render/device/ql3dContext.h"

namespace ql {

namespace {
constexpr size_t kMaxSetTextures = 1024;
constexpr int kMaxClipTextureSide = 4096;
} // namespace

TextureSetHolder::TextureSetHolder(const std::shared_ptr<ql3dContext>& device, int first, int second)
    : device_(device), first_(first), second_(second), target_(std::make_unique<OffscreenTarget>()),
      slot_(std::make_unique<TextureSlot>()) {
    slot_->reset();
    if (device_) {
        DepthStencilDesc always; // depth and stencil compare "always"; nothing written
        always.depthCompare = 7;
        always.front.compare = 7;
        always.back.compare = 7;
        depthStencil_ = device_->createDepthStencilState(always);
    }
}

TextureSetHolder::~TextureSetHolder() {
    slot_->setTexture(nullptr, 1, 1);
    slot_->destroy();
    for (auto& texture : textures_) texture->destroy();
    textures_.clear();
    depthStencil_.reset();
}

void TextureSetHolder::setCount(size_t count) {
    // A request for 1500 slots is reported and yields 1024.
    if (count > kMaxSetTextures) {
        reportError("TextureSetHolder: too many textures in a set", false);
        count = kMaxSetTextures;
    }
    // Pointers obtained earlier from textureAt end here, as the old slots are freed even when the
    // count stays the same.
    for (auto& texture : textures_) texture->destroy();
    textures_.clear();
    for (size_t i = 0; i < count; ++i) {
        textures_.push_back(std::make_unique<TextureSlot>());
        textures_.back()->reset();
    }
    index_ = -1;
}

bool TextureSetHolder::select(int i) {
    if (i < 0 || static_cast<size_t>(i) >= textures_.size()) return false;
    index_ = i;
    // Passes on the texture slot i holds at this moment, so the slot should be filled before it is
    // selected.
    slot_->setTexture(textures_[static_cast<size_t>(i)]->texture, 1, 1);
    return true;
}

// Sizes are clamped, not refused: a width of 0 becomes 1 and 5000 becomes 4096.
ModelClipTexture::ModelClipTexture(std::shared_ptr<ql3dContext> device, int width, int height, Content content)
    : device_(std::move(device)), width_(std::clamp(width, 1, kMaxClipTextureSide)),
      height_(std::clamp(height, 1, kMaxClipTextureSide)), content_(std::move(content)) {}

ModelClipTexture::~ModelClipTexture() {
    // No loading work may be left pointing at a texture that is gone; what fails here has nobody to go to.
    try {
        resolvePending();
    } catch (const std::exception& e) {
        reportError((std::string("ModelClipTexture: pending work failed: ") + e.what()).c_str(), false);
    } catch (...) {
        reportError("ModelClipTexture: pending work failed", false);
    }
}

void ModelClipTexture::setPending(Pending pending) {
    // If the earlier work throws, the exception leaves from here and the new work is not stored.
    resolvePending();
    pending_ = std::move(pending);
}

void ModelClipTexture::resolvePending() {
    if (!pending_.valid()) return;
    // Moved out before get, so that an exception leaves nothing pending. The local future also
    // keeps the shared result alive, which the reference below points into while the callable
    // runs.
    Pending pending = std::move(pending_);
    pending_ = Pending();
    const std::function<void()>& work = pending.get(); // waits; rethrows what the preparation stored
    if (work) work();
}

bool ModelClipTexture::render(const BatchRenderer& like, bool& rendered, float dt) {
    if (!content_ || !device_) return false;
    if (!target_) {
        target_ = std::make_unique<SnapshotTarget>(device_, width_, height_, &like);
        if (!target_->valid()) {
            // An unusable target is dropped, so the next call tries to create it again.
            target_.reset();
            return false;
        }
    }
    BatchRenderer* renderer = target_->begin(0);
    if (renderer == nullptr) return false;
    // The pass's own viewport is what the content draws through.
    const std::array<int, 4> saved = renderer->viewportPixels();
    renderer->syncViewportPixels();
    content_(*renderer, dt);
    // Recorded drawing is flushed before the viewport is put back and the target ended, so that it
    // still belongs to this pass.
    renderer->flush();
    renderer->setViewportPixels(saved[0], saved[1], saved[2], saved[3]);
    target_->end();
    ++renders_;
    rendered = true;
    return true;
}

std::shared_ptr<GpuTexture> ModelClipTexture::texture() const { return target_ ? target_->texture() : nullptr; }

// The holder is built from the member device_, since the parameter has already been moved from;
// this relies on device_ being declared before textures_.
ModelClipTextureSet::ModelClipTextureSet(std::shared_ptr<ql3dContext> device, int width, int height)
    : device_(std::move(device)), textures_(device_, width, height) {}

ModelClipTextureSet::~ModelClipTextureSet() = default;

ModelClipTexture& ModelClipTextureSet::addClipTexture(ModelClipTexture::Content content) {
    clipTextures_.push_back(
        std::make_unique<ModelClipTexture>(device_, textures_.first(), textures_.second(), std::move(content)));
    return *clipTextures_.back();
}

int ModelClipTextureSet::renderClipTextures(const BatchRenderer& screen, float dt) {
    // setCount empties the slots and the selection, so it runs only when the numbers differ. Going
    // from 3 clip textures to 4 gives 4 empty slots, refilled by the loop below.
    if (textures_.count() != clipTextures_.size()) textures_.setCount(clipTextures_.size());
    int drawn = 0;
    for (size_t i = 0; i < clipTextures_.size(); ++i) {
        bool rendered = false;
        // A clip texture that did not draw leaves its slot as it was and is not counted.
        if (clipTextures_[i]->render(screen, rendered, dt) && rendered) {
            ++drawn;
            if (TextureSlot* slot = textures_.textureAt(i)) slot->setTexture(clipTextures_[i]->texture(), 1, 1);
        }
    }
    // Comes after the loop so that slot 0 has had its chance to receive a texture; an existing
    // selection is kept.
    if (textures_.index() < 0 && textures_.count() > 0) textures_.select(0);
    return drawn;
}

void ModelClipTextureSet::resolvePending() {
    // An exception ends the loop: the texture that threw has nothing pending any more, while those
    // after it keep their work for a later call.
    for (auto& texture : clipTextures_) texture->resolvePending();
}

} // namespace ql
