/*
 * Collects draw items into two lists, unfaded opaque ones and the rest, and turns them into
 * encoder calls while skipping state that is already bound. queue fills the lists, sorting orders
 * them, and a flush begins a pass, groups neighbouring items into runs, binds their state and
 * draws them. bindItemState compares each item with the last* fields, which hold only for the
 * encoder and pass in hand, so beginPass resets them. It also leaves the pipeline and instance
 * layout that the submit methods read next. Per-draw data goes through upload pools tied to
 * command buffers.
 */
#include "render/DrawList.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "core/Log.h"
#include "render/device/CommandBuffer.h"
#include "render/device/GpuResource.h"
#include "render/device/PipelineCache.h"
#include "render/device/RenderEncoder.h"
#include "render/device/ql3dContext.h"

namespace ql {

namespace {

std::atomic<bool>& optionalGpuPath() {
    static std::atomic<bool> enabled{false};
    return enabled;
}

// DepthStencilKey::equals compares faces through this, so a field added to StencilFace has to be
// added here too; otherwise depthStencilState would hand out a cached state made for a different
// face.
bool sameFace(const StencilFace& a, const StencilFace& b) {
    return a.stencilFailure == b.stencilFailure && a.depthFailure == b.depthFailure &&
           a.depthStencilPass == b.depthStencilPass && a.compare == b.compare && a.readMask == b.readMask &&
           a.writeMask == b.writeMask && a.reference == b.reference;
}

// Layouts count as the same when their hashes match, so whatever makes two layouts need different
// pipelines has to go into hashVertexLayout.
bool sameLayout(const VertexLayout& a, const VertexLayout& b) { return hashVertexLayout(a) == hashVertexLayout(b); }

constexpr uint32_t kListUniformStride = 256; // every uniform-buffer offset alignment in use divides it
constexpr uint32_t kListTriangles = 4;

void writeFloats(uint8_t* at, const float* values, size_t count) { std::memcpy(at, values, count * sizeof(float)); }

} // namespace

// Serials start at 1, which leaves 0 for debugRunText to print for an absent mesh or material. The
// atomic add alone keeps them distinct across threads; no ordering with other data is needed.
uint64_t newDrawSerial() {
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

bool optionalGpuPathEnabled() { return optionalGpuPath().load(std::memory_order_relaxed); }
void setOptionalGpuPathEnabled(bool enabled) { optionalGpuPath().store(enabled, std::memory_order_relaxed); }

bool DepthStencilKey::equals(const DepthStencilKey& other) const {
    return depthWrite == other.depthWrite && depthTest == other.depthTest && stencilEnabled == other.stencilEnabled &&
           depthCompare == other.depthCompare && sameFace(face, other.face);
}

// Copies the bytes, so the caller's buffer may go away afterwards. A length of 0 empties the
// parameters and allows data to be null, and Material::bindParams then binds nothing.
void ByteDrawParams::setBytes(const void* data, size_t length) {
    bytes_.resize(length);
    if (length > 0) std::memcpy(bytes_.data(), data, length);
}

// A material that neither has a direct pipeline nor overrides this yields null, which
// bindItemState stores as the last pipeline; submit, submitItem and submitRun then leave its items
// undrawn.
std::shared_ptr<RenderPipelineState> Material::applyPipeline(const uint8_t*, UploadBufferPool&, const PipelineParams&,
                                                             const VertexLayout&, InstanceLayout&) {
    return nullptr;
}

// Places the parameter bytes in the upload pool and binds the result as vertex uniform buffer 1.
// Without parameters or bytes it returns early, and slot 1 keeps what was bound there before.
void Material::bindParams(const DrawParams* params, UploadBufferPool& pool, const PipelineParams&,
                          ql3dRenderEncoder& encoder) {
    if (params == nullptr || params->bytes().empty()) return;
    const auto& bytes = params->bytes();
    const auto placed = pool.upload(bytes.data(), static_cast<uint32_t>(bytes.size()));
    if (placed.buffer) encoder.setVertexUniformBuffer(placed.buffer, placed.offset, 1);
}

// Finds or builds the pipeline for a program description, vertex layout, target formats, sample
// count, cull mode and colour write mask. Descriptions are matched by address, so a
// PipelineDescription has to stay in place, with the same meaning, for as long as this material
// keeps entries made from it.
std::shared_ptr<RenderPipelineState> FixedPipelineMaterial::pipelineState(ql3dRenderEncoder& encoder,
                                                                          const PipelineParams& params,
                                                                          const VertexLayout& layout,
                                                                          const PipelineDescription* description,
                                                                          uint32_t, InstanceLayout& instanceLayout) {
    instanceLayout = InstanceLayout{}; // the fixed programs read no instance attributes
    const auto& framebuffer = encoder.framebuffer();
    const auto device = encoder.commandBuffer() ? encoder.commandBuffer()->device() : nullptr;
    // Formats come from the encoder's framebuffer and the device from its command buffer, so an
    // encoder lacking either gives null, as does an empty description. Nothing is cached then, and
    // a later call can still succeed.
    if (!framebuffer || !device || description == nullptr || !*description) return nullptr;
    const uint32_t colour = targetFormatsOf(framebuffer->desc()).formats[0];
    const uint32_t depthStencil = depthStencilFormatOf(framebuffer->desc());
    const uint32_t samples = framebuffer->desc().sampleCount;
    const uint64_t layoutHash = hashVertexLayout(layout);
    for (const Entry& e : pipelines_) {
        if (e.description == description && e.layoutHash == layoutHash && e.colourFormat == colour &&
            e.depthStencilFormat == depthStencil && e.samples == samples && e.cullMode == params.cullMode &&
            e.colourWriteMask == params.colourWriteMask)
            return e.pipeline;
    }
    // The description fills in its program first and the state of this draw is written over it. In
    // the other order a description could replace the layout, formats or cull mode that the cache
    // entry is filed under.
    RenderPipelineDesc desc;
    (*description)(desc);
    desc.vertexLayouts = {layout};
    desc.cullMode = static_cast<uint32_t>(params.cullMode);
    desc.fillMode = static_cast<uint32_t>(params.fillMode);
    desc.sampleCount = samples;
    desc.depthFormat = desc.stencilFormat = depthStencil;
    desc.colorAttachments[0].pixelFormat = colour;
    desc.colorAttachments[0].writeMask = static_cast<uint32_t>(params.colourWriteMask);
    // A null result is filed like a good one, so a program that cannot be built is tried once per
    // combination and not again at every draw.
    auto pipeline = device->createRenderPipeline(desc); // failures are kept too
    pipelines_.push_back({description, layoutHash, colour, depthStencil, samples, params.cullMode,
                          params.colourWriteMask, pipeline});
    return pipeline;
}

DrawList::DrawList(std::shared_ptr<ql3dContext> device) : device_(std::move(device)) {}

DrawList::~DrawList() { releaseInstanceBuffer(); }

// Forgets what is bound, so that the next item binds everything anew. This is needed whenever the
// encoder may hold other state than the last* fields say, as a new encoder does; bindItemState
// would otherwise skip bindings that encoder never got. The -1 values match no real cull mode or
// variant, which run from 0 to 2.
void DrawList::resetBoundState() {
    lastMesh_ = nullptr;
    lastStream_ = nullptr;
    lastMaterial_ = nullptr;
    lastDescription_ = nullptr;
    haveLayout_ = false;
    lastCull_ = -1;
    lastFlags_ = 0;
    lastVariant_ = -1;
    lastInstanceFlags_ = 0;
    fadedDepth_ = false;
    lastPipeline_.reset();
    lastParams_ = nullptr;
    lastBinding_ = nullptr;
}

// Makes the pool at first use, with 64 x 256 = 16384 bytes, and pushes each command buffer once.
// releaseInstanceBuffer pops exactly as often as uniformCommandBuffers_ has entries, so a push
// that is not recorded there would never be popped.
UploadBufferPool& DrawList::uniformPool(ql3dRenderEncoder& encoder) {
    if (!uniforms_) uniforms_ = createUploadBufferPool(device_, 64 * kListUniformStride, 4);
    const auto& commands = encoder.commandBuffer();
    bool pushed = false;
    for (const auto& c : uniformCommandBuffers_) pushed = pushed || c == commands;
    if (!pushed && commands) {
        uniforms_->pushCommandBuffer(commands);
        uniformCommandBuffers_.push_back(commands);
    }
    return *uniforms_;
}

// Gives null until a deformed result is marked valid and has a buffer, and bindItemState then
// binds no skinned stream. The pointer leads to a member of this skin that the next call refills,
// so it must not outlive the skin or be kept as a snapshot.
const MeshStream* DrawSkin::skinnedStream() const {
    if (!cpuResultValid || outputBuffer == nullptr) return nullptr;
    stream_.buffer = outputBuffer;
    stream_.offset = outputOffset;
    return &stream_;
}

// Packs the first eight bytes with extra[0] lowest: bytes 1 and 2 followed by zeros give 0x0201 =
// 513. The loop runs down from 7 because each step shifts the bytes taken so far upwards, which
// also makes the result independent of the machine's byte order.
int64_t DrawItem::extraKey() const {
    uint64_t key = 0;
    for (int i = 7; i >= 0; --i) key = (key << 8) | extra[static_cast<size_t>(i)];
    return static_cast<int64_t>(key);
}

// Takes the bytes from index 8 on; extra may hold at most 24 bytes for them to fit into these 16.
std::array<uint8_t, 16> DrawItem::extraData() const {
    std::array<uint8_t, 16> data{};
    std::copy(extra.begin() + 8, extra.end(), data.begin());
    return data;
}

// Brings the encoder to the state that one item, or a run beginning with it, needs. It returns no
// status: callers look at lastPipeline_ to learn whether a draw is possible and at instanceLayout_
// to learn how instance data has to be passed. instanceCount is the length of the run, or 1 for a
// single item.
void DrawList::bindItemState(ql3dRenderEncoder& encoder, const DrawItem& item, Material* overrideMaterial,
                             int textureBindMode, int depthMode, uint32_t instanceCount) {
    if (item.mesh == nullptr) return;
    const MeshStream* stream = item.secondaryStream.get();
    // A skinned part without a stream of its own draws from its deformed vertices once a result is in the
    // skinning's buffer: bound as the second stream, read through the mesh's second-stream layout when the
    // mesh declares one.
    bool skinnedLayout = false;
    if (stream == nullptr && item.skin != nullptr) {
        if (const MeshStream* skinned = item.skin->skinnedStream()) {
            stream = skinned;
            skinnedLayout = !item.mesh->secondaryLayout().attributes.empty();
            ++counts_.skinnedDraws;
        }
    }
    const bool secondLayout = item.secondaryStream != nullptr || skinnedLayout;
    // 1. Geometry.
    if (item.mesh != lastMesh_ || stream != lastStream_) {
        item.mesh->bindGeometry(encoder, stream);
        lastMesh_ = item.mesh;
        lastStream_ = stream;
        ++counts_.geometry;
    }
    // 2-4. Material, variant, layout, cull mode.
    Material* material = overrideMaterial != nullptr ? overrideMaterial : item.material;
    if (material == nullptr) return;
    // Runs of two or more take variant 2 whatever their layout. A second-stream layout takes 1
    // only while the optional GPU path is on, and the rest take 0. With the path off, a single
    // item with a second stream therefore uses variant 0 but still the second layout.
    const int32_t variant = instanceCount > 1 ? 2 : !secondLayout ? 0 : (optionalGpuPathEnabled() ? 1 : 0);
    const VertexLayout& layout = secondLayout ? item.mesh->secondaryLayout() : item.mesh->baseLayout();
    // Mirroring turns the triangles' winding round, so mirrored items need the opposite cull mode,
    // 1 in place of 2, to lose the same side. A pass that culls nothing uses 0 for both.
    const int32_t cull = !pass_.cullFaces ? 0 : item.mirrored ? 1 : 2;
    pipelineParams_.colourWriteMask = pass_.colourWriteMask;
    // The list's override params stand for every item's own; the material chooses its pipeline state by them.
    DrawParams* params = overrideParams_ != nullptr ? overrideParams_ : item.params;
    // Has to stay ahead of flags(), pipelineDesc and applyPipeline, which may answer by the
    // parameters handed over here.
    material->takeDraw(params);
    // A faded item's own material is drawn alpha-blended, depth unwritten.
    const bool faded = item.faded && overrideMaterial == nullptr;
    const uint32_t flagsWord = faded ? kFadedFlagsWord : material->flags();
    // 5. Pipeline.
    bool pipelineChanged = false;
    if (material->hasDirectPipeline()) {
        pipelineParams_.variant = variant;
        // An override is asked for its own description, because the ones stored in the item go
        // with the item's material. Without an override the stored description for this variant is
        // used, and a null entry falls back to pipelineDesc.
        const PipelineDescription* description =
            overrideMaterial != nullptr ? overrideMaterial->pipelineDesc(pipelineParams_)
            : item.pipelineDescs[static_cast<size_t>(variant)] != nullptr ? item.pipelineDescs[static_cast<size_t>(variant)]
                                                                         : material->pipelineDesc(pipelineParams_);
        if (material != lastMaterial_) {
            material->bindResources(encoder);
            lastMaterial_ = material;
        }
        // A null lastPipeline_ fails this test, so an item that follows a failed one asks for its
        // pipeline again. haveLayout_ guards lastLayout_, which means nothing before the first
        // choice of a pass.
        const bool same = lastPipeline_ && description == lastDescription_ && haveLayout_ &&
                          sameLayout(layout, lastLayout_) && cull == lastCull_ && flagsWord == lastFlags_;
        if (!same) {
            pipelineParams_.cullMode = cull;
            auto pipeline = material->pipelineState(encoder, pipelineParams_, layout, description, flagsWord,
                                                    instanceLayout_);
            // A missing pipeline leaves the encoder's earlier one in place; the null stored in
            // lastPipeline_ is what keeps the callers from drawing this item with it.
            if (pipeline) encoder.setPipelineState(pipeline);
            lastPipeline_ = std::move(pipeline);
            lastLayout_ = layout;
            haveLayout_ = true;
            lastCull_ = cull;
            lastDescription_ = description;
            lastFlags_ = flagsWord;
            pipelineChanged = true;
            ++counts_.pipelines;
        }
    } else {
        // There is no description to compare on this path, so the material's address, the variant
        // and the item's instance flags take its place.
        const bool same = lastPipeline_ && material == lastMaterial_ && item.instanceFlags == lastInstanceFlags_ &&
                          haveLayout_ && sameLayout(layout, lastLayout_) && cull == lastCull_ && variant == lastVariant_;
        if (!same) {
            pipelineParams_.cullMode = cull;
            pipelineParams_.variant = variant;
            auto pipeline = material->applyPipeline(item.instance.colour.data(), uniformPool(encoder), pipelineParams_,
                                                    layout, instanceLayout_);
            pipelineChanged = pipeline != lastPipeline_;
            if (pipelineChanged) ++counts_.pipelines;
            lastPipeline_ = std::move(pipeline);
            lastLayout_ = layout;
            haveLayout_ = true;
            lastCull_ = cull;
            lastVariant_ = variant;
            // Cleared so that a direct material coming next does not match a description left from
            // before this item and skip setting its pipeline.
            lastDescription_ = nullptr;
            lastMaterial_ = material;
            lastInstanceFlags_ = item.instanceFlags;
        }
    }
    // 6. Texture slot 5: the item's own material's texture, or the list's default.
    if (textureBindMode == 1) {
        // The item's own material supplies the texture even under an override, so a replacement
        // program can still sample what the item shows. With neither a texture nor a default, slot
        // 5 keeps its last binding.
        const Material* own = item.material != nullptr ? item.material : material;
        auto texture = own->texture();
        if (!texture) texture = defaultTexture_;
        if (texture) encoder.setFragmentTexture(texture, 5);
    }
    // 7. Parameters.
    if (params != nullptr && params->bindsItself()) {
        // Parameters are recognised by address. If an object that binds itself is changed between
        // two items that share it, it is not bound again here; in the other branch a changed
        // pipeline or needsRebind brings a new binding.
        if (params != lastParams_) {
            params->bind(encoder);
            lastParams_ = params;
            ++counts_.params;
        }
    } else if (pipelineChanged || params != lastParams_ || (params != nullptr && params->needsRebind(*material))) {
        material->bindParams(params, uniformPool(encoder), pipelineParams_, encoder);
        lastParams_ = params;
        ++counts_.params;
    }
    // 8. The item's binding.
    if (item.binding != nullptr && item.binding != lastBinding_) {
        item.binding->bind(encoder);
        lastBinding_ = item.binding;
    }
    // 9. Depth.
    if (depthMode == 1) {
        // Mode 1 decides depth writing per item by the low 25 bits of the flags word: 1 leaves
        // depth unwritten, other values write it. For instance 0x02000001 masks to 1 and leaves it
        // unwritten. The copy keeps key_ as the pass set it.
        DepthStencilKey key = key_;
        key.depthWrite = (flagsWord & 0x1FFFFFFu) != 1;
        setDepthStencil(encoder, key);
    } else if (faded != fadedDepth_) {
        // A list that writes depth for all its items leaves it unwritten under a faded one.
        DepthStencilKey key = key_;
        // The change is made to a copy, so the next unfaded item gets the list's own depth write
        // back. The encoder is touched only where faded and unfaded items meet.
        if (faded) key.depthWrite = false;
        setDepthStencil(encoder, key);
        fadedDepth_ = faded;
    }
}

// With manageDepthStencil off, the encoder keeps the depth and stencil state it already has,
// reference included. A state that could not be made likewise changes nothing.
void DrawList::setDepthStencil(ql3dRenderEncoder& encoder, const DepthStencilKey& key) {
    if (!pass_.manageDepthStencil) return;
    const auto state = depthStencilState(key);
    if (!state) return;
    encoder.setDepthStencilState(state);
    ++counts_.depthStencil;
    if (key.stencilEnabled) encoder.setStencilReference(pass_.stencilReference, pass_.stencilReference);
}

// Asks the device once for each distinct key and keeps the answer, null included, so a failed
// creation is not repeated at every item.
std::shared_ptr<DepthStencilState> DrawList::depthStencilState(const DepthStencilKey& key) {
    for (const auto& [cached, state] : depthStencilCache_) {
        if (cached.equals(key)) return state;
    }
    DepthStencilDesc desc;
    desc.depthWriteEnabled = key.depthWrite;
    // With the test off the compare function is 7 whatever the key says, so two such keys that
    // differ only in depthCompare get equal descriptions under separate entries.
    desc.depthCompare = key.depthTest ? key.depthCompare : 7;
    desc.stencilEnabled = key.stencilEnabled;
    desc.front = desc.back = key.face;
    auto state = device_ ? device_->createDepthStencilState(desc) : nullptr;
    depthStencilCache_.emplace_back(key, state);
    return state;
}

// Returns a pool with room for the bytes asked for, or null when none could be made. It grows by
// replacement: after a 4096-byte pool, a request for 8192 makes a new one while 2048 reuses the
// old. Before a pool is dropped it is popped once per push, and the record of pushes is emptied so
// that the current command buffer is pushed on the new pool.
const std::shared_ptr<UploadBufferPool>& DrawList::instanceBuffer(uint32_t bytes,
                                                                  const std::shared_ptr<CommandBuffer>& commandBuffer) {
    if (instancePool_ && instanceCapacity_ < bytes) {
        for (size_t i = 0; i < instanceCommandBuffers_.size(); ++i) instancePool_->popCommandBuffer();
        instanceCommandBuffers_.clear();
        instancePool_.reset();
    }
    if (!instancePool_) {
        instancePool_ = createUploadBufferPool(device_, bytes, 1);
        instanceCapacity_ = bytes;
    }
    bool pushed = false;
    for (const auto& c : instanceCommandBuffers_) pushed = pushed || c == commandBuffer;
    if (!pushed && commandBuffer && instancePool_) {
        instancePool_->pushCommandBuffer(commandBuffer);
        instanceCommandBuffers_.push_back(commandBuffer);
    }
    return instancePool_;
}

// Ends the current use of both pools, the uniforms as well as the instances, with one pop per
// push. The pools themselves stay for later draws. Emptying the two records is what makes the next
// use push its command buffer again, even when it is the same one.
void DrawList::releaseInstanceBuffer() {
    if (instancePool_) {
        for (size_t i = 0; i < instanceCommandBuffers_.size(); ++i) instancePool_->popCommandBuffer();
    }
    instanceCommandBuffers_.clear();
    if (uniforms_) {
        for (size_t i = 0; i < uniformCommandBuffers_.size(); ++i) uniforms_->popCommandBuffer();
    }
    uniformCommandBuffers_.clear();
}

// Writes one instance at the offsets given by the pipeline's layout. A field with a negative
// offset, or one that would run past the stride, is left out so that the neighbouring record stays
// intact: with stride 64, 16 bytes at offset 48 fit and at 52 they do not. Bytes that belong to no
// field are not written.
void writeInstanceRecord(uint8_t* record, const InstanceLayout& l, const InstanceData& instance) {
    auto fits = [&](int32_t offset, size_t size) {
        return offset >= 0 && l.stride > 0 && static_cast<uint64_t>(offset) + size <= static_cast<uint64_t>(l.stride);
    };
    const auto& m = instance.matrix;
    const int32_t rows[3] = {l.row0Offset, l.row1Offset, l.row2Offset};
    for (size_t k = 0; k < 3; ++k) {
        if (!fits(rows[k], 16)) continue;
        // The matrix is stored by columns, so row k gathers every fourth value from k on: row 1 is
        // m[1], m[5], m[9], m[13]. The fourth row is not sent.
        const float row[4] = {m[k], m[4 + k], m[8 + k], m[12 + k]};
        writeFloats(record + rows[k], row, 4);
    }
    if (fits(l.colourOffset, 16)) {
        const auto& c = instance.colour;
        // Colour bytes become fractions: 255 gives 1.0 and 51 gives 0.2.
        const float colour[4] = {c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, c[3] / 255.0f};
        writeFloats(record + l.colourOffset, colour, 4);
    }
    if (fits(l.secondColourOffset, 16)) {
        const auto& c = instance.secondColour;
        const float colour[4] = {c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, 0.0f};
        writeFloats(record + l.secondColourOffset, colour, 4);
    }
}

// Packs the records of n items back to back into one allocation and returns where it lies. An
// empty result means that nothing was written.
UploadAllocation::Result DrawList::writeInstanceData(ql3dRenderEncoder& encoder, const DrawItem* items, size_t n) {
    const InstanceLayout& l = instanceLayout_;
    if (items == nullptr || n == 0 || l.stride <= 0 || n > (1u << 20)) return {};
    // Multiplied in 64 bits and capped before narrowing to 32: 1048576 records of 64 bytes come to
    // exactly 64 MiB and pass, while at a stride of 80 at most 838860 do.
    const uint64_t total = static_cast<uint64_t>(l.stride) * n;
    if (total > (64u << 20)) return {};
    const uint32_t bytes = static_cast<uint32_t>(total);
    const auto& pool = instanceBuffer(bytes, encoder.commandBuffer());
    if (!pool) return {};
    UploadAllocation range = pool->allocate(bytes);
    if (!range.valid()) return {};
    uint8_t* base = range.cursor();
    for (size_t i = 0; i < n; ++i) writeInstanceRecord(base + i * static_cast<size_t>(l.stride), l, items[i].instance);
    range.advance(static_cast<int32_t>(bytes));
    return range.finish();
}

// Draws one part and tells whether a draw was encoded. In a mesh with draw ranges partIndex picks
// an indexed range; without ranges it picks a span of vertices from parts(). An index past the
// end, an empty part or zero instances gives false, which keeps such items out of the callers'
// draw counts.
bool DrawList::drawPart(ql3dRenderEncoder& encoder, const DrawItem& item, uint32_t instances) {
    const Mesh* mesh = item.mesh;
    if (mesh == nullptr || item.partIndex < 0 || instances == 0) return false;
    const auto index = static_cast<size_t>(item.partIndex);
    const auto& ranges = mesh->drawRanges();
    if (!ranges.empty()) {
        if (index >= ranges.size() || !mesh->indexBuffer()) return false;
        // With both lists overridden, one draw of the merged ranges stands for the whole mesh.
        const MeshDrawRange& range =
            firstOverride_ != nullptr && secondOverride_ != nullptr && mesh->mergedRange() != nullptr ? *mesh->mergedRange()
                                                                                                    : ranges[index];
        if (range.indexCount == 0) return false;
        encoder.drawIndexed(kListTriangles, range.indexCount, mesh->indices32() ? 1 : 0, mesh->indexBuffer(),
                            range.byteOffset, instances);
        return true;
    }
    if (index >= mesh->parts().size()) return false;
    const MeshDrawPart& part = mesh->parts()[index];
    if (part.vertexCount == 0) return false;
    encoder.draw(kListTriangles, part.firstVertex, part.vertexCount, instances);
    return true;
}

// Draws only the first list, item by item, without runs, overrides or a custom submitter, under
// the settings already in pass_. The items stay in the list afterwards, unlike with the flush
// methods.
uint32_t DrawList::submit(ql3dRenderEncoder& encoder) {
    uint32_t draws = 0;
    resetBoundState();
    for (const DrawItem& item : items_) {
        if (item.mesh == nullptr || item.partIndex < 0) continue;
        const auto index = static_cast<size_t>(item.partIndex);
        const bool indexed = !item.mesh->drawRanges().empty();
        if (index >= (indexed ? item.mesh->drawRanges().size() : item.mesh->parts().size())) continue;
        bindItemState(encoder, item, nullptr, 0, 1, 1);
        if (!lastPipeline_) continue;
        Material* material = item.material;
        if (material != nullptr) material->beforeDraw(encoder);
        const bool drawn = drawPart(encoder, item, 1);
        if (material != nullptr) material->afterDraw(encoder);
        if (drawn) ++draws;
    }
    releaseInstanceBuffer();
    return draws;
}

// Sorts ascending by sortKey, with sortKey2 breaking ties in the state and texture modes; an
// unknown mode leaves the order alone. Items equal in the keys compared may come out in either
// order, since std::sort is not stable.
void sortDrawItems(std::vector<DrawItem>& items, uint32_t mode) {
    const bool twoKeys = mode == kSortByState || mode == kSortByTexture;
    if (!twoKeys && mode != kSortByDepth && mode != kSortByOrder) return;
    // The keys are sorted with the items' indices, then the items moved once into that order: an item is
    // large, and moving each one many times cost three times the bare keys' sort.
    struct Entry {
        int64_t key, key2;
        uint32_t index;
    };
    thread_local std::vector<Entry> entries;
    thread_local std::vector<DrawItem> sorted;
    entries.clear();
    for (size_t i = 0; i < items.size(); ++i) {
        entries.push_back({items[i].sortKey, twoKeys ? items[i].sortKey2 : 0, static_cast<uint32_t>(i)});
    }
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.key != b.key ? a.key < b.key : a.key2 < b.key2; });
    sorted.clear();
    sorted.reserve(items.size());
    for (const Entry& e : entries) sorted.push_back(std::move(items[e.index]));
    // The swap hands the sorted items to the caller and leaves the moved-from ones in the scratch
    // vector. Clearing destroys those but keeps the memory for this thread's next sort.
    items.swap(sorted);
    sorted.clear();
}

// Sorts the faded items by depthKey among the places they already hold and leaves the others where
// they are. Faded keys 5 and 2 on either side of an unfaded item become 2, the unfaded item, 5.
// The sort is stable, so equal depths keep the order they came in.
void orderFadedItemsByDepth(std::vector<DrawItem>& items) {
    thread_local std::vector<uint32_t> places;
    thread_local std::vector<DrawItem> faded;
    places.clear();
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].faded) places.push_back(static_cast<uint32_t>(i));
    }
    if (places.size() < 2) return;
    faded.clear();
    faded.reserve(places.size());
    for (const uint32_t place : places) faded.push_back(std::move(items[place]));
    std::stable_sort(faded.begin(), faded.end(),
                     [](const DrawItem& a, const DrawItem& b) { return a.depthKey < b.depthKey; });
    for (size_t k = 0; k < places.size(); ++k) items[places[k]] = std::move(faded[k]);
    faded.clear();
}

// The depth ordering has to come second, because sortDrawItems would undo it.
void DrawList::sortSecond() {
    sortDrawItems(secondItems_, secondSortMode_);
    orderFadedItemsByDepth(secondItems_);
}

// Turns a depth into a key that falls as z rises, so an ascending sort puts the largest z first.
// It relies on IEEE floats of one sign being ordered like their bits: 2.0 gives -1073741824 and
// comes before 1.0 with -1065353216, while -1.0 gives +1065353216 and comes after both. Positive
// and negative zero both give 0.
int64_t depthSortKey(float z) {
    int32_t bits = 0;
    std::memcpy(&bits, &z, sizeof bits);
    if (bits >= 0) return -static_cast<int64_t>(bits);
    return static_cast<int64_t>(bits & 0x7FFFFFFF);
}

// Bit 0 is set when the colour differs from opaque white, bit 1 when one of the second colour's
// first three bytes is not zero. Colour 255, 255, 255, 128 with second colour 0, 0, 10 gives 3.
uint8_t instanceFlagsOf(const InstanceData& instance) {
    const auto& c = instance.colour;
    const auto& s = instance.secondColour;
    const bool tinted = c[0] != 255 || c[1] != 255 || c[2] != 255 || c[3] != 255;
    const bool added = s[0] != 0 || s[1] != 0 || s[2] != 0;
    return static_cast<uint8_t>((tinted ? 1u : 0u) | (added ? 2u : 0u));
}

// Adds a copy of the item to one of the lists; false means it was not taken. The copy points at
// the same mesh and material, which have to live until the list is drawn. With passMask 0x4 a
// material mask of 0x6 is taken and 0x1 refused. A faded item goes to the second list even if its
// material is opaque, because it is drawn blended.
bool DrawList::queue(const DrawItem& item) {
    if (item.material == nullptr) return false;
    const uint32_t mask = item.material->passMask();
    // A material that names no passes is drawn in every one.
    if (mask != 0 && (mask & passMask) == 0) return false;
    (item.material->isOpaque() && !item.faded ? items_ : secondItems_).push_back(item);
    return true;
}

// pass_ is stored first because setDepthStencil reads from it whether to manage the state and
// which stencil reference to set. The viewport's rectangle is read back and set again unchanged;
// only its depth range is replaced.
void DrawList::beginPass(ql3dRenderEncoder& encoder, const DrawPassDesc& pass) {
    pass_ = pass;
    resetBoundState();
    pipelineParams_ = PipelineParams{};
    pipelineParams_.cullMode = pass.cullFaces ? 2 : 0;
    pipelineParams_.colourWriteMask = pass.colourWriteMask;
    key_.depthWrite = pass.depthWrite;
    key_.depthTest = pass.depthTest;
    key_.stencilEnabled = pass.stencilEnabled;
    key_.face = pass.face;
    key_.depthCompare = pass.depthCompare;
    setDepthStencil(encoder, key_);
    float viewport[6] = {};
    encoder.getViewport(viewport);
    encoder.setViewport(viewport[0], viewport[1], viewport[2], viewport[3], pass.depthNear, pass.depthFar);
}

// Uses the layout left by the last pipeline choice, so it has to follow bindItemState.
void DrawList::bindInstances(ql3dRenderEncoder& encoder, const DrawItem* items, size_t n) {
    if (instanceLayout_.stride < 1) return;
    const auto written = writeInstanceData(encoder, items, n);
    if (written.buffer && instanceLayout_.bufferIndex >= 0) {
        encoder.setVertexBuffer(written.buffer, written.offset, static_cast<uint32_t>(instanceLayout_.bufferIndex));
    }
}

uint32_t DrawList::submitItem(ql3dRenderEncoder& encoder, const DrawItem& item, Material* overrideMaterial,
                              int textureBindMode, int depthMode) {
    if (item.mesh == nullptr) return 0;
    bindItemState(encoder, item, overrideMaterial, textureBindMode, depthMode, 1);
    Material* material = overrideMaterial != nullptr ? overrideMaterial : item.material;
    // bindItemState returns early for an item without a material and leaves lastPipeline_ as the
    // item before set it, so the pipeline alone cannot tell whether this item may be drawn.
    if (material == nullptr || !lastPipeline_) return 0;
    // A pipeline with instance attributes reads even a single item's data from the instance
    // buffer, as one record. The others get it through uploadDrawData, between binding the state
    // and drawing.
    if (instanceLayout_.enabled) {
        bindInstances(encoder, &item, 1);
        return drawPart(encoder, item, 1) ? 1 : 0;
    }
    material->uploadDrawData(item.instance, uniformPool(encoder), pipelineParams_, encoder);
    material->beforeDraw(encoder);
    const bool drawn = drawPart(encoder, item, 1);
    material->afterDraw(encoder);
    return drawn ? 1 : 0;
}

// Draws items that drawListSameRun finds equal, binding state once from the first. If the chosen
// pipeline takes instance data, the whole run is one draw and the result is 1; otherwise each item
// uploads its data and is drawn by itself, so five items can return 5.
uint32_t DrawList::submitRun(ql3dRenderEncoder& encoder, const DrawItem* items, size_t count, Material* overrideMaterial,
                             int textureBindMode, int depthMode) {
    if (items == nullptr || count == 0 || items[0].mesh == nullptr) return 0;
    const auto n = static_cast<uint32_t>(std::min<size_t>(count, UINT32_MAX));
    bindItemState(encoder, items[0], overrideMaterial, textureBindMode, depthMode, n);
    if (!lastPipeline_) return 0;
    if (instanceLayout_.enabled) {
        bindInstances(encoder, items, count);
        if (!drawPart(encoder, items[0], n)) return 0;
        ++counts_.instancedDraws;
        counts_.instances += n;
        return 1;
    }
    uint32_t draws = 0;
    for (size_t i = 0; i < count; ++i) {
        Material* material = overrideMaterial != nullptr ? overrideMaterial : items[i].material;
        if (material == nullptr) continue;
        material->uploadDrawData(items[i].instance, uniformPool(encoder), pipelineParams_, encoder);
        if (drawPart(encoder, items[i], 1)) ++draws;
        material->afterDraw(encoder);
    }
    return draws;
}

namespace {

// Whether two items can be drawn as instances of one draw: the same geometry and part, colour kind,
// material, parameters, binding and winding (instance data and sort fields may differ).
bool drawListSameRun(const DrawItem& a, const DrawItem& b) {
    // Pointers are compared by address: two parameter objects with equal contents still end a run.
    return a.mesh == b.mesh && a.secondaryStream == b.secondaryStream && a.skin == b.skin && a.partIndex == b.partIndex &&
           a.instanceFlags == b.instanceFlags && a.material == b.material && a.params == b.params &&
           a.binding == b.binding && a.mirrored == b.mirrored && a.faded == b.faded;
}

} // namespace

namespace {

constexpr size_t kDebugTextLimit = 64 * 1024;

struct DebugRecord {
    uint32_t thread = 0;
    const DrawList* list = nullptr;
    std::string text;
    uint32_t counter = 0; // cleared by every label; nothing counts into it yet
};

// Shared by all threads. The atomics are read without the lock, while the records and their texts
// are touched only with the mutex held.
struct DebugStats {
    std::atomic<bool> on{false};
    std::atomic<uint64_t> draws{0};
    std::mutex mutex;
    std::unordered_map<uint32_t, DebugRecord> records;
};

DebugStats& debugStats() {
    static DebugStats* stats = new DebugStats; // outlives every thread that may still record at exit
    return *stats;
}

// Numbers a thread at its first use. A number is not given out again when its thread ends, so the
// record of a finished thread stays in the map under its own key.
uint32_t debugThreadIndex() {
    static std::atomic<uint32_t> next{0};
    thread_local const uint32_t index = next.fetch_add(1, std::memory_order_relaxed);
    return index;
}

std::string debugRunKeyChanges(const DrawItem& a, const DrawItem& b) {
    std::string words = "run ends:";
    if (a.mesh != b.mesh || a.secondaryStream != b.secondaryStream || a.skin != b.skin || a.partIndex != b.partIndex)
        words += " geometry";
    if (a.instanceFlags != b.instanceFlags) words += " instance-flags";
    if (a.material != b.material) words += " material";
    if (a.params != b.params) words += " params";
    if (a.binding != b.binding) words += " binding";
    if (a.mirrored != b.mirrored) words += " mirroring";
    return words;
}

// Describes a run, or a single item when length is 1. The text is cut off at 199 characters to fit
// the buffer.
std::string debugRunText(const DrawItem& item, const Material* overrideMaterial, size_t length) {
    const Material* material = overrideMaterial != nullptr ? overrideMaterial : item.material;
    char text[200];
    std::snprintf(text, sizeof text, "%s mesh #%llu stream %s part %d material #%llu x%zu", length > 1 ? "run" : "item",
                  static_cast<unsigned long long>(item.mesh != nullptr ? item.mesh->drawSerial() : 0),
                  item.secondaryStream != nullptr ? "second" : "own", static_cast<int>(item.partIndex),
                  static_cast<unsigned long long>(material != nullptr ? material->drawSerial() : 0), length);
    return text;
}

} // namespace

void setDrawListDebugStats(bool on) { debugStats().on.store(on, std::memory_order_relaxed); }
bool drawListDebugStats() { return debugStats().on.load(std::memory_order_relaxed); }
uint64_t drawListDebugDrawCount() { return debugStats().draws.load(std::memory_order_relaxed); }

// Appends a line to the calling thread's text, which gathers over flushes until a different list
// labels from the same thread and starts it afresh. A label that would take the text past 65536
// bytes is dropped whole, while a shorter one coming later may still fit.
void setDebugLabel(const DrawList* list, const std::string& text) {
    DebugStats& stats = debugStats();
    const uint32_t thread = debugThreadIndex();
    std::lock_guard<std::mutex> lock(stats.mutex);
    DebugRecord& record = stats.records[thread];
    if (record.list != list) record.text.clear();
    record.thread = thread;
    record.list = list;
    record.counter = 0;
    if (record.text.size() + text.size() + 1 <= kDebugTextLimit) {
        if (!record.text.empty()) record.text += '\n';
        record.text += text;
    }
}

// Looks up the calling thread's record only, so it has to be called on the thread that submitted
// the list. Without a record the text is empty and *list becomes null.
std::string drawListDebugLabel(const DrawList** list) {
    DebugStats& stats = debugStats();
    const uint32_t thread = debugThreadIndex();
    std::lock_guard<std::mutex> lock(stats.mutex);
    const auto found = stats.records.find(thread);
    if (list != nullptr) *list = found != stats.records.end() ? found->second.list : nullptr;
    return found != stats.records.end() ? found->second.text : std::string();
}

// Draws the items in order, cut into runs. Depth mode 0 writes depth for the list, 2 leaves it
// unwritten, and 1 leaves the choice to bindItemState, item by item. A custom submitter takes over
// the drawing, and the result is then 0 whatever it drew.
uint32_t DrawList::submitItems(ql3dRenderEncoder& encoder, std::vector<DrawItem>& items, int depthMode,
                               Material* overrideMaterial, int textureBindMode, int32_t mergeThreshold,
                               DrawListCustomSubmitter* customSubmitter) {
    if (depthMode == 0 || depthMode == 2) {
        key_.depthWrite = depthMode == 0;
        setDepthStencil(encoder, key_);
        // The encoder has just been given the list's plain key, so no faded item's depth state is
        // in force.
        fadedDepth_ = false;
    }
    if (customSubmitter != nullptr) {
        customSubmitter->submit(*this, encoder, items, overrideMaterial, textureBindMode, depthMode);
        return 0;
    }
    uint32_t draws = 0;
    const size_t count = items.size();
    const bool stats = drawListDebugStats();
    size_t runs = 0, meshChanges = 0;
    if (stats) setDebugLabel(this, "items " + std::to_string(count));
    // Only neighbours are joined, so the order of the list decides how much is merged: A A B A
    // makes runs of 2, 1 and 1, while A A A B makes 3 and 1.
    for (size_t f = 0; f < count;) {
        size_t l = f + 1;
        while (l < count && drawListSameRun(items[f], items[l])) ++l;
        // A run is merged only when it is longer than the threshold: with 4, five items merge and
        // four do not. A threshold of 0 sends even single items through submitRun, and a negative
        // one turns merging off.
        const bool instanced = mergeThreshold >= 0 && l - f > static_cast<size_t>(mergeThreshold);
        if (stats) {
            if (f > 0) {
                setDebugLabel(this, debugRunKeyChanges(items[f - 1], items[f]));
                if (items[f - 1].mesh != items[f].mesh) ++meshChanges;
            }
            if (instanced) {
                setDebugLabel(this, debugRunText(items[f], overrideMaterial, l - f));
            } else {
                for (size_t i = f; i < l; ++i) setDebugLabel(this, debugRunText(items[i], overrideMaterial, 1));
            }
            ++runs;
        }
        if (instanced) {
            draws += submitRun(encoder, items.data() + f, l - f, overrideMaterial, textureBindMode, depthMode);
        } else {
            for (size_t i = f; i < l; ++i) draws += submitItem(encoder, items[i], overrideMaterial, textureBindMode, depthMode);
        }
        f = l;
    }
    if (stats) {
        // The shared counter grows by runs, merged or not, so it can differ from the number of
        // draws returned.
        debugStats().draws.fetch_add(runs, std::memory_order_relaxed);
        // For A A B A, 3 runs over 4 items save 25.0%. The check on count avoids dividing by zero
        // for an empty list.
        const double saved = count > 0 ? (1.0 - static_cast<double>(runs) / static_cast<double>(count)) * 100.0 : 0.0;
        char summary[120];
        std::snprintf(summary, sizeof summary, "runs %zu saved %.1f%% mesh changes %zu", runs, saved, meshChanges);
        setDebugLabel(this, summary);
    }
    return draws;
}

// Draws one list in a pass of its own and empties it. A custom submitter is called even with
// nothing queued; with neither items nor submitter the encoder is left untouched.
uint32_t DrawList::flushList(ql3dRenderEncoder& encoder, const DrawPassDesc& pass, bool first) {
    auto& items = first ? items_ : secondItems_;
    DrawListCustomSubmitter* custom = first ? firstCustom_ : secondCustom_;
    if (items.empty() && custom == nullptr) return 0;
    beginPass(encoder, pass);
    const uint32_t draws =
        first ? submitItems(encoder, items, firstDepthMode_, firstOverride_, firstTextureBind_, firstThreshold_, custom)
              : submitItems(encoder, items, secondDepthMode_, secondOverride_, secondTextureBind_, secondThreshold_, custom);
    items.clear();
    endPass();
    return draws;
}

uint32_t DrawList::flushFirstList(ql3dRenderEncoder& encoder, const DrawPassDesc& pass) { return flushList(encoder, pass, true); }
uint32_t DrawList::flushSecondList(ql3dRenderEncoder& encoder, const DrawPassDesc& pass) { return flushList(encoder, pass, false); }

// Draws both lists within one pass, so what the first list bound still counts as bound when the
// second begins.
uint32_t DrawList::flush(ql3dRenderEncoder& encoder, const DrawPassDesc& pass) {
    if (items_.empty() && secondItems_.empty() && firstCustom_ == nullptr && secondCustom_ == nullptr) return 0;
    beginPass(encoder, pass);
    const uint32_t draws = submitLists(encoder, nullptr, nullptr);
    endPass();
    return draws;
}

// Expects a pass already begun, since it works on the pass_ and key_ that beginPass sets, and
// leaves ending it to the caller. With a pre-pass material a list is submitted twice, so an item
// drawn singly both times adds 2 to the result.
uint32_t DrawList::submitLists(ql3dRenderEncoder& encoder, Material* prePassFirst, Material* prePassSecond) {
    uint32_t draws = 0;
    for (int which = 0; which < 2; ++which) {
        const bool first = which == 0;
        auto& items = first ? items_ : secondItems_;
        DrawListCustomSubmitter* custom = first ? firstCustom_ : secondCustom_;
        if (items.empty() && custom == nullptr) continue;
        Material* prePass = first ? prePassFirst : prePassSecond;
        if (prePass != nullptr) {
            // The pre-pass writes depth (mode 0) but no colour, and bypasses the custom submitter.
            // The items must stay queued until the second submission below has used them.
            pass_.colourWriteMask = 0;
            draws += submitItems(encoder, items, 0, prePass, 0, first ? firstThreshold_ : secondThreshold_, nullptr);
            // Changing key_ does not reach the encoder by itself; the submitItems call below sends
            // it, at once in depth modes 0 and 2 and with each item in mode 1.
            key_.depthCompare = 3;
            pass_.colourWriteMask = 255;
        }
        draws += first ? submitItems(encoder, items, firstDepthMode_, firstOverride_, firstTextureBind_, firstThreshold_, custom)
                       : submitItems(encoder, items, secondDepthMode_, secondOverride_, secondTextureBind_, secondThreshold_, custom);
        items.clear();
        if (prePass != nullptr) key_.depthCompare = 1;
    }
    return draws;
}

} // namespace ql
