#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "stream/Stream.h"
#include "core/CompressedStream.h"
#include "core/MappedBuffer.h"
#include "core/String.h"
#include "core/ZstdStream.h"

// Readers that open a stream, take its whole contents and hand them to a decoder, with each format's
// checks and limits: plain contents, texts, compressed inputs, model-file and GLB headers, PVR images.

namespace ql {

// The whole contents of a file, sharing the stream's bytes.
struct FileContents {
    bool ok = false;
    MappedBuffer contents;
    String error; // empty on success, else a message with the path
};
FileContents readFileContents(const char* path);

// Points the cursor at a shared view of the file's whole contents (from the start to the end); false, and
// the cursor left as it was, when the file cannot be opened.
bool readFileIntoReader(MappedBufferCursor& reader, const char* path);

// The whole file plus a zero byte, or null for a missing or empty file (a missing one is reported with
// `callerName`).
std::unique_ptr<char[]> readTextFile(const char* path, const char* callerName, uint64_t* length = nullptr);

// Compressed content (the 9-byte header, LZMA or LZHAM body) over a file's contents, or over an open
// stream's contents from its position to its end. A file that cannot be opened gives a failed input.
std::unique_ptr<CompressedStream> openLzhamInput(const char* path, bool logFailures = true);
std::unique_ptr<CompressedStream> openLzhamInput(Stream& stream, bool logFailures = true);
// Zstandard streaming input over a buffer or a stream's whole contents.
std::unique_ptr<ZstdStream> openZstdInput(const MappedBuffer& buffer);
std::unique_ptr<ZstdStream> openZstdInput(Stream& stream);

// The "FLA2" binary model file: bytes 12-15 the main-table offset d, 16-19 the signature, 20-23 the
// second-block offset e; the main table runs from d + 28 to the end, the second block starts at e + 20.
constexpr uint32_t kModelFileSignature = 0x32414C46u; // "FLA2"
constexpr uint64_t kMaxModelFileBytes = 0x2000000u;
constexpr uint64_t kMinModelFileBytes = 28;

struct ModelFileLayout {
    bool ok = false;
    int message = 0; // 0 ok; 1 cannot open; 2 too short; 3 too long; 4 not a model file; 5 offsets outside
    uint64_t mainOffset = 0;
    uint64_t mainLength = 0;
    uint64_t secondOffset = 0;
};
// Checks the header against the real size: both offsets must lie inside the file.
ModelFileLayout readModelFileLayout(const uint8_t* bytes, uint64_t size);
// Opens the path and checks its header.
ModelFileLayout loadModelFileLayout(const char* path, MappedBuffer* contents = nullptr);
const char* modelFileMessage(int message);

// A GLB container: its JSON chunk and where the binary data starts. False for anything else.
struct GlbLayout {
    uint64_t jsonOffset = 0;
    uint64_t jsonLength = 0;
    uint64_t binaryOffset = 0;
};
bool readGlbLayout(const uint8_t* bytes, uint64_t size, GlbLayout* layout);

// PVR images: version 3 (first word 0x03525650) or the legacy header.
struct PvrImageHeader {
    uint32_t width = 0;
    uint32_t height = 0;
    bool twoBitsPerPixel = false;
    uint64_t dataOffset = 0;
};
// False when the header is cut short, a field is out of range, or the data does not fit in the file.
bool readPvrImageHeader(const uint8_t* bytes, uint64_t size, PvrImageHeader* header);

// Decoded image pixels (RGBA8 for PVR files).
struct ImageResult {
    std::unique_ptr<uint8_t[]> pixels;
    int width = 0;
    int height = 0;
    int channels = 0;
};
// A PVRTC file (path ending ".pvr") decoded to RGBA8; an empty result for other files or bad data.
ImageResult loadPvrImage(const char* path);
// Any image file: a ".pvr" file through the PVRTC decoder (RGBA8), and whatever that does not decode
// through the plain-image decoder (PNG, JPEG; channels as the file stores them). Empty when neither does.
ImageResult loadImage(const char* path);

} // namespace ql
