#pragma once

#include <cstdint>
#include <memory>

#include "stream/Stream.h"

#include "assets/DecodedTextureCache.h"
#include "assets/SoftwareTextureDecode.h"
#include "core/MappedBuffer.h"
#include "core/String.h"
#include "render/TextureSlot.h"

// Texture files into device textures: KTX 1, KTX 2, PVR (version-3 and legacy headers) and the common image
// formats (PNG, JPEG …). Block-compressed data goes to the device as stored when it takes the format (and
// the software switch is off); otherwise it is decoded to RGBA8 on the CPU, with the decoded result kept in
// the decoded-texture cache when the file has a name. Images can be premultiplied, packed to 16 bits and
// given a generated mip chain.
//
// A loader is a small value: construct one, set its flags (TextureLoadSettings), call one load operation.
// Every header value is checked against the bytes before use; a reader that fails gives null, and load /
// loadByName answer with the device's 64 x 64 checkerboard instead.

namespace ql {

class CommandBuffer;
class GpuTexture;
class Stream;
class ql3dContext;

class TextureLoader : public TextureLoadSettings {
public:
    // An empty device takes the current device.
    explicit TextureLoader(std::shared_ptr<ql3dContext> device = nullptr);
    // Uploads are encoded into the command buffer and never committed here; its device is used.
    explicit TextureLoader(std::shared_ptr<CommandBuffer> commands);
    explicit TextureLoader(const TextureLoadSettings& settings) : TextureLoadSettings(settings) {}
    virtual ~TextureLoader();

    // Reads the stream's whole contents as the kind the name implies (".pvr" before ".ktx", else image) and
    // labels the texture with the name. The placeholder when reading failed.
    std::shared_ptr<GpuTexture> loadByName(const String& name, Stream& stream, uint32_t storageMode = 2);
    // The same, taking the file's stream: once read, its file data is released on the worker pool
    // (releaseInBackground), not on this thread. A null stream gives the placeholder.
    std::shared_ptr<GpuTexture> loadByName(const String& name, StreamPtr stream, uint32_t storageMode = 2);
    std::shared_ptr<GpuTexture> loadByName(const String& name, const MappedBuffer& bytes, uint32_t storageMode = 2);
    // Reads the bytes as the kind; name may be null. The placeholder when reading failed.
    std::shared_ptr<GpuTexture> load(TextureFileKind kind, const MappedBuffer& bytes, uint32_t storageMode,
                                     const char* name);

    std::shared_ptr<GpuTexture> loadKtx(const MappedBuffer& bytes, const char* name, uint32_t storageMode);
    std::shared_ptr<GpuTexture> loadKtx2(const MappedBuffer& bytes, const char* name, uint32_t storageMode);
    std::shared_ptr<GpuTexture> loadPvr(const MappedBuffer& bytes, const char* name, uint32_t storageMode);
    std::shared_ptr<GpuTexture> loadImage(const MappedBuffer& bytes, const char* name, uint32_t storageMode);

    // Encodes mip generation and finishes the command buffer (committed unless it is the loader's own).
    void generateMipmaps(const std::shared_ptr<GpuTexture>& texture);

    // The software path (see SoftwareTextureDecode.h and DecodedTextureCache.h), by file name.
    static DecodedTexture decodeInSoftware(TextureFileKind kind, const MappedBuffer& bytes);
    // The cached result for exactly these bytes; empty bytes never reuse a cached copy.
    static DecodedTexture readDecodeCache(const char* name, const MappedBuffer& bytes);
    // Decodes, then caches the result when decoding succeeded.
    static DecodedTexture decodeAndCache(TextureFileKind kind, const char* name, const MappedBuffer& bytes);

private:
    std::shared_ptr<GpuTexture> placeholder(const std::shared_ptr<GpuTexture>& made, const char* name);
    DecodedTexture softwarePath(TextureFileKind kind, const MappedBuffer& bytes, const char* name);
    std::shared_ptr<GpuTexture> uploadLevels(uint32_t pixelFormat, uint32_t width, uint32_t height,
                                             uint32_t fileLevels, const LevelRange* ranges, const uint8_t* base,
                                             uint32_t storageMode);
    // The levels of a software-decoded texture uploaded; null when it holds no pixels or its levels do not
    // fit its pixel bytes.
    std::shared_ptr<GpuTexture> uploadDecoded(const DecodedTexture& decoded, uint32_t storageMode);
};

// Where the decoded copy of a texture file is cached: the caches folder, a fixed sub-folder, then the path
// relative to the resource folder when inside it (else the path as given, with ".." segments and leading
// separators neutralised so that it stays under the sub-folder).
String decodedTextureCachePath(const String& sourcePath);

// A 32-bit KTX 1 header word at `cursor` (advanced by 4), byte-reversed when `swap`; 0 past the end.
uint32_t readKtxWord(const uint8_t* bytes, uint64_t length, uint64_t& cursor, bool swap);

// Lets texture slots load files through TextureLoader (TextureSlot::loadFromFile). Call once at start-up.
void installTextureLoaderHook();

} // namespace ql
