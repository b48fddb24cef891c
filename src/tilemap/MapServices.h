#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "core/Easing.h"
#include "core/FailureHook.h" // the failure hook the map services report through
#include "core/String.h"

// Small services of the arena map and its screens: gate cells of a map, the byte form of a layout extra,
// level thresholds, the failure hook and easing curves.

namespace ql {

class ByteStream;
class TileMap;
class TileKindSet;
class GameData;
struct TileKind;
struct MapLayoutExtra;

// The gates of an arena: three cells in a row (or a column) around a centre cell that open (the empty
// kind) and close (the corner filler kind 'J'). Every cell a gate changes is listed once in
// `changedCells` (cell indices, in first-change order) and the map is marked changed.
class MapGates {
public:
    struct Gate {
        int32_t id = 0;
        int32_t centre = 0; // cell index
        int32_t state = 0;
    };

    void addGate(int32_t id, int32_t centre) { gates_.push_back({id, centre, 0}); }
    // Every gate with the id takes the state: 1 opens its cells, anything else closes them; each cell is
    // put in the map's changed-cells list with its new kind's symbol (TileMap::putChangedCell) and the
    // map's changed flag is set. Cells outside the map are skipped.
    void setGate(TileMap& map, const TileKindSet& kinds, int32_t id, int32_t state, bool vertical);
    const std::vector<Gate>& gates() const { return gates_; }

private:
    std::vector<Gate> gates_;
};

// The five ints of a layout extra as variable-length ints, in member order.
void writeMapLayoutExtra(const MapLayoutExtra& extra, ByteStream& stream);
// Reads them back; false (the extra unchanged) when the stream runs out or fails.
bool readMapLayoutExtra(MapLayoutExtra& extra, ByteStream& stream);

// ---- one-line accessors of the view's screens ----
// The kind row's first int column (table 27 `Int1`); 0 without a kind or a row.
int32_t tileKindIntColumn(const TileKind* kind);
// The text key of the held row (the empty text without a row).
const String& rowTextKey(const GameData* row);
// Orders rows by their GlobalId, the larger first.
bool compareByGlobalIdDescending(const GameData* a, const GameData* b);
// Two pairs of texts by their first texts, then by their second ones (byte-wise).
bool lessTextPair(const std::pair<String, String>& a, const std::pair<String, String>& b);
// In a count map keyed by GlobalId, the row's entry (when present) becomes 0; the row's id is returned
// (0 without a row).
int32_t resetCountFor(std::map<int32_t, int32_t>& counts, const GameData* row);

// Names to the indices of an owner's records, which the owner stores (setIndex): nameIndex answers -1 for
// a missing name, indexOfName inserts a missing name with index 0 (as a map's lookup does) and answers it.
class NameIndex {
public:
    int32_t nameIndex(const String& name) const;
    int32_t indexOfName(const String& name);
    void setIndex(const String& name, int32_t index) { indices_[name] = index; }
    size_t size() const { return indices_.size(); }
    // The record at the name's index, null for a missing name or an index past the records.
    template <typename T>
    T* recordForName(const std::vector<T*>& records, const String& name) const {
        const int32_t i = nameIndex(name);
        return i >= 0 && static_cast<size_t>(i) < records.size() ? records[static_cast<size_t>(i)] : nullptr;
    }
    // The element at the name's index (a missing name is inserted with 0; the elements grow to reach the
    // index, so a stored index past them never reads outside them).
    template <typename T>
    T& entryForName(std::vector<T>& elements, const String& name) {
        const size_t i = static_cast<size_t>(indexOfName(name));
        if (elements.size() <= i) elements.resize(i + 1);
        return elements[i];
    }

private:
    std::map<String, int32_t> indices_;
};

// A record of two text-keyed maps and a 1024-byte block: made empty and zeroed; reset empties and zeroes
// it again.
struct NamedBlockRecord {
    static constexpr size_t kBlockSize = 1024;
    std::map<String, String> first;
    std::map<String, String> second;
    std::array<uint8_t, kBlockSize> block{};
    void reset() {
        first.clear();
        second.clear();
        block.fill(0);
    }
};

// The process-wide text callback: one function taking a C string and its length (none until set), made
// on first use.
struct TextCallback {
    std::function<void(const char*, size_t)> function;
    void operator()(const char* text, size_t length) const {
        if (function && text != nullptr) function(text, length);
    }
};
TextCallback& defaultTextCallback();

// The label of a state index: kStateLabels[0..3]; another index is reported (with the hook) and gives
// kDefaultStateLabel.
namespace state_labels {
inline constexpr const char* kStateLabels[4] = {"idle", "active", "done", "locked"};
inline constexpr const char kDefaultStateLabel[] = "idle";
inline constexpr const char kBadIndexMessage[] = "stateLabel: no label for this state index";
} // namespace state_labels
const char* stateLabel(int32_t index);

// A record of an int and a list of records of the same form (the list's elements, one level down).
struct NestedRecord {
    int32_t value = 0;
    std::vector<NestedRecord> list;
};
// "{" value ":" then each element's own text followed by ";" and "}": {3:{1:};{2:};}. Any depth is written
// whole, with little call stack (the open levels are kept on the heap, one small entry each).
namespace record_text {
inline constexpr const char kPrefix[] = "{";
inline constexpr const char kSeparator[] = ":";
inline constexpr const char kElementSeparator[] = ";";
inline constexpr const char kSuffix[] = "}";
} // namespace record_text
String recordListText(const NestedRecord& record);

// The first index whose threshold is at least `value`; the last index when none; -1 for no thresholds.
int32_t levelIndexFor(const std::vector<int32_t>& thresholds, int32_t value);

namespace map_level {
// Table 9's row of the map level thresholds (its int list) and the text key of a level by its index.
inline constexpr const char kThresholdSetting[] = "MapLevelThresholds";
inline constexpr const char kLevelKeyFormat[] = "TID_MAP_LEVEL_%d";
} // namespace map_level

// levelIndexFor over the thresholds of table 9's map level row (-1 without the table or the row).
int32_t levelIndexFor(int32_t value);
// The localized text of the level key of levelIndexFor (value) (the key itself when it has no text).
String levelText(int32_t value);

// The current time in UTC as "YYYY-MM-DD hh:mm:ss UTC"; empty when the clock gives none.
String utcTimestamp();

// Opens the file at `path` for reading (binary): 0 with the file in `out` (the caller closes it), else
// the errno value of the failure (`out` null).
inline constexpr const char kOpenFileMode[] = "rb";
int openFile(std::FILE*& out, const char* path);

// Easing curves over (t time, b start value, c change, d duration): core's families (core/Easing.h).
using EasingFamily = Easing;
const EasingFamily& easingFamily(EasingKind kind);

} // namespace ql
