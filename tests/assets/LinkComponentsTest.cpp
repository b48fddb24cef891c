/*
 * Checks links that find their target by asset id: a graph driven by another graph's clock, a
 * texture followed through reloads, and a clip export drawn into a texture. A link looks its id up
 * in an asset database, so a moved asset is still found, while a removed one shows as an error
 * after validate(). The fixture tests share the AssetDatabase singleton and drop it after each
 * test; the last two tests build a database of their own. Both texture tests make a null device
 * the current one before they evaluate, and put the device setting back at the end.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "assets/GraphAssets.h"
#include "assets/LinkComponents.h"
#include "assets/TextureFileAsset.h"
#include "core/Log.h"
#include "graph/GraphAsset.h"
#include "graph/NodeGraph.h"
#include "graph/TextureSource.h"
#include "graph/ValueNodes.h"
#include "json/JsonNode.h"
#include "json/JsonParser.h"
#include "reflection/JsonRecordReader.h"
#include "render/device/GpuResource.h"
#include "render/device/null/NullContext.h"
#include "render/device/ql3dContext.h"

namespace ql {
namespace {

class LinkComponents : public ::testing::Test {
protected:
    void SetUp() override { registerBuiltInAssetKinds(); }
    // The database is a singleton, so without this the assets of one test would still be there in
    // the next.
    void TearDown() override { AssetDatabase::destroyInstance(); }

    // Creates a GPU graph asset at `path` and returns its graph; the id goes out through `id`
    // because links are made by id, not by path. The static_cast relies on this kind creating a
    // GraphAssetObject, so the kind cannot be changed here alone.
    static std::shared_ptr<GraphAsset> addGraph(const std::string& path, AssetId& id) {
        auto node = AssetDatabase::instance().createTyped(path, assetkinds::gpuGraphAsset());
        id = node->meta()->id;
        auto graph = static_cast<GraphAssetObject*>(node->object().get())->graph();
        graph->initialize();
        return graph;
    }
    // An outer graph whose time node drives an asset link to `target`.
    static std::shared_ptr<AssetLinkComponent> addLink(GraphAsset& outer, const AssetId& target) {
        auto time = outer.graph()->createNode(TimeNode::kTypeName);
        auto link = std::static_pointer_cast<AssetLinkComponent>(outer.graph()->createNode(AssetLinkComponent::kTypeName));
        outer.graph()->addNode(time);
        outer.graph()->addNode(link);
        link->setLinkId(target);
        // EXPECT and not ASSERT: a fatal gtest assertion returns without a value, which a function
        // returning the link cannot do.
        EXPECT_TRUE(outer.graph()->link(*time->findOutput("t"), *link->findInput("clock")));
        return link;
    }
};

TEST_F(LinkComponents, AssetLinkDrivesTheLinkedGraphByItsClock) {
    AssetId targetId, outerId;
    auto target = addGraph("fx/anims/star", targetId);
    auto outer = addGraph("ui/hud", outerId);
    auto output = std::static_pointer_cast<GraphOutputNode>(target->graph()->createNode(GraphOutputNode::kTypeName));
    target->graph()->addNode(output);
    // Labels answer for whole numbers: 7.0 serves the key 7, while 2.5 is not cut down to 2, so
    // labelFor(2) below gives back its fallback.
    output->values = {{7.0, "seven"}, {2.5, "not a whole key"}};
    auto clamp = target->graph()->createNode(ClampNode::kTypeName);
    target->graph()->addNode(clamp);
    clamp->findOutput("out")->setPublished(true);

    auto link = addLink(*outer, targetId);
    // The third clock goes back. It adds no step but becomes the new base, so the last step is 2.0
    // - 1.25 = 0.75; measured from 1.5 it would be 0.5 and the sum only 1.0.
    for (double clock : {1.0, 1.5, 1.25, 2.0}) {
        outer->graph()->setScalar(clock);
        outer->graph()->evaluate();
    }
    // The time node starts at 0: steps 0, 0.5, (back: none), 0.75.
    EXPECT_DOUBLE_EQ(target->graph()->scalar(), 1.25);
    // A pass counts as an update even when it brings no step: four passes, of which two moved the
    // target.
    EXPECT_EQ(link->updates, 4);
    EXPECT_EQ(link->displayName(), "star");
    EXPECT_EQ(link->labelFor(7, String("x")), String("seven"));
    EXPECT_EQ(link->labelFor(2, String("x")), String("x"));
    EXPECT_EQ(link->targetSecondList(), std::vector<String>{String("out")});
    EXPECT_TRUE(link->targetList().empty());
    std::vector<void*> references;
    outer->graph()->collectReferences(references);
    // What is reported is the address of the link member inside the component, not the component
    // or the linked graph.
    EXPECT_EQ(references, std::vector<void*>{&link->link});

    link->validate();
    EXPECT_FALSE(link->hasError());
    // The target's error reaches the link at the next validate() and is gone at the validate()
    // after the failed node is destroyed, so the flag is worked out anew and does not stick.
    clamp->setErrorIf(true, nullptr);
    link->validate();
    EXPECT_TRUE(link->hasError()) << "a failed node of the target";
    link->destroyTargetPart(clamp->idBase());
    EXPECT_EQ(target->graph()->nodes().size(), 1u);
    link->validate();
    EXPECT_FALSE(link->hasError());

    // Moved: still followed by id. Gone: the error flag, and nothing driven.
    ASSERT_NE(AssetDatabase::instance().moveNode("fx/anims/star", "fx/anims/sun", -1), nullptr);
    EXPECT_EQ(link->displayName(), "sun");
    AssetDatabase::instance().removeAtPath("fx/anims/sun", true);
    link->validate();
    EXPECT_TRUE(link->hasError());
    // Read after the removal, so the check below shows that a later clock no longer counts as an
    // update once the id resolves to nothing.
    const int updates = link->updates;
    outer->graph()->setScalar(3.0);
    outer->graph()->evaluate();
    EXPECT_EQ(link->updates, updates);
}

// Two graphs that link each other: applying one applies the other, which must not apply the first again.
TEST_F(LinkComponents, LinkCycleEnds) {
    AssetId aId, bId;
    auto a = addGraph("graphs/a", aId);
    auto b = addGraph("graphs/b", bId);
    auto fromA = addLink(*a, bId);
    auto fromB = addLink(*b, aId);
    auto self = addLink(*b, bId);
    // Errors logged by earlier tests or by the setup above must not enter the count checked at the
    // end.
    resetLogCounters();
    for (double clock : {0.0, 1.0}) {
        a->graph()->setScalar(clock);
        b->graph()->setScalar(clock);
        a->graph()->evaluate();
    }
    // Each pass: a drives b, b drives a once more (a was evaluated directly, not applied), whose link
    // back into b is refused, as is b's link to itself.
    EXPECT_EQ(fromA->updates, 4);
    // A refused link still counts its update. In each of the two passes fromA runs once from
    // evaluate() and once when b applies a, so 2 x 2 = 4; fromB and self run once per pass, which
    // gives 2.
    EXPECT_EQ(fromB->updates, 2);
    EXPECT_EQ(self->updates, 2);
    // At most one, not exactly one: the single report may already have been used up earlier in the
    // process, for example when the tests are repeated.
    EXPECT_LE(getErrorCount(), 1) << "reported once per process";
}

TEST_F(LinkComponents, TextureLinkPublishesTheLinkedFilesTexture) {
    const char* root = std::getenv("QL_SOURCE_DIR");
    ASSERT_NE(root, nullptr) << "run with QL_SOURCE_DIR set to the source folder";
    auto device = createNullContext();
    setCurrentDevice(device);
    AssetDatabase& db = AssetDatabase::instance();
    AssetId ids[2];
    const char* files[2] = {"textures/checker.png", "textures/hero.png"};
    for (int i = 0; i < 2; ++i) {
        auto node = db.createTyped(std::string("content/") + files[i], assetkinds::textureAsset());
        // The asset path names the node in the database; the file path says where the image lies
        // on disk.
        node->setFilePath(std::string(root) + "/content/" + files[i]);
        ids[i] = node->meta()->id;
        // reload() is called further down through a static_cast, which is valid only because the
        // type is checked here.
        ASSERT_NE(dynamic_cast<TextureFileAsset*>(node->object().get()), nullptr);
    }
    AssetId graphId;
    auto graph = addGraph("graphs/textured", graphId);
    auto follower =
        std::static_pointer_cast<TextureLinkComponent>(graph->graph()->createNode(TextureLinkComponent::kTypeName));
    graph->graph()->addNode(follower);
    EXPECT_TRUE(follower->alwaysEvaluate());

    // The component is evaluated directly, without a pass of the graph, so each call below is one
    // step of the link.
    follower->link.setLink(ids[0]);
    follower->evaluate();
    ASSERT_NE(follower->texture, nullptr);
    EXPECT_EQ(follower->texture->desc().width, 32u);
    const auto first = follower->texture;
    follower->evaluate();
    EXPECT_EQ(follower->texture, first) << "unchanged link: same texture";

    // The file asset reloads: a new generation of its resource, a new texture on the output.
    EXPECT_EQ(static_cast<GraphPort*>(follower->textureOutput()), follower->findOutput("texture"));
    static_cast<TextureFileAsset*>(db.objectById(ids[0]))->reload();
    follower->evaluate();
    // The id has not changed, so the link can only notice the reload by the generation, which one
    // reload has brought to 1.
    EXPECT_EQ(follower->link.generation(), 1);
    EXPECT_NE(follower->texture, first);

    follower->link.setLink(ids[1]);
    follower->evaluate();
    ASSERT_NE(follower->texture, nullptr);
    // The checker image is 32 wide and this one 16, so the width tells which file the texture came
    // from.
    EXPECT_EQ(follower->texture->desc().width, 16u);
    std::vector<void*> references;
    follower->collectReferences(references);
    EXPECT_EQ(references.size(), 1u);

    db.removeAtPath("content/textures/hero.png", true);
    // The second pass finds the texture already null and must raise the version all the same.
    // `before` is read anew each time, so one rise in the first pass would not be enough.
    for (int pass = 0; pass < 2; ++pass) {
        const uint64_t before = follower->textureOutput()->version();
        follower->evaluate();
        EXPECT_EQ(follower->texture, nullptr);
        EXPECT_GT(follower->textureOutput()->version(), before) << "an unresolved link is announced on every pass";
    }
    follower->validate();
    EXPECT_TRUE(follower->hasError());

    // The order matters: the database, the component and the graph are let go before the device
    // shuts down. TearDown() calls destroyInstance() again, so that call has to accept a database
    // that is already gone.
    AssetDatabase::destroyInstance();
    follower.reset();
    graph.reset();
    setCurrentDevice(nullptr);
    device->shutdown();
}

TEST(AssetIdFields, EmptyOrMalformedTextsGiveTheNullId) {
    const AssetId known = derivedAssetId(5, "ui/star");
    struct Case {
        std::string json;
        AssetId expected;
    };
    // The fourth text is a valid id cut to 35 characters, one short of the full 36: it counts as
    // no id at all and is not read in part.
    const Case cases[] = {
        {"{\"id\":\"" + formatAssetId(known) + "\"}", known},
        {"{\"id\":\"\"}", AssetId{}},
        {"{\"id\":\"not an id\"}", AssetId{}},
        {"{\"id\":\"" + formatAssetId(known).substr(0, 35) + "\"}", AssetId{}},
        {"{}", AssetId{}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<JsonNode> document(parseJson(String(c.json.c_str())));
        ASSERT_NE(document, nullptr) << c.json;
        JsonRecordReader reader(document.get());
        // Starts from an id that is not null, so a read that left the field alone would fail. The
        // four cases after the first need the null id to be written, even where the key is
        // missing.
        AssetId id = derivedAssetId(9, "something else");
        visitAssetId(id, reader, "id");
        EXPECT_EQ(id, c.expected) << c.json;
    }
}

} // namespace
} // namespace ql

#include "assets/ClipExportTable.h"
#include "render/BatchRenderer.h"
#include "render/ClipContent.h"

namespace ql {
namespace {

// A clip of one frame, 32 by 16, that counts its drawings. The count belongs to the object, so
// content that is made anew starts again at 0.
class CountingClip : public IClipContent {
public:
    int32_t frameCount() const override { return 1; }
    float frameTime() const override { return 0.1f; }
    void showFrame(int32_t) override {}
    std::array<float, 2> size() override { return {32, 16}; }
    void draw(BatchRenderer& renderer, float sx, float sy) override {
        ++draws;
        // The quad follows the scale handed in: 1.5 both ways gives 48 by 24.
        renderer.addQuad(nullptr, 0, {0, 0, 32 * sx, 16 * sy}, {1, 1, 1, 1});
    }
    int draws = 0;
};

TEST(ClipTextureComponent, FollowsItsExportAndDrawsWhenTimeMovesOn) {
    registerBuiltInAssetKinds();
    auto device = createNullContext();
    auto previous = currentDevice();
    setCurrentDevice(device);
    AssetDatabase db;
    // Builds the node by hand so that the object already has its clip file and export name when
    // the node receives it. The id is derived from the path, so two exports of one file still get
    // different ids.
    auto exportAt = [&](const char* path, const char* file, const char* name) {
        auto node = db.root()->createPath(path);
        const AssetId id = derivedAssetId(assetkinds::clipExport().nameHash, path);
        node->setMeta(newAssetMeta(assetkinds::clipExport(), id));
        auto object = std::make_shared<ClipExportAsset>();
        object->clipFileName = file;
        object->exportName = name;
        node->setObject(object);
        return id;
    };
    const AssetId a = exportAt("ui/a/one", "a.qc", "one");
    const AssetId a2 = exportAt("ui/a/two", "a.qc", "two");
    const AssetId b = exportAt("ui/b/one", "b.qc", "one");
    auto style = db.createTyped("ui/style", assetkinds::textStyle()); // not a clip export
    std::vector<std::string> made;
    std::shared_ptr<CountingClip> last;
    // Notes each request as file:name and keeps the newest content in `last`. The lambda refers to
    // locals of this test, so it has to be taken out again before they end.
    setClipExportInstantiator([&](const std::string& file, const std::string& name) -> std::shared_ptr<IClipContent> {
        made.push_back(file + ":" + name);
        last = std::make_shared<CountingClip>();
        return last;
    });
    {
        // The inner scope ends the component while its database, the device and the instantiator
        // are still in place.
        ClipTextureComponent component(db);
        component.size = 48;
        component.update();
        EXPECT_EQ(component.texture, nullptr) << "no reference";
        EXPECT_FALSE(component.isValid());

        struct Step {
            AssetId ref;
            bool forceReload;
            float time;
            std::vector<std::string> made; // instantiations so far
            int draws;                     // drawings of the current content
            bool texture;
        };
        // Each row builds on the state left by the row before, so the order cannot be changed.
        // From a to a2 the file stays a.qc and the content is kept, though the export differs; the
        // forced row then makes it from a2, and the count falls from 2 to 1 because the object is
        // new.
        const Step steps[] = {
            {a, false, 0.0f, {"a.qc:one"}, 1, true},                // first use: drawn
            {a, false, 0.0f, {"a.qc:one"}, 1, true},                // time stood still: kept
            {a, false, 0.5f, {"a.qc:one"}, 2, true},                // time moved on
            {a2, false, 0.5f, {"a.qc:one"}, 2, true},               // another export of the same file: kept
            {a2, true, 0.5f, {"a.qc:one", "a.qc:two"}, 1, true},    // forced: made again, drawn fresh
            {b, false, 0.5f, {"a.qc:one", "a.qc:two", "b.qc:one"}, 1, true},
            {style->meta()->id, false, 0.7f, {"a.qc:one", "a.qc:two", "b.qc:one"}, 1, false}, // not an export
        };
        uint64_t version = component.textureOutput()->version();
        for (const Step& s : steps) {
            component.clipRef.id = s.ref.bytes;
            component.forceReload = s.forceReload;
            component.time = s.time;
            component.update();
            EXPECT_EQ(made, s.made) << s.time;
            ASSERT_NE(last, nullptr);
            // In the last row `last` is still the content of b: nothing is made or drawn, so the
            // list and the count stay as they were while the texture goes away.
            EXPECT_EQ(last->draws, s.draws) << made.back() << " at " << s.time;
            EXPECT_EQ(component.texture != nullptr, s.texture) << s.time;
            if (s.texture) {
                EXPECT_EQ(component.texture->desc().width, 48u);
                // Holds for rows that draw nothing too: the second row keeps its drawing, yet the
                // version has to rise.
                EXPECT_GT(component.textureOutput()->version(), version) << "raised on every pass with a texture";
                version = component.textureOutput()->version();
            }
        }
    }
    setClipExportInstantiator(nullptr);
    setCurrentDevice(previous);
}

} // namespace
} // namespace ql

namespace ql {
namespace {

// Graph nodes can outlive the database their links were made with (a game ends, the next one starts with
// a new database): each link then resolves nothing instead of reaching into the database that went.
TEST(LinkHolders, LinksThatOutliveTheirDatabaseResolveNothing) {
    registerBuiltInAssetKinds();
    // Held by pointer so that the database can end in the middle of the test while the links live
    // on.
    auto db = std::make_unique<AssetDatabase>();
    const AssetId texture = db->createTyped("ui/icon", assetkinds::textureAsset())->meta()->id;
    const AssetId graph = db->createTyped("ui/anim", assetkinds::gpuGraphAsset())->meta()->id;
    auto exportNode = db->createTyped("ui/main/card", assetkinds::clipExport());
    ASSERT_NE(exportNode->object(), nullptr);
    AssetIdRef exportRef;
    ASSERT_TRUE(exportNode->meta() != nullptr);
    exportRef.id = exportNode->meta()->id.bytes;
    exportNode.reset();

    TextureLink textureLink(*db);
    textureLink.setLink(texture);
    AssetLink assetLink(*db);
    assetLink.setLinkId(graph);
    ClipTextureComponent clipTexture(*db);
    clipTexture.clipRef.id = exportRef.id;
    // All three must resolve first, or the failures after the reset would prove nothing.
    ASSERT_TRUE(textureLink.isValid());
    ASSERT_TRUE(assetLink.isValid());
    ASSERT_TRUE(clipTexture.isValid());
    // The handle is a cell that holds the database pointer. It outlives the database and reads
    // null afterwards, so a holder can ask whether the database is still there.
    AssetDatabase::Handle cell = db->handle();
    EXPECT_EQ(*cell, db.get());

    db.reset();
    EXPECT_EQ(*cell, nullptr);
    EXPECT_FALSE(textureLink.isValid());
    EXPECT_FALSE(textureLink.update()); // nothing was published, nothing to drop
    EXPECT_EQ(textureLink.texture(), nullptr);
    EXPECT_FALSE(assetLink.isValid());
    EXPECT_EQ(assetLink.target(), nullptr);
    // Driving a link whose database is gone has to pass quietly; the error flag is looked at only
    // after validate().
    assetLink.update(0.5f);
    assetLink.validate();
    EXPECT_TRUE(assetLink.hasError());
    EXPECT_FALSE(clipTexture.isValid());
    clipTexture.update();
    EXPECT_EQ(clipTexture.texture, nullptr);
}

} // namespace
} // namespace ql
