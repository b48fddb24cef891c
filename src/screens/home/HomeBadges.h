#pragma once

#include <cstdint>

// The badges of the home screen's buttons: a small clip with a number (count, alert count) or a word
// ("new"). Its labels are kBadgeCountLabel, kBadgeAlertLabel and kBadgeAlertCountLabel; its number shows in
// the child text field kBadgeNumberText, its two words in kBadgeTextA and kBadgeTextB.

namespace ql {

class MovieClip;

inline constexpr const char kBadgeCountLabel[] = "count";
inline constexpr const char kBadgeAlertLabel[] = "alert";
inline constexpr const char kBadgeAlertCountLabel[] = "alert_count";
inline constexpr const char kBadgeNumberText[] = "badge_number";
inline constexpr const char kBadgeTextA[] = "badge_text_a";
inline constexpr const char kBadgeTextB[] = "badge_text_b";

// alert -1: the badge stands at its alert label and shows. Otherwise it shows the alert when that is above
// 0, else the count, is visible only when that number is above 0 and stands at its alert count label for
// an alert, else at its count label. Nothing for a null badge.
void showCountBadge(MovieClip* badge, int32_t count, int32_t alert);
// The badge's two words; with a second value below 1 it stands at its count label and shows while the
// first value is above 0, otherwise at its alert label, shown.
void showNewBadge(MovieClip* badge, int32_t first, int32_t second);

// The counter badge of a part (its child kBadgeChildName): shown for a count above 0, or a count of 0
// with showZero and highlight; the count as its number; at the alert label for a highlighted zero, else
// at the alert count label with showZero or the count label without. total (when given) grows by the
// count; anyShown (when given) is set when showZero and (count above 0 or highlight).
inline constexpr const char kBadgeChildName[] = "badge";
void refreshCounterBadge(MovieClip* part, int32_t count, bool showZero, bool highlight, int32_t* total = nullptr,
                         bool* anyShown = nullptr);

} // namespace ql
