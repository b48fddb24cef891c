/*
 * Wraps one node graph in an asset that creates it, passes visitors and notifications on to it,
 * and can be loaded from a file. The shared methods create graphs through the virtual createGraph,
 * so the kind of asset decides which node types a document can use. Each kind builds its node-type
 * libraries once and shares them among its graphs, adding them before a node is read or created.
 */
#include "graph/GraphAsset.h"

#include <cstdio>
#include <memory>

#include "core/Log.h"
#include "core/String.h"
#include "graph/GpuNodeGraph.h"
#include "graph/NodeGraph.h"
#include "json/JsonNode.h"
#include "json/JsonParser.h"
#include "reflection/JsonRecordReader.h"

namespace ql {

GraphAsset::~GraphAsset() { graph_.reset(); }

std::weak_ptr<void> GraphAsset::weakSelf() {
    std::weak_ptr<GraphAsset> self = weak_from_this();
    // An asset not held by a shared pointer passes an empty reference.
    if (auto locked = self.lock()) return std::weak_ptr<void>(std::static_pointer_cast<void>(locked));
    return {};
}

void GraphAsset::accept(FieldVisitor& visitor) {
    if (!graph_) graph_ = createGraph();
    if (graph_) graph_->accept(visitor);
}

void GraphAsset::initialize() {
    graph_ = createGraph();
    if (graph_) graph_->setOwner(weakSelf());
}

void GraphAsset::restart() {
    if (graph_) graph_->restart();
}

bool GraphAsset::propagateContext(void* value) {
    // The value is not remembered here: a graph made later, by initialize for example, has to be
    // given it again.
    if (graph_) graph_->setContext(value);
    return true;
}

std::vector<void*> GraphAsset::references() {
    std::vector<void*> out;
    if (graph_) graph_->collectReferences(out);
    return out;
}

std::shared_ptr<NodeGraph> GraphAsset::createGraph() { return NodeGraph::create(); }

std::shared_ptr<NodeGraph> GraphAsset::cloneGraph() {
    // A new graph of the asset's kind with the same node types, each in its class's default state with an id
    // of the new graph, and the same links (found when the ids came out the same).
    if (!graph_) return nullptr;
    const std::vector<GraphLink> links = graph_->collectLinks();
    std::shared_ptr<NodeGraph> copy = createGraph();
    if (!copy) return nullptr;
    for (const auto& node : graph_->nodes()) {
        if (!node) continue;
        // When no node comes back for a type, that node is left out. Links are restored after the
        // loop because they need the nodes at both ends in place.
        if (std::shared_ptr<ReflectedObject> fresh = copy->createNode(node->typeName())) copy->addNode(std::move(fresh));
    }
    copy->restoreLinks(links);
    return copy;
}

const std::vector<std::shared_ptr<NodeTypeLibrary>>& PlainGraphAsset::libraries() {
    // Built on the first call and kept for the rest of the program; the language runs this build
    // once even when several threads arrive together.
    static const std::vector<std::shared_ptr<NodeTypeLibrary>> list = [] {
        auto standard = std::make_shared<NodeTypeLibrary>();
        registerStandardNodeTypes(*standard);
        return std::vector<std::shared_ptr<NodeTypeLibrary>>{standard};
    }();
    return list;
}

std::shared_ptr<NodeGraph> PlainGraphAsset::createGraph() {
    auto graph = GraphAsset::createGraph();
    for (const auto& library : libraries()) graph->addLibrary(library);
    return graph;
}

const std::vector<std::shared_ptr<NodeTypeLibrary>>& GpuGraphAsset::libraries() {
    static const std::vector<std::shared_ptr<NodeTypeLibrary>> list = [] {
        auto standard = std::make_shared<NodeTypeLibrary>();
        registerStandardNodeTypes(*standard);
        auto gpu = std::make_shared<NodeTypeLibrary>();
        registerGpuNodeTypes(*gpu);
        return std::vector<std::shared_ptr<NodeTypeLibrary>>{standard, gpu};
    }();
    return list;
}

std::shared_ptr<NodeGraph> GpuGraphAsset::createGraph() {
    // Starts without a device; propagateContext can bring one later.
    std::shared_ptr<NodeGraph> graph = GpuNodeGraph::create();
    // Set here as well as in initialize, so that a graph made by accept or cloneGraph also refers
    // to this asset.
    graph->setOwner(weakSelf());
    for (const auto& library : libraries()) graph->addLibrary(library);
    return graph;
}

std::shared_ptr<GraphAsset> createGraphAsset(const std::string& kindName) {
    if (kindName == "PlainGraphAsset") return std::make_shared<PlainGraphAsset>();
    if (kindName == "GpuGraphAsset") return std::make_shared<GpuGraphAsset>();
    return nullptr;
}

std::shared_ptr<GraphAsset> loadGraphAssetFile(const std::string& path) {
    constexpr long kMaxBytes = 4L << 20;
    // The deleter closes the file on every return below.
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) {
        reportError(("Graph file cannot be opened: " + path).c_str(), true);
        return nullptr;
    }
    std::string text;
    char chunk[65536];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) {
        // Tested before appending, so text never grows past 4194304 bytes: 64 full chunks fit
        // exactly and one byte more is refused.
        if (text.size() + got > static_cast<size_t>(kMaxBytes)) {
            reportError(("Graph file too large: " + path).c_str(), true);
            return nullptr;
        }
        text.append(chunk, got);
    }
    std::unique_ptr<JsonNode> root(parseJson(String(text.c_str())));
    if (!root) {
        reportError(("Graph file is not JSON: " + path).c_str(), true);
        return nullptr;
    }
    auto asset = std::make_shared<GpuGraphAsset>();
    asset->initialize();
    // The reader is given a plain pointer into the tree that root owns, so root has to outlive it.
    JsonRecordReader reader(root.get());
    asset->accept(reader);
    return asset;
}

} // namespace ql
