// The home screen's track button: the row queue's current entry with its progress, or, without one, the
// player's count of well-known row B against the model's thresholds.
#include "screens/home/HomeLayoutScreen.h"

#include <algorithm>

#include "app/CardVisual.h"
#include "app/HomeMode.h"
#include "app/HomeShortcuts.h"
#include "core/LocalizedText.h"
#include "home/HomeContext.h"
#include "home/HomeLogic.h"
#include "home/HomeModel.h"
#include "home/PlayerState.h"
#include "home/WellKnownRows.h"
#include "screens/home/HomeBadges.h"
#include "screens/home/HomeLayoutNames.h"
#include "ui/Button.h"
#include "ui/ClipSlot.h"
#include "ui/MovieClip.h"
#include "ui/ProgressBar.h"
#include "ui/TextField.h"

namespace ql {

namespace {

// The bars fill at once and show their maximum beside the value.
constexpr int32_t kTrackBarOptions = progress_bar::kShowNow | progress_bar::kShowMaximum;

void fillBar(MovieClip* bar, int32_t value, int32_t maximum) {
    if (bar == nullptr) {
        return;
    }
    // The bar only takes its fill: the progress bar is made and let go.
    ProgressBar fill(bar, nullptr, value, value, maximum, String(), String(), 0.0f, 0, nullptr, nullptr,
                     kTrackBarOptions, nullptr, String());
}

} // namespace

bool HomeLayoutScreen::hasUnusableCharacter() {
    const HomeMode* home = runningHomeMode();
    const PlayerState* player = home != nullptr ? home->player() : nullptr;
    if (player == nullptr) {
        return false;
    }
    const HomeLogic& logic = home->logic();
    const std::vector<const GameData*> usable = player->collectDerivedList(0);
    return std::any_of(usable.begin(), usable.end(),
                       [&logic](const GameData* row) { return row != nullptr && logic.isRowMarkedUnavailable(row); });
}

int32_t HomeLayoutScreen::trackCount() {
    const HomeMode* home = runningHomeMode();
    const PlayerState* player = home != nullptr ? home->player() : nullptr;
    return player != nullptr ? player->getCount(wellKnownRow(WellKnownRow::kB)) : 0;
}

void HomeLayoutScreen::refreshTrackProgress() {
    ++hookCalls_[static_cast<size_t>(kTrackProgressHook)];
    Button* button = findRoleButton(kHomeTrackButton);
    if (button == nullptr) {
        return;
    }
    const HomeMode* home = runningHomeMode();
    const HomeContext* context = home != nullptr ? home->context() : nullptr;
    const RowQueue* list = context != nullptr ? context->getRowQueue() : nullptr;
    button->setVisible(list != nullptr);
    if (list != nullptr && button->getOwnerClip() != nullptr) {
        showTrackProgress(*button->getOwnerClip());
    }
}

void HomeLayoutScreen::showTrackProgress(MovieClip& clip) {
    const HomeMode* home = runningHomeMode();
    const HomeContext* context = home != nullptr ? home->context() : nullptr;
    const RowQueue* list = context != nullptr ? context->getRowQueue() : nullptr;
    if (list == nullptr) {
        return;
    }
    const HomeLogic& logic = home->logic();
    const int32_t d = trackCount();
    const int32_t e = logic.countAtMost(d);
    MovieClip* badge = clip.findMovieClip(kBadgeChildName);
    auto stopAt = [&clip](const char* label) {
        if (const int frame = clip.getFrameIndexByLabel(label); frame >= 0) {
            clip.gotoAndStop(frame);
        }
    };
    if (const SelectionChoice* first = list->target()) {
        unusableCharacter_ = hasUnusableCharacter();
        if (unusableCharacter_ || e > 0) {
            stopAt(kTrackReadyLabel);
            if (unusableCharacter_) {
                showCountBadge(badge, 0, -1);
                if (TextField* text = badge != nullptr ? badge->findTextField(kBadgeNumberText) : nullptr) {
                    text->setText(localizedTextOr("home.track.unusable", "!"));
                }
            } else {
                showCountBadge(badge, e, 0);
            }
        } else {
            stopAt(kTrackIdleLabel);
            showCountBadge(badge, 0, 0);
        }
        // The entry's row shows as the clip of its linked table-52 row, at the end of its animation (a
        // layout without the place, or a row that no table-52 row links to, shows none).
        if (std::unique_ptr<MovieClip> art = createClipForLinkedTable52Row(first->row)) {
            art->gotoAndStop(art->getFrameCount() - 1);
            clip.setNamedInstance(kTrackIconName, std::move(art));
        } else {
            clip.setNamedInstance(kTrackIconName, std::make_unique<Sprite>()); // the last entry's art goes
        }
        fillBar(clip.findMovieClip(kTrackBarName), first->value5, first->getAdjustedPrice(*list));
    } else {
        stopAt(e < 1 ? kTrackOpenLabel : kTrackReachedLabel);
        const int32_t h = nextTrackThreshold(d);
        fillBar(clip.findMovieClip(kTrackCountBarName), std::min(std::max(d, 0), h), h);
        showCountBadge(badge, e > 0 ? e : 0, 0);
    }
}

int32_t HomeLayoutScreen::nextTrackThreshold(int32_t count) {
    const HomeMode* home = runningHomeMode();
    const HomeContext* context = home != nullptr ? home->context() : nullptr;
    const HomeModel* model = context != nullptr ? context->getModel() : nullptr;
    if (model == nullptr || model->thresholds().empty()) {
        return home != nullptr ? home->logic().minThreshold() : 0;
    }
    // The smallest threshold the count has not reached yet; past them all, the largest (a full bar).
    int32_t next = INT32_MAX;
    int32_t largest = INT32_MIN;
    for (const int32_t t : model->thresholds()) {
        largest = std::max(largest, t);
        if (t > count) {
            next = std::min(next, t);
        }
    }
    return next != INT32_MAX ? next : largest;
}

void HomeLayoutScreen::watchTrackInputs() {
    // The count of row B moves the bar of a queue without a current entry; a character that became
    // unusable (or usable again) moves the badge.
    const HomeMode* home = runningHomeMode();
    const HomeContext* context = home != nullptr ? home->context() : nullptr;
    const RowQueue* list = context != nullptr ? context->getRowQueue() : nullptr;
    const int32_t count = trackCount();
    if (count != seenTrackCount_) {
        seenTrackCount_ = count;
        if (list != nullptr && list->target() == nullptr) {
            refreshTrackProgress();
        }
    }
    if (const bool unusable = hasUnusableCharacter(); unusable != unusableCharacter_) {
        refreshTrackProgress();
        unusableCharacter_ = unusable;
    }
}

} // namespace ql
