#pragma once

#include <cstdint>

// Objects whose class is chosen by an integer type id when they are read (polymorphic array elements), and
// the process-wide table that creates them. Every type id is registered once: a second registration of an
// id is reported and the first one is kept.

namespace ql {

class FieldVisitor;

class PolymorphicObject {
public:
    virtual ~PolymorphicObject();
    // The class's type id (non-zero for registered classes).
    virtual int32_t getTypeId() const = 0;
    // Walks the object's own fields with the visitor (no enclosing object bracket).
    virtual void visit(FieldVisitor& visitor) = 0;
    // Lets go of what the object holds before it is deleted by its collection (nothing by default).
    virtual void release() {}
};

using PolymorphicObjectMaker = PolymorphicObject* (*)();

class ObjectFactory {
public:
    // The process-wide factory, created on first use. Registration and creation may happen from any
    // thread (the table is locked).
    static ObjectFactory& getInstance();

    // Registers the maker of a type id. Id 0, a null maker and an id registered before are reported;
    // the first registration stays. Returns whether this maker was registered.
    bool registerType(int32_t typeId, const char* typeName, PolymorphicObjectMaker maker);
    bool contains(int32_t typeId) const;
    // The registered name of a type id; "" when none.
    const char* nameOf(int32_t typeId) const;
    // A new object of the type (owned by the caller), or null when the id has no maker. No report.
    PolymorphicObject* create(int32_t typeId) const;

    ObjectFactory();
    ~ObjectFactory();
    ObjectFactory(const ObjectFactory&) = delete;
    ObjectFactory& operator=(const ObjectFactory&) = delete;

private:
    struct Impl;
    Impl* impl_;
};

// 0 gives null; otherwise the process-wide factory's new object for the id; an id without a maker is
// reported (the message names the id) and gives null.
PolymorphicObject* createObjectByTypeId(int32_t typeId);

} // namespace ql
