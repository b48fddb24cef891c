/*
 * Keeps a check button in step with one state flag of the player: a listener on the home's
 * progress record calls refreshRowCheck, and a weak pointer tells whether the home still exists.
 */
#include "app/RowCheckView.h"

#include "app/HomeMode.h"
#include "home/HomeLogic.h"
#include "home/PlayerState.h"
#include "home/ProgressRecord.h"

namespace ql {

RowCheckView::RowCheckView(const GameData* row, HomeMode& home)
    : row_(row), home_(home), record_(&home.progressRecord()), recordHome_(home.lifetime()) {
    record_->add(this, [this](ProgressChange, int32_t, int32_t) { refreshRowCheck(); });
    refreshRowCheck();
}

RowCheckView::~RowCheckView() {
    // The listener captures this, so it must leave the record before the view goes; once the home
    // has expired, the record is not touched.
    if (!recordHome_.expired()) {
        record_->removeOwner(this);
    }
}

void RowCheckView::refreshRowCheck() {
    const PlayerState* player = recordHome_.expired() ? nullptr : home_.logic().getPlayerState();
    check_.setChecked(player != nullptr && row_ != nullptr && player->hasStateFlag(row_));
}

} // namespace ql
