#pragma once

#include <utility>

#include "core/String.h"

// Text and geometry helpers of the screens: prefixes taken off names, identifier tests, angles and
// distances for pointers and arrows, and named children of widgets.

namespace ql {

class ClipWidget;
class MovieClip;
class TextField;

namespace screen_text {
inline constexpr const char kScheme[] = "data://"; // 7 characters
inline constexpr const char kStoredPrefix[] = "builtin/";
inline constexpr const char kStripToken[] = "<br>";
inline constexpr const char kStripClip[] = "strip";
inline constexpr const char kStripField[] = "strip_text";
} // namespace screen_text

// Texts the screens build once and keep (the scheme, the stored prefix, the strip token and the strip
// names, in that order): built on first use, counted, and let go by releaseCachedTexts (at the end of a
// screen run; a later use builds them again). A slot outside the list gives the empty text.
inline constexpr int kCachedScreenTextCount = 5;
const String& cachedScreenText(int slot);
int cachedScreenTextBuilds();
// Frees every cached text and clears the build counter.
void releaseCachedTexts();

// The text without a leading kScheme / kStoredPrefix (unchanged when it does not start with it).
String stripSchemePrefix(const String& text);
String stripStoredPrefix(const String& text);
// 36 characters, '-' at 8, 13, 18 and 23, hexadecimal digits everywhere else.
bool isUuidText(const String& text);
bool equalStringPairs(const std::pair<String, String>& a, const std::pair<String, String>& b);

struct ScreenPoint {
    float x = 0.0f;
    float y = 0.0f;
};
// The point moved along its direction from the centre so that its distance lies in [minDistance,
// maxDistance]; a point on the centre stays where it is (it has no direction).
ScreenPoint clampDistance(ScreenPoint centre, ScreenPoint point, float minDistance, float maxDistance);
// The angle (degrees) within `range` of `b` nearest to `a` going the shorter way round, in [0, 360).
float chooseAngle(float a, float b, float range);

// The widget's named child when it is a clip, else null.
MovieClip* findChildClip(const ClipWidget& widget, const char* name);
// The named instance's visible flag (false when there is none).
bool setNamedInstanceVisible(MovieClip& clip, const String& name, bool visible);
// The widget's named text field (any case) takes the markup flag and the text; it is laid out again
// (refreshLayout(false, true, true)) when `fitIfTaller` is set and the text is taller than the box, or
// when `fitIfTaller` is clear and `relayout` set. A missing field is noted in the debug log; false then.
// The clip's named text field gets `text`, with the font manager's first font when it has none. The
// field, or null when the clip (or the field) is missing.
TextField* setClipFieldText(MovieClip* clip, const char* name, const String& text);
bool setFieldText(ClipWidget& widget, const char* name, const String& text, bool fitIfTaller, bool relayout,
                  bool markup);
// With `show`: the strip field of the widget's strip clip gets markup on and the localized key with every
// kStripToken removed. False when not shown or the field is missing.
bool setTextWithoutToken(ClipWidget& widget, bool show, const String& key);
// The same on the strip clip of `clip` (a card's face).
bool setTextWithoutToken(MovieClip* clip, bool show, const String& key);

} // namespace ql
