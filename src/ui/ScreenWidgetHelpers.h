#pragma once

#include <cstdint>

#include "core/String.h"
#include "ui/MovieClip.h"

// Small operations the screen builders run on named children of their clips.

namespace ql {

class ClipWidget;
class TextField;
class ToggleWidget;

namespace screen_helpers {
// The five badges of setExclusiveBadges, in order.
inline constexpr const char* kBadgeNames[5] = {"badge_new", "badge_unused", "badge_sale", "badge_limited", "badge_last"};
inline constexpr const char kKindBadge[] = "kind_badge";
inline constexpr const char kCentreChild[] = "centre";
inline constexpr float kCentreShift = 45.0f;
// The two instances setTwoInstancesVisible shows or hides together.
inline constexpr const char* kPairNames[2] = {"pair_first", "pair_second"};
// The children of a language-variant group: the two languages with a layout of their own, and the rest.
inline constexpr const char* kLanguageVariantNames[3] = {"variant_a", "variant_b", "variant_other"};
inline constexpr const char* kLanguageVariantCodes[2] = {"JP", "KR"};
} // namespace screen_helpers

// The icon frame of a battle mode's kind: 3 for kind 0, 4 for kind 3, -1 for the others.
int modeIconFrame(int kind);

// The named text field of the clip. A missing one is reported when `report` is set (naming the field and
// the clip's export, or "clip" without one); a null clip is reported the same way.
TextField* findTextFieldOrReport(const MovieClip* clip, const String& name, bool report);

// Badge flags: A (bit 0) shows the first badge; the second is always hidden; B (bit 1) shows the third
// unless A; C (bit 2) the fourth unless A or B; D (bit 3) the fifth unless any other. Missing badges are
// skipped.
enum BadgeFlag : uint32_t { kBadgeA = 1u, kBadgeB = 2u, kBadgeC = 4u, kBadgeD = 8u };
void setExclusiveBadges(MovieClip& clip, uint32_t flags);

// The named child clip stops at `frame` when it has that frame, else at `fallback`. False without such a
// child clip.
bool gotoAndStopClamped(MovieClip& clip, const char* name, int frame, int fallback);

// The named text field gains the shrink-to-fit alignment bit (the low four bits kept).
bool setTextFieldFlag16(MovieClip& clip, const char* name);

// The kind badge hidden; shown for items of kinds 14 and 15 only.
void hideStoredChild(MovieClip& clip);
void showKindBadge(MovieClip& clip, int itemKind);

// The first variant child shows for the first variant language, the second for the second (neither with
// hideAll), the third when neither shows. `language` is the current language code.
void showLanguageVariant(MovieClip& clip, const String& language, bool hideAll);
void showLanguageVariant(MovieClip& clip, bool hideAll);

// The widget's centre child moves to x = half the usable screen width less kCentreShift.
bool centreChildOnScreen(ClipWidget& widget);

// The object's box in its parent's space (its own matrix applied) into `record`.
void cacheBoundsInParent(QuadRect& record, DisplayObject& object);

// Items of kinds 14 and 15 come in pairs (they carry the kind badge).
bool isDoubleKind(int itemKind);

// The widget's two paired instances (kPairNames) take the visible flag; the number found.
int setTwoInstancesVisible(ClipWidget& widget, bool visible);

// A toggle in place of the named child of the widget's clip, reporting its presses to the widget. Null
// (reported) without a clip or such a child.
ToggleWidget* createToggleOnChild(ClipWidget& widget, const String& name);

} // namespace ql
