/*
 * Answers questions about described types: it counts and finds fields, hashes names and turns a
 * field descriptor into an address inside an object. Registration is passed on to the single
 * TypeRegistry. The handler at the end walks a container of records, opening an object in the
 * visitor for an element and visiting that element's fields through a FieldWalker.
 */
#include "reflection/TypeDescriptor.h"

#include <cstring>

#include "reflection/FieldVisitor.h"
#include "reflection/FieldWalker.h"
#include "reflection/TypeRegistry.h"

namespace ql {

TypeOps::~TypeOps() = default;
FieldAccessor::~FieldAccessor() = default;
FieldHandler::~FieldHandler() = default;
ContainerOps::~ContainerOps() = default;

void FieldAccessor::invoke(void* object, const void* value) {
    set(object, value);
}

// Default for containers that do not override bool access: reads give false and setBool ignores
// the write.
bool ContainerOps::getBool(const void* /*container*/, int32_t /*i*/) const {
    return false;
}

void ContainerOps::setBool(void* /*container*/, int32_t /*i*/, bool /*value*/) const {}

int TypeDescriptor::fieldCount() const {
    int count = 0;
    if (fields != nullptr) {
        // The field table has no stored length; an entry with a null name ends it, and without
        // that entry this loop and findField would run past the array.
        while (fields[count].name != nullptr) {
            ++count;
        }
    }
    return count;
}

const FieldDescriptor* TypeDescriptor::findField(const char* fieldName) const {
    if (fields == nullptr || fieldName == nullptr) {
        return nullptr;
    }
    for (const FieldDescriptor* field = fields; field->name != nullptr; ++field) {
        if (std::strcmp(field->name, fieldName) == 0) {
            return field;
        }
    }
    return nullptr;
}

uint64_t typeNameHash(const char* name) {
    // A null name hashes like an empty one. The 32-bit hash is widened, so the upper 32 bits of
    // the result are zero.
    const char* text = name != nullptr ? name : "";
    return static_cast<uint64_t>(fnv1a32(text, std::strlen(text)));
}

uint64_t fieldNameHash(uint64_t ownerHash, const char* fieldName) {
    // The field name therefore changes just the low 32 bits; the upper half stays that of
    // ownerHash.
    return ownerHash ^ typeNameHash(fieldName);
}

void* fieldAddress(void* object, const FieldDescriptor& field) {
    if (object == nullptr) {
        return nullptr;
    }
    // The accessor flag is tested before the pointer flag, so a field with both uses its accessor
    // and its offset is ignored.
    if ((field.flags & kFieldHasAccessor) != 0) {
        return field.accessor ? field.accessor->get(object) : nullptr;
    }
    char* at = static_cast<char*>(object) + field.offset;
    if ((field.flags & kFieldIsPointer) != 0) {
        void* target = nullptr;
        // Copies the stored pointer out as bytes, which avoids reading a pointer member of another
        // type through a void* lvalue. The result may be null.
        std::memcpy(&target, at, sizeof(void*));
        return target;
    }
    return at;
}

void registerDescribedType(const TypeDescriptor* type) {
    TypeRegistry::getInstance().registerType(type);
}

void registerDescribedNestedTypes(const TypeDescriptor* type) {
    TypeRegistry::getInstance().registerNestedTypes(type);
}

namespace {

class RecordContainerHandler final : public FieldHandler {
public:
    void visit(FieldVisitor& visitor, void* object, const FieldDescriptor& field) override {
        const TypeDescriptor* elementType = field.nestedType;
        if (object == nullptr || elementType == nullptr || !field.containerOps) {
            return;
        }
        const ContainerOps& ops = *field.containerOps;
        // The container must lie in the object at this offset, because the accessor and pointer
        // flags are not consulted here.
        void* container = static_cast<char*>(object) + field.offset;
        const FieldWalker walker(elementType, true);
        visitContainerElements(visitor, ops, container, field.name, [&](int32_t i) {
            // endObject runs just for an element whose begin succeeded, which keeps the visitor's
            // containers balanced; a refused element is skipped.
            if (visitor.beginElementObject()) {
                visitFields(walker, ops.element(container, i), visitor, elementType);
                visitor.endObject();
            }
        });
    }
};

} // namespace

std::shared_ptr<FieldHandler> recordContainerHandler() {
    // The handler has no members, so one shared instance serves every caller; it is created on the
    // first call.
    static const std::shared_ptr<FieldHandler> handler = std::make_shared<RecordContainerHandler>();
    return handler;
}

} // namespace ql
