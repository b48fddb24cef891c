#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "assets/AssetDatabase.h"
#include "assets/AssetKinds.h"
#include "assets/GeneratedImage.h"
#include "assets/ParticleAssetLookup.h"
#include "effects/EffectDefinition.h"
#include "effects/NamedRef.h"

namespace ql {
namespace {

struct InstalledParticleAssets {
    explicit InstalledParticleAssets(ParticleAssetRegistry* registry) : previous(particleAssetRegistry()) {
        setParticleAssetRegistry(registry);
    }
    ~InstalledParticleAssets() { setParticleAssetRegistry(previous); }
    ParticleAssetRegistry* previous;
};

// A reference-list effect over a real database: an image file gives a new handle of its name, a published
// image asset its own handle (the same one for every instance), other kinds and unknown paths nothing.
TEST(ParticleAssetLookupTest, ReferencesResolveThroughTheDatabaseByKind) {
    registerBuiltInAssetKinds();
    AssetDatabase db;
    auto dust = db.createTyped("fx/dust", assetkinds::textureAsset());
    auto walk = db.createTyped("anim/walk", assetkinds::clipAsset());
    GeneratedImageComponent image(nullptr);
    ASSERT_TRUE(image.attach(walk));
    const std::string imagePath = image.childNode()->path();
    AssetDatabaseParticleAssets assets(db);
    InstalledParticleAssets installed(&assets);

    RefListEffectDefinition definition;
    for (const std::string& path : {std::string("fx/dust"), std::string("anim/walk"), imagePath,
                                    std::string("fx/none"), std::string()}) {
        definition.assets.refs.emplace_back(String(path.c_str()));
    }
    auto first = definition.createInstance();
    auto second = definition.createInstance();
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->resources.size(), 2u) << "the clip, the unknown path and the unset reference are skipped";
    EXPECT_EQ(first->resources[0]->source, dust->object()->name());
    EXPECT_NE(first->resources[0], second->resources[0]) << "each instance its own texture-source handle";
    EXPECT_EQ(first->resources[1], image.childNode()->object()->particleTexture());
    EXPECT_EQ(first->resources[1], second->resources[1]) << "the image asset's handle, shared";
    EXPECT_EQ(first->resources[1]->source, image.childNode()->object()->name());
}

// By id: the view carries the kind's chain up to its root; an unknown or null id, and any id once the
// database is gone, resolve to nothing.
TEST(ParticleAssetLookupTest, IdsResolveToTheAssetsTypeChainWhileTheDatabaseLives) {
    registerBuiltInAssetKinds();
    auto db = std::make_unique<AssetDatabase>();
    auto dust = db->createTyped("fx/dust", assetkinds::textureAsset());
    AssetDatabaseParticleAssets assets(*db);
    AssetIdRef reference;
    reference.id = dust->meta()->id.bytes;
    ParticleAssetView view;
    ASSERT_TRUE(assets.resolve(reference, view));
    ASSERT_GE(view.typeChain.size(), 2u);
    EXPECT_EQ(view.typeChain[0], assetkinds::textureAsset().nameHash);
    EXPECT_EQ(view.typeChain[1], assetkinds::fileAsset().nameHash); // an image file is a file asset
    EXPECT_EQ(view.heldTexture, nullptr);
    EXPECT_NE(particleTextureOf(view, assets.textureSourceType(), assets.imageAssetType()), nullptr);

    AssetIdRef unknown;
    unknown.id[0] = 0x5a;
    EXPECT_FALSE(assets.resolve(unknown, view));
    EXPECT_FALSE(assets.resolve(AssetIdRef{}, view));
    db.reset();
    EXPECT_FALSE(assets.resolve(reference, view));
    EXPECT_FALSE(assets.resolve(NamedRef(String("fx/dust")), view));
}

} // namespace
} // namespace ql
