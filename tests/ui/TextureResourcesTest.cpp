/*
 * Loads textures and plain data through the resource factory and checks what comes out: payloads,
 * sampler options, pixels, failure texts and the thread that did the work. The name picks the kind
 * of entry, complete() loads it and returns an empty text on success, and the payload then holds
 * the texture slot or the bytes. The fixture sets the current device and registers the resource
 * kinds before each of its tests. The texture file loader, the resource registry and the installed
 * list of loaded textures are shared state, so tests that change them put them back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "GlTestSupport.h"
#include "LogCapture.h"
#include "PngImage.h"
#include "TextureBlit.h"
#include "TestSupport.h"
#include "TinyPng.h"
#include "data/ResourceFactory.h"
#include "data/ResourceLoadService.h"
#include "render/FullScreenPasses.h"
#include "render/ImagePixels.h"
#include "render/device/RenderEncoder.h"
#include "render/device/null/NullContext.h"
#include "data/ResourceRegistry.h"
#include "ui/MeshShape.h"
#include "ui/TextureResources.h"

namespace ql {
namespace {

// Pixels are given with one byte per channel, so the vector holds w * h * channels bytes: a 4 x 4
// image with 3 channels takes 48.
bool writePngFile(const std::string& path, uint32_t w, uint32_t h, int channels, const std::vector<uint8_t>& pixels) {
    const auto png = test::makePng(w, h, channels, pixels);
    return test::writeFile(path, std::string(png.begin(), png.end()));
}

// Goes the whole way on one call: entry by name, complete(), then the payload. Null means that no
// entry was made or that its payload is not a TexturePayload. If given, failure gets the text of
// complete(), which is empty on success; it is left untouched when no entry was made.
std::shared_ptr<TexturePayload> loadTextureResource(const std::string& name, String* failure = nullptr) {
    auto entry = ResourceFactory::instance().createEntry(ResourcePathRecord(name));
    if (entry == nullptr) return nullptr;
    String text;
    test::errorsDuring([&] { text = entry->complete(); });
    if (failure != nullptr) *failure = text;
    return std::dynamic_pointer_cast<TexturePayload>(entry->payload());
}

// The base ends at the first '|', and each layer after it reads path:mode:amount. A path may hold
// a colon of its own, as in "c:/m2.png:sat:0.5", so mode and amount have to be told apart from the
// right. The ending .recolor or .layered does not become part of the last amount or of the base.
TEST(TextureResourceNames, RecolourNamesSplitIntoBaseAndLayers) {
    String base;
    std::vector<MaskLayer> layers;
    ASSERT_TRUE(parseRecolorImageName(String("a/b.png|m1.png:hue:300|c:/m2.png:sat:0.5.recolor"), base, layers));
    EXPECT_EQ(std::string(base.view()), "a/b.png");
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_EQ(std::string(layers[0].path.view()), "m1.png");
    EXPECT_EQ(layers[0].mode, 0);
    EXPECT_FLOAT_EQ(layers[0].amount, 300);
    EXPECT_EQ(std::string(layers[1].path.view()), "c:/m2.png");
    EXPECT_EQ(layers[1].mode, 2);
    ASSERT_TRUE(parseRecolorImageName(String("plain.png.layered"), base, layers));
    // The list still held two layers from the name before, so a parse has to clear it rather than
    // append.
    EXPECT_TRUE(layers.empty());
    // In order: an empty name, an empty base, an unknown mode, an amount that is no number, an
    // empty amount, an empty mask path, and a layer with two parts instead of three.
    for (const char* bad : {"", "|m.png:hue:1", "b.png|m.png:tint:1", "b.png|m.png:hue:x", "b.png|m.png:hue:",
                            "b.png|:hue:1", "b.png|hue:1"}) {
        EXPECT_FALSE(parseRecolorImageName(String(bad), base, layers)) << bad;
    }
}

// The asset library installs the real texture file loader; here images are enough.
void installImageTextureLoader() {
    // Images are decoded to four channels whatever the file holds, which is why the slot is made
    // with 4. The settings go into the slot before the texture is created, so that its sampler can
    // follow them. TearDown does not remove this loader, so a test that installs it sets it back
    // to null at its end.
    setTextureFileLoader([](const TextureLoadSettings& settings, const String&, const MappedBuffer& bytes) {
        DecodedImage image = decodeImage(bytes.data(), bytes.length(), 4);
        TextureSlot slot;
        slot.loader = settings;
        return slot.createFromPixels(static_cast<int>(image.width), static_cast<int>(image.height), 4, image.pixels, 1, 1);
    });
}

// Gives each test a current device, the registered texture kinds and a temporary directory.
// Without a GL device a null context takes its place: textures can still be loaded and their sizes
// checked, while tests that read pixels back ask for GL first with QL_REQUIRE_GL.
class TextureResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        device_ = test::makeGlDevice();
        if (device_ == nullptr) nullDevice_ = createNullContext();
        setCurrentDevice(device_ != nullptr ? std::static_pointer_cast<ql3dContext>(device_) : nullDevice_);
        registerTextureResourceKinds();
    }
    // The device stops being the current one before it is shut down, so nothing can reach a closed
    // device that way. SetUp fills at most one of the two pointers, hence the two checks.
    void TearDown() override {
        ResourceFactory::instance().resetKinds();
        setCurrentDevice(nullptr);
        if (device_) device_->shutdown();
        if (nullDevice_) nullDevice_->shutdown();
    }

    // The texture blitted over a side x side target (read back with the texture's first row at the bottom).
    test::RgbaImage draw(const std::shared_ptr<GpuTexture>& texture, uint32_t side) {
        // Dereferences device_, so it may be called only after QL_REQUIRE_GL has passed.
        return test::blitAndReadBack(*device_, texture, side);
    }

    test::TempDir dir_;
    // Null when no GL device could be made; nullDevice_ is filled only in that case.
    std::shared_ptr<GlContext> device_;
    std::shared_ptr<ql3dContext> nullDevice_;
};

// A ribbon takes the registered ribbon texture at construction; without it registered, none.
TEST_F(TextureResourcesTest, ARibbonTakesTheRegisteredRibbonTexture) {
    ResourceRegistry& registry = ResourceRegistry::instance();
    // The registry is shared by the whole program, and an entry left in it would give the bare
    // ribbon a texture.
    registry.remove(RibbonShape::kTextureName);
    RibbonShape bare({{0, 0, 0}, {1, 0, 0}}, 0.1f, Matrix4{}, 100, 100);
    EXPECT_EQ(bare.getTexture(), nullptr);
    installImageTextureLoader();
    test::errorsDuring([&] { registry.registerAndLoadNow(ResourcePathRecord(RibbonShape::kTextureName)); });
    RibbonShape ribbon({{0, 0, 0}, {1, 0, 0}}, 0.1f, Matrix4{}, 100, 100);
    EXPECT_NE(ribbon.getTexture(), nullptr); // the file is missing here: the checkerboard
    // The registry outlives this test, so the entry is dropped here, before TearDown shuts down
    // the device its texture was made on.
    registry.remove(RibbonShape::kTextureName);
    setTextureFileLoader(nullptr);
}

// Options after '#' are split from the file name before the file is opened and end up in the
// sampler: addressS reads 2 with #repeat and 0 without it.
TEST_F(TextureResourcesTest, TextureNamesCarryTheirOptions) {
    installImageTextureLoader();
    ASSERT_TRUE(writePngFile(dir_.file("t.png"), 4, 4, 3, std::vector<uint8_t>(48, 90)));
    auto payload = TextureResource::loadContents(String((dir_.file("t.png") + "#repeat#mip-nearest").c_str()), {});
    ASSERT_NE(payload->slot()->texture, nullptr);
    EXPECT_EQ(payload->slot()->texture->samplerDesc().addressS, 2u);
    EXPECT_EQ(payload->slot()->width, 4);
    payload = TextureResource::loadContents(String(dir_.file("t.png").c_str()), {});
    EXPECT_EQ(payload->slot()->texture->samplerDesc().addressS, 0u); // no '#': the options as given
    EXPECT_EQ(payload->slot()->texture->samplerDesc().minFilter, 1u);
    // A file that does not open still gives a texture: the checkerboard.
    payload = TextureResource::loadContents(String(dir_.file("missing.png").c_str()), {});
    ASSERT_NE(payload->slot()->texture, nullptr);
    // The picture in the file is 4 wide and the checkerboard 64, so the width tells which of the
    // two was loaded.
    EXPECT_EQ(payload->slot()->width, 64);
    // Through the registry's factory by suffix.
    auto viaFactory = loadTextureResource(dir_.file("t.png"));
    ASSERT_NE(viaFactory, nullptr);
    EXPECT_EQ(viaFactory->payloadKind(), ResourcePayloadKind::kTexture);
    setTextureFileLoader(nullptr);
}

// With a threaded service a texture image file is loaded by a pool job, which makes its GPU texture on
// the pool thread; a reader waits for it. Not threaded, it is queued for the pumping thread.
TEST_F(TextureResourcesTest, ATextureLoadsOnAPoolThreadWhenThreadedElseOnThePumpingThread) {
    // Static, so that the loader can write to it without capturing anything.
    static std::thread::id madeOn;
    setTextureFileLoader([](const TextureLoadSettings& settings, const String&, const MappedBuffer& bytes) {
        madeOn = std::this_thread::get_id();
        DecodedImage image = decodeImage(bytes.data(), bytes.length(), 4);
        TextureSlot slot;
        slot.loader = settings;
        return slot.createFromPixels(static_cast<int>(image.width), static_cast<int>(image.height), 4, image.pixels, 1, 1);
    });
    ASSERT_TRUE(writePngFile(dir_.file("t.png"), 2, 2, 3, std::vector<uint8_t>(12, 90)));
    for (const bool threaded : {true, false}) {
        SCOPED_TRACE(threaded);
        // A default id belongs to no thread. Finding a different value later proves that the
        // loader ran in this round and not just in the one before.
        madeOn = std::thread::id();
        // Declared before the service that is given its address, so the pool is destroyed after
        // the service.
        WorkerPool pool(2, "TextureTest");
        ResourceLoadService service(threaded, &pool, false);
        ResourceLoadService* current = getResourceLoadService();
        const bool wasThreaded = current->isThreaded();
        current->setThreaded(true); // the kind may load in the background; this service decides
        std::shared_ptr<ResourceEntry> entry = ResourceFactory::instance().createEntry(ResourcePathRecord(dir_.file("t.png")));
        ASSERT_NE(entry, nullptr);
        std::shared_ptr<Task> job = service.requestLoad(entry, ResourceLoadRequest(dir_.file("t.png")));
        if (threaded) {
            ASSERT_NE(job, nullptr);
            EXPECT_TRUE(entry->needsWait());
            // The pool thread writes madeOn without a lock, so it may be read here only once this
            // wait has returned.
            entry->waitUntilLoaded();
            EXPECT_NE(madeOn, std::this_thread::get_id());
            EXPECT_NE(madeOn, std::thread::id());
            EXPECT_TRUE(entry->complete().isEmpty());
        } else {
            EXPECT_EQ(job, nullptr);
            EXPECT_EQ(service.poolJobCount(), 0);
            EXPECT_FALSE(entry->needsWait());
            FinishedLoad load;
            // The request is still waiting in the queue, and complete() on the entry taken from it
            // runs the loader on this thread.
            ASSERT_TRUE(service.requests().take(load));
            EXPECT_TRUE(load.entry->complete().isEmpty());
            // The test takes the part of the pumping thread, so it has to lower the count of
            // outstanding loads itself.
            addResourceLoadsOutstanding(-1);
            EXPECT_EQ(madeOn, std::this_thread::get_id());
        }
        // The current service is not owned by this test, so its mode goes back to what it was
        // before the round.
        current->setThreaded(wasThreaded);
        auto payload = std::dynamic_pointer_cast<TexturePayload>(entry->payload());
        ASSERT_NE(payload, nullptr);
        EXPECT_NE(payload->slot()->texture, nullptr);
    }
    setTextureFileLoader(nullptr);
}

// A texture name with a '+' suffix is a resource of its own, read from the file before the suffix; the
// same name without the suffix, and any name of the plain factory, is the plain texture.
TEST_F(TextureResourcesTest, ASuffixedNameReadsTheFileBeforeTheSuffix) {
    installImageTextureLoader();
    ASSERT_TRUE(writePngFile(dir_.file("s.png"), 8, 2, 3, std::vector<uint8_t>(48, 90)));
    auto suffixed = ResourceFactory::instance().createEntry(ResourcePathRecord(dir_.file("s.png") + "+night"));
    // The entry classes are told apart by cast. The '+' selects SuffixedTextureResource, and
    // fileName() leaves out everything from there on, so "s.png+night" reads s.png.
    auto* texture = dynamic_cast<SuffixedTextureResource*>(suffixed.get());
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->fileName(), dir_.file("s.png"));
    auto plain = ResourceFactory::instance().createEntry(ResourcePathRecord(dir_.file("s.png")));
    EXPECT_NE(dynamic_cast<TextureResource*>(plain.get()), nullptr);
    EXPECT_EQ(dynamic_cast<SuffixedTextureResource*>(plain.get()), nullptr);
    EXPECT_EQ(dynamic_cast<TextureResource*>(PlainResourceFactory::createEntry(ResourcePathRecord(dir_.file("s.png"))).get()),
              nullptr);
    // Opening the wrong file would not fail the load but give the checkerboard, which is 64 wide;
    // only the width of 8 shows that s.png itself was read.
    auto loaded = loadTextureResource(dir_.file("s.png") + "+night");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(static_cast<TexturePayload&>(*loaded).slot()->width, 8) << "the file's picture, not the checkerboard";
    setTextureFileLoader(nullptr);
}

TEST_F(TextureResourcesTest, DataFilesKeepTheirBytesAndAMissingOneFails) {
    ASSERT_TRUE(test::writeFile(dir_.file("d.bin"), "abc"));
    auto entry = ResourceFactory::instance().createEntry(ResourcePathRecord(dir_.file("d.bin")));
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->complete().isEmpty());
    auto payload = std::dynamic_pointer_cast<DataPayload>(entry->payload());
    ASSERT_NE(payload, nullptr);
    EXPECT_EQ(payload->bytes().length(), 3u);
    auto missing = ResourceFactory::instance().createEntry(ResourcePathRecord(dir_.file("none.bin")));
    String failure;
    test::errorsDuring([&] { failure = missing->complete(); });
    EXPECT_FALSE(failure.isEmpty());
    EXPECT_TRUE(missing->hasFailed());
}

// The name joins the base and mask paths with '|'. A mask byte of 255 lets the hue change through
// in full, so 120 turns red into green, and a byte of 0 keeps the pixel as it was.
TEST_F(TextureResourcesTest, RecolouredImagesChangeOnlyUnderTheirMask) {
    QL_REQUIRE_GL(device_);
    // Left pixel red under a full mask, right pixel red under none.
    ASSERT_TRUE(writePngFile(dir_.file("base.png"), 2, 1, 3, {255, 0, 0, 255, 0, 0}));
    ASSERT_TRUE(writePngFile(dir_.file("mask.png"), 2, 1, 1, {255, 0}));
    auto payload = loadTextureResource(dir_.file("base.png") + "|" + dir_.file("mask.png") + ":hue:120.recolor");
    ASSERT_NE(payload, nullptr);
    ASSERT_NE(payload->slot()->texture, nullptr);
    EXPECT_EQ(payload->slot()->texture->desc().pixelFormat, 70u); // three channels widened
    const auto image = draw(payload->slot()->texture, 8);
    // The texture is 2 pixels wide and fills 8 columns, 4 for each pixel: column 1 lies in the
    // left one and column 6 in the right one.
    test::expectPixel(image, 1, 4, {0, 255, 0, 255});
    test::expectPixel(image, 6, 4, {255, 0, 0, 255});
}

// A mask of twice the base's size is averaged in blocks of 2 x 2, one block for each base pixel.
// The right block holds 255, 0, 0 and 254, and 509 / 4 gives 127. The 1 x 1 mask has neither the
// base's size nor twice that, and it is passed over without failing the load.
TEST_F(TextureResourcesTest, LayeredImagesAverageDoubleWidthMasksDown) {
    QL_REQUIRE_GL(device_);
    ASSERT_TRUE(writePngFile(dir_.file("base.png"), 2, 1, 4, {255, 0, 0, 255, 255, 0, 0, 255}));
    // 4 x 2 mask: the left 2 x 2 full, the right 2 x 2 averaging to 127.
    ASSERT_TRUE(writePngFile(dir_.file("wide.png"), 4, 2, 1, {255, 255, 255, 0, 255, 255, 0, 254}));
    ASSERT_TRUE(writePngFile(dir_.file("small.png"), 1, 1, 1, {255}));
    auto payload = loadTextureResource(dir_.file("base.png") + "|" + dir_.file("wide.png") + ":sat:0|" +
                                       dir_.file("small.png") + ":hue:120.layered");
    ASSERT_NE(payload, nullptr);
    ASSERT_NE(payload->slot()->texture, nullptr);
    const auto image = draw(payload->slot()->texture, 8);
    // Red without saturation turns white rather than grey, because its largest channel stays at
    // 255. Halfway there, green and blue reach about 128 while red stays full.
    test::expectPixel(image, 1, 4, {255, 255, 255, 255}); // saturation 0 under a full mask
    test::expectPixel(image, 6, 4, {255, 128, 128, 255}); // half way (127 / 255), the small mask skipped
}

// A payload answers the kind of the entry that made it, also where one payload class serves two kinds.
TEST_F(TextureResourcesTest, EachPayloadAnswersItsEntrysKind) {
    QL_REQUIRE_GL(device_);
    installImageTextureLoader();
    ASSERT_TRUE(writePngFile(dir_.file("base.png"), 2, 1, 3, {255, 0, 0, 255, 0, 0}));
    ASSERT_TRUE(writePngFile(dir_.file("mask.png"), 2, 1, 1, {255, 0}));
    ASSERT_TRUE(test::writeFile(dir_.file("d.bin"), "abc"));
    ASSERT_TRUE(test::writeFile(dir_.file("hero.model"), "{}"));
    struct Case {
        std::shared_ptr<ResourceEntry> entry;
        int kind;
    };
    // Both endings added to this name give the kind kImageLayers, yet their payload is the same
    // TexturePayload class that plain textures use, so the class alone cannot tell the kind.
    const std::string masked = dir_.file("base.png") + "|" + dir_.file("mask.png") + ":hue:120";
    auto made = [](const std::string& name) { return ResourceFactory::instance().createEntry(ResourcePathRecord(name)); };
    // The document entry is constructed directly; the other entries come from the factory, which
    // picks them by name.
    const Case cases[] = {
        {made(dir_.file("base.png")), ResourceLoaderKind::kTexture},
        {made(masked + ".recolor"), ResourceLoaderKind::kImageLayers},
        {made(masked + ".layered"), ResourceLoaderKind::kImageLayers},
        {made(dir_.file("d.bin")), ResourceLoaderKind::kFileBytes},
        {std::make_shared<DocumentResourceEntry>(dir_.file("hero.model"), 0), ResourceLoaderKind::kDocument},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.entry, nullptr) << c.kind;
        // An entry knows its kind before anything is loaded, and the payload has to answer the
        // same number after complete().
        EXPECT_EQ(c.entry->resourceKind(), c.kind);
        test::errorsDuring([&] { EXPECT_TRUE(c.entry->complete().isEmpty()) << c.kind; });
        ASSERT_NE(c.entry->payload(), nullptr) << c.kind;
        EXPECT_EQ(c.entry->payload()->payloadKind(), c.kind);
    }
    setTextureFileLoader(nullptr);
}

// Colours are multiplied by alpha / 255 only if the file has an alpha channel: with alpha 128, the
// values 200, 100 and 50 become 100, 50 and 25. The file without alpha keeps its colours and reads
// back with alpha 255, although the list asks for premultiplying.
TEST_F(TextureResourcesTest, TextureListsPremultiplyOnlyFilesWithAlpha) {
    QL_REQUIRE_GL(device_);
    ASSERT_TRUE(writePngFile(dir_.file("rgba.png"), 1, 1, 4, {200, 100, 50, 128}));
    ASSERT_TRUE(writePngFile(dir_.file("rgb.png"), 1, 1, 3, {200, 100, 50}));
    TextureList list;
    list.premultiply = true;
    EXPECT_TRUE(list.addFromFile(String(dir_.file("rgba.png").c_str())));
    EXPECT_TRUE(list.addFromFile(String(dir_.file("rgb.png").c_str())));
    // A missing file is refused and adds no entry, so the list stays at two; no checkerboard is
    // put in its place.
    EXPECT_FALSE(list.addFromFile(String(dir_.file("none.png").c_str())));
    ASSERT_EQ(list.entries.size(), 2u);
    EXPECT_TRUE(list.entries[0].slot->loader.premultiplyAlpha);
    EXPECT_FLOAT_EQ(list.entries[1].uv[2], 1.0f);
    // Drawn with the blit (no blending), the premultiplied texel comes through as stored.
    test::expectPixel(draw(list.entries[0].slot->texture, 4), 1, 1, {100, 50, 25, 128});
    test::expectPixel(draw(list.entries[1].slot->texture, 4), 1, 1, {200, 100, 50, 255});
}

// Lines are trimmed and blank ones skipped, and then one or two names must remain. Otherwise the
// parse returns false and puts a reason into failure, which stays empty after a good parse.
TEST(TexturePairText, NamesOneOrTwoTextures) {
    struct Case {
        const char* text;
        std::vector<std::string> names; // empty: the text is refused
    };
    const Case cases[] = {
        {"a.png\nb.png\n", {"a.png", "b.png"}},
        {"  a.png#repeat  \r\n\n\n", {"a.png#repeat"}}, // spaces, carriage returns and blank lines skipped
        {"a.png", {"a.png"}},                             // no final line feed
        {"", {}},
        {" \n\t\n", {}},
        {"a.png\nb.png\nc.png\n", {}},                   // three textures are no pair
    };
    for (const Case& c : cases) {
        std::vector<String> names;
        String failure;
        const bool read = TexturePairResource::parsePairText(c.text, names, failure);
        EXPECT_EQ(read, !c.names.empty()) << c.text;
        EXPECT_EQ(failure.isEmpty(), read) << c.text;
        if (!read) continue;
        ASSERT_EQ(names.size(), c.names.size()) << c.text;
        for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(std::string(names[i].view()), c.names[i]) << c.text;
    }
}

// A payload lists its slots in the registry that is installed while it is constructed, under the
// pair's name, first slot before second. A registry installed afterwards does not learn of them,
// so the third case finds nothing although its payload holds two slots.
TEST(TexturePairPayloads, ListTheirTexturesWhileTheyLive) {
    struct Case {
        bool installed;
        bool second;
        size_t listed;
    };
    const Case cases[] = {{true, true, 2}, {true, false, 1}, {false, true, 0}};
    for (const Case& c : cases) {
        // Each round has its own registry. The one from the round before left the install when it
        // was destroyed, so the case with installed false really starts without one.
        LoadedTextureRegistry registry;
        registry.add(nullptr, String("pair")); // null textures are not listed
        if (c.installed) installLoadedTextureRegistry(&registry);
        auto first = std::make_unique<TextureSlot>();
        // Kept for the comparison below, because first is empty once it has been moved into the
        // payload.
        TextureSlot* firstSlot = first.get();
        auto payload = std::make_unique<TexturePairPayload>(String("pair"), std::move(first),
                                                            c.second ? std::make_unique<TextureSlot>() : nullptr);
        EXPECT_EQ(payload->payloadKind(), ResourcePayloadKind::kTexturePair);
        // Installed later, the registry is still taken care of: the destructor's removal finds nothing.
        installLoadedTextureRegistry(&registry);
        const std::vector<TextureSlot*> found = registry.find(String("pair"));
        ASSERT_EQ(found.size(), c.listed);
        if (c.listed > 0) {
            EXPECT_EQ(found[0], firstSlot);
        }
        if (c.listed > 1) {
            EXPECT_EQ(found[1], payload->second());
        }
        EXPECT_TRUE(registry.find(String("other")).empty());
        payload.reset();
        EXPECT_EQ(registry.count(), 0u);
    }
    // A destroyed registry leaves the install.
    EXPECT_EQ(loadedTextureRegistry(), nullptr);
}

// Slots are found in the order they were loaded, so index 0 is the plain load and index 1 the one
// with #repeat. Two loads of one file give two listings, and each ends with its own payload.
TEST_F(TextureResourcesTest, EveryLoadedTextureIsListedUnderItsFileWhileItsPayloadLives) {
    installImageTextureLoader();
    ASSERT_TRUE(writePngFile(dir_.file("listed.png"), 4, 4, 3, std::vector<uint8_t>(48, 90)));
    const String file(dir_.file("listed.png").c_str());
    LoadedTextureRegistry registry;
    installLoadedTextureRegistry(&registry);
    {
        // Loaded twice, once with options in the name: both are listed under the file, without the options.
        auto plain = loadTextureResource(dir_.file("listed.png"));
        auto repeated = TextureResource::loadContents(String((dir_.file("listed.png") + "#repeat").c_str()), {});
        ASSERT_NE(plain, nullptr);
        const std::vector<TextureSlot*> found = registry.find(file);
        ASSERT_EQ(found.size(), 2u);
        EXPECT_EQ(found[0], plain->slot());
        EXPECT_EQ(found[1], repeated->slot());
        // A slot handed over leaves the list with its payload's listing; the rest stays.
        std::unique_ptr<TextureSlot> taken = repeated->releaseSlot();
        EXPECT_EQ(registry.find(file).size(), 1u);
        repeated.reset();
        EXPECT_EQ(registry.count(), 1u);
        // Since releaseSlot() the test owns this slot, and the payload that is gone no longer
        // looks after it, so the test destroys it while the device is still up.
        taken->destroy();
    }
    EXPECT_EQ(registry.count(), 0u);
    installLoadedTextureRegistry(nullptr);
    setTextureFileLoader(nullptr);
}

// A pair file holds the paths of one or two images, one on each line. Its ending is matched
// without regard to letter case, as one.TEXPAIR shows, and a file with three names or none fails
// to load.
TEST_F(TextureResourcesTest, TexturePairFilesLoadBothTexturesUnderTheirPath) {
    installImageTextureLoader();
    ASSERT_TRUE(writePngFile(dir_.file("colour.png"), 4, 4, 3, std::vector<uint8_t>(48, 90)));
    ASSERT_TRUE(writePngFile(dir_.file("mask.png"), 2, 2, 1, std::vector<uint8_t>(4, 255)));
    const std::string colour = dir_.file("colour.png");
    const std::string mask = dir_.file("mask.png");
    struct Case {
        const char* file;
        std::string text;
        int secondWidth; // -1: no second texture; 0: the load fails
    };
    const Case cases[] = {
        {"both.texpair", colour + "\n" + mask + "\n", 2},
        {"one.TEXPAIR", colour + "\n", -1},
        {"three.texpair", colour + "\n" + mask + "\n" + mask + "\n", 0},
        {"empty.texpair", "", 0},
    };
    LoadedTextureRegistry registry;
    installLoadedTextureRegistry(&registry);
    for (const Case& c : cases) {
        const std::string path = dir_.file(c.file);
        ASSERT_TRUE(test::writeFile(path, c.text));
        auto entry = ResourceFactory::instance().createEntry(ResourcePathRecord(path));
        ASSERT_NE(entry, nullptr) << c.file;
        EXPECT_EQ(entry->resourceKind(), ResourceLoaderKind::kTexturePair);
        const String failure = entry->complete();
        EXPECT_EQ(failure.isEmpty(), c.secondWidth != 0) << c.file;
        const auto* pair = dynamic_cast<const TexturePairPayload*>(entry->payload().get());
        ASSERT_NE(pair, nullptr) << c.file;
        if (c.secondWidth == 0) { // a failed file keeps a pair of no textures under its path
            EXPECT_TRUE(entry->hasFailed());
            EXPECT_EQ(pair->first(), nullptr);
            EXPECT_EQ(pair->second(), nullptr);
            EXPECT_EQ(pair->name(), String(path.c_str()));
            continue;
        }
        ASSERT_NE(pair->first(), nullptr);
        // Width 4 is the colour image and width 2 the mask, so these checks also show that the
        // first line of the file becomes the first texture.
        EXPECT_EQ(pair->first()->width, 4);
        EXPECT_EQ(pair->second() != nullptr ? pair->second()->width : -1, c.secondWidth) << c.file;
        // The slots are listed under the path of the pair file, not under the images they were
        // read from.
        EXPECT_EQ(registry.find(String(path.c_str())).size(), c.secondWidth > 0 ? 2u : 1u) << c.file;
        // Dropping the entry ends the payload and with it the listings. The pointer pair refers to
        // that payload, so it must not be used after this step.
        entry.reset();
        EXPECT_EQ(registry.count(), 0u) << c.file;
    }
    installLoadedTextureRegistry(nullptr);
    setTextureFileLoader(nullptr);
}

} // namespace
} // namespace ql
