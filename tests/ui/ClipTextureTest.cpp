/*
 * Builds small clip files in memory with ClipFileWriter, reads them back through ClipFile and
 * compares sizes, pixels, shapes and device textures with values worked out by hand. The usual
 * path is rampTexture to texturedWriter to write() to readTextureClip, after which pixelAt picks
 * out single pixels; a null file from readTextureClip means the load was refused. Later tests go
 * below and around that path: the byte reader with its mirror and strip limit, the decoded copy
 * kept on disk, and textures made from an export. Several tests change process-wide settings
 * (texture file preference, texture loader, copy folder, strip mode) and put them back before they
 * end, because later tests run in the same process.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "CompressionTestSupport.h"
#include "LogCapture.h"
#include "LzhamTestSupport.h"
#include "TestSupport.h"
#include "core/CompressedContentHeader.h"
#include "data/ResourceFactory.h"
#include "data/ResourceLoader.h"
#include "data/ResourceRegistry.h"
#include "files/VirtualFileSystem.h"
#include "render/device/null/NullContext.h"
#include "ui/ClipExportTexture.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileReader.h"
#include "ui/ClipFileWriter.h"
#include "ui/MovieClip.h"

namespace ql::test {
namespace {

// A width x height RGBA8 texture whose pixel (x, y) is (x * 10, y * 10, x + y, 255).
ClipFileTexture rampTexture(uint8_t tag, uint16_t width, uint16_t height) {
    ClipFileTexture t;
    t.tag = tag;
    t.format = 0;
    t.width = width;
    t.height = height;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Pixels go in row by row from the top, also for tiled tags, whose reordering is the
            // writer's work. The casts wrap at 256, so on a 100-wide texture x = 99 stores 990 &
            // 0xFF = 222.
            t.pixels.insert(t.pixels.end(), {static_cast<uint8_t>(x * 10), static_cast<uint8_t>(y * 10),
                                             static_cast<uint8_t>(x + y), 255});
        }
    }
    return t;
}

// Gives one loaded pixel as ints, so that it compares directly with a literal. The row stride is
// the loaded width, not fileWidth, so on a halved texture the coordinates are those of the halved
// image. Nothing is range-checked: the texture must hold pixels and (x, y) must lie inside it.
std::array<int, 4> pixelAt(const ClipTexture& texture, int x, int y) {
    const uint8_t* p = texture.pixels().data() + (static_cast<size_t>(y) * static_cast<size_t>(texture.width) + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// A file with one texture, a textured shape on it and an exported timeline holding the shape.
ClipFileWriter texturedWriter(ClipFileTexture texture) {
    ClipFileWriter w;
    const uint16_t index = w.addTexture(std::move(texture));
    ClipFilePolygon quad;
    // The polygon stores its texture index in one byte, so the u16 from addTexture is narrowed;
    // with a single texture it is 0.
    quad.texture = static_cast<uint8_t>(index);
    quad.x = {0, 16, 16, 0};
    quad.y = {0, 0, 16, 16};
    // With the polygon's default record, 0 to 65535 spans the whole texture whatever its size, so
    // the same quad fits a 1 x 1 and a 100 x 100 texture.
    quad.u = {0, 65535, 65535, 0};
    quad.v = {0, 0, 65535, 65535};
    w.addTexturedShape(1, {quad});
    w.addTimeline(2, {{1, "picture"}});
    w.addExport("picture", 2);
    return w;
}

// Returns null when the load is refused and drops the failure text, so tests that count reported
// errors call ClipFile::fromBytes instead. The name given here matters as well: the separate
// texture file's path is derived from it.
std::unique_ptr<ClipFile> readTextureClip(const std::vector<uint8_t>& bytes, const ClipLoadOptions& options = {}) {
    auto file = std::make_unique<ClipFile>(String("textured.qc"));
    String failure;
    if (!file->readBytes(bytes.data(), bytes.size(), options, failure)) {
        return nullptr;
    }
    return file;
}

// Wraps one body in six ways and expects the same counts and the same pixel from all of them, so a
// decoder that loses or shifts bytes shows up against the stored case.
TEST(ClipTextureTest, EveryBodyEncodingReadsTheSameFile) {
    const ClipFileWriter writer = texturedWriter(rampTexture(1, 8, 4));
    const std::vector<uint8_t> body = writer.writeBody();
    lzham::StreamBuilder lzhamStream;
    lzhamStream.stored(std::string(body.begin(), body.end()));
    const std::vector<uint8_t> lzhamBody =
        lzham::contentFile(lzhamStream.finish(std::string(body.begin(), body.end())), 15, static_cast<uint32_t>(body.size()));
    std::vector<uint8_t> redirect = writer.write();
    redirect.insert(redirect.begin() + 2, {0, 0, 0, 4}); // "QL", 4, then the real version 2

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"stored", writer.write()},
        {"zstd", writer.write(true)},
        {"redirected", redirect},
        {"lzma", ClipFileWriter::wrap(5, lzmaFile(body))},
        {"lzham", ClipFileWriter::wrap(6, lzhamBody)},
        {"headerless lzma", lzmaFile(body)},
    };
    // Pixel (7, 3) is the last one of the 8 x 4 ramp, so a body cut short would miss it: 7 * 10 =
    // 70, 3 * 10 = 30, 7 + 3 = 10.
    for (const Case& c : cases) {
        std::unique_ptr<ClipFile> file = readTextureClip(c.bytes);
        ASSERT_NE(file, nullptr) << c.what;
        EXPECT_EQ(file->getExportCount(), 1) << c.what;
        EXPECT_EQ(file->textureCount(), 1) << c.what;
        EXPECT_EQ(file->shapeCount(), 1) << c.what;
        EXPECT_EQ(file->movieClipCount(), 1) << c.what;
        ASSERT_NE(file->texture(0), nullptr) << c.what;
        EXPECT_EQ(pixelAt(*file->texture(0), 7, 3), (std::array<int, 4>{70, 30, 10, 255})) << c.what;
    }
    // A compressed body that is not what its header says fails whole.
    std::vector<uint8_t> broken = ClipFileWriter::wrap(5, lzmaFile(body));
    // XOR with a nonzero value is certain to change the middle byte, and the cut below also takes
    // the end of the stream away.
    broken[broken.size() / 2] ^= 0x5A;
    broken.resize(broken.size() - 3);
    std::unique_ptr<ClipFile> file;
    // At least one report is asked for rather than exactly one, since the decoder and the file
    // reader may both have something to say.
    EXPECT_GE(errorsDuring([&] { file = ClipFile::fromBytes(broken.data(), broken.size(), String("x.qc")); }), 1);
    EXPECT_EQ(file, nullptr);
}

TEST(ClipTextureTest, PixelFormatsWidenToRgba) {
    struct Case {
        uint8_t format;
        std::vector<uint8_t> pixel; // one pixel in the file
        std::array<int, 4> rgba;
    };
    // Two-byte pixels are little-endian: 0x4F, 0xF8 is 0xF84F, with nibbles 15, 8, 4, 15. Widening
    // repeats the bits so that full scale reaches 255: 15 * 17 = 255, 8 * 17 = 136, 4 * 17 = 68.
    // Formats without alpha get 255, and luminance is copied to red, green and blue.
    const Case cases[] = {
        {0, {10, 20, 30, 40}, {10, 20, 30, 40}},
        {2, {0x4F, 0xF8}, {255, 136, 68, 255}},   // 4-4-4-4: 0xF84F
        {9, {0x4F, 0xF8}, {255, 136, 68, 255}},
        {3, {0x01, 0xF8}, {255, 0, 0, 255}},      // 5-5-5-1: red, alpha bit
        {4, {0xE0, 0x07}, {0, 255, 0, 255}},      // 5-6-5: green
        {6, {200, 100}, {200, 200, 200, 100}},    // luminance, alpha
        {10, {77}, {77, 77, 77, 255}},
    };
    for (const Case& c : cases) {
        ClipFileTexture t;
        t.format = c.format;
        t.width = 1;
        t.height = 1;
        t.pixels = c.pixel;
        std::unique_ptr<ClipFile> file = readTextureClip(texturedWriter(t).write());
        ASSERT_NE(file, nullptr) << int(c.format);
        EXPECT_EQ(pixelAt(*file->texture(0), 0, 0), c.rgba) << int(c.format);
    }
}

TEST(ClipTextureTest, HalvingFiltersInTheFileFormatAndRoundsDown) {
    // One 2 x 2 texture per format, loaded at half size: each channel is the floor of the average of its
    // four values in the file's own packing, then widened as a full-size pixel is.
    struct Case {
        const char* what;
        uint8_t format;
        std::vector<uint8_t> pixels; // p00, p01, p10, p11 as stored in the file
        std::array<int, 4> rgba;
    };
    // The inputs are picked so that averaging after widening would give other results. In 4-4-4-4,
    // (15 + 15 + 15 + 14) / 4 floors to 14 and widens to 14 * 17 = 238, while averaging the
    // widened values would give 250. In 5-6-5, a single red of 1 among four floors to 0, while its
    // widened value of 8 would leave 2.
    const Case cases[] = {
        {"RGBA8: alpha 255, 255, 0, 0 and red 0, 0, 1, 3", 0,
         {0, 9, 9, 255, 0, 9, 9, 255, 1, 9, 9, 0, 3, 9, 9, 0}, {1, 9, 9, 127}},
        {"5-6-5: red 1, 0, 0, 0 narrows back to 0", 4, {0x00, 0x08, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 255}},
        {"4-4-4-4: red 15, 15, 15, 14 stays 14", 2, {0x0F, 0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F, 0xE0}, {238, 0, 0, 255}},
        {"5-5-5-1: alpha bits 1, 1, 1, 0", 3, {0x01, 0xF8, 0x01, 0xF8, 0x01, 0xF8, 0x00, 0xF8}, {255, 0, 0, 0}},
        {"luminance-alpha bytes apart", 6, {255, 1, 255, 1, 0, 1, 0, 0}, {127, 127, 127, 0}},
        {"luminance", 10, {255, 255, 0, 0}, {127, 127, 127, 255}},
    };
    for (const Case& c : cases) {
        ClipFileTexture t;
        t.tag = 1;
        t.format = c.format;
        t.width = 2;
        t.height = 2;
        t.pixels = c.pixels;
        ClipFileWriter writer = texturedWriter(t);
        // Half resolution takes both sides: the writer marks the file as allowing it and the load
        // options ask for it.
        writer.setHalvingAllowed(true);
        ClipLoadOptions options;
        options.halfResolution = true;
        std::unique_ptr<ClipFile> file = readTextureClip(writer.write(), options);
        ASSERT_NE(file, nullptr) << c.what;
        ASSERT_EQ(file->texture(0)->width, 1) << c.what;
        EXPECT_EQ(pixelAt(*file->texture(0), 0, 0), c.rgba) << c.what;
    }
}

// Checks how many strips a texture is read in for the different tags, and that cutting it into
// strips leaves no trace in the pixels.
TEST(ClipTextureTest, StripsTilesHalvingAndStoredLevels) {
    struct Case {
        const char* what;
        uint8_t tag;
        bool halve;
        int width, height, strips;
    };
    // Counts follow from the height. Halving gives 50 output rows in strips of 7, which is seven
    // full strips and one of a single row, hence 8. The stored levels add 4 + 4 + 4 + 3 + 3 + 1 =
    // 19 to level 0's 4.
    const Case cases[] = {
        {"plain rows: four strips of 25", 1, false, 100, 100, 4},
        {"tiled: strips of 32, 32, 32, 4", 27, false, 100, 100, 4},
        {"halved: output strips of 7 rows", 1, true, 50, 50, 8},
        {"not halvable", 24, true, 100, 100, 4},
        // Levels 50, 25, 12, 6, 3 and 1 pixels high: 4 + 4 + 4 + 3 + 3 + 1 strips after level 0's 4.
        {"stored levels after level 0", 19, false, 100, 100, 4 + 19},
    };
    for (const Case& c : cases) {
        ClipFileWriter writer = texturedWriter(rampTexture(c.tag, 100, 100));
        // Halving is allowed in all the cases, so the full-size ones show that permission alone
        // does not halve, and the tag 24 case shows that permission and request together do not
        // either.
        writer.setHalvingAllowed(true);
        ClipLoadOptions options;
        options.halfResolution = c.halve;
        std::unique_ptr<ClipFile> file = readTextureClip(writer.write(), options);
        ASSERT_NE(file, nullptr) << c.what;
        const ClipTexture& t = *file->texture(0);
        EXPECT_EQ(t.fileWidth, 100) << c.what; // texture coordinates in pixels stay those of the file
        EXPECT_EQ(t.width, c.width) << c.what;
        EXPECT_EQ(t.height, c.height) << c.what;
        EXPECT_EQ(t.stripsRead(), c.strips) << c.what;
        // Pixel (99, 37) is in the last column and in the second strip of both the plain and the
        // tiled layout, so wrong strip offsets or a misplaced narrow tile would change it. The
        // halved pixel averages 60 and 70 to 65, 100 and 110 to 105, and 16, 17, 17, 18 to 17.
        if (c.width == 100) {
            EXPECT_EQ(pixelAt(t, 99, 37), (std::array<int, 4>{(990) & 0xFF, 370 & 0xFF, 136, 255})) << c.what;
        } else {
            // The average of (2x..2x+1, 2y..2y+1): x = 3, y = 5 -> source 6..7, 10..11.
            EXPECT_EQ(pixelAt(t, 3, 5), (std::array<int, 4>{65, 105, 17, 255})) << c.what;
        }
    }
}

// Follows a textured polygon from the file to the shape item it becomes, at full and at half
// resolution, and then to the bounds of a clip that uses it.
TEST(ClipTextureTest, TexturedShapesTakeTheirTextureAndCoordinates) {
    ClipFileWriter w;
    w.addTexture(rampTexture(34, 40, 20));
    ClipFilePolygon pixels; // record 17: texture coordinates in pixels, listed from the bottom right
    pixels.record = 17;
    // Points 0 and 2 are opposite corners and carry the extremes: (30, 25) maps to texel (40, 20)
    // and (10, 5) to (0, 0). On the 40 x 20 texture that is a uv box from 0 to 1 although the list
    // starts at the bottom right.
    pixels.x = {30, 10, 10, 30};
    pixels.y = {25, 25, 5, 5};
    pixels.u = {40, 0, 0, 40};
    pixels.v = {20, 10, 0, 10};
    w.addTexturedShape(1, {pixels});
    w.addTimeline(2, {{1, "picture"}});
    w.addExport("picture", 2);
    std::unique_ptr<ClipFile> file = readTextureClip(w.write());
    ASSERT_NE(file, nullptr);
    // The cast is unchecked; it is the Shape kind passed to getDefinition that tells which type
    // comes back.
    const auto* shape = static_cast<const ShapeDefinition*>(file->getDefinition(ClipDefinitionKind::Shape, 0));
    ASSERT_EQ(shape->items.size(), 1u);
    const ShapeItem& item = shape->items[0];
    // Pointer equality: the item refers to the file's own texture rather than to a copy of it.
    EXPECT_EQ(item.clipTexture, file->texture(0));
    EXPECT_EQ(item.material, DrawContext::kStraightImageMaterial);
    EXPECT_FLOAT_EQ(item.rect.left, 10);
    EXPECT_FLOAT_EQ(item.rect.top, 5);
    EXPECT_FLOAT_EQ(item.rect.right, 30);
    EXPECT_FLOAT_EQ(item.rect.bottom, 25);
    EXPECT_NEAR(item.uv.left, 0.0f, 1e-4);
    EXPECT_NEAR(item.uv.top, 0.0f, 1e-4);
    EXPECT_NEAR(item.uv.right, 1.0f, 1e-4);
    EXPECT_NEAR(item.uv.bottom, 1.0f, 1e-4);
    // Tag 34 is the one that samples with filter 0; the device texture test below expects the same
    // value in the sampler.
    EXPECT_EQ(file->texture(0)->samplerFilter(), 0);
    // Halved, the texture is 20 x 10 but its texture coordinates still span it whole.
    w.setHalvingAllowed(true);
    ClipLoadOptions half;
    half.halfResolution = true;
    std::unique_ptr<ClipFile> halved = readTextureClip(w.write(), half);
    ASSERT_NE(halved, nullptr);
    EXPECT_EQ(halved->texture(0)->width, 20);
    const auto* halvedShape = static_cast<const ShapeDefinition*>(halved->getDefinition(ClipDefinitionKind::Shape, 0));
    // Coordinates in pixels are divided by the size in the file, 40 / 40 = 1. Dividing by the
    // halved width would give 40 / 20 = 2 and repeat or clamp the picture.
    EXPECT_NEAR(halvedShape->items[0].uv.right, 1.0f, 1e-4);
    EXPECT_NEAR(halvedShape->items[0].uv.bottom, 1.0f, 1e-4);
    // The clip draws its shape (measured without a device).
    std::unique_ptr<MovieClip> clip = file->instantiateExport("picture");
    ASSERT_NE(clip, nullptr);
    const QuadRect bounds = clip->getBounds();
    EXPECT_FLOAT_EQ(bounds.left, 10);
    EXPECT_FLOAT_EQ(bounds.bottom, 25);
}

// The texture keeps what it made in a slot tied to one device. Repeated calls for that device
// return the same object, and a new device gets a new one.
TEST(ClipTextureTest, TheDeviceTextureIsMadeOncePerDevice) {
    std::unique_ptr<ClipFile> file = readTextureClip(texturedWriter(rampTexture(1, 8, 8)).write());
    ASSERT_NE(file, nullptr);
    const ClipTexture& texture = *file->texture(0);
    std::shared_ptr<ql3dContext> first = createNullContext();
    std::shared_ptr<GpuTexture> made = texture.deviceTexture(*first);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->desc().width, 8u);
    EXPECT_EQ(texture.deviceTexture(*first), made);
    // The test lets go of its own reference before the shutdown, so from here on only the slot
    // could still offer the old texture.
    made.reset();
    first->shutdown();
    EXPECT_EQ(texture.deviceTexture(*first), nullptr); // never handed out from a device that is shut down
    // The slot was last filled for the first device, so this call has to notice the change of
    // device and make the texture anew.
    std::shared_ptr<ql3dContext> second = createNullContext();
    std::shared_ptr<GpuTexture> again = texture.deviceTexture(*second);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(texture.deviceTexture(*second), again);
    second->shutdown();
}

TEST(ClipTextureTest, DeviceTexturesTakeStoredOrGeneratedLevels) {
    struct Case {
        uint8_t tag;
        uint32_t levels;
        size_t stored;
    };
    // An 8 x 8 texture has four levels: 8, 4, 2 and 1. Tag 16 reaches four with nothing stored, so
    // its smaller levels are generated; tag 19 brings three of them in the file; tags 1 and 34
    // stay at one level.
    const Case cases[] = {{1, 1, 0}, {16, 4, 0}, {19, 4, 3}, {34, 1, 0}};
    std::shared_ptr<ql3dContext> device = createNullContext();
    for (const Case& c : cases) {
        std::unique_ptr<ClipFile> file = readTextureClip(texturedWriter(rampTexture(c.tag, 8, 8)).write());
        ASSERT_NE(file, nullptr) << int(c.tag);
        const ClipTexture& texture = *file->texture(0);
        ASSERT_EQ(texture.storedLevels().size(), c.stored) << int(c.tag);
        if (c.stored != 0) {
            // Level 2 is 2 x 2, sampled from every fourth pixel of level 0: (1, 1) comes from (4, 4).
            const MappedBuffer& level2 = texture.storedLevels()[1];
            // storedLevels() starts at level 1, so index 1 is level 2. Pixel (1, 1) of its 2 x 2
            // image begins at byte (1 * 2 + 1) * 4 = 12 and holds source pixel (4, 4): 40, 40, 8.
            ASSERT_EQ(level2.length(), 2u * 2u * 4u);
            EXPECT_EQ(level2.data()[12], 40);
            EXPECT_EQ(level2.data()[13], 40);
            EXPECT_EQ(level2.data()[14], 8);
            EXPECT_EQ(texture.storedLevels()[2].length(), 4u);
        }
        std::shared_ptr<GpuTexture> made = texture.deviceTexture(*device);
        ASSERT_NE(made, nullptr) << int(c.tag);
        EXPECT_EQ(made->desc().mipLevels, c.levels) << int(c.tag);
        // The mip filter is on exactly when there is more than one level to choose from.
        EXPECT_EQ(made->samplerDesc().mipFilter != 0, c.levels > 1) << int(c.tag);
        EXPECT_EQ(made->samplerDesc().minFilter, c.tag == 34 ? 0u : 1u) << int(c.tag);
        // Released, the slot makes the texture again on next use.
        texture.releaseDeviceTexture();
        std::shared_ptr<GpuTexture> again = texture.deviceTexture(*device);
        ASSERT_NE(again, nullptr);
        // The first texture is still held in made, so its address cannot be reused and the
        // inequality really means a second object.
        EXPECT_NE(again, made);
    }
    device->shutdown();
}

// In format 15 the tag carries a whole texture file instead of pixels. The clip file keeps those
// bytes as they are, and an installed callback turns them into a device texture when one is first
// asked for.
TEST(ClipTextureTest, EmbeddedTextureFilesLoadThroughTheInstalledLoader) {
    ClipFileTexture embedded;
    embedded.tag = 1;
    embedded.format = 15;
    embedded.width = 4;
    embedded.height = 2;
    embedded.pixels = {'K', 'T', 'X', '!', 1, 2, 3};
    std::unique_ptr<ClipFile> file = readTextureClip(texturedWriter(embedded).write());
    ASSERT_NE(file, nullptr);
    const ClipTexture& texture = *file->texture(0);
    // Code that reads pixels() has to check hasPixels() first, since an embedded file is never
    // unpacked into pixels here.
    EXPECT_FALSE(texture.hasPixels());
    ASSERT_EQ(texture.embeddedFile().length(), 7u);
    EXPECT_EQ(texture.embeddedFile().data()[6], 3);
    std::shared_ptr<ql3dContext> device = createNullContext();
    // Without a loader the texture cannot be made (reported once).
    setTextureFileLoader(nullptr);
    EXPECT_EQ(errorsDuring([&] { EXPECT_EQ(texture.deviceTexture(*device), nullptr); }), 1);
    // The second attempt still gives null but stays silent, so a texture drawn in each frame does
    // not fill the log.
    EXPECT_EQ(errorsDuring([&] { EXPECT_EQ(texture.deviceTexture(*device), nullptr); }), 0);
    String seenName;
    size_t seenBytes = 0;
    // The callback captures locals by reference but is stored process-wide, so it must be taken
    // out before this test returns.
    setTextureFileLoader([&](const TextureLoadSettings& settings, const String& name, const MappedBuffer& bytes) {
        seenName = name;
        seenBytes = bytes.length();
        return makeTexture(settings.device, 4, 2, 70, kTextureType2D, 2, 1, 1, 1, 1);
    });
    // The file is read again to get a texture that has no reported failure behind it.
    file = readTextureClip(texturedWriter(embedded).write());
    ASSERT_NE(file, nullptr);
    std::shared_ptr<GpuTexture> made = file->texture(0)->deviceTexture(*device);
    // Removed ahead of the assertion below, which would leave the function early and keep a
    // callback that points at dead locals.
    setTextureFileLoader(nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(seenName.endsWith(".ktx"));
    EXPECT_EQ(seenBytes, 7u);
    EXPECT_EQ(made->samplerDesc().minFilter, 1u);
    EXPECT_EQ(made->samplerDesc().addressS, 0u); // clamped
    // A byte count beyond the tag stops the load.
    std::vector<uint8_t> bytes = texturedWriter(embedded).write();
    // The payload is searched for rather than reached by a fixed offset, so tags in front of it
    // may change size. The byte four places before it is the low byte of its byte count, which
    // goes from 7 to 200, more than the tag holds.
    const auto at = std::search(bytes.begin(), bytes.end(), embedded.pixels.begin(), embedded.pixels.end());
    ASSERT_NE(at, bytes.end());
    *(at - 4) = 200;
    EXPECT_EQ(readTextureClip(bytes), nullptr);
    device->shutdown();
}

// Matrix indices in a timeline are relative to the bank that was current when the timeline was
// read, so the same index can mean different matrices in two timelines of one file.
TEST(ClipFileMatrixBankTest, TimelinesIndexTheBankCurrentWhenTheyWereRead) {
    // Only the second timeline uses bankIndex. The order of calls is the point: the first timeline
    // is added before addMatrixBank and the second after it, and that decides which bank each
    // belongs to.
    auto build = [](uint16_t bankIndex) {
        ClipFileWriter w;
        w.addShape(1, {{0, 0, 4, 4, 255, 255, 255, 255}});
        Matrix2x3 right;
        right.tx = 100;
        const uint16_t m0 = w.addMatrix(right);
        // A placement is child index, matrix index, colour index. 0xFFFF stands for no colour,
        // which is why this loads although no colour has been added yet.
        w.addTimelineFrames(2, {{1, ""}}, {{{{0, m0, 0xFFFF}}, String()}});
        Matrix2x3 down;
        down.ty = 50;
        w.addMatrixBank({down}, {ColorTransform{}});
        w.addTimelineFrames(3, {{1, ""}}, {{{{0, bankIndex, 0}}, String()}});
        w.addExport("first", 2);
        w.addExport("second", 3);
        return w.write();
    };
    std::unique_ptr<ClipFile> file = readTextureClip(build(0));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->matrixBankCount(), 2u);
    // The matrices of both banks are counted together here, one from each. Index 1 would therefore
    // exist in the joint list, and build(1) below fails only because the limit is the size of the
    // timeline's own bank.
    ASSERT_EQ(file->matrices().size(), 2u);
    std::unique_ptr<MovieClip> first = file->instantiateExport("first");
    std::unique_ptr<MovieClip> second = file->instantiateExport("second");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_FLOAT_EQ(first->getBounds().left, 100); // bank 0's matrix 0
    EXPECT_FLOAT_EQ(second->getBounds().left, 0);  // bank 1's matrix 0
    EXPECT_FLOAT_EQ(second->getBounds().top, 50);
    // An index beyond its bank (bank 1 holds one matrix) fails the load.
    EXPECT_EQ(readTextureClip(build(1)), nullptr);
}

// Sets the little-endian u16 at offset (body offsets: the header is 10 bytes).
void patch16(std::vector<uint8_t>& bytes, size_t offset, uint16_t value) {
    // Low byte first. The offset counts from the start of the file, header included, and both
    // bytes must already exist since the vector is not grown.
    bytes[offset] = static_cast<uint8_t>(value);
    bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
}

// Takes a file that loads and breaks one thing at a time, so a case that fails to fail points at a
// single missing check.
TEST(ClipTextureTest, BrokenTexturesCountsAndIndicesFailTheLoad) {
    constexpr size_t kCounts = 10; // shape, timeline, texture, text-field, matrix, colour counts
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    const std::vector<uint8_t> good = texturedWriter(rampTexture(1, 4, 4)).write();
    for (int field = 0; field < 6; ++field) {
        auto bytes = good;
        // Only the low byte of the count is read back before adding one, which is enough because
        // these counts are 0 or 1.
        patch16(bytes, kCounts + 2 * static_cast<size_t>(field), static_cast<uint16_t>(bytes[kCounts + 2 * field] + 1));
        cases.push_back({"a declared count one above the tags", bytes});
    }
    {
        auto bytes = good;
        // Counts are two bytes each, so the texture count, third in the list, sits 4 bytes in.
        patch16(bytes, kCounts + 4, 0); // no texture declared: the texture tag has no record
        cases.push_back({"texture beyond the declared count", bytes});
    }
    {
        ClipFileTexture t = rampTexture(1, 4, 4);
        // Takes away exactly one RGBA pixel while width and height still promise sixteen.
        t.pixels.resize(t.pixels.size() - 4);
        cases.push_back({"pixels cut short", texturedWriter(t).write()});
    }
    {
        ClipFileTexture t = rampTexture(1, 4, 4);
        t.width = 0x8000; // -32768 as an i16
        cases.push_back({"negative width", texturedWriter(t).write()});
    }
    {
        ClipFileWriter w = texturedWriter(rampTexture(1, 4, 4));
        ClipFilePolygon p;
        // The file has just texture 0, so index 3 can be refused only by a check against the
        // texture count.
        p.texture = 3;
        p.x = {0, 1};
        p.y = {0, 1};
        w.addTexturedShape(9, {p});
        auto bytes = w.write();
        cases.push_back({"polygon on a texture the file lacks", bytes});
    }
    {
        ClipFileWriter w;
        w.addMatrix(Matrix2x3{});
        w.addShape(1);
        // The file holds one matrix, so index 1 is the first one past the end: an off-by-one in
        // the check would let it through.
        w.addTimelineFrames(2, {{1, ""}}, {ClipFileFrame{{{0, 1, 0xFFFF}}, ""}});
        cases.push_back({"placement of a matrix the file lacks", w.write()});
    }
    {
        ClipFileWriter w;
        w.addShape(1);
        // Both other indices are 0xFFFF, meaning none, so the child index is the only thing wrong:
        // the timeline has one child, number 0.
        w.addTimelineFrames(2, {{1, ""}}, {ClipFileFrame{{{1, 0xFFFF, 0xFFFF}}, ""}});
        cases.push_back({"placement of a child the timeline lacks", w.write()});
    }
    for (const Case& c : cases) {
        std::unique_ptr<ClipFile> file;
        // fromBytes is used here because it reports the error as well as returning null, and both
        // are checked.
        EXPECT_GE(errorsDuring([&] { file = ClipFile::fromBytes(c.bytes.data(), c.bytes.size(), String("b.qc")); }), 1)
            << c.what;
        EXPECT_EQ(file, nullptr) << c.what;
    }
}

// Loading takes two steps when the pixels live in a file of their own. The main file gives sizes,
// flags and the path of the texture file; readTextureFile then fills in the pixels of the textures
// already declared.
TEST(ClipTextureTest, TextureFileHoldsThePixels) {
    ClipFileWriter writer = texturedWriter(rampTexture(28, 40, 40));
    writer.setTexturesInTextureFile(true);
    writer.setHalvingAllowed(true);
    const std::vector<uint8_t> main = writer.write();
    std::unique_ptr<ClipFile> file = readTextureClip(main);
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->texturesInTextureFile());
    EXPECT_TRUE(file->halvingAllowed());
    EXPECT_EQ(file->textureFilePath(), String("textured.qct"));
    EXPECT_FALSE(file->texture(0)->hasPixels());
    // Halving is allowed by the file but not asked for by the options, so the size stays 40.
    EXPECT_EQ(file->texture(0)->width, 40);

    const std::vector<uint8_t> textures = writer.writeTextureFile();
    String failure;
    ClipLoadOptions options;
    ASSERT_TRUE(file->readTextureFile(textures.data(), textures.size(), options, failure)) << failure.c_str();
    ASSERT_TRUE(file->texture(0)->hasPixels());
    // 390 & 0xFF = 134 and 330 & 0xFF = 74. Row 33 lies past the first 32 rows and column 39 past
    // the first 32 columns.
    EXPECT_EQ(pixelAt(*file->texture(0), 39, 33), (std::array<int, 4>{390 & 0xFF, 330 & 0xFF, 72, 255}));

    // A texture file with fewer texture tags than the main file's textures fails.
    ClipFileWriter none;
    const std::vector<uint8_t> empty = none.writeTextureFile();
    // A fresh load of the main file, because the one above already has its pixels.
    std::unique_ptr<ClipFile> again = readTextureClip(main);
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->readTextureFile(empty.data(), empty.size(), options, failure));
}

// The file names two suffixes, and the reader puts one of them between its own base name and the
// extension. The preference decides only when both files exist; otherwise the one that exists
// wins.
TEST(ClipTextureTest, TextureFileChoiceFollowsWhatExists) {
    // Tag 32 then tag 30, written by hand after the header counts.
    auto fileWith = [] {
        std::vector<uint8_t> body(19, 0); // all counts 0, no exports
        // Appends a tag as an id byte, a 32-bit little-endian byte count and the payload. The
        // upper two count bytes are fixed at 0, so a payload must stay below 65536 bytes.
        auto tag = [&](uint8_t id, std::vector<uint8_t> b) {
            body.push_back(id);
            const auto n = static_cast<uint32_t>(b.size());
            body.insert(body.end(), {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), 0, 0});
            body.insert(body.end(), b.begin(), b.end());
        };
        // Two strings with a length byte in front, primary suffix first: 3 for "_hd" and 2 for
        // "_s". For "ui/menu.qc" they give "ui/menu_hd.qct" and "ui/menu_s.qct".
        tag(32, {3, '_', 'h', 'd', 2, '_', 's'});
        tag(30, {});
        tag(0, {});
        body.resize(body.size() - 5 + 5);
        return ClipFileWriter::wrap(2, body);
    };
    struct Case {
        bool preferAlternate;
        bool primaryExists;
        bool alternateExists;
        const char* chosen;
        bool primaryChosen;
    };
    const Case cases[] = {
        {false, true, true, "ui/menu_hd.qct", true},
        {false, false, true, "ui/menu_s.qct", false},
        {true, true, true, "ui/menu_s.qct", false},
        {true, true, false, "ui/menu_hd.qct", true},
    };
    for (const Case& c : cases) {
        // A process-wide setting, read while the file loads, so it has to be in place before
        // readBytes.
        setPreferAlternateTextureFiles(c.preferAlternate);
        ClipLoadOptions options;
        // Stands in for the file system, so the four combinations need no files on disk. The
        // lambda refers to c and is used only within this pass of the loop.
        options.fileExists = [&](const String& path) {
            return path == String("ui/menu_hd.qct") ? c.primaryExists : path == String("ui/menu_s.qct") && c.alternateExists;
        };
        ClipFile file(String("ui/menu.qc"));
        String failure;
        const std::vector<uint8_t> bytes = fileWith();
        ASSERT_TRUE(file.readBytes(bytes.data(), bytes.size(), options, failure)) << failure.c_str();
        EXPECT_TRUE(file.textureFileChosen());
        EXPECT_TRUE(file.halvingAllowed());
        EXPECT_EQ(file.textureFileName(), String(c.chosen));
        EXPECT_EQ(file.primaryTextureFileChosen(), c.primaryChosen);
    }
    // Back to the value the rest of the tests expect.
    setPreferAlternateTextureFiles(false);
}

// Describes the same clip twice, as JSON for the Python tool and as writer calls, and compares the
// two files byte for byte. Textures, shapes, timelines and exports must therefore be added in the
// order the description lists them.
TEST(ClipTextureTest, ScriptWritesTexturesAsTheWriterDoes) {
    // Skipped rather than failed when the interpreter is missing, since nothing about the clip
    // code could then be concluded.
    if (std::system("python3 --version > /dev/null 2>&1") != 0) {
        GTEST_SKIP() << "python3 is not available";
    }
    TempDir dir;
    const std::string description = dir.file("textures.json");
    ASSERT_TRUE(writeFile(description, R"({
        "textures": [{"tag": 27, "format": 10, "width": 40, "height": 3, "checker": ["#ff", "#00"], "cell": 1},
                     {"tag": 19, "format": 4, "width": 2, "height": 2, "pixels": "e007e00700f800f8"}],
        "shapes": [{"id": 1, "polygons": [{"texture": 1, "record": 17,
                                            "points": [[0, 0, 0, 0], [8, 0, 2, 0], [8, 4, 2, 2]]}]},
                   {"id": 2, "rects": [[0, 0, 1, 1, "#102030ff"]]}],
        "timelines": [{"id": 3, "children": [{"id": 1}, {"id": 2}]}],
        "exports": [{"name": "both", "id": 3}]
    })"));
    const std::string out = dir.file("textures.qc");
    // The paths are in single quotes so that a space in the temporary or source folder does not
    // split an argument.
    const std::string command =
        "python3 '" + sourcePath("tools/make-clip-file.py") + "' '" + description + "' '" + out + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);

    ClipFileWriter w;
    ClipFileTexture checker;
    checker.tag = 27;
    checker.format = 10;
    checker.width = 40;
    checker.height = 3;
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 40; ++x) {
            // Cells are one pixel wide and start with #ff at (0, 0), so an even x + y is 0xFF. At
            // 40 wide, tag 27 needs a second, 8-wide tile column, which the script has to lay out
            // as the writer does.
            checker.pixels.push_back((x + y) % 2 == 0 ? 0xFF : 0x00);
        }
    }
    w.addTexture(checker);
    ClipFileTexture levels;
    levels.tag = 19;
    levels.format = 4;
    levels.width = 2;
    levels.height = 2;
    // Little-endian 5-6-5: 0x07E0 is green and fills the upper row, 0xF800 is red and fills the
    // lower one.
    levels.pixels = {0xE0, 0x07, 0xE0, 0x07, 0x00, 0xF8, 0x00, 0xF8};
    w.addTexture(levels);
    ClipFilePolygon triangle;
    triangle.texture = 1;
    triangle.record = 17;
    // The script lists a point as x, y, u, v; here the same three points are split into parallel
    // arrays, so [8, 4, 2, 2] becomes the last entry of all four.
    triangle.x = {0, 8, 8};
    triangle.y = {0, 0, 4};
    triangle.u = {0, 2, 2};
    triangle.v = {0, 0, 2};
    w.addTexturedShape(1, {triangle});
    w.addShape(2, {{0, 0, 1, 1, 0x10, 0x20, 0x30, 0xFF}});
    w.addTimeline(3, {{1, ""}, {2, ""}});
    w.addExport("both", 3);
    const std::vector<uint8_t> expected = w.write();
    EXPECT_EQ(readFile(out), std::string(expected.begin(), expected.end()));
    std::unique_ptr<ClipFile> file = readTextureClip(expected);
    ASSERT_NE(file, nullptr);
    // 38 + 2 is even, so the pixel is white; column 38 lies in the narrow second tile.
    EXPECT_EQ(pixelAt(*file->texture(0), 38, 2), (std::array<int, 4>{0xFF, 0xFF, 0xFF, 255}));
    EXPECT_EQ(pixelAt(*file->texture(1), 0, 1), (std::array<int, 4>{255, 0, 0, 255}));
}

// Gives the tests a temporary folder with one clip file, "badges.qc", whose export "badge" draws a
// 4 x 4 box. The registry, loader, factory and file system are singletons, so they are reset on
// both sides of a test.
class ClipExportTextureTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come first: it clears the file system root and the registered kinds, which the next
        // two lines set up.
        reset();
        VirtualFileSystem::instance()->setPrimary(dir.path());
        registerClipFileKind();
        ClipFileWriter w;
        w.addShape(1, {{0, 0, 4, 4, 255, 255, 255, 255}});
        w.addTimeline(2, {{1, ""}});
        w.addExport("badge", 2);
        ASSERT_TRUE(w.writeToFile(String(dir.file("badges.qc").c_str())));
    }
    void TearDown() override { reset(); }
    // The registry is shut down before the loader, the kinds and the file system are reset, so the
    // resources it holds go while those are still in place.
    static void reset() {
        ResourceRegistry::instance().shutdown();
        ResourceLoader::instance().setWorkerCount(0);
        ResourceFactory::instance().resetKinds();
        VirtualFileSystem::instance()->reset();
    }
    // Destroyed after TearDown, so the folder outlives the reset of everything that might still
    // read from it.
    TempDir dir;
};

// A descriptor is "file#width,height,export". A bad size costs a debug line and falls back to 128,
// while a missing export or file is an error; in both cases the texture object still exists with a
// usable size.
TEST_F(ClipExportTextureTest, DescriptorsGiveSizeAndExportAndLoadTheFileAtOnce) {
    struct Case {
        const char* descriptor;
        uint32_t width, height;
        bool clip;
        int errors;
        int debugLines; // at least
    };
    // Sides are whole numbers from 1 to 2048, judged one by one: in "12.5,7" the width falls back
    // to 128 and the height stays 7. Fields after the export name are ignored.
    const Case cases[] = {
        {"badges.qc#64,32,badge", 64, 32, true, 0, 0},
        {"badges.qc#1,2048,badge,ignored,too", 1, 2048, true, 0, 0},
        {"badges.qc#0,-5,badge", 128, 128, true, 0, 2},
        {"badges.qc#2049,wide,badge", 128, 128, true, 0, 2},
        {"badges.qc#12.5,7,badge", 128, 7, true, 0, 1},
        {"badges.qc#5e3,+,badge", 128, 128, true, 0, 2}, // digits only: no exponent, no lone sign
        {"badges.qc#96", 96, 128, false, 1, 0}, // no export name: a missing export
        {"no separator", 128, 128, false, 1, 0},
    };
    for (const Case& c : cases) {
        std::unique_ptr<ClipExportTexture> texture;
        const int debugBefore = getDebugLogCount();
        EXPECT_EQ(errorsDuring([&] { texture = std::make_unique<ClipExportTexture>(String(c.descriptor)); }), c.errors)
            << c.descriptor;
        // Only a lower limit, because loading the file may write debug lines of its own.
        EXPECT_GE(getDebugLogCount() - debugBefore, c.debugLines) << c.descriptor;
        EXPECT_EQ(texture->descriptor(), String(c.descriptor));
        EXPECT_EQ(texture->width(), c.width) << c.descriptor;
        EXPECT_EQ(texture->height(), c.height) << c.descriptor;
        EXPECT_EQ(texture->clip() != nullptr, c.clip) << c.descriptor;
    }
    EXPECT_TRUE(ResourceRegistry::instance().hasFile("badges.qc"));
    ClipExportTexture texture(String("badges.qc#8,8,badge"));
    // The clip can be replaced or removed later, with a size passed as numbers instead of text.
    texture.setClip(nullptr, 16, 4);
    EXPECT_EQ(texture.clip(), nullptr);
    EXPECT_EQ(texture.width(), 16u);
    EXPECT_EQ(texture.textureSlot.texture, nullptr);
}

TEST_F(ClipExportTextureTest, AZeroSideTakesTheSizeFromTheClipsBox) {
    struct Case {
        uint32_t width, height;
        uint32_t expectedWidth, expectedHeight;
    };
    // One zero side is enough to take both from the clip: 0 x 32 becomes 4 x 4, not 4 x 32. A
    // number that is too large is clamped to 2048 here, whereas the descriptor text "2049" falls
    // back to 128.
    const Case cases[] = {{0, 32, 4, 4}, {16, 0, 4, 4}, {0, 0, 4, 4}, {16, 8, 16, 8}, {5000, 3, 2048, 3}};
    // Has to be created before the loop, since createExportedClip finds the file only once it is
    // registered and loaded.
    ClipExportTexture loader(String("badges.qc#8,8,badge")); // registers and loads the file
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        ClipExportTexture texture(createExportedClip(String("badges.qc"), String("badge")), c.width, c.height);
        ASSERT_NE(texture.clip(), nullptr);
        EXPECT_EQ(texture.width(), c.expectedWidth);
        EXPECT_EQ(texture.height(), c.expectedHeight);
        EXPECT_EQ(texture.clip()->playbackMode, 1);
    }
    // A clip that draws nothing has an empty box: the texture keeps one pixel rather than none.
    std::unique_ptr<MovieClip> empty = createExportedClip(String("badges.qc"), String("badge"));
    ASSERT_NE(empty, nullptr);
    // Removing index 0 until nothing is left avoids skipping children as the others move down.
    while (empty->getNumChildren() > 0) {
        delete empty->removeChildAt(0); // removed children are the caller's
    }
    loader.setClip(std::move(empty), 0, 0);
    EXPECT_EQ(loader.width(), 1u);
    EXPECT_EQ(loader.height(), 1u);
}

// A compressed file leaves its decoded body in the copy folder next to a small check record, and
// later loads may use that body instead of decoding. The steps depend on each other: the good file
// must be read first, or there is no copy for the broken one to fall back on.
TEST(ClipFileCopyTest, CompressedFilesKeepAValidatedDecodedCopy) {
    TempDir dir;
    setClipCopyFolder(String(dir.path().c_str()));
    setCopyAllClipFiles(true);
    const ClipFileWriter writer = texturedWriter(rampTexture(1, 8, 8));
    const std::vector<uint8_t> body = writer.writeBody();
    const std::vector<uint8_t> lzma = ClipFileWriter::wrap(5, lzmaFile(body));
    // Uses a new ClipFile for each read, so nothing but the copy folder carries over from one call
    // to the next.
    auto read = [&](const std::vector<uint8_t>& bytes, bool half, const char* name = "ui/menu.qc") {
        ClipFile file{String(name)};
        ClipLoadOptions options;
        options.halfResolution = half;
        String failure;
        return file.readBytes(bytes.data(), bytes.size(), options, failure);
    };
    ASSERT_TRUE(read(lzma, false));
    // The copy is the body as read; the check record holds the (empty) hash, the flag and the file size.
    EXPECT_EQ(readFile(dir.file("ui/menu.qc")), std::string(body.begin(), body.end()));
    const std::string check = readFile(dir.file("ui/menu.qcc"));
    ASSERT_EQ(check.size(), 5u);
    EXPECT_EQ(check[0], 0);
    // The empty hash takes no bytes, so byte 0 is the half-resolution flag and the file size
    // follows, low byte first. Comparing two size bytes is enough for a file this small.
    EXPECT_EQ(static_cast<uint8_t>(check[1]) | static_cast<uint8_t>(check[2]) << 8, static_cast<int>(lzma.size()));

    // Same size, broken payload: the valid copy stands for it.
    std::vector<uint8_t> broken = lzma;
    // The first 30 bytes and the total size stay as they were, so the record still matches; the
    // payload itself can no longer be decoded, which proves that the copy was used.
    for (size_t i = 30; i < broken.size(); ++i) {
        broken[i] = 0xA5;
    }
    EXPECT_TRUE(read(broken, false));
    // Another half-resolution flag or another size: the copy is not used (and the broken file fails).
    errorsDuring([&] { EXPECT_FALSE(read(broken, true)); });
    std::vector<uint8_t> longer = broken;
    // One extra byte is enough to make the size differ from the record.
    longer.push_back(0);
    errorsDuring([&] { EXPECT_FALSE(read(longer, false)); });
    // The good file with the flag on writes a new copy and record.
    EXPECT_TRUE(read(lzma, true));
    EXPECT_EQ(readFile(dir.file("ui/menu.qcc"))[0], 1);
    // Stored bodies and names leaving the folder take no part.
    EXPECT_TRUE(read(writer.write(), false, "ui/plain.qc"));
    // The load itself still succeeds; only the copy is left out, so a name with ".." cannot write
    // outside the folder.
    EXPECT_TRUE(read(lzma, false, "../escape.qc"));
    EXPECT_FALSE(std::filesystem::exists(dir.file("ui/plain.qc")));
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/../escape.qc"));
    setCopyAllClipFiles(false);
    setClipCopyFolder(String());
}

TEST(ClipFileReaderTest, ValuesStringsAndTiles) {
    // Read in order: -1, 0, the text "abc", a length of 255 for no string at all, a length of 0
    // for an empty one, "abc" again, and the 32-bit value 0x28 = 40, which is 2 pixels at 20 twips
    // each.
    const uint8_t bytes[] = {0xFF, 0xFF, 0, 0, 3, 'a', 'b', 'c', 255, 0, 3, 'a', 'b', 'c', 0x28, 0, 0, 0};
    ClipFileReader r(bytes, sizeof bytes);
    EXPECT_EQ(r.readI16(), -1);
    EXPECT_EQ(r.readI16(), 0);
    std::vector<std::unique_ptr<String>> pool;
    const String* first = r.readPooledString(pool);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(*first, String("abc"));
    bool present = true;
    EXPECT_TRUE(r.readString(&present).isEmpty());
    EXPECT_FALSE(present);
    EXPECT_TRUE(r.readString(&present).isEmpty());
    EXPECT_TRUE(present); // length 0: an empty text
    // The same text gives the same pointer, so pooled names can be compared by address as long as
    // the pool lives.
    EXPECT_EQ(r.readPooledString(pool), first);
    EXPECT_FLOAT_EQ(r.readTwips(), 2.0f);
    EXPECT_FALSE(r.failed());
    // The bytes are used up exactly here. Reading past the end gives 0 and sets the failed flag
    // instead of throwing, so callers may read several values and check once.
    EXPECT_EQ(r.readU8(), 0);
    EXPECT_TRUE(r.failed());

    // A 40 x 40 tiled image: band 0 holds a 32 x 32 tile then an 8-wide tile; band 1 a 32 x 8 tile then
    // an 8 x 8 tile.
    std::vector<uint8_t> file;
    for (int band = 0; band < 40; band += 32) {
        for (int column = 0; column < 40; column += 32) {
            for (int y = band; y < std::min(40, band + 32); ++y) {
                for (int x = column; x < std::min(40, column + 32); ++x) {
                    // The value is the pixel's index in the finished image modulo 256, stored in
                    // tile order, so after untiling element i must simply be i modulo 256.
                    file.push_back(static_cast<uint8_t>(y * 40 + x));
                }
            }
        }
    }
    ClipFileReader tiles(file.data(), file.size());
    std::vector<uint8_t> image(40 * 40);
    ASSERT_TRUE(tiles.readTiledI8(40, 40, 40, 0, image.data(), image.size()));
    for (int i = 0; i < 40 * 40; ++i) {
        ASSERT_EQ(image[static_cast<size_t>(i)], static_cast<uint8_t>(i)) << i;
    }
    // Rows past the destination or not starting on a band are refused.
    ClipFileReader refused(file.data(), file.size());
    // 40 rows of 40 bytes need 1600 bytes of room, and only 100 are offered.
    EXPECT_FALSE(refused.readTiledI8(40, 40, 40, 0, image.data(), 100));
    ClipFileReader offBand(file.data(), file.size());
    // Row 8 lies inside band 0; a band starts at a multiple of 32.
    EXPECT_FALSE(offBand.readTiledI8(40, 40, 8, 8, image.data(), image.size()));
}

// The mirror writes what the reader consumes to a second file. Suppressing it keeps reads out,
// while explicit writes still go in, which lets a loader replace parts of the body in the copy.
TEST(ClipFileReaderTest, TheMirrorCopiesWhatIsReadAndWhatIsWritten) {
    const std::vector<uint8_t> body = texturedWriter(rampTexture(1, 4, 4)).writeBody();
    std::FILE* copy = std::tmpfile();
    ASSERT_NE(copy, nullptr);
    ClipFileMirror mirror;
    mirror.copyFile = copy;
    ClipFileReader r(body.data(), body.size(), &mirror);
    r.readI32();
    // The bytes of a span belong to the copy too: 4 from readI32, 5 through the inner reader and 1
    // from readU8 make the first 10.
    ClipFileReader inner = r.span(5);
    inner.skip(5); // one 32-bit value and a byte
    r.readU8();
    mirror.mirrorSuppressed = true;
    r.readI16();            // not copied
    r.writeI16(-2);         // copied
    r.writeI32Array(std::vector<int32_t>{7, 8}.data(), 2, false); // copied, not counted
    mirror.mirrorSuppressed = false;
    // finish copies what has not been read, from byte 12 to the end. The offset then comes to 10 +
    // 2 + (size - 12) = size, because the 8 array bytes were written uncounted.
    r.finish();
    EXPECT_FALSE(mirror.copyWriteFailed);
    EXPECT_EQ(mirror.copyOffset, static_cast<int64_t>(body.size()));
    // C streams need a flush or a reposition between writing and reading the same file.
    std::fflush(copy);
    std::rewind(copy);
    // Four bytes more than expected, so that an overlong copy shows up in the count fread returns.
    std::vector<uint8_t> copied(body.size() + 8 + 4);
    ASSERT_EQ(std::fread(copied.data(), 1, copied.size(), copy), body.size() + 8);
    std::fclose(copy);
    std::vector<uint8_t> expected(body.begin(), body.begin() + 10);
    expected.insert(expected.end(), {0xFE, 0xFF, 7, 0, 0, 0, 8, 0, 0, 0});
    expected.insert(expected.end(), body.begin() + 12, body.end());
    copied.resize(body.size() + 8);
    EXPECT_EQ(copied, expected);
}

// A limit hands out slots for pixel buffers, and a buffer made with it gives its slot back when
// its last holder lets go. A loader that asks for one more waits until then.
TEST(ClipFileReaderTest, StripBuffersWaitForARelease) {
    setStripBufferMode(2);
    // The limit keeps the mode it was made under, so the process-wide mode can be put back at
    // once.
    std::shared_ptr<StripBufferLimit> limit = StripBufferLimit::forCurrentMode();
    setStripBufferMode(0);
    limit->take();
    // The slot was already taken on the line above; the buffer only carries the duty to return it.
    MappedBuffer first = makePixelBuffer(64, limit);
    ASSERT_EQ(first.length(), 64u);
    std::atomic<bool> second{false};
    std::thread loader([&] {
        limit->take();
        second = true;
        limit->release();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // An expectation rather than an assertion: returning here with the thread unjoined would end
    // the program. The pause before it gives the thread time to get through if take() did not
    // wait.
    EXPECT_FALSE(second.load());
    first = MappedBuffer(); // the last holder lets go: the slot comes back
    // Joining before the buffer is dropped would hang, as the thread waits for that very slot.
    loader.join();
    EXPECT_TRUE(second.load());
}

} // namespace
} // namespace ql::test
