#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "core/MappedBuffer.h"
#include "core/String.h"
#include "render/device/RenderTypes.h"

// The handle through which 2D drawing refers to a texture, and the texture-creation steps it shares with the
// texture loaders: textures described by GL-style format/type pairs, row uploads into a mip level, the
// mapping between GL codes and pixel-format codes, the sampler description every slot applies and the
// helpers that make a device texture from bytes.
//
// A slot is owned by one holder and used by one thread at a time. Its texture is a shared pointer, so a
// batch that still refers to an old texture can finish drawing after the slot moved on.

namespace ql {

class CommandBuffer;
class GpuTexture;
class ql3dContext;

// GL format and type codes (OpenGL ES values) of pixels the program produces itself.
namespace GlPixelCodes {
constexpr uint32_t kRed = 0x1903;
constexpr uint32_t kAlpha = 0x1906;
constexpr uint32_t kRgb = 0x1907;
constexpr uint32_t kRgba = 0x1908;
constexpr uint32_t kLuminance = 0x1909;
constexpr uint32_t kLuminanceAlpha = 0x190A;
constexpr uint32_t kRg = 0x8227;
constexpr uint32_t kBgra = 0x80E1;
constexpr uint32_t kUnsignedByte = 0x1401;
constexpr uint32_t kUnsignedShort4444 = 0x8033;
constexpr uint32_t kUnsignedShort5551 = 0x8034;
constexpr uint32_t kUnsignedShort565 = 0x8363;
} // namespace GlPixelCodes

// The device's 2D texture type (TextureDesc::type).
constexpr uint32_t kTextureType2D = 2;

// How textures are loaded for a slot (the texture loader's settings; assets' TextureLoader derives from
// this). An empty device means the current device; with a command buffer set, uploads are encoded into it
// and never committed by the loader.
struct TextureLoadSettings {
    std::shared_ptr<ql3dContext> device;
    bool premultiplyAlpha = false;
    bool convertTo16Bit = false;
    bool generateMips = false;
    int sixteenBitFormat = 40; // B5G6R5
    std::shared_ptr<CommandBuffer> commandBuffer;

    // `device`, else the current device (may be null when none is selected).
    std::shared_ptr<ql3dContext> resolvedDevice() const;
    // `commandBuffer` when set, else a new one of the device's upload queue (null without a device).
    std::shared_ptr<CommandBuffer> uploadCommandBuffer() const;
    // Commits a command buffer that is not the settings' own (waiting when synchronousUploads is set).
    void finishCommands(const std::shared_ptr<CommandBuffer>& commands) const;
};

// Process-wide: uploads wait for their command buffer to complete. Off by default.
void setSynchronousUploads(bool on);
bool synchronousUploads();

// Device capabilities beyond pixel formats. 1: the device samples PVRTC textures (never the null device).
bool deviceHasCapability(const ql3dContext& device, int capability);

// GL code of a pixel format (40-42 give the packed type code); other codes are debug-logged and give 0.
uint32_t glFormatOf(uint32_t pixelFormat);
// Pixel format for GL format/type on the device; a result the device lacks becomes RGBA8 (70).
uint32_t pixelFormatFor(const ql3dContext* device, uint32_t glFormat, uint32_t glType);
// Packed 16-bit and 24-bit RGB rows widened to RGBA8 when the target is 70; otherwise the input. Rows are
// `width` pixels; a buffer shorter than width x rows pixels is returned unchanged.
MappedBuffer convertToRgba8(const MappedBuffer& pixels, uint32_t targetFormat, uint32_t glFormat, uint32_t glType,
                            uint32_t width, uint32_t rows);
// 1 when both sides are below 2, else floor(log2(max side)) + 1.
uint32_t textureLevelCount(uint32_t width, uint32_t height);
// Sampler from a wrap mode (0 repeat, other clamp) and filter mode (0 nearest, 1 linear, 2 nearest level,
// 3 linear between levels); the mip filter drops to none when `current` has too few levels for it.
SamplerDesc makeSamplerDescription(int wrapMode, int filterMode, const GpuTexture* current);

// Texture creation. An empty device takes the current device; null on failure.
std::shared_ptr<GpuTexture> makeTexture(std::shared_ptr<ql3dContext> device, uint32_t width, uint32_t height,
                                        uint32_t pixelFormat, uint32_t textureType, uint32_t storageMode,
                                        uint32_t usage, uint32_t mipLevels, uint32_t depth, uint32_t arrayLength);
// The first `length` bytes of the view (a slice when shorter than the view; refused when longer).
std::shared_ptr<GpuTexture> makeTextureWithData(std::shared_ptr<ql3dContext> device, const MappedBuffer& bytes,
                                                uint64_t length, uint32_t width, uint32_t height,
                                                uint32_t bytesPerRow, uint32_t pixelFormat, uint32_t textureType,
                                                uint32_t storageMode, uint32_t usage, uint32_t mipLevels,
                                                uint32_t depth, uint32_t arrayLength);
std::shared_ptr<GpuTexture> makeTextureWithPixels(std::shared_ptr<ql3dContext> device, const MappedBuffer& bytes,
                                                  uint32_t width, uint32_t height, uint32_t bytesPerRow,
                                                  uint32_t pixelFormat, uint32_t textureType, uint32_t storageMode,
                                                  uint32_t usage, uint32_t mipLevels, uint32_t depth,
                                                  uint32_t arrayLength);
// Encodes mipmap generation for the texture and finishes the command buffer as the settings say.
void generateMipmapsFor(const TextureLoadSettings& settings, const std::shared_ptr<GpuTexture>& texture);

// Reads a texture file's bytes into a texture (name: for the reader choice and the label). Installed by the
// asset library (installTextureLoaderHook); without it, files load as nothing.
using TextureFileLoader =
    std::function<std::shared_ptr<GpuTexture>(const TextureLoadSettings& settings, const String& name,
                                              const MappedBuffer& bytes)>;
void setTextureFileLoader(TextureFileLoader loader);
bool hasTextureFileLoader();

// A texture's vertical-orientation flag: 0 for a render-target texture, whose rows are stored bottom
// first (drawing flips v for it), 1 for any other texture and for none.
int textureOriginFlag(const GpuTexture* texture);

class TextureSlot {
public:
    TextureSlot() = default;
    ~TextureSlot();
    TextureSlot(const TextureSlot&) = delete;
    TextureSlot& operator=(const TextureSlot&) = delete;

    int width = 0;
    int height = 0;
    uint32_t glFormat = 0;
    TextureLoadSettings loader;
    std::shared_ptr<GpuTexture> texture;
    String name;

    // The origin flag of the slot's texture (textureOriginFlag), 1 when the slot has none.
    int originFlag() const { return textureOriginFlag(texture.get()); }

    // Empty slot on the current device; flags cleared.
    void reset();
    // Drops the texture and empties the slot. Batches hold the texture itself (shared), not the slot, so the
    // batch renderer needs no word of it and a batch still drawing keeps its texture.
    void destroy();
    void clearTexture() { texture.reset(); }
    // Stores the texture (an empty one keeps the size and GL format) and applies the sampler; a texture
    // stored tells the slot's owner (when it has one) the new source rectangle: (0, 0, width, height).
    void setTexture(std::shared_ptr<GpuTexture> newTexture, int wrapMode, int filterMode);
    // The slot's owner, told of each texture setTexture stores (none at start).
    std::function<void(int x, int y, int width, int height)> onSourceRect;

    // A texture of GL-described pixels (may be empty: contents undefined until rows are uploaded). `failed`
    // is set when the device made no texture.
    std::shared_ptr<GpuTexture> create(int newWidth, int newHeight, uint32_t format, uint32_t type,
                                       const MappedBuffer& pixels, int wrapMode, int filterMode, bool* failed);
    std::shared_ptr<GpuTexture> create(int newWidth, int newHeight, uint32_t format, uint32_t type,
                                       const MappedBuffer& pixels, int wrapMode, int filterMode) {
        return create(newWidth, newHeight, format, type, pixels, wrapMode, filterMode, nullptr);
    }
    // Copies `rows` rows of `rowWidth` pixels into `level` at (x, y); glType -1: the texture's own format.
    // False when there is no texture or the region does not fit it.
    bool uploadRows(const MappedBuffer& pixels, uint32_t x, uint32_t y, uint32_t rowWidth, uint32_t rows,
                    int glType, uint32_t level);
    // A texture from decoded 8-bit pixels of 1 (alpha), 2 (RG), 3 (widened to RGBA) or 4 channels.
    std::shared_ptr<GpuTexture> createFromPixels(int newWidth, int newHeight, int channels, const MappedBuffer& pixels,
                                                 int wrapMode, int filterMode);
    // Loads a texture file by path through the installed loader; a file that does not open gives the
    // device's 64 x 64 checkerboard.
    std::shared_ptr<GpuTexture> loadFromFile(const String& path, int wrapMode, int filterMode);
    // Loads a texture file already in memory (e.g. embedded in another file) through the installed loader;
    // `name` picks the reader and labels the texture. Null (slot emptied) without a loader or when the
    // bytes make no texture.
    std::shared_ptr<GpuTexture> loadFromBytes(const String& fileName, const MappedBuffer& bytes, int wrapMode,
                                              int filterMode);

private:
    void adopt(const std::shared_ptr<GpuTexture>& made, int wrapMode, int filterMode);
};

} // namespace ql
