#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "assets/AssetCollection.h"
#include "assets/AssetKinds.h"

namespace ql {
namespace {

std::string item(const std::string& name, const AssetId& id, const char* kind, const std::string& refs = "") {
    return "\"" + name + "\": {\"id\": \"" + formatAssetId(id) + "\", \"type\": \"" + kind +
           "\", \"data\": {\"refs\": [" + refs + "]}}";
}

TEST(AssetCollectionTest, ReloadKeepsMergedChildrenAndDropsTheOthers) {
    registerBuiltInAssetKinds();
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("ql_collection_" + std::to_string(::getpid()) + ".collection");
    const AssetId a = derivedAssetId(1, "a"), b = derivedAssetId(1, "b"), c = derivedAssetId(1, "c");
    auto write = [&](const std::string& items) { std::ofstream(file) << "{\"items\": {" << items << "}}"; };
    const std::string ref = [&](const AssetId& id) { return "\"" + formatAssetId(id) + "\""; }(b);
    write(item("a", a, "AssetCollection", ref) + ", " + item("b", b, "AssetCollection", "\"" + formatAssetId(a) + "\"") +
          ", " + item("c", c, "FileAsset") + ", \"bad\": {\"id\": \"nope\", \"type\": \"FileAsset\"}" + ", " +
          item("odd", derivedAssetId(1, "odd"), "NoSuchKind"));

    AssetDatabase db;
    auto node = db.root()->createPath("sets/main");
    node->setFilePath(file.string());
    node->setMeta(newAssetMeta(assetkinds::collection(), derivedAssetId(2, "sets/main")));
    AssetLoadQueue queue;
    queue.add(node);
    ASSERT_EQ(queue.loadAll(), 1);
    EXPECT_EQ(node->childCount(), 3u);
    AssetNode* childA = db.findById(a);
    ASSERT_NE(childA, nullptr);
    EXPECT_EQ(childA->path(), "sets/main/a");
    EXPECT_TRUE(childA->isSubAsset);
    // a and b refer to each other: the walk ends.
    EXPECT_EQ(db.referenceClosure(a).size(), 2u);

    // Reload without c: a and b keep their nodes, c goes with its id.
    write(item("a", a, "AssetCollection") + ", " + item("b", b, "FileAsset"));
    queue.add(node);
    ASSERT_EQ(queue.loadAll(true), 1);
    EXPECT_EQ(db.findById(a), childA);
    EXPECT_EQ(db.findById(c), nullptr);
    EXPECT_EQ(node->findChild("c"), nullptr);
    // b changed its kind: reported and skipped, so it is no longer merged and goes too.
    EXPECT_EQ(db.findById(b), nullptr);
    EXPECT_EQ(node->childCount(), 1u);
    std::filesystem::remove(file);
}

TEST(AssetCollectionTest, RefusesTextsThatAreNotCollections) {
    const char* texts[] = {"", "[]", "{\"items\": 3}", "{\"other\": {}}", "{\"items\": {\"x\": 1}"};
    for (const char* text : texts) {
        std::vector<SubAssetEntry> items;
        EXPECT_FALSE(readCollectionItems(text, std::char_traits<char>::length(text), "t", items)) << text;
        EXPECT_TRUE(items.empty());
    }
}

// Only kinds that hold a reference list take the listed references; other kinds ignore them.
TEST(AssetCollectionTest, ReferencesGoOnlyToReferenceLists) {
    registerBuiltInAssetKinds();
    const AssetId a = derivedAssetId(3, "a"), b = derivedAssetId(3, "b");
    const std::string ref = "\"" + formatAssetId(a) + "\"";
    const std::string text =
        "{\"items\": {" + item("list", a, "AssetCollection", ref) + ", " + item("file", b, "FileAsset", ref) + "}}";
    std::vector<SubAssetEntry> items;
    ASSERT_TRUE(readCollectionItems(text.c_str(), text.size(), "t", items));
    ASSERT_EQ(items.size(), 2u);
    for (const SubAssetEntry& entry : items) {
        ASSERT_NE(entry.object, nullptr);
        if (entry.name == "list") {
            ASSERT_NE(entry.object->asReferenceList(), nullptr);
            EXPECT_EQ(entry.object->references(), std::vector<AssetId>{a});
        } else {
            EXPECT_EQ(entry.object->asReferenceList(), nullptr);
            EXPECT_TRUE(entry.object->references().empty());
        }
    }
}

// Items are read through their kind's fields; an item without a data object is skipped.
TEST(AssetCollectionTest, ItemsReadTheirFieldsAndNeedADataObject) {
    registerBuiltInAssetKinds();
    const AssetId a = derivedAssetId(4, "a"), b = derivedAssetId(4, "b");
    const std::string text = "{\"items\": {\"a\": {\"id\": \"" + formatAssetId(a) +
                             "\", \"type\": \"ResourcePathAsset\", \"data\": {\"path\": \"pics/a.png\"}}, \"b\": {\"id\": \"" +
                             formatAssetId(b) + "\", \"type\": \"ResourcePathAsset\", \"data\": 7}}}";
    std::vector<SubAssetEntry> items;
    ASSERT_TRUE(readCollectionItems(text.c_str(), text.size(), "t", items));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].name, "a");
    auto* asset = dynamic_cast<ResourcePathAsset*>(items[0].object.get());
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(asset->path, "pics/a.png");
}

// A reload copies each item's values into the object its node already holds, so holders of that object
// see the new values; reference lists take their new items the same way.
TEST(AssetCollectionTest, ReloadCopiesIntoTheObjectsNodesHold) {
    registerBuiltInAssetKinds();
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("ql_collection_copy_" + std::to_string(::getpid()) + ".collection");
    const AssetId p = derivedAssetId(5, "p"), l = derivedAssetId(5, "l");
    auto write = [&](const std::string& path, const std::string& refs) {
        std::ofstream(file) << "{\"items\": {\"p\": {\"id\": \"" << formatAssetId(p)
                            << "\", \"type\": \"ResourcePathAsset\", \"data\": {\"path\": \"" << path << "\"}}, "
                            << item("l", l, "AssetCollection", refs) << "}}";
    };
    write("one.png", "");
    AssetDatabase db;
    auto node = db.root()->createPath("sets/copy");
    node->setFilePath(file.string());
    node->setMeta(newAssetMeta(assetkinds::collection(), derivedAssetId(6, "sets/copy")));
    AssetLoadQueue queue;
    queue.add(node);
    ASSERT_EQ(queue.loadAll(), 1);
    ASSERT_NE(db.findById(p), nullptr);
    const std::shared_ptr<AssetObject> held = db.findById(p)->object();
    const std::shared_ptr<AssetObject> heldList = db.findById(l)->object();
    ASSERT_NE(held, nullptr);
    ASSERT_NE(heldList, nullptr);

    write("two.png", "\"" + formatAssetId(p) + "\"");
    queue.add(node);
    ASSERT_EQ(queue.loadAll(true), 1);
    EXPECT_EQ(db.findById(p)->object(), held);
    EXPECT_EQ(dynamic_cast<ResourcePathAsset&>(*held).path, "two.png");
    EXPECT_EQ(db.findById(l)->object(), heldList);
    EXPECT_EQ(heldList->references(), std::vector<AssetId>{p});
    std::filesystem::remove(file);
}

// A renamed item keeps its node (id, object, holders) under the new name; an item that repeats another's
// id becomes an asset of its own with a fresh id.
TEST(AssetCollectionTest, RenamedItemsKeepTheirNodeAndRepeatedIdsGetTheirOwn) {
    registerBuiltInAssetKinds();
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("ql_collection_rename_" + std::to_string(::getpid()) + ".collection");
    const AssetId a = derivedAssetId(8, "a");
    auto write = [&](const std::string& items) { std::ofstream(file) << "{\"items\": {" << items << "}}"; };
    write(item("a", a, "AssetCollection"));
    AssetDatabase db;
    auto node = db.root()->createPath("sets/rename");
    node->setFilePath(file.string());
    node->setMeta(newAssetMeta(assetkinds::collection(), derivedAssetId(9, "sets/rename")));
    AssetLoadQueue queue;
    queue.add(node);
    ASSERT_EQ(queue.loadAll(), 1);
    AssetNode* original = db.findById(a);
    ASSERT_NE(original, nullptr);
    const std::shared_ptr<AssetObject> held = original->object();

    write(item("renamed", a, "AssetCollection"));
    queue.add(node);
    ASSERT_EQ(queue.loadAll(true), 1);
    EXPECT_EQ(db.findById(a), original);
    EXPECT_EQ(original->path(), "sets/rename/renamed");
    EXPECT_EQ(original->object(), held);
    EXPECT_EQ(node->childCount(), 1u);

    write(item("renamed", a, "AssetCollection") + ", " + item("twin", a, "AssetCollection"));
    queue.add(node);
    ASSERT_EQ(queue.loadAll(true), 1);
    EXPECT_EQ(db.findById(a), original);
    EXPECT_EQ(node->childCount(), 2u);
    const std::shared_ptr<AssetNode> twin = node->findChild("twin");
    ASSERT_NE(twin, nullptr);
    ASSERT_NE(twin->meta(), nullptr);
    EXPECT_FALSE(twin->meta()->id == a);
    EXPECT_EQ(db.findById(twin->meta()->id), twin.get());
    std::filesystem::remove(file);
}

} // namespace
} // namespace ql
