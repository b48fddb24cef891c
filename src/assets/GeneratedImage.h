#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "assets/AssetDatabase.h"

// Images made at run time and published as asset nodes: an ImageSource yields the texture of the frame
// for a time; a GeneratedImageComponent publishes its source as a generated child node of the asset that
// owns it ("image0" .. "image9" when it has no name of its own), so that references by id and texture
// links can follow a rendered image like any image file.

namespace ql {

class BatchRenderer;
class IClipContent;
class SnapshotTarget;
class ql3dContext;

class GpuTexture;
class NodeGraph;
class TextureAssetResource;

namespace assetkinds {
const AssetType& imageAsset();     // images of any origin (abstract; derived from fileAsset)
const AssetType& generatedImage(); // images made at run time (abstract; derived from imageAsset)
} // namespace assetkinds

// One frame of an image source: the texture and the rectangle of it (0 to 1) that holds the frame.
struct ImageFrame {
    float uMin = 0.0f;
    float vMin = 0.0f;
    float uMax = 1.0f;
    float vMax = 1.0f;
    std::shared_ptr<GpuTexture> texture;
    uint32_t frameIndex = 0;
    float time = 0.0f;
};

class ImageSource {
public:
    virtual ~ImageSource() = default;
    // Draws the frame for `time` as one quad centred on the transform's origin, the texture's size in
    // pixels: the corners (-w/2, -h/2) and (w/2, h/2) are mapped by {a, b, c, d, tx, ty} and the quad is the
    // axis-aligned rectangle they span (a turned transform does not turn it). With `animate` and a source
    // that is not still, `age` (0 to 1 over the animation) picks the frame: frame trunc(count x age),
    // clamped to the frames, at its time (frame / rate). Texture coordinates are those of the frame, in
    // 1/65535 steps. A material slot above 0 replaces the state's blend bits (7 to 9) by slot - 1. False,
    // and nothing drawn, when the frame has no texture.
    virtual bool drawQuad(BatchRenderer& renderer, const std::array<float, 6>& transform, uint32_t materialSlot,
                          uint32_t state, const std::array<float, 4>& rgba, bool animate, float age, float time);
    // The frame width in pixels.
    virtual float width() const = 0;
    // One unchanging frame.
    virtual bool isStill() const = 0;
    virtual int32_t frameCount() const = 0;
    virtual ImageFrame frameAt(float time) = 0;
    virtual void setRate(float rate) { rate_ = rate; }
    virtual float rate() const { return rate_; }
    // Adds the files the source needs to the batch; whether it added any.
    virtual bool queueResources(ResourceLoadQueue& /*batch*/) { return false; }

private:
    float rate_ = 50.0f;
};

// A movie clip's frames as an image: the frame for a time (rate frames a second, 1 / the clip's frame time
// by default, 50 when the clip has none) is drawn into the source's own texture when it differs from the
// one drawn last. The clip's box fills the texture. Frames wrap at the clip's frame count.
class ClipFrameSource : public ImageSource {
public:
    // The clip measured at its origin gives the size (whole pixels, at least 1, at most 4096).
    ClipFrameSource(std::shared_ptr<IClipContent> clip, std::shared_ptr<ql3dContext> device,
                    const BatchRenderer* like = nullptr);
    // The given size instead of the measured one.
    ClipFrameSource(std::shared_ptr<IClipContent> clip, int width, int height, std::shared_ptr<ql3dContext> device,
                    const BatchRenderer* like = nullptr);
    ~ClipFrameSource() override;

    float width() const override { return static_cast<float>(width_); }
    bool isStill() const override { return false; }
    int32_t frameCount() const override;
    ImageFrame frameAt(float time) override;
    // Queues the clip's file unless the resource registry holds it already.
    bool queueResources(ResourceLoadQueue& batch) override;
    int height() const { return height_; }
    // How many times a frame was drawn into the texture.
    int renderCount() const { return renders_; }
    // The texture's target (null before the first frame), for reading it back.
    SnapshotTarget* image() { return image_.get(); }

private:
    std::shared_ptr<IClipContent> clip_;
    std::shared_ptr<ql3dContext> device_;
    const BatchRenderer* like_;
    int width_ = 1;
    int height_ = 1;
    std::unique_ptr<SnapshotTarget> image_;
    int64_t shownFrame_ = -1;
    int renders_ = 0;
};

// The still image a node graph publishes: the texture of the first texture output of its nodes that
// holds one (after the graph's last evaluation).
class GraphImageSource : public ImageSource {
public:
    explicit GraphImageSource(std::shared_ptr<NodeGraph> graph) : graph_(std::move(graph)) {}
    float width() const override;
    bool isStill() const override { return true; }
    int32_t frameCount() const override { return 0; }
    ImageFrame frameAt(float time) override;

private:
    std::shared_ptr<GpuTexture> currentTexture() const;
    std::shared_ptr<NodeGraph> graph_;
};

// The object of a generated image node: the source's current texture as its resource.
class GeneratedImageAsset : public AssetObject {
public:
    explicit GeneratedImageAsset(std::shared_ptr<ImageSource> source);
    // A texture resource holding the source's frame at time 0; the same resource with a new generation
    // when the source's texture changed since the last call. Null without a source.
    std::shared_ptr<AssetResource> resource() override;
    bool queueResources(ResourceLoadQueue& batch) override;
    // One handle for every particle instance that draws with the image: made at the first call, named as
    // the asset, with the source's texture at time 0 (taken again while it has none).
    std::shared_ptr<ParticleTextureHandle> particleTexture() override;
    const std::shared_ptr<ImageSource>& source() const { return source_; }

private:
    std::shared_ptr<ImageSource> source_;
    std::shared_ptr<TextureAssetResource> resource_;
    std::shared_ptr<ParticleTextureHandle> particleTexture_;
};

class GeneratedImageComponent {
public:
    static constexpr int kNumberedNames = 10;

    explicit GeneratedImageComponent(std::shared_ptr<ImageSource> source) : source_(std::move(source)) {}
    ~GeneratedImageComponent() { detach(false); }
    GeneratedImageComponent(const GeneratedImageComponent&) = delete;
    GeneratedImageComponent& operator=(const GeneratedImageComponent&) = delete;

    // Publishes the image under the owner node: a random id of the generated-image kind when it has none;
    // without a name the first of "image0" .. "image9" that no child of the owner has. A null owner
    // detaches (unregistering the node). False when nothing was published (no owner, all ten names taken).
    bool attach(const std::shared_ptr<AssetNode>& owner);
    // Removes the published node from its parent; with unregister its id leaves the database.
    void detach(bool unregister);
    // Publishes the image again under a new random id (the old node is removed, not unregistered).
    void renewId();
    // The stored form: id, name and the four sampling words.
    void visitFields(FieldVisitor& visitor);
    // Gives the published texture the sampling words (C, D, A, B, then its own last four words) when they
    // differ from its configuration.
    void update();

    AssetId id;
    std::string name;
    std::array<int32_t, 4> settings{}; // A, B, C, D
    const std::shared_ptr<AssetNode>& childNode() const { return childNode_; }

private:
    std::shared_ptr<ImageSource> source_;
    std::weak_ptr<AssetNode> owner_;
    std::shared_ptr<AssetNode> childNode_;
};

} // namespace ql
