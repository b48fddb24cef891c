#pragma once

#include <array>
#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "render/ClipTextureImage.h"
#include "render/Mesh.h"
#include "render/RenderToolkit.h"
#include "render/device/RenderTypes.h"
#include "render/device/UploadBufferPool.h"

// The draw items of a 3-D view and the binding of one item's state before it is drawn: geometry, pipeline,
// an optional texture, the per-draw parameter block, the item's extra binding and, when the pass manages
// it, the depth-stencil state. Every step compares with what the list bound last and binds only what
// changed. Also the list's depth-stencil state cache and the writing of per-instance attributes (three
// matrix rows and two colours) into the list's instance buffer. Rendering thread.

namespace ql {

class CommandBuffer;
class DepthStencilState;
class GpuBuffer;
class GpuTexture;
class RenderPipelineState;
class UploadBufferPool;
class ql3dRenderEncoder;
class Material;

// Four values handed to every pipeline lookup of a material.
struct PipelineParams {
    int32_t fillMode = 0;        // 0 fill, 1 lines
    int32_t cullMode = 2;        // 0 none, 1 front faces, 2 back faces
    int32_t colourWriteMask = 255;
    int32_t variant = 0;         // 0 plain, 1 items with a second stream, 2 instanced
};

// Where a material's pipeline reads the instance attributes; -1 marks an absent attribute.
struct InstanceLayout {
    int32_t row0Offset = -1, row1Offset = -1, row2Offset = -1;
    int32_t secondColourOffset = -1, colourOffset = -1;
    int32_t stride = -1, bufferIndex = -1;
    bool enabled = false;
};

// The list's depth-stencil request; one face's stencil settings are used for both faces.
struct DepthStencilKey {
    bool depthWrite = false;
    bool depthTest = false;
    bool stencilEnabled = false;
    StencilFace face{0, 0, 0, 7, 0xFF, 0xFF};
    uint32_t depthCompare = 3;
    bool equals(const DepthStencilKey& other) const;
};

// The skin data a draw hands its material: the first word is where the draw's joint matrices start in
// its bone palette (-1: the draw has none), then its joint count and its normal-matrix count. A material
// with an alternate pipeline for skinned draws chooses it by these (Material::takeDraw).
struct DrawSkinData {
    int32_t paletteOffset = -1;
    uint16_t jointCount = 0;
    uint16_t normalCount = 0;
    // Whether the draw is skinned: a palette offset other than -1 or either count not 0.
    bool skinned() const { return paletteOffset != -1 || jointCount != 0 || normalCount != 0; }
};

// A per-draw parameter block.
class DrawParams {
public:
    virtual ~DrawParams() = default;
    // Whether the block must be bound again for that material although it is bound already.
    virtual bool needsRebind(const Material& material) const { (void)material; return false; }
    // Whether it binds itself (bind) instead of through the material (Material::bindParams).
    virtual bool bindsItself() const { return false; }
    virtual void bind(ql3dRenderEncoder& encoder) { (void)encoder; }
    // The bytes a material uploads for it (vertex block 1 of the fixed pipelines).
    virtual const std::vector<uint8_t>& bytes() const = 0;
    // The draw's skin data (null: a rigid draw).
    virtual const DrawSkinData* skinData() const { return nullptr; }
};

// Parameters as plain bytes (a matrix, a colour ...).
class ByteDrawParams final : public DrawParams {
public:
    explicit ByteDrawParams(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    const std::vector<uint8_t>& bytes() const override { return bytes_; }
    void setBytes(const void* data, size_t length);

private:
    std::vector<uint8_t> bytes_;
};

// An object an item binds itself with (an extra buffer or texture).
class DrawBinding {
public:
    virtual ~DrawBinding() = default;
    virtual void bind(ql3dRenderEncoder& encoder) = 0;
};

// What one instance carries: a column-major 4x4 matrix, a colour and a second colour (RGB).
struct InstanceData {
    std::array<float, 16> matrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::array<uint8_t, 4> colour{255, 255, 255, 255};
    std::array<uint8_t, 3> secondColour{0, 0, 0};
};

// How an item's material makes its pipeline and binds its resources and parameters.
class Material {
public:
    virtual ~Material() = default;
    // The model material whose textures this draw state shows (not owned; null: none), asked for the clip
    // images among them.
    const ClipImageSource* imageSource = nullptr;
    // The material's creation serial: what sorts items of one material next to each other.
    uint64_t drawSerial() const { return drawSerial_; }
    // True: the list asks pipelineState with a description; false: the material sets its own pipeline
    // through applyPipeline.
    virtual bool hasDirectPipeline() const = 0;
    virtual const PipelineDescription* pipelineDesc(const PipelineParams& params) const = 0;
    // Takes a draw before its pipeline is looked up (`params` are the parameters it is drawn with, null for
    // none): a material with more than one pipeline state chooses the one the draw is made with here, and
    // the operations below then answer for that state. Nothing by default.
    virtual void takeDraw(const DrawParams* params) { (void)params; }
    virtual void bindResources(ql3dRenderEncoder& encoder) { (void)encoder; }
    virtual std::shared_ptr<RenderPipelineState> pipelineState(ql3dRenderEncoder& encoder, const PipelineParams& params,
                                                               const VertexLayout& layout,
                                                               const PipelineDescription* description, uint32_t flags,
                                                               InstanceLayout& instanceLayout) = 0;
    virtual std::shared_ptr<RenderPipelineState> applyPipeline(const uint8_t* instanceColour, UploadBufferPool& pool,
                                                               const PipelineParams& params, const VertexLayout& layout,
                                                               InstanceLayout& instanceLayout);
    // Uploads the parameters into the pool and binds them (vertex uniform block 1 by default).
    virtual void bindParams(const DrawParams* params, UploadBufferPool& pool, const PipelineParams& pipelineParams,
                            ql3dRenderEncoder& encoder);
    virtual std::shared_ptr<GpuTexture> texture() const { return nullptr; }
    // Low 25 bits 1: the material never writes depth.
    virtual uint32_t flags() const { return 0; }
    // Blend mode 4 (the low 3 bits of the flags word) draws opaque.
    virtual bool isOpaque() const { return (flags() & 7u) == 4u; }
    // Whether the material's programs multiply their alpha by the draw's colour alpha: an opaque material
    // of that kind draws a faint item faded (DrawItem::faded) and skips an item of alpha 0.
    virtual bool takesDrawAlpha() const { return false; }
    // The passes the material is drawn in (bits); meshes merge ranges only of materials that agree on it.
    virtual uint32_t passMask() const { return 0; }
    // May change a pipeline descriptor before the pipeline is made from it.
    virtual void customizePipeline(RenderPipelineDesc& descriptor) { (void)descriptor; }
    // Per-instance data the material uploads itself and binds on the item's encoder (nothing by default).
    virtual void uploadDrawData(const InstanceData& instance, UploadBufferPool& pool, const PipelineParams& params,
                                ql3dRenderEncoder& encoder) {
        (void)instance; (void)pool; (void)params; (void)encoder;
    }
    // Called around the draw of an item with this material.
    virtual void beforeDraw(ql3dRenderEncoder& encoder) { (void)encoder; }
    virtual void afterDraw(ql3dRenderEncoder& encoder) { (void)encoder; }

private:
    uint64_t drawSerial_ = newDrawSerial();
};

// A material over one fixed pipeline description (the render toolkit's): pipelines kept per target
// formats, vertex layout and cull mode; parameters go to vertex block 1.
class FixedPipelineMaterial final : public Material {
public:
    explicit FixedPipelineMaterial(PipelineDescription description, uint32_t flags = 0)
        : description_(std::move(description)), flags_(flags) {}
    bool hasDirectPipeline() const override { return true; }
    const PipelineDescription* pipelineDesc(const PipelineParams&) const override { return &description_; }
    std::shared_ptr<RenderPipelineState> pipelineState(ql3dRenderEncoder& encoder, const PipelineParams& params,
                                                       const VertexLayout& layout, const PipelineDescription* description,
                                                       uint32_t flags, InstanceLayout& instanceLayout) override;
    uint32_t flags() const override { return flags_; }
    size_t pipelineCount() const { return pipelines_.size(); }

private:
    struct Entry {
        const PipelineDescription* description;
        uint64_t layoutHash;
        uint32_t colourFormat, depthStencilFormat, samples;
        int32_t cullMode, colourWriteMask;
        std::shared_ptr<RenderPipelineState> pipeline;
    };
    PipelineDescription description_;
    uint32_t flags_;
    std::vector<Entry> pipelines_;
};


// Writes one instance record at `record` (layout.stride bytes): matrix rows 0-2 (row k holds elements k,
// 4 + k, 8 + k, 12 + k), the colour and the second colour (fourth value 0) as floats; attributes with a
// negative offset, or that would not fit the stride, are not written.
void writeInstanceRecord(uint8_t* record, const InstanceLayout& layout, const InstanceData& instance);

// The deformed vertices of a skinned part as a draw reads them: the device buffer the skinning wrote (from
// outputOffset) and the box of the last finished result with its centre. A draw takes the vertices only
// once a result is finished into the buffer.
struct DrawSkin {
    std::shared_ptr<GpuBuffer> outputBuffer;
    uint32_t outputOffset = 0;
    Box3 bounds = Box3::empty();
    Vector3 centre;
    bool cpuResultValid = false;

    // The skinned vertices as a second stream (null until a result is finished into the output buffer).
    const MeshStream* skinnedStream() const;

private:
    mutable MeshStream stream_;
};

struct DrawItem {
    const Mesh* mesh = nullptr;
    const DrawSkin* skin = nullptr; // the part's skinned vertices, or null for a rigid part
    std::shared_ptr<MeshStream> secondaryStream;
    int32_t partIndex = 0;
    Material* material = nullptr;
    DrawParams* params = nullptr;
    InstanceData instance;
    DrawBinding* binding = nullptr;
    std::array<const PipelineDescription*, 3> pipelineDescs{};
    bool mirrored = false;
    int64_t sortKey = 0;  // primary key (signed comparison)
    int64_t sortKey2 = 0; // tie-breaker of the state and texture orders
    const void* sortRef = nullptr;
    uint8_t instanceFlags = 0;
    uint64_t userValue = 0; // passed through to a custom submitter
    // The caller's custom-key entry as given (its 64-bit key, then 16 bytes of data); zero without one.
    std::array<uint8_t, 24> extra{};
    bool hasExtra = false;
    // An item of an opaque material drawn faint: queued with the second list and drawn there alpha-blended
    // (source alpha, one minus source alpha) with depth tested but not written, so that what lies behind it
    // still shows. Items drawn through a list's override material ignore it.
    bool faded = false;
    // The key of the item's clip depth (depthSortKey), whatever the list's sort mode: the second list's
    // faded items take the places its sort gave them back to front by it, so that two faint models blend
    // over each other in the right order while its other items keep their order.
    int64_t depthKey = 0;
    // The key and the data of `extra` (little-endian key, as the entry was written).
    int64_t extraKey() const;
    std::array<uint8_t, 16> extraData() const;
};

// How a list is ordered before it is drawn.
enum DrawSortMode : uint32_t {
    kSortByDepth = 0,    // far items first
    kSortByOrder = 1,    // by mesh serial and part: the order meshes were made in
    kSortByState = 2,    // by material, then mesh and part: items that can share a pipeline run together
    kSortByTexture = 3,  // by texture, then mesh
    // any other value: left in submission order
};

// Sorts items ascending by sortKey (modes 0 and 1) or by sortKey then sortKey2 (modes 2 and 3); other modes
// leave the items as they are.
void sortDrawItems(std::vector<DrawItem>& items, uint32_t mode);

// Gives the faded items (DrawItem::faded) the places they hold, far to near by depthKey (equal keys keep
// their order); the other items stay where they are.
void orderFadedItemsByDepth(std::vector<DrawItem>& items);

// The key of a clip-space depth for the depth order: ascending keys give descending depths (back to front);
// +0 and -0 both give 0.
int64_t depthSortKey(float z);

// The instance flags of an instance: bit 0 a colour other than opaque white, bit 1 a second colour.
uint8_t instanceFlagsOf(const InstanceData& instance);

class DrawList;

// Replaces the whole walk of one list (a producer that draws its items its own way).
class DrawListCustomSubmitter {
public:
    virtual ~DrawListCustomSubmitter() = default;
    virtual void submit(DrawList& list, ql3dRenderEncoder& encoder, std::vector<DrawItem>& items, Material* overrideMaterial,
                        int textureBindMode, int depthMode) = 0;
};

// Whether items with a second stream take the alternative pipeline variant (1) instead of 0.
bool optionalGpuPathEnabled();
void setOptionalGpuPathEnabled(bool enabled);

// Draw statistics of the list walk, kept only while the process-wide switch is on (off at start): the walk
// records, per thread, texts naming its item count, why each run ended, each run or single item and a
// closing summary (runs, the share of draws saved, mesh changes), and adds its runs to a process-wide count.
void setDrawListDebugStats(bool on);
bool drawListDebugStats();
// Records a text for the calling thread's record: a record last used by another list starts over empty;
// texts of the same list follow one another, one a line, up to 64 KiB (later texts are dropped).
void setDebugLabel(const DrawList* list, const std::string& text);
// The calling thread's recorded texts and the list they belong to (empty / null when none).
std::string drawListDebugLabel(const DrawList** list = nullptr);
// Runs drawn by every walk while the switch was on.
uint64_t drawListDebugDrawCount();

// The per-pass settings the list binds with.
struct DrawPassDesc {
    bool cullFaces = true;
    int32_t colourWriteMask = 255;
    bool manageDepthStencil = true;
    uint32_t stencilReference = 0;
    // Read by the flush operations' pass start (beginPass with an encoder).
    bool depthWrite = true;
    bool depthTest = true;
    float depthNear = 0.0f, depthFar = 1.0f;
    uint32_t depthCompare = 3;
    bool stencilEnabled = false;
    StencilFace face{0, 0, 0, 7, 0xFF, 0xFF};
};

class DrawList {
public:
    explicit DrawList(std::shared_ptr<ql3dContext> device);
    ~DrawList();

    // The first list (opaque items) and the second (the others).
    std::vector<DrawItem>& items() { return items_; }
    std::vector<DrawItem>& secondItems() { return secondItems_; }
    void beginPass(const DrawPassDesc& pass) { pass_ = pass; resetBoundState(); }
    // Starts a pass on the encoder: the descriptor's cull mode, colour mask and depth-stencil request
    // (set at once) and its depth range on the encoder's viewport.
    void beginPass(ql3dRenderEncoder& encoder, const DrawPassDesc& pass);
    // Draws one list (when it has items or a custom submitter) in a pass of its own and empties it.
    // Returns the draws.
    uint32_t flushFirstList(ql3dRenderEncoder& encoder, const DrawPassDesc& pass);
    uint32_t flushSecondList(ql3dRenderEncoder& encoder, const DrawPassDesc& pass);
    // Draws both lists in one pass and empties them.
    uint32_t flush(ql3dRenderEncoder& encoder, const DrawPassDesc& pass);
    // Draws the first list, then the second, each emptied; a list with a pre-pass material is drawn first
    // with that material, colour writes off and depth written, then normally with depth compare less-equal
    // (and less afterwards).
    uint32_t submitLists(ql3dRenderEncoder& encoder, Material* prePassFirst, Material* prePassSecond);
    // Walks the items in order, cuts them into runs of equal draw state and draws a run longer than the
    // threshold as one instanced draw, a shorter one item by item.
    uint32_t submitItems(ql3dRenderEncoder& encoder, std::vector<DrawItem>& items, int depthMode, Material* overrideMaterial,
                         int textureBindMode, int32_t mergeThreshold, DrawListCustomSubmitter* customSubmitter);
    uint32_t submitItem(ql3dRenderEncoder& encoder, const DrawItem& item, Material* overrideMaterial, int textureBindMode,
                        int depthMode);
    uint32_t submitRun(ql3dRenderEncoder& encoder, const DrawItem* items, size_t count, Material* overrideMaterial,
                       int textureBindMode, int depthMode);
    void endPass() { resetBoundState(); releaseInstanceBuffer(); }
    void clear() { items_.clear(); secondItems_.clear(); }
    // The flags word a faded item's own material is drawn with: blend mode 1 (alpha blending), depth unwritten.
    static constexpr uint32_t kFadedFlagsWord = 1;
    // Queues an item into the first list when its material draws opaque (and the item is not faded), else
    // into the second; an item whose material's passes share no bit with the list's pass mask is left out
    // (false).
    bool queue(const DrawItem& item);
    // Sorts each list by its sort mode (the second list's faded items then back to front among their places).
    void sort() { sortFirst(); sortSecond(); }
    // Keeps a copy of the pass settings that sortAndDraw draws with.
    void setPassState(const DrawPassDesc& state) { storedPass_ = state; }
    const DrawPassDesc& passState() const { return storedPass_; }
    // Sorts both lists, then draws them (emptied) in one pass with the stored pass settings; the draws.
    uint32_t sortAndDraw(ql3dRenderEncoder& encoder) {
        sort();
        return flush(encoder, storedPass_);
    }
    void sortFirst() { sortDrawItems(items_, firstSortMode_); }
    void sortSecond();

    void setFirstOverride(Material* material, int textureBindMode) { firstOverride_ = material; firstTextureBind_ = textureBindMode; }
    void setSecondOverride(Material* material, int textureBindMode) { secondOverride_ = material; secondTextureBind_ = textureBindMode; }
    Material* firstOverride() const { return firstOverride_; }
    Material* secondOverride() const { return secondOverride_; }
    void setFirstSortMode(uint32_t mode) { firstSortMode_ = mode; }
    void setSecondSortMode(uint32_t mode) { secondSortMode_ = mode; }
    uint32_t firstSortMode() const { return firstSortMode_; }
    uint32_t secondSortMode() const { return secondSortMode_; }
    // 0 depth written for the whole list, 1 decided by each material, 2 not written.
    void setFirstDepthMode(int mode) { firstDepthMode_ = mode; }
    void setSecondDepthMode(int mode) { secondDepthMode_ = mode; }
    int firstDepthMode() const { return firstDepthMode_; }
    int secondDepthMode() const { return secondDepthMode_; }
    // Runs longer than the threshold are drawn instanced (nothing is, by default).
    void setFirstMergeThreshold(int32_t threshold) { firstThreshold_ = threshold; }
    void setSecondMergeThreshold(int32_t threshold) { secondThreshold_ = threshold; }
    void setFirstCustomSubmitter(DrawListCustomSubmitter* submitter) { firstCustom_ = submitter; }
    DrawListCustomSubmitter* firstCustomSubmitter() const { return firstCustom_; }
    void setSecondCustomSubmitter(DrawListCustomSubmitter* submitter) { secondCustom_ = submitter; }
    // Replaces every item's parameters when set.
    void setOverrideParams(DrawParams* params) { overrideParams_ = params; }
    uint32_t passMask = 0xFFFFFFFFu;
    bool cullEnabled = true;
    // Parts whose projected box is smaller are left out of camera collections (0: none are).
    float minProjectedSize = 0.0f;
    DrawPassDesc& pass() { return pass_; }
    DepthStencilKey& depthStencilKey() { return key_; }
    void setDefaultTexture(std::shared_ptr<GpuTexture> texture) { defaultTexture_ = std::move(texture); }

    // Brings the encoder into the item's state (only what changed since the last bound item).
    void bindItemState(ql3dRenderEncoder& encoder, const DrawItem& item, Material* overrideMaterial,
                       int textureBindMode, int depthMode, uint32_t instanceCount);
    void setDepthStencil(ql3dRenderEncoder& encoder, const DepthStencilKey& key);
    std::shared_ptr<DepthStencilState> depthStencilState(const DepthStencilKey& key);
    // Writes the instance records of items [0, n) into one range of the instance buffer.
    UploadAllocation::Result writeInstanceData(ql3dRenderEncoder& encoder, const DrawItem* items, size_t n);
    // The list's instance buffer for `bytes` bytes (replaced only by a larger one), pushed once per
    // command buffer.
    const std::shared_ptr<UploadBufferPool>& instanceBuffer(uint32_t bytes, const std::shared_ptr<CommandBuffer>& commandBuffer);
    // Takes every command buffer of this pass off the instance buffer (the pool stays for the next pass).
    void releaseInstanceBuffer();
    void resetBoundState();
    // Binds and draws every item in order, one draw each, on the encoder; then releases the pools' command
    // buffers. Returns the draws.
    uint32_t submit(ql3dRenderEncoder& encoder);

    const InstanceLayout& instanceLayout() const { return instanceLayout_; }
    // Counts of binding calls made (geometry, pipeline, parameter blocks) since the list was made, and of the
    // instanced draws and their instances.
    struct BindCounts {
        uint32_t geometry = 0, pipelines = 0, params = 0, depthStencil = 0;
        uint32_t instancedDraws = 0, instances = 0;
        uint32_t skinnedDraws = 0; // draws (an item or a run) from a part's skinned vertices
    };
    const BindCounts& bindCounts() const { return counts_; }
    uint32_t instanceBufferCapacity() const { return instanceCapacity_; }

private:
    UploadBufferPool& uniformPool(ql3dRenderEncoder& encoder);
    // One draw of the item's part with `instances` instances (bound already); false when it has none.
    bool drawPart(ql3dRenderEncoder& encoder, const DrawItem& item, uint32_t instances);
    // Binds the instance records of items [0, n) when the pipeline reads them.
    void bindInstances(ql3dRenderEncoder& encoder, const DrawItem* items, size_t n);
    uint32_t flushList(ql3dRenderEncoder& encoder, const DrawPassDesc& pass, bool first);

    std::shared_ptr<ql3dContext> device_;
    std::vector<DrawItem> items_;
    std::vector<DrawItem> secondItems_;
    uint32_t firstSortMode_ = kSortByState, secondSortMode_ = kSortByDepth;
    int firstDepthMode_ = 0, secondDepthMode_ = 2;
    Material* firstOverride_ = nullptr;
    Material* secondOverride_ = nullptr;
    int firstTextureBind_ = 0, secondTextureBind_ = 0;
    int32_t firstThreshold_ = INT32_MAX, secondThreshold_ = INT32_MAX;
    DrawListCustomSubmitter* firstCustom_ = nullptr;
    DrawListCustomSubmitter* secondCustom_ = nullptr;
    DrawParams* overrideParams_ = nullptr;
    DrawPassDesc pass_;
    DrawPassDesc storedPass_;
    PipelineParams pipelineParams_;
    DepthStencilKey key_;
    InstanceLayout instanceLayout_;
    std::shared_ptr<GpuTexture> defaultTexture_;
    std::vector<std::pair<DepthStencilKey, std::shared_ptr<DepthStencilState>>> depthStencilCache_;
    std::shared_ptr<UploadBufferPool> instancePool_;
    uint32_t instanceCapacity_ = 0;
    std::vector<std::shared_ptr<CommandBuffer>> instanceCommandBuffers_;
    std::shared_ptr<UploadBufferPool> uniforms_;
    std::vector<std::shared_ptr<CommandBuffer>> uniformCommandBuffers_;
    // Last bound.
    const Mesh* lastMesh_ = nullptr;
    const MeshStream* lastStream_ = nullptr;
    const Material* lastMaterial_ = nullptr;
    const PipelineDescription* lastDescription_ = nullptr;
    VertexLayout lastLayout_;
    bool haveLayout_ = false;
    int32_t lastCull_ = -1;
    uint32_t lastFlags_ = 0;
    int32_t lastVariant_ = -1;
    uint8_t lastInstanceFlags_ = 0;
    bool fadedDepth_ = false; // the depth state bound is a faded item's (depth unwritten)
    std::shared_ptr<RenderPipelineState> lastPipeline_;
    const DrawParams* lastParams_ = nullptr;
    const DrawBinding* lastBinding_ = nullptr;
    BindCounts counts_;
};

} // namespace ql
