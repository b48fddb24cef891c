#pragma once

#include <functional>

#include "core/String.h"

// A label whose text comes from one of a few sources chosen by a type number (the battle screens and the
// arena view keep the type beside the row): 1 the name of a data-table-15 row, 2 the localized text of a
// given row, 3 the text the shell makes of a data-table-21 row, 4 a fixed text, 5 an empty text handed
// over with the caller's extra object. Type 0 is a caller's error: it is reported and nothing is set.
//
// Main thread only.

namespace ql {

class GameData;
class TextField;

namespace typed_label {
inline constexpr int kNone = 0;
inline constexpr int kTable15Name = 1;
inline constexpr int kRowText = 2;
inline constexpr int kTable21Text = 3;
inline constexpr int kFixedText = 4;
inline constexpr int kEmptyWithObject = 5;
inline constexpr const char kFixedLabelText[] = "-";
inline constexpr const char kNoTypeError[] = "typed label: a label of type 0 has no text";
} // namespace typed_label

// The label's text operation: the text and, for type 5, the caller's extra object (null otherwise).
using TypedLabelSetter = std::function<void(const String& text, const void* extra)>;
// How the shell makes the text of a data-table-21 row (installed by the shell; null: the row's localized
// text key, else its name).
using Table21TextMaker = std::function<String(const GameData& row)>;
void setTable21TextMaker(Table21TextMaker maker);

// The text a type gives (false, nothing written, for type 0, an unknown type or a row that type needs and
// lacks: a table-15 name needs a table-15 row, a table-21 text a table-21 row).
bool typedLabelText(int type, const GameData* row, String& out);
// Sets the label through its text operation; false when nothing was set (type 0 is also reported).
bool setTypedLabelText(const TypedLabelSetter& label, int type, const GameData* row, const void* extra);
// The same on a text field (its text; the extra object of type 5 is not kept by a plain field).
bool setTypedLabelText(TextField& label, int type, const GameData* row, const void* extra);

} // namespace ql
