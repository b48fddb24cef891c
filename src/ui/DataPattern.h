#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>

#include "core/String.h"

// Text patterns of the data tables (a label name "level_%d_in", a text "%s reached level %d") filled with
// typed values. The conversions take the values in order, each only when its type fits: "%d" and "%i" a
// number, "%s" a text; "%%" is a '%'. A conversion whose value is of the other type (that value is passed
// over), one without a value left, and any other '%' sequence (a width, "%n", "%x") are copied as they
// stand. No printf-family call ever sees a data pattern, each value
// is used at most once, so the result is never longer than the pattern and the values together.

namespace ql {

class MovieClip;
class ClipRangeAction;

struct PatternValue {
    enum class Type { kNumber, kText };
    Type type;
    int64_t number = 0;
    String text;

    PatternValue(int64_t value) : type(Type::kNumber), number(value) {} // NOLINT: a number reads as one
    PatternValue(int32_t value) : type(Type::kNumber), number(value) {} // NOLINT
    PatternValue(const String& value) : type(Type::kText), text(value) {} // NOLINT
    PatternValue(const char* value) : type(Type::kText), text(value != nullptr ? value : "") {} // NOLINT
};

String formatDataPattern(const String& pattern, std::initializer_list<PatternValue> values);
String formatDataPattern(const String& pattern, const PatternValue* values, int count);

// The level clips of a result or reward panel: levels 1 to 3, each between two labelled frames.
namespace level_range {
inline constexpr char kLevelPart[] = "level_part";
inline constexpr char kLevelText[] = "level_text";
inline constexpr char kTopLevelKey[] = "TID_LEVEL_TOP";
// The table-46 row of the icon shown inline with the top-level text.
inline constexpr char kTopLevelIconRow[] = "level_top_icon";
// The start and end label patterns of the first and second layout.
inline constexpr char kStartLabel[2][24] = {"level_%d_in", "wide_level_%d_in"};
inline constexpr char kEndLabel[2][24] = {"level_%d_end", "wide_level_%d_end"};
} // namespace level_range

// An action that plays the clip from the start label of the level to its end label (waiting for the end, no
// time limit, no final frame, not reset first). A level outside 1 to 3 is reported and still built; a
// missing label is reported with both labels and frames (the frame stays -1). The level part's text shows
// the top-level text with its icon inline (a rich field) for level 3 and is hidden and emptied otherwise. Null without a clip.
std::unique_ptr<ClipRangeAction> createLevelRangeAction(MovieClip* clip, int32_t level, bool secondLayout);

} // namespace ql
