/*
 * Builds small clip files in memory and checks how their export table is read. A table entry is a
 * name with a blob, and the reader turns the blob into an asset id led by the export kind. The
 * tests go from the bare reader through a full import, where exports become child nodes found by
 * id, to refused files and the paths the importer accepts.
 */
#include <gtest/gtest.h>

#include <flatbuffers/flexbuffers.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "assets/ClipExportTable.h"

namespace ql {
namespace {

// "QL", version (big-endian), a few container bytes, the export table, a 4-byte trailer.
std::vector<uint8_t> clipFile(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& exports,
                              uint32_t version = 4) {
    flexbuffers::Builder builder;
    // The map sorts its keys when it is closed, so the order in the file does not depend on the
    // order of the exports passed in.
    builder.Map([&] {
        for (const auto& [name, value] : exports) {
            builder.Key(name.c_str());
            builder.Blob(value.data(), value.size());
        }
    });
    builder.Finish();
    std::vector<uint8_t> bytes = {'Q', 'L', static_cast<uint8_t>(version >> 24), static_cast<uint8_t>(version >> 16),
                                  static_cast<uint8_t>(version >> 8), static_cast<uint8_t>(version)};
    const std::vector<uint8_t>& table = builder.GetBuffer();
    bytes.insert(bytes.end(), table.begin(), table.end());
    // These four bytes follow the table. A FlexBuffers buffer is read from its end, so a reader
    // has to leave them out to find the root.
    bytes.insert(bytes.end(), {0, 0, 0, 0});
    return bytes;
}

std::vector<uint8_t> idBytes(uint8_t fill, size_t n = 16) { return std::vector<uint8_t>(n, fill); }

TEST(ClipExportTableTest, ExportIdsAreLedByTheExportKind) {
    registerBuiltInAssetKinds();
    // The three lengths cover an exact fit of 16 bytes, a value that is too short and one that is
    // too long.
    const auto bytes = clipFile({{"walk", idBytes(0xAB)}, {"idle", idBytes(0x11, 5)}, {"run", idBytes(0x22, 40)}});
    std::vector<ClipExport> exports;
    std::string error;
    ASSERT_TRUE(readClipExportTable(bytes.data(), bytes.size(), exports, error)) << error;
    ASSERT_EQ(exports.size(), 3u);
    const uint32_t kind = assetkinds::clipExport().nameHash;
    for (const ClipExport& e : exports) {
        // Puts the first four id bytes together with the lowest one first. The last byte is cast
        // before its shift so that a value of 0x80 or more does not move into the sign bit of an
        // int.
        EXPECT_EQ(e.id.bytes[0] | e.id.bytes[1] << 8 | e.id.bytes[2] << 16 | static_cast<uint32_t>(e.id.bytes[3]) << 24,
                  kind)
            << e.name;
    }
    // FlexBuffers maps are sorted by key: idle, run, walk.
    EXPECT_EQ(exports[0].name, "idle");
    // The kind replaces the first four bytes of the value and does not push them along. Of the
    // five 0x11 bytes only the one at index 4 is left, and index 5 is already padding.
    EXPECT_EQ(exports[0].id.bytes[4], 0x11);
    EXPECT_EQ(exports[0].id.bytes[5], 0); // a short value is padded with zeros
    EXPECT_EQ(exports[1].id.bytes[15], 0x22); // a long value is cut at 16 bytes
    EXPECT_EQ(exports[2].id.bytes[15], 0xAB);
}

TEST(ClipExportTableTest, RefusesWrongSignatureVersionAndDamagedTables) {
    std::vector<uint8_t> swapped = clipFile({{"a", idBytes(1)}});
    std::swap(swapped[0], swapped[1]);
    std::vector<uint8_t> damaged = clipFile({{"a", idBytes(1)}});
    // The root's byte width is the last byte of the table. With the 4-byte trailer behind it, that
    // is the fifth byte from the end.
    damaged[damaged.size() - 5] = 0x7F; // root byte width
    std::vector<uint8_t> cut = clipFile({{"a", idBytes(1)}});
    // Twelve bytes keep the six of signature and version but only a piece of what follows, so the
    // refusal comes from the length and not from the signature.
    cut.resize(12);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"swapped signature", swapped}, {"version 5", clipFile({{"a", idBytes(1)}}, 5)}, {"damaged root", damaged},
        {"cut short", cut},            {"empty", {}},
    };
    for (const Case& c : cases) {
        std::vector<ClipExport> exports;
        std::string error;
        // A refusal has three parts: the result is false, the error has a text, and the list stays
        // empty with no half-read entries.
        EXPECT_FALSE(readClipExportTable(c.bytes.data(), c.bytes.size(), exports, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_TRUE(exports.empty()) << c.what;
    }
}

TEST(ClipExportTableTest, ImportedClipPublishesExportsFoundById) {
    registerBuiltInAssetKinds();
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("ql_clip_" + std::to_string(::getpid()) + ".clip");
    const auto bytes = clipFile({{"walk", idBytes(0xAB)}, {"Idle", idBytes(0xCD)}});
    // The stream is a temporary that closes at the end of this statement, so the bytes are on disk
    // before the queue opens the file.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    AssetDatabase db;
    std::shared_ptr<AssetNode> clip = db.root()->createPath("clips/hero");
    clip->setFilePath(file.string());
    clip->setMeta(newAssetMeta(assetkinds::clipAsset(), derivedAssetId(assetkinds::clipAsset().nameHash, "clips/hero")));
    AssetLoadQueue queue;
    queue.add(clip);
    EXPECT_EQ(queue.loadAll(), 1);
    ASSERT_EQ(clip->childCount(), 2u);
    EXPECT_EQ(clip->children()[0].first, "Idle");
    // Works out the id from the kind and the raw blob, as the reader does. Finding the node by it
    // shows that an export can be reached without knowing its path.
    const AssetId walkId = assetIdFromBytes(assetkinds::clipExport().nameHash, idBytes(0xAB).data(), 16);
    AssetNode* walk = db.findById(walkId);
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->path(), "clips/hero/walk");
    auto* object = dynamic_cast<ClipExportAsset*>(walk->object().get());
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->exportName, "walk");
    // The export refers to its clip weakly, so the parent owning the child does not turn into a
    // cycle that keeps both alive.
    EXPECT_EQ(object->owner.lock(), clip);
    EXPECT_TRUE(walk->isGenerated);
    std::filesystem::remove(file);
}

TEST(ClipExportTableTest, ARefusedFileLeavesTheNodeLoadedWithoutExports) {
    registerBuiltInAssetKinds();
    std::vector<uint8_t> swapped = clipFile({{"x", idBytes(1)}});
    std::swap(swapped[0], swapped[1]);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::vector<std::string> children; // after the import
    };
    // Both files are refused, but at different points. The order of the two children shows how far
    // the import got: a, b after the sort, b, a if it stopped before.
    const Case cases[] = {
        {"wrong signature: the children are put in name order", swapped, {"a", "b"}},
        {"wrong version: stopped before any sorting", clipFile({{"x", idBytes(1)}}, 5), {"b", "a"}},
    };
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("ql_clip_refused_" + std::to_string(::getpid()) + ".clip");
    for (const Case& c : cases) {
        // The rows share one file path, so trunc clears the bytes of the row before.
        std::ofstream(file, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(c.bytes.data()), static_cast<std::streamsize>(c.bytes.size()));
        AssetDatabase db;
        std::shared_ptr<AssetNode> clip = db.root()->createPath("clips/refused");
        // Added as b and then a, so that a sort can be seen.
        clip->addChild(std::make_shared<AssetNode>("b", clip));
        clip->addChild(std::make_shared<AssetNode>("a", clip));
        AssetMeta meta;
        // Called directly and not through a queue, with a separate meta. Even for a refused file
        // it clears needsLoad and records the source path, so the node does not stay marked for
        // loading.
        importClipExportTable(*clip, file.string(), meta);
        EXPECT_FALSE(clip->needsLoad) << c.what;
        EXPECT_EQ(meta.sourcePath, file.string()) << c.what;
        std::vector<std::string> names;
        for (const auto& child : clip->children()) names.push_back(child.first);
        EXPECT_EQ(names, c.children) << c.what;
    }
    std::filesystem::remove(file);
}

// The clip importer takes clip files but not their alternative forms.
TEST(ClipImporterPaths, AnAlternativeClipFileIsNotImportedAsItsOwnAsset) {
    const ClipImporter importer;
    const struct {
        const char* path;
        // Only a path that ends in _alt.clip is turned down. ui/alt.clip lacks the underscore, and
        // the .bak path has the text in the middle. The empty path passes too, so accepts does not
        // itself check for a .clip ending.
        bool accepted;
    } cases[] = {{"ui/menu.clip", true}, {"ui/menu_alt.clip", false}, {"_alt.clip", false},
                 {"ui/alt.clip", true}, {"ui/menu_alt.clip.bak", true}, {"", true}};
    for (const auto& c : cases) {
        EXPECT_EQ(importer.accepts(c.path), c.accepted) << c.path;
    }
}

} // namespace
} // namespace ql
