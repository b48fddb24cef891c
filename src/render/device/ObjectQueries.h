#pragma once

#include <vector>

#include "core/String.h"

// Queries over a collection of named objects: by name pattern (a leading and/or trailing wildcard marker),
// by link field, and set differences. They change nothing and return non-owning pointers.

namespace ql {

// The wildcard marker of name patterns.
constexpr const char* kNamePatternWildcard = "*";

class NamedObject {
public:
    virtual ~NamedObject() = default;
    virtual const String& objectName() const = 0;
    // Compared by findByLink.
    virtual const void* linkValue() const { return nullptr; }
    // Gathered by collectLinkedObjects.
    virtual NamedObject* linkedObject() const { return nullptr; }
};

class NamedObjectCollection {
public:
    virtual ~NamedObjectCollection() = default;
    // The candidates for the text (a collection may narrow them by it or list everything).
    virtual std::vector<NamedObject*> listObjects(const String& text) const = 0;
};

// Marker at both ends: the name contains the rest; at the start: ends with it; at the end: starts with it;
// none: equal byte for byte.
bool matchesNamePattern(const String& pattern, const String& name);
std::vector<NamedObject*> findAllByPattern(const NamedObjectCollection& collection, const String& pattern);
NamedObject* findFirstByPattern(const NamedObjectCollection& collection, const String& pattern);
std::vector<NamedObject*> findByLink(const NamedObjectCollection& collection, const void* value);
std::vector<NamedObject*> collectLinkedObjects(const NamedObjectCollection& collection);
std::vector<NamedObject*> listExcept(const NamedObjectCollection& collection, const std::vector<NamedObject*>& excluded);

} // namespace ql
