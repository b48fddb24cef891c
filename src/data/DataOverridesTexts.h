#pragma once

// The fixed texts of the data-override documents, the row map and the current-value tests, kept in one place.

namespace ql::data_override_texts {

// The data-override document:
//   { "set": n, "values": [ { "name": "<registered name>", "value": "<cell text>" }, ... ] }
// n is added to the map's base to give the element of each named cell that takes the value.
inline constexpr const char kNumberKey[] = "set";
inline constexpr const char kValuesKey[] = "values";
inline constexpr const char kNameKey[] = "name";
inline constexpr const char kValueKey[] = "value";

// The current value: the keychain entry of this name, or the default when there is none.
inline constexpr const char kCurrentValueName[] = "environment";
inline constexpr const char kCurrentValueDefault[] = "live";
// The array member that arrayHasCurrentValue reads when no key is given.
inline constexpr const char kCurrentValueArrayKey[] = "environments";
// The value that arrayHasStoredValue looks for: this client's platform.
inline constexpr const char kStoredValue[] = "linux";

// Messages.
inline constexpr const char kDetachedRow[] = "Data overrides: the row %s has no id";
inline constexpr const char kRowGone[] = "Data overrides: no row %d";
inline constexpr const char kBadColumn[] = "Data overrides: column %d is not a column of %s";
inline constexpr const char kBadElement[] = "Data overrides: element %lld is outside the row %s";
inline constexpr const char kEmptyName[] = "Data overrides: a cell cannot be registered without a name";
inline constexpr const char kNameTaken[] = "Data overrides: the name %s is registered already";
inline constexpr const char kBadNumber[] = "Data overrides: the set number %lld is out of range";
inline constexpr const char kUnknownName[] = "Data overrides: no cell is registered as %s";

} // namespace ql::data_override_texts
