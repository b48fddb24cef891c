/*
 * Builds small textures by filling anonymous memory on the CPU and passing it to the creation
 * helpers of TextureSlot. A mutex-guarded registry maps a device's address to its UtilityTextures
 * object, and a shutdown listener removes that entry again. The UtilityTextures object refers to
 * its device weakly, so its methods first lock that pointer and return null when the device is
 * gone. Solid colours and the coordinate lookup work on the current device instead, and solid
 * colours have a separate weak cache without a lock.
 */
#include "render/UtilityTextures.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "core/MappedBuffer.h"
#include "render/TextureSlot.h"
#include "render/device/GpuResource.h"
#include "render/device/ql3dContext.h"

namespace ql {

namespace {

struct UtilityDeviceEntry {
    std::weak_ptr<ql3dContext> owner; // an entry left by a device destroyed without shutdown is not reused
    std::shared_ptr<UtilityTextures> textures;
    std::shared_ptr<ql3dContext::ShutdownListener> listener;
};

std::mutex& utilityRegistryMutex() {
    static std::mutex mutex;
    return mutex;
}

// Keyed by raw address, which a later device may reuse; the entry's weak owner tells the two
// apart. Access it only with utilityRegistryMutex held.
std::map<const ql3dContext*, UtilityDeviceEntry>& utilityRegistry() {
    static std::map<const ql3dContext*, UtilityDeviceEntry> entries;
    return entries;
}

// Weak values let a texture die with its last holder. The expired entry stays until the same
// colour is requested again and overwrites it.
std::map<uint32_t, std::weak_ptr<GpuTexture>>& solidColourCache() {
    static std::map<uint32_t, std::weak_ptr<GpuTexture>> cache;
    return cache;
}

} // namespace

std::shared_ptr<GpuTexture> UtilityTextures::black() {
    auto device = device_.lock();
    if (device == nullptr) {
        return nullptr;
    }
    // Held through creation so that two threads asking at once cannot each make a texture. A
    // failure leaves black_ empty, and the next call tries again.
    std::lock_guard<std::mutex> lock(mutex_);
    if (black_ == nullptr) {
        MappedBuffer zeros = MappedBuffer::createAnonymous(1024);
        if (zeros.data() == nullptr) {
            return nullptr;
        }
        std::memset(zeros.data(), 0, 1024);
        // 16 pixels x 4 bytes give 64 bytes per row, and 16 rows give the 1024 bytes allocated
        // above.
        black_ = makeTextureWithData(device, zeros, 1024, 16, 16, 64, 70, kTextureType2D, 2, 1, 1, 1, 1);
    }
    return black_;
}

std::shared_ptr<GpuTexture> UtilityTextures::checkerboard(uint32_t pixelFormat, uint32_t width, uint32_t height,
                                                          uint32_t textureType) {
    auto device = device_.lock();
    if (device == nullptr || width == 0 || height == 0 || width > 16384 || height > 16384) {
        return nullptr;
    }
    const uint32_t bytes = pixelFormat == 265 ? 2 : pixelFormat == 264 ? 1 : 4;
    const uint32_t format = bytes == 4 ? 70 : pixelFormat;
    const uint64_t rowBytes = static_cast<uint64_t>(bytes) * width;
    MappedBuffer pixels = MappedBuffer::createAnonymous(rowBytes * height);
    if (pixels.data() == nullptr) {
        return nullptr;
    }
    for (uint32_t i = 0; i < height; ++i) {
        uint8_t* row = pixels.data() + rowBytes * i;
        for (uint32_t j = 0; j < width; ++j) {
            // Bit 4 of i ^ j flips every 16 pixels along either axis: row 0, column 16 gives 255,
            // while row 16, column 16 gives 0. All bytes of the pixel are set alike, so in RGBA8
            // the dark squares also have alpha 0.
            std::memset(row + static_cast<size_t>(j) * bytes, ((i ^ j) & 16) != 0 ? 255 : 0, bytes);
        }
    }
    return makeTextureWithPixels(device, pixels, width, height, static_cast<uint32_t>(rowBytes), format, textureType,
                                 2, 1, 1, 1, 1);
}

std::shared_ptr<UtilityTextures> utilityTexturesOf(const std::shared_ptr<ql3dContext>& device) {
    if (device == nullptr) {
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(utilityRegistryMutex());
    // Indexing inserts a blank entry for an unknown device; its null textures pointer leads to the
    // set-up below.
    auto& entry = utilityRegistry()[device.get()];
    if (entry.textures != nullptr && entry.owner.lock() != device) {
        entry = UtilityDeviceEntry();
    }
    if (entry.textures == nullptr) {
        entry.owner = device;
        entry.textures = std::make_shared<UtilityTextures>(device);
        const ql3dContext* key = device.get();
        // The listener captures only the address, as a lookup key that is never dereferenced, so
        // it does not keep the device alive.
        entry.listener = std::make_shared<ql3dContext::ShutdownListener>([key](const std::shared_ptr<ql3dContext>&) {
            std::shared_ptr<UtilityTextures> dropped; // released outside the lock
            std::lock_guard<std::mutex> inner(utilityRegistryMutex());
            auto found = utilityRegistry().find(key);
            if (found != utilityRegistry().end()) {
                dropped = std::move(found->second.textures);
                utilityRegistry().erase(found);
            }
        });
        device->addShutdownListener(entry.listener);
    }
    return entry.textures;
}

std::shared_ptr<GpuTexture> makeSolidColorTexture(uint32_t colour) {
    MappedBuffer pixel = MappedBuffer::createAnonymous(4);
    if (pixel.data() == nullptr) {
        return nullptr;
    }
    // On a little-endian machine 0x80402010 becomes red 0x10, green 0x20, blue 0x40, alpha 0x80.
    std::memcpy(pixel.data(), &colour, 4);
    return makeTextureWithData(nullptr, pixel, 4, 1, 1, 4, 70, kTextureType2D, 2, 1, 1, 1, 1);
}

std::pair<uint32_t, std::shared_ptr<GpuTexture>> cachedSolidColorTexture(uint32_t colour) {
    auto& cache = solidColourCache();
    auto found = cache.find(colour);
    if (found != cache.end()) {
        if (auto alive = found->second.lock()) {
            return {colour, alive};
        }
    }
    auto made = makeSolidColorTexture(colour);
    // A failed creation is not cached, so the next request retries; the returned pair then holds
    // the colour and a null texture.
    if (made != nullptr) {
        cache[colour] = made;
    }
    return {colour, made};
}

std::shared_ptr<GpuTexture> uvLookupTexture(uint32_t width, uint32_t height, uint32_t tilesAcross,
                                            uint32_t tilesDown, bool flipV, bool halfTexelOffset, float uOffset,
                                            float uScale, float vOffset, float vScale) {
    auto device = currentDevice();
    if (device == nullptr || width == 0 || height == 0 || width > 16384 || height > 16384 || tilesAcross == 0 ||
        tilesDown == 0 || tilesAcross > width || tilesDown > height) {
        return nullptr;
    }
    // The checks above keep both tile sides at 1 or more, so the modulo below never divides by
    // zero. Division rounds down: width 100 with 3 tiles gives 33, and column 99 begins a partial
    // fourth tile.
    const uint32_t tw = width / tilesAcross;
    const uint32_t th = height / tilesDown;
    const bool floats = device->supportsPixelFormat(105);
    const uint32_t texelBytes = floats ? 8 : 4;
    const uint64_t rowBytes = static_cast<uint64_t>(width) * texelBytes;
    MappedBuffer texels = MappedBuffer::createAnonymous(rowBytes * height);
    if (texels.data() == nullptr) {
        return nullptr;
    }
    for (uint32_t i = 0; i < height; ++i) {
        uint8_t* row = texels.data() + rowBytes * i;
        for (uint32_t j = 0; j < width; ++j) {
            // With width 256 and 4 tiles, tw is 64, so column 70 gives 6 / 64 = 0.09375 before
            // scale and offset.
            float u = static_cast<float>(j % tw) / static_cast<float>(tw) * uScale + uOffset;
            float v = static_cast<float>(i % th) / static_cast<float>(th) * vScale + vOffset;
            if (halfTexelOffset) {
                // Half a texel of the whole texture, not of a tile, added after scaling so that
                // uScale does not change it. The flip below comes last and mirrors the offset too.
                u += 0.5f / static_cast<float>(width);
                v += 0.5f / static_cast<float>(height);
            }
            if (flipV) {
                v = 1.0f - v;
            }
            uint8_t* texel = row + static_cast<size_t>(j) * texelBytes;
            if (floats) {
                std::memcpy(texel, &u, 4);
                std::memcpy(texel + 4, &v, 4);
            } else {
                // Clamping comes first because converting an out-of-range float to uint8_t is
                // undefined. The fraction is cut off: 0.5 gives 127.
                texel[0] = static_cast<uint8_t>(std::clamp(u, 0.0f, 1.0f) * 255.0f);
                texel[1] = static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f);
                texel[2] = 0;
                texel[3] = 255;
            }
        }
    }
    auto made = makeTextureWithPixels(device, texels, width, height, static_cast<uint32_t>(rowBytes),
                                      floats ? 105 : 70, kTextureType2D, 2, 1, 1, 1, 1);
    if (made != nullptr) {
        // Edits a copy of the current description, so the sampler fields not named here keep their
        // values.
        SamplerDesc sampler = made->samplerDesc();
        sampler.minFilter = sampler.magFilter = 1;
        sampler.addressS = sampler.addressT = 0;
        made->setSamplerDesc(sampler);
    }
    return made;
}

} // namespace ql
