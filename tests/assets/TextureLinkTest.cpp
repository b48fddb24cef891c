/*
 * Follows a TextureLink while its target asset is loaded, reloaded, replaced and removed, and
 * checks that a stored link can be read back into another one. Changes to the target or to the
 * link's own settings show up in texture() and changeCount() after update(), whose result says
 * whether anything changed. The built-in asset kinds are registered before any asset is made, and
 * each link works on the database it was constructed with.
 */
#include <gtest/gtest.h>

#include "assets/TextureLink.h"

namespace ql {
namespace {

// Stands for an asset whose load state the test controls: a null loaded means not loaded yet.
// resource() hands out the current pointer on each call, so an assignment to loaded is there for
// the next update().
class FakeTextureAsset : public AssetObject {
public:
    FakeTextureAsset() : AssetObject(assetkinds::textureAsset()) {}
    std::shared_ptr<AssetResource> resource() override { return loaded; }
    std::shared_ptr<AssetResource> loaded;
};

TEST(TextureLinkTest, RefreshesWhileNullAndWhenGenerationChanges) {
    registerBuiltInAssetKinds();
    AssetDatabase db;
    auto node = db.root()->createPath("ui/icon");
    // The link is given only this id, so the same value must be in the node's meta for the link to
    // find its target.
    const AssetId id = derivedAssetId(assetkinds::textureAsset().nameHash, "ui/icon.png");
    node->setMeta(newAssetMeta(assetkinds::textureAsset(), id));
    auto object = std::make_shared<FakeTextureAsset>();
    node->setObject(object);

    TextureLink link(db);
    link.setLink(id);
    // The asset is not loaded yet: nothing published, but the link keeps looking.
    EXPECT_FALSE(link.update());
    EXPECT_EQ(link.texture(), nullptr);

    object->loaded = std::make_shared<AssetResource>();
    EXPECT_TRUE(link.update());
    EXPECT_EQ(link.texture(), object->loaded);
    const uint32_t changes = link.changeCount();
    // With nothing changed, update() must return false and leave the count alone, so users of the
    // count do not refresh for nothing.
    EXPECT_FALSE(link.update());
    EXPECT_EQ(link.changeCount(), changes);

    // The pointer stays the same here, so comparing pointers alone would miss the reload. The
    // generation number gives it away.
    object->loaded->generation = 3; // reloaded in place
    EXPECT_TRUE(link.update());
    EXPECT_EQ(link.generation(), 3);

    object->loaded = std::make_shared<AssetResource>(); // replaced
    EXPECT_TRUE(link.update());
    EXPECT_EQ(link.texture(), object->loaded);

    // A broken link drops the texture.
    db.root()->findPath("ui")->removeChild("icon", true);
    // The test still holds the asset object, so the loss comes from removing the node. The link is
    // invalid at once, and the next update() reports the change and publishes null.
    EXPECT_FALSE(link.isValid());
    EXPECT_TRUE(link.update());
    EXPECT_EQ(link.texture(), nullptr);
}

} // namespace
} // namespace ql

#include "json/JsonNode.h"
#include "json/JsonParser.h"
#include "reflection/JsonRecordReader.h"
#include "reflection/JsonRecordWriter.h"
#include "reflection/ResourceLoadQueue.h"

namespace ql {
namespace {

struct CountingQueue : ResourceLoadQueue {
    int count = 0;
    void add(const char*, int32_t, int32_t, int32_t, int32_t, bool) override { ++count; }
    void addPath(const String&, int32_t, int32_t, int32_t, int32_t, bool) override { ++count; }
};

TEST(TextureLinkTest, StoredLinkAndOverrideApplyAtTheNextUpdate) {
    registerBuiltInAssetKinds();
    AssetDatabase db;
    std::shared_ptr<FakeTextureAsset> objects[2];
    AssetId ids[2];
    for (int i = 0; i < 2; ++i) {
        const std::string path = "ui/tex" + std::to_string(i);
        auto node = db.root()->createPath(path);
        ids[i] = derivedAssetId(assetkinds::textureAsset().nameHash, path);
        node->setMeta(newAssetMeta(assetkinds::textureAsset(), ids[i]));
        node->setFilePath(path + ".png");
        objects[i] = std::make_shared<FakeTextureAsset>();
        objects[i]->loaded = std::make_shared<AssetResource>();
        // These values differ from the override's settings below, so each check can tell which of
        // the two it sees.
        objects[i]->loaded->config = {5, 6, 7, 8, 9, 10, 11, 0x301};
        node->setObject(objects[i]);
    }
    TextureLink source(db);
    source.setLink(ids[1]);
    source.overrideEnabled = true;
    source.settings = {1, 2, 3, 4, 0, 0, 0, 1};
    JsonObject root;
    {
        // The inner scope ends the writer before root is read.
        JsonRecordWriter writer(&root);
        source.visitFields(writer);
    }

    TextureLink link(db);
    // The link first gets a working target without an override, so the later read has to replace
    // live state instead of filling an empty link.
    link.setLink(ids[0]);
    link.validate();
    EXPECT_FALSE(link.hasError());
    EXPECT_TRUE(link.update());
    EXPECT_EQ(link.texture(), objects[0]->loaded);
    // Without an override the texture's own configuration is taken over. The last word keeps only
    // low bits: 0x301 arrives as 1.
    EXPECT_EQ(link.textureConfig, (std::array<uint32_t, 8>{5, 6, 7, 8, 9, 10, 11, 1}));
    const uint32_t changes = link.changeCount();

    JsonRecordReader reader(&root);
    // visitFields serves both directions, so the same call that stored the fields with a writer
    // now fills them from a reader.
    link.visitFields(reader);
    EXPECT_EQ(link.link(), ids[1]);
    EXPECT_TRUE(link.overrideEnabled);
    EXPECT_EQ(link.settings, source.settings);
    EXPECT_TRUE(link.update());
    // A new target and a newly enabled override arrive together, yet they count as a single
    // change.
    EXPECT_EQ(link.changeCount(), changes + 1);
    EXPECT_EQ(link.texture(), objects[1]->loaded);
    EXPECT_EQ(objects[1]->loaded->config, source.settings); // the override reached the texture

    CountingQueue queue;
    EXPECT_FALSE(link.queueResources(queue)); // the fake object queues nothing itself
    std::vector<AssetId> refs;
    link.listReferences(refs);
    EXPECT_EQ(refs, std::vector<AssetId>{ids[1]});
    // No node carries this id, so validate() has to set the error.
    link.setLink(derivedAssetId(1, "gone"));
    link.validate();
    EXPECT_TRUE(link.hasError());
    EXPECT_FALSE(link.queueResources(queue));
}

} // namespace
} // namespace ql
