/*
 * Checks how the built-in asset kinds register, create objects and collect the resource files they
 * need. Most tests build nodes in a fresh AssetDatabase, take ids from the node metas, and pass a
 * recording queue to the code under test so the queued paths can be compared. The type registry
 * and the resource registry are singletons, so what one test registers or loads there stays
 * visible to later tests in the process. For that reason the tests that load files remove their
 * entry before and after use. Tests that rely on built-in kinds having factories or importers call
 * registerBuiltInAssetKinds first.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <fstream>
#include <string>
#include <vector>

#include "assets/AssetKinds.h"
#include "assets/GeneratedImage.h"
#include "assets/GraphAssets.h"
#include "assets/ParticleAssets.h"
#include "core/String.h"
#include "data/ResourceEntry.h"
#include "data/ResourceLoadBatch.h"
#include "data/ResourceRegistry.h"
#include "reflection/ResourceLoadQueue.h"

namespace ql {
namespace {

// Keeps just the path of each request and drops the numeric and bool arguments. Both overloads
// append to one list in call order, so a test can compare the whole sequence whichever overload
// the code under test picks.
struct RecordingQueue : ResourceLoadQueue {
    std::vector<std::string> paths;
    void add(const char* path, int32_t, int32_t, int32_t, int32_t, bool) override { paths.emplace_back(path); }
    void addPath(const String& path, int32_t, int32_t, int32_t, int32_t, bool) override {
        paths.emplace_back(path.view());
    }
};

// Creates the node at the path and gives it an id derived from the kind's name hash and that path.
// The same path under two kinds therefore has different inputs to its id. The object is set last,
// when the node already has its meta.
std::shared_ptr<AssetNode> addNode(AssetDatabase& db, const std::string& path, const AssetType& kind,
                                   std::shared_ptr<AssetObject> object) {
    auto node = db.root()->createPath(path);
    node->setMeta(newAssetMeta(kind, derivedAssetId(kind.nameHash, path)));
    node->setObject(object);
    return node;
}

// Needs a node that has a meta, which addNode ensures; there is no null check.
AssetId idOf(const std::shared_ptr<AssetNode>& node) { return node->meta()->id; }

TEST(AssetKindsTest, ResourcesOfTheReferenceClosureAreQueuedOnce) {
    registerBuiltInAssetKinds();
    AssetDatabase db;
    auto file = addNode(db, "art/sheet.png", assetkinds::textureAsset(),
                        AssetTypeRegistry::instance().createObject(assetkinds::textureAsset()));
    // The queue must receive this file path, not the node's own path "art/sheet.png".
    file->setFilePath("content/art/sheet.png");
    auto res = std::make_shared<ResourcePathAsset>();
    res->path = "file://sounds/hit.ogg";
    auto resNode = addNode(db, "sounds/hit", assetkinds::resourcePath(), res);
    auto list = std::make_shared<AssetReferenceList>(assetkinds::collection());
    auto listNode = addNode(db, "sets/all", assetkinds::collection(), list);
    // Filled only after addNode, because the list's own id exists once its node has a meta.
    list->items = {idOf(file), idOf(resNode), idOf(listNode), idOf(file)}; // itself and a repeat

    RecordingQueue queue;
    // Four items give two paths: the texture's file and the sound. The list reaching itself must
    // neither loop nor add a path, and the second mention of the texture is not counted.
    EXPECT_EQ(db.queueResources(idOf(listNode), queue), 2);
    EXPECT_EQ(queue.paths, (std::vector<std::string>{"content/art/sheet.png", "sounds/hit.ogg"}));
    EXPECT_EQ(res->path, "sounds/hit.ogg"); // the scheme is dropped once and for all
}

TEST(AssetKindsTest, InlineIconsResolveByNameAtTheTextSize) {
    registerBuiltInAssetKinds();
    AssetDatabase db;
    auto exportNode = addNode(db, "ui/icons.clip/coin", assetkinds::clipExport(),
                              std::make_shared<AssetObject>(assetkinds::clipExport()));
    auto coin = std::make_shared<InlineIconAsset>();
    // The icon refers to its clip by raw id bytes, so the lookup has to go through the database to
    // reach exportNode.
    coin->clip.id = idOf(exportNode).bytes;
    coin->advance = 80.0f;
    coin->ascent = 60.0f;
    coin->descent = 12.0f;
    coin->offset = {4.0f, -8.0f};
    coin->referenceSize = 40.0f;
    addNode(db, "ui/icons/coin", assetkinds::inlineIcon(), coin);
    auto bare = std::make_shared<InlineIconAsset>();
    bare->advance = 10.0f;
    addNode(db, "ui/icons/gem", assetkinds::inlineIcon(), bare);
    auto broken = std::make_shared<InlineIconAsset>();
    broken->referenceSize = 0.0f;
    broken->advance = 5.0f;
    addNode(db, "ui/icons/zero", assetkinds::inlineIcon(), broken);

    // Scale is text size over reference size: 20 / 40 = 0.5. The measures also take the last
    // argument as a factor: width 80 * 0.5 * 2 = 80, ascent 60 * 0.5 * 2 = 60, descent 12 * 0.5 *
    // 2 = 12. The position takes the scale alone: (4, -8) * 0.5 = (2, -4).
    const InlineIconPlacement placed = resolveInlineIcon(db, "coin", 20.0f, 2.0f);
    ASSERT_TRUE(placed.found);
    EXPECT_FLOAT_EQ(placed.scale, 0.5f);
    EXPECT_FLOAT_EQ(placed.width, 80.0f);
    EXPECT_FLOAT_EQ(placed.ascent, 60.0f);
    EXPECT_FLOAT_EQ(placed.descent, 12.0f);
    EXPECT_EQ(placed.position, (std::array<float, 2>{2.0f, -4.0f}));
    EXPECT_EQ(placed.clip, exportNode.get());

    // This icon keeps the default reference size of 72, so the scale is 36 / 72 = 0.5 and the
    // width 10 * 0.5 = 5. An icon without a clip still counts as found; callers must check the
    // clip pointer separately.
    const InlineIconPlacement gem = resolveInlineIcon(db, "gem", 36.0f, 1.0f);
    EXPECT_TRUE(gem.found);
    EXPECT_EQ(gem.clip, nullptr);
    EXPECT_FLOAT_EQ(gem.width, 5.0f);
    EXPECT_FALSE(resolveInlineIcon(db, "none", 20.0f, 1.0f).found);
    // With a reference size of 0 the advance of 5 comes back unscaled, as if the scale were 1.
    EXPECT_FLOAT_EQ(resolveInlineIcon(db, "zero", 20.0f, 1.0f).width, 5.0f); // no division by zero
}

// The lists are compared by the returned handle, not by content, so equality here means the same
// shared copy. Order is part of the identity: {a, b} and {b, a} get different keys and different
// copies.
TEST(AssetKindsTest, EqualAcceptedKindListsShareOneCopy) {
    const AssetType& a = assetkinds::clipExport();
    const AssetType& b = assetkinds::textureAsset();
    EXPECT_EQ(acceptedKindList({&a, &b}), acceptedKindList({&a, &b}));
    EXPECT_NE(acceptedKindList({&a, &b}), acceptedKindList({&b, &a}));
    EXPECT_NE(acceptedKindListKey({&a, &b}), acceptedKindListKey({&b, &a}));
    // The stored elements are the kinds' name hashes cast to signed 32-bit values.
    EXPECT_EQ(*acceptedKindList({&a}), std::vector<int32_t>{static_cast<int32_t>(a.nameHash)});
    // With no kinds to mix in, the key is this fixed value, so a change of the starting value
    // shows up here.
    EXPECT_EQ(acceptedKindListKey({}), 0xCBF29CE484222325ull);
}

TEST(AssetKindsTest, NewObjectsHoldTheirDefaults) {
    const TextStyleAsset style;
    for (const TextStyleLayer& layer : style.layers) {
        EXPECT_EQ(layer.colour, 0xFF404040u);
        EXPECT_EQ(layer.values, (std::array<float, 4>{0, 1, 0, 1}));
    }
    EXPECT_EQ(InlineIconAsset().referenceSize, 72.0f);
    // A new icon's clip reference accepts exactly one kind, the clip export.
    EXPECT_EQ(InlineIconAsset().clip.allowedTypes,
              std::vector<int32_t>{static_cast<int32_t>(assetkinds::clipExport().nameHash)});
}

} // namespace
} // namespace ql

namespace ql {
namespace {

// The chain runs leaf, middle, base, and only base gets a factory, so a lookup from leaf has to
// walk up two parents. The unrelated kind has no factory anywhere on its chain and must give null.
TEST(AssetKindsTest, InstanceFactoriesFollowTheKindChain) {
    static const AssetType base("ChainBaseKind");
    static const AssetType middle(&base, "ChainMiddleKind");
    static const AssetType leaf(&middle, "ChainLeafKind");
    static const AssetType other("ChainOtherKind");
    AssetTypeRegistry& registry = AssetTypeRegistry::instance();
    int made = 0;
    registry.registerInstanceFactory(base, [&] {
        ++made;
        return std::make_shared<AssetObject>(base);
    });
    EXPECT_EQ(made, 1); // the instance is made at registration
    ASSERT_NE(registry.instanceOf(base), nullptr);
    // The second factory adds 10 instead of 1, so the total tells which factory ran and how often.
    registry.registerInstanceFactory(base, [&] {
        made += 10;
        return std::make_shared<AssetObject>(middle);
    });
    EXPECT_EQ(registry.instanceOf(base)->kind().name, "ChainMiddleKind"); // replaced
    const auto fromLeaf = registry.createFromChain(&leaf);
    ASSERT_NE(fromLeaf, nullptr);
    // The object is of the middle kind because that is what base's second factory builds; the kind
    // asked for does not change it.
    EXPECT_EQ(fromLeaf->kind().name, "ChainMiddleKind");
    // 1 from the first registration, 10 from the second and 10 from createFromChain, which runs
    // the factory anew. The instanceOf calls add nothing, as they return the instance already
    // made.
    EXPECT_EQ(made, 21);
    EXPECT_EQ(registry.createFromChain(&other), nullptr);
    EXPECT_EQ(registry.createFromChain(nullptr), nullptr);

    // The name maps to this very object, so the lookup returns the same pointer. Unknown and null
    // names give null.
    registry.registerByName("chain.shared", fromLeaf);
    EXPECT_EQ(registry.findByName("chain.shared"), fromLeaf);
    EXPECT_EQ(registry.findByName("chain.missing"), nullptr);
    EXPECT_EQ(registry.findByName(nullptr), nullptr);
}

TEST(AssetKindsTest, ClipReferencesQueueTheirFileOnlyWhenBothTextsAreSet) {
    const struct {
        const char* file;
        const char* name;
        bool queued;
    } cases[] = {{"file://ui/hud.clip", "coin", true}, {"ui/hud.clip", "", false}, {"", "coin", false}};
    for (const auto& c : cases) {
        ClipReferenceAsset clip;
        clip.ref.setFile(String(c.file));
        clip.ref.setName(String(c.name));
        RecordingQueue queue;
        EXPECT_EQ(clip.queueResources(queue), c.queued) << c.file;
        EXPECT_EQ(queue.paths, c.queued ? std::vector<std::string>{"ui/hud.clip"} : std::vector<std::string>{});
    }
}

TEST(AssetKindsTest, AClipReferenceToALoadedFileQueuesNothing) {
    namespace fs = std::filesystem;
    // The process id in the name keeps test processes running at the same time from sharing the
    // file.
    const fs::path file = fs::temp_directory_path() / ("ql_assetkinds_clip_" + std::to_string(::getpid()) + ".csv");
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // anything reads the file.
    std::ofstream(file) << "Name,Value\nString,Int\na,1\n";
    const std::string path = file.string();
    // Clears a possible earlier entry for this path, which would make the first queueResources
    // call return false.
    ResourceRegistry::instance().remove(path);
    ClipReferenceAsset clip;
    clip.ref.setFile(String(path.c_str()));
    clip.ref.setName(String("coin"));

    RecordingQueue before;
    EXPECT_TRUE(clip.queueResources(before));
    EXPECT_EQ(before.paths, std::vector<std::string>{path});

    ResourceLoadBatch batch;
    batch.add(path);
    // Waits for the load to end, so the registry holds the file before the second query.
    ASSERT_TRUE(batch.startAndWait());
    RecordingQueue after;
    EXPECT_FALSE(clip.queueResources(after));
    EXPECT_TRUE(after.paths.empty());

    ResourceRegistry::instance().remove(path);
    // The error_code overload reports a failed removal instead of throwing, so cleanup cannot fail
    // the test.
    std::error_code ignored;
    fs::remove(file, ignored);
}

TEST(AssetKindsTest, AFileTheResourceRegistryHoldsIsNotQueuedAgainAndGivesItsLoadedData) {
    registerBuiltInAssetKinds();
    namespace fs = std::filesystem;
    const fs::path file = fs::temp_directory_path() / ("ql_assetkinds_loaded_" + std::to_string(::getpid()) + ".csv");
    std::ofstream(file) << "Name,Value\nString,Int\na,1\n";
    const std::string path = file.string();
    AssetDatabase db;
    auto node = addNode(db, "data/values", assetkinds::fileAsset(),
                        AssetTypeRegistry::instance().createObject(assetkinds::fileAsset()));
    // Set on the node after its object was attached, and with a scheme; the asset must still see
    // the path and hand it on without the scheme.
    node->setFilePath("file://" + path);
    // The node keeps the object alive, so this reference stays valid for the whole test.
    AssetObject& asset = *node->object();
    ResourceRegistry::instance().remove(path);

    RecordingQueue before;
    EXPECT_TRUE(asset.queueResources(before)); // not loaded yet: queued, scheme dropped
    EXPECT_EQ(before.paths, std::vector<std::string>{path});
    EXPECT_EQ(asset.loadedData(), nullptr);

    ResourceLoadBatch batch;
    batch.add(path);
    ASSERT_TRUE(batch.startAndWait());
    RecordingQueue after;
    EXPECT_FALSE(asset.queueResources(after));
    EXPECT_TRUE(after.paths.empty());
    // Read while the registry still holds the file; the entry is removed further down, and the
    // test does not delete the pointer.
    ResourcePayload* data = asset.loadedData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->payloadKind(), ResourcePayloadKind::kCsv);

    ResourceRegistry::instance().remove(path);
    std::error_code ignored;
    fs::remove(file, ignored);
}

} // namespace
} // namespace ql

namespace ql {
namespace {

TEST(AssetKindsTest, KindsWithoutARoleAreRegisteredAsTheirEntriesSay) {
    registerBuiltInAssetKinds();
    AssetTypeRegistry& registry = AssetTypeRegistry::instance();
    // Kind 10 is abstract; 18 is a graph kind with a factory and no importer; 26 and 27 import their
    // extensions through the standard import, which describes itself.
    EXPECT_EQ(registry.findTypeByName("AssetKind10").nameHash, assetkinds::assetKind10().nameHash);
    EXPECT_EQ(registry.createObject(assetkinds::assetKind10()), nullptr);
    const auto graph = registry.createObject(assetkinds::assetKind18());
    ASSERT_NE(graph, nullptr);
    EXPECT_TRUE(graph->kind().isKindOf(assetkinds::graphAsset()));
    EXPECT_EQ(registry.importerForType(assetkinds::assetKind18()), nullptr);
    for (const AssetType* kind : {&assetkinds::assetKind26(), &assetkinds::assetKind27()}) {
        // Compares descriptor addresses, which works because each accessor returns the same
        // descriptor on every call.
        const std::string extension = kind == &assetkinds::assetKind26() ? ".kind26" : ".kind27";
        const auto importer = registry.importerForExtension(extension);
        ASSERT_NE(importer, nullptr) << extension;
        EXPECT_EQ(importer->type().nameHash, kind->nameHash);
        EXPECT_EQ(registry.extensionForType(*kind), extension);
        const auto object = registry.createObject(*kind);
        ASSERT_NE(object, nullptr) << extension;
        EXPECT_EQ(object->kind().nameHash, kind->nameHash);
    }
    // Descriptions: only importers that make something other than the standard object have a line.
    std::map<std::string, std::string> lines;
    for (const auto& [extension, line] : registry.importerDescriptions()) lines[extension] = line;
    for (const char* described : {".kind26", ".kind27", ".bytes", ".wav", ".clip"}) {
        // operator[] inserts an empty string for a missing extension, so a missing description
        // fails here as an empty line.
        EXPECT_FALSE(lines[described].empty()) << described;
    }
    // Uses count, because operator[] would insert the entry whose absence is being checked.
    EXPECT_EQ(lines.count(".bin"), 0u) << "the standard file import has no line";
}

} // namespace
} // namespace ql

namespace ql {
namespace {

// The kind table after start-up: abstract kinds make no objects, the described data kinds and the particle
// kinds are data assets, the two further file kinds import file-backed objects of their own kind, and the
// two kinds that share a name keep the first descriptor while the later factory wins.
TEST(AssetKindsTest, StartUpRegistrationFollowsTheKindTable) {
    registerBuiltInAssetKinds();
    AssetTypeRegistry& registry = AssetTypeRegistry::instance();
    struct Case {
        const AssetType* kind;
        bool instantiable;
        const AssetType* base; // a kind it must be of, or null
    };
    const Case cases[] = {
        {&assetkinds::dataAsset(), false, nullptr},
        {&assetkinds::assetKind10(), false, nullptr},
        {&assetkinds::imageAsset(), false, &assetkinds::fileAsset()},
        {&assetkinds::generatedImage(), false, &assetkinds::fileAsset()},
        {&assetkinds::graphAsset(), false, nullptr},
        {&assetkinds::assetKind04(), true, &assetkinds::fileAsset()},
        {&assetkinds::assetKind05(), true, &assetkinds::fileAsset()},
        {&assetkinds::assetKind16(), true, nullptr},
        {&assetkinds::inlineIcon(), true, &assetkinds::dataAsset()},
        {&assetkinds::textStyle(), true, &assetkinds::dataAsset()},
        {&assetkinds::particleEmitter(), true, &assetkinds::dataAsset()},
    };
    for (const Case& c : cases) {
        // One lookup gives a pointer and the other a reference; equal addresses show that name and
        // hash lead to the same descriptor.
        EXPECT_EQ(registry.findType(c.kind->name), &registry.findTypeByHash(c.kind->nameHash)) << c.kind->name;
        EXPECT_EQ(registry.findTypeByHash(c.kind->nameHash).nameHash, c.kind->nameHash) << c.kind->name;
        EXPECT_EQ(registry.createObject(*c.kind) != nullptr, c.instantiable) << c.kind->name;
        if (c.base != nullptr) {
            EXPECT_TRUE(c.kind->isKindOf(*c.base)) << c.kind->name;
        }
    }
    EXPECT_EQ(registry.findType("NoSuchKind"), nullptr);
    EXPECT_EQ(registry.findType(""), nullptr);

    for (const AssetType* kind : {&assetkinds::assetKind04(), &assetkinds::assetKind05()}) {
        const std::string extension = registry.extensionForType(*kind);
        ASSERT_FALSE(extension.empty()) << kind->name;
        const auto importer = registry.importerForExtension(extension);
        ASSERT_NE(importer, nullptr) << extension;
        EXPECT_EQ(importer->type().nameHash, kind->nameHash);
        const auto object = registry.createObject(*kind);
        ASSERT_NE(object, nullptr);
        // The kind alone does not show the C++ class, so the cast checks that the factory really
        // makes a file-backed object.
        EXPECT_NE(dynamic_cast<FileBackedAsset*>(object.get()), nullptr) << kind->name;
        EXPECT_EQ(object->kind().nameHash, kind->nameHash);
    }

    // The two kinds have the same name, so the second name tells them apart: the lookup yields the
    // first descriptor, while the object made from it carries the other one's second name.
    const AssetType& shared = registry.findTypeByName("PlainFileAsset");
    EXPECT_EQ(&shared, &assetkinds::plainFile());
    EXPECT_EQ(shared.secondName, "PlainFile");
    const auto made = registry.createObject(shared);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->kind().secondName, assetkinds::plainFileObject().secondName) << "made by the later factory";
}

// An importer registered under an extension key without its dot is reported with the dot.
TEST(AssetKindsTest, ExtensionOfAKindGetsItsDot) {
    static const AssetType kind("ExtensionProbeKind");
    AssetTypeRegistry& registry = AssetTypeRegistry::instance();
    const struct {
        const char* key;
        const char* expected;
    } cases[] = {{".probe", ".probe"}, {"probe2", ".probe2"}};
    for (const auto& c : cases) {
        auto importer = std::make_shared<AssetImporter>(kind);
        // Both rounds register the same kind, so the second also shows that the newest
        // registration decides: "probe2" is reported as ".probe2" although ".probe" is still
        // registered.
        registry.registerImporter(c.key, kind, importer);
        EXPECT_EQ(registry.extensionForType(kind), c.expected) << c.key;
    }
}

} // namespace
} // namespace ql
