#pragma once

#include <memory>
#include <string>

#include "assets/AssetDatabase.h"
#include "assets/AssetLink.h"

// Node graphs kept as assets: a graph document (".graph" for graphs with image passes, ".valuegraph" for
// value-only graphs) read into a graph asset of the graph library when the asset loads.

namespace ql {

class GraphAsset;

namespace assetkinds {
const AssetType& graphAsset();      // every graph asset (no factory of its own); the linkable kind
const AssetType& plainGraphAsset(); // value graphs, derived from graphAsset
const AssetType& gpuGraphAsset();   // graphs with image passes, derived from graphAsset
const AssetType& assetKind18();     // a further graph kind (made by its factory; no importer)
} // namespace assetkinds

// A graph asset as the target of asset links: the link's clock advances the graph's scalar, applying
// evaluates it; its entries are its nodes (an entry fails when its node's error flag is set), its labels
// the texts of its output node, its two lists the names of its published inputs and outputs.
class GraphAssetObject : public LinkableAssetObject {
public:
    // Holds a new graph asset of the kind (plain or GPU).
    explicit GraphAssetObject(const AssetType& kind);
    // The graph document: its nodes, their members and ports, and the links.
    void visitFields(FieldVisitor& visitor) override;
    const std::shared_ptr<GraphAsset>& graph() const { return graph_; }
    // The assets the graph's nodes refer to (the ids of the references they hold, each set one once, in
    // the nodes' order), so that loading the graph loads them too.
    std::vector<AssetId> references() const override;

    void advance(float time) override;
    // One evaluation pass; refused (reported once) for a graph already being applied on this thread.
    void apply() override;
    bool hasFailedEntry() const override;
    const std::map<int32_t, String>* labels() const override;
    std::vector<String> entryNames(int list) const override;
    // Removes the graph's node with that id.
    void destroyPart(int32_t value) override;

private:
    std::shared_ptr<GraphAsset> graph_;
    mutable std::map<int32_t, String> labels_;
};

// Registers the graph kinds but the GPU one, the plain kind's factory and its importer, and the graph
// node types, once.
void registerGraphAssetKinds();
// Registers the GPU graph kind with its factory and importer, once (registerBuiltInAssetKinds calls it
// last but one, before the link components).
void registerGpuGraphAssetClass();

// The loaded graph asset named name (file name without folder), or null.
std::shared_ptr<GraphAsset> findGraphAsset(AssetDatabase& database, const std::string& name);

} // namespace ql
