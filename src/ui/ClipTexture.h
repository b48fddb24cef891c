#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

#include "core/MappedBuffer.h"
#include "core/String.h"

// The textures of a clip file: one ClipTexture record per texture index of the file, defined by a
// texture tag (ui/ClipFile.h) and drawn by the shapes' textured polygons.
//
// Tag body: u8 pixel-format code, i16 width, i16 height, then (unless the file keeps its pixels in a
// texture file) the pixels of level 0, row by row from the top (tags 27 to 29: in 32 x 32 tiles, see
// ui/ClipFileReader.h); tag 19 then holds the smaller levels down to 1 x 1. Format 15 holds an i32 byte
// count and an embedded texture file instead.
//
//   code            pixels                                   bytes
//   2, 9            RGBA 4-4-4-4 (little-endian word, red high)  2
//   3               RGBA 5-5-5-1                              2
//   4               RGB 5-6-5                                 2
//   6               luminance, alpha                          2
//   10              luminance                                 1
//   15              embedded texture file                     -
//   any other       RGBA 8-8-8-8                              4
//
//   tag   halvable  tiled  filter                 levels
//   1     yes       no     linear                 one
//   16    yes       no     linear, mip nearest    generated
//   19    no        no     linear, mip nearest    stored
//   24    no        no     linear                 one
//   27    no        yes    linear                 one
//   28    yes       yes    linear                 one
//   29    yes       yes    linear, mip nearest    generated
//   34    yes       no     nearest                one
//
// Loading decodes level 0 on the loading thread into a CPU pixel buffer of RGBA 8-8-8-8 (every format is
// widened), in strips of ceil(height / 4) rows (whole 32-row bands for tiled images); with halving, a
// halvable texture is box-filtered to half its size on the way, in output strips of ceil(height / 16)
// rows. Stored smaller levels are read past (the device makes no mip chain here). The device texture is
// made from the pixels on first use, on the thread that draws (deviceTexture).
//
// Strip buffers: each load takes its strip buffers from a StripBufferLimit whose size the process-wide
// strip-buffer mode gives (1: four buffers, 2: one buffer, else no limit); a load waits for a buffer while
// none is free, and a buffer goes back when the last holder lets go of it.

namespace ql {

class ClipFileReader;
class GpuTexture;
class ql3dContext;

namespace clip_texture {
// Tags that define textures.
bool isTextureTag(int tag);
// Whether the tag's textures may be halved, are tiled, and its sampler filter (0 nearest, 1 linear,
// 2 linear with nearest mip).
bool tagMayBeHalved(int tag);
bool tagIsTiled(int tag);
int tagFilter(int tag);
// The untiled counterpart of a tag (27 -> 24, 28 -> 1, 29 -> 16; others unchanged).
int untiledTag(int tag);
// Bytes per pixel of a format code (0 for the embedded texture file).
int bytesPerPixel(int formatCode);
// The largest side a clip-file texture may have.
constexpr int kMaxSide = 8192;
} // namespace clip_texture

// The process-wide strip-buffer mode (see above); 0 at start.
void setStripBufferMode(int mode);
int stripBufferMode();

// The buffer slots of one strip loader.
struct StripBufferLimit {
    std::mutex mutex;
    std::condition_variable released;
    int available = 0;
    bool limited = false;

    // A limit for the current strip-buffer mode.
    static std::shared_ptr<StripBufferLimit> forCurrentMode();
    // Waits while no slot is free, then takes one (no waiting without a limit).
    void take();
    // Gives a slot back and wakes one waiter.
    void release();
};

// A zero-filled heap buffer of `bytes` bytes holding a slot of `limit` (taken by the caller) until the
// last copy of the buffer lets go. Empty when the memory cannot be had (the slot is then given back).
MappedBuffer makePixelBuffer(size_t bytes, std::shared_ptr<StripBufferLimit> limit);

// The settings one texture tag is read with (the tag loop's options).
struct ClipTextureTagOptions {
    bool strict = false;          // a texture that cannot be made fails the load
    int tagId = 1;
    bool halveRequested = false;
    bool pixelsHere = true;       // false: the pixels are in the texture file
    bool checkTextures = false;   // redefinitions must agree
    bool alternate = false;       // the alternate texture file was chosen
    bool fromCopy = false;        // the bytes are a decompressed copy
};

class ClipTexture {
public:
    ClipTexture() = default;
    ~ClipTexture();
    ClipTexture(const ClipTexture&) = delete;
    ClipTexture& operator=(const ClipTexture&) = delete;

    // Reads one texture tag's body for the file `path` (named `clipName` in messages). False only when the
    // load must stop (`failure` says why): broken sizes or pixels, or, with `strict`, a texture that cannot
    // be made. Disagreeing redefinitions are reported (with checkTextures) and take the new values.
    bool readTag(ClipFileReader& body, const ClipTextureTagOptions& options, const String& clipName, const String& path,
                 String& failure);

    // The size the texture was made with (after halving), the tag's format code and the last defining tag.
    int width = 0;
    int height = 0;
    // The size the defining tag gives (before halving): texture coordinates in pixels are of this size.
    int fileWidth = 0;
    int fileHeight = 0;
    int formatCode = 0;
    int tagId = 0;
    String sourcePath;          // the file that defined it first
    bool defined = false;       // a texture tag has been seen
    bool definedFromCopy = false;
    String name;                // the clip file's name

    // RGBA 8-8-8-8, width x height, rows from the top; empty until pixels were read.
    const MappedBuffer& pixels() const { return pixels_; }
    bool hasPixels() const { return pixels_.length() != 0; }
    int samplerFilter() const { return clip_texture::tagFilter(tagId); }
    // Level-0 strips read by the last load (for tests and statistics).
    int stripsRead() const { return strips_; }

    // The device texture, made from the pixels on first use (on the drawing thread); null without pixels or
    // when the device refuses (reported once). This one member is where a texture slot of the renderer
    // takes over once clip textures are held through slots.
    std::shared_ptr<GpuTexture> deviceTexture(ql3dContext& device) const;

private:
    template <class Element>
    bool loadStrips(ClipFileReader& body, int sourceWidth, int sourceHeight, bool halve, bool tiled, bool keep,
                    String& failure);
    bool loadTextureLevel(ClipFileReader& body, int levelWidth, int levelHeight, bool halve, int level, bool tiled,
                          String& failure);

    MappedBuffer pixels_;
    int strips_ = 0;
    mutable std::mutex deviceMutex_;
    mutable std::shared_ptr<GpuTexture> texture_;
    mutable std::weak_ptr<ql3dContext> textureDevice_; // the device texture_ was made on
    mutable bool deviceFailed_ = false;
};

} // namespace ql
