#pragma once

#include <cstdint>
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
    // Every gate with the id takes the state: 1 opens its cells, anything else closes them. Cells outside
    // the map are skipped.
    void setGate(TileMap& map, const TileKindSet& kinds, int32_t id, int32_t state, bool vertical);
    const std::vector<Gate>& gates() const { return gates_; }
    const std::vector<int32_t>& changedCells() const { return changed_; }
    void clearChanged() { changed_.clear(); }

private:
    std::vector<Gate> gates_;
    std::vector<int32_t> changed_;
};

// The five ints of a layout extra as variable-length ints, in member order.
void writeMapLayoutExtra(const MapLayoutExtra& extra, ByteStream& stream);
// Reads them back; false (the extra unchanged) when the stream runs out or fails.
bool readMapLayoutExtra(MapLayoutExtra& extra, ByteStream& stream);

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

// Easing curves over (t time, b start value, c change, d duration): core's families (core/Easing.h).
using EasingFamily = Easing;
const EasingFamily& easingFamily(EasingKind kind);

} // namespace ql
