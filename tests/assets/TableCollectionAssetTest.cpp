/*
 * Exercises table assets, whose rows turn into child nodes with their own ids and objects. A
 * temporary folder is filled with a table and its meta file, scanned, mounted and loaded, while
 * the errors reported on the way are counted. The first test follows a good table with some bad
 * rows through loading, resource queueing and a reload. The second shows that a table which cannot
 * be used as a whole yields no children but still counts as loaded.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "assets/AssetDatabase.h"
#include "assets/AssetKinds.h"
#include "assets/TableCollectionAsset.h"
#include "core/String.h"
#include "core/Task.h"
#include "reflection/ResourceLoadQueue.h"

namespace ql {
namespace {

namespace fs = std::filesystem;
using test::errorsDuring;

constexpr const char* kIdA = "0a000000-0000-4000-8000-00000000000a";
constexpr const char* kIdB = "0b000000-0000-4000-8000-00000000000b";
constexpr const char* kIdC = "0c000000-0000-4000-8000-00000000000c";

class Folder {
public:
    // Owns a directory for the length of a test. The tag and the process id together keep its name
    // apart from other tests and other processes.
    explicit Folder(const std::string& tag)
        : path_(fs::temp_directory_path() / ("ql_assettables_" + tag + "_" + std::to_string(::getpid()))) {
        fs::create_directories(path_);
    }
    // Uses the overload that reports through an error code, so a failed removal cannot throw out
    // of the destructor.
    ~Folder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    void write(const std::string& relative, const std::string& text) const {
        // An output stream does not create missing directories, so they are made first.
        fs::create_directories((path_ / relative).parent_path());
        std::ofstream(path_ / relative, std::ios::binary) << text;
    }
    // The settings text goes into the meta file as it is, so it must be a complete JSON value. The
    // table's own id comes from here; the ids of its rows come from the table text.
    void writeTable(const std::string& relative, const std::string& id, const std::string& settings,
                    const std::string& text) const {
        write(relative, text);
        write(relative + ".meta", "{\"id\": \"" + id + "\", \"type\": \"TableCollectionAsset\", \"settings\": " +
                                      settings + "}");
    }
    std::string path() const { return path_.string(); }

private:
    fs::path path_;
};

// Two lines stand before the rows: the column names, then the column types.
std::string header() { return "Name,id,path\nString,String,String\n"; }

std::string pathOf(const std::shared_ptr<AssetNode>& node) {
    auto* asset = node != nullptr ? dynamic_cast<ResourcePathAsset*>(node->object().get()) : nullptr;
    return asset != nullptr ? asset->path : std::string("<none>");
}

// Scans the folder on the worker pool, mounts it as "content" and loads what it queued; the number of errors reported.
int scanAndLoad(AssetDatabase& /*db: the source scans into it*/, AssetSource& source) {
    // Scan and load both run inside the lambda so that errors from either are counted. The queue
    // is filled only after the scan has found the assets.
    return errorsDuring([&] {
        WorkerPool pool(2, "asset-tables");
        source.scan(&pool);
        source.mountAt("content");
        AssetLoadQueue queue;
        queue.addAll(source.loadQueue());
        queue.loadAll();
    });
}

TEST(TableCollectionAssetTest, RowsBecomeAssetsOfTheRowKindAndBadRowsAreReportedAndLeftOut) {
    registerBuiltInAssetKinds();
    Folder folder("rows");
    folder.writeTable("sounds/all.table", "10000000-0000-4000-8000-000000000001", "{\"rowKind\": \"ResourcePathAsset\"}",
                      header() + "hit," + kIdA + ",sounds/first.ogg\n" +  // replaced by the later row of the name
                          "miss," + kIdB + ",file://sounds/miss.ogg\n" +
                          "noid,,sounds/x.ogg\n" +
                          "badid,not-an-id,sounds/y.ogg\n" +
                          "hit," + kIdA + ",sounds/hit.ogg\n");
    AssetDatabase db;
    AssetSource source(db, folder.path());
    EXPECT_EQ(scanAndLoad(db, source), 3); // the duplicate, the missing id, the invalid id
    auto table = source.root()->findPath("sounds/all");
    ASSERT_NE(table, nullptr);
    auto* collection = dynamic_cast<TableCollectionAsset*>(table->object().get());
    ASSERT_NE(collection, nullptr);
    // Compares name hashes, since rowKind is a member of the collection and not the registered
    // descriptor itself.
    EXPECT_EQ(collection->rowKind.nameHash, assetkinds::resourcePath().nameHash);
    ASSERT_EQ(table->childCount(), 2u);
    // "miss" comes first although a "hit" row stood above it: that row was replaced by the last
    // one, which counts at its own place.
    EXPECT_EQ(table->children()[0].first, "miss"); // row order of the rows that count
    EXPECT_EQ(table->children()[1].first, "hit");
    EXPECT_EQ(pathOf(table->findChild("hit")), "sounds/hit.ogg");
    EXPECT_EQ(db.findById(parseAssetId(kIdA)), table->findChild("hit").get());
    EXPECT_TRUE(table->findChild("hit")->isSubAsset);
    EXPECT_TRUE(table->hasSubAssets);
    EXPECT_EQ(collection->items.size(), 2u);

    // The table's resources are its rows' files.
    struct Paths : ResourceLoadQueue {
        std::vector<std::string> paths;
        void add(const char* path, int32_t, int32_t, int32_t, int32_t, bool) override { paths.emplace_back(path); }
        void addPath(const String& path, int32_t, int32_t, int32_t, int32_t, bool) override {
            paths.emplace_back(path.view());
        }
    } batch;
    EXPECT_EQ(db.queueResources(table->meta()->id, batch), 2);
    EXPECT_EQ(batch.paths, (std::vector<std::string>{"sounds/miss.ogg", "sounds/hit.ogg"}));

    // A reload keeps the nodes of ids still present and drops the rest with their ids.
    AssetNode* hit = table->findChild("hit").get();
    // Only the table text changes; the meta file stays, and with it the table's id and row kind.
    // The id of "hit" remains with a new path, the id of "miss" goes and a third one arrives.
    folder.write("sounds/all.table", header() + "hit," + kIdA + ",sounds/hit2.ogg\nnew," + kIdC + ",sounds/new.ogg\n");
    AssetLoadQueue again;
    again.add(table);
    EXPECT_EQ(again.loadAll(true), 1);
    EXPECT_EQ(table->findChild("hit").get(), hit);
    EXPECT_EQ(pathOf(table->findChild("hit")), "sounds/hit2.ogg");
    EXPECT_EQ(table->findChild("miss"), nullptr);
    EXPECT_EQ(db.findById(parseAssetId(kIdB)), nullptr);
    EXPECT_NE(db.findById(parseAssetId(kIdC)), nullptr);
}

TEST(TableCollectionAssetTest, TablesWithoutAUsableRowKindOrTableLoadNoRows) {
    registerBuiltInAssetKinds();
    struct Case {
        const char* name;
        const char* settings;
        std::string text;
    };
    // A valid table, so in the first two cases only the settings can keep the row from loading.
    const std::string good = header() + "hit," + kIdA + ",sounds/hit.ogg\n";
    // The last three cases name a valid row kind and vary the text instead. The binary one passes
    // its length explicitly because it begins with a zero byte, where a plain literal would end.
    const std::vector<Case> cases = {
        {"no row kind", "{}", good},
        {"unknown row kind", "{\"rowKind\": \"NoSuchAsset\"}", good},
        {"empty file", "{\"rowKind\": \"ResourcePathAsset\"}", ""},
        {"no id column", "{\"rowKind\": \"ResourcePathAsset\"}", "Name,path\nString,String\nhit,sounds/hit.ogg\n"},
        {"binary bytes", "{\"rowKind\": \"ResourcePathAsset\"}", std::string("\x00\xff\x01,\"\n\"\x7f", 9)},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder and a new database for each case, so the fixed table id and row id can be
        // used again without meeting the previous case.
        Folder folder("bad" + std::to_string(index++));
        folder.writeTable("t.table", "20000000-0000-4000-8000-000000000002", c.settings, c.text);
        AssetDatabase db;
        AssetSource source(db, folder.path());
        // Only a lower bound, as the cases need not report the same number of errors.
        EXPECT_GE(scanAndLoad(db, source), 1);
        auto table = source.root()->findPath("t");
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->childCount(), 0u);
        EXPECT_EQ(db.findById(parseAssetId(kIdA)), nullptr);
        // A table that failed is still marked as done, so it does not stay waiting for another
        // load.
        EXPECT_FALSE(table->needsLoad);
    }
}

} // namespace
} // namespace ql
