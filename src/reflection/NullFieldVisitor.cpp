/*
 * Lets a non-null polymorphic element walk its own fields with this visitor, ignoring the type id.
 */
#include "reflection/NullFieldVisitor.h"

#include "reflection/PolymorphicObject.h"

namespace ql {

PolymorphicObject* NullFieldVisitor::visitPolymorphicElement(PolymorphicObject* value, int32_t) {
    if (value != nullptr) {
        value->visit(*this);
    }
    // The same pointer goes back, so the array keeps its element.
    return value;
}

} // namespace ql
