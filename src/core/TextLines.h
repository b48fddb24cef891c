#pragma once

#include "core/String.h"

namespace ql {

// Helpers of text fields that measure and clean up their texts. Lengths are in characters.

// Characters of the longest line (lines separated by '\n'); the character count when there is no separator.
int longestLineLength(const String& text);

// The longest line of a text, for sizing a field: colour spans are removed first; '\r' counts as a line
// break; a line also ends just after a '-' (a text with neither '\n' nor '-' is one line). At most the first 100 lines are looked at.
String longestTextLine(const String& text);

// The text without colour spans: each end marker "[/c]" is removed together with the "[...]" opening tag
// that stands before it (after the previous marker).
String removeMarkedSpans(const String& text);

// Removes the size tags ("<size=N>") of a text (at most 1000). When the text starts with one whose value
// (its leading digits) is 1 to 199, textSize is set to that value. Returns the remaining text.
String takeSizeTag(int& textSize, const String& text);

} // namespace ql
