#pragma once

#include <map>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/String.h"

// Lookups over lists of named objects and over text maps that several subsystems share.

namespace ql {

// The last item of `list` (searched from the end) whose name (its getName()) equals `name` byte for byte,
// so that a later item of the same name hides an earlier one; null for an empty name or none.
template <typename List>
auto findItemByName(const List& list, std::string_view name) -> decltype(&**std::begin(list)) {
    if (name.empty()) {
        return nullptr;
    }
    for (auto it = std::end(list); it != std::begin(list);) {
        --it;
        if (std::string_view((*it)->getName().view()) == name) {
            return &**it;
        }
    }
    return nullptr;
}

// The first item of `list` (searched from the start) whose name (its getName()) equals `name` byte for
// byte; null when none does. An empty name finds the first item without a name.
template <typename List>
auto findFirstItemByName(const List& list, std::string_view name) -> decltype(&**std::begin(list)) {
    for (auto it = std::begin(list); it != std::end(list); ++it) {
        if (std::string_view((*it)->getName().view()) == name) {
            return &**it;
        }
    }
    return nullptr;
}

// The text mapped to `key`, or a shared empty text (the reference stays valid while the map is unchanged).
template <typename Map, typename Key>
const String& lookupOrDefault(const Map& map, const Key& key) {
    static const String empty;
    const auto found = map.find(key);
    return found != map.end() ? found->second : empty;
}

} // namespace ql
