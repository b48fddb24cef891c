#pragma once

// A data-flow graph: owns its nodes, gives each a graph-unique id, keeps the links between their ports
// (inside the ports), computes the evaluation order and runs the evaluation pass. Graphs describe
// themselves to a FieldVisitor, so the JSON and byte record forms save, load and copy them.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "graph/GraphPort.h"
#include "graph/ReflectedObject.h"

namespace ql {

class FieldVisitor;

// Key under which nodes, ports and the graph document store ids.
inline constexpr const char* kGraphIdKey = "id";

// 32-bit FNV-1a of the name's bytes, folded to 16 bits: the key in bits 16-31 of a node id.
uint32_t nodeTypeKey(const char* typeName);

// Creates one node class. Besides making nodes, an entry carries an action (run by invokeAction), a flag
// given at registration, and an optional test of whether a graph may take another node of its class.
class NodeTypeEntry {
public:
    using Make = std::function<ReflectedObject*()>;
    explicit NodeTypeEntry(Make make, std::function<void()> action = {},
                           std::function<bool(NodeGraph*)> canCreateFn = {}, bool flag = true)
        : make_(std::move(make)), action_(std::move(action)), canCreateFn_(std::move(canCreateFn)), flag_(flag) {}
    virtual ~NodeTypeEntry() = default;
    NodeTypeEntry(const NodeTypeEntry&) = delete;
    NodeTypeEntry& operator=(const NodeTypeEntry&) = delete;

    virtual ReflectedObject* create() const { return make_(); }
    virtual void invokeAction() const {
        if (action_) action_();
    }
    virtual bool flag() const { return flag_; }
    // True without a test; otherwise the test's answer for the graph (which may be null).
    virtual bool canCreate(NodeGraph* graph) const { return !canCreateFn_ || canCreateFn_(graph); }

private:
    Make make_;
    std::function<void()> action_;
    std::function<bool(NodeGraph*)> canCreateFn_;
    bool flag_;
};

// Type name -> node class; shared between graphs. The first entry registered under a name stays.
class NodeTypeLibrary {
public:
    // False (and the entry dropped) when the name is already taken.
    bool add(const std::string& typeName, std::shared_ptr<NodeTypeEntry> entry);
    // Registers class T under its kTypeName with the given flag.
    template <typename T>
    bool add(bool flag = true) {
        return add(T::kTypeName, std::make_shared<NodeTypeEntry>([] { return static_cast<ReflectedObject*>(new T()); },
                                                                 [] {}, nullptr, flag));
    }
    // Empty when the name is unknown; otherwise a new node, already told onCreated().
    std::shared_ptr<ReflectedObject> createNode(const std::string& typeName) const;
    bool contains(const std::string& typeName) const { return entries_.count(typeName) != 0; }
    // The entry registered under the name; null when none.
    const NodeTypeEntry* find(const std::string& typeName) const;
    size_t size() const { return entries_.size(); }

private:
    std::map<std::string, std::shared_ptr<NodeTypeEntry>> entries_;
};

// Takes ownership of entry and adds it under name; when the name is taken the library keeps its entry and
// this one is deleted.
void registerNodeType(NodeTypeLibrary& library, const std::string& name, NodeTypeEntry* entry);

using GraphLink = std::pair<int32_t, int32_t>; // {output port id, input port id}

class NodeGraph : public std::enable_shared_from_this<NodeGraph> {
public:
    // Largest node count a document may hold.
    static constexpr int32_t kMaxNodes = 65536;
    // Largest link count a document may hold.
    static constexpr int32_t kMaxLinks = 1 << 20;
    // Largest number of links that may wait for the ports of subgraph nodes.
    static constexpr int32_t kMaxPendingLinks = 4096;

    static std::shared_ptr<NodeGraph> create();
    NodeGraph() = default;
    virtual ~NodeGraph();
    // A copy holds the clone of every source node, in order, made through the source graph; the clones are
    // not members (their graph is unset). Id counters, links, labels, libraries, owner, scalar and the forced
    // evaluation start empty; the evaluation order is stale.
    NodeGraph(const NodeGraph& source);
    NodeGraph& operator=(const NodeGraph&) = delete;

    virtual void setContext(void* value);
    // Writes or reads the graph document: nodes (type name, id, ports, members) and links. Reading
    // reports and skips nodes of unknown type, bad ids and links that do not fit; the rest is kept.
    virtual void accept(FieldVisitor& visitor);
    virtual std::shared_ptr<ReflectedObject> createNode(const char* typeName);
    virtual void addNode(std::shared_ptr<ReflectedObject> node);
    virtual void setNode(std::shared_ptr<ReflectedObject> node, int index);
    virtual void removeNode(const std::shared_ptr<ReflectedObject>& node);
    // One evaluation pass; true when a node was evaluated.
    virtual bool evaluate();
    virtual void setScalar(double value) { scalar_ = value; }
    virtual double scalar() const { return scalar_; }
    virtual void setOwner(std::weak_ptr<void> owner) { owner_ = std::move(owner); }
    virtual void restart();

    // A working graph of the same class, libraries and owner: every node copied with its field values, the
    // links restored between the copies, scalar and labels kept (a subgraph node runs its inner graph on one).
    std::shared_ptr<NodeGraph> workingCopy() const;

    void addLibrary(std::shared_ptr<NodeTypeLibrary> library) { libraries_.push_back(std::move(library)); }
    const std::vector<std::shared_ptr<NodeTypeLibrary>>& libraries() const { return libraries_; }
    const std::weak_ptr<void>& owner() const { return owner_; }

    // Links an output port to an input port of two member nodes, or ports that member subgraph nodes
    // show. Refused (reported, false) when the kinds do not fit, a port is neither owned nor shown by a
    // member, both are owned or shown by one node, or the input is already linked.
    bool link(GraphPort& output, GraphPort& input);
    // The member node that owns the port, else the first member subgraph node that shows it; null when
    // none does.
    ReflectedObject* nodeShowing(const GraphPort& port) const;

    int32_t assignNodeId(const char* typeName);
    void reserveNodeId(const char* typeName, int32_t id);
    // Links between member nodes, ports shown by subgraph nodes by their ids in this graph
    // (ReflectedObject::graphPortId); then the links still waiting for a subgraph's ports.
    std::vector<GraphLink> collectLinks() const;
    // Pairs naming unknown ports, or ports that cannot be linked, are reported and skipped. A pair naming
    // a port of a subgraph node that does not show it yet (its inner graph is not loaded) waits, and is
    // tried again at each evaluation until the port appears or the node leaves.
    void restoreLinks(const std::vector<GraphLink>& pairs);
    const std::vector<GraphLink>& pendingLinks() const { return pendingLinks_; }
    const std::shared_ptr<ReflectedObject>& findNodeByPortId(int32_t id) const;
    const std::shared_ptr<ReflectedObject>& findNodeById(int32_t id) const;
    // Nodes in evaluation order (recomputed after a structural change): linked nodes and subgraph nodes
    // only; nodes on a cycle, or fed by one, are left out.
    const std::vector<std::shared_ptr<ReflectedObject>>& evaluationOrder();
    void collectReferences(std::vector<void*>& out);
    std::vector<std::pair<ReflectedObject*, GraphPort*>> publishedInputs() const;
    std::vector<std::pair<ReflectedObject*, GraphPort*>> publishedOutputs() const;
    void clearNodes();
    // Stores each value into the output node's output port of that id; false without an output node,
    // else true when a port took a new value.
    bool applyPortValues(const std::map<int32_t, PortValue>& values);
    // Makes the next evaluationOrder() recompute the order (a node changed its ports behind the graph).
    void markOrderStale() { orderStale_ = true; }

    const std::vector<std::shared_ptr<ReflectedObject>>& nodes() const { return nodes_; }
    bool forceEvaluate() const { return forceEvaluate_; }

    // The graph's output node (set by a GraphOutputNode when it joins the graph, cleared when it leaves);
    // null when there is none.
    ReflectedObject* outputNode() const { return outputNode_; }
    void setOutputNode(ReflectedObject* node) { outputNode_ = node; }

protected:
    // An empty graph of this graph's class for workingCopy to fill.
    virtual std::shared_ptr<NodeGraph> makeEmptyCopy() const { return NodeGraph::create(); }

private:
    void computeEvaluationOrder();
    // Links restoreLinks could not make yet: false when nothing was waiting.
    bool retryPendingLinks();
    bool waitsForSubgraph(int32_t portId) const;
    void* context_ = nullptr; // handed to every node, also to nodes added later
    bool isMember(const ReflectedObject* node) const { return node != nullptr && node->graph() == this; }

    bool orderStale_ = true;
    double scalar_ = 0.0;
    std::vector<std::shared_ptr<ReflectedObject>> evaluationOrder_;
    std::vector<std::shared_ptr<ReflectedObject>> nodes_;
    std::map<uint32_t, uint32_t> idCounters_;
    std::vector<std::shared_ptr<NodeTypeLibrary>> libraries_;
    std::weak_ptr<void> owner_;
    std::map<int32_t, std::string> labels_;
    void acceptLabels(FieldVisitor& visitor);
    bool forceEvaluate_ = false;
    ReflectedObject* outputNode_ = nullptr;
    // Reused by every pass, so that a pass allocates nothing once it has run.
    std::vector<std::shared_ptr<ReflectedObject>> pass_;
    std::vector<GraphLink> pendingLinks_;
};

} // namespace ql
