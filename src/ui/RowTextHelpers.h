#pragma once

#include <cstdint>

#include "core/String.h"

// Texts that screens write from data rows and from localized keys into named fields of their clips.

namespace ql {

class GameData;
class MovieClip;
class TextField;

namespace row_texts {
// The fields fillTitleAndValue fills, the gap between them and the placeholder its value text carries.
inline constexpr const char kTitleField[] = "title";
inline constexpr const char kValueField[] = "message";
inline constexpr float kValueGap = 20.0f;
inline constexpr const char kPlaceholder[] = "%s";
// The colour of row texts while the marking mode is kMarkRowTexts (opaque green, 0xFF00FF00 as ARGB).
inline constexpr int kMarkRowTexts = 2;
// The field of an icon clip that showIconForId writes the rank's text into.
inline constexpr const char kIconTextField[] = "text";
// showOnOffState's field and texts.
inline constexpr const char kStateTextField[] = "text";
inline constexpr const char kStateOnKey[] = "TID_STATE_ON";
inline constexpr const char kStateOffKey[] = "TID_STATE_OFF";
} // namespace row_texts

// The process-wide marking of texts written from rows (kMarkRowTexts: they show green, for checking
// which texts of a screen come from the data); 0 by default.
void setRowTextMarking(int mode);
int rowTextMarking();

// The named text field (searched through the clip's descendants) shows the row's text: the localized text
// of its text key with the placeholder replaced by the row's name when the row has a text key (its display
// flag), else the row's name (MovieClip::setChildTextFromSource). Marked green while the marking mode is
// kMarkRowTexts. The field, or null when the clip has none of that name or the row is null (nothing set).
TextField* setTextFromRow(MovieClip& clip, const GameData* row, const char* name);

// The title field shows the localized text of titleKey; the value field is hidden when valueKey has an
// empty text (nothing to say on this screen), else it shows the localized text of valueKey with the
// placeholder replaced by `value` (the player model's text; empty when there is none) and its left edge
// goes kValueGap right of the title's right edge. False when the title field is missing (logged).
bool fillTitleAndValue(MovieClip& clip, const String& titleKey, const String& valueKey, const String& value);

// A rank icon: the clip stops at the frame labelled by the Text1 of the table-58 row whose ordinal is `id`
// (any id, 0 too) and, with `withText`, its field "text" shows the row's text (setTextFromRow; emptied
// otherwise). The clip is hidden and stopped at its first frame when there is no such row, the row has no
// label or the clip no frame of that label. True when the icon shows.
bool showIconForId(MovieClip& clip, int32_t id, bool withText);

// An on/off state: the clip stands at frame 0 with the localized "on" text in its field "text" when on, at
// frame 1 with the "off" text when off. A missing clip is reported.
void showOnOffState(MovieClip* clip, bool on);

} // namespace ql
