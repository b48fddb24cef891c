/*
 * Holds nodes, links their ports, runs them in dependency order, and reads or writes the whole
 * graph through a field visitor. Ids tie this together: a node's id leaves the low byte free for
 * its ports, so links are saved, copied and restored as pairs of port ids, and the nodes must be
 * in place first. Adding, removing or linking marks the evaluation order stale, and the next
 * evaluationOrder() call rebuilds it. Links to ports that a subgraph node does not show yet wait
 * in pendingLinks_ and are tried again when evaluate() starts.
 */
#include "graph/NodeGraph.h"

#include <algorithm>
#include <set>
#include <unordered_map>

#include "core/Array.h"
#include "core/Log.h"
#include "core/String.h"
#include "reflection/FieldVisitor.h"

namespace ql {

// 32-bit FNV-1a hash of the name, its upper half folded into the lower for a key of 0..65535.
// typeName must not be null. Names that share a key also share a counter in idCounters_, so their
// nodes still get different serials.
uint32_t nodeTypeKey(const char* typeName) {
    uint32_t h = 0x811C9DC5u;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(typeName); *p != 0; ++p) {
        h ^= *p;
        h *= 16777619u;
    }
    return ((h >> 16) ^ h) & 0xFFFFu;
}

// The first entry under a name stays; a null entry or a taken name gives false.
bool NodeTypeLibrary::add(const std::string& typeName, std::shared_ptr<NodeTypeEntry> entry) {
    if (!entry) return false;
    return entries_.emplace(typeName, std::move(entry)).second;
}

const NodeTypeEntry* NodeTypeLibrary::find(const std::string& typeName) const {
    auto it = entries_.find(typeName);
    return it == entries_.end() ? nullptr : it->second.get();
}

// Takes ownership of entry in either case: if the name is taken, entry is deleted before this
// returns, so the caller must not use the pointer afterwards.
void registerNodeType(NodeTypeLibrary& library, const std::string& name, NodeTypeEntry* entry) {
    library.add(name, std::shared_ptr<NodeTypeEntry>(entry));
}

std::shared_ptr<ReflectedObject> NodeTypeLibrary::createNode(const std::string& typeName) const {
    auto it = entries_.find(typeName);
    if (it == entries_.end()) return {};
    std::shared_ptr<ReflectedObject> node(it->second->create());
    if (node) node->onCreated();
    return node;
}

std::shared_ptr<NodeGraph> NodeGraph::create() { return std::make_shared<NodeGraph>(); }

// Fills only the node list, with clones; a node whose clone() gives nothing is left out, so the
// nodes after it move up by one. Links and labels are carried over by workingCopy(), not here.
NodeGraph::NodeGraph(const NodeGraph& source) : std::enable_shared_from_this<NodeGraph>() {
    nodes_.reserve(source.nodes_.size());
    for (const auto& node : source.nodes_) {
        std::shared_ptr<ReflectedObject> twin = node ? node->clone() : nullptr;
        if (twin) nodes_.push_back(std::move(twin));
    }
}

NodeGraph::~NodeGraph() {
    labels_.clear();
    clearNodes();
}

void NodeGraph::setContext(void* value) {
    context_ = value;
    for (auto& node : nodes_)
        if (node) node->setContext(value);
}

void NodeGraph::restart() {
    for (auto& node : nodes_)
        if (node) node->restart();
}

// Only creates the node; the caller has to add it. The first library that knows the name decides:
// if its entry refuses, later libraries are not asked. An unknown name gives an empty pointer
// without a report.
std::shared_ptr<ReflectedObject> NodeGraph::createNode(const char* typeName) {
    const std::string name = typeName != nullptr ? typeName : "";
    for (const auto& library : libraries_) {
        const NodeTypeEntry* entry = library->find(name);
        if (entry == nullptr) continue;
        if (!entry->canCreate(this)) {
            // A second output node, say: the graph keeps the one it has.
            reportError(("Graph: a node of type " + name + " cannot be added to this graph").c_str(), false);
            return {};
        }
        return library->createNode(name);
    }
    return {};
}

// The type key goes into the upper 16 bits and the serial above the low byte, which stays 0 for
// the port numbers. With key 0x1234 the first node gets 0x12340100 and the second 0x12340200.
// Serials start at 1, so even key 0 does not give id 0, which stands for "no id yet".
int32_t NodeGraph::assignNodeId(const char* typeName) {
    const uint32_t key = nodeTypeKey(typeName);
    auto it = idCounters_.find(key);
    const uint32_t serial = it == idCounters_.end() ? 1u : it->second + 1u;
    idCounters_[key] = serial;
    return static_cast<int32_t>((key << 16) + (serial << 8));
}

// Raises the counter to the serial inside id, so that assignNodeId() does not give it out again:
// after 0x12340500 the next serial is 6. A lower serial changes nothing. The counter is chosen by
// the type name, not by the upper half of id.
void NodeGraph::reserveNodeId(const char* typeName, int32_t id) {
    const uint32_t key = nodeTypeKey(typeName);
    const uint32_t serial = (static_cast<uint32_t>(id) & 0xFFFFu) >> 8;
    auto it = idCounters_.find(key);
    if (it == idCounters_.end() || it->second < serial) idCounters_[key] = serial;
}

void NodeGraph::addNode(std::shared_ptr<ReflectedObject> node) {
    if (!node) return;
    node->setGraph(this);
    if (context_ != nullptr) node->setContext(context_); // nodes added later see the graph's context too
    ReflectedObject* raw = node.get();
    nodes_.push_back(std::move(node));
    // A node that brings an id keeps it, but this method does not reserve its serial; setNode()
    // does.
    if (raw->idBase() == 0) {
        raw->setIdBase(assignNodeId(raw->typeName()));
        raw->rebasePortIds();
    }
    orderStale_ = true;
}

// A negative index appends; one past the end appends too, but with a report. The incoming id is
// read before a new one can be assigned and is reserved at the end on both paths. For a node that
// came with id 0 that last call changes nothing, since its serial reads as 0.
void NodeGraph::setNode(std::shared_ptr<ReflectedObject> node, int index) {
    if (!node) return;
    const int32_t incoming = node->idBase();
    ReflectedObject* raw = node.get();
    if (index < 0 || index >= static_cast<int>(nodes_.size())) {
        if (index >= 0) reportError("Graph node index out of range; node appended", true);
        addNode(std::move(node));
    } else {
        raw->setGraph(this);
        if (context_ != nullptr) raw->setContext(context_);
        nodes_[static_cast<size_t>(index)] = std::move(node);
        if (raw->idBase() == 0) {
            raw->setIdBase(assignNodeId(raw->typeName()));
            raw->rebasePortIds();
        }
        orderStale_ = true;
    }
    reserveNodeId(raw->typeName(), incoming);
}

void NodeGraph::removeNode(const std::shared_ptr<ReflectedObject>& node) {
    auto it = std::find(nodes_.begin(), nodes_.end(), node);
    if (it == nodes_.end()) return; // not ours: nothing to do
    // node may refer to the very slot that erase() overwrites, so a copy keeps the object alive
    // and reachable.
    std::shared_ptr<ReflectedObject> keep = *it;
    nodes_.erase(it);
    keep->disconnectAll();
    // Links waiting for the node's shown ports wait no longer.
    const int32_t id = keep->idBase();
    pendingLinks_.erase(std::remove_if(pendingLinks_.begin(), pendingLinks_.end(),
                                       [id](const GraphLink& l) {
                                           // Clearing the low byte turns a port id into its node's
                                           // id: 0x12340203 gives 0x12340200.
                                           return (l.first & ~0xFF) == id || (l.second & ~0xFF) == id;
                                       }),
                        pendingLinks_.end());
    orderStale_ = true;
    keep->setGraph(nullptr);
}

// Nodes may be held elsewhere and outlive the graph, so each is unlinked and loses its graph
// pointer before it is let go. Clearing idCounters_ makes the serials start at 1 again.
void NodeGraph::clearNodes() {
    while (!nodes_.empty()) {
        std::shared_ptr<ReflectedObject> last = std::move(nodes_.back());
        nodes_.pop_back();
        if (last) {
            last->disconnectAll();
            last->setGraph(nullptr);
        }
    }
    evaluationOrder_.clear();
    pass_.clear();
    pendingLinks_.clear();
    idCounters_.clear();
    orderStale_ = true;
}

// The checks come before the ports are touched, so a refused link changes nothing. An input takes
// one link, and an existing one has to be removed first. Ends are compared through nodeShowing(),
// so two inner ports shown by the same subgraph node count as one node and are refused.
bool NodeGraph::link(GraphPort& output, GraphPort& input) {
    if (!output.isOutput() || input.isOutput()) {
        reportError("Graph link needs an output and an input port", true);
        return false;
    }
    const ReflectedObject* from = nodeShowing(output);
    const ReflectedObject* to = nodeShowing(input);
    if (from == nullptr || to == nullptr) {
        reportError("Graph link between ports of nodes outside the graph", true);
        return false;
    }
    if (from == to) {
        reportError("Graph link from a node to itself refused", true);
        return false;
    }
    if (!output.canConnect(input)) {
        reportError("Graph link between ports of incompatible kinds refused", true);
        return false;
    }
    if (!input.links().empty()) {
        reportError("Graph input port is already linked", true);
        return false;
    }
    GraphPort::link(output, input);
    orderStale_ = true;
    return true;
}

// Finds the member that stands for the port in this graph: its owner, or else the first subgraph
// node that shows it. shownBy in computeEvaluationOrder() follows the same first-wins rule, so
// links and order agree on the node.
ReflectedObject* NodeGraph::nodeShowing(const GraphPort& port) const {
    if (isMember(port.owner())) return port.owner();
    for (const auto& node : nodes_)
        if (node && node->isSubgraph() && node->showsForeignPort(port)) return node.get();
    return nullptr;
}

// Walks outputs only, so a link is not listed a second time from its input. Waiting pairs are
// appended, so they are saved and copied as well.
std::vector<GraphLink> NodeGraph::collectLinks() const {
    std::vector<GraphLink> out;
    // From output p (owned or shown by node) to every partner this graph owns or shows. Links between two
    // ports of a shown port's own graph belong to that graph.
    auto addLinksOf = [&](const ReflectedObject& node, GraphPort& p, bool shown) {
        const NodeGraph* inner = shown && p.owner() != nullptr ? p.owner()->graph() : nullptr;
        const int32_t from = shown ? node.graphPortId(p) : p.id();
        for (GraphPort* partner : p.links()) {
            if (shown && partner->owner() != nullptr && partner->owner()->graph() == inner) continue;
            const ReflectedObject* to = nodeShowing(*partner);
            const int32_t id = to != nullptr ? to->graphPortId(*partner) : 0;
            if (from != 0 && id != 0) out.emplace_back(from, id);
        }
    };
    for (const auto& node : nodes_) {
        if (!node) continue;
        if (!node->isSubgraph()) {
            for (GraphPort* port : node->outputPorts()) addLinksOf(*node, *port, false);
            continue;
        }
        for (GraphPort* port : node->outputs()) addLinksOf(*node, *port, false);
        // Two subgraph nodes may show the same port; only the one that nodeShowing() picks lists
        // its links.
        for (GraphPort* port : node->foreignPorts())
            if (port->isOutput() && nodeShowing(*port) == node.get()) addLinksOf(*node, *port, true);
    }
    out.insert(out.end(), pendingLinks_.begin(), pendingLinks_.end());
    return out;
}

// True for a port number that a subgraph node of this graph does not show at the moment and may
// show later. An id with low byte 0 names a node, not a port.
bool NodeGraph::waitsForSubgraph(int32_t portId) const {
    const auto& node = findNodeById(portId & ~0xFF);
    return node && node->isSubgraph() && (portId & 0xFF) != 0 && node->findGraphPort(portId) == nullptr;
}

// A pair is kept waiting only if each end is either found or may still appear; one hopeless end
// drops it with a report, as does a full pendingLinks_. link() checks the pairs with both ends
// present, and one it refuses is dropped.
void NodeGraph::restoreLinks(const std::vector<GraphLink>& pairs) {
    for (const GraphLink& pair : pairs) {
        const auto& outNode = findNodeByPortId(pair.first);
        const auto& inNode = findNodeByPortId(pair.second);
        GraphPort* out = outNode ? outNode->findGraphPort(pair.first) : nullptr;
        GraphPort* in = inNode ? inNode->findGraphPort(pair.second) : nullptr;
        if (out == nullptr || in == nullptr) {
            const bool waits = (out != nullptr || waitsForSubgraph(pair.first)) &&
                               (in != nullptr || waitsForSubgraph(pair.second));
            if (waits && pendingLinks_.size() < static_cast<size_t>(kMaxPendingLinks)) {
                pendingLinks_.push_back(pair);
            } else {
                reportError("Graph link names a port that no node owns; skipped", true);
            }
            continue;
        }
        link(*out, *in);
    }
}

// The list is swapped out first because restoreLinks() appends to pendingLinks_ whatever still has
// to wait. True means that links were tried, not that one was made.
bool NodeGraph::retryPendingLinks() {
    if (pendingLinks_.empty()) return false;
    std::vector<GraphLink> waiting;
    waiting.swap(pendingLinks_);
    restoreLinks(waiting);
    return true;
}

const std::shared_ptr<ReflectedObject>& NodeGraph::findNodeByPortId(int32_t id) const {
    // The method returns a reference, so a miss needs an object that lives on. The reference to a
    // node that was found lasts only until nodes_ changes.
    static const std::shared_ptr<ReflectedObject> none;
    for (const auto& node : nodes_)
        if (node && (node->isSubgraph() ? node->findGraphPort(id) : node->findPortVirtual(id)) != nullptr) return node;
    return none;
}

const std::shared_ptr<ReflectedObject>& NodeGraph::findNodeById(int32_t id) const {
    static const std::shared_ptr<ReflectedObject> none;
    for (const auto& node : nodes_)
        if (node && node->idBase() == id) return node;
    return none;
}

const std::vector<std::shared_ptr<ReflectedObject>>& NodeGraph::evaluationOrder() {
    if (orderStale_) {
        computeEvaluationOrder();
        orderStale_ = false;
    }
    return evaluationOrder_;
}

// With links A to B, A to C and B to C, only A starts with nothing upstream; it frees B and lowers
// C from 2 to 1, then B frees C, giving A, B, C. Nodes on a cycle, and nodes fed by one, do not
// reach 0 and are left out.
void NodeGraph::computeEvaluationOrder() {
    // Kahn's algorithm over distinct node ids. Per record: the ids feeding it (sorted, each erased at
    // most once) and the ids it feeds (sorted, visited in ascending order).
    struct EvaluationRecord {
        std::vector<int32_t> upstream;
        std::vector<char> erased;
        std::vector<int32_t> downstream;
        size_t remaining = 0;
        size_t nodeIndex = 0;
        int32_t id = 0;
        bool external = false;
    };
    // Several links between the same two nodes must count once: a feeding id is erased only once,
    // so remaining would not reach 0 otherwise.
    auto distinct = [](std::vector<int32_t>& ids) {
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    };
    // Ports that member subgraph nodes show from their inner graphs, and the node showing each.
    std::unordered_map<const GraphPort*, const ReflectedObject*> shownBy;
    for (const auto& node : nodes_)
        if (node && node->isSubgraph())
            for (GraphPort* port : node->foreignPorts()) shownBy.emplace(port, node.get());
    auto nodeOf = [&](const GraphPort* port) -> const ReflectedObject* {
        if (isMember(port->owner())) return port->owner();
        auto it = shownBy.find(port);
        return it == shownBy.end() ? nullptr : it->second;
    };
    std::vector<EvaluationRecord> records;
    records.reserve(nodes_.size());
    std::vector<GraphPort*> shown;
    for (size_t i = 0; i < nodes_.size(); ++i) {
        ReflectedObject* node = nodes_[i].get();
        if (node == nullptr) continue;
        EvaluationRecord r;
        r.nodeIndex = i;
        r.id = node->idBase();
        bool linkedOutside = false; // linked to a port of another graph that shows this one's ports
        auto addPartners = [&](GraphPort* port, bool foreign) {
            // Links of trigger ports put no order on the nodes, nor do they make a node count as
            // linked.
            if (port->kind() == kPortTrigger) return;
            const NodeGraph* inner = foreign && port->owner() != nullptr ? port->owner()->graph() : nullptr;
            std::vector<int32_t>& ids = port->isOutput() ? r.downstream : r.upstream;
            for (GraphPort* partner : port->links()) {
                if (foreign && partner->owner() != nullptr && partner->owner()->graph() == inner) continue;
                const ReflectedObject* other = nodeOf(partner);
                if (other == nullptr) {
                    linkedOutside = true;
                } else if (other != node) {
                    ids.push_back(other->idBase());
                }
            }
        };
        for (GraphPort* port : node->inputs()) addPartners(port, false);
        for (GraphPort* port : node->outputs()) addPartners(port, false);
        if (node->isSubgraph()) {
            // These ports were entered in shownBy above, and find() is dereferenced without a
            // test, so foreignPorts() must give the same ports both times.
            shown = node->foreignPorts();
            for (GraphPort* port : shown)
                if (shownBy.find(port)->second == node) addPartners(port, true);
        }
        if (linkedOutside && r.upstream.empty() && r.downstream.empty()) r.external = true;
        distinct(r.upstream);
        distinct(r.downstream);
        r.erased.assign(r.upstream.size(), 0);
        r.remaining = r.upstream.size();
        records.push_back(std::move(r));
    }
    std::unordered_map<int32_t, size_t> byId;
    byId.reserve(records.size());
    for (size_t i = 0; i < records.size(); ++i) byId.emplace(records[i].id, i); // first record of an id wins

    std::vector<size_t> order; // doubles as the queue: the front is at `head`
    order.reserve(records.size());
    for (size_t i = 0; i < records.size(); ++i)
        if (records[i].upstream.empty()) order.push_back(i);
    for (size_t head = 0; head < order.size(); ++head) {
        const EvaluationRecord& r = records[order[head]];
        for (int32_t d : r.downstream) {
            auto it = byId.find(d);
            if (it == byId.end()) continue;
            EvaluationRecord& down = records[it->second];
            auto at = std::lower_bound(down.upstream.begin(), down.upstream.end(), r.id);
            if (at == down.upstream.end() || *at != r.id) continue;
            char& gone = down.erased[static_cast<size_t>(at - down.upstream.begin())];
            // Two records with the same id can meet the same feed twice; a second decrement could
            // free the node before its other inputs are done.
            if (gone != 0) continue;
            gone = 1;
            if (--down.remaining == 0) order.push_back(it->second);
        }
    }
    evaluationOrder_.clear();
    for (size_t r : order) {
        const EvaluationRecord& rec = records[r];
        // Only linked nodes run: a node without links, a subgraph node too, is left out. A node linked only
        // to another graph's nodes (through a subgraph node that shows its ports) runs: it passes values
        // into or out of this graph.
        if (!rec.upstream.empty() || !rec.downstream.empty() || rec.external)
            evaluationOrder_.push_back(nodes_[rec.nodeIndex]);
    }
}

// Runs one pass and tells whether a node was evaluated. A node that is not ready ends the pass
// with false even when earlier nodes have run; forceEvaluate_ then stays set, so the next pass is
// still a forced one.
bool NodeGraph::evaluate() {
    if (!pendingLinks_.empty()) retryPendingLinks();
    const auto& order = evaluationOrder();
    // The pass runs over its own list: a node that changes the graph while it runs may cause
    // evaluationOrder_ to be rebuilt, which must not disturb this loop.
    pass_.assign(order.begin(), order.end());
    bool any = false;
    for (const auto& node : pass_) {
        if (!node->isReady()) {
            pass_.clear();
            return false;
        }
        // A statement of its own, so that the inputs are pulled even when the node runs for
        // another reason. Nodes without inputs run in every pass that reaches them; a node that
        // meets none of the conditions pushes nothing.
        const bool changed = node->pullInputs();
        if (changed || node->inputs().empty() || node->alwaysEvaluate() || forceEvaluate_) {
            node->evaluate();
            node->pushOutputs();
            any = true;
        }
    }
    pass_.clear();
    forceEvaluate_ = false;
    return any;
}

// Matches values by port id on the output node alone. Ids it does not have are ignored, and its
// ports that the map does not name keep their value.
bool NodeGraph::applyPortValues(const std::map<int32_t, PortValue>& values) {
    if (outputNode_ == nullptr) return false;
    bool changed = false;
    for (GraphPort* port : outputNode_->outputs()) {
        auto it = values.find(port->id());
        if (it != values.end() && port->assignValue(it->second)) changed = true;
    }
    return changed;
}

void NodeGraph::collectReferences(std::vector<void*>& out) {
    for (auto& node : nodes_)
        if (node) node->collectReferences(out);
}

std::vector<std::pair<ReflectedObject*, GraphPort*>> NodeGraph::publishedInputs() const {
    std::vector<std::pair<ReflectedObject*, GraphPort*>> out;
    for (const auto& node : nodes_) {
        if (!node || node->isSubgraph()) continue;
        for (GraphPort* port : node->inputPorts())
            if (port->published()) out.emplace_back(node.get(), port);
    }
    return out;
}

std::vector<std::pair<ReflectedObject*, GraphPort*>> NodeGraph::publishedOutputs() const {
    std::vector<std::pair<ReflectedObject*, GraphPort*>> out;
    for (const auto& node : nodes_) {
        if (!node || node->isSubgraph()) continue;
        for (GraphPort* port : node->outputPorts())
            if (port->published()) out.emplace_back(node.get(), port);
    }
    return out;
}

// Links are carried over as id pairs, so a twin must have the same id as its source node for them
// to be found. Nodes go in first, through setNode(), which reserves their serials; links of a node
// that could not be copied are reported and skipped by restoreLinks().
std::shared_ptr<NodeGraph> NodeGraph::workingCopy() const {
    auto copy = makeEmptyCopy();
    copy->libraries_ = libraries_;
    copy->owner_ = owner_;
    for (const auto& node : nodes_) {
        if (!node) continue;
        // Made from the library that knows the type, not through this graph: a class this graph holds
        // its only allowed node of (the output node) can still be copied into the empty copy.
        std::shared_ptr<ReflectedObject> twin;
        for (const auto& library : libraries_) {
            if (library->contains(node->typeName())) {
                twin = node->cloneViaJson(*library);
                break;
            }
        }
        if (!twin) twin = node->clone();
        if (!twin) {
            reportError("Graph copy: a node could not be copied", true);
            continue;
        }
        copy->setNode(std::move(twin), -1);
    }
    copy->restoreLinks(collectLinks());
    copy->scalar_ = scalar_;
    copy->labels_ = labels_;
    return copy;
}

// Serves reading and writing alike: a visit call is given the current value and hands back the one
// to use, and if they all come back unchanged nothing is rebuilt. Nodes come before links because
// links are resolved through node ids. An array is closed with endArray() only when beginArray()
// gave at least 1.
void NodeGraph::accept(FieldVisitor& visitor) {
    // Nodes: one element object per node, its type name first. An element whose type differs from the
    // node held at that index (or that has none) is a node read from a document: it is created by name.
    const int32_t count = visitor.beginArray(static_cast<int32_t>(nodes_.size()), "nodes");
    std::vector<std::shared_ptr<ReflectedObject>> next;
    // A count below 1 matches an empty list, so -1 with no nodes held is no change, while 0 with
    // three nodes held is one and empties the graph.
    bool structureChanged = count != static_cast<int32_t>(nodes_.size()) && !(count < 1 && nodes_.empty());
    if (count > kMaxNodes) {
        reportError("Graph document holds too many nodes", true);
        visitor.endArray();
        return;
    }
    if (count >= 1) {
        std::set<int32_t> seenIds;
        next.reserve(static_cast<size_t>(count));
        for (int32_t i = 0; i < count && !visitor.hasFailed(); ++i) {
            const std::shared_ptr<ReflectedObject> held =
                i < static_cast<int32_t>(nodes_.size()) ? nodes_[static_cast<size_t>(i)] : nullptr;
            if (!visitor.beginElementObject()) {
                // Nothing of the element is read: the node held at this index stays.
                if (held) {
                    seenIds.insert(held->idBase());
                    next.push_back(held);
                } else {
                    structureChanged = true;
                }
                continue;
            }
            const int32_t idBefore = held ? held->idBase() : 0;
            std::shared_ptr<ReflectedObject> node;
            // A node kept on load has no type in the document and is never replaced.
            const String heldType(held ? held->typeName() : "");
            const String type = held && held->keepOnLoad() ? heldType : visitor.visitString(heldType, "type", String(""));
            if (held && type == heldType) {
                node = held;
            } else {
                structureChanged = true;
                node = createNode(type.c_str());
                if (!node) {
                    reportError(String("Graph document: unknown node type skipped: ", type));
                    visitor.endObject();
                    continue;
                }
            }
            node->accept(visitor);
            visitor.endObject();
            const int32_t id = node->idBase();
            const bool checked = node != held || id != idBefore;
            const bool repeated = !seenIds.insert(id).second;
            // Only nodes that are new or whose id changed in reading are tested, but the ids of
            // all nodes read are entered in seenIds. The low byte has to be 0 because it numbers
            // the ports: 0x12340200 passes, 0x12340203 does not. Setting id 0 makes the rebuild
            // below assign a fresh one.
            if (checked && (id == 0 || (id & 0xFF) != 0 || repeated)) {
                reportError("Graph document: bad or repeated node id; a new one is given", true);
                node->setIdBase(0);
                structureChanged = true;
            }
            next.push_back(std::move(node));
        }
        visitor.endArray();
    }
    if (visitor.hasFailed()) structureChanged = true;

    if (structureChanged) {
        for (auto& node : nodes_)
            if (node) node->disconnectAll();
        std::vector<std::shared_ptr<ReflectedObject>> old;
        old.swap(nodes_);
        idCounters_.clear();
        // All known ids are reserved before the first node is added; otherwise a node with id 0
        // could get the serial of one that follows it. For a type with key 0x1234 and the ids 0
        // and 0x12340100, the first node now gets 0x12340200.
        for (auto& node : next)
            if (node->idBase() != 0) reserveNodeId(node->typeName(), node->idBase());
        for (auto& node : next) setNode(node, -1);
        // Kept nodes are in both lists; only those that dropped out lose their graph pointer,
        // unless they point to another graph by now.
        for (auto& node : old)
            if (node && node->graph() == this && std::find(nodes_.begin(), nodes_.end(), node) == nodes_.end())
                node->setGraph(nullptr);
        forceEvaluate_ = true;
        orderStale_ = true;
    }

    // Links: one {from, to} object per link, each port id through the 64-bit operation and kept as its
    // low 32 bits. Older documents hold the ids as one flat list (from, to, from, to ...), which is read too.
    const std::vector<GraphLink> current = collectLinks();
    std::vector<GraphLink> read = current;
    const int32_t linkCount = visitor.beginArray(static_cast<int32_t>(current.size()), "links");
    if (linkCount < 1) {
        read.clear();
    } else if (linkCount > kMaxLinks) {
        reportError("Graph document holds too many links; they are left as they were", true);
        visitor.endArray();
    } else {
        read.resize(static_cast<size_t>(linkCount), GraphLink{0, 0});
        int32_t objects = 0;
        size_t visited = 0;
        for (GraphLink& link : read) {
            if (visitor.hasFailed()) break;
            ++visited;
            if (!visitor.beginElementObject()) continue;
            ++objects;
            // Going through uint32_t makes both spellings of an id with the top bit set equal:
            // 2596012288 and -1698955008 both give 0x9ABC0100.
            link.first = static_cast<int32_t>(static_cast<uint32_t>(visitor.visitInt64(link.first, "from", 0)));
            link.second = static_cast<int32_t>(static_cast<uint32_t>(visitor.visitInt64(link.second, "to", 0)));
            visitor.endObject();
        }
        visitor.endArray();
        read.resize(visited); // a reader that failed gives only the links read before
        // No element opened as an object, so the array is visited again as plain numbers. Five
        // entries give two links, entries 0 and 1, then 2 and 3.
        if (objects == 0) {
            Array<int64_t> flat;
            visitor.visitInt64Array(flat, "links");
            read.clear();
            if (flat.count() % 2 != 0) reportError("Graph document: odd link list; the last entry is ignored", true);
            for (int i = 0; i + 1 < flat.count(); i += 2)
                read.emplace_back(static_cast<int32_t>(static_cast<uint32_t>(flat[i])),
                                  static_cast<int32_t>(static_cast<uint32_t>(flat[i + 1])));
        }
    }
    if (structureChanged || read != current) {
        for (auto& node : nodes_)
            if (node) node->disconnectAll();
        // Waiting links were part of current, so read already has those that are to stay; leaving
        // them here would list them twice.
        pendingLinks_.clear();
        restoreLinks(read);
        forceEvaluate_ = true;
        orderStale_ = true;
    }
    acceptLabels(visitor);
}

void NodeGraph::acceptLabels(FieldVisitor& visitor) {
    // Labels: one {id, text} object per entry in key order; an absent or empty array empties them, and
    // for a key given twice the first entry wins.
    std::vector<std::pair<int32_t, std::string>> entries(labels_.begin(), labels_.end());
    const int32_t count = visitor.beginArray(static_cast<int32_t>(entries.size()), "labels");
    if (count < 1) {
        labels_.clear();
        return;
    }
    if (count > kMaxNodes) {
        reportError("Graph document holds too many labels; they are left as they were", true);
        visitor.endArray();
        return;
    }
    // Entries are matched by position: the visitor is given the label held at the same place, and
    // an entry that does not open as an object keeps the value it has.
    entries.resize(static_cast<size_t>(count));
    for (auto& [key, text] : entries) {
        if (!visitor.beginElementObject()) continue;
        key = visitor.visitInt(key, "id", 0);
        text = visitor.visitString(String(text.c_str()), "text", String("")).c_str();
        visitor.endObject();
    }
    visitor.endArray();
    // Built apart and swapped in at the end, so labels_ stays as it was until the whole array has
    // been visited.
    std::map<int32_t, std::string> rebuilt;
    for (auto& [key, text] : entries) rebuilt.emplace(key, std::move(text));
    labels_.swap(rebuilt);
}

} // namespace ql
