/*
 * Creates 2D textures from raw pixels, files or bytes in memory, and keeps the current one in a
 * slot with its size and GL format. Raw pixels first get a device pixel format, are widened to
 * four bytes where needed, and then go to the device with a tight row length. Files and encoded
 * bytes go through one process-wide loader hook instead. Row uploads and mipmaps are recorded on
 * the command buffer from the load settings, or on one made for the call; only the latter is
 * committed here.
 */
#include "render/TextureSlot.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <string>

#include "stream/OpenStream.h"
#include "core/Log.h"
#include "render/UtilityTextures.h"
#include "render/device/CommandBuffer.h"
#include "render/device/GpuResource.h"
#include "render/device/RenderEncoder.h"
#include "render/device/ql3dContext.h"

namespace ql {

// A null texture gets 1, the same answer as a texture without the usage bit.
int textureOriginFlag(const GpuTexture* texture) {
    return texture != nullptr && (texture->desc().usage & 4u) != 0 ? 0 : 1;
}

namespace {

// Atomic, so it can be switched while another thread is finishing an upload.
std::atomic<bool> gSynchronousUploads{false};

// This mutex and the hook below are built on first use, so a loader can be installed even during
// static initialisation of another source file. The hook must only be touched with the mutex held.
std::mutex& textureLoaderMutex() {
    static std::mutex mutex;
    return mutex;
}

TextureFileLoader& textureLoaderHook() {
    static TextureFileLoader hook;
    return hook;
}

bool slotDeviceSupports(const ql3dContext* device, uint32_t format) {
    return device != nullptr && device->supportsPixelFormat(format);
}

// floor(c x 255 / max) for the packed-channel widening.
uint8_t widenChannel(uint32_t c, uint32_t max) { return static_cast<uint8_t>(c * 255 / max); }

} // namespace

std::shared_ptr<ql3dContext> TextureLoadSettings::resolvedDevice() const {
    return device != nullptr ? device : currentDevice();
}

// Pair this with finishCommands(): a command buffer made here is committed by nothing else. Null
// when there is no device or no upload queue.
std::shared_ptr<CommandBuffer> TextureLoadSettings::uploadCommandBuffer() const {
    if (commandBuffer != nullptr) {
        return commandBuffer;
    }
    auto target = resolvedDevice();
    if (target == nullptr) {
        return nullptr;
    }
    auto queue = target->uploadCommandQueue();
    return queue != nullptr ? queue->commandBuffer() : nullptr;
}

void TextureLoadSettings::finishCommands(const std::shared_ptr<CommandBuffer>& commands) const {
    // A command buffer supplied in the settings stays open for its owner to commit. It must not be
    // waited for here, since uncommitted work cannot complete; synchronous uploads therefore have
    // no effect on it.
    if (commands == nullptr || commands == commandBuffer) {
        return;
    }
    commands->commit();
    if (synchronousUploads()) {
        commands->waitUntilCompleted();
    }
}

void setSynchronousUploads(bool on) { gSynchronousUploads.store(on); }
bool synchronousUploads() { return gSynchronousUploads.load(); }

// Only capability 1 can be true; every other number gives false.
bool deviceHasCapability(const ql3dContext& device, int capability) {
    if (capability == 1) {
        return device.backend() != GpuBackend::kNull && device.supportsPixelFormat(162);
    }
    return false;
}

// The packed 16-bit formats map to their type codes, not to a channel layout. A slot holding such
// a texture therefore carries a type code in glFormat, and pixelFormatFor() recognises uploads to
// it by glType. An unlisted format is logged and gives 0.
uint32_t glFormatOf(uint32_t pixelFormat) {
    switch (pixelFormat) {
    case 1: return GlPixelCodes::kAlpha;
    case 10: return GlPixelCodes::kRed;
    case 30: return GlPixelCodes::kRg;
    case 40: return GlPixelCodes::kUnsignedShort565;
    case 41: return GlPixelCodes::kUnsignedShort5551;
    case 42: return GlPixelCodes::kUnsignedShort4444;
    case 70: case 204: case 208: return GlPixelCodes::kRgba;
    case 80: return GlPixelCodes::kBgra;
    case 264: return GlPixelCodes::kLuminance;
    case 265: return GlPixelCodes::kLuminanceAlpha;
    case 266: return GlPixelCodes::kRgb;
    default:
        debugLog(("texture slot: pixel format " + std::to_string(pixelFormat) + " has no GL format").c_str());
        return 0;
    }
}

// Tries the packed type first, then the channel layout, and settles on 70 when the device supports
// neither. RGBA pixels of type 4444 on a device without format 42 thus end as 70, and
// convertToRgba8() widens them to match. A null device supports nothing, so it also gives 70.
uint32_t pixelFormatFor(const ql3dContext* device, uint32_t glFormat, uint32_t glType) {
    uint32_t packed = 0;
    switch (glType) {
    case GlPixelCodes::kUnsignedShort4444: packed = 42; break;
    case GlPixelCodes::kUnsignedShort5551: packed = 41; break;
    case GlPixelCodes::kUnsignedShort565: packed = 40; break;
    default: break;
    }
    if (packed != 0 && slotDeviceSupports(device, packed)) {
        return packed;
    }
    uint32_t format = 0;
    switch (glFormat) {
    case GlPixelCodes::kRed: format = 10; break;
    case GlPixelCodes::kAlpha: format = 1; break;
    case GlPixelCodes::kRgb: format = slotDeviceSupports(device, 266) ? 266 : 0; break;
    case GlPixelCodes::kRgba: format = 70; break;
    case GlPixelCodes::kLuminance: format = 264; break;
    case GlPixelCodes::kLuminanceAlpha: format = 265; break;
    case GlPixelCodes::kRg: format = 30; break;
    default: break;
    }
    return slotDeviceSupports(device, format) && format != 0 ? format : 70;
}

// Returns the input itself whenever it does not convert, whether no conversion is needed or none
// is possible. Callers must therefore check the length of the result against the target format
// before using it.
MappedBuffer convertToRgba8(const MappedBuffer& pixels, uint32_t targetFormat, uint32_t glFormat, uint32_t glType,
                            uint32_t width, uint32_t rows) {
    if (targetFormat != 70 || pixels.empty()) {
        return pixels;
    }
    const uint64_t count = static_cast<uint64_t>(width) * rows;
    const bool packed = glType == GlPixelCodes::kUnsignedShort4444 || glType == GlPixelCodes::kUnsignedShort5551 ||
                        glType == GlPixelCodes::kUnsignedShort565;
    const bool rgb = glType == GlPixelCodes::kUnsignedByte && glFormat == GlPixelCodes::kRgb;
    const uint64_t inputBytes = packed ? 2 : rgb ? 3 : 0;
    // An inputBytes of 0 means this layout has no widening here, so the pixels pass through. The
    // cap of 2^28 pixels holds the output to 1 GiB, and the length test keeps the loop from
    // reading past the input.
    if (inputBytes == 0 || count == 0 || count > (1ull << 28) || pixels.length() < count * inputBytes) {
        return pixels;
    }
    MappedBuffer out = MappedBuffer::createAnonymous(count * 4);
    if (out.data() == nullptr) {
        return pixels;
    }
    const uint8_t* in = pixels.data();
    uint8_t* o = out.data();
    for (uint64_t i = 0; i < count; ++i, o += 4) {
        if (rgb) {
            // Three bytes keep their order and gain alpha 255 (RGB stays RGB).
            o[0] = in[i * 3];
            o[1] = in[i * 3 + 1];
            o[2] = in[i * 3 + 2];
            o[3] = 255;
            continue;
        }
        uint16_t v;
        // Copied bytewise because the input need not be aligned for 16-bit reads; the value is
        // taken in the host's byte order.
        std::memcpy(&v, in + i * 2, 2);
        // Red sits in the top four bits and alpha in the lowest: 0xF00F becomes 255, 0, 0, 255.
        if (glType == GlPixelCodes::kUnsignedShort4444) {
            o[0] = widenChannel((v >> 12) & 15, 15);
            o[1] = widenChannel((v >> 8) & 15, 15);
            o[2] = widenChannel((v >> 4) & 15, 15);
            o[3] = widenChannel(v & 15, 15);
        } else if (glType == GlPixelCodes::kUnsignedShort5551) {
            o[0] = widenChannel((v >> 11) & 31, 31);
            o[1] = widenChannel((v >> 6) & 31, 31);
            o[2] = widenChannel((v >> 1) & 31, 31);
            // The single alpha bit becomes fully clear or fully opaque: 0xF801 gives 255, 0, 0,
            // 255.
            o[3] = (v & 1) != 0 ? 255 : 0;
        } else {
            o[0] = widenChannel((v >> 11) & 31, 31);
            // Green has six bits, so its maximum is 63: a value of 32 gives 8160 / 63, truncated
            // to 129.
            o[1] = widenChannel((v >> 5) & 63, 63);
            o[2] = widenChannel(v & 31, 31);
            o[3] = 255;
        }
    }
    return out;
}

// Counts the halvings of the longer side down to 1, plus the base level. 256 x 64 takes 8 halvings
// and so has 9 levels; 300 also gives 9, because odd sides round down. A side of 0 or 1 gives 1.
uint32_t textureLevelCount(uint32_t width, uint32_t height) {
    uint32_t side = std::max(width, height);
    if (side < 2) {
        return 1;
    }
    uint32_t levels = 1;
    while (side > 1) {
        side >>= 1;
        ++levels;
    }
    return levels;
}

// A null `current` means the texture does not exist yet, and the answer then shows what the filter
// mode would like; create() uses this to decide whether to allocate mipmaps. With a texture given,
// mip filtering is turned off if it has only one level.
SamplerDesc makeSamplerDescription(int wrapMode, int filterMode, const GpuTexture* current) {
    SamplerDesc s;
    const uint32_t levels = current != nullptr ? current->desc().mipLevels : 0;
    switch (filterMode) {
    case 1: s.minFilter = s.magFilter = 1; break;
    case 2:
        s.minFilter = s.magFilter = 1;
        s.mipFilter = current != nullptr && levels <= 1 ? 0 : 1;
        break;
    case 3:
        s.minFilter = s.magFilter = 1;
        s.mipFilter = current != nullptr && levels < 2 ? 0 : 2;
        break;
    default: break;
    }
    const uint32_t address = wrapMode == 0 ? 2 : 0;
    s.addressS = s.addressT = s.addressR = address;
    s.flag = 1;
    return s;
}

// An empty buffer of length 0 passes the length check below, so this asks the device for a texture
// without initial pixels.
std::shared_ptr<GpuTexture> makeTexture(std::shared_ptr<ql3dContext> device, uint32_t width, uint32_t height,
                                        uint32_t pixelFormat, uint32_t textureType, uint32_t storageMode,
                                        uint32_t usage, uint32_t mipLevels, uint32_t depth, uint32_t arrayLength) {
    return makeTextureWithData(std::move(device), MappedBuffer(), 0, width, height, 0, pixelFormat, textureType,
                               storageMode, usage, mipLevels, depth, arrayLength);
}

// The common end of the creation paths. A null device becomes the current one, and a depth, array
// length or level count of 0 is raised to 1, but a zero width or height is refused.
std::shared_ptr<GpuTexture> makeTextureWithData(std::shared_ptr<ql3dContext> device, const MappedBuffer& bytes,
                                                uint64_t length, uint32_t width, uint32_t height,
                                                uint32_t bytesPerRow, uint32_t pixelFormat, uint32_t textureType,
                                                uint32_t storageMode, uint32_t usage, uint32_t mipLevels,
                                                uint32_t depth, uint32_t arrayLength) {
    if (device == nullptr) {
        device = currentDevice();
    }
    if (device == nullptr || width == 0 || height == 0 || length > bytes.length()) {
        return nullptr;
    }
    TextureDesc desc;
    desc.type = textureType;
    desc.width = width;
    desc.height = height;
    desc.depth = std::max(1u, depth);
    desc.arrayLength = std::max(1u, arrayLength);
    desc.mipLevels = std::max(1u, mipLevels);
    desc.pixelFormat = pixelFormat;
    desc.usage = usage;
    desc.storage = storageMode;
    // When `length` is less than the buffer holds, only that many leading bytes are passed on. The
    // check above has already ruled out a longer one.
    const MappedBuffer data = length == bytes.length() ? bytes : bytes.sliceAt(0, length);
    return device->createTextureWithData(desc, data, bytesPerRow);
}

std::shared_ptr<GpuTexture> makeTextureWithPixels(std::shared_ptr<ql3dContext> device, const MappedBuffer& bytes,
                                                  uint32_t width, uint32_t height, uint32_t bytesPerRow,
                                                  uint32_t pixelFormat, uint32_t textureType, uint32_t storageMode,
                                                  uint32_t usage, uint32_t mipLevels, uint32_t depth,
                                                  uint32_t arrayLength) {
    return makeTextureWithData(std::move(device), bytes, bytes.length(), width, height, bytesPerRow, pixelFormat,
                               textureType, storageMode, usage, mipLevels, depth, arrayLength);
}

// Returns nothing, so a missing device or queue just leaves the lower levels unfilled. With a
// command buffer supplied in the settings, the levels exist only once its owner has committed it
// and it has run.
void generateMipmapsFor(const TextureLoadSettings& settings, const std::shared_ptr<GpuTexture>& texture) {
    if (texture == nullptr) {
        return;
    }
    auto commands = settings.uploadCommandBuffer();
    if (commands == nullptr) {
        return;
    }
    if (auto blit = commands->blitEncoder()) {
        blit->generateMipmaps(texture);
        blit->endEncoding();
    }
    settings.finishCommands(commands);
}

// Replaces the loader for every slot; an empty function removes it. A load that has already copied
// the old loader still finishes with it.
void setTextureFileLoader(TextureFileLoader loader) {
    std::lock_guard<std::mutex> lock(textureLoaderMutex());
    textureLoaderHook() = std::move(loader);
}

bool hasTextureFileLoader() {
    std::lock_guard<std::mutex> lock(textureLoaderMutex());
    return static_cast<bool>(textureLoaderHook());
}

TextureSlot::~TextureSlot() = default;

// onSourceRect is not cleared, so a callback set on the slot survives a reset.
void TextureSlot::reset() {
    loader = TextureLoadSettings();
    texture.reset();
    name = String();
    width = height = 0;
    glFormat = 0;
}

void TextureSlot::destroy() {
    // Batches hold the texture itself (shared), so nothing refers to the slot once it is emptied.
    clearTexture();
    reset();
}

// Null drops the texture but leaves width, height and glFormat at their previous values, and
// onSourceRect is not called.
void TextureSlot::setTexture(std::shared_ptr<GpuTexture> newTexture, int wrapMode, int filterMode) {
    texture = std::move(newTexture);
    if (texture == nullptr) {
        return;
    }
    glFormat = glFormatOf(texture->desc().pixelFormat);
    width = static_cast<int>(texture->desc().width);
    height = static_cast<int>(texture->desc().height);
    // The sampler is set on the shared texture object, so it changes for its other holders too.
    texture->setSamplerDesc(makeSamplerDescription(wrapMode, filterMode, texture.get()));
    if (onSourceRect) {
        onSourceRect(0, 0, width, height);
    }
}

// `made` must not be null. Unlike setTexture(), this leaves width and height alone, since the
// create functions have set them, and does not call onSourceRect. glFormat is rewritten from the
// format actually made: a request for kRgb that fell back to 70 ends as kRgba.
void TextureSlot::adopt(const std::shared_ptr<GpuTexture>& made, int wrapMode, int filterMode) {
    texture = made;
    glFormat = glFormatOf(made->desc().pixelFormat);
    made->setSamplerDesc(makeSamplerDescription(wrapMode, filterMode, made.get()));
    if (!name.isEmpty()) {
        made->setLabel(name.c_str());
    }
}

// The old texture is dropped before anything is checked, so a failed call leaves the slot with the
// new size and format but no texture. Each failure returns null and also sets *failed when it was
// passed.
std::shared_ptr<GpuTexture> TextureSlot::create(int newWidth, int newHeight, uint32_t format, uint32_t type,
                                                const MappedBuffer& pixels, int wrapMode, int filterMode,
                                                bool* failed) {
    texture.reset();
    width = newWidth;
    height = newHeight;
    glFormat = format;
    if (failed != nullptr) {
        *failed = false;
    }
    auto device = loader.resolvedDevice();
    if (newWidth <= 0 || newHeight <= 0 || device == nullptr) {
        if (failed != nullptr) *failed = true;
        return nullptr;
    }
    const auto w = static_cast<uint32_t>(newWidth);
    const auto h = static_cast<uint32_t>(newHeight);
    // The format must be settled first: the conversion, the row length and the size check below
    // all depend on it.
    const uint32_t target = pixelFormatFor(device.get(), format, type);
    const MappedBuffer converted = convertToRgba8(pixels, target, format, type, w, h);
    // Asked without a texture, because the level count of the one about to be made depends on the
    // answer. adopt() builds the final sampler from the real texture. For 256 x 256 with mip
    // filtering, 9 levels are allocated.
    const SamplerDesc sampler = makeSamplerDescription(wrapMode, filterMode, nullptr);
    const uint32_t mips = sampler.mipFilter != 0 ? textureLevelCount(w, h) : 1;
    const uint64_t rowBytes = textureLevelSize(target, w, 1, 1);
    // Pixels shorter than the base level cannot fill it: the texture starts empty instead.
    const MappedBuffer data = converted.length() >= textureLevelSize(target, w, h, 1) ? converted : MappedBuffer();
    auto made = makeTextureWithPixels(device, data, w, h, static_cast<uint32_t>(rowBytes), target, kTextureType2D, 2,
                                      1, mips, 1, 1);
    if (made == nullptr) {
        if (failed != nullptr) *failed = true;
        return nullptr;
    }
    adopt(made, wrapMode, filterMode);
    // Without pixels there is no base level to derive the smaller ones from, so they are left
    // alone.
    if (mips > 1 && !data.empty()) {
        generateMipmapsFor(loader, made);
    }
    return made;
}

// Rows must be tightly packed, since the row length is computed from rowWidth with no padding. A
// glType of -1 says they already have the texture's own format; otherwise they are converted as in
// create(), using the slot's glFormat.
bool TextureSlot::uploadRows(const MappedBuffer& pixels, uint32_t x, uint32_t y, uint32_t rowWidth, uint32_t rows,
                             int glType, uint32_t level) {
    if (texture == nullptr || rowWidth == 0 || rows == 0) {
        return false;
    }
    auto device = texture->device();
    if (device == nullptr) {
        return false;
    }
    const uint32_t format = glType == -1 ? texture->desc().pixelFormat
                                         : pixelFormatFor(device.get(), glFormat, static_cast<uint32_t>(glType));
    const MappedBuffer converted =
        glType == -1 ? pixels : convertToRgba8(pixels, format, glFormat, static_cast<uint32_t>(glType), rowWidth, rows);
    const uint64_t rowBytes = textureLevelSize(format, rowWidth, 1, 1);
    // The copy moves raw bytes, so the format must match exactly: rows that resolve to 10 are
    // refused for a texture of format 70. The region check also turns away rows outside the level
    // or with too few bytes.
    if (format != texture->desc().pixelFormat ||
        !textureRegionFits(texture->desc(), level, x, y, rowWidth, rows, converted.length(), 0, rowBytes)) {
        reportError("texture slot: rows do not fit the texture", false);
        return false;
    }
    auto staging = device->createBufferWithData(converted, 1, 2);
    // Works on a copy, so the device set here does not leak into the slot's loader. The staging
    // buffer and any command buffer made for this call then belong to the texture's own device.
    TextureLoadSettings settings = loader;
    settings.device = device;
    auto commands = settings.uploadCommandBuffer();
    if (staging == nullptr || commands == nullptr) {
        return false;
    }
    auto blit = commands->blitEncoder();
    if (blit == nullptr) {
        return false;
    }
    blit->copyBufferToTexture(staging, 0, static_cast<uint32_t>(rowBytes), texture, level, x, y, rowWidth, rows);
    blit->endEncoding();
    // If the loader supplies a command buffer, success means only that the copy is recorded; the
    // texture changes after the owner commits it.
    settings.finishCommands(commands);
    return true;
}

// One and two channels are stored as they are, three are widened with alpha 255, and any other
// count is read as four bytes per pixel. No mipmaps are made, whatever the filter mode.
std::shared_ptr<GpuTexture> TextureSlot::createFromPixels(int newWidth, int newHeight, int channels,
                                                          const MappedBuffer& pixels, int wrapMode, int filterMode) {
    clearTexture();
    width = newWidth;
    height = newHeight;
    if (newWidth <= 0 || newHeight <= 0) {
        return nullptr;
    }
    const auto w = static_cast<uint32_t>(newWidth);
    const auto h = static_cast<uint32_t>(newHeight);
    uint32_t format = 70;
    MappedBuffer data = pixels;
    if (channels == 1) {
        format = 1;
    } else if (channels == 2) {
        format = 30;
    } else if (channels == 3) {
        const uint64_t count = static_cast<uint64_t>(w) * h;
        // Checked before the loop, which reads three bytes for each pixel: a 10 x 10 image needs
        // 300.
        if (pixels.length() < count * 3) {
            return nullptr;
        }
        data = MappedBuffer::createAnonymous(textureLevelSize(70, w, h, 1));
        if (data.data() == nullptr) {
            return nullptr;
        }
        const uint8_t* in = pixels.data();
        uint8_t* out = data.data();
        for (uint64_t i = 0; i < count; ++i) {
            out[i * 4] = in[i * 3];
            out[i * 4 + 1] = in[i * 3 + 1];
            out[i * 4 + 2] = in[i * 3 + 2];
            out[i * 4 + 3] = 255;
        }
    }
    // Guards the layouts that were not measured above. Unlike create(), which starts with an empty
    // texture when pixels are short, this refuses them.
    if (data.length() < textureLevelSize(format, w, h, 1)) {
        reportError("texture slot: pixels shorter than the image", false);
        return nullptr;
    }
    // A null loader.device is fine here, because makeTextureWithData() falls back to the current
    // device.
    auto made = makeTextureWithData(loader.device, data, data.length(), w, h,
                                    static_cast<uint32_t>(textureLevelSize(format, w, 1, 1)), format, kTextureType2D, 2,
                                    1, 1, 1, 1);
    if (made != nullptr) {
        adopt(made, wrapMode, filterMode);
    }
    return made;
}

// A file that cannot be opened, or a missing loader, gives a 64 x 64 checkerboard so that
// something can still be drawn. A loader that runs and returns null gets no such substitute: the
// slot then stays without a texture.
std::shared_ptr<GpuTexture> TextureSlot::loadFromFile(const String& path, int wrapMode, int filterMode) {
    clearTexture();
    name = path;
    std::shared_ptr<GpuTexture> made;
    StreamPtr stream = openStream(path.c_str(), 0);
    TextureFileLoader hook;
    {
        std::lock_guard<std::mutex> lock(textureLoaderMutex());
        // Copied under the lock and called after it is released, so a slow load does not hold up
        // other threads, and a loader that itself calls setTextureFileLoader() cannot deadlock on
        // this non-recursive mutex.
        hook = textureLoaderHook();
    }
    if (stream != nullptr && stream->isOpen() && hook) {
        made = hook(loader, path, stream->contents());
    } else {
        debugLog(((hook ? "texture slot: cannot open " : "texture slot: no texture loader for ") +
                  std::string(path.view()))
                     .c_str());
        if (auto utilities = utilityTexturesOf(loader.resolvedDevice())) {
            made = utilities->checkerboard(70, 64, 64, kTextureType2D);
        }
    }
    if (made != nullptr) {
        // The size comes from the loaded texture, and onSourceRect is told of it.
        setTexture(made, wrapMode, filterMode);
    }
    return made;
}

// Has no checkerboard: a missing loader, empty bytes or a loader that fails all give null, and the
// caller decides what to show.
std::shared_ptr<GpuTexture> TextureSlot::loadFromBytes(const String& fileName, const MappedBuffer& bytes,
                                                       int wrapMode, int filterMode) {
    clearTexture();
    name = fileName;
    TextureFileLoader hook;
    {
        std::lock_guard<std::mutex> lock(textureLoaderMutex());
        hook = textureLoaderHook();
    }
    if (!hook) {
        debugLog(("texture slot: no texture loader for " + std::string(fileName.view())).c_str());
        return nullptr;
    }
    // Empty bytes are not passed to the loader, so it need not handle them on this path.
    std::shared_ptr<GpuTexture> made = bytes.empty() ? nullptr : hook(loader, fileName, bytes);
    if (made != nullptr) {
        setTexture(made, wrapMode, filterMode);
    }
    return made;
}

} // namespace ql
