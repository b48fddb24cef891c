#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "assets/AssetDatabase.h"
#include "assets/AssetKinds.h"
#include "assets/GeneratedImage.h"

namespace ql {
namespace {

// ui/star (icon), ui/deep/more/star (icon), ui/deep/star (style), fx/star (icon, no object).
class AssetQueries : public ::testing::Test {
protected:
    void SetUp() override {
        registerBuiltInAssetKinds();
        shallow = db.createTyped("ui/star", assetkinds::inlineIcon());
        deeper = db.createTyped("ui/deep/more/star", assetkinds::inlineIcon());
        style = db.createTyped("ui/deep/star", assetkinds::textStyle());
        bare = db.root()->createPath("fx/star");
        bare->setMeta(newAssetMeta(assetkinds::inlineIcon(), derivedAssetId(assetkinds::inlineIcon().nameHash, "fx/star")));
    }
    AssetDatabase db;
    std::shared_ptr<AssetNode> shallow, deeper, style, bare;
};

TEST_F(AssetQueries, ByNameAndByKind) {
    EXPECT_EQ(db.root()->findChild("ui")->findByName(assetkinds::inlineIcon(), "star"), shallow)
        << "the named child of a level comes before the levels below";
    EXPECT_EQ(db.findPath("ui/deep")->findByName(assetkinds::inlineIcon(), "star"), deeper)
        << "a named child of the wrong kind is passed over";
    EXPECT_EQ(db.findPath("ui/deep")->findByName(assetkinds::textStyle(), "star"), style);
    EXPECT_EQ(db.findByName(assetkinds::inlineIcon(), ""), nullptr);
    EXPECT_EQ(shallow->findByName(assetkinds::inlineIcon(), "star"), nullptr) << "the node itself is no candidate";
    EXPECT_EQ(db.objectByName(assetkinds::textStyle(), "star"), style->object().get());
    EXPECT_NE(db.metaByName(assetkinds::textStyle(), "star"), nullptr);

    EXPECT_EQ(db.allByName(assetkinds::inlineIcon(), "star"), (std::set<std::shared_ptr<AssetNode>>{shallow, deeper, bare}));
    EXPECT_TRUE(db.allByName(assetkinds::inlineIcon(), "").empty());
    EXPECT_EQ(db.objectsByName(assetkinds::inlineIcon(), "star"),
              (std::set<AssetObject*>{shallow->object().get(), deeper->object().get()}))
        << "only nodes that hold objects";
    EXPECT_EQ(db.objectsOfKind(assetkinds::textStyle()), std::set<AssetObject*>{style->object().get()});

    EXPECT_EQ(db.metaAtPath("ui/deep/star"), style->meta().get());
    EXPECT_EQ(db.objectAtPath("ui/deep/star"), style->object().get());
    EXPECT_EQ(db.objectAtPath("ui/none"), nullptr);
    EXPECT_EQ(db.metaTyped("ui/deep/star", assetkinds::inlineIcon()), nullptr);
}

TEST_F(AssetQueries, ChildrenInsertedAndRemovedDerivedEntries) {
    const auto& none = db.root()->childRef("missing");
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(&db.root()->childRef("other"), &none) << "one shared empty pointer";
    EXPECT_EQ(db.root()->childRef("ui"), db.root()->findChild("ui"));

    auto moved = std::make_shared<AssetNode>("glow", nullptr);
    EXPECT_EQ(db.root()->insertPath("fx/new/anything", moved, 0), moved);
    EXPECT_EQ(db.findPath("fx/new/glow"), moved) << "the child keeps its own name";

    shallow->addDerived(deeper);
    shallow->addDerived(style);
    {
        auto gone = std::make_shared<AssetNode>("gone", nullptr);
        shallow->addDerived(gone);
    }
    shallow->removeDerived(nullptr); // the expired entry
    EXPECT_EQ(shallow->derivedNodes(), (std::vector<std::shared_ptr<AssetNode>>{deeper, style}));
    shallow->removeDerived(deeper);
    EXPECT_EQ(shallow->derivedNodes(), std::vector<std::shared_ptr<AssetNode>>{style});
}

TEST_F(AssetQueries, FindOrCreateTypedMatchesTheExactKindOnly) {
    EXPECT_EQ(db.findOrCreateTyped("ui/star", assetkinds::inlineIcon()), shallow);
    const auto made = db.findOrCreateTyped("ui/icons/new", assetkinds::textStyle());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->kind().nameHash, assetkinds::textStyle().nameHash);
    EXPECT_NE(dynamic_cast<TextStyleAsset*>(made->object().get()), nullptr);
}

TEST_F(AssetQueries, WholeTreeListsAndIntIds) {
    const auto nodes = db.allNodes();
    ASSERT_FALSE(nodes.empty());
    EXPECT_EQ(nodes.front(), db.root());
    EXPECT_EQ(nodes.size(), 9u); // root, ui, ui/star, deep, more, more/star, deep/star, fx, fx/star

    deeper->hasSubAssets = true;
    GeneratedImageComponent image(nullptr);
    ASSERT_TRUE(image.attach(style));
    const std::vector<int32_t> ids = db.assetIntIds();
    EXPECT_EQ(ids, (std::vector<int32_t>{shallow->meta()->idHash, style->meta()->idHash, bare->meta()->idHash}))
        << "no folders, no collections, no generated images";
}

TEST_F(AssetQueries, ReferenceResolverMapsNamesThroughMetaSettings) {
    EXPECT_EQ(AssetReferenceResolver::fromPath(db, "ui/none"), nullptr);
    style->meta()->settings = "{\"references\":[{\"name\":\"icon\",\"id\":\"" + formatAssetId(derivedAssetId(1, "gone")) +
                              "\"},{\"name\":\"other\"},{\"name\":\"icon\",\"id\":\"" +
                              formatAssetId(deeper->meta()->id) + "\"},5]}";
    const auto resolver = AssetReferenceResolver::fromPath(db, "ui/deep/star");
    ASSERT_NE(resolver, nullptr);
    EXPECT_EQ(resolver->resolve("icon"), deeper) << "an unregistered id is skipped";
    EXPECT_EQ(resolver->resolve("other"), nullptr);
    EXPECT_EQ(resolver->resolve("nothing"), nullptr);
    EXPECT_EQ(resolver->names(), (std::vector<std::string>{"icon", "other", "icon"}));
    // Distinct targets in tree-path order, each once however often it is named.
    style->meta()->settings = "{\"references\":[{\"name\":\"b\",\"id\":\"" + formatAssetId(shallow->meta()->id) +
                              "\"},{\"name\":\"a\",\"id\":\"" + formatAssetId(deeper->meta()->id) +
                              "\"},{\"name\":\"c\",\"id\":\"" + formatAssetId(bare->meta()->id) +
                              "\"},{\"name\":\"b\",\"id\":\"" + formatAssetId(shallow->meta()->id) + "\"}]}";
    const AssetIdRefList targets = resolver->resolvedTargets();
    ASSERT_EQ(targets.count(), 3);
    EXPECT_EQ(targets.items[0].id, bare->meta()->id.bytes);    // fx/star
    EXPECT_EQ(targets.items[1].id, deeper->meta()->id.bytes);  // ui/deep/more/star
    EXPECT_EQ(targets.items[2].id, shallow->meta()->id.bytes); // ui/star
    style->meta()->settings = "not json";
    EXPECT_EQ(resolver->resolve("icon"), nullptr);
}

} // namespace
} // namespace ql
