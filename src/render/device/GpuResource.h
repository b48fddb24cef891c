#pragma once

#include <array>
#include <atomic>
#include <map>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/MappedBuffer.h"
#include "render/device/RenderTypes.h"
#include "render/device/ShaderTypes.h"

// The base of every object a render device makes for the GPU, the kinds of such objects, and the device's
// registry of live objects (weak references, one list per kind).

namespace ql {

class ql3dContext;
class ShaderLibrary;
class SpirvVariantLibrary;

enum class GpuResourceKind : uint32_t {
    kDepthStencilState = 0,
    kRenderPipelineState = 1,
    kBuffer = 2,
    kTexture = 3,
    kShaderFunction = 4,
    kShaderLibrary = 5,
    kPassDescription = 6,
    kFramebuffer = 7,
    kFence = 8,
    kSamplerState = 9,
};
constexpr int kGpuResourceKindCount = 10;

// The back end of a device and of the objects it makes. A back end makes one class per object kind and
// takes only its own objects.
enum class GpuBackend : uint8_t { kOther = 0, kGl = 1, kNull = 2 };

// Held by shared pointers only; the device keeps weak references. Not thread-safe beyond what each
// kind states; the registry and device link may be used from any thread.
class GpuResource : public std::enable_shared_from_this<GpuResource> {
public:
    explicit GpuResource(GpuResourceKind kind) : kind_(kind) {}
    virtual ~GpuResource() = default;
    GpuResource(const GpuResource&) = delete;
    GpuResource& operator=(const GpuResource&) = delete;

    virtual void setLabel(const char* text) { label_ = text != nullptr ? text : ""; }
    // Gives up the native object (none on the null device). After the call the object holds no native
    // object and no counted memory; it stays readable; a second call does nothing.
    virtual void releaseNative() {}
    // Runs once when the object has been attached to its device.
    virtual void onCreated() {}

    GpuResourceKind kind() const { return kind_; }
    virtual GpuBackend backend() const { return GpuBackend::kOther; }
    uint32_t registryIndex() const { return registryIndex_; }
    uint32_t contentVersion() const { return contentVersion_; }
    void bumpContentVersion() { ++contentVersion_; }
    const std::string& label() const { return label_; }
    const char* originText() const { return originText_; }
    // The creating device while it exists.
    std::shared_ptr<ql3dContext> device() const { return device_.lock(); }
    // Bit (slot - 1) is set while command buffer slot `slot` uses the object.
    std::atomic<uint64_t>& inFlightMask() { return inFlightMask_; }

    // Creation steps (see makeGpuObject).
    void setRegistration(uint32_t index, const char* origin) {
        registryIndex_ = index;
        originText_ = origin;
    }
    void attachToDevice(const std::shared_ptr<ql3dContext>& device);

private:
    GpuResourceKind kind_;
    uint32_t registryIndex_ = 0;
    uint32_t contentVersion_ = 0;
    std::string label_;
    std::weak_ptr<ql3dContext> device_;
    const char* originText_ = nullptr;
    std::atomic<uint64_t> inFlightMask_{0};
};

// Ten lists of weak references, one per kind, under one mutex. A free position (never set or expired) is
// reused by the next registration of that kind. Safe from any thread.
class GpuResourceRegistry {
public:
    // Returns the 1-based position the object takes in its kind's list.
    uint32_t add(const std::shared_ptr<GpuResource>& object);
    // The live objects of one kind, in list order.
    std::vector<std::shared_ptr<GpuResource>> live(GpuResourceKind kind) const;
    int liveCount(GpuResourceKind kind) const;
    int liveCount() const;

private:
    mutable std::mutex mutex_;
    std::array<std::vector<std::weak_ptr<GpuResource>>, kGpuResourceKindCount> lists_;
};

// ---- The kinds. Each holds the description it was made from, so that it can be read back.

class DepthStencilState : public GpuResource {
public:
    explicit DepthStencilState(const DepthStencilDesc& desc)
        : GpuResource(GpuResourceKind::kDepthStencilState), desc_(desc) {}
    const DepthStencilDesc& desc() const { return desc_; }

private:
    DepthStencilDesc desc_;
};

// One compiled shader stage. Its hash covers the name, the constants (ascending id) and the define mask,
// whatever the back end. The library that built it stores its reflection on it.
class ShaderFunction : public GpuResource, public IHashable {
public:
    using ConstantValue = ShaderConstantValue;
    using ConstantMap = ShaderConstantMap;

    explicit ShaderFunction(std::string name, ConstantMap constants = {})
        : GpuResource(GpuResourceKind::kShaderFunction), name_(std::move(name)), constants_(std::move(constants)) {}

    virtual bool isVertex() const = 0;
    virtual bool isFragment() const = 0;
    // The code the back end compiled the stage from (GLSL ES or MSL text); empty where there is none.
    virtual std::string code() const { return {}; }
    // Takes the other's name, source module and constants (a rebuilt stage moved into the cached object).
    virtual void assignFrom(const ShaderFunction& other);
    virtual uint64_t hash() const;
    uint64_t hashValue() const override { return hash(); }

    const std::string& name() const { return name_; }
    const ConstantMap& constants() const { return constants_; }
    uint64_t defineMask() const { return defineMask_; }
    void setDefineMask(uint64_t mask) { defineMask_ = mask; }

    void setReflection(std::vector<UniformBlockInfo> uniformBlocks, uint64_t defineMask,
                       std::shared_ptr<const ShaderDefineNames> defineNames, ConstantMap constants,
                       std::vector<VertexInputInfo> vertexInputs, std::vector<SampledImageBinding> textures,
                       std::vector<uint64_t> nameHashes);
    // Keeps the variant library the stage was built from; its path (when set) becomes the label.
    void setSourceModule(std::shared_ptr<SpirvVariantLibrary> module);
    void setLibrary(std::weak_ptr<ShaderLibrary> library) { library_ = std::move(library); }

    const std::vector<VertexInputInfo>& vertexInputs() const { return vertexInputs_; }
    const std::shared_ptr<const ShaderDefineNames>& defineNames() const { return defineNames_; }
    const std::shared_ptr<SpirvVariantLibrary>& sourceModule() const { return sourceModule_; }
    const std::vector<UniformBlockInfo>& uniformBlocks() const { return uniformBlocks_; }
    const std::vector<SampledImageBinding>& textures() const { return textures_; }
    std::shared_ptr<ShaderLibrary> library() const { return library_.lock(); }
    const std::vector<uint64_t>& nameHashes() const { return nameHashes_; }

private:
    std::string name_;
    ConstantMap constants_;
    uint64_t defineMask_ = 0;
    std::vector<VertexInputInfo> vertexInputs_;
    std::shared_ptr<const ShaderDefineNames> defineNames_;
    std::shared_ptr<SpirvVariantLibrary> sourceModule_;
    std::vector<UniformBlockInfo> uniformBlocks_;
    std::vector<SampledImageBinding> textures_;
    std::weak_ptr<ShaderLibrary> library_;
    std::vector<uint64_t> nameHashes_;
};

class RenderPipelineState : public GpuResource {
public:
    explicit RenderPipelineState(const RenderPipelineDesc& desc)
        : GpuResource(GpuResourceKind::kRenderPipelineState), descriptorHash_(hashPipelineDesc(desc)), desc_(desc) {}
    const RenderPipelineDesc& desc() const { return desc_; }
    uint64_t descriptorHash() const { return descriptorHash_; }
    // True when the description (for instance a shader function rebuilt in place) no longer hashes as it
    // did when the state was made or last assigned.
    bool isStale() const { return descriptorHash_ != hashPipelineDesc(desc_); }
    // Copies the other's description and hash.
    virtual void assignFrom(const RenderPipelineState& other);

private:
    uint64_t descriptorHash_;
    RenderPipelineDesc desc_;
};

// A buffer of `length` bytes. Storage codes: 0 shared, 1 managed, 2 private, 3 memoryless.
class GpuBuffer : public GpuResource {
public:
    GpuBuffer(uint64_t length, uint32_t storage, uint32_t usage)
        : GpuResource(GpuResourceKind::kBuffer), length_(length), storage_(storage), usage_(usage) {}
    uint64_t length() const { return length_; }
    uint32_t storage() const { return storage_; }
    uint32_t usage() const { return usage_; }

    // Copies the bytes into the buffer at offset: through a mapping, or for private storage through a
    // blit from a staging copy on the current device's main queue. False (reported) when offset + length
    // passes the end of the buffer.
    virtual bool upload(const MappedBuffer& data, uint64_t offset);
    // Makes the data the buffer's whole contents. Back ends that can resize a buffer (GL) take its length
    // from the data; the others upload it at offset 0 and refuse (reported) data longer than the buffer.
    virtual bool replaceContents(const MappedBuffer& data);
    // CPU access to [offset, offset + length) (length 0: to the end); access 1 read, 2 write. Null when the
    // buffer has no CPU-visible contents.
    virtual uint8_t* map(uint64_t offset, uint64_t length, uint32_t access) = 0;
    // Ends the mapping; a mapping that could write counts as a content change.
    virtual void unmap() = 0;
    // The offset alignment users respect when they place data in the buffer.
    virtual uint32_t alignment() const = 0;
    // True while the buffer's length is in its device's live buffer total.
    bool memoryCounted() const { return countedBytes_.load(std::memory_order_relaxed) != 0; }

protected:
    // Back ends with native buffers add the length to the device's live buffer total and to the frame's
    // created bytes once (when created), and take it out again once (when the native buffer goes).
    void countMemory();
    void uncountMemory();
    // For back ends that resize a buffer in place (the counted memory is left as it was counted).
    void setLength(uint64_t length) { length_ = length; }

private:
    std::atomic<uint64_t> countedBytes_{0};
    uint64_t length_;
    uint32_t storage_;
    uint32_t usage_;
};

class GpuTexture : public GpuResource {
public:
    explicit GpuTexture(const TextureDesc& desc) : GpuResource(GpuResourceKind::kTexture), desc_(desc) {
        sampler_.flag = 1;
    }
    const TextureDesc& desc() const { return desc_; }
    const SamplerDesc& samplerDesc() const { return sampler_; }
    virtual void setSamplerDesc(const SamplerDesc& sampler) { sampler_ = sampler; }
    virtual void setNativeLabel(const char* /*text*/) {}
    // Takes the other's descriptions (and, on back ends with native textures, its native texture); the
    // content version grows by one.
    virtual void assignFrom(const GpuTexture& other);
    // Replaces a width x height rectangle at (x, y) of `level` in place (glyph atlases, gradient strips):
    // rows `bytesPerRow` apart (0: tightly packed), `length` bytes readable at `data`. Uncompressed formats;
    // the rectangle, the pitch and the length are checked, and a refusal is reported and changes nothing.
    // Ordered after the command buffers already committed; the content version grows by one. Back ends
    // without in-place uploads refuse (this default).
    virtual bool replaceRegion(uint32_t level, uint32_t x, uint32_t y, uint32_t width, uint32_t height,
                               const uint8_t* data, uint64_t length, uint32_t bytesPerRow);
    // Estimated bytes: the mip chain down to the last level of at least 2 x 2 whatever mipLevels says, times
    // the slices of an array or the six faces of a cube.
    uint64_t byteSize() const;
    // 1 unless the usage has the render-target bit (0x4).
    uint32_t nonRenderTarget() const { return (desc_.usage & 0x4) != 0 ? 0 : 1; }
    // True while the texture's bytes are in its device's live texture total.
    bool memoryCounted() const { return countedBytes_.load(std::memory_order_relaxed) != 0; }

protected:
    // Back ends with native textures add byteSize() to the device's live texture total and to the frame's
    // created bytes once (when created), and take out what they added once (when the native texture goes;
    // a texture whose description changed since still takes out what it put in).
    void countMemory();
    void uncountMemory();

private:
    std::atomic<uint64_t> countedBytes_{0};
    TextureDesc desc_;
    SamplerDesc sampler_;
};

class PassDescription : public GpuResource {
public:
    explicit PassDescription(const RenderPassDesc& desc)
        : GpuResource(GpuResourceKind::kPassDescription), desc_(desc) {}
    const RenderPassDesc& desc() const { return desc_; }

private:
    RenderPassDesc desc_;
};

class ql3dFramebuffer : public GpuResource {
public:
    explicit ql3dFramebuffer(const FramebufferDesc& desc)
        : GpuResource(GpuResourceKind::kFramebuffer), desc_(desc) {}
    uint32_t width() const { return desc_.width; }
    uint32_t height() const { return desc_.height; }
    // The pixel format of colour attachment 0.
    uint32_t colorFormat() const { return desc_.colorFormat; }
    uint32_t depthFormat() const { return desc_.depthFormat; }
    uint32_t sampleCount() const { return desc_.sampleCount; }
    const FramebufferDesc& desc() const { return desc_; }
    // Colour texture `index` (0..3), or null.
    std::shared_ptr<GpuTexture> colorAttachment(uint32_t index) const {
        return index < desc_.colorTextures.size() ? desc_.colorTextures[index] : nullptr;
    }
    // The depth texture when there is one, else the stencil texture.
    std::shared_ptr<GpuTexture> depthStencilAttachment() const;
    // The clip-space correction of the back end (row-major 4 x 4); identity here.
    virtual std::array<float, 16> clipSpaceAdjust() const;
    // The render context's capability query: code kViewportFlippedQuery (2) asks whether the viewport is
    // flipped vertically. No back end here answers true for any code.
    static constexpr int32_t kViewportFlippedQuery = 2;
    virtual bool queryCapability(int32_t /*code*/) const { return false; }
    // Takes the depth texture out of the framebuffer so that a later pass can sample it, and puts it back
    // before the framebuffer draws with depth again. Nothing here: Metal and the null device sample a depth
    // texture while it stays attached; the OpenGL ES framebuffer queues the change on its GL thread.
    virtual void detachDepthTexture() {}
    virtual void attachDepthTexture() {}
    // Render targets made by size keep their flags.
    uint32_t flags() const { return flags_; }
    void setFlags(uint32_t flags) { flags_ = flags; }

protected:
    FramebufferDesc desc_;

private:
    uint32_t flags_ = 0;
};

class GpuFence : public GpuResource {
public:
    GpuFence() : GpuResource(GpuResourceKind::kFence) {}
};

class SamplerState : public GpuResource {
public:
    explicit SamplerState(const SamplerDesc& desc) : GpuResource(GpuResourceKind::kSamplerState), desc_(desc) {}
    const SamplerDesc& desc() const { return desc_; }

private:
    SamplerDesc desc_;
};

// The creation procedure every back end uses: construct the object with its shared-pointer control block,
// register it in the device's live-object list of its kind, stamp its origin and attach it to the device
// (which runs its creation hook). The device must be alive (it is the caller).
std::shared_ptr<GpuResource> registerAndAttach(ql3dContext& device, std::shared_ptr<GpuResource> object,
                                               const char* origin);

template <typename T, typename... Args>
std::shared_ptr<T> makeGpuObject(ql3dContext& device, const char* origin, Args&&... args) {
    auto object = std::make_shared<T>(std::forward<Args>(args)...);
    registerAndAttach(device, object, origin);
    return object;
}

} // namespace ql
