#pragma once

#include <cstdint>

#include "reflection/FieldVisitor.h"
#include "reflection/TypeDescriptor.h"

// The walk of a described record through a FieldVisitor.
//
// A record is walked most derived first: the type's own fields in declaration order, then its parent's,
// and so on up to the root, all inside one object bracket. Each field is visited by its handler when it has
// one, otherwise by the default visit of its type code (visitFieldByType). Fields with a type code outside
// 1..15 and fields whose annotation holds the skip marker are left out. The walk reports nothing itself.

namespace ql {

// Walks a record's fields without an enclosing beginObject/endObject.
class FieldWalker {
public:
    FieldWalker(const TypeDescriptor* type, bool includeParents = true) : type_(type), includeParents_(includeParents) {}
    virtual ~FieldWalker() = default;

    // visitFields (*this, object, visitor, type).
    void walk(void* object, FieldVisitor& visitor) const;

    const TypeDescriptor* type() const { return type_; }
    bool includeParents() const { return includeParents_; }

private:
    const TypeDescriptor* type_;
    bool includeParents_;
};

// beginObject (name, type); false ends the call with false (nothing else happens). Otherwise the fields are
// walked (parents included) and endObject closes the bracket; the result is true.
bool visitObject(void* object, const char* name, const TypeDescriptor* type, FieldVisitor& visitor);

// Each field of the type in array order, then (when the walker includes parents) the parent's, up to the
// root. Parent fields are reached at the parent's offset inside the record.
void visitFields(const FieldWalker& walker, void* object, FieldVisitor& visitor, const TypeDescriptor* type);

// The per-field step: a type code outside 1..15 or an annotation holding the skip marker skips the field; a
// handler visits it; otherwise visitFieldByType.
void visitField(void* object, const FieldDescriptor& field, FieldVisitor& visitor);

// Whether an annotation holds the skip marker.
bool annotationSkipsField(const char* annotation, int length);

// The default visit of one field by its type code and container kind: the member's value goes through the
// fitting visitor operation and the result is stored back. Code 12 and codes outside 1..15 do nothing.
// Walking while a resource load batch is current queues the files that code-11 and code-13 members name.
void visitFieldByType(void* object, const FieldDescriptor& field, FieldVisitor& visitor);

// The container step shared by the default visit, the record container handler and the visitor base:
// n = beginArray (count, name); below 1 empties the container (no endArray). A count above
// kMaxVisitedElements is reported, empties the container and closes the bracket. Otherwise the container
// is sized to n (growing as elements arrive beyond kUpfrontElementReserve), visitElement (i) runs for each
// element in order, and endArray closes the bracket. When the visitor fails part-way the container keeps
// the elements visited so far. Returns the number of elements visited.
constexpr int32_t kMaxVisitedElements = 0xFFFFFE;
constexpr int32_t kUpfrontElementReserve = 1024;

// Reports a count outside 1..kMaxVisitedElements taken from a visitor.
void reportVisitedCountOutOfRange(int32_t count, const char* name);

template <typename VisitElement>
int32_t visitContainerElements(FieldVisitor& visitor, const ContainerOps& ops, void* container, const char* name,
                               VisitElement&& visitElement) {
    const int32_t current = ops.size(container);
    const int32_t n = visitor.beginArray(current, name);
    if (n < 1) {
        ops.resize(container, 0);
        return 0;
    }
    if (n > kMaxVisitedElements) {
        reportVisitedCountOutOfRange(n, name);
        ops.resize(container, 0);
        visitor.endArray();
        return 0;
    }
    if (current >= n) {
        ops.resize(container, n);
    } else if (n <= kUpfrontElementReserve) {
        ops.resize(container, n);
    } else if (current < kUpfrontElementReserve) {
        ops.resize(container, kUpfrontElementReserve);
    }
    int32_t visited = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (i >= ops.size(container)) {
            ops.appendDefault(container);
        }
        visitElement(i);
        visited = i + 1;
        if (visitor.hasFailed()) {
            break;
        }
    }
    if (visited < n) {
        ops.resize(container, visited);
    }
    visitor.endArray();
    return visited;
}

} // namespace ql
