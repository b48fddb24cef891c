#pragma once

// Graph nodes that reach into the asset database: a texture file as a texture output, a graph asset
// played into a texture, a graph asset used as one node (its published ports are the node's ports) and
// a view that receives the rectangle the graph computes. They are registered into the shared node-type
// libraries of the graph assets by registerGraphAssetNodeTypes (called by registerGraphAssetKinds).

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graph/ReflectedObject.h"
#include "reflection/AssetIdRef.h"

namespace ql {

class GpuTexture;
class GraphAsset;
class NodeTypeLibrary;
class TexturePort;
class ql3dContext;

// The folder that texture references of graph nodes are relative to (the content folder); empty: the
// current directory.
void setGraphContentFolder(const std::string& folder);
const std::string& graphContentFolder();

// The graph asset a reference names in the process asset database; null when the id is unknown or
// names another kind of asset.
std::shared_ptr<GraphAsset> resolveGraphAssetRef(const AssetIdRef& ref);

// A texture file loaded through the texture loader onto the graph's device (else the current one). The
// reference's name is the file's path inside the content folder ("textures/checker.png", optionally with
// a "content:" prefix); absolute paths and ".." segments are refused. With a mask reference set, the
// texture's alpha is the mask's brightness.
class AssetTextureNode : public ReflectedObject {
public:
    static constexpr const char* kTypeName = "Assets|Texture";
    AssetTextureNode();
    const char* typeName() const override { return kTypeName; }
    int32_t category() const override { return 9; }
    void accept(FieldVisitor& visitor) override;
    void setContext(void* value) override;
    void evaluate() override;
    void collectReferences(std::vector<void*>& out) override;

    AssetIdRef texture;
    AssetIdRef mask;
    std::shared_ptr<GpuTexture> output;

private:
    TexturePort* outputPort_ = nullptr;
    std::shared_ptr<ql3dContext> device_;
    std::string loadedKey_; // the references the output was made from
};

// Plays a graph asset: each evaluation advances the played graph by the change of this graph's scalar,
// evaluates it and takes the texture of its published output named `output` (the first published
// texture output when empty).
class AssetPlayerNode : public ReflectedObject {
public:
    static constexpr const char* kTypeName = "Assets|Player";
    AssetPlayerNode();
    const char* typeName() const override { return kTypeName; }
    int32_t category() const override { return 9; }
    void accept(FieldVisitor& visitor) override;
    bool alwaysEvaluate() const override;
    void setContext(void* value) override { context_ = value; }
    void restart() override;
    void evaluate() override;
    void collectReferences(std::vector<void*>& out) override;

    AssetIdRef asset;
    std::string label;
    std::string output;
    int32_t size = 256;
    std::shared_ptr<GpuTexture> texture;
    double played = 0.0; // the played graph's time

private:
    void* context_ = nullptr;
    double lastScalar_ = 0.0;
    bool started_ = false;
    bool reported_ = false;
};

// A graph asset used as one node. The node evaluates its own copy of the inner graph (made from the
// shared asset on first need: when its ports are asked for, a link is made or restored, or it is
// evaluated), so that every node showing a graph links to and evaluates ports of its own: clones of a
// graph keep their links, and two graphs showing one subgraph do not meet. Its ports are the published
// ports of the copy's nodes. A chain of subgraphs that leads back to a graph it is inside of is refused
// (no copy, reported once, not evaluated); so is an id that names no graph asset. The copy is kept until
// the reference names another graph; a graph asset read again later is seen by new nodes.
class SubgraphNode : public ReflectedObject {
public:
    static constexpr const char* kTypeName = "Graph|Subgraph";
    SubgraphNode();
    ~SubgraphNode() override;
    const char* typeName() const override { return kTypeName; }
    int32_t category() const override { return 2; }
    bool isSubgraph() const override { return true; }
    void accept(FieldVisitor& visitor) override;
    void setContext(void* value) override { context_ = value; }
    bool alwaysEvaluate() const override { return true; }
    void restart() override;
    void evaluate() override;
    std::vector<GraphPort*> inputPorts() const override;
    std::vector<GraphPort*> outputPorts() const override;
    // This node's reference, then the references of its copy of the inner graph.
    void collectReferences(std::vector<void*>& out) override;

    // The shared inner graph asset; null when the reference names no graph asset.
    std::shared_ptr<GraphAsset> inner() const { return resolveGraphAssetRef(graph); }
    // This node's copy of the inner graph, made on first call; null when the reference names no graph
    // asset or the graph would contain itself.
    std::shared_ptr<NodeGraph> instance() const;

    AssetIdRef graph;
    int32_t evaluations = 0; // inner evaluations run
    int32_t refusals = 0;    // evaluations refused (unknown id or a cycle)

private:
    // Unlinks the copy's ports from ports outside it, then lets the copy go.
    void dropInstance() const;

    void* context_ = nullptr;
    bool reported_ = false;
    mutable std::shared_ptr<NodeGraph> instance_;
    mutable std::array<uint8_t, 16> instanceId_{}; // the reference the copy was made for
    // The graphs this node is inside of when it is part of another subgraph node's copy (shared asset
    // graphs, outermost first): a reference to one of them closes a cycle.
    std::vector<const NodeGraph*> enclosing_;
};

// What a view node positions: a widget or layer outside the graph library.
class GraphView {
public:
    virtual ~GraphView() = default;
    virtual void setRect(int32_t x, int32_t y, int32_t width, int32_t height) = 0;
};

// Hands a rectangle to the view attached to it (a view named `view`, attached by its owner). The
// rectangle comes from the inputs "x", "y", "width" and "height"; a restart sends it again, and a node
// that leaves its graph detaches its view.
class ViewNode : public ReflectedObject {
public:
    static constexpr const char* kTypeName = "Render|View";
    ViewNode();
    const char* typeName() const override { return kTypeName; }
    int32_t category() const override { return 7; }
    void accept(FieldVisitor& visitor) override;
    void setGraph(NodeGraph* graph) override;
    void restart() override;
    void evaluate() override;

    void attachView(std::shared_ptr<GraphView> view);
    const std::shared_ptr<GraphView>& view() const { return view_; }

    std::string viewName;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;

private:
    std::shared_ptr<GraphView> view_;
};

// Adds the four classes to the standard and GPU node-type libraries that graph assets share (the
// subgraph entry with flag false). Later calls do nothing.
void registerGraphAssetNodeTypes();

} // namespace ql
