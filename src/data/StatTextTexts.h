#pragma once

// The stored texts of the stat value texts (StatText.h).

namespace ql::stat_text_texts {

// A duration of whole seconds (formatTicks).
inline constexpr const char kWholeSecondsFormat[] = "%d";
// The number inside a stat template: two decimals at most, at least one.
inline constexpr const char kDecimalFormat[] = "%.2f";
inline constexpr const char kValueToken[] = "<VALUE>";
inline constexpr const char kUnitToken[] = "<UNIT>";
// The templates of the unit kinds 1 (seconds: the unit is shown by the caller) and 2 (with its unit).
inline constexpr const char kKind1Template[] = "<VALUE>";
inline constexpr const char kKind2Template[] = "<VALUE><UNIT>";
// Text keys of the unit texts.
inline constexpr const char kKind2UnitKey[] = "TID_UNIT_PERCENT";
inline constexpr const char kSecondsUnitKey[] = "TID_UNIT_SECONDS";

} // namespace ql::stat_text_texts
