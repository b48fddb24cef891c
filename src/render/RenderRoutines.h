#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/MappedBuffer.h"

// Small render-side routines: colour ramps baked from stops, debug names of render objects with their
// parent paths, colour byte order, a chunked byte pool and CPU image buffers.

namespace ql {

struct ColourStop {
    int32_t position = 0;   // 0..254
    uint32_t colour = 0;    // four 8-bit channels, interpolated independently
};

constexpr int kColourRampTexels = 255;
// Fills 255 RGBA8 texels (1,020 bytes) from stops in ascending position order; opaque white without stops.
void bakeColourRamp(const std::vector<ColourStop>& stops, uint8_t* ramp);

// Exchanges bytes 0 and 2 of a packed colour.
constexpr uint32_t swapRedBlue(uint32_t v) {
    return (v & 0xFF00FF00u) | ((v & 0xFFu) << 16) | ((v >> 16) & 0xFFu);
}

// Names of render objects for diagnostics, keyed by address. Safe from any thread.
class DebugNames {
public:
    static DebugNames& instance();
    void set(const void* object, const void* parent, const char* name);
    void setSecondaryName(const void* object, const char* name);
    void setDescription(const void* object, std::string description);
    // "name (0x…)", or the secondary name, or the address; then " [description]" when there is one.
    std::string describe(const void* object) const;
    // The descriptions from the outermost parent down to the object, joined by " / " (cycles stop).
    std::string path(const void* object) const;
    void forget(const void* object);

private:
    std::string describeLocked(const void* object) const;
    mutable std::mutex mutex_;
    std::map<const void*, std::string> names_;
    std::map<const void*, std::string> secondaryNames_;
    std::map<const void*, const void*> parents_;
    std::map<const void*, std::string> descriptions_;
};

// Copies of small byte runs kept together in chunks that fill from their top down.
class BytePool {
public:
    explicit BytePool(size_t chunkBytes = 4096) : chunkBytes_(chunkBytes) {}
    // The copy's address (stable until the pool is cleared); null for a run larger than a chunk.
    uint8_t* push(size_t length, const void* bytes);
    void clear();
    size_t chunkCount() const { return chunks_.size(); }

private:
    struct Chunk {
        std::unique_ptr<uint8_t[]> bytes;
        size_t freeBytes = 0;
        uint32_t items = 0;
    };
    size_t chunkBytes_;
    std::vector<Chunk> chunks_;
};

// A CPU image of width x height RGBA8 pixels (format kept as given).
class ImageBuffer {
public:
    ImageBuffer(int32_t width, int32_t height, int32_t format);
    static std::unique_ptr<ImageBuffer> wrap(int32_t width, int32_t height, int32_t format, MappedBuffer view);
    virtual ~ImageBuffer() = default;
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    int32_t format() const { return format_; }
    const MappedBuffer& pixels() const { return pixels_; }

private:
    ImageBuffer(int32_t width, int32_t height, int32_t format, MappedBuffer view);
    int32_t width_;
    int32_t height_;
    int32_t format_;
    int32_t flag_ = 1;
    MappedBuffer pixels_;
};

} // namespace ql
