/*
 * Keeps a set of object pointers and reports doubtful names as they are added. The name check runs
 * before the insert, so it sees earlier members only.
 */
#include "core/NamedObjectSet.h"

#include <string>

#include "core/Log.h"

namespace ql {

bool NamedObjectSet::add(const NamedObject* object) {
    if (object == nullptr) {
        reportError("NamedObjectSet: a null object was not added", true);
        return false;
    }
    const std::string_view name = object->objectName();
    // The identity test keeps a member that is added again from clashing with itself.
    if (name.empty()) {
        reportError("NamedObjectSet: an object without a name was added", false);
    } else if (const NamedObject* same = findByName(name); same != nullptr && same != object) {
        const std::string text = "NamedObjectSet: two objects are named \"" + std::string(name) + "\"";
        reportError(text.c_str(), false);
    }
    return objects_.insert(object).second;
}

// A linear scan, since the set is ordered by address; names are asked for anew each time.
const NamedObject* NamedObjectSet::findByName(std::string_view name) const {
    for (const NamedObject* object : objects_) {
        if (object->objectName() == name) {
            return object;
        }
    }
    return nullptr;
}

} // namespace ql
