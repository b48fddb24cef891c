#pragma once

#include "core/Array.h"
#include "core/LongId.h"

// Searches of lists of objects by their LongId. The caller says how to read an element's id (idOf gives a
// const LongId*, null for an element without one) and, for the two-level search, which elements hold a
// list of their own. Null elements are skipped; a null id matches nothing.

namespace ql {

// The first element whose id equals id (LongId::equals); null when none.
template <class T, class IdOf>
T* findByLongId(const Array<T*>& list, const LongId* id, IdOf&& idOf) {
    if (id == nullptr) {
        return nullptr;
    }
    for (T* element : list) {
        if (element != nullptr && id->equals(idOf(*element))) {
            return element;
        }
    }
    return nullptr;
}

// The same search, but an element of kind 2 is also looked into: childrenOf(element) gives its list (a
// const Array<T*>*) for an element of kind 2 and null for the others. Elements are taken in order, each
// before its children; the children's own lists are not searched.
template <class T, class IdOf, class ChildrenOf>
T* findByLongIdTwoLevel(const Array<T*>& list, const LongId* id, IdOf&& idOf, ChildrenOf&& childrenOf) {
    if (id == nullptr) {
        return nullptr;
    }
    for (T* element : list) {
        if (element == nullptr) {
            continue;
        }
        if (id->equals(idOf(*element))) {
            return element;
        }
        if (const Array<T*>* children = childrenOf(*element)) {
            if (T* found = findByLongId(*children, id, idOf)) {
                return found;
            }
        }
    }
    return nullptr;
}

} // namespace ql
