/*
 * Turns glTF text or a GLB container into a checked GltfDocument. The path readers open a stream
 * in readFile and hand its bytes to parseGltfText or parseGltfBinary, which meet in
 * parseJsonChunk: nesting test, parse, then loadModelBuffers. There the records are read first,
 * the buffers filled next and the whole validated last, because each step relies on the one
 * before. The GltfLoadContext carries limits, folder, source name and binary chunk along that
 * path. The document grows in a local and is moved out only when it has passed, so a failed load
 * gives an empty one.
 */
#include "json/gltf/GltfLoader.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "stream/OpenStream.h"
#include "stream/PackReader.h"
#include "core/Log.h"
#include "files/Paths.h"
#include "json/gltf/GltfJson.h"
#include "json/gltf/GltfReport.h"
#include "json/gltf/GltfTexts.h"
#include "json/gltf/GltfValidation.h"

namespace ql {

namespace texts = gltf_texts;

namespace {

constexpr uint32_t kGlbMagic = 0x46546C67u;     // "glTF"
constexpr uint32_t kGlbJsonChunk = 0x4E4F534Au; // "JSON"
constexpr uint32_t kGlbBinaryChunk = 0x004E4942u; // "BIN\0"
constexpr size_t kGlbHeaderSize = 20;           // 12-byte header, then the first chunk's length and type
constexpr size_t kChunkHeaderSize = 8;

// Built byte by byte, so it works at any alignment and on any host byte order: 67 6C 54 46 gives
// 0x46546C67. The casts come before the shifts because a byte of 0x80 or more, promoted to int,
// would shift into the sign bit.
uint32_t readLE32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// The 6-bit value of every byte; -1 outside the base64 alphabet.
const std::array<int8_t, 256>& base64Table() {
    // Filled once, on the first call; the initialization of a local static is thread-safe, which
    // loads running in parallel need. '=' keeps -1, so the decoder meets padding in its branch for
    // characters without a value.
    static const std::array<int8_t, 256> table = [] {
        std::array<int8_t, 256> t{};
        t.fill(-1);
        const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (int i = 0; i < 64; ++i) {
            t[static_cast<uint8_t>(alphabet[i])] = static_cast<int8_t>(i);
        }
        return t;
    }();
    return table;
}

// The deepest nesting of arrays and objects in a JSON text is at most maxDepth (strings are skipped; the
// parser rejects whatever else is malformed).
bool nestingWithin(const uint8_t* bytes, size_t size, int maxDepth) {
    // A single pass over the raw bytes before the parse, so text nested too deeply never becomes a
    // value tree, whose copying recurses level by level.
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < size; ++i) {
        const uint8_t c = bytes[i];
        if (inString) {
            if (c == '\\') {
                // Steps over the escaped character, so the \" in "a\"[" neither ends the string
                // nor lets the bracket count. A backslash as the last byte just ends the loop.
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth) {
                return false;
            }
        } else if ((c == ']' || c == '}') && depth > 0) {
            // A stray closer at depth 0 is not counted; a negative depth would let as many extra
            // levels through later on.
            --depth;
        }
    }
    return true;
}

// Called only where a failure is found; callers further up just pass the false on, which keeps it
// to one report per load.
bool failLoad(const GltfLoadContext& context, const std::string& message, GltfDocument& out) {
    reportGltfFailure(context.sourceName, message);
    out = GltfDocument();
    return false;
}

// The bytes of one buffer, by its uri; false with the failure text.
bool fillBuffer(uint32_t index, GltfBuffer& buffer, const GltfLoadContext& context, std::string& error) {
    const GltfLoadLimits& limits = context.limits;
    // Tested before anything is allocated, since byteLength is merely a number claimed by the JSON
    // and the resize below trusts it.
    if (buffer.byteLength > limits.maxBufferLength) {
        error = gltfFormat(texts::kBufferTooLarge, index, buffer.byteLength,
                           static_cast<unsigned long long>(limits.maxBufferLength));
        return false;
    }
    buffer.data.clear();
    // A buffer whose bytes cannot be had stays empty; the document's check then finds it shorter than its
    // byteLength and rejects the document.
    if (buffer.uri.empty()) {
        if (context.binaryChunk != nullptr) {
            // A chunk longer than the buffer is cut: byteLength 10 with a 12-byte chunk copies 10
            // bytes.
            const uint64_t available = std::min<uint64_t>(buffer.byteLength, context.binaryChunkLength);
            buffer.data.assign(context.binaryChunk, context.binaryChunk + available);
        }
        return true;
    }
    std::string_view payload;
    if (gltfDataUriPayload(buffer.uri, payload)) {
        // The decoded size is not compared with byteLength here; that too is left to
        // validateGltfDocument.
        if (!decodeBase64Buffer(payload.data(), payload.size(), buffer.data)) {
            debugLog(gltfFormat(texts::kBufferBadBase64, index).c_str());
        }
        return true;
    }
    // Must follow the data URI branch: such a uri has a ':' before its first '/' and would be
    // refused here. Data URIs of other kinds do end here and fail the document.
    if (!isSafeGltfBufferUri(buffer.uri)) {
        error = gltfFormat(texts::kBufferUnsafeUri, index);
        return false;
    }
    const std::string path = appendPath(context.baseDirectory, buffer.uri);
    StreamPtr stream = openStream(path);
    if (!Stream::isOpen(stream)) {
        error = gltfFormat(texts::kBufferFileMissing, index, path.c_str());
        return false;
    }
    const uint64_t size = stream->size();
    if (size > limits.maxFileSize) {
        error = gltfFormat(texts::kFileTooLarge, static_cast<unsigned long long>(size),
                           static_cast<unsigned long long>(limits.maxFileSize));
        return false;
    }
    // A longer file is accepted and only its first byteLength bytes are read: 64 of a 100-byte
    // file when byteLength is 64.
    if (size < buffer.byteLength) {
        error = gltfFormat(texts::kBufferShortData, index, buffer.byteLength, static_cast<unsigned long long>(size));
        return false;
    }
    buffer.data.resize(buffer.byteLength);
    // An empty buffer skips the read, as data() of an empty vector may be null. The count is
    // checked even though the size was sufficient, because a read can still come up short.
    const uint64_t read = buffer.byteLength == 0 ? 0 : stream->read(buffer.data.data(), buffer.byteLength);
    if (read != buffer.byteLength) {
        buffer.data.clear();
        error = gltfFormat(texts::kBufferShortData, index, buffer.byteLength, static_cast<unsigned long long>(read));
        return false;
    }
    return true;
}

bool parseJsonChunk(const uint8_t* bytes, size_t size, const GltfLoadContext& context, GltfDocument& out) {
    if (!nestingWithin(bytes, size, kGltfMaxJsonDepth)) {
        return failLoad(context, gltfFormat(texts::kJsonTooDeep, kGltfMaxJsonDepth), out);
    }
    // With exceptions off, malformed text yields a discarded value instead of a throw. Comments in
    // the JSON count as syntax errors.
    const GltfJson root = GltfJson::parse(bytes, bytes + size, nullptr, /*allow_exceptions=*/false,
                                          /*ignore_comments=*/false);
    if (root.is_discarded()) {
        return failLoad(context, texts::kJsonSyntax, out);
    }
    return loadModelBuffers(root, context, out);
}

GltfDocument readFile(const char* path, const GltfLoadLimits& limits, bool binary) {
    GltfDocument document;
    StreamPtr stream = openStream(path != nullptr ? path : "");
    if (!Stream::isOpen(stream)) {
        printToStderr(texts::kCannotOpenFormat, path != nullptr ? path : "");
        return document;
    }
    GltfLoadContext context;
    context.sourceName = path;
    context.baseDirectory = directoryOf(path);
    context.limits = limits;
    const uint64_t size = stream->size();
    // Checked before contents() is asked for the whole file.
    if (size > limits.maxFileSize) {
        failLoad(context,
                 gltfFormat(texts::kFileTooLarge, static_cast<unsigned long long>(size),
                            static_cast<unsigned long long>(limits.maxFileSize)),
                 document);
        return document;
    }
    // The parsers work on pointers into these bytes, the GLB binary chunk included, so the stream
    // has to stay open until they return. Buffers copy what they take, so the document does not
    // depend on it afterwards.
    const MappedBuffer& contents = stream->contents();
    const size_t length = static_cast<size_t>(contents.length());
    if (binary) {
        parseGltfBinary(contents.data(), length, context, document);
    } else {
        parseGltfText(contents.data(), length, context, document);
    }
    return document;
}

} // namespace

bool decodeBase64Buffer(const char* text, size_t n, std::vector<uint8_t>& out) {
    out.clear();
    if (n == 0) {
        return true;
    }
    // Guarantees at least 4 characters from here on, so n - 2 in the padding test cannot wrap.
    if (n % 4 != 0 || text == nullptr) {
        return false;
    }
    const std::array<int8_t, 256>& table = base64Table();
    out.reserve(n / 4 * 3);
    uint32_t bits = 0;
    int pending = 0;
    for (size_t i = 0; i < n; ++i) {
        const uint8_t c = static_cast<uint8_t>(text[i]);
        const int8_t value = table[c];
        if (value < 0) {
            // Padding ends the data: '=' as the last character, or as the last two.
            if (c == '=' && (i == n - 1 || (i == n - 2 && text[n - 1] == '='))) {
                // Bits left over from the last group are dropped unchecked: "TQ==" and "TR==" both
                // give the single byte 0x4D.
                return true;
            }
            out.clear();
            return false;
        }
        // Six bits enter per character and a byte leaves once eight are pending. For "TWFu", T
        // (19) and W (22) make 1238 with 12 bits; 1238 >> 4 is 0x4D, and the mask keeps the
        // remaining 6 for the next byte.
        bits = (bits << 6) | static_cast<uint32_t>(value);
        pending += 6;
        if (pending >= 8) {
            pending -= 8;
            out.push_back(static_cast<uint8_t>(bits >> pending));
            bits &= (1u << pending) - 1u;
        }
    }
    return true;
}

bool gltfDataUriPayload(std::string_view uri, std::string_view& payload) {
    // The payload starts after the byte that follows the prefix (a data URI's separator).
    const size_t length = std::strlen(texts::kOctetStreamDataUri);
    // The strict comparison ensures that the separator exists, so length + 1 is a valid start. A
    // uri that ends with the separator gives an empty payload. The payload is a view into uri and
    // lives no longer than it.
    if (uri.size() > length && uri.compare(0, length, texts::kOctetStreamDataUri) == 0) {
        payload = uri.substr(length + 1);
        return true;
    }
    return false;
}

bool isSafeGltfBufferUri(std::string_view uri) {
    if (!isSafeRelativeName(uri)) {
        return false;
    }
    // A scheme ("http:", "file:", "data:" of another kind) comes before any '/'.
    const std::string_view first = uri.substr(0, uri.find('/'));
    // Only the first component matters: "a/b:c.bin" passes this test, "c:b.bin" does not.
    return first.find(':') == std::string_view::npos;
}

bool loadModelBuffers(const GltfJson& root, const GltfLoadContext& context, GltfDocument& out) {
    GltfDocument document;
    // readGltfDocument has already reported its failure, so failLoad would report it a second
    // time.
    if (!readGltfDocument(root, document, context.sourceName.c_str())) {
        out = GltfDocument();
        return false;
    }
    std::string error;
    // Tested before any buffer is filled, which bounds the total: with the default limits, 8
    // buffers of 32 MiB make 256 MiB at most.
    if (document.buffers.size() > context.limits.maxBufferCount) {
        error = gltfFormat(texts::kTooManyBuffers, static_cast<unsigned>(document.buffers.size()),
                           context.limits.maxBufferCount);
        return failLoad(context, error, out);
    }
    for (size_t i = 0; i < document.buffers.size(); ++i) {
        if (!fillBuffer(static_cast<uint32_t>(i), document.buffers[i], context, error)) {
            return failLoad(context, error, out);
        }
    }
    if (!validateGltfDocument(document, context.limits, error)) {
        return failLoad(context, error, out);
    }
    out = std::move(document);
    return true;
}

GltfDocument loadModelBuffers(const GltfJson& root, const GltfLoadContext& context) {
    GltfDocument document;
    loadModelBuffers(root, context, document);
    return document;
}

bool parseGltfText(const uint8_t* bytes, size_t size, const GltfLoadContext& context, GltfDocument& out) {
    if (size > context.limits.maxFileSize) {
        return failLoad(context,
                        gltfFormat(texts::kFileTooLarge, static_cast<unsigned long long>(size),
                                   static_cast<unsigned long long>(context.limits.maxFileSize)),
                        out);
    }
    // Null input becomes an empty range at a valid address, which then fails as an ordinary syntax
    // error.
    static const uint8_t kNothing = 0;
    return parseJsonChunk(bytes != nullptr ? bytes : &kNothing, bytes != nullptr ? size : 0, context, out);
}

bool parseGltfBinary(const uint8_t* bytes, size_t size, const GltfLoadContext& context, GltfDocument& out) {
    if (bytes == nullptr || size < kGlbHeaderSize) {
        return failLoad(context, texts::kGlbTooShort, out);
    }
    if (size > context.limits.maxFileSize) {
        return failLoad(context,
                        gltfFormat(texts::kFileTooLarge, static_cast<unsigned long long>(size),
                                   static_cast<unsigned long long>(context.limits.maxFileSize)),
                        out);
    }
    if (readLE32(bytes) != kGlbMagic) {
        return failLoad(context, texts::kGlbMagic, out);
    }
    const uint64_t total = readLE32(bytes + 8);
    // Held in 64 bits so that adding the header size below cannot wrap: 0xFFFFFFFF + 20 in 32 bits
    // would be 19 and pass the test.
    const uint64_t jsonLength = readLE32(bytes + 12);
    if (readLE32(bytes + 16) != kGlbJsonChunk) {
        return failLoad(context, texts::kGlbFirstChunk, out);
    }
    // Bytes after the declared total are ignored. Passing this test also means that total -
    // chunkStart below cannot go under zero.
    if (total > size || jsonLength + kGlbHeaderSize > total) {
        return failLoad(context, texts::kGlbLengths, out);
    }
    GltfLoadContext withChunk = context;
    withChunk.binaryChunk = nullptr;
    withChunk.binaryChunkLength = 0;
    const uint64_t chunkStart = kGlbHeaderSize + jsonLength;
    // Too few bytes left, or a chunk of another type, means no binary chunk rather than a failure.
    // With total 60 and jsonLength 24 the chunk starts at 44, its data at 52, and chunkLength may
    // be at most 8.
    if (total - chunkStart >= kChunkHeaderSize && readLE32(bytes + chunkStart + 4) == kGlbBinaryChunk) {
        const uint64_t chunkLength = readLE32(bytes + chunkStart);
        if (chunkLength > total - chunkStart - kChunkHeaderSize) {
            return failLoad(context, texts::kGlbBinaryChunk, out);
        }
        withChunk.binaryChunk = bytes + chunkStart + kChunkHeaderSize;
        withChunk.binaryChunkLength = chunkLength;
    }
    return parseJsonChunk(bytes + kGlbHeaderSize, static_cast<size_t>(jsonLength), withChunk, out);
}

GltfDocument readGltfText(const char* path, const GltfLoadLimits& limits) {
    return readFile(path, limits, false);
}

GltfDocument readGltfBinary(const char* path, const GltfLoadLimits& limits) {
    return readFile(path, limits, true);
}

} // namespace ql
