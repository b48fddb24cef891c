/*
 * These tests check the built-in asset kinds from three sides: the registry that maps names, kinds
 * and extensions, the importers that attach objects to nodes, and a generated image published as a
 * child node. Each test starts from the fixture's registration and then compares descriptors by
 * address, since a kind's identity is its descriptor object. File-backed objects are asked for
 * their resources through a batch that only notes paths, so nothing is read from disk. The
 * generated image test follows one child through attach, texture change, id renewal and detach,
 * each step building on the state the one before it left.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "assets/AssetKinds.h"
#include "assets/GeneratedImage.h"
#include "assets/GraphAssets.h"
#include "assets/TextureFileAsset.h"
#include "reflection/ResourceLoadQueue.h"
#include "render/device/GpuResource.h"

namespace ql {
namespace {

// Both entry points end up in one list, so a test sees the requested paths in order whichever
// overload an asset calls. The numeric and flag arguments are dropped.
class PathBatch : public ResourceLoadQueue {
public:
    std::vector<std::string> paths;
    void add(const char* path, int32_t, int32_t, int32_t, int32_t, bool) override { paths.emplace_back(path); }
    void addPath(const String& path, int32_t, int32_t, int32_t, int32_t, bool) override {
        paths.emplace_back(path.view());
    }
};

class RegisteredKinds : public ::testing::Test {
protected:
    // Runs before each test, so in one process the registration is repeated and has to tolerate
    // that.
    void SetUp() override { registerBuiltInAssetKinds(); }
};

// The two plain-file kinds share one name: the registry keeps the first descriptor, the later factory.
TEST_F(RegisteredKinds, PlainFileKindsShareOneNameAndOneImporterClass) {
    const AssetTypeRegistry& registry = AssetTypeRegistry::instance();
    const AssetType& found = registry.findTypeByName("PlainFileAsset");
    // Compares addresses: two descriptors carry this name, and equal text would not tell which one
    // the lookup returned.
    EXPECT_EQ(&found, &assetkinds::plainFile());
    EXPECT_EQ(found.secondName, "PlainFile");
    const auto made = registry.createObject(assetkinds::plainFile());
    ASSERT_NE(made, nullptr);
    // The object reports its own kind, and its second name differs from the "PlainFile" of the
    // descriptor passed in, which shows whose factory ran.
    EXPECT_EQ(made->kind().secondName, "PlainFileAsset") << "made by the second kind's factory";

    const auto plain = registry.importerForType(assetkinds::plainFile());
    const auto bank = registry.importerForType(assetkinds::soundBank());
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(bank, nullptr);
    EXPECT_NE(plain, bank) << "two instances of one importer class";
    // The importer found for the sound bank kind still names the plain-file descriptor as its
    // type, so type() cannot tell the two instances apart; only their addresses and extensions do.
    EXPECT_EQ(&bank->type(), &assetkinds::plainFile());
    EXPECT_EQ(registry.importerForExtension(".wav"), plain);
    EXPECT_EQ(registry.importerForExtension(kSoundBankExtension), bank);

    // Abstract kinds have no factory.
    for (const AssetType* kind : {&assetkinds::graphAsset(), &assetkinds::imageAsset(), &assetkinds::generatedImage()}) {
        EXPECT_EQ(registry.createObject(*kind), nullptr) << kind->name;
        // A null object must not be mistaken for an unknown kind: the name lookup still succeeds
        // for all three.
        EXPECT_FALSE(registry.findTypeByName(kind->name.c_str()).isEmpty()) << kind->name;
    }
    EXPECT_TRUE(assetkinds::generatedImage().isKindOf(assetkinds::fileAsset()));
    // Two accessors return one and the same descriptor, so the isKindOf check below is also a
    // check against the graph kind.
    EXPECT_EQ(&assetkinds::linkableAsset(), &assetkinds::graphAsset());
    EXPECT_TRUE(assetkinds::gpuGraphAsset().isKindOf(assetkinds::linkableAsset()));
}

TEST_F(RegisteredKinds, PlainFileObjectKindFollowsTheExactExtension) {
    struct Case {
        const char* path;
        bool bank;
    };
    // The match is on the final extension, whole and case-sensitive. A dot in a folder name
    // ("a.bank/ui") does not count, a file named just ".bank" does, and an empty path falls to the
    // other kind.
    const Case cases[] = {{"sounds/ui.bank", true},  {"sounds/ui", false},       {"sounds/ui.banks", false},
                          {"sounds/ui.ban", false},  {"sounds/ui.BANK", false},  {"a.bank/ui", false},
                          {".bank", true},           {"", false}};
    for (const Case& c : cases) {
        const AssetType& kind = PlainFileImporter::objectKindFor(c.path);
        EXPECT_EQ(&kind == &assetkinds::soundBank(), c.bank) << c.path;
    }
}

TEST_F(RegisteredKinds, ImportersAttachObjectsHoldingTheFilePath) {
    AssetDatabase db;
    auto node = db.root()->createPath("sounds/click");
    node->setFilePath("file://content/sounds/click.wav");
    // The meta data gives the node its kind and id before the importer runs.
    node->setMeta(newAssetMeta(assetkinds::plainFile(), derivedAssetId(assetkinds::plainFile().nameHash, "x")));
    PlainFileImporter importer;
    importer.import(*node);
    EXPECT_FALSE(node->needsLoad);
    auto first = std::dynamic_pointer_cast<PlainFileAsset>(node->object());
    ASSERT_NE(first, nullptr);
    // The object keeps the path exactly as the node holds it, scheme included; the scheme goes
    // only when the path is queued, as the batch below shows.
    EXPECT_EQ(first->filePath(), "file://content/sounds/click.wav");
    PathBatch batch;
    EXPECT_TRUE(first->queueResources(batch));
    EXPECT_EQ(batch.paths, std::vector<std::string>{"content/sounds/click.wav"}) << "scheme dropped";

    // The test must give up its own shared pointer before the second import, or the old object
    // would stay alive and expired() would be false whatever the importer did.
    std::weak_ptr<AssetObject> old = first;
    first.reset();
    importer.import(*node); // a second import replaces the object
    EXPECT_TRUE(old.expired());
    EXPECT_NE(node->object(), nullptr);

    // The raw kind attaches its own object and always queues its file; without a path it queues nothing.
    auto raw = db.root()->createPath("fonts/page");
    raw->setFilePath("content/fonts/debug.pgm");
    // This node has a file path but no meta data set, and the importer still attaches an object.
    RawFileImporter().import(*raw);
    ASSERT_NE(dynamic_cast<RawFileAsset*>(raw->object().get()), nullptr);
    PathBatch rawBatch;
    EXPECT_TRUE(raw->object()->queueResources(rawBatch));
    EXPECT_EQ(rawBatch.paths, std::vector<std::string>{"content/fonts/debug.pgm"});
    RawFileAsset detached;
    EXPECT_FALSE(detached.queueResources(rawBatch));
}

// A source whose texture the test replaces.
class SwappableSource : public ImageSource {
public:
    float width() const override { return 4.0f; }
    bool isStill() const override { return true; }
    int32_t frameCount() const override { return 0; }
    // Reads the member on every call, so a texture assigned between two calls shows up in the next
    // frame. Until a test assigns one, the frame's texture is null.
    ImageFrame frameAt(float time) override {
        ImageFrame frame;
        frame.texture = texture;
        frame.time = time;
        return frame;
    }
    std::shared_ptr<GpuTexture> texture;
};

// Builds a 4 x 4 texture from its description alone, with no device. Each call returns a new
// object, so two results differ by pointer though their descriptions are equal.
std::shared_ptr<GpuTexture> fakeTexture() {
    TextureDesc desc;
    desc.width = 4;
    desc.height = 4;
    return std::make_shared<GpuTexture>(desc);
}

TEST_F(RegisteredKinds, GeneratedImagesTakeTheFirstFreeNumberedNameAndLeaveNoStaleId) {
    AssetDatabase db;
    auto owner = db.root()->createPath("graphs/glow");
    owner->setMeta(newAssetMeta(assetkinds::gpuGraphAsset(), derivedAssetId(1, "graphs/glow")));
    // With 0, 1 and 2 occupied the search has to pass three names and settle on "image3".
    for (const char* taken : {"image0", "image1", "image2"}) owner->createPath(taken);

    auto source = std::make_shared<SwappableSource>();
    GeneratedImageComponent image(source);
    ASSERT_TRUE(image.attach(owner));
    ASSERT_NE(image.childNode(), nullptr);
    EXPECT_EQ(image.childNode()->name(), "image3");
    EXPECT_TRUE(image.childNode()->isGenerated);
    EXPECT_TRUE(image.childNode()->isOfKind(assetkinds::generatedImage()));
    const AssetId first = image.id;
    AssetId led;
    // Hashes no content, so this id serves only for its first four bytes, which depend on the
    // kind; the remaining bytes are not compared.
    led = assetIdFromBytes(assetkinds::generatedImage().nameHash, nullptr, 0);
    EXPECT_TRUE(std::equal(first.bytes.begin(), first.bytes.begin() + 4, led.bytes.begin())) << "kind hash leads";
    EXPECT_EQ(db.findById(first), image.childNode().get());

    // The resource follows the source's texture: a new texture is a new generation of the same resource.
    AssetObject* object = image.childNode()->object().get();
    source->texture = fakeTexture();
    auto resource = std::dynamic_pointer_cast<TextureAssetResource>(object->resource());
    ASSERT_NE(resource, nullptr);
    EXPECT_EQ(resource->texture, source->texture);
    // Noted before the swap, because the resource is shared and updated in place: reading it later
    // through the same pointer gives the new value.
    const int generation = resource->generation;
    source->texture = fakeTexture();
    // Asking for the resource again comes before the generation check, so the object can notice
    // the swapped texture.
    EXPECT_EQ(object->resource(), resource);
    EXPECT_EQ(resource->generation, generation + 1);

    // Renewal moves the database entry: the old id finds nothing and the new one finds a node.
    image.renewId();
    EXPECT_NE(image.id, first);
    const AssetId imageLed = assetIdFromBytes(assetkinds::imageAsset().nameHash, nullptr, 0);
    EXPECT_TRUE(std::equal(image.id.bytes.begin(), image.id.bytes.begin() + 4, imageLed.bytes.begin()))
        << "a renewed id is led by the image kind";
    EXPECT_EQ(db.findById(first), nullptr) << "the old id must not point at a dropped node";
    ASSERT_NE(db.findById(image.id), nullptr);

    // Attaching to null withdraws the image: the child leaves its owner and the id leaves the
    // database. The component keeps its id value, which the lookup below relies on.
    image.attach(nullptr);
    EXPECT_EQ(owner->findChild("image3"), nullptr);
    EXPECT_EQ(db.findById(image.id), nullptr);

    // All ten numbered names taken: nothing is published.
    for (const char* taken : {"image3", "image4", "image5", "image6", "image7", "image8", "image9"})
        owner->createPath(taken);
    // image0 to image2 are still there from the start, and image3 was freed by the detach, so the
    // seven names just added complete the ten.
    GeneratedImageComponent crowded(source);
    EXPECT_FALSE(crowded.attach(owner));
    EXPECT_EQ(crowded.childNode(), nullptr);
}

} // namespace
} // namespace ql
