/*
 * Visits an owned object as its type id followed by its own fields, replacing the object when the
 * id differs.
 */
#include "reflection/PolymorphicSlot.h"

#include "reflection/FieldVisitor.h"

namespace ql {

void visitOptionalTypedObject(FieldVisitor& visitor, const char* name, std::unique_ptr<PolymorphicObject>& object) {
    if (!visitor.beginOptionalObject(name, object != nullptr)) {
        object.reset();
        return;
    }
    const int32_t held = object != nullptr ? object->getTypeId() : 0;
    const int32_t type = visitor.visitInt(held, polymorphic_slot::kTypeIdField, 0);
    // Held 5 and read 5 keeps the object; held 5 and read 9 releases and replaces it; read 0
    // leaves null without a report.
    if (object == nullptr || type != held) {
        if (object != nullptr) {
            object->release();
        }
        object.reset(createObjectByTypeId(type));
    }
    if (object != nullptr && !visitor.hasFailed()) {
        object->visit(visitor);
    }
    visitor.endObject();
}

PolymorphicSlot::~PolymorphicSlot() {
    // The object is released while owner_ is still set.
    if (object_ != nullptr) {
        object_->release();
        object_.reset();
    }
    owner_.reset();
}

} // namespace ql
