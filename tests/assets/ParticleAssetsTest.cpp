/*
 * Checks how particle assets are read from JSON, found in a database and asked for the files they
 * need. The version in the text picks the layout: without one the older settings are read and
 * upgraded, while version 1 already holds the current record. An emitter is then found by name and
 * puts its files into a load queue. The last test covers named settings and the type handler that
 * creates, copies and destroys them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "assets/AssetKinds.h"
#include "assets/ParticleAssets.h"
#include "core/Log.h"
#include "json/JsonNode.h"
#include "json/JsonParser.h"
#include "reflection/JsonRecordReader.h"
#include "reflection/JsonRecordWriter.h"
#include "reflection/ResourceLoadQueue.h"

namespace ql {
namespace {

// Reads the text into the asset and returns how many errors that logged, taken as a difference
// because the counter runs on through the process. Text that does not parse gives -1, which
// matches none of the expected counts.
int readCountingErrors(ParticleEmitterAsset& asset, const char* text) {
    std::unique_ptr<JsonNode> parsed(parseJson(String(text)));
    EXPECT_NE(parsed, nullptr) << text;
    if (parsed == nullptr) return -1;
    const int before = getErrorCount();
    JsonRecordReader reader(parsed.get());
    asset.visitFields(reader);
    EXPECT_FALSE(reader.hasFailed()) << text;
    return getErrorCount() - before;
}

TEST(ParticleAssetsTest, VersionsReadThroughTheirLayouts) {
    registerBuiltInAssetKinds();
    // Written: the current version, read back without a report.
    ParticleEmitterAsset written;
    written.definition.emitterSettings.maxParticles = 17;
    written.resourcePath = "fx/spark.png";
    written.fileRef.id = derivedAssetId(5, "fx/glow.png").bytes;
    JsonObject root;
    {
        JsonRecordWriter writer(&root);
        written.visitFields(writer);
    }
    // Writing and reading both go through visitFields(), so a field that the two directions treat
    // differently shows up in the checks below.
    const String text = JsonNode::toText(&root);
    ParticleEmitterAsset current;
    EXPECT_EQ(readCountingErrors(current, text.c_str()), 0) << text.c_str();
    EXPECT_EQ(current.version, 6);
    EXPECT_EQ(current.definition.emitterSettings.maxParticles, 17);
    EXPECT_EQ(current.resourcePath, "fx/spark.png");
    EXPECT_EQ(current.fileRef.id, written.fileRef.id);

    // No version: the older layout, upgraded, and reported once for its resource path.
    ParticleEmitterAsset old;
    EXPECT_EQ(readCountingErrors(old, R"({"emitterSettings": {"maxParticles": 5, "rate": 3},
                                          "resource": "fx/old.png"})"), 1);
    EXPECT_EQ(old.version, 0);
    EXPECT_EQ(old.definition.emitterSettings.maxParticles, 5);
    EXPECT_FALSE(old.definition.emitterSettings.modules.empty()); // the rate became a module

    // Version 1 holds the current settings record: nothing of it is upgraded into modules.
    ParticleEmitterAsset first;
    EXPECT_EQ(readCountingErrors(first, R"({"emitterVersion": 1, "emitterSettings": {"maxParticles": 5, "rate": 3}})"), 0);
    EXPECT_EQ(first.version, 1);
    EXPECT_EQ(first.definition.emitterSettings.maxParticles, 5);
    EXPECT_TRUE(first.definition.emitterSettings.modules.empty());

    // Below 6 with a resource path: a debug line; below 5 the error report as well.
    const struct {
        int version;
        int errors, debugLines;
    } cases[] = {{1, 1, 1}, {4, 1, 1}, {5, 0, 1}, {6, 0, 0}};
    for (const auto& c : cases) {
        ParticleEmitterAsset asset;
        const std::string doc = "{\"emitterVersion\": " + std::to_string(c.version) + ", \"resource\": \"x.png\"}";
        // The debug counter runs on across the rows too, so only its growth during this read is
        // compared.
        const int linesBefore = getDebugLogCount();
        EXPECT_EQ(readCountingErrors(asset, doc.c_str()), c.errors) << c.version;
        EXPECT_EQ(getDebugLogCount() - linesBefore, c.debugLines) << c.version;
    }
}

// Keeps just the paths, in the order they are asked for. Both forms of the call feed the same
// list, so the test does not depend on which one an asset uses.
struct RecordingQueue : ResourceLoadQueue {
    std::vector<std::string> paths;
    void add(const char* path, int32_t, int32_t, int32_t, int32_t, bool) override { paths.emplace_back(path); }
    void addPath(const String& path, int32_t, int32_t, int32_t, int32_t, bool) override {
        paths.emplace_back(path.view());
    }
};

TEST(ParticleAssetsTest, FoundByNameAndQueueWhatTheyDrawWith) {
    registerBuiltInAssetKinds();
    AssetDatabase db;
    auto image = db.root()->createPath("fx/spark.png");
    image->setMeta(newAssetMeta(assetkinds::textureAsset(), derivedAssetId(5, "fx/spark.png")));
    image->setObject(AssetTypeRegistry::instance().createObject(assetkinds::textureAsset()));
    image->setFilePath("content/fx/spark.png");
    auto emitter = std::make_shared<ParticleEmitterAsset>();
    emitter->refs.resize(2);
    emitter->refs.items[0].id = image->meta()->id.bytes;
    // No node has this id. The queue gets nothing for it, yet references() still lists it: two
    // entries here plus the settings' own file make the three ids expected below.
    emitter->refs.items[1].id = derivedAssetId(5, "missing").bytes;
    emitter->resourcePath = "fx/extra.bin";
    // The settings' own file: the image the particles draw with, asked after the resource path.
    auto glow = db.root()->createPath("fx/glow.png");
    glow->setMeta(newAssetMeta(assetkinds::textureAsset(), derivedAssetId(5, "fx/glow.png")));
    glow->setObject(AssetTypeRegistry::instance().createObject(assetkinds::textureAsset()));
    glow->setFilePath("content/fx/glow.png");
    emitter->fileRef.id = glow->meta()->id.bytes;
    auto node = db.root()->createPath("fx/burst");
    node->setMeta(newAssetMeta(assetkinds::particleEmitter(), derivedAssetId(6, "fx/burst")));
    node->setObject(emitter);

    // The last part of the path is enough as a name: "burst" finds fx/burst.
    EXPECT_EQ(findParticleAsset(db, "burst"), emitter.get());
    EXPECT_EQ(findParticleAsset(db, "spark.png"), nullptr); // not a particle kind
    // The result points at the definition inside the asset and is not a copy, so it must not be
    // used after the emitter is gone.
    EXPECT_EQ(findParticleDefinition(nullptr, db, "burst"), &emitter->definition);
    RecordingQueue queue;
    EXPECT_TRUE(emitter->queueResources(queue));
    // The order is fixed: first the references, then the resource path just as it is written, then
    // the settings' own file. Ids come out as the file paths of their nodes, hence the "content/"
    // in front of two of them.
    EXPECT_EQ(queue.paths, (std::vector<std::string>{"content/fx/spark.png", "fx/extra.bin", "content/fx/glow.png"}));
    const std::vector<AssetId> ids = emitter->references();
    ASSERT_EQ(ids.size(), 3u);
    EXPECT_EQ(ids[2].bytes, glow->meta()->id.bytes);
    // A value other than 0, so that the reset done by onLoaded() can be seen.
    emitter->counter = 3;
    emitter->onLoaded();
    EXPECT_EQ(emitter->counter, 0);
}

} // namespace
} // namespace ql

namespace ql {
namespace {

TEST(ParticleAssetsTest, NamedSettingsReadTheLibraryLayoutAndCopyThroughTheirHandler) {
    NamedParticleSettingsAsset named;
    std::unique_ptr<JsonNode> doc(parseJson(String(
        R"({"name": "spark", "version": 2, "emitterSettings": {"maxParticles": 12}})")));
    ASSERT_NE(doc, nullptr);
    {
        JsonRecordReader reader(doc.get());
        named.visitFields(reader);
        EXPECT_FALSE(reader.hasFailed());
    }
    EXPECT_EQ(named.name, String("spark"));
    EXPECT_EQ(named.version, 2);
    EXPECT_EQ(named.definition.emitterSettings.maxParticles, 12);
    EXPECT_EQ(named.kind().name, "ParticleAssetBase");

    const auto type = makeNamedParticleSettingsTypeHandler();
    ASSERT_NE(type->handler, nullptr);
    std::unique_ptr<NamedParticleSettingsAsset> made(type->handler->create());
    // The new object starts without a name, so the name found after the copy can only have come
    // from `named`.
    EXPECT_TRUE(made->name.isEmpty());
    type->handler->copy(*made, named);
    EXPECT_EQ(made->name, String("spark"));
    EXPECT_EQ(made->definition.emitterSettings.maxParticles, 12);
    // release() gives the object up to the handler; left in the unique_ptr it would be deleted a
    // second time. The handler also has to accept null.
    type->handler->destroy(made.release());
    type->handler->destroy(nullptr);

    // No version: the older layout.
    ParticleSettingsAsset old;
    std::unique_ptr<JsonNode> legacy(parseJson(String(R"({"emitterSettings": {"maxParticles": 3, "rate": 2}})")));
    JsonRecordReader reader(legacy.get());
    old.visitFields(reader);
    EXPECT_EQ(old.version, 0);
    EXPECT_EQ(old.definition.emitterSettings.maxParticles, 3);
}

} // namespace
} // namespace ql
