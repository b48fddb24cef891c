#pragma once

#include <set>
#include <string_view>

// A set of named objects, ordered by address, that warns about names it cannot tell apart: a null object
// is reported and left out; an object without a name, or with a name another member already has, is
// reported and still kept. Lookups by name answer the first member in set order whose name has the same
// bytes. Main thread only; the set does not own its members.

namespace ql {

class NamedObject {
public:
    virtual ~NamedObject() = default;
    virtual std::string_view objectName() const = 0;
};

class NamedObjectSet {
public:
    // True when the object was inserted (false for null, or for an object already in the set).
    bool add(const NamedObject* object);
    void remove(const NamedObject* object) { objects_.erase(object); }
    const NamedObject* findByName(std::string_view name) const;

    size_t size() const { return objects_.size(); }
    bool contains(const NamedObject* object) const { return objects_.count(object) != 0; }

private:
    std::set<const NamedObject*> objects_;
};

} // namespace ql
