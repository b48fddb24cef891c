/*
 * Resolves an event row to its clip, hangs it on the parent's placeholder and returns the badge
 * only if each step worked.
 */
#include "screens/panels/EventBadge.h"

#include "data/DataTables.h"
#include "data/GameData.h"

namespace ql {

std::unique_ptr<ClipSlot> createEventBadge(MovieClip* placeholderParent, int32_t eventRowId, int fitMode) {
    const GameData* row = DataTables::getRowByGlobalId(eventRowId);
    if (placeholderParent == nullptr || row == nullptr) {
        return nullptr;
    }
    std::unique_ptr<ClipSlot> badge = DataClipSlot::forRow(row);
    if (badge->getClip() == nullptr) {
        return nullptr;
    }
    badge->placeAtPlaceholder(placeholderParent, String(kEventBadgePlaceholder), fitMode, 0);
    // A missing placeholder shows up only here, as a badge without a parent.
    if (badge->getParent() == nullptr) {
        return nullptr;
    }
    return badge;
}

} // namespace ql
