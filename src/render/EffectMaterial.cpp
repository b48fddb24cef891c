/*
 * Builds, caches and binds the shader variants of a material. The registry gives each feature one
 * bit of a 64-bit mask; a material joins the requested bits with its own, looks the result up in a
 * linked list of variants, and on a miss builds one from its own strings and defines plus those of
 * the features. Binding turns that variant into a pipeline, then sets uniforms and textures on the
 * encoder. Uniform writes go to CPU-side contents found by name hash and reach the GPU at the next
 * bind. Register features before asking for their bits, since a cached variant is not rebuilt when
 * the registry changes.
 */
#include "render/EffectMaterial.h"

#include <algorithm>
#include <cstring>

#include "core/Hash.h"
#include "core/Log.h"
#include "render/device/CommandBuffer.h"
#include "render/device/GpuResource.h"
#include "render/device/RenderEncoder.h"
#include "render/device/ShaderLibrary.h"
#include "render/device/UploadBufferPool.h"
#include "render/device/ql3dContext.h"

namespace ql {

// An attachment index outside the description's list, or a kind other than 0 and 1, leaves the
// description as it was. Kind 0 reads just the first value, while kind 1 needs six.
void applyPipelineOverride(RenderPipelineDesc& desc, const PipelineOverride& change) {
    if (change.attachment < 0 || change.attachment >= static_cast<int32_t>(desc.colorAttachments.size())) return;
    ColorAttachmentDesc& a = desc.colorAttachments[static_cast<size_t>(change.attachment)];
    const auto v = [&](size_t i) { return static_cast<uint32_t>(change.values[i]); };
    if (change.kind == 0) {
        a.writeMask = v(0);
    } else if (change.kind == 1) {
        a.rgbBlendOperation = v(0);
        a.alphaBlendOperation = v(1);
        a.sourceRgbBlendFactor = v(2);
        a.sourceAlphaBlendFactor = v(3);
        a.destinationRgbBlendFactor = v(4);
        a.destinationAlphaBlendFactor = v(5);
    }
}

ShaderFeatureRegistry& ShaderFeatureRegistry::instance() {
    static ShaderFeatureRegistry registry;
    return registry;
}

// Returns the bit index the caller has to put in feature masks, or -1 when no slot is free. The
// key is not checked for an earlier registration, so registering it twice takes two slots.
int ShaderFeatureRegistry::registerFeature(const void* key, const std::vector<std::string>& sourceStrings,
                                           const ShaderConstantMap& defines,
                                           const std::vector<PipelineOverride>& overrides) {
    uint64_t mask = mask_.load(std::memory_order_acquire);
    int bit = -1;
    do {
        // Must come before the search for a zero bit: with a full mask that search would run past
        // bit 63.
        if (mask == ~uint64_t{0}) {
            reportError("shader features: all 64 feature slots are taken", false);
            return -1;
        }
        // Takes the lowest clear bit: a mask of binary 1011 gives bit 2 and a new mask of 1111. If
        // another thread changes the mask first, the failed exchange reloads it and the search
        // starts over, so two callers cannot claim the same bit.
        bit = 0;
        while (((mask >> bit) & 1u) != 0) ++bit;
    } while (!mask_.compare_exchange_weak(mask, mask | (uint64_t{1} << bit), std::memory_order_acq_rel));
    Slot& s = slots_[static_cast<size_t>(bit)];
    s.key = key;
    s.defines = defines;
    s.sourceStrings = sourceStrings;
    s.overrides = overrides;
    return bit;
}

// Keys match by address, not by what they point to, and the lowest slot wins if a key was
// registered twice. The result points into the slot itself, so clear() changes what the caller
// sees through it.
const std::vector<std::string>* ShaderFeatureRegistry::sourceStrings(const void* key) const {
    const uint64_t mask = allocationMask();
    for (int bit = 0; bit < kSlots; ++bit)
        if (((mask >> bit) & 1u) != 0 && slots_[static_cast<size_t>(bit)].key == key)
            return &slots_[static_cast<size_t>(bit)].sourceStrings;
    return nullptr;
}

// Variants that are already built keep working, since they hold their own programs and a copy of
// the overrides. Bits handed out earlier lose their meaning and will be given out again from 0.
void ShaderFeatureRegistry::clear() {
    for (Slot& s : slots_) s = Slot{};
    mask_.store(0, std::memory_order_release);
}

// Compiles nothing; each variant is built when variant() is first asked for its mask.
EffectMaterial::EffectMaterial(std::shared_ptr<ql3dContext> device, std::string vertexProgram,
                               std::string fragmentProgram, std::vector<std::string> sourceStrings,
                               ShaderConstantMap defines)
    : device_(std::move(device)), vertexProgram_(std::move(vertexProgram)), fragmentProgram_(std::move(fragmentProgram)),
      sourceStrings_(std::move(sourceStrings)), defines_(std::move(defines)) {}

// Frees the list nodes only. Programs and pipelines are held through shared pointers, so instances
// that share them keep them alive.
EffectMaterial::~EffectMaterial() {
    ShaderVariant* node = head_.load(std::memory_order_acquire);
    while (node != nullptr) {
        ShaderVariant* next = node->next;
        delete node;
        node = next;
    }
}

size_t EffectMaterial::variantCount() const {
    size_t n = 0;
    for (ShaderVariant* node = head_.load(std::memory_order_acquire); node != nullptr; node = node->next) ++n;
    return n;
}

// Instances register themselves in cloneFrom() through weak references. Destroyed ones are skipped
// in the count, but their entries stay in the list.
size_t EffectMaterial::instanceCount() {
    std::lock_guard<std::mutex> lock(mutex_);
    size_t n = 0;
    for (const auto& weak : instances_) n += weak.expired() ? 0 : 1;
    return n;
}

// Slots stop at 63 because presence is tracked in one 64-bit mask. A null texture clears the
// slot's bit, which makes bind() pass over it, though the sampler given along with it is still
// stored.
void EffectMaterial::setTexture(uint32_t slot, std::shared_ptr<GpuTexture> texture, std::shared_ptr<SamplerState> sampler) {
    if (slot >= 64) return;
    growBindings(slot);
    // Has to test the texture before the next statement moves it away, after which it would read
    // as null.
    textureMask_ = texture ? textureMask_ | (uint64_t{1} << slot) : textureMask_ & ~(uint64_t{1} << slot);
    textures_[slot] = std::move(texture);
    samplers_[slot] = std::move(sampler);
}

// Detaches the whole list in one exchange and then deletes it, so a later lookup starts from an
// empty list. Every pointer that variant() returned before is dangling afterwards.
void EffectMaterial::dropVariants() {
    ShaderVariant* node = head_.exchange(nullptr, std::memory_order_acq_rel);
    while (node != nullptr) {
        ShaderVariant* next = node->next;
        delete node;
        node = next;
    }
}

// The stage programs are found by suffix: "glow" becomes "glow_vert" and "glow_frag". Cached
// variants were built from the old programs and defines, so they have to go; parameters, textures
// and the base mask stay.
void EffectMaterial::setShader(const std::string& name, std::vector<std::string> sourceStrings, ShaderConstantMap defines) {
    vertexProgram_ = name + "_vert";
    fragmentProgram_ = name + "_frag";
    sourceStrings_ = std::move(sourceStrings);
    defines_ = std::move(defines);
    dropVariants();
}

// Registers where a named uniform lives and makes its buffer entry large enough to hold it. Add
// all parameters of a buffer before its contents are first written or bound, because the length is
// fixed from then on.
void EffectMaterial::addUniformParameter(const char* name, int32_t type, int32_t elementCount, int32_t buffer,
                                         int32_t offset) {
    if (name == nullptr || buffer < 0 || offset < 0) return;
    EffectParameter p;
    fnv1a64OfCString(&p.nameHash, name);
    p.kind = EffectParameter::kUniform;
    p.type = type;
    p.elementCount = elementCount;
    p.buffer = buffer;
    p.offset = offset;
    if (uniformBuffers_.size() <= static_cast<size_t>(buffer)) uniformBuffers_.resize(static_cast<size_t>(buffer) + 1);
    // End of the parameter in bytes, with an element count of zero or less taken as one. Four
    // 16-byte elements at offset 16 end at 16 + 4 * 16 = 80. The 64-bit sum keeps large inputs
    // from wrapping before the limit check below.
    const uint64_t end = static_cast<uint64_t>(offset) +
                         uint64_t{vertexFormatInfo(static_cast<uint32_t>(type)).bytes} *
                             static_cast<uint64_t>(elementCount <= 0 ? 1 : elementCount);
    UniformBufferEntry& entry = uniformBuffers_[static_cast<size_t>(buffer)];
    if (end > entry.length && end <= UINT32_MAX && entry.contents.data() == nullptr) entry.length = static_cast<uint32_t>(end);
    parameters_.push_back(p);
}

// A binding reuses the offset field for its slot number, which sampler() reads back.
void EffectMaterial::addBindingParameter(const char* name, int32_t slot) {
    if (name == nullptr || slot < 0) return;
    EffectParameter p;
    fnv1a64OfCString(&p.nameHash, name);
    p.kind = EffectParameter::kBinding;
    p.offset = slot;
    parameters_.push_back(p);
}

// The first match wins, so a second parameter added under the same name is never found. Returns
// null for an unknown hash; the pointer goes stale once more parameters are added.
const EffectParameter* EffectMaterial::findParameter(uint64_t nameHash) const {
    for (const EffectParameter& p : parameters_)
        if (p.nameHash == nameHash) return &p;
    return nullptr;
}

// True means that the name is a binding, not that a sampler is set: for an empty or never grown
// slot, out becomes null.
bool EffectMaterial::sampler(uint64_t nameHash, std::shared_ptr<SamplerState>& out) const {
    const EffectParameter* p = findParameter(nameHash);
    if (p == nullptr || p->kind != EffectParameter::kBinding) return false;
    const auto slot = static_cast<size_t>(p->offset);
    out = slot < samplers_.size() ? samplers_[slot] : nullptr;
    return true;
}

// Both lists grow together, so one size check covers an index into either. Callers reject slots of
// 64 and above first.
void EffectMaterial::growBindings(uint32_t slot) {
    if (textures_.size() <= slot) {
        textures_.resize(slot + 1);
        samplers_.resize(slot + 1);
    }
}

bool EffectMaterial::setBindingTexture(uint32_t slot, std::shared_ptr<GpuTexture> texture) {
    if (slot >= 64) return false;
    growBindings(slot);
    textures_[slot] = std::move(texture);
    textureMask_ |= uint64_t{1} << slot;
    return true;
}

// Leaves the texture and its mask bit alone, so a sampler by itself does not make bind() visit the
// slot.
bool EffectMaterial::setBindingSampler(uint32_t slot, std::shared_ptr<SamplerState> sampler) {
    if (slot >= 64) return false;
    growBindings(slot);
    samplers_[slot] = std::move(sampler);
    return true;
}

// Returns a reference, hence the static empty pointer for slots beyond the list. Don't hold on to
// the result across a call that may grow the bindings.
const std::shared_ptr<GpuTexture>& EffectMaterial::bindingTexture(uint32_t slot) const {
    static const std::shared_ptr<GpuTexture> none;
    return slot < textures_.size() ? textures_[slot] : none;
}

// Looks up by the combined mask, so with a base of 001 the requests 100 and 101 both reach the
// variant for 101. A miss builds the programs during the call, which makes the first use of a mask
// costly.
ShaderVariant* EffectMaterial::variant(uint64_t requestedMask) {
    const uint64_t mask = baseMask_ | requestedMask;
    auto find = [&]() -> ShaderVariant* {
        for (ShaderVariant* node = head_.load(std::memory_order_acquire); node != nullptr; node = node->next)
            if (node->mask == mask) return node;
        return nullptr;
    };
    if (ShaderVariant* found = find()) return found;
    // Starting from the material's own strings and defines gives them priority over every feature,
    // and walking the bits upwards gives lower features priority over higher ones.
    std::vector<std::string> strings = sourceStrings_;
    ShaderConstantMap defines = defines_;
    std::vector<PipelineOverride> overrides;
    const ShaderFeatureRegistry& registry = ShaderFeatureRegistry::instance();
    for (int bit = 0; bit < ShaderFeatureRegistry::kSlots; ++bit) {
        if (((mask >> bit) & 1u) == 0) continue;
        const ShaderFeatureRegistry::Slot& feature = registry.slot(bit);
        // A string that is already present is not added twice, and the order of first appearance
        // is kept.
        for (const std::string& s : feature.sourceStrings)
            if (std::find(strings.begin(), strings.end(), s) == strings.end()) strings.push_back(s);
        for (const auto& [key, value] : feature.defines) {
            const auto at = defines.find(key);
            if (at == defines.end()) {
                // Adds a define only when its key is new. If the material sets key 7 to 1 and a
                // feature asks for 2, the value stays 1 and the clash is logged; equal values pass
                // silently.
                defines.emplace(key, value);
            } else if (at->second != value) {
                debugLog(String::format("effect material: feature %d gives define %u another value; the first stays",
                                        bit, key));
            }
        }
        for (const PipelineOverride& o : feature.overrides) {
            bool taken = false;
            // Compares the kind alone, not the attachment, so at most one override of each kind
            // survives: the first one met, from the lowest feature bit.
            for (const PipelineOverride& existing : overrides) taken = taken || existing.kind == o.kind;
            if (taken) {
                debugLog(String::format("effect material: feature %d overrides kind %d again; dropped", bit, o.kind));
            } else {
                overrides.push_back(o);
            }
        }
    }
    createVariant(mask, strings, defines, overrides);
    return find();
}

// Does not look for an existing node with this mask; variant() does that beforehand. Both stages
// are built from the same strings and defines.
ShaderVariant* EffectMaterial::createVariant(uint64_t mask, const std::vector<std::string>& sourceStrings,
                                             const ShaderConstantMap& defines,
                                             const std::vector<PipelineOverride>& overrides) {
    auto* node = new ShaderVariant();
    node->mask = mask;
    node->programs = std::make_shared<ProgramPair>();
    node->programs->vertex = buildMaterialStage(device_, vertexProgram_, sourceStrings, defines);
    node->programs->fragment = buildMaterialStage(device_, fragmentProgram_, sourceStrings, defines);
    node->pipelines = std::make_shared<PipelineVariantList>(node->programs->vertex, node->programs->fragment);
    node->overrides = overrides;
    ShaderVariant* head = head_.load(std::memory_order_acquire);
    do {
        // The link is set before the node is published, so a reader that sees the new head can
        // follow it to the rest. A failed exchange reloads the head, and the link is set again.
        node->next = head;
    } while (!head_.compare_exchange_weak(head, node, std::memory_order_acq_rel));
    return node;
}

// May build the variant as a side effect, as it needs its overrides. One nonzero blend operation,
// colour or alpha, is enough, whether it comes from an override or from the base pipeline.
bool EffectMaterial::isBlended(uint64_t requestedMask) {
    const ShaderVariant* v = variant(requestedMask);
    if (v != nullptr) {
        for (const PipelineOverride& o : v->overrides)
            if (o.kind == 1 && (o.values[0] != 0 || o.values[1] != 0)) return true;
    }
    for (const ColorAttachmentDesc& a : basePipeline_.colorAttachments)
        if (a.rgbBlendOperation != 0 || a.alphaBlendOperation != 0) return true;
    return false;
}

// The second argument must be the shared pointer that owns this object, because the source records
// it as an instance. Cloning from itself is refused, since clearing the uniform buffers below
// would empty the source too.
void EffectMaterial::cloneFrom(const std::shared_ptr<EffectMaterial>& source, const std::shared_ptr<EffectMaterial>& self) {
    if (!source || source.get() == this) return;
    name_ = source->name_;
    parameters_ = source->parameters_;
    sourceStrings_ = source->sourceStrings_;
    defines_ = source->defines_;
    vertexProgram_ = source->vertexProgram_;
    fragmentProgram_ = source->fragmentProgram_;
    // Merged rather than replaced, so feature bits this material already had stay on.
    baseMask_ |= source->baseMask_;
    textureInputs_ = source->textureInputs_;
    textures_ = source->textures_;
    samplers_ = source->samplers_;
    textureMask_ = source->textureMask_;
    defaultTexture_ = source->defaultTexture_;
    instanceSetting_ = source->instanceSetting_;
    // The source's variants in their order, sharing their programs and pipelines (not their overrides).
    ShaderVariant* first = nullptr;
    // Points at the link to fill next, so nodes are appended at the tail and the copy keeps the
    // source's order.
    ShaderVariant** link = &first;
    for (const ShaderVariant* node = source->head_.load(std::memory_order_acquire); node != nullptr; node = node->next) {
        auto* copy = new ShaderVariant();
        copy->mask = node->mask;
        copy->programs = node->programs;
        copy->pipelines = node->pipelines;
        *link = copy;
        link = &copy->next;
    }
    dropVariants();
    head_.store(first, std::memory_order_release);
    basePipeline_ = source->basePipeline_;
    uniformBuffers_.clear();
    for (const UniformBufferEntry& entry : source->uniformBuffers_) {
        UniformBufferEntry copy;
        copy.vertexIndex = entry.vertexIndex;
        copy.fragmentIndex = entry.fragmentIndex;
        copy.dirty = entry.dirty;
        copy.length = entry.length;
        copy.gpuBuffer = entry.gpuBuffer;
        // CPU contents are copied, so writes to the instance don't reach the source, while the GPU
        // buffer above is shared. If the allocation fails the entry stays without contents, and
        // the next write or bind starts from zeros.
        if (entry.contents.data() != nullptr) {
            copy.contents = MappedBuffer::createAnonymous(entry.contents.length());
            if (copy.contents.data() != nullptr)
                std::memcpy(copy.contents.data(), entry.contents.data(), entry.contents.length());
        }
        uniformBuffers_.push_back(std::move(copy));
    }
    {
        // The instance list belongs to the source, so it is the source's mutex that guards it, the
        // same one instanceCount() takes.
        std::lock_guard<std::mutex> lock(source->mutex_);
        source->instances_.push_back(self);
    }
    source_ = source;
}

// Sets the pipeline first, then uniforms, then textures, then fills the gaps with the default
// texture. If no variant, framebuffer, device or pipeline is available it returns before touching
// the encoder's state.
void EffectMaterial::bind(ql3dRenderEncoder& encoder, const std::vector<VertexLayout>& vertexStreams,
                          uint64_t featureMask, UploadBufferPool& uploads) {
    used_ = true;
    ShaderVariant* v = variant(featureMask);
    const auto& framebuffer = encoder.framebuffer();
    if (v == nullptr || !v->pipelines || !framebuffer || device_ == nullptr) return;
    // Works on a copy, so one variant's overrides don't leak into the base pipeline used by the
    // others.
    RenderPipelineDesc desc = basePipeline_;
    for (const PipelineOverride& o : v->overrides) applyPipelineOverride(desc, o);
    desc.vertexFunction = v->programs->vertex;
    desc.fragmentFunction = v->programs->fragment;
    PipelineVariantNode* pipeline = getPipelineVariant(*v->pipelines, *device_, vertexStreams, framebuffer->desc(), desc);
    if (pipeline == nullptr || !pipeline->pipeline) return;
    encoder.setPipelineState(pipeline->pipeline);
    for (UniformBufferEntry& entry : uniformBuffers_) {
        // A negative index means that the stage does not use the buffer; with both negative there
        // is nothing to bind.
        if (entry.vertexIndex < 0 && entry.fragmentIndex < 0) continue;
        std::shared_ptr<GpuBuffer> buffer;
        uint64_t offset = 0;
        if (entry.gpuBuffer) {
            if (entry.dirty && entry.contents.data() != nullptr) {
                // Changed contents go into a new GPU buffer instead of the existing one, because
                // clones may share that one. If creation fails, the previous buffer remains bound.
                MappedBuffer fresh = MappedBuffer::createAnonymous(entry.contents.length());
                if (fresh.data() != nullptr) {
                    std::memcpy(fresh.data(), entry.contents.data(), entry.contents.length());
                    if (auto made = device_->createBufferWithData(fresh, 2, 255)) entry.gpuBuffer = std::move(made);
                }
                entry.dirty = false;
            }
            buffer = entry.gpuBuffer;
        } else {
            // An entry that was never written is bound as zeros, at the length its parameters
            // added up to.
            if (entry.contents.data() == nullptr) {
                entry.contents = MappedBuffer::createAnonymous(entry.length);
                if (entry.contents.data() != nullptr) std::memset(entry.contents.data(), 0, entry.length);
            }
            if (entry.contents.data() == nullptr) continue;
            // Entries without a GPU buffer of their own are uploaded again on every bind, so their
            // dirty flag plays no part here.
            const auto placed = uploads.upload(entry.contents.data(), static_cast<uint32_t>(entry.contents.length()));
            buffer = placed.buffer;
            offset = placed.offset;
        }
        if (!buffer) continue;
        // The encoders take the binding itself: the buffer lands at the entry's own index.
        if (entry.vertexIndex >= 0) encoder.setVertexUniformBuffer(buffer, offset, static_cast<uint32_t>(entry.vertexIndex));
        if (entry.fragmentIndex >= 0)
            encoder.setFragmentUniformBuffer(buffer, offset, static_cast<uint32_t>(entry.fragmentIndex));
    }
    uint64_t boundVertex = 0, boundFragment = 0;
    for (const EffectTextureInput& input : textureInputs_) {
        // The mask test also protects the index below: a bit is set only after the lists have
        // grown to cover its slot.
        if (input.slot >= 64 || ((textureMask_ >> input.slot) & 1u) == 0) continue;
        const auto& texture = textures_[input.slot];
        if (input.fragmentIndex >= 0) {
            encoder.setFragmentTexture(texture, static_cast<uint32_t>(input.fragmentIndex));
            if (samplers_[input.slot]) encoder.setFragmentSamplerState(samplers_[input.slot], static_cast<uint32_t>(input.fragmentIndex));
            // Records which shader indices received a texture, for the default pass below. Note
            // the change of numbering: the mask tested above counts material slots, this one
            // counts stage bindings.
            if (input.fragmentIndex < 64) boundFragment |= uint64_t{1} << input.fragmentIndex;
        }
        if (input.vertexIndex >= 0) {
            encoder.setVertexTexture(texture, static_cast<uint32_t>(input.vertexIndex));
            if (input.vertexIndex < 64) boundVertex |= uint64_t{1} << input.vertexIndex;
        }
    }
    if (!defaultTexture_) return;
    // Covers bindings the shader declares but the material left unset. If it declares 0 and 2 and
    // only 0 was bound, the record is 001 and binding 2 gets the default texture.
    for (const SampledImageBinding& t : desc.fragmentFunction ? desc.fragmentFunction->textures() : std::vector<SampledImageBinding>{}) {
        if (t.binding < 0 || t.binding >= 64 || ((boundFragment >> t.binding) & 1u) != 0) continue;
        encoder.setFragmentTexture(defaultTexture_, static_cast<uint32_t>(t.binding));
    }
    for (const SampledImageBinding& t : desc.vertexFunction ? desc.vertexFunction->textures() : std::vector<SampledImageBinding>{}) {
        if (t.binding < 0 || t.binding >= 64 || ((boundVertex >> t.binding) & 1u) != 0) continue;
        encoder.setVertexTexture(defaultTexture_, static_cast<uint32_t>(t.binding));
    }
}

// The object has to be owned by a shared pointer before cloning, as cloneFrom() registers that
// pointer with the source. The device comes in through the constructor because cloneFrom() does
// not copy it.
std::shared_ptr<EffectMaterial> createMaterialInstance(const std::shared_ptr<EffectMaterial>& source) {
    if (!source) return nullptr;
    auto instance = std::make_shared<EffectMaterial>(source->device(), source->vertexProgram(), source->fragmentProgram());
    instance->cloneFrom(source, instance);
    return instance;
}

// Copies tightly packed elements into the CPU contents; the GPU sees them at the next bind. The
// type must equal the registered one, as nothing is converted. A count past the end is cut short
// and still succeeds: with 4 elements, first 3 and count 5, one is written.
bool writeUniformElements(EffectMaterial& material, uint64_t nameHash, int32_t type, uint32_t first, uint32_t count,
                          const void* source) {
    const EffectParameter* p = material.findParameter(nameHash);
    if (p == nullptr || p->kind != EffectParameter::kUniform || p->type != type) return false;
    const uint32_t n = p->elementCount <= 0 ? 1u : static_cast<uint32_t>(p->elementCount);
    if (first >= n) return false;
    count = std::min(n - first, count);
    if (count == 0) return true;
    auto& buffers = material.uniformBuffers();
    if (p->buffer < 0 || static_cast<size_t>(p->buffer) >= buffers.size() || p->offset < 0 || source == nullptr) return false;
    UniformBufferEntry& entry = buffers[static_cast<size_t>(p->buffer)];
    const uint64_t size = vertexFormatInfo(static_cast<uint32_t>(type)).bytes;
    // Byte position of the first element: offset 16, first 2 and 16-byte elements give 16 + 2 * 16
    // = 48. A type of size zero is refused below, as is a range past the entry's length.
    const uint64_t at = static_cast<uint64_t>(p->offset) + uint64_t{first} * size;
    if (size == 0 || at + uint64_t{count} * size > entry.length) return false;
    if (entry.contents.data() == nullptr) {
        entry.contents = MappedBuffer::createAnonymous(entry.length);
        if (entry.contents.data() == nullptr) return false;
        // Zeroed so that elements nobody has written yet hold a defined value.
        std::memset(entry.contents.data(), 0, entry.length);
    }
    if (at + uint64_t{count} * size > entry.contents.length()) return false;
    std::memcpy(static_cast<uint8_t*>(entry.contents.data()) + at, source, static_cast<size_t>(count * size));
    // Tells bind() to rebuild the entry's own GPU buffer, if it has one; without this the old
    // values would stay in use.
    entry.dirty = true;
    return true;
}

// Reads back the CPU contents under the same type and clamping rules as writeUniformElements(). It
// never allocates, so a uniform whose buffer was neither written nor bound yet gives false rather
// than zeros. The destination needs room for the clamped count times the element size.
bool readParameterElements(const EffectMaterial& material, uint64_t nameHash, int32_t type, uint32_t first,
                           uint32_t count, void* destination) {
    const EffectParameter* p = material.findParameter(nameHash);
    if (p == nullptr || p->kind != EffectParameter::kUniform || p->type != type) return false;
    const uint32_t n = p->elementCount <= 0 ? 1u : static_cast<uint32_t>(p->elementCount);
    if (first >= n) return false;
    const auto& buffers = material.uniformBuffers();
    if (p->buffer < 0 || static_cast<size_t>(p->buffer) >= buffers.size()) return false;
    const UniformBufferEntry& entry = buffers[static_cast<size_t>(p->buffer)];
    if (entry.contents.data() == nullptr) return false;
    count = std::min(n - first, count);
    if (count == 0) return true;
    const uint64_t size = vertexFormatInfo(static_cast<uint32_t>(type)).bytes;
    const uint64_t at = static_cast<uint64_t>(p->offset) + uint64_t{first} * size;
    const uint64_t end = at + uint64_t{count} * size;
    if (p->offset < 0 || size == 0 || destination == nullptr || end > entry.contents.length()) return false;
    std::memcpy(destination, static_cast<const uint8_t*>(entry.contents.data()) + at, static_cast<size_t>(count * size));
    return true;
}

} // namespace ql
