#include "screens/home/HomeBadges.h"

#include <algorithm>
#include <cstdint>

#include "core/LocalizedText.h"
#include "ui/MovieClip.h"
#include "ui/TextField.h"

namespace ql {

namespace {

void stopAt(MovieClip& badge, const char* label) {
    if (badge.getFrameIndexByLabel(label) >= 0) {
        badge.gotoAndStopAtLabel(label);
    }
}

} // namespace

void showCountBadge(MovieClip* badge, int32_t count, int32_t alert) {
    if (badge == nullptr) {
        return;
    }
    if (alert == -1) {
        stopAt(*badge, kBadgeAlertLabel);
        badge->setVisible(true);
        return;
    }
    const int32_t shown = alert > 0 ? alert : count;
    badge->setVisible(shown > 0);
    if (TextField* number = badge->findTextField(kBadgeNumberText)) {
        number->setText(String::format("%d", shown));
    }
    stopAt(*badge, alert > 0 ? kBadgeAlertCountLabel : kBadgeCountLabel);
}

void showNewBadge(MovieClip* badge, int32_t first, int32_t second) {
    if (badge == nullptr) {
        return;
    }
    badge->setTextFieldText(kBadgeTextA, localizedTextOr("home.badge.new", "New"));
    badge->setTextFieldText(kBadgeTextB, localizedTextOr("home.badge.alert", "!"));
    if (second < 1) {
        stopAt(*badge, kBadgeCountLabel);
        badge->setVisible(first > 0);
    } else {
        stopAt(*badge, kBadgeAlertLabel);
        badge->setVisible(true);
    }
    // The two texts fit their boxes as the label shows them.
    refreshTextFieldsRecursive(badge, false, false, false);
}

void refreshCounterBadge(MovieClip* part, int32_t count, bool showZero, bool highlight, int32_t* total,
                         bool* anyShown) {
    if (total != nullptr) {
        *total = static_cast<int32_t>(std::clamp<int64_t>(int64_t{*total} + count, INT32_MIN, INT32_MAX));
    }
    if (anyShown != nullptr && showZero && (count > 0 || highlight)) {
        *anyShown = true;
    }
    MovieClip* badge = part != nullptr ? part->findMovieClip(kBadgeChildName) : nullptr;
    if (badge == nullptr) {
        return;
    }
    const bool zeroHighlight = count == 0 && showZero && highlight;
    badge->setVisible(count > 0 || zeroHighlight);
    if (TextField* number = badge->findTextField(kBadgeNumberText)) {
        number->setText(String::format("%d", count));
    }
    stopAt(*badge, zeroHighlight ? kBadgeAlertLabel : showZero ? kBadgeAlertCountLabel : kBadgeCountLabel);
}

} // namespace ql
