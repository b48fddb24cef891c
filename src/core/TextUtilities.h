#pragma once

#include <array>

#include <cstdint>

#include "core/Array.h"
#include "core/String.h"
#include "core/Utf8.h"

// Small operations on display texts: removing inline markup, a localized number range, 64-bit number
// texts, slicing and searching UTF-8 views by character index. Main thread (the markup mode is a plain
// process-wide flag). The stored tokens and texts are in core/TextUtilityTexts.h.

namespace ql {

// The markup mode of the current language: whether removeTextMarkup turns the spacing mark into a space
// (true, the default) or removes it. The language selection sets it.
void setReplaceTextMarkup(bool replace);
bool getReplaceTextMarkup();

// removeTextMarkupBody (text, getReplaceTextMarkup ()).
String removeTextMarkup(const String& text);
// A copy without the word-break hints, and with the spacing marks replaced by a space (keepSpacing) or
// removed; repeated until neither token is left (so tokens that removal joins together go too).
String removeTextMarkupBody(const String& text, bool keepSpacing);
// A copy without its colour tags: each opening tag from its marker to the next '>' (the marker alone when
// that '>' comes at or after the next closing marker, or there is none) and each closing marker, every
// occurrence of a tag's exact text being removed. A text without '<' comes back unchanged.
String stripTagMarkup(const String& text);

// Texts that players wrote (names, chat lines, notices) lose a five-character sequence known to break text
// layout on some devices wherever it stands, while the filter is on (the application's settings may turn it
// off). A sequence that a cut brings together is cut too; a text left empty becomes the replacement; a
// copy when the filter is off or the text is empty. Bytes that are not UTF-8 are kept as they are.
struct BlockedSequenceFilter {
    bool enabled = true;
    // The blocked characters; the scan compares five in a row.
    std::array<uint32_t, 5> sequence{0x0C1C, 0x0C4D, 0x0C1E, 0x200C, 0x0C3E};
    // What an emptied text becomes.
    String replacement = String("?");
};
void setBlockedSequenceFilter(const BlockedSequenceFilter& filter);
const BlockedSequenceFilter& blockedSequenceFilter();
String stripBlockedCodePointSequence(const String& text);

// The localized range text with its two placeholders replaced by formatNumber (first, grouped) and
// formatNumber (second, grouped); grouped numbers get a padding after the first and before the second.
String formatNumberRange(int first, int second, bool grouped);

// Decimal text of the value followed by text.
String int64PlusString(int64_t value, const String& text);
// The 64-bit number written in characters [first, end): an optional '-', then only digits, at most 20
// characters; values past the 64-bit range saturate. Anything else writes a debug line and gives 0.
int64_t parseInt64Range(const String& text, int first, int end);
int64_t parseInt64(const String& text);

// The code point starting at byte position of the text (a malformed sequence gives U+FFFD); -1 outside
// the text.
int32_t decodeAt(const String& text, int position);
// True when the text's bytes from character index on begin with the pattern's bytes (false for an index
// outside 0..character count).
bool matchesAt(const String& text, const String& pattern, int index);

// A known character position of a view, kept by the caller between calls so that repeated slices and
// searches moving forward resume there instead of walking from the start. Start with {0, 0}; use one
// position per view.
struct Utf8Position {
    int32_t characterIndex = 0;
    int32_t byteOffset = 0;
};

// The sub-view of characters [first, end); an empty view when first < 0, first > end or end is past the
// view's characters.
Utf8View sliceUtf8View(const Utf8View& view, int first, int end, Utf8Position& cache);
// Character index of the first occurrence of the pattern at or after character from; -1 when none. An
// empty pattern gives from (0 when negative), or the character count when from is past the end.
int indexOfText(const Utf8View& view, const String& pattern, int from, Utf8Position& cache);

// The list name and opening brace, then a separator and the character of each code point in order, then the
// closing brace.
String bracedCharList(const Array<int32_t>& codePoints);

} // namespace ql
