#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/String.h"

// Two small containers of the object-factory layer: a named collection of factory-made objects of one type
// id keyed by 64-bit ids, and a cache of objects by key that falls back to an ordered list of providers.

namespace ql {

class PolymorphicObject;

// The abstract base of a named collection of objects of one registered type id. The collection owns the
// objects it holds and destroys them in clear.
class IdObjectCollection {
public:
    // Appended to a non-empty name to make suffixedName.
    static constexpr const char* kNameSuffix = "Collection";

    // A null name leaves both names empty.
    IdObjectCollection(int32_t classId, const char* name);
    virtual ~IdObjectCollection() = default;
    IdObjectCollection(const IdObjectCollection&) = delete;
    IdObjectCollection& operator=(const IdObjectCollection&) = delete;

    // Empties the map (without destroying the objects), the type id, the tag and both names.
    void reset();
    // Destroys every object (by index), then resets.
    virtual void clear();
    virtual PolymorphicObject* findObject(uint64_t id) const;
    virtual PolymorphicObject* getObject(uint64_t id) const { return findObject(id); }
    // Calls the object's release, then deletes it; null does nothing.
    virtual void destroyObject(PolymorphicObject* object);
    virtual void objectHook(PolymorphicObject* /*object*/) {}
    // A new object of the collection's type id from the object factory; null when it has no maker.
    virtual PolymorphicObject* createObject();
    virtual PolymorphicObject* asObject(PolymorphicObject* pointer) { return pointer; }
    // The object at a position from 0 to size() - 1.
    virtual PolymorphicObject* objectAtIndex(size_t index) const = 0;

    int32_t classId() const { return classId_; }
    int32_t tag() const { return tag_; }
    size_t size() const { return objects_.size(); }
    const String& name() const { return name_; }
    const String& suffixedName() const { return suffixedName_; }

protected:
    std::unordered_map<uint64_t, PolymorphicObject*> objects_;

private:
    int32_t classId_ = 0;
    int32_t tag_ = 0;
    String name_;
    String suffixedName_;
};

// Answers objects for keys.
class ObjectProvider {
public:
    virtual ~ObjectProvider() = default;
    virtual PolymorphicObject* provide(uint64_t key) = 0;
    virtual PolymorphicObject* provideSecondary(uint64_t key) = 0;
};

// Objects by key (not owned), asking the providers in their order for a key the map does not hold.
class ProviderObjectCache {
public:
    ProviderObjectCache();
    virtual ~ProviderObjectCache() = default;

    // Empties the map and the provider list.
    virtual void clear();
    // The cached object; else the first provider's non-null answer (not cached); else null.
    virtual PolymorphicObject* lookup(uint64_t key);
    virtual PolymorphicObject* lookupSecondary(uint64_t key);

    void put(uint64_t key, PolymorphicObject* object) { entries_[key] = object; }
    void addProvider(ObjectProvider* provider) {
        if (provider != nullptr) providers_.push_back(provider);
    }
    size_t providerCount() const { return providers_.size(); }

private:
    std::unordered_map<uint64_t, PolymorphicObject*> entries_;
    std::vector<ObjectProvider*> providers_;
};

} // namespace ql
