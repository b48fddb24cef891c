/*
 * Implements the render device on top of Metal: buffers, textures, samplers, framebuffers, shader
 * functions, pipelines, fences and capture scopes are created by one context and wrap native
 * objects of its mtl::Device. A creation call turns an engine description into a Metal descriptor,
 * asks the device for the native object and usually passes both to makeGpuObject. Some factories
 * return null on failure while others return a wrapper around a null native object, so callers
 * have to know which kind they use. Data for private storage goes through a shared staging object
 * and a blit on the upload queue, and the call waits for that copy. Shader code arrives as a
 * compiled library, as MSL text or as a SPIR-V module, and ends as a MetalShaderFunction whose
 * native name the pipeline uses. Samplers made for textures are shared through a process-wide
 * cache with its own lock; shutdown waits for in-flight work before it drops pooled framebuffers.
 */
#include "render/device/metal/MetalContext.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/Hash.h"
#include "core/Log.h"
#include "core/String.h"
#include "port/metal/RecordingMetal.h"
#include "render/device/SpirvVariantLibrary.h"
#include "render/device/metal/MetalCommandBuffer.h"

namespace ql {

namespace {
// Origin tag handed to makeGpuObject and registerAndAttach for the objects created below.
constexpr const char* kMetalOrigin = "metal";
constexpr const char* kNoMetalDevice = "render device: no Metal device on this system";
constexpr const char* kNoFences = "render device: fences need iOS 10 or later";
constexpr const char* kNoCaptureScopes = "render device: capture scopes need iOS 13 or later";
} // namespace

// ---- Buffers

uint8_t* MetalBuffer::map(uint64_t offset, uint64_t length, uint32_t access) {
    // An offset equal to the buffer length passes and gives an empty mapping at the end. Anything
    // beyond is refused here, which keeps the unsigned subtractions below from wrapping.
    if (!buffer_ || buffer_->contents() == nullptr || offset > this->length()) return nullptr;
    mappedOffset_ = offset;
    // A length of 0 means the rest of the buffer, and a longer request is clamped. In a 100-byte
    // buffer, offset 80 with length 0 or 50 maps 20 bytes in both cases.
    mappedLength_ = length == 0 ? this->length() - offset : std::min(length, this->length() - offset);
    access_ = access;
    return buffer_->contents() + offset;
}

// Relies on the range and access code that map() stored, so the two calls belong in pairs.
void MetalBuffer::unmap() {
    // Read-write (0) and write (2) mappings may have changed the bytes; only read mappings (1) did not.
    if (access_ != 1) {
        // The mapped range is reported to Metal for storage code 1 alone; the content version
        // below rises for the other codes too.
        if (buffer_ && storage() == 1) buffer_->didModifyRange(mappedOffset_, mappedLength_);
        bumpContentVersion();
    }
    // Back to the read code, so a second unmap() without a new map() neither reports a range nor
    // raises the content version.
    access_ = 1;
}

// The base class stores the text first, and the native label is then taken from label(), so both
// carry the same string.
void MetalBuffer::setLabel(const char* text) {
    GpuBuffer::setLabel(text);
    if (buffer_) buffer_->setLabel(label());
}

// ---- Textures

void MetalTexture::setNativeLabel(const char* text) {
    if (texture_) texture_->setLabel(text != nullptr ? text : "");
}

// Takes over the other texture's native object by sharing the pointer, not by copying pixels. If
// the other texture is not a Metal one, the base part is assigned and texture_ stays as it was.
void MetalTexture::assignFrom(const GpuTexture& other) {
    GpuTexture::assignFrom(other);
    if (const auto* metal = dynamic_cast<const MetalTexture*>(&other)) texture_ = metal->texture_;
    std::lock_guard<std::mutex> lock(samplerMutex_);
    // The cached sampler was built from the previous description, so it is dropped and sampler()
    // looks up a new one on the next call.
    sampler_.reset();
}

// The description changes before the cached sampler is dropped. In the opposite order a sampler()
// call in between could cache a state built from the old description and keep it.
void MetalTexture::setSamplerDesc(const SamplerDesc& sampler) {
    GpuTexture::setSamplerDesc(sampler);
    std::lock_guard<std::mutex> lock(samplerMutex_);
    sampler_.reset();
}

namespace {

// One shared sampler. The weak owner tells whether the device still exists without keeping it
// alive, and the raw pointer is used just for comparison. The sampler itself is held strongly, so
// it outlives the textures that asked for it.
struct SamplerCacheEntry {
    uint64_t key = 0;
    SamplerDesc desc;
    const mtl::Device* device = nullptr;
    std::weak_ptr<mtl::Device> owner;
    std::shared_ptr<mtl::SamplerState> sampler;
};

// The mutex guards the entries in both lookup and size query.
struct SamplerCache {
    std::mutex mutex;
    std::vector<SamplerCacheEntry> entries;
};

SamplerCache& samplerCache() {
    // A heap object that is never destroyed stays usable for code that runs during static
    // destruction, whatever the order.
    static SamplerCache* cache = new SamplerCache(); // lives until the process ends
    return *cache;
}

// Compares the same eight fields that samplerKey() hashes. A field that matters to the sampler has
// to be added to both, or two different descriptions could share one state.
bool sameSampler(const SamplerDesc& a, const SamplerDesc& b) {
    return a.minFilter == b.minFilter && a.magFilter == b.magFilter && a.addressS == b.addressS &&
           a.addressT == b.addressT && a.addressR == b.addressR && a.compareFunction == b.compareFunction &&
           a.mipFilter == b.mipFilter && a.flag == b.flag;
}

uint64_t samplerKey(const SamplerDesc& desc) {
    // The fields are copied into a plain array of 32-bit words before hashing, so padding or
    // further members of SamplerDesc cannot influence the key.
    const uint32_t words[8] = {desc.minFilter, desc.magFilter, desc.addressS,  desc.addressT,
                               desc.addressR,  desc.compareFunction, desc.mipFilter, desc.flag};
    return fnv1a64(words, sizeof words);
}

} // namespace

// Finds or creates the sampler for a description on one device. The lock is held through the
// creation, so two threads asking for the same description get the same state and not two entries.
std::shared_ptr<mtl::SamplerState> samplerStateForTexture(const SamplerDesc& desc,
                                                          const std::shared_ptr<mtl::Device>& device) {
    if (!device) return nullptr;
    const uint64_t key = samplerKey(desc);
    SamplerCache& cache = samplerCache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    // Entries of devices that are gone go first: their address may be a new device's.
    std::erase_if(cache.entries, [](const SamplerCacheEntry& entry) { return entry.owner.expired(); });
    for (const SamplerCacheEntry& entry : cache.entries) {
        // The hash only narrows the search: the whole description must match.
        if (entry.key == key && entry.device == device.get() && sameSampler(entry.desc, desc)) return entry.sampler;
    }
    auto sampler = device->newSamplerState(metalSamplerDescriptor(desc));
    // A failed creation is not stored, so the next request tries again.
    if (sampler) cache.entries.push_back(SamplerCacheEntry{key, desc, device.get(), device, sampler});
    return sampler;
}

// Counts stored entries, including those of devices already gone, since they are removed by the
// next samplerStateForTexture() call and not here.
size_t samplerCacheSize() {
    SamplerCache& cache = samplerCache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    return cache.entries.size();
}

// Looks up the sampler on first use and keeps it until the description changes. A null result
// leaves the member empty and is tried again next time. The texture's lock is taken before the
// cache's lock; code that needs both has to keep this order to avoid a deadlock.
std::shared_ptr<mtl::SamplerState> MetalTexture::sampler(const std::shared_ptr<mtl::Device>& device) {
    std::lock_guard<std::mutex> lock(samplerMutex_);
    if (!sampler_) sampler_ = samplerStateForTexture(samplerDesc(), device);
    return sampler_;
}

// Number of 2D images in one mip level, counting array elements, cube faces and depth layers. Type
// 6 with arrayLength 2 gives 2 * 6 = 12, type 7 with depth 8 gives 8, and a length or depth of 0
// counts as 1.
uint32_t metalSliceCount(const TextureDesc& desc) {
    const uint32_t arrays = desc.type == 3 || desc.type == 6 ? std::max(1u, desc.arrayLength) : 1u;
    const uint32_t faces = desc.type == 5 || desc.type == 6 ? 6u : 1u;
    const uint32_t layers = desc.type == 7 ? std::max(1u, desc.depth) : 1u;
    return arrays * faces * layers;
}

// Copies one level of one slice from data, starting at offset, into the native texture. Here slice
// is the flat index counted by metalSliceCount(), so for a 3D texture it selects the depth layer.
// A rejected request is reported, returns false and leaves the content version alone.
bool MetalTexture::uploadLevel(uint32_t level, const uint8_t* data, uint64_t length, uint64_t offset,
                               uint32_t bytesPerRow, uint32_t slice) {
    const TextureDesc& d = desc();
    const uint32_t levels = std::max(1u, d.mipLevels);
    if (!texture_ || level >= levels || slice >= metalSliceCount(d)) {
        reportError(String::format("texture upload: no level %u of slice %u", level, slice));
        return false;
    }
    // Each level halves the size but never goes below 1: a 16x4 texture has 2x1 at level 3, since
    // 4 >> 3 would be 0.
    const uint32_t width = std::max(1u, d.width >> level);
    const uint32_t height = std::max(1u, d.height >> level);
    const uint64_t size = textureLevelSize(d.pixelFormat, width, height, 1);
    // The offset is tested before it is subtracted, because length - offset would wrap for an
    // offset past the end. With length 100 and offset 90, a level of 16 bytes is rejected because
    // 10 remain. A size of 0 from textureLevelSize is rejected as well.
    if (size == 0 || data == nullptr || offset > length || size > length - offset) {
        reportError(String::format("texture upload: level %u needs %llu bytes at %llu of %llu", level,
                                   static_cast<unsigned long long>(size), static_cast<unsigned long long>(offset),
                                   static_cast<unsigned long long>(length)));
        return false;
    }
    // PVRTC levels go in whole, with no row pitch (Metal requires 0 for them); other formats give the
    // pitch of one row of pixels or blocks when the caller gives none.
    const bool pvrtc = d.pixelFormat >= 160 && d.pixelFormat <= 167;
    // The fallback is the size of a strip one pixel high, taken from textureLevelSize. For a
    // format with 4 bytes per pixel and a width of 64 that is 256 bytes.
    const uint32_t rowBytes = pvrtc                ? 0u
                              : bytesPerRow != 0 ? bytesPerRow
                                                 : static_cast<uint32_t>(textureLevelSize(d.pixelFormat, width, 1, 1));
    // Metal is handed everything that remains after the offset and not just this level's size; the
    // check above made sure that at least one level is there.
    if (!texture_->replaceRegion(0, 0, width, height, level, data + offset, length - offset, rowBytes, slice)) {
        reportError(String::format("texture upload: level %u was refused", level));
        return false;
    }
    bumpContentVersion();
    return true;
}

// ---- Pipelines, stages, framebuffers

void MetalRenderPipelineState::assignFrom(const RenderPipelineState& other) {
    RenderPipelineState::assignFrom(other);
    if (const auto* metal = dynamic_cast<const MetalRenderPipelineState*>(&other)) state_ = metal->state_;
}

// The native function and its MSL text are taken together, so the source always belongs to the
// function it is stored with.
void MetalShaderFunction::assignFrom(const ShaderFunction& other) {
    ShaderFunction::assignFrom(other);
    if (const auto* metal = dynamic_cast<const MetalShaderFunction*>(&other)) {
        function_ = metal->function_;
        source_ = metal->source_;
    }
}

// Gives the texture that rendering writes to: the multisample twin if slot index has one,
// otherwise the colour attachment itself. The attachment is then the resolve target, see
// metalResolveTextureOf().
std::shared_ptr<GpuTexture> MetalFramebuffer::drawTexture(uint32_t index) const {
    if (index < 4 && multisample_[index]) return multisample_[index];
    return colorAttachment(index);
}

// Maps clip-space depth from the -1..1 range to Metal's 0..1. Read by rows, the third row gives z'
// = 0.5 * z + 0.5 * w, so with w = 1 a depth of -1 becomes 0 and 1 stays 1. The x, y and w values
// pass through unchanged.
std::array<float, 16> MetalFramebuffer::clipSpaceAdjust() const {
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0.5f, 0.5f, 0, 0, 0, 1};
}

// Builds an engine texture around a native one that was created elsewhere. The description is read
// back from the native descriptor, so size, format and level checks such as those in uploadLevel()
// work on it too.
std::shared_ptr<MetalTexture> wrapPlatformTexture(std::shared_ptr<mtl::Texture> texture) {
    if (!texture) return nullptr;
    const mtl::TextureDescriptor& native = texture->descriptor();
    TextureDesc desc;
    desc.type = native.textureType; // the engine's type codes are Metal's
    desc.pixelFormat = native.pixelFormat;
    desc.width = native.width;
    desc.height = native.height;
    desc.depth = native.depth;
    desc.arrayLength = native.arrayLength;
    desc.mipLevels = native.mipmapLevelCount;
    desc.sampleCount = native.sampleCount;
    desc.usage = native.usage & 7;
    // Shared and managed read back as 0 (a texture's code 1 is shared too).
    desc.storage = native.storageMode == mtl::StorageMode::kPrivate      ? 2
                   : native.storageMode == mtl::StorageMode::kMemoryless ? 3
                                                                          : 0;
    return std::make_shared<MetalTexture>(desc, std::move(texture));
}

// Returns null for a texture of another backend as well as for a Metal texture without a native
// object.
std::shared_ptr<mtl::Texture> metalTextureOf(const GpuTexture& texture) {
    const auto* metal = dynamic_cast<const MetalTexture*>(&texture);
    return metal != nullptr ? metal->native() : nullptr;
}

// A resolve target exists only where a multisample twin does. For a single-sample slot the result
// is null, because drawing goes straight into the attachment. The index is checked before it
// reaches the four-element array.
std::shared_ptr<mtl::Texture> metalResolveTextureOf(const ql3dFramebuffer& framebuffer, uint32_t index) {
    const auto* metal = dynamic_cast<const MetalFramebuffer*>(&framebuffer);
    if (metal == nullptr || index >= 4 || !metal->multisample()[index]) return nullptr;
    const auto resolve = framebuffer.colorAttachment(index);
    return resolve ? metalTextureOf(*resolve) : nullptr;
}

// ---- Shader library

std::shared_ptr<ShaderFunction> MetalShaderLibrary::functionFromLibraryData(
    const std::array<uint8_t, 16>& identity, const char* entryName, const uint8_t* data, uint64_t length,
    std::vector<SampledImageBinding>& textures, const std::vector<UniformBlockInfo>& /*uniformBlocks*/,
    const ShaderConstantMap& constants, SourceIdentity& sourceIdentity) {
    // device() is cast to the Metal context and held for the whole call. A library without a Metal
    // context, or with one that has no device, yields no function.
    auto owner = std::dynamic_pointer_cast<MetalContext>(device());
    if (!owner || !owner->metalDevice() || entryName == nullptr) return nullptr;
    if (owner->deviceLimit(0) < 120) {
        // Older devices are handed MSL text: the constants are written into it.
        return functionFromConstantText(identity, entryName, data, length, textures, constants, sourceIdentity);
    }
    std::string error;
    auto library = owner->metalDevice()->newLibraryWithData(data, length, error);
    if (!library) {
        reportError(String::format("shader library: the compiled library of %s was refused: %s", entryName,
                                   error.c_str())
                        .c_str(),
                    false);
        return nullptr;
    }
    mtl::FunctionConstantValues values;
    bool failed = false;
    // Constants are passed by numeric id. An unknown type does not end the loop at once, so one
    // run logs each unusable constant before the null return below.
    for (const auto& [id, value] : constants) {
        uint32_t dataType = 0;
        std::array<uint8_t, 4> bytes{};
        bool narrowed = false;
        if (!metalConstantValue(value, dataType, bytes, narrowed)) {
            debugLog(String::format("shader library: constant %u of %s has the unknown type %d", id, entryName,
                                    shaderConstantType(value)));
            failed = true;
            continue;
        }
        if (narrowed) {
            debugLog(String::format("shader library: constant %u of %s passed to Metal as a 32-bit value", id,
                                    entryName));
        }
        values.setConstantValue(bytes.data(), dataType, id);
    }
    if (failed) return nullptr;
    // The constant values are fixed when the function is created, so they have to be complete at
    // this point; a different set needs another function object.
    auto function = library->newFunction(entryName, values, error);
    if (!function) {
        reportError(String::format("shader library: no function %s in the compiled library: %s", entryName,
                                   error.c_str())
                        .c_str(),
                    false);
        return nullptr;
    }
    return makeGpuObject<MetalShaderFunction>(*owner, kMetalOrigin, entryName, std::move(function), std::string(),
                                              constants);
}

// Compiles MSL text and picks the entry function. Both functionFromSource() and
// functionFromModule() end here. The constants are already written into the text and are kept on
// the result for reference, while the source is stored along with it.
std::shared_ptr<ShaderFunction> MetalShaderLibrary::compileSource(const char* entryName, const std::string& source,
                                                                  const ShaderConstantMap& constants) {
    auto owner = std::dynamic_pointer_cast<MetalContext>(device());
    if (!owner || !owner->metalDevice() || entryName == nullptr) return nullptr;
    // The language version follows from the device limit and the OS major version, and the same
    // choice decides below which newFunction form is called.
    const MetalLanguageChoice language = metalLanguageVersion(owner->deviceLimit(0), owner->platform().osMajor);
    mtl::CompileOptions options;
    options.languageVersion = language.version;
    std::string error;
    std::shared_ptr<mtl::Function> function;
    if (auto library = owner->metalDevice()->newLibraryWithSource(source, options, error)) {
        // SPIRV-Cross renames `main` (a reserved name in MSL) to `main0`.
        const std::string name = std::strcmp(entryName, "main") == 0 ? "main0" : entryName;
        if (language.functionConstants) {
            std::string ignored; // the values are part of the text already
            function = library->newFunction(name, mtl::FunctionConstantValues{}, ignored);
        } else {
            function = library->newFunction(name);
        }
        // Second attempt for text whose entry point kept its name. The names differ just when the
        // caller asked for main, so main0 is tried first and main after it.
        if (!function && name != entryName) function = library->newFunction(entryName);
    } else {
        reportError(String::format("shader library: MSL of %s did not compile: %s", entryName, error.c_str()).c_str(),
                    false);
        // The full text follows the compiler message, because the positions in that message refer
        // to it.
        reportError(source.c_str(), false);
        return nullptr;
    }
    // A stage without a Metal function could never draw: the library is told there is none.
    if (!function) {
        reportError(String::format("shader library: no function %s in the MSL", entryName).c_str(), false);
        return nullptr;
    }
    return makeGpuObject<MetalShaderFunction>(*owner, kMetalOrigin, entryName, std::move(function), source,
                                              constants);
}

std::shared_ptr<ShaderFunction> MetalShaderLibrary::functionFromSource(const std::array<uint8_t, 16>& /*identity*/,
                                                                       const SourceIdentity& /*sourceIdentity*/,
                                                                       const char* entryName, const std::string& source,
                                                                       std::vector<SampledImageBinding>& /*textures*/,
                                                                       const ShaderConstantMap& constants) {
    return compileSource(entryName, source, constants);
}

// Translates the module to MSL and compiles the result. An empty text counts as a failed
// translation and gives null before Metal is asked.
std::shared_ptr<ShaderFunction> MetalShaderLibrary::functionFromModule(const std::shared_ptr<SpirvVariantLibrary>& module) {
    if (!module || module->compiler() == nullptr) return nullptr;
    const std::string text = module->compile();
    if (text.empty()) return nullptr;
    return compileSource(module->entryPointName(), text, module->constants());
}

// ---- The device

MetalContext::MetalContext(std::shared_ptr<mtl::Device> device, MetalPlatformInfo platform)
    : ql3dContext(DeviceKind::kMetal), device_(std::move(device)), platform_(platform) {
    // Without a device these entries are not written and keep what the base class gave them.
    if (device_) {
        properties_[2] = {1, 0}; // texture rows are stored top first
        properties_[100] = {1, 0};
        properties_[101] = {0, 0};
    }
}

MetalContext::~MetalContext() = default;

// The context has to be owned by a shared_ptr, because the command queue methods call
// shared_from_this(). With no device the new context is shut down explicitly and null is returned,
// so callers get either a context with a device or nothing.
std::shared_ptr<ql3dContext> createMetalContext(MetalPlatformInfo platform) {
    auto device = mtl::createRecordingDevice();
    auto context = std::make_shared<MetalContext>(device, platform);
    if (!device) {
        reportError(kNoMetalDevice, false);
        context->shutdown();
        return nullptr;
    }
    return context;
}

bool MetalContext::supportsPixelFormat(uint32_t format) const {
    return device_ && metalSupportsPixelFormat(format, platform_, *device_);
}

// Returns false without a device. createFence() depends on this, since it uses device_ directly
// after a successful query.
bool MetalContext::supportsFeature(uint32_t code) const {
    return device_ && metalSupportsFeature(code, platform_, *device_);
}

uint32_t MetalContext::deviceLimit(uint32_t code) const {
    return device_ ? metalDeviceLimit(code, platform_, *device_) : 0;
}

double MetalContext::lastPresentationTime() const {
    std::lock_guard<std::mutex> lock(presentationMutex_);
    return lastPresentation_;
}

// Stores the time of a presentation and records the gap since the one before. After 10.0, a call
// with 10.5 records 0.5. A following call with 0 records 0 and leaves 10.5 in place, so the next
// valid time is measured from there. The first valid time records nothing, having no predecessor.
void MetalContext::recordPresentation(double t) {
    std::lock_guard<std::mutex> lock(presentationMutex_);
    const double previous = lastPresentation_;
    if (t > 0) lastPresentation_ = t;
    // The subtraction is done in double and narrowed afterwards; converting large timestamps to
    // float first would lose the small difference.
    if (previous != 0) frameStatistics()->recordPresentInterval(t > 0 ? static_cast<float>(t - previous) : 0.0f);
}

// Waits until the queues in queues_ have nothing in flight. Strong references are collected under
// the lock and the waiting happens after it is released, so newCommandQueue() and
// registeredQueueCount() are not blocked by the GPU.
void MetalContext::waitUntilIdle() {
    std::deque<std::shared_ptr<MetalCommandQueue>> live;
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        for (const auto& weak : queues_) {
            if (auto queue = weak.lock()) live.push_back(std::move(queue));
        }
    }
    for (const auto& queue : live) {
        while (auto first = queue->firstInFlight()) first->waitUntilCompleted();
    }
}

// The wait comes first, so that the pooled framebuffers are not released while commands in those
// queues may still draw into them. Repeated calls return at once.
void MetalContext::shutdown() {
    if (isShutDown()) return;
    waitUntilIdle();
    // Pooled view framebuffers hold the view's depth texture and their multisample twins.
    viewFramebuffers_.clear();
    ql3dContext::shutdown();
}

// Expired entries stay in the list until newCommandQueue() removes them, so they are skipped here
// and the list size alone would be too high.
size_t MetalContext::registeredQueueCount() {
    std::lock_guard<std::mutex> lock(queueMutex_);
    return static_cast<size_t>(std::count_if(queues_.begin(), queues_.end(), [](const auto& q) { return !q.expired(); }));
}

// Creates a new native sampler per call and does not go through the cache that textures use.
// Returns null on failure, unlike makeTexture() and createBuffer().
std::shared_ptr<SamplerState> MetalContext::createSampler(const SamplerDesc& desc) {
    if (!device_) return nullptr;
    auto sampler = device_->newSamplerState(metalSamplerDescriptor(desc));
    if (!sampler) return nullptr;
    return makeGpuObject<MetalSamplerState>(*this, kMetalOrigin, desc, std::move(sampler));
}

// Stores the description with at least one mip level, so loops over desc().mipLevels run at least
// once. The wrapper is returned even if Metal made no texture; callers that need the native object
// have to check native().
std::shared_ptr<MetalTexture> MetalContext::makeTexture(const TextureDesc& desc) {
    TextureDesc fixed = desc;
    fixed.mipLevels = std::max(1u, desc.mipLevels);
    auto native = device_ ? device_->newTexture(metalTextureDescriptor(fixed)) : nullptr;
    return makeGpuObject<MetalTexture>(*this, kMetalOrigin, fixed, std::move(native));
}

// Creates a texture and fills it from tightly ordered data. Empty data gives a texture without
// contents. Null comes back just for a mipmapped 3D request; failed uploads are reported and the
// texture is still returned.
std::shared_ptr<GpuTexture> MetalContext::createTextureWithData(const TextureDesc& desc, const MappedBuffer& data,
                                                                uint32_t bytesPerRow) {
    if (desc.mipLevels >= 2 && desc.depth >= 2) {
        debugLog("texture: Metal makes no mipmapped 3D texture from data");
        return nullptr;
    }
    auto texture = makeTexture(desc);
    if (data.empty() || !texture->native()) return texture;
    // PVRTC levels go in whole, without a row pitch.
    const bool pvrtc = desc.pixelFormat >= 160 && desc.pixelFormat <= 167;
    const uint32_t rowBytes = pvrtc ? 0 : bytesPerRow;
    if (desc.storage == 2) {
        // Private textures take no writes from the CPU: the levels go into a shared twin, and one blit on
        // the upload queue copies each level over; the call returns once the copy has completed.
        TextureDesc shared = desc;
        shared.storage = 1;
        // This recursive call takes the direct path further down, because the twin's storage code
        // is no longer 2. It also adds the bytes to the upload counter, so the private path does
        // not count them again.
        auto staging = createTextureWithData(shared, data, bytesPerRow);
        auto commands = uploadCommandQueue()->commandBuffer();
        auto blit = commands ? std::static_pointer_cast<MetalBlitEncoder>(commands->blitEncoder()) : nullptr;
        if (!staging || !blit) {
            reportError("texture upload: no staging copy for a private texture", false);
            return texture;
        }
        for (uint32_t slice = 0; slice < metalSliceCount(texture->desc()); ++slice) {
            for (uint32_t level = 0; level < texture->desc().mipLevels; ++level) {
                // Source and destination use the same level and slice number, as the twin differs
                // from the texture in storage alone.
                blit->copyTextureToTexture(staging, level, 0, 0, std::max(1u, desc.width >> level),
                                           std::max(1u, desc.height >> level), texture, level, 0, 0, slice, slice);
            }
        }
        blit->endEncoding();
        commands->commit();
        // The staging texture and the command buffer are local, so the copy has to finish before
        // they go out of scope.
        commands->waitUntilCompleted();
        return texture;
    }
    // The data holds the slices in order (array slice 0 face 0 … 5, array slice 1 …), each with its levels
    // from level 0 down; a 3-D level holds its depth layers one after another. The upload stops once the
    // data is used up (data of the first levels alone for a texture whose other levels are made later); a
    // level cut short by the end of the data is reported. The caller's row pitch serves level 0 of each
    // slice; later levels are tightly packed.
    if (rowBytes != 0 && desc.mipLevels >= 2 && rowBytes != textureLevelSize(desc.pixelFormat, desc.width, 1, 1)) {
        debugLog(String::format("texture: row pitch %u serves level 0 only; later levels are tightly packed", rowBytes));
    }
    uint64_t offset = 0;
    uint64_t uploaded = 0;
    const uint32_t levels = texture->desc().mipLevels;
    const uint32_t layers = desc.type == 7 ? std::max(1u, desc.depth) : 1u;
    // Separates array slices from depth layers, since metalSliceCount() multiplies them. A 3D
    // texture with depth 8 gives 8 / 8 = 1 slice with 8 layers, and a cube gives 6 slices with 1
    // layer.
    const uint32_t slices = metalSliceCount(texture->desc()) / layers;
    bool stopped = false;
    for (uint32_t slice = 0; slice < slices && !stopped; ++slice) {
        for (uint32_t level = 0; level < levels && !stopped; ++level) {
            const uint32_t width = std::max(1u, desc.width >> level);
            const uint32_t height = std::max(1u, desc.height >> level);
            const uint64_t size = textureLevelSize(desc.pixelFormat, width, height, 1);
            for (uint32_t layer = 0; layer < layers; ++layer) {
                // The end-of-data test comes first, so running out exactly at a level boundary
                // stops quietly, while a partly present level reaches uploadLevel() and is
                // reported. For a 4x4 texture with 4 bytes per pixel and three levels, the offsets
                // are 0, 64 and 80, and complete data ends at 84.
                stopped = offset >= data.length() ||
                          !texture->uploadLevel(level, data.data(), data.length(), offset, level == 0 ? rowBytes : 0,
                                                slice * layers + layer);
                if (stopped) break;
                offset += size;
                uploaded += size;
            }
        }
    }
    frameStatistics()->addCounter(FrameCounter::kTextureUploadBytes, uploaded);
    return texture;
}

// Creates single-sample textures for colour and depth/stencil and wraps them in a framebuffer. A
// format of 0 leaves that attachment out. For a sampleCount above 1, createFramebuffer() adds the
// multisample twins.
std::shared_ptr<ql3dFramebuffer> MetalContext::createRenderTarget(uint32_t width, uint32_t height, uint32_t colorFormat,
                                                                 uint32_t depthStencilFormat, uint32_t storage,
                                                                 uint32_t flags, uint32_t sampleCount) {
    FramebufferDesc desc;
    desc.width = width;
    desc.height = height;
    desc.sampleCount = std::max(1u, sampleCount);
    if (colorFormat != 0) {
        TextureDesc color;
        color.type = 2; // 2D (type 0 is Metal's 1D)
        color.width = width;
        color.height = height;
        // With flag 0x2 the level count is the whole part of log2 of the shorter side, so 256x128
        // gets 7 levels and the last one is 4x2. A shorter side of 1 is excluded, because its
        // logarithm is 0 and a texture needs one level.
        color.mipLevels = (flags & 0x2) != 0 && std::min(width, height) > 1
                              ? static_cast<uint32_t>(std::floor(std::log2(std::min(width, height))))
                              : 1;
        color.pixelFormat = colorFormat;
        color.usage = 0x5;
        color.storage = storage;
        desc.colorTextures[0] = makeTexture(color);
        desc.colorFormat = colorFormat;
    }
    if (depthStencilFormat != 0) {
        TextureDesc depth;
        depth.type = 2;
        depth.width = width;
        depth.height = height;
        depth.pixelFormat = depthStencilFormat;
        depth.usage = 0x5;
        // Storage code 3 is memoryless, so the contents do not survive the pass. It is chosen when
        // the caller sets flag 0x4 and the device supports it; otherwise the requested storage is
        // used.
        depth.storage = (flags & 0x4) != 0 && supportsFeature(14) ? 3 : storage;
        auto texture = makeTexture(depth);
        // A combined depth/stencil format passes both tests, and the same texture then serves both
        // attachments.
        if (isDepthFormat(depthStencilFormat)) desc.depthTexture = texture;
        if (isStencilFormat(depthStencilFormat)) desc.stencilTexture = texture;
        desc.depthFormat = depthStencilFormat;
    }
    auto framebuffer = std::static_pointer_cast<MetalFramebuffer>(createFramebuffer(desc));
    // Replaces the flags that createFramebuffer() derived from the textures with the caller's own
    // set.
    framebuffer->setFlags(flags);
    return framebuffer;
}

// Derives the flags from the attachments: 0x1 for a depth texture with a format, 0x2 for a
// mipmapped first colour texture, 0x4 for memoryless depth or stencil. The stencil texture is
// consulted only if there is no depth texture.
uint32_t MetalContext::framebufferFlags(const FramebufferDesc& desc) const {
    uint32_t flags = 0;
    if (desc.depthTexture && desc.depthFormat != 0) flags |= 0x1;
    const auto& depthOrStencil = desc.depthTexture ? desc.depthTexture : desc.stencilTexture;
    if (depthOrStencil && depthOrStencil->desc().storage == 3) flags |= 0x4;
    if (desc.colorTextures[0] && desc.colorTextures[0]->desc().mipLevels > 1) flags |= 0x2;
    return flags;
}

// Slots without a colour texture stay empty, and a sample count of 1 gives four empty slots, which
// makes drawTexture() fall back to the attachments.
std::array<std::shared_ptr<GpuTexture>, 4> MetalContext::multisampleTwins(const FramebufferDesc& desc) {
    // Multisampled: the given textures are the resolve targets; each gets a memoryless multisample twin.
    std::array<std::shared_ptr<GpuTexture>, 4> multisample{};
    if (desc.sampleCount > 1) {
        for (uint32_t i = 0; i < 4; ++i) {
            if (!desc.colorTextures[i]) continue;
            TextureDesc twin = desc.colorTextures[i]->desc();
            twin.type = 4; // 2D multisample
            twin.mipLevels = 1;
            twin.sampleCount = desc.sampleCount;
            twin.usage = 0x4;
            // Memoryless storage is enough because the samples are resolved into the given
            // texture; where it is not supported, the twin is private.
            twin.storage = supportsFeature(14) ? 3 : 2;
            multisample[i] = makeTexture(twin);
        }
    }
    return multisample;
}

// Builds the framebuffer with its colour twins, then derives its flags from the description. The
// result is always a MetalFramebuffer, which createRenderTarget() relies on for its static cast.
std::shared_ptr<ql3dFramebuffer> MetalContext::createFramebuffer(const FramebufferDesc& desc) {
    auto framebuffer = makeGpuObject<MetalFramebuffer>(*this, kMetalOrigin, desc, multisampleTwins(desc));
    framebuffer->setFlags(framebufferFlags(desc));
    // Every attachment of a pass has one sample count: a single-sample depth/stencil texture of a
    // multisampled framebuffer gets a multisample twin to draw into.
    const std::shared_ptr<GpuTexture> depth = framebuffer->depthStencilAttachment();
    // A depth texture that already has enough samples is used as it is. With sampleCount 4, a
    // depth texture of 1 sample gets a twin and one of 4 samples does not.
    if (desc.sampleCount > 1 && depth && depth->desc().sampleCount < desc.sampleCount) {
        TextureDesc twin = depth->desc();
        twin.type = 4; // 2D multisample
        twin.mipLevels = 1;
        twin.sampleCount = desc.sampleCount;
        twin.usage = 0x5;
        framebuffer->setMultisampleDepth(makeTexture(twin));
    }
    return framebuffer;
}

// Takes a framebuffer from the pool and points it at this frame's textures, which saves creating
// an object and its twins per frame. Returns null if the pool has none to give.
std::shared_ptr<MetalFramebuffer> MetalContext::viewFramebuffer(const FramebufferDesc& desc) {
    auto framebuffer = viewFramebuffers_.acquire(
        [&] { return std::make_unique<MetalFramebuffer>(FramebufferDesc{}, std::array<std::shared_ptr<GpuTexture>, 4>{}); });
    if (!framebuffer) return nullptr;
    // The twins of the frame before serve again when the size, formats and sample count are the same.
    const FramebufferDesc& before = framebuffer->desc();
    const bool sameShape = before.width == desc.width && before.height == desc.height &&
                           before.colorFormat == desc.colorFormat && before.sampleCount == desc.sampleCount;
    // Reuse also asks for a twin in slot 0, so a framebuffer fresh from the pool with empty slots
    // goes through multisampleTwins().
    auto twins = sameShape && desc.sampleCount > 1 && framebuffer->multisample()[0] ? framebuffer->multisample()
                                                                                   : multisampleTwins(desc);
    framebuffer->assignView(desc, std::move(twins), framebufferFlags(desc));
    registerAndAttach(*this, framebuffer, kMetalOrigin);
    return framebuffer;
}

// The wrapper is returned even without a native buffer; its map() then gives null.
std::shared_ptr<GpuBuffer> MetalContext::createBuffer(uint64_t length, uint32_t storage, uint32_t usage) {
    auto native = device_ ? device_->newBuffer(length, metalStorageMode(storage)) : nullptr;
    return makeGpuObject<MetalBuffer>(*this, kMetalOrigin, std::move(native), length, storage, usage);
}

// Creates a buffer that already holds the data when the call returns. Storage codes 0 and 1 are
// filled directly by Metal; other codes get an empty buffer that is filled by a GPU copy from a
// shared staging buffer.
std::shared_ptr<GpuBuffer> MetalContext::createBufferWithData(const MappedBuffer& data, uint32_t storage,
                                                              uint32_t usage) {
    const uint64_t n = data.length();
    std::shared_ptr<mtl::Buffer> native;
    if (device_ && (storage == 0 || storage == 1)) {
        native = device_->newBufferWithBytes(data.data(), n, metalStorageMode(storage));
    } else if (device_) {
        native = device_->newBuffer(n, metalStorageMode(storage));
        auto staging = device_->newBufferWithBytes(data.data(), n, mtl::StorageMode::kShared);
        // The staging buffer counts towards the buffer total while it exists and is taken off
        // again below, so the running total is unchanged afterwards. The created-bytes counter
        // keeps its amount.
        frameStatistics()->addTotal(FrameTotal::kBufferBytes, static_cast<int64_t>(n));
        frameStatistics()->addCounter(FrameCounter::kBufferCreatedBytes, n);
        if (native && staging) {
            auto queue = std::static_pointer_cast<MetalCommandQueue>(uploadCommandQueue());
            auto commandBuffer = queue->native()->commandBuffer();
            auto blit = commandBuffer->blitCommandEncoder();
            blit->copyBuffer(staging, 0, native, 0, n);
            blit->endEncoding();
            commandBuffer->enqueue();
            commandBuffer->commit();
            // After this wait the new buffer can be used on another queue without further
            // synchronisation against the upload.
            commandBuffer->waitUntilCompleted();
        }
        frameStatistics()->addTotal(FrameTotal::kBufferBytes, -static_cast<int64_t>(n)); // staging released
    }
    frameStatistics()->addCounter(FrameCounter::kBufferUploadBytes, n);
    return makeGpuObject<MetalBuffer>(*this, kMetalOrigin, std::move(native), n, storage, usage);
}

// Lets Metal use the caller's memory directly where the storage mode is visible to the CPU and the
// memory is writable. Read-only memory or another mode gets a copy instead. Null or empty data
// ends in the error below.
std::shared_ptr<GpuBuffer> MetalContext::wrapBuffer(const MappedBuffer& data, uint32_t storage, uint32_t usage) {
    std::shared_ptr<mtl::Buffer> native;
    if (device_ && data.data() != nullptr && data.length() != 0) {
        const mtl::StorageMode mode = metalStorageMode(storage);
        const bool hostVisible = mode == mtl::StorageMode::kShared || mode == mtl::StorageMode::kManaged;
        if (hostVisible && !data.isReadOnly()) {
            MappedBuffer kept = data; // held by the Metal buffer until it is destroyed
            // The callback runs when Metal releases the buffer and drops the kept MappedBuffer.
            // The lambda has to be mutable, because it assigns to its captured copy.
            native = device_->newBufferWithBytesNoCopy(data.data(), data.length(), mode,
                                                       [kept]() mutable { kept = MappedBuffer(); });
        } else {
            native = device_->newBufferWithBytes(data.data(), data.length(), mode);
        }
    }
    if (!native) {
        reportError(String::format("wrapBuffer: no Metal buffer over %llu bytes", static_cast<unsigned long long>(data.length())));
        return nullptr;
    }
    return makeGpuObject<MetalWrappedBuffer>(*this, kMetalOrigin, std::move(native), storage, usage, data);
}

// Hands ownership to the caller and keeps a weak reference, so waitUntilIdle() can reach the queue
// without extending its life. Expired entries are removed here, which stops the list from growing
// as queues come and go.
std::shared_ptr<CommandQueue> MetalContext::newCommandQueue() {
    auto self = std::static_pointer_cast<MetalContext>(shared_from_this());
    auto queue = std::make_shared<MetalCommandQueue>(self, device_ ? device_->newCommandQueue() : nullptr);
    std::lock_guard<std::mutex> lock(queueMutex_);
    queues_.erase(std::remove_if(queues_.begin(), queues_.end(), [](const auto& q) { return q.expired(); }),
                  queues_.end());
    queues_.push_back(queue);
    return queue;
}

// Created on first request and then owned by the context, so each later call returns the same
// queue.
std::shared_ptr<CommandQueue> MetalContext::mainCommandQueue() {
    if (!mainQueue_) {
        mainQueue_ = std::make_shared<MetalCommandQueue>(std::static_pointer_cast<MetalContext>(shared_from_this()),
                                                         device_ ? device_->newCommandQueue() : nullptr);
    }
    return mainQueue_;
}

// A queue of its own for the staging copies, created on first request and kept like the main
// queue.
std::shared_ptr<CommandQueue> MetalContext::uploadCommandQueue() {
    if (!uploadQueue_) {
        uploadQueue_ = std::make_shared<MetalCommandQueue>(std::static_pointer_cast<MetalContext>(shared_from_this()),
                                                           device_ ? device_->newCommandQueue() : nullptr);
    }
    return uploadQueue_;
}

// Checks that the vertex layouts supply what the vertex function reads, matching inputs by
// location and name. The loops go on after a mismatch, so one call logs all of them.
bool validatePipelineDesc(const RenderPipelineDesc& desc) {
    if (!desc.vertexFunction) {
        debugLog("render pipeline: no vertex function");
        return false;
    }
    for (size_t i = 0; i < desc.vertexLayouts.size(); ++i) {
        for (size_t j = i + 1; j < desc.vertexLayouts.size(); ++j) {
            // Two layouts on the same buffer index are logged but do not make the description
            // invalid.
            if (desc.vertexLayouts[i].bufferIndex == desc.vertexLayouts[j].bufferIndex) {
                debugLog(String::format("render pipeline: two layouts use buffer %u", desc.vertexLayouts[i].bufferIndex));
            }
        }
    }
    bool valid = true;
    for (const VertexInputInfo& input : desc.vertexFunction->vertexInputs()) {
        bool satisfied = false;
        for (const VertexLayout& layout : desc.vertexLayouts) {
            const auto attribute =
                std::find_if(layout.attributes.begin(), layout.attributes.end(), [&](const VertexAttribute& a) {
                    // Widening to 64 bits keeps the comparison free of sign conversion: an input
                    // location of -1 cannot match an unsigned location of 4294967295.
                    return static_cast<int64_t>(a.location) == input.location;
                });
            if (attribute == layout.attributes.end()) continue;
            if (attribute->name == input.name) {
                satisfied = true;
                break;
            }
            debugLog(String::format("render pipeline: location %d is %s in the layout but %s in the shader",
                                    input.location, attribute->name.c_str(), input.name.c_str()));
            // The search continues in the other layouts, yet the description stays invalid even if
            // one of them has the right name, since two attributes then claim one location.
            valid = false;
        }
        if (!satisfied) {
            debugLog(String::format("render pipeline: no attribute for input %s at location %d", input.name.c_str(),
                                    input.location));
            valid = false;
        }
    }
    return valid;
}

// Returns null without a device, for an invalid description or when Metal refuses the pipeline.
std::shared_ptr<RenderPipelineState> MetalContext::createRenderPipeline(const RenderPipelineDesc& desc) {
    if (!device_ || !validatePipelineDesc(desc)) return nullptr;
    const auto* vertex = dynamic_cast<const MetalShaderFunction*>(desc.vertexFunction.get());
    const auto* fragment = dynamic_cast<const MetalShaderFunction*>(desc.fragmentFunction.get());
    // The name comes from the native function and not from the engine's entry name, because
    // compileSource() may have resolved main to main0.
    const std::string vertexName = vertex != nullptr && vertex->native() ? vertex->native()->name() : std::string();
    // No fragment function: rasterisation is off.
    const std::string fragmentName =
        fragment != nullptr && fragment->native() ? fragment->native()->name() : std::string();
    std::string error;
    auto state = device_->newRenderPipelineState(metalRenderPipelineDescriptor(desc, vertexName, fragmentName), error);
    if (!state) {
        debugLog(String::format("render pipeline: %s", error.empty() ? "creation failed" : error.c_str()));
        return nullptr;
    }
    return makeGpuObject<MetalRenderPipelineState>(*this, kMetalOrigin, desc, std::move(state));
}

// Unlike createRenderPipeline(), this returns a wrapper even when there is no native state.
std::shared_ptr<DepthStencilState> MetalContext::createDepthStencilState(const DepthStencilDesc& desc) {
    auto state = device_ ? device_->newDepthStencilState(metalDepthStencilDescriptor(desc)) : nullptr;
    return makeGpuObject<MetalDepthStencilState>(*this, kMetalOrigin, desc, std::move(state));
}

std::shared_ptr<ShaderLibrary> MetalContext::createShaderLibrary() {
    return makeGpuObject<MetalShaderLibrary>(*this, kMetalOrigin,
                                             std::shared_ptr<const SpirvCompilerOptions>(createCompilerOptions(*this)));
}

std::shared_ptr<GpuFence> MetalContext::createFence() {
    if (!supportsFeature(2)) {
        reportError(kNoFences, false);
        return nullptr;
    }
    return makeGpuObject<MetalFence>(*this, kMetalOrigin, device_->newFence());
}

// Tests the OS version alone, so without a device the result is a scope with no native object,
// which begin() and end() accept.
std::shared_ptr<CaptureScope> MetalContext::createCaptureScope() {
    if (platform_.osMajor < 13) {
        reportError(kNoCaptureScopes, false);
        return nullptr;
    }
    return std::make_shared<MetalCaptureScope>(device_, device_ ? device_->newCaptureScope() : nullptr,
                                               platform_.osMajor);
}

// Starts a capture and opens the scope. The depth rises even without a native scope, so that
// begin() and end() stay balanced for the caller.
void MetalCaptureScope::begin() {
    if (osMajor_ < 13) {
        reportError(kNoCaptureScopes, false);
        return;
    }
    if (device_ && scope_) {
        std::string error;
        device_->startCapture(scope_, error); // a capture that cannot start leaves the scope working
        scope_->beginScope();
    }
    ++depth_;
}

void MetalCaptureScope::end() {
    if (osMajor_ < 13) {
        reportError(kNoCaptureScopes, false);
        return;
    }
    // An end() without a matching begin() is ignored; this keeps the depth from going below zero
    // and the native scope from being closed twice.
    if (depth_ == 0) return;
    --depth_;
    if (scope_) scope_->endScope();
}

} // namespace ql
