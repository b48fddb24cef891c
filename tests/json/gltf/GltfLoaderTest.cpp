/*
 * Tests the loading of glTF documents from JSON text and from binary containers, along with the
 * base64 decoder and the URI checks behind buffer data. Most tests walk a table of inputs;
 * refusals are judged by one pattern, in which a document filled beforehand is loaded while errors
 * are counted, and the load must return false, report once and leave the document empty. The
 * container tests start from one valid byte image and damage a fresh copy per case, so a failure
 * points at a single change. The bytes from triangleBytes() are the common reference for data read
 * from a file, a data URI or a binary chunk.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "GltfTestSupport.h"
#include "LogCapture.h"
#include "json/gltf/GltfLoader.h"
#include "TestSupport.h"

namespace ql {
namespace {

using namespace gltf_test;

// The folder keeps its trailing slash, so fixture("") yields the fixture directory itself, which
// the tests use as baseDirectory.
std::string fixture(const char* name) {
    return test::sourcePath(std::string("tests/json/gltf/fixtures/") + name);
}

// A document with one buffer given by its JSON member text.
std::string documentWithBuffer(const std::string& bufferJson) {
    // The member text is pasted in unescaped, so it must already be a complete JSON object.
    return R"({"asset": {"version": "2.0"}, "buffers": [)" + bufferJson + "]}";
}

// The load fails, reports exactly once and leaves an empty document.
void expectRejected(const std::string& text, const GltfLoadContext& context, const char* what) {
    GltfDocument document;
    // Two nodes are put in beforehand so that the emptiness check below proves the failed load
    // cleared the document, not merely that it added nothing.
    document.nodes.resize(2);
    // Starts as true, so a false afterwards can only have come from the load.
    bool loaded = true;
    EXPECT_EQ(test::errorsDuring([&] { loaded = loadText(text, document, context); }), 1) << what;
    EXPECT_FALSE(loaded) << what;
    EXPECT_TRUE(document.nodes.empty() && document.buffers.empty()) << what;
}

// Each row gives the text, the expected result and the expected bytes. For example "/w==" holds
// the values 63 and 48, so its first eight bits are all ones and give 0xFF, while the four bits
// left over are dropped.
TEST(GltfBase64, DecodesPaddingAndRejectsEverythingElse) {
    const struct {
        const char* text;
        bool ok;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"", true, {}},
        {"AA==", true, {0x00}},
        {"/w==", true, {0xFF}},
        {"AAE=", true, {0x00, 0x01}},
        {"AAEC", true, {0x00, 0x01, 0x02}},
        {"AAECAw==", true, {0x00, 0x01, 0x02, 0x03}},
        {"AAE", false, {}},      // not a multiple of four
        {"AAECA", false, {}},
        {"A=AA", false, {}},     // padding inside
        {"AA=A", false, {}},
        {"A===", false, {}},     // three padding characters
        {"AA*A", false, {}},     // outside the alphabet
        {"AA\nA", false, {}},
    };
    for (const auto& c : cases) {
        // Stale bytes must vanish in both outcomes: success replaces them and failure leaves the
        // vector empty, as the empty byte lists of the failing rows require.
        std::vector<uint8_t> out{9, 9};
        EXPECT_EQ(decodeBase64Buffer(c.text, std::strlen(c.text), out), c.ok) << c.text;
        EXPECT_EQ(out, c.bytes) << c.text;
    }
}

TEST(GltfBufferUris, DataUrisAndSafeRelativePaths) {
    std::string_view payload;
    EXPECT_TRUE(gltfDataUriPayload("data:application/octet-stream;base64,AA==", payload));
    EXPECT_EQ(payload, "AA==");
    // The byte after the prefix is the separator, whatever it is.
    EXPECT_TRUE(gltfDataUriPayload("data:application/octet-stream;base64;AAEC", payload));
    EXPECT_EQ(payload, "AAEC");
    EXPECT_FALSE(gltfDataUriPayload("data:application/gltf-buffer;base64,AAEC", payload));
    // The prefix is complete here but no separator byte follows it, so there is no payload to
    // point at.
    EXPECT_FALSE(gltfDataUriPayload("data:application/octet-stream;base64", payload));
    EXPECT_FALSE(gltfDataUriPayload("xdata:application/octet-stream;base64,AA==", payload));
    EXPECT_FALSE(gltfDataUriPayload("data:text/plain;base64,AA==", payload));

    // A safe URI is a plain relative path with forward slashes. Empty, "." and ".." segments are
    // refused wherever they stand, and so is a colon, which covers schemes and drive letters
    // alike.
    const struct {
        const char* uri;
        bool safe;
    } cases[] = {
        {"a.bin", true},
        {"sub/dir/a.bin", true},
        {"", false},
        {"/etc/passwd", false},
        {"../a.bin", false},
        {"sub/../../a.bin", false},
        {"sub/./a.bin", false},
        {"sub//a.bin", false},
        {"sub\\a.bin", false},
        {"http://host/a.bin", false},
        {"file:a.bin", false},
        {"c:a.bin", false},
        {"res:/a.bin", false},
        {"data:text/plain;base64,AA==", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isSafeGltfBufferUri(c.uri), c.safe) << c.uri;
    }
}

TEST(GltfLoader, TextDocumentWithExternalBuffer) {
    const GltfDocument document = readGltfText(fixture("triangle.gltf").c_str());
    // The size is asserted first because a fatal failure ends the test before the indexing below
    // can run out of range.
    ASSERT_EQ(document.buffers.size(), 1u);
    EXPECT_EQ(document.buffers[0].data, triangleBytes());
    EXPECT_EQ(document.asset.generator, "hand-made test fixture");
    ASSERT_EQ(document.scenes.size(), 1u);
    EXPECT_EQ(document.scene, 0);
    ASSERT_EQ(document.nodes.size(), 1u);
    EXPECT_EQ(document.nodes[0].translation, (std::array<float, 3>{1, 2, 3}));
    ASSERT_EQ(document.accessors.size(), 2u);
    EXPECT_EQ(document.accessors[0].max, (std::vector<float>{1, 1, 0}));
    EXPECT_EQ(document.bufferViews[1].target, 34963);
}

TEST(GltfLoader, GlbContainerTakesTheBinaryChunk) {
    const GltfDocument document = readGltfBinary(fixture("triangle.glb").c_str());
    ASSERT_EQ(document.buffers.size(), 1u);
    // With no uri on the buffer, its bytes can only come from the container.
    EXPECT_TRUE(document.buffers[0].uri.empty());
    EXPECT_EQ(document.buffers[0].data, triangleBytes());
    EXPECT_EQ(document.meshes.size(), 1u);
    EXPECT_EQ(document.materials[0].name, "flat");
}

TEST(GltfLoader, MissingFileGivesAnEmptyDocumentWithoutAReport) {
    for (bool binary : {false, true}) {
        const std::string path = fixture("no-such-model.gltf");
        GltfDocument document;
        // A file that cannot be found is not reported at all, unlike malformed content, which must
        // report once. The caller learns of it only through the empty document.
        EXPECT_EQ(test::errorsDuring([&] {
                      document = binary ? readGltfBinary(path.c_str()) : readGltfText(path.c_str());
                  }),
                  0);
        EXPECT_TRUE(document.scenes.empty());
        EXPECT_TRUE(document.buffers.empty());
    }
}

TEST(GltfLoader, BufferBytesFromDataUris) {
    const std::vector<uint8_t> bytes = triangleBytes();
    GltfDocument document;
    // Base64 text contains neither quotes nor backslashes, so it can be spliced into the JSON
    // string without escaping.
    ASSERT_TRUE(loadText(documentWithBuffer(R"({"byteLength": 44, "uri": ")" + dataUri(bytes) + R"("})"), document));
    EXPECT_EQ(document.buffers[0].data, bytes);

    // Decoded data longer than byteLength is kept whole.
    ASSERT_TRUE(loadText(documentWithBuffer(R"({"byteLength": 40, "uri": ")" + dataUri(bytes) + R"("})"), document));
    EXPECT_EQ(document.buffers[0].data, bytes);

    // A buffer of no bytes needs no data.
    ASSERT_TRUE(loadText(documentWithBuffer(R"({"byteLength": 0})"), document));
    EXPECT_TRUE(document.buffers[0].data.empty());
}

TEST(GltfLoader, BufferFailuresRejectTheDocument) {
    const std::string triangle = dataUri(triangleBytes());
    // The triangle data is 44 bytes long, so a byteLength of 45 is the smallest that exceeds it.
    // In the backslash row the raw literal passes both backslashes on to JSON, where they stand
    // for a single one.
    const struct {
        const char* what;
        std::string buffer;
    } cases[] = {
        {"byteLength beyond the decoded data", R"({"byteLength": 45, "uri": ")" + triangle + R"("})"},
        {"invalid base64", R"({"byteLength": 1, "uri": "data:application/octet-stream;base64,AA=A"})"},
        {"base64 of a bad length", R"({"byteLength": 1, "uri": "data:application/octet-stream;base64,AAA"})"},
        {"no uri outside a container", R"({"byteLength": 4})"},
        {"absolute path", R"({"byteLength": 4, "uri": "/etc/passwd"})"},
        {"parent folder", R"({"byteLength": 4, "uri": "../triangle.bin"})"},
        {"backslash", R"({"byteLength": 4, "uri": "sub\\triangle.bin"})"},
        {"scheme", R"({"byteLength": 4, "uri": "https://example.com/a.bin"})"},
        {"other data uri", R"({"byteLength": 1, "uri": "data:text/plain;base64,AA=="})"},
        {"missing file", R"({"byteLength": 4, "uri": "no-such-buffer.bin"})"},
        {"file shorter than byteLength", R"({"byteLength": 45, "uri": "triangle.bin"})"},
    };
    GltfLoadContext context;
    // The directory is valid for all rows, so the file rows cannot fail merely because the folder
    // is wrong; the load after the loop confirms it with the same context.
    context.baseDirectory = fixture("");
    for (const auto& c : cases) {
        expectRejected(documentWithBuffer(c.buffer), context, c.what);
    }
    // The same external file within its length loads.
    GltfDocument document;
    ASSERT_TRUE(loadText(documentWithBuffer(R"({"byteLength": 44, "uri": "triangle.bin"})"), document, context));
    EXPECT_EQ(document.buffers[0].data, triangleBytes());
}

TEST(GltfLoader, LimitsOnBuffersAndFiles) {
    GltfLoadContext context;
    context.baseDirectory = fixture("");

    // The array is left open so that the text can be closed after eight buffers or extended with a
    // ninth, which pins the limit from both sides.
    std::string eight = R"({"asset": {"version": "2.0"}, "buffers": [)";
    for (int i = 0; i < 8; ++i) {
        eight += std::string(i > 0 ? "," : "") + R"({"byteLength": 0})";
    }
    GltfDocument document;
    ASSERT_TRUE(loadText(eight + "]}", document, context));
    EXPECT_EQ(document.buffers.size(), 8u);
    expectRejected(eight + R"(, {"byteLength": 0}]})", context, "nine buffers");

    GltfLoadContext small = context;
    // The declared 44 bytes exceed this limit by four, although the file itself is present and
    // long enough.
    small.limits.maxBufferLength = 40;
    expectRejected(documentWithBuffer(R"({"byteLength": 44, "uri": "triangle.bin"})"), small, "buffer above the limit");
    small.limits = GltfLoadLimits();
    small.limits.maxFileSize = 43;
    expectRejected(documentWithBuffer(R"({"byteLength": 4, "uri": "triangle.bin"})"), small, "buffer file above the limit");

    const std::string text = documentWithBuffer(R"({"byteLength": 0})");
    // One byte less than the text, showing that the file size limit also applies to a document
    // passed in memory.
    small.limits.maxFileSize = text.size() - 1;
    expectRejected(text, small, "document above the limit");
    EXPECT_TRUE(readGltfText(fixture("triangle.gltf").c_str(), GltfLoadLimits{8, 100, 1000}).buffers.empty());
}

TEST(GltfLoader, JsonSyntaxAndNesting) {
    const GltfLoadContext context;
    expectRejected("{\"asset\": {\"version\": \"2.0\"}", context, "unterminated");
    expectRejected("", context, "empty");
    expectRejected("{\"asset\": {\"version\": \"2.0\"}} trailing", context, "trailing text");

    // Builds the given number of nested arrays inside the root object. The root takes one level
    // itself, so kGltfMaxJsonDepth - 1 arrays just reach the limit and one more exceeds it.
    const auto nested = [](int depth) {
        std::string extras(static_cast<size_t>(depth), '[');
        extras += std::string(static_cast<size_t>(depth), ']');
        return R"({"asset": {"version": "2.0"}, "extras": )" + extras + "}";
    };
    GltfDocument document;
    EXPECT_TRUE(loadText(nested(kGltfMaxJsonDepth - 1), document, context));
    expectRejected(nested(kGltfMaxJsonDepth), context, "too deep");
    // Extreme nesting must end in the same single report, and not in an exhausted stack.
    expectRejected(nested(100000), context, "far too deep");
    // Brackets inside strings do not count.
    EXPECT_TRUE(loadText(R"({"asset": {"version": "2.0", "generator": ")" + std::string(200, '[') + R"("}})", document));
}

// Supplies a valid container and the means to damage it. The offsets used by the tests follow the
// GLB layout: total length at 8, JSON chunk length at 12, its type at 16 and the JSON text from
// 20, followed by the binary chunk's length, type and data.
class GlbHeaderTest : public ::testing::Test {
protected:
    std::vector<uint8_t> valid() const {
        // The buffer has no uri and claims all 44 bytes, so it depends entirely on the binary
        // chunk.
        const std::string json =
            R"({"asset": {"version": "2.0"}, "buffers": [{"byteLength": 44}], "bufferViews": [{"buffer": 0, "byteLength": 44}]})";
        return makeGlb(json, triangleBytes());
    }

    // Writes the lowest byte first, as GLB requires on any host: 45 becomes 2D 00 00 00. The four
    // bytes must already exist, since the vector is not grown.
    static void setLE32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            bytes[offset + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
        }
    }

    static bool load(const std::vector<uint8_t>& bytes, GltfDocument& document,
                     const GltfLoadContext& context = GltfLoadContext()) {
        return parseGltfBinary(bytes.data(), bytes.size(), context, document);
    }
};

TEST_F(GlbHeaderTest, ValidContainerLoads) {
    GltfDocument document;
    ASSERT_TRUE(load(valid(), document));
    EXPECT_EQ(document.buffers[0].data, triangleBytes());
}

TEST_F(GlbHeaderTest, MalformedHeadersAreRejected) {
    const std::vector<uint8_t> good = valid();
    // Two bytes suffice because this JSON is far shorter than 65536 bytes. The shift binds tighter
    // than the or, so bytes 0x74 0x01 would give 0x174, or 372.
    const uint32_t jsonLength = good[12] | good[13] << 8;
    // Twelve bytes of file header and eight of chunk header precede the JSON text, so this is
    // where the binary chunk's length field begins.
    const size_t binaryHeader = 20 + jsonLength;
    // Several values sit just past a boundary: a total of jsonLength + 19 ends one byte before the
    // JSON chunk does. The huge lengths test for wraparound, since 0xFFFFFFF0 + 20 is 4 in 32 bits
    // and would look like a small, valid end.
    const struct {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> mutate;
    } cases[] = {
        {"shorter than the header", [](std::vector<uint8_t>& b) { b.resize(19); }},
        {"wrong magic", [](std::vector<uint8_t>& b) { b[0] = 'x'; }},
        {"first chunk not JSON", [](std::vector<uint8_t>& b) { setLE32(b, 16, 0x004E4942u); }},
        {"total length past the file", [](std::vector<uint8_t>& b) { setLE32(b, 8, static_cast<uint32_t>(b.size() + 1)); }},
        {"JSON chunk past the total", [&](std::vector<uint8_t>& b) { setLE32(b, 8, jsonLength + 19); }},
        {"JSON length overflowing", [](std::vector<uint8_t>& b) { setLE32(b, 12, 0xFFFFFFF0u); }},
        {"binary chunk past the total",
         [&](std::vector<uint8_t>& b) { setLE32(b, binaryHeader, 45); }},
        {"binary chunk length enormous",
         [&](std::vector<uint8_t>& b) { setLE32(b, binaryHeader, 0xFFFFFFFFu); }},
        {"truncated file", [](std::vector<uint8_t>& b) { b.resize(b.size() - 10); }},
        {"binary chunk shorter than the buffer",
         [&](std::vector<uint8_t>& b) {
             setLE32(b, binaryHeader, 40);
             // The total is lowered along with the chunk length so that the two agree, leaving a
             // chunk of 40 bytes against a buffer that declares 44.
             setLE32(b, 8, static_cast<uint32_t>(binaryHeader + 8 + 40));
         }},
        {"binary chunk of another type: no bytes for the buffer",
         [&](std::vector<uint8_t>& b) { setLE32(b, binaryHeader + 4, 0x12345678u); }},
    };
    for (const auto& c : cases) {
        // A fresh copy per row keeps the changes from adding up, and some of them shorten the
        // vector.
        std::vector<uint8_t> bytes = good;
        c.mutate(bytes);
        GltfDocument document;
        document.nodes.resize(1);
        bool loaded = true;
        EXPECT_EQ(test::errorsDuring([&] { loaded = load(bytes, document); }), 1) << c.what;
        EXPECT_FALSE(loaded) << c.what;
        EXPECT_TRUE(document.nodes.empty() && document.buffers.empty()) << c.what;
    }
}

TEST_F(GlbHeaderTest, FileSizeLimit) {
    const std::vector<uint8_t> bytes = valid();
    GltfLoadContext context;
    // The limit is inclusive: one byte below the container's size refuses it, and exactly its size
    // lets it load.
    context.limits.maxFileSize = bytes.size() - 1;
    GltfDocument document;
    EXPECT_FALSE(load(bytes, document, context));
    context.limits.maxFileSize = bytes.size();
    EXPECT_TRUE(load(bytes, document, context));
}

TEST_F(GlbHeaderTest, ContainerWithoutBinaryChunk) {
    GltfDocument document;
    // Without binary data only a buffer of zero length can be satisfied; the one below asks for
    // four bytes that nothing supplies.
    EXPECT_TRUE(load(makeGlb(R"({"asset": {"version": "2.0"}, "buffers": [{"byteLength": 0}]})", {}), document));
    EXPECT_FALSE(load(makeGlb(R"({"asset": {"version": "2.0"}, "buffers": [{"byteLength": 4}]})", {}), document));
}

} // namespace
} // namespace ql
