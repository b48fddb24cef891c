/*
 * Brings two small row views into line with the current data: a check button with a player's flag,
 * and a variant switch with the number of table entries that refer to the row. Nothing is cached,
 * so a change shows only after the next refresh, and counting variants walks the whole table each
 * time.
 */
#include "app/RowViews.h"

#include "app/HomeScreenActions.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/rows/Table23Data.h"
#include "home/HomeContext.h"
#include "home/PlayerState.h"
#include "ui/CheckButton.h"
#include "ui/MovieClip.h"

namespace ql {

namespace {
constexpr int32_t kRowViewsCompanionConfig = 22;
} // namespace

void refreshRowCheck(RowCheckView& view, const PlayerState* player) {
    if (view.check == nullptr) {
        return;
    }
    const PlayerState* state = player != nullptr ? player : currentPlayerState();
    view.check->setChecked(state != nullptr && view.row != nullptr && state->hasStateFlag(view.row));
}

int countRowVariants(const GameData* row) {
    const DataTable* table = row != nullptr ? DataTables::getTable(23) : nullptr;
    int variants = 0;
    for (int i = 0; table != nullptr && i < table->rowCount(); ++i) {
        const auto* entry = dynamic_cast<const Table23Data*>(table->rowAt(i));
        // Rows are matched by address, so the caller must pass the very object the table's
        // references resolve to; an equal copy would count no variants.
        if (entry != nullptr && entry->getReferencedRow().row() == row) {
            ++variants;
        }
    }
    return variants;
}

void updateVariantSwitch(DisplayObject* switchWidget, const GameData* row, int direction) {
    if (switchWidget == nullptr) {
        return;
    }
    switchWidget->setVisible(countRowVariants(row) > 1);
    MovieClip* clip = switchWidget->isMovieClip() ? static_cast<MovieClip*>(switchWidget) : nullptr;
    if (clip != nullptr && (direction == 0 || direction == 1)) {
        // Frames count from 0, so a clip of 10 frames stops on frame 9 for direction 1.
        clip->gotoAndStop(direction == 1 ? clip->getFrameCount() - 1 : 0);
    }
}

void refreshVariantSwitch(RowVariantView& view, int direction, const HomeContext* linked) {
    // Must run before the companion is handled, because the visibility it sets on the switch is
    // read back below.
    updateVariantSwitch(view.switchWidget, view.row, direction);
    if (view.companion != nullptr) {
        const int32_t config = linked != nullptr ? linked->getConfigValue(kRowViewsCompanionConfig, 0) : 0;
        view.companion->setVisible(config != 1 && view.switchWidget != nullptr && view.switchWidget->isVisible());
    }
}

} // namespace ql
