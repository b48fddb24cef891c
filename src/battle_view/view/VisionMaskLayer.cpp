/*
 * Draws the sight fan into an offscreen mask once per draw, after the layer's own children. Each
 * draw makes sure the device objects exist, lists the sight's uploaded chunks as vertex strips and
 * hands them to one mask pass. The pools, target, pass and pipeline belong to one device: when the
 * device changes or shuts down they are dropped together, and a later draw makes them again. Two
 * flags remember refusals, so a device that makes no target or pipeline is not asked, and logged,
 * every frame.
 */
#include "battle_view/view/VisionMaskLayer.h"

#include <algorithm>

#include "battle_view/view/VisionShadow.h"
#include "core/Log.h"
#include "core/Matrix4.h"
#include "render/BatchRenderer.h"
#include "render/RenderContextStack.h"
#include "render/RenderToolkit.h"
#include "render/device/CommandBuffer.h"
#include "render/device/PipelineCache.h"
#include "render/device/RenderEncoder.h"
#include "render/device/UploadBufferPool.h"
#include "render/device/ql3dContext.h"
#include "ui/DrawContext.h"
#include "views3d/BattleSceneView.h"
#include "views3d/VertexStrips.h"
#include "views3d/WorldView.h"

namespace ql {

namespace {

constexpr uint32_t kVertexUsage = 1;
constexpr uint32_t kUniformUsage = 4;

} // namespace

// The half size is truncated and held at 0 or more: 1137 x 640 gives 568 x 320. It is published
// here because the sweep scales its triangles by it; while it is 0 the whole fan collapses to one
// point.
VisionMaskLayer::VisionMaskLayer(float screenWidth, float screenHeight)
    : maskWidth_(std::max(0, static_cast<int32_t>(screenWidth * 0.5f))),
      maskHeight_(std::max(0, static_cast<int32_t>(screenHeight * 0.5f))) {
    setVisionMaskSize(maskWidth_, maskHeight_);
}

VisionMaskLayer::~VisionMaskLayer() {
    // The listener captures this layer's raw pointer, so it has to leave a device that outlives
    // the layer. A device already gone locks to null and needs nothing.
    if (const std::shared_ptr<ql3dContext> device = device_.lock(); device != nullptr && shutdownListener_ != nullptr) {
        device->removeShutdownListener(shutdownListener_.get());
    }
}

// Runs on a change of device and from the shutdown listener. The sight's chunks hold references to
// the stream's buffers, so they go as well. pipelineRefused_ is cleared to give the next device a
// fresh try; refused_ is kept, so a failed target lasts for the layer's life.
void VisionMaskLayer::releaseDeviceObjects() {
    if (sight_ != nullptr) {
        sight_->releaseChunks();
    }
    stream_.reset();
    uniforms_.reset();
    target_.reset();
    pass_.reset();
    pipeline_.reset();
    pipelineRefused_ = false;
    overlay_ = {};
}

bool VisionMaskLayer::prepare(const std::shared_ptr<ql3dContext>& device) {
    if (device == nullptr || refused_ || maskWidth_ <= 0 || maskHeight_ <= 0) {
        return false;
    }
    // Also true on the first call, when the weak pointer is still empty. The old listener is taken
    // off before the member is replaced, as the destructor knows just the latest one.
    if (device_.lock() != device) {
        if (const std::shared_ptr<ql3dContext> previous = device_.lock(); previous != nullptr && shutdownListener_) {
            previous->removeShutdownListener(shutdownListener_.get());
        }
        releaseDeviceObjects();
        device_ = device;
        // The device objects go with the device.
        shutdownListener_ = std::make_shared<std::function<void(const std::shared_ptr<ql3dContext>&)>>(
            [this](const std::shared_ptr<ql3dContext>&) { releaseDeviceObjects(); });
        device->addShutdownListener(shutdownListener_);
    }
    // target_ stands for the whole set: it is reset below when one of the four objects is missing,
    // so a non-null target means all four were made.
    if (target_ != nullptr) {
        return true;
    }
    stream_ = createUploadBufferPool(device, kStreamBytes, kVertexUsage);
    uniforms_ = createUploadBufferPool(device, 4096, kUniformUsage);
    target_ = device->createRenderTarget(static_cast<uint32_t>(maskWidth_), static_cast<uint32_t>(maskHeight_),
                                         PixelFormat::kRgba8, 0, 2, 0, 1);
    RenderPassDesc desc;
    desc.colorAttachments[0].loadAction = 2; // cleared to transparent black
    desc.colorAttachments[0].storeAction = 1;
    desc.colorAttachments[0].clearValue = 0;
    pass_ = device->createPassDescription(desc);
    if (stream_ == nullptr || uniforms_ == nullptr || target_ == nullptr || pass_ == nullptr) {
        warningLog("vision mask: the device made no mask target; the battle is drawn without its sight mask");
        refused_ = true;
        target_.reset();
        return false;
    }
    return true;
}

bool VisionMaskLayer::draw(DrawContext& context, const Matrix2x3& parentMatrix, const ColorTransform& parentColour,
                           uint32_t flags, float dt) {
    const bool children = Sprite::draw(context, parentMatrix, parentColour, flags, dt);
    // The order of the tests matters: the renderer is checked before its device is asked for.
    // Whatever the mask does, the answer stays the children's.
    if (!isVisible() || context.measuring || context.renderer == nullptr || !prepare(context.renderer->device()) ||
        (world_ != nullptr && !world_->frameTaskDone())) {
        return children;
    }
    const std::shared_ptr<ql3dContext> device = context.renderer->device();
    if (pipeline_ == nullptr && !pipelineRefused_) {
        // Opaque white over the cleared mask, no blending, no depth.
        pipeline_ = createStripOverlayPipeline(device, target_.get());
        if (pipeline_ == nullptr) {
            pipelineRefused_ = true;
            warningLog("vision mask: the device made no pipeline for the sight fan");
        }
    }
    // The chunks are drawn as strips in mask pixels, y down; their blocks stay busy until the mask pass has
    // been read.
    strips_.clear();
    // Without a pipeline or a sight the list stays empty and the pass below is still called with
    // it.
    if (pipeline_ != nullptr && sight_ != nullptr) {
        for (const VisionChunk& chunk : sight_->chunks()) {
            // The sign tests come before the casts, which would turn a negative offset or count
            // into a huge unsigned one.
            if (chunk.buffer != nullptr && chunk.vertexCount > 0 && chunk.offset >= 0) {
                strips_.push_back({chunk.buffer, static_cast<uint64_t>(chunk.offset), static_cast<uint32_t>(chunk.vertexCount)});
            }
        }
    }
    // The pipeline can arrive after the target, so both are compared. Starting again from an empty
    // pass keeps stream_ from being listed twice among the fenced pools.
    if (overlay_.target != target_ || overlay_.pipeline != pipeline_) {
        overlay_ = {};
        overlay_.pass = pass_;
        overlay_.target = target_;
        overlay_.pipeline = pipeline_;
        overlay_.uniforms = uniforms_;
        overlay_.fencedPools.push_back(stream_);
    }
    const StripOverlayDraw drawn = drawVertexStrips(device, overlay_, strips_);
    if (!drawn.encoded) {
        return children;
    }
    // Both counters run over the layer's life; a pass that was not encoded adds to neither.
    chunks_ += static_cast<int32_t>(drawn.draws);
    ++passes_;
    return children;
}

} // namespace ql
