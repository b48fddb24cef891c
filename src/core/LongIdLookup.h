#pragma once

#include <iterator>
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

// The search from the last element to the first of a container of pointers to records that hold a
// sub-object with an id: subOf(record) gives the sub-object (a pointer, null when the record holds none),
// idOf(sub-object) its id. The sub-object of the last record whose sub-object has the id; null when none.
template <class Container, class SubOf, class IdOf>
auto findSubObjectByLongIdFromLast(const Container& list, const LongId* id, SubOf&& subOf, IdOf&& idOf)
    -> decltype(subOf(*std::to_address(*std::begin(list)))) {
    if (id == nullptr) {
        return nullptr;
    }
    for (auto it = std::rbegin(list); it != std::rend(list); ++it) {
        const auto record = std::to_address(*it);
        if (record == nullptr) {
            continue;
        }
        if (const auto sub = subOf(*record); sub != nullptr && id->equals(idOf(*sub))) {
            return sub;
        }
    }
    return nullptr;
}

// For the first record (first to last) whose id equals id: whether its second member is set (memberOf
// gives it as a pointer). False when no record has the id.
template <class Container, class IdOf, class MemberOf>
bool firstWithLongIdHasMember(const Container& list, const LongId* id, IdOf&& idOf, MemberOf&& memberOf) {
    const auto record = findByLongIdIn(std::begin(list), std::end(list), id, idOf);
    return record != nullptr && memberOf(*record) != nullptr;
}

// The virtual id test of an object that carries an id of its own: true when that id equals the given one.
inline bool ownLongIdEquals(const LongId& own, const LongId* id) {
    return id != nullptr && id->equals(&own);
}

} // namespace ql
