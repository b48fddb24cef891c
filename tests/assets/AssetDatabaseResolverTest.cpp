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

TEST(AssetDatabaseResolverTest, ReferencesAgainstNodes) {
    registerBuiltInAssetKinds();
    AssetDatabase db;
    std::shared_ptr<AssetNode> tex = db.root()->createPath("folder/tex");
    const AssetId texId = derivedAssetId(assetkinds::textureAsset().nameHash, "folder/tex.png");
    tex->setMeta(newAssetMeta(assetkinds::textureAsset(), texId));
    std::shared_ptr<AssetNode> clip = db.root()->createPath("ui/main");
    clip->setMeta(newAssetMeta(assetkinds::clipAsset(), derivedAssetId(assetkinds::clipAsset().nameHash, "ui/main")));
    std::shared_ptr<AssetNode> plain = db.root()->createPath("folder/plain"); // no meta

    // Kinds by name hash (a texture is a file asset), paths by prefix.
    const int32_t file = static_cast<int32_t>(assetkinds::fileAsset().nameHash);
    const int32_t texture = static_cast<int32_t>(assetkinds::textureAsset().nameHash);
    struct AcceptCase {
        std::vector<int32_t> kinds;
        std::vector<std::string> prefixes;
        const AssetNode* node;
        bool accepted;
    };
    const AcceptCase accepts[] = {
        {{}, {}, clip.get(), true},
        {{file}, {}, tex.get(), true},        // through the texture kind's parent
        {{texture}, {}, clip.get(), false},
        {{file}, {"folder/"}, tex.get(), true},
        {{file}, {"ui/"}, tex.get(), false},
        {{}, {"ui/", ""}, tex.get(), true},   // an empty prefix accepts every path
        {{texture}, {}, plain.get(), false},  // a node without a meta has no kind
    };
    for (const AcceptCase& c : accepts) {
        AssetIdRef ref;
        ref.allowedTypes = c.kinds;
        EXPECT_EQ(acceptsNode(ref, c.prefixes, *c.node), c.accepted) << c.node->path();
    }

    AssetIdRef fromNode;
    EXPECT_TRUE(setFromNode(fromNode, *tex));
    EXPECT_EQ(fromNode.id, texId.bytes);
    EXPECT_EQ(fromNode.name, "folder/tex");
    EXPECT_FALSE(setFromNode(fromNode, *plain));
    EXPECT_TRUE(fromNode.isNull());

    struct FieldCase {
        const char* text;
        bool found;
    };
    const FieldCase fields[] = {{"folder/tex", true},      {"folder/tex::frame 2", true}, {"folder/tex.png::x", true},
                                {"folder/tex.png", true},  {"", false},                   {"::folder/tex", false},
                                {"folder/plain", false},   {"folder/nowhere.png", false}, {"folder/tex:frame", false}};
    for (const FieldCase& c : fields) {
        const AssetIdRef ref = assetRefFromPathField(db, c.text);
        EXPECT_EQ(!ref.isNull(), c.found) << c.text;
        if (c.found) {
            EXPECT_EQ(ref.name, "folder/tex") << c.text;
        }
    }
}

TEST(AssetDatabaseResolverTest, ListsOfReferences) {
    registerBuiltInAssetKinds();
    AssetDatabase db;
    auto node = [&](const char* path) {
        std::shared_ptr<AssetNode> n = db.root()->createPath(path);
        n->setMeta(newAssetMeta(assetkinds::fileAsset(), derivedAssetId(assetkinds::fileAsset().nameHash, path)));
        return n;
    };
    const auto a = node("a"), b = node("b"), c = node("c"), d = node("d");
    std::shared_ptr<AssetNode> bare = db.root()->createPath("bare");
    // Owners are only handed on and compared here: any shared object stands in for one.
    auto holder = std::make_shared<int>(0);
    const std::shared_ptr<Asset> owner(holder, reinterpret_cast<Asset*>(holder.get()));
    AssetIdRefList list;
    list.owner = owner;
    list.tag = 9;
    addId(list, b->meta()->id);
    insertId(list, -5, a->meta()->id);  // clamped to the front
    insertId(list, 99, d->meta()->id);  // clamped to the end
    EXPECT_TRUE(insertNode(list, 2, *c));
    EXPECT_FALSE(insertNode(list, 0, *bare)) << "a node without a meta has no id";
    ASSERT_EQ(list.count(), 4);
    const std::shared_ptr<AssetNode> order[] = {a, b, c, d};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(indexOfNode(list, *order[i]), i);
        EXPECT_EQ(indexOfId(list, order[i]->meta()->id), i);
        EXPECT_EQ(list.items[static_cast<size_t>(i)].owner.lock(), owner) << "elements take the list's owner";
        EXPECT_EQ(list.items[static_cast<size_t>(i)].tag, 9);
    }
    AssetIdRef ref;
    setFromNode(ref, *c);
    EXPECT_EQ(indexOfRef(list, ref), 2);
    EXPECT_TRUE(containsRef(list, ref));
    ref.id[0] ^= 0x80; // ids compare on all their bytes
    EXPECT_FALSE(containsRef(list, ref));
    EXPECT_FALSE(containsNode(list, *bare));
    EXPECT_FALSE(containsId(list, AssetId{}));
    addId(list, b->meta()->id); // a list may hold an id twice: the first is found
    EXPECT_EQ(indexOfNode(list, *b), 1);
}

} // namespace
} // namespace ql
