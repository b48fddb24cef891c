#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>

#include "assets/AssetDatabase.h"
#include "assets/AssetKinds.h"
#include "core/Log.h"
#include "json/JsonNode.h"
#include "core/Task.h"

namespace ql {
namespace {

namespace fs = std::filesystem;

class TempFolder {
public:
    TempFolder() {
        path_ = fs::temp_directory_path() / ("ql_assetdb_" + std::to_string(::getpid()) + "_" + std::to_string(counter()++));
        fs::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    std::string path() const { return path_.string(); }
    void write(const std::string& relative, const std::string& text) const {
        fs::create_directories((path_ / relative).parent_path());
        std::ofstream(path_ / relative, std::ios::binary) << text;
    }

private:
    static int& counter() {
        static int n = 0;
        return n;
    }
    fs::path path_;
};

std::string metaText(const AssetId& id, const char* kind) {
    AssetMeta meta;
    meta.setId(id);
    meta.setType(AssetTypeRegistry::instance().findTypeByName(kind));
    return meta.toJsonText();
}

TEST(AssetIdTest, TextFormRoundTripsAndRefusesMalformedTexts) {
    AssetId id;
    for (int i = 0; i < 16; ++i) {
        id.bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(i * 17);
    }
    EXPECT_EQ(formatAssetId(id), "00112233-4455-6677-8899-aabbccddeeff");
    EXPECT_EQ(parseAssetId("00112233-4455-6677-8899-AABBCCDDEEFF"), id);
    const char* bad[] = {"", "00112233-4455-6677-8899-aabbccddeef", "0011223344556677-8899-aabbccddeeff0",
                         "00112233-4455-6677-8899-aabbccddeefg", "00112233_4455-6677-8899-aabbccddeeff"};
    for (const char* text : bad) {
        AssetId out = id;
        EXPECT_FALSE(parseAssetId(text, out)) << text;
        EXPECT_EQ(out, id) << text;
        EXPECT_TRUE(parseAssetId(text).isNull()) << text;
    }
}

TEST(AssetIdTest, DerivedIdsComeFromKindAndPathOnly) {
    registerBuiltInAssetKinds();
    const uint32_t kind = assetkinds::textureAsset().nameHash;
    const AssetId a = derivedAssetId(kind, "ui/button.png");
    EXPECT_EQ(a, derivedAssetId(kind, "ui/button.png"));
    EXPECT_NE(a, derivedAssetId(kind, "ui/button2.png"));
    EXPECT_NE(a, derivedAssetId(assetkinds::fileAsset().nameHash, "ui/button.png"));
    // Kind hash leads, little-endian; version and variant bits are set.
    EXPECT_EQ(a.bytes[0] | a.bytes[1] << 8 | a.bytes[2] << 16 | static_cast<uint32_t>(a.bytes[3]) << 24, kind);
    EXPECT_EQ(a.bytes[6] & 0xF0, 0x40);
    EXPECT_EQ(a.bytes[8] & 0xC0, 0x80);
    // Empty path: FNV offset bases alone (h32 0x811C9DC5, h64 0xCBF29CE484222325).
    const AssetId e = derivedAssetId(0, "");
    EXPECT_EQ(formatAssetId(e), "00000000-c59d-4c25-a523-2284e49cf2cb");
    const AssetId r = randomAssetId(kind);
    EXPECT_EQ(r.bytes[0] | r.bytes[1] << 8 | r.bytes[2] << 16 | static_cast<uint32_t>(r.bytes[3]) << 24, kind);
    EXPECT_EQ(r.bytes[6] & 0xF0, 0x40);
    EXPECT_EQ(r.bytes[8] & 0xC0, 0x80);
}

TEST(AssetIdTest, IdHashIsNonNegativeAndZeroOnlyForNull) {
    EXPECT_EQ(assetIdHash(AssetId{}), 0);
    int remixed = 0;
    for (int i = 0; i < 200; ++i) {
        const AssetId id = derivedAssetId(1234, "file" + std::to_string(i));
        const int32_t h = assetIdHash(id);
        EXPECT_GE(h, 0);
        remixed += static_cast<uint32_t>(h) != fnv1a32Unsigned(id.bytes.data(), 16) ? 1 : 0;
    }
    EXPECT_GT(remixed, 0); // about half the ids need the re-mix
}

TEST(AssetKindTest, KindsFollowTheirParentsByHash) {
    registerBuiltInAssetKinds();
    EXPECT_EQ(assetKindNameHash(""), 2166136261u);
    EXPECT_NE(assetKindNameHash("\xE9"), fnv1a32Unsigned("\xE9", 1)); // name bytes are sign-extended
    EXPECT_TRUE(assetkinds::textureAsset().isKindOf(assetkinds::fileAsset()));
    EXPECT_FALSE(assetkinds::fileAsset().isKindOf(assetkinds::textureAsset()));
    const AssetType sameName("FileAsset");
    EXPECT_TRUE(assetkinds::textureAsset().isKindOf(sameName));
    AssetTypeRegistry& registry = AssetTypeRegistry::instance();
    EXPECT_EQ(&registry.findTypeByName("TextureAsset"), &assetkinds::textureAsset());
    EXPECT_TRUE(registry.findTypeByName("NoSuchKind").isEmpty());
    EXPECT_EQ(registry.extensionForType(assetkinds::clipAsset()), ".clip");
    EXPECT_EQ(registry.importerForExtension(".png")->type().nameHash, assetkinds::textureAsset().nameHash);
    EXPECT_EQ(registry.importerForExtension("png"), nullptr);
}

// The object form holds what the text form writes, and always a settings object.
TEST(AssetMetaTest, TheObjectFormAlwaysHoldsASettingsObject) {
    registerBuiltInAssetKinds();
    AssetMeta meta;
    meta.setId(derivedAssetId(7, "x"));
    meta.setType(assetkinds::textureAsset());
    std::unique_ptr<JsonObject> plain = meta.toJson();
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(plain->getObject("settings"), nullptr);
    EXPECT_EQ(plain->getObject("settings")->size(), 0);
    EXPECT_NE(plain->getString("id"), nullptr);
    meta.settings = R"({"mip":true})";
    std::unique_ptr<JsonObject> set = meta.toJson();
    ASSERT_NE(set->getObject("settings"), nullptr);
    EXPECT_NE(set->getObject("settings")->getBool("mip"), nullptr);
}

TEST(AssetMetaTest, JsonFormRoundTripsAndMalformedMembersTakeDefaults) {
    registerBuiltInAssetKinds();
    AssetMeta meta;
    meta.setId(derivedAssetId(7, "x"));
    meta.setType(assetkinds::textureAsset());
    meta.labels = {"b", "a"};
    meta.baseId = derivedAssetId(7, "base");
    meta.settings = R"({"mip":true})";
    const std::string text = meta.toJsonText();
    AssetMeta back;
    ASSERT_TRUE(back.fromJsonText(text.data(), text.size()));
    EXPECT_EQ(back.id, meta.id);
    EXPECT_EQ(back.idHash, meta.idHash);
    EXPECT_EQ(back.baseId, meta.baseId);
    EXPECT_EQ(back.type.nameHash, assetkinds::textureAsset().nameHash);
    EXPECT_EQ(back.labels, meta.labels);
    EXPECT_EQ(back.toJsonText(), text);

    struct Case {
        const char* json;
        bool parses;
        bool nullId;
        const char* typeName;
    };
    const Case cases[] = {
        {R"({"id": "not-an-id", "type": "TextureAsset"})", true, true, "TextureAsset"},
        {R"({"id": 12, "type": 5, "labels": "x", "settings": []})", true, true, ""},
        {R"({"type": "Unknown"})", true, true, "Unknown"},
        {R"([1, 2])", false, true, ""},
        {R"({"id": "00112233-4455-6677-8899-aabbccddeeff")", false, true, ""},
        {"", false, true, ""},
    };
    for (const Case& c : cases) {
        AssetMeta m;
        EXPECT_EQ(m.fromJsonText(c.json, std::char_traits<char>::length(c.json)), c.parses) << c.json;
        EXPECT_EQ(m.id.isNull(), c.nullId) << c.json;
        EXPECT_EQ(m.idHash, 0) << c.json;
        EXPECT_EQ(m.typeName, c.typeName) << c.json;
        EXPECT_EQ(m.settings, "{}") << c.json;
    }
}

TEST(AssetDatabaseTest, ScansFixtureFolderOnThePoolAndOnOneThreadAlike) {
    registerBuiltInAssetKinds();
    TempFolder folder;
    const AssetId texture = derivedAssetId(assetkinds::textureAsset().nameHash, "ui/button.png");
    const AssetId clip = derivedAssetId(assetkinds::clipAsset().nameHash, "clips/Walk.clip");
    folder.write("ui/button.png.meta", metaText(texture, "TextureAsset"));
    folder.write("clips/Walk.clip.meta", metaText(clip, "ClipAsset"));
    folder.write("Zebra.bin.meta", metaText(derivedAssetId(1, "z"), "FileAsset"));
    folder.write("apple.bin.meta", metaText(derivedAssetId(1, "a"), "FileAsset"));
    folder.write("broken.bin.meta", "{ not json");
    folder.write("ui/button.png", "not read by the scan");
    WorkerPool shared(2, "test-pool");
    for (int threads : {0, 3, -1}) { // -1: the shared pool
        AssetDatabase db;
        AssetSource source(db, folder.path());
        const AssetScanResult& result = threads >= 0 ? source.ensureScanned(threads) : source.ensureScanned(shared);
        EXPECT_EQ(result.metaFiles, 5) << threads;
        EXPECT_EQ(result.failures, 1) << threads;
        EXPECT_EQ(db.registeredCount(), 4u) << threads;
        EXPECT_EQ(source.loadQueue().size(), 4u) << threads;
        source.mountAt("game/content");
        AssetNode* node = db.findById(texture);
        ASSERT_NE(node, nullptr) << threads;
        EXPECT_EQ(node->path(), "game/content/ui/button");
        EXPECT_EQ(source.rootPath(), "game/content");
        const std::pair<const char*, const char*> relative[] = {
            {"game/content/ui/button", "ui/button"}, {"game/content/", ""}, {"game/content", ""},
            {"game/contents/ui", ""}, {"game", ""}, {"", ""}, {"other/content/ui/button", ""}};
        for (const auto& [full, part] : relative) EXPECT_EQ(source.relativePath(full), part) << full;
        EXPECT_EQ(db.findPath("game/content/clips/Walk").get(), db.findById(clip));
        EXPECT_EQ(db.findByIdHash(assetIdHash(clip)), db.findById(clip));
        std::vector<std::string> order;
        for (const auto& entry : source.root()->children()) {
            order.push_back(entry.first);
        }
        EXPECT_EQ(order, (std::vector<std::string>{"apple", "clips", "ui", "Zebra"})) << threads;
        // The second call does not scan again.
        EXPECT_EQ(&source.ensureScanned(1), &result);

        AssetLoadQueue queue;
        queue.addAll(source.loadQueue());
        EXPECT_EQ(queue.loadAll(), 4);
        EXPECT_TRUE(node->object() != nullptr && node->object()->kind().isKindOf(assetkinds::fileAsset()));
        EXPECT_EQ(node->object()->node(), node);
    }
}

TEST(AssetDatabaseTest, MovedNodeIsStillFoundByItsId) {
    registerBuiltInAssetKinds();
    AssetDatabase db;
    std::shared_ptr<AssetNode> node = db.root()->createPath("a/b/tex");
    const AssetId id = db.makeAssetId(assetkinds::textureAsset(), node->path(), true);
    node->setMeta(newAssetMeta(assetkinds::textureAsset(), id));
    db.root()->createPath("c/first");
    db.root()->createPath("c/second");
    EXPECT_EQ(node->path(), "a/b/tex");

    std::shared_ptr<AssetNode> moved = db.moveNode("a/b/tex", "c/renamed", 1);
    ASSERT_EQ(moved, node);
    EXPECT_EQ(db.findById(id), node.get());
    EXPECT_EQ(node->path(), "c/renamed");
    EXPECT_STREQ(assetIdName(db, id).c_str(), "renamed");
    EXPECT_EQ(db.findPath("a/b/tex"), nullptr);
    EXPECT_EQ(db.findPath("c")->children()[1].second, node);
    EXPECT_EQ(db.moveNode("no/such", "x", 0), nullptr);

    // A clash on the derived id gives a random id of the same kind, or the derived one when asked.
    const AssetId again = db.makeAssetId(assetkinds::textureAsset(), "a/b/tex", true);
    EXPECT_NE(again, id);
    EXPECT_EQ(db.makeAssetId(assetkinds::textureAsset(), "a/b/tex", false), id);

    // Removing with unregister drops the id; without, it stays.
    db.findPath("c")->removeChild("renamed", true);
    EXPECT_EQ(db.findById(id), nullptr);
    EXPECT_STREQ(assetIdName(db, id).c_str(), ""); // no longer registered
}

TEST(AssetDatabaseTest, ReferenceWalkEndsOnCycles) {
    registerBuiltInAssetKinds();
    AssetDatabase db;
    auto make = [&](const std::string& path) {
        std::shared_ptr<AssetNode> node = db.root()->createPath(path);
        node->setMeta(newAssetMeta(assetkinds::collection(), derivedAssetId(assetkinds::collection().nameHash, path)));
        node->setObject(std::make_shared<AssetReferenceList>(assetkinds::collection()));
        return node;
    };
    auto a = make("a");
    auto b = make("b");
    auto c = make("c");
    auto refs = [](const std::shared_ptr<AssetNode>& n) { return static_cast<AssetReferenceList*>(n->object().get()); };
    refs(a)->items = {b->meta()->id, c->meta()->id};
    refs(b)->items = {c->meta()->id, AssetId{}, derivedAssetId(9, "missing")};
    refs(c)->items = {a->meta()->id, c->meta()->id}; // back to the start and to itself
    std::vector<AssetNode*> order = db.referenceClosure(a->meta()->id);
    EXPECT_EQ(order, (std::vector<AssetNode*>{a.get(), b.get(), c.get()}));
    EXPECT_EQ(db.referenceClosure(AssetId{}).size(), 0u);
}

TEST(AssetDatabaseTest, SourcesSharingAStemKeepBothRecords) {
    registerBuiltInAssetKinds();
    TempFolder folder;
    const AssetId json = derivedAssetId(1, "ui/main.json");
    const AssetId script = derivedAssetId(1, "ui/main.qc");
    folder.write("ui/main.json.meta", metaText(json, "FileAsset"));
    folder.write("ui/main.qc.meta", metaText(script, "FileAsset"));
    AssetDatabase db;
    AssetSource source(db, folder.path());
    EXPECT_EQ(source.ensureScanned(2).assets, 2);
    AssetNode* a = db.findById(json);
    AssetNode* b = db.findById(script);
    ASSERT_TRUE(a != nullptr && b != nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->meta()->id, json);
    EXPECT_EQ(b->meta()->id, script);
    AssetLoadQueue queue;
    queue.addAll(source.loadQueue());
    EXPECT_EQ(queue.loadAll(), 2);
}

// The standard importers of the file kinds (FileAsset, the images and the two further file kinds) make
// meta records of their own kind whose ids are derived as FileAsset's; the other importers derive ids from
// their own kind.
TEST(AssetDatabaseTest, FileKindsDeriveTheirDefaultIdsAsFileAssets) {
    registerBuiltInAssetKinds();
    const uint32_t file = assetkinds::fileAsset().nameHash;
    const struct {
        const char* path;
        const AssetType& type;
        uint32_t idKind;
    } cases[] = {
        {"data/blob.bin", assetkinds::fileAsset(), file},
        {"ui/icon.png", assetkinds::textureAsset(), file},
        {"ui/photo.jpg", assetkinds::textureAsset(), file},
        {"ui/etc.ktx", assetkinds::textureAsset(), file},
        {"ui/pvrtc.pvr", assetkinds::textureAsset(), file},
        {"misc/a.kind04", assetkinds::assetKind04(), file},
        {"misc/b.kind05", assetkinds::assetKind05(), file},
        {"misc/c.kind26", assetkinds::assetKind26(), assetkinds::assetKind26().nameHash},
        {"ui/screen.clip", assetkinds::clipAsset(), assetkinds::clipAsset().nameHash},
    };
    for (const auto& c : cases) {
        const std::string path = c.path;
        const auto importer = AssetTypeRegistry::instance().importerForExtension(path.substr(path.rfind('.')));
        ASSERT_NE(importer, nullptr) << path;
        const std::shared_ptr<AssetMeta> meta = importer->createDefaultMeta(path);
        ASSERT_NE(meta, nullptr) << path;
        EXPECT_EQ(meta->type.nameHash, c.type.nameHash) << path;
        EXPECT_EQ(meta->id, derivedAssetId(c.idKind, path)) << path;
    }
}

TEST(AssetDatabaseTest, GeneratedMetaFilesScanBackToDerivedIds) {
    registerBuiltInAssetKinds();
    TempFolder folder;
    folder.write("ui/icon.png", "x");
    folder.write("ui/panel.kind04", "x");
    folder.write("data.bin", "x");
    folder.write("kept.bin", "x");
    folder.write("kept.bin.meta", metaText(derivedAssetId(5, "kept"), "FileAsset"));
    // A meta file written before image ids were derived as FileAsset's keeps its id: the scan writes only
    // missing meta files and reads the id a file holds.
    const AssetId oldId = derivedAssetId(assetkinds::textureAsset().nameHash, "ui/old.png");
    folder.write("ui/old.png", "x");
    folder.write("ui/old.png.meta", metaText(oldId, "TextureAsset"));
    EXPECT_EQ(generateMissingMetaFiles(folder.path()), 3);
    EXPECT_EQ(generateMissingMetaFiles(folder.path()), 0);
    AssetDatabase db;
    AssetSource source(db, folder.path());
    EXPECT_EQ(source.ensureScanned(2).assets, 5);
    const uint32_t file = assetkinds::fileAsset().nameHash;
    AssetNode* icon = db.findById(derivedAssetId(file, "ui/icon.png"));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->kind().nameHash, assetkinds::textureAsset().nameHash);
    AssetNode* panel = db.findById(derivedAssetId(file, "ui/panel.kind04"));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->kind().nameHash, assetkinds::assetKind04().nameHash);
    EXPECT_NE(db.findById(derivedAssetId(5, "kept")), nullptr);
    AssetNode* old = db.findById(oldId);
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->kind().nameHash, assetkinds::textureAsset().nameHash);
}

TEST(AssetDatabaseTest, ExportedMetaFilesAreWrittenWholeAndNeverReplaceAFile) {
    registerBuiltInAssetKinds();
    TempFolder folder;
    folder.write("ui/icon.png", "x");
    folder.write("notes.txt", "x");
    folder.write("kept.bin", "x");
    folder.write("kept.bin.meta", "{\"labels\": [\"mine\"]}");
    folder.write("old.png.meta", "{}"); // a meta file is no asset of its own
    const std::vector<std::string> listed = {folder.path() + "/ui/icon.png", "notes.txt", folder.path() + "/kept.bin",
                                             folder.path() + "/old.png.meta"};
    std::vector<std::string> written = exportAssetDescriptors(folder.path(), listed);
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, (std::vector<std::string>{folder.path() + "/notes.txt.meta", folder.path() + "/ui/icon.png.meta"}));
    std::ifstream kept(folder.path() + "/kept.bin.meta");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "{\"labels\": [\"mine\"]}");
    AssetMeta icon;
    std::ifstream iconFile(folder.path() + "/ui/icon.png.meta");
    const std::string iconText(std::istreambuf_iterator<char>(iconFile), {});
    ASSERT_TRUE(icon.fromJsonText(iconText.data(), iconText.size()));
    EXPECT_EQ(icon.type.nameHash, assetkinds::textureAsset().nameHash);
    EXPECT_EQ(icon.id, derivedAssetId(assetkinds::fileAsset().nameHash, "ui/icon.png"));
    // Nothing is left under a temporary name, and a second export writes nothing.
    for (const auto& item : fs::recursive_directory_iterator(folder.path())) {
        EXPECT_EQ(item.path().string().find(".tmp"), std::string::npos) << item.path();
    }
    EXPECT_TRUE(exportAssetDescriptors(folder.path(), listed).empty());
    // A folder that cannot be written: reported, nothing listed.
    const int errors = getErrorCount();
    EXPECT_TRUE(exportAssetDescriptors(folder.path() + "/no/such/folder", {"a.png"}).empty());
    EXPECT_EQ(getErrorCount(), errors + 1);
}

TEST(AssetDatabaseTest, AMetaFileRecordingAFailedImportRegistersNothing) {
    registerBuiltInAssetKinds();
    TempFolder folder;
    folder.write("broken.png.meta", "{\"error\": \"the picture could not be imported\"}");
    folder.write("empty.bin.meta", "{\"error\": \"\"}");               // no error text: an asset without a kind
    // With a kind the error member is no matter.
    folder.write("typed.bin.meta", "{\"error\": \"old\", " + metaText(derivedAssetId(5, "typed"), "FileAsset").substr(1));
    folder.write("cut.png.meta", "{\"error\": ");
    AssetDatabase db;
    AssetSource source(db, folder.path());
    const AssetScanResult& result = source.ensureScanned(0);
    EXPECT_EQ(result.metaFiles, 4);
    EXPECT_EQ(result.failures, 1);
    EXPECT_EQ(result.importErrors, 1);
    EXPECT_EQ(result.assets, 2);
    EXPECT_EQ(source.root()->findPath("broken"), nullptr);
    EXPECT_NE(source.root()->findPath("empty"), nullptr);
    EXPECT_NE(source.root()->findPath("typed"), nullptr);
}

TEST(AssetNameTest, NamesAreCutAtCharacterBoundaries) {
    struct Case {
        const char* name;
        size_t max;
        const char* expected;
    };
    const Case cases[] = {
        {"abcdef", 3, "abc"},
        {"ab\xC3\xA9", 3, "ab"},          // é would be split
        {"ab\xC3\xA9", 4, "ab\xC3\xA9"},
        {"\xE2\x82\xAC\xE2\x82\xAC", 5, "\xE2\x82\xAC"}, // two euro signs
        {"x", 0, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cutNameAtCharacter(c.name, c.max), c.expected) << c.name;
    }
}

} // namespace
} // namespace ql

namespace ql {
namespace {

class CountingListener : public IAssetDatabaseListener {
public:
    void nodeAdded(AssetNode&) override { ++added; }
    void nodeRemoved(AssetNode&) override { ++removed; }
    int added = 0;
    int removed = 0;
};

TEST(AssetDatabaseTest, TypedCreationLookupsListenersAndKindCache) {
    registerBuiltInAssetKinds();
    AssetDatabase db;
    CountingListener listener;
    db.addListener(&listener);
    auto tex = db.createTyped("ui/icon", assetkinds::textureAsset());
    auto clip = db.createTyped("anim/walk", assetkinds::clipAsset());
    db.createFolder("empty/folder");
    EXPECT_EQ(listener.added, 2);
    EXPECT_EQ(tex->meta()->id, derivedAssetId(assetkinds::textureAsset().nameHash, "ui/icon"));
    ASSERT_NE(tex->object(), nullptr);

    struct Case {
        const char* path;
        const AssetType* kind;
        bool found;
    };
    const Case cases[] = {{"ui/icon", &assetkinds::textureAsset(), true},
                          {"ui/icon", &assetkinds::fileAsset(), true}, // a texture is a file asset
                          {"anim/walk", &assetkinds::fileAsset(), false},
                          {"empty/folder", &assetkinds::fileAsset(), false},
                          {"ui/none", &assetkinds::fileAsset(), false}};
    for (const Case& c : cases) {
        EXPECT_EQ(db.findTyped(c.path, *c.kind) != nullptr, c.found) << c.path;
        EXPECT_EQ(db.objectAt(c.path, *c.kind) != nullptr, c.found) << c.path;
    }
    const int32_t hash = tex->meta()->idHash;
    EXPECT_TRUE(db.hasIdHash(hash));
    EXPECT_TRUE(db.hasObjectByIdHash(hash));
    EXPECT_EQ(db.metaByIdHash(hash), tex->meta().get());
    EXPECT_EQ(db.lockByIdHash(hash), tex);
    EXPECT_EQ(db.metaById(clip->meta()->id), clip->meta().get());

    auto files = db.nodesOfKind(assetkinds::fileAsset());
    EXPECT_EQ(files->size(), 1u);
    EXPECT_EQ(db.nodesOfKind(assetkinds::fileAsset()), files); // cached
    db.createTyped("ui/other", assetkinds::textureAsset());
    EXPECT_EQ(db.nodesOfKind(assetkinds::fileAsset())->size(), 2u); // the registration emptied the cache

    EXPECT_TRUE(db.removeAtPath("anim/walk", true));
    EXPECT_FALSE(db.removeAtPath("anim/walk", true));
    EXPECT_FALSE(db.hasId(clip->meta()->id));
    EXPECT_FALSE(db.hasIdHash(clip->meta()->idHash));
    EXPECT_EQ(listener.removed, 1);
    db.removeListener(&listener);

    AssetMeta meta;
    meta.setSourcePath("a\\\\b//c/d");
    EXPECT_EQ(meta.sourcePath, "a/b/c/d");
}

// However a subtree leaves the tree, no id of a node in it stays in the maps (the nodes are gone once the
// last pointer to them goes, so a stale entry would point at freed memory).
TEST(AssetDatabaseTest, NodesLeaveTheIdMapsWithTheirWholeSubtree) {
    registerBuiltInAssetKinds();
    const AssetType& kind = assetkinds::textureAsset();
    struct Case {
        const char* name;
        std::function<void(AssetDatabase&)> remove;
    };
    const Case cases[] = {
        {"removeAtPath", [](AssetDatabase& db) { db.removeAtPath("top", true); }},
        {"removeChild", [](AssetDatabase& db) { db.root()->removeChild("top", true); }},
        {"removeFromParent", [](AssetDatabase& db) { db.findPath("top")->removeFromParent(); }},
        {"addChild under the same name", [](AssetDatabase& db) { db.root()->addChild(std::make_shared<AssetNode>("top", nullptr)); }},
        {"detached without unregistering, then dropped", [](AssetDatabase& db) { db.root()->removeChild("top", false); }},
        {"meta replaced, then removed",
         [&](AssetDatabase& db) {
             // The first id stays registered while the node lives; it goes when the node does.
             db.findPath("top/mid/leaf")->setMeta(newAssetMeta(kind, derivedAssetId(kind.nameHash, "elsewhere")));
             db.removeAtPath("top", true);
         }},
    };
    for (const Case& c : cases) {
        AssetDatabase db;
        CountingListener listener;
        db.addListener(&listener);
        db.createTyped("top", kind);
        db.createTyped("top/mid", kind);
        const AssetId leaf = db.createTyped("top/mid/leaf", kind)->meta()->id;
        const std::shared_ptr<AssetNode> other = db.createTyped("other", kind);
        const int32_t otherHash = other->meta()->idHash;

        c.remove(db);
        ASSERT_EQ(db.registeredCount(), 1u) << c.name;
        EXPECT_EQ(db.findById(leaf), nullptr) << c.name;
        EXPECT_EQ(db.findPath("top/mid/leaf"), nullptr) << c.name;
        EXPECT_EQ(listener.removed, listener.added - 1) << c.name << " (every id that went was reported)";
        EXPECT_EQ(db.findByIdHash(otherHash), other.get()) << c.name;
        EXPECT_EQ(db.findByIdHash(assetIdHash(leaf)), nullptr) << c.name;
        db.removeListener(&listener);
    }

    // A node that outlives its database does not reach back into it when it goes.
    std::shared_ptr<AssetNode> survivor;
    {
        AssetDatabase db;
        survivor = db.createTyped("kept/leaf", kind);
        db.root()->removeChild("kept", false);
    }
    EXPECT_EQ(survivor->database(), nullptr);
    survivor.reset(); // under the sanitizer build: no access to the freed database
}

} // namespace
} // namespace ql

namespace ql {
namespace {

// A derived asset that leaves the database (removed with unregistering, or moved) is no longer listed by its
// base; detaching without unregistering, or a generated node, keeps the entry. Listeners hear of every node
// unregistered, one without an id included.
TEST(AssetDatabaseTest, UnregisteringADerivedNodeTakesItOffItsBase) {
    registerBuiltInAssetKinds();
    const AssetType& kind = assetkinds::textureAsset();
    struct Case {
        const char* name;
        bool generated;
        std::function<void(AssetDatabase&)> leave;
        size_t derivedLeft;
    };
    const Case cases[] = {
        {"removed with unregistering", false, [](AssetDatabase& db) { db.removeAtPath("derived", true); }, 0},
        {"moved", false, [](AssetDatabase& db) { db.moveNode("derived", "elsewhere/derived", 0); }, 0},
        {"detached without unregistering", false, [](AssetDatabase& db) { db.removeAtPath("derived", false); }, 1},
        {"generated, removed with unregistering", true, [](AssetDatabase& db) { db.removeAtPath("derived", true); }, 1},
    };
    for (const Case& c : cases) {
        AssetDatabase db;
        const std::shared_ptr<AssetNode> base = db.createTyped("base", kind);
        const std::shared_ptr<AssetNode> derived = db.createTyped("derived", kind);
        derived->isGenerated = c.generated;
        derived->meta()->baseId = base->meta()->id;
        base->addDerived(derived);
        c.leave(db);
        EXPECT_EQ(base->derivedNodes().size(), c.derivedLeft) << c.name;
    }

    AssetDatabase db;
    CountingListener listener;
    db.addListener(&listener);
    db.createFolder("folder");
    db.moveNode("folder", "moved/folder", 0);
    EXPECT_EQ(listener.added, 0);
    EXPECT_EQ(listener.removed, 1);
    db.removeListener(&listener);
}

} // namespace
} // namespace ql
