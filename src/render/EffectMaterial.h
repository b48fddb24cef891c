#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/MappedBuffer.h"
#include "render/MaterialPipelines.h"
#include "render/device/PipelineCache.h"
#include "render/device/RenderTypes.h"
#include "render/device/ShaderTypes.h"

// Effect materials: a program template drawn with shader feature variants. A process-wide registry gives
// up to 64 features one bit each (source strings, defines and attachment overrides); a material builds and
// keeps one program pair per distinct feature mask on first use, lock-free. Binding one for a draw selects
// the variant, sets its pipeline, uploads or binds its uniform buffers and binds its textures, the device's
// default texture filling every texture input the material leaves empty.

namespace ql {

class GpuBuffer;
class GpuTexture;
class SamplerState;
class UploadBufferPool;
class ql3dContext;
class ql3dRenderEncoder;

// A change a feature makes to a colour attachment. Kind 0: write mask := values[0]; kind 1: colour and
// alpha blend operations, source colour and alpha factors, destination colour and alpha factors := values.
struct PipelineOverride {
    uint64_t tag = 0;
    int32_t kind = 0;
    int32_t attachment = 0;
    std::array<int32_t, 6> values{};
};
void applyPipelineOverride(RenderPipelineDesc& desc, const PipelineOverride& change);

class ShaderFeatureRegistry {
public:
    static constexpr int kSlots = 64;
    static ShaderFeatureRegistry& instance();

    // The feature's bit (the lowest free slot), or -1 (reported) when all 64 are taken.
    int registerFeature(const void* key, const std::vector<std::string>& sourceStrings, const ShaderConstantMap& defines,
                        const std::vector<PipelineOverride>& overrides);
    // The source strings of the feature with that key; null when it is not registered.
    const std::vector<std::string>* sourceStrings(const void* key) const;
    void clear();
    uint64_t allocationMask() const { return mask_.load(std::memory_order_acquire); }

    struct Slot {
        const void* key = nullptr;
        ShaderConstantMap defines;
        std::vector<std::string> sourceStrings;
        std::vector<PipelineOverride> overrides;
    };
    // The slot of a set bit of allocationMask.
    const Slot& slot(int bit) const { return slots_[static_cast<size_t>(bit)]; }

private:
    std::atomic<uint64_t> mask_{0};
    std::array<Slot, kSlots> slots_;
};

struct ShaderVariant {
    uint64_t mask = 0;
    std::shared_ptr<ProgramPair> programs;
    ShaderVariant* next = nullptr;
    std::vector<PipelineOverride> overrides;
    std::shared_ptr<PipelineVariantList> pipelines; // shared with the clones that share the programs
};

// One uniform buffer of an effect material; buffer indices 16 and up (a negative index: the stage does not
// read it).
struct UniformBufferEntry {
    int32_t vertexIndex = -1;
    int32_t fragmentIndex = -1;
    bool dirty = false;
    MappedBuffer contents;
    uint32_t length = 0;
    std::shared_ptr<GpuBuffer> gpuBuffer; // GPU-backed entries are made again only when dirty
};

// A parameter the material's programs declare, addressed by the hash of its name (fnv1a64 of the text).
// Kind 1: a uniform value of `type` (vertex-format code: 28-31 float1-4, 32 int) in uniform buffer
// `buffer` at byte `offset`; kind 0: a texture or sampler binding whose slot is `offset`.
struct EffectParameter {
    static constexpr int32_t kBinding = 0, kUniform = 1;
    uint64_t nameHash = 0;
    int32_t kind = kUniform;
    int32_t type = 0;
    int32_t elementCount = 0; // 0 counts as 1
    int32_t buffer = 0;
    int32_t offset = 0;
};

// A texture input {vertex index, fragment index (-1: the stage does not sample it), slot}.
struct EffectTextureInput {
    int32_t vertexIndex = -1;
    int32_t fragmentIndex = -1;
    uint32_t slot = 0;
};

class EffectMaterial {
public:
    EffectMaterial(std::shared_ptr<ql3dContext> device, std::string vertexProgram, std::string fragmentProgram,
                   std::vector<std::string> sourceStrings = {}, ShaderConstantMap defines = {});
    ~EffectMaterial();
    EffectMaterial(const EffectMaterial&) = delete;
    EffectMaterial& operator=(const EffectMaterial&) = delete;

    // The variant for base mask | requested, made when missing.
    ShaderVariant* variant(uint64_t requestedMask);
    ShaderVariant* createVariant(uint64_t mask, const std::vector<std::string>& sourceStrings,
                                 const ShaderConstantMap& defines, const std::vector<PipelineOverride>& overrides);
    bool isBlended(uint64_t requestedMask);
    // Makes this material an instance of `source` (shares its programs and compiled variants).
    void cloneFrom(const std::shared_ptr<EffectMaterial>& source, const std::shared_ptr<EffectMaterial>& self);
    // Selects the variant, sets its pipeline, binds the uniform buffers and textures.
    void bind(ql3dRenderEncoder& encoder, const std::vector<VertexLayout>& vertexStreams, uint64_t featureMask,
              UploadBufferPool& uploads);

    // Chooses the programs by base name: name + "_vert" and name + "_frag", built with those source strings
    // and defines; the variants made so far are dropped.
    void setShader(const std::string& name, std::vector<std::string> sourceStrings, ShaderConstantMap defines);
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& name() const { return name_; }
    const std::string& vertexProgram() const { return vertexProgram_; }
    const std::string& fragmentProgram() const { return fragmentProgram_; }
    const std::shared_ptr<ql3dContext>& device() const { return device_; }

    void addParameter(const EffectParameter& parameter) { parameters_.push_back(parameter); }
    // A uniform of that name: adds the parameter and, when needed, grows the buffer to hold it.
    void addUniformParameter(const char* name, int32_t type, int32_t elementCount, int32_t buffer, int32_t offset);
    // A texture or sampler binding of that name at `slot`.
    void addBindingParameter(const char* name, int32_t slot);
    const std::vector<EffectParameter>& parameters() const { return parameters_; }
    // The first parameter with that name hash, in list order; null when there is none.
    const EffectParameter* findParameter(uint64_t nameHash) const;
    // The sampler of the binding parameter with that hash; false when there is no such binding.
    bool sampler(uint64_t nameHash, std::shared_ptr<SamplerState>& out) const;
    // The texture or sampler at a binding slot (0..63); the texture also marks the slot bound.
    bool setBindingTexture(uint32_t slot, std::shared_ptr<GpuTexture> texture);
    bool setBindingSampler(uint32_t slot, std::shared_ptr<SamplerState> sampler);
    const std::shared_ptr<GpuTexture>& bindingTexture(uint32_t slot) const;
    uint64_t textureMask() const { return textureMask_; }

    void setBaseMask(uint64_t mask) { baseMask_ = mask; }
    uint64_t baseMask() const { return baseMask_; }
    RenderPipelineDesc& basePipeline() { return basePipeline_; }
    std::vector<UniformBufferEntry>& uniformBuffers() { return uniformBuffers_; }
    const std::vector<UniformBufferEntry>& uniformBuffers() const { return uniformBuffers_; }
    void addTextureInput(EffectTextureInput input) { textureInputs_.push_back(input); }
    void setTexture(uint32_t slot, std::shared_ptr<GpuTexture> texture, std::shared_ptr<SamplerState> sampler = nullptr);
    void setDefaultTexture(std::shared_ptr<GpuTexture> texture) { defaultTexture_ = std::move(texture); }
    // A value the material carries for its owner; instances copy their source's (the renderer does not read it).
    void setInstanceSetting(int64_t value) { instanceSetting_ = value; }
    int64_t instanceSetting() const { return instanceSetting_; }
    size_t variantCount() const;
    size_t instanceCount();
    bool used() const { return used_; }

private:
    void dropVariants();
    void growBindings(uint32_t slot);

    std::shared_ptr<ql3dContext> device_;
    std::string name_;
    std::vector<EffectParameter> parameters_;
    std::string vertexProgram_, fragmentProgram_;
    std::vector<std::string> sourceStrings_;
    ShaderConstantMap defines_;
    std::vector<EffectTextureInput> textureInputs_;
    std::vector<std::shared_ptr<GpuTexture>> textures_;
    std::vector<std::shared_ptr<SamplerState>> samplers_;
    uint64_t textureMask_ = 0;
    std::atomic<ShaderVariant*> head_{nullptr};
    uint64_t baseMask_ = 0;
    std::vector<UniformBufferEntry> uniformBuffers_;
    RenderPipelineDesc basePipeline_;
    int64_t instanceSetting_ = 0;
    std::shared_ptr<GpuTexture> defaultTexture_;
    std::mutex mutex_;
    std::vector<std::weak_ptr<EffectMaterial>> instances_;
    std::weak_ptr<EffectMaterial> source_;
    bool used_ = false;
};

// A new instance of `source` (sharing its programs and variants), registered with it.
std::shared_ptr<EffectMaterial> createMaterialInstance(const std::shared_ptr<EffectMaterial>& source);

// The one writer of uniform values: `count` elements of `type` from `source`, from element `first` on, into
// the CPU copy of the parameter's buffer (made zero-filled on first write), marking the buffer dirty.
// False when no parameter has the hash, it is no uniform of that type, `first` is past its elements, or
// its bytes would lie outside its buffer; true without writing when nothing is left to write.
bool writeUniformElements(EffectMaterial& material, uint64_t nameHash, int32_t type, uint32_t first, uint32_t count,
                          const void* source);

// Its reader: copies min(count, elements - first) elements of `type` from element `first` on into
// `destination`. False when no parameter has the hash, it is no uniform of that type, `first` is past its
// elements, its buffer holds no contents yet (nothing was written or loaded) or its bytes would lie outside
// that buffer; true without copying when nothing is left to read.
bool readParameterElements(const EffectMaterial& material, uint64_t nameHash, int32_t type, uint32_t first,
                           uint32_t count, void* destination);

} // namespace ql
