#pragma once

#include <cstdint>
#include <map>
#include <span>

#include "core/String.h"

// One-line debug texts of small records for the developers' log: a label, then the record's int fields
// each after its own label, or the ids of an id map each with the name of its data row. Main thread
// (the row lookups read the loaded tables).

namespace ql {

struct LabelledInt {
    const char* label;
    int32_t value;
};

// "title: a 1, b 2" ("title:" alone without fields).
String describeCounters(const char* title, std::span<const LabelledInt> fields);
// "title: 2000017 knight x3, 2000099 (no row) x1": each id (a GlobalId) with its row's name, or the
// missing-row text when the tables hold no row of that id, and its value.
String describeIdNameMap(const char* title, const std::map<int32_t, int32_t>& idValues);
struct LabelledIdMap {
    const char* label;
    const std::map<int32_t, int32_t>* idValues; // null counts as an empty map
};
// The maps' texts joined by "; ".
String describeIdNameMaps(std::span<const LabelledIdMap> maps);

namespace debug_texts {
inline constexpr const char kMissingRow[] = "(no row)";
} // namespace debug_texts

} // namespace ql
