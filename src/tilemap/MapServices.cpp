#include "tilemap/MapServices.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "battle/TileMap.h"
#include "core/ByteStream.h"
#include "core/Log.h"
#include "core/String.h"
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
        for (int32_t index : {gate.centre - step, gate.centre, gate.centre + step}) {
            TileCell* cell = map.cellAtIndex(index);
            if (cell == nullptr) {
                continue;
            }
            cell->setTile(kind);
            if (std::find(changed_.begin(), changed_.end(), index) == changed_.end()) {
                changed_.push_back(index);
            }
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
    if (stream.hasFailed()) {
        return false;
    }
    extra = {v[0], v[1], v[2], v[3], v[4]};
    return true;
}

int32_t levelIndexFor(const std::vector<int32_t>& thresholds, int32_t value) {
    for (size_t i = 0; i < thresholds.size(); ++i) {
        if (thresholds[i] >= value) {
            return static_cast<int32_t>(i);
        }
    }
    return static_cast<int32_t>(thresholds.size()) - 1;
}

// ---- failure hook ----

namespace {

bool defaultHandler(const char* origin, const char* message, int32_t first, int32_t second) {
    String text = String::format("failure (%d, %d)", first, second);
    if (origin != nullptr) {
        text = text + String::format(" in %s", origin);
    }
    if (message != nullptr) {
        text = text + String::format(": %s", message);
    }
    reportError(text);
    return true;
}

std::atomic<FailureHandler> installedHandler{nullptr};

} // namespace

void setFailureHandler(FailureHandler handler) {
    installedHandler.store(handler != nullptr ? handler : &defaultHandler);
}

FailureHandler getFailureHandler() {
    FailureHandler handler = installedHandler.load();
    return handler != nullptr ? handler : &defaultHandler;
}

FailureHandler defaultFailureHandler() {
    return &defaultHandler;
}

void reportFailure(const char* origin, int32_t first, int32_t second, FailureHandler handler, const char* format, ...) {
    char buffer[1024];
    const char* message = nullptr;
    if (format != nullptr) {
        va_list args;
        va_start(args, format);
        std::vsnprintf(buffer, sizeof buffer, format, args);
        va_end(args);
        message = buffer;
    }
    callFailureHandler(origin, message, first, second, handler);
}

void callFailureHandler(const char* origin, const char* message, int32_t first, int32_t second,
                        FailureHandler handler) {
    FailureHandler use = handler != nullptr ? handler : getFailureHandler();
    if (use(origin, message, first, second)) {
        std::abort();
    }
}

// ---- easing ----

const EasingFamily& easingFamily(EasingKind kind) { return easing(kind); }

} // namespace ql
