/*
 * Supplies images that are made at run time, from a drawn clip or a node graph's texture output,
 * and presents them as assets. A source answers frameAt with a texture and its rectangle; drawQuad
 * places that frame in a batch, while GeneratedImageAsset takes the frame at time 0 for its
 * resource and particle handle. GeneratedImageComponent hangs such an asset under an owner node as
 * a named child. It must be attached before update has an image to configure.
 */
#include "assets/GeneratedImage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "assets/TextureFileAsset.h"
#include "effects/EffectInstance.h"
#include "graph/NodeGraph.h"
#include "graph/TextureSource.h"
#include "reflection/FieldVisitor.h"
#include "data/ResourceRegistry.h"
#include "reflection/ResourceLoadQueue.h"
#include "render/BatchRenderer.h"
#include "render/ClipContent.h"
#include "render/SnapshotTarget.h"
#include "render/device/ql3dContext.h"
#include "render/device/GpuResource.h"

namespace ql {

namespace {
constexpr int kMaxClipImageSide = 4096;
int clipImageSide(float v) {
    if (!(v >= 1.0f)) return 1; // below 1, or NaN
    // The limit is tested as a float before the cast, so a huge or infinite size cannot overflow
    // the int: 300.7 gives 300 and 5000 gives 4096.
    return v >= static_cast<float>(kMaxClipImageSide) ? kMaxClipImageSide : static_cast<int>(v);
}
} // namespace

ClipFrameSource::ClipFrameSource(std::shared_ptr<IClipContent> clip, std::shared_ptr<ql3dContext> device,
                                 const BatchRenderer* like)
    : clip_(std::move(clip)), device_(std::move(device)), like_(like) {
    if (clip_ != nullptr) {
        const std::array<float, 2> size = clip_->size();
        width_ = clipImageSide(size[0]);
        height_ = clipImageSide(size[1]);
        const float frameTime = clip_->frameTime();
        // A frame time of 0.25 s gives 4 frames a second. A zero, negative or non-finite one
        // leaves the rate as it was, so no division by zero reaches it.
        if (frameTime > 0.0f && std::isfinite(frameTime)) setRate(1.0f / frameTime);
    }
}

ClipFrameSource::ClipFrameSource(std::shared_ptr<IClipContent> clip, int width, int height,
                                 std::shared_ptr<ql3dContext> device, const BatchRenderer* like)
    : clip_(std::move(clip)), device_(std::move(device)), like_(like),
      width_(std::clamp(width, 1, kMaxClipImageSide)), height_(std::clamp(height, 1, kMaxClipImageSide)) {
    // The image size is the caller's here; the clip supplies only the rate, and frameAt scales its
    // drawing to fit.
    if (clip_ != nullptr) {
        const float frameTime = clip_->frameTime();
        if (frameTime > 0.0f && std::isfinite(frameTime)) setRate(1.0f / frameTime);
    }
}

ClipFrameSource::~ClipFrameSource() = default;

int32_t ClipFrameSource::frameCount() const { return clip_ != nullptr ? clip_->frameCount() : 0; }

ImageFrame ClipFrameSource::frameAt(float time) {
    ImageFrame frame;
    frame.time = time;
    if (clip_ == nullptr || device_ == nullptr) return frame;
    // k = trunc(rate x time) as unsigned: negative and non-finite times are frame 0.
    const double k = static_cast<double>(rate()) * static_cast<double>(time);
    // The range test comes before the cast because converting an out-of-range double is undefined;
    // NaN fails both comparisons and gives 0.
    const uint32_t index = k >= 1.0 && k < 4294967296.0 ? static_cast<uint32_t>(k) : 0;
    const int32_t count = clip_->frameCount();
    // Playback loops. At rate 20 and time 1.5 the index is 30; with 12 frames the clip shows frame
    // 6, while frameIndex still reports 30. Without a positive count the index is used unwrapped.
    const int64_t shown = count > 0 ? static_cast<int64_t>(index % static_cast<uint32_t>(count)) : index;
    frame.frameIndex = index;
    if (!image_) {
        // The target is made on first use. If it turns out invalid it is dropped, so the caller
        // gets a frame without a texture and the next call tries again.
        image_ = std::make_unique<SnapshotTarget>(device_, width_, height_, like_);
        if (!image_->valid()) {
            image_.reset();
            return frame;
        }
    }
    // Rendering happens only when the shown frame changes, so repeated calls within one frame
    // reuse the image.
    if (shown != shownFrame_) {
        clip_->showFrame(static_cast<int32_t>(std::min<int64_t>(shown, INT32_MAX)));
        // Read after showFrame, so the scale follows the size the clip reports for this frame. An
        // unusable size falls back to scale 1.
        const std::array<float, 2> size = clip_->size();
        const float sx = size[0] > 0.0f && std::isfinite(size[0]) ? static_cast<float>(width_) / size[0] : 1.0f;
        const float sy = size[1] > 0.0f && std::isfinite(size[1]) ? static_cast<float>(height_) / size[1] : 1.0f;
        if (image_->render([&](BatchRenderer& r) { clip_->draw(r, sx, sy); })) {
            // Recorded only after a successful render, so a failed one is tried again at the next
            // call.
            shownFrame_ = shown;
            ++renders_;
        }
    }
    frame.texture = image_->texture();
    // Render-target textures keep their rows bottom first on OpenGL.
    if (device_->backend() == GpuBackend::kGl) {
        frame.vMin = 1.0f;
        frame.vMax = 0.0f;
    }
    return frame;
}

bool ClipFrameSource::queueResources(ResourceLoadQueue& batch) {
    const std::string name = clip_ != nullptr ? clip_->fileName() : std::string();
    // False means nothing was queued: there is no clip, it has no file name, or the registry
    // already has the file.
    if (name.empty() || ResourceRegistry::instance().hasFile(name)) return false;
    batch.addPath(String(name.c_str()), -1, -1, -1, -1, false);
    return true;
}

bool ImageSource::drawQuad(BatchRenderer& renderer, const std::array<float, 6>& m, uint32_t materialSlot,
                           uint32_t state, const std::array<float, 4>& rgba, bool animate, float age, float time) {
    float t = time;
    if (animate && !isStill()) {
        const int32_t n = frameCount();
        // A non-finite age is the first frame; truncation stays within int range before the clamp.
        const double scaled = std::isfinite(age) ? static_cast<double>(n) * static_cast<double>(age) : 0.0;
        int64_t i = static_cast<int64_t>(std::clamp(scaled, -1.0, static_cast<double>(n)));
        // The order of the two tests covers a source with no frames: i becomes -1 here and 0 on
        // the next line. An age of 1 with 10 frames gives 10, pulled back to 9. An age of 0.5
        // gives frame 5, which at rate 20 is time 0.25.
        if (i >= n) i = n - 1;
        if (i < 0) i = 0;
        // Without a usable rate every frame sits at time 0.
        const float r = rate();
        t = r > 0.0f && std::isfinite(r) ? static_cast<float>(static_cast<double>(i) / r) : 0.0f;
    }
    const ImageFrame frame = frameAt(t);
    if (frame.texture == nullptr) return false;
    // Integer halves: a texture 5 wide gives hw = 2 and so a quad 4 units wide before the matrix.
    const int32_t hw = static_cast<int32_t>(frame.texture->desc().width / 2);
    const int32_t hh = static_cast<int32_t>(frame.texture->desc().height / 2);
    const float w = static_cast<float>(hw), h = static_cast<float>(hh);
    // The quad is centred on the matrix origin. Only two opposite corners are transformed and the
    // other two reuse their coordinates, so its edges stay parallel to the axes. With no rotation,
    // scale 1 and m[4] = 10, a texture 64 wide spans x from -22 to 42.
    const float x0 = m[0] * -w + m[2] * -h + m[4], y0 = m[1] * -w + m[3] * -h + m[5];
    const float x1 = m[0] * w + m[2] * h + m[4], y1 = m[1] * w + m[3] * h + m[5];
    // Limits a coordinate to 0..1 and truncates it to 16-bit steps: 0.5 becomes 32767 / 65535. A
    // non-finite value becomes 0, which also keeps the integer cast defined.
    auto packed = [](float v) {
        const float c = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
        return static_cast<float>(static_cast<uint32_t>(c * 65535.0f)) / 65535.0f;
    };
    // Slot 0 keeps the caller's blend bits. Other slots replace them with slot - 1, placed from
    // bit 7 up: slot 3 gives 2 << 7 = 256, cut to the mask.
    if (materialSlot != 0) state = (state & ~BatchState::kBlendMask) | (((materialSlot - 1) << 7) & BatchState::kBlendMask);
    // Corners top-left, top-right, bottom-right, bottom-left; the frame's rectangle maps to them in order.
    renderer.addQuadCorners(frame.texture, state, {BatchPoint{x0, y0}, BatchPoint{x1, y0}, BatchPoint{x1, y1}, BatchPoint{x0, y1}},
                            rgba, {packed(frame.uMin), packed(frame.vMin), packed(frame.uMax), packed(frame.vMax)});
    return true;
}


namespace assetkinds {
const AssetType& imageAsset() {
    // A function-local static, built on first call; asking for the parent kind in its constructor
    // argument makes sure the parent exists first.
    static const AssetType kind(&fileAsset(), "ImageAsset");
    return kind;
}
const AssetType& generatedImage() {
    static const AssetType kind(&imageAsset(), "GeneratedImageAsset");
    return kind;
}
} // namespace assetkinds

// --- GraphImageSource ---

std::shared_ptr<GpuTexture> GraphImageSource::currentTexture() const {
    if (graph_ == nullptr) return nullptr;
    // The first texture port, in node and port order, whose binding holds a texture wins. The
    // search runs on each call, so a rebound port shows up without any notice.
    for (const auto& node : graph_->nodes()) {
        for (GraphPort* port : node->outputPorts()) {
            auto* texture = dynamic_cast<TexturePort*>(port);
            if (texture != nullptr && texture->binding() != nullptr && *texture->binding() != nullptr) {
                return *texture->binding();
            }
        }
    }
    return nullptr;
}

float GraphImageSource::width() const {
    const auto texture = currentTexture();
    return texture != nullptr ? static_cast<float>(texture->desc().width) : 0.0f;
}

ImageFrame GraphImageSource::frameAt(float time) {
    ImageFrame frame;
    // The graph is not evaluated for `time`; the frame carries whatever texture is bound now, or
    // null.
    frame.texture = currentTexture();
    frame.time = time;
    return frame;
}

// --- GeneratedImageAsset ---

GeneratedImageAsset::GeneratedImageAsset(std::shared_ptr<ImageSource> source)
    : AssetObject(assetkinds::generatedImage()), source_(std::move(source)) {}

std::shared_ptr<ParticleTextureHandle> GeneratedImageAsset::particleTexture() {
    if (particleTexture_ == nullptr) {
        particleTexture_ = std::make_shared<ParticleTextureHandle>(ParticleTextureHandle{name(), nullptr, -1.0f});
    }
    // The handle object stays the same for all callers. Its texture is asked for again on each
    // call until the source has one, and is then kept.
    if (particleTexture_->texture == nullptr && source_ != nullptr) {
        particleTexture_->texture = source_->frameAt(0.0f).texture;
    }
    return particleTexture_;
}

std::shared_ptr<AssetResource> GeneratedImageAsset::resource() {
    if (source_ == nullptr) {
        return nullptr;
    }
    std::shared_ptr<GpuTexture> texture = source_->frameAt(0.0f).texture;
    if (resource_ == nullptr) {
        resource_ = std::make_shared<TextureAssetResource>();
        resource_->texture = std::move(texture);
    } else if (resource_->texture != texture) {
        // The resource object is kept and only its texture is swapped, so holders of it see the
        // new one; the generation count rises to mark the change. The first texture leaves the
        // count alone.
        resource_->texture = std::move(texture);
        ++resource_->generation;
    }
    return resource_;
}

bool GeneratedImageAsset::queueResources(ResourceLoadQueue& batch) {
    return source_ != nullptr && source_->queueResources(batch);
}

// --- GeneratedImageComponent ---

bool GeneratedImageComponent::attach(const std::shared_ptr<AssetNode>& owner) {
    if (owner == nullptr) {
        detach(true);
        owner_.reset();
        return false;
    }
    // Attaching again first drops the previous child, so the component holds at most one.
    if (childNode_ != nullptr) {
        detach(true);
    }
    owner_ = owner;
    // An id that is already set is kept, which lets renewId choose one before attaching.
    if (id.isNull()) {
        id = randomAssetId(assetkinds::generatedImage().nameHash);
    }
    std::string childName = name;
    // Without a name of its own the component takes the first free one of image0, image1 and so
    // on. The choice is not stored in `name`, so a later attach picks afresh.
    for (int i = 0; childName.empty() && i < kNumberedNames; ++i) {
        char numbered[16];
        std::snprintf(numbered, sizeof numbered, "image%d", i);
        if (owner->findChild(numbered) == nullptr) childName = numbered;
    }
    if (childName.empty()) {
        return false; // every numbered name is taken
    }
    childNode_ = owner->findChild(childName);
    // A child that already has this name is adopted as it is: its meta, object and flags stay
    // untouched, and this component's source and id are not given to it.
    if (childNode_ == nullptr) {
        childNode_ = owner->addChild(std::make_shared<AssetNode>(childName, owner));
        childNode_->setMeta(newAssetMeta(assetkinds::generatedImage(), id));
        childNode_->setObject(std::make_shared<GeneratedImageAsset>(source_));
        childNode_->isGenerated = true;
        childNode_->needsLoad = false;
    }
    return true;
}

void GeneratedImageComponent::detach(bool unregister) {
    if (childNode_ == nullptr) {
        return;
    }
    // The child is removed from its parent if that still exists; the component's own reference is
    // dropped either way.
    if (auto parent = childNode_->parent()) {
        // A node this component made is dropped with it: its id must not stay registered to it.
        parent->removeChild(childNode_->name(), unregister || childNode_->isGenerated);
    }
    childNode_.reset();
}

void GeneratedImageComponent::renewId() {
    const auto owner = owner_.lock();
    // Detaching comes before the id changes, so the node registered under the old id is gone
    // first. The attach below then finds an id already set and keeps it.
    detach(true);
    // A renewed id is led by the image kind's hash (a first id by the generated-image kind's).
    id = randomAssetId(assetkinds::imageAsset().nameHash);
    if (owner != nullptr) {
        attach(owner);
    }
}

void GeneratedImageComponent::visitFields(FieldVisitor& visitor) {
    visitAssetId(id, visitor, "id");
    name = std::string(visitor.visitString(String(name.c_str()), "name", String()).view());
    // These names belong to settings[0] to settings[3] in order; a setting without a stored value
    // reads as 0.
    const char* names[4] = {"a", "b", "c", "d"};
    for (int i = 0; i < 4; ++i) {
        settings[static_cast<size_t>(i)] = visitor.visitInt(settings[static_cast<size_t>(i)], names[i], 0);
    }
}

void GeneratedImageComponent::update() {
    if (childNode_ == nullptr || childNode_->object() == nullptr) {
        return;
    }
    // For a child made by attach, this asks the source for its frame at time 0, which can make a
    // clip source render.
    const std::shared_ptr<AssetResource> image = childNode_->object()->resource();
    if (image == nullptr) {
        return;
    }
    std::array<uint32_t, 8> config = image->config;
    // The pairs swap places: settings 1, 2, 3, 4 give a config starting 3, 4, 1, 2. Words 4 to 7
    // keep the image's own values.
    config[0] = static_cast<uint32_t>(settings[2]);
    config[1] = static_cast<uint32_t>(settings[3]);
    config[2] = static_cast<uint32_t>(settings[0]);
    config[3] = static_cast<uint32_t>(settings[1]);
    // Comparing with the copy avoids reconfiguring the image on updates where no setting changed.
    if (config != image->config) {
        image->reconfigure(config);
    }
}

} // namespace ql
