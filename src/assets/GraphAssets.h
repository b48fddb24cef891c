#pragma once

#include <memory>
#include <string>

#include "assets/AssetDatabase.h"

// Node graphs kept as assets: a graph document (".graph" for graphs with image passes, ".valuegraph" for
// value-only graphs) read into a graph asset of the graph library when the asset loads.

namespace ql {

class GraphAsset;

namespace assetkinds {
const AssetType& graphAsset();      // every graph asset (no factory of its own)
const AssetType& plainGraphAsset(); // value graphs, derived from graphAsset
const AssetType& gpuGraphAsset();   // graphs with image passes, derived from graphAsset
} // namespace assetkinds

class GraphAssetObject : public AssetObject {
public:
    // Holds a new graph asset of the kind (plain or GPU).
    explicit GraphAssetObject(const AssetType& kind);
    // The graph document: its nodes, their members and ports, and the links.
    void visitFields(FieldVisitor& visitor) override;
    const std::shared_ptr<GraphAsset>& graph() const { return graph_; }

private:
    std::shared_ptr<GraphAsset> graph_;
};

// Registers the graph kinds, the plain kind's factory and both importers once.
void registerGraphAssetKinds();
// Registers the GPU graph kind with its factory (called by registerGraphAssetKinds; later calls do nothing).
void registerGpuGraphAssetClass();

// The loaded graph asset named name (file name without folder), or null.
std::shared_ptr<GraphAsset> findGraphAsset(AssetDatabase& database, const std::string& name);

} // namespace ql
