/*
 * Checks lookups, edits and comparisons on a small asset tree. The fixture builds four nodes named
 * star at different depths, and each test asks the database or a node for them by name, kind, path
 * or id. Later tests add observers, a mounted source or JSON text and check what the tree reports
 * afterwards. Many results are compared as pointers, so a lookup has to give the very node that
 * was put in, not an equal one. The last test covers the path text helpers without a database.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "assets/AssetDatabase.h"
#include "assets/AssetKinds.h"
#include "assets/GeneratedImage.h"
#include "json/JsonNode.h"
#include "json/JsonParser.h"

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
        // createPath gives a plain node, so the meta is set by hand and no object is made. This
        // node separates the queries that list nodes from those that list objects.
        bare = db.root()->createPath("fx/star");
        bare->setMeta(newAssetMeta(assetkinds::inlineIcon(), derivedAssetId(assetkinds::inlineIcon().nameHash, "fx/star")));
    }
    AssetDatabase db;
    std::shared_ptr<AssetNode> shallow, deeper, style, bare;
};

TEST_F(AssetQueries, ByNameAndByKind) {
    EXPECT_EQ(db.root()->findChild("ui")->findByName(assetkinds::inlineIcon(), "star"), shallow)
        << "the named child of a level comes before the levels below";
    // The direct child ui/deep/star is a text style, so the search goes on down and ends at
    // ui/deep/more/star.
    EXPECT_EQ(db.findPath("ui/deep")->findByName(assetkinds::inlineIcon(), "star"), deeper)
        << "a named child of the wrong kind is passed over";
    EXPECT_EQ(db.findPath("ui/deep")->findByName(assetkinds::textStyle(), "star"), style);
    EXPECT_EQ(db.findByName(assetkinds::inlineIcon(), ""), nullptr);
    EXPECT_EQ(shallow->findByName(assetkinds::inlineIcon(), "star"), nullptr) << "the node itself is no candidate";
    EXPECT_EQ(db.objectByName(assetkinds::textStyle(), "star"), style->object().get());
    EXPECT_NE(db.metaByName(assetkinds::textStyle(), "star"), nullptr);

    // A std::set of pointers compares without regard to tree order, so this checks which nodes are
    // found and not their sequence.
    EXPECT_EQ(db.allByName(assetkinds::inlineIcon(), "star"), (std::set<std::shared_ptr<AssetNode>>{shallow, deeper, bare}));
    EXPECT_TRUE(db.allByName(assetkinds::inlineIcon(), "").empty());
    EXPECT_EQ(db.objectsByName(assetkinds::inlineIcon(), "star"),
              (std::set<AssetObject*>{shallow->object().get(), deeper->object().get()}))
        << "only nodes that hold objects";
    EXPECT_EQ(db.objectsOfKind(assetkinds::textStyle()), std::set<AssetObject*>{style->object().get()});

    EXPECT_EQ(db.metaAtPath("ui/deep/star"), style->meta().get());
    EXPECT_EQ(db.objectAtPath("ui/deep/star"), style->object().get());
    EXPECT_EQ(db.objectAtPath("ui/none"), nullptr);
    // A node does exist at this path, but its kind is textStyle, so asking for an icon there gives
    // null.
    EXPECT_EQ(db.metaTyped("ui/deep/star", assetkinds::inlineIcon()), nullptr);
}

TEST_F(AssetQueries, ChildrenInsertedAndRemovedDerivedEntries) {
    // childRef returns a reference, so a miss needs a pointer that outlives the call. Comparing
    // addresses shows that two different missing names give the same one.
    const auto& none = db.root()->childRef("missing");
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(&db.root()->childRef("other"), &none) << "one shared empty pointer";
    EXPECT_EQ(db.root()->childRef("ui"), db.root()->findChild("ui"));

    auto moved = std::make_shared<AssetNode>("glow", nullptr);
    // The last part of the path is only a place holder: fx/new is created as the parent, and the
    // node goes in as glow instead of anything.
    EXPECT_EQ(db.root()->insertPath("fx/new/anything", moved, 0), moved);
    EXPECT_EQ(db.findPath("fx/new/glow"), moved) << "the child keeps its own name";

    shallow->addDerived(deeper);
    shallow->addDerived(style);
    {
        // This block holds the only owning pointer to the node. The derived list does not keep it
        // alive, so after the block its entry points to nothing.
        auto gone = std::make_shared<AssetNode>("gone", nullptr);
        shallow->addDerived(gone);
    }
    shallow->removeDerived(nullptr); // the expired entry
    // The list keeps the order in which entries were added, with deeper before style, and dropping
    // the expired entry leaves the live ones alone.
    EXPECT_EQ(shallow->derivedNodes(), (std::vector<std::shared_ptr<AssetNode>>{deeper, style}));
    shallow->removeDerived(deeper);
    EXPECT_EQ(shallow->derivedNodes(), std::vector<std::shared_ptr<AssetNode>>{style});
}

TEST_F(AssetQueries, FindOrCreateTypedMatchesTheExactKindOnly) {
    EXPECT_EQ(db.findOrCreateTyped("ui/star", assetkinds::inlineIcon()), shallow);
    // Neither ui/icons nor the node exists yet, so this call makes the folder level on the way and
    // then a node with both a meta and an object of the kind.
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

    // Four nodes carry an id from SetUp. The flag makes deeper count as a collection, which takes
    // its id out of the list.
    deeper->hasSubAssets = true;
    GeneratedImageComponent image(nullptr);
    // The image is attached to style, yet the id of style itself must stay in the list.
    ASSERT_TRUE(image.attach(style));
    // The ids come in tree order: ui/star, then ui/deep/star, then fx/star. The vectors are
    // compared in order, so a different walk would fail here.
    const std::vector<int32_t> ids = db.assetIntIds();
    EXPECT_EQ(ids, (std::vector<int32_t>{shallow->meta()->idHash, style->meta()->idHash, bare->meta()->idHash}))
        << "no folders, no collections, no generated images";
}

TEST_F(AssetQueries, ReferenceResolverMapsNamesThroughMetaSettings) {
    EXPECT_EQ(AssetReferenceResolver::fromPath(db, "ui/none"), nullptr);
    // The first icon entry has an id no node is registered under, so resolving goes on to the
    // second one. The entry other has no id and resolves to null, and the bare 5 is no object and
    // adds no name.
    style->meta()->settings = "{\"references\":[{\"name\":\"icon\",\"id\":\"" + formatAssetId(derivedAssetId(1, "gone")) +
                              "\"},{\"name\":\"other\"},{\"name\":\"icon\",\"id\":\"" +
                              formatAssetId(deeper->meta()->id) + "\"},5]}";
    const auto resolver = AssetReferenceResolver::fromPath(db, "ui/deep/star");
    ASSERT_NE(resolver, nullptr);
    EXPECT_EQ(resolver->resolve("icon"), deeper) << "an unregistered id is skipped";
    EXPECT_EQ(resolver->resolve("other"), nullptr);
    EXPECT_EQ(resolver->resolve("nothing"), nullptr);
    // names lists the entries as written, so icon appears twice even though it resolves to one
    // node.
    EXPECT_EQ(resolver->names(), (std::vector<std::string>{"icon", "other", "icon"}));
    // Distinct targets in tree-path order, each once however often it is named.
    style->meta()->settings = "{\"references\":[{\"name\":\"b\",\"id\":\"" + formatAssetId(shallow->meta()->id) +
                              "\"},{\"name\":\"a\",\"id\":\"" + formatAssetId(deeper->meta()->id) +
                              "\"},{\"name\":\"c\",\"id\":\"" + formatAssetId(bare->meta()->id) +
                              "\"},{\"name\":\"b\",\"id\":\"" + formatAssetId(shallow->meta()->id) + "\"}]}";
    // The same resolver is used after the settings changed, so it must read them at each call and
    // not keep the first parse. The four entries name three nodes, and the order follows their
    // paths and not the names b, a, c.
    const AssetIdRefList targets = resolver->resolvedTargets();
    ASSERT_EQ(targets.count(), 3);
    EXPECT_EQ(targets.items[0].id, bare->meta()->id.bytes);    // fx/star
    EXPECT_EQ(targets.items[1].id, deeper->meta()->id.bytes);  // ui/deep/more/star
    EXPECT_EQ(targets.items[2].id, shallow->meta()->id.bytes); // ui/star
    // Text that cannot be parsed acts like settings without references: the lookup gives null.
    style->meta()->settings = "not json";
    EXPECT_EQ(resolver->resolve("icon"), nullptr);
}

// Stores the paths as text at the moment of the call, so the record shows where holder and child
// stood then. A child already has its full path when the observer hears of it.
struct RecordingObserver : AssetNodeObserver {
    void childAdded(const std::shared_ptr<AssetNode>& holder, const std::shared_ptr<AssetNode>& child) override {
        heard.emplace_back(holder->path(), child->path());
    }
    std::vector<std::pair<std::string, std::string>> heard;
};

TEST_F(AssetQueries, NearestObserverHearsOfEveryChildAddedBelowIt) {
    const auto ui = db.findPath("ui");
    const auto deep = db.findPath("ui/deep");
    RecordingObserver outer, inner;
    // Observers are handed over by address, so they have to stay alive for as long as nodes are
    // added below.
    ui->setObserver(&outer);
    deep->setObserver(&inner);
    // Two nodes are made here, so outer hears two calls, the upper one first.
    ui->createPath("new/leaf");
    // more exists since SetUp, so only x is new. inner hears one call, and outer hears nothing
    // because the walk upwards stops at the nearest observer.
    deep->createPath("more/x");
    db.root()->createPath("fx/other"); // outside both
    using Heard = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(outer.heard, (Heard{{"ui", "ui/new"}, {"ui", "ui/new/leaf"}}));
    EXPECT_EQ(inner.heard, (Heard{{"ui/deep", "ui/deep/more/x"}})) << "the nearer observer takes it";

    // The database hears of subtrees attached below its root: nodes registered while the subtree was
    // detached show in the lists by kind.
    EXPECT_EQ(db.nodesOfKind(assetkinds::inlineIcon())->size(), 3u);
    auto pack = std::make_shared<AssetNode>("pack", nullptr);
    auto icon = pack->createPath("icon");
    icon->setMeta(newAssetMeta(assetkinds::inlineIcon(), derivedAssetId(assetkinds::inlineIcon().nameHash, "pack/icon")));
    db.registerNode(*icon);
    db.root()->addChild(pack);
    // The three icons from SetUp and pack/icon. The last one was registered before pack had a
    // place in the tree, so attaching pack must bring it along.
    EXPECT_EQ(db.nodesOfKind(assetkinds::inlineIcon())->size(), 4u);
}

TEST_F(AssetQueries, SourceIsInheritedFromTheSourcesRoot) {
    // The folder does not exist on disk, and mounting and asking for the source work without it.
    const auto source = AssetSource::create(db, "/nonexistent/pack");
    source->mountAt("mods/pack");
    // This node is made after the mount and is never given a source itself, so source has to look
    // up through its parents to mods/pack.
    const auto below = db.findPath("mods/pack")->createPath("a/b");
    EXPECT_EQ(db.findPath("mods/pack")->source(), source);
    EXPECT_EQ(below->source(), source);
    // The mount path is cut from the front: mods/pack/a/b becomes a/b.
    EXPECT_EQ(below->source()->relativePath(below->path()), "a/b");
    EXPECT_EQ(shallow->source(), nullptr);
    // The second node is a temporary that lives until the end of this statement. Equal addresses
    // show that the returned reference is not a member of either node.
    EXPECT_EQ(&shallow->source(), &std::make_shared<AssetNode>("alone", nullptr)->source()) << "one empty pointer";

    // A move keeps the source of the moved node.
    EXPECT_EQ(db.moveNode("mods/pack/a", "mods/pack/c", 0)->source(), source);
}

TEST_F(AssetQueries, TypedOperationsWorkBelowAnyNode) {
    const auto ui = db.findPath("ui");
    // The path is relative to ui, while the id is derived from the path starting at the root. The
    // same node made through the database as ui/icons/new would derive the same id.
    const auto made = ui->createTyped("icons/new", assetkinds::inlineIcon());
    EXPECT_EQ(made->path(), "ui/icons/new");
    EXPECT_EQ(made->meta()->id, derivedAssetId(assetkinds::inlineIcon().nameHash, "ui/icons/new")) << "from the whole path";
    EXPECT_EQ(made->meta()->typeName, made->object()->kind().name);
    EXPECT_EQ(db.findById(made->meta()->id), made.get());
    // A clash on the derived id gives a fresh one.
    const AssetId taken = derivedAssetId(assetkinds::inlineIcon().nameHash, "ui/icons/clash");
    // Puts the id that ui/icons/clash would derive on another node first, so the next createTyped
    // finds it in use.
    db.createTyped("elsewhere", assetkinds::inlineIcon(), taken);
    EXPECT_NE(ui->createTyped("icons/clash", assetkinds::inlineIcon())->meta()->id, taken);

    struct Case {
        const char* path;
        const AssetType* kind;
        bool found;
    };
    // The icons row names a folder level that exists but is not of the kind. The last row would
    // mean ui/ui/star, which does not exist.
    const Case cases[] = {{"icons/new", &assetkinds::inlineIcon(), true},
                          {"star", &assetkinds::inlineIcon(), true},
                          {"star", &assetkinds::textStyle(), false},
                          {"icons", &assetkinds::inlineIcon(), false},
                          {"ui/star", &assetkinds::inlineIcon(), false}}; // relative to ui
    for (const Case& c : cases) {
        EXPECT_EQ(ui->findTyped(c.path, *c.kind) != nullptr, c.found) << c.path;
        EXPECT_EQ(ui->objectAt(c.path, *c.kind) != nullptr, c.found) << c.path;
    }
    EXPECT_EQ(ui->findOrCreateTyped("star", assetkinds::inlineIcon()), shallow);
    // A folder gets a meta, but its id stays null.
    EXPECT_TRUE(ui->createFolder("folder/inner")->meta()->id.isNull());
    auto object = std::make_shared<InlineIconAsset>();
    EXPECT_EQ(ui->createWith("with", object, std::make_shared<AssetMeta>())->object(), object);
    // The empty path stands for the node itself, so hasPath is true for it.
    EXPECT_TRUE(ui->hasPath("") && ui->hasPath("folder/inner") && !ui->hasPath("folder/none"));
    // Removing icons takes the levels below it as well. The test still holds made, so the null
    // from findById shows that the id was unregistered and not merely that the node died.
    EXPECT_TRUE(ui->removeAtPath("icons", true));
    EXPECT_FALSE(ui->hasPath("icons/new"));
    EXPECT_EQ(db.findById(made->meta()->id), nullptr);
    EXPECT_FALSE(ui->removeAtPath("none", true));
}

TEST_F(AssetQueries, ReadJsonFillsMetaAndObjectAndEqualsComparesTheForms) {
    const AssetId id = derivedAssetId(assetkinds::inlineIcon().nameHash, "read/icon");
    const std::string text = "{\"meta\": {\"id\": \"" + formatAssetId(id) +
                             "\", \"type\": \"InlineIconAsset\"}, \"object\": {\"advance\": 3.5}}";
    std::unique_ptr<JsonNode> document(parseJsonBytes(text.data(), text.size()));
    ASSERT_NE(document, nullptr);
    const auto node = db.root()->createPath("read/icon");
    // Since the node already hangs in the database's tree, reading the meta also makes it findable
    // by its id. The object part has nowhere to go until setObject is called.
    node->readJson(*document->asObject()); // no object yet: only the meta
    ASSERT_NE(node->meta(), nullptr);
    EXPECT_EQ(node->kind().nameHash, assetkinds::inlineIcon().nameHash);
    EXPECT_EQ(db.findById(id), node.get());
    node->setObject(std::make_shared<InlineIconAsset>());
    node->readJson(*document->asObject());
    // 3.5 has an exact float form, so comparing with == is sound here.
    EXPECT_EQ(static_cast<InlineIconAsset&>(*node->object()).advance, 3.5f);

    // equals: each row changes one thing on a twin built like node.
    struct Case {
        const char* change;
        std::function<void(AssetNode&)> apply;
        bool equal;
    };
    // Each row gets a new twin, so changes do not add up. The row nothing guards the others: if
    // the untouched twin were already unequal, their false results would prove nothing.
    const Case cases[] = {
        {"nothing", [](AssetNode&) {}, true},
        {"name", [](AssetNode& n) { n.setName("other"); }, false},
        {"no meta", [](AssetNode& n) { n.setMeta(nullptr); }, false},
        {"no object", [](AssetNode& n) { n.setObject(nullptr); }, false},
        {"object field", [](AssetNode& n) { static_cast<InlineIconAsset&>(*n.object()).advance = 1; }, false},
        {"object kind", [](AssetNode& n) { n.setObject(std::make_shared<TextStyleAsset>()); }, false},
        {"id", [](AssetNode& n) { n.meta()->setId(derivedAssetId(1, "x")); }, false},
        {"child", [](AssetNode& n) { n.createPath("child"); }, false},
    };
    for (const Case& c : cases) {
        auto twin = std::make_shared<AssetNode>("icon", nullptr);
        // The meta is copied into a new object. If the two nodes shared it, the id row would
        // change both and they would still be equal.
        twin->setMeta(std::make_shared<AssetMeta>(*node->meta()));
        twin->setObject(std::make_shared<InlineIconAsset>());
        twin->readJson(*document->asObject());
        c.apply(*twin);
        EXPECT_EQ(node->equals(*twin), c.equal) << c.change;
        // Asked both ways round because a missing meta, object or child may be on either side of
        // the comparison.
        EXPECT_EQ(twin->equals(*node), c.equal) << c.change;
    }
    // Children compare by their names in order.
    auto a = std::make_shared<AssetNode>("p", nullptr);
    auto b = std::make_shared<AssetNode>("p", nullptr);
    a->createPath("x");
    a->createPath("y");
    b->createPath("y");
    b->createPath("x");
    // Both have the children x and y, but b has them as y, x. Sorting b by name brings them into
    // line with a.
    EXPECT_FALSE(a->equals(*b));
    b->sortChildrenByName();
    EXPECT_TRUE(a->equals(*b));
}

TEST(AssetPathTexts, SplitAndJoin) {
    const struct {
        const char* a;
        const char* b;
        const char* joined;
    } joins[] = {{"", "x/y", "x/y"}, {"a", "b", "a/b"}, {"a/", "b", "a/b"}, {"a", "/b", "a/b"}, {"a", "", "a/"}};
    for (const auto& c : joins) {
        EXPECT_EQ(joinAssetPath(c.a, c.b), c.joined) << c.a << " + " << c.b;
    }
    EXPECT_EQ(assetPathFileName("plain"), "plain");
    EXPECT_EQ(assetPathDirectory("plain"), "");
    EXPECT_EQ(assetPathFileName("a/b/c"), "c");
    EXPECT_EQ(assetPathDirectory("a/b/c"), "a/b");
    // A trailing '/' names a child with an empty name; a node below it joins without a second '/'.
    auto root = std::make_shared<AssetNode>("", nullptr);
    const auto empty = root->createPath("a/");
    EXPECT_EQ(empty->name(), "");
    EXPECT_EQ(empty->path(), "a/");
    // The parent path a/ already ends in a slash, so the result is a/x and not a//x.
    EXPECT_EQ(empty->createPath("x")->path(), "a/x");
}

} // namespace
} // namespace ql
