#pragma once

// Base of every data-flow graph node: owns named input and output ports bound to its own members,
// describes itself to a FieldVisitor (saving, loading and copying) and takes part in the graph's
// evaluation pass (isReady, pullInputs, evaluate, pushOutputs).

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ql {

class FieldVisitor;
class GraphPort;
class NodeGraph;
class NodeTypeLibrary;

class ReflectedObject : public std::enable_shared_from_this<ReflectedObject> {
public:
    ReflectedObject() = default;
    explicit ReflectedObject(int32_t nodeId) : idBase_(nodeId) {}
    virtual ~ReflectedObject();
    ReflectedObject(const ReflectedObject&) = delete;
    ReflectedObject& operator=(const ReflectedObject&) = delete;

    // The registry key of the class; may hold '|'-separated parts.
    virtual const char* typeName() const = 0;
    // The part of typeName() after its last '|'.
    virtual std::string displayName() const;
    virtual int32_t category() const { return 9; }
    virtual bool isSubgraph() const { return false; }
    virtual bool isGraphOutput() const { return false; }
    virtual void validate() { hasError_ = false; }
    virtual void setContext(void*) {}
    virtual bool alwaysEvaluate() const { return false; }
    virtual void setGraph(NodeGraph* graph) { graph_ = graph; }
    virtual void onCreated() {}
    virtual void accept(FieldVisitor& visitor);
    // Updates every input (none skipped); true when one changed or the node was marked dirty.
    virtual bool pullInputs();
    virtual void pushOutputs();
    virtual bool isReady();
    virtual void evaluate() {}
    virtual void restart() {}
    virtual void onPortConnected(GraphPort& own, GraphPort& other);
    // A copy made through the node's graph and a JSON round trip; empty outside a graph or when the
    // graph cannot create the type. The copy belongs to no graph.
    virtual std::shared_ptr<ReflectedObject> clone();
    // A new node of the same type from `library`, given this node's id, then this node written into a
    // JSON object and read back into the copy. Empty when the library does not know the type.
    std::shared_ptr<ReflectedObject> cloneViaJson(const NodeTypeLibrary& library) const;
    virtual std::vector<GraphPort*> inputPorts() const { return inputs_; }
    virtual std::vector<GraphPort*> outputPorts() const { return outputs_; }
    virtual std::string portLabel(const GraphPort& port) const;
    virtual void collectReferences(std::vector<void*>&) {}

    // Takes ownership; gives the port its owner and the next port id.
    GraphPort* addPort(GraphPort* port);
    void setErrorIf(bool failed, const char* message);
    // The check of a node that needs three links (context, device, command source ...): the error flag
    // is set when any of them is missing and cleared when all three are there, so a node whose links
    // arrive later is no longer held in error. True when all three are set.
    bool validateRequiredLinks(const void* first, const void* second, const void* third);

    void rebasePortIds();
    void disconnectAll();
    // Clones of the inputs, then of the outputs (no values, links or owner); the caller owns them.
    std::vector<GraphPort*> clonePorts() const;
    // Takes ownership of each port in order (outputs and inputs by direction), then rebases their ids.
    void adoptPorts(const std::vector<GraphPort*>& ports);
    // Unlinks and deletes one of the node's outputs; false when the port is not one of them.
    bool removeOutputPort(GraphPort* port);
    // removeOutputPort of the port with the id (inputs are kept).
    bool removePortById(int32_t id);
    // Inputs first, then outputs; null when none has the id.
    GraphPort* findPort(int32_t id) const;
    GraphPort* findPortVirtual(int32_t id) const;
    GraphPort* findInput(const std::string& name) const;
    // Ports a node shows that belong to nodes of another graph (a subgraph node shows the published ports
    // of its inner graph) are numbered after the node's own ports: port id = idBase + the highest own
    // port number + 1 + the position among the shown ports (inputs first), at most 255. graphPortId gives
    // the id of a port this node owns or shows in its graph's id space (0 when neither, or past 255);
    // findGraphPort is the reverse.
    int32_t graphPortId(const GraphPort& port) const;
    GraphPort* findGraphPort(int32_t id) const;
    // True when the port is one of the ports of another graph this node shows.
    bool showsForeignPort(const GraphPort& port) const;
    // The shown ports of another graph, inputs first (empty unless isSubgraph()).
    std::vector<GraphPort*> foreignPorts() const;
    GraphPort* findOutput(const std::string& name) const;

    int32_t idBase() const { return idBase_; }
    void setIdBase(int32_t id) { idBase_ = id; }
    NodeGraph* graph() const { return graph_; }
    bool hasError() const { return hasError_; }
    bool dirty() const { return dirty_; }
    void markDirty() { dirty_ = true; }
    bool keepOnLoad() const { return keepOnLoad_; }
    void setKeepOnLoad(bool value) { keepOnLoad_ = value; }
    int32_t storedTag() const { return storedTag_; }
    void setStoredTag(int32_t tag) { storedTag_ = tag; }
    const std::vector<GraphPort*>& inputs() const { return inputs_; }
    const std::vector<GraphPort*>& outputs() const { return outputs_; }
    // True while the object's destructor unlinks its ports: the members its ports are bound to are gone.
    bool isBeingDestroyed() const { return destroying_; }

private:
    void copyInto(ReflectedObject& copy) const;
    void acceptPorts(FieldVisitor& visitor, const char* key, std::vector<GraphPort*>& ports);

    bool hasError_ = false;
    bool keepOnLoad_ = false;
    bool destroying_ = false;
    NodeGraph* graph_ = nullptr;
    bool dirty_ = false;
    int32_t idBase_ = 0;
    std::vector<GraphPort*> inputs_;
    std::vector<GraphPort*> outputs_;
    std::map<std::string, GraphPort*> inputsByName_;
    std::map<std::string, GraphPort*> outputsByName_;
    int32_t nextPortIndex_ = 1;
    int32_t storedTag_ = -1;
};

} // namespace ql
