#include <gtest/gtest.h>

#include "assets/AssetDatabaseResolver.h"

namespace ql {
namespace {

TEST(AssetDatabaseResolverTest, PathTextsResolveToIdsAndBack) {
    registerBuiltInAssetKinds();
    AssetDatabase db;
    std::shared_ptr<AssetNode> tex = db.root()->createPath("folder/tex");
    const AssetId id = derivedAssetId(assetkinds::textureAsset().nameHash, "folder/tex.png");
    tex->setMeta(newAssetMeta(assetkinds::textureAsset(), id));
    db.root()->createPath("folder/plain"); // a node without meta
    AssetDatabaseResolver resolver(db);
    struct Case {
        const char* text;
        bool found;
    };
    const Case cases[] = {{"folder/tex", true},        {"folder/tex.png", true}, {"folder/tex.png#frame", true},
                          {"content:folder/tex", true}, {"folder/plain", false},  {"folder/other.png", false},
                          {"", false},                  {"folder.d/tex", false}};
    for (const Case& c : cases) {
        const AssetIdRef ref = resolver.refFromPath(c.text);
        EXPECT_EQ(!ref.isNull(), c.found) << c.text;
        if (c.found) {
            EXPECT_EQ(ref.id, id.bytes) << c.text;
            EXPECT_EQ(ref.name, "folder/tex") << c.text;
        }
    }
    AssetIdRef ref;
    ref.id = id.bytes;
    EXPECT_EQ(std::string(resolver.resolvedPath(ref).view()), "folder/tex");
    EXPECT_EQ(resolver.assetType(ref), static_cast<int32_t>(assetkinds::textureAsset().nameHash));
    // Moving the asset keeps the reference: it resolves to the new path.
    db.moveNode("folder/tex", "moved/tex", 0);
    EXPECT_EQ(resolver.assetName(ref), "moved/tex");
    ref.id[15] ^= 1;
    EXPECT_EQ(resolver.assetType(ref), -1);
    EXPECT_TRUE(resolver.assetName(ref).empty());
}

TEST(AssetDatabaseResolverTest, RestrictionsOnPathsAndKinds) {
    registerBuiltInAssetKinds();
    struct PathCase {
        std::vector<std::string> prefixes;
        const char* path;
        bool accepted;
    };
    const PathCase paths[] = {{{}, "any/thing", true},        {{"a/", ""}, "b/a/", true}, {{"a/"}, "a/b", true},
                              {{"a/"}, "b/a/", false},        {{"a/long/"}, "a/", false}};
    for (const PathCase& c : paths) {
        EXPECT_EQ(acceptsAssetPath(c.prefixes, c.path), c.accepted) << c.path;
    }
    EXPECT_TRUE(acceptsAssetKind({}, assetkinds::clipAsset()));
    EXPECT_TRUE(acceptsAssetKind({&assetkinds::fileAsset()}, assetkinds::textureAsset()));
    EXPECT_FALSE(acceptsAssetKind({&assetkinds::textureAsset()}, assetkinds::fileAsset()));
    EXPECT_FALSE(acceptsAssetKind({&assetkinds::textureAsset()}, AssetType::empty()));
}

} // namespace
} // namespace ql
