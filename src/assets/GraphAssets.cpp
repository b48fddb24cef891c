#include "assets/GraphAssets.h"

#include <mutex>

#include "assets/AssetDocument.h"
#include "assets/GraphAssetNodes.h"
#include "graph/GraphAsset.h"

namespace ql {

namespace assetkinds {

const AssetType& graphAsset() {
    static const AssetType kind("GraphAsset");
    return kind;
}

const AssetType& plainGraphAsset() {
    static const AssetType kind(&graphAsset(), "PlainGraphAsset");
    return kind;
}

const AssetType& gpuGraphAsset() {
    static const AssetType kind(&graphAsset(), "GpuGraphAsset");
    return kind;
}

} // namespace assetkinds

GraphAssetObject::GraphAssetObject(const AssetType& kind) : AssetObject(kind) {
    if (kind.isKindOf(assetkinds::gpuGraphAsset())) {
        graph_ = std::make_shared<GpuGraphAsset>();
    } else {
        graph_ = std::make_shared<PlainGraphAsset>();
    }
}

void GraphAssetObject::visitFields(FieldVisitor& visitor) { graph_->accept(visitor); }

void registerGpuGraphAssetClass() {
    static std::once_flag once;
    std::call_once(once, [] {
        AssetTypeRegistry& registry = AssetTypeRegistry::instance();
        registry.registerType(assetkinds::gpuGraphAsset());
        registry.registerFactory(assetkinds::gpuGraphAsset(),
                                 [] { return std::make_shared<GraphAssetObject>(assetkinds::gpuGraphAsset()); });
        registry.registerImporter(".graph", assetkinds::gpuGraphAsset(),
                                  std::make_shared<DocumentImporter>(assetkinds::gpuGraphAsset()));
    });
}

void registerGraphAssetKinds() {
    static std::once_flag once;
    std::call_once(once, [] {
        AssetTypeRegistry& registry = AssetTypeRegistry::instance();
        registry.registerType(assetkinds::graphAsset());
        registry.registerType(assetkinds::plainGraphAsset());
        registry.registerFactory(assetkinds::plainGraphAsset(),
                                 [] { return std::make_shared<GraphAssetObject>(assetkinds::plainGraphAsset()); });
        registry.registerImporter(".valuegraph", assetkinds::plainGraphAsset(),
                                  std::make_shared<DocumentImporter>(assetkinds::plainGraphAsset()));
        registerGpuGraphAssetClass();
        registerGraphAssetNodeTypes();
    });
}

std::shared_ptr<GraphAsset> findGraphAsset(AssetDatabase& database, const std::string& name) {
    for (const AssetType* kind : {&assetkinds::gpuGraphAsset(), &assetkinds::plainGraphAsset()}) {
        const auto nodes = database.nodesOfKind(*kind);
        if (nodes == nullptr) continue;
        for (const auto& node : *nodes) {
            if (node == nullptr || node->name() != name) continue;
            // Objects of a graph kind are always made by this file's factories.
            if (auto* object = static_cast<GraphAssetObject*>(node->object().get())) return object->graph();
        }
    }
    return nullptr;
}

} // namespace ql
