/*
 * Turns a file, stream or buffer into whole contents, text, a decompressing input, a checked
 * header layout or decoded pixels. The header readers work on a plain byte range: they check its
 * length before reading fields at fixed offsets, and give out offsets after the last check has
 * passed. Functions that take a path open it through openStream, hand the contents on, and report
 * failure through their result as an empty value, a flag or a message code. The local stream
 * handle is dropped on return, so results that share its bytes hold them through their own buffer.
 */
#include "assets/WholeFileReaders.h"

#include <algorithm>
#include <cstring>

#include "assets/PixelFormat.h"
#include "assets/Pvrtc.h"
#include "stream/OpenStream.h"
#include "core/Log.h"
#include "render/ImagePixels.h"

namespace ql {

namespace {

constexpr const char* kCannotOpenFormat = "cannot open %s";
constexpr const char* kTextMissingFormat = "%s: cannot read %s";
constexpr uint64_t kMaxTextFileBytes = 256ull << 20;
constexpr uint32_t kPvr3Magic = 0x03525650u;
constexpr uint32_t kPvrLegacyHeaderSize = 52;
constexpr uint32_t kPvr3HeaderSize = 52;

// Builds the word byte by byte, so neither the alignment of `p` nor the host's byte order matters:
// hex 50 56 52 03 gives 0x03525650. The caller must have checked that four bytes are there.
uint32_t loadLe32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// The length test comes first because size() - n would wrap for a text shorter than the suffix.
// The comparison is case-sensitive: "a.PVR" does not end with ".pvr".
bool wholeFileNameEndsWith(const std::string& text, const char* suffix) {
    size_t n = std::strlen(suffix);
    return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

} // namespace

FileContents readFileContents(const char* path) {
    FileContents result;
    StreamPtr stream = openStream(path ? path : "", 0);
    if (!Stream::isOpen(stream)) {
        result.error = String::format(kCannotOpenFormat, path ? path : "");
        return result;
    }
    result.ok = true;
    result.contents = stream->contents();
    return result;
}

bool readFileIntoReader(MappedBufferCursor& reader, const char* path) {
    StreamPtr stream = openStream(path ? path : "", 0);
    if (!Stream::isOpen(stream)) {
        return false;
    }
    reader = MappedBufferCursor(stream->contents());
    return true;
}

std::unique_ptr<char[]> readTextFile(const char* path, const char* callerName, uint64_t* length) {
    StreamPtr stream = openStream(path ? path : "", 0);
    if (!Stream::isOpen(stream)) {
        reportError(String::format(kTextMissingFormat, callerName ? callerName : "", path ? path : ""));
        return nullptr;
    }
    const uint64_t size = stream->size();
    // Empty and oversized files give null without a report, unlike a file that cannot be opened.
    if (size == 0 || size > kMaxTextFileBytes) {
        return nullptr;
    }
    std::unique_ptr<char[]> text(new (std::nothrow) char[static_cast<size_t>(size) + 1]);
    if (!text) {
        return nullptr;
    }
    uint64_t got = stream->readItems(text.get(), 1, size);
    // The terminator follows the bytes really read, so after a short read the text takes in no
    // uninitialised memory.
    text[static_cast<size_t>(got)] = '\0';
    if (length) {
        *length = got;
    }
    return text;
}

std::unique_ptr<CompressedStream> openLzhamInput(const char* path, bool logFailures) {
    auto input = std::make_unique<CompressedStream>();
    StreamPtr stream = openStream(path ? path : "", 0);
    if (!Stream::isOpen(stream)) {
        input->open(MappedBuffer(), false, false); // marks it failed
        return input;
    }
    input->open(stream->contents(), logFailures, false);
    return input;
}

std::unique_ptr<CompressedStream> openLzhamInput(Stream& stream, bool logFailures) {
    auto input = std::make_unique<CompressedStream>();
    const MappedBuffer& contents = stream.isOpen() ? stream.contents() : emptyMappedBuffer();
    input->open(contents.sliceToEnd(stream.isOpen() ? stream.position() : 0), logFailures, false);
    return input;
}

std::unique_ptr<ZstdStream> openZstdInput(const MappedBuffer& buffer) { return std::make_unique<ZstdStream>(buffer); }

// Starts at the first byte whatever the stream's position, unlike the openLzhamInput overload for
// streams.
std::unique_ptr<ZstdStream> openZstdInput(Stream& stream) {
    return std::make_unique<ZstdStream>(stream.isOpen() ? stream.contents() : emptyMappedBuffer());
}

ModelFileLayout readModelFileLayout(const uint8_t* bytes, uint64_t size) {
    ModelFileLayout layout;
    // The minimum length also covers the fixed fields read below, the last of which is bytes
    // 20-23.
    if (!bytes || size < kMinModelFileBytes) {
        layout.message = 2;
        return layout;
    }
    if (size > kMaxModelFileBytes) {
        layout.message = 3;
        return layout;
    }
    if (loadLe32(bytes + 16) != kModelFileSignature) {
        layout.message = 4;
        return layout;
    }
    // Widened to 64 bits before adding so that a huge stored value cannot wrap: 0xFFFFFFFF + 28
    // stays 4,294,967,323 and fails the next test, where 32 bits would give 27. With size 100 and
    // stored values 60 and 20, the main table starts at 88 and is 12 bytes long, and the second
    // block starts at 40.
    const uint64_t mainOffset = static_cast<uint64_t>(loadLe32(bytes + 12)) + 28;
    const uint64_t secondOffset = static_cast<uint64_t>(loadLe32(bytes + 20)) + 20;
    if (mainOffset > size || secondOffset > size) {
        layout.message = 5;
        return layout;
    }
    layout.ok = true;
    layout.mainOffset = mainOffset;
    layout.mainLength = size - mainOffset;
    layout.secondOffset = secondOffset;
    return layout;
}

ModelFileLayout loadModelFileLayout(const char* path, MappedBuffer* contents) {
    StreamPtr stream = openStream(path ? path : "", 0);
    if (!Stream::isOpen(stream)) {
        ModelFileLayout layout;
        layout.message = 1;
        return layout;
    }
    const uint64_t size = stream->size();
    // Tested before contents() so that an oversized file is refused without fetching its bytes.
    if (size > kMaxModelFileBytes) {
        ModelFileLayout layout;
        layout.message = 3;
        return layout;
    }
    const MappedBuffer& bytes = stream->contents();
    // A stream such as MappedFileStream may find fewer bytes than size() first gave, so the
    // smaller figure bounds the header checks.
    ModelFileLayout layout = readModelFileLayout(bytes.data(), bytes.length() < size ? bytes.length() : size);
    if (layout.ok && contents) {
        *contents = bytes;
    }
    return layout;
}

// The table is indexed by ModelFileLayout::message, so its order must follow the codes set above;
// a number outside 0 to 5 gives an empty text.
const char* modelFileMessage(int message) {
    static const char* const kTexts[] = {"",
                                         "the model file cannot be opened",
                                         "the model file is too short",
                                         "the model file is too long",
                                         "not a model file",
                                         "the model file's offsets lie outside it"};
    return message >= 0 && message <= 5 ? kTexts[message] : "";
}

bool readGlbLayout(const uint8_t* bytes, uint64_t size, GlbLayout* layout) {
    // Twenty bytes hold the 12-byte file header and the first chunk's length and type, the last
    // word read here.
    if (!bytes || size < 20 || loadLe32(bytes) != 0x46546C67u || loadLe32(bytes + 16) != 0x4E4F534Au) {
        return false;
    }
    const uint64_t total = loadLe32(bytes + 8);
    const uint64_t jsonLength = loadLe32(bytes + 12);
    // Both sums are 64-bit, so a JSON length near 2^32 cannot wrap past the tests. The JSON must
    // fit the total the header states as well as the bytes present.
    if (total < jsonLength + 20 || jsonLength + 20 > size) {
        return false;
    }
    if (layout) {
        layout->jsonOffset = 20;
        layout->jsonLength = jsonLength;
        // A JSON length of 500 gives 520, the end of the JSON chunk; in the GLB standard the next
        // chunk's own 8-byte header stands there, ahead of its data.
        layout->binaryOffset = jsonLength + 20;
    }
    return true;
}

bool readPvrImageHeader(const uint8_t* bytes, uint64_t size, PvrImageHeader* header) {
    if (!bytes || size < 4) {
        return false;
    }
    PvrImageHeader h;
    // The first word tells the layouts apart: version 3 has its magic number there, the legacy
    // layout its own header length.
    if (loadLe32(bytes) == kPvr3Magic) {
        if (size < kPvr3HeaderSize) {
            return false;
        }
        const uint32_t formatLow = loadLe32(bytes + 8);
        const uint32_t formatHigh = loadLe32(bytes + 12);
        // Only the PVRTC formats 0..3 (2 and 4 bits, RGB and RGBA) are decoded here.
        if (formatHigh != 0 || formatLow > 3) {
            return false;
        }
        h.twoBitsPerPixel = formatLow < 2;
        h.height = loadLe32(bytes + 24);
        h.width = loadLe32(bytes + 28);
        // The word at 48 is the length of the metadata between header and pixels: 15 bytes of it
        // put the data at 67.
        h.dataOffset = static_cast<uint64_t>(loadLe32(bytes + 48)) + kPvr3HeaderSize;
    } else {
        if (size < kPvrLegacyHeaderSize) {
            return false;
        }
        const uint32_t headerSize = loadLe32(bytes);
        if (headerSize < kPvrLegacyHeaderSize) {
            return false;
        }
        h.height = loadLe32(bytes + 4);
        h.width = loadLe32(bytes + 8);
        // This field holds the bits per pixel, so 2 gives true and 4 gives false.
        h.twoBitsPerPixel = loadLe32(bytes + 24) < 4;
        h.dataOffset = headerSize;
    }
    // Clearing the lowest set bit leaves zero for a power of two: 64 & 63 is 0, while 96 & 95 is
    // 64. Zero would pass that test too, hence the separate check.
    auto powerOfTwo = [](uint32_t v) { return v != 0 && (v & (v - 1)) == 0; };
    if (!powerOfTwo(h.width) || !powerOfTwo(h.height) || h.width > kMaxTextureSide || h.height > kMaxTextureSide) {
        return false;
    }
    // The first half keeps `size - h.dataOffset` from wrapping when the offset lies beyond the
    // end.
    if (h.dataOffset > size || size - h.dataOffset < pvrtcDataSize(h.twoBitsPerPixel, h.width, h.height)) {
        return false;
    }
    if (header) {
        *header = h;
    }
    return true;
}

namespace {

// A PVR file's bytes decoded to RGBA8, or an empty result.
ImageResult decodePvrImageBytes(const MappedBuffer& bytes) {
    ImageResult result;
    PvrImageHeader header;
    if (!readPvrImageHeader(bytes.data(), bytes.length(), &header)) {
        return result;
    }
    const size_t outputLength = static_cast<size_t>(header.width) * header.height * 4;
    std::unique_ptr<uint8_t[]> pixels(new (std::nothrow) uint8_t[outputLength]);
    if (!pixels || !decodePvrtcChecked(bytes.data() + header.dataOffset,
                                       static_cast<size_t>(bytes.length() - header.dataOffset),
                                       header.twoBitsPerPixel, header.width, header.height, pixels.get(),
                                       outputLength)) {
        return result;
    }
    // Moved in once decoding has succeeded, so loadImage can take null `pixels` as failure and try
    // the plain decoder.
    result.pixels = std::move(pixels);
    result.width = static_cast<int>(header.width);
    result.height = static_cast<int>(header.height);
    result.channels = 4;
    return result;
}

} // namespace

ImageResult loadPvrImage(const char* path) {
    if (!path || !wholeFileNameEndsWith(path, ".pvr")) {
        return ImageResult();
    }
    StreamPtr stream = openStream(path, 0);
    return Stream::isOpen(stream) ? decodePvrImageBytes(stream->contents()) : ImageResult();
}

ImageResult loadImage(const char* path) {
    StreamPtr stream = openStream(path ? path : "", 0);
    if (!Stream::isOpen(stream)) {
        return ImageResult();
    }
    const MappedBuffer& bytes = stream->contents();
    ImageResult result;
    if (wholeFileNameEndsWith(path, ".pvr")) {
        result = decodePvrImageBytes(bytes);
    }
    if (result.pixels) {
        return result;
    }
    const uint64_t size = std::min<uint64_t>(stream->size(), bytes.length());
    const DecodedImage image = decodeImage(bytes.data(), size, 0);
    if (image.pixels.empty() || image.channels <= 0) {
        return ImageResult();
    }
    const size_t length = image.pixels.length();
    // Copied because ImageResult owns a plain array, whereas `image` ends with this function.
    std::unique_ptr<uint8_t[]> pixels(new (std::nothrow) uint8_t[length]);
    if (!pixels) {
        return ImageResult();
    }
    std::memcpy(pixels.get(), image.pixels.data(), length);
    result.pixels = std::move(pixels);
    result.width = static_cast<int>(image.width);
    result.height = static_cast<int>(image.height);
    result.channels = image.channels;
    return result;
}

} // namespace ql
