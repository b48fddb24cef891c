/*
 * Carries values between nodes by linking outputs to inputs and counting changes. active_ selects
 * the slot a port works on: an output uses its published slot, an unlinked input its own or its
 * parameter slot, and a linked input points straight into the output's published slot. An output
 * raises its version when its value changes, and an input compares that with the version it last
 * saw. Outputs therefore have to be updated before the inputs they feed, or the change arrives a
 * pass late. Links are plain pointers on both sides, so a port has to be unlinked before it is
 * destroyed.
 */
#include "graph/GraphPort.h"

#include <algorithm>
#include <cstring>

#include "graph/ReflectedObject.h"
#include "reflection/FieldVisitor.h"

namespace ql {

namespace {
constexpr const char* kPublishedKey = "published";
}

PortValue PortValue::ofInt(int32_t v) {
    PortValue p;
    p.tag_ = kInt;
    p.scalar_.i = v;
    return p;
}
PortValue PortValue::ofFloat(float v) {
    PortValue p;
    p.tag_ = kFloat;
    p.scalar_.f = v;
    return p;
}
PortValue PortValue::ofColor(uint32_t v) {
    PortValue p;
    p.tag_ = kColor;
    p.scalar_.c = v;
    return p;
}
PortValue PortValue::ofVec4(const Vec4Value& v) {
    PortValue p;
    p.tag_ = kVec4;
    std::memcpy(p.scalar_.v, v.data(), sizeof p.scalar_.v);
    return p;
}
PortValue PortValue::ofText(std::string v) {
    PortValue p;
    p.tag_ = kText;
    p.text_ = std::move(v);
    return p;
}

Vec4Value PortValue::asVec4() const {
    Vec4Value out{};
    if (tag_ == kVec4) std::memcpy(out.data(), scalar_.v, sizeof scalar_.v);
    return out;
}

void PortValue::assign(const PortValue& other) {
    if (this == &other) return;
    // A change of tag has to clear the old text, since the scalar copy below does not touch text_.
    if (tag_ != other.tag_) reset();
    tag_ = other.tag_;
    scalar_ = other.scalar_;
    if (tag_ == kText) text_ = other.text_;
}

void PortValue::reset() {
    tag_ = kEmpty;
    scalar_ = {};
    text_.clear();
}

// Two empty slots are equal through the default case. Floats compare by value, so 0 equals -0,
// while not-a-number never equals itself and counts as a change at each store.
bool PortValue::equals(const PortValue& other) const {
    if (tag_ != other.tag_) return false;
    switch (tag_) {
    case kInt: return scalar_.i == other.scalar_.i;
    case kFloat: return scalar_.f == other.scalar_.f;
    case kColor: return scalar_.c == other.scalar_.c;
    case kVec4:
        for (int i = 0; i < 4; ++i)
            if (scalar_.v[i] != other.scalar_.v[i]) return false;
        return true;
    case kText: return text_ == other.text_;
    default: return true;
    }
}

// On another tag out stays untouched; ValuePort::update relies on this to keep its member while a
// linked output has published nothing.
bool PortTraits<int32_t>::unwrap(const PortValue& p, int32_t& out) {
    if (p.tag() != PortValue::kInt) return false;
    out = p.asInt();
    return true;
}
bool PortTraits<float>::unwrap(const PortValue& p, float& out) {
    if (p.tag() != PortValue::kFloat) return false;
    out = p.asFloat();
    return true;
}
bool PortTraits<uint32_t>::unwrap(const PortValue& p, uint32_t& out) {
    if (p.tag() != PortValue::kColor) return false;
    out = p.asColor();
    return true;
}
bool PortTraits<Vec4Value>::unwrap(const PortValue& p, Vec4Value& out) {
    if (p.tag() != PortValue::kVec4) return false;
    out = p.asVec4();
    return true;
}

GraphPort::GraphPort(std::string name, int32_t kind, int32_t direction)
    : name_(std::move(name)), kind_(kind), direction_(direction) {
    active_ = direction_ == kOutput ? &published_ : &own_;
}

GraphPort::~GraphPort() = default;

void GraphPort::copyBaseInto(GraphPort& copy) const {
    copy.id_ = id_;
    copy.parameter_ = parameter_;
    copy.optional_ = optional_;
    copy.internal_ = internal_;
    copy.publishedFlag_ = publishedFlag_;
    // Tells setOwner which node the binding still points into; without it the copy would go on
    // using the source node's member.
    copy.bindingOwner_ = bindingOwner_;
}

void GraphPort::setOwner(ReflectedObject* owner) {
    if (owner != nullptr) {
        // Example: a member at 1024 in a node at 1000 moves to 5024 for a copy at 5000, which
        // needs both nodes to have the same layout. A null owner leaves bindingOwner_ alone, so a
        // detached port can still be moved later.
        if (bindingOwner_ != nullptr && bindingOwner_ != owner)
            moveBinding(static_cast<std::ptrdiff_t>(reinterpret_cast<std::uintptr_t>(owner) -
                                                    reinterpret_cast<std::uintptr_t>(bindingOwner_)));
        bindingOwner_ = owner;
    }
    owner_ = owner;
}

GraphPort* GraphPort::clone() const {
    auto* copy = new GraphPort(name_, kind_, direction_);
    copyBaseInto(*copy);
    return copy;
}

GraphPort* GraphPort::makeParameter() {
    parameter_ = true;
    // An input holds its own parameter value from now on, linked or not (a link made later reads the
    // output again); the output's published value is never written through it.
    if (direction_ == kInput) active_ = &parameterValue_;
    return this;
}

void GraphPort::connect(GraphPort& other) {
    dirty_ = true;
    notifyOwners(other);
}

void GraphPort::disconnect() { dirty_ = true; }

void GraphPort::accept(FieldVisitor& visitor) {
    publishedFlag_ = visitor.visitBool(publishedFlag_, kPublishedKey, false);
}

bool GraphPort::canConnect(const GraphPort& other) const {
    // A multi-kind input decides which kinds it takes.
    if (other.kind_ == kPortMulti && kind_ != kPortMulti) return other.canConnect(*this);
    // Two multi-kind ports also come here, since handing the question over would bounce it between
    // them without end.
    if (other.kind_ != kind_) return false;
    if (other.direction_ == direction_) return false;
    return other.owner_ != owner_;
}

bool GraphPort::update() { return isOutput() ? false : syncVersion(); }

bool TriggerPort::update() {
    if (isOutput()) return false;
    // syncVersion runs first, so a pulse from the link is taken even when the port was also fired
    // itself. Versions are compared, not counted: three pulses between two updates give one call.
    if (!syncVersion() && !pending_) return false;
    // Cleared before the call, so that the callback can fire the port again for the next update.
    pending_ = false;
    if (callback_) callback_(*this);
    return true;
}

void GraphPort::notifyOwners(GraphPort& other) {
    if (owner_ != nullptr) owner_->onPortConnected(*this, other);
    if (other.owner_ != nullptr) other.owner_->onPortConnected(other, *this);
}

bool GraphPort::syncVersion() {
    if (isOutput()) return false;
    bool changed = false;
    // Only the first link feeds the input. The version is taken over even when dirty_ is set,
    // otherwise the next update would report the same change twice.
    if (!links_.empty() && version_ != links_.front()->version_) {
        version_ = links_.front()->version_;
        changed = true;
    }
    if (dirty_) {
        dirty_ = false;
        return true;
    }
    return changed;
}

void GraphPort::link(GraphPort& a, GraphPort& b) {
    a.links_.push_back(&b);
    b.links_.push_back(&a);
    GraphPort& out = a.isOutput() ? a : b;
    GraphPort& in = a.isOutput() ? b : a;
    // An output that has published nothing takes over the input's value. This has to happen before
    // active_ is redirected, while it still leads to that value.
    if (out.active_->empty()) out.active_->assign(*in.active_);
    in.active_ = &out.published_;
    // One less than the output's version differs from it, so the next update sees a change. At
    // version 0 it wraps to the largest 64-bit number, which still differs.
    in.version_ = out.version_ - 1;
    in.connect(out);
}

void GraphPort::unlinkAll() {
    // Work on a copy: the partners' lists change while we go.
    const std::vector<GraphPort*> partners = links_;
    for (GraphPort* q : partners) unlink(*this, *q);
}

void GraphPort::unlink(GraphPort& a, GraphPort& b) {
    auto mine = std::find(a.links_.begin(), a.links_.end(), &b);
    if (mine == a.links_.end()) return;
    a.links_.erase(mine);
    auto theirs = std::find(b.links_.begin(), b.links_.end(), &a);
    if (theirs != b.links_.end()) b.links_.erase(theirs);
    GraphPort& in = a.isOutput() ? b : a;
    if (!in.links_.empty()) return; // still fed by another link
    if (in.parameter_) {
        in.active_ = &in.parameterValue_;
    } else {
        in.active_ = &in.own_;
        if (!in.own_.empty()) in.dirty_ = true;
    }
    in.disconnect();
}

bool GraphPort::assignValue(const PortValue& v) {
    // An equal value keeps the version, so linked inputs have nothing to read again.
    if (active_->tag() == v.tag() && active_->equals(v)) return false;
    if (active_->tag() == PortValue::kBetween && v.tag() == PortValue::kBetween) return false;
    ++version_;
    active_->assign(v);
    return true;
}

namespace {
// The member's type picks the port kind through PortTraits. The constructor reads the member at
// once as the value for an unlinked input, so the member must hold its default before this call.
template <typename T>
ValuePort<T>* addValuePort(ReflectedObject& node, T* member, const char* name, int32_t direction) {
    auto* port = new ValuePort<T>(name, direction, member);
    node.addPort(port);
    return port;
}
} // namespace

IntPort* addIntInput(ReflectedObject& node, int32_t* member, const char* name) {
    return addValuePort(node, member, name, GraphPort::kInput);
}
IntPort* addIntOutput(ReflectedObject& node, int32_t* member, const char* name) {
    return addValuePort(node, member, name, GraphPort::kOutput);
}
FloatPort* addFloatInput(ReflectedObject& node, float* member, const char* name) {
    return addValuePort(node, member, name, GraphPort::kInput);
}
FloatPort* addFloatOutput(ReflectedObject& node, float* member, const char* name) {
    return addValuePort(node, member, name, GraphPort::kOutput);
}
ColorPort* addColorInput(ReflectedObject& node, uint32_t* member, const char* name) {
    return addValuePort(node, member, name, GraphPort::kInput);
}
ColorPort* addColorOutput(ReflectedObject& node, uint32_t* member, const char* name) {
    return addValuePort(node, member, name, GraphPort::kOutput);
}
Vec4Port* addVec4Input(ReflectedObject& node, Vec4Value* member, const char* name) {
    return addValuePort(node, member, name, GraphPort::kInput);
}
TriggerPort* addTriggerInput(ReflectedObject& node, const char* name) {
    auto* port = new TriggerPort(name, GraphPort::kInput);
    node.addPort(port);
    return port;
}
TriggerPort* addTriggerOutput(ReflectedObject& node, const char* name) {
    auto* port = new TriggerPort(name, GraphPort::kOutput);
    node.addPort(port);
    return port;
}

int32_t addOutput(ReflectedObject& node, int32_t kind, const char* name) {
    // The base update publishes nothing for an output, so a value gets into this port through
    // assignValue.
    return node.addPort(new GraphPort(name, kind, GraphPort::kOutput))->id();
}

} // namespace ql
