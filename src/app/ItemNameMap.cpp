/*
 * Fills a process-wide table of item names, each key holding a set of texts. One function rebuilds
 * the set under key 0 from the row lists, the other adds names under positive event ids, so the
 * two never write to the same key. Rebuilding replaces the old set, while merging only adds to
 * what is there.
 */
#include "app/ItemNameMap.h"

#include "data/GameData.h"
#include "home/HomeModel.h"

namespace ql {

ItemNameMap& itemNameMap() {
    static ItemNameMap map;
    return map;
}

void collectItemNames(ItemNameMap& map, const std::vector<const std::vector<const GameData*>*>& lists,
                      uint64_t* signature) {
    if (signature != nullptr) {
        // FNV-1a over the row addresses and the list boundaries.
        uint64_t hash = 14695981039346656037ull;
        const auto mix = [&hash](uint64_t value) {
            for (int i = 0; i < 8; ++i) {
                hash = (hash ^ ((value >> (8 * i)) & 0xffu)) * 1099511628211ull;
            }
        };
        for (const std::vector<const GameData*>* list : lists) {
            // A null list mixes in all ones, which keeps it apart from an empty one. The size in
            // front keeps {a, b}, {c} apart from {a}, {b, c}.
            mix(list != nullptr ? list->size() : ~0ull);
            if (list != nullptr) {
                for (const GameData* row : *list) {
                    mix(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(row)));
                }
            }
        }
        // The key 0 test forces a rebuild when the map was emptied although the signature still
        // matches.
        const bool same = hash == *signature && map.find(0) != map.end();
        *signature = hash;
        if (same) {
            return;
        }
    }
    std::set<String> names;
    for (const std::vector<const GameData*>* list : lists) {
        if (list == nullptr) {
            continue;
        }
        for (const GameData* row : *list) {
            if (row != nullptr) {
                names.insert(row->getName());
            }
        }
    }
    // Stored even when no name was found, so key 0 exists for the next signature check.
    map[0] = std::move(names);
}

void mergeItemNames(ItemNameMap& map, const std::vector<std::unique_ptr<HomeModelItem>>& first,
                    const std::vector<std::unique_ptr<HomeModelItem>>& second) {
    for (const auto* items : {&first, &second}) {
        for (const std::unique_ptr<HomeModelItem>& item : *items) {
            if (item != nullptr && item->row != nullptr && item->getEventId() > 0) {
                map[item->getEventId()].insert(item->row->getName());
            }
        }
    }
}

} // namespace ql
