#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "assets/AssetKinds.h"
#include "assets/GraphAssets.h"
#include "graph/GraphAsset.h"
#include "graph/NodeGraph.h"
#include "json/JsonNode.h"
#include "json/JsonParser.h"
#include "reflection/JsonRecordReader.h"

namespace ql {
namespace {

std::string shippedGraph(const char* name) {
    const char* root = std::getenv("QL_SOURCE_DIR");
    std::ifstream file(std::string(root != nullptr ? root : ".") + "/content/graphs/" + name);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The graph kinds make graph objects of the graph library, read the shipped documents and are found by name.
TEST(GraphAssetsTest, KindsReadGraphDocumentsAndAreFoundByName) {
    registerBuiltInAssetKinds();
    AssetTypeRegistry& registry = AssetTypeRegistry::instance();
    EXPECT_TRUE(assetkinds::gpuGraphAsset().isKindOf(assetkinds::graphAsset()));
    EXPECT_EQ(&registry.findTypeByName("GpuGraphAsset"), &assetkinds::gpuGraphAsset());
    EXPECT_EQ(registry.createObject(assetkinds::graphAsset()), nullptr) << "the base kind has no factory";
    auto plain = std::static_pointer_cast<GraphAssetObject>(registry.createObject(assetkinds::plainGraphAsset()));
    ASSERT_NE(plain, nullptr);
    EXPECT_STREQ(plain->graph()->kindName(), "PlainGraphAsset");
    ASSERT_NE(registry.importerForExtension(".graph"), nullptr);

    auto object = std::static_pointer_cast<GraphAssetObject>(registry.createObject(assetkinds::gpuGraphAsset()));
    ASSERT_NE(object, nullptr);
    const std::string text = shippedGraph("pulse.graph");
    ASSERT_FALSE(text.empty()) << "run with QL_SOURCE_DIR set to the source folder";
    std::unique_ptr<JsonNode> document(parseJson(String(text.c_str())));
    ASSERT_NE(document, nullptr);
    JsonRecordReader reader(document.get());
    object->visitFields(reader);
    EXPECT_FALSE(reader.hasFailed());
    ASSERT_NE(object->graph()->graph(), nullptr);
    EXPECT_EQ(object->graph()->graph()->nodes().size(), 5u);
    EXPECT_NE(object->graph()->graph()->outputNode(), nullptr);

    AssetDatabase db;
    auto node = db.root()->createPath("graphs/pulse");
    node->setMeta(newAssetMeta(assetkinds::gpuGraphAsset(), derivedAssetId(7, "graphs/pulse")));
    node->setObject(object);
    EXPECT_EQ(findGraphAsset(db, "pulse"), object->graph());
    EXPECT_EQ(findGraphAsset(db, "uv_blur"), nullptr);
}

} // namespace
} // namespace ql
