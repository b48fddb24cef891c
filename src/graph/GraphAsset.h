#pragma once

// Assets whose content is one node graph. The graph is made on first need, described through a
// FieldVisitor (so a graph asset saves, loads and copies through the JSON and byte forms), told the
// asset-level notifications, and asked for the resources its nodes refer to. The plain kind evaluates
// value nodes; the GPU kind also knows the image-producing nodes.

#include <memory>
#include <string>
#include <vector>

namespace ql {

class FieldVisitor;
class NodeGraph;
class NodeTypeLibrary;

// The node types every graph knows (value nodes), and the image-producing ones.
void registerStandardNodeTypes(NodeTypeLibrary& library);
void registerGpuNodeTypes(NodeTypeLibrary& library);

class GraphAsset : public std::enable_shared_from_this<GraphAsset> {
public:
    GraphAsset() = default;
    virtual ~GraphAsset();
    GraphAsset(const GraphAsset&) = delete;
    GraphAsset& operator=(const GraphAsset&) = delete;

    virtual const char* kindName() const { return "GraphAsset"; }
    // Makes the graph when there is none, then describes it.
    virtual void accept(FieldVisitor& visitor);
    // Starts over with an empty graph of this kind, owned by this asset.
    virtual void initialize();
    virtual void restart();
    // Hands value to every node (a GraphRenderContext* for the GPU kind); true.
    virtual bool propagateContext(void* value);
    virtual std::vector<void*> references();
    // A graph without node-type libraries (documents with nodes cannot be read into it).
    virtual std::shared_ptr<NodeGraph> createGraph();
    virtual std::shared_ptr<NodeGraph> cloneGraph();

    const std::shared_ptr<NodeGraph>& graph() const { return graph_; }

protected:
    std::weak_ptr<void> weakSelf();
    std::shared_ptr<NodeGraph> graph_;
};

class PlainGraphAsset : public GraphAsset {
public:
    const char* kindName() const override { return "PlainGraphAsset"; }
    std::shared_ptr<NodeGraph> createGraph() override;
    // The one standard library all plain graphs share.
    static const std::vector<std::shared_ptr<NodeTypeLibrary>>& libraries();
};

class GpuGraphAsset : public GraphAsset {
public:
    const char* kindName() const override { return "GpuGraphAsset"; }
    std::shared_ptr<NodeGraph> createGraph() override;
    // Its own standard library, then the GPU library: a standard name wins over a GPU one.
    static const std::vector<std::shared_ptr<NodeTypeLibrary>>& libraries();
};

// The kinds by name, for the factories of the asset registry ("PlainGraphAsset", "GpuGraphAsset");
// null for another name ("GraphAsset" itself has no factory).
std::shared_ptr<GraphAsset> createGraphAsset(const std::string& kindName);

// Reads a graph document (JSON, at most 4 MiB) into a new GPU graph asset; null, reported, when the
// file is missing, too large or not JSON. Unknown node types are reported and skipped.
std::shared_ptr<GraphAsset> loadGraphAssetFile(const std::string& path);

} // namespace ql
