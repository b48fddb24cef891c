#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/String.h"
#include "reflection/TypeDescriptor.h"

// References by name from effect data to images, texts and other assets. The name is what is stored; the
// target is held weakly and found again by name when the holder needs it (an asset that was unloaded is
// looked up anew). Both types are described with no rows of their own: a field holding one is visited as a
// whole by the reference handlers below (the name as text; a list as an object of its name and its names).

namespace ql {

class FieldHandler;

class NamedRef {
public:
    NamedRef() = default;
    explicit NamedRef(String refName) : name(std::move(refName)) {}
    NamedRef(const NamedRef&) = default;
    NamedRef& operator=(const NamedRef&) = default;
    virtual ~NamedRef();

    String name;
    std::weak_ptr<void> target; // the resolved asset, when a holder resolved one

    bool isSet() const { return !name.isEmpty(); }
    // The target when it is still alive (null otherwise or when never resolved).
    std::shared_ptr<void> lock() const { return target.lock(); }
    bool operator==(const NamedRef& other) const { return name == other.name; }

    static const TypeDescriptor* getTypeDescriptor();
    static void describeFields(FieldListBuilder<NamedRef>& fields);
    virtual const TypeDescriptor* describeType() const { return getTypeDescriptor(); }
};

// A named list of references (the assets an effect definition needs, for example).
class NamedRefList {
public:
    NamedRefList() = default;
    NamedRefList(const NamedRefList&) = default;
    NamedRefList& operator=(const NamedRefList&) = default;
    virtual ~NamedRefList();

    // Lists read from files are cut at this many references (the rest is reported and dropped).
    static constexpr int32_t kMaxRefs = 4096;

    String name;
    std::vector<NamedRef> refs;

    bool operator==(const NamedRefList& other) const { return name == other.name && refs == other.refs; }

    static const TypeDescriptor* getTypeDescriptor();
    static void describeFields(FieldListBuilder<NamedRefList>& fields);
    virtual const TypeDescriptor* describeType() const { return getTypeDescriptor(); }
};

// The reference handler: visits the NamedRef at the field's offset as its name text under the row's name
// (reading a name forgets any resolved target).
std::shared_ptr<FieldHandler> namedRefHandler();
// The reference-list handler: visits the NamedRefList at the field's offset as an object under the row's
// name holding "name" (text) and "refs" (an array of names).
std::shared_ptr<FieldHandler> namedRefListHandler();

template <typename T>
void addNamedRefField(FieldListBuilder<T>& fields, const char* name, NamedRef T::*member) {
    FieldDescriptor field;
    field.typeCode = static_cast<int32_t>(FieldType::Record);
    field.offset = reflection_detail::memberOffset(member);
    field.nestedType = NamedRef::getTypeDescriptor();
    field.handler = namedRefHandler();
    fields.addField(name, std::move(field));
}
template <typename T>
void addNamedRefListField(FieldListBuilder<T>& fields, const char* name, NamedRefList T::*member) {
    FieldDescriptor field;
    field.typeCode = static_cast<int32_t>(FieldType::Record);
    field.offset = reflection_detail::memberOffset(member);
    field.nestedType = NamedRefList::getTypeDescriptor();
    field.handler = namedRefListHandler();
    fields.addField(name, std::move(field));
}

} // namespace ql
