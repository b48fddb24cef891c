#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "core/Array.h"
#include "core/Log.h"
#include "core/String.h"

// Small helpers over the engine's Array and over lists of nodes that link to each other: a depth-first
// reordering of a node list, a list insertion that reports duplicates, records that tie a value to a
// target, cloning appends, the release of an array of owned records, the removal of a name from a name
// list and a slot that owns one object at a time. None keeps state beyond what it is given.

namespace ql {

// A list of nodes in which every child of a node is itself an element of the list. Node provides
// `children` (a vector of entries whose `node` member is the child) and a `visited` flag.
template <typename Node>
struct NodeList {
    std::vector<Node*> nodes;
    bool preOrdered = false;

    // Depth-first pre-order taken in the list's current order: each node is placed at its first visit and
    // followed by its not yet placed descendants, children in the order of `children`. A node that stands
    // before its parent in the list stays before it. Null children are skipped; a child that is not an
    // element of the list (more nodes placed than the list holds) is reported and left out, and the
    // list is then kept as it was. The walk keeps its own stack, so deep links cannot exhaust the
    // thread's stack.
    bool sortPreOrder() {
        for (Node* node : nodes) {
            if (node != nullptr) {
                node->visited = false;
            }
        }
        std::vector<Node*> ordered;
        ordered.reserve(nodes.size());
        std::vector<std::pair<Node*, size_t>> stack; // a node and the index of its next child
        for (Node* start : nodes) {
            if (start == nullptr || start->visited) {
                continue;
            }
            if (!placeNode(start, ordered, stack)) {
                return false;
            }
            while (!stack.empty()) {
                auto& [node, next] = stack.back();
                if (next >= node->children.size()) {
                    stack.pop_back();
                    continue;
                }
                Node* child = node->children[next++].node;
                if (child != nullptr && !child->visited && !placeNode(child, ordered, stack)) {
                    return false;
                }
            }
        }
        nodes = std::move(ordered);
        preOrdered = true;
        return true;
    }

private:
    bool placeNode(Node* node, std::vector<Node*>& ordered, std::vector<std::pair<Node*, size_t>>& stack) {
        if (ordered.size() >= nodes.size()) {
            reportError("node list: a child is not an element of the list", true);
            return false;
        }
        node->visited = true;
        ordered.push_back(node);
        stack.emplace_back(node, 0);
        return true;
    }
};

// Adds p to the list (at index 0 with atFront, else at the end). A pointer already in the list (searched
// from the last element to the first) is reported once and still added. True when p was already there.
template <typename T>
bool addUnique(Array<T*>& list, T* p, bool atFront) {
    bool found = false;
    for (int i = list.count() - 1; i >= 0; --i) {
        if (list[i] == p) {
            found = true;
            reportError("list: the element is already in the list", true);
            break;
        }
    }
    if (atFront) {
        list.insert(0, p);
    } else {
        list.add(p);
    }
    return found;
}

// A value tied to a target of a given type (the target is not owned).
struct TaggedTargetValue {
    // The type whose values valueForTarget gives.
    static constexpr int32_t kTargetedType = 8;

    TaggedTargetValue(int32_t typeCode, const void* targetObject, int32_t amount)
        : type(typeCode), value(amount), target(targetObject) {}

    // record.value when record is of kTargetedType and its target is p; else 0.
    static int32_t valueForTarget(const TaggedTargetValue& record, const void* p) {
        return record.type == kTargetedType && record.target == p ? record.value : 0;
    }

    int32_t type = 0;
    int32_t value = 0;
    const void* target = nullptr;
};

inline void addTaggedValue(std::vector<std::unique_ptr<TaggedTargetValue>>& owner, int32_t type,
                           const void* target, int32_t value) {
    owner.push_back(std::make_unique<TaggedTargetValue>(type, target, value));
}

// A pointer with an int beside it.
template <typename T>
struct PointerIntPair {
    PointerIntPair(T* p, int32_t v) : pointer(p), value(v) {}
    T* pointer = nullptr;
    int32_t value = 0;
};

// Appends a copy of record made by its clone operation (a new record of the same class).
template <typename Record>
void addClone(std::vector<std::unique_ptr<Record>>& owner, const Record& record) {
    owner.push_back(record.clone());
}

// Deletes every non-null element of an array of owned records, from index 0 up, and clears each slot; the
// count and the storage stay, so the caller empties or frees the array next.
template <typename T>
void deleteAllElements(Array<T*>& array) {
    for (int i = 0; i < array.count(); ++i) {
        delete array[i];
        array[i] = nullptr;
    }
}

// Removes the first name equal to `name` (byte-wise) from the list; the others keep their order. True when
// one was removed.
inline bool removeNameFromList(std::vector<String>& names, const String& name) {
    for (auto at = names.begin(); at != names.end(); ++at) {
        if (*at == name) {
            names.erase(at);
            return true;
        }
    }
    return false;
}

// Owns at most one object. replace stores the new object and hands the previous one back to the caller
// (null when the slot was empty), who decides whether it is kept or dropped.
template <typename T>
class OwnedSlot {
public:
    OwnedSlot() = default;
    explicit OwnedSlot(std::unique_ptr<T> object) : object_(std::move(object)) {}

    std::unique_ptr<T> replace(std::unique_ptr<T> object) {
        std::unique_ptr<T> previous = std::move(object_);
        object_ = std::move(object);
        return previous;
    }
    T* get() const { return object_.get(); }
    explicit operator bool() const { return object_ != nullptr; }

private:
    std::unique_ptr<T> object_;
};

} // namespace ql
