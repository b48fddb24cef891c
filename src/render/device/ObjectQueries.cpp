/*
 * Filters the objects a collection lists, by name, link value or exclusion, into new vectors of
 * borrowed pointers in listing order. Pattern searches hand the pattern to listObjects and still
 * test each name, since a collection may return more than the matches.
 */
#include "render/device/ObjectQueries.h"

#include <algorithm>

namespace ql {

bool matchesNamePattern(const String& pattern, const String& name) {
    const String marker(kNamePatternWildcard);
    const bool leading = pattern.startsWith(marker);
    const bool trailing = pattern.endsWith(marker);
    const String core = pattern.replace(marker, String());
    // A pattern of just "*" is both leading and trailing; its core is empty, so it matches every
    // name.
    if (leading && trailing) {
        return core.isEmpty() || name.contains(core);
    }
    if (leading) {
        return name.endsWith(core);
    }
    if (trailing) {
        return name.startsWith(core);
    }
    return name == core;
}

std::vector<NamedObject*> findAllByPattern(const NamedObjectCollection& collection, const String& pattern) {
    std::vector<NamedObject*> found;
    for (NamedObject* object : collection.listObjects(pattern)) {
        if (object != nullptr && matchesNamePattern(pattern, object->objectName())) {
            found.push_back(object);
        }
    }
    return found;
}

NamedObject* findFirstByPattern(const NamedObjectCollection& collection, const String& pattern) {
    // Builds the full list of matches even though one is returned.
    const std::vector<NamedObject*> found = findAllByPattern(collection, pattern);
    return found.empty() ? nullptr : found.front();
}

std::vector<NamedObject*> findByLink(const NamedObjectCollection& collection, const void* value) {
    std::vector<NamedObject*> found;
    for (NamedObject* object : collection.listObjects(String())) {
        // A null value finds the objects whose linkValue is null, which is the base class's
        // answer.
        if (object != nullptr && object->linkValue() == value) {
            found.push_back(object);
        }
    }
    return found;
}

std::vector<NamedObject*> collectLinkedObjects(const NamedObjectCollection& collection) {
    std::vector<NamedObject*> found;
    for (NamedObject* object : collection.listObjects(String())) {
        if (object != nullptr && object->linkedObject() != nullptr) {
            // An object linked from two others is listed twice.
            found.push_back(object->linkedObject());
        }
    }
    return found;
}

std::vector<NamedObject*> listExcept(const NamedObjectCollection& collection, const std::vector<NamedObject*>& excluded) {
    std::vector<NamedObject*> kept;
    for (NamedObject* object : collection.listObjects(String())) {
        // Null entries stay in the result unless excluded holds null. Each test walks the excluded
        // list, so the cost grows with the product of both sizes.
        if (std::find(excluded.begin(), excluded.end(), object) == excluded.end()) {
            kept.push_back(object);
        }
    }
    return kept;
}

} // namespace ql
