#pragma once

#include <cstdint>

// The theme entry of the home model and its track. The theme entry is profile entry 20; it carries a
// time-limited progress track whose steps are the profile entries 20 to 29 (the theme entry is the first
// of them), each covering `width` points of the track in the model's entry order.
//
// What the theme screens read of an entry, and where the entry holds it:
// - points: `count`; a step's size: `width`; the byte member textChoice: `flag`;
// - timeLeft (seconds the theme still runs, counted from the home data's arrival): `countA`; startsIn
//   (seconds until it starts): `countB`;
// - by position in `values` (0 beyond the list): the table-49 row id, the variant, the theme's number,
//   its stage, the extra count, the pip count and the claimed flag (ThemeValue);
// - the theme file, the text reference and the reward: the entry's side-held members.
// Main thread only; every lookup goes to the current home model (none outside the home mode).

namespace ql {

class HomeModel;
class ProfileEntry;

namespace theme_entry {
inline constexpr int32_t kEntryId = 20;
inline constexpr int32_t kFirstStepKind = 20;
inline constexpr int32_t kLastStepKind = 29;
// The message manager keeps a theme's track data under one of these ids, by the theme's variant.
inline constexpr int32_t kTrackDataIds[3] = {4, 5, 6};
// Below this many remaining seconds the countdown takes the short suffix, below kLongSuffixLimit the long
// one, else none.
inline constexpr int32_t kShortSuffixLimit = 1800;
inline constexpr int32_t kLongSuffixLimit = 7200;
} // namespace theme_entry

enum class ThemeValue : int {
    kTableRowId = 0,
    kVariant = 1,
    kNumber = 2,
    kStage = 3,
    kExtraCount = 4,
    kPipCount = 5,
    kClaimed = 6,
};

// Whether a profile entry id is one of the track's step kinds (20 to 29).
bool isThemeStepKind(int32_t kind);
// The value at its position in the entry's values; 0 when the list is shorter.
int32_t themeValue(const ProfileEntry& entry, ThemeValue which);
// Sets the value, growing the list with zeros as needed.
void setThemeValue(ProfileEntry& entry, ThemeValue which, int32_t value);

// The current model's theme entry, or null (no model, or no entry 20).
ProfileEntry* findThemeEntry();
// The same, created in the current model when missing; null only without a current model.
ProfileEntry* themeEntry();

// The sum of the sizes of all step entries (kinds 20 to 29) of the current model.
int32_t sumThemeValues();
// The sum of the sizes of the step entries that come before the first entry of `kind` in the model's
// entry order (all of them when the model has no entry of that kind).
int32_t themeValuesBefore(int32_t kind);
// Among the step entries in the model's entry order, the last whose cumulated sizes end at or below the
// theme entry's points; null when none (or without a theme entry).
ProfileEntry* currentThemeStep();
// The id of the theme's track data in the message manager: 4 for variant 0, 5 for variant 1, else 6 (also
// without a theme entry).
int32_t themeVariantFrame();
// The model holds the theme entry and its time has not run out (it runs or is still to start).
bool themeEntryAccepted();

// The seconds a timed entry still shows: timeLeft when at least 1, else startsIn, less the seconds since
// the home data arrived; never below 0 (0 for a null entry).
int32_t themeRemainingSeconds(const ProfileEntry* entry, int32_t elapsedSeconds);
// The countdown's suffix for the remaining seconds: 0 the short one (below 1800), 1 the long one (1800 to
// 7199), -1 none (7200 and more).
int themeCountdownSuffix(int32_t remainingSeconds);

// A step's state against the theme entry's points: 2 locked (points below start), 1 current (points below
// start + size), 3 done.
inline constexpr int kStepLocked = 2;
inline constexpr int kStepCurrent = 1;
inline constexpr int kStepDone = 3;
int trackStepState(int32_t points, int32_t start, int32_t size);

} // namespace ql
