#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>
#include <vector>

#include "render/device/GpuResource.h"
#include "render/device/RenderTypes.h"

// Pipelines kept for reuse: the lock-free per-shader-variant list the renderer draws through, the small
// caches of the built-in utility passes keyed by target formats, the blend-keyed cache and the
// self-refreshing pipeline of described render objects.

namespace ql {

class ql3dContext;
class ql3dRenderEncoder;

// The pixel formats of a framebuffer's entries: colour 0-3, depth, stencil (0 where there is none).
struct TargetFormats {
    std::array<uint32_t, 6> formats{};
    uint32_t sampleCount = 1;
    uint32_t width = 0;
    uint32_t height = 0;
};
TargetFormats targetFormatsOf(const FramebufferDesc& desc);
// The depth format when set, else the stencil format; when both are set and differ the depth format wins
// and a warning is logged once per run.
uint32_t depthStencilFormatOf(const FramebufferDesc& desc);
// Hash of the format set, the sample count, the width and the height.
uint64_t targetHash(const FramebufferDesc& desc);

struct PipelineVariantNode {
    uint64_t variantKey = 0;
    RenderPipelineDesc descriptor;
    std::shared_ptr<RenderPipelineState> pipeline; // never null in a listed node
    std::atomic<PipelineVariantNode*> next{nullptr};
};

// The pipelines of one shader variant (vertex + fragment stage), newest first. Readers walk it without a
// lock; writers publish a finished node with one compare-and-swap. Nodes live as long as the list.
class PipelineVariantList {
public:
    PipelineVariantList(std::shared_ptr<ShaderFunction> vertex, std::shared_ptr<ShaderFunction> fragment)
        : vertexFunction(std::move(vertex)), fragmentFunction(std::move(fragment)) {}
    ~PipelineVariantList();
    PipelineVariantList(const PipelineVariantList&) = delete;
    PipelineVariantList& operator=(const PipelineVariantList&) = delete;

    std::shared_ptr<ShaderFunction> vertexFunction;
    std::shared_ptr<ShaderFunction> fragmentFunction;
    std::atomic<PipelineVariantNode*> head{nullptr};
    size_t size() const;
};

// The key of a draw: the mesh layouts, the target (formats and size) and the base descriptor's fixed
// state and shader stages.
uint64_t pipelineVariantKey(const std::vector<VertexLayout>& meshLayouts, const FramebufferDesc& target,
                            const RenderPipelineDesc& base);
// The node for that key, made on a miss; null (logged) when the device cannot make the pipeline.
PipelineVariantNode* getPipelineVariant(PipelineVariantList& list, ql3dContext& device,
                                        const std::vector<VertexLayout>& meshLayouts, const FramebufferDesc& target,
                                        const RenderPipelineDesc& base);
// The same with the key already computed (the renderer caches it per draw).
PipelineVariantNode* getPipelineVariantWithKey(PipelineVariantList& list, uint64_t key, ql3dContext& device,
                                               const std::vector<VertexLayout>& meshLayouts,
                                               const FramebufferDesc& target, const RenderPipelineDesc& base);

struct PipelineCacheKey {
    uint32_t colorFormat = 0;
    uint32_t depthStencilFormat = 0;
    uint32_t sampleCount = 1;
    virtual ~PipelineCacheKey() = default;
    // Colour attachment 0 (format, all channels, blend operations 1), depth and stencil formats, samples,
    // no culling.
    virtual void applyTo(RenderPipelineDesc& desc) const;
};

// A utility pass's pipelines by target formats, in insertion order; a failed creation is kept as null
// and returned again without a retry. Used from one thread at a time.
class PipelineCache {
public:
    using Configure = std::function<void(RenderPipelineDesc&)>;
    using ConfigureForKey = std::function<void(RenderPipelineDesc&, const PipelineCacheKey&)>;

    explicit PipelineCache(Configure configure = {}, ConfigureForKey configureForKey = {})
        : configure_(std::move(configure)), configureForKey_(std::move(configureForKey)) {}

    // Made with the current render device on a miss.
    std::shared_ptr<RenderPipelineState> getPipeline(uint32_t colorFormat, uint32_t depthStencilFormat,
                                                     uint32_t sampleCount);
    std::shared_ptr<RenderPipelineState> pipelineForTarget(const FramebufferDesc& target);
    size_t size() const { return keys_.size(); }

private:
    Configure configure_;
    ConfigureForKey configureForKey_;
    std::vector<PipelineCacheKey> keys_;
    std::vector<std::shared_ptr<RenderPipelineState>> pipelineList_;
};

// Program names and uniform layouts of the renderer's two utility passes: the textured pass (one vertex
// block: a 4x4 matrix and an offset) and the flat-colour pass (a matrix; a fragment colour).
constexpr const char* kTexturedPassVertex = "sprite_vert";
constexpr const char* kTexturedPassFragment = "sprite_frag";
constexpr const char* kColorPassVertex = "color_vert";
constexpr const char* kColorPassFragment = "color_frag";
void configureTexturedPass(RenderPipelineDesc& desc);
void configureColorPass(RenderPipelineDesc& desc);
// The names of the built-in builders in every device's PipelineRegistry.
constexpr const char* kTexturedPassBuilder = "textured_pass";
constexpr const char* kColorPassBuilder = "color_pass";
constexpr const char* kSceneUtilityPassBuilder = "scene_utility_pass";
// The process-wide utility caches (one per pass), made on first use; a miss builds the description with
// the current device's registered builder of the pass (kTexturedPassBuilder, ...).
std::shared_ptr<RenderPipelineState> texturedPassPipeline(const FramebufferDesc& target);
std::shared_ptr<RenderPipelineState> colorPassPipeline(const FramebufferDesc& target);
// The 3D scene's utility pass: flat-coloured 3D positions (three floats, 12-byte stride) drawn with
// depth testing (less-equal) over the scene, blended by source alpha; the colour-pass stages and blocks.
void configureSceneUtilityPass(RenderPipelineDesc& desc);
// Its process-wide cache, keyed by the render context's target; null without a target.
std::shared_ptr<RenderPipelineState> sceneUtilityPipeline(const ql3dRenderEncoder& context);
// Drops the utility caches (game shutdown).
void releaseUtilityPipelineCaches();

// Pipelines keyed by shader pair, two formats and one blend setting; one lock around look-up and creation.
class BlendPipelineCache {
public:
    explicit BlendPipelineCache(std::weak_ptr<ql3dContext> device) : device_(std::move(device)) {}
    std::shared_ptr<RenderPipelineState> getBlendPipeline(const std::shared_ptr<ShaderFunction>& vertex,
                                                          const std::shared_ptr<ShaderFunction>& fragment,
                                                          uint32_t colorFormat, uint32_t depthStencilFormat,
                                                          uint32_t blendOperation, uint32_t sourceFactor,
                                                          uint32_t destinationFactor);
    size_t size();

private:
    // The stages by their hashes (name, constants, defines) rather than by registry position, which a
    // later stage may reuse.
    using Key = std::tuple<uint64_t, uint64_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t>;
    std::mutex mutex_;
    std::map<Key, std::shared_ptr<RenderPipelineState>> pipelines_;
    std::weak_ptr<ql3dContext> device_;
};

// A render object that keeps its own pipeline and wants per-target write masks.
struct DescribedPipeline {
    uint32_t colorTargetCount = 1;
    std::array<uint32_t, 4> writeMasks{0xFF, 0xFF, 0xFF, 0xFF};
    RenderPipelineDesc desc;
    std::shared_ptr<RenderPipelineState> pipeline;
};
// Remakes the pipeline (current device) when the write masks or the description changed; a failed
// creation leaves the holder without a pipeline until the next change.
void refreshPipeline(DescribedPipeline& holder);

} // namespace ql
