#pragma once

// Stored texts of the CSV object visitors (data/CsvObjectVisitor.h).

namespace ql::csv_object_texts {

// The cell text that stands for an absent (null) string.
inline constexpr const char kCsvObjectNullText[] = "(null)";
// Column name of an index-named array element: the array's column followed by the element index.
inline constexpr const char kElementIndexFormat[] = "%s%d";

// Messages.
inline constexpr const char kNoFrame[] = "CSV object: %s without an open frame";
inline constexpr const char kNotAnObjectFrame[] = "CSV object: %s outside an object";
inline constexpr const char kNotAnArrayFrame[] = "CSV object: %s outside an array";
inline constexpr const char kRootFrame[] = "CSV object: %s would close the root object";
inline constexpr const char kUnbalancedFinish[] = "CSV object: %d frames open at the end of the walk";
inline constexpr const char kInt64OutOfRange[] = "CSV object: %s holds %lld, outside the 32-bit range; clamped";
inline constexpr const char kNullTextValue[] = "CSV object: the string %s equals the null text and reads back as absent";
inline constexpr const char kSuffixOutOfRange[] = "CSV object: column %s has an element index above %d; ignored";
inline constexpr const char kUnsupported[] = "CSV object: %s is not stored in CSV rows (field %s)";

} // namespace ql::csv_object_texts
