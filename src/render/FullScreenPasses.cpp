/*
 * Draws one quad over the current viewport, either in a solid colour at a given depth or sampling
 * a texture, and uses the solid draw to prepare single regions of a shadow map. Both draws take
 * one process-wide lock, look up the device's record, build what it still lacks, then record state
 * and an indexed draw on the caller's encoder. A listener registered with the device releases the
 * record, and an owner check catches one left behind. A ShadowRegionPass holds at most one open
 * encoder, so each successful begin needs an end before the next.
 */
#include "render/FullScreenPasses.h"

#include <array>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "core/Log.h"
#include "render/device/MeshQuadGrid.h"
#include "render/RenderToolkit.h"
#include "render/device/CommandBuffer.h"
#include "render/device/GpuResource.h"
#include "render/device/PipelineCache.h"
#include "render/device/RenderEncoder.h"
#include "render/device/UploadBufferPool.h"
#include "render/device/ql3dContext.h"

namespace ql {

namespace {

constexpr uint32_t kPassTriangles = 4;
constexpr uint32_t kPassIndices16 = 0;
constexpr uint32_t kPassFloat2 = 29; // two 32-bit floats
constexpr uint32_t kUniformStride = 256; // every uniform-buffer offset alignment in use divides it

// The pipeline, buffer and depth-state members start empty and are filled by the first draw that
// needs them, so a device that never blits holds no blit pipeline or vertices.
struct PassResources {
    std::vector<std::pair<uint32_t, std::shared_ptr<DepthStencilState>>> depthStates;
    std::map<uint32_t, std::unique_ptr<PipelineCache>> fillCaches; // by fill flags
    std::unique_ptr<PipelineCache> blitCache;
    std::shared_ptr<GpuBuffer> blitVertices; // the full-screen quad's corners and texture coordinates, interleaved
    std::shared_ptr<UploadBufferPool> uniforms;
    std::shared_ptr<std::function<void(const std::shared_ptr<ql3dContext>&)>> listener;
    std::weak_ptr<ql3dContext> owner; // a record left by a device destroyed without shutdown is not reused
};

// The map is keyed by address alone, which a later device can reuse, so a lookup has to check the
// record's owner too. The mutex guards the map and the records in it; being recursive, it can be
// taken again by the thread that holds it.
struct SharedRenderResources {
    std::recursive_mutex mutex;
    std::map<const ql3dContext*, std::unique_ptr<PassResources>> byDevice;
};

SharedRenderResources& shared() {
    static SharedRenderResources resources;
    return resources;
}

// Call this with the shared mutex held and keep the reference no longer than the lock, since a
// release erases the record.
PassResources& resourcesOf(const std::shared_ptr<ql3dContext>& owner) {
    ql3dContext& device = *owner;
    auto& slot = shared().byDevice[&device];
    // An expired owner locks to null, which differs from the live device, so a stale record at a
    // reused address is dropped before its pipelines and buffers can be used with the new device.
    if (slot && slot->owner.lock() != owner) slot.reset();
    if (!slot) {
        slot = std::make_unique<PassResources>();
        slot->owner = owner;
        slot->listener = std::make_shared<std::function<void(const std::shared_ptr<ql3dContext>&)>>(
            [](const std::shared_ptr<ql3dContext>& d) { releaseFullScreenPassResources(*d); });
        // Registered once per record, so later draws on the same device add no further listeners.
        device.addShutdownListener(slot->listener);
    }
    return *slot;
}

// The kind alone decides a hit and desc is read only on a miss, so a given kind must come with the
// same description each time. The fill passes its flags as the kind: flags 2 and 6 get separate
// states.
std::shared_ptr<DepthStencilState> depthStateFor(PassResources& r, ql3dContext& device, uint32_t kind,
                                                 const DepthStencilDesc& desc) {
    for (const auto& [k, state] : r.depthStates) {
        if (k == kind) return state;
    }
    auto state = device.createDepthStencilState(desc);
    r.depthStates.emplace_back(kind, state);
    return state;
}

MappedBuffer floatBytes(const float* values, size_t count) {
    MappedBuffer data = MappedBuffer::createAnonymous(count * sizeof(float));
    if (data.data() != nullptr) std::memcpy(data.data(), values, count * sizeof(float));
    return data;
}

// The blit's vertices: the full-screen quad's four corners (row by row from the bottom, as the quad
// numbers them) with its texture coordinates, v turned upside down on a device that stores rows top first,
// interleaved into the blit pipeline's 16-byte layout.
std::shared_ptr<GpuBuffer> blitQuadVertices(ql3dContext& device, const QuadGridMesh& quad) {
    constexpr uint32_t kCorners = 4;
    // The memcpy below reads 4 * 2 * 4 = 32 bytes, so a shorter coordinate copy is refused, as is
    // a grid of more than one cell, whose vertices would not match the four corners.
    if (quad.n != 1 || quad.uvCopy.data() == nullptr || quad.uvCopy.length() < kCorners * 2 * sizeof(float)) return nullptr;
    const float corners[2 * kCorners] = {-1, -1, 1, -1, -1, 1, 1, 1};
    float uvs[2 * kCorners];
    std::memcpy(uvs, quad.uvCopy.data(), sizeof uvs);
    if (device.deviceProperty(2) != 0) {
        // A v of 0.25 becomes 0.75 while u stays. The change is made in the local array, so the
        // mesh keeps its own coordinates.
        for (uint32_t v = 0; v < kCorners; ++v) uvs[2 * v + 1] = 1.0f - uvs[2 * v + 1];
    }
    VertexLayout layout;
    layout.attributes = {VertexAttribute{0, kPassFloat2, 0, "position", 0}, VertexAttribute{1, kPassFloat2, 0, "uv", 0}};
    std::vector<MappedBuffer> streams;
    streams.push_back(floatBytes(corners, 2 * kCorners));
    streams.push_back(floatBytes(uvs, 2 * kCorners));
    const MappedBuffer vertices = interleaveVertexStreams(layout, 16, kCorners, streams);
    return vertices.data() != nullptr ? device.createBufferWithData(vertices, 1, 2) : nullptr;
}

struct Target {
    uint32_t color = 0, depthStencil = 0, samples = 1;
};

// Collects the values that select a pipeline from a cache. Only the first colour format counts,
// and without a framebuffer the result is false and out is left as it was.
bool targetOf(const ql3dRenderEncoder& encoder, Target& out) {
    const auto& framebuffer = encoder.framebuffer();
    if (!framebuffer) return false;
    out.color = targetFormatsOf(framebuffer->desc()).formats[0];
    out.depthStencil = depthStencilFormatOf(framebuffer->desc());
    out.samples = framebuffer->desc().sampleCount;
    return true;
}

// The toolkit's description with blending off: the pass replaces what the target holds.
PipelineCache::Configure replacing(PipelineDescription description) {
    // The toolkit's description has to run first, or it could overwrite the two zeros. The closure
    // owns its copy, so it can still run after this function has returned.
    return [description = std::move(description)](RenderPipelineDesc& d) {
        description(d);
        d.colorAttachments[0].rgbBlendOperation = d.colorAttachments[0].alphaBlendOperation = 0;
    };
}

} // namespace

// Each failure return comes before the first state is set on the encoder, so false leaves the
// encoder's state as it was. After true, the fill's pipeline, depth state and buffers remain set.
bool fillFullScreen(const std::shared_ptr<ql3dRenderEncoder>& encoder, uint32_t flags, uint32_t rgba,
                    uint32_t stencilReference, float depth) {
    if (!encoder || !encoder->commandBuffer()) return false;
    auto device = encoder->commandBuffer()->device();
    Target target;
    if (!device || !targetOf(*encoder, target)) return false;
    std::lock_guard<std::recursive_mutex> lock(shared().mutex);
    PassResources& r = resourcesOf(device);
    DepthStencilDesc desc;
    desc.depthWriteEnabled = (flags & FillFlags::kWriteDepth) != 0;
    desc.depthCompare = 7;
    desc.stencilEnabled = (flags & FillFlags::kWriteStencil) != 0;
    for (StencilFace* face : {&desc.front, &desc.back}) {
        face->stencilFailure = 0;
        face->depthStencilPass = desc.stencilEnabled ? 2 : 0;
        face->depthFailure = 0;
        face->compare = 7;
        face->readMask = 0;
        // Without kWriteStencil the zero mask keeps the stencil contents unchanged whatever the
        // operations above say.
        face->writeMask = desc.stencilEnabled ? 0xFF : 0;
    }
    const auto depthState = depthStateFor(r, *device, flags, desc);
    const QuadGridMesh& quad = fullScreenQuadMesh(device);
    auto& cache = r.fillCaches[flags];
    if (!cache) {
        cache = std::make_unique<PipelineCache>(replacing(RenderToolkit(device).fillPipelineDescription()));
    }
    const auto pipeline = cache->getPipeline(target.color, target.depthStencil, target.samples);
    if (!pipeline || !quad.positions || !quad.indices || !depthState) return false;
    if (!r.uniforms) r.uniforms = createUploadBufferPool(device, 4096, 4);
    // Two 256-byte slots share one upload: the depth at byte 0 for the vertex stage and the colour
    // at byte 256 for the fragment stage. A block placed at offset 1024 is bound at 1024 and 1280,
    // so the second offset stays as aligned as the first.
    uint8_t block[2 * kUniformStride] = {};
    std::memcpy(block, &depth, sizeof depth);
    // 0xFF8000FF gives red 1, green 128 / 255 = about 0.502, blue 0 and alpha 1.
    const float colour[4] = {static_cast<float>(rgba >> 24) / 255.0f, static_cast<float>((rgba >> 16) & 255) / 255.0f,
                             static_cast<float>((rgba >> 8) & 255) / 255.0f, static_cast<float>(rgba & 255) / 255.0f};
    std::memcpy(block + kUniformStride, colour, sizeof colour);
    UploadBufferPool::Placed placed;
    {
        UploadPoolScope scope(r.uniforms, encoder->commandBuffer());
        placed = r.uniforms->upload(block, sizeof block);
    }
    if (!placed.buffer) return false;
    encoder->setVertexUniformBuffer(placed.buffer, placed.offset, 1);
    encoder->setFragmentUniformBuffer(placed.buffer, placed.offset + kUniformStride, 1);
    encoder->setVertexBuffer(quad.positions, 0, 0);
    encoder->setPipelineState(pipeline);
    encoder->setDepthStencilState(depthState);
    if ((flags & FillFlags::kWriteStencil) != 0) encoder->setStencilReference(stencilReference, stencilReference);
    encoder->drawIndexed(kPassTriangles, quad.indexCount(), kPassIndices16, quad.indices, 0, 1);
    return true;
}

// Works like the fill but needs no uniforms: the vertices carry positions and texture coordinates,
// and the texture goes to fragment slot 0.
bool blitFullScreen(const std::shared_ptr<ql3dRenderEncoder>& encoder, const std::shared_ptr<GpuTexture>& texture) {
    if (!encoder || !encoder->commandBuffer() || !texture) return false;
    auto device = encoder->commandBuffer()->device();
    Target target;
    if (!device || !targetOf(*encoder, target)) return false;
    std::lock_guard<std::recursive_mutex> lock(shared().mutex);
    PassResources& r = resourcesOf(device);
    DepthStencilDesc desc;
    desc.depthCompare = 7;
    for (StencilFace* face : {&desc.front, &desc.back}) {
        face->compare = 7;
        face->readMask = face->writeMask = 0;
    }
    // Kind 1: a fill with flags 1 builds the very same state (no depth write, stencil off), so they share it.
    const auto depthState = depthStateFor(r, *device, 1, desc);
    const QuadGridMesh& quad = fullScreenQuadMesh(device);
    // A failed build leaves this null, so the next blit tries again.
    if (!r.blitVertices) r.blitVertices = blitQuadVertices(*device, quad);
    if (!r.blitCache) {
        r.blitCache = std::make_unique<PipelineCache>(replacing(RenderToolkit(device).blitPipelineDescription()));
    }
    const auto pipeline = r.blitCache->getPipeline(target.color, target.depthStencil, target.samples);
    if (!pipeline || !r.blitVertices || !quad.indices || !depthState) return false;
    encoder->setVertexBuffer(r.blitVertices, 0, 0);
    encoder->setPipelineState(pipeline);
    encoder->setDepthStencilState(depthState);
    encoder->setFragmentTexture(texture, 0);
    encoder->drawIndexed(kPassTriangles, quad.indexCount(), kPassIndices16, quad.indices, 0, 1);
    return true;
}

// Safe to repeat, since erasing an absent key does nothing. A later draw on the device builds a
// new record and registers a new listener.
void releaseFullScreenPassResources(ql3dContext& device) {
    std::lock_guard<std::recursive_mutex> lock(shared().mutex);
    shared().byDevice.erase(&device);
    releaseFullScreenQuadMesh(device);
}

ShadowRegionPass::ShadowRegionPass(std::shared_ptr<ql3dContext> device, std::shared_ptr<ql3dFramebuffer> target,
                                   std::shared_ptr<PassDescription> clearingPass,
                                   std::shared_ptr<PassDescription> loadingPass, uint32_t width, uint32_t height)
    : device_(std::move(device)), target_(std::move(target)), clearingPass_(std::move(clearingPass)),
      loadingPass_(std::move(loadingPass)), width_(width), height_(height) {}

// A pass still open is ended and committed here, so its draws are submitted rather than dropped.
ShadowRegionPass::~ShadowRegionPass() { end(); }

std::shared_ptr<ql3dRenderEncoder> ShadowRegionPass::begin(const Region& region) {
    // The offset is tested first so that the unsigned subtraction cannot wrap, and no sum is
    // formed that could overflow. On a 1024-wide map, x = 768 allows a width of up to 256.
    if (encoder_ != nullptr || device_ == nullptr || target_ == nullptr || loadingPass_ == nullptr ||
        region.width == 0 || region.height == 0 || region.x > width_ || region.width > width_ - region.x ||
        region.y > height_ || region.height > height_ - region.y) {
        return nullptr;
    }
    auto newCommands = [this]() -> std::shared_ptr<CommandBuffer> {
        const std::shared_ptr<CommandQueue> queue = device_->uploadCommandQueue();
        return queue != nullptr ? queue->commandBuffer() : nullptr;
    };
    if (!cleared_ && clearingPass_ != nullptr) {
        const std::shared_ptr<CommandBuffer> clearing = newCommands();
        const auto encoder = clearing != nullptr ? clearing->renderEncoder(clearingPass_, target_) : nullptr;
        if (encoder == nullptr) {
            return nullptr;
        }
        encoder->endEncoding();
        clearing->commit();
        // Set only once the clear is committed: a failed attempt is retried by the next begin,
        // while a later failure to open the loading pass does not clear the map twice.
        cleared_ = true;
    }
    commands_ = newCommands();
    encoder_ = commands_ != nullptr ? commands_->renderEncoder(loadingPass_, target_) : nullptr;
    if (encoder_ == nullptr) {
        // Keeps encoder and command buffer either both set or both null; end tests just the
        // encoder before using both.
        commands_.reset();
        return nullptr;
    }
    const auto x = static_cast<float>(region.x);
    // Flips the origin: on a 1024-high map, a region with y = 0 and height 256 starts at 1024 -
    // 256 = 768 from the top.
    const auto y = static_cast<float>(height_ - (region.y + region.height));
    const auto w = static_cast<float>(region.width);
    const auto h = static_cast<float>(region.height);
    // The fill's quad covers whichever viewport is current, so this must come before it, or the
    // fill would overwrite the depth of neighbouring regions.
    encoder_->setViewport(x, y, w, h, 0.0f, 1.0f);
    const bool whole = region.x == 0 && region.y == 0 && region.width == width_ && region.height == height_;
    if (!whole) {
        encoder_->setScissorRect(x, y, w, h);
    }
    fillFullScreen(encoder_, FillFlags::kWriteDepth, 0, 0, 1.0f);
    // Set after the fill, because a bias in force during that draw could shift the 1.0 it writes.
    encoder_->setDepthBias(8.0f, 2.0f, 0.0f);
    return encoder_;
}

void ShadowRegionPass::end() {
    if (encoder_ == nullptr) {
        return;
    }
    // Encoding must end before the command buffer is committed. Dropping both references
    // afterwards is what lets begin open the next region.
    encoder_->endEncoding();
    commands_->commit();
    encoder_.reset();
    commands_.reset();
}

} // namespace ql
