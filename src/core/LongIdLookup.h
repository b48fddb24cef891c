#pragma once

#include <memory>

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

// The same search over the elements from begin to end of any container of pointers (raw or owning):
// the first element whose id equals id, as a plain pointer; null when none.
template <class It, class IdOf>
auto findByLongIdIn(It begin, It end, const LongId* id, IdOf&& idOf) -> decltype(std::to_address(*begin)) {
    if (id == nullptr) {
        return nullptr;
    }
    for (It it = begin; it != end; ++it) {
        const auto element = std::to_address(*it);
        if (element != nullptr && id->equals(idOf(*element))) {
            return element;
        }
    }
    return nullptr;
}

// True when an element of the container of pointers has the id.
template <class Container, class IdOf>
bool containsLongId(const Container& list, const LongId* id, IdOf&& idOf) {
    return findByLongIdIn(std::begin(list), std::end(list), id, idOf) != nullptr;
}

} // namespace ql
