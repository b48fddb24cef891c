// The slot buttons under the character places.
#include "screens/home/SlotButton.h"

#include <vector>

#include "app/HomeMode.h"
#include "app/HomeShortcuts.h"
#include "home/PlayerState.h"
#include "home/Table52Variants.h"
#include "ui/Button.h"
#include "ui/MovieClip.h"

namespace ql {

void refreshSlotButton(Button* button, const GameData* row, SlotMarkerMove move) {
    if (button == nullptr) {
        return;
    }
    if (row == nullptr) {
        button->setVisible(false);
        return;
    }
    // Shown means a real choice: a row with one usable variant hides the button, two or more show
    // it.
    std::vector<const GameData*> variants;
    collectUsableTable52Variants(row, variants);
    const bool shown = variants.size() > 1;
    button->setVisible(shown);
    if (!shown) {
        return;
    }
    MovieClip* clip = button->getOwnerClip();
    if (clip == nullptr) {
        return;
    }
    if (move != SlotMarkerMove::kStill) {
        if (MovieClip* marker = clip->findMovieClip(slot_button::kMarker)) {
            const bool forward = move == SlotMarkerMove::kForward;
            const int target = marker->getFrameIndexByLabel(forward ? slot_button::kForwardLabel : slot_button::kBackLabel);
            const int at = marker->getCurrentFrame();
            // Only towards the label: a marker at or past it stays.
            if (target >= 0 && (forward ? at < target : at > target)) {
                marker->playRangeOnce(at, target);
            }
        }
    }
    const HomeMode* home = runningHomeMode();
    const PlayerState* player = home != nullptr ? home->player() : nullptr;
    // Without a running home or player the state child is hidden, so a state from an earlier row
    // does not linger.
    clip->setChildVisible(slot_button::kState, player != nullptr && player->hasStateFlag(row));
}

} // namespace ql
