/*
 * Defines the graph asset kinds, wraps a graph of the graph library as a linkable asset object,
 * and registers factories and importers. A factory makes a GraphAssetObject, whose kind picks the
 * wrapped graph asset; the document's fields reach it through visitFields, and links then drive it
 * through advance and apply. The node graph inside the graph asset may be absent, so methods that
 * work on it test for null first and then do nothing or answer empty.
 */
#include "assets/GraphAssets.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <mutex>

#include "assets/AssetDocument.h"
#include "assets/GraphAssetNodes.h"
#include "assets/LinkComponents.h"
#include "core/Log.h"
#include "graph/GraphAsset.h"
#include "graph/NodeGraph.h"
#include "graph/ValueNodes.h"

namespace ql {

namespace assetkinds {

const AssetType& graphAsset() {
    static const AssetType kind("GraphAsset");
    return kind;
}

const AssetType& plainGraphAsset() {
    // Calling graphAsset() here builds the base kind before the derived one, whichever kind is
    // asked for first.
    static const AssetType kind(&graphAsset(), "PlainGraphAsset");
    return kind;
}

const AssetType& gpuGraphAsset() {
    static const AssetType kind(&graphAsset(), "GpuGraphAsset");
    return kind;
}
const AssetType& assetKind18() {
    static const AssetType kind(&graphAsset(), "AssetKind18");
    return kind;
}

} // namespace assetkinds

GraphAssetObject::GraphAssetObject(const AssetType& kind) : LinkableAssetObject(kind) {
    // Kinds that do not descend from the GPU one get a plain graph, assetKind18 included. Both
    // branches set graph_, so the other methods use it without a null test.
    if (kind.isKindOf(assetkinds::gpuGraphAsset())) {
        graph_ = std::make_shared<GpuGraphAsset>();
    } else {
        graph_ = std::make_shared<PlainGraphAsset>();
    }
}

void GraphAssetObject::visitFields(FieldVisitor& visitor) { graph_->accept(visitor); }

std::vector<AssetId> GraphAssetObject::references() const {
    std::vector<AssetId> ids;
    for (void* held : graph_->references()) {
        // Graph nodes hand out the addresses of the asset references they hold.
        const auto* ref = static_cast<const AssetIdRef*>(held);
        if (ref == nullptr || ref->isNull()) continue;
        AssetId id;
        id.bytes = ref->id;
        // The search keeps the order of first use: nodes holding A, B, A give A, B.
        if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    }
    return ids;
}

namespace {
thread_local std::vector<const GraphAssetObject*> applying;
} // namespace

void GraphAssetObject::advance(float time) {
    // A NaN or infinite step is dropped, since once added it would stay in the scalar through
    // later steps. With a scalar of 1.5, a time of 0.25 gives 1.75.
    if (const auto& graph = graph_->graph(); graph != nullptr && std::isfinite(time)) {
        graph->setScalar(graph->scalar() + time);
    }
}

void GraphAssetObject::apply() {
    const auto& graph = graph_->graph();
    if (graph == nullptr) return;
    // If applying A leads to B and B leads back to A, the list holds A, B when A is met again, and
    // that inner call returns instead of recursing without end. The once flag is shared by all
    // graphs and threads, so later cycles are refused silently.
    if (std::find(applying.begin(), applying.end(), this) != applying.end()) {
        static std::once_flag reported;
        std::call_once(reported, [] { reportError("Graph asset: a link cycle leads back into a graph being applied", true); });
        return;
    }
    applying.push_back(this);
    graph->evaluate();
    applying.pop_back();
}

bool GraphAssetObject::hasFailedEntry() const {
    const auto& graph = graph_->graph();
    if (graph == nullptr) return false;
    return std::any_of(graph->nodes().begin(), graph->nodes().end(),
                       [](const auto& node) { return node != nullptr && node->hasError(); });
}

// Rebuilds labels_ on each call that finds an output node, so a map returned earlier changes with
// it. Null means no output node; an output without texts gives an empty map.
const std::map<int32_t, String>* GraphAssetObject::labels() const {
    const auto& graph = graph_->graph();
    const auto* output = graph != nullptr ? dynamic_cast<const GraphOutputNode*>(graph->outputNode()) : nullptr;
    if (output == nullptr) return nullptr;
    labels_.clear();
    for (const auto& [key, text] : output->values) {
        // The output node keys its texts by number; only whole keys in range name a label.
        if (key >= INT32_MIN && key <= INT32_MAX && key == static_cast<double>(static_cast<int32_t>(key))) {
            // A key of 3.0 becomes label 3, while 2.5 casts to 2, compares unequal and is skipped.
            // The range tests come first because casting an out-of-range floating value to int32_t
            // is undefined.
            labels_[static_cast<int32_t>(key)] = String(text.c_str());
        }
    }
    return &labels_;
}

std::vector<String> GraphAssetObject::entryNames(int list) const {
    std::vector<String> names;
    const auto& graph = graph_->graph();
    if (graph == nullptr) return names;
    // List 0 means the inputs, any other number the outputs. Null ports are left out, so positions
    // in the result can differ from those in the graph's list.
    for (const auto& [node, port] : list == 0 ? graph->publishedInputs() : graph->publishedOutputs()) {
        if (port != nullptr) names.emplace_back(port->name().c_str());
    }
    return names;
}

void GraphAssetObject::destroyPart(int32_t value) {
    const auto& graph = graph_->graph();
    if (graph == nullptr) return;
    const std::shared_ptr<ReflectedObject> node = graph->findNodeById(value);
    if (node != nullptr) graph->removeNode(node);
}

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
        registry.registerType(assetkinds::assetKind18());
        registry.registerFactory(assetkinds::assetKind18(),
                                 [] { return std::make_shared<GraphAssetObject>(assetkinds::assetKind18()); });
        registerGraphAssetNodeTypes();
    });
}

std::shared_ptr<GraphAsset> findGraphAsset(AssetDatabase& database, const std::string& name) {
    const std::shared_ptr<AssetNode> node = database.findByName(assetkinds::graphAsset(), name);
    // Objects of a graph kind are always made by this file's factories.
    auto* object = node != nullptr ? dynamic_cast<GraphAssetObject*>(node->object().get()) : nullptr;
    // A missing node, a node without an object and an object of another class all end as null.
    return object != nullptr ? object->graph() : nullptr;
}

} // namespace ql
