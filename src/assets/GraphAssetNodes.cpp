/*
 * Bridges node graphs and the asset database: nodes here load texture files, play other graphs or
 * embed them, and hand a computed rectangle to a view. References are turned into graphs by
 * resolveGraphAssetRef, while texture names pass through contentFilePath, which keeps them inside
 * the content folder. Graphs can name each other, so the per-thread list activeGraphs records
 * which ones are being evaluated, and copyLineage which ones a copy is being made inside of. The
 * player and subgraph nodes consult these before they descend, which stops a cycle from recursing
 * without end. The context has to be set on an inner graph before it is evaluated, since its nodes
 * take their device from it.
 */
#include "assets/GraphAssetNodes.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "assets/AssetDatabase.h"
#include "assets/GraphAssets.h"
#include "assets/TextureLoader.h"
#include "stream/OpenStream.h"
#include "core/Log.h"
#include "core/String.h"
#include "graph/GraphAsset.h"
#include "graph/GraphPort.h"
#include "graph/NodeGraph.h"
#include "graph/RenderPassNode.h"
#include "graph/TextureSource.h"
#include "graph/ValueNodes.h"
#include "reflection/FieldVisitor.h"
#include "render/RenderToolkit.h"
#include "render/device/ql3dContext.h"

namespace ql {

namespace {

// The function-local static is built on first use, so the folder can be set or read during static
// initialisation elsewhere. Textures already loaded are not reloaded when it changes, because
// their key holds the names only.
std::string& contentFolder() {
    static std::string folder;
    return folder;
}

// The graphs being evaluated on this thread, outermost first: a subgraph that names one of them would
// evaluate a graph inside its own pass.
thread_local std::vector<const NodeGraph*> activeGraphs;

// Null is never put in the list, so a null graph is never active.
bool isActive(const NodeGraph* graph) {
    return std::find(activeGraphs.begin(), activeGraphs.end(), graph) != activeGraphs.end();
}

// Puts a graph on the active list for a C++ scope, unless it is already there. With G and P
// active, a node in P that evaluates Q pushes only Q, and its exit pops only Q. Scopes must end in
// the reverse order of their creation, because the destructor removes whatever is last.
class ActiveGraphScope {
public:
    explicit ActiveGraphScope(const NodeGraph* graph) {
        if (graph != nullptr && !isActive(graph)) {
            activeGraphs.push_back(graph);
            pushed_ = true;
        }
    }
    ~ActiveGraphScope() {
        if (pushed_) activeGraphs.pop_back();
    }
    // A copy would pop the same entry a second time.
    ActiveGraphScope(const ActiveGraphScope&) = delete;
    ActiveGraphScope& operator=(const ActiveGraphScope&) = delete;

private:
    bool pushed_ = false;
};

// "textures/a.png" or "content:textures/a.png" -> the file path; empty for a path that could leave the
// content folder (absolute, drive or "..").
std::string contentFilePath(const std::string& reference) {
    // The prefix goes first, then any leading "./", so "content:./a.png" becomes "a.png". The
    // checks below see the stripped path, which is why "content:c:/x" is still refused for its
    // second colon.
    std::string path = reference;
    constexpr std::string_view kPrefix = "content:";
    if (path.compare(0, kPrefix.size(), kPrefix) == 0) path.erase(0, kPrefix.size());
    while (path.compare(0, 2, "./") == 0) path.erase(0, 2);
    // Backslashes are refused outright, so the segment check below has to split at '/' only. An
    // embedded NUL would cut the name short where it is later passed as c_str().
    if (path.empty() || path.size() > 1024 || path[0] == '/' || path.find('\\') != std::string::npos ||
        path.find(':') != std::string::npos || path.find('\0') != std::string::npos)
        return {};
    // Compares whole segments: "a/../b" yields "a" and then "..", and is refused, while "a..b/c"
    // passes. The last segment ends at path.size(), which sets start one past it and ends the
    // loop.
    size_t start = 0;
    while (start <= path.size()) {
        const size_t end = std::min(path.find('/', start), path.size());
        if (path.compare(start, end - start, "..") == 0 && end - start == 2) return {};
        start = end + 1;
    }
    const std::string& folder = contentFolder();
    return folder.empty() ? path : folder + "/" + path;
}

// A context that is not null must point to a GraphRenderContext, as the cast cannot check it. One
// without a device falls back to the current device, like no context at all.
std::shared_ptr<ql3dContext> contextDevice(void* context) {
    // Graph assets of the GPU kind hand their nodes a GraphRenderContext; plain ones hand nothing.
    if (context != nullptr) {
        if (auto& device = static_cast<GraphRenderContext*>(context)->device) return device;
    }
    return currentDevice();
}

} // namespace

void setGraphContentFolder(const std::string& folder) { contentFolder() = folder; }

const std::string& graphContentFolder() { return contentFolder(); }

std::shared_ptr<GraphAsset> resolveGraphAssetRef(const AssetIdRef& ref) {
    if (ref.isNull()) return nullptr;
    AssetId id;
    id.bytes = ref.id;
    AssetObject* object = AssetDatabase::instance().objectById(id);
    // The cast gives null both for a null object and for an asset of another kind, so callers have
    // one failure case to handle.
    if (auto* graphObject = dynamic_cast<GraphAssetObject*>(object)) return graphObject->graph();
    return nullptr;
}

// --- AssetTextureNode ---

AssetTextureNode::AssetTextureNode() { outputPort_ = addTextureOutput(*this, &output, "texture"); }

// Each value is handed to the visitor and replaced by what it returns, so the same method serves
// for writing and reading. New names take effect at the next evaluate, which notices the changed
// key.
void AssetTextureNode::accept(FieldVisitor& visitor) {
    ReflectedObject::accept(visitor);
    // Texture files are named by their path inside the content folder.
    texture.name = std::string(visitor.visitString(String(texture.name.c_str()), "file", String()).view());
    mask.name = std::string(visitor.visitString(String(mask.name.c_str()), "mask", String()).view());
}

void AssetTextureNode::setContext(void* value) {
    auto device = contextDevice(value);
    // Clearing the key makes the next evaluate load again even though the names are the same.
    // Setting the same device again keeps the texture.
    if (device != device_) loadedKey_.clear(); // textures belong to their device
    device_ = std::move(device);
}

void AssetTextureNode::evaluate() {
    // Both names form the key, so changing just the mask also rebuilds the texture.
    const std::string key = texture.name + "|" + mask.name;
    if (key == loadedKey_) return;
    // Stored before the load is tried, so a file that is missing or refused is reported once and
    // not again at every evaluation. The old output is dropped as well, so a failure leaves no
    // texture of the previous reference behind.
    loadedKey_ = key;
    output.reset();
    if (texture.name.empty()) return;
    const std::string path = contentFilePath(texture.name);
    const std::string maskPath = mask.name.empty() ? std::string() : contentFilePath(mask.name);
    // A refused mask fails the whole load; the texture is not shown without its mask.
    if (path.empty() || (!mask.name.empty() && maskPath.empty())) {
        reportError(("Graph texture node: a texture reference must stay inside the content folder: " + key).c_str(),
                    true);
        return;
    }
    std::shared_ptr<ql3dContext> device = device_ != nullptr ? device_ : currentDevice();
    if (device == nullptr) return; // loaded once a device is there
    StreamPtr stream = openStream(path, 0);
    if (stream == nullptr || !stream->isOpen()) {
        reportError(("Graph texture node: texture file cannot be opened: " + path).c_str(), true);
        return;
    }
    if (maskPath.empty()) {
        TextureLoader loader(device);
        output = loader.loadByName(String(path.c_str()), std::move(stream));
    } else {
        StreamPtr maskStream = openStream(maskPath, 0);
        if (maskStream == nullptr || !maskStream->isOpen()) {
            reportError(("Graph texture node: mask file cannot be opened: " + maskPath).c_str(), true);
            return;
        }
        RenderToolkit toolkit(device);
        output = toolkit.composedTexture(false, stream->contents(), String(path.c_str()), maskStream->contents(),
                                         String(maskPath.c_str()), false);
    }
    if (outputPort_ != nullptr) outputPort_->bumpVersion();
}

// Hands out the addresses of the node's own AssetIdRef members as untyped pointers. The receiver
// has to cast them back to that type and must not keep them longer than the node lives.
void AssetTextureNode::collectReferences(std::vector<void*>& out) {
    if (!texture.name.empty()) out.push_back(&texture);
    if (!mask.name.empty()) out.push_back(&mask);
}

// --- AssetPlayerNode ---

AssetPlayerNode::AssetPlayerNode() { addTextureOutput(*this, &texture, "texture"); }

void AssetPlayerNode::accept(FieldVisitor& visitor) {
    ReflectedObject::accept(visitor);
    visitor.visitAssetIdRef(asset, "asset");
    label = std::string(visitor.visitString(String(label.c_str()), "label", String()).view());
    output = std::string(visitor.visitString(String(output.c_str()), "output", String()).view());
    // Limits a stored size to the allowed range, so 0 becomes 1.
    size = std::clamp(visitor.visitInt(size, "size", 256), 1, RenderPassNode::kMaxSize);
}

// The node has no input that would show time passing, so it asks to be evaluated every time while
// its reference resolves to a graph asset.
bool AssetPlayerNode::alwaysEvaluate() const { return !asset.isNull() && resolveGraphAssetRef(asset) != nullptr; }

// Clearing started_ makes the next evaluation count no elapsed time, so lastScalar_ can keep its
// old value. The restart goes to the asset itself, not to a copy owned by this node.
void AssetPlayerNode::restart() {
    played = 0.0;
    started_ = false;
    if (auto target = resolveGraphAssetRef(asset)) target->restart();
}

void AssetPlayerNode::evaluate() {
    std::shared_ptr<GraphAsset> target = resolveGraphAssetRef(asset);
    const std::shared_ptr<NodeGraph> inner = target != nullptr ? target->graph() : nullptr;
    // Refuses a missing graph, this node's own graph and any graph already being evaluated further
    // out on this thread. The texture is cleared so that no old picture stays visible.
    if (inner == nullptr || inner.get() == graph() || isActive(inner.get())) {
        if (!reported_ && !asset.isNull()) {
            reportError(("Graph player node: asset " + std::string(asset.idText().view()) +
                         " is not a graph that can be played here")
                            .c_str(),
                        true);
            reported_ = true;
        }
        texture.reset();
        return;
    }
    const double now = graph() != nullptr ? graph()->scalar() : 0.0;
    // Only forward steps count. If the scalar runs 2.0, 2.5, 1.0, 1.2, played becomes 0, 0.5, 0.5
    // and 0.7: the jump back adds nothing, but later steps are measured from it.
    const double delta = started_ ? now - lastScalar_ : 0.0;
    lastScalar_ = now;
    started_ = true;
    if (std::isfinite(delta) && delta > 0.0) played += delta;
    // This node's graph is listed too, because an evaluation started from outside any node has not
    // put it there. Without it, an inner graph could lead back here unnoticed.
    ActiveGraphScope outer(graph());
    ActiveGraphScope scope(inner.get());
    // Without a context of its own the node leaves the inner graph's context as it was.
    if (context_ != nullptr) inner->setContext(context_);
    inner->setScalar(played);
    inner->evaluate();
    std::shared_ptr<GpuTexture> found;
    for (const auto& [node, port] : inner->publishedOutputs()) {
        auto* texturePort = dynamic_cast<TexturePort*>(port);
        if (texturePort == nullptr || texturePort->binding() == nullptr) continue;
        if (!output.empty() && port->name() != output) continue;
        // Copying the shared pointer keeps the texture alive independently of the inner graph. The
        // first matching port decides even when it holds no texture; when none matches, the node's
        // texture becomes null.
        found = *texturePort->binding();
        break;
    }
    texture = std::move(found);
}

void AssetPlayerNode::collectReferences(std::vector<void*>& out) {
    if (!asset.isNull()) out.push_back(&asset);
}

// --- SubgraphNode ---

namespace {

// While a subgraph node copies its inner graph: the shared graphs the copy is inside of (the node's own
// enclosing graphs, its graph and the graph being copied). Subgraph nodes made during the copy take
// them as theirs.
thread_local std::vector<const NodeGraph*> copyLineage;

bool contains(const std::vector<const NodeGraph*>& graphs, const NodeGraph* graph) {
    return std::find(graphs.begin(), graphs.end(), graph) != graphs.end();
}

} // namespace

// Takes a copy of the list as it stands on this thread. It is empty for a node made outside any
// subgraph copy.
SubgraphNode::SubgraphNode() : enclosing_(copyLineage) {}

// Links from outside must go before the copy does, or ports in the surrounding graph would keep
// pointers to destroyed ones.
SubgraphNode::~SubgraphNode() { dropInstance(); }

void SubgraphNode::accept(FieldVisitor& visitor) {
    ReflectedObject::accept(visitor);
    visitor.visitAssetIdRef(graph, "graph");
}

// Makes the copy lazily, which is why the members it fills are mutable. A refusal is not
// remembered, so a graph asset that becomes known later is picked up by the next call.
std::shared_ptr<NodeGraph> SubgraphNode::instance() const {
    if (instance_ != nullptr) {
        if (instanceId_ == graph.id) return instance_;
        dropInstance(); // the reference names another graph now
        // The new copy brings different ports, so the order worked out from the old links no
        // longer holds. The call is qualified because this class has a member named graph that
        // hides the method.
        if (NodeGraph* host = ReflectedObject::graph()) host->markOrderStale();
    }
    std::shared_ptr<GraphAsset> asset = inner();
    const std::shared_ptr<NodeGraph> source = asset != nullptr ? asset->graph() : nullptr;
    const NodeGraph* host = ReflectedObject::graph();
    // The host check catches direct self-reference, enclosing_ catches longer chains, copyLineage
    // catches calls that arrive while a copy is being made, and isActive those made during an
    // evaluation.
    if (source == nullptr || source.get() == host || contains(enclosing_, source.get()) ||
        contains(copyLineage, source.get()) || isActive(source.get()))
        return nullptr;
    // Say shared graph A has a node naming B, and B has a node naming A. The copy of B is made
    // with the lineage A, B, so its inner node finds A among its enclosing graphs and is refused.
    // B must be listed itself because that inner node's host is the copy, which has another
    // address.
    std::vector<const NodeGraph*> lineage = enclosing_;
    if (host != nullptr) lineage.push_back(host);
    lineage.push_back(source.get());
    copyLineage.swap(lineage);
    std::shared_ptr<NodeGraph> copy = source->workingCopy();
    // The second swap puts back the list that was in force before, so copies made within copies
    // unwind correctly.
    copyLineage.swap(lineage);
    instance_ = std::move(copy);
    instanceId_ = graph.id;
    return instance_;
}

void SubgraphNode::dropInstance() const {
    if (instance_ == nullptr) return;
    const NodeGraph* copy = instance_.get();
    auto unlinkOutside = [copy](GraphPort* port) {
        // Copies the list of partners, since unlink changes the port's own list during the loop.
        const std::vector<GraphPort*> partners = port->links();
        for (GraphPort* partner : partners)
            if (partner->owner() == nullptr || partner->owner()->graph() != copy) GraphPort::unlink(*port, *partner);
    };
    // Links between nodes of the copy are left alone because they disappear together with it.
    for (const auto& [node, port] : instance_->publishedInputs()) unlinkOutside(port);
    for (const auto& [node, port] : instance_->publishedOutputs()) unlinkOutside(port);
    instance_.reset();
}

void SubgraphNode::restart() {
    if (auto copy = instance()) copy->restart();
}

void SubgraphNode::evaluate() {
    const std::shared_ptr<NodeGraph> copy = instance();
    // Each refused evaluation is counted, but a message is written only for the first.
    if (copy == nullptr || isActive(copy.get())) {
        ++refusals;
        if (!reported_) {
            reported_ = true;
            const std::string id(graph.idText().view());
            reportError(inner() != nullptr
                            ? ("Graph subgraph node: graph " + id + " contains itself; not evaluated").c_str()
                            : ("Graph subgraph node: no graph asset has the id " + id + "; skipped").c_str(),
                        true);
        }
        return;
    }
    ActiveGraphScope outer(ReflectedObject::graph());
    ActiveGraphScope scope(copy.get());
    if (context_ != nullptr) copy->setContext(context_);
    // The copy runs on the host's scalar directly. Unlike the player node, it keeps no time of its
    // own, so it also follows jumps backwards.
    if (ReflectedObject::graph() != nullptr) copy->setScalar(ReflectedObject::graph()->scalar());
    copy->evaluate();
    ++evaluations;
}

// The ports belong to the copy, so the pointers hold only until the reference names another graph
// or the node is destroyed. A refused reference gives an empty list.
std::vector<GraphPort*> SubgraphNode::inputPorts() const {
    std::vector<GraphPort*> out;
    if (auto copy = instance())
        for (const auto& [node, port] : copy->publishedInputs()) out.push_back(port);
    return out;
}

std::vector<GraphPort*> SubgraphNode::outputPorts() const {
    std::vector<GraphPort*> out;
    if (auto copy = instance())
        for (const auto& [node, port] : copy->publishedOutputs()) out.push_back(port);
    return out;
}

void SubgraphNode::collectReferences(std::vector<void*>& out) {
    if (graph.isNull()) return;
    out.push_back(&graph);
    const std::shared_ptr<NodeGraph> copy = instance();
    if (copy == nullptr || isActive(copy.get())) return;
    // Collecting descends through nested subgraphs just as evaluation does, so the same scopes are
    // needed to stop at a graph already being visited.
    ActiveGraphScope outer(ReflectedObject::graph());
    ActiveGraphScope scope(copy.get());
    copy->collectReferences(out);
}

// --- ViewNode ---

ViewNode::ViewNode() {
    addIntInput(*this, &x, "x")->makeParameter();
    addIntInput(*this, &y, "y")->makeParameter();
    addIntInput(*this, &width, "width")->makeParameter();
    addIntInput(*this, &height, "height")->makeParameter();
}

void ViewNode::accept(FieldVisitor& visitor) {
    ReflectedObject::accept(visitor);
    viewName = std::string(visitor.visitString(String(viewName.c_str()), "view", String()).view());
    x = visitor.visitInt(x, "x", 0);
    y = visitor.visitInt(y, "y", 0);
    // Negative sizes are stored as 0, while positions may be negative.
    width = std::max(0, visitor.visitInt(width, "width", 0));
    height = std::max(0, visitor.visitInt(height, "height", 0));
}

// A move straight to another graph keeps the view; only leaving for no graph releases it.
void ViewNode::setGraph(NodeGraph* next) {
    if (next == nullptr) view_.reset();
    ReflectedObject::setGraph(next);
}

// Sends the current rectangle at once, so a new view need not wait for the next evaluation.
// Passing null detaches.
void ViewNode::attachView(std::shared_ptr<GraphView> view) {
    view_ = std::move(view);
    if (view_ != nullptr) view_->setRect(x, y, width, height);
}

void ViewNode::restart() {
    if (view_ != nullptr) view_->setRect(x, y, width, height);
}

void ViewNode::evaluate() {
    // The inputs can set sizes that never went through accept, so they are limited here again: a
    // width of -20 reaches the view as 0, and the field keeps -20.
    if (view_ != nullptr) view_->setRect(x, y, std::max(0, width), std::max(0, height));
}

// --- registration ---

void registerGraphAssetNodeTypes() {
    static std::once_flag once;
    // Concurrent first callers wait until the registration is finished, so none of them returns to
    // half-filled libraries.
    std::call_once(once, [] {
        auto addStandard = [](NodeTypeLibrary& lib) {
            lib.add<AssetTextureNode>();
            lib.add<AssetPlayerNode>();
            // Subgraphs are not offered where node classes are listed for picking.
            lib.add<SubgraphNode>(false);
        };
        addStandard(*valueNodeLibrary());
        addStandard(*PlainGraphAsset::libraries().at(0));
        addStandard(*GpuGraphAsset::libraries().at(0));
        // Views are added only to the render pass library and the second GPU library, not to those
        // that plain graph assets use. The at() calls throw if a library is not there.
        renderPassNodeLibrary()->add<ViewNode>();
        GpuGraphAsset::libraries().at(1)->add<ViewNode>();
    });
}

} // namespace ql
