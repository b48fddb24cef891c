#pragma once

// Ports of data-flow graph nodes: named, typed, directed value slots bound to a member of their node.
// An output publishes its member into its published slot and counts changes in a version; an input
// pulls from the output it is linked to, or, unlinked, from its parameter slot or construction value.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ql {

class FieldVisitor;
class ReflectedObject;

enum PortKind : int32_t {
    kPortTrigger = 0,
    kPortInt = 1,
    kPortFloat = 2,
    kPortColor = 3, // packed RGBA8
    kPortVec4 = 4,
    kPortText = 5,
    kPortMulti = 6,
    kPortTexture = 8,
    kPortFont = 10,
    kPortGradient = 11,
};

using Vec4Value = std::array<float, 4>;

// A tagged value slot. Tags: -1 between values, 0 empty, 1 int32, 2 float, 3 text, 6 packed colour,
// 7 four floats.
class PortValue {
public:
    enum Tag : int32_t { kBetween = -1, kEmpty = 0, kInt = 1, kFloat = 2, kText = 3, kColor = 6, kVec4 = 7 };

    PortValue() = default;
    static PortValue ofInt(int32_t v);
    static PortValue ofFloat(float v);
    static PortValue ofColor(uint32_t v);
    static PortValue ofVec4(const Vec4Value& v);
    static PortValue ofText(std::string v);

    int32_t tag() const { return tag_; }
    bool empty() const { return tag_ == kEmpty; }
    int32_t asInt() const { return tag_ == kInt ? scalar_.i : 0; }
    float asFloat() const { return tag_ == kFloat ? scalar_.f : 0.0f; }
    uint32_t asColor() const { return tag_ == kColor ? scalar_.c : 0u; }
    Vec4Value asVec4() const;
    const std::string& asText() const { return text_; }

    // Same alternative: assignment in place; another one: the old is dropped first.
    void assign(const PortValue& other);
    void reset();
    // Exact equality of the same alternative (floats by value, vec4 per component).
    bool equals(const PortValue& other) const;

private:
    int32_t tag_ = kEmpty;
    union {
        int32_t i;
        float f;
        uint32_t c;
        float v[4];
    } scalar_{};
    std::string text_;
};

class GraphPort {
public:
    enum Direction : int32_t { kInput = 0, kOutput = 1 };

    GraphPort(std::string name, int32_t kind, int32_t direction);
    virtual ~GraphPort();
    GraphPort(const GraphPort&) = delete;
    GraphPort& operator=(const GraphPort&) = delete;

    // A new port with name, id, kind, direction and flags; no values, links, owner or version; its active
    // slot is chosen by direction as for a new port (an input's own slot, also for a parameter).
    virtual GraphPort* clone() const;
    virtual GraphPort* makeParameter();
    virtual bool isInternal() const { return internal_; }
    virtual bool isParameter() const { return parameter_; }
    virtual void connect(GraphPort& other);
    virtual void disconnect();
    virtual void accept(FieldVisitor& visitor);
    // False for two ports of one node, two inputs, two outputs or different kinds.
    virtual bool canConnect(const GraphPort& other) const;
    // True when the bound member was written.
    virtual bool update();
    // A port bound to a member of its node follows the node: when the port already belonged to another
    // node (a clone remembers the node of the port it was copied from), the binding moves by the distance
    // between the two nodes, so a port copied with a copied node writes the copy's member.
    virtual void setOwner(ReflectedObject* owner);
    virtual bool isRequired() const { return !internal_ && !parameter_ && !optional_; }

    // Links an output and an input (either order); the input takes the output's published value.
    static void link(GraphPort& a, GraphPort& b);
    // Breaks every link of this port; each input side returns to its parameter or own value.
    void unlinkAll();
    // Breaks the one link between a and b (nothing when they are not linked).
    static void unlink(GraphPort& a, GraphPort& b);
    // Stores v into the active slot; false when it held an equal value.
    bool assignValue(const PortValue& v);

    const std::string& name() const { return name_; }
    int32_t id() const { return id_; }
    void setId(int32_t id) { id_ = id; }
    int32_t kind() const { return kind_; }
    int32_t direction() const { return direction_; }
    bool isOutput() const { return direction_ == kOutput; }
    ReflectedObject* owner() const { return owner_; }
    const std::vector<GraphPort*>& links() const { return links_; }
    uint64_t version() const { return version_; }
    const PortValue& activeValue() const { return *active_; }
    const PortValue& publishedValue() const { return published_; }
    bool dirty() const { return dirty_; }
    void markDirty() { dirty_ = true; }
    bool optional() const { return optional_; }
    void setOptional(bool value) { optional_ = value; }
    void setInternal(bool value) { internal_ = value; }
    bool published() const { return publishedFlag_; }
    void setPublished(bool value) { publishedFlag_ = value; }

protected:
    // A multi-kind input links its alternatives to the output it is linked to.
    friend class MultiTypePort;
    void notifyOwners(GraphPort& other);
    bool syncVersion();
    void copyBaseInto(GraphPort& copy) const;
    // Moves the bound member pointer by a byte distance; ports without a binding do nothing.
    virtual void moveBinding(std::ptrdiff_t) {}
    template <typename T>
    static T* movedBy(T* binding, std::ptrdiff_t bytes) {
        return reinterpret_cast<T*>(reinterpret_cast<std::uintptr_t>(binding) + static_cast<std::uintptr_t>(bytes));
    }

    uint64_t version_ = 0;
    std::string name_;
    int32_t id_ = 0;
    int32_t kind_;
    int32_t direction_;
    ReflectedObject* owner_ = nullptr;
    // The node the binding points into (kept by a clone, whose owner is not set yet).
    ReflectedObject* bindingOwner_ = nullptr;
    std::vector<GraphPort*> links_;
    PortValue* active_;
    PortValue own_;
    bool dirty_ = false;
    PortValue parameterValue_;
    PortValue published_;
    bool parameter_ = false;
    bool optional_ = false;
    bool internal_ = false;
    bool publishedFlag_ = false;
};

// Ports bound to one member of their node: int, float, packed colour and four floats.
template <typename T>
struct PortTraits;
template <>
struct PortTraits<int32_t> {
    static constexpr int32_t kKind = kPortInt;
    static PortValue wrap(int32_t v) { return PortValue::ofInt(v); }
    static bool unwrap(const PortValue& p, int32_t& out);
};
template <>
struct PortTraits<float> {
    static constexpr int32_t kKind = kPortFloat;
    static PortValue wrap(float v) { return PortValue::ofFloat(v); }
    static bool unwrap(const PortValue& p, float& out);
};
template <>
struct PortTraits<uint32_t> {
    static constexpr int32_t kKind = kPortColor;
    static PortValue wrap(uint32_t v) { return PortValue::ofColor(v); }
    static bool unwrap(const PortValue& p, uint32_t& out);
};
template <>
struct PortTraits<Vec4Value> {
    static constexpr int32_t kKind = kPortVec4;
    static PortValue wrap(const Vec4Value& v) { return PortValue::ofVec4(v); }
    static bool unwrap(const PortValue& p, Vec4Value& out);
};

template <typename T>
class ValuePort : public GraphPort {
public:
    ValuePort(std::string name, int32_t direction, T* binding)
        : GraphPort(std::move(name), PortTraits<T>::kKind, direction), binding_(binding), initial_(*binding) {}

    GraphPort* clone() const override {
        auto* copy = new ValuePort<T>(name_, direction_, binding_);
        copyBaseInto(*copy);
        copy->initial_ = initial_;
        return copy;
    }
    GraphPort* makeParameter() override {
        GraphPort::makeParameter();
        if (!isOutput()) storeValue(*binding_);
        return this;
    }
    bool update() override {
        if (isOutput()) {
            storeValue(*binding_);
            return false;
        }
        if (!syncVersion()) return false;
        if (parameter_ && links_.empty()) {
            storeValue(*binding_);
            return true;
        }
        if (links_.empty()) {
            *binding_ = initial_;
            return true;
        }
        // A linked output that has published nothing yet leaves the member as it is.
        return PortTraits<T>::unwrap(*active_, *binding_);
    }
    T* binding() const { return binding_; }

protected:
    void moveBinding(std::ptrdiff_t bytes) override { binding_ = movedBy(binding_, bytes); }

private:
    bool storeValue(const T& v) {
        const PortValue wrapped = PortTraits<T>::wrap(v);
        if (active_->equals(wrapped)) return false;
        ++version_;
        active_->assign(wrapped);
        return true;
    }

    T* binding_;
    T initial_;
};

using IntPort = ValuePort<int32_t>;
using FloatPort = ValuePort<float>;
using ColorPort = ValuePort<uint32_t>;
using Vec4Port = ValuePort<Vec4Value>;

// A port that carries no value: links order evaluation only.
class TriggerPort : public GraphPort {
public:
    TriggerPort(std::string name, int32_t direction) : GraphPort(std::move(name), kPortTrigger, direction) {}
    // An output sends one pulse: linked inputs see a new version and call their callbacks at their next
    // update. An input that is a parameter calls its own callback at its next update; firing any other
    // input changes nothing.
    void fire() {
        if (isOutput()) {
            ++version_;
        } else if (isParameter()) {
            pending_ = true;
        }
    }
    // Input: true (and the callback called) when the linked output fired or the port was fired itself.
    bool update() override;
    // Called with the port by update; set by the node that owns the input.
    void setCallback(std::function<void(TriggerPort&)> callback) { callback_ = std::move(callback); }
    bool pending() const { return pending_; }

private:
    std::function<void(TriggerPort&)> callback_;
    bool pending_ = false;
};

IntPort* addIntInput(ReflectedObject& node, int32_t* member, const char* name);
IntPort* addIntOutput(ReflectedObject& node, int32_t* member, const char* name);
FloatPort* addFloatInput(ReflectedObject& node, float* member, const char* name);
FloatPort* addFloatOutput(ReflectedObject& node, float* member, const char* name);
ColorPort* addColorInput(ReflectedObject& node, uint32_t* member, const char* name);
ColorPort* addColorOutput(ReflectedObject& node, uint32_t* member, const char* name);
Vec4Port* addVec4Input(ReflectedObject& node, Vec4Value* member, const char* name);
TriggerPort* addTriggerInput(ReflectedObject& node, const char* name);
TriggerPort* addTriggerOutput(ReflectedObject& node, const char* name);
// A plain output of the kind (no binding); returns the new port's id.
int32_t addOutput(ReflectedObject& node, int32_t kind, const char* name);

} // namespace ql
