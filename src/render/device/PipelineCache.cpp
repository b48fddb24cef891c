/*
 * Finds or makes render pipelines for a framebuffer, reducing it first to formats and a sample
 * count through targetFormatsOf. Draws go through a lock-free list searched by a 64-bit key, while
 * the utility passes use caches searched by colour format, depth-stencil format and sample count.
 * On a miss the utility caches fill a description from the key and let the current device's
 * registered builder complete it. The blend cache does the same job under a mutex with the device
 * it was given, and refreshPipeline keeps one object's pipeline in step with its description.
 */
#include "render/device/PipelineCache.h"

#include "render/device/RenderEncoder.h"

#include <atomic>

#include "core/Hash.h"
#include "core/Log.h"
#include "core/String.h"
#include "render/device/ShaderLibrary.h"
#include "render/device/ql3dContext.h"

namespace ql {

namespace {

constexpr uint64_t kGoldenRatio = 0x9e3779b97f4a7c17ULL;
// As bits, -538 is ~537, and 537 = 512 + 16 + 8 + 1, so exactly bits 0, 3, 4 and 9 are off. The
// value must follow the field bits that hashPipelineDesc uses.
constexpr uint32_t kVariantFieldMask = static_cast<uint32_t>(-538); // all but layouts, depth, stencil, colour

// Feeds the value to the hash lowest byte first whatever the machine's byte order: 0x01020304 as
// uint32_t goes in as 04 03 02 01. The width of T counts too, so the same number as 32 and 64 bits
// hashes differently.
template <typename T>
uint64_t foldLe(uint64_t h, T value) {
    uint8_t bytes[sizeof(T)];
    for (size_t i = 0; i < sizeof(T); ++i) {
        bytes[i] = static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i));
    }
    return fnv1a64(bytes, sizeof bytes, h);
}

// The shifts of h make the result depend on order, so mixing a then b differs from b then a.
uint64_t mix(uint64_t h, uint64_t value) { return h ^ (value + kGoldenRatio + (h << 6) + (h >> 2)); }

uint32_t formatOf(const std::shared_ptr<GpuTexture>& texture) { return texture ? texture->desc().pixelFormat : 0; }

} // namespace

// Textures win over the plain formats of the description. The colorFormat fallback serves slot 0
// only; slots 1 to 3 stay 0 without a texture. A depthFormat that passes both the depth and the
// stencil test fills entries 4 and 5 alike.
TargetFormats targetFormatsOf(const FramebufferDesc& desc) {
    TargetFormats out;
    for (size_t i = 0; i < 4; ++i) {
        out.formats[i] = formatOf(desc.colorTextures[i]);
    }
    if (out.formats[0] == 0) {
        out.formats[0] = desc.colorFormat;
    }
    out.formats[4] = desc.depthTexture ? formatOf(desc.depthTexture)
                                       : (isDepthFormat(desc.depthFormat) ? desc.depthFormat : 0);
    out.formats[5] = desc.stencilTexture ? formatOf(desc.stencilTexture)
                                         : (isStencilFormat(desc.depthFormat) ? desc.depthFormat : 0);
    out.sampleCount = desc.sampleCount;
    out.width = desc.width;
    out.height = desc.height;
    return out;
}

uint32_t depthStencilFormatOf(const FramebufferDesc& desc) {
    const TargetFormats formats = targetFormatsOf(desc);
    const uint32_t depth = formats.formats[4];
    const uint32_t stencil = formats.formats[5];
    if (depth != 0 && stencil != 0 && depth != stencil) {
        // One flag serves all targets and threads; exchange lets just the first caller that meets
        // a mismatch see false and log.
        static std::atomic<bool> warned{false};
        if (!warned.exchange(true)) {
            debugLog(String::format("render target with depth format %u and stencil format %u: depth used", depth,
                                    stencil));
        }
    }
    return depth != 0 ? depth : stencil;
}

uint64_t targetHash(const FramebufferDesc& desc) {
    const TargetFormats formats = targetFormatsOf(desc);
    uint64_t s = kFnv1a64OffsetBasis;
    for (size_t i = 0; i < formats.formats.size(); ++i) {
        // The slot index starts each entry's hash, so a format in slot 0 and the same format in
        // slot 1 give different results.
        uint64_t entry = foldLe(kFnv1a64OffsetBasis, static_cast<uint32_t>(i));
        entry = foldLe(entry, formats.formats[i]);
        s = foldLe(s, entry);
    }
    s = foldLe(s, formats.sampleCount);
    uint64_t t = foldLe(kFnv1a64OffsetBasis, s);
    // Size is part of the hash, so two targets with equal formats but 1920x1080 and 1280x720 get
    // different variant keys and separate nodes.
    t = foldLe(t, formats.width);
    return foldLe(t, formats.height);
}

// No other thread may still walk or extend the list here, and node pointers handed out earlier end
// with it. The next pointer is read before its node is deleted.
PipelineVariantList::~PipelineVariantList() {
    PipelineVariantNode* node = head.exchange(nullptr, std::memory_order_acquire);
    while (node != nullptr) {
        PipelineVariantNode* next = node->next.load(std::memory_order_relaxed);
        delete node;
        node = next;
    }
}

// Walks the whole list; nodes published in front of the head after it was read are not counted.
size_t PipelineVariantList::size() const {
    size_t count = 0;
    for (auto* node = head.load(std::memory_order_acquire); node != nullptr;
         node = node->next.load(std::memory_order_acquire)) {
        ++count;
    }
    return count;
}

// Layouts are folded in sequence, so their order matters. They and the target's formats come from
// the arguments, since a node takes these from the mesh and the target and not from the base.
uint64_t pipelineVariantKey(const std::vector<VertexLayout>& meshLayouts, const FramebufferDesc& target,
                            const RenderPipelineDesc& base) {
    uint64_t h = kFnv1a64OffsetBasis;
    for (const VertexLayout& layout : meshLayouts) {
        h = foldLe(h, hashVertexLayout(layout));
    }
    h = mix(h, targetHash(target));
    return mix(h, hashPipelineDesc(base, kVariantFieldMask));
}

PipelineVariantNode* getPipelineVariant(PipelineVariantList& list, ql3dContext& device,
                                        const std::vector<VertexLayout>& meshLayouts, const FramebufferDesc& target,
                                        const RenderPipelineDesc& base) {
    return getPipelineVariantWithKey(list, pipelineVariantKey(meshLayouts, target, base), device, meshLayouts, target,
                                     base);
}

// Only the key is compared, so it must be the one pipelineVariantKey gives for these same
// arguments. The list owns the returned node; callers must not delete it. Two threads that miss
// together on one key may each add a node, and later walks return the one nearer the head.
PipelineVariantNode* getPipelineVariantWithKey(PipelineVariantList& list, uint64_t key, ql3dContext& device,
                                               const std::vector<VertexLayout>& meshLayouts,
                                               const FramebufferDesc& target, const RenderPipelineDesc& base) {
    for (auto* node = list.head.load(std::memory_order_acquire); node != nullptr;
         node = node->next.load(std::memory_order_acquire)) {
        if (node->variantKey == key) {
            return node;
        }
    }
    auto node = std::make_unique<PipelineVariantNode>();
    node->variantKey = key;
    // The base goes in first, then the mesh's layouts, the list's stages and the target's formats
    // and sample count replace its own.
    node->descriptor = base;
    node->descriptor.vertexLayouts = meshLayouts;
    node->descriptor.vertexFunction = list.vertexFunction;
    node->descriptor.fragmentFunction = list.fragmentFunction;
    const TargetFormats formats = targetFormatsOf(target);
    for (size_t i = 0; i < 4; ++i) {
        node->descriptor.colorAttachments[i].pixelFormat = formats.formats[i];
    }
    node->descriptor.depthFormat = formats.formats[4];
    node->descriptor.stencilFormat = formats.formats[5];
    node->descriptor.sampleCount = formats.sampleCount;
    node->pipeline = device.createRenderPipeline(node->descriptor);
    // The unfinished node is freed by its unique_ptr and nothing is listed, so the next call with
    // this key tries again and logs again on failure.
    if (!node->pipeline) {
        debugLog(String::format("pipeline for %s / %s could not be made",
                                list.vertexFunction ? list.vertexFunction->name().c_str() : "-",
                                list.fragmentFunction ? list.fragmentFunction->name().c_str() : "-"));
        return nullptr;
    }
    PipelineVariantNode* published = node.release();
    PipelineVariantNode* expected = list.head.load(std::memory_order_relaxed);
    // A failed exchange loads the current head into expected, so next must be stored again on each
    // round or nodes added meanwhile would drop out of the list. The release order pairs with the
    // acquire loads of the walk: a reader that sees the node also sees its finished key,
    // descriptor and pipeline.
    do {
        published->next.store(expected, std::memory_order_relaxed);
    } while (!list.head.compare_exchange_weak(expected, published, std::memory_order_release,
                                              std::memory_order_relaxed));
    return published;
}

// The key carries one depth-stencil format, which goes into both fields. Blend factors are left
// alone for the pass's own configuration to set.
void PipelineCacheKey::applyTo(RenderPipelineDesc& desc) const {
    ColorAttachmentDesc& color = desc.colorAttachments[0];
    color.pixelFormat = colorFormat;
    color.writeMask = 0xFF;
    color.rgbBlendOperation = 1;
    color.alphaBlendOperation = 1;
    desc.depthFormat = depthStencilFormat;
    desc.stencilFormat = depthStencilFormat;
    desc.sampleCount = sampleCount;
    desc.cullMode = 0;
}

// A linear search over keys_, whose index i belongs to pipelineList_[i]; both must grow together.
// The key's state is applied first, then configure_, then configureForKey_, so a later step can
// override an earlier one. A miss without a current device also stores null for that key.
std::shared_ptr<RenderPipelineState> PipelineCache::getPipeline(uint32_t colorFormat, uint32_t depthStencilFormat,
                                                                uint32_t sampleCount) {
    for (size_t i = 0; i < keys_.size(); ++i) {
        const PipelineCacheKey& key = keys_[i];
        if (key.colorFormat == colorFormat && key.depthStencilFormat == depthStencilFormat &&
            key.sampleCount == sampleCount) {
            return pipelineList_[i];
        }
    }
    PipelineCacheKey key;
    key.colorFormat = colorFormat;
    key.depthStencilFormat = depthStencilFormat;
    key.sampleCount = sampleCount;
    RenderPipelineDesc desc;
    key.applyTo(desc);
    if (configure_) {
        configure_(desc);
    }
    if (configureForKey_) {
        configureForKey_(desc, key);
    }
    const std::shared_ptr<ql3dContext> device = currentDevice();
    std::shared_ptr<RenderPipelineState> pipeline = device ? device->createRenderPipeline(desc) : nullptr;
    keys_.push_back(key);
    pipelineList_.push_back(pipeline);
    return pipeline;
}

// Size is not part of this key, so targets that differ only in width and height share one
// pipeline.
std::shared_ptr<RenderPipelineState> PipelineCache::pipelineForTarget(const FramebufferDesc& target) {
    return getPipeline(targetFormatsOf(target).formats[0], depthStencilFormatOf(target), target.sampleCount);
}

namespace {

UniformBlockDesc block(uint32_t binding, std::vector<UniformMemberDesc> members, uint32_t size) {
    UniformBlockDesc out;
    out.bindingIndex = binding;
    out.members = std::move(members);
    out.blockSize = size;
    return out;
}

// Without a device or library the stages already in the description stay as they are.
void setStages(RenderPipelineDesc& desc, const char* vertex, const char* fragment) {
    const std::shared_ptr<ql3dContext> device = currentDevice();
    const std::shared_ptr<ShaderLibrary> library = device ? device->shaderLibrary() : nullptr;
    if (library) {
        desc.vertexFunction = library->getProgramByName(vertex);
        desc.fragmentFunction = library->getProgramByName(fragment);
    }
}

// Returned by reference so that the pass function can fill the pointer on first use and
// releaseUtilityPipelineCaches can empty it.
std::unique_ptr<PipelineCache>& texturedCache() {
    static std::unique_ptr<PipelineCache> cache;
    return cache;
}
std::unique_ptr<PipelineCache>& colorCache() {
    static std::unique_ptr<PipelineCache> cache;
    return cache;
}
std::unique_ptr<PipelineCache>& sceneCache() {
    static std::unique_ptr<PipelineCache> cache;
    return cache;
}

} // namespace

void configureTexturedPass(RenderPipelineDesc& desc) {
    setStages(desc, kTexturedPassVertex, kTexturedPassFragment);
    // The matrix takes bytes 0 to 63, the offset starts at 64 and the remaining 8 bytes bring the
    // block to 72. The layout must match what the vertex stage reads.
    desc.vertexUniformBlocks = {block(1, {{102, 0, "projection"}, {29, 64, "offset"}}, 72)};
}

void configureColorPass(RenderPipelineDesc& desc) {
    setStages(desc, kColorPassVertex, kColorPassFragment);
    desc.vertexUniformBlocks = {block(1, {{102, 0, "projection"}}, 64)};
    desc.fragmentUniformBlocks = {block(1, {{31, 0, "color"}}, 16)};
}

namespace {

// Fills the description with the current device's builder of that name (nothing without a device or one).
PipelineCache::Configure registeredBuilder(const char* name) {
    // The look-up runs on each cache miss, not when the cache is made, so a new device's builder
    // is picked up. Only the pointer is captured: the name must outlive the cache, as the string
    // constants do.
    return [name](RenderPipelineDesc& desc) {
        if (std::shared_ptr<ql3dContext> device = currentDevice()) {
            if (PipelineRegistry::Builder builder = device->pipelineRegistry()->find(name)) builder(desc);
        }
    };
}

} // namespace

std::shared_ptr<RenderPipelineState> texturedPassPipeline(const FramebufferDesc& target) {
    if (!texturedCache()) {
        texturedCache() = std::make_unique<PipelineCache>(registeredBuilder(kTexturedPassBuilder));
    }
    return texturedCache()->pipelineForTarget(target);
}

std::shared_ptr<RenderPipelineState> colorPassPipeline(const FramebufferDesc& target) {
    if (!colorCache()) {
        colorCache() = std::make_unique<PipelineCache>(registeredBuilder(kColorPassBuilder));
    }
    return colorCache()->pipelineForTarget(target);
}

// Builds on the colour pass and adds the vertex layout, 3 floats of 4 bytes making the stride of
// 12, and the blend factors. It sets no blend operations; in getPipeline those come from applyTo,
// which runs before it.
void configureSceneUtilityPass(RenderPipelineDesc& desc) {
    configureColorPass(desc);
    VertexLayout positions;
    positions.bufferIndex = 0;
    positions.stride = 12;
    positions.attributes = {VertexAttribute{0, 30, 0, "position", 0}};
    desc.vertexLayouts = {positions};
    ColorAttachmentDesc& color = desc.colorAttachments[0];
    color.sourceRgbBlendFactor = color.sourceAlphaBlendFactor = 4;
    color.destinationRgbBlendFactor = color.destinationAlphaBlendFactor = 5;
}

std::shared_ptr<RenderPipelineState> sceneUtilityPipeline(const ql3dRenderEncoder& context) {
    const auto& framebuffer = context.framebuffer();
    if (!framebuffer) return nullptr;
    if (!sceneCache()) {
        sceneCache() = std::make_unique<PipelineCache>(registeredBuilder(kSceneUtilityPassBuilder));
    }
    return sceneCache()->pipelineForTarget(framebuffer->desc());
}

// Also forgets the null entries of failed creations, so later calls start with new caches.
// Pipelines that callers still hold stay alive through their shared pointers.
void releaseUtilityPipelineCaches() {
    texturedCache().reset();
    colorCache().reset();
    sceneCache().reset();
}

std::shared_ptr<RenderPipelineState> BlendPipelineCache::getBlendPipeline(
    const std::shared_ptr<ShaderFunction>& vertex, const std::shared_ptr<ShaderFunction>& fragment,
    uint32_t colorFormat, uint32_t depthStencilFormat, uint32_t blendOperation, uint32_t sourceFactor,
    uint32_t destinationFactor) {
    // A missing stage counts as hash 0 in the key.
    const Key key{vertex ? vertex->hash() : 0, fragment ? fragment->hash() : 0, colorFormat, depthStencilFormat,
                  blendOperation, sourceFactor, destinationFactor};
    // Held through creation, so threads asking for the same key get one pipeline; requests for
    // other keys wait as well.
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = pipelines_.find(key);
    if (found != pipelines_.end()) {
        return found->second;
    }
    RenderPipelineDesc desc;
    desc.vertexFunction = vertex;
    desc.fragmentFunction = fragment;
    ColorAttachmentDesc& color = desc.colorAttachments[0];
    color.pixelFormat = colorFormat;
    color.rgbBlendOperation = color.alphaBlendOperation = blendOperation;
    color.sourceRgbBlendFactor = color.sourceAlphaBlendFactor = sourceFactor;
    color.destinationRgbBlendFactor = color.destinationAlphaBlendFactor = destinationFactor;
    desc.depthFormat = desc.stencilFormat = depthStencilFormat;
    // Once the device is gone a miss yields null, and that null is kept for the key like any other
    // result.
    const std::shared_ptr<ql3dContext> device = device_.lock();
    std::shared_ptr<RenderPipelineState> pipeline = device ? device->createRenderPipeline(desc) : nullptr;
    pipelines_.emplace(key, pipeline);
    return pipeline;
}

size_t BlendPipelineCache::size() {
    std::lock_guard<std::mutex> lock(mutex_);
    return pipelines_.size();
}

// Compares the wanted masks with the description, and the description with the one the pipeline
// holds, by hash, so direct edits of holder.desc are noticed too. Masks at or beyond
// colorTargetCount are ignored, and a count of 6 is cut to the 4 array entries.
void refreshPipeline(DescribedPipeline& holder) {
    const uint32_t count = std::min<uint32_t>(holder.colorTargetCount, 4);
    bool changed = false;
    for (uint32_t i = 0; i < count; ++i) {
        changed = changed || holder.writeMasks[i] != holder.desc.colorAttachments[i].writeMask;
    }
    // With no pipeline held this never returns early, so every call after a failed creation tries
    // again.
    if (holder.pipeline && !changed && hashPipelineDesc(holder.pipeline->desc()) == hashPipelineDesc(holder.desc)) {
        return;
    }
    // The masks must reach the description before creation; otherwise the new pipeline would lack
    // them and the next call would find them changed again.
    for (uint32_t i = 0; i < count; ++i) {
        holder.desc.colorAttachments[i].writeMask = holder.writeMasks[i];
    }
    const std::shared_ptr<ql3dContext> device = currentDevice();
    holder.pipeline = device ? device->createRenderPipeline(holder.desc) : nullptr;
}

} // namespace ql
