#include "app/ItemNameMap.h"

#include "data/GameData.h"
#include "home/HomeModel.h"

namespace ql {

ItemNameMap& itemNameMap() {
    static ItemNameMap map;
    return map;
}

void collectItemNames(ItemNameMap& map, const std::vector<const std::vector<const GameData*>*>& lists) {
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
