/*
 * Reads the texture tags of a clip file into CPU pixels of RGBA 8-8-8-8 and makes a device texture
 * from them on demand. readTag() checks the header, settles size and format, then goes through
 * loadTextureLevel() to loadStrips(), which reads a level strip by strip, halves it if asked and
 * widens each pixel; format 15 keeps the bytes of an embedded file instead. A finished pixel read
 * clears the device slot, so the next deviceTexture() call builds a new texture. The slot, the
 * device it belongs to and the failure flag are guarded by deviceMutex_.
 */
#include "ui/ClipTexture.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <new>
#include <vector>

#include "stream/BoxFilters.h"
#include "core/Log.h"
#include "render/device/GpuResource.h"
#include "render/device/RenderTypes.h"
#include "render/device/ql3dContext.h"
#include "ui/ClipFileReader.h"
#include "ui/ClipFileTexts.h"

namespace ql {

namespace clip_texture {

bool isTextureTag(int tag) {
    switch (tag) {
    case 1: case 16: case 19: case 24: case 27: case 28: case 29: case 34:
        return true;
    default:
        return false;
    }
}

bool tagMayBeHalved(int tag) {
    return tag == 1 || tag == 16 || tag == 28 || tag == 29 || tag == 34;
}

bool tagIsTiled(int tag) {
    return tag == 27 || tag == 28 || tag == 29;
}

int tagFilter(int tag) {
    switch (tag) {
    case 16: case 19: case 29:
        return 2;
    case 34:
        return 0;
    default:
        return 1;
    }
}

int untiledTag(int tag) {
    switch (tag) {
    case 27: return 24;
    case 28: return 1;
    case 29: return 16;
    default: return tag;
    }
}

int bytesPerPixel(int formatCode) {
    switch (formatCode) {
    case 2: case 9: case 3: case 4: case 6:
        return 2;
    case 10:
        return 1;
    case 15:
        return 0;
    default:
        return 4;
    }
}

} // namespace clip_texture

namespace {

// Atomic, so the mode may be set while another thread loads. A load reads it once per level, in
// forCurrentMode(), so a change does not touch a level that is already being read.
std::atomic<int>& stripMode() {
    static std::atomic<int> mode{0};
    return mode;
}

// Widens one element of a format to RGBA 8-8-8-8.
inline void widen(int formatCode, uint32_t v, uint8_t* out) {
    // Maps 0..max to 0..255, rounding to the nearest by adding half of max before the division.
    // With 4 bits, max is 15: 8 gives (2040 + 7) / 15 = 136 and 15 gives 255. With 5 bits, 16
    // gives (4080 + 15) / 31 = 132.
    auto expand = [](uint32_t value, int bits) -> uint8_t {
        const uint32_t max = (1u << bits) - 1u;
        return static_cast<uint8_t>((value * 255u + max / 2u) / max);
    };
    switch (formatCode) {
    case 2: case 9:
        out[0] = expand((v >> 12) & 0xF, 4);
        out[1] = expand((v >> 8) & 0xF, 4);
        out[2] = expand((v >> 4) & 0xF, 4);
        out[3] = expand(v & 0xF, 4);
        break;
    case 3:
        out[0] = expand((v >> 11) & 0x1F, 5);
        out[1] = expand((v >> 6) & 0x1F, 5);
        out[2] = expand((v >> 1) & 0x1F, 5);
        out[3] = (v & 1u) != 0 ? 255 : 0;
        break;
    case 4:
        out[0] = expand((v >> 11) & 0x1F, 5);
        out[1] = expand((v >> 5) & 0x3F, 6);
        out[2] = expand(v & 0x1F, 5);
        out[3] = 255;
        break;
    case 6: // luminance first, then alpha
        out[0] = out[1] = out[2] = static_cast<uint8_t>(v & 0xFF);
        out[3] = static_cast<uint8_t>(v >> 8);
        break;
    case 10:
        out[0] = out[1] = out[2] = static_cast<uint8_t>(v);
        out[3] = 255;
        break;
    // The lowest byte is red, since readPlainRows() puts the first byte of the file into the
    // lowest bits.
    default: // bytes R, G, B, A
        out[0] = static_cast<uint8_t>(v);
        out[1] = static_cast<uint8_t>(v >> 8);
        out[2] = static_cast<uint8_t>(v >> 16);
        out[3] = static_cast<uint8_t>(v >> 24);
        break;
    }
}

// The GL type a strip of the format is halved as: its pixels keep their packing through the box filter.
uint32_t stripGlType(int formatCode) {
    switch (formatCode) {
    case 2: case 9: return 0x8033; // RGBA 4-4-4-4
    case 3: return 0x8034;         // RGBA 5-5-5-1
    case 4: return 0x8363;         // RGB 5-6-5
    default: return 0x1401;        // bytes: luminance, luminance-alpha, RGBA 8-8-8-8
    }
}

// Halves `rows` rows of `width` elements into rows / 2 rows of width / 2 elements, in the elements' format.
template <class Element>
void halveStrip(int formatCode, size_t width, size_t rows, const Element* src, Element* dst) {
    // The filters read packed pixels as little-endian bytes, which is how the elements sit in memory here.
    static_assert(std::endian::native == std::endian::little);
    const auto* bytes = reinterpret_cast<const uint8_t*>(src);
    auto* out = reinterpret_cast<uint8_t*>(dst);
    const uint32_t type = stripGlType(formatCode);
    const auto w = static_cast<uint32_t>(width);
    const auto r = static_cast<uint32_t>(rows);
    // The element size picks the filter and the GL type tells it how the channels are packed.
    // Filtering before widening keeps the work on 1 or 2 bytes per pixel for the small formats.
    if constexpr (sizeof(Element) == 1) {
        halveRows1(type, w, r, bytes, out);
    } else if constexpr (sizeof(Element) == 2) {
        halveRows2(type, w, r, bytes, out);
    } else {
        halveRows4(type, w, r, bytes, out);
    }
}

// Reads `count` little-endian elements that follow each other without padding. They are put
// together with shifts from a byte buffer, so the result does not depend on the byte order of the
// machine.
template <class Element>
bool readPlainRows(ClipFileReader& body, size_t count, Element* dst) {
    // The remaining bytes are divided rather than the count multiplied, so the test cannot
    // overflow. It comes before the vector is sized, so a damaged count allocates nothing.
    if (count > body.remaining() / sizeof(Element)) {
        body.fail();
        return false;
    }
    std::vector<uint8_t> raw(count * sizeof(Element));
    if (!body.readBytes(raw.size(), raw.data())) {
        return false;
    }
    for (size_t i = 0; i < count; ++i) {
        Element v = 0;
        for (size_t b = 0; b < sizeof(Element); ++b) {
            // For two-byte elements the bytes 34 12 (hex) become 0x1234.
            v = static_cast<Element>(v | (static_cast<Element>(raw[i * sizeof(Element) + b]) << (8 * b)));
        }
        dst[i] = v;
    }
    return true;
}

// One specialisation per element size, because the reader has a separate tiled method for each;
// loadStrips() can then stay a single template.
template <class Element>
bool readTiledRows(ClipFileReader& body, int width, int height, int rows, int firstRow, Element* dst, size_t n);
template <>
bool readTiledRows<uint8_t>(ClipFileReader& body, int width, int height, int rows, int firstRow, uint8_t* dst, size_t n) {
    return body.readTiledI8(width, height, rows, firstRow, dst, n);
}
template <>
bool readTiledRows<uint16_t>(ClipFileReader& body, int width, int height, int rows, int firstRow, uint16_t* dst,
                             size_t n) {
    return body.readTiledI16(width, height, rows, firstRow, dst, n);
}
template <>
bool readTiledRows<uint32_t>(ClipFileReader& body, int width, int height, int rows, int firstRow, uint32_t* dst,
                             size_t n) {
    return body.readTiledI32(width, height, rows, firstRow, dst, n);
}

} // namespace

void setStripBufferMode(int mode) {
    stripMode().store(mode);
}

int stripBufferMode() {
    return stripMode().load();
}

std::shared_ptr<StripBufferLimit> StripBufferLimit::forCurrentMode() {
    auto limit = std::make_shared<StripBufferLimit>();
    const int mode = stripBufferMode();
    limit->limited = mode == 1 || mode == 2;
    // An unlimited load leaves the count at 0, which does no harm because take() and release()
    // return before they look at it.
    limit->available = mode == 1 ? 4 : mode == 2 ? 1 : 0;
    return limit;
}

void StripBufferLimit::take() {
    // Read without the mutex: forCurrentMode() sets the flag before the limit is shared, and
    // take() and release() leave it alone.
    if (!limited) {
        return;
    }
    std::unique_lock<std::mutex> lock(mutex);
    // The condition is tested again after each wake-up, so a spurious one, or a slot that another
    // waiter took first, just waits on.
    released.wait(lock, [this] { return available >= 1; });
    --available;
}

void StripBufferLimit::release() {
    if (!limited) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        ++available;
    }
    // Notified after the lock is gone, so the woken thread does not run straight into a held
    // mutex.
    released.notify_one();
}

// The caller has taken the slot already, so each way out must give it back exactly once: at once
// when there is no buffer, otherwise in the deleter.
MappedBuffer makePixelBuffer(size_t bytes, std::shared_ptr<StripBufferLimit> limit) {
    // The trailing () zero-fills and nothrow turns a failed allocation into null. A size of 0
    // takes the same path and gives an empty buffer, so callers must tell the two apart by the
    // size they asked for.
    uint8_t* raw = bytes == 0 ? nullptr : new (std::nothrow) uint8_t[bytes]();
    if (raw == nullptr) {
        if (limit != nullptr) {
            limit->release();
        }
        return MappedBuffer();
    }
    // The deleter shares ownership of the limit, so a buffer may outlive the load that made it.
    // The memory is freed before the slot goes back, so a waiter allocates only after this strip
    // is gone.
    std::shared_ptr<uint8_t> storage(raw, [limit = std::move(limit)](uint8_t* p) {
        delete[] p;
        if (limit != nullptr) {
            limit->release();
        }
    });
    return MappedBuffer(nullptr, std::move(storage), bytes, false, false);
}

ClipTexture::~ClipTexture() = default;

// Reads one level into `keep`, or only moves the reader past it when `keep` is null. `keep` is
// assigned after the last strip, so a failed read leaves the target as it was.
template <class Element>
bool ClipTexture::loadStrips(ClipFileReader& body, int sourceWidth, int sourceHeight, bool halve, bool tiled,
                             MappedBuffer* keep, String& failure) {
    const size_t w = static_cast<size_t>(sourceWidth);
    const size_t h = static_cast<size_t>(sourceHeight);
    // The level's bytes must be there before anything is allocated.
    if (w * h > body.remaining() / sizeof(Element)) {
        failure = String::format(clip_texts::kTexturePixelsMissing, sourceWidth, sourceHeight);
        return false;
    }
    // Odd sides round down as the shift in readTag() does: 5 becomes 2 and 1 becomes 0, so the
    // buffer agrees with width and height.
    const size_t outWidth = halve ? w / 2 : w;
    const size_t outHeight = halve ? h / 2 : h;
    MappedBuffer image;
    if (keep) {
        image = makePixelBuffer(outWidth * outHeight * 4, nullptr);
        // An empty buffer is a failure only if pixels were due: halving a side of 1 gives a level
        // of size 0.
        if (outWidth * outHeight != 0 && image.length() == 0) {
            failure = String::format(clip_texts::kTexturePixelsMissing, sourceWidth, sourceHeight);
            return false;
        }
    }
    if (sizeof(Element) == 4 && keep && !halve && !tiled) {
        // RGBA 8-8-8-8 rows are already what the pixel buffer holds: each strip is read straight into it.
        const size_t strip = h == 0 ? 1 : (h + 3) / 4;
        // A height of 10 is read as 3, 3, 3 and 1 rows.
        for (size_t y = 0; y < h; y += strip) {
            const size_t rows = std::min(strip, h - y);
            if (!body.readBytes(rows * w * 4, image.data() + y * w * 4)) {
                failure = String::format(clip_texts::kTexturePixelsMissing, sourceWidth, sourceHeight);
                return false;
            }
            ++strips_;
        }
        *keep = std::move(image);
        return true;
    }
    std::shared_ptr<StripBufferLimit> limit = StripBufferLimit::forCurrentMode();
    // Source rows per strip.
    size_t strip = 0;
    if (!halve) {
        strip = (h + 3) / 4;
    } else {
        // Counted in output rows and then doubled, so each strip starts on an even source row and
        // no 2 x 2 block is split between strips. A height of 100 has 50 output rows: 100 / 16 =
        // 6, plus 1 because 50 is not a multiple of 8, gives 7 output rows and 14 source rows.
        const size_t outStrip = h / 16 + (outHeight % 8 != 0 ? 1 : 0);
        strip = 2 * outStrip;
    }
    if (tiled) {
        // A tile is 32 rows high, so a strip must hold whole bands: 14 rows become 32. The result
        // stays even, as halving needs.
        strip = (strip + 31) / 32 * 32;
    }
    // A level of one row that is halved has no output rows and arrives here with 0; the loop below
    // would then never advance.
    if (strip == 0) {
        strip = h == 0 ? 1 : h;
    }
    // The halved rows of one strip, still in the strip's format (strips of a halved level start on even rows).
    std::vector<Element> halved(halve && keep ? strip / 2 * outWidth : 0);
    for (size_t y = 0; y < h; y += strip) {
        const size_t rows = std::min(strip, h - y);
        // The slot is taken before the memory and returns when the buffer dies at the end of the
        // round, so this loop holds one strip at a time. With a limit of one, a buffer kept past
        // its round would block the next take() for good.
        limit->take();
        MappedBuffer buffer = makePixelBuffer(strip * w * sizeof(Element), limit);
        if (buffer.length() == 0) {
            failure = String::format(clip_texts::kTexturePixelsMissing, sourceWidth, sourceHeight);
            return false;
        }
        auto* elements = reinterpret_cast<Element*>(buffer.data());
        // The tiled reader is told the row the strip starts on and how many elements fit; plain
        // rows simply continue where the reader stands.
        const bool read = tiled ? readTiledRows<Element>(body, sourceWidth, sourceHeight, static_cast<int>(rows),
                                                         static_cast<int>(y), elements, strip * w)
                                : readPlainRows<Element>(body, rows * w, elements);
        if (!read) {
            failure = String::format(clip_texts::kTexturePixelsMissing, sourceWidth, sourceHeight);
            return false;
        }
        ++strips_;
        if (!keep) {
            continue;
        }
        uint8_t* out = image.data();
        if (!halve) {
            uint8_t* row = out + y * w * 4;
            for (size_t i = 0; i < rows * w; ++i) {
                widen(formatCode, elements[i], row + i * 4);
            }
            continue;
        }
        // Box filter in the strip's own format (each channel the average of the 2 x 2 source pixels above
        // it, rounded down); the halved rows are then widened as full-size rows are.
        const size_t halfRows = rows / 2;
        halveStrip<Element>(formatCode, w, rows, elements, halved.data());
        // y is even here, so y / 2 is exact: the strip at source row 14 lands on output row 7. An
        // odd last source row adds no output row, as rows / 2 rounds down.
        uint8_t* row = out + (y / 2) * outWidth * 4;
        for (size_t i = 0; i < halfRows * outWidth; ++i) {
            widen(formatCode, halved[i], row + i * 4);
        }
    }
    if (keep != nullptr) {
        *keep = std::move(image);
    }
    return true;
}

// Level 0 goes to pixels_ and each later one to a new entry of levels_, so levels_[i] holds level
// i + 1 and calls must come in level order. The pointer is taken after emplace_back(), which may
// move the entries.
bool ClipTexture::loadTextureLevel(ClipFileReader& body, int levelWidth, int levelHeight, bool halve, int level,
                                   bool tiled, String& failure) {
    MappedBuffer* keep = &pixels_;
    if (level > 0) {
        levels_.emplace_back();
        keep = &levels_.back();
    }
    switch (clip_texture::bytesPerPixel(formatCode)) {
    case 1:
        return loadStrips<uint8_t>(body, levelWidth, levelHeight, halve, tiled, keep, failure);
    case 2:
        return loadStrips<uint16_t>(body, levelWidth, levelHeight, halve, tiled, keep, failure);
    default:
        return loadStrips<uint32_t>(body, levelWidth, levelHeight, halve, tiled, keep, failure);
    }
}

// The header is checked before a member changes, so a truncated or out-of-range one leaves the
// record as it was. What follows compares with the old values first, then overwrites them, and
// `defined` is set last because the steps before it still ask whether this is the first
// definition.
bool ClipTexture::readTag(ClipFileReader& body, const ClipTextureTagOptions& options, const String& clipName,
                          const String& path, String& failure) {
    const int code = body.readU8();
    const int sourceWidth = body.readI16();
    const int sourceHeight = body.readI16();
    if (body.failed()) {
        failure = String::format(clip_texts::kTruncated, clip_texts::kWhereTag);
        return false;
    }
    // The upper bound also keeps the later products small: 8192 x 8192 x 4 bytes is 268435456,
    // which fits 32 bits.
    if (sourceWidth <= 0 || sourceHeight <= 0 || sourceWidth > clip_texture::kMaxSide ||
        sourceHeight > clip_texture::kMaxSide) {
        failure = String::format(clip_texts::kBadTextureSize, sourceWidth, sourceHeight);
        return false;
    }
    name = clipName;
    // The alternate file's pixels are taken at their stored size, even when halving was asked for.
    const int shift = options.halveRequested && clip_texture::tagMayBeHalved(options.tagId) && !options.alternate ? 1 : 0;
    const int w = sourceWidth >> shift;
    const int h = sourceHeight >> shift;
    if (defined) {
        // An alternate redefinition that differs on both sides is expected, so its size is adopted
        // before the comparison. 256 x 128 followed by 128 x 64 passes the size test; followed by
        // 128 x 128 it is reported under checkTextures.
        if (options.alternate && w != width && h != height) {
            width = w;
            height = h;
        }
        if (options.checkTextures) {
            // Tiling is only a storage order, so tags 28 and 1 count as the same kind.
            auto kind = [](int tag) { return clip_texture::untiledTag(tag); };
            if (code != formatCode || w != width || h != height || kind(options.tagId) != kind(tagId)) {
                reportError(String::format(clip_texts::kTextureDisagrees, sourcePath.c_str(),
                                           definedFromCopy ? clip_texts::kFromCopy : "", width, height, path.c_str(),
                                           options.fromCopy ? clip_texts::kFromCopy : "", w, h));
            }
        }
    }
    width = w;
    height = h;
    // Texture coordinates are in pixels of this size, so an alternate redefinition must not change
    // it.
    if (!defined || !options.alternate) {
        fileWidth = sourceWidth;
        fileHeight = sourceHeight;
    }
    formatCode = code;
    tagId = options.tagId;
    if (!defined) {
        defined = true;
        definedFromCopy = options.fromCopy;
        sourcePath = path;
    }
    // A tag without pixels only defines the record: pixels and device texture from an earlier tag
    // stay.
    if (!options.pixelsHere) {
        return true;
    }
    if (code == 15) {
        const int32_t n = body.readI32();
        // Checked against the bytes left before the buffer is made. A count of 0 passes and gives
        // an empty file.
        if (body.failed() || n < 0 || static_cast<size_t>(n) > body.remaining()) {
            failure = String::format(clip_texts::kTexturePixelsMissing, sourceWidth, sourceHeight);
            return false;
        }
        if (options.tagId == 19) {
            reportError(String::format(clip_texts::kEmbeddedTextureFile, path.c_str()));
        }
        MappedBuffer file = MappedBuffer::createAnonymous(static_cast<size_t>(n));
        if ((n > 0 && file.data() == nullptr) || !body.readBytes(static_cast<size_t>(n), file.data())) {
            failure = String::format(clip_texts::kTexturePixelsMissing, sourceWidth, sourceHeight);
            return false;
        }
        // The old pixels go only once the whole embedded file has been read.
        pixels_ = MappedBuffer();
        levels_.clear();
        embedded_ = std::move(file);
        std::lock_guard<std::mutex> lock(deviceMutex_);
        slot_.clearTexture();
        deviceFailed_ = false;
        return true;
    }
    strips_ = 0;
    // deviceTexture() prefers an embedded file, so an old one must go or it would hide the new
    // pixels.
    embedded_ = MappedBuffer();
    levels_.clear();
    if (!loadTextureLevel(body, sourceWidth, sourceHeight, shift != 0, 0, clip_texture::tagIsTiled(options.tagId),
                          failure)) {
        return false;
    }
    if (options.tagId == 19) {
        // An 8 x 2 texture stores 4 x 1, 2 x 1 and 1 x 1. The largest side, 8192, reaches 1 at
        // level 13, so the break ends the loop before its bound does.
        for (int level = 1; level < 16; ++level) {
            const int lw = std::max(1, sourceWidth >> level);
            const int lh = std::max(1, sourceHeight >> level);
            if (!loadTextureLevel(body, lw, lh, false, level, false, failure)) {
                return false;
            }
            if (lw == 1 && lh == 1) {
                break;
            }
        }
    }
    {
        std::lock_guard<std::mutex> lock(deviceMutex_);
        // New pixels also earn a new try on a device that refused the old ones.
        slot_.clearTexture();
        deviceFailed_ = false;
    }
    return true;
}

// Drops the device side only. The CPU pixels stay, and with textureDevice_ empty the next
// deviceTexture() call starts afresh.
void ClipTexture::releaseDeviceTexture() const {
    std::lock_guard<std::mutex> lock(deviceMutex_);
    slot_.destroy();
    textureDevice_.reset();
    deviceFailed_ = false;
}

std::shared_ptr<GpuTexture> ClipTexture::deviceTexture(ql3dContext& device) const {
    std::lock_guard<std::mutex> lock(deviceMutex_);
    if (device.isShutDown()) {
        return nullptr;
    }
    // A weak pointer to a destroyed device locks to null, so a new device at the same address is
    // not mistaken for the old one.
    if (textureDevice_.lock().get() != &device) {
        // Made on another device, one that is gone, or none yet: made again on this one.
        slot_.clearTexture();
        deviceFailed_ = false;
        textureDevice_ = device.weak_from_this();
    }
    // After a refusal this returns null without another try, until new pixels, another device or
    // releaseDeviceTexture() clears the flag.
    if (slot_.texture != nullptr || deviceFailed_ || (!hasPixels() && embedded_.empty())) {
        return slot_.texture;
    }
    slot_.loader.device = device.shared_from_this();
    slot_.name = name;
    constexpr int kClampToEdge = 1;
    std::shared_ptr<GpuTexture> made;
    if (!embedded_.empty()) {
        // The embedded file is a KTX file: its name picks that reader.
        made = slot_.loadFromBytes(name + ".ktx", embedded_, kClampToEdge, 1);
    } else {
        // Filter 2 gives the texture a full mip chain, generated by the device after level 0.
        made = slot_.create(width, height, GlPixelCodes::kRgba, GlPixelCodes::kUnsignedByte, pixels_, kClampToEdge,
                            samplerFilter());
        // The count the device really gave; 0 skips the upload loop when nothing was made.
        const uint32_t levelCount = made != nullptr ? made->desc().mipLevels : 0;
        // Stored levels replace the generated ones where the device has them.
        for (size_t i = 0; i < levels_.size() && i + 1 < levelCount; ++i) {
            const auto level = static_cast<uint32_t>(i + 1);
            const uint32_t lw = std::max(1u, static_cast<uint32_t>(width) >> level);
            const uint32_t lh = std::max(1u, static_cast<uint32_t>(height) >> level);
            // Each level must fill its device level exactly. At the first that does not, the
            // upload stops and the rest keep what the device generated.
            if (levels_[i].length() != static_cast<size_t>(lw) * lh * 4) {
                break;
            }
            slot_.uploadRows(levels_[i], 0, 0, lw, lh, -1, level);
        }
    }
    slot_.loader.device.reset(); // the slot does not keep its device alive
    if (made == nullptr) {
        // Remembered so that the error is reported once and not on each draw.
        deviceFailed_ = true;
        reportError(String::format(clip_texts::kTextureNotMade, width, height, name.c_str()));
        return nullptr;
    }
    made->setNativeLabel(name.c_str());
    return made;
}

} // namespace ql
