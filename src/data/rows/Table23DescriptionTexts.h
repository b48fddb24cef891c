#pragma once

// The stored texts of the table-23 descriptions (Table23Description.cpp).

namespace ql::table23_description_texts {

// The description's text key: the entry's text key followed by this.
inline constexpr const char kDescriptionKeySuffix[] = "_DESC";
// The places of the three values in a description.
inline constexpr const char kValuePlaceholder1[] = "<VALUE1>";
inline constexpr const char kValuePlaceholder2[] = "<VALUE2>";
inline constexpr const char kValuePlaceholder3[] = "<VALUE3>";
// Param-5 entries: the separator and the localized extra sentence, whose placeholder takes the number 3.
inline constexpr const char kDescriptionExtraSeparator[] = " ";
inline constexpr const char kDescriptionExtraKey[] = "TID_ENTRY_EXTRA_DESC";
inline constexpr const char kDescriptionExtraPlaceholder[] = "<VALUE>";
inline constexpr int kDescriptionExtraValue = 3;
// A kind-81 value whose code is not known.
inline constexpr const char kUnknownValueText[] = "?";

// Number formats.
inline constexpr const char kIntFormat[] = "%d";
inline constexpr const char kSignedIntFormat[] = "%+d";

// Rows the descriptions read by name.
inline constexpr const char kFixedRow18Name[] = "description_row18";
inline constexpr const char kFixedRow16Name[] = "description_row16";
inline constexpr const char kFixedRow6Name[] = "description_row6";
inline constexpr const char kFixedRow17NameA[] = "description_row17_a";
inline constexpr const char kFixedRow17NameB[] = "description_row17_b";
inline constexpr const char kFixedRow17NameC[] = "description_row17_c";
inline constexpr const char kFixedRow17NameD[] = "description_row17_d";
inline constexpr const char kFixedRow17NameE[] = "description_row17_e";
inline constexpr const char kFixedRow17NameF[] = "description_row17_f";
inline constexpr const char kFixedRow17NameG[] = "description_row17_g";

} // namespace ql::table23_description_texts
