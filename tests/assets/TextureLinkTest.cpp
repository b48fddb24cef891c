#include <gtest/gtest.h>

#include "assets/TextureLink.h"

namespace ql {
namespace {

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
    EXPECT_FALSE(link.update());
    EXPECT_EQ(link.changeCount(), changes);

    object->loaded->generation = 3; // reloaded in place
    EXPECT_TRUE(link.update());
    EXPECT_EQ(link.generation(), 3);

    object->loaded = std::make_shared<AssetResource>(); // replaced
    EXPECT_TRUE(link.update());
    EXPECT_EQ(link.texture(), object->loaded);

    // A broken link drops the texture.
    db.root()->findPath("ui")->removeChild("icon", true);
    EXPECT_FALSE(link.isValid());
    EXPECT_TRUE(link.update());
    EXPECT_EQ(link.texture(), nullptr);
}

} // namespace
} // namespace ql
