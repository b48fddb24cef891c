/*
 * Exercises the asset file readers, the JSON loaders and the path helpers with small inputs built
 * in memory or written into a TempDir. The binary tests lay out headers byte by byte, so a table
 * of cases can push one field just past a limit and check that the reader refuses it. Loading from
 * disk is then tested separately, because missing files and size limits come into play there.
 * JsonPreloadCache is process-wide state: a test that needs it calls create, fills it through put,
 * and calls destroy before it ends, so that a later test starts without an instance.
 */
#include "assets/AssetPaths.h"
#include "assets/JsonDocuments.h"
#include "assets/WholeFileReaders.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "LogCapture.h"
#include "TestSupport.h"
#include "TinyPng.h"
#include "core/Time.h"
#include "files/DirectoryListing.h"
#include "json/JsonNode.h"
#include "stream/OpenStream.h"
#include "stream/MemoryStream.h"

namespace ql {
namespace {

using test::errorsDuring;
using test::TempDir;

// Returns a zero-filled image with offsets at bytes 12 and 20 and the signature at 16. Below 24
// bytes the last field would not fit, so the image stays all zeros. Exactly four bytes are copied
// from signature, without its terminator, so it must hold at least four.
std::string modelFile(uint32_t mainOffset, uint32_t secondOffset, size_t size, const char* signature = "FLA2") {
    std::string bytes(size, '\0');
    // Shifting stores the low byte first whatever the host's byte order: 72 becomes 48 00 00 00 in
    // hex.
    auto put = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            bytes[at + i] = static_cast<char>(v >> (8 * i));
        }
    };
    if (size >= 24) {
        put(12, mainOffset);
        std::memcpy(&bytes[16], signature, 4);
        put(20, secondOffset);
    }
    return bytes;
}

TEST(WholeFileReaders, ModelFileHeadersAreCheckedAgainstTheFileSize) {
    // Stored offsets are relative: the main one counts from byte 28, the second from byte 20. So
    // 72 + 28 and 80 + 20 both give 100, equal to the file size and still accepted, while 73 and
    // 81 land on 101 and are refused. The 0xFFFFFFFF row guards against wrap-around: adding 28 in
    // 32 bits would give 27, which looks like a position inside the file.
    struct Case {
        std::string bytes;
        int message;
    } cases[] = {
        {modelFile(0, 0, 100), 0},
        {modelFile(72, 80, 100), 0},     // main table 100..100 (empty), second block at 100
        {modelFile(73, 0, 100), 5},      // main table would start past the end
        {modelFile(0, 81, 100), 5},      // second block past the end
        {modelFile(0xFFFFFFFF, 0, 100), 5},
        {modelFile(0, 0, 100, "FLA1"), 4},
        {modelFile(0, 0, 24), 2},        // too short for the main table's start
    };
    for (const Case& c : cases) {
        ModelFileLayout layout =
            readModelFileLayout(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size());
        EXPECT_EQ(layout.message, c.message) << c.bytes.size();
        // Message 0 stands for success, so ok must be true for exactly the rows that expect 0.
        EXPECT_EQ(layout.ok, c.message == 0);
    }
    // Picks the 72/80 row by index; a row inserted before it would change what is checked here.
    ModelFileLayout layout = readModelFileLayout(reinterpret_cast<const uint8_t*>(cases[1].bytes.data()), 100);
    EXPECT_EQ(layout.mainOffset, 100u);
    EXPECT_EQ(layout.mainLength, 0u);
    EXPECT_EQ(layout.secondOffset, 100u);

    // The size limit, through a file.
    TempDir dir;
    // The limit is inclusive: a file of exactly kMaxModelFileBytes loads, and one byte more gives
    // message 3.
    ASSERT_TRUE(test::writeFile(dir.file("max.fla"), modelFile(0, 0, kMaxModelFileBytes)));
    ASSERT_TRUE(test::writeFile(dir.file("over.fla"), modelFile(0, 0, kMaxModelFileBytes + 1)));
    EXPECT_TRUE(loadModelFileLayout(dir.file("max.fla").c_str()).ok);
    EXPECT_EQ(loadModelFileLayout(dir.file("over.fla").c_str()).message, 3);
    EXPECT_EQ(loadModelFileLayout(dir.file("none.fla").c_str()).message, 1);
}

TEST(WholeFileReaders, GlbAndPvrHeaders) {
    // A GLB file has a 12-byte header and an 8-byte chunk header, so one byte of JSON needs 12 + 8
    // + 1 = 21 bytes. Byte 8 holds the total length and byte 12 the chunk length.
    std::string glb(20, '\0');
    std::memcpy(&glb[0], "glTF", 4);
    glb[8] = 20;
    glb[12] = 1; // a one-byte JSON chunk does not fit in 20 bytes
    std::memcpy(&glb[16], "JSON", 4);
    EXPECT_FALSE(readGlbLayout(reinterpret_cast<const uint8_t*>(glb.data()), glb.size(), nullptr));
    glb += "{";
    // The recorded total has to grow together with the real size for the header to be accepted.
    glb[8] = 21;
    GlbLayout layout;
    EXPECT_TRUE(readGlbLayout(reinterpret_cast<const uint8_t*>(glb.data()), glb.size(), &layout));
    // The offset is the end of the JSON chunk, 21, even though no binary chunk follows.
    EXPECT_EQ(layout.binaryOffset, 21u);

    // metaField is what the header records; the file holds min(metaField, 64) metadata bytes.
    auto pvr3 = [](uint32_t format, uint32_t width, uint32_t height, uint32_t metaField, size_t dataBytes) {
        const uint32_t meta = metaField < 64 ? metaField : 64;
        std::string bytes(52 + meta + dataBytes, '\0');
        auto put = [&](size_t at, uint32_t v) {
            for (int i = 0; i < 4; ++i) {
                bytes[at + i] = static_cast<char>(v >> (8 * i));
            }
        };
        // Stored low byte first, this is the text "PVR" followed by the byte 3.
        put(0, 0x03525650u);
        put(8, format);
        // Height comes before width in the header, the reverse of the lambda's parameter order.
        put(24, height);
        put(28, width);
        put(48, metaField);
        return bytes;
    };
    // Format 3 has four bits per pixel, so 8x8 needs 8 * 8 * 4 / 8 = 32 bytes; format 1 has two,
    // so 16x8 needs 32 as well. In the 0xFFFFFFF0 row the file is 52 + 64 = 116 bytes long. A
    // 32-bit sum of 52 and that field would wrap to 36 and seem to leave 80 bytes, enough for the
    // image, so the check must not wrap. The last row ends inside the 52-byte header.
    struct Case {
        std::string bytes;
        bool ok;
        bool twoBit;
    } cases[] = {
        {pvr3(3, 8, 8, 0, 32), true, false},
        {pvr3(1, 16, 8, 4, 32), true, true},
        {pvr3(3, 8, 8, 0, 31), false, false},  // data cut short
        {pvr3(3, 6, 8, 0, 64), false, false},  // not a power of two
        {pvr3(7, 8, 8, 0, 64), false, false},  // not PVRTC
        {pvr3(3, 8, 8, 0xFFFFFFF0u, 0), false, false}, // metadata past the end
        {pvr3(3, 8, 8, 0, 0).substr(0, 30), false, false},
    };
    for (const Case& c : cases) {
        PvrImageHeader header;
        EXPECT_EQ(readPvrImageHeader(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), &header), c.ok)
            << c.bytes.size();
        if (c.ok) {
            EXPECT_EQ(header.twoBitsPerPixel, c.twoBit);
        }
    }

    TempDir dir;
    // 4x4 at four bits per pixel would come to 8 bytes, but PVRTC stores at least 2x2 blocks of 8
    // bytes, hence 32.
    std::string image = pvr3(3, 4, 4, 0, 32);
    for (int i = 0; i < 4; ++i) { // four words: modulation 0, colour A opaque white
        // The second half of a block holds the colours. FE FF reads as 0xFFFE: the top bit marks
        // colour A opaque, its channel bits are set, and the clear lowest bit keeps the standard
        // modulation mode. Modulation 0 selects colour A alone, so the zeroed colour B does not
        // show.
        image[52 + i * 8 + 4] = static_cast<char>(0xFE);
        image[52 + i * 8 + 5] = static_cast<char>(0xFF);
    }
    ASSERT_TRUE(test::writeFile(dir.file("w.pvr"), image));
    ImageResult decoded = loadPvrImage(dir.file("w.pvr").c_str());
    ASSERT_TRUE(decoded.pixels);
    EXPECT_EQ(decoded.width, 4);
    EXPECT_EQ(decoded.channels, 4);
    EXPECT_EQ(decoded.pixels[0], 255);
    EXPECT_EQ(decoded.pixels[3], 255);
}

// The general image reader: PVR files through the PVRTC decoder, everything else (and a ".pvr" name over
// other bytes) through the plain-image decoder, channels as stored; nothing for what neither decodes.
TEST(WholeFileReaders, LoadImageTriesThePvrDecoderThenThePlainOne) {
    TempDir dir;
    std::string pvr(52 + 32, '\0');
    // Word 2 is the format, words 6 and 7 are height and width. The words are copied in host
    // order, so this matches the file format on a little-endian host. The metadata size at byte 48
    // stays zero, which puts the pixel data at byte 52.
    const uint32_t words[] = {0x03525650u, 0, 3, 0, 0, 0, 4, 4};
    std::memcpy(pvr.data(), words, sizeof words);
    for (int i = 0; i < 4; ++i) { // modulation 0, colour A opaque white
        pvr[52 + i * 8 + 4] = static_cast<char>(0xFE);
        pvr[52 + i * 8 + 5] = static_cast<char>(0xFF);
    }
    const std::vector<uint8_t> png = test::makePng(2, 1, 3, {255, 0, 0, 10, 20, 30});
    const std::string pngBytes(png.begin(), png.end());
    ASSERT_TRUE(test::writeFile(dir.file("w.pvr"), pvr));
    ASSERT_TRUE(test::writeFile(dir.file("p.png"), pngBytes));
    ASSERT_TRUE(test::writeFile(dir.file("png-named.pvr"), pngBytes));
    ASSERT_TRUE(test::writeFile(dir.file("junk.png"), "not an image"));
    struct Case {
        const char* name;
        int width, height, channels;
        // -1 cannot be a byte value, so it marks the rows where no pixels are expected.
        int firstByte, lastByte;
    };
    const Case cases[] = {
        {"w.pvr", 4, 4, 4, 255, 255},
        {"p.png", 2, 1, 3, 255, 30},
        {"png-named.pvr", 2, 1, 3, 255, 30},
        {"junk.png", 0, 0, 0, -1, -1},
        {"missing.png", 0, 0, 0, -1, -1},
    };
    for (const Case& c : cases) {
        const ImageResult image = loadImage(dir.file(c.name).c_str());
        EXPECT_EQ(image.width, c.width) << c.name;
        EXPECT_EQ(image.height, c.height) << c.name;
        EXPECT_EQ(image.channels, c.channels) << c.name;
        if (c.firstByte < 0) {
            EXPECT_FALSE(image.pixels) << c.name;
            continue;
        }
        ASSERT_TRUE(image.pixels) << c.name;
        // For w.pvr this is 4 * 4 * 4 = 64, so the last byte is at index 63; for the PNG it is 2 *
        // 1 * 3 = 6, and index 5 holds 30. The cast comes first so that the whole product is
        // computed as size_t.
        const size_t length = static_cast<size_t>(c.width) * c.height * c.channels;
        EXPECT_EQ(image.pixels[0], c.firstByte) << c.name;
        EXPECT_EQ(image.pixels[length - 1], c.lastByte) << c.name;
    }
}

TEST(WholeFileReaders, ContentsTextsAndCompressedInputs) {
    TempDir dir;
    ASSERT_TRUE(test::writeFile(dir.file("t.txt"), "abc"));
    ASSERT_TRUE(test::writeFile(dir.file("e.txt"), ""));
    uint64_t length = 0;
    std::unique_ptr<char[]> text = readTextFile(dir.file("t.txt").c_str(), "test", &length);
    ASSERT_TRUE(text);
    EXPECT_EQ(length, 3u);
    // Comparing four bytes covers the terminator, which the reported length of 3 leaves out.
    EXPECT_EQ(std::memcmp(text.get(), "abc\0", 4), 0);
    // An empty file gives null just as a missing one does, so the pointer alone does not tell them
    // apart.
    EXPECT_FALSE(readTextFile(dir.file("e.txt").c_str(), "test"));
    EXPECT_EQ(errorsDuring([&] { EXPECT_FALSE(readTextFile(dir.file("none").c_str(), "test")); }), 1);

    FileContents contents = readFileContents(dir.file("t.txt").c_str());
    EXPECT_TRUE(contents.ok);
    EXPECT_EQ(contents.contents.length(), 3u);
    FileContents missing = readFileContents(dir.file("none").c_str());
    EXPECT_FALSE(missing.ok);
    // The error text has to name the path that failed.
    EXPECT_NE(std::string(missing.error.c_str()).find("none"), std::string::npos);

    MappedBufferCursor reader;
    ASSERT_TRUE(readFileIntoReader(reader, dir.file("t.txt").c_str()));
    EXPECT_EQ(reader.remaining(), 3u);
    EXPECT_EQ(reader.take(2).data()[1], 'b');
    // A failed read leaves the reader's buffer and position as they were: 3 bytes less the 2 taken
    // above is 1.
    EXPECT_FALSE(readFileIntoReader(reader, dir.file("none").c_str()));
    EXPECT_EQ(reader.remaining(), 1u);

    // Failure is reported through hasFailed on the returned stream, not through a null pointer,
    // which is why the result is dereferenced directly.
    EXPECT_TRUE(openLzhamInput(dir.file("none").c_str(), false)->hasFailed());
    EXPECT_TRUE(openLzhamInput(dir.file("t.txt").c_str(), false)->hasFailed()); // no compressed header
}

TEST(JsonDocuments, CachesAndSuffixes) {
    TempDir dir;
    // The leading EF BB BF is a UTF-8 byte order mark, which the loader has to skip before
    // parsing.
    ASSERT_TRUE(test::writeFile(dir.file("a.json"), "\xEF\xBB\xBF{\"k\": 1}"));
    ASSERT_TRUE(test::writeFile(dir.file("b.toml"), "k = 2\n"));
    ASSERT_TRUE(test::writeFile(dir.file("c.json"), "[1, 2]"));
    std::unique_ptr<JsonNode> a = loadJsonDocument(dir.file("a.json"));
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->isObject());
    std::unique_ptr<JsonNode> b = loadJsonDocument(dir.file("b.toml"));
    ASSERT_TRUE(b);
    EXPECT_TRUE(b->isObject());

    // create returns the same object that instance points to, so a document put through one can be
    // taken through the other. The reference must not be used after destroy.
    JsonPreloadCache& preload = JsonPreloadCache::create();
    preload.put("x", loadJsonDocument(dir.file("c.json")));
    EXPECT_TRUE(JsonPreloadCache::instance()->take("x"));
    EXPECT_FALSE(preload.take("x"));
    // Nothing was put under this path, so the document comes from the file.
    EXPECT_TRUE(preload.takeOrLoad(dir.file("a.json")));
    JsonPreloadCache::destroy();
    EXPECT_EQ(JsonPreloadCache::instance(), nullptr);

    JsonDocumentCache cache;
    EXPECT_EQ(cache.load(dir.file("none.json")), nullptr);
    // A failed load still counts as a load but leaves no entry behind.
    EXPECT_EQ(cache.loads(), 1);
    EXPECT_FALSE(cache.contains(dir.file("none.json")));
    JsonNode* first = cache.getOrLoad(dir.file("a.json"));
    ASSERT_NE(first, nullptr);
    // Misses are counted by getOrLoad and not by load; otherwise the failed load above would have
    // made this 2.
    EXPECT_EQ(cache.misses(), 1);
    EXPECT_EQ(cache.getOrLoad(dir.file("a.json")), first);
    EXPECT_EQ(cache.misses(), 1);
    // A replaced document stays alive for whoever holds it.
    JsonNode* second = cache.load(dir.file("a.json"));
    // The cache owns the documents and hands out plain pointers. Comparing addresses is meaningful
    // because the first document has not been freed, so its address cannot be reused.
    EXPECT_NE(second, first);
    EXPECT_TRUE(first->isObject());
}

TEST(JsonDocuments, DescriptorDocumentsAreObjectsFromThePreloadCacheOrTheFile) {
    TempDir dir;
    ASSERT_TRUE(test::writeFile(dir.file("a.meta"), "\xEF\xBB\xBF{\"type\": \"TextureAsset\"}"));
    ASSERT_TRUE(test::writeFile(dir.file("list.meta"), "[1]"));
    ASSERT_TRUE(test::writeFile(dir.file("cut.meta"), "{\"type\": "));
    ASSERT_TRUE(test::writeFile(dir.file("big.meta"), "{\"type\": \"a long enough text\"}"));
    struct Case {
        const char* file;
        bool loads;
        const char* reason;
    };
    const Case cases[] = {
        {"a.meta", true, ""},
        {"list.meta", false, "is not a JSON object"},
        {"cut.meta", false, ""}, // the parser's own message
        {"big.meta", false, "too large"},
        {"none.meta", false, "cannot be opened"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::string error;
        // The limit of 28 bytes falls between the inputs: a.meta has 27 bytes including its byte
        // order mark, big.meta has 30.
        const std::unique_ptr<JsonNode> document = loadDescriptorDocument(dir.file(c.file), 28, &error);
        EXPECT_EQ(document != nullptr, c.loads);
        if (c.loads) {
            ASSERT_NE(document, nullptr);
            EXPECT_TRUE(document->isObject());
            EXPECT_TRUE(error.empty());
        } else {
            // rfind with position 0 can match at the start alone, so this checks that the message
            // begins with the path.
            EXPECT_EQ(error.rfind(dir.file(c.file) + ": ", 0), 0u) << error;
            EXPECT_NE(error.find(c.reason), std::string::npos) << error;
            // An empty reason is found in any string, so for cut.meta it is this length check that
            // proves some text follows the path and ": ".
            EXPECT_GT(error.size(), dir.file(c.file).size() + 2) << error;
        }
    }
    // With a preload cache the document is taken from it once, then loaded from the file.
    JsonPreloadCache& preload = JsonPreloadCache::create();
    // The object from a.meta is stored under the path of list.meta, whose file holds an array.
    // Success therefore shows that the cache was used, and the null from the second call shows
    // that the file was read.
    preload.put(dir.file("list.meta"), loadJsonDocument(dir.file("a.meta")));
    EXPECT_NE(loadDescriptorDocument(dir.file("list.meta"), 28, nullptr), nullptr);
    EXPECT_EQ(loadDescriptorDocument(dir.file("list.meta"), 28, nullptr), nullptr);
    JsonPreloadCache::destroy();
}

TEST(JsonDocuments, StreamJsonValuesOfAnyKindAndTheirErrors) {
    TempDir dir;
    ASSERT_TRUE(test::writeFile(dir.file("array.json"), "[1, 2]"));
    ASSERT_TRUE(test::writeFile(dir.file("bad.json"), "{\"a\" 1}"));
    StreamPtr array = openStream(dir.file("array.json"));
    ASSERT_TRUE(Stream::isOpen(array));
    const JsonValueResult value = parseStreamJsonNode(*array);
    ASSERT_NE(value.value, nullptr);
    EXPECT_TRUE(value.value->isArray());
    EXPECT_TRUE(value.error.isEmpty());
    // The text "[1, 2]" is 6 bytes long, one more than the limit given here.
    EXPECT_EQ(parseStreamJsonNode(*array, 5).value, nullptr); // above the limit
    StreamPtr bad = openStream(dir.file("bad.json"));
    ASSERT_TRUE(Stream::isOpen(bad));
    const JsonValueResult failed = parseStreamJsonNode(*bad);
    EXPECT_EQ(failed.value, nullptr);
    EXPECT_FALSE(failed.error.isEmpty());
}

// The nlohmann-json value of a stream: any kind of value, the contents up to the stream's size; a malformed
// or empty text raises the parser's error.
TEST(JsonDocuments, StreamValuesParseWithNlohmannJsonAndRaiseOnMalformedText) {
    const auto memoryStream = [](const std::string& text) {
        StreamPtr stream;
        makeMemoryStream(stream, copyToMappedBuffer(text.data(), text.size()));
        return stream;
    };
    const nlohmann::json value = parseStreamJsonValue(*memoryStream("{\"a\": [1, 2.5, \"x\"], \"b\": null}"));
    // value is const, so operator[] cannot add a missing key and requires it to exist; the test
    // stops here if the text did not parse to an object.
    ASSERT_TRUE(value.is_object());
    EXPECT_EQ(value["a"][0], 1);
    EXPECT_EQ(value["a"][1], 2.5);
    EXPECT_EQ(value["a"][2], "x");
    EXPECT_TRUE(value["b"].is_null());
    EXPECT_TRUE(parseStreamJsonValue(*memoryStream("[true]")).is_array());
    // The last text starts with a complete value, so it checks that anything left over after the
    // value is an error too.
    for (const char* bad : {"{\"a\" 1}", "", "[1,", "{} trailing"}) {
        EXPECT_THROW(parseStreamJsonValue(*memoryStream(bad)), nlohmann::json::parse_error) << bad;
    }
}

TEST(AssetPaths, ListingSuffixesAndOptions) {
    TempDir dir;
    const std::string root = dir.file("a");
    ASSERT_EQ(mkdir(root.c_str(), 0755), 0);
    ASSERT_EQ(mkdir((root + "/.git").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((root + "/b").c_str(), 0755), 0);
    ASSERT_TRUE(test::writeFile(root + "/x", "1"));
    ASSERT_TRUE(test::writeFile(root + "/.hidden", "1"));
    ASSERT_TRUE(test::writeFile(root + "/.git/y", "1"));
    ASSERT_TRUE(test::writeFile(root + "/b/z", "1"));
    std::vector<std::string> files = listFilesRecursive(root);
    // The three are x, .hidden and b/z: the .git directory is skipped with its contents, while a
    // hidden file is kept.
    ASSERT_EQ(files.size(), 3u);
    // Files in a subdirectory come after those of the directory itself. The order of x and .hidden
    // is not fixed, so the latter is searched for.
    EXPECT_EQ(files.back(), root + "/b/z");
    EXPECT_NE(std::find(files.begin(), files.end(), root + "/.hidden"), files.end());
    EXPECT_TRUE(listFilesRecursive(dir.file("none")).empty());

    EXPECT_FALSE(endsWithSlash(""));
    EXPECT_TRUE(endsWithSlash("a/"));
    // The suffix is longer than the text, so the lengths must be compared before any subtraction.
    EXPECT_FALSE(endsWith("ml", ".toml"));
    EXPECT_TRUE(endsWithDocumentSuffix("x/a.toml"));
    // c/.toml is left out although it ends in the suffix, since its file name has nothing before
    // it.
    EXPECT_EQ(pathsWithDocumentSuffix({"a.toml", "b.toml.json", "c/.toml", "d.tom"}), std::vector<std::string>{"a.toml"});

    // Each '#' starts an option, so "img#" has one empty option while "plain" has none. The base
    // may be empty.
    struct Case {
        const char* name;
        const char* base;
        std::vector<std::string> options;
    } cases[] = {{"plain", "plain", {}}, {"img#", "img", {""}}, {"img#a#bc", "img", {"a", "bc"}}, {"#x", "", {"x"}}};
    for (const Case& c : cases) {
        NameOptions split = splitNameOptions(String(c.name));
        EXPECT_STREQ(split.base.c_str(), c.base);
        ASSERT_EQ(split.options.size(), c.options.size()) << c.name;
        for (size_t i = 0; i < c.options.size(); ++i) {
            EXPECT_STREQ(split.options[i].c_str(), c.options[i].c_str());
        }
    }

    setStartTicks(getTimeTicks());
    EXPECT_FALSE(hasElapsed2s());
    // Moving the start back by 3000000000 ticks simulates the wait without sleeping. The start
    // lives outside the test and keeps this value afterwards.
    setStartTicks(getTimeTicks() - 3000000000LL);
    EXPECT_TRUE(hasElapsed2s());
}

} // namespace
} // namespace ql

namespace ql {
namespace {

// Stands in for a real owner: it supplies the path to load and adds up the members of the
// documents handed to applyConfig, so a count of 0 shows that nothing reached it.
class CountingOwner final : public ConfigDocumentOwner {
public:
    explicit CountingOwner(std::string path) : path_(std::move(path)) {}
    std::string configPath() const override { return path_; }
    std::string configName() const override { return "test owner"; }
    void applyConfig(const JsonObject& document) override { members += document.size(); }
    int members = 0;

private:
    std::string path_;
};

TEST(JsonDocuments, ConfigAndRecordDocuments) {
    TempDir dir;
    ASSERT_TRUE(test::writeFile(dir.file("c.json"), "{\"a\": 1, \"b\": 2}"));
    ASSERT_TRUE(test::writeFile(dir.file("empty.json"), "{}"));
    ASSERT_TRUE(test::writeFile(dir.file("bad.json"), "{\"a\": "));
    ASSERT_TRUE(test::writeFile(dir.file("r.toml"), "x = 1\ny = 2\n"));
    ASSERT_TRUE(test::writeFile(dir.file("list.json"), "[1]"));
    struct Case {
        const char* file;
        bool applied;
        int members;
    } cases[] = {{"c.json", true, 2}, {"empty.json", false, 0}, {"bad.json", false, 0}, {"none.json", false, 0}};
    // A new owner per row keeps the counts apart. An empty object is reported as not applied, the
    // same result as for a malformed or missing file.
    for (const Case& c : cases) {
        CountingOwner owner(dir.file(c.file));
        EXPECT_EQ(loadConfigDocument(owner), c.applied) << c.file;
        EXPECT_EQ(owner.members, c.members) << c.file;
    }

    std::unique_ptr<JsonNode> record = loadRecordDocument(dir.file("r.toml"), false);
    ASSERT_TRUE(record && record->isObject());
    EXPECT_EQ(record->asObject()->size(), 2);
    std::unique_ptr<JsonNode> missing = loadRecordDocument(dir.file("none.json"), false);
    ASSERT_TRUE(missing && missing->isObject()); // a missing file is an empty object
    EXPECT_EQ(missing->asObject()->size(), 0);
    // Valid JSON that is not an object is refused with one logged error, unlike the missing file
    // above, which yields a usable document.
    EXPECT_EQ(errorsDuring([&] { EXPECT_FALSE(loadRecordDocument(dir.file("list.json"), false)); }), 1);

    JsonPreloadCache& preload = JsonPreloadCache::create();
    preload.put(dir.file("c.json"), loadJsonDocument(dir.file("c.json")));
    // With true the document comes from the preload cache. c.json still exists on disk, so the
    // null from the second call shows that there is no fallback to the file in this mode.
    std::unique_ptr<JsonNode> preloaded = loadRecordDocument(dir.file("c.json"), true);
    ASSERT_TRUE(preloaded);
    EXPECT_EQ(preloaded->asObject()->size(), 2);
    EXPECT_FALSE(loadRecordDocument(dir.file("c.json"), true)); // taken once
    JsonPreloadCache::destroy();
}

} // namespace
} // namespace ql
