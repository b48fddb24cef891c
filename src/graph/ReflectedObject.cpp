/*
 * Keeps a node's ports, port ids and links consistent while it is built, saved, loaded, copied,
 * evaluated and destroyed. The two port vectors own the ports and fix their order; the name maps
 * beside them only point at the same objects. A port id is the node's id base with the port number
 * in its low byte, so copying sets the base first and then rebases the ports. A copy is filled by
 * running accept twice over one JSON record, with a writer on the source and then a reader on the
 * copy. Ports of another graph that a subgraph node shows are worked out at each call and not
 * stored.
 */
#include "graph/ReflectedObject.h"

#include <algorithm>

#include <cstring>

#include "core/Log.h"
#include "graph/GraphPort.h"
#include "graph/NodeGraph.h"
#include "json/JsonNode.h"
#include "reflection/FieldVisitor.h"
#include "reflection/JsonRecordReader.h"
#include "reflection/JsonRecordWriter.h"

namespace ql {

namespace {
// The port number has to fit the low byte of an id, and loading refuses number 0, which leaves 1
// to 255.
constexpr int32_t kMaxPortNumber = 255;
} // namespace

ReflectedObject::~ReflectedObject() {
    // Set before the first unlink, so that code reached from unlinkAll can already see it through
    // isBeingDestroyed().
    destroying_ = true;
    // Every port is unlinked before the first one is deleted; otherwise a link between two ports
    // of this node could lead to a freed port.
    for (GraphPort* port : inputs_) port->unlinkAll();
    for (GraphPort* port : outputs_) port->unlinkAll();
    outputsByName_.clear();
    inputsByName_.clear();
    for (auto it = outputs_.rbegin(); it != outputs_.rend(); ++it) delete *it;
    for (auto it = inputs_.rbegin(); it != inputs_.rend(); ++it) delete *it;
}

std::string ReflectedObject::displayName() const {
    const char* name = typeName();
    const char* bar = std::strrchr(name, '|');
    return bar != nullptr ? std::string(bar + 1) : std::string(name);
}

GraphPort* ReflectedObject::addPort(GraphPort* port) {
    port->setOwner(this);
    if (nextPortIndex_ > kMaxPortNumber) reportError("Graph node has more than 255 ports", true);
    // Inputs and outputs share one counter that starts at 1: with base 0x200 the first three ports
    // get 0x201, 0x202 and 0x203, whatever their direction.
    port->setId(idBase_ + (nextPortIndex_ & 0xFF));
    ++nextPortIndex_;
    if (port->isOutput()) {
        // emplace keeps an existing entry, so of two outputs with one name the map finds the
        // first, while the vector holds both.
        outputsByName_.emplace(port->name(), port);
        outputs_.push_back(port);
    } else {
        inputsByName_.emplace(port->name(), port);
        inputs_.push_back(port);
    }
    return port;
}

void ReflectedObject::setErrorIf(bool failed, const char*) {
    if (failed) hasError_ = true;
}

bool ReflectedObject::validateRequiredLinks(const void* first, const void* second, const void* third) {
    const bool linked = first != nullptr && second != nullptr && third != nullptr;
    // Overwrites the flag in both directions, so further checks through setErrorIf, which can only
    // raise it, have to come after this call.
    hasError_ = !linked;
    return linked;
}

void ReflectedObject::accept(FieldVisitor& visitor) {
    // The id passes through uint32 so that one with the top bit set is stored as a positive
    // number: -256 is written as 4294967040 and comes back as -256. It is visited before the ports
    // because acceptPorts checks their ids against it.
    idBase_ = static_cast<int32_t>(static_cast<uint32_t>(
        visitor.visitInt64(static_cast<int64_t>(static_cast<uint32_t>(idBase_)), kGraphIdKey, 0)));
    storedTag_ = visitor.visitInt(storedTag_, "tag", -1);
    acceptPorts(visitor, "inputs", inputs_);
    acceptPorts(visitor, "outputs", outputs_);
}

void ReflectedObject::acceptPorts(FieldVisitor& visitor, const char* key, std::vector<GraphPort*>& ports) {
    if (!visitor.beginObject(key, nullptr)) return;
    // Entries are found by port name, not by position, and only ports the node already has are
    // visited; an entry without a matching port creates none.
    for (GraphPort* port : ports) {
        if (visitor.beginObject(port->name().c_str(), nullptr)) {
            const int64_t stored = visitor.visitInt64(static_cast<int64_t>(static_cast<uint32_t>(port->id())),
                                                      kGraphIdKey, 0);
            const int32_t id = static_cast<int32_t>(static_cast<uint32_t>(stored));
            // A port id must sit inside this node's id and name a port number; any other is not ours.
            if ((id & ~0xFF) == idBase_ && (id & 0xFF) != 0) {
                port->setId(id);
            } else {
                reportError("Graph document: port id does not belong to its node", true);
                // Keeps the port number and puts it under this node's base: with base 0x700, a
                // port numbered 3 becomes 0x703.
                port->setId(idBase_ + (port->id() & 0xFF));
            }
            port->accept(visitor);
            visitor.endObject();
        } else {
            // A port without an entry takes the next number of the counter in place of the one it
            // got when it was added.
            port->setId(idBase_ + (nextPortIndex_ & 0xFF));
            ++nextPortIndex_;
        }
    }
    visitor.endObject();
}

bool ReflectedObject::pullInputs() {
    bool changed = false;
    for (GraphPort* port : inputs_)
        if (port->update()) changed = true;
    // The mark is used up here, so one markDirty() gives one true result. It is read after the
    // inputs have been updated, so a dirty node still takes in their new values.
    if (dirty_) {
        dirty_ = false;
        return true;
    }
    return changed;
}

void ReflectedObject::pushOutputs() {
    for (GraphPort* port : outputs_) port->update();
}

bool ReflectedObject::isReady() {
    // hasError_ is only as fresh as the last validate(), so the check runs before the flag is
    // read.
    validate();
    if (hasError_) return false;
    // Every input the node shows, so a node standing for another graph waits for its shown inputs too.
    for (GraphPort* port : inputPorts())
        if (port->links().empty() && port->isRequired()) return false;
    return true;
}

void ReflectedObject::onPortConnected(GraphPort&, GraphPort&) {}

std::shared_ptr<ReflectedObject> ReflectedObject::clone() {
    if (graph_ == nullptr) return {};
    std::shared_ptr<ReflectedObject> copy = graph_->createNode(typeName());
    if (copy) {
        if (copy->idBase_ != idBase_) {
            copy->idBase_ = idBase_;
            copy->rebasePortIds();
        }
        // The copy becomes owner of the cloned ports. copyInto follows, so that reading the record
        // back reaches these ports as well.
        copy->adoptPorts(clonePorts());
        copyInto(*copy);
    }
    return copy;
}

// Unlike clone(), this needs no graph and adds no cloned ports: the record is read into the ports
// the library's new node already has.
std::shared_ptr<ReflectedObject> ReflectedObject::cloneViaJson(const NodeTypeLibrary& library) const {
    std::shared_ptr<ReflectedObject> copy = library.createNode(typeName());
    if (copy) copyInto(*copy);
    return copy;
}

void ReflectedObject::copyInto(ReflectedObject& copy) const {
    if (copy.idBase_ != idBase_) {
        copy.idBase_ = idBase_;
        copy.rebasePortIds();
    }
    // Describing is not const in general (readers write through the same operation); a writer leaves
    // the node as it was.
    auto& self = const_cast<ReflectedObject&>(*this);
    JsonObject record;
    {
        JsonRecordWriter writer(&record);
        self.accept(writer);
    }
    {
        JsonRecordReader reader(&record);
        copy.accept(reader);
    }
}

std::string ReflectedObject::portLabel(const GraphPort& port) const { return port.name(); }

void ReflectedObject::rebasePortIds() {
    // The low byte survives, so a port keeps its number when the node's base changes.
    for (GraphPort* port : inputs_) port->setId(idBase_ + (port->id() & 0xFF));
    for (GraphPort* port : outputs_) port->setId(idBase_ + (port->id() & 0xFF));
}

std::vector<GraphPort*> ReflectedObject::clonePorts() const {
    std::vector<GraphPort*> copies;
    copies.reserve(inputs_.size() + outputs_.size());
    for (GraphPort* port : inputs_) copies.push_back(port->clone());
    for (GraphPort* port : outputs_) copies.push_back(port->clone());
    return copies;
}

void ReflectedObject::adoptPorts(const std::vector<GraphPort*>& ports) {
    for (GraphPort* port : ports) {
        if (port == nullptr) continue;
        port->setOwner(this);
        if (port->isOutput()) {
            outputsByName_.emplace(port->name(), port);
            outputs_.push_back(port);
        } else {
            inputsByName_.emplace(port->name(), port);
            inputs_.push_back(port);
        }
    }
    // Runs after all ports are in, giving each the new base while keeping the number it arrived
    // with.
    rebasePortIds();
}

bool ReflectedObject::removeOutputPort(GraphPort* port) {
    auto it = std::find(outputs_.begin(), outputs_.end(), port);
    if (port == nullptr || it == outputs_.end()) return false;
    port->unlinkAll();
    outputs_.erase(it);
    auto named = outputsByName_.find(port->name());
    // The map may hold another output of the same name; its entry goes only when it points at this
    // port. The name is read from the port, so the delete has to come after this.
    if (named != outputsByName_.end() && named->second == port) outputsByName_.erase(named);
    delete port;
    if (graph_ != nullptr) graph_->markOrderStale();
    return true;
}

// An unknown id gives null and an input's id gives a port that is not among the outputs;
// removeOutputPort answers false to both.
bool ReflectedObject::removePortById(int32_t id) { return removeOutputPort(findPort(id)); }

void ReflectedObject::disconnectAll() {
    for (GraphPort* port : inputs_) port->unlinkAll();
    for (GraphPort* port : outputs_) port->unlinkAll();
    // A subgraph node shows ports of another graph: the links inside that graph stay; the links its
    // shown ports have to ports outside that graph are this node's, and go.
    for (GraphPort* port : foreignPorts()) {
        const NodeGraph* inner = port->owner() != nullptr ? port->owner()->graph() : nullptr;
        // A copy of the list, because unlink changes the port's own links while the loop runs.
        const std::vector<GraphPort*> partners = port->links();
        for (GraphPort* partner : partners) {
            const NodeGraph* other = partner->owner() != nullptr ? partner->owner()->graph() : nullptr;
            // When the shown port has no graph, inside and outside cannot be told apart and each
            // of its links is cut.
            if (inner == nullptr || other != inner) GraphPort::unlink(*port, *partner);
        }
    }
}

// The order matters: graphPortId and findGraphPort both use the position in this list as part of
// the id.
std::vector<GraphPort*> ReflectedObject::foreignPorts() const {
    std::vector<GraphPort*> out;
    if (!isSubgraph()) return out;
    for (GraphPort* port : inputPorts())
        if (port != nullptr && port->owner() != this) out.push_back(port);
    for (GraphPort* port : outputPorts())
        if (port != nullptr && port->owner() != this) out.push_back(port);
    return out;
}

namespace {
int32_t highestOwnPortNumber(const std::vector<GraphPort*>& inputs, const std::vector<GraphPort*>& outputs) {
    // Stays 0 for a node without ports of its own, so its shown ports are numbered from 1.
    int32_t highest = 0;
    for (GraphPort* port : inputs) highest = std::max(highest, port->id() & 0xFF);
    for (GraphPort* port : outputs) highest = std::max(highest, port->id() & 0xFF);
    return highest;
}
} // namespace

bool ReflectedObject::showsForeignPort(const GraphPort& port) const {
    if (port.owner() == this || !isSubgraph()) return false;
    const std::vector<GraphPort*> shown = foreignPorts();
    return std::find(shown.begin(), shown.end(), &port) != shown.end();
}

int32_t ReflectedObject::graphPortId(const GraphPort& port) const {
    if (port.owner() == this) return port.id();
    if (!isSubgraph()) return 0;
    const std::vector<GraphPort*> shown = foreignPorts();
    auto it = std::find(shown.begin(), shown.end(), &port);
    if (it == shown.end()) return 0;
    // With base 0x400 and own ports up to number 3, the second shown port (position 1) gets 3 + 1
    // + 1 = 5, so 0x405. The number is not stored: it shifts when the highest own number or the
    // list of shown ports changes.
    const int32_t number = highestOwnPortNumber(inputs_, outputs_) + 1 + static_cast<int32_t>(it - shown.begin());
    return number > kMaxPortNumber ? 0 : idBase_ + number;
}

GraphPort* ReflectedObject::findGraphPort(int32_t id) const {
    if (GraphPort* own = findPort(id)) return own;
    if (!isSubgraph() || (id & ~0xFF) != idBase_) return nullptr;
    // Undoes graphPortId: 0x405 with own ports up to 3 gives 5 - 3 - 1 = 1, the second shown port.
    // A negative index is a number in the own range that no own port has, for instance that of a
    // removed output.
    const int32_t index = (id & 0xFF) - highestOwnPortNumber(inputs_, outputs_) - 1;
    if (index < 0) return nullptr;
    const std::vector<GraphPort*> shown = foreignPorts();
    return index < static_cast<int32_t>(shown.size()) ? shown[static_cast<size_t>(index)] : nullptr;
}

GraphPort* ReflectedObject::findPort(int32_t id) const {
    for (GraphPort* port : inputs_)
        if (port->id() == id) return port;
    for (GraphPort* port : outputs_)
        if (port->id() == id) return port;
    return nullptr;
}

// Compares the id a port carries itself. For a shown foreign port that is its id in the inner
// graph, not the number graphPortId gives it here.
GraphPort* ReflectedObject::findPortVirtual(int32_t id) const {
    for (GraphPort* port : inputPorts())
        if (port->id() == id) return port;
    for (GraphPort* port : outputPorts())
        if (port->id() == id) return port;
    return nullptr;
}

GraphPort* ReflectedObject::findInput(const std::string& name) const {
    auto it = inputsByName_.find(name);
    return it != inputsByName_.end() ? it->second : nullptr;
}

GraphPort* ReflectedObject::findOutput(const std::string& name) const {
    auto it = outputsByName_.find(name);
    return it != outputsByName_.end() ? it->second : nullptr;
}

} // namespace ql
