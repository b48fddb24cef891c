/*
 * Runs the load queue over four nodes of a kind that has a factory but no importer. A row's text
 * or stream bytes go into a temporary file, a node gets that file's path and a meta of the kind,
 * and a queue holding just that node loads it. The checks then compare the number of loads and the
 * path field of the object the factory made.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "assets/AssetKinds.h"
#include "core/ByteStream.h"
#include "reflection/BasicStreamWriter.h"

namespace ql {
namespace {

// A kind with a factory and no importer: its nodes load by their file's ending.
const AssetType& probeKind() {
    static const AssetType kind("NodeLoadingProbeAsset");
    return kind;
}

// Writes the fields through the same visitFields the loader's object has, so the test holds no
// hand-made bytes. The inner block ends the writer before the stream's data and length are read.
std::string compactPathBytes(const std::string& value) {
    ResourcePathAsset source(probeKind());
    source.path = value;
    ByteStream stream(64);
    {
        BasicStreamWriter<StreamForm::Compact> writer(&stream);
        source.visitFields(writer);
    }
    return std::string(stream.getData(), static_cast<size_t>(stream.getLength()));
}

TEST(AssetNodeLoading, KindsWithoutImporterLoadByTheFilesEnding) {
    registerBuiltInAssetKinds();
    AssetTypeRegistry::instance().registerType(probeKind());
    AssetTypeRegistry::instance().registerFactory(probeKind(),
                                                  [] { return std::make_shared<ResourcePathAsset>(probeKind()); });
    // The process id in the name keeps test runs going on at the same time out of each other's
    // files.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("ql_node_loading_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    struct Case {
        const char* file;
        std::string bytes; // empty: the file is not written
        bool loads;
        const char* path;
    };
    // The .txt row counts as a load although its JSON is not applied, so path stays empty. The
    // .json row without a file gives 0 loads.
    const Case cases[] = {
        {"a.json", "{\"path\": \"from/json\"}", true, "from/json"},
        {"b.bytes", compactPathBytes("from/bytes"), true, "from/bytes"},
        {"c.txt", "{\"path\": \"ignored\"}", true, ""},
        {"d.json", "", false, ""},
    };
    AssetDatabase db;
    for (const Case& c : cases) {
        const std::filesystem::path file = folder / c.file;
        if (!c.bytes.empty()) {
            std::ofstream(file, std::ios::binary) << c.bytes;
        }
        auto node = db.root()->createPath(std::string("probe/") + c.file);
        node->setFilePath(file.string());
        node->setMeta(newAssetMeta(probeKind(), derivedAssetId(7, c.file)));
        AssetLoadQueue queue(&db);
        queue.add(node);
        EXPECT_EQ(queue.loadAll(), c.loads ? 1 : 0) << c.file;
        // The object is made before the file is looked for.
        auto* asset = dynamic_cast<ResourcePathAsset*>(node->object().get());
        ASSERT_NE(asset, nullptr) << c.file;
        EXPECT_EQ(asset->path, c.path) << c.file;
    }
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace ql
