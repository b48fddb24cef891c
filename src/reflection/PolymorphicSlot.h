#pragma once

#include <cstdint>
#include <memory>

#include "reflection/PolymorphicObject.h"

// One owned object whose class is chosen by its type id, as a named field of a described record.

namespace ql {

class FieldVisitor;

namespace polymorphic_slot {
// The field name of the slot's object and the key of its type id inside it.
inline constexpr const char kObjectField[] = "object";
inline constexpr const char kTypeIdField[] = "typeId";
} // namespace polymorphic_slot

// The optional object under a field name: its type id, then its own fields. Writers write what `object`
// holds (absent when null). Readers delete the object when the field is absent, keep it when the type id
// read is its own and otherwise replace it by a new object of that type (createObjectByTypeId; an id
// without a maker leaves the slot empty, reported there).
void visitOptionalTypedObject(FieldVisitor& visitor, const char* name, std::unique_ptr<PolymorphicObject>& object);

// A weak reference to its owner and the owned object. Destroyed: the object is released and deleted,
// then the owner reference is let go.
class PolymorphicSlot {
public:
    PolymorphicSlot() = default;
    ~PolymorphicSlot();
    PolymorphicSlot(const PolymorphicSlot&) = delete;
    PolymorphicSlot& operator=(const PolymorphicSlot&) = delete;

    void visit(FieldVisitor& visitor) { visitOptionalTypedObject(visitor, polymorphic_slot::kObjectField, object_); }

    PolymorphicObject* object() const { return object_.get(); }
    void setObject(std::unique_ptr<PolymorphicObject> object) { object_ = std::move(object); }
    const std::weak_ptr<void>& owner() const { return owner_; }
    void setOwner(std::weak_ptr<void> owner) { owner_ = std::move(owner); }
    // The slot's one query: it counts nothing of its own.
    int32_t count() const { return 0; }

private:
    std::weak_ptr<void> owner_;
    std::unique_ptr<PolymorphicObject> object_;
};

} // namespace ql
