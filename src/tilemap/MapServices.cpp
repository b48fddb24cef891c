/*
 * Small independent helpers for the arena map and its screens, several of which turn a missing
 * row, name or clock value into a fixed fallback. The level functions form a chain: levelText asks
 * levelIndexFor for an index, which takes its thresholds from a settings row and searches them.
 * Gates are the one part that changes a map, cell by cell through TileMap.
 */
#include "tilemap/MapServices.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "battle/TileKind.h"
#include "battle/TileMap.h"
#include "core/ByteStream.h"
#include "data/GameData.h"
#include "data/rows/Table27Data.h"
#include "core/LocalizedText.h"
#include "core/Log.h"
#include "core/String.h"
#include "data/rows/DataTable09.h"
#include "data/rows/Table03Data.h"
#include "tilemap/MapTextLayout.h"
#include "tilemap/TileRules.h"

namespace ql {

void MapGates::setGate(TileMap& map, const TileKindSet& kinds, int32_t id, int32_t state, bool vertical) {
    const TileKind* kind = state == 1 ? kinds.empty() : tileKindForChar(kinds, tile_chars::kCorner);
    const int32_t step = vertical ? map.width() : 1;
    for (Gate& gate : gates_) {
        if (gate.id != id) {
            continue;
        }
        gate.state = state;
        // The step picks the three cells: on a map 10 wide with centre 34, a horizontal gate
        // covers 33, 34 and 35, a vertical one 24, 34 and 44. The outer loop goes on after a
        // match, so gates sharing an id change together.
        for (int32_t index : {gate.centre - step, gate.centre, gate.centre + step}) {
            TileCell* cell = map.cellAtIndex(index);
            if (cell == nullptr) {
                continue;
            }
            cell->setTile(kind);
            map.putChangedCell(cell->column, cell->row, kind != nullptr ? kind->symbol : 0);
        }
    }
    map.setChanged();
}

void writeMapLayoutExtra(const MapLayoutExtra& extra, ByteStream& stream) {
    for (int32_t v : {extra.column, extra.row, extra.value1, extra.value2, extra.value3}) {
        stream.writeVarInt(v);
    }
}

bool readMapLayoutExtra(MapLayoutExtra& extra, ByteStream& stream) {
    int32_t v[5];
    for (int32_t& value : v) {
        value = stream.readVarInt();
    }
    // One check covers all five reads, whose values wait in a local array until the stream is
    // known to have held. The read order has to stay that of writeMapLayoutExtra.
    if (stream.hasFailed()) {
        return false;
    }
    extra = {v[0], v[1], v[2], v[3], v[4]};
    return true;
}

// Expects ascending thresholds, since the first match wins: with {10, 20, 30}, 20 gives 1, 21
// gives 2 and 99 falls through to the last index, 2. An empty list gives 0 - 1 = -1.
int32_t levelIndexFor(const std::vector<int32_t>& thresholds, int32_t value) {
    for (size_t i = 0; i < thresholds.size(); ++i) {
        if (thresholds[i] >= value) {
            return static_cast<int32_t>(i);
        }
    }
    return static_cast<int32_t>(thresholds.size()) - 1;
}

int32_t levelIndexFor(int32_t value) {
    DataTable09* settings = DataTable09::getRegistered();
    const Table03Data* row =
        settings != nullptr ? settings->findSetting(String(map_level::kThresholdSetting), false) : nullptr;
    if (row == nullptr) return -1;
    return levelIndexFor(std::vector<int32_t>(row->intValues.begin(), row->intValues.end()), value);
}

String levelText(int32_t value) {
    return localized(String::format(map_level::kLevelKeyFormat, levelIndexFor(value)));
}

// ---- the clock ----

String utcTimestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    if (now == static_cast<std::time_t>(-1) || gmtime_r(&now, &parts) == nullptr) {
        return String();
    }
    char buffer[256];
    const size_t length = std::strftime(buffer, 255, "%Y-%m-%d %H:%M:%S UTC", &parts);
    return String::fromBytes(buffer, static_cast<int>(length), -1);
}

// ---- easing ----

const EasingFamily& easingFamily(EasingKind kind) { return easing(kind); }

} // namespace ql

namespace ql {

int32_t tileKindIntColumn(const TileKind* kind) {
    // The cast gives null for a row of another table as well as for a missing one, and both end as
    // 0.
    const auto* row = kind != nullptr ? dynamic_cast<const Table27Data*>(kind->row) : nullptr;
    return row != nullptr ? row->getInt1() : 0;
}

const String& rowTextKey(const GameData* row) {
    // Static because the result is a reference: the fallback must outlive the call.
    static const String empty;
    return row != nullptr ? row->getTextKey() : empty;
}

bool compareByGlobalIdDescending(const GameData* a, const GameData* b) {
    const int32_t ia = a != nullptr ? a->getGlobalId() : 0;
    const int32_t ib = b != nullptr ? b->getGlobalId() : 0;
    // Strict, so equal ids compare false both ways, as std::sort requires; a null row ranks as id
    // 0.
    return ib < ia;
}

bool lessTextPair(const std::pair<String, String>& a, const std::pair<String, String>& b) {
    if (a.first < b.first) return true;
    if (b.first < a.first) return false;
    return a.second < b.second;
}

int32_t resetCountFor(std::map<int32_t, int32_t>& counts, const GameData* row) {
    const int32_t id = row != nullptr ? row->getGlobalId() : 0;
    // Uses find rather than operator[], so an absent id isn't added to the map.
    if (auto it = counts.find(id); it != counts.end()) {
        it->second = 0;
    }
    return id;
}

int openFile(std::FILE*& out, const char* path) {
    // Cleared first so an older error can't be taken for this one; a null path, or a failure that
    // leaves errno at 0, comes back as EINVAL and not as the success value 0.
    errno = 0;
    out = path != nullptr ? std::fopen(path, kOpenFileMode) : nullptr;
    if (out != nullptr) {
        return 0;
    }
    return errno != 0 ? errno : EINVAL;
}

int32_t NameIndex::nameIndex(const String& name) const {
    const auto it = indices_.find(name);
    return it != indices_.end() ? it->second : -1;
}

int32_t NameIndex::indexOfName(const String& name) {
    // emplace leaves an existing entry alone, so a known name keeps its index.
    return indices_.emplace(name, 0).first->second;
}

} // namespace ql

namespace ql {

TextCallback& defaultTextCallback() {
    static TextCallback callback;
    return callback;
}

const char* stateLabel(int32_t index) {
    if (index >= 0 && index < 4) {
        return state_labels::kStateLabels[index];
    }
    reportError(state_labels::kBadIndexMessage, true);
    return state_labels::kDefaultStateLabel;
}

String recordListText(const NestedRecord& record) {
    // Written level by level with a stack of its own (a record nested deeper than the call stack would
    // take is written whole): each open record and the index of its next element.
    struct Open {
        const NestedRecord* record;
        size_t next;
    };
    std::vector<Open> open;
    std::string out;
    const auto begin = [&](const NestedRecord& r) {
        out += record_text::kPrefix;
        out += std::to_string(r.value);
        out += record_text::kSeparator;
        open.push_back({&r, 0});
    };
    begin(record);
    while (!open.empty()) {
        Open& top = open.back();
        if (top.next < top.record->list.size()) {
            // top.next moves on before begin pushes, since the push may reallocate the stack and
            // leave top dangling; the next turn fetches it anew. For {3:{1:};{2:};} the stack
            // holds 3, then 3 and 1, then 3, then 3 and 2, then 3 until it closes.
            begin(top.record->list[top.next++]);
            continue;
        }
        out += record_text::kSuffix;
        open.pop_back();
        if (!open.empty()) {
            out += record_text::kElementSeparator; // an element's text is followed by the separator
        }
    }
    return String(out.c_str());
}

} // namespace ql
