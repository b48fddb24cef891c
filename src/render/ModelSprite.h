#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <vector>

#include "render/OffscreenTarget.h"
#include "render/TextureSlot.h"

// Textures of a 3-D model's materials that show 2D drawing (a movie clip, say): each clip texture draws
// its content into a target of its own, and the model sprite renders all of them before the model is
// drawn. The holder of a texture set keeps the slots the model samples and the depth-stencil state that
// always passes, which the model's textured faces are drawn with.

namespace ql {

class BatchRenderer;
class DepthStencilState;
class GpuTexture;
class SnapshotTarget;
class ql3dContext;

// Owns a set of texture slots: one slot the drawing code samples, an offscreen target, an array of slots
// (one per texture of the set) and the index of the one shown (-1: none).
class TextureSetHolder {
public:
    // `first` and `second`: the set's texture width and height. Creates the shown slot (empty) and the
    // always-passing depth-stencil state on the device.
    TextureSetHolder(const std::shared_ptr<ql3dContext>& device, int first, int second);
    ~TextureSetHolder();
    TextureSetHolder(const TextureSetHolder&) = delete;
    TextureSetHolder& operator=(const TextureSetHolder&) = delete;

    int first() const { return first_; }
    int second() const { return second_; }
    int index() const { return index_; }
    TextureSlot& slot() { return *slot_; }
    const std::shared_ptr<DepthStencilState>& depthStencil() const { return depthStencil_; }
    // Makes `count` empty slots (0 to 1024), dropping the old ones; the index goes back to -1.
    void setCount(size_t count);
    size_t count() const { return textures_.size(); }
    TextureSlot* textureAt(size_t i) { return i < textures_.size() ? textures_[i].get() : nullptr; }
    // Shows slot i through the shared slot; false (nothing changed) for an index outside the set.
    bool select(int i);
    // The holder's own target (made on first use, at least 16 x 16).
    OffscreenTarget& target() { return *target_; }

private:
    std::shared_ptr<ql3dContext> device_;
    int first_ = 0;
    int second_ = 0;
    std::unique_ptr<OffscreenTarget> target_;
    std::unique_ptr<TextureSlot> slot_;
    std::shared_ptr<DepthStencilState> depthStencil_;
    std::vector<std::unique_ptr<TextureSlot>> textures_;
    int index_ = -1;
};

// One texture of a model drawn from 2D content each time it is rendered: the content draws into the
// target (pixels, top-left origin, the target's size) with the time step it is given.
class ModelClipTexture {
public:
    using Content = std::function<void(BatchRenderer&, float dt)>;

    // A texture of width x height pixels (each 1 to 4096) on the device.
    ModelClipTexture(std::shared_ptr<ql3dContext> device, int width, int height, Content content = {});
    ~ModelClipTexture();
    ModelClipTexture(const ModelClipTexture&) = delete;
    ModelClipTexture& operator=(const ModelClipTexture&) = delete;

    void setContent(Content content) { content_ = std::move(content); }
    bool hasContent() const { return static_cast<bool>(content_); }
    int width() const { return width_; }
    int height() const { return height_; }
    // Draws the content into the texture with the pipelines of `like` (the target is made on first use)
    // and sets `rendered`; without content nothing is drawn and `rendered` is left as it is. False when
    // there is no content or nothing could be drawn.
    bool render(const BatchRenderer& like, bool& rendered, float dt);
    // The texture drawn into (null before the first render); rows bottom first on OpenGL.
    std::shared_ptr<GpuTexture> texture() const;
    int renderCount() const { return renders_; }
    // The target, for reading it back (null before the first render).
    SnapshotTarget* target() { return target_.get(); }

    // Work prepared on a loading thread: the future's callable is run on the main thread by resolvePending.
    // A texture that still has pending work resolves it first.
    using Pending = std::shared_future<std::function<void()>>;
    void setPending(Pending pending);
    bool hasPending() const { return pending_.valid(); }
    // When work is pending: waits for it, runs its callable on the calling thread and clears it. An
    // exception the preparation stored (or the callable throws) reaches the caller, with nothing left pending.
    void resolvePending();

private:
    std::shared_ptr<ql3dContext> device_;
    int width_;
    int height_;
    Content content_;
    Pending pending_;
    std::unique_ptr<SnapshotTarget> target_;
    int renders_ = 0;
};

// The 2D side of a model sprite (views3d/ModelSprite.h): its clip textures, rendered together before the model is drawn, and the
// texture set its faces sample (slot i shows clip texture i).
class ModelClipTextureSet {
public:
    explicit ModelClipTextureSet(std::shared_ptr<ql3dContext> device, int width = 64, int height = 64);
    ~ModelClipTextureSet();

    ModelClipTexture& addClipTexture(ModelClipTexture::Content content);
    size_t clipTextureCount() const { return clipTextures_.size(); }
    ModelClipTexture& clipTexture(size_t i) { return *clipTextures_[i]; }
    TextureSetHolder& textureSet() { return textures_; }

    // Renders every clip texture with dt and shows each one's texture in its slot of the set. The screen
    // renderer's recording, clip, scale and frame state are left as they were (each texture draws with a
    // renderer of its own). Returns how many drew.
    int renderClipTextures(const BatchRenderer& screen, float dt);
    // resolvePending on every clip texture, in list order (after the clip textures were rendered).
    void resolvePending();

private:
    std::shared_ptr<ql3dContext> device_;
    std::vector<std::unique_ptr<ModelClipTexture>> clipTextures_;
    TextureSetHolder textures_;
};

} // namespace ql
