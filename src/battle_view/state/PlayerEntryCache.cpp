#include "battle_view/state/PlayerEntryCache.h"

#include <memory>

namespace ql {

std::vector<PlayerEntry>& playerEntryCache() {
    static std::vector<PlayerEntry> cache;
    return cache;
}

void clearPlayerEntryCache() { playerEntryCache().clear(); }

void buildRowList(PlayerEntry& entry, const std::vector<int32_t>& itemRows) {
    auto list = std::make_unique<PlayerEntry::RowList>();
    list->rows.assign(6, 0); // slot 0 unused, slots 1 to 5
    for (size_t slot = 1; slot <= 5 && slot - 1 < itemRows.size(); ++slot) {
        list->rows[slot] = itemRows[slot - 1];
    }
    entry.rowList = std::move(list);
}

} // namespace ql
